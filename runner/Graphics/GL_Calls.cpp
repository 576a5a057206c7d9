#include "Graphics/GL_Calls.h"

#include <GLES3/gl3.h>

#include <cstring>
#include <vector>

namespace {

bool s_log = false;
bool s_gl = true;
bool s_draw = true;  // pixel-making calls reach GL (with s_gl)
std::vector<SGLCall> s_calls;
size_t s_dropped = 0;
GLuint s_nextName = 1;
const char* s_strings[4] = {};  // version, vendor, shading language, extensions
uint32_t s_directDraws = 0;      // GLC_ApplyPending calls

// Framebuffer binds reach GL only when something depends on them: a software
// rasteriser finishes all drawing queued for a framebuffer when another is
// bound, so a target set and reset around each small stamp would cost a whole
// flush per stamp although nothing is drawn elsewhere in between. The log
// still records every bind where it was asked for.
bool s_framebufferPending = false;
bool s_framebufferLazy = true;
GLuint s_framebufferWanted = 0;
// The binding GL holds, known from the last bind sent until code outside this
// layer may have bound its own (see GLC_ForgetHeldBoxes) or a delete may have
// unbound it; unknown, GL is asked.
bool s_framebufferKnown = false;
GLuint s_framebufferHeld = 0;

// The view port and the scissor box wait the same way: a target reset sets
// the display's, and the next stamp sets the surface's again, so between two
// stamps GL would see two changes of each that nothing draws under (each
// change makes the rasteriser set its bins up again).
struct SHeldBox {
    GLenum query;                              // the GL state that holds it
    void (*send)(GLint, GLint, GLsizei, GLsizei);
    bool pending = false;
    bool known = false;  // held is what GL holds
    GLint wanted[4] = {};
    GLint held[4] = {};

