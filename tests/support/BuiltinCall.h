// Calls a built-in by name through the call entry, as compiled code makes the
// call. A name the built-in table does not hold fails the test and calls
// nothing.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "Code/Code_Value.h"

class CInstance;

// Calls with argument values the caller keeps (arrays written in place stay
// visible), into a result the caller prepared; false when the name is unknown.
bool CallBuiltinInto(SValue& result, const char* name, std::vector<SValue>& values, CInstance* self = nullptr,
                     CInstance* other = nullptr);

// Calls with copies of the arguments and answers the result.
SValue CallBuiltinNamed(const char* name, std::vector<SValue> values, CInstance* self = nullptr, CInstance* other = nullptr);
inline SValue CallBuiltinNamed(const char* name, std::initializer_list<SValue> values = {}, CInstance* self = nullptr,
                               CInstance* other = nullptr) {
    return CallBuiltinNamed(name, std::vector<SValue>(values), self, other);
}

// The text of a string value ("" without text); a value of another kind fails the test.
std::string TextOf(const SValue& value);

// The real a built-in answers; NaN when it answers something else.
double CallReal(const char* name, std::initializer_list<SValue> values = {});
