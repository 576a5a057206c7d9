// Alarms, timelines, and the room and view boundary events.
#include "Run/Run_Alarm.h"

#include <cmath>

#include "Debug/Profiler.h"
#include "Graphics/Graphics_Camera.h"
#include "Object/Object_Event.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_EventWalk.h"
#include "Run/Run_Room.h"
#include "Run/Run_State.h"
#include "TimeLine/TimeLine_Class.h"
#include "TimeLine/TimeLine_Main.h"

namespace {

constexpr int32_t OTHER_OUTSIDE_ROOM = 0;
constexpr int32_t OTHER_INTERSECT_BOUNDARY = 1;
constexpr int32_t OTHER_OUTSIDE_VIEW = 40;   // + view
constexpr int32_t OTHER_BOUNDARY_VIEW = 50;  // + view

// ---- timelines -----------------------------------------------------------------------

void StepTimeline(CInstance* instance) {
    // Only an instance with a running timeline is stepped. A missing timeline block or a negative
    // index means no timeline is assigned, and the position stays as it is.
    if (!(instance->flags & INSTANCE_TIMELINE_RUNNING)) return;
    SPathAndTimeline* state = instance->pPathAndTimeline;
    if (!state || state->timelineIndex < 0) return;
    const int32_t index = state->timelineIndex;
    const CTimeLine* timeline = TimeLine_Get(index);
    // If TimeLine_Get finds no timeline, or the timeline has no moments, the position does not
    // advance this step.
    if (!timeline || timeline->GetCount() == 0) return;

    // Position and speed are read once, before any moment runs, so the range of moments is fixed
    // for the step. Example: pos 10, speed 2 gives end 12, and the moments timed in [10, 12) run.
    const float pos = state->timelinePosition;
    const float speed = state->timelineSpeed;
    const float end = pos + speed;
    // Moments are looked up again by PerformTimelineMoment: a moment may edit
    // or delete the timeline.
    if (speed == 0.0f) {
        // Standing still: the moments a position set by hand skipped over.
        const int32_t last = timeline->FirstAtOrAfter(pos);
        // Runs the moments from the previous step's position up to, but not including, pos. If the
        // position was set back by hand, timelinePrevious is past pos and nothing runs.
        for (int32_t i = timeline->FirstAtOrAfter(state->timelinePrevious); i < last; ++i)
            PerformTimelineMoment(instance, instance, index, i);
    } else if (speed > 0.0f) {
        // [pos, pos + speed)
        const int32_t last = timeline->FirstAtOrAfter(end);
        for (int32_t i = timeline->FirstAtOrAfter(pos); i < last; ++i) PerformTimelineMoment(instance, instance, index, i);
    } else {
        // (pos + speed, pos], the mirror of the forward range, so that running
        // backwards visits every moment exactly once.
        const int32_t last = timeline->LastAtOrBefore(end);
        // Example: pos 12, speed -2 gives end 10. The walk starts at the last moment at or before
        // 12 and stops above the last moment at or before 10, so only the moments timed in (10,
        // 12] run.
        for (int32_t i = timeline->LastAtOrBefore(pos); i > last; --i) PerformTimelineMoment(instance, instance, index, i);
    }

    // The state pointer is read again because the moments have run script since it was first read.
    state = instance->pPathAndTimeline;
    // A moment that set the position keeps it for this step.
    if (state->timelinePosition == pos) state->timelinePosition = end;
    // The start position of this step is kept here; the standing-still branch uses it on the next
    // step.
    state->timelinePrevious = pos;

    if (!(instance->flags & INSTANCE_TIMELINE_LOOP)) return;
    // The timeline is fetched again because a moment may have assigned a different timeline index.
    const CTimeLine* now = TimeLine_Get(state->timelineIndex);
    if (!now || now->GetCount() == 0) return;
    // The time of the last moment is the wrap point. Example: last moment at 30, speed 4, position
    // 32 wraps to 0. A position exactly at 30 does not wrap.
    const float lastTime = static_cast<float>(now->GetTime(now->GetCount() - 1));
    if (speed >= 0.0f) {
        if (state->timelinePosition > lastTime) state->timelinePosition = 0.0f;
    } else if (state->timelinePosition < 0.0f) {
        state->timelinePosition = lastTime;
    }
}

// ---- room and view tests ------------------------------------------------------------

bool PointInside(const CInstance* instance, int32_t width, int32_t height) {
    // The room's edges count as inside, so an instance at x equal to the width is not outside.
    return instance->x >= 0.0f && instance->x <= static_cast<float>(width) && instance->y >= 0.0f &&
           instance->y <= static_cast<float>(height);
}

// Negative on the inner side of edge k.
double Side(const SViewRegion& r, int32_t k, double x, double y) {
    // This is the next corner, with corner 3 wrapping round to corner 0.
    const int32_t j = (k + 1) & 3;
    const double ex = r.px[j] - r.px[k], ey = r.py[j] - r.py[k];
    // This is the cross product of edge k with the point's offset from its start corner. It is
    // zero on the edge's line, and its sign tells the two sides apart.
    return ex * (y - r.py[k]) - ey * (x - r.px[k]);
}

// True when some edge has every one of the points on its outer side (or on it).
bool SomeEdgeHasAllOutside(const SViewRegion& r, const double* xs, const double* ys, int32_t n) {
    for (int32_t k = 0; k < 4; ++k) {
        int32_t outside = 0;
        for (int32_t i = 0; i < n; ++i)
            if (Side(r, k, xs[i], ys[i]) >= 0.0) ++outside;
        // All n points are on or beyond edge k, so this edge separates the shape from the region.
        if (outside == n) return true;
    }
    return false;
}

bool AllInsideOrOn(const SViewRegion& r, const double* xs, const double* ys, int32_t n) {
    for (int32_t k = 0; k < 4; ++k)
        for (int32_t i = 0; i < n; ++i)
            if (Side(r, k, xs[i], ys[i]) > 0.0) return false;
    return true;
}

void BoxCorners(const SBoundingBox& b, double xs[4], double ys[4]) {
    // The corners go top-left, top-right, bottom-right, bottom-left.
    xs[0] = b.left, ys[0] = b.top;
    xs[1] = b.right, ys[1] = b.top;
    xs[2] = b.right, ys[2] = b.bottom;
    xs[3] = b.left, ys[3] = b.bottom;
}

bool BoxBeyond(const SBoundingBox& b, const SViewRegion& r) {
    // The comparisons are strict, so a box that only touches the integer bounds is not beyond
    // them.
    return b.right < r.left || b.left > r.right || b.bottom < r.top || b.top > r.bottom;
}

bool OutsideView(CInstance* instance, const SViewRegion& r) {
    // An instance with a sprite or mask is tested by its bounding box; one without is tested by
    // its position alone.
    if (instance->HasSpriteOrMask()) {
        const SBoundingBox& b = instance->GetBoundingBox();
        if (BoxBeyond(b, r)) return true;
        // An unrotated region is fully described by its bounds, so a box that passed the bounds
        // test overlaps it.
        if (r.rotation == 0.0f) return false;
        double xs[4], ys[4];
        BoxCorners(b, xs, ys);
        return SomeEdgeHasAllOutside(r, xs, ys, 4);
    }
    const double x = instance->x, y = instance->y;
    if (x < r.left || x > r.right || y < r.top || y > r.bottom) return true;
    // With a single point, this is true when the point lies on or beyond some edge of the rotated
    // region.
    return r.rotation != 0.0f && SomeEdgeHasAllOutside(r, &x, &y, 1);
}

bool OnViewBoundary(CInstance* instance, const SViewRegion& r) {
    const SBoundingBox& b = instance->GetBoundingBox();
    if (BoxBeyond(b, r)) return false;
    // An unrotated box on the boundary overlaps the region and reaches or crosses at least one of
    // its edges.
    if (r.rotation == 0.0f) return b.right >= r.right || b.left <= r.left || b.bottom >= r.bottom || b.top <= r.top;
    double xs[4], ys[4];
    BoxCorners(b, xs, ys);
    // A rotated box is on the boundary when no edge separates it from the region and it is not
    // wholly inside or on the region.
    return !SomeEdgeHasAllOutside(r, xs, ys, 4) && !AllInsideOrOn(r, xs, ys, 4);
}

// Corners of the rectangle (x, y, w, h) turned by angle degrees about its centre;
// bounds are the corners' extent, truncated toward zero.
void RotatedRegion(double x, double y, double w, double h, double angle, SViewRegion* r) {
    // The angle in degrees is turned into radians with its sign flipped.
    const double t = angle * -0.017453292;
    const double c = std::cos(t), s = std::sin(t);
    const double hw = w / 2.0, hh = h / 2.0, cx = x + hw, cy = y + hh;
    // Example: x 0, y 0, w 100, h 50, angle 0 gives c 1 and s 0. The corners are P0 (0, 50), P1
    // (100, 50), P2 (100, 0) and P3 (0, 0), and the bounds are 0 to 100 by 0 to 50.
    r->px[0] = cx - hw * c + hh * s, r->py[0] = cy + hw * s + hh * c;
    r->px[1] = cx + hw * c + hh * s, r->py[1] = cy - hw * s + hh * c;
    r->px[2] = cx + hw * c - hh * s, r->py[2] = cy - hw * s - hh * c;
    r->px[3] = cx - hw * c - hh * s, r->py[3] = cy + hw * s - hh * c;
    double minX = r->px[0], maxX = r->px[0], minY = r->py[0], maxY = r->py[0];
    for (int32_t k = 1; k < 4; ++k) {
        minX = std::fmin(minX, r->px[k]), maxX = std::fmax(maxX, r->px[k]);
        minY = std::fmin(minY, r->py[k]), maxY = std::fmax(maxY, r->py[k]);
    }
    // The cast truncates toward zero, so -0.7 becomes 0 and 99.9 becomes 99.
    r->left = static_cast<int32_t>(minX), r->right = static_cast<int32_t>(maxX);
    r->top = static_cast<int32_t>(minY), r->bottom = static_cast<int32_t>(maxY);
}

}  // namespace