    void Want(GLint x, GLint y, GLsizei w, GLsizei h) {
        wanted[0] = x, wanted[1] = y, wanted[2] = w, wanted[3] = h;
        pending = true;
    }
    // A value GL holds already is not sent: the library re-validates the
    // drawable on every view port call, changed or not. What GL holds is
    // answered from what this layer last sent; GL is asked only after code
    // outside the layer may have set its own (the shells, a context made
    // anew or made current), which is when Forget is called.
    void Apply() {
        if (!pending) return;
        pending = false;
        if (!known) {
            glGetIntegerv(query, held);
            known = true;
        }
        if (memcmp(held, wanted, sizeof held) == 0) return;
        send(wanted[0], wanted[1], wanted[2], wanted[3]);
        memcpy(held, wanted, sizeof held);
        // GL refuses a negative size and keeps what it had: ask it next time.
        // (A size past its limit is clamped; sending it again would change nothing.)
        known = wanted[2] >= 0 && wanted[3] >= 0;
    }
    void Forget() { known = false; }
};
SHeldBox s_viewport{GL_VIEWPORT, glViewport}, s_scissor{GL_SCISSOR_BOX, glScissor};

// The attribute arrays wait too: every draw enables the arrays its layout
// feeds and disables them again after it, and the driver sets its vertex
// input up afresh whenever the enabled set changed since the last draw. So a
// draw hands GL only the difference between the set it wants and the set GL
// holds; arrays no draw wants are disabled before the next draw, so none is
// ever read through a stale pointer. Locations past the mask go at once.
constexpr GLuint kHeldArrays = 32;
uint32_t s_arraysWanted = 0, s_arraysHeld = 0;

void ApplyArrays() {
    const uint32_t changed = s_arraysWanted ^ s_arraysHeld;
    if (changed == 0) return;
    for (GLuint i = 0; i < kHeldArrays; ++i) {
        const uint32_t bit = 1u << i;
        if (!(changed & bit)) continue;
        if (s_arraysWanted & bit) glEnableVertexAttribArray(i);
        else glDisableVertexAttribArray(i);
    }
    s_arraysHeld = s_arraysWanted;
}

// The attribute pointers are held the same way: the batch hands every draw
// the same arrays (its one block, the same layout), and GL sets its vertex
// input up afresh at the next draw after any pointer call, changed or not. A
// pointer GL holds already, of the same format, address and bound buffer, is
// not sent again. Forgotten with the held arrays (a new context) and when a
// buffer a pointer reads from is deleted (its name may come back).
struct SHeldPointer {
    const void* pointer;
    GLuint buffer;
    GLint size;
    GLenum type;
    GLsizei stride;
    GLboolean normalised;
    bool held;
};
SHeldPointer s_pointers[kHeldArrays] = {};
GLuint s_arrayBuffer = 0;  // the GL_ARRAY_BUFFER binding as last asked for

void ForgetHeldPointers() {
    for (SHeldPointer& p : s_pointers) p.held = false;
}

// Inside a frame, a colour clear of part of the target (the scissor box) waits
// too: the room draw clears the window before its last drawing, and the
// application surface then lands on every pixel of it as a copy; on a
// software rasteriser such a partial clear is a full drawing pass. It reaches
// GL before anything that could depend on it or change what it would do (any
// draw, clear, read, copy, attachment or framebuffer change, the scissor, the
// clear colour, the colour mask, texture storage, the frame's end), and is
// dropped when a copy overwrites every pixel it would have set.
bool s_clearDeferral = false;
bool s_clearPending = false;
GLint s_clearBox[4] = {};

void ApplyClear() {
    if (!s_clearPending) return;
    s_clearPending = false;
    glClear(GL_COLOR_BUFFER_BIT);
}

// Caps that decide what a colour clear writes.
bool AffectsClear(GLenum cap) { return cap == GL_SCISSOR_TEST || cap == GL_DITHER || cap == 0x8C89 /* GL_RASTERIZER_DISCARD */; }

// Binds the framebuffer last asked for, unless GL has it bound already; then
// the view port and scissor box last asked for. A waiting clear goes first,
// onto the framebuffer and box it was asked for.
void ApplyFramebuffer() {
    ApplyClear();
    if (s_framebufferPending) {
        s_framebufferPending = false;
        if (!s_framebufferKnown) {
            GLint bound = 0;
            glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
            s_framebufferHeld = GLuint(bound);
            s_framebufferKnown = true;
        }
        if (s_framebufferHeld != s_framebufferWanted) {
            glBindFramebuffer(GL_FRAMEBUFFER, s_framebufferWanted);
            s_framebufferHeld = s_framebufferWanted;
        }
    }
    s_viewport.Apply();
    s_scissor.Apply();
}

void Note(const char* name, double a = 0, double b = 0, double c = 0, double d = 0) {
    if (!s_log) return;
    if (s_calls.size() >= kGLCallLogMax) {
        ++s_dropped;
        return;
    }
    if (s_calls.capacity() == 0) s_calls.reserve(256);
    s_calls.push_back(SGLCall{name, {a, b, c, d}});
}

// Locations a program answers while GL is off: the standard attributes and the
// built-in uniforms get distinct small numbers, other names none.
const char* const kFakeAttributes[] = {"in_Position", "in_Colour", "in_TextureCoord", "in_Normal"};

}  // namespace

void GLC_SetMode(bool log, bool passThrough) {
    if (s_gl) {
        ApplyFramebuffer();
        ApplyArrays();
    }
    s_framebufferPending = s_viewport.pending = s_scissor.pending = false;
    GLC_ForgetHeldBoxes();
    ForgetHeldPointers();
    s_log = log;
    s_gl = passThrough;
}
void GLC_SetDrawing(bool on) {
    if (s_gl && !on) ApplyClear();
    s_draw = on;
}
bool GLC_Drawing() { return s_draw; }
bool GLC_Logging() { return s_log; }
bool GLC_PassThrough() { return s_gl; }
const SGLCall* GLC_Log(size_t* count) {
    *count = s_calls.size();
    return s_calls.data();
}
size_t GLC_Dropped() { return s_dropped; }
void GLC_SetStrings(const char* version, const char* vendor, const char* glsl, const char* extensions) {
    s_strings[0] = version;
    s_strings[1] = vendor;
    s_strings[2] = glsl;
    s_strings[3] = extensions;
}
void GLC_ClearLog() {
    s_calls.clear();
    s_dropped = 0;
}
int GLC_Count(const char* name) {
    int n = 0;
    for (const SGLCall& c : s_calls) n += strcmp(c.name, name) == 0;
    return n;
}

