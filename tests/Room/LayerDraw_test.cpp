// Drawing layers: tilemaps written straight into the batch (only the cells a
// view can see, mirrored, flipped and turned), a background without a sprite
// filling the target, the walk stopping at a deactivated instance, and the
// layer step (scrolling, element animation and tile animation that never
// divides by zero).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Background/Background_Class.h"
#include "Background/Background_Main.h"
#include "EventRecorder.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_View.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Graphics/Graphics_Texture.h"
#include "GraphicsFixture.h"
#include "InstanceWorld.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Class.h"
#include "Room/Room_Draw.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Run/Run_State.h"
#include "Sprite/Sprite_Main.h"

namespace {

// A tileset of four 16 x 16 tiles in one row; the tile table shows tile i as i
// (animated tilesets get more frames per tile).
struct Tileset {
    int index = -1;
    std::vector<uint32_t> table;
    // Makes a white 64 x 16 background and sets its tile fields. The table holds framesPerTile
    // entries per tile: entry t * framesPerTile + f holds (t + f) % 4, and tile 0 stays 0 in every
    // frame.
    explicit Tileset(int framesPerTile = 1, int64_t frameTime = 0) {
        index = Background_CreateNew();
        CBackground* b = Background_Get(index);
        b->CreateColour(64, 16, 0xFFFFFFFF, false);
        b->m_tileWidth = b->m_tileHeight = 16;
        b->m_tileColumns = 4;
        b->m_tileCount = 4;
        b->m_framesPerTile = framesPerTile;
        b->m_frameTime = frameTime;
        for (int t = 0; t < 4; ++t)
            for (int f = 0; f < framesPerTile; ++f) table.push_back(uint32_t(t == 0 ? 0 : (t + f) % 4));
        // The background borrows this vector's memory, so the Tileset must stay alive while the
        // background is in use.
        b->m_tileTable = reinterpret_cast<const uint8_t*>(table.data());
    }
    ~Tileset() {
        // The table belongs to the vector, so the background's pointer is cleared before the
        // background is deleted.
        Background_Get(index)->m_tileTable = nullptr;
        Background_Delete(index);
    }
};

struct Tilemap {
    std::vector<uint32_t> cells;
    SLayerTilemapElement* element;
    // The cells belong to the vector, and the element only points at them.
    Tilemap(int tileset, int width, int height, uint32_t fill) : cells(size_t(width) * size_t(height), fill) {
        element = static_cast<SLayerTilemapElement*>(CLayerManager::AllocElement(eLayerElement_Tilemap));
        element->tileset = tileset;
        element->width = width;
        element->height = height;
        element->cells = cells.data();
    }
    ~Tilemap() {
        // The element borrows the vector's cells, so the pointer is cleared before the element is
        // freed.
        element->cells = nullptr;
        CLayerManager::FreeElement(element);
    }
};

// A one-cell tilemap owned by the room's layer (its cells go with the element).
SLayerTilemapElement* RoomTilemap(CRoom* room, CLayer* layer, int tileset, uint32_t cell) {
    auto* e = static_cast<SLayerTilemapElement*>(CLayerManager::AllocElement(eLayerElement_Tilemap));
    e->tileset = tileset;
    e->width = e->height = 1;
    // Four bytes hold the single uint32_t cell. They come from VN_Alloc because the layer takes
    // ownership of them.
    e->cells = static_cast<uint32_t*>(VN_Alloc(4));
    e->cells[0] = cell;
    CLayerManager::AddElement(room, layer, e, false);
    return e;
}

// Gathers, in log order, the vertices of every logged batch flush and ignores every other draw
// call.
std::vector<SVertexPosColourTex> BatchVertices() {
    std::vector<SVertexPosColourTex> out;
    for (const SGRDrawRecord& c : g_GRDrawLog)
        if (std::strcmp(c.call, "GR_Batch_Flush") == 0) out.insert(out.end(), c.vertices.begin(), c.vertices.end());
    return out;
}

class LayerDraw : public testing::Test {
protected:
    void SetUp() override {
        GraphicsLog_Start();
        // The element pools are set up once and shared by every test.
        if (!CLayerManager::PoolsReady()) CLayerManager::InitPools();
        // Each test draws with the layer model on and every tile bit passing the mask. TearDown
        // restores both globals.
        savedLayerModel = g_LayerModel;
        g_LayerModel = true;
        savedTileMask = g_LayerTileMask;
        g_LayerTileMask = 0xFFFFFFFF;
        g_GRDrawLogOn = true;
        GR_DrawLog_Reset();
    }
    void TearDown() override {
        g_GRDrawLogOn = false;
        GR_DrawLog_Reset();
        Room_SetCurrent(nullptr);
        g_LayerModel = savedLayerModel;
        g_LayerTileMask = savedTileMask;
    }
    bool savedLayerModel = false;
    uint32_t savedTileMask = 0;
};

}  // namespace