// ---- timeline moments ---------------------------------------------------------------

void PerformTimelineMoment(CInstance* self, CInstance* other, int32_t timelineIndex, int32_t momentIndex) {
    if (Run_PendingRoom != ROOM_NONE) return;
    const CTimeLine* timeline = TimeLine_Get(timelineIndex);
    if (!timeline || momentIndex < 0 || momentIndex >= timeline->GetCount()) return;
    SCurrentEvent& current = Run_CurrentEvent;
    // The running event's state is saved and restored around the moment, so a moment started from
    // inside another event hands that event its own state back.
    const int32_t savedObject = current.objectIndex, savedType = current.type, savedSubtype = current.subtype;
    const int32_t savedAction = current.actionNumber;
    current.objectIndex = timelineIndex;
    current.type = EVENT_TIMELINE;
    current.subtype = timeline->GetTime(momentIndex);
    current.actionNumber = 0;
    // Action_Relative is cleared for the moment's actions and restored afterwards.
    const bool relative = Action_Relative;
    Action_Relative = false;
    timeline->PerformMoment(momentIndex, self, other);
    Action_Relative = relative;
    current.objectIndex = savedObject;
    current.type = savedType;
    current.subtype = savedSubtype;
    current.actionNumber = savedAction;
}

// ---- phases ------------------------------------------------------------------------

