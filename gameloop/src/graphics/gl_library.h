// graphics/gl_library.h - loading OpenGL at run time.
//
// OpenGL ES 3.0 where an OpenGL ES library can be loaded (unless SteamEnv is
// exactly "1"), else desktop OpenGL 3.2 core. Entry points are looked up from
// the loaded library (ES) or through glXGetProcAddress (desktop). Loading runs
// on the initial thread before the window exists; the functions are then used
// on the graphics thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gameloop/error.h"
#include "graphics/gl_functions.h"

namespace gameloop::gl {

enum class Api { openGLES3, openGL32Core };

struct Library {
  Api api = Api::openGLES3;
  void* handle = nullptr;  // dlopen handle, kept for the life of the process
  Functions functions;
};

// One failed dlopen: the name tried and the loader's message.
struct LoadFailure {
  std::string name;
  std::string message;
};

// "gl: failed to load libGL.so and libGLESv2.so: " and one line
// "gl: Dlopen failed: name: NAME: MESSAGE" for each library tried, joined by
// line feeds. Any thread.
std::string libraryLoadFailureText(const std::vector<LoadFailure>& failures);

// Loads the library for this process and all entry points the renderer uses.
// steamEnv is the value of SteamEnv, or nullptr when unset. Initial thread.
Error loadLibrary(const char* steamEnv, Library& out);

// Whether the space-separated extension list holds name as a whole token
// (a longer name that merely starts with it does not count). Any thread.
bool extensionListHas(std::string_view extensions, std::string_view name);

// Whether GLX on this X11 display (a Display*) and screen offers
// GLX_EXT_create_context_es2_profile, so an OpenGL ES context can be made
// through GLX rather than EGL. Asks glXQueryExtensionsString from libGLX.so.0
// or libGL.so.1; false when neither loads. Initial thread.
bool glxOffersEsProfile(void* x11Display, int screen);

}  // namespace gameloop::gl
