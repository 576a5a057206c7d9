// CD audio: a back end that never touches a device (a disc is always present,
// nothing ever plays), and the cd_* built-in routines over it. The sound group
// registers the cd_* names among its own; the CD actions call the back end.
#pragma once
#include <cstdint>

class CInstance;
struct SValue;

void CDAudio_Init();
int32_t CDAudio_Present();     // 1
int32_t CDAudio_TrackCount();  // 0
int32_t CDAudio_IsPlaying();   // 0
int32_t CDAudio_IsPaused();    // 0
int32_t CDAudio_Track();       // 0
int32_t CDAudio_Length();      // 0
int32_t CDAudio_TrackLength(int32_t track);  // 0
int32_t CDAudio_Position();       // 0
int32_t CDAudio_TrackPosition();  // 0
void CDAudio_Play(int32_t firstTrack, int32_t lastTrack);
void CDAudio_Stop();
void CDAudio_Pause();
void CDAudio_Resume();
void CDAudio_SetPosition(int32_t position);
void CDAudio_SetTrackPosition(int32_t position);
void CDAudio_OpenDoor();
void CDAudio_CloseDoor();

#define VN_CD_BUILTIN(name) void F_##name(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args)

// Registered counts: cd_track_length, cd_set_position and cd_set_track_position
// 1, cd_play 2, the others 0. The counting ones answer reals, the rest leave the
// result undefined.
VN_CD_BUILTIN(cd_init);
VN_CD_BUILTIN(cd_present);
VN_CD_BUILTIN(cd_number);
VN_CD_BUILTIN(cd_playing);
VN_CD_BUILTIN(cd_paused);
VN_CD_BUILTIN(cd_track);
VN_CD_BUILTIN(cd_length);
VN_CD_BUILTIN(cd_track_length);
VN_CD_BUILTIN(cd_position);
VN_CD_BUILTIN(cd_track_position);
VN_CD_BUILTIN(cd_play);
VN_CD_BUILTIN(cd_stop);
VN_CD_BUILTIN(cd_pause);
VN_CD_BUILTIN(cd_resume);
VN_CD_BUILTIN(cd_set_position);
VN_CD_BUILTIN(cd_set_track_position);
VN_CD_BUILTIN(cd_open_door);
VN_CD_BUILTIN(cd_close_door);
