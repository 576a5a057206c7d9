// The runner's binary buffer: a block of bytes with a size, a power-of-two
// alignment, a seek position, a used size and a type that decides what happens
// at the end of the block. Typed items are written and read at the position
// (aligned first) or at explicit offsets; range operations work on whole runs
// of bytes. Multi-byte items are little-endian without padding.
#pragma once
#include <cstddef>
#include <cstdint>

#include "Code/Code_Value.h"

// Item types of the typed operations.
enum BufferType : int {
    eBuffer_U8 = 1,
    eBuffer_S8 = 2,
    eBuffer_U16 = 3,
    eBuffer_S16 = 4,
    eBuffer_U32 = 5,
    eBuffer_S32 = 6,
    eBuffer_F16 = 7,
    eBuffer_F32 = 8,
    eBuffer_F64 = 9,
    eBuffer_Bool = 10,
    eBuffer_String = 11,
    eBuffer_U64 = 12,
    eBuffer_Text = 13,
};

// Seek bases.
enum BufferSeek : int { eBuffer_SeekStart = 0, eBuffer_SeekRelative = 1, eBuffer_SeekEnd = 2 };

// Buffer kinds: what happens at the end of the block.
constexpr int BUFFER_KIND_FIXED = 0;    // items that do not fit are refused
constexpr int BUFFER_KIND_GROW = 1;     // the block grows
constexpr int BUFFER_KIND_WRAP = 2;     // positions wrap round to the start
constexpr int BUFFER_KIND_FAST = 3;     // as fixed, single bytes only
constexpr int BUFFER_KIND_VBUFFER = 4;  // as fixed

// Bytes of an item type; 0 for the strings and for unknown types.
int Buffer_SizeOf(int type);
// The alignment a requested one gives: a & 511 rounded up to a power of two (0 and
// 1 give 1, 257..511 give 512; so 512 gives 1).
int Buffer_AlignmentOf(int requested);
// binary16 of a real (narrowed to single precision first) and back.
uint16_t Buffer_FloatToHalf(double value);
float Buffer_HalfToFloat(uint16_t half);

class IBuffer {
public:
    // The empty grow buffer: size 0, alignment 1, no block.
    IBuffer();
    // An owned, zero-filled block of the size.
    IBuffer(int size, int type, int alignment);
    // Wraps existing memory as it is; the buffer frees it when it owns it.
    IBuffer(void* memory, int size, int type, int alignment, bool owns);
    virtual ~IBuffer();
    // Copies own a copy of the block (its bytes, position and used size).
    IBuffer(const IBuffer& other);
    IBuffer& operator=(const IBuffer& other);

    // ---- items (codes: 0 done, -1 bad type or nothing to write, -2 no room,
    // -4 wrong type for a fast buffer) ----------------------------------------
    virtual int Write(int type, const SValue& value);
    // buffer_u8 bytes at the position, unaligned.
    virtual int WriteArray(int type, const uint8_t* bytes, int count);
    // Past the end of a buffer that does not wrap: result real -3, code -1.
    virtual int Read(int type, SValue& result);
    // Answers the new position.
    virtual int Seek(int base, int offset);
    virtual int GetPosition() const { return m_position; }
    // At an offset, unaligned, the position untouched; nothing happens (the
    // result untouched) when the item does not fit.
    virtual void Peek(int offset, int type, SValue& result);
    virtual void Poke(int offset, int type, const SValue& value);

    // ---- ranges ---------------------------------------------------------------
    // The used part's range as a whole file in the save area; 1 or 0.
    virtual int Save(const char* name, int offset, int size);
    // A file (save area, else bundle) copied in; 1 or 0.
    virtual int Load(const char* name, int sourceOffset, int count, int destinationOffset);
    virtual void Base64Encode(SValue* result, int offset, int size);
    virtual int Base64Decode(const char* text, int destinationOffset, int count);
    // Lowercase hex digests of a range of the whole block.
    virtual void MD5(SValue* result, int offset, int size);
    virtual void SHA1(SValue* result, int offset, int size);
    virtual void Resize(int newSize);
    virtual void CopyTo(int sourceOffset, int size, IBuffer* destination, int destinationOffset);
    virtual void Fill(int offset, int size, int type, const SValue& value);
    virtual void GetSurface(int surface, int mode, int offset, int modulo);
    virtual void SetSurface(int surface, int offset);
    // New tracked blocks (MemoryManager) with their length, or null.
    // Decompress fails past Inflate_OutputLimit() bytes of output.
    virtual uint8_t* Compress(int offset, int size, int* length);
    virtual uint8_t* Decompress(int* length);

