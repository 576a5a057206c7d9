// The runtime's dynamic value. Every variable slot, built-in argument and result,
// array element, container cell and constant is an SValue; compiled game code
// works on them only through the operators declared here.
//
// This header is included by every compiled game routine: it stays free of the
// standard library beyond <cstdint>/<cstddef>.
#pragma once
#include <cstddef>
#include <cstdint>

struct SRefString;
struct SRefArray;
struct SValue;
class CScriptObject;
class IBuffer;

// Kind of a value: the low 24 bits of its kind word.
enum ValueKind : uint32_t {
    VALUE_REAL = 0,        // "number": double
    VALUE_STRING = 1,      // SRefString*, may be null
    VALUE_ARRAY = 2,       // SRefArray*, may be null
    VALUE_PTR = 3,         // raw pointer; owned when VALUE_FLAG_OWNED is set
    VALUE_VEC3 = 4,
    VALUE_UNDEFINED = 5,
    VALUE_OBJECT = 6,      // CScriptObject* ("method" for a function object)
    VALUE_INT32 = 7,
    VALUE_VEC4 = 8,
    VALUE_VEC44 = 9,
    VALUE_INT64 = 10,
    VALUE_ACCESSOR = 11,
    VALUE_NULL = 12,
    VALUE_BOOL = 13,       // double 0.0 or 1.0
    VALUE_ITERATOR = 14,
    VALUE_UNSET = 0x00FFFFFF,
};

// The low 24 bits of the kind word hold the kind; the top bits may carry the
// data-structure containers' cell markers.
constexpr uint32_t VALUE_KIND_MASK = 0x00FFFFFFu;
constexpr uint32_t VALUE_MARK_NESTED_LIST = 0x40000000u;
constexpr uint32_t VALUE_MARK_NESTED_MAP = 0x80000000u;

// Flags bit 3: a pointer value owns its pointee (released through its virtual
// destructor, see IValueOwned).
constexpr uint32_t VALUE_FLAG_OWNED = 0x8u;

// The "none" array index: the whole value rather than an element.
constexpr int32_t ARRAY_INDEX_NONE = INT32_MIN;
// A two-dimensional index is row * ARRAY_ROW_STRIDE + column.
constexpr int32_t ARRAY_ROW_STRIDE = 32000;

// Base of the objects an owned pointer value may hold: releasing the value
// deletes the pointee.
class IValueOwned {
public:
    virtual ~IValueOwned() = default;
};

struct SValue {
    union {
        double real;
        int32_t v32;  // int32 kind: the low 4 bytes; the upper 4 are not defined
        int64_t v64;
        void* ptr;
        SRefString* pString;
        SRefArray* pArray;
        CScriptObject* pObj;
    };
    uint32_t flags;
    uint32_t kind;

    // ---- lifetime --------------------------------------------------------
    // A fresh value is undefined {payload 0, flags 0, kind 5}.
    SValue() : v64(0), flags(0), kind(VALUE_UNDEFINED) {}
    // Copies of plain values are the value's two words, inline: compiled
    // code copies values all the time. Other kinds take the call.
    SValue(const SValue& other) {
        if (other.IsPlain()) [[likely]] {
            v64 = other.v64;
            flags = other.flags;
            kind = other.kind;
        } else {
            CopyShared(other);
        }
    }
    ~SValue() {
        if (NeedsFree()) Free();
    }
    SValue& operator=(const SValue& other) {
        if (other.IsPlain() && !NeedsFree()) [[likely]] {
            v64 = other.v64;
            flags = other.flags;
            kind = other.kind;
            return *this;
        }
        return AssignShared(other);
    }
    SValue& operator=(const char* text);

    // The release test: kinds 1 to 4 hold something to release.
    bool NeedsFree() const { return (kind & VALUE_KIND_MASK) - 1u < 4u; }
    // Releases the payload (string and array references, an owned pointee).
    void Free();

    uint32_t Kind() const { return kind & VALUE_KIND_MASK; }
    // A plain value is a number, boolean, integer or iterator: it shares
    // nothing, and copying its words copies it.
    bool IsPlain() const {
        constexpr uint32_t kPlainKinds = (1u << VALUE_REAL) | (1u << VALUE_INT32) | (1u << VALUE_INT64) |
                                         (1u << VALUE_BOOL) | (1u << VALUE_ITERATOR);
        const uint32_t k = Kind();
        return k < 32 && ((kPlainKinds >> k) & 1u) != 0;
    }
    // "number", "string", ... as typeof and argument errors print them.
    const char* KindName() const;

