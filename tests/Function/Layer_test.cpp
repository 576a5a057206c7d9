// The layer group of built-ins on a running room (and, where a target room is
// set, a stored one): layers, background, sprite and tile elements, tilemaps
// and tile words, instances on layers, and the legacy tile table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ArchiveFixture.h"
#include "ArchiveWriter.h"
#include "Background/Background_Main.h"
#include "BuiltinCall.h"
#include "Code/Code_Array.h"
#include "Code/Code_Function.h"
#include "Code/Code_Main.h"
#include "ErrorCapture.h"
#include "EventRecorder.h"
#include "Function/Function_Layer.h"
#include "Graphics/Graphics_Camera.h"
#include "InstanceWorld.h"
#include "Object/Object_Instance.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Run/Run_Lists.h"

using namespace vntools;

namespace {

// R and S build real and string arguments for the call helpers below.
SValue R(double d) { return SValue::Real(d); }
SValue S(const char* text) { return SValue::String(text); }

// Reads the first row of an array result as reals. A non-array, a null array or one with no rows
// gives an empty vector, and a non-array also fails the kind expectation.
std::vector<double> ArrayOf(const SValue& v) {
    std::vector<double> out;
    EXPECT_EQ(v.Kind(), VALUE_ARRAY);
    if (v.Kind() != VALUE_ARRAY || !v.pArray || v.pArray->rowCount < 1) return out;
    const SArrayRow& row = v.pArray->rows[0];
    for (int32_t i = 0; i < row.length; ++i) out.push_back(row.items[i].real);
    return out;
}

class LayerBuiltins : public testing::Test {
protected:
    // Every test starts with no error text, an event recorder, fresh layer pools, the layer model
    // on and no target room. Both the layer and the legacy tile groups are registered, and a new
    // empty room is made current so built-ins acting on the current room find it.
    void SetUp() override {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        EventRecorder_Install();
        CLayerManager::InitPools();
        g_LayerModel = true;
        g_LayerTargetRoom = -1;
        Layer_RegisterFunctions();
        Tile_RegisterFunctions();
        room = std::make_unique<CRoom>();
        Room_SetCurrent(room.get());
    }
    void TearDown() override {
        // The room is unset before it is destroyed, so nothing keeps pointing at the freed room;
        // the target room is cleared in case a test left one.
        Room_SetCurrent(nullptr);
        room.reset();
        g_LayerTargetRoom = -1;
        Function_Free();
        EventRecorder_Remove();
        ResetErrorRoad();
    }

    // Answers NaN for a non-real result, so a following EXPECT_EQ against a number fails as well.
    static double Real(const char* name, std::initializer_list<SValue> args) {
        const SValue r = CallBuiltinNamed(name, args);
        EXPECT_EQ(r.Kind(), VALUE_REAL) << name;
        return r.Kind() == VALUE_REAL ? r.real : std::nan("");
    }
    // Looks a layer up by name in the fixture's room.
    CLayer* Layer(const char* name) { return CLayerManager::GetLayerFromName(room.get(), name); }

    // Supplies the objects that tests create instances of.
    CInstanceWorld world;
    std::unique_ptr<CRoom> room;
};

}  // namespace

// ---- registration -------------------------------------------------------------------------------

TEST(LayerRegistration, TheLayerGroupEntersEveryNameWithItsCount) {
    // Each name in the layer group with the argument count it is registered with.
    const std::vector<std::pair<const char*, int>> expected = {
        {"layer_get_id", 1}, {"layer_get_id_at_depth", 1}, {"layer_get_depth", 1}, {"layer_create", 2},
        {"layer_destroy", 1}, {"layer_destroy_instances", 1}, {"layer_add_instance", 2}, {"layer_has_instance", 2},
        {"layer_set_visible", 2}, {"layer_get_visible", 1}, {"layer_exists", 1}, {"layer_x", 2}, {"layer_y", 2},
        {"layer_get_x", 1}, {"layer_get_y", 1}, {"layer_hspeed", 2}, {"layer_vspeed", 2}, {"layer_get_hspeed", 1},
        {"layer_get_vspeed", 1}, {"layer_script_begin", 2}, {"layer_script_end", 2}, {"layer_shader", 2},
        {"layer_get_script_begin", 1}, {"layer_get_script_end", 1}, {"layer_get_shader", 1},
        {"layer_set_target_room", 1}, {"layer_get_target_room", 0}, {"layer_reset_target_room", 0},
        {"layer_get_all", 0}, {"layer_get_all_elements", 1}, {"layer_get_name", 1}, {"layer_depth", 2},
        {"layer_get_element_layer", 1}, {"layer_get_element_type", 1}, {"layer_element_move", 2},
        {"layer_force_draw_depth", 2}, {"layer_is_draw_depth_forced", 0}, {"layer_get_forced_depth", 0},
        {"instance_activate_layer", 1}, {"instance_deactivate_layer", 1},
        {"layer_background_get_id", 1}, {"layer_background_exists", 2}, {"layer_background_create", 2},
        {"layer_background_destroy", 1}, {"layer_background_visible", 2}, {"layer_background_change", 2},
        {"layer_background_sprite", 2}, {"layer_background_htiled", 2}, {"layer_background_vtiled", 2},
        {"layer_background_xscale", 2}, {"layer_background_yscale", 2}, {"layer_background_stretch", 2},
        {"layer_background_blend", 2}, {"layer_background_alpha", 2}, {"layer_background_index", 2},
        {"layer_background_speed", 2}, {"layer_background_get_visible", 1}, {"layer_background_get_sprite", 1},
        {"layer_background_get_htiled", 1}, {"layer_background_get_vtiled", 1}, {"layer_background_get_xscale", 1},
        {"layer_background_get_yscale", 1}, {"layer_background_get_stretch", 1}, {"layer_background_get_blend", 1},
        {"layer_background_get_alpha", 1}, {"layer_background_get_index", 1}, {"layer_background_get_speed", 1},
        {"layer_sprite_get_id", 2}, {"layer_sprite_exists", 2}, {"layer_sprite_create", 4}, {"layer_sprite_destroy", 1},
        {"layer_sprite_change", 2}, {"layer_sprite_index", 2}, {"layer_sprite_speed", 2}, {"layer_sprite_xscale", 2},
        {"layer_sprite_yscale", 2}, {"layer_sprite_angle", 2}, {"layer_sprite_blend", 2}, {"layer_sprite_alpha", 2},
        {"layer_sprite_x", 2}, {"layer_sprite_y", 2}, {"layer_sprite_get_sprite", 1}, {"layer_sprite_get_index", 1},
        {"layer_sprite_get_speed", 1}, {"layer_sprite_get_xscale", 1}, {"layer_sprite_get_yscale", 1},
        {"layer_sprite_get_angle", 1}, {"layer_sprite_get_blend", 1}, {"layer_sprite_get_alpha", 1},
        {"layer_sprite_get_x", 1}, {"layer_sprite_get_y", 1},
        {"layer_tilemap_get_id", 1}, {"layer_tilemap_exists", 2}, {"layer_tilemap_create", 6},
        {"layer_tilemap_destroy", 1}, {"tilemap_tileset", 2}, {"tilemap_x", 2}, {"tilemap_y", 2}, {"tilemap_set", 4},
        {"tilemap_set_at_pixel", 4}, {"tilemap_get_tileset", 1}, {"tilemap_get_tile_width", 1},
        {"tilemap_get_tile_height", 1}, {"tilemap_get_width", 1}, {"tilemap_get_height", 1}, {"tilemap_set_width", 2},
        {"tilemap_set_height", 2}, {"tilemap_get_x", 1}, {"tilemap_get_y", 1}, {"tilemap_get", 3},
        {"tilemap_get_at_pixel", 3}, {"tilemap_get_cell_x_at_pixel", 3}, {"tilemap_get_cell_y_at_pixel", 3},
        {"tilemap_clear", 2}, {"draw_tilemap", 3}, {"draw_tile", 5}, {"tilemap_set_global_mask", 1},
        {"tilemap_get_global_mask", 0}, {"tilemap_set_mask", 2}, {"tilemap_get_mask", 1}, {"tilemap_get_frame", 1},
        {"tile_set_empty", 1}, {"tile_set_index", 2}, {"tile_set_flip", 2}, {"tile_set_mirror", 2},
        {"tile_set_rotate", 2}, {"tile_get_empty", 1}, {"tile_get_index", 1}, {"tile_get_flip", 1},
        {"tile_get_mirror", 1}, {"tile_get_rotate", 1}, {"tileset_get_texture", 1}, {"tileset_get_uvs", 1},
        {"tileset_get_name", 1},
        {"layer_tile_exists", 2}, {"layer_tile_create", 8}, {"layer_tile_destroy", 1}, {"layer_tile_change", 2},
        {"layer_tile_xscale", 2}, {"layer_tile_yscale", 2}, {"layer_tile_blend", 2}, {"layer_tile_alpha", 2},
        {"layer_tile_x", 2}, {"layer_tile_y", 2}, {"layer_tile_region", 5}, {"layer_tile_visible", 2},
        {"layer_tile_get_sprite", 1}, {"layer_tile_get_xscale", 1}, {"layer_tile_get_yscale", 1},
        {"layer_tile_get_blend", 1}, {"layer_tile_get_alpha", 1}, {"layer_tile_get_x", 1}, {"layer_tile_get_y", 1},
        {"layer_tile_get_region", 1}, {"layer_tile_get_visible", 1}, {"layer_instance_get_instance", 1},
    };
    // Checks the list itself, so matching the registered count below means every registered name
    // is listed.
    ASSERT_EQ(expected.size(), 156u);
    // The table is emptied first so only the layer group is counted.
    Function_Free();
    Layer_RegisterFunctions();
    EXPECT_EQ(g_FunctionCount, 156);
    std::map<std::string, int> registered;
    // Name to argument count, for the lookups below.
    for (int i = 0; i < g_FunctionCount; ++i) registered[g_pFunctions[i].name] = g_pFunctions[i].argumentCount;
    for (const auto& [name, count] : expected) {
        ASSERT_TRUE(registered.count(name)) << name;
        EXPECT_EQ(registered[name], count) << name;
    }
    // layer_background_change and layer_background_sprite share one routine, which is also why the
    // change call's argument error below names layer_background_sprite.
    int sprite = -1, change = -1;
    ASSERT_TRUE(Function_Find("layer_background_sprite", &sprite));
    ASSERT_TRUE(Function_Find("layer_background_change", &change));
    EXPECT_EQ(g_pFunctions[sprite].routine, g_pFunctions[change].routine);

    // The legacy tile group.
    Function_Free();
    // The legacy tile group is registered alone into an empty table and must hold exactly the
    // listed names.
    Tile_RegisterFunctions();
    const std::vector<std::pair<const char*, int>> tiles = {
        {"tile_get_x", 1}, {"tile_get_y", 1}, {"tile_get_left", 1}, {"tile_get_top", 1}, {"tile_get_width", 1},
        {"tile_get_height", 1}, {"tile_get_depth", 1}, {"tile_get_visible", 1}, {"tile_get_xscale", 1},
        {"tile_get_yscale", 1}, {"tile_get_blend", 1}, {"tile_get_alpha", 1}, {"tile_get_background", 1},
        {"tile_set_position", 3}, {"tile_set_visible", 2}, {"tile_set_background", 2}, {"tile_set_region", 5},
        {"tile_set_depth", 2}, {"tile_set_scale", 3}, {"tile_set_blend", 2}, {"tile_set_alpha", 2}, {"tile_add", 8},
        {"tile_delete", 1}, {"tile_exists", 1}, {"tile_layer_hide", 1}, {"tile_layer_show", 1},
        {"tile_layer_delete", 1}, {"tile_layer_shift", 3}, {"tile_layer_find", 3}, {"tile_layer_delete_at", 3},
        {"tile_layer_depth", 2}, {"tile_get_count", 0}, {"tile_get_id", 1}, {"tile_get_ids", 0},
        {"tile_get_ids_at_depth", 1},
    };
    EXPECT_EQ(g_FunctionCount, int(tiles.size()));
    for (const auto& [name, count] : tiles) {
        int index = -1;
        ASSERT_TRUE(Function_Find(name, &index)) << name;
        EXPECT_EQ(g_pFunctions[index].argumentCount, count) << name;
    }
    Function_Free();
}

