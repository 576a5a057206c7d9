// Boolean and Number called as functions with their prototype methods, and the
// functions of the Math object.
#pragma once

#include "Code/Code_Value.h"

class CInstance;

#define JS_NUMBER_ROUTINE(name) void name(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args)

JS_NUMBER_ROUTINE(JS_Boolean_Call);
JS_NUMBER_ROUTINE(JS_Boolean_toString);
JS_NUMBER_ROUTINE(JS_Boolean_valueOf);

JS_NUMBER_ROUTINE(JS_Number_Call);
JS_NUMBER_ROUTINE(JS_Number_toString);
JS_NUMBER_ROUTINE(JS_Number_toLocaleString);
JS_NUMBER_ROUTINE(JS_Number_valueOf);
JS_NUMBER_ROUTINE(JS_Number_toFixed);
JS_NUMBER_ROUTINE(JS_Number_toExponential);
JS_NUMBER_ROUTINE(JS_Number_toPrecision);

JS_NUMBER_ROUTINE(JS_Math_abs);
JS_NUMBER_ROUTINE(JS_Math_acos);
JS_NUMBER_ROUTINE(JS_Math_asin);
JS_NUMBER_ROUTINE(JS_Math_atan);
JS_NUMBER_ROUTINE(JS_Math_atan2);
JS_NUMBER_ROUTINE(JS_Math_ceil);
JS_NUMBER_ROUTINE(JS_Math_cos);
JS_NUMBER_ROUTINE(JS_Math_exp);
JS_NUMBER_ROUTINE(JS_Math_floor);
JS_NUMBER_ROUTINE(JS_Math_log);
JS_NUMBER_ROUTINE(JS_Math_max);
JS_NUMBER_ROUTINE(JS_Math_min);
JS_NUMBER_ROUTINE(JS_Math_pow);
JS_NUMBER_ROUTINE(JS_Math_random);
JS_NUMBER_ROUTINE(JS_Math_round);
JS_NUMBER_ROUTINE(JS_Math_sin);
JS_NUMBER_ROUTINE(JS_Math_sqrt);
JS_NUMBER_ROUTINE(JS_Math_tan);

#undef JS_NUMBER_ROUTINE

// Math.round's rule: the nearest integer, halves to even; NaN, the infinities
// and magnitudes of 2^63 and more are already integers and come back unchanged.
double JS_Math_Round(double d);
// Math.pow's rule (the exponent's special cases first).
double JS_Math_Pow(double base, double exponent);
