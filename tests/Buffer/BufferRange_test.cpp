/*
 * Drives the buffer built-ins by name through the fixture and checks the bytes, sizes and return
 * values they leave behind. The cases cover aligned and wrapping fills, copies between wrap, fixed
 * and grow buffers, digests and base64, zlib round trips and damaged input, the inflate output
 * cap, saving and loading files, and surface transfers. Three tests change process-wide settings
 * (the inflate limit, the load and save folders, the surface callbacks). The inflate limit and the
 * surface callbacks are restored before their tests end.
 */
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "IO/iPad/LoadSave.h"
#include "BufferCall.h"
#include "ImageFixture.h"
#include "Platform/Inflate.h"
#include "ZlibFixture.h"

namespace {

class BufferRange : public BufferBuiltins {
protected:
    // The built-in answers a double, so the buffer id is cut to int here.
    int Make(int size, int type, int alignment) {
        return int(Num("buffer_create", {R(size), R(type), R(alignment)}));
    }
    // A buffer holding the bytes 0..n-1, all used.
    int Counting(int n, int type) {
        // Alignment 1 puts byte i at offset i, so later expectations such as {6, 7, 0, 1} can be
        // read straight off the offsets.
        int id = Make(n, type, 1);
        for (int i = 0; i < n; ++i) Call("buffer_poke", {R(id), R(i), R(eBuffer_U8), R(i)});
        return id;
    }
};

// Reads byte by byte in binary mode. A file that cannot be opened gives "", the same as an empty
// file.
std::string ReadWhole(const std::string& path) {
    std::string bytes;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        int c;
        while ((c = fgetc(f)) != EOF) bytes.push_back(char(c));
        fclose(f);
    }
    return bytes;
}

}  // namespace

