// gameloop/run.h - window settings and the run-game operation.
//
// The window system is initialised before main() runs, on the process's
// initial thread (a report and a non-zero exit status when it cannot be). The
// settings below are recorded under the platform's lock and take effect when
// runGame() opens the window.
#pragma once

#include <cstdint>
#include <string_view>

#include "gameloop/error.h"
#include "gameloop/game.h"

namespace gameloop {

// The window's inside size in device-independent pixels (default 640 by 480),
// each at least 1. Any thread, before runGame().
void setWindowSize(std::int64_t width, std::int64_t height);

// The window's title, UTF-8, recorded unchanged (default empty). Any thread,
// before runGame().
void setWindowTitle(std::string_view title);

// Opens the window, drives the game until the window is closed or the run
// fails, then destroys the window and leaves the display. Returns no error after
// a close (or a termination from Update), otherwise the first error that ended
// the run. Blocks; once per process; initial thread only.
Error runGame(const GameInterface& game);

template <GameObject G>
Error runGame(G& game) {
  return runGame(makeGameInterface(game));
}

}  // namespace gameloop
