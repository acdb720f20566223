// gameloop/text.h - the bitmap font face and text drawing.
//
// The one face is a fixed-cell bitmap font: cells 6 pixels wide and 13 tall
// (ascent 11 above the baseline, descent 2 below), advance 7, line height 13,
// no kerning. It covers U+0020 to U+007E; every other code point, and every
// byte sequence that is no valid UTF-8, draws the replacement glyph U+FFFD.
// Glyph masks are 0 or 255 (white ink on transparent).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "gameloop/draw_options.h"

namespace gameloop {

class Image;

class Face {
 public:
  static constexpr int cellWidth = 6;
  static constexpr int cellHeight = 13;
  static constexpr int ascent = 11;
  static constexpr int descent = 2;
  static constexpr int advance = 7;
  static constexpr int lineHeight = 13;
  static constexpr int glyphCount = 96;  // U+0020..U+007E, then the replacement glyph

  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  // The glyph that stands for a code point: its index into the masks. Any thread.
  static int glyphIndex(char32_t codePoint);

  // A glyph's mask, cellHeight rows of cellWidth bytes, each 0 or 255. Any thread.
  std::span<const std::uint8_t> mask(int glyphIndex) const;

 private:
  friend const Face& bitmapFace();
  Face() = default;
};

// The 7-by-13 bitmap face. Any thread.
const Face& bitmapFace();

// Where one glyph goes, in text space before the draw's transform: the top-left
// of its cell.
struct GlyphPlacement {
  int glyphIndex = 0;
  double x = 0.0;
  double y = 0.0;
};

// Lays out text: the origin (0, 0) is the left end of the first line's baseline;
// each glyph's cell top-left stands at (pen, baseline - ascent) and the pen moves
// by the advance; a line feed starts the next line, lineHeight further down.
// Calls place(GlyphPlacement) once per glyph, blank ones included. Any thread.
template <class Place>
void layoutText(std::string_view utf8, Place&& place);

// Decodes the next code point of utf8 at offset, moving offset past it. Bytes
// that are no valid UTF-8 decode as U+FFFD, one maximal invalid prefix at a time.
char32_t decodeUtf8(std::string_view utf8, std::size_t& offset);

// The UTF-8 encoding of a code point; U+FFFD's for values that are none
// (negative, above U+10FFFF, or a surrogate). Any thread.
std::string encodeUtf8(std::int32_t codePoint);

// Draws text on dst with the face: the transform places the text origin. The
// draw takes effect after every earlier draw on dst. Frame thread (any thread
// that owns dst; calls are serialised by a lock of their own).
void drawText(Image& dst, std::string_view utf8, const Face& face, const DrawOptions& options);

template <class Place>
void layoutText(std::string_view utf8, Place&& place) {
  double penX = 0.0;
  double baseline = 0.0;
  for (std::size_t offset = 0; offset < utf8.size();) {
    const char32_t codePoint = decodeUtf8(utf8, offset);
    if (codePoint == U'\n') {
      penX = 0.0;
      baseline += Face::lineHeight;
      continue;
    }
    place(GlyphPlacement{Face::glyphIndex(codePoint), penX, baseline - Face::ascent});
    penX += Face::advance;
  }
}

}  // namespace gameloop
