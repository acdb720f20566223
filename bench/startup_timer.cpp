// bench/startup_timer.cpp - how long programs take to show their first frame
// and to end after a close request, measured from outside them.
//
//   startup_timer --display :N [--runs N] [--settle S] NAME=PATH [NAME=PATH...]
//
// Each run starts every program in turn (alternating, so drift in the machine
// hits all alike). Start-up is the time from just before posix_spawn to the
// first DAMAGE report on the program's window: the tool watches the root for
// new windows and puts DAMAGE on each as it is created, before it can be
// drawn on. After --settle seconds (default 1) the tool sends WM_DELETE_WINDOW
// and times until the process has ended (a pidfd becoming readable). Prints
// every run, then the median, fastest and slowest per program. Exit status 0
// when every run ended with status 0; 1 otherwise; 2 on a usage error. Runs on
// its one thread.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "x11_watch.h"

extern char** environ;

namespace {

struct Program {
  std::string name;
  std::string path;
  std::vector<double> startupMs;
  std::vector<double> closeMs;
  int failures = 0;
};

struct RunResult {
  std::optional<double> startupMs;
  std::optional<double> closeMs;
  int exitStatus = -1;  // the program's exit status; -1: killed or never started
};

double msBetween(bench::Clock::time_point from, bench::Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

int openPidfd(pid_t pid) {
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

// Waits for the child to end, up to timeoutMs; its exit status, or -1.
int waitForEnd(pid_t pid, int pidfd, int timeoutMs) {
  pollfd ended{pidfd, POLLIN, 0};
  if (pidfd < 0 || poll(&ended, 1, timeoutMs) != 1) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One start, first frame, settle, close and end of one program.
RunResult timeOneRun(bench::WatchConnection& connection, const std::string& path,
                     double settleSeconds) {
  Display* display = connection.display();
  RunResult result;
  XSync(display, True);  // forget whatever the last run left queued

  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = -1;
  // The programs' standard output (the empty game's tick count) is not part
  // of this table; standard error stays, so a failure shows.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto launched = bench::Clock::now();
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return result;
  const int pidfd = openPidfd(pid);

  std::map<Window, Damage> damages;  // every new top-level window, mapped or not
  std::optional<Window> window;
  const auto deadline = launched + std::chrono::seconds(20);
  while (!window && connection.waitForEvent(deadline)) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == CreateNotify && event.xcreatewindow.parent == DefaultRootWindow(display)) {
      damages[event.xcreatewindow.window] =
          XDamageCreate(display, event.xcreatewindow.window, XDamageReportRawRectangles);
      XFlush(display);
    } else if (event.type == connection.damageNotifyType()) {
      const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
      if (damages.contains(damage.drawable) && connection.ownedBy(damage.drawable, pid)) {
        result.startupMs = msBetween(launched, bench::Clock::now());
        window = damage.drawable;
      }
    }
  }
  for (const auto& [created, damage] : damages) XDamageDestroy(display, damage);
  XSync(display, True);

  if (window) {
    const auto settleEnd = bench::Clock::now() + std::chrono::duration_cast<bench::Clock::duration>(
                                                     std::chrono::duration<double>(settleSeconds));
    while (bench::Clock::now() < settleEnd) {
      if (connection.waitForEvent(settleEnd)) XSync(display, True);
    }
    const auto closeRequested = bench::Clock::now();
    connection.requestClose(*window);
    result.exitStatus = waitForEnd(pid, pidfd, 20000);
    result.closeMs = msBetween(closeRequested, bench::Clock::now());
  } else {
    (void)waitForEnd(pid, pidfd, 0);
  }
  if (pidfd >= 0) close(pidfd);
  return result;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// One table cell: median (fastest..slowest).
void printSummary(const std::vector<double>& values) {
  if (values.empty()) {
    std::printf(" | %-24s", "-");
    return;
  }
  char cell[64];
  std::snprintf(cell, sizeof cell, "%.1f (%.1f..%.1f)", median(values),
                *std::min_element(values.begin(), values.end()),
                *std::max_element(values.begin(), values.end()));
  std::printf(" | %-24s", cell);
}

}  // namespace

int main(int argc, char** argv) {
  std::string displayName;
  int runs = 10;
  double settleSeconds = 1.0;
  std::vector<Program> programs;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--display" && i + 1 < argc) {
      displayName = argv[++i];
    } else if (argument == "--runs" && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else if (argument == "--settle" && i + 1 < argc) {
      settleSeconds = std::atof(argv[++i]);
    } else if (const std::size_t equals = argument.find('='); equals != std::string::npos) {
      programs.push_back({argument.substr(0, equals), argument.substr(equals + 1), {}, {}, 0});
    } else {
      displayName.clear();
      break;
    }
  }
  if (displayName.empty() || programs.empty() || runs < 1) {
    std::fprintf(stderr,
                 "usage: startup_timer --display :N [--runs N] [--settle S] NAME=PATH...\n");
    return 2;
  }
  setenv("DISPLAY", displayName.c_str(), 1);
  bench::WatchConnection connection(displayName);
  if (!connection.ok()) {
    std::fprintf(stderr, "startup_timer: cannot open %s with DAMAGE\n", displayName.c_str());
    return 1;
  }
  XSelectInput(connection.display(), DefaultRootWindow(connection.display()),
               SubstructureNotifyMask);

  bool allClean = true;
  for (int run = 1; run <= runs; ++run) {
    for (Program& program : programs) {
      const RunResult result = timeOneRun(connection, program.path, settleSeconds);
      if (result.startupMs) program.startupMs.push_back(*result.startupMs);
      if (result.closeMs) program.closeMs.push_back(*result.closeMs);
      if (result.exitStatus != 0) {
        ++program.failures;
        allClean = false;
      }
      std::printf("run %2d %-12s first frame %8.1f ms  close to end %8.1f ms  exit %d\n", run,
                  program.name.c_str(), result.startupMs.value_or(-1.0),
                  result.closeMs.value_or(-1.0), result.exitStatus);
      std::fflush(stdout);
    }
  }

  std::printf("\n%-12s | %-24s | %-24s | %s\n", "program", "start to first frame, ms",
              "close request to end, ms", "runs not ending with 0");
  std::printf("%-12s | %-24s | %-24s | %s\n", "", "median (min..max)", "median (min..max)", "");
  for (const Program& program : programs) {
    std::printf("%-12s", program.name.c_str());
    printSummary(program.startupMs);
    printSummary(program.closeMs);
    std::printf(" | %d of %d\n", program.failures, runs);
  }
  return allClean ? 0 : 1;
}
