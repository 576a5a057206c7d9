// A number value's text without a block of its own, for readers that keep it
// elsewhere (the argument getters keep it in the temporary text arena).
#pragma once
#include <cstddef>

#include "Code/Code_Value.h"

// The text of a real, int32, int64 or bool value as the value text writes it
// (a fraction with two decimals, a whole number without any), into out, with
// its terminator; answers its length, or -1 for any other kind. out holds
// kNumberTextMax bytes: a whole real is written as a 64-bit integer (at most
// 20 characters), and a real with a fraction lies below 2^52, so it has at
// most 16 digits before its point.
constexpr size_t kNumberTextMax = 24;
int Value_NumberText(const SValue& value, char* out);
