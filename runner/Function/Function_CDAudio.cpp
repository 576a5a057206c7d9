// The CD back end without a device and the cd_* routines over it.
#include "Function/Function_CDAudio.h"

#include "Code/Code_Function.h"
#include "Code/Code_Value.h"

// The back end keeps no state: each query answers a fixed number and each action returns at once,
// whatever its arguments.
void CDAudio_Init() {}
// Present answers 1 while TrackCount answers 0, so a script sees a disc that has no tracks.
int32_t CDAudio_Present() { return 1; }
int32_t CDAudio_TrackCount() { return 0; }
int32_t CDAudio_IsPlaying() { return 0; }
int32_t CDAudio_IsPaused() { return 0; }
int32_t CDAudio_Track() { return 0; }
int32_t CDAudio_Length() { return 0; }
int32_t CDAudio_TrackLength(int32_t) { return 0; }
int32_t CDAudio_Position() { return 0; }
int32_t CDAudio_TrackPosition() { return 0; }
void CDAudio_Play(int32_t, int32_t) {}
void CDAudio_Stop() {}
void CDAudio_Pause() {}
void CDAudio_Resume() {}
void CDAudio_SetPosition(int32_t) {}
void CDAudio_SetTrackPosition(int32_t) {}
void CDAudio_OpenDoor() {}
void CDAudio_CloseDoor() {}

// The cd_* routines only convert values: query answers are stored as reals in result, integer
// arguments are read with KLGI32, and the action routines never write result.
void F_cd_init(SValue&, CInstance*, CInstance*, int, SValue*) { CDAudio_Init(); }
void F_cd_present(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(CDAudio_Present()); }
void F_cd_number(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(CDAudio_TrackCount()); }
void F_cd_playing(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(CDAudio_IsPlaying()); }
void F_cd_paused(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(CDAudio_IsPaused()); }
void F_cd_track(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(CDAudio_Track()); }
void F_cd_length(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(CDAudio_Length()); }
void F_cd_track_length(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // The track number still goes through KLGI32 even though the back end ignores it.
    result.SetReal(CDAudio_TrackLength(KLGI32(args, 0)));
}
void F_cd_position(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(CDAudio_Position()); }
void F_cd_track_position(SValue& result, CInstance*, CInstance*, int, SValue*) {
    result.SetReal(CDAudio_TrackPosition());
}
void F_cd_play(SValue&, CInstance*, CInstance*, int, SValue* args) {
    // Both track numbers are read before the call, first from argument 0 and last from argument 1.
    const int32_t first = KLGI32(args, 0), last = KLGI32(args, 1);
    CDAudio_Play(first, last);
}
void F_cd_stop(SValue&, CInstance*, CInstance*, int, SValue*) { CDAudio_Stop(); }
void F_cd_pause(SValue&, CInstance*, CInstance*, int, SValue*) { CDAudio_Pause(); }
void F_cd_resume(SValue&, CInstance*, CInstance*, int, SValue*) { CDAudio_Resume(); }
void F_cd_set_position(SValue&, CInstance*, CInstance*, int, SValue* args) { CDAudio_SetPosition(KLGI32(args, 0)); }
void F_cd_set_track_position(SValue&, CInstance*, CInstance*, int, SValue* args) {
    CDAudio_SetTrackPosition(KLGI32(args, 0));
}
void F_cd_open_door(SValue&, CInstance*, CInstance*, int, SValue*) { CDAudio_OpenDoor(); }
void F_cd_close_door(SValue&, CInstance*, CInstance*, int, SValue*) { CDAudio_CloseDoor(); }
