// Degree and radian factors, single precision. Sprites, backgrounds, paths,
// masks and motion convert with kDegToRad; surfaces, matrices, the 3-D
// built-ins and drawn text with kDegToRadSurface, one float step smaller.
// Scripts see results computed with these exact factors.
#pragma once

constexpr float kDegToRad = 0.017453294f;
constexpr float kDegToRadSurface = 0.017453292f;
constexpr float kRadToDeg = 57.295776f;
