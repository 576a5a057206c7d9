/*
 * A byte buffer with a read/write position. It owns its block, or, when m_shared is set, views
 * bytes owned by another stream. Writes grow the block by doubling, and a view moves into an owned
 * block on its first growth. Numbers are copied in native byte order, and strings carry a 4-byte
 * length prefix. The stream also loads from the save area or the bundle, converts to and from hex,
 * inflates zlib blocks through a view with an output cap, and descrambles bytes in place with a
 * table built from a seed.
 */
#include "Support/Support_Stream.h"

#include <algorithm>
#include <cstring>
#include <zlib.h>

#include "IO/iPad/LoadSave.h"
#include "Platform/DebugConsole.h"
#include "Platform/Inflate.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Hex.h"

namespace {

// The same size serves as the most input fed per round and as the output buffer drained per
// inflate call.
constexpr int64_t kInflateChunk = 16384;

// zlib allocates through the runner's memory manager, with items * size computed in size_t.
voidpf ZAlloc(voidpf, uInt items, uInt size) { return VN_AllocClear(size_t(items) * size); }
void ZFree(voidpf, voidpf block) { VN_Free(block); }

// Ends the inflate stream on every path once it was initialised.
struct ZInflate {
    z_stream z{};
    bool open = false;
    int Init() {
        z.zalloc = ZAlloc;
        z.zfree = ZFree;
        z.opaque = nullptr;
        const int result = inflateInit(&z);
        // Only a successful init marks the stream open, so the destructor pairs inflateEnd with
        // it.
        open = result == Z_OK;
        return result;
    }
    ~ZInflate() {
        if (open) inflateEnd(&z);
    }
};

}  // namespace

// A size of 0 or less, or a failed allocation, leaves an empty stream with m_size 0.
CStream::CStream(int64_t size) {
    if (size > 0) {
        m_data = static_cast<uint8_t*>(VN_AllocClear(size_t(size)));
        if (m_data) m_size = size;
    }
}

CStream::~CStream() {
    Release();
    m_size = 0;
}

void CStream::Release() {
    // A view does not own its bytes, so only an owned block is freed. The callers then set
    // m_shared and m_size themselves.
    if (!m_shared) VN_Free(m_data);
    m_data = nullptr;
}

void CStream::Attach(void* data, int64_t size) {
    m_data = static_cast<uint8_t*>(data);
    // A null pointer or a negative size gives size 0, and the position rewinds to the start.
    m_size = data ? std::max<int64_t>(size, 0) : 0;
    m_position = 0;
}

// Origin 0 counts from the start, 1 from the position and 2 from the end: size 10 with Seek(-2, 2)
// gives 8. Other origins leave the position as it is. There is no clamping, so the position can
// end up past the end or below 0.
int64_t CStream::Seek(int64_t offset, int origin) {
    if (origin == 0) m_position = offset;
    else if (origin == 1) m_position += offset;
    else if (origin == 2) m_position = m_size + offset;
    return m_position;
}

bool CStream::Reserve(int64_t count) {
    // A negative position or count is refused. The bound keeps position + count and the doubled
    // size from overflowing.
    if (m_position < 0 || count < 0 || count > INT64_MAX / 2 - m_position) return false;
    const int64_t end = m_position + count;
    if (end <= m_size) return true;
    // Example: size 100, position 90 and count 20 give an end of 110, so the block grows to
    // max(200, 110) = 200. m_size counts the zeroed reserve too, not only the bytes written.
    const int64_t grown = std::max(m_size * 2, end);
    uint8_t* block;
    if (m_shared) {
        // A view is never resized: the bytes move into an owned block.
        block = static_cast<uint8_t*>(VN_AllocClear(size_t(grown)));
        if (block && m_data && m_size > 0) memcpy(block, m_data, size_t(m_size));
    } else {
        block = static_cast<uint8_t*>(MemoryManager::ReAlloc(m_data, size_t(grown), __FILE__, __LINE__));
    }
    if (!block) return false;
    // A block reused within its capacity may hold old bytes.
    memset(block + m_size, 0, size_t(grown - m_size));
    m_data = block;
    m_shared = false;
    m_size = grown;
    return true;
}

int64_t CStream::WriteBytes(const void* bytes, int64_t count) {
    // Bytes are written at the position, overwriting what is there. A count of 0 or a failed
    // growth writes nothing and answers 0.
    if (!bytes || count < 1 || !Reserve(count)) return 0;
    memcpy(m_data + m_position, bytes, size_t(count));
    m_position += count;
    return count;
}