TEST_F(LayerDraw, ATilemapWritesOnlyTheCellsTheViewCanSee) {
    Tileset tileset;
    // A 256 x 256 map of tile 1 covers 4096 x 4096 pixels.
    Tilemap map(tileset.index, 256, 256, 1);
    struct Case {
        const char* what;
        SCullRect view;
        float x;
        size_t cells;
    };
    // The counts fit cell columns floor(left / 16) through floor(right / 16) and rows taken the
    // same way, clipped to the map. The origin view gives columns 0..20 by rows 0..35. The view at
    // 1000 gives 62..82 by 62..98. The view at 4000 gives columns 250..255. The view at 5000 lies
    // past 4096. Shifting the map by -8 still gives 21 columns.
    const Case cases[] = {
        {"a phone view at the origin", {0, 0, 320, 568}, 0, size_t(21) * 36},
        {"a view inside the map, cut cells at both ends", {1000, 1000, 1320, 1568}, 0, size_t(21) * 37},
        {"past the map's right edge", {4000, 0, 4320, 568}, 0, size_t(6) * 36},
        {"beside the map", {5000, 0, 5320, 568}, 0, 0},
        {"a map moved left", {0, 0, 320, 568}, -8, size_t(21) * 36},
    };
    for (const Case& k : cases) {
        GR_DrawLog_Reset();
        map.element->x = k.x;
        Layer_DrawTilemap(k.view, nullptr, map.element);
        GR_Batch_Flush();
        const std::vector<SVertexPosColourTex> v = BatchVertices();
        // Each cell is two triangles of three vertices.
        EXPECT_EQ(v.size(), k.cells * 6) << k.what;
        for (size_t i = 0; i < v.size(); i += 6) {
            // Every written cell reaches into the view.
            const float left = v[i].x, top = v[i].y;
            // The bounds allow a cell's width of slack on each side.
            EXPECT_GT(left + 16, float(k.view.left) - 16) << k.what;
            EXPECT_LT(top, float(k.view.bottom) + 16) << k.what;
        }
    }
}

TEST_F(LayerDraw, MirrorFlipAndRotateMapTheTileCornersInsideTheCell) {
    Tileset tileset;
    // Tile 1 spans u 0.25 .. 0.5 and v 0 .. 1 of the 64 x 16 page.
    const float l = 0.25f, r = 0.5f, t = 0.0f, b = 1.0f;
    struct Case {
        const char* what;
        uint32_t bits;
        float tl[2], tr[2], br[2], bl[2];
    };
    // Bit 28 swaps u and bit 29 swaps v. Bit 30 turns the tile a quarter turn, so the top-left
    // corner takes the bottom-left uv and so on round the cell.
    const Case cases[] = {
        {"plain", 0, {l, t}, {r, t}, {r, b}, {l, b}},
        {"mirror", 1u << 28, {r, t}, {l, t}, {l, b}, {r, b}},
        {"flip", 1u << 29, {l, b}, {r, b}, {r, t}, {l, t}},
        {"rotate", 1u << 30, {l, b}, {l, t}, {r, t}, {r, b}},
    };
    for (const Case& k : cases) {
        // The cell is tile 1 with the transform bits ORed in above the index.
        Tilemap map(tileset.index, 1, 1, 1 | k.bits);
        map.element->x = 32;
        map.element->y = 48;
        GR_DrawLog_Reset();
        Layer_DrawTilemap(SCullRect{0, 0, 320, 568}, nullptr, map.element);
        GR_Batch_Flush();
        const std::vector<SVertexPosColourTex> v = BatchVertices();
        ASSERT_EQ(v.size(), 6u) << k.what;
        // Vertices are matched by position instead of by their order in the batch.
        auto corner = [&](float x, float y) -> const SVertexPosColourTex* {
            for (const SVertexPosColourTex& p : v)
                if (p.x == x && p.y == y) return &p;
            return nullptr;
        };
        const struct {
            float x, y;
            const float* uv;
        } corners[] = {{32, 48, k.tl}, {48, 48, k.tr}, {48, 64, k.br}, {32, 64, k.bl}};
        for (const auto& c : corners) {
            const SVertexPosColourTex* p = corner(c.x, c.y);
            ASSERT_NE(p, nullptr) << k.what;
            EXPECT_FLOAT_EQ(p->u, c.uv[0]) << k.what << " at " << c.x << "," << c.y;
            EXPECT_FLOAT_EQ(p->v, c.uv[1]) << k.what << " at " << c.x << "," << c.y;
            EXPECT_EQ(p->colour, 0xFFFFFFFFu);
        }
    }
}

