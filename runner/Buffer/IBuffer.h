// The runner's binary buffer, as the runtime core uses it: typed items written
// and read at the seek position, and NUL-terminated strings.
#pragma once
#include <cstdint>

struct SValue;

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

class IBuffer {
public:
    virtual ~IBuffer() = default;

    // Appends one item of the type at the position, converted from the value.
    // 0 done, -1 bad type or nothing to write, -2 no room.
    virtual int Write(int type, const SValue& value) = 0;
    // Reads the next item of the type into result. 0 done, -1 past the end or
    // bad type.
    virtual int Read(int type, SValue& result) = 0;
    // Moves the position; returns the new position.
    virtual int Seek(int base, int offset) = 0;
    // The current read/write position.
    virtual int GetPosition() const = 0;

    // Writes the text NUL-terminated; null is written as the one-byte text 0x04.
    int WriteString(const char* text);
    // A new tracked copy (free with Code_Free) of the next NUL-terminated text,
    // or null when the read does not give a string.
    char* ReadString();
};
