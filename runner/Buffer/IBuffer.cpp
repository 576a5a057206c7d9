// The buffer's block and its item operations.
#include "Buffer/IBuffer.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "Code/Code_Array.h"
#include "Code/Code_Function.h"
#include "Code/Code_String.h"
#include "Platform/MemoryManager.h"

namespace {

// Every item method checks the type against this closed range first.
bool IsItemType(int type) { return type >= eBuffer_U8 && type <= eBuffer_Text; }

// One item as bytes: numbers into the small array, strings by pointer to their
// text (strings carry their zero byte, text does not).
struct SEncoded {
    // Eight bytes hold the widest number. Data points either into these bytes or into the value's
    // own string, so an encoded item is valid only while both the struct and the value live.
    uint8_t bytes[8];
    const uint8_t* data;
    int length;
};

// Lowest byte first, whatever the host order: 0x1234 with size 2 becomes 34 12.
void PutLE(uint8_t* out, uint64_t v, int size) {
    for (int i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Size 0 reads nothing and answers 0.
uint64_t GetLE(const uint8_t* in, int size) {
    uint64_t v = 0;
    for (int i = 0; i < size; ++i) v |= static_cast<uint64_t>(in[i]) << (8 * i);
    return v;
}

// False for a type outside the table.
bool Encode(int type, const SValue& value, SEncoded& out) {
    // Data starts at the local bytes and is pointed elsewhere only for strings.
    out.data = out.bytes;
    const SValue* args = &value;
    switch (type) {
        case eBuffer_U8:
        // Only the low 8 bits of the int are stored: 300 becomes 44, and -1 becomes 255.
        case eBuffer_S8: out.length = 1; out.bytes[0] = static_cast<uint8_t>(KLGI32(args, 0)); return true;
        case eBuffer_U16: out.length = 2; PutLE(out.bytes, KLGU32(args, 0), 2); return true;
        // Signed values go through uint32, so -2 is stored as FE FF.
        case eBuffer_S16: out.length = 2; PutLE(out.bytes, static_cast<uint32_t>(KLGI32(args, 0)), 2); return true;
        case eBuffer_U32: out.length = 4; PutLE(out.bytes, KLGU32(args, 0), 4); return true;
        case eBuffer_S32: out.length = 4; PutLE(out.bytes, static_cast<uint32_t>(KLGI32(args, 0)), 4); return true;
        case eBuffer_F16: out.length = 2; PutLE(out.bytes, Buffer_FloatToHalf(KLGR(args, 0)), 2); return true;
        // Floats are copied in the host's own layout rather than through PutLE.
        case eBuffer_F32: {
            const float f = KLGF(args, 0);
            out.length = 4;
            memcpy(out.bytes, &f, 4);
            return true;
        }
        case eBuffer_F64: {
            const double d = KLGR(args, 0);
            out.length = 8;
            memcpy(out.bytes, &d, 8);
            return true;
        }
        case eBuffer_Bool: out.length = 1; out.bytes[0] = KLGB(args, 0) ? 1 : 0; return true;
        // The 64-bit integer is stored bit for bit as unsigned.
        case eBuffer_U64: out.length = 8; PutLE(out.bytes, static_cast<uint64_t>(value.ToInt64()), 8); return true;
        case eBuffer_String:
        case eBuffer_Text: {
            const char* text = KLGS(args, 0);
            out.data = reinterpret_cast<const uint8_t*>(text);
            // A string counts its zero byte, a text does not, and both point at the value's text
            // without copying it.
            out.length = static_cast<int>(strlen(text)) + (type == eBuffer_String ? 1 : 0);
            return true;
        }
        default: return false;
    }
}

void Decode(int type, const uint8_t* bytes, SValue& result) {
    // Reads the table size in bytes, which is 0 for strings and text, and then picks the type's
    // width.
    const uint64_t u = GetLE(bytes, Buffer_SizeOf(type));
    switch (type) {
        case eBuffer_U8: result.SetInt32(static_cast<uint8_t>(u)); break;
        case eBuffer_S8: result.SetInt32(static_cast<int8_t>(u)); break;
        case eBuffer_U16: result.SetInt32(static_cast<uint16_t>(u)); break;
        case eBuffer_S16: result.SetInt32(static_cast<int16_t>(u)); break;
        // A U32 is given back as 64-bit so values above the int32 range stay positive: FF FF FF FF
        // gives 4294967295.
        case eBuffer_U32: result.SetInt64(static_cast<uint32_t>(u)); break;
        case eBuffer_S32: result.SetInt32(static_cast<int32_t>(static_cast<uint32_t>(u))); break;
        case eBuffer_F16: result.SetReal(Buffer_HalfToFloat(static_cast<uint16_t>(u))); break;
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
        // A bool gives back its stored byte as it is, so a byte of 2 reads as 2, not 1.
        case eBuffer_Bool: result.SetInt32(static_cast<uint8_t>(u)); break;
        // A U64 comes back signed, so values of 2^63 or more read as negative.
        case eBuffer_U64: result.SetInt64(static_cast<int64_t>(u)); break;
        default: result.SetReal(0); break;
    }
}

// Same non-negative remainder as in the range file; callers pass a positive m.
int64_t Mod(int64_t a, int64_t m) {
    const int64_t r = a % m;
    return r < 0 ? r + m : r;
}

// The largest block the buffer will hold: sizes and offsets are int32.
constexpr int64_t kMaxSize = std::numeric_limits<int>::max() - 1024;

}  // namespace

// ---- item sizes and encodings ------------------------------------------------------

int Buffer_SizeOf(int type) {
    // Strings and text have no fixed size and answer 0.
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

int Buffer_AlignmentOf(int requested) {
    // Only the low 9 bits count, rounded up to a power of two. So 3 gives 4, 0 gives 1, 300 gives
    // 512, and 512 gives 1.
    const int a = requested & 0x1FF;
    int alignment = 1;
    while (alignment < a) alignment <<= 1;
    return alignment;
}

// NaN becomes the quiet half NaN.
uint16_t Buffer_FloatToHalf(double value) {
    const float f = static_cast<float>(value);
    if (std::isnan(f)) return 0x7E00;
    uint32_t bits;
    memcpy(&bits, &f, 4);
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000);
    // This is the single-precision biased exponent. Half-precision exponents are 112 lower.
    const int e = static_cast<int>((bits >> 23) & 0xFF);
    uint32_t m = bits & 0x7FFFFF;
    // Round at the first dropped bit, ties away from zero.
    if (bits & 0x1000) m += 0x2000;
    // An exponent of 143 or more (16 or more unbiased), and single-precision infinity, become half
    // infinity with the sign kept.
    if (e >= 143) return sign | 0x7C00;
    // Exponents 113 to 142 become normal halves with exponent e - 112. Example: 1.0f has e 127 and
    // mantissa 0, which gives 15 << 10 = 0x3C00.
    if (e >= 113) {
        // A carry out of the mantissa moves to the next exponent (142 becomes infinity).
        if (m & 0x800000) return sign | static_cast<uint16_t>((e - 111) << 10);
        return sign | static_cast<uint16_t>(((e - 112) << 10) | (m >> 13));
    }
    // Below 113 the implicit bit is restored and shifted into a subnormal. For example, e 112 with
    // mantissa 0 gives 0x0200, which is 2^-15. A shift of 24 or more leaves only the signed zero.
    const int shift = 113 - e;
    if (shift >= 24) return sign;
    return sign | static_cast<uint16_t>(((m | 0x800000) >> shift) >> 13);
}

float Buffer_HalfToFloat(uint16_t half) {
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000) << 16;
    const uint32_t e = (half >> 10) & 0x1F;
    uint32_t m = half & 0x3FF;
    uint32_t bits;
    // Exponent 31 maps to the single-precision all-ones exponent.
    if (e == 0x1F) {
        bits = sign | 0x7F800000 | (m << 13);  // infinities and NaN payloads kept
    } else if (e != 0) {
        // Normal halves add 112 to the exponent, so 0x3C00 becomes 1.0.
        bits = sign | ((e + 112) << 23) | (m << 13);
    } else if (m == 0) {
        bits = sign;
    } else {
        // Subnormal half: normalise into single precision, exactly.
        int exponent = 113;
        // Example: 0x0001 shifts 10 times before reaching 0x400, which leaves an exponent of 103,
        // that is 2^-24.
        while (!(m & 0x400)) {
            m <<= 1;
            --exponent;
        }
        bits = sign | (static_cast<uint32_t>(exponent) << 23) | ((m & 0x3FF) << 13);
    }
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

// ---- block -----------------------------------------------------------------------------

IBuffer::IBuffer() = default;

// A negative size becomes 0. The block is over-allocated by the alignment so the data can start at
// the next aligned address inside it. Example: raw at ...03 with alignment 8 puts the data 5 bytes
// in.
IBuffer::IBuffer(int size, int type, int alignment) {
    m_size = size > 0 ? size : 0;
    m_type = type;
    m_alignment = Buffer_AlignmentOf(alignment);
    m_rawLength = m_size + m_alignment;
    m_raw = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(m_rawLength), __FILE__, __LINE__, true));
    const uintptr_t at = reinterpret_cast<uintptr_t>(m_raw);
    const uintptr_t mask = static_cast<uintptr_t>(m_alignment) - 1;
    m_data = m_raw + (((at + mask) & ~mask) - at);
}

