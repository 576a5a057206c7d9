// Container pools, "DsMutex", the ds text form and the teardown (see Support_Ds.h).
#include "Support/Support_Ds.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_GC.h"
#include "Platform/DebugConsole.h"
#include "Platform/Mutex.h"
#include "Run/Run_Async.h"
#include "Support/Support_DsGrid.h"
#include "Support/Support_DsList.h"
#include "Support/Support_DsMap.h"
#include "Support/Support_DsPriority.h"
#include "Support/Support_DsQueue.h"
#include "Support/Support_DsStack.h"
#include "Support/Support_Hex.h"

namespace {

// A function-local static is built on the first call, so the mutex exists before any container
// code locks it, whatever the order of static initialisation.
Mutex& DsMutex() {
    static Mutex mutex("DsMutex");
    return mutex;
}

// Arrays nested deeper than this in a text are refused (the reader recurses).
constexpr int kMaxArrayDepth = 64;

// Declared ahead because ReadArray and ReadValueAt call each other, one level per nested array.
void ReadValueAt(SValue& value, CDsTextReader& stream, DsTextForm form, int depth);

// Reads a row count, then for each row a length followed by that many values, each one level
// deeper; the array is attached to value before any check, so a failed read still leaves an array
// holding what was read.
void ReadArray(SValue& value, CDsTextReader& stream, DsTextForm form, int depth) {
    SRefArray* array = SRefArray::New(&value);
    value.pArray = array;
    value.kind = VALUE_ARRAY;
    const int32_t rows = stream.ReadInt32();
    // Depth and row count are checked before any rows are grown; ReadValue starts at depth 0, so
    // an array nested 64 levels down is refused and the stream failed.
    if (depth >= kMaxArrayDepth || !stream.CanHold(rows, 4)) {
        stream.Fail();
        return;
    }
    if (rows > 0 && !Array_GrowRows(array, rows)) {
        stream.Fail();
        return;
    }
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t length = stream.ReadInt32();
        if (!stream.CanHold(length, 4)) {
            stream.Fail();
            return;
        }
        // A zero-length row stays as grown by Array_GrowRows, with no element storage requested.
        if (length == 0) continue;
        // Grows the row up to index length - 1, so a length of 3 makes elements 0 to 2 addressable
        // before they are read.
        if (!Array_GrowToElement(array, r, length - 1)) {
            stream.Fail();
            return;
        }
        for (int32_t c = 0; c < length; ++c) ReadValueAt(array->rows[r].items[c], stream, form, depth + 1);
    }
}

void ReadValueAt(SValue& value, CDsTextReader& stream, DsTextForm form, int depth) {
    // Clearing first makes every early return leave either undefined or the partly read result,
    // never an earlier value.
    value.SetUndefined();
    const uint32_t kindWord = static_cast<uint32_t>(stream.ReadInt32());
    // In the legacy form every value is a kind word, a double and a string; the kind and double
    // are read and dropped, so every value comes back a string.
    if (form == DsTextForm::Legacy) {
        stream.ReadDouble();
        std::string text;
        stream.ReadString(text);
        value.SetString(text.c_str());
        return;
    }
    // The current form matches the kind word exactly, with no mask, and reads the payload that
    // WriteValue writes for that kind.
    if (form == DsTextForm::Current) {
        switch (kindWord) {
            case VALUE_REAL:
            case VALUE_BOOL:
                value.real = stream.ReadDouble();
                value.kind = kindWord;
                return;
            case VALUE_STRING: {
                std::string text;
                stream.ReadString(text);
                value.SetString(text.c_str());
                return;
            }
            case VALUE_ARRAY:
                ReadArray(value, stream, form, depth);
                return;
            case VALUE_PTR:
            case VALUE_INT64:
                value.v64 = stream.ReadInt64();
                value.kind = kindWord;
                return;
            case VALUE_INT32:
                value.v64 = 0;
                value.v32 = stream.ReadInt32();
                value.kind = kindWord;
                return;
            case VALUE_UNDEFINED:
                return;
            case VALUE_NULL:
                // The older form keeps a null, so this one must carry it too.
                value.v64 = 0;
                value.kind = VALUE_NULL;
                return;
            // An unknown kind is logged and left undefined without reading a payload.
            default:
                g_pDebugConsole->Output("Attempting to ReadValue for unsupported type %d\n", static_cast<int>(kindWord));
                return;
        }
    }
    // Older form: reals, strings and arrays carry payloads; other kinds come
    // back with a zero payload. Marks are never taken from a text (a list clear
    // would destroy whatever container the number names), and kinds whose zero
    // payload is not a usable value become undefined.
    switch (kindWord & VALUE_KIND_MASK) {
        case VALUE_REAL:
            value.real = stream.ReadDouble();
            value.kind = VALUE_REAL;
            return;
        case VALUE_STRING: {
            std::string text;
            // A failed read or an empty text both store SetString(nullptr) rather than an empty
            // string.
            if (stream.ReadString(text) && !text.empty())
                value.SetString(text.c_str());
            else
                value.SetString(nullptr);
            return;
        }
        case VALUE_ARRAY:
            ReadArray(value, stream, form, depth);
            return;
        // These kinds read no payload bytes here, only the kind word before them.
        case VALUE_PTR:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_NULL:
        case VALUE_BOOL:
            value.v64 = 0;
            value.kind = kindWord & VALUE_KIND_MASK;
            return;
        default:
            return;
    }
}

}  // namespace

