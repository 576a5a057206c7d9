// The room record read from a ROOM entry: its fields, views and their cameras,
// placed-instance records bound to the code table (also across a second load
// of the same archive memory), records added at run time, and copies.
#include <gtest/gtest.h>

#include <limits>

#include "Object/Object_Instance.h"
#include "RoomFixture.h"

using namespace vntools;

TEST(RoomRecord, EntryFieldsBecomeTheRoomsValues) {
    RoomArchive a;
    RoomDef r = NamedRoom("rmPlay");
    r.caption = "Play";
    r.width = 320;
    r.height = 960;
    r.speed = 60;
    r.persistent = true;
    r.colour = 0x123456;
    r.showColour = false;
    // These bits turn on views and screen clearing but not display-buffer clearing. The second
    // room, with flags 0, shows the opposite for views and the display buffer.
    r.flags = 1 | 2 | 4;
    r.physics = true;
    // Gravity is truncated toward zero when read: -2.7 is kept as -2 and 9.8 as 9.
    r.gravityX = -2.7f;
    r.gravityY = 9.8f;
    r.pixelsToMetres = 0.05f;
    RoomBackgroundDef bg;
    bg.visible = true;
    bg.index = 3;  // no such background: stretching keeps the scales
    bg.x = 12;
    bg.hspeed = -2;
    // Only the horizontal tiling is turned off; vertical tiling keeps its default of true.
    bg.htiled = false;
    bg.stretch = true;
    r.backgrounds = {bg};
    a.writer.AddRoom(r);
    RoomDef plain = NamedRoom("rmPlain");
    plain.flags = 0;
    a.writer.AddRoom(plain);
    ASSERT_TRUE(a.Load());

    const CRoom* room = Room_Get(0);
    EXPECT_STREQ(room->m_pCaption, "Play");
    EXPECT_EQ(room->m_width, 320);
    EXPECT_EQ(room->m_height, 960);
    EXPECT_EQ(room->m_speed, 60);
    EXPECT_TRUE(room->persistent);
    EXPECT_EQ(room->m_colour, 0x123456);
    EXPECT_FALSE(room->m_showColour);
    EXPECT_TRUE(room->m_enableViews);
    EXPECT_TRUE(room->m_clearScreen);
    EXPECT_FALSE(room->m_clearDisplayBuffer);
    EXPECT_TRUE(room->m_physicsWorld);
    EXPECT_EQ(room->m_physicsGravityX, -2);
    EXPECT_EQ(room->m_physicsGravityY, 9);
    EXPECT_FLOAT_EQ(room->m_physicsPixToMeters, 0.05f);
    const SRoomBackground* b = room->m_pBackgrounds[0];
    EXPECT_TRUE(b->visible);
    EXPECT_EQ(b->index, 3);
    EXPECT_EQ(b->x, 12.0f);
    EXPECT_EQ(b->hspeed, -2.0f);
    EXPECT_FALSE(b->htiled);
    EXPECT_TRUE(b->vtiled);
    EXPECT_EQ(b->xscale, 1.0f);
    EXPECT_EQ(b->blend, 0xFFFFFF);
    // Background slots beyond the ones the record defines still exist, with index -1.
    EXPECT_EQ(room->m_pBackgrounds[1]->index, -1);

    const CRoom* other = Room_Get(1);
    EXPECT_EQ(other->m_pCaption, nullptr);
    EXPECT_FALSE(other->m_enableViews);
    EXPECT_TRUE(other->m_clearDisplayBuffer);
    // Without compiled code there is no creation code text.
    EXPECT_EQ(other->m_pCode, nullptr);
    EXPECT_EQ(other->m_pCreationCode, nullptr);
}

// The physics gravity is stored as floats and kept in whole units: any float
// an archive holds gives a defined value.
TEST(RoomRecord, GravityOfAnyStoredFloatIsAWholeNumberInRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float stored;
        int32_t kept;
    } cases[] = {{-2.7f, -2}, {9.8f, 9}, {nan, 0}, {inf, INT32_MAX}, {-inf, INT32_MIN}, {3e9f, INT32_MAX}, {-3e9f, INT32_MIN}};
    for (const auto& c : cases) {
        RoomArchive a;
        RoomDef r = NamedRoom("rmPhysics");
        r.physics = true;
        r.gravityX = c.stored;
        r.gravityY = -c.stored;
        a.writer.AddRoom(r);
        ASSERT_TRUE(a.Load()) << c.stored;
        EXPECT_EQ(Room_Get(0)->m_physicsGravityX, c.kept) << c.stored;
        // Negating INT32_MIN would overflow, so the expected Y value swaps the two extremes
        // explicitly instead of negating them.
        const int32_t negated = c.kept == INT32_MAX ? INT32_MIN : c.kept == INT32_MIN ? INT32_MAX : -c.kept;
        EXPECT_EQ(Room_Get(0)->m_physicsGravityY, negated) << c.stored;
    }
}

