// The game built-ins of instances and activation, and the group's registration.
#include "Function/Function_Game.h"

#include "Code/Code_Function.h"
#include "Code/Code_GC.h"
#include "Code/Code_Value.h"
#include "Devize/Devize_Header.h"
#include "Object/Object_Instance.h"
#include "Run/Run_Activate.h"
#include "Run/Run_Command.h"
#include "Run/Run_Iterator.h"

namespace {

// An instance result: its id as a real, or `none`; with the object model the
// instance itself, or null.
void SetInstanceResult(SValue& result, CInstance* instance, double none) {
    // When the object model is on, this branch returns early, so `none` only feeds the real form.
    // SetUndefined resets the result before pObj and kind are written by hand.
    if (g_ObjectModel) {
        if (instance) {
            result.SetUndefined();
            result.pObj = instance;
            result.kind = VALUE_OBJECT;
        } else {
            result.SetUndefined();
            result.kind = VALUE_NULL;
        }
        return;
    }
    result.SetReal(instance ? double(instance->id) : none);
}

// Unlike SetInstanceResult, this always gives a real, even with the object model on. A null
// instance gives TARGET_NOONE.
void SetIdResult(SValue& result, const CInstance* instance) { result.SetReal(instance ? double(instance->id) : TARGET_NOONE); }

}  // namespace

// ---- instances -------------------------------------------------------------------------

void F_instance_create(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // The arguments are (x, y, object): the object comes third but is passed to the command first.
    // A failed creation gives -1, not TARGET_NOONE.
    SetInstanceResult(result, Command_CreateInstance(KLGI32(args, 2), KLGF(args, 0), KLGF(args, 1)), -1.0);
}

void F_instance_create_depth(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // The depth is an integer stored as the instance's float depth.
    const float depth = float(KLGI32(args, 2));
    // The arguments are (x, y, depth, object). The depth passes through KLGI32 before the float
    // conversion, so any fraction is lost the way that getter converts.
    SetInstanceResult(result, Command_CreateInstanceDepth(KLGI32(args, 3), depth, KLGF(args, 0), KLGF(args, 1)), -1.0);
}

void F_instance_create_layer(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const float x = KLGF(args, 0), y = KLGF(args, 1);
    const int32_t object = KLGI32(args, 3);
    // The third argument picks the layer: a string is taken as a layer name, and any other kind is
    // read as an integer layer id. Unlike the depth form, a failure gives TARGET_NOONE rather than
    // -1.
    CInstance* instance = args[2].Kind() == VALUE_STRING ? Command_CreateInstanceLayerName(object, KLGS(args, 2), x, y)
                                                         : Command_CreateInstanceLayer(object, KLGI32(args, 2), x, y);
    SetInstanceResult(result, instance, TARGET_NOONE);
}

void F_instance_copy(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    // With no self there is nothing to copy. The result stays untouched then, and also when the
    // copy returns null.
    if (!self) return;
    CInstance* copy = Command_CopyInstance(self, KLGB(args, 0));
    if (copy) result.SetReal(double(copy->id));
}

void F_instance_change(SValue&, CInstance* self, CInstance*, int, SValue* args) {
    // With no self the call does nothing. The arguments are the new object and a flag, both passed
    // straight to the command.
    if (!self) return;
    Command_ChangeInstance(self, KLGI32(args, 0), KLGB(args, 1));
}

void F_instance_destroy(SValue&, CInstance* self, CInstance* other, int argc, SValue* args) {
    // This is registered with count -1, so both arguments are optional. With none, the target is
    // TARGET_SELF and events run; a second argument can turn the events off.
    const int32_t target = argc > 0 ? KLGI32(args, 0) : TARGET_SELF;
    const bool performEvents = argc > 1 ? KLGB(args, 1) : true;
    Instance_DestroyTargets(self, other, target, performEvents);
}

void F_position_destroy(SValue&, CInstance*, CInstance*, int, SValue* args) {
    Command_PositionDestroy(KLGF(args, 0), KLGF(args, 1));
}

