// Action built-ins for motion, instances, sprites, sounds, rooms, alarms and
// timelines, the eight that do nothing, and the registration of all 136.
#include "Function/Function_Action.h"

#include <cmath>
#include <cstring>

#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Graphics/Graphics_View.h"
#include "Motion/Motion_Stepping.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Variable/Variable_Targets.h"
#include "Platform/Random.h"
#include "Platform/Timing.h"
#include "Room/Room_Main.h"
#include "Run/Run_Command.h"
#include "Run/Run_Motion.h"
#include "Run/Run_Passes.h"
#include "Run/Run_Switch.h"
#include "Sound/Audio_Main.h"
#include "Sound/Sound_Main.h"

// Every built-in shares this signature under the name F_ plus the action name, so the registration
// table can list them as BuiltinRoutine values; the attributes silence warnings for the arguments
// an action ignores.
#define ACTION(name) void F_##name([[maybe_unused]] SValue& result, [[maybe_unused]] CInstance* self, [[maybe_unused]] CInstance* other, \
                                   [[maybe_unused]] int argc, [[maybe_unused]] SValue* args)

// Looks the name up in the function table and calls its routine with the caller's arguments. An
// unknown name or a null routine leaves result as it was.
void Action_CallBuiltin(const char* name, SValue& result, CInstance* self, CInstance* other, int argc, SValue* args) {
    int index = -1;
    if (!Function_Find(name, &index)) return;
    const char* found = nullptr;
    BuiltinRoutine routine = nullptr;
    int count = 0;
    Function_GetInfo(index, &found, &routine, &count);
    if (routine) routine(result, self, other, argc, args);
}

// With the relative flag set and an instance present, the coordinate is offset by the instance's
// position, e.g. x 10 for an instance at x 100 gives 110. Without an instance the value is used as
// given, which lets the create and kill-position actions work when self is null.
float Action_RelX(const CInstance* self, float x) { return Action_Relative && self ? x + self->x : x; }
float Action_RelY(const CInstance* self, float y) { return Action_Relative && self ? y + self->y : y; }

