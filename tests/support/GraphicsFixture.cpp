#include "GraphicsFixture.h"

#include <cstdlib>

#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_HeadlessGL.h"
#include "Graphics/Graphics_Text.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Graphics/Graphics_VertexFormat.h"
#include "Platform/MemoryManager.h"

namespace {
CHeadlessContext* s_context = nullptr;
// Whether the device is up on the real context (not on the call log): tests of
// both kinds share a process, so each start brings up the one it needs.
bool s_onRealContext = false;

// The text fallback font holds its texture by table index, and a device
// start empties the table: a fallback an earlier test left would later free
// whatever texture took its index (the white one, at the next start). It is
// given back while its index is still its own.
void ForgetTextFallback() { GR_Text_Shutdown(); }

void BringUpOnRealContext() {
    GLC_SetMode(false, true);
    GR_SetDisplaySize(kTestDisplayWidth, kTestDisplayHeight);
    TexturesM_SetBaseFramebuffer(s_context->Framebuffer(), s_context->Width(), s_context->Height());
    GR_D3D_Init(nullptr, kTestDisplayWidth, kTestDisplayHeight, 0);
    s_onRealContext = true;
}

// At process end the graphics core gives back what it holds (the program
// table, the white and default textures, the formats, the overlay's font),
// and the shared context closes after it.
void ReleaseGraphics() {
    GR_ReleaseGL();
    GR_Shutdown();
    VertexFormat_FreeAll();
    delete s_context;
    s_context = nullptr;
}

void ReleaseAtExit() {
    static bool registered = false;
    if (!registered) std::atexit(ReleaseGraphics);
    registered = true;
}
}  // namespace

void GraphicsLog_Start() {
    ReleaseAtExit();
    ForgetTextFallback();
    // The real context's objects go back to it before the device moves to the log.
    if (s_onRealContext) GR_ReleaseGL();
    s_onRealContext = false;
    GLC_SetMode(true, false);
    GR_SetDisplaySize(kTestDisplayWidth, kTestDisplayHeight);
    GR_D3D_Init(nullptr, kTestDisplayWidth, kTestDisplayHeight, 0);
    GR_Batch_Flush();  // start-up's state reaches GL
    // Memory for a few thousand vertices, so that small batches are never cut short.
    GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, nullptr, 36, 2000);
    GR_Batch_Reset();
    GLC_ClearLog();
}

std::vector<std::string> GraphicsLog_Names() {
    size_t n = 0;
    const SGLCall* calls = GLC_Log(&n);
    std::vector<std::string> names;
    for (size_t i = 0; i < n; ++i) names.emplace_back(calls[i].name);
    return names;
}

bool GraphicsGL_Open() {
    static bool tried = false;
    if (tried) {
        if (!s_context) return false;
        // A test that switched GL off or shut the device down itself leaves it
        // on the log or down: it is brought up on the real context again.
        if (!s_onRealContext || !GLC_PassThrough() || !GR_GLDeviceUp) {
            ForgetTextFallback();
            if (GR_GLDeviceUp) GR_ReleaseGL();  // the log's stand-in objects, before real ones are made
            BringUpOnRealContext();
        }
        return true;
    }
    tried = true;
    ReleaseAtExit();
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    auto* c = new CHeadlessContext;
    if (!c->Open(kTestDisplayWidth, kTestDisplayHeight)) {
        delete c;
        return false;
    }
    s_context = c;
    ForgetTextFallback();
    if (GR_GLDeviceUp) GR_ReleaseGL();  // brought up on the call log first
    BringUpOnRealContext();
    return true;
}

uint32_t GraphicsGL_Pixel(int x, int y) { return GR_GetPixel(x, y); }

