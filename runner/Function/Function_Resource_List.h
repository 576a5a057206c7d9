// The resource built-ins: one list of every name in registration order, with
// its argument count (-1: any number), the routine that serves it (two names
// may share one) and the archive generation that registers it.
#pragma once
#include "Code/Code_Function.h"

// RES_ANY entries are registered for every archive, RES_GEN2 entries only when generation2 is true
// and RES_GEN1 entries only when it is false.
enum : int { RES_ANY = 0, RES_GEN2 = 1, RES_GEN1 = 2 };

// Each entry is X(name, routine, count, generation), and every consumer defines X to expand it.
// Several names share a routine: sprite_name maps to sprite_get_name, audio_delete to
// sound_delete, the colour spellings to the color routines, and four names to answer_zero. Fifteen
// entries are RES_GEN2 and three are RES_GEN1, so the newer generation registers twelve more names
// than the older. Adding an entry with a new routine also needs that routine added to
// RESOURCE_ROUTINES.
#define RESOURCE_BUILTINS(X) \
    X(sprite_name, sprite_get_name, 1, RES_ANY) \
    X(sprite_exists, sprite_exists, 1, RES_ANY) \
    X(sprite_get_name, sprite_get_name, 1, RES_ANY) \
    X(sprite_get_number, sprite_get_number, 1, RES_ANY) \
    X(sprite_get_width, sprite_get_width, 1, RES_ANY) \
    X(sprite_get_height, sprite_get_height, 1, RES_ANY) \
    X(sprite_get_transparent, sprite_get_transparent, 1, RES_ANY) \
    X(sprite_get_smooth, sprite_get_smooth, 1, RES_ANY) \
    X(sprite_get_preload, sprite_get_preload, 1, RES_ANY) \
    X(sprite_get_xoffset, sprite_get_xoffset, 1, RES_ANY) \
    X(sprite_get_yoffset, sprite_get_yoffset, 1, RES_ANY) \
    X(sprite_get_bbox_mode, sprite_get_bbox_mode, 1, RES_ANY) \
    X(sprite_get_bbox_left, sprite_get_bbox_left, 1, RES_ANY) \
    X(sprite_get_bbox_right, sprite_get_bbox_right, 1, RES_ANY) \
    X(sprite_get_bbox_top, sprite_get_bbox_top, 1, RES_ANY) \
    X(sprite_get_bbox_bottom, sprite_get_bbox_bottom, 1, RES_ANY) \
    X(sprite_get_precise, sprite_get_precise, 1, RES_ANY) \
    X(sprite_collision_mask, sprite_collision_mask, 9, RES_ANY) \
    X(sprite_set_cache_size, answer_zero, 2, RES_ANY) \
    X(sprite_set_cache_size_ext, answer_zero, 3, RES_ANY) \
    X(font_set_cache_size, answer_zero, 2, RES_ANY) \
    X(sprite_get_tpe, answer_zero, 2, RES_ANY) \
    X(sprite_set_offset, sprite_set_offset, 3, RES_ANY) \
    X(sprite_set_bbox_mode, sprite_set_bbox_mode, 2, RES_ANY) \
    X(sprite_set_bbox, sprite_set_bbox, 5, RES_ANY) \
    X(sprite_set_precise, sprite_set_precise, 2, RES_ANY) \
    X(sprite_set_alpha_from_sprite, sprite_set_alpha_from_sprite, 2, RES_ANY) \
    X(sprite_add, sprite_add, 6, RES_ANY) \
    X(sprite_create_from_screen, sprite_create_from_screen, 8, RES_ANY) \
    X(sprite_add_from_screen, sprite_add_from_screen, 7, RES_ANY) \
    X(sprite_create_from_surface, sprite_create_from_surface, 9, RES_ANY) \
    X(sprite_add_from_surface, sprite_add_from_surface, 8, RES_ANY) \
    X(sprite_replace, sprite_replace, 7, RES_ANY) \
    X(sprite_add_sprite, sprite_add_sprite, 1, RES_ANY) \
    X(sprite_replace_sprite, sprite_replace_sprite, 2, RES_ANY) \
    X(sprite_save_strip, sprite_save_strip, 2, RES_ANY) \
    X(sprite_delete, sprite_delete, 1, RES_ANY) \
    X(sprite_duplicate, sprite_duplicate, 1, RES_ANY) \
    X(sprite_assign, sprite_assign, 2, RES_ANY) \
    X(sprite_merge, sprite_merge, 2, RES_ANY) \
    X(sprite_save, sprite_save, 3, RES_ANY) \
    X(sprite_prefetch, sprite_prefetch, 1, RES_ANY) \
    X(sprite_prefetch_multi, sprite_prefetch_multi, 1, RES_ANY) \
    X(sprite_flush, sprite_flush, 1, RES_ANY) \
    X(sprite_flush_multi, sprite_flush_multi, 1, RES_ANY) \
    X(sprite_set_speed, sprite_set_speed, 3, RES_GEN2) \
    X(sprite_get_speed_type, sprite_get_speed_type, 1, RES_GEN2) \
    X(sprite_get_speed, sprite_get_speed, 1, RES_GEN2) \
    X(background_name, background_get_name, 1, RES_ANY) \
    X(background_exists, background_exists, 1, RES_ANY) \
    X(background_get_name, background_get_name, 1, RES_ANY) \
    X(background_get_width, background_get_width, 1, RES_ANY) \
    X(background_get_height, background_get_height, 1, RES_ANY) \
    X(background_get_transparent, background_get_transparent, 1, RES_ANY) \
    X(background_get_smooth, background_get_smooth, 1, RES_ANY) \
    X(background_get_preload, background_get_preload, 1, RES_ANY) \
    X(background_set_alpha_from_background, background_set_alpha_from_background, 2, RES_ANY) \
    X(background_create_color, background_create_color, 3, RES_ANY) \
    X(background_create_colour, background_create_color, 3, RES_ANY) \
    X(background_replace, background_replace, 4, RES_ANY) \
    X(background_create_from_screen, background_create_from_screen, 6, RES_ANY) \
    X(background_create_from_surface, background_create_from_surface, 7, RES_ANY) \
    X(background_create_gradient, background_create_gradient, 5, RES_ANY) \
    X(background_add, background_add, 3, RES_ANY) \
    X(background_add_background, background_add_background, 1, RES_ANY) \
    X(background_replace_background, background_replace_background, 2, RES_ANY) \
    X(background_delete, background_delete, 1, RES_ANY) \
    X(background_duplicate, background_duplicate, 1, RES_ANY) \
    X(background_assign, background_assign, 2, RES_ANY) \
    X(background_save, background_save, 2, RES_ANY) \
    X(background_prefetch, background_prefetch, 1, RES_ANY) \
    X(background_prefetch_multi, background_prefetch_multi, 1, RES_ANY) \
    X(background_flush, background_flush, 1, RES_ANY) \
    X(background_flush_multi, background_flush_multi, 1, RES_ANY) \
    X(texture_is_ready, texture_is_ready, 1, RES_GEN2) \
    X(texture_prefetch, texture_prefetch, 1, RES_GEN2) \
    X(texture_flush, texture_flush, 1, RES_GEN2) \
    X(texturegroup_get_textures, texturegroup_get_textures, 1, RES_GEN2) \
    X(texturegroup_get_sprites, texturegroup_get_sprites, 1, RES_GEN2) \
    X(texturegroup_get_fonts, texturegroup_get_fonts, 1, RES_GEN2) \
    X(texturegroup_get_tilesets, texturegroup_get_tilesets, 1, RES_GEN2) \
    X(texture_debug_messages, texture_debug_messages, 1, RES_GEN2) \
    X(sound_name, sound_get_name, 1, RES_ANY) \
    X(sound_exists, sound_exists, 1, RES_ANY) \
    X(sound_get_name, sound_get_name, 1, RES_ANY) \
    X(sound_get_kind, sound_get_kind, 1, RES_ANY) \
    X(sound_get_preload, sound_get_preload, 1, RES_ANY) \
    X(sound_discard, sound_discard, 1, RES_ANY) \
    X(sound_restore, sound_restore, 1, RES_ANY) \
    X(sound_add, sound_add, 3, RES_ANY) \
    X(sound_replace, sound_replace, 4, RES_ANY) \
    X(sound_delete, sound_delete, 1, RES_ANY) \
    X(audio_delete, sound_delete, 1, RES_ANY) \
    X(font_name, font_get_name, 1, RES_ANY) \
    X(font_exists, font_exists, 1, RES_ANY) \
    X(font_get_name, font_get_name, 1, RES_ANY) \
    X(font_get_fontname, font_get_fontname, 1, RES_ANY) \
    X(font_get_size, font_get_size, 1, RES_ANY) \
    X(font_get_bold, font_get_bold, 1, RES_ANY) \
    X(font_get_italic, font_get_italic, 1, RES_ANY) \
    X(font_get_first, font_get_first, 1, RES_ANY) \
    X(font_get_last, font_get_last, 1, RES_ANY) \
    X(font_add_enable_aa, font_add_enable_aa, 1, RES_ANY) \
    X(font_add_get_enable_aa, font_add_get_enable_aa, 0, RES_ANY) \
    X(font_add, font_add, 6, RES_ANY) \
    X(font_add_sprite, font_add_sprite, 4, RES_ANY) \
    X(font_add_sprite_ext, font_add_sprite_ext, 4, RES_ANY) \
    X(font_replace_sprite, font_replace_sprite, 5, RES_ANY) \
    X(font_replace_sprite_ext, font_replace_sprite_ext, 5, RES_ANY) \
    X(font_delete, font_delete, 1, RES_ANY) \
    X(font_set_dynamic_texture_size, font_set_dynamic_texture_size, 1, RES_ANY) \
    X(font_get_dynamic_texture_size, font_get_dynamic_texture_size, 0, RES_ANY) \
    X(script_exists, script_exists, 1, RES_ANY) \
    X(script_get_name, script_get_name, 1, RES_ANY) \
    X(script_get_text, script_get_text, 1, RES_ANY) \
    X(script_execute, script_execute, -1, RES_ANY) \
    X(path_name, path_get_name, 1, RES_ANY) \
    X(path_exists, path_exists, 1, RES_ANY) \
    X(path_get_name, path_get_name, 1, RES_ANY) \
    X(path_get_length, path_get_length, 1, RES_ANY) \
    X(path_get_time, path_get_time, 2, RES_ANY) \
    X(path_get_kind, path_get_kind, 1, RES_ANY) \
    X(path_get_closed, path_get_closed, 1, RES_ANY) \
    X(path_get_precision, path_get_precision, 1, RES_ANY) \
    X(path_get_number, path_get_number, 1, RES_ANY) \
    X(path_get_point_x, path_get_point_x, 2, RES_ANY) \
    X(path_get_point_y, path_get_point_y, 2, RES_ANY) \
    X(path_get_point_speed, path_get_point_speed, 2, RES_ANY) \
    X(path_get_x, path_get_x, 2, RES_ANY) \
    X(path_get_y, path_get_y, 2, RES_ANY) \
    X(path_get_speed, path_get_speed, 2, RES_ANY) \
    X(path_set_kind, path_set_kind, 2, RES_ANY) \
    X(path_set_closed, path_set_closed, 2, RES_ANY) \
    X(path_set_precision, path_set_precision, 2, RES_ANY) \
    X(path_add, path_add, 0, RES_ANY) \
    X(path_duplicate, path_duplicate, 1, RES_ANY) \
    X(path_assign, path_assign, 2, RES_ANY) \
    X(path_append, path_append, 2, RES_ANY) \
    X(path_delete, path_delete, 1, RES_ANY) \
    X(path_add_point, path_add_point, 4, RES_ANY) \
    X(path_insert_point, path_insert_point, 5, RES_ANY) \
    X(path_change_point, path_change_point, 5, RES_ANY) \
    X(path_delete_point, path_delete_point, 2, RES_ANY) \
    X(path_clear_points, path_clear_points, 1, RES_ANY) \
    X(path_reverse, path_reverse, 1, RES_ANY) \
    X(path_mirror, path_mirror, 1, RES_ANY) \
    X(path_flip, path_flip, 1, RES_ANY) \
    X(path_rotate, path_rotate, 2, RES_ANY) \
    X(path_rescale, path_rescale, 3, RES_ANY) \
    X(path_shift, path_shift, 3, RES_ANY) \
    X(timeline_name, timeline_get_name, 1, RES_ANY) \
    X(timeline_exists, timeline_exists, 1, RES_ANY) \
    X(timeline_get_name, timeline_get_name, 1, RES_ANY) \
    X(timeline_add, timeline_add, 0, RES_ANY) \
    X(timeline_delete, timeline_delete, 1, RES_ANY) \
    X(timeline_moment_clear, timeline_moment_clear, 2, RES_ANY) \
    X(timeline_clear, timeline_clear, 1, RES_ANY) \
    X(timeline_moment_add, timeline_moment_add, 3, RES_ANY) \
    X(timeline_moment_add_script, timeline_moment_add_script, 3, RES_ANY) \
    X(timeline_size, timeline_size, 1, RES_ANY) \
    X(timeline_max_moment, timeline_max_moment, 1, RES_ANY) \
    X(object_name, object_get_name, 1, RES_ANY) \
    X(object_exists, object_exists, 1, RES_ANY) \
    X(object_get_name, object_get_name, 1, RES_ANY) \
    X(object_get_sprite, object_get_sprite, 1, RES_ANY) \
    X(object_get_solid, object_get_solid, 1, RES_ANY) \
    X(object_get_visible, object_get_visible, 1, RES_ANY) \
    X(object_get_depth, object_get_depth, 1, RES_GEN1) \
    X(object_set_depth, object_set_depth, 2, RES_GEN1) \
    X(object_get_persistent, object_get_persistent, 1, RES_ANY) \
    X(object_get_mask, object_get_mask, 1, RES_ANY) \
    X(object_get_parent, object_get_parent, 1, RES_ANY) \
    X(object_get_physics, object_get_physics, 1, RES_ANY) \
    X(object_is_ancestor, object_is_ancestor, 2, RES_ANY) \
    X(object_set_sprite, object_set_sprite, 2, RES_ANY) \
    X(object_set_solid, object_set_solid, 2, RES_ANY) \
    X(object_set_visible, object_set_visible, 2, RES_ANY) \
    X(object_set_persistent, object_set_persistent, 2, RES_ANY) \
    X(object_set_mask, object_set_mask, 2, RES_ANY) \
    X(object_set_parent, object_set_parent, 2, RES_ANY) \
    X(object_set_collisions, object_set_collisions, 2, RES_ANY) \
    X(object_add, object_add, 0, RES_ANY) \
    X(object_delete, object_delete, 1, RES_ANY) \
    X(object_event_clear, object_event_clear, 3, RES_ANY) \
    X(object_event_add, object_event_add, 4, RES_ANY) \
    X(room_name, room_get_name, 1, RES_ANY) \
    X(room_exists, room_exists, 1, RES_ANY) \
    X(room_get_name, room_get_name, 1, RES_ANY) \
    X(room_set_width, room_set_width, 2, RES_ANY) \
    X(room_set_height, room_set_height, 2, RES_ANY) \
    X(room_set_caption, room_set_caption, 2, RES_ANY) \
    X(room_set_persistent, room_set_persistent, 2, RES_ANY) \
    X(room_set_code, room_set_code, 2, RES_ANY) \
    X(room_set_background_color, room_set_background_color, 3, RES_ANY) \
    X(room_set_background_colour, room_set_background_color, 3, RES_ANY) \
    X(room_set_background, room_set_background, 12, RES_ANY) \
    X(room_set_view, room_set_view, 16, RES_GEN1) \
    X(room_set_viewport, room_set_viewport, 7, RES_GEN2) \
    X(room_get_viewport, room_get_viewport, 2, RES_GEN2) \
    X(room_set_view_enabled, room_set_view_enabled, 2, RES_ANY) \
    X(room_add, room_add, 0, RES_ANY) \
    X(room_duplicate, room_duplicate, 1, RES_ANY) \
    X(room_assign, room_assign, 2, RES_ANY) \
    X(room_instance_add, room_instance_add, 4, RES_ANY) \
    X(room_instance_clear, room_instance_clear, 1, RES_ANY) \
    X(room_tile_add, room_tile_add, 9, RES_ANY) \
    X(room_tile_add_ext, room_tile_add_ext, 12, RES_ANY) \
    X(room_tile_clear, room_tile_clear, 1, RES_ANY) \
    X(room_get_camera, room_get_camera, 2, RES_GEN2) \
    X(room_set_camera, room_set_camera, 3, RES_GEN2) \
    X(asset_get_index, asset_get_index, 1, RES_ANY) \
    X(asset_get_type, asset_get_type, 1, RES_ANY)

