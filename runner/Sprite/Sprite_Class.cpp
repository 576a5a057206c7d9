/*
 * Loads and maintains a CSprite. LoadFromChunk reads one archive entry into texture-page records
 * and packed masks, a skeleton payload, or vector data. ComputeRadius and ComputeBBox derive the
 * sprite's extent. For sprites made at run time, bitmaps become textures and then own page
 * entries, or page pixels are read back into bitmaps. Clear frees everything the sprite owns and
 * resets every field, and each chunk load starts with it. Run-time sprites must call
 * CreateTextures before CreateFrameEntries, because the entries take their page numbers from
 * m_textures. Archive sprites skip both, since HasArchiveEntries is true for them.
 */
#include "Sprite/Sprite_Class.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Animation/Animation_SpriteData.h"
#include "Base/Base_Reader.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"

// Takes the fractional part of position / count and scales it back up, so negative positions also
// land in [0, count): -0.5 with count 4 gives (-0.125 + 1) * 4 = 3.5. A count of zero or less
// returns the position unchanged.
float Sprite_WrapFrame(float position, int count) {
    if (count <= 0) return position;
    const float n = float(count);
    return (position / n - floorf(position / n)) * n;
}

CSprite::CSprite() { Clear(); }

CSprite::~CSprite() { Clear(); }

void CSprite::FreeFrames() {
    // Only entries made by CreateFrameEntries are freed; archive records are referenced, not
    // owned.
    if (m_ownEntries)
        for (TPE e : m_frames) TPE_Free(e);
    m_frames.clear();
    m_ownEntries = false;
}

void CSprite::FreeBitmaps() {
    for (CBitmap32* b : m_bitmaps) delete b;
    m_bitmaps.clear();
}

void CSprite::Clear() {
    FreeMasks();
    FreeBitmaps();
    FreeTextures();
    // FreeTextures leaves -1 placeholders, and this empties the list as well.
    m_textures.clear();
    FreeFrames();
    // Vector data belongs to its own service; the skeleton data is the sprite's own.
    delete m_skeleton;
    m_skeleton = nullptr;
    FreeVectorData();
    m_vectorFromArchive = false;
    m_packedMasks = nullptr;
    m_packedMaskCount = 0;
    m_bbox = SRect{0, 0, 0, 0};
    m_transparent = true;
    m_smooth = false;
    m_preload = true;
    m_bboxMode = 0;
    m_precise = true;
    m_rotatedRect = false;
    m_width = m_height = 1;
    m_xOrigin = m_yOrigin = 0;
    m_numFrames = 0;
    m_radius = 0;
    m_pName = nullptr;
    m_index = 0;
    m_kind = SPRITE_BITMAP;
}

// Takes the largest distance from the origin to any of the four frame corners, rounded up. A 10 x
// 10 sprite with origin (0, 0) reaches sqrt(200) = 14.14 at the far corner, so the radius is 15.
int CSprite::ComputeRadius() const {
    // The origin may lie anywhere in int32 (archive or script), so the
    // distances to the far edges are taken in 64 bits.
    const int64_t dx[2] = {m_xOrigin, int64_t(m_width) - m_xOrigin};
    const int64_t dy[2] = {m_yOrigin, int64_t(m_height) - m_yOrigin};
    int radius = 0;
    for (int64_t a : dx)
        for (int64_t b : dy) {
            const double sq = double(a) * double(a) + double(b) * double(b);
            int r;
            // Below this bound the square still fits the uint32 conversion.
            if (sq <= double(UINT32_MAX)) {
                // 32-bit integer squares, root in single precision rounded up.
                r = int(ceilf(sqrtf(float(uint32_t(sq)))));
            } else {
                // Beyond them the radius is the true one, up to the int limit.
                r = int(std::min(ceil(sqrt(sq)), double(INT32_MAX)));
            }
            if (r > radius) radius = r;
        }
    return radius;
}

