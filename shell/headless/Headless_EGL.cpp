/*
 * Opens and tears down an off-screen GL ES 2 context. Open finds the surfaceless-platform display
 * entry point, initializes EGL, picks an RGBA8 config with 24-bit depth and 8-bit stencil, then
 * makes a pbuffer of the requested size and a context, and makes them current. Each failed step
 * goes through Fail, which logs the EGL error and calls Close, so a false return leaves no handle
 * open. Close releases whatever exists and resets all three handles, so repeated calls do nothing
 * further.
 */
#include "headless/Headless_EGL.h"

#include <EGL/eglext.h>

#include "Platform/DebugConsole.h"

bool CHeadlessContext::Fail(const char* step) {
    g_pDebugConsole->Output("Headless GL: %s failed (EGL error 0x%x)\n", step, unsigned(eglGetError()));
    Close();
    return false;
}

bool CHeadlessContext::Open(int width, int height) {
    // Close first, so reopening releases the previous display, surface and context.
    Close();
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return Fail("eglGetPlatformDisplayEXT lookup");
    m_display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (m_display == EGL_NO_DISPLAY) return Fail("eglGetPlatformDisplayEXT");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(m_display, &major, &minor)) {
        m_display = EGL_NO_DISPLAY;  // nothing to terminate
        return Fail("eglInitialize");
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE,     8,               EGL_GREEN_SIZE,      8,
                                       EGL_BLUE_SIZE,    8,               EGL_ALPHA_SIZE,      8,
                                       EGL_DEPTH_SIZE,   24,              EGL_STENCIL_SIZE,    8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Only one config is asked for. eglChooseConfig can succeed with no match, so count < 1 is
    // treated as a failure too.
    if (!eglChooseConfig(m_display, configAttributes, &config, 1, &count) || count < 1) return Fail("eglChooseConfig");
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    m_surface = eglCreatePbufferSurface(m_display, config, surfaceAttributes);
    if (m_surface == EGL_NO_SURFACE) return Fail("eglCreatePbufferSurface");
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return Fail("eglBindAPI");
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    m_context = eglCreateContext(m_display, config, EGL_NO_CONTEXT, contextAttributes);
    if (m_context == EGL_NO_CONTEXT) return Fail("eglCreateContext");
    if (!MakeCurrent()) return Fail("eglMakeCurrent");
    return true;
}

bool CHeadlessContext::MakeCurrent() {
    // Without a context there is nothing to bind, so this returns false before Open succeeds or
    // after Close.
    return m_context != EGL_NO_CONTEXT && eglMakeCurrent(m_display, m_surface, m_surface, m_context);
}

void CHeadlessContext::Close() {
    if (m_display != EGL_NO_DISPLAY) {
        // Unbind first, so the context and surface are no longer current on this thread when they
        // are destroyed.
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (m_context != EGL_NO_CONTEXT) eglDestroyContext(m_display, m_context);
        if (m_surface != EGL_NO_SURFACE) eglDestroySurface(m_display, m_surface);
        eglTerminate(m_display);
        eglReleaseThread();
    }
    m_context = EGL_NO_CONTEXT;
    m_surface = EGL_NO_SURFACE;
    m_display = EGL_NO_DISPLAY;
}
