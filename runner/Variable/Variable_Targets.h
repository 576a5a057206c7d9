// The instance targets of variable access and of the built-ins that take one:
// the keywords, then object indexes (0 ... 99999) and instance ids (100000 on).
#pragma once
#include <cstdint>

constexpr int32_t TARGET_SELF = -1;
constexpr int32_t TARGET_OTHER = -2;
constexpr int32_t TARGET_ALL = -3;
constexpr int32_t TARGET_NOONE = -4;
constexpr int32_t TARGET_GLOBAL = -5;
constexpr int32_t TARGET_SELF_ALT = -6;
constexpr int32_t TARGET_LOCAL = -7;
constexpr int32_t TARGET_FIRST_INSTANCE_ID = 100000;
