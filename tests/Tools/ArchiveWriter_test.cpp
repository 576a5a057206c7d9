// The archive writer produces containers the bounds-checked reader accepts, and
// the reader refuses damaged ones.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "ArchiveFixture.h"
#include "ArchiveWriter.h"
#include "Base/Base_Reader.h"
#include "Graphics/Graphics_TPE.h"

using namespace vntools;

namespace {
// Builds a sprite with only the name and size set, leaving the other fields at their defaults.
SpriteDef Sprite(const char* name, int width, int height) {
    SpriteDef s;
    s.name = name;
    s.width = width;
    s.height = height;
    return s;
}
PathDef Path(const char* name) {
    PathDef p;
    p.name = name;
    return p;
}
// After the 8-byte FORM header, each chunk is a 4-byte tag, a 4-byte length and that many bytes,
// so the walk starts at 8 and must land exactly on the end.
std::vector<std::string> ChunkTags(const std::vector<uint8_t>& bytes) {
    std::vector<std::string> tags;
    size_t offset = 8;
    while (offset + 8 <= bytes.size()) {
        tags.emplace_back(reinterpret_cast<const char*>(&bytes[offset]), 4);
        uint32_t length;
        memcpy(&length, &bytes[offset + 4], 4);
        offset += 8 + length;
    }
    EXPECT_EQ(offset, bytes.size()) << "chunks must tile the archive exactly";
    return tags;
}
}  // namespace

// Finish appends TPAG and STRG after the chunks that were added, and the FORM length word is the
// total size minus its own 8-byte header. Chunk data and sprite entries start on 4-byte
// boundaries.
TEST(ArchiveWriter, ContainerLengthChunkOrderAndAlignment) {
    ArchiveWriter w;
    w.AddHeader(HeaderDef{});
    w.AddPath(PathDef{"p", 0, false, 4, {{1, 2, 100}}});
    w.AddSprite(Sprite("s", 3, 5));
    w.AddRawChunk("DAFL", {1, 2, 3});
    std::vector<uint8_t> bytes = w.Finish();
    ASSERT_GE(bytes.size(), 9u);
    EXPECT_EQ(0, memcmp(bytes.data(), "FORM", 4));
    uint32_t length;
    memcpy(&length, &bytes[4], 4);
    EXPECT_EQ(length, bytes.size() - 8);
    EXPECT_EQ(ChunkTags(bytes), (std::vector<std::string>{"GEN8", "PATH", "SPRT", "DAFL", "TPAG", "STRG"}));
    for (const char* tag : {"GEN8", "PATH", "SPRT", "STRG"}) EXPECT_EQ(w.ChunkDataOffset(tag) % 4, 0u) << tag;
    EXPECT_EQ(w.EntryOffset("SPRT", 0) % 4, 0u);
}

// Both entries for "pthCircle" hold the same reference. The word just before the text is its
// length, and the empty name has length 0. STRG begins with a count of 2, and each listed offset
// points at a length word, 4 bytes before the text.
TEST(ArchiveWriter, StringReferencesHaveLengthBeforeAndNulAfter) {
    ArchiveWriter w;
    w.AddPath(Path("pthCircle"));
    w.AddPath(Path("pthCircle"));  // interned once
    w.AddPath(Path(""));
    FixtureArchive a(w);
    for (int i = 0; i < 3; ++i) {
        const uint32_t ref = a.Get32(w.EntryOffset("PATH", i));
        Base_Reader r(a.Chunk("PATH"), "PATH");
        const char* text = r.String(ref);
        ASSERT_FALSE(r.Failed()) << r.Error();
        EXPECT_STREQ(text, i < 2 ? "pthCircle" : "");
        EXPECT_EQ(a.Get32(ref - 4), strlen(text));
    }
    EXPECT_EQ(a.Get32(w.EntryOffset("PATH", 0)), a.Get32(w.EntryOffset("PATH", 1)));
    // The string table lists each string once, by its length word.
    SChunk strg = a.Chunk("STRG");
    EXPECT_EQ(a.Get32(strg.offset), 2u);
    EXPECT_EQ(a.Get32(strg.offset + 4) + 4, w.StringOffset("pthCircle"));
}

