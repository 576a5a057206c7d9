// vertex_submit of a 16,383-vertex triangle list of 24-byte vertices through
// the call entry, with GL switched to its call log (the submit's own cost).
#include <benchmark/benchmark.h>

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_VertexBuffer.h"
#include "Graphics/Graphics_VertexFormat.h"

namespace {

// Looks the builtin up by name and runs it with no self or other instance, returning the result's
// real part as an int; the format and buffer handles below come back this way.
int Call(const char* name, int argc, SValue** args) {
    int index = -1;
    Function_Find(name, &index);
    SValue result;
    VM_CallBuiltin(nullptr, nullptr, result, argc, index, args);
    return int(result.real);
}

void BM_VertexSubmit16383(benchmark::State& state) {
    g_GRDrawLogOn = false;
    // From here GL calls go to the call log instead of a device, so each pass can count its
    // glDrawArrays; GLC_SetMode(false, true) at the end switches this back.
    GLC_SetMode(true, false);
    GR_SetDisplaySize(320, 568);
    GR_D3D_Init(nullptr, 320, 568, 0);
    // The builtin table is freed and refilled with just the vertex-format and vertex functions
    // before any name is looked up.
    Function_Free();
    VertexFormat_RegisterFunctions();
    Vertex_RegisterFunctions();
    Call("vertex_format_begin", 0, nullptr);
    Call("vertex_format_add_position_3d", 0, nullptr);
    Call("vertex_format_add_colour", 0, nullptr);
    Call("vertex_format_add_texcoord", 0, nullptr);
    SValue format = SValue::Real(Call("vertex_format_end", 0, nullptr));
    // 16,383 vertices make 5,461 triangles; the source buffer's used size is set to 16,383 * 24 =
    // 393,192 bytes so the whole of it is taken as vertices.
    const int n = 16383;
    const int data = Buffer_Create(n * 24, 0, 1);
    Buffer_Get(data)->SetUsedSize(n * 24);
    SValue source = SValue::Real(data);
    SValue* fromArgs[2] = {&source, &format};
    SValue buffer = SValue::Real(Call("vertex_create_buffer_from_buffer", 2, fromArgs));
    SValue kind = SValue::Real(GR_PRIM_TRIANGLELIST), texture = SValue::Real(-1);
    SValue* args[3] = {&buffer, &kind, &texture};
    // Looked up once outside the loop, so a pass times the call entry and the submit, not the name
    // search.
    int submit = -1;
    Function_Find("vertex_submit", &submit);
    int draws = 0;
    for (auto _ : state) {
        SValue result;
        VM_CallBuiltin(nullptr, nullptr, result, 3, submit, args);
        // The flush pushes the batched draw into the log within this pass; clearing the log after
        // counting keeps it from growing across iterations.
        GR_Batch_Flush();
        draws += GLC_Count("glDrawArrays");
        GLC_ClearLog();
    }
    // The buffer's vertex count, or -1 when the handle names no vertex buffer.
    state.counters["vertices"] = double(VertexBuffer_Get(int(buffer.real)) ? VertexBuffer_Get(int(buffer.real))->vertexCount : -1);
    state.counters["draws"] = benchmark::Counter(draws, benchmark::Counter::kAvgIterations);
    // Teardown frees the vertex buffers and formats before the source buffer, then the function
    // table and GL.
    VertexBuffer_FreeAll();
    VertexFormat_FreeAll();
    Buffer_Free(data);
    Function_Free();
    GR_ReleaseGL();
    GLC_SetMode(false, true);
}
BENCHMARK(BM_VertexSubmit16383)->Unit(benchmark::kMicrosecond);

}  // namespace
