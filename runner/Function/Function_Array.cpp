// The type tests and the array built-ins. The array built-ins write into the
// array record in place: every value that shares the array sees the change,
// unlike an element assignment of script code, which copies a shared array first.
#include <cmath>
#include <cstdint>

#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Function/Function_Math.h"

namespace {

// Type tests answer reals, 1 for true and 0 for false, not a bool value.
inline void SetTest(SValue& result, bool test) { result.SetReal(test ? 1.0 : 0.0); }

// The whole kind word, so a container cell marker makes a value no plain kind.
inline bool IsKind(const SValue& value, uint32_t kind) { return value.kind == kind; }

// Reads a number without reporting anything: a value that is no number reads 0.
double QuietReal(const SValue* args, int index) {
    // Both error flags are saved before the read and put back after it, so a failed conversion
    // inside KLGR shows no message and leaves g_VMErrorRaised as the caller had it; anything the
    // read set on either flag is undone.
    const bool trapped = g_VMErrorsSuppressed;
    const bool raised = g_VMErrorRaised;
    g_VMErrorsSuppressed = true;
    const double x = KLGR(args, index);
    g_VMErrorsSuppressed = trapped;
    g_VMErrorRaised = raised;
    return x;
}

// Goes by Kind(), not the raw kind word that IsKind compares, so the two tests can answer
// differently for the same value.
inline bool IsArray(const SValue& value) { return value.Kind() == VALUE_ARRAY; }
// An array value can carry no record (a null pArray); HasRecord lets the length queries answer 0
// for it instead of following the pointer.
inline bool HasRecord(const SValue& value) { return IsArray(value) && value.pArray; }

// row * 32000 + column, wrapping in 32 bits as the index arithmetic of scripts does.
inline int32_t Index2D(int32_t row, int32_t column) {
    // The multiply and add are done unsigned so an overflow wraps instead of being undefined; if
    // the stride is 32000, row 2, column 5 gives 64005, and row 70000 wraps past 2^31 to a
    // negative index.
    return int32_t(uint32_t(row) * uint32_t(ARRAY_ROW_STRIDE) + uint32_t(column));
}

void ReportRange(const char* format) {
    // The four numbers come from g_FailedRead, which the array access filled when it found the
    // index out of range; every format passed here takes four %d in the order row, column, row
    // count, row length.
    VM_Error(format, g_FailedRead.row, g_FailedRead.column, g_FailedRead.rowCount, g_FailedRead.rowLength);
}

// Writes value into the array record at index in place; false (after the
// report) when the index is out of range.
bool WriteElement(SValue* array, const SValue* value, int32_t index, const char* rangeFormat) {
    // Cleared first because Code_SetArrayElement signals a bad index only by setting outOfRange; a
    // true left over from an earlier access would otherwise report a write that went through.
    g_FailedRead.outOfRange = false;
    Code_SetArrayElement(array, value, index);
    if (g_FailedRead.outOfRange) {
        ReportRange(rangeFormat);
        return false;
    }
    return true;
}

// Copies the element at index into result; false (after the report) when out of range.
bool ReadElement(SValue& result, const SValue* array, int32_t index, const char* rangeFormat) {
    // Cleared for the same reason as in WriteElement; a read that fails without setting the flag
    // returns false with no report from here.
    g_FailedRead.outOfRange = false;
    if (Code_GetIndexed(&result, array, index)) return true;
    if (g_FailedRead.outOfRange) ReportRange(rangeFormat);
    return false;
}

// The checks of the counted forms: the argument count and an array value with a record.
bool CheckArrayCall(int argc, const SValue* args, int count, const char* notArray, const char* takes) {
    // The argc > 0 test keeps args[0] from being read when there are no arguments; with a wrong
    // count the message is "takes" when the first argument is an array and "not an array"
    // otherwise.
    if (argc != count) {
        VM_Error("%s", argc > 0 && IsArray(args[0]) ? takes : notArray);
        return false;
    }
    if (!IsArray(args[0])) {
        VM_Error("%s", notArray);
        return false;
    }
    // An array value without a record gets the argument-count message, not the kind message.
    if (!args[0].pArray) {
        VM_Error("%s", takes);
        return false;
    }
    return true;
}

bool RowsEqual(const SArrayRow& a, const SArrayRow& b) {
    // Rows of different length are never equal; elements are compared pairwise by Value_Compare
    // with the tolerance g_CompareEpsilon, and the first mismatch ends the loop.
    if (a.length != b.length) return false;
    for (int32_t i = 0; i < a.length; ++i) {
        if (Value_Compare(b.items[i], a.items[i], 0, g_CompareEpsilon) != 0) return false;
    }
    return true;
}

}  // namespace