namespace {

// The value a relative action adds to: the field's current value.
inline float Rel(float current, float value) { return Action_Relative ? current + value : value; }

// ---- motion ---------------------------------------------------------------------------------

// The directions text is a numeric keypad read from its bottom row; the
// middle key stops.
constexpr float kKeypadDirection[9] = {225.0f, 270.0f, 315.0f, 180.0f, 0.0f, 0.0f, 135.0f, 90.0f, 45.0f};
// The middle key; its table entry is never used for a direction because this key stops the
// instance. Key 0 is the keypad's bottom-left key and maps to 225.
constexpr int32_t kKeypadStop = 4;

// The first argument must be exactly nine characters, one per key, and a '1' marks an allowed key.
// With no '1', or with no instance, the action does nothing, which also keeps the drawing loop
// below from running without end.
ACTION(action_move) {
    const char* directions = KLGS(args, 0);
    const float speed = KLGF(args, 1);
    if (!directions || std::strlen(directions) != 9) {
        Code_Error_Report("Wrong argument to action_move().", false);
        return;
    }
    if (!std::strchr(directions, '1') || !self) return;
    // In relative mode the speed argument is added to the current speed. It is set before a key is
    // chosen, and the stop key overrides it.
    self->SetSpeed(Rel(self->speed, speed));
    int32_t key;
    // Keys are drawn again until one marked '1' comes up; the strchr check above guarantees one
    // exists.
    do key = int32_t(Random_Int(9));
    while (directions[key] != '1');
    // The stop key zeroes both the direction and the speed that was just set.
    if (key == kKeypadStop) {
        self->SetDirection(0.0f);
        self->SetSpeed(0.0f);
    } else {
        self->SetDirection(kKeypadDirection[key]);
    }
}

// In relative mode the direction and speed form a motion vector that AddMotion combines with the
// current motion, instead of adding each value to its own field.
ACTION(action_set_motion) {
    const float direction = KLGF(args, 0), speed = KLGF(args, 1);
    if (!self) return;
    if (Action_Relative) {
        self->AddMotion(direction, speed);
        return;
    }
    self->SetDirection(direction);
    self->SetSpeed(speed);
}

ACTION(action_set_hspeed) {
    const float v = KLGF(args, 0);
    if (self) self->SetHSpeed(Rel(self->hspeed, v));
}

ACTION(action_set_vspeed) {
    const float v = KLGF(args, 0);
    if (self) self->SetVSpeed(Rel(self->vspeed, v));
}

// In relative mode both the gravity direction and the gravity amount are added to their current
// values.
ACTION(action_set_gravity) {
    const float direction = KLGF(args, 0), amount = KLGF(args, 1);
    if (!self) return;
    self->gravityDirection = Rel(self->gravityDirection, direction);
    self->gravity = Rel(self->gravity, amount);
}

ACTION(action_set_friction) {
    const float amount = KLGF(args, 0);
    if (self) self->friction = Rel(self->friction, amount);
}

// In relative mode the target point is measured from the instance's position, not from the room
// origin.
ACTION(action_move_point) {
    const float x = KLGF(args, 0), y = KLGF(args, 1), speed = KLGF(args, 2);
    if (self) Command_MoveTowardsPoint(self, Action_RelX(self, x), Action_RelY(self, y), speed);
}

ACTION(action_move_to) {
    const float x = KLGF(args, 0), y = KLGF(args, 1);
    if (self) self->SetPosition(Action_RelX(self, x), Action_RelY(self, y));
}

ACTION(action_move_start) {
    if (self) self->SetPosition(self->xstart, self->ystart);
}

ACTION(action_move_random) {
    const int32_t hsnap = KLGI32(args, 0), vsnap = KLGI32(args, 1);
    Command_MoveRandom(self, hsnap, vsnap, 99);
}

ACTION(action_snap) {
    const float hsnap = KLGF(args, 0), vsnap = KLGF(args, 1);
    Command_MoveSnap(self, hsnap, vsnap);
}

// 0 wraps horizontally only, 1 vertically only and 2 both; any other value wraps neither axis.
ACTION(action_wrap) {
    const int32_t direction = KLGI32(args, 0);
    if (self) Command_WrapMoving(self, direction == 0 || direction == 2, direction == 1 || direction == 2);
}

ACTION(action_reverse_xdir) {
    if (self) self->SetHSpeed(-self->hspeed);
}

ACTION(action_reverse_ydir) {
    if (self) self->SetVSpeed(-self->vspeed);
}

// Any nonzero third argument sets the flag passed on as all.
ACTION(action_move_contact) {
    const float direction = KLGF(args, 0), distance = KLGF(args, 1);
    const bool all = KLGI32(args, 2) != 0;
    if (self) Command_MoveContact(self, all, direction, distance);
}

ACTION(action_bounce) {
    const bool precise = KLGB(args, 0);
    const bool all = KLGI32(args, 1) != 0;
    if (self) Command_MoveBounce(self, precise, all);
}

// The instance starts the path with the given speed and end action; the last two values passed are
// the same for every call.
ACTION(action_path) {
    const int32_t path = KLGI32(args, 0);
    const float speed = KLGF(args, 1);
    const int32_t endAction = KLGI32(args, 2);
    const bool relativePath = KLGB(args, 3);
    if (self) self->SetPath(path, relativePath, endAction, speed, 1.0f, 0.0f);
}

ACTION(action_path_end) {
    if (self) self->PathAndTimeline()->pathIndex = -1;
}

// The path state's value as its built-in variable reads it (0 without state).
float PathValue(const CInstance* self, float SPathAndTimeline::*field) {
    return self->pPathAndTimeline ? self->pPathAndTimeline->*field : 0.0f;
}

// The timeline values read -1 while the instance has no state.
float TimelineValue(const CInstance* self, float SPathAndTimeline::*field) {
    return self->pPathAndTimeline ? self->pPathAndTimeline->*field : -1.0f;
}

ACTION(action_path_position) {
    const float position = KLGF(args, 0);
    if (self) self->SetPathPosition(Rel(PathValue(self, &SPathAndTimeline::pathPosition), position));
}

// The value is computed from the current state before PathAndTimeline() is called to write it.
ACTION(action_path_speed) {
    const float speed = KLGF(args, 0);
    if (!self) return;
    const float value = Rel(PathValue(self, &SPathAndTimeline::pathSpeed), speed);
    self->PathAndTimeline()->pathSpeed = value;
}

// The third and fourth arguments give the speed and the flag passed on as all; TARGET_ALL is
// passed for every call.
ACTION(action_linear_step) {
    const float x = KLGF(args, 0), y = KLGF(args, 1), speed = KLGF(args, 2);
    const bool all = KLGB(args, 3);
    if (self) MP_LinearStep(self, TARGET_ALL, all, Action_RelX(self, x), Action_RelY(self, y), speed);
}

ACTION(action_potential_step) {
    const float x = KLGF(args, 0), y = KLGF(args, 1), speed = KLGF(args, 2);
    // Only positive values set the flag, so a negative argument counts as false, unlike the
    // nonzero tests elsewhere.
    const bool all = KLGI32(args, 3) > 0;
    if (self) MP_PotentialStep(self, TARGET_ALL, all, Action_RelX(self, x), Action_RelY(self, y), speed);
}

// ---- instances and sprites ------------------------------------------------------------------

ACTION(action_kill_object) {
    if (self) Command_DestroyInstance(self);
}

// There is no instance check here because Action_RelX takes the coordinate as given when self is
// null.
ACTION(action_create_object) {
    const int32_t object = KLGI32(args, 0);
    const float x = KLGF(args, 1), y = KLGF(args, 2);
    Command_CreateInstance(object, Action_RelX(self, x), Action_RelY(self, y));
}

ACTION(action_create_object_motion) {
    const int32_t object = KLGI32(args, 0);
    const float x = KLGF(args, 1), y = KLGF(args, 2), speed = KLGF(args, 3), direction = KLGF(args, 4);
    Command_CreateInstanceMoving(object, Action_RelX(self, x), Action_RelY(self, y), speed, direction);
}

// All six arguments are read before any choice is made. any records whether at least one of the
// four ids names an existing object; without one the action returns, so the redraw loop below
// always ends.
ACTION(action_create_object_random) {
    int32_t objects[4];
    bool any = false;
    for (int k = 0; k < 4; ++k) {
        objects[k] = KLGI32(args, k);
        any = any || Object_Exists(objects[k]);
    }
    const float x = KLGF(args, 4), y = KLGF(args, 5);
    if (!any) return;
    int32_t pick;
    // Picks among the four ids until one names an existing object; ids that do not exist are
    // redrawn.
    do pick = objects[Random_Int(4)];
    while (!Object_Exists(pick));
    Command_CreateInstance(pick, Action_RelX(self, x), Action_RelY(self, y));
}

ACTION(action_change_object) {
    const int32_t object = KLGI32(args, 0);
    const bool performEvents = KLGB(args, 1);
    if (self) Command_ChangeInstance(self, object, performEvents);
}

ACTION(action_kill_position) {
    const float x = KLGF(args, 0), y = KLGF(args, 1);
    Command_PositionDestroy(Action_RelX(self, x), Action_RelY(self, y));
}

// A scale of 0 or below keeps the current scales; a positive scale sets both axes to the same
// value.
ACTION(action_set_sprite) {
    const int32_t sprite = KLGI32(args, 0);
    const float scale = KLGF(args, 1);
    if (!self) return;
    Command_SetSprite(self, sprite);
    if (scale > 0.0f) {
        self->SetImageXScale(scale);
        self->SetImageYScale(scale);
    }
}

// A negative subimage keeps the current frame, while the animation speed is always set.
ACTION(action_sprite_set) {
    const int32_t sprite = KLGI32(args, 0);
    const float subimage = KLGF(args, 1), speed = KLGF(args, 2);
    if (!self) return;
    Command_SetSprite(self, sprite);
    if (subimage >= 0.0f) self->imageIndex = subimage;
    self->imageSpeed = speed;
}

// Mirror 1 flips x, 2 flips y and 3 flips both, so mirror 3 with scales 2 and 1 gives -2 and -1;
// any other value flips neither.
ACTION(action_sprite_transform) {
    const float xscale = KLGF(args, 0), yscale = KLGF(args, 1), angle = KLGF(args, 2);
    const int32_t mirror = KLGI32(args, 3);
    if (!self) return;
    self->SetImageXScale(mirror == 1 || mirror == 3 ? -xscale : xscale);
    self->SetImageYScale(mirror == 2 || mirror == 3 ? -yscale : yscale);
    self->SetImageAngle(angle);
}

// The blend and alpha setters keep the plain-drawing flag in step.
ACTION(action_sprite_color) {
    const uint32_t colour = uint32_t(KLGI32(args, 0));
    const float alpha = KLGF(args, 1);
    if (!self) return;
    self->SetImageBlend(colour);
    self->SetImageAlpha(alpha);
}

// ---- sounds -----------------------------------------------------------------------------------

ACTION(action_sound) {
    const int32_t sound = KLGI32(args, 0);
    const bool loop = KLGB(args, 1);
    if (Audio_NewSystem) {
        Audio_PlaySimpleSound(sound, loop ? 1 : 0, 1.0);
        return;
    }
    CSound* legacy = Sound_Get(sound);
    if (!legacy) {
        Code_Error_Report("Trying to play non-existing sound.", false);
        return;
    }
    Sound_Play(legacy->fileName.c_str(), legacy->GetHandle(), loop);
}

// Follows the same two paths as action_sound: the audio layer stops by id, while the legacy path
// needs an existing sound.
ACTION(action_end_sound) {
    const int32_t sound = KLGI32(args, 0);
    if (Audio_NewSystem) {
        Audio_StopSound(sound);
        return;
    }
    CSound* legacy = Sound_Get(sound);
    if (!legacy) {
        Code_Error_Report("Trying to stop non-existing sound.", false);
        return;
    }
    Sound_Stop(legacy->fileName.c_str(), legacy->GetHandle());
}

// Answers 1 or 0 in result. An unknown legacy sound answers 0 without reporting an error, unlike
// the play and stop actions.
ACTION(action_if_sound) {
    const int32_t sound = KLGI32(args, 0);
    bool playing = false;
    if (Audio_NewSystem) {
        playing = Audio_IsPlaying(sound);
    } else if (CSound* legacy = Sound_Get(sound)) {
        playing = Sound_IsPlaying(legacy->fileName.c_str(), legacy->GetHandle());
    }
    result.SetReal(playing ? 1.0 : 0.0);
}

// ---- rooms ------------------------------------------------------------------------------------

ACTION(action_another_room) { Command_RoomGoto(KLGI32(args, 0), 0); }
ACTION(action_current_room) { Command_RoomRestart(); }
ACTION(action_previous_room) { Command_RoomGotoPrevious(); }
ACTION(action_next_room) { Command_RoomGotoNext(); }
// Compares the current room index with the first room's index; the next-room test below does the
// same with the last room.
ACTION(action_if_previous_room) { result.SetReal(Room_CurrentIndex != Room_First() ? 1.0 : 0.0); }
ACTION(action_if_next_room) { result.SetReal(Room_CurrentIndex != Room_Last() ? 1.0 : 0.0); }

// ---- alarms and timelines ---------------------------------------------------------------------

ACTION(action_set_alarm) {
    const int32_t steps = KLGI32(args, 0), alarm = KLGI32(args, 1);
    if (!self || alarm < 0 || alarm >= INSTANCE_ALARM_COUNT) return;
    const int32_t current = self->GetAlarm(alarm);
    self->SetAlarm(alarm, Action_Relative && current >= 0 ? current + steps : steps);
}

// With redraw set, the room is drawn and the frame ended and started again before the wait, so the
// screen shows the current state while the game sleeps.
ACTION(action_sleep) {
    const double milliseconds = KLGR(args, 0);
    const bool redraw = KLGB(args, 1);
    if (redraw) {
        Room_Draw(Room_Current);
        End_Frame(true);
        Start_Frame();
    }
    // The argument is multiplied by 1000 and rounded to the nearest integer, so 2.5 becomes 2500.
    Timing_Sleep(int64_t(std::llround(milliseconds * 1000.0)));
}

// Sets or clears the given bits in the instance flags without touching any other bit.
void SetTimelineFlag(CInstance* self, uint32_t flag, bool on) {
    if (on) self->flags |= flag;
    else self->flags &= ~flag;
}

// Sets the timeline and position and always marks it running; the loop flag is left as it was.
ACTION(action_set_timeline) {
    const int32_t timeline = KLGI32(args, 0);
    const float position = KLGF(args, 1);
    if (!self) return;
    SPathAndTimeline* state = self->PathAndTimeline();
    state->timelineIndex = timeline;
    state->timelinePosition = position;
    SetTimelineFlag(self, INSTANCE_TIMELINE_RUNNING, true);
}

// The base comes from TimelineValue, so an instance without state starts from -1 in relative mode.
ACTION(action_set_timeline_position) {
    const float position = KLGF(args, 0);
    if (!self) return;
    const float value = Rel(TimelineValue(self, &SPathAndTimeline::timelinePosition), position);
    self->PathAndTimeline()->timelinePosition = value;
}

ACTION(action_set_timeline_speed) {
    const float speed = KLGF(args, 0);
    if (!self) return;
    const float value = Rel(TimelineValue(self, &SPathAndTimeline::timelineSpeed), speed);
    self->PathAndTimeline()->timelineSpeed = value;
}

// A start value of 0 runs the timeline and any other value leaves it paused; looping is on only
// for exactly 1.
ACTION(action_timeline_set) {
    const int32_t timeline = KLGI32(args, 0);
    const float position = KLGF(args, 1);
    const int32_t start = KLGI32(args, 2), loop = KLGI32(args, 3);
    if (!self) return;
    SPathAndTimeline* state = self->PathAndTimeline();
    state->timelineIndex = timeline;
    state->timelinePosition = position;
    SetTimelineFlag(self, INSTANCE_TIMELINE_RUNNING, start == 0);
    SetTimelineFlag(self, INSTANCE_TIMELINE_LOOP, loop == 1);
}

ACTION(action_timeline_start) {
    if (self) SetTimelineFlag(self, INSTANCE_TIMELINE_RUNNING, true);
}

ACTION(action_timeline_pause) {
    if (self) SetTimelineFlag(self, INSTANCE_TIMELINE_RUNNING, false);
}

// Rewinds to 0 and pauses, whereas the pause action keeps the current position.
ACTION(action_timeline_stop) {
    if (!self) return;
    self->PathAndTimeline()->timelinePosition = 0.0f;
    SetTimelineFlag(self, INSTANCE_TIMELINE_RUNNING, false);
}

// This global is read by Rel, Action_RelX, Action_RelY and action_set_alarm, and it stays as set
// until the next call.
ACTION(action_set_relative) { Action_Relative = KLGB(args, 0); }

// Names kept from older versions that have nothing left to do.
ACTION(action_nothing) {}

}  // namespace

