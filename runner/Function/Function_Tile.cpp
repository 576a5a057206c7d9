// The legacy tile built-ins: one tile of the current room's tile table by its
// id, adding and deleting tiles, every tile of one depth, and the id lists.
// A missing tile is the runtime error "Tile does not exist."; getters then
// answer 0 and setters change nothing.
#include <vector>

#include "Background/Background_Main.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Function/Function_Layer.h"
#include "Graphics/Graphics_D3D.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"

namespace {

// Legacy tile built-ins that work on the tile table of Room_Current. Id-based getters and setters
// first check the argument count with Enough, then get the tile through TileArg, which finds its
// index from the id and reports a missing one. Depth-wide operations and lookups call the room's
// own tile methods and do nothing without a room. The count and list built-ins walk m_pTiles by
// position. Getters and finders preset their result, so a refused call answers 0 or -1.
#define BUILTIN(name) void F_##name(SValue& result, CInstance*, CInstance*, int argc, SValue* args)

// Fewer arguments than the built-in reads: reported, nothing read or changed.
bool Enough(int argc, int wanted) {
    if (argc >= wanted) return true;
    Code_Error_Report("Incorrect argument count", false);
    return false;
}

// The tile of the id argument, reported when missing.
SRoomTile* TileArg(const SValue* args) {
    CRoom* room = Room_Current;
    // With no current room the index is -1, so a missing room is reported as a missing tile.
    const int32_t index = room ? room->FindTile(KLGI32(args, 0)) : -1;
    if (index < 0) {
        Code_Error_Report("Tile does not exist.", false);
        return nullptr;
    }
    // The answer points into m_pTiles at the found index.
    return &room->m_pTiles[index];
}

// Every getter answers 0 when arguments are short or the tile is missing. field may be an
// expression, as visible ? 1 : 0 is.
#define TILE_GET(name, field)                                              \
    BUILTIN(name) {                                                        \
        result.SetReal(0);                                                 \
        if (!Enough(argc, 1)) return;                                      \
        if (const SRoomTile* t = TileArg(args)) result.SetReal(t->field); \
    }

TILE_GET(tile_get_x, x)
TILE_GET(tile_get_y, y)
TILE_GET(tile_get_left, sourceLeft)
TILE_GET(tile_get_top, sourceTop)
TILE_GET(tile_get_width, width)
TILE_GET(tile_get_height, height)
TILE_GET(tile_get_depth, depth)
TILE_GET(tile_get_visible, visible ? 1 : 0)
TILE_GET(tile_get_xscale, xscale)
TILE_GET(tile_get_yscale, yscale)
TILE_GET(tile_get_blend, blend)
TILE_GET(tile_get_alpha, alpha)
TILE_GET(tile_get_background, backgroundIndex)

BUILTIN(tile_set_position) {
    (void)result;
    if (!Enough(argc, 3)) return;
    if (SRoomTile* t = TileArg(args)) {
        // Position, depth, scale and alpha are read as floats; region, background and blend as
        // integers.
        t->x = KLGF(args, 1);
        t->y = KLGF(args, 2);
    }
}
BUILTIN(tile_set_visible) {
    (void)result;
    if (!Enough(argc, 2)) return;
    if (SRoomTile* t = TileArg(args)) t->visible = KLGB(args, 1);
}
BUILTIN(tile_set_background) {
    (void)result;
    if (!Enough(argc, 2)) return;
    if (SRoomTile* t = TileArg(args)) t->backgroundIndex = KLGI32(args, 1);
}
BUILTIN(tile_set_region) {
    (void)result;
    if (!Enough(argc, 5)) return;
    if (SRoomTile* t = TileArg(args)) {
        t->sourceLeft = KLGI32(args, 1);
        t->sourceTop = KLGI32(args, 2);
        t->width = KLGI32(args, 3);
        t->height = KLGI32(args, 4);
    }
}
// The table keeps its order: a new depth shows in drawing order only after
// the next sort.
BUILTIN(tile_set_depth) {
    (void)result;
    if (!Enough(argc, 2)) return;
    if (SRoomTile* t = TileArg(args)) t->depth = KLGF(args, 1);
}
BUILTIN(tile_set_scale) {
    (void)result;
    if (!Enough(argc, 3)) return;
    if (SRoomTile* t = TileArg(args)) {
        t->xscale = KLGF(args, 1);
        t->yscale = KLGF(args, 2);
    }
}
BUILTIN(tile_set_blend) {
    (void)result;
    if (!Enough(argc, 2)) return;
    if (SRoomTile* t = TileArg(args)) t->blend = KLGI32(args, 1);
}
BUILTIN(tile_set_alpha) {
    (void)result;
    if (!Enough(argc, 2)) return;
    if (SRoomTile* t = TileArg(args)) t->alpha = KLGF(args, 1);
}

BUILTIN(tile_add) {
    // -1 is the answer for a short argument list, a missing background or no room, and only the
    // background case is reported.
    result.SetReal(-1);
    if (!Enough(argc, 8)) return;
    const int32_t background = KLGI32(args, 0);
    if (!Background_Exists(background)) {
        Code_Error_Report("Background does not exist.", false);
        return;
    }
    CRoom* room = Room_Current;
    if (!room) return;
    // tile{} leaves the id zeroed, so the id answered is read back from the table after
    // AppendTile.
    SRoomTile tile{};
    tile.backgroundIndex = background;
    tile.sourceLeft = KLGI32(args, 1);
    tile.sourceTop = KLGI32(args, 2);
    tile.width = KLGI32(args, 3);
    tile.height = KLGI32(args, 4);
    tile.x = KLGF(args, 5);
    tile.y = KLGF(args, 6);
    tile.depth = KLGF(args, 7);
    // A new tile starts unscaled, with colour 0xFFFFFF, full alpha and visible.
    tile.xscale = tile.yscale = 1.0f;
    tile.blend = 0xFFFFFF;
    tile.alpha = 1.0f;
    tile.visible = true;
    const int32_t index = room->AppendTile(tile);
    result.SetReal(room->m_pTiles[index].id);
}

BUILTIN(tile_delete) {
    (void)result;
    if (!Enough(argc, 1)) return;
    // The index is the tile's offset from the start of m_pTiles. TileArg only returns a tile when
    // Room_Current is set, so Room_Current is not null here.
    if (SRoomTile* t = TileArg(args)) Room_Current->DeleteTile(int32_t(t - Room_Current->m_pTiles));
}

BUILTIN(tile_exists) {
    result.SetReal(0);
    if (!Enough(argc, 1)) return;
    // Unlike the getters, a missing tile answers 0 here without a report.
    result.SetReal(Room_Current && Room_Current->FindTile(KLGI32(args, 0)) >= 0 ? 1 : 0);
}

// Every tile of one depth.
BUILTIN(tile_layer_hide) {
    (void)result;
    if (!Enough(argc, 1)) return;
    // With no room, these depth-wide calls change nothing and report nothing.
    if (Room_Current) Room_Current->HideTilesAtDepth(KLGF(args, 0));
}
BUILTIN(tile_layer_show) {
    (void)result;
    if (!Enough(argc, 1)) return;
    if (Room_Current) Room_Current->ShowTilesAtDepth(KLGF(args, 0));
}
BUILTIN(tile_layer_delete) {
    (void)result;
    if (!Enough(argc, 1)) return;
    if (Room_Current) Room_Current->DeleteTilesAtDepth(KLGF(args, 0));
}
BUILTIN(tile_layer_shift) {
    (void)result;
    if (!Enough(argc, 3)) return;
    if (Room_Current) Room_Current->ShiftTilesAtDepth(KLGF(args, 0), KLGF(args, 1), KLGF(args, 2));
}
BUILTIN(tile_layer_find) {
    result.SetReal(-1);
    if (!Enough(argc, 3)) return;
    CRoom* room = Room_Current;
    if (!room) return;
    const int32_t index = room->FindTileAt(KLGF(args, 0), KLGF(args, 1), KLGF(args, 2));
    // The found table position is turned into the tile's id; -1 stays when none is found.
    if (index >= 0) result.SetReal(room->m_pTiles[index].id);
}
BUILTIN(tile_layer_delete_at) {
    (void)result;
    if (!Enough(argc, 3)) return;
    if (Room_Current) Room_Current->DeleteTilesAt(KLGF(args, 0), KLGF(args, 1), KLGF(args, 2));
}
BUILTIN(tile_layer_depth) {
    (void)result;
    if (!Enough(argc, 2)) return;
    if (Room_Current) Room_Current->ChangeTileDepth(KLGF(args, 0), KLGF(args, 1));
}

int32_t TileCount() {
    const CRoom* room = Room_Current;
    // Answers 0 when there is no room or no tile table, whatever m_tileCount holds.
    return room && room->m_pTiles ? room->m_tileCount : 0;
}

BUILTIN(tile_get_count) {
    (void)argc;
    (void)args;
    result.SetReal(TileCount());
}
BUILTIN(tile_get_id) {
    result.SetReal(-1);
    if (!Enough(argc, 1)) return;
    const int32_t index = KLGI32(args, 0);
    // The argument is a table position, not an id: with 3 tiles, positions 0 to 2 answer ids and 3
    // answers -1.
    result.SetReal(index >= 0 && index < TileCount() ? Room_Current->m_pTiles[index].id : -1);
}

BUILTIN(tile_get_ids) {
    (void)args;
    const int32_t count = TileCount();
    // An empty table returns before the argument count test, leaving the result untouched and
    // unreported even when arguments are given.
    if (count == 0) return;
    // This built-in needs exactly zero arguments, unlike Enough's at-least test.
    if (argc != 0) {
        Code_Error_Report("Incorrect argument count", false);
        return;
    }
    std::vector<double> ids(static_cast<size_t>(count));
    // Ids are listed in table order.
    for (int32_t i = 0; i < count; ++i) ids[size_t(i)] = Room_Current->m_pTiles[i].id;
    Graphics_MakeRealArray(result, ids.data(), count);
}

// With tiles in the room but none at the depth, the array holds a single 0.
BUILTIN(tile_get_ids_at_depth) {
    if (!Enough(argc, 1)) return;
    const int32_t count = TileCount();
    // A room with no tiles at all leaves the result untouched.
    if (count == 0) return;
    const float depth = KLGF(args, 0);
    std::vector<double> ids;
    for (int32_t i = 0; i < count; ++i)
        if (Room_Current->m_pTiles[i].depth == depth) ids.push_back(Room_Current->m_pTiles[i].id);
    if (ids.empty()) ids.push_back(0);
    Graphics_MakeRealArray(result, ids.data(), int(ids.size()));
}

}  // namespace