TEST_F(LayerBuiltins, TileSetQuestionsAreAnsweredByTheBackgroundBuiltIns) {
    // Before any background built-in exists, the tile-set question answers -1.
    EXPECT_EQ(Real("tileset_get_name", {R(0)}), -1);  // no background built-in registered yet
    // The lambda answers argc * 100 plus its first argument, so the 107 below shows that
    // tileset_get_name forwarded exactly one argument, the 7. tileset_get_uvs still answers -1.
    Code_RegisterBuiltin("background_get_name", [](SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
        result.SetReal(argc * 100 + KLGI32(args, 0));
    }, 1);
    EXPECT_EQ(Real("tileset_get_name", {R(7)}), 107);
    EXPECT_EQ(Real("tileset_get_uvs", {R(7)}), -1);
}

// ---- argument counts and defaults ----------------------------------------------------------

TEST_F(LayerBuiltins, AWrongArgumentCountReportsTheTextAndAnswersTheDefault) {
    // Each built-in is called with argc zeros; result is the default it answers and text the exact
    // error text. Texts vary by built-in: some quote their name, tile_get_index reports under
    // tilemap_tile_get_index, and tilemap_set ends with a newline.
    struct SCase {
        const char* name;
        int argc;
        double result;  // NaN: an array, checked apart
        const char* text;
    } const cases[] = {
        {"layer_get_id", 0, -1, "layer_get_id() - wrong number of arguments"},
        {"layer_get_depth", 2, -1, "layer_get_depth() - wrong number of arguments"},
        {"layer_create", 0, -1, "layer_create() - must have at least 1 argument"},
        {"layer_destroy_instances", 2, -1, "layer_destroy_instances() - takes one argument"},
        {"layer_get_visible", 0, 0, "layer_get_visible() - wrong number of arguments"},
        {"layer_exists", 0, 0, "layer_exists() - wrong number of arguments"},
        {"layer_get_all", 1, -1, "layer_get_all() - doesn't take any arguments"},
        {"layer_get_name", 0, -1, "layer_get_name() - takes a layer name or ID"},
        {"layer_depth", 1, -1, "layer_depth() - wrong number of parameters"},
        {"layer_element_move", 1, -1, "layer_element_move() - takes two parameters"},
        {"instance_activate_layer", 0, 0, "instance_activate_layer() - wrong number of arguments"},
        {"layer_background_exists", 1, 0, "layer_background_exists() - wrong number of arguments"},
        {"layer_background_change", 1, -1, "layer_background_sprite() - wrong number of arguments"},
        {"layer_background_get_alpha", 2, -1, "layer_background_get_alpha() - wrong number of arguments"},
        {"layer_sprite_exists", 3, 0, "layer_sprite_exists() - wrong number of arguments"},
        {"layer_sprite_get_alpha", 0, -1, "layer_sprite_get_alpha() - wrong number of arguments"},
        {"layer_tile_exists", 3, 0, "layer_tile_exists() - takes one or two parameters"},
        {"layer_tile_create", 7, -1, "layer_tile_create() - wrong number of arguments"},
        {"layer_tile_x", 1, -1, "\"layer_tile_x\"() - wrong number of arguments"},
        {"layer_tile_get_visible", 2, 0, "\"layer_tile_get_visible\"() - wrong number of arguments"},
        {"layer_instance_get_instance", 0, -4, "layer_instance_get_instance() - wrong number of arguments"},
        {"tilemap_set", 3, 0, "tilemap_set() - wrong number of arguments\n"},
        {"tilemap_get", 2, -1, "tilemap_get() - wrong number of arguments"},
        {"tile_get_index", 2, -1, "tilemap_tile_get_index() - wrong number of arguments"},
        {"tile_set_flip", 1, -1, "tile_set_flip() - wrong number of arguments"},
    };
    // Error capture is reset each round so each text is compared alone.
    for (const SCase& c : cases) {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        std::vector<SValue> args(size_t(c.argc), R(0));
        const SValue r = CallBuiltinNamed(c.name, args);
        EXPECT_EQ(r.Kind() == VALUE_BOOL ? r.real : r.real, c.result) << c.name;
        EXPECT_EQ(LastErrorText(), c.text) << c.name;
        EXPECT_EQ(Run_PendingRoom, ROOM_NONE) << c.name;  // not fatal
    }
    ResetErrorRoad();
    g_ErrorDialogsOn = false;
    // layer_get_id_at_depth answers an array even on error, holding only -1, so it is checked
    // apart from the table.
    const SValue r = CallBuiltinNamed("layer_get_id_at_depth", {});
    EXPECT_EQ(ArrayOf(r), (std::vector<double>{-1}));
    EXPECT_EQ(LastErrorText(), "layer_get_id_at_depth() - takes a single argument");
}

// With no current room, creating answers -1, lookups answer -1 and getters answer their defaults
// (1 for visibility and scale). Only layer_get_element_type prints, saying the room is invalid.
// Once the fixture's room is current again it still has no layers, so nothing was created into it.
TEST_F(LayerBuiltins, WithoutAnyRoomEveryBuiltInAnswersItsDefaultAndNoLayerIsMade) {
    Room_SetCurrent(nullptr);
    EXPECT_EQ(Real("layer_create", {R(10), S("Lost")}), -1);
    EXPECT_EQ(Real("layer_get_id", {S("Lost")}), -1);
    EXPECT_EQ(Real("layer_get_all", {}), -1);
    EXPECT_EQ(ArrayOf(CallBuiltinNamed("layer_get_id_at_depth", {R(10)})), (std::vector<double>{-1}));
    EXPECT_EQ(Real("layer_sprite_create", {R(1), R(0), R(0), R(0)}), -1);
    EXPECT_EQ(Real("layer_background_get_visible", {R(0)}), 1);
    EXPECT_EQ(Real("layer_tile_get_xscale", {R(0)}), 1);
    LogLines log;
    EXPECT_EQ(Real("layer_get_element_type", {R(0)}), -1);
    EXPECT_EQ(log.Count("layer_get_element_type() - room is invalid"), 1);
    Room_SetCurrent(room.get());
    EXPECT_EQ(room->m_layerCount, 0);
}

