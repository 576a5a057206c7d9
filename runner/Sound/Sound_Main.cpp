// The legacy sound layer (see Sound_Main.h).
#include "Sound/Sound_Main.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Base/Base_Reader.h"
#include "IO/iPad/LoadSave.h"
#include "Platform/DebugConsole.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_State.h"
#include "Sound/Audio_Main.h"
#include "Sound/Sound_MusicPlayer.h"
#include "Sound/VOZadaDO/AL.h"
#include "Sound/VOZadaDO/ALUT.h"
#include "Support/Support_Stream.h"

namespace {

// ---- the device ----------------------------------------------------------------------------

struct SSoundEffect {
    // One AL buffer is shared by four sources that are played in turn, so up to four plays of the
    // effect overlap. next is the source the next play uses. Over fadeSteps ticks, volume moves by
    // fadeStep each tick.
    int32_t buffer = 0;
    int32_t sources[4] = {0, 0, 0, 0};
    int32_t next = 0;
    float volume = 1.0f;
    float fadeStep = 0;
    int32_t fadeSteps = 0;
};

// kind 1 marks music, and kind 3 is stored as 1 by Sound_AllocHandle. effect is null for music
// handles and for failed loads.
struct SSoundHandle {
    bool inUse = false;
    int32_t kind = 0;
    std::unique_ptr<SSoundEffect> effect;
};

// The music volume itself is the player's.
struct SMusic {
    std::string name;        // the current music file
    // Added to current once per tick for fadeSteps ticks.
    float fadeStep = 0;
    int32_t fadeSteps = 0;
    float current = 1.0f;    // the volume the fade walks
    std::string startedName; // the name Sound_Play started the music under
};

// Multiplies each effect's volume whenever a source's gain is set.
float s_masterVolume = 1.0f;
std::vector<SSoundHandle> s_handles;
SMusic s_music;
// Set by SoundHardware_Init even when the device fails to open. s_deviceOpen records whether
// ALUT_Init succeeded, so quitting only exits an opened device.
bool s_initialised = false;
bool s_deviceOpen = false;
// None until SoundHardware_Init sets Ambient.
ESoundSessionCategory s_sessionCategory = ESoundSessionCategory::None;

// ---- the table -----------------------------------------------------------------------------
std::vector<std::unique_ptr<CSound>> s_sounds;
// Parallel to s_sounds. Sound_Add keeps a name even for an empty slot, and Sound_Find ignores
// names whose slot is empty.
std::vector<std::string> s_names;

void CheckAL() {
    const int32_t error = alGetError();
    if (error != AL_NO_ERROR) g_pDebugConsole->Output("AL Error : %08x(%d)\n", unsigned(error), error);
}

// Null for an out-of-range handle, a music handle or a failed load. The SoundHardware_ functions
// return at once on null.
SSoundEffect* EffectOf(int32_t handle) {
    return handle >= 0 && handle < int32_t(s_handles.size()) ? s_handles[size_t(handle)].effect.get() : nullptr;
}

// Case-sensitive, so "a.MP3" does not end with ".mp3".
bool EndsWith(const std::string& text, const char* end) {
    const size_t n = strlen(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

void SoundHardware_Stop(SSoundEffect* effect) {
    if (!effect || Audio_Off) return;
    for (int32_t source : effect->sources) alSourceStop(source);
    CheckAL();
}

bool SoundHardware_Playing(SSoundEffect* effect) {
    if (!effect || Audio_Off) return false;
    // True when any of the four sources is playing.
    for (int32_t source : effect->sources) {
        int32_t state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) return true;
    }
    return false;
}

void SoundHardware_Play(SSoundEffect* effect, bool loop) {
    if (!effect || Audio_Off) return;
    // The mask wraps the rotation from 3 to 0. Example: next 3 plays sources[3] and sets next to
    // 0. A fifth overlapping play restarts the source used four plays earlier. The gain is taken
    // from the master and effect volumes as they are at play time.
    const int32_t source = effect->sources[effect->next];
    effect->next = (effect->next + 1) & 3;
    alSourcef(source, AL_GAIN, s_masterVolume * effect->volume);
    alSourcei(source, AL_LOOPING, loop ? 1 : 0);
    alSourcePlay(source);
    CheckAL();
}

void SoundHardware_StopMusic() {
    s_music.name.clear();
    MusicPlayer_Stop();
}

// Any current music stops before the new file starts. The stored name is cut to 255 characters.
void SoundHardware_PlayMusic(const std::string& file, bool loop) {
    if (!s_music.name.empty()) {
        s_music.name.clear();
        MusicPlayer_Stop();
    }
    s_music.name = file.substr(0, 255);
    MusicPlayer_Play(s_music.name.c_str(), loop);
}

std::unique_ptr<SSoundEffect> SoundHardware_Load(const uint8_t* data, size_t size, const std::string& name) {
    // A zero buffer, or an AL error pending after the load, yields null, so the handle gets no
    // effect.
    const int32_t buffer = ALUT_LoadWAVMemory(data, size);
    if (buffer == 0) {
        g_pDebugConsole->Output("error on loading sfx\n");
        return nullptr;
    }
    const int32_t error = alGetError();
    if (error != AL_NO_ERROR) {
        g_pDebugConsole->Output("AL error on load %08x(%d)\n", unsigned(error), error);
        return nullptr;
    }
    auto effect = std::make_unique<SSoundEffect>();
    effect->buffer = buffer;
    // All four sources are bound to the one buffer.
    alGenSources(4, effect->sources);
    CheckAL();
    for (int32_t source : effect->sources) {
        alSourcei(source, AL_BUFFER, buffer);
        CheckAL();
    }
    alBufferName(buffer, name.c_str());
    CheckAL();
    return effect;
}

// Converts milliseconds to ticks at the game speed timer's fps when that is enabled, otherwise the
// room speed, otherwise 30. Example: at 60 fps the divisor is 1000/60 = 16, so 500 ms gives 31
// steps; fading from 1 to 0 then steps by about -0.032 per tick. Steps are at least 1, so 0 ms
// sets the volume on the next tick. An fps below 1 counts as 1.
void SoundHardware_SetVolume(int32_t handle, int32_t milliseconds, double volume) {
    if (handle < 0 || handle >= int32_t(s_handles.size())) return;
    double fps = 30;
    if (Run_GameSpeed.enabled)
        fps = Run_GameSpeed.timer.GetFPS();
    else if (Room_Current)
        fps = Room_Current->m_speed;
    const int32_t divisor = std::max(int32_t(1000 / std::max(fps, 1.0)), 1);
    const int32_t steps = std::max(milliseconds / divisor, 1);
    SSoundHandle& h = s_handles[size_t(handle)];
    // Music handles fade the shared music volume, not an effect.
    if (h.kind == 1) {
        s_music.fadeSteps = steps;
        s_music.fadeStep = float((volume - s_music.current) / steps);
    } else if (h.effect) {
        h.effect->fadeSteps = steps;
        h.effect->fadeStep = float((volume - h.effect->volume) / steps);
    }
}

// Each call takes one fade step. Effect volume is clamped to 0..1, and only sources that are
// playing get the new gain; the others pick it up at their next play.
void SoundHardware_Tick() {
    if (Audio_Off || Audio_Suspended()) return;
    Audio_CheckALError("SoundHardware::Tick");
    for (SSoundHandle& h : s_handles) {
        SSoundEffect* e = h.effect.get();
        if (!h.inUse || !e || e->fadeSteps <= 0) continue;
        e->volume = std::clamp(e->volume + e->fadeStep, 0.0f, 1.0f);
        --e->fadeSteps;
        for (int32_t source : e->sources) {
            int32_t state = 0;
            alGetSourcei(source, AL_SOURCE_STATE, &state);
            if (state != AL_PLAYING) continue;
            alSourcef(source, AL_GAIN, s_masterVolume * e->volume);
            CheckAL();
        }
    }
    if (s_music.fadeSteps > 0) {
        s_music.current += s_music.fadeStep;
        --s_music.fadeSteps;
        MusicPlayer_SetVolume(s_music.current);
    }
    // The music player is updated on every tick, whether or not a fade is running.
    MusicPlayer_Update();
}

void SoundHardware_Init() {
    if (Audio_Off) return;
    // Player and music state are reset before the device opens, and the session category is set to
    // Ambient.
    MusicPlayer_Release();
    s_music = SMusic();
    MusicPlayer_SetVolume(1.0f);
    SoundHardware_SetSessionCategory(ESoundSessionCategory::Ambient);
    s_initialised = true;
    s_music.name.clear();
    s_deviceOpen = ALUT_Init(nullptr, nullptr);
    const int32_t error = alGetError();
    if (error != AL_NO_ERROR) g_pDebugConsole->Output("AL Error : %08x(%d)\n", unsigned(error), error);
}

void SoundHardware_Quit() {
    if (!s_initialised || Audio_Off) return;
    // The new audio system shuts down before the legacy sources go. Each source is detached from
    // its buffer before the sources and the buffer are deleted.
    Audio_Shutdown();
    for (SSoundHandle& h : s_handles)
        if (h.effect) {
            for (int32_t source : h.effect->sources) alSourcei(source, AL_BUFFER, 0);
            alDeleteSources(4, h.effect->sources);
            alDeleteBuffers(1, &h.effect->buffer);
        }
    // Every handle index becomes invalid.
    s_handles.clear();
    MusicPlayer_Release();
    if (s_deviceOpen) ALUT_Exit();
    s_deviceOpen = false;
    s_initialised = false;
}

// Every kind gets a handle, but only kinds 0 and 2 with data get an effect; the others stay music
// handles.
int32_t LoadFromMemory(const uint8_t* data, size_t size, int32_t kind, const std::string& name) {
    const int32_t handle = Sound_AllocHandle(kind);
    if ((kind == 0 || kind == 2) && data) s_handles[size_t(handle)].effect = SoundHardware_Load(data, size, name);
    return handle;
}

}  // namespace

// ---- CSound --------------------------------------------------------------------------------

CSound::CSound() = default;
CSound::~CSound() = default;

// Back to the unloaded state. handle -1 makes GetHandle prepare again, and audioIndex -1 means the
// sound has no wave entry.
void CSound::Clear() {
    kind = -1;
    extension.clear();
    fileName.clear();
    stream.reset();
    preload = true;
    effects = 0;
    volume = 1.0;
    pan = 0.0;
    handle = -1;
    waveData = nullptr;
    waveLimit = 0;
    audioIndex = -1;
}

bool CSound::LoadFromChunk(const SChunk& chunk, uint32_t reference) {
    Clear();
    Base_Reader r(chunk, "SOND");
    // A 36-byte entry holds the nine 32-bit fields read below. The strings are resolved after the
    // numbers, and r.Failed covers every read at once. Null strings become empty.
    if (!r.Entry(reference, 36)) return false;
    r.U32();  // the name: the table keeps it
    kind = r.I32();
    const uint32_t extensionRef = r.U32();
    const uint32_t fileRef = r.U32();
    effects = r.I32();
    volume = r.F32();
    pan = r.F32();
    preload = r.U32() != 0;
    audioIndex = r.I32();
    const char* ext = r.String(extensionRef);
    const char* file = r.String(fileRef);
    if (r.Failed()) return false;
    extension = ext ? ext : "";
    fileName = file ? file : "";
    return true;
}

// Example: "sfx/boom.wav" gives extension ".wav" (the dot included) and fileName "boom.wav".
// Returns true once the file exists, even if preparing afterwards yields no effect.
bool CSound::LoadFromFile(const char* file, int32_t newKind, bool newPreload) {
    Clear();
    if (!file || !LoadSave_FileExists(file)) return false;
    const std::string path = file;
    const size_t dot = path.rfind('.');
    extension = dot == std::string::npos ? "" : path.substr(dot);
    const size_t slash = path.find_last_of("/\\");
    fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    stream = std::make_unique<CStream>(0);
    stream->LoadFile(file, 0);
    kind = newKind;
    preload = newPreload;
    if (preload) Prepare();
    return true;
}

void CSound::Prepare() {
    // Matching is case-sensitive on an extension that begins with ".mp3". A non-zero kind takes
    // the music path with no effect.
    if (kind != 0 && extension.rfind(".mp3", 0) == 0) {
        handle = LoadFromMemory(nullptr, 0, kind, fileName);
        return;
    }
    if (kind == 3) {
        handle = Sound_AllocHandle(3);
        return;
    }
    // Wave data is a 4-byte size followed by the bytes, and the size is capped at the bytes left.
    // Example: a waveLimit of 100 with a stored size of 200 loads 96 bytes.
    if (waveData && waveLimit >= 4) {
        uint32_t size = 0;
        memcpy(&size, waveData, 4);
        handle = LoadFromMemory(waveData + 4, std::min(size, waveLimit - 4), kind, fileName);
    } else if (stream) {
        // A file sound gets an effect whatever its kind.
        handle = Sound_AllocHandle(kind);
        s_handles[size_t(handle)].effect =
            SoundHardware_Load(stream->GetData(), size_t(std::max<int64_t>(stream->GetSize(), 0)), fileName);
    } else {
        // With no data at all the handle stays -1, so GetHandle tries again later.
        return;
    }
    // A time of 0 is one step, so the sound's volume takes effect on the next tick.
    Sound_SetVolume(handle, 0, volume);
}

void CSound::PrepareIfPreload() {
    if (preload) Prepare();
}

// Prepares lazily for sounds that were not preloaded.
int32_t CSound::GetHandle() {
    if (handle < 0) Prepare();
    return handle;
}

// ---- the table -----------------------------------------------------------------------------

void Sound_Free() {
    s_sounds.clear();
    s_names.clear();
}

// The table is sized to the list count. A zero reference or a damaged entry leaves a null slot.
// The name is read separately from the entry's first field. Returns false only when the count
// cannot be read.
bool Sound_Init(const SChunk& chunk) {
    g_pDebugConsole->Output("Sound_Init()\n");
    Sound_Free();
    Base_Reader r(chunk, "SOND");
    uint32_t count = 0;
    if (!r.ListCount(count)) {
        r.Report();
        return false;
    }
    s_sounds.resize(count);
    s_names.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t reference = r.U32();
        if (!reference) continue;
        auto sound = std::make_unique<CSound>();
        if (!sound->LoadFromChunk(chunk, reference)) continue;  // a damaged entry leaves its slot empty
        Base_Reader e(chunk, "SOND");
        if (e.Entry(reference, 4)) {
            const char* name = e.String(e.U32());
            if (!e.Failed() && name) s_names[i] = name;
        }
        s_sounds[i] = std::move(sound);
    }
    return true;
}

