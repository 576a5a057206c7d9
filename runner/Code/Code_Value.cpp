// SValue lifetime, copy and assignment, and the operator family that compiled
// scripts call in place of script operators.
#include "Code/Code_Value.h"

#include <cstring>

#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_GC.h"
#include "Code/Code_Object.h"
#include "Platform/Mutex.h"

// ---- lifetime -----------------------------------------------------------------

void SValue::Free() {
    // Only the payload of the current kind is released. The kind word and flags stay as they were,
    // apart from the owned bit, so the caller either overwrites the whole value next (SetPointer,
    // AssignShared) or sets a new kind itself (the string cases of -=, /= and Step). Reals, ints,
    // bools and the other kinds hold nothing to release.
    switch (Kind()) {
        case VALUE_STRING:
            if (pString) pString->Release();
            // Cleared so that a second Free on the same value releases nothing.
            pString = nullptr;
            break;
        case VALUE_ARRAY:
            if (pArray) {
                // The lock is held across the decrement, the owner check and the destroy, so these
                // three steps happen as one for every holder of the runtime lock.
                MutexLock lock(Code_RuntimeLock());
                SRefArray* array = pArray;
                // before is the count prior to this release. A count of 1 drops to 0 and the array
                // is destroyed; a count of 3 drops to 2 and the array stays.
                int32_t before = array->refCount--;
                // If this value was recorded as the array's owner, the record is cleared so the
                // array never names a value that no longer holds it.
                if (array->owner == this) array->owner = nullptr;
                if (before <= 1) Array_Destroy(array);
            }
            // Cleared also when others still hold the array: this value's
            // reference is gone, a second release must not drop another.
            pArray = nullptr;
            break;
        case VALUE_PTR:
            if ((flags & VALUE_FLAG_OWNED) && ptr) {
                // Only an owned pointer is deleted, as an IValueOwned. A borrowed pointer is left
                // to whoever owns it.
                delete static_cast<IValueOwned*>(ptr);
                // The pointee is gone: a second release must not delete it again.
                flags &= ~VALUE_FLAG_OWNED;
            }
            break;
        default:
            break;
    }
}

// Nothing this value held is released first, so this value must hold nothing that needs freeing
// when this is called. The whole kind word is copied, marker bits included, while the switch uses
// Kind().
void SValue::CopyShared(const SValue& other) {
    flags = other.flags;
    kind = other.kind;
    switch (other.Kind()) {
        case VALUE_REAL:
        case VALUE_INT64:
        case VALUE_BOOL:
        case VALUE_ITERATOR:
            // These kinds keep their payload in the 64-bit word, so a real is copied bit for bit
            // through v64.
            v64 = other.v64;
            break;
        case VALUE_PTR:
            v64 = other.v64;
            // One owner per pointee: a copy borrows it, else both copies would
            // delete it.
            flags &= ~VALUE_FLAG_OWNED;
            break;
        case VALUE_STRING:
            pString = other.pString;
            // The string record is shared, not duplicated: both values now count toward its
            // refCount.
            if (pString) ++pString->refCount;
            break;
        case VALUE_ARRAY:
            pArray = other.pArray;
            if (pArray) {
                ++pArray->refCount;
                // When the array has no owner yet, the source value becomes the owner, not this
                // copy.
                if (!pArray->owner) pArray->owner = &other;
            }
            break;
        case VALUE_OBJECT:
            pObj = other.pObj;
            // The shared object is reported to the collector through the write barrier for the
            // current owner.
            if (pObj) GC_WriteBarrier(GC_CurrentOwner(), pObj);
            break;
        case VALUE_INT32:
            // Only the low 32-bit word is written; the rest of this value's payload word is left
            // as it was.
            v32 = other.v32;
            break;
        default:
            // vec3, undefined, vec4, vec44, accessor, null and unknown kinds
            // carry no payload.
            break;
    }
}

