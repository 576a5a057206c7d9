/*
 * Keeps byte buffers in memory with their own slot table. Each CBufferMemory holds a block of
 * m_size bytes, a used length and a read/write position. Every typed Write or Read first rounds
 * the position up to the alignment, then copies the item: integers go lowest byte first, writes
 * grow the block only for the grow kind, and reads stop at the used length. Script values become
 * bytes through NumberOf and ItemSize, and reads turn them back into reals, or into a 64-bit
 * integer for U64. Buffer_Create, Buffer_Get and Buffer_Free hand out ids as vector slots under
 * one recursive lock.
 */
#include "Buffer/Buffer_Memory.h"

#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Platform/MemoryManager.h"

namespace {

// The buffer table ("Buffer_Alloc"): ids are slots, reused once freed.
std::recursive_mutex& TableMutex() {
    // All four table functions hold this lock for their whole body.
    static std::recursive_mutex mutex;
    return mutex;
}
std::vector<CBufferMemory*>& Table() {
    static std::vector<CBufferMemory*> table;
    return table;
}

// A return of 0 marks a type with no fixed size (strings, text, anything unknown), which Write and
// Read treat as unsupported.
size_t ItemSize(int type) {
    switch (type) {
        case eBuffer_U8:
        case eBuffer_S8:
        case eBuffer_Bool: return 1;
        case eBuffer_U16:
        case eBuffer_S16:
        case eBuffer_F16: return 2;
        case eBuffer_U32:
        case eBuffer_S32:
        case eBuffer_F32: return 4;
        case eBuffer_F64:
        case eBuffer_U64: return 8;
        default: return 0;
    }
}

// Numbers as the typed writes take them; other kinds are not numbers.
bool NumberOf(const SValue& value, double* real, int64_t* whole) {
    // Reals outside ±9.2e18 give a whole of 0 so the cast stays defined. For example 300.9 gives
    // whole 300, which an eBuffer_U8 write stores as 44, its low byte.
    switch (value.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            *real = value.real;
            *whole = value.real >= -9.2e18 && value.real <= 9.2e18 ? static_cast<int64_t>(value.real) : 0;
            return true;
        case VALUE_INT32:
            *real = value.v32;
            *whole = value.v32;
            return true;
        case VALUE_INT64:
        case VALUE_PTR:
            *real = static_cast<double>(value.v64);
            *whole = value.v64;
            return true;
        default: return false;
    }
}

}  // namespace

CBufferMemory::CBufferMemory(int size, int kind, int alignment) {
    // A size of 0 or less becomes 1 so Reserve's doubling has something to double. An alignment
    // that is not a power of two, such as 3, becomes 1 while 8 is kept, which Align's mask relies
    // on.
    m_size = size > 0 ? size : 1;
    m_kind = kind;
    m_alignment = alignment > 0 && (alignment & (alignment - 1)) == 0 ? alignment : 1;
    m_data = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(m_size), __FILE__, __LINE__, true));
}

CBufferMemory::~CBufferMemory() { MemoryManager::Free(m_data); }

bool CBufferMemory::Reserve(size_t end) {
    // Only grow buffers enlarge; the cap at half of INT_MAX keeps the doubled size within int.
    // Example: size 100 and end 300 double to 200, then 400. A failed ReAlloc keeps the old block.
    if (end > static_cast<size_t>(std::numeric_limits<int>::max() / 2)) return false;
    if (end <= static_cast<size_t>(m_size)) return true;
    if (m_kind != BUFFER_KIND_GROW) return false;
    size_t size = static_cast<size_t>(m_size);
    while (size < end) size *= 2;
    auto* grown = static_cast<uint8_t*>(MemoryManager::ReAlloc(m_data, size, __FILE__, __LINE__));
    if (!grown) return false;
    m_data = grown;
    m_size = static_cast<int>(size);
    return true;
}

bool CBufferMemory::Align() {
    // Rounds up to the next multiple of the power-of-two alignment, so position 5 with alignment 4
    // gives 8; a wrap past INT_MAX shows as a smaller value and fails.
    const int aligned = (m_position + m_alignment - 1) & ~(m_alignment - 1);
    if (aligned < m_position) return false;
    m_position = aligned;
    return true;
}

bool CBufferMemory::WriteBytes(const void* data, size_t length) {
    if (!Align()) return false;
    const size_t end = static_cast<size_t>(m_position) + length;
    if (!Reserve(end)) return false;
    if (length) memcpy(m_data + m_position, data, length);
    m_position = static_cast<int>(end);
    // The used length only grows, so overwriting early bytes after a seek keeps later data
    // readable.
    if (m_position > m_used) m_used = m_position;
    return true;
}

bool CBufferMemory::Take(void* out, size_t length) {
    if (!Align()) return false;
    // Reads stop at the used length, not the allocated size, so bytes never written to a fixed
    // buffer are never read.
    if (m_position < 0 || static_cast<size_t>(m_position) + length > static_cast<size_t>(m_used)) return false;
    memcpy(out, m_data + m_position, length);
    m_position += static_cast<int>(length);
    return true;
}

