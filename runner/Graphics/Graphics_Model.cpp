// 3-D models, the model recorder and the d3d_model_* built-ins.
#include "Graphics/Graphics_Model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Base/LoadSave_File.h"
#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Function.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_D3DPrimitive.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Shaders.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Graphics/Graphics_View.h"
#include "IO/iPad/LoadSave.h"
#include "Platform/DebugConsole.h"

namespace {

constexpr int kTriangleChunk = 999999;  // a multiple of 3: no triangle is split between GL buffers
constexpr int kMaxItems = 1000000;      // a model text asking for more is refused

// A slot is read through i only where IntegerSlots sets its bit for the item's kind and through f
// otherwise; Model_AddItem, Model_LoadFromText, Replay and ItemLine all follow that same map.
union USlot {
    float f;
    int32_t i;
};
// One recorded call. Slot 0 stays unused so that slot s holds argument s of the d3d_model_* call,
// argument 0 being the model index.
struct SModelItem {
    int32_t kind = 0;
    USlot slots[11] = {};  // 1..10 used
};

// Which slots of a kind hold integers (bit n for slot n).
uint32_t IntegerSlots(int kind) {
    // The integer slots are the colour of the coloured vertex kinds and, for shapes, the slots
    // Replay passes as a flag or a count. Example: kind 11 has bits 9 and 10, so a cylinder's
    // slots 9 and 10 are stored as int32.
    switch (kind) {
        case 3: return 1u << 4;
        case 5: return 1u << 6;
        case 7: return 1u << 7;
        case 9: return 1u << 9;
        case 11: case 12: return 1u << 9 | 1u << 10;
        case 13: return 1u << 9;
        default: return 0;
    }
}

}  // namespace

// Collects the vertices a replayed model emits, split into triangle, line and point lists; the
// triangles may also be uploaded to GL vertex buffers, which are dropped whenever the vertex
// colours change.
class GraphicsRecorder {
public:
    // Either the draw colour at recording time with bit 0 cleared, or 1, an odd value marking a
    // recording that no draw colour went into; Recolour leaves such a recorder alone.
    uint32_t colour = 1;
    // The texture argument the recording was made with; Model_Draw looks recorders up by it.
    int64_t key = -1;
    CTexture* texture = nullptr;
    std::vector<SVertexPosNormalColourTex> triangles, lines, points;
    std::vector<SGLVertexBuffer> gpu;
    bool hasGPU = false;

    ~GraphicsRecorder() { FreeGPUBuffers(); }
    void FreeGPUBuffers() {
        for (SGLVertexBuffer& b : gpu) GR_VertexBuffer_ReleaseGL(&b);
        gpu.clear();
        hasGPU = false;
    }
    // Every vertex whose colour equals the recorded one takes the new draw colour with bit 0
    // cleared, whichever call produced it. The GL buffers are dropped because they hold the old
    // colours; the next Draw uploads again.
    void Recolour(uint32_t drawColour) {
        if (colour & 1) return;
        const uint32_t next = drawColour & ~1u;
        for (auto* list : {&triangles, &lines, &points})
            for (SVertexPosNormalColourTex& v : *list)
                if (v.colour == colour) v.colour = next;
        FreeGPUBuffers();
        colour = next;
    }
    // Example: 2,500,000 vertices upload as buffers of 999,999, 999,999 and 500,002 vertices, 36
    // bytes each. If a buffer cannot be created the remaining vertices are not uploaded, and
    // hasGPU is still set, so no upload is tried again until FreeGPUBuffers.
    void CreateGPUBuffers() {
        triangles.shrink_to_fit();
        const int count = int(triangles.size());
        for (int start = 0; start < count; start += kTriangleChunk) {
            const int n = count - start < kTriangleChunk ? count - start : kTriangleChunk;
            SGLVertexBuffer b;
            if (!GR_VertexBuffer_InitGL(&b, 36, n, 0)) break;
            GR_VertexBuffer_Upload(&b, triangles.data() + start, n * 36);
            gpu.push_back(b);
        }
        hasGPU = true;
    }
    void Draw(float x, float y, float z);
};

