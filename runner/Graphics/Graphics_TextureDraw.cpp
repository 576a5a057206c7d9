// Textured quads: a whole texture or a texture-page entry into the vertex batch.
#include <cmath>

#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_View.h"
#include "Run/Run_Lists.h"

namespace {

constexpr float kThreshold = 0.001f;       // below it a quad is not rotated
constexpr float kFineThreshold = 0.0001f;  // the general forms

// Maps alpha 0..1 to a byte by truncation. Negative input and NaN both fail the f > 0 test and
// give 0. For example, 0.5 gives 127.5, which becomes 127.
uint32_t AlphaTruncated(float alpha) {
    const float f = alpha * 255.0f;
    if (!(f > 0.0f)) return 0;
    if (f >= 255.0f) return 255;
    return uint32_t(int(f));
}

// Same clamp as AlphaTruncated, but lrintf rounds to nearest under the default rounding mode, so
// 0.5 gives 127.5, which becomes 128. The TPE general and tiled forms use this one, so the same
// alpha can differ by one from the truncating forms.
uint32_t AlphaRounded(float alpha) {
    float f = alpha * 255.0f;
    if (!(f > 0.0f)) f = 0.0f;
    if (f > 255.0f) f = 255.0f;
    return uint32_t(lrintf(f));
}

// Keeps the low 24 bits of colour and puts alpha in the top byte. For example, colour 0x123456
// with alpha 127 gives 0x7F123456. Alpha must be at most 255 or it is shifted out.
uint32_t Word(uint32_t colour, uint32_t alpha) { return alpha << 24 | (colour & 0xFFFFFFu); }

struct SCorners {
    float x[4], y[4];  // TL, TR, BR, BL
};

// The rectangle l..r, t..b of offsets from the anchor, turned by angle when
// |angle| reaches the threshold.
SCorners Place(float x, float y, float l, float t, float r, float b, float angle, float threshold) {
    SCorners q;
    const float lx[4] = {l, r, r, l}, ly[4] = {t, t, b, b};
    if (fabsf(angle) < threshold) {
        for (int i = 0; i < 4; ++i) {
            q.x[i] = x + lx[i];
            q.y[i] = y + ly[i];
        }
        return q;
    }
    const float c = cosf(angle), s = sinf(angle);
    for (int i = 0; i < 4; ++i) {
        q.x[i] = x + lx[i] * c + ly[i] * s;
        q.y[i] = y - lx[i] * s + ly[i] * c;
    }
    return q;
}

// Six vertices in the order given by corner numbers (0 TL, 1 TR, 2 BR, 3 BL).
void Emit(CTexture* texture, const SCorners& q, const uint32_t* colours, float uL, float vT, float uR, float vB, const int (&order)[6]) {
    // Corner texture coordinates follow the corner layout: TL (uL, vT), TR (uR, vT), BR (uR, vB),
    // BL (uL, vB). Every vertex gets the current GR_Depth as z.
    const float u[4] = {uL, uR, uR, uL}, v[4] = {vT, vT, vB, vB};
    auto* out = static_cast<SVertexPosColourTex*>(GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, texture, 24, 6));
    const float z = GR_Depth;
    for (int i = 0; i < 6; ++i) {
        const int c = order[i];
        out[i] = SVertexPosColourTex{q.x[c], q.y[c], z, colours[c], u[c], v[c]};
    }
}

// Two triangles, TL‑TR‑BR and BR‑BL‑TL. kPartOrder splits the quad along the other diagonal
// (TL‑TR‑BL, TR‑BR‑BL) and is used only by GR_TPE_DrawPart.
constexpr int kStandard[6] = {0, 1, 2, 2, 3, 0};
constexpr int kPartOrder[6] = {0, 1, 3, 1, 2, 3};

void Emit(CTexture* texture, const SCorners& q, const uint32_t* colours, float uL, float vT, float uR, float vB) {
    Emit(texture, q, colours, uL, vT, uR, vB, kStandard);
}

