// graphics/gl_functions.h - the OpenGL types, enums and entry points the renderer uses.
//
// Declared here rather than taken from a system GL header so that nothing links
// against GL: every entry point is a pointer filled in at run time by the
// loader (gl_library.cpp). The same names serve OpenGL ES 3.0 and desktop
// OpenGL 3.2 core, which agree on all of them. Private to the graphics layer;
// the pointers are filled on the initial thread and called on the graphics
// thread only.
#pragma once

#include <cstddef>
#include <cstdint>

// NOTE: a system GL header turns the GL_ names below into macros and breaks
// these declarations; GLFW includes one unless told not to.
#ifdef GL_TRUE
#error \
    "a GL header was included before graphics/gl_functions.h: define GLFW_INCLUDE_NONE before <GLFW/glfw3.h>"
#endif

namespace gameloop::gl {

using GLenum = unsigned int;
using GLboolean = unsigned char;
using GLbitfield = unsigned int;
using GLint = int;
using GLuint = unsigned int;
using GLsizei = int;
using GLfloat = float;
using GLchar = char;
using GLubyte = unsigned char;
using GLsizeiptr = std::ptrdiff_t;
using GLintptr = std::ptrdiff_t;

// Values GetError returns; the renderer's takeError stops draining at GL_NO_ERROR and names the
// others, so these, like every constant here, must equal what the loaded driver itself uses, since
// they go to it unchanged.
inline constexpr GLenum GL_NO_ERROR = 0;
inline constexpr GLenum GL_INVALID_ENUM = 0x0500;
inline constexpr GLenum GL_INVALID_VALUE = 0x0501;
inline constexpr GLenum GL_INVALID_OPERATION = 0x0502;
inline constexpr GLenum GL_OUT_OF_MEMORY = 0x0505;
inline constexpr GLenum GL_INVALID_FRAMEBUFFER_OPERATION = 0x0506;

// GLboolean, the type of VertexAttribPointer's normalized parameter; the renderer passes GL_FALSE
// so its float attributes reach the shaders unchanged.
inline constexpr GLboolean GL_FALSE = 0;
inline constexpr GLboolean GL_TRUE = 1;

// The only buffer the renderer clears, both for fills and for the opaque black under the final
// screen.
inline constexpr GLbitfield GL_COLOR_BUFFER_BIT = 0x00004000;

// Primitive modes for DrawArrays: text quads are two separate triangles, six vertices each, while
// the final pass draws one four-vertex strip whose corners come from gl_VertexID.
inline constexpr GLenum GL_TRIANGLES = 0x0004;
inline constexpr GLenum GL_TRIANGLE_STRIP = 0x0005;

// Blend factors; given as source and destination factors for both colour and alpha they make
// premultiplied source-over, which matches the text shader's premultiplied tint.
inline constexpr GLenum GL_ONE = 1;
inline constexpr GLenum GL_ONE_MINUS_SRC_ALPHA = 0x0303;
// Capabilities for Enable and Disable: drawing turns depth test, face culling and dithering off,
// blending on for text and off for the final pass, and the scissor test on only while a frame is
// drawn straight into part of the window.
inline constexpr GLenum GL_BLEND = 0x0BE2;
inline constexpr GLenum GL_SCISSOR_TEST = 0x0C11;
inline constexpr GLenum GL_DEPTH_TEST = 0x0B71;
inline constexpr GLenum GL_CULL_FACE = 0x0B44;
inline constexpr GLenum GL_DITHER = 0x0BD0;

// With GL_PACK_ALIGNMENT at 1 through PixelStorei, ReadPixels writes rows with no padding, so a
// capture is exactly width times height times 4 bytes; GL_MAX_TEXTURE_SIZE is read once through
// GetIntegerv and bounds the off-screen target's width and height.
inline constexpr GLenum GL_UNPACK_ALIGNMENT = 0x0CF5;
inline constexpr GLenum GL_PACK_ALIGNMENT = 0x0D05;
inline constexpr GLenum GL_MAX_TEXTURE_SIZE = 0x0D33;

// GL_FLOAT describes the vertex attributes, GL_UNSIGNED_BYTE with GL_RGBA the pixels given to
// TexImage2D and read back by ReadPixels; GL_RGBA8 is the internal format, which TexImage2D takes
// as a GLint, so the renderer casts it.
inline constexpr GLenum GL_UNSIGNED_BYTE = 0x1401;
inline constexpr GLenum GL_FLOAT = 0x1406;
inline constexpr GLenum GL_RGBA = 0x1908;
inline constexpr GLenum GL_RGBA8 = 0x8058;

// GL_TEXTURE0 is the unit the final programs' sampler uniform is set to, and the one the
// off-screen target is bound on before the final pass.
inline constexpr GLenum GL_TEXTURE_2D = 0x0DE1;
inline constexpr GLenum GL_TEXTURE0 = 0x84C0;
inline constexpr GLenum GL_TEXTURE_MAG_FILTER = 0x2800;
inline constexpr GLenum GL_TEXTURE_MIN_FILTER = 0x2801;
inline constexpr GLenum GL_TEXTURE_WRAP_S = 0x2802;
inline constexpr GLenum GL_TEXTURE_WRAP_T = 0x2803;
// Typed GLint rather than GLenum because they are passed as the param argument of TexParameteri;
// the final pass switches the target between nearest and linear each frame, and clamping to edge
// keeps linear sampling at the border from wrapping to the opposite side.
inline constexpr GLint GL_NEAREST = 0x2600;
inline constexpr GLint GL_LINEAR = 0x2601;
inline constexpr GLint GL_CLAMP_TO_EDGE = 0x812F;

// Target and usage hint for the glyph vertex buffer, which BufferData refills on every frame that
// has text.
inline constexpr GLenum GL_ARRAY_BUFFER = 0x8892;
inline constexpr GLenum GL_STREAM_DRAW = 0x88E0;

// Shader stages for CreateShader and the queries GetShaderiv and GetProgramiv answer; the reported
// log length is used as the buffer size, and the renderer still cuts the log at its first NUL.
inline constexpr GLenum GL_FRAGMENT_SHADER = 0x8B30;
inline constexpr GLenum GL_VERTEX_SHADER = 0x8B31;
inline constexpr GLenum GL_COMPILE_STATUS = 0x8B81;
inline constexpr GLenum GL_LINK_STATUS = 0x8B82;
inline constexpr GLenum GL_INFO_LOG_LENGTH = 0x8B84;

// Binding point for BindFramebuffer (name 0 is the window), the attachment the off-screen texture
// goes on, and the status CheckFramebufferStatus must return before the target is drawn into.
inline constexpr GLenum GL_FRAMEBUFFER = 0x8D40;
inline constexpr GLenum GL_COLOR_ATTACHMENT0 = 0x8CE0;
inline constexpr GLenum GL_FRAMEBUFFER_COMPLETE = 0x8CD5;

// Every entry point the renderer calls: return type, name without the "gl"
// prefix, parameter list. The loader looks each up as "gl" + name.
#define GAMELOOP_GL_FUNCTIONS(X)                                                                  \
  X(GLenum, GetError, (void))                                                                     \
  X(void, GetIntegerv, (GLenum pname, GLint * data))                                              \
  X(void, Enable, (GLenum cap))                                                                   \
  X(void, Disable, (GLenum cap))                                                                  \
  X(void, BlendFuncSeparate, (GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha))    \
  X(void, Viewport, (GLint x, GLint y, GLsizei width, GLsizei height))                            \
  X(void, Scissor, (GLint x, GLint y, GLsizei width, GLsizei height))                             \
  X(void, ClearColor, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha))                  \
  X(void, Clear, (GLbitfield mask))                                                               \
  X(void, PixelStorei, (GLenum pname, GLint param))                                               \
  X(void, ReadPixels,                                                                             \
    (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels))  \
  X(void, Finish, (void))                                                                         \
  X(void, GenTextures, (GLsizei n, GLuint * textures))                                            \
  X(void, DeleteTextures, (GLsizei n, const GLuint* textures))                                    \
  X(void, BindTexture, (GLenum target, GLuint texture))                                           \
  X(void, ActiveTexture, (GLenum texture))                                                        \
  X(void, TexParameteri, (GLenum target, GLenum pname, GLint param))                              \
  X(void, TexImage2D,                                                                             \
    (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,             \
     GLint border, GLenum format, GLenum type, const void* pixels))                               \
  X(void, GenFramebuffers, (GLsizei n, GLuint * framebuffers))                                    \
  X(void, DeleteFramebuffers, (GLsizei n, const GLuint* framebuffers))                            \
  X(void, BindFramebuffer, (GLenum target, GLuint framebuffer))                                   \
  X(void, FramebufferTexture2D,                                                                   \
    (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level))            \
  X(GLenum, CheckFramebufferStatus, (GLenum target))                                              \
  X(void, GenBuffers, (GLsizei n, GLuint * buffers))                                              \
  X(void, DeleteBuffers, (GLsizei n, const GLuint* buffers))                                      \
  X(void, BindBuffer, (GLenum target, GLuint buffer))                                             \
  X(void, BufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage))           \
  X(void, GenVertexArrays, (GLsizei n, GLuint * arrays))                                          \
  X(void, DeleteVertexArrays, (GLsizei n, const GLuint* arrays))                                  \
  X(void, BindVertexArray, (GLuint array))                                                        \
  X(void, EnableVertexAttribArray, (GLuint index))                                                \
  X(void, VertexAttribPointer,                                                                    \
    (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,                 \
     const void* pointer))                                                                        \
  X(void, DrawArrays, (GLenum mode, GLint first, GLsizei count))                                  \
  X(GLuint, CreateShader, (GLenum type))                                                          \
  X(void, ShaderSource,                                                                           \
    (GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length))             \
  X(void, CompileShader, (GLuint shader))                                                         \
  X(void, GetShaderiv, (GLuint shader, GLenum pname, GLint * params))                             \
  X(void, GetShaderInfoLog, (GLuint shader, GLsizei bufSize, GLsizei * length, GLchar * infoLog)) \
  X(void, DeleteShader, (GLuint shader))                                                          \
  X(GLuint, CreateProgram, (void))                                                                \
  X(void, AttachShader, (GLuint program, GLuint shader))                                          \
  X(void, BindAttribLocation, (GLuint program, GLuint index, const GLchar* name))                 \
  X(void, LinkProgram, (GLuint program))                                                          \
  X(void, GetProgramiv, (GLuint program, GLenum pname, GLint * params))                           \
  X(void, GetProgramInfoLog,                                                                      \
    (GLuint program, GLsizei bufSize, GLsizei * length, GLchar * infoLog))                        \
  X(void, DeleteProgram, (GLuint program))                                                        \
  X(void, UseProgram, (GLuint program))                                                           \
  X(GLint, GetUniformLocation, (GLuint program, const GLchar* name))                              \
  X(void, Uniform1i, (GLint location, GLint v0))                                                  \
  X(void, Uniform1f, (GLint location, GLfloat v0))                                                \
  X(void, Uniform2f, (GLint location, GLfloat v0, GLfloat v1))                                    \
  X(void, Uniform4f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3))

// The entry points, called as gl.Clear(...). All null until loadLibrary fills them.
struct Functions {
// Turns one list entry into a member pointer, so X(void, Clear, (GLbitfield mask)) becomes void
// (*Clear)(GLbitfield mask) = nullptr; the parameter list keeps its parentheses so it can follow
// the name directly.
#define GAMELOOP_GL_DECLARE_POINTER(returnType, name, parameters) \
  returnType(*name) parameters = nullptr;
  // The same list drives the loader's lookups, so an entry added to it gets both a member here and
  // a "gl"-prefixed lookup, and a name the library lacks makes loading fail instead of leaving a
  // null member to be called; Functions holds only pointers and the renderer copies it by value.
  GAMELOOP_GL_FUNCTIONS(GAMELOOP_GL_DECLARE_POINTER)
#undef GAMELOOP_GL_DECLARE_POINTER
};

}  // namespace gameloop::gl
