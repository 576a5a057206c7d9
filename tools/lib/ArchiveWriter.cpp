// The container, the string table, the texture-page records and the header.
#include "ArchiveWriter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace vntools {

// Copies the bytes exactly as they sit in memory, so U16, U32, F64 and the other fixed-width
// writers all emit host byte order.
void ChunkBuilder::Raw(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + size);
}

// Pads with zero bytes up to the next multiple of n. For example, with 13 bytes, Align(4) adds 3
// zeros and the size becomes 16.
void ChunkBuilder::Align(size_t n) {
    while (m_bytes.size() % n) m_bytes.push_back(0);
}

// at() bounds-checks the last of the four bytes. A patch that would run past the end throws
// std::out_of_range before memcpy writes anything.
void ChunkBuilder::Put32At(size_t position, uint32_t v) { memcpy(&m_bytes.at(position + 3) - 3, &v, 4); }

// Interns the text now and records a String fixup that holds its id, then writes a 0 placeholder.
// Finish later overwrites it with the absolute offset of the string's first character.
void ChunkBuilder::StringRef(const std::string& text) {
    m_fixups.push_back(Fixup{m_bytes.size(), FixKind::String, uint64_t(m_writer->AddString(text))});
    U32(0);
}

// A negative id records no fixup, so the word stays 0. The bound is checked against the pages the
// writer holds when this builder runs, which for list entries is during Finish.
void ChunkBuilder::TexturePageRef(int id) {
    if (id >= 0) {
        if (size_t(id) >= m_writer->m_pages.size()) throw std::out_of_range("texture-page record id");
        m_fixups.push_back(Fixup{m_bytes.size(), FixKind::TexturePage, uint64_t(id)});
    }
    U32(0);
}

// The target is a position within this chunk's body. Finish adds the chunk's data offset to it:
// target 24 in a chunk whose data starts at 100 becomes 124.
void ChunkBuilder::LocalRef(size_t target) {
    m_fixups.push_back(Fixup{m_bytes.size(), FixKind::Local, target});
    U32(0);
}

// Patches a word that was already written instead of appending a new one. List uses it to fill its
// reference table.
void ChunkBuilder::LocalRefAt(size_t position, size_t target) { m_fixups.push_back(Fixup{position, FixKind::Local, target}); }

// Starting from an empty builder with two entries, the count goes at 0, the table at 4..11, and
// the first entry at 12. Since the count and table always come first, a real entry never has
// position 0, so 0 can mark an empty slot.
std::vector<size_t> ChunkBuilder::List(const std::vector<std::function<void(ChunkBuilder&)>>& entries) {
    U32(uint32_t(entries.size()));
    const size_t table = Size();
    for (size_t i = 0; i < entries.size(); ++i) U32(0);
    std::vector<size_t> positions(entries.size(), 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        // A null function leaves its table slot at 0 and its position at 0.
        if (!entries[i]) continue;
        // Aligning before recording the position makes the reference point at the entry's aligned
        // start.
        Align(4);
        positions[i] = Size();
        LocalRefAt(table + 4 * i, positions[i]);
        // The entry writes into this same builder, so any LocalRef it makes is relative to the
        // whole chunk.
        entries[i](*this);
    }
    return positions;
}

ArchiveWriter::ArchiveWriter(ArchiveOptions options) : m_options(options) {}

// Repeated text returns its existing id. Ids are dense and follow first-use order, which is also
// the order STRG writes the strings in.
int ArchiveWriter::AddString(const std::string& text) {
    auto found = m_stringIds.find(text);
    if (found != m_stringIds.end()) return found->second;
    const int id = int(m_strings.size());
    m_strings.push_back(text);
    m_stringIds.emplace(text, id);
    return id;
}

// The first page fixes TPAG's place in the chunk order unless PlaceChunk already did.
int ArchiveWriter::AddTexturePage(const STexturePageEntry& record) {
    PlaceChunk("TPAG");
    m_pages.push_back(record);
    return int(m_pages.size() - 1);
}

// Returns the first chunk with this tag, or appends a new one. Because chunks are appended, the
// order in which tags are first used becomes the layout order.
ArchiveWriter::Chunk& ArchiveWriter::ChunkFor(const std::string& tag) {
    if (tag.size() != 4) throw std::invalid_argument("chunk tags have four characters");
    for (Chunk& c : m_chunks)
        if (c.tag == tag) return c;
    m_chunks.push_back(Chunk{});
    m_chunks.back().tag = tag;
    return m_chunks.back();
}

// Only reserves a place in the order. It changes nothing if the tag is already present.
void ArchiveWriter::PlaceChunk(const std::string& tag) {
    for (const Chunk& c : m_chunks)
        if (c.tag == tag) return;
    ChunkFor(tag);
}

// The returned index is the entry's slot number in the chunk's list.
int ArchiveWriter::AddEntry(const std::string& tag, std::function<void(ChunkBuilder&)> entry) {
    Chunk& c = ChunkFor(tag);
    c.isList = true;
    c.entries.push_back(std::move(entry));
    return int(c.entries.size() - 1);
}

