// Global built-in variables: the arguments of the running script level.
#pragma once
#include <cstdint>

#include "Code/Code_Call.h"  // the argument array and count of the running script level