// Uses the given memory as it is, with no copy and no alignment step. It is freed by the
// destructor or by Resize only when owns is true. Null memory gives size 0.
IBuffer::IBuffer(void* memory, int size, int type, int alignment, bool owns) {
    m_raw = static_cast<uint8_t*>(memory);
    m_data = m_raw;
    m_size = memory && size > 0 ? size : 0;
    m_rawLength = m_size;
    m_type = type;
    m_alignment = Buffer_AlignmentOf(alignment);
    m_owns = owns;
}

// Builds the copy through assignment.
IBuffer::IBuffer(const IBuffer& other) { *this = other; }

// A deep copy: the result always owns a new block of the other's size holding all of its bytes. It
// takes the other's position, used size and wrap offset, and starts with no users. When the other
// has no block, neither does the copy.
IBuffer& IBuffer::operator=(const IBuffer& other) {
    if (this == &other) return *this;
    if (m_owns) MemoryManager::Free(m_raw);
    m_raw = nullptr;
    m_data = nullptr;
    m_rawLength = 0;
    m_size = 0;
    m_owns = true;
    m_alignment = other.m_alignment;
    m_type = other.m_type;
    if (other.m_data) {
        Resize(other.m_size);
        if (other.m_size > 0) memcpy(m_data, other.m_data, static_cast<size_t>(other.m_size));
    }
    m_position = other.m_position;
    m_used = other.m_used;
    m_wrapOffset = other.m_wrapOffset;
    m_users = 0;
    return *this;
}

