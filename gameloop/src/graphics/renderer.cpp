// graphics/renderer.cpp - a frame's draws off screen, then scaled into the window.
//
// Graphics thread only, with the context current. The off-screen target is an
// RGBA8 texture whose row 0 is the logical screen's top row, so target pixel
// (x, y) is screen pixel (x, y) and readScreen() needs no flip; the final pass
// flips instead, since the window's framebuffer counts rows from the bottom.
// At a scale of exactly 1 a frame skips the target and is drawn into the
// window's own pixels, rows flipped, in a scissored viewport: the final pass
// would copy it one for one and costs more than the rest of the frame.
// Text is drawn as flat quads, one for each horizontal run of ink in a glyph
// row: the face's masks are 0 or 255, so a run's quad covers exactly the
// pixels whose centres map into its texels, as nearest sampling would, with no
// texture read and no fragment spent on the blank part of a cell. All quads of
// a frame go up in one buffer upload and one draw call per run between fills.
#include "graphics/renderer.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <variant>

#include "graphics/final_screen.h"

namespace gameloop::gl {
namespace {

// Vertex attributes of the text program: target position (pixels, y down)
// and colour scale.
constexpr GLuint positionAttribute = 0;
constexpr GLuint colorScaleAttribute = 1;
constexpr int floatsPerVertex = 6;
constexpr int verticesPerQuad = 6;

constexpr const char* esPrefix =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2D;\n";
constexpr const char* desktopPrefix = "#version 150 core\n";

constexpr const char* textVertexBody = R"(
uniform vec2 targetSize;
uniform float rowDirection;  // 1 off screen, -1 in the window
in vec2 position;
in vec4 colorScale;
out vec4 tint;
void main() {
  tint = colorScale;
  // The target's row 0 is the screen's top row, so y is flipped only for the
  // window, whose row 0 is its bottom one.
  vec2 clip = position / targetSize * 2.0 - 1.0;
  gl_Position = vec4(clip.x, clip.y * rowDirection, 0.0, 1.0);
}
)";

constexpr const char* textFragmentBody = R"(
in vec4 tint;
out vec4 fragColor;
void main() {
  fragColor = tint;  // white ink, premultiplied, times the colour scale
}
)";

constexpr const char* finalVertexBody = R"(
uniform vec4 destinationClip;  // left, bottom, right, top
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  gl_Position = vec4(mix(destinationClip.xy, destinationClip.zw, corner), 0.0, 1.0);
}
)";

// One program per filter, chosen by FILTER_MODE, so no pixel pays for a branch:
// 0 nearest (texelFetch), 1 linear (texture filter LINEAR), 2 smooth: the
// area-weighted mix of the logical pixels under the window pixel's footprint.
// The footprint is narrower than a logical pixel, so it crosses at most the one
// texel edge nearest its centre; a LINEAR fetch placed so that its weight
// equals the share of the footprint beyond that edge gives the mix.
// The window is opaque black under the screen, so premultiplied source-over
// onto it leaves the colour channels as they are and alpha 1: no blending.
constexpr const char* finalFragmentBody = R"(
uniform sampler2D screen;
uniform vec2 screenSize;
uniform vec2 destinationOrigin;  // window pixels from the top-left
uniform float framebufferHeight;
uniform float scale;
out vec4 fragColor;
void main() {
  vec2 window = vec2(gl_FragCoord.x, framebufferHeight - gl_FragCoord.y);
  vec2 logical = (window - destinationOrigin) / scale;
#if FILTER_MODE == 0
  vec4 color = texelFetch(screen, ivec2(floor(logical)), 0);
#elif FILTER_MODE == 1
  vec4 color = texture(screen, logical / screenSize);
#else
  vec2 edge = floor(logical + 0.5);
  vec2 coord = edge - 0.5 + clamp((logical - edge) * scale + 0.5, 0.0, 1.0);
  vec4 color = texture(screen, coord / screenSize);
#endif
  fragColor = vec4(color.rgb, 1.0);
}
)";

