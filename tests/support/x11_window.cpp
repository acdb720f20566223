// support/x11_window.cpp - looking at and poking a program's window from a test.
#include "support/x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <thread>

#include "x11_client.h"

namespace testsupport {

namespace {

int ignoreErrors(Display*, XErrorEvent*) {
  // Returning 0 tells Xlib to ignore the error instead of running its default handler, which
  // exits; the constructor installs this for the whole process.
  return 0;
}  // windows come and go under our feet

// WM_STATE as ICCCM 4.1.3.1 has a window manager keep it: the state and no icon window.
void setWmState(Display* display, Window window, long wmState) {
  const Atom atom = XInternAtom(display, "WM_STATE", False);
  // Format-32 property data is passed to Xlib as longs, whatever their width on the platform.
  const long data[2] = {wmState, static_cast<long>(None)};
  XChangeProperty(display, window, atom, atom, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data), 2);
}

std::string textProperty(Display* display, Window window, const char* utf8Name, Atom fallback) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  // Asks for up to 1024 32-bit units of type UTF8_STRING; when the property is missing or has
  // another type, data stays null and the legacy property named by fallback is read instead.
  if (XGetWindowProperty(display, window, XInternAtom(display, utf8Name, False), 0, 1024, False,
                         utf8, &type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    std::string text(reinterpret_cast<char*>(data), count);
    XFree(data);
    return text;
  }
  XTextProperty property;
  if (XGetTextProperty(display, window, &property, fallback) && property.value != nullptr) {
    std::string text(reinterpret_cast<char*>(property.value), property.nitems);
    XFree(property.value);
    return text;
  }
  return {};
}

}  // namespace

std::uint32_t Capture::pixel(int x, int y) const {
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(x)) *
                        4;
  // Packs the four stored bytes as 0xRRGGBBAA: (1, 2, 3, 255) gives 0x010203FF.
  return static_cast<std::uint32_t>(rgba[i] << 24 | rgba[i + 1] << 16 | rgba[i + 2] << 8 |
                                    rgba[i + 3]);
}

X11Connection::X11Connection(const std::string& display) {
  display_ = XOpenDisplay(display.c_str());
  if (display_ == nullptr) return;
  XSetErrorHandler(ignoreErrors);
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  if (XDamageQueryExtension(display_, &eventBase, &errorBase) &&
      XDamageQueryVersion(display_, &major, &minor)) {  // DAMAGE needs its version asked first
    damageNotify_ = eventBase + XDamageNotify;
  }
}

X11Connection::~X11Connection() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

std::optional<Window> X11Connection::waitForWindow(pid_t pid, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < end) {
    const std::optional<Window> found = x11client::findShownWindow(display_, pid);
    // A found window with an empty title is not yet accepted; the search repeats every 20 ms until
    // the deadline.
    if (found && !title(*found).empty()) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

std::string X11Connection::title(Window window) {
  return textProperty(display_, window, "_NET_WM_NAME", XA_WM_NAME);
}

std::string X11Connection::iconName(Window window) {
  return textProperty(display_, window, "_NET_WM_ICON_NAME", XA_WM_ICON_NAME);
}

WindowGeometry X11Connection::geometry(Window window) {
  XWindowAttributes attributes;
  WindowGeometry g;
  if (!XGetWindowAttributes(display_, window, &attributes)) return g;
  Window child = 0;
  // Translating the window's origin to the root gives absolute x and y; the child window reported
  // is not used.
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &g.x, &g.y, &child);
  g.width = attributes.width;
  g.height = attributes.height;
  return g;
}