IBuffer::~IBuffer() {
    if (m_owns) MemoryManager::Free(m_raw);
}

// Always moves to a new block and keeps the first min(old, new) bytes. The old block is freed only
// if it was owned, and afterwards the buffer always owns its block. A failed allocation changes
// nothing.
void IBuffer::Resize(int newSize) {
    if (newSize < 0) newSize = 0;
    const int length = newSize + m_alignment;
    auto* raw = static_cast<uint8_t*>(MemoryManager::Alloc(static_cast<size_t>(length), __FILE__, __LINE__, true));
    if (!raw) return;
    const uintptr_t at = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t mask = static_cast<uintptr_t>(m_alignment) - 1;
    uint8_t* data = raw + (((at + mask) & ~mask) - at);
    const int keep = newSize < m_size ? newSize : m_size;
    if (keep > 0 && m_data) memcpy(data, m_data, static_cast<size_t>(keep));
    if (m_owns) MemoryManager::Free(m_raw);
    m_raw = raw;
    m_rawLength = length;
    m_data = data;
    m_size = newSize;
    m_owns = true;
    // Example: shrinking from 100 to 40 with position 60 and used 80 leaves position 0 and used
    // 40.
    if (m_position >= m_size) {
        m_position = 0;
        m_wrapOffset = 0;
    }
    m_used = m_used > m_position ? m_used : m_position;
    if (m_used > m_size) m_used = m_size;
}

