// The archive's table of localised texts (LANG): entry keys and, per language,
// its name, region and one text per key. The texts stay inside the archive.
#pragma once
#include <cstdint>

struct SChunk;

// Reads the chunk, replacing the tables, and selects the first language. A chunk
// without languages or without entries leaves both counts 0 and no language
// selected. A corrupt chunk leaves the tables empty and answers false.
bool Language_Load(const SChunk& chunk);
// Frees the tables; no language is selected afterwards.
void Language_Free();

int32_t Language_Count();
int32_t Language_EntryCount();
int32_t Language_Current();  // -1 when none
// Null for an index out of range or a text the archive left out (offset 0).
const char* Language_GetKey(int32_t entry);
const char* Language_GetName(int32_t language);
const char* Language_GetRegion(int32_t language);
const char* Language_GetText(int32_t language, int32_t entry);