int CBufferMemory::Write(int type, const SValue& value) {
    // Returns 0 on success, -1 for a value or type that cannot be written and -2 when the buffer
    // has no room. eBuffer_String adds the terminating zero and eBuffer_Text does not, so "ab"
    // takes 3 or 2 bytes.
    if (type == eBuffer_String || type == eBuffer_Text) {
        if (value.Kind() != VALUE_STRING) return -1;
        const char* text = value.pString && value.pString->text ? value.pString->text : "";
        const size_t length = strlen(text) + (type == eBuffer_String ? 1 : 0);
        return WriteBytes(text, length) ? 0 : -2;
    }
    const size_t size = ItemSize(type);
    double real;
    int64_t whole;
    if (!size || !NumberOf(value, &real, &whole)) return -1;
    uint8_t bytes[8];
    switch (type) {
        case eBuffer_F32: {
            const float f = static_cast<float>(real);
            memcpy(bytes, &f, 4);
            break;
        }
        case eBuffer_F64: memcpy(bytes, &real, 8); break;
        case eBuffer_Bool: bytes[0] = real != 0.0 ? 1 : 0; break;
        case eBuffer_F16: return -1;  // not needed by any caller yet
        default: {
            // Integers: the low bytes of the two's-complement value.
            const uint64_t u = static_cast<uint64_t>(whole);
            // Lowest byte first: -1 written as eBuffer_S16 stores FF FF.
            for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(u >> (8 * i));
            break;
        }
    }
    return WriteBytes(bytes, size) ? 0 : -2;
}

int CBufferMemory::Read(int type, SValue& result) {
    if (type == eBuffer_String) {
        // A string must end with a zero inside the used bytes; the position then moves past that
        // zero.
        if (!Align() || m_position < 0 || m_position >= m_used) return -1;
        const void* end = memchr(m_data + m_position, 0, static_cast<size_t>(m_used - m_position));
        if (!end) return -1;
        const char* text = reinterpret_cast<const char*>(m_data + m_position);
        const int length = static_cast<int>(static_cast<const uint8_t*>(end) - (m_data + m_position));
        result.SetString(text);
        m_position += length + 1;
        return 0;
    }
    const size_t size = ItemSize(type);
    if (!size || type == eBuffer_F16) return -1;
    uint8_t bytes[8] = {};
    if (!Take(bytes, size)) return -1;
    uint64_t u = 0;
    for (size_t i = 0; i < size; ++i) u |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    switch (type) {
        case eBuffer_U8: result.SetReal(static_cast<uint8_t>(u)); break;
        case eBuffer_S8: result.SetReal(static_cast<int8_t>(u)); break;
        case eBuffer_Bool: result.SetReal(u != 0 ? 1.0 : 0.0); break;
        case eBuffer_U16: result.SetReal(static_cast<uint16_t>(u)); break;
        case eBuffer_S16: result.SetReal(static_cast<int16_t>(u)); break;
        case eBuffer_U32: result.SetReal(static_cast<uint32_t>(u)); break;
        case eBuffer_S32: result.SetReal(static_cast<int32_t>(u)); break;
        case eBuffer_F32: {
            float f;
            memcpy(&f, bytes, 4);
            result.SetReal(f);
            break;
        }
        case eBuffer_F64: {
            double d;
            memcpy(&d, bytes, 8);
            result.SetReal(d);
            break;
        }
        // U64 comes back as a 64-bit integer value rather than a real, so all 64 bits survive.
        case eBuffer_U64: result.SetInt64(static_cast<int64_t>(u)); break;
        default: return -1;
    }
    return 0;
}

int CBufferMemory::Seek(int base, int offset) {
    // Start counts from 0, end from the used length and any other base from the current position.
    // The result is clamped to 0..size: with used 10 and size 16, end plus 20 lands on 16.
    const int64_t from = base == eBuffer_SeekStart ? 0 : base == eBuffer_SeekEnd ? m_used : m_position;
    int64_t position = from + offset;
    if (position < 0) position = 0;
    if (position > m_size) position = m_size;
    m_position = static_cast<int>(position);
    return m_position;
}

int Buffer_Create(int size, int kind, int alignment) {
    // Reuses the lowest freed slot before appending, so a freed id is handed out again.
    std::lock_guard<std::recursive_mutex> lock(TableMutex());
    auto* buffer = new CBufferMemory(size, kind, alignment);
    auto& table = Table();
    for (size_t i = 0; i < table.size(); ++i) {
        if (!table[i]) {
            table[i] = buffer;
            return static_cast<int>(i);
        }
    }
    table.push_back(buffer);
    return static_cast<int>(table.size() - 1);
}

CBufferMemory* Buffer_Get(int id) {
    std::lock_guard<std::recursive_mutex> lock(TableMutex());
    auto& table = Table();
    return id >= 0 && static_cast<size_t>(id) < table.size() ? table[id] : nullptr;
}

void Buffer_Free(int id) {
    std::lock_guard<std::recursive_mutex> lock(TableMutex());
    auto& table = Table();
    // A bad id does nothing; an already freed slot is deleted as null and stays empty.
    if (id < 0 || static_cast<size_t>(id) >= table.size()) return;
    delete table[id];
    table[id] = nullptr;
}

void Buffer_FreeAll() {
    std::lock_guard<std::recursive_mutex> lock(TableMutex());
    for (CBufferMemory*& buffer : Table()) {
        delete buffer;
        buffer = nullptr;
    }
    // The table is emptied, so ids start again from 0.
    Table().clear();
}