const char* errorName(GLenum error) {
  switch (error) {
    case GL_INVALID_ENUM:
      return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
      return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
      return "GL_INVALID_OPERATION";
    case GL_OUT_OF_MEMORY:
      return "GL_OUT_OF_MEMORY";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
      return "GL_INVALID_FRAMEBUFFER_OPERATION";
    default:
      return "unknown GL error";
  }
}

std::string hex(GLenum value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

// Compiles one shader; the returned name is 0 on failure, with error set.
GLuint compileShader(const Functions& gl, GLenum type, const char* prefix, const char* body,
                     const char* what, Error& error) {
  const GLuint shader = gl.CreateShader(type);
  const GLchar* sources[] = {prefix, body};
  gl.ShaderSource(shader, 2, sources, nullptr);
  gl.CompileShader(shader);
  GLint compiled = 0;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled != 0) return shader;
  GLint logLength = 0;
  gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
  std::string log(static_cast<std::size_t>(logLength > 0 ? logLength : 1), '\0');
  gl.GetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
  log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
  error = Error::failure(std::string("gl: compiling the ") + what + " failed: " + log);
  gl.DeleteShader(shader);
  return 0;
}

// Compiles and links a program; attributes are bound by name before linking,
// since GLSL 1.50 has no layout locations for vertex inputs.
GLuint linkProgram(const Functions& gl, const char* prefix, const char* vertexBody,
                   const char* fragmentBody, std::span<const char* const> attributes,
                   const char* what, Error& error) {
  const std::string vertexWhat = std::string(what) + " vertex shader";
  const std::string fragmentWhat = std::string(what) + " fragment shader";
  const GLuint vertex =
      compileShader(gl, GL_VERTEX_SHADER, prefix, vertexBody, vertexWhat.c_str(), error);
  if (vertex == 0) return 0;
  const GLuint fragment =
      compileShader(gl, GL_FRAGMENT_SHADER, prefix, fragmentBody, fragmentWhat.c_str(), error);
  if (fragment == 0) {
    gl.DeleteShader(vertex);
    return 0;
  }
  const GLuint program = gl.CreateProgram();
  gl.AttachShader(program, vertex);
  gl.AttachShader(program, fragment);
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    gl.BindAttribLocation(program, static_cast<GLuint>(i), attributes[i]);
  }
  gl.LinkProgram(program);
  // Deleting attached shaders only marks them; they go with the program.
  gl.DeleteShader(vertex);
  gl.DeleteShader(fragment);
  GLint linked = 0;
  gl.GetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked != 0) return program;
  GLint logLength = 0;
  gl.GetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
  std::string log(static_cast<std::size_t>(logLength > 0 ? logLength : 1), '\0');
  gl.GetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
  log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
  error = Error::failure(std::string("gl: linking the ") + what + " program failed: " + log);
  gl.DeleteProgram(program);
  return 0;
}

}  // namespace

Renderer::~Renderer() {
  destroy();
}

Error Renderer::create(const Functions& gl, Api api) {
  destroy();
  gl_ = gl;
  created_ = true;
  if (Error error = createPrograms(api)) {
    destroy();
    return error;
  }
  findInkRuns();
  gl_.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);

  gl_.GenBuffers(1, &glyphVertices_.id);
  gl_.GenVertexArrays(1, &textVertexArray_.id);
  gl_.BindVertexArray(textVertexArray_.id);
  gl_.BindBuffer(GL_ARRAY_BUFFER, glyphVertices_.id);
  constexpr GLsizei stride = floatsPerVertex * sizeof(float);
  gl_.EnableVertexAttribArray(positionAttribute);
  gl_.VertexAttribPointer(positionAttribute, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
  gl_.EnableVertexAttribArray(colorScaleAttribute);
  gl_.VertexAttribPointer(colorScaleAttribute, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(2 * sizeof(float)));
  // The final pass makes its corners from gl_VertexID, but core profiles still
  // want a vertex array bound to draw.
  gl_.GenVertexArrays(1, &finalVertexArray_.id);
  gl_.BindVertexArray(0);

  if (Error error = takeError("creating the renderer")) {
    destroy();
    return error;
  }
  return {};
}

