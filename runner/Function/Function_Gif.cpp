// GIF recording: gif_open starts a recording of a fixed size whose encoded
// bytes go into a growing buffer, gif_add_surface appends a frame read back
// from a surface (on the fixed palette or with a palette of its own from the
// quantiser), gif_save and gif_save_buffer encode it with giflib.
#include <gif_lib.h>

#include <cstdint>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Base/LoadSave_File.h"
#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Function/Function_GifFrames.h"
#include "Function/Function_Gif_NeuQuant.h"
#include "Function/Function_Misc.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_Texture.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"

namespace {

constexpr int kPaletteSize = 256;
constexpr int kBufferGrow = 1;  // buffer_grow
constexpr int kBufferStartSize = 16384;
// A recording's sides are 16-bit fields of the file.
constexpr int32_t kMaxSide = 65535;

// Open recordings by GIF id; an empty entry is free. Grows by doubling when
// every entry is in use.
std::vector<GifFileType*> g_Gifs;

// Index on the fixed palette: 8 reds, 8 greens, 4 blues.
inline uint8_t FixedIndex(uint32_t red, uint32_t green, uint32_t blue) {
    return uint8_t((red / 32) * 32 + (green / 32) * 4 + blue / 64);
}

ColorMapObject* MakeFixedPalette() {
    ColorMapObject* map = GifMakeMapObject(kPaletteSize, nullptr);
    if (!map) return nullptr;
    for (int r = 0; r < 8; ++r)
        for (int g = 0; g < 8; ++g)
            for (int b = 0; b < 4; ++b) {
                GifColorType& c = map->Colors[r * 32 + g * 4 + b];
                c.Red = GifByteType(32 * r + 15);
                c.Green = GifByteType(32 * g + 15);
                c.Blue = GifByteType(64 * b + 31);
            }
    return map;
}

// giflib's output: every block goes into the recording's buffer at its seek
// position.
int Gif_WriteToBuffer(GifFileType* gif, const GifByteType* bytes, int count) {
    const int buffer = int(reinterpret_cast<intptr_t>(gif->UserData));
    Buffer_WriteData(buffer, bytes, count);
    return count;
}

int32_t FreeEntry() {
    for (size_t i = 0; i < g_Gifs.size(); ++i)
        if (!g_Gifs[i]) return int32_t(i);
    const size_t used = g_Gifs.size();
    g_Gifs.resize(used == 0 ? 1 : used * 2, nullptr);
    return int32_t(used);
}

GifFileType* Recording(int32_t id) {
    if (id < 0 || size_t(id) >= g_Gifs.size()) return nullptr;
    return g_Gifs[size_t(id)];
}

// The frame's extension blocks: the loop block (on every frame) and the
// graphics control block with the delay in hundredths of a second.
bool AddExtensions(SavedImage* frame, int32_t delay) {
    static const GifByteType kNetscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType kLoopForever[] = {1, 0, 0};
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.UserInputFlag = false;
    gcb.DelayTime = delay;  // the field keeps its low 16 bits
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType control[4];
    const size_t controlLength = EGifGCBToExtension(&gcb, control);
    return GifAddExtensionBlock(&frame->ExtensionBlockCount, &frame->ExtensionBlocks, APPLICATION_EXT_FUNC_CODE,
                                sizeof kNetscape, const_cast<GifByteType*>(kNetscape)) == GIF_OK &&
           GifAddExtensionBlock(&frame->ExtensionBlockCount, &frame->ExtensionBlocks, CONTINUE_EXT_FUNC_CODE,
                                sizeof kLoopForever, const_cast<GifByteType*>(kLoopForever)) == GIF_OK &&
           GifAddExtensionBlock(&frame->ExtensionBlockCount, &frame->ExtensionBlocks, GRAPHICS_EXT_FUNC_CODE,
                                unsigned(controlLength), control) == GIF_OK;
}

// The whole surface as RGBA words, top row first; null when it cannot be read.
uint32_t* ReadSurface(int32_t surface, int32_t* width, int32_t* height) {
    if (!GR_GLDeviceUp) return nullptr;
    const SSurface* s = GR_Surface_Get(surface);
    CTexture* texture = s ? GR_Texture_GetGLObject(s->texture) : nullptr;
    if (!texture) return nullptr;
    *width = s->width;
    *height = s->height;
    return Graphics_ReadSurfacePixels(texture, 0, 0, s->width, s->height);
}

// The temporary frame handed to GifMakeSavedImage, which copies its palette
// and raster. It carries no extension blocks: giflib 5.2 copies those without
// their count and shares their bytes, so they are added to the copy instead.
struct SFrame {
    SavedImage image{};
    ~SFrame() {
        if (image.ImageDesc.ColorMap) GifFreeMapObject(image.ImageDesc.ColorMap);
    }
};

// Fills the raster (background index already in it) from the surface pixels
// of the rectangle at (x, y); the quantiser's frame gets its palette here.
void FillRaster(GifByteType* raster, int32_t w, int32_t h, const uint32_t* pixels, int32_t sw, int32_t sh, int32_t x, int32_t y,
                bool quantise, ColorMapObject* map) {
    // Only the part of the rectangle that lies on the surface is read.
    const int32_t j0 = x < 0 ? -x : 0, i0 = y < 0 ? -y : 0;
    const int64_t jEnd64 = std::min<int64_t>(w, int64_t(sw) - x), iEnd64 = std::min<int64_t>(h, int64_t(sh) - y);
    const int32_t jEnd = int32_t(std::max<int64_t>(jEnd64, j0)), iEnd = int32_t(std::max<int64_t>(iEnd64, i0));
    if (!quantise) {
        for (int32_t i = i0; i < iEnd; ++i) {
            const uint32_t* row = pixels + size_t(y + i) * size_t(sw) + x;
            GifByteType* out = raster + size_t(i) * size_t(w);
            for (int32_t j = j0; j < jEnd; ++j) {
                const uint32_t p = row[j];
                out[j] = FixedIndex(p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF);
            }
        }
        return;
    }
    const size_t count = size_t(w) * size_t(h);
    std::vector<uint32_t> frame(count, 0u);  // outside the surface: black
    for (int32_t i = i0; i < iEnd; ++i)
        std::memcpy(&frame[size_t(i) * size_t(w) + size_t(j0)], pixels + size_t(y + i) * size_t(sw) + size_t(x + j0),
                    size_t(jEnd - j0) * 4);
    if (count <= 502) VM_Error("Gif too small");
    auto quant = std::make_unique<CNeuQuant>();
    quant->Quantise(frame.data(), int32_t(count));
    for (int k = 0; k < kPaletteSize; ++k) {
        map->Colors[k].Red = GifByteType(quant->Red(k));
        map->Colors[k].Green = GifByteType(quant->Green(k));
        map->Colors[k].Blue = GifByteType(quant->Blue(k));
    }
    // Pictures repeat their colours: each distinct colour is searched once,
    // remembered in a small table keyed by the colour (exact, so the result is
    // the search's own).
    constexpr uint32_t kCacheBits = 13;
    std::vector<uint32_t> cacheKey(size_t(1) << kCacheBits, 0u);  // colour + 1; 0 empty
    std::vector<GifByteType> cacheIndex(size_t(1) << kCacheBits);
    for (size_t n = 0; n < count; ++n) {
        const uint32_t p = frame[n] & 0xFFFFFFu;
        const uint32_t slot = (p * 2654435761u) >> (32 - kCacheBits);
        if (cacheKey[slot] != p + 1) {
            cacheKey[slot] = p + 1;
            cacheIndex[slot] = GifByteType(quant->Map(int32_t((p >> 16) & 0xFF), int32_t((p >> 8) & 0xFF), int32_t(p & 0xFF)));
        }
        raster[n] = cacheIndex[slot];
    }
}

// Encodes the recording into its buffer and frees it; the buffer id, or -1.
int32_t Encode(int32_t id) {
    GifFileType* gif = Recording(id);
    if (!gif) return -1;
    const int32_t buffer = int32_t(reinterpret_cast<intptr_t>(gif->UserData));
    g_Gifs[size_t(id)] = nullptr;
    // EGifSpew closes (and frees) the recording when it succeeds.
    if (EGifSpew(gif) != GIF_OK) return -1;
    return buffer;
}

}  // namespace

