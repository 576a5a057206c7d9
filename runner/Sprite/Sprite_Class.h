// CSprite: the image resource. A sequence of equally sized frames with an
// origin, a bounding box and collision masks. Archive sprites point at texture-
// page records and packed masks inside the archive; sprites made at run time own
// one bitmap, one texture and one page entry per frame.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TPE.h"

class Base_Reader;
class CInstance;
class CSkeletonSpriteData;
class TBitmap;
struct SVectorData;
class TImageList;

struct SSpriteMask {
    std::vector<uint8_t> bytes;  // width x height, row by row, 1 where solid
};

enum : uint32_t { SPRITE_BITMAP = 0, SPRITE_VECTOR = 1, SPRITE_SKELETON = 2 };

// n-wrap of a frame index: i mod n made non-negative; n = 0 leaves i.
inline int Sprite_WrapIndex(int i, int n) {
    if (n == 0) return i;
    int r = i % n;
    return r < 0 ? r + n : r;
}
// Fractional wrap of a frame position.
float Sprite_WrapFrame(float position, int count);

class CSprite {
public:
    CSprite();
    virtual ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    void Clear();
    // Fills the sprite from one SPRT entry at the reader's cursor (the name word
    // already read; the name is for messages). False, with the reader failed, on
    // a corrupt entry.
    bool LoadFromChunk(Base_Reader& reader, const char* name = nullptr);

    void ComputeBBox();
    void SetBBoxMode(int mode);
    void SetBBox(int left, int top, int right, int bottom);
    int ComputeRadius() const;

    void CreateTextures();
    void CreateFrameEntries();
    void FreeTextures();
    bool ReadBackBitmaps();
    // The frame's page entry, or its texture id when the sprite has no entries;
    // none for a vector sprite or a sprite without frames.
    TextureRef GetTexture(int frame) const;
    bool HasArchiveEntries() const { return !m_frames.empty() && !m_ownEntries; }

    // Collision masks.
    void UnpackArchiveMasks();
    void BuildPreciseMasks();
    void SetPrecise(bool precise);
    void SetCollisionMask(bool separate, int bboxMode, const SRect& rect, int kind, uint32_t toleranceShifted);
    void BuildMask(const SSpriteMask* join, SSpriteMask& target, const CBitmap32* bitmap, int kind, uint32_t toleranceShifted) const;
    void FreeMasks();

    static int PreciseCollision(CSprite* a, int frameA, const SRect& boxA, int xA, int yA, CSprite* b, int frameB, const SRect& boxB, int xB,
                                int yB, float xscaleA, float yscaleA, float angleA, float xscaleB, float yscaleB, float angleB);
    int PointInMask(int frame, const SRect& box, int x, int y, float px, float py, float xscale, float yscale, float angle);
    int RectInMask(int frame, const SRect& box, int x, int y, const SRect& rect, float xscale, float yscale, float angle);
    int EllipseInMask(int frame, const SRect& box, int x, int y, const SRect& ellipse, float xscale, float yscale, float angle);
    int LineInMask(int frame, const SRect& box, int x, int y, int x1, int y1, int x2, int y2, float xscale, float yscale, float angle);

    // Run-time images. Each loader ends in the same finishing sequence:
    // textures, own page entries, bounding box and precise masks. Plain keeps
    // the image's own pixels and alpha; otherwise transparent removes the
    // background (the bottom-left pixel's colour) and smooth softens its edges.
    // The file, data and pixel loaders answer 1, or 0 with the sprite unchanged
    // (an image that does not decode, or a strip of more frames than columns).
    int LoadFromFile(const char* path, int frames, bool precise, bool transparent, bool smooth, bool preload, int xorig, int yorig, bool plain);
    // JPEG, GIF and PNG by their first bytes; anything else is tried as PNG.
    int LoadFromData(const uint8_t* data, size_t length, int frames, bool precise, bool transparent, bool smooth, int xorig, int yorig,
                     bool plain);
    int LoadFromJPEG(const uint8_t* data, size_t length, int frames, bool precise, bool transparent, bool smooth, int xorig, int yorig,
                     bool plain);
    int LoadFromGIF(const uint8_t* data, size_t length, int frames, bool precise, bool transparent, bool smooth, int xorig, int yorig,
                    bool plain);
    int LoadFromPNG(const uint8_t* data, size_t length, int frames, bool precise, bool transparent, bool smooth, int xorig, int yorig,
                    bool plain);
    int LoadFromPixels(const uint32_t* pixels, int width, int height, int frames, bool precise, bool transparent, bool smooth, int xorig,
                       int yorig, bool plain);
    // A strip of frames side by side (width / frames each, the rest dropped);
    // a strip of more frames than columns is reported and leaves the sprite.
    void LoadStrip(const TBitmap* image, bool transparent, bool smooth, int frames, bool plain);
    void LoadFromFrameList(const TImageList* list, bool transparent, bool smooth);
    // The sprite becomes one frame of the bitmap (screen and surface grabs).
    void SetFromBitmap(const TBitmap* bitmap, bool precise, bool transparent, bool smooth, bool preload, int xorig, int yorig, bool convert);
    // Appends a frame, resized to the sprite's size by nearest neighbour.
    void AddFrameFromBitmap(const TBitmap* bitmap, bool transparent, bool smooth, bool convert);
    // Appends the source's frames resized to this sprite's size; both need
    // frame bitmaps (a runtime error otherwise).
    void Merge(const CSprite* source);
    // Frame i's alpha := min(alpha, grey of source frame i mod n).
    void SetAlphaFromSprite(const CSprite* source);
    // A copy of a bitmap sprite; archive page entries are lent, not copied.
    void CopyFrom(const CSprite* source);
    // A new platform bitmap of the frame; null without a frame bitmap.
    TBitmap* GetFrameBitmap(int frame) const;
    SRect GetFrameBounds(int frame) const;