TEST(RoomRecord, EveryViewRecordGetsACameraAndACopyClonesThem) {
    RoomArchive a;
    RoomDef r = NamedRoom("rmViews");
    // Eight view records are written, and only view 0 has values set.
    r.views.resize(8);
    r.views[0].enabled = true;
    r.views[0].x = 16;
    r.views[0].width = 160;
    r.views[0].height = 240;
    r.views[0].borderH = 80;
    r.views[0].speedH = 4;
    r.views[0].follow = 7;
    r.views[0].portWidth = 320;
    a.writer.AddRoom(r);
    a.writer.AddRoom(NamedRoom("rmNoViews"));
    ASSERT_TRUE(a.Load());

    const CRoom* room = Room_Get(0);
    const SRoomView* v = room->m_pViews[0];
    EXPECT_TRUE(v->visible);
    EXPECT_EQ(v->xview, 16.0f);
    EXPECT_EQ(v->wport, 320);
    EXPECT_EQ(v->hborder, 80);
    EXPECT_EQ(v->followObject, 7);
    // Slot 0 holds the runner's default camera, made before the rooms' cameras.
    EXPECT_EQ(g_DefaultCameraID, 0);
    // Each view of the room gets its own camera, with ids 1 to 8 in view order.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(room->m_pViews[k]->cameraID, k + 1) << k;
    // The room without view records still has eight view slots, each with camera id -1.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(Room_Get(1)->m_pViews[k]->cameraID, -1) << k;
    const CCamera* camera = g_CameraManager.GetCamera(room->m_pViews[0]->cameraID);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->m_viewX, 16.0f);
    EXPECT_EQ(camera->m_viewWidth, 160.0f);
    EXPECT_EQ(camera->m_borderX, 80.0f);
    EXPECT_EQ(camera->m_speedX, 4.0f);
    EXPECT_EQ(camera->m_targetInstance, 7);
    EXPECT_FALSE(camera->m_clone);

    CRoom run;
    // Copying into a run room gives every view a camera marked as a clone, apart from the
    // definition's cameras.
    run.CopyFrom(room, false, false);
    for (int k = 0; k < 8; ++k) {
        const int32_t id = run.m_pViews[k]->cameraID;
        EXPECT_GE(id, 8) << k;
        const CCamera* clone = g_CameraManager.GetCamera(id);
        ASSERT_NE(clone, nullptr);
        EXPECT_TRUE(clone->m_clone);
    }
    EXPECT_EQ(g_CameraManager.GetCamera(run.m_pViews[0]->cameraID)->m_viewWidth, 160.0f);
    EXPECT_EQ(run.m_pViews[0]->followObject, 7);
    // A duplicate's cameras are its own: room end keeps them.
    const CRoom* duplicate = Room_Get(Room_Duplicate(0));
    const int32_t duplicateCamera = duplicate->m_pViews[0]->cameraID;
    EXPECT_NE(duplicateCamera, run.m_pViews[0]->cameraID);
    EXPECT_NE(duplicateCamera, room->m_pViews[0]->cameraID);
    // Ending the room frees the run copy's clone cameras. The definition's cameras and the
    // duplicate's cameras remain.
    g_CameraManager.EndRoom();
    EXPECT_EQ(g_CameraManager.GetCamera(run.m_pViews[0]->cameraID), nullptr);
    EXPECT_NE(g_CameraManager.GetCamera(room->m_pViews[0]->cameraID), nullptr);
    ASSERT_NE(g_CameraManager.GetCamera(duplicateCamera), nullptr);
    EXPECT_EQ(g_CameraManager.GetCamera(duplicateCamera)->m_viewWidth, 160.0f);
}

namespace {
// One empty routine serves every entry, since binding only looks entries up by name.
void vnx_RoomCC_0(CInstance*, CInstance*) {}
const SScriptTableEntry kTable[] = {
    {"vnx_Room_rmA_Create", reinterpret_cast<CodeRoutine>(&vnx_RoomCC_0)},
    {"vnx_RoomCC_rmA_0_Create", reinterpret_cast<CodeRoutine>(&vnx_RoomCC_0)},
    {"vnx_RoomCC_rmA_1_PreCreate", reinterpret_cast<CodeRoutine>(&vnx_RoomCC_0)},
    {"vnx_RoomCC_rmB_0_Create", reinterpret_cast<CodeRoutine>(&vnx_RoomCC_0)},
};

struct CodeIndices {
    int32_t creation, preCreation;
};
// The records of all rooms are collected in room order. A code index of -1 stands where Code_Get
// gives no code.
std::vector<CodeIndices> BoundIndices() {
    std::vector<CodeIndices> out;
    for (int32_t i = 0; i < Room_Number(); ++i) {
        const CRoom* room = Room_Get(i);
        for (int32_t n = 0; n < room->InstanceRecordCount(); ++n) {
            const CCode* c = Code_Get(room->InstanceRecord(n)->creationCode);
            const CCode* p = Code_Get(room->InstanceRecord(n)->preCreationCode);
            out.push_back({c ? c->m_index : -1, p ? p->m_index : -1});
        }
    }
    return out;
}
}  // namespace