#define GLC_PASS(call) \
    do {               \
        if (s_gl) call; \
    } while (0)
// For calls a waiting clear must reach GL before.
#define GLC_PASS_AFTER_CLEAR(call) \
    do {                           \
        if (s_gl) {                \
            ApplyClear();          \
            call;                  \
        }                          \
    } while (0)

void GLC_Enable(GLenum cap) {
    Note("glEnable", cap);
    if (AffectsClear(cap)) GLC_PASS_AFTER_CLEAR(glEnable(cap));
    else GLC_PASS(glEnable(cap));
}
void GLC_Disable(GLenum cap) {
    Note("glDisable", cap);
    if (AffectsClear(cap)) GLC_PASS_AFTER_CLEAR(glDisable(cap));
    else GLC_PASS(glDisable(cap));
}
void GLC_DepthMask(GLboolean on) { Note("glDepthMask", on); GLC_PASS(glDepthMask(on)); }
void GLC_DepthFunc(GLenum func) { Note("glDepthFunc", func); GLC_PASS(glDepthFunc(func)); }
void GLC_DepthRangef(GLfloat n, GLfloat f) { Note("glDepthRangef", n, f); GLC_PASS(glDepthRangef(n, f)); }
void GLC_BlendFuncSeparate(GLenum a, GLenum b, GLenum c, GLenum d) { Note("glBlendFuncSeparate", a, b, c, d); GLC_PASS(glBlendFuncSeparate(a, b, c, d)); }
void GLC_FrontFace(GLenum mode) { Note("glFrontFace", mode); GLC_PASS(glFrontFace(mode)); }
void GLC_ColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) { Note("glColorMask", r, g, b, a); GLC_PASS_AFTER_CLEAR(glColorMask(r, g, b, a)); }
void GLC_StencilOp(GLenum a, GLenum b, GLenum c) { Note("glStencilOp", a, b, c); GLC_PASS(glStencilOp(a, b, c)); }
void GLC_StencilFunc(GLenum f, GLint r, GLuint m) { Note("glStencilFunc", f, r, double(m)); GLC_PASS(glStencilFunc(f, r, m)); }
void GLC_StencilMask(GLuint m) { Note("glStencilMask", double(m)); GLC_PASS(glStencilMask(m)); }
namespace {
void WantBox(SHeldBox& box, const char* name, GLint x, GLint y, GLsizei w, GLsizei h) {
    Note(name, x, y, w, h);
    if (!s_gl) return;
    box.Want(x, y, w, h);
    if (!s_framebufferLazy) ApplyFramebuffer();
}
}  // namespace
void GLC_Viewport(GLint x, GLint y, GLsizei w, GLsizei h) { WantBox(s_viewport, "glViewport", x, y, w, h); }
void GLC_Scissor(GLint x, GLint y, GLsizei w, GLsizei h) { WantBox(s_scissor, "glScissor", x, y, w, h); }
void GLC_ApplyPendingState() {
    if (!s_gl) return;
    ApplyFramebuffer();
    ApplyArrays();
    GLC_ForgetHeldBoxes();  // the caller goes on to GL directly
}
void GLC_ForgetHeldBoxes() {
    s_framebufferKnown = false;
    s_viewport.Forget();
    s_scissor.Forget();
}
void GLC_ApplyPending() {
    ++s_directDraws;
    GLC_ApplyPendingState();
}
uint32_t GLC_DirectDrawCount() { return s_directDraws; }
void GLC_ForgetHeldArrays() {
    GLC_ForgetHeldBoxes();
    s_arraysWanted = s_arraysHeld = 0;
    ForgetHeldPointers();
    s_arrayBuffer = 0;
    if (!s_gl) return;
    GLint count = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &count);
    for (GLint i = 0; i < count; ++i) glDisableVertexAttribArray(GLuint(i));
}
void GLC_ClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { Note("glClearColor", r, g, b, a); GLC_PASS_AFTER_CLEAR(glClearColor(r, g, b, a)); }
void GLC_ClearDepthf(GLfloat d) { Note("glClearDepthf", d); GLC_PASS(glClearDepthf(d)); }
void GLC_ClearStencil(GLint s) { Note("glClearStencil", s); GLC_PASS(glClearStencil(s)); }
void GLC_Clear(GLbitfield mask) {
    Note("glClear", mask);
    if (!s_gl || !s_draw) return;
    ApplyFramebuffer();
    if (s_clearDeferral && mask == GL_COLOR_BUFFER_BIT && glIsEnabled(GL_SCISSOR_TEST)) {
        GLboolean channels[4] = {};
        glGetBooleanv(GL_COLOR_WRITEMASK, channels);
        if (channels[0] && channels[1] && channels[2] && channels[3]) {
            glGetIntegerv(GL_SCISSOR_BOX, s_clearBox);
            s_clearPending = true;
            return;
        }
    }
    glClear(mask);
}
void GLC_SetClearDeferral(bool on) {
    if (s_gl && !on) ApplyClear();
    s_clearDeferral = on;
}
void GLC_Flush() { Note("glFlush"); GLC_PASS_AFTER_CLEAR(glFlush()); }
void GLC_PixelStorei(GLenum n, GLint v) { Note("glPixelStorei", n, v); GLC_PASS(glPixelStorei(n, v)); }
void GLC_ReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* pixels) {
    Note("glReadPixels", x, y, w, h);
    if (!s_gl) return;
    ApplyFramebuffer();
    glReadPixels(x, y, w, h, format, type, pixels);
}
const char* GLC_GetString(GLenum name) {
    Note("glGetString", name);
    if (s_gl) return reinterpret_cast<const char*>(glGetString(name));
    switch (name) {
        case GL_VERSION: return s_strings[0];
        case GL_VENDOR: return s_strings[1];
        case GL_SHADING_LANGUAGE_VERSION: return s_strings[2];
        case GL_EXTENSIONS: return s_strings[3];
        default: return nullptr;
    }
}
void GLC_GetIntegerv(GLenum name, GLint* value) {
    Note("glGetIntegerv", name);
    if (!s_gl) return;
    ApplyFramebuffer();
    glGetIntegerv(name, value);
}
GLenum GLC_GetError() {
    Note("glGetError");
    return s_gl ? glGetError() : GLenum(GL_NO_ERROR);
}

