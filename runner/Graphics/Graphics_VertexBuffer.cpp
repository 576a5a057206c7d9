// Vertex buffers and the vertex_* built-ins.
#include "Graphics/Graphics_VertexBuffer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_VertexFormat.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"

namespace {

// Slot i holds the buffer whose script id is i; a null entry is a free id that VertexBuffer_Create
// hands out again.
std::vector<SVertexBuffer*> s_buffers;

void Fatal(const char* text) { Code_Error_Report(text, true); }

// Replaces the block with a zeroed one of the new capacity and carries over only the first written
// bytes, cut to the new capacity. Bytes already stored past written would be lost, so growth
// happens only at a vertex boundary. On a failed allocation the buffer is left as it was and false
// is returned.
bool Grow(SVertexBuffer* b, uint32_t capacity) {
    auto* block = static_cast<uint8_t*>(VN_Alloc(capacity));
    if (!block) return false;
    memset(block, 0, capacity);
    if (b->data) memcpy(block, b->data, b->written < capacity ? b->written : capacity);
    VN_Free(b->data);
    b->data = block;
    b->capacity = capacity;
    return true;
}

// Room for one more vertex of the stride at a vertex boundary.
void RoomForVertex(SVertexBuffer* b, uint32_t stride) {
    // Grows by half again plus one stride: capacity 32768 with stride 24 becomes 49176. A failed
    // Grow is not reported here, so each writer checks the bounds again before it stores anything.
    if (b->written + stride > b->capacity) Grow(b, b->capacity + b->capacity / 2 + stride);
}

void ReleaseGPU(SVertexBuffer* b) {
    if (b->hasGPU) GR_VertexBuffer_ReleaseGL(&b->gpu);
    b->hasGPU = false;
}

// The whole vertices the buffer holds: its count, but never more than its
// written bytes cover (the unchecked writers count vertices by element calls,
// whatever their sizes).
int HeldVertices(const SVertexBuffer* b, int stride) {
    // Example: written 100 with stride 24 covers 4 vertices, so a count of 6 gives 4 and a count
    // of 3 gives 3; a negative count gives 0.
    if (stride <= 0) return 0;
    const uint32_t covered = b->written / uint32_t(stride);
    return b->vertexCount < 0 ? 0 : uint32_t(b->vertexCount) < covered ? b->vertexCount : int(covered);
}

// The GL copy is sized to the held vertices but is given every written byte. The buffer is marked
// frozen and its CPU bytes are freed only after InitGL succeeds. On failure it stays unfrozen with
// its data.
void Freeze(SVertexBuffer* b) {
    SGLVertexBuffer copy;
    const CVertexFormat* f = VertexFormat_Get(b->contentFormat);
    if (!GR_VertexBuffer_InitGL(&copy, b->contentFormat, f ? HeldVertices(b, f->byteSize) : 0, 0)) return;
    if (b->data) GR_VertexBuffer_Upload(&copy, b->data, int(b->written));
    b->gpu = copy;
    b->hasGPU = true;
    b->frozen = true;
    VN_Free(b->data);
    b->data = nullptr;
}

// A script value whose texture index is negative gives a null texture.
CTexture* TextureOf(int64_t value) {
    const int texture = GR_Texture_ScriptTextureIndex(value);
    return texture >= 0 ? GR_Texture_GetGLObject(texture) : nullptr;
}

// Installed as the buffer module's view of vertex buffers. It is false for an unknown id.
// formatSize is 0 when the content format is invalid, and data is null once the buffer is frozen.
bool BufferLookup(int id, SBufferVertexView* view) {
    const SVertexBuffer* b = VertexBuffer_Get(id);
    if (!b) return false;
    const CVertexFormat* f = VertexFormat_Get(b->contentFormat);
    view->data = b->data;
    view->vertexCount = b->vertexCount;
    view->formatSize = f ? f->byteSize : 0;
    view->frozen = b->frozen;
    return true;
}

}  // namespace

// Bounds-checked: a negative id, one past the table, or a deleted slot all give null.
SVertexBuffer* VertexBuffer_Get(int id) { return id >= 0 && id < int(s_buffers.size()) ? s_buffers[size_t(id)] : nullptr; }

