// The least of the run-time image loading the sprite store calls: a file or a
// byte block decoded by its magic, pixels cut into a strip of frames, and copies
// of bitmap sprites, and skeleton description files. The full image loading
// (frame lists, screen grabs, merges) replaces this file.
#include <cstring>
#include <strings.h>

#include "Animation/Animation_SpriteData.h"

#include "IO/iPad/LoadSave.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Class.h"

// Loads a sprite at run time from a file or a block of bytes, and copies bitmap sprites. A path
// ending in .json is tried first as a skeleton description. Any other file is read whole, decoded
// by its leading bytes with PNG as the fallback, and cut into equal-width frames; textures, frame
// entries, bounding box and precise masks are then built from those frames. The name pointer and
// slot index are kept across each Clear, so the sprite stays bound to its slot.
int CSprite::LoadFromFile(const char* path, int frames, bool precise, bool transparent, bool smooth, bool, int xorig, int yorig,
                          bool plain) {
    // A description file makes a skeleton sprite; one that does not load is tried as an image.
    const size_t length = path ? strlen(path) : 0;
    // The test ignores case: "a.json" matches, but a bare ".json" does not.
    if (length > 5 && strcasecmp(path + length - 5, ".json") == 0) {
        CSkeletonSpriteData* skeleton = new CSkeletonSpriteData;
        if (skeleton->LoadFromPath(path)) {
            const char* name = m_pName;
            const int index = m_index;
            Clear();
            m_pName = name;
            m_index = index;
            m_skeleton = skeleton;
            m_kind = SPRITE_SKELETON;
            // The int maximum lets every non-negative frame index pass frame-range checks.
            m_numFrames = 2147483647;
            return 1;
        }
        delete skeleton;
    }
    size_t size = 0;
    uint8_t* data = LoadSave_ReadFile(path, &size);
    if (!data) return 0;
    const int loaded = LoadFromData(data, size, frames, precise, transparent, smooth, xorig, yorig, plain);
    VN_Free(data);
    return loaded;
}

int CSprite::LoadFromData(const uint8_t* data, size_t length, int frames, bool precise, bool transparent, bool smooth, int xorig, int yorig,
                          bool plain) {
    int w = 0, h = 0;
    uint32_t* pixels = nullptr;
    // JPEG and GIF are chosen by their first bytes; a buffer too short for a test skips that test.
    if (length >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) pixels = JPEG_Decode(data, length, &w, &h, 0);
    else if (length >= 4 && memcmp(data, "GIF8", 4) == 0) pixels = GIF_Decode(data, length, &w, &h, 0);
    // A JPEG or GIF that fails to decode, and any other data, gets one PNG attempt.
    if (!pixels) pixels = LoadPNGToBitmap32(data, length, &w, &h, 0);
    if (!pixels) return 0;
    const int loaded = LoadFromPixels(pixels, w, h, frames, precise, transparent, smooth, xorig, yorig, plain);
    VN_Free(pixels);
    return loaded;
}

int CSprite::LoadFromPixels(const uint32_t* pixels, int width, int height, int frames, bool precise, bool transparent, bool smooth, int xorig,
                            int yorig, bool plain) {
    const char* name = m_pName;
    const int index = m_index;
    Clear();
    m_pName = name;
    m_index = index;
    m_transparent = transparent;
    m_smooth = smooth;
    // Zero or negative counts mean one frame. Frames take the integer share of the width, so 100
    // pixels in 3 frames gives 33-pixel frames and drops the last column.
    m_numFrames = frames < 1 ? 1 : frames;
    m_width = width / m_numFrames;
    m_height = height;
    CBitmap32* whole = GR_Bitmap32_FromPixels(pixels, width, height, !plain && transparent, !plain && smooth);
    for (int i = 0; i < m_numFrames; ++i) m_bitmaps.push_back(GR_Bitmap32_CreateFromRegion(whole, i * m_width, 0, m_width, m_height));
    delete whole;
    m_bboxMode = 0;
    m_preload = true;
    m_precise = precise;
    m_xOrigin = xorig;
    m_yOrigin = yorig;
    CreateTextures();
    CreateFrameEntries();
    ComputeBBox();
    BuildPreciseMasks();
    return 1;
}

void CSprite::CopyFrom(const CSprite* source) {
    // Only bitmap sprites are copied. A self-copy is skipped because Clear would wipe the source
    // first.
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
    for (const CBitmap32* b : source->m_bitmaps) m_bitmaps.push_back(GR_Bitmap32_Copy(b));
    CreateTextures();
    // The copy uses the lent archive entries; new entries are made only when the source had none.
    if (!source->HasArchiveEntries()) CreateFrameEntries();
    BuildPreciseMasks();
}
