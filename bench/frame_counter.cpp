// bench/frame_counter.cpp - counts the frames a program presents, from outside
// it, and the CPU time spent meanwhile.
//
//   frame_counter --display :N (--pid PID | --window ID) [--server-pid PID]
//                 [--warmup S] [--seconds S] [--every S]
//
// Finds the window (by _NET_WM_PID when given a PID), lets --warmup seconds
// pass (default 0), then counts DAMAGE reports on the window for --seconds
// (default 10), printing one line per --every seconds (default: one line for
// the whole interval):
//
//   elapsed_s=10.000 frames=601 fps=60.09 cpu_ms=812.4 server_cpu_ms=301.7
//
// cpu_ms is the program's CPU time over the line's period (with --pid),
// server_cpu_ms the X server's (with --server-pid). CPU is read at the same
// instants the period starts and ends, so frames and CPU cover the same time.
// Stops early, after a last line, when the window goes. Exit status 0; 1 when
// the display, DAMAGE or the window cannot be had; 2 on a usage error. Runs on
// its one thread.
#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "x11_watch.h"

namespace {

struct Options {
  std::string display;
  std::optional<pid_t> pid;
  std::optional<Window> window;
  std::optional<pid_t> serverPid;
  double warmupSeconds = 0.0;
  double seconds = 10.0;
  std::optional<double> everySeconds;
};

std::optional<double> parseSeconds(const char* text) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(value >= 0.0)) return std::nullopt;
  return value;
}

std::optional<Options> parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const char* value = argv[i + 1];
    if (name == "--display") {
      options.display = value;
    } else if (name == "--pid" || name == "--server-pid" || name == "--window") {
      const std::optional<long> number = bench::parseNumber(value);
      if (!number) return std::nullopt;
      if (name == "--pid") options.pid = static_cast<pid_t>(*number);
      if (name == "--server-pid") options.serverPid = static_cast<pid_t>(*number);
      if (name == "--window") options.window = static_cast<Window>(*number);
    } else {
      const std::optional<double> s = parseSeconds(value);
      if (!s) return std::nullopt;
      if (name == "--warmup") {
        options.warmupSeconds = *s;
      } else if (name == "--seconds") {
        options.seconds = *s;
      } else if (name == "--every" && *s > 0.0) {
        options.everySeconds = *s;
      } else {
        return std::nullopt;
      }
    }
  }
  if (argc % 2 == 0 || options.display.empty() || (!options.pid && !options.window)) {
    return std::nullopt;
  }
  return options;
}

bench::Clock::duration secondsToDuration(double seconds) {
  return std::chrono::duration_cast<bench::Clock::duration>(std::chrono::duration<double>(seconds));
}

// CPU of an optional process, in nanoseconds; -1 when unknown.
std::int64_t cpuNsOf(std::optional<pid_t> pid) {
  if (!pid) return -1;
  return bench::processCpuNs(*pid).value_or(-1);
}

void printPeriod(double elapsedSeconds, std::int64_t frames, std::int64_t cpuNs,
                 std::int64_t serverCpuNs) {
  std::printf("elapsed_s=%.3f frames=%lld fps=%.2f", elapsedSeconds, static_cast<long long>(frames),
              elapsedSeconds > 0.0 ? static_cast<double>(frames) / elapsedSeconds : 0.0);
  if (cpuNs >= 0) std::printf(" cpu_ms=%.1f", static_cast<double>(cpuNs) / 1e6);
  if (serverCpuNs >= 0) std::printf(" server_cpu_ms=%.1f", static_cast<double>(serverCpuNs) / 1e6);
  std::printf("\n");
  std::fflush(stdout);  // read line by line through a pipe
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = parseOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: frame_counter --display :N (--pid PID | --window ID) [--server-pid PID]\n"
                 "                     [--warmup S] [--seconds S] [--every S]\n");
    return 2;
  }
  bench::WatchConnection connection(options->display);
  if (!connection.ok()) {
    std::fprintf(stderr, "frame_counter: cannot open %s with DAMAGE\n", options->display.c_str());
    return 1;
  }
  std::optional<Window> window = options->window;
  if (!window) {
    window =
        connection.waitForWindow(*options->pid, bench::Clock::now() + std::chrono::seconds(20));
  }
  if (!window) {
    std::fprintf(stderr, "frame_counter: no window of process %d\n", *options->pid);
    return 1;
  }

  bench::FrameCounter counter(connection, *window);
  const auto warmupEnd = bench::Clock::now() + secondsToDuration(options->warmupSeconds);
  while (bench::Clock::now() < warmupEnd && !counter.windowGone()) (void)counter.collect(warmupEnd);
  (void)counter.collect(bench::Clock::now());  // what arrived during the warm-up is not counted

  const auto start = bench::Clock::now();
  const auto end = start + secondsToDuration(options->seconds);
  const auto every = options->everySeconds ? secondsToDuration(*options->everySeconds)
                                           : secondsToDuration(options->seconds);
  auto periodStart = start;
  std::int64_t cpuAtStart = cpuNsOf(options->pid);
  std::int64_t serverCpuAtStart = cpuNsOf(options->serverPid);
  while (periodStart < end && !counter.windowGone()) {
    const auto periodEnd = std::min(periodStart + every, end);
    std::int64_t frames = 0;
    while (bench::Clock::now() < periodEnd && !counter.windowGone()) {
      frames += counter.collect(periodEnd);
    }
    const auto now = bench::Clock::now();
    const std::int64_t cpu = cpuNsOf(options->pid);
    const std::int64_t serverCpu = cpuNsOf(options->serverPid);
    printPeriod(std::chrono::duration<double>(now - periodStart).count(), frames,
                cpu >= 0 && cpuAtStart >= 0 ? cpu - cpuAtStart : -1,
                serverCpu >= 0 && serverCpuAtStart >= 0 ? serverCpu - serverCpuAtStart : -1);
    periodStart = now;
    cpuAtStart = cpu;
    serverCpuAtStart = serverCpu;
  }
  return 0;
}
