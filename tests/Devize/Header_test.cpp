// The archive header: fields by format version, the flags it sets, the hand-over to the room store.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "ArchiveFixture.h"
#include "ArchiveWriter.h"
#include "Devize/Devize_Archive.h"
#include "Devize/Devize_Header.h"

using namespace vntools;

namespace {
// A header chunk built by hand: version byte, major version, and the room order
// written where the given position says.
struct HandHeader {
    // Two hundred zero bytes, so every field a test does not set reads as zero; byte 1 holds the
    // format version that decides where the parser looks for each later field.
    std::vector<uint8_t> chunk = std::vector<uint8_t>(200, 0);
    // Writes a 32-bit value in host byte order at byte offset at; nothing here checks the bounds,
    // so at + 4 must not pass the chunk's end.
    void Put(size_t at, uint32_t v) { memcpy(&chunk[at], &v, 4); }
};

// The bytes go in as a raw GEN8 chunk, so each offset a test uses is an offset inside the chunk
// that the parser sees.
FixtureArchive WithHeader(const std::vector<uint8_t>& chunk) {
    ArchiveWriter w;
    w.AddRawChunk("GEN8", chunk);
    return FixtureArchive(w);
}
}  // namespace

TEST(ArchiveHeader, WriterHeaderReadsBackWithItsFlags) {
    ArchiveWriter w;
    HeaderDef h;
    h.projectName = "Pebblemoor";
    h.fileName = "pebblemoor";
    h.minorVersion = 7;
    h.configName = "Release";
    h.displayName = "The Game";
    h.gameId = 4242;
    h.windowWidth = 360;
    h.windowHeight = 640;
    h.infoFlags = HEADER_INFO_FULLSCREEN | HEADER_INFO_NOEXTERNALCALLS;
    h.roomOrder = {3, 1, 2};
    w.AddHeader(h);
    FixtureArchive a(w);
    // Both switches are cleared before the load, so the true values expected below must come from
    // this load and not from an earlier test.
    g_ArchiveGeneration2 = false;
    g_ExternalCallsOff = false;
    ASSERT_TRUE(Archive_LoadHeader(a.Chunk("GEN8")));
    EXPECT_TRUE(g_ArchiveGeneration2);  // major version 2
    EXPECT_TRUE(g_NewCodeLayout);        // format version 17
    EXPECT_FALSE(g_ObjectModel);
    EXPECT_TRUE(g_ExternalCallsOff);
    EXPECT_EQ(g_HeaderKind, HEADER_KIND_GEN8);
    EXPECT_STREQ(Archive_ProjectName(), "Pebblemoor");
    EXPECT_STREQ(Archive_ConfigName(), "Release");
    EXPECT_STREQ(Archive_DisplayName(), "The Game");
    EXPECT_EQ(g_GameHeader.formatVersion, 17);
    EXPECT_EQ(g_GameHeader.majorVersion, 2);
    EXPECT_EQ(g_GameHeader.minorVersion, 7);  // the debug overlay's "Game : pebblemoor v2.7"
    EXPECT_STREQ(g_GameHeader.fileName, "pebblemoor");
    EXPECT_EQ(g_GameHeader.gameId, 4242u);
    EXPECT_EQ(g_GameHeader.windowWidth, 360u);
    // The writer's header reads back with every feature bit set.
    EXPECT_EQ(g_GameHeader.featureBits, ~0ull);
    uint32_t sw, sh;
    Archive_ApplicationSurfaceSize(&sw, &sh);
    EXPECT_EQ(sw, 360u);
    EXPECT_EQ(sh, 640u);
    ASSERT_EQ(g_GameHeader.roomOrderCount, 3u);
    EXPECT_EQ(g_GameHeader.RoomOrder(0), 3);
    EXPECT_EQ(g_GameHeader.RoomOrder(2), 2);
    // An index past the count of 3 reads as -1.
    EXPECT_EQ(g_GameHeader.RoomOrder(3), -1);

    // A second archive without generation 2 at the same format version 17: the load must turn
    // g_ArchiveGeneration2 off again, so the header assigns the switch both ways.
    ArchiveWriter first(ArchiveOptions{false, 17});
    first.AddHeader(HeaderDef{});
    FixtureArchive b(first);
    ASSERT_TRUE(Archive_LoadHeader(b.Chunk("GEN8")));
    EXPECT_FALSE(g_ArchiveGeneration2);
}

