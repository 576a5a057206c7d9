/*
 * Tests the load/save layer's path building and file access against two temporary folders: a save
 * area, and a bundle with a games/ folder inside it that serves as the working folder. Both are
 * set through LoadSave_SetDirectories and LoadSave_SetWorkingDirectory. Save paths keep the name's
 * spelling under the save area. Bundle paths are lower-cased, have spaces turned into underscores
 * and sit under the working folder. Both kinds of path turn backslashes into slashes and collapse
 * ".", ".." and doubled slashes. Each test builds a Folders value first, because the path calls
 * read the folders it sets. The file tests then write fixtures with Put and check existence,
 * reading, deleting and writing, including writes that fail.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "Base/LoadSave_File.h"
#include "FullDisk.h"
#include "IO/iPad/LoadSave.h"
#include "ImageFixture.h"
#include "Platform/MemoryManager.h"
#include "Variable/Variable_Global.h"

namespace {

// Writes bytes to path as a test fixture, creating its parent folders first. A failed ASSERT here
// returns only from this helper, not from the calling test, as gtest's fatal assertions do in a
// void function.
void Put(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(CreateDirectoryForFile(path.c_str()));
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// Runs LoadSave_MakeSavePath into a kLoadSavePathMax buffer and returns its text, writing the
// result code to *result when asked. The failure cases expect an empty string, so a failing call
// has to leave out empty.
std::string SavePath(const char* name, int* result = nullptr) {
    char out[kLoadSavePathMax];
    int r = LoadSave_MakeSavePath(out, sizeof out, name);
    if (result) *result = r;
    return out;
}

// Does for bundle paths what SavePath does for save paths. A name with no bundle path comes back
// empty with result 0, as the "/tmp/x.bin" case shows.
std::string BundlePath(const char* name, int* result = nullptr) {
    char out[kLoadSavePathMax];
    int r = LoadSave_MakeBundlePath(out, sizeof out, name);
    if (result) *result = r;
    return out;
}

// A save area, a bundle and, inside the bundle, the game's working folder.
struct Folders {
    // sv and bd are the two temporary folders with a trailing slash, so expected paths can be
    // built by plain concatenation. wd is the games/ folder inside the bundle.
    TempFolder save, bundle;
    std::string sv, bd, wd;
    Folders() {
        sv = save.path + "/";
        bd = bundle.path + "/";
        wd = bd + "games/";
        // games/ is made inside the bundle and set as the working folder, so bundle names in the
        // tests below resolve to wd plus the lower-cased name.
        mkdir(wd.c_str(), 0755);
        LoadSave_SetDirectories(save.path.c_str(), bundle.path.c_str());
        LoadSave_SetWorkingDirectory(wd.c_str());
    }
    // Only the working directory is cleared, so the value set here does not carry into the next
    // test; the save and bundle folders stay set.
    ~Folders() { LoadSave_SetWorkingDirectory(nullptr); }
};

}  // namespace

// Each name is resolved both ways. For example, "Scores/My File.TXT" gives f.sv plus the name
// unchanged, and f.wd + "scores/my_file.txt". A name already under wd loses that prefix for
// saving. A name elsewhere in the bundle keeps its absolute path for saving, but is taken relative
// to the bundle for reading. An absolute path outside both folders has no bundle path.
TEST(LoadSavePaths, SaveAndBundleRules) {
    Folders f;
    struct Case {
        std::string name, save, bundle;
    } cases[] = {
        {"Scores/My File.TXT", f.sv + "Scores/My File.TXT", f.wd + "scores/my_file.txt"},
        {f.wd + "Level1.DAT", f.sv + "Level1.DAT", f.wd + "level1.dat"},
        {f.bd + "Extra/A B.png", f.bd + "Extra/A B.png", f.wd + "extra/a_b.png"},
        {"/tmp/x.bin", "/tmp/x.bin", ""},
        {"dir\\sub\\f.ini", f.sv + "dir/sub/f.ini", f.wd + "dir/sub/f.ini"},
        {"a/./b//c.txt", f.sv + "a/b/c.txt", f.wd + "a/b/c.txt"},
        {"a/../b.txt", f.sv + "b.txt", f.wd + "b.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // r starts at 1, so a call that never writes its result code fails the check against 0.
        int r = 1;
        EXPECT_EQ(SavePath(c.name.c_str(), &r), c.save);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(BundlePath(c.name.c_str(), &r), c.bundle);
        EXPECT_EQ(r, 0);
    }
}

// With an empty working directory, bundle names resolve under the bundle root, still lower-cased
// with underscores; save paths do not change.
TEST(LoadSavePaths, NoWorkingDirectoryLooksInTheBundle) {
    Folders f;
    LoadSave_SetWorkingDirectory("");
    EXPECT_EQ(BundlePath("Sub/A B.TXT"), f.bd + "sub/a_b.txt");
    EXPECT_EQ(BundlePath((f.bd + "X.PNG").c_str()), f.bd + "x.png");
    EXPECT_EQ(SavePath("Sub/A B.TXT"), f.sv + "Sub/A B.TXT");
}

// A game named by a path relative to the current folder ("-game games/game.ios")
// finds its bundle files in its own folder, not under an empty name.
TEST(LoadSavePaths, ARelativeGamePathFindsItsBundleFiles) {
    Folders f;
    LoadSave_SetWorkingDirectory(nullptr);  // the folder of the game's path
    char previous[4096];
    // The game path is relative, so the current folder is switched to the bundle before the
    // working directory is set from it, and restored afterwards.
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(f.bundle.path.c_str()), 0);
    // Any working directory left from before is freed first; it is freed again at the end so none
    // carries over.
    Variable_FreeWorkingDirectory();
    Variable_InitWorkingDirectory("games/game.ios");
    // Both names land in games/, the folder of the game file, and the second shows the
    // lower-casing.
    EXPECT_EQ(BundlePath("audiogroup1.dat"), f.wd + "audiogroup1.dat");
    EXPECT_EQ(BundlePath("Language.INI"), f.wd + "language.ini");
    Variable_FreeWorkingDirectory();
    EXPECT_EQ(chdir(previous), 0);
}

// The save-side path, existence, read and delete calls refuse every name here. The bundle side
// refuses only the null and the over-long names, since ".." there stays inside the bundle.
TEST(LoadSavePaths, UnsafeOrMissingNamesFailCleanly) {
    Folders f;
    // Longer than kLoadSavePathMax, so no path buffer of that size can hold it.
    std::string tooLong(kLoadSavePathMax + 10, 'a');
    struct Case {
        const char* name;
        bool saveFails, bundleFails;
    } cases[] = {
        {nullptr, true, true},
        {"../escape.txt", true, false},
        {"a/../../escape.txt", true, false},
        {"..\\escape.txt", true, false},
        {tooLong.c_str(), true, true},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE needs text, so a null name gets a label and long names are cut to 40
        // characters.
        SCOPED_TRACE(c.name ? std::string(c.name).substr(0, 40) : "null");
        int r = 0;
        std::string save = SavePath(c.name, &r);
        EXPECT_EQ(r, c.saveFails ? -1 : 0);
        if (c.saveFails) {
            EXPECT_EQ(save, "");
        }
        std::string bundle = BundlePath(c.name, &r);
        EXPECT_EQ(r, c.bundleFails ? -1 : 0);
        if (c.bundleFails) {
            EXPECT_EQ(bundle, "");
        }
        EXPECT_FALSE(LoadSave_SaveFileExists(c.name));
        EXPECT_EQ(LoadSave_ReadSaveFile(c.name, nullptr), nullptr);
        EXPECT_FALSE(LoadSave_DeleteFile(c.name));
    }
    // ".." inside the bundle stays in the bundle: it names the bundle itself.
    EXPECT_EQ(BundlePath("../Top.txt"), f.wd + "top.txt");
    // A destination too small for the path is left empty.
    char small[8] = "x";
    // small starts as "x", so a zero first byte shows the failing call cleared it.
    EXPECT_EQ(LoadSave_MakeSavePath(small, sizeof small, "name.txt"), -1);
    EXPECT_EQ(small[0], 0);
}

// Reads come from the save area when the case marks the file as there, else from the bundle.
// "Level.DAT" finds the lower-cased level.dat in the bundle, while "Mixed.TTF" has no lower-case
// copy and is found by its name as given.
TEST(LoadSaveFiles, ReadWithFallbackAndExistence) {
    Folders f;
    Put(f.wd + "level.dat", "bundle");
    Put(f.wd + "Mixed.TTF", "capitals");
    Put(f.sv + "only.txt", "saved");
    struct Case {
        const char* name;
        bool inSave, inBundle;
        const char* content;  // what the save area, else the bundle, gives
    } cases[] = {
        {"Level.DAT", false, true, "bundle"},
        {"Mixed.TTF", false, true, "capitals"},  // no lower-case copy: name as given
        {"only.txt", true, false, "saved"},
        {"absent.txt", false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadSave_SaveFileExists(c.name), c.inSave);
        EXPECT_EQ(LoadSave_BundleFileExists(c.name), c.inBundle);
        EXPECT_EQ(LoadSave_FileExists(c.name), c.inSave || c.inBundle);
        // size starts at 99, so the absent case shows that a failed read sets it to 0.
        size_t size = 99;
        uint8_t* data = c.inSave ? LoadSave_ReadSaveFile(c.name, &size) : LoadSave_ReadBundleFile(c.name, &size);
        if (!c.content) {
            EXPECT_EQ(data, nullptr);
            EXPECT_EQ(size, 0u);
            continue;
        }
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), c.content);
        // A zero byte follows the data, one past size, so read buffers can also be used as C
        // strings.
        EXPECT_EQ(data[size], 0);
        // Buffers from the read calls are released with MemoryManager::Free.
        MemoryManager::Free(data);
    }
    // A file written by the game hides the bundle's.
    Put(f.sv + "level.dat", "mine");
    EXPECT_TRUE(LoadSave_SaveFileExists("level.dat"));
}

// An empty file still reads to a non-null buffer holding just the ending zero. A folder counts as
// no file. Deleting works once and then reports false.
TEST(LoadSaveFiles, EmptyFileFolderAndDelete) {
    Folders f;
    Put(f.sv + "empty.bin", "");
    size_t size = 99;
    uint8_t* data = LoadSave_ReadSaveFile("empty.bin", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(data[0], 0);
    MemoryManager::Free(data);

    mkdir((f.sv + "folder").c_str(), 0755);
    EXPECT_FALSE(LoadSave_SaveFileExists("folder"));
    EXPECT_EQ(LoadSave_ReadSaveFile("folder", nullptr), nullptr);

    EXPECT_TRUE(LoadSave_DeleteFile("empty.bin"));
    EXPECT_FALSE(LoadSave_SaveFileExists("empty.bin"));
    EXPECT_FALSE(LoadSave_DeleteFile("empty.bin"));
}

TEST(LoadSaveFiles, WritingCreatesFoldersInTheSaveArea) {
    Folders f;
    // LoadSave_WriteFile takes the full path that SavePath builds, and it creates a/b itself,
    // which stat then confirms.
    std::string path = SavePath("a/b/c.txt");
    ASSERT_TRUE(LoadSave_WriteFile(path.c_str(), "abc", 3));
    struct stat info;
    EXPECT_EQ(stat((f.sv + "a/b").c_str(), &info), 0);
    size_t size = 0;
    uint8_t* data = LoadSave_ReadSaveFile("a/b/c.txt", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "abc");
    MemoryManager::Free(data);
}

// A write that cannot finish leaves the old file as it was and nothing beside
// it, and errno says why, for the caller to tell the player.
TEST(LoadSaveFiles, AFailedWriteKeepsTheOldFileAndLeavesTheReasonInErrno) {
    // Two regular files are put in the save area: kept.bin and blocker. After each failing case
    // the area must still hold exactly those two, with kept.bin unchanged.
    Folders f;
    Put(f.sv + "kept.bin", "old bytes");
    Put(f.sv + "blocker", "a file, not a folder");
    // Each case gives its trace label, the path to write, whether the disk should act full, and
    // the errno expected.
    const struct {
        const char* name;
        std::string path;
        bool full;
        int reason;
    } cases[] = {
        {"a full disk", f.sv + "kept.bin", true, EFBIG},
        {"a folder under a file", f.sv + "blocker/kept.bin", false, ENOTDIR},
        {"no name", "", false, EINVAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        errno = 0;
        bool written = true;
        int reason = 0;
        {
            // The FullDisk value exists only inside this block, so the full-disk condition ends
            // before kept.bin is read back.
            std::optional<FullDisk> disk;
            if (c.full) disk.emplace();
            written = LoadSave_WriteFile(c.path.c_str(), "new bytes, longer than the old", 30);
            // errno is copied straight after the write, before anything later, such as the read
            // below, can change it.
            reason = errno;
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(reason, c.reason) << strerror(reason);
        size_t size = 0;
        uint8_t* data = LoadSave_ReadSaveFile("kept.bin", &size);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "old bytes");
        MemoryManager::Free(data);
        int files = 0;
        // Only regular files at the top of the save area are counted; a third one would be left
        // over from the failed write.
        for (const auto& entry : std::filesystem::directory_iterator(f.save.path)) files += entry.is_regular_file() ? 1 : 0;
        EXPECT_EQ(files, 2) << "a temporary file was left behind";
    }
}
