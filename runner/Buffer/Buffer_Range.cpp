// Operations of the buffer on whole runs of bytes: files, copies, fill,
// base64, digests, zlib and surface pixels.
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <limits>
#include <vector>

#include "Base/Base64.h"
#include "Base/LoadSave_File.h"
#include "IO/iPad/LoadSave.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Array.h"
#include "Code/Code_Function.h"
#include "Platform/DebugConsole.h"
#include "Platform/Inflate.h"
#include "Platform/MemoryManager.h"
#include "Platform/MemoryResize.h"
#include "Support/Support_Digest.h"

namespace {

// Surface callbacks installed through Buffer_SetSurfaceAccess. While it is null, or has no exists
// callback, GetSurface and SetSurface return without doing anything.
const SBufferSurfaceAccess* s_surfaces = nullptr;

// Unlike %, which keeps the sign of a, this remainder lies in [0, m) for positive m. For example,
// Mod(-3, 8) is 5 where -3 % 8 is -3. It turns negative or past-the-end offsets into positions
// inside a wrapping block.
int64_t Mod(int64_t a, int64_t m) {
    const int64_t r = a % m;
    return r < 0 ? r + m : r;
}

// A range of the used part: the offset clamped into it, size < 0 the rest,
// clipped at the used end.
void UsedRange(int used, int offset, int size, int* start, int* length) {
    // Example: used 10, offset 12, size -1 gives start 9 and length 1. Used 10, offset 8, size 5
    // gives start 8 and length 2. With nothing used, both start and length are 0.
    int64_t at = std::clamp<int64_t>(offset, 0, used > 0 ? used - 1 : 0);
    int64_t n = size < 0 ? used - at : size;
    if (at + n > used) n = used - at;
    *start = static_cast<int>(at);
    *length = static_cast<int>(n < 0 ? 0 : n);
}

// Feeds a range of the whole block to the digest: a wrap buffer goes round past
// the end (a range may be longer than the block); others clamp and clip.
template <class Add>
void DigestRange(const uint8_t* data, int blockSize, bool wrap, int offset, int size, Add add) {
    // An empty block passes nothing to the callback. Size < 0 means the whole block.
    if (blockSize <= 0) return;
    int64_t length = size < 0 ? blockSize : size;
    // Example of a wrapped range: block 8, offset -2, size 5 starts at 6. It feeds bytes 6 and 7,
    // then bytes 0 to 2.
    if (wrap) {
        int64_t at = Mod(offset, blockSize);
        while (length > 0) {
            const int64_t take = std::min<int64_t>(length, blockSize - at);
            add(data + at, static_cast<size_t>(take));
            length -= take;
            at = 0;
        }
    } else {
        // A non-wrapped offset is clamped to the last byte, so offset 20 on an 8-byte block feeds
        // at most byte 7.
        const int64_t at = std::clamp<int64_t>(offset, 0, blockSize - 1);
        length = std::min<int64_t>(length, blockSize - at);
        add(data + at, static_cast<size_t>(length));
    }
}

}  // namespace

// Only the pointer is kept, so the callback table must stay alive for as long as it is installed.
void Buffer_SetSurfaceAccess(const SBufferSurfaceAccess* access) { s_surfaces = access; }
const SBufferSurfaceAccess* Buffer_GetSurfaceAccess() { return s_surfaces; }

// ---- copy routines --------------------------------------------------------------------------