SValue& SValue::AssignShared(const SValue& other) {
    // Without this check, an owned pointer would be deleted by Free and then copied back into this
    // value.
    if (this == &other) return *this;
    // The source may be kept alive only by this value (an element of the array
    // this value holds, or its string). Its words are taken now and its record
    // gains the reference this value will hold before the old payload goes.
    const uint64_t payload = static_cast<uint64_t>(other.v64);
    const uint32_t otherFlags = other.flags;
    const uint32_t otherKindWord = other.kind;
    const uint32_t otherKind = other.Kind();
    if (otherKind == VALUE_STRING && other.pString) ++other.pString->refCount;
    // Example: assigning an element of the one array this value holds, with refCount 1. The count
    // rises to 2 here, Free drops it to 1, and the array survives.
    if (otherKind == VALUE_ARRAY && other.pArray) ++other.pArray->refCount;

    // The old payload is released only after the source's words are captured and its reference is
    // secured.
    if (NeedsFree()) Free();

    flags = otherFlags;
    kind = otherKindWord;
    switch (otherKind) {
        case VALUE_REAL:
        case VALUE_INT64:
        case VALUE_BOOL:
        case VALUE_ITERATOR:
        case VALUE_STRING:
            // A string needs no increment here: its reference was taken before Free.
            v64 = static_cast<int64_t>(payload);
            break;
        case VALUE_PTR:
            v64 = static_cast<int64_t>(payload);
            // The assigned copy only borrows the pointer; the source keeps ownership.
            flags &= ~VALUE_FLAG_OWNED;
            break;
        case VALUE_ARRAY:
            v64 = static_cast<int64_t>(payload);
            // An array nobody owns stays without a writing owner: the source may
            // be gone by now, and this value only shares it.
            if (pArray && !pArray->owner) pArray->owner = &g_ArrayDetachedOwner;
            break;
        case VALUE_OBJECT:
            v64 = static_cast<int64_t>(payload);
            // As in CopyShared, the collector is told of the new reference to the object.
            if (pObj) GC_WriteBarrier(GC_CurrentOwner(), pObj);
            break;
        case VALUE_INT32:
            // An int32 takes only the low 32 bits of the captured payload.
            v32 = static_cast<int32_t>(payload);
            break;
        default:
            break;
    }
    return *this;
}

SValue& SValue::operator=(const char* text) {
    SetString(text);
    return *this;
}

const char* SValue::KindName() const {
    switch (Kind()) {
        case VALUE_REAL: return "number";
        case VALUE_STRING: return "string";
        case VALUE_ARRAY: return "array";
        case VALUE_PTR: return "ptr";
        case VALUE_VEC3: return "vec3";
        case VALUE_UNDEFINED: return "undefined";
        // An object reports "method" when it is a function object, and "object" otherwise.
        case VALUE_OBJECT: return (pObj && JS_IsFunctionObject(pObj)) ? "method" : "object";
        case VALUE_INT32: return "int32";
        case VALUE_VEC4: return "vec4";
        case VALUE_VEC44: return "vec44";
        case VALUE_INT64: return "int64";
        case VALUE_ACCESSOR: return "accessor";
        case VALUE_NULL: return "null";
        case VALUE_BOOL: return "bool";
        case VALUE_ITERATOR: return "iterator";
        default: return "unknown";
    }
}

SValue SValue::String(const char* text) {
    SValue v;
    // The text is stored through InitString on a fresh value, so there is no earlier payload to
    // release.
    v.InitString(text);
    return v;
}

void SValue::SetPointer(void* p, bool owned) {
    // The old payload goes first, so an owned pointer held before is deleted.
    if (NeedsFree()) Free();
    ptr = p;
    // flags are replaced as a whole, so every other flag is cleared. With owned set, Free will
    // later delete p.
    flags = owned ? VALUE_FLAG_OWNED : 0;
    kind = VALUE_PTR;
}

// ---- operator errors ---------------------------------------------------------------

STextBuffer::~STextBuffer() { Code_Free(text); }

void STextBuffer::Reserve(int32_t n) {
    // Room is needed for n more characters plus the terminator.
    if (capacity - length - 1 >= n) return;
    // Growth is half again the capacity, but never less than half again the needed length.
    // Example: capacity 16, length 15, n 4 gives grown 24, least 28, so 28.
    int32_t grown = (capacity ? capacity : n) * 3 / 2;
    int32_t least = (n + length) * 3 / 2;
    if (grown < least) grown = least;
    // Keeps small requests big enough. Example: an empty buffer with n 1 gives grown 1 and least
    // 1, and this raises it to 2.
    if (grown < n + length + 1) grown = n + length + 1;
    char* bigger = static_cast<char*>(Code_Alloc(static_cast<size_t>(grown)));
    // On allocation failure the buffer is left as it was; Append then sees too little room and
    // drops the text.
    if (!bigger) return;
    if (text) memcpy(bigger, text, static_cast<size_t>(length));
    // The copy is always terminated, so even a buffer that held nothing yields "".
    bigger[length] = '\0';
    Code_Free(text);
    text = bigger;
    capacity = grown;
}

