// The game built-in group: instances, collision queries, motion and paths,
// activation, rooms and game control. Every routine has the built-in shape of
// Code_Function.h and is named F_ + the built-in's name.
#pragma once
#include <cstdint>

class CInstance;
struct SValue;

// Registers the group's built-ins (the layer model leaves out instance_create).
void RegisterGameFunctions();

#define VN_GAME_BUILTIN(name) void F_##name(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args)

// ---- instances (Function_Game.cpp)
VN_GAME_BUILTIN(instance_create);
VN_GAME_BUILTIN(instance_create_depth);
VN_GAME_BUILTIN(instance_create_layer);
VN_GAME_BUILTIN(instance_copy);
VN_GAME_BUILTIN(instance_change);
VN_GAME_BUILTIN(instance_destroy);
VN_GAME_BUILTIN(position_destroy);
VN_GAME_BUILTIN(position_change);
VN_GAME_BUILTIN(instance_exists);
VN_GAME_BUILTIN(instance_number);
VN_GAME_BUILTIN(instance_find);
VN_GAME_BUILTIN(instance_nearest);
VN_GAME_BUILTIN(instance_furthest);
VN_GAME_BUILTIN(instance_id_get);

// ---- collision queries (Function_Game_Collision.cpp)
VN_GAME_BUILTIN(collision_point);
VN_GAME_BUILTIN(collision_point_list);
VN_GAME_BUILTIN(collision_rectangle);
VN_GAME_BUILTIN(collision_rectangle_list);
VN_GAME_BUILTIN(collision_circle);
VN_GAME_BUILTIN(collision_circle_list);
VN_GAME_BUILTIN(collision_ellipse);
VN_GAME_BUILTIN(collision_ellipse_list);
VN_GAME_BUILTIN(collision_line);
VN_GAME_BUILTIN(collision_line_list);
VN_GAME_BUILTIN(instance_position);
VN_GAME_BUILTIN(instance_position_list);
VN_GAME_BUILTIN(instance_place);
VN_GAME_BUILTIN(instance_place_list);
VN_GAME_BUILTIN(place_meeting);
VN_GAME_BUILTIN(place_free);
VN_GAME_BUILTIN(place_empty);
VN_GAME_BUILTIN(position_meeting);
VN_GAME_BUILTIN(position_empty);

// ---- motion and paths (Function_Game_Motion.cpp); move_bounce_solid is F_move_bounce
VN_GAME_BUILTIN(move_random);
VN_GAME_BUILTIN(place_snapped);
VN_GAME_BUILTIN(move_snap);
VN_GAME_BUILTIN(move_towards_point);
VN_GAME_BUILTIN(move_contact);
VN_GAME_BUILTIN(move_contact_solid);
VN_GAME_BUILTIN(move_contact_all);
VN_GAME_BUILTIN(move_outside_solid);
VN_GAME_BUILTIN(move_outside_all);
VN_GAME_BUILTIN(move_bounce);
VN_GAME_BUILTIN(move_bounce_all);
VN_GAME_BUILTIN(move_wrap);
VN_GAME_BUILTIN(motion_set);
VN_GAME_BUILTIN(motion_add);
VN_GAME_BUILTIN(distance_to_point);
VN_GAME_BUILTIN(distance_to_object);
VN_GAME_BUILTIN(path_start);
VN_GAME_BUILTIN(path_end);
VN_GAME_BUILTIN(mp_linear_step);
VN_GAME_BUILTIN(mp_potential_step);
VN_GAME_BUILTIN(mp_linear_step_object);
VN_GAME_BUILTIN(mp_potential_step_object);
VN_GAME_BUILTIN(mp_potential_settings);
VN_GAME_BUILTIN(mp_linear_path);
VN_GAME_BUILTIN(mp_potential_path);
VN_GAME_BUILTIN(mp_linear_path_object);
VN_GAME_BUILTIN(mp_potential_path_object);
VN_GAME_BUILTIN(mp_grid_create);
VN_GAME_BUILTIN(mp_grid_destroy);
VN_GAME_BUILTIN(mp_grid_clear_all);
VN_GAME_BUILTIN(mp_grid_clear_cell);
VN_GAME_BUILTIN(mp_grid_clear_rectangle);
VN_GAME_BUILTIN(mp_grid_add_cell);
VN_GAME_BUILTIN(mp_grid_get_cell);
VN_GAME_BUILTIN(mp_grid_add_rectangle);
VN_GAME_BUILTIN(mp_grid_add_instances);
VN_GAME_BUILTIN(mp_grid_path);
VN_GAME_BUILTIN(mp_grid_draw);
VN_GAME_BUILTIN(mp_grid_to_ds_grid);

// ---- activation (Function_Game.cpp)
VN_GAME_BUILTIN(instance_deactivate_all);
VN_GAME_BUILTIN(instance_deactivate_object);
VN_GAME_BUILTIN(instance_deactivate_region);
VN_GAME_BUILTIN(instance_activate_all);
VN_GAME_BUILTIN(instance_activate_object);
VN_GAME_BUILTIN(instance_activate_region);
VN_GAME_BUILTIN(instance_deactivate_region_special);

// ---- rooms, game control and geometry (Function_Game_Room.cpp)
VN_GAME_BUILTIN(room_goto);
VN_GAME_BUILTIN(room_goto_previous);
VN_GAME_BUILTIN(room_goto_next);
VN_GAME_BUILTIN(room_restart);
VN_GAME_BUILTIN(room_previous);
VN_GAME_BUILTIN(room_next);
VN_GAME_BUILTIN(game_end);
VN_GAME_BUILTIN(game_restart);
VN_GAME_BUILTIN(transition_define);
VN_GAME_BUILTIN(transition_exists);
VN_GAME_BUILTIN(sleep);
VN_GAME_BUILTIN(point_in_rectangle);
VN_GAME_BUILTIN(point_in_triangle);
VN_GAME_BUILTIN(point_in_circle);
VN_GAME_BUILTIN(rectangle_in_rectangle);
VN_GAME_BUILTIN(rectangle_in_triangle);
VN_GAME_BUILTIN(rectangle_in_circle);

// ---- saved games
VN_GAME_BUILTIN(game_save);
VN_GAME_BUILTIN(game_load);
VN_GAME_BUILTIN(game_save_buffer);
VN_GAME_BUILTIN(game_load_buffer);
#undef VN_GAME_BUILTIN

// ---- direct entries of compiled code
// instance_number's count for the target: non-zero when an instance exists.
int32_t instance_exists_native(CInstance* self, CInstance* other, int32_t target);
// instance_destroy with the arguments read from the values.
void instance_destroy_native(CInstance* self, CInstance* other, int argc, SValue** args);
void game_restart_native();

// True when (px, py) lies in the triangle; the edge from (x2, y2) to (x3, y3)
// counts as outside, the other two edges as inside.
bool PointInTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3);