// Must run after Sound_Init. The chunk holds a count, then that many absolute archive offsets,
// each pointing at size-prefixed data; a count whose table would overrun the chunk becomes 0.
// Every sound's wave data is reset first. Example: chunk offset 1000, length 500, entry at 1200
// with size 100; 100 fits in 1500-1200-4 = 296, so waveLimit is 300.
bool Wave_Init(const SChunk& chunk) {
    g_pDebugConsole->Output("Wave_Init()\n");
    const SArchive& a = *chunk.archive;
    const uint64_t start = chunk.offset, end = uint64_t(chunk.offset) + chunk.length;
    uint32_t count = 0;
    if (chunk.length >= 4) memcpy(&count, a.data + start, 4);
    if (start + 4 + uint64_t(count) * 4 > end) count = 0;
    for (auto& sound : s_sounds) {
        if (!sound) continue;
        sound->waveData = nullptr;
        sound->waveLimit = 0;
        if (sound->audioIndex < 0 || uint32_t(sound->audioIndex) >= count) continue;
        uint32_t offset = 0;
        memcpy(&offset, a.data + start + 4 + size_t(sound->audioIndex) * 4, 4);
        // Offsets before the chunk, or too near its end for the size word, are rejected.
        if (offset == 0 || offset < start || uint64_t(offset) + 4 > end) continue;
        uint32_t size = 0;
        memcpy(&size, a.data + offset, 4);
        if (size > end - offset - 4) continue;
        sound->waveData = a.data + offset;
        sound->waveLimit = uint32_t(end - offset);
    }
    return true;
}