TEST(RoomRecord, PlacedInstanceCodeIsBoundOnceEvenWhenTheArchiveIsReadAgain) {
    // The count of 4 matches the entries in kTable.
    Code_SetScriptTable(kTable, 4);
    RoomArchive a;
    RoomDef first = NamedRoom("rmA");
    first.creationCode = 0;
    RoomInstanceDef i0, i1;
    i0.id = 100001;
    i0.creationCode = 1;
    i1.id = 100002;
    i1.preCreationCode = 2;
    first.instances = {i0, i1};
    RoomDef empty = NamedRoom("rmEmpty");
    RoomDef second = NamedRoom("rmB");
    RoomInstanceDef i2;
    i2.id = 100003;
    i2.creationCode = 3;
    second.instances = {i2};
    a.writer.AddRoom(first);
    a.writer.AddRoom(empty);
    a.writer.AddRoom(second);
    ASSERT_TRUE(a.Load());

    // The records come in order: rmA's two records, none from rmEmpty, then rmB's one record.
    const std::vector<CodeIndices> expected = {{1, -1}, {-1, 2}, {3, -1}};
    auto bound = BoundIndices();
    ASSERT_EQ(bound.size(), expected.size());
    for (size_t n = 0; n < expected.size(); ++n) {
        EXPECT_EQ(bound[n].creation, expected[n].creation) << n;
        EXPECT_EQ(bound[n].preCreation, expected[n].preCreation) << n;
    }
    // The first slot filled is the first placed instance's creation code.
    EXPECT_EQ(Room_Get(0)->InstanceRecord(0)->creationCode, 0);
    EXPECT_EQ(Room_Get(0)->m_pCreationCode->m_index, 0);
    EXPECT_STREQ(Room_Get(0)->m_pCode, "");
    // An empty placed-instance list: no records, and the entry says so.
    EXPECT_EQ(Room_Get(1)->InstanceRecordCount(), 0);
    // The offset is read through the writer's own entry position for room 1.
    EXPECT_EQ(a.Get32(a.Entry(1) + 48), 0u);

    // The game is read again from the same memory (restart), with the code
    // table rebuilt: the same rooms come back.
    Room_FreeAll();
    Code_FreeTable();
    // The rooms must bind to the same code indices after a reload, rather than adding new slots.
    ASSERT_TRUE(a.Load());
    bound = BoundIndices();
    ASSERT_EQ(bound.size(), expected.size());
    for (size_t n = 0; n < expected.size(); ++n) {
        EXPECT_EQ(bound[n].creation, expected[n].creation) << n;
        EXPECT_EQ(bound[n].preCreation, expected[n].preCreation) << n;
    }
    // And read again without freeing the table in between.
    ASSERT_TRUE(a.Load());
    bound = BoundIndices();
    for (size_t n = 0; n < expected.size(); ++n) EXPECT_EQ(bound[n].creation, expected[n].creation) << n;
    Room_FreeAll();
    // The script table is cleared so that later tests do not bind against this one.
    Code_SetScriptTable(nullptr, 0);
}

TEST(RoomRecord, AddedRecordsTakeNewIdsAndKeepTheOthers) {
    RoomArchive a;
    RoomDef r = NamedRoom("rmA");
    RoomInstanceDef i0;
    i0.id = 100001;
    i0.objectIndex = 4;
    r.instances = {i0};
    a.writer.AddRoom(r);
    a.writer.AddRoom(NamedRoom("rmEmpty"));
    ASSERT_TRUE(a.Load());
    // The last id is set to 100050, so the next added record takes 100051.
    Room_SetLastInstanceId(100050);

    CRoom* room = Room_Get(0);
    // The coordinates are truncated toward zero: 10.7 becomes 10 and -3.2 becomes -3.
    EXPECT_EQ(room->AddInstanceRecord(10.7f, -3.2f, 9), 100051);
    EXPECT_EQ(Instance_IdCounter, 100051);
    ASSERT_EQ(room->InstanceRecordCount(), 2);
    EXPECT_EQ(room->InstanceRecord(0)->objectIndex, 4);
    const SRoomInstanceRecord* added = room->InstanceRecord(1);
    EXPECT_EQ(added->x, 10);
    EXPECT_EQ(added->y, -3);
    EXPECT_EQ(added->objectIndex, 9);
    EXPECT_EQ(added->creationCode, 0);
    // An added record gets default values: a fully opaque white colour, image speed 1, and
    // creation code 0.
    EXPECT_EQ(added->colour, 0xFFFFFFFFu);
    EXPECT_EQ(added->imageSpeed, 1.0f);

    // Ids continue from one global counter across rooms, so room 1 and the newly added room take
    // 100052 and 100053.
    EXPECT_EQ(Room_Get(1)->AddInstanceRecord(0, 0, 1), 100052);
    EXPECT_EQ(Room_Get(1)->InstanceRecordCount(), 1);
    const int32_t added2 = Room_Add();
    EXPECT_EQ(Room_Get(added2)->AddInstanceRecord(5, 5, 2), 100053);
    // A duplicate takes the records as they are now.
    const int32_t copy = Room_Duplicate(0);
    EXPECT_EQ(Room_Get(copy)->InstanceRecordCount(), 2);
    EXPECT_EQ(Room_Get(copy)->InstanceRecord(1)->id, 100051);
}