// Every kind ends up as a plain list: a null recorder or n <= 0 adds nothing, and any kind not
// named below, point lists included, goes to the points.
void GraphicsRecorder_AddPrimitive(GraphicsRecorder* r, int kind, int n, const SVertexPosNormalColourTex* v) {
    if (!r || n <= 0) return;
    switch (kind) {
        case GR_PRIM_LINELIST: r->lines.insert(r->lines.end(), v, v + n); break;
        case GR_PRIM_LINESTRIP:
            // A strip of n vertices becomes n - 1 segments, so each inner vertex is stored twice.
            for (int i = 0; i + 1 < n; ++i) r->lines.push_back(v[i]), r->lines.push_back(v[i + 1]);
            break;
        case GR_PRIM_TRIANGLELIST: r->triangles.insert(r->triangles.end(), v, v + n); break;
        case GR_PRIM_TRIANGLESTRIP:
            for (int i = 0; i + 2 < n; ++i) {
                // Odd triangles swap their first and last vertices so all keep the strip's
                // winding: i = 0 gives (0, 1, 2), i = 1 gives (3, 2, 1), the same turn as (1, 3,
                // 2).
                const int a = i % 2 == 0 ? i : i + 2, c = i % 2 == 0 ? i + 2 : i;
                r->triangles.push_back(v[a]), r->triangles.push_back(v[i + 1]), r->triangles.push_back(v[c]);
            }
            break;
        case GR_PRIM_TRIANGLEFAN:
            // A fan of n vertices becomes n - 2 triangles, each (0, i, i + 1).
            for (int i = 1; i + 1 < n; ++i) r->triangles.push_back(v[0]), r->triangles.push_back(v[i]), r->triangles.push_back(v[i + 1]);
            break;
        default: r->points.insert(r->points.end(), v, v + n); break;
    }
}

void GraphicsRecorder::Draw(float x, float y, float z) {
    float saved[16], offset[16], world[16];
    GR_GetMatrix(MATRIX_WORLD, saved);
    Matrix_Identity(offset);
    offset[12] = x, offset[13] = y, offset[14] = z;
    // offset x saved: with row vectors the model is moved by (x, y, z) first and then put through
    // the world matrix already set.
    Matrix_Multiply(world, offset, saved);
    GR_SetMatrix(MATRIX_WORLD, world);
    GR_MarkViewBoundsDirty();
    const int repeat = GR_Texture_GetRepeat();
    // Texture repeat is set to 1 for the model; the caller's setting is restored at the end.
    GR_Texture_SetRepeat(1);
    GR_Batch_Flush();
    bool drawn = true;
    // Whole triangles only: a leftover of a list not a multiple of 3 is dropped.
    const int triangleCount = int(triangles.size()) / 3 * 3;
    if (triangleCount > 0) {
        // Without a program for 36-byte vertices the node draws nothing.
        drawn = GR_SelectShaderForVertices(36) != nullptr;
        GR_DisableVertexAttribs();
        if (drawn && GR_Caps.vertexBuffers) {
            if (!hasGPU) CreateGPUBuffers();
            int left = triangleCount;
            for (SGLVertexBuffer& b : gpu) {
                // Each buffer draws at most what is left, rounded down to whole triangles.
                // Example: 1,200,001 vertices give buffers of 999,999 and 200,002 and a
                // triangleCount of 1,200,000; the second buffer draws 200,001 and the spare vertex
                // is never drawn.
                const int n = (b.count < left ? b.count : left) / 3 * 3;
                if (n > 0) GR_VertexBuffer_Draw(GR_PRIM_TRIANGLELIST, n, 36, texture, &b);
                left -= b.count;
            }
        } else if (drawn) {
            // This path binds the texture itself; the buffer path passes it to each draw call
            // instead.
            TexturesM_SetTexture(GR_BaseTextureStage, texture);
            for (int start = 0; start < triangleCount;) {
                // triangleCount and start are both multiples of 3, so n is at least 3 and the loop
                // always advances; each slice holds at most 999,999 vertices.
                const int n = (triangleCount - start < 1000000 ? triangleCount - start : 1000000) / 3 * 3;
                GR_DrawVertices(GR_PRIM_TRIANGLELIST, n, triangles.data() + start, 36);
                start += n;
            }
        }
    }
    if (drawn) {
        // Lines and points go through the batch in slices no larger than GR_GetMaxBatchVerts,
        // rounded down to whole primitives, so an odd line vertex at the end is dropped. When no
        // program was found none of them is drawn.
        auto batch = [this](const std::vector<SVertexPosNormalColourTex>& list, int kind, int step) {
            const int total = int(list.size()) / step * step;
            for (int start = 0; start < total;) {
                const int n = (total - start < GR_GetMaxBatchVerts() ? total - start : GR_GetMaxBatchVerts()) / step * step;
                void* room = GR_Batch_AllocVerts(kind, texture, 36, n);
                memcpy(room, list.data() + start, size_t(n) * 36);
                start += n;
            }
        };
        batch(lines, GR_PRIM_LINELIST, 2);
        batch(points, GR_PRIM_POINTLIST, 1);
    }
    GR_Batch_Flush();
    GR_Texture_SetRepeat(repeat);
    // The caller's world matrix is put back exactly as read at the start.
    GR_SetMatrix(MATRIX_WORLD, saved);
    GR_MarkViewBoundsDirty();
}

