// window_system.h - GLFW and Xlib, on the process's initial thread.
//
// Owns the display connection, the monitors, the one window and every
// window-system call. The frame thread never calls GLFW itself: once per frame
// it asks the initial thread for a window step (events, close flag, sizes)
// through a WindowChannel and waits for the report. Errors from GLFW and Xlib
// land in the platform's ErrorSlot; a lost display connection ends the process
// with the fatal log line at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "error_slot.h"
#include "gameloop/error.h"
#include "graphics/gl_library.h"

struct GLFWwindow;

namespace gameloop {

// What one window step found.
struct WindowReport {
  bool closeRequested = false;
  int framebufferWidth = 0;  // device pixels
  int framebufferHeight = 0;
  std::int64_t outsideWidth = 1;  // device-independent pixels, as Layout gets them
  std::int64_t outsideHeight = 1;
  bool screenshotRequested = false;
};

// How the window's context is made.
enum class ContextCreation { native, egl };

struct WindowSpec {
  std::int64_t width = 640;  // device-independent pixels
  std::int64_t height = 480;
  std::string title;
  gl::Api api = gl::Api::openGLES3;
  ContextCreation creation = ContextCreation::native;
  int screenshotKey = -1;  // a GLFW key code, or -1
};

// The errors of the run: GLFW's and Xlib's reports end up here. Any thread.
ErrorSlot& platformErrors();

// Opens the display, installs the error handlers and finds the initial monitor.
// Before main(); initial thread.
Error initializeWindowSystem();

// Whether the display's GLX offers OpenGL ES contexts. Initial thread, after
// initialisation.
bool displayOffersGlxEs();

// Creates the window hidden on the initial monitor, places it, shows and
// focuses it, then gives it the title. The context is left current on no
// thread. Initial thread.
Error createWindow(const WindowSpec& spec);

GLFWwindow* window();

// Processes events and reports the window's state. Initial thread.
WindowReport stepWindow();

// Whether the window has the keyboard focus, as the last events said. Any thread.
bool windowFocused();

// Destroys the window and leaves the display; errors while doing so are
// returned. Initial thread.
Error terminateWindowSystem();

// The frame thread's line to the initial thread.
class WindowChannel {
 public:
  // Asks the initial thread for a window step and waits for its report.
  // Frame thread.
  WindowReport requestStep();

  // Tells the initial thread that the loop has ended. Frame thread.
  void finish();

  // Serves window steps until finish(). While no step is asked for, it checks
  // the display connection every 100 ms, so that a lost display ends the run
  // even when the other threads are stuck in a driver. Initial thread.
  void serve();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stepRequested_ = false;
  bool stepDone_ = false;
  bool finished_ = false;
  WindowReport report_;
};

}  // namespace gameloop
