// graphics/gl_library.cpp - finds the system's OpenGL library and its entry points.
//
// Runs on the initial thread before the window exists: dlopen of the OpenGL ES
// library (or, failing that or under SteamEnv=1, desktop libGL), then one
// lookup per entry point of graphics/gl_functions.h. Also answers whether GLX
// can make an OpenGL ES context, from the GLX extension string.
#include "graphics/gl_library.h"

#include <dlfcn.h>

#include <bit>
#include <string>
#include <string_view>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) must not reach the headers above.
#include <X11/Xlib.h>

namespace gameloop::gl {
namespace {

using ProcAddress = void (*)();
using GetProcAddressFunction = ProcAddress (*)(const GLubyte*);
using QueryExtensionsStringFunction = const char* (*)(Display*, int);

struct Candidate {
  const char* name;
  Api api;
};

constexpr Candidate esCandidates[] = {{"libGLESv2.so", Api::openGLES3},
                                      {"libGLESv2.so.2", Api::openGLES3}};
constexpr Candidate desktopCandidates[] = {{"libGL.so", Api::openGL32Core},
                                           {"libGL.so.1", Api::openGL32Core}};

// dlerror() of the last failed dl call, or a stand-in when the loader gave none.
std::string loaderMessage() {
  const char* message = dlerror();
  return message != nullptr ? message : "unknown error";
}

// Fills every entry point through lookup(name); reports the last one missing.
template <class Lookup>
Error fillFunctions(Functions& functions, Lookup&& lookup) {
  std::string lastMissing;
#define GAMELOOP_GL_LOOK_UP(returnType, name, parameters)              \
  {                                                                    \
    const ProcAddress address = lookup("gl" #name);                    \
    if (address == nullptr) lastMissing = "gl" #name;                  \
    functions.name = std::bit_cast<decltype(functions.name)>(address); \
  }
  GAMELOOP_GL_FUNCTIONS(GAMELOOP_GL_LOOK_UP)
#undef GAMELOOP_GL_LOOK_UP
  if (!lastMissing.empty()) return Error::failure("gl: " + lastMissing + " is missing");
  return {};
}

Error loadEntryPoints(const Candidate& candidate, void* handle, Functions& functions) {
  if (candidate.api == Api::openGLES3) {
    return fillFunctions(functions, [handle](const char* name) {
      return std::bit_cast<ProcAddress>(dlsym(handle, name));
    });
  }
  // Desktop libGL exports only the GL 1.x core; the rest comes through GLX.
  void* getProcAddress = dlsym(handle, "glXGetProcAddress");
  if (getProcAddress == nullptr) getProcAddress = dlsym(handle, "glXGetProcAddressARB");
  if (getProcAddress == nullptr) {
    return Error::failure(
        "gl: failed to find glXGetProcAddress or glXGetProcAddressARB in libGL.so");
  }
  const auto lookUp = std::bit_cast<GetProcAddressFunction>(getProcAddress);
  return fillFunctions(functions, [lookUp](const char* name) {
    return lookUp(reinterpret_cast<const GLubyte*>(name));
  });
}

}  // namespace

std::string libraryLoadFailureText(const std::vector<LoadFailure>& failures) {
  std::string text = "gl: failed to load libGL.so and libGLESv2.so: ";
  for (std::size_t i = 0; i < failures.size(); ++i) {
    if (i > 0) text += '\n';
    text += "gl: Dlopen failed: name: " + failures[i].name + ": " + failures[i].message;
  }
  return text;
}

Error loadLibrary(const char* steamEnv, Library& out) {
  // Steam's runtime ships a desktop libGL that must be used alone.
  const bool desktopOnly = steamEnv != nullptr && std::string_view(steamEnv) == "1";
  std::vector<Candidate> candidates;
  if (!desktopOnly) candidates.assign(std::begin(esCandidates), std::end(esCandidates));
  candidates.insert(candidates.end(), std::begin(desktopCandidates), std::end(desktopCandidates));

  std::vector<LoadFailure> failures;
  for (const Candidate& candidate : candidates) {
    dlerror();
    void* handle = dlopen(candidate.name, RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) {
      failures.push_back({candidate.name, loaderMessage()});
      continue;
    }
    Library library;
    library.api = candidate.api;
    library.handle = handle;
    if (Error error = loadEntryPoints(candidate, handle, library.functions)) {
      dlclose(handle);
      return error;
    }
    out = library;
    return {};
  }
  return Error::failure(libraryLoadFailureText(failures));
}

bool extensionListHas(std::string_view extensions, std::string_view name) {
  std::size_t start = 0;
  while (start < extensions.size()) {
    std::size_t end = extensions.find(' ', start);
    if (end == std::string_view::npos) end = extensions.size();
    if (extensions.substr(start, end - start) == name) return true;
    start = end + 1;
  }
  return false;
}

bool glxOffersEsProfile(void* x11Display, int screen) {
  // NOTE: never dlclose this library: GLX hooks itself into the Display's
  // close, and unloading it would leave XCloseDisplay calling into nothing.
  void* handle = dlopen("libGLX.so.0", RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) handle = dlopen("libGL.so.1", RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) return false;
  void* query = dlsym(handle, "glXQueryExtensionsString");
  if (query == nullptr) return false;
  const char* extensions = std::bit_cast<QueryExtensionsStringFunction>(query)(
      static_cast<Display*>(x11Display), screen);
  return extensions != nullptr &&
         extensionListHas(extensions, "GLX_EXT_create_context_es2_profile");
}

}  // namespace gameloop::gl