// ---- layers ---------------------------------------------------------------------------------

TEST_F(LayerBuiltins, LayersAreFoundByNameWithoutCaseFirstInDepthOrderOrById) {
    // Two layers whose names differ only in case. Name lookup ignores case and answers the first
    // in depth order, the one at -10 ahead of the one at 100.
    const double back = Real("layer_create", {R(100), S("background")});
    const double front = Real("layer_create", {R(-10), S("BACKGROUND")});
    EXPECT_EQ(Real("layer_get_id", {S("Background")}), front);
    EXPECT_EQ(Real("layer_get_depth", {S("background")}), -10);
    EXPECT_EQ(Real("layer_get_depth", {R(back)}), 100);
    EXPECT_EQ(Real("layer_get_depth", {R(back + 0.9)}), 100);  // ids truncate
    EXPECT_EQ(Real("layer_get_id", {S("none")}), -1);
    EXPECT_EQ(Real("layer_exists", {S("none")}), 0);
    EXPECT_EQ(Real("layer_exists", {R(back)}), 1);
    // The name comes back as stored, not as searched.
    EXPECT_EQ(TextOf(CallBuiltinNamed("layer_get_name", {R(back)})), "background");

    // LogLines collects what the built-ins print from here on. layer_get_depth reports a missing
    // layer, while layer_get_x (answering 0) and layer_get_script_begin (answering -1) print
    // nothing.
    LogLines log;
    EXPECT_EQ(Real("layer_get_depth", {S("none")}), -1);
    EXPECT_EQ(log.Count("layer_get_depth() - layer not found in current room"), 1);
    EXPECT_EQ(Real("layer_get_x", {S("none")}), 0);
    EXPECT_EQ(Real("layer_get_script_begin", {S("none")}), -1);
    EXPECT_EQ(log.Lines().size(), 1u);  // the silent ones print nothing
}

TEST_F(LayerBuiltins, LayerFieldsAreSetAndReadSilentlyAndScriptsMakeTheScriptInstance) {
    // One layer named L. The setters reach it by the name l, through the case-blind lookup, and
    // the getters reach it by id.
    const double layer = Real("layer_create", {R(0), S("L")});
    struct SCase {
        const char* setter;
        const char* getter;
        double value;
        double missing;  // the getter's answer for a missing layer
    } const cases[] = {
        {"layer_x", "layer_get_x", 2.5, 0},
        {"layer_y", "layer_get_y", -7, 0},
        {"layer_hspeed", "layer_get_hspeed", 0.25, 0},
        {"layer_vspeed", "layer_get_vspeed", 3, 0},
        {"layer_shader", "layer_get_shader", 4, -1},
        {"layer_script_begin", "layer_get_script_begin", 5, -1},
        {"layer_script_end", "layer_get_script_end", 6, -1},
        {"layer_set_visible", "layer_get_visible", 0, 0},
    };
    LogLines log;
    for (const SCase& c : cases) {
        // Every setter answers -1. layer + 1 is an id no layer has, so the getter gives its
        // missing-layer default from the table.
        EXPECT_EQ(Real(c.setter, {S("l"), R(c.value)}), -1) << c.setter;
        EXPECT_EQ(Real(c.getter, {R(layer)}), c.value) << c.getter;
        EXPECT_EQ(Real(c.getter, {R(layer + 1)}), c.missing) << c.getter;
    }
    // Of all the getters, only layer_get_visible prints when the layer is missing.
    EXPECT_EQ(log.Count("layer_get_visible() - could not find specified layer in current room"), 1);
    EXPECT_EQ(log.Lines().size(), 1u);
    // Setting a begin or end script leaves a spare instance in Layer_SpareInstance; the room's
    // runtime layer data is cleaned afterwards.
    EXPECT_NE(Layer_SpareInstance, nullptr);
    CLayerManager::CleanRoomLayerRuntimeData(room.get());
}

TEST_F(LayerBuiltins, CreateNamesANamelessLayerAfterItsIdAndListsInCreationOrder) {
    // A named layer made by the built-in, and a dynamic layer at the same depth added directly,
    // which the depth and all-layer lists must leave out.
    const double old = Real("layer_create", {R(100), S("Old")});
    CLayer* dynamic = CLayerManager::AddDynamicLayer(room.get(), 100);
    double a = -1;
    while ((a = Real("layer_create", {R(100)})) < 31) ASSERT_GE(a, 0);
    ASSERT_EQ(a, 31);
    // A layer made without a name is named after its id in hexadecimal: 31 is 1f.
    EXPECT_EQ(TextOf(CallBuiltinNamed("layer_get_name", {R(31)})), "_layer_1f");
    const double b = Real("layer_create", {R(100)});
    // At depth 100 the layers come in creation order: Old first, then the nameless ones ending
    // with 31, then b, and never the dynamic layer. layer_get_all gives the same list because
    // every layer here shares depth 100.
    const std::vector<double> atDepth = ArrayOf(CallBuiltinNamed("layer_get_id_at_depth", {R(100)}));
    ASSERT_GE(atDepth.size(), 3u);
    EXPECT_EQ(atDepth.front(), old);
    EXPECT_EQ(atDepth[atDepth.size() - 2], a);
    EXPECT_EQ(atDepth.back(), b);
    for (double id : atDepth) EXPECT_NE(id, dynamic->m_id);
    const std::vector<double> all = ArrayOf(CallBuiltinNamed("layer_get_all", {}));
    EXPECT_EQ(all, atDepth);
    // A depth no layer has answers an array holding only -1.
    EXPECT_EQ(ArrayOf(CallBuiltinNamed("layer_get_id_at_depth", {R(55)})), (std::vector<double>{-1}));
}

TEST_F(LayerBuiltins, LayerDepthGoesBeforeEqualDepthsWhenLoweredAfterWhenRaised) {
    // Moving from depth 0 up to 100 puts the moved layer after the layer already at 100. Moving
    // from 200 down to 100 puts it before.
    const double at100 = Real("layer_create", {R(100), S("at100")});
    const double moving = Real("layer_create", {R(0), S("moving")});
    Real("layer_depth", {R(moving), R(100)});
    EXPECT_EQ(ArrayOf(CallBuiltinNamed("layer_get_all", {})), (std::vector<double>{at100, moving}));
    Real("layer_depth", {R(moving), R(200)});
    Real("layer_depth", {R(moving), R(100)});
    EXPECT_EQ(ArrayOf(CallBuiltinNamed("layer_get_all", {})), (std::vector<double>{moving, at100}));
}

TEST_F(LayerBuiltins, ForcedDrawDepthIsClampedAndTheTargetRoomMayNameNoRoom) {
    // The forced depth is clamped to ±16000: 20000 reads back as 16000 and -20000 as -16000.
    // Turning forcing off with 0 still stores the clamped depth.
    CallBuiltinNamed("layer_force_draw_depth", {R(1), R(20000)});
    EXPECT_EQ(Real("layer_is_draw_depth_forced", {}), 1);
    EXPECT_EQ(Real("layer_get_forced_depth", {}), 16000);
    CallBuiltinNamed("layer_force_draw_depth", {R(0), R(-20000)});
    EXPECT_EQ(Real("layer_is_draw_depth_forced", {}), 0);
    EXPECT_EQ(Real("layer_get_forced_depth", {}), -16000);

    // Room 999 does not exist. The target is stored and read back, but layer_create still makes
    // its layer in the running room.
    CallBuiltinNamed("layer_set_target_room", {R(999)});
    EXPECT_EQ(Real("layer_get_target_room", {}), 999);
    const double id = Real("layer_create", {R(5), S("Here")});
    EXPECT_NE(CLayerManager::GetLayerFromID(room.get(), int32_t(id)), nullptr);
    CallBuiltinNamed("layer_reset_target_room", {});
    EXPECT_EQ(Real("layer_get_target_room", {}), -1);
}

