// What each device's screen shows, read from the game program's frames
// (headless, --png and --frame-png): the picture fills the screen, the HUD and
// the touch buttons stand where the layout puts them for the phone and the
// upright tablet, the buttons let the play beneath them show, and they keep
// clear of the result screen's upgrade description; the level title stands
// centred.
#include <gtest/gtest.h>
#include <png.h>

#include <sys/wait.h>

#include <algorithm>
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
// of 20: left at -2, right at 30, jump at 126, bottoms at y 250. The phone's
// outlines stand in the lowest 26 rows of their pictures, the tablet's in the
// lowest 16, its left one from x 9 and its jump one to x 150, inside the
// result screen's walls.
const SDevice kDevices[] = {
    {"phone", 320, 568, {{"left", 0, 235, 44, 26}, {"right", 47, 235, 44, 26}, {"jump", 114, 235, 42, 26}}},
    {"tablet", 768, 1024, {{"left", 9, 235, 17, 16}, {"right", 30, 235, 28, 16}, {"jump", 126, 235, 24, 16}}},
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

// The level's title, typed near the top of the screen as the second level
// opens in the main run (frame 2880, "CAVERN-2" whole), stands centred on the
// view's middle, though the player's draw before it left text centred. Its
// white ink, between the shaft's walls in the title's rows, is measured.
TEST_F(Screens, TheLevelTitleStandsCentredInPlay) {
    const std::filesystem::path folder = m_folder / "title";
    const std::filesystem::path png = folder / "2880.png";
    const std::string script = std::string(VN_PLAY_SCRIPTS) + "/../replay/whole-run.txt";
    const play::SPlay run = play::PlayGame(folder, {"--device", "phone", "--seed", "1000", "--input", script, "--frames", "2880",
                                                    "--draw-frames", "2860-2880", "--frame-png", "2880", png.string()});
    ASSERT_EQ(run.exitCode, 0) << run.log;
    SShot shot;
    ASSERT_TRUE(shot.Load(png)) << run.log;
    int left = 160, right = -1;
    for (int gy = 84; gy <= 96; ++gy)
        for (int gx = 16; gx < 144; ++gx)
            if (White(shot.At(gx, gy))) left = std::min(left, gx), right = std::max(right, gx);
    ASSERT_GE(right - left, 50) << "the title's ink, x " << left << " to " << right;
    EXPECT_NEAR((left + right + 1) / 2.0, 80, 1) << "the title's ink, x " << left << " to " << right;
}

// The HUD inside the play view, on the phone and on the upright tablet alike:
// each part in its own box at the view's top, all of them on the screen. The
// tablet held upright has no room beside the view for the side panels, so a
// part drawn there would be missing here.
TEST_F(Screens, TheHudShowsHitPointsGemsAndChargeInsideTheView) {
    struct SPart {
        const char* what;
        int left, top, right, bottom;  // GUI units, inclusive
        int red, bright;               // least counts of each in the box
    };
    const SPart kParts[] = {
        {"the hit-point gauge's bar", 2, 5, 70, 12, 250, 0},
        {"the hit points, 4/4", 26, 6, 46, 12, 0, 10},
        {"the gem counter's gem", 140, 5, 156, 14, 20, 0},
        {"the gem count, 0", 130, 5, 140, 14, 0, 6},
        {"the charge meter", 33, 19, 157, 31, 600, 0},
        {"the charge count, 8", 10, 23, 24, 32, 0, 6},
    };
    for (const SDevice& device : kDevices) {
        SCOPED_TRACE(device.name);
        const SShot shot = Shoot(device, device.name);
        for (const SPart& part : kParts) {
            int red = 0, bright = 0, off = 0;
            for (int gy = part.top; gy <= part.bottom; ++gy)
                for (int gx = part.left; gx <= part.right; ++gx) {
                    const uint8_t* p = shot.At(gx, gy);
                    off += p ? 0 : 1;
                    red += Red(p) ? 1 : 0;
                    bright += Bright(p) ? 1 : 0;
                }
            EXPECT_EQ(off, 0) << part.what << " on the screen";
            EXPECT_GE(red, part.red) << part.what;
            EXPECT_GE(bright, part.bright) << part.what;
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

// The first level's result screen, reached by each device's script of the
// run's first level, while the view settles downward onto the upgrade choice
// and once it has settled: on the phone from the frame at which the choice
// first takes a pick, on the tablet, whose buttons stand 10 units higher, from
// eight frames before, when the description is still low on the screen. The
// description under the icons (its box found on the screen without buttons)
// holds no pixel the buttons change; on the tablet neither do the shaft's
// walls beside them (the phone's layout puts its left and jump buttons on the
// walls).
TEST_F(Screens, TheUpgradeDescriptionIsClearOfTheButtonsOnTheResultScreen) {
    struct SCase {
        const char* device;
        int frame;
        bool walls;
    };
    const SCase kCases[] = {{"phone", 2468, false}, {"phone", 2555, false}, {"tablet", 2460, true}, {"tablet", 2468, true}, {"tablet", 2555, true}};
    struct SRun {
        std::string device, name;
        bool buttons;
        pid_t pid;
    };
    std::vector<SRun> runs;
    for (const char* device : {"phone", "tablet"})
        for (bool buttons : {true, false}) {
            SRun r{device, std::string(device) + (buttons ? "_result_buttons" : "_result_bare"), buttons, 0};
            std::vector<std::string> args = {"--device", device, "--seed", "1000", "--input", play::ScriptPath("result-" + r.device + ".txt"),
                                             "--frames", "2556", "--draw-frames", "2460-2556"};
            for (const SCase& c : kCases) {
                if (r.device != c.device) continue;
                args.push_back("--frame-png");
                args.push_back(std::to_string(c.frame));
                args.push_back((m_folder / r.name / (std::to_string(c.frame) + ".png")).string());
            }
            r.pid = play::StartGame(m_folder / r.name, args, buttons ? "" : "[option]\ntouchShow=-1\n");
            runs.push_back(r);
        }
    for (const SRun& r : runs) {
        int status = 0;
        ASSERT_EQ(waitpid(r.pid, &status, 0), r.pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << r.name;
    }
    for (const SCase& c : kCases) {
        SCOPED_TRACE(std::string(c.device) + " frame " + std::to_string(c.frame));
        SShot with, without;
        const std::string png = std::to_string(c.frame) + ".png";
        ASSERT_TRUE(with.Load(m_folder / (std::string(c.device) + "_result_buttons") / png));
        ASSERT_TRUE(without.Load(m_folder / (std::string(c.device) + "_result_bare") / png));
        // The description: white lines under the icons (the last rows
        // holding red, between the walls, which are 8 pixels wide), each a
        // few rows apart, down to the first wide gap.
        auto lit = [&](int gy, bool (*test)(const uint8_t*)) {
            for (int gx = 8; gx < 152; ++gx)
                if (test(without.At(gx, gy))) return true;
            return false;
        };
        int icons = -1;
        for (int gy = 100; gy < 250; ++gy)
            if (lit(gy, Red)) icons = gy;
        ASSERT_GT(icons, 0) << "the icons";
        int top = icons + 1;
        while (top < 284 && !lit(top, Bright)) ++top;
        int bottom = top;
        for (int gy = top; gy < 284 && gy - bottom < 6; ++gy)
            if (lit(gy, Bright)) bottom = gy;
        ASSERT_GE(bottom - top, 20) << "a description of lines below the icons, from y " << top;
        int left = 160, right = -1;
        for (int gy = top; gy <= bottom; ++gy)
            for (int gx = 8; gx < 152; ++gx)
                if (Bright(without.At(gx, gy))) left = std::min(left, gx), right = std::max(right, gx);
        EXPECT_GT(right - left, 40) << "the description is there";
        int crossed = 0;
        for (int gy = top - 1; gy <= bottom + 1; ++gy)
            for (int gx = left - 1; gx <= right + 1; ++gx) crossed += Same(with.At(gx, gy), without.At(gx, gy)) ? 0 : 1;
        EXPECT_EQ(crossed, 0) << "the description's box, x " << left << " to " << right << ", y " << top << " to " << bottom;
        if (!c.walls) continue;
        // The shaft's walls at the view's edges, each reaching inward to its
        // innermost column lit in a quarter of the rows.
        auto wallColumn = [&](int gx) {
            int rows = 0;
            for (int gy = 150; gy < 284; ++gy) rows += Bright(without.At(gx, gy)) ? 1 : 0;
            return rows * 4 >= 284 - 150;
        };
        int leftWall = -1, rightWall = 160;
        for (int gx = 0; gx < 20; ++gx)
            if (wallColumn(gx)) leftWall = gx;
        for (int gx = 159; gx >= 140; --gx)
            if (wallColumn(gx)) rightWall = gx;
        ASSERT_GE(leftWall, 4) << "the left wall";
        ASSERT_LE(rightWall, 155) << "the right wall";
        int walls = 0;
        for (int gy = 150; gy < 284; ++gy)
            for (int gx = 0; gx < 160; ++gx)
                if (gx <= leftWall || gx >= rightWall) walls += Same(with.At(gx, gy), without.At(gx, gy)) ? 0 : 1;
        EXPECT_EQ(walls, 0) << "the walls, x 0 to " << leftWall << " and " << rightWall << " to 159";
    }
}

}  // namespace
