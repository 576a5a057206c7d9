// The generator: the same manifest gives the same bytes, a fixed manifest gives
// pinned bytes, and a broken manifest stops it naming the file, the line and the reason.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Binary mode keeps the bytes exactly as stored, with no line-ending translation, so the byte
    // comparisons below are exact. The extra parentheses make this a constructor call and not a
    // function declaration. A file that cannot be opened yields an empty string.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // The parent folders are created first, so callers can write nested paths such as
    // "manifest/art/a.txt". The temporary stream is flushed and closed at the end of this
    // statement, so the file is complete before the generator runs.
    std::ofstream(path, std::ios::binary) << text;
}

// A 64-bit FNV-1a hash: each byte is XORed into the state, and the state is then multiplied by the
// prime. It gives one number to pin a whole archive against.
uint64_t Fnv1a(const std::string& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (char c : bytes) {
        h ^= uint8_t(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

// Runs the generator; answers its exit status and what it wrote on stderr.
std::pair<int, std::string> Generate(const std::filesystem::path& manifest, const std::filesystem::path& root,
                                     const std::filesystem::path& music, const std::filesystem::path& out) {
    // Stdout goes to /dev/null and stderr to a file beside the output folder, named "<out>.err",
    // so the caller gets only the error text. Each path is wrapped in single quotes for the shell,
    // and WEXITSTATUS takes the program's exit code out of the wait status that system returns.
    const std::filesystem::path errors = out.string() + ".err";
    const std::string command = std::string(VN_GAMEGEN_PATH) + " '" + manifest.string() + "' '" + root.string() + "' '" + music.string() +
                                "' '" + out.string() + "' > /dev/null 2> '" + errors.string() + "'";
    const int status = system(command.c_str());
    return {WEXITSTATUS(status), ReadFile(errors)};
}

// n rows of a transparent text picture, w wide.
std::string Rows(int w, int n) {
    std::string out;
    // For example, Rows(3, 2) gives "...\n...\n".
    for (int i = 0; i < n; ++i) out += std::string(size_t(w), '.') + "\n";
    return out;
}

// A small manifest of every kind; each test case replaces one file.
const std::map<std::string, std::string> kSmallManifest = {
    {"sprites.txt", "sprA 16 16 8 8 frames=2\n-\nsprB 32 32 16 16 circle class=blue @2\nsprDigits 8 12 0 0 frames=10 digits\n"},
    {"sounds.txt", "sndSilence silence 50 @0\nsfxA effect 120\n"},
    {"shaders.txt", "shaderHit hit\nshaderPass pass\n"},
    {"fonts.txt", ""},
    {"objects.txt", "objA sprite=sprA events=Create_0,PreCreate_0 @0\nobjB parent=objA mask=sprB events=Collision_objA,Step_2\n"},
    {"depths.txt", "-10: objA\n5: objB\n"},
    {"rooms.txt", "room rmA 160 568 follow=objA\ninst objA 8 8 cc\ninst objB 40 8\nroom rmB 320 568 follow=objB border=80,300\n"},
    {"scripts.txt", "global scrA __global_object_depths\nscrA\n__global_object_depths\n"},
    {"variables.txt", "__objectDepths __objectID2Depth __objectNames cursorX cursorx\n"},
    {"functions.txt", "floor\nstring\n"},
    {"text/language.txt", "# one key\nkeyA\n  en A\n  ja A\n  fr A\n  de A\n  it A\n  es A\n  tr A\n  pt A\n  ru say \"A\"\n"},
};

class Generator : public testing::Test {
protected:
    void SetUp() override {
        // The folder is named after the process id and the test name, so concurrent runs and
        // different tests never share files.
        m_folder = std::filesystem::temp_directory_path() /
                   ("vn_gamegen_" + std::to_string(getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left by an earlier run. The ABrokenManifest test also relies on this
        // when it calls SetUp again to get a fresh manifest for each case.
        std::filesystem::remove_all(m_folder);
        for (const auto& [name, text] : kSmallManifest) WriteFile(m_folder / "manifest" / name, text);
        std::filesystem::create_directories(m_folder / "music");
    }
    void TearDown() override {
        std::error_code ignored;
        // The error_code overload keeps teardown from throwing if the folder is already gone.
        std::filesystem::remove_all(m_folder, ignored);
    }
    std::filesystem::path m_folder;
};

}  // namespace

TEST_F(Generator, TheGamesManifestGivesTheSameBytesEveryRun) {
    const std::filesystem::path out = m_folder / "out";
    // Runs the real game manifest and compares each output with the file already stored under
    // VN_GAME_DIR. Any difference in ordering or encoding shows up as a mismatch and names the
    // file.
    const auto [status, errors] = Generate(VN_GAME_SOURCE "/game/manifest", VN_GAME_SOURCE, VN_GAME_DIR "/music", out);
    ASSERT_EQ(status, 0) << errors;
    for (const char* file : {"game.ios", "audiogroup1.dat", "audiogroup6.dat", "language.ini", "game_ids.h", "game_table.cpp"})
        EXPECT_TRUE(ReadFile(out / file) == ReadFile(std::filesystem::path(VN_GAME_DIR) / file)) << file;
}

TEST_F(Generator, AFixedManifestGivesPinnedBytes) {
    const auto [status, errors] = Generate(m_folder / "manifest", m_folder, m_folder / "music", m_folder / "out");
    ASSERT_EQ(status, 0) << errors;
    const std::string archive = ReadFile(m_folder / "out" / "game.ios");
    // On failure, the message prints the actual hash in hex and the archive size in decimal, so a
    // deliberate change to the output can be pinned again from the log.
    EXPECT_EQ(Fnv1a(archive), 0x7df49d0a232aa6daull) << std::hex << Fnv1a(archive) << " (" << std::dec << archive.size() << " bytes)";
    const std::string ids = ReadFile(m_folder / "out" / "game_ids.h");
    // The variable order: lower-case form, the lower-case letter first.
    EXPECT_LT(ids.find("cursorx = 3;"), ids.find("cursorX = 4;"));
}

// Chunk files become string tables: each text begins with a line break, and
// "chunk break" keeps one after the last row.
TEST_F(Generator, ChunkTextsBecomeStringTables) {
    // The chunk file holds one set, scrA, with two chunks. The first is the rows ".1." and "\.`".
    // The second, "chunk break", has the single row "=". The "# a comment" line must be skipped.
    WriteFile(m_folder / "manifest" / "chunks1.txt", "# a comment\nset scrA\nchunk\n.1.\n\\.`\nchunk break\n=\n");
    const auto [status, errors] = Generate(m_folder / "manifest", m_folder, m_folder / "music", m_folder / "out");
    ASSERT_EQ(status, 0) << errors;
    const std::string table = ReadFile(m_folder / "out" / "game_table.cpp");
    // The needle is C++ source text, so the escaped backslash stands for the row "\.`". The first
    // chunk ends at "`" with no closing line break, because it is a plain chunk.
    EXPECT_NE(table.find("\"\\n.1.\\n\\\\.`\","), std::string::npos) << table.substr(table.find("k_scrA"), 200);
    // The "chunk break" chunk keeps a line break after its last row "=".
    EXPECT_NE(table.find("\"\\n=\\n\","), std::string::npos);
    // The 2 is the chunk count of scrA.
    EXPECT_NE(table.find("const Set scrA{k_scrA, 2};"), std::string::npos);
    EXPECT_NE(ReadFile(m_folder / "out" / "game_ids.h").find("extern const Set scrA;"), std::string::npos);
}

TEST_F(Generator, ABrokenManifestStopsNamingFileLineAndReason) {
    struct Case {
        const char* file;
        std::string text;
        std::string expected;
    };
    // U+6F22 is given only as a character with no glyph in the dejavu face, as the fonts.txt case
    // below expects.
    WriteFile(m_folder / "kanji.txt", "abc\xe6\xbc\xa2\n");  // U+6F22
    // Each case replaces one manifest file, and the expected text need only appear somewhere in
    // stderr. Several cases check that a problem is reported against a different file than the one
    // edited. For example, the depths.txt case is reported at objects.txt:1, because the object
    // order there contradicts the new depth group.
    const std::vector<Case> cases = {
        {"objects.txt", "objA @0\nobjA\n", "objects.txt:2: duplicate object name objA"},
        {"objects.txt", "objA sprite=sprZ @0\nobjB\n", "objects.txt:1: unknown sprite sprZ"},
        {"objects.txt", "objA mask=sprZ @0\nobjB\n", "objects.txt:1: unknown sprite sprZ"},
        {"objects.txt", "objA parent=objZ @0\nobjB\n", "objects.txt:1: unknown parent objZ"},
        {"objects.txt", "objA events=Collision_objZ @0\nobjB\n", "objects.txt:1: unknown collision partner objZ"},
        {"objects.txt", "objA parent=objB @0\nobjB parent=objA\n", "objects.txt:1: parent cycle"},
        {"objects.txt", "objB\nobjA\n", "objects.txt:1: object objB is numbered against the order of depth group 0"},
        {"depths.txt", "0: objB objA\n", "objects.txt:1: object objA is numbered against the order of depth group 0"},
        {"sprites.txt", "sprA 16 16 8 8 @0\nsprB 16 16 8 8 @0\n", "sprites.txt:2: two resources on pinned index 0"},
        {"sprites.txt", "sprA 16 16 8 8\nsprB 16 16 8 8 @0\n", "sprites.txt:2: sprB is pinned to index 0 but stands at index 1"},
        {"rooms.txt", "room rmA 160 568 follow=objA\ninst objZ 0 0\n", "rooms.txt:2: unknown object objZ"},
        {"fonts.txt", "fntA dejavu 8 texts=kanji.txt\n", "fonts.txt:1: no glyph for character U+6F22 (in kanji.txt)"},
        {"fonts.txt", "fntA dejavu 8 advance=8 gap=1\n", "fonts.txt:1: unknown font field gap=1"},
        {"shaders.txt", "shaderOwn source\n", "shaders.txt:1: cannot read"},
        {"chunks1.txt", "set scrA\n...\n", "chunks1.txt:2: a row outside a chunk"},
        {"chunks1.txt", "chunk\n...\n", "chunks1.txt:1: a chunk before the first set"},
        {"chunks1.txt", "set scrA\nchunk\nchunk\n...\n", "chunks1.txt:3: a chunk without rows"},
        {"chunks1.txt", "set scrA\n", "chunks1.txt:1: set scrA holds no chunk"},
        {"chunks1.txt", "set scrA\nchunk\n.. .\n", "chunks1.txt:3: a row holds a blank"},
        {"sprites.txt", "sprA 16 16 8 8 circle box=-1,0,15,15\n", "sprites.txt:1: the box of a circle or empty mask must lie inside"},
        {"sprites.txt", "sprA 16 16 8 8 draw=teapot\n-\nsprB 32 32 16 16 @2\n", "sprites.txt:1: unknown draw rule teapot"},
        // Text pictures: the grid must match the sprite's size and frame count in class colours.
        {"art/a.txt", "sprite sprZ\n", "art/a.txt:1: sprite sprZ is not in the manifest"},
        {"art/a.txt", "# a comment\nsprite sprA\n" + Rows(16, 16) + "\n", "art/a.txt:2: sprite sprA has 1 frames drawn, the manifest gives 2"},
        {"art/a.txt", "sprite sprA\n" + Rows(16, 15) + "\n" + Rows(16, 16), "art/a.txt:2: sprite sprA: frame 0 has 15 rows, the sprite is 16 high"},
        {"art/a.txt", "sprite sprA\n" + Rows(16, 3) + "...\n", "art/a.txt:5: sprite sprA: a row of 3 characters, the sprite is 16 wide"},
        {"art/a.txt", "sprite sprA\n" + Rows(16, 2) + "....x...........\n", "art/a.txt:4: sprite sprA: 'x' is not a class colour"},
        {"art/a.txt", "sprite sprA\n" + Rows(16, 17), "art/a.txt:18: sprite sprA: frame 0 has more than 16 rows"},
        {"art/a.txt", "sprite sprA\n" + Rows(16, 16) + "\n" + Rows(16, 16) + "sprite sprA\n", "art/a.txt:35: sprite sprA is drawn twice"},
        {"text/language.txt", "keyA\n  en A\n  ja A\nkeyB\n", "language.txt:1: key keyA has no french text"},
        {"text/language.txt", "keyA\n  en A\n  xx A\n", "language.txt:3: unknown language code xx for key keyA"},
        {"text/language.txt", "keyA\n  en A\n  en B\n", "language.txt:3: key keyA has two english texts"},
        {"text/language.txt", "keyA\n  en\n", "language.txt:2: key keyA has a blank english text"},
        {"text/language.txt", "  en A\n", "language.txt:1: a text before the first key"},
        {"sounds.txt", "sndSilence silence 50 @0\nsfxA effect 120 wave=bell\n", "sounds.txt:2: unknown wave bell"},
        {"sounds.txt", "sndSilence silence 50 @0\nsfxA effect 120 tempo=90\n", "sounds.txt:2: tempo is a field of music"},
        {"sounds.txt", "sndSilence silence 50 @0\nsfxA effect 120 pitch=5,400\n", "sounds.txt:2: pitch out of range"},
    };
    for (const Case& c : cases) {
        SetUp();
        // This case also needs both objects in one depth group with objA first. The default
        // depths.txt puts them in separate groups, so it is rewritten before the case's own file.
        if (c.text == "objB\nobjA\n") WriteFile(m_folder / "manifest" / "depths.txt", "0: objA objB\n");
        WriteFile(m_folder / "manifest" / c.file, c.text);
        // SetUp removed the whole folder, so the text file that the font case reads must be
        // written again for every case.
        WriteFile(m_folder / "kanji.txt", "abc\xe6\xbc\xa2\n");
        const auto [status, errors] = Generate(m_folder / "manifest", m_folder, m_folder / "music", m_folder / "out");
        // Exit status 1 is what the generator returns on a manifest error; a crash or success
        // fails here.
        EXPECT_EQ(status, 1) << c.expected;
        EXPECT_NE(errors.find(c.expected), std::string::npos) << "expected: " << c.expected << "\ngot: " << errors;
    }
}

// A shader of the game's own text and an instance creation code written by
// hand: the sources go into the archive as they are, and the script table
// makes no stub for the written code.
TEST_F(Generator, OwnShaderSourcesAndWrittenCreationCode) {
    // A "source" shader reads its vertex and fragment text from manifest/shaders/<name>.vsh and
    // .fsh. The cannot-read case above shows that a missing file stops the run.
    WriteFile(m_folder / "manifest" / "shaders.txt", "shaderHit hit\nshaderOwn source\n");
    WriteFile(m_folder / "manifest" / "shaders" / "shaderOwn.vsh", "// own vertex text\nvoid main() {}\n");
    WriteFile(m_folder / "manifest" / "shaders" / "shaderOwn.fsh", "// own fragment text\nvoid main() {}\n");
    WriteFile(m_folder / "manifest" / "rooms.txt",
              "room rmA 160 568 follow=objA\ninst objA 8 8 cc*\ninst objB 40 8 cc\nroom rmB 320 568 follow=objB\n");
    const auto [status, errors] = Generate(m_folder / "manifest", m_folder, m_folder / "music", m_folder / "out");
    ASSERT_EQ(status, 0) << errors;
    const std::string archive = ReadFile(m_folder / "out" / "game.ios");
    EXPECT_NE(archive.find("// own vertex text"), std::string::npos);
    EXPECT_NE(archive.find("// own fragment text"), std::string::npos);
    const std::string table = ReadFile(m_folder / "out" / "game_table.cpp");
    // Both are declared and listed; only the one without "*" is defined as a stub.
    EXPECT_NE(table.find("void vnx_RoomCC_rmA_0_Create(CInstance* self, CInstance* other);"), std::string::npos);
    // The stub signature has unnamed parameters, so this search cannot match the declaration
    // checked above.
    EXPECT_EQ(table.find("void vnx_RoomCC_rmA_0_Create(CInstance*, CInstance*) {"), std::string::npos);
    EXPECT_NE(table.find("void vnx_RoomCC_rmA_1_Create(CInstance*, CInstance*) {"), std::string::npos);
}

// Text pictures go into the archive as drawn, and the contact sheet shows every
// sprite; a rectangle's box may reach past its image.
TEST_F(Generator, TextPicturesAndTheContactSheet) {
    // A first run without any text picture serves as the baseline for the archive comparison
    // below.
    const auto [plainStatus, plainErrors] = Generate(m_folder / "manifest", m_folder, m_folder / "music", m_folder / "plain");
    ASSERT_EQ(plainStatus, 0) << plainErrors;
    std::string frame = Rows(16, 16);
    // The first four pixels of frame 0 get the letters w, r, k and b. The run must succeed, so
    // these have to be accepted class colours, unlike 'x' in the error cases. The second frame
    // stays all transparent.
    frame.replace(0, 4, "wrkb");
    WriteFile(m_folder / "manifest" / "art" / "a.txt", "sprite sprA\n" + frame + "\n" + Rows(16, 16));
    WriteFile(m_folder / "manifest" / "sprites.txt",
              "sprA 16 16 8 8 frames=2 box=-100,-4,200,3\n-\nsprB 32 32 16 16 circle class=blue @2\nsprDigits 8 12 0 0 frames=10 digits\n");
    const std::filesystem::path sheet = m_folder / "sheet.png";
    const std::string command = std::string(VN_GAMEGEN_PATH) + " --sheet '" + sheet.string() + "' '" + (m_folder / "manifest").string() +
                                "' '" + m_folder.string() + "' '" + (m_folder / "music").string() + "' '" + (m_folder / "out").string() +
                                "' > /dev/null";
    // The --sheet option comes before the usual four paths. Here stderr is not captured, so a
    // failure shows only the status.
    ASSERT_EQ(system(command.c_str()), 0);
    EXPECT_NE(ReadFile(m_folder / "out" / "game.ios"), ReadFile(m_folder / "plain" / "game.ios"));
    const std::string png = ReadFile(sheet);
    ASSERT_GT(png.size(), 24u);
    // Bytes 1 to 3 of a PNG signature spell "PNG". The size check ensures the signature and the
    // start of the header chunk are present.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // The sheet alone, from the manifest only.
    const std::filesystem::path alone = m_folder / "alone.png";
    // Given only a manifest, the generator writes just the sheet. Because it must match the sheet
    // from the full run, the sheet depends on the manifest and its art alone, not on the root or
    // music folders.
    ASSERT_EQ(system((std::string(VN_GAMEGEN_PATH) + " --sheet '" + alone.string() + "' '" + (m_folder / "manifest").string() + "' > /dev/null").c_str()), 0);
    EXPECT_EQ(ReadFile(alone), png);
}

// Every family drawn by hand holds every sprite of the family.
TEST(GameArt, EveryHandDrawnFamilyHoldsItsSprites) {
    std::map<std::string, std::string> drawnIn;  // sprite -> art file
    // Directory order is unspecified. If a sprite were drawn in two files, the last one read would
    // win; the generator itself rejects a sprite drawn twice only within one file.
    for (const auto& e : std::filesystem::directory_iterator(VN_GAME_SOURCE "/game/manifest/art")) {
        std::istringstream lines(ReadFile(e.path()));
        std::string line;
        while (std::getline(lines, line))
            if (line.rfind("sprite ", 0) == 0) drawnIn[line.substr(7)] = e.path().stem().string();
    }
    struct Family {
        const char* file;
        std::regex sprites;
    };
    const std::vector<Family> families = {
        {"player", std::regex("sprPlayer.*|sprPlDead")},
        {"walls", std::regex("sprTile(1|2|3|4|Growth|Surface|Ctest|Aquifer1|Limbo)|sprGhostWall")},
        {"gems", std::regex("sprGem[SM]|sprGemChunk(Break)?")},
        {"hearts", std::regex("sprHudLifeHeart|sprBonusHeart|sprHeartBalloon.*")},
        {"batteries", std::regex("sprItemBattery|sprItemCarBattery|sprBatteryCharge|sprBonusBtry")},
        {"crates", std::regex("sprModuleCrate.*|sprModBtry|sprModHeart")},
        {"bullets", std::regex("sprBullet1|sprBulScatter[12]|sprBulTriple.*")},
        {"shots", std::regex("spLaserTrail[25]|sprBulLaser|sprPiercertest|sprLeakBullet|sprEbulChip|sprEnmbulCircular")},
        {"shop", std::regex("sprShop(Keeper.*|Counter|Table|Case|Sign|Msg|Arrow|ArrowS)")},
        {"panels", std::regex("sprTextBox|sprShopDesc|sprTrophiesBorder|sprProgress|sprProgPop|sprSelectArrow|sprLocked|sprResultStuff|"
                              "sprComboReward|sprItemNotif|sprControls|sprTabletBorder")},
        {"letters", std::regex("sprModText|sprNumbers|sprComboNumber|sprComboExc")},
        {"gembar", std::regex("sprGemBar(Sl|Sr)?|sprGem(high|sick)Motion")},
        {"catacombs", std::regex("sprJumpySkull.*|sprEnmSkeleton.*|sprSkeleton(Dead|Bone)|sprSpider(Hang|HangDmg|Idle|Walk|LandDmg)")},
        {"props", std::regex("sprSpikeTrap(Rusty)?|sprDungTorch|sprCatacombThings|sprChain|sprCobweb32|sprScattered|sprCrateGetH")},
        {"upgrades", std::regex("sUg.*")},
    };
    std::istringstream manifest(ReadFile(VN_GAME_SOURCE "/game/manifest/sprites.txt"));
    std::string line;
    std::map<std::string, int> members;
    while (std::getline(manifest, line)) {
        // The name is the first word of the line. A line with no space, such as the "-" separator,
        // is taken whole and matches no family.
        const std::string name = line.substr(0, line.find(' '));
        for (const Family& f : families)
            if (std::regex_match(name, f.sprites)) {
                ++members[f.file];
                // A sprite drawn nowhere reads back as an empty string through operator[], so it
                // fails with its name.
                EXPECT_EQ(drawnIn[name], f.file) << name;
            }
    }
    // Guards against a family pattern that no manifest sprite matches, which would otherwise pass
    // the loop above vacuously.
    for (const Family& f : families) EXPECT_GT(members[f.file], 0) << f.file;
}

// Each effect is its manifest line played: the pitch it names, gliding the way
// it names, repeated as often as it says; and the language file is the text
// source's, a section per language with every text quoted.
TEST_F(Generator, EffectsFollowTheirLinesAndTextsTheirSource) {
    WriteFile(m_folder / "manifest" / "sounds.txt",
              "sndSilence silence 50 @0\n"
              "sfxLow effect 200 wave=sine pitch=110,110 env=0,200,0\n"
              "sfxHigh effect 200 wave=sine pitch=1760,1760 env=0,200,0\n"
              "sfxGlide effect 400 wave=sine pitch=200,1600 env=0,400,0\n"
              "sfxThree effect 300 wave=square pitch=880,880 env=0,20,10 repeat=3\n");
    // The font lists two faces. A character must be found in one of them, where dejavu alone fails
    // on the same text in the error cases.
    WriteFile(m_folder / "manifest" / "fonts.txt", "fntA dejavu,misaki 8 texts=kanji.txt\n");
    WriteFile(m_folder / "kanji.txt", "abc\xe6\xbc\xa2\xd0\x96\n");  // U+6F22 from the second face, U+0416 from the first
    const auto [status, errors] = Generate(m_folder / "manifest", m_folder, m_folder / "music", m_folder / "out");
    ASSERT_EQ(status, 0) << errors;

    // The WAV files in the archive, in sound order.
    const std::string archive = ReadFile(m_folder / "out" / "game.ios");
    std::vector<std::vector<int16_t>> wavs;
    // Scans for each RIFF header and keeps only WAVE files whose data chunk sits at offset 36.
    // That layout is the 44-byte header with a 16-byte fmt chunk, with the data size at 40 and the
    // samples at 44. Searching from at + 4 moves past the current match.
    for (size_t at = archive.find("RIFF"); at != std::string::npos; at = archive.find("RIFF", at + 4)) {
        if (archive.compare(at + 8, 4, "WAVE") != 0 || archive.compare(at + 36, 4, "data") != 0) continue;
        uint32_t bytes = 0;
        memcpy(&bytes, archive.data() + at + 40, 4);
        std::vector<int16_t> samples(bytes / 2);
        memcpy(samples.data(), archive.data() + at + 44, bytes);
        wavs.push_back(std::move(samples));
    }
    // One WAV per sound, in manifest order, so wavs[0] is sndSilence and wavs[4] is sfxThree.
    ASSERT_EQ(wavs.size(), 5u);
    constexpr double kRate = 44100;
    // Sign changes per second between two times (seconds): twice the pitch of a pure tone.
    auto crossings = [&](const std::vector<int16_t>& w, double from, double to) {
        int n = 0;
        // Counts sign changes between neighbouring samples, starting one past the first index so i
        // - 1 stays in range. For a 110 Hz sine over 0.01 to 0.15 s, that is about 2 × 110 × 0.14
        // ≈ 31 changes, and dividing by 0.14 gives about 220.
        for (size_t i = size_t(from * kRate) + 1; i < size_t(to * kRate) && i < w.size(); ++i) n += (w[i - 1] < 0) != (w[i] < 0);
        return n / (to - from);
    };
    auto loudest = [&](const std::vector<int16_t>& w, double from, double to) {
        int peak = 0;
        // The peak of the absolute sample values; the int cast keeps std::abs defined for −32768.
        for (size_t i = size_t(from * kRate); i < size_t(to * kRate) && i < w.size(); ++i) peak = std::max(peak, std::abs(int(w[i])));
        return peak;
    };
    // A silence sound must hold only zero samples over its 50 ms.
    EXPECT_EQ(loudest(wavs[0], 0, 0.05), 0);
    EXPECT_NEAR(crossings(wavs[1], 0.01, 0.15), 220, 20);
    // The pitch is 1760 Hz, so about 3520 sign changes per second are expected. The wider
    // tolerance allows for the coarser sampling of a high tone.
    EXPECT_NEAR(crossings(wavs[2], 0.01, 0.15), 3520, 60);
    // The glide starts near 200 Hz, about 400 changes per second, and ends near 1600 Hz, about
    // 3200. Requiring more than three times the start is a loose bound below the full eightfold
    // rise.
    EXPECT_LT(crossings(wavs[3], 0.0, 0.1) * 3, crossings(wavs[3], 0.3, 0.4));  // rising three octaves
    // 300 ms split into three repeats gives one every 0.1 s. Each must be loud within its first 20
    // ms and exactly silent from 40 to 95 ms.
    for (int r = 0; r < 3; ++r) {
        EXPECT_GT(loudest(wavs[4], r * 0.1, r * 0.1 + 0.02), 8000) << r;  // each repeat sounds ...
        EXPECT_EQ(loudest(wavs[4], r * 0.1 + 0.04, r * 0.1 + 0.095), 0) << r;  // ... and falls silent
    }

    const std::string ini = ReadFile(m_folder / "out" / "language.ini");
    size_t last = 0;
    // The sections must appear in this order, each found after the previous one.
    for (const char* section : {"[english]", "[japanese]", "[french]", "[german]", "[italian]", "[spanish]", "[turkish]", "[portuguese]",
                                "[russian]"}) {
        const size_t at = ini.find(section);
        ASSERT_NE(at, std::string::npos) << section;
        EXPECT_GT(at, last) << section;
        last = at;
    }
    EXPECT_NE(ini.find("[english]\nkeyA=\"A\"\n"), std::string::npos) << ini;
    // A text that contains double quotes is wrapped in single quotes instead. A plain text like
    // the English "A" is double-quoted.
    EXPECT_NE(ini.find("[russian]\nkeyA='say \"A\"'\n"), std::string::npos) << ini;
    // The English texts are also built into the game, for a language file that fails it.
    const std::string english = ReadFile(m_folder / "out" / "game_english.cpp");
    EXPECT_NE(english.find("{\"keyA\", \"A\"},"), std::string::npos) << english;
}
