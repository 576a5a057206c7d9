// The name and directory built-ins and the file group's registration.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "Code/Code_Function.h"
#include "Devize/Devize_CommandLine.h"
#include "FileTestSupport.h"

namespace {

// Function_Find yields each name's index, and the indexes must rise in list order. The names must
// appear in this relative order, though not necessarily next to each other.
TEST_F(FileBuiltins, TheGroupRegistersItsSeventyFiveNamesInOrder) {
    static const char* const kOrder[] = {
        "file_bin_open", "file_bin_rewrite", "file_bin_close", "file_bin_position", "file_bin_size", "file_bin_seek",
        "file_bin_read_byte", "file_bin_write_byte", "file_text_open_from_string", "file_text_open_read",
        "file_text_open_write", "file_text_open_append", "file_text_close", "file_text_read_string",
        "file_text_read_real", "file_text_readln", "file_text_eof", "file_text_eoln", "file_text_write_string",
        "file_text_write_real", "file_text_writeln", "file_open_read", "file_open_write", "file_open_append",
        "file_close", "file_read_string", "file_read_real", "file_readln", "file_eof", "file_write_string",
        "file_write_real", "file_writeln", "file_exists", "file_delete", "file_rename", "file_copy",
        "directory_exists", "directory_create", "directory_destroy", "file_find_first", "file_find_next",
        "file_find_close", "file_attributes", "filename_name", "filename_path", "filename_dir", "filename_drive",
        "filename_ext", "filename_change_ext", "execute_program", "execute_shell", "parameter_count",
        "parameter_string", "environment_get_variable", "ini_open_from_string", "ini_open", "ini_close",
        "ini_read_string", "ini_read_real", "ini_write_string", "ini_write_real", "ini_key_exists",
        "ini_section_exists", "ini_key_delete", "ini_section_delete", "http_post_string", "http_get",
        "http_get_file", "http_request", "http_get_request_crossorigin", "http_set_request_crossorigin",
        "json_encode", "json_decode", "zip_unzip", "load_csv"};
    // This guards the list against drifting from the count in the test's name.
    ASSERT_EQ(std::size(kOrder), 75u);
    int previous = -1;
    for (const char* name : kOrder) {
        int index = -1;
        ASSERT_TRUE(Function_Find(name, &index)) << name;
        EXPECT_GT(index, previous) << name;
        previous = index;
    }
    // A URL of another scheme starts nothing.
    EXPECT_EQ(Real("http_get", {S("ftp://localhost/")}), -1);
}

// Notable cases: filename_ext cuts at the last dot even across a separator ("dir.old/file" gives
// ".old/file"). filename_change_ext replaces an extension with the new text as given ("picjpg"),
// but supplies the dot when the name had none. filename_path keeps the trailing separator, while
// filename_dir drops it. Both '/' and '\\' count as separators.
TEST_F(FileBuiltins, NameSplits) {
    struct Case {
        const char* builtin;
        const char* name;
        const char* extension;  // filename_change_ext only
        const char* expected;
    } cases[] = {
        {"filename_name", "dir/sub\\file.txt", nullptr, "file.txt"},
        {"filename_name", "plain", nullptr, "plain"},
        {"filename_ext", "dir.old/file", nullptr, ".old/file"},
        {"filename_ext", "file", nullptr, ""},
        {"filename_ext", "a.tar.gz", nullptr, ".gz"},
        {"filename_change_ext", "pic.png", ".jpg", "pic.jpg"},
        {"filename_change_ext", "pic.png", "jpg", "picjpg"},
        {"filename_change_ext", "pic", "jpg", "pic.jpg"},
        {"filename_change_ext", "pic", ".jpg", "pic.jpg"},
        {"filename_change_ext", "pic", "", "pic"},
        {"filename_path", "saves/game.dat", nullptr, "saves/"},
        {"filename_dir", "saves/game.dat", nullptr, "saves"},
        {"filename_dir", "a\\b\\c", nullptr, "a\\b"},
        {"filename_path", "nowhere.dat", nullptr, ""},
        {"filename_path", "/top", nullptr, ""},
        {"filename_drive", "a/b", nullptr, "a/b"},
        {"filename_name", "", nullptr, ""},
    };
    for (const Case& c : cases) {
        // A null extension selects the one-argument call.
        const std::string got = c.extension ? Text(c.builtin, {S(c.name), S(c.extension)}) : Text(c.builtin, {S(c.name)});
        EXPECT_EQ(got, c.expected) << c.builtin << "(" << c.name << ")";
    }
    // A bare name of a file in the save area gives the save area's full path.
    Put(SaveFile("game.dat"), "x");
    // A bare name that exists in the save area resolves to the save area's full path, with a
    // trailing slash for filename_path and without one for filename_dir.
    EXPECT_EQ(Text("filename_path", {S("game.dat")}), save.path + "/");
    EXPECT_EQ(Text("filename_dir", {S("game.dat")}), save.path);
}

TEST_F(FileBuiltins, ExistenceDeletionRenamingAndCopying) {
    Put(SaveFile("s.txt"), "save");
    Put(BundleFile("b.txt"), "bundle");
    struct Case {
        const char* name;
        double exists;
    } exists[] = {{"s.txt", 1}, {"b.txt", 1}, {"none.txt", 0}, {"", 0}};
    for (const Case& c : exists) EXPECT_EQ(Real("file_exists", {S(c.name)}), c.exists) << c.name;
    // file_attributes gives 0 for the save-area file with a second argument of 0.
    EXPECT_EQ(Real("file_attributes", {S("s.txt"), R(0)}), 0);

    // Bundle files are never deleted.
    EXPECT_EQ(Real("file_delete", {S("b.txt")}), 0);
    EXPECT_EQ(Get(BundleFile("b.txt")), "bundle");

    // A copy of a bundle-only file lands in the save area.
    EXPECT_EQ(Real("file_copy", {S("b.txt"), S("copies/b2.txt")}), 0);
    EXPECT_EQ(Get(SaveFile("copies/b2.txt")), "bundle");
    LogLines log;
    EXPECT_EQ(Real("file_copy", {S("none.txt"), S("x.txt")}), -1);
    EXPECT_EQ(log.Count("Unable to open source file none.txt"), 1);

    EXPECT_EQ(Real("file_rename", {S("s.txt"), S("t.txt")}), 1);
    EXPECT_EQ(Get(SaveFile("t.txt")), "save");
    // Renaming a bundle-only file returns an undefined value instead of a real.
    EXPECT_EQ(Call("file_rename", {S("b.txt"), S("c.txt")}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Real("file_delete", {S("t.txt")}), 1);
    EXPECT_EQ(Real("file_exists", {S("t.txt")}), 0);
}

TEST_F(FileBuiltins, Directories) {
    // directory_create builds all three nested levels in one call and returns 1 again when they
    // already exist. A folder that exists only in the bundle also counts as existing.
    EXPECT_EQ(Real("directory_exists", {S("a/b/c")}), 0);
    EXPECT_EQ(Real("directory_create", {S("a/b/c")}), 1);
    struct stat info;
    EXPECT_EQ(stat(SaveFile("a/b/c").c_str(), &info), 0);
    EXPECT_EQ(Real("directory_create", {S("a/b/c")}), 1);
    EXPECT_EQ(Real("directory_exists", {S("a/b")}), 1);
    std::filesystem::create_directories(BundleFile("shipped"));
    EXPECT_EQ(Real("directory_exists", {S("shipped")}), 1);
    // Names past the path limit make nothing and overflow nothing.
    const std::string tooLong(3000, 'd');
    EXPECT_EQ(Real("directory_create", {S(tooLong.c_str())}), 0);
    EXPECT_EQ(Real("directory_exists", {S(tooLong.c_str())}), 0);
    EXPECT_EQ(Real("file_exists", {S(tooLong.c_str())}), 0);
}

// Results list save-area names first, then bundle names. The a.txt present in both places appears
// once. Masks support '*', '?' and bracket classes, and the empty mask and a lone '[' match
// nothing.
TEST_F(FileBuiltins, FileSearchGoesThroughTheSaveAreaThenTheBundle) {
    Put(SaveFile("a.txt"), "");
    Put(SaveFile("z.dat"), "");
    Put(BundleFile("a.txt"), "");
    Put(BundleFile("b.txt"), "");
    struct Case {
        const char* mask;
        std::vector<std::string> names;
    } cases[] = {
        {"*.txt", {"a.txt", "b.txt"}},
        {"*", {"a.txt", "z.dat", "b.txt"}},
        {"[ab].txt", {"a.txt", "b.txt"}},
        {"?.dat", {"z.dat"}},
        {"*.none", {}},
        {"", {}},
        {"[", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        // The loop ends at the first empty name, which marks the end of the search.
        for (std::string name = Text("file_find_first", {S(c.mask), R(0)}); !name.empty();
             name = Text("file_find_next", {}))
            got.push_back(name);
        EXPECT_EQ(got, c.names) << c.mask;
        // After the last name, empty strings until a new search.
        EXPECT_EQ(Text("file_find_next", {}), "");
        EXPECT_EQ(Text("file_find_next", {}), "");
        Call("file_find_close", {});
        EXPECT_EQ(Text("file_find_next", {}), "");
    }
    const std::string tooLong(3000, '*');
    // A 3,000-character mask finds nothing.
    EXPECT_EQ(Text("file_find_first", {S(tooLong.c_str()), R(0)}), "");
}

TEST_F(FileBuiltins, ARunnerStartForgetsTheSearchOfTheRunBefore) {
    Put(SaveFile("a.txt"), "");
    Put(SaveFile("b.txt"), "");
    EXPECT_EQ(Text("file_find_first", {S("*.txt"), R(0)}), "a.txt");
    // FileName_Init drops the search in progress, so the next call gives "" and a new search
    // restarts from a.txt.
    FileName_Init();  // a restart in place
    EXPECT_EQ(Text("file_find_next", {}), "");
    EXPECT_EQ(Text("file_find_first", {S("*.txt"), R(0)}), "a.txt");
    EXPECT_EQ(Text("file_find_next", {}), "b.txt");
}

TEST_F(FileBuiltins, ProgramsParametersAndEnvironment) {
    LogLines log;
    // Both execute built-ins return -1 and log one "Cannot execute" line naming the program.
    EXPECT_EQ(Real("execute_shell", {S("ls"), S("-l")}), -1);
    EXPECT_EQ(Real("execute_program", {S("game"), S(""), R(1)}), -1);
    EXPECT_EQ(log.Count("Cannot execute ls"), 1);
    EXPECT_EQ(log.Count("Cannot execute game"), 1);

    const std::vector<std::string> kept = g_Startup.arguments;
    g_Startup.arguments = {"runner", "-game", "x.ios"};
    EXPECT_EQ(Real("parameter_count", {}), 3);
    struct Case {
        int n;
        const char* expected;
    } cases[] = {{0, "runner"}, {2, "x.ios"}, {3, ""}, {-1, ""}};
    for (const Case& c : cases) EXPECT_EQ(Text("parameter_string", {R(c.n)}), c.expected) << c.n;
    g_Startup.arguments = kept;

    // setenv and unsetenv are POSIX calls. Once unset, the variable reads as "".
    setenv("VN_FILE_TEST", "value", 1);
    EXPECT_EQ(Text("environment_get_variable", {S("VN_FILE_TEST")}), "value");
    unsetenv("VN_FILE_TEST");
    EXPECT_EQ(Text("environment_get_variable", {S("VN_FILE_TEST")}), "");
}

}  // namespace
