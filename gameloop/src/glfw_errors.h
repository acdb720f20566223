// glfw_errors.h - GLFW's error codes and reports as the platform's error texts.
//
// Pure text building; the error callback that receives GLFW's reports lives
// with the window system. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace gameloop {

// The words for one of GLFW's error codes ("out of memory"), or
// "GLFW error (CODE)" for a code GLFW does not define. Any thread.
std::string glfwCodeText(int code);

// "glfw: DESCRIPTION: CODE TEXT", the text of an error GLFW reported. Any thread.
std::string glfwErrorText(int code, std::string_view description);

}  // namespace gameloop
