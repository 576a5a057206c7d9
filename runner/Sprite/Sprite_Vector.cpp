// Vector sprites: parsing the vector payload of a SPRT entry or a ".kls" file
// into shapes, a timeline and masks, the gradient and bitmap textures, and the
// sprite's size, box and origin that follow from the data. Every count and
// offset is checked against the bytes that remain before it is used.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <zlib.h>

#include "IO/iPad/LoadSave.h"
#include "Platform/Inflate.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Vector.h"

// Composes two 2x3 affine matrices, with rows (a b c) and (d e f). The result applies o first;
// this sprite's translation c, f is added last.
SVectorMatrix SVectorMatrix::After(const SVectorMatrix& o) const {
    // this(o(p))
    return SVectorMatrix{a * o.a + b * o.d, a * o.b + b * o.e, a * o.c + b * o.f + c,
                         d * o.a + e * o.d, d * o.b + e * o.e, d * o.c + e * o.f + f};
}

// A texture value of -1 marks none. Only bitmap shapes and gradient fills ever receive one.
SVectorData::~SVectorData() {
    for (SVectorShape& s : shapes) {
        if (s.texture >= 0) GR_Texture_Free(s.texture);
        for (SVectorSubshape& sub : s.subshapes)
            for (SVectorFillStyle& f : sub.fills)
                if (f.texture >= 0) GR_Texture_Free(f.texture);
    }
}

namespace {

// A cursor over the payload: reads past the end fail it and give zeros.
struct VectorReader {
    const uint8_t* data;
    size_t length;
    size_t pos = 0;
    bool failed = false;

    // Once failed, nothing remains, so every later count check fails too.
    size_t Remaining() const { return failed ? 0 : length - pos; }
    // Compares against length - pos rather than pos + bytes, which cannot overflow. A failure is
    // sticky.
    bool Need(uint64_t bytes) {
        if (failed || bytes > length - pos) failed = true;
        return !failed;
    }
    uint32_t U32() {
        if (!Need(4)) return 0;
        uint32_t v;
        memcpy(&v, data + pos, 4);
        pos += 4;
        return v;
    }
    int32_t I32() { return int32_t(U32()); }
    // Infinite or NaN values become 0, so they never reach bounds or matrices.
    float F32() {
        const uint32_t u = U32();
        float f;
        memcpy(&f, &u, 4);
        return std::isfinite(f) ? f : 0.0f;
    }
    const uint8_t* Bytes(uint64_t n) {
        if (!Need(n)) return nullptr;
        const uint8_t* p = data + pos;
        pos += size_t(n);
        return p;
    }
    // Skips to the next 4-byte boundary: n = 5 skips 3 bytes, and n = 8 skips none.
    void Pad4(uint64_t n) { Bytes((4 - n % 4) % 4); }
    // A count of items of at least itemBytes each must fit what remains.
    bool Fits(uint32_t count, uint64_t itemBytes) {
        // Computed in 64 bits, so count * itemBytes cannot wrap.
        if (failed || uint64_t(count) * itemBytes > length - pos) failed = true;
        return !failed;
    }
};

// Reads nine floats but keeps only the first six; the third row is consumed and dropped.
SVectorMatrix ReadMatrix(VectorReader& r) {
    float m[9];
    for (float& v : m) v = r.F32();
    return SVectorMatrix{m[0], m[1], m[2], m[3], m[4], m[5]};
}

// Index words held as 16-bit values; each must name one of count vertices.
bool ReadIndices(VectorReader& r, uint32_t n, uint32_t count, std::vector<uint16_t>& out) {
    // Each index is stored as a 32-bit word.
    if (!r.Fits(n, 4)) return false;
    out.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t v = r.U32();
        // The comma expression marks the reader failed, then returns false.
        if (v >= count || v > 0xFFFF) return r.failed = true, false;
        out[i] = uint16_t(v);
    }
    return true;
}

bool ReadPoints(VectorReader& r, uint32_t n, std::vector<float>& out) {
    if (!r.Fits(n, 8)) return false;
    out.resize(size_t(n) * 2);
    for (float& v : out) v = r.F32();
    return true;
}

