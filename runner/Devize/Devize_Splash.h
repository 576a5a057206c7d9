// The launch splash image and the runner's table of built-in images (particle
// shapes, the debug font and two small PNG images).
#pragma once
#include <cstddef>
#include <cstdint>

// ---- built-in images ---------------------------------------------------------------
// Table layout (little-endian): u32 count, then count entries {u32 size, u32
// offset from the table's start}; each image is a "RAW " block {"RAW ", u32
// width, u32 height, u32 0, width x height pixels} or a PNG file. Images 0 to 14
// are 64 x 64 (1 to 14 the particle shapes "pt_shape_pixel" ... "pt_shape_snow"),
// 15 is the 256 x 128 debug font, 16 and 17 are PNG files.
constexpr int kEmbeddedImageCount = 18;
// The program's own table and its length in bytes.
const uint8_t* EmbeddedImage_BuiltinTable(size_t* size);
// Remembers a table (entries lying outside size bytes are dropped) and sums the
// image sizes.
void EmbeddedImage_Init(const uint8_t* table, size_t size);
// A new texture over image index of the table; an index outside the table makes
// a texture from no data (size 0).
int EmbeddedImage_Load(int index);
int EmbeddedImage_Count();
size_t EmbeddedImage_TotalSize();

// ---- splash --------------------------------------------------------------------------
// Shows the splash PNG full-screen with a small GL program of its own: the
// display is cleared, then the image, decoded once (an image that fails to
// decode is tried again on the next call) into a texture of power-of-two size
// with the image in its top-left corner, is drawn as a four-vertex strip over
// clip space. It draws whenever the platform shell calls it.
void DrawSplashScreen(const uint8_t* bytes, size_t length);
// Frees the splash texture and pixels, and memory (a VN_Alloc block) when
// given; the program stays for a later splash.
void FreeSplash(void* memory);

class CTexture;
struct SSplashState {
    CTexture* texture = nullptr;
    const uint32_t* pixels = nullptr;  // decoded image, null until decoded
    int width = 0, height = 0;
    int textureWidth = 0, textureHeight = 0;
    float strip[16] = {};  // 4 vertices {x, y, u, v}; v = 0 at the top edge
    int draws = 0;
    // The program (0 until linked) with its attribute and sampler locations.
    uint32_t program = 0;
    int position = -1, texcoord = -1, sampler = -1;
};
const SSplashState& Splash_State();

// The start-up splash frames; nothing happens with "-headless" or where the
// platform has no splash frames (this one).
void Runner_SplashFrames();
extern bool g_SplashSkip;  // set by "-headless"
bool Splash_IsAvailable();
int Splash_DrawFrame(int frame);
