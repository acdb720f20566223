// graphics/final_screen.cpp - the scale, rectangle and filter of the final-screen pass.
//
// Pure arithmetic on sizes; the graphics thread calls it each frame, tests call
// it anywhere.
#include "graphics/final_screen.h"

#include <algorithm>
#include <cmath>

namespace gameloop::gl {

FinalScreenPlacement placeFinalScreen(std::int64_t screenWidth, std::int64_t screenHeight,
                                      int framebufferWidth, int framebufferHeight) {
  const double logicalWidth = static_cast<double>(screenWidth);
  const double logicalHeight = static_cast<double>(screenHeight);
  const double windowWidth = framebufferWidth;
  const double windowHeight = framebufferHeight;

  FinalScreenPlacement placement;
  placement.scale = std::min(windowWidth / logicalWidth, windowHeight / logicalHeight);
  placement.width = logicalWidth * placement.scale;
  placement.height = logicalHeight * placement.scale;
  // Whole device pixels, so nearest sampling at a whole k maps every logical
  // pixel onto exactly k by k window pixels.
  placement.x = std::floor((windowWidth - placement.width) / 2.0);
  placement.y = std::floor((windowHeight - placement.height) / 2.0);
  if (placement.scale == std::floor(placement.scale)) {
    placement.filter = ScreenFilter::nearest;
  } else if (placement.scale < 1.0) {
    placement.filter = ScreenFilter::linear;
  } else {
    placement.filter = ScreenFilter::smooth;
  }
  return placement;
}

}  // namespace gameloop::gl
