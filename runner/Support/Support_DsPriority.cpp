// ds_priority containers (see Support_DsPriority.h).
#include "Support/Support_DsPriority.h"

#include <cstring>

#include "Code/Code_Compare.h"
#include "Support/Support_Ds.h"

namespace {

// Allocated with new and never deleted, so the pool outlives every static destructor.
CDsPool<CDsPriority>& Pool() {
    // Kept for the life of the process, as the other container pools.
    static auto* pool = new CDsPool<CDsPriority>;
    return *pool;
}

// Value equality in Search and priority order in Extreme both go through Value_Compare with the
// shared ds precision.
int32_t Compare(const SValue& a, const SValue& b) { return Value_Compare(a, b, 0, g_DsPrecision); }

}  // namespace

CDsPriority::~CDsPriority() { Clear(); }

void CDsPriority::Add(const SValue& value, const SValue& priority) {
    // Only the value capacity is checked. Both arrays are resized to the same m_count + 16, so
    // they stay in step: the seventeenth Add asks for 32 slots.
    if (m_count >= m_valueCapacity) {
        DsStorage_Resize(m_values, m_valueCapacity, m_count + 16);
        DsStorage_Resize(m_priorities, m_priorityCapacity, m_count + 16);
    }
    m_values[m_count] = value;
    m_priorities[m_count] = priority;
    ++m_count;
}

// The scan runs in storage order and returns the first equal value, or -1.
int32_t CDsPriority::Search(const SValue& value) const {
    for (int32_t i = 0; i < m_count; ++i)
        if (Compare(m_values[i], value) == 0) return i;
    return -1;
}

void CDsPriority::ChangePriority(const SValue& value, const SValue& priority) {
    const int32_t i = Search(value);
    if (i >= 0) m_priorities[i] = priority;
}

const SValue* CDsPriority::FindPriority(const SValue& value) const {
    const int32_t i = Search(value);
    return i >= 0 ? &m_priorities[i] : nullptr;
}

// The last entry fills the hole. Removing B from A, B, C, D leaves A, D, C, so storage order is
// not insertion order after a removal.
void CDsPriority::RemoveAt(int32_t index) {
    const int32_t last = m_count - 1;
    // The removed pair is released here, before the last entry's bits are moved over it.
    m_values[index].SetUndefined();
    m_priorities[index].SetUndefined();
    if (index != last) {
        // Moved, not copied: the bits go over and the vacated slots become
        // plain reals, so nothing is released twice.
        std::memcpy(static_cast<void*>(&m_values[index]), &m_values[last], sizeof(SValue));
        std::memcpy(static_cast<void*>(&m_priorities[index]), &m_priorities[last], sizeof(SValue));
        std::memset(static_cast<void*>(&m_values[last]), 0, sizeof(SValue));
        std::memset(static_cast<void*>(&m_priorities[last]), 0, sizeof(SValue));
    } else {
        // When removing the last slot, that slot is left as a real 0.0, matching the zeroed slot
        // the other branch leaves.
        m_values[last].SetReal(0.0);
        m_priorities[last].SetReal(0.0);
    }
    m_count = last;
}

void CDsPriority::DeleteValue(const SValue& value) {
    const int32_t i = Search(value);
    if (i >= 0) RemoveAt(i);
}

// A sign of -1 selects the minimum and +1 the maximum. With priorities 3, 1, 1 and sign -1, index
// 1 wins and index 2 does not replace it.
int32_t CDsPriority::Extreme(int sign) const {
    if (m_count == 0) return -1;
    // Only a strictly better priority replaces the best: equals keep the
    // lowest storage index.
    int32_t best = 0;
    for (int32_t i = 1; i < m_count; ++i)
        if (Compare(m_priorities[i], m_priorities[best]) * sign > 0) best = i;
    return best;
}

const SValue* CDsPriority::FindMin() const {
    const int32_t i = Extreme(-1);
    return i >= 0 ? &m_values[i] : nullptr;
}

const SValue* CDsPriority::FindMax() const {
    const int32_t i = Extreme(1);
    return i >= 0 ? &m_values[i] : nullptr;
}