void STextBuffer::Append(const char* s) {
    if (!s) return;
    // The length is measured with strlen, so text past an embedded NUL is not appended.
    int32_t n = static_cast<int32_t>(strlen(s));
    Reserve(n);
    // Reserve may have failed, so the room is checked again before copying.
    if (capacity - length - 1 < n) return;
    // n + 1 bytes are copied so the terminator comes along and the buffer stays a C string.
    memcpy(text + length, s, static_cast<size_t>(n) + 1);
    length += n;
}

void STextBuffer::AppendValue(const SValue& value) {
    // Undefined is reported as its own VM error and nothing is appended.
    if (value.Kind() == VALUE_UNDEFINED) {
        VM_Error("unable to add undefined to a string");
        return;
    }
    int capacity256 = 256;
    int position = 0;
    // The value is rendered into a 256-byte scratch block that starts empty, then appended; the
    // block is freed on every path after allocation. If allocation fails, nothing is appended.
    char* scratch = static_cast<char*>(Code_Alloc(static_cast<size_t>(capacity256)));
    if (!scratch) return;
    scratch[0] = '\0';
    value.AppendText(scratch, position, capacity256);
    Append(scratch);
    Code_Free(scratch);
}

namespace {

// An operand's text for the operator error: undefined and unset operands are
// named, not converted (converting them raises errors of their own that would
// hide the operator's).
void AppendOperand(STextBuffer& buffer, const SValue& value) {
    switch (value.Kind()) {
        case VALUE_UNDEFINED: buffer.Append("undefined"); break;
        case VALUE_UNSET: buffer.Append("unset"); break;
        default: buffer.AppendValue(value); break;
    }
}

}  // namespace

void ReportInvalidOperands(const char* op, const SValue& lhs, const SValue& rhs) {
    STextBuffer left;
    STextBuffer right;
    AppendOperand(left, lhs);
    AppendOperand(right, rhs);
    // Each operand is rendered into its own buffer, and the message carries both texts plus the
    // numeric Kind() of each.
    VM_Error("invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)", op, left.Text(), static_cast<int>(lhs.Kind()),
             right.Text(), static_cast<int>(rhs.Kind()));
}

// ---- the operator family --------------------------------------------------------

namespace {

// Integer arithmetic wraps in two's complement.
inline int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
// The sum is taken in unsigned arithmetic so overflow wraps instead of being undefined. Example:
// Add32(INT32_MAX, 1) gives INT32_MIN. The Sub, Mul and 64-bit forms below follow the same rule.
inline int32_t Add32(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t Sub32(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
inline int32_t Mul32(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
inline int64_t Add64(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }
inline int64_t Sub64(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b)); }
inline int64_t Mul64(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)); }
// Truncating quotients; a divisor of 0 gives 0 and -1 the wrapped negation.
inline int32_t Div32(int32_t a, int32_t b) {
    if (b == 0) return 0;
    // -1 is handled apart because INT32_MIN / -1 overflows. Sub32(0, INT32_MIN) wraps back to
    // INT32_MIN.
    if (b == -1) return Sub32(0, a);
    // C++ division truncates toward zero: -7 / 2 gives -3.
    return a / b;
}
// Same rules in 64 bits: 0 for a zero divisor, wrapped negation for -1.
inline int64_t Div64(int64_t a, int64_t b) {
    if (b == 0) return 0;
    if (b == -1) return Sub64(0, a);
    return a / b;
}

// The right side as a real: its double when it is a real, else converted.
inline bool RightAsReal(const SValue& rhs, double* out) {
    // A real is read directly; every other kind goes through Value_ConvertToReal. When that
    // returns false, callers leave the left side unchanged.
    if (rhs.Kind() == VALUE_REAL) {
        *out = rhs.real;
        return true;
    }
    return Value_ConvertToReal(rhs, out);
}

// The kind is set to plain VALUE_REAL, dropping any marker bits. Flags are untouched and no
// payload is released, so a string must be freed before this.
inline void BecomeReal(SValue& v, double d) {
    v.real = d;
    v.kind = VALUE_REAL;
}