// Returns its argument unchanged, so a lock or unlock can wrap a pointer expression.
void* DsMutex_Lock(void* any) {
    DsMutex().Lock();
    return any;
}

void* DsMutex_Unlock(void* any) {
    DsMutex().Unlock();
    return any;
}

void Ds_ReportBadIndex() { Code_Error_Report("Data structure with index does not exist.", false); }

// The lock is held only for the lookup, so the answer can change once it returns.
bool Ds_Exists(int32_t id, int32_t type) {
    DsMutexLock lock;
    switch (type) {
        case DS_TYPE_MAP: return DsMap_Get(id) != nullptr;
        case DS_TYPE_LIST: return DsList_Find(id) != nullptr;
        case DS_TYPE_STACK: return DsStack_Find(id) != nullptr;
        case DS_TYPE_QUEUE: return DsQueue_Find(id) != nullptr;
        case DS_TYPE_GRID: return DsGrid_Find(id) != nullptr;
        case DS_TYPE_PRIORITY: return DsPriority_Find(id) != nullptr;
        default: return false;
    }
}

namespace {

// Only objects and accessors with a non-null pointer are passed to visit; every other kind is
// skipped.
void VisitValue(const SValue& v, void (*visit)(CScriptObject*)) {
    const uint32_t kind = v.Kind();
    if ((kind == VALUE_OBJECT || kind == VALUE_ACCESSOR) && v.pObj) visit(v.pObj);
}

// Values stored in containers keep their objects alive: the collector asks
// for them as roots.
[[maybe_unused]] const bool s_collectorHooked = (GC_ContainerRoots = Ds_VisitObjects, true);

}  // namespace

// Walks every pool under the lock and hands each object held by a container to visit: map keys and
// values, list items, stack and queue entries, grid cells, and both values and priorities of
// priority queues.
void Ds_VisitObjects(void (*visit)(CScriptObject* object)) {
    if (!visit) return;
    DsMutexLock lock;
    for (int32_t id = 0; id < DsMap_PoolCount(); ++id)
        if (const CDsMap* map = DsMap_Get(id))
            for (const SDsMapEntry* e : map->Entries()) {
                VisitValue(e->key, visit);
                VisitValue(e->value, visit);
            }
    for (int32_t id = 0; id < DsList_PoolCount(); ++id)
        if (const CDsList* list = DsList_Find(id))
            for (int32_t i = 0; i < list->Size(); ++i)
                if (const SValue* v = list->GetItem(i)) VisitValue(*v, visit);
    // count is reset before each GetPool call so a pool that reports nothing is not walked with
    // the previous pool's count.
    int32_t count = 0;
    CDsStack** stacks = DsStack_GetPool(&count);
    for (int32_t id = 0; stacks && id < count; ++id)
        if (CDsStack* stack = stacks[id])
            for (int32_t i = 0; i < stack->Size(); ++i) VisitValue(*stack->FromTop(i), visit);
    count = 0;
    CDsQueue** queues = DsQueue_GetPool(&count);
    for (int32_t id = 0; queues && id < count; ++id)
        if (CDsQueue* queue = queues[id])
            for (int32_t i = 0; i < queue->Size(); ++i) VisitValue(*queue->AfterHead(i), visit);
    count = 0;
    CDsGrid** grids = DsGrid_GetPool(&count);
    for (int32_t id = 0; grids && id < count; ++id)
        if (const CDsGrid* grid = grids[id])
            for (int32_t y = 0; y < grid->Height(); ++y)
                for (int32_t x = 0; x < grid->Width(); ++x) VisitValue(grid->Cell(x, y), visit);
    count = 0;
    CDsPriority** priorities = DsPriority_GetPool(&count);
    for (int32_t id = 0; priorities && id < count; ++id)
        if (const CDsPriority* priority = priorities[id])
            for (int32_t i = 0; i < priority->Size(); ++i) {
                VisitValue(priority->ValueAt(i), visit);
                VisitValue(priority->PriorityAt(i), visit);
            }
}

