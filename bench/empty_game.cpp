// bench/empty_game.cpp - the title card without its caption: a 640x480 game on
// the gameloop platform whose Draw only fills the screen black. Run beside the
// title card and the bare loop, it splits the title card's cost into what the
// platform spends on any frame (its threads, the off-screen pass, the final
// pass, the swap) and what the caption adds. Ends on a close request.
// Callbacks run on the frame thread, as for any game.
// NOTE: GCC 12 warns that a std::string may be used uninitialised where
// Image::fill's push_back moves the recorded commands into a larger buffer; the
// flow analysis loses track of which variant member is live. Set before the
// headers, since the warning points into libstdc++.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <cstdint>

#include "gameloop/error.h"
#include "gameloop/fatal_log.h"
#include "gameloop/game.h"
#include "gameloop/image.h"
#include "gameloop/run.h"

namespace {

struct EmptyGame {
  void Draw(gameloop::Image& screen) const { screen.fill({0, 0, 0, 255}); }
  gameloop::LogicalSize Layout(std::int64_t, std::int64_t) const { return {640, 480}; }
  gameloop::Error Update() const { return {}; }
};

}  // namespace

int main() {
  gameloop::setWindowSize(640, 480);
  gameloop::setWindowTitle("Empty game");
  EmptyGame game;
  if (gameloop::Error error = gameloop::runGame(game)) gameloop::fatal(error);
  return 0;
}
