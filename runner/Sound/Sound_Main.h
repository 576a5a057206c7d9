// The legacy sound layer: the CSound table of archives that do not select the
// audio system, the sound device that plays short effects on four AL sources
// each and music files through the music player (Sound_MusicPlayer.h), and the
// device's start, tick and end, which run in every game.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

class CStream;
class IniFile;
struct SChunk;

class CSound {
public:
    CSound();
    ~CSound();
    void Clear();
    bool LoadFromChunk(const SChunk& chunk, uint32_t reference);
    bool LoadFromFile(const char* file, int32_t kind, bool preload);
    void Prepare();
    void PrepareIfPreload();
    int32_t GetHandle();
    void Discard() { handle = -1; }

    int32_t kind = -1;
    std::string extension;  // with its dot
    std::string fileName;
    std::unique_ptr<CStream> stream;
    bool preload = true;
    int32_t effects = 0;
    double volume = 1.0;
    double pan = 0.0;
    int32_t handle = -1;
    const uint8_t* waveData = nullptr;  // {u32 size, bytes}
    uint32_t waveLimit = 0;             // bytes readable from waveData
    int32_t audioIndex = -1;
};

// ---- the table ---------------------------------------------------------------------------
void Sound_Free();
bool Sound_Init(const SChunk& chunk);  // SOND of archives without the audio system
bool Wave_Init(const SChunk& chunk);   // AUDO likewise
int32_t Sound_Number();
bool Sound_Exists(int32_t index);
CSound* Sound_Get(int32_t index);
const char* Sound_GetName(int32_t index);
int32_t Sound_Find(const char* name);
int32_t Sound_Add(const char* file, int32_t kind, bool preload);
int32_t Sound_Replace(int32_t index, const char* file, int32_t kind, bool preload);
int32_t Sound_Delete(int32_t index);

// ---- middle layer ------------------------------------------------------------------------
void Sound_Play(const char* name, int32_t handle, bool loop);
void Sound_Stop(const char* name, int32_t handle);
bool Sound_IsPlaying(const char* name, int32_t handle);
void Sound_StopAll();
void Sound_SetVolume(int32_t handle, int32_t milliseconds, double volume);
void Sound_SetGlobalVolume(double volume);
int32_t Sound_AllocHandle(int32_t kind);

// ---- the device's life --------------------------------------------------------------------
// SoundHardware::Init, ALUT_Init, then the audio system (Audio_Init).
void Sound_PrepareDevice();
void Sound_PrepareAll();
void SoundTick();
void Sound_Quit();        // game end: the table goes
void Sound_QuitDevice();  // runner end: the audio system and the AL device close
// Start-up: the audio system's tables empty (Audio_StaticInit).
void SoundSystem_Init();
// The options reader's hook: nothing on this platform.
void SoundHardware_ReadOptions(IniFile* ini, int value);
void SoundHardware_PauseMusic();
void SoundHardware_ResumeMusic();
// How the game's sound mixes with other applications' sound. The device's
// start asks for ambient; nothing here switches on it.
enum class ESoundSessionCategory { None, Ambient };
void SoundHardware_SetSessionCategory(ESoundSessionCategory category);
ESoundSessionCategory SoundHardware_SessionCategory();
// The source an effect handle will play on next (0..3), -1 without an effect.
int32_t SoundHardware_NextSource(int32_t handle);
// The AL source names of an effect handle, 0 without an effect.
int32_t SoundHardware_Source(int32_t handle, int32_t which);
float SoundHardware_EffectVolume(int32_t handle);
