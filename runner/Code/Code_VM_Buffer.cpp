// The decoded bytecode buffer of a code unit, the operand sizes and the
// source-line helpers.
#include <cstdlib>
#include <cstring>

#include "Code/Code_VM.h"
#include "Platform/MemoryManager.h"

namespace {

// Operand bytes that follow an instruction word carrying bit 30, indexed by the word's 4-bit type
// field (bits 16 to 19); the decoder uses this table for every step it takes, and types 8 to 15
// take none.
constexpr int32_t kDecodeOperandSize[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};

// Reads a 32-bit word in host byte order through memcpy, so the offset need not be 4-aligned; the
// caller keeps offset + 4 within the code.
uint32_t WordAt(const uint8_t* code, int32_t offset) {
    uint32_t w;
    memcpy(&w, code + offset, 4);
    return w;
}

// Opcodes 22 to 24 are the plain and conditional branches, and 26 and 27 are the with-statement
// handlers, which also call Branch; all five keep a signed 23-bit word offset in the instruction
// word.
bool IsBranch(uint32_t opcode) { return opcode == 22 || opcode == 23 || opcode == 24 || opcode == 26 || opcode == 27; }

// Whether the handler of this word reads an operand word.
bool NeedsOperand(uint32_t word) {
    // Opcode 0 reads an operand except for types 15 and 5, opcodes 1 to 3 always read one, and
    // opcode 25 reads one only for type 2 (the call whose target index is in the operand); for
    // example word 0x19020001 is opcode 25, type 2, and needs 4 operand bytes.
    const uint32_t opcode = (word >> 24) & 0x1F, typeA = (word >> 16) & 0xF;
    switch (opcode) {
        case 0: return typeA != 15 && typeA != 5;
        case 1:
        case 2:
        case 3: return true;
        case 25: return typeA == 2;
        default: return false;
    }
}

// The handler picked for an instruction: the fast forms for the common local
// store, the common conversion and calls whose target kind is known.
VMHandler Select(uint32_t word, const uint8_t* operand) {
    // A top byte of 0xFF is a breakpoint word whatever its other bits hold, so it is tested before
    // the opcode is masked to 5 bits.
    if ((word >> 24) == 0xFFu) return DoBreak;
    const uint32_t opcode = (word >> 24) & 0x1F;
    // Only one exact pattern of opcode 5 with an operand gets the local-store fast form; any other
    // pop falls through to the table.
    if (opcode == 5 && (word & 0x40000000u) && (word & 0xFFFFFFu) == 0x55FFF9u) return DoPopLocal;
    if (opcode == 7 && (word & 0xFF0F00u) == 0x520000u) return VM_ConvIntToVariable;
    // The operand picks the call kind: 100000 to 500000 except 499999 goes to DoCallScript, 499999
    // and anything above 500000 go to DoCall, and anything below 100000, negatives included, goes
    // to DoCallBuiltin. For example 100007 selects DoCallScript, and 499999 falls to the second
    // test and selects DoCall.
    if (opcode == 25 && ((word >> 16) & 0xF) == 2) {
        int32_t v;
        memcpy(&v, operand, 4);
        if (v != 499999 && v >= 100000 && v <= 500000) return DoCallScript;
        if (v > 99999) return DoCall;
        return DoCallBuiltin;
    }
    // The 5-bit mask keeps the index within the 32 table entries.
    return g_VMHandlers[opcode];
}

}  // namespace