// A valid entry on a texture in use; zero target sizes become 1 in the entry.
STexturePageEntry* PageEntry(TPE handle, STextureEntry** texture) {
    // The entry is changed in place: a zero cropW or cropH is stored as 1, which keeps the later
    // e->w / e->cropW ratios finite. *texture is written even when the texture lookup then fails.
    STexturePageEntry* e = TPE_Get(handle);
    if (!e) return nullptr;
    *texture = GR_Texture_Get(e->tp);
    if (!*texture) return nullptr;
    if (e->cropW == 0) e->cropW = 1;
    if (e->cropH == 0) e->cropH = 1;
    return e;
}

struct SUV {
    float l, t, r, b;
};
// Converts the entry's pixel rectangle on its page to texture coordinates. For example, x=64, w=32
// with texelWidth 1/256 gives l=0.25 and r=0.375.
SUV EntryUV(const STexturePageEntry& e, const STextureEntry& t) {
    return {float(e.x) * t.texelWidth, float(e.y) * t.texelHeight, float(e.x + e.w) * t.texelWidth, float(e.y + e.h) * t.texelHeight};
}

void Log(const char* call, TPE entry, int texture, std::initializer_list<float> args, const uint32_t* c, float alpha) {
    // The argument list is built by every caller even when logging is off.
    if (g_GRDrawLogOn) GR_DrawLog_Quad(call, entry, texture, args, c[0], c[1], c[2], c[3], alpha);
}
void Log(const char* call, TPE entry, int texture, std::initializer_list<float> args, uint32_t colour, float alpha) {
    const uint32_t c[4] = {colour, colour, colour, colour};
    Log(call, entry, texture, args, c, alpha);
}

// The log keeps the colours as the caller gave them.
// Clipping of a part given in the untrimmed image's coordinates to the stored
// pixels; false when nothing is left.
struct SClip {
    float x, y, w, h, offsetX, offsetY;
};
// left/top lie in the untrimmed image, and e.xo/e.yo are where the stored pixels start. When the
// part starts before them, the gap d is cut from the size and the screen anchor moves by d scaled
// and turned, truncated to whole pixels. For example, xo=4, left=1, xs=2, angle 0 gives d=3, x +=
// 6, w −= 3, offsetX=0. Otherwise offsetX = left − xo, for example 10 − 4 = 6. The width is then
// capped to cropW − offsetX.
bool ClipPart(const STexturePageEntry& e, float left, float top, float xs, float ys, SClip& c, float s, float co) {
    if (float(e.xo) > left) {
        const float d = float(e.xo) - left;
        c.x += truncf(co * xs * d);
        c.y -= truncf(s * ys * d);
        c.w -= d;
        c.offsetX = 0;
    } else {
        c.offsetX = left - float(e.xo);
    }
    if (float(e.yo) > top) {
        const float d = float(e.yo) - top;
        c.x += truncf(s * xs * d);
        c.y += truncf(co * ys * d);
        c.h -= d;
        c.offsetY = 0;
    } else {
        c.offsetY = top - float(e.yo);
    }
    if (c.offsetX + c.w > float(e.cropW)) c.w = float(e.cropW) - c.offsetX;
    if (c.offsetY + c.h > float(e.cropH)) c.h = float(e.cropH) - c.offsetY;
    return c.w > 0 && c.h > 0;
}

}  // namespace

// Draws the texture unscaled and unrotated, in white at the current draw alpha, from (x, y). The
// right/bottom texture coordinate is width·texelWidth, which stays below 1 if the texture is
// stored larger than its image.
int GR_Texture_DrawSimple(int index, float x, float y) {
    STextureEntry* t = GR_Texture_Get(index);
    if (!t) return 0;
    const uint32_t* c = GR_ColourCorners(0xFFFFFF, GR_GetDrawAlphaF());
    Log("GR_Texture_DrawSimple", TPE{}, index, {x, y}, 0xFFFFFFu, GR_GetDrawAlphaF());
    const SCorners q = Place(x, y, 0, 0, float(t->width), float(t->height), 0, kThreshold);
    Emit(t->texture, q, c, 0, 0, float(t->width) * t->texelWidth, float(t->height) * t->texelHeight);
    return 1;
}

