// ds_queue: first-in-first-out containers of values, addressed by pool id.
#pragma once
#include <cstdint>
#include <string>

#include "Code/Code_Value.h"

class CDsQueue {
public:
    CDsQueue() = default;
    virtual ~CDsQueue();
    CDsQueue(const CDsQueue&) = delete;
    CDsQueue& operator=(const CDsQueue&) = delete;

    void Enqueue(const SValue& value);
    // The slot holding the oldest value, removed; null when empty. Valid until
    // the next enqueue.
    SValue* Dequeue();
    SValue* Head();
    SValue* Tail();
    bool Empty() const { return m_head == m_tail; }
    int32_t Size() const { return m_tail - m_head; }
    void Clear();
    void Assign(const CDsQueue& source);
    std::string WriteToString() const;
    void ReadFromString(const char* text, bool legacy);

    int32_t HeadIndex() const { return m_head; }
    int32_t TailIndex() const { return m_tail; }
    // The entry i places after the head, null past the tail (the debugger's view).
    SValue* AfterHead(int32_t i) { return i >= 0 && i < Size() ? &m_storage[m_head + i] : nullptr; }

private:
    int32_t m_tail = 0;  // one past the newest value
    int32_t m_head = 0;  // the oldest value
    int32_t m_capacity = 0;
    SValue* m_storage = nullptr;
};

int32_t DsQueue_Create();
CDsQueue* DsQueue_Find(int32_t id);
bool DsQueue_Destroy(int32_t id);
int32_t DsQueue_CountLive();
CDsQueue** DsQueue_GetPool(int32_t* count);
void DsQueue_FreeAll();
// For the platform code: nothing / 0 for a negative id, else as the built-ins.
void DsQueue_DequeueIndex(int32_t id, SValue* out);
int32_t DsQueue_SizeIndex(int32_t id);