// The room order moves with the format version.
TEST(ArchiveHeader, RoomOrderSitsWhereItsVersionPutsIt) {
    const struct {
        int version;
        size_t countAt;
    } cases[] = {{0, 44}, {7, 44}, {8, 100}, {9, 100}, {10, 104}, {11, 112}, {12, 120}, {13, 124}, {14, 128}, {17, 128}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        HandHeader h;
        h.chunk[1] = uint8_t(c.version);
        // Count 2, then the entries 5 and 9 in the next two 4-byte words.
        h.Put(c.countAt, 2);
        h.Put(c.countAt + 4, 5);
        h.Put(c.countAt + 8, 9);
        FixtureArchive a = WithHeader(h.chunk);
        SGameHeader parsed;
        ASSERT_TRUE(Archive_ParseHeader(a.Chunk("GEN8"), parsed));
        ASSERT_EQ(parsed.roomOrderCount, 2u);
        EXPECT_EQ(parsed.RoomOrder(0), 5);
        EXPECT_EQ(parsed.RoomOrder(1), 9);
        // The chunk is zero there, so versions 12 and up read zero feature bits; below 12 the
        // result is all bits set whatever the chunk holds.
        EXPECT_EQ(parsed.featureBits, c.version >= 12 ? 0ull : ~0ull);
    }
}

// At version 17, 0x80000001 at +112 has its top bit set, so featureBits becomes 0xFFFFFFFF80000001
// and the 2 at +116 is not used, while +104 and +108 (5 and 1) read as the full word
// 0x0000000100000005.
TEST(ArchiveHeader, SixtyFourBitWordsSignExtendTheirLowerHalf) {
    HandHeader h;
    h.chunk[1] = 17;
    h.Put(112, 0x80000001u);
    h.Put(116, 0x00000002u);
    h.Put(104, 5);
    h.Put(108, 1);
    FixtureArchive a = WithHeader(h.chunk);
    SGameHeader parsed;
    ASSERT_TRUE(Archive_ParseHeader(a.Chunk("GEN8"), parsed));
    EXPECT_EQ(parsed.featureBits, 0xFFFFFFFF80000001ull);
    EXPECT_EQ(parsed.word104, 0x0000000100000005ull);
}

// The game speed is a float64 at +72 (version 8 on); what is no usable rate
// reads as no target, a rate beyond a one-microsecond frame as that limit.
TEST(ArchiveHeader, TheGameSpeedReadsAsARateOrNoTarget) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        int version;
        double stored, read;
    };
    // Worked cases: 0, negatives, NaN and both infinities read as 0; a positive rate below 1
    // (1e-320, 0.5) reads as 1; anything above 1000000 (1e9, 1e300) reads as 1000000; at version 7
    // a stored 30 still reads as 0.
    const Case cases[] = {
        {17, 60.0, 60.0}, {17, 12.5, 12.5}, {8, 30.0, 30.0},  {17, 0.0, 0.0},       {17, -30.0, 0.0},
        {17, nan, 0.0},   {17, inf, 0.0},   {17, -inf, 0.0},  {17, 1e300, 1000000.0}, {7, 30.0, 0.0},
        // A positive rate too small to pace by is one frame a second.
        {17, 1e-320, 1.0}, {17, 0.5, 1.0},  {17, 1.0, 1.0},   {17, 1e9, 1000000.0},
    };
    for (const Case& c : cases) {
        HandHeader h;
        h.chunk[1] = uint8_t(c.version);
        // The double is copied as it lies in memory, eight bytes at offset 72.
        memcpy(&h.chunk[72], &c.stored, 8);
        FixtureArchive a = WithHeader(h.chunk);
        SGameHeader parsed;
        ASSERT_TRUE(Archive_ParseHeader(a.Chunk("GEN8"), parsed)) << c.stored;
        EXPECT_EQ(parsed.gameSpeed, c.read) << c.version << " " << c.stored;
    }
    // The writer stores 60 unless told otherwise.
    ArchiveWriter w;
    w.AddHeader(HeaderDef{});
    FixtureArchive a(w);
    SGameHeader parsed;
    ASSERT_TRUE(Archive_ParseHeader(a.Chunk("GEN8"), parsed));
    EXPECT_EQ(parsed.gameSpeed, 60.0);
}