    // Vector sprites. LoadVectorData parses the payload (0 for none or a
    // corrupt one) and takes the size, box and origin from it; LoadVectorFile
    // reads a ".kls" file from the save area, else the bundle.
    int LoadVectorData(const uint8_t* data, size_t length, int xorig, int yorig);
    int LoadVectorFile(const char* path, int xorig, int yorig);
    void FreeVectorData();
    void BuildVectorMasks();
    void DrawVectorFrame(int frame, uint32_t colour, int xorig, int yorig, float x, float y, float xscale, float yscale, float angle,
                         float alpha) const;
    void DrawVectorTiled(int frame, bool htiled, bool vtiled, uint32_t colour, float x, float y, float xscale, float yscale, float areaLeft,
                         float areaTop, float areaWidth, float areaHeight, float alpha) const;
    // draw_shape: id -1 begins a clip group, -2 ends it.
    void DrawShape(int id, int depth, int clipDepth, uint32_t colour, uint32_t fringeColour, float x, float y, float xscale, float yscale,
                   float angle, float alpha) const;
    void DrawShapeString() const {}
    int ShapeContainsPoint(int id, float x, float y, float angle, float xscale, float yscale, float px, float py) const;

    // Drawing. Colours are 0xBBGGRR (-1 white), alpha 0 to 1, angles in degrees.
    // A frame number is wrapped into the frame count; Draw takes the floor of a
    // frame position, the instance forms truncate the image index. The culled
    // forms skip a sprite whose scaled radius lies wholly outside the view.
    // A texture that cannot be drawn costs a line on the debug console.
    void Draw(uint32_t colour, float position, float x, float y, float xscale, float yscale, float angle, float alpha) const;
    void DrawInstance(CInstance* instance) const;
    // The current draw colour and alpha, unscaled and unrotated; culled by the unscaled radius.
    void DrawSimple(int frame, float x, float y) const;
    void DrawInstanceSimple(CInstance* instance) const;
    // Not culled from here on.
    void DrawStretched(int frame, uint32_t colour, float x, float y, float width, float height, float alpha) const;
    void DrawPart(int frame, uint32_t colour, float left, float top, float width, float height, float x, float y, float xscale, float yscale,
                  float alpha) const;
    // A part with one colour per corner (top-left, top-right, bottom-right,
    // bottom-left), culled by a circle around the part.
    void DrawGeneral(int frame, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top, float width, float height, float x,
                     float y, float xscale, float yscale, float angle, float alpha) const;
    // The frame stretched onto the quadrilateral (x1, y1) .. (x4, y4).
    void DrawPos(int frame, uint32_t colour, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, float alpha) const;
    void DrawTiled(int frame, bool htiled, bool vtiled, uint32_t colour, float x, float y, float xscale, float yscale, float areaLeft,
                   float areaTop, float areaWidth, float areaHeight, float alpha) const;

    // Record fields, read directly by the sprite built-ins.
    std::vector<SSpriteMask> m_masks;
    std::vector<CBitmap32*> m_bitmaps;
    std::vector<int> m_textures;  // -1 once freed
    std::vector<TPE> m_frames;    // one entry per frame; archive records or own entries
    CSkeletonSpriteData* m_skeleton = nullptr;
    const uint8_t* m_packedMasks = nullptr;  // into the archive
    const char* m_pName = nullptr;           // held by the sprite store
    SVectorData* m_vector = nullptr;         // vector sprites: shapes, timeline and masks; owned
    int m_bboxMode = 0;
    SRect m_bbox{0, 0, 0, 0};  // left, top, right, bottom; inclusive frame pixels
    int m_numFrames = 0;
    int m_width = 1, m_height = 1;
    int m_xOrigin = 0, m_yOrigin = 0;
    int m_radius = 0;
    int m_index = 0;
    int m_packedMaskCount = 0;
    float m_speed = 30.0f;
    int m_speedType = 0;
    uint32_t m_kind = SPRITE_BITMAP;
    bool m_vectorFromArchive = false;
    bool m_precise = true;
    bool m_rotatedRect = false;
    bool m_masksBuilt = false;
    bool m_transparent = true;
    bool m_smooth = false;
    bool m_preload = true;
    bool m_ownEntries = false;

private:
    void FinishImages();
    // The frames of a strip: width / frames each, the rest dropped. False, the
    // sprite left as it was, when the strip has fewer columns than frames.
    bool CutStrip(const CBitmap32* whole, bool transparent, bool smooth, int frames);
    SRect VectorFrameBounds(int frame) const;
    void FreeFrames();
    void FreeBitmaps();
    bool LoadSkeletonPayload(Base_Reader& reader);
    // Byte of the mask used for a frame at (u, v); 0 outside the frame.
    int MaskPixel(int maskIndex, int u, int v) const;
    int StartTest();
};
