// bench/vsync_shim.c - an LD_PRELOAD library that makes Xvfb behave like a
// 60 Hz display with vsync, for the frame-rate and CPU benchmarks.
//
// Xvfb has no vertical blank: swap interval 1 is ignored and a GL program
// presents as fast as it can render (well over 1,000 frames/s with llvmpipe),
// so CPU per frame there says little about a desktop, where a swap waits for
// the display. On this stack Mesa's software path puts each finished frame on
// the window with one XShmPutImage (GLX with MIT-SHM; gdb shows it called from
// libGLX_mesa inside glXSwapBuffers), XPutImage (GLX without MIT-SHM) or
// xcb_put_image (EGL). This library wraps all three: a put issued by Mesa first
// sleeps until the next 1/60 s boundary of CLOCK_MONOTONIC, then goes on to
// the real function, so at most one frame reaches the window per tick and the
// presenting thread is blocked meanwhile, as in a swap under vsync. Puts from
// anyone else (Xcursor uploads the cursor image with XPutImage at start-up)
// pass straight through. Runs on whichever thread presents.
//
// Usage: LD_PRELOAD=/path/to/libvsync_shim.so PROGRAM
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <xcb/xcb.h>

#define TICKS_PER_SECOND 60
#define NS_PER_SECOND 1000000000LL

typedef Bool (*XShmPutImageFunction)(Display*, Drawable, GC, XImage*, int, int, int, int,
                                     unsigned int, unsigned int, Bool);
typedef int (*XPutImageFunction)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int,
                                 unsigned int);
typedef xcb_void_cookie_t (*XcbPutImageFunction)(xcb_connection_t*, uint8_t, xcb_drawable_t,
                                                 xcb_gcontext_t, uint16_t, uint16_t, int16_t,
                                                 int16_t, uint8_t, uint8_t, uint32_t,
                                                 const uint8_t*);

static XShmPutImageFunction realXShmPutImage;
static XPutImageFunction realXPutImage;
static XcbPutImageFunction realXcbPutImage;
static pthread_once_t resolveOnce = PTHREAD_ONCE_INIT;

// The wrapped functions could in principle call one another (a libX11 built
// over xcb's put); only the outermost call of a thread waits.
static _Thread_local int putDepth;

// The last caller address found to lie in Mesa; the same call site presents
// every frame, so dladdr runs about once.
static atomic_uintptr_t knownMesaCaller;

// The next definition of name after this library, else from soname: Mesa's
// GLX is dlopen()ed locally, and its libXext may not be in the global scope
// RTLD_NEXT searches.
static void* resolve(const char* name, const char* soname) {
  void* function = dlsym(RTLD_NEXT, name);
  if (function != NULL) return function;
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (library != NULL) function = dlsym(library, name);
  if (function == NULL) {
    fprintf(stderr, "vsync_shim: %s not found\n", name);
    abort();  // nothing sensible to forward to
  }
  return function;
}

// ISO C has no cast from an object pointer to a function pointer; POSIX
// guarantees the representations agree, so the bytes are copied.
#define RESOLVE_INTO(target, name, soname)     \
  do {                                         \
    void* const found = resolve(name, soname); \
    memcpy(&(target), &found, sizeof(target)); \
  } while (0)

// Once per process, on the first put.
static void resolveAll(void) {
  RESOLVE_INTO(realXShmPutImage, "XShmPutImage", "libXext.so.6");
  RESOLVE_INTO(realXPutImage, "XPutImage", "libX11.so.6");
  RESOLVE_INTO(realXcbPutImage, "xcb_put_image", "libxcb.so.1");
}

// Whether code at address belongs to Mesa (libGLX_mesa, libEGL_mesa, a DRI driver).
static int isMesaCaller(const void* address) {
  const uintptr_t value = (uintptr_t)address;
  if (atomic_load_explicit(&knownMesaCaller, memory_order_relaxed) == value) return 1;
  Dl_info info;
  if (dladdr(address, &info) == 0 || info.dli_fname == NULL) return 0;
  if (strstr(info.dli_fname, "mesa") == NULL && strstr(info.dli_fname, "/dri/") == NULL) return 0;
  atomic_store_explicit(&knownMesaCaller, value, memory_order_relaxed);
  return 1;
}

// Sleeps until the next multiple of 1/60 s on CLOCK_MONOTONIC (integer
// nanoseconds, exact for uptimes below about 4.8 years).
static void waitForNextTick(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long nowNs = (long long)now.tv_sec * NS_PER_SECOND + now.tv_nsec;
  const long long tick = nowNs * TICKS_PER_SECOND / NS_PER_SECOND + 1;
  const long long wakeNs = tick * NS_PER_SECOND / TICKS_PER_SECOND;
  const struct timespec wake = {(time_t)(wakeNs / NS_PER_SECOND), (long)(wakeNs % NS_PER_SECOND)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, NULL) == EINTR) {
  }
}

// Enters one wrapped put: resolves the real functions, and waits for the tick
// when this is the outermost put and Mesa issued it.
static void beginPut(const void* caller) {
  pthread_once(&resolveOnce, resolveAll);
  if (putDepth++ == 0 && isMesaCaller(caller)) waitForNextTick();
}

static void endPut(void) {
  --putDepth;
}

Bool XShmPutImage(Display* display, Drawable drawable, GC gc, XImage* image, int sourceX,
                  int sourceY, int destinationX, int destinationY, unsigned int width,
                  unsigned int height, Bool sendEvent) {
  beginPut(__builtin_return_address(0));
  const Bool result = realXShmPutImage(display, drawable, gc, image, sourceX, sourceY, destinationX,
                                       destinationY, width, height, sendEvent);
  endPut();
  return result;
}

int XPutImage(Display* display, Drawable drawable, GC gc, XImage* image, int sourceX, int sourceY,
              int destinationX, int destinationY, unsigned int width, unsigned int height) {
  beginPut(__builtin_return_address(0));
  const int result = realXPutImage(display, drawable, gc, image, sourceX, sourceY, destinationX,
                                   destinationY, width, height);
  endPut();
  return result;
}

xcb_void_cookie_t xcb_put_image(xcb_connection_t* connection, uint8_t format,
                                xcb_drawable_t drawable, xcb_gcontext_t gc, uint16_t width,
                                uint16_t height, int16_t destinationX, int16_t destinationY,
                                uint8_t leftPad, uint8_t depth, uint32_t dataLength,
                                const uint8_t* data) {
  beginPut(__builtin_return_address(0));
  const xcb_void_cookie_t result =
      realXcbPutImage(connection, format, drawable, gc, width, height, destinationX, destinationY,
                      leftPad, depth, dataLength, data);
  endPut();
  return result;
}