// Resets the particle system id to -1 and every particle type and emitter slot to 0 before
// registering the actions.
void InitActionFunctions() {
    Action_ParticleSystem = -1;
    for (int32_t k = 0; k < kActionParticleSlots; ++k) {
        Action_ParticleTypes[k] = 0;
        Action_ParticleEmitters[k] = 0;
    }
    struct SEntry {
        const char* name;
        BuiltinRoutine routine;
        int count;
    };
    // Built once, being static. Each entry pairs a name with its routine and count; the color and
    // colour spellings share one routine, and every name mapped to F_action_nothing accepts a call
    // and does nothing.
    static const SEntry kEntries[] = {
        {"action_path_old", F_action_nothing, 3},
        {"action_set_sprite", F_action_set_sprite, 2},
        {"action_draw_font", F_action_nothing, 1},
        {"action_draw_font_old", F_action_nothing, 6},
        {"action_fill_color", F_action_nothing, 1},
        {"action_fill_colour", F_action_nothing, 1},
        {"action_line_color", F_action_nothing, 1},
        {"action_line_colour", F_action_nothing, 1},
        {"action_highscore", F_action_nothing, 0},
        {"action_set_relative", F_action_set_relative, 1},
        {"action_move", F_action_move, 2},
        {"action_set_motion", F_action_set_motion, 2},
        {"action_set_hspeed", F_action_set_hspeed, 1},
        {"action_set_vspeed", F_action_set_vspeed, 1},
        {"action_set_gravity", F_action_set_gravity, 2},
        {"action_set_friction", F_action_set_friction, 1},
        {"action_move_point", F_action_move_point, 3},
        {"action_move_to", F_action_move_to, 2},
        {"action_move_start", F_action_move_start, 0},
        {"action_move_random", F_action_move_random, 2},
        {"action_snap", F_action_snap, 2},
        {"action_wrap", F_action_wrap, 1},
        {"action_reverse_xdir", F_action_reverse_xdir, 0},
        {"action_reverse_ydir", F_action_reverse_ydir, 0},
        {"action_move_contact", F_action_move_contact, 3},
        {"action_bounce", F_action_bounce, 2},
        {"action_path", F_action_path, 4},
        {"action_path_end", F_action_path_end, 0},
        {"action_path_position", F_action_path_position, 1},
        {"action_path_speed", F_action_path_speed, 1},
        {"action_linear_step", F_action_linear_step, 4},
        {"action_potential_step", F_action_potential_step, 4},
        {"action_kill_object", F_action_kill_object, 0},
        {"action_create_object", F_action_create_object, 3},
        {"action_create_object_motion", F_action_create_object_motion, 5},
        {"action_create_object_random", F_action_create_object_random, 6},
        {"action_change_object", F_action_change_object, 2},
        {"action_kill_position", F_action_kill_position, 2},
        {"action_sprite_set", F_action_sprite_set, 3},
        {"action_sprite_transform", F_action_sprite_transform, 4},
        {"action_sprite_color", F_action_sprite_color, 2},
        {"action_sprite_colour", F_action_sprite_color, 2},
        {"action_sound", F_action_sound, 2},
        {"action_end_sound", F_action_end_sound, 1},
        {"action_if_sound", F_action_if_sound, 1},
        {"action_another_room", F_action_another_room, 1},
        {"action_current_room", F_action_current_room, 0},
        {"action_previous_room", F_action_previous_room, 0},
        {"action_next_room", F_action_next_room, 0},
        {"action_if_previous_room", F_action_if_previous_room, 0},
        {"action_if_next_room", F_action_if_next_room, 0},
        {"action_set_alarm", F_action_set_alarm, 2},
        {"action_sleep", F_action_sleep, 2},
        {"action_set_timeline", F_action_set_timeline, 2},
        {"action_set_timeline_position", F_action_set_timeline_position, 1},
        {"action_set_timeline_speed", F_action_set_timeline_speed, 1},
        {"action_timeline_set", F_action_timeline_set, 4},
        {"action_timeline_start", F_action_timeline_start, 0},
        {"action_timeline_pause", F_action_timeline_pause, 0},
        {"action_timeline_stop", F_action_timeline_stop, 0},
        {"action_message", F_action_message, 1},
        {"action_show_info", F_action_show_info, 0},
        {"action_show_video", F_action_show_video, 3},
        {"action_end_game", F_action_end_game, 0},
        {"action_restart_game", F_action_restart_game, 0},
        {"action_save_game", F_action_save_game, 1},
        {"action_load_game", F_action_load_game, 1},
        {"action_replace_sprite", F_action_replace_sprite, 3},
        {"action_replace_sound", F_action_replace_sound, 2},
        {"action_replace_background", F_action_replace_background, 2},
        {"action_if_empty", F_action_if_empty, 3},
        {"action_if_collision", F_action_if_collision, 3},
        {"action_if", F_action_if, 1},
        {"action_if_number", F_action_if_number, 3},
        {"action_if_object", F_action_if_object, 3},
        {"action_if_question", F_action_if_question, 1},
        {"action_if_dice", F_action_if_dice, 1},
        {"action_if_mouse", F_action_if_mouse, 1},
        {"action_if_aligned", F_action_if_aligned, 2},
        {"action_execute_script", F_action_execute_script, 6},
        {"action_inherited", F_action_inherited, 0},
        {"action_if_variable", F_action_if_variable, 3},
        {"action_draw_variable", F_action_draw_variable, 3},
        {"action_set_score", F_action_set_score, 1},
        {"action_if_score", F_action_if_score, 2},
        {"action_draw_score", F_action_draw_score, 3},
        {"action_highscore_show", F_action_highscore_show, 11},
        {"action_highscore_clear", F_action_highscore_clear, 0},
        {"action_set_life", F_action_set_life, 1},
        {"action_if_life", F_action_if_life, 2},
        {"action_draw_life", F_action_draw_life, 3},
        {"action_draw_life_images", F_action_draw_life_images, 3},
        {"action_set_health", F_action_set_health, 1},
        {"action_if_health", F_action_if_health, 2},
        {"action_draw_health", F_action_draw_health, 6},
        {"action_set_caption", F_action_set_caption, 6},
        {"action_partsyst_create", F_action_partsyst_create, 1},
        {"action_partsyst_destroy", F_action_partsyst_destroy, 0},
        {"action_partsyst_clear", F_action_partsyst_clear, 0},
        {"action_parttype_create_old", F_action_parttype_create_old, 6},
        {"action_parttype_create", F_action_parttype_create, 6},
        {"action_parttype_color", F_action_parttype_color, 6},
        {"action_parttype_colour", F_action_parttype_color, 6},
        {"action_parttype_life", F_action_parttype_life, 3},
        {"action_parttype_speed", F_action_parttype_speed, 6},
        {"action_parttype_gravity", F_action_parttype_gravity, 3},
        {"action_parttype_secondary", F_action_parttype_secondary, 5},
        {"action_partemit_create", F_action_partemit_create, 6},
        {"action_partemit_destroy", F_action_partemit_destroy, 1},
        {"action_partemit_burst", F_action_partemit_burst, 3},
        {"action_partemit_stream", F_action_partemit_stream, 3},
        {"action_cd_play", F_action_cd_play, 2},
        {"action_cd_stop", F_action_cd_stop, 0},
        {"action_cd_pause", F_action_cd_pause, 0},
        {"action_cd_resume", F_action_cd_resume, 0},
        {"action_cd_present", F_action_cd_present, 0},
        {"action_cd_playing", F_action_cd_playing, 0},
        {"action_set_cursor", F_action_set_cursor, 2},
        {"action_webpage", F_action_webpage, 1},
        {"action_draw_sprite", F_action_draw_sprite, 4},
        {"action_draw_background", F_action_draw_background, 4},
        {"action_draw_text", F_action_draw_text, 3},
        {"action_draw_text_transformed", F_action_draw_text_transformed, 6},
        {"action_draw_rectangle", F_action_draw_rectangle, 5},
        {"action_draw_gradient_hor", F_action_draw_gradient_hor, 6},
        {"action_draw_gradient_vert", F_action_draw_gradient_vert, 6},
        {"action_draw_ellipse", F_action_draw_ellipse, 5},
        {"action_draw_ellipse_gradient", F_action_draw_ellipse_gradient, 6},
        {"action_draw_line", F_action_draw_line, 4},
        {"action_draw_arrow", F_action_draw_arrow, 5},
        {"action_color", F_action_color, 1},
        {"action_colour", F_action_color, 1},
        {"action_font", F_action_font, 2},
        {"action_fullscreen", F_action_fullscreen, 1},
        {"action_snapshot", F_action_snapshot, 1},
        {"action_effect", F_action_effect, 6},
    };
    // Registers the names in table order, passing each entry's count to Code_RegisterBuiltin
    // unchanged.
    for (const SEntry& e : kEntries) Code_RegisterBuiltin(e.name, e.routine, e.count);
}
