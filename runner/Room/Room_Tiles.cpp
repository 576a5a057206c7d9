// The legacy tile table of a room: the run-time tiles of a running room (found
// by id through a one-entry cache, kept in descending depth for drawing) and
// the tile records of a stored room.
#include <cstring>

#include "Platform/MemoryManager.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"

namespace {

// A stored room's count mirrors its records and it has no run-time tiles:
// only a table that exists is ever walked.
inline int32_t LiveCount(const CRoom& room) { return room.m_pTiles ? room.m_tileCount : 0; }

// Edges of a tile's drawn area with left <= right and top <= bottom, whatever the signs of its
// scales.
struct STileRect {
    float left, top, right, bottom;
};

// A negative scale extends the tile back from its position: x 10, width 16, xscale -1 gives x2 =
// -6, so left -6 and right 10.
STileRect RectOf(const SRoomTile& t) {
    const float x2 = t.x + float(t.width) * t.xscale;
    const float y2 = t.y + float(t.height) * t.yscale;
    return STileRect{t.x < x2 ? t.x : x2, t.y < y2 ? t.y : y2, t.x < x2 ? x2 : t.x, t.y < y2 ? y2 : t.y};
}

// Right and bottom edges lie outside.
bool Holds(const STileRect& r, float x, float y) { return r.left <= x && x < r.right && r.top <= y && y < r.bottom; }

// Leaves the room with no run-time table, so LiveCount then reports 0.
void FreeTable(CRoom& room) {
    VN_Free(room.m_pTiles);
    room.m_pTiles = nullptr;
    room.m_tileCount = 0;
    room.m_tileCapacity = 0;
}

// Keeps the tiles the predicate refuses, in their order; an emptied table is freed.
template <class Remove>
void RemoveTilesWhere(CRoom& room, Remove&& remove) {
    // Compacts in place: each kept tile moves down to the next free slot, so survivors keep their
    // relative order.
    const int32_t count = LiveCount(room);
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
        if (!remove(room.m_pTiles[i])) room.m_pTiles[kept++] = room.m_pTiles[i];
    // Nothing removed: the count and the table stay as they were.
    if (kept == count) return;
    room.m_tileCount = kept;
    if (kept == 0) FreeTable(room);
}

}  // namespace

// Index of the run-time tile with that id, or -1; m_lastTile remembers the last hit so repeated
// lookups of one tile skip the scan.
int32_t CRoom::FindTile(int32_t id) {
    const int32_t count = LiveCount(*this);
    // The cached index is checked against the current count because deletions may have shrunk the
    // table below it.
    if (m_lastTile >= 0 && m_lastTile < count && m_pTiles[m_lastTile].id == id) return m_lastTile;
    for (int32_t i = 0; i < count; ++i) {
        if (m_pTiles[i].id == id) {
            m_lastTile = i;
            return i;
        }
    }
    return -1;
}

// Adds a copy of the tile at the end of the run-time table with a fresh id and answers its index.
int32_t CRoom::AppendTile(const SRoomTile& tile) {
    const int32_t count = LiveCount(*this);
    // Without a table, any old capacity value is ignored so the reallocation below sizes a new one
    // from the count.
    if (!m_pTiles) m_tileCapacity = 0;
    if (count >= m_tileCapacity) {
        // Grows ten slots at a time: a full table of 10 becomes 20.
        const int32_t capacity = count + 10;
        m_pTiles = static_cast<SRoomTile*>(VN_ReAlloc(m_pTiles, sizeof(SRoomTile) * size_t(capacity)));
        m_tileCapacity = capacity;
    }
    SRoomTile& added = m_pTiles[count];
    added = tile;
    // The id passed in is replaced; ids come from the shared counter, so an archive's last id 500
    // makes this tile 501.
    added.id = ++Room_LastTileID;
    m_tileCount = count + 1;
    // Primes FindTile's cache with the new tile.
    m_lastTile = count;
    return count;
}

// Out-of-range indices are ignored.
void CRoom::DeleteTile(int32_t index) {
    const int32_t count = LiveCount(*this);
    if (index < 0 || index >= count) return;
    // Shifts the tiles after index down one, keeping their order: deleting index 1 of 5 moves 3
    // tiles.
    memmove(m_pTiles + index, m_pTiles + index + 1, sizeof(SRoomTile) * size_t(count - index - 1));
    m_tileCount = count - 1;
    if (m_tileCount == 0) FreeTable(*this);
}

