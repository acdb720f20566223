// startup.cpp - opens the window system before main() runs.
//
// Linked into programs only. The initial thread is the one that runs static
// initialisers, so it becomes the window-system thread for the life of the
// process. A failure here stops the program before any window opens.
#include <cstdio>
#include <cstdlib>

#include "gameloop/error.h"
#include "window_system.h"

namespace {

[[maybe_unused]] const bool windowSystemReady = [] {
  if (gameloop::Error error = gameloop::initializeWindowSystem()) {
    std::fprintf(stderr, "gameloop: cannot start the window system: %s\n", error.text().c_str());
    std::_Exit(EXIT_FAILURE);
  }
  return true;
}();

}  // namespace
