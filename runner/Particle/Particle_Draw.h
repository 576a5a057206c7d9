// Drawing particle systems, the fourteen shape images, the depth queries of
// rooms without layers, and the start-up and game-end of the particle area.
#pragma once
#include <cstdint>

#include "Graphics/Graphics_TPE.h"

constexpr int kParticleShapeCount = 14;

// Draws the particles of entries first, first + step, ... up to end (not
// drawn); step 1 or -1. Leaves the blend mode normal.
void ParticleSystem_Draw(int32_t ps, int32_t first, int32_t end, int32_t step);
// The whole system in its draw order, whatever its automatic draw.
void ParticleSystem_DrawIt(int32_t ps);
// A particle-system layer element: drawn when its automatic draw is on.
void ParticleSystem_DrawElement(int32_t ps);
// Rooms without layers: -1000000000 when no system is drawn automatically.
float ParticleSystem_MaxDepth();
float ParticleSystem_NextDepthBelow(float depth);
void ParticleSystem_DrawAtDepth(float depth);

// Picks, for each shape, the first embedded image whose name contains the
// shape's constant name ("pt_shape_pixel" ...); none when no name does.
void ParticleShapes_FindEmbedded();
// The embedded entry chosen for the shape, null when none.
const TPE* ParticleShapes_Embedded(int32_t shape);
// The fourteen shape textures from the runner's built-in images 1 to 14.
void ParticleShapes_CreateTextures();
int ParticleShapes_Texture(int32_t shape);  // -1 before creation

void Particles_Init();
void Particles_Shutdown();
