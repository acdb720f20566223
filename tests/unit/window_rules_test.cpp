// Window placement, the initial monitor, content scales and the sizes a game sees.
#include "window_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace gameloop {
namespace {

// The second monitor spans x 1920 to 3200 and y 0 to 1024. A monitor contains points on its right
// and bottom edges, the first containing monitor wins, and index 0 is used when the pointer is
// outside every monitor or unknown.
TEST(InitialMonitor, PointerPicksTheMonitorEdgesIncludedElseThePrimary) {
  const std::vector<MonitorArea> monitors = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Case {
    std::optional<PointerPosition> pointer;
    std::size_t expected;
  };
  const Case cases[] = {
      {PointerPosition{100, 100}, 0},
      {PointerPosition{2000, 500}, 1},
      {PointerPosition{1920, 0}, 0},     // on the shared edge: the first that contains it
      {PointerPosition{3200, 1024}, 1},  // far corner, included
      {PointerPosition{3201, 10}, 0},    // outside every monitor
      {PointerPosition{2500, 1050}, 0},  // below the second monitor's bottom edge
      {std::nullopt, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pickInitialMonitor(monitors, c.pointer), c.expected)
        << (c.pointer ? c.pointer->x : -1) << "," << (c.pointer ? c.pointer->y : -1);
  }
}

// Positive finite scales pass through; zero, negative, NaN and infinite scales become 1.
TEST(ContentScale, NonsenseBecomesOne) {
  EXPECT_EQ(usableContentScale(1.5f), 1.5f);
  EXPECT_EQ(usableContentScale(0.0f), 1.0f);
  EXPECT_EQ(usableContentScale(-2.0f), 1.0f);
  EXPECT_EQ(usableContentScale(std::numeric_limits<float>::quiet_NaN()), 1.0f);
  EXPECT_EQ(usableContentScale(std::numeric_limits<float>::infinity()), 1.0f);
}

// The window is the 640x480 logical size times the scale. Offsets are worked out in monitor size
// divided by the scale, truncated: half the spare width across and a third of the spare height
// down. They are then multiplied back by the scale and added to the monitor origin; for example,
// (1024 - 480) / 3 = 181.33 gives 181. A monitor smaller than the window puts it at the monitor's
// origin.
TEST(PlaceWindow, CentredAcrossAThirdDownAndKeptOnTheMonitor) {
  struct Case {
    MonitorArea monitor;
    float scale;
    WindowPlacement expected;
  };
  const Case cases[] = {
      {{0, 0, 1920, 1080}, 1.0f, {640, 200, 640, 480}},
      {{0, 0, 1920, 1080}, 1.5f, {480, 120, 960, 720}},  // W 1280, H 720: (320, 80) * 1.5
      {{0, 0, 1920, 1080}, 2.0f, {320, 40, 1280, 960}},  // W 960, H 540: (160, 20) * 2
      {{1920, 0, 1280, 1024}, 1.0f, {1920 + 320, 181, 640, 480}},
      {{0, 0, 640, 480}, 1.0f, {0, 0, 640, 480}},
      {{0, 0, 500, 400}, 1.0f, {0, 0, 640, 480}},  // smaller than the window: corner
      {{100, 50, 500, 400}, 1.0f, {100, 50, 640, 480}},
      {{0, 0, 1366, 768},
       1.25f,
       {282, 55, 800, 600}},  // W 1092, H 614: (226, 44) * 1.25, truncated
  };
  for (const Case& c : cases) {
    const WindowPlacement p = placeWindow(c.monitor, c.scale, 640, 480);
    EXPECT_EQ(p.x, c.expected.x) << c.monitor.width << "x" << c.monitor.height << " @" << c.scale;
    EXPECT_EQ(p.y, c.expected.y) << c.monitor.width << "x" << c.monitor.height << " @" << c.scale;
    EXPECT_EQ(p.width, c.expected.width);
    EXPECT_EQ(p.height, c.expected.height);
  }
}

// The length divided by the scale, truncated, but never below 1, so 0 and 0.5 both become 1.
TEST(DeviceIndependentLength, TruncatedAndAtLeastOne) {
  EXPECT_EQ(deviceIndependentLength(640, 1.0f), 640);
  EXPECT_EQ(deviceIndependentLength(960, 1.5f), 640);
  EXPECT_EQ(deviceIndependentLength(961, 1.5f), 640);  // 640.67
  EXPECT_EQ(deviceIndependentLength(721, 1.5f), 480);
  EXPECT_EQ(deviceIndependentLength(1280, 2.0f), 640);
  EXPECT_EQ(deviceIndependentLength(1, 2.0f), 1);  // 0.5 raised to 1
  EXPECT_EQ(deviceIndependentLength(0, 1.0f), 1);
}

}  // namespace
}  // namespace gameloop
