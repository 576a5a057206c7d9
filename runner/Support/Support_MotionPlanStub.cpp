#include "Support/Support_MotionPlanStub.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Code/Code_Error.h"
#include "Object/Object_Instance.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"
#include "Run/Run_CollisionQuery.h"
#include "Run/Run_Iterator.h"

namespace {

struct SPotentialSettings {
    bool onSpot = true;
    float maxRotation = 30.0f, rotationStep = 10.0f, ahead = 3.0f;
} s_potential;

bool FreeAt(CInstance* instance, int32_t target, bool checkAll, float x, float y) {
    if (target == TARGET_ALL && !checkAll) return Command_PlaceFree(instance, x, y);
    return Command_PlaceEmpty(instance, target, x, y);
}

struct SMotionGrid {
    int32_t left, top, hcells, vcells, cellWidth, cellHeight;
    std::vector<int32_t> cells;  // 0 free, -1 blocked; h + v * hcells
    bool Holds(int32_t h, int32_t v) const { return h >= 0 && v >= 0 && h < hcells && v < vcells; }
    int32_t& At(int32_t h, int32_t v) { return cells[static_cast<size_t>(h + v * hcells)]; }
};
std::vector<SMotionGrid*> s_grids;

SMotionGrid* Grid(int32_t id) { return id >= 0 && static_cast<size_t>(id) < s_grids.size() ? s_grids[static_cast<size_t>(id)] : nullptr; }

inline int32_t FloorDiv(int32_t a, int32_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// Cells whose area overlaps the rectangle get the value.
void FillRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value) {
    SMotionGrid* g = Grid(id);
    if (!g) return;
    const int32_t h1 = FloorDiv(std::min(x1, x2) - g->left, g->cellWidth), h2 = FloorDiv(std::max(x1, x2) - g->left, g->cellWidth);
    const int32_t v1 = FloorDiv(std::min(y1, y2) - g->top, g->cellHeight), v2 = FloorDiv(std::max(y1, y2) - g->top, g->cellHeight);
    for (int32_t v = std::max(v1, 0); v <= std::min(v2, g->vcells - 1); ++v)
        for (int32_t h = std::max(h1, 0); h <= std::min(h2, g->hcells - 1); ++h) g->At(h, v) = value;
}

}  // namespace

bool MP_LinearStep(CInstance* instance, int32_t target, bool checkAll, float x, float y, float stepSize) {
    if (!instance) return false;
    const float dx = x - instance->x, dy = y - instance->y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    if (distance <= 0.0f) return true;
    float nx = x, ny = y;
    if (distance > stepSize) {
        nx = instance->x + dx * stepSize / distance;
        ny = instance->y + dy * stepSize / distance;
    }
    if (!FreeAt(instance, target, checkAll, nx, ny)) return false;
    instance->SetPosition(nx, ny);
    return nx == x && ny == y;
}

bool MP_PotentialStep(CInstance* instance, int32_t target, bool checkAll, float x, float y, float stepSize) {
    return MP_LinearStep(instance, target, checkAll, x, y, stepSize);
}

bool MP_LinearPath(CInstance* instance, int32_t path, int32_t target, bool checkAll, float xGoal, float yGoal, float stepSize) {
    CPath* p = Path_Get(path);
    if (!p || !instance || !(stepSize > 0.0f)) return false;
    p->Clear();
    float x = instance->x, y = instance->y;
    p->AddPoint(x, y, 100.0f);
    for (int32_t steps = 0; steps < 100000; ++steps) {
        const float dx = xGoal - x, dy = yGoal - y;
        const float distance = std::sqrt(dx * dx + dy * dy);
        if (distance <= 0.0f) break;
        const float nx = distance > stepSize ? x + dx * stepSize / distance : xGoal;
        const float ny = distance > stepSize ? y + dy * stepSize / distance : yGoal;
        if (!FreeAt(instance, target, checkAll, nx, ny)) break;
        x = nx;
        y = ny;
    }
    p->AddPoint(x, y, 100.0f);
    return x == xGoal && y == yGoal;
}

bool MP_PotentialPath(CInstance* instance, int32_t path, int32_t target, bool checkAll, float xGoal, float yGoal, float stepSize, float) {
    return MP_LinearPath(instance, path, target, checkAll, xGoal, yGoal, stepSize);
}

void MP_PotentialSettings(bool onSpot, float maxRotation, float rotationStep, float ahead) {
    s_potential = SPotentialSettings{onSpot, std::max(maxRotation, 1.0f), std::max(rotationStep, 1.0f), std::max(ahead, 1.0f)};
}

int32_t MotionGrid_Create(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth, int32_t cellHeight) {
    auto* g = new SMotionGrid{left, top, std::max(hcells, 1), std::max(vcells, 1), std::max(cellWidth, 1), std::max(cellHeight, 1), {}};
    g->cells.assign(static_cast<size_t>(g->hcells) * static_cast<size_t>(g->vcells), 0);
    for (size_t i = 0; i < s_grids.size(); ++i)
        if (!s_grids[i]) {
            s_grids[i] = g;
            return static_cast<int32_t>(i);
        }
    s_grids.push_back(g);
    return static_cast<int32_t>(s_grids.size() - 1);
}

void MotionGrid_Destroy(int32_t id) {
    if (SMotionGrid* g = Grid(id)) {
        delete g;
        s_grids[static_cast<size_t>(id)] = nullptr;
    }
}

