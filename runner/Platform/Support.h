// Small helpers of the platform layer.
#pragma once
#include <cstdint>

// The smallest power of two >= n for 1 <= n <= 2^31; 0 for 0 and above 2^31.
uint32_t NextPowerOfTwo(uint32_t n);

// A copy of the environment variable's value made with MemoryManager (free it
// with MemoryManager::Free), or null when the variable is not set.
char* Platform_GetEnv(const char* name);

// Capability test of the vertex-buffer copy path, which this platform never takes.
bool Support_ReturnFalse();
