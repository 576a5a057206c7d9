// The sprite store: every sprite of the game, indexed from 0, with its name and
// a name map for lookups by name.
#pragma once
#include <cstdint>

struct SChunk;
struct HTTP_REQ_CONTEXT;
class CSprite;

void Sprite_Init();
// Reads the SPRT chunk into an emptied store. A corrupt chunk loads nothing,
// reports on the debug console and answers false.
bool Sprite_Load(const SChunk& chunk);
void Sprite_InitTextures();
void Sprite_Free();
void Sprite_ShutdownHook();

bool Sprite_Exists(int index);
CSprite* Sprite_Get(int index);
const char* Sprite_GetName(int index);  // "<undefined>" for a missing sprite
int Sprite_Find(const char* name);      // exact name, or -1
int Sprite_Number();
int Sprite_CountUsed();

// Run-time sprites. File names are looked up in the save area, then the bundle;
// names beginning "http://" or "https://" are downloaded (the index is answered
// at once and the image-loaded event follows). A missing or undecodable file
// answers -1 (add) or 0 (replace) and leaves the store as it was.
int Sprite_Add(const char* name, int frames, bool precise, bool transparent, bool smooth, bool preload, int xorig, int yorig);
int Sprite_AddAlpha(const char* name, int frames, bool precise, bool preload, int xorig, int yorig);
int Sprite_AddFromPixels(const uint32_t* pixels, int width, int height, int frames, bool precise, bool smooth, int xorig, int yorig);
int Sprite_Replace(int index, const char* name, int frames, bool precise, bool transparent, bool smooth, bool preload, int xorig, int yorig);
int Sprite_ReplaceAlpha(int index, const char* name, int frames, bool precise, bool preload, int xorig, int yorig);
int Sprite_Delete(int index);
int Sprite_Duplicate(int index);
int Sprite_Assign(int target, int source);
int Sprite_CreateEmpty();

// Completion of a sprite download: builds the image-loaded event map and answers
// its Other-event subtype (60).
int32_t Sprite_AddCallback(HTTP_REQ_CONTEXT* job, void* download, int32_t* mapId);
void Sprite_AddCleanup(HTTP_REQ_CONTEXT* job, void* download);

// Set by the instance layer: marks the instances using a sprite for a bounding-
// box refresh after the sprite changed.
extern void (*g_pSpriteRefreshInstances)(int index);

// Set while the runner draws something placed in display space (the cursor):
// sprite draws skip view culling.
extern bool GR_SpriteCullBypass;
