// Instances in rooms and on layers: the active list's depth order, the placed
// instances of a room entered, dynamic layers following depth changes, element
// order, freeing dead instances, and the refusals of a broken layer state.
#include <gtest/gtest.h>

#include "Code/Code_Error.h"
#include "EventRecorder.h"
#include "InstanceWorld.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Run/Run_Activate.h"
#include "Run/Run_Command.h"
#include "Run/Run_Frame.h"
#include "Run/Run_Iterator.h"
#include "Run/Run_Lists.h"
#include "Run/Run_State.h"
#include "RoomFixture.h"

using namespace vntools;

namespace {

// Each test starts from a fresh instance world with two objects, "obj" and "other". Most tests
// build a local room and make it current so that the instance commands and the layer manager act
// on it.
class RoomInstances : public testing::Test {
protected:
    // Error dialogs go off first, because the refusal test reads its messages through a log
    // capture. The event recorder is installed so that event routines land in EventCalls(). Layer
    // mode is switched on so that each new instance gets a layer element and a layerId.
    void SetUp() override {
        g_ErrorDialogsOn = false;
        EventRecorder_Install();
        g_LayerModel = true;
        object = world.AddObject("obj");
        other = world.AddObject("other");
    }
    // The tests' rooms are locals that are already destroyed when this runs. Clearing the current
    // room keeps a pointer to one of them from reaching the next test.
    void TearDown() override {
        Room_SetCurrent(nullptr);
        EventRecorder_Remove();
    }
    // Instances of the room, first to last.
    static std::vector<CInstance*> Active(const CRoom& room) {
        // This follows the pNext chain from room.active.first, so the result is in the list's
        // depth order, not in creation order.
        std::vector<CInstance*> out;
        for (CInstance* i = room.active.first; i; i = i->pNext) out.push_back(i);
        return out;
    }
    // The cast assumes an instance element, so callers pass only elements that an instance placed
    // on the layer.
    static CInstance* ElementInstance(SLayerElement* e) { return static_cast<SLayerInstanceElement*>(e)->instance; }