Error Renderer::createPrograms(Api api) {
  const char* prefix = api == Api::openGLES3 ? esPrefix : desktopPrefix;
  Error error;
  constexpr const char* textAttributes[] = {"position", "colorScale"};
  static_assert(positionAttribute == 0 && colorScaleAttribute == 1);
  textProgram_.id =
      linkProgram(gl_, prefix, textVertexBody, textFragmentBody, textAttributes, "text", error);
  if (textProgram_.id == 0) return error;
  gl_.UseProgram(textProgram_.id);
  textTargetSize_ = gl_.GetUniformLocation(textProgram_.id, "targetSize");
  textRowDirection_ = gl_.GetUniformLocation(textProgram_.id, "rowDirection");

  for (std::size_t mode = 0; mode < finalPrograms_.size(); ++mode) {
    FinalProgram& final = finalPrograms_[mode];
    const std::string finalPrefix =
        std::string(prefix) + "#define FILTER_MODE " + std::to_string(mode) + "\n";
    final.program.id = linkProgram(gl_, finalPrefix.c_str(), finalVertexBody, finalFragmentBody, {},
                                   "final-screen", error);
    if (final.program.id == 0) return error;
    gl_.UseProgram(final.program.id);
    gl_.Uniform1i(gl_.GetUniformLocation(final.program.id, "screen"), 0);
    final.destinationClip = gl_.GetUniformLocation(final.program.id, "destinationClip");
    final.destinationOrigin = gl_.GetUniformLocation(final.program.id, "destinationOrigin");
    final.framebufferHeight = gl_.GetUniformLocation(final.program.id, "framebufferHeight");
    final.scale = gl_.GetUniformLocation(final.program.id, "scale");
    final.screenSize = gl_.GetUniformLocation(final.program.id, "screenSize");
  }
  gl_.UseProgram(0);
  return {};
}

void Renderer::findInkRuns() {
  const Face& face = bitmapFace();
  inkRuns_.clear();
  for (int glyph = 0; glyph < Face::glyphCount; ++glyph) {
    firstInkRun_[static_cast<std::size_t>(glyph)] = static_cast<int>(inkRuns_.size());
    const std::span<const std::uint8_t> mask = face.mask(glyph);
    const auto inked = [&](int row, int column) {
      return mask[static_cast<std::size_t>(row * Face::cellWidth + column)] != 0;
    };
    for (int row = 0; row < Face::cellHeight; ++row) {
      for (int column = 0; column < Face::cellWidth;) {
        if (!inked(row, column)) {
          ++column;
          continue;
        }
        InkRun run{.row = row, .left = column, .right = column};
        while (run.right < Face::cellWidth && inked(row, run.right)) ++run.right;
        column = run.right;
        inkRuns_.push_back(run);
      }
    }
  }
  firstInkRun_.back() = static_cast<int>(inkRuns_.size());
}

Error Renderer::resizeTarget(std::int64_t width, std::int64_t height) {
  if (width < 1 || height < 1 || width > maxTextureSize_ || height > maxTextureSize_) {
    return Error::failure("gl: a screen image of " + std::to_string(width) + "x" +
                          std::to_string(height) + " pixels is outside 1 to " +
                          std::to_string(maxTextureSize_) + " in width or height");
  }
  if (target_.id == 0) gl_.GenTextures(1, &target_.id);
  if (targetFramebuffer_.id == 0) gl_.GenFramebuffers(1, &targetFramebuffer_.id);
  gl_.BindTexture(GL_TEXTURE_2D, target_.id);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl_.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(GL_RGBA8), static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  gl_.BindTexture(GL_TEXTURE_2D, 0);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer_.id);
  gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_.id, 0);
  const GLenum status = gl_.CheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    targetWidth_ = targetHeight_ = 0;
    return Error::failure("gl: the off-screen framebuffer is incomplete (status " + hex(status) +
                          ")");
  }
  targetWidth_ = width;
  targetHeight_ = height;
  return {};
}

