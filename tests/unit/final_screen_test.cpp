// unit/final_screen_test.cpp - where the 640x480 logical screen lands in windows of many sizes.
//
// Pure arithmetic, no display: scale, centred rectangle in whole device pixels,
// and the filter that the scale calls for.
#include <gtest/gtest.h>

#include <ostream>

#include "graphics/final_screen.h"

namespace {

using gameloop::gl::FinalScreenPlacement;
using gameloop::gl::placeFinalScreen;
using gameloop::gl::ScreenFilter;

struct PlacementCase {
  int windowWidth;
  int windowHeight;
  double scale;
  double x;
  double y;
  double width;
  double height;
  ScreenFilter filter;
};

std::ostream& operator<<(std::ostream& out, const PlacementCase& c) {
  return out << c.windowWidth << "x" << c.windowHeight;
}

class FinalScreenPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(FinalScreenPlacementTest, ScalesCentresAndPicksTheFilter) {
  const PlacementCase& c = GetParam();
  const FinalScreenPlacement placement = placeFinalScreen(640, 480, c.windowWidth, c.windowHeight);
  EXPECT_DOUBLE_EQ(placement.scale, c.scale);
  EXPECT_EQ(placement.x, c.x);
  EXPECT_EQ(placement.y, c.y);
  EXPECT_DOUBLE_EQ(placement.width, c.width);
  EXPECT_DOUBLE_EQ(placement.height, c.height);
  EXPECT_EQ(placement.filter, c.filter);
}

constexpr ScreenFilter nearest = ScreenFilter::nearest;
constexpr ScreenFilter linear = ScreenFilter::linear;
constexpr ScreenFilter smooth = ScreenFilter::smooth;

INSTANTIATE_TEST_SUITE_P(
    WindowSizes, FinalScreenPlacementTest,
    ::testing::Values(
        // Same size: 1:1, no bars.
        PlacementCase{640, 480, 1.0, 0, 0, 640, 480, nearest},
        // Content scale 2: exactly doubled.
        PlacementCase{1280, 960, 2.0, 0, 0, 1280, 960, nearest},
        // Content scale 1.5: no whole number, so smoothed.
        PlacementCase{960, 720, 1.5, 0, 0, 960, 720, smooth},
        // Wider than 4:3: height decides, bars of 80 left and right.
        PlacementCase{960, 600, 1.25, 80, 0, 800, 600, smooth},
        // Taller than 4:3 at k = 1: bars of 60 above and below.
        PlacementCase{640, 600, 1.0, 0, 60, 640, 480, nearest},
        // Halved: below 1, so linear.
        PlacementCase{320, 240, 0.5, 0, 0, 320, 240, linear},
        // A window manager's 961x721 at scale 1.5: width decides, the height is
        // fractional and the quarter pixel left over rounds down to 0.
        PlacementCase{961, 721, 961.0 / 640.0, 0, 0, 961, 480 * (961.0 / 640.0), smooth},
        // One pixel wider than the screen: a sliver over 1 smooths.
        PlacementCase{641, 480, 1.0, 0, 0, 640, 480, nearest},
        PlacementCase{641, 481, 641.0 / 640.0, 0, 0, 641, 480 * (641.0 / 640.0), smooth},
        // Odd bar widths round the left/top edge down to a whole pixel.
        PlacementCase{1001, 480, 1.0, 180, 0, 640, 480, nearest},
        PlacementCase{640, 481, 1.0, 0, 0, 640, 480, nearest},
        PlacementCase{640, 483, 1.0, 0, 1, 640, 480, nearest},
        PlacementCase{1920, 1080, 2.25, 240, 0, 1440, 1080, smooth},
        PlacementCase{1921, 1440, 3.0, 0, 0, 1920, 1440, nearest},
        PlacementCase{639, 480, 639.0 / 640.0, 0, 0, 639, 480 * (639.0 / 640.0), linear},
        PlacementCase{1, 1, 1.0 / 640.0, 0, 0, 1, 0.75, linear},
        PlacementCase{3000, 10, 10.0 / 480.0, 1493, 0, 640 * (10.0 / 480.0), 10, linear}));

}  // namespace