    // ---- makers (constants of compiled code) -----------------------------
    static SValue Real(double d) { SValue v; v.real = d; v.kind = VALUE_REAL; return v; }
    static SValue Int32(int32_t i) { SValue v; v.v64 = 0; v.v32 = i; v.kind = VALUE_INT32; return v; }
    static SValue Int64(int64_t i) { SValue v; v.v64 = i; v.kind = VALUE_INT64; return v; }
    static SValue Bool(bool b) { SValue v; v.real = b ? 1.0 : 0.0; v.kind = VALUE_BOOL; return v; }
    static SValue Pointer(void* p) { SValue v; v.ptr = p; v.kind = VALUE_PTR; return v; }
    static SValue Undefined() { return SValue(); }
    static SValue Unset() { SValue v; v.kind = VALUE_UNSET; return v; }
    static SValue String(const char* text);

    // Setters release what the value held first; flags become 0. Inline, as
    // compiled code writes its variables through them: only the release is a
    // call, and only when there is something to release.
    void SetReal(double d) {
        if (NeedsFree()) Free();
        real = d;
        flags = 0;
        kind = VALUE_REAL;
    }
    void SetInt32(int32_t i) {
        if (NeedsFree()) Free();
        v64 = 0;
        v32 = i;
        flags = 0;
        kind = VALUE_INT32;
    }
    void SetInt64(int64_t i) {
        if (NeedsFree()) Free();
        v64 = i;
        flags = 0;
        kind = VALUE_INT64;
    }
    void SetBool(bool b) {
        if (NeedsFree()) Free();
        real = b ? 1.0 : 0.0;
        flags = 0;
        kind = VALUE_BOOL;
    }
    void SetUndefined() {
        if (NeedsFree()) Free();
        v64 = 0;
        flags = 0;
        kind = VALUE_UNDEFINED;
    }
    void SetPointer(void* p, bool owned);

    // ---- string and object construction ----------------------------------
    // For an uninitialised value: payload := new string record, kind := string,
    // flags untouched.
    void InitString(const char* text);
    // Releases the held payload, then becomes a new string of the text.
    void SetString(const char* text);
    // Releases the held payload, then shares the record (its count raised).
    void SetStringRecord(SRefString* record);
    // New plain / function script object (object model only; see Code_Object.h).
    void InitNewObject();
    void InitNewFunctionObject();

    // ---- conversions (errors through VM_Error, then the default) ---------
    // Numbers and booleans convert inline; other kinds take the call.
    int32_t ToInt32() const {
        const uint32_t k = Kind();
        if (k == VALUE_REAL || k == VALUE_BOOL) [[likely]] {
            const double d = real;
            if (d > -2147483649.0 && d < 2147483648.0) [[likely]]
                return static_cast<int32_t>(d);
        }
        return ConvertToInt32();
    }
    double ToReal() const {
        const uint32_t k = Kind();
        if (k == VALUE_REAL || k == VALUE_BOOL) [[likely]]
            return real;
        return ConvertToReal();
    }
    int64_t ToInt64() const;
    bool ToBool() const;
    void* ToPointer() const;
    // Appends the value's text at text[position], growing the tracked block
    // (which may start null) and keeping a terminating NUL.
    void AppendText(char*& text, int& position, int& capacity) const;

    // ---- serialisation -----------------------------------------------------
    void WriteToBuffer(IBuffer* buffer) const;
    // Overwrites the value without releasing what it held (pass a fresh value).
    // False when the buffer ran out or held a malformed value; the value is then
    // left consistent (what could be read, or undefined).
    bool ReadFromBuffer(IBuffer* buffer);

    // ---- element access ----------------------------------------------------
    // Read access of compiled code to element `index` (row * 32000 + column).
    // Errors give a pointer to a scratch undefined value, never null.
    SValue* operator[](int index);

    // ---- the operator family ----------------------------------------------
    SValue& operator+=(const SValue& rhs);
    SValue& operator+=(int rhs);
    SValue& operator+=(int64_t rhs);
    SValue& operator+=(double rhs);
    SValue& operator+=(const char* rhs);
    SValue& operator-=(const SValue& rhs);
    SValue& operator*=(const SValue& rhs);
    SValue& operator/=(const SValue& rhs);
    SValue& operator|=(const SValue& rhs);
    SValue& operator++();
    SValue& operator--();

private:
    void CopyShared(const SValue& other);
    SValue& AssignShared(const SValue& other);
    int32_t ConvertToInt32() const;
    double ConvertToReal() const;
};

