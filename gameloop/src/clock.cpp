// gameloop/src/clock.cpp - reading the system clocks.
//
// Owns nothing but the two clock reads; every function here runs on any
// thread. Depends on clock_gettime from the C library.

#include "gameloop/clock.h"

#include <time.h>

#include <cstdint>
#include <limits>

namespace gameloop {
namespace {

constexpr std::int64_t nsPerSecond = 1'000'000'000;

std::int64_t readClockNs(clockid_t clock) {
  timespec reading{};
  // NOTE: clock_gettime cannot fail for CLOCK_REALTIME or CLOCK_MONOTONIC on
  // Linux, so its result is not checked.
  clock_gettime(clock, &reading);
  return static_cast<std::int64_t>(reading.tv_sec) * nsPerSecond + reading.tv_nsec;
}

}  // namespace

TimePoint now() {
  TimePoint point;
  point.wallNs = readClockNs(CLOCK_REALTIME);
  point.monotonicNs = readClockNs(CLOCK_MONOTONIC);
  return point;
}

std::int64_t monotonicNowNs() {
  return readClockNs(CLOCK_MONOTONIC);
}

std::int64_t elapsedNs(const TimePoint& since) {
  const std::int64_t present = monotonicNowNs();
  if (present <= since.monotonicNs) return 0;
  // A point from further back than the range can hold (only a made-up one can
  // be) saturates rather than overflowing.
  constexpr std::int64_t longest = std::numeric_limits<std::int64_t>::max();
  if (since.monotonicNs < 0 && present > longest + since.monotonicNs) return longest;
  return present - since.monotonicNs;
}

}  // namespace gameloop