// Version 1 or lower holds one texture with its size. Version 2 holds a count of texture records,
// each 8 skipped bytes plus a length-prefixed blob, and the whole span from the JSON text to the
// last record is handed over as one block. Any other version builds nothing, and the caller then
// reports the missing skeleton.
bool CSprite::LoadSkeletonPayload(Base_Reader& r) {
    const uint32_t version = r.U32();
    const uint32_t jsonLength = r.U32();
    const uint32_t atlasLength = r.U32();
    if (version <= 1) {
        const uint32_t textureLength = r.U32();
        const uint32_t width = r.U32(), height = r.U32();
        const uint8_t* texts = r.Bytes(jsonLength);
        r.Bytes(atlasLength);
        r.Bytes(textureLength);
        // All lengths are consumed before anything is allocated, so a truncated payload returns
        // false with no skeleton built.
        if (r.Failed()) return false;
        m_skeleton = new CSkeletonSpriteData;
        m_skeleton->LoadFromMemory(texts, jsonLength, atlasLength, textureLength, width, height);
    } else if (version == 2) {
        const uint32_t textures = r.U32();
        const size_t start = r.Tell();
        const uint8_t* texts = r.Bytes(jsonLength);
        r.Bytes(atlasLength);
        for (uint32_t i = 0; i < textures && !r.Failed(); ++i) {
            r.Skip(8);
            r.Bytes(r.U32());
        }
        if (r.Failed()) return false;
        m_skeleton = new CSkeletonSpriteData;
        m_skeleton->LoadFromMemoryMultiPage(texts, size_t(r.Tell() - start), jsonLength, atlasLength, textures);
    }
    return !r.Failed();
}

bool CSprite::LoadFromChunk(Base_Reader& r, const char* name) {
    Clear();
    m_width = r.I32();
    m_height = r.I32();
    m_bbox.left = r.I32();
    m_bbox.right = r.I32();
    m_bbox.bottom = r.I32();
    m_bbox.top = r.I32();
    m_transparent = r.I32() != 0;
    m_smooth = r.I32() != 0;
    m_preload = r.I32() != 0;
    m_bboxMode = r.I32();
    // 1 selects precise masks and 2 a rotated rectangle; any other value selects neither.
    const int32_t collision = r.I32();
    m_precise = collision == 1;
    m_rotatedRect = collision == 2;
    m_xOrigin = r.I32();
    m_yOrigin = r.I32();
    int32_t frames = r.I32();
    if (r.Failed()) return false;
    if (m_width < 0 || m_height < 0) return r.Fail("sprite size %d x %d is negative", m_width, m_height);
    if (frames < -1) return r.Fail("frame count %d", frames);
    const SArchive& archive = r.Archive();
    // A count of -1 marks the extended layout: a kind word follows, plus speed fields in
    // generation-2 archives. The real frame count comes later in the chunk.
    if (frames == -1) {
        r.I32();  // layout version, carried but not interpreted
        m_kind = r.U32();
        if (archive.generation2) {
            m_speed = r.F32();
            m_speedType = r.I32();
        }
        frames = 0;
    }
    if (r.Failed()) return false;

    if (m_kind == SPRITE_SKELETON) {
        // The maximum int keeps the m_numFrames > 0 checks of the draw routines passing for
        // skeleton sprites.
        m_numFrames = 2147483647;
        if (!LoadSkeletonPayload(r)) return false;
        if (m_skeleton && m_skeleton->IsLoaded()) return true;
        // The sprite stays a skeleton sprite whose states have no skeleton.
        char text[512];
        snprintf(text, sizeof text, "Spine Error Detected: %s - %s\n", name ? name : "", m_skeleton ? m_skeleton->GetError() : "");
        Skeleton_ErrorState.lastError = text;
        static const char* const kBang = "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!";
        g_pReleaseConsole->Output("%s\n%s\n", kBang, kBang);
        g_pReleaseConsole->Output("%s", text);
        g_pReleaseConsole->Output("%s\n%s\n", kBang, kBang);
        // A skeleton that failed to load is reported but does not fail the archive load.
        return true;
    }
    if (m_kind == SPRITE_VECTOR) {
        const uint32_t version = r.U32();
        if (version > 7) {
            const uint32_t count = r.U32();
            // Each page reference is a 4-byte word, so a count that cannot fit is rejected before
            // anything is pushed. For example, 30 pages need 120 bytes, which fails when only 100
            // remain.
            if (uint64_t(count) * 4 > r.Remaining()) return r.Fail("%u fill pages run past the chunk end", count);
            for (uint32_t i = 0; i < count; ++i) m_frames.push_back(TPE_FromArchive(r.TexturePage(r.U32())));
        }
        m_vectorFromArchive = true;
        if (r.Failed()) return false;
        // The entry's own bytes end where the chunk does: the parser checks
        // every count against them.
        if (!LoadVectorData(r.Archive().data + r.Tell(), r.Remaining(), m_xOrigin, m_yOrigin))
            g_pDebugConsole->Output("Sprite %s: vector data that cannot be read\n", name ? name : "");
        // Unreadable vector data is logged, but the entry still counts as loaded.
        return true;
    }
    // Any kind other than the three known ones loads with no frames.
    if (m_kind != SPRITE_BITMAP) return true;

    // In generation-2 archives a zero count, including one converted from -1, is replaced by the
    // count word stored here.
    if (archive.generation2 && frames == 0) frames = int32_t(r.U32());
    if (r.Failed()) return false;
    if (frames < 0 || uint64_t(frames) * 4 > r.Remaining()) return r.Fail("%u frames run past the chunk end", uint32_t(frames));
    m_frames.reserve(size_t(frames));
    for (int32_t i = 0; i < frames; ++i) m_frames.push_back(TPE_FromArchive(r.TexturePage(r.U32())));
    m_numFrames = frames;
    const uint32_t masks = r.U32();
    if (r.Failed()) return false;
    if (masks > 0) {
        // Masks are packed one bit per pixel, with rows padded to whole bytes. Width 10 gives 2
        // bytes per row, so 3 masks of height 4 take 24 bytes. The width was already checked to be
        // non-negative.
        const uint64_t bytes = uint64_t(masks) * uint64_t(m_height) * uint64_t((m_width + 7) / 8);
        if (bytes > r.Remaining()) return r.Fail("%u packed masks of %d x %d run past the chunk end", masks, m_width, m_height);
        m_packedMasks = r.Bytes(bytes);
        m_packedMaskCount = int(masks);
    }
    m_radius = ComputeRadius();
    return !r.Failed();
}