namespace {

// items is the recorded call list; cache keeps at most one recorder per texture key, each built by
// replaying items on the first draw with that key.
struct C3DModel {
    std::vector<SModelItem> items;
    std::vector<GraphicsRecorder*> cache;
    ~C3DModel() { ClearAll(); }
    void FreeCache() {
        for (GraphicsRecorder* r : cache) delete r;
        cache.clear();
    }
    void ClearAll() {
        items.clear();
        items.shrink_to_fit();
        FreeCache();
    }
};

// A model's index is its position here; destroyed models leave a null slot that Model_Create hands
// out again.
std::vector<C3DModel*> s_models;
// The recorder drawn last, read by Model_LastNodeCounts and Model_LastNodeList; every path that
// deletes a recorder clears it when it points there.
GraphicsRecorder* s_lastNode = nullptr;

C3DModel* Get(int index) { return index >= 0 && index < int(s_models.size()) ? s_models[size_t(index)] : nullptr; }

float Fl(const SModelItem& it, int slot) { return it.slots[slot].f; }
int In(const SModelItem& it, int slot) { return it.slots[slot].i; }

// Reissues the recorded call with the draw-time texture t; kind 0 rounds slot 1 to the nearest
// integer before passing it, and any kind outside 0 to 15 does nothing.
void Replay(const SModelItem& it, int64_t t) {
    switch (it.kind) {
        case 0: D3D_PrimitiveBegin(Real_TruncToInt32(std::round(double(Fl(it, 1)))), t); break;
        case 1: D3D_PrimitiveEnd(); break;
        case 2: D3D_Vertex(Fl(it, 1), Fl(it, 2), Fl(it, 3)); break;
        case 3: D3D_VertexColour(Fl(it, 1), Fl(it, 2), Fl(it, 3), uint32_t(In(it, 4)), Fl(it, 5)); break;
        case 4: D3D_VertexTexture(Fl(it, 1), Fl(it, 2), Fl(it, 3), Fl(it, 4), Fl(it, 5)); break;
        case 5: D3D_VertexTextureColour(Fl(it, 1), Fl(it, 2), Fl(it, 3), Fl(it, 4), Fl(it, 5), uint32_t(In(it, 6)), Fl(it, 7)); break;
        case 6: D3D_VertexNormal(Fl(it, 1), Fl(it, 2), Fl(it, 3), Fl(it, 4), Fl(it, 5), Fl(it, 6)); break;
        case 7: D3D_VertexNormalColour(Fl(it, 1), Fl(it, 2), Fl(it, 3), Fl(it, 4), Fl(it, 5), Fl(it, 6), uint32_t(In(it, 7)), Fl(it, 8)); break;
        case 8: D3D_VertexNormalTexture(Fl(it, 1), Fl(it, 2), Fl(it, 3), Fl(it, 4), Fl(it, 5), Fl(it, 6), Fl(it, 7), Fl(it, 8)); break;
        case 9:
            D3D_VertexNormalTextureColour(Fl(it, 1), Fl(it, 2), Fl(it, 3), Fl(it, 4), Fl(it, 5), Fl(it, 6), Fl(it, 7), Fl(it, 8), uint32_t(In(it, 9)),
                                          Fl(it, 10));
            break;
        case 10: D3D_DrawBlock(Fl(it, 1), Fl(it, 2), Fl(it, 3), Fl(it, 4), Fl(it, 5), Fl(it, 6), t, Fl(it, 7), Fl(it, 8)); break;
        case 11:
            D3D_DrawCylinder(Fl(it, 1), Fl(it, 2), Fl(it, 3), Fl(it, 4), Fl(it, 5), Fl(it, 6), t, Fl(it, 7), Fl(it, 8), In(it, 9) != 0, In(it, 10));
            break;
        case 12:
            D3D_DrawCone(Fl(it, 1), Fl(it, 2), Fl(it, 3), Fl(it, 4), Fl(it, 5), Fl(it, 6), t, Fl(it, 7), Fl(it, 8), In(it, 9) != 0, In(it, 10));
            break;
        case 13: D3D_DrawEllipsoid(Fl(it, 1), Fl(it, 2), Fl(it, 3), Fl(it, 4), Fl(it, 5), Fl(it, 6), t, Fl(it, 7), Fl(it, 8), In(it, 9)); break;
        case 14: D3D_DrawWall(Fl(it, 1), Fl(it, 2), Fl(it, 3), Fl(it, 4), Fl(it, 5), Fl(it, 6), t, Fl(it, 7), Fl(it, 8)); break;
        case 15: D3D_DrawFloor(Fl(it, 1), Fl(it, 2), Fl(it, 3), Fl(it, 4), Fl(it, 5), Fl(it, 6), t, Fl(it, 7), Fl(it, 8)); break;
        default: break;
    }
}

// The uncoloured vertex kinds and the shapes; kinds 3, 5, 7 and 9 carry their own colour, and 0
// and 1 emit no vertex.
bool TakesDrawColour(int kind) { return kind == 2 || kind == 4 || kind == 6 || kind == 8 || (kind >= 10 && kind <= 15); }

// The texture object a draw binds: that of the texture the argument names, a
// page reference's page included; none for -1 or a value naming nothing.
CTexture* TextureObjectOf(int64_t t) {
    const int texture = GR_Texture_ScriptTextureIndex(t);
    return texture >= 0 ? GR_Texture_GetGLObject(texture) : nullptr;
}

// The next line: runs of NUL, LF and CR bytes are skipped; false when none is left.
bool Model_ReadLine(const uint8_t* data, size_t size, size_t& pos, std::string& line) {
    // Bytes 0, 10 and 13 end a line; because runs of them are skipped, an empty line is never
    // returned and never counts as an item.
    auto isBreak = [](uint8_t c) { return c == 0 || c == 10 || c == 13; };
    while (pos < size && isBreak(data[pos])) ++pos;
    if (pos >= size) return false;
    const size_t start = pos;
    while (pos < size && !isBreak(data[pos])) ++pos;
    line.assign(reinterpret_cast<const char*>(data) + start, pos - start);
    return true;
}

// The kind, then all ten slots with four decimals, unused ones as 0; integer slots print as reals
// too, so a colour of 16777215 appears as 16777215.0000. The file form pads each number to width
// 10.
std::string ItemLine(const SModelItem& it, bool fileForm) {
    char text[2048];
    int n = snprintf(text, sizeof text, "%d", it.kind);
    const uint32_t ints = IntegerSlots(it.kind);
    for (int s = 1; s <= 10; ++s) {
        const double v = (ints >> s) & 1 ? double(it.slots[s].i) : double(it.slots[s].f);
        n += snprintf(text + n, sizeof text - size_t(n), fileForm ? " %10.4f" : " %.4f", v);
    }
    snprintf(text + n, sizeof text - size_t(n), "\n");
    return text;
}

}  // namespace

