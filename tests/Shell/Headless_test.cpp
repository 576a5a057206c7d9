// The headless shell: an off-screen GL ES 2 context of the phone display's size.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdlib>
#include <string>

#include "Shell.h"
#include "Graphics/Graphics_HeadlessGL.h"
#include "headless/Shell_Headless.h"
#include "BuiltinCall.h"
#include "Code/Code_Function.h"
#include "Devize/Devize_Header.h"
#include "Function/Function_Interaction.h"
#include "Platform/Platform_Keyboard.h"
#include "Support/Support_HttpJobs.h"

namespace {

// The colour of one pixel after clearing to the given colour.
uint32_t ClearAndRead(float r, float g, float b) {
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    uint8_t pixel[4] = {};
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return uint32_t(pixel[0]) | uint32_t(pixel[1]) << 8 | uint32_t(pixel[2]) << 16 | uint32_t(pixel[3]) << 24;
}

}  // namespace

TEST(HeadlessShell, OpensAPortraitPhoneDisplayWithAGLContext) {
    const SShell& shell = Shell_Headless();
    SShellConfig config;
    config.bundleDirectory = "/bundle/";
    config.saveDirectory = "/save/";
    config.inputRecording = "input.rec";
    ASSERT_TRUE(shell.Open(config));
    int width = 0, height = 0;
    shell.DisplaySize(&width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 568);
    ASSERT_TRUE(shell.MakeCurrent());
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 568);
    EXPECT_EQ(ClearAndRead(1, 0, 0), 0xFF0000FFu);
    shell.Present();
    EXPECT_STREQ(shell.BundleDirectory(), "/bundle/");
    EXPECT_STREQ(shell.SaveDirectory(), "/save/");
    SShellInputEvent event;
    EXPECT_FALSE(shell.PollInput(&event));  // the recording is the input module's to play
    EXPECT_EQ(shell.audioOutput, EALCOutput::Pump);
    EXPECT_GT(shell.Microseconds(), 0);
    shell.Close();
    EXPECT_FALSE(shell.MakeCurrent());
    shell.Close();  // closing twice is harmless
}

TEST(HeadlessShell, ContextsOpenAgainAfterClosing) {
    for (int i = 0; i < 3; ++i) {
        CHeadlessContext context;
        ASSERT_TRUE(context.Open(64, 32)) << i;
        EXPECT_TRUE(context.IsOpen());
        EXPECT_EQ(ClearAndRead(0, 1, 0), 0xFF00FF00u);
        context.Close();
        EXPECT_FALSE(context.IsOpen());
        EXPECT_FALSE(context.MakeCurrent());
    }
}

// The software rasteriser's thread count: none of its own (it draws on the
// calling thread, whose fences no other thread signals) while the display is
// open when nobody set one, whatever the frame size, and a count the user set
// is kept through opening and closing.
TEST(HeadlessShell, ChoosesTheRasteriserThreadsOnlyWhenNobodySetThem) {
    const char* before = getenv("LP_NUM_THREADS");
    const std::string saved = before ? before : "";
    struct Case {
        const char* set;  // null: unset
        int width, height;
        const char* whileOpen;
    };
    const Case cases[] = {
        {nullptr, 320, 568, "0"},   // a phone frame
        {nullptr, 768, 1024, "0"},  // a tablet frame
        {"3", 320, 568, "3"},       // the user's count
        {"0", 768, 1024, "0"},      // the user's, the same as the choice
    };
    for (const Case& c : cases) {
        if (c.set) setenv("LP_NUM_THREADS", c.set, 1);
        else unsetenv("LP_NUM_THREADS");
        SShellConfig config;
        config.displayWidth = c.width;
        config.displayHeight = c.height;
        ASSERT_TRUE(Shell_Headless().Open(config)) << c.width;
        const char* open = getenv("LP_NUM_THREADS");
        EXPECT_STREQ(open ? open : "(unset)", c.whileOpen) << (c.set ? c.set : "unset");
        Shell_Headless().Close();
        const char* after = getenv("LP_NUM_THREADS");
        EXPECT_STREQ(after ? after : "(unset)", c.set ? c.set : "(unset)") << "after closing";
    }
    if (before) setenv("LP_NUM_THREADS", saved.c_str(), 1);
    else unsetenv("LP_NUM_THREADS");
}

// The keyboard a handheld shows covers the bottom of the display, and the
// game reads its height while it shows; a desktop shows none.
TEST(HeadlessShell, TheOnScreenKeyboardsHeightIsTheHandheldsWhileItShows) {
    struct Case {
        EShellDevice device;
        int width, height;
        double shown;
    };
    const Case cases[] = {
        {EShellDevice::Phone, 320, 568, 216},   {EShellDevice::Phone, 568, 320, 162},
        {EShellDevice::Tablet, 768, 1024, 264}, {EShellDevice::Tablet, 1024, 768, 352},
        {EShellDevice::Desktop, 1280, 720, 0},
    };
    const bool generation2 = g_ArchiveGeneration2;
    g_ArchiveGeneration2 = true;  // the archives that have the on-screen keyboard's built-ins
    Interaction_RegisterFunctions();
    const SShell& shell = Shell_Headless();
    for (const Case& c : cases) {
        SShellConfig config;
        config.device = c.device;
        config.displayWidth = c.width;
        config.displayHeight = c.height;
        ASSERT_TRUE(shell.Open(config));
        Keyboard_Reset();
        EXPECT_EQ(CallReal("keyboard_virtual_height"), 0) << c.width << " x " << c.height;
        IOS_KeyboardToggle(true, 0, 0, 0, false, nullptr, 0);
        EXPECT_EQ(CallReal("keyboard_virtual_height"), c.shown) << c.width << " x " << c.height;
        IOS_KeyboardToggle(false, 0, 0, 0, false, nullptr, 0);
        EXPECT_EQ(CallReal("keyboard_virtual_height"), 0) << c.width << " x " << c.height;
        shell.Close();
    }
    Keyboard_Reset();
    Http_FreeAll();  // the keyboard's shown and hidden events, which no game reads here
    Function_Free();
    g_ArchiveGeneration2 = generation2;
}

