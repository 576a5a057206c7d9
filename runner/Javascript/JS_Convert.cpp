// Conversions and comparisons of the object runtime on SValue.
#include "Javascript/JS_Convert.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_GC.h"
#include "Javascript/JS_Error.h"
#include "Javascript/JS_Function.h"
#include "Javascript/JS_Object.h"
#include "Javascript/JS_String.h"

namespace {

// True for the seven script-level primitive kinds; objects, unset and any other runtime kind are
// not. ToPrimitive passes these through unchanged, and DefaultValue accepts a method's result only
// when it is one of them.
bool IsLanguagePrimitive(uint32_t kind) {
    switch (kind) {
        case VALUE_REAL:
        case VALUE_STRING:
        case VALUE_UNDEFINED:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_NULL:
        case VALUE_BOOL:
            return true;
        default:
            return false;
    }
}

// Decodes one UTF-8 code point (0 at the end).
uint32_t DecodeUtf8(const unsigned char*& p) {
    // Advances p by reference. The lead byte alone picks the sequence length, and the following
    // bytes are only checked for being nonzero, so a sequence cut short by the terminator falls
    // back to a shorter form and never reads past the end. Example: C3 A9 gives ((0xC3 & 31) << 6)
    // | (0xA9 & 63) = 192 + 41 = 233. A byte below 0xC0 is returned as it is.
    uint32_t c = *p;
    if (c == 0) return 0;
    if (c >= 0xF0 && p[1] && p[2] && p[3]) {
        c = ((c & 7u) << 18) | ((p[1] & 63u) << 12) | ((p[2] & 63u) << 6) | (p[3] & 63u);
        p += 4;
    } else if (c >= 0xE0 && p[1] && p[2]) {
        c = ((c & 15u) << 12) | ((p[1] & 63u) << 6) | (p[2] & 63u);
        p += 3;
    } else if (c >= 0xC0 && p[1]) {
        c = ((c & 31u) << 6) | (p[1] & 63u);
        p += 2;
    } else {
        p += 1;
    }
    return c;
}

// Switches on a's kind only, so the caller must already know both sides share a kind, or are both
// numeric. Numbers compare as doubles (NaN never equal), strings by byte content and objects by
// identity. Undefined and null always match, and bools compare their real payload.
bool SameValueOfKind(const SValue& a, const SValue& b) {
    switch (a.Kind()) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
            return JS_NumberOf(a) == JS_NumberOf(b);
        case VALUE_STRING:
            return strcmp(JS_TextOf(a), JS_TextOf(b)) == 0;
        case VALUE_UNDEFINED:
        case VALUE_NULL:
            return true;
        case VALUE_OBJECT:
            return a.pObj == b.pObj;
        case VALUE_BOOL:
            return a.real == b.real;
        default:
            return false;
    }
}

// The step shared by ToInt32 and ToUint32. NaN, the infinities and both zeros give 0. Any other
// value is truncated toward zero and brought into [0, 2^32). Example: -1 truncates to -1, fmod
// gives -1, and adding 2^32 gives 4294967295.
double Modulo32(double d) {
    if (std::isnan(d) || std::isinf(d) || d == 0.0) return 0.0;
    double t = std::trunc(d);
    double m = std::fmod(t, 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return m;
}

}  // namespace

const char* JS_TextOf(const SValue& value) {
    // Never answers null, so callers can hand the result straight to strcmp or strlen.
    if (value.Kind() != VALUE_STRING || !value.pString || !value.pString->text) return "";
    return value.pString->text;
}

SValue JS_MakeString(const char* text) {
    SValue v;
    v.InitString(text ? text : "");
    return v;
}

// Bool is not a number kind here, although JS_NumberOf reads bools.
bool JS_IsNumberKind(uint32_t kind) { return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64; }

// A bool keeps its payload in real, so it reads as its stored real; every other kind gives NaN.
double JS_NumberOf(const SValue& value) {
    switch (value.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
            return value.real;
        case VALUE_INT32:
            return static_cast<double>(value.v32);
        case VALUE_INT64:
            return static_cast<double>(value.v64);
        default:
            return NAN;
    }
}

