// bench/close_window.cpp - asks a program's window to close, the way a window
// manager's close button does (a WM_DELETE_WINDOW client message), for the
// benchmark scripts; xdotool's windowclose would destroy the window instead.
//
//   close_window --display :N (--pid PID | --window ID)
//
// Exit status 0 once the request is sent; 1 when the display or the window
// (looked for up to 5 s by _NET_WM_PID) cannot be had; 2 on a usage error.
// Runs on its one thread.
#include <sys/types.h>

#include <cstdio>
#include <optional>
#include <string>

#include "x11_watch.h"

int main(int argc, char** argv) {
  std::string display;
  std::optional<long> pid;
  std::optional<long> windowId;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--display") display = argv[i + 1];
    if (name == "--pid") pid = bench::parseNumber(argv[i + 1]);
    if (name == "--window") windowId = bench::parseNumber(argv[i + 1]);
  }
  if (argc % 2 == 0 || display.empty() || (!pid && !windowId)) {
    std::fprintf(stderr, "usage: close_window --display :N (--pid PID | --window ID)\n");
    return 2;
  }
  bench::WatchConnection connection(display);
  if (connection.display() == nullptr) {
    std::fprintf(stderr, "close_window: cannot open %s\n", display.c_str());
    return 1;
  }
  std::optional<Window> window;
  if (windowId) {
    window = static_cast<Window>(*windowId);
  } else {
    window = connection.waitForWindow(static_cast<pid_t>(*pid),
                                      bench::Clock::now() + std::chrono::seconds(5));
  }
  if (!window) {
    std::fprintf(stderr, "close_window: no window of process %ld\n", *pid);
    return 1;
  }
  connection.requestClose(*window);
  return 0;
}
