// load_csv and zip_unzip through the built-in table, as compiled code calls them.
#include <gtest/gtest.h>
#include <zip.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "IO/iPad/LoadSave.h"
#include "Function/Function_Data_Structures.h"
#include "Function/Function_File.h"
#include "ImageFixture.h"
#include "../Function/StringCall.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsGrid.h"

namespace {

// Fixture that points the load/save layer at two fresh temporary folders, a writable save area and
// a bundle, and registers the file and ds built-ins that each test calls through the parent's Real
// and S helpers.
class CsvBuiltins : public BuiltinCalls {
protected:
    TempFolder save;
    TempFolder bundle;
    void SetUp() override {
        BuiltinCalls::SetUp();
        InitFileFunctions();
        InitDSFunctions();
        // The directories are set after the function tables, so every built-in call in a test
        // resolves file names against these two folders.
        LoadSave_SetDirectories(save.path.c_str(), bundle.path.c_str());
    }
    void TearDown() override {
        // Grids made by load_csv are freed here, before the base teardown, so their ids and the
        // live count never carry into the next test.
        Ds_FreeAll();
        BuiltinCalls::TearDown();
    }
    // Rows joined by '/', cells by '|'.
    static std::string Picture(int32_t id) {
        // A missing id, such as the -1 a refused load returns, renders as "<no grid>", so a failed
        // load shows up in the expectation instead of crashing.
        const CDsGrid* g = DsGrid_Find(id);
        if (!g) return "<no grid>";
        std::string out;
        for (int y = 0; y < g->Height(); ++y) {
            if (y) out += '/';
            for (int x = 0; x < g->Width(); ++x) {
                if (x) out += '|';
                const SValue& v = g->Cell(x, y);
                // Any non-string cell renders as '#', so an unfilled cell stands apart from an
                // empty string; a string with no text renders as nothing.
                out += v.Kind() == VALUE_STRING ? (v.pString && v.pString->text ? v.pString->text : "") : "#";
            }
        }
        return out;
    }
};

}  // namespace

TEST_F(CsvBuiltins, ReadsLinesAndFields) {
    // The second case shows that a trailing newline adds a row whose first cell is an empty string
    // and whose second stays non-string, while the CRLF case ends without one; the fifth shows
    // that the width comes from the first line, so the extra "e" is dropped.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"a,b\nc,d", "a|b/c|d"},
        {"a,b\nc,d\n", "a|b/c|d/|#"},
        {"a,b\r\nc,d\r\n", "a|b/c|d"},
        {"\"x,y\",z\n\"say \"\"hi\"\"\",w", "x,y|z/say \"hi\"|w"},
        {"a,b\nc,d,e", "a|b/c|d"},
        {"one", "one"},
    };
    for (const Case& c : cases) {
        save.Write("t.csv", c.text);
        const double id = Real("load_csv", {S("t.csv")});
        EXPECT_EQ(Picture(static_cast<int32_t>(id)), c.expected) << c.text;
    }
}

// A wide first line over thousands of empty lines sizes a grid far beyond
// anything the text fills: refused, and no grid is left behind. A sparse but
// sane text still loads.
TEST_F(CsvBuiltins, RefusesAGridTheTextCannotFill) {
    const int32_t before = DsGrid_CountLive();
    // 4000 commas make 4001 columns and 8000 newlines make 8001 rows: over 32 million cells from
    // 12,000 bytes.
    save.Write("wide.csv", std::string(4000, ',') + std::string(8000, '\n'));
    EXPECT_EQ(Real("load_csv", {S("wide.csv")}), -1);
    EXPECT_EQ(DsGrid_CountLive(), before);

    // One hundred columns by 1001 rows is 100,100 cells from 2,389 bytes, and this one is expected
    // to load.
    std::string sparse = "c0";
    for (int i = 1; i < 100; ++i) sparse += ",c" + std::to_string(i);
    for (int i = 0; i < 1000; ++i) sparse += "\nx";
    save.Write("sparse.csv", sparse);
    const double id = Real("load_csv", {S("sparse.csv")});
    ASSERT_GE(id, 0);
    EXPECT_EQ(DsGrid_Find(int32_t(id))->Width(), 100);
    EXPECT_EQ(DsGrid_Find(int32_t(id))->Height(), 1001);
}