void HandleAlarm() {
    const SProfileSection section(PROFILE_RUNNER, ePS_HandleAlarm);
    const int64_t threshold = Run_BeginPass();
    for (int32_t n = 0; n < INSTANCE_ALARM_COUNT; ++n) {
        Run_ForEachEventInstance(EVENT_ALARM, n, threshold, [n](CInstance* instance) {
            // A negative alarm stays as it is. An alarm set to 3 reaches 0 and fires on the third
            // pass. An alarm already at 0 when the pass starts drops to -1 and does not fire.
            int32_t& alarm = instance->alarm[n];
            if (alarm >= 0) --alarm;
            if (alarm == 0) PerformInstanceEvent(instance, instance, EVENT_ALARM, n);
        });
    }
}

void Timeline_StepAll() {
    // The threshold is taken before the walk. Only instances whose creation serial does not exceed
    // it are stepped.
    const int64_t threshold = Run_BeginPass();
    SRunRoom* room = Run_CurrentRoom;
    if (!room) return;
    for (CInstance* instance = room->active.first; instance;) {
        // The next instance is read before the step because the moments run script while the walk
        // is still going.
        CInstance* next = instance->pNext;
        if (instance->IsActive() && instance->creationSerial <= threshold) StepTimeline(instance);
        instance = next;
    }
}

bool Run_ViewRegion(int32_t view, SViewRegion* region) {
    const CRoom* room = Room_Current;
    // There is no region without a current room, for a view index outside the range, or when the
    // room's views are disabled.
    if (!room || view < 0 || view >= ROOM_VIEW_COUNT || !room->m_enableViews) return false;
    const SRoomView* v = room->m_pViews[view];
    if (!v || !v->visible) return false;
    *region = SViewRegion{};
    if (!Run_NewFormat) {
        // In the old format, an angle of at most 0.0001 counts as unrotated. Its bounds are
        // rounded to the nearest integer, whereas RotatedRegion truncates them.
        if (v->angle <= 0.0001f) {
            region->left = static_cast<int32_t>(std::lrint(v->xview));
            region->top = static_cast<int32_t>(std::lrint(v->yview));
            region->right = static_cast<int32_t>(std::lrint(v->xview + v->wview));
            region->bottom = static_cast<int32_t>(std::lrint(v->yview + v->hview));
            return true;
        }
        RotatedRegion(v->xview, v->yview, v->wview, v->hview, v->angle, region);
        region->rotation = v->angle;
        return true;
    }
    // The camera's view rectangle turned by its angle spans the same corners
    // as the inverse of its 2-D view-projection.
    const CCamera* camera = g_CameraManager.GetCamera(v->cameraID);
    // Without a camera the view is still reported as visible, and its region stays zeroed.
    if (!camera) return true;
    RotatedRegion(camera->m_viewX, camera->m_viewY, camera->m_viewWidth, camera->m_viewHeight, camera->m_viewAngle, region);
    // A rotation of -1 is non-zero, so the corner tests always run for a camera region, whatever
    // the camera's angle.
    region->rotation = -1.0f;
    return true;
}

