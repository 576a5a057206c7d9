// What each device's screen shows, read from the game program's last frame
// (headless, --png): the picture fills the screen, the HUD and the touch
// buttons stand where the layout puts them for the phone and the upright
// tablet, and the buttons let the play beneath them show.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "PlayGame.h"

namespace {

// A screen shot, and where a GUI unit (the layer of 160 x 284 the HUD and the
// buttons are drawn in) lands on it: the play view kept whole and centred.
struct SShot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    double scale = 1, left = 0;  // display pixels per GUI unit; x of GUI 0

    bool Load(const std::filesystem::path& path) {
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
        image.format = PNG_FORMAT_RGBA;
        rgba.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return false;
        width = int(image.width);
        height = int(image.height);
        scale = std::min(width / 160.0, height / 284.0);
        left = (width - 160 * scale) / 2;
        return true;
    }
    // The pixel at the middle of GUI unit (gx, gy), or nullptr off the screen.
    const uint8_t* At(int gx, int gy) const {
        const int x = int(left + (gx + 0.5) * scale), y = int((gy + 0.5) * scale);
        if (x < 0 || y < 0 || x >= width || y >= height) return nullptr;
        return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    }
};

bool White(const uint8_t* p) { return p && p[0] > 200 && p[1] > 200 && p[2] > 200; }
bool Red(const uint8_t* p) { return p && p[0] > 150 && p[1] < 100 && p[2] < 100; }
bool Bright(const uint8_t* p) { return p && int(p[0]) + p[1] + p[2] > 300; }
bool Same(const uint8_t* a, const uint8_t* b) {
    return a && b && std::abs(a[0] - b[0]) < 8 && std::abs(a[1] - b[1]) < 8 && std::abs(a[2] - b[2]) < 8;
}

// A button as drawn: the top-left of its picture in GUI units, and the width
// of its frame and the height of its picture.
struct SButton {
    const char* what;
    int x, y, width, height;
};

struct SDevice {
    const char* name;
    int width, height;
    std::vector<SButton> buttons;
};

// The phone: the buttons' bottom row 24 above the view's foot (y 260), left at
// 0, right at 47, jump at 114. The upright tablet, with its saved adjustment
// of 20: left at -2, right at 30, jump at 126, bottoms at y 250.
const SDevice kDevices[] = {
    {"phone", 320, 568, {{"left", 0, 229, 44, 32}, {"right", 47, 229, 44, 32}, {"jump", 114, 221, 42, 40}}},
    {"tablet", 768, 1024, {{"left", -2, 219, 28, 32}, {"right", 30, 219, 28, 32}, {"jump", 126, 211, 34, 40}}},
};

class Screens : public testing::Test {
protected:
    void SetUp() override { m_folder = play::TestFolder("vn_screens_"); }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    // The surface a few seconds after boot, with the player still asleep.
    SShot Shoot(const SDevice& device, const std::string& name, const std::string& saveIni = "") {
        const std::filesystem::path folder = m_folder / name;
        const std::filesystem::path png = folder / "shot.png";
        const play::SPlay run = play::PlayGame(folder, {"--device", device.name, "--seed", "7", "--frames", "200", "--png", png.string()}, saveIni);
        EXPECT_EQ(run.exitCode, 0) << run.log;
        SShot shot;
        EXPECT_TRUE(shot.Load(png)) << run.log;
        return shot;
    }
    std::filesystem::path m_folder;
};

TEST_F(Screens, EachDeviceShowsTheHudAndTheButtonsWhereTheLayoutPutsThem) {
    for (const SDevice& device : kDevices) {
        SCOPED_TRACE(device.name);
        const SShot shot = Shoot(device, device.name);
        ASSERT_EQ(shot.width, device.width);
        ASSERT_EQ(shot.height, device.height);
        // The picture reaches the screen's foot: the play view's lowest rows
        // hold something drawn, on the tablet as on the phone.
        int lit = 0;
        for (int gy = 150; gy < 284; ++gy)
            for (int gx = 0; gx < 160; ++gx) lit += Bright(shot.At(gx, gy)) ? 1 : 0;
        EXPECT_GT(lit, 200);
        // The hit-point gauge's red bar in the view's top-left corner.
        int red = 0;
        for (int gy = 0; gy < 24; ++gy)
            for (int gx = 0; gx < 80; ++gx) red += Red(shot.At(gx, gy)) ? 1 : 0;
        EXPECT_GT(red, 200) << "the HUD";
        // Each button's frame: white corners on its top edge, the row above
        // them dark.
        for (const SButton& b : device.buttons) {
            int corners = 0, above = 0;
            for (int gx : {b.x + 1, b.x + 3, b.x + 5, b.x + b.width - 5, b.x + b.width - 3, b.x + b.width - 1}) {
                corners += White(shot.At(gx, b.y)) ? 1 : 0;
                above += White(shot.At(gx, b.y - 2)) ? 1 : 0;
            }
            EXPECT_EQ(corners, 6) << b.what;
            EXPECT_LE(above, 1) << b.what;
        }
    }
}

TEST_F(Screens, TheButtonsLetThePlayBeneathThemShow) {
    for (const SDevice& device : kDevices) {
        SCOPED_TRACE(device.name);
        const SShot with = Shoot(device, std::string(device.name) + "_buttons");
        const SShot without = Shoot(device, std::string(device.name) + "_bare", "[option]\ntouchShow=-1\n");
        ASSERT_EQ(with.width, without.width);
        // Inside each button's frame, whatever lies beneath is still seen.
        int beneath = 0, seen = 0;
        for (const SButton& b : device.buttons)
            for (int gy = b.y + 3; gy < b.y + b.height - 5; ++gy)
                for (int gx = b.x + 3; gx < b.x + b.width - 3; ++gx) {
                    if (!Bright(without.At(gx, gy))) continue;
                    ++beneath;
                    seen += Same(with.At(gx, gy), without.At(gx, gy)) ? 1 : 0;
                }
        ASSERT_GT(beneath, 10) << "something lies beneath the buttons";
        EXPECT_GE(seen * 10, beneath * 8);
    }
}

}  // namespace
