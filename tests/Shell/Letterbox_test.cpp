// Where the desktop shell shows the game's fixed picture in a window of any
// size, and how window points map back into the picture.
#include <gtest/gtest.h>

#include "Shell_Letterbox.h"

// A window that holds the picture at least once gets the largest whole factor that fits, centred.
// At 1920x1080 the ratios are about 2.5 and 1.9, so the factor is 1, placed at (1920-760)/2 = 580
// and (1080-568)/2 = 256. At 3840x2160 the height ratio is about 3.8, so the factor is 3, giving
// 2280x1704 at (780, 228). A smaller window is scaled by its smaller ratio instead: for 600x400,
// 760*400/568 gives about 535 wide, placed at x 32.
TEST(Letterbox, ThePictureFitsWithItsAspectByWholeFactorsWhereOneFits) {
    struct Case {
        const char* what;
        int pictureW, pictureH, windowW, windowH;
        SLetterbox expected;
    } const cases[] = {
        {"the size it asked", 760, 568, 760, 568, {0, 0, 760, 568}},
        {"larger, but not twice: once, centred", 760, 568, 1200, 900, {220, 166, 760, 568}},
        {"twice fits exactly", 760, 568, 1520, 1136, {0, 0, 1520, 1136}},
        {"a full-HD screen: once, not 1.9 times", 760, 568, 1920, 1080, {580, 256, 760, 568}},
        {"a 4K screen: three times", 760, 568, 3840, 2160, {780, 228, 2280, 1704}},
        {"wider than tall: bars at the sides", 320, 568, 1000, 568, {340, 0, 320, 568}},
        {"smaller: shrunk to fit, aspect kept", 760, 568, 600, 400, {32, 0, 535, 400}},
        {"narrow: bars above and below", 760, 568, 500, 1000, {0, 313, 500, 374}},
        {"a window with no area shows nothing", 760, 568, 0, 500, {0, 0, 0, 0}},
        {"a picture with no area shows nothing", 0, 568, 760, 568, {0, 0, 0, 0}},
        {"a one-pixel window still shows a pixel", 760, 568, 1, 1, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        // The expected box in each case is the picture's origin and size in window pixels.
        const SLetterbox box = Shell_Letterbox(c.pictureW, c.pictureH, c.windowW, c.windowH);
        EXPECT_EQ(box.x, c.expected.x) << c.what;
        EXPECT_EQ(box.y, c.expected.y) << c.what;
        EXPECT_EQ(box.width, c.expected.width) << c.what;
        EXPECT_EQ(box.height, c.expected.height) << c.what;
    }
}

// With a factor of 1, mapping only subtracts the box origin: (600, 450) minus (220, 166) gives
// (380, 284). Points on the bars are not clamped, so they land outside the picture, as (100, 450)
// does at x -120.
TEST(Letterbox, WindowPointsMapIntoThePictureAndTheBarsFallOutside) {
    const SLetterbox box = Shell_Letterbox(760, 568, 1200, 900);  // once, at (220, 166)
    struct Case {
        float wx, wy, x, y;
    } const cases[] = {
        {220, 166, 0, 0}, {600, 450, 380, 284}, {979, 733, 759, 567}, {100, 450, -120, 284}, {600, 850, 380, 684},
    };
    for (const Case& c : cases) {
        float x = 0, y = 0;
        Shell_LetterboxToPicture(box, 760, 568, c.wx, c.wy, &x, &y);
        EXPECT_FLOAT_EQ(x, c.x) << c.wx << "," << c.wy;
        EXPECT_FLOAT_EQ(y, c.y) << c.wx << "," << c.wy;
    }
    // Shrunk: a window point scales up into the picture.
    const SLetterbox half = Shell_Letterbox(800, 600, 400, 300);
    float x = 0, y = 0;
    // Here the box fills the 400x300 window at half scale, so the window point (200, 150) doubles
    // to (400, 300).
    Shell_LetterboxToPicture(half, 800, 600, 200, 150, &x, &y);
    EXPECT_FLOAT_EQ(x, 400);
    EXPECT_FLOAT_EQ(y, 300);
}
