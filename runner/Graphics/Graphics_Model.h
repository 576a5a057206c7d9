// 3-D models: lists of recorded drawing calls, replayed once per texture into
// a recorder whose triangles live in static GL buffers, and their text format.
#pragma once
#include <cstddef>
#include <cstdint>

int Model_Create();
bool Model_Exists(int index);
void Model_Destroy(int index);
void Model_Clear(int index);
// kind 0..15 with slots 1..10 (integer slots given as their value).
void Model_AddItem(int index, int kind, const double* slots, int n);
int Model_ItemCount(int index);
void Model_Draw(int index, int64_t texture, float x, float y, float z);
// From text bytes (a file or a buffer); false when the header did not match.
bool Model_LoadFromText(int index, const uint8_t* data, size_t size);
bool Model_LoadFromFile(int index, const char* path);
bool Model_SaveToFile(int index, const char* path);
void Model_FreeAll();
// Recorder lists of the node last built or drawn (tests): triangle, line and point counts.
void Model_LastNodeCounts(int* triangles, int* lines, int* points, int* gpuBuffers);
// The node's triangle (0), line (1) or point (2) list, null when there is no node.
const struct SVertexPosNormalColourTex* Model_LastNodeList(int which);