// The header grows with the version: 8 words before version 5, 10 at version 5, and 12 after.
// Words not read stay 0, so older data has no fringe arrays. w[0] is not stored.
bool ReadMesh(VectorReader& r, uint32_t version, SVectorMesh& m) {
    const int words = version < 5 ? 8 : version == 5 ? 10 : 12;
    uint32_t w[12] = {};
    for (int i = 0; i < words; ++i) w[i] = r.U32();
    if (r.failed) return false;
    m.fillStyle = int32_t(w[1]);
    m.lineColour = int32_t(w[2]);
    const uint32_t fillVerts = w[3], edges = w[4], fillTris = w[5], lineVerts = w[6], lineTris = w[7];
    const uint32_t fillFringeEdges = w[8], fillFringeVerts = w[9], lineFringeEdges = w[10], lineFringeVerts = w[11];
    std::vector<uint16_t> edgePairs;
    if (!ReadPoints(r, fillVerts, m.fillVerts)) return false;
    // Checking edges * 8 against what remains first also keeps edges * 2 within 32 bits.
    if (!r.Fits(edges, 8) || !ReadIndices(r, edges * 2, fillVerts, edgePairs)) return false;  // carried, not drawn
    if (!r.Fits(fillTris, 12) || !ReadIndices(r, fillTris * 3, fillVerts, m.fillTris)) return false;
    if (!ReadPoints(r, lineVerts, m.lineVerts)) return false;
    if (!r.Fits(lineTris, 12) || !ReadIndices(r, lineTris * 3, lineVerts, m.lineTris)) return false;
    // Fringe edges name vertices that have both a position and an offset.
    if (!r.Fits(fillFringeEdges, 8) || !ReadIndices(r, fillFringeEdges * 2, std::min(fillVerts, fillFringeVerts), m.fillFringeEdges))
        return false;
    if (!ReadPoints(r, fillFringeVerts, m.fillFringeOffsets)) return false;
    if (!r.Fits(lineFringeEdges, 8) || !ReadIndices(r, lineFringeEdges * 2, std::min(lineVerts, lineFringeVerts), m.lineFringeEdges))
        return false;
    return ReadPoints(r, lineFringeVerts, m.lineFringeOffsets);
}

// Kind 1 is a solid colour, 2 a gradient, and 3 a bitmap fill. Other kinds read nothing more and
// keep defaults. A bitmap fill finds its bitmap by id only among shapes read earlier; an unknown
// or later id leaves bitmapShape unchanged.
bool ReadFillStyle(VectorReader& r, uint32_t version, const std::vector<SVectorShape>& shapesBefore, SVectorFillStyle& s) {
    const uint32_t kind = r.U32();
    if (kind == 1) {
        s.kind = VECTOR_FILL_SOLID;
        s.colour = r.U32();
    } else if (kind == 2) {
        s.kind = VECTOR_FILL_GRADIENT;
        s.gradientKind = int(r.U32());
        // From version 8 a gradient may name a page; a texture is built only while page is
        // negative.
        if (version >= 8) s.page = r.I32();
        s.matrix = ReadMatrix(r);
        const uint32_t stops = r.U32();
        if (!r.Fits(stops, 8)) return false;
        s.stops.resize(stops);
        for (SVectorGradientStop& stop : s.stops) {
            stop.ratio = uint8_t(std::min<uint32_t>(r.U32(), 255));
            stop.colour = r.U32();
        }
        if (s.page < 0 && !r.failed) s.texture = Vector_CreateGradientTexture(s);
    } else if (kind == 3) {
        s.kind = VECTOR_FILL_BITMAP;
        s.bitmapMode = int(r.U32());
        const uint32_t id = r.U32();
        s.matrix = ReadMatrix(r);
        for (size_t i = 0; i < shapesBefore.size(); ++i)
            if (shapesBefore[i].kind == VECTOR_BITMAP && shapesBefore[i].id == id) {
                s.bitmapShape = int(i);
                break;
            }
    }
    return !r.failed;
}

