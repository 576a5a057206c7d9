// Every image the engine reads is decoded here into 32-bit pixels (bytes R, G,
// B, A in memory, rows from the top, no padding), and every image it saves is
// written here as a PNG file. Each decode owns its result: two images decoded
// one after the other never share pixels.
#pragma once
#include <cstddef>
#include <cstdint>

struct jpeg_decompress_struct;

// The texture reduction factor: PNG images decoded with the reduce flag are
// halved while the factor, itself halved each time, stays at least 2. Set by
// texture_global_scale and by start-up on the devices that ask for it.
extern int32_t GR_TextureScale;

// A PNG as pixels (MemoryManager block; release with FreeLoadedPNG). Null with
// width and height -1 for data that does not decode.
uint32_t* LoadPNGToBitmap32(const uint8_t* data, size_t length, int* width, int* height, int reduce);
void FreeLoadedPNG(uint32_t* pixels);
// Box down-scaling of sw x sh pixels to dw x dh; dst may equal src.
void PNG_DownscaleBox(int dw, int dh, uint32_t* dst, int sw, int sh, const uint32_t* src);

// JPEG and GIF (first frame) as pixels in a new block the caller frees with
// VN_Free; null for anything that does not decode. flags is unused.
uint32_t* JPEG_Decode(const uint8_t* data, size_t length, int* width, int* height, int flags);
uint32_t* GIF_Decode(const uint8_t* data, size_t length, int* width, int* height, int flags);

// The in-memory source libjpeg reads JPEG_Decode's data through.
void JpegSource_Init(jpeg_decompress_struct* cinfo);
int JpegSource_Fill(jpeg_decompress_struct* cinfo);
void JpegSource_Skip(jpeg_decompress_struct* cinfo, long count);
void JpegSource_Term(jpeg_decompress_struct* cinfo);

// Writes w x h pixels as an RGBA PNG at the save path of the name; 1 on success.
// A failed write leaves any old file as it was.
int write_png_file(const char* name, const uint32_t* pixels, int width, int height);
