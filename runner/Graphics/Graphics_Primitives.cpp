/*
 * Draws 2-D shapes straight into the vertex batch with the white texture, at the current GR_Depth,
 * and builds user primitives from single vertices. The colour-taking variants keep only the RGB of
 * their arguments and take alpha from the draw colour through WithAlpha; the plain variants use
 * the draw colour whole. Lines, outlines and points are shifted by kLineOffset, while filled
 * rectangles reach one pixel past their far edge. User primitives collect vertices in one static
 * builder between GR_Prim_Begin and GR_Prim_End, and End copies them into the batch in a single
 * allocation.
 */
#include "Graphics/Graphics_Primitives.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Graphics/Graphics_View.h"
#include "Code/Code_Error.h"

namespace {

// Added to line, outline and point coordinates; filled rectangles use whole-pixel edges and
// instead extend one pixel past the far corner.
constexpr float kLineOffset = 0.01f;

// A colour with the draw alpha.
uint32_t WithAlpha(uint32_t colour) { return (GR_GetDrawColour() & 0xFF000000u) | (colour & 0xFFFFFFu); }

// Position and colour vertices (16 bytes), or those plus texture coordinates (24 bytes), both with
// the white texture. The batch may return null, and every caller checks for it.
SVertexPosColour* Verts16(int kind, int n) { return static_cast<SVertexPosColour*>(GR_Batch_AllocVerts(kind, GR_WhiteTexture, 16, n)); }
SVertexPosColourTex* Verts24(int kind, int n) {
    return static_cast<SVertexPosColourTex*>(GR_Batch_AllocVerts(kind, GR_WhiteTexture, 24, n));
}

// GR_Depth is read at the call, so each shape takes the depth current at the moment it is drawn.
void Put(SVertexPosColour& v, float x, float y, uint32_t colour) { v = SVertexPosColour{x, y, GR_Depth, colour}; }
void Put(SVertexPosColourTex& v, float x, float y, uint32_t colour) { v = SVertexPosColourTex{x, y, GR_Depth, colour, 0, 0}; }

// An exact integer edge moves a further 0.01 in, so it never lands on a pixel boundary.
float Nudge(float v) { return v == floorf(v) ? v + kLineOffset : v; }

}  // namespace

// The alpha byte of colour is replaced by the draw alpha.
void GR_Draw_PointColour(uint32_t colour, float x, float y) {
    if (SVertexPosColour* v = Verts16(GR_PRIM_POINTLIST, 1)) Put(v[0], x + kLineOffset, y + kLineOffset, WithAlpha(colour));
}
void GR_Draw_Point(float x, float y) {
    if (SVertexPosColour* v = Verts16(GR_PRIM_POINTLIST, 1)) Put(v[0], x + kLineOffset, y + kLineOffset, GR_GetDrawColour());
}

static void Line(uint32_t c1, uint32_t c2, float x1, float y1, float x2, float y2) {
    SVertexPosColour* v = Verts16(GR_PRIM_LINELIST, 2);
    if (!v) return;
    Put(v[0], x1 + kLineOffset, y1 + kLineOffset, c1);
    Put(v[1], x2 + kLineOffset, y2 + kLineOffset, c2);
}
void GR_Draw_Line(float x1, float y1, float x2, float y2) { Line(GR_GetDrawColour(), GR_GetDrawColour(), x1, y1, x2, y2); }
void GR_Draw_LineColour(uint32_t c1, uint32_t c2, float x1, float y1, float x2, float y2) { Line(WithAlpha(c1), WithAlpha(c2), x1, y1, x2, y2); }