int32_t Sound_Number() { return int32_t(s_sounds.size()); }
// False for deleted slots and for slots whose load failed.
bool Sound_Exists(int32_t index) { return index >= 0 && index < Sound_Number() && s_sounds[size_t(index)]; }
CSound* Sound_Get(int32_t index) { return Sound_Exists(index) ? s_sounds[size_t(index)].get() : nullptr; }

// Empty slots read as "<undefined>".
const char* Sound_GetName(int32_t index) {
    return Sound_Exists(index) ? s_names[size_t(index)].c_str() : "<undefined>";
}

// Linear and case-sensitive; the first live slot with the name wins.
int32_t Sound_Find(const char* name) {
    if (!name) return -1;
    for (size_t i = 0; i < s_sounds.size(); ++i)
        if (s_sounds[i] && s_names[i] == name) return int32_t(i);
    return -1;
}

// A name and a slot are appended even on failure, so every call grows the table by one. A failure
// returns -1 and leaves an empty slot behind.
int32_t Sound_Add(const char* file, int32_t kind, bool preload) {
    const int32_t index = Sound_Number();
    s_names.push_back(file ? file : "");
    auto sound = std::make_unique<CSound>();
    const bool loaded = sound->LoadFromFile(file, kind, preload);
    s_sounds.push_back(loaded ? std::move(sound) : nullptr);
    return loaded ? index : -1;
}

