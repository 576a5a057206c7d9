// Stack access of the interpreter's handlers (Code area only). Entries may sit
// at any 4-byte boundary, so every read and write goes through memcpy; every
// entry written records its type in the tag byte of its first word.
#pragma once
#include <cstring>

#include "Code/Code_VM.h"

namespace vm {

template <class T>
inline T Ld(const uint8_t* p) {
    T v;
    memcpy(&v, p, sizeof v);
    return v;
}
template <class T>
inline void St(uint8_t* p, const T& v) {
    memcpy(static_cast<void*>(p), &v, sizeof v);
}

constexpr uint8_t TAG_NONE = 0;
constexpr uint8_t TAG_RECORD = 0x80;

inline void Tag(SVMFrame* f, const uint8_t* p, uint32_t type) { f->tags[(p - f->stack) >> 2] = uint8_t(type + 1); }
inline uint8_t TagAt(const SVMFrame* f, const uint8_t* p) { return f->tags[(p - f->stack) >> 2]; }

constexpr uint8_t TAG_ENV = 0x82;       // one 8-byte word of a with-record
constexpr uint8_t TAG_ENV_LIST = 0x83;  // a with-record's marker whose list is at +16

// A level pops down to its call record (the root record at depth 0).
inline bool CanPop(const SVMFrame* f, const uint8_t* sp, int32_t w) { return w <= f->callRecord - sp; }

// Entry classes: 8-byte number, 4-byte number, value, string; 0 for anything
// else. A pop must find an entry of its type's class: bytecode cannot make a
// number pass for a string or a value.
extern const uint8_t g_VMTagClass[256];
extern const uint8_t g_VMTypeClass[16];
inline bool CanPopT(const SVMFrame* f, const uint8_t* sp, uint32_t type) {
    const int32_t w = g_VMTypeWidth[type];
    if (w == 0) return true;
    return w <= f->callRecord - sp && g_VMTagClass[f->tags[(sp - f->stack) >> 2]] == g_VMTypeClass[type];
}
// n whole values from sp (call arguments).
inline bool CanPopValues(const SVMFrame* f, const uint8_t* sp, int32_t n) {
    if (int64_t(n) * 16 > f->callRecord - sp) return false;
    for (int32_t i = 0; i < n; ++i)
        if (f->tags[(sp - f->stack) / 4 + 4 * i] != VM_VARIABLE + 1) return false;
    return true;
}
// True when [p, p + bytes) is made of whole typed entries (no records).
bool WholeEntries(const SVMFrame* f, const uint8_t* p, int32_t bytes);
inline bool CanPush(const SVMFrame* f, const uint8_t* sp, int32_t w) { return w <= sp - f->stack; }

// Report and stop; they return sp so a handler can `return Underflow(...)`.
uint8_t* Underflow(SVMFrame* f, uint8_t* sp);
uint8_t* Overflow(SVMFrame* f, uint8_t* sp);

// Aligned scratch holding a value's 16 bytes; no constructor or destructor runs.
struct RawValue {
    alignas(8) uint8_t bytes[16];
    SValue& v() { return *reinterpret_cast<SValue*>(bytes); }
    void Load(const uint8_t* p) { memcpy(bytes, p, 16); }
    void Store(uint8_t* p) const { memcpy(static_cast<void*>(p), bytes, 16); }
    void Set(double real, uint32_t kind) {
        memcpy(bytes, &real, 8);
        const uint32_t flags = 0;
        memcpy(bytes + 8, &flags, 4);
        memcpy(bytes + 12, &kind, 4);
    }
};

// Releases the value stored at p (strings, arrays, owned pointers).
inline void ReleaseValueAt(uint8_t* p) {
    RawValue raw;
    raw.Load(p);
    if (raw.v().NeedsFree()) raw.v().Free();
    raw.Set(0.0, VALUE_UNDEFINED);
    raw.Store(p);
}

inline uint8_t* PushValueRaw(SVMFrame* f, uint8_t* sp, const RawValue& raw) {
    sp -= 16;
    raw.Store(sp);
    Tag(f, sp, VM_VARIABLE);
    return sp;
}
inline uint8_t* PushReal16(SVMFrame* f, uint8_t* sp, double d, uint32_t kind = VALUE_REAL) {
    RawValue raw;
    raw.Set(d, kind);
    return PushValueRaw(f, sp, raw);
}
template <class T>
inline uint8_t* PushRaw(SVMFrame* f, uint8_t* sp, const T& v, uint32_t type) {
    sp -= sizeof(T);
    St(sp, v);
    Tag(f, sp, type);
    return sp;
}

// Copies a variable's value onto the stack as a counted copy.
uint8_t* PushCopy(SVMFrame* f, uint8_t* sp, const SValue& source);

// Takes an entry of the type off the stack as a language value (numbers real,
// Bool entries bool, strings string values, code 9 undefined, other codes
// unset); the value owns what the entry held. False on a wrong entry.
bool PopAsValue(SVMFrame* f, uint8_t*& sp, uint32_t type, RawValue& out, bool& inVariable);

// Releases whatever entries lie in [sp, end) by their tags.
void ReleaseRange(SVMFrame* f, uint8_t* sp, uint8_t* end);

// Truncations of a real toward zero, saturating, NaN giving 0.
int64_t RealToI64(double d);
int32_t RealToI32(double d);

}  // namespace vm
