// ds_stack: last-in-first-out containers of values, addressed by pool id.
#pragma once
#include <cstdint>
#include <string>

#include "Code/Code_Value.h"

class CDsStack {
public:
    CDsStack() = default;
    virtual ~CDsStack();
    CDsStack(const CDsStack&) = delete;
    CDsStack& operator=(const CDsStack&) = delete;

    void Push(const SValue& value);
    // The slot holding the top value, removed / kept; null when empty.
    SValue* Pop();
    SValue* Top();
    bool Empty() const { return m_count == 0; }
    int32_t Size() const { return m_count; }
    void Clear();
    void Assign(const CDsStack& source);
    std::string WriteToString() const;
    void ReadFromString(const char* text, bool legacy);

    int32_t Capacity() const { return m_capacity; }
    // The entry i places below the top, null past the bottom (the debugger's view).
    SValue* FromTop(int32_t i) { return i >= 0 && i < m_count ? &m_storage[m_count - 1 - i] : nullptr; }

private:
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    SValue* m_storage = nullptr;
};

int32_t DsStack_Create();
// The stack of the id, null for a bad id (no message).
CDsStack* DsStack_Find(int32_t id);
// False for a bad id (no message).
bool DsStack_Destroy(int32_t id);
int32_t DsStack_CountLive();
CDsStack** DsStack_GetPool(int32_t* count);
void DsStack_FreeAll();