// The kind and id come first. Kinds other than VECTOR_SHAPE and VECTOR_BITMAP carry nothing more.
bool ReadShape(VectorReader& r, SVectorData& v, SVectorShape& s) {
    s.kind = r.U32();
    s.id = r.U32();
    if (s.kind == VECTOR_SHAPE) {
        for (float& b : s.bounds) b = r.F32();
        const uint32_t subshapes = r.U32();
        // Each subshape needs at least its three count words.
        if (!r.Fits(subshapes, 12)) return false;
        s.subshapes.resize(subshapes);
        for (SVectorSubshape& sub : s.subshapes) {
            const uint32_t fills = r.U32(), lines = r.U32(), meshes = r.U32();
            if (!r.Fits(fills, 4) || !r.Fits(lines, 4)) return false;
            sub.fills.resize(fills);
            for (SVectorFillStyle& f : sub.fills)
                if (!ReadFillStyle(r, v.version, v.shapes, f)) return false;
            // Checked again because the fill styles have consumed bytes since the first check.
            if (!r.Fits(lines, 4)) return false;
            sub.lineColours.resize(lines);
            for (uint32_t& c : sub.lineColours) c = r.U32();
            // A mesh needs at least its 8 header words.
            if (!r.Fits(meshes, 32)) return false;
            sub.meshes.resize(meshes);
            for (SVectorMesh& m : sub.meshes)
                if (!ReadMesh(r, v.version, m)) return false;
        }
    } else if (s.kind == VECTOR_BITMAP) {
        s.bitmapType = int(r.U32());
        s.width = int(std::min<uint32_t>(r.U32(), 0x7FFFFFFF));
        s.height = int(std::min<uint32_t>(r.U32(), 0x7FFFFFFF));
        // From version 8 a bitmap names a page. Earlier versions carry three byte blocks inline,
        // padded to 4 bytes as one total.
        if (v.version >= 8) {
            s.page = r.I32();
        } else {
            const uint32_t l1 = r.U32(), l2 = r.U32(), l3 = r.U32();
            const uint64_t total = uint64_t(l1) + l2 + l3;
            const uint8_t* b1 = r.Bytes(l1);
            const uint8_t* b2 = r.Bytes(l2);
            const uint8_t* b3 = r.Bytes(l3);
            r.Pad4(total);
            if (r.failed) return false;
            s.texture = Vector_CreateBitmapTexture(s, b1, l1, b2, l2, b3, l3, v.jpegTables);
        }
    }
    return !r.failed;
}

// Coordinates are stored at 20 units per pixel and scaled by 0.05, so 200 becomes 10.
bool ReadTimeline(VectorReader& r, SVectorTimeline& t) {
    r.U32();  // carried, not interpreted
    const int32_t frames = r.I32();
    t.minX = r.F32() * 0.05f;
    t.maxX = r.F32() * 0.05f;
    t.minY = r.F32() * 0.05f;
    t.maxY = r.F32() * 0.05f;
    const int32_t masks = r.I32();
    t.maskWidth = r.I32();
    t.maskHeight = r.I32();
    if (r.failed || frames < 0 || masks < 0 || t.maskWidth < 0 || t.maskHeight < 0) return r.failed = true, false;
    // Each mask is expanded to width x height bytes, however few bytes its runs
    // take (an empty one stays all 0): keep the masks together within reason,
    // so a short file cannot claim gigabytes of them.
    // (width x height x masks above the limit, put so that nothing overflows.)
    if (masks > 0 && int64_t(t.maskWidth) * t.maskHeight > (int64_t(1) << 26) / masks) return r.failed = true, false;
    // Each frame needs at least its item count and four bound words.
    if (!r.Fits(uint32_t(frames), 20)) return false;
    t.frames.resize(size_t(frames));
    for (SVectorFrame& f : t.frames) {
        const int32_t items = r.I32();
        for (float& b : f.bounds) b = r.F32() * 0.05f;
        // Each item needs at least 100 bytes, which bounds the resize by what remains.
        if (items < 0 || !r.Fits(uint32_t(items), 100)) return r.failed = true, false;
        f.items.resize(size_t(items));
        for (SVectorItem& it : f.items) {
            it.drawn = r.I32();
            it.shape = r.I32();
            it.depth = r.I32();
            it.clipDepth = r.I32();
            for (int32_t& m : it.multiply) m = r.I32();
            for (int32_t& a : it.add) a = r.I32();
            for (float& o : it.offsets) o = r.F32() * 0.05f;
            it.matrix = ReadMatrix(r);
        }
    }
    if (!r.Fits(uint32_t(masks), 4)) return false;
    t.masks.resize(size_t(masks));
    for (std::vector<uint8_t>& m : t.masks) {
        const int32_t bytes = r.I32();
        if (bytes < 0) return r.failed = true, false;
        const uint8_t* runs = r.Bytes(uint32_t(bytes));
        r.Pad4(uint32_t(bytes));
        if (r.failed) return false;
        m.assign(runs, runs + bytes);
    }
    return !r.failed;
}

bool IsJPEG(const uint8_t* b, size_t n) { return n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

}  // namespace

