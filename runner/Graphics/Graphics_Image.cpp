#include "Graphics/Graphics_Image.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <gif_lib.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "Base/LoadSave_File.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_PNG.h"
#include "IO/iPad/LoadSave.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"

int32_t GR_TextureScale = 1;

// ---- PNG --------------------------------------------------------------------------------

uint32_t* LoadPNGToBitmap32(const uint8_t* data, size_t length, int* width, int* height, int reduce) {
    int factor = GR_TextureScale;
    if (!PNG_IsPNG(data, length)) g_pDebugConsole->Output("Not a PNG\n");
    int w = 0, h = 0;
    uint32_t* pixels = PNG_Decode(data, length, &w, &h);
    if (!pixels) {
        g_pDebugConsole->Output("ReadPNG :: a PNG error occured\n");
        *width = *height = -1;
        return nullptr;
    }
    if (reduce && factor >= 2) {
        while (w >= 2 && h >= 2 && factor >= 2) {
            PNG_DownscaleBox(w / 2, h / 2, pixels, w, h, pixels);
            w /= 2;
            h /= 2;
            factor /= 2;
        }
    }
    *width = w;
    *height = h;
    return pixels;
}

void FreeLoadedPNG(uint32_t* pixels) { VN_Free(pixels); }

void PNG_DownscaleBox(int dw, int dh, uint32_t* dst, int sw, int sh, const uint32_t* src) {
    if (dw < 1 || dh < 1 || sw < 1 || sh < 1) return;
    const int64_t stepX = (int64_t(sw) << 16) / dw, stepY = (int64_t(sh) << 16) / dh;
    for (int j = 0; j < dh; ++j) {
        const int sy = int((j * stepY) >> 16);
        const int sy1 = sy + 1 < sh ? sy + 1 : sy;  // the last row and column average with themselves
        for (int i = 0; i < dw; ++i) {
            const int sx = int((i * stepX) >> 16);
            const int sx1 = sx + 1 < sw ? sx + 1 : sx;
            const uint32_t p[4] = {src[size_t(sy) * sw + sx], src[size_t(sy) * sw + sx1], src[size_t(sy1) * sw + sx],
                                   src[size_t(sy1) * sw + sx1]};
            uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const uint32_t sum = ((p[0] >> shift) & 0xFF) + ((p[1] >> shift) & 0xFF) + ((p[2] >> shift) & 0xFF) + ((p[3] >> shift) & 0xFF);
                out |= (sum / 4) << shift;
            }
            dst[size_t(j) * dw + i] = out;
        }
    }
}

// ---- JPEG -------------------------------------------------------------------------------

namespace {

// A fatal libjpeg error returns to the decode's recovery point instead of ending
// the process.
struct SJpegError {
    jpeg_error_mgr manager;
    jmp_buf recovery;
};

struct SJpegSource {
    jpeg_source_mgr manager;
    bool truncated;
};

void JpegErrorExit(j_common_ptr cinfo) { longjmp(reinterpret_cast<SJpegError*>(cinfo->err)->recovery, 1); }
void JpegMessage(j_common_ptr) {}

// A scan whose data stops at a marker (an end of image before the last row)
// has run out of data as surely as a cut buffer: libjpeg only warns and makes
// up the remaining rows, so a few hundred bytes claiming a large image would
// cost seconds and hundreds of megabytes of them. It counts as cut.
void JpegWarning(j_common_ptr cinfo, int level) {
    if (level >= 0) return;  // trace messages
    ++cinfo->err->num_warnings;
    if (cinfo->err->msg_code == JWRN_HIT_MARKER && cinfo->is_decompressor)
        reinterpret_cast<SJpegSource*>(reinterpret_cast<j_decompress_ptr>(cinfo)->src)->truncated = true;
}

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

// Holds no object with a destructor: libjpeg leaves it by longjmp. Everything
// to be released lives in the caller's frame.
bool JpegDecodeInto(jpeg_decompress_struct* cinfo, SJpegSource* source, uint8_t** row, uint32_t** out, int* width, int* height) {
    if (setjmp(reinterpret_cast<SJpegError*>(cinfo->err)->recovery)) return false;
    jpeg_create_decompress(cinfo);
    cinfo->src = &source->manager;
    int header;
    do header = jpeg_read_header(cinfo, TRUE);
    while (header == JPEG_HEADER_TABLES_ONLY);
    if (header != JPEG_HEADER_OK) return false;
    if (cinfo->image_width > unsigned(kPNGMaxSide) || cinfo->image_height > unsigned(kPNGMaxSide)) return false;
    if (!jpeg_start_decompress(cinfo)) return false;
    // A multi-scan image has read all its data by now; one whose data ran out
    // fails here, before its pixels are allocated.
    if (source->truncated) return false;
    const int w = int(cinfo->output_width), h = int(cinfo->output_height), components = cinfo->output_components;
    if (w < 1 || h < 1) return false;
    *row = static_cast<uint8_t*>(VN_Alloc(size_t(w) * size_t(components)));
    // Not cleared: every row is written below or the decode fails, so a large
    // image whose data soon runs out touches only the rows it really had.
    *out = static_cast<uint32_t*>(VN_Alloc(size_t(w) * size_t(h) * 4));
    for (int y = 0; cinfo->output_scanline < cinfo->output_height; ++y) {
        JSAMPROW rows[1] = {*row};
        // Data that ran out fails at once: the rows left would only be made up,
        // and a short file claiming a large image would cost seconds of them.
        if (jpeg_read_scanlines(cinfo, rows, 1) != 1 || source->truncated) return false;
        uint8_t* dst = reinterpret_cast<uint8_t*>(*out + size_t(y) * w);
        const uint8_t* s = *row;
        for (int x = 0; x < w; ++x, dst += 4) {
            switch (components) {
            case 1: dst[0] = dst[1] = dst[2] = s[x]; dst[3] = 255; break;
            case 3: dst[0] = s[x * 3]; dst[1] = s[x * 3 + 1]; dst[2] = s[x * 3 + 2]; dst[3] = 255; break;
            case 4: memcpy(dst, s + x * 4, 4); break;
            default: memset(dst, 0, 4); break;
            }
        }
    }
    jpeg_finish_decompress(cinfo);
    *width = w;
    *height = h;
    return true;
}

}  // namespace

