// An off-screen OpenGL ES 2 context: EGL on Mesa's surfaceless platform, made
// current without a surface, drawing into a framebuffer object of its own
// (RGBA8 colour, packed 24-bit depth and 8-bit stencil). Headless runs and the
// runner's pixel tests draw through it. Every EGL and GL object it makes is
// released by Close or the destructor, on every path. Contexts may be open
// side by side; closing one makes current again the one that was current when
// it opened, and the last one closing ends the display. Unless LP_NUM_THREADS
// is set, the software rasteriser draws on the calling thread, with no threads
// of its own, while the context is open.
#pragma once
#include <EGL/egl.h>

#include <cstdint>

// Keeps the C allocator's large blocks in the process instead of mapping each
// one afresh: the software rasteriser takes large scratch blocks for every
// draw, and a decoded texture page is freed right after its upload, so each
// would otherwise be mapped, faulted in and unmapped again. Every context that
// may draw through that rasteriser (this one, a window's) asks for it first.
void GL_KeepLargeBlocks();

class CHeadlessContext {
public:
    CHeadlessContext() = default;
    ~CHeadlessContext() { Close(); }
    CHeadlessContext(const CHeadlessContext&) = delete;
    CHeadlessContext& operator=(const CHeadlessContext&) = delete;

    // A width x height target with a GL ES 2 context, made current with the
    // framebuffer bound and the view port covering it. False (with a line on
    // the debug console and nothing left open) when EGL or GL refuses.
    bool Open(int width, int height);
    void Close();
    // Makes the context current again and binds its framebuffer.
    bool MakeCurrent();
    bool IsOpen() const { return m_context != EGL_NO_CONTEXT; }
    uint32_t Framebuffer() const { return m_framebuffer; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    bool Fail(const char* step);
    void ChooseRasteriserThreads();
    void ForgetRasteriserThreads();

    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLContext m_context = EGL_NO_CONTEXT;
    EGLContext m_previous = EGL_NO_CONTEXT;  // current when this one opened
    uint32_t m_framebuffer = 0;
    uint32_t m_colour = 0;
    uint32_t m_depthStencil = 0;
    int m_width = 0, m_height = 0;
    bool m_choseThreads = false;  // LP_NUM_THREADS is this context's choice
};
