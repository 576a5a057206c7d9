// Bounds-checked reading of untrusted archive bytes. Every chunk reader goes
// through a Base_Reader: each read checks its range first, and the first failure
// is kept as the reader's error (later reads answer 0 and change nothing), so a
// reader can parse a whole entry and test Failed() once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

struct STexturePageEntry;

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "archive words are read in host order");

// A game archive in memory. Every offset stored in a chunk counts from the first
// byte of the tag "FORM". The bytes stay alive (and writable) for the whole game:
// readers keep pointers to names, texture-page records and glyph records.
struct SArchive {
    uint8_t* data = nullptr;
    size_t size = 0;
    bool generation2 = false;  // the header's major version is above 1
    int formatVersion = 0;     // the header's format version byte
};

// One chunk handed to its reader: where its data starts (after tag and length)
// and how long it is, both already checked against the archive by the caller.
struct SChunk {
    const SArchive* archive = nullptr;
    uint32_t offset = 0;
    uint32_t length = 0;
};

class Base_Reader {
public:
    // tag names the chunk in error messages (4 characters).
    Base_Reader(const SChunk& chunk, const char* tag);

    bool Failed() const { return !m_error.empty(); }
    const std::string& Error() const { return m_error; }
    // Keeps the first failure only; always answers false.
    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Writes "<tag>: <error>" to the debug console when the reader failed.
    void Report() const;

    const SArchive& Archive() const { return *m_archive; }
    uint64_t ChunkStart() const { return m_start; }
    uint64_t ChunkEnd() const { return m_end; }
    bool InChunk(uint64_t offset, uint64_t length) const {
        return offset >= m_start && offset <= m_end && length <= m_end - offset;
    }
    bool InArchive(uint64_t offset, uint64_t length) const {
        return offset <= m_archive->size && length <= m_archive->size - offset;
    }

    // Cursor: an absolute archive offset that must stay inside the chunk.
    bool Seek(uint64_t offset);
    uint64_t Tell() const { return m_pos; }
    bool Skip(uint64_t bytes) { return Seek(m_pos + bytes); }
    uint64_t Remaining() const { return m_pos <= m_end ? m_end - m_pos : 0; }

    uint8_t U8() { uint8_t v = 0; Take(&v, 1); return v; }
    uint16_t U16() { uint16_t v = 0; Take(&v, 2); return v; }
    int16_t I16() { int16_t v = 0; Take(&v, 2); return v; }
    uint32_t U32() { uint32_t v = 0; Take(&v, 4); return v; }
    int32_t I32() { int32_t v = 0; Take(&v, 4); return v; }
    float F32() { float v = 0; Take(&v, 4); return v; }
    uint64_t U64() { uint64_t v = 0; Take(&v, 8); return v; }
    double F64() { double v = 0; Take(&v, 8); return v; }
    int64_t I64() { int64_t v = 0; Take(&v, 8); return v; }

    // Pointer to the next bytes bytes of the chunk, advancing past them; null on failure.
    const uint8_t* Bytes(uint64_t bytes);

    // A list {u32 count, count u32 references} at the cursor. Checks that the
    // offsets fit in the chunk and leaves the cursor on the first reference.
    bool ListCount(uint32_t& count);

    // A string reference: null for 0; otherwise the text, checked to have its
    // length word before it and its NUL after it inside the archive. A bad
    // reference fails the reader and answers "".
    const char* String(uint32_t reference);

    // A texture-page record reference: null for 0; otherwise the record, checked
    // to lie whole inside the archive on a 2-byte boundary.
    STexturePageEntry* TexturePage(uint32_t reference);

    // Checks that an entry reference from a list points inside this chunk with
    // at least minimum bytes, and moves the cursor there.
    bool Entry(uint32_t reference, uint64_t minimum);

private:
    bool Take(void* out, uint64_t bytes);

    const SArchive* m_archive;
    const char* m_tag;
    uint64_t m_start, m_end, m_pos;
    std::string m_error;
};
