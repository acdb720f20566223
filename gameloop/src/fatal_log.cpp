// fatal_log.cpp - the fatal log line and the end of the process.
//
// Runs on whichever thread hits the fatal error. The clock is read directly and
// the process ends with _exit(), so nothing here waits for, or runs code of,
// any other part of the platform.
#include "gameloop/fatal_log.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <string>

#include "fatal_line.h"
#include "time_zone.h"

namespace gameloop {
namespace {

std::int64_t wallClockNs() {
  timespec reading{};
  ::clock_gettime(CLOCK_REALTIME, &reading);
  return std::int64_t{reading.tv_sec} * 1'000'000'000 + reading.tv_nsec;
}

// A pipe without a reader ends the process by SIGPIPE's default action, as
// for any program, though the window system keeps the signal blocked so that
// a lost display is reported instead: the write left it pending on this thread.
[[noreturn]] void endByBrokenPipe() {
  ::signal(SIGPIPE, SIG_DFL);
  sigset_t brokenPipe;
  sigemptyset(&brokenPipe);
  sigaddset(&brokenPipe, SIGPIPE);
  ::pthread_sigmask(SIG_UNBLOCK, &brokenPipe, nullptr);
  ::raise(SIGPIPE);  // in case it was not pending after all
  ::_exit(1);
}

// One write(2) for the whole line, so lines from several processes sharing
// stderr never interleave; only a short write continues with the rest.
void writeToStandardError(const std::string& line) {
  std::size_t written = 0;
  while (written < line.size()) {
    const ssize_t count = ::write(STDERR_FILENO, line.data() + written, line.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && errno == EPIPE) endByBrokenPipe();
    if (count <= 0) return;  // Nowhere to report it: the exit status still says it.
    written += static_cast<std::size_t>(count);
  }
}

}  // namespace

void fatal(std::string_view text) {
  // Two threads failing at once still give one line: the later one waits for
  // the earlier one's _exit().
  static std::atomic<bool> entered{false};
  if (entered.exchange(true)) {
    for (;;) ::pause();
  }
  const std::int64_t wallNs = wallClockNs();
  writeToStandardError(formatFatalLine(toLocalDateTime(localTimeZone(), wallNs), text));
  // No destructors, no atexit handlers and no waiting for other threads: the
  // platform's state may be half torn down by whatever failed.
  ::_exit(1);
}

void fatal(const Error& error) {
  fatal(std::string_view(error.text()));
}

}  // namespace gameloop
