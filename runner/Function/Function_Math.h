// The maths built-in group: random numbers, maths, type tests and arrays,
// strings, and points, directions and vectors. Every routine has the built-in
// shape of Code_Function.h and is named F_ + the built-in's name; the native
// twins take and return plain numbers for compiled code that calls them
// directly.
#pragma once
#include <cstdint>

class CInstance;
struct SValue;

// Registers the group's built-ins in the order scripts know them.
void InitMathFunctions();

#define VN_MATH_BUILTIN(name) void F_##name(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args)

// ---- events (Function_Event.cpp)
// event_inherited for compiled code: runs the parent's version of the running
// event (the nearest ancestor's when the parent has none) for self and other.
void event_inherited_native(CInstance* self, CInstance* other);

// ---- random numbers (Function_Math.cpp)
VN_MATH_BUILTIN(random);
VN_MATH_BUILTIN(random_range);
VN_MATH_BUILTIN(irandom);
VN_MATH_BUILTIN(irandom_range);
VN_MATH_BUILTIN(random_set_seed);
VN_MATH_BUILTIN(random_get_seed);
VN_MATH_BUILTIN(random_use_old_version);
VN_MATH_BUILTIN(randomize);  // also registered as randomise

double random_native(double n);
double random_range_native(double a, double b);
int64_t irandom_native(int64_t n);
int64_t irandom_range_native(int64_t a, int64_t b);

// ---- maths (Function_Math.cpp)
VN_MATH_BUILTIN(abs);
VN_MATH_BUILTIN(round);
VN_MATH_BUILTIN(floor);
VN_MATH_BUILTIN(ceil);
VN_MATH_BUILTIN(sign);
VN_MATH_BUILTIN(frac);
VN_MATH_BUILTIN(sqrt);
VN_MATH_BUILTIN(sqr);
VN_MATH_BUILTIN(exp);
VN_MATH_BUILTIN(ln);
VN_MATH_BUILTIN(log10);
VN_MATH_BUILTIN(log2);
VN_MATH_BUILTIN(power);
VN_MATH_BUILTIN(logn);
VN_MATH_BUILTIN(sin);
VN_MATH_BUILTIN(cos);
VN_MATH_BUILTIN(tan);
VN_MATH_BUILTIN(dsin);
VN_MATH_BUILTIN(dcos);
VN_MATH_BUILTIN(dtan);
VN_MATH_BUILTIN(arcsin);
VN_MATH_BUILTIN(arccos);
VN_MATH_BUILTIN(darcsin);
VN_MATH_BUILTIN(darccos);
VN_MATH_BUILTIN(arctan);
VN_MATH_BUILTIN(darctan);
VN_MATH_BUILTIN(arctan2);
VN_MATH_BUILTIN(darctan2);
VN_MATH_BUILTIN(degtorad);
VN_MATH_BUILTIN(radtodeg);
VN_MATH_BUILTIN(min);  // also min3
VN_MATH_BUILTIN(max);  // also max3
VN_MATH_BUILTIN(mean);
VN_MATH_BUILTIN(median);
VN_MATH_BUILTIN(choose);
VN_MATH_BUILTIN(clamp);
VN_MATH_BUILTIN(lerp);
VN_MATH_BUILTIN(real);
VN_MATH_BUILTIN(bool);
VN_MATH_BUILTIN(int64);
VN_MATH_BUILTIN(ptr);
VN_MATH_BUILTIN(math_set_epsilon);
VN_MATH_BUILTIN(math_get_epsilon);

double abs_native(double x);
double sign_native(double x);
double cos_native(double radians);
double degtorad_native(double degrees);
// Copies one of the argc values, picked at random, into result; 0 with none.
SValue& choose_native(SValue& result, int argc, SValue** values);

// ---- type tests and arrays (Function_Array.cpp)
VN_MATH_BUILTIN(is_real);
VN_MATH_BUILTIN(is_string);
VN_MATH_BUILTIN(is_array);
VN_MATH_BUILTIN(is_ptr);
VN_MATH_BUILTIN(is_vec3);
VN_MATH_BUILTIN(is_undefined);
VN_MATH_BUILTIN(is_int32);
VN_MATH_BUILTIN(is_vec4);
VN_MATH_BUILTIN(is_matrix);
VN_MATH_BUILTIN(is_int64);
VN_MATH_BUILTIN(is_bool);
VN_MATH_BUILTIN(is_nan);
VN_MATH_BUILTIN(is_infinity);
VN_MATH_BUILTIN(typeof);
VN_MATH_BUILTIN(array_length_1d);
VN_MATH_BUILTIN(array_length_2d);
VN_MATH_BUILTIN(array_height_2d);
VN_MATH_BUILTIN(array_get);
VN_MATH_BUILTIN(array_set);
VN_MATH_BUILTIN(array_set_pre);
VN_MATH_BUILTIN(array_set_post);
VN_MATH_BUILTIN(array_get_2D);
VN_MATH_BUILTIN(array_set_2D);
VN_MATH_BUILTIN(array_set_2D_pre);
VN_MATH_BUILTIN(array_set_2D_post);
VN_MATH_BUILTIN(array_equals);
VN_MATH_BUILTIN(array_create);
VN_MATH_BUILTIN(array_copy);

// ---- strings (Function_String.cpp)
VN_MATH_BUILTIN(string);
VN_MATH_BUILTIN(string_format);
VN_MATH_BUILTIN(chr);
VN_MATH_BUILTIN(ansi_char);
VN_MATH_BUILTIN(ord);
VN_MATH_BUILTIN(string_length);
VN_MATH_BUILTIN(string_byte_length);
VN_MATH_BUILTIN(string_pos);
VN_MATH_BUILTIN(string_copy);
VN_MATH_BUILTIN(string_char_at);
VN_MATH_BUILTIN(string_ord_at);
VN_MATH_BUILTIN(string_byte_at);
VN_MATH_BUILTIN(string_set_byte_at);
VN_MATH_BUILTIN(string_delete);
VN_MATH_BUILTIN(string_insert);
VN_MATH_BUILTIN(string_lower);
VN_MATH_BUILTIN(string_upper);
VN_MATH_BUILTIN(string_repeat);
VN_MATH_BUILTIN(string_letters);
VN_MATH_BUILTIN(string_digits);
VN_MATH_BUILTIN(string_lettersdigits);
VN_MATH_BUILTIN(string_replace);
VN_MATH_BUILTIN(string_replace_all);
VN_MATH_BUILTIN(string_count);
VN_MATH_BUILTIN(string_hash_to_newline);

// ---- points, directions and vectors (Function_Vector.cpp)
VN_MATH_BUILTIN(point_distance);
VN_MATH_BUILTIN(point_distance_3d);
VN_MATH_BUILTIN(point_direction);
VN_MATH_BUILTIN(lengthdir_x);
VN_MATH_BUILTIN(lengthdir_y);
VN_MATH_BUILTIN(angle_difference);
VN_MATH_BUILTIN(dot_product);
VN_MATH_BUILTIN(dot_product_3d);
VN_MATH_BUILTIN(dot_product_normalised);     // also dot_product_normalized
VN_MATH_BUILTIN(dot_product_3d_normalised);  // also dot_product_3d_normalized

// Degrees counter-clockwise with y pointing down: 0 right, 90 up.
float point_direction_native(float x1, float y1, float x2, float y2);
float lengthdir_x_native(float length, float direction);
float lengthdir_y_native(float length, float direction);
