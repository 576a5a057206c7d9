// Collision query built-ins: read the arguments, run the query command, write
// the id, the flag or the number of hits.
#include "Function/Function_Game_Collision.h"

#include <algorithm>
#include <vector>

#include "Code/Code_Function.h"
#include "Object/Object_Instance.h"
#include "Run/Run_CollisionQuery.h"
#include "Run/Run_Iterator.h"
#include "Support/Support_DsList.h"

namespace {

// Hits of the running list query; queries do not nest, so one serves all.
SCollisionHits s_hits;

// The sort compares squared distances. Their order matches that of true distances, since both are
// non-negative, so no square root is taken.
struct SDistanceHit {
    int32_t id;
    float distance2;  // squared distance of the instance's position to the reference point
};
// This is a scratch buffer shared by ordered fills. It is cleared at the start of each fill, so
// its capacity carries over between calls.
std::vector<SDistanceHit> s_ordered;

// The result is always a real id, with no object-model form; a null instance gives TARGET_NOONE.
inline void SetInstance(SValue& result, const CInstance* instance) {
    result.SetReal(instance ? static_cast<double>(instance->id) : static_cast<double>(TARGET_NOONE));
}

// Appends the hits of s_hits to the user's list, nearest to (x, y) first when
// ordered, and answers how many there were.
void CollisionList_Fill(const SCollisionHits& hits, CDsList* list, bool ordered, float x, float y) {
    if (!ordered) {
        // An unordered fill appends the ids in the order the query reported them.
        for (int32_t i = 0; i < hits.count; ++i) list->Add(SValue::Real(static_cast<double>(hits.items[i]->id)));
        return;
    }
    s_ordered.clear();
    for (int32_t i = 0; i < hits.count; ++i) {
        const CInstance* h = hits.items[i];
        // Distance is measured from the instance's x and y. For example, a hit at (3, 4) with
        // reference (0, 0) gets distance2 = 9 + 16 = 25.
        const float dx = h->x - x, dy = h->y - y;
        s_ordered.push_back(SDistanceHit{h->id, dx * dx + dy * dy});
    }
    // std::sort is not stable, so hits at equal distance can come out in any order.
    std::sort(s_ordered.begin(), s_ordered.end(), [](const SDistanceHit& a, const SDistanceHit& b) { return a.distance2 < b.distance2; });
    for (const SDistanceHit& h : s_ordered) list->Add(SValue::Real(static_cast<double>(h.id)));
}

// The shape of every _list built-in: find the user's list (its error ends the
// call), run the query into s_hits, append, answer the count.
template <class Query>
void RunListQuery(SValue& result, int32_t listId, bool ordered, float refX, float refY, Query&& query) {
    CDsList* list = DsList_Get(listId);
    // When the list id finds no list, no query runs and the result stays untouched.
    if (!list) return;
    s_hits.Clear();
    query(&s_hits);
    // The count is read before the fill, and the second Clear leaves s_hits empty for the next
    // query.
    const int32_t found = s_hits.count;
    CollisionList_Fill(s_hits, list, ordered, refX, refY);
    s_hits.Clear();
    // The result is the number of hits from this query, not the list's size. Ids are appended
    // after whatever the list already held.
    result.SetReal(static_cast<double>(found));
}

}  // namespace

// ---- point, rectangle, circle, ellipse, line ---------------------------------------------

void F_collision_point(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    // The arguments are (x, y, object, precise, notme). No hits buffer is passed, and the returned
    // instance becomes the result.
    SetInstance(result, Command_CollisionPoint(self, KLGI32(args, 2), KLGB(args, 3), KLGB(args, 4), nullptr, KLGF(args, 0), KLGF(args, 1)));
}

void F_collision_point_list(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    const float x = KLGF(args, 0), y = KLGF(args, 1);
    const int32_t target = KLGI32(args, 2);
    const bool precise = KLGB(args, 3), notMe = KLGB(args, 4);
    RunListQuery(result, KLGI32(args, 5), KLGB(args, 6), x, y,
                 [&](SCollisionHits* hits) { Command_CollisionPoint(self, target, precise, notMe, hits, x, y); });
}