int64_t CStream::ReadBytes(void* destination, int64_t count) {
    // At most the bytes left after the position are read, and the answer is that count.
    const int64_t n = std::min(count, Left());
    if (n <= 0 || !destination) return 0;
    memcpy(destination, m_data + m_position, size_t(n));
    m_position += n;
    return n;
}

void CStream::WriteInt32(int32_t value) { WriteBytes(&value, 4); }
void CStream::WriteInt64(int64_t value) { WriteBytes(&value, 8); }
void CStream::WriteDouble(double value) { WriteBytes(&value, 8); }

template <class T>
T CStream::ReadValue() {
    T value{};
    // With nothing left the answer is 0. A short read, such as 2 bytes for an int32, fills only
    // the first bytes and leaves the rest zero.
    if (Left() == 0) return value;
    uint8_t bytes[sizeof(T)] = {};
    ReadBytes(bytes, sizeof(T));
    memcpy(&value, bytes, sizeof(T));
    return value;
}

int32_t CStream::ReadInt32() { return ReadValue<int32_t>(); }
int64_t CStream::ReadInt64() { return ReadValue<int64_t>(); }
double CStream::ReadDouble() { return ReadValue<double>(); }

void CStream::WriteString(const char* text) {
    // A null or empty text writes just the zero prefix, because WriteBytes ignores a count of 0.
    const uint32_t count = text ? uint32_t(strlen(text)) : 0;
    WriteBytes(&count, 4);
    WriteBytes(text, count);
}

char* CStream::ReadString() {
    // An exhausted stream gives an allocated empty string, but a stored length of 0 gives null.
    // When the data is short, the zeroed block keeps the text terminated.
    if (Left() == 0) {
        char* empty = static_cast<char*>(VN_AllocClear(1));
        return empty;
    }
    const uint32_t count = ReadValue<uint32_t>();
    if (count == 0) return nullptr;
    char* text = static_cast<char*>(VN_AllocClear(size_t(count) + 1));
    if (text) ReadBytes(text, count);
    return text;
}

int64_t CStream::CopyFrom(CStream* source, int64_t count, bool share) {
    if (!source) return 0;
    // A view takes no copy: it points into the source at its position, and the source moves past
    // those bytes. A nonpositive count makes an empty view with null data.
    if (count != 0 && share) {
        // A view never reaches past the end of the source.
        const int64_t n = std::clamp<int64_t>(count, 0, source->Left());
        Release();
        m_shared = true;
        m_data = n > 0 ? source->m_data + source->m_position : nullptr;
        m_size = n;
        m_position = n;
        source->m_position += n;
        return n;
    }
    if (count != 0) {
        const int64_t n = std::min(count, source->Left());
        if (n <= 0) return 0;
        const int64_t written = WriteBytes(source->m_data + source->m_position, n);
        source->m_position += written;
        return written;
    }
    // A count of 0 copies the whole source from its first byte, whatever its position, and then
    // leaves the source at its end.
    const int64_t written = source->m_size > 0 ? WriteBytes(source->m_data, source->m_size) : 0;
    source->m_position = source->m_size;
    return written;
}

void CStream::LoadFile(const char* name, int64_t skip) {
    Release();
    m_shared = false;
    m_size = 0;
    size_t length = 0;
    uint8_t* bytes = nullptr;
    // The save area is searched before the bundle. A skip at least as long as the file leaves an
    // empty stream.
    if (LoadSave_SaveFileExists(name)) bytes = LoadSave_ReadSaveFile(name, &length);
    else if (LoadSave_BundleFileExists(name)) bytes = LoadSave_ReadBundleFile(name, &length);
    if (!bytes) return;
    skip = std::max<int64_t>(skip, 0);
    if (int64_t(length) > skip) {
        const int64_t size = int64_t(length) - skip;
        m_data = static_cast<uint8_t*>(VN_Alloc(size_t(size)));
        if (m_data) {
            memcpy(m_data, bytes + skip, size_t(size));
            m_size = size;
        }
    }
    VN_Free(bytes);
}

char* CStream::ToHex() const {
    // Each byte up to the position gives two characters. With data {0x01, 0xAB} and position 3,
    // the third pair is "00".
    if (m_position <= 0) return nullptr;
    const int64_t n = std::min(m_position, m_size);
    char* text = static_cast<char*>(VN_AllocClear(size_t(2 * m_position + 1)));
    if (!text) return nullptr;
    Hex_Encode(m_data, size_t(n), text);
    // A position past the data (set by Seek) is written as zero bytes.
    for (int64_t i = n; i < m_position; ++i) text[2 * i] = text[2 * i + 1] = '0';
    return text;
}