void JpegSource_Init(jpeg_decompress_struct*) {}

// Called only when the data ran out before the image did: an end-of-image
// marker ends the stream, and the decode is reported as failed.
int JpegSource_Fill(jpeg_decompress_struct* cinfo) {
    auto* source = reinterpret_cast<SJpegSource*>(cinfo->src);
    source->truncated = true;
    source->manager.next_input_byte = kEndOfImage;
    source->manager.bytes_in_buffer = sizeof(kEndOfImage);
    return TRUE;
}

void JpegSource_Skip(jpeg_decompress_struct* cinfo, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* src = cinfo->src;
    const size_t n = size_t(count) < src->bytes_in_buffer ? size_t(count) : src->bytes_in_buffer;
    src->next_input_byte += n;
    src->bytes_in_buffer -= n;
}

void JpegSource_Term(jpeg_decompress_struct*) {}

uint32_t* JPEG_Decode(const uint8_t* data, size_t length, int* width, int* height, int) {
    if (!data || length == 0) return nullptr;
    jpeg_decompress_struct cinfo;
    memset(&cinfo, 0, sizeof cinfo);
    SJpegError error;
    cinfo.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegErrorExit;
    error.manager.output_message = JpegMessage;
    error.manager.emit_message = JpegWarning;
    SJpegSource source{};
    source.manager.next_input_byte = data;
    source.manager.bytes_in_buffer = length;
    source.manager.init_source = JpegSource_Init;
    source.manager.fill_input_buffer = [](j_decompress_ptr c) -> boolean { return JpegSource_Fill(c) ? TRUE : FALSE; };
    source.manager.skip_input_data = JpegSource_Skip;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = JpegSource_Term;
    uint8_t* row = nullptr;
    uint32_t* out = nullptr;
    int w = 0, h = 0;
    const bool ok = JpegDecodeInto(&cinfo, &source, &row, &out, &w, &h) && !source.truncated;
    jpeg_destroy_decompress(&cinfo);
    VN_Free(row);
    if (!ok) {
        VN_Free(out);
        return nullptr;
    }
    *width = w;
    *height = h;
    return out;
}

// ---- GIF --------------------------------------------------------------------------------

namespace {

struct SGifReader {
    const uint8_t* data;
    size_t length;
    size_t position;
};

int GifRead(GifFileType* gif, GifByteType* out, int count) {
    auto* r = static_cast<SGifReader*>(gif->UserData);
    if (count < 0) return 0;
    const size_t n = size_t(count) < r->length - r->position ? size_t(count) : r->length - r->position;
    memcpy(out, r->data + r->position, n);
    r->position += n;
    return int(n);
}

}  // namespace

// A canvas is refused before anything is allocated for it when no texture could
// hold it or its pixels would pass this budget (4096 x 4096): a file of a few
// dozen bytes may claim a screen of 16,384 x 16,384, and the sprite and
// background loaders copy the canvas twice more.
constexpr uint64_t kGifCanvasBudget = uint64_t(64) << 20;