void F_collision_rectangle(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    SetInstance(result, Command_CollisionRectangle(self, KLGI32(args, 4), KLGB(args, 5), KLGB(args, 6), nullptr, KLGF(args, 0), KLGF(args, 1),
                                                   KLGF(args, 2), KLGF(args, 3)));
}

void F_collision_rectangle_list(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    const float x1 = KLGF(args, 0), y1 = KLGF(args, 1), x2 = KLGF(args, 2), y2 = KLGF(args, 3);
    const int32_t target = KLGI32(args, 4);
    const bool precise = KLGB(args, 5), notMe = KLGB(args, 6);
    // The reference point for ordering is the rectangle's centre: (0, 0) to (10, 20) orders from
    // (5, 10).
    RunListQuery(result, KLGI32(args, 7), KLGB(args, 8), (x1 + x2) / 2.0f, (y1 + y2) / 2.0f,
                 [&](SCollisionHits* hits) { Command_CollisionRectangle(self, target, precise, notMe, hits, x1, y1, x2, y2); });
}

void F_collision_circle(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    const float x = KLGF(args, 0), y = KLGF(args, 1), r = KLGF(args, 2);
    // A circle is queried as the ellipse inscribed in its bounding square: x = 10, y = 10, r = 5
    // gives (5, 5) to (15, 15).
    SetInstance(result, Command_CollisionEllipse(self, KLGI32(args, 3), KLGB(args, 4), KLGB(args, 5), nullptr, x - r, y - r, x + r, y + r));
}

void F_collision_circle_list(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    const float x = KLGF(args, 0), y = KLGF(args, 1), r = KLGF(args, 2);
    const int32_t target = KLGI32(args, 3);
    const bool precise = KLGB(args, 4), notMe = KLGB(args, 5);
    RunListQuery(result, KLGI32(args, 6), KLGB(args, 7), x, y,
                 [&](SCollisionHits* hits) { Command_CollisionEllipse(self, target, precise, notMe, hits, x - r, y - r, x + r, y + r); });
}

void F_collision_ellipse(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    SetInstance(result, Command_CollisionEllipse(self, KLGI32(args, 4), KLGB(args, 5), KLGB(args, 6), nullptr, KLGF(args, 0), KLGF(args, 1),
                                                 KLGF(args, 2), KLGF(args, 3)));
}

void F_collision_ellipse_list(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    const float x1 = KLGF(args, 0), y1 = KLGF(args, 1), x2 = KLGF(args, 2), y2 = KLGF(args, 3);
    const int32_t target = KLGI32(args, 4);
    const bool precise = KLGB(args, 5), notMe = KLGB(args, 6);
    // As with the rectangle, the ellipse's box centre is the reference point for ordering.
    RunListQuery(result, KLGI32(args, 7), KLGB(args, 8), (x1 + x2) / 2.0f, (y1 + y2) / 2.0f,
                 [&](SCollisionHits* hits) { Command_CollisionEllipse(self, target, precise, notMe, hits, x1, y1, x2, y2); });
}

void F_collision_line(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    SetInstance(result, Command_CollisionLine(self, KLGI32(args, 4), KLGB(args, 5), KLGB(args, 6), nullptr, KLGF(args, 0), KLGF(args, 1),
                                              KLGF(args, 2), KLGF(args, 3)));
}

void F_collision_line_list(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    const float x1 = KLGF(args, 0), y1 = KLGF(args, 1), x2 = KLGF(args, 2), y2 = KLGF(args, 3);
    const int32_t target = KLGI32(args, 4);
    const bool precise = KLGB(args, 5), notMe = KLGB(args, 6);
    // A line orders hits from its start point (x1, y1), not from its midpoint.
    RunListQuery(result, KLGI32(args, 7), KLGB(args, 8), x1, y1,
                 [&](SCollisionHits* hits) { Command_CollisionLine(self, target, precise, notMe, hits, x1, y1, x2, y2); });
}