// ---- positions ---------------------------------------------------------------------------

void IBuffer::AlignPosition() {
    // The position plus the wrap offset is aligned, so after wrapping, alignment follows the bytes
    // written in total rather than the block start. Example: alignment 4, position 5, offset 2
    // gives 7, which rounds to 8, leaving position 6.
    if (m_alignment <= 1) return;
    const int64_t mask = m_alignment - 1;
    const int64_t p = static_cast<int64_t>(m_position) + m_wrapOffset;
    const int64_t aligned = (p + mask) & ~mask;
    const int64_t position = aligned - m_wrapOffset;
    m_position = position > kMaxSize ? static_cast<int>(kMaxSize) : static_cast<int>(position);
}

// Kinds other than wrap always succeed, and an empty wrap block fails.
bool IBuffer::WrapPosition() {
    if (m_type != BUFFER_KIND_WRAP) return true;
    if (m_size <= 0) return false;
    // Each turn adds size % alignment to the wrap offset. Example: size 10, alignment 4, position
    // 13 gives position 3 and offset 2.
    if (m_position >= m_size) {
        const int64_t wraps = m_position / m_size;
        m_position -= static_cast<int>(wraps * m_size);
        m_wrapOffset = static_cast<int>(Mod(m_wrapOffset + Mod(wraps, m_alignment) * (m_size % m_alignment), m_alignment));
    }
    return true;
}

// Caps at the size and never lowers the used size.
void IBuffer::RaiseUsed(int64_t end) {
    if (end > m_size) end = m_size;
    if (end > m_used) m_used = static_cast<int>(end);
}

// Byte by byte through Mod, so a run crossing the end continues at 0. The size must be positive.
void IBuffer::CopyOut(int64_t at, void* out, int length) const {
    auto* o = static_cast<uint8_t*>(out);
    for (int i = 0; i < length; ++i) o[i] = m_data[Mod(at + i, m_size)];
}

void IBuffer::CopyIn(int64_t at, const void* in, int length) {
    const auto* b = static_cast<const uint8_t*>(in);
    for (int i = 0; i < length; ++i) m_data[Mod(at + i, m_size)] = b[i];
}

// Answers the new position. An unknown base leaves the position as it is.
int IBuffer::Seek(int base, int offset) {
    switch (base) {
        case eBuffer_SeekStart:
            // A negative offset becomes 0. The position is not wrapped or clamped to the size
            // here.
            m_position = offset > 0 ? offset : 0;
            m_wrapOffset = 0;
            break;
        case eBuffer_SeekRelative: {
            int64_t p = static_cast<int64_t>(m_position) + offset;
            // A wrap seek brings the position back into the block and adjusts the wrap offset in
            // either direction. Example backwards: size 10, alignment 4, position 2, offset -5
            // gives -3, then 7, and the wrap offset grows by 4 - 2 = 2. An empty wrap block does
            // not move.
            if (m_type == BUFFER_KIND_WRAP) {
                if (m_size <= 0) break;
                const int64_t a = m_alignment;
                if (p >= m_size) {
                    const int64_t wraps = p / m_size;
                    p -= wraps * m_size;
                    m_wrapOffset = static_cast<int>(Mod(m_wrapOffset + Mod(wraps, a) * (m_size % a), a));
                } else if (p < 0) {
                    const int64_t wraps = (-p + m_size - 1) / m_size;
                    p += wraps * m_size;
                    m_wrapOffset = static_cast<int>(Mod(m_wrapOffset + Mod(wraps, a) * (a - m_size % a), a));
                }
            } else if (p < 0) {
                p = 0;
            }
            m_position = p > kMaxSize ? static_cast<int>(kMaxSize) : static_cast<int>(p);
            break;
        }
        case eBuffer_SeekEnd: {
            // Counts back from the block size, not the used size. Example: size 16 with offset 4
            // gives 12, offset 20 gives 0, and a negative offset gives 16.
            const int back = offset > 0 ? offset : 0;
            m_position = m_size - (back < m_size ? back : m_size);
            m_wrapOffset = 0;
            break;
        }
        default: break;
    }
    return m_position;
}

