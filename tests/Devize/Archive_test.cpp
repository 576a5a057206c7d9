// The chunk pass: container checks, stored order, dispatch, skipped and unknown chunks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ArchiveFixture.h"
#include "ArchiveWriter.h"
#include "Background/Background_Main.h"
#include "Devize/Devize_Archive.h"
#include "Devize/Devize_Header.h"
#include "Font/Font_Main.h"
#include "Graphics/Graphics_TPE.h"
#include "Graphics/Graphics_Texture.h"
#include "Option/Option_Main.h"
#include "Path/Path_Main.h"
#include "Sprite/Sprite_Main.h"

using namespace vntools;

namespace {

// Readers of other subsystems stand in as recorders of the chunks they get.
std::vector<std::string> g_calls;

// Filler chunk content. Its length n is what the recorders log, so each chunk's place in g_calls
// can be told apart.
std::vector<uint8_t> Raw(size_t n, uint8_t fill = 0) { return std::vector<uint8_t>(n, fill); }

// Logs "name:length", for example "Script_Load:8" for SmallGame's 8-byte script chunk. It answers
// true so the pass counts the chunk as read.
bool Record(const char* name, const SChunk& chunk) {
    std::string call = name;
    call += ":" + std::to_string(chunk.length);
    g_calls.push_back(call);
    return true;
}

class ArchivePass : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        // Starts from an empty services struct so no hook from an earlier test stays set.
        g_ArchiveServices = SArchiveServices{};
        g_ArchiveServices.Script_Load = [](const SChunk& c) { return Record("Script_Load", c); };
        g_ArchiveServices.Object_Load = [](const SChunk& c) { return Record("Object_Load", c); };
        g_ArchiveServices.Room_Load = [](const SChunk& c) { return Record("Room_Load", c); };
        g_ArchiveServices.Audio_Load = [](const SChunk& c) { return Record("Audio_Load", c); };
        g_ArchiveServices.Sound_Init = [](const SChunk& c) { return Record("Sound_Init", c); };
        g_ArchiveServices.AudioGroup_Load = [](const SChunk& c) { return Record("AudioGroup_Load", c); };
        g_ArchiveServices.Audio_WAVs = [](const SChunk& c) { return Record("Audio_WAVs", c); };
        g_ArchiveServices.Wave_Init = [](const SChunk& c) { return Record("Wave_Init", c); };
        // Hooks that take no chunk log a bare name, without ":", which is how the audio test
        // filters them out.
        g_ArchiveServices.ResolveSlots = [] {
            g_calls.push_back("ResolveSlots");
            return true;
        };
        g_ArchiveServices.PrepareGlobals = [] { g_calls.push_back("PrepareGlobals"); };
        g_ArchiveServices.Room_Init = [] { g_calls.push_back("Room_Init"); };
    }
    void TearDown() override {
        g_ArchiveServices = SArchiveServices{};
        // Game end: the stores hold what the pass read until they are freed.
        Sprite_Free();
        Background_Free();
        Path_FreeAll();
        Font_FreeAll();
        TPE_FreeAll();
        TexturePages_FreeAll();
        Archive_Free();
        // Also undoes g_HeaderKind changes, such as the old-tag test's, before the next test.
        Archive_ResetHeaderSwitches();
    }

    // Runs only the chunk pass over the buffer. LoadGameData is the call that logs "Failed to load
    // the game".
    static bool Pass(std::vector<uint8_t>& bytes) { return Archive_ProcessChunks(bytes.data(), bytes.size()); }
};

