// x11_client.h - what an outside X client does to a program's window, shared by
// the tests and the benchmark tools: reading a CARDINAL property, finding the
// top-level window a process shows, and asking it to close as a window
// manager's close button does. Runs on the caller's thread, on the caller's
// connection.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <optional>

namespace x11client {

// A 32-bit CARDINAL property's first value, or nothing.
std::optional<long> cardinalProperty(Display* display, Window window, const char* name);

// Whether the window's _NET_WM_PID is pid.
bool ownedBy(Display* display, Window window, pid_t pid);

// The viewable top-level window whose _NET_WM_PID is pid, looked for once.
std::optional<Window> findShownWindow(Display* display, pid_t pid);

// Sends WM_DELETE_WINDOW in a WM_PROTOCOLS message and flushes it.
void requestClose(Display* display, Window window);

}  // namespace x11client