int Buffer_CopyData(IBuffer* buffer, const uint8_t* source, int sourceLength, int sourceOffset, int count,
                    int destinationOffset, bool grow, bool destinationWrap, bool sourceWrap) {
    // Answers -1 for a missing buffer, a missing source, an empty source, or a destination that
    // cannot take the bytes. Otherwise it answers the destination offset just past the last byte
    // written. For a wrapped destination that offset is reduced into the block. Count < 0 means
    // the whole source.
    if (!buffer || !source || sourceLength <= 0) return -1;
    int64_t n = count < 0 ? sourceLength : count;
    int64_t from;
    // A wrapped source starts at the offset modulo its length and may repeat when the count is
    // longer than the source. An unwrapped source is clamped and the count is clipped at its end.
    if (sourceWrap) {
        from = Mod(sourceOffset, sourceLength);
    } else {
        from = std::clamp<int64_t>(sourceOffset, 0, sourceLength - 1);
        n = std::min<int64_t>(n, sourceLength - from);
    }
    // A negative destination offset counts as 0.
    int64_t to = destinationOffset > 0 ? destinationOffset : 0;
    // Growth happens only when it is asked for and the buffer is of the grow kind. The buffer
    // grows to exactly the end of the copy, and only after the end passes the int limit check
    // below.
    if (grow && buffer->Type() == BUFFER_KIND_GROW && buffer->Size() < to + n) {
        if (to + n > std::numeric_limits<int>::max() - 1024) return -1;
        buffer->Resize(static_cast<int>(to + n));
    }
    const int64_t size = buffer->Size();
    if (size < 1) return -1;
    // A wrapped destination reduces the offset into the block. Otherwise, an offset past the end
    // fails and the count is clipped to the room that is left.
    if (destinationWrap) {
        to = Mod(to, size);
    } else {
        if (to >= size) return -1;
        n = std::min<int64_t>(n, size - to);
    }
    uint8_t* data = buffer->Data();
    // When neither side wraps, a single memmove does the copy, which also handles a source that
    // overlaps the destination.
    if (!destinationWrap && !sourceWrap) {
        if (n > 0) memmove(data + to, source + from, static_cast<size_t>(n));
        to += n;
        if (to > buffer->UsedSize()) buffer->SetUsedSize(static_cast<int>(to));
        return static_cast<int>(to);
    }
    // Each piece is limited by the count left, the room before the destination end and the bytes
    // before the source end, and each side then restarts at 0. Example: size 8, to 6, a 4-byte
    // wrapped copy. The first piece writes bytes 6 and 7, the second writes bytes 0 and 1, and the
    // call answers 2.
    while (n > 0) {
        const int64_t piece = std::min({n, size - to, static_cast<int64_t>(sourceLength) - from});
        memmove(data + to, source + from, static_cast<size_t>(piece));
        to += piece;
        from += piece;
        n -= piece;
        // The used size is raised before the position wraps to 0, so a copy that crosses the end
        // marks the block as used up to its size.
        if (to > buffer->UsedSize()) buffer->SetUsedSize(static_cast<int>(to));
        if (to >= size) to = 0;
        if (from >= sourceLength) from = 0;
    }
    return static_cast<int>(to);
}

// Uses the same rules as Buffer_CopyData, but into plain memory that cannot grow and has no used
// size.
int Buffer_CopyToMemory(uint8_t* destination, int destinationLength, const uint8_t* source, int sourceLength,
                        int sourceOffset, int count, int destinationOffset, bool destinationWrap, bool sourceWrap) {
    if (!destination || !source || destinationLength <= 0 || sourceLength <= 0) return -1;
    int64_t n = count < 0 ? sourceLength : count;
    int64_t from;
    if (sourceWrap) {
        from = Mod(sourceOffset, sourceLength);
    } else {
        from = std::clamp<int64_t>(sourceOffset, 0, sourceLength - 1);
        n = std::min<int64_t>(n, sourceLength - from);
    }
    int64_t to = destinationOffset > 0 ? destinationOffset : 0;
    if (destinationWrap) {
        to = Mod(to, destinationLength);
    } else {
        if (to >= destinationLength) return -1;
        n = std::min<int64_t>(n, destinationLength - to);
    }
    while (n > 0) {
        const int64_t piece = std::min({n, destinationLength - to, static_cast<int64_t>(sourceLength) - from});
        memmove(destination + to, source + from, static_cast<size_t>(piece));
        to += piece;
        from += piece;
        n -= piece;
        // Without wrapping, the count was already clipped to the room, so the position never
        // passes the end.
        if (destinationWrap && to >= destinationLength) to = 0;
        if (from >= sourceLength) from = 0;
    }
    return static_cast<int>(to);
}

// ---- files ----------------------------------------------------------------------------------

int IBuffer::Save(const char* name, int offset, int size) {
    // Saves only the used part of the block. Answers 0 when there is no name, no save path, or the
    // write fails.
    if (!name) return 0;
    int start, length;
    UsedRange(m_used, offset, size, &start, &length);
    const std::string path = LoadSave_SavePath(name);
    if (path.empty()) return 0;
    // Gives the writer a non-null pointer when the range is empty, and zero bytes are written.
    static const uint8_t nothing = 0;
    const uint8_t* bytes = length > 0 ? m_data + start : &nothing;
    return LoadSave_WriteFile(path.c_str(), bytes, static_cast<size_t>(length)) ? 1 : 0;
}

