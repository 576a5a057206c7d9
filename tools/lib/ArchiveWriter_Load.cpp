// Byte-code chunks: VARI, FUNC and CODE, with the occurrence chains linked
// through the code bodies once the layout is known.
#include <cstring>
#include <memory>

#include "ArchiveWriter.h"

namespace vntools {

namespace {

// Versions 15 and above use the newer layout, and 14 and below the older one.
bool NewerLayout(const ArchiveOptions& o) { return o.formatVersion > 14; }
// Where a body starts inside its CODE entry.
uint32_t BodyStart(const ArchiveOptions& o) { return NewerLayout(o) ? 20 : 8; }

uint32_t Get32(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t v;
    // at() checks the word's last byte, so a word running past the end throws out_of_range before
    // memcpy; stepping back 3 then gives its first byte.
    memcpy(&v, &bytes.at(at + 3) - 3, 4);
    return v;
}
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) { memcpy(&bytes.at(at + 3) - 3, &v, 4); }

// Links the occurrences: each operand's chain bits get the distance to the next
// instruction (0 for the last); bits outside chainMask keep the body's value.
void LinkChain(const ArchiveWriter& w, std::vector<uint8_t>& bytes, const std::vector<CodeOccurrenceDef>& occurrences,
               uint32_t chainMask) {
    for (size_t k = 0; k < occurrences.size(); ++k) {
        const uint32_t at = w.CodeOccurrenceOffset(occurrences[k]);
        // With occurrences at 100 and 160, the first gets 60 and the last gets 0. The chain field
        // is the word 4 bytes after each occurrence offset.
        const uint32_t distance = k + 1 < occurrences.size() ? w.CodeOccurrenceOffset(occurrences[k + 1]) - at : 0;
        const uint32_t old = Get32(bytes, at + 4);
        // With the newer variable mask 0x0FFFFFFF, the top 4 bits of the old word are kept and the
        // lower 28 take the distance.
        Put32(bytes, at + 4, (old & ~chainMask) | (distance & chainMask));
    }
}

// A list with no occurrences gets 0 as its first-occurrence offset.
uint32_t FirstOccurrence(const ArchiveWriter& w, const std::vector<CodeOccurrenceDef>& occurrences) {
    return occurrences.empty() ? 0 : w.CodeOccurrenceOffset(occurrences[0]);
}

}  // namespace

uint32_t ArchiveWriter::CodeOccurrenceOffset(const CodeOccurrenceDef& at) const {
    // With the entry at 1000, the newer layout and word 3, the result is 1000 + 20 + 12 = 1032.
    return EntryOffset("CODE", at.entry) + BodyStart(m_options) + 4 * uint32_t(at.word);
}

