// Global built-in variables: the arguments of the running script level.
#pragma once
#include <cstdint>

struct SValue;

// The argument array and count of the running script level, kept by the
// calling code (a call replaces them and a return restores them).
extern SValue* g_pCurrentArguments;
extern int g_CurrentArgumentCount;
