// A whole frame of a small room on the headless GL device: two views, a
// background layer, a tilemap, a Draw event and a GUI event, compared pixel by
// pixel in flat areas; straight into the window, and through the application
// surface presented letterboxed.
#include <gtest/gtest.h>

#include "Background/Background_Class.h"
#include "Background/Background_Main.h"
#include "EventRecorder.h"
#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Primitives.h"
#include "Graphics/Graphics_View.h"
#include "GraphicsFixture.h"
#include "InstanceWorld.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Class.h"
#include "Room/Room_Draw.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Run/Run_Passes.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000u, kBlue = 0xFFFF0000u, kRed = 0xFF0000FFu, kYellow = 0xFF00FFFFu, kGreen = 0xFF00FF00u;

void DrawYellowSquare(CInstance*, CInstance*) {
    draw_set_colour_native(0x00FFFF);
    GR_Draw_Rectangle(false, 200, 20, 239, 59);
}
void DrawGreenGuiSquare(CInstance*, CInstance*) {
    draw_set_colour_native(0x00FF00);
    GR_Draw_Rectangle(false, 280, 520, 309, 549);
}

class RoomFrame : public testing::Test {
protected:
    void SetUp() override {
        if (!GraphicsGL_Open()) GTEST_SKIP() << "no headless GL on this machine";
        if (!CLayerManager::PoolsReady()) CLayerManager::InitPools();
        savedLayerModel = g_LayerModel;
        g_LayerModel = true;
        savedTileMask = g_LayerTileMask;
        g_LayerTileMask = 0xFFFFFFFF;
        g_CameraManager.Reset();
        g_GUI = SGUISettings{};
        EventRecorder_Install();
        EventRecorder_SetRoutine(1, &DrawYellowSquare);
        EventRecorder_SetRoutine(2, &DrawGreenGuiSquare);
        object = world.AddObject("obj");
        AddOwnEvent(object, 8, 0, 1);
        AddOwnEvent(object, 8, 64, 2);
        Object_BuildEventLists();

        // Tileset: four 16 x 16 tiles, all red.
        tileset = Background_CreateNew();
        CBackground* b = Background_Get(tileset);
        b->CreateColour(64, 16, kRed, false);
        b->m_tileWidth = b->m_tileHeight = 16;
        b->m_tileColumns = 4;
        b->m_tileCount = 4;
        b->m_framesPerTile = 1;
        b->m_tileTable = reinterpret_cast<const uint8_t*>(kTable);

        room.m_width = 640;
        room.m_height = 568;
        room.m_showColour = true;
        room.m_colour = 0;
        room.m_enableViews = true;
        // View 0: the room's top-left into the top half; view 1: the same
        // place of the room into the bottom half.
        for (int v = 0; v < 2; ++v) {
            SRoomView* view = room.m_pViews[v];
            view->visible = true;
            view->xport = 0;
            view->yport = v * 284;
            view->wport = 320;
            view->hport = 284;
            view->surfaceID = -1;
            view->cameraID = g_CameraManager.CreateCameraFromView(0, 0, 320, 284, 0, 0, -1, -1, -1)->GetID();
        }
        Room_SetCurrent(&room);
        Room_CreateDefaultCamera();
        g_CameraManager.BeginRoom();
        // Behind: a background without a sprite fills each view blue.
        CLayer* back = CLayerManager::AddLayer(&room, 100, "Back");
        auto* bg = static_cast<SLayerBackgroundElement*>(CLayerManager::AllocElement(eLayerElement_Background));
        bg->data = static_cast<SLayerBackgroundData*>(VN_AllocClear(sizeof(SLayerBackgroundData)));
        bg->data->visible = true;
        bg->data->spriteIndex = -1;
        bg->data->blend = 0xFF0000;
        bg->data->alpha = 1;
        CLayerManager::AddElement(&room, back, bg, false);
        // In front: a 4 x 4 tilemap at the room's origin.
        CLayer* tiles = CLayerManager::AddLayer(&room, 50, "Tiles");
        auto* map = static_cast<SLayerTilemapElement*>(CLayerManager::AllocElement(eLayerElement_Tilemap));
        map->tileset = tileset;
        map->width = map->height = 4;
        map->cells = static_cast<uint32_t*>(VN_Alloc(16 * 4));
        for (int i = 0; i < 16; ++i) map->cells[i] = 1;
        CLayerManager::AddElement(&room, tiles, map, false);
        CInstance* instance = room.AddInstanceAtDepth(0, object, 0, 0);
        instance->flags |= INSTANCE_VISIBLE;
        Room_UpdateWindowSize();
    }
    void TearDown() override {
        if (IsSkipped()) return;
        Room_SetCurrent(nullptr);
        Background_Get(tileset)->m_tileTable = nullptr;
        Background_Delete(tileset);
        g_CameraManager.Reset();
        Camera_CacheReset();
        Object_FreeEventLists();
        EventRecorder_Remove();
        g_LayerModel = savedLayerModel;
        g_LayerTileMask = savedTileMask;
        GR_AppSurfaceEnabled = true;
        GR_KeepAspectOption = false;
        GR_KeepAspect = false;
        // The draw registered the views' ports for reading positions through
        // them; a later test reads positions without views.
        for (int v = 0; v < ROOM_VIEW_COUNT; ++v) IO_ClearViewPort(v);
    }

