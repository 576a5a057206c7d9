// Code chunks: SCPT, TMLN, EXTN.
#include "ArchiveWriter.h"

namespace vntools {

namespace {

// Writes a 0 placeholder and returns its position, for a LocalRefAt later.
size_t Placeholder(ChunkBuilder& b) {
    const size_t at = b.Size();
    b.U32(0);
    return at;
}

// Starts a record on a 4-byte boundary, pointed at from the placeholder.
void StartRecord(ChunkBuilder& b, size_t placeholder) {
    // Aligning before reading Size makes the stored offset point at the padded start of the
    // record, not at the padding.
    b.Align(4);
    b.LocalRefAt(placeholder, b.Size());
}

void WriteFunction(ChunkBuilder& b, const ExtensionFunctionDef& f) {
    b.StringRef(f.name);
    b.I32(f.id);
    b.I32(f.kind);
    b.I32(f.resultType);
    b.StringRef(f.externalName);
    // The argument count comes before the types, so a reader knows how many I32 words follow.
    b.I32(int32_t(f.argumentTypes.size()));
    for (int32_t type : f.argumentTypes) b.I32(type);
}

// Absent final or init names become zero words. The function table is written first as one
// placeholder per function, then the records, so every offset slot sits in one fixed array ahead
// of the data.
void WriteFile(ChunkBuilder& b, const ExtensionFileDef& file) {
    b.StringRef(file.fileName);
    if (file.finalName) b.StringRef(*file.finalName);
    else b.U32(0);
    if (file.initName) b.StringRef(*file.initName);
    else b.U32(0);
    b.I32(file.kind);
    b.U32(uint32_t(file.functions.size()));
    std::vector<size_t> slots;
    for (size_t i = 0; i < file.functions.size(); ++i) slots.push_back(Placeholder(b));
    for (size_t i = 0; i < file.functions.size(); ++i) {
        // A null function gets no record, and its slot keeps the 0 written by Placeholder.
        if (!file.functions[i]) continue;
        StartRecord(b, slots[i]);
        WriteFunction(b, *file.functions[i]);
    }
}

}  // namespace

int ArchiveWriter::AddScript(const ScriptDef& s) {
    return AddEntry("SCPT", [s](ChunkBuilder& b) {
        b.StringRef(s.name);
        b.I32(s.codeIndex);
    });
}

int ArchiveWriter::AddShader(const ShaderDef& s) {
    return AddEntry("SHDR", [s](ChunkBuilder& b) {
        auto text = [&b](const std::string& t) {
            if (t.empty()) b.U32(0);
            else b.StringRef(t);
        };
        b.StringRef(s.name);
        // The top bit marks the versioned layout, and kind fills the lower bits of the same word.
        b.U32(s.kind | (s.versioned ? 0x80000000u : 0u));
        text(s.vertex);
        text(s.fragment);
        // Every shader entry carries these six zero words after the two texts, whether or not it
        // is versioned.
        for (int i = 0; i < 6; ++i) b.U32(0);
        b.I32(int32_t(s.attributes.size()));
        for (const std::string& a : s.attributes) text(a);
        // The versioned form adds 13 more words: the version, four pairs of zero words and four
        // further zero words.
        if (s.versioned) {
            b.I32(s.version);
            for (int i = 0; i < 4; ++i) {
                b.U32(0);
                b.I32(0);
            }
            for (int i = 0; i < 4; ++i) b.U32(0);
        }
    });
}

int ArchiveWriter::AddTimeLine(const TimeLineDef& t) {
    return AddEntry("TMLN", [t](ChunkBuilder& b) {
        b.StringRef(t.name);
        // Each moment first gets a time and a placeholder, then each event record is appended and
        // patched into its placeholder, in the same order.
        b.U32(uint32_t(t.moments.size()));
        std::vector<size_t> events;
        for (const TimeLineMomentDef& m : t.moments) {
            b.I32(m.time);
            events.push_back(Placeholder(b));
        }
        for (size_t i = 0; i < t.moments.size(); ++i) {
            // Event record {subtype, action count, action offsets}; the runner
            // reads only the code index at byte 32 of the first action.
            StartRecord(b, events[i]);
            // Subtype 0, then an action count of 1 that matches the single action placeholder
            // below.
            b.U32(0);
            b.U32(1);
            const size_t action = Placeholder(b);
            StartRecord(b, action);
            // Eight zero words take 32 bytes, so the code index lands at byte 32 of the action
            // record.
            for (int word = 0; word < 8; ++word) b.U32(0);
            b.I32(t.moments[i].codeIndex);
        }
    });
}

// Uses the same table-then-records pattern as WriteFile: one placeholder per file, then the
// records, and a null file's slot stays 0.
int ArchiveWriter::AddExtension(const ExtensionDef& e) {
    return AddEntry("EXTN", [e](ChunkBuilder& b) {
        b.StringRef(e.folderName);
        b.StringRef(e.name);
        b.StringRef(e.className);
        b.U32(uint32_t(e.files.size()));
        std::vector<size_t> slots;
        for (size_t i = 0; i < e.files.size(); ++i) slots.push_back(Placeholder(b));
        for (size_t i = 0; i < e.files.size(); ++i) {
            if (!e.files[i]) continue;
            StartRecord(b, slots[i]);
            WriteFile(b, *e.files[i]);
        }
    });
}

}  // namespace vntools
