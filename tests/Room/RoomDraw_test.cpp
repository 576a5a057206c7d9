// The frame's room draw: the order of the draw events per view with each
// view's camera active, the window clear around Pre-Draw, the legacy view
// follow, the depth merge of instances and legacy tiles, and a room drawn
// without views.
#include <gtest/gtest.h>

#include <vector>

#include "Graphics/Graphics_AppSurface.h"
#include "Background/Background_Class.h"
#include "Background/Background_Main.h"
#include "EventRecorder.h"
#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_View.h"
#include "GraphicsFixture.h"
#include "InstanceWorld.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Class.h"
#include "Room/Room_Draw.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Run/Run_Passes.h"
#include "Run/Run_State.h"

namespace {

// Holds one snapshot per draw event call, recording what the draw code had set at the moment the
// event ran.
struct SDrawSeen {
    int32_t subtype;
    int32_t activeCamera;
    int32_t view;
    int clears;
    size_t stubCalls;
    SViewArea area;
    SViewPort port;
};
// Observe fills this in call order, and each test clears it before drawing.
std::vector<SDrawSeen> g_seen;

// Runs as the body of each event the tests add; it records the current event subtype, the active
// camera id or -1, the current view, the clear count, the draw log length and the view area and
// port, then passes the call on to the event recorder.
void Observe(CInstance* self, CInstance* other) {
    const CCamera* active = g_CameraManager.GetActiveCamera();
    g_seen.push_back(SDrawSeen{Run_CurrentEvent.subtype, active ? active->GetID() : -1, Room_CurrentView, GR_ClearCount,
                               g_GRDrawLog.size(), GR_ViewArea, GR_ViewPort});
    EventRecorder_Record(self, other);
}

class RoomDraw : public testing::Test {
protected:
    void SetUp() override {
        GraphicsLog_Start();
        EventRecorder_Install();
        // The events added below use routine 1, so each one reaches Observe.
        EventRecorder_SetRoutine(1, &Observe);
        g_seen.clear();
        g_CameraManager.Reset();
        // The layer model and the app surface flag are globals, so they are saved or set here and
        // put back in TearDown to keep one test from leaking them into another.
        savedLayerModel = g_LayerModel;
        GR_AppSurfaceEnabled = false;
        object = world.AddObject("obj");
    }
    void TearDown() override {
        Room_SetCurrent(nullptr);
        g_CameraManager.Reset();
        Camera_CacheReset();
        EventRecorder_Remove();
        Object_FreeEventLists();
        g_LayerModel = savedLayerModel;
        GR_AppSurfaceEnabled = true;
        g_GRDrawLogOn = false;
        GR_DrawLog_Reset();
    }
    void Events(std::initializer_list<int32_t> subtypes) {
        // Each subtype is added to the object with routine 1, then the event lists are rebuilt so
        // Room_Draw sees the new events.
        for (int32_t s : subtypes) AddOwnEvent(object, 8, s, 1);
        Object_BuildEventLists();
    }
    CInstance* Visible(CRoom& room, float depth, float x = 10, float y = 10) {
        CInstance* i = room.AddInstanceAtDepth(depth, object, x, y);
        // An instance is drawn only when its visible flag is set.
        i->flags |= INSTANCE_VISIBLE;
        return i;
    }
    static std::vector<int32_t> Subtypes() {
        std::vector<int32_t> out;
        for (const SDrawSeen& s : g_seen) out.push_back(s.subtype);
        return out;
    }

    CInstanceWorld world;
    int32_t object = -1;
    bool savedLayerModel = false;
};

}  // namespace

