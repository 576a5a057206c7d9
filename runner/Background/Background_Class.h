// CBackground: a single-image resource (room background, tile source, tile set).
// Archive backgrounds draw from a texture-page record of the archive; run-time
// backgrounds own a CPU bitmap, a texture and a page entry.
#pragma once
#include <cstddef>
#include <cstdint>

#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TPE.h"

class Base_Reader;

class CBackground {
public:
    CBackground() = default;
    ~CBackground();
    CBackground(const CBackground&) = delete;
    CBackground& operator=(const CBackground&) = delete;

    // One BGND entry at the reader's cursor (the name word already read).
    bool LoadFromChunk(Base_Reader& reader);
    // Decodes a file or a byte block (JPEG, GIF or PNG by magic) and replaces the
    // image. Nothing changes when the file is missing or does not decode: 0.
    int LoadFromFile(const char* path, bool removeBack, bool smooth, bool preload, bool convert);
    int LoadFromData(const char* name, const uint8_t* data, size_t length, bool removeBack, bool smooth, bool preload, bool convert);
    // One decoder each; 0, with the background unchanged, when it gives no pixels.
    int LoadFromJPEG(const uint8_t* data, size_t length, bool removeBack, bool smooth, bool preload, bool convert);
    int LoadFromGIF(const uint8_t* data, size_t length, bool removeBack, bool smooth, bool preload, bool convert);
    int LoadFromPNG(const uint8_t* data, size_t length, bool removeBack, bool smooth, bool preload, bool convert);
    // Replaces the image with decoded pixels.
    void CreateFromPixels(const uint32_t* pixels, int width, int height, bool removeBack, bool smooth, bool preload, bool convert);
    // Images made from nothing. A size above the maximum texture size is clamped
    // to it (with the message of an oversized image).
    void CreateColour(int width, int height, uint32_t colour, bool preload);
    // Kinds: 0 horizontal, 1 vertical, 2 rectangle, 3 ellipse, 4 double
    // horizontal, 5 double vertical (GR_Bitmap32_CreateGradient).
    void CreateGradient(int width, int height, uint32_t colour1, uint32_t colour2, int kind, bool preload);
    void SetAlphaFrom(const CBackground* other);
    void Assign(const CBackground* source);
    int DetachFromPage();
    void RecreateTexture();
    void MakePageEntry();
    void FreeTexture();
    TextureRef GetTexture() const;

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    bool GetTransparent() const { return m_transparent; }
    bool GetSmooth() const { return m_smooth; }
    bool GetPreload() const { return m_preload; }
    // Tile id i of the tile table (tile count x frames per tile), 0 outside it.
    uint32_t TileId(int i) const;

    int Draw(float x, float y) const;
    int DrawExt(uint32_t colour, float x, float y, float xscale, float yscale, float angle, float alpha) const;
    int DrawStretched(uint32_t colour, float x, float y, float width, float height, float alpha) const;
    int DrawPart(uint32_t colour, float left, float top, float w, float h, float x, float y, float xscale, float yscale, float alpha) const;
    int DrawGeneral(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top, float w, float h, float x, float y, float xscale,
                    float yscale, float angle, float alpha) const;
    int DrawTiled(bool htiled, bool vtiled, uint32_t colour, float x, float y, float xscale, float yscale, float areaLeft, float areaTop,
                  float areaWidth, float areaHeight, float alpha) const;

    int m_width = 0, m_height = 0;
    bool m_transparent = false, m_smooth = false, m_preload = false;
    int m_texture = -1;
    CBitmap32* m_bitmap = nullptr;
    TPE m_pageEntry;
    bool m_ownPageEntry = false;
    int m_tileWidth = 0, m_tileHeight = 0, m_tileBorderX = 0, m_tileBorderY = 0, m_tileColumns = 0;
    int m_framesPerTile = 0, m_tileCount = 0;
    int64_t m_frameTime = 0;        // microseconds
    const uint8_t* m_tileTable = nullptr;  // into the archive: u32 tile ids

private:
    void Release();
    // Sets the size, clamped to the maximum texture size.
    void SetMadeSize(int width, int height);
    // Texture and own page entry for a new CPU bitmap.
    void AdoptBitmap(CBitmap32* bitmap);
};
