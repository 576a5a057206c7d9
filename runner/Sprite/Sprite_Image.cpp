// Sprites made while the game runs: frames decoded from image files and
// downloaded bytes, cut from a strip or taken from a frame list, grabbed from
// the screen or a surface, merged from another sprite, copied, and given the
// alpha of another sprite; and a frame handed back as a bitmap or a rectangle.
#include <cstring>
#include <memory>
#include <strings.h>

#include "Animation/Animation_SpriteData.h"
#include "Code/Code_Error.h"
#include "IO/iPad/LoadSave.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Class.h"

namespace {

// Builds a sprite's frames from images that arrive while the game runs, and hands single frames
// back out. File and byte loads choose a decoder by the leading bytes and fall back to PNG.
// Decoded pixels go to LoadFromPixels, which cuts them into equal-width frames through CutStrip; a
// path ending in .json makes a skeleton sprite instead. Most paths that rebuild the frames then
// regenerate the textures, frame entries, bounding box and precise masks from m_bitmaps. Each path
// that calls Clear saves the name pointer and slot index and puts them back, so the sprite stays
// bound to its slot.
bool IsJPEG(const uint8_t* b, size_t n) { return n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }
bool IsGIF(const uint8_t* b, size_t n) { return n >= 4 && memcmp(b, "GIF8", 4) == 0; }

// Converts a platform bitmap as a loader was asked to: background removal and
// smoothing through the full conversion, or the image's own alpha kept.
CBitmap32* ConvertBitmap(const TBitmap* bitmap, bool transparent, bool smooth, bool convert) {
    return convert ? GR_Bitmap32_FromBitmap(bitmap, transparent, smooth) : GR_Bitmap32_FromBitmapPlain(bitmap, transparent, smooth);
}

}  // namespace

// Derives the drawing and collision data from m_bitmaps in a fixed order: textures, frame entries,
// bounding box, then precise masks. Callers set the frames and settings first and call this last.
void CSprite::FinishImages() {
    CreateTextures();
    CreateFrameEntries();
    ComputeBBox();
    BuildPreciseMasks();
}

int CSprite::LoadFromFile(const char* path, int frames, bool precise, bool transparent, bool smooth, bool, int xorig, int yorig,
                          bool plain) {
    // A null path loads nothing and leaves the sprite as it was.
    if (!path) return 0;
    // A description file makes a skeleton sprite; one that does not load is tried as an image.
    const size_t pathLength = strlen(path);
    // The case-insensitive test needs at least one character before the extension, so "a.JSON"
    // matches and a bare ".json" does not.
    if (pathLength > 5 && strcasecmp(path + pathLength - 5, ".json") == 0) {
        CSkeletonSpriteData* skeleton = new CSkeletonSpriteData;
        if (skeleton->LoadFromPath(path)) {
            // Clear wipes the sprite, so the slot's name pointer and index are saved here and
            // restored after it.
            const char* name = m_pName;
            const int index = m_index;
            Clear();
            m_pName = name;
            m_index = index;
            m_skeleton = skeleton;
            m_kind = SPRITE_SKELETON;
            // Setting the frame count to the int maximum lets every non-negative frame index pass
            // range checks such as the one in GetFrameBounds.
            m_numFrames = 2147483647;
            return 1;
        }
        delete skeleton;
    }
    size_t size = 0;
    // The whole file is read into memory and is freed after decoding, whatever the result.
    uint8_t* data = LoadSave_ReadFile(path, &size);
    if (!data) return 0;
    const int loaded = LoadFromData(data, size, frames, precise, transparent, smooth, xorig, yorig, plain);
    VN_Free(data);
    return loaded;
}

int CSprite::LoadFromData(const uint8_t* data, size_t length, int frames, bool precise, bool transparent, bool smooth, int xorig, int yorig,
                          bool plain) {
    // Missing or empty data returns 0 before any magic test reads a byte.
    if (!data || length == 0) return 0;
    // JPEG is recognised by its first three bytes and GIF by its first four. A buffer too short
    // for a test fails it and falls through to the PNG loader.
    if (IsJPEG(data, length) && LoadFromJPEG(data, length, frames, precise, transparent, smooth, xorig, yorig, plain)) return 1;
    if (IsGIF(data, length) && LoadFromGIF(data, length, frames, precise, transparent, smooth, xorig, yorig, plain)) return 1;
    // Anything else, and a JPEG or GIF that did not decode, is tried as PNG.
    return LoadFromPNG(data, length, frames, precise, transparent, smooth, xorig, yorig, plain);
}

