// Ticks due and the rest between frames.
#include "frame_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace gameloop {
namespace {

// Nanoseconds per millisecond; the expected counts imply a tick of 16'666'666 ns, a sixtieth of a
// second rounded down.
constexpr std::int64_t ms = 1'000'000;

// A fresh counter's first call only sets countedNs to the time given, returning one tick when that
// time exceeds half a tick and none otherwise, however late it is.
TEST(TicksDue, FirstFrameRunsOneTickOnlyAfterHalfATick) {
  TickCounter early;
  EXPECT_EQ(ticksDue(early, 8'333'333), 0);
  EXPECT_EQ(early.countedNs, 8'333'333);

  TickCounter late;
  EXPECT_EQ(ticksDue(late, 8'333'334), 1);
  TickCounter stalled;  // a slow start-up is not caught up either
  EXPECT_EQ(ticksDue(stalled, 5'000 * ms), 1);
  EXPECT_EQ(stalled.countedNs, 5'000 * ms);
}

struct TickCase {
  std::int64_t d;  // time not yet counted
  int ticks;
  std::int64_t advance;  // how far the count moves
};

class TicksAfterStart : public testing::TestWithParam<TickCase> {};

// Starting the count at 1 s makes d the time past it, and the ticks are the whole sixtieths of a
// second in d (50'000'000 gives 3); over half a tick but under one is raised to one, and five or
// more drop the backlog, giving one tick with the count jumped to now.
TEST_P(TicksAfterStart, CountWholeTicksAndCarryTheRest) {
  const TickCase c = GetParam();
  TickCounter counter;
  (void)ticksDue(counter, 1'000 * ms);
  EXPECT_EQ(ticksDue(counter, 1'000 * ms + c.d), c.ticks) << "d = " << c.d;
  EXPECT_EQ(counter.countedNs, 1'000 * ms + c.advance);
}

INSTANTIATE_TEST_SUITE_P(
    Durations, TicksAfterStart,
    testing::Values(TickCase{0, 0, 0}, TickCase{8'333'333, 0, 0},
                    TickCase{8'333'334, 1, 16'666'666},  // raised to one, overshooting
                    TickCase{16'666'666, 0 + 1, 16'666'666}, TickCase{16'666'667, 1, 16'666'666},
                    TickCase{33'333'334, 2, 33'333'333}, TickCase{49'999'999, 2, 33'333'333},
                    TickCase{50'000'000, 3, 50'000'000}, TickCase{83'333'333, 4, 66'666'666},
                    // beyond five ticks the missed time is dropped
                    TickCase{83'333'334, 1, 83'333'334}, TickCase{2'000 * ms, 1, 2'000 * ms}));

// After a raised tick the count runs ahead of the clock, so frames until it is reached get no tick
// and leave countedNs alone.
TEST(TicksDue, OvershootGivesNoTickUntilTheCountIsReached) {
  TickCounter counter;
  (void)ticksDue(counter, 0);
  EXPECT_EQ(ticksDue(counter, 9 * ms), 1);   // counted now 16.67 ms ahead of 0
  EXPECT_EQ(ticksDue(counter, 12 * ms), 0);  // d negative
  EXPECT_EQ(ticksDue(counter, 16'666'666), 0);
  EXPECT_EQ(counter.countedNs, 16'666'666);
}

TEST(TicksDue, SixtyTicksPerSecondAtAnyFrameRate) {
  for (const std::int64_t frameNs :
       {1 * ms, 7 * ms, std::int64_t{16'666'667}, 20 * ms, 33 * ms, 50 * ms}) {
    TickCounter counter;
    std::int64_t ticks = 0;
    for (std::int64_t t = 0; t <= 10'000 * ms; t += frameNs) ticks += ticksDue(counter, t);
    EXPECT_NEAR(static_cast<double>(ticks), 600.0, 2.0) << "frame " << frameNs << " ns";
  }
}

// The rest is 1 ms for a presented frame in a focused window and one tick otherwise, less the time
// given and floored at 0, e.g. 16'666'666 - 1 ms = 15'666'666.
TEST(RestAfterFrame, PresentedFramesAreOneMillisecondApartAndOthersOneTick) {
  EXPECT_EQ(restAfterFrameNs(true, true, 0), 1 * ms);
  EXPECT_EQ(restAfterFrameNs(true, true, 400'000), 600'000);
  EXPECT_EQ(restAfterFrameNs(true, true, 16 * ms), 0);
  EXPECT_EQ(restAfterFrameNs(false, true, 1 * ms), 15'666'666);
  EXPECT_EQ(restAfterFrameNs(true, false, 1 * ms), 15'666'666);  // unfocused
  EXPECT_EQ(restAfterFrameNs(true, false, 20 * ms), 0);
}

}  // namespace
}  // namespace gameloop
