// Layers and elements at run time: the record pools, depth order, finding and
// removing elements, moving layers in depth, and the copy a running room gets.
#include <gtest/gtest.h>

#include "Platform/MemoryManager.h"
#include "RoomFixture.h"

using namespace vntools;

namespace {
// Run in a fresh process: the first sizes, then one refill of the instance pool.
void CheckFreshPools() {
    // Sets every pool to its first size; the nine entries of initial are the expected free count
    // and refill size of pools 0 to 8.
    CLayerManager::InitPools();
    const int32_t initial[] = {32, 32, 256, 32, 64, 32, 32, 1024, 32};
    for (int pool = 0; pool < 9; ++pool) {
        EXPECT_EQ(CLayerManager::PoolFreeCount(pool), initial[pool]) << pool;
        EXPECT_EQ(CLayerManager::PoolRefillSize(pool), initial[pool]) << pool;
    }
    // Pool initialisation also sets the tile mask global.
    EXPECT_EQ(g_LayerTileMask, 0x7FFFFFFFu);
    std::vector<SLayerElement*> taken;
    // Takes 257 records from a pool of 256: the first 256 empty it, and the 257th triggers a
    // refill of 256 records, which leaves 255 free and doubles the next refill to 512.
    for (int n = 0; n < 257; ++n) taken.push_back(CLayerManager::AllocElement(eLayerElement_Instance));
    EXPECT_EQ(CLayerManager::PoolFreeCount(eLayerElement_Instance), 255);
    EXPECT_EQ(CLayerManager::PoolRefillSize(eLayerElement_Instance), 512);
    for (SLayerElement* e : taken) CLayerManager::FreeElement(e);
    // All 257 records go back to the free list, so 255 + 257 = 512 are free.
    EXPECT_EQ(CLayerManager::PoolFreeCount(eLayerElement_Instance), 512);
    // A kind that has no pool gives null instead of a record.
    EXPECT_EQ(CLayerManager::AllocElement(99), nullptr);
}
}  // namespace

TEST(LayerPools, StartWithTheirSizesAndRefillInDoublingBatches) {
    // The pools live for the whole process and grow with every room made in
    // it: their first sizes show only in a fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CheckFreshPools();
            exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
    // Puts back gtest's default fast style so later death tests run the usual way.
    GTEST_FLAG_SET(death_test_style, "fast");
}

TEST(LayerPools, RecordsComeBackWithTheirKindsDefaults) {
    // A fresh sprite record carries the sprite defaults: id -1, no sprite, image speed 1 and a
    // full white blend.
    auto* s = static_cast<SLayerSpriteElement*>(CLayerManager::AllocElement(eLayerElement_Sprite));
    EXPECT_EQ(s->kind, eLayerElement_Sprite);
    EXPECT_EQ(s->id, -1);
    EXPECT_EQ(s->spriteIndex, -1);
    EXPECT_EQ(s->imageSpeed, 1.0f);
    EXPECT_EQ(s->blend, 0xFFFFFFFFu);
    s->spriteIndex = 4;
    s->xscale = 3.0f;
    s->id = 77;
    // Freeing puts the record at the head of its kind's free list, and the next allocation resets
    // every field changed here.
    CLayerManager::FreeElement(s);
    auto* again = static_cast<SLayerSpriteElement*>(CLayerManager::AllocElement(eLayerElement_Sprite));
    EXPECT_EQ(again, s);  // the head of the free list
    EXPECT_EQ(again->spriteIndex, -1);
    EXPECT_EQ(again->xscale, 1.0f);
    EXPECT_EQ(again->id, -1);
    auto* t = static_cast<SLayerTilemapElement*>(CLayerManager::AllocElement(eLayerElement_Tilemap));
    EXPECT_EQ(t->mask, 0x7FFFFFFFu);
    EXPECT_EQ(t->tileset, -1);
    auto* tile = static_cast<SLayerTileElement*>(CLayerManager::AllocElement(eLayerElement_Tile));
    // Tiles start out invisible but fully opaque.
    EXPECT_FALSE(tile->visible);
    EXPECT_EQ(tile->alpha, 1.0f);
    // Layers come from a pool of their own and go back to it through FreeLayer.
    CLayer* layer = CLayerManager::AllocLayer();
    EXPECT_TRUE(layer->m_visible);
    EXPECT_EQ(layer->m_elements.mode, 1);
    CLayerManager::FreeLayer(layer);
    CLayerManager::FreeElement(again);
    CLayerManager::FreeElement(t);
    CLayerManager::FreeElement(tile);
}

