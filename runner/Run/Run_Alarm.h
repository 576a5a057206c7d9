// Step phases that turn instance state into events: the alarms, the
// timelines, and the room and view boundary tests (Outside Room, Intersect
// Boundary, Outside View n, Boundary View n).
#pragma once
#include <cstdint>

class CInstance;

// Counts the twelve alarms of the instances whose object has the alarm's event
// down and performs the Alarm events that reach 0.
void HandleAlarm();
// Advances every running timeline of the current room's instances and
// performs the moments its position passes.
void Timeline_StepAll();
// Outside Room, Intersect Boundary, Outside View and Boundary View.
void HandleOther();

// Runs moment momentIndex of the timeline for self and other with the
// current-event state (timeline index, 100000, the moment's time step).
// Nothing while a room change is pending or when there is no such moment.
void PerformTimelineMoment(CInstance* self, CInstance* other, int32_t timelineIndex, int32_t momentIndex);

// The region of a room view that the view events test against: integer
// bounds and, for a rotated region, its corners P0 ... P3 in order around it.
struct SViewRegion {
    int32_t left, top, right, bottom;
    float rotation;     // 0: axis-aligned, the corner tests are skipped
    double px[4], py[4];
};
// The region of view n (0 ... 7) of the current room; false when there is no
// current room or the view is not visible while the room's views are enabled.
bool Run_ViewRegion(int32_t view, SViewRegion* region);
