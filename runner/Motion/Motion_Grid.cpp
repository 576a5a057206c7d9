/*
 * Keeps motion grids in a slot table that is grown with realloc and whose freed slots are reused,
 * and answers each grid's index as its id. Cells hold 0 for free and -1 for blocked. Blocking and
 * clearing go through room-to-cell conversions that truncate toward zero and clamp to the grid.
 * MotionGrid_Path runs a breadth-first search over one grid, using the file-wide s_queue. It
 * writes positive step counts into the free cells while it searches and resets them to 0
 * afterwards, so between calls the cells hold only 0 or -1.
 */
#include "Motion/Motion_Grid.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "Code/Code_Error.h"
#include "Code/Code_Value.h"
#include "Graphics/Graphics_Primitives.h"
#include "Object/Object_Instance.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_DsGrid.h"

// Frees the cell block that MemoryManager::Alloc gave MotionGrid_Create. Grids are deleted through
// MotionGrid_Destroy and MotionGrid_DestroyAll.
CMotionGrid::~CMotionGrid() { MemoryManager::Free(cells); }

namespace {

// A null entry is a free slot. s_gridSlots only grows, one slot at a time, until
// MotionGrid_DestroyAll resets it.
CMotionGrid** s_grids = nullptr;
int32_t s_gridSlots = 0;

// The search queue shared by every grid: a ring of cell numbers whose
// capacity is a power of two, made at the first search and kept.
struct SQueue {
    // Unsigned: a grid of more than 2^30 cells needs a capacity of 2^31.
    int32_t* items = nullptr;
    // Indexes wrap with & (capacity - 1), which is only correct because capacity stays a power of
    // two: 4096, 8192 and so on.
    uint32_t capacity = 0, head = 0, tail = 0, count = 0;

    void Reset() { head = tail = count = 0; }
    void Push(int32_t cell) {
        // When the ring is full its items are copied in order from head into the new array, so
        // head becomes 0 and tail becomes count. For example, head 4000 with count 4096 copies
        // items 4000..4095, then 0..3999, to positions 0..4095. The new array is allocated before
        // the old one is freed, so a failed allocation throws with the queue unchanged.
        if (count == capacity) {
            const uint32_t grown = capacity ? capacity * 2 : 4096;
            auto* items2 = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * size_t(grown)));
            if (!items2) throw std::bad_alloc();
            for (uint32_t i = 0; i < count; ++i) items2[i] = items[(head + i) & (capacity - 1)];
            std::free(items);
            items = items2;
            capacity = grown;
            head = 0;
            tail = count;
        }
        items[tail] = cell;
        tail = (tail + 1) & (capacity - 1);
        ++count;
    }
    // The caller must check count > 0 first; Pop itself does no check.
    int32_t Pop() {
        const int32_t cell = items[head];
        head = (head + 1) & (capacity - 1);
        --count;
        return cell;
    }
} s_queue;

// Null for an index out of range and for a slot whose grid was destroyed.
CMotionGrid* Grid(int32_t id) { return id >= 0 && id < s_gridSlots ? s_grids[id] : nullptr; }

// Truncating division; a zero divisor gives 0.
int32_t Div(int64_t a, int32_t b) { return b == 0 ? 0 : int32_t(std::clamp<int64_t>(a / b, INT32_MIN, INT32_MAX)); }

bool Inside(const CMotionGrid& g, int32_t h, int32_t v) { return h >= 0 && h < g.hcells && v >= 0 && v < g.vcells; }

// Cells are stored column by column. The product is taken in 64 bits so it cannot overflow before
// indexing.
int32_t& Cell(CMotionGrid& g, int32_t h, int32_t v) { return g.cells[int64_t(h) * g.vcells + v]; }

// Clamps to the grid. On an empty grid h2 becomes -1, so nothing is written.
void FillBlock(CMotionGrid& g, int32_t h1, int32_t h2, int32_t v1, int32_t v2, int32_t value) {
    h1 = std::max(h1, 0);
    v1 = std::max(v1, 0);
    h2 = std::min(h2, g.hcells - 1);
    v2 = std::min(v2, g.vcells - 1);
    for (int32_t h = h1; h <= h2; ++h)
        for (int32_t v = v1; v <= v2; ++v) Cell(g, h, v) = value;
}

// min and max sort the corners, so either corner order works. With left 0 and cellWidth 16, x from
// 40 to 10 covers columns 0 to 2.
void FillRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value) {
    CMotionGrid* g = Grid(id);
    if (!g) return;
    FillBlock(*g, Div(int64_t(std::min(x1, x2)) - g->left, g->cellWidth), Div(int64_t(std::max(x1, x2)) - g->left, g->cellWidth),
              Div(int64_t(std::min(y1, y2)) - g->top, g->cellHeight), Div(int64_t(std::max(y1, y2)) - g->top, g->cellHeight), value);
}

