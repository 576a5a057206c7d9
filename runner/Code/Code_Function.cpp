// The built-in function table, the temporary text arena and the typed argument
// getters.
#include "Code/Code_Function.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"
#include "Code/Code_NumberText.h"
#include "Code/Code_Error.h"
#include "Code/Code_Main.h"
#include "Extension/Extension_Main.h"
#include "Platform/MemoryManager.h"
#include "Script/Script_Main.h"

// g_pCurrentBuiltin must point into the current table, since CurrentName finds its index by
// subtracting g_pFunctions from it.
SFunctionEntry* g_pFunctions = nullptr;
int32_t g_FunctionCount = 0;
int32_t g_FunctionCapacity = 0;
SFunctionEntry* g_pCurrentBuiltin = nullptr;

namespace {
constexpr int32_t kTableGrowth = 500;

// Names longer than an entry holds (a few platform built-ins reach 64
// characters): kept whole here by entry index, so they are found by their full
// name while the entry keeps its fixed layout with the name cut.
std::unordered_map<int32_t, std::string>& LongNames() {
    // The map is a function-local static, so it exists on first use whatever the order in which
    // globals start up.
    static std::unordered_map<int32_t, std::string> names;
    return names;
}

const char* EntryName(int32_t index) {
    // The empty check skips hashing in the usual case where no registered name was too long.
    if (!LongNames().empty()) {
        const auto found = LongNames().find(index);
        if (found != LongNames().end()) return found->second.c_str();
    }
    return g_pFunctions[index].name;
}
}  // namespace

// ---- the table ------------------------------------------------------------------

void Code_RegisterBuiltin(const char* name, BuiltinRoutine routine, int argumentCount) {
    // The table grows in steps of 500 entries; if growth fails the built-in is simply not
    // registered.
    if (g_FunctionCount >= g_FunctionCapacity) {
        const int32_t capacity = g_FunctionCapacity + kTableGrowth;
        void* grown = MemoryManager::ReAlloc(g_pFunctions, sizeof(SFunctionEntry) * static_cast<size_t>(capacity),
                                             __FILE__, __LINE__);
        if (!grown) return;
        g_pFunctions = static_cast<SFunctionEntry*>(grown);
        g_FunctionCapacity = capacity;
    }
    SFunctionEntry& entry = g_pFunctions[g_FunctionCount++];
    // The entry is zeroed and at most its size minus one is copied, so the name is always
    // terminated; a name of exactly that length still fits, and only longer names are also kept
    // whole in LongNames under their index.
    memset(entry.name, 0, sizeof entry.name);
    if (name) strncpy(entry.name, name, sizeof entry.name - 1);
    if (name && strlen(name) >= sizeof entry.name) LongNames()[g_FunctionCount - 1] = name;
    entry.routine = routine;
    entry.argumentCount = argumentCount;
    entry.reserved = -1;
}

void Function_Replace(const char* name, BuiltinRoutine routine) {
    if (!name) return;
    // Only the first entry with that full name is changed; an unknown name changes nothing.
    for (int32_t i = 0; i < g_FunctionCount; ++i) {
        if (strcmp(EntryName(i), name) == 0) {
            g_pFunctions[i].routine = routine;
            return;
        }
    }
}

bool Function_Find(const char* name, int* index) {
    *index = -1;
    if (!name || !*name) return false;
    // Scripts are searched first, then extensions, then script_execute when the code is not
    // compiled, then built-ins, so a script named like a built-in hides it. Each kind is told
    // apart by its base offset.
    const int script = Script_Find(name);
    if (script >= 0) {
        *index = FUNCTION_SCRIPT_BASE + script;
        return true;
    }
    const int extension = Extension_Find(name);
    if (extension >= 0) {
        *index = FUNCTION_EXTENSION_BASE + extension;
        return true;
    }
    if (!Code_IsCompiled() && strcmp(name, "script_execute") == 0) {
        *index = FUNCTION_SCRIPT_EXECUTE;
        return true;
    }
    // The whole name, or the name as the entry holds it (cut at 63 characters).
    for (int32_t i = 0; i < g_FunctionCount; ++i) {
        // Comparing both forms lets a long built-in be found by its full name as well as by the 63
        // characters its entry holds.
        if (strcmp(g_pFunctions[i].name, name) == 0 || strcmp(EntryName(i), name) == 0) {
            *index = i;
            return true;
        }
    }
    return false;
}

