/*
 * Drives the script INI builtins by name, plus a few native wrappers, against one current INI file
 * at a time. Open calls parse text into memory, and reads and writes act on that copy. Close
 * returns the file's text and writes it to the save area only when something changed. The fixture
 * points the save and bundle areas at fresh temporary folders and registers the file functions
 * before each test. Teardown closes whatever a test left open and resets the captured error state,
 * so no file or error carries into the next test.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include <sys/stat.h>
#include <string>
#include <vector>

#include "Base/IniFile.h"
#include "BuiltinCall.h"
#include "IO/iPad/LoadSave.h"
#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "ErrorCapture.h"
#include "Function/Function_File.h"
#include "ImageFixture.h"

namespace {

class IniBuiltins : public testing::Test {
protected:
    // Error dialogs are turned off so errors are only recorded. The save and bundle areas point at
    // this test's temporary folders before the file functions are registered.
    void SetUp() override {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        LoadSave_SetDirectories(save.path.c_str(), bundle.path.c_str());
        InitFileFunctions();
    }
    void TearDown() override {
        // Closing here runs before the member folders are destroyed, so a close that writes still
        // finds its save folder.
        IniFile_CloseCurrent();
        Function_Free();
        ResetErrorRoad();
    }
    static SValue Call(const char* name, std::vector<SValue> values) {
        return CallBuiltinNamed(name, std::move(values));
    }
    // A result that is not a string comes back as "<kind N>", so a mismatch shows what was
    // returned; a null string reads as "".
    static std::string Text(const char* name, std::vector<SValue> arguments) {
        SValue r = Call(name, arguments);
        if (r.Kind() != VALUE_STRING) return "<kind " + std::to_string(r.Kind()) + ">";
        return (r.pString && r.pString->text) ? r.pString->text : "";
    }
    // A wrong result kind fails the test but still returns the real field.
    static double Real(const char* name, std::vector<SValue> arguments) {
        SValue r = Call(name, arguments);
        EXPECT_EQ(r.Kind(), VALUE_REAL) << name;
        return r.real;
    }
    static SValue S(const char* text) { return SValue::String(text); }
    static SValue R(double d) { return SValue::Real(d); }
    // Reads the whole file in 512-byte chunks; a file that cannot be opened reads as "<missing>".
    std::string SaveFile(const std::string& name) const {
        std::string bytes;
        FILE* f = fopen((save.path + "/" + name).c_str(), "rb");
        if (!f) return "<missing>";
        char chunk[512];
        size_t got;
        while ((got = fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, got);
        fclose(f);
        return bytes;
    }
    TempFolder save, bundle;
};

}  // namespace

// Each builtin names its own error when no file is open, and none of them stops the game. Reading
// then still yields its default, and closing with nothing open returns "".
TEST_F(IniBuiltins, WithoutAnOpenFileEachReportsItsError) {
    struct Case {
        const char* name;
        std::vector<SValue> args;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"ini_read_string", {S("a"), S("b"), S("c")}, "Trying to read from undefined INI file"},
        {"ini_read_real", {S("a"), S("b"), R(4)}, "Trying to read from undefined INI file"},
        {"ini_key_exists", {S("a"), S("b")}, "Trying to read from undefined INI file"},
        {"ini_section_exists", {S("a")}, "Trying to read from undefined INI file"},
        {"ini_write_string", {S("a"), S("b"), S("c")}, "Trying to write to undefined INI file"},
        {"ini_write_real", {S("a"), S("b"), R(1)}, "Trying to write to undefined INI file"},
        {"ini_key_delete", {S("a"), S("b")}, "Trying to change undefined INI file"},
        {"ini_section_delete", {S("a")}, "Trying to change undefined INI file"},
    };
    for (const Case& c : cases) {
        Code_Error_Reset();
        Call(c.name, c.args);
        EXPECT_NE(LastErrorText().find(c.error), std::string::npos) << c.name << ": " << LastErrorText();
        EXPECT_EQ(Run_PendingRoom, ROOM_NONE) << c.name;  // not fatal
    }
    Code_Error_Reset();
    EXPECT_EQ(Real("ini_read_real", {S("a"), S("b"), R(4)}), 4);
    EXPECT_EQ(ini_read_real_native("a", "b", 6), 6);
    EXPECT_EQ(Text("ini_close", {}), "");
}

TEST_F(IniBuiltins, ReadsWithDefaults) {
    Call("ini_open_from_string", {S("[s]\nname=Ann\nnum=2.5\nbad=abc\n")});
    struct Case {
        const char* key;
        SValue fallback;
        const char* text;
        double real;
    } cases[] = {
        {"name", R(5), "Ann", 0},
        {"num", R(5), "2.5", 2.5},
        {"bad", R(5), "abc", 0},  // not a number reads as 0
        {"missing", R(5), "5", 5},
        {"missing", R(1.5), "1.50", 1.5},
        {"missing", S("x"), "x", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text("ini_read_string", {S("s"), S(c.key), c.fallback}), c.text) << c.key;
        // The string default is passed only to ini_read_string.
        if (c.fallback.Kind() == VALUE_REAL) {
            EXPECT_EQ(Real("ini_read_real", {S("s"), S(c.key), c.fallback}), c.real) << c.key;
        }
    }
    EXPECT_EQ(Real("ini_key_exists", {S("s"), S("name")}), 1);
    EXPECT_EQ(Real("ini_key_exists", {S("s"), S("nope")}), 0);
    EXPECT_EQ(Real("ini_section_exists", {S("s")}), 1);
    EXPECT_EQ(Real("ini_section_exists", {S("t")}), 0);
}

TEST_F(IniBuiltins, WritesGoToTheSaveAreaOnClose) {
    Call("ini_open", {S("game.ini")});
    // A real is stored as text with six decimals: 2 becomes "2.000000".
    Call("ini_write_real", {S("stats"), S("runs"), R(2)});
    ini_write_real_native("stats", "gems", 0.5);
    Call("ini_write_string", {S("opt"), S("lang"), S("en")});
    EXPECT_EQ(Text("ini_read_string", {S("stats"), S("runs"), S("")}), "2.000000");
    EXPECT_EQ(SaveFile("game.ini"), "<missing>");  // only in memory until closed
    const std::string text = Text("ini_close", {});
    // The close writes CRLF lines, quotes each value, and keeps sections in the order they were
    // first written.
    EXPECT_EQ(text, "[stats]\r\nruns=\"2.000000\"\r\ngems=\"0.500000\"\r\n[opt]\r\nlang=\"en\"\r\n");
    EXPECT_EQ(SaveFile("game.ini"), text);
    EXPECT_EQ(IniFile_Current(), nullptr);

    // Reopened from the save area: deleting a key and a whole section marks the file changed, so
    // the reopen below writes it.
    ini_open_native("game.ini");
    EXPECT_EQ(ini_read_real_native("stats", "runs", 0), 2);
    Call("ini_key_delete", {S("stats"), S("runs")});
    Call("ini_section_delete", {S("opt")});
    // Opening the same name again closes (and writes) first.
    Call("ini_open", {S("game.ini")});
    EXPECT_EQ(SaveFile("game.ini"), "[stats]\r\ngems=\"0.500000\"\r\n");
    // An empty name leaves the open file open.
    Call("ini_open", {S("")});
    EXPECT_NE(IniFile_Current(), nullptr);
}

// A save area the game cannot write: every close that has a change to keep
// says once that it failed, naming the file and the system's reason. A folder
// under a regular file cannot be made, even by root.
TEST_F(IniBuiltins, AWriteTheSaveAreaRefusesIsSaidOncePerWrite) {
    save.Write("blocker", "a file, not a folder");
    LoadSave_SetDirectories((save.path + "/blocker/saves").c_str(), bundle.path.c_str());
    LogLines log;
    for (int write = 1; write <= 2; ++write) {
        Call("ini_open", {S("save.ini")});
        Call("ini_write_real", {S("stats"), S("gems"), R(write)});
        Call("ini_close", {});
    }
    // Reading leaves nothing to write and says nothing.
    Call("ini_open", {S("save.ini")});
    Call("ini_close", {});
    // Two changed closes give two log lines naming the full path and the system's reason; the
    // read-only open adds none and raises no script error.
    EXPECT_EQ(log.Count("INI: could not write " + save.path + "/blocker/saves/save.ini: Not a directory"), 2) << log.All();
    EXPECT_EQ(LastErrorText(), "");
}

// A save area without write permission keeps what was saved before whole. Root
// writes into such a folder all the same and skips.
TEST_F(IniBuiltins, AReadOnlySaveAreaKeepsTheOldSaveWhole) {
    const std::string kept = save.path + "/kept";
    // A first save is written while the folder is still writable, so there is an old save to
    // protect.
    ASSERT_EQ(mkdir(kept.c_str(), 0755), 0);
    LoadSave_SetDirectories(kept.c_str(), bundle.path.c_str());
    Call("ini_open", {S("save.ini")});
    Call("ini_write_real", {S("stats"), S("gems"), R(950)});
    Call("ini_close", {});
    const std::string before = SaveFile("kept/save.ini");
    ASSERT_NE(before, "<missing>");
    chmod(kept.c_str(), 0555);
    const std::string probe = kept + "/probe";
    // The probe file shows whether this user ignores folder permissions. The mode is restored
    // before skipping so the temporary folder can still be removed.
    if (FILE* f = fopen(probe.c_str(), "wb")) {
        fclose(f);
        remove(probe.c_str());
        chmod(kept.c_str(), 0755);
        GTEST_SKIP() << "this user writes into read-only folders";
    }
    LogLines log;
    Call("ini_open", {S("save.ini")});
    Call("ini_write_real", {S("stats"), S("gems"), R(1)});
    Call("ini_close", {});
    // The mode is restored before the checks so the folder can be removed whatever they find.
    chmod(kept.c_str(), 0755);
    EXPECT_EQ(log.Count("INI: could not write " + kept + "/save.ini: Permission denied"), 1) << log.All();
    EXPECT_EQ(SaveFile("kept/save.ini"), before);
}

TEST_F(IniBuiltins, FromStringIsNeverWritten) {
    Call("ini_open", {S("a.ini")});
    Call("ini_write_string", {S("s"), S("k"), S("v")});
    // Opening from a string still closes and writes the file opened before it.
    Call("ini_open_from_string", {S("[x]\ny=1\n")});  // closes a.ini, writing it
    EXPECT_EQ(SaveFile("a.ini"), "[s]\r\nk=\"v\"\r\n");
    Call("ini_write_string", {S("x"), S("y"), S("2")});
    // Closing returns the changed text, but no file is written for a file opened from a string.
    EXPECT_EQ(Text("ini_close", {}), "[x]\r\ny=\"2\"\r\n");
}

TEST_F(IniBuiltins, FlushCommandWritesUnchangedFile) {
    bundle.Write("b.ini", "[s]\nk=v\n");
    Call("ini_open", {S("b.ini")});
    // The flush command writes the file at once in the written format, though nothing in it
    // changed, and the copy lands in the save area rather than the bundle.
    Call("ini_write_string", {S("SYSTEM_COMMAND"), S("INI_FILE_FLUSH"), S("NOW")});
    EXPECT_EQ(SaveFile("b.ini"), "[s]\r\nk=\"v\"\r\n");
}
