// Paths: polylines, lengths, times, positions and reshaping.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Path/Path_Class.h"

namespace {
// Tests CPath on its own: points with speeds, the closed flag and the kind, the values computed
// from them (polyline, length, time and position), then reshaping, point edits and the points used
// for drawing. MakePath returns a new CPath that the caller owns, and every test wraps it in a
// unique_ptr. Kind 0 gives straight segments and kind 1 smooth ones. Edits such as SetClosed,
// SetPrecision, ChangePoint or Rescale change the length and the polyline, and the tests read
// these right after each edit.
CPath* MakePath(std::initializer_list<SPathPoint> points, bool closed, int kind = 0) {
    auto* p = new CPath;
    p->SetClosed(closed);
    p->SetKind(kind);
    for (const SPathPoint& pt : points) p->AddPoint(pt.x, pt.y, pt.speed);
    return p;
}
}  // namespace

TEST(Path, StraightLengthOpenAndClosed) {
    std::unique_ptr<CPath> p(MakePath({{0, 0, 100}, {100, 0, 100}}, true));
    // A closed two-point path ends where it started, so the polyline has three points.
    ASSERT_EQ(p->PolylineCount(), 3);
    EXPECT_FLOAT_EQ(p->Polyline()[2].x, 0);
    EXPECT_FLOAT_EQ(p->GetLength(), 200);
    p->SetClosed(false);
    EXPECT_FLOAT_EQ(p->GetLength(), 100);
}

TEST(Path, TimeDependsOnTheSpeedsAtBothEnds) {
    struct Case {
        float s1, s2, time;
    };
    for (Case c : {Case{100, 100, 100}, Case{50, 50, 200}, Case{200, 200, 50}}) {
        std::unique_ptr<CPath> p(MakePath({{0, 0, c.s1}, {100, 0, c.s2}}, false));
        // The time comes out as length * 100 / speed: 100 at 100, 200 at 50 and 50 at 200.
        EXPECT_FLOAT_EQ(p->GetTime(), c.time) << c.s1;
    }
}

TEST(Path, PositionsAlongThePolyline) {
    std::unique_ptr<CPath> line(MakePath({{0, 0, 100}, {30, 40, 50}}, false));
    SPathPoint mid = line->GetPosition(0.5f);
    EXPECT_FLOAT_EQ(mid.x, 15);
    EXPECT_FLOAT_EQ(mid.y, 20);
    // Halfway along the 50-long line is (15, 20), and the speed there lies midway between 100 and
    // 50.
    EXPECT_FLOAT_EQ(mid.speed, 75);
    // Out of range and NaN fractions clamp.
    EXPECT_FLOAT_EQ(line->GetX(2.0f), 30);
    EXPECT_FLOAT_EQ(line->GetX(-1.0f), 0);
    EXPECT_FLOAT_EQ(line->GetX(NAN), 0);

    std::unique_ptr<CPath> square(MakePath({{0, 0, 100}, {100, 0, 100}, {100, 100, 100}, {0, 100, 100}}, true));
    SPathPoint opposite = square->GetPosition(0.5f);
    // Half of the 400-long closed square is the opposite corner.
    EXPECT_FLOAT_EQ(opposite.x, 100);
    EXPECT_FLOAT_EQ(opposite.y, 100);

    CPath empty;
    SPathPoint none = empty.GetPosition(0.3f);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
    // An empty path answers the origin with a speed of 100.
    EXPECT_EQ(none.speed, 100);
}

TEST(Path, KindAndPrecisionAreClamped) {
    CPath p;
    p.SetKind(2);
    // On a CPath, kind 2 is set back to 0, while the store keeps a loaded kind 2 as read.
    EXPECT_EQ(p.GetKind(), 0);
    p.SetPrecision(12);
    EXPECT_EQ(p.GetPrecision(), 8);
    p.SetPrecision(-1);
    EXPECT_EQ(p.GetPrecision(), 0);
}

