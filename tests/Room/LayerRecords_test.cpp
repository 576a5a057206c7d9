// Layer records of the ROOM chunk: the four layer types and the elements made
// from them, their order, and the ids of layers made later.
#include <gtest/gtest.h>

#include <algorithm>

#include "RoomFixture.h"

using namespace vntools;

namespace {
// Builds a layer definition with only name, id, type and depth set; every other field keeps the
// RoomLayerDef default, which each test then overrides where it needs to.
RoomLayerDef Layer(const char* name, int32_t id, int32_t type, int32_t depth) {
    RoomLayerDef l;
    l.name = name;
    l.id = id;
    l.type = type;
    l.depth = depth;
    return l;
}
}  // namespace

TEST(LayerRecords, BackgroundLayerMakesOneBackgroundElementNamedAfterTheLayer) {
    RoomArchive a;
    RoomDef r = NamedRoom("rm");
    // Type 1 records become background layers, each with exactly one background element, as the
    // asserts below check.
    RoomLayerDef half = Layer("Sky", 10, 1, 500);
    half.x = 3.5f;
    half.vspeed = -1.0f;
    half.visible = false;
    half.bgSprite = 12;
    half.bgHtiled = true;
    half.bgStretch = true;
    // The top byte of the colour becomes alpha and the low 24 bits become the blend, so 0x80FF0000
    // gives blend 0xFF0000 and alpha 128 * 0.003921569, about 0.50196.
    half.bgColour = 0x80FF0000u;
    half.bgImageSpeed = 15.0f;
    half.bgSpeedType = 1;
    RoomLayerDef opaque = Layer("Ground", 11, 1, 400);
    opaque.bgColour = 0xFF00FF00u;
    opaque.bgForeground = true;
    r.layers = {half, opaque};
    a.writer.AddRoom(r);
    ASSERT_TRUE(a.Load());

    const CRoom* room = Room_Get(0);
    // The lookup ignores case, so "SKY" finds the layer written as "Sky".
    CLayer* sky = CLayerManager::GetLayerFromName(const_cast<CRoom*>(room), "SKY");
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->m_id, 10);
    EXPECT_EQ(sky->m_depth, 500);
    EXPECT_EQ(sky->m_xoffset, 3.5f);
    EXPECT_EQ(sky->m_vspeed, -1.0f);
    EXPECT_FALSE(sky->m_visible);
    EXPECT_FALSE(sky->m_dynamic);
    EXPECT_EQ(sky->m_beginScript, -1);
    EXPECT_EQ(sky->m_shader, -1);
    // The name points into the loaded archive rather than at a copy, and the element below shares
    // that same pointer.
    EXPECT_TRUE(Archive_Contains(sky->m_pName));
    ASSERT_EQ(sky->m_elements.count, 1);
    const auto* e = static_cast<SLayerBackgroundElement*>(sky->m_elements.first);
    EXPECT_EQ(e->kind, eLayerElement_Background);
    EXPECT_EQ(e->name, sky->m_pName);
    EXPECT_FALSE(e->initialised);
    const SLayerBackgroundData& d = *e->data;
    // The element's own visible flag stays set even though the layer was written invisible.
    EXPECT_TRUE(d.visible);
    EXPECT_EQ(d.spriteIndex, 12);
    EXPECT_TRUE(d.htiled);
    EXPECT_FALSE(d.vtiled);
    EXPECT_TRUE(d.stretch);
    EXPECT_EQ(d.blend, 0xFF0000);
    EXPECT_EQ(d.alpha, 128.0f * 0.003921569f);
    EXPECT_NEAR(d.alpha, 0.50196, 1e-5);
    EXPECT_EQ(d.xscale, 1.0f);
    EXPECT_EQ(d.imageSpeed, 15.0f);
    EXPECT_EQ(d.speedType, 1);
    const auto* g = static_cast<SLayerBackgroundElement*>(CLayerManager::GetLayerFromID(const_cast<CRoom*>(room), 11)->m_elements.first);
    // An alpha byte of 0xFF gives exactly 1.0f.
    EXPECT_EQ(g->data->alpha, 1.0f);
    EXPECT_TRUE(g->data->foreground);
    // Depth order: the layer of depth 400 comes first.
    EXPECT_EQ(room->m_pFirstLayer->m_id, 11);
}