inline void BecomeInt64(SValue& v, int64_t i) {
    // Like BecomeReal: the payload is overwritten with no release and the kind becomes plain
    // VALUE_INT64.
    v.v64 = i;
    v.kind = VALUE_INT64;
}

// Concatenation of two string values into a new record (missing texts count as
// empty).
SRefString* ConcatRecord(const SValue& a, const SValue& b) {
    // Lengths come from strlen on the texts, not from the records' length fields.
    const char* ta = (a.pString && a.pString->text) ? a.pString->text : "";
    const char* tb = (b.pString && b.pString->text) ? b.pString->text : "";
    size_t la = strlen(ta);
    size_t lb = strlen(tb);
    SRefString* record = new SRefString(nullptr);
    // Example: "ab" and "cde" allocate 6 bytes and give length 5.
    record->text = static_cast<char*>(Code_Alloc(la + lb + 1));
    memcpy(record->text, ta, la);
    // lb + 1 bytes are copied so that b's terminator ends the result.
    memcpy(record->text + la, tb, lb + 1);
    record->length = static_cast<int32_t>(la + lb);
    return record;
}

void ReplaceString(SValue& v, SRefString* record) {
    // The old record is released only after the caller has built the new one from it.
    // ConcatRecord(*this, rhs) runs first, so s += s reads its text before the release.
    if (v.pString) v.pString->Release();
    v.pString = record;
}

}  // namespace

SValue& SValue::operator+=(const SValue& rhs) {
    // A bool is treated as a real: the sum goes into its real word and the kind stays VALUE_BOOL.
    switch (Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: {
            double d;
            // If rhs cannot be converted, this value is left unchanged.
            if (RightAsReal(rhs, &d)) real += d;
            break;
        }
        case VALUE_STRING:
            // Only string plus string concatenates; any other right side is an error and the
            // string is kept.
            if (rhs.Kind() == VALUE_STRING)
                ReplaceString(*this, ConcatRecord(*this, rhs));
            else
                VM_Error("unable to add a number to string");
            break;
        case VALUE_INT32:
            // An int32 plus a real becomes a real: int32 3 += 0.5 gives the real 3.5. Any other
            // right side is converted to int32 and the sum wraps.
            if (rhs.Kind() == VALUE_REAL) {
                BecomeReal(*this, static_cast<double>(v32) + rhs.real);
            } else {
                int32_t i;
                if (Value_ConvertToInt32(rhs, &i)) v32 = Add32(v32, i);
            }
            break;
        case VALUE_INT64:
            // Same for int64: a real right side turns the result into a real, while other kinds
            // are converted and the sum wraps in 64 bits.
            if (rhs.Kind() == VALUE_REAL) {
                BecomeReal(*this, static_cast<double>(v64) + rhs.real);
            } else {
                int64_t i;
                if (Value_ConvertToInt64(rhs, &i)) v64 = Add64(v64, i);
            }
            break;
        default:
            ReportInvalidOperands("+=", *this, rhs);
            break;
    }
    return *this;
}

// The constant forms dispatch on the whole kind word: a container cell carrying
// marker bits takes the error path.
SValue& SValue::operator+=(int rhs) {
    switch (kind) {
        case VALUE_REAL:
        case VALUE_BOOL: real += static_cast<double>(rhs); break;
        case VALUE_INT32: v32 = Add32(v32, rhs); break;
        case VALUE_INT64: v64 = Add64(v64, rhs); break;
        case VALUE_STRING: VM_Error("unable to add a number to string"); break;
        // The constant is wrapped as a real value so the error message can show it.
        default: ReportInvalidOperands("+=", *this, SValue::Real(rhs)); break;
    }
    return *this;
}

SValue& SValue::operator+=(int64_t rhs) {
    switch (kind) {
        case VALUE_REAL:
        case VALUE_BOOL: real += static_cast<double>(rhs); break;
        // The constant is cut to its low 32 bits first: int32 0 += int64 (2^32 + 5) gives 5.
        case VALUE_INT32: v32 = Add32(v32, Wrap32(rhs)); break;
        case VALUE_INT64: v64 = Add64(v64, rhs); break;
        case VALUE_STRING: VM_Error("unable to add a number to string"); break;
        default: ReportInvalidOperands("+=", *this, SValue::Int64(rhs)); break;
    }
    return *this;
}