void Renderer::appendText(const TextCommand& command) {
  if (command.face == nullptr) return;
  const Transform& transform = command.options.transform;
  const ColorScale& tint = command.options.colorScale;
  layoutText(command.utf8, [&](const GlyphPlacement& glyph) {
    if (glyph.glyphIndex < 0 || glyph.glyphIndex >= Face::glyphCount) return;
    const auto glyphIndex = static_cast<std::size_t>(glyph.glyphIndex);
    const std::span<const InkRun> runs(inkRuns_.data() + firstInkRun_[glyphIndex],
                                       inkRuns_.data() + firstInkRun_[glyphIndex + 1]);
    if (runs.empty()) return;
    const double left = glyph.x;
    const double top = glyph.y;
    for (const Point corner :
         {transform.apply({left, top}), transform.apply({left + Face::cellWidth, top}),
          transform.apply({left, top + Face::cellHeight}),
          transform.apply({left + Face::cellWidth, top + Face::cellHeight})}) {
      if (!std::isfinite(corner.x) || !std::isfinite(corner.y)) return;
    }
    for (const InkRun& run : runs) {
      const Point corners[4] = {
          transform.apply({left + run.left, top + run.row}),
          transform.apply({left + run.right, top + run.row}),
          transform.apply({left + run.left, top + run.row + 1}),
          transform.apply({left + run.right, top + run.row + 1}),
      };
      constexpr int triangleCorners[verticesPerQuad] = {0, 1, 2, 2, 1, 3};
      for (const int corner : triangleCorners) {
        vertices_.insert(vertices_.end(),
                         {static_cast<float>(corners[corner].x),
                          static_cast<float>(corners[corner].y), tint.r, tint.g, tint.b, tint.a});
      }
    }
  });
}

Error Renderer::drawFrame(std::int64_t width, std::int64_t height,
                          std::span<const DrawCommand> commands, int framebufferWidth,
                          int framebufferHeight, std::vector<std::uint8_t>* capture) {
  const bool framebufferEmpty = framebufferWidth < 1 || framebufferHeight < 1;
  const FinalScreenPlacement placement =
      framebufferEmpty ? FinalScreenPlacement{}
                       : placeFinalScreen(width, height, framebufferWidth, framebufferHeight);
  if (capture != nullptr || framebufferEmpty || placement.scale != 1.0) {
    if (Error error = drawScreen(width, height, commands)) return error;
    if (capture != nullptr) *capture = readScreen();
    return drawFinalScreen(framebufferWidth, framebufferHeight);
  }

  // The colour channels come out as the final pass would write them; the
  // window's alpha is never shown (the platform asks for a window without one).
  gatherSteps(commands);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
  const auto x = static_cast<GLint>(placement.x);
  const auto y = static_cast<GLint>(placement.y);
  const bool coversWindow = width == framebufferWidth && height == framebufferHeight;
  const bool startsWithFill = !steps_.empty() && steps_.front().isFill;
  gl_.Disable(GL_SCISSOR_TEST);
  if (!coversWindow || !startsWithFill) {
    gl_.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl_.Clear(GL_COLOR_BUFFER_BIT);
  }
  if (!coversWindow) {
    gl_.Scissor(x, framebufferHeight - y - static_cast<GLint>(height), static_cast<GLsizei>(width),
                static_cast<GLsizei>(height));
    gl_.Enable(GL_SCISSOR_TEST);  // the screen's fills stop at its edges
  }
  runSteps(x, framebufferHeight - y - static_cast<GLint>(height), static_cast<GLsizei>(width),
           static_cast<GLsizei>(height), true);
  gl_.Disable(GL_SCISSOR_TEST);
  return takeError("drawing the screen into the window");
}

