// An off-screen OpenGL ES 2 context: an EGL pbuffer surface on Mesa's
// surfaceless platform. Every EGL handle it makes is released by Close or the
// destructor, on every path.
#pragma once
#include <EGL/egl.h>

class CHeadlessContext {
public:
    CHeadlessContext() = default;
    ~CHeadlessContext() { Close(); }
    CHeadlessContext(const CHeadlessContext&) = delete;
    CHeadlessContext& operator=(const CHeadlessContext&) = delete;

    // A width x height RGBA8 pbuffer with a GL ES 2 context, made current. False
    // (with a line on the debug console and nothing left open) when EGL refuses.
    bool Open(int width, int height);
    void Close();
    bool MakeCurrent();
    bool IsOpen() const { return m_context != EGL_NO_CONTEXT; }

private:
    bool Fail(const char* step);

    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLSurface m_surface = EGL_NO_SURFACE;
    EGLContext m_context = EGL_NO_CONTEXT;
};
