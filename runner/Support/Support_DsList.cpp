// ds_list containers (see Support_DsList.h).
#include "Support/Support_DsList.h"

#include <cstring>
#include <new>
#include <vector>

#include "Code/Code_Compare.h"
#include "Platform/Random.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsMap.h"

namespace {

CDsPool<CDsList>& Pool() {
    // Kept for the life of the process: containers still live at exit stay
    // reachable, and late users never meet a destroyed pool.
    static auto* pool = new CDsPool<CDsList>;
    return *pool;
}

void SwapSlots(SValue& a, SValue& b) {
    // Exchanged as they are: no reference changes.
    alignas(SValue) unsigned char t[sizeof(SValue)];
    std::memcpy(t, static_cast<void*>(&a), sizeof(SValue));
    std::memcpy(static_cast<void*>(&a), static_cast<void*>(&b), sizeof(SValue));
    std::memcpy(static_cast<void*>(&b), t, sizeof(SValue));
}

}  // namespace

CDsList::~CDsList() {
    Clear();
    DsStorage_Free(m_storage, m_capacity);
}

void CDsList::Add(const SValue& value) {
    if (m_count >= m_capacity) {
        // Growth is an eighth of the capacity but at least 16. A capacity of 64 grows by 16, and a
        // capacity of 256 grows by 32.
        const int32_t step = m_capacity / 8 > 16 ? m_capacity / 8 : 16;
        DsStorage_Resize(m_storage, m_capacity, m_count + step);
    }
    m_storage[m_count] = value;
    ++m_count;
}

void CDsList::Insert(int32_t position, const SValue& value) {
    if (position < 0 || position > m_count) return;
    if (m_count >= m_capacity) DsStorage_Resize(m_storage, m_capacity, m_count + 16);
    // The slot at count holds a value of its own (real 0 or undefined, never a
    // reference: deletes and clears leave those); it is dropped here.
    m_storage[m_count].SetUndefined();
    // After the move, the slot at the position holds a bitwise duplicate of its neighbour. It is
    // zeroed before the assignment so that the assignment releases nothing the list still uses.
    std::memmove(static_cast<void*>(m_storage + position + 1), static_cast<void*>(m_storage + position),
                 static_cast<size_t>(m_count - position) * sizeof(SValue));
    std::memset(static_cast<void*>(m_storage + position), 0, sizeof(SValue));
    m_storage[position] = value;
    ++m_count;
}

void CDsList::Set(int32_t position, const SValue& value, SValue* out) {
    if (position < 0) return;
    // Setting past the end extends the list. For example, with a count of 3, Set(5, v) gives a
    // count of 6, and slots 3 and 4 keep whatever their storage held (real 0 if never written).
    if (position >= m_count) m_count = position + 1;
    if (m_count >= m_capacity) DsStorage_Resize(m_storage, m_capacity, m_count + 16);
    // The old value is copied out without its marks before it is overwritten.
    if (out) Ds_CopyOut(*out, m_storage[position]);
    m_storage[position] = value;
}

void CDsList::Replace(int32_t position, const SValue& value) {
    if (position < 0 || position >= m_count) return;
    m_storage[position] = value;
}

void CDsList::Delete(int32_t position) {
    if (position < 0 || position >= m_count) return;
    m_storage[position].SetUndefined();
    std::memmove(static_cast<void*>(m_storage + position), static_cast<void*>(m_storage + position + 1),
                 static_cast<size_t>(m_count - position - 1) * sizeof(SValue));
    // The last slot now duplicates its predecessor's bits and is zeroed, so it owns nothing.
    std::memset(static_cast<void*>(m_storage + m_count - 1), 0, sizeof(SValue));
    --m_count;
}

SValue* CDsList::GetItem(int32_t position) const {
    return (position >= 0 && position < m_count) ? &m_storage[position] : nullptr;
}

int32_t CDsList::FindIndex(const SValue& value) const {
    for (int32_t i = 0; i < m_count; ++i)
        if (Value_Compare(m_storage[i], value, 0, g_DsPrecision) == 0) return i;
    return -1;
}

void CDsList::Sort(bool ascending) {
    // This is an insertion sort that swaps bits. In ascending order, equal values are not swapped
    // and keep their order; in descending order they are swapped, so a run of equal values ends
    // reversed.
    for (int32_t i = 1; i < m_count; ++i) {
        for (int32_t j = i; j >= 1; --j) {
            const int32_t c = Value_Compare(m_storage[j - 1], m_storage[j], 0, g_DsPrecision);
            if (ascending ? c > 0 : c <= 0)
                SwapSlots(m_storage[j - 1], m_storage[j]);
            else
                break;
        }
    }
}

