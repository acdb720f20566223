// support/caption_frames.cpp - finding the program's caption frame in a capture.
#include "support/caption_frames.h"

#include <algorithm>
#include <cmath>
#include <variant>

// Renaming main lets the program's own source compile into this file without clashing with the
// test's main, so its drawCaption and screen size are usable here.
#define main quorvaneTitleEntry  // the program's own frames, drawn here for reference
#include "../../src/main.cpp"
#undef main

namespace testsupport {

gameloop::Image frameAt(std::int64_t ms) {
  gameloop::Image screen(screenW, screenH);
  // Index 0 of the recorded commands is this fill, which is why inkMatches starts its search at 2.
  screen.fill({0, 0, 0, 255});  // as Draw does before the caption
  drawCaption(screen, ms);
  return screen;
}

// k and the floored left/top give the final pass's scale and bar offsets; for a 960x600 window k =
// min(1.5, 1.25) = 1.25, left = floor((960 - 800) / 2) = 80, top = 0.
bool inkMatches(const gameloop::Image& frame, const RgbaImage& window) {
  const double k = std::min(window.width() / 640.0, window.height() / 480.0);
  const double left = std::floor((window.width() - 640 * k) / 2);
  const double top = std::floor((window.height() - 480 * k) / 2);
  const auto& commands = frame.commands();
  // Stepping by 2 from index 2 reads the second command of each pair after the fill.
  for (std::size_t i = 2; i < commands.size(); i += 2) {
    const auto& letter = std::get<gameloop::TextCommand>(commands[i]);
    const auto mask = gameloop::bitmapFace().mask(
        gameloop::Face::glyphIndex(static_cast<unsigned char>(letter.utf8[0])));
    // Only the first ink texel of each letter is sampled, hence the break after one check.
    for (std::size_t texel = 0; texel < mask.size(); ++texel) {
      if (mask[texel] == 0) continue;
      const double u = static_cast<double>(texel % 6);
      const double v = static_cast<double>(texel / 6);
      // Adding 3 puts the sample at the middle of the texel's 6x6 block; ty - 66 is the cell's
      // top, so a baseline at 240 gives 174.
      const double lx = letter.options.transform.tx + 6 * u + 3;
      const double ly = letter.options.transform.ty - 66 + 6 * v + 3;
      const gameloop::Color seen =
          window.pixel(static_cast<int>(left + lx * k), static_cast<int>(top + ly * k));
      const gameloop::ColorScale& s = letter.options.colorScale;
      // The colour scale is a fraction, so it is brought to bytes before allowing 2.5 of slack.
      const auto near = [](std::uint8_t a, float b) { return std::abs(a - b * 255.0f) <= 2.5f; };
      if (!near(seen.r, s.r) || !near(seen.g, s.g) || !near(seen.b, s.b)) return false;
      break;
    }
  }
  return true;
}

::testing::AssertionResult showsACaptionFrame(const RgbaImage& window, std::int64_t maxMs,
                                              int tolerance, std::int64_t minMs) {
  int candidates = 0;
  ::testing::AssertionResult last = ::testing::AssertionFailure() << "no candidate frame";
  for (std::int64_t ms = std::max<std::int64_t>(minMs, 0); ms <= maxMs; ++ms) {
    const gameloop::Image frame = frameAt(ms);
    if (!inkMatches(frame, window)) continue;
    ++candidates;
    RgbaImage screen(640, 480);
    referenceDraw(screen, frame.commands());
    // At 640x480 the window is compared with the screen unscaled.
    const RgbaImage expected = window.width() == 640 && window.height() == 480
                                   ? screen
                                   : referenceFinalScreen(screen, window.width(), window.height());
    last = imagesMatch(window, expected, tolerance);
    if (last) return ::testing::AssertionSuccess() << "the frame at " << ms << " ms";
  }
  return last << " (" << candidates << " candidate frames checked from " << minMs << " to " << maxMs
              << " ms)";
}

RgbaImage toImage(const Capture& capture) {
  return RgbaImage(capture.width, capture.height, capture.rgba);
}

}  // namespace testsupport
