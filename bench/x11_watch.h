// bench/x11_watch.h - watching a program's window from outside it, for the
// benchmark tools: finding the window, counting the frames presented on it
// with the X DAMAGE extension, asking it to close, and reading a process's CPU
// time. Everything here runs on the tool's one thread.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace bench {

using Clock = std::chrono::steady_clock;

// A connection of the tool's own to a display, with DAMAGE ready. X errors
// about windows that have gone are ignored: the watched program may end at any
// moment. Tool thread.
class WatchConnection {
 public:
  explicit WatchConnection(const std::string& displayName);
  ~WatchConnection();
  WatchConnection(const WatchConnection&) = delete;
  WatchConnection& operator=(const WatchConnection&) = delete;

  // Whether the display opened and offers DAMAGE. Tool thread.
  bool ok() const { return display_ != nullptr && damageEventBase_ >= 0; }
  Display* display() const { return display_; }
  int damageNotifyType() const { return damageEventBase_ + XDamageNotify; }

  // The viewable top-level window whose _NET_WM_PID is pid, waiting for it
  // until the deadline. Tool thread.
  std::optional<Window> waitForWindow(pid_t pid, Clock::time_point deadline);

  // Whether the window's _NET_WM_PID is pid. Tool thread.
  bool ownedBy(Window window, pid_t pid);

  // Sends what a window manager's close button sends: WM_DELETE_WINDOW. Tool thread.
  void requestClose(Window window);

  // Waits until an event is queued or the deadline passes; true if one is. Tool thread.
  bool waitForEvent(Clock::time_point deadline);

 private:
  Display* display_ = nullptr;
  int damageEventBase_ = -1;
};

// Counts the frames that reach one window: every DAMAGE report on it, one per
// put of a finished frame (RawRectangles level, nothing ever subtracted; a
// report of several rectangles counts once). Tool thread.
class FrameCounter {
 public:
  FrameCounter(WatchConnection& connection, Window window);
  ~FrameCounter();
  FrameCounter(const FrameCounter&) = delete;
  FrameCounter& operator=(const FrameCounter&) = delete;

  // Reads the events queued so far, waiting at most until the deadline for the
  // first, and returns how many frames they report. Tool thread.
  std::int64_t collect(Clock::time_point deadline);

  // Whether the window has been destroyed (seen by collect). Tool thread.
  bool windowGone() const { return windowGone_; }

 private:
  WatchConnection& connection_;
  Window window_;
  Damage damage_ = 0;
  bool windowGone_ = false;
};

// The CPU time a process has used so far, user plus system, summed over its
// threads in nanoseconds (/proc/PID/task/*/schedstat; exact, where
// /proc/PID/stat counts 10 ms ticks). Threads that have already ended are not
// in the sum. Empty once the process is gone. Tool thread.
std::optional<std::int64_t> processCpuNs(pid_t pid);

// Parses a decimal process id, or a hexadecimal (0x...) or decimal window id. Tool thread.
std::optional<long> parseNumber(const std::string& text);

}  // namespace bench