    CInstanceWorld world;
    // These stay at -1 until SetUp stores the indices that AddObject returns.
    int32_t object = -1, other = -1;
};

TEST_F(RoomInstances, TheActiveListIsByDepthWithEqualDepthsInCreationOrder) {
    CRoom room;
    Room_SetCurrent(&room);
    // A lower depth sorts first, and equal depths keep creation order. So b (depth 0) leads, then
    // a and c (both depth 10).
    CInstance* a = room.AddInstanceAtDepth(10, object, 0, 0);
    CInstance* b = room.AddInstanceAtDepth(0, object, 0, 0);
    CInstance* c = room.AddInstanceAtDepth(10, object, 0, 0);
    EXPECT_EQ(Active(room), (std::vector<CInstance*>{b, a, c}));
    EXPECT_EQ(room.active.count, 3);
    EXPECT_EQ(Instance_IdMap.Find(c->id), c);
    // Ids are drawn in creation order, and b took the id between a and c.
    EXPECT_EQ(c->id, a->id + 2);
    // Instances made through the instance commands land in the current room too.
    CInstance* d = Command_CreateInstanceDepth(object, 5, 0, 0);
    // At depth 5, d falls between b (0) and a (10).
    EXPECT_EQ(Active(room), (std::vector<CInstance*>{b, d, a, c}));
    EXPECT_NE(CLayerManager::GetLayerFromID(&room, d->layerId), nullptr);
}

TEST_F(RoomInstances, InstancesWithoutALayerLiveOnDynamicLayersOfTheirTruncatedDepth) {
    CRoom room;
    Room_SetCurrent(&room);
    // The depth is truncated toward zero to pick the layer. 100.7 and 100.2 both give 100, and
    // -0.5 gives 0 rather than -1.
    CInstance* a = room.AddInstanceAtDepth(100.7f, object, 0, 0);
    CInstance* b = room.AddInstanceAtDepth(100.2f, object, 0, 0);
    CInstance* c = room.AddInstanceAtDepth(-0.5f, object, 0, 0);
    CLayer* l100 = CLayerManager::GetLayerFromID(&room, a->layerId);
    ASSERT_NE(l100, nullptr);
    EXPECT_TRUE(l100->m_dynamic);
    EXPECT_EQ(l100->m_depth, 100);
    // The instance's own depth is also rewritten to the truncated layer depth.
    EXPECT_EQ(a->depth, 100.0f);
    EXPECT_EQ(b->layerId, a->layerId);
    EXPECT_TRUE(a->flags & INSTANCE_ON_LAYER);
    EXPECT_EQ(CLayerManager::GetLayerFromID(&room, c->layerId)->m_depth, 0);
    // There are two dynamic layers, one at depth 100 and one at depth 0 (from c).
    EXPECT_EQ(room.m_layerCount, 2);
    // The most recently placed instance leads its layer.
    EXPECT_EQ(ElementInstance(l100->m_elements.first), b);
    EXPECT_EQ(CLayerManager::GetInstanceLayerID(&room, b->id), l100->m_id);

    // A named layer with the same depth is not used for layerless instances;
    // one given by id is.
    CLayer* named = CLayerManager::AddLayer(&room, 100, "Named");
    CInstance* d = room.AddInstanceToLayer(named, object, 0, 0);
    EXPECT_EQ(d->layerId, named->m_id);
    // A null layer gives no instance at all.
    EXPECT_EQ(room.AddInstanceToLayer(nullptr, object, 0, 0), nullptr);
    CInstance* e = room.AddInstanceAtDepth(100, object, 0, 0);
    // Only an explicit layer argument reaches "Named". A depth lookup still finds the dynamic
    // layer at 100.
    EXPECT_EQ(e->layerId, l100->m_id);
}

TEST_F(RoomInstances, DepthChangesMoveASoleDynamicLayerOrChangeLayers) {
    CRoom room;
    Room_SetCurrent(&room);
    CInstance* a = room.AddInstanceAtDepth(100, object, 0, 0);
    CLayer* layer = CLayerManager::GetLayerFromID(&room, a->layerId);
    // The id is kept because the layer object itself is freed once it empties below.
    const int32_t firstLayer = layer->m_id;

    a->depth = 110;  // a small change: the whole layer follows
    CLayerManager::UpdateInstanceDepth(&room, a);
    EXPECT_EQ(a->layerId, firstLayer);
    // 110 is within 20 of 100, so the sole instance's layer is re-depthed in place.
    EXPECT_EQ(layer->m_depth, 110);

    a->depth = 130;  // 20 or more: another layer, the emptied one goes
    CLayerManager::UpdateInstanceDepth(&room, a);
    EXPECT_NE(a->layerId, firstLayer);
    // From here on the layer pointer must not be used, since lookup by the saved id finds nothing.
    EXPECT_EQ(CLayerManager::GetLayerFromID(&room, firstLayer), nullptr);
    EXPECT_EQ(CLayerManager::GetLayerFromID(&room, a->layerId)->m_depth, 130);
    EXPECT_EQ(room.m_layerCount, 1);

    // A shared dynamic layer is never moved: the instance changes layers.
    CInstance* b = room.AddInstanceAtDepth(130, object, 0, 0);
    b->depth = 135;
    CLayerManager::UpdateInstanceDepth(&room, b);
    EXPECT_NE(b->layerId, a->layerId);
    // A 5-unit change on a layer that a and b share makes b a new layer at 135. Moving the shared
    // layer instead would carry a along.
    EXPECT_EQ(CLayerManager::GetLayerFromID(&room, b->layerId)->m_depth, 135);
    EXPECT_EQ(b->depth, 135.0f);
}

TEST_F(RoomInstances, ASoleInstanceMovingDeeperMergesIntoTheDynamicLayerThere) {
    CRoom room;
    Room_SetCurrent(&room);
    CInstance* a = room.AddInstanceAtDepth(100, object, 0, 0);
    CInstance* b = room.AddInstanceAtDepth(110, object, 0, 0);
    const int32_t aLayer = a->layerId;
    CLayer* bLayer = CLayerManager::GetLayerFromID(&room, b->layerId);
    a->depth = 110;
    // a is alone on its layer and moves to 110, where b's dynamic layer already is. a joins that
    // layer, and its old layer is removed.
    CLayerManager::UpdateInstanceDepth(&room, a);
    EXPECT_EQ(CLayerManager::GetLayerFromID(&room, aLayer), nullptr);
    EXPECT_EQ(a->layerId, bLayer->m_id);
    ASSERT_EQ(bLayer->m_elements.count, 2);
    EXPECT_EQ(ElementInstance(bLayer->m_elements.first), b);
    // The joining instance is appended after b rather than put in front.
    EXPECT_EQ(ElementInstance(bLayer->m_elements.last), a);
    EXPECT_EQ(room.m_layerCount, 1);

    // The other way round there is no merge: two layers of depth 100.
    CRoom second;
    Room_SetCurrent(&second);
    CInstance* c = second.AddInstanceAtDepth(100, object, 0, 0);
    CInstance* d = second.AddInstanceAtDepth(110, object, 0, 0);
    d->depth = 100;
    CLayerManager::UpdateInstanceDepth(&second, d);
    EXPECT_NE(c->layerId, d->layerId);
    // d still has a layer of its own, now at depth 100, beside c's layer of the same depth.
    EXPECT_EQ(CLayerManager::GetLayerFromID(&second, d->layerId)->m_depth, 100);
    EXPECT_EQ(second.m_layerCount, 2);
}

TEST_F(RoomInstances, ElementsOfActiveInstancesLeadAndDeactivatedOnesTrail) {
    CRoom room;
    Room_SetCurrent(&room);
    CLayer* layer = CLayerManager::AddLayer(&room, 0, "Mixed");
    CInstance* a = room.AddInstanceToLayer(layer, object, 0, 0);
    CInstance* b = room.AddInstanceToLayer(layer, object, 0, 0);
    SLayerElement* sprite = CLayerManager::AllocElement(eLayerElement_Sprite);
    CLayerManager::AddElement(&room, layer, sprite, true);
    SLayerElement* background = CLayerManager::AllocElement(eLayerElement_Background);
    CLayerManager::AddElement(&room, layer, background, true);
    auto elements = Elements(layer);
    ASSERT_EQ(elements.size(), 4u);
    // Instance elements lead, newest first (b before a). Other elements follow, also newest first
    // (background before sprite).
    EXPECT_EQ(ElementInstance(elements[0]), b);
    EXPECT_EQ(ElementInstance(elements[1]), a);
    EXPECT_EQ(elements[2], background);
    EXPECT_EQ(elements[3], sprite);

    // Deactivation takes effect only at the UpdateActiveLists flush. Then b moves to the
    // deactivated list, and its element moves to the end of the layer.
    b->SetDeactivated(true);
    room.UpdateActiveLists();
    EXPECT_EQ(Active(room), (std::vector<CInstance*>{a}));
    EXPECT_EQ(room.deactivated.first, b);
    elements = Elements(layer);
    EXPECT_EQ(ElementInstance(elements[0]), a);
    // The order is now a, background, sprite, b.
    EXPECT_EQ(ElementInstance(elements[3]), b);
    // A new element goes after the active instances, before the deactivated one.
    SLayerElement* tile = CLayerManager::AllocElement(eLayerElement_Tile);
    CLayerManager::AddElement(&room, layer, tile, true);
    EXPECT_EQ(Elements(layer)[1], tile);

    b->SetDeactivated(false);
    room.UpdateActiveLists();
    EXPECT_EQ(Active(room).size(), 2u);
    // The reactivated instance goes back to the front of the layer's elements.
    EXPECT_EQ(ElementInstance(Elements(layer)[0]), b);
    // Deactivated and activated again before the flush: it keeps its place.
    a->SetDeactivated(true);
    a->SetDeactivated(false);
    room.UpdateActiveLists();
    EXPECT_EQ(Active(room).front(), a);
    // Both flag changes happened before one flush, so a never reached the deactivated list and
    // stays at the front.
    EXPECT_EQ(room.deactivated.count, 0);
}

TEST_F(RoomInstances, DeadInstancesAreFreedAndLeaveTheirLayers) {
    CRoom room;
    Room_SetCurrent(&room);
    CInstance* keep = room.AddInstanceAtDepth(5, object, 0, 0);
    CInstance* dead = room.AddInstanceAtDepth(7, object, 0, 0);
    CInstance* dead2 = room.AddInstanceAtDepth(5, object, 0, 0);
    const int32_t deadID = dead->id, dead2ID = dead2->id;
    // The id is saved because the dead instances are freed by the sweep, and their pointers are
    // not touched after it.
    const int32_t layer7 = dead->layerId;
    Command_DestroyInstance(dead);
    Command_DestroyInstance(dead2);
    // Destroying only marks and counts the instances. They stay in the active list until
    // RemoveDeadInstances.
    EXPECT_EQ(Run_DeletedInstanceCount, 2);
    room.RemoveDeadInstances();
    EXPECT_EQ(Run_DeletedInstanceCount, 0);
    EXPECT_EQ(Active(room), (std::vector<CInstance*>{keep}));
    EXPECT_EQ(Instance_IdMap.Find(deadID), nullptr);
    EXPECT_EQ(Instance_IdMap.Find(dead2ID), nullptr);
    EXPECT_EQ(CLayerManager::GetLayerFromID(&room, layer7), nullptr);  // emptied dynamic layer
    // keep and dead2 shared the depth-5 layer, which is left with keep's element alone.
    EXPECT_EQ(CLayerManager::GetLayerFromID(&room, keep->layerId)->m_elements.count, 1);
    // The sweep also drops the id-to-element lookup entry.
    EXPECT_EQ(room.m_instanceElementLookup.Find(deadID), nullptr);

    // A named layer stays when its last instance goes.
    CLayer* named = CLayerManager::AddLayer(&room, 3, "Named");
    CInstance* lone = room.AddInstanceToLayer(named, object, 0, 0);
    Command_DestroyInstance(lone);
    room.RemoveDeadInstances();
    EXPECT_EQ(CLayerManager::GetLayerFromID(&room, named->m_id), named);
    EXPECT_EQ(named->m_elements.count, 0);
}

TEST_F(RoomInstances, ASecondElementForAnInstanceOrAnElementOnAnotherLayerIsRefused) {
    CRoom room;
    Room_SetCurrent(&room);
    CLayer* first = CLayerManager::AddLayer(&room, 0, "First");
    CLayer* second = CLayerManager::AddLayer(&room, 1, "Second");
    CInstance* a = room.AddInstanceToLayer(first, object, 0, 0);
    LogCapture log;

    // The on-layer flag lost (as a copied record would have it): the map still
    // knows the element.
    a->flags &= ~INSTANCE_ON_LAYER;
    // The element lookup already holds a, so the add is refused with a log message. Neither layer
    // changes.
    CLayerManager::AddInstanceToLayer(&room, second, a);
    EXPECT_TRUE(log.Contains("Attempting to add instance " + std::to_string(a->id) + " multiple times to a layer"));
    EXPECT_EQ(second->m_elements.count, 0);
    EXPECT_EQ(first->m_elements.count, 1);
    // The flag is restored so that the next calls see a consistent instance again.
    a->flags |= INSTANCE_ON_LAYER;

    // a is on first, not second, so this removal is refused and logged, and a keeps its layer.
    CLayerManager::RemoveInstanceFromLayer(&room, second, a);
    EXPECT_TRUE(log.Contains("Layer system integrity compromised, instance " + std::to_string(a->id) + " not on layer " +
                             std::to_string(second->m_id)));
    EXPECT_EQ(a->layerId, first->m_id);
    EXPECT_EQ(first->m_elements.count, 1);
    EXPECT_EQ(CLayerManager::GetInstanceLayerID(&room, a->id), first->m_id);
    // Taking it off its own layer still works afterwards.
    CLayerManager::RemoveInstance(&room, a);
    EXPECT_EQ(a->layerId, -1);
    EXPECT_FALSE(a->flags & INSTANCE_ON_LAYER);
    EXPECT_EQ(first->m_elements.count, 0);
}

namespace {
// These statics are shared with the event routine below, which cannot capture test locals. The
// test sets them before it removes the layer.
CRoom* s_room = nullptr;
int32_t s_layer = -1;
int s_destroys = 0;
// This destroy routine records the call, counts it, and removes the same layer again from inside
// the Destroy event. The test then checks that this re-entry does not destroy an instance twice.
void DestroyRemovesTheLayerAgain(CInstance* self, CInstance* other) {
    EventRecorder_Record(self, other);
    ++s_destroys;
    CLayerManager::RemoveLayer(s_room, s_layer);
}
}  // namespace

TEST_F(RoomInstances, RemovingALayerDestroysItsInstancesOnceWithTheirEvents) {
    // Routine 1 is bound to the re-entrant destroy routine, and the Destroy event below uses it.
    // CleanUp uses the recorder's default routine.
    EventRecorder_SetRoutine(1, DestroyRemovesTheLayerAgain);
    AddOwnEvent(object, EVENT_DESTROY, 0, 1);
    AddOwnEvent(object, EVENT_CLEANUP, 0);
    CRoom room;
    Room_SetCurrent(&room);
    CLayer* layer = CLayerManager::AddLayer(&room, 0, "Doomed");
    CInstance* a = room.AddInstanceToLayer(layer, object, 0, 0);
    CInstance* b = room.AddInstanceToLayer(layer, object, 0, 0);
    // A non-instance element is added too, so the layer being removed holds more than instances.
    CLayerManager::AddElement(&room, layer, CLayerManager::AllocElement(eLayerElement_Sprite), true);
    s_room = &room;
    s_layer = layer->m_id;
    // The counter is static, so it is reset here in case an earlier run left a value.
    s_destroys = 0;
    EventCalls().clear();
    CLayerManager::RemoveLayer(&room, layer->m_id);
    EXPECT_EQ(s_destroys, 2);
    EXPECT_EQ(EventCalls().size(), 4u);  // Destroy and CleanUp of each
    // The instances are only marked deleted and taken off the layer. The RemoveDeadInstances call
    // below is what empties the active list.
    EXPECT_TRUE(a->flags & INSTANCE_DELETED);
    EXPECT_TRUE(b->flags & INSTANCE_DELETED);
    EXPECT_FALSE(a->flags & INSTANCE_ON_LAYER);
    EXPECT_EQ(room.m_layerCount, 0);
    room.RemoveDeadInstances();
    EXPECT_EQ(room.active.count, 0);
}

TEST_F(RoomInstances, EnteringARoomMakesItsPlacedInstancesOnTheirLayers) {
    RoomArchive a;
    RoomDef def = NamedRoom("rmPlay");
    RoomInstanceDef p1, p2, none, p3;
    p1.id = 100001;
    p1.objectIndex = object;
    p1.x = 32;
    p1.y = 48;
    p1.xscale = 2.0f;
    p1.creationCode = 3;
    p1.preCreationCode = 4;
    p2.id = 100002;
    p2.objectIndex = other;
    // As the assertions below show, the top byte becomes the alpha (128/255) and the low 24 bits
    // become the blend colour 0xFF0000.
    p2.colour = 0x80FF0000u;
    p2.imageIndex = 2;
    p2.imageSpeed = 0.25f;
    none.id = 100003;
    // An object index of -1 makes no instance, so id 100003 appears neither in the created ids nor
    // in the id map.
    none.objectIndex = -1;
    p3.id = 100004;
    p3.objectIndex = object;
    p3.rotation = 45.0f;
    def.instances = {p1, p2, none, p3};
    RoomLayerDef layer;
    layer.name = "Instances";
    layer.id = 9;
    layer.depth = 50;
    // The layer lists 100001 to 100003 but not 100004. So 100004 must fall back to a dynamic
    // layer, and 100003's element stays without an instance.
    layer.instances = {100001, 100002, 100003};
    RoomTileDef tile;
    tile.id = 10000001;
    tile.depth = 1000;
    tile.colour = 0xFF00FF00u;
    def.tiles = {tile};
    def.layers = {layer};
    a.writer.AddRoom(def);
    ASSERT_TRUE(a.Load());
    // The counter is set above the placed ids so that the check after CopyFrom shows that placed
    // instances draw no new ids.
    Instance_IdCounter = 100010;
    const CRoom* definition = Room_Get(0);
    // The element id counter is captured to prove that exactly one new element id is drawn, for
    // 100004's dynamic layer.
    const int32_t elementCounter = CLayerManager::NextElementID();

    // The room is heap-allocated because the test deletes it explicitly to check what leaving a
    // room does.
    CRoom* run = new CRoom;
    Room_SetCurrent(run);
    // The sentinel -7 shows that CopyFrom leaves the current event's object set to that of the
    // last instance made.
    Run_CurrentEvent.objectIndex = -7;
    run->CopyFrom(definition, false, true);
    EXPECT_EQ(Instance_IdCounter, 100010);
    // Four records give three instances, because the record with object -1 is skipped.
    ASSERT_EQ(run->m_createdCount, 3);
    EXPECT_EQ(run->m_pCreatedIDs[0], 100001);
    EXPECT_EQ(run->m_pCreatedIDs[1], 100002);
    EXPECT_EQ(run->m_pCreatedIDs[2], 100004);
    EXPECT_EQ(Run_CurrentEvent.objectIndex, object);  // the last one made

    CInstance* i1 = Instance_IdMap.Find(100001);
    CInstance* i2 = Instance_IdMap.Find(100002);
    CInstance* i4 = Instance_IdMap.Find(100004);
    ASSERT_TRUE(i1 && i2 && i4);
    EXPECT_EQ(Instance_IdMap.Find(100003), nullptr);
    EXPECT_EQ(i1->x, 32.0f);
    EXPECT_EQ(i1->imageXScale, 2.0f);
    EXPECT_FALSE(i1->flags & INSTANCE_PLAIN_DRAW);
    EXPECT_EQ(i1->pCreationCode, Code_Get(definition->InstanceRecord(0)->creationCode));
    EXPECT_EQ(i1->pPreCreationCode, Code_Get(definition->InstanceRecord(0)->preCreationCode));
    // 0x80 is 128, so the alpha is 128/255.
    EXPECT_EQ(i2->imageAlpha, 128.0f / 255.0f);
    EXPECT_EQ(i2->imageBlend, 0xFF0000u);
    EXPECT_EQ(i2->imageIndex, 2.0f);
    EXPECT_EQ(i2->imageSpeed, 0.25f);
    EXPECT_FALSE(i2->flags & INSTANCE_PLAIN_DRAW);
    EXPECT_EQ(i4->imageAngle, 45.0f);
    EXPECT_FALSE(i4->flags & INSTANCE_PLAIN_DRAW);

    // The layer records' elements take their instances; the element ids are the
    // definition's and no new ones were drawn for them.
    CLayer* l9 = CLayerManager::GetLayerFromID(run, 9);
    ASSERT_NE(l9, nullptr);
    EXPECT_EQ(i1->layerId, 9);
    EXPECT_EQ(i2->layerId, 9);
    EXPECT_EQ(i1->depth, 50.0f);
    EXPECT_EQ(l9->m_elements.count, 3);  // the element of 100003 waits, empty
    const SLayerElement* e1 = run->m_instanceElementLookup.Find(100001);
    EXPECT_EQ(CLayerManager::GetElementFromID(run, e1->id, nullptr), e1);
    EXPECT_EQ(e1->id, definition->m_instanceElementLookup.Find(100001)->id);
    // 100004 has no element in the records: a dynamic layer of its depth.
    EXPECT_TRUE(CLayerManager::GetLayerFromID(run, i4->layerId)->m_dynamic);
    EXPECT_EQ(CLayerManager::NextElementID(), elementCounter + 1);
    // i1 and i2 share depth 50 and stay in creation order behind i4.
    EXPECT_EQ(Active(*run), (std::vector<CInstance*>{i4, i1, i2}));

    ASSERT_EQ(run->m_tileCount, 1);
    EXPECT_EQ(run->m_pTiles[0].depth, 1000.0f);
    // The tile's top byte 0xFF gives an alpha of 1.0, and its low 24 bits give the blend 0x00FF00.
    EXPECT_EQ(run->m_pTiles[0].alpha, 1.0f);
    EXPECT_EQ(run->m_pTiles[0].blend, 0x00FF00);
    EXPECT_TRUE(run->m_pTiles[0].visible);

    // The definition has no live instances and no layer state.
    EXPECT_EQ(definition->active.count, 0);
    EXPECT_EQ(static_cast<SLayerInstanceElement*>(definition->m_instanceElementLookup.Find(100001))->instance, nullptr);

    // Leaving: CleanUp for the instances that are not persistent, then gone.
    AddOwnEvent(object, EVENT_CLEANUP, 0);
    EventCalls().clear();
    delete run;
    // Two CleanUp calls are expected, because only i1 and i4 are of "obj"; i2 belongs to "other",
    // which has no CleanUp event.
    EXPECT_EQ(EventCalls().size(), 2u);
    // Deleting the current room also clears Room_Current.
    EXPECT_EQ(Room_Current, nullptr);
    EXPECT_EQ(Instance_IdMap.Find(100001), nullptr);
}

TEST_F(RoomInstances, RoomStartPutsOnlyTheRoomsOwnInstancesOnLayers) {
    CRoom keptRoom, room;
    Room_SetCurrent(&keptRoom);
    CInstance* elsewhere = keptRoom.AddInstanceAtDepth(0, object, 0, 0);
    CLayerManager::CleanRoomLayerRuntimeData(&keptRoom);  // the kept room ended
    EXPECT_FALSE(elsewhere->flags & INSTANCE_ON_LAYER);

    Room_SetCurrent(&room);
    // This instance is made and registered by hand, without the room's add calls. It therefore has
    // no layer until BuildRoomLayerRuntimeData runs.
    CInstance* mine = new CInstance(0, 0, ++Instance_IdCounter, object, true);
    room.active.InsertByDepth(mine);
    Instance_IdMap.Insert(mine->id, mine);
    CInstance* asleep = new CInstance(0, 0, ++Instance_IdCounter, object, true);
    // The sleeping instance goes straight onto the deactivated list with its flag set. The build
    // must still give it an element.
    asleep->flags |= INSTANCE_DEACTIVATED;
    room.deactivated.Append(asleep);
    Instance_IdMap.Insert(asleep->id, asleep);
    // The build attaches only this room's active and deactivated instances. The kept room's
    // instance stays off layers.
    CLayerManager::BuildRoomLayerRuntimeData(&room);
    EXPECT_TRUE(mine->flags & INSTANCE_ON_LAYER);
    EXPECT_FALSE(elsewhere->flags & INSTANCE_ON_LAYER);
    const CLayer* layer = CLayerManager::GetLayerFromID(&room, mine->layerId);
    ASSERT_EQ(layer->m_elements.count, 2);
    EXPECT_EQ(ElementInstance(layer->m_elements.first), mine);
    // Active instances' elements come first and deactivated ones last, the same rule as during
    // play.
    EXPECT_EQ(ElementInstance(layer->m_elements.last), asleep);

    // Cleaning detaches the instances but keeps the layer and its elements. That is why the layer
    // pointer is still used below.
    CLayerManager::CleanRoomLayerRuntimeData(&room);
    EXPECT_FALSE(mine->flags & INSTANCE_ON_LAYER);
    EXPECT_EQ(mine->layerId, -1);
    EXPECT_EQ(ElementInstance(layer->m_elements.first), nullptr);
    // Starting again attaches the same elements.
    CLayerManager::BuildRoomLayerRuntimeData(&room);
    EXPECT_EQ(ElementInstance(layer->m_elements.first), mine);
    EXPECT_EQ(layer->m_elements.count, 2);
    // The current room is cleared before the two local rooms are destroyed.
    Room_SetCurrent(nullptr);
}

}  // namespace

