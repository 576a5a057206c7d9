// The debug overlay: timing bars, the frame-rate line, the font's pen rules and
// the colour helpers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Devize/Devize_CommandLine.h"
#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Overlay.h"
#include "IO/IO_Main.h"
#include "GraphicsFixture.h"
#include "Platform/Timing.h"

namespace {
class Overlay : public testing::Test {
protected:
    void SetUp() override { GraphicsLog_Start(); }
    void TearDown() override { g_RunnerOptions.debugOutputMask = 0; }
};
}  // namespace

TEST_F(Overlay, BarsAreBoundedPerFrameAndWhenNested) {
    DebugBar_StartFrame();  // opens "Total"
    for (int i = 1; i < kDebugBarRecords; ++i) {
        DebugBar_Begin(0xFF00FF00u, "Update");
        DebugBar_End();
    }
    int count = 0;
    DebugBar_Records(&count);
    EXPECT_EQ(count, kDebugBarRecords);
    DebugBar_Begin(0xFF0000FFu, "one too many");  // records nothing...
    DebugBar_End();                               // ...and this closes "Total"
    DebugBar_Records(&count);
    EXPECT_EQ(count, kDebugBarRecords);
    EXPECT_EQ(DebugBar_OpenCount(), 0);

    DebugBar_StartFrame();
    for (int i = 0; i < 25; ++i) DebugBar_Begin(0xFF0000FFu, "deep");
    EXPECT_EQ(DebugBar_OpenCount(), kDebugBarOpen);
    DebugBar_Records(&count);
    EXPECT_EQ(count, kDebugBarOpen);
}

TEST_F(Overlay, TheFrameRateLineShowsTheLastFramesRateBindsAndDraws) {
    // The numbers of "%dfps\t\t(%d)(%d)".
    auto numbers = [] {
        int fps = -1, binds = -1, draws = -1;
        EXPECT_EQ(sscanf(Debug_LastText(), "%dfps\t\t(%d)(%d)", &fps, &binds, &draws), 3) << Debug_LastText();
        return std::vector<int>{fps, binds, draws};
    };
    g_RunnerOptions.debugOutputMask = 0x02;
    Debug_FrameRate = 0;  // no frame drawn yet (another test's overlay may have drawn some)
    DebugBar_StartFrame();
    Timing_Sleep(2000);  // a frame of about 2 ms: about 500 frames a second
    Debug_DrawOverlay();
    const std::vector<int> first = numbers();
    EXPECT_EQ(first[0], 0);  // no earlier frame yet
    DebugBar_StartFrame();
    for (int i = 0; i < 3; ++i) {
        GR_Batch_AllocVerts(GR_PRIM_LINELIST, nullptr, 24, 2);
        GR_Batch_Flush();
    }
    Debug_DrawOverlay();
    const std::vector<int> second = numbers();
    EXPECT_GT(second[0], 0);  // the first frame's rate
    EXPECT_LE(second[0], 500);
    EXPECT_EQ(second[2], first[2] + 3);  // this frame's three draws besides the overlay's own
}

TEST_F(Overlay, LongTextsAreCutAndTabsKeepTheirColumns) {
    const std::string longText(5000, 'x');
    Debug_Print(0xFFFFFFFFu, 0, 0, "%s", longText.c_str());
    EXPECT_EQ(std::string(Debug_LastText()).size(), 2047u);
    GR_Batch_Flush();
    EXPECT_EQ(DebugFont_DrawText(0xFFFFFFFFu, "\t", 1, 0, 0, 1, 1), 0.0f);
    EXPECT_EQ(DebugFont_DrawText(0xFFFFFFFFu, "\t", 1, 1, 0, 1, 1), 63.0f);  // from pen 1 to column 64
    EXPECT_EQ(DebugFont_TextWidth("  ", 0), 0);
    EXPECT_EQ(DebugFont_TextWidth(" 0A", 3), 13 + 11 + 9);
    EXPECT_EQ(Debug_LineHeight(), 15);
}

TEST(OverlayColour, FloatsBecomeBytesByTruncation) {
    EXPECT_EQ(Colour_FloatToByte(1.5f), 255);
    EXPECT_EQ(Colour_FloatToByte(0.5f), 127);
    EXPECT_EQ(Colour_FloatToByte(-1.0f), 0);
    EXPECT_EQ(Colour_SetAlpha(0x12345678u, 0x80), 0x80345678u);
}