// The background entry's word at +16 holds the offset of its texture page record, and the reader
// maps it to a record identical to the one written.
TEST(ArchiveWriter, TexturePageReferencesPointAtTheRecords) {
    ArchiveWriter w;
    const STexturePageEntry e{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const int id = w.AddTexturePage(e);
    BackgroundDef bg;
    bg.name = "bg";
    bg.texturePage = id;
    w.AddBackground(bg);
    FixtureArchive a(w);
    const uint32_t ref = a.Get32(w.EntryOffset("BGND", 0) + 16);
    EXPECT_EQ(ref, w.TexturePageOffset(id));
    Base_Reader r(a.Chunk("BGND"), "BGND");
    STexturePageEntry* rec = r.TexturePage(ref);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(0, memcmp(rec, &e, sizeof e));
}

TEST(ArchiveWriter, PackMaskPutsTheFirstPixelInTheHighBit) {
    // 10 pixels wide: two bytes a row, the second holding pixels 8 and 9.
    std::vector<uint8_t> m(20, 0);
    m[0] = 1;
    m[9] = 1;
    m[10 + 7] = 1;
    EXPECT_EQ(PackMask(m, 10, 2), (std::vector<uint8_t>{0x80, 0x40, 0x01, 0x00}));
}

// Pairs a description with one bad read on a fresh reader.
struct ReaderFault {
    const char* what;
    std::function<void(Base_Reader&, const FixtureArchive&)> act;
};

// Each fault gets a new reader. After it, Failed holds, the error text is set, and even a read at
// the chunk start returns 0.
TEST(BaseReader, EveryOutOfRangeReadFailsCleanly) {
    ArchiveWriter w;
    w.AddPath(Path("p"));
    FixtureArchive a(w);
    const SChunk chunk = a.Chunk("PATH");
    const uint32_t end = chunk.offset + chunk.length;
    const uint32_t nameRef = a.Get32(w.EntryOffset("PATH", 0));
    const std::vector<ReaderFault> faults = {
        {"read past the chunk end", [&](Base_Reader& r, const FixtureArchive&) { r.Seek(end - 2); r.U32(); }},
        {"seek outside the chunk", [&](Base_Reader& r, const FixtureArchive&) { r.Seek(end + 1); }},
        {"string reference beyond the archive", [&](Base_Reader& r, const FixtureArchive& f) { r.String(uint32_t(f.bytes.size() + 10)); }},
        {"string reference below its length word", [&](Base_Reader& r, const FixtureArchive&) { r.String(2); }},
        {"string whose length overruns", [&](Base_Reader& r, const FixtureArchive&) { r.String(nameRef + 1); }},
        {"texture page past the end", [&](Base_Reader& r, const FixtureArchive& f) { r.TexturePage(uint32_t(f.bytes.size() - 10)); }},
        {"texture page misaligned", [&](Base_Reader& r, const FixtureArchive&) { r.TexturePage(9); }},
        {"entry outside the chunk", [&](Base_Reader& r, const FixtureArchive&) { r.Entry(4, 4); }},
        {"bytes past the end", [&](Base_Reader& r, const FixtureArchive&) { r.Bytes(chunk.length + 1); }},
    };
    for (const ReaderFault& f : faults) {
        Base_Reader r(chunk, "PATH");
        f.act(r, a);
        EXPECT_TRUE(r.Failed()) << f.what;
        EXPECT_FALSE(r.Error().empty()) << f.what;
        // After a failure reads answer 0 and stay failed.
        r.Seek(chunk.offset);
        EXPECT_EQ(r.U32(), 0u) << f.what;
    }
}

// 0x40000000 entries cannot fit the chunk, so ListCount fails, zeroes the count and says "does not
// fit".
TEST(BaseReader, ListCountMustFitTheChunk) {
    ArchiveWriter w;
    w.AddPath(Path("p"));
    FixtureArchive a(w);
    SChunk chunk = a.Chunk("PATH");
    a.Put32(chunk.offset, 0x40000000u);
    Base_Reader r(chunk, "PATH");
    uint32_t count = 99;
    EXPECT_FALSE(r.ListCount(count));
    EXPECT_EQ(count, 0u);
    EXPECT_NE(r.Error().find("does not fit"), std::string::npos);
}

// A 100-byte chunk at offset 12 overruns the 16-byte archive, so the reader is failed from
// construction, and Report logs the tag and offset.
TEST(BaseReader, ChunkOutsideTheArchiveIsRefused) {
    std::vector<uint8_t> bytes(16, 0);
    FixtureArchive a(bytes);
    Base_Reader r(SChunk{&a.archive, 12, 100}, "SPRT");
    EXPECT_TRUE(r.Failed());
    LogCapture log;
    r.Report();
    EXPECT_TRUE(log.Contains("SPRT: chunk at 12"));
}
