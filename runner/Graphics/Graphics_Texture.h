// Textures over encoded image bytes that stay where they lie (the game archive,
// the program's built-in images): creating one reads only the image header, and
// the pixels are decoded the first time the texture is used. The archive's
// texture pages are made this way, so loading a game decodes no image.
#pragma once
#include <cstddef>
#include <cstdint>

#include "Graphics/Graphics_TPE.h"

// Texture flag word bits.
constexpr uint32_t TEXTURE_FLAG_REDUCIBLE = 0x02;  // the page record's bit 0 was clear
constexpr uint32_t TEXTURE_FLAG_MIPMAPS = 0x10;    // the archive gave a mip level count

// Size of a "RAW " block {"RAW ", u32 width, u32 height, u32 format, pixels} or
// a PNG image from its header; false for anything else or a block cut short.
bool Texture_ReadImageSize(const uint8_t* data, size_t length, int* width, int* height);
// The image's pixels in a new block (VN_Free), or null.
uint32_t* Texture_DecodeImage(const uint8_t* data, size_t length, int* width, int* height);

// A texture page over image data of at most bound bytes (the data must stay
// valid while the page lives); flag is the page record's bit 0. Data that is
// null or has no readable header gives a page of size 0. Answers the texture id
// (the first free slot of the texture table).
int GR_Texture_CreatePage(const uint8_t* data, size_t bound, int kind, int flag);
// A texture (not a page) over image data: "RAW " or PNG; null data gives an
// empty texture of size 0.
int GR_Texture_CreateFromData(const uint8_t* data, size_t size);
// Frees every texture page (game end).
void TexturePages_FreeAll();
int TexturePages_Count();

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
