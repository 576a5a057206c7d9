// ds_grid: two-dimensional tables of values addressed by pool id. Cell (x, y)
// is entry x + y * width; every scan runs column by column (x outside, y
// inside), so "the first cell" always means the first in that order.
#pragma once
#include <cstdint>
#include <string>

#include "Code/Code_Value.h"

// The one routine behind set, add and multiply everywhere on a grid.
enum class DsGridOp { Set, Add, Multiply };

// A clipped rectangle or the bounding box of a disk; empty when x0 > x1 or y0 > y1.
struct SDsGridArea {
    int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool disk = false;
    double cx = 0, cy = 0, r2 = 0;  // centre and squared radius of a disk
    bool Empty() const { return x0 > x1 || y0 > y1; }
    bool Contains(int32_t x, int32_t y) const;
};

class CDsGrid {
public:
    // Negative sizes are taken as 0.
    CDsGrid(int32_t width, int32_t height);
    ~CDsGrid();
    CDsGrid(const CDsGrid&) = delete;
    CDsGrid& operator=(const CDsGrid&) = delete;

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    bool Inside(int32_t x, int32_t y) const { return x >= 0 && x < m_width && y >= 0 && y < m_height; }
    // No bounds check: callers pass cells inside the grid.
    SValue& Cell(int32_t x, int32_t y) { return m_cells[x + y * m_width]; }
    const SValue& Cell(int32_t x, int32_t y) const { return m_cells[x + y * m_width]; }
    // Releases the cell's value and stores a copy (no bounds check).
    void SetCell(int32_t x, int32_t y, const SValue& value);

    // Rows and columns inside both sizes keep their cells; new cells are real 0.
    // Sizes above the cell limit become 0 x 0; false (the grid unchanged) when
    // the cells cannot be allocated.
    bool Resize(int32_t width, int32_t height);
    void Clear(const SValue& value);
    void Assign(const CDsGrid& source);
    // A rectangle clipped to the grid (corners in any order), or a disk.
    SDsGridArea Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    SDsGridArea Disk(double x, double y, double r) const;
    void Apply(DsGridOp op, const SDsGridArea& area, const SValue& operand);
    // A rectangle of source placed with its clipped top-left corner at (x, y);
    // source may be this grid.
    void ApplyGridRegion(DsGridOp op, const CDsGrid& source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         int32_t x, int32_t y);
    // The first equal cell of the area, false when none.
    bool FindValue(const SDsGridArea& area, const SValue& value, int32_t* x, int32_t* y) const;
    // Sum and count of the cells of kind exactly real (other cells skipped).
    double SumReals(const SDsGridArea& area, int32_t* count) const;
    // The first strictly largest (sign 1) or smallest (-1) cell, null for an
    // empty area; *mixed when the area held strings and other kinds.
    const SValue* Extreme(const SDsGridArea& area, int sign, bool* mixed) const;
    void Shuffle();
    // Reorders whole rows by the cells of the column; a column outside the
    // grid changes nothing.
    void Sort(int32_t column, bool ascending);
    std::string WriteToString() const;
    void ReadFromString(const char* text, bool legacy);

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_cellCount = 0;
    SValue* m_cells = nullptr;
};

// cell := cell op operand, with the string rules of the grid built-ins.
void DsGrid_ApplyOp(DsGridOp op, SValue& cell, const SValue& operand);

// A new grid of real 0 cells in the lowest free slot; answers its id.
int32_t DsGrid_Create(int32_t width, int32_t height);
// The grid of the id, null for a bad id (no message).
CDsGrid* DsGrid_Find(int32_t id);
// False for a bad id (no message).
bool DsGrid_Destroy(int32_t id);
int32_t DsGrid_CountLive();
CDsGrid** DsGrid_GetPool(int32_t* count);
void DsGrid_FreeAll();

// The runner's validation flag (starts on): it picks the routines behind
// ds_grid_set / ds_grid_get and enables the mixed-kind warnings.
bool DsGrid_Validating();
// Binds ds_grid_set / ds_grid_get to the validating routines when validate is
// set, else to the non-validating ones, and stores the flag.
void DsGrid_SelectAccessors(bool validate);