int GR_TPE_DrawSimple(TPE handle, float x, float y) {
    STextureEntry* t = nullptr;
    STexturePageEntry* e = PageEntry(handle, &t);
    if (!e) return 0;
    const uint32_t* c = GR_ColourCorners(0xFFFFFF, GR_GetDrawAlphaF());
    Log("GR_TPE_DrawSimple", handle, -1, {x, y}, 0xFFFFFFu, GR_GetDrawAlphaF());
    const SUV uv = EntryUV(*e, *t);
    // The stored pixels are drawn at their trimmed offset, so the untrimmed image's top-left is at
    // (x, y).
    const float l = x + e->xo, tp = y + e->yo;
    const SCorners q = Place(l, tp, 0, 0, float(e->cropW), float(e->cropH), 0, kThreshold);
    Emit(t->texture, q, c, uv.l, uv.t, uv.r, uv.b);
    return 1;
}

int GR_Texture_Draw(int index, uint32_t colour, float xo, float yo, float x, float y, float xs, float ys, float angle, float alpha) {
    STextureEntry* t = GR_Texture_Get(index);
    if (!t) return 0;
    // A texture with a zero side is rewritten permanently as 8×8 with texel size 1/8, so its
    // coordinates span 0..1.
    if (t->width == 0 || t->height == 0) {
        t->width = t->height = 8;
        t->texelWidth = t->texelHeight = 0.125f;
    }
    const uint32_t w = Word(colour, AlphaTruncated(alpha));
    Log("GR_Texture_Draw", TPE{}, index, {xo, yo, x, y, xs, ys, angle, alpha}, colour, alpha);
    const uint32_t c[4] = {w, w, w, w};
    // Corners are offsets from the origin (xo, yo) in texture pixels, then scaled. For example,
    // width 32, xo=16, xs=2 gives l=−32 and r=32.
    const SCorners q = Place(x, y, -xo * xs, -yo * ys, (float(t->width) - xo) * xs, (float(t->height) - yo) * ys, angle, kThreshold);
    Emit(t->texture, q, c, 0, 0, float(t->width) * t->texelWidth, float(t->height) * t->texelHeight);
    return 1;
}

int GR_TPE_Draw(TPE handle, uint32_t colour, float xo, float yo, float x, float y, float xs, float ys, float angle, float alpha) {
    STextureEntry* t = nullptr;
    STexturePageEntry* e = PageEntry(handle, &t);
    if (!e) return 0;
    // Unlike GR_Texture_Draw, colour and alpha go through GR_ColourCorners rather than one packed
    // word.
    const uint32_t* c = GR_ColourCorners(colour, alpha);
    Log("GR_TPE_Draw", handle, -1, {xo, yo, x, y, xs, ys, angle, alpha}, colour, alpha);
    // The origin is in untrimmed-image pixels, so the trim offset shifts it. For example, xo=16,
    // e->xo=4, xs=1 gives l=−12 and r=cropW−12.
    const float l = -(xo - float(e->xo)) * xs, tp = -(yo - float(e->yo)) * ys;
    const SCorners q = Place(x, y, l, tp, float(e->cropW) * xs + l, float(e->cropH) * ys + tp, angle, kThreshold);
    const SUV uv = EntryUV(*e, *t);
    Emit(t->texture, q, c, uv.l, uv.t, uv.r, uv.b);
    return 1;
}

int GR_TPE_DrawPos(TPE handle, uint32_t colour, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, float alpha) {
    STextureEntry* t = nullptr;
    STexturePageEntry* e = PageEntry(handle, &t);
    if (!e) return 0;
    const uint32_t* c = GR_ColourCorners(colour, alpha);
    Log("GR_TPE_DrawPos", handle, -1, {x1, y1, x2, y2, x3, y3, x4, y4, alpha}, colour, alpha);
    // The four points are taken in TL, TR, BR, BL order, matching Place's corner layout. No scale,
    // origin or angle is applied.
    const SCorners q{{x1, x2, x3, x4}, {y1, y2, y3, y4}};
    const SUV uv = EntryUV(*e, *t);
    Emit(t->texture, q, c, uv.l, uv.t, uv.r, uv.b);
    return 1;
}