// Takes the lowest free slot. A full table grows to 32 entries at first and doubles after that, so
// 32 full slots become 64 and the new buffer gets id 32. If the first block cannot be allocated,
// the result is -1 and the slot stays free.
int VertexBuffer_Create(uint32_t size) {
    size_t slot = 0;
    while (slot < s_buffers.size() && s_buffers[slot]) ++slot;
    if (slot == s_buffers.size()) s_buffers.resize(s_buffers.empty() ? 32 : s_buffers.size() * 2, nullptr);
    auto* b = new SVertexBuffer;
    b->capacity = 0;
    if (!Grow(b, size)) {
        delete b;
        return -1;
    }
    s_buffers[slot] = b;
    return int(slot);
}

// Frozen buffers have no CPU copy, so after this their vertices are gone and VertexBuffer_Submit
// draws nothing for them. Unfrozen buffers keep their data.
void VertexBuffer_ReleaseAllGPU() {
    for (SVertexBuffer* b : s_buffers)
        if (b) ReleaseGPU(b);
}

// Clears the table as well, so ids start again from 0.
void VertexBuffer_FreeAll() {
    for (SVertexBuffer*& b : s_buffers) {
        if (!b) continue;
        ReleaseGPU(b);
        VN_Free(b->data);
        delete b;
    }
    s_buffers.clear();
}

namespace {

// A strip or fan too large for one batch goes as the list of its triangles, in
// their order and winding, a whole number of triangles per batch: a strip's
// odd triangles swap their first two corners as GL's own strips do, and every
// fan triangle starts at the first vertex.
void SubmitAsTriangles(const uint8_t* vertices, int count, int stride, bool fan, CTexture* texture, int format,
                       int chunk) {
    // Fewer than 3 vertices give no triangles. A chunk under 3 would give zero triangles per
    // batch, which is why the loop requires chunk >= 3.
    const int triangles = count - 2;
    const size_t size = size_t(stride);
    for (int first = 0; chunk >= 3 && first < triangles;) {
        const int n = std::min(triangles - first, chunk / 3);
        auto* out = static_cast<uint8_t*>(GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, texture, format, n * 3));
        for (int i = first; i < first + n; ++i) {
            int corners[3] = {i, i + 1, i + 2};
            if (fan) corners[0] = 0;
            else if (i & 1) std::swap(corners[0], corners[1]);
            for (const int c : corners) {
                memcpy(out, vertices + size_t(c) * size, size);
                out += size;
            }
        }
        first += n;
    }
}

}  // namespace