int F_JS_ToString(SValue* out, const SValue& value) {
    switch (value.Kind()) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64: {
            const double d = JS_NumberOf(value);
            // 256 bytes is far more than the digits + 10 that shortest-form text needs. Zero is
            // caught before JS_DoubleToText, so negative zero prints as "0" here. A failed
            // conversion prints "NaN".
            char buffer[256];
            const char* text = buffer;
            if (std::isnan(d))
                text = "NaN";
            else if (std::isinf(d))
                text = d < 0 ? "-Infinity" : "Infinity";
            else if (d == 0.0)
                text = "0";
            else if (!JS_DoubleToText(buffer, d, 0, sizeof buffer))
                text = "NaN";
            out->SetString(text);
            return JS_DONE;
        }
        case VALUE_STRING:
            *out = value;
            return JS_DONE;
        case VALUE_UNDEFINED: out->SetString("undefined"); return JS_DONE;
        case VALUE_NULL: out->SetString("null"); return JS_DONE;
        case VALUE_BOOL: out->SetString(value.real != 0.0 ? "true" : "false"); return JS_DONE;
        // On JS_DONE, ToPrimitive only yields a primitive, so the recursion goes at most one level
        // deeper. JS_NOT_CONVERTIBLE is passed up untouched so that the caller can throw its own
        // TypeError.
        case VALUE_OBJECT: {
            SValue primitive = SValue::Unset();
            const int status = F_JS_ToPrimitive(&primitive, value, JS_HINT_STRING);
            if (status != JS_DONE) return status;
            return F_JS_ToString(out, primitive);
        }
        default:
            out->SetString("[[unknown]]");
            return JS_DONE;
    }
}

int F_JS_ToNumber(SValue* out, const SValue& value) {
    switch (value.Kind()) {
        case VALUE_REAL:
        case VALUE_BOOL:
        case VALUE_INT32:
        case VALUE_INT64:
            out->SetReal(JS_NumberOf(value));
            return JS_DONE;
        case VALUE_NULL: out->SetReal(0.0); return JS_DONE;
        case VALUE_UNDEFINED: out->SetReal(NAN); return JS_DONE;
        // A string value with no string block passes null, which JS_StringToNumber reads as empty
        // text.
        case VALUE_STRING: out->SetReal(JS_StringToNumber(value.pString ? value.pString->text : nullptr)); return JS_DONE;
        case VALUE_OBJECT: {
            SValue primitive = SValue::Unset();
            const int status = F_JS_ToPrimitive(&primitive, value, JS_HINT_NUMBER);
            if (status != JS_DONE) return status;
            return F_JS_ToNumber(out, primitive);
        }
        default:
            // Callers such as ToInt32 then see a non-real result and stop without writing their
            // own out.
            return JS_DONE;  // out stays as the caller preset it
    }
}

// The result is stored as a real, not as an int32 kind. Example: 3000000000 is reduced by Modulo32
// to 3000000000, which is at least 2^31, so 2^32 is taken off to give -1294967296.
int F_JS_ToInt32(SValue* out, const SValue& value) {
    SValue number = SValue::Unset();
    const int status = F_JS_ToNumber(&number, value);
    if (status != JS_DONE) return status;
    // ToNumber leaves number unset only for an unhandled runtime kind; out is then left as preset,
    // yet JS_DONE is still reported.
    if (number.Kind() != VALUE_REAL) return JS_DONE;
    double m = Modulo32(number.real);
    if (m >= 2147483648.0) m -= 4294967296.0;
    out->SetReal(m);
    return JS_DONE;
}

// Same reduction as ToInt32 without the sign fold, so -1 gives 4294967295.
int F_JS_ToUint32(SValue* out, const SValue& value) {
    SValue number = SValue::Unset();
    const int status = F_JS_ToNumber(&number, value);
    if (status != JS_DONE) return status;
    if (number.Kind() != VALUE_REAL) return JS_DONE;
    out->SetReal(Modulo32(number.real));
    return JS_DONE;
}