void GLC_ActiveTexture(GLenum unit) { Note("glActiveTexture", unit); GLC_PASS(glActiveTexture(unit)); }
void GLC_GenTextures(GLsizei n, GLuint* names) {
    Note("glGenTextures", n);
    if (s_gl) glGenTextures(n, names);
    else for (GLsizei i = 0; i < n; ++i) names[i] = s_nextName++;
}
void GLC_DeleteTextures(GLsizei n, const GLuint* names) { Note("glDeleteTextures", n, n > 0 ? names[0] : 0); GLC_PASS_AFTER_CLEAR(glDeleteTextures(n, names)); }
void GLC_BindTexture(GLenum target, GLuint name) { Note("glBindTexture", target, name); GLC_PASS(glBindTexture(target, name)); }
void GLC_TexImage2D(GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border, GLenum format, GLenum type, const void* data) {
    Note("glTexImage2D", level, w, h, type);
    GLC_PASS_AFTER_CLEAR(glTexImage2D(target, level, internal, w, h, border, format, type, data));
}
void GLC_TexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, const void* data) {
    Note("glTexSubImage2D", x, y, w, h);
    GLC_PASS_AFTER_CLEAR(glTexSubImage2D(target, level, x, y, w, h, format, type, data));
}
void GLC_TexParameterf(GLenum target, GLenum name, GLfloat value) { Note("glTexParameterf", name, value); GLC_PASS(glTexParameterf(target, name, value)); }
void GLC_BindFramebuffer(GLenum target, GLuint name) {
    Note("glBindFramebuffer", name);
    if (!s_gl) return;
    if (target != GL_FRAMEBUFFER) {
        // The read binding alone decides nothing a waiting clear does.
        constexpr GLenum kRead = 0x8CA8;
        if (target != kRead || s_framebufferPending || s_viewport.pending || s_scissor.pending) ApplyFramebuffer();
        glBindFramebuffer(target, name);
        if (target != kRead) s_framebufferKnown = false;  // the draw binding is the one held
        return;
    }
    s_framebufferWanted = name;
    s_framebufferPending = true;
    if (!s_framebufferLazy) ApplyFramebuffer();
}
void GLC_SetLazyFramebufferBinds(bool lazy) {
    if (s_gl) {
        ApplyFramebuffer();
        ApplyArrays();
    }
    s_framebufferLazy = lazy;
}
void GLC_BlitFramebuffer(GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1, GLint dy1) {
    Note("glBlitFramebuffer", dx0, dy0, dx1, dy1);
    if (!s_gl || !s_draw) return;
    // A waiting clear of a box the copy covers whole, on the same target, is
    // overwritten by it: the copy writes every destination pixel.
    if (s_clearPending && !s_framebufferPending && !s_viewport.pending && !s_scissor.pending) {
        const GLint left = dx0 < dx1 ? dx0 : dx1, right = dx0 < dx1 ? dx1 : dx0;
        const GLint bottom = dy0 < dy1 ? dy0 : dy1, top = dy0 < dy1 ? dy1 : dy0;
        const GLint* b = s_clearBox;
        if (left <= b[0] && bottom <= b[1] && int64_t(b[0]) + b[2] <= right && int64_t(b[1]) + b[3] <= top) s_clearPending = false;
    }
    ApplyFramebuffer();
    glBlitFramebuffer(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}
void GLC_CompressedTexImage2D(GLenum target, GLint level, GLenum internal, GLsizei w, GLsizei h, GLint border, GLsizei size, const void* data) {
    Note("glCompressedTexImage2D", level, w, h, internal);
    GLC_PASS_AFTER_CLEAR(glCompressedTexImage2D(target, level, internal, w, h, border, size, data));
}
void GLC_GenFramebuffers(GLsizei n, GLuint* names) {
    Note("glGenFramebuffers", n);
    if (s_gl) glGenFramebuffers(n, names);
    else for (GLsizei i = 0; i < n; ++i) names[i] = s_nextName++;
}
void GLC_DeleteFramebuffers(GLsizei n, const GLuint* names) {
    Note("glDeleteFramebuffers", n);
    if (!s_gl) return;
    // Deleting the bound framebuffer binds the default one, as it would have
    // had the bind reached GL when asked.
    ApplyFramebuffer();
    glDeleteFramebuffers(n, names);
    s_framebufferKnown = false;
}
void GLC_FramebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level) {
    Note("glFramebufferTexture2D", attachment, texture);
    if (!s_gl) return;
    ApplyFramebuffer();
    glFramebufferTexture2D(target, attachment, textarget, texture, level);
}
GLenum GLC_CheckFramebufferStatus(GLenum target) {
    Note("glCheckFramebufferStatus");
    if (!s_gl) return GLenum(GL_FRAMEBUFFER_COMPLETE);
    ApplyFramebuffer();
    return glCheckFramebufferStatus(target);
}
void GLC_GenRenderbuffers(GLsizei n, GLuint* names) {
    Note("glGenRenderbuffers", n);
    if (s_gl) glGenRenderbuffers(n, names);
    else for (GLsizei i = 0; i < n; ++i) names[i] = s_nextName++;
}
void GLC_DeleteRenderbuffers(GLsizei n, const GLuint* names) { Note("glDeleteRenderbuffers", n); GLC_PASS_AFTER_CLEAR(glDeleteRenderbuffers(n, names)); }
void GLC_BindRenderbuffer(GLenum target, GLuint name) { Note("glBindRenderbuffer", name); GLC_PASS(glBindRenderbuffer(target, name)); }
void GLC_RenderbufferStorage(GLenum target, GLenum internal, GLsizei w, GLsizei h) {
    Note("glRenderbufferStorage", internal, w, h);
    GLC_PASS_AFTER_CLEAR(glRenderbufferStorage(target, internal, w, h));
}
void GLC_FramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum rbtarget, GLuint renderbuffer) {
    Note("glFramebufferRenderbuffer", attachment, renderbuffer);
    if (!s_gl) return;
    ApplyFramebuffer();
    glFramebufferRenderbuffer(target, attachment, rbtarget, renderbuffer);
}