TEST_F(LayerBuiltins, ATargetRoomChangesTheStoredDefinitionNotTheRunningRoom) {
    // Room_Init and Room_Add give a stored room definition to target.
    Room_Init();
    const int32_t stored = Room_Add();
    CallBuiltinNamed("layer_set_target_room", {R(stored)});
    // The layer and its sprite element go into the stored room, and layer_get_all also reads the
    // stored room while it is targeted.
    const double id = Real("layer_create", {R(7), S("Later")});
    const double sprite = Real("layer_sprite_create", {R(id), R(1), R(2), R(3)});
    EXPECT_EQ(ArrayOf(CallBuiltinNamed("layer_get_all", {})), (std::vector<double>{id}));
    CLayer* layer = CLayerManager::GetLayerFromID(Room_Get(stored), int32_t(id));
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->m_elements.first, nullptr);
    EXPECT_FALSE(layer->m_elements.first->initialised);  // set up when the room is entered
    CallBuiltinNamed("layer_reset_target_room", {});
    // After reset the running room has no layers and the sprite's id is unknown there, so its x
    // answers the default 0.
    EXPECT_EQ(room->m_layerCount, 0);
    EXPECT_EQ(Real("layer_sprite_get_x", {R(sprite)}), 0);  // not in the running room
    Room_FreeAll();
}

TEST_F(LayerBuiltins, DestroyingAStoredRoomsLayerLeavesTheRunningRoomsInstanceOfTheSameIdAlive) {
    // An instance live in the running room, whose id is also placed in the stored room.
    const int32_t object = world.AddObject("obj");
    CInstance* live = room->AddInstanceAtDepth(0, object, 0, 0);
    Room_Init();
    const int32_t stored = Room_Add();
    CallBuiltinNamed("layer_set_target_room", {R(stored)});
    // Both destroy built-ins are tried on a stored-room layer whose instance element carries the
    // live instance's id. Neither may delete the running room's instance or remove it from the id
    // map.
    for (const char* destroy : {"layer_destroy_instances", "layer_destroy"}) {
        const double layer = Real("layer_create", {R(0), S("Stored")});
        CallBuiltinNamed("layer_add_instance", {R(layer), R(live->id)});  // an element holding the id only
        EXPECT_EQ(CLayerManager::GetLayerFromID(Room_Get(stored), int32_t(layer))->m_elements.count, 1);
        CallBuiltinNamed(destroy, {R(layer)});
        EXPECT_FALSE(live->flags & INSTANCE_DELETED) << destroy;
        EXPECT_EQ(Instance_IdMap.Find(live->id), live) << destroy;
        // The layer is destroyed each round, so the next round starts from a new layer.
        CallBuiltinNamed("layer_destroy", {R(layer)});
    }
    CallBuiltinNamed("layer_reset_target_room", {});
    Room_FreeAll();
}

// ---- background and sprite elements ----------------------------------------------------------

TEST_F(LayerBuiltins, ElementsCarryTheirCreationValuesAndMissingOnesTheirDefaults) {
    const double layer = Real("layer_create", {R(0), S("L")});
    // A background element with sprite 4 on layer L, and a sprite element at 10, 20 with sprite 6,
    // made through the layer's name in lower case.
    const double bg = Real("layer_background_create", {R(layer), R(4)});
    const double sp = Real("layer_sprite_create", {S("l"), R(10), R(20), R(6)});
    // Element 999 does not exist. Blend defaults differ: a background answers -1 and a sprite
    // 4294967295, all 32 bits set read as unsigned. Missing elements answer 0 for blend, 1 for
    // visibility and scale, and -1 for sprite and index. A getter used on the other kind gives its
    // missing default, as the last two rows show.
    struct SCase {
        const char* getter;
        double element;  // -1: a missing element
        double value;
    } const cases[] = {
        {"layer_background_get_blend", bg, -1},   {"layer_sprite_get_blend", sp, 4294967295.0},
        {"layer_background_get_sprite", bg, 4},   {"layer_background_get_visible", bg, 1},
        {"layer_background_get_xscale", bg, 1},   {"layer_background_get_speed", bg, 1},
        {"layer_background_get_alpha", bg, 1},    {"layer_sprite_get_sprite", sp, 6},
        {"layer_sprite_get_x", sp, 10},           {"layer_sprite_get_y", sp, 20},
        {"layer_sprite_get_speed", sp, 1},        {"layer_sprite_get_index", sp, 0},
        {"layer_background_get_visible", 999, 1}, {"layer_background_get_index", 999, -1},
        {"layer_background_get_blend", 999, 0},   {"layer_background_get_sprite", 999, -1},
        {"layer_sprite_get_index", 999, -1},      {"layer_sprite_get_x", 999, 0},
        {"layer_sprite_get_xscale", 999, 1},      {"layer_sprite_get_blend", 999, 0},
        {"layer_background_get_xscale", sp, 1},   {"layer_sprite_get_sprite", bg, -1},
    };
    for (const SCase& c : cases) EXPECT_EQ(Real(c.getter, {R(c.element)}), c.value) << c.getter << " " << c.element;

    // Setters act on their own kind only.
    CallBuiltinNamed("layer_background_xscale", {R(sp), R(3)});
    // The background setter used on the sprite element leaves its scale at 1.
    EXPECT_EQ(Real("layer_sprite_get_xscale", {R(sp)}), 1);
    CallBuiltinNamed("layer_background_visible", {R(bg), R(0)});
    EXPECT_EQ(Real("layer_background_get_visible", {R(bg)}), 0);
    // layer_background_change sets the same field as layer_background_sprite.
    CallBuiltinNamed("layer_background_change", {R(bg), R(9)});
    EXPECT_EQ(Real("layer_background_get_sprite", {R(bg)}), 9);
    CallBuiltinNamed("layer_sprite_blend", {R(sp), R(255)});
    EXPECT_EQ(Real("layer_sprite_get_blend", {R(sp)}), 255);
    // exists also checks the kind: a sprite id on the right layer answers 0 for background.
    EXPECT_EQ(Real("layer_background_exists", {R(layer), R(bg)}), 1);
    EXPECT_EQ(Real("layer_background_exists", {R(layer), R(sp)}), 0);
    EXPECT_EQ(Real("layer_sprite_exists", {S("L"), R(sp)}), 1);
    // Type 1 is a background element; the element's layer answers its layer id.
    EXPECT_EQ(Real("layer_get_element_type", {R(bg)}), 1);
    EXPECT_EQ(Real("layer_get_element_layer", {R(sp)}), layer);
    EXPECT_EQ(ArrayOf(CallBuiltinNamed("layer_get_all_elements", {R(layer)})).size(), 2u);
    // Made elements have no name: the background is not found by its layer's name.
    EXPECT_EQ(Real("layer_background_get_id", {R(layer)}), -1);
}

TEST_F(LayerBuiltins, FindingByNameStopsAtTheFirstElementOfThatName) {
    // A layer Sky with a background named sky and a sprite named Sky, added directly. The
    // background gets a zeroed data block before it is added.
    CLayer* layer = CLayerManager::AddLayer(room.get(), 0, "Sky");
    auto* bg = static_cast<SLayerBackgroundElement*>(CLayerManager::AllocElement(eLayerElement_Background));
    bg->data = static_cast<SLayerBackgroundData*>(VN_AllocClear(sizeof(SLayerBackgroundData)));
    bg->name = "sky";
    auto* sp = static_cast<SLayerSpriteElement*>(CLayerManager::AllocElement(eLayerElement_Sprite));
    sp->name = "Sky";
    CLayerManager::AddElement(room.get(), layer, sp, true);
    CLayerManager::AddElement(room.get(), layer, bg, true);  // goes first: elements are inserted, not appended
    // Name lookup ignores case and stops at the first element with that name, whatever its kind.
    // The background finds itself. The sprite lookup (layer name, then element name) meets the
    // background first and answers -1, and no tilemap is found.
    EXPECT_EQ(Real("layer_background_get_id", {S("sky")}), bg->id);
    EXPECT_EQ(Real("layer_sprite_get_id", {S("sky"), S("SKY")}), -1);  // the first "sky" is the background
    EXPECT_EQ(Real("layer_tilemap_get_id", {S("sky")}), -1);
}

TEST_F(LayerBuiltins, DestroyingTheLastElementOfADynamicLayerRemovesTheLayer) {
    // A dynamic layer holding only a sprite disappears when that sprite is destroyed;
    // layer_sprite_destroy answers -1.
    CLayer* dynamic = CLayerManager::AddDynamicLayer(room.get(), 40);
    const int32_t dynamicID = dynamic->m_id;
    const double sp = Real("layer_sprite_create", {R(dynamicID), R(0), R(0), R(0)});
    const double kept = Real("layer_create", {R(50), S("Kept")});
    // The tile arguments are layer, x, y, sprite, then the region's left, top, width and height.
    const double tile = Real("layer_tile_create", {R(kept), R(0), R(0), R(1), R(0), R(0), R(8), R(8)});
    EXPECT_EQ(Real("layer_sprite_destroy", {R(sp)}), -1);
    EXPECT_EQ(CLayerManager::GetLayerFromID(room.get(), dynamicID), nullptr);
    CallBuiltinNamed("layer_background_destroy", {R(tile)});  // any kind
    EXPECT_EQ(Real("layer_tile_exists", {R(tile)}), 0);
    EXPECT_EQ(Real("layer_exists", {R(kept)}), 1);  // not dynamic: stays empty
}

// ---- tile elements --------------------------------------------------------------------------

