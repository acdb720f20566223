// frame_loop.cpp - the frame thread: ticks, Layout, Update, Draw and pacing.
#include "frame_loop.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "frame_rules.h"
#include "gameloop/clock.h"
#include "gameloop/fatal_log.h"
#include "screenshot.h"

namespace gameloop {

namespace {

// Zero or negative durations skip the sleep.
void rest(std::int64_t ns) {
  if (ns > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
}

// Writes the screenshot of this frame and its notice line.
Error saveFrameScreenshot(const std::vector<std::uint8_t>& pixels, const Image& screen) {
  // saveScreenshot fills name with the file's name; it is given the current wall-clock time.
  std::string name;
  if (Error error = saveScreenshot(pixels, static_cast<int>(screen.width()),
                                   static_cast<int>(screen.height()), now().wallNs, name)) {
    return error;
  }
  const std::string line = screenshotNotice(name) + "\n";
  if (write(STDERR_FILENO, line.data(), line.size()) < 0) {
    return Error::failure("write /dev/stderr: " + std::string(std::strerror(errno)));
  }
  return {};
}

}  // namespace

Error runFrameLoop(const FrameLoopContext& context) {
  const GameInterface& game = *context.game;
  // The counter starts unstarted, so the first ticksDue call resets it to the present instead of
  // running every tick since start-up.
  TickCounter ticks;
  bool updatedOnce = false;
  // Created on the first frame with a visible framebuffer and recreated whenever Layout's size
  // changes; otherwise reused, keeping its command storage.
  std::optional<Image> screen;
  std::vector<std::uint8_t> capture;

  for (;;) {
    const WindowReport report = context.window->requestStep();
    // Errors recorded on other threads during the step win over a close request.
    if (platformErrors().hasError()) return platformErrors().first();
    if (report.closeRequested) return {};

    if (report.framebufferWidth == 0 || report.framebufferHeight == 0) {
      // Nothing to show: no callback runs, the ticks counted now are dropped.
      (void)ticksDue(ticks, monotonicNowNs() - context.startNs);
      rest(restAfterFrameNs(false, windowFocused(), 0));
      continue;
    }

    const LogicalSize size = game.layout(game.game, report.outsideWidth, report.outsideHeight);
    if (size.width < 1 || size.height < 1) {
      fatal("gameloop: Layout returned " + std::to_string(size.width) + "x" +
            std::to_string(size.height) + "; both must be at least 1");
    }
    if (!screen || screen->width() != size.width || screen->height() != size.height) {
      screen.emplace(size.width, size.height);
    }

    int due = ticksDue(ticks, monotonicNowNs() - context.startNs);
    // For example, a first frame 5 ms after start-up gets 0 from ticksDue, under half a tick, and
    // is raised to one Update.
    if (!updatedOnce && due == 0) due = 1;  // Draw never comes before the first Update
    for (int i = 0; i < due; ++i) {
      const Error error = game.update(game.game);
      updatedOnce = true;
      if (error) return error.isTermination() ? Error{} : error;
    }

    // Clearing before the transparent fill leaves that fill as the first command, so Draw's draws
    // blend over a cleared screen.
    screen->clearCommands();
    screen->fill({0, 0, 0, 0});
    game.draw(game.game, *screen);

    // Taken after Draw, so the rest below subtracts only presentation time from the 1 ms or 1/60 s
    // minimum.
    const std::int64_t stepBegan = monotonicNowNs();
    if (Error error = context.graphics->presentFrame(
            *screen, report.framebufferWidth, report.framebufferHeight,
            report.screenshotRequested ? &capture : nullptr)) {
      return error;
    }
    // Checked again because other threads may record an error while the frame is presented.
    if (platformErrors().hasError()) return platformErrors().first();
    if (report.screenshotRequested) {
      if (Error error = saveFrameScreenshot(capture, *screen)) return error;
    }
    rest(restAfterFrameNs(true, windowFocused(), monotonicNowNs() - stepBegan));
  }
}

}  // namespace gameloop