bool JS_ToBoolean(const SValue& value) {
    switch (value.Kind()) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64: {
            const double d = JS_NumberOf(value);
            return !(d == 0.0 || std::isnan(d));
        }
        // Only the empty text is false; "0" and " " are true.
        case VALUE_STRING: return JS_TextOf(value)[0] != '\0';
        case VALUE_OBJECT: return true;
        case VALUE_BOOL: return value.real != 0.0;
        case VALUE_UNDEFINED:
        case VALUE_NULL: return false;
        default:
            // Unknown runtime kinds are reported through VM_Error and then read as false.
            VM_Error("unhandled type (%d) for JS_ToBoolean", static_cast<int>(value.Kind()));
            return false;
    }
}

bool JS_IsCallable(const SValue& value) {
    const uint32_t kind = value.Kind();
    // A null object pointer is not callable. Only objects whose class kind is the function kind
    // are callable.
    if (kind == VALUE_OBJECT) return value.pObj && value.pObj->classKind == OBJECT_KIND_FUNCTION;
    // Unset is quietly not callable; any other runtime kind is reported.
    if (IsLanguagePrimitive(kind) || kind == VALUE_UNSET) return false;
    VM_Error("unhandled type for JS_IsCallable %d", static_cast<int>(kind));
    return false;
}

int F_JS_ToPrimitive(SValue* out, const SValue& value, int hint) {
    const uint32_t kind = value.Kind();
    // Primitives come back unchanged whatever the hint.
    if (IsLanguagePrimitive(kind)) {
        *out = value;
        return JS_DONE;
    }
    if (kind == VALUE_OBJECT) {
        // A null object pointer cannot be converted; a valid object defers to DefaultValue.
        if (!value.pObj) return JS_NOT_CONVERTIBLE;
        return JS_Object_DefaultValue(value.pObj, out, hint);
    }
    VM_Error("unhandled type for F_JS_ToPrimitive (%d)", static_cast<int>(kind));
    return JS_NOT_CONVERTIBLE;
}

int JS_Object_DefaultValue(CScriptObject* object, SValue* out, int hint) {
    bool stringFirst;
    // The hint is compared with value-kind codes, which matches JS_HINT_STRING and JS_HINT_NUMBER.
    // JS_HINT_NONE (-1) falls to the class check, so a Date tries toString first and every other
    // object tries valueOf first.
    if (hint == VALUE_STRING)
        stringFirst = true;
    else if (hint == VALUE_REAL || hint == VALUE_INT32 || hint == VALUE_INT64)
        stringFirst = false;
    else
        stringFirst = object->className && strcmp(object->className, "Date") == 0;
    const char* order[2] = {stringFirst ? "toString" : "valueOf", stringFirst ? "valueOf" : "toString"};
    // Each name is fetched with JS_GetValue. A function is called with the object as this and no
    // arguments, and a thrown exception is returned at once. A primitive result is the answer; an
    // object result is dropped and the other name is tried.
    for (const char* name : order) {
        SValue method = SValue::Unset();
        JS_GetValue(object, &method, name);
        const uint32_t kind = method.Kind();
        if (kind == VALUE_OBJECT && method.pObj && method.pObj->classKind == OBJECT_KIND_FUNCTION) {
            SValue result = SValue::Unset();
            if (JS_CallFunction(object, &result, static_cast<CScriptFunction*>(method.pObj), 0, nullptr) == JS_EXCEPTION)
                return JS_EXCEPTION;
            if (IsLanguagePrimitive(result.Kind())) {
                *out = result;
                return JS_DONE;
            }
            continue;
        }
        // A non-callable property is skipped. A runtime kind outside the known set is reported,
        // but the loop still goes on.
        if (kind != VALUE_UNSET && kind != VALUE_OBJECT && !IsLanguagePrimitive(kind))
            VM_Error("unhandled type for JS_IsCallable %d", static_cast<int>(kind));
    }
    // Neither method gave a primitive, so the caller throws its TypeError.
    return JS_NOT_CONVERTIBLE;
}