int IBuffer::Load(const char* name, int sourceOffset, int count, int destinationOffset) {
    // Web addresses are refused. The save area is searched before the bundle, so a saved file with
    // the same name is used in place of a bundled one.
    if (!name || strncmp(name, "http://", 7) == 0 || strncmp(name, "https://", 8) == 0) return 0;
    size_t length = 0;
    uint8_t* bytes = nullptr;
    if (LoadSave_SaveFileExists(name))
        bytes = LoadSave_ReadSaveFile(name, &length);
    else if (LoadSave_BundleFileExists(name))
        bytes = LoadSave_ReadBundleFile(name, &length);
    if (!bytes) return 0;
    int end = -1;
    // A file too long for int sizes is not copied, and the call answers 0. A wrap buffer gets a
    // wrapped destination, and the source never wraps.
    if (length <= static_cast<size_t>(std::numeric_limits<int>::max() - 1024))
        end = Buffer_CopyData(this, bytes, static_cast<int>(length), sourceOffset, count, destinationOffset,
                              m_type == BUFFER_KIND_GROW || m_size == 0, m_type == BUFFER_KIND_WRAP, false);
    // The read block belongs to this method and is freed whether or not the copy succeeded.
    MemoryManager::Free(bytes);
    return end >= 0 ? 1 : 0;
}

// The source is this buffer's whole block, not just its used part. It wraps when this buffer is of
// the wrap kind. The copy's result is not passed back.
void IBuffer::CopyTo(int sourceOffset, int size, IBuffer* destination, int destinationOffset) {
    if (!destination) return;
    Buffer_CopyData(destination, m_data, m_size, sourceOffset, size, destinationOffset,
                    destination->Type() == BUFFER_KIND_GROW || destination->Size() == 0,
                    destination->Type() == BUFFER_KIND_WRAP, m_type == BUFFER_KIND_WRAP);
}

// ---- fill ---------------------------------------------------------------------------------

void IBuffer::Fill(int offset, int size, int type, const SValue& value) {
    // An empty block or a type outside the item range fills nothing.
    if (m_size <= 0 || type < eBuffer_U8 || type > eBuffer_Text) return;
    // The item as Write encodes it, kept while the walk runs.
    uint8_t bytes[8];
    const uint8_t* item = bytes;
    int itemLength = 0;
    SValue text;
    if (type == eBuffer_String || type == eBuffer_Text) {
        const char* s = KLGS(&value, 0);
        text.SetString(s);
        // An unset text counts as empty. An empty string item is then just its zero byte, while an
        // empty text item has length 0.
        item = reinterpret_cast<const uint8_t*>(text.pString && text.pString->text ? text.pString->text : "");
        itemLength = static_cast<int>(strlen(reinterpret_cast<const char*>(item))) + (type == eBuffer_String ? 1 : 0);
    } else {
        // Poke the item into a scratch buffer of its size to encode it the same way.
        IBuffer scratch(bytes, 8, BUFFER_KIND_FIXED, 1, false);
        // Poking into a fixed 8-byte scratch buffer at offset 0 yields exactly the bytes Write
        // would store.
        scratch.Poke(0, type, value);
        itemLength = Buffer_SizeOf(type);
    }
    // An empty text would never advance the walk.
    if (itemLength <= 0) return;
    // Size < 0 means the whole block. A wrap buffer starts at the offset reduced into the block.
    // Other kinds ignore an offset outside the block and clip the length at the end.
    int64_t length = size < 0 ? m_size : size;
    int64_t start = offset;
    const bool wrap = m_type == BUFFER_KIND_WRAP;
    if (wrap) {
        start = Mod(offset, m_size);
    } else {
        if (offset < 0 || offset >= m_size) return;
        length = std::min<int64_t>(length, m_size - start);
    }
    const int64_t a = m_alignment;
    int64_t i = 0;
    int64_t highest = 0;
    // Alignment is judged by the position in the block, not by its distance from the start. Each
    // aligned position gets one whole item, and the bytes up to the next aligned position are
    // zeroed. Example: alignment 4, a U8 item v, offset 0, size 8 gives v 0 0 0 v 0 0 0.
    while (i < length) {
        const int64_t p = Mod(start + i, m_size);
        int64_t run;
        if (p % a == 0) {
            // The rest shorter than one item is left as it is.
            if (length - i < itemLength) break;
            CopyIn(p, item, itemLength);
            run = itemLength;
        } else {
            run = std::min(a - p % a, length - i);
            for (int64_t k = 0; k < run; ++k) m_data[Mod(p + k, m_size)] = 0;
        }
        i += run;
        // Highest is measured from the block start without wrapping, so it can pass the size.
        highest = std::max(highest, start + i);
    }
    RaiseUsed(highest);  // past the end (a wrapped fill) caps at the size
}

