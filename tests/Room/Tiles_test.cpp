// The legacy tile table of a room: finding by id through the cache, growth and
// ids of appended tiles, the stable depth sort, the point search with its
// edges, the per-depth operations and the tile records of a stored room.
#include <gtest/gtest.h>

#include <vector>

#include "Room/Room_Class.h"
#include "Room/Room_Main.h"

namespace {

SRoomTile Tile(float x, float y, int32_t width, int32_t height, float depth, float xscale = 1.0f, float yscale = 1.0f) {
    SRoomTile t{};
    t.x = x;
    t.y = y;
    t.backgroundIndex = 0;
    t.width = width;
    t.height = height;
    t.depth = depth;
    t.xscale = xscale;
    t.yscale = yscale;
    t.alpha = 1.0f;
    t.visible = true;
    return t;
}

std::vector<int32_t> Ids(const CRoom& room) {
    std::vector<int32_t> ids;
    for (int32_t i = 0; room.m_pTiles && i < room.m_tileCount; ++i) ids.push_back(room.m_pTiles[i].id);
    return ids;
}

class RoomTiles : public testing::Test {
protected:
    void SetUp() override { Room_LastTileID = 500; }
    // Appends and answers the new tile's id.
    int32_t Add(const SRoomTile& t) {
        const int32_t index = room.AppendTile(t);
        return room.m_pTiles[index].id;
    }
    CRoom room;
};

}  // namespace

TEST_F(RoomTiles, AppendGrowsByTenGivesTheNextIdAndCachesTheNewTile) {
    for (int n = 0; n < 10; ++n) Add(Tile(0, 0, 16, 16, 0));
    EXPECT_EQ(room.m_tileCapacity, 10);
    SRoomTile given = Tile(0, 0, 16, 16, 0);
    given.id = 7;  // whatever it held, the tile gets the next id
    const int32_t id = Add(given);
    EXPECT_EQ(id, 511);
    EXPECT_EQ(Room_LastTileID, 511);
    EXPECT_EQ(room.m_tileCapacity, 20);
    EXPECT_EQ(room.m_tileCount, 11);
    EXPECT_EQ(room.m_lastTile, 10);
    EXPECT_EQ(room.FindTile(id), 10);
}

TEST_F(RoomTiles, FindAfterDeletingAnEarlierTileSearchesAgainAndAnEmptiedTableIsFreed) {
    const int32_t a = Add(Tile(0, 0, 16, 16, 0));
    const int32_t b = Add(Tile(0, 0, 16, 16, 0));
    const int32_t c = Add(Tile(0, 0, 16, 16, 0));
    ASSERT_EQ(room.FindTile(c), 2);
    room.DeleteTile(0);
    // The cached index 2 now lies past the end; index 1 holds c.
    EXPECT_EQ(room.FindTile(c), 1);
    EXPECT_EQ(room.FindTile(a), -1);
    room.DeleteTile(5);   // outside: ignored
    room.DeleteTile(-1);
    EXPECT_EQ(Ids(room), (std::vector<int32_t>{b, c}));
    room.DeleteTile(0);
    room.DeleteTile(0);
    EXPECT_EQ(room.m_pTiles, nullptr);
    EXPECT_EQ(room.m_tileCapacity, 0);
    for (int32_t id : {a, b, c}) EXPECT_EQ(room.FindTile(id), -1);
}

TEST_F(RoomTiles, SortIsDescendingByDepthAndKeepsEqualDepthsInOrder) {
    const int32_t a = Add(Tile(0, 0, 1, 1, 5));
    const int32_t b = Add(Tile(0, 0, 1, 1, 10));
    const int32_t c = Add(Tile(0, 0, 1, 1, 5));
    const int32_t d = Add(Tile(0, 0, 1, 1, -3));
    const int32_t e = Add(Tile(0, 0, 1, 1, 10));
    room.SortTiles();
    EXPECT_EQ(Ids(room), (std::vector<int32_t>{b, e, a, c, d}));
    room.SortTiles();  // already in order: unchanged
    EXPECT_EQ(Ids(room), (std::vector<int32_t>{b, e, a, c, d}));
}