// The slot takes the new CSound even when the load fails, so it still counts as existing.
int32_t Sound_Replace(int32_t index, const char* file, int32_t kind, bool preload) {
    if (index < 0 || index >= Sound_Number()) return 0;
    auto sound = std::make_unique<CSound>();
    const bool loaded = sound->LoadFromFile(file, kind, preload);
    s_sounds[size_t(index)] = std::move(sound);
    return loaded ? 1 : 0;
}

// Only empties the slot, so other indices keep their meaning.
int32_t Sound_Delete(int32_t index) {
    if (!Sound_Exists(index)) return 0;
    s_sounds[size_t(index)].reset();
    s_names[size_t(index)].clear();
    return 1;
}

// ---- middle layer --------------------------------------------------------------------------

int32_t Sound_AllocHandle(int32_t kind) {
    // Reuses the first slot not in use, otherwise appends one. Kind 3 is stored as 1, and any old
    // effect is dropped.
    size_t i = 0;
    while (i < s_handles.size() && s_handles[i].inUse) ++i;
    if (i == s_handles.size()) s_handles.emplace_back();
    s_handles[i].inUse = true;
    s_handles[i].kind = kind == 3 ? 1 : kind;
    s_handles[i].effect.reset();
    return int32_t(i);
}

void Sound_Play(const char* name, int32_t handle, bool loop) {
    if (Audio_Off) return;
    const std::string file = name ? name : "";
    // Example: "theme.mid" plays "theme.mp3". startedName keeps the name as given, so Sound_Stop
    // and Sound_IsPlaying match against it.
    if (EndsWith(file, ".mp3")) {
        s_music.startedName = file;
        SoundHardware_PlayMusic(file, loop);
    } else if (EndsWith(file, ".mid") || EndsWith(file, ".midi")) {
        s_music.startedName = file;
        SoundHardware_PlayMusic(file.substr(0, file.rfind('.')) + ".mp3", loop);
    } else {
        // Any other name plays the handle's effect.
        SoundHardware_Play(EffectOf(handle), loop);
    }
}

