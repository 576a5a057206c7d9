/*
 * Holds the table of named constants that compiled game code looks up. It fills the table from a
 * built-in list, a platform hook and the options' constant names, and answers lookups by name or
 * by position. Each addition appends to parallel name and value arrays and repoints an exact-case
 * index and a lower-cased index, so a later addition of a name shadows earlier ones while both
 * stay countable. Code_Constant_Find ignores case; Code_Constant_Resolve asks the asset finders
 * first, in slot order, and only then matches constants by exact case. Code_Constant_Free empties
 * everything, after which pointers handed out earlier are stale.
 */
#include "Code/Code_Constant.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "Background/Background_Main.h"
#include "Code/Code_Value.h"
#include "Devize/Devize_Header.h"
#include "Font/Font_Main.h"
#include "Graphics/Graphics_Shader.h"
#include "Object/Object_Main.h"
#include "Option/Option_Main.h"
#include "Path/Path_Main.h"
#include "Room/Room_Main.h"
#include "Script/Script_Main.h"
#include "Sound/Audio_Main.h"
#include "Sound/Sound_Main.h"
#include "Platform/Platform_Message.h"
#include "Sprite/Sprite_Main.h"
#include "TimeLine/TimeLine_Main.h"

// Optional platform hook run at the end of Code_Constant_RegisterBuiltins, and skipped while null.
// Anything it adds comes after the built-in list, so it shadows built-ins of the same name.
void (*g_pPlatformRegisterConstants)() = nullptr;