TEST_F(RoomDraw, EachVisibleViewDrawsBetweenPreAndPostDrawWithItsCameraActive) {
    // Runs once with the legacy model and once with the layer model, and expects the same event
    // order from both.
    for (bool layers : {false, true}) {
        g_seen.clear();
        g_CameraManager.Reset();
        g_LayerModel = layers;
        Events({76, 72, 0, 73, 77, 74, 64, 75});
        CRoom room;
        room.m_width = 640;
        room.m_height = 480;
        room.m_enableViews = true;
        for (int32_t v : {0, 3}) {
            SRoomView* view = room.m_pViews[v];
            view->visible = true;
            view->wview = view->wport = 160;
            view->hview = view->hport = 240;
            view->xport = v == 0 ? 0 : 160;
            view->surfaceID = v == 3 ? 7 : -1;  // a surface that no longer exists: the port is used
            // Each view gets a camera of its own, so the active camera can tell the two views
            // apart.
            view->cameraID = g_CameraManager.CreateCameraFromView(0, 0, 160, 240, 0, 0, -1, -1, -1)->GetID();
        }
        Room_SetCurrent(&room);
        if (layers) {
            // The layer model needs a default camera and the camera manager started for the room.
            Room_CreateDefaultCamera();
            g_CameraManager.BeginRoom();
        }
        Visible(room, 0);
        Room_Draw(&room);
        // The first two subtypes run once before the views, the next three run once for view 0 and
        // again for view 3, and the last four run once after the views.
        EXPECT_EQ(Subtypes(), (std::vector<int32_t>{76, 72, 0, 73, 72, 0, 73, 77, 74, 64, 75})) << "layers " << layers;
        ASSERT_EQ(g_seen.size(), 11u);
        EXPECT_EQ(g_seen[2].view, 0);
        EXPECT_EQ(g_seen[5].view, 3);
        // Only the layer model makes the view's camera active; the legacy model draws with no
        // camera active.
        EXPECT_EQ(g_seen[2].activeCamera, layers ? room.m_pViews[0]->cameraID : -1);
        EXPECT_EQ(g_seen[5].activeCamera, layers ? room.m_pViews[3]->cameraID : -1);
        // Outside the views no view camera is active.
        EXPECT_NE(g_seen[7].activeCamera, room.m_pViews[3]->cameraID);
        // After the draw no camera is active and the current view is back to 0.
        EXPECT_EQ(g_CameraManager.GetActiveCamera(), nullptr);
        EXPECT_EQ(Room_CurrentView, 0);
        // Each view's port as the viewport.
        EXPECT_EQ(g_seen[5].port.x, 160);
        EXPECT_EQ(g_seen[5].port.w, 160);
        EXPECT_TRUE(Room_DrawState.drawingGUI == false);
        Room_SetCurrent(nullptr);
        Object_FreeEventLists();
    }
}

TEST_F(RoomDraw, TheWindowIsClearedBeforePreDrawOnlyWhenSomeoneHasIt) {
    g_LayerModel = false;
    for (bool preDraw : {true, false}) {
        g_seen.clear();
        Object_FreeEventLists();
        // Each pass uses a fresh object so the second pass has no events left over from the first.
        object = world.AddObject(preDraw ? "withPreDraw" : "withoutPreDraw");
        if (preDraw) Events({76, 72, 77});
        else Events({72, 77});
        CRoom room;
        room.m_width = 320;
        room.m_height = 568;
        room.m_clearDisplayBuffer = true;
        room.m_showColour = false;  // no clear of the view itself
        Room_SetCurrent(&room);
        Visible(room, 0);
        GR_AppSurfaceEnabled = true;
        const int start = GR_ClearCount;
        Room_Draw(&room);
        ASSERT_FALSE(g_seen.empty());
        if (preDraw) {
            EXPECT_EQ(g_seen.front().subtype, 76);
            // With subtype 76 present, the clear has already happened when that first event runs.
            EXPECT_EQ(g_seen.front().clears, start + 1);
        }
        const SDrawSeen& begin = g_seen[preDraw ? 1 : 0];
        const SDrawSeen& post = g_seen.back();
        // Without subtype 76 the first event sees no clear yet; in both passes exactly one clear
        // has happened by the last event.
        EXPECT_EQ(begin.clears, preDraw ? start + 1 : start) << preDraw;
        EXPECT_EQ(post.clears, start + 1) << preDraw;
        Room_SetCurrent(nullptr);
    }
}