// A non-negative header is the JPEG table length, with the version left at its default. A negative
// header means a version word follows, and the low 31 bits give the length: 0x80000010 gives 16
// table bytes. Any failure returns nullptr, and the unique_ptr frees partial data, including
// textures already created.
SVectorData* Vector_Parse(const uint8_t* data, size_t length) {
    if (!data || length < 4) return nullptr;
    auto v = std::make_unique<SVectorData>();
    VectorReader r{data, length};
    const int32_t header = r.I32();
    uint32_t tables = uint32_t(header);
    if (header < 0) {
        tables = uint32_t(header) & 0x7FFFFFFFu;
        v->version = r.U32();
    }
    const uint8_t* jpeg = r.Bytes(tables);
    r.Pad4(tables);
    if (r.failed) return nullptr;
    v->jpegTables.assign(jpeg, jpeg + tables);
    const uint32_t shapes = r.U32();
    // Each shape needs at least its kind and id words.
    if (!r.Fits(shapes, 8)) return nullptr;
    v->shapes.reserve(shapes);
    for (uint32_t i = 0; i < shapes; ++i) {
        v->shapes.emplace_back();
        if (!ReadShape(r, *v, v->shapes.back())) return nullptr;
    }
    if (!ReadTimeline(r, v->timeline)) return nullptr;
    // The caller owns the result.
    return v.release();
}

// ---- gradients and bitmaps ---------------------------------------------------------------------

uint32_t Vector_GradientColour(const SVectorFillStyle& style, int ratio) {
    // Stops are searched in order for the first one at or past ratio, and the colour is
    // interpolated in 256ths. Stops at 0 and 255 with ratio 128 give t = 128 * 256 / 255 = 128,
    // which is half of each colour.
    const std::vector<SVectorGradientStop>& s = style.stops;
    if (s.empty()) return 0;
    ratio = std::clamp(ratio, 0, 255);
    // Before the first stop, its colour is used; past the last stop, the loop falls through to the
    // last colour.
    if (ratio < s[0].ratio) return s[0].colour;
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i].ratio < ratio) continue;
        const int span = int(s[i].ratio) - int(s[i - 1].ratio);
        // Two stops with the same ratio give t = 0, the earlier colour.
        const uint32_t t = span == 0 ? 0 : uint32_t(((ratio - int(s[i - 1].ratio)) * 256) / span);
        const uint32_t a = s[i - 1].colour, b = s[i].colour;
        auto channel = [&](int shift) { return (a >> shift) & 0xFF; };
        auto next = [&](int shift) { return (b >> shift) & 0xFF; };
        const uint32_t red = channel(0) * (256 - t) / 256 + next(0) * t / 256;
        const uint32_t green = (channel(8) * (256 - t) + next(8) * t) / 256;
        const uint32_t blue = channel(16) * (256 - t) / 256 + next(16) * t / 256;
        const uint32_t alpha = channel(24) * (256 - t) / 256 + next(24) * t / 256;
        return std::min(red, 255u) | std::min(green, 255u) << 8 | std::min(blue, 255u) << 16 | std::min(alpha, 255u) << 24;
    }
    return s.back().colour;
}

// Kind 0 is a 256x1 strip, kind 1 is a 64x64 radial texture centred on (31,31), and other kinds
// give -1. Distance 31 gives int(254.99...) = 254. Corners beyond that distance clamp to 255 in
// Vector_GradientColour.
int Vector_CreateGradientTexture(const SVectorFillStyle& style) {
    if (style.gradientKind == 0) {
        std::vector<uint32_t> texels(256);
        for (int i = 0; i < 256; ++i) texels[size_t(i)] = Vector_GradientColour(style, i);
        return GR_Texture_Create(256, 1, texels.data(), texels.size() * 4);
    }
    if (style.gradientKind == 1) {
        std::vector<uint32_t> texels(64 * 64);
        for (int i = 0; i < 64; ++i)
            for (int j = 0; j < 64; ++j) {
                const float dist = sqrtf(float((j - 31) * (j - 31) + (i - 31) * (i - 31)));
                texels[size_t(i * 64 + j)] = Vector_GradientColour(style, int(dist * 8.225806f));
            }
        return GR_Texture_Create(64, 64, texels.data(), texels.size() * 4);
    }
    return -1;
}