// ---- items -------------------------------------------------------------------------------

int IBuffer::Write(int type, const SValue& value) {
    // Answers 0 on success, -1 for a bad type or an empty text, and -2 when there is no room.
    if (!IsItemType(type)) return -1;
    // The position is aligned and wrapped before the room is checked, so even a failed write can
    // leave the position moved by the alignment.
    AlignPosition();
    if (!WrapPosition()) return -2;
    if (!Grows() && m_type != BUFFER_KIND_WRAP && m_position >= m_size) return -2;
    SEncoded item;
    Encode(type, value, item);
    if (item.length <= 0) return -1;
    const int64_t end = static_cast<int64_t>(m_position) + item.length;
    // A wrap buffer lays the item around the end, and the whole block then counts as used.
    if (end > m_size) {
        if (m_type == BUFFER_KIND_WRAP) {
            CopyIn(m_position, item.data, item.length);
            m_position = static_cast<int>(end);
            m_used = m_size;
            WrapPosition();
            return 0;
        }
        if (!Grows() || end > kMaxSize) return -2;
        // Doubling from 0 never gets anywhere: an empty block starts at the need.
        int64_t size = m_size > 0 ? m_size : end;
        while (size < end) size *= 2;
        Resize(static_cast<int>(size < kMaxSize ? size : kMaxSize));
        // A failed Resize leaves the old size, so this answers -2.
        if (m_size < end) return -2;
    }
    memcpy(m_data + m_position, item.data, static_cast<size_t>(item.length));
    m_position = static_cast<int>(end);
    RaiseUsed(end);
    // A wrap write that ends exactly at the size moves the position back to 0.
    if (m_type == BUFFER_KIND_WRAP) WrapPosition();
    return 0;
}

int IBuffer::Read(int type, SValue& result) {
    if (!IsItemType(type)) {
        result.SetReal(0);
        return -1;
    }
    AlignPosition();
    // Reads go up to the block size, not the used size. Running past the end reads as -3 with
    // answer -1.
    if (!WrapPosition() || m_position >= m_size) {
        result.SetReal(-3);
        return -1;
    }
    if (type == eBuffer_String || type == eBuffer_Text) {
        // To the first zero byte or the end of the block.
        const uint8_t* start = m_data + m_position;
        const size_t rest = static_cast<size_t>(m_size - m_position);
        const void* zero = memchr(start, 0, rest);
        const size_t length = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - start) : rest;
        if (zero) {
            // With a zero byte present the text can be read in place. Without one it is copied
            // first so it gets a terminator.
            result.SetString(reinterpret_cast<const char*>(start));
        } else {
            std::string text(reinterpret_cast<const char*>(start), length);
            result.SetString(text.c_str());
        }
        // The position moves past the zero byte; without a zero byte it ends one past the block
        // end. Strings never continue around a wrap buffer.
        m_position += static_cast<int>(length) + 1;
        if (m_type == BUFFER_KIND_WRAP) WrapPosition();
        return 0;
    }
    const int size = Buffer_SizeOf(type);
    uint8_t bytes[8];
    // A number crossing the end fails on other kinds, and on a wrap buffer it is read around the
    // end.
    if (static_cast<int64_t>(m_position) + size > m_size) {
        if (m_type != BUFFER_KIND_WRAP) {
            result.SetReal(-3);
            return -1;
        }
        CopyOut(m_position, bytes, size);
        Decode(type, bytes, result);
    } else {
        Decode(type, m_data + m_position, result);
    }
    m_position += size;
    if (m_type == BUFFER_KIND_WRAP) WrapPosition();
    return 0;
}