// A header, options with one constant, a sprite on one texture page, a background, a path and
// three raw chunks. Their lengths 8, 12 and 16 make their order visible in g_calls.
ArchiveWriter SmallGame() {
    ArchiveWriter w;
    w.AddHeader(HeaderDef{});
    OptionsDef o;
    o.constants = {{"kFirst", "1"}};
    w.AddOptions(o);
    // The page index returned here is what the sprite's frame refers to.
    const int page = w.AddTexturePage(STexturePageEntry{0, 0, 16, 16, 0, 0, 16, 16, 16, 16, 0});
    SpriteDef s;
    s.name = "sprPlayer";
    s.frames = {page};
    w.AddSprite(s);
    BackgroundDef b;
    b.name = "bgSky";
    w.AddBackground(b);
    PathDef p;
    p.name = "pathLoop";
    p.points = {{0, 0, 100}, {10, 0, 100}};
    w.AddPath(p);
    w.AddRawChunk("SCPT", Raw(8, 1));
    w.AddRawChunk("OBJT", Raw(12, 2));
    w.AddRawChunk("ROOM", Raw(16, 3));
    return w;
}

}  // namespace

TEST_F(ArchivePass, EveryChunkReachesItsStoreInStoredOrder) {
    ArchiveWriter w = SmallGame();
    std::vector<uint8_t> bytes = w.Finish();
    ASSERT_TRUE(Pass(bytes));
    EXPECT_EQ(Sprite_Find("sprPlayer"), 0);
    EXPECT_EQ(Background_Find("bgSky"), 0);
    EXPECT_EQ(Path_Find("pathLoop"), 0);
    ASSERT_EQ(g_Options.constants.size(), 1u);
    EXPECT_EQ(g_Options.constants[0].name, "kFirst");
    // Room_Init and PrepareGlobals come before any reader, the readers follow in stored order, and
    // ResolveSlots comes last.
    const std::vector<std::string> expected = {"Room_Init",   "PrepareGlobals", "Script_Load:8", "Object_Load:12",
                                               "Room_Load:16", "ResolveSlots"};
    EXPECT_EQ(g_calls, expected);
}

TEST_F(ArchivePass, ASecondPassEmptiesTheStoresFirst) {
    ArchiveWriter w = SmallGame();
    std::vector<uint8_t> bytes = w.Finish();
    ASSERT_TRUE(Pass(bytes));
    ArchiveWriter other;
    other.AddHeader(HeaderDef{});
    // A header-only archive. Reading it must empty the stores that the first pass filled.
    std::vector<uint8_t> second = other.Finish();
    ASSERT_TRUE(Pass(second));
    EXPECT_EQ(Sprite_Number(), 0);
    EXPECT_EQ(Sprite_Find("sprPlayer"), -1);
    EXPECT_TRUE(g_Options.constants.empty());
}

// A broken container is a failed load, not an empty one that reports success.
TEST_F(ArchivePass, BrokenContainersFailTheLoad) {
    struct Case {
        const char* what;
        // Each case gets its own copy of the good archive and returns it broken in one way.
        std::vector<uint8_t> (*make)(std::vector<uint8_t> good);
    };
    const Case cases[] = {
        {"length word one too small", [](std::vector<uint8_t> b) { uint32_t n = uint32_t(b.size() - 9); memcpy(&b[4], &n, 4); return b; }},
        {"length word one too large", [](std::vector<uint8_t> b) { uint32_t n = uint32_t(b.size() - 7); memcpy(&b[4], &n, 4); return b; }},
        {"8 bytes", [](std::vector<uint8_t>) { return std::vector<uint8_t>{'F', 'O', 'R', 'M', 0, 0, 0, 0}; }},
        {"empty", [](std::vector<uint8_t>) { return std::vector<uint8_t>{}; }},
        {"chunk length past the end",
         [](std::vector<uint8_t> b) { uint32_t n = uint32_t(b.size()); memcpy(&b[12], &n, 4); return b; }},
        {"chunk length wrapping the offset",
         [](std::vector<uint8_t> b) { uint32_t n = 0xFFFFFFF8u; memcpy(&b[12], &n, 4); return b; }},
        {"a partial chunk header at the end",
         [](std::vector<uint8_t> b) {
             // Four tag bytes with no length word after them. The form length on the following
             // lines is updated to match, so this is the only fault.
             b.insert(b.end(), {'J', 'U', 'N', 'K'});
             uint32_t n = uint32_t(b.size() - 8);
             memcpy(&b[4], &n, 4);
             return b;
         }},
    };
    ArchiveWriter w = SmallGame();
    const std::vector<uint8_t> good = w.Finish();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The form length word at offset 4 is size minus 8, so the first two cases break it by
        // exactly one.
        std::vector<uint8_t> bytes = c.make(good);
        LogCapture log;
        // LoadGameData fails and logs the failure. It does not report success over whatever chunks
        // it managed to read.
        EXPECT_FALSE(LoadGameData(bytes.data(), bytes.size()));
        EXPECT_TRUE(log.Contains("Failed to load the game"));
    }
    // A null buffer with size 0 is also a failed load.
    EXPECT_FALSE(LoadGameData(nullptr, 0));
}

