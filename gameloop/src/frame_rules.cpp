// frame_rules.cpp - ticks due and the rest between frames.
#include "frame_rules.h"

#include <algorithm>

namespace gameloop {

namespace {
constexpr std::int64_t halfTickNs = 8'333'333;
constexpr std::int64_t longestCatchUpNs = 83'333'333;  // five ticks
}  // namespace

int ticksDue(TickCounter& counter, std::int64_t sinceStartNs) {
  const std::int64_t d = sinceStartNs - counter.countedNs;
  if (counter.started && d < 0) return 0;
  if (!counter.started || d > longestCatchUpNs) {
    counter.started = true;
    counter.countedNs = sinceStartNs;
    return d > halfTickNs ? 1 : 0;
  }
  // For example, d of 40 ms gives 2 ticks; counting advances by 33,333,333 ns and the remaining
  // 6,666,667 ns carry to the next frame.
  auto ticks = static_cast<int>(ticksPerSecond * d / nsPerSecond);
  // A d between half a tick and a whole one rounds up, advancing the count a full tick, so the
  // next d can be negative and give 0.
  if (ticks == 0 && d > halfTickNs) ticks = 1;
  counter.countedNs += ticks * nsPerSecond / ticksPerSecond;
  return ticks;
}

std::int64_t restAfterFrameNs(bool presented, bool focused, std::int64_t sinceStepBeganNs) {
  const std::int64_t shortest = presented && focused ? 1'000'000 : nsPerSecond / ticksPerSecond;
  return std::max<std::int64_t>(shortest - sinceStepBeganNs, 0);
}

}  // namespace gameloop
