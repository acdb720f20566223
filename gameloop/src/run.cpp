// run.cpp - window settings and the run-game operation.
//
// runGame() prepares the run on the initial thread (settings, OpenGL, the
// window), starts the graphics and frame threads, serves the frame thread's
// window steps until the loop ends, and then shuts everything down in order:
// graphics work finished, context released, window destroyed, display left.
#include "gameloop/run.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "frame_loop.h"
#include "gameloop/clock.h"
#include "graphics/gl_library.h"
#include "graphics/graphics_thread.h"
#include "settings.h"
#include "window_system.h"

namespace gameloop {

namespace {

struct RecordedWindowSettings {
  std::mutex mutex;
  std::int64_t width = 640;
  std::int64_t height = 480;
  std::string title;
};

RecordedWindowSettings& recorded() {
  static RecordedWindowSettings* settings = new RecordedWindowSettings;
  return *settings;
}

}  // namespace

void setWindowSize(std::int64_t width, std::int64_t height) {
  assert(width >= 1 && height >= 1);
  RecordedWindowSettings& s = recorded();
  const std::lock_guard lock(s.mutex);
  s.width = width;
  s.height = height;
}

void setWindowTitle(std::string_view title) {
  RecordedWindowSettings& s = recorded();
  const std::lock_guard lock(s.mutex);
  s.title = title;
}

Error runGame(const GameInterface& game) {
  const std::int64_t startNs = monotonicNowNs();

  Settings settings;
  if (Error error = readSettings(std::getenv, settings)) return error;
  if (!settings.notice.empty()) std::fprintf(stderr, "%s\n", settings.notice.c_str());

  static gl::Library library;  // entry points stay valid until the process ends
  if (Error error = gl::loadLibrary(settings.desktopOpenGLOnly ? "1" : nullptr, library)) {
    return error;
  }

  WindowSpec spec;
  {
    RecordedWindowSettings& s = recorded();
    const std::lock_guard lock(s.mutex);
    spec.width = s.width;
    spec.height = s.height;
    spec.title = s.title;
  }
  spec.api = library.api;
  spec.creation = library.api == gl::Api::openGLES3 && !displayOffersGlxEs()
                      ? ContextCreation::egl
                      : ContextCreation::native;
  spec.screenshotKey = settings.screenshotKey;
  if (Error error = createWindow(spec)) return error;

  gl::GraphicsThread graphics;
  if (Error error = graphics.start(window(), library)) {
    (void)graphics.stop();
    (void)terminateWindowSystem();
    return error;
  }

  WindowChannel channel;
  Error result;
  std::thread frameThread([&] {
    result = runFrameLoop(FrameLoopContext{&game, &channel, &graphics, startNs});
    channel.finish();
  });
  channel.serve();
  frameThread.join();

  const Error graphicsError = graphics.stop();
  const Error windowError = terminateWindowSystem();
  if (!result && graphicsError) result = graphicsError;
  // A failure while leaving the display takes the place of a clean end.
  if (windowError && !result) result = windowError;
  return result;
}

}  // namespace gameloop
