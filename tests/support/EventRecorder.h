// Compiled event code for instance-model tests: a script table whose entry 0
// records every run (self, other and the current-event state at the time), and
// spare entries a test points at its own routines.
#pragma once
#include <cstdint>
#include <vector>

class CInstance;
class CEvent;

struct SEventCall {
    CInstance* self;
    CInstance* other;
    int32_t object;  // the current event object while the code ran
    int32_t type;
    int32_t subtype;
};

// Binds the table (kEventRoutines entries; entry 0 records) and empties the record.
void EventRecorder_Install();
// Unbinds the table.
void EventRecorder_Remove();
std::vector<SEventCall>& EventCalls();

constexpr int32_t kRecordCode = 0;
constexpr int32_t kEventRoutines = 8;
using TestEventRoutine = void (*)(CInstance* self, CInstance* other);
// Points table entry index (1 ... kEventRoutines - 1) at the routine; the
// routine should call EventRecorder_Record to be seen in EventCalls.
void EventRecorder_SetRoutine(int32_t index, TestEventRoutine routine);
void EventRecorder_Record(CInstance* self, CInstance* other);

// Gives the object its own event (type, subtype) running the code index, as
// the archive reader does; replaces an earlier one.
CEvent* AddOwnEvent(int32_t objectIndex, int32_t type, int32_t subtype, int32_t codeIndex = kRecordCode);
