// The room store: holes, names and lookups, rooms made at run time, the room
// order, assignment, and ROOM chunks that are corrupt.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "Object/Object_Instance.h"
#include "RoomFixture.h"

using namespace vntools;

// Four slots are loaded with slot 1 as a hole. Room_Number counts every slot, including the hole,
// so it is 4. Room_CountUsed counts only the three filled ones. A hole, an index past the end and
// a negative index all give no room and the name "<undefined>".
TEST(RoomStore, HolesCountButDoNotExistAndNamesAreExact) {
    RoomArchive a;
    a.writer.AddRoom(NamedRoom("rmTitle"));
    a.writer.AddEmptySlot("ROOM");
    a.writer.AddRoom(NamedRoom("rmPlay"));
    a.writer.AddRoom(NamedRoom("rmPlay"));
    ASSERT_TRUE(a.Load());
    // Slots 0 to 3 hold rmTitle, the hole, rmPlay and rmPlay.
    EXPECT_EQ(Room_Number(), 4);
    EXPECT_EQ(Room_CountUsed(), 3);
    EXPECT_FALSE(Room_Exists(1));
    EXPECT_EQ(Room_Get(1), nullptr);
    EXPECT_STREQ(Room_GetName(1), "<undefined>");
    // Index 4 is one past the last slot.
    EXPECT_STREQ(Room_GetName(4), "<undefined>");
    EXPECT_STREQ(Room_GetName(-1), "<undefined>");
    EXPECT_STREQ(Room_GetName(2), "rmPlay");
    // The name is at both 2 and 3, and the lookup answers the lower index. The lookup is
    // case-sensitive, so "rmplay" is not found.
    EXPECT_EQ(Room_Find("rmPlay"), 2);
    EXPECT_EQ(Room_Find("rmplay"), -1);
    EXPECT_EQ(Room_Find(nullptr), -1);
    EXPECT_STREQ(Room_Get(0)->m_pName, "rmTitle");
}

// Eighteen rooms followed by a hole at 18 make 19 slots. New rooms are appended after the hole and
// named "__newroom" plus their own index. A duplicate copies the source's fields, but its instance
// records live outside the archive, while the source's stay in it.
TEST(RoomStore, AddedAndDuplicatedRoomsAreNamedByTheirIndexAndOwnTheirRecords) {
    RoomArchive a;
    // Room i gets width 100+i and one placed instance with id 100001+i. So room 3, duplicated
    // below, has width 103 and instance id 100004.
    for (int i = 0; i < 18; ++i) {
        RoomDef r = NamedRoom(("rm" + std::to_string(i)).c_str());
        r.width = 100 + i;
        RoomInstanceDef inst;
        inst.id = 100001 + i;
        inst.objectIndex = i;
        r.instances = {inst};
        a.writer.AddRoom(r);
    }
    a.writer.AddEmptySlot("ROOM");
    ASSERT_TRUE(a.Load());
    ASSERT_EQ(Room_Number(), 19);

    // The hole is not reused: the added room takes index 19, the first index past the loaded
    // slots.
    EXPECT_EQ(Room_Add(), 19);
    EXPECT_STREQ(Room_GetName(19), "__newroom19");
    const CRoom* added = Room_Get(19);
    // A fresh room starts with speed 30, no placed instances and an entry of its own.
    EXPECT_EQ(added->m_speed, 30);
    EXPECT_EQ(added->InstanceRecordCount(), 0);
    EXPECT_NE(added->m_pEntry, nullptr);

    EXPECT_EQ(Room_Duplicate(3), 20);
    EXPECT_STREQ(Room_GetName(20), "__newroom20");
    EXPECT_EQ(Room_Duplicate(18), -1);  // the hole
    // An index past every slot fails the same way as the hole.
    EXPECT_EQ(Room_Duplicate(99), -1);
    const CRoom* copy = Room_Get(20);
    EXPECT_EQ(copy->m_width, 103);
    ASSERT_EQ(copy->InstanceRecordCount(), 1);
    EXPECT_EQ(copy->InstanceRecord(0)->id, 100004);
    // False means the copy's record was allocated apart from the archive bytes, so freeing either
    // room does not touch the other's record.
    EXPECT_FALSE(Archive_Contains(copy->InstanceRecord(0)));
    EXPECT_TRUE(Archive_Contains(Room_Get(3)->InstanceRecord(0)));
    EXPECT_EQ(Room_Find("__newroom20"), 20);
}

namespace {
void SetOrder(std::vector<uint32_t> order) { Room_SetOrder(order.data(), uint32_t(order.size())); }
}  // namespace