namespace {

// Shared by ToObject and the Number constructor: a fresh object on the Number prototype, holding d
// in [[PrimitiveValue]].
void MakeNumberObject(SValue* out, double d) {
    SValue made;
    made.InitNewObject();
    JS_SetupObject(made.pObj, g_JSNumberPrototype, "Number");
    made.pObj->AddRealProperty("[[PrimitiveValue]]", d, 0);
    *out = made;
}

}  // namespace

int F_JS_ToObject(SValue* out, const SValue& value) {
    switch (value.Kind()) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
            MakeNumberObject(out, JS_NumberOf(value));
            return JS_DONE;
        // Goes through the String constructor so the wrapper gets its index properties and hook. A
        // non-object result means it threw (an exception is pending) or could not convert.
        case VALUE_STRING: {
            SValue argument = value;
            SValue result;
            JS_String_Construct(result, nullptr, nullptr, 1, &argument);
            if (result.Kind() != VALUE_OBJECT) return g_JSException.pending ? JS_EXCEPTION : JS_NOT_CONVERTIBLE;
            *out = result;
            return JS_DONE;
        }
        case VALUE_BOOL: {
            SValue argument = value;
            SValue result;
            JS_Boolean_Construct(result, nullptr, nullptr, 1, &argument);
            *out = result;
            return JS_DONE;
        }
        // Objects are returned as they are, without wrapping.
        case VALUE_OBJECT: *out = value; return JS_DONE;
        case VALUE_UNDEFINED:
        // Undefined and null have no wrapper, so the caller throws.
        case VALUE_NULL: return JS_NOT_CONVERTIBLE;
        default:
            VM_Error("unhandled type (%d) for F_JS_ToObject", static_cast<int>(value.Kind()));
            return JS_NOT_CONVERTIBLE;
    }
}

// The third parameter is ignored. Known kinds go to F_JS_ToObject; any other kind is reported and
// gives JS_DONE with out left as preset.
int JS_Object_ToObject(SValue* out, const SValue& value, int) {
    switch (value.Kind()) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_STRING:
        case VALUE_BOOL:
        case VALUE_OBJECT:
        case VALUE_UNDEFINED:
        case VALUE_NULL:
            return F_JS_ToObject(out, value);
        default:
            VM_Error("Calling ToObject on an unhandled type %d", static_cast<int>(value.Kind()));
            return JS_DONE;
    }
}

// ---- wrapper constructors -----------------------------------------------------------------

void JS_Boolean_Construct(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    // A missing argument means false.
    const bool b = argc > 0 && JS_ToBoolean(args[0]);
    SValue made;
    made.InitNewObject();
    CScriptObject* object = made.pObj;
    JS_SetupObject(object, g_JSBooleanPrototype, "Boolean");
    object->AddBoolProperty("[[PrimitiveValue]]", b, 0);
    // A plain object inheriting from the Object prototype, whose constructor points back at the
    // new Boolean, is made and stored into slot 0 of the Boolean.
    CScriptObject* prototype = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
    prototype->AddObjectProperty("constructor", object, 6);
    JS_StoreObject(object, JS_Slot(object, 0), prototype, 6);
    result = made;
}

void JS_Number_Construct(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    double d = 0.0;
    if (argc > 0) {
        // Preset to NaN, so an argument that is not convertible (status JS_NOT_CONVERTIBLE, out
        // untouched) yields NaN rather than an error.
        SValue number = SValue::Real(NAN);
        // On an exception, result is left as the caller gave it.
        if (F_JS_ToNumber(&number, args[0]) == JS_EXCEPTION) return;
        d = JS_NumberOf(number);
    }
    MakeNumberObject(&result, d);
}