    // Raw runs at the position without alignment: a grow buffer grows to fit
    // exactly, a wrap buffer wraps, others clip. Answer the bytes moved.
    int WriteRaw(const void* bytes, int elementSize, int count);
    int ReadRaw(void* destination, int count, int elementSize);
    // All the bytes at the (aligned) position or none: a grow buffer grows, a
    // wrap buffer wraps, others refuse with false.
    bool WriteBytes(const void* bytes, size_t length);

    // Writes the text NUL-terminated; null is written as the one-byte text 0x04.
    int WriteString(const char* text);
    // A new tracked copy (free with Code_Free) of the next NUL-terminated text,
    // or null when the read does not give a string.
    char* ReadString();

    uint8_t* Data() { return m_data; }
    const uint8_t* Data() const { return m_data; }
    int Size() const { return m_size; }
    // The highest end of written data, never above the size.
    int UsedSize() const { return m_used; }
    void SetUsedSize(int used) { m_used = used < 0 ? 0 : used > m_size ? m_size : used; }
    int Type() const { return m_type; }
    int Kind() const { return m_type; }
    int Alignment() const { return m_alignment; }
    int WrapOffset() const { return m_wrapOffset; }
    // Pending asynchronous operations that hold the buffer.
    int Users() const { return m_users; }
    void AddUser(int delta) { m_users += delta; }
    // A grow buffer that no pending operation holds: one that is held keeps its
    // block where it is and writes past its end are refused as on a fixed one.
    bool Grows() const { return m_type == BUFFER_KIND_GROW && m_users <= 0; }

protected:
    // Raises the position so that position + wrap offset is aligned.
    void AlignPosition();
    // Brings a wrap buffer's position back into the block; false for a wrap
    // buffer of size 0.
    bool WrapPosition();
    void RaiseUsed(int64_t end);
    void CopyOut(int64_t at, void* out, int length) const;  // wrapping
    void CopyIn(int64_t at, const void* in, int length);    // wrapping

    uint8_t* m_raw = nullptr;  // the allocation: size + alignment bytes
    int m_rawLength = 0;
    uint8_t* m_data = nullptr;  // m_raw rounded up to the alignment
    int m_size = 0;
    int m_alignment = 1;
    int m_type = BUFFER_KIND_GROW;
    int m_position = 0;
    int m_used = 0;
    int m_wrapOffset = 0;  // wrapped sizes so far, modulo the alignment
    bool m_owns = true;
    int m_users = 0;
};

// Single unsigned bytes only: no alignment, no type dispatch, no growth.
class CBufferFast : public IBuffer {
public:
    CBufferFast(int size, int alignment) : IBuffer(size, BUFFER_KIND_FAST, alignment) {}
    int Write(int type, const SValue& value) override;
    int Read(int type, SValue& result) override;
    void Peek(int offset, int type, SValue& result) override;
    void Poke(int offset, int type, const SValue& value) override;
};

// The bulk copy under every range operation: count bytes (< 0: all) of the source
// from the source offset to the destination offset of the buffer, with the growth
// and wrapping rules. Answers the destination position after the last byte, or -1.
int Buffer_CopyData(IBuffer* buffer, const uint8_t* source, int sourceLength, int sourceOffset, int count,
                    int destinationOffset, bool grow, bool destinationWrap, bool sourceWrap);
// The same clipping and wrapping into plain memory (no growth).
int Buffer_CopyToMemory(uint8_t* destination, int destinationLength, const uint8_t* source, int sourceLength,
                        int sourceOffset, int count, int destinationOffset, bool destinationWrap, bool sourceWrap);

// What the buffer needs of surfaces; the graphics area installs it. Without it
// no surface exists.
struct SBufferSurfaceAccess {
    bool (*exists)(int surface);
    int (*width)(int surface);
    int (*height)(int surface);
    // w * h * 4 bytes, rows packed.
    bool (*readPixels)(int surface, uint8_t* pixels);
    void (*writePixels)(int surface, const uint8_t* pixels);
};
void Buffer_SetSurfaceAccess(const SBufferSurfaceAccess* access);
const SBufferSurfaceAccess* Buffer_GetSurfaceAccess();
