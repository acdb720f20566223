// gameloop/clock.h - points in time and elapsed time.
//
// A TimePoint carries a wall-clock reading (CLOCK_REALTIME) and a monotonic one
// (CLOCK_MONOTONIC, which stands still while the system is suspended), taken
// together. Elapsed time always follows the monotonic reading, so setting the
// system clock never moves it.
#pragma once

#include <cstdint>

namespace gameloop {

struct TimePoint {
  std::int64_t wallNs = 0;       // nanoseconds since the Unix epoch
  std::int64_t monotonicNs = 0;  // nanoseconds on the monotonic clock
};

// The current time. Any thread.
TimePoint now();

// Nanoseconds on the monotonic clock since `since`; never negative. Any thread.
std::int64_t elapsedNs(const TimePoint& since);

// The monotonic clock alone, in nanoseconds. Any thread.
std::int64_t monotonicNowNs();

}  // namespace gameloop