void GLC_GenBuffers(GLsizei n, GLuint* names) {
    Note("glGenBuffers", n);
    if (s_gl) glGenBuffers(n, names);
    else for (GLsizei i = 0; i < n; ++i) names[i] = s_nextName++;
}
void GLC_DeleteBuffers(GLsizei n, const GLuint* names) {
    Note("glDeleteBuffers", n);
    if (!s_gl) return;
    for (GLsizei i = 0; i < n; ++i) {
        if (names[i] == 0) continue;
        // Deleting the bound buffer binds none, as GL does.
        if (names[i] == s_arrayBuffer) s_arrayBuffer = 0;
        for (SHeldPointer& p : s_pointers)
            if (p.buffer == names[i]) p.held = false;
    }
    glDeleteBuffers(n, names);
}
void GLC_BindBuffer(GLenum target, GLuint name) {
    Note("glBindBuffer", target, name);
    if (!s_gl) return;
    if (target == GL_ARRAY_BUFFER) s_arrayBuffer = name;
    glBindBuffer(target, name);
}
void GLC_BufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    Note("glBufferData", double(size), usage);
    GLC_PASS(glBufferData(target, size, data, usage));
}

void GLC_EnableVertexAttribArray(GLuint i) {
    Note("glEnableVertexAttribArray", i);
    if (!s_gl) return;
    if (i >= kHeldArrays) {
        glEnableVertexAttribArray(i);
        return;
    }
    s_arraysWanted |= 1u << i;
    if (!s_framebufferLazy) ApplyArrays();
}
void GLC_DisableVertexAttribArray(GLuint i) {
    Note("glDisableVertexAttribArray", i);
    if (!s_gl) return;
    if (i >= kHeldArrays) {
        glDisableVertexAttribArray(i);
        return;
    }
    s_arraysWanted &= ~(1u << i);
    if (!s_framebufferLazy) ApplyArrays();
}
void GLC_VertexAttribPointer(GLuint i, GLint size, GLenum type, GLboolean normalised, GLsizei stride, const void* pointer) {
    Note("glVertexAttribPointer", i, size, type, stride);
    if (!s_gl) return;
    if (i < kHeldArrays) {
        SHeldPointer& held = s_pointers[i];
        if (held.held && held.pointer == pointer && held.buffer == s_arrayBuffer && held.size == size && held.type == type &&
            held.stride == stride && held.normalised == normalised)
            return;
        held = SHeldPointer{pointer, s_arrayBuffer, size, type, stride, normalised, true};
    }
    glVertexAttribPointer(i, size, type, normalised, stride, pointer);
}
void GLC_DrawArrays(GLenum mode, GLint first, GLsizei count) {
    Note("glDrawArrays", mode, first, count);
    if (!s_gl || !s_draw) return;
    ApplyFramebuffer();
    ApplyArrays();
    glDrawArrays(mode, first, count);
}