TEST_F(LayerDraw, EmptyCellsAndTilesOutsideTheTableDrawNothing) {
    Tileset tileset;
    // Cell value 0 means empty. 9 and 0x7FFFF lie past the four tiles in the table.
    Tilemap map(tileset.index, 4, 1, 0);
    map.cells = {0, 2, 9, 0x7FFFF};  // empty, drawn, outside the table twice
    // Assigning to the vector can move its storage, so the element's pointer is set again.
    map.element->cells = map.cells.data();
    Layer_DrawTilemap(SCullRect{0, 0, 320, 568}, nullptr, map.element);
    Tileset_DrawTile(tileset.index, 5, 0, 0, 0, 0);    // outside the table
    Tileset_DrawTile(77, 1, 0, 0, 0, 0);               // no such tileset
    Tileset_DrawTile(tileset.index, 3, 0, 100, 100, 0);
    GR_Batch_Flush();
    const std::vector<SVertexPosColourTex> v = BatchVertices();
    // Two quads are left: tile 2 in map column 1, and the direct tile draw at 100, 100.
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].x, 16.0f);   // the cell of tile 2
    EXPECT_EQ(v[6].x, 100.0f);  // draw_tile's cell
}

TEST_F(LayerDraw, ABackgroundWithoutItsSpriteFillsTheTarget) {
    // No sprite 12345 exists, so the background falls back to a flat fill in its blend colour.
    auto* e = static_cast<SLayerBackgroundElement*>(CLayerManager::AllocElement(eLayerElement_Background));
    SLayerBackgroundData data{};
    data.visible = true;
    data.spriteIndex = 12345;
    data.blend = 0x336699;
    data.alpha = 0.5f;
    e->data = &data;
    CLayer layer{};
    Layer_DrawBackground(SCullRect{0, 0, 320, 568}, &layer, e);
    const std::vector<SVertexPosColourTex> v = BatchVertices();
    ASSERT_EQ(v.size(), 4u);
    for (const SVertexPosColourTex& p : v) {
        // Alpha 0.5 becomes 127 in the top byte, above the 0x336699 blend. The fill quad has x of
        // ±1 and z of 1.
        EXPECT_EQ(p.colour, 127u << 24 | 0x336699u);
        EXPECT_EQ(std::fabs(p.x), 1.0f);
        EXPECT_EQ(p.z, 1.0f);
    }
    // An invisible background writes nothing.
    data.visible = false;
    GR_DrawLog_Reset();
    Layer_DrawBackground(SCullRect{0, 0, 320, 568}, &layer, e);
    GR_Batch_Flush();
    EXPECT_TRUE(BatchVertices().empty());
    e->data = nullptr;
    CLayerManager::FreeElement(e);
}

TEST_F(LayerDraw, TheLayerWalkStopsAtTheFirstDeactivatedInstance) {
    CInstanceWorld world;
    EventRecorder_Install();
    const int32_t object = world.AddObject("obj");
    AddOwnEvent(object, 8, 0);
    CRoom room;
    Room_SetCurrent(&room);
    CInstance* a = room.AddInstanceAtDepth(0, object, 0, 0);
    CInstance* b = room.AddInstanceAtDepth(0, object, 0, 0);
    CInstance* c = room.AddInstanceAtDepth(0, object, 0, 0);
    for (CInstance* i : {a, b, c}) i->flags |= INSTANCE_VISIBLE;
    // The middle instance is visible but deactivated.
    b->flags |= INSTANCE_DEACTIVATED;
    EventCalls().clear();
    // The instances whose elements come before the deactivated one draw.
    std::vector<CInstance*> before;
    // The element list order decides which instances come before b, so the expected set is read
    // from that list.
    for (SLayerElement* e = CLayerManager::GetLayerFromID(&room, a->layerId)->m_elements.first; e; e = e->next) {
        CInstance* i = static_cast<SLayerInstanceElement*>(e)->instance;
        if (i == b) break;
        before.push_back(i);
    }
    ASSERT_EQ(before.size(), 1u);
    Room_DrawLayers(SCullRect{0, 0, 320, 568});
    // Only the instance before b gets its draw event. The one after b does not draw, though it is
    // active.
    ASSERT_EQ(EventCalls().size(), 1u);
    EXPECT_EQ(EventCalls()[0].self, before[0]);
    // An invisible layer draws nothing.
    CLayerManager::GetLayerFromID(&room, a->layerId)->m_visible = false;
    EventCalls().clear();
    Room_DrawLayers(SCullRect{0, 0, 320, 568});
    EXPECT_TRUE(EventCalls().empty());
    Room_SetCurrent(nullptr);
    EventRecorder_Remove();
}

