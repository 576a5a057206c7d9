// ds_grid containers (see Support_DsGrid.h).
#include "Support/Support_DsGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Compare.h"
#include "Platform/Random.h"
#include "Support/Support_Ds.h"

namespace {

CDsPool<CDsGrid>& Pool() {
    // Kept for the life of the process, as the other container pools.
    static auto* pool = new CDsPool<CDsGrid>;
    return *pool;
}

int32_t Compare(const SValue& a, const SValue& b) { return Value_Compare(a, b, 0, g_DsPrecision); }

// A plain string: the whole kind word is the string kind.
bool IsString(const SValue& v) { return v.kind == VALUE_STRING; }

// Cells beyond this many are refused (sizes come from scripts and texts).
constexpr int64_t kMaxCells = int64_t(1) << 28;

// The product is taken in 64 bits so that no script size can wrap. For example, 20000 x 20000 is
// 400,000,000, which is above 2^28 (268,435,456), so the answer is -1.
int32_t CellCount(int32_t width, int32_t height) {
    const int64_t n = int64_t(width) * height;
    return n > kMaxCells ? -1 : static_cast<int32_t>(n);
}

}  // namespace

// A rectangle contains every cell of its box; only a disk tests the cell against the centre and
// the squared radius.
bool SDsGridArea::Contains(int32_t x, int32_t y) const {
    if (!disk) return true;
    // The x term is rounded on its own, the y term joins it in one fused step.
    const double dx2 = (x - cx) * (x - cx);
    return std::fma(y - cy, y - cy, dx2) <= r2;
}

// When even the requested size cannot be allocated, the grid falls back to 0 x 0, which needs no
// cells, so construction always ends with a consistent grid.
CDsGrid::CDsGrid(int32_t width, int32_t height) {
    if (!Resize(width, height)) Resize(0, 0);
}

CDsGrid::~CDsGrid() { DsStorage_Free(m_cells, m_cellCount); }

void CDsGrid::SetCell(int32_t x, int32_t y, const SValue& value) { Cell(x, y) = value; }

bool CDsGrid::Resize(int32_t width, int32_t height) {
    // A zero width or height keeps the other size but owns no cells. For example, Resize(0, 5)
    // stores a 0 x 5 grid with no storage.
    width = std::max(width, 0);
    height = std::max(height, 0);
    int32_t count = CellCount(width, height);
    if (count < 0) width = height = count = 0;
    if (width == 0 || height == 0) count = 0;
    SValue* cells = nullptr;
    int32_t capacity = 0;
    // The new block is built beside the old one, so a failed allocation returns before anything
    // changes.
    if (!DsStorage_TryResize(cells, capacity, count)) return false;
    const int32_t keepW = std::min(width, m_width);
    const int32_t keepH = std::min(height, m_height);
    for (int32_t x = 0; x < keepW; ++x)
        for (int32_t y = 0; y < keepH; ++y) cells[x + y * width] = Cell(x, y);
    DsStorage_Free(m_cells, m_cellCount);
    m_cells = cells;
    m_cellCount = capacity;
    m_width = width;
    m_height = height;
    return true;
}

void CDsGrid::Clear(const SValue& value) {
    const SValue operand = value;  // value may be one of the cells
    // Every owned cell is covered, so the loop runs over the cell count rather than over width and
    // height.
    for (int32_t i = 0; i < m_cellCount; ++i) m_cells[i] = operand;
}

void CDsGrid::Assign(const CDsGrid& source) {
    if (&source == this) return;
    DsStorage_Free(m_cells, m_cellCount);
    DsStorage_Resize(m_cells, m_cellCount, source.m_cellCount);
    // The copy is made slot by slot into freshly zeroed storage sized to the source, and width and
    // height follow afterwards.
    for (int32_t i = 0; i < m_cellCount; ++i) m_cells[i] = source.m_cells[i];
    m_width = source.m_width;
    m_height = source.m_height;
}