// ---- the hidden taps ----------------------------------------------------------------------

namespace {

// A release of device 0's button at display pixel (x, y) in this frame's input step.
void TapAt(int x, int y) {
    IO_SetDevicePosition(0, x, y);
    IO_SetRawButtons(0, 1);
    IO_Update();
    IO_SetRawButtons(0, 0);
    IO_Update();
    Debug_HandleOverlayTaps();
}

// The middle of a cell of the 10 x 10 grid over the display.
void TapCell(int column, int row) {
    TapAt(column * kTestDisplayWidth / 10 + kTestDisplayWidth / 20, row * kTestDisplayHeight / 10 + kTestDisplayHeight / 20);
}

class OverlayTaps : public Overlay {
protected:
    void SetUp() override {
        Overlay::SetUp();
        IO_Quit();
        IO_Init();
        IO_SetDoubleClick(false);  // quick taps stay left-button taps
        Debug_InitOverlay();
    }
    void TearDown() override {
        IO_Quit();
        Overlay::TearDown();
    }
};

const int kAbout[7][2] = {{0, 0}, {9, 0}, {9, 9}, {0, 9}, {0, 0}, {9, 0}, {9, 9}};
const int kOptions[8][2] = {{0, 0}, {9, 0}, {0, 9}, {9, 9}, {0, 0}, {9, 0}, {0, 9}, {9, 9}};

}  // namespace

TEST_F(OverlayTaps, TheAboutSequenceOpensThePanelOnlyWhenWholeAndInOrder) {
    for (int i = 0; i < 6; ++i) TapCell(kAbout[i][0], kAbout[i][1]);
    EXPECT_EQ(g_RunnerOptions.debugOutputMask & 0x01, 0);
    TapCell(5, 5);  // a stray tap starts the sequence again
    TapCell(kAbout[6][0], kAbout[6][1]);
    EXPECT_EQ(g_RunnerOptions.debugOutputMask & 0x01, 0);
    // A neighbouring cell is within the tolerance of one.
    for (const auto& step : kAbout) TapCell(step[0] == 0 ? 1 : step[0], step[1]);
    EXPECT_EQ(g_RunnerOptions.debugOutputMask & 0x01, 0x01);
}

TEST_F(OverlayTaps, InsideTheAboutPanelTheOptionsOpenAndSwitchAndCloseShutsBoth) {
    for (const auto& step : kAbout) TapCell(step[0], step[1]);
    ASSERT_EQ(g_RunnerOptions.debugOutputMask & 0x01, 0x01);
    // Taps on the option rows switch nothing while the options panel is closed
    // (this one is a step of the options sequence; the stray tap after it
    // starts that sequence again).
    TapAt(20, 15);
    EXPECT_EQ(g_RunnerOptions.debugOutputMask & 0x02, 0);
    TapCell(5, 5);
    for (const auto& step : kOptions) TapCell(step[0], step[1]);
    ASSERT_EQ(g_RunnerOptions.debugOutputMask & 0x08, 0x08);
    TapAt(20, 15);  // FPS
    EXPECT_EQ(g_RunnerOptions.debugOutputMask & 0x02, 0x02);
    TapAt(20, 35);  // AUDIO
    EXPECT_EQ(g_RunnerOptions.debugOutputMask & 0x10, 0x10);
    TapAt(20, 15);
    EXPECT_EQ(g_RunnerOptions.debugOutputMask & 0x02, 0);
    // CLOSE: both panels go, the switches stay.
    TapAt(kTestDisplayWidth - 50, 88);
    EXPECT_EQ(g_RunnerOptions.debugOutputMask & (0x01 | 0x08), 0);
    EXPECT_EQ(g_RunnerOptions.debugOutputMask & 0x10, 0x10);
}

TEST_F(OverlayTaps, OnlyAReleaseIsATap) {
    IO_SetDevicePosition(0, 5, 5);
    for (int frame = 0; frame < 20; ++frame) {  // held: never released
        IO_SetRawButtons(0, 1);
        IO_Update();
        Debug_HandleOverlayTaps();
    }
    for (int i = 1; i < 7; ++i) TapCell(kAbout[i][0], kAbout[i][1]);
    EXPECT_EQ(g_RunnerOptions.debugOutputMask & 0x01, 0);
}
