// settings.cpp - the platform's settings from the environment.
//
// Any thread; the platform reads them on the initial thread before the window
// exists.
#include "settings.h"

#include <GLFW/glfw3.h>

#include <cstdlib>
#include <string_view>
#include <utility>

namespace gameloop {
namespace {

// The four variables readSettings reads; the error for an unknown screenshot key writes its
// variable's name out in full rather than through screenshotKeyVariable.
constexpr const char* graphicsLibraryVariable = "GAMELOOP_GRAPHICS_LIBRARY";
constexpr const char* steamVariable = "SteamEnv";
constexpr const char* screenshotKeyVariable = "GAMELOOP_SCREENSHOT_KEY";
constexpr const char* internalImagesVariable = "GAMELOOP_INTERNAL_IMAGES_KEY";

// Entries must be lower case, because keyCodeForName lowers the name before comparing: "PageUp"
// becomes "pageup" and finds GLFW_KEY_PAGE_UP.
constexpr std::pair<std::string_view, int> namedKeys[] = {
    {"space", GLFW_KEY_SPACE},
    {"enter", GLFW_KEY_ENTER},
    {"tab", GLFW_KEY_TAB},
    {"escape", GLFW_KEY_ESCAPE},
    {"backspace", GLFW_KEY_BACKSPACE},
    {"insert", GLFW_KEY_INSERT},
    {"delete", GLFW_KEY_DELETE},
    {"home", GLFW_KEY_HOME},
    {"end", GLFW_KEY_END},
    {"pageup", GLFW_KEY_PAGE_UP},
    {"pagedown", GLFW_KEY_PAGE_DOWN},
    {"print", GLFW_KEY_PRINT_SCREEN},
    {"pause", GLFW_KEY_PAUSE},
};

// Lowers ASCII only, whatever the C locale; bytes outside A to Z, UTF-8 bytes included, pass
// through unchanged.
char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A null value (the variable unset) counts as empty and so as automatic; out is written only when
// the name is accepted.
Error readGraphicsLibrary(const char* value, GraphicsLibrary& out) {
  const std::string_view name = value == nullptr ? "" : value;
  // Exact and case-sensitive: "OpenGL" is as unsupported as "vulkan".
  if (name.empty() || name == "auto") {
    out = GraphicsLibrary::automatic;
  } else if (name == "opengl") {
    out = GraphicsLibrary::openGL;
  } else if (name == "directx") {
    return Error::failure("ui: DirectX is not supported in this environment");
  } else if (name == "metal") {
    return Error::failure("ui: Metal is not supported in this environment");
  } else if (name == "playstation5") {
    return Error::failure("ui: PlayStation 5 is not supported in this environment");
  } else {
    return Error::failure(
        "ui: an unsupported graphics library is specified by the environment variable: " +
        std::string(name));
  }
  return {};
}

}  // namespace

const char* processEnvironment(const char* name) {
  return std::getenv(name);
}

// Example: "F12" lowers to "f12", the number becomes 1 and then 12, giving GLFW_KEY_F1 + 11. A
// lone "f" is taken by the letter test before the function-key branch.
std::optional<int> keyCodeForName(std::string_view name) {
  std::string lower;
  for (const char c : name) lower += lowerAscii(c);
  if (lower.size() == 1 && lower[0] >= 'a' && lower[0] <= 'z') return GLFW_KEY_A + (lower[0] - 'a');
  if (lower.size() == 1 && lower[0] >= '0' && lower[0] <= '9') return GLFW_KEY_0 + (lower[0] - '0');
  // Admits only "f1" to "f25": "f0" fails the range of the second byte, and "f26" passes the digit
  // tests but is rejected by the limit of 25.
  if ((lower.size() == 2 || lower.size() == 3) && lower[0] == 'f' && lower[1] >= '1' &&
      lower[1] <= '9') {
    int number = lower[1] - '0';
    if (lower.size() == 3) {
      // "f1x" gives none here instead of falling through to the named keys.
      if (lower[2] < '0' || lower[2] > '9') return std::nullopt;
      number = number * 10 + (lower[2] - '0');
    }
    if (number <= 25) return GLFW_KEY_F1 + number - 1;
    return std::nullopt;
  }
  for (const auto& [keyName, code] : namedKeys) {
    if (lower == keyName) return code;
  }
  return std::nullopt;
}

Error readSettings(const EnvironmentLookup& lookup, Settings& out) {
  // Filled in a local and moved into out only at the end, so out stays untouched when any setting
  // fails; a bad graphics library is reported before a bad key.
  Settings settings;
  if (Error error =
          readGraphicsLibrary(lookup(graphicsLibraryVariable), settings.graphicsLibrary)) {
    return error;
  }

  const char* steam = lookup(steamVariable);
  // Any other value, such as "true" or "0", leaves desktopOpenGLOnly false.
  settings.desktopOpenGLOnly = steam != nullptr && std::string_view(steam) == "1";

  const char* keyName = lookup(screenshotKeyVariable);
  // An empty value counts as unset and leaves noKey.
  if (keyName != nullptr && *keyName != '\0') {
    const std::optional<int> code = keyCodeForName(keyName);
    if (!code) {
      return Error::failure("ui: unknown key name in GAMELOOP_SCREENSHOT_KEY: " +
                            std::string(keyName));
    }
    settings.screenshotKey = *code;
  }

  const char* internalImages = lookup(internalImagesVariable);
  // Any non-empty value only sets the notice; no other setting changes.
  if (internalImages != nullptr && *internalImages != '\0') {
    settings.notice =
        "gameloop: GAMELOOP_INTERNAL_IMAGES_KEY is set, but dumping internal images is not "
        "available in this build";
  }

  out = std::move(settings);
  return {};
}

}  // namespace gameloop