int CSprite::LoadFromJPEG(const uint8_t* data, size_t length, int frames, bool precise, bool transparent, bool smooth, int xorig, int yorig,
                          bool plain) {
    int w = 0, h = 0;
    uint32_t* pixels = JPEG_Decode(data, length, &w, &h, 0);
    if (!pixels) return 0;
    // The decoded buffer is freed after the frames are cut, whether or not the cut succeeded.
    const int loaded = LoadFromPixels(pixels, w, h, frames, precise, transparent, smooth, xorig, yorig, plain);
    VN_Free(pixels);
    return loaded;
}

int CSprite::LoadFromGIF(const uint8_t* data, size_t length, int frames, bool precise, bool transparent, bool smooth, int xorig, int yorig,
                         bool plain) {
    int w = 0, h = 0;
    uint32_t* pixels = GIF_Decode(data, length, &w, &h, 0);
    if (!pixels) return 0;
    const int loaded = LoadFromPixels(pixels, w, h, frames, precise, transparent, smooth, xorig, yorig, plain);
    VN_Free(pixels);
    return loaded;
}

int CSprite::LoadFromPNG(const uint8_t* data, size_t length, int frames, bool precise, bool transparent, bool smooth, int xorig, int yorig,
                         bool plain) {
    int w = 0, h = 0;
    uint32_t* pixels = LoadPNGToBitmap32(data, length, &w, &h, 0);
    if (!pixels) return 0;
    const int loaded = LoadFromPixels(pixels, w, h, frames, precise, transparent, smooth, xorig, yorig, plain);
    // PNG pixels are released with the PNG loader's own free call rather than VN_Free.
    FreeLoadedPNG(pixels);
    return loaded;
}

int CSprite::LoadFromPixels(const uint32_t* pixels, int width, int height, int frames, bool precise, bool transparent, bool smooth, int xorig,
                            int yorig, bool plain) {
    // Decoded pixels are always one image: cut straight from them, without
    // the copies a platform bitmap would take.
    std::unique_ptr<CBitmap32> whole(GR_Bitmap32_FromPixels(pixels, width, height, !plain && transparent, !plain && smooth));
    // CutStrip checks the size before it touches the sprite, so a failed cut returns 0 with the
    // old frames intact. The unique_ptr frees the whole image either way.
    if (!CutStrip(whole.get(), transparent, smooth, frames)) return 0;
    m_bboxMode = 0;
    m_preload = true;
    m_precise = precise;
    m_xOrigin = xorig;
    m_yOrigin = yorig;
    FinishImages();
    return 1;
}

void CSprite::LoadStrip(const TBitmap* image, bool transparent, bool smooth, int frames, bool plain) {
    if (!image) {
        g_pDebugConsole->Output("CSprite::LoadStrip :: Unable to load sprite data\n");
        return;
    }
    std::unique_ptr<CBitmap32> whole(new CBitmap32);
    // With plain set, conversion skips background removal and smoothing, but the caller's flags
    // are still stored. Unlike LoadFromPixels, this path builds no textures, entries or masks and
    // sets no origin.
    GR_Bitmap32_LoadFromBitmap(whole.get(), image, !plain && transparent, !plain && smooth, true);
    if (!CutStrip(whole.get(), transparent, smooth, frames)) g_pDebugConsole->Output("CSprite::LoadStrip :: Unable to load sprite data\n");
}

bool CSprite::CutStrip(const CBitmap32* whole, bool transparent, bool smooth, int frames) {
    // Zero or negative counts mean one frame. Frame width is the integer share of the image width:
    // 100 pixels in 3 frames gives 33-pixel frames, and the last column is dropped.
    const int count = frames < 1 ? 1 : frames;
    // Frames narrower than a pixel hold nothing to draw or collide with.
    if (!whole || whole->width < count || whole->height < 1) return false;
    const char* name = m_pName;
    const int index = m_index;
    Clear();
    m_pName = name;
    m_index = index;
    m_transparent = transparent;
    m_smooth = smooth;
    m_numFrames = count;
    m_width = whole->width / m_numFrames;
    m_height = whole->height;
    // Frame i starts at x = i * m_width, at y 0, and spans the full height.
    for (int i = 0; i < m_numFrames; ++i) m_bitmaps.push_back(GR_Bitmap32_CreateFromRegion(whole, i * m_width, 0, m_width, m_height));
    return true;
}