// ---- instance position and place ---------------------------------------------------------

void F_instance_position(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // No self is involved, only the target and the point.
    SetInstance(result, Command_InstancePosition(KLGI32(args, 2), nullptr, KLGF(args, 0), KLGF(args, 1)));
}

void F_instance_position_list(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    const float x = KLGF(args, 0), y = KLGF(args, 1);
    const int32_t target = KLGI32(args, 2);
    // Registered with four arguments: the ordering flag is read only when given.
    const bool ordered = argc > 4 && KLGB(args, 4);
    // The arguments are (x, y, object, list), with an optional ordering flag as the fifth.
    RunListQuery(result, KLGI32(args, 3), ordered, x, y, [&](SCollisionHits* hits) { Command_InstancePosition(target, hits, x, y); });
}

void F_instance_place(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    SetInstance(result, Command_InstancePlace(self, KLGI32(args, 2), nullptr, KLGF(args, 0), KLGF(args, 1)));
}

void F_instance_place_list(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    const float x = KLGF(args, 0), y = KLGF(args, 1);
    const int32_t target = KLGI32(args, 2);
    // The ordering reference is the place (x, y) being tested.
    RunListQuery(result, KLGI32(args, 3), KLGB(args, 4), x, y, [&](SCollisionHits* hits) { Command_InstancePlace(self, target, hits, x, y); });
}

// ---- meeting, free, empty ------------------------------------------------------------------

void F_place_meeting(SValue& result, CInstance* self, CInstance* other, int, SValue* args) {
    const float x = KLGF(args, 0), y = KLGF(args, 1);
    int32_t target = KLGI32(args, 2);
    // TARGET_SELF and TARGET_OTHER become the concrete id only when that instance exists;
    // otherwise the special value goes on unchanged. TARGET_NOONE yields 0 without calling the
    // command.
    if (target == TARGET_SELF && self) target = self->id;
    else if (target == TARGET_OTHER && other) target = other->id;
    result.SetReal(target != TARGET_NOONE && Command_PlaceMeeting(self, target, x, y) ? 1.0 : 0.0);
}

void F_place_free(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    result.SetReal(Command_PlaceFree(self, KLGF(args, 0), KLGF(args, 1)) ? 1.0 : 0.0);
}

void F_place_empty(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    // Only exactly three arguments read a target; any other count tests against TARGET_ALL.
    const int32_t target = argc == 3 ? KLGI32(args, 2) : TARGET_ALL;
    result.SetReal(Command_PlaceEmpty(self, target, KLGF(args, 0), KLGF(args, 1)) ? 1.0 : 0.0);
}

void F_position_meeting(SValue& result, CInstance* self, CInstance* other, int, SValue* args) {
    // The point is passed twice, as floats and as KLGI32 integers of the same two arguments. The
    // result is a bool value, unlike the real 1 or 0 of the neighbouring built-ins.
    result.SetBool(Command_PositionMeetingAt(self, other, KLGI32(args, 2), KLGF(args, 0), KLGF(args, 1), KLGI32(args, 0), KLGI32(args, 1)));
}

int position_meeting_native(CInstance* self, CInstance* other, int32_t target, float x, float y) {
    // The integer copies come from static_cast, which truncates toward zero, so x = -1.5 gives -1.
    // The return is 1 or 0.
    return Command_PositionMeetingAt(self, other, target, x, y, static_cast<int32_t>(x), static_cast<int32_t>(y)) ? 1 : 0;
}

void F_position_empty(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // This inverts the meeting test against all instances, so the result is 1 when nothing is at
    // the point. Self is not used.
    result.SetReal(Command_PositionMeeting(TARGET_ALL, KLGF(args, 0), KLGF(args, 1)) ? 0.0 : 1.0);
}