// The type is masked to 4 bits, so any int indexes the 16-entry table.
int VM_OperandSize(int type) {
    static const int kSizes[16] = {8, 4, 4, 8, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    return kSizes[type & 0xF];
}


// Bad input (a negative size, a size not a multiple of 4, or a null pointer with a positive size)
// leaves m_decodeFailed set, so every later Decode returns false. The copy has four bytes of room
// past the code, and a size of 0 still gets an allocation and then decodes to zero instructions.
VMBuffer::VMBuffer(const uint8_t* code, int32_t size, int32_t localCount, int32_t argumentWord)
    : m_size(0),
      m_localCount(localCount),
      m_argumentWord(argumentWord),
      m_code(nullptr),
      m_handlers(nullptr),
      m_map(nullptr),
      m_count(0),
      m_decodeFailed(false),
      m_reported(false) {
    if (size < 0 || size % 4 != 0 || (size > 0 && !code)) {
        m_decodeFailed = true;
        return;
    }
    m_code = static_cast<uint8_t*>(MemoryManager::Alloc(size_t(size) + 4, __FILE__, __LINE__, true));
    if (!m_code) {
        m_decodeFailed = true;
        return;
    }
    if (size) memcpy(m_code, code, size_t(size));
    m_size = size;
}

VMBuffer::~VMBuffer() {
    MemoryManager::Free(m_code);
    MemoryManager::Free(m_handlers);
    MemoryManager::Free(m_map);
}

// Decoding runs once: success is remembered through m_handlers and failure through m_decodeFailed.
// There are three passes, which count and bound-check the instructions, fill the offset map and
// handler list, and check every branch target; only when all three pass are the arrays published.
bool VMBuffer::Decode() {
    if (m_handlers) return true;
    if (m_decodeFailed) return false;
    // Count the instructions; every one with its operand lies inside the code.
    int32_t count = 0;
    // Each step covers the word plus its operand; for example a word with bit 30 set and type 0
    // takes 4 + 8 bytes, so the next instruction starts 12 bytes on.
    for (int32_t at = 0; at < m_size; ++count) {
        const uint32_t word = WordAt(m_code, at);
        const int32_t operand = (word & 0x40000000u) ? kDecodeOperandSize[(word >> 16) & 0xF] : 0;
        // A word whose handler reads an operand but whose type gives fewer than 4 operand bytes
        // would read past its own instruction. Breakpoint words are exempt.
        if ((word >> 24) != 0xFFu && NeedsOperand(word) && operand < 4) return !(m_decodeFailed = true);
        // The sum is taken in 64 bits so that an offset near INT32_MAX cannot wrap past the check.
        if (int64_t(at) + 4 + operand > m_size) return !(m_decodeFailed = true);
        at += 4 + operand;
    }
    // The map has one entry per code word plus one for the end offset. The handler list has one
    // slot past the last instruction, which stays the closing null entry that the run loop treats
    // as its resume point.
    auto* map = static_cast<int32_t*>(MemoryManager::Alloc(sizeof(int32_t) * (size_t(m_size) / 4 + 1), __FILE__, __LINE__, false));
    auto* handlers = static_cast<VMHandler*>(MemoryManager::Alloc(sizeof(VMHandler) * (size_t(count) + 1), __FILE__, __LINE__, true));
    if (!map || !handlers) {
        MemoryManager::Free(map);
        MemoryManager::Free(handlers);
        return !(m_decodeFailed = true);
    }
    // -1 marks the words that are operands rather than instruction starts; the end offset maps to
    // count, so a branch to the very end is valid.
    for (int32_t i = 0; i <= m_size / 4; ++i) map[i] = -1;
    map[m_size / 4] = count;
    int32_t i = 0;
    for (int32_t at = 0; at < m_size; ++i) {
        const uint32_t word = WordAt(m_code, at);
        // Every instruction start maps to its index in the handler list, which is what Branch and
        // EnterCode read.
        map[at / 4] = i;
        handlers[i] = Select(word, m_code + at + 4);
        at += 4 + ((word & 0x40000000u) ? kDecodeOperandSize[(word >> 16) & 0xF] : 0);
    }
    // Every branch lands on an instruction of the unit or its end.
    bool ok = true;
    for (int32_t at = 0; at < m_size && ok;) {
        const uint32_t word = WordAt(m_code, at);
        const uint32_t opcode = (word >> 24) & 0x1F;
        // Opcode 26 with bit 23 set is the PushEnv form that only raises an error, so its offset
        // bits are not checked.
        if ((word >> 24) != 0xFFu && IsBranch(opcode) && !(opcode == 26 && (word & 0x800000u))) {
            // The low 23 bits are a signed word count relative to the instruction's own start; for
            // example low bits 0x7FFFFF give -1, so the target is at - 4, the previous word.
            const int64_t target = int64_t(at) + 4 * int64_t(int32_t(word << 9) >> 9);
            // A target equal to m_size is accepted because map[m_size / 4] holds count; a target
            // inside an operand maps to -1 and fails.
            ok = target >= 0 && target <= m_size && map[target / 4] >= 0;
        }
        at += 4 + ((word & 0x40000000u) ? kDecodeOperandSize[(word >> 16) & 0xF] : 0);
    }
    if (!ok) {
        MemoryManager::Free(map);
        MemoryManager::Free(handlers);
        return !(m_decodeFailed = true);
    }
    m_map = map;
    m_handlers = handlers;
    m_count = count;
    return true;
}

// ---- source lines -------------------------------------------------------------------------

const SVMLineEntry* VMLineTable_Find(const SVMLineEntry* table, int32_t sizeBytes, int32_t codeOffset) {
    // A null table, or one smaller than a single entry, gives no entry.
    if (!table || sizeBytes < int32_t(sizeof(SVMLineEntry))) return nullptr;
    const int32_t n = sizeBytes / int32_t(sizeof(SVMLineEntry));
    // An offset before the first entry's code belongs to no source line.
    if (codeOffset < table[0].codeOffset) return nullptr;
    int32_t i = 0;
    while (i + 1 < n && table[i + 1].codeOffset <= codeOffset) ++i;
    // The scan assumes entries in ascending codeOffset and returns the last entry starting at or
    // before the offset; for example with entries at 0, 12 and 40, offset 20 gives the entry at
    // 12.
    return &table[i];
}

namespace {

// Decodes one UTF-8 character at p (at most `left` bytes); returns its length.
int32_t Utf8Length(const unsigned char* p, size_t left) {
    // Lead bytes from 0xF0 give 4 bytes, from 0xE0 give 3 and from 0xC0 give 2; ASCII and stray
    // continuation bytes count as one. The result never exceeds `left`, so a truncated sequence at
    // the end stops at the terminator.
    int32_t n = 1;
    if (p[0] >= 0xF0) n = 4;
    else if (p[0] >= 0xE0) n = 3;
    else if (p[0] >= 0xC0) n = 2;
    return size_t(n) <= left ? n : int32_t(left);
}

}  // namespace

// Counts the newlines among the first sourcePosition characters (UTF-8 characters, not bytes) of
// the text. When fileName is given it receives a malloc'd copy of a marker's file name, which the
// caller frees, or null.
int32_t VMLineTable_LineNumber(const SVMLineEntry* entry, const char* text, char** fileName) {
    if (fileName) *fileName = nullptr;
    if (!entry || !text) return -1;
    const size_t length = strlen(text);
    int64_t p = entry->sourcePosition;
    // A position past the end is clamped to the last character; an empty text gives -1 here and
    // returns -1.
    if (p > int64_t(length)) p = int64_t(length) - 1;
    if (p < 0) return -1;
    if (p == 0) return 1;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    size_t at = 0;
    int32_t newlines = 0;
    for (int64_t c = 0; c < p && at < length; ++c) {
        if (s[at] == '\n') {
            // A marker line carries one character before "#line ".
            const char* next = text + at + 1;
            // The length test keeps the compare and the name scan inside the text. Example: a
            // marker reached after 3 newlines whose number is 10 returns 3 + 10 - 1 = 12. atoi
            // skips the whitespace that ends the name before reading the number.
            if (strlen(next) >= 7 && strncmp(next + 1, "#line ", 6) == 0) {
                const char* name = next + 7;
                size_t nameLength = strcspn(name, " \t\r\n");
                const int32_t marked = atoi(name + nameLength);
                if (fileName) {
                    *fileName = static_cast<char*>(malloc(nameLength + 1));
                    if (*fileName) {
                        memcpy(*fileName, name, nameLength);
                        (*fileName)[nameLength] = 0;
                    }
                }
                return newlines + marked - 1;
            }
            ++newlines;
        }
        at += size_t(Utf8Length(s + at, length - at));
    }
    return newlines + 1;
}

// Returns a static buffer of up to 254 bytes that each call overwrites, so a caller must copy the
// text before calling again. A long line is cut at the byte limit, possibly inside a multi-byte
// character.
const char* VMLineTable_LineText(const SVMLineEntry* entry, const char* text) {
    static char s_line[255];
    if (!entry || !text) return "<unknown source line>";
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    const size_t length = strlen(text);
    // Limit by characters.
    int64_t characters = 0;
    for (size_t at = 0; at < length; at += size_t(Utf8Length(s + at, length - at))) ++characters;
    int64_t p = entry->sourcePosition;
    // Clamping to the last character means an empty text gives p = -1, the walk does nothing and
    // the result is an empty line.
    if (p > characters - 1) p = characters - 1;
    size_t at = 0, lineStart = 0;
    for (int64_t c = 0; c < p && at < length; ++c) {
        // lineStart follows the last newline among the first p characters, so the copy below
        // starts at the line holding the position.
        if (s[at] == '\n') lineStart = at + 1;
        at += size_t(Utf8Length(s + at, length - at));
    }
    size_t n = 0;
    for (size_t k = lineStart; k < length && text[k] != '\n' && n + 1 < sizeof s_line; ++k) s_line[n++] = text[k];
    s_line[n] = 0;
    return s_line;
}
