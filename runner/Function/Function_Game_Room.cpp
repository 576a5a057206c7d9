// The game built-ins of room changes, game control and the geometry tests.
// Room changes and game ends are only recorded in the pending room; the frame
// acts on them after the phase.
#include <algorithm>
#include <cmath>

#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Function/Function_Game.h"
#include "Platform/Timing.h"
#include "Room/Room_Main.h"
#include "Run/Run_State.h"
#include "Run/Run_Switch.h"

// ---- rooms and game control ------------------------------------------------------------

void F_room_goto(SValue&, CInstance*, CInstance*, int, SValue* args) { Command_RoomGoto(KLGI32(args, 0), 0); }
// These three take no arguments and only record the room change.
void F_room_goto_previous(SValue&, CInstance*, CInstance*, int, SValue*) { Command_RoomGotoPrevious(); }
void F_room_goto_next(SValue&, CInstance*, CInstance*, int, SValue*) { Command_RoomGotoNext(); }
void F_room_restart(SValue&, CInstance*, CInstance*, int, SValue*) { Command_RoomRestart(); }

void F_room_previous(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const int32_t room = KLGI32(args, 0);
    // Returns -1 for a room that does not exist or for the first room; otherwise it returns the
    // room before it.
    result.SetReal(Room_Exists(room) && room != Room_First() ? Room_Previous(room) : -1);
}

void F_room_next(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const int32_t room = KLGI32(args, 0);
    // Returns -1 for a missing room or for the last room, so a script can stop walking forward on
    // -1.
    result.SetReal(Room_Exists(room) && room != Room_Last() ? Room_Next(room) : -1);
}

// Forwards the raw argument count and values to the native form.
void F_game_end(SValue&, CInstance*, CInstance*, int argc, SValue* args) { game_end_native(argc, args); }

void game_restart_native() { Command_GameRestart(); }
void F_game_restart(SValue&, CInstance*, CInstance*, int, SValue*) { game_restart_native(); }

// Transitions are not supported: both report "none".
void F_transition_define(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(-1.0); }
void F_transition_exists(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(-1.0); }

// Values of zero or less skip the sleep entirely.
void F_sleep(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const int32_t ms = KLGI32(args, 0);
    // The product is taken in 64 bits so that a large millisecond count cannot overflow. For
    // example, 3000 becomes 3000000.
    if (ms > 0) Timing_Sleep(int64_t(ms) * 1000);
}

// ---- geometry: single precision, edges inclusive ---------------------------------------

bool PointInTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3) {
    // Both edge vectors and the point are measured from the first corner. The point is then solved
    // for weights u along the edge to corner 3 and v along the edge to corner 2.
    const float ax = x3 - x1, ay = y3 - y1;
    const float bx = x2 - x1, by = y2 - y1;
    const float qx = px - x1, qy = py - y1;
    const float aa = ax * ax + ay * ay, ab = ax * bx + ay * by, bb = bx * bx + by * by;
    const float ap = ax * qx + ay * qy, bp = bx * qx + by * qy;
    // Inverse of the Gram determinant shared by both weights.
    const float k = 1.0f / (aa * bb - ab * ab);
    const float u = (bb * ap - ab * bp) * k;
    const float v = (aa * bp - ab * ap) * k;
    // Worked example with corners (0,0), (10,0), (0,10) and point (2,3): aa=100, ab=0, bb=100,
    // ap=30, bp=20. That gives u=0.3 and v=0.2, with a sum of 0.5, so the point is inside.
    return u >= 0.0f && v >= 0.0f && u + v < 1.0f;
}

namespace {

// The corners are used as given, so the first must be the smaller one on both axes. Swapped
// corners reject every point.
bool PointInRect(float px, float py, float x1, float y1, float x2, float y2) {
    return px >= x1 && px <= x2 && py >= y1 && py <= y2;
}

// 1 source within destination, 2 sharing a point, 0 apart. For axis-aligned
// rectangles corner and edge-crossing tests reduce to interval tests.
int RectangleInRectangle(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2, float dy2) {
    // Corners are put in order first, so the caller may pass them either way round.
    const float sl = std::min(sx1, sx2), sr = std::max(sx1, sx2), st = std::min(sy1, sy2), sb = std::max(sy1, sy2);
    const float dl = std::min(dx1, dx2), dr = std::max(dx1, dx2), dt = std::min(dy1, dy2), db = std::max(dy1, dy2);
    // Full containment is tested before overlap so that it takes precedence.
    if (sl >= dl && sr <= dr && st >= dt && sb <= db) return 1;
    // Touching edges count as sharing. For example, source (0,0)-(10,10) against destination
    // (10,0)-(20,10) gives 2.
    if (sr >= dl && sl <= dr && sb >= dt && st <= db) return 2;
    return 0;
}

int RectangleInCircle(float x1, float y1, float x2, float y2, float cx, float cy, float radius) {
    // The rectangle point nearest the centre, found by clamping. This expects x1<=x2 and y1<=y2.
    const float nx = std::min(std::max(cx, x1), x2), ny = std::min(std::max(cy, y1), y2);
    const float r2 = radius * radius;
    auto d2 = [&](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy); };
    if (d2(nx, ny) > r2) return 0;
    // Example: rectangle (0,0)-(2,2) with centre (1,1) and radius 2 has nearest distance 0 and
    // corner distances squared of 2 (at most 4), giving 1.
    const bool all = d2(x1, y1) <= r2 && d2(x2, y1) <= r2 && d2(x2, y2) <= r2 && d2(x1, y2) <= r2;
    return all ? 1 : 2;
}