// Hands out the lowest free index first and only then appends; the list's capacity grows 16 at a
// time.
int Model_Create() {
    for (size_t i = 0; i < s_models.size(); ++i)
        if (!s_models[i]) {
            s_models[i] = new C3DModel;
            return int(i);
        }
    if (s_models.size() == s_models.capacity()) s_models.reserve(s_models.size() + 16);
    s_models.push_back(new C3DModel);
    return int(s_models.size() - 1);
}

bool Model_Exists(int index) { return Get(index) != nullptr; }

void Model_Destroy(int index) {
    if (C3DModel* m = Get(index)) {
        // The last-drawn pointer is cleared when it belongs to this model, since deleting the
        // model deletes its recorders.
        if (s_lastNode && std::find(m->cache.begin(), m->cache.end(), s_lastNode) != m->cache.end()) s_lastNode = nullptr;
        delete m;
        s_models[size_t(index)] = nullptr;
    }
}

void Model_Clear(int index) {
    if (C3DModel* m = Get(index)) {
        // Clears the last-drawn pointer whichever model it belongs to; the index stays valid, now
        // with no items.
        s_lastNode = nullptr;
        m->ClearAll();
    }
}

// Slots past n stay 0, integer slots truncate their value and the rest are narrowed to float; the
// item list's capacity starts at 32 and then doubles.
void Model_AddItem(int index, int kind, const double* slots, int n) {
    C3DModel* m = Get(index);
    if (!m) return;
    if (m->items.size() == m->items.capacity()) m->items.reserve(m->items.empty() ? 32 : m->items.size() * 2);
    SModelItem it;
    it.kind = kind;
    const uint32_t ints = IntegerSlots(kind);
    for (int s = 1; s <= 10 && s <= n; ++s) {
        if ((ints >> s) & 1) it.slots[s].i = Real_TruncToInt32(slots[s - 1]);
        else it.slots[s].f = float(slots[s - 1]);
    }
    m->items.push_back(it);
}