GLuint GLC_CreateShader(GLenum stage) {
    Note("glCreateShader", stage);
    return s_gl ? glCreateShader(stage) : s_nextName++;
}
void GLC_ShaderSource(GLuint shader, const char* source) {
    Note("glShaderSource", shader);
    GLC_PASS(glShaderSource(shader, 1, &source, nullptr));
}
void GLC_CompileShader(GLuint shader) { Note("glCompileShader", shader); GLC_PASS(glCompileShader(shader)); }
void GLC_GetShaderiv(GLuint shader, GLenum name, GLint* value) {
    Note("glGetShaderiv", shader, name);
    if (s_gl) glGetShaderiv(shader, name, value);
    else *value = name == GL_COMPILE_STATUS ? GL_TRUE : 0;
}
void GLC_GetShaderInfoLog(GLuint shader, GLsizei size, char* log) {
    Note("glGetShaderInfoLog", shader);
    if (s_gl) glGetShaderInfoLog(shader, size, nullptr, log);
    else if (size > 0) log[0] = 0;
}
void GLC_DeleteShader(GLuint shader) { Note("glDeleteShader", shader); GLC_PASS(glDeleteShader(shader)); }
GLuint GLC_CreateProgram() {
    Note("glCreateProgram");
    return s_gl ? glCreateProgram() : s_nextName++;
}
void GLC_AttachShader(GLuint program, GLuint shader) { Note("glAttachShader", program, shader); GLC_PASS(glAttachShader(program, shader)); }
void GLC_LinkProgram(GLuint program) { Note("glLinkProgram", program); GLC_PASS(glLinkProgram(program)); }
void GLC_GetProgramiv(GLuint program, GLenum name, GLint* value) {
    Note("glGetProgramiv", program, name);
    if (s_gl) glGetProgramiv(program, name, value);
    else *value = name == GL_LINK_STATUS ? GL_TRUE : 0;
}
void GLC_GetProgramInfoLog(GLuint program, GLsizei size, char* log) {
    Note("glGetProgramInfoLog", program);
    if (s_gl) glGetProgramInfoLog(program, size, nullptr, log);
    else if (size > 0) log[0] = 0;
}
void GLC_DeleteProgram(GLuint program) { Note("glDeleteProgram", program); GLC_PASS(glDeleteProgram(program)); }
void GLC_UseProgram(GLuint program) { Note("glUseProgram", program); GLC_PASS(glUseProgram(program)); }
GLint GLC_GetAttribLocation(GLuint program, const char* name) {
    if (s_gl) return glGetAttribLocation(program, name);
    for (int i = 0; i < 4; ++i)
        if (strcmp(name, kFakeAttributes[i]) == 0) return i;
    return -1;
}
GLint GLC_GetUniformLocation(GLuint program, const char* name) {
    if (s_gl) return glGetUniformLocation(program, name);
    // Every built-in uniform name answers a location of its own.
    return strncmp(name, "vn_", 3) == 0 || strncmp(name, "u_LightEnv", 10) == 0 ? GLint(strlen(name) + 16 * (name[3] & 7)) : -1;
}
void GLC_GetActiveUniform(GLuint program, GLuint index, GLsizei size, GLint* arraySize, GLenum* type, char* name) {
    if (s_gl) {
        glGetActiveUniform(program, index, size, nullptr, arraySize, type, name);
        return;
    }
    *arraySize = 0;
    *type = 0;
    if (size > 0) name[0] = 0;
}
void GLC_Uniform1i(GLint location, GLint v) { Note("glUniform1i", location, v); GLC_PASS(glUniform1i(location, v)); }
void GLC_Uniform1f(GLint location, GLfloat v) { Note("glUniform1f", location, v); GLC_PASS(glUniform1f(location, v)); }
void GLC_UniformFloatV(GLint location, int components, GLsizei count, const GLfloat* v) {
    static const char* const names[] = {"glUniform1fv", "glUniform2fv", "glUniform3fv", "glUniform4fv"};
    if (components < 1 || components > 4) return;
    Note(names[components - 1], location, count, v[0], components > 1 ? v[1] : 0);
    if (!s_gl) return;
    switch (components) {
        case 1: glUniform1fv(location, count, v); break;
        case 2: glUniform2fv(location, count, v); break;
        case 3: glUniform3fv(location, count, v); break;
        default: glUniform4fv(location, count, v); break;
    }
}
void GLC_UniformIntV(GLint location, int components, GLsizei count, const GLint* v) {
    static const char* const names[] = {"glUniform1iv", "glUniform2iv", "glUniform3iv", "glUniform4iv"};
    if (components < 1 || components > 4) return;
    Note(names[components - 1], location, count, v[0]);
    if (!s_gl) return;
    switch (components) {
        case 1: glUniform1iv(location, count, v); break;
        case 2: glUniform2iv(location, count, v); break;
        case 3: glUniform3iv(location, count, v); break;
        default: glUniform4iv(location, count, v); break;
    }
}
void GLC_UniformMatrixV(GLint location, int columns, GLsizei count, const GLfloat* v) {
    static const char* const names[] = {"glUniformMatrix2fv", "glUniformMatrix3fv", "glUniformMatrix4fv"};
    if (columns < 2 || columns > 4) return;
    Note(names[columns - 2], location, count);
    if (!s_gl) return;
    switch (columns) {
        case 2: glUniformMatrix2fv(location, count, GL_FALSE, v); break;
        case 3: glUniformMatrix3fv(location, count, GL_FALSE, v); break;
        default: glUniformMatrix4fv(location, count, GL_FALSE, v); break;
    }
}
