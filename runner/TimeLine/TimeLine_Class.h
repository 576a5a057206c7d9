// A timeline: moments in ascending step order, each running either its own code
// unit or a script.
#pragma once
#include <cstdint>
#include <vector>

class Base_Reader;
class CCode;
class CInstance;

// What one moment runs: its code unit, or a script (set by
// timeline_moment_add_script). A moment read without code runs nothing.
struct STimeLineMoment {
    int32_t time;    // the step number
    CCode* code;     // owned; null for a script moment or a moment without code
    int32_t script;  // the script's index, -1 for a code moment
};

class CTimeLine {
public:
    CTimeLine() = default;
    ~CTimeLine();
    CTimeLine(const CTimeLine&) = delete;
    CTimeLine& operator=(const CTimeLine&) = delete;

    // Reads {u32 moment count, count x {int32 time, u32 event offset}} at the
    // reader's cursor, each event being {u32 subtype, u32 action count, action
    // offsets} whose first action holds the code index at byte 32. False (the
    // timeline left empty) when anything lies outside the chunk.
    bool LoadFromArchive(Base_Reader& r);

    int32_t GetCount() const { return static_cast<int32_t>(m_moments.size()); }
    int32_t GetTime(int32_t i) const;       // 0 out of range
    CCode* GetCode(int32_t i) const;        // null out of range or for a script moment
    int32_t GetScript(int32_t i) const;     // -1 out of range or for a code moment

    // The moment with exactly that time, -1 when none.
    int32_t FindMoment(int32_t time) const;
    // The first moment whose time is at or after the position; the moment count
    // when none is.
    int32_t FirstAtOrAfter(double position) const;
    // The last moment whose time is at or before the position; -1 when none is.
    int32_t LastAtOrBefore(double position) const;

    // A new moment running the script at its sorted place; nothing when a moment
    // with that time exists.
    void AddScriptMoment(int32_t time, int32_t script);
    // The moment with that time runs the script from now on (its code unit is
    // freed); nothing when there is no such moment.
    void SetScriptMoment(int32_t time, int32_t script);
    // Removes the moment with exactly that time; nothing when none.
    void ClearMoment(int32_t time);
    // Removes every moment.
    void Clear();

    // Runs moment i for self and other: its code unit as an event, or its script
    // without arguments. The caller sets the current-event state. False when
    // there is no such moment or the script failed.
    bool PerformMoment(int32_t i, CInstance* self, CInstance* other) const;

private:
    std::vector<STimeLineMoment> m_moments;  // ascending times
};
