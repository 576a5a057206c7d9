/*
 * Draws reserve space in one growing block of vertex memory through GR_Batch_AllocVerts, and
 * GR_Batch_Flush sends that block to GL with a single glDrawArrays. A batch stays open while the
 * kind, texture and layout match and no GPU state or shader change is pending. Triangle strips are
 * chained into one strip by joining vertices. GR_DrawVertices does the drawing both for the batch
 * and for the frozen GL buffers, which flush the batch first so that draws keep their order. Each
 * flush also applies the GPU state and program changes queued since the last one.
 */
#include "Graphics/Graphics_Batch.h"

#include <cstdint>
#include <cstring>

#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_Shaders.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Graphics/Graphics_VertexFormat.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Platform/Support.h"

// Counts each flush that closed an open batch, whether or not that batch held vertices.
int GR_BatchCount = 0;
int GR_BaseTextureStage = 0;

namespace {

// The vertex count that a batch which ran out of room may grow to; past it, the memory is sized
// for the new draw alone.
constexpr int kMaxBatchVerts = 16384;
constexpr int kMaxBatchBytes = 0x90000;

// kind -1 means no batch is open. count includes the strip join vertices. stitch is the index of
// the first join vertex, 0 for none. capacityVerts is capacityBytes / stride and is recomputed
// whenever either one changes.
struct SVertexBatch {
    int kind = -1;
    CTexture* texture = nullptr;
    int layout = 0;
    int stride = 24;
    int count = 0;
    int stitch = 0;
    uint8_t* memory = nullptr;
    int capacityBytes = 0;
    int capacityVerts = 0;
} s_batch;

// Copies a whole vertex of the current stride, so it works for any layout.
void CopyVertex(int to, int from) {
    memcpy(s_batch.memory + size_t(to) * s_batch.stride, s_batch.memory + size_t(from) * s_batch.stride, size_t(s_batch.stride));
}

// Fills the join between two strips once the vertices on both sides are written.
void FillStitch() {
    // The join repeats the last vertex of the earlier strip and the first vertex of the next one,
    // giving degenerate triangles. With count 4 (even) the gap is 2: vertex 4 copies 3 and vertex
    // 5 copies 6. With count 5 (odd) the gap is 3: vertex 5 copies 4, and vertices 6 and 7 copy 8.
    // The next strip therefore always starts at an even index.
    const int s = s_batch.stitch;
    CopyVertex(s, s - 1);
    if (s % 2 == 0) {
        CopyVertex(s + 1, s + 2);
    } else {
        CopyVertex(s + 1, s + 3);
        CopyVertex(s + 2, s + 3);
    }
}

// Kind 4 and any unknown kind draw as triangle lists.
GLenum ModeOf(int kind) {
    switch (kind) {
        case 1: return GL_POINTS;
        case 2: return GL_LINES;
        case 3: return GL_LINE_STRIP;
        case 5: return GL_TRIANGLE_STRIP;
        case 6: return GL_TRIANGLE_FAN;
        default: return GL_TRIANGLES;
    }
}

}  // namespace

int GR_LayoutStride(int layout) {
    // Plain layouts other than 16 and 24 are taken as 36-byte vertices.
    if (!(layout & VERTEX_FORMAT_ID_BIT)) return layout == 16 ? 16 : layout == 24 ? 24 : 36;
    const CVertexFormat* f = VertexFormat_Get(layout);
    // A format without elements has no size; it is as unusable as an unknown id.
    if (!f || f->byteSize <= 0) {
        g_pDebugConsole->Output("Invalid vertex format: 0x%x\n", unsigned(layout));
        // A nonzero result keeps the division by the stride in GR_Batch_AllocVerts defined.
        return 1;
    }
    return f->byteSize;
}

