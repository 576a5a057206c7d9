#include "Graphics/Graphics_HeadlessGL.h"

#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Graphics/GL_Calls.h"
#include "Platform/DebugConsole.h"

namespace {
// Every context opens the one surfaceless display, and EGL keeps no count of
// its initialisations: terminating it ends every context on it. So the display
// is terminated only when the last open context closes, and a context closing
// hands the thread back to the context that was current when it opened, if
// that one is still open (a test or tool may open a context of its own while
// the game's or a fixture's is in use).
int s_openOnDisplay = 0;
std::vector<EGLContext> s_liveContexts;
}  // namespace

void GL_KeepLargeBlocks() {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
}

bool CHeadlessContext::Fail(const char* step) {
    g_pDebugConsole->Output("Headless GL: %s failed (EGL error 0x%x)\n", step, unsigned(eglGetError()));
    Close();
    return false;
}

// The software rasteriser draws on the thread that calls GL, with no threads
// of its own. With rasteriser threads, a thread finishing a frame signals the
// frame's fence (lock, count, wake, unlock) while the drawing thread, seeing
// the count without taking the lock, may already free the fence: the thread
// then wakes through a freed condition and unlocks a freed mutex, writing a
// zero into a block the allocator has taken back. Under load that damaged the
// heap now and then (the allocator later stopped on its own broken lists).
// On the frames the runner draws here (phone and tablet) the hand-offs gained
// nothing measurable. A count the user set is theirs and stays; the one set
// here is taken back on closing.
void CHeadlessContext::ChooseRasteriserThreads() {
    if (getenv("LP_NUM_THREADS")) return;
    setenv("LP_NUM_THREADS", "0", 0);
    m_choseThreads = true;
}

void CHeadlessContext::ForgetRasteriserThreads() {
    if (m_choseThreads) unsetenv("LP_NUM_THREADS");
    m_choseThreads = false;
}

bool CHeadlessContext::Open(int width, int height) {
    Close();
    ChooseRasteriserThreads();
    // Mapping them afresh per draw costs more than the drawing.
    GL_KeepLargeBlocks();
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return Fail("eglGetPlatformDisplayEXT lookup");
    m_display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (m_display == EGL_NO_DISPLAY) return Fail("eglGetPlatformDisplayEXT");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(m_display, &major, &minor)) {
        m_display = EGL_NO_DISPLAY;  // nothing to terminate
        return Fail("eglInitialize");
    }
    ++s_openOnDisplay;
    m_previous = eglGetCurrentContext();
    // No surface is made, so any surface type will do (the default asks for windows).
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(m_display, configAttributes, &config, 1, &count) || count < 1) return Fail("eglChooseConfig");
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return Fail("eglBindAPI");
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    m_context = eglCreateContext(m_display, config, EGL_NO_CONTEXT, contextAttributes);
    if (m_context == EGL_NO_CONTEXT) return Fail("eglCreateContext");
    s_liveContexts.push_back(m_context);
    if (!eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context)) return Fail("eglMakeCurrent");

    m_width = width;
    m_height = height;
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glGenRenderbuffers(1, &m_colour);
    glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
    glGenRenderbuffers(1, &m_depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthStencil);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        g_pDebugConsole->Output("Headless GL: framebuffer incomplete (0x%x)\n", unsigned(status));
        Close();
        return false;
    }
    glViewport(0, 0, width, height);
    GLC_ForgetHeldBoxes();  // another context's, and set here behind the layer
    return true;
}

bool CHeadlessContext::MakeCurrent() {
    if (m_context == EGL_NO_CONTEXT || !eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context)) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    GLC_ForgetHeldBoxes();
    return true;
}

void CHeadlessContext::Close() {
    if (m_display != EGL_NO_DISPLAY) {
        if (m_context != EGL_NO_CONTEXT && eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context)) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            if (m_framebuffer) glDeleteFramebuffers(1, &m_framebuffer);
            if (m_colour) glDeleteRenderbuffers(1, &m_colour);
            if (m_depthStencil) glDeleteRenderbuffers(1, &m_depthStencil);
        }
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (m_context != EGL_NO_CONTEXT) {
            eglDestroyContext(m_display, m_context);
            s_liveContexts.erase(std::remove(s_liveContexts.begin(), s_liveContexts.end(), m_context), s_liveContexts.end());
        }
        if (--s_openOnDisplay <= 0) {
            s_openOnDisplay = 0;
            eglTerminate(m_display);
            eglReleaseThread();
        } else if (m_previous != EGL_NO_CONTEXT &&
                   std::find(s_liveContexts.begin(), s_liveContexts.end(), m_previous) != s_liveContexts.end()) {
            // Its framebuffer binding is its own state and comes back with it.
            eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_previous);
        }
    }
    GLC_ForgetHeldBoxes();  // the context current now, if any, holds its own
    m_framebuffer = m_colour = m_depthStencil = 0;
    m_width = m_height = 0;
    m_context = EGL_NO_CONTEXT;
    m_previous = EGL_NO_CONTEXT;
    m_display = EGL_NO_DISPLAY;
    ForgetRasteriserThreads();
}