TEST(LayerRecords, AssetsLayerHoldsItsSpritesThenTilesInReverseFileOrder) {
    RoomArchive a;
    RoomDef r = NamedRoom("rm");
    // Type 3 layers hold sprite and tile elements made from the record's tile and sprite lists.
    RoomLayerDef assets = Layer("Assets", 4, 3, 0);
    RoomTileDef t1, t2;
    t1.x = 16;
    t1.y = 32;
    t1.background = 2;
    t1.sourceLeft = 48;
    t1.sourceTop = 64;
    t1.width = 8;
    t1.height = 24;
    t1.depth = 77;
    t1.id = 10000001;
    t1.xscale = 2.0f;
    t1.colour = 0x40112233u;
    t2.id = 10000002;
    RoomSpriteAssetDef s1, s2;
    s1.name = "graphic_1";
    s1.sprite = 5;
    s1.x = -8;
    s1.y = 9;
    s1.yscale = -1.0f;
    s1.colour = 0xFF0000FFu;
    s1.imageSpeed = 0.5f;
    s1.speedType = 1;
    s1.imageIndex = 3.0f;
    s1.rotation = 90.0f;
    s2.name = "graphic_2";
    assets.tiles = {t1, t2};
    assets.sprites = {s1, s2};
    // With neither list written the layer still loads, but it has no elements.
    RoomLayerDef none = Layer("Empty", 5, 3, 1);
    none.writeTiles = false;
    none.writeSprites = false;
    r.layers = {assets, none};
    a.writer.AddRoom(r);
    ASSERT_TRUE(a.Load());

    CRoom* room = Room_Get(0);
    // Each element is put at the head of the list, so tiles t1, t2 and then sprites s1, s2 read
    // back as s2, s1, t2, t1, and elements[3] therefore holds t1's data.
    const auto elements = Elements(CLayerManager::GetLayerFromID(room, 4));
    ASSERT_EQ(elements.size(), 4u);
    EXPECT_STREQ(elements[0]->name, "graphic_2");
    EXPECT_STREQ(elements[1]->name, "graphic_1");
    const auto* sprite = static_cast<SLayerSpriteElement*>(elements[1]);
    EXPECT_EQ(sprite->kind, eLayerElement_Sprite);
    EXPECT_EQ(sprite->spriteIndex, 5);
    EXPECT_EQ(sprite->x, -8.0f);
    EXPECT_EQ(sprite->yscale, -1.0f);
    // Colour 0xFF0000FF splits into blend 0x0000FF and alpha 1.0.
    EXPECT_EQ(sprite->blend, 0x0000FFu);
    EXPECT_EQ(sprite->alpha, 1.0f);
    EXPECT_EQ(sprite->imageSpeed, 0.5f);
    EXPECT_EQ(sprite->speedType, 1);
    EXPECT_EQ(sprite->imageIndex, 3.0f);
    EXPECT_EQ(sprite->angle, 90.0f);
    const auto* tileLast = static_cast<SLayerTileElement*>(elements[3]);
    const auto* tileFirst = static_cast<SLayerTileElement*>(elements[2]);
    EXPECT_EQ(tileFirst->kind, eLayerElement_Tile);
    EXPECT_EQ(tileLast->backgroundIndex, 2);
    EXPECT_EQ(tileLast->x, 16.0f);
    EXPECT_EQ(tileLast->y, 32.0f);
    EXPECT_EQ(tileLast->sourceX, 48);
    EXPECT_EQ(tileLast->sourceY, 64);
    EXPECT_EQ(tileLast->width, 8);
    EXPECT_EQ(tileLast->height, 24);
    EXPECT_EQ(tileLast->xscale, 2.0f);
    // Colour 0x40112233 gives blend 0x112233 and alpha 64/255, scaled the same way as the
    // background's alpha.
    EXPECT_EQ(tileLast->blend, 0x112233u);
    EXPECT_EQ(tileLast->alpha, 64.0f * 0.003921569f);
    EXPECT_TRUE(tileLast->visible);
    EXPECT_EQ(tileLast->name, nullptr);
    // Element ids are given in record order: tiles first, then sprites.
    EXPECT_LT(tileLast->id, tileFirst->id);
    EXPECT_LT(tileFirst->id, sprite->id);
    EXPECT_LT(sprite->id, elements[0]->id);
    // Every element, sprite or tile, can be found by its id, and the lookup reports layer 4 as its
    // owner.
    for (SLayerElement* e : elements) {
        CLayer* owner = nullptr;
        EXPECT_EQ(CLayerManager::GetElementFromID(room, e->id, &owner), e);
        EXPECT_EQ(owner->m_id, 4);
    }
    EXPECT_EQ(CLayerManager::GetLayerFromID(room, 5)->m_elements.count, 0);
}