// List writes a null entry as a 0 reference and records position 0 for it.
int ArchiveWriter::AddEmptySlot(const std::string& tag) { return AddEntry(tag, nullptr); }

// A list chunk with no entries is still written, as count 0.
void ArchiveWriter::UseListChunk(const std::string& tag) { ChunkFor(tag).isList = true; }

// Skips ChunkFor's lookup, so each call appends a new chunk even when the tag is repeated.
void ArchiveWriter::AddRawChunk(const std::string& tag, std::vector<uint8_t> bytes) {
    // Raw chunks may repeat a tag: each is its own chunk.
    if (tag.size() != 4) throw std::invalid_argument("chunk tags have four characters");
    m_chunks.push_back(Chunk{});
    m_chunks.back().tag = tag;
    m_chunks.back().isRaw = true;
    m_chunks.back().raw = std::move(bytes);
}

// The body captures copies of the header and options and runs only inside Finish. A second call
// replaces the first call's body.
void ArchiveWriter::AddHeader(const HeaderDef& h) {
    Chunk& c = ChunkFor("GEN8");
    const ArchiveOptions o = m_options;
    c.body = [h, o](ChunkBuilder& b) {
        b.U8(h.debug);
        b.U8(uint8_t(o.formatVersion));
        b.U16(0);
        b.StringRef(h.fileName);
        b.StringRef(h.configName);
        b.U32(h.lastInstanceId);
        b.U32(h.lastTileId);
        b.U32(h.gameId);
        for (int i = 0; i < 16; ++i) b.U8(0);  // GUID
        b.StringRef(h.projectName);
        b.U32(o.generation2 ? 2 : 1);  // major
        b.U32(uint32_t(h.minorVersion));
        b.U32(0);
        b.U32(0);
        b.U32(h.windowWidth);
        b.U32(h.windowHeight);
        b.U32(h.infoFlags);
        b.F64(h.gameSpeed);
        for (int i = 0; i < 20; ++i) b.U8(0);
        b.StringRef(h.displayName);
        b.U64(0);
        b.U64(~uint64_t(0));  // feature bits
        b.U32(0);
        b.U32(0);
        // The room count, followed by one u32 room index per room.
        b.U32(uint32_t(h.roomOrder.size()));
        for (uint32_t r : h.roomOrder) b.U32(r);
    };
}