TEST(Layers, EqualDepthsKeepInsertionOrderAndNamesMatchWithoutCase) {
    CRoom room;
    // A layer of equal depth goes after the ones already there, so a comes before b; depth -5
    // comes first and depth 200 last.
    CLayer* a = CLayerManager::AddLayer(&room, 100, "Front");
    CLayer* b = CLayerManager::AddLayer(&room, 100, "front");
    CLayer* c = CLayerManager::AddLayer(&room, -5, "Top");
    // A null name is allowed.
    CLayer* d = CLayerManager::AddLayer(&room, 200, nullptr);
    EXPECT_EQ(Layers(&room), (std::vector<CLayer*>{c, a, b, d}));
    EXPECT_EQ(room.m_layerCount, 4);
    // The name lookup ignores case and returns the first match in depth order, so "FRONT" finds a
    // rather than b.
    EXPECT_EQ(CLayerManager::GetLayerFromName(&room, "FRONT"), a);
    EXPECT_EQ(CLayerManager::GetLayerFromName(&room, nullptr), nullptr);
    EXPECT_EQ(CLayerManager::GetLayerFromName(&room, "none"), nullptr);
    EXPECT_EQ(CLayerManager::GetLayerFromID(&room, b->m_id), b);
    EXPECT_EQ(CLayerManager::GetLayerFromID(nullptr, b->m_id), nullptr);
    EXPECT_NE(a->m_pName, nullptr);
    // AddLayer copies the given name into memory of its own instead of pointing into the archive.
    EXPECT_FALSE(Archive_Contains(a->m_pName));
    // A layer made without a room is in none.
    CLayer* loose = CLayerManager::AddLayer(nullptr, 0, "Loose");
    EXPECT_EQ(room.m_layerCount, 4);
    EXPECT_GT(loose->m_id, d->m_id);
    // The test releases the copied name itself and clears the pointer before giving the record
    // back to the pool.
    VN_Free(const_cast<char*>(loose->m_pName));
    loose->m_pName = nullptr;
    CLayerManager::FreeLayer(loose);
}

TEST(Layers, ElementsAreFoundByIdAndRemovedWithTheirDynamicLayer) {
    CRoom room;
    CLayer* named = CLayerManager::AddLayer(&room, 0, "Named");
    // The next id is read before adding so the ids that come back can be checked against it.
    const int32_t first = CLayerManager::NextElementID();
    auto* sprite = CLayerManager::AllocElement(eLayerElement_Sprite);
    // AddElement returns the id it assigns and moves the counter on by one; with the last argument
    // false the element stays uninitialised.
    EXPECT_EQ(CLayerManager::AddElement(&room, named, sprite, false), first);
    EXPECT_EQ(CLayerManager::NextElementID(), first + 1);
    EXPECT_FALSE(sprite->initialised);
    auto* particles = CLayerManager::AllocElement(eLayerElement_ParticleSystem);
    // This add fails with -1 and uses no id, which is why the next add still gets first + 1.
    EXPECT_EQ(CLayerManager::AddElementAtDepth(&room, 50, particles, true, false), -1);  // no layer of depth 50
    // With the last argument true a dynamic layer of depth 50 is made to hold the element, and the
    // element comes back initialised.
    const int32_t pid = CLayerManager::AddElementAtDepth(&room, 50, particles, true, true);
    EXPECT_EQ(pid, first + 1);
    EXPECT_TRUE(particles->initialised);
    CLayer* dynamic = particles->layer;
    const int32_t dynamicID = dynamic->m_id;
    EXPECT_TRUE(dynamic->m_dynamic);
    EXPECT_EQ(dynamic->m_depth, 50);
    // A null layer gives -1.
    EXPECT_EQ(CLayerManager::AddElement(&room, nullptr, CLayerManager::AllocElement(eLayerElement_Tile), false), -1);

    CLayer* owner = nullptr;
    EXPECT_EQ(CLayerManager::GetElementFromID(&room, pid, &owner), particles);
    EXPECT_EQ(owner, dynamic);
    // A successful lookup is remembered in the room.
    EXPECT_EQ(room.m_pLastElementLookedUp, particles);
    EXPECT_EQ(CLayerManager::GetElementFromID(&room, 12345, &owner), nullptr);
    // A miss returns null and also sets owner to null.
    EXPECT_EQ(owner, nullptr);

    // Removing the only element of a dynamic layer also removes the layer and clears the
    // remembered lookup, which leaves only the named layer.
    CLayerManager::RemoveElement(&room, pid, true, false);
    EXPECT_EQ(room.m_pLastElementLookedUp, nullptr);
    EXPECT_EQ(CLayerManager::GetElementFromID(&room, pid, nullptr), nullptr);
    EXPECT_EQ(CLayerManager::GetLayerFromID(&room, dynamicID), nullptr);
    EXPECT_EQ(room.m_layerCount, 1);
    // A named layer stays when emptied.
    CLayerManager::RemoveElement(&room, first, true, false);
    EXPECT_EQ(room.m_layerCount, 1);
    EXPECT_EQ(named->m_elements.count, 0);
    // Removing the same id a second time finds nothing and changes nothing.
    CLayerManager::RemoveElement(&room, first, true, false);  // absent: nothing
    // Removing the last layer empties the room's list.
    CLayerManager::RemoveLayer(&room, named->m_id);
    EXPECT_EQ(room.m_layerCount, 0);
    EXPECT_EQ(room.m_pFirstLayer, nullptr);
}