// Deactivation, object change and activation in every order, within one phase
// or spread over several: after each flush a live instance is filed once under
// its own object (and its ancestors), under no other, and not at all while
// deactivated. Its Step event runs once and instance_number counts it once.
TEST_F(RoomInstances, ObjectListsHoldEachLiveInstanceOnceWhateverTheOrderOfChanges) {
    const int32_t parent = world.AddObject("parent");
    const int32_t child = world.AddObject("child", parent);
    AddOwnEvent(object, EVENT_STEP, 0);
    AddOwnEvent(child, EVENT_STEP, 0);
    // Preparing the events and building the event lists is needed for HandleStep to dispatch the
    // Step events of "obj" and "child".
    Object_PrepareEvents();
    Object_BuildEventLists();

    // D deactivate, A activate, C change into child, O change back to object;
    // '|' ends a phase (the frame's flush).
    const char* const cases[] = {
        "DC|A", "CD|A", "D|C|A", "DCA", "CDA", "DAC", "D|CA", "D|AC", "DC",
        "C|D|A", "DCO|A", "D|C|O|A", "DC|AD|A", "AD|CA", "DA|C", "CO",
    };
    for (const char* steps : cases) {
        SCOPED_TRACE(steps);
        CRoom room;
        Room_SetCurrent(&room);
        // The bystander checks that changes made to i never disturb another instance of the same
        // object.
        CInstance* i = room.AddInstance(object, 0, 0);
        CInstance* bystander = room.AddInstance(object, 0, 0);
        // This returns two counts: how often the instance appears in the object's own list, and
        // how often it appears in the family list that also covers descendants' instances.
        auto filed = [](int32_t objectIndex, const CInstance* instance) {
            const CObject* o = Object_Get(objectIndex);
            int32_t own = 0, family = 0;
            for (SObjectInstanceNode* n = o->ownInstances.head; n; n = n->next) own += n->instance == instance;
            for (SObjectInstanceNode* n = o->instances; n; n = n->next) family += n->instance == instance;
            return std::pair<int32_t, int32_t>{own, family};
        };
        auto check = [&] {
            const bool live = !(i->flags & INSTANCE_DEACTIVATED);
            const bool isChild = i->objectIndex == child;
            using P = std::pair<int32_t, int32_t>;
            EXPECT_EQ(filed(object, i), (live && !isChild ? P(1, 1) : P(0, 0)));
            EXPECT_EQ(filed(child, i), (live && isChild ? P(1, 1) : P(0, 0)));
            // The parent has no own instances. It lists i only in its family list, and only while
            // i is a live child.
            EXPECT_EQ(filed(parent, i), (live && isChild ? P(0, 1) : P(0, 0)));
            EXPECT_EQ(filed(object, bystander), (P{1, 1}));
            // The bystander is an "obj" instance, so counting "obj" gives i's share plus 1, while
            // counting "child" gives i's share alone. For example, "DC|A" at its '|' has i
            // deactivated and a child, so the expected count is 0.
            EXPECT_EQ(Command_InstanceNumber(nullptr, nullptr, i->objectIndex), (live ? 1 : 0) + (isChild ? 0 : 1));
            EXPECT_EQ(room.active.count + room.deactivated.count, 2);
            EventCalls().clear();
            // A single Step pass must call i's Step event exactly once while i is live, whichever
            // object it is now.
            HandleStep(0);
            int32_t steps = 0;
            for (const SEventCall& c : EventCalls()) steps += c.self == i;
            EXPECT_EQ(steps, live ? 1 : 0);
        };
        // Each letter applies one change to i. A '|' flushes the pending changes and checks them.
        for (const char* s = steps; *s; ++s) {
            switch (*s) {
                case 'D': Activation_DeactivateObject(i, nullptr, TARGET_SELF); break;
                case 'A': Activation_ActivateObject(i, nullptr, TARGET_SELF); break;
                case 'C': Command_ChangeInstance(i, child, false); break;
                case 'O': Command_ChangeInstance(i, object, false); break;
                case '|': UpdateActiveLists(); check(); break;
            }
        }
        // A final flush and check cover the cases that do not end in '|'.
        UpdateActiveLists();
        check();
        Room_SetCurrent(nullptr);
    }
}