int Model_ItemCount(int index) {
    const C3DModel* m = Get(index);
    return m ? int(m->items.size()) : 0;
}

void Model_Draw(int index, int64_t texture, float x, float y, float z) {
    C3DModel* m = Get(index);
    if (!m) return;
    for (size_t i = 0; i < m->cache.size(); ++i) {
        GraphicsRecorder* node = m->cache[i];
        if (node->key != texture) continue;
        // Keys above 16384 as unsigned, which includes -1 and every negative value, count as
        // current without a check; smaller keys must still name an existing texture whose GL
        // object is the one recorded. A stale recorder is deleted and the model recorded again
        // below.
        const bool current = uint64_t(texture) > 16384 || (GR_Texture_Exists(int(texture)) && GR_Texture_GetGLObject(int(texture)) == node->texture);
        if (current) {
            const uint32_t drawColour = GR_DrawColour & ~1u;
            // Recolours only a recorder that took the draw colour, and only when that colour has
            // changed, bit 0 ignored.
            if (node->colour != 1 && node->colour != drawColour) node->Recolour(GR_DrawColour);
            s_lastNode = node;
            node->Draw(x, y, z);
            return;
        }
        if (s_lastNode == node) s_lastNode = nullptr;
        delete node;
        m->cache.erase(m->cache.begin() + long(i));
        break;
    }
    auto* node = new GraphicsRecorder;
    node->colour = GR_DrawColour & ~1u;
    node->key = texture;
    node->texture = TextureObjectOf(texture);
    m->cache.push_back(node);
    // The replayed D3D_* calls run with g_ActiveRecorder naming the new recorder, and it is
    // cleared straight after the replay.
    g_ActiveRecorder = node;
    bool drawColourUsed = false;
    for (const SModelItem& it : m->items) {
        Replay(it, texture);
        drawColourUsed |= TakesDrawColour(it.kind);
    }
    g_ActiveRecorder = nullptr;
    // No item took the draw colour, so the recorded colours never depend on it and the recorder is
    // marked with 1 to skip recolouring.
    if (!drawColourUsed) node->colour = 1;
    s_lastNode = node;
    node->Draw(x, y, z);
}