// Builds a quad by pushing each end out by half the width along the perpendicular. Example:
// (0,0)-(10,0) with width 4 gives length 10, nx 0 and ny 2, so the corners are (0,2), (10,2),
// (10,-2) and (0,-2). A zero-length line has no direction and draws nothing.
static void WideLine(uint32_t c1, uint32_t c2, float x1, float y1, float x2, float y2, float width) {
    const float length = sqrtf((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    if (length == 0.0f) return;
    const float h = width / 2.0f, nx = h * (y2 - y1) / length, ny = h * (x2 - x1) / length;
    SVertexPosColour* v = Verts16(GR_PRIM_TRIANGLEFAN, 4);
    if (!v) return;
    Put(v[0], x1 - nx + kLineOffset, y1 + ny + kLineOffset, c1);
    Put(v[1], x2 - nx + kLineOffset, y2 + ny + kLineOffset, c2);
    Put(v[2], x2 + nx + kLineOffset, y2 - ny + kLineOffset, c2);
    Put(v[3], x1 + nx + kLineOffset, y1 - ny + kLineOffset, c1);
}
void GR_Draw_LineWidth(float x1, float y1, float x2, float y2, float width) {
    WideLine(GR_GetDrawColour(), GR_GetDrawColour(), x1, y1, x2, y2, width);
}
void GR_Draw_LineWidthColour(uint32_t c1, uint32_t c2, float x1, float y1, float x2, float y2, float width) {
    WideLine(WithAlpha(c1), WithAlpha(c2), x1, y1, x2, y2, width);
}

// An outline repeats the first point to close the strip, and c[i % 3] gives that closing point the
// first colour again.
static void Triangle(const uint32_t c[3], bool outline, float x1, float y1, float x2, float y2, float x3, float y3) {
    const float xs[4] = {x1, x2, x3, x1}, ys[4] = {y1, y2, y3, y1};
    const int n = outline ? 4 : 3;
    SVertexPosColourTex* v = Verts24(outline ? GR_PRIM_LINESTRIP : GR_PRIM_TRIANGLELIST, n);
    if (!v) return;
    for (int i = 0; i < n; ++i) Put(v[i], xs[i] + kLineOffset, ys[i] + kLineOffset, c[i % 3]);
}
void GR_Draw_Triangle(bool outline, float x1, float y1, float x2, float y2, float x3, float y3) {
    const uint32_t c[3] = {GR_GetDrawColour(), GR_GetDrawColour(), GR_GetDrawColour()};
    Triangle(c, outline, x1, y1, x2, y2, x3, y3);
}
void GR_Draw_TriangleColour(uint32_t c1, uint32_t c2, uint32_t c3, bool outline, float x1, float y1, float x2, float y2, float x3, float y3) {
    const uint32_t c[3] = {WithAlpha(c1), WithAlpha(c2), WithAlpha(c3)};
    Triangle(c, outline, x1, y1, x2, y2, x3, y3);
}

// A filled rectangle spans r + 1 and b + 1, so (0,0)-(9,9) covers 10 x 10 pixels. An outline is a
// closed strip plus points at its four corners.
void GR_Draw_Rectangle(bool outline, float x1, float y1, float x2, float y2) {
    const uint32_t c = GR_GetDrawColour();
    const float l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
    if (outline) {
        const float xs[5] = {l, r, r, l, l}, ys[5] = {t, t, b, b, t};
        if (SVertexPosColourTex* v = Verts24(GR_PRIM_LINESTRIP, 5))
            for (int i = 0; i < 5; ++i) Put(v[i], xs[i] + kLineOffset, ys[i] + kLineOffset, c);
        // The corner pixels themselves, which a strip may leave unlit.
        if (SVertexPosColourTex* v = Verts24(GR_PRIM_POINTLIST, 4))
            for (int i = 0; i < 4; ++i) Put(v[i], xs[i] + kLineOffset, ys[i] + kLineOffset, c);
        return;
    }
    SVertexPosColourTex* v = Verts24(GR_PRIM_TRIANGLELIST, 6);
    if (!v) return;
    Put(v[0], l, t, c);
    Put(v[1], r + 1, t, c);
    Put(v[2], r + 1, b + 1, c);
    v[3] = v[2];
    Put(v[4], l, b + 1, c);
    v[5] = v[0];
}

// Filled rectangles grow to x2 + 1 and y2 + 1, while outlines only shift by the offset. Nudge then
// moves an integer far edge in by 0.01, so filled (0,0)-(9,9) ends at 10.01. The fifth vertex
// closes the strip; in the fan it only adds an empty triangle.
void GR_Draw_RectangleColour(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, bool outline, float x1, float y1, float x2, float y2) {
    const float ax = outline ? x1 + kLineOffset : x1, ay = outline ? y1 + kLineOffset : y1;
    const float bx = outline ? x2 + kLineOffset : x2 + 1, by = outline ? y2 + kLineOffset : y2 + 1;
    const float l = std::min(ax, bx), t = std::min(ay, by), r = Nudge(std::max(ax, bx)), b = Nudge(std::max(ay, by));
    SVertexPosColourTex* v = Verts24(outline ? GR_PRIM_LINESTRIP : GR_PRIM_TRIANGLEFAN, 5);
    if (!v) return;
    Put(v[0], l, t, WithAlpha(c1));
    Put(v[1], r, t, WithAlpha(c2));
    Put(v[2], r, b, WithAlpha(c3));
    Put(v[3], l, b, WithAlpha(c4));
    v[4] = v[0];
}

// Uses GR_GetCirclePrecision segments and reads the circle tables at indices 0..p. An outline is a
// strip of p + 1 points. A fill is p triangles from the centre, so the centre colour shades out to
// the edge colour.
static void Ellipse(uint32_t centre, uint32_t edge, bool outline, float x1, float y1, float x2, float y2) {
    const int p = GR_GetCirclePrecision();
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, rx = fabsf(x1 - x2) / 2, ry = fabsf(y1 - y2) / 2;
    if (outline) {
        SVertexPosColour* v = Verts16(GR_PRIM_LINESTRIP, p + 1);
        if (!v) return;
        for (int i = 0; i <= p; ++i) Put(v[i], cx + GR_CircleCos[i] * rx, cy + GR_CircleSin[i] * ry, edge);
        return;
    }
    SVertexPosColour* v = Verts16(GR_PRIM_TRIANGLELIST, 3 * p);
    if (!v) return;
    for (int i = 0; i < p; ++i) {
        Put(v[3 * i], cx, cy, centre);
        Put(v[3 * i + 1], cx + GR_CircleCos[i] * rx, cy + GR_CircleSin[i] * ry, edge);
        Put(v[3 * i + 2], cx + GR_CircleCos[i + 1] * rx, cy + GR_CircleSin[i + 1] * ry, edge);
    }
}
void GR_Draw_Ellipse(bool outline, float x1, float y1, float x2, float y2) { Ellipse(GR_GetDrawColour(), GR_GetDrawColour(), outline, x1, y1, x2, y2); }
void GR_Draw_EllipseColour(uint32_t centre, uint32_t edge, bool outline, float x1, float y1, float x2, float y2) {
    Ellipse(WithAlpha(centre), WithAlpha(edge), outline, x1, y1, x2, y2);
}
// A circle is the ellipse whose bounding box is 2r on each side.
void GR_Draw_Circle(bool outline, float x, float y, float r) { GR_Draw_Ellipse(outline, x - r, y - r, x + r, y + r); }
void GR_Draw_CircleColour(uint32_t centre, uint32_t edge, bool outline, float x, float y, float r) {
    GR_Draw_EllipseColour(centre, edge, outline, x - r, y - r, x + r, y + r);
}

// The head is a triangle whose tip is at (x2, y2) and whose base lies s back along the line,
// reaching s/3 to each side, where s is size capped at the length. Example: (0,0)-(30,0) with size
// 10 gives (20, 3.33), (30, 0) and (20, -3.33).
void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size) {
    const float length = sqrtf((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    if (length == 0.0f) return;
    const uint32_t c = GR_GetDrawColour();
    Line(c, c, x1, y1, x2, y2);
    const float s = std::min(length, size), a = s * (x2 - x1) / length, e = s * (y2 - y1) / length, third = 0.33333334f;
    SVertexPosColourTex* v = Verts24(GR_PRIM_TRIANGLELIST, 3);
    if (!v) return;
    Put(v[0], x2 - a - e * third + kLineOffset, y2 - e + a * third + kLineOffset, c);
    Put(v[1], x2 + kLineOffset, y2 + kLineOffset, c);
    Put(v[2], x2 - a + e * third + kLineOffset, y2 - e - a * third + kLineOffset, c);
}

// A fan from the centre around four quarter arcs whose centres sit dx, dy in from the middle.
// Corner sizes are capped at the box. The p + 6 vertices are the centre, p + 4 arc points and a
// closing copy of the first arc point.
static void RoundRect(uint32_t centre, uint32_t edge, bool outline, float x1, float y1, float x2, float y2, float cornerW, float cornerH) {
    const float l = std::min(x1, x2), t = std::min(y1, y2), r = Nudge(std::max(x1, x2)), b = Nudge(std::max(y1, y2));
    const int p = GR_GetCirclePrecision();
    const float w = r - l, h = b - t, cw = std::min(w, cornerW), ch = std::min(h, cornerH);
    const float rx = cw / 2, ry = ch / 2, dx = (w - cw) / 2, dy = (h - ch) / 2, cx = (l + r) / 2, cy = (t + b) / 2;
    SVertexPosColourTex* v = Verts24(outline ? GR_PRIM_LINESTRIP : GR_PRIM_TRIANGLEFAN, p + 6);
    if (!v) return;
    Put(v[0], cx, cy, centre);
    int n = 1;
    // Four quarter arcs, each around its corner's centre; the boundary points belong to both arcs.
    const float ox[4] = {dx, -dx, -dx, dx}, oy[4] = {dy, dy, -dy, -dy};
    for (int q = 0; q < 4; ++q)
        for (int i = q * p / 4; i <= (q + 1) * p / 4; ++i) Put(v[n++], cx + ox[q] + GR_CircleCos[i] * rx, cy + oy[q] + GR_CircleSin[i] * ry, edge);
    v[n] = v[1];
    // An outline replaces the centre with the first arc point, so the strip draws no spoke to the
    // centre.
    if (outline) v[0] = v[1];
}
void GR_Draw_RoundRect(bool outline, float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight) {
    RoundRect(GR_GetDrawColour(), GR_GetDrawColour(), outline, x1, y1, x2, y2, cornerWidth, cornerHeight);
}
void GR_Draw_RoundRectColour(uint32_t centre, uint32_t edge, bool outline, float x1, float y1, float x2, float y2, float cornerWidth,
                             float cornerHeight) {
    RoundRect(WithAlpha(centre), WithAlpha(edge), outline, x1, y1, x2, y2, cornerWidth, cornerHeight);
}

static void FilledTriangle(uint32_t c, float x1, float y1, float x2, float y2, float x3, float y3) {
    SVertexPosColourTex* v = Verts24(GR_PRIM_TRIANGLELIST, 3);
    if (!v) return;
    Put(v[0], x1 + kLineOffset, y1 + kLineOffset, c);
    Put(v[1], x2 + kLineOffset, y2 + kLineOffset, c);
    Put(v[2], x3 + kLineOffset, y3 + kLineOffset, c);
}

static void Quad(uint32_t c, float l, float t, float r, float b) {
    SVertexPosColourTex* v = Verts24(GR_PRIM_TRIANGLELIST, 6);
    if (!v) return;
    Put(v[0], l, t, c);
    Put(v[1], r, t, c);
    Put(v[2], r, b, c);
    v[3] = v[2];
    Put(v[4], l, b, c);
    v[5] = v[0];
}

// The light triangle covers the top-left half and the dark one the bottom-right half; up swaps
// which colour is light. The inner quad, in the draw colour, is inset by 2 pixels. min and max
// keep it ordered when the button is narrower than 4, e.g. x1 0 and x2 3 give 1..3.
void GR_Draw_Button(bool up, float x1, float y1, float x2, float y2) {
    const uint32_t light = WithAlpha(up ? 0xFFFFFFu : 0x808080u), dark = WithAlpha(up ? 0x808080u : 0xFFFFFFu);
    FilledTriangle(light, x1, y1, x2, y1, x1, y2);
    FilledTriangle(dark, x1, y2, x2, y1, x2, y2);
    Quad(GR_GetDrawColour(), std::min(x2 - 2, x1 + 2), std::min(y2 - 2, y1 + 2), std::max(x2 - 2, x1 + 2) + 1, std::max(y2 - 2, y1 + 2) + 1);
}

static void Box(uint32_t c, bool outline, float ax, float ay, float bx, float by) {
    const float l = std::min(ax, bx), t = std::min(ay, by), r = Nudge(std::max(ax, bx)), b = Nudge(std::max(ay, by));
    SVertexPosColourTex* v = Verts24(outline ? GR_PRIM_LINESTRIP : GR_PRIM_TRIANGLEFAN, 5);
    if (!v) return;
    Put(v[0], l, t, c);
    Put(v[1], r, t, c);
    Put(v[2], r, b, c);
    Put(v[3], l, b, c);
    v[4] = v[0];
}

// Interpolates each of the three low bytes and leaves alpha 0 for WithAlpha to fill. Example: t
// 0.5 between 0x0000FF and 0xFF0000 gives 0x800080, since lrintf rounds 127.5 to 128.
static uint32_t Blend(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= uint32_t(lrintf((1 - t) * float((a >> shift) & 0xFF) + t * float((b >> shift) & 0xFF))) << shift;
    return out;
}

void GR_Draw_Healthbar(uint32_t back, uint32_t minColour, uint32_t midColour, uint32_t maxColour, int direction, bool showBack, bool showBorder,
                       float x1, float y1, float x2, float y2, float amount) {
    // The draw alpha with black RGB, used for the borders.
    const uint32_t black = GR_GetDrawColour() & 0xFF000000u;
    if (showBack) {
        Box(WithAlpha(back), false, x1, y1, x2 + 1, y2 + 1);
        if (showBorder) Box(black, true, x1 + kLineOffset, y1 + kLineOffset, x2 + kLineOffset, y2 + kLineOffset);
    }
    // An amount of 0 draws only the back and border. Other amounts shrink the bar from the side
    // that direction leaves anchored: 1 keeps the right edge, 2 the top, 3 the bottom, and any
    // other value the left.
    amount = std::clamp(amount, 0.0f, 100.0f);
    if (amount == 0) return;
    const float t = amount * 0.01f;
    switch (direction) {
    case 1: x1 = x2 + t * (x1 - x2); break;
    case 2: y2 = y1 + t * (y2 - y1); break;
    case 3: y1 = y2 + t * (y1 - y2); break;
    default: x2 = x1 + t * (x2 - x1); break;
    }
    // Below 50 the bar blends from min to mid, and above 50 from mid to max. So 25 gives halfway
    // between min and mid, 50 gives mid, and 75 gives halfway between mid and max.
    const uint32_t bar = amount > 50 ? Blend(midColour, maxColour, amount * 0.02f - 1) : Blend(minColour, midColour, amount * 0.02f);
    Box(WithAlpha(bar), false, x1, y1, x2 + 1, y2 + 1);
    if (showBorder) Box(black, true, x1 + kLineOffset, y1 + kLineOffset, x2 + kLineOffset, y2 + kLineOffset);
}

void GR_Draw_Clear(uint32_t colour) {
    // Pending batched vertices are drawn first, so shapes drawn before the clear are cleared over
    // rather than drawn on top.
    GR_Batch_Flush();
    // A surface whose texture is larger than itself: the clear reaches one row
    // and column past it, so that filtering at its edges reads the clear colour.
    const SSurface* s = GR_Surface_Get(GR_Surface_GetTarget());
    const CTexture* t = s ? GR_Texture_GetGLObject(s->texture) : nullptr;
    const SViewPort port = GR_ViewPort;
    // Applies only when the viewport covers the whole surface; the viewport is restored after the
    // wider clear.
    if (t && port.x == 0 && port.y == 0 && port.w == s->width && port.h == s->height && (t->width > s->width || t->height > s->height)) {
        GR_SetViewPort(0, 0, std::min(s->width + 1, t->width), std::min(s->height + 1, t->height));
        GR_Clear(colour, 7, 1.0f);
        GR_SetViewPort(port.x, port.y, port.w, port.h);
        return;
    }
    GR_Clear(colour, 7, 1.0f);
}

void GR_Draw_ClearAlpha(uint32_t colour, float alpha) {
    const float a = std::clamp(alpha, 0.0f, 1.0f);
    // Example: alpha 0.5 becomes 127 in the top byte.
    GR_Draw_Clear((colour & 0xFFFFFFu) | uint32_t(a * 255.0f) << 24);
}

// ---- user primitives ------------------------------------------------------------------

namespace {

// The one builder used between GR_Prim_Begin and GR_Prim_End. A texture of -1 means none. Page
// sizes of 1 leave unmapped coordinates unchanged.
struct SUserPrimitive {
    int kind = 0;
    int texture = -1;
    TPE entry;
    float pageWidth = 1, pageHeight = 1;
    int count = 0;
    SVertexPosColourTex vertices[kPrimMaxVertices];
} s_prim;

void Append(float x, float y, uint32_t colour, float u, float v, bool mapped) {
    // Vertices past kPrimMaxVertices are dropped without notice.
    if (s_prim.count >= kPrimMaxVertices) return;
    if (mapped && s_prim.entry) {
        // The page's rectangle of the image, in the page texture's texels.
        if (const STexturePageEntry* e = TPE_Get(s_prim.entry)) {
            // Maps u and v from 0..1 over the image to its cropped area on the page. Example: x
            // 64, cropW 32, page width 256 and u 0.5 give (64 + 16) / 256 = 0.3125.
            u = (float(e->x) + float(e->cropW) * u) / s_prim.pageWidth;
            v = (float(e->y) + float(e->cropH) * v) / s_prim.pageHeight;
        }
    }
    s_prim.vertices[s_prim.count++] = SVertexPosColourTex{x, y, GR_Depth, colour, mapped ? u : 0.0f, mapped ? v : 0.0f};
}

uint32_t AlphaWord(uint32_t colour, float alpha) {
    const float a = alpha < 0.0f ? 0.0f : alpha > 1.0f ? 1.0f : alpha;
    return uint32_t(a * 255.0f) << 24 | (colour & 0xFFFFFFu);
}

}  // namespace

// Resets the vertex list even when the texture is refused. The page size is taken from the texture
// only when there is a page entry, since only then are coordinates remapped.
void GR_Prim_Begin(int kind, int64_t texture) {
    s_prim.count = 0;
    s_prim.kind = kind;
    int index = -1;
    TPE entry;
    if (GR_Texture_ResolveScriptValue(texture, &index, &entry) == SCRIPT_TEXTURE_INVALID) {
        s_prim.texture = -1;
        s_prim.entry = TPE{};
        Code_Error_Report("Illegal texture supplied.", true);
        return;
    }
    s_prim.texture = index;
    s_prim.entry = entry;
    s_prim.pageWidth = s_prim.pageHeight = 1;
    if (entry)
        if (CTexture* t = GR_Texture_GetGLObject(index)) {
            s_prim.pageWidth = float(t->width > 0 ? t->width : 1);
            s_prim.pageHeight = float(t->height > 0 ? t->height : 1);
        }
}

void GR_Prim_Vertex(float x, float y) { Append(x, y, GR_GetDrawColour(), 0, 0, false); }
void GR_Prim_VertexColour(uint32_t colour, float x, float y, float alpha) { Append(x, y, AlphaWord(colour, alpha), 0, 0, false); }
void GR_Prim_VertexTexture(float x, float y, float u, float v) { Append(x, y, GR_GetDrawColour(), u, v, true); }
void GR_Prim_VertexTextureColour(uint32_t colour, float x, float y, float u, float v, float alpha) {
    Append(x, y, AlphaWord(colour, alpha), u, v, true);
}

// Counts the whole primitives that the collected vertices make for the kind. Too few vertices, or
// an unknown kind, draws nothing.
void GR_Prim_End() {
    const int n = s_prim.count;
    int primitives = 0;
    switch (s_prim.kind) {
    case GR_PRIM_POINTLIST: primitives = n; break;
    case GR_PRIM_LINELIST: primitives = n / 2; break;
    case GR_PRIM_LINESTRIP: primitives = n - 1; break;
    case GR_PRIM_TRIANGLELIST: primitives = n / 3; break;
    case GR_PRIM_TRIANGLESTRIP:
    case GR_PRIM_TRIANGLEFAN: primitives = n - 2; break;
    default: break;
    }
    // The list stays until the next begin: ending again draws it again.
    if (primitives <= 0) return;
    // A texture freed since the begin leaves the primitive untextured.
    CTexture* texture = GR_Texture_Exists(s_prim.texture) ? GR_Texture_GetGLObject(s_prim.texture) : nullptr;
    if (void* v = GR_Batch_AllocVerts(s_prim.kind, texture, 24, n)) memcpy(v, s_prim.vertices, size_t(n) * sizeof(SVertexPosColourTex));
}