// Neither aligns nor moves the position. A negative offset or a bad type leaves the result
// untouched.
void IBuffer::Peek(int offset, int type, SValue& result) {
    if (offset < 0 || !IsItemType(type)) return;
    const int size = Buffer_SizeOf(type);
    // String and text types read as 0.
    if (size == 0) {
        result.SetReal(0);
        return;
    }
    // On a wrap buffer the offset is taken modulo the size and the item may cross the end.
    if (m_type == BUFFER_KIND_WRAP) {
        if (m_size <= 0) return;
        uint8_t bytes[8];
        CopyOut(Mod(offset, m_size), bytes, size);
        Decode(type, bytes, result);
        return;
    }
    // An item that does not fit leaves the result untouched.
    if (static_cast<int64_t>(offset) + size > m_size) return;
    Decode(type, m_data + offset, result);
}

// Writes without aligning or moving the position, and raises the used size to the item's end.
void IBuffer::Poke(int offset, int type, const SValue& value) {
    if (offset < 0 || !IsItemType(type)) return;
    SEncoded item;
    Encode(type, value, item);
    if (item.length <= 0) return;
    if (m_type == BUFFER_KIND_WRAP) {
        if (m_size <= 0) return;
        const int64_t at = Mod(offset, m_size);
        CopyIn(at, item.data, item.length);
        RaiseUsed(at + item.length);
        return;
    }
    const int64_t end = static_cast<int64_t>(offset) + item.length;
    // Outside a wrap buffer, an item that does not fit writes nothing.
    if (end > m_size) return;
    memcpy(m_data + offset, item.data, static_cast<size_t>(item.length));
    RaiseUsed(end);
}

// Answers -4 for types other than U8 and -1 for bad arguments. It writes at the position without
// aligning.
int IBuffer::WriteArray(int type, const uint8_t* bytes, int count) {
    if (type != eBuffer_U8) return -4;
    if (count < 0 || (!bytes && count > 0)) return -1;
    const int64_t end = static_cast<int64_t>(m_position) + count;
    if (end > m_size) {
        if (!Grows() || end > kMaxSize) return -2;
        // Grows to double the size or to the exact end, whichever is larger, keeping the double
        // only below the limit. Example: size 100, position 90, 30 bytes grows to 200; 150 bytes
        // grows to 240.
        const int64_t doubled = 2 * static_cast<int64_t>(m_size);
        Resize(static_cast<int>(doubled > end && doubled < kMaxSize ? doubled : end));
        if (m_size < end) return -2;
    }
    if (count > 0) memcpy(m_data + m_position, bytes, static_cast<size_t>(count));
    m_position = static_cast<int>(end);
    RaiseUsed(end);
    return 0;
}

// Answers the number of bytes written. Zero means nothing was written.
int IBuffer::WriteRaw(const void* bytes, int elementSize, int count) {
    const int64_t want = static_cast<int64_t>(elementSize) * count;
    if (!bytes || elementSize <= 0 || count <= 0 || want > kMaxSize) return 0;
    int length = static_cast<int>(want);
    // A wrap buffer takes every byte around the end. A run longer than the block overwrites its
    // own first bytes.
    if (m_type == BUFFER_KIND_WRAP) {
        if (!WrapPosition()) return 0;
        CopyIn(m_position, bytes, length);
        const int64_t end = static_cast<int64_t>(m_position) + length;
        RaiseUsed(end);
        m_position = static_cast<int>(end > kMaxSize ? kMaxSize : end);
        WrapPosition();
        return length;
    }
    const int64_t end = static_cast<int64_t>(m_position) + length;
    // Growth goes to the exact end. A buffer that cannot grow takes only what fits: size 10,
    // position 8 and 5 bytes writes 2 and answers 2.
    if (end > m_size && Grows() && end <= kMaxSize) Resize(static_cast<int>(end));
    if (m_position >= m_size) return 0;
    if (end > m_size) length = m_size - m_position;
    memcpy(m_data + m_position, bytes, static_cast<size_t>(length));
    m_position += length;
    RaiseUsed(m_position);
    return length;
}