// ---- type tests --------------------------------------------------------------------------

void F_is_real(SValue& result, CInstance*, CInstance*, int, SValue* args) { SetTest(result, IsKind(args[0], VALUE_REAL)); }
// Each type test compares the whole kind word, so a value whose kind word carries any extra bits
// answers 0 to every one of them; none of them checks argc before reading args[0].
void F_is_string(SValue& result, CInstance*, CInstance*, int, SValue* args) { SetTest(result, IsKind(args[0], VALUE_STRING)); }
void F_is_array(SValue& result, CInstance*, CInstance*, int, SValue* args) { SetTest(result, IsKind(args[0], VALUE_ARRAY)); }
void F_is_ptr(SValue& result, CInstance*, CInstance*, int, SValue* args) { SetTest(result, IsKind(args[0], VALUE_PTR)); }
void F_is_vec3(SValue& result, CInstance*, CInstance*, int, SValue* args) { SetTest(result, IsKind(args[0], VALUE_VEC3)); }
void F_is_undefined(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    SetTest(result, IsKind(args[0], VALUE_UNDEFINED));
}
void F_is_int32(SValue& result, CInstance*, CInstance*, int, SValue* args) { SetTest(result, IsKind(args[0], VALUE_INT32)); }
void F_is_vec4(SValue& result, CInstance*, CInstance*, int, SValue* args) { SetTest(result, IsKind(args[0], VALUE_VEC4)); }
void F_is_matrix(SValue& result, CInstance*, CInstance*, int, SValue* args) { SetTest(result, IsKind(args[0], VALUE_VEC44)); }
void F_is_int64(SValue& result, CInstance*, CInstance*, int, SValue* args) { SetTest(result, IsKind(args[0], VALUE_INT64)); }
void F_is_bool(SValue& result, CInstance*, CInstance*, int, SValue* args) { SetTest(result, IsKind(args[0], VALUE_BOOL)); }

// NaN and infinity read the argument through QuietReal, so a string or other non-number reads as 0
// and answers 0 without raising an error.
void F_is_nan(SValue& result, CInstance*, CInstance*, int, SValue* args) { SetTest(result, std::isnan(QuietReal(args, 0))); }
void F_is_infinity(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    SetTest(result, std::isinf(QuietReal(args, 0)));
}

// The answer is the string KindName gives for the argument, so it follows that method rather than
// the type tests above.
void F_typeof(SValue& result, CInstance*, CInstance*, int, SValue* args) { result.SetString(args[0].KindName()); }

// ---- lengths -------------------------------------------------------------------------------

void F_array_length_1d(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // Only row 0 counts: a non-array, an array without a record, or a record whose Row(0) is null
    // all answer 0.
    const SArrayRow* row = HasRecord(args[0]) ? args[0].pArray->Row(0) : nullptr;
    result.SetReal(row ? double(row->length) : 0.0);
}

void F_array_length_2d(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    // With fewer than two arguments the row index is never read and the answer is 0.
    if (argc < 2) {
        result.SetReal(0.0);
        return;
    }
    // The row index goes to Row unchecked; a null row from Row answers 0, just as a missing record
    // does.
    const int32_t r = KLGI32(args, 1);
    const SArrayRow* row = HasRecord(args[0]) ? args[0].pArray->Row(r) : nullptr;
    result.SetReal(row ? double(row->length) : 0.0);
}

void F_array_height_2d(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    // The row count is answered only for exactly one argument; any other count, or an array
    // without a record, answers 0.
    result.SetReal(argc == 1 && HasRecord(args[0]) ? double(args[0].pArray->rowCount) : 0.0);
}

// ---- one-dimensional access ------------------------------------------------------------------

