// glfw_errors.cpp - GLFW's error codes and reports as the platform's error texts.
//
// Any thread.
#include "glfw_errors.h"

#include <GLFW/glfw3.h>

namespace gameloop {

// Only these ten codes get fixed words; any other code, zero included, falls through to default.
std::string glfwCodeText(int code) {
  switch (code) {
    case GLFW_NOT_INITIALIZED:
      return "the GLFW library is not initialized";
    case GLFW_NO_CURRENT_CONTEXT:
      return "there is no current context";
    case GLFW_INVALID_ENUM:
      return "invalid argument for enum parameter";
    case GLFW_INVALID_VALUE:
      return "invalid value for parameter";
    case GLFW_OUT_OF_MEMORY:
      return "out of memory";
    case GLFW_API_UNAVAILABLE:
      return "the requested API is unavailable";
    case GLFW_VERSION_UNAVAILABLE:
      return "the requested API version is unavailable";
    case GLFW_PLATFORM_ERROR:
      return "a platform-specific error occurred";
    case GLFW_FORMAT_UNAVAILABLE:
      return "the requested format is unavailable";
    case GLFW_NO_WINDOW_CONTEXT:
      return "the specified window has no context";
    default:
      // A code outside the list keeps its number, so -1 gives "GLFW error (-1)".
      return "GLFW error (" + std::to_string(code) + ")";
  }
}

// The description goes in verbatim ahead of the code's words: description "x" with
// GLFW_OUT_OF_MEMORY gives "glfw: x: out of memory", and an empty one leaves "glfw: : out of
// memory".
std::string glfwErrorText(int code, std::string_view description) {
  std::string text = "glfw: ";
  text += description;
  text += ": ";
  text += glfwCodeText(code);
  return text;
}

}  // namespace gameloop
