// Helpers that make string values and tracked copies of C texts.
#include "Code/Code_String.h"

#include <cstring>

#include "Code/Code_Array.h"
#include "Code/Code_Value.h"
#include "Platform/MemoryManager.h"

char* String_Dup(const char* text) {
    if (!text) return nullptr;
    size_t n = strlen(text) + 1;
    MemoryScope_Begin("string copy");
    char* copy = static_cast<char*>(MemoryManager::Alloc(n, __FILE__, __LINE__, false));
    MemoryScope_End();
    if (copy) memcpy(copy, text, n);
    return copy;
}

char* String_Concat(const char* a, const char* b) {
    if (!a) return String_Dup(b);
    if (!b) return String_Dup(a);
    size_t la = strlen(a);
    size_t lb = strlen(b);
    char* joined = static_cast<char*>(MemoryManager::Alloc(la + lb + 1, __FILE__, __LINE__, false));
    if (!joined) return nullptr;
    memcpy(joined, a, la);
    memcpy(joined + la, b, lb + 1);
    return joined;
}

size_t Text_LengthWithin(const char* bytes, size_t n) {
    const void* zero = memchr(bytes, 0, n);
    return zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : n;
}

void Array_FreeBlock(void* block) { MemoryManager::Free(block); }

void SValue::InitString(const char* text) {
    pString = new SRefString(text);
    kind = VALUE_STRING;
}

void SValue::SetString(const char* text) {
    // Made before the release: the text may belong to what this value holds.
    SRefString* record = new SRefString(text);
    if (NeedsFree()) Free();
    pString = record;
    flags = 0;
    kind = VALUE_STRING;
}

void SValue::SetStringRecord(SRefString* record) {
    // Raised before the release, in case this value holds the only reference.
    if (record) record->AddRef();
    if (NeedsFree()) Free();
    pString = record;
    flags = 0;
    kind = VALUE_STRING;
}
