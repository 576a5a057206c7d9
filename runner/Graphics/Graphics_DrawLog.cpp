/*
 * Appends records to the draw log until it holds kGRDrawLogMax of them. A batch record carries the
 * batch texture and its index, the primitive kind and layout, and its vertices repacked into the
 * 24-byte position-colour-texture layout. A quad record carries the call name, the entry, the
 * texture index, four corner colours, alpha and up to 12 float arguments. Reset empties the log
 * and drops the pending batch together.
 */
#include "Graphics/Graphics_DrawLog.h"

#include <algorithm>
#include <cstring>

#include "Graphics/Graphics_TexturesM.h"

std::vector<SGRDrawRecord> g_GRDrawLog;
bool g_GRDrawLogOn = false;
int g_GRFlushCount = 0;

void GR_DrawLog_Reset() {
    GR_Batch_Reset();
    g_GRDrawLog.clear();
}

void GR_DrawLog_Batch(int kind, const CTexture* texture, int layout, int count, const void* vertices) {
    // Once the cap is reached, new records are dropped and the older ones are kept.
    if (g_GRDrawLog.size() >= kGRDrawLogMax) return;
    SGRDrawRecord& r = g_GRDrawLog.emplace_back();
    r.call = "GR_Batch_Flush";
    r.texture = texture ? texture->textureIndex : -1;
    r.object = texture;
    r.primitive = kind;
    r.vertexSize = layout;
    r.vertices.resize(size_t(count));
    const int stride = GR_LayoutStride(layout);
    for (int i = 0; i < count; ++i) {
        const uint8_t* v = static_cast<const uint8_t*>(vertices) + size_t(i) * size_t(stride);
        SVertexPosColourTex& out = r.vertices[size_t(i)];
        out = SVertexPosColourTex{};
        // A 36-byte vertex is read into the normal-carrying layout, and only position, colour and
        // u, v are kept.
        if (stride == 36) {
            SVertexPosNormalColourTex n;
            memcpy(&n, v, 36);
            out = SVertexPosColourTex{n.x, n.y, n.z, n.colour, n.u, n.v};
            continue;
        }
        // A 24-byte vertex is copied whole. Other strides copy at most 16 bytes, and the zeroing
        // above leaves u and v at 0: a 16-byte vertex gives x, y, z and colour with u = v = 0.
        memcpy(&out, v, stride == 24 ? 24 : stride < 16 ? size_t(stride) : 16);
    }
}

void GR_DrawLog_Quad(const char* call, TPE entry, int texture, std::initializer_list<float> args, uint32_t c1, uint32_t c2, uint32_t c3,
                     uint32_t c4, float alpha) {
    if (g_GRDrawLog.size() >= kGRDrawLogMax) return;
    SGRDrawRecord& r = g_GRDrawLog.emplace_back();
    r.call = call;
    r.entry = entry;
    r.texture = texture;
    r.colours[0] = c1;
    r.colours[1] = c2;
    r.colours[2] = c3;
    r.colours[3] = c4;
    r.alpha = alpha;
    // Arguments past the 12th are dropped, and unused slots keep their 0 default.
    std::copy_n(args.begin(), std::min<size_t>(args.size(), 12), r.args);
}