// ---- base64 ---------------------------------------------------------------------------------

void IBuffer::Base64Encode(SValue* result, int offset, int size) {
    // The used range is encoded. The output takes 4 characters for each started group of 3 bytes,
    // plus a terminator, so 5 bytes need 8 characters and 9 slots. The vector starts zeroed.
    if (!result) return;
    int start, length;
    UsedRange(m_used, offset, size, &start, &length);
    std::vector<char> text(4 * ((static_cast<size_t>(length) + 2) / 3) + 1);
    ::Base64Encode(length > 0 ? m_data + start : nullptr, static_cast<size_t>(length), text.data());
    result->SetString(text.data());
}

int IBuffer::Base64Decode(const char* text, int destinationOffset, int count) {
    if (!text) return 0;
    const size_t textLength = strlen(text);
    // The limit keeps the text length and every size derived from it within int.
    if (textLength > static_cast<size_t>(std::numeric_limits<int>::max() / 2)) return 0;
    // Allows 3 bytes for every 4 characters, plus slack for a partial final group.
    std::vector<uint8_t> bytes(textLength / 4 * 3 + 4);
    const int32_t decoded = ::Base64Decode(text, static_cast<int32_t>(bytes.size()), bytes.data(), false);
    // A failed decode, or one that yields no bytes, answers 0 and leaves the buffer as it was.
    if (decoded <= 0) return 0;
    // The decoded bytes go to the destination offset, and count limits how many are taken. Growth
    // and wrapping follow the buffer's kind.
    return Buffer_CopyData(this, bytes.data(), decoded, 0, count, destinationOffset,
                           m_type == BUFFER_KIND_GROW || m_size == 0, m_type == BUFFER_KIND_WRAP, false) >= 0
               ? 1
               : 0;
}

// ---- digests --------------------------------------------------------------------------------

void IBuffer::MD5(SValue* result, int offset, int size) {
    // An empty block leaves the result as it was.
    if (!result || m_size <= 0) return;
    // The digest covers a range of the whole block, not just its used part.
    MD5Context context;
    context.Init();
    DigestRange(m_data, m_size, m_type == BUFFER_KIND_WRAP, offset, size,
                [&](const uint8_t* p, size_t n) { context.Update(p, n); });
    context.Final();
    // Holds the 32 hex digits and a terminator.
    char hex[33];
    MD5_ToHex(context, hex);
    result->SetString(hex);
}

void IBuffer::SHA1(SValue* result, int offset, int size) {
    if (!result) return;
    SHA1Context context;
    context.Reset();
    DigestRange(m_data, m_size, m_type == BUFFER_KIND_WRAP, offset, size,
                [&](const uint8_t* p, size_t n) { context.Input(p, n); });
    // Holds the 40 hex digits and a terminator. It starts empty, so a failed digest sets the
    // result to an empty string. An empty block yields the digest of no bytes.
    char hex[41] = "";
    if (context.Result()) SHA1_ToHex(context, hex);
    result->SetString(hex);
}

// ---- zlib -----------------------------------------------------------------------------------

uint8_t* IBuffer::Compress(int offset, int size, int* length) {
    // Only the used range is compressed, and an empty range answers null. The caller owns the
    // returned block, which is freed with MemoryManager::Free.
    int start, n;
    UsedRange(m_used, offset, size, &start, &n);
    if (n <= 0) return nullptr;
    // zlib's own bound where it is larger, so incompressible bytes still fit.
    uLong capacity = static_cast<uLong>(n) + static_cast<uLong>(n) / 100 + 12;
    capacity = std::max(capacity, compressBound(static_cast<uLong>(n)));
    auto* block = static_cast<uint8_t*>(MemoryManager::Alloc(capacity, __FILE__, __LINE__, false));
    if (!block) return nullptr;
    // Goes in as the room available and comes out as the compressed length.
    uLongf written = capacity;
    if (compress(block, &written, m_data + start, static_cast<uLong>(n)) != Z_OK) {
        MemoryManager::Free(block);
        return nullptr;
    }
    if (length) *length = static_cast<int>(written);
    return block;
}