void* GR_Batch_AllocVerts(int kind, CTexture* texture, int layout, int n) {
    if (n < 0) n = 0;
    const int old = s_batch.count;
    // A negative n counts as 0, and three vertices are always kept free for a possible strip join.
    const bool cutShort = old + n > s_batch.capacityVerts - 3;
    int base = old;
    // Line strips and fans cannot be joined, so each of them gets a batch of its own.
    if (kind != s_batch.kind || texture != s_batch.texture || layout != s_batch.layout || kind == GR_PRIM_LINESTRIP ||
        kind == GR_PRIM_TRIANGLEFAN || cutShort || g_GPUState.IsDirty() || ShaderManager_ChangePending()) {
        GR_Batch_Flush();
        s_batch.kind = kind;
        s_batch.texture = texture;
        s_batch.layout = layout;
        s_batch.stride = GR_LayoutStride(layout);
        s_batch.capacityVerts = s_batch.capacityBytes / s_batch.stride;
        // A batch the capacity cut short grows the memory to hold it whole next
        // time, with room for a strip join, up to the batch limit.
        base = cutShort && old > 0 ? old + 3 : 0;
        // base only sizes the memory. After the flush count is 0, so the new vertices are still
        // written from index 0.
        if (base + n > kMaxBatchVerts) base = 0;
    }
    if (kind == GR_PRIM_TRIANGLESTRIP) {
        // A pending join is filled only now, because its far side, the first vertex of the strip
        // after it, exists only once that strip has been written.
        if (s_batch.stitch >= 1) FillStitch();
        if (s_batch.count >= 1) {
            // This runs only when the batch already holds vertices; a fresh batch starts its strip
            // at 0 with no join.
            s_batch.stitch = s_batch.count;
            const int gap = s_batch.count % 2 == 0 ? 2 : 3;
            s_batch.count += gap;
            base += gap;
        }
    }
    int needed = (base + n) * s_batch.stride;
    if (needed < 64) needed = 64;
    if (needed > s_batch.capacityBytes) {
        // Memory only grows, to NextPowerOfTwo of the bytes needed, and ReAlloc keeps the vertices
        // already written; addresses handed out earlier may no longer hold.
        s_batch.capacityBytes = int(NextPowerOfTwo(uint32_t(needed)));
        s_batch.memory = static_cast<uint8_t*>(MemoryManager::ReAlloc(s_batch.memory, size_t(s_batch.capacityBytes), __FILE__, __LINE__));
        s_batch.capacityVerts = s_batch.capacityBytes / s_batch.stride;
    }
    // count already includes any join gap, so the caller's vertices land after it.
    void* at = s_batch.memory + size_t(s_batch.count) * size_t(s_batch.stride);
    s_batch.count += n;
    return at;
}

// Gives back the unused tail of a reservation; never more than the batch holds.
void GR_Batch_UnreserveVerts(int n) {
    if (n <= 0) return;
    // Giving back more than the batch holds empties it rather than going negative.
    s_batch.count = n >= s_batch.count ? 0 : s_batch.count - n;
}

void GR_Batch_Flush() {
    ++g_GRFlushCount;
    // Flushing with no open batch still counts in g_GRFlushCount and applies pending state.
    if (s_batch.kind >= 0) {
        if (s_batch.kind == GR_PRIM_TRIANGLESTRIP && s_batch.stitch >= 1) FillStitch();
        // The texture is bound even when the batch is empty.
        TexturesM_SetTexture(GR_BaseTextureStage, s_batch.texture);
        if (s_batch.count > 0) {
            GR_DrawVertices(s_batch.kind, s_batch.count, s_batch.memory, s_batch.layout);
            if (g_GRDrawLogOn) GR_DrawLog_Batch(s_batch.kind, s_batch.texture, s_batch.layout, s_batch.count, s_batch.memory);
        }
        s_batch.kind = -1;
        s_batch.count = 0;
        s_batch.stitch = 0;
        ++GR_BatchCount;
    }
    // This comes after the draw, so vertices queued before a state change are drawn with the old
    // state.
    g_GPUState.Apply();
    ShaderManager_ApplyPending();
}

void GR_Batch_Reset() {
    s_batch.kind = -1;
    s_batch.count = 0;
    s_batch.stitch = 0;
}

void GR_Batch_Free() {
    GR_Batch_Reset();
    MemoryManager::Free(s_batch.memory);
    s_batch.memory = nullptr;
    s_batch.capacityBytes = 0;
    s_batch.capacityVerts = 0;
    s_batch.texture = nullptr;
}

int GR_GetMaxBatchVerts() { return kMaxBatchVerts; }
int GR_GetMaxBatchBytes() { return kMaxBatchBytes; }
int GR_CanDrawFrozenBuffers() { return 1; }
int GR_Batch_CapacityBytes() { return s_batch.capacityBytes; }

void GR_Batch_ForgetTexture(CTexture* texture) {
    // The batch itself stays open and is then drawn with a null texture.
    if (s_batch.texture == texture) s_batch.texture = nullptr;
}