// Corners may come in any order. On a 10 x 5 grid, Rectangle(12, -3, 4, 2) clips to x 4..9 and y
// 0..2.
SDsGridArea CDsGrid::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    SDsGridArea a;
    a.x0 = std::max(std::min(x1, x2), 0);
    a.x1 = std::min(std::max(x1, x2), m_width - 1);
    a.y0 = std::max(std::min(y1, y2), 0);
    a.y1 = std::min(std::max(y1, y2), m_height - 1);
    // A grid with no cells (one zero size) must give an empty area even when the clipped bounds
    // look valid.
    if (!m_cellCount) a.x1 = -1;
    return a;
}

// On a 10 x 10 grid, Disk(2.5, 3, 1.5) gives the box x 1..4, y 1..5. Cell (1, 3) lies at distance
// 1.5 and is kept, since 2.25 <= 2.25. A negative radius flips the floor and ceil bounds, so the
// area is empty.
SDsGridArea CDsGrid::Disk(double x, double y, double r) const {
    SDsGridArea a;
    a.disk = true;
    a.cx = x;
    a.cy = y;
    a.r2 = r * r;
    // Bounds as reals first, then truncated (a NaN centre or radius gives nothing).
    const double x0 = std::max(std::floor(x - r), 0.0), x1 = std::min(std::ceil(x + r), double(m_width - 1));
    const double y0 = std::max(std::floor(y - r), 0.0), y1 = std::min(std::ceil(y + r), double(m_height - 1));
    if (!(x0 <= x1) || !(y0 <= y1) || !m_cellCount) return a;
    a.x0 = static_cast<int32_t>(x0);
    a.x1 = static_cast<int32_t>(x1);
    a.y0 = static_cast<int32_t>(y0);
    a.y1 = static_cast<int32_t>(y1);
    return a;
}

void CDsGrid::Apply(DsGridOp op, const SDsGridArea& area, const SValue& operand) {
    if (area.Empty()) return;
    const SValue value = operand;  // the operand may be one of the cells
    for (int32_t x = area.x0; x <= area.x1; ++x)
        for (int32_t y = area.y0; y <= area.y1; ++y)
            if (area.Contains(x, y)) DsGrid_ApplyOp(op, Cell(x, y), value);
}

void CDsGrid::ApplyGridRegion(DsGridOp op, const CDsGrid& source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                              int32_t x, int32_t y) {
    const SDsGridArea from = source.Rectangle(x1, y1, x2, y2);
    if (from.Empty() || !m_cellCount) return;
    // Destination cell = source cell + (dx, dy); both ranges clipped to their grids.
    const int64_t dx = int64_t(x) - from.x0, dy = int64_t(y) - from.y0;
    const int64_t sx0 = std::max<int64_t>(from.x0, -dx), sx1 = std::min<int64_t>(from.x1, m_width - 1 - dx);
    const int64_t sy0 = std::max<int64_t>(from.y0, -dy), sy1 = std::min<int64_t>(from.y1, m_height - 1 - dy);
    if (sx0 > sx1 || sy0 > sy1) return;
    // Within one grid, scan away from the destination so that every source
    // cell is read before it can be overwritten.
    const bool xDown = dx > 0, yDown = dy > 0;
    for (int64_t i = 0; i <= sx1 - sx0; ++i) {
        const int32_t sx = static_cast<int32_t>(xDown ? sx1 - i : sx0 + i);
        for (int64_t j = 0; j <= sy1 - sy0; ++j) {
            const int32_t sy = static_cast<int32_t>(yDown ? sy1 - j : sy0 + j);
            const int32_t tx = static_cast<int32_t>(sx + dx), ty = static_cast<int32_t>(sy + dy);
            if (!source.Inside(sx, sy) || !Inside(tx, ty)) continue;
            // The operand is copied first, so that with dx = dy = 0 a cell added to itself reads a
            // stable value.
            const SValue operand = source.Cell(sx, sy);
            DsGrid_ApplyOp(op, Cell(tx, ty), operand);
        }
    }
}

// Cells are scanned column by column, so the first match is the one with the lowest x, then the
// lowest y. *x and *y are left untouched when nothing matches.
bool CDsGrid::FindValue(const SDsGridArea& area, const SValue& value, int32_t* x, int32_t* y) const {
    if (area.Empty()) return false;
    for (int32_t i = area.x0; i <= area.x1; ++i)
        for (int32_t j = area.y0; j <= area.y1; ++j)
            if (area.Contains(i, j) && Compare(Cell(i, j), value) == 0) {
                *x = i;
                *y = j;
                return true;
            }
    return false;
}

