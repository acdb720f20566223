// support/x11_window.h - looking at and poking a program's window from a test,
// over a connection of the test's own to the private X server.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct WindowGeometry {
  int x = 0;  // from the root window's origin
  int y = 0;
  int width = 0;
  int height = 0;
};

// RGBA pixels, top row first.
struct Capture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  std::uint32_t pixel(int x, int y) const;  // 0xRRGGBBAA
};

class X11Connection {
 public:
  explicit X11Connection(const std::string& display);
  ~X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  Display* display() const { return display_; }
  bool ok() const { return display_ != nullptr; }

  // The viewable top-level window whose _NET_WM_PID is pid, once it has a
  // non-empty title (the program sets the title right after showing it).
  std::optional<Window> waitForWindow(pid_t pid, std::chrono::milliseconds deadline);

  std::string title(Window window);     // _NET_WM_NAME, else WM_NAME
  std::string iconName(Window window);  // _NET_WM_ICON_NAME, else WM_ICON_NAME
  WindowGeometry geometry(Window window);
  Capture capture(Window window);

  // What the window manager's close button sends: WM_DELETE_WINDOW.
  void requestClose(Window window);

  // Imposes a size, as a window manager may.
  void resize(Window window, int width, int height);

  // Waits until frames more frames have been presented on the window, counted
  // by the DAMAGE reports each swap sends (frames come late under the
  // sanitizers, so a fixed pause is no proof of one). False at the timeout.
  bool waitForFrames(Window window, int frames, std::chrono::milliseconds timeout);

  // Starts noting every top-level window shown on the display from now on.
  void watchWindows();
  // How many windows were shown since watchWindows().
  int windowsShown();

  // Destroys a window, as another client may.
  void destroy(Window window);

  // Moves the pointer to a position on the root window.
  void movePointer(int x, int y);

  // Moves the pointer to a position on another screen of the display.
  void movePointerToScreen(int screen, int x, int y);

  // What a window manager does to minimise a window (there is none under
  // Xvfb): unmaps it and sets its WM_STATE to IconicState.
  void minimize(Window window);
  // And to restore it: WM_STATE back to NormalState, then maps it again.
  void restore(Window window);

 private:
  void countEvent(const XEvent& event);

  Display* display_ = nullptr;
  int damageNotify_ = -1;  // the DAMAGE notify event type; -1 without the extension
  int windowsShown_ = 0;
};

}  // namespace testsupport
