// The Quorvane Games title card: a 640 by 480 window titled "Quorvane Games"
// showing the caption "QUORVANE GAMES" riding a travelling sine wave and
// cycling a five-colour palette, each letter over a translucent shadow.
//
// Depends only on the gameloop platform's public headers. Every frame is a
// function of the whole milliseconds elapsed since start-up; nothing else is
// kept.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "gameloop/clock.h"
#include "gameloop/color.h"
#include "gameloop/draw_options.h"
#include "gameloop/error.h"
#include "gameloop/fatal_log.h"
#include "gameloop/game.h"
#include "gameloop/image.h"
#include "gameloop/run.h"
#include "gameloop/text.h"

namespace {

constexpr std::int64_t screenW = 640;
constexpr std::int64_t screenH = 480;
constexpr std::int64_t spacing = 1;  // pixels added to each enlarged advance

constexpr std::string_view msg = "QUORVANE GAMES";

constexpr gameloop::Color palette[] = {
    {26, 28, 44, 255},   {93, 39, 93, 255},    {177, 62, 83, 255},
    {239, 125, 87, 255}, {255, 205, 117, 255},
};
constexpr std::int64_t paletteSize = std::ssize(palette);
constexpr gameloop::Color shadowColor = {0, 0, 0, 180};

constexpr std::int64_t letterScale = 6;
constexpr std::int64_t letterPitch = gameloop::Face::advance * letterScale + spacing;  // 43
constexpr std::int64_t captionLeft = (screenW - std::ssize(msg) * letterPitch) / 2;    // 19
constexpr std::int64_t restRow = screenH / 2;
constexpr double waveAmplitude = 28.0;
constexpr double waveStepPerLetter = 0.4;
constexpr double msPerPhase = 400.0;

}  // namespace

// Paints the caption as it stands ms whole milliseconds after start.
void drawCaption(gameloop::Image& screen, std::int64_t ms);

struct Game {
  gameloop::TimePoint start;

  void Draw(gameloop::Image& screen) const;

  gameloop::LogicalSize Layout(std::int64_t /*outsideWidth*/,
                               std::int64_t /*outsideHeight*/) const {
    return {screenW, screenH};
  }

  gameloop::Error Update() const { return {}; }
};

void Game::Draw(gameloop::Image& screen) const {
  screen.fill({0, 0, 0, 255});
  drawCaption(screen, gameloop::elapsedNs(start) / 1'000'000);
}

void drawCaption(gameloop::Image& screen, std::int64_t ms) {
  const double t = static_cast<double>(ms) / msPerPhase;
  const auto k = static_cast<std::int64_t>(2 * t);

  for (std::int64_t i = 0; i < std::ssize(msg); ++i) {
    const std::int64_t x = captionLeft + letterPitch * i;
    // Two separately rounded operations; the build keeps the compiler from fusing them.
    const double angle = static_cast<double>(i) * waveStepPerLetter + t;
    const std::int64_t y = restRow + static_cast<std::int64_t>(waveAmplitude * std::sin(angle));
    const gameloop::Color color = palette[(k + i) % paletteSize];
    const char32_t r = static_cast<unsigned char>(msg[static_cast<std::size_t>(i)]);

    const auto drawLetter = [x, y, &screen, r](std::int64_t dx, std::int64_t dy,
                                               gameloop::Color c) {
      gameloop::DrawOptions options;
      options.transform.scale(letterScale, letterScale);
      options.transform.translate(static_cast<double>(x + dx), static_cast<double>(y + dy));
      options.colorScale.scaleWithColor(c);
      gameloop::drawText(screen, gameloop::encodeUtf8(static_cast<std::int32_t>(r)),
                         gameloop::bitmapFace(), options);
    };
    drawLetter(4, 4, shadowColor);
    drawLetter(0, 0, color);
  }
}

int main() {
  gameloop::setWindowSize(screenW, screenH);
  gameloop::setWindowTitle("Quorvane Games");
  Game game{gameloop::now()};
  if (gameloop::Error error = gameloop::runGame(game)) gameloop::fatal(error);
  return 0;
}
