// graphics/graphics_thread.h - the thread that owns the graphics context.
//
// Makes the window's context current, sets the swap interval, carries out each
// frame's draw commands, draws the final screen and presents it. The frame
// thread hands over one frame at a time and waits until it is presented.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "gameloop/error.h"
#include "gameloop/image.h"
#include "graphics/gl_library.h"
#include "graphics/renderer.h"

struct GLFWwindow;

namespace gameloop::gl {

class GraphicsThread {
 public:
  GraphicsThread() = default;
  GraphicsThread(const GraphicsThread&) = delete;
  GraphicsThread& operator=(const GraphicsThread&) = delete;
  ~GraphicsThread();

  // Starts the thread and waits until the context is current there and the
  // renderer is made. Initial thread.
  Error start(GLFWwindow* window, const Library& library);

  // Draws screen's commands, draws the final screen into a framebuffer of the
  // given device size, presents it and waits for all of that. With capture,
  // also reads the logical screen back into it. Frame thread.
  Error presentFrame(const Image& screen, int framebufferWidth, int framebufferHeight,
                     std::vector<std::uint8_t>* capture);

  // Finishes the queued work, releases the GL objects and the context, and
  // joins the thread. Initial thread.
  Error stop();

 private:
  enum class Job { none, start, frame, stop };

  void run();
  Error runJob(Job job);

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Job job_ = Job::none;
  bool jobDone_ = false;
  Error jobResult_;

  // Job arguments, written before the job is posted.
  GLFWwindow* window_ = nullptr;
  const Library* library_ = nullptr;
  const Image* screen_ = nullptr;
  int framebufferWidth_ = 0;
  int framebufferHeight_ = 0;
  std::vector<std::uint8_t>* capture_ = nullptr;

  Renderer renderer_;  // graphics thread only
};

}  // namespace gameloop::gl
