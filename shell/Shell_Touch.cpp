/*
 * Keeps the touch records, the device each one holds and the last pass's list in file-scope arrays
 * that every call shares. Began and Tap claim the first free record and press the lowest free
 * device at once. Moved updates records through their devices, and Ended only marks them.
 * Touch_Pass publishes the list and frees ended touches and spent taps. Touch_Reset must run first
 * so that every device starts free at -1.
 */
#include "Shell_Touch.h"

#include "IO/IO_Main.h"
#include "IO/IO_VirtualKey.h"

namespace {

STouchRecord s_records[kTouchRecordCount];
STouchEntry s_list[kTouchListSize];  // the last pass's touch list
int32_t s_listCount = 0;
// Holds the record index for each device, or -1 when free. Only BindDevice sets an entry;
// ReleaseDevice and Touch_Reset clear it.
int32_t s_deviceRecord[IO_DEVICES];
float s_scale = 1.0f;

// A tap record stays taken after hasTouch is false until the pass frees it, so its slot and device
// are not reused early.
bool IsFree(const STouchRecord& r) { return !r.hasTouch && !(r.flags & kTouchTap); }

int32_t FirstFreeRecord() {
    for (int32_t i = 0; i < kTouchRecordCount; ++i)
        if (IsFree(s_records[i])) return i;
    return -1;
}

int32_t DeviceOf(int32_t record) {
    for (int32_t d = 0; d < IO_DEVICES; ++d)
        if (s_deviceRecord[d] == record) return d;
    return -1;
}

// Binds the record to the lowest free device and presses it; nothing when all ten are taken.
void BindDevice(int32_t record, int32_t pixelX, int32_t pixelY) {
    for (int32_t d = 0; d < IO_DEVICES; ++d)
        if (s_deviceRecord[d] < 0) {
            s_deviceRecord[d] = record;
            IO_SetRawButtons(d, 1);
            IO_SetDevicePosition(d, pixelX, pixelY);
            return;
        }
}

void ReleaseDevice(int32_t record) {
    const int32_t d = DeviceOf(record);
    if (d < 0) return;
    s_deviceRecord[d] = -1;
    IO_SetRawButtons(d, 0);
}

// A moved touch and a list entry: the point truncated first, then scaled.
int32_t ListPixel(double points) { return int32_t(float(int32_t(points)) * s_scale); }

}  // namespace

void Touch_Reset(float contentScale) {
    for (STouchRecord& r : s_records) r = STouchRecord{};
    for (int32_t& d : s_deviceRecord) d = -1;
    s_listCount = 0;
    // A zero or negative scale falls back to 1.
    s_scale = contentScale > 0 ? contentScale : 1.0f;
}

void Touch_Began(int64_t touch, double x, double y) {
    const int32_t i = FirstFreeRecord();
    // With all 64 records taken, the touch is dropped, and later Moved and Ended calls for its id
    // find nothing.
    if (i < 0) return;
    STouchRecord& r = s_records[i];
    r = STouchRecord{kTouchValid | kTouchMade | kTouchNew, x, y, true, touch, false};
    BindDevice(i, int32_t(x * s_scale), int32_t(y * s_scale));
}

void Touch_Moved(int64_t touch, double x, double y) {
    // Only records bound to a device are updated, so a touch that found no free device keeps its
    // starting point.
    for (int32_t d = 0; d < IO_DEVICES; ++d) {
        const int32_t i = s_deviceRecord[d];
        if (i < 0 || !s_records[i].hasTouch || s_records[i].touch != touch) continue;
        s_records[i].x = x;
        s_records[i].y = y;
        IO_SetDevicePosition(d, ListPixel(x), ListPixel(y));
    }
}

void Touch_Ended(int64_t touch) {
    for (STouchRecord& r : s_records) {
        // Records already ended are skipped, so the first live record with this id is the one
        // marked.
        if (!r.hasTouch || r.touch != touch || r.ended) continue;
        if (r.flags & kTouchNew) {
            // Never published: the press would be lost, so it is a tap instead.
            r.hasTouch = false;
            r.flags = kTouchValid | kTouchTap | kTouchMade | kTouchNew;
        } else {
            r.ended = true;
        }
        return;
    }
}

void Touch_Tap(double x, double y) {
    if (Touch_AnyInUse()) return;
    const int32_t i = FirstFreeRecord();
    if (i < 0) return;
    s_records[i] = STouchRecord{kTouchValid | kTouchTap | kTouchMade | kTouchNew, x, y, false, 0, false};
    BindDevice(i, int32_t(x * s_scale), int32_t(y * s_scale));
}

// Every touch written to the list is also reported to the input module: the
// virtual keys are hit by them in the next step.
void Touch_Pass() {
    int32_t out = 0, filled = 0;
    for (int32_t i = 0; i < kTouchRecordCount; ++i) {
        STouchRecord& r = s_records[i];
        // A new tap is listed once with New cleared. On the next pass it is no longer new, so its
        // device is released and its record freed, which makes the press last one pass.
        if (r.flags & kTouchTap) {
            if (r.flags & kTouchNew) {
                r.flags &= ~kTouchNew;
                // Not advancing: a touch entry written later in the pass replaces it.
                if (out < kTouchListSize) {
                    s_list[out] = STouchEntry{r.flags & ~kTouchNew, ListPixel(r.x), ListPixel(r.y), DeviceOf(i)};
                    IO_AddTouchReport(s_list[out].x, s_list[out].y, s_list[out].device);
                    filled = out + 1;
                }
            } else {
                ReleaseDevice(i);
                r = STouchRecord{};
            }
            continue;
        }
        if (!r.hasTouch) continue;
        // An ended touch is released and freed without writing a list entry.
        if (r.ended) {
            ReleaseDevice(i);
            r = STouchRecord{};
        } else if (out < kTouchListSize) {
            s_list[out] = STouchEntry{r.flags, ListPixel(r.x), ListPixel(r.y), DeviceOf(i)};
            IO_AddTouchReport(s_list[out].x, s_list[out].y, s_list[out].device);
            filled = out + 1;
        }
        ++out;
        r.flags &= ~kTouchNew;
    }
    // The count stops at the last entry this pass wrote.
    s_listCount = filled;
}

const STouchEntry* Touch_List(int32_t* count) {
    if (count) *count = s_listCount;
    return s_list;
}

bool Touch_AnyInUse() {
    for (const STouchRecord& r : s_records)
        if (!IsFree(r)) return true;
    return false;
}

// The index is not checked, so it must be 0 to 63.
const STouchRecord& Touch_Record(int32_t index) { return s_records[index]; }

int32_t Touch_DeviceRecord(int32_t device) {
    return device >= 0 && device < IO_DEVICES ? s_deviceRecord[device] : -1;
}
