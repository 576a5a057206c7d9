// Growable byte buffers in a table by integer id: the least of the buffer
// store that saved games need. Items are stored little-endian at the seek
// position, which is first aligned to the buffer's alignment.
#pragma once
#include <cstddef>
#include <cstdint>

#include "Buffer/IBuffer.h"

// Buffer kinds of Buffer_Create.
constexpr int BUFFER_KIND_FIXED = 0;
constexpr int BUFFER_KIND_GROW = 1;
constexpr int BUFFER_KIND_WRAP = 2;

class CBufferMemory : public IBuffer {
public:
    CBufferMemory(int size, int kind, int alignment);
    ~CBufferMemory() override;
    CBufferMemory(const CBufferMemory&) = delete;
    CBufferMemory& operator=(const CBufferMemory&) = delete;

    int Write(int type, const SValue& value) override;
    int Read(int type, SValue& result) override;
    int Seek(int base, int offset) override;
    int GetPosition() const override { return m_position; }

    // Raw bytes at the position (aligned first); a grow buffer grows to fit.
    // False (nothing written) when a fixed buffer has no room.
    bool WriteBytes(const void* data, size_t length);

    uint8_t* Data() { return m_data; }
    const uint8_t* Data() const { return m_data; }
    int Size() const { return m_size; }
    // One past the highest byte written (reads and the end seek stop there).
    int UsedSize() const { return m_used; }
    int Kind() const { return m_kind; }

private:
    bool Reserve(size_t end);
    bool Align();
    bool Take(void* out, size_t length);

    uint8_t* m_data = nullptr;  // tracked block of m_size bytes
    int m_size = 0;
    int m_used = 0;
    int m_position = 0;
    int m_kind = BUFFER_KIND_GROW;
    int m_alignment = 1;        // a power of two
};

// A new buffer of the size (at least 1), kind and alignment (a power of two,
// else 1); answers its id.
int Buffer_Create(int size, int kind, int alignment);
// Null for an id that names no buffer.
CBufferMemory* Buffer_Get(int id);
void Buffer_Free(int id);
// Frees every buffer (shutdown).
void Buffer_FreeAll();
