// A number value's text without a block of its own, for readers that keep it
// elsewhere (the argument getters keep it in the temporary text arena).
#pragma once
#include <cstddef>

#include "Code/Code_Value.h"

// The text of a real, int32, int64 or bool value as the value text writes it
// (a fraction with two decimals, a whole number without any), into out;
// answers its length, or -1 for any other kind. kNumberTextSize holds the longest.
constexpr size_t kNumberTextSize = 400;
int Value_NumberText(const SValue& value, char (&out)[kNumberTextSize]);
