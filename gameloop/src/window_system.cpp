// window_system.cpp - GLFW and Xlib, on the process's initial thread.
#include "window_system.h"

#include <X11/Xlib.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

#include <pthread.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "gameloop/fatal_log.h"
#include "glfw_errors.h"
#include "window_rules.h"

namespace gameloop {

namespace {

struct WindowSystemState {
  GLFWmonitor* initialMonitor = nullptr;
  GLFWwindow* window = nullptr;
  std::atomic<bool> creating{false};
  std::atomic<bool> focused{false};
  std::atomic<bool> windowUp{false};  // created, shown and titled
  std::atomic<bool> screenshotRequested{false};
  int screenshotKey = -1;
  std::int64_t outsideWidth = 640;  // last recorded while not minimised
  std::int64_t outsideHeight = 480;
  // Kept from GLFW's events, so a frame's window step asks the X server
  // nothing (asking costs two round trips a frame). Initial thread only.
  int framebufferWidth = 0;
  int framebufferHeight = 0;
  bool iconified = false;
};

WindowSystemState& state() {
  static WindowSystemState* s = new WindowSystemState;  // lives until the process ends
  return *s;
}

// Ordinary platform-specific reports are worth a line but do not end the run;
// while the window and its context are made, every report is a failure.
void onGlfwError(int code, const char* description) {
  const std::string text = glfwErrorText(code, description != nullptr ? description : "");
  if (code == GLFW_PLATFORM_ERROR && !state().creating.load()) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return;
  }
  platformErrors().record(Error::failure(text));
}

// Xlib's default would print and exit() from whichever thread saw the error,
// racing the other threads; a protocol error ends the run through the loop.
// Once the window is up, any protocol error ends the run, and the driver may
// go on drawing for a destroyed window until then (under AddressSanitizer a
// rasteriser thread was seen writing through it), so the line is written here
// at once, with the first error recorded, rather than at the frame loop's next
// check. Before that, creation failures are returned as usual.
int onXError(Display* display, XErrorEvent* event) {
  char description[256] = {};
  XGetErrorText(display, event->error_code, description, sizeof description);
  platformErrors().record(Error::failure("X11: " + std::string(description) + " (request " +
                                         std::to_string(event->request_code) + "." +
                                         std::to_string(event->minor_code) + ")"));
  if (state().windowUp.load()) fatal(platformErrors().first());
  return 0;
}

// Xlib cannot go on after its connection breaks (returning would exit()), and
// other threads may be stuck in the driver, so the line is written here.
int onXIOError(Display*) {
  static std::atomic_flag reported = ATOMIC_FLAG_INIT;
  if (reported.test_and_set()) {
    for (;;) pause();  // the first thread to notice ends the process
  }
  fatal("X11: the connection to the display was lost");
}

// HACK: GLFW 3.3 restores Xlib's default error handler after each of its own
// temporary ones, so ours goes back in after every window-system call.
void installXErrorHandler() {
  XSetErrorHandler(onXError);
}

void onFramebufferSize(GLFWwindow*, int width, int height) {
  state().framebufferWidth = width;
  state().framebufferHeight = height;
}

void onIconify(GLFWwindow*, int iconified) {
  state().iconified = iconified == GLFW_TRUE;
}

void onFocus(GLFWwindow*, int focused) {
  state().focused.store(focused == GLFW_TRUE);
}

void onKey(GLFWwindow*, int key, int, int action, int) {
  if (action == GLFW_PRESS && key == state().screenshotKey) state().screenshotRequested.store(true);
}

std::optional<PointerPosition> queryPointer() {
  Display* display = glfwGetX11Display();
  if (display == nullptr) return std::nullopt;
  Window root = 0;
  Window child = 0;
  int rootX = 0;
  int rootY = 0;
  int windowX = 0;
  int windowY = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &windowX,
                     &windowY, &mask)) {
    return std::nullopt;  // the pointer is on another screen
  }
  return PointerPosition{rootX, rootY};
}

}  // namespace

