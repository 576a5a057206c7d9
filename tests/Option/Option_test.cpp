// Game options: both chunk forms, the special constants, defaults and rejection.
#include <gtest/gtest.h>

#include <cstring>

#include "ArchiveFixture.h"
#include "ArchiveWriter.h"
#include "Devize/Devize_Header.h"
#include "Option/Option_Main.h"

using namespace vntools;

namespace {
// Mask with only bit n set in the 64-bit flag word; n must lie in 0 to 63, or the shift is
// undefined.
constexpr uint64_t Bit(int n) { return uint64_t(1) << n; }

// Every field gets its own value so that each one can be checked after a load. Of the five
// constants, the two names starting with @@ are applied elsewhere and dropped from the list, while
// the version names both set fields and stay in the list.
OptionsDef Sample(bool currentForm) {
    OptionsDef o;
    o.currentForm = currentForm;
    // The first test expects only key flag 1 to be set, which matches bit 10 being the only set
    // bit in the range 9 to 14.
    o.flags = Bit(0) | Bit(2) | Bit(7) | Bit(10) | Bit(21) | Bit(23);  // bits 9, 11-14 clear
    o.scale = 50;
    o.windowColour = 0x123456;
    o.number24 = 24;
    o.number32 = 32;
    o.number40 = 40;
    // The first test reads this back as 1, not 7.
    o.flag56 = 7;
    o.constants = {{"kAlpha", "1"}, {"@@SleepMargin", "4"}, {"VersionMajor", "3"}, {"@@DrawColour", "0xFF0000"}, {"VersionMinor", "14"}};
    return o;
}

// Writes the definition into a new archive, wraps it in a fixture and loads its OPTN chunk. It
// returns what Option_Load returns, and corrupt, when given, receives that call's corruption
// report.
bool LoadOptions(const OptionsDef& o, ArchiveOptions archive = {}, bool* corrupt = nullptr) {
    ArchiveWriter w(archive);
    w.AddOptions(o);
    FixtureArchive a(w);
    return Option_Load(a.Chunk("OPTN"), corrupt);
}

// These record what the option targets receive, so a test can check that a load pushes values out
// through the callbacks and not only into g_Options.
uint32_t g_windowColour, g_drawColour;
bool g_dialogsOn;

class Options : public ::testing::Test {
protected:
    // The targets are installed before Option_Reset because the reset itself calls
    // EnableErrorDialogs. The sleep margin starts at 10 so a test can tell whether a load changed
    // it.
    void SetUp() override {
        g_OptionTargets.SetWindowColour = [](uint32_t c) { g_windowColour = c; };
        g_OptionTargets.SetDrawColour = [](uint32_t c) { g_drawColour = c; };
        g_OptionTargets.EnableErrorDialogs = [] { g_dialogsOn = true; };
        g_SleepMargin = 10;
        Option_Reset();
    }
    // Clears the targets so that the lambdas writing this file's globals stay installed only while
    // a test runs.
    void TearDown() override { g_OptionTargets = SOptionTargets{}; }
};
}  // namespace

TEST_F(Options, BothFormsGiveTheSameValues) {
    for (bool current : {true, false}) {
        SCOPED_TRACE(current ? "current form" : "older form");
        // Resetting before each pass, and zeroing g_windowColour, stops values left by the first
        // form from satisfying the checks on the second.
        Option_Reset();
        g_windowColour = 0;
        ASSERT_TRUE(LoadOptions(Sample(current), ArchiveOptions{false, 17}));
        const SGameOptions& o = g_Options;
        EXPECT_TRUE(o.fullScreen);
        EXPECT_TRUE(o.newAudio);
        EXPECT_FALSE(o.showCursor);
        EXPECT_TRUE(o.changeDisplayMode);
        EXPECT_EQ(o.scale, 50);
        EXPECT_EQ(o.windowColour, 0x123456u);
        EXPECT_EQ(g_windowColour, 0x123456u);
        EXPECT_EQ(o.number24, 24u);
        EXPECT_EQ(o.number32, 32u);
        EXPECT_EQ(o.number40, 40u);
        EXPECT_EQ(o.flag56, 1);
        const bool keys[6] = {false, true, false, false, false, false};
        for (int k = 0; k < 6; ++k) EXPECT_EQ(o.keyFlags[k], keys[k]) << k;
        EXPECT_TRUE(o.ErrorsAllFatal());
        EXPECT_TRUE(o.flagBit23);
        // The value 4 comes from the @@SleepMargin text and replaces the 10 set in SetUp.
        EXPECT_EQ(g_SleepMargin, 4);
        EXPECT_EQ(o.startDrawColour, 0xFF0000u);
        EXPECT_EQ(g_drawColour, 0xFF0000u);
        EXPECT_EQ(o.versionMajor, 3);
        EXPECT_EQ(o.versionMinor, 14);
        // The special pairs never reach the option constants.
        ASSERT_EQ(o.constants.size(), 3u);
        EXPECT_EQ(o.constants[0].name, "kAlpha");
        EXPECT_EQ(o.constants[1].name, "VersionMajor");
        EXPECT_EQ(o.constants[2].value, "14");
    }
}