void F_array_get(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    // array_get does its own checks instead of CheckArrayCall: the kind is tested before the
    // count, so a call with no arguments reports "not an array", and arguments past the second are
    // ignored.
    if (argc < 1 || !IsArray(args[0])) {
        VM_Error("array_get :: argument 0 is not an array");
        return;
    }
    if (argc < 2 || !args[0].pArray) {
        VM_Error("array_get :: takes 2 arguments");
        return;
    }
    // On a failed read result is left as the caller passed it.
    ReadElement(result, &args[0], KLGI32(args, 1), "array_get :: Index [%d,%d] out of range [%d,%d]");
}

void F_array_set(SValue&, CInstance*, CInstance*, int argc, SValue* args) {
    // result is never written; array_set answers nothing.
    if (!CheckArrayCall(argc, args, 3, "array_set :: argument 0 is not an array", "array_set :: takes 3 arguments")) return;
    WriteElement(&args[0], &args[2], KLGI32(args, 1), "array_set :: variable Index [%d,%d] out of range [%d,%d]");
}

void F_array_set_pre(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    // The count and kind messages name array_set; only the range message names array_set_pre.
    if (!CheckArrayCall(argc, args, 3, "array_set :: argument 0 is not an array", "array_set :: takes 3 arguments")) return;
    // The stored value is answered only when the write went through.
    if (WriteElement(&args[0], &args[2], KLGI32(args, 1), "array_set_pre :: variable Index [%d,%d] out of range [%d,%d]"))
        result = args[2];
}

void F_array_set_post(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    // Only a count below 3 is refused here, so extra arguments are ignored.
    if (argc < 3) {
        VM_Error("array_set_post :: takes 3 arguments");
        return;
    }
    const int32_t index = KLGI32(args, 1);
    const char* range = "array_set_post :: variable Index [%d,%d] out of range [%d,%d]";
    // A non-array gets a generic indexing message; unlike the counted forms, an array without a
    // record is not checked before the read.
    if (!IsArray(args[0])) {
        VM_Error("trying to index a variable which is not an array");
        return;
    }
    // The old element is read into result before the write, so the answer is the value before the
    // change; if the read fails nothing is written.
    if (!ReadElement(result, &args[0], index, range)) return;
    WriteElement(&args[0], &args[2], index, range);
}

// ---- two-dimensional access ------------------------------------------------------------------

void F_array_get_2D(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    // Needs exactly 3 arguments; row and column are folded into one flat index by Index2D.
    if (!CheckArrayCall(argc, args, 3, "array_get_2D :: argument 0 is not an array", "array_get_2D :: takes 3 arguments")) return;
    const int32_t row = KLGI32(args, 1);
    const int32_t column = KLGI32(args, 2);
    ReadElement(result, &args[0], Index2D(row, column), "array_get_2d :: variable Index [%d,%d] out of range [%d,%d]");
}

namespace {

// The three writing forms of two dimensions; returns the index, or false after a report.
bool Set2D(int argc, SValue* args, int32_t* index) {
    // Shared by the three two-dimensional writing forms, all of which take the value to store from
    // args[3].
    if (!CheckArrayCall(argc, args, 4, "array_set_2d :: argument 0 is not an array", "array_set_2d :: takes 4 arguments"))
        return false;
    const int32_t row = KLGI32(args, 1);
    const int32_t column = KLGI32(args, 2);
    *index = Index2D(row, column);
    return true;
}

}  // namespace

void F_array_set_2D(SValue&, CInstance*, CInstance*, int argc, SValue* args) {
    int32_t index;
    if (!Set2D(argc, args, &index)) return;
    // Like array_set, this form answers nothing.
    WriteElement(&args[0], &args[3], index, "array_set_2d :: variable Index [%d,%d] out of range [%d,%d]");
}

void F_array_set_2D_pre(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    int32_t index;
    if (!Set2D(argc, args, &index)) return;
    // args[3] is answered only after a successful write.
    if (WriteElement(&args[0], &args[3], index, "array_set_2d_pre :: variable Index [%d,%d] out of range [%d,%d]"))
        result = args[3];
}