void F_position_change(SValue&, CInstance*, CInstance*, int, SValue* args) {
    Command_PositionChange(KLGI32(args, 2), KLGB(args, 3), KLGF(args, 0), KLGF(args, 1));
}

void F_instance_exists(SValue& result, CInstance* self, CInstance* other, int, SValue* args) {
    bool found = false;
    // The iterator yields the instances for the target relative to self and other, and the loop
    // stops when Current() returns null. Deactivated instances are skipped, and the first active
    // one ends the scan.
    for (CInstanceIterator it(KLGI32(args, 0), self, other); CInstance* i = it.Current(); it.Next()) {
        if (i->IsActive()) {
            found = true;
            break;
        }
    }
    // The result is the real 1 or 0, not a bool value.
    result.SetReal(found ? 1.0 : 0.0);
}

void F_instance_number(SValue& result, CInstance* self, CInstance* other, int, SValue* args) {
    result.SetReal(Command_InstanceNumber(self, other, KLGI32(args, 0)));
}

void F_instance_find(SValue& result, CInstance* self, CInstance* other, int, SValue* args) {
    const int32_t target = KLGI32(args, 0);
    const int32_t n = KLGI32(args, 1);
    CInstance* found = nullptr;
    // n is a zero-based index counted over active instances only. A negative n, or one past the
    // active count, leaves found null.
    if (n >= 0) {
        int32_t count = 0;
        for (CInstanceIterator it(target, self, other); CInstance* i = it.Current(); it.Next()) {
            if (!i->IsActive()) continue;
            // Worked case: n = 1, and of three matches the first is inactive. The first is
            // skipped; the second compares count 0 against 1 and raises count to 1; the third
            // matches.
            if (count++ == n) {
                found = i;
                break;
            }
        }
    }
    // When nothing is found, the result is TARGET_NOONE, or null under the object model.
    SetInstanceResult(result, found, TARGET_NOONE);
}

void F_instance_nearest(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // The arguments are (x, y, object). SetIdResult makes the result an id even under the object
    // model.
    SetIdResult(result, Command_InstanceNearest(KLGI32(args, 2), KLGF(args, 0), KLGF(args, 1)));
}

void F_instance_furthest(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    SetIdResult(result, Command_InstanceFurthest(KLGI32(args, 2), KLGF(args, 0), KLGF(args, 1)));
}

void F_instance_id_get(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetReal(Command_InstanceIdGet(KLGI32(args, 0)));
}

int32_t instance_exists_native(CInstance* self, CInstance* other, int32_t target) {
    return Command_InstanceNumber(self, other, target);
}

void instance_destroy_native(CInstance* self, CInstance* other, int argc, SValue** args) {
    // A null args array or a null entry counts as an absent argument. The defaults are the same as
    // F_instance_destroy's: TARGET_SELF, with events on.
    const int32_t target = argc > 0 && args && args[0] ? args[0]->ToInt32() : TARGET_SELF;
    const bool performEvents = argc > 1 && args && args[1] ? args[1]->ToBool() : true;
    Instance_DestroyTargets(self, other, target, performEvents);
}

// ---- activation ------------------------------------------------------------------------

void F_instance_deactivate_all(SValue&, CInstance* self, CInstance*, int, SValue* args) {
    Activation_DeactivateAll(self, KLGB(args, 0));
}

void F_instance_deactivate_object(SValue&, CInstance* self, CInstance* other, int, SValue* args) {
    Activation_DeactivateObject(self, other, KLGI32(args, 0));
}

void F_instance_deactivate_region(SValue&, CInstance* self, CInstance*, int, SValue* args) {
    Activation_DeactivateRegion(self, KLGF(args, 0), KLGF(args, 1), KLGF(args, 2), KLGF(args, 3), KLGB(args, 4), KLGB(args, 5));
}

// This takes no arguments and ignores both self and other.
void F_instance_activate_all(SValue&, CInstance*, CInstance*, int, SValue*) { Activation_ActivateAll(); }

void F_instance_activate_object(SValue&, CInstance* self, CInstance* other, int, SValue* args) {
    Activation_ActivateObject(self, other, KLGI32(args, 0));
}

