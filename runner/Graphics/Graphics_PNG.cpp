#include "Graphics/Graphics_PNG.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Platform/MemoryPages.h"

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

uint32_t BigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Everything the decode leaves behind lives here, outside the setjmp frame, so a
// longjmp out of libpng loses nothing that must be freed.
struct SDecodeState {
    const uint8_t* data;
    size_t length;
    size_t position;
    uint32_t* pixels;
    png_bytep* rows;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* s = static_cast<SDecodeState*>(png_get_io_ptr(png));
    if (count > s->length - s->position) png_error(png, "image data cut short");
    memcpy(out, s->data + s->position, count);
    s->position += count;
}

void OnError(png_structp png, png_const_charp message) {
    g_pSilentConsole->Output("PNG: %s\n", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// The libpng read structures, destroyed on every path.
class CPNGReader {
public:
    CPNGReader() {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
        if (png) info = png_create_info_struct(png);
    }
    ~CPNGReader() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
    CPNGReader(const CPNGReader&) = delete;
    CPNGReader& operator=(const CPNGReader&) = delete;
    bool Ok() const { return png && info; }

    png_structp png = nullptr;
    png_infop info = nullptr;
};

// Holds no object with a destructor: libpng leaves it by longjmp on any error.
bool DecodeInto(png_structp png, png_infop info, SDecodeState* s, int* width, int* height) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, s, ReadBytes);
    png_set_user_limits(png, kPNGMaxSide, kPNGMaxSide);
#ifdef PNG_IGNORE_ADLER32
    // Every chunk's CRC-32 already covers the compressed bytes; the stream's own
    // second checksum costs a tenth of a large page's decode for nothing more.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    const int colourType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (w == 0 || h == 0 || w > png_uint_32(kPNGMaxSide) || h > png_uint_32(kPNGMaxSide)) return false;

    // Every form becomes 8-bit RGBA.
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(colourType & PNG_COLOR_MASK_ALPHA)) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * 4) return false;

    s->pixels = static_cast<uint32_t*>(VN_Alloc(size_t(w) * size_t(h) * 4));
    s->rows = static_cast<png_bytep*>(VN_Alloc(sizeof(png_bytep) * h));
    if (!s->pixels || !s->rows) return false;
    // Every row is written at once: backing the pages in one request is far
    // cheaper than a fault per page as the rows arrive.
    MemoryPages::Prefault(s->pixels, size_t(w) * size_t(h) * 4);
    for (png_uint_32 y = 0; y < h; ++y) s->rows[y] = reinterpret_cast<png_bytep>(s->pixels + size_t(y) * w);
    png_read_image(png, s->rows);
    png_read_end(png, nullptr);
    *width = int(w);
    *height = int(h);
    return true;
}

}  // namespace

bool PNG_IsPNG(const uint8_t* data, size_t length) { return data && length >= 8 && memcmp(data, kSignature, 8) == 0; }

bool PNG_ReadSize(const uint8_t* data, size_t length, int* width, int* height) {
    // Signature, then the IHDR chunk: u32 length 13, "IHDR", u32 width, u32 height (big-endian).
    if (!PNG_IsPNG(data, length) || length < 24 || memcmp(data + 12, "IHDR", 4) != 0) return false;
    const uint32_t w = BigEndian32(data + 16), h = BigEndian32(data + 20);
    if (w == 0 || h == 0 || w > uint32_t(kPNGMaxSide) || h > uint32_t(kPNGMaxSide)) return false;
    *width = int(w);
    *height = int(h);
    return true;
}

uint32_t* PNG_Decode(const uint8_t* data, size_t length, int* width, int* height) {
    *width = *height = 0;
    if (!PNG_IsPNG(data, length)) return nullptr;
    CPNGReader reader;
    if (!reader.Ok()) return nullptr;
    SDecodeState state{data, length, 0, nullptr, nullptr};
    int w = 0, h = 0;
    const bool ok = DecodeInto(reader.png, reader.info, &state, &w, &h);
    VN_Free(state.rows);
    if (!ok) {
        VN_Free(state.pixels);
        return nullptr;
    }
    *width = w;
    *height = h;
    return state.pixels;
}
