// Motion-planning grids: cells, rectangles and the breadth-first path search
// with its diagonal rule, on small grids.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <algorithm>

#include "ErrorCapture.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_DrawLog.h"
#include "Motion/Motion_Grid.h"
#include "Support/Support_DsGrid.h"
#include "Path/Path_Class.h"
#include "Path/Path_Main.h"

namespace {

using Points = std::vector<std::pair<float, float>>;

// Copies the path's points as pairs so a whole path compares in one EXPECT_EQ; the path must
// exist.
Points PointsOf(int path) {
    Points points;
    CPath* p = Path_Get(path);
    for (int i = 0; i < p->GetNumber(); ++i) points.emplace_back(p->GetPoint(i).x, p->GetPoint(i).y);
    return points;
}

// Each test starts with a 10 by 10 grid of 32-pixel cells at the origin, in slot 0, and a new
// path; tear-down destroys every grid, so slot numbers start over.
class MotionGrids : public testing::Test {
protected:
    void SetUp() override {
        grid = MotionGrid_Create(0, 0, 10, 10, 32, 32);
        path = Path_Add();
    }
    void TearDown() override { MotionGrid_DestroyAll(); }
    int32_t grid = -1;
    int path = -1;
};

TEST_F(MotionGrids, AStraightRowRunsThroughTheCellCentres) {
    // From (16,16) in cell (0,0) to (300,16) in cell (9,0): the path starts at the exact start,
    // passes the centres of cells 1 to 8 at 48 + 32k, and ends at the exact goal.
    ASSERT_TRUE(MotionGrid_Path(grid, path, 16, 16, 300, 16, false));
    Points expected = {{16, 16}};
    for (int x = 48; x <= 272; x += 32) expected.emplace_back(float(x), 16.0f);
    expected.emplace_back(300.0f, 16.0f);
    EXPECT_EQ(PointsOf(path), expected);
}

TEST_F(MotionGrids, StartAndGoalInOneCellGiveTwoPoints) {
    // Both ends lie in cell (0,0), so only start and goal are written.
    ASSERT_TRUE(MotionGrid_Path(grid, path, 3, 4, 20, 30, false));
    EXPECT_EQ(PointsOf(path), (Points{{3, 4}, {20, 30}}));
}

TEST_F(MotionGrids, BlockedOrOutsideEndsFailAndLeaveThePath) {
    // The stored two-point path must survive every failing call below.
    ASSERT_TRUE(MotionGrid_Path(grid, path, 3, 4, 20, 30, false));
    // Cell (5,5) covers pixels 160 to 191, so 170,170 is blocked as start or goal; 320 is one past
    // the last pixel and -1 lies left of the grid.
    MotionGrid_AddCell(grid, 5, 5);
    const struct {
        int32_t xs, ys, xg, yg;
    } cases[] = {{170, 170, 16, 16}, {16, 16, 170, 170}, {320, 16, 16, 16}, {16, 16, 16, 320}, {-1, 16, 16, 16}};
    for (const auto& c : cases) EXPECT_FALSE(MotionGrid_Path(grid, path, c.xs, c.ys, c.xg, c.yg, true));
    EXPECT_EQ(PointsOf(path), (Points{{3, 4}, {20, 30}}));
}

TEST_F(MotionGrids, AWallWithoutAGapHasNoPathAndCellsAreResetAfterSearches) {
    // Blocking all of column 5 cuts the grid in two.
    for (int v = 0; v < 10; ++v) MotionGrid_AddCell(grid, 5, v);
    EXPECT_FALSE(MotionGrid_Path(grid, path, 16, 16, 300, 16, true));
    // Opening (5,9) leaves one gap, so the search succeeds around the wall.
    MotionGrid_ClearCell(grid, 5, 9);
    EXPECT_TRUE(MotionGrid_Path(grid, path, 16, 16, 300, 16, true));
    // After the searches every cell reads 0 or -1 again, with no working marks left behind.
    for (int h = 0; h < 10; ++h)
        for (int v = 0; v < 10; ++v) {
            const int32_t c = MotionGrid_GetCell(grid, h, v);
            EXPECT_TRUE(c == 0 || c == -1);
        }
}

TEST_F(MotionGrids, DiagonalsNeverCutPastABlockedCell) {
    // From (0,0) to (1,1): with (1,0) blocked the diagonal is not taken.
    MotionGrid_AddCell(grid, 1, 0);
    ASSERT_TRUE(MotionGrid_Path(grid, path, 16, 16, 48, 48, true));
    EXPECT_EQ(PointsOf(path), (Points{{16, 16}, {16, 48}, {48, 48}}));
    MotionGrid_ClearCell(grid, 1, 0);
    // With (1,0) open, both steps from (0,0) to (2,2) are diagonal, giving three points.
    ASSERT_TRUE(MotionGrid_Path(grid, path, 16, 16, 80, 80, true));
    EXPECT_EQ(PointsOf(path), (Points{{16, 16}, {48, 48}, {80, 80}}));
}

TEST_F(MotionGrids, RectanglesUseTruncatingDivisionAndAreClipped) {
    // Pixel coordinates are divided by the cell size with truncation, so -20 and -10 both fall in
    // column 0 and mark (0,0).
    MotionGrid_AddRectangle(grid, -20, 0, -10, 0);  // less than a cell left of the grid
    EXPECT_EQ(MotionGrid_GetCell(grid, 0, 0), -1);
    MotionGrid_AddRectangle(grid, 300, 300, 5000, 5000);
    EXPECT_EQ(MotionGrid_GetCell(grid, 9, 9), -1);
    // Reversed corners still clear the covered cells, and the rectangle is clipped to the grid.
    MotionGrid_ClearRectangle(grid, 5000, 5000, -5000, -5000);
    EXPECT_EQ(MotionGrid_GetCell(grid, 9, 9), 0);
    // A cell outside the grid and a grid id with no grid both read -1.
    EXPECT_EQ(MotionGrid_GetCell(grid, 10, 0), -1);
    EXPECT_EQ(MotionGrid_GetCell(grid + 1, 0, 0), -1);
}

TEST_F(MotionGrids, DegenerateGridsAreSafe) {
    // Counts whose product passes the int range hold no cells (the allocator's
    // failure road); cell sizes at the int limits never overflow the cell
    // arithmetic.
    const int32_t cases[][4] = {{0, 5, 32, 32},     {-3, 5, 32, 32}, {5, 5, 0, 0}, {5, 5, -8, 32}, {100000, 100000, 32, 32},
                                {3, 3, INT32_MIN, INT32_MIN}, {3, 3, INT32_MAX, INT32_MAX}};
    // Every degenerate grid goes through each operation and is destroyed, so only the test's grid
    // remains and the count is 1.
    for (const auto& c : cases) {
        const int32_t g = MotionGrid_Create(0, 0, c[0], c[1], c[2], c[3]);
        MotionGrid_AddRectangle(g, -100, -100, 100, 100);
        MotionGrid_AddCell(g, 0, 0);
        MotionGrid_ClearAll(g);
        MotionGrid_Path(g, path, 1, 1, 2, 2, true);
        MotionGrid_Path(g, path, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, true);
        MotionGrid_AddRectangle(g, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
        MotionGrid_Draw(g);
        MotionGrid_GetCell(g, 0, 0);
        MotionGrid_Destroy(g);
    }
    EXPECT_EQ(MotionGrid_Count(), 1);
}

TEST_F(MotionGrids, SlotsTakeTheLowestEmptyOne) {
    const int32_t second = MotionGrid_Create(0, 0, 1, 1, 1, 1);
    // Slot 0 is taken, so the second grid gets 1; after slot 0 is freed, the next grid takes it
    // again.
    EXPECT_EQ(second, 1);
    MotionGrid_Destroy(grid);
    EXPECT_EQ(MotionGrid_Create(0, 0, 1, 1, 1, 1), 0);
    EXPECT_EQ(MotionGrid_Count(), 2);
}

TEST_F(MotionGrids, DrawingInRedAndGreen) {
    // A 2 by 2 grid of 8 by 4 cells at (10,20) with cell (1,0) blocked.
    const int32_t small = MotionGrid_Create(10, 20, 2, 2, 8, 4);
    MotionGrid_AddCell(small, 1, 0);
    GR_DrawLog_Reset();
    g_GRDrawLogOn = true;
    MotionGrid_Draw(small);
    GR_Batch_Flush();
    g_GRDrawLogOn = false;
    // Each cell one filled rectangle over its cell: red where blocked.
    size_t red = 0, green = 0;
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const SGRDrawRecord& r : g_GRDrawLog)
        for (const SVertexPosColourTex& v : r.vertices) {
            // Only the low 24 bits of each vertex colour are compared; red reads 0x0000FF and
            // green 0x008000 there.
            red += (v.colour & 0xFFFFFF) == 0x0000FF ? 1 : 0;
            green += (v.colour & 0xFFFFFF) == 0x008000 ? 1 : 0;
            left = std::min(left, v.x);
            right = std::max(right, v.x);
            top = std::min(top, v.y);
            bottom = std::max(bottom, v.y);
        }
    ASSERT_GT(red, 0u);
    // Three free cells to one blocked cell gives three green vertices per red one.
    EXPECT_EQ(green, 3 * red);
    // The top-left corner is the grid's origin, (10,20).
    EXPECT_EQ(left, 10.0f);
    EXPECT_EQ(top, 20.0f);
    // The far edges as the filled-rectangle primitive places them (it covers
    // the last pixel row and column).
    EXPECT_NEAR(right, 26.0f, 1.5f);
    EXPECT_NEAR(bottom, 28.0f, 1.5f);
    GR_DrawLog_Reset();
}

TEST_F(MotionGrids, CopiesIntoADsGridOfTheSameSize) {
    ResetErrorRoad();
    // Error dialogs are off, so errors are only recorded for LastErrorText.
    g_ErrorDialogsOn = false;
    const int32_t small = MotionGrid_Create(0, 0, 3, 2, 8, 8);
    MotionGrid_AddCell(small, 2, 1);
    // same has the motion grid's 3 by 2 size; other is 2 by 3.
    const int32_t same = DsGrid_Create(3, 2), other = DsGrid_Create(2, 3);
    int32_t count = 0;
    CDsGrid** pool = DsGrid_GetPool(&count);
    pool[same]->Cell(0, 0) = SValue::Real(7);
    pool[other]->Cell(0, 0) = SValue::Real(7);
    // The size mismatch reports an error and leaves the destination as it was, still 7 at (0,0).
    MotionGrid_ToDsGrid(small, other);
    EXPECT_NE(LastErrorText().find("\nError, grid sizes do not match (mp_grid_to_ds_grid) \n"), std::string::npos);
    EXPECT_EQ(pool[other]->Cell(0, 0).real, 7.0);
    // A negative id, the pool count and a motion id with no grid each give the invalid-grid error.
    for (const auto& bad : {std::pair{small, -1}, std::pair{small, count}, std::pair{-1, same}, std::pair{small + 1, same}}) {
        ResetErrorRoad();
        MotionGrid_ToDsGrid(bad.first, bad.second);
        EXPECT_NE(LastErrorText().find("Invalid source or destination grid"), std::string::npos) << bad.first << " " << bad.second;
    }
    // A destroyed DS grid is rejected in the same way.
    DsGrid_Destroy(other);
    ResetErrorRoad();
    MotionGrid_ToDsGrid(small, other);
    EXPECT_NE(LastErrorText().find("Invalid source or destination grid"), std::string::npos);
    ResetErrorRoad();
    // The copy writes 0 for free cells and -1 for the blocked (2,1), overwriting the 7.
    MotionGrid_ToDsGrid(small, same);
    EXPECT_EQ(LastErrorText(), "");
    for (int h = 0; h < 3; ++h)
        for (int v = 0; v < 2; ++v) EXPECT_EQ(pool[same]->Cell(h, v).real, h == 2 && v == 1 ? -1.0 : 0.0) << h << "," << v;
    DsGrid_FreeAll();
}

}  // namespace