TEST_F(LayerBuiltins, TileElementsAreInsertedAndAnswerTheirFieldsOrDefaults) {
    const double layer = Real("layer_create", {R(0), S("Tiles")});
    // Layer, x 1.5, y 2, sprite 3 and region 4, 5, 6, 7. The sprite created between the two tiles
    // gets a scale of 3, which no tile getter may report.
    const double first = Real("layer_tile_create", {R(layer), R(1.5), R(2), R(3), R(4), R(5), R(6), R(7)});
    const double sp = Real("layer_sprite_create", {R(layer), R(0), R(0), R(0)});
    CallBuiltinNamed("layer_sprite_xscale", {R(sp), R(3)});
    const double second = Real("layer_tile_create", {R(layer), R(0), R(0), R(0), R(0), R(0), R(1), R(1)});
    // Each new element goes to the front, so the list runs newest first.
    EXPECT_EQ(ArrayOf(CallBuiltinNamed("layer_get_all_elements", {R(layer)})), (std::vector<double>{second, sp, first}));
    // Type 7 is a tile element, whose default blend is 4294967295.
    EXPECT_EQ(Real("layer_get_element_type", {R(first)}), 7);
    EXPECT_EQ(Real("layer_tile_get_x", {R(first)}), 1.5);
    EXPECT_EQ(Real("layer_tile_get_sprite", {R(first)}), 3);
    EXPECT_EQ(Real("layer_tile_get_visible", {R(first)}), 1);
    EXPECT_EQ(Real("layer_tile_get_blend", {R(first)}), 4294967295.0);
    EXPECT_EQ(ArrayOf(CallBuiltinNamed("layer_tile_get_region", {R(first)})), (std::vector<double>{4, 5, 6, 7}));
    CallBuiltinNamed("layer_tile_region", {R(first), R(10), R(11), R(12), R(13)});
    EXPECT_EQ(ArrayOf(CallBuiltinNamed("layer_tile_get_region", {R(first)})), (std::vector<double>{10, 11, 12, 13}));
    // A blend of -1 is stored in 32 bits and read back unsigned.
    CallBuiltinNamed("layer_tile_blend", {R(first), R(-1)});
    EXPECT_EQ(Real("layer_tile_get_blend", {R(first)}), 4294967295.0);
    // 0.25 turns visibility on: only 0 turns it off.
    CallBuiltinNamed("layer_tile_visible", {R(first), R(0.25)});
    EXPECT_EQ(Real("layer_tile_get_visible", {R(first)}), 1);  // any value other than 0
    CallBuiltinNamed("layer_tile_visible", {R(first), R(0)});
    EXPECT_EQ(Real("layer_tile_get_visible", {R(first)}), 0);

    // A sprite element is no tile: its scale is not answered, but it exists.
    EXPECT_EQ(Real("layer_tile_get_xscale", {R(sp)}), 1);
    // With one argument, any element with the id counts. With a layer given, it must also be a
    // tile on that layer.
    EXPECT_EQ(Real("layer_tile_exists", {R(sp)}), 1);
    EXPECT_EQ(Real("layer_tile_exists", {R(layer), R(sp)}), 0);
    EXPECT_EQ(Real("layer_tile_exists", {R(layer), R(first)}), 1);
    // A missing tile answers alpha 0, a non-tile's region answers -1, and an instance query on a
    // tile answers -4.
    EXPECT_EQ(Real("layer_tile_get_alpha", {R(999)}), 0);
    EXPECT_EQ(Real("layer_tile_get_region", {R(sp)}), -1);
    EXPECT_EQ(Real("layer_instance_get_instance", {R(first)}), -4);

    LogLines log;
    // An unknown layer name is reported by a print, not as an error.
    EXPECT_EQ(Real("layer_tile_create", {S("none"), R(0), R(0), R(0), R(0), R(0), R(1), R(1)}), -1);
    EXPECT_EQ(log.Count("layer_tile_create() - could not find specified layer in current room"), 1);
}

// ---- instances on layers --------------------------------------------------------------------

TEST_F(LayerBuiltins, InstancesMoveBetweenLayersAndAreFoundByIdOrObject) {
    // child derives from parent, and loner is unrelated. The instance starts at depth 30 and takes
    // the layer's depth 10 when added.
    const int32_t parent = world.AddObject("parent");
    const int32_t child = world.AddObject("child", parent);
    const int32_t loner = world.AddObject("loner");
    CInstance* a = room->AddInstanceAtDepth(30, child, 0, 0);
    const double layer = Real("layer_create", {R(10), S("Actors")});
    CallBuiltinNamed("layer_add_instance", {R(layer), R(a->id)});
    EXPECT_EQ(a->layerId, int32_t(layer));
    EXPECT_EQ(a->depth, 10.0f);
    // layer_has_instance takes an instance id or an object. An instance of child matches both
    // child and its parent, while loner and a different layer answer -1.
    EXPECT_EQ(Real("layer_has_instance", {R(layer), R(a->id)}), 1);
    EXPECT_EQ(Real("layer_has_instance", {R(layer), R(parent)}), 1);
    EXPECT_EQ(Real("layer_has_instance", {R(layer), R(loner)}), -1);
    const double other = Real("layer_create", {R(20), S("Other")});
    EXPECT_EQ(Real("layer_has_instance", {R(other), R(a->id)}), -1);
    // The instance's element is the layer's first element; its id leads back to the instance.
    const double element = CLayerManager::GetLayerFromID(room.get(), int32_t(layer))->m_elements.first->id;
    EXPECT_EQ(Real("layer_instance_get_instance", {R(element)}), a->id);

    LogLines log;
    // A missing instance is an error when adding and a print when asking.
    CallBuiltinNamed("layer_add_instance", {R(layer), R(999999)});
    EXPECT_EQ(LastErrorText(), "layer_add_instance() - could not find specified instance");
    EXPECT_EQ(Real("layer_has_instance", {R(layer), R(999999)}), -1);
    EXPECT_EQ(log.Count("layer_has_instance() - could not find specified instance"), 1);

    // layer_depth carries the instance along and queues it once.
    Run_DepthChangedList.Clear();
    // Two depth changes in a row move the instance to 16 but put it on the depth-changed list only
    // once.
    CallBuiltinNamed("layer_depth", {R(layer), R(15)});
    CallBuiltinNamed("layer_depth", {R(layer), R(16)});
    EXPECT_EQ(a->depth, 16.0f);
    EXPECT_EQ(Run_DepthChangedList.count, 1);
    Run_DepthChangedList.Clear();

    // Moving the element carries the instance's layer but not its depth.
    CallBuiltinNamed("layer_element_move", {R(element), R(other)});
    // Layer Other is at 20, yet the instance keeps depth 16.
    EXPECT_EQ(a->layerId, int32_t(other));
    EXPECT_EQ(a->depth, 16.0f);
    EXPECT_EQ(Real("layer_has_instance", {R(other), R(a->id)}), 1);
    EXPECT_EQ(Real("layer_get_element_layer", {R(element)}), other);
}

TEST_F(LayerBuiltins, AddingAnInstanceToTheDynamicLayerItAloneHoldsKeepsItThere) {
    // An instance added at depth 30 lands on a dynamic layer that holds it alone. Adding it to
    // that same layer must not let the layer empty out and be removed: the layer stays with one
    // element, and no error is raised.
    const int32_t object = world.AddObject("obj");
    CInstance* a = room->AddInstanceAtDepth(30, object, 0, 0);
    const int32_t dynamicID = a->layerId;
    CLayer* dynamic = CLayerManager::GetLayerFromID(room.get(), dynamicID);
    ASSERT_NE(dynamic, nullptr);
    ASSERT_TRUE(dynamic->m_dynamic);
    CallBuiltinNamed("layer_add_instance", {R(dynamicID), R(a->id)});
    EXPECT_EQ(CLayerManager::GetLayerFromID(room.get(), dynamicID), dynamic);
    EXPECT_EQ(a->layerId, dynamicID);
    EXPECT_TRUE(a->flags & INSTANCE_ON_LAYER);
    EXPECT_EQ(dynamic->m_elements.count, 1);
    EXPECT_EQ(LastErrorText(), "");
}