// The cell of a room point, false outside the grid.
bool CellOf(const CMotionGrid& g, int32_t x, int32_t y, int32_t& h, int32_t& v) {
    // Compared in 64 bits so the right and bottom edges cannot overflow. A cell size of zero or
    // below makes both ranges empty, so no point finds a cell.
    if (x < g.left || int64_t(x) >= g.left + int64_t(g.cellWidth) * g.hcells) return false;
    if (y < g.top || int64_t(y) >= g.top + int64_t(g.cellHeight) * g.vcells) return false;
    h = Div(int64_t(x) - g.left, g.cellWidth);
    v = Div(int64_t(y) - g.top, g.cellHeight);
    // Also false on a grid without cells, whose hcells and vcells are 0.
    return Inside(g, h, v);
}

// Outside the grid reads as -1, the blocked value, so the path trace-back never steps out of the
// grid.
int32_t ValueAt(CMotionGrid& g, int32_t h, int32_t v) { return Inside(g, h, v) ? Cell(g, h, v) : -1; }

}  // namespace

// Takes the first null slot, or else grows the table by one slot.
int32_t MotionGrid_Create(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth, int32_t cellHeight) {
    int32_t slot = 0;
    while (slot < s_gridSlots && s_grids[slot]) ++slot;
    if (slot == s_gridSlots) {
        // On failure realloc leaves the old table in place, so s_grids stays valid when bad_alloc
        // is thrown.
        auto** grown = static_cast<CMotionGrid**>(std::realloc(s_grids, sizeof(CMotionGrid*) * size_t(s_gridSlots + 1)));
        if (!grown) throw std::bad_alloc();
        s_grids = grown;
        s_grids[s_gridSlots++] = nullptr;
    }
    auto* g = new CMotionGrid();
    g->left = left;
    g->top = top;
    g->cellWidth = cellWidth;
    g->cellHeight = cellHeight;
    // Zero or negative counts make an empty grid (no cells): every cell
    // operation then finds nothing inside it. Sizes of zero or below are kept;
    // the coordinate divisions answer 0 for a zero size.
    const int64_t count = hcells > 0 && vcells > 0 ? int64_t(hcells) * vcells : 0;
    // For example, 50000 by 50000 cells gives 2.5e9, which is past INT32_MAX. The size is reported
    // and the grid gets no cells.
    if (count > INT32_MAX) {
        MemoryManager::ReportFailure(size_t(count) * sizeof(int32_t));
    } else if (count > 0) {
        g->cells = static_cast<int32_t*>(MemoryManager::Alloc(size_t(count) * sizeof(int32_t), __FILE__, __LINE__, true));
    }
    // The counts are set only when cells exist. This keeps Inside and cellCount from ever reaching
    // memory that was not allocated. A failed or refused allocation still takes a slot and answers
    // an id.
    if (g->cells) {
        g->hcells = hcells;
        g->vcells = vcells;
        g->cellCount = int32_t(count);
    }
    s_grids[slot] = g;
    return slot;
}

void MotionGrid_Destroy(int32_t id) {
    if (CMotionGrid* g = Grid(id)) {
        delete g;
        // Clearing the slot lets MotionGrid_Create reuse this id.
        s_grids[id] = nullptr;
    }
}

void MotionGrid_DestroyAll() {
    for (int32_t i = 0; i < s_gridSlots; ++i) delete s_grids[i];
    std::free(s_grids);
    s_grids = nullptr;
    s_gridSlots = 0;
}

int32_t MotionGrid_Count() {
    int32_t n = 0;
    for (int32_t i = 0; i < s_gridSlots; ++i) n += s_grids[i] ? 1 : 0;
    return n;
}

void MotionGrid_ClearAll(int32_t id) {
    // On a grid without cells the range is empty, so nothing is written.
    if (CMotionGrid* g = Grid(id)) std::fill(g->cells, g->cells + g->cellCount, 0);
}

void MotionGrid_ClearCell(int32_t id, int32_t h, int32_t v) {
    CMotionGrid* g = Grid(id);
    if (g && Inside(*g, h, v)) Cell(*g, h, v) = 0;
}

void MotionGrid_AddCell(int32_t id, int32_t h, int32_t v) {
    CMotionGrid* g = Grid(id);
    if (g && Inside(*g, h, v)) Cell(*g, h, v) = -1;
}