bool CDsPriority::DeleteMin(SValue& out) {
    const int32_t i = Extreme(-1);
    if (i < 0) return false;
    // The value is copied out before RemoveAt releases its slot.
    Ds_CopyOut(out, m_values[i]);
    RemoveAt(i);
    return true;
}

bool CDsPriority::DeleteMax(SValue& out) {
    const int32_t i = Extreme(1);
    if (i < 0) return false;
    Ds_CopyOut(out, m_values[i]);
    RemoveAt(i);
    return true;
}

void CDsPriority::Clear() {
    DsStorage_Free(m_values, m_valueCapacity);
    DsStorage_Free(m_priorities, m_priorityCapacity);
    m_count = 0;
}

// The arrays are resized to the source's capacities, and every slot up to those capacities is
// copied, not only the first m_count.
void CDsPriority::Assign(const CDsPriority& source) {
    if (&source == this) return;
    DsStorage_Resize(m_values, m_valueCapacity, source.m_valueCapacity);
    DsStorage_Resize(m_priorities, m_priorityCapacity, source.m_priorityCapacity);
    for (int32_t i = 0; i < m_valueCapacity; ++i) m_values[i] = source.m_values[i];
    for (int32_t i = 0; i < m_priorityCapacity; ++i) m_priorities[i] = source.m_priorities[i];
    m_count = source.m_count;
}

std::string CDsPriority::WriteToString() const {
    CDsTextWriter stream;
    // Writing always uses header 502. On reading, 501 selects the older text form through
    // DsText_Form.
    stream.WriteInt32(502);
    stream.WriteInt32(m_count);
    // All priorities are written first, then all values. ReadFromString reads them back in the
    // same order.
    for (int32_t i = 0; i < m_count; ++i) WriteValue(stream, m_priorities[i]);
    for (int32_t i = 0; i < m_count; ++i) WriteValue(stream, m_values[i]);
    return stream.ToHex();
}

void CDsPriority::ReadFromString(const char* text, bool legacy) {
    CDsTextReader stream(text);
    const int32_t header = stream.ReadInt32();
    // Any other header leaves the queue untouched.
    if (header != 501 && header != 502) return;
    const DsTextForm form = DsText_Form(legacy, header == 501);
    const int32_t n = stream.ReadInt32();
    // A count the text cannot hold is refused before anything is touched.
    if (!stream.CanHold(n, 2 * DsText_MinRecord(form))) return;
    // Records go into fresh storage, so a text that fails part-way leaves the
    // queue as it was.
    SValue* values = nullptr;
    SValue* priorities = nullptr;
    int32_t valueCapacity = 0;
    int32_t priorityCapacity = 0;
    DsStorage_Resize(values, valueCapacity, n);
    DsStorage_Resize(priorities, priorityCapacity, n);
    for (int32_t i = 0; i < n; ++i) ReadValue(priorities[i], stream, form);
    for (int32_t i = 0; i < n; ++i) ReadValue(values[i], stream, form);
    // On a failed read, only the fresh arrays are freed and the current contents stay.
    if (stream.Failed()) {
        DsStorage_Free(values, valueCapacity);
        DsStorage_Free(priorities, priorityCapacity);
        return;
    }
    // The old storage is released only once the new arrays are known good.
    Clear();
    m_values = values;
    m_valueCapacity = valueCapacity;
    m_priorities = priorities;
    m_priorityCapacity = priorityCapacity;
    m_count = n;
}

int32_t DsPriority_Create() { return Pool().Add(new CDsPriority); }

CDsPriority* DsPriority_Find(int32_t id) { return Pool().Get(id); }

bool DsPriority_Destroy(int32_t id) {
    CDsPriority* queue = Pool().Get(id);
    if (!queue) return false;
    // The slot is nulled before the delete.
    Pool().slots[static_cast<size_t>(id)] = nullptr;
    delete queue;
    return true;
}

int32_t DsPriority_CountLive() { return Pool().CountLive(); }

// Hands out the raw slot array with its count. Destroyed queues appear as null slots.
CDsPriority** DsPriority_GetPool(int32_t* count) {
    if (count) *count = Pool().count;
    return Pool().slots.data();
}

void DsPriority_FreeAll() {
    // Every slot index is tried, and slots that are already empty just return false.
    for (int32_t i = 0; i < Pool().count; ++i) DsPriority_Destroy(i);
}