namespace {

// The first image and the graphic control block before it, read record by
// record: the frames after it are never read, so a file of ten thousand frames
// costs no more than one of a single frame.
bool GifReadFirstImage(GifFileType* gif, std::vector<GifPixelType>* raster, int* transparent) {
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return false;
        if (type == TERMINATE_RECORD_TYPE) return false;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] == 4) *transparent = (block[1] & 1) ? block[4] : -1;
            while (block)
                if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) != GIF_OK) return false;
        const GifImageDesc& d = gif->Image;
        // The frame's raster is read whole even where it lies beyond the
        // canvas, so it answers to the same budget.
        if (d.Width < 1 || d.Height < 1 || uint64_t(d.Width) * uint64_t(d.Height) > kGifCanvasBudget) return false;
        raster->assign(size_t(d.Width) * size_t(d.Height), 0);
        static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
        const int passes = d.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass)
            for (int y = d.Interlace ? kStart[pass] : 0; y < d.Height; y += d.Interlace ? kStep[pass] : 1)
                if (DGifGetLine(gif, raster->data() + size_t(y) * size_t(d.Width), d.Width) != GIF_OK) return false;
        return true;
    }
}

}  // namespace

uint32_t* GIF_Decode(const uint8_t* data, size_t length, int* width, int* height, int) {
    if (!data || length == 0) return nullptr;
    SGifReader reader{data, length, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, GifRead, &error);
    if (!gif) return nullptr;
    const int w = gif->SWidth, h = gif->SHeight;
    const int maxSide = GR_Caps.maxTextureSize < kPNGMaxSide ? GR_Caps.maxTextureSize : kPNGMaxSide;
    if (w < 1 || h < 1 || w > maxSide || h > maxSide || uint64_t(w) * uint64_t(h) * 4 > kGifCanvasBudget) {
        g_pDebugConsole->Output("GIF: a canvas of %d x %d is beyond the largest image (%d a side, %d MB)\n", w, h, maxSide,
                                int(kGifCanvasBudget >> 20));
        DGifCloseFile(gif, &error);
        return nullptr;
    }
    std::vector<GifPixelType> raster;
    int transparent = -1;
    uint32_t* out = nullptr;
    if (GifReadFirstImage(gif, &raster, &transparent)) {
        out = static_cast<uint32_t*>(VN_Alloc(size_t(w) * size_t(h) * 4));
        memset(out, 0, size_t(w) * size_t(h) * 4);
        const GifImageDesc& d = gif->Image;
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        // The image is placed at its own rectangle within the canvas; what
        // lies outside the canvas is left out.
        if (map) {
            for (int y = 0; y < d.Height; ++y)
                for (int x = 0; x < d.Width; ++x) {
                    const int sx = d.Left + x, sy = d.Top + y;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                    const int k = raster[size_t(y) * d.Width + x];
                    if (k >= map->ColorCount) continue;
                    const GifColorType& c = map->Colors[k];
                    out[size_t(sy) * w + sx] = uint32_t(c.Red) | uint32_t(c.Green) << 8 | uint32_t(c.Blue) << 16 | (k == transparent ? 0u : 0xFF000000u);
                }
        }
        *width = w;
        *height = h;
    }
    DGifCloseFile(gif, &error);
    return out;
}

// ---- PNG writing ------------------------------------------------------------------------

namespace {

void WriteBytes(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}
void FlushNothing(png_structp) {}
void WriteError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void WriteWarning(png_structp, png_const_charp) {}

// Holds no object with a destructor: libpng leaves it by longjmp. Each stage
// logs its own failure text.
bool EncodeInto(png_structp png, png_infop info, std::vector<uint8_t>* out, png_bytep* rows, int w, int h) {
    // volatile: the stage reached must survive the longjmp.
    const char* volatile stage = "[write_png_file] Error during init_io\n";
    if (setjmp(png_jmpbuf(png))) {
        g_pDebugConsole->Output("%s", stage);
        return false;
    }
    png_set_write_fn(png, out, WriteBytes, FlushNothing);
    stage = "[write_png_file] Error during writing header\n";
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    stage = "[write_png_file] Error during writing bytes\n";
    png_write_image(png, rows);
    stage = "[write_png_file] Error during end of write\n";
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

int write_png_file(const char* name, const uint32_t* pixels, int width, int height) {
    char path[kLoadSavePathMax];
    if (!name || !pixels || width < 1 || height < 1 || LoadSave_MakeSavePath(path, sizeof path, name) != 0) return 0;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, WriteError, WriteWarning);
    if (!png) {
        g_pDebugConsole->Output("[write_png_file] png_create_write_struct failed\n");
        return 0;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        g_pDebugConsole->Output("[write_png_file] png_create_info_struct failed\n");
        png_destroy_write_struct(&png, nullptr);
        return 0;
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) rows[size_t(y)] = reinterpret_cast<png_bytep>(const_cast<uint32_t*>(pixels + size_t(y) * width));
    std::vector<uint8_t> encoded;
    const bool ok = EncodeInto(png, info, &encoded, rows.data(), width, height);
    png_destroy_write_struct(&png, &info);
    // The file is replaced only by a complete image; a failed encode keeps the old one.
    return ok && LoadSave_WriteFile(path, encoded.data(), encoded.size()) ? 1 : 0;
}