// Mode 2 keeps the box as set. Mode 1, or an opaque sprite, uses the full frame, and a sprite with
// no frames gets an empty box. Only mode 0 on a bitmap sprite scans pixels, reading the bitmaps
// back from their pages when none are held.
void CSprite::ComputeBBox() {
    m_radius = ComputeRadius();
    if (m_bboxMode == 2) return;
    if (m_bboxMode == 1 || !m_transparent) m_bbox = SRect{0, 0, m_width - 1, m_height - 1};
    if (m_numFrames == 0) m_bbox = SRect{0, 0, 0, 0};
    if (m_kind == SPRITE_VECTOR) return;  // the vector timeline bounds are the vector loader's
    if (m_bboxMode != 0) return;
    if (m_bitmaps.empty()) ReadBackBitmaps();
    if (m_bitmaps.empty()) return;
    // The box starts inverted so that the first found bounds replace it. It stays inverted if no
    // bitmap reports any bounds.
    SRect box{m_width - 1, m_height - 1, 0, 0};
    for (const CBitmap32* b : m_bitmaps) {
        SRect f;
        if (!GR_Bitmap32_FindBounds(b, f)) continue;
        if (f.left < box.left) box.left = f.left;
        if (f.top < box.top) box.top = f.top;
        if (f.right > box.right) box.right = f.right;
        if (f.bottom > box.bottom) box.bottom = f.bottom;
    }
    m_bbox = box;
}

void CSprite::SetBBoxMode(int mode) {
    // An out-of-range or unchanged mode is ignored, so the box is not recomputed.
    if (mode < 0 || mode > 2 || mode == m_bboxMode) return;
    m_bboxMode = mode;
    ComputeBBox();
}