// Frees every container pool under one hold of the lock, then sets Run_AsyncLoad back to -1.
void Ds_FreeAll() {
    DsMutexLock lock;
    DsMap_FreeAll();
    DsList_FreeAll();
    DsStack_FreeAll();
    DsQueue_FreeAll();
    DsGrid_FreeAll();
    DsPriority_FreeAll();
    Run_AsyncLoad = -1;
}

// Only growth can fail in DsStorage_TryResize, so this aborts just when realloc cannot enlarge the
// block.
void DsStorage_Resize(SValue*& storage, int32_t& capacity, int32_t newCapacity) {
    if (!DsStorage_TryResize(storage, capacity, newCapacity)) std::abort();
}

bool DsStorage_TryResize(SValue*& storage, int32_t& capacity, int32_t newCapacity) {
    // A negative capacity is taken as zero, which frees the storage.
    if (newCapacity < 0) newCapacity = 0;
    if (newCapacity == 0) {
        // Every slot below capacity is destroyed before the block is released.
        for (int32_t i = 0; i < capacity; ++i) storage[i].~SValue();
        std::free(storage);
        storage = nullptr;
        capacity = 0;
        return true;
    }
    if (newCapacity > capacity) {
        void* block = std::realloc(static_cast<void*>(storage), static_cast<size_t>(newCapacity) * sizeof(SValue));
        if (!block) return false;
        storage = static_cast<SValue*>(block);
        // New slots are zero-filled, so every slot below capacity holds set bytes before a later
        // shrink or free destroys it.
        std::memset(static_cast<void*>(storage + capacity), 0, static_cast<size_t>(newCapacity - capacity) * sizeof(SValue));
        capacity = newCapacity;
        return true;
    }
    // Slots past the new capacity are destroyed before the block shrinks, while they are still in
    // memory.
    for (int32_t i = newCapacity; i < capacity; ++i) storage[i].~SValue();
    // A shrink that realloc refuses keeps the larger block: nothing is lost.
    if (void* block = std::realloc(static_cast<void*>(storage), static_cast<size_t>(newCapacity) * sizeof(SValue)))
        storage = static_cast<SValue*>(block);
    // capacity follows the request even when the block stays larger, so the extra slots are never
    // touched again.
    capacity = newCapacity;
    return true;
}

void DsStorage_Free(SValue*& storage, int32_t& capacity) { DsStorage_Resize(storage, capacity, 0); }

// ---- ds text form ---------------------------------------------------------------

void CDsTextWriter::WriteBytes(const void* bytes, size_t n) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    // Appends in order, so the text reads back in write order.
    m_bytes.insert(m_bytes.end(), p, p + n);
}

std::string CDsTextWriter::ToHex() const {
    // Two hex characters per byte; Hex_Encode fills the string in place.
    std::string text(m_bytes.size() * 2, '0');
    Hex_Encode(m_bytes.data(), m_bytes.size(), text.data());
    return text;
}

