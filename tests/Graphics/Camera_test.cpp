// Cameras: the matrices built from a view rectangle, what applying hands to the
// graphics core, following a target within borders and speeds, and the
// store's fixed slots over a room's life.
#include <gtest/gtest.h>

#include <cmath>

#include "EventRecorder.h"
#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_View.h"
#include "InstanceWorld.h"
#include "Object/Object_Instance.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"

namespace {

// Every test starts from an empty camera store and ends with no current room, so cameras, ids and
// room pointers from one test never reach the next.
class Cameras : public testing::Test {
protected:
    void SetUp() override { g_CameraManager.Reset(); }
    void TearDown() override {
        Room_SetCurrent(nullptr);
        g_CameraManager.Reset();
    }
};

// A point of the room through the camera's view and projection: clip x, y.
void Project(const CCamera& c, float x, float y, float* cx, float* cy) {
    // Reads m in column-major order, as the inverse-view checks below do with elements 12 to 14: x
    // goes through elements 0, 4, 12 and y through 1, 5, 13, with z taken as 0. Dividing by w
    // (elements 3, 7, 15) gives the clip point; for an orthographic matrix w is 1.
    const float* m = c.m_viewProjMat;
    const float w = x * m[3] + y * m[7] + m[15];
    *cx = (x * m[0] + y * m[4] + m[12]) / w;
    *cy = (x * m[1] + y * m[5] + m[13]) / w;
}

}  // namespace

TEST_F(Cameras, AnOrthographicBuildMapsTheRectangleOntoClipSpaceAndItsInverseBack) {
    CCamera* c = g_CameraManager.CreateCamera();
    // A 320 x 240 rectangle at (100, 50) has its centre at (260, 170), which must project to (0,
    // 0). Its right edge x 420 lies 160 from the centre, half the width, so it lands at clip x of
    // magnitude 1; the sign is not checked.
    c->SetViewRect(100, 50, 320, 240, 0);
    c->BuildOrthoView(260, 170);
    float x, y;
    Project(*c, 260, 170, &x, &y);
    EXPECT_NEAR(x, 0, 1e-5);
    EXPECT_NEAR(y, 0, 1e-5);
    Project(*c, 420, 50, &x, &y);  // the right edge
    EXPECT_NEAR(std::fabs(x), 1, 1e-5);
    EXPECT_TRUE(c->Is2D());
    EXPECT_FALSE(c->GetAutoBuild());
    // The inverse view holds the camera position.
    EXPECT_NEAR(c->m_invViewMat[12], 260, 1e-3);
    EXPECT_NEAR(c->m_invViewMat[13], 170, 1e-3);
    float product[16];
    Matrix_Multiply(product, c->m_viewProjMat, c->m_invViewProjMat);
    // A matrix times its inverse is the identity: i % 5 == 0 picks the diagonal indices 0, 5, 10
    // and 15, which must be 1, and every other element must be 0.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product[i], i % 5 == 0 ? 1 : 0, 1e-4) << i;
}

TEST_F(Cameras, ApplyGivesTheGraphicsCoreTheRectangleTheMatricesSpan) {
    struct Case {
        const char* what;
        float x, y, w, h, angle;
    };
    // The 90 and 270 cases check turned rectangles. The fmod after adding 360 brings an angle read
    // back as negative into 0..360, so -90 compares equal to 270.
    for (const Case& k : {Case{"plain", 10, 20, 320, 568, 0}, Case{"turned", 0, 0, 200, 100, 90}, Case{"turned back", 0, 0, 200, 100, 270}}) {
        CCamera* c = g_CameraManager.CreateCamera();
        c->SetViewRect(k.x, k.y, k.w, k.h, k.angle);
        c->m_autoBuild = true;  // apply rebuilds first
        c->Apply();
        EXPECT_NEAR(GR_ViewArea.x, k.x, 0.01) << k.what;
        EXPECT_NEAR(GR_ViewArea.y, k.y, 0.01) << k.what;
        EXPECT_NEAR(GR_ViewArea.w, k.w, 0.01) << k.what;
        EXPECT_NEAR(GR_ViewArea.h, k.h, 0.01) << k.what;
        EXPECT_NEAR(std::fmod(GR_ViewArea.angle + 360.0f, 360.0f), k.angle, 0.01) << k.what;
        // After Apply, the auto-build flag set just above must read back as cleared.
        EXPECT_FALSE(c->GetAutoBuild()) << k.what;
    }
    // Identity matrices span 2 x 2 about the origin.
    CCamera* identity = g_CameraManager.CreateCamera();
    // The fresh camera's own matrices are handed back unchanged. Identity maps clip space onto
    // itself, so the area spans -1..1, giving width 2 and x -1.
    identity->SetViewMat(identity->m_viewMat);
    identity->Apply();
    EXPECT_FLOAT_EQ(GR_ViewArea.w, 2);
    EXPECT_FLOAT_EQ(GR_ViewArea.h, 2);
    EXPECT_FLOAT_EQ(GR_ViewArea.x, -1);
    EXPECT_FLOAT_EQ(GR_ViewArea.angle, 0);
}