void CDsList::Shuffle() {
    const int32_t n = m_count;
    for (int32_t k = 0; k < 8 * n; ++k) {
        // Two indices are drawn 8 times per element. An empty list draws none.
        const uint32_t a = Random_Int(n);
        const uint32_t b = Random_Int(n);
        if (a != b) SwapSlots(m_storage[a], m_storage[b]);
    }
}

void CDsList::Clear() {
    DsMutexLock lock;
    // The values leave the list before any nested container goes: a nested
    // container that marks this list (a cycle) may destroy it meanwhile, and
    // must then find it empty. Nothing below touches the list again.
    const int32_t n = m_count;
    std::vector<SValue> values(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        std::memcpy(static_cast<void*>(&values[static_cast<size_t>(i)]), static_cast<void*>(&m_storage[i]), sizeof(SValue));
        new (&m_storage[i]) SValue();
    }
    m_count = 0;
    for (SValue& v : values) {
        // The marks are stripped before the container is destroyed, so the value is read as its
        // plain number, the nested container's id.
        const uint32_t marks = v.kind & (VALUE_MARK_NESTED_MAP | VALUE_MARK_NESTED_LIST);
        v.kind &= VALUE_KIND_MASK;
        if (marks & VALUE_MARK_NESTED_MAP) {
            DsMap_Destroy(v.ToInt32());
        } else if (marks & VALUE_MARK_NESTED_LIST) {
            DsList_Destroy(v.ToInt32());
        }
        v.SetUndefined();
    }
}

void CDsList::Assign(const CDsList* source) {
    if (source == this) return;
    if (!source) {
        Clear();
        return;
    }
    // Storage is resized to the source's capacity, and every slot up to that capacity is copied,
    // including those past the count.
    DsStorage_Resize(m_storage, m_capacity, source->m_capacity);
    for (int32_t i = 0; i < m_capacity; ++i) m_storage[i] = source->m_storage[i];
    m_count = source->m_count;
}

std::string CDsList::WriteToString() const {
    CDsTextWriter stream;
    stream.WriteInt32(302);
    stream.WriteInt32(m_count);
    for (int32_t i = 0; i < m_count; ++i) WriteValue(stream, m_storage[i]);
    return stream.ToHex();
}

void CDsList::ReadFromString(const char* text, bool legacy) {
    CDsTextReader stream(text);
    if (!stream.HasData()) return;
    const int32_t header = stream.ReadInt32();
    if (header != 301 && header != 302) return;
    const DsTextForm form = DsText_Form(legacy, header == 301);
    const int32_t n = stream.ReadInt32();
    // CanHold rejects negative counts and counts too large for the remaining bytes, before the
    // list is touched.
    if (!stream.CanHold(n, DsText_MinRecord(form))) return;
    // Clearing first destroys the containers named by nested marks. The storage is then rebuilt at
    // exactly n slots.
    Clear();
    DsStorage_Free(m_storage, m_capacity);
    DsStorage_Resize(m_storage, m_capacity, n);
    for (int32_t i = 0; i < n; ++i) ReadValue(m_storage[i], stream, form);
    m_count = n;
}

int32_t DsList_Create() { return Pool().Add(new CDsList); }

int32_t DsList_NewSlot() { return Pool().NewSlot(); }

// Until a list is stored, the slot stays null, so another NewSlot or Create may hand out the same
// id. Ids at or beyond the pool count are ignored.
void DsList_Store(int32_t id, CDsList* list) {
    if (id >= 0 && id < Pool().count) Pool().slots[static_cast<size_t>(id)] = list;
}

CDsList* DsList_Get(int32_t id) {
    CDsList* list = Pool().Get(id);
    if (!list) Ds_ReportBadIndex();
    return list;
}

CDsList* DsList_Find(int32_t id) { return Pool().Get(id); }

bool DsList_Destroy(int32_t id) {
    CDsList* list = Pool().Get(id);
    if (!list) return false;
    // The slot is emptied first, so a nested mark naming this list again
    // (a cycle) finds nothing to destroy.
    Pool().slots[static_cast<size_t>(id)] = nullptr;
    // The virtual destructor runs Clear, which may destroy further lists and maps through nested
    // marks.
    delete list;
    return true;
}

int32_t DsList_CountLive() { return Pool().CountLive(); }

int32_t DsList_PoolCount() { return Pool().count; }

void DsList_FreeAll() {
    DsMutexLock lock;
    // Destroying one list may already have destroyed later ones through marks. Their slots are
    // null by then, and those calls return false.
    for (int32_t i = 0; i < Pool().count; ++i) DsList_Destroy(i);
}
