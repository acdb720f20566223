// gameloop/draw_options.h - how a draw lands on an image.
//
// Sampling is always nearest-neighbour and blending always premultiplied
// source-over (result = source + destination * (1 - source alpha), for colour
// and alpha alike); nothing is anti-aliased. Only the transform and the colour
// scale vary from draw to draw.
#pragma once

#include "gameloop/color.h"
#include "gameloop/transform.h"

namespace gameloop {

struct DrawOptions {
  Transform transform;    // identity by default
  ColorScale colorScale;  // (1, 1, 1, 1) by default

  friend constexpr bool operator==(const DrawOptions&, const DrawOptions&) = default;
};

}  // namespace gameloop
