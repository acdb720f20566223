// graphics/final_screen.h - where and how the logical screen lands in the window.
//
// Pure rules, no GL: the scale k = min(window width / screen width, window
// height / screen height) in device pixels, the centred destination rectangle,
// and the filter: nearest when k is a whole number, linear when it is below 1,
// and pixel-preserving smoothing otherwise. Any thread.
#pragma once

#include <cstdint>

namespace gameloop::gl {

enum class ScreenFilter { nearest, linear, smooth };

struct FinalScreenPlacement {
  double scale = 1.0;
  double x = 0.0;  // left edge in device pixels
  double y = 0.0;  // top edge in device pixels
  double width = 0.0;
  double height = 0.0;
  ScreenFilter filter = ScreenFilter::nearest;
};

FinalScreenPlacement placeFinalScreen(std::int64_t screenWidth, std::int64_t screenHeight,
                                      int framebufferWidth, int framebufferHeight);

}  // namespace gameloop::gl