std::vector<uint8_t> ArchiveWriter::Finish() {
    // Appends TPAG and STRG at the end if nothing placed them earlier, so both always exist from
    // here on.
    PlaceChunk("TPAG");
    PlaceChunk("STRG");
    // The loader turns the page numbers of the TPAG records into texture ids as
    // it reads TXTR, and remaps the TGIN groups then: the textures go after both
    // however early the first one was added.
    auto position = [this](const char* tag) {
        for (size_t i = 0; i < m_chunks.size(); ++i)
            if (m_chunks[i].tag == tag) return std::ptrdiff_t(i);
        return std::ptrdiff_t(-1);
    };
    const std::ptrdiff_t textures = position("TXTR");
    const std::ptrdiff_t last = std::max(position("TPAG"), position("TGIN"));
    // With [TXTR, TPAG, SPRT, TGIN], textures is 0 and last is 3. Rotating [0, 4) gives [TPAG,
    // SPRT, TGIN, TXTR]. Only the first TXTR is moved.
    if (textures >= 0 && textures < last)
        std::rotate(m_chunks.begin() + textures, m_chunks.begin() + textures + 1, m_chunks.begin() + last + 1);
    // Build every body but the string table, which collects strings as they go.
    std::vector<ChunkBuilder> bodies;
    bodies.reserve(m_chunks.size());
    // The STRG chunk gets an empty builder in this loop, because other bodies can still intern
    // strings while they build.
    for (Chunk& c : m_chunks) {
        bodies.emplace_back(this);
        ChunkBuilder& b = bodies.back();
        if (c.isRaw) {
            b.Raw(c.raw.data(), c.raw.size());
        } else if (c.tag == "TPAG") {
            std::vector<std::function<void(ChunkBuilder&)>> records;
            for (const STexturePageEntry& e : m_pages)
                records.push_back([e](ChunkBuilder& rb) { rb.Raw(&e, sizeof e); });
            c.entryPositions = b.List(records);
        } else if (c.isList) {
            c.entryPositions = b.List(c.entries);
        } else if (c.body) {
            c.body(b);
        }
    }
    for (size_t i = 0; i < m_chunks.size(); ++i) {
        // A raw chunk tagged STRG is written exactly as given.
        if (m_chunks[i].tag != "STRG" || m_chunks[i].isRaw) continue;
        ChunkBuilder& b = bodies[i];
        std::vector<std::function<void(ChunkBuilder&)>> entries;
        for (const std::string& s : m_strings)
            entries.push_back([s](ChunkBuilder& sb) {
                // "abc" becomes 03 00 00 00 'a' 'b' 'c' 00, and references to it point just past
                // the length word.
                sb.U32(uint32_t(s.size()));
                sb.Raw(s.data(), s.size());
                sb.U8(0);
            });
        m_chunks[i].entryPositions = b.List(entries);
    }
    // Layout: every chunk's data starts on a 4-byte boundary.
    uint64_t offset = 8;
    for (size_t i = 0; i < m_chunks.size(); ++i) {
        // Padding is added before the length is taken, so the recorded length includes it.
        bodies[i].Align(4);
        m_chunks[i].dataOffset = uint32_t(offset + 8);
        m_chunks[i].length = uint32_t(bodies[i].Size());
        offset += 8 + bodies[i].Size();
    }
    // Every offset and length in the archive is a u32.
    if (offset > 0xFFFFFFFFu) throw std::length_error("archive larger than 4 GiB");
    m_stringOffsets.assign(m_strings.size(), 0);
    m_pageOffsets.assign(m_pages.size(), 0);
    for (const Chunk& c : m_chunks) {
        if (c.isRaw) continue;
        if (c.tag == "STRG")
            for (size_t s = 0; s < m_strings.size(); ++s) m_stringOffsets[s] = uint32_t(c.dataOffset + c.entryPositions[s] + 4);
        if (c.tag == "TPAG")
            for (size_t p = 0; p < m_pages.size(); ++p) m_pageOffsets[p] = uint32_t(c.dataOffset + c.entryPositions[p]);
    }
    std::vector<uint8_t> out;
    out.reserve(size_t(offset));
    // Writes host byte order, the same as ChunkBuilder.
    auto put32 = [&out](uint32_t v) {
        uint8_t b[4];
        memcpy(b, &v, 4);
        out.insert(out.end(), b, b + 4);
    };
    out.insert(out.end(), {'F', 'O', 'R', 'M'});
    // The FORM length does not count its own 8-byte header.
    put32(uint32_t(offset - 8));
    for (size_t i = 0; i < m_chunks.size(); ++i) {
        ChunkBuilder& b = bodies[i];
        // Fixups can only be resolved now, once every chunk offset is known. Local targets gain
        // this chunk's data offset.
        for (const ChunkBuilder::Fixup& f : b.m_fixups) {
            uint32_t value = 0;
            switch (f.kind) {
                case ChunkBuilder::FixKind::String: value = m_stringOffsets[f.target]; break;
                case ChunkBuilder::FixKind::TexturePage: value = m_pageOffsets[f.target]; break;
                case ChunkBuilder::FixKind::Local: value = uint32_t(m_chunks[i].dataOffset + f.target); break;
            }
            b.Put32At(f.position, value);
        }
        out.insert(out.end(), m_chunks[i].tag.begin(), m_chunks[i].tag.end());
        put32(uint32_t(b.Size()));
        out.insert(out.end(), b.m_bytes.begin(), b.m_bytes.end());
    }
    // Finishers run in the order they were added, on the complete bytes, and can use the layout
    // accessors.
    for (const Finisher& finisher : m_finishers) finisher(*this, out);
    return out;
}

void ArchiveWriter::AddFinisher(Finisher finisher) {
    m_finishers.push_back(std::move(finisher));
}

// Reports the first chunk with the tag. Before any Finish, an existing chunk reports 0.
uint32_t ArchiveWriter::ChunkDataOffset(const std::string& tag) const {
    for (const Chunk& c : m_chunks)
        if (c.tag == tag) return c.dataOffset;
    throw std::out_of_range("no chunk " + tag);
}

uint32_t ArchiveWriter::ChunkLength(const std::string& tag) const {
    for (const Chunk& c : m_chunks)
        if (c.tag == tag) return c.length;
    throw std::out_of_range("no chunk " + tag);
}

uint32_t ArchiveWriter::EntryOffset(const std::string& tag, int index) const {
    for (const Chunk& c : m_chunks)
        if (c.tag == tag) {
            size_t p = c.entryPositions.at(size_t(index));
            // Empty slots report 0. An index outside the list throws through at().
            return p ? uint32_t(c.dataOffset + p) : 0;
        }
    throw std::out_of_range("no chunk " + tag);
}

// Throws until Finish has sized the page offsets.
uint32_t ArchiveWriter::TexturePageOffset(int id) const { return m_pageOffsets.at(size_t(id)); }

// Throws for text that was never interned, or that was added after the last Finish.
uint32_t ArchiveWriter::StringOffset(const std::string& text) const { return m_stringOffsets.at(size_t(m_stringIds.at(text))); }

std::vector<uint8_t> PackMask(const std::vector<uint8_t>& pixels, int width, int height) {
    // With width 10, rowBytes is 2, and the pixel at x = 9 sets bit 0x40 of its row's second byte.
    const int rowBytes = (width + 7) / 8;
    std::vector<uint8_t> packed(size_t(rowBytes) * size_t(height > 0 ? height : 0), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * width + x;
            // Pixels beyond the end of the input are treated as clear. A negative height yields an
            // empty mask.
            if (i < pixels.size() && pixels[i]) packed[size_t(y) * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
        }
    return packed;
}

}  // namespace vntools
