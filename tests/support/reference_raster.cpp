// support/reference_raster.cpp - the CPU reference for screen-image and final-pass pixels.
//
// Plain loops over every pixel in double precision; see reference_raster.h for
// the rules. Test thread only.
#include "support/reference_raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <utility>
#include <variant>

#include "gameloop/text.h"
#include "graphics/final_screen.h"

namespace testsupport {
namespace {

using gameloop::Color;

// Channels as doubles in 0..1: a byte Color divided by 255 per channel, still premultiplied.
struct Premultiplied {
  double r = 0.0;
  double g = 0.0;
  double b = 0.0;
  double a = 0.0;
};

std::uint8_t toByte(double unit) {
  // Clamps before rounding, so out-of-range sums saturate: 0.5 gives 127.5, which lround makes
  // 128.
  return static_cast<std::uint8_t>(std::lround(std::clamp(unit, 0.0, 1.0) * 255.0));
}

Premultiplied toUnit(Color c) {
  return {c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0};
}

Color toColor(Premultiplied p) {
  return {toByte(p.r), toByte(p.g), toByte(p.b), toByte(p.a)};
}

// result = source + destination * (1 - source alpha), every channel alike.
Color blendOver(Premultiplied source, Color destination) {
  // Worked example: half-transparent red (0.5, 0, 0, 0.5) over opaque white keeps 0.5 of white,
  // giving (1.0, 0.5, 0.5, 1.0), which is (255, 128, 128, 255).
  const Premultiplied d = toUnit(destination);
  const double keep = 1.0 - source.a;
  return toColor(
      {source.r + d.r * keep, source.g + d.g * keep, source.b + d.b * keep, source.a + d.a * keep});
}

}  // namespace

RgbaImage::RgbaImage(int width, int height, Color color)
    : width_(width), height_(height), bytes_(static_cast<std::size_t>(width * height * 4)) {
  referenceFill(*this, color);
}

RgbaImage::RgbaImage(int width, int height, std::vector<std::uint8_t> bytes)
    : width_(width), height_(height), bytes_(std::move(bytes)) {
  // Pads with zeros or truncates, so the buffer always holds exactly width * height * 4 bytes.
  bytes_.resize(static_cast<std::size_t>(width * height * 4));
}

Color RgbaImage::pixel(int x, int y) const {
  // Row-major with 4 bytes per pixel; x and y must lie inside the image, since the index is not
  // checked.
  const auto at = static_cast<std::size_t>((y * width_ + x) * 4);
  return {bytes_[at], bytes_[at + 1], bytes_[at + 2], bytes_[at + 3]};
}

void RgbaImage::setPixel(int x, int y, Color color) {
  const auto at = static_cast<std::size_t>((y * width_ + x) * 4);
  bytes_[at] = color.r;
  bytes_[at + 1] = color.g;
  bytes_[at + 2] = color.b;
  bytes_[at + 3] = color.a;
}

int RgbaImage::count(Color color) const {
  int matching = 0;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) matching += pixel(x, y) == color ? 1 : 0;
  }
  return matching;
}

void referenceFill(RgbaImage& image, Color color) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, color);
  }
}

void referenceDrawText(RgbaImage& image, std::string_view utf8,
                       const gameloop::DrawOptions& options) {
  const gameloop::Transform& t = options.transform;
  const double determinant = t.a * t.d - t.b * t.c;
  // A zero determinant means the transform has no inverse, so the text draws nothing.
  if (determinant == 0.0) return;
  const gameloop::ColorScale& scale = options.colorScale;
  const gameloop::Face& face = gameloop::bitmapFace();
  // Each glyph that layoutText places scans every pixel of the image, so glyphs drawn later blend
  // over earlier ones where they overlap.
  gameloop::layoutText(utf8, [&](const gameloop::GlyphPlacement& glyph) {
    const std::span<const std::uint8_t> mask = face.mask(glyph.glyphIndex);
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        // The pixel centre, back in text space, relative to the cell's top-left.
        const double dx = x + 0.5 - t.tx;
        const double dy = y + 0.5 - t.ty;
        // Inverts x = a·u + b·v + tx, y = c·u + d·v + ty; with a = d = 2, b = c = 0 and no offset,
        // pixel (5, 3) has centre (5.5, 3.5) and maps to text point (2.75, 1.75), before the
        // glyph's origin is subtracted.
        const double u = (t.d * dx - t.b * dy) / determinant - glyph.x;
        const double v = (t.a * dy - t.c * dx) / determinant - glyph.y;
        if (u < 0.0 || u >= gameloop::Face::cellWidth || v < 0.0 ||
            v >= gameloop::Face::cellHeight) {
          continue;
        }
        // u and v are non-negative here, so truncation is floor and picks the texel the centre
        // falls in.
        const auto texel = static_cast<std::size_t>(
            static_cast<int>(v) * gameloop::Face::cellWidth + static_cast<int>(u));
        if (mask[texel] == 0) continue;  // transparent: source-over leaves it
        // White ink is 1 in every channel, so the source is the colour scale.
        image.setPixel(x, y, blendOver({scale.r, scale.g, scale.b, scale.a}, image.pixel(x, y)));
      }
    }
  });
}

void referenceDraw(RgbaImage& image, std::span<const gameloop::DrawCommand> commands) {
  for (const gameloop::DrawCommand& command : commands) {
    if (const auto* fill = std::get_if<gameloop::FillCommand>(&command)) {
      // Commands run in order, so a fill wipes everything drawn before it.
      referenceFill(image, fill->color);
    } else {
      const auto& text = std::get<gameloop::TextCommand>(command);
      referenceDrawText(image, text.utf8, text.options);
    }
  }
}

