// The one road from the graphics core to OpenGL ES 2. Every GL call of the
// runner goes through these wrappers, so a test (or a benchmark) can switch GL
// off and read a bounded log of the calls instead, or keep GL and log besides.
#pragma once
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstddef>
#include <cstdint>

struct SGLCall {
    const char* name;  // "glEnable", ...
    double args[4];    // integer and float arguments in call order (first four)
};

// log: record calls (at most kGLCallLogMax, later ones only counted);
// passThrough: hand them to GL. Default: no log, GL on. With GL off, the
// object makers answer fresh names, statuses answer success and queries answer
// nothing, so the whole core runs without a context.
constexpr size_t kGLCallLogMax = 8192;
void GLC_SetMode(bool log, bool passThrough);
// Off: the calls that only put pixels on a target (draws, clears, copies
// between framebuffers) are logged but not handed to GL, while everything
// else (textures, buffers, programs, state) still is, so drawing can come
// back at any frame with every object GL has made meanwhile. A run whose
// pixels nobody looks at costs the rasteriser nothing. Default: on.
void GLC_SetDrawing(bool on);
bool GLC_Drawing();
bool GLC_Logging();
bool GLC_PassThrough();
const SGLCall* GLC_Log(size_t* count);
size_t GLC_Dropped();
void GLC_ClearLog();
// Number of logged calls of that name.
int GLC_Count(const char* name);
// What glGetString answers while GL is off (null: nothing), so a test can
// stand in for a device: version, vendor, shading language and extensions.
void GLC_SetStrings(const char* version, const char* vendor, const char* glsl, const char* extensions);
// Framebuffer binds, view ports and scissor boxes are passed to GL when a
// call depends on them (a draw, a clear, a read, an attachment, a query), not
// when asked; off, each goes at once (a test compares the two).
void GLC_SetLazyFramebufferBinds(bool lazy);
// Attribute arrays enabled and disabled around each draw reach GL at the
// next draw, as the difference to what GL holds (with the binds: off, at once).
// Hands GL what waits, for code about to call GL directly (the shells). The
// direct calls may put pixels anywhere, so what the graphics core knows of any
// target's pixels (to leave out clears and draws that change none) is dropped;
// the binding, view port and scissor box are asked of GL again before they are
// next compared.
void GLC_ApplyPending();
// The same for code that only binds a framebuffer or sets state directly and
// draws nothing: what is known of pixels stays.
void GLC_ApplyPendingState();
// Counts the hand-overs to direct calls that may draw; knowledge of pixels
// older than the count's last change is stale.
uint32_t GLC_DirectDrawCount();
// The framebuffer binding, view port and scissor box that GL holds are known
// here from what was last sent, so a draw needs no query; code that sets them
// behind this layer (a shell binding its screen, a context made or made
// current) forgets them, and GL is asked once again.
void GLC_ForgetHeldBoxes();
// On (for a frame): a colour clear of the scissor box waits until something
// depends on it, and a framebuffer copy covering the box drops it. Off hands
// a waiting clear to GL.
void GLC_SetClearDeferral(bool on);
// A context made anew holds no enabled arrays: every array is disabled and
// nothing is taken as held, the boxes neither (the device set-up calls this).
void GLC_ForgetHeldArrays();

void GLC_Enable(GLenum cap);
void GLC_Disable(GLenum cap);
void GLC_DepthMask(GLboolean on);
void GLC_DepthFunc(GLenum func);
void GLC_DepthRangef(GLfloat n, GLfloat f);
void GLC_BlendFuncSeparate(GLenum srcRGB, GLenum dstRGB, GLenum srcA, GLenum dstA);
void GLC_FrontFace(GLenum mode);
void GLC_ColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a);
void GLC_StencilOp(GLenum fail, GLenum zfail, GLenum zpass);
void GLC_StencilFunc(GLenum func, GLint ref, GLuint mask);
void GLC_StencilMask(GLuint mask);
void GLC_Viewport(GLint x, GLint y, GLsizei w, GLsizei h);
void GLC_Scissor(GLint x, GLint y, GLsizei w, GLsizei h);
void GLC_ClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void GLC_ClearDepthf(GLfloat d);
void GLC_ClearStencil(GLint s);
void GLC_Clear(GLbitfield mask);
void GLC_Flush();
void GLC_PixelStorei(GLenum name, GLint value);
void GLC_ReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* pixels);
const char* GLC_GetString(GLenum name);
void GLC_GetIntegerv(GLenum name, GLint* value);
GLenum GLC_GetError();

