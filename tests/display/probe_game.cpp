// A tiny game for the platform's end-to-end tests: it records on which thread
// each callback runs and in which order the first frames call them, ends
// itself with the termination value after a few frames, and prints what it saw
// on standard error, one "key: value" line each.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "gameloop/error.h"
#include "gameloop/fatal_log.h"
#include "gameloop/game.h"
#include "gameloop/image.h"
#include "gameloop/run.h"

namespace {

struct ProbeGame {
  std::thread::id initialThread = std::this_thread::get_id();
  bool calledOnInitialThread = false;
  std::string firstFrames;  // "L U D | L D | ..."
  int frames = 0;
  int framesToRun = 5;
  bool terminate = false;

  void note(const char* call) {
    if (std::this_thread::get_id() == initialThread) calledOnInitialThread = true;
    if (frames < 3) firstFrames += call;
  }

  void Draw(gameloop::Image& screen) {
    note("D");
    screen.fill({0, 0, 255, 255});
    ++frames;
    if (frames < 3) firstFrames += " | ";
    if (frames >= framesToRun) terminate = true;
  }

  gameloop::LogicalSize Layout(std::int64_t, std::int64_t) {
    note("L");
    return {320, 240};
  }

  gameloop::Error Update() {
    note("U");
    return terminate ? gameloop::Error::wrap("probe", gameloop::Error::termination())
                     : gameloop::Error{};
  }
};

}  // namespace

int main() {
  ProbeGame game;
  gameloop::setWindowTitle("probe");
  const gameloop::Error error = gameloop::runGame(game);
  std::fprintf(stderr, "result: %s\n", error ? error.text().c_str() : "none");
  std::fprintf(stderr, "on initial thread: %s\n", game.calledOnInitialThread ? "yes" : "no");
  std::fprintf(stderr, "first frames: %s\n", game.firstFrames.c_str());
  return error ? 1 : 0;
}