void VertexBuffer_Submit(SVertexBuffer* b, int kind, int64_t texture) {
    CTexture* t = TextureOf(texture);
    // A frozen buffer is drawn from its GL copy. If that copy was released, it is built again only
    // while CPU data still exists.
    if (b->frozen) {
        if (!b->hasGPU || !GR_VertexBuffer_HasGL(&b->gpu)) {
            ReleaseGPU(b);
            // Its vertices went with the GL copy released at shutdown: nothing is left to draw.
            if (!b->data) return;
            Freeze(b);
            if (!b->hasGPU) return;
        }
        // The pending batch is flushed first so that draws queued earlier still land before this
        // direct draw.
        GR_Batch_Flush();
        GR_VertexBuffer_Draw(kind, b->gpu.count, b->contentFormat, t, &b->gpu);
        return;
    }
    const CVertexFormat* f = VertexFormat_Get(b->contentFormat);
    if (!f) {
        Fatal("vertex_submit: vertex format invalid");
        return;
    }
    const int stride = f->byteSize;
    const int held = HeldVertices(b, stride);
    if (held <= 0 || !b->data) return;
    const int maxBytes = GR_GetMaxBatchBytes(), maxVerts = GR_GetMaxBatchVerts();
    // Both limits are strict, so a buffer exactly at either limit takes the chunked paths below.
    if (held < maxVerts && int64_t(held) * stride < maxBytes) {
        void* room = GR_Batch_AllocVerts(kind, t, f->id, held);
        memcpy(room, b->data, size_t(held) * size_t(stride));
        return;
    }
    // A chunk is the vertex count one batch allows by both bytes and vertices. With 65536 bytes
    // and stride 24, the byte limit alone gives 2730 vertices; for strips and fans that is already
    // a multiple of 3, so each batch carries 910 triangles.
    int chunk = maxBytes / stride < maxVerts ? maxBytes / stride : maxVerts;
    if (kind == GR_PRIM_TRIANGLESTRIP || kind == GR_PRIM_TRIANGLEFAN) {
        SubmitAsTriangles(b->data, held, stride, kind == GR_PRIM_TRIANGLEFAN, t, f->id, chunk - chunk % 3);
        return;
    }
    if (kind == GR_PRIM_LINESTRIP) {
        // Each batch starts again at the vertex the last one ended on, so the
        // segment between them is drawn too.
        for (int start = 0; chunk >= 2 && start < held - 1;) {
            const int n = held - start < chunk ? held - start : chunk;
            void* room = GR_Batch_AllocVerts(kind, t, f->id, n);
            memcpy(room, b->data + size_t(start) * size_t(stride), size_t(n) * size_t(stride));
            start += n - 1;
        }
        return;
    }
    // Kinds other than points, line lists and triangle lists reach here with a unit of 0. This
    // includes kinds outside the range, which only the unchecked submit lets through.
    const int unit = kind == GR_PRIM_POINTLIST ? 1 : kind == GR_PRIM_LINELIST ? 2 : kind == GR_PRIM_TRIANGLELIST ? 3 : 0;
    if (!unit) return;  // no such kind
    chunk -= chunk % unit;
    // Whole primitives only: a leftover of a list not a multiple of its unit is dropped.
    const int total = held - held % unit;
    for (int start = 0; chunk > 0 && start < total; start += chunk) {
        const int n = total - start < chunk ? total - start : chunk;
        void* room = GR_Batch_AllocVerts(kind, t, f->id, n);
        memcpy(room, b->data + size_t(start) * size_t(stride), size_t(n) * size_t(stride));
    }
}

