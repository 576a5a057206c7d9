// The view transform, culling rectangle and view bounds, view ports and the
// window size, and the frame bracket with its present request.
#include <gtest/gtest.h>

#include <cmath>

#include <cstring>

#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Graphics/Graphics_View.h"
#include "GraphicsFixture.h"

namespace {

// Only the GL call log is started. Matrices, the cull rectangle and the render-target sign are
// globals that the tests set themselves.
class View : public testing::Test {
protected:
    void SetUp() override { GraphicsLog_Start(); }
};

// Scans the GL call log from its newest entry and returns the last call with this name, or
// nullptr. Callers dereference the result directly, so the call must have been logged.
const SGLCall* Last(const char* name) {
    size_t n = 0;
    const SGLCall* calls = GLC_Log(&n);
    // The post-decrement test visits n-1 down to 0 and does nothing when n is 0.
    for (size_t i = n; i-- > 0;)
        if (strcmp(calls[i].name, name) == 0) return &calls[i];
    return nullptr;
}

}  // namespace

// A turned view is culled by the axis-aligned box around the turned rectangle. Non-finite or huge
// inputs are clamped to a bounded range instead of overflowing an integer conversion.
TEST_F(View, CullingRectanglesOfPlainAndTurnedViews) {
    struct Case {
        const char* what;
        float x, y, w, h, angle;
        SCullRect want;
    };
    // For the offset view, 10.5..110.5 by 20..70 becomes 9..111 by 19..70 within the tolerance.
    // The quarter turn swaps 320x240 to 240x320 about the centre (160,120), so x runs 40..280 and
    // y runs -40..280. The huge case clamps every edge to ±1e9. NaN x gives a left and right of 0.
    const Case cases[] = {
        {"plain", 0, 0, 320, 240, 0, {0, 0, 320, 240}},
        {"offset", 10.5f, 20, 100, 50, 0, {9, 19, 111, 70}},
        {"barely turned counts as plain", 0, 0, 320, 240, 0.0009f, {0, 0, 320, 240}},
        {"quarter turn", 0, 0, 320, 240, 90, {40, -40, 280, 280}},
        {"beyond the integers (from a saved game)", 2e9f, -3e9f, 1e30f, 240, 0, {1000000000, -1000000000, 1000000000, -1000000000}},
        {"not a number", std::nanf(""), 0, 320, 240, 0, {0, -1, 0, 240}},
    };
    // Each case overwrites the global GR_CullRect. A tolerance of 1 absorbs rounding to whole
    // pixels.
    for (const Case& c : cases) {
        GR_SetCullRect(c.x, c.y, c.w, c.h, c.angle);
        EXPECT_NEAR(GR_CullRect.left, c.want.left, 1) << c.what;
        EXPECT_NEAR(GR_CullRect.top, c.want.top, 1) << c.what;
        EXPECT_NEAR(GR_CullRect.right, c.want.right, 1) << c.what;
        EXPECT_NEAR(GR_CullRect.bottom, c.want.bottom, 1) << c.what;
    }
}

// Setting the world matrix marks the bounds stale, and the update recomputes them and clears the
// flag. A translation by (10,20) is undone, so the 100x50 view at the origin covers -10..90 by
// -20..30 in world space.
TEST_F(View, ViewBoundsGoBackThroughTheWorldMatrix) {
    GR_SetViewTransform(0, 0, 100, 50, 0);
    const float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1};
    GR_SetMatrix(MATRIX_WORLD, translate);
    EXPECT_TRUE(GR_ViewBoundsStale);
    GR_UpdateViewBounds();
    EXPECT_EQ(GR_ViewBounds.minX, -10);
    EXPECT_EQ(GR_ViewBounds.minY, -20);
    EXPECT_EQ(GR_ViewBounds.maxX, 90);
    EXPECT_EQ(GR_ViewBounds.maxY, 30);
    // A singular world matrix is used as it is.
    const float flat[16] = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 5, 7, 0, 1};
    GR_SetMatrix(MATRIX_WORLD, flat);
    GR_UpdateViewBounds();
    EXPECT_EQ(GR_ViewBounds.minX, 5);
    EXPECT_EQ(GR_ViewBounds.maxX, 205);
    EXPECT_EQ(GR_ViewBounds.minY, 7);
    EXPECT_EQ(GR_ViewBounds.maxY, 7);
    EXPECT_FALSE(GR_ViewBoundsStale);
}