int32_t MotionGrid_GetCell(int32_t id, int32_t h, int32_t v) {
    CMotionGrid* g = Grid(id);
    return g ? ValueAt(*g, h, v) : -1;
}

void MotionGrid_ClearRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2) { FillRectangle(id, x1, y1, x2, y2, 0); }
void MotionGrid_AddRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2) { FillRectangle(id, x1, y1, x2, y2, -1); }

void MotionGrid_AddInstances(int32_t id, CInstance* instance, bool precise) {
    CMotionGrid* g = Grid(id);
    if (!g || !instance) return;
    // Without precise testing the whole bounding-box block is blocked, but for
    // an instance drawn by a skeleton sprite (kind 2) that has no mask sprite
    // of its own: its box says little about where it is, so its cells are
    // tested as with precise testing.
    if (!precise) {
        // The sprite is looked up only when the instance has no mask of its own (maskIndex below
        // 0).
        const CSprite* sprite = instance->maskIndex < 0 ? Sprite_Get(instance->spriteIndex) : nullptr;
        precise = sprite && sprite->m_kind == SPRITE_SKELETON;
    }
    const SBoundingBox& b = instance->GetBoundingBox();
    // The box edges are turned into cells by truncating division, then clamped to the grid.
    const int32_t h1 = std::max(0, Div(int64_t(b.left) - g->left, g->cellWidth));
    const int32_t h2 = std::min(g->hcells - 1, Div(int64_t(b.right) - g->left, g->cellWidth));
    const int32_t v1 = std::max(0, Div(int64_t(b.top) - g->top, g->cellHeight));
    const int32_t v2 = std::min(g->vcells - 1, Div(int64_t(b.bottom) - g->top, g->cellHeight));
    for (int32_t h = h1; h <= h2; ++h)
        for (int32_t v = v1; v <= v2; ++v) {
            int32_t& cell = Cell(*g, h, v);
            if (!precise) {
                cell = -1;  // the whole bounding-box block
                continue;
            }
            // A cell that is already blocked skips the collision test.
            if (cell == -1) continue;
            // The cell's room rectangle, with inclusive right and bottom edges (hence the - 1).
            // With left 0 and width 32, column 2 spans 64 to 95.
            const float x1 = float(int64_t(g->left) + int64_t(h) * g->cellWidth), y1 = float(int64_t(g->top) + int64_t(v) * g->cellHeight);
            const float x2 = float(int64_t(g->left) + int64_t(h + 1) * g->cellWidth - 1);
            const float y2 = float(int64_t(g->top) + int64_t(v + 1) * g->cellHeight - 1);
            if (CInstance::CollisionRectangle(instance, true, x1, y1, x2, y2)) cell = -1;
        }
}