uint8_t* IBuffer::Decompress(int* length) {
    // The whole used part, from byte 0, is the input. A zeroed stream has no allocators of its
    // own, so zlib's defaults are used.
    z_stream stream{};
    stream.next_in = m_data;
    stream.avail_in = static_cast<uInt>(m_used);
    const int started = inflateInit(&stream);
    if (started != Z_OK) {
        g_pDebugConsole->Output("inflateInit failed with error:%d\n", started);
        return nullptr;
    }
    // The output block starts at twice the input (at least 8 KiB) and doubles
    // whenever it fills; it is resized in place where the system can, so a
    // large output is neither copied nor cleared before it is inflated into.
    // Past the inflate limit the stream fails. The finished block is cut to
    // what was inflated, so no unwritten byte stays behind it.
    const size_t limit = static_cast<size_t>(Inflate_OutputLimit());
    // Example: 1000 used bytes start at 8192; 10000 used bytes start at 20000. Both are capped at
    // the inflate limit.
    size_t capacity = std::min(std::max<size_t>(2 * static_cast<size_t>(m_used), 8192), limit);
    auto* out = static_cast<uint8_t*>(MemoryManager::Alloc(capacity, __FILE__, __LINE__, false));
    int status = Z_OK;
    while (out) {
        // The output pointer is worked out from total_out on every pass, because Resize may move
        // the block.
        stream.next_out = out + stream.total_out;
        stream.avail_out = static_cast<uInt>(capacity - stream.total_out);
        status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END) break;
        // Room left after the call means the input ran out: a cut-off stream.
        if ((status != Z_OK && status != Z_BUF_ERROR) || stream.avail_out != 0) {
            if (status == Z_OK) status = Z_BUF_ERROR;
            break;
        }
        // At the limit the block cannot grow, and the stream is treated as failed.
        if (capacity >= limit) {
            status = Z_MEM_ERROR;
            break;
        }
        const size_t grownCapacity = std::min(2 * capacity, limit);
        auto* grown = static_cast<uint8_t*>(MemoryManager::Resize(out, grownCapacity, __FILE__, __LINE__));
        if (!grown) {
            status = Z_MEM_ERROR;
            break;
        }
        out = grown;
        capacity = grownCapacity;
    }
    if (status == Z_STREAM_END && stream.total_out > 0 && stream.total_out < capacity) {
        if (auto* fitted = static_cast<uint8_t*>(MemoryManager::Resize(out, stream.total_out, __FILE__, __LINE__)))
            out = fitted;
        else
            memset(out + stream.total_out, 0, capacity - stream.total_out);
    }
    // On any failure the stream is ended, the block is freed and the caller gets null. The length
    // is set only on success.
    if (status != Z_STREAM_END) {
        g_pDebugConsole->Output("inflate failed with error:%d %s\n", status, stream.msg ? stream.msg : "");
        inflateEnd(&stream);
        MemoryManager::Free(out);
        return nullptr;
    }
    if (length) *length = static_cast<int>(stream.total_out);
    inflateEnd(&stream);
    return out;
}

// ---- surfaces -------------------------------------------------------------------------------

void IBuffer::GetSurface(int surface, int, int offset, int modulo) {
    // The second argument is ignored.
    if (!s_surfaces || !s_surfaces->exists || !s_surfaces->exists(surface)) return;
    const int64_t w = s_surfaces->width(surface), h = s_surfaces->height(surface);
    if (w <= 0 || h <= 0 || offset < 0 || modulo < 0) return;
    // Rows of 4 * w bytes are placed stride bytes apart. Example: w 10, h 3, modulo 8, offset 0
    // gives a stride of 48, and the copy needs 48 * 2 + 40 = 136 bytes.
    const int64_t stride = 4 * w + modulo;
    if (offset + stride * (h - 1) + 4 * w > m_size) return;
    std::vector<uint8_t> pixels(static_cast<size_t>(4 * w * h));
    // Pixels are read into a temporary first, so a failed read leaves the buffer unchanged.
    if (!s_surfaces->readPixels(surface, pixels.data())) return;
    for (int64_t row = 0; row < h; ++row)
        memcpy(m_data + offset + row * stride, pixels.data() + row * 4 * w, static_cast<size_t>(4 * w));
    RaiseUsed(offset + stride * (h - 1) + 4 * w);
}

void IBuffer::SetSurface(int surface, int offset) {
    if (!s_surfaces || !s_surfaces->exists || !s_surfaces->exists(surface)) return;
    const int64_t w = s_surfaces->width(surface), h = s_surfaces->height(surface);
    // Needs 4 * w * h packed bytes at the offset, with no row gap. The buffer itself is only read,
    // and its used size and position stay as they were.
    if (w <= 0 || h <= 0 || offset < 0 || offset + 4 * w * h > m_size) return;
    s_surfaces->writePixels(surface, m_data + offset);
}
