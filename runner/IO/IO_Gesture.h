// Touch gestures: taps, double taps, drags, flicks, pinches and rotations of
// the pointer devices, raised as Gesture events (type 13) with a ds_map of
// details in event_data. Runs inside the mouse pass, and only for archives of
// the newer format. Distances are inches, times microseconds.
#pragma once
#include <cstdint>

// Gesture settings; the gesture built-ins read and write them.
struct SGestureSettings {
    int64_t dragTime = 160000;
    float dragDistance = 0.1f;
    float flickSpeed = 2.0f;
    int64_t doubleTapTime = 100000;
    float doubleTapDistance = 0.1f;
    float pinchDistance = 0.1f;
    float pinchAngleTowards = 45.0f;
    float pinchAngleAway = 45.0f;
    float pinchOppositeAngle = 45.0f;
    int64_t rotateTime = 160000;
    float rotateAngle = 5.0f;
    bool tapCount = true;
};
extern SGestureSettings g_GestureSettings;

void HandleGestures();
// Deletes every recogniser and every pending event with its ds_map; the
// touch trackers stay.
void Gesture_Reset();
// Everything, trackers too (program end).
void Gesture_FreeAll();
void Gesture_RegisterFunctions();
