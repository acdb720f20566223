// display/renderer_test.cpp - the GL renderer and loader against the CPU reference.
//
// Runs under a private Xvfb (Mesa llvmpipe), once with an OpenGL ES 3.0
// context and once with desktop OpenGL 3.2 core, each loaded the way the
// platform loads it. Whole images read back from the off-screen target and
// from the window's back buffer are compared with support/reference_raster.
// Test thread only; GLFW runs on it too.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gameloop/image.h"
#include "gameloop/text.h"
#include "graphics/final_screen.h"
#include "graphics/gl_library.h"
#include "graphics/renderer.h"
#include "support/reference_raster.h"
#include "support/xvfb.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

namespace {

namespace gl = gameloop::gl;
using gameloop::Color;
using gameloop::DrawCommand;
using gameloop::FillCommand;
using gameloop::TextCommand;
using gameloop::Transform;
using testsupport::imagesMatch;
using testsupport::RgbaImage;

constexpr Color opaqueBlack{0, 0, 0, 255};
constexpr Color shadowColor{0, 0, 0, 180};
constexpr Color letterColor{177, 62, 83, 255};
constexpr Color palette[] = {{26, 28, 44, 255},
                             {93, 39, 93, 255},
                             {177, 62, 83, 255},
                             {239, 125, 87, 255},
                             {255, 205, 117, 255}};

TextCommand text(std::string utf8, const Transform& transform, Color color) {
  TextCommand command;
  command.utf8 = std::move(utf8);
  command.face = &gameloop::bitmapFace();
  command.options.transform = transform;
  command.options.colorScale.scaleWithColor(color);
  return command;
}

// The caption's letter transform: scale 6, then the baseline's left end at (x, y).
Transform letterTransform(double x, double y) {
  Transform transform;
  transform.scale(6, 6);
  transform.translate(x, y);
  return transform;
}

// One frame of the title card at phase t: black, then shadow and letter for
// each of the 14 letters riding the wave.
std::vector<DrawCommand> captionFrame(double t) {
  const std::string caption = "QUORVANE GAMES";
  std::vector<DrawCommand> commands{FillCommand{opaqueBlack}};
  const auto step = static_cast<std::int64_t>(2 * t);
  for (std::int64_t i = 0; i < 14; ++i) {
    const std::int64_t x = 19 + 43 * i;
    const std::int64_t y =
        240 + static_cast<std::int64_t>(28 * std::sin(static_cast<double>(i) * 0.4 + t));
    const std::string letter(1, caption[static_cast<std::size_t>(i)]);
    commands.push_back(text(letter,
                            letterTransform(static_cast<double>(x + 4), static_cast<double>(y + 4)),
                            shadowColor));
    commands.push_back(text(letter, letterTransform(static_cast<double>(x), static_cast<double>(y)),
                            palette[(step + i) % 5]));
  }
  return commands;
}

RgbaImage reference(const std::vector<DrawCommand>& commands, int width = 640, int height = 480) {
  RgbaImage image(width, height);
  testsupport::referenceDraw(image, commands);
  return image;
}

int inkTexels(char letter) {
  const auto mask =
      gameloop::bitmapFace().mask(gameloop::Face::glyphIndex(static_cast<char32_t>(letter)));
  int ink = 0;
  for (const std::uint8_t texel : mask) ink += texel != 0 ? 1 : 0;
  return ink;
}

// How close any pixel centre near a glyph cell of utf8 comes to a line between
// mask texels (the cell's own edges included), in text-space units. Where it
// is tiny, GPU and reference may fairly disagree about which texel a pixel
// takes, so a test of a transform has to keep well clear.
double closestApproachToTexelEdges(const Transform& t, std::string_view utf8, int width,
                                   int height) {
  const double determinant = t.a * t.d - t.b * t.c;
  double closest = 1.0;
  gameloop::layoutText(utf8, [&](const gameloop::GlyphPlacement& glyph) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const double dx = x + 0.5 - t.tx;
        const double dy = y + 0.5 - t.ty;
        const double u = (t.d * dx - t.b * dy) / determinant - glyph.x;
        const double v = (t.a * dy - t.c * dx) / determinant - glyph.y;
        if (u < -1 || u > gameloop::Face::cellWidth + 1 || v < -1 ||
            v > gameloop::Face::cellHeight + 1) {
          continue;
        }
        closest = std::min({closest, std::abs(u - std::round(u)), std::abs(v - std::round(v))});
      }
    }
  });
  return closest;
}

std::string apiName(const ::testing::TestParamInfo<gl::Api>& info) {
  return info.param == gl::Api::openGLES3 ? "OpenGLES3" : "OpenGL32Core";
}

