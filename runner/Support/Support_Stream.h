// A growable little-endian memory stream with a read/write position. Writes grow
// the block and the size together (to twice the size, or as far as the write
// needs), so the size is a capacity; the written length is the position. A
// shared stream is a view into memory it does not own and never frees.
#pragma once
#include <cstddef>
#include <cstdint>

// The seed's byte table of the script text scrambling: the identity shuffled by
// exchanges of neighbours. The scrambler of the archive tools writes plain byte
// p (1..255) as table[p - 1]; CStream::Descramble undoes it. Both sides take the
// table from here, so their constants cannot drift apart.
void Stream_ScrambleTable(uint32_t seed, uint8_t table[256]);

class CStream {
public:
    explicit CStream(int64_t size = 0);
    ~CStream();
    CStream(const CStream&) = delete;
    CStream& operator=(const CStream&) = delete;

    // Uses the block from now on, position 0; the shared flag is left as it is.
    void Attach(void* data, int64_t size);
    uint8_t* GetData() const { return m_data; }
    int64_t GetSize() const { return m_size; }
    int64_t GetPosition() const { return m_position; }
    void SetPosition(int64_t position) { m_position = position; }
    bool IsShared() const { return m_shared; }
    // origin 0: from the start, 1: from the position, 2: from the size. Not clamped.
    int64_t Seek(int64_t offset, int origin);

    int64_t WriteBytes(const void* bytes, int64_t count);
    int64_t ReadBytes(void* destination, int64_t count);
    void WriteInt32(int32_t value);
    void WriteInt64(int64_t value);
    void WriteDouble(double value);
    // 0 at or past the end. A value cut short by the end reads the bytes that are
    // there (the rest as zero) and leaves the position at the end.
    int32_t ReadInt32();
    int64_t ReadInt64();
    double ReadDouble();
    // A uint32 byte count, then the bytes (no zero); null is written as count 0.
    void WriteString(const char* text);
    // A new zero-terminated copy (MemoryManager), null for count 0; the empty
    // string when no byte is left for the count.
    char* ReadString();
    int64_t CopyFrom(CStream* source, int64_t count, bool share);
    // The file from the save area, else the bundle, without its first skip bytes.
    void LoadFile(const char* name, int64_t skip);
    // The bytes before the position as upper-case hex text in a new block
    // (MemoryManager); null when the position is 0 or less.
    char* ToHex() const;
    void FromHex(const char* text);
    // Reads a uint32 length and inflates that many zlib bytes into a new stream
    // (position 0), null when the data is bad.
    CStream* InflateBlock();
    // Inflates the source from its position into the destination at its
    // position; a zlib result code (0 on success, Z_MEM_ERROR when the output
    // would pass Inflate_OutputLimit()).
    static int Inflate(CStream* source, CStream* destination);
    // Restores scrambled script text in place: every byte of [start, start +
    // count) (count <= 0: to the end) goes through the inverse of the seed's
    // table, which maps onto 1..255 (text holds no zero byte).
    void Descramble(uint32_t seed, int64_t start, int64_t count);

private:
    bool Reserve(int64_t count);  // room for count bytes at the position
    void Release();
    int64_t Left() const { return m_position >= 0 && m_position < m_size ? m_size - m_position : 0; }
    template <class T>
    T ReadValue();

    bool m_shared = false;
    int64_t m_size = 0;
    int64_t m_position = 0;
    uint8_t* m_data = nullptr;
};
