// Motion-planning grids: rectangles of equal cells over room coordinates, 0
// free and -1 blocked, kept in one slot table, and the breadth-first path
// search over a grid's own cells. Bad grid indices are silent no-ops.
#pragma once
#include <cstdint>

class CInstance;

class CMotionGrid {
public:
    virtual ~CMotionGrid();
    int32_t left = 0, top = 0;
    int32_t cellWidth = 0, cellHeight = 0;
    int32_t hcells = 0, vcells = 0;
    int32_t* cells = nullptr;  // column h, row v at h * vcells + v
    int32_t cellCount = 0;
};

int32_t MotionGrid_Create(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth, int32_t cellHeight);
void MotionGrid_Destroy(int32_t id);
void MotionGrid_ClearAll(int32_t id);
void MotionGrid_ClearCell(int32_t id, int32_t h, int32_t v);
void MotionGrid_AddCell(int32_t id, int32_t h, int32_t v);
// -1 outside the grid or for a bad index.
int32_t MotionGrid_GetCell(int32_t id, int32_t h, int32_t v);
void MotionGrid_ClearRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void MotionGrid_AddRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Blocks the cells the instance covers: with precise testing those its mask
// meets, else its whole bounding-box block (but see the skeleton rule).
void MotionGrid_AddInstances(int32_t id, CInstance* instance, bool precise);
// True when a path was found and written (from the exact start through cell
// centres to the exact goal); a failed search leaves the path as it was.
bool MotionGrid_Path(int32_t id, int32_t path, int32_t xStart, int32_t yStart, int32_t xGoal, int32_t yGoal, bool diagonal);
void MotionGrid_Draw(int32_t id);
void MotionGrid_ToDsGrid(int32_t id, int32_t dsGrid);
int32_t MotionGrid_Count();
void MotionGrid_DestroyAll();
