// The window a room asks for, where the application surface is presented, the
// GUI transform onto that rectangle, and the cache of prepared view cameras.
#include <gtest/gtest.h>

#include <cmath>

#include "Graphics/Graphics_AppSurface.h"
#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_View.h"
#include "InstanceWorld.h"
#include "Room/Room_Class.h"
#include "Room/Room_Draw.h"
#include "Room/Room_Main.h"

namespace {

// SetUp resets the GUI settings, sets a 1280 x 1024 display and hides any application surface.
// TearDown restores the surface, clears the current room, the cameras and the camera cache, then
// sets display and window back to 320 x 568.
class RoomWindow : public testing::Test {
protected:
    void SetUp() override {
        g_GUI = SGUISettings{};
        GR_SetDisplaySize(1280, 1024);
        // These cases present the window itself: an application surface a
        // test before left standing would be presented instead.
        savedAppSurface = GR_ApplicationSurface;
        GR_ApplicationSurface = kNoApplicationSurface;
    }
    void TearDown() override {
        GR_ApplicationSurface = savedAppSurface;
        Room_SetCurrent(nullptr);
        g_GUI = SGUISettings{};
        g_CameraManager.Reset();
        Camera_CacheReset();
        GR_SetDisplaySize(kDisplayW, kDisplayH);
        GR_SetWindowSize(kDisplayW, kDisplayH);
    }
    static constexpr int kDisplayW = 320, kDisplayH = 568;
    int32_t savedAppSurface = kNoApplicationSurface;
};

}  // namespace

TEST_F(RoomWindow, ARoomAsksForItsSizeOrTheUnionOfItsPortsWithinTheDisplay) {
    CInstanceWorld world;
    struct Port {
        int32_t x, y, w, h;
    };
    struct Case {
        const char* what;
        bool views;
        std::vector<Port> ports;
        int expectedW, expectedH;
    };
    const Case cases[] = {
        {"views off: the room's size", false, {{0, 0, 320, 568}}, 640, 480},
        {"one port", true, {{0, 0, 320, 568}}, 320, 568},
        {"two ports side by side", true, {{0, 0, 160, 100}, {160, 50, 160, 100}}, 320, 150},
        {"ports within 8 x 8", true, {{0, 0, 4, 2}}, 8, 8},
        {"no visible port", true, {}, 8, 8},
        {"larger than the display", true, {{0, 0, 2000, 3000}}, 1280, 1024},
        {"edges past the integers", true, {{2000000000, 2000000000, 2000000000, 2000000000}}, 1280, 1024},
    };
    for (const Case& k : cases) {
        CRoom room;
        room.m_width = 640;
        room.m_height = 480;
        room.m_enableViews = k.views;
        for (size_t i = 0; i < k.ports.size(); ++i) {
            SRoomView* v = room.m_pViews[i];
            v->visible = true;
            v->xport = k.ports[i].x;
            v->yport = k.ports[i].y;
            v->wport = k.ports[i].w;
            v->hport = k.ports[i].h;
        }
        Room_SetCurrent(&room);
        // Shrinking the window to 1 x 1 first ensures each result comes from Room_UpdateWindowSize
        // and not the previous case.
        GR_SetWindowSize(1, 1);
        Room_UpdateWindowSize();
        int w, h;
        GR_GetWindowSize(&w, &h);
        EXPECT_EQ(w, k.expectedW) << k.what;
        EXPECT_EQ(h, k.expectedH) << k.what;
        Room_SetCurrent(nullptr);
    }
}

// With aspect kept, a 320 x 568 surface in 768 x 1024 is height-bound: about 576 wide, spanning x
// 95..671. In 1125 x 2436 it is width-bound: 1996 high, from 219 to 2215. Without the flag, at the
// same aspect or with no surface size, it fills the window.
TEST_F(RoomWindow, TheSurfaceIsPresentedInAnIntegerLetterboxOrPillarbox) {
    struct Case {
        int sw, sh, ww, wh;
        bool keep;
        int left, top, right, bottom;
    };
    const Case cases[] = {
        {320, 568, 768, 1024, true, 95, 0, 671, 1024},      // pillarbox: 576 wide from x 95
        {320, 568, 1125, 2436, true, 0, 219, 1125, 2215},   // letterbox: 1996 high
        {320, 568, 768, 1024, false, 0, 0, 768, 1024},      // stretched
        {320, 568, 640, 1136, true, 0, 0, 640, 1136},       // same aspect
        {0, 0, 640, 480, true, 0, 0, 640, 480},             // no surface size
    };
    for (const Case& k : cases) {
        // The rectangle comes back as left, top, right, bottom.
        int32_t r[4];
        Room_PresentRect(k.sw, k.sh, k.ww, k.wh, k.keep, r);
        EXPECT_EQ(r[0], k.left) << k.ww << "x" << k.wh;
        EXPECT_EQ(r[1], k.top) << k.ww << "x" << k.wh;
        EXPECT_EQ(r[2], k.right) << k.ww << "x" << k.wh;
        EXPECT_EQ(r[3], k.bottom) << k.ww << "x" << k.wh;
    }
}