class RendererTest : public ::testing::TestWithParam<gl::Api> {
 protected:
  static void SetUpTestSuite() {
    server_ = testsupport::startXvfb();
    if (server_ == nullptr) return;
    setenv("DISPLAY", server_->display().c_str(), 1);
    glfwReady_ = glfwInit() == GLFW_TRUE;
  }

  static void TearDownTestSuite() {
    if (glfwReady_) glfwTerminate();
    glfwReady_ = false;
    server_.reset();
  }

  void TearDown() override { close(); }

  // A hidden window of width by height with a context of the tested API
  // (through GLX, like the platform prefers), GL loaded as the platform loads
  // it, and a renderer. Call under ASSERT_NO_FATAL_FAILURE.
  void open(int width, int height) {
    close();
    ASSERT_TRUE(glfwReady_) << "no private X server or GLFW";
    const bool es = GetParam() == gl::Api::openGLES3;
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    glfwWindowHint(GLFW_ALPHA_BITS, 0);  // as the platform's window
    glfwWindowHint(GLFW_CLIENT_API, es ? GLFW_OPENGL_ES_API : GLFW_OPENGL_API);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_NATIVE_CONTEXT_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, es ? 0 : 2);
    if (!es) {
      glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
      glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    }
    window_ = glfwCreateWindow(width, height, "renderer test", nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    glfwMakeContextCurrent(window_);
    const gameloop::Error loaded = gl::loadLibrary(es ? nullptr : "1", library_);
    ASSERT_FALSE(loaded) << loaded.text();
    ASSERT_EQ(library_.api, GetParam());
    const gameloop::Error created = renderer_.create(library_.functions, GetParam());
    ASSERT_FALSE(created) << created.text();
  }

  void close() {
    if (window_ == nullptr) return;
    renderer_.destroy();
    glfwMakeContextCurrent(nullptr);
    glfwDestroyWindow(window_);
    window_ = nullptr;
  }

  // Draws commands on a width by height target and reads the target back.
  RgbaImage render(const std::vector<DrawCommand>& commands, int width = 640, int height = 480) {
    const gameloop::Error error = renderer_.drawScreen(width, height, commands);
    EXPECT_FALSE(error) << error.text();
    return RgbaImage(width, height, renderer_.readScreen());
  }

  // The window's back buffer after the final pass, top row first.
  RgbaImage showInWindow(int width, int height) {
    const gameloop::Error error = renderer_.drawFinalScreen(width, height);
    EXPECT_FALSE(error) << error.text();
    return readWindow(width, height);
  }

  // The window's back buffer as it stands, top row first.
  RgbaImage readWindow(int width, int height) {
    std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(width * height * 4));
    library_.functions.PixelStorei(gl::GL_PACK_ALIGNMENT, 1);
    library_.functions.ReadPixels(0, 0, width, height, gl::GL_RGBA, gl::GL_UNSIGNED_BYTE,
                                  bottomUp.data());
    EXPECT_EQ(library_.functions.GetError(), gl::GL_NO_ERROR);
    RgbaImage image(width, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const auto at = static_cast<std::size_t>(((height - 1 - y) * width + x) * 4);
        image.setPixel(x, y, {bottomUp[at], bottomUp[at + 1], bottomUp[at + 2], bottomUp[at + 3]});
      }
    }
    return image;
  }

  static inline std::unique_ptr<testsupport::XServer> server_;
  static inline bool glfwReady_ = false;
  GLFWwindow* window_ = nullptr;
  gl::Library library_;
  gl::Renderer renderer_;
};

TEST_P(RendererTest, OpaqueLetterInkIsExactlyItsColour) {
  ASSERT_NO_FATAL_FAILURE(open(640, 480));
  const std::vector<DrawCommand> commands{FillCommand{opaqueBlack},
                                          text("Q", letterTransform(19, 240), letterColor)};
  const RgbaImage drawn = render(commands);
  EXPECT_TRUE(imagesMatch(drawn, reference(commands)));
  // Every font pixel of ink is a whole 6x6 block of exactly the colour, all
  // inside the cell from (19, 174) to (55, 252).
  EXPECT_EQ(drawn.count(letterColor), 36 * inkTexels('Q'));
  EXPECT_GT(inkTexels('Q'), 0);
  EXPECT_EQ(drawn.count(letterColor) + drawn.count(opaqueBlack), 640 * 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (x < 19 || x >= 55 || y < 174 || y >= 252) {
        ASSERT_EQ(drawn.pixel(x, y), opaqueBlack) << "at (" << x << ", " << y << ")";
      }
    }
  }
}