TEST_F(RoomTiles, FindAtTakesTheNearestCentreWithRightAndBottomEdgesOutside) {
    const int32_t big = Add(Tile(0, 0, 32, 32, 10));           // centre (16, 16)
    const int32_t small = Add(Tile(8, 8, 8, 8, 10));           // centre (12, 12)
    const int32_t mirrored = Add(Tile(100, 0, 16, 16, 10, -1.0f));  // spans x 84 .. 100
    const int32_t twin = Add(Tile(0, 0, 32, 32, 10));          // same centre as big, later
    const int32_t other = Add(Tile(0, 0, 64, 64, 20));
    struct SCase {
        float depth, x, y;
        int32_t id;  // -1 none
    } const cases[] = {
        {10, 12, 12, small},
        {10, 13, 13, small},
        {10, 15.9f, 15.9f, big},    // inside small too, but nearer big's centre
        {10, 16, 12, big},          // x 16 is small's right edge: outside it
        {10, 20, 20, big},          // big and twin tie: the earlier wins
        {10, 31.9f, 0, big},
        {10, 32, 0, -1},            // right edge
        {10, 0, 32, -1},            // bottom edge
        {10, 84, 5, mirrored},
        {10, 99.9f, 5, mirrored},
        {10, 100, 5, -1},
        {20, 40, 40, other},
        {30, 1, 1, -1},
    };
    for (const SCase& c : cases) {
        const int32_t index = room.FindTileAt(c.depth, c.x, c.y);
        EXPECT_EQ(index < 0 ? -1 : room.m_pTiles[index].id, c.id) << c.depth << " " << c.x << "," << c.y;
    }
    (void)twin;
}

TEST_F(RoomTiles, DepthOperationsTouchOnlyTilesOfExactlyThatDepth) {
    const int32_t a = Add(Tile(0, 0, 16, 16, 10));
    const int32_t b = Add(Tile(0, 0, 16, 16, 10.5f));
    const int32_t c = Add(Tile(16, 0, 16, 16, 10));
    const int32_t d = Add(Tile(0, 0, 16, 16, 3));
    room.HideTilesAtDepth(10);
    EXPECT_FALSE(room.m_pTiles[0].visible);
    EXPECT_TRUE(room.m_pTiles[1].visible);
    EXPECT_FALSE(room.m_pTiles[2].visible);
    room.ShowTilesAtDepth(10);
    EXPECT_TRUE(room.m_pTiles[0].visible);
    room.ShiftTilesAtDepth(10, 2, -3);
    EXPECT_EQ(room.m_pTiles[2].x, 18.0f);
    EXPECT_EQ(room.m_pTiles[2].y, -3.0f);
    EXPECT_EQ(room.m_pTiles[1].x, 0.0f);
    room.ChangeTileDepth(3, 10);
    EXPECT_EQ(room.m_pTiles[3].depth, 10.0f);
    // (5, 5) lies in a (shifted to 2, -3) and d, both now at depth 10; b is at 10.5.
    room.DeleteTilesAt(10, 5, 5);
    EXPECT_EQ(Ids(room), (std::vector<int32_t>{b, c}));
    room.DeleteTilesAtDepth(10);
    EXPECT_EQ(Ids(room), (std::vector<int32_t>{b}));
    room.DeleteTilesAtDepth(10.5f);
    EXPECT_EQ(room.m_pTiles, nullptr);
    (void)a;
    (void)d;
}

TEST(RoomTileRecords, AddTileAppendsARecordWithTheNextIdAndClearEmptiesTheList) {
    Room_LastTileID = 41;
    CRoom room;
    room.CreateBlankEntry();
    EXPECT_EQ(room.AddTile(3, 1, 2, 16, 8, 100, 200, 50, 1.0f, 1.0f, 0xFFFFFFFFu), 42);
    EXPECT_EQ(room.AddTile(4, 0, 0, 8, 8, -5, 7, -10, 2.0f, 0.5f, 0x80FFFFFFu), 43);
    EXPECT_EQ(Room_LastTileID, 43);
    ASSERT_EQ(room.TileRecordCount(), 2);
    const SRoomTileRecord* first = room.TileRecord(0);
    EXPECT_EQ(first->id, 42);
    EXPECT_EQ(first->backgroundIndex, 3);
    EXPECT_EQ(first->x, 100);
    EXPECT_EQ(first->depth, 50);
    const SRoomTileRecord* second = room.TileRecord(1);
    EXPECT_EQ(second->xscale, 2.0f);
    EXPECT_EQ(second->colour, 0x80FFFFFFu);
    // A running copy of the room gets the records as its tiles.
    CRoom run;
    run.CopyFrom(&room, true, true);
    EXPECT_EQ(Ids(run), (std::vector<int32_t>{42, 43}));
    room.ClearTileRecords();
    EXPECT_EQ(room.TileRecordCount(), 0);
}
