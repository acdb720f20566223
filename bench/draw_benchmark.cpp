// bench/draw_benchmark.cpp - what one frame of the title card costs the frame
// thread before anything is drawn: Draw recording its commands on the
// recording screen image, and one letter's drawText.
//
// Google Benchmark, run by hand (build/bench/draw_benchmark). Built with
// -ffp-contract=off like the program, so the same arithmetic is timed. Runs on
// the benchmark's thread, which stands in for the frame thread.

#include <benchmark/benchmark.h>

#define main quorvaneTitleEntry  // the program's entry is not needed here
#include "../src/main.cpp"
#undef main

namespace {

// Commands one frame records: the clear, then a shadow and a letter per character.
constexpr std::int64_t commandsPerFrame = 1 + 2 * std::ssize(msg);

// A frame as the platform runs it: the list from the last frame is cleared
// (its storage kept), the image cleared to transparent, then Draw.
void drawFrameReusingImage(benchmark::State& state) {
  const Game game{gameloop::now()};
  gameloop::Image screen(screenW, screenH);
  for (auto _ : state) {
    screen.clearCommands();
    screen.fill({0, 0, 0, 0});
    game.Draw(screen);
    benchmark::DoNotOptimize(screen.commands().data());
  }
  state.SetItemsProcessed(state.iterations() * commandsPerFrame);
  state.counters["commands"] = static_cast<double>(screen.commands().size());
}
BENCHMARK(drawFrameReusingImage);

// The same frame on a new image each time: the command list grows from empty,
// so the difference to the one above is what reusing its capacity saves.
void drawFrameOnNewImage(benchmark::State& state) {
  const Game game{gameloop::now()};
  for (auto _ : state) {
    gameloop::Image screen(screenW, screenH);
    screen.fill({0, 0, 0, 0});
    game.Draw(screen);
    benchmark::DoNotOptimize(screen.commands().data());
  }
  state.SetItemsProcessed(state.iterations() * commandsPerFrame);
}
BENCHMARK(drawFrameOnNewImage);

// One caption letter recorded with drawText, options built beforehand; the
// list is cleared each time so it never grows.
void drawTextOneLetter(benchmark::State& state) {
  gameloop::Image screen(screenW, screenH);
  gameloop::DrawOptions options;
  options.transform.scale(letterScale, letterScale);
  options.transform.translate(19.0, 240.0);
  options.colorScale.scaleWithColor(palette[0]);
  const gameloop::Face& face = gameloop::bitmapFace();
  for (auto _ : state) {
    screen.clearCommands();
    gameloop::drawText(screen, "Q", face, options);
    benchmark::DoNotOptimize(screen.commands().data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(drawTextOneLetter);

}  // namespace
