// Sound effects synthesised from the voice their manifest line gives.
#pragma once
#include <cstdint>
#include <vector>

#include "Manifest.h"

namespace gamegen {

constexpr int kEffectRate = 44100;

// The effect's samples at kEffectRate, mono, full scale ±1: its voice played
// `repeat` times over the sound's length; a silence entry is all zeros. Any
// noise comes from a seed of the name, so the same line gives the same sound.
std::vector<float> SynthesiseEffect(const SoundEntry& sound);

// The effect as a 16-bit mono WAV file.
std::vector<uint8_t> MakeEffectWav(const SoundEntry& sound);

}  // namespace gamegen
