// tests/unit/text_test.cpp - the bitmap face, UTF-8, text layout, text draws
// and the clock, without a display.
//
// Runs on the test's main thread, except the concurrent-draw case, which draws
// from several threads at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "gameloop/clock.h"
#include "gameloop/color.h"
#include "gameloop/draw_options.h"
#include "gameloop/image.h"
#include "gameloop/text.h"

namespace {

using namespace std::string_view_literals;
using gameloop::Face;

// The character that every decoding error, and every value that is no code point, turns into.
constexpr char32_t replacement = U'\uFFFD';
// The face keeps its last glyph for every code point it has no picture of, as the GlyphIndex cases
// check.
constexpr int replacementGlyph = Face::glyphCount - 1;

// Decodes a whole string one sequence at a time; the progress check turns a decoder that fails to
// advance into a test failure instead of an endless loop.
std::vector<char32_t> decodeAll(std::string_view utf8) {
  std::vector<char32_t> codePoints;
  for (std::size_t offset = 0; offset < utf8.size();) {
    const std::size_t before = offset;
    codePoints.push_back(gameloop::decodeUtf8(utf8, offset));
    if (offset <= before) {
      ADD_FAILURE() << "decoding made no progress at offset " << before;
      break;
    }
  }
  return codePoints;
}

// ---------------------------------------------------------------------------
// UTF-8 decoding

struct DecodeCase {
  // Becomes the test's name through the generator lambda below.
  const char* name;
  std::string_view utf8;
  std::vector<char32_t> codePoints;
};

// Lets gtest print a case by its name instead of a dump of its bytes.
void PrintTo(const DecodeCase& testCase, std::ostream* out) {
  *out << testCase.name;
}

class DecodeUtf8Test : public testing::TestWithParam<DecodeCase> {};

// Each maximal invalid subpart gives one replacement: a truncated lead with its valid
// continuations counts once, while overlongs, surrogates, values above U+10FFFF and stray bytes
// give one per byte.
TEST_P(DecodeUtf8Test, GivesTheCodePointsWithOneReplacementPerMaximalInvalidSubpart) {
  EXPECT_EQ(decodeAll(GetParam().utf8), GetParam().codePoints);
}

// Short name so the expected lists stay readable.
constexpr char32_t R = replacement;

INSTANTIATE_TEST_SUITE_P(
    Sequences, DecodeUtf8Test,
    testing::Values(
        DecodeCase{"Ascii", "Az~"sv, {U'A', U'z', U'~'}},
        DecodeCase{"NulAndDelete", "\0\x7F"sv, {0x00, 0x7F}},
        DecodeCase{"TwoByte", "\xC2\x80\xC3\xA9\xDF\xBF"sv, {0x80, 0xE9, 0x7FF}},
        DecodeCase{"ThreeByte",
                   "\xE0\xA0\x80\xE2\x82\xAC\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF"sv,
                   {0x800, 0x20AC, 0xD7FF, 0xE000, 0xFFFF}},
        DecodeCase{"FourByte",
                   "\xF0\x90\x80\x80\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"sv,
                   {0x10000, 0x1F600, 0x10FFFF}},
        DecodeCase{"ReplacementCharacterItself", "\xEF\xBF\xBD"sv, {R}},
        DecodeCase{"OverlongTwoByte", "\xC0\xAF\xC1\xBF"sv, {R, R, R, R}},
        DecodeCase{"OverlongThreeByte", "\xE0\x80\xAF\xE0\x9F\xBF"sv, {R, R, R, R, R, R}},
        DecodeCase{
            "OverlongFourByte", "\xF0\x80\x80\xAF\xF0\x8F\xBF\xBF"sv, {R, R, R, R, R, R, R, R}},
        DecodeCase{"Surrogates", "\xED\xA0\x80\xED\xBF\xBF"sv, {R, R, R, R, R, R}},
        DecodeCase{"AboveU10FFFF", "\xF4\x90\x80\x80"sv, {R, R, R, R}},
        DecodeCase{"LeadBytesThatStartNothing", "\xF5\x80\xF8\xFE\xFF"sv, {R, R, R, R, R}},
        DecodeCase{"TruncatedAtTheEnd", "A\xF0\x9F\x98"sv, {U'A', R}},
        DecodeCase{"TruncatedTwoByteAtTheEnd", "\xC3"sv, {R}},
        DecodeCase{"TruncatedBeforeAscii",
                   "\xE2\x82"
                   "A\xF0\x9F"
                   "B"sv,
                   {R, U'A', R, U'B'}},
        DecodeCase{"TruncatedBeforeAValidSequence",
                   "\xC3\xC3\xA9\xE2\xF0\x9F\x98\x80"sv,
                   {R, 0xE9, R, 0x1F600}},
        DecodeCase{"LoneContinuationBytes",
                   "\x80"
                   "A\x80\xBF"
                   "B\xBF"sv,
                   {R, U'A', R, R, U'B', R}},
        // The example the Unicode Standard gives for its recommended practice.
        DecodeCase{"UnicodeStandardExample",
                   "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64"sv,
                   {0x61, R, R, R, 0x62, R, 0x63, R, R, 0x64}}),
    [](const testing::TestParamInfo<DecodeCase>& testInfo) {
      // gtest builds test names from this, so each name may hold only letters, digits and
      // underscores.
      return std::string(testInfo.param.name);
    });

// Starting mid-string at offset 1 decodes only the sequence there; the trailing truncated pair is
// then consumed whole as one replacement, leaving the offset at the end.
TEST(DecodeUtf8, MovesTheOffsetPastExactlyOneSequence) {
  const std::string_view utf8 = "a\xE2\x82\xAC\xF0\x9F"sv;
  std::size_t offset = 1;
  EXPECT_EQ(gameloop::decodeUtf8(utf8, offset), U'\u20AC');
  EXPECT_EQ(offset, 4u);
  EXPECT_EQ(gameloop::decodeUtf8(utf8, offset), replacement);
  EXPECT_EQ(offset, 6u);
}

// At or past the end nothing is read: the result is a replacement and the offset is pulled back to
// the string's size, here from 9 to 2.
TEST(DecodeUtf8, AtTheEndGivesTheReplacementAndStaysAtTheEnd) {
  std::size_t offset = 2;
  EXPECT_EQ(gameloop::decodeUtf8("ab"sv, offset), replacement);
  EXPECT_EQ(offset, 2u);
  offset = 9;
  EXPECT_EQ(gameloop::decodeUtf8("ab"sv, offset), replacement);
  EXPECT_EQ(offset, 2u);
}

// ---------------------------------------------------------------------------
// UTF-8 encoding

struct EncodeCase {
  // Signed, so negative and far out-of-range values can be passed.
  std::int32_t codePoint;
  std::string_view utf8;
};

void PrintTo(const EncodeCase& testCase, std::ostream* out) {
  *out << "code point " << testCase.codePoint;
}

class EncodeUtf8Test : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeUtf8Test, GivesTheBytes) {
  EXPECT_EQ(gameloop::encodeUtf8(GetParam().codePoint), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    ValidCodePoints, EncodeUtf8Test,
    testing::Values(EncodeCase{0x00, "\0"sv}, EncodeCase{0x51, "Q"sv}, EncodeCase{0x7F, "\x7F"sv},
                    EncodeCase{0x80, "\xC2\x80"sv}, EncodeCase{0x7FF, "\xDF\xBF"sv},
                    EncodeCase{0x800, "\xE0\xA0\x80"sv}, EncodeCase{0xD7FF, "\xED\x9F\xBF"sv},
                    EncodeCase{0xE000, "\xEE\x80\x80"sv}, EncodeCase{0xFFFF, "\xEF\xBF\xBF"sv},
                    EncodeCase{0x10000, "\xF0\x90\x80\x80"sv},
                    EncodeCase{0x10FFFF, "\xF4\x8F\xBF\xBF"sv}));

// Negatives, surrogates and anything above U+10FFFF all encode as the three bytes that the
// ReplacementCharacterItself case decodes to the replacement.
INSTANTIATE_TEST_SUITE_P(
    ValuesThatAreNoCodePoint, EncodeUtf8Test,
    testing::Values(EncodeCase{-1, "\xEF\xBF\xBD"sv},
                    EncodeCase{std::numeric_limits<std::int32_t>::min(), "\xEF\xBF\xBD"sv},
                    EncodeCase{0xD800, "\xEF\xBF\xBD"sv}, EncodeCase{0xDFFF, "\xEF\xBF\xBD"sv},
                    EncodeCase{0x110000, "\xEF\xBF\xBD"sv},
                    EncodeCase{std::numeric_limits<std::int32_t>::max(), "\xEF\xBF\xBD"sv}));

// Checks the round trip for all scalar values, each decode consuming exactly the encoded bytes in
// one call.
TEST(EncodeUtf8, EveryCodePointDecodesBackToItselfInOneStep) {
  for (std::int32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint) {
    // Jumps over the surrogate range, which has no encoding.
    if (codePoint == 0xD800) codePoint = 0xE000;
    const std::string utf8 = gameloop::encodeUtf8(codePoint);
    std::size_t offset = 0;
    const char32_t decoded = gameloop::decodeUtf8(utf8, offset);
    if (decoded != static_cast<char32_t>(codePoint) || offset != utf8.size()) {
      // FAIL returns at the first mismatch, so one bug cannot print a million failures.
      FAIL() << "code point " << codePoint << " came back as "
             << static_cast<std::uint32_t>(decoded) << " after " << offset << " of " << utf8.size()
             << " bytes";
    }
  }
}

// ---------------------------------------------------------------------------
// The bitmap face

struct GlyphIndexCase {
  char32_t codePoint;
  int glyphIndex;
};

void PrintTo(const GlyphIndexCase& testCase, std::ostream* out) {
  *out << "code point " << static_cast<std::uint32_t>(testCase.codePoint);
}

class GlyphIndexTest : public testing::TestWithParam<GlyphIndexCase> {};

TEST_P(GlyphIndexTest, MapsTheCodePoint) {
  EXPECT_EQ(Face::glyphIndex(GetParam().codePoint), GetParam().glyphIndex);
}

// Printable ASCII maps to its code point minus the space (' ' 0, 'A' 33, '~' 94); controls, DEL,
// anything beyond ASCII and values past U+10FFFF map to the replacement glyph.
INSTANTIATE_TEST_SUITE_P(
    CodePoints, GlyphIndexTest,
    testing::Values(GlyphIndexCase{U' ', 0}, GlyphIndexCase{U'A', 33}, GlyphIndexCase{U'~', 94},
                    GlyphIndexCase{0x00, replacementGlyph}, GlyphIndexCase{0x0A, replacementGlyph},
                    GlyphIndexCase{0x1F, replacementGlyph}, GlyphIndexCase{0x7F, replacementGlyph},
                    GlyphIndexCase{0xE9, replacementGlyph},
                    GlyphIndexCase{replacement, replacementGlyph},
                    GlyphIndexCase{0x10FFFF, replacementGlyph},
                    GlyphIndexCase{0xFFFFFFFF, replacementGlyph}));

class FaceTest : public testing::Test {
 protected:
  // Copies the mask of the glyph for a code point into a vector the helpers can index.
  static std::vector<std::uint8_t> maskOf(char32_t codePoint) {
    const auto mask = gameloop::bitmapFace().mask(Face::glyphIndex(codePoint));
    return {mask.begin(), mask.end()};
  }
  static bool hasInk(const std::vector<std::uint8_t>& mask) {
    return std::any_of(mask.begin(), mask.end(), [](std::uint8_t alpha) { return alpha != 0; });
  }
  // Masks are row-major, cellWidth bytes per row, so row r starts at r * cellWidth.
  static bool rowHasInk(const std::vector<std::uint8_t>& mask, int row) {
    const auto begin = mask.begin() + row * Face::cellWidth;
    return std::any_of(begin, begin + Face::cellWidth,
                       [](std::uint8_t alpha) { return alpha != 0; });
  }
  // Draws the mask as '#' for ink and '.' for none, one line per row, for failure messages.
  static std::string cellPicture(const std::vector<std::uint8_t>& mask) {
    std::string picture;
    for (std::size_t i = 0; i < mask.size(); ++i) {
      picture += mask[i] ? '#' : '.';
      if (i % Face::cellWidth == Face::cellWidth - 1) picture += '\n';
    }
    return picture;
  }
};

// Masks are hard-edged: exactly one cell of bytes, each 0 or 255; ASSERT stops at the first bad
// glyph.
TEST_F(FaceTest, EveryMaskIsOneCellOfZeroOr255) {
  for (int index = 0; index < Face::glyphCount; ++index) {
    const auto mask = gameloop::bitmapFace().mask(index);
    ASSERT_EQ(mask.size(), std::size_t{Face::cellWidth * Face::cellHeight}) << "glyph " << index;
    for (std::uint8_t alpha : mask) {
      ASSERT_TRUE(alpha == 0 || alpha == 255) << "glyph " << index << " has alpha " << +alpha;
    }
  }
}

// Only the space may be blank; every visible ASCII glyph and the replacement need ink.
TEST_F(FaceTest, TheSpaceIsBlankAndEveryOtherGlyphHasInk) {
  EXPECT_FALSE(hasInk(maskOf(U' ')));
  for (char32_t codePoint = U'!'; codePoint <= U'~'; ++codePoint) {
    EXPECT_TRUE(hasInk(maskOf(codePoint))) << "'" << static_cast<char>(codePoint) << "'";
  }
  EXPECT_TRUE(hasInk(maskOf(replacement)));
}

// Compares every pair of glyphs, so the work grows with the square of glyphCount.
TEST_F(FaceTest, EveryGlyphIsDistinct) {
  for (int first = 0; first < Face::glyphCount; ++first) {
    for (int second = first + 1; second < Face::glyphCount; ++second) {
      const auto a = gameloop::bitmapFace().mask(first);
      const auto b = gameloop::bitmapFace().mask(second);
      EXPECT_FALSE(std::equal(a.begin(), a.end(), b.begin(), b.end()))
          << "glyphs " << first << " and " << second << " are the same";
    }
  }
}

// The caption's letters must line up: every capital stands on the baseline
// (ink in row 10, the last row above it) and none reaches below it.
TEST_F(FaceTest, CapitalsStandOnTheBaseline) {
  for (char32_t codePoint = U'A'; codePoint <= U'Z'; ++codePoint) {
    const auto mask = maskOf(codePoint);
    EXPECT_TRUE(rowHasInk(mask, Face::ascent - 1)) << cellPicture(mask);
    for (int row = Face::ascent; row < Face::cellHeight; ++row) {
      EXPECT_FALSE(rowHasInk(mask, row)) << "row " << row << "\n" << cellPicture(mask);
    }
  }
}

// Each descender inks the first row under the baseline and the cell's last row.
TEST_F(FaceTest, DescendersReachBelowTheBaseline) {
  for (char32_t codePoint : {U'g', U'j', U'p', U'q', U'y'}) {
    const auto mask = maskOf(codePoint);
    EXPECT_TRUE(rowHasInk(mask, Face::ascent)) << cellPicture(mask);
    EXPECT_TRUE(rowHasInk(mask, Face::cellHeight - 1)) << cellPicture(mask);
  }
}

// Indexes below 0, or at glyphCount and beyond up to the largest int, fall back to the replacement
// glyph's mask.
TEST_F(FaceTest, AnIndexOutsideTheTableGivesTheReplacementGlyph) {
  const auto expected = gameloop::bitmapFace().mask(replacementGlyph);
  for (int index : {-1, Face::glyphCount, std::numeric_limits<int>::max()}) {
    const auto mask = gameloop::bitmapFace().mask(index);
    EXPECT_TRUE(std::equal(mask.begin(), mask.end(), expected.begin(), expected.end()))
        << "index " << index;
  }
}

// ---------------------------------------------------------------------------
// Layout

struct Placed {
  int glyphIndex;
  double x;
  double y;
  // Defaulted equality and the printer below let whole vectors of placements compare and show in
  // failure messages.
  friend bool operator==(const Placed&, const Placed&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Placed& placed) {
    return out << "{glyph " << placed.glyphIndex << " at " << placed.x << ", " << placed.y << "}";
  }
};

struct LayoutCase {
  const char* name;
  std::string_view utf8;
  std::vector<Placed> placements;
};

void PrintTo(const LayoutCase& testCase, std::ostream* out) {
  *out << testCase.name;
}

class LayoutTextTest : public testing::TestWithParam<LayoutCase> {};

// Gathers the placements in the order layoutText passes them to the callback.
TEST_P(LayoutTextTest, PlacesEachGlyphCellTopLeft) {
  std::vector<Placed> placements;
  gameloop::layoutText(GetParam().utf8, [&](const gameloop::GlyphPlacement& placement) {
    placements.push_back({placement.glyphIndex, placement.x, placement.y});
  });
  EXPECT_EQ(placements, GetParam().placements);
}

// Glyph indexes follow the GlyphIndex rule, code point minus the space.
constexpr int glyphA = U'A' - U' ';
constexpr int glyphB = U'B' - U' ';
constexpr int glyphC = U'C' - U' ';

// The baseline starts at y 0, so a cell top sits 11 above it at -11; each glyph, space or
// replacement advances 7, and a line feed places nothing, returns x to 0 and moves down 13 (-11 +
// 13 = 2, two feeds give 15). A multi-byte or truncated sequence counts as one glyph.
INSTANTIATE_TEST_SUITE_P(
    Texts, LayoutTextTest,
    testing::Values(
        LayoutCase{"Empty", ""sv, {}},
        LayoutCase{"OneLetterCellTopIsElevenAboveTheBaseline", "A"sv, {{glyphA, 0, -11}}},
        LayoutCase{
            "PenAdvancesBySeven", "ABC"sv, {{glyphA, 0, -11}, {glyphB, 7, -11}, {glyphC, 14, -11}}},
        LayoutCase{
            "SpacesArePlacedToo", "A B"sv, {{glyphA, 0, -11}, {0, 7, -11}, {glyphB, 14, -11}}},
        LayoutCase{"LineFeedMovesDownThirteenAndBackToZero",
                   "AB\nC"sv,
                   {{glyphA, 0, -11}, {glyphB, 7, -11}, {glyphC, 0, 2}}},
        LayoutCase{"EmptyLinesStillMoveDown", "\n\nA"sv, {{glyphA, 0, 15}}},
        LayoutCase{"InvalidBytePlacesTheReplacementGlyph",
                   "A\xFF"
                   "B"sv,
                   {{glyphA, 0, -11}, {replacementGlyph, 7, -11}, {glyphB, 14, -11}}},
        LayoutCase{"MultiByteCharacterIsOneGlyph",
                   "\xC3\xA9"
                   "A"sv,
                   {{replacementGlyph, 0, -11}, {glyphA, 7, -11}}},
        LayoutCase{"TruncatedSequenceIsOneGlyph",
                   "\xE2\x82"
                   "A"sv,
                   {{replacementGlyph, 0, -11}, {glyphA, 7, -11}}}),
    [](const testing::TestParamInfo<LayoutCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

// ---------------------------------------------------------------------------
// Recording text draws

gameloop::DrawOptions captionLetterOptions() {
  // Options with a transform and a colour scale set, so a command that lost or reset them would
  // fail the equality checks.
  gameloop::DrawOptions options;
  options.transform.scale(6, 6);
  options.transform.translate(19, 240);
  options.colorScale.scaleWithColor(gameloop::Color{177, 62, 83, 255});
  return options;
}

TEST(DrawText, RecordsOneTextCommandWithTheTextFaceAndOptions) {
  gameloop::Image image(640, 480);
  image.fill(gameloop::Color{0, 0, 0, 255});
  const gameloop::DrawOptions options = captionLetterOptions();
  // Bytes go through unchanged, invalid ones and a NUL included: decoding is
  // the renderer's business.
  const std::string_view text = "Q\xFF\0!"sv;

  // The sv literal keeps the embedded NUL, so all four bytes reach drawText.
  gameloop::drawText(image, text, gameloop::bitmapFace(), options);

  // The fill records its own command first; the text draw adds exactly one after it.
  ASSERT_EQ(image.commands().size(), 2u);
  EXPECT_TRUE(std::holds_alternative<gameloop::FillCommand>(image.commands()[0]));
  const auto* command = std::get_if<gameloop::TextCommand>(&image.commands()[1]);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->utf8, text);
  // The command refers to the face by address, so it must be the very object bitmapFace returns.
  EXPECT_EQ(command->face, &gameloop::bitmapFace());
  EXPECT_EQ(command->options, options);
}

TEST(DrawText, KeepsTheOrderOfDraws) {
  gameloop::Image image(640, 480);
  gameloop::DrawOptions shadow;
  shadow.colorScale.scaleWithColor(gameloop::Color{0, 0, 0, 180});
  // Each draw keeps its own options: the shadowed first draw's tint must not leak into the plain
  // second.
  gameloop::drawText(image, "Q", gameloop::bitmapFace(), shadow);
  gameloop::drawText(image, "U", gameloop::bitmapFace(), gameloop::DrawOptions{});

  ASSERT_EQ(image.commands().size(), 2u);
  const auto& first = std::get<gameloop::TextCommand>(image.commands()[0]);
  const auto& second = std::get<gameloop::TextCommand>(image.commands()[1]);
  EXPECT_EQ(first.utf8, "Q");
  EXPECT_EQ(first.options, shadow);
  EXPECT_EQ(second.utf8, "U");
  EXPECT_EQ(second.options, gameloop::DrawOptions{});
}

// Four threads each append 2000 draws to one shared image; the total and the per-letter tallies
// show that no append was lost or duplicated.
TEST(DrawText, DrawsFromSeveralThreadsOntoOneImageAreAllKept) {
  constexpr int threadCount = 4;
  constexpr int drawsPerThread = 2000;
  gameloop::Image image(640, 480);
  std::vector<std::thread> threads;
  for (int thread = 0; thread < threadCount; ++thread) {
    threads.emplace_back([&image, thread] {
      // Each thread draws its own letter, 'A' plus its number, so a command can be credited back
      // to the thread that made it.
      const std::string text(1, static_cast<char>('A' + thread));
      for (int draw = 0; draw < drawsPerThread; ++draw) {
        gameloop::drawText(image, text, gameloop::bitmapFace(), gameloop::DrawOptions{});
      }
    });
  }
  // Joining before reading the commands keeps the checks from racing with the draws.
  for (std::thread& thread : threads) thread.join();

  ASSERT_EQ(image.commands().size(), std::size_t{threadCount * drawsPerThread});
  int drawsOf[threadCount] = {};
  // Every command must be a text command; std::get throws on any other alternative.
  for (const gameloop::DrawCommand& command : image.commands()) {
    const auto& text = std::get<gameloop::TextCommand>(command);
    ASSERT_EQ(text.utf8.size(), 1u);
    ++drawsOf[text.utf8[0] - 'A'];
  }
  for (int count : drawsOf) EXPECT_EQ(count, drawsPerThread);
}

// ---------------------------------------------------------------------------
// The clock

TEST(Clock, ElapsedTimeOfAPointJustReadIsNotNegative) {
  const gameloop::TimePoint start = gameloop::now();
  EXPECT_GE(gameloop::elapsedNs(start), 0);
}

TEST(Clock, MonotonicReadingsNeverDecrease) {
  std::int64_t previous = gameloop::monotonicNowNs();
  // A hundred thousand back-to-back readings, each at least the one before.
  for (int reading = 0; reading < 100000; ++reading) {
    const std::int64_t present = gameloop::monotonicNowNs();
    ASSERT_GE(present, previous) << "reading " << reading;
    previous = present;
  }
}

TEST(Clock, NowCarriesBothClocksInNanoseconds) {
  const std::int64_t before = gameloop::monotonicNowNs();
  // Reading between two monotonic readings brackets its monotonic part.
  const gameloop::TimePoint point = gameloop::now();
  const std::int64_t after = gameloop::monotonicNowNs();
  EXPECT_GE(point.monotonicNs, before);
  EXPECT_LE(point.monotonicNs, after);
  // 2020-01-01T00:00:00Z and 2100-01-01T00:00:00Z, in nanoseconds since the epoch.
  EXPECT_GT(point.wallNs, 1'577'836'800'000'000'000);
  EXPECT_LT(point.wallNs, 4'102'444'800'000'000'000);
}

TEST(Clock, ElapsedTimeIsTheDifferenceOfMonotonicReadings) {
  constexpr std::int64_t fiveSeconds = 5'000'000'000;
  // The wall-clock part is deliberately absurd: it must play no part.
  const gameloop::TimePoint since{-1, gameloop::monotonicNowNs() - fiveSeconds};
  const std::int64_t before = gameloop::monotonicNowNs();
  const std::int64_t elapsed = gameloop::elapsedNs(since);
  const std::int64_t after = gameloop::monotonicNowNs();
  // Elapsed time read between two readings must fall between their differences from the start.
  EXPECT_GE(elapsed, before - since.monotonicNs);
  EXPECT_LE(elapsed, after - since.monotonicNs);
}

TEST(Clock, ElapsedTimeIsClampedAtZeroAndNeverOverflows) {
  constexpr std::int64_t longest = std::numeric_limits<std::int64_t>::max();
  // A point a minute in the future gives 0, not a negative duration.
  const gameloop::TimePoint later{0, gameloop::monotonicNowNs() + 60'000'000'000};
  EXPECT_EQ(gameloop::elapsedNs(later), 0);
  // A start at the largest int64 lies ahead of any reading, so it gives 0.
  EXPECT_EQ(gameloop::elapsedNs(gameloop::TimePoint{0, longest}), 0);
  // Subtracting the smallest int64 would overflow for any non-negative reading, so the result is
  // expected to saturate at the largest.
  EXPECT_EQ(gameloop::elapsedNs(gameloop::TimePoint{0, std::numeric_limits<std::int64_t>::min()}),
            longest);
}

}  // namespace