bool Model_LoadFromText(int index, const uint8_t* data, size_t size) {
    C3DModel* m = Get(index);
    if (!m) return false;
    // The model is emptied before the header is read, so any failure below leaves it with no
    // items.
    if (s_lastNode && std::find(m->cache.begin(), m->cache.end(), s_lastNode) != m->cache.end()) s_lastNode = nullptr;
    m->ClearAll();
    if (!data || size == 0) return false;
    size_t pos = 0;
    std::string line;
    // The first line must be exactly 100 and the second is the item count. A missing or
    // non-positive count gives an empty model and true; a count above 1,000,000 gives false.
    if (!Model_ReadLine(data, size, pos, line) || line != "100") return false;
    long count = 0;
    if (Model_ReadLine(data, size, pos, line)) count = strtol(line.c_str(), nullptr, 10);
    if (count > kMaxItems) return false;
    if (count <= 0) return true;
    m->items.reserve(size_t(count));
    // Fewer lines than the count simply end the loop, and the result is still true.
    for (long i = 0; i < count && Model_ReadLine(data, size, pos, line); ++i) {
        // The kind and up to ten numbers; the line's end leaves the rest 0.
        const char* cursor = line.c_str();
        char* end = nullptr;
        const long kind = strtol(cursor, &end, 10);
        // A line with no leading integer becomes an item of kind 0 with every slot 0. Example: "3
        // 10 20 0 16777215 1" gives kind 3, slots 1 to 3 as 10, 20 and 0, slot 4 as the integer
        // 16777215 and slot 5 as 1.
        const bool hasKind = end != cursor;
        cursor = end;
        float f[10] = {};
        for (int n = 0; hasKind && n < 10; ++n) {
            const float v = strtof(cursor, &end);
            if (end == cursor) break;
            f[n] = v;
            cursor = end;
        }
        SModelItem it;
        // Clamped so a kind beyond the int32 range still fits; Replay does nothing for any kind
        // outside 0 to 15.
        it.kind = kind < INT32_MIN ? INT32_MIN : kind > INT32_MAX ? INT32_MAX : int32_t(kind);
        const uint32_t ints = IntegerSlots(it.kind);
        for (int s = 1; s <= 10; ++s) {
            if ((ints >> s) & 1) it.slots[s].i = Real_TruncToInt32(f[s - 1]);
            else it.slots[s].f = f[s - 1];
        }
        m->items.push_back(it);
    }
    return true;
}

// An unreadable file leaves the byte list empty, so the model is cleared and false is returned.
bool Model_LoadFromFile(int index, const char* path) {
    std::vector<uint8_t> bytes;
    if (FILE* f = fopen(path, "rb")) {
        uint8_t chunk[4096];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
        fclose(f);
    }
    return Model_LoadFromText(index, bytes.data(), bytes.size());
}

bool Model_SaveToFile(int index, const char* path) {
    const C3DModel* m = Get(index);
    if (!m) return false;
    // Writes the layout Model_LoadFromText reads: 100, the item count, then one padded line per
    // item.
    FILE* f = fopen(path, "w");
    if (!f) return false;
    fprintf(f, "%d\n", 100);
    fprintf(f, "%d\n", int(m->items.size()));
    for (const SModelItem& it : m->items) fputs(ItemLine(it, true).c_str(), f);
    fclose(f);
    return true;
}