Capture X11Connection::capture(Window window) {
  Capture result;
  const WindowGeometry g = geometry(window);
  XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(g.width),
                            static_cast<unsigned>(g.height), AllPlanes, ZPixmap);
  // When the server rejects the request, the error is swallowed by ignoreErrors and image is null,
  // leaving an empty Capture.
  if (image == nullptr) return result;
  result.width = g.width;
  result.height = g.height;
  result.rgba.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height) * 4);
  std::size_t i = 0;
  for (int y = 0; y < g.height; ++y) {
    for (int x = 0; x < g.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);  // 24-bit TrueColor, 0xRRGGBB
      result.rgba[i++] = static_cast<std::uint8_t>((p & image->red_mask) >> 16);
      result.rgba[i++] = static_cast<std::uint8_t>((p & image->green_mask) >> 8);
      result.rgba[i++] = static_cast<std::uint8_t>(p & image->blue_mask);
      // Window pixels carry no alpha, so each one is stored opaque.
      result.rgba[i++] = 255;
    }
  }
  XDestroyImage(image);
  return result;
}

void X11Connection::requestClose(Window window) {
  x11client::requestClose(display_, window);
}

void X11Connection::resize(Window window, int width, int height) {
  XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  // XSync makes the server process the request before the test goes on.
  XSync(display_, False);
}

void X11Connection::watchWindows() {
  // SubstructureNotifyMask on the root delivers a MapNotify for each child of the root being
  // mapped, that is, each top-level window.
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  XSync(display_, False);
}

int X11Connection::windowsShown() {
  XSync(display_, False);
  // Drains every queued event; only MapNotify changes the count, the rest are discarded.
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    countEvent(event);
  }
  return windowsShown_;
}

void X11Connection::countEvent(const XEvent& event) {
  if (event.type == MapNotify) ++windowsShown_;
}

bool X11Connection::waitForFrames(Window window, int frames, std::chrono::milliseconds timeout) {
  if (damageNotify_ < 0) return false;
  const auto end = std::chrono::steady_clock::now() + timeout;
  // Reports once the damage turns non-empty; subtracting it arms the next one.
  // The server reports the whole window as damaged when the object is made:
  // that report and any before it are no frame of ours.
  const Damage damage = XDamageCreate(display_, window, XDamageReportNonEmpty);
  XSync(display_, False);
  XDamageSubtract(display_, damage, None, None);
  XSync(display_, False);
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    // Discarded events still pass through countEvent, so maps seen here still count towards
    // windowsShown.
    countEvent(event);
  }
  int seen = 0;
  while (seen < frames) {
    while (seen < frames && XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      countEvent(event);
      if (event.type == damageNotify_ &&
          reinterpret_cast<const XDamageNotifyEvent&>(event).drawable == window) {
        ++seen;
        // Subtracting re-arms the report, so each later notify marks one more frame; XFlush sends
        // the request without waiting for a reply.
        XDamageSubtract(display_, damage, None, None);
        XFlush(display_);
      }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (seen >= frames || left.count() <= 0) break;
    pollfd readable{ConnectionNumber(display_), POLLIN, 0};
    // Sleeps until the connection has data or the time left runs out, then the loop drains and
    // counts again.
    poll(&readable, 1, static_cast<int>(left.count()));
  }
  XDamageDestroy(display_, damage);
  XSync(display_, False);
  return seen >= frames;
}

void X11Connection::destroy(Window window) {
  XDestroyWindow(display_, window);
  XSync(display_, False);
}

void X11Connection::movePointer(int x, int y) {
  // With source None the pointer moves to absolute coordinates on the root, wherever it was.
  XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, x, y);
  XSync(display_, False);
}

void X11Connection::movePointerToScreen(int screen, int x, int y) {
  XWarpPointer(display_, None, RootWindow(display_, screen), 0, 0, 0, 0, x, y);
  XSync(display_, False);
}

void X11Connection::minimize(Window window) {
  XUnmapWindow(display_, window);
  setWmState(display_, window, IconicState);
  XSync(display_, False);
}

void X11Connection::restore(Window window) {
  // The order mirrors minimize: state first, then map.
  setWmState(display_, window, NormalState);
  XMapWindow(display_, window);
  XSync(display_, False);
}

}  // namespace testsupport