namespace {

// When a built-in constant is registered: always, only for second-generation
// archives, only for first-generation ones, or only while external calls are on.
enum EMark : uint8_t { MARK_NONE, MARK_G, MARK_NOT_G, MARK_X };

// One row of the built-in list. value is always registered as a real, and mark decides in
// Code_Constant_RegisterBuiltins whether the row is added at all.
struct SBuiltinConstant {
    const char* name;
    double value;
    EMark mark;
};

// In registration order; later names shadow earlier ones.
const SBuiltinConstant kBuiltins[] = {
    // Targets, truth values and π
    {"self", -1, MARK_NONE},
    {"other", -2, MARK_NONE},
    {"all", -3, MARK_NONE},
    {"noone", -4, MARK_NONE},
    {"global", -5, MARK_NONE},
    {"local", -7, MARK_NONE},
    {"true", 1, MARK_NONE},
    {"false", 0, MARK_NONE},
    {"pi", 3.1415927410125732, MARK_NONE},
    // Primitive kinds
    {"pr_pointlist", 1, MARK_NONE},
    {"pr_linelist", 2, MARK_NONE},
    {"pr_linestrip", 3, MARK_NONE},
    {"pr_trianglelist", 4, MARK_NONE},
    {"pr_trianglestrip", 5, MARK_NONE},
    {"pr_trianglefan", 6, MARK_NONE},
    // Colours (0xBBGGRR)
    {"c_aqua", 16776960, MARK_NONE},
    {"c_black", 0, MARK_NONE},
    {"c_blue", 16711680, MARK_NONE},
    {"c_dkgray", 4210752, MARK_NONE},
    {"c_fuchsia", 16711935, MARK_NONE},
    {"c_gray", 8421504, MARK_NONE},
    {"c_green", 32768, MARK_NONE},
    {"c_lime", 65280, MARK_NONE},
    {"c_ltgray", 12632256, MARK_NONE},
    {"c_maroon", 128, MARK_NONE},
    {"c_navy", 8388608, MARK_NONE},
    {"c_olive", 32896, MARK_NONE},
    {"c_purple", 8388736, MARK_NONE},
    {"c_red", 255, MARK_NONE},
    {"c_silver", 12632256, MARK_NONE},
    {"c_teal", 8421376, MARK_NONE},
    {"c_white", 16777215, MARK_NONE},
    {"c_yellow", 65535, MARK_NONE},
    {"c_orange", 4235519, MARK_NONE},
    // Blend modes and blend factors
    {"bm_normal", 0, MARK_NONE},
    {"bm_add", 1, MARK_NONE},
    {"bm_max", 2, MARK_NONE},
    {"bm_subtract", 3, MARK_NONE},
    {"bm_zero", 1, MARK_NONE},
    {"bm_one", 2, MARK_NONE},
    {"bm_src_color", 3, MARK_NONE},
    {"bm_src_colour", 3, MARK_NONE},
    {"bm_inv_src_color", 4, MARK_NONE},
    {"bm_inv_src_colour", 4, MARK_NONE},
    {"bm_src_alpha", 5, MARK_NONE},
    {"bm_inv_src_alpha", 6, MARK_NONE},
    {"bm_dest_alpha", 7, MARK_NONE},
    {"bm_inv_dest_alpha", 8, MARK_NONE},
    {"bm_dest_color", 9, MARK_NONE},
    {"bm_dest_colour", 9, MARK_NONE},
    {"bm_inv_dest_colour", 10, MARK_NONE},
    {"bm_src_alpha_sat", 11, MARK_NONE},
    // Texture filters
    {"tf_point", 0, MARK_G},
    {"tf_linear", 1, MARK_G},
    {"tf_anisotropic", 2, MARK_G},
    // Mip-map modes
    {"mip_off", 0, MARK_G},
    {"mip_on", 1, MARK_G},
    {"mip_markedonly", 2, MARK_G},
    // Audio falloff models, audio systems, channel kinds
    {"audio_falloff_none", 0, MARK_NONE},
    {"audio_falloff_inverse_distance", 1, MARK_NONE},
    {"audio_falloff_inverse_distance_clamped", 2, MARK_NONE},
    {"audio_falloff_linear_distance", 3, MARK_NONE},
    {"audio_falloff_linear_distance_clamped", 4, MARK_NONE},
    {"audio_falloff_exponent_distance", 5, MARK_NONE},
    {"audio_falloff_exponent_distance_clamped", 6, MARK_NONE},
    {"audio_old_system", 0, MARK_NONE},
    {"audio_new_system", 1, MARK_NONE},
    {"audio_mono", 0, MARK_NONE},
    {"audio_stereo", 1, MARK_NONE},
    {"audio_3d", 2, MARK_NONE},
    // Text alignment and file attributes
    {"fa_left", 0, MARK_NONE},
    {"fa_center", 1, MARK_NONE},
    {"fa_right", 2, MARK_NONE},
    {"fa_top", 0, MARK_NONE},
    {"fa_middle", 1, MARK_NONE},
    {"fa_bottom", 2, MARK_NONE},
    {"fa_readonly", 1, MARK_NONE},
    {"fa_hidden", 2, MARK_NONE},
    {"fa_sysfile", 4, MARK_NONE},
    {"fa_volumeid", 8, MARK_NONE},
    {"fa_directory", 16, MARK_NONE},
    {"fa_archive", 32, MARK_NONE},
    // Mouse buttons
    {"mb_any", -1, MARK_NONE},
    {"mb_none", 0, MARK_NONE},
    {"mb_left", 1, MARK_NONE},
    {"mb_right", 2, MARK_NONE},
    {"mb_middle", 3, MARK_NONE},
    // Virtual keys
    {"vk_nokey", 0, MARK_NONE},
    {"vk_anykey", 1, MARK_NONE},
    {"vk_enter", 13, MARK_NONE},
    {"vk_return", 13, MARK_NONE},
    {"vk_shift", 16, MARK_NONE},
    {"vk_control", 17, MARK_NONE},
    {"vk_alt", 18, MARK_NONE},
    {"vk_escape", 27, MARK_NONE},
    {"vk_space", 32, MARK_NONE},
    {"vk_backspace", 8, MARK_NONE},
    {"vk_tab", 9, MARK_NONE},
    {"vk_pause", 19, MARK_NONE},
    {"vk_printscreen", 44, MARK_NONE},
    {"vk_left", 37, MARK_NONE},
    {"vk_right", 39, MARK_NONE},
    {"vk_up", 38, MARK_NONE},
    {"vk_down", 40, MARK_NONE},
    {"vk_home", 36, MARK_NONE},
    {"vk_end", 35, MARK_NONE},
    {"vk_delete", 46, MARK_NONE},
    {"vk_insert", 45, MARK_NONE},
    {"vk_pageup", 33, MARK_NONE},
    {"vk_pagedown", 34, MARK_NONE},
    {"vk_f1", 112, MARK_NONE},
    {"vk_f2", 113, MARK_NONE},
    {"vk_f3", 114, MARK_NONE},
    {"vk_f4", 115, MARK_NONE},
    {"vk_f5", 116, MARK_NONE},
    {"vk_f6", 117, MARK_NONE},
    {"vk_f7", 118, MARK_NONE},
    {"vk_f8", 119, MARK_NONE},
    {"vk_f9", 120, MARK_NONE},
    {"vk_f10", 121, MARK_NONE},
    {"vk_f11", 128, MARK_NONE},
    {"vk_f12", 129, MARK_NONE},
    {"vk_numpad0", 96, MARK_NONE},
    {"vk_numpad1", 97, MARK_NONE},
    {"vk_numpad2", 98, MARK_NONE},
    {"vk_numpad3", 99, MARK_NONE},
    {"vk_numpad4", 100, MARK_NONE},
    {"vk_numpad5", 101, MARK_NONE},
    {"vk_numpad6", 102, MARK_NONE},
    {"vk_numpad7", 103, MARK_NONE},
    {"vk_numpad8", 104, MARK_NONE},
    {"vk_numpad9", 105, MARK_NONE},
    {"vk_divide", 111, MARK_NONE},
    {"vk_multiply", 106, MARK_NONE},
    {"vk_subtract", 109, MARK_NONE},
    {"vk_add", 107, MARK_NONE},
    {"vk_decimal", 110, MARK_NONE},
    {"vk_lshift", 160, MARK_NONE},
    {"vk_lcontrol", 162, MARK_NONE},
    {"vk_lalt", 164, MARK_NONE},
    {"vk_rshift", 161, MARK_NONE},
    {"vk_rcontrol", 163, MARK_NONE},
    {"vk_ralt", 165, MARK_NONE},
    // Gamepad buttons and axes
    {"gp_face1", 32769, MARK_NONE},
    {"gp_face2", 32770, MARK_NONE},
    {"gp_face3", 32771, MARK_NONE},
    {"gp_face4", 32772, MARK_NONE},
    {"gp_shoulderl", 32773, MARK_NONE},
    {"gp_shoulderr", 32774, MARK_NONE},
    {"gp_shoulderlb", 32775, MARK_NONE},
    {"gp_shoulderrb", 32776, MARK_NONE},
    {"gp_select", 32777, MARK_NONE},
    {"gp_start", 32778, MARK_NONE},
    {"gp_stickl", 32779, MARK_NONE},
    {"gp_stickr", 32780, MARK_NONE},
    {"gp_padu", 32781, MARK_NONE},
    {"gp_padd", 32782, MARK_NONE},
    {"gp_padl", 32783, MARK_NONE},
    {"gp_padr", 32784, MARK_NONE},
    {"gp_axislh", 32785, MARK_NONE},
    {"gp_axislv", 32786, MARK_NONE},
    {"gp_axisrh", 32787, MARK_NONE},
    {"gp_axisrv", 32788, MARK_NONE},
    // Event types and subtypes
    {"ev_create", 0, MARK_NONE},
    {"ev_destroy", 1, MARK_NONE},
    {"ev_clean_up", 12, MARK_NONE},
    {"ev_step", 3, MARK_NONE},
    {"ev_alarm", 2, MARK_NONE},
    {"ev_keyboard", 5, MARK_NONE},
    {"ev_mouse", 6, MARK_NONE},
    {"ev_collision", 4, MARK_NONE},
    {"ev_other", 7, MARK_NONE},
    {"ev_draw", 8, MARK_NONE},
    {"ev_keypress", 9, MARK_NONE},
    {"ev_keyrelease", 10, MARK_NONE},
    {"ev_trigger", 11, MARK_NONE},
    {"ev_cleanup", 12, MARK_G},
    {"ev_gesture", 13, MARK_G},
    {"ev_pre_create", 14, MARK_G},
    {"ev_left_button", 0, MARK_NONE},
    {"ev_right_button", 1, MARK_NONE},
    {"ev_middle_button", 2, MARK_NONE},
    {"ev_no_button", 3, MARK_NONE},
    {"ev_left_press", 4, MARK_NONE},
    {"ev_right_press", 5, MARK_NONE},
    {"ev_middle_press", 6, MARK_NONE},
    {"ev_left_release", 7, MARK_NONE},
    {"ev_right_release", 8, MARK_NONE},
    {"ev_middle_release", 9, MARK_NONE},
    {"ev_mouse_enter", 10, MARK_NONE},
    {"ev_mouse_leave", 11, MARK_NONE},
    {"ev_global_press", 12, MARK_NONE},
    {"ev_global_release", 13, MARK_NONE},
    {"ev_joystick1_left", 16, MARK_NONE},
    {"ev_joystick1_right", 17, MARK_NONE},
    {"ev_joystick1_up", 18, MARK_NONE},
    {"ev_joystick1_down", 19, MARK_NONE},
    {"ev_joystick1_button1", 21, MARK_NONE},
    {"ev_joystick1_button2", 22, MARK_NONE},
    {"ev_joystick1_button3", 23, MARK_NONE},
    {"ev_joystick1_button4", 24, MARK_NONE},
    {"ev_joystick1_button5", 25, MARK_NONE},
    {"ev_joystick1_button6", 26, MARK_NONE},
    {"ev_joystick1_button7", 27, MARK_NONE},
    {"ev_joystick1_button8", 28, MARK_NONE},
    {"ev_joystick2_left", 31, MARK_NONE},
    {"ev_joystick2_right", 32, MARK_NONE},
    {"ev_joystick2_up", 33, MARK_NONE},
    {"ev_joystick2_down", 34, MARK_NONE},
    {"ev_joystick2_button1", 36, MARK_NONE},
    {"ev_joystick2_button2", 37, MARK_NONE},
    {"ev_joystick2_button3", 38, MARK_NONE},
    {"ev_joystick2_button4", 39, MARK_NONE},
    {"ev_joystick2_button5", 40, MARK_NONE},
    {"ev_joystick2_button6", 41, MARK_NONE},
    {"ev_joystick2_button7", 42, MARK_NONE},
    {"ev_joystick2_button8", 43, MARK_NONE},
    {"ev_global_left_button", 50, MARK_NONE},
    {"ev_global_right_button", 51, MARK_NONE},
    {"ev_global_middle_button", 52, MARK_NONE},
    {"ev_global_left_press", 53, MARK_NONE},
    {"ev_global_right_press", 54, MARK_NONE},
    {"ev_global_middle_press", 55, MARK_NONE},
    {"ev_global_left_release", 56, MARK_NONE},
    {"ev_global_right_release", 57, MARK_NONE},
    {"ev_global_middle_release", 58, MARK_NONE},
    {"ev_mouse_wheel_up", 60, MARK_NONE},
    {"ev_mouse_wheel_down", 61, MARK_NONE},
    {"ev_outside", 0, MARK_NONE},
    {"ev_boundary", 1, MARK_NONE},
    {"ev_game_start", 2, MARK_NONE},
    {"ev_game_end", 3, MARK_NONE},
    {"ev_room_start", 4, MARK_NONE},
    {"ev_room_end", 5, MARK_NONE},
    {"ev_no_more_lives", 6, MARK_NONE},
    {"ev_animation_end", 7, MARK_NONE},
    {"ev_end_of_path", 8, MARK_NONE},
    {"ev_no_more_health", 9, MARK_NONE},
    {"ev_user0", 10, MARK_NONE},
    {"ev_user1", 11, MARK_NONE},
    {"ev_user2", 12, MARK_NONE},
    {"ev_user3", 13, MARK_NONE},
    {"ev_user4", 14, MARK_NONE},
    {"ev_user5", 15, MARK_NONE},
    {"ev_user6", 16, MARK_NONE},
    {"ev_user7", 17, MARK_NONE},
    {"ev_user8", 18, MARK_NONE},
    {"ev_user9", 19, MARK_NONE},
    {"ev_user10", 20, MARK_NONE},
    {"ev_user11", 21, MARK_NONE},
    {"ev_user12", 22, MARK_NONE},
    {"ev_user13", 23, MARK_NONE},
    {"ev_user14", 24, MARK_NONE},
    {"ev_user15", 25, MARK_NONE},
    {"ev_close_button", 30, MARK_NONE},
    {"ev_step_normal", 0, MARK_NONE},
    {"ev_step_begin", 1, MARK_NONE},
    {"ev_step_end", 2, MARK_NONE},
    {"ev_gesture_tap", 0, MARK_G},
    {"ev_gesture_double_tap", 1, MARK_G},
    {"ev_gesture_drag_start", 2, MARK_G},
    {"ev_gesture_dragging", 3, MARK_G},
    {"ev_gesture_drag_end", 4, MARK_G},
    {"ev_gesture_flick", 5, MARK_G},
    {"ev_gesture_pinch_start", 6, MARK_G},
    {"ev_gesture_pinch_in", 7, MARK_G},
    {"ev_gesture_pinch_out", 8, MARK_G},
    {"ev_gesture_pinch_end", 9, MARK_G},
    {"ev_gesture_rotate_start", 10, MARK_G},
    {"ev_gesture_rotating", 11, MARK_G},
    {"ev_gesture_rotate_end", 12, MARK_G},
    {"ev_global_gesture_tap", 64, MARK_G},
    {"ev_global_gesture_double_tap", 65, MARK_G},
    {"ev_global_gesture_drag_start", 66, MARK_G},
    {"ev_global_gesture_dragging", 67, MARK_G},
    {"ev_global_gesture_drag_end", 68, MARK_G},
    {"ev_global_gesture_flick", 69, MARK_G},
    {"ev_global_gesture_pinch_start", 70, MARK_G},
    {"ev_global_gesture_pinch_in", 71, MARK_G},
    {"ev_global_gesture_pinch_out", 72, MARK_G},
    {"ev_global_gesture_pinch_end", 73, MARK_G},
    {"ev_global_gesture_rotate_start", 74, MARK_G},
    {"ev_global_gesture_rotating", 75, MARK_G},
    {"ev_global_gesture_rotate_end", 76, MARK_G},
    {"ev_async", 62, MARK_NONE},
    {"ev_dialog", 63, MARK_NONE},
    {"ev_gui", 64, MARK_NONE},
    {"ev_iap", 66, MARK_NONE},
    {"ev_cloud", 67, MARK_NONE},
    {"ev_networking", 68, MARK_NONE},
    {"ev_steam", 69, MARK_NONE},
    {"ev_social", 70, MARK_NONE},
    {"ev_push_notification", 71, MARK_NONE},
    {"ev_save_load", 72, MARK_NONE},
    {"ev_audio_recording", 73, MARK_NONE},
    {"ev_audio_playback", 74, MARK_NONE},
    {"ev_system_event", 75, MARK_NONE},
    // Value types
    {"ty_real", 0, MARK_NONE},
    {"ty_string", 1, MARK_NONE},
    // External call conventions
    {"dll_cdecl", 0, MARK_X},
    {"dll_stdcall", 1, MARK_X},
    // Cursors
    {"cr_default", 0, MARK_NONE},
    {"cr_none", -1, MARK_NONE},
    {"cr_arrow", -2, MARK_NONE},
    {"cr_cross", -3, MARK_NONE},
    {"cr_beam", -4, MARK_NONE},
    {"cr_size_nesw", -6, MARK_NONE},
    {"cr_size_ns", -7, MARK_NONE},
    {"cr_size_nwse", -8, MARK_NONE},
    {"cr_size_we", -9, MARK_NONE},
    {"cr_uparrow", -10, MARK_NONE},
    {"cr_hourglass", -11, MARK_NONE},
    {"cr_drag", -12, MARK_NONE},
    {"cr_nodrop", -13, MARK_NONE},
    {"cr_hsplit", -14, MARK_NONE},
    {"cr_vsplit", -15, MARK_NONE},
    {"cr_multidrag", -16, MARK_NONE},
    {"cr_sqlwait", -17, MARK_NONE},
    {"cr_no", -18, MARK_NONE},
    {"cr_appstart", -19, MARK_NONE},
    {"cr_help", -20, MARK_NONE},
    {"cr_handpoint", -21, MARK_NONE},
    {"cr_size_all", -22, MARK_NONE},
    // Particle shapes
    {"pt_shape_pixel", 0, MARK_NONE},
    {"pt_shape_disk", 1, MARK_NONE},
    {"pt_shape_square", 2, MARK_NONE},
    {"pt_shape_line", 3, MARK_NONE},
    {"pt_shape_star", 4, MARK_NONE},
    {"pt_shape_circle", 5, MARK_NONE},
    {"pt_shape_ring", 6, MARK_NONE},
    {"pt_shape_sphere", 7, MARK_NONE},
    {"pt_shape_flare", 8, MARK_NONE},
    {"pt_shape_spark", 9, MARK_NONE},
    {"pt_shape_explosion", 10, MARK_NONE},
    {"pt_shape_cloud", 11, MARK_NONE},
    {"pt_shape_smoke", 12, MARK_NONE},
    {"pt_shape_snow", 13, MARK_NONE},
    // Particle distributions, region shapes, forces, deflection, change kinds
    {"ps_distr_linear", 0, MARK_NONE},
    {"ps_distr_gaussian", 1, MARK_NONE},
    {"ps_distr_invgaussian", 2, MARK_NONE},
    {"ps_shape_rectangle", 0, MARK_NONE},
    {"ps_shape_ellipse", 1, MARK_NONE},
    {"ps_shape_diamond", 2, MARK_NONE},
    {"ps_shape_line", 3, MARK_NONE},
    {"ps_force_constant", 0, MARK_NONE},
    {"ps_force_linear", 1, MARK_NONE},
    {"ps_force_quadratic", 2, MARK_NONE},
    {"ps_deflect_vertical", 0, MARK_NONE},
    {"ps_deflect_horizontal", 1, MARK_NONE},
    {"ps_change_all", 0, MARK_NONE},
    {"ps_change_shape", 1, MARK_NONE},
    {"ps_change_motion", 2, MARK_NONE},
    // Effect kinds
    {"ef_explosion", 0, MARK_NONE},
    {"ef_ring", 1, MARK_NONE},
    {"ef_ellipse", 2, MARK_NONE},
    {"ef_firework", 3, MARK_NONE},
    {"ef_smoke", 4, MARK_NONE},
    {"ef_smokeup", 5, MARK_NONE},
    {"ef_star", 6, MARK_NONE},
    {"ef_spark", 7, MARK_NONE},
    {"ef_flare", 8, MARK_NONE},
    {"ef_cloud", 9, MARK_NONE},
    {"ef_rain", 10, MARK_NONE},
    {"ef_snow", 11, MARK_NONE},
    // Display orientations
    {"display_landscape", 0, MARK_NONE},
    {"display_portrait", 1, MARK_NONE},
    {"display_landscape_flipped", 2, MARK_NONE},
    {"display_portrait_flipped", 3, MARK_NONE},
    // Operating systems
    {"os_unknown", -1, MARK_NONE},
    {"os_win32", 0, MARK_NONE},
    {"os_windows", 0, MARK_NONE},
    {"os_macosx", 1, MARK_NONE},
    {"os_psp", 2, MARK_NOT_G},
    {"os_ios", 3, MARK_NONE},
    {"os_android", 4, MARK_NONE},
    {"os_symbian", 5, MARK_NONE},
    {"os_linux", 6, MARK_NONE},
    {"os_winphone", 7, MARK_NONE},
    {"os_tizen", 8, MARK_NONE},
    {"os_win8native", 9, MARK_NONE},
    {"os_wiiu", 10, MARK_NONE},
    {"os_3ds", 11, MARK_NONE},
    {"os_psvita", 12, MARK_NONE},
    {"os_bb10", 13, MARK_NONE},
    {"os_ps4", 14, MARK_NONE},
    {"os_xboxone", 15, MARK_NONE},
    {"os_ps3", 16, MARK_NONE},
    {"os_xbox360", 17, MARK_NONE},
    {"os_uwp", 18, MARK_NONE},
    {"os_tvos", 20, MARK_NONE},
    // Physics joint properties and debug-render flags
    {"phy_joint_anchor_1_x", 0, MARK_NONE},
    {"phy_joint_anchor_1_y", 1, MARK_NONE},
    {"phy_joint_anchor_2_x", 2, MARK_NONE},
    {"phy_joint_anchor_2_y", 3, MARK_NONE},
    {"phy_joint_reaction_force_x", 4, MARK_NONE},
    {"phy_joint_reaction_force_y", 5, MARK_NONE},
    {"phy_joint_reaction_torque", 6, MARK_NONE},
    {"phy_joint_angle", 8, MARK_NONE},
    {"phy_joint_motor_speed", 7, MARK_NONE},
    {"phy_joint_motor_torque", 9, MARK_NONE},
    {"phy_joint_max_motor_torque", 10, MARK_NONE},
    {"phy_joint_translation", 11, MARK_NONE},
    {"phy_joint_speed", 12, MARK_NONE},
    {"phy_joint_motor_force", 13, MARK_NONE},
    {"phy_joint_max_motor_force", 14, MARK_NONE},
    {"phy_joint_length_1", 15, MARK_NONE},
    {"phy_joint_length_2", 16, MARK_NONE},
    {"phy_joint_damping_ratio", 17, MARK_NONE},
    {"phy_joint_frequency", 18, MARK_NONE},
    {"phy_debug_render_shapes", 1, MARK_NONE},
    {"phy_debug_render_joints", 2, MARK_NONE},
    {"phy_debug_render_coms", 4, MARK_NONE},
    {"phy_debug_render_aabb", 8, MARK_NONE},
    {"phy_debug_render_obb", 16, MARK_NONE},
    {"phy_debug_render_core_shapes", 32, MARK_NONE},
    {"phy_debug_render_collision_pairs", 64, MARK_NONE},
    // Matrices
    {"matrix_view", 0, MARK_NONE},
    {"matrix_projection", 1, MARK_NONE},
    {"matrix_world", 2, MARK_NONE},
    // Overlay pages
    {"ov_friends", 0, MARK_NONE},
    {"ov_community", 1, MARK_NONE},
    {"ov_players", 2, MARK_NONE},
    {"ov_settings", 3, MARK_NONE},
    {"ov_gamegroup", 4, MARK_NONE},
    {"ov_achievements", 5, MARK_NONE},
    // Leaderboard sorting and display
    {"lb_sort_none", 0, MARK_NONE},
    {"lb_sort_ascending", 1, MARK_NONE},
    {"lb_sort_descending", 2, MARK_NONE},
    {"lb_disp_none", 0, MARK_NONE},
    {"lb_disp_numeric", 1, MARK_NONE},
    {"lb_disp_time_sec", 2, MARK_NONE},
    {"lb_disp_time_ms", 3, MARK_NONE},
    // User-content results, file types, visibility, queries, sort orders, lists and match kinds
    {"ugc_result_success", 1, MARK_NONE},
    {"ugc_filetype_community", 0, MARK_NONE},
    {"ugc_filetype_microtrans", 1, MARK_NONE},
    {"ugc_visibility_public", 0, MARK_NONE},
    {"ugc_visibility_friends_only", 1, MARK_NONE},
    {"ugc_visibility_private", 2, MARK_NONE},
    {"ugc_query_RankedByVote", 0, MARK_NONE},
    {"ugc_query_RankedByPublicationDate", 1, MARK_NONE},
    {"ugc_query_AcceptedForGameRankedByAcceptanceDate", 2, MARK_NONE},
    {"ugc_query_RankedByTrend", 3, MARK_NONE},
    {"ugc_query_FavoritedByFriendsRankedByPublicationDate", 4, MARK_NONE},
    {"ugc_query_CreatedByFriendsRankedByPublicationDate", 5, MARK_NONE},
    {"ugc_query_RankedByNumTimesReported", 6, MARK_NONE},
    {"ugc_query_CreatedByFollowedUsersRankedByPublicationDate", 7, MARK_NONE},
    {"ugc_query_NotYetRated", 8, MARK_NONE},
    {"ugc_query_RankedByTotalVotesAsc", 9, MARK_NONE},
    {"ugc_query_RankedByVotesUp", 10, MARK_NONE},
    {"ugc_query_RankedByTextSearch", 11, MARK_NONE},
    {"ugc_sortorder_CreationOrderDesc", 0, MARK_NONE},
    {"ugc_sortorder_CreationOrderAsc", 1, MARK_NONE},
    {"ugc_sortorder_TitleAsc", 2, MARK_NONE},
    {"ugc_sortorder_LastUpdatedDesc", 3, MARK_NONE},
    {"ugc_sortorder_SubscriptionDateDesc", 4, MARK_NONE},
    {"ugc_sortorder_VoteScoreDesc", 5, MARK_NONE},
    {"ugc_sortorder_ForModeration", 6, MARK_NONE},
    {"ugc_list_Published", 0, MARK_NONE},
    {"ugc_list_VotedOn", 1, MARK_NONE},
    {"ugc_list_VotedUp", 2, MARK_NONE},
    {"ugc_list_VotedDown", 3, MARK_NONE},
    {"ugc_list_WillVoteLater", 4, MARK_NONE},
    {"ugc_list_Favorited", 5, MARK_NONE},
    {"ugc_list_Subscribed", 6, MARK_NONE},
    {"ugc_list_UsedOrPlayed", 7, MARK_NONE},
    {"ugc_list_Followed", 8, MARK_NONE},
    {"ugc_match_Items", 0, MARK_NONE},
    {"ugc_match_Items_Mtx", 1, MARK_NONE},
    {"ugc_match_Items_ReadyToUse", 2, MARK_NONE},
    {"ugc_match_Collections", 3, MARK_NONE},
    {"ugc_match_Artwork", 4, MARK_NONE},
    {"ugc_match_Videos", 5, MARK_NONE},
    {"ugc_match_Screenshots", 6, MARK_NONE},
    {"ugc_match_AllGuides", 7, MARK_NONE},
    {"ugc_match_WebGuides", 8, MARK_NONE},
    {"ugc_match_IntegratedGuides", 9, MARK_NONE},
    {"ugc_match_UsableInGame", 10, MARK_NONE},
    {"ugc_match_ControllerBindings", 11, MARK_NONE},
    // Time zones
    {"timezone_local", 0, MARK_NONE},
    {"timezone_utc", 1, MARK_NONE},
    // Buffer kinds, data types, seek bases and the surface-copy flag
    {"buffer_fixed", 0, MARK_NONE},
    {"buffer_grow", 1, MARK_NONE},
    {"buffer_wrap", 2, MARK_NONE},
    {"buffer_fast", 3, MARK_NONE},
    {"buffer_vbuffer", 4, MARK_NONE},
    {"buffer_u8", 1, MARK_NONE},
    {"buffer_s8", 2, MARK_NONE},
    {"buffer_u16", 3, MARK_NONE},
    {"buffer_s16", 4, MARK_NONE},
    {"buffer_u32", 5, MARK_NONE},
    {"buffer_s32", 6, MARK_NONE},
    {"buffer_f16", 7, MARK_NONE},
    {"buffer_f32", 8, MARK_NONE},
    {"buffer_f64", 9, MARK_NONE},
    {"buffer_bool", 10, MARK_NONE},
    {"buffer_string", 11, MARK_NONE},
    {"buffer_u64", 12, MARK_NONE},
    {"buffer_text", 13, MARK_NONE},
    {"buffer_seek_start", 0, MARK_NONE},
    {"buffer_seek_relative", 1, MARK_NONE},
    {"buffer_seek_end", 2, MARK_NONE},
    {"buffer_surface_copy", 0, MARK_NONE},
};

// Parallel arrays, one entry per addition; lookups go through the two indexes,
// which always hold the newest entry of a name.
std::vector<std::string> s_names;
// s_values[i] belongs to s_names[i]. Both grow only at the end, so an index once used keeps naming
// the same entry until Code_Constant_Free.
std::vector<SValue> s_values;
// Case-sensitive index used by Code_Constant_Resolve. After adding "Foo" and then "foo", it maps
// each spelling to its own entry.
std::unordered_map<std::string, size_t> s_exact;
// Lower-cased index used by Code_Constant_Find. In the same case, "foo" maps only to the second
// entry, so Find("FOO") and Find("Foo") both return the later value.
std::unordered_map<std::string, size_t> s_folded;

// Code_Constant_Resolve tries these from first to last, and the first non-negative index wins. So
// a name that Sprite_Find knows is never looked up as a sound or an object.
// Code_Constant_SetFinder replaces a slot, and a null slot is skipped.
AssetFinder s_finders[ASSET_FINDER_COUNT] = {
    Sprite_Find, Sound_Find, Object_Find,   Audio_Find, Background_Find, Path_Find,
    Font_Find,   TimeLine_Find, Script_Find, Room_Find, Shader_Find,
};

// Each byte is cast to unsigned char before std::tolower, because a negative char argument there
// is undefined. Only bytes that std::tolower maps in the current locale change.
std::string Folded(const char* name) {
    std::string s(name);
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Accepts ASCII letters and underscore only; bytes above 127 never count as name characters.
bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
// Digits are allowed after the first character, so "hp2" is a name and "2hp" is not.
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

}  // namespace

// A null name is stored as the empty name. The index is taken before the push, so it is the new
// entry's position. Both hash indexes are overwritten rather than checked, which is what lets the
// newest addition of a name win. Pointers and name texts handed out earlier may move when the
// vectors grow.
void Code_Constant_Add(const char* name, const SValue& value) {
    const std::string text = name ? name : "";
    const size_t index = s_names.size();
    s_names.push_back(text);
    s_values.push_back(value);
    s_exact[text] = index;
    s_folded[Folded(text.c_str())] = index;
}

void Code_Constant_AddReal(const char* name, double value) { Code_Constant_Add(name, SValue::Real(value)); }

// The name is lower-cased before lookup, so "C_RED" finds c_red. The result points into s_values
// and stays valid only until the next addition or Code_Constant_Free. A null name or no match
// gives null.
const SValue* Code_Constant_Find(const char* name) {
    if (!name) return nullptr;
    auto found = s_folded.find(Folded(name));
    return found == s_folded.end() ? nullptr : &s_values[found->second];
}

bool Code_Constant_Resolve(const char* name, SValue* value) {
    // Set before any check so that every failing path leaves real -1 in value.
    value->SetReal(-1.0);
    if (!name) return false;
    // Asset names take priority over constants. If a finder returns 0 for "start", value becomes
    // real 0 even when a constant "start" exists.
    for (AssetFinder find : s_finders) {
        if (!find) continue;
        const int index = find(name);
        if (index >= 0) {
            value->SetReal(double(index));
            return true;
        }
    }
    // Unlike Code_Constant_Find this lookup is case-sensitive, so "C_RED" does not resolve through
    // the constant table.
    auto found = s_exact.find(name);
    if (found == s_exact.end()) return false;
    *value = s_values[found->second];
    return true;
}

void Code_Constant_SetFinder(EAssetFinder kind, AssetFinder find) {
    // A kind outside 0 to ASSET_FINDER_COUNT - 1 is ignored. Passing a null find switches that
    // slot off for Code_Constant_Resolve.
    if (kind >= 0 && kind < ASSET_FINDER_COUNT) s_finders[kind] = find;
}

bool Code_Constant_Parse(const char* text) {
    // A null text is treated as empty, so it fails the check below and the message shows an empty
    // name.
    std::string name = text ? text : "";
    // Trims every byte at or below 32 from both ends, control characters as well as spaces, so "
    // MAX_HP\t" becomes "MAX_HP".
    size_t first = 0, last = name.size();
    while (first < last && static_cast<unsigned char>(name[first]) <= 32) ++first;
    while (last > first && static_cast<unsigned char>(name[last - 1]) <= 32) --last;
    name = name.substr(first, last - first);
    // The trimmed name must start with a letter or underscore and continue with letters, digits or
    // underscores. An empty or all-blank text fails here.
    bool valid = !name.empty() && IsNameStart(name[0]);
    for (size_t i = 1; valid && i < name.size(); ++i) valid = IsNameChar(name[i]);
    if (!valid) {
        char message[1100];
        // %.1024s caps the echoed name so the message fits the 1100-byte buffer. A longer name is
        // cut off in the message only.
        snprintf(message, sizeof message, "Constant name %.1024s  is not valid.", name.c_str());
        Platform_ShowMessage(message);
        return false;
    }
    // Only the name is taken from the text; every option constant enters the table as real 0.
    Code_Constant_AddReal(name.c_str(), 0.0);
    return true;
}

// Stops at the first invalid name and returns false; names added before it stay in the table.
bool Code_Constant_Prepare() {
    for (const SOptionConstant& c : g_Options.constants)
        if (!Code_Constant_Parse(c.name.c_str())) return false;
    return true;
}

// Each call appends the whole filtered list again. Calling it twice doubles what
// Code_Constant_Count reports, while lookups still see one value per name.
void Code_Constant_RegisterBuiltins() {
    for (const SBuiltinConstant& c : kBuiltins) {
        // MARK_G rows need a second-generation archive and MARK_NOT_G rows need its absence.
        // MARK_X rows are dropped while external calls are off, and MARK_NONE rows always pass.
        // For example, "ev_gesture" is absent from a first-generation game and "os_psp" from a
        // second-generation one.
        if (c.mark == MARK_G && !g_ArchiveGeneration2) continue;
        if (c.mark == MARK_NOT_G && g_ArchiveGeneration2) continue;
        if (c.mark == MARK_X && g_ExternalCallsOff) continue;
        Code_Constant_AddReal(c.name, c.value);
    }
    // Runs after the list so that platform constants can override a built-in name.
    if (g_pPlatformRegisterConstants) g_pPlatformRegisterConstants();
}

// Counts every row of the list, including rows the marks skip, so it can exceed the number of rows
// Code_Constant_RegisterBuiltins actually adds.
int Code_Constant_BuiltinListSize() { return int(sizeof kBuiltins / sizeof kBuiltins[0]); }

void Code_Constant_Free() {
    // shrink_to_fit after clear releases the storage itself, not just the contents. Every pointer
    // from Code_Constant_Find, GetName or GetValue is stale afterwards.
    s_names.clear();
    s_names.shrink_to_fit();
    s_values.clear();
    s_values.shrink_to_fit();
    s_exact.clear();
    s_folded.clear();
}

// Counts additions, not distinct names. A shadowed entry still counts and can still be reached by
// index.
int Code_Constant_Count() { return int(s_names.size()); }
// A negative or out-of-range index gives null. The text stays valid only until the next addition
// or Code_Constant_Free.
const char* Code_Constant_GetName(int index) { return index >= 0 && size_t(index) < s_names.size() ? s_names[size_t(index)].c_str() : nullptr; }
// Follows the same bounds rule as Code_Constant_GetName. Entries are in addition order, so index i
// is the i-th value added, shadowed or not.
const SValue* Code_Constant_GetValue(int index) {
    return index >= 0 && size_t(index) < s_values.size() ? &s_values[size_t(index)] : nullptr;
}