// Three instances on one layer, all deactivated: each is flagged and queued once, giving three
// pending activations.
TEST_F(LayerBuiltins, ActivationWalksFromTheEndDeactivationFromTheStart) {
    const int32_t object = world.AddObject("obj");
    const double layer = Real("layer_create", {R(0), S("L")});
    std::vector<CInstance*> made;
    for (int n = 0; n < 3; ++n) made.push_back(room->AddInstanceToLayer(CLayerManager::GetLayerFromID(room.get(), int32_t(layer)), object, 0, 0));
    Run_PendingActivations.Clear();
    EXPECT_EQ(Real("instance_deactivate_layer", {R(layer)}), 0);
    for (CInstance* i : made) EXPECT_TRUE(i->flags & INSTANCE_DEACTIVATED);
    EXPECT_EQ(Run_PendingActivations.count, 3);
    Run_PendingActivations.Clear();
    // Active instance last in the list: activation stops there at once.
    made[0]->SetDeactivated(false);
    CLayer* l = CLayerManager::GetLayerFromID(room.get(), int32_t(layer));
    SLayerElement* e = room->m_instanceElementLookup.Find(made[0]->id);
    // Put it at the end by hand, as it would be if it were the last placed.
    if (l->m_elements.last != e) {
        // The instance's element is taken out, and a new one for the same instance is inserted at
        // the end. 9999 is only an element id that no other element uses.
        CLayerManager::RemoveElementFromLayer(room.get(), l, e, false);
        auto* again = static_cast<SLayerInstanceElement*>(CLayerManager::AllocElement(eLayerElement_Instance));
        again->instanceID = made[0]->id;
        again->instance = made[0];
        again->id = 9999;
        CLayerManager::InsertElement(room.get(), l, again, true);
    }
    // Activation walks from the last element and stops at the first instance already active, so
    // nothing is queued and made[1] stays deactivated.
    CallBuiltinNamed("instance_activate_layer", {R(layer)});
    EXPECT_EQ(Run_PendingActivations.count, 0);
    EXPECT_TRUE(made[1]->flags & INSTANCE_DEACTIVATED);
    Run_PendingActivations.Clear();
}

TEST_F(LayerBuiltins, DestroyInstancesEmptiesTheLayerOfInstancesOnly) {
    // Two instances placed around a sprite element. Destroying instances flags both as deleted and
    // leaves the sprite as the only element.
    const int32_t object = world.AddObject("obj");
    const double layer = Real("layer_create", {R(0), S("L")});
    CLayer* l = CLayerManager::GetLayerFromID(room.get(), int32_t(layer));
    CInstance* a = room->AddInstanceToLayer(l, object, 0, 0);
    const double sp = Real("layer_sprite_create", {R(layer), R(0), R(0), R(0)});
    CInstance* b = room->AddInstanceToLayer(l, object, 0, 0);
    CallBuiltinNamed("layer_destroy_instances", {R(layer)});
    EXPECT_TRUE(a->flags & INSTANCE_DELETED);
    EXPECT_TRUE(b->flags & INSTANCE_DELETED);
    EXPECT_EQ(ArrayOf(CallBuiltinNamed("layer_get_all_elements", {R(layer)})), (std::vector<double>{sp}));
}

// ---- tilemaps -------------------------------------------------------------------------------

namespace {

// A tile set of 16 x 16 tiles: background 0 with tileCount tiles, in a store
// loaded from the archive writer.
struct TileSetStore {
    // An archive with one background, tiles, whose tile set lists tileCount tiles with ids 0 to
    // tileCount - 1. The store loads it as background 0 and frees all backgrounds when destroyed,
    // so tile set 0 exists for as long as the store lives.
    ArchiveWriter writer;
    std::unique_ptr<FixtureArchive> archive;
    explicit TileSetStore(int tileCount) {
        BackgroundDef b;
        b.name = "tiles";
        TileSetDef t;
        t.tileCount = tileCount;
        for (int i = 0; i < tileCount; ++i) t.tileIds.push_back(uint32_t(i));
        b.tiles = t;
        writer.AddBackground(b);
        writer.UseListChunk("BGND");
        archive = std::make_unique<FixtureArchive>(writer);
        EXPECT_TRUE(Background_Load(archive->Chunk("BGND")));
    }
    ~TileSetStore() { Background_Free(); }
};

}  // namespace

TEST_F(LayerBuiltins, TilemapWritesCheckTheMaskedIndexAndStoreTheWordUnmasked) {
    TileSetStore tiles(4);
    const double layer = Real("layer_create", {R(0), S("Map")});
    // Layer, x 0, y 0, tile set 0, width 3, height 2.
    const double map = Real("layer_tilemap_create", {R(layer), R(0), R(0), R(0), R(3), R(2)});
    EXPECT_EQ(Real("tilemap_get_width", {R(map)}), 3);
    EXPECT_EQ(Real("tilemap_get_tile_width", {R(map)}), 16);
    LogLines log;
    // data is the word written at cell x, y; written says whether tilemap_set answers non-zero.
    struct SCase {
        double data, x, y;
        bool written;
    } const cases[] = {
        {3, 0, 0, true},
        {4, 1, 0, false},                 // the tile set has 4 tiles
        {double(0x20000003), 2, 1, true},  // flag bits pass
        {1, 3, 0, false},                  // outside: refused silently
        {1, 0, -1, false},
        {1, 0, 2, false},
    };
    for (const SCase& c : cases) {
        const SValue r = CallBuiltinNamed("tilemap_set", {R(map), R(c.data), R(c.x), R(c.y)});
        EXPECT_EQ(r.real != 0, c.written) << c.data << " at " << c.x << "," << c.y;
    }
    // Only the out-of-range index prints; cells outside the map are refused silently.
    EXPECT_EQ(log.Count("tilemap_set() - tile index outside tile set size"), 1);
    // The word is stored with its flag bits, not masked.
    EXPECT_EQ(Real("tilemap_get", {R(map), R(2), R(1)}), double(0x20000003));
    // Reading outside the map answers -1.
    EXPECT_EQ(Real("tilemap_get", {R(map), R(3), R(0)}), -1);
    // With the global mask 0 every index passes and the word is kept whole.
    CallBuiltinNamed("tilemap_set_global_mask", {R(0)});
    EXPECT_EQ(Real("tilemap_get_global_mask", {}), 0);
    EXPECT_NE(CallBuiltinNamed("tilemap_set", {R(map), R(99), R(1), R(1)}).real, 0);
    EXPECT_EQ(Real("tilemap_get", {R(map), R(1), R(1)}), 99);
    // The mask 0x7FFFFFFF is put back as the global mask.
    CallBuiltinNamed("tilemap_set_global_mask", {R(double(0x7FFFFFFF))});
    // The map's own mask counts too.
    CallBuiltinNamed("tilemap_set_mask", {R(map), R(1)});
    EXPECT_EQ(Real("tilemap_get_mask", {R(map)}), 1);
    EXPECT_NE(CallBuiltinNamed("tilemap_set", {R(map), R(6), R(0), R(1)}).real, 0);  // 6 & 1 = 0
    const size_t before = log.Lines().size();
    EXPECT_EQ(Real("tilemap_get", {R(map), R(3), R(0)}), -1);
    EXPECT_EQ(log.Lines().size(), before);  // outside: nothing printed
    // A sprite element is no tilemap: tilemap_get prints and answers -1.
    const double sprite = Real("layer_sprite_create", {R(layer), R(0), R(0), R(0)});
    EXPECT_EQ(Real("tilemap_get", {R(sprite), R(0), R(0)}), -1);
    EXPECT_EQ(log.Count("tilemap_get() - couldn't find specified tilemap"), 1);
    // Clearing writes 2 into every cell.
    CallBuiltinNamed("tilemap_clear", {R(map), R(2)});
    EXPECT_EQ(Real("tilemap_get", {R(map), R(2), R(1)}), 2);
}

TEST_F(LayerBuiltins, PositionsBecomeCellsInSinglePrecisionFromTheMapAndLayerOffsets) {
    // Eight tiles of 16 pixels. The layer moves to x 4 and the map sits at x 8, so column 0 starts
    // at 12. The map is 4 x 2 cells, covering x from 12 up to 76 and y from 0 up to 32.
    TileSetStore tiles(8);
    const double layer = Real("layer_create", {R(0), S("Map")});
    CallBuiltinNamed("layer_x", {R(layer), R(4)});
    const double map = Real("layer_tilemap_create", {R(layer), R(8), R(0), R(0), R(4), R(2)});
    // For x 27.9, (27.9 - 12) / 16 = 0.99 gives column 0, and y 31.9 gives row 1. x 28 is exactly
    // column 1 and 75.9 is column 3. 11.9, 76, y 32, y -0.01 and NaN fall outside and answer -1
    // for both.
    struct SCase {
        double x, y;
        double column, row;  // -1 outside
    } const cases[] = {
        {12, 0, 0, 0},   {11.9, 0, -1, -1}, {27.9, 31.9, 0, 1}, {28, 0, 1, 0},
        {75.9, 0, 3, 0}, {76, 0, -1, -1},   {12, 32, -1, -1},   {12, -0.01, -1, -1},
        {std::nan(""), 0, -1, -1},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(Real("tilemap_get_cell_x_at_pixel", {R(map), R(c.x), R(c.y)}), c.column) << c.x << "," << c.y;
        EXPECT_EQ(Real("tilemap_get_cell_y_at_pixel", {R(map), R(c.x), R(c.y)}), c.row) << c.x << "," << c.y;
    }
    // Pixel 75, 20 is cell 3, 1, so the word lands there and reads back by cell or by pixel.
    EXPECT_NE(CallBuiltinNamed("tilemap_set_at_pixel", {R(map), R(5), R(75), R(20)}).real, 0);
    EXPECT_EQ(Real("tilemap_get", {R(map), R(3), R(1)}), 5);
    EXPECT_EQ(Real("tilemap_get_at_pixel", {R(map), R(75), R(20)}), 5);
    EXPECT_EQ(Real("tilemap_get_at_pixel", {R(map), R(76), R(20)}), -1);
    LogLines log;
    // Index 8 is outside a set of eight tiles.
    EXPECT_EQ(CallBuiltinNamed("tilemap_set_at_pixel", {R(map), R(8), R(12), R(0)}).real, 0);
    EXPECT_EQ(log.Count("tilemap_set_at_pixel() - tile index outside tile set count"), 1);
    // A tile set that does not exist is an error for the pixel forms.
    CallBuiltinNamed("tilemap_tileset", {R(map), R(42)});
    EXPECT_EQ(Real("tilemap_get_at_pixel", {R(map), R(12), R(0)}), -1);
    EXPECT_EQ(LastErrorText(), "tilemap_get_at_pixel() - could not find tileset for this map");
    // The tile size also comes from the tile set, so it fails too while the map names set 42,
    // which does not exist.
    EXPECT_EQ(Real("tilemap_get_tile_height", {R(map)}), -1);
    EXPECT_EQ(LastErrorText(), "tilemap_get_tile_height() - could not find tileset for this map");
    // ... but tilemap_set keeps the word unchecked.
    EXPECT_NE(CallBuiltinNamed("tilemap_set", {R(map), R(1000), R(0), R(0)}).real, 0);
}

