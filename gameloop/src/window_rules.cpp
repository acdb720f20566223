// window_rules.cpp - window placement and sizes as pure rules.
#include "window_rules.h"

#include <algorithm>
#include <cmath>

namespace gameloop {

// Returns at the first hit, so a pointer on the shared edge of side-by-side areas 0..1920 and
// 1920..3840 (x = 1920) picks the earlier one.
std::size_t pickInitialMonitor(std::span<const MonitorArea> monitors,
                               std::optional<PointerPosition> pointer) {
  if (pointer) {
    for (std::size_t i = 0; i < monitors.size(); ++i) {
      const MonitorArea& m = monitors[i];
      if (pointer->x >= m.x && pointer->x <= m.x + m.width && pointer->y >= m.y &&
          pointer->y <= m.y + m.height) {
        return i;
      }
    }
  }
  return 0;
}

float usableContentScale(float reported) {
  return std::isfinite(reported) && reported > 0.0f ? reported : 1.0f;
}

// Example: 1920 by 1080 at scale 2 gives W 960 and H 540, so a 640 by 480 window lands at (160,
// 20), which is (320, 40) sized 1280 by 960 in device pixels. A window wider than W gives a
// negative x, which the clamp turns into 0.
WindowPlacement placeWindow(const MonitorArea& monitor, float scale, std::int64_t width,
                            std::int64_t height) {
  const double s = scale;
  const auto monitorWidth = static_cast<std::int64_t>(monitor.width / s);
  const auto monitorHeight = static_cast<std::int64_t>(monitor.height / s);
  std::int64_t x = (monitorWidth - width) / 2;
  std::int64_t y = (monitorHeight - height) / 3;
  x = std::max<std::int64_t>(std::min(x, monitorWidth - width), 0);
  y = std::max<std::int64_t>(std::min(y, monitorHeight - height), 0);
  return WindowPlacement{
      monitor.x + static_cast<int>(static_cast<double>(x) * s),
      monitor.y + static_cast<int>(static_cast<double>(y) * s),
      static_cast<int>(static_cast<double>(width) * s),
      static_cast<int>(static_cast<double>(height) * s),
  };
}

// Zero device pixels still yield 1, and 1280 at scale 1.5 gives 853.
std::int64_t deviceIndependentLength(int devicePixels, float scale) {
  return std::max<std::int64_t>(
      static_cast<std::int64_t>(devicePixels / static_cast<double>(scale)), 1);
}

}  // namespace gameloop
