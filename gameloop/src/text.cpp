// gameloop/src/text.cpp - UTF-8 decoding and encoding, and recording text draws.
//
// Decoding follows the Unicode recommendation for ill-formed input: each
// maximal invalid subpart becomes one U+FFFD, so the glyph count of a bad
// string does not depend on who decodes it. drawText only records the draw on
// the image, for the graphics thread to carry out. Decoding and encoding run
// on any thread, drawText on the frame thread.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "gameloop/image.h"
#include "gameloop/text.h"

namespace gameloop {
namespace {

constexpr char32_t replacementCharacter = U'\uFFFD';

// What a lead byte demands of the bytes after it. The range allowed for the
// second byte is what shuts out overlong forms (after E0 and F0), surrogates
// (after ED) and values above U+10FFFF (after F4); every later byte is a plain
// continuation byte, 80 to BF.
struct LeadByteRule {
  std::size_t length = 0;  // 0: the byte can start no sequence
  unsigned char secondMin = 0x80;
  unsigned char secondMax = 0xBF;
  unsigned char payloadMask = 0;
};

constexpr LeadByteRule leadByteRule(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF, 0x1F};
  if (lead == 0xE0) return {3, 0xA0, 0xBF, 0x0F};
  if (lead == 0xED) return {3, 0x80, 0x9F, 0x0F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF, 0x0F};
  if (lead == 0xF0) return {4, 0x90, 0xBF, 0x07};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF, 0x07};
  if (lead == 0xF4) return {4, 0x80, 0x8F, 0x07};
  return {};  // continuation bytes, C0, C1 and F5 to FF
}

bool isCodePoint(std::int32_t value) {
  return value >= 0 && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
}

}  // namespace

char32_t decodeUtf8(std::string_view utf8, std::size_t& offset) {
  // Past the end there is nothing to decode; answer as for a truncated sequence.
  if (offset >= utf8.size()) {
    offset = utf8.size();
    return replacementCharacter;
  }
  const auto byteAt = [utf8](std::size_t at) { return static_cast<unsigned char>(utf8[at]); };

  const unsigned char lead = byteAt(offset);
  if (lead < 0x80) {
    ++offset;
    return lead;
  }
  const LeadByteRule rule = leadByteRule(lead);
  if (rule.length == 0) {
    ++offset;
    return replacementCharacter;
  }

  char32_t codePoint = lead & rule.payloadMask;
  std::size_t next = offset + 1;
  for (std::size_t position = 1; position < rule.length; ++position, ++next) {
    const unsigned char min = position == 1 ? rule.secondMin : 0x80;
    const unsigned char max = position == 1 ? rule.secondMax : 0xBF;
    // The offending byte is not consumed: it may start the next sequence.
    if (next >= utf8.size() || byteAt(next) < min || byteAt(next) > max) {
      offset = next;
      return replacementCharacter;
    }
    codePoint = (codePoint << 6) | (byteAt(next) & 0x3Fu);
  }
  offset = next;
  return codePoint;
}

std::string encodeUtf8(std::int32_t codePoint) {
  const auto value = static_cast<std::uint32_t>(isCodePoint(codePoint) ? codePoint : 0xFFFD);
  const auto byte = [](std::uint32_t bits) { return static_cast<char>(bits); };
  if (value < 0x80) return std::string(1, byte(value));
  if (value < 0x800) return {byte(0xC0 | (value >> 6)), byte(0x80 | (value & 0x3F))};
  if (value < 0x10000) {
    return {byte(0xE0 | (value >> 12)), byte(0x80 | ((value >> 6) & 0x3F)),
            byte(0x80 | (value & 0x3F))};
  }
  return {byte(0xF0 | (value >> 18)), byte(0x80 | ((value >> 12) & 0x3F)),
          byte(0x80 | ((value >> 6) & 0x3F)), byte(0x80 | (value & 0x3F))};
}

void drawText(Image& dst, std::string_view utf8, const Face& face, const DrawOptions& options) {
  // One lock for every image: only the frame thread draws text, so it is never
  // contended, yet it keeps the command list whole should two threads ever
  // share an image. The command's string stays in its small buffer for short texts, so
  // recording a caption letter allocates nothing once the list has grown.
  static std::mutex drawLock;
  const std::lock_guard lock(drawLock);
  dst.commands_.push_back(TextCommand{std::string(utf8), &face, options});
}

}  // namespace gameloop