int GR_Texture_DrawPart(int index, uint32_t colour, float left, float top, float w, float h, float x, float y, float xs, float ys, float angle,
                        float alpha) {
    STextureEntry* t = GR_Texture_Get(index);
    if (!t) return 0;
    const uint32_t word = Word(colour, AlphaTruncated(alpha));
    Log("GR_Texture_DrawPart", TPE{}, index, {left, top, w, h, x, y, xs, ys, angle, alpha}, colour, alpha);
    const uint32_t c[4] = {word, word, word, word};
    // left/top/w/h are texture pixels; the part is not clipped to the texture's size.
    const SCorners q = Place(x, y, 0, 0, w * xs, h * ys, angle, kThreshold);
    Emit(t->texture, q, c, left * t->texelWidth, top * t->texelHeight, (left + w) * t->texelWidth, (top + h) * t->texelHeight);
    return 1;
}

int GR_TPE_DrawPart(TPE handle, uint32_t colour, float left, float top, float w, float h, float x, float y, float xs, float ys, float angle,
                    float alpha) {
    STextureEntry* t = nullptr;
    STexturePageEntry* e = PageEntry(handle, &t);
    if (!e) return 0;
    const uint32_t* c = GR_ColourCorners(colour, alpha);
    Log("GR_TPE_DrawPart", handle, -1, {left, top, w, h, x, y, xs, ys, angle, alpha}, colour, alpha);
    SClip clip{x, y, w, h, 0, 0};
    // A part clipped away entirely still reports success (1) with nothing drawn.
    if (!ClipPart(*e, left, top, xs, ys, clip, sinf(angle), cosf(angle))) return 1;
    const SCorners q = Place(clip.x, clip.y, 0, 0, clip.w * xs, clip.h * ys, angle, kThreshold);
    // rx/ry scale crop-space distances to stored texels. For example, cropW 64 with w 32 gives rx
    // 0.5, so offsetX 10 starts 5 texels into the stored pixels.
    const float rx = float(e->w) / float(e->cropW), ry = float(e->h) / float(e->cropH);
    const float uL = (float(e->x) + clip.offsetX * rx) * t->texelWidth, uR = (float(e->x) + clip.offsetX * rx + clip.w * rx) * t->texelWidth;
    const float vT = (float(e->y) + clip.offsetY * ry) * t->texelHeight, vB = (float(e->y) + clip.offsetY * ry + clip.h * ry) * t->texelHeight;
    Emit(t->texture, q, c, uL, vT, uR, vB, kPartOrder);
    return 1;
}

int GR_Texture_DrawGeneral(int index, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top, float w, float h, float x,
                           float y, float xs, float ys, float angle, float alpha) {
    STextureEntry* t = GR_Texture_Get(index);
    if (!t) return 0;
    const uint32_t a = AlphaTruncated(alpha);
    // Each corner keeps its own RGB, all four share one truncated alpha, and corners are TL, TR,
    // BR, BL. kFineThreshold lets smaller angles still rotate the quad.
    const uint32_t c[4] = {Word(c1, a), Word(c2, a), Word(c3, a), Word(c4, a)};
    const uint32_t given[4] = {c1, c2, c3, c4};
    Log("GR_Texture_DrawGeneral", TPE{}, index, {left, top, w, h, x, y, xs, ys, angle, alpha}, given, alpha);
    const SCorners q = Place(x, y, 0, 0, w * xs, h * ys, angle, kFineThreshold);
    Emit(t->texture, q, c, left * t->texelWidth, top * t->texelHeight, (left + w) * t->texelWidth, (top + h) * t->texelHeight);
    return 1;
}