void F_instance_activate_region(SValue&, CInstance*, CInstance*, int, SValue* args) {
    // Unlike the deactivating form, this needs no self: four floats and one flag.
    Activation_ActivateRegion(KLGF(args, 0), KLGF(args, 1), KLGF(args, 2), KLGF(args, 3), KLGB(args, 4));
}

// Registered with five arguments but reads up to eight: what a call does not
// pass counts as false (inside, not me) or absent (the lists).
void F_instance_deactivate_region_special(SValue&, CInstance* self, CInstance*, int argc, SValue* args) {
    // With fewer than four arguments nothing is deactivated, and the result stays untouched.
    if (argc < 4) return;
    const bool inside = argc > 4 && KLGB(args, 4);
    const bool notMe = argc > 5 && KLGB(args, 5);
    // The list arguments are passed by address into args, and each absent one becomes a null
    // pointer.
    Activation_DeactivateRegionSpecial(self, KLGF(args, 0), KLGF(args, 1), KLGF(args, 2), KLGF(args, 3), inside, notMe,
                                       argc > 6 ? &args[6] : nullptr, argc > 7 ? &args[7] : nullptr);
}

// ---- registration ----------------------------------------------------------------------

void RegisterGameFunctions() {
    // Each entry holds a name, its routine and its declared argument count. -1 marks a variable
    // count, as used by instance_destroy and game_end.
    struct SEntry {
        const char* name;
        BuiltinRoutine routine;
        int count;
    };
    // In the order instances, collision queries, motion and paths, activation,
    // rooms and game control.
    static const SEntry kEntries[] = {
        {"instance_create_depth", F_instance_create_depth, 4},
        {"instance_create_layer", F_instance_create_layer, 4},
        {"instance_copy", F_instance_copy, 1},
        {"instance_change", F_instance_change, 2},
        {"instance_destroy", F_instance_destroy, -1},
        {"position_destroy", F_position_destroy, 2},
        {"position_change", F_position_change, 4},
        {"instance_exists", F_instance_exists, 1},
        {"instance_number", F_instance_number, 1},
        {"instance_find", F_instance_find, 2},
        {"instance_nearest", F_instance_nearest, 3},
        {"instance_furthest", F_instance_furthest, 3},
        {"instance_id_get", F_instance_id_get, 1},

        {"collision_point", F_collision_point, 5},
        {"collision_point_list", F_collision_point_list, 7},
        {"collision_rectangle", F_collision_rectangle, 7},
        {"collision_rectangle_list", F_collision_rectangle_list, 9},
        {"collision_circle", F_collision_circle, 6},
        {"collision_circle_list", F_collision_circle_list, 8},
        {"collision_ellipse", F_collision_ellipse, 7},
        {"collision_ellipse_list", F_collision_ellipse_list, 9},
        {"collision_line", F_collision_line, 7},
        {"collision_line_list", F_collision_line_list, 9},
        {"instance_position", F_instance_position, 3},
        {"instance_position_list", F_instance_position_list, 4},
        {"instance_place", F_instance_place, 3},
        {"instance_place_list", F_instance_place_list, 5},
        {"place_meeting", F_place_meeting, 3},
        {"place_free", F_place_free, 2},
        {"place_empty", F_place_empty, 2},
        {"position_meeting", F_position_meeting, 3},
        {"position_empty", F_position_empty, 2},

        {"move_random", F_move_random, 2},
        {"place_snapped", F_place_snapped, 2},
        {"move_snap", F_move_snap, 2},
        {"move_towards_point", F_move_towards_point, 3},
        {"move_contact", F_move_contact, 1},
        {"move_contact_solid", F_move_contact_solid, 2},
        {"move_contact_all", F_move_contact_all, 2},
        {"move_outside_solid", F_move_outside_solid, 2},
        {"move_outside_all", F_move_outside_all, 2},
        {"move_bounce", F_move_bounce, 1},
        {"move_bounce_solid", F_move_bounce, 1},
        {"move_bounce_all", F_move_bounce_all, 1},
        {"move_wrap", F_move_wrap, 3},
        {"motion_set", F_motion_set, 2},
        {"motion_add", F_motion_add, 2},
        {"distance_to_point", F_distance_to_point, 2},
        {"distance_to_object", F_distance_to_object, 1},
        {"path_start", F_path_start, 4},
        {"path_end", F_path_end, 0},
        {"mp_linear_step", F_mp_linear_step, 4},
        {"mp_potential_step", F_mp_potential_step, 4},
        {"mp_linear_step_object", F_mp_linear_step_object, 4},
        {"mp_potential_step_object", F_mp_potential_step_object, 4},
        {"mp_potential_settings", F_mp_potential_settings, 4},
        {"mp_linear_path", F_mp_linear_path, 5},
        {"mp_potential_path", F_mp_potential_path, 6},
        {"mp_linear_path_object", F_mp_linear_path_object, 5},
        {"mp_potential_path_object", F_mp_potential_path_object, 6},
        {"mp_grid_create", F_mp_grid_create, 6},
        {"mp_grid_destroy", F_mp_grid_destroy, 1},
        {"mp_grid_clear_all", F_mp_grid_clear_all, 1},
        {"mp_grid_clear_cell", F_mp_grid_clear_cell, 3},
        {"mp_grid_clear_rectangle", F_mp_grid_clear_rectangle, 5},
        {"mp_grid_add_cell", F_mp_grid_add_cell, 3},
        {"mp_grid_get_cell", F_mp_grid_get_cell, 3},
        {"mp_grid_add_rectangle", F_mp_grid_add_rectangle, 5},
        {"mp_grid_add_instances", F_mp_grid_add_instances, 3},
        {"mp_grid_path", F_mp_grid_path, 7},
        {"mp_grid_draw", F_mp_grid_draw, 1},
        {"mp_grid_to_ds_grid", F_mp_grid_to_ds_grid, 1},

        {"instance_deactivate_all", F_instance_deactivate_all, 1},
        {"instance_deactivate_object", F_instance_deactivate_object, 1},
        {"instance_deactivate_region", F_instance_deactivate_region, 6},
        {"instance_activate_all", F_instance_activate_all, 0},
        {"instance_activate_object", F_instance_activate_object, 1},
        {"instance_activate_region", F_instance_activate_region, 5},
        {"instance_deactivate_region_special", F_instance_deactivate_region_special, 5},

        {"room_goto", F_room_goto, 1},
        {"room_goto_previous", F_room_goto_previous, 0},
        {"room_goto_next", F_room_goto_next, 0},
        {"room_restart", F_room_restart, 0},
        {"room_previous", F_room_previous, 1},
        {"room_next", F_room_next, 1},
        {"game_end", F_game_end, -1},
        {"game_restart", F_game_restart, 0},
        {"transition_define", F_transition_define, 2},
        {"transition_exists", F_transition_exists, 1},
        {"sleep", F_sleep, 1},
        {"point_in_rectangle", F_point_in_rectangle, 6},
        {"point_in_triangle", F_point_in_triangle, 8},
        {"point_in_circle", F_point_in_circle, 5},
        {"rectangle_in_rectangle", F_rectangle_in_rectangle, 8},
        {"rectangle_in_triangle", F_rectangle_in_triangle, 10},
        {"rectangle_in_circle", F_rectangle_in_circle, 7},
        {"game_save", F_game_save, 1},
        {"game_load", F_game_load, 1},
        {"game_save_buffer", F_game_save_buffer, 1},
        {"game_load_buffer", F_game_load_buffer, 1},
    };
    // instance_create places by depth alone: archives with layers (known from
    // the header, read before the groups register) use the layer and depth forms.
    if (!g_ArchiveGeneration2) Code_RegisterBuiltin("instance_create", F_instance_create, 3);
    // The table is registered in order after any instance_create. move_bounce and
    // move_bounce_solid both register F_move_bounce.
    for (const SEntry& e : kEntries) Code_RegisterBuiltin(e.name, e.routine, e.count);
}