TEST_F(ArchivePass, AReaderThatFindsItsChunkCorruptFailsTheLoad) {
    ArchiveWriter w = SmallGame();
    std::vector<uint8_t> bytes = w.Finish();
    // The sprite's name reference points past the end of the archive.
    const uint32_t entry = w.EntryOffset("SPRT", 0);
    // 100 bytes past the end, which cannot be a valid reference.
    const uint32_t outside = uint32_t(bytes.size() + 100);
    memcpy(&bytes[entry], &outside, 4);
    LogCapture log;
    EXPECT_FALSE(LoadGameData(bytes.data(), bytes.size()));
    EXPECT_TRUE(log.Contains("Chunk SPRT is corrupt"));
    // The chunks after it were still read.
    EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "Room_Load:16"), g_calls.end());
}

TEST_F(ArchivePass, UnknownChunkIsLoggedSkippedAndFailsTheLoad) {
    ArchiveWriter w;
    w.AddHeader(HeaderDef{});
    w.AddRawChunk("ZZZZ", Raw(4));
    w.AddRawChunk("ROOM", Raw(4));
    std::vector<uint8_t> bytes = w.Finish();
    LogCapture log;
    EXPECT_FALSE(Pass(bytes));
    uint32_t tag;
    memcpy(&tag, "ZZZZ", 4);
    // The log shows the tag both as text and as the int its four bytes form in memory.
    EXPECT_TRUE(log.Contains("unknown Chunk ZZZZ:" + std::to_string(int(tag))));
    // The unknown chunk is skipped and the ROOM chunk after it is still read.
    EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "Room_Load:4"), g_calls.end());
}

TEST_F(ArchivePass, EmptyAndPassiveChunksReachNoReader) {
    ArchiveWriter w;
    w.AddHeader(HeaderDef{});
    // A ROOM chunk of length 0 never calls Room_Load.
    w.AddRawChunk("ROOM", {});
    w.AddRawChunk("ZZZZ", {});  // an unknown tag of length 0 is never looked up
    // These tags carry data, but no reader is called for them and the pass still succeeds.
    for (const char* tag : {"VARI", "DAFL", "STAT", "RASP", "PSPS", "HELP"}) w.AddRawChunk(tag, Raw(4));
    std::vector<uint8_t> bytes = w.Finish();
    EXPECT_TRUE(Pass(bytes));
    const std::vector<std::string> expected = {"Room_Init", "PrepareGlobals", "ResolveSlots"};
    EXPECT_EQ(g_calls, expected);
}

TEST_F(ArchivePass, ChunksWithoutTheirReaderYetAreSkipped) {
    // With Script_Load unset, an SCPT chunk is skipped rather than failing the pass.
    g_ArchiveServices.Script_Load = nullptr;
    ArchiveWriter w;
    w.AddHeader(HeaderDef{});
    for (const char* tag : {"SCPT", "EXTN", "SHDR", "TMLN", "EMBI", "TGIN", "CODE", "FUNC"}) w.AddRawChunk(tag, Raw(4));
    std::vector<uint8_t> bytes = w.Finish();
    EXPECT_TRUE(Pass(bytes));
}

