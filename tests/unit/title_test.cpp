// The title card's own logic: Layout, Update, and the draws one frame makes,
// recorded by the platform's screen image instead of being drawn.
#include <gtest/gtest.h>

#include <array>
#include <variant>

// Tests the title card by including the program's source with its entry renamed, so the test
// binary keeps its own main. Layout and Update are checked directly. Draw is checked through an
// Image whose commands() records each fill and text draw in order, so tests compare recorded
// command lists. drawAt rebuilds one frame for a fixed elapsed time, which makes frames
// repeatable, and firstFrame holds the expected letter, position and palette entry for each
// position at time zero.
#define main quorvaneTitleEntry  // the program's entry is not needed here
#include "../../src/main.cpp"
#undef main

namespace {

using gameloop::Color;
using gameloop::ColorScale;
using gameloop::Image;
using gameloop::TextCommand;

// Integer division by this turns elapsed nanoseconds into whole milliseconds.
constexpr std::int64_t nsPerMs = 1'000'000;

// The frame Draw paints elapsedNs after start: the fill, then the caption for
// the whole milliseconds.
Image drawAt(std::int64_t elapsedNs) {
  Image screen(screenW, screenH);
  screen.fill({0, 0, 0, 255});
  // The division truncates, so 1'000'000 and 1'900'000 ns both become 1 ms;
  // TheWholeMillisecondDecidesThePicture relies on this.
  drawCaption(screen, elapsedNs / nsPerMs);
  return screen;
}

// Builds the ColorScale a draw tinted with palette colour c would carry, so tests can compare
// colours by their scales.
ColorScale scaleOf(Color c) {
  ColorScale scale;
  scale.scaleWithColor(c);
  return scale;
}

// One expected draw: the character, the x and y of its transform's translation, and the palette
// entry it is tinted with.
struct Letter {
  char letter;
  std::int64_t x;
  std::int64_t y;
  int entry;
};

// At less than a millisecond after start: t = 0, k = 0.
constexpr std::array<Letter, 14> firstFrame = {{
    {'Q', 19, 240, 0},
    {'U', 62, 250, 1},
    {'O', 105, 260, 2},
    {'R', 148, 266, 3},
    {'V', 191, 267, 4},
    {'A', 234, 265, 0},
    {'N', 277, 258, 1},
    {'E', 320, 249, 2},
    {' ', 363, 239, 3},
    {'G', 406, 228, 4},
    {'A', 449, 219, 0},
    {'M', 492, 214, 1},
    {'E', 535, 213, 2},
    {'S', 578, 216, 3},
}};

// Every outside size, including 1x1 and extreme aspect ratios, must give the same 640x480 logical
// screen.
TEST(Layout, AlwaysTheLogicalScreen) {
  const Game game{};
  const std::pair<std::int64_t, std::int64_t> sizes[] = {{1, 1},     {640, 480}, {641, 479},
                                                         {960, 600}, {320, 240}, {10000, 3}};
  for (const auto& [w, h] : sizes) {
    EXPECT_EQ(game.Layout(w, h), (gameloop::LogicalSize{640, 480})) << w << "x" << h;
  }
}

TEST(Update, NeverFailsAndKeepsStart) {
  Game game{gameloop::now()};
  const gameloop::TimePoint start = game.start;
  // A thousand calls must all return false, and none may move either clock reading of start.
  for (int i = 0; i < 1000; ++i) EXPECT_FALSE(game.Update());
  EXPECT_EQ(game.start.monotonicNs, start.monotonicNs);
  EXPECT_EQ(game.start.wallNs, start.wallNs);
}

TEST(Draw, PaintsTheCaptionForTheWholeMillisecondsSinceStart) {
  Game game{gameloop::now()};
  // Moves start 1234 ms into the past, so the caption is already past several colour steps rather
  // than at zero.
  game.start.monotonicNs -= 1'234 * nsPerMs;
  const std::int64_t before = gameloop::elapsedNs(game.start) / nsPerMs;
  Image screen(screenW, screenH);
  game.Draw(screen);
  const std::int64_t after = gameloop::elapsedNs(game.start) / nsPerMs;

  bool matched = false;  // Draw read the clock once, somewhere between the two readings
  // Draw's clock reading lies between before and after, so each whole millisecond in that range is
  // tried; the loop stops at the first frame that matches.
  for (std::int64_t ms = before; ms <= after && !matched; ++ms) {
    const Image expected = drawAt(ms * nsPerMs);
    // The fill is matched by its colour, and the text draws only by string and options, not by
    // face.
    matched = expected.commands().size() == screen.commands().size() &&
              std::get<gameloop::FillCommand>(screen.commands()[0]).color == Color{0, 0, 0, 255};
    // Index 0 is the fill, so text comparison starts at 1.
    for (std::size_t i = 1; matched && i < expected.commands().size(); ++i) {
      const auto& a = std::get<TextCommand>(expected.commands()[i]);
      const auto& b = std::get<TextCommand>(screen.commands()[i]);
      matched = a.utf8 == b.utf8 && a.options == b.options;
    }
  }
  EXPECT_TRUE(matched) << "between " << before << " and " << after << " ms";
}

TEST(Draw, OneFillThenShadowAndLetterForEachPosition) {
  // A fifth of a millisecond truncates to 0 ms, which is the frame firstFrame describes.
  const Image screen = drawAt(nsPerMs / 5);
  const auto& commands = screen.commands();
  // One fill plus a shadow and a letter for each of the 14 positions; the space is drawn too.
  ASSERT_EQ(commands.size(), 1u + 28u);
  ASSERT_TRUE(std::holds_alternative<gameloop::FillCommand>(commands[0]));
  EXPECT_EQ(std::get<gameloop::FillCommand>(commands[0]).color, (Color{0, 0, 0, 255}));

  for (std::size_t i = 0; i < firstFrame.size(); ++i) {
    const Letter& l = firstFrame[i];
    // Draws come in pairs, the shadow at 1 + 2i and its letter right after it, so the letter is
    // painted over its shadow.
    const auto& shadow = std::get<TextCommand>(commands[1 + 2 * i]);
    const auto& letter = std::get<TextCommand>(commands[2 + 2 * i]);
    SCOPED_TRACE(testing::Message() << "letter " << i);
    EXPECT_EQ(shadow.utf8, std::string(1, l.letter));
    EXPECT_EQ(letter.utf8, std::string(1, l.letter));
    EXPECT_EQ(shadow.face, &gameloop::bitmapFace());
    // Both draws scale by 6; the shadow sits 4 pixels right of and below its letter.
    EXPECT_EQ(shadow.options.transform,
              (gameloop::Transform{6, 0, 0, 6, static_cast<double>(l.x + 4),
                                   static_cast<double>(l.y + 4)}));
    EXPECT_EQ(letter.options.transform, (gameloop::Transform{6, 0, 0, 6, static_cast<double>(l.x),
                                                             static_cast<double>(l.y)}));
    EXPECT_EQ(shadow.options.colorScale, (ColorScale{0, 0, 0, 0.70588237f}));
    // The shadow's tint is the same for every letter; only the letter takes its palette entry.
    EXPECT_EQ(letter.options.colorScale, scaleOf(palette[l.entry]));
  }
}

// Recovers a letter's palette index by trying each of the five entries against its colour scale;
// -1 when none matches.
int entryOf(const Image& screen, std::size_t letter) {
  const ColorScale scale =
      std::get<TextCommand>(screen.commands()[2 + 2 * letter]).options.colorScale;
  for (int e = 0; e < 5; ++e) {
    if (scaleOf(palette[e]) == scale) return e;
  }
  return -1;
}

double rowOf(const Image& screen, std::size_t letter) {
  // The y translation of the letter's transform, the row it is drawn at.
  return std::get<TextCommand>(screen.commands()[2 + 2 * letter]).options.transform.ty;
}

// The offset k is whole milliseconds / 200, so 199 gives 0, 1000 gives 5 and 1234 gives 6. Letter
// i then uses entry (k + i) % 5; at 1234 ms letter 0 uses entry 1.
TEST(Draw, ColoursStepEveryTwoHundredWholeMilliseconds) {
  struct Case {
    std::int64_t elapsedNs;
    int k;  // the colour offset expected
  };
  const Case cases[] = {
      {199 * nsPerMs, 0}, {199'999'000, 0},  // still 199 whole milliseconds
      {200 * nsPerMs, 1}, {1000 * nsPerMs, 5}, {1'234 * nsPerMs, 6},
  };
  for (const Case& c : cases) {
    const Image screen = drawAt(c.elapsedNs);
    for (std::size_t i = 0; i < firstFrame.size(); ++i) {
      EXPECT_EQ(entryOf(screen, i), (c.k + static_cast<int>(i)) % 5)
          << c.elapsedNs << " ns, letter " << i;
    }
  }
}

TEST(Draw, LettersRideTheWaveTruncatedTowardsZero) {
  const Image first = drawAt(nsPerMs / 5);
  EXPECT_EQ(rowOf(first, 4), 267);   // 27.988 truncates down
  EXPECT_EQ(rowOf(first, 12), 213);  // -27.893 truncates up
  EXPECT_EQ(rowOf(first, 13), 216);  // -24.737 gives -24, not -25

  const Image second = drawAt(1000 * nsPerMs);  // t = 2.5
  // 240 + 16 from the truncated 16.757.
  EXPECT_EQ(rowOf(second, 0), 256);             // 28 sin 2.5 = 16.757
  // At 1000 ms k is 5, so letter 4 takes (5 + 4) % 5 = 4.
  EXPECT_EQ(entryOf(second, 4), 4);
}

TEST(Draw, TheWholeMillisecondDecidesThePicture) {
  // 1.0 ms and 1.9 ms truncate to the same whole millisecond, so every text draw after the fill
  // must be identical.
  const Image a = drawAt(1'000'000);
  const Image b = drawAt(1'900'000);
  ASSERT_EQ(a.commands().size(), b.commands().size());
  for (std::size_t i = 1; i < a.commands().size(); ++i) {
    const auto& ca = std::get<TextCommand>(a.commands()[i]);
    const auto& cb = std::get<TextCommand>(b.commands()[i]);
    EXPECT_EQ(ca.utf8, cb.utf8);
    EXPECT_EQ(ca.options, cb.options) << "draw " << i;
  }
}

}  // namespace