TEST(ArchiveHeader, ACorruptHeaderChangesNothing) {
    struct Case {
        const char* what;
        void (*spoil)(HandHeader&);
        size_t length;
    };
    // Three ways to spoil the chunk: 64 bytes stop before the window size, 1000 room entries need
    // about 4000 bytes of a 200-byte chunk, and a project-name offset of 0x7FFFFFF0 points beyond
    // the archive.
    const Case cases[] = {
        {"cut before the window size", [](HandHeader& h) { h.chunk[1] = 17; }, 64},
        {"room order longer than the chunk", [](HandHeader& h) { h.chunk[1] = 17; h.Put(128, 1000); }, 200},
        {"project name outside the archive", [](HandHeader& h) { h.chunk[1] = 17; h.Put(40, 0x7FFFFFF0u); }, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HandHeader h;
        c.spoil(h);
        h.chunk.resize(c.length);
        FixtureArchive a = WithHeader(h.chunk);
        // These values differ from what this zeroed header would set, so if they are unchanged
        // after the failed load, nothing was applied.
        g_ArchiveGeneration2 = true;
        g_GameHeader = SGameHeader{};
        EXPECT_FALSE(Archive_LoadHeader(a.Chunk("GEN8")));
        EXPECT_TRUE(g_ArchiveGeneration2);
        EXPECT_EQ(g_GameHeader.data, nullptr);
    }
}

TEST(ArchiveHeader, InAWindowClearsTheFullScreenBit) {
    ArchiveWriter w;
    HeaderDef h;
    // 0x40 is an extra bit that must survive; the expectations below show the full-screen bit is
    // 0x01 (0x41 with it, 0x40 without).
    h.infoFlags = HEADER_INFO_FULLSCREEN | 0x40;
    w.AddHeader(h);
    FixtureArchive a(w);
    for (bool inAWindow : {false, true}) {
        g_InAWindow = inAWindow;
        ASSERT_TRUE(Archive_LoadHeader(a.Chunk("GEN8")));
        EXPECT_EQ(g_GameHeader.infoFlags, inAWindow ? 0x40u : 0x41u);
        // Archive_ReadHeader applies the same in-a-window rule as Archive_LoadHeader.
        ASSERT_TRUE(Archive_ReadHeader(a.Chunk("GEN8")));
        EXPECT_EQ(g_GameHeader.infoFlags, inAWindow ? 0x40u : 0x41u);
    }
    // Put back so that later tests start with a full-screen build.
    g_InAWindow = false;
}

namespace {
// The service lambdas capture nothing, so they record what they are given in these file-scope
// variables.
uint32_t g_lastInstance, g_lastTile, g_orderCount;
}

TEST(ArchiveHeader, TheChunkPassHandsTheRoomStoreItsIds) {
    // The services are reset before the test and again at its end, so these handlers never reach
    // other tests.
    g_ArchiveServices = SArchiveServices{};
    g_ArchiveServices.Room_SetLastInstanceId = [](uint32_t id) { g_lastInstance = id; };
    g_ArchiveServices.Room_SetLastTileId = [](uint32_t id) { g_lastTile = id; };
    g_ArchiveServices.Room_SetOrder = [](const SGameHeader& h) { g_orderCount = h.roomOrderCount; };
    ArchiveWriter w;
    HeaderDef h;
    h.lastInstanceId = 100123;
    h.lastTileId = 10000456;
    h.roomOrder = {0, 1, 2, 3};
    w.AddHeader(h);
    std::vector<uint8_t> bytes = w.Finish();
    // The whole finished archive goes through the chunk pass, so the pass itself must find GEN8
    // and call all three services.
    ASSERT_TRUE(Archive_ProcessChunks(bytes.data(), bytes.size()));
    EXPECT_EQ(g_lastInstance, 100123u);
    EXPECT_EQ(g_lastTile, 10000456u);
    EXPECT_EQ(g_orderCount, 4u);
    g_ArchiveServices = SArchiveServices{};
}