void F_gif_open(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    result.SetReal(-1.0);
    if (argc < 2) {
        Code_Error_Report("gif_open: must specify dimensions for gif", false);
        return;
    }
    const int32_t width = KLGI32(args, 0), height = KLGI32(args, 1);
    // No side of 0 or less, none the file cannot hold, and a raster whose size
    // fits a 32-bit count.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || int64_t(width) * int64_t(height) > INT32_MAX) return;
    const int32_t colour = argc > 2 ? KLGI32(args, 2) : 0;

    const int32_t entry = FreeEntry();
    const int buffer = Buffer_Create(kBufferStartSize, kBufferGrow, 1);
    if (buffer < 0) return;
    int error = 0;
    GifFileType* gif = EGifOpen(reinterpret_cast<void*>(intptr_t(buffer)), Gif_WriteToBuffer, &error);
    ColorMapObject* palette = gif ? MakeFixedPalette() : nullptr;
    if (!palette) {
        if (gif) EGifCloseFile(gif, &error);
        Buffer_Free(buffer);
        return;
    }
    gif->SWidth = width;
    gif->SHeight = height;
    gif->SColorResolution = 8;
    gif->ImageCount = 0;
    gif->SColorMap = palette;
    gif->SBackGroundColor = argc > 2 ? FixedIndex(uint32_t(colour) & 0xFF, (uint32_t(colour) >> 8) & 0xFF, (uint32_t(colour) >> 16) & 0xFF) : 0;
    g_Gifs[size_t(entry)] = gif;
    result.SetReal(entry);
}

