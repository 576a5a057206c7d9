/*
 * Exercises CStream, a byte block with a read/write position that grows on write and clamps every
 * read to its bounds. Numbers are written little-endian. Strings are a length word followed by
 * their bytes, and hex text replaces the contents and rewinds. CopyFrom either copies bytes or
 * shares them from a source's position and advances that source. InflateBlock unpacks a
 * length-prefixed zlib block under a settable output limit. LoadFile looks in the save folder and
 * then the bundle, and Descramble undoes the test tool's scrambling over a chosen range.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <zlib.h>

#include "IO/iPad/LoadSave.h"
#include "ImageFixture.h"
#include "Platform/Inflate.h"
#include "ZlibFixture.h"
#include "Platform/MemoryManager.h"
#include "Scrambler.h"
#include "Support/Support_Stream.h"

namespace {

// Copies the first count bytes of the block; callers keep count within the size.
std::vector<uint8_t> Bytes(const CStream& s, int64_t count) { return std::vector<uint8_t>(s.GetData(), s.GetData() + count); }

// ToHex hands back memory to free with VN_Free, or null for an empty stream, which shows up as
// "<null>".
std::string Hex(const CStream& s) {
    char* text = s.ToHex();
    std::string out = text ? text : "<null>";
    VN_Free(text);
    return out;
}

// compress shrinks size in place to the packed length, and the vector is trimmed to match.
std::vector<uint8_t> Deflate(const std::string& text) {
    uLongf size = compressBound(uLong(text.size()));
    std::vector<uint8_t> out(size);
    compress(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()));
    out.resize(size);
    return out;
}

}  // namespace

// Starting from capacity 0, writes of 4 + 4 + 8 bytes leave the size at exactly 16. The double
// needs bytes 16 to 24, so the block doubles to 32 while the position stops at 24. The first four
// bytes 7,0,0,0 show little-endian order.
TEST(Stream, WritesGrowTheBlock) {
    CStream s(0);
    s.WriteInt32(7);
    EXPECT_EQ(s.GetSize(), 4);
    EXPECT_EQ(s.GetPosition(), 4);
    EXPECT_EQ(Bytes(s, 4), (std::vector<uint8_t>{7, 0, 0, 0}));
    s.WriteInt32(-2);
    EXPECT_EQ(s.GetSize(), 8);
    s.WriteInt64(0x0102030405060708LL);
    EXPECT_EQ(s.GetSize(), 16);
    s.WriteDouble(1.5);
    EXPECT_EQ(s.GetSize(), 32);  // twice the size
    EXPECT_EQ(s.GetPosition(), 24);
    s.Seek(0, 0);
    EXPECT_EQ(s.ReadInt32(), 7);
    EXPECT_EQ(s.ReadInt32(), -2);
    EXPECT_EQ(s.ReadInt64(), 0x0102030405060708LL);
    EXPECT_EQ(s.ReadDouble(), 1.5);
    // A null source or a zero count writes nothing and returns 0.
    EXPECT_EQ(s.WriteBytes(nullptr, 3), 0);
    EXPECT_EQ(s.WriteBytes("x", 0), 0);
}

// A read that does not fit leaves the position where it was, except the partial case, which moves
// to the end (6).
TEST(Stream, ReadsNeverLeaveTheBlock) {
    struct Case {
        int64_t size, position;
        int64_t expectInt32Position;
    } cases[] = {
        {4, 4, 4},    // at the end: 0, position kept
        {4, 9, 9},    // past the end
        {4, -3, -3},  // before the start
        {6, 4, 6},    // two bytes left of four: read as far as the block goes
    };
    for (const Case& c : cases) {
        CStream s(c.size);
        memset(s.GetData(), 0xFF, size_t(c.size));
        s.SetPosition(c.position);
        const int32_t v = s.ReadInt32();
        EXPECT_EQ(s.GetPosition(), c.expectInt32Position) << c.position;
        // With two 0xFF bytes left, only the low half fills, giving 0xFFFF; every other case reads
        // 0.
        if (c.position == 4 && c.size == 6) EXPECT_EQ(v, 0xFFFF);
        else EXPECT_EQ(v, 0);
        s.SetPosition(c.position);
        uint8_t into[16];
        // ReadBytes returns size minus position while the position is inside the block, and 0 when
        // it is negative or past the end.
        EXPECT_EQ(s.ReadBytes(into, 16), std::max<int64_t>(0, c.position >= 0 ? c.size - c.position : 0));
    }
}

// Null writes a zero length word and reads back as null. A read at the very end returns an
// allocated empty string, which the caller still frees.
TEST(Stream, Strings) {
    CStream s(0);
    s.WriteString(nullptr);
    EXPECT_EQ(Bytes(s, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    s.WriteString("hello");
    s.Seek(0, 0);
    EXPECT_EQ(s.ReadString(), nullptr);
    char* text = s.ReadString();
    EXPECT_STREQ(text, "hello");
    VN_Free(text);
    // At the very end: the empty string.
    s.Seek(0, 2);
    text = s.ReadString();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    VN_Free(text);
    // A count beyond the end takes only what is there.
    CStream cut(0);
    // The length word claims 1000 bytes, but the 6-byte view holds only "ab" after it, so the read
    // takes 2 bytes and stops at 6.
    cut.WriteInt32(1000);
    cut.WriteBytes("ab", 2);
    cut.SetPosition(0);
    CStream view;
    view.CopyFrom(&cut, 6, false);  // exactly the written bytes
    view.SetPosition(0);
    text = view.ReadString();
    EXPECT_STREQ(text, "ab");
    EXPECT_EQ(view.GetPosition(), 6);
    VN_Free(text);
}

// Each case first writes 99, and FromHex discards it: the size afterwards equals only the decoded
// byte count and the position is 0. Upper and lower case are both read.
TEST(Stream, HexText) {
    struct Case {
        const char* text;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"001aff", {0x00, 0x1A, 0xFF}},
        {"001AFF", {0x00, 0x1A, 0xFF}},
        {"abc", {0xAB}},         // a single last character is ignored
        {"12zz34", {0x12}},      // ends at the first bad pair
        {"1z", {}},
        {"g0", {}},
    };
    for (const Case& c : cases) {
        CStream s(0);
        s.WriteInt32(99);
        s.FromHex(c.text);
        EXPECT_EQ(s.GetSize(), int64_t(c.bytes.size())) << c.text;
        EXPECT_EQ(s.GetPosition(), 0);
        if (!c.bytes.empty()) {
            EXPECT_EQ(Bytes(s, int64_t(c.bytes.size())), c.bytes) << c.text;
        }
    }
    CStream s(0);
    EXPECT_EQ(Hex(s), "<null>");
    const uint8_t bytes[] = {0x00, 0x1A, 0xFF};
    s.WriteBytes(bytes, 3);
    EXPECT_EQ(Hex(s), "001AFF");
    s.FromHex("");  // changes nothing
    EXPECT_EQ(Hex(s), "001AFF");
}

// A shared copy points into the source at its position (2) and moves that position on by 3 to 5.
// That leaves one byte, so asking for 100 gives 1.
TEST(Stream, CopyAndShare) {
    CStream source(0);
    source.WriteBytes("abcdef", 6);
    source.SetPosition(2);
    {
        CStream view;
        EXPECT_EQ(view.CopyFrom(&source, 3, true), 3);
        EXPECT_TRUE(view.IsShared());
        EXPECT_EQ(view.GetData(), source.GetData() + 2);
        EXPECT_EQ(source.GetPosition(), 5);
        CStream past;
        EXPECT_EQ(past.CopyFrom(&source, 100, true), 1);  // held to what is there
    }
    CStream copy(0);
    source.SetPosition(4);
    // From position 4 only "ef" remains, so 2 bytes are copied. Count 0 then copies the whole
    // six-byte source even though its position is at the end, appending after "ef" to give
    // "efabcdef".
    EXPECT_EQ(copy.CopyFrom(&source, 10, false), 2);
    EXPECT_EQ(source.GetPosition(), 6);
    EXPECT_EQ(copy.CopyFrom(&source, 0, false), source.GetSize());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(copy.GetData()), 8), "efabcdef");
}

// The stream holds an int32 length and then the packed bytes. A length larger than the data is
// clamped, while cut, non-zlib or empty data gives null.
TEST(Stream, InflateBlocks) {
    const std::string text(50000, 'q');
    const std::vector<uint8_t> packed = Deflate(text + "end");
    struct Case {
        std::vector<uint8_t> body;
        int64_t declared;  // the stored length
        bool ok;
    } cases[] = {
        {packed, int64_t(packed.size()), true},
        {packed, int64_t(packed.size()) + 1000, true},  // a length beyond the data is held to it
        {std::vector<uint8_t>(packed.begin(), packed.end() - 10), int64_t(packed.size()) - 10, false},
        {std::vector<uint8_t>{1, 2, 3, 4, 5}, 5, false},
        {{}, 0, false},
    };
    for (const Case& c : cases) {
        CStream s(0);
        s.WriteInt32(int32_t(c.declared));
        s.WriteBytes(c.body.data(), int64_t(c.body.size()));
        s.SetPosition(0);
        std::unique_ptr<CStream> out(s.InflateBlock());
        EXPECT_EQ(out != nullptr, c.ok) << c.declared;
        if (!out) continue;
        EXPECT_EQ(out->GetPosition(), 0);
        // The output block may be larger than the inflated text, so only a lower bound on the size
        // is checked.
        ASSERT_GE(out->GetSize(), int64_t(text.size() + 3));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out->GetData()), text.size() + 3), text + "end");
    }
}

// The cap is tried with a lowered limit: the road is the same for 256 MiB.
TEST(Stream, InflateBlocksStopAtTheInflateLimit) {
    // With a 1 MiB limit, 512 KiB and exactly 1 MiB of zeros inflate, and one byte more gives
    // null.
    const int64_t limit = int64_t(1) << 20;
    Inflate_SetOutputLimit(limit);
    for (int64_t zeros : {limit / 2, limit, limit + 1}) {
        const std::vector<uint8_t> packed = DeflateZeros(zeros);
        CStream s(0);
        s.WriteInt32(int32_t(packed.size()));
        s.WriteBytes(packed.data(), int64_t(packed.size()));
        s.SetPosition(0);
        std::unique_ptr<CStream> out(s.InflateBlock());
        EXPECT_EQ(out != nullptr, zeros <= limit) << zeros;
        if (out) {
            EXPECT_EQ(out->GetSize(), zeros);
        }
    }
    // Put the default back so later tests run under the real cap.
    Inflate_SetOutputLimit(kInflateOutputLimit);
}

// A name found in the save folder shadows the bundle, and skip drops that many leading bytes
// ("HEAD"). A skip past the end or a missing file leaves size 0, even though the stream started
// with 8.
TEST(Stream, LoadFileFromSaveAreaThenBundle) {
    TempFolder save, bundle;
    LoadSave_SetDirectories(save.path.c_str(), bundle.path.c_str());
    save.Write("a.bin", "HEADbody");
    bundle.Write("b.bin", "xyz");
    struct Case {
        const char* name;
        int64_t skip;
        std::string expected;
    } cases[] = {{"a.bin", 4, "body"}, {"b.bin", 0, "xyz"}, {"b.bin", 10, ""}, {"none.bin", 0, ""}};
    for (const Case& c : cases) {
        CStream s(8);
        s.LoadFile(c.name, c.skip);
        EXPECT_EQ(s.GetSize(), int64_t(c.expected.size())) << c.name;
        if (s.GetSize()) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(s.GetData()), size_t(s.GetSize())), c.expected);
        }
    }
}

// Every nonzero byte value 1..255 is scrambled under seeds that include 0 and 0xFFFFFFFF, and
// start 0 with count 0 descrambles the whole block back.
TEST(Stream, DescrambleUndoesTheToolsScramblingOfEveryTextByte) {
    std::vector<uint8_t> plain;
    for (int b = 1; b <= 255; ++b) plain.push_back(uint8_t(b));
    for (uint32_t seed : {0u, 1u, 250u, 251u, 123456789u, 0xFFFFFFFFu}) {
        std::vector<uint8_t> text = plain;
        ASSERT_TRUE(ScrambleText(text, seed));
        EXPECT_NE(text, plain) << seed;
        CStream s(0);
        s.WriteBytes(text.data(), int64_t(text.size()));
        s.Descramble(seed, 0, 0);
        EXPECT_EQ(Bytes(s, 255), plain) << seed;
    }
    // ScrambleText refuses a text containing a zero byte and leaves it as it was.
    std::vector<uint8_t> withZero = {'a', 0, 'b'};
    EXPECT_FALSE(ScrambleText(withZero, 5));
    EXPECT_EQ(withZero, (std::vector<uint8_t>{'a', 0, 'b'}));
}

// Count 0 runs to the end of the block, and a count past the end is clipped. A start at the size
// (5) or below zero changes nothing.
TEST(Stream, DescrambleTouchesOnlyItsRange) {
    const std::vector<uint8_t> plain = {'h', 'e', 'l', 'l', 'o'};
    std::vector<uint8_t> text = plain;
    ScrambleText(text, 42);
    struct Case {
        int64_t start, count;
        std::vector<uint8_t> expected;  // bytes that come back plain marked by the plain value
    } cases[] = {
        {1, 2, {text[0], 'e', 'l', text[3], text[4]}},
        {3, 0, {text[0], text[1], text[2], 'l', 'o'}},
        {3, 99, {text[0], text[1], text[2], 'l', 'o'}},
        {5, 0, text},
        {-1, 2, text},
    };
    for (const Case& c : cases) {
        CStream s(5);
        memcpy(s.GetData(), text.data(), 5);
        s.Descramble(42, c.start, c.count);
        EXPECT_EQ(Bytes(s, 5), c.expected) << c.start << ", " << c.count;
    }
    // Descrambling an empty block is allowed and leaves it empty.
    CStream empty(0);
    empty.Descramble(1, 0, 0);
    EXPECT_EQ(empty.GetSize(), 0);
}
