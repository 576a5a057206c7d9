// The twelve ready-made effects (explosion ... snow) in three sizes. They keep
// two particle systems of their own, one drawn below the instances and one
// above, and 38 particle types from the ordinary type table, made on first use.
#pragma once
#include <cstdint>

void ParticleEffect_Create(bool below, int32_t kind, int32_t size, uint32_t colour, float x, float y);
// Removes every particle of both effect systems.
void ParticleEffect_Clear();
// The effect types are no longer known to exist (the type table is being freed).
void ParticleEffect_Forget();
// The per-step factor for the current frame rates (1 at 30 frames a second or less).
float ParticleEffect_TimeFactor();