void F_gif_add_surface(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    result.SetReal(-1.0);
    const int32_t id = KLGI32(args, 0), surface = KLGI32(args, 1), delay = KLGI32(args, 2);
    int32_t x = 0, y = 0;
    bool quantise = true;
    if (argc >= 5) {
        x = KLGI32(args, 3);
        y = KLGI32(args, 4);
    }
    if (argc >= 6) quantise = KLGI32(args, 5) != 0;
    GifFileType* gif = Recording(id);
    if (!gif || !GR_Surface_Exists(surface)) return;

    const int32_t w = gif->SWidth, h = gif->SHeight;
    SFrame frame;
    frame.image.ImageDesc.Left = 0;
    frame.image.ImageDesc.Top = 0;
    frame.image.ImageDesc.Width = w;
    frame.image.ImageDesc.Height = h;
    frame.image.ImageDesc.Interlace = false;
    frame.image.ImageDesc.ColorMap = quantise ? GifMakeMapObject(kPaletteSize, nullptr) : GifMakeMapObject(kPaletteSize, gif->SColorMap->Colors);
    if (!frame.image.ImageDesc.ColorMap) return;

    const size_t count = size_t(w) * size_t(h);
    std::vector<GifByteType> raster(count, GifByteType(gif->SBackGroundColor));
    int32_t sw = 0, sh = 0;
    uint32_t* pixels = ReadSurface(surface, &sw, &sh);
    if (!pixels) return;
    FillRaster(raster.data(), w, h, pixels, sw, sh, x, y, quantise, frame.image.ImageDesc.ColorMap);
    VN_Free(pixels);
    frame.image.RasterBits = raster.data();
    SavedImage* added = GifMakeSavedImage(gif, &frame.image);
    frame.image.RasterBits = nullptr;
    if (added && AddExtensions(added, delay)) result.SetReal(0.0);
}

void F_gif_save(SValue& result, CInstance* self, CInstance* other, int, SValue* args) {
    result.SetReal(-1.0);
    const int32_t id = KLGI32(args, 0);
    const char* name = KLGS(args, 1);
    const int32_t buffer = Encode(id);
    if (buffer < 0) return;
    SValue saveArgs[2] = {SValue::Real(buffer), SValue::String(name)};
    SValue ignored;
    F_buffer_save(ignored, self, other, 2, saveArgs);
    F_buffer_delete(ignored, self, other, 1, saveArgs);
    result.SetReal(0.0);
}

void F_gif_save_buffer(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetReal(-1.0);
    const int32_t buffer = Encode(KLGI32(args, 0));
    if (buffer >= 0) result.SetReal(buffer);
}

int32_t Gif_OpenRecording(int32_t width, int32_t height) {
    SValue result;
    SValue args[2] = {SValue::Real(width), SValue::Real(height)};
    F_gif_open(result, nullptr, nullptr, 2, args);
    return int32_t(result.ToReal());
}

bool Gif_AddPixels(int32_t id, const uint32_t* pixels, int32_t width, int32_t height, int32_t delay) {
    GifFileType* gif = Recording(id);
    if (!gif || !pixels) return false;
    const int32_t w = gif->SWidth, h = gif->SHeight;
    SFrame frame;
    frame.image.ImageDesc.Width = w;
    frame.image.ImageDesc.Height = h;
    frame.image.ImageDesc.ColorMap = GifMakeMapObject(kPaletteSize, gif->SColorMap->Colors);
    if (!frame.image.ImageDesc.ColorMap) return false;
    std::vector<GifByteType> raster(size_t(w) * size_t(h), GifByteType(gif->SBackGroundColor));
    FillRaster(raster.data(), w, h, pixels, width, height, 0, 0, false, frame.image.ImageDesc.ColorMap);
    frame.image.RasterBits = raster.data();
    SavedImage* added = GifMakeSavedImage(gif, &frame.image);
    frame.image.RasterBits = nullptr;
    return added && AddExtensions(added, delay);
}

bool Gif_SaveFile(int32_t id, const char* path) {
    const int32_t buffer = Encode(id);
    IBuffer* bytes = buffer >= 0 ? Buffer_Get(buffer) : nullptr;
    if (!bytes) return false;
    const bool written = LoadSave_WriteFile(path, bytes->Data(), size_t(bytes->GetPosition()));
    if (!written) g_pDebugConsole->Output("Could not write %s: %s\n", path, strerror(errno));
    Buffer_Free(buffer);
    return written;
}
