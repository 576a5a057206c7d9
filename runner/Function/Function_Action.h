// The action built-ins: small ready-made operations over the calling instance
// (motion, instances, sprites, sounds, rooms, alarms and timelines in
// Function_Action.cpp; messages, questions, score, drawing and disc actions in
// Function_Action_Draw.cpp; particles in Function_Action_Particle.cpp). With
// the relative flag (Action_Relative) on, an action adds self's position to the
// coordinates it receives, or the field's current value to the one it sets.
#pragma once
#include <cstdint>

class CInstance;
struct SValue;

// Sets up the particle-action state, then registers the 136 action names.
void InitActionFunctions();

// The particle actions' own system and their type and emitter slots (a slot
// of -1 or less is empty).
constexpr int32_t kActionParticleSlots = 16;
extern int32_t Action_ParticleSystem;
extern int32_t Action_ParticleTypes[kActionParticleSlots];
extern int32_t Action_ParticleEmitters[kActionParticleSlots];

#define VN_ACTION(name) void F_##name(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args)

// ---- Function_Action_Draw.cpp
VN_ACTION(action_message);
VN_ACTION(action_show_info);
VN_ACTION(action_show_video);
VN_ACTION(action_end_game);
VN_ACTION(action_restart_game);
VN_ACTION(action_save_game);
VN_ACTION(action_load_game);
VN_ACTION(action_replace_sprite);
VN_ACTION(action_replace_sound);
VN_ACTION(action_replace_background);
VN_ACTION(action_if_empty);
VN_ACTION(action_if_collision);
VN_ACTION(action_if);
VN_ACTION(action_if_number);
VN_ACTION(action_if_object);
VN_ACTION(action_if_question);
VN_ACTION(action_if_dice);
VN_ACTION(action_if_mouse);
VN_ACTION(action_if_aligned);
VN_ACTION(action_execute_script);
VN_ACTION(action_inherited);
VN_ACTION(action_if_variable);
VN_ACTION(action_draw_variable);
VN_ACTION(action_set_score);
VN_ACTION(action_if_score);
VN_ACTION(action_draw_score);
VN_ACTION(action_highscore_show);
VN_ACTION(action_highscore_clear);
VN_ACTION(action_set_life);
VN_ACTION(action_if_life);
VN_ACTION(action_draw_life);
VN_ACTION(action_draw_life_images);
VN_ACTION(action_set_health);
VN_ACTION(action_if_health);
VN_ACTION(action_draw_health);
VN_ACTION(action_set_caption);
VN_ACTION(action_cd_play);
VN_ACTION(action_cd_stop);
VN_ACTION(action_cd_pause);
VN_ACTION(action_cd_resume);
VN_ACTION(action_cd_present);
VN_ACTION(action_cd_playing);
VN_ACTION(action_set_cursor);
VN_ACTION(action_webpage);
VN_ACTION(action_draw_sprite);
VN_ACTION(action_draw_background);
VN_ACTION(action_draw_text);
VN_ACTION(action_draw_text_transformed);
VN_ACTION(action_draw_rectangle);
VN_ACTION(action_draw_gradient_hor);
VN_ACTION(action_draw_gradient_vert);
VN_ACTION(action_draw_ellipse);
VN_ACTION(action_draw_ellipse_gradient);
VN_ACTION(action_draw_line);
VN_ACTION(action_draw_arrow);
VN_ACTION(action_color);
VN_ACTION(action_font);
VN_ACTION(action_fullscreen);
VN_ACTION(action_snapshot);
VN_ACTION(action_effect);

// ---- Function_Action_Particle.cpp
VN_ACTION(action_partsyst_create);
VN_ACTION(action_partsyst_destroy);
VN_ACTION(action_partsyst_clear);
VN_ACTION(action_parttype_create_old);
VN_ACTION(action_parttype_create);
VN_ACTION(action_parttype_color);
VN_ACTION(action_parttype_life);
VN_ACTION(action_parttype_speed);
VN_ACTION(action_parttype_gravity);
VN_ACTION(action_parttype_secondary);
VN_ACTION(action_partemit_create);
VN_ACTION(action_partemit_destroy);
VN_ACTION(action_partemit_burst);
VN_ACTION(action_partemit_stream);
#undef VN_ACTION

// ---- shared by the action files
// Runs a registered built-in by name as the action's core (nothing when the
// name is not registered).
void Action_CallBuiltin(const char* name, SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
float Action_RelX(const CInstance* self, float x);
float Action_RelY(const CInstance* self, float y);
