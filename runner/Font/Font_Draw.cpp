// Drawing one line of text. Texture fonts put one quad per glyph into the vertex
// batch (or, for the gradient variants, draw each glyph as a coloured part of
// the font's image); sprite fonts draw one sprite frame per character.
//
// Every variant places a glyph's quad the same way. In the line's own axes, with
// the pen at (0, 0) and y growing down, a quad covers the glyph image plus one
// border pixel of the sheet on every side, w + 2 by h + 2 sheet pixels scaled:
// from (sx x offset - 1, -1) with the font's own scale (Draw_String and
// Draw_String_Color), from (xs x (offset - 1), -ys) with a given scale (the
// transformed variants); the two agree at scale 1. A rotated line turns those
// corners about the pen, so a vanishing angle lands where no angle does.
#include <cmath>

#include "Font/Font_Class.h"
#include "Function/Function_Colour.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_Texture.h"
#include "Platform/Angle.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

namespace {
// Below this angle (degrees) transformed text is drawn unrotated.
constexpr float kRotationThreshold = 0.001f;

// Alpha 0..1 as the top byte of a colour word; NaN counts as 0.
uint32_t ColourWord(uint32_t colour, float alpha) {
    const float a = alpha * 255.0f;
    const uint32_t byte = !(a > 0.0f) ? 0u : a > 255.0f ? 255u : uint32_t(a);
    return byte << 24 | (colour & 0xFFFFFFu);
}

// The four corner words of a glyph quad (top-left, top-right, bottom-right,
// bottom-left). With corner ids on, red bit 0 and blue bit 0 number the corner.
void CornerWords(uint32_t word, uint32_t out[4]) {
    if (!GR_CornerIdEnabled) {
        out[0] = out[1] = out[2] = out[3] = word;
        return;
    }
    const uint32_t base = word & ~0x00010001u;
    out[0] = base;
    out[1] = base | 0x00000001u;
    out[2] = base | 0x00010000u;
    out[3] = base | 0x00010001u;
}

// Position of the gradient along a line of width w: the pen distance d as a
// fraction, kept to 0..1 (the line's width is truncated per character, so the
// last glyph's far edge can pass it).
float GradientAt(float d, float w) {
    if (!(w > 0.0f)) return 0.0f;
    const float t = d / w;
    return t > 1.0f ? 1.0f : t < 0.0f ? 0.0f : t;
}

struct SGradient {
    uint32_t c1, c2, c3, c4;
    float width;
    // Colours of a glyph whose quad runs from pen distance d0 to d1.
    void Corners(float d0, float d1, uint32_t out[4]) const {
        const float t0 = GradientAt(d0, width), t1 = GradientAt(d1, width);
        out[0] = Colour_Merge(c1, c2, t0);
        out[1] = Colour_Merge(c1, c2, t1);
        out[2] = Colour_Merge(c4, c3, t1);
        out[3] = Colour_Merge(c4, c3, t0);
    }
};

// The six vertices of a quad given by its corners, as two triangles.
void PutQuad(SVertexPosColourTex* v, const float (&cx)[4], const float (&cy)[4], float u0, float v0, float u1, float v1, const uint32_t c[4]) {
    const float z = GR_Depth;
    v[0] = SVertexPosColourTex{cx[0], cy[0], z, c[0], u0, v0};
    v[1] = SVertexPosColourTex{cx[1], cy[1], z, c[1], u1, v0};
    v[2] = SVertexPosColourTex{cx[2], cy[2], z, c[2], u1, v1};
    v[3] = v[2];
    v[4] = SVertexPosColourTex{cx[3], cy[3], z, c[3], u0, v1};
    v[5] = v[0];
}
// What a texture font's quads sample: the texture and the glyph sheet's place on it.
struct STextTarget {
    int texture = -1;
    CTexture* object = nullptr;  // the texture the glyph quads are batched with
    TPE entry;
    float rw = 0, rh = 0;  // reciprocal texture size
    float px = 0, py = 0;  // the sheet's top-left on the texture
};

// The page entry's texture when the font has an entry, else its own texture;
// false when neither is there.
bool GetTextTarget(const CFont& font, STextTarget& t) {
    if (font.m_pageEntry) {
        const STexturePageEntry* e = TPE_Get(font.m_pageEntry);
        if (!e) return false;
        t.entry = font.m_pageEntry;
        t.texture = e->tp;
        t.px = e->x;
        t.py = e->y;
    } else {
        t.texture = font.m_texture;
    }
    const STextureEntry* slot = GR_Texture_Get(t.texture);
    if (!slot || slot->width <= 0 || slot->height <= 0) return false;
    t.rw = slot->texelWidth;
    t.rh = slot->texelHeight;
    t.object = GR_Texture_GetGLObject(t.texture);
    return true;
}

// Texture rectangle of a glyph quad: the glyph image with its one-pixel border,
// widened by the texel inset b like the quad (sheet fonts only).
void GlyphUV(const STextTarget& t, const SFontGlyph* g, float b, float& u0, float& v0, float& u1, float& v1) {
    const float gx = g->x, gy = g->y, w = g->width, h = g->height;
    if (t.entry) {
        u0 = (gx - 1.0f - b + t.px) * t.rw;
        v0 = (gy - 1.0f + t.py - b) * t.rh;
        u1 = (gx - 1.0f + w + 2.0f + t.px + b) * t.rw;
        v1 = (gy - 1.0f + h + 2.0f + t.py + b) * t.rh;
    } else {
        u0 = (gx - 1.0f) * t.rw;
        v0 = (gy - 1.0f) * t.rh;
        u1 = (gx - 1.0f + w + 2.0f) * t.rw;
        v1 = (gy - 1.0f + h + 2.0f) * t.rh;
    }
}
}  // namespace

