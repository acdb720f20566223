// graphics/graphics_thread.cpp - the thread that owns the graphics context.
#include "graphics/graphics_thread.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace gameloop::gl {

// Stops a thread that is still running and drops stop's error; once stop() has joined the thread
// this does nothing.
GraphicsThread::~GraphicsThread() {
  if (thread_.joinable()) (void)stop();
}

// Arguments are set before the thread is spawned, which then runs Job::start so the context is
// current there; after a failed start the thread still waits for stop.
Error GraphicsThread::start(GLFWwindow* window, const Library& library) {
  window_ = window;
  library_ = &library;
  thread_ = std::thread([this] { run(); });
  return runJob(Job::start);
}

Error GraphicsThread::presentFrame(const Image& screen, int framebufferWidth, int framebufferHeight,
                                   std::vector<std::uint8_t>* capture) {
  // Read by the graphics thread while runJob waits for the frame to finish, so screen and capture
  // need only outlive this call.
  screen_ = &screen;
  framebufferWidth_ = framebufferWidth;
  framebufferHeight_ = framebufferHeight;
  capture_ = capture;
  return runJob(Job::frame);
}

Error GraphicsThread::stop() {
  if (!thread_.joinable()) return {};
  Error result = runJob(Job::stop);
  thread_.join();
  return result;
}

// Posts a job and waits for its result; the mutex orders the argument writes
// before the graphics thread reads them.
Error GraphicsThread::runJob(Job job) {
  std::unique_lock lock(mutex_);
  job_ = job;
  jobDone_ = false;
  changed_.notify_all();
  // The predicate guards against spurious wakeups; both threads wait on changed_, hence
  // notify_all.
  changed_.wait(lock, [this] { return jobDone_; });
  return jobResult_;
}

void GraphicsThread::run() {
  for (;;) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return job_ != Job::none; });
    const Job job = job_;
    lock.unlock();

    Error result;
    switch (job) {
      case Job::start:
        glfwMakeContextCurrent(window_);
        glfwSwapInterval(1);
        result = renderer_.create(library_->functions, library_->api);
        break;
      case Job::frame:
        result = renderer_.drawFrame(screen_->width(), screen_->height(), screen_->commands(),
                                     framebufferWidth_, framebufferHeight_, capture_);
        // Presents only a frame drawn without error.
        if (!result) glfwSwapBuffers(window_);
        break;
      case Job::stop:
        renderer_.finish();
        renderer_.destroy();
        glfwMakeContextCurrent(nullptr);
        break;
      case Job::none:
        break;
    }

    lock.lock();
    // Clearing job_ before setting jobDone_ keeps the loop from running the same job again;
    // returning only after stop's result is published lets stop() join.
    job_ = Job::none;
    jobResult_ = std::move(result);
    jobDone_ = true;
    changed_.notify_all();
    if (job == Job::stop) return;
  }
}

}  // namespace gameloop::gl