void CSprite::LoadFromFrameList(const TImageList* list, bool transparent, bool smooth) {
    const char* name = m_pName;
    const int index = m_index;
    Clear();
    m_pName = name;
    m_index = index;
    m_transparent = transparent;
    m_smooth = smooth;
    m_numFrames = list->GetCount();
    for (int i = 0; i < m_numFrames; ++i) {
        // Each bitmap the list returns is owned here and deleted at the end of its iteration,
        // after conversion.
        std::unique_ptr<TBitmap> image(list->GetBitmap(i));
        if (i == 0 && image) {
            m_width = image->GetWidth();
            m_height = image->GetHeight();
        }
        // Frames from a list always use the plain conversion, which keeps each image's own alpha.
        CBitmap32* frame = GR_Bitmap32_FromBitmapPlain(image.get(), transparent, smooth);
        // Every frame keeps the first frame's size, so masks and drawing agree.
        if (frame && (frame->width != m_width || frame->height != m_height)) GR_Bitmap32_Resize(frame, m_width, m_height);
        m_bitmaps.push_back(frame);
    }
}

void CSprite::SetFromBitmap(const TBitmap* bitmap, bool precise, bool transparent, bool smooth, bool preload, int xorig, int yorig,
                            bool convert) {
    // A null bitmap leaves the sprite untouched.
    if (!bitmap) return;
    const char* name = m_pName;
    const int index = m_index;
    Clear();
    m_pName = name;
    m_index = index;
    m_numFrames = 1;
    m_width = bitmap->GetWidth();
    m_height = bitmap->GetHeight();
    m_bboxMode = 0;
    m_transparent = transparent;
    m_smooth = smooth;
    m_preload = preload;
    m_precise = precise;
    m_xOrigin = xorig;
    m_yOrigin = yorig;
    m_bitmaps.push_back(ConvertBitmap(bitmap, transparent, smooth, convert));
    FinishImages();
}

void CSprite::AddFrameFromBitmap(const TBitmap* bitmap, bool transparent, bool smooth, bool convert) {
    if (!bitmap) return;
    // An empty sprite takes its size from the first frame added. Later frames are resized to it,
    // so a 48x48 bitmap added to a 32x32 sprite becomes 32x32.
    if (m_numFrames <= 0) {
        m_width = bitmap->GetWidth();
        m_height = bitmap->GetHeight();
    } else if (m_bitmaps.size() != size_t(m_numFrames)) {
        // Frames still on archive pages have no pixels of their own: read them
        // back first, so every frame has a bitmap for the textures and masks.
        if (!ReadBackBitmaps()) return;
        FreeFrames();
    }
    CBitmap32* frame = ConvertBitmap(bitmap, transparent, smooth, convert);
    GR_Bitmap32_Resize(frame, m_width, m_height);
    m_bitmaps.push_back(frame);
    // The frame count is taken again from the bitmaps, so it matches the frames now held.
    m_numFrames = int(m_bitmaps.size());
    FreeFrames();
    FinishImages();
}

void CSprite::Merge(const CSprite* source) {
    if (!source) return;
    // An empty destination adopts the source's size. Copied frames are then resized to the
    // destination's size, so 64x16 source frames merged into a 32x32 sprite become 32x32.
    if (m_numFrames <= 0) {
        m_width = source->m_width;
        m_height = source->m_height;
    }
    // A sprite that has frames but no bitmaps has no pixels to copy or append to. The error is
    // reported and nothing changes.
    if (m_bitmaps.empty() && m_numFrames > 0) {
        Code_Error_Report("sprite_merge() requires the destination sprite to have been duplicated", false);
        return;
    }
    if (source->m_bitmaps.empty() && source->m_numFrames > 0) {
        Code_Error_Report("sprite_merge() requires the source sprite to have been duplicated", false);
        return;
    }
    // A sprite merged with itself appends a copy of the frames it had.
    const std::vector<CBitmap32*> frames = source->m_bitmaps;
    for (const CBitmap32* b : frames) {
        CBitmap32* copy = GR_Bitmap32_Copy(b);
        GR_Bitmap32_Resize(copy, m_width, m_height);
        m_bitmaps.push_back(copy);
    }
    m_numFrames = int(m_bitmaps.size());
    FinishImages();
}

