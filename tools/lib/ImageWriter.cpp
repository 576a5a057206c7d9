/*
 * Encodes small images into in-memory byte vectors: JPEG with libjpeg's memory destination, GIF
 * with giflib through a callback that appends to a vector. Both GIF entry points share one frame
 * writer over a fixed four-colour palette, and only the single-image form puts a graphic control
 * block before its frame.
 */
#include "ImageWriter.h"

#include <cstdio>
#include <cstdlib>

#include <gif_lib.h>
#include <jpeglib.h>

namespace vntools {

// Rows are taken top down with a stride of w times components bytes, so samples must hold
// w*h*components bytes; a 4x2 RGB image reads its rows at offsets 0 and 12.
std::vector<uint8_t> EncodeJPEG(int w, int h, int components, const std::vector<uint8_t>& samples) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    // mem starts null, so jpeg_mem_dest allocates the buffer; it is copied into the result and
    // freed once compression ends.
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Comes after the colour space is set, since libjpeg chooses its defaults from it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 100, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(samples.data()) + size_t(c.next_scanline) * size_t(w) * size_t(components);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> out(mem, mem + size);
    free(mem);
    return out;
}

namespace {
// Appends each chunk to the vector that EncodeFrames passes as user data.
int GifWrite(GifFileType* gif, const GifByteType* data, int count) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + count);
    return count;
}
}  // namespace

const GifColorType kGifColours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

namespace {
// The frames over the four colours; a control block (its flags byte) before
// the first when control is given.
std::vector<uint8_t> EncodeFrames(int canvasWidth, int canvasHeight, const std::vector<SGifFrame>& frames, const int* control) {
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &error);
    if (!gif) return out;
    ColorMapObject* map = GifMakeMapObject(4, kGifColours);
    // GIF89 is selected because the control block is an extension.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, canvasWidth, canvasHeight, 2, 0, map);
    if (control) {
        // The flags byte, a zero delay, then transparent index 1.
        const GifByteType gce[4] = {GifByteType(*control), 0, 0, 1};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce);
    }
    for (const SGifFrame& f : frames) {
        EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, nullptr);
        for (int y = 0; y < f.height; ++y) EGifPutLine(gif, const_cast<GifPixelType*>(f.indices.data() + size_t(y) * size_t(f.width)), f.width);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}
}  // namespace

std::vector<uint8_t> EncodeGIF(int w, int h, const std::vector<uint8_t>& indices, int control) {
    return EncodeFrames(w, h, {SGifFrame{0, 0, w, h, indices}}, &control);
}

std::vector<uint8_t> EncodeGIFFrames(int canvasWidth, int canvasHeight, const std::vector<SGifFrame>& frames) {
    return EncodeFrames(canvasWidth, canvasHeight, frames, nullptr);
}

}  // namespace vntools