namespace {

// ---- element writers ------------------------------------------------------------------------

enum EWriter { W_POSITION, W_POSITION3D, W_COLOUR, W_ARGB, W_TEXCOORD, W_NORMAL, W_FLOAT1, W_FLOAT2, W_FLOAT3, W_FLOAT4, W_UBYTE4 };
// declared is the argument count including the buffer, which the checked writer compares with
// argc. type and usage select the format element to fill. size is the number of bytes stored, and
// Encode reads size / 4 float arguments.
struct SWriter {
    const char* name;
    int declared;
    int usage;  // 0: any usage
    int type;
    int size;
};
constexpr SWriter kWriters[] = {
    {"vertex_position", 3, 1, 2, 8}, {"vertex_position_3d", 4, 1, 3, 12}, {"vertex_colour", 3, 2, 5, 4}, {"vertex_argb", 2, 2, 5, 4},
    {"vertex_texcoord", 3, 4, 2, 8}, {"vertex_normal", 4, 3, 3, 12},     {"vertex_float1", 2, 0, 1, 4},  {"vertex_float2", 3, 0, 2, 8},
    {"vertex_float3", 4, 0, 3, 12},  {"vertex_float4", 5, 0, 4, 16},     {"vertex_ubyte4", 5, 0, 6, 4},
};

// The bytes a writer stores, from the arguments after the buffer.
void Encode(int writer, const SValue* args, uint8_t* out) {
    switch (writer) {
        case W_COLOUR: {
            // Alpha is truncated and then clamped, so 0.5 gives 127 and 1.2 gives 255. It fills
            // the top byte, over the low 24 bits of the colour argument.
            int a = Real_TruncToInt32(double(KLGF(args, 2) * 255.0f));
            a = a < 0 ? 0 : a > 255 ? 255 : a;
            const uint32_t word = uint32_t(a) << 24 | (KLGU32(args, 1) & 0xFFFFFFu);
            memcpy(out, &word, 4);
            break;
        }
        case W_ARGB: {
            const uint32_t argb = KLGU32(args, 1);
            // Swaps the lowest and third bytes and leaves the other two where they are. Example:
            // 0x80FF0000 becomes 0x800000FF.
            const uint32_t word = ((argb >> 16) & 0xFF) | (argb & 0xFF00FF00u) | ((argb & 0xFF) << 16);
            memcpy(out, &word, 4);
            break;
        }
        case W_UBYTE4:
            // Only the low byte of each of the four arguments is stored.
            for (int i = 0; i < 4; ++i) out[i] = uint8_t(KLGU32(args, 1 + i));
            break;
        default: {
            const int n = kWriters[writer].size / 4;
            for (int i = 0; i < n; ++i) {
                const float f = KLGF(args, 1 + i);
                memcpy(out + 4 * i, &f, 4);
            }
            break;
        }
    }
}

template <int Writer>
void F_Checked(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    const SWriter& w = kWriters[Writer];
    // The result is 0 on every path, including the failures.
    result.SetReal(0);
    if (argc != w.declared) return Fatal("VERTEX BUILDER: Illegal argument count");
    SVertexBuffer* b = VertexBuffer_Get(KLGI32(args, 0));
    if (!b || b->frozen) return Fatal("VERTEX BUILDER: Illegal vertex buffer specified.");
    if (b->buildingFormat == -1) return Fatal("VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
    const CVertexFormat* f = VertexFormat_Get(b->buildingFormat);
    if (!f) return Fatal("VERTEX BUILDER: vertex format invalid\n\n");
    // Growth only happens before a vertex's first element, which keeps the earlier elements of
    // that vertex safe from Grow's copy. Those elements sit past written.
    if (b->progress == 0) RoomForVertex(b, uint32_t(f->byteSize));
    const SVertexElement* taken = nullptr;
    bool passedOver = false;
    size_t position = 0;
    // Takes the first element of the matching type, and usage when the writer has one, that this
    // vertex has not filled yet. A second vertex_float2 call therefore fills the second float2
    // element.
    for (size_t i = 0; i < f->elements.size(); ++i) {
        const SVertexElement& e = f->elements[i];
        if (e.type != w.type || (w.usage && e.usage != w.usage)) continue;
        if (b->progress & uint32_t(e.bit)) {
            passedOver = true;
            continue;
        }
        taken = &e;
        position = i;
        break;
    }
    if (!taken) {
        return Fatal(passedOver ? "VERTEX BUILDER: element already written, must write the whole vertex first\n\n"
                                : "VERTEX BUILDER: Vertex format does not contain selected type.\n\n");
    }
    b->progress |= uint32_t(taken->bit);
    // Writers without a usage never warn. Otherwise one warning is printed for each earlier
    // element in the declaration that is still unwritten.
    if (w.usage && position > 0) {
        const char* name = Writer == W_COLOUR ? "vertex_colour" : w.name;
        for (size_t i = 0; i < position; ++i)
            if (!(b->progress & uint32_t(f->elements[i].bit)))
                g_pDebugConsole->Output(
                    "warning - %s - vertex buffer is being filled out of order, should be filled in same order as format declaration\n", name);
    }
    // If growth failed and the element would not fit, its bytes are skipped. It is still counted
    // as written, so the vertex can complete.
    if (b->written + uint32_t(taken->offset) + uint32_t(w.size) <= b->capacity) Encode(Writer, args, b->data + b->written + taken->offset);
    // The vertex is complete only when its progress bits equal the format's element mask. Only
    // then do written and the count advance, so written always lands on a vertex boundary.
    if (b->progress == uint32_t(f->elementMask)) {
        b->progress = 0;
        b->written += uint32_t(f->byteSize);
        ++b->vertexCount;
    }
}

template <int Writer>
void F_Unchecked(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const SWriter& w = kWriters[Writer];
    // Trusted callers only; anything that would land outside the buffer is ignored.
    SVertexBuffer* b = VertexBuffer_Get(KLGI32(args, 0));
    // The result is left untouched. Elements are stored back to back at written, whatever their
    // type or the format's element order and offsets.
    if (!b || b->frozen || b->buildingFormat == -1 || !b->data) return;
    const CVertexFormat* f = VertexFormat_Get(b->buildingFormat);
    if (!f) return;
    if (b->written + uint32_t(f->byteSize) > b->capacity) RoomForVertex(b, uint32_t(f->byteSize));
    // An element that still does not fit is dropped without advancing progress, so it is not
    // counted toward a vertex.
    if (b->written + uint32_t(w.size) > b->capacity) return;
    Encode(Writer, args, b->data + b->written);
    b->written += uint32_t(w.size);
    // Vertices are counted by element calls, not bytes. Mixed writer sizes can therefore leave
    // vertexCount out of step with written, which HeldVertices caps.
    if (int32_t(++b->progress) >= b->elementsPerVertex) {
        b->progress = 0;
        ++b->vertexCount;
    }
}

// ---- buffer built-ins -----------------------------------------------------------------------

void F_create_buffer(SValue& result, CInstance*, CInstance*, int argc, SValue*) {
    result.SetReal(-1);
    if (argc != 0) return Fatal("vertex_create_buffer: Illegal argument count");
    result.SetReal(VertexBuffer_Create(32768));
}

void F_create_buffer_ext(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const uint32_t size = KLGU32(args, 0);
    // Requests under 256 bytes are raised to 256.
    result.SetReal(VertexBuffer_Create(size < 256 ? 256 : size));
}

void F_delete_buffer(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    result.SetReal(-1);
    if (argc != 1) return Fatal("vertex_delete_buffer: Illegal argument count");
    const int id = int(KLGU32(args, 0));
    SVertexBuffer* b = VertexBuffer_Get(id);
    if (!b) return Fatal("vertex_delete_buffer: Invalid vertex buffer specified");
    ReleaseGPU(b);
    VN_Free(b->data);
    delete b;
    // Nulling the slot lets VertexBuffer_Create give this id to the next buffer.
    s_buffers[size_t(id)] = nullptr;
}

void F_begin(SValue&, CInstance*, CInstance*, int, SValue* args) {
    SVertexBuffer* b = VertexBuffer_Get(KLGI32(args, 0));
    if (!b || b->frozen) return VM_Error("Illegal vertex buffer specified");
    const CVertexFormat* f = VertexFormat_Get(KLGI32(args, 1));
    if (!f) return VM_Error("Illegal vertex format specified");
    // Starts an empty build. contentFormat keeps its old value until vertex_end, so vertex_submit
    // is still allowed and sees the vertices written so far.
    b->buildingFormat = b->format = f->id;
    b->written = b->progress = 0;
    b->vertexCount = 0;
    b->elementsPerVertex = int32_t(f->elements.size());
}

void F_end(SValue&, CInstance*, CInstance*, int, SValue* args) {
    SVertexBuffer* b = VertexBuffer_Get(KLGI32(args, 0));
    if (!b || b->frozen) return VM_Error("Illegal vertex buffer specified.");
    if (b->progress != 0) return VM_Error("Must finish writing vertex before end.");
    // Only here does the built content get the format that submit and freeze read.
    b->contentFormat = b->buildingFormat;
    b->buildingFormat = b->format = -1;
}

void F_submit_checked(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    result.SetReal(-1);
    if (argc != 3) return Fatal("vertex_submit: Illegal argument count");
    SVertexBuffer* b = VertexBuffer_Get(KLGI32(args, 0));
    if (!b) return Fatal("vertex_submit: Illegal vertex buffer specified.");
    // A buffer qualifies once it has been ended or made from a data buffer; until then
    // contentFormat is -1.
    if (b->contentFormat == -1) return Fatal("vertex_submit: Must finish with vertex_end() before submitting.");
    const int kind = KLGI32(args, 1);
    // A frozen buffer accepts kinds 1 to 5; an unfrozen one also accepts 6.
    if (kind < 1 || kind > (b->frozen ? 5 : 6)) return Fatal("vertex_submit: Primitive type error.");
    VertexBuffer_Submit(b, kind, KLGPtrOrInt(args, 2));
}

void F_submit_unchecked(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetReal(-1);
    SVertexBuffer* b = VertexBuffer_Get(KLGI32(args, 0));
    // No check of kind or content format. VertexBuffer_Submit reports an invalid content format
    // and draws nothing for unknown kinds on the unfrozen path.
    if (b) VertexBuffer_Submit(b, KLGI32(args, 1), KLGPtrOrInt(args, 2));
}

void F_freeze_checked(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    result.SetReal(-1);
    if (argc != 1) return Fatal("vertex_freeze: Illegal argument count");
    SVertexBuffer* b = VertexBuffer_Get(KLGI32(args, 0));
    if (!b || b->frozen) return Fatal("vertex_freeze: Illegal vertex buffer specified.");
    // The unchecked form below freezes even during a build, taking the content format and the
    // bytes written so far.
    if (b->buildingFormat != -1) return Fatal("vertex_freeze: must end the vertex builder first");
    Freeze(b);
}

void F_freeze_unchecked(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetReal(-1);
    SVertexBuffer* b = VertexBuffer_Get(KLGI32(args, 0));
    if (b && !b->frozen) Freeze(b);
}

void F_get_number(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    result.SetReal(0);
    if (argc != 1) return Fatal("vertex_get_number: Illegal argument count");
    const SVertexBuffer* b = VertexBuffer_Get(KLGI32(args, 0));
    if (!b) return Fatal("vertex_get_number: specified vertex buffer doesn't exists");
    // This is the stored count, which unchecked writers may raise past what the written bytes
    // hold.
    result.SetReal(b->vertexCount);
}

void F_get_buffer_size(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const SVertexBuffer* b = VertexBuffer_Get(KLGI32(args, 0));
    if (!b) {
        result.SetReal(-1);
        return VM_Error("Vertex Buffer index is out of range");
    }
    // This is the allocated size in bytes, not the bytes written.
    result.SetReal(b->capacity);
}

// The new buffer over count vertices of the data buffer from offset (-1: its used bytes from the start).
void FromBuffer(SValue& result, int argc, SValue* args, bool ext) {
    const char* prefix = ext ? "vertex_create_buffer_from_buffer_ext" : "vertex_create_buffer_from_buffer";
    char message[160];
    result.SetReal(-1);
    auto fail = [&](const char* what) {
        snprintf(message, sizeof message, "%s: %s", prefix, what);
        Fatal(message);
    };
    if (argc != (ext ? 4 : 2)) return fail("Illegal argument count");
    IBuffer* source = Buffer_Get(KLGI32(args, 0));
    if (!source) return fail("specified buffer doesn't exists");
    const CVertexFormat* f = VertexFormat_Get(KLGI32(args, 1));
    if (!f) return fail("specified vertex format doesn't exist");
    const int stride = f->byteSize;
    int64_t bytes = source->UsedSize();
    // Without ext, the vertex count is the source's used bytes divided by the stride, rounded
    // down.
    int count = stride > 0 ? int(bytes / stride) : 0;
    if (ext) {
        count = KLGI32(args, 3);
        // A count of zero or less gives no bytes and a vertex count of 0. The INT32_MAX check
        // keeps the byte count within what the capacity can take.
        bytes = count > 0 ? int64_t(stride) * count : 0;
        if (bytes > INT32_MAX) return fail("could not create vertex buffer");
    }
    // Grow zero-fills the block, so any bytes the copy below does not reach stay zero while still
    // counted in written.
    const int id = VertexBuffer_Create(uint32_t(bytes < 256 ? 256 : bytes));
    SVertexBuffer* b = VertexBuffer_Get(id);
    if (!b) return fail("could not create vertex buffer");
    const int size = source->Size();
    if (!ext) {
        memcpy(b->data, source->Data(), size_t(bytes));
    } else if (size > 0 && source->Data()) {
        // A wrap buffer continues from its start; any other stops at its end.
        const bool wrap = source->Type() == 2;
        int64_t from = KLGI32(args, 2);
        // The offset is reduced into the buffer, negatives included: -10 in a 100-byte buffer
        // gives 90.
        if (wrap) from = ((from % size) + size) % size;
        // Example for a 100-byte wrap buffer, offset 90 and 30 bytes: 10 bytes come from the end,
        // then 20 from the start. Without wrap, the copy stops at the end, and an offset outside
        // the buffer copies nothing.
        for (int64_t done = 0; done < bytes && from >= 0 && from < size;) {
            const int64_t n = bytes - done < size - from ? bytes - done : size - from;
            memcpy(b->data + done, source->Data() + from, size_t(n));
            done += n;
            from = wrap ? 0 : size;
        }
    }
    b->written = uint32_t(bytes);
    b->vertexCount = count > 0 ? count : 0;
    b->progress = 0;
    // The new buffer is left as if vertex_end had been called, ready to submit or freeze.
    b->buildingFormat = b->format = -1;
    b->contentFormat = f->id;
    b->elementsPerVertex = int32_t(f->elements.size());
    result.SetReal(id);
}
void F_from_buffer(SValue& result, CInstance*, CInstance*, int argc, SValue* args) { FromBuffer(result, argc, args, false); }
void F_from_buffer_ext(SValue& result, CInstance*, CInstance*, int argc, SValue* args) { FromBuffer(result, argc, args, true); }

struct SSwitchable {
    const char* name;
    // The checked routine validates its arguments and state; the unchecked one is the lighter
    // routine that Vertex_RegisterFastFunctions can put in its place.
    BuiltinRoutine checked, unchecked;
};
const SSwitchable kSwitchable[] = {
    {"vertex_position", F_Checked<W_POSITION>, F_Unchecked<W_POSITION>},
    {"vertex_position_3d", F_Checked<W_POSITION3D>, F_Unchecked<W_POSITION3D>},
    {"vertex_colour", F_Checked<W_COLOUR>, F_Unchecked<W_COLOUR>},
    {"vertex_color", F_Checked<W_COLOUR>, F_Unchecked<W_COLOUR>},
    {"vertex_argb", F_Checked<W_ARGB>, F_Unchecked<W_ARGB>},
    {"vertex_texcoord", F_Checked<W_TEXCOORD>, F_Unchecked<W_TEXCOORD>},
    {"vertex_normal", F_Checked<W_NORMAL>, F_Unchecked<W_NORMAL>},
    {"vertex_float1", F_Checked<W_FLOAT1>, F_Unchecked<W_FLOAT1>},
    {"vertex_float2", F_Checked<W_FLOAT2>, F_Unchecked<W_FLOAT2>},
    {"vertex_float3", F_Checked<W_FLOAT3>, F_Unchecked<W_FLOAT3>},
    {"vertex_float4", F_Checked<W_FLOAT4>, F_Unchecked<W_FLOAT4>},
    {"vertex_ubyte4", F_Checked<W_UBYTE4>, F_Unchecked<W_UBYTE4>},
    {"vertex_submit", F_submit_checked, F_submit_unchecked},
    {"vertex_freeze", F_freeze_checked, F_freeze_unchecked},
};

}  // namespace

void Vertex_RegisterFunctions() {
    // Installs BufferLookup as the buffer module's view of vertex buffers.
    Buffer_SetVertexLookup(BufferLookup);
    Code_RegisterBuiltin("vertex_create_buffer", F_create_buffer, 0);
    Code_RegisterBuiltin("vertex_create_buffer_ext", F_create_buffer_ext, 1);
    Code_RegisterBuiltin("vertex_delete_buffer", F_delete_buffer, 1);
    Code_RegisterBuiltin("vertex_begin", F_begin, 2);
    Code_RegisterBuiltin("vertex_end", F_end, 1);
    // Each entry pairs with kSwitchable by position, and the writers' counts match kWriters'
    // declared values. Adding or reordering an entry in one without the other registers a wrong
    // count.
    const int declared[] = {3, 4, 3, 3, 2, 3, 4, 2, 3, 4, 5, 5, 3, 1};
    for (size_t i = 0; i < sizeof kSwitchable / sizeof kSwitchable[0]; ++i)
        Code_RegisterBuiltin(kSwitchable[i].name, kSwitchable[i].checked, declared[i]);
    Code_RegisterBuiltin("vertex_get_number", F_get_number, 1);
    Code_RegisterBuiltin("vertex_get_buffer_size", F_get_buffer_size, 1);
    Code_RegisterBuiltin("vertex_create_buffer_from_buffer", F_from_buffer, 2);
    Code_RegisterBuiltin("vertex_create_buffer_from_buffer_ext", F_from_buffer_ext, 4);
}

void Vertex_RegisterFastFunctions(bool checking) {
    // Switches every name in kSwitchable, both spellings of the colour writer included, between
    // its checked and unchecked routine.
    for (const SSwitchable& s : kSwitchable) Function_Replace(s.name, checking ? s.checked : s.unchecked);
}
