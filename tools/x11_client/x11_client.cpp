// x11_client.cpp - an outside client's view of a program's window.
#include "x11_client.h"

#include <X11/Xatom.h>

namespace x11client {

std::optional<long> cardinalProperty(Display* display, Window window, const char* name) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // With False, the atom is created when it does not exist yet.
  const Atom atom = XInternAtom(display, name, False);
  // Asks for one 32-bit unit from offset 0 without deleting the property, and only of type
  // CARDINAL; any other type or size fails the check below.
  const bool read = XGetWindowProperty(display, window, atom, 0, 1, False, XA_CARDINAL, &type,
                                       &format, &count, &after, &data) == Success;
  std::optional<long> value;
  // Xlib hands 32-bit properties back as an array of long.
  if (read && data != nullptr && count == 1 && format == 32) {
    value = *reinterpret_cast<const long*>(data);
  }
  // Xlib's buffer is freed whenever one came back, including when the value was rejected.
  if (data != nullptr) XFree(data);
  return value;
}

bool ownedBy(Display* display, Window window, pid_t pid) {
  // A missing or unreadable property gives an empty optional, which equals no pid.
  return cardinalProperty(display, window, "_NET_WM_PID") == static_cast<long>(pid);
}

std::optional<Window> findShownWindow(Display* display, pid_t pid) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::optional<Window> found;
  // Only direct children of the root are examined, and the first one owned by pid that is viewable
  // wins.
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count && !found; ++i) {
      XWindowAttributes attributes;
      if (ownedBy(display, children[i], pid) &&
          XGetWindowAttributes(display, children[i], &attributes) &&
          attributes.map_state == IsViewable) {
        found = children[i];
      }
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

void requestClose(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // Sent to the window with an empty event mask, so it reaches the client that created it; the
  // flush sends it out before returning.
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

}  // namespace x11client
