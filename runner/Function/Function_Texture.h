// The texture query and texture state built-ins, and the mixed array helper of
// the graphics built-ins.
#pragma once

struct SValue;

void Texture_RegisterFunctions();

// Makes the value a new one-row array of n elements: texts[i] copied as a
// string when not null, else numbers[i].
void Graphics_MakeMixedArray(SValue& result, int n, const double* numbers, const char* const* texts);