void HandleOther() {
    const SProfileSection section(PROFILE_RUNNER, ePS_HandleOther);
    const CRoom* room = Room_Current;
    if (!room) return;
    const int32_t width = room->m_width, height = room->m_height;

    // Each kind of event gets its own pass threshold.
    int64_t threshold = Run_BeginPass();
    Run_ForEachEventInstance(EVENT_OTHER, OTHER_OUTSIDE_ROOM, threshold, [width, height](CInstance* instance) {
        bool inside;
        if (instance->HasSpriteOrMask()) {
            const SBoundingBox& b = instance->GetBoundingBox();
            // The bounding box only needs to overlap the room, edges included, for the instance to
            // count as inside.
            inside = b.right >= 0 && b.left <= width && b.bottom >= 0 && b.top <= height;
        } else {
            inside = PointInside(instance, width, height);
        }
        if (inside) {
            instance->flags &= ~INSTANCE_OUTSIDE;
            return;
        }
        // Once per excursion: again only after the instance has been back inside.
        if (!(instance->flags & INSTANCE_OUTSIDE)) PerformInstanceEvent(instance, instance, EVENT_OTHER, OTHER_OUTSIDE_ROOM);
        instance->flags |= INSTANCE_OUTSIDE;
    });

    threshold = Run_BeginPass();
    Run_ForEachEventInstance(EVENT_OTHER, OTHER_INTERSECT_BOUNDARY, threshold, [width, height](CInstance* instance) {
        bool crosses;
        if (instance->HasSpriteOrMask()) {
            const SBoundingBox& b = instance->GetBoundingBox();
            // A box not wholly within the room crosses the boundary, and so does one entirely
            // outside it. Unlike Outside Room, this event fires on every step the condition lasts.
            crosses = !(b.left >= 0 && b.right <= width && b.top >= 0 && b.bottom <= height);
        } else {
            crosses = !PointInside(instance, width, height);
        }
        if (crosses) PerformInstanceEvent(instance, instance, EVENT_OTHER, OTHER_INTERSECT_BOUNDARY);
    });

    SViewRegion regions[ROOM_VIEW_COUNT];
    bool visible[ROOM_VIEW_COUNT];
    // All view regions are computed before any view event runs. A view event that moves a view
    // therefore takes effect from the next step.
    for (int32_t n = 0; n < ROOM_VIEW_COUNT; ++n) visible[n] = Run_ViewRegion(n, &regions[n]);

    // One threshold is shared by the passes of all eight views.
    threshold = Run_BeginPass();
    for (int32_t n = 0; n < ROOM_VIEW_COUNT; ++n) {
        if (!visible[n]) continue;
        const SViewRegion& r = regions[n];
        Run_ForEachEventInstance(EVENT_OTHER, OTHER_OUTSIDE_VIEW + n, threshold, [&r, n](CInstance* instance) {
            if (OutsideView(instance, r)) PerformInstanceEvent(instance, instance, EVENT_OTHER, OTHER_OUTSIDE_VIEW + n);
        });
    }

    threshold = Run_BeginPass();
    for (int32_t n = 0; n < ROOM_VIEW_COUNT; ++n) {
        if (!visible[n]) continue;
        const SViewRegion& r = regions[n];
        Run_ForEachEventInstance(EVENT_OTHER, OTHER_BOUNDARY_VIEW + n, threshold, [&r, n](CInstance* instance) {
            // Only instances with a sprite or mask can get a Boundary View event. Outside View
            // also tests instances that have only a position.
            if (instance->HasSpriteOrMask() && OnViewBoundary(instance, r))
                PerformInstanceEvent(instance, instance, EVENT_OTHER, OTHER_BOUNDARY_VIEW + n);
        });
    }
}
