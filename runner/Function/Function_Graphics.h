// Registration of the drawing built-ins, one routine per area.
#pragma once
#include <cstdint>

// The "Graphic.." group: every drawing built-in, in registration order.
void Graphics_RegisterFunctions();
void InitDisplayFunctions();
void InitSurfaceFunctions();
// The skeleton built-ins (Function_Skeleton).
void Skeleton_RegisterFunctions();

// surface_set_target for compiled callers: success as a truth value.
bool surface_set_target_native(int32_t id);
