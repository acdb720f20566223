// window_rules.h - where the window opens and how big it is, as pure rules.
//
// Monitor areas and window positions are in device pixels; the sizes a game
// sees are device-independent pixels, device pixels divided by the monitor's
// content scale. No window system here, so every rule is tested without a
// display. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace gameloop {

struct MonitorArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct PointerPosition {
  int x = 0;
  int y = 0;
};

// The monitor whose area contains the pointer, edges included (the first such
// in list order), else the primary one (index 0).
std::size_t pickInitialMonitor(std::span<const MonitorArea> monitors,
                               std::optional<PointerPosition> pointer);

// A content scale the window system reported, or 1 where it makes no sense
// (zero, negative, not finite), as an unparsable Xft.dpi gives.
float usableContentScale(float reported);

struct WindowPlacement {
  int x = 0;  // device pixels, from the screen's origin
  int y = 0;
  int width = 0;  // device pixels
  int height = 0;
};

// The window of width by height device-independent pixels on monitor at scale:
// its device size truncated, its top-left at ((W - width) / 2, (H - height) / 3)
// from the monitor's corner, W and H the monitor's size divided by scale and
// truncated, with integer division; each coordinate lowered to at most W - width
// (H - height), then raised to at least 0.
WindowPlacement placeWindow(const MonitorArea& monitor, float scale, std::int64_t width,
                            std::int64_t height);

// The inside size a game sees: device pixels divided by scale, truncated,
// and at least 1.
std::int64_t deviceIndependentLength(int devicePixels, float scale);

}  // namespace gameloop
