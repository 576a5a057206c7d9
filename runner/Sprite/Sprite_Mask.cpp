// Collision masks of sprites and the five mask tests of the collision code.
#include <algorithm>
#include <climits>
#include <cmath>

#include "Platform/Angle.h"
#include "Sprite/Sprite_Class.h"

namespace {

// Float to int conversions that cannot overflow: anything not representable
// maps to a column no frame has.
int FloorToInt(float v) {
    // 2147483520 is the largest float below 2^31, so every value that passes converts without
    // overflow. NaN fails both comparisons and also gives INT_MIN, which MaskPixel treats as
    // outside every frame.
    if (!(v >= -2147483520.0f && v <= 2147483520.0f)) return INT_MIN;
    return int(floorf(v));
}
int TruncToInt(float v) {
    if (!(v >= -2147483520.0f && v <= 2147483520.0f)) return INT_MIN;
    return int(v);
}
// A zero divisor gives 0 for a zero numerator and +infinity otherwise. In EllipseInMask a zero
// radius therefore keeps only the centre column or row: fx is infinite elsewhere, and its square
// exceeds 1.
float Ratio(float n, int d) {
    if (d == 0) return n == 0 ? 0.0f : INFINITY;
    return n / float(d);
}
}  // namespace

// Clearing the flag makes StartTest answer 1, so the box result stands until a builder runs again.
void CSprite::FreeMasks() {
    m_masks.clear();
    m_masksBuilt = false;
}

// Archive masks are packed one bit per pixel, most significant bit first, with each row padded to
// whole bytes. The work runs once: later calls return early while m_masksBuilt is set.
void CSprite::UnpackArchiveMasks() {
    if (m_masksBuilt || m_packedMaskCount <= 0 || !m_packedMasks) return;
    // Width 10 gives 2 bytes per row, and pixel x = 9 is bit 7 - 1 = 6 of the row's second byte.
    const size_t rowBytes = size_t((m_width + 7) / 8);
    const uint8_t* src = m_packedMasks;
    m_masks.assign(size_t(m_packedMaskCount), SSpriteMask{});
    for (SSpriteMask& m : m_masks) {
        m.bytes.assign(size_t(m_width) * size_t(m_height), 0);
        // src advances by a row per row and never rewinds, so the masks must lie back to back in
        // the packed buffer.
        for (int y = 0; y < m_height; ++y, src += rowBytes)
            for (int x = 0; x < m_width; ++x) m.bytes[size_t(y) * m_width + x] = (src[x / 8] >> (7 - (x % 8))) & 1;
    }
    m_masksBuilt = true;
}

// Builds one mask per frame, with a pixel set wherever the frame's alpha is nonzero. On the early
// return the masks stay freed and unbuilt, so tests fall back to the bounding box. Sprites with
// archive entries take their masks from UnpackArchiveMasks instead.
void CSprite::BuildPreciseMasks() {
    FreeMasks();
    if (!m_precise || !m_transparent || m_numFrames == 0 || m_kind != SPRITE_BITMAP || HasArchiveEntries()) return;
    m_masks.assign(size_t(m_numFrames), SSpriteMask{});
    for (int f = 0; f < m_numFrames; ++f) {
        SSpriteMask& m = m_masks[size_t(f)];
        m.bytes.assign(size_t(m_width) * size_t(m_height), 0);
        // A frame without a bitmap keeps an all-zero mask, so mask indices still match frame
        // numbers.
        const CBitmap32* b = size_t(f) < m_bitmaps.size() ? m_bitmaps[size_t(f)] : nullptr;
        if (!b) continue;
        // A bitmap smaller than the sprite leaves the rest of the mask 0; a larger one is cropped.
        const int rows = std::min(m_height, b->height), columns = std::min(m_width, b->width);
        for (int y = 0; y < rows; ++y) {
            const uint32_t* src = b->pixels.data() + size_t(y) * size_t(b->width);
            uint8_t* dst = m.bytes.data() + size_t(y) * size_t(m_width);
            for (int x = 0; x < columns; ++x) dst[x] = uint8_t(src[x] >> 24 != 0);
        }
    }
    m_masksBuilt = true;
}

// Only bitmap sprites rebuild their masks here; for other kinds only the flag changes.
void CSprite::SetPrecise(bool precise) {
    if (precise == m_precise) return;
    m_precise = precise;
    if (m_kind == SPRITE_BITMAP) BuildPreciseMasks();
}

