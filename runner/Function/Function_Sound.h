// The sound group of built-ins: the legacy sound_* names, the CD and MCI names
// and the audio_* names of the audio system.
#pragma once

// Registers the 137 names, in that order.
void Sound_RegisterFunctions();
// Posts the system event telling the game that audio is available.
void Audio_PostSystemStatus();