void Sound_Stop(const char* name, int32_t handle) {
    // Only an exact match with the started music name stops the music; any other name stops the
    // handle's effect.
    if (name && !s_music.startedName.empty() && s_music.startedName == name) {
        SoundHardware_StopMusic();
        s_music.startedName.clear();
        return;
    }
    SoundHardware_Stop(EffectOf(handle));
}

bool Sound_IsPlaying(const char* name, int32_t handle) {
    if (name && !s_music.startedName.empty() && s_music.startedName == name) return MusicPlayer_IsPlaying();
    return SoundHardware_Playing(EffectOf(handle));
}

void Sound_StopAll() {
    for (SSoundHandle& h : s_handles) SoundHardware_Stop(h.effect.get());
    SoundHardware_StopMusic();
}

void Sound_SetVolume(int32_t handle, int32_t milliseconds, double volume) {
    SoundHardware_SetVolume(handle, milliseconds, volume);
}

// The new value reaches sources only at their next play or fade step.
void Sound_SetGlobalVolume(double volume) { s_masterVolume = float(volume); }

int32_t SoundHardware_NextSource(int32_t handle) {
    const SSoundEffect* e = EffectOf(handle);
    return e ? e->next : -1;
}

int32_t SoundHardware_Source(int32_t handle, int32_t which) {
    const SSoundEffect* e = EffectOf(handle);
    // 0 for an unknown handle or a source index outside 0..3.
    return e && which >= 0 && which < 4 ? e->sources[which] : 0;
}