static_assert(sizeof(SValue) == 16, "SValue is the 16-byte value of compiled code");
static_assert(offsetof(SValue, flags) == 8 && offsetof(SValue, kind) == 12, "SValue field order");

SValue operator+(const SValue& a, const SValue& b);
SValue operator+(const SValue& a, int b);
SValue operator+(const SValue& a, int64_t b);
SValue operator+(const SValue& a, double b);
SValue SValue_AddFloat(const SValue& a, float b);
SValue operator+(int a, const SValue& b);
SValue operator+(double a, const SValue& b);
SValue operator+(float a, const SValue& b);

SValue operator-(const SValue& a, const SValue& b);
SValue operator-(const SValue& a, int b);
SValue operator-(const SValue& a, double b);
SValue operator-(const SValue& a, int64_t b);
SValue operator-(int a, const SValue& b);
SValue operator-(double a, const SValue& b);

SValue operator*(const SValue& a, const SValue& b);
SValue operator*(const SValue& a, int b);
SValue operator*(const SValue& a, double b);
SValue operator*(int a, const SValue& b);
SValue operator*(double a, const SValue& b);
SValue operator*(int64_t a, const SValue& b);

SValue operator/(const SValue& a, const SValue& b);
SValue operator/(const SValue& a, double b);
SValue operator/(double a, const SValue& b);

bool operator==(const SValue& a, int b);
bool operator==(const SValue& a, int64_t b);
bool operator<(const SValue& a, int b);
bool operator<(const SValue& a, double b);
bool operator<(const SValue& a, int64_t b);
bool operator<=(const SValue& a, int b);
bool operator<=(const SValue& a, double b);
bool operator>(const SValue& a, int b);
bool operator>(const SValue& a, double b);
bool operator>=(const SValue& a, int b);
bool operator>=(const SValue& a, double b);
bool operator>=(const SValue& a, int64_t b);
bool operator<(int a, const SValue& b);
bool SValue_IntGreaterThan(int a, const SValue& b);

// Raises "invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)".
void ReportInvalidOperands(const char* op, const SValue& lhs, const SValue& rhs);

// Growable text for operator error messages; storage from Code_Alloc.
struct STextBuffer {
    char* text = nullptr;
    int32_t capacity = 0;
    int32_t length = 0;

    STextBuffer() = default;
    STextBuffer(const STextBuffer&) = delete;
    STextBuffer& operator=(const STextBuffer&) = delete;
    ~STextBuffer();

    // Room for n more bytes plus the terminator.
    void Reserve(int32_t n);
    void Append(const char* s);
    // Appends the value's text; undefined raises "unable to add undefined to a string".
    void AppendValue(const SValue& value);
    const char* Text() const { return text ? text : ""; }
};

// Compares two values: -1 before, 0 equal, 1 after (see Code_Compare.h).
// Two numbers compare inline; NaN differences (infinities of one sign, NaN)
// and other kinds take the call.
int32_t Value_CompareAny(const SValue& left, const SValue& right, int report, double epsilon);
inline int32_t Value_Compare(const SValue& left, const SValue& right, int report, double epsilon) {
    if (left.Kind() == VALUE_REAL && right.Kind() == VALUE_REAL && epsilon >= 0) [[likely]] {
        const double d = left.real - right.real;
        if (d < -epsilon) return -1;
        if (d > epsilon) return 1;
        if (d == d) return 0;
    }
    return Value_CompareAny(left, right, report, epsilon);
}

// The runtime's comparison epsilon used by the compiled operators (1e-05 at start).
extern double g_CompareEpsilon;

// Array element access (see Code_Array.h for the records and the out-of-range record).
// index is row * 32000 + column, or ARRAY_INDEX_NONE for the whole value.
bool Code_GetIndexed(SValue* out, const SValue* source, int index);
void Code_SetIndexed(SValue* destination, const SValue* source, int index);
void Code_SetArrayElement(SValue* arrayValue, const SValue* source, int index);
SValue* Code_ElementForRead(const SValue* value, int index);
SValue* Code_ElementForWrite(SValue* value, int index);