// Mask kinds: 0 sets pixels whose alpha exceeds tolerance; 1 fills the bounding box; 2 fills the
// ellipse inscribed in the box; 3 fills the diamond inscribed in it. When join is given and has
// the same size, its pixels are ORed in.
void CSprite::BuildMask(const SSpriteMask* join, SSpriteMask& target, const CBitmap32* bitmap, int kind, uint32_t tolerance) const {
    const int w = m_width, h = m_height;
    target.bytes.assign(size_t(w) * size_t(h), 0);
    auto set = [&](int x, int y) {
        if (x >= 0 && x < w && y >= 0 && y < h) target.bytes[size_t(y) * w + x] = 1;
    };
    const SRect& b = m_bbox;
    if (kind == 0) {
        if (bitmap)
            for (int y = 0; y < h && y < bitmap->height; ++y)
                for (int x = 0; x < w && x < bitmap->width; ++x)
                    if (((bitmap->pixels[size_t(y) * bitmap->width + x] >> 24) << 24) > tolerance) set(x, y);
    } else if (kind == 1) {
        for (int y = std::max(b.top, 0); y <= std::min(b.bottom, h - 1); ++y)
            for (int x = std::max(b.left, 0); x <= std::min(std::max(b.left, b.right), w - 1); ++x) set(x, y);
    } else if (kind == 2 || kind == 3) {
        // Integer centre and half-widths plus a half pixel: a box with left 0 and right 9 gives cx
        // 4 and rx 4.5.
        const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
        const float rx = float(cx - b.left) + 0.5f, ry = float(cy - b.top) + 0.5f;
        // An inverted box gives a negative radius and an empty mask, for example left 5 and right
        // 1 give cx 3 and rx -1.5.
        if (rx > 0 && ry > 0)
            for (int y = std::max(b.top, 0); y <= std::min(b.bottom, h - 1); ++y)
                for (int x = std::max(b.left, 0); x <= std::min(b.right, w - 1); ++x) {
                    const float u = float(x - cx) / rx, v = float(y - cy) / ry;
                    if (kind == 2 ? u * u + v * v < 1 : fabsf(u) + fabsf(v) < 1) set(x, y);
                }
    }
    if (join && join->bytes.size() == target.bytes.size())
        for (size_t i = 0; i < target.bytes.size(); ++i) target.bytes[i] |= join->bytes[i];
}