int GR_TPE_DrawGeneral(TPE handle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top, float w, float h, float x, float y,
                       float xs, float ys, float angle, float alpha) {
    STextureEntry* t = nullptr;
    STexturePageEntry* e = PageEntry(handle, &t);
    if (!e) return 0;
    const uint32_t a = AlphaRounded(alpha);
    uint32_t c[4] = {Word(c1, a), Word(c2, a), Word(c3, a), Word(c4, a)};
    const uint32_t given[4] = {c1, c2, c3, c4};
    // The two low bits spell the corner number: corner 1 sets only 0x1, corner 2 only 0x10000, and
    // corner 3 both.
    if (GR_CornerIdEnabled) {
        // The corner number in red bit 0 and blue bit 0.
        c[0] &= ~0x10001u;
        c[1] = (c[1] & ~0x10001u) | 0x1u;
        c[2] = (c[2] & ~0x10001u) | 0x10000u;
        c[3] |= 0x10001u;
    }
    Log("GR_TPE_DrawGeneral", handle, -1, {left, top, w, h, x, y, xs, ys, angle, alpha}, given, alpha);
    const float s = sinf(angle), co = cosf(angle);
    SClip clip{x, y, w, h, 0, 0};
    if (!ClipPart(*e, left, top, xs, ys, clip, s, co)) return 1;
    const SCorners q = Place(clip.x, clip.y, 0, 0, clip.w * xs, clip.h * ys, angle, kFineThreshold);
    // Here the clip offsets and size are used as stored texels directly, without the rx/ry scaling
    // of GR_TPE_DrawPart.
    Emit(t->texture, q, c, (float(e->x) + clip.offsetX) * t->texelWidth, (float(e->y) + clip.offsetY) * t->texelHeight,
         (float(e->x) + clip.offsetX + clip.w) * t->texelWidth, (float(e->y) + clip.offsetY + clip.h) * t->texelHeight);
    return 1;
}

int GR_Texture_DrawTiled(int index, bool htiled, bool vtiled, uint32_t colour, float xo, float yo, float x, float y, float xs, float ys,
                         float areaLeft, float areaTop, float areaWidth, float areaHeight, float alpha) {
    STextureEntry* t = GR_Texture_Get(index);
    if (!t) return 0;
    // The tile step is the scaled size truncated to whole pixels. A step below 1 draws nothing and
    // returns 0.
    const int sx = int(float(t->width) * xs), sy = int(float(t->height) * ys);
    if (sx < 1 || sy < 1) return 0;
    const uint32_t word = Word(colour, AlphaRounded(alpha));
    Log("GR_Texture_DrawTiled", TPE{}, index, {x, y, xs, ys, areaLeft, areaTop, areaWidth, areaHeight, alpha}, colour, alpha);
    const int x0 = int(lrintf(x)), y0 = int(lrintf(y));
    // Moves the origin to a grid position whose tile reaches past the area's start. With origin
    // 100, step 32 and area 50: 100 % 32 = 4, which becomes −28; then 4 and 36 follow, and the
    // loop stops at 36 because 36+32 = 68 is not below 50. A negative remainder is left as is.
    auto start = [](int origin, int step, float area) {
        int r = origin % step;
        if (r > 0) r -= step;
        while (float(r + step) < area) r += step;
        return r;
    };
    const int startX = htiled ? start(x0, sx, areaLeft) : x0, startY = vtiled ? start(y0, sy, areaTop) : y0;
    const float uR = float(t->width) * t->texelWidth, vB = float(t->height) * t->texelHeight;
    const float w = float(t->width) * xs, h = float(t->height) * ys;
    // A non-tiled axis draws a single row or column at the origin, because of the breaks below.
    for (int cx = startX; float(cx) < areaLeft + areaWidth; cx += sx) {
        for (int cy = startY; float(cy) < areaTop + areaHeight; cy += sy) {
            const float l = float(cx) - xo * xs, tp = float(cy) - yo * ys;
            auto* v = static_cast<SVertexPosColourTex*>(GR_Batch_AllocVerts(GR_PRIM_TRIANGLEFAN, t->texture, 24, 4));
            const float z = GR_Depth;
            v[0] = SVertexPosColourTex{l, tp, z, word, 0, 0};
            v[1] = SVertexPosColourTex{l + w, tp, z, word, uR, 0};
            v[2] = SVertexPosColourTex{l + w, tp + h, z, word, uR, vB};
            v[3] = SVertexPosColourTex{l, tp + h, z, word, 0, vB};
            // Fans do not join: each tile is its own draw.
            GR_Batch_Flush();
            if (!vtiled) break;
        }
        if (!htiled) break;
    }
    return 1;
}

