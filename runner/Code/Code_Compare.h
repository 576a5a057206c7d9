// Ordering of two values of any kinds (Value_Compare is declared with SValue).
#pragma once
#include "Code/Code_Value.h"

// Comparison epsilon of the compiled operators: g_CompareEpsilon (1e-05 at start).
// Precision the data-structure containers pass when they compare cells (1e-08 at start).
extern double g_DsPrecision;
// Stores |precision|.
void DsPrecision_Set(double precision);
// Sets the compiled operators' epsilon (math_set_epsilon).
void Code_SetCompareEpsilon(double epsilon);