SValue& SValue::operator+=(double rhs) {
    switch (kind) {
        case VALUE_REAL:
        case VALUE_BOOL: real += rhs; break;
        // The constant's fraction is dropped: int32 5 += 2.7 gives the real 7.
        case VALUE_INT32: BecomeReal(*this, static_cast<double>(Add32(v32, Real_TruncToInt32(rhs)))); break;
        // Unlike the int32 case, the fraction is kept: int64 5 += 2.7 gives the real 7.7.
        case VALUE_INT64: BecomeReal(*this, static_cast<double>(v64) + rhs); break;
        case VALUE_STRING: VM_Error("unable to add a number to string"); break;
        default: ReportInvalidOperands("+=", *this, SValue::Real(rhs)); break;
    }
    return *this;
}

SValue& SValue::operator+=(const char* rhs) {
    // The text is made into a string value so that every branch can use the SValue forms.
    SValue text = SValue::String(rhs);
    switch (kind) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
        // Numeric left sides go through the SValue form, which converts the text to a number
        // instead of concatenating.
        case VALUE_BOOL: *this += text; break;
        case VALUE_STRING: ReplaceString(*this, ConcatRecord(*this, text)); break;
        default: ReportInvalidOperands("+=", *this, text); break;
    }
    return *this;
}

SValue& SValue::operator-=(const SValue& rhs) {
    switch (Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: {
            double d;
            if (RightAsReal(rhs, &d)) real -= d;
            break;
        }
        case VALUE_STRING: {
            double left, d;
            // A string is turned into a real only when both sides convert: "10" -= 4 gives the
            // real 6. If either conversion fails, the string stays.
            if (Value_ConvertToReal(*this, &left) && RightAsReal(rhs, &d)) {
                // The string payload is released before the kind changes, because BecomeReal does
                // not release it.
                Free();
                BecomeReal(*this, left - d);
            }
            break;
        }
        case VALUE_INT32:
            if (rhs.Kind() == VALUE_REAL) {
                BecomeReal(*this, static_cast<double>(v32) - rhs.real);
            } else {
                int32_t i;
                if (Value_ConvertToInt32(rhs, &i)) v32 = Sub32(v32, i);
            }
            break;
        case VALUE_INT64:
            if (rhs.Kind() == VALUE_REAL) {
                BecomeReal(*this, static_cast<double>(v64) - rhs.real);
            } else {
                int64_t i;
                if (Value_ConvertToInt64(rhs, &i)) v64 = Sub64(v64, i);
            }
            break;
        default:
            ReportInvalidOperands("-=", *this, rhs);
            break;
    }
    return *this;
}

SValue& SValue::operator*=(const SValue& rhs) {
    // A number times a string repeats the string.
    if ((kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL) &&
        rhs.Kind() == VALUE_STRING) {
        Code_StringRepeat(this, &rhs);
        return *this;
    }
    switch (Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: {
            double d;
            if (RightAsReal(rhs, &d)) real *= d;
            break;
        }
        case VALUE_INT32:
            // int32 times int64 becomes an int64 with a 64-bit wrapping product: int32 3 * int64 5
            // gives int64 15. int32 times int32 stays int32 and wraps.
            if (rhs.Kind() == VALUE_INT64) {
                BecomeInt64(*this, Mul64(v32, rhs.v64));
            } else if (rhs.Kind() == VALUE_INT32) {
                v32 = Mul32(v32, rhs.v32);
            } else {
                double d;
                if (RightAsReal(rhs, &d)) BecomeReal(*this, static_cast<double>(v32) * d);
            }
            break;
        case VALUE_INT64:
            if (rhs.Kind() == VALUE_INT64) {
                v64 = Mul64(v64, rhs.v64);
            } else if (rhs.Kind() == VALUE_INT32) {
                // int64 times int32 stays int64.
                v64 = Mul64(v64, rhs.v32);
            } else {
                double d;
                if (RightAsReal(rhs, &d)) BecomeReal(*this, static_cast<double>(v64) * d);
            }
            break;
        default:
            ReportInvalidOperands("*=", *this, rhs);
            break;
    }
    return *this;
}