TEST_F(Cameras, DegenerateViewsNeverMakeNaN) {
    // A flat view: the angle has no height to divide by.
    CCamera* flat = g_CameraManager.CreateCamera();
    // Zeroing elements 4 to 7, the second column in the layout Project reads, leaves the inverse
    // with no y axis. The angle is then reported as 0 rather than found by dividing by a zero
    // height.
    for (int i = 4; i < 8; ++i) flat->m_invViewProjMat[i] = 0;
    flat->Apply();
    EXPECT_EQ(GR_ViewArea.angle, 0);
    EXPECT_FALSE(std::isnan(GR_ViewArea.x) || std::isnan(GR_ViewArea.w));

    // A perspective rebuild without a width keeps the projection it had.
    CCamera* p = g_CameraManager.CreateCamera();
    float perspective[16];
    Matrix_BuildPerspective(perspective, 1, -0.75f, 1, 32000);
    p->SetProjMat(perspective);
    // Setting a perspective projection is enough to make the camera no longer 2-D.
    EXPECT_FALSE(p->Is2D());
    p->SetViewRect(0, 0, 0, 100, 0);
    p->UpdateViewFromPosition();
    // With a view width of 0, the rebuild must leave every projection element bit-for-bit as set,
    // and the view matrix must hold no NaN.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p->m_projMat[i], perspective[i]) << i;
    for (float v : p->m_viewMat) EXPECT_FALSE(std::isnan(v));
}

TEST_F(Cameras, ARebuildKeepsAPerspectiveProjectionPerspective) {
    CCamera* c = g_CameraManager.CreateCamera();
    c->SetViewRect(0, 0, 400, 300, 0);
    float perspective[16];
    Matrix_BuildPerspective(perspective, 1, -0.75f, 1, 32000);
    c->SetProjMat(perspective);
    c->SetViewRect(50, 0, 400, 300, 0);
    c->UpdateViewFromPosition();
    // Element 11 is zero in an orthographic matrix, so a nonzero value shows the rebuild kept the
    // projection perspective.
    EXPECT_NE(c->m_projMat[11], 0.0f);
    // The eye x is the rectangle's centre: 50 + 400 / 2 = 250.
    EXPECT_NEAR(c->m_invViewMat[12], 250, 1e-3);
    EXPECT_NEAR(c->m_invViewMat[14], -400, 1e-2);  // the eye stands back by the view width
}