TEST(Path, SmoothPaths) {
    // Two points: a straight line whatever the precision.
    for (int precision : {0, 4, 8}) {
        std::unique_ptr<CPath> p(MakePath({{0, 0, 100}, {50, 0, 100}}, false, 1));
        p->SetPrecision(precision);
        EXPECT_FLOAT_EQ(p->GetLength(), 50) << precision;
    }
    // Closed with precision 0: nothing at all.
    std::unique_ptr<CPath> closed(MakePath({{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}, true, 1));
    closed->SetPrecision(0);
    // A closed smooth path with precision 0 has no polyline points and a length of 0.
    EXPECT_EQ(closed->PolylineCount(), 0);
    EXPECT_FLOAT_EQ(closed->GetLength(), 0);
    // A smooth corner is shorter than the straight one but passes near the midpoints.
    std::unique_ptr<CPath> corner(MakePath({{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}, false, 1));
    EXPECT_LT(corner->GetLength(), 200);
    // The curved corner is shorter than the 200 of the straight one but longer than 150, and it
    // still ends on the last point.
    EXPECT_GT(corner->GetLength(), 150);
    const SPathPolyPoint& last = corner->Polyline()[corner->PolylineCount() - 1];
    EXPECT_FLOAT_EQ(last.x, 100);
    EXPECT_FLOAT_EQ(last.y, 100);
}

TEST(Path, RotateMirrorFlipAboutTheCentre) {
    std::unique_ptr<CPath> p(MakePath({{1, 0, 100}, {-1, 0, 100}}, false));
    // Rotation is about the centre (0, 0): (1, 0) turned by 90 degrees goes to (0, -1).
    p->Rotate(90);
    EXPECT_NEAR(p->GetPoint(0).x, 0, 1e-5);
    EXPECT_NEAR(p->GetPoint(0).y, -1, 1e-5);
    EXPECT_NEAR(p->GetPoint(1).y, 1, 1e-5);

    std::unique_ptr<CPath> q(MakePath({{10, 0, 100}, {20, 5, 100}}, false));
    q->Mirror();
    // Mirror is about the centre x 15, so 10 and 20 swap. Flip is about the centre y 2.5, so 0
    // becomes 5.
    EXPECT_FLOAT_EQ(q->GetPoint(0).x, 20);
    EXPECT_FLOAT_EQ(q->GetPoint(1).x, 10);
    q->Flip();
    EXPECT_FLOAT_EQ(q->GetPoint(0).y, 5);
    q->Rescale(2, 1);
    // Rescale by 2 about x 15: 20 becomes 25 and 10 becomes 5.
    EXPECT_FLOAT_EQ(q->GetPoint(0).x, 25);
    EXPECT_FLOAT_EQ(q->GetPoint(1).x, 5);
}

TEST(Path, PointEditsIgnoreBadIndicesAndRecompute) {
    std::unique_ptr<CPath> p(MakePath({{0, 0, 100}, {10, 0, 100}}, false));
    // Inserting at 5, changing -1 and deleting 2 are all past the two points, so none of them has
    // any effect.
    p->InsertPoint(5, 1, 1, 1);
    p->ChangePoint(-1, 1, 1, 1);
    p->DeletePoint(2);
    EXPECT_EQ(p->GetNumber(), 2);
    SPathPoint def = p->GetPoint(7);
    // A point read from a bad index has a speed of 1.
    EXPECT_EQ(def.speed, 1);
    p->InsertPoint(1, 5, 0, 100);
    p->ChangePoint(2, 20, 0, 100);
    // After the edits the points are 0, 5 and 20, giving a length of 20.
    EXPECT_FLOAT_EQ(p->GetLength(), 20);
    p->Reverse();
    EXPECT_FLOAT_EQ(p->GetPoint(0).x, 20);
    p->Append(p.get());  // appending itself doubles the points
    EXPECT_EQ(p->GetNumber(), 6);
    p->DeletePoint(0);
    EXPECT_EQ(p->GetNumber(), 5);
    // Growth keeps every point across many insertions.
    for (int i = 0; i < 100; ++i) p->AddPoint(float(i), 0, 100);
    EXPECT_EQ(p->GetNumber(), 105);
    EXPECT_FLOAT_EQ(p->GetPoint(104).x, 99);
}

TEST(Path, DrawVertexCountsRoundTiesToEven) {
    struct Case {
        float length;
        bool closed;
        int vertices;
    };
    // The counts follow length / 4 with ties rounded to even: 0.5 gives 0, 1.5 gives 2, 2.5 gives
    // 2 and 3.5 gives 4. The closed path of 6 gets one more.
    for (Case c : {Case{2, false, 0}, Case{6, false, 2}, Case{6, true, 3}, Case{10, false, 2}, Case{14, false, 4}}) {
        // A closed path of two points doubles back: halve the segment.
        const float end = c.closed ? c.length / 2 : c.length;
        std::unique_ptr<CPath> p(MakePath({{0, 0, 100}, {end, 0, 100}}, c.closed));
        SPathPoint out[8];
        EXPECT_EQ(p->DrawPoints(true, 0, 0, out, 8), c.vertices) << c.length << " " << c.closed;
    }
    std::unique_ptr<CPath> p(MakePath({{10, 10, 100}, {30, 10, 100}}, false));
    SPathPoint out[8];
    ASSERT_EQ(p->DrawPoints(false, 100, 200, out, 8), 5);
    EXPECT_FLOAT_EQ(out[0].x, 100);  // relative: the start sits at (x, y)
    EXPECT_FLOAT_EQ(out[0].y, 200);
    // 20 / 4 = 5 vertices spaced 4 apart, so they run from 100 to 116 and stop one spacing short
    // of the end.
    EXPECT_FLOAT_EQ(out[4].x, 116);  // the last vertex stops short of the end
}