namespace {

// One alpha byte per pixel from a zlib stream, within the inflate limit.
bool InflateAlpha(const uint8_t* data, size_t length, std::vector<uint8_t>& alpha) {
    // The size is checked against the inflate limit before decompressing. Only an exact-length
    // result counts, so a short stream leaves the JPEG's own alpha in place.
    if (alpha.size() > size_t(Inflate_OutputLimit())) return false;
    uLongf out = uLongf(alpha.size());
    return uncompress(alpha.data(), &out, data, uLong(length)) == Z_OK && out == alpha.size();
}

}  // namespace

// Types: 0 is JPEG with the shared tables prepended; 1 and 2 are JPEG, with 2 adding a zlib alpha
// plane from block 2; 3 is PNG; 4 is GIF; 5 and 8 are palettised; 6, 7 and 9 are raw 32-bit
// pixels. Any type or decode that yields no pixels answers -1.
int Vector_CreateBitmapTexture(const SVectorShape& bitmap, const uint8_t* b1, size_t l1, const uint8_t* b2, size_t l2, const uint8_t* b3,
                               size_t l3, const std::vector<uint8_t>& jpegTables) {
    int w = 0, h = 0;
    uint32_t* pixels = nullptr;
    bool png = false;
    const int type = bitmap.bitmapType;
    if (type == 0) {
        std::vector<uint8_t> joined(jpegTables);
        joined.insert(joined.end(), b1, b1 + l1);
        pixels = JPEG_Decode(joined.data(), joined.size(), &w, &h, 0);
    } else if (type == 1 || type == 2) {
        // A block is decoded only when it starts with the JPEG start marker.
        if (IsJPEG(b1, l1)) pixels = JPEG_Decode(b1, l1, &w, &h, 0);
        if (pixels && type == 2) {
            std::vector<uint8_t> alpha(size_t(w) * size_t(h));
            if (InflateAlpha(b2, l2, alpha))
                for (size_t i = 0; i < alpha.size(); ++i) pixels[i] = (pixels[i] & 0xFFFFFFu) | uint32_t(alpha[i]) << 24;
        }
    } else if (type == 3) {
        pixels = LoadPNGToBitmap32(b1, l1, &w, &h, 0);
        png = true;
    } else if (type == 4) {
        pixels = GIF_Decode(b1, l1, &w, &h, 0);
    } else if (type == 5 || type == 8) {
        // Byte indices, rows padded to 4 bytes, into a table of 32-bit colours.
        w = bitmap.width;
        h = bitmap.height;
        // Rows are padded to 4 bytes, so w = 5 gives a pitch of 8.
        const uint64_t pitch = (uint64_t(w) + 3) & ~uint64_t(3);
        // All index bytes are checked up front, so the loop never reads past block 1.
        if (w <= 0 || h <= 0 || pitch * uint64_t(h) > l1) return -1;
        // The palette size comes from block 3. An index past it gives colour 0.
        const size_t colours = l3 / 4;
        pixels = static_cast<uint32_t*>(VN_AllocClear(size_t(w) * size_t(h) * 4));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t index = b1[size_t(pitch) * size_t(y) + size_t(x)];
                uint32_t c = 0;
                if (index < colours) memcpy(&c, b3 + size_t(index) * 4, 4);
                pixels[size_t(y) * size_t(w) + size_t(x)] = c;
            }
    } else if (type == 6 || type == 7 || type == 9) {
        w = bitmap.width;
        h = bitmap.height;
        if (w <= 0 || h <= 0 || uint64_t(w) * uint64_t(h) * 4 > l1) return -1;
        pixels = static_cast<uint32_t*>(VN_Alloc(size_t(w) * size_t(h) * 4));
        memcpy(pixels, b1, size_t(w) * size_t(h) * 4);
    }
    (void)b3;
    (void)l2;
    if (!pixels) return -1;
    const int texture = GR_Texture_Create(w, h, pixels, size_t(w) * size_t(h) * 4);
    // Each buffer is released with the allocator that produced it.
    if (png) FreeLoadedPNG(pixels);
    else VN_Free(pixels);
    return texture;
}

// ---- the sprite ----------------------------------------------------------------------------------

namespace {

// Bounds come from the data: clamped to +-1e9 (NaN to the low end) before they become
// integers, so a wild value neither overflows the conversion nor a box's width.
int BoundWhole(double v) { return !(v > -1e9) ? -1000000000 : v > 1e9 ? 1000000000 : int(v); }

}  // namespace