TEST_F(RoomDraw, AViewWithoutLayersFollowsItsTargetWithinBorders) {
    g_LayerModel = false;
    struct Case {
        float targetX, viewX;
        int32_t speed;
        float expected;
    };
    // The room is 1000 wide, the view 300 wide and the border 32, so the view moves only when the
    // target leaves xview + 32 to xview + 268. At 290 from 0 it moves 290 - 268 = 22, or just 5 at
    // speed 5; 20 from 100 would need 20 - 32 = -12, which is clamped to 0; 990 from 600 would
    // need 722, which is clamped to 1000 - 300 = 700.
    const Case cases[] = {
        {100, 0, -1, 0},
        {290, 0, -1, 22},
        {290, 0, 5, 5},
        {20, 100, -1, 0},    // left border, clamped to the room
        {990, 600, -1, 700}, // right edge of the room
    };
    for (const Case& k : cases) {
        CRoom room;
        room.m_width = 1000;
        room.m_height = 1000;
        room.m_enableViews = true;
        SRoomView* v = room.m_pViews[0];
        v->visible = true;
        v->xview = k.viewX;
        v->wview = 300;
        v->hview = 1000;
        v->hborder = 32;
        v->hspeed = k.speed;
        v->vspeed = -1;
        v->followObject = object;
        Room_SetCurrent(&room);
        room.AddInstanceAtDepth(0, object, k.targetX, 500);
        // The follow happens in Room_UpdateViews, not in Room_Draw.
        Room_UpdateViews();
        EXPECT_EQ(v->xview, k.expected) << k.targetX << " from " << k.viewX;
        Room_SetCurrent(nullptr);
    }
}

TEST_F(RoomDraw, AnInstanceDrawsBeforeLegacyTilesOfTheSameDepth) {
    g_LayerModel = false;
    Events({0});
    const int background = Background_CreateNew();
    Background_Get(background)->CreateColour(16, 16, 0xFFFFFF, false);
    CRoom room;
    room.m_width = 320;
    room.m_height = 568;
    Room_SetCurrent(&room);
    CInstance* instance = Visible(room, 5);
    instance->spriteIndex = -1;
    // Tiles of depth 9, 5, 5 and -3 surround an instance of depth 5; higher depths are drawn
    // first.
    const float depths[] = {9, 5, 5, -3};
    room.m_tileCount = room.m_tileCapacity = 4;
    room.m_pTiles = static_cast<SRoomTile*>(VN_AllocClear(sizeof(SRoomTile) * 4));
    for (int i = 0; i < 4; ++i)
        room.m_pTiles[i] = SRoomTile{float(20 * i), 0, background, 0, 0, 16, 16, depths[i], i + 1, 1, 1, 0xFFFFFF, 1, true};
    g_GRDrawLogOn = true;
    GR_DrawLog_Reset();
    // Draws the legacy path directly over the whole room.
    Room_DrawLegacy(SCullRect{0, 0, 320, 568});
    size_t parts = 0;
    for (const SGRDrawRecord& c : g_GRDrawLog) parts += std::string(c.call).find("DrawPart") != std::string::npos;
    // Each of the four tiles is drawn with one DrawPart call.
    EXPECT_EQ(parts, 4u);
    ASSERT_EQ(g_seen.size(), 1u);
    // Only the deeper tile came before the instance.
    size_t before = 0;
    // stubCalls is the log length when the instance's draw event ran, so only calls made before it
    // are counted: the depth 9 tile, but not the two tiles that share depth 5.
    for (size_t i = 0; i < g_seen[0].stubCalls; ++i) before += std::string(g_GRDrawLog[i].call).find("DrawPart") != std::string::npos;
    EXPECT_EQ(before, 1u);
    Background_Delete(background);
}

TEST_F(RoomDraw, WithoutViewsTheWholeRoomIsDrawnOnceIntoTheWholeTarget) {
    for (bool layers : {false, true}) {
        g_seen.clear();
        g_CameraManager.Reset();
        g_LayerModel = layers;
        Object_FreeEventLists();
        Events({0});
        // The window is 320 by 568, a different size from the room, so the area and the port show
        // which sizes were used.
        GR_SetWindowSize(320, 568);
        CRoom room;
        room.m_width = 640;
        room.m_height = 480;
        Room_SetCurrent(&room);
        if (layers) Room_CreateDefaultCamera();
        Visible(room, 0);
        // With no views the room is drawn once, with view 0 as the current index.
        Room_Draw(&room);
        ASSERT_EQ(g_seen.size(), 1u) << layers;
        EXPECT_EQ(g_seen[0].view, 0);
        // The view area covers the whole 640 by 480 room, while the port fills the 320 by 568
        // window, in both models.
        EXPECT_NEAR(g_seen[0].area.w, 640, 1e-3) << layers;
        EXPECT_NEAR(g_seen[0].area.h, 480, 1e-3) << layers;
        EXPECT_EQ(g_seen[0].port.w, 320) << layers;
        EXPECT_EQ(g_seen[0].port.h, 568) << layers;
        Room_SetCurrent(nullptr);
    }
}
