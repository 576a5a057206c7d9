// Touches, taps and clicks as the runner's touch devices: 64 touch records
// bound to up to ten devices (device 0 is also the mouse). Each refresh, before
// the frame, the touch pass publishes the live touches to the per-frame touch
// list, releases the devices of ended touches and turns a tap into a press of
// exactly one frame. Positions arrive in points; devices see pixels.
#pragma once
#include <cstdint>

constexpr int32_t kTouchRecordCount = 64;
constexpr uint32_t kTouchValid = 0x80000000u;
constexpr uint32_t kTouchTap = 0x4u;
constexpr uint32_t kTouchMade = 0x2u;
constexpr uint32_t kTouchNew = 0x1u;

struct STouchRecord {
    uint32_t flags = 0;     // valid, tap, made, new
    double x = 0, y = 0;    // points
    bool hasTouch = false;
    int64_t touch = 0;      // the platform's touch id
    bool ended = false;     // the touch ended or was cancelled
};

// One entry of the per-refresh touch list.
struct STouchEntry {
    uint32_t flags;
    int32_t x, y;    // pixels
    int32_t device;  // -1 without one
};
constexpr int32_t kTouchListSize = 128;

void Touch_Reset(float contentScale);
// A touch began at (x, y): the first free record, bound to the lowest free device.
void Touch_Began(int64_t touch, double x, double y);
void Touch_Moved(int64_t touch, double x, double y);
// Ended or cancelled; the pass releases it. A touch that ends in the refresh it
// began in (not yet published) becomes a tap, so a quick click still presses.
void Touch_Ended(int64_t touch);
// A single tap; ignored while any record is in use.
void Touch_Tap(double x, double y);
// The per-refresh pass: fills the touch list and reports its touches to the
// input module (the virtual keys).
void Touch_Pass();
// The touch list of the last pass and its length.
const STouchEntry* Touch_List(int32_t* count = nullptr);
bool Touch_AnyInUse();
const STouchRecord& Touch_Record(int32_t index);
// The record bound to a device, -1 when none.
int32_t Touch_DeviceRecord(int32_t device);
