// Comma-separated text files read into a new ds_grid of string cells.
#pragma once
#include <cstdint>

// Reads the file (save area, else bundle) into a new grid as wide as its first
// line has fields and as high as it has lines; -1 when the file is found
// nowhere, is empty or has no line, or when the grid would hold more than 64
// cells per byte of text or cannot be allocated (no grid is made then).
int32_t CSV_Load(const char* name);
// Stores field j of line i into cell (j, i) for the cells inside the grid;
// false for a missing line table or a bad grid id. Lines are NUL-terminated.
bool CSV_FillGrid(char** lines, int lineCount, int32_t gridId);