TEST(Layers, LayersMoveInDepthAndDynamicOnesMergeGoingDeeper) {
    CRoom room;
    CLayer* a = CLayerManager::AddLayer(&room, 0, "A");
    CLayer* b = CLayerManager::AddLayer(&room, 10, "B");
    CLayer* c = CLayerManager::AddLayer(&room, 20, "C");
    // a moves from depth 0 to 15 and lands between b at 10 and c at 20.
    CLayerManager::SetLayerDepth(&room, a, 15, true);
    EXPECT_EQ(Layers(&room), (std::vector<CLayer*>{b, a, c}));
    CLayerManager::SetLayerDepth(&room, c, 10, true);  // before layers of its new depth
    EXPECT_EQ(Layers(&room), (std::vector<CLayer*>{c, b, a}));
    // a goes to depth 30; it is already the deepest, so the order stays the same and only the
    // depth changes.
    CLayerManager::SetLayerDepth(&room, a, 30, false);
    EXPECT_EQ(Layers(&room), (std::vector<CLayer*>{c, b, a}));
    EXPECT_EQ(a->m_depth, 30);

    // Each element gets its own dynamic layer so that the merge below has something to move.
    CLayer* d1 = CLayerManager::AddDynamicLayer(&room, 40);
    CLayer* d2 = CLayerManager::AddDynamicLayer(&room, 50);
    SLayerElement* e1 = CLayerManager::AllocElement(eLayerElement_Sprite);
    SLayerElement* e2 = CLayerManager::AllocElement(eLayerElement_Sprite);
    CLayerManager::AddElement(&room, d1, e1, false);
    CLayerManager::AddElement(&room, d2, e2, false);
    const int32_t d1id = d1->m_id;
    // A named layer of the same depth never takes a merge.
    CLayerManager::AddLayer(&room, 45, "Named45");
    // d1 moves deeper, from 40 to 45, onto a named layer's depth, and keeps its own id.
    CLayerManager::SetLayerDepth(&room, d1, 45, true);
    EXPECT_EQ(CLayerManager::GetLayerFromID(&room, d1id), d1);
    // Two dynamic layers: the moving one joins the other, after its elements.
    CLayerManager::SetLayerDepth(&room, d1, 50, true);
    EXPECT_EQ(CLayerManager::GetLayerFromID(&room, d1id), nullptr);
    // e1 is appended after e2, and the count and the element's owner pointer follow the merge.
    EXPECT_EQ(Elements(d2), (std::vector<SLayerElement*>{e2, e1}));
    EXPECT_EQ(d2->m_elements.count, 2);
    EXPECT_EQ(e1->layer, d2);
    // Going shallower never merges.
    CLayer* d3 = CLayerManager::AddDynamicLayer(&room, 60);
    // d3 goes from 60 to 50, which is shallower, so it stays a layer of its own and sits just
    // before d2 at the same depth.
    CLayerManager::SetLayerDepth(&room, d3, 50, true);
    EXPECT_EQ(CLayerManager::GetLayerFromID(&room, d3->m_id), d3);
    EXPECT_EQ(d3->m_pNext, d2);
}

