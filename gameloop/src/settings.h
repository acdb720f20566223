// settings.h - the platform's settings from the environment.
//
// Read once on the initial thread while the run is prepared, through an
// injectable lookup so tests need not change the process's environment.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "gameloop/error.h"

namespace gameloop {

// Looks up one environment variable; nullptr when it is unset.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// The lookup through the process's own environment (getenv). Any thread.
const char* processEnvironment(const char* name);

enum class GraphicsLibrary { automatic, openGL };

struct Settings {
  // GAMELOOP_GRAPHICS_LIBRARY: unset, "" or "auto" is automatic, "opengl" is
  // OpenGL; both end up on OpenGL here.
  GraphicsLibrary graphicsLibrary = GraphicsLibrary::automatic;
  // SteamEnv exactly "1": desktop OpenGL only, never OpenGL ES.
  bool desktopOpenGLOnly = false;
  // GAMELOOP_SCREENSHOT_KEY as a GLFW key code; noKey when unset or empty.
  static constexpr int noKey = -1;
  int screenshotKey = noKey;
  // A line for standard error (without its line feed); empty when there is none.
  std::string notice;
};

// Reads every setting into out. Fails with the text the run ends with when
// the graphics library is not supported or the screenshot key is unknown.
// Any thread (lookup permitting).
Error readSettings(const EnvironmentLookup& lookup, Settings& out);

// The GLFW key code for a key name such as "f12" or "PageUp" (letters, digits,
// f1 to f25, space, enter, tab, escape, backspace, insert, delete, home, end,
// pageup, pagedown, print, pause; any case); none for any other name.
// Any thread.
std::optional<int> keyCodeForName(std::string_view name);

}  // namespace gameloop
