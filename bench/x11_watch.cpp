// bench/x11_watch.cpp - watching a program's window from outside it: finding
// it, counting its presented frames with DAMAGE, closing it, its CPU time.
// Tool thread only.
#include "x11_watch.h"

#include <dirent.h>
#include <poll.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "x11_client.h"

namespace bench {

namespace {

// Xlib's default handler prints and exits on an error reply; returning 0 drops the failed request
// so the tool keeps running.
int ignoreErrors(Display*, XErrorEvent*) {
  return 0;
}  // the watched window may be gone

}  // namespace

// When XOpenDisplay fails, display_ stays null and nothing else is set up, so callers check
// display() before using the connection.
WatchConnection::WatchConnection(const std::string& displayName) {
  display_ = XOpenDisplay(displayName.c_str());
  if (display_ == nullptr) return;
  XSetErrorHandler(ignoreErrors);
  int errorBase = 0;
  int eventBase = 0;
  if (XDamageQueryExtension(display_, &eventBase, &errorBase)) {
    int major = 0;
    int minor = 0;
    XDamageQueryVersion(display_, &major, &minor);  // DAMAGE needs its version asked first
    // Set only when the server has DAMAGE; otherwise damageEventBase_ is left as it was.
    damageEventBase_ = eventBase;
  }
}

WatchConnection::~WatchConnection() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

bool WatchConnection::ownedBy(Window window, pid_t pid) {
  return x11client::ownedBy(display_, window, pid);
}

std::optional<Window> WatchConnection::waitForWindow(pid_t pid, Clock::time_point deadline) {
  for (;;) {
    const std::optional<Window> found = x11client::findShownWindow(display_, pid);
    // A deadline already passed still gets one lookup; between lookups it polls every 5 ms.
    if (found || Clock::now() >= deadline) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void WatchConnection::requestClose(Window window) {
  x11client::requestClose(display_, window);
}

bool WatchConnection::waitForEvent(Clock::time_point deadline) {
  for (;;) {
    // Returns at once while events are queued; otherwise waits on the socket for at most the time
    // left, in whole milliseconds, and retries after EINTR.
    if (XPending(display_) > 0) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A deadline under 1 ms away counts as passed.
    if (left <= 0) return false;
    pollfd readable{ConnectionNumber(display_), POLLIN, 0};
    if (poll(&readable, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
  }
}

FrameCounter::FrameCounter(WatchConnection& connection, Window window)
    : connection_(connection), window_(window) {
  XSelectInput(connection_.display(), window_, StructureNotifyMask);  // to hear of its end
  // Raw rectangles send one event per damaged region, so one put may arrive as several events.
  damage_ = XDamageCreate(connection_.display(), window_, XDamageReportRawRectangles);
  XFlush(connection_.display());
}

FrameCounter::~FrameCounter() {
  XDamageDestroy(connection_.display(), damage_);
  XSync(connection_.display(), False);
}

std::int64_t FrameCounter::collect(Clock::time_point deadline) {
  std::int64_t frames = 0;
  // Waits only for the first event; the loop below then drains whatever is already queued without
  // waiting, and a timeout yields 0.
  if (!connection_.waitForEvent(deadline)) return 0;
  while (XPending(connection_.display()) > 0) {
    XEvent event;
    XNextEvent(connection_.display(), &event);
    if (event.type == DestroyNotify && event.xdestroywindow.window == window_) windowGone_ = true;
    if (event.type != connection_.damageNotifyType()) continue;
    const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
    // Of a group of rectangles sent together, only the last has more cleared, so each group counts
    // as one frame.
    if (damage.drawable == window_ && !damage.more) ++frames;
  }
  return frames;
}

std::optional<std::int64_t> processCpuNs(pid_t pid) {
  const std::string taskDirectory = "/proc/" + std::to_string(pid) + "/task";
  DIR* tasks = opendir(taskDirectory.c_str());
  if (tasks == nullptr) return std::nullopt;
  std::int64_t total = 0;
  // Sums every thread present at the moment of reading; a thread with no readable schedstat adds
  // nothing.
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    // First field: time spent on a CPU, in nanoseconds.
    std::ifstream schedstat(taskDirectory + "/" + entry->d_name + "/schedstat");
    std::int64_t runNs = 0;
    if (schedstat >> runNs) total += runNs;
  }
  closedir(tasks);
  return total;
}

std::optional<long> parseNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  // Base 0 accepts decimal, 0x-prefixed hex and leading-zero octal, such as a window ID printed in
  // hex.
  const long value = std::strtol(text.c_str(), &end, 0);
  if (errno != 0 || end == text.c_str() || *end != '\0' || value < 0) return std::nullopt;
  return value;
}

}  // namespace bench
