// The path store: every path of the game, indexed from 0, with its name.
#pragma once

struct SChunk;
class CPath;

void Path_Init();
// Reads the PATH chunk into an emptied store. A corrupt chunk loads nothing,
// reports on the debug console and answers false.
bool Path_Load(const SChunk& chunk);
void Path_FreeAll();

int Path_Number();
bool Path_Exists(int index);
const char* Path_GetName(int index);  // "<undefined>" for a missing path
int Path_Find(const char* name);      // lowest index of that exact name, or -1
CPath* Path_Get(int index);
int Path_CountLoaded();
int Path_Capacity();

int Path_Add();
int Path_Delete(int index);
int Path_Duplicate(int index);
int Path_Assign(int target, int source);
