// A tiny game for the platform's end-to-end tests: it records on which thread
// each callback runs and in which order the first frames call them, ends
// itself with the termination value after a few frames, and prints what it saw
// on standard error, one "key: value" line each.
//
// With PROBE_MODE=ticks it runs until its window is closed instead and also
// reports how the ticks fell into frames: the most in any one frame after its
// first second, how many ran in the frame after the longest pause between two
// ticks, and how many ran in all over how long.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "gameloop/clock.h"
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
  int framesToRun = 5;  // 0: until the window is closed
  bool terminate = false;

  // How ticks fall into frames (ticks mode).
  std::int64_t startedNs = gameloop::monotonicNowNs();
  std::int64_t firstTickNs = -1;
  std::int64_t lastTickNs = -1;
  std::int64_t ticks = 0;
  int ticksThisFrame = 0;
  int mostTicksInAFrameAfterOneSecond = 0;
  std::int64_t longestPauseNs = 0;
  bool frameFollowsLongestPause = false;
  int ticksInFrameAfterLongestPause = 0;

  void noteTick() {
    const std::int64_t nowNs = gameloop::monotonicNowNs();
    if (lastTickNs >= 0 && nowNs - lastTickNs > longestPauseNs) {
      longestPauseNs = nowNs - lastTickNs;
      frameFollowsLongestPause = true;
    }
    if (firstTickNs < 0) firstTickNs = nowNs;
    lastTickNs = nowNs;
    ++ticks;
    ++ticksThisFrame;
  }

  void endFrameTicks() {
    if (gameloop::monotonicNowNs() - startedNs > 1'000'000'000) {
      mostTicksInAFrameAfterOneSecond = std::max(mostTicksInAFrameAfterOneSecond, ticksThisFrame);
    }
    if (frameFollowsLongestPause) {
      ticksInFrameAfterLongestPause = ticksThisFrame;
      frameFollowsLongestPause = false;
    }
    ticksThisFrame = 0;
  }

  void note(const char* call) {
    if (std::this_thread::get_id() == initialThread) calledOnInitialThread = true;
    if (frames < 3) firstFrames += call;
  }

  void Draw(gameloop::Image& screen) {
    note("D");
    screen.fill({0, 0, 255, 255});
    ++frames;
    if (frames < 3) firstFrames += " | ";
    endFrameTicks();
    if (framesToRun > 0 && frames >= framesToRun) terminate = true;
  }

  gameloop::LogicalSize Layout(std::int64_t, std::int64_t) {
    note("L");
    return {320, 240};
  }

  gameloop::Error Update() {
    note("U");
    noteTick();
    return terminate ? gameloop::Error::wrap("probe", gameloop::Error::termination())
                     : gameloop::Error{};
  }
};

}  // namespace

int main() {
  ProbeGame game;
  const char* mode = std::getenv("PROBE_MODE");
  const bool ticksMode = mode != nullptr && std::string_view(mode) == "ticks";
  if (ticksMode) game.framesToRun = 0;
  gameloop::setWindowTitle("probe");
  const gameloop::Error error = gameloop::runGame(game);
  std::fprintf(stderr, "result: %s\n", error ? error.text().c_str() : "none");
  std::fprintf(stderr, "on initial thread: %s\n", game.calledOnInitialThread ? "yes" : "no");
  std::fprintf(stderr, "first frames: %s\n", game.firstFrames.c_str());
  if (ticksMode) {
    std::fprintf(stderr, "most ticks in a frame after one second: %d\n",
                 game.mostTicksInAFrameAfterOneSecond);
    std::fprintf(stderr, "longest pause between ticks: %lld ms\n",
                 static_cast<long long>(game.longestPauseNs / 1'000'000));
    std::fprintf(stderr, "ticks in the frame after it: %d\n", game.ticksInFrameAfterLongestPause);
    std::fprintf(stderr, "ticks: %lld in %lld ms\n", static_cast<long long>(game.ticks),
                 static_cast<long long>((game.lastTickNs - game.firstTickNs) / 1'000'000));
  }
  return error ? 1 : 0;
}