    static constexpr uint32_t kTable[4] = {0, 1, 2, 3};
    CInstanceWorld world;
    CRoom room;
    int32_t object = -1;
    int tileset = -1;
    bool savedLayerModel = false;
    uint32_t savedTileMask = 0;
};

}  // namespace

TEST_F(RoomFrame, TwoViewsALayerBackgroundATilemapAndTheDrawAndGuiEvents) {
    GR_AppSurfaceEnabled = false;
    int w, h;
    GR_GetWindowSize(&w, &h);
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 568);
    Room_Draw(&room);
    struct Probe {
        const char* what;
        int x, y;
        uint32_t colour;
    };
    const Probe probes[] = {
        {"tilemap in view 0", 30, 30, kRed},
        {"tilemap in view 1", 30, 284 + 30, kRed},
        {"background in view 0", 150, 200, kBlue},
        {"background in view 1", 150, 284 + 200, kBlue},
        {"Draw event in view 0", 220, 40, kYellow},
        {"Draw event in view 1", 220, 284 + 40, kYellow},
        {"GUI event over both", 295, 535, kGreen},
    };
    for (const Probe& p : probes) EXPECT_EQ(GraphicsGL_Pixel(p.x, p.y), p.colour) << p.what;
}

// Needs real surfaces: the room is drawn into a 320 x 284 application surface
// that is then letterboxed into the 320 x 568 window (bars of 142 above and
// below).
TEST_F(RoomFrame, TheApplicationSurfaceIsPresentedLetterboxed) {
    GR_AppSurfaceEnabled = true;
    GR_KeepAspectOption = true;
    GR_KeepAspect = true;
    GR_AppSurfaceResizePending = true;
    GR_AppSurfaceResizeWidth = 320;
    GR_AppSurfaceResizeHeight = 284;
    for (int v = 0; v < 2; ++v) room.m_pViews[v]->hport = 142, room.m_pViews[v]->yport = v * 142;
    GR_Clear(kBlack, 7, 1.0f);
    Room_Draw(&room);
    struct Probe {
        const char* what;
        int x, y;
        uint32_t colour;
    };
    const Probe probes[] = {
        {"bar above", 150, 60, kBlack},
        {"bar below", 150, 530, kBlack},
        {"tilemap in view 0", 8, 142 + 8, kRed},
        {"background in view 0", 150, 142 + 100, kBlue},
        {"tilemap in view 1", 8, 284 + 8, kRed},
    };
    for (const Probe& p : probes) EXPECT_EQ(GraphicsGL_Pixel(p.x, p.y), p.colour) << p.what;
}