void Function_GetInfo(int index, const char** name, BuiltinRoutine* routine, int* argumentCount) {
    // An out-of-range index leaves all three outputs untouched, so callers must preset them.
    if (index < 0 || index >= g_FunctionCount) return;
    const SFunctionEntry& entry = g_pFunctions[index];
    *name = EntryName(index);
    *routine = entry.routine;
    *argumentCount = entry.argumentCount;
}

void Function_Free() {
    // Only the function table is released here; the temporary text arena is not.
    MemoryManager::Free(g_pFunctions);
    g_pFunctions = nullptr;
    g_FunctionCount = 0;
    g_FunctionCapacity = 0;
    LongNames().clear();
}

// ---- temporary text arena -------------------------------------------------------
// A chain of blocks, newest first. Growing adds a block instead of moving the
// old one, so every text handed out stays valid until the reset, which keeps
// only the newest (largest) block.

namespace {

struct SArenaBlock {
    SArenaBlock* older;
    size_t capacity;
    size_t used;
    // A block's text bytes follow its header in the same allocation, so Data() is the first byte
    // past the header.
    char* Data() { return reinterpret_cast<char*>(this + 1); }
};

SArenaBlock* s_arena = nullptr;

constexpr size_t kArenaMinimum = 256;

}  // namespace

char* TempString_Alloc(size_t n) {
    SArenaBlock* block = s_arena;
    // A new block is 1.5 times the larger of the current block's capacity and n, at least 256: a
    // first request of 10 gets 256; a full 256-byte block then asked for 100 gets 384; a request
    // of 1000 gets 1500.
    if (!block || block->capacity - block->used < n) {
        const size_t base = block && block->capacity > n ? block->capacity : n;
        size_t capacity = base + base / 2;
        if (capacity < n) capacity = n;  // overflow of the growth
        if (capacity < kArenaMinimum) capacity = kArenaMinimum;
        // Refuses sizes where header plus capacity would overflow size_t.
        if (capacity > SIZE_MAX - sizeof(SArenaBlock)) return nullptr;
        auto* fresh = static_cast<SArenaBlock*>(MemoryManager::Alloc(sizeof(SArenaBlock) + capacity, __FILE__,
                                                                       __LINE__, false));
        if (!fresh) return nullptr;
        // The older block is chained rather than freed, so texts already handed out stay where
        // they are; room left in it is not used again.
        fresh->older = block;
        fresh->capacity = capacity;
        fresh->used = 0;
        s_arena = block = fresh;
    }
    // Texts are packed back to back with no alignment and no terminator added; the caller writes
    // its own.
    char* text = block->Data() + block->used;
    block->used += n;
    return text;
}

namespace {
// The last n bytes of the newest text go back to the arena (its writer needed less).
void TempString_GiveBack(size_t n) {
    // Only the newest block is rewound, so it undoes just the latest allocation; a count larger
    // than what is used is ignored.
    if (s_arena && n <= s_arena->used) s_arena->used -= n;
}
}  // namespace

// After the reset every text handed out earlier is invalid: older blocks are freed and the kept
// block is written over from its start.
void TempString_Reset() {
    if (!s_arena) return;
    SArenaBlock* older = s_arena->older;
    while (older) {
        SArenaBlock* next = older->older;
        MemoryManager::Free(older);
        older = next;
    }
    s_arena->older = nullptr;
    s_arena->used = 0;
}

// ---- argument getters -----------------------------------------------------------

