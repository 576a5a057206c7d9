// ds_queue containers (see Support_DsQueue.h).
#include "Support/Support_DsQueue.h"

#include "Support/Support_Ds.h"

namespace {

CDsPool<CDsQueue>& Pool() {
    // Kept for the life of the process: containers still live at exit stay
    // reachable, and late users never meet a destroyed pool.
    static auto* pool = new CDsPool<CDsQueue>;
    return *pool;
}

}  // namespace

CDsQueue::~CDsQueue() { DsStorage_Free(m_storage, m_capacity); }

void CDsQueue::Enqueue(const SValue& value) {
    if (m_tail >= m_capacity) DsStorage_Resize(m_storage, m_capacity, m_tail + 16);
    m_storage[m_tail] = value;
    ++m_tail;
}

SValue* CDsQueue::Dequeue() {
    if (m_head == m_tail) return nullptr;
    const int32_t h = m_head;
    m_head = h + 1;
    // Compaction writes at most h slots, so slot h (the value handed back)
    // survives it.
    if (h >= 16 && h >= m_tail / 2) {
        for (int32_t i = 0; h + 1 + i < m_tail; ++i) m_storage[i] = m_storage[h + 1 + i];
        m_tail -= h + 1;
        m_head = 0;
    }
    return &m_storage[h];
}

SValue* CDsQueue::Head() { return m_head == m_tail ? nullptr : &m_storage[m_head]; }

SValue* CDsQueue::Tail() { return m_head == m_tail ? nullptr : &m_storage[m_tail - 1]; }

void CDsQueue::Clear() {
    m_tail = m_head = 0;
    for (int32_t i = 0; i < m_capacity; ++i) m_storage[i].SetUndefined();
    // The block stays for the next growth; its slots hold nothing to release.
    m_capacity = 0;
}

void CDsQueue::Assign(const CDsQueue& source) {
    if (&source == this) return;
    // The block may be longer than the capacity after a clear; those slots
    // are undefined and hold nothing.
    DsStorage_Resize(m_storage, m_capacity, source.m_capacity);
    for (int32_t i = 0; i < m_capacity; ++i) m_storage[i] = source.m_storage[i];
    m_tail = source.m_tail;
    m_head = source.m_head;
}

std::string CDsQueue::WriteToString() const {
    CDsTextWriter stream;
    stream.WriteInt32(202);
    stream.WriteInt32(m_tail);
    stream.WriteInt32(m_head);
    stream.WriteInt32(m_capacity);
    for (int32_t i = 0; i < m_capacity; ++i) WriteValue(stream, m_storage[i]);
    return stream.ToHex();
}

void CDsQueue::ReadFromString(const char* text, bool legacy) {
    CDsTextReader stream(text);
    const int32_t header = stream.ReadInt32();
    if (header != 201 && header != 202) return;
    const DsTextForm form = DsText_Form(legacy, header == 201);
    const int32_t tail = stream.ReadInt32();
    const int32_t head = stream.ReadInt32();
    const int32_t n = stream.ReadInt32();
    // Indexes outside the storage would read and write outside the block.
    if (!stream.CanHold(n, DsText_MinRecord(form)) || head < 0 || head > tail || tail > n) return;
    DsStorage_Free(m_storage, m_capacity);
    DsStorage_Resize(m_storage, m_capacity, n);
    for (int32_t i = 0; i < n; ++i) ReadValue(m_storage[i], stream, form);
    m_tail = tail;
    m_head = head;
}

int32_t DsQueue_Create() { return Pool().Add(new CDsQueue); }

CDsQueue* DsQueue_Find(int32_t id) { return Pool().Get(id); }

bool DsQueue_Destroy(int32_t id) {
    CDsQueue* queue = Pool().Get(id);
    if (!queue) return false;
    Pool().slots[static_cast<size_t>(id)] = nullptr;
    delete queue;
    return true;
}

int32_t DsQueue_CountLive() { return Pool().CountLive(); }

CDsQueue** DsQueue_GetPool(int32_t* count) {
    if (count) *count = Pool().count;
    return Pool().slots.data();
}

void DsQueue_FreeAll() {
    for (int32_t i = 0; i < Pool().count; ++i) DsQueue_Destroy(i);
}

void DsQueue_DequeueIndex(int32_t id, SValue* out) {
    if (id < 0 || !out) return;
    CDsQueue* queue = Pool().Get(id);
    if (!queue) {
        Ds_ReportBadIndex();
        return;
    }
    if (SValue* v = queue->Dequeue()) *out = *v;
}

int32_t DsQueue_SizeIndex(int32_t id) {
    if (id < 0) return 0;
    CDsQueue* queue = Pool().Get(id);
    if (!queue) {
        Ds_ReportBadIndex();
        return 0;
    }
    return queue->Size();
}