TEST(Layers, ARunningCopyKeepsIdsAndNamesAndOwnsItsTilemapCells) {
    RoomArchive a;
    RoomDef r = NamedRoom("rm");
    RoomLayerDef assets;
    assets.name = "Assets";
    assets.id = 2;
    assets.type = 3;
    RoomSpriteAssetDef s1, s2;
    s1.name = "s1";
    s2.name = "s2";
    assets.sprites = {s1, s2};
    RoomLayerDef map;
    map.name = "Map";
    map.id = 3;
    map.type = 4;
    map.depth = 100;
    map.width = 2;
    map.height = 1;
    map.cells = {7, 8};
    RoomLayerDef inst;
    inst.name = "Inst";
    inst.id = 4;
    inst.type = 2;
    inst.depth = -100;
    inst.instances = {100001};
    // There are three archive layers, one for each thing the copy treats differently: assets
    // elements, tilemap cells and an instance element.
    r.layers = {assets, map, inst};
    a.writer.AddRoom(r);
    ASSERT_TRUE(a.Load());
    CRoom* definition = Room_Get(0);
    // A run-time layer with an owned name.
    CLayer* made = CLayerManager::AddLayer(definition, 7, "Made");

    const int32_t counter = CLayerManager::NextElementID();
    CRoom run;
    // The copy reuses the definition's element ids, so the id counter does not move.
    CLayerManager::CopyRoomLayers(&run, definition);
    EXPECT_EQ(CLayerManager::NextElementID(), counter);
    const auto source = Layers(definition), copy = Layers(&run);
    ASSERT_EQ(copy.size(), source.size());
    for (size_t n = 0; n < copy.size(); ++n) {
        // Each layer in the copy is a new record with the same id and depth, in the same order.
        EXPECT_NE(copy[n], source[n]);
        EXPECT_EQ(copy[n]->m_id, source[n]->m_id);
        EXPECT_EQ(copy[n]->m_depth, source[n]->m_depth);
        EXPECT_EQ(CLayerManager::GetLayerFromID(&run, source[n]->m_id), copy[n]);
    }
    // A name that lives in the archive is shared by pointer, while the run-time name is
    // duplicated: a new pointer with the same text.
    EXPECT_EQ(CLayerManager::GetLayerFromID(&run, 2)->m_pName, CLayerManager::GetLayerFromID(definition, 2)->m_pName);
    EXPECT_NE(CLayerManager::GetLayerFromID(&run, made->m_id)->m_pName, made->m_pName);
    EXPECT_STREQ(CLayerManager::GetLayerFromID(&run, made->m_id)->m_pName, "Made");
    // Element ids are the definition's; the copy of a layer lists its
    // non-instance elements the other way round.
    const auto sourceAssets = Elements(CLayerManager::GetLayerFromID(definition, 2));
    const auto copyAssets = Elements(CLayerManager::GetLayerFromID(&run, 2));
    ASSERT_EQ(copyAssets.size(), 2u);
    EXPECT_EQ(copyAssets[0]->id, sourceAssets[1]->id);
    EXPECT_EQ(copyAssets[1]->id, sourceAssets[0]->id);
    EXPECT_STREQ(copyAssets[0]->name, "s1");
    // Looking up the id of the first definition element finds the last copied element, which
    // matches the reversed order.
    EXPECT_EQ(CLayerManager::GetElementFromID(&run, sourceAssets[0]->id, nullptr), copyAssets[1]);
    const auto* cells = static_cast<SLayerTilemapElement*>(CLayerManager::GetLayerFromID(&run, 3)->m_elements.first);
    // The copy's cells are its own, outside the archive, and keep their values.
    EXPECT_FALSE(Archive_Contains(cells->cells));
    EXPECT_EQ(cells->cells[1], 8u);
    const auto* instance = static_cast<SLayerInstanceElement*>(CLayerManager::GetLayerFromID(&run, 4)->m_elements.first);
    EXPECT_EQ(instance->instanceID, 100001);
    // The copy's instance lookup maps the instance id to the copied element.
    EXPECT_EQ(run.m_instanceElementLookup.Find(100001), instance);

    // Copying again starts from nothing.
    CLayerManager::CopyRoomLayers(&run, definition);
    // The count equals the definition's instead of doubling, so the earlier copy was cleared
    // first.
    EXPECT_EQ(run.m_layerCount, definition->m_layerCount);
    CLayerManager::CleanRoomLayers(&run);
    EXPECT_EQ(run.m_layerCount, 0);
    // After cleaning, the room has no layers and the old element ids no longer resolve.
    EXPECT_EQ(CLayerManager::GetElementFromID(&run, sourceAssets[0]->id, nullptr), nullptr);
}