TEST(LayerRecords, TilemapCellsAreUsedInPlace) {
    RoomArchive a;
    RoomDef r = NamedRoom("rm");
    // Type 4 records become a single tilemap element whose cells are read straight from the
    // archive.
    RoomLayerDef map = Layer("Tiles", 6, 4, 100);
    map.tileset = 3;
    map.width = 3;
    map.height = 2;
    // Six cells for a 3 by 2 map; the fourth has its top bit set and must come back unchanged.
    map.cells = {1, 2, 3, 0x80000004u, 5, 6};
    r.layers = {map};
    a.writer.AddRoom(r);
    ASSERT_TRUE(a.Load());

    const CLayer* layer = Room_Get(0)->m_pFirstLayer;
    ASSERT_EQ(layer->m_elements.count, 1);
    const auto* t = static_cast<SLayerTilemapElement*>(layer->m_elements.first);
    EXPECT_EQ(t->kind, eLayerElement_Tilemap);
    EXPECT_EQ(t->tileset, 3);
    EXPECT_EQ(t->width, 3);
    EXPECT_EQ(t->height, 2);
    EXPECT_EQ(t->mask, 0x7FFFFFFFu);
    EXPECT_EQ(t->x, 0.0f);
    EXPECT_EQ(t->name, layer->m_pName);
    // Both the first and the last cell lie inside the archive, so the whole array is used without
    // being copied.
    EXPECT_TRUE(Archive_Contains(t->cells));
    EXPECT_TRUE(Archive_Contains(t->cells + 5));
    EXPECT_EQ(t->cells[3], 0x80000004u);
    EXPECT_EQ(t->cells[5], 6u);
}

TEST(LayerRecords, InstancesLayersKeepTheIdsWithoutInstancesAndOtherTypesAreEmpty) {
    RoomArchive a;
    RoomDef r = NamedRoom("rm");
    RoomLayerDef inst = Layer("Instances", 7, 2, 0);
    inst.instances = {100001, 100002, 100003};
    // Type 9 is not one of the four layer types above, so this layer loads but gets no elements.
    RoomLayerDef sameDepth = Layer("Also0", 3, 9, 0);
    // An empty name is stored as a null pointer, and depth -10 puts this layer first.
    RoomLayerDef unnamed = Layer("", 100, 0, -10);
    r.layers = {inst, sameDepth, unnamed};
    a.writer.AddRoom(r);
    ASSERT_TRUE(a.Load());

    CRoom* room = Room_Get(0);
    const auto layers = Layers(room);
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[0]->m_id, 100);
    EXPECT_EQ(layers[0]->m_pName, nullptr);
    EXPECT_EQ(layers[1]->m_id, 7);  // equal depths keep file order
    EXPECT_EQ(layers[2]->m_id, 3);
    EXPECT_STREQ(layers[2]->m_pName, "Also0");
    EXPECT_EQ(layers[2]->m_elements.count, 0);
    const auto elements = Elements(layers[1]);
    ASSERT_EQ(elements.size(), 3u);
    // Instance elements are also added at the head, so the written order 100001, 100002, 100003
    // reads back reversed.
    const int32_t ids[] = {100003, 100002, 100001};
    for (size_t n = 0; n < 3; ++n) {
        const auto* e = static_cast<SLayerInstanceElement*>(elements[n]);
        EXPECT_EQ(e->kind, eLayerElement_Instance);
        EXPECT_EQ(e->instanceID, ids[n]);
        // No instance exists yet, so the element carries only the id, while the room's lookup
        // still maps each id to its element.
        EXPECT_EQ(e->instance, nullptr);
        EXPECT_EQ(room->m_instanceElementLookup.Find(ids[n]), e);
    }
    EXPECT_EQ(CLayerManager::GetInstanceLayerID(room, 100002), 7);
    // An id that is on no instances layer gives -1.
    EXPECT_EQ(CLayerManager::GetInstanceLayerID(room, 5), -1);
    EXPECT_EQ(room->m_layerCount, 3);
}

TEST(LayerRecords, LayersMadeLaterTakeIdsAboveEveryArchiveLayer) {
    RoomArchive a;
    RoomDef r = NamedRoom("rm");
    // The ids are out of order on purpose: 300 is the largest even though it is not the last one
    // written.
    r.layers = {Layer("A", 7, 2, 0), Layer("B", 300, 2, 10), Layer("C", 12, 2, 20)};
    a.writer.AddRoom(r);
    ASSERT_TRUE(a.Load());
    EXPECT_GE(CLayerManager::HighestArchiveLayerID(), 300);
    const int32_t last = CLayerManager::LastLayerID();
    CLayer* made = CLayerManager::AddLayer(Room_Get(0), 5, "Made");
    EXPECT_GT(made->m_id, 300);
    // The new id is one above the larger of the last id handed out and the highest archive id, so
    // a made layer never reuses an archive id; a dynamic layer then takes the next id.
    EXPECT_EQ(made->m_id, std::max(last, CLayerManager::HighestArchiveLayerID()) + 1);
    EXPECT_EQ(CLayerManager::AddDynamicLayer(Room_Get(0), 5)->m_id, made->m_id + 1);
}