float SoundHardware_EffectVolume(int32_t handle) {
    const SSoundEffect* e = EffectOf(handle);
    return e ? e->volume : 0;
}

// ---- the device's life ---------------------------------------------------------------------

// Start-up of every run: the audio tables start empty with their first values.
void SoundSystem_Init() { Audio_StaticInit(); }
// Reads nothing.
void SoundHardware_ReadOptions(IniFile*, int) {}
void SoundHardware_PauseMusic() { MusicPlayer_Pause(); }
void SoundHardware_ResumeMusic() { MusicPlayer_Resume(); }

// This platform mixes every application's sound itself: the category is only
// recorded, for the debug console and whoever asks.
void SoundHardware_SetSessionCategory(ESoundSessionCategory category) {
    // Prints "none" for every category other than Ambient.
    s_sessionCategory = category;
    g_pDebugConsole->Output("Audio session category: %s\n", category == ESoundSessionCategory::Ambient ? "ambient" : "none");
}
ESoundSessionCategory SoundHardware_SessionCategory() { return s_sessionCategory; }

// Handles are cleared after the device opens. Audio_Init gets the handle table only when
// initialisation ran, which it does not when audio is off.
void Sound_PrepareDevice() {
    s_masterVolume = 1.0f;
    SoundHardware_Init();
    s_handles.clear();
    Audio_Init(s_initialised ? &s_handles : nullptr);
}

// Only preload sounds are prepared now; the rest are prepared at their first GetHandle.
void Sound_PrepareAll() {
    for (auto& sound : s_sounds)
        if (sound) sound->PrepareIfPreload();
}

void SoundTick() {
    if (Audio_Off) return;
    // The legacy tick runs only on an initialised device; Audio_Tick runs on every call.
    if (s_initialised) SoundHardware_Tick();
    Audio_Tick();
}

// Frees only the sound table; the device is closed by Sound_QuitDevice.
void Sound_Quit() { Sound_Free(); }

void Sound_QuitDevice() { SoundHardware_Quit(); }
