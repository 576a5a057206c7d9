// The room draw of one frame: 2,000 sprite instances on three layers under one
// view (good: 4 ms or less of CPU outside GL), and a 256 x 256 tilemap of
// 16-pixel tiles under a 320 x 568 view (good: 0.1 ms or less). GL is switched
// off with its calls logged; "gl_calls" counts them per frame, "sprite_draws"
// the sprite quads the frame asked for.
#include <benchmark/benchmark.h>

#include <vector>

#include "Graphics/Graphics_AppSurface.h"
#include "Background/Background_Class.h"
#include "Background/Background_Main.h"
#include "Code/Code_Main.h"
#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_View.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_Texture.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Room/Room_Class.h"
#include "Room/Room_Draw.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Run/Run_Passes.h"
#include "Sprite/Sprite_Main.h"
#include "Variable/Variable_Names.h"

namespace {

// Portrait display size, shared by the device set-up, the view port and the tilemap's cull
// rectangle.
constexpr int kWidth = 320, kHeight = 568;

void StartLoggedDevice() {
    GLC_SetMode(true, false);
    GR_SetDisplaySize(kWidth, kHeight);
    GR_D3D_Init(nullptr, kWidth, kHeight, 0);
    // The log is cleared after initialisation, so the counts taken later hold only frame work.
    GLC_ClearLog();
}

void BM_RoomDraw_2000SpritesOnThreeLayers(benchmark::State& state) {
    StartLoggedDevice();
    Code_Variable_Init(16, 16);
    Object_Init();
    const int32_t object = Object_Add();
    Object_BuildEventLists();
    // The pools are set up once per process and are reused by later benchmarks.
    if (!CLayerManager::PoolsReady()) CLayerManager::InitPools();
    // The global layer model is saved here and restored after the run, so later benchmarks see it
    // unchanged.
    const bool layerModel = g_LayerModel;
    g_LayerModel = true;
    GR_AppSurfaceEnabled = false;
    std::vector<uint32_t> pixels(16 * 16, 0xFFFFFFFF);
    // A white 16 x 16 sprite with its origin at (8, 8), the centre.
    const int sprite = Sprite_AddFromPixels(pixels.data(), 16, 16, 1, false, false, 8, 8);
    {
        CRoom room;
        room.m_width = 2000;
        room.m_height = 2000;
        room.m_enableViews = true;
        SRoomView* view = room.m_pViews[0];
        view->visible = true;
        view->wport = kWidth;
        view->hport = kHeight;
        view->surfaceID = -1;
        view->cameraID = g_CameraManager.CreateCameraFromView(0, 0, kWidth, kHeight, 0, 0, -1, -1, -1)->GetID();
        Room_SetCurrent(&room);
        Room_CreateDefaultCamera();
        g_CameraManager.BeginRoom();
        // The three depths are -100, 0 and 100.
        CLayer* layers[3] = {CLayerManager::AddLayer(&room, -100, "Front"), CLayerManager::AddLayer(&room, 0, "Middle"),
                             CLayerManager::AddLayer(&room, 100, "Back")};
        for (int i = 0; i < 2000; ++i) {
            // i % 3 puts 667, 667 and 666 instances on the three layers. The positions wrap inside
            // the view, e.g. i = 10 goes to (370 % 320, 530 % 568) = (50, 530).
            CInstance* instance = room.AddInstanceToLayer(layers[i % 3], object, float((i * 37) % kWidth), float((i * 53) % kHeight));
            instance->spriteIndex = sprite;
            instance->flags |= INSTANCE_VISIBLE;
        }
        Room_UpdateWindowSize();
        for (auto _ : state) {
            // The batch count is taken before the draw, so the difference is this frame's batches.
            const int before = GR_BatchCount;
            Room_Draw(&room);
            // Timing is paused so that reading and clearing the GL log is not counted as draw
            // cost.
            state.PauseTiming();
            state.counters["batches"] = double(GR_BatchCount - before);
            size_t calls = 0;
            GLC_Log(&calls);
            state.counters["gl_calls"] = double(calls);
            // The log is cleared each frame, so "gl_calls" counts a single frame.
            GLC_ClearLog();
            state.ResumeTiming();
        }
        // The current room is unset before the local room is destroyed.
        Room_SetCurrent(nullptr);
    }
    Sprite_Delete(sprite);
    g_CameraManager.Reset();
    g_LayerModel = layerModel;
    GR_AppSurfaceEnabled = true;
    Object_FreeEventLists();
    Object_FreeAll();
    Code_Variable_Free();
    GLC_SetMode(false, true);
}
BENCHMARK(BM_RoomDraw_2000SpritesOnThreeLayers)->Unit(benchmark::kMillisecond);

void BM_RoomDraw_Tilemap256Under320x568(benchmark::State& state) {
    StartLoggedDevice();
    const int tileset = Background_CreateNew();
    CBackground* b = Background_Get(tileset);
    // A 64 x 16 image holds four 16 x 16 tiles in one row, which matches 4 columns and 4 tiles.
    b->CreateColour(64, 16, 0xFFFFFFFF, false);
    b->m_tileWidth = b->m_tileHeight = 16;
    b->m_tileColumns = 4;
    b->m_tileCount = 4;
    b->m_framesPerTile = 1;
    // The table is static so it outlives the loop; the tileset's pointer to it is cleared before
    // the tileset is deleted.
    static const uint32_t table[4] = {0, 1, 2, 3};
    b->m_tileTable = reinterpret_cast<const uint8_t*>(table);
    if (!CLayerManager::PoolsReady()) CLayerManager::InitPools();
    g_LayerTileMask = 0xFFFFFFFF;
    std::vector<uint32_t> cells(256 * 256);
    // Cells cycle through tile values 1, 2, 3, and every seventh cell also has bit 28 set, e.g. i
    // = 7 gives 2 | 1 << 28.
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = uint32_t(1 + i % 3) | (i % 7 == 0 ? 1u << 28 : 0u);
    auto* map = static_cast<SLayerTilemapElement*>(CLayerManager::AllocElement(eLayerElement_Tilemap));
    map->tileset = tileset;
    map->width = map->height = 256;
    // The cells belong to the local vector, so the pointer is detached again before the element
    // goes back to the pool.
    map->cells = cells.data();
    // The view covers pixels 1000 to 1320 across and 1000 to 1568 down, which is columns 62 to 82
    // and rows 62 to 98 of the 256 x 256 map.
    const SCullRect view{1000, 1000, 1000 + kWidth, 1000 + kHeight};
    for (auto _ : state) {
        Layer_DrawTilemap(view, nullptr, map);
        // The flush is inside the loop, so writing the batch out is part of the measured time.
        GR_Batch_Flush();
        GLC_ClearLog();
    }
    map->cells = nullptr;
    CLayerManager::FreeElement(map);
    b->m_tileTable = nullptr;
    Background_Delete(tileset);
    GLC_SetMode(false, true);
}
BENCHMARK(BM_RoomDraw_Tilemap256Under320x568)->Unit(benchmark::kMicrosecond);

}  // namespace
