// The drawing built-ins as the table holds them: every name of each group, its
// argument count and its place, display and window first and surfaces last
// (the tile built-ins sit before the surfaces, the skeleton built-ins after).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Code/Code_Function.h"
#include "Function/Function_Graphics.h"

namespace {

// Checks that Graphics_RegisterFunctions fills the built-in table in a fixed order with fixed
// argument counts, and that alternate spellings share one routine. Each group's expected entries
// sit in a static array of name and count pairs. ExpectRun walks that array against
// Function_GetInfo, advancing one shared position. That position carries from group to group, so
// the groups must be checked in table order. Both tests call Function_Free before registering and
// again at the end, so every test starts from an empty table and leaves one behind.
struct SBuiltinName {
    const char* name;
    int count;
};

// Entry 0 of the table must be display_get_width. The 72 entries here fill positions 0 to 71, and
// kDraw begins at 72.
const SBuiltinName kDisplay[] = {
    {"display_get_width", 0}, {"display_get_height", 0}, {"display_get_colordepth", 0}, {"display_get_frequency", 0},
    {"display_get_orientation", 0}, {"display_set_size", 2}, {"display_set_colordepth", 1}, {"display_set_frequency", 1},
    {"display_set_all", 4}, {"display_test_all", 4}, {"display_reset", 2}, {"display_mouse_get_x", 0}, {"display_mouse_get_y", 0},
    {"display_mouse_set", 2}, {"display_get_windows_vertex_buffer_method", 0}, {"display_get_windows_alternate_sync", 0},
    {"display_set_windows_vertex_buffer_method", 1}, {"display_set_windows_alternate_sync", 1}, {"display_set_ui_visibility", 1},
    {"display_set_timing_method", 1}, {"display_get_timing_method", 0}, {"display_set_sleep_margin", 1},
    {"display_get_sleep_margin", 0}, {"draw_enable_drawevent", 1}, {"draw_enable_swf_aa", 1}, {"draw_set_swf_aa_level", 1},
    {"draw_get_swf_aa_level", 0}, {"window_set_visible", 1}, {"window_set_showborder", 1}, {"window_set_showicons", 1},
    {"window_set_stayontop", 1}, {"window_set_sizeable", 1}, {"window_get_visible", 0}, {"window_get_showborder", 0},
    {"window_get_showicons", 0}, {"window_get_stayontop", 0}, {"window_get_sizeable", 0}, {"window_set_fullscreen", 1},
    {"window_get_fullscreen", 0}, {"window_set_caption", 1}, {"window_get_caption", 0}, {"window_set_min_width", 1},
    {"window_set_max_width", 1}, {"window_set_min_height", 1}, {"window_set_max_height", 1}, {"window_set_cursor", 1},
    {"window_get_cursor", 0}, {"window_set_colour", 1}, {"window_set_color", 1}, {"window_get_colour", 0},
    {"window_get_color", 0}, {"window_set_position", 2}, {"window_set_size", 2}, {"window_set_rectangle", 4},
    {"window_center", 0}, {"window_default", 0}, {"window_get_x", 0}, {"window_get_y", 0}, {"window_get_width", 0},
    {"window_get_height", 0}, {"window_get_visible_rects", 4}, {"window_mouse_get_x", 0}, {"window_mouse_get_y", 0},
    {"window_mouse_set", 2}, {"window_view_mouse_get_x", 1}, {"window_view_mouse_get_y", 1}, {"window_view_mouse_set", 3},
    {"window_views_mouse_get_x", 0}, {"window_views_mouse_get_y", 0}, {"window_views_mouse_set", 2}, {"screen_save", 1},
    {"screen_save_part", 5},
};
const SBuiltinName kDraw[] = {
    {"draw_set_colour", 1}, {"draw_set_color", 1}, {"draw_get_colour", 0}, {"draw_get_color", 0}, {"draw_set_alpha", 1},
    {"draw_get_alpha", 0}, {"make_colour_rgb", 3}, {"make_color_rgb", 3}, {"make_colour", 3}, {"make_color", 3},
    {"make_colour_hsv", 3}, {"make_color_hsv", 3}, {"colour_get_red", 1}, {"color_get_red", 1}, {"colour_get_green", 1},
    {"color_get_green", 1}, {"colour_get_blue", 1}, {"color_get_blue", 1}, {"colour_get_hue", 1}, {"color_get_hue", 1},
    {"colour_get_saturation", 1}, {"color_get_saturation", 1}, {"colour_get_value", 1}, {"color_get_value", 1},
    {"merge_colour", 3}, {"merge_color", 3}, {"draw_set_blend_mode", 1}, {"draw_set_blend_mode_ext", 2},
    {"draw_set_colour_write_enable", 4}, {"draw_set_color_write_enable", 4}, {"draw_set_alpha_test", 1},
    {"draw_get_alpha_test", 0}, {"draw_set_alpha_test_ref_value", 1}, {"draw_get_alpha_test_ref_value", 0}, {"draw_clear", 1},
    {"draw_clear_alpha", 2}, {"draw_getpixel", 2}, {"draw_getpixel_ext", 2}, {"draw_point", 2}, {"draw_point_colour", 3},
    {"draw_point_color", 3}, {"draw_line", 4}, {"draw_line_width", 5}, {"draw_line_colour", 6}, {"draw_line_color", 6},
    {"draw_line_width_colour", 7}, {"draw_line_width_color", 7}, {"draw_rectangle", 5}, {"draw_rectangle_colour", 9},
    {"draw_rectangle_color", 9}, {"draw_roundrect", 5}, {"draw_roundrect_ext", 7}, {"draw_roundrect_colour", 7},
    {"draw_roundrect_color", 7}, {"draw_roundrect_colour_ext", 9}, {"draw_roundrect_color_ext", 9}, {"draw_triangle", 7},
    {"draw_triangle_colour", 10}, {"draw_triangle_color", 10}, {"draw_circle", 4}, {"draw_circle_colour", 6},
    {"draw_circle_color", 6}, {"draw_ellipse", 5}, {"draw_ellipse_colour", 7}, {"draw_ellipse_color", 7}, {"draw_arrow", 5},
    {"draw_button", 5}, {"draw_healthbar", 11}, {"draw_path", 4}, {"draw_set_circle_precision", 1},
    {"draw_get_circle_precision", 0}, {"draw_primitive_begin", 1}, {"draw_primitive_begin_texture", 2}, {"draw_vertex", 2},
    {"draw_vertex_colour", 4}, {"draw_vertex_color", 4}, {"draw_vertex_texture", 4}, {"draw_vertex_texture_colour", 6},
    {"draw_vertex_texture_color", 6}, {"draw_primitive_end", 0}, {"shader_enable_corner_id", 1},
};
const SBuiltinName kTexture[] = {
    {"sprite_get_texture", 2}, {"sprite_get_uvs", 2}, {"background_get_uvs", 2}, {"font_get_uvs", 2},
    {"background_get_texture", 1}, {"font_get_texture", 1}, {"texture_get_uvs", 1}, {"texture_exists", 1},
    {"texture_get_width", 1}, {"texture_get_height", 1}, {"texture_set_interpolation", 1}, {"texture_set_interpolation_ext", 2},
    {"texture_set_repeat", 1}, {"texture_set_repeat_ext", 2}, {"texture_set_blending", 1}, {"texture_preload", 1},
    {"texture_set_priority", 2}, {"texture_global_scale", 1},
};
const SBuiltinName kText[] = {
    {"draw_set_font", 1}, {"draw_get_font", 0}, {"draw_set_halign", 1}, {"draw_get_halign", 0}, {"draw_set_valign", 1},
    {"draw_get_valign", 0}, {"string_width", 1}, {"string_height", 1}, {"string_width_ext", 3}, {"string_height_ext", 3},
    {"draw_text", 3}, {"draw_text_ext", 5}, {"draw_text_transformed", 6}, {"draw_text_ext_transformed", 8},
    {"draw_text_colour", 8}, {"draw_text_color", 8}, {"draw_text_ext_colour", 10}, {"draw_text_ext_color", 10},
    {"draw_text_transformed_colour", 11}, {"draw_text_transformed_color", 11}, {"draw_text_ext_transformed_colour", 13},
    {"draw_text_ext_transformed_color", 13},
};
const SBuiltinName kSpriteDraw[] = {
    {"draw_self", 0}, {"draw_sprite", 4}, {"draw_sprite_ext", 9}, {"draw_sprite_pos", 11}, {"draw_sprite_part", 8},
    {"draw_sprite_part_ext", 12}, {"draw_sprite_general", 16}, {"draw_sprite_stretched", 6}, {"draw_sprite_stretched_ext", 8},
    {"draw_sprite_tiled", 4}, {"draw_sprite_tiled_ext", 8}, {"draw_background", 3}, {"draw_background_ext", 8},
    {"draw_background_part", 7}, {"draw_background_part_ext", 11}, {"draw_background_general", 15},
    {"draw_background_stretched", 5}, {"draw_background_stretched_ext", 7}, {"draw_background_tiled", 3},
    {"draw_background_tiled_ext", 7}, {"collision_shape", 9}, {"draw_shape", 12}, {"draw_shape_string", 11},
};
const SBuiltinName kSurface[] = {
    {"surface_create", 2}, {"surface_create_special", 3}, {"surface_create_ext", 3}, {"surface_resize", 3}, {"surface_exists", 1},
    {"surface_free", 1}, {"surface_get_width", 1}, {"surface_get_height", 1}, {"surface_get_texture", 1},
    {"surface_set_target", 1}, {"surface_set_target_ext", 2}, {"surface_get_target", 0}, {"surface_get_target_ext", 1},
    {"surface_reset_target", 0}, {"surface_depth_disable", 1}, {"surface_get_depth_disable", 0}, {"draw_surface", 3},
    {"draw_surface_ext", 8}, {"draw_surface_part", 7}, {"draw_surface_part_ext", 11}, {"draw_surface_general", 15},
    {"draw_surface_stretched", 5}, {"draw_surface_stretched_ext", 7}, {"draw_surface_tiled", 3}, {"draw_surface_tiled_ext", 7},
    {"surface_save", 2}, {"surface_save_part", 6}, {"surface_getpixel", 3}, {"surface_getpixel_ext", 3}, {"surface_copy", 4},
    {"surface_copy_part", 8},
};

// The tile built-ins are skipped by count, not checked by name. The five groups before them hold
// 72 + 81 + 18 + 22 + 23 = 216 entries, so tiles fill 216 to 250 and kSurface starts at 251. A
// change in any earlier group's length shifts every later check.
constexpr int kTileNames = 35;
// The whole table's length. The named groups and the skipped tiles cover positions 0 to 281, so
// the 43 entries from 282 on are counted here but not named.
constexpr int kAllNames = 325;

// Bundles a group's label, array and length so that ExpectRun can report failures by group.
struct SGroup {
    const char* what;
    const SBuiltinName* names;
    size_t n;
};

// Compares the run of entries from *position with the group's names and counts.
void ExpectRun(const SGroup& g, int* position) {
    // The position advances once per expected name, and it advances even after a mismatch. That
    // keeps the following groups aligned when a single name differs.
    for (size_t i = 0; i < g.n; ++i, ++*position) {
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        // -2 is a value no registered count uses, so a GetInfo that leaves the count unwritten
        // fails the count check instead of matching by chance.
        int count = -2;
        Function_GetInfo(*position, &name, &routine, &count);
        // A null name means the table ended early. ASSERT only returns from ExpectRun, so the test
        // body goes on and later groups fail against an exhausted table.
        ASSERT_NE(name, nullptr) << g.what << ": the table ends before " << g.names[i].name;
        EXPECT_STREQ(name, g.names[i].name) << g.what << " at " << i;
        EXPECT_EQ(count, g.names[i].count) << g.names[i].name;
        EXPECT_NE(routine, nullptr) << g.names[i].name;
    }
}

}  // namespace

