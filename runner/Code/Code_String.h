// Tracked copies of C texts and small helpers of the string and array records.
#pragma once
#include <cstddef>

// Null stays null; else a tracked copy (length + 1 bytes). Free with Code_Free.
char* String_Dup(const char* text);
// a then b in a new tracked block; one side null gives String_Dup of the other;
// both null gives null.
char* String_Concat(const char* a, const char* b);
// Position of the first zero byte among the first n, or n when there is none.
size_t Text_LengthWithin(const char* bytes, size_t n);
// Frees a block of an array's storage.
void Array_FreeBlock(void* block);
