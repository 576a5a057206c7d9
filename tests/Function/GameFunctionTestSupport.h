// Registers the collision, motion and path built-ins with their argument counts
// and calls them by name through the call entry, as compiled code does.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Function/Function_Game_Collision.h"

inline void RegisterCollisionAndMotionBuiltins() {
    int index;
    if (Function_Find("place_meeting", &index)) return;
    struct SEntry {
        const char* name;
        BuiltinRoutine routine;
        int count;
    };
    static const SEntry entries[] = {
        {"collision_point", F_collision_point, 5}, {"collision_point_list", F_collision_point_list, 7},
        {"collision_rectangle", F_collision_rectangle, 7}, {"collision_rectangle_list", F_collision_rectangle_list, 9},
        {"collision_circle", F_collision_circle, 6}, {"collision_circle_list", F_collision_circle_list, 8},
        {"collision_ellipse", F_collision_ellipse, 7}, {"collision_ellipse_list", F_collision_ellipse_list, 9},
        {"collision_line", F_collision_line, 7}, {"collision_line_list", F_collision_line_list, 9},
        {"instance_position", F_instance_position, 3}, {"instance_position_list", F_instance_position_list, 4},
        {"instance_place", F_instance_place, 3}, {"instance_place_list", F_instance_place_list, 5},
        {"place_meeting", F_place_meeting, 3}, {"place_free", F_place_free, 2}, {"place_empty", F_place_empty, 2},
        {"position_meeting", F_position_meeting, 3}, {"position_empty", F_position_empty, 2},
        {"move_random", F_move_random, 2}, {"place_snapped", F_place_snapped, 2}, {"move_snap", F_move_snap, 2},
        {"move_towards_point", F_move_towards_point, 3}, {"move_contact", F_move_contact, 1},
        {"move_contact_solid", F_move_contact_solid, 2}, {"move_contact_all", F_move_contact_all, 2},
        {"move_outside_solid", F_move_outside_solid, 2}, {"move_outside_all", F_move_outside_all, 2},
        {"move_bounce", F_move_bounce, 1}, {"move_bounce_solid", F_move_bounce, 1}, {"move_bounce_all", F_move_bounce_all, 1},
        {"move_wrap", F_move_wrap, 3}, {"motion_set", F_motion_set, 2}, {"motion_add", F_motion_add, 2},
        {"distance_to_point", F_distance_to_point, 2}, {"distance_to_object", F_distance_to_object, 1},
        {"path_start", F_path_start, 4}, {"path_end", F_path_end, 0},
        {"mp_linear_step", F_mp_linear_step, 4}, {"mp_potential_step", F_mp_potential_step, 4},
        {"mp_linear_step_object", F_mp_linear_step_object, 4}, {"mp_potential_step_object", F_mp_potential_step_object, 4},
        {"mp_potential_settings", F_mp_potential_settings, 4}, {"mp_linear_path", F_mp_linear_path, 5},
        {"mp_potential_path", F_mp_potential_path, 6}, {"mp_linear_path_object", F_mp_linear_path_object, 5},
        {"mp_potential_path_object", F_mp_potential_path_object, 6}, {"mp_grid_create", F_mp_grid_create, 6},
        {"mp_grid_destroy", F_mp_grid_destroy, 1}, {"mp_grid_clear_all", F_mp_grid_clear_all, 1},
        {"mp_grid_clear_cell", F_mp_grid_clear_cell, 3}, {"mp_grid_clear_rectangle", F_mp_grid_clear_rectangle, 5},
        {"mp_grid_add_cell", F_mp_grid_add_cell, 3}, {"mp_grid_get_cell", F_mp_grid_get_cell, 3},
        {"mp_grid_add_rectangle", F_mp_grid_add_rectangle, 5}, {"mp_grid_add_instances", F_mp_grid_add_instances, 3},
        {"mp_grid_path", F_mp_grid_path, 7}, {"mp_grid_draw", F_mp_grid_draw, 1}, {"mp_grid_to_ds_grid", F_mp_grid_to_ds_grid, 1},
    };
    for (const SEntry& e : entries) Code_RegisterBuiltin(e.name, e.routine, e.count);
}

// Calls the built-in by name with the given arguments; self and other as given.
inline SValue CallBuiltin(const char* name, CInstance* self, std::initializer_list<SValue> arguments, CInstance* other = nullptr) {
    int index = -1;
    EXPECT_TRUE(Function_Find(name, &index)) << name;
    std::vector<SValue> values(arguments);
    std::vector<SValue*> pointers;
    for (SValue& v : values) pointers.push_back(&v);
    SValue result;
    VM_CallBuiltin(self, other, result, static_cast<int>(values.size()), index, pointers.data());
    return result;
}

inline SValue R(double d) { return SValue::Real(d); }
