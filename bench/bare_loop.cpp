// bench/bare_loop.cpp - the baseline the title card is measured against: the
// least a GLFW program can do to show frames the way the title card does here.
//
// One thread (the initial one) does everything: a 640x480 window with an
// OpenGL ES 3.0 context made through GLX (the title card's choice on this
// machine), swap interval 1, and per frame poll events, clear to black, swap.
// It ends when the window is asked to close (exit status 0); it fails with 1
// when no window or context can be made.
#include <cstdio>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace {

// The two GL entry points, fetched at run time like the title card does, so the
// baseline links no GL library either.
using ClearColorFunction = void (*)(float, float, float, float);
using ClearFunction = void (*)(unsigned int);
constexpr unsigned int colorBufferBit = 0x00004000;  // GL_COLOR_BUFFER_BIT

void reportGlfwError(int code, const char* description) {
  std::fprintf(stderr, "bare_loop: glfw error 0x%x: %s\n", static_cast<unsigned>(code),
               description != nullptr ? description : "");
}

}  // namespace

int main() {
  glfwSetErrorCallback(reportGlfwError);
  if (glfwInit() != GLFW_TRUE) return 1;

  // The same framebuffer the title card asks for: colour only.
  glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
  glfwWindowHint(GLFW_DEPTH_BITS, 0);
  glfwWindowHint(GLFW_STENCIL_BITS, 0);
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_NATIVE_CONTEXT_API);
  GLFWwindow* window = glfwCreateWindow(640, 480, "Bare loop", nullptr, nullptr);
  if (window == nullptr) {
    glfwTerminate();
    return 1;
  }
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);

  const auto clearColor = reinterpret_cast<ClearColorFunction>(glfwGetProcAddress("glClearColor"));
  const auto clear = reinterpret_cast<ClearFunction>(glfwGetProcAddress("glClear"));
  if (clearColor == nullptr || clear == nullptr) {
    std::fprintf(stderr, "bare_loop: glClear is missing\n");
    glfwTerminate();
    return 1;
  }
  clearColor(0.0f, 0.0f, 0.0f, 1.0f);

  while (glfwWindowShouldClose(window) != GLFW_TRUE) {
    glfwPollEvents();
    clear(colorBufferBit);
    glfwSwapBuffers(window);
  }
  glfwDestroyWindow(window);
  glfwTerminate();
  return 0;
}
