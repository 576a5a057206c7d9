// ds_priority: unsorted bags of (value, priority) entries addressed by pool id.
// Minimum, maximum and value searches are linear scans in storage order.
#pragma once
#include <cstdint>
#include <string>

#include "Code/Code_Value.h"

class CDsPriority {
public:
    CDsPriority() = default;
    virtual ~CDsPriority();
    CDsPriority(const CDsPriority&) = delete;
    CDsPriority& operator=(const CDsPriority&) = delete;

    void Add(const SValue& value, const SValue& priority);
    // The first entry whose value equals value gets the priority; none: nothing.
    void ChangePriority(const SValue& value, const SValue& priority);
    // The priority of the first entry whose value equals value, null when none.
    const SValue* FindPriority(const SValue& value) const;
    void DeleteValue(const SValue& value);
    // The value of the entry with the smallest / largest priority (the lowest
    // storage index among equals), null when empty.
    const SValue* FindMin() const;
    const SValue* FindMax() const;
    // Removes that entry and copies its value (marks dropped) to out; false
    // when empty.
    bool DeleteMin(SValue& out);
    bool DeleteMax(SValue& out);
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    void Clear();
    void Assign(const CDsPriority& source);
    std::string WriteToString() const;
    void ReadFromString(const char* text, bool legacy);

    // Entry i in storage order, for walks and tests (0 <= i < Size()).
    const SValue& ValueAt(int32_t i) const { return m_values[i]; }
    const SValue& PriorityAt(int32_t i) const { return m_priorities[i]; }
    int32_t ValueCapacity() const { return m_valueCapacity; }
    int32_t PriorityCapacity() const { return m_priorityCapacity; }

private:
    int32_t Extreme(int sign) const;
    int32_t Search(const SValue& value) const;
    void RemoveAt(int32_t index);

    int32_t m_count = 0;
    int32_t m_valueCapacity = 0;
    SValue* m_values = nullptr;
    int32_t m_priorityCapacity = 0;
    SValue* m_priorities = nullptr;
};

int32_t DsPriority_Create();
// The queue of the id, null for a bad id (no message).
CDsPriority* DsPriority_Find(int32_t id);
// False for a bad id (no message).
bool DsPriority_Destroy(int32_t id);
int32_t DsPriority_CountLive();
CDsPriority** DsPriority_GetPool(int32_t* count);
void DsPriority_FreeAll();
