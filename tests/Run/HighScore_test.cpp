/*
 * Tests the high score table through its public calls: ordering on add, the ten-place limit,
 * clearing, and saving to and loading from hiscore.dat. Each test gets its own temporary folder,
 * used for both loading and saving. SetUp then prepares the texts, clears the table and loads, so
 * no test sees another's file. The layout test fixes the file format: a "HISC" tag and the total
 * length, then ten places. Each place is a 32-bit name length, the name padded to a multiple of
 * four bytes, and a 32-bit score.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "IO/iPad/LoadSave.h"
#include "LongFolder.h"
#include "Run/Run_HighScore.h"

namespace fs = std::filesystem;

namespace {

class HighScoreTest : public ::testing::Test {
protected:
    fs::path root;
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable array
        // rather than a string literal.
        char pattern[] = "/tmp/vn_hisc_XXXXXX";
        root = mkdtemp(pattern);
        LoadSave_SetDirectories(root.c_str(), root.c_str());
        HighScore_InitTexts();
        HighScore_Clear();
        HighScore_Load();
    }
    void TearDown() override { fs::remove_all(root); }
    std::string FileBytes() {
        std::ifstream in(root / "hiscore.dat", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void WriteFile(const std::string& bytes) { std::ofstream(root / "hiscore.dat", std::ios::binary) << bytes; }
    // Copies the four bytes of v in host byte order, the same form the expected file integers are
    // compared in.
    static std::string I32(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
};

TEST_F(HighScoreTest, InsertionOrder) {
    HighScore_Add("a", 50);
    HighScore_Add("b", 70);
    HighScore_Add("c", 60);
    // After three adds, place 4 is still an empty place: score 0 and the empty-place name.
    const int32_t scores[] = {70, 60, 50, 0};
    const char* names[] = {"b", "c", "a", "<nobody>"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(HighScore_Value(i + 1), scores[i]);
        EXPECT_STREQ(HighScore_Name(i + 1), names[i]);
    }
    // An equal score goes behind the one already there.
    HighScore_Add("d", 50);
    EXPECT_STREQ(HighScore_Name(3), "a");
    EXPECT_STREQ(HighScore_Name(4), "d");
    // Places outside 1 to 10 name nothing.
    EXPECT_EQ(HighScore_Value(0), 0);
    EXPECT_STREQ(HighScore_Name(11), "");
}

// A score of 0 changes no place of a cleared table, so the table stays clean and Save writes no
// file at all.
TEST_F(HighScoreTest, ZeroScoreOnClearedTableChangesNothing) {
    HighScore_Add("zero", 0);
    EXPECT_FALSE(HighScore_IsDirty());
    HighScore_Save();
    EXPECT_FALSE(fs::exists(root / "hiscore.dat"));
}

TEST_F(HighScoreTest, TenthPlaceDropsOut) {
    // Eleven adds with scores 10 to 110 push the lowest, 10, out, leaving 110 down to 20.
    for (int i = 1; i <= 11; ++i) HighScore_Add(("p" + std::to_string(i)).c_str(), i * 10);
    EXPECT_EQ(HighScore_Value(1), 110);
    EXPECT_EQ(HighScore_Value(10), 20);
}

TEST_F(HighScoreTest, FileLayoutAndRoundTrip) {
    HighScore_Add("Alice", 500);
    HighScore_Save();
    const std::string bytes = FileBytes();
    // 168 is 8 header bytes (tag and length) plus ten places of 16 bytes each.
    ASSERT_EQ(bytes.size(), 168u);
    EXPECT_EQ(bytes.substr(0, 4), "HISC");
    EXPECT_EQ(bytes.substr(4, 4), I32(168));
    // "Alice" is 5 bytes plus 3 padding bytes, so the place is 4 + 8 + 4 = 16 bytes; "<nobody>"
    // needs no padding and is also 16.
    EXPECT_EQ(bytes.substr(8, 16), I32(5) + "Alice" + "\xF0\xF0\xF0" + I32(500));
    EXPECT_EQ(bytes.substr(24, 16), I32(8) + "<nobody>" + I32(0));
    EXPECT_FALSE(HighScore_IsDirty());

    HighScore_Clear();
    HighScore_Load();
    EXPECT_STREQ(HighScore_Name(1), "Alice");
    EXPECT_EQ(HighScore_Value(1), 500);
    EXPECT_STREQ(HighScore_Name(2), "<nobody>");
    // No leftover temporary file beside it.
    int files = 0;
    // Counting regular files checks that the save left only hiscore.dat in the folder.
    for (auto& e : fs::directory_iterator(root)) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(HighScoreTest, DamagedFilesLeaveTheTableAlone) {
    std::string good;
    {
        HighScore_Add("Bob", 9);
        HighScore_Save();
        good = FileBytes();
    }
    // Each entry breaks one check. In the last one, place 1 starts at offset 8 and needs 16 bytes,
    // ending at 24, past the stored length of 16.
    const std::vector<std::string> damaged = {
        "",
        "HISX" + good.substr(4),
        good.substr(0, 4) + I32(1000) + good.substr(8),           // claims more than the file holds
        good.substr(0, 100),                                       // cut short
        good.substr(0, 4) + I32(static_cast<int32_t>(good.size())) + I32(-5) + good.substr(12),  // negative name length
        good.substr(0, 4) + I32(static_cast<int32_t>(good.size())) + I32(257) + good.substr(12), // name too long
        good.substr(0, 4) + I32(16) + good.substr(8),             // place 1 runs past the stored length
    };
    for (size_t i = 0; i < damaged.size(); ++i) {
        HighScore_Clear();
        HighScore_Add("Keep", 1);
        WriteFile(damaged[i]);
        HighScore_Load();
        EXPECT_STREQ(HighScore_Name(1), "Keep") << i;
        // "Keep" stays at place 1 and place 2 stays empty with score 0, so nothing from the
        // damaged file was taken.
        EXPECT_EQ(HighScore_Value(2), 0) << i;
        EXPECT_FALSE(HighScore_IsDirty()) << i;
    }
}

// A bad entry ends the read there: the places read before it are kept, that
// place and the ones after it keep what the table held.
TEST_F(HighScoreTest, BadEntryKeepsThePlacesReadBeforeIt) {
    std::string good;
    {
        HighScore_Add("Bob", 9);
        HighScore_Add("Ann", 7);
        HighScore_Save();
        good = FileBytes();
    }
    // Place 1 is "Bob" (12 bytes at +8); place 2 starts at +20.
    const std::string head = good.substr(0, 20);
    struct SCase {
        const char* what;
        std::string bytes;
    };
    // In the third case, length 28 covers "Bob", which ends at 20. "Ann" would end at 32, so the
    // read stops at place 2.
    const std::vector<SCase> cases = {
        {"name too long", head + I32(257) + good.substr(24)},
        {"negative name length", head + I32(-1) + good.substr(24)},
        {"place 2 past the stored length", good.substr(0, 4) + I32(28) + good.substr(8)},
    };
    for (const SCase& c : cases) {
        HighScore_Clear();
        HighScore_Add("Old1", 3);
        HighScore_Add("Old2", 2);
        HighScore_Add("Old3", 1);
        WriteFile(c.bytes);
        HighScore_Load();
        EXPECT_STREQ(HighScore_Name(1), "Bob") << c.what;
        EXPECT_EQ(HighScore_Value(1), 9) << c.what;
        // The read stopped at place 2, so places 2 and 3 keep the names and scores added before
        // the load.
        EXPECT_STREQ(HighScore_Name(2), "Old2") << c.what;
        EXPECT_EQ(HighScore_Value(2), 2) << c.what;
        EXPECT_STREQ(HighScore_Name(3), "Old3") << c.what;
        EXPECT_FALSE(HighScore_IsDirty()) << c.what;
    }
}

TEST_F(HighScoreTest, ClearUsesTheEmptyPlaceName) {
    // Clear runs after SetStrings, so the empty places take the new empty-place name.
    HighScore_SetStrings("Best", "---", "bye");
    HighScore_Clear();
    EXPECT_STREQ(HighScore_Name(7), "---");
    EXPECT_STREQ(HighScore_Caption(), "Best");
}

}  // namespace

// The table file is written and read back under a save area longer than 1 KiB.
TEST_F(HighScoreTest, TheTableSurvivesUnderAVeryLongFolderPath) {
    LongFolder area("hiscore");
    LoadSave_SetDirectories(area.Dir().c_str(), area.Dir().c_str());
    HighScore_Clear();
    HighScore_Add("far", 4321);
    HighScore_Save();
    EXPECT_TRUE(fs::exists(area.path / "hiscore.dat"));
    HighScore_Clear();
    HighScore_Load();
    EXPECT_EQ(HighScore_Value(1), 4321);
    // Points loading and saving back at the fixture folder set in SetUp.
    LoadSave_SetDirectories(root.c_str(), root.c_str());
}