// Deleting each model frees its recorders and their GL buffers; both global pointers are reset so
// neither names freed memory.
void Model_FreeAll() {
    for (C3DModel*& m : s_models) delete m;
    s_models.clear();
    s_lastNode = nullptr;
    g_ActiveRecorder = nullptr;
}

// Counts are vertices, not primitives, and all are 0 when no recorder is marked as last drawn.
void Model_LastNodeCounts(int* triangles, int* lines, int* points, int* gpuBuffers) {
    const GraphicsRecorder* r = s_lastNode;
    *triangles = r ? int(r->triangles.size()) : 0;
    *lines = r ? int(r->lines.size()) : 0;
    *points = r ? int(r->points.size()) : 0;
    *gpuBuffers = r ? int(r->gpu.size()) : 0;
}

// 0 selects triangles, 1 lines and any other value points; the pointer stays usable only while
// that recorder lives and its list does not grow.
const SVertexPosNormalColourTex* Model_LastNodeList(int which) {
    const GraphicsRecorder* r = s_lastNode;
    if (!r) return nullptr;
    return which == 0 ? r->triangles.data() : which == 1 ? r->lines.data() : r->points.data();
}

// ---- built-ins ------------------------------------------------------------------------------

namespace {

void F_create(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(Model_Create()); }
void F_destroy(SValue&, CInstance*, CInstance*, int, SValue* a) { Model_Destroy(KLGI32(a, 0)); }
void F_clear(SValue&, CInstance*, CInstance*, int, SValue* a) { Model_Clear(KLGI32(a, 0)); }

void F_load(SValue& result, CInstance*, CInstance*, int, SValue* a) {
    const char* name = KLGS(a, 1);
    std::string path;
    // The save area is searched before the bundle.
    if (LoadSave_SaveFileExists(name)) {
        path = LoadSave_SavePath(name);
    } else if (LoadSave_BundleFileExists(name)) {
        path = LoadSave_BundlePath(name);
    } else {
        g_pDebugConsole->Output("d3d_model_load - unable to find file %s\n", name);
        result.SetReal(0);
        return;
    }
    // Returns 1 once a file is found, even when the index names no model or the text fails to
    // load.
    result.SetReal(1);
    if (Model_Exists(KLGI32(a, 0))) Model_LoadFromFile(KLGI32(a, 0), path.c_str());
}

void F_save(SValue&, CInstance*, CInstance*, int, SValue* a) {
    const std::string path = LoadSave_SavePath(KLGS(a, 1));
    if (path.empty()) return;
    CreateDirectoryForFile(path.c_str());
    Model_SaveToFile(KLGI32(a, 0), path.c_str());
}

void F_load_buffer(SValue&, CInstance*, CInstance*, int, SValue* a) {
    g_pDebugConsole->Output("Calling d3d_model_load_buffer");
    const int index = KLGI32(a, 0);
    if (!Model_Exists(index)) return;
    IBuffer* b = Buffer_Get(KLGI32(a, 1));
    if (!b) {
        // A missing buffer clears the model.
        Model_LoadFromText(index, nullptr, 0);
        return;
    }
    Model_LoadFromText(index, b->Data(), size_t(b->UsedSize()));
}

void F_save_buffer(SValue&, CInstance*, CInstance*, int, SValue* a) {
    const C3DModel* m = Get(KLGI32(a, 0));
    IBuffer* b = Buffer_Get(KLGI32(a, 1));
    if (!m || !b) return;
    char text[2048];
    snprintf(text, sizeof text, "%d\n", 100);
    b->WriteString(text);
    snprintf(text, sizeof text, "%d\n", int(m->items.size()));
    b->WriteString(text);
    // Buffer lines use the unpadded number form; the seek back to the start lets the text be read
    // straight away.
    for (const SModelItem& it : m->items) b->WriteString(ItemLine(it, false).c_str());
    b->Seek(eBuffer_SeekStart, 0);
}

// Argument order is index, x, y, z, then the texture, read as either a pointer or an integer.
void F_draw(SValue&, CInstance*, CInstance*, int, SValue* a) { Model_Draw(KLGI32(a, 0), KLGPtrOrInt(a, 4), KLGF(a, 1), KLGF(a, 2), KLGF(a, 3)); }

// An item built from the arguments after the index, in slot order.
template <int Kind, int Slots>
void F_item(SValue&, CInstance*, CInstance*, int, SValue* a) {
    double slots[10] = {};
    const uint32_t ints = IntegerSlots(Kind);
    for (int s = 1; s <= Slots; ++s) slots[s - 1] = (ints >> s) & 1 ? double(KLGI32(a, s)) : double(KLGF(a, s));
    // For cylinders and cones slot 9 is rebuilt from the argument as a boolean, stored as 1 or 0.
    if (Kind == 11 || Kind == 12) slots[8] = KLGB(a, 9) ? 1 : 0;
    Model_AddItem(KLGI32(a, 0), Kind, slots, Slots);
}

}  // namespace

