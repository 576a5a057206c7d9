// What the six container kinds share: the id pools, "DsMutex", the bad-id
// error, the ds text form (value records as hex text) and the teardown.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Code/Code_Value.h"

// Type numbers of ds_exists (ds_type_map .. ds_type_priority).
enum DsType : int32_t {
    DS_TYPE_MAP = 1,
    DS_TYPE_LIST = 2,
    DS_TYPE_STACK = 3,
    DS_TYPE_QUEUE = 4,
    DS_TYPE_GRID = 5,
    DS_TYPE_PRIORITY = 6,
};

// A pool of containers of one kind: an id is a slot index. count is the
// highest id ever handed out plus one and never decreases; a null slot is free.
template <class T>
struct CDsPool {
    std::vector<T*> slots;  // size() is the capacity
    int32_t count = 0;

    // The lowest free slot, else slot count (the array grows by 16 slots).
    int32_t NewSlot() {
        for (int32_t i = 0; i < count; ++i)
            if (!slots[static_cast<size_t>(i)]) return i;
        if (count >= static_cast<int32_t>(slots.size())) slots.resize(static_cast<size_t>(count) + 16, nullptr);
        return count++;
    }
    // Takes a slot and stores the container in it; answers the id.
    int32_t Add(T* container) {
        const int32_t id = NewSlot();
        slots[static_cast<size_t>(id)] = container;
        return id;
    }
    // The container, null for an id outside 0..count-1 or a free slot.
    T* Get(int32_t id) const { return (id >= 0 && id < count) ? slots[static_cast<size_t>(id)] : nullptr; }
    int32_t CountLive() const {
        int32_t n = 0;
        for (int32_t i = 0; i < count; ++i) n += slots[static_cast<size_t>(i)] ? 1 : 0;
        return n;
    }
};

// "DsMutex": recursive, made at its first lock, kept for the life of the
// process. Take "HttpMutex" first when both are needed. Both return their
// argument.
void* DsMutex_Lock(void* any = nullptr);
void* DsMutex_Unlock(void* any = nullptr);

struct DsMutexLock {
    DsMutexLock() { DsMutex_Lock(); }
    ~DsMutexLock() { DsMutex_Unlock(); }
    DsMutexLock(const DsMutexLock&) = delete;
    DsMutexLock& operator=(const DsMutexLock&) = delete;
};

// Non-fatal "Data structure with index does not exist.".
void Ds_ReportBadIndex();

// 1 when type is 1..6 and id names a live container of that kind.
bool Ds_Exists(int32_t id, int32_t type);

class CScriptObject;
// Calls visit for every object a value held by any container refers to
// (keys and priorities included), under "DsMutex". The collector reaches it
// through GC_ContainerRoots, which this area sets when it is linked in.
void Ds_VisitObjects(void (*visit)(CScriptObject* object));

// Destroys every container of every kind (game end); the pools keep their
// counts, so ids start again from the lowest free slot. async_load := -1.
void Ds_FreeAll();

// A stored value handed to a script: a copy without the nested marks.
inline void Ds_CopyOut(SValue& out, const SValue& stored) {
    out = stored;
    out.kind &= VALUE_KIND_MASK;
}

// Container storage: a block of SValues whose never-written slots are zero
// bytes (real 0). Resizing releases the slots it drops and zero-fills the new
// ones; every slot up to the capacity is owned.
void DsStorage_Resize(SValue*& storage, int32_t& capacity, int32_t newCapacity);
// As DsStorage_Resize, but a failed allocation answers false and leaves the
// storage as it was.
bool DsStorage_TryResize(SValue*& storage, int32_t& capacity, int32_t newCapacity);
// Releases every slot and frees the block (capacity 0).
void DsStorage_Free(SValue*& storage, int32_t& capacity);

// ---- ds text form ---------------------------------------------------------------
// Little-endian 32-bit ints, 64-bit ints and doubles, turned into upper-case hex.
class CDsTextWriter {
public:
    void WriteInt32(int32_t v) { WriteBytes(&v, 4); }
    void WriteInt64(int64_t v) { WriteBytes(&v, 8); }
    void WriteDouble(double v) { WriteBytes(&v, 8); }
    void WriteBytes(const void* bytes, size_t n);
    std::string ToHex() const;

private:
    std::vector<uint8_t> m_bytes;
};

// Reads the bytes of a hex text. Reads past the end give 0 and empty strings;
// once a count in the text proved impossible the reader is failed and every
// later read gives 0 too.
class CDsTextReader {
public:
    // Decodes the leading run of hex pairs (upper or lower case).
    explicit CDsTextReader(const char* hex);
    bool HasData() const { return !m_bytes.empty(); }
    int32_t ReadInt32();
    int64_t ReadInt64();
    double ReadDouble();
    // A 32-bit length and that many bytes; false when the length is impossible.
    bool ReadString(std::string& text);
    size_t Remaining() const { return m_failed ? 0 : m_bytes.size() - m_position; }
    // True when n records of at least minBytes each can still follow (a
    // division, so no count in a text can overflow the test).
    bool CanHold(int64_t n, int64_t minBytes) const {
        return n >= 0 && (minBytes <= 0 || n <= static_cast<int64_t>(Remaining()) / minBytes);
    }
    void Fail() { m_failed = true; }
    bool Failed() const { return m_failed; }

private:
    void ReadBytes(void* out, size_t n);
    std::vector<uint8_t> m_bytes;
    size_t m_position = 0;
    bool m_failed = false;
};

enum class DsTextForm { Current, Older, Legacy };

// Smallest size of one value record in a form (bounds the counts of a text).
inline int64_t DsText_MinRecord(DsTextForm form) { return form == DsTextForm::Legacy ? 16 : 4; }

// The form of a read: legacy when asked, else older for the x01 header.
inline DsTextForm DsText_Form(bool legacy, bool olderHeader) {
    return legacy ? DsTextForm::Legacy : (olderHeader ? DsTextForm::Older : DsTextForm::Current);
}

// Appends one value record (the kind without marks, then its payload).
void WriteValue(CDsTextWriter& stream, const SValue& value);
// Replaces the value by one record read in the given form.
void ReadValue(SValue& value, CDsTextReader& stream, DsTextForm form);
