// The platform services: version packing, orientation masks, language and
// region, trimming, bounded paths, the device identifier, network state and
// the pictures handed over for player photos.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Code/Code_String.h"
#include "Devize/Vornic.h"
#include "Platform/MemoryManager.h"
#include "Platform/Platform_IOS.h"
#include "Platform/Timing.h"

namespace {

class PlatformServices : public testing::Test {
protected:
    void SetUp() override {
        IOS_Reset();
        m_folder = std::filesystem::temp_directory_path() / ("vn_platform_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override {
        IOS_Reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    std::filesystem::path m_folder;
};

}  // namespace

TEST_F(PlatformServices, VersionsPackIntoOneNumber) {
    const struct {
        const char* text;
        double packed;
    } cases[] = {
        {"", 0}, {"9", 9.0 * 16777216}, {"14.2", 14.0 * 16777216 + 2 * 4096}, {"14.2.1", 14.0 * 16777216 + 2 * 4096 + 1},
        {"10.3.4096", 10.0 * 16777216 + 3 * 4096}, {"garbage", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(IOS_PackVersion(c.text), c.packed) << c.text;
    EXPECT_EQ(IOS_GetOSVersion(), 0);  // no version set
    IOS_SetSystemVersion("9");
    EXPECT_EQ(IOS_GetOSVersion(), 9.0 * 16777216);
}

TEST_F(PlatformServices, OrientationMasksAndTheFix) {
    const struct {
        bool landscape, portrait, landscapeFlipped, portraitFlipped;
        int32_t mask;
    } cases[] = {
        {true, false, false, false, 2}, {false, true, false, false, 4}, {false, false, true, false, 1},
        {false, false, false, true, 8}, {false, false, false, false, 15}, {true, true, true, true, 15},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IOS_SetOrientationMask(c.landscape, c.portrait, c.landscapeFlipped, c.portraitFlipped), c.mask);
        EXPECT_TRUE(IOS_TakeWindowRefreshRequest());
        EXPECT_FALSE(IOS_TakeWindowRefreshRequest());
    }
    EXPECT_EQ(IOS_SupportedInterfaceOrientations(2), 16);  // landscape left only
    EXPECT_FALSE(IOS_ShouldAutorotateTo(2, 1));             // not to portrait
    EXPECT_TRUE(IOS_ShouldAutorotateTo(2, 4));
    EXPECT_TRUE(IOS_ShouldAutorotateTo(2, 6));              // face up: any other value
    EXPECT_EQ(IOS_SupportedInterfaceOrientations(15), 30);
    EXPECT_EQ(IOS_FixedOrientation(4, 1), 1);   // portrait allowed: stays
    EXPECT_EQ(IOS_FixedOrientation(2, 1), 4);   // landscape left first
    EXPECT_EQ(IOS_FixedOrientation(8, 3), 2);
    const int32_t displayOf[] = {-1, 1, 3, 2, 0, -1};
    for (int s = 0; s <= 5; ++s) {
        IOS_SetStatusBarOrientation(s);
        EXPECT_EQ(IOS_GetDisplayOrientation(), displayOf[s]) << s;
    }
}

TEST_F(PlatformServices, LanguageAndRegionComeFromTheLocale) {
    const char* saved = getenv("LANG");
    const std::string keep = saved ? saved : "";
    const struct {
        const char* lang;  // null: unset
        const char* language;
        const char* region;
    } cases[] = {
        {"pt_BR.UTF-8", "pt", "BR"}, {"C", "en", "unknown"}, {"de", "de", "unknown"}, {nullptr, "en", "unknown"},
        {"12_34", "en", "unknown"}, {"fr_FR@euro", "fr", "FR"},
    };
    for (const auto& c : cases) {
        if (c.lang) setenv("LANG", c.lang, 1);
        else unsetenv("LANG");
        IOS_ForgetLocale();
        EXPECT_STREQ(IOS_GetLanguage(), c.language) << (c.lang ? c.lang : "unset");
        EXPECT_STREQ(IOS_GetRegion(), c.region) << (c.lang ? c.lang : "unset");
    }
    setenv("LANG", "ja_JP", 1);
    EXPECT_STREQ(IOS_GetLanguage(), "fr");  // kept for the run
    if (saved) setenv("LANG", keep.c_str(), 1);
    else unsetenv("LANG");
}

TEST_F(PlatformServices, TrimmingKeepsMultiByteCharacters) {
    const struct {
        const char* text;
        const char* trimmed;
    } cases[] = {
        {"  name  ", "name"}, {"\t\r\n", ""}, {"caf\xc3\xa9", "caf\xc3\xa9"}, {"\xc3\xa9 ", "\xc3\xa9"}, {"a b", "a b"},
    };
    char* field = String_Dup("old");
    for (const auto& c : cases) {
        String_SetTrimmed(&field, c.text);
        ASSERT_NE(field, nullptr);
        EXPECT_STREQ(field, c.trimmed);
    }
    String_SetTrimmed(&field, nullptr);
    EXPECT_EQ(field, nullptr);
}

TEST_F(PlatformServices, BundlePathsAreBoundedAndStandardised) {
    Runner_SetDirectories("/games/bundle", "/games/save");
    char out[64];
    EXPECT_EQ(IOS_MakeBundlePath("sub/../data.bin", out, sizeof out), 0);
    EXPECT_STREQ(out, "/games/bundle/data.bin");
    EXPECT_EQ(IOS_MakeBundlePath("/abs//x/./y", out, sizeof out), 0);
    EXPECT_STREQ(out, "/abs/x/y");
    char small[8] = "XXXXXXX";
    EXPECT_EQ(IOS_MakeBundlePath("data.bin", small, sizeof small), -1);
    EXPECT_STREQ(small, "");
    EXPECT_STREQ(IOS_GetSaveDirectory(), "/games/save/");

    // A folder longer than the fixed buffers is not found, and nothing is written past them.
    const std::string deep = "/" + std::string(3000, 'd');
    Runner_SetDirectories(deep.c_str(), deep.c_str());
    EXPECT_EQ(IOS_GetBundleDirectory(), nullptr);
    EXPECT_EQ(IOS_MakeBundlePath("x", out, sizeof out), -1);
    Runner_SetDirectories("", "");
    EXPECT_TRUE(IOS_DirectoryExists(m_folder.c_str()));
    EXPECT_FALSE(IOS_DirectoryExists((m_folder / "none").c_str()));
}

TEST_F(PlatformServices, TheDeviceIdentifierIsStable) {
    std::ofstream(m_folder / "machine-id") << "0123456789abcdef\n";
    IOS_SetMachineIdPath((m_folder / "machine-id").c_str());
    char* a = IOS_GetDeviceIdentifier();
    char* b = IOS_GetDeviceIdentifier();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(strlen(a), 40u);
    EXPECT_STREQ(a, b);
    free(b);

    // Without a machine id: a random id, saved once in the save folder.
    Runner_SetDirectories(m_folder.c_str(), m_folder.c_str());
    IOS_SetMachineIdPath((m_folder / "absent").c_str());
    char* c = IOS_GetDeviceIdentifier();
    char* d = IOS_GetDeviceIdentifier();
    EXPECT_STRNE(a, c);
    EXPECT_STREQ(c, d);
    EXPECT_TRUE(std::filesystem::exists(m_folder / "device-id.txt"));
    char* copy = nullptr;
    IOS_GetDeviceId(&copy);
    EXPECT_STREQ(copy, c);
    VN_Free(copy);
    free(a);
    free(c);
    free(d);
    Runner_SetDirectories("", "");
}

TEST_F(PlatformServices, NetworkNeedsADefaultRouteOffLoopback) {
    const struct {
        const char* table;
        bool connected;
    } cases[] = {
        {"Iface\tDestination\tGateway\tFlags\neth0\t00000000\t0101A8C0\t0003\n", true},
        {"Iface\tDestination\tGateway\tFlags\nlo\t00000000\t00000000\t0001\n", false},
        {"Iface\tDestination\tGateway\tFlags\neth0\t0001A8C0\t00000000\t0001\n", false},
        {"Iface\tDestination\tGateway\tFlags\neth0\t00000000\t0101A8C0\t0002\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        std::ofstream(m_folder / "route") << c.table;
        NetAvailability_SetRouteTable((m_folder / "route").c_str());
        EXPECT_EQ(NetAvailability_IsInternetAvailable(), c.connected) << c.table;
    }
}

TEST(VirtualClock, WaitsMoveItAndScriptReadsStepIt) {
    Timing_SetVirtual(true);
    Timing_Init();
    EXPECT_EQ(Timing_Time(), 0);
    Timing_Sleep(16667);
    EXPECT_EQ(Timing_Time(), 16667);
    Timing_SpinWait(100);
    Timing_Advance(33);
    EXPECT_EQ(Timing_Time(), 16800);
    EXPECT_EQ(Timing_ScriptTime(), 16800);
    EXPECT_EQ(Timing_Time(), 16900);
    // A script busy-waiting on the timer ends.
    const int64_t start = Timing_ScriptTime();
    int reads = 0;
    while (Timing_ScriptTime() - start < 1000) ++reads;
    EXPECT_EQ(reads, 9);
    Timing_SetVirtual(false);
}

TEST_F(PlatformServices, UrlsReachTheOpenerAsOneArgumentWithoutAShell) {
    // A stand-in opener first in PATH writes the argument it was given.
    const std::filesystem::path bin = m_folder / "bin";
    std::filesystem::create_directories(bin);
    const std::filesystem::path written = m_folder / "opened.txt";
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << written.string() << ".tmp\"\nmv \""
                                    << written.string() << ".tmp\" \"" << written.string() << "\"\n";
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":" + path).c_str(), 1);

    const std::string url = "https://example.org/?q=a b;touch " + (m_folder / "pwned").string() + "&x=$(id)";
    EXPECT_TRUE(IOS_OpenURL(url.c_str()));
    for (int i = 0; i < 500 && !std::filesystem::exists(written); ++i) usleep(10000);
    IOS_CollectOpeners();
    setenv("PATH", path.c_str(), 1);
    std::ifstream file(written);
    const std::string opened((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(opened, url);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "pwned"));
}

// An edited text field moves the view out of the keyboard's way: not at all in
// the top fifth, in proportion below it, at most 162 points; the direction
// follows the status bar before system version 8 and is always up from 8 on.
TEST_F(PlatformServices, TextFieldsMoveTheViewOutOfTheKeyboardsWay) {
    static SIOSRect moved;
    static int moves = 0;
    g_pIOSMoveView = [](const SIOSRect& frame, float seconds) {
        moved = frame;
        ++moves;
        EXPECT_FLOAT_EQ(seconds, 0.3f);
    };
    const SIOSRect frame{10, 20, 320, 500}, view{0, 0, 320, 500};
    struct Case {
        const char* version;
        int32_t statusBar;
        float fieldY;  // a field 20 high
        double distance;
        float x, y;
    } cases[] = {
        {"9.3", 1, 50, 0, 10, 20},        // the top fifth: (60 - 100) / 300 below 0
        {"9.3", 1, 240, 81, 10, -61},     // (250 - 100) / 300 = 0.5
        {"9.3", 2, 480, 162, 10, -142},   // far down: capped at 1; up whatever the orientation
        {"9.3", 1, 91, 0, 10, 20},        // (101 - 100) / 300 * 162 = 0.54, floored
        {"7.1", 1, 240, 81, 10, -61},     {"7.1", 2, 240, 81, 10, 101},
        {"7.1", 4, 240, 81, -71, 20},     {"7.1", 3, 240, 81, 91, 20},
        {"", 0, 240, 81, 91, 20},         // no version: before 8; unknown orientation moves right
    };
    for (const Case& c : cases) {
        IOS_SetSystemVersion(c.version);
        IOS_SetStatusBarOrientation(c.statusBar);
        IOS_TextFieldDidBeginEditing(frame, view, SIOSRect{0, c.fieldY, 200, 20});
        EXPECT_TRUE(IOS_InTextField());
        EXPECT_EQ(IOS_TextFieldAnimatedDistance(), c.distance) << c.version << " " << c.fieldY;
        EXPECT_FLOAT_EQ(moved.x, c.x) << c.version << " " << c.statusBar;
        EXPECT_FLOAT_EQ(moved.y, c.y) << c.version << " " << c.statusBar;
        IOS_TextFieldDidEndEditing();
        EXPECT_FALSE(IOS_InTextField());
        EXPECT_FLOAT_EQ(moved.y, 20);  // back where it was
        EXPECT_FLOAT_EQ(moved.x, 10);
    }
    // Turning the window while a field is edited moves the view again.
    IOS_SetSystemVersion("7.1");
    IOS_SetStatusBarOrientation(1);
    IOS_TextFieldDidBeginEditing(frame, view, SIOSRect{0, 240, 200, 20});
    IOS_SetStatusBarOrientation(4);
    IOS_ShouldAutorotateTo(15, 4);
    EXPECT_FLOAT_EQ(moved.x, -71);
    IOS_TextFieldDidEndEditing();
    IOS_ShouldAutorotateTo(15, 1);  // no field: nothing moves
    // A view of no height moves nothing (the fraction is not a number).
    IOS_TextFieldDidBeginEditing(frame, SIOSRect{0, 0, 320, 0}, SIOSRect{0, 0, 10, 0});
    EXPECT_EQ(IOS_TextFieldAnimatedDistance(), 0);
    IOS_TextFieldDidEndEditing();
    EXPECT_EQ(moves, 2 * int(std::size(cases)) + 5);
    g_pIOSMoveView = nullptr;
    IOS_SetSystemVersion(nullptr);
    IOS_SetStatusBarOrientation(1);
}

// A photo becomes premultiplied RGBA of its own size: each colour scaled by
// its alpha (rounded), the alpha kept; nothing for a picture no texture holds.
TEST_F(PlatformServices, PicturesBecomePremultipliedRGBA) {
    struct Case {
        uint8_t in[4], out[4];
    };
    const Case cases[] = {
        {{200, 100, 50, 255}, {200, 100, 50, 255}},  // opaque: unchanged
        {{200, 100, 51, 128}, {100, 50, 26, 128}},   // half: halved, rounded
        {{255, 255, 255, 0}, {0, 0, 0, 0}},          // clear: no colour left
        {{255, 1, 0, 1}, {1, 0, 0, 1}},
    };
    std::vector<uint8_t> picture;
    for (const Case& c : cases) picture.insert(picture.end(), c.in, c.in + 4);
    int32_t width = -1, height = -1;
    uint8_t* out = IOS_ImageToRGBA(picture.data(), 2, 2, &width, &height);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 2);
    for (size_t i = 0; i < std::size(cases); ++i)
        for (size_t k = 0; k < 4; ++k) EXPECT_EQ(out[i * 4 + k], cases[i].out[k]) << "pixel " << i << " byte " << k;
    EXPECT_NE(out, picture.data());  // a new buffer, the picture left as it was
    EXPECT_EQ(picture[4], 200);
    VN_Free(out);

    const struct {
        const uint8_t* pixels;
        int32_t width, height;
    } refused[] = {{nullptr, 2, 2}, {picture.data(), 0, 2}, {picture.data(), 2, -1}, {picture.data(), 8193, 1}, {picture.data(), 1, 1 << 30}};
    for (const auto& r : refused) {
        width = height = -1;
        EXPECT_EQ(IOS_ImageToRGBA(r.pixels, r.width, r.height, &width, &height), nullptr) << r.width << " x " << r.height;
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, 0);
    }
}

// A computer plays while it records: the request succeeds unless a shell
// puts its own in place, whose error code it then answers.
TEST_F(PlatformServices, PlayingAndRecordingAtOnceAnswersTheRequestsCode) {
    EXPECT_EQ(IOS_SetPlayAndRecordCategory(), 0);
    IOS_SetAudioCategoryRequest([] { return int32_t(561017449); });
    EXPECT_EQ(IOS_SetPlayAndRecordCategory(), 561017449);
    IOS_SetAudioCategoryRequest(nullptr);
    EXPECT_EQ(IOS_SetPlayAndRecordCategory(), 0);
}