CDsTextReader::CDsTextReader(const char* hex) {
    if (!hex) return;
    // m_bytes is sized by Hex_LeadingPairs before decoding, so Hex_Decode writes exactly that many
    // bytes; a null text leaves no data.
    m_bytes.resize(Hex_LeadingPairs(hex));
    Hex_Decode(hex, m_bytes.size(), m_bytes.data());
}

void CDsTextReader::ReadBytes(void* out, size_t n) {
    // A value the data ends inside reads as 0, as one wholly past the end.
    std::memset(out, 0, n);
    // With 3 bytes left and n = 4 nothing is copied, out stays zero and the position moves to the
    // end, so every later read also gives zero.
    if (m_failed || m_bytes.size() - m_position < n) {
        m_position = m_bytes.size();
        return;
    }
    std::memcpy(out, m_bytes.data() + m_position, n);
    m_position += n;
}

int32_t CDsTextReader::ReadInt32() {
    int32_t v;
    ReadBytes(&v, 4);
    return v;
}

int64_t CDsTextReader::ReadInt64() {
    int64_t v;
    ReadBytes(&v, 8);
    return v;
}

double CDsTextReader::ReadDouble() {
    double v;
    ReadBytes(&v, 8);
    return v;
}

bool CDsTextReader::ReadString(std::string& text) {
    text.clear();
    const int32_t length = ReadInt32();
    // A negative length reads as failure and zero as an empty text; neither consumes bytes.
    if (length <= 0) return length == 0;
    // A length past the end is clipped to what remains, so a cut-off text yields its available
    // bytes.
    const size_t n = std::min(static_cast<size_t>(length), Remaining());
    text.assign(reinterpret_cast<const char*>(m_bytes.data() + m_position), n);
    m_position += n;
    // Texts end at their first zero byte, as every runtime string does.
    text.resize(std::strlen(text.c_str()));
    return true;
}

void WriteValue(CDsTextWriter& stream, const SValue& value) {
    uint32_t kind = value.Kind();
    switch (kind) {
        case VALUE_REAL:
        case VALUE_BOOL:
        case VALUE_STRING:
        case VALUE_ARRAY:
        case VALUE_PTR:
        case VALUE_INT64:
        case VALUE_INT32:
        case VALUE_UNDEFINED:
        case VALUE_NULL:
            break;
        default:
            // A kind the text cannot carry is written as what reading it gives
            // back, undefined, so a text read and written again stays the same.
            g_pDebugConsole->Output("Attempting to WriteValue for unsupported type %d\n", static_cast<int>(value.kind));
            kind = VALUE_UNDEFINED;
            break;
    }
    // The kind word always comes first, followed by the payload the matching read case expects.
    stream.WriteInt32(static_cast<int32_t>(kind));
    switch (kind) {
        case VALUE_REAL:
        case VALUE_BOOL:
            stream.WriteDouble(value.real);
            break;
        case VALUE_STRING: {
            const char* text = value.pString ? value.pString->text : nullptr;
            // A missing string is written as length 0 with no bytes, the same as an empty text.
            const int32_t length = text ? static_cast<int32_t>(std::strlen(text)) : 0;
            stream.WriteInt32(length);
            stream.WriteBytes(text ? text : "", static_cast<size_t>(length));
            break;
        }
        case VALUE_ARRAY: {
            SRefArray* array = value.pArray;
            // A missing array writes zero rows; each row then gives its length and its values in
            // order, recursing for nested arrays.
            const int32_t rows = array ? array->rowCount : 0;
            stream.WriteInt32(rows);
            for (int32_t r = 0; r < rows; ++r) {
                const SArrayRow& row = array->rows[r];
                stream.WriteInt32(row.length);
                for (int32_t c = 0; c < row.length; ++c) WriteValue(stream, row.items[c]);
            }
            break;
        }
        case VALUE_PTR:
        case VALUE_INT64:
            stream.WriteInt64(value.v64);
            break;
        case VALUE_INT32:
            stream.WriteInt32(value.v32);
            break;
        default:  // undefined and null: the kind alone
            break;
    }
}

// Top-level reads start at depth 0, against which ReadArray's nesting limit is counted.
void ReadValue(SValue& value, CDsTextReader& stream, DsTextForm form) { ReadValueAt(value, stream, form, 0); }