namespace {

const char* CurrentName() {
    return g_pCurrentBuiltin ? EntryName(int32_t(g_pCurrentBuiltin - g_pFunctions)) : "<undefined>";
}

void WrongKind(const SValue& value, int index, const char* expecting) {
    // The argument number in the message is one-based.
    VM_Error("%s argument %d incorrect type (%s) expecting %s", CurrentName(), index + 1, value.KindName(),
             expecting);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

double NotANumber() {
    const uint64_t bits = 0x7FFFFFFFFFFFFFFFull;
    double d;
    memcpy(&d, &bits, sizeof d);
    return d;
}

// The number a text reads as under the object runtime's rules: white space
// trimmed; "0x" hexadecimal; "Infinity" with an optional sign; a decimal number
// with nothing after it; the empty text is 0; anything else NaN.
double TextToNumber(const char* text) {
    // Worked cases: "  0x1F " reads 31, "-Infinity" reads minus infinity, "" reads 0, and "0x",
    // "1e" and "." read NaN. The hex form takes no sign, so "-0x10" fails the decimal grammar at
    // 'x'.
    const char* p = text;
    while (IsSpace(*p)) ++p;
    const char* end = p + strlen(p);
    while (end > p && IsSpace(end[-1])) --end;
    const size_t n = static_cast<size_t>(end - p);
    if (n == 0) return 0.0;

    if (n > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        double v = 0.0;
        for (const char* q = p + 2; q < end; ++q) {
            int digit;
            if (*q >= '0' && *q <= '9') digit = *q - '0';
            else if (*q >= 'a' && *q <= 'f') digit = *q - 'a' + 10;
            else if (*q >= 'A' && *q <= 'F') digit = *q - 'A' + 10;
            else return NotANumber();
            v = v * 16.0 + digit;
        }
        return v;
    }

    const char* q = p;
    bool negative = false;
    if (*q == '+' || *q == '-') negative = *q++ == '-';
    // "Infinity" must match exactly, case included, with nothing else around it but the trimmed
    // white space.
    if (static_cast<size_t>(end - q) == 8 && memcmp(q, "Infinity", 8) == 0) return negative ? -INFINITY : INFINITY;

    // Decimal grammar: digits [. digits] | . digits, then an optional exponent.
    bool mantissa = false;
    while (q < end && IsDigit(*q)) ++q, mantissa = true;
    if (q < end && *q == '.') {
        ++q;
        while (q < end && IsDigit(*q)) ++q, mantissa = true;
    }
    if (!mantissa) return NotANumber();
    if (q < end && (*q == 'e' || *q == 'E')) {
        ++q;
        if (q < end && (*q == '+' || *q == '-')) ++q;
        if (q >= end || !IsDigit(*q)) return NotANumber();
        while (q < end && IsDigit(*q)) ++q;
    }
    if (q != end) return NotANumber();
    double d = 0.0;
    // The grammar check above has already accepted every character from p to end, sign included.
    Text_ToReal(p, &d);  // stops at the trailing white space
    return d;
}

const char* StringText(const SValue& value) {
    return (value.pString && value.pString->text) ? value.pString->text : "";
}

// Strings that start with an ASCII digit and objects read as numbers; every
// other string is a wrong kind for the numeric getters.
bool ConvertsToNumber(const SValue& value) {
    // A string starting with a sign, a point or white space, such as "-5" or " 3", is a wrong kind
    // here, while "12abc" passes and later reads as NaN.
    if (value.Kind() == VALUE_OBJECT) return true;
    return value.Kind() == VALUE_STRING && IsDigit(StringText(value)[0]);
}

// An object has no numeric value while the object model is off: NaN, as the
// object runtime gives for a plain object.
double ToNumber(const SValue& value) {
    return value.Kind() == VALUE_STRING ? TextToNumber(StringText(value)) : NotANumber();
}

int32_t RealToInt32Bits(double d) {
    // Truncates to 64 bits and keeps the low 32, so 4294967297.0 gives 1 and 2147483648.0 gives
    // -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(Real_TruncToInt64(d))));
}

uint32_t RealToUint32(double d) {
    // NaN gives 0, values at or above 4294967295 clamp to 0xFFFFFFFF, and a negative value keeps
    // the bit pattern of its 32-bit truncation, so -1.0 gives 0xFFFFFFFF.
    if (!(d == d)) return 0;
    if (d >= 0.0) return d >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(d);
    return static_cast<uint32_t>(Real_TruncToInt32(d));
}

double NumericReal(const SValue* args, int index, const char* expecting) {
    const SValue& v = args[index];
    switch (v.Kind()) {
        case VALUE_REAL:
        // A bool keeps its value in the real field.
        case VALUE_BOOL: return v.real;
        case VALUE_INT32: return static_cast<double>(v.v32);
        case VALUE_INT64: return static_cast<double>(v.v64);
        default:
            if (ConvertsToNumber(v)) return ToNumber(v);
            // VM_Error returns at once while errors are suppressed, so the getter still needs a
            // value to give back: 0.0.
            WrongKind(v, index, expecting);
            return 0.0;
    }
}

}  // namespace

bool KLGB(const SValue* args, int index) {
    const SValue& v = args[index];
    switch (v.Kind()) {
        // A real counts as true only above 0.5, so 0.5 is false and 0.6 true, while a bool is true
        // when non-zero.
        case VALUE_REAL: return v.real > 0.5;
        case VALUE_BOOL: return v.real != 0.0;
        case VALUE_INT32: return v.v32 > 0;
        case VALUE_INT64: return v.v64 > 0;
        case VALUE_UNDEFINED: return false;
        default:
            WrongKind(v, index, "a Number (KLGB)");
            return false;
    }
}

int32_t KLGI32(const SValue* args, int index) {
    const SValue& v = args[index];
    switch (v.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: return RealToInt32Bits(v.real);
        case VALUE_INT32: return v.v32;
        // A 64-bit integer keeps only its low 32 bits.
        case VALUE_INT64: return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v.v64)));
        default: break;
    }
    if (!ConvertsToNumber(v)) {
        WrongKind(v, index, "a Number (KLGI32)");
        return 0;
    }
    const double d = ToNumber(v);
    // An object always converts to NaN here, so an object argument always raises this error.
    if (std::isnan(d)) {
        if (v.Kind() == VALUE_STRING)
            VM_Error("%s argument %d unable to convert to integer from provided string (%s), result is nan",
                     CurrentName(), index + 1, StringText(v));
        else
            VM_Error("%s argument %d unable to convert to integer, result is nan", CurrentName(), index + 1);
        return 0;
    }
    return RealToInt32Bits(d);
}