int GR_TPE_DrawTiled(TPE handle, bool htiled, bool vtiled, uint32_t colour, float xo, float yo, float x, float y, float xs, float ys,
                     float areaLeft, float areaTop, float areaWidth, float areaHeight, float alpha) {
    STextureEntry* t = nullptr;
    STexturePageEntry* e = PageEntry(handle, &t);
    if (!e) return 0;
    // Scales below 0.0001, negative ones included, return 0.
    if (xs < 0.0001f || ys < 0.0001f) return 0;
    if (Run_NewFormat) {
        const CCamera* camera = g_CameraManager.GetActiveCamera();
        if (camera && !camera->Is2D()) htiled = vtiled = false;
    }
    // Without tiling this draws one quad through GR_TPE_Draw with angle 0.
    if (!htiled && !vtiled) return GR_TPE_Draw(handle, colour, xo, yo, x, y, xs, ys, 0, alpha);
    const uint32_t* c = GR_ColourCorners(colour, alpha);
    Log("GR_TPE_DrawTiled", handle, -1, {x, y, xs, ys, areaLeft, areaTop, areaWidth, areaHeight, alpha}, colour, alpha);
    if (GR_ViewBoundsStale) GR_UpdateViewBounds();
    const float left = float(GR_ViewBounds.minX), top = float(GR_ViewBounds.minY);
    const float right = float(GR_ViewBounds.maxX), bottom = float(GR_ViewBounds.maxY);
    // The step is the untrimmed size (ow, oh). Each tile draws only its crop at its trim offset.
    // The area arguments are only logged; coverage comes from the view bounds.
    const float w = float(e->ow) * xs, h = float(e->oh) * ys;
    float startX = x, coveredW = w, startY = y, coveredH = h;
    if (htiled) {
        // Starts one step before the grid line at or left of the view edge. For example, left 0,
        // x=100, w=32 gives fmod 4, so start is −28. Then (31 + 640)/32 truncates to 20, plus 2
        // gives 22 columns, covering −28..676 for a 640-wide view.
        startX = left - w + fmodf(x - left, w);
        coveredW = (truncf((w - 1 + (right - left)) / w) + 2) * w;
    }
    if (vtiled) {
        startY = top - h + fmodf(y - top, h);
        coveredH = (truncf((h - 1 + (bottom - top)) / h) + 2) * h;
    }
    const int columns = int(coveredW / w), rows = int(coveredH / h);
    if (columns < 1 || rows < 1) return 1;
    const SUV uv = EntryUV(*e, *t);
    const float tw = float(e->cropW) * xs, th = float(e->cropH) * ys;
    const float z = GR_Depth;
    const int64_t total = int64_t(columns) * rows * 6;
    int64_t written = 0;
    SVertexPosColourTex* v = nullptr;
    int room = 0;
    for (int r = 0; r < rows; ++r)
        for (int col = 0; col < columns; ++col) {
            if (room == 0) {
                // Each allocation holds up to the batch maximum, trimmed to whole quads when above
                // 6. For example, 2640 vertices against a maximum of 1000 are allocated as 996,
                // then 996, then 648. The 64-bit total keeps rows·columns·6 from overflowing.
                int64_t n = total - written;
                if (n > GR_GetMaxBatchVerts()) n = GR_GetMaxBatchVerts();
                if (n > 6) n -= n % 6;
                room = int(n);
                v = static_cast<SVertexPosColourTex*>(GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, t->texture, 24, room));
            }
            const float l = startX + float(col) * w + float(e->xo) * xs, tp = startY + float(r) * h + float(e->yo) * ys;
            // BL, TL, TR, TR, BR, BL
            v[0] = SVertexPosColourTex{l, tp + th, z, c[0], uv.l, uv.b};
            v[1] = SVertexPosColourTex{l, tp, z, c[1], uv.l, uv.t};
            v[2] = SVertexPosColourTex{l + tw, tp, z, c[2], uv.r, uv.t};
            v[3] = v[2];
            v[4] = SVertexPosColourTex{l + tw, tp + th, z, c[3], uv.r, uv.b};
            v[5] = v[0];
            v += 6;
            room -= 6;
            written += 6;
        }
    return 1;
}

void GR_Texture_DrawQuad(CTexture* texture, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3, float x0, float y0, float x1, float y1,
                         float x2, float y2, float x3, float y3, float uL, float vT, float uR, float vB) {
    // Colours are used exactly as given, with no draw alpha applied. Points and colours are in TL,
    // TR, BR, BL order.
    const SCorners q{{x0, x1, x2, x3}, {y0, y1, y2, y3}};
    const uint32_t c[4] = {c0, c1, c2, c3};
    Emit(texture, q, c, uL, vT, uR, vB);
}
