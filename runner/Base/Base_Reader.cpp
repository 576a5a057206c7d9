/*
 * Reads one archive chunk through a cursor, checking every range against the chunk or the whole
 * archive before touching bytes. The first failure is stored and makes every later call answer
 * false, null or "" without moving. A chunk reader can parse a whole entry and check Failed()
 * once. String and texture-page references may point anywhere in the archive, not just the chunk.
 */
#include "Base/Base_Reader.h"

#include <cstdarg>
#include <cstdio>

#include "Graphics/Graphics_TPE.h"
#include "Platform/DebugConsole.h"

// Stands in when a chunk has no archive, so m_archive is never null. With size 0, InArchive passes
// only a zero-length range at offset 0.
static const SArchive s_noArchive{};

Base_Reader::Base_Reader(const SChunk& chunk, const char* tag)
    : m_archive(chunk.archive ? chunk.archive : &s_noArchive), m_tag(tag ? tag : "????") {
    m_start = chunk.offset;
    // Summed in 64 bits, so offset plus length cannot wrap past 2^32.
    m_end = uint64_t(chunk.offset) + chunk.length;
    m_pos = m_start;
    if (!chunk.archive || !m_archive->data) Fail("no archive");
    else if (!InArchive(m_start, chunk.length)) Fail("chunk at %u (%u bytes) lies outside the archive", chunk.offset, chunk.length);
}

bool Base_Reader::Fail(const char* format, ...) {
    // A later failure is dropped; the message is cut to 511 characters.
    if (!m_error.empty()) return false;
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    m_error = text;
    return false;
}

void Base_Reader::Report() const {
    if (Failed()) g_pDebugConsole->Output("%.4s: %s\n", m_tag, m_error.c_str());
}

bool Base_Reader::Seek(uint64_t offset) {
    if (Failed()) return false;
    // The chunk end itself is allowed, leaving the cursor with nothing remaining.
    if (offset < m_start || offset > m_end) return Fail("offset %llu lies outside the chunk", (unsigned long long)offset);
    m_pos = offset;
    return true;
}

bool Base_Reader::Take(void* out, uint64_t bytes) {
    if (Failed()) return false;
    if (!InChunk(m_pos, bytes))
        return Fail("read of %llu bytes at %llu runs past the chunk end", (unsigned long long)bytes, (unsigned long long)m_pos);
    memcpy(out, m_archive->data + m_pos, bytes);
    m_pos += bytes;
    return true;
}

const uint8_t* Base_Reader::Bytes(uint64_t bytes) {
    if (Failed()) return nullptr;
    if (!InChunk(m_pos, bytes)) {
        Fail("%llu bytes at %llu run past the chunk end", (unsigned long long)bytes, (unsigned long long)m_pos);
        return nullptr;
    }
    const uint8_t* p = m_archive->data + m_pos;
    m_pos += bytes;
    return p;
}

bool Base_Reader::ListCount(uint32_t& count) {
    count = U32();
    if (Failed()) return false;
    // Multiplying in 64 bits keeps a huge count from wrapping. For example, 0x40000000 entries
    // need 4 GiB and fail at once.
    if (uint64_t(count) * 4 > Remaining()) {
        Fail("list of %u entries does not fit in the chunk", count);
        count = 0;
        return false;
    }
    return true;
}

const char* Base_Reader::String(uint32_t reference) {
    if (reference == 0) return nullptr;
    if (Failed()) return "";
    // The text begins at the reference, and its u32 length sits in the 4 bytes before it. Example:
    // reference 100 with length 5 reads the word at 96, the text at 100..104, and needs a zero at
    // 105.
    if (reference < 4 || !InArchive(reference - 4, 4)) {
        Fail("string reference %u lies outside the archive", reference);
        return "";
    }
    uint32_t length;
    memcpy(&length, m_archive->data + reference - 4, 4);
    if (!InArchive(reference, uint64_t(length) + 1) || m_archive->data[uint64_t(reference) + length] != 0) {
        Fail("string at %u (length %u) is not terminated inside the archive", reference, length);
        return "";
    }
    return reinterpret_cast<const char*>(m_archive->data + reference);
}

STexturePageEntry* Base_Reader::TexturePage(uint32_t reference) {
    if (reference == 0 || Failed()) return nullptr;
    if (!InArchive(reference, sizeof(STexturePageEntry))) {
        Fail("texture-page reference %u lies outside the archive", reference);
        return nullptr;
    }
    // The record is used in place through a cast pointer, so an unaligned reference is refused
    // rather than read.
    if (reference % alignof(STexturePageEntry) != 0) {
        Fail("texture-page reference %u is not aligned", reference);
        return nullptr;
    }
    return reinterpret_cast<STexturePageEntry*>(m_archive->data + reference);
}

bool Base_Reader::Entry(uint32_t reference, uint64_t minimum) {
    if (Failed()) return false;
    // The reference must lie inside this chunk, unlike string and texture-page references.
    if (!InChunk(reference, minimum)) return Fail("entry at %u lies outside the chunk", reference);
    m_pos = reference;
    return true;
}