// The start and goal must fall inside the grid on cells that are not blocked. Otherwise the search
// answers false without touching the path.
bool MotionGrid_Path(int32_t id, int32_t pathIndex, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool diagonal) {
    CMotionGrid* gp = Grid(id);
    CPath* path = Path_Get(pathIndex);
    if (!gp || !path) return false;
    CMotionGrid& g = *gp;
    int32_t sh, sv, gh, gv;
    if (!CellOf(g, xs, ys, sh, sv) || Cell(g, sh, sv) < 0) return false;
    if (!CellOf(g, xg, yg, gh, gv) || Cell(g, gh, gv) < 0) return false;

    s_queue.Reset();
    // The start is marked 1 so that 0 keeps meaning free and unvisited. Each cell's value is then
    // one more than its steps from the start.
    Cell(g, sh, sv) = 1;
    s_queue.Push(sh * g.vcells + sv);
    bool found = false;
    // True only for a cell that is inside the grid, free and not yet visited.
    const auto freeAt = [&g](int32_t h, int32_t v) { return Inside(g, h, v) && Cell(g, h, v) == 0; };
    while (s_queue.count > 0) {
        const int32_t c = s_queue.Pop();
        // Turns the number back into a cell, undoing h * vcells + v.
        const int32_t h = c / g.vcells, v = c % g.vcells;
        if (h == gh && v == gv) {
            found = true;
            break;
        }
        // All eight flags are read before any take() marks a cell. Otherwise taking l would make a
        // later freeAt read it as visited and refuse the diagonals beside it.
        const bool l = freeAt(h - 1, v), r = freeAt(h + 1, v), u = freeAt(h, v - 1), d = freeAt(h, v + 1);
        const bool dl = freeAt(h - 1, v + 1), ul = freeAt(h - 1, v - 1), dr = freeAt(h + 1, v + 1), ur = freeAt(h + 1, v - 1);
        // Cells are labelled when they are queued, so each cell is queued at most once and the
        // queue never holds more than cellCount items.
        const int32_t w = Cell(g, h, v) + 1;
        const auto take = [&](int32_t nh, int32_t nv) {
            Cell(g, nh, nv) = w;
            s_queue.Push(nh * g.vcells + nv);
        };
        if (l) take(h - 1, v);
        if (r) take(h + 1, v);
        if (u) take(h, v - 1);
        if (d) take(h, v + 1);
        // A diagonal is taken only when both straight cells beside it are free, so the path never
        // cuts a blocked corner.
        if (diagonal) {
            if (dl && d && l) take(h - 1, v + 1);
            if (ul && u && l) take(h - 1, v - 1);
            if (dr && d && r) take(h + 1, v + 1);
            if (ur && u && r) take(h + 1, v - 1);
        }
    }
    if (found) {
        path->Clear();
        path->SetKind(0);
        path->SetClosed(false);
        path->AddPoint(float(xg), float(yg), 100.0f);
        int32_t h = gh, v = gv;
        // Walks back from the goal to a neighbour holding one less, trying straight neighbours
        // before diagonal ones. For example, a goal of 5 goes through 4, 3 and 2 to the start's 1.
        while (!(h == sh && v == sv)) {
            const int32_t want = Cell(g, h, v) - 1;
            static const int32_t straight[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
            static const int32_t diagonals[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
            bool moved = false;
            for (const auto& o : straight) {
                if (ValueAt(g, h + o[0], v + o[1]) == want) {
                    h += o[0];
                    v += o[1];
                    moved = true;
                    break;
                }
            }
            if (!moved && diagonal) {
                for (const auto& o : diagonals) {
                    if (ValueAt(g, h + o[0], v + o[1]) == want) {
                        h += o[0];
                        v += o[1];
                        moved = true;
                        break;
                    }
                }
            }
            // The start cell's centre is left out because the exact start point is added after the
            // loop.
            if (!moved || (h == sh && v == sv)) break;
            // A cell centre, using integer halving. With left 0 and width 32, column 2 gives 64 +
            // 16 = 80.
            path->AddPoint(float(int64_t(g.left) + int64_t(h) * g.cellWidth + g.cellWidth / 2),
                           float(int64_t(g.top) + int64_t(v) * g.cellHeight + g.cellHeight / 2), 100.0f);
        }
        path->AddPoint(float(xs), float(ys), 100.0f);
        // The points were gathered from goal to start, so reversing them makes the path run from
        // start to goal.
        path->Reverse();
    }
    // Resets the step counts to 0 whether or not a path was found. Blocked cells stay -1, leaving
    // the grid ready for the next search.
    for (int32_t i = 0; i < g.cellCount; ++i)
        if (g.cells[i] > 0) g.cells[i] = 0;
    return found;
}

void MotionGrid_Draw(int32_t id) {
    CMotionGrid* g = Grid(id);
    if (!g) return;
    for (int32_t h = 0; h < g->hcells; ++h)
        for (int32_t v = 0; v < g->vcells; ++v) {
            // Blocked and free cells are drawn in different colours, one rectangle per cell.
            const uint32_t c = Cell(*g, h, v) < 0 ? 0x0000FFu : 0x008000u;
            const float x1 = float(int64_t(g->left) + int64_t(h) * g->cellWidth), y1 = float(int64_t(g->top) + int64_t(v) * g->cellHeight);
            GR_Draw_RectangleColour(c, c, c, c, false, x1, y1, x1 + float(g->cellWidth), y1 + float(g->cellHeight));
        }
}

// The data-structure grid is found through its pool. It must have exactly hcells columns and
// vcells rows, and each cell value is written into it as a real.
void MotionGrid_ToDsGrid(int32_t id, int32_t dsGrid) {
    int32_t poolCount = 0;
    CDsGrid** pool = DsGrid_GetPool(&poolCount);
    CMotionGrid* g = Grid(id);
    CDsGrid* d = dsGrid >= 0 && dsGrid < poolCount && pool ? pool[dsGrid] : nullptr;
    if (!g || !d) {
        Code_Error_Report("Invalid source or destination grid", false);
        return;
    }
    if (d->Width() != g->hcells || d->Height() != g->vcells) {
        Code_Error_Report("Error, grid sizes do not match (mp_grid_to_ds_grid) ", false);
        return;
    }
    for (int32_t v = 0; v < g->vcells; ++v)
        for (int32_t h = 0; h < g->hcells; ++h) d->SetCell(h, v, SValue::Real(Cell(*g, h, v)));
}
