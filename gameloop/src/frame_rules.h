// frame_rules.h - how many ticks a frame runs and how long it rests, as pure
// functions of durations. Frame thread.
#pragma once

#include <cstdint>

namespace gameloop {

inline constexpr std::int64_t ticksPerSecond = 60;
inline constexpr std::int64_t nsPerSecond = 1'000'000'000;

// The ticks counted so far: the monotonic time (since start-up) up to which
// ticks have been run.
struct TickCounter {
  std::int64_t countedNs = 0;
  bool started = false;
};

// The ticks due at sinceStartNs. After a stall longer than five ticks (and on
// the first frame) the missed time is dropped, not caught up: the count jumps
// to the present and one tick runs if more than half a tick passed. Otherwise
// the whole ticks in the time not yet counted run (at least one once more than
// half a tick has passed), and the remainder carries over.
int ticksDue(TickCounter& counter, std::int64_t sinceStartNs);

// How long the frame thread rests after a frame whose presentation step began
// stepBeganNs ago: presented frames are at least 1 ms apart; a frame that
// presented nothing, or any frame while the window lacks the focus, lasts at
// least 1/60 s.
std::int64_t restAfterFrameNs(bool presented, bool focused, std::int64_t sinceStepBeganNs);

}  // namespace gameloop