// The box is set first according to bboxMode: 0 is derived from the pixels, 1 is the full image, 2
// is the given rect clamped to the image, and any other mode keeps the current box. The masks are
// then built against that box. Sprites with archive entries end with masks freed and the box
// untouched.
void CSprite::SetCollisionMask(bool separate, int bboxMode, const SRect& rect, int kind, uint32_t tolerance) {
    if (m_kind != SPRITE_BITMAP) return;
    FreeMasks();
    if (HasArchiveEntries()) return;
    const int frames = m_numFrames;
    const CBitmap32* none = nullptr;
    auto bitmap = [&](int f) { return size_t(f) < m_bitmaps.size() ? m_bitmaps[size_t(f)] : none; };
    switch (bboxMode) {
        case 0: {
            // The box starts inverted so the first qualifying pixel sets all four sides; if no
            // pixel qualifies, right stays INT_MIN.
            SRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
            for (int f = 0; f < frames; ++f) {
                const CBitmap32* b = bitmap(f);
                if (!b) continue;
                SRect opaque{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
                for (int y = 0; y < b->height; ++y)
                    for (int x = 0; x < b->width; ++x) {
                        const uint32_t alpha = b->pixels[size_t(y) * b->width + x] >> 24;
                        // The collision box uses the tolerance, while the crop box below counts
                        // any nonzero alpha.
                        if ((alpha << 24) > tolerance) {
                            box = SRect{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
                        }
                        if (alpha) opaque = SRect{std::min(opaque.left, x), std::min(opaque.top, y), std::max(opaque.right, x), std::max(opaque.bottom, y)};
                    }
                // Only texture entries the sprite owns are cropped to the opaque area.
                if (!m_ownEntries || size_t(f) >= m_frames.size()) continue;
                STexturePageEntry* e = TPE_Get(m_frames[size_t(f)]);
                if (!e) continue;
                // A fully transparent frame gets a 1x1 crop at the origin.
                if (opaque.right < 0) {
                    e->xo = e->yo = 0;
                    e->cropW = e->cropH = 1;
                } else {
                    const int16_t w = int16_t(opaque.right - opaque.left + 1), h = int16_t(opaque.bottom - opaque.top + 1);
                    e->xo = e->x = int16_t(opaque.left);
                    e->yo = e->y = int16_t(opaque.top);
                    e->cropW = e->w = w;
                    e->cropH = e->h = h;
                }
            }
            // With no pixel over tolerance in any frame, the box becomes the single pixel at 0,0.
            m_bbox = box.right == INT_MIN ? SRect{0, 0, 0, 0} : box;
            break;
        }
        case 1: m_bbox = SRect{0, 0, m_width - 1, m_height - 1}; break;
        case 2: {
            // Values clamp into 0..size-1, so right 500 on a 64-wide sprite becomes 63.
            auto clampTo = [](int v, int size) { return v < 0 ? 0 : v >= size ? size - 1 : v; };
            m_bbox = SRect{clampTo(rect.left, m_width), clampTo(rect.top, m_height), clampTo(rect.right, m_width), clampTo(rect.bottom, m_height)};
            break;
        }
        default: break;
    }
    // Mask 0 is built before any later frame joins it. When not separate, every later frame is
    // ORed with frame 0's shape.
    m_masks.assign(size_t(frames > 0 ? frames : 0), SSpriteMask{});
    for (int f = 0; f < frames; ++f)
        BuildMask(separate || f == 0 ? nullptr : &m_masks[0], m_masks[size_t(f)], bitmap(f), kind, tolerance);
    m_masksBuilt = true;
}

// Coordinates outside the sprite count as empty. maskIndex must already be valid; callers wrap it
// with Sprite_WrapIndex.
int CSprite::MaskPixel(int maskIndex, int u, int v) const {
    if (u < 0 || u >= m_width || v < 0 || v >= m_height) return 0;
    const SSpriteMask& m = m_masks[size_t(maskIndex)];
    const size_t i = size_t(v) * size_t(m_width) + size_t(u);
    return i < m.bytes.size() && m.bytes[i] ? 1 : 0;
}

// -1 to go on with the mask test, else the answer.
int CSprite::StartTest() {
    // Unpacking first lets archive sprites reach the mask test.
    UnpackArchiveMasks();
    if (!m_masksBuilt || m_masks.empty()) return 1;  // the box test already passed
    if (m_numFrames == 0) return 0;
    return -1;
}

// Maps the world point into the sprite's unrotated, unscaled space and reads one mask pixel. The
// +0.5 samples the pixel centre. With angle 0, xscale 2 and a point 10 px right of x: dx is 10.5,
// dx2 is 5.25, and the column is floor(5.25 + xorigin).
int CSprite::PointInMask(int frame, const SRect&, int x, int y, float px, float py, float xscale, float yscale, float angle) {
    const int start = StartTest();
    if (start >= 0) return start;
    const int mask = Sprite_WrapIndex(frame, int(m_masks.size()));
    const float a = angle * kDegToRad;
    const float s = sinf(-a), c = cosf(-a);
    const float dx = px - float(x) + 0.5f, dy = py - float(y) + 0.5f;
    float dx2, dy2;
    // Tiny angles skip the rotation, which also keeps dx and dy exactly as given.
    if (fabsf(angle) >= 0.0001f) {
        dx2 = (dy * s + dx * c) / xscale;
        dy2 = dy * c - dx * s;
    } else {
        dx2 = dx / xscale;
        dy2 = dy;
    }
    return MaskPixel(mask, FloorToInt(dx2 + float(m_xOrigin)), FloorToInt(dy2 / yscale + float(m_yOrigin)));
}

// Tests every pixel of the overlap between the instance box and rect, returning 1 at the first
// covered mask pixel. An empty overlap runs no loop and answers 0.
int CSprite::RectInMask(int frame, const SRect& box, int x, int y, const SRect& rect, float xscale, float yscale, float angle) {
    const int start = StartTest();
    if (start >= 0) return start;
    const int mask = Sprite_WrapIndex(frame, int(m_masks.size()));
    const int l = std::max(box.left, rect.left), r = std::min(box.right, rect.right);
    const int t = std::max(box.top, rect.top), b = std::min(box.bottom, rect.bottom);
    const bool plain = xscale == 1 && yscale == 1 && fabsf(angle) < 0.0001f;
    const float a = angle * kDegToRad;
    const float s = sinf(-a), c = cosf(-a);
    for (int j = t; j <= b; ++j)
        for (int i = l; i <= r; ++i) {
            int u, v;
            if (plain) {
                // Without scale or rotation, the pixel centre is shifted by the origin and
                // truncated.
                u = TruncToInt(float(i - x) + 0.5f + float(m_xOrigin));
                v = TruncToInt(float(j - y) + 0.5f + float(m_yOrigin));
            } else {
                const float di = float(i - x) + 0.5f, dj = float(j - y) + 0.5f;
                u = FloorToInt((dj * s + di * c) / xscale + float(m_xOrigin));
                v = FloorToInt((dj * c - di * s) / yscale + float(m_yOrigin));
            }
            if (MaskPixel(mask, u, v)) return 1;
        }
    return 0;
}

// Each pixel of the overlap is first kept only if it lies inside the ellipse inscribed in e, and
// is then looked up in the mask. Integer radii: e from 0 to 9 gives cx 4 and rx 4, so i = 9 has fx
// 1.25 and is skipped.
int CSprite::EllipseInMask(int frame, const SRect& box, int x, int y, const SRect& e, float xscale, float yscale, float angle) {
    const int start = StartTest();
    if (start >= 0) return start;
    const int mask = Sprite_WrapIndex(frame, int(m_masks.size()));
    const int l = std::max(box.left, e.left), r = std::min(box.right, e.right);
    const int t = std::max(box.top, e.top), b = std::min(box.bottom, e.bottom);
    const int cx = (e.left + e.right) / 2, cy = (e.top + e.bottom) / 2;
    const int rx = (e.right - e.left) / 2, ry = (e.bottom - e.top) / 2;
    const bool plain = xscale == 1 && yscale == 1 && fabsf(angle) < 0.0001f;
    const float a = angle * kDegToRad;
    const float s = sinf(-a), c = cosf(-a);
    for (int j = t; j <= b; ++j)
        for (int i = l; i <= r; ++i) {
            const float fx = Ratio(float(i - cx), rx), fy = Ratio(float(j - cy), ry);
            if (fx * fx + fy * fy > 1) continue;
            int u, v;
            if (plain) {
                // The plain path maps whole pixels directly, without the half-pixel shift.
                u = i + m_xOrigin - x;
                v = j + m_yOrigin - y;
            } else {
                const float di = float(i - x) + 0.5f, dj = float(j - y) + 0.5f;
                u = FloorToInt((dj * s + di * c) / xscale + float(m_xOrigin));
                v = FloorToInt((dj * c - di * s) / yscale + float(m_yOrigin));
            }
            if (MaskPixel(mask, u, v)) return 1;
        }
    return 0;
}

// A horizontal or vertical line becomes a one-pixel-thick rectangle. Otherwise the line is stepped
// one pixel along its longer axis, within the box, and the other coordinate is interpolated.
int CSprite::LineInMask(int frame, const SRect& box, int x, int y, int x1, int y1, int x2, int y2, float xscale, float yscale, float angle) {
    if (x1 == x2 || y1 == y2)
        return RectInMask(frame, box, x, y, SRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)}, xscale, yscale, angle);
    const int start = StartTest();
    if (start >= 0) return start;
    const int mask = Sprite_WrapIndex(frame, int(m_masks.size()));
    const float a = angle * kDegToRad;
    const float s = sinf(-a), c = cosf(-a);
    auto counts = [&](float dx, float dy) {
        return MaskPixel(mask, FloorToInt((dx * c + dy * s) / xscale + float(m_xOrigin)), FloorToInt((dy * c - dx * s) / yscale + float(m_yOrigin)));
    };
    // The segment (0,0) to (2,10) steps y from 0 to 10, with x = y * 0.2.
    if (std::abs(x2 - x1) < std::abs(y2 - y1)) {
        // Endpoints are ordered so interpolation runs from the low end. yb - ya is never 0 here
        // because y1 differs from y2.
        const bool firstLow = y1 < y2;
        const float xa = float(firstLow ? x1 : x2), ya = float(firstLow ? y1 : y2);
        const float xb = float(firstLow ? x2 : x1), yb = float(firstLow ? y2 : y1);
        for (int i = std::max(box.top, std::min(y1, y2)); i <= std::min(box.bottom, std::max(y1, y2)); ++i) {
            const float lx = xa + (float(i) - ya) * (xb - xa) / (yb - ya);
            if (counts(lx - float(x) + 0.5f, float(i - y) + 0.5f)) return 1;
        }
    } else {
        const bool firstLow = x1 < x2;
        const float xa = float(firstLow ? x1 : x2), ya = float(firstLow ? y1 : y2);
        const float xb = float(firstLow ? x2 : x1), yb = float(firstLow ? y2 : y1);
        for (int i = std::max(box.left, std::min(x1, x2)); i <= std::min(box.right, std::max(x1, x2)); ++i) {
            const float ly = ya + (float(i) - xa) * (yb - ya) / (xb - xa);
            if (counts(float(i - x) + 0.5f, ly - float(y) + 0.5f)) return 1;
        }
    }
    return 0;
}