// Lists each distinct routine exactly once, even when several names in RESOURCE_BUILTINS share it.
// Every routine named there must appear here, or the Res_ name that registration refers to is
// never declared.
#define RESOURCE_ROUTINES(Y) \
    Y(sprite_get_name) \
    Y(sprite_exists) \
    Y(sprite_get_number) \
    Y(sprite_get_width) \
    Y(sprite_get_height) \
    Y(sprite_get_transparent) \
    Y(sprite_get_smooth) \
    Y(sprite_get_preload) \
    Y(sprite_get_xoffset) \
    Y(sprite_get_yoffset) \
    Y(sprite_get_bbox_mode) \
    Y(sprite_get_bbox_left) \
    Y(sprite_get_bbox_right) \
    Y(sprite_get_bbox_top) \
    Y(sprite_get_bbox_bottom) \
    Y(sprite_get_precise) \
    Y(sprite_collision_mask) \
    Y(answer_zero) \
    Y(sprite_set_offset) \
    Y(sprite_set_bbox_mode) \
    Y(sprite_set_bbox) \
    Y(sprite_set_precise) \
    Y(sprite_set_alpha_from_sprite) \
    Y(sprite_add) \
    Y(sprite_create_from_screen) \
    Y(sprite_add_from_screen) \
    Y(sprite_create_from_surface) \
    Y(sprite_add_from_surface) \
    Y(sprite_replace) \
    Y(sprite_add_sprite) \
    Y(sprite_replace_sprite) \
    Y(sprite_save_strip) \
    Y(sprite_delete) \
    Y(sprite_duplicate) \
    Y(sprite_assign) \
    Y(sprite_merge) \
    Y(sprite_save) \
    Y(sprite_prefetch) \
    Y(sprite_prefetch_multi) \
    Y(sprite_flush) \
    Y(sprite_flush_multi) \
    Y(sprite_set_speed) \
    Y(sprite_get_speed_type) \
    Y(sprite_get_speed) \
    Y(background_get_name) \
    Y(background_exists) \
    Y(background_get_width) \
    Y(background_get_height) \
    Y(background_get_transparent) \
    Y(background_get_smooth) \
    Y(background_get_preload) \
    Y(background_set_alpha_from_background) \
    Y(background_create_color) \
    Y(background_replace) \
    Y(background_create_from_screen) \
    Y(background_create_from_surface) \
    Y(background_create_gradient) \
    Y(background_add) \
    Y(background_add_background) \
    Y(background_replace_background) \
    Y(background_delete) \
    Y(background_duplicate) \
    Y(background_assign) \
    Y(background_save) \
    Y(background_prefetch) \
    Y(background_prefetch_multi) \
    Y(background_flush) \
    Y(background_flush_multi) \
    Y(texture_is_ready) \
    Y(texture_prefetch) \
    Y(texture_flush) \
    Y(texturegroup_get_textures) \
    Y(texturegroup_get_sprites) \
    Y(texturegroup_get_fonts) \
    Y(texturegroup_get_tilesets) \
    Y(texture_debug_messages) \
    Y(sound_get_name) \
    Y(sound_exists) \
    Y(sound_get_kind) \
    Y(sound_get_preload) \
    Y(sound_discard) \
    Y(sound_restore) \
    Y(sound_add) \
    Y(sound_replace) \
    Y(sound_delete) \
    Y(font_get_name) \
    Y(font_exists) \
    Y(font_get_fontname) \
    Y(font_get_size) \
    Y(font_get_bold) \
    Y(font_get_italic) \
    Y(font_get_first) \
    Y(font_get_last) \
    Y(font_add_enable_aa) \
    Y(font_add_get_enable_aa) \
    Y(font_add) \
    Y(font_add_sprite) \
    Y(font_add_sprite_ext) \
    Y(font_replace_sprite) \
    Y(font_replace_sprite_ext) \
    Y(font_delete) \
    Y(font_set_dynamic_texture_size) \
    Y(font_get_dynamic_texture_size) \
    Y(script_exists) \
    Y(script_get_name) \
    Y(script_get_text) \
    Y(script_execute) \
    Y(path_get_name) \
    Y(path_exists) \
    Y(path_get_length) \
    Y(path_get_time) \
    Y(path_get_kind) \
    Y(path_get_closed) \
    Y(path_get_precision) \
    Y(path_get_number) \
    Y(path_get_point_x) \
    Y(path_get_point_y) \
    Y(path_get_point_speed) \
    Y(path_get_x) \
    Y(path_get_y) \
    Y(path_get_speed) \
    Y(path_set_kind) \
    Y(path_set_closed) \
    Y(path_set_precision) \
    Y(path_add) \
    Y(path_duplicate) \
    Y(path_assign) \
    Y(path_append) \
    Y(path_delete) \
    Y(path_add_point) \
    Y(path_insert_point) \
    Y(path_change_point) \
    Y(path_delete_point) \
    Y(path_clear_points) \
    Y(path_reverse) \
    Y(path_mirror) \
    Y(path_flip) \
    Y(path_rotate) \
    Y(path_rescale) \
    Y(path_shift) \
    Y(timeline_get_name) \
    Y(timeline_exists) \
    Y(timeline_add) \
    Y(timeline_delete) \
    Y(timeline_moment_clear) \
    Y(timeline_clear) \
    Y(timeline_moment_add) \
    Y(timeline_moment_add_script) \
    Y(timeline_size) \
    Y(timeline_max_moment) \
    Y(object_get_name) \
    Y(object_exists) \
    Y(object_get_sprite) \
    Y(object_get_solid) \
    Y(object_get_visible) \
    Y(object_get_depth) \
    Y(object_set_depth) \
    Y(object_get_persistent) \
    Y(object_get_mask) \
    Y(object_get_parent) \
    Y(object_get_physics) \
    Y(object_is_ancestor) \
    Y(object_set_sprite) \
    Y(object_set_solid) \
    Y(object_set_visible) \
    Y(object_set_persistent) \
    Y(object_set_mask) \
    Y(object_set_parent) \
    Y(object_set_collisions) \
    Y(object_add) \
    Y(object_delete) \
    Y(object_event_clear) \
    Y(object_event_add) \
    Y(room_get_name) \
    Y(room_exists) \
    Y(room_set_width) \
    Y(room_set_height) \
    Y(room_set_caption) \
    Y(room_set_persistent) \
    Y(room_set_code) \
    Y(room_set_background_color) \
    Y(room_set_background) \
    Y(room_set_view) \
    Y(room_set_viewport) \
    Y(room_get_viewport) \
    Y(room_set_view_enabled) \
    Y(room_add) \
    Y(room_duplicate) \
    Y(room_assign) \
    Y(room_instance_add) \
    Y(room_instance_clear) \
    Y(room_tile_add) \
    Y(room_tile_add_ext) \
    Y(room_tile_clear) \
    Y(room_get_camera) \
    Y(room_set_camera) \
    Y(asset_get_index) \
    Y(asset_get_type)

// Gives every routine the same signature: the result slot, the self and other instances, the
// argument count and the argument array.
#define RESOURCE_DECLARE(routine) void Res_##routine(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
// Expands into one declaration for each routine in the list.
RESOURCE_ROUTINES(RESOURCE_DECLARE)
#undef RESOURCE_DECLARE
