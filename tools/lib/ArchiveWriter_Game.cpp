// Game chunks: OPTN, LANG, TXTR, GLOB and GMEN, and the PNG encoder for texture data.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <stdexcept>

#include "ArchiveWriter.h"

namespace vntools {

namespace {

// Collects the encoded bytes that libpng hands to WriteBytes through the io pointer.
struct SPNGOutput {
    std::vector<uint8_t> bytes;
};

// libpng's write callback: it finds the buffer through png_get_io_ptr and appends each block of
// output in order.
void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<SPNGOutput*>(png_get_io_ptr(png));
    out->bytes.insert(out->bytes.end(), data, data + length);
}
// Output goes to memory, so there is nothing to flush.
void Flush(png_structp) {}

// Owns the libpng write and info structs and frees both in its destructor. If creating the info
// struct failed, it passes null for it. Copying is deleted, so each pair of structs is destroyed
// only once.
class CPNGWriter {
public:
    CPNGWriter() {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (png) info = png_create_info_struct(png);
    }
    ~CPNGWriter() {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    }
    CPNGWriter(const CPNGWriter&) = delete;
    CPNGWriter& operator=(const CPNGWriter&) = delete;
    png_structp png = nullptr;
    png_infop info = nullptr;
};

// Holds no object with a destructor: libpng leaves it by longjmp on error.
bool Encode(png_structp png, png_infop info, SPNGOutput* out, int width, int height, png_bytep* rows) {
    // setjmp returns nonzero when libpng jumps back after an error, and that path reports failure
    // by returning false.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, WriteBytes, Flush);
    // 8-bit RGBA makes each row width*4 bytes, one uint32_t per pixel. The channel order is the
    // in-memory byte order of each uint32_t.
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

// Rejects empty sizes and a pixel count that does not match: width 2 and height 3 need exactly 6
// pixels. The pixels are copied because libpng's row pointers are non-const png_bytep.
std::vector<uint8_t> EncodePNG(int width, int height, const std::vector<uint32_t>& pixels) {
    if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height)) throw std::invalid_argument("PNG size");
    std::vector<uint32_t> copy = pixels;
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    // Row y starts y*width pixels into the copy.
    for (int y = 0; y < height; ++y) rows[size_t(y)] = reinterpret_cast<png_bytep>(copy.data() + size_t(y) * width);
    CPNGWriter writer;
    SPNGOutput out;
    // Short-circuit evaluation means Encode runs only when both libpng structs were created.
    if (!writer.png || !writer.info || !Encode(writer.png, writer.info, &out, width, height, rows.data()))
        throw std::runtime_error("PNG encoding failed");
    return out.bytes;
}

void ArchiveWriter::AddOptions(const OptionsDef& o) {
    Chunk& c = ChunkFor("OPTN");
    c.body = [o](ChunkBuilder& b) {
        // Returns bit n of flags as 0 or 1, for the older form's one-word-per-flag layout.
        auto bit = [&o](int n) { return int32_t((o.flags >> n) & 1); };
        if (o.currentForm) {
            // A first word with the bit pattern 0x80000000 selects the current form, which stores
            // flags as one 64-bit value.
            b.I32(int32_t(0x80000000u));
            b.I32(o.layout);
            b.U64(o.flags);
            b.I32(o.scale);
            b.U32(o.windowColour);
            b.U32(o.number24);
            b.U32(o.number28);
            b.U32(o.number32);
            b.U32(o.number36);
            b.U32(o.number40);
            b.U32(0);
            b.U32(0);
            b.U32(0);  // +52: no stored pointer
            b.U32(o.flag56);
        } else {
            // Word offsets +0 to +136 of the older form.
            int32_t words[35] = {};
            // Each pair holds a byte offset and a flag bit. For example, {124, 20} puts bit 20
            // into words[31].
            const int bitWords[][2] = {{0, 0},   {4, 1},   {8, 2},   {12, 3},  {16, 4},  {24, 5},  {28, 6},  {36, 7},
                                       {52, 8},  {60, 9},  {64, 10}, {68, 11}, {72, 12}, {76, 13}, {80, 14}, {88, 15},
                                       {92, 16}, {108, 17}, {116, 18}, {124, 20}, {128, 21}, {132, 22}, {136, 23}};
            for (const auto& bw : bitWords) words[bw[0] / 4] = bit(bw[1]);
            // Offsets 96, 100, 104 and 120 appear neither in the table nor below, so they stay
            // zero from the initializer.
            words[20 / 4] = o.scale;
            words[32 / 4] = int32_t(o.windowColour);
            words[40 / 4] = int32_t(o.number24);
            words[44 / 4] = int32_t(o.number28);
            words[48 / 4] = int32_t(o.number32);
            words[56 / 4] = int32_t(o.number36);
            words[84 / 4] = int32_t(o.number40);
            words[112 / 4] = int32_t(o.flag56);
            for (int32_t w : words) b.I32(w);
        }
        // The constants follow either form: a count, then a name and value string reference for
        // each.
        b.U32(uint32_t(o.constants.size()));
        for (const auto& [name, value] : o.constants) {
            b.StringRef(name);
            b.StringRef(value);
        }
    };
}

void ArchiveWriter::AddLanguages(const LanguagesDef& l) {
    Chunk& c = ChunkFor("LANG");
    c.body = [l](ChunkBuilder& b) {
        b.U32(l.version);
        // The header holds the version, the language count and the key count, then every key. Each
        // language then gives its name, region and exactly one slot per key.
        b.U32(uint32_t(l.languages.size()));
        b.U32(uint32_t(l.keys.size()));
        for (const std::string& key : l.keys) b.StringRef(key);
        for (const LanguageDef& lang : l.languages) {
            b.StringRef(lang.name);
            b.StringRef(lang.region);
            for (size_t k = 0; k < l.keys.size(); ++k) {
                // A missing or null text is written as 0. Texts beyond the key count are never
                // written, so every language has the same number of slots.
                if (k < lang.texts.size() && lang.texts[k]) b.StringRef(*lang.texts[k]);
                else b.U32(0);
            }
        }
    };
}

int ArchiveWriter::AddTexture(const TextureDef& t) {
    // o is a snapshot of m_options taken when the texture is added, and the body uses it when it
    // runs.
    const ArchiveOptions o = m_options;
    return AddEntry("TXTR", [t, o](ChunkBuilder& b) {
        b.U32(t.flags);
        if (o.generation2) b.U32(t.levels);
        // noData writes a zero word instead of a reference and no image bytes.
        if (t.noData) {
            b.U32(0);
        } else {
            // The offset given is 4 past the current position, the first byte after this reference
            // word, which is where the image bytes begin.
            b.LocalRef(b.Size() + 4);
            b.Raw(t.image.data(), t.image.size());
        }
    });
}

// Builds a count word followed by the code indices in host byte order. With no codes, the chunk is
// just a zero count.
void ArchiveWriter::AddCodeIndexList(const std::string& tag, const std::vector<int32_t>& codes) {
    std::vector<uint8_t> bytes(4 + 4 * codes.size());
    const uint32_t count = uint32_t(codes.size());
    memcpy(bytes.data(), &count, 4);
    // The guard skips memcpy when codes is empty, where data() may be null.
    if (!codes.empty()) memcpy(bytes.data() + 4, codes.data(), 4 * codes.size());
    AddRawChunk(tag, std::move(bytes));
}

}  // namespace vntools