void JS_String_Construct(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    // With no argument the wrapped text is empty.
    SValue text = JS_MakeString("");
    if (argc > 0) {
        SValue converted = SValue::Unset();
        const int status = F_JS_ToString(&converted, args[0]);
        if (status == JS_EXCEPTION) return;
        if (status != JS_DONE) {
            JS_ThrowTypeError("Could not convert argument to a string in new String");
            return;
        }
        text = converted;
    }
    SValue made;
    made.InitNewObject();
    CScriptObject* object = made.pObj;
    JS_SetupObject(object, g_JSStringPrototype, "String");
    object->getOwnProperty = JS_String_GetOwnProperty;
    object->AddValueProperty("[[PrimitiveValue]]", text, 0);
    // The UTF-16 copy is heap-allocated and kept as a property marked VALUE_FLAG_OWNED.
    auto* utf16 = new CUTF16String(JS_TextOf(text));
    SValue owned;
    owned.SetPointer(utf16, true);
    object->AddValueProperty("[[PrimitiveValue_UTF16]]", owned, VALUE_FLAG_OWNED);
    owned.kind = VALUE_UNDEFINED;  // the cell owns it now
    // The length comes from the UTF-16 string's Length(), not from the UTF-8 byte count of the
    // text.
    const size_t length = utf16->Length();
    // One placeholder property per index, named in decimal ("0", "1", ...); per the header, the
    // get-own-property hook reads the character. Example: "ab" gives "0", "1" and length 2.
    for (size_t i = 0; i < length; ++i) {
        char name[24];
        snprintf(name, sizeof name, "%zu", i);
        object->AddValueProperty(name, SValue(), 7);
    }
    object->AddRealProperty("length", static_cast<double>(length), 0);
    result = made;
}

// ---- comparison ------------------------------------------------------------------------------

int JS_LooseEquals(SValue* out, const SValue& left, const SValue& right) {
    const uint32_t lk = left.Kind(), rk = right.Kind();
    // Writes only the real payload; out's kind stays as the caller set it.
    auto answer = [&](bool b) {
        out->real = b ? 1.0 : 0.0;
        return JS_DONE;
    };
    const bool lNum = JS_IsNumberKind(lk), rNum = JS_IsNumberKind(rk);
    // Same kind, or two number kinds: numbers compare as doubles with NaN never equal, and other
    // kinds go through SameValueOfKind.
    if (lk == rk || (lNum && rNum)) {
        if (lNum) {
            const double a = JS_NumberOf(left), b = JS_NumberOf(right);
            return answer(!std::isnan(a) && !std::isnan(b) && a == b);
        }
        return answer(SameValueOfKind(left, right));
    }
    const bool lNil = lk == VALUE_UNDEFINED || lk == VALUE_NULL, rNil = rk == VALUE_UNDEFINED || rk == VALUE_NULL;
    // Undefined and null equal each other across kinds, but nothing else (null == 0 ends as
    // false).
    if (lNil && rNil) return answer(true);
    // Number and string, bool on either side: convert and compare again.
    if ((lNum && rk == VALUE_STRING) || rk == VALUE_BOOL) {
        SValue converted = SValue::Unset();
        const int status = F_JS_ToNumber(&converted, right);
        if (status == JS_EXCEPTION) return status;
        if (status != JS_DONE) {
            JS_ThrowTypeError("Failed to convert right-hand-side of == to a number.");
            return JS_EXCEPTION;
        }
        return JS_LooseEquals(out, left, converted);
    }
    // Example: "1" == 1 does not match the branch above, because the left is not numeric and the
    // right is not a bool, so the left becomes 1 here.
    if ((lk == VALUE_STRING && rNum) || lk == VALUE_BOOL) {
        SValue converted = SValue::Unset();
        const int status = F_JS_ToNumber(&converted, left);
        if (status == JS_EXCEPTION) return status;
        if (status != JS_DONE) {
            JS_ThrowTypeError("Failed to convert left-hand-side of == to a number.");
            return JS_EXCEPTION;
        }
        return JS_LooseEquals(out, converted, right);
    }
    // The object side goes through ToPrimitive with the number hint; a string result is then
    // handled by the branches above.
    if ((lk == VALUE_STRING || lNum) && rk == VALUE_OBJECT) {
        SValue primitive = SValue::Unset();
        const int status = F_JS_ToPrimitive(&primitive, right, JS_HINT_NUMBER);
        if (status == JS_EXCEPTION) return status;
        if (status != JS_DONE) {
            JS_ThrowTypeError("Failed to convert right-hand-side of == to a primitive.");
            return JS_EXCEPTION;
        }
        return JS_LooseEquals(out, left, primitive);
    }
    if (lk == VALUE_OBJECT && (rk == VALUE_STRING || rNum)) {
        SValue primitive = SValue::Unset();
        const int status = F_JS_ToPrimitive(&primitive, left, JS_HINT_NUMBER);
        if (status == JS_EXCEPTION) return status;
        if (status != JS_DONE) {
            JS_ThrowTypeError("Failed to convert left-hand-side of == to a primitive.");
            return JS_EXCEPTION;
        }
        return JS_LooseEquals(out, primitive, right);
    }
    // Every other pairing is false, for example undefined == 0 or an object compared with null.
    return answer(false);
}