// The options chunk selects the reader of the sound chunks that follow it.
TEST_F(ArchivePass, TheAudioSystemOfTheOptionsPicksTheSoundReaders) {
    struct Case {
        bool newAudio;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {false, {"Sound_Init:4", "Wave_Init:4"}},
        {true, {"Audio_Load:4", "AudioGroup_Load:4", "Audio_WAVs:4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newAudio);
        ArchiveWriter w;
        w.AddHeader(HeaderDef{});
        OptionsDef o;
        // Here bit 2 of the options flags picks the second set of readers.
        o.flags = c.newAudio ? 1u << 2 : 0;
        w.AddOptions(o);
        w.AddRawChunk("SOND", Raw(4));
        w.AddRawChunk("AGRP", Raw(4));
        w.AddRawChunk("AUDO", Raw(4));
        std::vector<uint8_t> bytes = w.Finish();
        // Cleared so only this pass's calls are compared.
        g_calls.clear();
        ASSERT_TRUE(Pass(bytes));
        std::vector<std::string> reads;
        // Only chunk reads contain ':', so the bare-name hooks drop out.
        for (const std::string& s : g_calls)
            if (s.find(':') != std::string::npos) reads.push_back(s);
        EXPECT_EQ(reads, c.calls);
    }
}

TEST_F(ArchivePass, OldHeaderTagsSetTheHeaderKind) {
    for (const char* tag : {"GEN7", "GENL", "GEN8"}) {
        SCOPED_TRACE(tag);
        ArchiveWriter w;
        w.AddHeader(HeaderDef{});
        std::vector<uint8_t> bytes = w.Finish();
        // The tag sits 8 bytes before the chunk data, ahead of the length word. It is overwritten
        // in place.
        memcpy(&bytes[w.ChunkDataOffset("GEN8") - 8], tag, 4);
        // Preset to GEN8, so HEADER_KIND_OLD can only come from the pass itself.
        g_HeaderKind = HEADER_KIND_GEN8;
        ASSERT_TRUE(Pass(bytes));
        EXPECT_EQ(g_HeaderKind, strcmp(tag, "GEN8") == 0 ? HEADER_KIND_GEN8 : HEADER_KIND_OLD);
    }
}

TEST_F(ArchivePass, CodeIndexListsAreKept) {
    ArchiveWriter w;
    w.AddHeader(HeaderDef{});
    w.AddCodeIndexList("GLOB", {7, 3});
    w.AddCodeIndexList("GMEN", {12});
    std::vector<uint8_t> bytes = w.Finish();
    ASSERT_TRUE(Pass(bytes));
    EXPECT_EQ(Archive_GlobalScripts().count, 2u);
    EXPECT_EQ(Archive_GlobalScripts().At(0), 7);
    EXPECT_EQ(Archive_GlobalScripts().At(1), 3);
    // An index past the count answers -1.
    EXPECT_EQ(Archive_GlobalScripts().At(2), -1);
    EXPECT_EQ(Archive_GameEndCode().count, 1u);
    EXPECT_EQ(Archive_GameEndCode().At(0), 12);

    // A count larger than the chunk is a corrupt chunk.
    ArchiveWriter bad;
    bad.AddHeader(HeaderDef{});
    // A count of 200 with one entry in an 8-byte chunk.
    std::vector<uint8_t> list = {200, 0, 0, 0, 1, 0, 0, 0};
    bad.AddRawChunk("GLOB", list);
    std::vector<uint8_t> badBytes = bad.Finish();
    EXPECT_FALSE(Pass(badBytes));
    // After the failed pass the list is empty, and nothing from the previous archive is left.
    EXPECT_EQ(Archive_GlobalScripts().count, 0u);
}

TEST_F(ArchivePass, TheArchiveIsUsedInPlace) {
    ArchiveWriter w = SmallGame();
    std::vector<uint8_t> bytes = w.Finish();
    ASSERT_TRUE(Pass(bytes));
    // The pass keeps the caller's buffer and size and makes no copy, so the buffer must outlive
    // the loaded game.
    EXPECT_EQ(Archive_Current().data, bytes.data());
    EXPECT_EQ(Archive_Current().size, bytes.size());
    // The header and its project name point straight into the archive's bytes.
    EXPECT_EQ(g_GameHeader.data, bytes.data() + w.ChunkDataOffset("GEN8"));
    EXPECT_EQ(g_GameHeader.projectName, reinterpret_cast<const char*>(bytes.data() + w.StringOffset("game")));
}