SValue& SValue::operator/=(const SValue& rhs) {
    switch (Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: {
            // A pointer on the right is reported before any conversion is tried.
            if (rhs.Kind() == VALUE_PTR) {
                ReportInvalidOperands("/=", *this, rhs);
                break;
            }
            double d;
            if (RightAsReal(rhs, &d)) real /= d;
            break;
        }
        case VALUE_STRING: {
            double left, d;
            // As in -=: "9" /= 2 gives the real 4.5, and the string stays if either side fails to
            // convert.
            if (Value_ConvertToReal(*this, &left) && RightAsReal(rhs, &d)) {
                Free();
                BecomeReal(*this, left / d);
            }
            break;
        }
        case VALUE_INT32:
            if (rhs.Kind() == VALUE_INT64) {
                // Integer quotients truncate, and a zero divisor gives 0 with no error: int32 7 /
                // int32 2 gives 3, and 7 / 0 gives 0.
                BecomeInt64(*this, Div64(v32, rhs.v64));
            } else if (rhs.Kind() == VALUE_INT32) {
                v32 = Div32(v32, rhs.v32);
            } else {
                double d;
                if (RightAsReal(rhs, &d)) BecomeReal(*this, static_cast<double>(v32) / d);
            }
            break;
        case VALUE_INT64:
            if (rhs.Kind() == VALUE_PTR) {
                ReportInvalidOperands("/=", *this, rhs);
            } else if (rhs.Kind() == VALUE_INT64) {
                v64 = Div64(v64, rhs.v64);
            } else if (rhs.Kind() == VALUE_INT32) {
                v64 = Div64(v64, rhs.v32);
            } else {
                double d;
                if (RightAsReal(rhs, &d)) BecomeReal(*this, static_cast<double>(v64) / d);
            }
            break;
        default:
            ReportInvalidOperands("/=", *this, rhs);
            break;
    }
    return *this;
}

SValue& SValue::operator|=(const SValue& rhs) {
    switch (Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: {
            int64_t i;
            // The real is truncated to int64, the bits are or-ed, and the result is stored back as
            // a double: real 5.9 |= 2 gives 5 | 2 = 7.0. The kind stays real or bool.
            if (Value_ConvertToInt64(rhs, &i)) real = static_cast<double>(Real_TruncToInt64(real) | i);
            break;
        }
        case VALUE_INT32: {
            int32_t i;
            if (Value_ConvertToInt32(rhs, &i)) v32 |= i;
            break;
        }
        case VALUE_INT64: {
            int64_t i;
            if (Value_ConvertToInt64(rhs, &i)) v64 |= i;
            break;
        }
        default:
            ReportInvalidOperands("|=", *this, rhs);
            break;
    }
    return *this;
}

namespace {

// Shared by prefix ++ and --. The value itself is stepped and returned, and kinds follow the +=
// rules: int32 and int64 wrap, bool changes its real word.
SValue& Step(SValue& v, int delta, const char* op) {
    switch (v.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL: v.real += delta; break;
        case VALUE_STRING: {
            double d;
            // A numeric string becomes a real: "4" ++ gives the real 5. If conversion fails, the
            // string is kept.
            if (Value_ConvertToReal(v, &d)) {
                v.Free();
                BecomeReal(v, d + delta);
            }
            break;
        }
        case VALUE_INT32: v.v32 = Add32(v.v32, delta); break;
        case VALUE_INT64: v.v64 = Add64(v.v64, delta); break;
        // The operand is passed as both sides because the step has no right operand.
        default: ReportInvalidOperands(op, v, v); break;
    }
    return v;
}

}  // namespace

SValue& SValue::operator++() { return Step(*this, 1, "++"); }
SValue& SValue::operator--() { return Step(*this, -1, "--"); }

// ---- binary operators: a copy of the left (or a value made from the left
// constant), then the compound operator ------------------------------------

SValue operator+(const SValue& a, const SValue& b) { SValue r(a); r += b; return r; }
SValue operator+(const SValue& a, int b) { SValue r(a); r += b; return r; }
SValue operator+(const SValue& a, int64_t b) { SValue r(a); r += b; return r; }
SValue operator+(const SValue& a, double b) { SValue r(a); r += b; return r; }
// The float is widened and goes through the double form, so an int32 left side drops the fraction.
SValue SValue_AddFloat(const SValue& a, float b) { SValue r(a); r += static_cast<double>(b); return r; }
// An int on the left becomes a real, so the result follows the real rules: 2 + int32 3 gives the
// real 5.
SValue operator+(int a, const SValue& b) { SValue r = SValue::Real(a); r += b; return r; }
SValue operator+(double a, const SValue& b) { SValue r = SValue::Real(a); r += b; return r; }
SValue operator+(float a, const SValue& b) { SValue r = SValue::Real(a); r += b; return r; }

