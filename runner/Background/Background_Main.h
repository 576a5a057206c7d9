// The background store: every background of the game, indexed from 0, with its name.
#pragma once
#include <cstdint>

struct SChunk;
struct HTTP_REQ_CONTEXT;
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

// A download's completion on the job list: loads the picture into the slot
// when the answer is a 200 with a body, and makes the image-loaded event's map
// (Other subtype 60) either way.
int32_t Background_HttpLoaded(HTTP_REQ_CONTEXT* job, void* record, int32_t* mapId);
void Background_HttpCleanup(HTTP_REQ_CONTEXT* job, void* record);
