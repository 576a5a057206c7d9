// The background store: every background of the game, indexed from 0, with its name.
#pragma once
#include <cstdint>

struct SChunk;
struct SHttpRequest;
class CBackground;

// Reads the BGND chunk into an emptied store. A corrupt chunk loads nothing,
// reports on the debug console and answers false.
bool Background_Load(const SChunk& chunk);
void Background_FreeAll();
void Background_Free();
void Background_InitTextures();

int Background_Number();
bool Background_Exists(int index);
const char* Background_GetName(int index);  // "<undefined>" for a missing background
int Background_Find(const char* name);      // lowest index of that exact name, or -1
CBackground* Background_Get(int index);

int Background_CreateNew();
// File names are looked up in the save area, then the bundle; "http://" and
// "https://" names are downloaded. A missing or undecodable file answers -1
// (add, no slot is added) or 0 (replace, the background stays as it was).
int Background_Add(const char* name, bool removeBack, bool smooth, bool preload);
int Background_AddAlpha(const char* name, bool preload);
int Background_Replace(int index, const char* name, bool removeBack, bool smooth, bool preload);
int Background_ReplaceAlpha(int index, const char* name, bool preload);
int Background_Delete(int index);
int Background_Duplicate(int index);
int Background_Assign(int target, int source);

int Background_HttpLoaded(const SHttpRequest& request, void* record, int* mapId);
void Background_HttpCleanup(void* record);