SValue operator-(const SValue& a, const SValue& b) { SValue r(a); r -= b; return r; }
// Constants on the right of - are wrapped as reals, so an int32 takes the real branch: int32 5 - 1
// gives the real 4. By contrast, int32 5 + 1 stays int32 6.
SValue operator-(const SValue& a, int b) { SValue r(a); r -= SValue::Real(b); return r; }
SValue operator-(const SValue& a, double b) { SValue r(a); r -= SValue::Real(b); return r; }
SValue operator-(const SValue& a, int64_t b) { SValue r(a); r -= SValue::Int64(b); return r; }
SValue operator-(int a, const SValue& b) { SValue r = SValue::Real(a); r -= b; return r; }
SValue operator-(double a, const SValue& b) { SValue r = SValue::Real(a); r -= b; return r; }

SValue operator*(const SValue& a, const SValue& b) { SValue r(a); r *= b; return r; }
// Same for *: int32 4 * 2 takes the real branch and gives the real 8.
SValue operator*(const SValue& a, int b) { SValue r(a); r *= SValue::Real(b); return r; }
SValue operator*(const SValue& a, double b) { SValue r(a); r *= SValue::Real(b); return r; }
SValue operator*(int a, const SValue& b) { SValue r = SValue::Real(a); r *= b; return r; }
SValue operator*(double a, const SValue& b) { SValue r = SValue::Real(a); r *= b; return r; }
// An int64 constant on the left keeps integer rules: int64 2 * int32 3 gives int64 6.
SValue operator*(int64_t a, const SValue& b) { SValue r = SValue::Int64(a); r *= b; return r; }

SValue operator/(const SValue& a, const SValue& b) { SValue r(a); r /= b; return r; }
// The double divisor is wrapped as a real, so int32 and int64 left sides become reals.
SValue operator/(const SValue& a, double b) { SValue r(a); r /= SValue::Real(b); return r; }
SValue operator/(double a, const SValue& b) { SValue r = SValue::Real(a); r /= b; return r; }

// ---- comparisons with constants: an int becomes a real, an int64 an int64 ----

bool operator==(const SValue& a, int b) { return Value_Compare(a, SValue::Real(b), 0, g_CompareEpsilon) == 0; }
// The equality forms pass 0 as Value_Compare's third argument, and the ordering forms below pass
// 1. Each result is read from the sign of the returned value.
bool operator==(const SValue& a, int64_t b) { return Value_Compare(a, SValue::Int64(b), 0, g_CompareEpsilon) == 0; }
bool operator<(const SValue& a, int b) { return Value_Compare(a, SValue::Real(b), 1, g_CompareEpsilon) < 0; }
bool operator<(const SValue& a, double b) { return Value_Compare(a, SValue::Real(b), 1, g_CompareEpsilon) < 0; }
bool operator<(const SValue& a, int64_t b) { return Value_Compare(a, SValue::Int64(b), 1, g_CompareEpsilon) < 0; }
bool operator<=(const SValue& a, int b) { return Value_Compare(a, SValue::Real(b), 1, g_CompareEpsilon) <= 0; }
bool operator<=(const SValue& a, double b) { return Value_Compare(a, SValue::Real(b), 1, g_CompareEpsilon) <= 0; }
bool operator>(const SValue& a, int b) { return Value_Compare(a, SValue::Real(b), 1, g_CompareEpsilon) > 0; }
bool operator>(const SValue& a, double b) { return Value_Compare(a, SValue::Real(b), 1, g_CompareEpsilon) > 0; }
bool operator>=(const SValue& a, int b) { return Value_Compare(a, SValue::Real(b), 1, g_CompareEpsilon) >= 0; }
bool operator>=(const SValue& a, double b) { return Value_Compare(a, SValue::Real(b), 1, g_CompareEpsilon) >= 0; }
bool operator>=(const SValue& a, int64_t b) { return Value_Compare(a, SValue::Int64(b), 1, g_CompareEpsilon) >= 0; }
bool operator<(int a, const SValue& b) { return Value_Compare(SValue::Real(a), b, 1, g_CompareEpsilon) < 0; }
// Computes whether the int a is greater than b, with a wrapped as a real like the other
// left-constant forms.
bool SValue_IntGreaterThan(int a, const SValue& b) { return Value_Compare(SValue::Real(a), b, 1, g_CompareEpsilon) > 0; }