double CDsGrid::SumReals(const SDsGridArea& area, int32_t* count) const {
    double sum = 0;
    *count = 0;
    if (area.Empty()) return 0;
    for (int32_t x = area.x0; x <= area.x1; ++x)
        for (int32_t y = area.y0; y <= area.y1; ++y) {
            const SValue& c = Cell(x, y);
            if (c.kind != VALUE_REAL || !area.Contains(x, y)) continue;
            sum += c.real;
            ++*count;
        }
    return sum;
}

const SValue* CDsGrid::Extreme(const SDsGridArea& area, int sign, bool* mixed) const {
    const SValue* best = nullptr;
    bool strings = false, others = false;
    if (!area.Empty())
        for (int32_t x = area.x0; x <= area.x1; ++x)
            for (int32_t y = area.y0; y <= area.y1; ++y) {
                if (!area.Contains(x, y)) continue;
                const SValue& c = Cell(x, y);
                (IsString(c) ? strings : others) = true;
                // The strict comparison keeps the earlier of equal cells. The sign turns the
                // largest search into the smallest search. The answer points into the grid and
                // stays valid only until the cells change.
                if (!best || Compare(c, *best) * sign > 0) best = &c;
            }
    *mixed = strings && others;
    return best;
}

void CDsGrid::Shuffle() {
    if (!m_cellCount) return;
    // There are 8 swap draws per cell, so a 4 x 3 grid makes 96 draws. The count is 64-bit because
    // 2^28 cells times 8 is 2^31, which would overflow an int32.
    const int64_t steps = int64_t(m_width) * m_height * 8;
    for (int64_t s = 0; s < steps; ++s) {
        const int32_t x1 = static_cast<int32_t>(Random_Int(m_width));
        const int32_t x2 = static_cast<int32_t>(Random_Int(m_width));
        const int32_t y1 = static_cast<int32_t>(Random_Int(m_height));
        const int32_t y2 = static_cast<int32_t>(Random_Int(m_height));
        if (x1 == x2 && y1 == y2) continue;
        // A swap of the bits: ownership moves with them, no reference changes.
        alignas(SValue) unsigned char tmp[sizeof(SValue)];
        std::memcpy(tmp, &Cell(x1, y1), sizeof(SValue));
        std::memcpy(static_cast<void*>(&Cell(x1, y1)), &Cell(x2, y2), sizeof(SValue));
        std::memcpy(static_cast<void*>(&Cell(x2, y2)), tmp, sizeof(SValue));
    }
}

void CDsGrid::Sort(int32_t column, bool ascending) {
    if (column < 0 || column >= m_width || m_height < 2) return;
    std::vector<int32_t> rows(static_cast<size_t>(m_height));
    std::iota(rows.begin(), rows.end(), 0);
    const int sign = ascending ? 1 : -1;
    // A merge sort: the epsilon comparison is not a strict weak order, which a
    // partitioning sort may run off the ends of the array over.
    std::stable_sort(rows.begin(), rows.end(), [&](int32_t a, int32_t b) {
        return Compare(Cell(column, a), Cell(column, b)) * sign < 0;
    });
    // Sorting permutes row indices only; the cells are then rebuilt from this copy. For example,
    // column values 5, 1, 3 sorted ascending give the rows 1, 2, 0, so row 0 receives old row 1.
    std::vector<SValue> aside(m_cells, m_cells + m_cellCount);
    for (int32_t i = 0; i < m_height; ++i) {
        const int32_t from = rows[static_cast<size_t>(i)];
        if (from == i) continue;
        for (int32_t x = 0; x < m_width; ++x) Cell(x, i) = aside[static_cast<size_t>(x + from * m_width)];
    }
}