// Unlike WriteRaw, the count comes before the element size.
int IBuffer::ReadRaw(void* destination, int count, int elementSize) {
    const int64_t want = static_cast<int64_t>(elementSize) * count;
    if (!destination || elementSize <= 0 || count <= 0 || want > kMaxSize) return 0;
    int length = static_cast<int>(want);
    if (m_type == BUFFER_KIND_WRAP) {
        if (!WrapPosition()) return 0;
        CopyOut(m_position, destination, length);
        // Length % size is used because a wrapped read of the whole block, or a multiple of it,
        // leaves the position where it started.
        m_position += length % m_size;  // whole turns land where they began
        WrapPosition();
        return length;
    }
    if (m_position >= m_size) return 0;
    // Other kinds copy only up to the block end and answer how many bytes they got.
    if (static_cast<int64_t>(m_position) + length > m_size) length = m_size - m_position;
    memcpy(destination, m_data + m_position, static_cast<size_t>(length));
    m_position += length;
    return length;
}

// Aligned like an item write. Grow kinds double as Write does, and a wrap buffer always accepts. A
// fixed buffer without room answers false and writes nothing. True means every byte was written.
bool IBuffer::WriteBytes(const void* bytes, size_t length) {
    if (length > static_cast<size_t>(kMaxSize)) return false;
    AlignPosition();
    if (!WrapPosition()) return false;
    const int64_t end = static_cast<int64_t>(m_position) + static_cast<int64_t>(length);
    if (end > m_size && Grows()) {
        if (end > kMaxSize) return false;
        int64_t size = m_size > 0 ? m_size : end;
        while (size < end) size *= 2;
        Resize(static_cast<int>(size < kMaxSize ? size : kMaxSize));
    }
    if (end > m_size && m_type != BUFFER_KIND_WRAP) return false;
    if (length == 0) return true;
    return WriteRaw(bytes, 1, static_cast<int>(length)) == static_cast<int>(length);
}

// ---- strings -----------------------------------------------------------------------------

int IBuffer::WriteString(const char* text) {
    SValue item;
    // A missing text is written as the one-character text 0x04.
    item.InitString(text ? text : "\x04");
    return Write(eBuffer_String, item);
}

// The caller owns the returned copy. A failed read, or a result that is not a string, gives null.
char* IBuffer::ReadString() {
    SValue item;
    if (Read(eBuffer_String, item) != 0) return nullptr;
    if (item.Kind() != VALUE_STRING || !item.pString || !item.pString->text) return nullptr;
    return String_Dup(item.pString->text);
}

// ---- fast buffer -------------------------------------------------------------------------

int CBufferFast::Write(int type, const SValue& value) {
    // U8 only: no alignment, no growth and no wrapping. The answer is -4 for other types and -2 at
    // the end.
    if (type != eBuffer_U8) return -4;
    if (m_position >= m_size) return -2;
    m_data[m_position++] = static_cast<uint8_t>(KLGI32(&value, 0));
    if (m_used < m_position) m_used = m_position;
    return 0;
}

int CBufferFast::Read(int type, SValue& result) {
    result.SetReal(0);
    if (type != eBuffer_U8) return -4;
    if (m_position < 0 || m_position >= m_size) return -2;
    // The byte is given back as a real.
    result.SetReal(m_data[m_position++]);
    return 0;
}

void CBufferFast::Peek(int offset, int type, SValue& result) {
    // A wrong type or an offset outside the block reads as 0.
    if (type == eBuffer_U8 && offset >= 0 && offset < m_size)
        result.SetReal(m_data[offset]);
    else
        result.SetReal(0);
}

void CBufferFast::Poke(int offset, int type, const SValue& value) {
    // A wrong type or an offset outside the block writes nothing. A write raises the used size
    // past the byte.
    if (type != eBuffer_U8 || offset < 0 || offset >= m_size) return;
    m_data[offset] = static_cast<uint8_t>(KLGI32(&value, 0));
    if (m_used < offset + 1) m_used = offset + 1;
}