TEST(GraphicsRegistration, EveryGroupInItsOrderWithItsCounts) {
    // Clears whatever earlier tests registered, so that registration starts at position 0 and
    // g_FunctionCount counts only the graphics built-ins.
    Function_Free();
    Graphics_RegisterFunctions();
    // Checked before the runs, so a table that grew or shrank is reported even when every named
    // run still matches.
    EXPECT_EQ(g_FunctionCount, kAllNames);
    int position = 0;
    ExpectRun({"display", kDisplay, std::size(kDisplay)}, &position);
    ExpectRun({"draw", kDraw, std::size(kDraw)}, &position);
    ExpectRun({"texture", kTexture, std::size(kTexture)}, &position);
    ExpectRun({"text", kText, std::size(kText)}, &position);
    ExpectRun({"sprite draw", kSpriteDraw, std::size(kSpriteDraw)}, &position);
    // Jumps from 216 to 251 over the tile built-ins.
    position += kTileNames;
    ExpectRun({"surface", kSurface, std::size(kSurface)}, &position);
    // Leaves the table empty for whichever test runs next.
    Function_Free();
}

// The two spellings of a name, and the four names of the colour maker, are one routine.
TEST(GraphicsRegistration, SpellingsShareOneRoutine) {
    Function_Free();
    Graphics_RegisterFunctions();
    // Each row holds up to four names that must resolve to one routine. Shorter rows are padded
    // with nullptr, which the inner loop skips.
    const char* const sets[][4] = {
        {"draw_set_colour", "draw_set_color", nullptr, nullptr},
        {"make_colour_rgb", "make_color_rgb", "make_colour", "make_color"},
        {"colour_get_hue", "color_get_hue", nullptr, nullptr},
        {"draw_text_ext_transformed_colour", "draw_text_ext_transformed_color", nullptr, nullptr},
        {"window_set_colour", "window_set_color", nullptr, nullptr},
        {"window_get_colour", "window_get_color", nullptr, nullptr},
    };
    for (const auto& set : sets) {
        BuiltinRoutine first = nullptr;
        for (const char* name : set) {
            // Padding entries end no row early. They are only skipped, since the loop always
            // visits all four slots.
            if (!name) continue;
            int index = -1;
            // Looks the name up by text rather than by position, so this test keeps passing when
            // the order changes and only the sharing is checked.
            ASSERT_TRUE(Function_Find(name, &index)) << name;
            const char* found = nullptr;
            BuiltinRoutine routine = nullptr;
            int count = 0;
            Function_GetInfo(index, &found, &routine, &count);
            // The first name's routine becomes the reference. For the colour maker row,
            // make_colour_rgb sets it and the other three names must all return that same pointer.
            if (!first) first = routine;
            EXPECT_EQ(routine, first) << name;
        }
    }
    // Empties the table again so that later tests are not affected by this registration.
    Function_Free();
}
