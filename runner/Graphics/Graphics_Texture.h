// The texture table: every image the runner draws (archive pages, font pages,
// textures made from bitmaps, surfaces' colour textures) lives in one slot of
// it, and everything outside the graphics area holds it by its index. Archive
// pages are made over the encoded bytes where they lie: creating one reads the
// image header only and the pixels are decoded when the page is first bound.
// The textured-quad routines turn a whole texture or a texture-page entry into
// quads of the vertex batch.
#pragma once
#include <cstddef>
#include <cstdint>

#include "Graphics/Graphics_TPE.h"

class CTexture;
struct CBitmap32;

struct STextureEntry {
    CTexture* texture = nullptr;  // null when none
    int16_t width = 0, height = 0;  // as the creator asked for
    float texelWidth = 1.0f;   // 1 / the GL storage's width (which may be rounded up)
    float texelHeight = 1.0f;
    bool inUse = false;
};

// Creators answer the new index (the first free slot is reused).
// createFlags of CreateEmpty: render target, and special (creation flag 8).
// formatKind 1 gives format 12, 2 gives 13, anything else 6.
int GR_Texture_CreateEmpty(int width, int height, bool renderTarget = false, bool special = false, int formatKind = 0);
// Over PNG, "RAW " or PVR data that must stay valid while the texture lives;
// null data gives a texture of size 0.
int GR_Texture_CreateFromData(const uint8_t* data, size_t size);
// A slot over an existing texture object; the factors are 1 / width, 1 / height.
int GR_Texture_Wrap(CTexture* texture, int width, int height);
// byteSize = width * height * 4: raw pixels (copied); else encoded data.
int GR_Texture_Create(int width, int height, const void* pixels, size_t byteSize);
// An archive texture page; flag is the page record's bit 0 (clear: the page may
// be reduced by the texture scale).
int GR_Texture_CreateFromPage(const uint8_t* data, size_t size, int flag);
int GR_Texture_CreateFromBitmap(const CBitmap32* bitmap);  // -1 for null
// White pixels with the alpha of each byte; -1 when the upload fails.
int GR_Texture_CreateFromAlpha(int width, int height, const uint8_t* alpha);
void GR_Texture_Free(int index);
bool GR_Texture_Exists(int index);
STextureEntry* GR_Texture_Get(int index);  // null when not valid
CTexture* GR_Texture_GetGLObject(int index);
// The fraction of the GL storage the image covers; 1.0 when not valid.
float GR_Texture_GetUsedWidth(int index);
float GR_Texture_GetUsedHeight(int index);
void GR_Texture_Prefetch(int index);
void GR_Texture_SetPriority(int index, float priority);
// Drops the GL copies of the texture objects (all, or those not marked to keep);
// their data stays and they are made again at their next bind.
void GR_Texture_ReleaseGLObjects(bool all);
// Graphics start-up: forgets the table, leaving the texture objects alone.
void GR_Texture_FreeTableMemory();
// Game end: every texture and the table, then every surface record.
void GR_Texture_FreeAll();
int GR_Texture_Count();  // slots, free ones included
// The archive's pages made since the last TexturePages_FreeAll (game end).
void TexturePages_FreeAll();
int TexturePages_Count();
// A copy (MemoryManager block) of a rectangle of the texture's image, from its
// pixels or source data, else read back from GL; null when the rectangle is not
// inside the image or nothing can be read.
uint32_t* Graphics_ReadTexturePixels(CTexture* texture, int x, int y, int width, int height);
// The same by table index.
uint32_t* GR_Texture_ReadPixels(int index, int x, int y, int width, int height);

// The decoded image of image data: "RAW " or PNG.
bool Texture_ReadImageSize(const uint8_t* data, size_t length, int* width, int* height);
uint32_t* Texture_DecodeImage(const uint8_t* data, size_t length, int* width, int* height);

// Script texture values: -1 for none, a texture index, or a page reference.
// A page reference keeps 0x40000000 | the entry handle's index in its low 32
// bits (so never a texture index) and the handle's generation above; it is
// only ever turned back into an entry through the handle table.
int64_t GR_Texture_PageReference(TPE entry);
enum EScriptTexture { SCRIPT_TEXTURE_INVALID, SCRIPT_TEXTURE_NONE, SCRIPT_TEXTURE_INDEX, SCRIPT_TEXTURE_PAGE };
EScriptTexture GR_Texture_ResolveScriptValue(int64_t value, int* texture, TPE* entry);
// The texture a script value draws with (a page reference: its page), -1 for
// none or a value that names nothing.
int GR_Texture_ScriptTextureIndex(int64_t value);

// Textured quads into the vertex batch. Each answers 1, or 0 for an invalid
// index, entry or free slot (1 also when clipping left nothing to draw).
// Angles in radians; colours are script colours (red in the low byte); alpha 0..1.
int GR_Texture_DrawSimple(int texture, float x, float y);
int GR_TPE_DrawSimple(TPE entry, float x, float y);
int GR_Texture_Draw(int texture, uint32_t colour, float xo, float yo, float x, float y, float xs, float ys, float angle, float alpha);
int GR_TPE_Draw(TPE entry, uint32_t colour, float xo, float yo, float x, float y, float xs, float ys, float angle, float alpha);
int GR_TPE_DrawPos(TPE entry, uint32_t colour, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, float alpha);
int GR_Texture_DrawPart(int texture, uint32_t colour, float left, float top, float w, float h, float x, float y, float xs, float ys, float angle,
                        float alpha);
int GR_TPE_DrawPart(TPE entry, uint32_t colour, float left, float top, float w, float h, float x, float y, float xs, float ys, float angle,
                    float alpha);
int GR_Texture_DrawGeneral(int texture, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top, float w, float h, float x,
                           float y, float xs, float ys, float angle, float alpha);
int GR_TPE_DrawGeneral(TPE entry, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top, float w, float h, float x, float y,
                       float xs, float ys, float angle, float alpha);
int GR_Texture_DrawTiled(int texture, bool htiled, bool vtiled, uint32_t colour, float xo, float yo, float x, float y, float xs, float ys,
                         float areaLeft, float areaTop, float areaWidth, float areaHeight, float alpha);
int GR_TPE_DrawTiled(TPE entry, bool htiled, bool vtiled, uint32_t colour, float xo, float yo, float x, float y, float xs, float ys,
                     float areaLeft, float areaTop, float areaWidth, float areaHeight, float alpha);
// Four corners with their colour words (TL, TR, BR, BL) and a texture rectangle.
void GR_Texture_DrawQuad(CTexture* texture, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3, float x0, float y0, float x1, float y1,
                         float x2, float y2, float x3, float y3, float uL, float vT, float uR, float vB);