void CSprite::SetBBox(int left, int top, int right, int bottom) {
    // Outside mode 2 the box is derived from the frames and this call has no effect.
    if (m_bboxMode == 2) m_bbox = SRect{left, top, right, bottom};
}

void CSprite::FreeTextures() {
    for (int& t : m_textures) {
        if (t >= 0) GR_Texture_Free(t);
        t = -1;
    }
}

void CSprite::CreateTextures() {
    FreeTextures();
    // Archive sprites keep their texture pages; no textures are made from bitmaps for them.
    if (HasArchiveEntries()) return;
    m_textures.assign(m_bitmaps.size(), -1);
    for (size_t i = 0; i < m_bitmaps.size(); ++i) {
        m_textures[i] = GR_Texture_CreateFromBitmap(m_bitmaps[i]);
        if (m_preload) GR_Texture_Prefetch(m_textures[i]);
    }
}

void CSprite::CreateFrameEntries() {
    if (HasArchiveEntries()) return;
    FreeFrames();
    for (size_t i = 0; i < m_bitmaps.size(); ++i) {
        const CBitmap32* b = m_bitmaps[i];
        const int16_t w = int16_t(b ? b->width : 0), h = int16_t(b ? b->height : 0);
        const int16_t page = int16_t(i < m_textures.size() ? m_textures[i] : -1);
        // Each entry covers its whole texture from (0, 0), with no crop offset. A frame without a
        // matching texture gets page -1.
        m_frames.push_back(TPE_CreateOwn(STexturePageEntry{0, 0, w, h, 0, 0, w, h, w, h, page}));
    }
    // The ownership flag is set only when entries were made, so an empty list never counts as
    // owned.
    m_ownEntries = !m_frames.empty();
}

// Each frame's rectangle is read from its page and placed into a bitmap of the frame's original
// size, at its crop offset, divided by the page scale k. With cropW 64 and w 32, k is 2, so an ow
// of 100 gives a bitmap 50 wide. A missing entry or failed read returns false and keeps the
// bitmaps built so far.
bool CSprite::ReadBackBitmaps() {
    if (m_kind != SPRITE_BITMAP) return false;
    FreeBitmaps();
    for (int i = 0; i < m_numFrames && size_t(i) < m_frames.size(); ++i) {
        const STexturePageEntry* e = TPE_Get(m_frames[size_t(i)]);
        if (!e) return false;
        uint32_t* pixels = GR_Texture_ReadPixels(e->tp, e->x, e->y, e->w, e->h);
        if (!pixels) return false;
        const int k = e->w ? e->cropW / e->w : 0;  // the frame's scale on its page
        CBitmap32* b = GR_Bitmap32_Create(k ? e->ow / k : 0, k ? e->oh / k : 0);
        const int x0 = k ? e->xo / k : 0, y0 = k ? e->yo / k : 0;
        // Rows and columns that fall outside the bitmap are dropped.
        for (int row = 0; row < e->h; ++row) {
            const int y = y0 + row;
            if (y < 0 || y >= b->height) continue;
            for (int col = 0; col < e->w; ++col) {
                const int x = x0 + col;
                if (x >= 0 && x < b->width) b->pixels[size_t(y) * b->width + x] = pixels[size_t(row) * e->w + col];
            }
        }
        VN_Free(pixels);
        m_bitmaps.push_back(b);
    }
    return true;
}

TextureRef CSprite::GetTexture(int frame) const {
    TextureRef ref;
    if (m_kind == SPRITE_VECTOR || m_numFrames == 0) return ref;
    // The frame number wraps into the count, so frame -1 of 4 becomes 3. Page entries take
    // precedence over texture ids.
    const int f = Sprite_WrapIndex(frame, m_numFrames);
    if (!m_frames.empty()) {
        if (size_t(f) < m_frames.size()) ref.entry = m_frames[size_t(f)];
    } else if (size_t(f) < m_textures.size()) {
        ref.texture = m_textures[size_t(f)];
    }
    return ref;
}