TEST_F(BufferRange, FillPlacesItemsAtAlignedPositions) {
    struct Case {
        int offset;
        std::vector<int> expected;
    } cases[] = {
        {0, {0x34, 0x12, 0, 0, 0x34, 0x12, 0, 0, 0x34, 0x12, 0, 0, 0x34, 0x12, 0, 0}},
        {2, {0xEE, 0, 0, 0, 0x34, 0x12, 0, 0, 0x34, 0x12, 0, 0, 0x34, 0x12, 0, 0}},
    };
    for (const Case& c : cases) {
        // A fresh fixed buffer for each case, so the earlier case's fill cannot leak into the
        // next.
        int id = Make(16, BUFFER_KIND_FIXED, 4);
        // Alignment 4: the u8 at 0, zeros up to 4; the later fill from 2 keeps 0 and 1.
        Call("buffer_fill", {R(id), R(0), R(eBuffer_U8), R(0xEE), R(16)});
        // The u16 is stored little-endian at each aligned position at or after the offset. For
        // offset 2 the first such position is 4, so bytes 0..3 keep the 0xEE, 0, 0, 0 left by the
        // u8 fill.
        Call("buffer_fill", {R(id), R(c.offset), R(eBuffer_U16), R(0x1234), R(16)});
        EXPECT_EQ(Bytes(id, 16), c.expected) << c.offset;
        // Filling writes by position only and leaves the seek at 0.
        EXPECT_EQ(Num("buffer_tell", {R(id)}), 0);
    }
    // A wrap buffer fills across its end.
    int wrap = Make(4, BUFFER_KIND_WRAP, 1);
    // The u16 at 3 puts 01 in byte 3 and wraps 02 into byte 0. The next item starts at (3 + 2) mod
    // 4 = 1 and fills bytes 1 and 2, which gives {2, 1, 2, 1}.
    Call("buffer_fill", {R(wrap), R(3), R(eBuffer_U16), R(0x0201), R(4)});
    EXPECT_EQ(Bytes(wrap, 4), (std::vector<int>{2, 1, 2, 1}));
    // The fill marks the whole wrap buffer as used.
    EXPECT_EQ(Buffer_Get(wrap)->UsedSize(), 4);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(BufferRange, CopiesWrapAndGrow) {
    int wrap = Counting(8, BUFFER_KIND_WRAP);
    int fixed = Make(4, BUFFER_KIND_FIXED, 1);
    // Four bytes from offset 6 of the 8-byte counting buffer: 6 and 7, then 0 and 1 after the
    // wrap.
    Call("buffer_copy", {R(wrap), R(6), R(4), R(fixed), R(0)});
    EXPECT_EQ(Bytes(fixed, 4), (std::vector<int>{6, 7, 0, 1}));
    // Into a grow buffer of size 0: exactly what is needed.
    int grow = Make(0, BUFFER_KIND_GROW, 1);
    // Size -1 copies from offset 1 to the end (7, 0, 1) into the grow buffer at 2. The buffer
    // grows to 2 + 3 = 5 and bytes 0 and 1 stay zero.
    Call("buffer_copy", {R(fixed), R(1), R(-1), R(grow), R(2)});
    EXPECT_EQ(Num("buffer_get_size", {R(grow)}), 5);
    EXPECT_EQ(Bytes(grow, 5), (std::vector<int>{0, 0, 7, 0, 1}));
    // The copy routine clips without wrap and answers the end position.
    IBuffer* dest = Buffer_Get(fixed);
    const uint8_t source[6] = {9, 9, 9, 9, 9, 9};
    // Size -1 into the 4-byte buffer at offset 2 is clipped to 2 bytes, and the answer is the end
    // position 4.
    EXPECT_EQ(Buffer_CopyData(dest, source, 6, 0, -1, 2, false, false, false), 4);
    // A destination offset equal to the size leaves no room, and the call answers -1.
    EXPECT_EQ(Buffer_CopyData(dest, source, 6, 0, -1, 4, false, false, false), -1);
    // With the eighth argument set, copying 5 bytes from 3 answers 0, which is the end 8 taken
    // modulo the size 4.
    EXPECT_EQ(Buffer_CopyData(dest, source, 6, 0, 5, 3, false, true, false), 0);
    EXPECT_EQ(Buffer_CopyData(nullptr, source, 6, 0, 5, 3, false, true, false), -1);
    uint8_t memory[3] = {};
    // Size -1 into 3 bytes of memory from offset 1 is clipped to the memory, and the call answers
    // 3.
    EXPECT_EQ(Buffer_CopyToMemory(memory, 3, source, 6, 0, -1, 1, false, false), 3);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(BufferRange, DigestsAndBase64) {
    int id = Counting(10, BUFFER_KIND_FIXED);
    EXPECT_EQ(Text("buffer_md5", {R(id), R(0), R(-1)}), "c56bd5480f6e5413cb62a0ad9666613a");
    EXPECT_EQ(Text("buffer_sha1", {R(id), R(2), R(3)}), "6f74e8562462dc98c09e9934311f327788817395");
    int empty = Make(0, BUFFER_KIND_FIXED, 1);
    // An empty range gives md5 no digest at all, while sha1 still answers a text.
    EXPECT_EQ(Call("buffer_md5", {R(empty), R(0), R(-1)}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Text("buffer_sha1", {R(empty), R(0), R(-1)}), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    int wrapEmpty = Make(0, BUFFER_KIND_WRAP, 1);
    // An offset and size past a zero-size wrap buffer are treated as the empty range and give the
    // same sha1 text.
    EXPECT_EQ(Text("buffer_sha1", {R(wrapEmpty), R(5), R(9)}), "da39a3ee5e6b4b0d3255bfef95601890afd80709");

    struct Case {
        const char* text;
        std::vector<int> bytes;
    } cases[] = {{"TWFu", {'M', 'a', 'n'}}, {"TWE=", {'M', 'a'}}, {"AAEC", {0, 1, 2}}};
    for (const Case& c : cases) {
        int decoded = int(Num("buffer_base64_decode", {S(c.text)}));
        ASSERT_GE(decoded, 0) << c.text;
        EXPECT_EQ(Bytes(decoded, int(c.bytes.size())), c.bytes) << c.text;
        // Encoding the decoded buffer must give back the exact text, padding included.
        EXPECT_EQ(Text("buffer_base64_encode", {R(decoded), R(0), R(-1)}), c.text);
    }
    // Empty text decodes to no buffer (-1) rather than a zero-size one.
    EXPECT_EQ(Num("buffer_base64_decode", {S("")}), -1);
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(BufferRange, CompressionRoundTripsAndRefusesDamage) {
    int id = Make(0, BUFFER_KIND_GROW, 1);
    EXPECT_EQ(Num("buffer_compress", {R(id), R(0), R(-1)}), -1);  // nothing written
    // A repeating cycle of 0..6 compresses well, so the packed size must fall below 3000.
    for (int i = 0; i < 3000; ++i) Call("buffer_write", {R(id), R(eBuffer_U8), R(i % 7)});
    int packed = int(Num("buffer_compress", {R(id), R(0), R(-1)}));
    ASSERT_GE(packed, 0);
    EXPECT_LT(Num("buffer_get_size", {R(packed)}), 3000);
    int unpacked = int(Num("buffer_decompress", {R(packed)}));
    ASSERT_GE(unpacked, 0);
    EXPECT_EQ(Num("buffer_get_size", {R(unpacked)}), 3000);
    // The source grow buffer may be larger than what was written, so its digest is taken over
    // exactly the 3000 written bytes.
    EXPECT_EQ(Text("buffer_md5", {R(unpacked), R(0), R(-1)}), Text("buffer_md5", {R(id), R(0), R(3000)}));

    // Cut off, or not zlib at all: no buffer, the game goes on.
    IBuffer* whole = Buffer_Get(packed);
    // Half the compressed stream as a new buffer, giving a truncated zlib input.
    int cut = Buffer_CreateFromMemory(whole->Data(), whole->Size() / 2, false);
    EXPECT_EQ(Num("buffer_decompress", {R(cut)}), -1);
    int junk = Counting(40, BUFFER_KIND_FIXED);
    // Counting bytes are not a zlib stream at all.
    EXPECT_EQ(Num("buffer_decompress", {R(junk)}), -1);
    // A failed decompress reports -1 and does not end the run.
    EXPECT_EQ(Run_ExitCode, 0);
}

// An output many times its input outgrows the first block several times over;
// every inflated byte must survive each growth, and the result is exactly as long.
TEST_F(BufferRange, DecompressionKeepsEveryByteAcrossGrowth) {
    const int size = 200000;
    int id = Make(size, BUFFER_KIND_FIXED, 1);
    // Runs of three bytes cycling 0..10 give a very high compression ratio.
    for (int i = 0; i < size; ++i) Call("buffer_write", {R(id), R(eBuffer_U8), R((i / 3) % 11)});
    int packed = int(Num("buffer_compress", {R(id), R(0), R(-1)}));
    ASSERT_GE(packed, 0);
    // At least 64 to 1, so the output must grow many times past its input size during inflation.
    ASSERT_LT(Num("buffer_get_size", {R(packed)}) * 64, size);
    int unpacked = int(Num("buffer_decompress", {R(packed)}));
    ASSERT_GE(unpacked, 0);
    EXPECT_EQ(Num("buffer_get_size", {R(unpacked)}), size);
    EXPECT_EQ(Text("buffer_md5", {R(unpacked), R(0), R(-1)}), Text("buffer_md5", {R(id), R(0), R(-1)}));
    EXPECT_EQ(Run_ExitCode, 0);
}

// Output grows by doubling, so tens of megabytes from a few tens of kilobytes
// of input inflate in one go; past the inflate limit the stream fails (the cap
// is tried with a lowered limit, the first case under the normal one).
TEST_F(BufferRange, DecompressionIsBoundedByTheInflateLimit) {
    // 1 MiB, low enough to test the cap without allocating the full default.
    const int64_t lowered = int64_t(1) << 20;
    struct Case {
        int64_t limit;
        int64_t zeros;
        bool ok;
    } cases[] = {{kInflateOutputLimit, int64_t(64) << 20, true},
                 {lowered, lowered, true},
                 {lowered, lowered + 1, false}};
    for (const Case& c : cases) {
        // The limit is global, so it is set for each case and put back to the default after the
        // loop.
        Inflate_SetOutputLimit(c.limit);
        const std::vector<uint8_t> packed = DeflateZeros(c.zeros);
        // The created buffer is handed a non-const pointer, hence the cast of the vector's data.
        const int id = Buffer_CreateFromMemory(const_cast<uint8_t*>(packed.data()), int(packed.size()), false);
        const int unpacked = int(Num("buffer_decompress", {R(id)}));
        EXPECT_EQ(unpacked >= 0, c.ok) << c.zeros;
        if (unpacked >= 0) {
            EXPECT_EQ(Num("buffer_get_size", {R(unpacked)}), double(c.zeros));
            // Deleted at once so the 64 MiB output does not stay alive into the next case.
            Call("buffer_delete", {R(unpacked)});
        }
        Call("buffer_delete", {R(id)});
    }
    Inflate_SetOutputLimit(kInflateOutputLimit);
    EXPECT_EQ(Run_ExitCode, 0);
}

TEST_F(BufferRange, SaveAndLoadFiles) {
    TempFolder save;
    TempFolder bundle;
    // Saves go to the save folder, which is where the file reads below look.
    LoadSave_SetDirectories(save.path.c_str(), bundle.path.c_str());
    int id = Make(16, BUFFER_KIND_FIXED, 1);
    // Nothing written: an empty file.
    EXPECT_EQ(Num("buffer_save", {R(id), S("empty.bin")}), 1);
    EXPECT_EQ(ReadWhole(save.path + "/empty.bin"), "");
    Call("buffer_write", {R(id), R(eBuffer_Text), S("hello")});
    EXPECT_EQ(Num("buffer_save", {R(id), S("hello.bin")}), 1);
    EXPECT_EQ(ReadWhole(save.path + "/hello.bin"), "hello");
    // Offset 1 and size 3 of "hello" save "ell".
    Call("buffer_save_ext", {R(id), S("part.bin"), R(1), R(3)});
    EXPECT_EQ(ReadWhole(save.path + "/part.bin"), "ell");

    int loaded = int(Num("buffer_load", {S("hello.bin")}));
    ASSERT_GE(loaded, 0);
    EXPECT_EQ(Num("buffer_get_size", {R(loaded)}), 5);
    // A loaded buffer is a grow buffer sized to the file.
    EXPECT_EQ(Num("buffer_get_type", {R(loaded)}), BUFFER_KIND_GROW);
    EXPECT_EQ(Num("buffer_load", {S("missing.bin")}), -1);
    // A URL is refused rather than fetched.
    EXPECT_EQ(Num("buffer_load", {S("http://example.com/a")}), -1);

    int target = Make(8, BUFFER_KIND_FIXED, 1);
    // File offset 1 and size 2 ("el") land at buffer offset 3. Bytes outside that stay zero.
    Call("buffer_load_partial", {R(target), S("hello.bin"), R(1), R(2), R(3)});
    EXPECT_EQ(Bytes(target, 6), (std::vector<int>{0, 0, 0, 'e', 'l', 0}));
    // All of "hello" is loaded at offset 6 of an 8-byte buffer and clipped to "he".
    Call("buffer_load_ext", {R(target), S("hello.bin"), R(6)});
    EXPECT_EQ(Bytes(target, 8), (std::vector<int>{0, 0, 0, 'e', 'l', 0, 'h', 'e'}));
    EXPECT_EQ(LastErrorText(), "");
}

TEST_F(BufferRange, SaveReachesPathsPastAThousandCharacters) {
    TempFolder save;
    TempFolder bundle;
    LoadSave_SetDirectories(save.path.c_str(), bundle.path.c_str());
    std::string name;
    // Six nested folders of 200 letters plus "deep.bin" make a relative path of 1214 characters.
    for (int i = 0; i < 6; ++i) name += std::string(200, char('a' + i)) + "/";
    name += "deep.bin";
    int id = Make(8, BUFFER_KIND_FIXED, 1);
    Call("buffer_write", {R(id), R(eBuffer_Text), S("deep")});
    EXPECT_EQ(Num("buffer_save", {R(id), S(name.c_str())}), 1);
    EXPECT_EQ(ReadWhole(save.path + "/" + name), "deep");
    // Past the path limit nothing is written and the save says so.
    std::string tooLong(2100, 'x');
    // 0 means nothing was written.
    EXPECT_EQ(Num("buffer_save", {R(id), S(tooLong.c_str())}), 0);
}

namespace {

// A 2 x 2 surface 5 whose pixels are bytes 1..16, and what was written to it.
std::vector<uint8_t> s_surfacePixels;
// Surface 5 is the only one that exists, it is 2 by 2, reads give the bytes 1..16, and writes are
// captured in s_surfacePixels.
const SBufferSurfaceAccess kFakeSurfaces = {
    [](int surface) { return surface == 5; },
    [](int) { return 2; },
    [](int) { return 2; },
    [](int, uint8_t* pixels) {
        for (int i = 0; i < 16; ++i) pixels[i] = uint8_t(i + 1);
        return true;
    },
    [](int, const uint8_t* pixels) { s_surfacePixels.assign(pixels, pixels + 16); },
};

}  // namespace

TEST_F(BufferRange, SurfaceTransfersStayInsideTheBuffer) {
    Buffer_SetSurfaceAccess(&kFakeSurfaces);
    struct Case {
        int size, offset, modulo;
        bool copied;  // bytes land, rows 8 + modulo apart
    } cases[] = {
        {16, 0, 0, true}, {20, 4, 0, true}, {20, 0, 4, true}, {19, 0, 4, false}, {16, 1, 0, false}, {16, -1, 0, false},
        {8, 0, 0, false},
    };
    for (const Case& c : cases) {
        const int id = Make(c.size, BUFFER_KIND_FIXED, 1);
        Call("buffer_get_surface", {R(id), R(5), R(0), R(c.offset), R(c.modulo)});
        std::vector<int> expected(size_t(c.size), 0);
        if (c.copied)
            for (int row = 0; row < 2; ++row)
                for (int i = 0; i < 8; ++i) expected[size_t(c.offset + row * (8 + c.modulo) + i)] = row * 8 + i + 1;
        EXPECT_EQ(Bytes(id, c.size), expected) << c.size << " " << c.offset << " " << c.modulo;

        s_surfacePixels.clear();
        // Modulo 0 here, so the write happens only when all 16 bytes lie inside the buffer.
        Call("buffer_set_surface", {R(id), R(5), R(0), R(c.offset), R(0)});
        EXPECT_EQ(s_surfacePixels.size(), c.offset >= 0 && c.offset + 16 <= c.size ? 16u : 0u) << c.size << " " << c.offset;
    }
    EXPECT_EQ(LastErrorText(), "");
    // Surface 6 fails the existence check and is reported by number.
    Call("buffer_get_surface", {R(Make(16, BUFFER_KIND_FIXED, 1)), R(6), R(0), R(0), R(0)});
    EXPECT_NE(LastErrorText().find("surface does not exist 6"), std::string::npos);
    // Clears the global callbacks so later tests do not see the fake surfaces.
    Buffer_SetSurfaceAccess(nullptr);
}