TEST_P(RendererTest, TranslucentInkBlendsPremultipliedSourceOver) {
  ASSERT_NO_FATAL_FAILURE(open(640, 480));
  struct BlendCase {
    Color background;
    Color color;
    Color ink;  // what an ink pixel becomes
  };
  const BlendCase cases[] = {
      // The caption's shadow over its black background: no visible trace.
      {opaqueBlack, shadowColor, opaqueBlack},
      {{0, 0, 0, 0}, shadowColor, {0, 0, 0, 180}},
      {{255, 255, 255, 255}, shadowColor, {75, 75, 75, 255}},
      // A translucent destination: alpha too is kept by 1 - source alpha.
      {{64, 64, 64, 128}, shadowColor, {19, 19, 19, 218}},
      {{40, 80, 120, 255}, {100, 50, 0, 200}, {109, 67, 26, 255}},
  };
  for (const BlendCase& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "background (" << int{c.background.r} << ", " << int{c.background.g} << ", "
                 << int{c.background.b} << ", " << int{c.background.a} << ")");
    const std::vector<DrawCommand> commands{FillCommand{c.background},
                                            text("Q", letterTransform(23, 244), c.color)};
    const RgbaImage drawn = render(commands);
    EXPECT_TRUE(imagesMatch(drawn, reference(commands)));
    if (c.ink == c.background) {
      EXPECT_EQ(drawn.count(c.background), 640 * 480);
    } else {
      EXPECT_EQ(drawn.count(c.ink), 36 * inkTexels('Q'));
      EXPECT_EQ(drawn.count(c.background), 640 * 480 - 36 * inkTexels('Q'));
    }
  }
}

TEST_P(RendererTest, SpaceLeavesEveryPixelUnchanged) {
  ASSERT_NO_FATAL_FAILURE(open(640, 480));
  constexpr Color background{10, 20, 30, 255};
  const RgbaImage drawn =
      render({FillCommand{background}, text(" ", letterTransform(363, 239), shadowColor),
              text(" ", letterTransform(363, 239), letterColor)});
  EXPECT_EQ(drawn.count(background), 640 * 480);
}

TEST_P(RendererTest, CodePointsOutsideTheFaceDrawTheReplacementGlyph) {
  ASSERT_NO_FATAL_FAILURE(open(640, 480));
  const std::vector<DrawCommand> replacement{
      FillCommand{opaqueBlack}, text("\xEF\xBF\xBD", letterTransform(100, 200), letterColor)};
  const RgbaImage expected = render(replacement);
  EXPECT_TRUE(imagesMatch(expected, reference(replacement)));
  EXPECT_GT(expected.count(letterColor), 0);
  for (const char* outside : {"\xC3\xA9", "\xF0\x9F\x98\x80", "\x7F", "\xFF"}) {
    SCOPED_TRACE(outside);
    const RgbaImage drawn =
        render({FillCommand{opaqueBlack}, text(outside, letterTransform(100, 200), letterColor)});
    EXPECT_TRUE(imagesMatch(drawn, expected));
  }
}

TEST_P(RendererTest, RotatedMirroredAndShearedGlyphsMatchTheReference) {
  ASSERT_NO_FATAL_FAILURE(open(640, 480));
  struct TransformCase {
    const char* name;
    Transform transform;
  };
  // Offsets chosen so that pixel centres keep clear of texel edges; the
  // rotation is the 3-4-5 one, whose inverse puts every centre on a 1/25 grid.
  const TransformCase cases[] = {
      {"rotated by atan(3/4), scale 5", {4, -3, 3, 4, 300.48, 200.36}},
      {"rotated a quarter turn", {0, -6, 6, 0, 320, 100}},
      {"mirrored", {-6, 0, 0, 6, 400, 300}},
      {"sheared along x", {6, 3, 0, 6, 200, 250}},
      {"sheared along y, scale 4", {4, 0, 2, 4, 150, 120}},
  };
  for (const TransformCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GE(closestApproachToTexelEdges(c.transform, "QR", 640, 480), 1e-3);
    const std::vector<DrawCommand> commands{FillCommand{opaqueBlack},
                                            text("QR", c.transform, letterColor),
                                            text("QR", c.transform, shadowColor)};
    const RgbaImage drawn = render(commands);
    EXPECT_TRUE(imagesMatch(drawn, reference(commands)));
    EXPECT_GT(drawn.count(opaqueBlack), 0);
  }
}