ErrorSlot& platformErrors() {
  static ErrorSlot* slot = new ErrorSlot;  // read by threads until the process ends
  return *slot;
}

Error initializeWindowSystem() {
  // A write to a display that has gone away must come back as an error, which
  // Xlib turns into the lost-display line, not end the process silently by
  // SIGPIPE (Mesa writes frames from the graphics thread). Blocked before any
  // thread starts, so every thread inherits it; the fatal log gives standard
  // error the default action back.
  sigset_t brokenPipe;
  sigemptyset(&brokenPipe);
  sigaddset(&brokenPipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
  XInitThreads();  // three threads share the connection
  glfwSetErrorCallback(onGlfwError);
  state().creating.store(true);  // any failure here stops the program
  if (glfwInit() != GLFW_TRUE) {
    Error error = platformErrors().first();
    return error ? error : Error::failure("glfw: glfwInit failed");
  }
  XSetIOErrorHandler(onXIOError);
  installXErrorHandler();

  int count = 0;
  GLFWmonitor** monitors = glfwGetMonitors(&count);
  if (monitors == nullptr || count == 0) {
    return Error::failure("glfw: no monitor found");
  }
  std::vector<MonitorArea> areas;
  for (int i = 0; i < count; ++i) {
    MonitorArea area;
    glfwGetMonitorPos(monitors[i], &area.x, &area.y);
    const GLFWvidmode* mode = glfwGetVideoMode(monitors[i]);
    if (mode == nullptr) return Error::failure("glfw: the size of a monitor cannot be read");
    area.width = mode->width;
    area.height = mode->height;
    areas.push_back(area);
  }
  state().initialMonitor = monitors[pickInitialMonitor(areas, queryPointer())];
  state().creating.store(false);
  if (Error error = platformErrors().first()) return error;
  return {};
}

bool displayOffersGlxEs() {
  Display* display = glfwGetX11Display();
  return display != nullptr && gl::glxOffersEsProfile(display, DefaultScreen(display));
}

Error createWindow(const WindowSpec& spec) {
  WindowSystemState& s = state();
  s.screenshotKey = spec.screenshotKey;
  s.creating.store(true);

  float scaleX = 1.0f;
  float scaleY = 1.0f;
  glfwGetMonitorContentScale(s.initialMonitor, &scaleX, &scaleY);
  const float scale = usableContentScale(scaleX);
  int monitorX = 0;
  int monitorY = 0;
  glfwGetMonitorPos(s.initialMonitor, &monitorX, &monitorY);
  const GLFWvidmode* mode = glfwGetVideoMode(s.initialMonitor);
  const MonitorArea area{monitorX, monitorY, mode != nullptr ? mode->width : 0,
                         mode != nullptr ? mode->height : 0};
  const WindowPlacement placement = placeWindow(area, scale, spec.width, spec.height);

  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);  // placed before it is shown, so it lands exactly
  glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
  glfwWindowHint(GLFW_DECORATED, GLFW_TRUE);
  glfwWindowHint(GLFW_FLOATING, GLFW_FALSE);
  glfwWindowHint(GLFW_MAXIMIZED, GLFW_FALSE);
  glfwWindowHint(GLFW_FOCUSED, GLFW_TRUE);
  glfwWindowHint(GLFW_FOCUS_ON_SHOW, GLFW_TRUE);
  glfwWindowHint(GLFW_AUTO_ICONIFY, GLFW_FALSE);
  glfwWindowHint(GLFW_DEPTH_BITS, 0);  // the final pass needs colour only
  glfwWindowHint(GLFW_STENCIL_BITS, 0);
  glfwWindowHint(GLFW_ALPHA_BITS,
                 0);  // the window shows colour; the screen's alpha stays off screen
  if (spec.api == gl::Api::openGLES3) {
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, spec.creation == ContextCreation::egl
                                                  ? GLFW_EGL_CONTEXT_API
                                                  : GLFW_NATIVE_CONTEXT_API);
  } else {
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 2);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  }

  s.window = glfwCreateWindow(placement.width, placement.height, "", nullptr, nullptr);
  installXErrorHandler();
  if (s.window == nullptr) {
    s.creating.store(false);
    Error error = platformErrors().first();
    return error ? error : Error::failure("glfw: the window cannot be created");
  }
  s.creating.store(false);

  glfwSetFramebufferSizeCallback(s.window, onFramebufferSize);
  glfwSetWindowIconifyCallback(s.window, onIconify);
  glfwSetWindowFocusCallback(s.window, onFocus);
  glfwSetKeyCallback(s.window, onKey);
  glfwSetWindowPos(s.window, placement.x, placement.y);
  glfwShowWindow(s.window);
  glfwFocusWindow(s.window);
  glfwSetWindowTitle(s.window, spec.title.c_str());
  glfwMakeContextCurrent(nullptr);  // the graphics thread makes it current
  s.focused.store(glfwGetWindowAttrib(s.window, GLFW_FOCUSED) == GLFW_TRUE);
  glfwGetFramebufferSize(s.window, &s.framebufferWidth, &s.framebufferHeight);
  s.iconified = glfwGetWindowAttrib(s.window, GLFW_ICONIFIED) == GLFW_TRUE;
  installXErrorHandler();
  s.outsideWidth = spec.width;
  s.outsideHeight = spec.height;
  Error error = platformErrors().first();
  if (!error) s.windowUp.store(true);
  return error;
}

