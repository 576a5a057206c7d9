// Points, directions and vectors. Angles are degrees counter-clockwise on a
// screen whose y axis points down. Distances, directions and components are
// worked in single precision and widened to the real result, as the motion
// code that consumes them expects.
#include <cmath>

#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Function/Function_Math.h"
#include "Platform/Angle.h"

namespace {

// A component this little above a whole number is float noise and is dropped.
constexpr float kComponentSnap = 1e-4f;

float SnapComponent(float v) {
    float whole;
    const float part = std::modf(v, &whole);
    return std::fabs(part) < kComponentSnap ? whole : v;
}

float Length2(float x, float y) { return std::fmaf(y, y, x * x); }

}  // namespace

float point_direction_native(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    if (dx == 0.0f) {
        if (dy > 0.0f) return 270.0f;
        if (dy == 0.0f) return 0.0f;
        return 90.0f;  // also a NaN dy
    }
    const float a = atan2f(dy, dx) * kRadToDeg;
    // Screen y points down, so the mathematical angle is negated.
    return a > 0.0f ? 360.0f - a : -0.0f - a;
}

float lengthdir_x_native(float length, float direction) {
    return SnapComponent(cosf(direction * kDegToRad) * length);
}

float lengthdir_y_native(float length, float direction) {
    return SnapComponent(length * sinf(direction * -kDegToRad));
}

void F_point_distance(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const float x2 = KLGF(args, 2), x1 = KLGF(args, 0);
    const float y2 = KLGF(args, 3), y1 = KLGF(args, 1);
    result.SetReal(sqrtf(Length2(x2 - x1, y2 - y1)));
}

void F_point_distance_3d(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const float x2 = KLGF(args, 3), x1 = KLGF(args, 0);
    const float y2 = KLGF(args, 4), y1 = KLGF(args, 1);
    const float z2 = KLGF(args, 5), z1 = KLGF(args, 2);
    const float dz = z2 - z1;
    result.SetReal(sqrtf(std::fmaf(dz, dz, Length2(x2 - x1, y2 - y1))));
}

void F_point_direction(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const float x1 = KLGF(args, 0), y1 = KLGF(args, 1);
    const float x2 = KLGF(args, 2), y2 = KLGF(args, 3);
    result.SetReal(point_direction_native(x1, y1, x2, y2));
}

void F_lengthdir_x(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const float length = KLGF(args, 0);
    result.SetReal(lengthdir_x_native(length, KLGF(args, 1)));
}

void F_lengthdir_y(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const float length = KLGF(args, 0);
    result.SetReal(lengthdir_y_native(length, KLGF(args, 1)));
}

void F_angle_difference(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const float a = KLGF(args, 0);
    const float b = KLGF(args, 1);
    // Into [-180, 180): the shorter way round, exactly opposite gives -180.
    result.SetReal(fmodf(fmodf(a - b, 360.0f) + 540.0f, 360.0f) - 180.0f);
}

void F_dot_product(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const double x1 = KLGR(args, 0), y1 = KLGR(args, 1);
    const double x2 = KLGR(args, 2), y2 = KLGR(args, 3);
    result.SetReal(std::fma(y2, y1, x2 * x1));
}

void F_dot_product_3d(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const double x1 = KLGR(args, 0), y1 = KLGR(args, 1), z1 = KLGR(args, 2);
    const double x2 = KLGR(args, 3), y2 = KLGR(args, 4), z2 = KLGR(args, 5);
    result.SetReal(std::fma(z2, z1, std::fma(y2, y1, x2 * x1)));
}

// A zero-length vector gives NaN, as the quotient says.
void F_dot_product_normalised(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const float x1 = KLGF(args, 0), y1 = KLGF(args, 1);
    const float x2 = KLGF(args, 2), y2 = KLGF(args, 3);
    const float d = std::fmaf(y2, y1, x2 * x1);
    const float l2 = Length2(x2, y2);
    const float l1 = Length2(x1, y1);
    result.SetReal(d / sqrtf(l2 * l1));
}

void F_dot_product_3d_normalised(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const float x1 = KLGF(args, 0), y1 = KLGF(args, 1), z1 = KLGF(args, 2);
    const float x2 = KLGF(args, 3), y2 = KLGF(args, 4), z2 = KLGF(args, 5);
    const float d = std::fmaf(z2, z1, std::fmaf(y2, y1, x2 * x1));
    const float l2 = std::fmaf(z2, z2, Length2(x2, y2));
    const float l1 = std::fmaf(z1, z1, Length2(x1, y1));
    result.SetReal(d / sqrtf(l2 * l1));
}