TEST_P(RendererTest, CaptionFramesMatchTheReferencePixelForPixel) {
  ASSERT_NO_FATAL_FAILURE(open(640, 480));
  for (const double t : {0.0, 0.4975, 2.5, 1234.5675}) {
    SCOPED_TRACE(::testing::Message() << "phase " << t);
    const std::vector<DrawCommand> frame = captionFrame(t);
    const RgbaImage expected = reference(frame);
    EXPECT_TRUE(imagesMatch(render(frame), expected));
    // The same frame again, over the last one's leftovers and vertex buffer.
    EXPECT_TRUE(imagesMatch(render(frame), expected));
  }
}

TEST_P(RendererTest, TargetIsRemadeWhenTheScreenSizeChanges) {
  ASSERT_NO_FATAL_FAILURE(open(640, 480));
  const std::vector<DrawCommand> small{FillCommand{{0, 0, 255, 255}},
                                       text("Q", letterTransform(2, 70), letterColor)};
  EXPECT_TRUE(imagesMatch(render(small, 40, 90), reference(small, 40, 90)));
  const std::vector<DrawCommand> frame = captionFrame(0.0);
  EXPECT_TRUE(imagesMatch(render(frame), reference(frame)));
  EXPECT_TRUE(imagesMatch(render(small, 40, 90), reference(small, 40, 90)));
}

TEST_P(RendererTest, ScreenSizesTheTargetCannotHoldAreErrors) {
  ASSERT_NO_FATAL_FAILURE(open(640, 480));
  struct SizeCase {
    std::int64_t width;
    std::int64_t height;
    const char* textStart;
  };
  const SizeCase cases[] = {
      {0, 480, "gl: a screen image of 0x480 pixels is outside 1 to "},
      {640, -1, "gl: a screen image of 640x-1 pixels is outside 1 to "},
      {1 << 20, 480, "gl: a screen image of 1048576x480 pixels is outside 1 to "},
  };
  for (const SizeCase& c : cases) {
    const gameloop::Error error = renderer_.drawScreen(c.width, c.height, {});
    ASSERT_TRUE(error);
    EXPECT_EQ(error.text().rfind(c.textStart, 0), 0u) << error.text();
  }
  // The renderer still works afterwards.
  const std::vector<DrawCommand> frame = captionFrame(0.0);
  EXPECT_TRUE(imagesMatch(render(frame), reference(frame)));
}

TEST_P(RendererTest, FinalPassShowsTheScreenScaledAndCentred) {
  struct WindowCase {
    int width;
    int height;
    gl::ScreenFilter filter;
    int tolerance;  // filtering weights are fixed-point on the GPU
  };
  const WindowCase cases[] = {
      {1280, 960, gl::ScreenFilter::nearest, 0}, {640, 600, gl::ScreenFilter::nearest, 0},
      {960, 600, gl::ScreenFilter::smooth, 2},   {961, 721, gl::ScreenFilter::smooth, 2},
      {320, 240, gl::ScreenFilter::linear, 2},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    ASSERT_NO_FATAL_FAILURE(open(c.width, c.height));
    ASSERT_EQ(gl::placeFinalScreen(640, 480, c.width, c.height).filter, c.filter);
    const std::vector<DrawCommand> frame = captionFrame(0.0);
    render(frame);
    EXPECT_TRUE(imagesMatch(showInWindow(c.width, c.height),
                            testsupport::referenceFinalScreen(reference(frame), c.width, c.height),
                            c.tolerance));
  }
}

TEST_P(RendererTest, AFrameAtScaleOneShowsInTheWindowAsThroughTheFinalPass) {
  // At scale 1 a frame is drawn into the window directly: translucent fills
  // and ink, fills in mid-frame, a rotated glyph and one reaching past the
  // screen's right edge must look as the final pass would show them, bars
  // included; a frame that is captured goes off screen and is the reference.
  const std::vector<DrawCommand> frame{
      FillCommand{{10, 20, 30, 255}},
      text("QR", {4, -3, 3, 4, 300.48, 200.36}, letterColor),
      FillCommand{{0, 0, 0, 0}},
      FillCommand{{64, 64, 64, 128}},
      text("QR", {4, -3, 3, 4, 300.48, 200.36}, {100, 50, 0, 200}),
      text("Q", letterTransform(620, 470), letterColor),
      text("G", letterTransform(-20, 100), shadowColor),
  };
  const RgbaImage screen = reference(frame);
  struct WindowCase {
    int width;
    int height;
  };
  for (const WindowCase c : {WindowCase{640, 480}, {640, 600}, {700, 480}, {643, 480}}) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    ASSERT_NO_FATAL_FAILURE(open(c.width, c.height));
    ASSERT_EQ(gl::placeFinalScreen(640, 480, c.width, c.height).scale, 1.0);
    const RgbaImage expected = testsupport::referenceFinalScreen(screen, c.width, c.height);
    for (int pass = 0; pass < 2; ++pass) {  // the second over the first one's leftovers
      const gameloop::Error error =
          renderer_.drawFrame(640, 480, frame, c.width, c.height, nullptr);
      ASSERT_FALSE(error) << error.text();
      EXPECT_TRUE(imagesMatch(readWindow(c.width, c.height), expected));
    }
    std::vector<std::uint8_t> captured;
    const gameloop::Error error =
        renderer_.drawFrame(640, 480, frame, c.width, c.height, &captured);
    ASSERT_FALSE(error) << error.text();
    EXPECT_TRUE(imagesMatch(RgbaImage(640, 480, std::move(captured)), screen));
    EXPECT_TRUE(imagesMatch(readWindow(c.width, c.height), expected));
  }
}