namespace {
// One mapping is chosen for both sprites: Plain needs both unrotated at scale 1, Scaled needs both
// unrotated, and anything else is Rotated.
enum class Mapping { Plain, Scaled, Rotated };

// One sprite's placement for PreciseCollision, holding the sine and cosine of the negated angle.
struct Placement {
    const CSprite* sprite;
    int mask;  // -1: no masks, every pixel of the frame counts
    int x, y;
    float xscale, yscale, s, c;
};

// Maps screen pixel (i,j) into the sprite's source pixel and reports whether that pixel is solid.
bool Counts(const Placement& p, Mapping mapping, int i, int j) {
    const CSprite& sp = *p.sprite;
    int u, v;
    // A negative scale shifts the sample by one pixel: with xscale -1 and i = x, di is 1, so the
    // column read is origin - 1, mirroring about the origin.
    const int k = p.xscale < 0 ? 1 : 0, m = p.yscale < 0 ? 1 : 0;
    switch (mapping) {
        case Mapping::Plain:
            u = sp.m_xOrigin + i - p.x;
            v = sp.m_yOrigin + j - p.y;
            break;
        case Mapping::Scaled:
            u = TruncToInt(float(sp.m_xOrigin) + float(i - p.x + k) / p.xscale);
            v = TruncToInt(float(sp.m_yOrigin) + float(j - p.y + m) / p.yscale);
            break;
        case Mapping::Rotated:
        default: {
            const float di = float(i - p.x + k), dj = float(j - p.y + m);
            const float fu = float(sp.m_xOrigin) + (p.c * di + p.s * dj) / p.xscale;
            const float fv = float(sp.m_yOrigin) + (p.c * dj - p.s * di) / p.yscale;
            // The range is checked in float before conversion, because int() truncates toward
            // zero: fu = -0.5 would otherwise become column 0.
            if (!(fu >= 0 && fu < float(sp.m_width) && fv >= 0 && fv < float(sp.m_height))) return false;
            u = int(fu);
            v = int(fv);
            break;
        }
    }
    if (u < 0 || u >= sp.m_width || v < 0 || v >= sp.m_height) return false;
    if (p.mask < 0) return true;
    const std::vector<uint8_t>& bytes = sp.m_masks[size_t(p.mask)].bytes;
    const size_t index = size_t(v) * size_t(sp.m_width) + size_t(u);
    return index < bytes.size() && bytes[index];
}
}  // namespace