// Parses before touching the sprite, so a failed parse keeps the old vector data and answers 0.
// The size comes from the masks when present, otherwise from maxX and maxY. Sprites from the
// archive keep their precise flag, box and origin unless precise.
int CSprite::LoadVectorData(const uint8_t* data, size_t length, int xorig, int yorig) {
    if (!data || length == 0) return 0;
    SVectorData* parsed = Vector_Parse(data, length);
    if (!parsed) return 0;
    FreeVectorData();
    m_vector = parsed;
    const SVectorTimeline& t = parsed->timeline;
    if (!t.masks.empty()) {
        m_width = t.maskWidth;
        m_height = t.maskHeight;
        if (!m_vectorFromArchive) m_precise = true;
    } else {
        m_width = BoundWhole(t.maxX);
        m_height = BoundWhole(t.maxY);
        if (!m_vectorFromArchive) m_precise = false;
    }
    if (!m_vectorFromArchive || m_precise) {
        m_bbox = SRect{BoundWhole(t.minX), BoundWhole(t.minY), BoundWhole(t.maxX), BoundWhole(t.maxY)};
        m_xOrigin = xorig;
        m_yOrigin = yorig;
        if (!m_vectorFromArchive) {
            m_bboxMode = 0;
            m_preload = true;
        }
    }
    // BuildVectorMasks relies on the width, height and precise flag set above.
    BuildVectorMasks();
    m_numFrames = int(t.frames.size());
    m_transparent = true;
    float radius = 0;
    // The radius is the distance from the origin to the farthest box corner: box 0,0,10,10 with
    // origin 0,0 gives 14.14, stored as 14.
    for (float cx : {float(m_bbox.left), float(m_bbox.right)})
        for (float cy : {float(m_bbox.top), float(m_bbox.bottom)})
            radius = std::max(radius, hypotf(cx - float(m_xOrigin), cy - float(m_yOrigin)));
    m_radius = int(std::min(radius, 2147483520.0f));
    return 1;
}

// Clear resets the sprite but keeps its name and index. It runs before the parse, so a failed load
// leaves the sprite cleared. m_kind is set only on success.
int CSprite::LoadVectorFile(const char* path, int xorig, int yorig) {
    size_t size = 0;
    uint8_t* data = path ? LoadSave_ReadFile(path, &size) : nullptr;
    if (!data) return 0;
    const char* name = m_pName;
    const int index = m_index;
    Clear();
    m_pName = name;
    m_index = index;
    const int loaded = LoadVectorData(data, size, xorig, yorig);
    // Vector_Parse copies the bytes it keeps, so the file buffer can go.
    VN_Free(data);
    if (loaded) m_kind = SPRITE_VECTOR;
    return loaded;
}

void CSprite::FreeVectorData() {
    delete m_vector;
    m_vector = nullptr;
}

// Decodes each run-length mask. The low 7 bits plus 1 give the run length, and the high bit gives
// the value: 0x85 writes six 1s, and 0x03 writes four 0s.
void CSprite::BuildVectorMasks() {
    FreeMasks();
    if (!m_vector || m_vector->timeline.masks.empty() || !m_precise) return;
    const size_t size = size_t(m_width) * size_t(m_height);
    for (const std::vector<uint8_t>& runs : m_vector->timeline.masks) {
        SSpriteMask mask;
        mask.bytes.assign(size, 0);
        size_t at = 0;
        // Runs past the mask's size are dropped: a mask never grows the sprite.
        for (uint8_t b : runs) {
            const size_t n = std::min<size_t>((b & 0x7F) + 1, size - at);
            std::fill_n(mask.bytes.begin() + ptrdiff_t(at), n, uint8_t(b >> 7));
            at += n;
            if (at == size) break;
        }
        m_masks.push_back(std::move(mask));
    }
    m_masksBuilt = true;
}

// Frame bounds are stored as minX, maxX, minY, maxY. The frame index wraps, and a sprite without
// frames gives the empty box.
SRect CSprite::VectorFrameBounds(int frame) const {
    if (!m_vector || m_vector->timeline.frames.empty()) return SRect{0, 0, 0, 0};
    const SVectorFrame& f = m_vector->timeline.frames[size_t(Sprite_WrapIndex(frame, int(m_vector->timeline.frames.size())))];
    return SRect{BoundWhole(f.bounds[0]), BoundWhole(f.bounds[2]), BoundWhole(f.bounds[1]), BoundWhole(f.bounds[3])};
}
