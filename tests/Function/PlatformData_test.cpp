// The platform group's data built-ins: base64 of strings with their buffer and
// stop rules, cloud requests numbered by the job counter without a job, the
// cloud event map's status rules, and analytics events with their pairs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "Code/Code_Function.h"
#include "Devize/Vornic.h"
#include "ErrorCapture.h"
#include "Function/Kalto_Functions.h"
#include "Platform/Platform_IOS.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsMap.h"
#include "Support/Support_HttpJobs.h"

namespace {

// Fixture giving each test its own temporary folder, named by process id and test name so
// concurrent runs of the suite never share files. The runner's directories both point there, so a
// bare file name such as the one cloud_file_save takes is looked up inside it.
class PlatformData : public testing::Test {
protected:
    void SetUp() override {
        m_folder = std::filesystem::temp_directory_path() /
                   ("vn_pd_" + std::to_string(getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        IOS_Reset();
        Runner_SetDirectories(m_folder.c_str(), m_folder.c_str());
        // The platform group's built-ins are registered only after the error state and the
        // platform layer are reset, so calls made by the test meet that clean state.
        InitKaltoFunctions();
    }
    void TearDown() override {
        // Pending HTTP jobs, the built-in table and the data structures (among them the maps
        // CloudFuncAsync builds) are all freed before the folder goes.
        Http_FreeAll();
        Function_Free();
        Ds_FreeAll();
        IOS_Reset();
        ResetErrorRoad();
        // The error_code overload of remove_all reports a failed delete through this value instead
        // of throwing out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    std::filesystem::path m_folder;
};

}  // namespace

TEST_F(PlatformData, Base64EncodesBytesAndDecodesUpToItsStopRules) {
    struct SCase {
        const char* name;
        const char* in;
        const char* out;
    } cases[] = {
        {"base64_encode", "", ""},
        {"base64_encode", "f", "Zg=="},
        {"base64_encode", "fo", "Zm8="},
        {"base64_encode", "foobar", "Zm9vYmFy"},
        {"base64_encode", "\xc3\xa9t\xc3\xa9", "w6l0w6k="},
        {"base64_decode", "Zm9vYmFy", "foobar"},
        {"base64_decode", "Zm9=vYmFy", "fo"},     // stops at the first '='
        {"base64_decode", "Zm9v!YmFy", "foo"},    // and at the first character outside the alphabet
        {"base64_decode", "Zm8", "fo"},           // a short last group
        {"base64_decode", "AABh", ""},            // the string ends at the first zero byte
        {"base64_decode", "", ""},
    };
    // Each case goes through the named built-in with one text argument, and a failure prints the
    // name and the input.
    for (const SCase& c : cases) EXPECT_EQ(TextOf(CallBuiltinNamed(c.name, {SValue::String(c.in)})), c.out) << c.name << " " << c.in;
    // A long text of alphabet characters fills its buffer exactly and no further.
    const std::string many(4001, 'Q');
    // 4000 of the characters make 1000 full groups of three bytes, 3000 in all; the last lone
    // character holds six bits, too few for a byte. A group of four 'Q' decodes to three nonzero
    // bytes, so the zero-byte stop never shortens the text.
    EXPECT_EQ(TextOf(CallBuiltinNamed("base64_decode", {SValue::String(many.c_str())})).size(), 3000u);
}

TEST_F(PlatformData, CloudCallsAnswerTheNextJobIdWithoutMakingAJob) {
    // Read before any cloud call, so each later answer can be compared with the counter as it
    // stood.
    const double next = Http_NextJobId();
    EXPECT_EQ(CallReal("cloud_string_save", {SValue::String("data"), SValue::String("desc")}), next);
    EXPECT_EQ(CallReal("cloud_string_save", {SValue::String("data"), SValue::String("desc")}), next);
    EXPECT_EQ(CallReal("cloud_synchronise"), next);
    // No HTTP job was queued by any of the three calls, even though each answered a job id.
    EXPECT_EQ(g_pHttpHead, nullptr);
    // Taking an id moves the counter on by one, and the cloud calls follow it: if next was 5,
    // cloud_synchronise now answers 6.
    Http_TakeJobId();
    EXPECT_EQ(CallReal("cloud_synchronise"), next + 1);

    // The file is written into the runner's directory, so "slot.sav" is found; saving an existing
    // file also answers the current id without taking it.
    std::ofstream(m_folder / "slot.sav") << "saved";
    EXPECT_EQ(CallReal("cloud_file_save", {SValue::String("slot.sav"), SValue::String("desc")}), next + 1);
}

TEST_F(PlatformData, CloudSavesCheckTheirArgumentsAndFiles) {
    struct SCase {
        const char* name;
        std::vector<SValue> args;
        const char* error;  // null: none
    } cases[] = {
        {"cloud_string_save", {SValue::String("x")}, "Illegal argument count"},
        {"cloud_file_save", {SValue::Real(1), SValue::Real(2)}, "Illegal argument type"},
        {"cloud_string_save", {SValue::Real(1), SValue::String("desc")}, nullptr},
    };
    // The error state is cleared before every case, so one case's error can't satisfy the check of
    // the case after it.
    for (const SCase& c : cases) {
        ResetErrorRoad();
        CallBuiltinNamed(c.name, c.args);
        if (c.error) EXPECT_NE(LastErrorText().find(c.error), std::string::npos) << c.name;
        else EXPECT_FALSE(g_ErrorOccurred) << c.name;
    }
    ResetErrorRoad();
    const std::string tooLong(1100, 'n');
    // A name that does not exist and one of 1100 characters both fail to open: each answers 0 and
    // logs exactly one line, but raises no runtime error.
    for (const std::string& name : {std::string("missing.sav"), tooLong}) {
        LogLines log;
        EXPECT_EQ(CallReal("cloud_file_save", {SValue::String(name.c_str()), SValue::String("d")}), 0);
        EXPECT_EQ(log.Count("ERROR!!! :: Failed to open file: "), 1) << name.size();
        EXPECT_FALSE(g_ErrorOccurred);
    }
}

TEST_F(PlatformData, TheCloudEventMapFollowsTheStatus) {
    struct SCase {
        int32_t status;
        const char* error;   // null: the real 0
        const char* result;
        const char* description;
    } cases[] = {
        {0, nullptr, "payload", "desc"},
        {-3, "payload", nullptr, nullptr},
        {2, nullptr, nullptr, "desc"},
    };
    // The description's 4 bytes come first, then the 7-byte payload; the call is given the full
    // length 11 and the split point 4.
    const char buffer[] = "descpayload";
    for (const SCase& c : cases) {
        int32_t map = -1;
        // The request id 17 is echoed into the map as "id", and the returned value is the same 67
        // whatever the status.
        EXPECT_EQ(CloudFuncAsync(17, c.status, buffer, 11, 4, &map), 67);
        CDsMap* m = DsMap_Get(map);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->Find("id")->value.real, 17);
        EXPECT_EQ(m->Find("status")->value.real, c.status);
        // A key the status does not fill must hold the real 0, not an empty text: status 0 fills
        // result and description, a negative one puts the payload in errorString, a positive one
        // keeps only the description.
        const auto check = [&](const char* key, const char* text) {
            const SValue& v = m->Find(key)->value;
            if (text) EXPECT_EQ(TextOf(v), text) << key << " " << c.status;
            else EXPECT_TRUE(v.Kind() == VALUE_REAL && v.real == 0) << key << " " << c.status;
        };
        check("errorString", c.error);
        check("resultString", c.result);
        check("description", c.description);
    }
}

TEST_F(PlatformData, AnalyticsEventsTakeStringNumberPairs) {
    {
        LogLines log;
        CallBuiltinNamed("analytics_event", {SValue::String("start")});
        // "depth" with 3 is logged as depth=3, while the trailing "odd" has no number after it and
        // is left out of the line.
        CallBuiltinNamed("analytics_event_ext", {SValue::String("level"), SValue::String("depth"), SValue::Real(3),
                                                 SValue::String("odd")});
        // With no pairs at all, the extended event logs only its name.
        CallBuiltinNamed("analytics_event_ext", {SValue::String("plain")});
        EXPECT_EQ(log.Count("analytics event: start"), 1);
        EXPECT_EQ(log.Count("analytics event: level depth=3"), 1);
        EXPECT_EQ(log.Count("analytics event: plain"), 1);
        EXPECT_FALSE(g_ErrorOccurred);
    }
    LogLines log;
    // A number where a parameter name belongs is an error, and no event line is logged.
    CallBuiltinNamed("analytics_event_ext", {SValue::String("level"), SValue::Real(1), SValue::Real(2)});
    EXPECT_NE(LastErrorText().find("malformed analytics parameter must be string, number pair"), std::string::npos);
    EXPECT_EQ(log.Count("analytics event"), 0);
}