// Text with a 0x prefix, in either letter case, is read as hexadecimal, other text as decimal, and
// empty text gives 0. The special constant is taken out of the list even when it is the only one.
TEST_F(Options, DrawColourTakesHexadecimalAndDecimalText) {
    const struct {
        const char* text;
        uint32_t colour;
    } cases[] = {{"0xFF0000", 0xFF0000u}, {"255", 255u}, {"0x00ff00", 0x00FF00u}, {"", 0u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        OptionsDef o;
        o.constants = {{"@@DrawColour", c.text}};
        ASSERT_TRUE(LoadOptions(o));
        EXPECT_EQ(g_Options.startDrawColour, c.colour);
        EXPECT_TRUE(g_Options.constants.empty());
    }
}

TEST_F(Options, AnUnknownLayoutIsRejectedAndTheDefaultsStay) {
    OptionsDef o = Sample(true);
    o.layout = 3;
    // Set to true first, so the check that follows shows the load clears it: an unknown layout is
    // a rejection, not corruption.
    bool corrupt = true;
    EXPECT_FALSE(LoadOptions(o, {}, &corrupt));
    EXPECT_FALSE(corrupt);
    // These are the defaults from Option_Reset, which the rejected load leaves untouched.
    EXPECT_EQ(g_Options.scale, 100);
    EXPECT_EQ(g_Options.windowColour, 0xFFFFFFu);
    EXPECT_TRUE(g_Options.showCursor);
    EXPECT_EQ(g_SleepMargin, 10);
    EXPECT_TRUE(g_Options.constants.empty());
}

TEST_F(Options, ACorruptChunkAppliesNothing) {
    ArchiveWriter w;
    w.AddOptions(Sample(true));
    FixtureArchive a(w);
    SChunk chunk = a.Chunk("OPTN");
    // The second constant's value reference points outside the archive.
    a.Put32(chunk.offset + 64 + 12, 0x7FFFFFF0u);
    // Set to false first, so the check that follows shows the load sets it.
    bool corrupt = false;
    EXPECT_FALSE(Option_Load(chunk, &corrupt));
    EXPECT_TRUE(corrupt);
    // The defaults stand, so the bad reference is found before any value is applied.
    EXPECT_EQ(g_Options.scale, 100);
    EXPECT_FALSE(g_Options.fullScreen);
    EXPECT_EQ(g_SleepMargin, 10);

    // A constant count that does not fit.
    a.Put32(chunk.offset + 60, 1000000);
    EXPECT_FALSE(Option_Load(chunk, &corrupt));
    EXPECT_TRUE(corrupt);
    // A chunk too short for its form.
    SChunk shortChunk = chunk;
    shortChunk.length = 40;
    EXPECT_FALSE(Option_Load(shortChunk, &corrupt));
    EXPECT_TRUE(corrupt);
}

TEST_F(Options, SecondGenerationArchivesAlwaysUseTheCollisionTree) {
    for (bool generation2 : {false, true}) {
        OptionsDef o;
        ASSERT_TRUE(LoadOptions(o, ArchiveOptions{generation2, 17}));
        // With the flag word empty, both settings follow the archive generation alone.
        EXPECT_EQ(g_Options.collisionTree, generation2);
        EXPECT_EQ(g_Options.roundBoundingBoxes, generation2);
    }
    OptionsDef o;
    o.flags = Bit(26);
    // Cleared so that the true left by the loop's last pass cannot hide whether bit 26 also sets
    // it.
    g_Options.roundBoundingBoxes = false;
    ASSERT_TRUE(LoadOptions(o, ArchiveOptions{false, 17}));
    EXPECT_TRUE(g_Options.collisionTree);
    EXPECT_FALSE(g_Options.roundBoundingBoxes);
}

TEST_F(Options, ResetRestoresDefaultsAndSwitchesErrorDialogsBackOn) {
    ASSERT_TRUE(LoadOptions(Sample(true)));
    g_dialogsOn = false;
    Option_Reset();
    EXPECT_TRUE(g_dialogsOn);
    EXPECT_EQ(g_Options.scale, 100);
    EXPECT_TRUE(g_Options.showCursor);
    EXPECT_EQ(g_Options.flag56, 255);
    EXPECT_TRUE(g_Options.constants.empty());
    EXPECT_TRUE(g_Options.newAudio);  // the audio system is not reset
}

TEST_F(Options, InAWindowForcesWindowed) {
    g_InAWindow = true;
    // Sample sets the flag that gives fullScreen true in the first test; g_InAWindow overrides it.
    ASSERT_TRUE(LoadOptions(Sample(true)));
    EXPECT_FALSE(g_Options.fullScreen);
    // Cleared by hand because neither SetUp nor TearDown touches this global.
    g_InAWindow = false;
}