// A sweep of many dead instances (past the count where the object lists are
// purged in one pass) leaves exactly the survivors in the room and object lists.
TEST_F(RoomInstances, ALargeSweepLeavesOnlyTheSurvivorsInEveryList) {
    // "child" is a child of "obj", so "obj"'s family list and instance count reflect the children.
    const int32_t child = world.AddObject("child", object);
    Object_PrepareEvents();
    CRoom room;
    Room_SetCurrent(&room);
    std::vector<CInstance*> survivors;
    for (int32_t n = 0; n < 900; ++n) {
        // Every third n makes a child and the rest make "other". Odd n are destroyed, which leaves
        // 450 dead. Among the 450 survivors (even n), the multiples of 6 make 150 children and the
        // other 300 are "other".
        CInstance* i = room.AddInstance(n % 3 == 0 ? child : other, 0, 0);
        if (n % 2) Command_DestroyInstance(i);
        else survivors.push_back(i);
    }
    ASSERT_GT(Run_DeletedInstanceCount, 250);
    room.RemoveDeadInstances();
    EXPECT_EQ(Active(room).size(), survivors.size());
    auto listed = [](const SObjectInstanceNode* n) {
        std::vector<CInstance*> out;
        for (; n; n = n->next) out.push_back(n->instance);
        return out;
    };
    std::vector<CInstance*> children, others;
    for (CInstance* i : survivors) (i->objectIndex == child ? children : others).push_back(i);
    EXPECT_EQ(listed(Object_Get(child)->ownInstances.head), children);
    // "obj" has no own instances, so its family list is exactly the surviving children, in
    // creation order.
    EXPECT_EQ(listed(Object_Get(object)->instances), children);  // the parent's family list
    EXPECT_EQ(listed(Object_Get(other)->ownInstances.head), others);
    EXPECT_EQ(Object_Get(other)->ownInstances.count, int32_t(others.size()));
    // The instance count of "obj" includes its descendants, so it equals the number of surviving
    // children.
    EXPECT_EQ(Object_Get(object)->instanceCount, int32_t(children.size()));
    // The survivors still leave their lists when they go.
    for (CInstance* i : survivors) Command_DestroyInstance(i);
    room.RemoveDeadInstances();
    EXPECT_EQ(Object_Get(child)->ownInstances.head, nullptr);
    EXPECT_EQ(Object_Get(object)->instanceCount, 0);
    EXPECT_EQ(Object_Get(other)->instanceCount, 0);
}