Error Renderer::drawScreen(std::int64_t width, std::int64_t height,
                           std::span<const DrawCommand> commands) {
  if (width != targetWidth_ || height != targetHeight_) {
    if (Error error = resizeTarget(width, height)) return error;
  }
  gatherSteps(commands);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer_.id);
  gl_.Disable(GL_SCISSOR_TEST);
  runSteps(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), false);
  return takeError("drawing the screen image");
}

// Gathers the whole frame first so the glyphs go up in a single upload. A fill
// replaces every pixel, so a fill with nothing drawn since the one before it
// takes that one's place.
void Renderer::gatherSteps(std::span<const DrawCommand> commands) {
  vertices_.clear();
  steps_.clear();
  for (const DrawCommand& command : commands) {
    if (const auto* fill = std::get_if<FillCommand>(&command)) {
      if (!steps_.empty() && steps_.back().isFill) {
        steps_.back().fillColor = fill->color;
      } else {
        steps_.push_back(
            {.isFill = true, .fillColor = fill->color, .firstVertex = 0, .vertexCount = 0});
      }
      continue;
    }
    const auto firstVertex = static_cast<GLint>(vertices_.size() / floatsPerVertex);
    appendText(std::get<TextCommand>(command));
    const auto vertexCount = static_cast<GLsizei>(vertices_.size() / floatsPerVertex) - firstVertex;
    if (vertexCount == 0) continue;
    if (!steps_.empty() && !steps_.back().isFill) {
      steps_.back().vertexCount += vertexCount;
    } else {
      steps_.push_back({.isFill = false,
                        .fillColor = {},
                        .firstVertex = firstVertex,
                        .vertexCount = vertexCount});
    }
  }
}

void Renderer::runSteps(GLint viewportX, GLint viewportY, GLsizei width, GLsizei height,
                        bool flipRows) {
  gl_.Viewport(viewportX, viewportY, width, height);
  gl_.Disable(GL_DEPTH_TEST);
  gl_.Disable(GL_CULL_FACE);
  gl_.Disable(GL_DITHER);
  gl_.Enable(GL_BLEND);
  gl_.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  if (!vertices_.empty()) {
    gl_.BindBuffer(GL_ARRAY_BUFFER, glyphVertices_.id);
    gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)),
                   vertices_.data(), GL_STREAM_DRAW);
    gl_.UseProgram(textProgram_.id);
    gl_.Uniform2f(textTargetSize_, static_cast<float>(width), static_cast<float>(height));
    gl_.Uniform1f(textRowDirection_, flipRows ? -1.0f : 1.0f);
    gl_.BindVertexArray(textVertexArray_.id);
  }
  for (const Step& step : steps_) {
    if (step.isFill) {
      // Clearing ignores blending, which is what a fill means: it replaces.
      gl_.ClearColor(step.fillColor.r / 255.0f, step.fillColor.g / 255.0f,
                     step.fillColor.b / 255.0f, step.fillColor.a / 255.0f);
      gl_.Clear(GL_COLOR_BUFFER_BIT);
    } else {
      gl_.DrawArrays(GL_TRIANGLES, step.firstVertex, step.vertexCount);
    }
  }
  gl_.BindVertexArray(0);
}

