// The audio chunks: sound entries, audio group names, sound data, and the
// audio group files that carry a group's sound data.
#include <cstring>

#include "ArchiveWriter.h"

namespace vntools {

namespace {
// An empty string is written as a zero word instead of a string reference, so an empty value and
// an absent one come out the same; any other text goes through StringRef.
void OptionalString(ChunkBuilder& b, const std::string& text) {
    if (text.empty())
        b.U32(0);
    else
        b.StringRef(text);
}
}  // namespace

int ArchiveWriter::AddSound(const SoundDef& s) {
    // The lambda holds its own copy of s, so the entry is built from the values passed here, not
    // from later changes to the caller's object.
    return AddEntry("SOND", [s](ChunkBuilder& b) {
        b.StringRef(s.name);
        b.U32(s.flags);
        b.U32(s.type);
        OptionalString(b, s.fileName);
        b.U32(s.effects);
        b.F32(s.volume);
        b.F32(s.pitch);
        b.I32(s.group);
        b.I32(s.audioIndex);
    });
}

// Shares the SOND tag with AddSound but uses a different field order: kind, an optional extension
// and pan take the places of flags, type and pitch, and there is no group field.
int ArchiveWriter::AddLegacySound(const LegacySoundDef& s) {
    return AddEntry("SOND", [s](ChunkBuilder& b) {
        b.StringRef(s.name);
        b.I32(s.kind);
        OptionalString(b, s.extension);
        OptionalString(b, s.fileName);
        b.U32(s.effects);
        b.F32(s.volume);
        b.F32(s.pan);
        // The bool takes a full 32-bit word, holding 0 or 1.
        b.U32(s.preload ? 1 : 0);
        b.I32(s.audioIndex);
    });
}

int ArchiveWriter::AddAudioGroup(const std::string& name) {
    return AddEntry("AGRP", [name](ChunkBuilder& b) { b.StringRef(name); });
}

int ArchiveWriter::AddAudio(const std::vector<uint8_t>& bytes) {
    return AddEntry("AUDO", [bytes](ChunkBuilder& b) {
        // A byte-length prefix comes before the raw bytes, so a reader can skip the entry without
        // decoding the sound.
        b.U32(uint32_t(bytes.size()));
        b.Raw(bytes.data(), bytes.size());
    });
}

// Layout: a 16-byte header ("FORM", size, "AUDO", size), then the entry count, one offset word per
// entry, and each entry as a length word plus its bytes, starting on a 4-byte boundary. For one
// 3-byte entry: count at 16, table at 20, entry at 24, bytes end at 31 and are padded to 32; the
// sizes become 24 and 16.
std::vector<uint8_t> BuildAudioGroupFile(const std::vector<std::vector<uint8_t>>& entries) {
    std::vector<uint8_t> out(16, 0);
    auto put32 = [&out](size_t at, uint32_t v) { memcpy(out.data() + at, &v, 4); };
    auto append32 = [&out](uint32_t v) {
        const size_t at = out.size();
        out.resize(at + 4);
        memcpy(out.data() + at, &v, 4);
    };
    memcpy(out.data(), "FORM", 4);
    memcpy(out.data() + 8, "AUDO", 4);
    append32(uint32_t(entries.size()));
    const size_t table = out.size();
    // The offset table is reserved now and filled inside the loop, because an entry's offset is
    // only known after the earlier entries are appended.
    out.resize(table + entries.size() * 4);
    for (size_t i = 0; i < entries.size(); ++i) {
        while (out.size() % 4) out.push_back(0);
        put32(table + i * 4, uint32_t(out.size()));
        append32(uint32_t(entries[i].size()));
        out.insert(out.end(), entries[i].begin(), entries[i].end());
    }
    while (out.size() % 4) out.push_back(0);
    // Each size counts the bytes after its own 8-byte tag and size header, so FORM's size is
    // measured from 8 and AUDO's from 16.
    put32(4, uint32_t(out.size() - 8));
    put32(12, uint32_t(out.size() - 16));
    return out;
}

}  // namespace vntools