std::string CDsGrid::WriteToString() const {
    CDsTextWriter stream;
    // The header is 602 and the cells follow column by column. A grid with no cells writes only
    // the header and its two sizes.
    stream.WriteInt32(602);
    stream.WriteInt32(m_width);
    stream.WriteInt32(m_height);
    if (m_cellCount)
        for (int32_t x = 0; x < m_width; ++x)
            for (int32_t y = 0; y < m_height; ++y) WriteValue(stream, Cell(x, y));
    return stream.ToHex();
}

void CDsGrid::ReadFromString(const char* text, bool legacy) {
    CDsTextReader stream(text);
    const int32_t header = stream.ReadInt32();
    if (header != 601 && header != 602) return;
    const DsTextForm form = DsText_Form(legacy, header == 601);
    const int32_t width = stream.ReadInt32();
    const int32_t height = stream.ReadInt32();
    if (width < 0 || height < 0) return;
    // CanHold bounds the cell count against the remaining bytes before any grid is allocated, so a
    // huge size in a short text allocates nothing.
    const int64_t n = (width == 0 || height == 0) ? 0 : int64_t(width) * height;
    if (!stream.CanHold(n, DsText_MinRecord(form))) return;
    // The cells go into a grid of their own and are taken over only when the
    // whole text was read, so a corrupt text changes nothing.
    CDsGrid fresh(width, height);
    // A size above the cell limit makes the fresh grid 0 x 0, which is caught here by the
    // mismatch.
    if (fresh.m_width != width || fresh.m_height != height) return;  // a size the grid refuses
    if (n)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t y = 0; y < height; ++y) ReadValue(fresh.Cell(x, y), stream, form);
    if (stream.Failed()) return;
    // The old cells end up in the fresh grid, and its destructor releases them.
    std::swap(m_cells, fresh.m_cells);
    std::swap(m_cellCount, fresh.m_cellCount);
    std::swap(m_width, fresh.m_width);
    std::swap(m_height, fresh.m_height);
}

void DsGrid_ApplyOp(DsGridOp op, SValue& cell, const SValue& operand) {
    switch (op) {
        case DsGridOp::Set:
            cell = operand;
            return;
        case DsGridOp::Add: {
            // Only a plain string counts here: a string kind carrying any mark bit is treated as a
            // number.
            const bool cellString = IsString(cell), operandString = IsString(operand);
            if (cellString && operandString) {
                // Joined strings are cut to 1023 characters by snprintf. A missing string object
                // counts as empty.
                char joined[1024];
                const char* a = cell.pString && cell.pString->text ? cell.pString->text : "";
                const char* b = operand.pString && operand.pString->text ? operand.pString->text : "";
                std::snprintf(joined, sizeof joined, "%s%s", a, b);
                cell.SetString(joined);
            } else if (cellString || operandString) {
                // When exactly one side is a string, the cell simply takes the operand. For
                // example, 3 + "a" gives "a", and "a" + 3 gives 3.
                cell = operand;
            } else {
                const double sum = cell.ToReal() + operand.ToReal();
                cell.SetReal(sum);
            }
            return;
        }
        case DsGridOp::Multiply:
            // Multiply leaves the cell unchanged whenever either side is a string.
            if (IsString(cell) || IsString(operand)) return;
            const double product = cell.ToReal() * operand.ToReal();
            cell.SetReal(product);
            return;
    }
}

// The id is handed out even when the grid fell back to 0 x 0.
int32_t DsGrid_Create(int32_t width, int32_t height) { return Pool().Add(new CDsGrid(width, height)); }

CDsGrid* DsGrid_Find(int32_t id) { return Pool().Get(id); }

bool DsGrid_Destroy(int32_t id) {
    CDsGrid* grid = Pool().Get(id);
    if (!grid) return false;
    // The slot is cleared but the pool count stays, so NewSlot hands this id out again.
    Pool().slots[static_cast<size_t>(id)] = nullptr;
    delete grid;
    return true;
}

int32_t DsGrid_CountLive() { return Pool().CountLive(); }

CDsGrid** DsGrid_GetPool(int32_t* count) {
    if (count) *count = Pool().count;
    // The pointer is only valid until the pool next grows, since growth resizes the vector.
    return Pool().slots.data();
}

void DsGrid_FreeAll() {
    for (int32_t i = 0; i < Pool().count; ++i) DsGrid_Destroy(i);
}