void MotionGrid_ClearAll(int32_t id) {
    if (SMotionGrid* g = Grid(id)) std::fill(g->cells.begin(), g->cells.end(), 0);
}

void MotionGrid_ClearCell(int32_t id, int32_t h, int32_t v) {
    SMotionGrid* g = Grid(id);
    if (g && g->Holds(h, v)) g->At(h, v) = 0;
}

void MotionGrid_AddCell(int32_t id, int32_t h, int32_t v) {
    SMotionGrid* g = Grid(id);
    if (g && g->Holds(h, v)) g->At(h, v) = -1;
}

void MotionGrid_ClearRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2) { FillRectangle(id, x1, y1, x2, y2, 0); }
void MotionGrid_AddRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2) { FillRectangle(id, x1, y1, x2, y2, -1); }

void MotionGrid_AddInstance(int32_t id, CInstance* instance, bool precise) {
    SMotionGrid* g = Grid(id);
    if (!g || !instance) return;
    const SBoundingBox& b = instance->GetBoundingBox();
    for (int32_t v = 0; v < g->vcells; ++v)
        for (int32_t h = 0; h < g->hcells; ++h) {
            const float x1 = static_cast<float>(g->left + h * g->cellWidth), y1 = static_cast<float>(g->top + v * g->cellHeight);
            const float x2 = x1 + static_cast<float>(g->cellWidth - 1), y2 = y1 + static_cast<float>(g->cellHeight - 1);
            if (x2 < static_cast<float>(b.left) || x1 > static_cast<float>(b.right) || y2 < static_cast<float>(b.top) ||
                y1 > static_cast<float>(b.bottom))
                continue;
            if (CInstance::CollisionRectangle(instance, precise, x1, y1, x2, y2)) g->At(h, v) = -1;
        }
}

void MotionGrid_Draw(int32_t) {}

int32_t MotionGrid_GetCell(int32_t id, int32_t h, int32_t v) {
    SMotionGrid* g = Grid(id);
    return g && g->Holds(h, v) ? g->At(h, v) : -1;
}

bool MotionGrid_Path(int32_t id, int32_t path, int32_t xStart, int32_t yStart, int32_t xGoal, int32_t yGoal, bool diagonal) {
    SMotionGrid* g = Grid(id);
    CPath* p = Path_Get(path);
    if (!g || !p) return false;
    auto cellOf = [g](int32_t x, int32_t y, int32_t* h, int32_t* v) {
        if (x < g->left || y < g->top) return false;
        *h = (x - g->left) / g->cellWidth;
        *v = (y - g->top) / g->cellHeight;
        return g->Holds(*h, *v);
    };
    int32_t sh, sv, gh, gv;
    if (!cellOf(xStart, yStart, &sh, &sv) || !cellOf(xGoal, yGoal, &gh, &gv)) return false;
    if (g->At(sh, sv) < 0 || g->At(gh, gv) < 0) return false;
    const int32_t n = g->hcells * g->vcells;
    std::vector<int32_t> from(static_cast<size_t>(n), -1);
    std::vector<int32_t> queue;
    queue.reserve(static_cast<size_t>(n));
    const int32_t start = sh + sv * g->hcells, goal = gh + gv * g->hcells;
    from[static_cast<size_t>(start)] = start;
    queue.push_back(start);
    static const int32_t kSteps[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    for (size_t head = 0; head < queue.size() && from[static_cast<size_t>(goal)] < 0; ++head) {
        const int32_t c = queue[head], ch = c % g->hcells, cv = c / g->hcells;
        for (int k = 0; k < (diagonal ? 8 : 4); ++k) {
            const int32_t h = ch + kSteps[k][0], v = cv + kSteps[k][1];
            if (!g->Holds(h, v) || g->At(h, v) < 0 || from[static_cast<size_t>(h + v * g->hcells)] >= 0) continue;
            // A diagonal step never cuts a blocked corner.
            if (k >= 4 && (g->At(ch + kSteps[k][0], cv) < 0 || g->At(ch, cv + kSteps[k][1]) < 0)) continue;
            from[static_cast<size_t>(h + v * g->hcells)] = c;
            queue.push_back(h + v * g->hcells);
        }
    }
    if (from[static_cast<size_t>(goal)] < 0) return false;
    std::vector<int32_t> route;
    for (int32_t c = goal; c != start; c = from[static_cast<size_t>(c)]) route.push_back(c);
    p->Clear();
    p->AddPoint(static_cast<float>(xStart), static_cast<float>(yStart), 100.0f);
    for (size_t i = route.size(); i-- > 1;) {
        const int32_t c = route[i];
        p->AddPoint(static_cast<float>(g->left + (c % g->hcells) * g->cellWidth) + static_cast<float>(g->cellWidth) / 2.0f,
                    static_cast<float>(g->top + (c / g->hcells) * g->cellHeight) + static_cast<float>(g->cellHeight) / 2.0f, 100.0f);
    }
    p->AddPoint(static_cast<float>(xGoal), static_cast<float>(yGoal), 100.0f);
    return true;
}

void MotionGrid_ToDsGrid(int32_t, int32_t) {
    // No ds_grid store exists yet, so no destination can be valid.
    Code_Error_Report("Invalid source or destination grid", false);
}
