// gameloop/game.h - the contract between a game and the run-game operation.
//
// A game is any object with three operations, handed to the platform as a table
// of callbacks. Within each frame, on the frame thread and never concurrently:
//   1. Layout(outsideWidth, outsideHeight): the window's inside size in
//      device-independent pixels (each at least 1); returns the logical screen
//      size, each at least 1.
//   2. Update(), once for each tick due (60 per second on average; at least one
//      before the first Draw); returning an error ends the run, returning
//      Error::termination() ends it like a close.
//   3. Draw(screen): screen is the logical screen, already cleared to
//      transparent black.
#pragma once

#include <concepts>
#include <cstdint>

#include "gameloop/error.h"
#include "gameloop/image.h"

namespace gameloop {

struct LogicalSize {
  std::int64_t width = 0;
  std::int64_t height = 0;

  friend constexpr bool operator==(const LogicalSize&, const LogicalSize&) = default;
};

template <class G>
concept GameObject = requires(G& game, Image& screen, std::int64_t w, std::int64_t h) {
  {game.Draw(screen)};
  { game.Layout(w, h) } -> std::same_as<LogicalSize>;
  { game.Update() } -> std::same_as<Error>;
};

// A game's operations as a table of callbacks over an object the platform does
// not own.
struct GameInterface {
  void* game = nullptr;
  void (*draw)(void* game, Image& screen) = nullptr;
  LogicalSize (*layout)(void* game, std::int64_t outsideWidth,
                        std::int64_t outsideHeight) = nullptr;
  Error (*update)(void* game) = nullptr;
};

// The table for a game object, which must outlive every use of the table.
template <GameObject G>
GameInterface makeGameInterface(G& game) {
  return GameInterface{
      &game,
      [](void* g, Image& screen) { static_cast<G*>(g)->Draw(screen); },
      [](void* g, std::int64_t w, std::int64_t h) { return static_cast<G*>(g)->Layout(w, h); },
      [](void* g) { return static_cast<G*>(g)->Update(); },
  };
}
template <GameObject G>
GameInterface makeGameInterface(G&&) = delete;  // a temporary would dangle

}  // namespace gameloop
