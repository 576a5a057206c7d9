// Name hashing shared by the runner's name maps.
#pragma once
#include <cstdint>

// 32-bit MurmurHash3 (x86 variant, seed 0) over the text's bytes without the NUL;
// a null text hashes to 0.
uint32_t MurmurHash3_String(const char* text);
