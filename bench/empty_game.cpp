// bench/empty_game.cpp - the title card without its caption: a 640x480 game on
// the gameloop platform whose Draw only fills the screen black. Run beside the
// title card and the bare loop, it splits the title card's cost into what the
// platform spends on any frame (its threads, the passes, the swap) and what
// the caption adds. It also counts its ticks, which the title card cannot show
// from outside: on a close request it ends and prints on standard output
//   ticks=N seconds=S per_second=R
// from its first Update to its last. Callbacks run on the frame thread; main
// reads the count after runGame has joined it.
#include <cstdint>
#include <cstdio>

#include "gameloop/clock.h"
#include "gameloop/error.h"
#include "gameloop/fatal_log.h"
#include "gameloop/game.h"
#include "gameloop/image.h"
#include "gameloop/run.h"

namespace {

struct EmptyGame {
  std::int64_t ticks = 0;
  std::int64_t firstTickNs = 0;
  std::int64_t lastTickNs = 0;

  void Draw(gameloop::Image& screen) const { screen.fill({0, 0, 0, 255}); }
  gameloop::LogicalSize Layout(std::int64_t, std::int64_t) const { return {640, 480}; }
  gameloop::Error Update() {
    lastTickNs = gameloop::monotonicNowNs();
    if (ticks++ == 0) firstTickNs = lastTickNs;
    return {};
  }
};

}  // namespace

int main() {
  gameloop::setWindowSize(640, 480);
  gameloop::setWindowTitle("Empty game");
  EmptyGame game;
  if (gameloop::Error error = gameloop::runGame(game)) gameloop::fatal(error);
  const double seconds = static_cast<double>(game.lastTickNs - game.firstTickNs) / 1e9;
  // N ticks span N - 1 intervals.
  std::printf("ticks=%lld seconds=%.3f per_second=%.3f\n", static_cast<long long>(game.ticks),
              seconds, seconds > 0 ? static_cast<double>(game.ticks - 1) / seconds : 0.0);
  return 0;
}