// Previous and next walk the stored order list rather than room indices. Each case sets a new
// order and checks both neighbours of one room. A list of one entry or of none answers -1 both
// ways.
TEST(RoomStore, PreviousAndNextFollowTheOrder) {
    struct Case {
        std::vector<uint32_t> order;
        int32_t index, previous, next;
    };
    // With {4, 2, 4, 9} and room 4, next finds the match at position 2 and answers 9. Previous,
    // searching from the back, finds the same position and answers 2. Room 18 is absent, yet still
    // gets 7 and 2.
    const std::vector<Case> cases = {
        {{4, 2, 7, 9}, 2, 4, 7},
        {{4, 2, 7, 9}, 7, 2, 9},
        {{4, 2, 7, 9}, 18, 7, 2},  // not in the order (a room made at run time)
        {{4, 2, 4, 9}, 4, 2, 9},   // the first match from position 1 / from the back
        {{5}, 5, -1, -1},
        {{}, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SetOrder(c.order);
        EXPECT_EQ(Room_Previous(c.index), c.previous) << c.index;
        EXPECT_EQ(Room_Next(c.index), c.next) << c.index;
    }
    SetOrder({4, 2, 7, 9});
    EXPECT_EQ(Room_First(), 4);
    EXPECT_EQ(Room_Last(), 9);
    SetOrder({});
    EXPECT_EQ(Room_First(), -1);
    // Freeing all rooms also empties the order list.
    Room_FreeAll();
    EXPECT_EQ(Room_OrderCount(), 0);
}

// The GEN8 header's version byte chooses where the room order count sits, and its entries follow
// the count. The table maps versions 7, 8 and 9, 10, 11, 12, 13 and 17 to offsets 44, 100, 104,
// 112, 120, 124 and 128.
TEST(RoomStore, TheOrderIsReadFromTheHeaderAtItsVersionsPlace) {
    // The writer's header puts the list at 128/132 (format version 14 and above).
    ArchiveWriter w;
    HeaderDef h;
    h.roomOrder = {3, 1, 2};
    w.AddHeader(h);
    FixtureArchive archive(w);
    ASSERT_TRUE(Room_SetOrderFromHeader(archive.Chunk("GEN8")));
    ASSERT_EQ(Room_OrderCount(), 3);
    EXPECT_EQ(Room_OrderEntry(0), 3);
    EXPECT_EQ(Room_OrderEntry(2), 2);

    struct Case {
        uint8_t version;
        uint32_t countAt;
    };
    // Each raw body is 160 bytes, enough for a count and two entries at the furthest offset, 128
    // to 140.
    for (const Case& c : std::vector<Case>{{7, 44}, {8, 100}, {9, 100}, {10, 104}, {11, 112}, {12, 120}, {13, 124}, {17, 128}}) {
        std::vector<uint8_t> body(160, 0);
        // Byte 1 of the GEN8 body is the version that picks the offset.
        body[1] = c.version;
        const uint32_t count = 2, first = 6, second = 5;
        // Each body stores a count of 2 followed by rooms 6 and 5, so first and last read 6 and 5
        // at every offset.
        memcpy(&body[c.countAt], &count, 4);
        memcpy(&body[c.countAt + 4], &first, 4);
        memcpy(&body[c.countAt + 8], &second, 4);
        ArchiveWriter raw;
        raw.AddRawChunk("GEN8", body);
        FixtureArchive rawArchive(raw);
        ASSERT_TRUE(Room_SetOrderFromHeader(rawArchive.Chunk("GEN8"))) << int(c.version);
        EXPECT_EQ(Room_First(), 6) << int(c.version);
        EXPECT_EQ(Room_Last(), 5) << int(c.version);
    }
    // A count that runs past the chunk leaves the order as it was.
    std::vector<uint8_t> body(140, 0);
    // At version 17 the count is read at 128. A count of 1000 needs 4000 bytes of entries, but the
    // body ends at 140, so the read is refused and logged.
    body[1] = 17;
    const uint32_t huge = 1000;
    memcpy(&body[128], &huge, 4);
    ArchiveWriter raw;
    raw.AddRawChunk("GEN8", body);
    FixtureArchive rawArchive(raw);
    LogCapture log;
    EXPECT_FALSE(Room_SetOrderFromHeader(rawArchive.Chunk("GEN8")));
    // The order stays as the last loop case left it, starting with room 6.
    EXPECT_EQ(Room_First(), 6);
    EXPECT_TRUE(log.Contains("GEN8"));
    Room_FreeAll();
}

// Assigning room 0 to itself keeps the same object and contents. Assigning 0 onto 1 keeps the
// target's name but copies width, placed instances and layers. The copied instances stay records:
// no live instance is created and the layer element holds only the id. Indices outside the two
// rooms fail.
TEST(RoomStore, AssignMakesAnOwningCopyAndSelfAssignmentChangesNothing) {
    RoomArchive a;
    RoomDef src = NamedRoom("rmSource");
    src.width = 1234;
    RoomInstanceDef inst;
    inst.id = 100007;
    inst.objectIndex = 0;
    src.instances = {inst};
    RoomLayerDef layer;
    layer.name = "Instances";
    layer.id = 3;
    layer.instances = {100007};
    src.layers = {layer};
    a.writer.AddRoom(src);
    a.writer.AddRoom(NamedRoom("rmTarget"));
    ASSERT_TRUE(a.Load());
    // This is the live-instance count after loading, so the check below can show that the
    // assignment added none.
    const int32_t liveBefore = Instance_IdMap.Count();

    CRoom* source = Room_Get(0);
    EXPECT_TRUE(Room_Assign(0, 0));
    EXPECT_EQ(Room_Get(0), source);
    EXPECT_EQ(source->m_width, 1234);
    EXPECT_EQ(source->InstanceRecordCount(), 1);

    EXPECT_TRUE(Room_Assign(1, 0));
    const CRoom* target = Room_Get(1);
    EXPECT_STREQ(Room_GetName(1), "rmTarget");
    EXPECT_EQ(target->m_width, 1234);
    ASSERT_EQ(target->InstanceRecordCount(), 1);
    EXPECT_EQ(target->InstanceRecord(0)->id, 100007);
    EXPECT_FALSE(Archive_Contains(target->InstanceRecord(0)));
    // The placed instance stays a record: nothing live was made.
    EXPECT_EQ(Instance_IdMap.Count(), liveBefore);
    EXPECT_EQ(target->active.count, 0);
    ASSERT_EQ(target->m_layerCount, 1);
    // The first element of the copied "Instances" layer was built from the layer's id list.
    const auto* element = static_cast<SLayerInstanceElement*>(target->m_pFirstLayer->m_elements.first);
    EXPECT_EQ(element->instanceID, 100007);
    EXPECT_EQ(element->instance, nullptr);

    // Only rooms 0 and 1 exist, so 7 is no valid source.
    EXPECT_FALSE(Room_Assign(1, 7));
    EXPECT_FALSE(Room_Assign(-1, 0));
}

namespace {
// A room with one of everything whose offsets the corrupting cases change.
RoomDef FullRoom() {
    // The room carries eight views, one placed instance, an instance layer, a 2 x 2 tilemap layer
    // and an asset layer with one tile and one sprite. This gives each corrupting case a real
    // offset to damage.
    RoomDef r = NamedRoom("rmFull");
    r.views.resize(8);
    RoomInstanceDef inst;
    inst.id = 100001;
    r.instances = {inst};
    RoomLayerDef instances;
    instances.name = "Instances";
    instances.id = 1;
    instances.type = 2;
    instances.instances = {100001};
    RoomLayerDef tiles;
    tiles.name = "Tiles";
    tiles.id = 2;
    tiles.type = 4;
    tiles.width = 2;
    tiles.height = 2;
    tiles.cells = {1, 2, 3, 4};
    RoomLayerDef assets;
    assets.name = "Assets";
    assets.id = 3;
    assets.type = 3;
    assets.tiles = {RoomTileDef{}};
    assets.sprites = {RoomSpriteAssetDef{}};
    r.layers = {instances, tiles, assets};
    return r;
}
}  // namespace

// Each case loads a sound archive, frees it and notes the code table, the next layer element id
// and the camera count. It then damages one word of the ROOM bytes and reloads. The load must fail
// with a "ROOM: " log line, keep no rooms and leave those counters unchanged.
TEST(RoomStore, ACorruptRoomIsALoadErrorThatLoadsNothing) {
    struct Case {
        const char* what;
        std::function<void(RoomArchive&)> corrupt;
    };
    // Positions inside the entry and its layer records.
    auto layerRecord = [](RoomArchive& a, int n) { return a.Get32(a.Get32(a.Entry(0) + 88) + 4 + 4 * uint32_t(n)); };
    const std::vector<Case> cases = {
        {"entry offset past the chunk", [](RoomArchive& a) { a.Put32(a.archive->Chunk("ROOM").offset + 4, 0x7FFFFFF0); }},
        {"entry offset before the chunk", [](RoomArchive& a) { a.Put32(a.archive->Chunk("ROOM").offset + 4, 8); }},
        {"room count past the chunk", [](RoomArchive& a) { a.Put32(a.archive->Chunk("ROOM").offset, 0x10000000); }},
        {"name reference outside the archive", [](RoomArchive& a) { a.Put32(a.Entry(0), 0xFFFFFF00); }},
        {"nine views", [](RoomArchive& a) { a.Put32(a.Get32(a.Entry(0) + 44), 9); }},
        {"view list outside the chunk", [](RoomArchive& a) { a.Put32(a.Entry(0) + 44, 0xFFFFFFF0); }},
        {"placed-instance count past the chunk", [](RoomArchive& a) { a.Put32(a.Get32(a.Entry(0) + 48), 0x40000000); }},
        {"placed-instance record outside the chunk", [](RoomArchive& a) { a.Put32(a.Get32(a.Entry(0) + 48) + 4, 4); }},
        {"placed-instance record not aligned", [](RoomArchive& a) {
             // The list's first record offset sits at list+4; adding 2 moves it off a 4-byte
             // boundary.
             const uint32_t list = a.Get32(a.Entry(0) + 48);
             a.Put32(list + 4, a.Get32(list + 4) + 2);
         }},
        {"tile list count past the chunk", [](RoomArchive& a) { a.Put32(a.Get32(a.Entry(0) + 52), 0xFFFFFFFF); }},
        {"layer list outside the chunk", [](RoomArchive& a) { a.Put32(a.Entry(0) + 88, 0x7FFFFFFF); }},
        {"layer count past the chunk", [](RoomArchive& a) { a.Put32(a.Get32(a.Entry(0) + 88), 0x20000000); }},
        {"instance ids past the chunk", [&layerRecord](RoomArchive& a) { a.Put32(layerRecord(a, 0) + 36, 0x3FFFFFFF); }},
        {"tilemap cells past the chunk", [&layerRecord](RoomArchive& a) { a.Put32(layerRecord(a, 1) + 40, 0x10000); }},
        {"negative tilemap width", [&layerRecord](RoomArchive& a) { a.Put32(layerRecord(a, 1) + 40, uint32_t(-2)); }},
        {"tilemap width times height past 2^32", [&layerRecord](RoomArchive& a) {
             // 0x10000 times 0x10000 is 2^32, which wraps to 0 in 32-bit arithmetic.
             a.Put32(layerRecord(a, 1) + 40, 0x10000);
             a.Put32(layerRecord(a, 1) + 44, 0x10000);
         }},
        {"asset tile list outside the chunk", [&layerRecord](RoomArchive& a) { a.Put32(layerRecord(a, 2) + 36, 0xFFFFFFF0); }},
        {"asset sprite record outside the chunk", [&layerRecord](RoomArchive& a) {
             // The asset layer's sprite list offset is at +40, and its first record offset follows
             // the count at +4.
             a.Put32(a.Get32(layerRecord(a, 2) + 40) + 4, 0xFFFFFFF0);
         }},
        {"layer record cut by the chunk end", [](RoomArchive& a) {
             // This points the first layer record 20 bytes before the chunk end, so the record
             // starts inside the chunk but runs past it.
             a.Put32(a.Get32(a.Entry(0) + 88) + 4, a.archive->Chunk("ROOM").offset + a.archive->Chunk("ROOM").length - 20);
         }},
    };
    for (const Case& c : cases) {
        RoomArchive a;
        a.writer.AddRoom(FullRoom());
        a.writer.AddRoom(NamedRoom("rmSecond"));
        ASSERT_TRUE(a.Load()) << c.what;
        // Freeing first makes the noted counters reflect the state without rooms, which a failed
        // load must restore.
        Room_FreeAll();
        const int32_t codeSlots = Code_TableCount();
        const int32_t nextElement = CLayerManager::NextElementID();
        const int32_t cameras = g_CameraManager.CameraCount();
        c.corrupt(a);
        LogCapture log;
        Room_Init();
        EXPECT_FALSE(Room_Load(a.archive->Chunk("ROOM"))) << c.what;
        // Failure discards every room, even the intact rmSecond.
        EXPECT_EQ(Room_Number(), 0) << c.what;
        EXPECT_EQ(Code_TableCount(), codeSlots) << c.what;
        EXPECT_EQ(CLayerManager::NextElementID(), nextElement) << c.what;
        EXPECT_EQ(g_CameraManager.CameraCount(), cameras) << c.what;
        EXPECT_TRUE(log.Contains("ROOM: ")) << c.what;
    }
}