void CFont::Draw_String(const uint32_t* text, uint32_t colour, float x, float y, float alpha) {
    if (!text) return;
    const float sx = m_xScale, sy = m_yScale, b = m_texelInset;
    y -= sy * float(m_yOffset);
    if (m_sprite >= 0) {
        const CSprite* sprite = Sprite_Get(m_sprite);
        if (!sprite) return;
        for (; *text; ++text) {
            const SFontGlyph* g = GetGlyph(*text);
            if (!g) continue;
            if (g->character != ' ') sprite->Draw(colour, float(g->width), x + sx * float(g->offset), y, sx, sy, 0.0f, alpha);
            x += sx * float(g->shift);
        }
        return;
    }
    STextTarget t;
    if (!GetTextTarget(*this, t)) return;
    uint32_t corners[4];
    CornerWords(ColourWord(colour, alpha), corners);
    for (; *text; ++text) {
        const SFontGlyph* g = GetGlyph(*text);
        if (!g) continue;
        auto* v = static_cast<SVertexPosColourTex*>(GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, t.object, 24, 6));
        const float w = g->width, h = g->height, offset = g->offset;
        const float left = (x - 1.0f) + sx * offset - b;
        const float right = b + (x - 1.0f) + sx * offset + sx * (w + 2.0f);
        const float top = (y - 1.0f) - b;
        const float bottom = b + (y - 1.0f) + sy * (h + 2.0f);
        float u0, v0, u1, v1;
        GlyphUV(t, g, b, u0, v0, u1, v1);
        PutQuad(v, {left, right, right, left}, {top, top, bottom, bottom}, u0, v0, u1, v1, corners);
        x += sx * float(g->shift);
    }
}

void CFont::Draw_String_Transformed(const uint32_t* text, uint32_t colour, float x, float y, float xs, float ys, float angle, float alpha) {
    if (!text) return;
    const bool rotated = std::fabs(angle) >= kRotationThreshold;  // NaN draws unrotated
    float s = 0.0f, c = 1.0f;
    if (rotated) {
        const float a = angle * kDegToRadSurface;
        s = sinf(a);
        c = cosf(a);
    }
    const float lift = ys * float(m_yOffset);
    x -= lift * s;
    y -= lift * c;
    if (m_sprite >= 0) {
        const CSprite* sprite = Sprite_Get(m_sprite);
        if (!sprite) return;
        for (; *text; ++text) {
            const SFontGlyph* g = GetGlyph(*text);
            if (!g) continue;
            const float ox = xs * float(g->offset);
            if (g->character != ' ') sprite->Draw(colour, float(g->width), x + c * ox, y - s * ox, xs, ys, angle, alpha);
            x += xs * c * float(g->shift);
            y -= xs * s * float(g->shift);
        }
        return;
    }
    STextTarget t;
    if (!GetTextTarget(*this, t)) return;
    uint32_t corners[4];
    CornerWords(ColourWord(colour, alpha), corners);
    const float b = m_texelInset;
    for (; *text; ++text) {
        const SFontGlyph* g = GetGlyph(*text);
        if (!g) continue;
        auto* v = static_cast<SVertexPosColourTex*>(GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, t.object, 24, 6));
        const float w = g->width, h = g->height, offset = g->offset;
        float cx[4], cy[4];
        if (!rotated) {
            const float left = x + (offset - 1.0f) * xs - b;
            const float right = x + (offset - 1.0f) * xs + xs * (w + 2.0f) + b;
            const float top = y - ys - b;
            const float bottom = y - ys + b + ys * (h + 2.0f);
            cx[0] = cx[3] = left;
            cx[1] = cx[2] = right;
            cy[0] = cy[1] = top;
            cy[2] = cy[3] = bottom;
        } else {
            // The unrotated corners, relative to the pen, turned about it.
            const float left = (offset - 1.0f) * xs - b, right = (offset - 1.0f) * xs + xs * (w + 2.0f) + b;
            const float top = -ys - b, bottom = -ys + b + ys * (h + 2.0f);
            const float lx[4] = {left, right, right, left}, ly[4] = {top, top, bottom, bottom};
            for (int i = 0; i < 4; ++i) {
                cx[i] = x + c * lx[i] + s * ly[i];
                cy[i] = y - s * lx[i] + c * ly[i];
            }
        }
        float u0, v0, u1, v1;
        GlyphUV(t, g, b, u0, v0, u1, v1);
        PutQuad(v, cx, cy, u0, v0, u1, v1, corners);
        x += xs * c * float(g->shift);
        y -= xs * s * float(g->shift);
    }
}

