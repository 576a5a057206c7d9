// ds_stack containers (see Support_DsStack.h).
#include "Support/Support_DsStack.h"

#include "Support/Support_Ds.h"

namespace {

CDsPool<CDsStack>& Pool() {
    // Kept for the life of the process: containers still live at exit stay
    // reachable, and late users never meet a destroyed pool.
    static auto* pool = new CDsPool<CDsStack>;
    return *pool;
}

}  // namespace

// Popped values stay owned by their slots until overwritten, so every slot up
// to the capacity is released, not only the live ones.
CDsStack::~CDsStack() { DsStorage_Free(m_storage, m_capacity); }

void CDsStack::Push(const SValue& value) {
    if (m_count >= m_capacity) DsStorage_Resize(m_storage, m_capacity, m_count + 16);
    m_storage[m_count] = value;
    ++m_count;
}

SValue* CDsStack::Pop() {
    if (m_count == 0) return nullptr;
    return &m_storage[--m_count];
}

SValue* CDsStack::Top() { return m_count == 0 ? nullptr : &m_storage[m_count - 1]; }

void CDsStack::Clear() {
    DsStorage_Free(m_storage, m_capacity);
    m_count = 0;
}

void CDsStack::Assign(const CDsStack& source) {
    if (&source == this) return;
    DsStorage_Resize(m_storage, m_capacity, source.m_capacity);
    for (int32_t i = 0; i < m_capacity; ++i) m_storage[i] = source.m_storage[i];
    m_count = source.m_count;
}

std::string CDsStack::WriteToString() const {
    CDsTextWriter stream;
    stream.WriteInt32(102);
    stream.WriteInt32(m_count);
    for (int32_t i = 0; i < m_count; ++i) WriteValue(stream, m_storage[i]);
    return stream.ToHex();
}

void CDsStack::ReadFromString(const char* text, bool legacy) {
    CDsTextReader stream(text);
    const int32_t header = stream.ReadInt32();
    if (header != 101 && header != 102) return;
    const DsTextForm form = DsText_Form(legacy, header == 101);
    const int32_t n = stream.ReadInt32();
    if (!stream.CanHold(n, DsText_MinRecord(form))) return;
    Clear();
    DsStorage_Resize(m_storage, m_capacity, n);
    for (int32_t i = 0; i < n; ++i) ReadValue(m_storage[i], stream, form);
    m_count = n;
}

int32_t DsStack_Create() { return Pool().Add(new CDsStack); }

CDsStack* DsStack_Find(int32_t id) { return Pool().Get(id); }

bool DsStack_Destroy(int32_t id) {
    CDsStack* stack = Pool().Get(id);
    if (!stack) return false;
    Pool().slots[static_cast<size_t>(id)] = nullptr;
    delete stack;
    return true;
}

int32_t DsStack_CountLive() { return Pool().CountLive(); }

CDsStack** DsStack_GetPool(int32_t* count) {
    if (count) *count = Pool().count;
    return Pool().slots.data();
}

void DsStack_FreeAll() {
    for (int32_t i = 0; i < Pool().count; ++i) DsStack_Destroy(i);
}