TEST_F(LayerDraw, TheLayerStepScrollsLayersAndAnimatesElements) {
    CInstanceWorld world;
    CRoom room;
    Room_SetCurrent(&room);
    // At 25 frames a second a game frame lasts 40000 microseconds.
    Run_GameSpeed.timer.Init(25);
    CLayer* layer = CLayerManager::AddLayer(&room, 0, "Scroll");
    layer->m_hspeed = 2;
    layer->m_vspeed = -1;
    std::vector<uint32_t> pixels(64 * 16, 0xFFFFFFFF);
    // A 64 x 16 strip cut into four 16-pixel frames.
    const int sprite = Sprite_AddFromPixels(pixels.data(), 64, 16, 4, false, false, 0, 0);
    ASSERT_GE(sprite, 0);
    auto* s = static_cast<SLayerSpriteElement*>(CLayerManager::AllocElement(eLayerElement_Sprite));
    s->spriteIndex = sprite;
    // With these settings the image index gains one per update and wraps modulo the sprite's four
    // frames.
    s->imageIndex = 3.5f;
    s->imageSpeed = 1;
    s->speedType = 1;
    CLayerManager::AddElement(&room, layer, s, false);
    Tileset animated(4, 20000);  // two tile frames per game frame at 25 per second
    SLayerTilemapElement* map = RoomTilemap(&room, layer, animated.index, 1);
    // Two updates scroll the layer by twice its speeds: x by 2 * 2 = 4 and y by 2 * -1 = -2.
    room.UpdateLayers();
    room.UpdateLayers();
    EXPECT_EQ(layer->m_xoffset, 4);
    EXPECT_EQ(layer->m_yoffset, -2);
    EXPECT_FLOAT_EQ(s->imageIndex, 1.5f);  // 3.5 -> 0.5 -> 1.5
    EXPECT_FLOAT_EQ(map->animationFrame, 0.0f);  // 2 + 2 wraps at 4
    room.UpdateLayers();
    // 40000 / 20000 adds two tile frames per update, so a third update reaches 2 again.
    EXPECT_FLOAT_EQ(map->animationFrame, 2.0f);
    Room_SetCurrent(nullptr);
    Sprite_Delete(sprite);
}

TEST_F(LayerDraw, TileAnimationWithoutARateOrFramesStaysOnFrameZero) {
    CInstanceWorld world;
    struct Case {
        const char* what;
        int framesPerTile;
        int64_t frameTime;
    };
    const Case cases[] = {
        {"frame time 0", 4, 0},
        {"negative frame time", 4, -5},
        {"one frame per tile", 1, 1000},
        {"no frames per tile", 0, 1000},
    };
    // Each case gives the tile animation no positive frame time or no second frame. The update
    // must then put the frame back to 0.
    Run_GameSpeed.timer.Init(30);
    for (const Case& k : cases) {
        CRoom room;
        Room_SetCurrent(&room);
        CLayer* layer = CLayerManager::AddLayer(&room, 0, "Tiles");
        // The tileset is built with at least one frame per tile so its table is filled.
        // framesPerTile is then overwritten with the case's value, which may be 0.
        Tileset tileset(k.framesPerTile > 0 ? k.framesPerTile : 1, k.frameTime);
        Background_Get(tileset.index)->m_framesPerTile = k.framesPerTile;
        SLayerTilemapElement* map = RoomTilemap(&room, layer, tileset.index, 1);
        // Starting away from 0 shows that the update actively resets the frame.
        map->animationFrame = 2.5f;
        room.UpdateLayers();
        EXPECT_EQ(map->animationFrame, 0.0f) << k.what;
        // Drawing with such a tileset still shows a tile or nothing, never garbage.
        GR_DrawLog_Reset();
        Layer_DrawTilemap(SCullRect{0, 0, 320, 568}, nullptr, map);
        GR_Batch_Flush();
        // Any vertices that are drawn must carry finite texture coordinates.
        for (const SVertexPosColourTex& v : BatchVertices()) EXPECT_FALSE(std::isnan(v.u) || std::isnan(v.v)) << k.what;
        Room_SetCurrent(nullptr);
    }
}