void Tile_RegisterFunctions() {
#define REG(name, count) Code_RegisterBuiltin(#name, F_##name, count)
    REG(tile_get_x, 1);
    REG(tile_get_y, 1);
    REG(tile_get_left, 1);
    REG(tile_get_top, 1);
    REG(tile_get_width, 1);
    REG(tile_get_height, 1);
    REG(tile_get_depth, 1);
    REG(tile_get_visible, 1);
    REG(tile_get_xscale, 1);
    REG(tile_get_yscale, 1);
    REG(tile_get_blend, 1);
    REG(tile_get_alpha, 1);
    REG(tile_get_background, 1);
    REG(tile_set_position, 3);
    REG(tile_set_visible, 2);
    REG(tile_set_background, 2);
    REG(tile_set_region, 5);
    REG(tile_set_depth, 2);
    REG(tile_set_scale, 3);
    REG(tile_set_blend, 2);
    REG(tile_set_alpha, 2);
    REG(tile_add, 8);
    REG(tile_delete, 1);
    REG(tile_exists, 1);
    REG(tile_layer_hide, 1);
    REG(tile_layer_show, 1);
    REG(tile_layer_delete, 1);
    REG(tile_layer_shift, 3);
    REG(tile_layer_find, 3);
    REG(tile_layer_delete_at, 3);
    REG(tile_layer_depth, 2);
    REG(tile_get_count, 0);
    REG(tile_get_id, 1);
    REG(tile_get_ids, 0);
    REG(tile_get_ids_at_depth, 1);
#undef REG
}
