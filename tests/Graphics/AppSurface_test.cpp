// The application surface's presentation rectangle and the mapping of device
// positions to room positions through the view-port records.
#include <gtest/gtest.h>

#include "Graphics/Graphics_AppSurface.h"
#include "IO/IO_Main.h"
#include "Graphics/Graphics_Device.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_Lists.h"

namespace {

// Fixture with a 640 by 480 room as the current room; it saves the display size and Run_NewFormat,
// and switches Run_NewFormat off for each test.
struct Mapping : testing::Test {
    void SetUp() override {
        saved[0] = GR_DisplayWidth;
        saved[1] = GR_DisplayHeight;
        newFormat = Run_NewFormat;
        Run_NewFormat = false;
        GR_Window_Init();
        room.m_width = 640;
        room.m_height = 480;
        Room_Current = &room;
    }
    // Puts back the saved display size and resets the surface, aspect, port-scale and input-space
    // globals before GR_Window_Init runs again, so no test inherits another's presentation.
    void TearDown() override {
        GR_SetDisplaySize(saved[0], saved[1]);
        Room_Current = nullptr;
        GR_KeepAspect = false;
        GR_AppSurfaceWidth = GR_AppSurfaceHeight = -1;
        GR_PortScaleX = GR_PortScaleY = 1;
        IO_SetInputSpace(640, 480);
        GR_Window_Init();
        Run_NewFormat = newFormat;
    }
    void Present(int dw, int dh, int sw, int sh, bool keep) {
        GR_SetDisplaySize(dw, dh);
        GR_AppSurfaceWidth = sw;
        GR_AppSurfaceHeight = sh;
        GR_KeepAspect = keep;
    }
    // Each view is as large as its port, so device x inside a port at px maps to room vx + (x -
    // px) with no scaling.
    void View(int i, float px, float py, float pw, float ph, float vx, float vy) {
        room.m_pViews[i]->visible = true;
        IO_SetViewPort(i, -1, -1, px, py, pw, ph, vx, vy, pw, ph, 0);
    }
    CRoom room;
    int saved[2] = {};
    bool newFormat = false;
};

}  // namespace

TEST_F(Mapping, PresentationRectangleKeepsTheAspect) {
    const struct {
        int dw, dh, sw, sh;
        bool keep;
        int32_t left, top, right, bottom;
    } cases[] = {
        {1000, 500, 400, 300, true, 166, 0, 832, 500},   // pillarbox
        {500, 1000, 400, 300, true, 0, 312, 500, 687},   // letterbox
        {768, 1024, 320, 568, true, 95, 0, 671, 1024},   // a phone game on a tablet: 576 wide
        {768, 1024, 320, 568, false, 0, 0, 768, 1024},   // stretched
    };
    // Pillarbox: the scale is min(1000/400, 500/300) = 1.667, giving width 666, left (1000 -
    // 666.7) / 2 truncated to 166 and right 166 + 666 = 832; the phone case gives 320 * 1024/568 =
    // 576 wide and left 95.
    for (const auto& c : cases) {
        Present(c.dw, c.dh, c.sw, c.sh, c.keep);
        int32_t l, t, r, b;
        GR_AppSurface_GetPosition(&l, &t, &r, &b);
        EXPECT_EQ(l, c.left) << c.dw << "x" << c.dh;
        EXPECT_EQ(t, c.top);
        EXPECT_EQ(r, c.right);
        EXPECT_EQ(b, c.bottom);
    }
    // Switched off for this frame: the whole display.
    Present(768, 1024, 320, 568, true);
    // With GR_AppSurfaceApplied cleared, GetPosition answers the whole display even though
    // keep-aspect is on.
    GR_AppSurfaceApplied = false;
    int32_t l, t, r, b;
    GR_AppSurface_GetPosition(&l, &t, &r, &b);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r, 768);
}

TEST_F(Mapping, RecordsAreWalkedFromTheHighestDown) {
    Present(640, 480, 640, 480, false);
    View(0, 0, 0, 400, 480, 1000, 0);
    View(1, 200, 0, 440, 480, 5000, 0);  // overlaps view 0 from x 200
    int32_t x = 0, y = 0;
    // Device x 300 lies in both ports; view 1's port starts at 200, so the answer is 5000 + 100.
    IO_DeviceToRoom(300, 10, &x, &y);
    EXPECT_EQ(x, 5000 + 100);  // the higher view wins where they overlap
    EXPECT_EQ(IO_FindViewAt(300, 10), 1);
    IO_DeviceToRoom(100, 10, &x, &y);
    EXPECT_EQ(x, 1000 + 100);
    // Outside every port (above them): through the lowest view tried.
    IO_ClearViewPort(1);
    View(1, 200, 100, 440, 380, 5000, 0);
    // (500, 50) is above view 1's moved port and right of view 0's port, which ends at 400.
    IO_DeviceToRoom(500, 50, &x, &y);
    EXPECT_EQ(IO_FindViewAt(500, 50), -1);
    EXPECT_EQ(x, 1000 + 500);
}

TEST_F(Mapping, WithoutViewsTouchesScaleToTheRoomInsideTheBars) {
    Present(768, 1024, 320, 568, true);
    IO_SetInputSpace(768, 1024);
    room.m_width = 320;
    room.m_height = 568;
    int32_t x = 0, y = 0;
    // The bars are 95 wide, so 384 maps to (384 - 95) * 320 / 576 = 160.5, hence the tolerance of
    // one.
    IO_DeviceToRoom(384, 512, &x, &y);
    EXPECT_NEAR(x, 160, 1);
    EXPECT_NEAR(y, 284, 1);
    IO_DeviceToRoom(95, 0, &x, &y);  // the left bar's edge is the room's left edge
    EXPECT_EQ(x, 0);
}

TEST_F(Mapping, DevicesOutsideTheRangeAnswerZeroAndRoomPositionsMapBack) {
    // Device indices out of range, here 12 and -1, read zero before any view exists.
    EXPECT_EQ(IO_DeviceMouseX(12), 0);
    EXPECT_EQ(IO_DeviceMouseY(-1), 0);
    Present(640, 480, 640, 480, false);
    View(0, 100, 50, 200, 100, 300, 400);
    int32_t x = 0, y = 0;
    // Room (310, 420) is 10 and 20 into view 0, whose port starts at (100, 50).
    IO_RoomToDeviceInView(0, &x, &y, 310, 420);
    EXPECT_EQ(x, 110);
    EXPECT_EQ(y, 70);
    IO_RoomToDeviceInView(5, &x, &y, 310.4f, 420.6f);  // inactive: unmapped
    EXPECT_EQ(x, 310);
    EXPECT_EQ(y, 421);
    IO_SetDevicePosition(0, 110, 70);
    EXPECT_EQ(IO_DeviceMouseX(0), 310);
    EXPECT_EQ(IO_DeviceMouseY(0), 420);
    // Device 0 goes back to the origin so later tests do not start from this position.
    IO_SetDevicePosition(0, 0, 0);
}
