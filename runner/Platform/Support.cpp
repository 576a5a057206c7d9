/*
 * Rounds up to powers of two with the standard bit_ceil, refusing inputs whose result would not
 * fit in 32 bits, and copies environment values into MemoryManager allocations.
 */
#include "Platform/Support.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "Platform/MemoryManager.h"

uint32_t NextPowerOfTwo(uint32_t n) {
    if (n == 0 || n > 0x80000000u) return 0;
    return std::bit_ceil(n);
}

char* Platform_GetEnv(const char* name) {
    if (!name) return nullptr;
    const char* value = getenv(name);
    if (!value) return nullptr;
    size_t length = strlen(value) + 1;
    auto* copy = static_cast<char*>(VN_Alloc(length));
    if (copy) memcpy(copy, value, length);
    return copy;
}

bool Support_ReturnFalse() { return false; }