// Each template pairs a kind with how many slots follow the index; the color and colour spellings
// share one instance.
void D3D_RegisterModelFunctions() {
    Code_RegisterBuiltin("d3d_model_create", F_create, 0);
    Code_RegisterBuiltin("d3d_model_destroy", F_destroy, 1);
    Code_RegisterBuiltin("d3d_model_clear", F_clear, 1);
    Code_RegisterBuiltin("d3d_model_load", F_load, 2);
    Code_RegisterBuiltin("d3d_model_save", F_save, 2);
    Code_RegisterBuiltin("d3d_model_load_buffer", F_load_buffer, 2);
    Code_RegisterBuiltin("d3d_model_save_buffer", F_save_buffer, 2);
    Code_RegisterBuiltin("d3d_model_draw", F_draw, 5);
    Code_RegisterBuiltin("d3d_model_primitive_begin", F_item<0, 1>, 2);
    Code_RegisterBuiltin("d3d_model_primitive_end", F_item<1, 0>, 1);
    Code_RegisterBuiltin("d3d_model_vertex", F_item<2, 3>, 4);
    Code_RegisterBuiltin("d3d_model_vertex_color", F_item<3, 5>, 6);
    Code_RegisterBuiltin("d3d_model_vertex_colour", F_item<3, 5>, 6);
    Code_RegisterBuiltin("d3d_model_vertex_texture", F_item<4, 5>, 6);
    Code_RegisterBuiltin("d3d_model_vertex_texture_color", F_item<5, 7>, 8);
    Code_RegisterBuiltin("d3d_model_vertex_texture_colour", F_item<5, 7>, 8);
    Code_RegisterBuiltin("d3d_model_vertex_normal", F_item<6, 6>, 7);
    Code_RegisterBuiltin("d3d_model_vertex_normal_color", F_item<7, 8>, 9);
    Code_RegisterBuiltin("d3d_model_vertex_normal_colour", F_item<7, 8>, 9);
    Code_RegisterBuiltin("d3d_model_vertex_normal_texture", F_item<8, 8>, 9);
    Code_RegisterBuiltin("d3d_model_vertex_normal_texture_color", F_item<9, 10>, 11);
    Code_RegisterBuiltin("d3d_model_vertex_normal_texture_colour", F_item<9, 10>, 11);
    Code_RegisterBuiltin("d3d_model_block", F_item<10, 8>, 9);
    Code_RegisterBuiltin("d3d_model_cylinder", F_item<11, 10>, 11);
    Code_RegisterBuiltin("d3d_model_cone", F_item<12, 10>, 11);
    Code_RegisterBuiltin("d3d_model_ellipsoid", F_item<13, 9>, 10);
    Code_RegisterBuiltin("d3d_model_wall", F_item<14, 8>, 9);
    Code_RegisterBuiltin("d3d_model_floor", F_item<15, 8>, 9);
}