INSTANTIATE_TEST_SUITE_P(BothApis, RendererTest,
                         ::testing::Values(gl::Api::openGLES3, gl::Api::openGL32Core), apiName);

TEST(LibraryLoadFailureText, NamesEveryLibraryTriedOnItsOwnLine) {
  EXPECT_EQ(
      gl::libraryLoadFailureText({{"libGLESv2.so", "libGLESv2.so: cannot open shared object file"},
                                  {"libGLESv2.so.2", "file too short"},
                                  {"libGL.so", "no such file"},
                                  {"libGL.so.1", "file too short"}}),
      "gl: failed to load libGL.so and libGLESv2.so: "
      "gl: Dlopen failed: name: libGLESv2.so: libGLESv2.so: cannot open shared object file\n"
      "gl: Dlopen failed: name: libGLESv2.so.2: file too short\n"
      "gl: Dlopen failed: name: libGL.so: no such file\n"
      "gl: Dlopen failed: name: libGL.so.1: file too short");
  EXPECT_EQ(gl::libraryLoadFailureText({{"libGL.so", "a"}, {"libGL.so.1", "b"}}),
            "gl: failed to load libGL.so and libGLESv2.so: gl: Dlopen failed: name: libGL.so: a\n"
            "gl: Dlopen failed: name: libGL.so.1: b");
}

TEST(LoadLibrary, OnlySteamEnvExactlyOneChoosesDesktopGl) {
  struct SteamCase {
    const char* steamEnv;
    gl::Api api;
  };
  const SteamCase cases[] = {{nullptr, gl::Api::openGLES3}, {"", gl::Api::openGLES3},
                             {"0", gl::Api::openGLES3},     {"1 ", gl::Api::openGLES3},
                             {"true", gl::Api::openGLES3},  {"1", gl::Api::openGL32Core}};
  for (const SteamCase& c : cases) {
    SCOPED_TRACE(c.steamEnv == nullptr ? "unset" : c.steamEnv);
    gl::Library library;
    const gameloop::Error error = gl::loadLibrary(c.steamEnv, library);
    ASSERT_FALSE(error) << error.text();
    EXPECT_EQ(library.api, c.api);
    EXPECT_NE(library.handle, nullptr);
#define EXPECT_LOADED(returnType, name, parameters) \
  EXPECT_NE(library.functions.name, nullptr) << "gl" #name;
    GAMELOOP_GL_FUNCTIONS(EXPECT_LOADED)
#undef EXPECT_LOADED
  }
}

TEST(ExtensionListHas, MatchesWholeTokensOnly) {
  struct TokenCase {
    const char* list;
    bool has;
  };
  const TokenCase cases[] = {
      {"GLX_EXT_create_context_es2_profile", true},
      {"GLX_ARB_create_context GLX_EXT_create_context_es2_profile GLX_EXT_swap_control", true},
      {"GLX_ARB_create_context GLX_EXT_create_context_es2_profile ", true},
      {"GLX_EXT_create_context_es_profile GLX_EXT_create_context_es2_profile_x", false},
      {"XGLX_EXT_create_context_es2_profile", false},
      {"GLX_EXT_create_context_es2_profil", false},
      {"", false},
  };
  for (const TokenCase& c : cases) {
    EXPECT_EQ(gl::extensionListHas(c.list, "GLX_EXT_create_context_es2_profile"), c.has) << c.list;
  }
}

TEST(GlxOffersEsProfile, MesaOnThePrivateServerOffersIt) {
  const auto server = testsupport::startXvfb();
  ASSERT_NE(server, nullptr);
  Display* display = XOpenDisplay(server->display().c_str());
  ASSERT_NE(display, nullptr);
  EXPECT_TRUE(gl::glxOffersEsProfile(display, DefaultScreen(display)));
  XCloseDisplay(display);
}

}  // namespace
