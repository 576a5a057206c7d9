// Shared pieces of the extension tests: the game's analytics package as the
// archive declares it, and the error road put back to a fresh start.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "ArchiveFixture.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Extension/Extension_Main.h"
#include "Extension/Extension_Native.h"
#include "Run/Run_State.h"

// The one package of the game: GoogleAnalyticsExt with its four functions.
inline vntools::ExtensionDef AnalyticsPackage() {
    using vntools::ExtensionFunctionDef;
    vntools::ExtensionFileDef file{"GoogleAnalyticsExt.ext", std::string(), std::string(), 4, {}};
    file.functions = {
        ExtensionFunctionDef{"GoogleAnalytics_Init", 1, 11, 2, "GoogleAnalytics_Init", {1, 2}},
        ExtensionFunctionDef{"GoogleAnalytics_SendScreenView", 2, 11, 2, "GoogleAnalytics_SendScreenView", {1}},
        ExtensionFunctionDef{"GoogleAnalytics_SendEvent", 3, 11, 2, "GoogleAnalytics_SendEvent", {1, 1}},
        ExtensionFunctionDef{"GoogleAnalytics_SendEventExt", 4, 11, 2, "GoogleAnalytics_SendEventExt", {1, 1, 1, 2}},
    };
    return vntools::ExtensionDef{"", "GoogleAnalyticsExt", "GoogleAnalyticsExt", {file}};
}

inline void ResetErrors() {
    Code_Error_Reset();
    g_VMErrorsSuppressed = false;
    g_ErrorDialogsOn = true;
    Run_PendingRoom = ROOM_NONE;
    Run_ExitCode = 0;
}

// The kept last error's full text, "" when none.
inline std::string ShownError() {
    SRefString* record = Code_Error_LastError();
    return record && record->text ? record->text : "";
}

// Starts and ends every test with no packages, no extension objects and a
// fresh error road.
class ExtensionTest : public testing::Test {
protected:
    void SetUp() override { ResetErrors(); }
    void TearDown() override {
        Extension_FreeAll();
        NativeExtension_FreeAll();
    }
    // Loads the archive's EXTN chunk and prepares it.
    static void LoadAndPrepare(FixtureArchive& a) {
        ASSERT_TRUE(Extension_Load(a.Chunk("EXTN")));
        ASSERT_TRUE(Extension_Prepare());
    }
};
