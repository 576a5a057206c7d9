// The legacy sound layer's music player: one music file at a time, decoded
// from MP3 here and streamed through an AL source of the player's own, whose
// queue the sound device's tick refills once a frame. It loops a given number
// of times, rewinds, pauses, resumes, has a volume and says whether it plays.
#pragma once
#include <cstdint>
#include <string>

// Where a music name is looked for: the bundle's "games" folder under the name
// in lower case; when no file is there, the lower-case name in the game file's
// folder (whether or not it exists).
std::string MusicPlayer_FindFile(const char* name);

// Plays the music name, looping forever with loop, once without. When that
// file is already open it is only rewound, its loops and volume set again (a
// playing file restarts, a paused one stays paused); any other file replaces
// it. A file that cannot be opened logs why and is forgotten.
void MusicPlayer_Play(const char* name, bool loop);
// Forgets the file: nothing more plays until the next MusicPlayer_Play.
void MusicPlayer_Stop();
void MusicPlayer_Pause();
// Plays again while a file is open (from the start when it had finished).
void MusicPlayer_Resume();
// The music volume, 0..1, for this file and the ones after it.
void MusicPlayer_SetVolume(float volume);
bool MusicPlayer_IsPlaying();
// Takes back what the source has played, queues newly decoded samples, and
// restarts a source that ran dry or notes the end of the music.
void MusicPlayer_Update();
// Forgets the file and gives back the source and its buffers; call it while
// the AL context they were made on is still current.
void MusicPlayer_Release();

// What the player holds, for the debug console and tests.
const std::string& MusicPlayer_OpenFile();  // "" when none
int32_t MusicPlayer_Source();               // 0 before the first file
float MusicPlayer_Volume();