int RectangleInTriangle(float x1, float y1, float x2, float y2, const float t[6]) {
    const float corners[8] = {x1, y1, x2, y1, x2, y2, x1, y2};
    int inside = 0;
    for (int c = 0; c < 4; ++c)
        if (PointInTriangle(corners[2 * c], corners[2 * c + 1], t[0], t[1], t[2], t[3], t[4], t[5])) ++inside;
    // All four corners inside means contained. Some inside means overlap.
    if (inside == 4) return 1;
    if (inside > 0) return 2;
    // With no corner inside, a separating-axis test decides. It uses the two rectangle axes and a
    // normal to each triangle edge.
    const float axes[10] = {0, 1, 1, 0, t[1] - t[3], t[2] - t[0], t[3] - t[5], t[4] - t[2], t[5] - t[1], t[0] - t[4]};
    for (int a = 0; a < 5; ++a) {
        const float ax = axes[2 * a], ay = axes[2 * a + 1];
        float rMin = corners[0] * ax + corners[1] * ay, rMax = rMin;
        for (int c = 1; c < 4; ++c) {
            const float p = corners[2 * c] * ax + corners[2 * c + 1] * ay;
            rMin = std::min(rMin, p);
            rMax = std::max(rMax, p);
        }
        float tMin = t[0] * ax + t[1] * ay, tMax = tMin;
        for (int c = 1; c < 3; ++c) {
            const float p = t[2 * c] * ax + t[2 * c + 1] * ay;
            tMin = std::min(tMin, p);
            tMax = std::max(tMax, p);
        }
        // Intervals that only touch count as apart.
        if (rMax <= tMin || rMin >= tMax) return 0;
    }
    // No axis separates them, so they overlap even though no rectangle corner lies in the
    // triangle, as when the triangle pokes in from one side.
    return 2;
}

}  // namespace

void F_point_in_rectangle(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // Argument order is point, then the two rectangle corners, with corners not reordered.
    result.SetReal(PointInRect(KLGF(args, 0), KLGF(args, 1), KLGF(args, 2), KLGF(args, 3), KLGF(args, 4), KLGF(args, 5)) ? 1.0 : 0.0);
}

void F_point_in_triangle(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // Argument order is point, then the three corners. The answer is 1.0 or 0.0.
    result.SetReal(PointInTriangle(KLGF(args, 0), KLGF(args, 1), KLGF(args, 2), KLGF(args, 3), KLGF(args, 4), KLGF(args, 5),
                                   KLGF(args, 6), KLGF(args, 7))
                       ? 1.0
                       : 0.0);
}

void F_point_in_circle(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const float dx = KLGF(args, 0) - KLGF(args, 2), dy = KLGF(args, 1) - KLGF(args, 3);
    // Compares the true distance with the radius, so a point exactly on the circle counts.
    result.SetReal(std::sqrt(dx * dx + dy * dy) <= KLGF(args, 4) ? 1.0 : 0.0);
}

void F_rectangle_in_rectangle(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // Returns 0, 1 or 2 as a real.
    result.SetReal(RectangleInRectangle(KLGF(args, 0), KLGF(args, 1), KLGF(args, 2), KLGF(args, 3), KLGF(args, 4), KLGF(args, 5),
                                        KLGF(args, 6), KLGF(args, 7)));
}

void F_rectangle_in_triangle(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // Triangle corners come from arguments 4 to 9, after the rectangle's four values.
    const float triangle[6] = {KLGF(args, 4), KLGF(args, 5), KLGF(args, 6), KLGF(args, 7), KLGF(args, 8), KLGF(args, 9)};
    result.SetReal(RectangleInTriangle(KLGF(args, 0), KLGF(args, 1), KLGF(args, 2), KLGF(args, 3), triangle));
}

void F_rectangle_in_circle(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // Rectangle corners come first, then centre and radius. The corners must already be in order.
    result.SetReal(RectangleInCircle(KLGF(args, 0), KLGF(args, 1), KLGF(args, 2), KLGF(args, 3), KLGF(args, 4), KLGF(args, 5),
                                     KLGF(args, 6)));
}