TEST_F(CsvBuiltins, LooksInTheBundleAndFailsCleanly) {
    // The file exists only in the bundle, so this load shows that load_csv looks there when the
    // save area lacks the name.
    bundle.Write("b.csv", "1,2");
    EXPECT_EQ(Picture(static_cast<int32_t>(Real("load_csv", {S("b.csv")}))), "1|2");
    const int32_t before = DsGrid_CountLive();
    EXPECT_EQ(Real("load_csv", {S("missing.csv")}), -1);
    save.Write("empty.csv", "");
    // An empty file is refused like a missing one: -1, no grid left, and no error text.
    EXPECT_EQ(Real("load_csv", {S("empty.csv")}), -1);
    EXPECT_EQ(DsGrid_CountLive(), before);
    EXPECT_EQ(LastErrorText(), "");
    // Only a non-string argument raises an error message.
    EXPECT_EQ(Real("load_csv", {R(3)}), -1);
    EXPECT_NE(LastErrorText().find("load_csv - parameter should be a filename"), std::string::npos);
}

TEST_F(CsvBuiltins, UnzipsIntoTheSaveArea) {
    // A missing archive yields a count of 0 entries rather than an error.
    EXPECT_EQ(Real("zip_unzip", {S("missing.zip"), S("out")}), 0);

    const std::string path = bundle.path + "/pack.zip";
    int error = 0;
    // The archive goes into the bundle, while extraction lands in the save area under "out".
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    zip_dir_add(archive, "dir/", ZIP_FL_ENC_UTF_8);
    const std::string one = "first", two = "second";
    // With freep 0, libzip neither frees these buffers nor reads them before zip_close, so one and
    // two must outlive that call.
    zip_file_add(archive, "dir/one.txt", zip_source_buffer(archive, one.data(), one.size(), 0), ZIP_FL_ENC_UTF_8);
    zip_file_add(archive, "two.txt", zip_source_buffer(archive, two.data(), two.size(), 0), ZIP_FL_ENC_UTF_8);
    ASSERT_EQ(zip_close(archive), 0);

    // Three entries: the explicit "dir/" directory plus the two files, with dir/one.txt recreated
    // under out/dir.
    EXPECT_EQ(Real("zip_unzip", {S("pack.zip"), S("out")}), 3);
    std::ifstream in(save.path + "/out/dir/one.txt");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "first");
    std::ifstream in2(save.path + "/out/two.txt");
    std::stringstream text2;
    text2 << in2.rdbuf();
    EXPECT_EQ(text2.str(), "second");
}

TEST_F(CsvBuiltins, AnUnzipTargetThatDoesNotResolveWritesNothing) {
    // The entry's name is this test's own, so a write beside the file
    // system's root (the target path left empty) would be found there.
    const std::string entry = "vn_unzip_target_" + std::to_string(getpid()) + ".txt";
    // Here the archive sits in the save area, not the bundle, so zip_unzip also finds archives
    // there.
    const std::string path = save.path + "/pack.zip";
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    const std::string body = "body";
    zip_file_add(archive, entry.c_str(), zip_source_buffer(archive, body.data(), body.size(), 0), ZIP_FL_ENC_UTF_8);
    ASSERT_EQ(zip_close(archive), 0);

    // Above the save area, and past the path limit: the entry still counts.
    for (const std::string& target : {std::string("../.."), std::string(3000, 't')}) {
        EXPECT_EQ(Real("zip_unzip", {S("pack.zip"), S(target.c_str())}), 1) << target.size();
        // An empty resolved target would put the file at the root, so its absence there shows that
        // each refused target wrote nothing.
        EXPECT_FALSE(std::filesystem::exists("/" + entry)) << target.size();
    }
    // A plain relative target resolves under the save area, and the entry lands there.
    EXPECT_EQ(Real("zip_unzip", {S("pack.zip"), S("fine")}), 1);
    EXPECT_TRUE(std::filesystem::exists(save.path + "/fine/" + entry));
}