uint32_t KLGU32(const SValue* args, int index) {
    const SValue& v = args[index];
    switch (v.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: return RealToUint32(v.real);
        case VALUE_INT32: return static_cast<uint32_t>(v.v32);
        case VALUE_INT64: return static_cast<uint32_t>(static_cast<uint64_t>(v.v64));
        default: break;
    }
    if (!ConvertsToNumber(v)) {
        WrongKind(v, index, "a Number (KLGU32)");
        return 0;
    }
    // Unlike KLGI32, a NaN from a string gives 0 without an error.
    return RealToUint32(ToNumber(v));
}

int64_t KLGI64(const SValue* args, int index) {
    const SValue& v = args[index];
    switch (v.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: return Real_TruncToInt64(v.real);
        case VALUE_INT32: return v.v32;
        case VALUE_INT64: return v.v64;
        default: break;
    }
    if (!ConvertsToNumber(v)) {
        WrongKind(v, index, "a Number");
        return 0;
    }
    return Real_TruncToInt64(ToNumber(v));
}

double KLGR(const SValue* args, int index) { return NumericReal(args, index, "a Number (KLGR)"); }

float KLGF(const SValue* args, int index) {
    return static_cast<float>(NumericReal(args, index, "a Number (KLGF)"));
}

void* KLGPtr(const SValue* args, int index) {
    const SValue& v = args[index];
    // Only a pointer value is accepted; numbers are a wrong kind here.
    if (v.Kind() == VALUE_PTR) return v.ptr;
    WrongKind(v, index, "a Pointer");
    return nullptr;
}

int64_t KLGPtrOrInt(const SValue* args, int index) {
    const SValue& v = args[index];
    switch (v.Kind()) {
        case VALUE_REAL: return Real_TruncToInt64(v.real);
        case VALUE_PTR:
        case VALUE_INT64: return v.v64;
        case VALUE_INT32: return v.v32;
        default:
            WrongKind(v, index, "a Number or Pointer");
            // A wrong kind answers -1 rather than 0.
            return -1;
    }
}

const char* KLGS(const SValue* args, int index) {
    const SValue& v = args[index];
    switch (v.Kind()) {
        // The string's own text is returned, so it lives as long as the value.
        case VALUE_STRING: return StringText(v);
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL: {
            // Written straight into the arena, which takes back the room the
            // text did not need: no block of its own, no copy.
            char* text = TempString_Alloc(kNumberTextMax);
            if (!text) return "";
            const int n = Value_NumberText(v, text);
            TempString_GiveBack(kNumberTextMax - (static_cast<size_t>(n) + 1));
            return text;
        }
        case VALUE_OBJECT: {
            // AppendText may grow the 16-byte scratch through position and capacity; the arena
            // copy takes capacity bytes, which leaves room for the position characters and the
            // terminator.
            char* scratch = static_cast<char*>(Code_Alloc(16));
            int position = 0;
            int capacity = scratch ? 16 : 0;
            if (scratch) scratch[0] = '\0';
            v.AppendText(scratch, position, capacity);
            if (!scratch) return "";
            char* text = TempString_Alloc(static_cast<size_t>(capacity));
            if (text) memcpy(text, scratch, static_cast<size_t>(position) + 1);
            Code_Free(scratch);
            return text ? text : "";
        }
        default:
            WrongKind(v, index, "a String (KLGS)");
            return "";
    }
}