void CFont::Draw_String_Color(const uint32_t* text, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float x, float y, float alpha) {
    if (!text) return;
    const SGradient gradient{c1, c2, c3, c4, float(TextWidth(text))};
    const float sx = m_xScale, sy = m_yScale;
    y -= sy * float(m_yOffset);
    float d = 0.0f;
    uint32_t corners[4];
    if (m_sprite >= 0) {
        const CSprite* sprite = Sprite_Get(m_sprite);
        if (!sprite) return;
        for (; *text; ++text) {
            const SFontGlyph* g = GetGlyph(*text);
            if (!g) continue;
            const float advance = sx * float(g->shift);
            if (g->character != ' ') {
                gradient.Corners(d, d + advance, corners);
                sprite->DrawGeneral(g->width, corners[0], corners[1], corners[2], corners[3], 0, 0, float(sprite->m_width),
                                    float(sprite->m_height), x + sx * float(g->offset), y, sx, sy, 0.0f, alpha);
            }
            x += advance;
            d += advance;
        }
        return;
    }
    STextTarget t;
    if (!GetTextTarget(*this, t)) return;
    for (; *text; ++text) {
        const SFontGlyph* g = GetGlyph(*text);
        if (!g) continue;
        const float advance = sx * float(g->shift);
        gradient.Corners(d, d + advance, corners);
        const float left = float(g->x) - 1.0f, top = float(g->y) - 1.0f, w = float(g->width) + 2.0f, h = float(g->height) + 2.0f;
        const float at = x - 1.0f + sx * float(g->offset);
        if (t.entry)
            GR_TPE_DrawGeneral(t.entry, corners[0], corners[1], corners[2], corners[3], left, top, w, h, at, y - 1.0f, sx, sy, 0.0f, alpha);
        else
            GR_Texture_DrawGeneral(t.texture, corners[0], corners[1], corners[2], corners[3], left, top, w, h, at, y - 1.0f, 1.0f, 1.0f, 0.0f,
                                   alpha);
        x += advance;
        d += advance;
    }
}

void CFont::Draw_String_Color_Transformed(const uint32_t* text, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float x, float y, float xs,
                                          float ys, float angle, float alpha) {
    if (!text) return;
    const SGradient gradient{c1, c2, c3, c4, float(TextWidth(text))};
    const float a = (std::isfinite(angle) ? angle : 0.0f) * kDegToRadSurface;
    const float s = sinf(a), c = cosf(a);
    const float lift = ys * float(m_yOffset);
    x -= lift * s;
    y -= lift * c;
    float d = 0.0f;
    uint32_t corners[4];
    if (m_sprite >= 0) {
        const CSprite* sprite = Sprite_Get(m_sprite);
        if (!sprite) return;
        for (; *text; ++text) {
            const SFontGlyph* g = GetGlyph(*text);
            if (!g) continue;
            const float advance = m_xScale * float(g->shift);
            if (g->character != ' ') {
                gradient.Corners(d, d + advance, corners);
                const float ox = xs * float(g->offset);
                sprite->DrawGeneral(g->width, corners[0], corners[1], corners[2], corners[3], 0, 0, float(sprite->m_width),
                                    float(sprite->m_height), x + c * ox, y - s * ox, xs, ys, angle, alpha);
            }
            x += xs * c * float(g->shift);
            y -= xs * s * float(g->shift);
            d += advance;
        }
        return;
    }
    STextTarget t;
    if (!GetTextTarget(*this, t)) return;
    for (; *text; ++text) {
        const SFontGlyph* g = GetGlyph(*text);
        if (!g) continue;
        const float advance = m_xScale * float(g->shift);
        gradient.Corners(d, d + advance, corners);
        const float left = float(g->x) - 1.0f, top = float(g->y) - 1.0f, w = float(g->width) + 2.0f, h = float(g->height) + 2.0f;
        // The part's top-left corner: one scaled pixel left of the image and above the line.
        const float lx = xs * (float(g->offset) - 1.0f), ly = -ys;
        const float px = x + c * lx + s * ly, py = y - s * lx + c * ly;
        if (t.entry)
            GR_TPE_DrawGeneral(t.entry, corners[0], corners[1], corners[2], corners[3], left, top, w, h, px, py, xs, ys, a, alpha);
        else
            GR_Texture_DrawGeneral(t.texture, corners[0], corners[1], corners[2], corners[3], left, top, w, h, px, py, xs, ys, a, alpha);
        x += xs * c * float(g->shift);
        y -= xs * s * float(g->shift);
        d += advance;
    }
}
