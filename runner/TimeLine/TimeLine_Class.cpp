// Timeline moments: reading them from the archive, ordered edits and running one.
#include "TimeLine/TimeLine_Class.h"

#include "Base/Base_Reader.h"
#include "Code/Code_Main.h"
#include "Code/Code_Value.h"
#include "Script/Script_Main.h"

namespace {

// Bytes of an action record up to and including its code index word.
constexpr uint64_t kActionCodeEnd = 36;

// The code index of an event record's first action, -1 when it has none.
int32_t ReadEventCode(Base_Reader& r, uint32_t eventRef) {
    // A zero event offset, or one that Entry refuses, gives the moment no code (-1) rather than
    // failing the load; the same holds for an event with no actions or a zero first-action offset.
    if (eventRef == 0 || !r.Entry(eventRef, 8)) return -1;
    r.U32();  // subtype: not used by a moment
    uint32_t actions = 0;
    if (!r.ListCount(actions) || actions == 0) return -1;
    const uint32_t actionRef = r.U32();
    // Only the first action of the event counts. The record must reach kActionCodeEnd bytes: 32
    // skipped bytes plus the 4-byte code index read last.
    if (actionRef == 0 || !r.Entry(actionRef, kActionCodeEnd)) return -1;
    r.Skip(32);
    return r.I32();
}

}  // namespace

// The moments own their code units, so destruction goes through Clear to delete them.
CTimeLine::~CTimeLine() { Clear(); }

bool CTimeLine::LoadFromArchive(Base_Reader& r) {
    Clear();
    uint32_t count = 0;
    count = r.U32();
    if (r.Failed()) return false;
    // Each table entry is 8 bytes (time, event offset), so a count of 1000 needs 8000 bytes left.
    // The check comes before the reserve, so a corrupt count cannot ask for a huge allocation.
    if (uint64_t(count) * 8 > r.Remaining()) return r.Fail("%u moments do not fit in the chunk", count);
    std::vector<STimeLineMoment> moments;
    moments.reserve(count);
    // The table start is kept because ReadEventCode moves the cursor to the event record; each
    // pass seeks back to entry i at table + 8 * i.
    const uint64_t table = r.Tell();
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        r.Seek(table + 8 * uint64_t(i));
        const int32_t time = r.I32();
        const int32_t codeIndex = ReadEventCode(r, r.U32());
        if (r.Failed()) break;
        // A moment read here is always a code moment (script -1); its CCode is owned and is
        // deleted by Clear, SetScriptMoment or ClearMoment.
        moments.push_back(STimeLineMoment{time, codeIndex >= 0 ? new CCode(codeIndex, false) : nullptr, -1});
    }
    // Clear already emptied m_moments at the start, so on failure only the code units made so far
    // need freeing, and the timeline stays empty.
    if (r.Failed()) {
        for (STimeLineMoment& m : moments) delete m.code;
        return false;
    }
    m_moments = std::move(moments);
    return true;
}

int32_t CTimeLine::GetTime(int32_t i) const { return i >= 0 && i < GetCount() ? m_moments[size_t(i)].time : 0; }

CCode* CTimeLine::GetCode(int32_t i) const { return i >= 0 && i < GetCount() ? m_moments[size_t(i)].code : nullptr; }

int32_t CTimeLine::GetScript(int32_t i) const { return i >= 0 && i < GetCount() ? m_moments[size_t(i)].script : -1; }

int32_t CTimeLine::FindMoment(int32_t time) const {
    for (int32_t i = 0; i < GetCount(); ++i)
        if (m_moments[size_t(i)].time == time) return i;
    return -1;
}

// A linear scan that relies on ascending times. With times {0, 10, 20}, position 10.5 gives index
// 2; position 25 gives the count, 3.
int32_t CTimeLine::FirstAtOrAfter(double position) const {
    for (int32_t i = 0; i < GetCount(); ++i)
        if (double(m_moments[size_t(i)].time) >= position) return i;
    return GetCount();
}

// With times {0, 10, 20}, position 10.5 gives index 1, and position -1 gives -1.
int32_t CTimeLine::LastAtOrBefore(double position) const {
    for (int32_t i = GetCount() - 1; i >= 0; --i)
        if (double(m_moments[size_t(i)].time) <= position) return i;
    return -1;
}

// at ends just past every moment whose time is <= the new time. With {0, 10, 20}, adding 15 stops
// at 2 and inserts between 10 and 20. Adding 10 also stops at 2, but moment 1 already has time 10,
// so nothing changes.
void CTimeLine::AddScriptMoment(int32_t time, int32_t script) {
    size_t at = 0;
    while (at < m_moments.size() && m_moments[at].time <= time) ++at;
    if (at > 0 && m_moments[at - 1].time == time) return;
    m_moments.insert(m_moments.begin() + static_cast<std::ptrdiff_t>(at), STimeLineMoment{time, nullptr, script});
}

void CTimeLine::SetScriptMoment(int32_t time, int32_t script) {
    const int32_t i = FindMoment(time);
    if (i < 0) return;
    STimeLineMoment& m = m_moments[size_t(i)];
    // The code unit is freed so that the moment turns into a pure script moment.
    delete m.code;
    m.code = nullptr;
    m.script = script;
}

void CTimeLine::ClearMoment(int32_t time) {
    const int32_t i = FindMoment(time);
    if (i < 0) return;
    delete m_moments[size_t(i)].code;
    m_moments.erase(m_moments.begin() + i);
}

void CTimeLine::Clear() {
    for (STimeLineMoment& m : m_moments) delete m.code;
    m_moments.clear();
}

// The script is checked before the code, so a moment with a script never runs its code. A script
// runs with no arguments and its result is dropped. A moment with neither script nor code counts
// as success.
bool CTimeLine::PerformMoment(int32_t i, CInstance* self, CInstance* other) const {
    if (i < 0 || i >= GetCount()) return false;
    const STimeLineMoment& m = m_moments[size_t(i)];
    if (m.script >= 0) {
        SValue result;
        return Script_Perform(m.script, self, other, 0, &result, nullptr);
    }
    if (!m.code) return true;
    SValue result;
    return Code_Run(self, other, m.code, &result, 1);
}
