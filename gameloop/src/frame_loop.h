// frame_loop.h - the frame thread: ticks, Layout, Update, Draw and pacing.
//
// Each frame, in order: a window step on the initial thread (the close check
// and events); Layout with the inside size; Update for each tick due; the
// screen image cleared to transparent black and Draw; the frame handed to the
// graphics thread and presented; a rest. The game's callbacks run here only,
// one at a time.
#pragma once

#include <cstdint>

#include "gameloop/error.h"
#include "gameloop/game.h"
#include "graphics/graphics_thread.h"
#include "window_system.h"

namespace gameloop {

struct FrameLoopContext {
  const GameInterface* game = nullptr;
  WindowChannel* window = nullptr;
  gl::GraphicsThread* graphics = nullptr;
  std::int64_t startNs = 0;  // the platform's start-up on the monotonic clock
};

// Runs frames until a close request, a termination from Update, or an error;
// returns no error for the first two. Frame thread.
Error runFrameLoop(const FrameLoopContext& context);

}  // namespace gameloop