TEST_F(Cameras, FollowingKeepsTheTargetInsideTheBordersAtLimitedSpeed) {
    CInstanceWorld world;
    const int32_t object = world.AddObject("obj");
    struct Case {
        const char* what;
        int32_t roomWidth;
        float viewX, viewWidth, border, speed, targetX;
        float expected;
    };
    // The view starts at viewX, is viewWidth wide, and has a border on each side; speed -1 means
    // unlimited. Examples: view 0..160 with border 32 leaves the target free from 32 to 128. A
    // target at 140 moves the view 12 right, and with border 80 it moves 60, centring the target.
    // With speed 4 the wanted move of 22 (150 - 128) is cut to 4. A view at 100 has its left
    // border at 132, so a target at 110 moves it 22 left to 78. A target at 399 would need x 271,
    // but the room caps x at 400 - 160 = 240. In a 150-wide room that cap is -10, and it applies
    // even to a target inside the borders.
    const Case cases[] = {
        {"inside the borders", 400, 0, 160, 32, -1, 100.7f, 0},
        {"past the right border", 400, 0, 160, 32, -1, 140, 12},
        {"border of half the view centres", 400, 0, 160, 80, -1, 140, 60},
        {"speed limits the move", 400, 0, 160, 32, 4, 150, 4},
        {"speed 0 never moves", 400, 0, 160, 32, 0, 150, 0},
        {"past the left border", 400, 100, 160, 32, -1, 110, 78},
        {"clamped to the room's right edge", 400, 200, 160, 32, -1, 399, 240},
        {"a view wider than the room", 150, 0, 160, 32, -1, 100, -10},
    };
    for (const Case& k : cases) {
        CRoom room;
        room.m_width = k.roomWidth;
        room.m_height = 1000;
        Room_SetCurrent(&room);
        // The target's y of 500 lies inside the view's y range of 400..600; with border Y 0,
        // following moves only x.
        CInstance* target = room.AddInstanceAtDepth(0, object, k.targetX, 500);
        CCamera* c = g_CameraManager.CreateCamera();
        c->SetViewRect(k.viewX, 400, k.viewWidth, 200, 0);
        c->m_borderX = k.border;
        c->m_borderY = 0;
        c->m_speedX = k.speed;
        c->m_speedY = -1;
        // The target can be named either by object index or by instance id; both must give the
        // same move.
        for (int32_t t : {object, target->id}) {  // by object and by instance id
            // View x is reset on each pass because Update moves it.
            c->m_viewX = k.viewX;
            c->m_targetInstance = t;
            c->Update();
            EXPECT_FLOAT_EQ(c->m_viewX, k.expected) << k.what << " target " << t;
            // After following, the rebuilt inverse view must place the eye at the centre of the
            // new rectangle.
            EXPECT_NEAR(c->m_invViewMat[12], c->m_viewX + k.viewWidth / 2, 1e-3) << k.what;
        }
        Room_SetCurrent(nullptr);
    }
}

TEST_F(Cameras, TheFixedSlotsFollowTheRoomAndEndWithIt) {
    CInstanceWorld world;
    CRoom room;
    Room_SetCurrent(&room);
    CCamera* byDefault = g_CameraManager.CreateCamera();
    // This camera is made the default, which BeginRoom puts in fixed slot 0.
    g_DefaultCameraID = byDefault->GetID();
    CCamera* archive = g_CameraManager.CreateCameraFromView(0, 0, 320, 240, 0, 0, -1, -1, -1);
    // Cameras that exist at this point survive EndRoom; the archive camera is checked for this
    // below, and the clone made afterwards is not kept.
    g_CameraManager.MarkArchiveCameras();
    CCamera* clone = g_CameraManager.CloneCamera(archive->GetID());
    ASSERT_NE(clone, nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(clone->m_viewProjMat[i], archive->m_viewProjMat[i]) << i;
    // The test expects the camera named by room view 2 to appear in fixed slot 3, while slot 1,
    // which no view names, stays empty.
    room.m_pViews[2]->cameraID = clone->GetID();
    g_CameraManager.BeginRoom();
    EXPECT_EQ(g_CameraManager.FixedSlot(0), byDefault);
    EXPECT_EQ(g_CameraManager.FixedSlot(3), clone);
    EXPECT_EQ(g_CameraManager.FixedSlot(1), nullptr);
    EXPECT_NE(g_CameraManager.ScriptInstance(), nullptr);
    g_CameraManager.SetActiveCamera(clone->GetID());
    EXPECT_EQ(g_CameraManager.GetActiveCamera(), clone);
    const int32_t cloneID = clone->GetID();
    // EndRoom frees the clone and clears the active camera, every fixed slot and the script
    // instance. Lookups of the freed id and of -1 then return null.
    g_CameraManager.EndRoom();
    EXPECT_EQ(g_CameraManager.GetCamera(cloneID), nullptr);
    EXPECT_EQ(g_CameraManager.GetActiveCamera(), nullptr);
    EXPECT_EQ(g_CameraManager.FixedSlot(0), nullptr);
    EXPECT_EQ(g_CameraManager.ScriptInstance(), nullptr);
    EXPECT_EQ(g_CameraManager.GetCamera(archive->GetID()), archive);
    EXPECT_EQ(g_CameraManager.GetCamera(-1), nullptr);
    // The freed slot's id names the next camera made.
    EXPECT_EQ(g_CameraManager.CreateCamera()->GetID(), cloneID);
}
