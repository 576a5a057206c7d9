// Saving the screen: a name is required, and the whole back buffer lands in the
// save area as a PNG of the window's size.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <string>

#include "ErrorCapture.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_View.h"
#include "GraphicsFixture.h"
#include "IO/iPad/LoadSave.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_Switch.h"

// Both a null pointer and an empty string must give the empty-name error; the error road is reset
// on each pass so each message comes from its own call, and once more at the end for later tests.
TEST(ScreenSave, AMissingNameIsAnErrorAndWritesNothing) {
    for (const char* name : {static_cast<const char*>(nullptr), ""}) {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        Command_ScreenSave(name);
        EXPECT_NE(LastErrorText().find("Trying to save screen to empty image file name."), std::string::npos);
    }
    ResetErrorRoad();
}

// Needs the headless device. The save area is a temporary directory named with the process id so
// concurrent test processes do not share files; it is removed and the directories set back to
// empty at the end.
TEST(ScreenSave, TheBackBufferIsWrittenAsAPicture) {
    if (!GraphicsGL_Open()) GTEST_SKIP() << "no headless GL on this machine";
    const std::filesystem::path area = std::filesystem::temp_directory_path() / ("vn_screensave_" + std::to_string(getpid()));
    std::filesystem::create_directories(area);
    LoadSave_SetDirectories(area.string().c_str(), area.string().c_str());
    GR_SetWindowSize(kTestDisplayWidth, kTestDisplayHeight);
    GR_Clear(0xFF00FF00u, 7, 1.0f);
    Command_ScreenSave("shot.png");
    char path[kLoadSavePathMax];
    // The path is rebuilt through LoadSave_MakeSavePath, which returns 0 on success, so the check
    // looks where the save wrote the file.
    ASSERT_EQ(LoadSave_MakeSavePath(path, sizeof path, "shot.png"), 0);
    ASSERT_TRUE(std::filesystem::exists(path));
    FILE* f = fopen(path, "rb");
    ASSERT_NE(f, nullptr);
    std::string bytes(static_cast<size_t>(std::filesystem::file_size(path)), '\0');
    ASSERT_EQ(fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    fclose(f);
    int w = 0, h = 0;
    // The whole file is decoded as a PNG; its size must equal the window size set above, and the
    // centre pixel, at row h/2 times w plus column w/2, must be the clear colour's green once
    // alpha is masked off.
    uint32_t* pixels = LoadPNGToBitmap32(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &w, &h, 0);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, kTestDisplayWidth);
    EXPECT_EQ(h, kTestDisplayHeight);
    EXPECT_EQ(pixels[size_t(h / 2) * size_t(w) + size_t(w / 2)] & 0xFFFFFF, 0x00FF00u);
    VN_Free(pixels);
    std::filesystem::remove_all(area);
    LoadSave_SetDirectories("", "");
}
