// gameloop/color.h - colours and colour scales.
//
// A Color holds four 8-bit channels with red, green and blue premultiplied by
// alpha. A ColorScale is four single-precision multipliers applied channel by
// channel, alpha included, to every pixel a draw produces (component-wise
// modulation, as a tint).
#pragma once

#include <cstdint>

namespace gameloop {

struct Color {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;

  friend constexpr bool operator==(const Color&, const Color&) = default;
};

// Widens an 8-bit channel to 16 bits (v * 257) and maps it onto [0, 1] in single
// precision, so 255 gives exactly 1 and 180 gives 0.70588237.
constexpr float channelToUnit(std::uint8_t v) {
  return static_cast<float>(static_cast<std::uint32_t>(v) * 257u) / 65535.0f;
}

struct ColorScale {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  // Multiplies each multiplier by the matching channel of c. Any thread.
  constexpr void scaleWithColor(Color c) {
    r *= channelToUnit(c.r);
    g *= channelToUnit(c.g);
    b *= channelToUnit(c.b);
    a *= channelToUnit(c.a);
  }

  friend constexpr bool operator==(const ColorScale&, const ColorScale&) = default;
};

}  // namespace gameloop