// Checks every pixel where both boxes overlap, so the cost grows with the overlap area. A zero
// scale answers 0 before any division by it.
int CSprite::PreciseCollision(CSprite* a, int frameA, const SRect& boxA, int xA, int yA, CSprite* b, int frameB, const SRect& boxB, int xB, int yB,
                              float xscaleA, float yscaleA, float angleA, float xscaleB, float yscaleB, float angleB) {
    if (!a || !b || a->m_numFrames == 0 || b->m_numFrames == 0) return 0;
    if (xscaleA == 0 || yscaleA == 0 || xscaleB == 0 || yscaleB == 0) return 0;
    a->UnpackArchiveMasks();
    b->UnpackArchiveMasks();
    // -1 means no masks, so the whole frame rectangle counts for that sprite.
    auto maskOf = [](const CSprite* sp, int frame) {
        return sp->m_masksBuilt && !sp->m_masks.empty() ? Sprite_WrapIndex(frame, int(sp->m_masks.size())) : -1;
    };
    const float ra = angleA * kDegToRad, rb = angleB * kDegToRad;
    const Placement pa{a, maskOf(a, frameA), xA, yA, xscaleA, yscaleA, sinf(-ra), cosf(-ra)};
    const Placement pb{b, maskOf(b, frameB), xB, yB, xscaleB, yscaleB, sinf(-rb), cosf(-rb)};
    Mapping mapping = Mapping::Rotated;
    if (angleA == 0 && angleB == 0)
        mapping = xscaleA == 1 && yscaleA == 1 && xscaleB == 1 && yscaleB == 1 ? Mapping::Plain : Mapping::Scaled;
    const int l = std::max(boxA.left, boxB.left), r = std::min(boxA.right, boxB.right);
    const int t = std::max(boxA.top, boxB.top), btm = std::min(boxA.bottom, boxB.bottom);
    for (int j = t; j <= btm; ++j)
        for (int i = l; i <= r; ++i)
            if (Counts(pa, mapping, i, j) && Counts(pb, mapping, i, j)) return 1;
    return 0;
}