void GR_DrawVertices(int kind, int count, const void* data, int layout) {
    const GLenum mode = ModeOf(kind);
    const SShaderProgram* program = GR_SelectShaderForVertices(layout);
    // Without a program nothing is drawn and the attributes are left as they were.
    if (!program) return;
    const int stride = GR_LayoutStride(layout);
    // With a GL buffer bound, data is an offset into it (often 0): add as
    // integers, since offsetting a null pointer is undefined.
    const uintptr_t base = reinterpret_cast<uintptr_t>(data);
    int bindingCount = 0;
    const SAttributeBinding* bindings = GR_ShaderBindings(&bindingCount);
    for (int i = 0; i < bindingCount; ++i) {
        const SAttributeBinding& b = bindings[i];
        GLC_VertexAttribPointer(GLuint(b.location), b.components, b.type, b.normalised, stride,
                                reinterpret_cast<const void*>(base + uintptr_t(b.offset)));
    }
    // Dirty stages are bound again with force-rebind on, limited to the program's sampler count
    // and GPU_STAGES.
    for (int i = 0; i < program->samplerCount && i < GPU_STAGES; ++i)
        if (TexturesM_StageDirty(i)) {
            TexturesM_SetForceRebind(true);
            TexturesM_SetTexture(i, TexturesM_StageTexture(i));
            TexturesM_SetForceRebind(false);
            TexturesM_ClearStageDirty(i);
        }
    TexturesM_NoteTargetDrawn();
    GLC_DrawArrays(mode, 0, count);
    // Attributes are disabled and the bindings cleared after every draw, so the next draw starts
    // with none enabled.
    GR_DisableVertexAttribs();
}

void GR_DisableVertexAttribs() {
    int n = 0;
    const SAttributeBinding* bindings = GR_ShaderBindings(&n);
    for (int i = 0; i < n; ++i) GLC_DisableVertexAttribArray(GLuint(bindings[i].location));
    GR_ClearShaderBindings();
}

// ---- frozen vertex buffers -----------------------------------------------------------

int GR_VertexBuffer_InitGL(SGLVertexBuffer* r, int layout, int count, int usage) {
    // Returns 0 and leaves the record untouched when GL vertex buffers are unavailable.
    if (!r || !GR_Caps.vertexBuffers) return 0;
    r->layout = layout;
    r->stride = GR_LayoutStride(layout);
    r->count = count;
    r->usage = usage;
    // A record that already holds a buffer has it deleted and replaced.
    if (r->name != 0xFFFFFFFFu) GLC_DeleteBuffers(1, &r->name);
    GLuint name = 0;
    GLC_GenBuffers(1, &name);
    r->name = name;
    return 1;
}

void GR_VertexBuffer_Upload(SGLVertexBuffer* r, const void* data, int size) {
    if (!GR_VertexBuffer_HasGL(r)) return;
    GLC_BindBuffer(GL_ARRAY_BUFFER, r->name);
    // Usage bit 2 selects GL_STREAM_DRAW, otherwise GL_STATIC_DRAW. The buffer is unbound again
    // afterwards.
    GLC_BufferData(GL_ARRAY_BUFFER, size, data, (r->usage & 2) ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    GLC_BindBuffer(GL_ARRAY_BUFFER, 0);
}

bool GR_VertexBuffer_HasGL(const SGLVertexBuffer* r) { return r && GR_Caps.vertexBuffers && r->name != 0xFFFFFFFFu; }

void GR_VertexBuffer_Draw(int kind, int count, int layout, CTexture* texture, SGLVertexBuffer* r) {
    if (count <= 0 || !r || r->name == 0xFFFFFFFFu) return;
    // The pending batch is drawn first, so this draw lands after it.
    GR_Batch_Flush();
    TexturesM_SetTexture(GR_BaseTextureStage, texture);
    GLC_BindBuffer(GL_ARRAY_BUFFER, r->name);
    GR_DrawVertices(kind, count, nullptr, layout);
    GLC_BindBuffer(GL_ARRAY_BUFFER, 0);
}

void GR_VertexBuffer_ReleaseGL(SGLVertexBuffer* r) {
    if (!r || r->name == 0xFFFFFFFFu) return;
    GLC_DeleteBuffers(1, &r->name);
    // Reset to the no-buffer name so that HasGL and Draw skip the record.
    r->name = 0xFFFFFFFFu;
}