void ArchiveWriter::AddByteCode(const ByteCodeDef& code) {
    const bool newer = NewerLayout(m_options);
    for (const CodeEntryDef& e : code.code)
        AddEntry("CODE", [e, newer](ChunkBuilder& b) {
            b.StringRef(e.name);
            // The length is in bytes: four per body word.
            b.U32(uint32_t(e.body.size() * 4));
            if (newer) {
                b.U32(e.locals);
                b.I32(8);  // the body follows this entry: 8 bytes past this field
                b.U32(0);
            }
            for (uint32_t word : e.body) b.U32(word);
        });

    // Positions of the first-occurrence fields inside their chunks, filled when
    // the bodies are built and read by the finisher.
    auto variableFirsts = std::make_shared<std::vector<size_t>>();
    // The vectors are shared because the VARI and FUNC bodies and the finisher each hold their own
    // lambda copies, but must see the same positions.
    auto functionFirsts = std::make_shared<std::vector<size_t>>();
    // VARI is written if there are variables or any nonzero scope count. FUNC is written if there
    // are functions or local-name units.
    const bool writeVariables = !code.variables.empty() || code.globalCount || code.instanceCount || code.localCount;
    const bool writeFunctions = !code.functions.empty() || !code.locals.empty();
    if (writeVariables)
        ChunkFor("VARI").body = [code, newer, variableFirsts](ChunkBuilder& b) {
            // Clearing first means that building the body again does not leave a second set of
            // positions after the first, which would throw off the finisher's index i.
            variableFirsts->clear();
            if (newer) {
                b.U32(code.globalCount);
                b.U32(code.instanceCount);
                b.U32(code.localCount);
            }
            for (const VariableRefDef& v : code.variables) {
                b.StringRef(v.name);
                if (newer) {
                    b.I32(v.scope);
                    b.I32(v.id);
                }
                b.U32(uint32_t(v.occurrences.size()));
                // This position is relative to the chunk body. The finisher adds ChunkDataOffset
                // to it.
                variableFirsts->push_back(b.Size());
                b.U32(0);
            }
        };
    if (writeFunctions)
        ChunkFor("FUNC").body = [code, newer, functionFirsts](ChunkBuilder& b) {
            functionFirsts->clear();
            if (newer) b.U32(uint32_t(code.functions.size()));
            for (const FunctionRefDef& f : code.functions) {
                b.StringRef(f.name);
                b.U32(uint32_t(f.occurrences.size()));
                functionFirsts->push_back(b.Size());
                b.U32(0);
            }
            // The older layout ends after the function list, so local names are written only in
            // the newer one.
            if (!newer) return;
            b.U32(uint32_t(code.locals.size()));
            for (const LocalNamesDef& unit : code.locals) {
                b.U32(uint32_t(unit.names.size()));
                b.StringRef(unit.codeName);
                for (size_t i = 0; i < unit.names.size(); ++i) {
                    b.U32(uint32_t(i));
                    b.StringRef(unit.names[i]);
                }
            }
        };

    AddFinisher([code, newer, variableFirsts, functionFirsts, writeVariables, writeFunctions](const ArchiveWriter& w,
                                                                                           std::vector<uint8_t>& bytes) {
        if (writeVariables) {
            // For each variable, the placeholder at base plus its recorded position gets the first
            // occurrence's offset, and then the chain is linked through the code bodies.
            const uint32_t base = w.ChunkDataOffset("VARI");
            for (size_t i = 0; i < code.variables.size(); ++i) {
                Put32(bytes, base + (*variableFirsts)[i], FirstOccurrence(w, code.variables[i].occurrences));
                LinkChain(w, bytes, code.variables[i].occurrences, newer ? 0x0FFFFFFFu : 0x1FFFFFFFu);
            }
        }
        if (writeFunctions) {
            const uint32_t base = w.ChunkDataOffset("FUNC");
            for (size_t i = 0; i < code.functions.size(); ++i) {
                Put32(bytes, base + (*functionFirsts)[i], FirstOccurrence(w, code.functions[i].occurrences));
                // Function chains use the full mask, so the distance replaces the whole word.
                LinkChain(w, bytes, code.functions[i].occurrences, 0xFFFFFFFFu);
            }
        }
    });
}

// Layout: a unit count, then a 16-byte header per unit (source offset, source size, line-table
// offset, pair count), then each unit's offset/position pairs and its source. For one unit with
// one pair and source "ab": the pairs start at 20, the text at 28, and the text is padded to 32.
std::vector<uint8_t> DebugInfoChunk(const std::vector<CodeDebugDef>& units) {
    std::vector<uint8_t> out(4 + 16 * units.size(), 0);
    auto put = [&out](size_t at, uint32_t v) { memcpy(out.data() + at, &v, 4); };
    put(0, uint32_t(units.size()));
    for (size_t i = 0; i < units.size(); ++i) {
        const CodeDebugDef& u = units[i];
        const size_t lines = out.size();
        for (const auto& [offset, position] : u.lines) {
            out.resize(out.size() + 8);
            put(out.size() - 8, uint32_t(offset));
            put(out.size() - 4, uint32_t(position));
        }
        const size_t text = out.size();
        out.insert(out.end(), u.source.begin(), u.source.end());
        // The NUL terminator and padding are not counted in the recorded source size.
        out.push_back(0);
        while (out.size() % 4) out.push_back(0);
        put(4 + 16 * i, uint32_t(text));
        put(8 + 16 * i, uint32_t(u.source.size()));
        put(12 + 16 * i, uint32_t(lines));
        put(16 + 16 * i, uint32_t(u.lines.size()));
    }
    return out;
}

}  // namespace vntools