void CSprite::SetAlphaFromSprite(const CSprite* source) {
    // A missing or frameless source does nothing and reports no error.
    if (!source || source->m_numFrames <= 0) return;
    if (HasArchiveEntries() || m_bitmaps.empty()) {
        Code_Error_Report("sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated", false);
        return;
    }
    if (source->HasArchiveEntries() || source->m_bitmaps.empty()) {
        Code_Error_Report("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated", false);
        return;
    }
    const size_t n = source->m_bitmaps.size();
    // Source frames are reused in turn when the destination has more of them. For example, 5
    // destination frames and 2 source frames take their alpha from source frames 0, 1, 0, 1, 0.
    for (size_t i = 0; i < m_bitmaps.size(); ++i) GR_Bitmap32_AlphaFromBitmap(m_bitmaps[i], source->m_bitmaps[i % n]);
    // Only the textures and frame entries are rebuilt; the size, bounding box and masks stay as
    // they were.
    CreateTextures();
    CreateFrameEntries();
}

void CSprite::CopyFrom(const CSprite* source) {
    // Only bitmap sprites are copied. A self-copy is skipped, because Clear would wipe the source
    // before it could be read.
    if (!source || source == this || source->m_kind != SPRITE_BITMAP) return;
    const char* name = m_pName;
    const int index = m_index;
    Clear();
    m_pName = name;
    m_index = index;
    m_width = source->m_width;
    m_height = source->m_height;
    m_bbox = source->m_bbox;
    m_transparent = source->m_transparent;
    m_smooth = source->m_smooth;
    m_preload = source->m_preload;
    m_bboxMode = source->m_bboxMode;
    m_precise = source->m_precise;
    m_xOrigin = source->m_xOrigin;
    m_yOrigin = source->m_yOrigin;
    m_numFrames = source->m_numFrames;
    m_radius = source->m_radius;
    if (source->HasArchiveEntries()) m_frames = source->m_frames;  // lent, not owned
    // Each bitmap is copied on its own. A source whose frames live only on archive pages
    // contributes no bitmaps here.
    for (const CBitmap32* b : source->m_bitmaps) m_bitmaps.push_back(GR_Bitmap32_Copy(b));
    CreateTextures();
    // New frame entries are made only when the source had no archive entries; otherwise the lent
    // entries are used for drawing.
    if (!source->HasArchiveEntries()) CreateFrameEntries();
    BuildPreciseMasks();
}

TBitmap* CSprite::GetFrameBitmap(int frame) const {
    // Returns null for non-bitmap sprites, for out-of-range frames and for frames without a bitmap
    // of their own.
    if (m_kind != SPRITE_BITMAP || frame < 0 || frame >= m_numFrames || size_t(frame) >= m_bitmaps.size()) return nullptr;
    return GR_Bitmap32_ToBitmap(m_bitmaps[size_t(frame)]);
}

SRect CSprite::GetFrameBounds(int frame) const {
    SRect r{0, 0, 0, 0};
    if (frame < 0 || frame >= m_numFrames) return r;
    // Vector frames have their own bounds. Bitmap frames use the page entry when one exists, and
    // otherwise their pixels are scanned.
    if (m_kind == SPRITE_VECTOR) return VectorFrameBounds(frame);
    if (size_t(frame) < m_frames.size()) {
        // The rectangle spans the entry's offset plus its size: xo 3, yo 5, w 10, h 8 gives {3, 5,
        // 13, 13}.
        if (const STexturePageEntry* e = TPE_Get(m_frames[size_t(frame)])) return SRect{e->xo, e->yo, e->xo + e->w, e->yo + e->h};
        return r;
    }
    // With neither an entry nor a bitmap, the zero rectangle is returned.
    if (size_t(frame) < m_bitmaps.size()) GR_Bitmap32_FindBounds(m_bitmaps[size_t(frame)], r);
    return r;
}