// Orders the table by descending depth; a table already in that order is left untouched.
void CRoom::SortTiles() {
    const int32_t count = LiveCount(*this);
    bool sorted = true;
    // Stops at the first pair out of order.
    for (int32_t i = 0; i + 1 < count && sorted; ++i) sorted = m_pTiles[i].depth >= m_pTiles[i + 1].depth;
    if (sorted) return;
    // Insertion sort: stable, so tiles of one depth keep their drawing order.
    for (int32_t i = 1; i < count; ++i) {
        const SRoomTile moving = m_pTiles[i];
        int32_t j = i;
        // Strict comparison: a tile stops behind an equal depth, so ties keep their table order.
        for (; j > 0 && m_pTiles[j - 1].depth < moving.depth; --j) m_pTiles[j] = m_pTiles[j - 1];
        m_pTiles[j] = moving;
    }
}

void CRoom::HideTilesAtDepth(float depth) {
    for (int32_t i = 0; i < LiveCount(*this); ++i)
        if (m_pTiles[i].depth == depth) m_pTiles[i].visible = false;
}

void CRoom::ShowTilesAtDepth(float depth) {
    for (int32_t i = 0; i < LiveCount(*this); ++i)
        if (m_pTiles[i].depth == depth) m_pTiles[i].visible = true;
}

void CRoom::DeleteTilesAtDepth(float depth) {
    RemoveTilesWhere(*this, [depth](const SRoomTile& t) { return t.depth == depth; });
}

void CRoom::ShiftTilesAtDepth(float depth, float dx, float dy) {
    for (int32_t i = 0; i < LiveCount(*this); ++i) {
        if (m_pTiles[i].depth != depth) continue;
        m_pTiles[i].x += dx;
        m_pTiles[i].y += dy;
    }
}

// Index of the tile at that depth containing the point whose centre is nearest to it, -1 when none
// contains it; distances are compared squared.
int32_t CRoom::FindTileAt(float depth, float x, float y) {
    int32_t best = -1;
    float bestDistance = 0.0f;
    for (int32_t i = 0; i < LiveCount(*this); ++i) {
        const SRoomTile& t = m_pTiles[i];
        if (t.depth != depth) continue;
        const STileRect r = RectOf(t);
        if (!Holds(r, x, y)) continue;
        const float dx = (r.left + r.right) * 0.5f - x, dy = (r.top + r.bottom) * 0.5f - y;
        const float distance = dx * dx + dy * dy;
        // Strictly nearer: on a tie the tile earlier in the table stays.
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// Removes every tile at that depth whose area contains the point, not only the nearest.
void CRoom::DeleteTilesAt(float depth, float x, float y) {
    RemoveTilesWhere(*this, [=](const SRoomTile& t) { return t.depth == depth && Holds(RectOf(t), x, y); });
}

void CRoom::ChangeTileDepth(float depth, float newDepth) {
    for (int32_t i = 0; i < LiveCount(*this); ++i)
        if (m_pTiles[i].depth == depth) m_pTiles[i].depth = newDepth;
}

// Adds a tile record to the stored room's record list and answers its id, drawn from the same
// counter as run-time tiles.
int32_t CRoom::AddTile(int32_t background, int32_t left, int32_t top, int32_t width, int32_t height, int32_t x, int32_t y,
                       int32_t depth, float xscale, float yscale, uint32_t colour) {
    const int32_t id = ++Room_LastTileID;
    // A copy of the record list with one extra slot; the new record fills that last slot.
    SRoomTileRecords* grown = SRoomTileRecords::Copy(m_pTileRecords, 1);
    *grown->Items()[grown->count - 1] = SRoomTileRecord{x, y, background, left, top, width, height, depth, id, xscale, yscale, colour};
    // A room owning its lists frees the old tile list; a room sharing them takes its own copy of
    // the instance list too, so it ends up owning both.
    if (m_ownsRecordLists) SRoomTileRecords::Free(m_pTileRecords);
    else m_pInstanceRecords = SRoomInstanceRecords::Copy(m_pInstanceRecords, 0);  // both lists become this room's
    m_pTileRecords = grown;
    m_ownsRecordLists = true;
    // With no run-time table the tile count mirrors the record count.
    if (!m_pTiles) m_tileCount = int32_t(grown->count);
    if (m_ownsEntry) memcpy(m_pEntry + 96, &m_pTileRecords, sizeof(void*));
    return id;
}

// Replaces the record list with an empty one, under the same ownership rule as AddTile.
void CRoom::ClearTileRecords() {
    SRoomTileRecords* empty = SRoomTileRecords::New(0, false);
    if (m_ownsRecordLists) SRoomTileRecords::Free(m_pTileRecords);
    else m_pInstanceRecords = SRoomInstanceRecords::Copy(m_pInstanceRecords, 0);  // both lists become this room's
    m_pTileRecords = empty;
    m_ownsRecordLists = true;
    if (!m_pTiles) m_tileCount = 0;
    if (m_ownsEntry) memcpy(m_pEntry + 96, &m_pTileRecords, sizeof(void*));
}
