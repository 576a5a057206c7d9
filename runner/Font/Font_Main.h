// The font store: every font of the game, indexed from 0, with its name; and the
// process's FreeType library.
#pragma once

struct SChunk;
class CFont;
struct FT_LibraryRec_;

// The process-wide FreeType library, started on first use and kept until the
// process ends; null when FreeType failed to start.
FT_LibraryRec_* Font_FreeTypeLibrary();

void Font_Init();
// Reads the FONT chunk into an emptied store. A corrupt chunk loads nothing,
// reports on the debug console and answers false.
bool Font_Load(const SChunk& chunk);
void Font_FreeAll();

int Font_Number();
int Font_Capacity();
bool Font_Exists(int index);
const char* Font_GetName(int index);  // "<undefined>" for a missing font
int Font_Find(const char* name);      // lowest index of that exact name, or -1
CFont* Font_Get(int index);
int Font_CountLoaded();

// A font that cannot be built (missing file) still takes its slot.
int Font_Add(const char* fileName, bool bold, bool italic, int first, int last, float size);
int Font_AddSprite(int sprite, int first, bool proportional, int separation);
int Font_AddSpriteExt(int sprite, const char* map, bool proportional, int separation);
int Font_ReplaceSprite(int index, int sprite, int first, bool proportional, int separation);
int Font_ReplaceSpriteExt(int index, int sprite, const char* map, bool proportional, int separation);
int Font_Delete(int index);
