// support/reference_raster.h - a CPU rasteriser of the screen image's drawing rules.
//
// What the GPU renderer is checked against, written to be read rather than to
// be fast: fills replace; text maps each pixel centre back through the inverse
// transform into text space, takes the mask texel it falls in (no filtering),
// multiplies white ink by the colour scale, blends premultiplied source-over
// and rounds to the nearest 8-bit level. The final pass is modelled the same
// way, per window pixel centre. Test thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "gameloop/color.h"
#include "gameloop/draw_options.h"
#include "gameloop/image.h"

namespace testsupport {

// RGBA8 pixels, top row first, premultiplied like the screen image.
class RgbaImage {
 public:
  RgbaImage(int width, int height, gameloop::Color color = {});
  // Takes width * height * 4 bytes, top row first (Renderer::readScreen's order).
  RgbaImage(int width, int height, std::vector<std::uint8_t> bytes);

  int width() const { return width_; }
  int height() const { return height_; }
  gameloop::Color pixel(int x, int y) const;
  void setPixel(int x, int y, gameloop::Color color);
  // How many pixels hold exactly color.
  int count(gameloop::Color color) const;

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> bytes_;
};

// Replaces every pixel with color. Any thread.
void referenceFill(RgbaImage& image, gameloop::Color color);

// Draws utf8 in the bitmap face under options. Any thread.
void referenceDrawText(RgbaImage& image, std::string_view utf8,
                       const gameloop::DrawOptions& options);

// Carries out a frame's commands in order. Any thread.
void referenceDraw(RgbaImage& image, std::span<const gameloop::DrawCommand> commands);

// What the window shows after the final pass: opaque black, and the screen
// scaled by k and centred, sampled nearest (k whole), bilinearly (k < 1) or as
// the exact area-weighted mix of the logical pixels under each window pixel.
// Any thread.
RgbaImage referenceFinalScreen(const RgbaImage& screen, int windowWidth, int windowHeight);

// Whole-image comparison: same size, every channel within tolerance. On a
// mismatch, says how many pixels differ and shows the first few. Test thread.
::testing::AssertionResult imagesMatch(const RgbaImage& actual, const RgbaImage& expected,
                                       int tolerance = 0);

}  // namespace testsupport
