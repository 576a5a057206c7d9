// Extension packages: the EXTN chunk, preparation, lookup by name and the
// initialisation and finalisation passes.
#include <string>
#include <vector>

#include "Code/Code_Function.h"
#include "Code/Code_Main.h"
#include "Extension/Extension_Class.h"
#include "ExtensionTestSupport.h"
#include "Script/Script_Main.h"

using namespace vntools;

namespace {

// Each call made by the script stub and the native Recorder methods is appended here in order. The
// passes fixture clears it in SetUp, and tests clear it between passes, so each expectation sees
// only its own calls.
std::vector<std::string> g_calls;

ExtensionFunctionDef Function(const std::string& name, int32_t id, std::vector<int32_t> types = {}) {
    return ExtensionFunctionDef{name, id, 11, 2, name, std::move(types)};
}

// The init and final names default to empty strings, not nullopt. An empty string loads as "" and
// a nullopt loads as a null name, as the analytics test and the sixteen-types test show. Every
// file made here has kind 4.
ExtensionFileDef File(const std::string& name, std::vector<std::optional<ExtensionFunctionDef>> functions,
                      std::optional<std::string> init = std::string(), std::optional<std::string> final = std::string()) {
    return ExtensionFileDef{name, std::move(init), std::move(final), 4, std::move(functions)};
}

TEST_F(ExtensionTest, LoadsTheGamesAnalyticsPackage) {
    ArchiveWriter w;
    w.AddExtension(AnalyticsPackage());
    FixtureArchive a(w);
    LoadAndPrepare(a);

    ASSERT_EQ(Extension_Number(), 1);
    const CExtension* package = Extension_Get(0);
    ASSERT_NE(package, nullptr);
    EXPECT_STREQ(package->name.Get(), "GoogleAnalyticsExt");
    EXPECT_STREQ(package->className.Get(), "GoogleAnalyticsExt");
    EXPECT_STREQ(package->folderName.Get(), "");
    ASSERT_EQ(package->GetFileCount(), 1);
    const CExtensionFile* file = package->GetFile(0);
    EXPECT_STREQ(file->fileName.Get(), "GoogleAnalyticsExt.ext");
    EXPECT_EQ(file->kind, 4);
    EXPECT_STREQ(file->initName.Get(), "");
    EXPECT_STREQ(file->finalName.Get(), "");
    ASSERT_EQ(file->GetFunctionCount(), 4);
    // An index past the last file gives nullptr rather than failing.
    EXPECT_EQ(package->GetFile(1), nullptr);

    // GetFunction takes an index within the file, not an id.
    const CExtensionFunction* sendEventExt = file->GetFunction(3);
    EXPECT_STREQ(sendEventExt->externalName.Get(), "GoogleAnalytics_SendEventExt");
    EXPECT_EQ(sendEventExt->argumentCount, 4);
    EXPECT_EQ(sendEventExt->GetArgumentType(2), EXTENSION_TYPE_STRING);
    EXPECT_EQ(sendEventExt->GetArgumentType(3), EXTENSION_TYPE_REAL);
    EXPECT_EQ(sendEventExt->resultType, EXTENSION_TYPE_REAL);
    EXPECT_EQ(sendEventExt->package, package);

    EXPECT_EQ(Extension_HighestId(), 4);
    EXPECT_EQ(Extension_FindFunction("GoogleAnalytics_SendEvent"), 3);
    EXPECT_EQ(Extension_FindFunction("googleanalytics_sendevent"), -1);
    // Ids and file positions differ: the function with id 3 sits at index 2 of the file.
    EXPECT_EQ(Extension_GetFunction(3), file->GetFunction(2));
    // Call kinds exist for ids 1 to Extension_HighestId (4 here). Id 0 and anything above the
    // highest id report EXTENSION_CALL_NONE.
    for (int id = 1; id <= 4; ++id) EXPECT_EQ(Extension_GetCallKind(id), EXTENSION_CALL_PLATFORM) << id;
    EXPECT_EQ(Extension_GetCallKind(0), EXTENSION_CALL_NONE);
    EXPECT_EQ(Extension_GetCallKind(5), EXTENSION_CALL_NONE);

    int index = -1;
    ASSERT_TRUE(Function_Find("GoogleAnalytics_SendScreenView", &index));
    // The built-in lookup places extension functions at FUNCTION_EXTENSION_BASE plus an offset. In
    // the lookup-order test that offset equals the id Extension_FindFunction returns ("shared"
    // gives 2 both ways).
    EXPECT_EQ(index, FUNCTION_EXTENSION_BASE + 2);
    // Nothing to initialise: the names are empty.
    EXPECT_TRUE(Extension_CallInitFunctions());
    EXPECT_TRUE(Extension_CallFinalFunctions());
    EXPECT_EQ(ShownError(), "");
}

TEST_F(ExtensionTest, AnArchiveWithoutPackages) {
    ArchiveWriter w;
    w.UseListChunk("EXTN");
    FixtureArchive a(w);
    LoadAndPrepare(a);
    EXPECT_EQ(Extension_Number(), 0);
    EXPECT_EQ(Extension_HighestId(), 0);
    EXPECT_EQ(Extension_GetCallKind(0), EXTENSION_CALL_NONE);
    EXPECT_EQ(Extension_GetFunction(0), nullptr);
    EXPECT_EQ(Extension_FindFunction("GoogleAnalytics_Init"), -1);
    SValue result = SValue::Real(7);
    // An unknown id makes Extension_Call return false and leaves the result untouched, so the 7
    // survives.
    EXPECT_FALSE(Extension_Call(0, 0, nullptr, result));
    EXPECT_EQ(result.real, 7);
}

TEST_F(ExtensionTest, LookupOrderAcrossPackagesScriptsAndTheRunnersOwnFolder) {
    ArchiveWriter w;
    // Slot 0 is the runner's own package (folder "KaltoGames", name "runner"), which
    // Extension_Prepare drops. Slot 1 is empty. Slots 2 and 3 each define "shared", with ids 2 and
    // 1.
    w.AddExtension(ExtensionDef{"KaltoGames", "runner", "KaltoExt", {File("k.ext", {Function("k_only", 5), Function("shared", 6)}, "k_init_missing", "k_final_missing")}});
    w.AddEmptySlot("EXTN");
    w.AddExtension(ExtensionDef{"", "first", "FirstExt", {File("a.ext", {Function("shared", 2), Function("scrClash", 3)})}});
    w.AddExtension(ExtensionDef{"", "second", "SecondExt", {File("b.ext", {Function("shared", 1), Function("negative", -3)})}});
    FixtureArchive a(w);
    // Only loaded here, not prepared, so the runner's package is still searched by the lookup just
    // below.
    ASSERT_TRUE(Extension_Load(a.Chunk("EXTN")));
    // Before preparation the runner's own package still answers.
    EXPECT_EQ(Extension_FindFunction("k_only"), 5);
    ASSERT_TRUE(Extension_Prepare());

    EXPECT_EQ(Extension_Number(), 4);
    EXPECT_EQ(Extension_Get(0), nullptr);  // dropped
    EXPECT_EQ(Extension_Get(1), nullptr);  // empty slot
    EXPECT_EQ(Extension_FindFunction("k_only"), -1);
    // Of the ids 6, 2 and 1, the earliest remaining package decides, not the smallest id.
    EXPECT_EQ(Extension_FindFunction("shared"), 2);  // the first remaining package
    // A function with a negative id is never found by name.
    EXPECT_EQ(Extension_FindFunction("negative"), -1);
    EXPECT_EQ(Extension_HighestId(), 3);  // ids of the dropped package do not count
    EXPECT_EQ(Extension_GetCallKind(5), EXTENSION_CALL_NONE);
    // Its initialisation names (missing everywhere) are not looked for.
    EXPECT_TRUE(Extension_CallInitFunctions());
    EXPECT_TRUE(Extension_CallFinalFunctions());

    // A script of the same name wins in the built-in function lookup.
    ASSERT_TRUE(Script_Resize(1));
    Script_Set(0, "scrClash", 0);
    int index = -1;
    ASSERT_TRUE(Function_Find("scrClash", &index));
    EXPECT_EQ(index, FUNCTION_SCRIPT_BASE);
    ASSERT_TRUE(Function_Find("shared", &index));
    EXPECT_EQ(index, FUNCTION_EXTENSION_BASE + 2);
    // Scripts are global state; freeing them keeps "scrClash" from reaching later tests.
    Script_FreeAll();
}

TEST_F(ExtensionTest, RecordsKeepAtMostSixteenArgumentTypesAndDefaultsForEmptyOffsets) {
    // Twenty arguments, with the boundary at index 15/16. Index 15 is inside the sixteen stored
    // types. Index 16 lies beyond them, so its STRING is not kept and reads back as REAL, while
    // argumentCount still reports 20.
    std::vector<int32_t> types(20, EXTENSION_TYPE_REAL);
    types[15] = EXTENSION_TYPE_STRING;
    types[16] = EXTENSION_TYPE_STRING;
    ArchiveWriter w;
    // A nullopt file or function writes an empty offset. It loads as a record of defaults: null
    // names and kind 0, plus id 0, argumentCount -1 and resultType REAL for a function.
    w.AddExtension(ExtensionDef{"", "p", "P", {std::nullopt, File("f.ext", {Function("wide", 1, types), std::nullopt}, std::nullopt, std::nullopt)}});
    FixtureArchive a(w);
    LoadAndPrepare(a);

    const CExtension* package = Extension_Get(0);
    ASSERT_EQ(package->GetFileCount(), 2);
    const CExtensionFile* empty = package->GetFile(0);
    EXPECT_EQ(empty->fileName.Get(), nullptr);
    EXPECT_EQ(empty->kind, 0);
    EXPECT_EQ(empty->GetFunctionCount(), 0);

    const CExtensionFile* file = package->GetFile(1);
    EXPECT_EQ(file->initName.Get(), nullptr);
    const CExtensionFunction* wide = file->GetFunction(0);
    EXPECT_EQ(wide->argumentCount, 20);
    EXPECT_EQ(wide->GetArgumentType(15), EXTENSION_TYPE_STRING);
    EXPECT_EQ(wide->GetArgumentType(16), EXTENSION_TYPE_REAL);
    const CExtensionFunction* defaults = file->GetFunction(1);
    EXPECT_EQ(defaults->name.Get(), nullptr);
    EXPECT_EQ(defaults->id, 0);
    EXPECT_EQ(defaults->argumentCount, -1);
    EXPECT_EQ(defaults->resultType, EXTENSION_TYPE_REAL);
    EXPECT_EQ(defaults->kind, 0);

    // A default-constructed package names its folder "temp" followed by a number from 0 to 998. A
    // loaded package's folder comes from the archive instead, which is empty for the analytics
    // package.
    CExtension fresh;
    const std::string folder = fresh.folderName.Get();
    ASSERT_EQ(folder.rfind("temp", 0), 0u);
    const int number = std::stoi(folder.substr(4));
    EXPECT_GE(number, 0);
    EXPECT_LE(number, 998);
}

TEST_F(ExtensionTest, ACorruptChunkLoadsNothing) {
    ArchiveWriter w;
    w.AddExtension(AnalyticsPackage());
    FixtureArchive good(w);
    const uint32_t package = w.EntryOffset("EXTN", 0);
    const uint32_t chunkEnd = w.ChunkDataOffset("EXTN") + w.ChunkLength("EXTN");
    // The package record holds its file table's offset at +16, and the file record holds its first
    // function's offset at +20. The corruptions below are placed relative to these.
    const uint32_t file = good.Get32(package + 16);
    const uint32_t function0 = good.Get32(file + 20);
    struct Corruption {
        const char* what;
        uint32_t offset, value;
    };
    // Each entry overwrites one 32-bit field with a count or offset that lands outside the chunk
    // or the archive, or with an id too large for any table.
    const std::vector<Corruption> corruptions = {
        {"package count past the chunk", w.ChunkDataOffset("EXTN"), 50},
        {"package outside the chunk", w.ChunkDataOffset("EXTN") + 4, chunkEnd + 64},
        {"package cut by the chunk end", w.ChunkDataOffset("EXTN") + 4, chunkEnd - 8},
        {"class name outside the archive", package + 8, 0xFFFFFFFFu},
        {"file count past the chunk", package + 12, 0x3FFFFFFFu},
        {"file before the chunk", package + 16, 12},
        {"function count past the chunk", file + 16, 1000},
        {"function outside the chunk", file + 20, chunkEnd},
        {"argument count past the chunk", function0 + 20, 0x7FFFFFFF},
        {"id beyond any table", function0 + 4, 0x40000000},
        {"external name outside the archive", function0 + 16, 3},
    };
    for (const Corruption& c : corruptions) {
        // A one-package archive is loaded first, so the checks after the failed load show that a
        // rejected chunk leaves the earlier packages in place.
        ArchiveWriter keep;
        keep.AddExtension(ExtensionDef{"", "kept", "Kept", {}});
        FixtureArchive kept(keep);
        ASSERT_TRUE(Extension_Load(kept.Chunk("EXTN")));
        // Each corruption starts from a fresh copy of the good bytes, so only one field is ever
        // wrong.
        FixtureArchive bad(std::vector<uint8_t>(good.bytes));
        bad.Put32(c.offset, c.value);
        LogCapture log;
        EXPECT_FALSE(Extension_Load(bad.Chunk("EXTN"))) << c.what;
        EXPECT_TRUE(log.Contains("EXTN: ")) << c.what;
        ASSERT_EQ(Extension_Number(), 1) << c.what;
        EXPECT_STREQ(Extension_Get(0)->name.Get(), "kept") << c.what;
    }
}

// ---- initialisation and finalisation passes ------------------------------------

SValue& vnx_Script_ext_init(CInstance*, CInstance*, SValue& result, int argc, SValue**) {
    // Recording argc shows how many arguments the initialisation pass passes.
    g_calls.push_back("script ext_init argc " + std::to_string(argc));
    return result;
}

void RecordStart(void*, const UNativeValue*, UNativeValue&) { g_calls.push_back("native Start"); }
void RecordStop(void*, const UNativeValue*, UNativeValue&) { g_calls.push_back("native Stop"); }

class ExtensionPasses : public ExtensionTest {
protected:
    // Script 0 is named "ext_init" and its routine comes from the script table. Binding waits for
    // Script_Prepare, which the failing-script test skips. The Recorder class also has an
    // "ext_init" method, so the order test can tell whether the script or the native method ran
    // first.
    void SetUp() override {
        ExtensionTest::SetUp();
        g_calls.clear();
        static const SScriptTableEntry table[] = {
            {"vnx_Script_ext_init", reinterpret_cast<CodeRoutine>(&vnx_Script_ext_init)}};
        Code_SetScriptTable(table, 1);
        ASSERT_TRUE(Script_Resize(2));
        Script_Set(0, "ext_init", 0);
        SNativeClass recorder;
        recorder.name = "Recorder";
        recorder.methods = {{"Start", "v", {}, &RecordStart}, {"Stop", "v", {}, &RecordStop},
                            {"ext_init", "v", {}, &RecordStart}};
        NativeClass_Register(recorder);
        const char* names[] = {"Recorder"};
        NativeExtension_SetUp(names, 1);
    }
    // The script table is cleared after the base teardown so no later test calls into these stubs.
    void TearDown() override {
        ExtensionTest::TearDown();
        Script_FreeAll();
        Code_SetScriptTable(nullptr, 0);
    }
};

TEST_F(ExtensionPasses, ScriptsComeFirstThenFunctionsOfTheSamePackage) {
    ASSERT_TRUE(Script_Prepare());
    ArchiveWriter w;
    w.AddExtension(ExtensionDef{"", "rec", "Recorder", {
        File("one.ext", {Function("Start", 1), Function("ext_init", 2), Function("Stop", 3)}, "ext_init", "Stop"),
        File("two.ext", {}, "", std::nullopt),
        File("three.ext", {}, "Start", "Stop"),  // found in the first file of the package
    }});
    FixtureArchive a(w);
    LoadAndPrepare(a);

    EXPECT_TRUE(Extension_CallInitFunctions());
    // For one.ext, "ext_init" matches both the script and a native method, and the script runs,
    // with no arguments. two.ext's empty name is skipped. three.ext's "Start" is resolved through
    // one.ext's function.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"script ext_init argc 0", "native Start"}));
    g_calls.clear();
    EXPECT_TRUE(Extension_CallFinalFunctions());
    // Only two.ext's finalisation is nullopt and skipped. one.ext and three.ext both name "Stop",
    // hence two calls.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"native Stop", "native Stop"}));
    EXPECT_EQ(ShownError(), "");
    EXPECT_EQ(Run_PendingRoom, ROOM_NONE);
}

TEST_F(ExtensionPasses, AMissingFunctionIsFatalAndStopsThePass) {
    ASSERT_TRUE(Script_Prepare());
    struct Case {
        bool initialisation;
        const char* message;
    };
    // Both passes are run over the same layout, each expecting its own message.
    for (const Case& c : {Case{true, "Could not locate initialization function Nowhere"},
                          Case{false, "Could not locate finalization function Nowhere"}}) {
        ResetErrors();
        g_calls.clear();
        ArchiveWriter w;
        // The name exists in another package only: that does not count.
        w.AddExtension(ExtensionDef{"", "other", "Recorder", {File("o.ext", {Function("Nowhere", 9)})}});
        w.AddExtension(ExtensionDef{"", "rec", "Recorder", {
            File("one.ext", {Function("Start", 1), Function("Stop", 2)}, "Nowhere", "Nowhere"),
            File("two.ext", {}, "Start", "Stop"),
        }});
        FixtureArchive a(w);
        LoadAndPrepare(a);
        // The first unresolved name fails the pass at once and sets Run_PendingRoom to
        // ROOM_ABORTGAME.
        EXPECT_FALSE(c.initialisation ? Extension_CallInitFunctions() : Extension_CallFinalFunctions());
        EXPECT_NE(ShownError().find(c.message), std::string::npos) << ShownError();
        EXPECT_EQ(Run_PendingRoom, ROOM_ABORTGAME);
        EXPECT_TRUE(g_calls.empty());  // the second file was not reached
    }
}

TEST_F(ExtensionPasses, AFailingScriptShowsItsErrorAsFatal) {
    // Not prepared: the script is not bound and cannot run.
    ArchiveWriter w;
    w.AddExtension(ExtensionDef{"", "rec", "Recorder", {
        File("one.ext", {Function("Start", 1)}, "ext_init", std::nullopt),
        File("two.ext", {}, "Start", std::nullopt),
    }});
    FixtureArchive a(w);
    LoadAndPrepare(a);
    // The name "ext_init" is found as a script, but running it fails. That error is shown under
    // "In script ext_init:" and aborts the pass before two.ext's "Start" is called.
    EXPECT_FALSE(Extension_CallInitFunctions());
    EXPECT_NE(ShownError().find("In script ext_init:"), std::string::npos) << ShownError();
    EXPECT_EQ(Run_PendingRoom, ROOM_ABORTGAME);
    EXPECT_TRUE(g_calls.empty());
}

}  // namespace