TEST_F(LayerBuiltins, ResizingKeepsTheSharedRectangleAndBadSizesMakeNoCells) {
    // A 4 x 3 map filled with 10 * y + x + 1, so row 0 holds 1 to 4.
    const double layer = Real("layer_create", {R(0), S("Map")});
    const double map = Real("layer_tilemap_create", {R(layer), R(0), R(0), R(0), R(4), R(3)});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) CallBuiltinNamed("tilemap_set", {R(map), R(10 * y + x + 1), R(x), R(y)});
    // A height of 0 leaves one row, and row 0 keeps its words.
    CallBuiltinNamed("tilemap_set_height", {R(map), R(0)});
    EXPECT_EQ(Real("tilemap_get_height", {R(map)}), 1);
    EXPECT_EQ(Real("tilemap_get", {R(map), R(3), R(0)}), 4);
    // Widening keeps the old cells in place and fills the new columns with 0.
    CallBuiltinNamed("tilemap_set_width", {R(map), R(6)});
    EXPECT_EQ(Real("tilemap_get", {R(map), R(1), R(0)}), 2);
    EXPECT_EQ(Real("tilemap_get", {R(map), R(5), R(0)}), 0);

    LogLines log;
    // A negative width, a negative height, and 100000 x 100000 each give a map with no cells.
    // Writes answer 0 and print, and reads answer -1 with the corrupted-element error.
    for (auto size : {std::pair<double, double>{-3, 4}, {4, -1}, {100000, 100000}}) {
        const double empty = Real("layer_tilemap_create", {R(layer), R(0), R(0), R(0), R(size.first), R(size.second)});
        ASSERT_GE(empty, 0);
        EXPECT_EQ(Real("tilemap_get_width", {R(empty)}) * Real("tilemap_get_height", {R(empty)}), 0);
        EXPECT_EQ(CallBuiltinNamed("tilemap_set", {R(empty), R(1), R(0), R(0)}).real, 0);
        EXPECT_EQ(Real("tilemap_get", {R(empty), R(0), R(0)}), -1);
        EXPECT_EQ(LastErrorText(), "tilemap_get() - tilemap element corrupted");
        // Resizing an empty map gives it cells.
        CallBuiltinNamed("tilemap_set_width", {R(empty), R(5)});
        // The new width 5 comes with height 1 and zeroed cells.
        EXPECT_EQ(Real("tilemap_get_width", {R(empty)}), 5);
        EXPECT_EQ(Real("tilemap_get_height", {R(empty)}), 1);
        EXPECT_EQ(Real("tilemap_get", {R(empty), R(4), R(0)}), 0);
    }
    // One print for each bad size.
    EXPECT_EQ(log.Count("tilemap_set() - tilemap is 0 by 0, not setting anything"), 3);
}

TEST_F(LayerBuiltins, TileWordsSplitIntoIndexAndFlagsAndComeBackSigned) {
    // 0x20000005 is index 5 with flip bit 0x20000000.
    const double flipped5 = double(0x20000005);
    // The cases show mirror as bit 0x10000000, flip as 0x20000000 and rotate as 0x40000000.
    // Setting the index keeps the flags, and an index wider than the index field is stored whole.
    // Rotate treats any value above 0.5 as on, and words come back as signed 32-bit values, so
    // 0x90000000 reads as -1879048192.
    struct SCase {
        const char* name;
        std::vector<double> args;
        double result;
    } const cases[] = {
        {"tile_set_index", {double(0x70000003), 9}, double(0x70000009)},
        {"tile_set_index", {0, double(0x80001)}, double(0x80001)},  // the index spills over
        {"tile_set_empty", {flipped5}, 536870912},
        {"tile_get_empty", {536870912}, 1},
        {"tile_get_empty", {flipped5}, 0},
        {"tile_set_rotate", {0, 0.5}, 0},
        {"tile_set_rotate", {0, 0.51}, double(0x40000000)},
        {"tile_set_flip", {flipped5, 0}, 5},
        {"tile_get_flip", {flipped5}, 1},
        {"tile_get_mirror", {flipped5}, 0},
        {"tile_get_index", {-2147483647.0}, 1},                   // bit 31 and index 1
        {"tile_set_mirror", {-2147483648.0, 1}, -1879048192.0},   // bit 31 stays: negative
        {"tile_get_rotate", {double(0x40000000)}, 1},
    };
    for (const SCase& c : cases) {
        std::vector<SValue> args;
        for (double a : c.args) args.push_back(R(a));
        EXPECT_EQ(CallBuiltinNamed(c.name, args).real, c.result) << c.name << " " << c.args[0];
    }
}

TEST_F(LayerBuiltins, ArchiveCellsAreCopiedBeforeAWriteSoTheArchiveKeepsTheOriginal) {
    // A room with one tilemap layer, Ground, of 2 x 2 cells holding 7, 8, 9, 10 on tile set 0, and
    // a four-tile background. Both are loaded from one archive.
    RoomDef r;
    r.name = "rm";
    RoomLayerDef map;
    map.name = "Ground";
    map.id = 3;
    map.type = 4;
    map.depth = 100;
    map.width = 2;
    map.height = 2;
    map.cells = {7, 8, 9, 10};
    map.tileset = 0;
    r.layers = {map};
    ArchiveWriter writer;
    BackgroundDef tiles;
    tiles.name = "tiles";
    tiles.tiles = TileSetDef{};
    tiles.tiles->tileCount = 4;
    tiles.tiles->tileIds = {0, 1, 2, 3};
    writer.AddBackground(tiles);
    writer.UseListChunk("BGND");
    writer.AddRoom(r);
    FixtureArchive archive(writer);
    ASSERT_TRUE(Background_Load(archive.Chunk("BGND")));
    Room_Init();
    ASSERT_TRUE(Room_Load(archive.Chunk("ROOM")));
    // Room 0 is targeted, so the built-ins work on the stored definition, whose cells point into
    // the archive image. The lookup by ground goes through the case-blind name match.
    CallBuiltinNamed("layer_set_target_room", {R(0)});
    const double id = Real("layer_tilemap_get_id", {S("ground")});
    ASSERT_GE(id, 0);
    auto* element = static_cast<SLayerTilemapElement*>(CLayerManager::GetElementFromID(Room_Get(0), int32_t(id), nullptr));
    const uint32_t* inArchive = element->cells;
    ASSERT_TRUE(Archive_Contains(inArchive));
    for (const char* write : {"tilemap_set", "tilemap_set_at_pixel", "tilemap_clear"}) {
        // A fresh archive image each round: point the map at it again.
        element->cells = const_cast<uint32_t*>(inArchive);
        // tilemap_set writes 1 at cell 1, 1, and tilemap_clear writes 1 everywhere. The pixel form
        // at 20, 20 reaches the same cell with 16-pixel tiles.
        if (std::strcmp(write, "tilemap_set") == 0) CallBuiltinNamed(write, {R(id), R(1), R(1), R(1)});
        else if (std::strcmp(write, "tilemap_clear") == 0) CallBuiltinNamed(write, {R(id), R(1)});
        else CallBuiltinNamed(write, {R(id), R(1), R(20), R(20)});  // cell (1, 1)
        // Every write first copies the cells, so the element then points away from the archive.
        // The copy holds the write at index 3 (cell 1, 1) and keeps 7 at index 0 unless cleared,
        // while the archive still holds 10 and 7.
        EXPECT_NE(element->cells, inArchive) << write;
        EXPECT_EQ(element->cells[0], std::strcmp(write, "tilemap_clear") == 0 ? 1u : 7u) << write;
        EXPECT_EQ(element->cells[3], 1u) << write;
        EXPECT_EQ(inArchive[3], 10u) << write;
        EXPECT_EQ(inArchive[0], 7u) << write;
        // The copy is freed each round and the element pointed back at the archive image.
        VN_Free(element->cells);
    }
    element->cells = const_cast<uint32_t*>(inArchive);
    CallBuiltinNamed("layer_reset_target_room", {});
    // Frees the rooms, backgrounds, cameras and code table that loading the archive set up.
    Room_FreeAll();
    Background_Free();
    g_CameraManager.Reset();
    Code_FreeTable();
}

