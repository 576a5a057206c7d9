// Sound built-ins. Each reads its arguments and calls the audio system (or the
// legacy sound layer, or the CD back end); the audio_* routines answer nothing
// at all while audio is off ("-noaudio"), but for three that always answer.
#include "Function/Function_Sound.h"

#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Function/Function_CDAudio.h"
#include "IO/iPad/LoadSave_Async.h"
#include "Platform/DebugConsole.h"
#include "Run/Run_Async.h"
#include "Sound/Audio_Group.h"
#include "Sound/Audio_Main.h"
#include "Sound/Sound_Main.h"
#include "Support/Support_DsMap.h"

namespace {

// Defines each built-in with the one signature the registry takes: a result slot, two instance
// pointers, an argument count and the argument array. Only result and args are named, and both are
// marked maybe_unused because many routines ignore one or both. With the count unnamed, no routine
// here can check how many arguments arrived, so each one reads exactly the indices its table
// entry's count allows.
#define VN_BUILTIN(name) \
    void F_##name([[maybe_unused]] SValue& result, CInstance*, CInstance*, int, [[maybe_unused]] SValue* args)

// ---- legacy sound layer --------------------------------------------------------------------

bool LegacyOff() { return Audio_NewSystem || Audio_Off; }

// The sound the first argument names; reports a missing one.
CSound* LegacySound(SValue* args) {
    // The first argument is truncated to int32 and looked up. A null record is reported through
    // Code_Error_Report and still returned, so every caller must test the pointer itself before
    // using it.
    CSound* sound = Sound_Get(KLGI32(args, 0));
    if (!sound) Code_Error_Report("Sound does not exist.", false);
    return sound;
}

// Does nothing while the new audio system is active or audio is off. Otherwise it plays the sound
// by file name and handle with the given loop flag, then reapplies the record's stored volume.
// That volume is the one sound_volume last stored, so a replay keeps the level set earlier.
void LegacyPlay(SValue* args, bool loop) {
    if (LegacyOff()) return;
    CSound* sound = LegacySound(args);
    if (!sound) return;
    // The handle is fetched once and reused, so the play and the volume call both address the same
    // handle.
    const int32_t handle = sound->GetHandle();
    Sound_Play(sound->fileName.c_str(), handle, loop);
    Sound_SetVolume(handle, 1, sound->volume);
}

// Built-ins that only prepare their sound on this platform.
void LegacyPrepareOnly(SValue* args) {
    // This uses the same gate as the other legacy routines. GetHandle is called only for its
    // effect and its value is dropped. The other arguments the tables register (2 to 8 of them)
    // are never read.
    if (LegacyOff()) return;
    if (CSound* sound = LegacySound(args)) sound->GetHandle();
}

// sound_play and sound_loop differ only in the loop flag passed to LegacyPlay.
VN_BUILTIN(sound_play) { LegacyPlay(args, false); }
VN_BUILTIN(sound_loop) { LegacyPlay(args, true); }
// Stops the sound by the same file name and handle pair that Sound_Play received.
VN_BUILTIN(sound_stop) {
    if (LegacyOff()) return;
    if (CSound* sound = LegacySound(args)) Sound_Stop(sound->fileName.c_str(), sound->GetHandle());
}
// This uses the inverted gate with no error path: when legacy sound is usable it stops everything,
// and otherwise nothing happens.
VN_BUILTIN(sound_stop_all) {
    if (!LegacyOff()) Sound_StopAll();
}
// When legacy sound is off, the result keeps the caller's preset value.
VN_BUILTIN(sound_isplaying) {
    if (LegacyOff()) return;
    // This looks up the sound with Sound_Get directly instead of LegacySound, so a missing sound
    // yields 0 without any error report. The short-circuit means Sound_IsPlaying is only called on
    // a non-null record.
    CSound* sound = Sound_Get(KLGI32(args, 0));
    result.SetReal(sound && Sound_IsPlaying(sound->fileName.c_str(), sound->GetHandle()) ? 1 : 0);
}
// The volume is stored on the record before it is applied. A later sound_play or sound_loop then
// replays at this level through LegacyPlay.
VN_BUILTIN(sound_volume) {
    if (LegacyOff()) return;
    CSound* sound = LegacySound(args);
    if (!sound) return;
    sound->volume = KLGR(args, 1);
    Sound_SetVolume(sound->GetHandle(), 1, sound->volume);
}
// Passes the third argument where the other legacy calls pass the constant 1. It does not store
// the new volume in sound->volume, so a later sound_play returns to the stored level.
VN_BUILTIN(sound_fade) {
    if (LegacyOff()) return;
    CSound* sound = LegacySound(args);
    if (!sound) return;
    const double volume = KLGR(args, 1);
    Sound_SetVolume(sound->GetHandle(), KLGI32(args, 2), volume);
}
// The global volume is read as a float, while the per-sound volumes above are read as reals.
VN_BUILTIN(sound_global_volume) {
    if (!LegacyOff()) Sound_SetGlobalVolume(KLGF(args, 0));
}
// Shared by every table entry mapped to it (sound_pan, the sound_effect_* names and the sound_3d_*
// names). Those names differ only in their registered argument count.
VN_BUILTIN(sound_prepare_only) { LegacyPrepareOnly(args); }
// Accepts and ignores its arguments and leaves the result as the caller preset it.
VN_BUILTIN(sound_nothing) {}

// ---- CD and MCI ----------------------------------------------------------------------------

VN_BUILTIN(MCI_command) { result.SetString(""); }

// ---- audio system --------------------------------------------------------------------------

// Audio off: the result keeps the undefined value the caller preset.
#define AUDIO_ON \
    if (Audio_Off) return

// The script's second and third arguments are swapped on the way in. args[2] becomes the second
// integer parameter, and args[1], read as a real, becomes the last.
VN_BUILTIN(audio_play_sound) {
    AUDIO_ON;
    result.SetReal(Audio_PlaySimpleSound(KLGI32(args, 0), KLGI32(args, 2), KLGR(args, 1)));
}
VN_BUILTIN(audio_play_sound_on) {
    AUDIO_ON;
    // The four arguments are passed in order, and only the last one is read as a real.
    result.SetReal(Audio_PlaySound(KLGI32(args, 0), KLGI32(args, 1), KLGI32(args, 2), KLGR(args, 3)));
}
VN_BUILTIN(audio_play_sound_at) {
    AUDIO_ON;
    // args[7] is moved up to the second parameter. args[1] to args[6] are narrowed to float in
    // order, and args[8] goes last as a real. This gives the nine arguments the table registers.
    result.SetReal(Audio_PlaySoundAt(KLGI32(args, 0), KLGI32(args, 7), float(KLGR(args, 1)), float(KLGR(args, 2)),
                                     float(KLGR(args, 3)), float(KLGR(args, 4)), float(KLGR(args, 5)),
                                     float(KLGR(args, 6)), KLGR(args, 8)));
}
VN_BUILTIN(audio_stop_sound) {
    AUDIO_ON;
    Audio_StopSound(KLGI32(args, 0));
}
VN_BUILTIN(audio_pause_sound) {
    AUDIO_ON;
    Audio_PauseSound(KLGI32(args, 0));
}
VN_BUILTIN(audio_resume_sound) {
    AUDIO_ON;
    Audio_ResumeSound(KLGI32(args, 0));
}
VN_BUILTIN(audio_stop_all) {
    AUDIO_ON;
    // Audio_StopAll always receives the constant 0 here.
    Audio_StopAll(0);
}
VN_BUILTIN(audio_pause_all) {
    AUDIO_ON;
    Audio_PauseAll();
}
VN_BUILTIN(audio_resume_all) {
    AUDIO_ON;
    Audio_ResumeAll();
}
VN_BUILTIN(audio_exists) {
    AUDIO_ON;
    // Converts the boolean to 1 or 0. With audio off the result stays at the preset undefined
    // value.
    result.SetReal(Audio_Exists(KLGI32(args, 0)) ? 1 : 0);
}
// This is one of the three ungated routines. It calls Audio_Exists even with audio off, so at that
// point it can answer where audio_exists leaves its result undefined.
VN_BUILTIN(audio_sound_is_playable) { result.SetReal(Audio_Exists(KLGI32(args, 0)) ? 1 : 0); }
VN_BUILTIN(audio_is_playing) {
    AUDIO_ON;
    result.SetReal(Audio_IsPlaying(KLGI32(args, 0)) ? 1 : 0);
}
VN_BUILTIN(audio_is_paused) {
    AUDIO_ON;
    result.SetReal(Audio_IsPaused(KLGI32(args, 0)) ? 1 : 0);
}
VN_BUILTIN(audio_get_type) {
    AUDIO_ON;
    result.SetReal(Audio_GetType(KLGI32(args, 0)));
}
VN_BUILTIN(audio_channel_num) {
    AUDIO_ON;
    // Sets a value and produces no result.
    Audio_SetChannelCount(KLGI32(args, 0));
}
VN_BUILTIN(audio_get_name) {
    AUDIO_ON;
    result.SetString(Audio_GetName(KLGI32(args, 0)));
}
VN_BUILTIN(audio_system) {
    AUDIO_ON;
    // The 1 or 0 comes from Audio_IsNewSystem. With audio off no answer is given at all.
    result.SetReal(Audio_IsNewSystem() ? 1 : 0);
}
// Always answers 1, even when audio is off; it is the second ungated routine.
VN_BUILTIN(audio_system_is_available) { result.SetReal(1); }
VN_BUILTIN(audio_sound_length) {
    AUDIO_ON;
    result.SetReal(Audio_GetSoundLength(KLGI32(args, 0)));
}
VN_BUILTIN(audio_sound_set_track_position) {
    AUDIO_ON;
    // The new position is read as a float.
    Audio_SetTrackPosition(KLGI32(args, 0), KLGF(args, 1));
}
VN_BUILTIN(audio_sound_get_track_position) {
    AUDIO_ON;
    result.SetReal(Audio_GetTrackPos(KLGI32(args, 0)));
}

VN_BUILTIN(audio_sound_gain) {
    AUDIO_ON;
    // The gain is read as a float and the third argument as an integer. audio_group_set_gain
    // passes the same shape to AudioGroup_SetGain.
    Audio_SetSoundGain(KLGI32(args, 0), KLGF(args, 1), KLGI32(args, 2));
}
VN_BUILTIN(audio_sound_pitch) {
    AUDIO_ON;
    Audio_SetSoundPitch(KLGI32(args, 0), KLGF(args, 1));
}
VN_BUILTIN(audio_sound_get_gain) {
    AUDIO_ON;
    result.SetReal(Audio_GetSoundGain(KLGI32(args, 0)));
}
VN_BUILTIN(audio_sound_get_pitch) {
    AUDIO_ON;
    result.SetReal(Audio_GetSoundPitch(KLGI32(args, 0)));
}
VN_BUILTIN(audio_master_gain) {
    AUDIO_ON;
    // This is the one-argument form: the first parameter is fixed at 0. For example,
    // audio_master_gain(0.5) makes the same call as audio_set_master_gain(0, 0.5).
    Audio_SetMasterGain(0, KLGR(args, 0));
}
VN_BUILTIN(audio_set_master_gain) {
    AUDIO_ON;
    Audio_SetMasterGain(KLGI32(args, 0), KLGR(args, 1));
}
VN_BUILTIN(audio_get_master_gain) {
    AUDIO_ON;
    // The single argument selects which master gain to read, matching the first argument of
    // audio_set_master_gain.
    result.SetReal(Audio_GetMasterGain(KLGI32(args, 0)));
}
VN_BUILTIN(audio_falloff_set_model) {
    AUDIO_ON;
    Audio_SetFalloffModel(KLGI32(args, 0));
}

VN_BUILTIN(audio_listener_position) {
    AUDIO_ON;
    // The listener forms without "set" always target listener 0. The "set" forms take the index
    // first, so every later argument moves up one place. For example, audio_listener_position(1,
    // 2, 3) equals audio_listener_set_position(0, 1, 2, 3).
    Audio_SetListenerPosition(0, float(KLGR(args, 0)), float(KLGR(args, 1)), float(KLGR(args, 2)));
}
VN_BUILTIN(audio_listener_velocity) {
    AUDIO_ON;
    Audio_SetListenerVelocity(0, float(KLGR(args, 0)), float(KLGR(args, 1)), float(KLGR(args, 2)));
}
VN_BUILTIN(audio_listener_orientation) {
    AUDIO_ON;
    // Six floats are passed in argument order.
    Audio_SetListenerOrientation(0, float(KLGR(args, 0)), float(KLGR(args, 1)), float(KLGR(args, 2)),
                                 float(KLGR(args, 3)), float(KLGR(args, 4)), float(KLGR(args, 5)));
}
VN_BUILTIN(audio_listener_set_position) {
    AUDIO_ON;
    Audio_SetListenerPosition(KLGI32(args, 0), float(KLGR(args, 1)), float(KLGR(args, 2)), float(KLGR(args, 3)));
}
VN_BUILTIN(audio_listener_set_velocity) {
    AUDIO_ON;
    Audio_SetListenerVelocity(KLGI32(args, 0), float(KLGR(args, 1)), float(KLGR(args, 2)), float(KLGR(args, 3)));
}
VN_BUILTIN(audio_listener_set_orientation) {
    AUDIO_ON;
    // This is the same as audio_listener_orientation, but the listener index comes from args[0],
    // giving seven arguments.
    Audio_SetListenerOrientation(KLGI32(args, 0), float(KLGR(args, 1)), float(KLGR(args, 2)), float(KLGR(args, 3)),
                                 float(KLGR(args, 4)), float(KLGR(args, 5)), float(KLGR(args, 6)));
}
VN_BUILTIN(audio_listener_get_data) {
    AUDIO_ON;
    // Whatever Audio_GetListenerData returns is handed back to the script as a real.
    result.SetReal(Audio_GetListenerData(KLGI32(args, 0)));
}
VN_BUILTIN(audio_get_listener_count) {
    AUDIO_ON;
    result.SetReal(Audio_GetListenerCount());
}
VN_BUILTIN(audio_get_listener_info) {
    AUDIO_ON;
    result.SetReal(Audio_GetListenerInfo(KLGI32(args, 0)));
}
VN_BUILTIN(audio_get_listener_mask) {
    AUDIO_ON;
    result.SetReal(Audio_GetListenerMask());
}
VN_BUILTIN(audio_set_listener_mask) {
    AUDIO_ON;
    // The conversion from int32 to uint32 keeps the bits, so a script value of -1 becomes
    // 0xFFFFFFFF (every bit set).
    Audio_SetListenerMask(uint32_t(KLGI32(args, 0)));
}
VN_BUILTIN(audio_sound_get_listener_mask) {
    AUDIO_ON;
    result.SetReal(Audio_GetSoundListenerMask(KLGI32(args, 0)));
}
VN_BUILTIN(audio_sound_set_listener_mask) {
    AUDIO_ON;
    // The sound comes first and then the mask, which is converted to uint32 as in
    // audio_set_listener_mask.
    Audio_SetSoundListenerMask(KLGI32(args, 0), uint32_t(KLGI32(args, 1)));
}
VN_BUILTIN(audio_emitter_create) {
    AUDIO_ON;
    // The new emitter's id is returned as a real, and later emitter calls take it as their first
    // argument.
    result.SetReal(Audio_CreateEmitter());
}
VN_BUILTIN(audio_emitter_free) {
    AUDIO_ON;
    Audio_FreeEmitter(KLGI32(args, 0));
}
VN_BUILTIN(audio_emitter_exists) {
    AUDIO_ON;
    result.SetReal(Audio_EmitterExists(KLGI32(args, 0)) ? 1 : 0);
}
VN_BUILTIN(audio_emitter_position) {
    AUDIO_ON;
    Audio_SetEmitterPosition(KLGI32(args, 0), float(KLGR(args, 1)), float(KLGR(args, 2)), float(KLGR(args, 3)));
}
VN_BUILTIN(audio_emitter_velocity) {
    AUDIO_ON;
    Audio_SetEmitterVelocity(KLGI32(args, 0), float(KLGR(args, 1)), float(KLGR(args, 2)), float(KLGR(args, 3)));
}

// This helper is not a VN_BUILTIN, so it tests Audio_Off itself; with audio off the result stays
// untouched. Because v starts as zeros, any component the getter does not write reads as 0. which
// must be 0, 1 or 2, and the six callers below pass only those values.
void EmitterComponent(SValue& result, SValue* args, bool velocity, int which) {
    if (Audio_Off) return;
    float v[3] = {0, 0, 0};
    if (velocity)
        Audio_GetEmitterVelocity(KLGI32(args, 0), v);
    else
        Audio_GetEmitterPosition(KLGI32(args, 0), v);
    result.SetReal(v[which]);
}
// Each of the six getters fetches all three components and returns one of them: x, y, z from the
// position and vx, vy, vz from the velocity.
VN_BUILTIN(audio_emitter_get_x) { EmitterComponent(result, args, false, 0); }
VN_BUILTIN(audio_emitter_get_y) { EmitterComponent(result, args, false, 1); }
VN_BUILTIN(audio_emitter_get_z) { EmitterComponent(result, args, false, 2); }
VN_BUILTIN(audio_emitter_get_vx) { EmitterComponent(result, args, true, 0); }
VN_BUILTIN(audio_emitter_get_vy) { EmitterComponent(result, args, true, 1); }
VN_BUILTIN(audio_emitter_get_vz) { EmitterComponent(result, args, true, 2); }
VN_BUILTIN(audio_emitter_gain) {
    AUDIO_ON;
    // The emitter's gain is read as a real and not narrowed to float, unlike the emitter position
    // arguments.
    Audio_SetEmitterGain(KLGI32(args, 0), KLGR(args, 1));
}
VN_BUILTIN(audio_emitter_get_gain) {
    AUDIO_ON;
    result.SetReal(Audio_GetEmitterGain(KLGI32(args, 0)));
}
VN_BUILTIN(audio_emitter_pitch) {
    AUDIO_ON;
    Audio_SetEmitterPitch(KLGI32(args, 0), KLGR(args, 1));
}
VN_BUILTIN(audio_emitter_get_pitch) {
    AUDIO_ON;
    result.SetReal(Audio_GetEmitterPitch(KLGI32(args, 0)));
}
VN_BUILTIN(audio_emitter_falloff) {
    AUDIO_ON;
    // The three falloff values are narrowed to float.
    Audio_SetEmitterFalloff(KLGI32(args, 0), float(KLGR(args, 1)), float(KLGR(args, 2)), float(KLGR(args, 3)));
}
VN_BUILTIN(audio_emitter_get_listener_mask) {
    AUDIO_ON;
    result.SetReal(Audio_GetEmitterListenerMask(KLGI32(args, 0)));
}
VN_BUILTIN(audio_emitter_set_listener_mask) {
    AUDIO_ON;
    // The mask is converted to uint32 as in the other listener-mask setters.
    Audio_SetEmitterListenerMask(KLGI32(args, 0), uint32_t(KLGI32(args, 1)));
}

VN_BUILTIN(audio_group_load) {
    AUDIO_ON;
    // Answers 1 when AudioGroup_StartLoad returns true and 0 otherwise.
    result.SetReal(AudioGroup_StartLoad(KLGI32(args, 0)) ? 1 : 0);
}
VN_BUILTIN(audio_group_unload) {
    AUDIO_ON;
    result.SetReal(AudioGroup_Unload(KLGI32(args, 0)) ? 1 : 0);
}
VN_BUILTIN(audio_group_is_loaded) {
    AUDIO_ON;
    result.SetReal(AudioGroup_IsLoaded(KLGI32(args, 0)) ? 1 : 0);
}
VN_BUILTIN(audio_group_load_progress) {
    AUDIO_ON;
    // The progress value is returned as a real, as Audio_GetType and the other numeric getters
    // are.
    result.SetReal(AudioGroup_GetProgress(KLGI32(args, 0)));
}
VN_BUILTIN(audio_group_name) {
    AUDIO_ON;
    // The group's name is returned as a string.
    result.SetString(AudioGroup_GetName(KLGI32(args, 0)));
}
VN_BUILTIN(audio_group_stop_all) {
    AUDIO_ON;
    AudioGroup_StopAll(KLGI32(args, 0));
}
VN_BUILTIN(audio_group_set_gain) {
    AUDIO_ON;
    AudioGroup_SetGain(KLGI32(args, 0), KLGF(args, 1), KLGI32(args, 2));
}

VN_BUILTIN(audio_create_buffer_sound) {
    AUDIO_ON;
    // All six arguments are read as integers and passed in order.
    result.SetReal(Audio_CreateBufferSound(KLGI32(args, 0), KLGI32(args, 1), KLGI32(args, 2), KLGI32(args, 3),
                                           KLGI32(args, 4), KLGI32(args, 5)));
}
VN_BUILTIN(audio_free_buffer_sound) {
    AUDIO_ON;
    result.SetReal(Audio_FreeBufferSound(KLGI32(args, 0)));
}
VN_BUILTIN(audio_create_play_queue) {
    AUDIO_ON;
    // All three arguments are integers, and the call's value becomes the result.
    result.SetReal(Audio_CreatePlayQueue(KLGI32(args, 0), KLGI32(args, 1), KLGI32(args, 2)));
}
VN_BUILTIN(audio_free_play_queue) {
    AUDIO_ON;
    result.SetReal(Audio_FreePlayQueue(KLGI32(args, 0)));
}
VN_BUILTIN(audio_queue_sound) {
    AUDIO_ON;
    // All four integer arguments are passed in order.
    result.SetReal(Audio_QueueSound(KLGI32(args, 0), KLGI32(args, 1), KLGI32(args, 2), KLGI32(args, 3)));
}
VN_BUILTIN(audio_start_recording) {
    AUDIO_ON;
    result.SetReal(Audio_StartRecording(KLGI32(args, 0)));
}
// This is the third ungated routine: it calls Audio_StopRecording and sets a result even while
// audio is off.
VN_BUILTIN(audio_stop_recording) { result.SetReal(Audio_StopRecording(KLGI32(args, 0))); }
VN_BUILTIN(audio_get_recorder_count) {
    AUDIO_ON;
    result.SetReal(Audio_GetRecorderCount());
}
VN_BUILTIN(audio_get_recorder_info) {
    AUDIO_ON;
    result.SetReal(Audio_GetRecorderInfo(KLGI32(args, 0)));
}
VN_BUILTIN(audio_create_sync_group) {
    AUDIO_ON;
    // The flag is true only for positive values. For example, 1 gives true, and 0 or -1 both give
    // false.
    result.SetReal(Audio_CreateSyncGroup(KLGI32(args, 0) > 0));
}
VN_BUILTIN(audio_destroy_sync_group) {
    AUDIO_ON;
    // The call returns nothing usable here, so 0 is set afterwards. With audio off the gate
    // returns first and the script sees the preset value instead of 0.
    Audio_DestroySyncGroup(KLGI32(args, 0));
    result.SetReal(0);
}
VN_BUILTIN(audio_play_in_sync_group) {
    AUDIO_ON;
    result.SetReal(Audio_PlayInSyncGroup(KLGI32(args, 0), KLGI32(args, 1)));
}
VN_BUILTIN(audio_start_sync_group) {
    AUDIO_ON;
    Audio_StartSyncGroup(KLGI32(args, 0));
    result.SetReal(0);
}
VN_BUILTIN(audio_stop_sync_group) {
    AUDIO_ON;
    Audio_StopSyncGroup(KLGI32(args, 0));
    result.SetReal(0);
}
VN_BUILTIN(audio_pause_sync_group) {
    AUDIO_ON;
    Audio_PauseSyncGroup(KLGI32(args, 0));
    result.SetReal(0);
}
VN_BUILTIN(audio_resume_sync_group) {
    AUDIO_ON;
    Audio_ResumeSyncGroup(KLGI32(args, 0));
    result.SetReal(0);
}
VN_BUILTIN(audio_sync_group_get_track_pos) {
    AUDIO_ON;
    result.SetReal(Audio_GetSyncGroupTrackPos(KLGI32(args, 0)));
}
VN_BUILTIN(audio_sync_group_is_playing) {
    AUDIO_ON;
    result.SetReal(Audio_SyncGroupIsPlaying(KLGI32(args, 0)) ? 1 : 0);
}
VN_BUILTIN(audio_sync_group_debug) {
    AUDIO_ON;
    // The integer is passed through as it is, unlike audio_debug, which turns it into a bool with
    // > 0.
    Audio_SetSyncGroupDebug(KLGI32(args, 0));
    result.SetReal(0);
}
VN_BUILTIN(audio_create_stream) {
    AUDIO_ON;
    // This is the only audio routine that reads a string argument.
    result.SetReal(Audio_CreateStream(KLGS(args, 0)));
}
VN_BUILTIN(audio_destroy_stream) {
    AUDIO_ON;
    result.SetReal(Audio_DestroyStream(KLGI32(args, 0)));
}
VN_BUILTIN(audio_debug) {
    AUDIO_ON;
    // Any positive value turns debugging on, and zero or a negative value turns it off.
    Audio_SetDebug(KLGI32(args, 0) > 0);
    result.SetReal(0);
}

// The music names of an older interface: they only say so.
VN_BUILTIN(audio_play_music) {
    // These print a console line only while audio is on. None of them reads its arguments, even
    // those registered with two.
    AUDIO_ON;
    g_pDebugConsole->Output("audio_play_music :: deprecated function\n");
}
VN_BUILTIN(audio_stop_music) {
    AUDIO_ON;
    g_pDebugConsole->Output("audio_stop_music :: deprecated function\n");
}
VN_BUILTIN(audio_pause_music) {
    AUDIO_ON;
    g_pDebugConsole->Output("audio_pause_music :: deprecated function\n");
}
VN_BUILTIN(audio_resume_music) {
    AUDIO_ON;
    g_pDebugConsole->Output("audio_resume_music :: deprecated function\n");
}
VN_BUILTIN(audio_music_gain) {
    AUDIO_ON;
    g_pDebugConsole->Output("audio_music_gain :: deprecated function\n");
}
VN_BUILTIN(audio_music_is_playing) {
    AUDIO_ON;
    g_pDebugConsole->Output("audio_music_is_playing :: deprecated function\n");
    // This is the only deprecated name that sets a value; 0 is reported, unless audio is off, when
    // the result stays preset.
    result.SetReal(0);
}

// One registration record: the script-visible name, the routine that implements it and the
// argument count handed to Code_RegisterBuiltin.
struct SEntry {
    const char* name;
    BuiltinRoutine routine;
    int args;
};

// Names are registered in table order. Several names share F_sound_prepare_only or F_sound_nothing
// and differ only in count.
const SEntry kSound[] = {
    {"sound_play", F_sound_play, 1},
    {"sound_loop", F_sound_loop, 1},
    {"sound_stop", F_sound_stop, 1},
    {"sound_stop_all", F_sound_stop_all, 0},
    {"sound_isplaying", F_sound_isplaying, 1},
    {"sound_volume", F_sound_volume, 2},
    {"sound_fade", F_sound_fade, 3},
    {"sound_pan", F_sound_prepare_only, 2},
    {"sound_global_volume", F_sound_global_volume, 1},
    {"sound_background_tempo", F_sound_nothing, 1},
    {"sound_set_search_directory", F_sound_nothing, 1},
    {"sound_effect_set", F_sound_prepare_only, 2},
    {"sound_effect_chorus", F_sound_prepare_only, 8},
    {"sound_effect_echo", F_sound_prepare_only, 6},
    {"sound_effect_flanger", F_sound_prepare_only, 8},
    {"sound_effect_gargle", F_sound_prepare_only, 3},
    {"sound_effect_reverb", F_sound_prepare_only, 5},
    {"sound_effect_compressor", F_sound_prepare_only, 7},
    {"sound_effect_equalizer", F_sound_prepare_only, 4},
    {"sound_3d_set_sound_position", F_sound_prepare_only, 4},
    {"sound_3d_set_sound_velocity", F_sound_prepare_only, 4},
    {"sound_3d_set_sound_distance", F_sound_prepare_only, 3},
    {"sound_3d_set_sound_cone", F_sound_prepare_only, 7},
};

// Every entry but MCI_command names a routine brought in from Function_CDAudio; none of them is
// defined in this file.
const SEntry kCD[] = {
    {"cd_init", F_cd_init, 0},
    {"cd_present", F_cd_present, 0},
    {"cd_number", F_cd_number, 0},
    {"cd_playing", F_cd_playing, 0},
    {"cd_paused", F_cd_paused, 0},
    {"cd_track", F_cd_track, 0},
    {"cd_length", F_cd_length, 0},
    {"cd_track_length", F_cd_track_length, 1},
    {"cd_position", F_cd_position, 0},
    {"cd_track_position", F_cd_track_position, 0},
    {"cd_play", F_cd_play, 2},
    {"cd_stop", F_cd_stop, 0},
    {"cd_pause", F_cd_pause, 0},
    {"cd_resume", F_cd_resume, 0},
    {"cd_set_position", F_cd_set_position, 1},
    {"cd_set_track_position", F_cd_set_track_position, 1},
    {"cd_open_door", F_cd_open_door, 0},
    {"cd_close_door", F_cd_close_door, 0},
    {"MCI_command", F_MCI_command, 1},
};

// The counts here must match the highest argument index each routine reads plus one. For example,
// audio_play_sound_at reads args[0] to args[8], so its count is 9.
const SEntry kAudio[] = {
    {"audio_play_sound", F_audio_play_sound, 3},
    {"audio_play_sound_on", F_audio_play_sound_on, 4},
    {"audio_play_sound_at", F_audio_play_sound_at, 9},
    {"audio_stop_sound", F_audio_stop_sound, 1},
    {"audio_pause_sound", F_audio_pause_sound, 1},
    {"audio_resume_sound", F_audio_resume_sound, 1},
    {"audio_stop_all", F_audio_stop_all, 0},
    {"audio_pause_all", F_audio_pause_all, 0},
    {"audio_resume_all", F_audio_resume_all, 0},
    {"audio_exists", F_audio_exists, 1},
    {"audio_sound_is_playable", F_audio_sound_is_playable, 1},
    {"audio_is_playing", F_audio_is_playing, 1},
    {"audio_is_paused", F_audio_is_paused, 1},
    {"audio_get_type", F_audio_get_type, 1},
    {"audio_channel_num", F_audio_channel_num, 1},
    {"audio_get_name", F_audio_get_name, 1},
    {"audio_system", F_audio_system, 0},
    {"audio_system_is_available", F_audio_system_is_available, 0},
    {"audio_sound_length", F_audio_sound_length, 1},
    {"audio_sound_set_track_position", F_audio_sound_set_track_position, 2},
    {"audio_sound_get_track_position", F_audio_sound_get_track_position, 1},
    {"audio_sound_gain", F_audio_sound_gain, 3},
    {"audio_sound_pitch", F_audio_sound_pitch, 2},
    {"audio_sound_get_gain", F_audio_sound_get_gain, 1},
    {"audio_sound_get_pitch", F_audio_sound_get_pitch, 1},
    {"audio_master_gain", F_audio_master_gain, 1},
    {"audio_set_master_gain", F_audio_set_master_gain, 2},
    {"audio_get_master_gain", F_audio_get_master_gain, 1},
    {"audio_falloff_set_model", F_audio_falloff_set_model, 1},
    {"audio_listener_position", F_audio_listener_position, 3},
    {"audio_listener_velocity", F_audio_listener_velocity, 3},
    {"audio_listener_orientation", F_audio_listener_orientation, 6},
    {"audio_listener_set_position", F_audio_listener_set_position, 4},
    {"audio_listener_set_velocity", F_audio_listener_set_velocity, 4},
    {"audio_listener_set_orientation", F_audio_listener_set_orientation, 7},
    {"audio_listener_get_data", F_audio_listener_get_data, 1},
    {"audio_get_listener_count", F_audio_get_listener_count, 0},
    {"audio_get_listener_info", F_audio_get_listener_info, 1},
    {"audio_get_listener_mask", F_audio_get_listener_mask, 0},
    {"audio_set_listener_mask", F_audio_set_listener_mask, 1},
    {"audio_sound_get_listener_mask", F_audio_sound_get_listener_mask, 1},
    {"audio_sound_set_listener_mask", F_audio_sound_set_listener_mask, 2},
    {"audio_emitter_create", F_audio_emitter_create, 0},
    {"audio_emitter_free", F_audio_emitter_free, 1},
    {"audio_emitter_exists", F_audio_emitter_exists, 1},
    {"audio_emitter_position", F_audio_emitter_position, 4},
    {"audio_emitter_velocity", F_audio_emitter_velocity, 4},
    {"audio_emitter_get_x", F_audio_emitter_get_x, 1},
    {"audio_emitter_get_y", F_audio_emitter_get_y, 1},
    {"audio_emitter_get_z", F_audio_emitter_get_z, 1},
    {"audio_emitter_get_vx", F_audio_emitter_get_vx, 1},
    {"audio_emitter_get_vy", F_audio_emitter_get_vy, 1},
    {"audio_emitter_get_vz", F_audio_emitter_get_vz, 1},
    {"audio_emitter_gain", F_audio_emitter_gain, 2},
    {"audio_emitter_get_gain", F_audio_emitter_get_gain, 1},
    {"audio_emitter_pitch", F_audio_emitter_pitch, 2},
    {"audio_emitter_get_pitch", F_audio_emitter_get_pitch, 1},
    {"audio_emitter_falloff", F_audio_emitter_falloff, 4},
    {"audio_emitter_get_listener_mask", F_audio_emitter_get_listener_mask, 1},
    {"audio_emitter_set_listener_mask", F_audio_emitter_set_listener_mask, 2},
    {"audio_group_load", F_audio_group_load, 1},
    {"audio_group_unload", F_audio_group_unload, 1},
    {"audio_group_is_loaded", F_audio_group_is_loaded, 1},
    {"audio_group_load_progress", F_audio_group_load_progress, 1},
    {"audio_group_name", F_audio_group_name, 1},
    {"audio_group_stop_all", F_audio_group_stop_all, 1},
    {"audio_group_set_gain", F_audio_group_set_gain, 3},
    {"audio_create_buffer_sound", F_audio_create_buffer_sound, 6},
    {"audio_free_buffer_sound", F_audio_free_buffer_sound, 1},
    {"audio_create_play_queue", F_audio_create_play_queue, 3},
    {"audio_free_play_queue", F_audio_free_play_queue, 1},
    {"audio_queue_sound", F_audio_queue_sound, 4},
    {"audio_start_recording", F_audio_start_recording, 1},
    {"audio_stop_recording", F_audio_stop_recording, 1},
    {"audio_get_recorder_count", F_audio_get_recorder_count, 0},
    {"audio_get_recorder_info", F_audio_get_recorder_info, 1},
    {"audio_create_sync_group", F_audio_create_sync_group, 1},
    {"audio_destroy_sync_group", F_audio_destroy_sync_group, 1},
    {"audio_play_in_sync_group", F_audio_play_in_sync_group, 2},
    {"audio_start_sync_group", F_audio_start_sync_group, 1},
    {"audio_stop_sync_group", F_audio_stop_sync_group, 1},
    {"audio_pause_sync_group", F_audio_pause_sync_group, 1},
    {"audio_resume_sync_group", F_audio_resume_sync_group, 1},
    {"audio_sync_group_get_track_pos", F_audio_sync_group_get_track_pos, 1},
    {"audio_sync_group_is_playing", F_audio_sync_group_is_playing, 1},
    {"audio_sync_group_debug", F_audio_sync_group_debug, 1},
    {"audio_create_stream", F_audio_create_stream, 1},
    {"audio_destroy_stream", F_audio_destroy_stream, 1},
    {"audio_debug", F_audio_debug, 1},
    {"audio_play_music", F_audio_play_music, 2},
    {"audio_stop_music", F_audio_stop_music, 0},
    {"audio_pause_music", F_audio_pause_music, 0},
    {"audio_resume_music", F_audio_resume_music, 0},
    {"audio_music_gain", F_audio_music_gain, 2},
    {"audio_music_is_playing", F_audio_music_is_playing, 0},
};

// N is deduced from the array type, so each table registers all its entries in order with no
// separate count to keep in step.
template <size_t N>
void Register(const SEntry (&entries)[N]) {
    for (const SEntry& e : entries) Code_RegisterBuiltin(e.name, e.routine, e.args);
}

// Pins the table sizes at compile time. Adding or removing an entry means updating the matching
// number here, and the header's total of 137 (23 + 19 + 95).
static_assert(std::size(kSound) == 23 && std::size(kCD) == 19 && std::size(kAudio) == 95);

}  // namespace

// Registers the sound names first, then the CD names, then the audio names.
void Sound_RegisterFunctions() {
    Register(kSound);
    Register(kCD);
    Register(kAudio);
}

// Builds a two-pair map ("event_type" to "audio_system_status", "status" to "available") and posts
// its id as an ASYNC_SYSTEM_EVENT. Audio_Off is not consulted.
void Audio_PostSystemStatus() {
    const int32_t map =
        DsMap_CreateFromPairs(2, "event_type", 0.0, "audio_system_status", "status", 0.0, "available");
    LoadSave_PostAsyncEvent(map, ASYNC_SYSTEM_EVENT);
}