// Element 5 of the projection is its y scale. It is negative on the display and positive once the
// sign is set to -1.
TEST_F(View, TheProjectionMirrorsYOnlyOnTheDisplay) {
    GR_SetViewTransform(0, 0, 200, 100, 0);
    EXPECT_LT(GR_MatrixStore[MATRIX_PROJECTION][5], 0.0f);
    EXPECT_FLOAT_EQ(GR_MatrixStore[MATRIX_VIEW][14], 16000.0f);  // the eye stands at z -16000
    TexturesM_SetRenderTargetSign(-1);
    GR_SetViewTransform(0, 0, 200, 100, 0);
    EXPECT_GT(GR_MatrixStore[MATRIX_PROJECTION][5], 0.0f);
    // View ports count rows from the top on the display and as they are on a surface.
    GLC_ClearLog();
    // Under sign -1 the view port's y goes to glViewport unchanged.
    GR_SetViewPort(10, 20, 30, 40);
    EXPECT_EQ(Last("glViewport")->args[1], 20);
    // Sign 1 is the display. GL counts rows from the bottom there, so a port at row 20 of height
    // 40 starts at displayHeight - 60, and the scissor matches. Setting sign 1 also leaves the
    // display state for later tests.
    TexturesM_SetRenderTargetSign(1);
    GR_SetViewPort(10, 20, 30, 40);
    EXPECT_EQ(Last("glViewport")->args[1], kTestDisplayHeight - 20 - 40);
    EXPECT_EQ(Last("glScissor")->args[1], kTestDisplayHeight - 20 - 40);
}

TEST_F(View, TheWindowStaysWithinTheDisplayAndARepeatedSizeDoesNothing) {
    // The width of 1000 is clamped to the test display's width, while a height of 200 fits and is
    // kept.
    GR_SetWindowSize(1000, 200);
    int w = 0, h = 0;
    GR_GetWindowSize(&w, &h);
    EXPECT_EQ(w, kTestDisplayWidth);
    EXPECT_EQ(h, 200);
    GLC_ClearLog();
    // The clamped size equals the current one, so no GL call is made.
    GR_SetWindowSize(2000, 200);  // clamps to the same size
    size_t n = 0;
    GLC_Log(&n);
    EXPECT_EQ(n, 0u);
}

// Start_Frame opens a frame. Ending it flushes the queued draw and raises the present request.
TEST_F(View, FramesOpenOnceAndPresentOnRequest) {
    EXPECT_EQ(Start_Frame(), 1);
    EXPECT_TRUE(GR_InFrame);
    EXPECT_FALSE(GR_PresentRequested);
    // Three vertices are queued under format id 24, to be drawn by the frame's end.
    GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, nullptr, 24, 3);
    GLC_ClearLog();
    EXPECT_EQ(End_Frame(true), 1);
    EXPECT_EQ(GLC_Count("glDrawArrays"), 1);
    EXPECT_TRUE(GR_PresentRequested);
    // The flag is lowered by hand, so the second end can be seen to raise it again.
    GR_PresentRequested = false;
    // A second end finds no open frame: nothing is flushed, the request still stands.
    GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, nullptr, 24, 3);
    GLC_ClearLog();
    // With no frame open, End_Frame still returns 1 and does not flush the queued vertices, yet
    // the flag is true again.
    EXPECT_EQ(End_Frame(true), 1);
    EXPECT_EQ(GLC_Count("glDrawArrays"), 0);
    EXPECT_TRUE(GR_PresentRequested);
}