// ---- legacy tiles ----------------------------------------------------------------------------

TEST_F(LayerBuiltins, LegacyTilesAreAddressedByIdAndReportMissingOnes) {
    // Tile ids continue from Room_LastTileID, so the first two tiles are 10000001 and 10000002.
    // With no tiles, both id lists answer undefined.
    TileSetStore backgrounds(1);
    Room_LastTileID = 10000000;
    EXPECT_EQ(CallBuiltinNamed("tile_get_ids_at_depth", {R(5)}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(CallBuiltinNamed("tile_get_ids", {}).Kind(), VALUE_UNDEFINED);
    // Background, left, top, width, height, x, y, depth: tile a sits at 10, 20 at depth 100, and
    // tile b at 40, 20 at depth 50.
    const double a = Real("tile_add", {R(0), R(0), R(0), R(16), R(16), R(10), R(20), R(100)});
    const double b = Real("tile_add", {R(0), R(16), R(0), R(16), R(16), R(40), R(20), R(50)});
    EXPECT_EQ(a, 10000001);
    EXPECT_EQ(b, 10000002);
    EXPECT_EQ(Real("tile_exists", {R(a)}), 1);
    EXPECT_EQ(Real("tile_get_count", {}), 2);
    // The default blend is 0xFFFFFF; the left of b is its region's 16.
    EXPECT_EQ(Real("tile_get_blend", {R(a)}), double(0xFFFFFF));
    EXPECT_EQ(Real("tile_get_left", {R(b)}), 16);

    CallBuiltinNamed("tile_set_depth", {R(b), R(200)});  // not re-sorted
    // tile_get_ids keeps creation order after the depth change, while the depth query already
    // finds b at 200. A depth with no tile answers an array holding 0.
    EXPECT_EQ(ArrayOf(CallBuiltinNamed("tile_get_ids", {})), (std::vector<double>{a, b}));
    EXPECT_EQ(ArrayOf(CallBuiltinNamed("tile_get_ids_at_depth", {R(200)})), (std::vector<double>{b}));
    EXPECT_EQ(ArrayOf(CallBuiltinNamed("tile_get_ids_at_depth", {R(7)})), (std::vector<double>{0}));
    // An alpha of 2 is stored without clamping.
    CallBuiltinNamed("tile_set_alpha", {R(a), R(2)});
    EXPECT_EQ(Real("tile_get_alpha", {R(a)}), 2);
    // Tile a covers x 10 to 26 and y 20 to 36 at depth 100. Point 25, 35 is inside, and 26, 36
    // lies on the far edges, which do not count.
    EXPECT_EQ(Real("tile_layer_find", {R(100), R(25), R(35)}), a);
    EXPECT_EQ(Real("tile_layer_find", {R(100), R(26), R(36)}), -1);
    // tile_get_id takes a position in the tile list: 1 is b, while -1 and 2 lie outside the two
    // tiles.
    EXPECT_EQ(Real("tile_get_id", {R(-1)}), -1);
    EXPECT_EQ(Real("tile_get_id", {R(2)}), -1);
    EXPECT_EQ(Real("tile_get_id", {R(1)}), b);

    // Tile 5 does not exist, so getters answer 0 and setters and tile_delete answer undefined.
    // Background 7 does not exist, so tile_add answers -1. Wrong argument counts answer undefined.
    struct SCase {
        const char* name;
        std::vector<SValue> args;
        const char* error;
        double result;  // NaN: undefined
    } const cases[] = {
        {"tile_get_x", {R(5)}, "Tile does not exist.", 0},
        {"tile_get_depth", {R(5)}, "Tile does not exist.", 0},
        {"tile_set_position", {R(5), R(1), R(1)}, "Tile does not exist.", std::nan("")},
        {"tile_delete", {R(5)}, "Tile does not exist.", std::nan("")},
        {"tile_add", {R(7), R(0), R(0), R(1), R(1), R(0), R(0), R(0)}, "Background does not exist.", -1},
        {"tile_get_ids", {R(1)}, "Incorrect argument count", std::nan("")},
        {"tile_set_region", {R(a), R(1)}, "Incorrect argument count", std::nan("")},
    };
    for (const SCase& c : cases) {
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        const SValue r = CallBuiltinNamed(c.name, c.args);
        EXPECT_NE(LastErrorText().find(c.error), std::string::npos) << c.name << ": " << LastErrorText();
        if (std::isnan(c.result)) EXPECT_EQ(r.Kind(), VALUE_UNDEFINED) << c.name;
        else EXPECT_EQ(r.real, c.result) << c.name;
        EXPECT_EQ(Run_PendingRoom, ROOM_NONE) << c.name;
    }
    // The failed calls added and removed nothing.
    EXPECT_EQ(Real("tile_get_count", {}), 2);
    CallBuiltinNamed("tile_delete", {R(a)});
    EXPECT_EQ(Real("tile_exists", {R(a)}), 0);
    // b now lies at depth 200, so deleting that depth's layer leaves no tiles.
    CallBuiltinNamed("tile_layer_delete", {R(200)});
    EXPECT_EQ(Real("tile_get_count", {}), 0);
}

// ---- the game's compatibility calls ------------------------------------------------------------

TEST_F(LayerBuiltins, TheCompatibilityScriptsCallsWorkOnAnArchiveRoom) {
    // A room with an asset layer Tiles_1 (id 5, depth 1000) and an instance layer (id 6, depth 0),
    // loaded from an archive and copied into a running room that is made current.
    RoomDef r;
    r.name = "rm_play";
    RoomLayerDef assets;
    assets.name = "Tiles_1";
    assets.id = 5;
    assets.type = 3;
    assets.depth = 1000;
    RoomLayerDef instances;
    instances.name = "Instances";
    instances.id = 6;
    instances.type = 2;
    instances.depth = 0;
    r.layers = {assets, instances};
    ArchiveWriter writer;
    writer.AddRoom(r);
    FixtureArchive archive(writer);
    Room_Init();
    ASSERT_TRUE(Room_Load(archive.Chunk("ROOM")));
    auto running = std::make_unique<CRoom>();
    CRoom& run = *running;
    run.CopyFrom(Room_Get(0), true, false);
    Room_SetCurrent(&run);

    // The global start-up script.
    CallBuiltinNamed("layer_force_draw_depth", {R(1), R(0)});
    EXPECT_EQ(Real("layer_is_draw_depth_forced", {}), 1);

    // tile_add of the older built-ins, as the compatibility script does it:
    // find or make a layer of the depth, then a tile element on it.
    const std::vector<double> all = ArrayOf(CallBuiltinNamed("layer_get_all", {}));
    // layer_get_all orders by depth, 0 before 1000.
    EXPECT_EQ(all, (std::vector<double>{6, 5}));
    // As the script does, all layers are searched for one at depth 500; none exists, so one is
    // created.
    double target = -1;
    for (double id : all)
        if (Real("layer_get_depth", {R(id)}) == 500) target = id;
    EXPECT_EQ(target, -1);
    target = Real("layer_create", {R(500)});
    // Layer, x 32, y 48, sprite 2, region 0, 16, 16, 16.
    const double tile = Real("layer_tile_create", {R(target), R(32), R(48), R(2), R(0), R(16), R(16), R(16)});
    ASSERT_GE(tile, 0);
    const std::vector<double> elements = ArrayOf(CallBuiltinNamed("layer_get_all_elements", {R(target)}));
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(Real("layer_get_element_type", {R(elements[0])}), 7);
    EXPECT_EQ(Real("layer_tile_get_x", {R(tile)}), 32);
    EXPECT_EQ(Real("layer_tile_get_y", {R(tile)}), 48);
    EXPECT_EQ(Real("layer_tile_get_sprite", {R(tile)}), 2);
    EXPECT_EQ(Real("layer_tile_get_xscale", {R(tile)}), 1);
    EXPECT_EQ(Real("layer_tile_get_visible", {R(tile)}), 1);
    // In the running room the new tile element is initialised at once, unlike in a targeted stored
    // room.
    EXPECT_TRUE(CLayerManager::GetElementFromID(&run, int32_t(tile), nullptr)->initialised);

    // The fixture's room is made current again and forcing is turned off before the running room
    // is released.
    Room_SetCurrent(room.get());
    g_LayerForceDrawDepth = false;
    running.reset();  // its layer names lie in the archive the store forgets
    Room_FreeAll();
    g_CameraManager.Reset();
    Code_FreeTable();
}