void CStream::FromHex(const char* text) {
    if (!text || !*text) return;
    // Only the leading run of hex pairs is decoded. The decoded bytes replace the contents and the
    // position returns to 0.
    const size_t pairs = Hex_LeadingPairs(text);
    uint8_t* block = pairs ? static_cast<uint8_t*>(VN_Alloc(pairs)) : nullptr;
    if (pairs && !block) return;
    Hex_Decode(text, pairs, block);
    Release();
    m_shared = false;
    m_data = block;
    m_size = int64_t(pairs);
    m_position = 0;
}

// The source position moves by a whole chunk before inflating, so after the end of the zlib stream
// it can stand beyond the compressed bytes. Running out of input early gives Z_DATA_ERROR, output
// beyond Inflate_OutputLimit gives Z_MEM_ERROR, and a failed write gives Z_ERRNO.
int CStream::Inflate(CStream* source, CStream* destination) {
    ZInflate inflater;
    const int init = inflater.Init();
    if (init != Z_OK) return init;
    z_stream& z = inflater.z;
    uint8_t out[kInflateChunk];
    int64_t total = 0;
    const int64_t limit = Inflate_OutputLimit();
    for (;;) {
        const int64_t take = std::min(kInflateChunk, source->Left());
        if (take <= 0) return Z_DATA_ERROR;
        z.next_in = source->m_data + source->m_position;
        z.avail_in = uInt(take);
        source->m_position += take;
        int result;
        do {
            z.next_out = out;
            z.avail_out = uInt(sizeof out);
            result = inflate(&z, Z_NO_FLUSH);
            if (result == Z_NEED_DICT) return Z_DATA_ERROR;
            if (result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_STREAM_ERROR) return result;
            const int64_t produced = int64_t(sizeof out) - z.avail_out;
            total += produced;
            if (total > limit) return Z_MEM_ERROR;
            if (produced > 0 && destination->WriteBytes(out, produced) != produced) return Z_ERRNO;
            if (result == Z_STREAM_END) return Z_OK;
            // A stalled inflate with input left cannot make progress.
            if (result == Z_BUF_ERROR && z.avail_in > 0 && produced == 0) return Z_DATA_ERROR;
        } while (z.avail_out == 0);
    }
}

CStream* CStream::InflateBlock() {
    // The block is a 4-byte length followed by that many compressed bytes. This stream moves past
    // both.
    const uint32_t length = ReadValue<uint32_t>();  // 0 when nothing is left
    CStream view;
    view.CopyFrom(this, int64_t(length), true);
    view.SetPosition(0);  // a fresh view stands at its end
    g_pDebugConsole->Output("ZDecompressStream %d\n", int(length));
    // On success the caller owns the new stream, which stands at position 0.
    auto* inflated = new CStream(0);
    if (Inflate(&view, inflated) != Z_OK) {
        delete inflated;
        return nullptr;
    }
    g_pDebugConsole->Output("Done ZDecompressStream\n");
    inflated->m_position = 0;
    return inflated;
}

// ---- script text descrambling ------------------------------------------------------------

namespace {
// Fixed for every build: data scrambled with other values does not come back.
constexpr uint32_t kScrambleModulus = 251;
constexpr uint32_t kScrambleOffset = 13;
constexpr int kScrambleExchanges = 4096;
}  // namespace

void Stream_ScrambleTable(uint32_t seed, uint8_t table[256]) {
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
    // Example: seed 0 gives a step of 13 and a start of 13, so the exchanges swap pairs 13/14,
    // then 26/27, and so on, wrapping modulo 255.
    const uint32_t step = seed % kScrambleModulus + kScrambleOffset;
    uint32_t index = seed / kScrambleModulus + step;
    for (int i = 0; i < kScrambleExchanges; ++i) {
        const uint32_t at = index % 255;  // a pair at..at + 1 inside the table
        const uint8_t t = table[at];
        table[at] = table[at + 1];
        table[at + 1] = t;
        index += step;
    }
}

void CStream::Descramble(uint32_t seed, int64_t start, int64_t count) {
    if (!m_data || start < 0 || start >= m_size) return;
    // The range is clamped to the data: for size 10, start 4 and count 100, the last 6 bytes are
    // processed. A start outside the data changes nothing.
    if (count <= 0 || count > m_size - start) count = m_size - start;
    if (count <= 0) return;
    uint8_t table[256];
    Stream_ScrambleTable(seed, table);
    uint8_t inverse[256];
    for (int k = 0; k < 256; ++k) inverse[table[k]] = static_cast<uint8_t>(k < 255 ? k + 1 : 255);
    uint8_t* p = m_data + start;
    // Each byte in the range is replaced in place through the inverse table.
    for (int64_t i = 0; i < count; ++i) p[i] = inverse[p[i]];
}