// In a 1280 x 720 window each GUI scale is the window side over the GUI side: 1280 / 640 = 2. A
// side that is unset or 0 scales by 1. The translation is minus half the window, so GUI (0, 0)
// maps to the top-left corner.
TEST_F(RoomWindow, TheGuiTransformMapsGuiCornersOntoThePresentedRectangle) {
    GR_SetWindowSize(1280, 720);
    struct Case {
        const char* what;
        int32_t guiW, guiH;
        float scaleX, scaleY;
    };
    const Case cases[] = {
        {"set size", 640, 360, 2, 2},
        {"unset", -1, -1, 1, 1},
        {"zero counts as unset", 0, 0, 1, 1},
        {"one side set", 320, -1, 4, 1},
    };
    for (const Case& k : cases) {
        g_GUI = SGUISettings{};
        g_GUI.width = k.guiW;
        g_GUI.height = k.guiH;
        float view[16], inverse[16], xs, ys, xo, yo;
        GUI_ComputeTransform(view, inverse, &xs, &ys, &xo, &yo);
        EXPECT_FLOAT_EQ(xs, k.scaleX) << k.what;
        EXPECT_FLOAT_EQ(ys, k.scaleY) << k.what;
        // GUI (0, 0) lands on the window's top-left relative to its centre.
        EXPECT_FLOAT_EQ(view[12], -640) << k.what;
        EXPECT_FLOAT_EQ(view[13], -360) << k.what;
        // The kept inverse takes display pixels back to GUI coordinates.
        GUI_UpdateTransform();
        float gx, gy;
        Window_DeviceToGUI(1280, 720, &gx, &gy);
        EXPECT_FLOAT_EQ(gx, 1280 / k.scaleX) << k.what;
        EXPECT_FLOAT_EQ(gy, 720 / k.scaleY) << k.what;
        Window_DeviceToGUI(0, 0, &gx, &gy);
        EXPECT_FLOAT_EQ(gx, 0) << k.what;
        EXPECT_FLOAT_EQ(gy, 0) << k.what;
    }
    // Maximised: the set scales, offsets from the window centre.
    g_GUI = SGUISettings{};
    // Maximised takes the set scales as given, and the x offset becomes 10 minus half the width:
    // 10 - 640.
    g_GUI.maximise = true;
    g_GUI.xscale = 3;
    g_GUI.yscale = 2;
    g_GUI.xoffset = 10;
    float view[16], inverse[16], xs, ys, xo, yo;
    GUI_ComputeTransform(view, inverse, &xs, &ys, &xo, &yo);
    EXPECT_EQ(xs, 3);
    EXPECT_EQ(xo, 10 - 640);
    EXPECT_EQ(yo, -360);
    EXPECT_FLOAT_EQ(view[0], 3);
    EXPECT_FLOAT_EQ(view[5], 2);
}

// Repeating the same rectangle on later frames builds the camera once and leaves its matrix alone.
// Moving x to 10 builds again, and the inverse translation becomes 10 + 320 / 2 = 170.
TEST_F(RoomWindow, TheSameTwoDimensionalRectangleReusesTheCachedCamera) {
    Camera_CacheReset();
    CCamera* c = g_CameraManager.CreateCamera();
    Camera_SetView(c, 0, 0, 320, 568, 0);
    EXPECT_EQ(Camera_CacheBuilds(), 1);
    const float built = c->m_invViewMat[12];
    for (int frame = 0; frame < 3; ++frame) {
        ++GR_FrameCount;
        Camera_SetView(c, 0, 0, 320, 568, 0);
    }
    EXPECT_EQ(Camera_CacheBuilds(), 1);
    EXPECT_EQ(c->m_invViewMat[12], built);
    EXPECT_EQ(GR_ViewArea.w, 320);
    Camera_SetView(c, 10, 0, 320, 568, 0);
    EXPECT_EQ(Camera_CacheBuilds(), 2);
    EXPECT_NEAR(c->m_invViewMat[12], 170, 1e-3);

    // Sixteen entries: a seventeenth rectangle pushes out the least recently used.
    Camera_CacheReset();
    for (int i = 0; i < 17; ++i) {
        ++GR_FrameCount;
        Camera_SetView(c, float(i), 0, 100, 100, 0);
    }
    EXPECT_EQ(Camera_CacheBuilds(), 17);
    EXPECT_NE(Camera_CacheFind(16, 0, 100, 100, 0), nullptr);
    EXPECT_EQ(Camera_CacheFind(0, 0, 100, 100, 0), nullptr);
    EXPECT_NE(Camera_CacheFind(1, 0, 100, 100, 0), nullptr);
    // A null camera does nothing.
    Camera_SetView(nullptr, 0, 0, 1, 1, 0);
}