void GLC_ActiveTexture(GLenum unit);
void GLC_GenTextures(GLsizei n, GLuint* names);
void GLC_DeleteTextures(GLsizei n, const GLuint* names);
void GLC_BindTexture(GLenum target, GLuint name);
void GLC_TexImage2D(GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border, GLenum format, GLenum type, const void* data);
void GLC_TexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, const void* data);
void GLC_TexParameterf(GLenum target, GLenum name, GLfloat value);
void GLC_BindFramebuffer(GLenum target, GLuint name);
// Colour only, nearest, from the read to the draw framebuffer (GL ES 3 and
// later). The source rectangle lies inside the read framebuffer, so every
// destination pixel is written.
void GLC_BlitFramebuffer(GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1, GLint dy1);
void GLC_CompressedTexImage2D(GLenum target, GLint level, GLenum internal, GLsizei w, GLsizei h, GLint border, GLsizei size, const void* data);
void GLC_GenFramebuffers(GLsizei n, GLuint* names);
void GLC_DeleteFramebuffers(GLsizei n, const GLuint* names);
void GLC_FramebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level);
GLenum GLC_CheckFramebufferStatus(GLenum target);
void GLC_GenRenderbuffers(GLsizei n, GLuint* names);
void GLC_DeleteRenderbuffers(GLsizei n, const GLuint* names);
void GLC_BindRenderbuffer(GLenum target, GLuint name);
void GLC_RenderbufferStorage(GLenum target, GLenum internal, GLsizei w, GLsizei h);
void GLC_FramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum rbtarget, GLuint renderbuffer);

void GLC_GenBuffers(GLsizei n, GLuint* names);
void GLC_DeleteBuffers(GLsizei n, const GLuint* names);
void GLC_BindBuffer(GLenum target, GLuint name);
void GLC_BufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage);

void GLC_EnableVertexAttribArray(GLuint index);
void GLC_DisableVertexAttribArray(GLuint index);
void GLC_VertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalised, GLsizei stride, const void* pointer);
void GLC_DrawArrays(GLenum mode, GLint first, GLsizei count);

GLuint GLC_CreateShader(GLenum stage);
void GLC_ShaderSource(GLuint shader, const char* source);
void GLC_CompileShader(GLuint shader);
void GLC_GetShaderiv(GLuint shader, GLenum name, GLint* value);
void GLC_GetShaderInfoLog(GLuint shader, GLsizei size, char* log);
void GLC_DeleteShader(GLuint shader);
GLuint GLC_CreateProgram();
void GLC_AttachShader(GLuint program, GLuint shader);
void GLC_LinkProgram(GLuint program);
void GLC_GetProgramiv(GLuint program, GLenum name, GLint* value);
void GLC_GetProgramInfoLog(GLuint program, GLsizei size, char* log);
void GLC_DeleteProgram(GLuint program);
void GLC_UseProgram(GLuint program);
GLint GLC_GetAttribLocation(GLuint program, const char* name);
GLint GLC_GetUniformLocation(GLuint program, const char* name);
void GLC_GetActiveUniform(GLuint program, GLuint index, GLsizei size, GLint* arraySize, GLenum* type, char* name);
void GLC_Uniform1i(GLint location, GLint v);
void GLC_Uniform1f(GLint location, GLfloat v);
void GLC_UniformFloatV(GLint location, int components, GLsizei count, const GLfloat* v);  // glUniform1fv..4fv
void GLC_UniformIntV(GLint location, int components, GLsizei count, const GLint* v);      // glUniform1iv..4iv
void GLC_UniformMatrixV(GLint location, int columns, GLsizei count, const GLfloat* v);    // glUniformMatrix2fv..4fv