GLFWwindow* window() {
  return state().window;
}

WindowReport stepWindow() {
  WindowSystemState& s = state();
  glfwPollEvents();
  installXErrorHandler();

  WindowReport report;
  report.closeRequested = glfwWindowShouldClose(s.window) == GLFW_TRUE;
  report.framebufferWidth = s.framebufferWidth;
  report.framebufferHeight = s.framebufferHeight;
  if (!s.iconified) {
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    glfwGetWindowContentScale(s.window, &scaleX, &scaleY);
    const float scale = usableContentScale(scaleX);
    s.outsideWidth = deviceIndependentLength(report.framebufferWidth, scale);
    s.outsideHeight = deviceIndependentLength(report.framebufferHeight, scale);
  }
  report.outsideWidth = s.outsideWidth;
  report.outsideHeight = s.outsideHeight;
  report.screenshotRequested = s.screenshotRequested.exchange(false);
  return report;
}

bool windowFocused() {
  return state().focused.load(std::memory_order_relaxed);
}

Error terminateWindowSystem() {
  WindowSystemState& s = state();
  if (s.window != nullptr) {
    glfwDestroyWindow(s.window);
    s.window = nullptr;
  }
  glfwTerminate();
  return platformErrors().first();
}

WindowReport WindowChannel::requestStep() {
  std::unique_lock lock(mutex_);
  stepRequested_ = true;
  stepDone_ = false;
  changed_.notify_all();
  changed_.wait(lock, [this] { return stepDone_; });
  return report_;
}

void WindowChannel::finish() {
  const std::lock_guard lock(mutex_);
  finished_ = true;
  changed_.notify_all();
}

void WindowChannel::serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    const bool woken = changed_.wait_for(lock, std::chrono::milliseconds(100),
                                         [this] { return stepRequested_ || finished_; });
    if (finished_) return;
    if (!woken) {
      lock.unlock();
      XSync(glfwGetX11Display(), False);  // a lost connection ends the process here
      installXErrorHandler();
      lock.lock();
      continue;
    }
    stepRequested_ = false;
    lock.unlock();
    WindowReport report = stepWindow();
    lock.lock();
    report_ = report;
    stepDone_ = true;
    changed_.notify_all();
  }
}

}  // namespace gameloop
