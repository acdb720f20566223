// graphics/renderer.h - the off-screen screen image and the final-screen pass.
//
// The Renderer owns every GL object: the off-screen target that holds the
// logical screen (RGBA8, premultiplied), the glyph vertex buffer and the
// shader programs. It carries out a frame's draw commands on the target in
// order (fill replaces; text blends premultiplied source-over, pixel for texel
// as nearest sampling gives) and then draws the target into the window's
// default framebuffer: cleared to black, scaled by k and centred, with the
// filter that k calls for. Graphics thread only, with the context current.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "gameloop/error.h"
#include "gameloop/image.h"
#include "gameloop/text.h"
#include "graphics/gl_library.h"

namespace gameloop::gl {

class Renderer {
 public:
  Renderer() = default;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  ~Renderer();  // releases GL objects; the context must still be current. Graphics thread.

  // Compiles the shaders for this API and finds the face's ink runs. Graphics thread.
  Error create(const Functions& gl, Api api);

  // One frame into the default framebuffer of framebufferWidth by
  // framebufferHeight device pixels, not swapped. At a scale of exactly 1 the
  // commands draw straight into the window's pixels (the final pass would copy
  // them one for one, and it is the costliest draw of a frame); otherwise, or
  // when capture is given, they go through the off-screen target, and capture
  // receives its pixels as readScreen() gives them. Graphics thread.
  Error drawFrame(std::int64_t width, std::int64_t height, std::span<const DrawCommand> commands,
                  int framebufferWidth, int framebufferHeight, std::vector<std::uint8_t>* capture);

  // Carries out commands on the off-screen target, which is (re)made at
  // width by height when its size differs. The target is not cleared first:
  // the platform records its transparent clear as the first fill. Graphics thread.
  Error drawScreen(std::int64_t width, std::int64_t height, std::span<const DrawCommand> commands);

  // Draws the target into the default framebuffer of framebufferWidth by
  // framebufferHeight device pixels. Does not swap. Graphics thread.
  Error drawFinalScreen(int framebufferWidth, int framebufferHeight);

  // The target's pixels, top row first, 4 bytes (R, G, B, A) each. Graphics thread.
  std::vector<std::uint8_t> readScreen();

  // Waits until every queued GL command has finished. Graphics thread.
  void finish();

  // Releases every GL object now; create() may follow. Graphics thread.
  void destroy();

 private:
  // GL object names, kept apart by type; 0 is none.
  struct TextureName {
    GLuint id = 0;
  };
  struct FramebufferName {
    GLuint id = 0;
  };
  struct BufferName {
    GLuint id = 0;
  };
  struct VertexArrayName {
    GLuint id = 0;
  };
  struct ProgramName {
    GLuint id = 0;
  };

  // One step of a frame on the target: a fill, or a run of glyph vertices
  // drawn with one call (consecutive text commands share a run).
  struct Step {
    bool isFill = false;
    Color fillColor;
    GLint firstVertex = 0;
    GLsizei vertexCount = 0;
  };

  Error createPrograms(Api api);
  void findInkRuns();
  Error resizeTarget(std::int64_t width, std::int64_t height);
  void gatherSteps(std::span<const DrawCommand> commands);
  void appendText(const TextCommand& command);
  // Carries out steps_ in the viewport given in framebuffer pixels (rows from
  // the bottom); flipRows when the framebuffer's row 0 is the screen's bottom.
  void runSteps(GLint viewportX, GLint viewportY, GLsizei width, GLsizei height, bool flipRows);
  Error takeError(const char* during);

  Functions gl_;
  bool created_ = false;
  ProgramName textProgram_;
  // The final pass, one program per ScreenFilter (in the enum's order).
  struct FinalProgram {
    ProgramName program;
    GLint destinationClip = -1;
    GLint destinationOrigin = -1;
    GLint framebufferHeight = -1;
    GLint scale = -1;
    GLint screenSize = -1;
  };
  std::array<FinalProgram, 3> finalPrograms_;
  TextureName target_;
  FramebufferName targetFramebuffer_;
  BufferName glyphVertices_;
  VertexArrayName textVertexArray_;
  VertexArrayName finalVertexArray_;
  GLint textTargetSize_ = -1;
  GLint textRowDirection_ = -1;
  std::int64_t targetWidth_ = 0;
  std::int64_t targetHeight_ = 0;
  GLint maxTextureSize_ = 0;
  // A horizontal run of ink in one row of a glyph cell: texels [left, right).
  struct InkRun {
    int row = 0;
    int left = 0;
    int right = 0;
  };
  // Every glyph's runs, glyph by glyph; glyph g's are [firstInkRun_[g], firstInkRun_[g + 1]).
  std::vector<InkRun> inkRuns_;
  std::array<int, Face::glyphCount + 1> firstInkRun_{};
  std::vector<float> vertices_;  // reused from frame to frame
  std::vector<Step> steps_;
};

}  // namespace gameloop::gl