RgbaImage referenceFinalScreen(const RgbaImage& screen, int windowWidth, int windowHeight) {
  const gameloop::gl::FinalScreenPlacement placement =
      gameloop::gl::placeFinalScreen(screen.width(), screen.height(), windowWidth, windowHeight);
  const double k = placement.scale;
  // Outside the screen the edge pixels repeat (clamp to edge).
  const auto texel = [&](int x, int y) {
    // Coordinates beyond the screen are clamped to its nearest edge pixel before sampling.
    return toUnit(
        screen.pixel(std::clamp(x, 0, screen.width() - 1), std::clamp(y, 0, screen.height() - 1)));
  };
  const auto accumulate = [](Premultiplied& sum, Premultiplied p, double weight) {
    sum.r += p.r * weight;
    sum.g += p.g * weight;
    sum.b += p.b * weight;
    sum.a += p.a * weight;
  };
  // The share of [low, high) that falls on logical pixel i, over the length.
  const auto overlap = [](double low, double high, int i) {
    // Example: [1.5, 3.0) over pixel 2 overlaps by 1.0 of its 1.5 length, giving 0.667.
    return std::max(0.0, std::min(high, i + 1.0) - std::max(low, static_cast<double>(i))) /
           (high - low);
  };

  // Starts opaque black, so the bars outside the placed screen stay (0, 0, 0, 255).
  RgbaImage window(windowWidth, windowHeight, Color{0, 0, 0, 255});
  for (int wy = 0; wy < windowHeight; ++wy) {
    for (int wx = 0; wx < windowWidth; ++wx) {
      const double cx = wx + 0.5;
      const double cy = wy + 0.5;
      if (cx < placement.x || cx >= placement.x + placement.width || cy < placement.y ||
          cy >= placement.y + placement.height) {
        continue;  // a bar
      }
      // The pixel centre in logical coordinates.
      const double sx = (cx - placement.x) / k;
      // Example: k = 2 and placement.x = 10; window column 13 has centre 13.5, so sx = 1.75 and
      // nearest picks logical column 1.
      const double sy = (cy - placement.y) / k;
      Premultiplied source;
      switch (placement.filter) {
        case gameloop::gl::ScreenFilter::nearest:
          source = texel(static_cast<int>(std::floor(sx)), static_cast<int>(std::floor(sy)));
          break;
        case gameloop::gl::ScreenFilter::linear: {
          // Shifting by half a pixel puts texel centres on integers: sx 1.75 gives ux 1.25, x0 = 1
          // and fx = 0.25, so column 1 weighs 0.75 and column 2 weighs 0.25.
          const double ux = sx - 0.5;
          const double uy = sy - 0.5;
          const int x0 = static_cast<int>(std::floor(ux));
          const int y0 = static_cast<int>(std::floor(uy));
          const double fx = ux - x0;
          const double fy = uy - y0;
          accumulate(source, texel(x0, y0), (1 - fx) * (1 - fy));
          accumulate(source, texel(x0 + 1, y0), fx * (1 - fy));
          accumulate(source, texel(x0, y0 + 1), (1 - fx) * fy);
          accumulate(source, texel(x0 + 1, y0 + 1), fx * fy);
          break;
        }
        case gameloop::gl::ScreenFilter::smooth: {
          // The window pixel's footprint on the logical screen.
          const double left = (wx - placement.x) / k;
          const double right = (wx + 1 - placement.x) / k;
          const double top = (wy - placement.y) / k;
          const double bottom = (wy + 1 - placement.y) / k;
          // Visits each logical pixel the footprint touches; the two normalised overlaps multiply
          // to area shares that sum to 1. With k = 1.5 and placement.x = 0, column 1 spans 0.667
          // to 1.333, half on logical column 0 and half on column 1.
          for (int y = static_cast<int>(std::floor(top)); y < bottom; ++y) {
            for (int x = static_cast<int>(std::floor(left)); x < right; ++x) {
              accumulate(source, texel(x, y), overlap(left, right, x) * overlap(top, bottom, y));
            }
          }
          break;
        }
      }
      // Over opaque black the colour channels are the source's and alpha becomes source.a + (1 -
      // source.a) = 1, so every window pixel ends opaque.
      window.setPixel(wx, wy, blendOver(source, window.pixel(wx, wy)));
    }
  }
  return window;
}

::testing::AssertionResult imagesMatch(const RgbaImage& actual, const RgbaImage& expected,
                                       int tolerance) {
  // A size mismatch fails before any pixel is compared.
  if (actual.width() != expected.width() || actual.height() != expected.height()) {
    return ::testing::AssertionFailure()
           << "size " << actual.width() << "x" << actual.height() << ", expected "
           << expected.width() << "x" << expected.height();
  }
  const auto describe = [](Color c) {
    std::ostringstream text;
    text << "(" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ", " << int{c.a} << ")";
    return text.str();
  };
  // Compares each channel by absolute difference, so tolerance 0 demands exact bytes.
  const auto near = [tolerance](std::uint8_t a, std::uint8_t b) {
    return std::abs(int{a} - int{b}) <= tolerance;
  };
  int differing = 0;
  std::ostringstream first;
  for (int y = 0; y < actual.height(); ++y) {
    for (int x = 0; x < actual.width(); ++x) {
      const Color a = actual.pixel(x, y);
      const Color e = expected.pixel(x, y);
      if (near(a.r, e.r) && near(a.g, e.g) && near(a.b, e.b) && near(a.a, e.a)) continue;
      // All differing pixels are counted, but only the first 8 in row-major order are described.
      if (++differing <= 8) {
        first << "\n  at (" << x << ", " << y << "): " << describe(a) << ", expected "
              << describe(e);
      }
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << differing << " pixels differ by more than " << tolerance << first.str();
}

}  // namespace testsupport