TEST(Layers, AnOldTileListExpandsIntoBlocksOfThirtyTwoAndCopiesWithThem) {
    CRoom room;
    CLayer* layer = CLayerManager::AddLayer(&room, 0, "Old");
    auto* list = static_cast<SLayerOldTilemapElement*>(CLayerManager::AllocElement(eLayerElement_OldTilemap));
    // Forty tile records, all at depth 5 with colour 0x80FFFFFF, are hung on an old tilemap
    // element.
    SRoomTileRecords* records = SRoomTileRecords::New(40, true);
    for (uint32_t n = 0; n < 40; ++n) {
        SRoomTileRecord* r = records->Items()[n];
        r->x = int32_t(n);
        r->depth = 5;
        r->id = 10000000 + int32_t(n);
        r->colour = 0x80FFFFFFu;
        r->xscale = r->yscale = 1.0f;
    }
    list->tileRecords = reinterpret_cast<uint8_t*>(records);
    // Pool 8 supplies the tile blocks, and its free count is measured around each step.
    const int32_t blocksFree = CLayerManager::PoolFreeCount(8);
    // Adding with the initialise flag expands the records into blocks: 40 tiles make one block of
    // 32 and one of 8.
    CLayerManager::AddElement(&room, layer, list, true);
    EXPECT_TRUE(list->initialised);
    EXPECT_EQ(list->tileCount, 40);
    ASSERT_EQ(list->blocks.count, 2);
    EXPECT_EQ(list->blocks.first->count, 32);
    EXPECT_EQ(list->blocks.last->count, 8);
    // The last block's eighth tile is record 32 + 7 = 39, so its x is 39.
    EXPECT_EQ(list->blocks.last->tiles[7].x, 39.0f);
    // The top byte 0x80 of the colour becomes alpha 128/255.
    EXPECT_EQ(list->blocks.first->tiles[0].alpha, 128.0f / 255.0f);
    EXPECT_EQ(CLayerManager::PoolFreeCount(8), blocksFree - 2);

    CRoom copy;
    // The copy duplicates the records and builds two blocks of its own, so four blocks are now out
    // of the pool.
    CLayerManager::CopyRoomLayers(&copy, &room);
    const auto* copied = static_cast<SLayerOldTilemapElement*>(CLayerManager::GetElementFromID(&copy, list->id, nullptr));
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->initialised);
    EXPECT_EQ(copied->blocks.count, 2);
    EXPECT_NE(copied->tileRecords, list->tileRecords);
    EXPECT_EQ(CLayerManager::PoolFreeCount(8), blocksFree - 4);
    // Cleaning the run-time data returns the copy's two blocks and marks the element
    // uninitialised, while the original's two blocks stay in use.
    CLayerManager::CleanRoomLayerRuntimeData(&copy);
    EXPECT_EQ(copied->blocks.count, 0);
    EXPECT_FALSE(copied->initialised);
    EXPECT_EQ(CLayerManager::PoolFreeCount(8), blocksFree - 2);
}

TEST(Layers, TheLayerBuiltInsTargetTheRoomOfTheTargetIndexElseTheRunningRoom) {
    RoomArchive a;
    a.writer.AddRoom(NamedRoom("rm0"));
    a.writer.AddRoom(NamedRoom("rm1"));
    ASSERT_TRUE(a.Load());
    CRoom running;
    Room_SetCurrent(&running);
    // -1 means no target, so the running room is used.
    g_LayerTargetRoom = -1;
    EXPECT_EQ(CLayerManager::GetTargetRoom(), &running);
    g_LayerTargetRoom = 1;
    // The index of a loaded room targets that room.
    EXPECT_EQ(CLayerManager::GetTargetRoom(), Room_Get(1));
    // Index 5 is past the two loaded rooms, so the running room is used again.
    g_LayerTargetRoom = 5;
    EXPECT_EQ(CLayerManager::GetTargetRoom(), &running);
    // Both globals are reset so later tests start with no target and no running room.
    g_LayerTargetRoom = -1;
    Room_SetCurrent(nullptr);
}