Error Renderer::drawFinalScreen(int framebufferWidth, int framebufferHeight) {
  gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl_.Viewport(0, 0, framebufferWidth, framebufferHeight);
  gl_.Disable(GL_SCISSOR_TEST);
  gl_.Disable(GL_DITHER);
  gl_.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  gl_.Clear(GL_COLOR_BUFFER_BIT);
  if (target_.id == 0 || framebufferWidth < 1 || framebufferHeight < 1) {
    return takeError("drawing the final screen");
  }

  const FinalScreenPlacement placement =
      placeFinalScreen(targetWidth_, targetHeight_, framebufferWidth, framebufferHeight);
  const double windowWidth = framebufferWidth;
  const double windowHeight = framebufferHeight;
  const auto left = static_cast<float>(placement.x / windowWidth * 2.0 - 1.0);
  const auto right = static_cast<float>((placement.x + placement.width) / windowWidth * 2.0 - 1.0);
  const auto top = static_cast<float>(1.0 - placement.y / windowHeight * 2.0);
  const auto bottom =
      static_cast<float>(1.0 - (placement.y + placement.height) / windowHeight * 2.0);
  const FinalProgram& final = finalPrograms_[static_cast<std::size_t>(placement.filter)];

  gl_.UseProgram(final.program.id);
  gl_.Uniform4f(final.destinationClip, left, bottom, right, top);
  gl_.Uniform2f(final.destinationOrigin, static_cast<float>(placement.x),
                static_cast<float>(placement.y));
  gl_.Uniform1f(final.framebufferHeight, static_cast<float>(framebufferHeight));
  gl_.Uniform1f(final.scale, static_cast<float>(placement.scale));
  gl_.Uniform2f(final.screenSize, static_cast<float>(targetWidth_),
                static_cast<float>(targetHeight_));
  gl_.ActiveTexture(GL_TEXTURE0);
  gl_.BindTexture(GL_TEXTURE_2D, target_.id);
  const GLint textureFilter = placement.filter == ScreenFilter::nearest ? GL_NEAREST : GL_LINEAR;
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, textureFilter);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, textureFilter);
  gl_.Disable(GL_BLEND);
  gl_.BindVertexArray(finalVertexArray_.id);
  gl_.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  gl_.BindVertexArray(0);
  return takeError("drawing the final screen");
}

std::vector<std::uint8_t> Renderer::readScreen() {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(targetWidth_ * targetHeight_ * 4));
  if (pixels.empty()) return pixels;
  gl_.BindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer_.id);
  gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl_.ReadPixels(0, 0, static_cast<GLsizei>(targetWidth_), static_cast<GLsizei>(targetHeight_),
                 GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

void Renderer::finish() {
  if (created_) gl_.Finish();
}

void Renderer::destroy() {
  if (!created_) return;
  if (textProgram_.id != 0) gl_.DeleteProgram(textProgram_.id);
  for (FinalProgram& final : finalPrograms_) {
    if (final.program.id != 0) gl_.DeleteProgram(final.program.id);
    final = {};
  }
  if (target_.id != 0) gl_.DeleteTextures(1, &target_.id);
  if (targetFramebuffer_.id != 0) gl_.DeleteFramebuffers(1, &targetFramebuffer_.id);
  if (glyphVertices_.id != 0) gl_.DeleteBuffers(1, &glyphVertices_.id);
  if (textVertexArray_.id != 0) gl_.DeleteVertexArrays(1, &textVertexArray_.id);
  if (finalVertexArray_.id != 0) gl_.DeleteVertexArrays(1, &finalVertexArray_.id);
  textProgram_ = {};
  target_ = {};
  targetFramebuffer_ = {};
  glyphVertices_ = {};
  textVertexArray_ = {};
  finalVertexArray_ = {};
  targetWidth_ = targetHeight_ = 0;
  created_ = false;
}

// Drains GL's error flags; names the first one.
Error Renderer::takeError(const char* during) {
  const GLenum first = gl_.GetError();
  if (first == GL_NO_ERROR) return {};
  for (int drained = 0; drained < 16 && gl_.GetError() != GL_NO_ERROR; ++drained) {
  }
  return Error::failure(std::string("gl: ") + errorName(first) + " (" + hex(first) + ") while " +
                        during);
}

}  // namespace gameloop::gl
