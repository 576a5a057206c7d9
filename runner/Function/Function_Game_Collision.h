// The collision query built-ins and the motion and path built-ins of the game
// group, with their native twins. RegisterGameFunctions enters them in the
// built-in table.
#pragma once
#include <cstdint>

#include "Code/Code_Value.h"

// The header names CInstance only through pointers, so a forward declaration is enough and the
// full instance type is not needed here.
class CInstance;

// ---- collision queries ---------------------------------------------------------------
void F_collision_point(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
// Every built-in here has the same shape: it writes its answer into result in place, reads argc
// values from args, and gets self and other, the instances that the target values -1 and -2 stand
// for.
void F_collision_point_list(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_collision_rectangle(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_collision_rectangle_list(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_collision_circle(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_collision_circle_list(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_collision_ellipse(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_collision_ellipse_list(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_collision_line(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_collision_line_list(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_instance_position(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_instance_position_list(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_instance_place(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_instance_place_list(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_place_meeting(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_place_free(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_place_empty(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_position_meeting(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_position_empty(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);

// 1 when an instance of the target lies at (x, y); -1 and -2 stand for self
// and other.
int position_meeting_native(CInstance* self, CInstance* other, int32_t target, float x, float y);

// ---- motion and paths ------------------------------------------------------------------
void F_move_random(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
// Reads both snap sizes before checking self. Without self, result is left untouched; otherwise it
// holds 1 or 0 from the placement command.
void F_place_snapped(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
// The native twin of this one is move_snap_native at the end of this header.
void F_move_snap(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_move_towards_point(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
// Takes only a direction. When self's current place is free it moves into contact, otherwise it
// moves outside. In both cases it passes -1 where the solid forms pass their second argument.
void F_move_contact(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_move_contact_solid(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_move_contact_all(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_move_outside_solid(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_move_outside_all(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
// Registered for both move_bounce and move_bounce_solid.
void F_move_bounce(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_move_bounce_all(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_move_wrap(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
// Sets the direction before the speed on self. It does nothing without self.
void F_motion_set(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_motion_add(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_distance_to_point(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_distance_to_object(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
// Reads path, speed, end action and absolute, in that order. It passes the negation of absolute,
// plus fixed values 1 and 0, to the instance's path setter.
void F_path_start(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
// Clears only the path index, setting it to -1. Other path state is left as it was.
void F_path_end(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
// The step and path forms without _object use the all-instances target together with a boolean
// argument. The _object forms take the target from the arguments and pass true in its place.
void F_mp_linear_step(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_mp_potential_step(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_mp_linear_step_object(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_mp_potential_step_object(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_mp_potential_settings(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_mp_linear_path(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_mp_potential_path(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_mp_linear_path_object(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_mp_potential_path_object(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
// Takes six integer arguments and returns the new grid's id as a real.
void F_mp_grid_create(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_mp_grid_destroy(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_mp_grid_clear_all(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_mp_grid_clear_cell(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_mp_grid_clear_rectangle(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_mp_grid_add_cell(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_mp_grid_get_cell(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_mp_grid_add_rectangle(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
// Adds every active instance of the target to the grid, one at a time. The precise flag is passed
// along with each one.
void F_mp_grid_add_instances(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_mp_grid_path(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_mp_grid_draw(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
// Reports an error and copies nothing when called with fewer than two arguments.
void F_mp_grid_to_ds_grid(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);

// move_snap with native arguments.
void move_snap_native(CInstance* self, float hsnap, float vsnap);