bool JS_StrictEquals(const SValue& left, const SValue& right) {
    const uint32_t lk = left.Kind(), rk = right.Kind();
    const bool lNum = JS_IsNumberKind(lk) || lk == VALUE_BOOL, rNum = JS_IsNumberKind(rk) || rk == VALUE_BOOL;
    if (lk != rk && lNum && rNum) return JS_NumberOf(left) == JS_NumberOf(right);
    if (lk != rk) return false;
    if (JS_IsNumberKind(lk)) {
        const double a = JS_NumberOf(left), b = JS_NumberOf(right);
        return !std::isnan(a) && a == b;
    }
    return SameValueOfKind(left, right);
}

int JS_CompareLess(SValue* out, const SValue& left, const SValue& right, bool leftFirst) {
    SValue px = SValue::Unset(), py = SValue::Unset();
    // leftFirst sets only which operand ToPrimitive runs on first, which matters when either
    // conversion runs script code. px always holds the left value and py the right.
    const SValue* order[2] = {leftFirst ? &left : &right, leftFirst ? &right : &left};
    SValue* targets[2] = {leftFirst ? &px : &py, leftFirst ? &py : &px};
    for (int i = 0; i < 2; ++i) {
        const int status = F_JS_ToPrimitive(targets[i], *order[i], JS_HINT_NUMBER);
        if (status == JS_EXCEPTION) return status;
        if (status != JS_DONE) {
            // The message is the same whichever operand failed.
            JS_ThrowTypeError("Comparison failed to convert left argument to primitive value.");
            return JS_EXCEPTION;
        }
    }
    // Two strings compare code point by code point, and 1 means left is less. The right side's end
    // is checked first, so equal texts give 0. Example: "ab" vs "abc" ends the left at 'c', giving
    // 1.
    if (px.Kind() == VALUE_STRING && py.Kind() == VALUE_STRING) {
        const auto* a = reinterpret_cast<const unsigned char*>(JS_TextOf(px));
        const auto* b = reinterpret_cast<const unsigned char*>(JS_TextOf(py));
        for (;;) {
            const uint32_t ca = DecodeUtf8(a), cb = DecodeUtf8(b);
            if (cb == 0) {  // the right is a prefix of the left (or equal)
                out->SetReal(0.0);
                return JS_DONE;
            }
            if (ca == 0) {
                out->SetReal(1.0);
                return JS_DONE;
            }
            if (ca != cb) {
                out->SetReal(ca < cb ? 1.0 : 0.0);
                return JS_DONE;
            }
        }
    }
    // Preset to NaN so that an unconverted side reads as NaN. The first failing status is
    // returned.
    SValue nx = SValue::Real(NAN), ny = SValue::Real(NAN);
    int status = F_JS_ToNumber(&nx, px);
    if (status == JS_DONE) status = F_JS_ToNumber(&ny, py);
    if (status != JS_DONE) return status;
    const double a = JS_NumberOf(nx), b = JS_NumberOf(ny);
    // Undefined, not 0, tells the caller that the comparison is unordered.
    if (std::isnan(a) || std::isnan(b)) {
        out->SetUndefined();
        return JS_DONE;
    }
    out->SetReal(a < b ? 1.0 : 0.0);
    return JS_DONE;
}
