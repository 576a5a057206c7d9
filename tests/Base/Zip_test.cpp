/*
 * Tests Command_Unzip and Zip_IsSafeEntryName against archives built on the fly with libzip. Each
 * fixture test gets a unique folder from mkdtemp and routes the platform log into s_log through
 * Capture, so messages can be checked; TearDown removes the sink and the folder. MakeZip always
 * writes test.zip in that folder and truncates any earlier one, so a test works with one archive
 * at a time. The cases cover extraction and folder creation, the caller's name slots, missing and
 * corrupt archives, entry names that would leave the target, and joined paths that are too long.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Base/Base_Zip.h"
#include "Platform/DebugConsole.h"

namespace fs = std::filesystem;

namespace {

// Log lines in the order they arrived; cleared in each SetUp so a test sees only its own.
std::vector<std::string> s_log;
void Capture(const char* text) { s_log.emplace_back(text); }

class ZipTest : public ::testing::Test {
protected:
    fs::path root;
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // array, not a string literal.
        char pattern[] = "/tmp/vn_zip_XXXXXX";
        root = mkdtemp(pattern);
        s_log.clear();
        Platform_SetLogSink(Capture);
    }
    void TearDown() override {
        // Cleared so Capture, and with it s_log, is no longer the sink once the test is over.
        Platform_SetLogSink(nullptr);
        fs::remove_all(root);
    }
    // Builds an archive of (name, contents) entries; a name ending in '/' is a folder.
    std::string MakeZip(const std::vector<std::pair<std::string, std::string>>& entries) {
        const std::string path = (root / "test.zip").string();
        int error = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(archive, nullptr);
        for (const auto& [name, data] : entries) {
            if (!name.empty() && name.back() == '/') {
                zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8);
                continue;
            }
            // The final 0 tells libzip not to free the buffer; entries owns the data and outlives
            // zip_close below, which is where libzip reads it.
            zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
            EXPECT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << name;
        }
        EXPECT_EQ(zip_close(archive), 0);
        return path;
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(ZipTest, ExtractsFilesAndMakesTheirFolders) {
    const std::string zip = MakeZip({{"data/", ""}, {"data/level.txt", "level one"}, {"empty.txt", ""}, {"top.bin", std::string("\0\1\2", 3)}});
    const fs::path out = root / "save" / "unpacked";
    // Every entry is counted, the folder and the empty file included, although the empty one
    // produces no file.
    EXPECT_EQ(Command_Unzip(zip.c_str(), out.c_str(), 0, 0, nullptr), 4);
    EXPECT_EQ(Read(out / "data" / "level.txt"), "level one");
    EXPECT_EQ(Read(out / "top.bin"), std::string("\0\1\2", 3));
    EXPECT_FALSE(fs::exists(out / "empty.txt"));  // size 0 writes nothing
    EXPECT_TRUE(fs::is_directory(out / "data"));
}

TEST_F(ZipTest, WritesTheRequestedPathsIntoNameSlots) {
    const std::string zip = MakeZip({{"a.txt", "A"}, {"b.txt", "B"}});
    char names[2][16];
    memset(names, 'x', sizeof names);
    // One slot of 16 characters is asked for, so the first extracted path is written there, cut to
    // 15 characters plus its terminator.
    EXPECT_EQ(Command_Unzip(zip.c_str(), (root / "o").c_str(), 1, 16, &names[0][0]), 2);
    EXPECT_EQ(std::string(names[0]), ((root / "o").string() + "/a.txt").substr(0, 15));
    EXPECT_EQ(names[1][0], 'x');  // only the first slot was asked for
}

TEST_F(ZipTest, MissingArchiveAnswersZeroAndSaysSo) {
    const std::string missing = (root / "missing.zip").string();
    EXPECT_EQ(Command_Unzip(missing.c_str(), (root / "o").c_str(), 0, 0, nullptr), 0);
    ASSERT_FALSE(s_log.empty());
    EXPECT_EQ(s_log.back(), "Unable to open " + missing + " for decompression");
}

TEST_F(ZipTest, EntriesEscapingTheTargetAreSkipped) {
    // Three names climb out of the target or are absolute, and one only contains two dots inside a
    // longer part; all four are counted, but only the last is written.
    const std::string zip = MakeZip({{"../escaped.txt", "bad"},
                                     {"inner/../../escaped2.txt", "bad"},
                                     {"/tmp/absolute_vn_zip.txt", "bad"},
                                     {"ok..name.txt", "good"}});
    const fs::path out = root / "a" / "b";
    EXPECT_EQ(Command_Unzip(zip.c_str(), out.c_str(), 0, 0, nullptr), 4);
    EXPECT_FALSE(fs::exists(root / "a" / "escaped.txt"));
    EXPECT_FALSE(fs::exists(root / "escaped2.txt"));
    EXPECT_FALSE(fs::exists(root / "a" / "escaped2.txt"));
    EXPECT_FALSE(fs::exists(out / "tmp" / "absolute_vn_zip.txt"));
    EXPECT_FALSE(fs::exists("/tmp/absolute_vn_zip.txt"));
    EXPECT_EQ(Read(out / "ok..name.txt"), "good");
}

TEST(ZipNames, SafeNames) {
    struct Case {
        const char* name;
        bool safe;
    } cases[] = {{"a.txt", true}, {"dir/a.txt", true}, {"..a", true}, {"a/..b/c", true},
                 {"", false}, {"/etc/passwd", false}, {"..", false}, {"../x", false}, {"a/../../x", false},
                 {"a\\..\\x", false}, {"a/..", false}};
    // The cases refuse an empty name, an absolute one, and any name with a part that is exactly
    // two dots, with backslash also treated as a separator; two dots inside a longer part are
    // allowed.
    for (const Case& c : cases) EXPECT_EQ(Zip_IsSafeEntryName(c.name), c.safe) << c.name;
}

TEST_F(ZipTest, CorruptArchiveIsRejected) {
    const fs::path bad = root / "bad.zip";
    // The file begins with the zip local-header signature but nothing valid follows, so opening
    // fails and the target folder is never created.
    std::ofstream(bad, std::ios::binary) << "PK\3\4 this is not really a zip archive";
    EXPECT_EQ(Command_Unzip(bad.c_str(), (root / "o").c_str(), 0, 0, nullptr), 0);
    EXPECT_FALSE(fs::exists(root / "o"));
}

}  // namespace

TEST_F(ZipTest, EntriesWhosePathIsTooLongAreSkippedNotCut) {
    const fs::path out = root / "o";
    // Folders of 200 characters: the joined path passes 1023 characters on the
    // fifth, long before the file system's own limit.
    std::string longName;
    // Each round adds 201 characters, so the name is 5 * 201 + 8 = 1013 characters before it is
    // even joined to the output folder.
    for (int i = 0; i < 5; ++i) longName += std::string(200, char('a' + i)) + "/";
    longName += "deep.txt";
    const std::string zip = MakeZip({{longName, "deep"}, {"short.txt", "short"}});
    // Both entries are counted even though the long one is skipped.
    EXPECT_EQ(Command_Unzip(zip.c_str(), out.c_str(), 0, 0, nullptr), 2);
    EXPECT_EQ(Read(out / "short.txt"), "short");
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(out))
        if (entry.is_regular_file()) files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"short.txt"});
    bool logged = false;
    // Any captured line that mentions "too long" shows the skip was logged.
    for (const std::string& line : s_log) logged |= line.find("too long") != std::string::npos;
    EXPECT_TRUE(logged);
}