void F_array_set_2D_post(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    int32_t index;
    if (!Set2D(argc, args, &index)) return;
    const char* range = "array_set_2d_post :: variable Index [%d,%d] out of range [%d,%d]";
    // Read before write, as in array_set_post: the answer is the old element, and a failed read
    // stops the write.
    if (!ReadElement(result, &args[0], index, range)) return;
    WriteElement(&args[0], &args[3], index, range);
}

// ---- whole arrays ------------------------------------------------------------------------------

void F_array_equals(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    // Set to false first so every early return answers false.
    result.SetBool(false);
    if (argc != 2) {
        VM_Error("array_equals :: takes 2 arguments");
        return;
    }
    if (!IsArray(args[0])) {
        VM_Error("array_equals :: argument 0 is not an array");
        return;
    }
    if (!IsArray(args[1])) {
        VM_Error("array_equals :: argument 1 is not an array");
        return;
    }
    const SRefArray* a = args[0].pArray;
    const SRefArray* b = args[1].pArray;
    // A missing record counts as zero rows, so two arrays without records are equal, and so is one
    // without a record beside a record with no rows.
    const int32_t rowsA = a ? a->rowCount : 0;
    const int32_t rowsB = b ? b->rowCount : 0;
    if (rowsA != rowsB) return;
    for (int32_t r = 0; r < rowsA; ++r) {
        // Rows are paired by index; the row counts are already known to match.
        if (!RowsEqual(a->rows[r], b->rows[r])) return;
    }
    result.SetBool(true);
}

void F_array_create(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    // result starts undefined, then gets a fresh record and the array kind, so every path below
    // answers an array, empty when no positive size is given.
    result.SetUndefined();
    result.pArray = SRefArray::New(&result);
    result.kind = VALUE_ARRAY;
    if (argc < 1) return;
    const int32_t size = KLGI32(args, 0);
    // A size of 0 or less leaves the array empty.
    if (size < 1) return;
    if (argc > 1) {
        // Last first, so the row grows once.
        for (int32_t i = size - 1; i >= 0; --i) Code_SetArrayElement(&result, &args[1], i);
    } else {
        // Without a fill value only index size - 1 is written with 0, which sizes the row; for
        // size 3 only index 2 is written.
        const SValue zero = SValue::Real(0.0);
        Code_SetArrayElement(&result, &zero, size - 1);
    }
}

void F_array_copy(SValue&, CInstance*, CInstance*, int argc, SValue* args) {
    // The destination is args[0] at index args[1], the source args[2] at index args[3], and
    // args[4] is the count.
    if (argc != 5) {
        VM_Error("array_copy :: takes 5 arguments");
        return;
    }
    if (!IsArray(args[0])) {
        VM_Error("array_copy :: argument 0 is not an array");
        return;
    }
    if (!IsArray(args[2])) {
        VM_Error("array_copy :: argument 2 is not an array");
        return;
    }
    // Widened to 64 bits so that srcIndex + k and destIndex + k cannot overflow; a position past
    // INT32_MAX is skipped alone instead of ending the copy.
    const int64_t destIndex = KLGI32(args, 1);
    const int64_t srcIndex = KLGI32(args, 3);
    const int64_t length = KLGI32(args, 4);
    if (length < 1) return;
    // Within one array, a destination before the source is copied first to last
    // so that no element is overwritten before it has been copied.
    const bool forward = args[0].pArray && args[0].pArray == args[2].pArray && destIndex < srcIndex;
    // With one record, dest 0, src 2 and length 3 go forward (2 to 0, 3 to 1, 4 to 2); otherwise
    // the copy runs last to first, so dest 2, src 0 writes 2 to 4, then 1 to 3, then 0 to 2.
    for (int64_t n = 0; n < length; ++n) {
        const int64_t k = forward ? n : length - 1 - n;
        const int64_t from = srcIndex + k;
        const int64_t to = destIndex + k;
        if (from > INT32_MAX || to > INT32_MAX) continue;
        // A source position that Code_ElementForRead answers null for is skipped, and the
        // destination position is left as it was.
        const SValue* element = Code_ElementForRead(&args[2], int32_t(from));
        if (element) Code_SetArrayElement(&args[0], element, int32_t(to));
    }
}
