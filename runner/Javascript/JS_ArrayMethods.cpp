// Array.prototype: the generic methods over "length" and index names, and the
// store methods over an Array's element store.
#include "Javascript/JS_ArrayMethods.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Code/Code_Function.h"
#include "Code/Code_GC.h"
#include "Code/Code_ScriptObject.h"
#include "Javascript/JS_Array.h"
#include "Javascript/JS_Convert.h"
#include "Javascript/JS_Error.h"
#include "Javascript/JS_Function.h"
#include "Javascript/JS_Object.h"

namespace {

// The most elements an element store holds (the stores' own bound).
constexpr int64_t kStoreLimit = int64_t{1} << 24;

// Only objects whose class name is exactly "Array" count here, so an arguments object or any other
// array-like takes the generic paths of the methods below.
bool IsArray(const CScriptObject* object) {
    return object && object->className && strcmp(object->className, "Array") == 0;
}

// Null for a non-Array or when JS_ElementStore gives none; the store methods treat both as a bad
// receiver.
CScriptObject* StoreOfArray(CScriptObject* object) { return IsArray(object) ? JS_ElementStore(object) : nullptr; }

// Reads the global exception flag that the generic methods check after each get, put or delete,
// returning at the first exception.
bool Pending() { return g_JSException.pending; }

SValue ObjectValue(CScriptObject* object) {
    SValue v;
    v.pObj = object;
    v.kind = VALUE_OBJECT;
    return v;
}

// The decimal name of an index.
struct SIndexName {
    // 24 bytes hold any int64 in decimal: at most 19 digits, a sign and the terminator.
    char text[24];
    explicit SIndexName(int64_t index) { snprintf(text, sizeof text, "%" PRId64, index); }
};

SValue GetAt(CScriptObject* object, int64_t index) {
    SValue v = SValue::Unset();
    // A missing element stays VALUE_UNSET, which callers use to tell a hole from a stored
    // undefined.
    JS_GetValue(object, &v, SIndexName(index).text);
    return v;
}

// Existence on the object or its prototype chain.
bool HasAt(CScriptObject* object, int64_t index) {
    SValue v = SValue::Unset();
    JS_GetProperty(object, &v, SIndexName(index).text);
    return v.Kind() != VALUE_UNSET;
}

void PutAt(CScriptObject* object, int64_t index, const SValue& value) {
    // Puts with the throw flag false, as PutLength does; DeleteAt below passes true.
    JS_Put(object, value, SIndexName(index).text, false);
}

void DeleteAt(CScriptObject* object, int64_t index) {
    SValue ignored;
    JS_DefaultDelete(object, &ignored, SIndexName(index).text, true);
}

void PutLength(CScriptObject* object, int64_t length) {
    JS_Put(object, SValue::Real(static_cast<double>(length)), "length", false);
}

// "length" read with the unsigned 32-bit argument getter.
int64_t ReadLength(CScriptObject* object) {
    SValue v = SValue::Unset();
    JS_GetValue(object, &v, "length");
    // An absent length is turned into undefined first, so an object with no length gets KLGU32's
    // result for undefined.
    if (v.Kind() == VALUE_UNSET) v.SetUndefined();
    return KLGU32(&v, 0);
}

// ToString for a method: false when an exception is pending or the
// conversion failed (then the message is thrown as a TypeError).
bool ToText(const SValue& value, SValue* out, const char* failure) {
    // JS_NOT_CONVERTIBLE becomes a TypeError with the caller's message; any other failing status
    // returns false with no new throw, leaving the pending exception as it is.
    const int status = F_JS_ToString(out, value);
    if (status == JS_DONE) return true;
    if (status == JS_NOT_CONVERTIBLE) JS_ThrowTypeError(failure);
    return false;
}

// A hole, undefined and null all contribute empty text to join and toLocaleString.
bool IsAbsentOrEmpty(const SValue& v) {
    const uint32_t kind = v.Kind();
    return kind == VALUE_UNSET || kind == VALUE_UNDEFINED || kind == VALUE_NULL;
}

CScriptObject* ThisObject(CInstance* self) {
    CScriptObject* object = JS_Self(self);
    // The null is still returned after throwing, and each caller returns at once on it.
    if (!object) JS_ThrowTypeError("NoMessage");
    return object;
}

// The element store of an Array this; other receivers are a TypeError.
CScriptObject* ThisStore(CInstance* self, CScriptObject** array) {
    CScriptObject* object = JS_Self(self);
    CScriptObject* store = StoreOfArray(object);
    // A non-Array this, including an arguments object, is rejected here; *array is written only on
    // success.
    if (!store) {
        JS_ThrowTypeError("NoMessage");
        return nullptr;
    }
    *array = object;
    return store;
}

bool IsEntry(const CScriptObject* store, int64_t index) {
    // True only for an index inside the store's current count whose cell is set, so a hole, or an
    // index past a store that has since shrunk, is skipped.
    return store && index >= 0 && index < store->variableCount && store->slots &&
           store->slots[index].Kind() != VALUE_UNSET;
}

// No check is made here; each caller has tested the value with JS_IsCallable or
// JS_IsFunctionObject first.
CScriptFunction* AsFunction(const SValue& value) { return static_cast<CScriptFunction*>(value.pObj); }

// The callback test of the store methods: false after throwing.
bool CheckCallback(int argc, SValue* args, const char* method) {
    // This runs before the receiver is examined, so a missing callback is reported even when this
    // is not an Array.
    if (argc > 0 && JS_IsCallable(args[0])) return true;
    char message[128];
    snprintf(message, sizeof message, "Could not call comparison function from Array.prototype.%s", method);
    JS_ThrowTypeError(message);
    return false;
}

// Calls the callback; false when the method must end (exception or failure).
bool CallBack(CScriptObject* self, SValue* result, const SValue& function, int argc, SValue* args, const char* method) {
    // A JS_EXCEPTION status returns false with the exception left untouched; only a failed call
    // becomes the TypeError naming the method.
    const int status = JS_Call(self, result, function, argc, args);
    if (status == JS_DONE) return true;
    if (status == JS_NOT_CONVERTIBLE) {
        char message[128];
        snprintf(message, sizeof message, "Type error occurred in function called by Array.prototype.%s", method);
        JS_ThrowTypeError(message);
    }
    return false;
}

// ok starts false, so an early return on an exception or failed conversion marks the partial text
// as unusable and join sets no result. For [1, hole, 3] the hole drops the separator after it and
// the text is "1,3"; for [1, null, 3] it is "1,,3".
std::string JoinWith(CScriptObject* object, const std::string& separator, bool* ok) {
    *ok = false;
    const int64_t length = ReadLength(object);
    std::string out;
    bool previousAbsent = false;
    for (int64_t i = 0; i < length; ++i) {
        // An absent element drops the separator that would follow it.
        if (i > 0 && !previousAbsent) out += separator;
        const SValue element = GetAt(object, i);
        if (Pending()) return out;
        previousAbsent = element.Kind() == VALUE_UNSET;
        if (IsAbsentOrEmpty(element)) continue;
        SValue text = SValue::Unset();
        if (!ToText(element, &text, "Array.join : toString on element caused exception")) return out;
        out += JS_TextOf(text);
    }
    *ok = true;
    return out;
}

// The five callback methods share one loop; the mode picks what each answer does and what is
// returned.
enum class EWalk { Every, Some, ForEach, Map, Filter };

void Walk(EWalk mode, const char* method, SValue& result, CInstance* self, int argc, SValue* args) {
    if (!CheckCallback(argc, args, method)) return;
    CScriptObject* array = nullptr;
    CScriptObject* store = ThisStore(self, &array);
    if (!store) return;
    const SValue function = args[0];
    // The second argument is used as this only when it is an object; any other value calls the
    // callback with no this object.
    CScriptObject* thisArg = argc > 1 && args[1].Kind() == VALUE_OBJECT ? args[1].pObj : nullptr;
    // The count is fixed before the loop: elements the callback appends are not visited, while
    // elements it removes are skipped by IsEntry.
    const int32_t count = store->variableCount;
    SValue made;
    CScriptObject* madeStore = nullptr;
    int32_t kept = 0;
    if (mode == EWalk::Map || mode == EWalk::Filter) {
        // filter starts at capacity 8 and adds elements one at a time; map's store is sized to the
        // source count.
        JS_Array_Create(&made, mode == EWalk::Map ? count : 8);
        madeStore = JS_ElementStore(made.pObj);
        // map keeps the holes of the source: its store starts at full length, all absent.
        if (mode == EWalk::Map) madeStore->variableCount = count;
    }
    for (int32_t k = 0; k < count; ++k) {
        // The callback may change the array: its store is found afresh each time.
        CScriptObject* current = StoreOfArray(array);
        if (!IsEntry(current, k)) continue;
        SValue callArgs[3];
        // The callback gets (element, index, array), with the element copied out of its cell.
        JS_CopyCell(&callArgs[0], current->slots[k]);
        callArgs[1].SetReal(k);
        callArgs[2] = ObjectValue(array);
        SValue answer;
        if (!CallBack(thisArg, &answer, function, 3, callArgs, method)) return;
        // Only every, some and filter read the answer's truth; map stores the answer itself and
        // forEach ignores it.
        const bool truth = mode == EWalk::Every || mode == EWalk::Some || mode == EWalk::Filter ? JS_ToBoolean(answer) : false;
        switch (mode) {
            case EWalk::Every:
                // every ends at the first false answer and some at the first true one, leaving the
                // rest of the array unvisited.
                if (!truth) {
                    result.SetBool(false);
                    return;
                }
                break;
            case EWalk::Some:
                if (truth) {
                    result.SetBool(true);
                    return;
                }
                break;
            case EWalk::ForEach: break;
            case EWalk::Map: JS_Array_SetElement(madeStore, k, answer); break;
            case EWalk::Filter:
                if (truth) {
                    // The element is read again after the callback, so filter keeps the value now
                    // at k, or nothing if the callback removed it. For [1, hole, 3] with an
                    // always-true callback the result is [1, 3] and kept ends at 2.
                    current = StoreOfArray(array);
                    if (IsEntry(current, k)) {
                        SValue element;
                        JS_CopyCell(&element, current->slots[k]);
                        JS_Array_SetElement(madeStore, kept++, element);
                    }
                }
                break;
        }
    }
    // Reached only without an early return, so an empty array gives every true and some false.
    switch (mode) {
        case EWalk::Every: result.SetBool(true); break;
        case EWalk::Some: result.SetBool(false); break;
        case EWalk::ForEach: result.SetUndefined(); break;
        case EWalk::Map:
        case EWalk::Filter: result = made; break;
    }
}

// reduce and reduceRight differ only in start and step: k runs up from 0 or down from count-1.
void Reduce(bool fromRight, SValue& result, CInstance* self, int argc, SValue* args) {
    const char* method = fromRight ? "reduceRight" : "reduce";
    if (!CheckCallback(argc, args, method)) return;
    CScriptObject* array = nullptr;
    CScriptObject* store = ThisStore(self, &array);
    if (!store) return;
    const SValue function = args[0];
    const int32_t count = store->variableCount;
    const int32_t step = fromRight ? -1 : 1;
    int32_t k = fromRight ? count - 1 : 0;
    SValue accumulator;
    // With an initial value the loop starts at the first index; without one, the first (or last)
    // cell seeds the accumulator and the loop starts one step in. For reduceRight over [1, 2, 3]
    // with no initial value, the accumulator is 3 and the callback sees k = 1, then 0.
    if (argc >= 2) {
        accumulator = args[1];
    } else {
        // An empty array with no initial value returns an unset result rather than throwing.
        if (count == 0) {
            result = SValue::Unset();
            return;
        }
        JS_CopyCell(&accumulator, store->slots[k]);
        k += step;
    }
    // The condition covers both directions, ending below 0 or at count.
    for (; k >= 0 && k < count; k += step) {
        CScriptObject* current = StoreOfArray(array);
        if (!IsEntry(current, k)) continue;
        SValue callArgs[4];
        callArgs[0] = accumulator;
        JS_CopyCell(&callArgs[1], current->slots[k]);
        callArgs[2].SetReal(k);
        callArgs[3] = ObjectValue(array);
        SValue answer;
        // The callback is called with no this object and gets (accumulator, element, index,
        // array).
        if (!CallBack(nullptr, &answer, function, 4, callArgs, method)) return;
        accumulator = answer;
    }
    result = accumulator;
}

// The sort's quicksort over the live store. Every comparison may run script
// code (the comparator, or toString of an element); when that code replaced,
// grew or shrank the store the sort ends there, so it never touches a cell
// outside the store it started on.
class CSorter {
public:
    // The store, its slot pointer and its count are recorded here, and Unchanged compares all
    // three after each comparison.
    CSorter(CScriptObject* array, CScriptObject* store, const SValue* comparator)
        : array_(array), store_(store), slots_(store->slots), count_(store->variableCount), comparator_(comparator) {}

    // JS_DONE, JS_EXCEPTION, or JS_NOT_CONVERTIBLE after a failed conversion or call.
    int Run() {
        std::vector<std::pair<int32_t, int32_t>> ranges;
        // count_ - 1 is at least 1, since sort builds a sorter only for more than one element.
        ranges.emplace_back(0, count_ - 1);
        // An explicit stack in place of recursion, with the same order: the
        // left part is sorted completely before the right one.
        while (!ranges.empty()) {
            const auto [lo, hi] = ranges.back();
            ranges.pop_back();
            if (lo >= hi) continue;
            // The middle element becomes the pivot at lo, and cells lo+1..last collect the
            // elements found less than it. For lo 0 and hi 4 the pivot comes from index 2.
            Swap(lo, (lo + hi) / 2);
            int32_t last = lo;
            for (int32_t i = lo + 1; i <= hi; ++i) {
                const bool less = Less(i, lo);
                // The stop is tested before the swap, so once script code changed the store no
                // further cell is moved.
                if (stopped_) return status_;
                if (less) Swap(i, ++last);
            }
            // The pivot moves between the two parts; the right range is pushed first so the left
            // one is popped and sorted first.
            Swap(lo, last);
            ranges.emplace_back(last + 1, hi);
            ranges.emplace_back(lo, last - 1);
        }
        return status_;
    }

private:
    void Swap(int32_t a, int32_t b) {
        if (a == b) return;
        // Whole cells move: no reference is taken or released.
        SValue* cells = slots_;
        unsigned char held[sizeof(SValue)];
        memcpy(held, static_cast<void*>(&cells[a]), sizeof(SValue));
        memcpy(static_cast<void*>(&cells[a]), static_cast<void*>(&cells[b]), sizeof(SValue));
        memcpy(static_cast<void*>(&cells[b]), held, sizeof(SValue));
    }

    // Any change of the store object, its slots pointer or its count makes this false.
    bool Unchanged() const {
        const CScriptObject* store = StoreOfArray(array_);
        return store == store_ && store->slots == slots_ && store->variableCount == count_;
    }

    // Run returns status_ as soon as it sees stopped_, so the status of the first stop is the one
    // reported.
    void Stop(int status) {
        stopped_ = true;
        status_ = status;
    }

    bool Less(int32_t i, int32_t j) {
        const SValue& x = slots_[i];
        const SValue& y = slots_[j];
        // Without a comparator, undefined sorts after everything: an undefined x is never less,
        // and anything is less than an undefined y. Two strings compare by strcmp with no script
        // code run.
        if (!comparator_) {
            if (x.Kind() == VALUE_UNDEFINED) return false;
            if (y.Kind() == VALUE_UNDEFINED) return true;
            if (x.Kind() == VALUE_STRING && y.Kind() == VALUE_STRING) return strcmp(JS_TextOf(x), JS_TextOf(y)) < 0;
        }
        // Copies of the two cells are passed on, so script code gets values rather than the live
        // cells being sorted.
        SValue pair[2];
        JS_CopyCell(&pair[0], x);
        JS_CopyCell(&pair[1], y);
        bool less = false;
        if (comparator_) {
            SValue answer;
            const int status = JS_Call(nullptr, &answer, *comparator_, 2, pair);
            if (status != JS_DONE) {
                Stop(status);
                return false;
            }
            SValue number = SValue::Real(NAN);
            const int converted = F_JS_ToNumber(&number, answer);
            if (converted != JS_DONE) {
                Stop(converted);
                return false;
            }
            // Truncated toward zero: only -1 and below count as less.
            less = JS_NumberOf(number) <= -1.0;
        } else {
            // Otherwise both cells are converted with ToString and compared by strcmp, so 10 sorts
            // before 9 because "10" is less than "9".
            SValue left = SValue::Unset(), right = SValue::Unset();
            int status = F_JS_ToString(&left, pair[0]);
            if (status == JS_DONE) status = F_JS_ToString(&right, pair[1]);
            if (status != JS_DONE) {
                Stop(status);
                return false;
            }
            less = strcmp(JS_TextOf(left), JS_TextOf(right)) < 0;
        }
        // A change made by script code ends the sort with JS_DONE: the array keeps whatever order
        // it reached and no error is raised.
        if (!Unchanged()) Stop(JS_DONE);
        return less;
    }

    CScriptObject* array_;
    CScriptObject* store_;
    SValue* slots_;
    int32_t count_;
    const SValue* comparator_;
    bool stopped_ = false;
    int status_ = JS_DONE;
};

}  // namespace

// Calls this.join when it is callable, otherwise Object.prototype's toString when that is a
// function object; when neither applies, result is left as the caller passed it.
void JS_Array_toString(SValue& result, CInstance* self, CInstance*, int, SValue*) {
    CScriptObject* object = ThisObject(self);
    if (!object) return;
    SValue join = SValue::Unset();
    JS_GetValue(object, &join, "join");
    if (Pending()) return;
    if (JS_IsCallable(join)) {
        JS_CallFunction(object, &result, AsFunction(join), 0, nullptr);
        return;
    }
    SValue fallback = SValue::Unset();
    if (g_JSObjectPrototype) JS_GetValue(g_JSObjectPrototype, &fallback, "toString");
    if (fallback.Kind() == VALUE_OBJECT && JS_IsFunctionObject(fallback.pObj))
        JS_CallFunction(object, &result, AsFunction(fallback), 0, nullptr);
}

void JS_Array_toLocaleString(SValue& result, CInstance* self, CInstance*, int, SValue*) {
    CScriptObject* object = ThisObject(self);
    if (!object) return;
    // Same separator rule as JoinWith: a hole drops the comma after it.
    const int64_t length = ReadLength(object);
    std::string out;
    bool previousAbsent = false;
    for (int64_t i = 0; i < length; ++i) {
        if (i > 0 && !previousAbsent) out += ',';
        const SValue element = GetAt(object, i);
        if (Pending()) return;
        previousAbsent = element.Kind() == VALUE_UNSET;
        if (IsAbsentOrEmpty(element)) continue;
        SValue wrapper = SValue::Unset();
        // Each element is wrapped by ToObject and its toLocaleString is called on the wrapper; an
        // element whose method is not callable adds no text.
        const int status = F_JS_ToObject(&wrapper, element);
        if (status == JS_EXCEPTION) return;
        if (status != JS_DONE || wrapper.Kind() != VALUE_OBJECT || !wrapper.pObj) {
            JS_ThrowTypeError("Array.toLocaleString : toString on element caused exception");
            return;
        }
        SValue method = SValue::Unset();
        JS_GetValue(wrapper.pObj, &method, "toLocaleString");
        if (Pending()) return;
        if (!JS_IsCallable(method)) continue;
        SValue answer;
        if (JS_CallFunction(wrapper.pObj, &answer, AsFunction(method), 0, nullptr) == JS_EXCEPTION) return;
        SValue text = SValue::Unset();
        if (!ToText(answer, &text, "Array.toLocaleString : toString on element caused exception")) return;
        out += JS_TextOf(text);
    }
    // The result is set only after every element succeeded.
    result.SetString(out.c_str());
}

// The result always starts from this, even when this is not an Array.
void JS_Array_concat(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    CScriptObject* object = ThisObject(self);
    if (!object) return;
    SValue made;
    JS_Array_Create(&made, 8);
    CScriptObject* store = JS_ElementStore(made.pObj);
    int32_t count = 0;
    auto append = [&](const SValue& item) {
        // Arrays contribute the cells of their store directly, without reading their length or
        // prototype; every other value, including a non-Array this, is added in its string form.
        // [1, hole, 2].concat(3) gives [1, 2, "3"].
        if (item.Kind() == VALUE_OBJECT && IsArray(item.pObj)) {
            // Holes close up.
            const CScriptObject* source = JS_ElementStore(item.pObj);
            for (int32_t i = 0; source && i < source->variableCount; ++i) {
                if (source->slots[i].Kind() == VALUE_UNSET) continue;
                SValue element;
                JS_CopyCell(&element, source->slots[i]);
                JS_Array_SetElement(store, count++, element);
            }
            return true;
        }
        SValue text = SValue::Unset();
        if (!ToText(item, &text, "Array.concat : toString on element caused exception")) return false;
        JS_Array_SetElement(store, count++, text);
        return true;
    };
    if (!append(ObjectValue(object))) return;
    for (int i = 0; i < argc; ++i)
        if (!append(args[i])) return;
    result = made;
}

void JS_Array_join(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    CScriptObject* object = ThisObject(self);
    if (!object) return;
    // The separator defaults to a comma and is converted before any element is read.
    std::string separator = ",";
    if (argc > 0) {
        SValue text = SValue::Unset();
        if (!ToText(args[0], &text, "Array.join : toString on seperator caused exception")) return;
        separator = JS_TextOf(text);
    }
    bool ok = false;
    const std::string text = JoinWith(object, separator, &ok);
    // A failed join leaves result untouched, with the exception pending.
    if (ok) result.SetString(text.c_str());
}

void JS_Array_pop(SValue& result, CInstance* self, CInstance*, int, SValue*) {
    CScriptObject* object = ThisObject(self);
    if (!object) return;
    const int64_t length = ReadLength(object);
    // For length 3 the method reads index 2, deletes it and writes length 2; an empty object
    // returns undefined without writing length.
    if (length == 0) {
        result.SetUndefined();
        return;
    }
    SValue element = GetAt(object, length - 1);
    if (Pending()) return;
    DeleteAt(object, length - 1);
    if (Pending()) return;
    PutLength(object, length - 1);
    if (element.Kind() == VALUE_UNSET) element.SetUndefined();
    result = element;
}

void JS_Array_push(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    CScriptObject* object = ThisObject(self);
    if (!object) return;
    if (argc == 1) {
        // The fast path applies only to one argument on a real Array: the element goes to the
        // store's end, and the count read back after the write is the result.
        if (CScriptObject* store = StoreOfArray(object)) {
            JS_Array_SetElement(store, store->variableCount, args[0]);
            result.SetReal(store->variableCount);
            return;
        }
    }
    // The generic path puts the arguments at length, length+1 and onward, then writes the new
    // length: length 3 with two arguments puts "3" and "4" and writes 5.
    int64_t length = ReadLength(object);
    for (int i = 0; i < argc; ++i) {
        PutAt(object, length++, args[i]);
        if (Pending()) return;
    }
    PutLength(object, length);
    result.SetReal(static_cast<double>(length));
}

void JS_Array_reverse(SValue& result, CInstance* self, CInstance*, int, SValue*) {
    CScriptObject* object = ThisObject(self);
    if (!object) return;
    const int64_t length = ReadLength(object);
    // Only index pairs below middle are visited; for length 5 these are (0,4) and (1,3), and index
    // 2 stays.
    const int64_t middle = length / 2;
    for (int64_t lower = 0; lower != middle; ++lower) {
        const int64_t upper = length - lower - 1;
        // Existence counts the prototype chain too; when only one side exists its value moves
        // across and its own index is deleted, so a hole moves to the mirror position instead of
        // becoming undefined.
        const bool lowerExists = HasAt(object, lower);
        const bool upperExists = HasAt(object, upper);
        const SValue lowerValue = lowerExists ? GetAt(object, lower) : SValue();
        const SValue upperValue = upperExists ? GetAt(object, upper) : SValue();
        if (Pending()) return;
        if (lowerExists && upperExists) {
            PutAt(object, lower, upperValue);
            PutAt(object, upper, lowerValue);
        } else if (upperExists) {
            PutAt(object, lower, upperValue);
            DeleteAt(object, upper);
        } else if (lowerExists) {
            DeleteAt(object, lower);
            PutAt(object, upper, lowerValue);
        }
        if (Pending()) return;
    }
    result = ObjectValue(object);
}

void JS_Array_shift(SValue& result, CInstance* self, CInstance*, int, SValue*) {
    CScriptObject* object = ThisObject(self);
    if (!object) return;
    const int64_t length = ReadLength(object);
    // An empty object still gets length 0 written.
    if (length == 0) {
        PutLength(object, 0);
        result.SetUndefined();
        return;
    }
    SValue first = GetAt(object, 0);
    if (Pending()) return;
    // Each element moves down one index in ascending order, and a hole deletes its target; for [a,
    // b, c] this puts b at 0 and c at 1, deletes 2, writes length 2 and returns a.
    for (int64_t k = 1; k < length; ++k) {
        if (HasAt(object, k))
            PutAt(object, k - 1, GetAt(object, k));
        else
            DeleteAt(object, k - 1);
        if (Pending()) return;
    }
    DeleteAt(object, length - 1);
    if (Pending()) return;
    PutLength(object, length - 1);
    if (first.Kind() == VALUE_UNSET) first.SetUndefined();
    result = first;
}

void JS_Array_slice(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    CScriptObject* object = ThisObject(self);
    if (!object) return;
    const int64_t length = ReadLength(object);
    // Negative positions count from the end and every position clamps to 0..length; with length 5,
    // slice(-2) gives start 3 and end 5.
    auto bound = [length](int64_t v) { return v < 0 ? (length + v < 0 ? 0 : length + v) : (v > length ? length : v); };
    const int64_t start = argc > 0 ? bound(KLGI32(args, 0)) : 0;
    const int64_t end = argc > 1 ? bound(KLGI32(args, 1)) : length;
    SValue made;
    // Capacity is the span capped at 1024, or 0 when end is not past start.
    JS_Array_Create(&made, static_cast<int32_t>(end - start > 1024 ? 1024 : (end > start ? end - start : 0)));
    for (int64_t k = start; k < end; ++k) {
        // Holes of the source are skipped, so they stay absent at the same relative positions.
        if (!HasAt(object, k)) continue;
        SValue value = GetAt(object, k);
        if (Pending()) return;
        value.flags = 7;
        // Elements are defined under their offset from start, so with start 3 index 3 lands at
        // "0".
        JS_DefineOwnProperty(made.pObj, SIndexName(k - start).text, &value, false);
    }
    result = made;
}

void JS_Array_splice(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    CScriptObject* object = ThisObject(self);
    if (!object) return;
    const int64_t length = ReadLength(object);
    // A missing start or delete count reads as 0.
    const int64_t relative = argc > 0 ? KLGI32(args, 0) : 0;
    // start clamps like slice; deleteCount then clamps to 0..length-start.
    const int64_t start = relative < 0 ? (length + relative < 0 ? 0 : length + relative) : (relative > length ? length : relative);
    int64_t deleteCount = argc > 1 ? KLGI32(args, 1) : 0;
    if (deleteCount < 0) deleteCount = 0;
    if (deleteCount > length - start) deleteCount = length - start;
    const int64_t itemCount = argc > 2 ? argc - 2 : 0;
    SValue* items = argc > 2 ? args + 2 : nullptr;

    SValue removed;
    // The removed elements are gathered before any move overwrites them, at indices
    // 0..deleteCount-1, with holes left absent.
    JS_Array_Create(&removed, static_cast<int32_t>(deleteCount > 1024 ? 1024 : deleteCount));
    for (int64_t k = 0; k < deleteCount; ++k) {
        if (!HasAt(object, start + k)) continue;
        SValue value = GetAt(object, start + k);
        if (Pending()) return;
        value.flags = 7;
        JS_DefineOwnProperty(removed.pObj, SIndexName(k).text, &value, false);
    }
    // Fewer items than deleted: the tail moves down in ascending order so each source is read
    // before it is overwritten, then the freed top indices are deleted. [a,b,c,d,e,f] with start
    // 1, deleteCount 3 and one item x moves e to 2 and f to 3, deletes 5 and 4, then puts x at 1,
    // giving [a,x,e,f] with length 4.
    if (itemCount < deleteCount) {
        for (int64_t k = start; k < length - deleteCount; ++k) {
            const int64_t from = k + deleteCount, to = k + itemCount;
            if (HasAt(object, from))
                PutAt(object, to, GetAt(object, from));
            else
                DeleteAt(object, to);
            if (Pending()) return;
        }
        for (int64_t k = length; k > length - deleteCount + itemCount; --k) {
            DeleteAt(object, k - 1);
            if (Pending()) return;
        }
    } else if (itemCount > deleteCount) {
        // More items than deleted: the tail moves up in descending order for the same reason.
        // [a,b,c] with start 1, no deletion and items x, y moves c to 4 and b to 3, then puts x
        // and y at 1 and 2.
        for (int64_t k = length - deleteCount; k > start; --k) {
            const int64_t from = k + deleteCount - 1, to = k + itemCount - 1;
            if (HasAt(object, from))
                PutAt(object, to, GetAt(object, from));
            else
                DeleteAt(object, to);
            if (Pending()) return;
        }
    }
    for (int64_t i = 0; i < itemCount; ++i) {
        PutAt(object, start + i, items[i]);
        if (Pending()) return;
    }
    // The new length is written last, after every put.
    PutLength(object, length - deleteCount + itemCount);
    result = removed;
}

void JS_Array_sort(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    // A non-callable comparator is rejected before the receiver is checked; with no argument the
    // default string order is used.
    if (argc > 0 && !JS_IsCallable(args[0])) {
        JS_ThrowTypeError("Could not call comparison function from Array.prototype.sort");
        return;
    }
    CScriptObject* array = nullptr;
    CScriptObject* store = ThisStore(self, &array);
    if (!store) return;
    // Zero or one element needs no comparison, and the array itself is returned either way.
    if (store->variableCount > 1 && store->slots) {
        CSorter sorter(array, store, argc > 0 ? &args[0] : nullptr);
        const int status = sorter.Run();
        // An exception from the comparator or a conversion stays pending as thrown; only a failed
        // conversion or call becomes this TypeError.
        if (status == JS_EXCEPTION) return;
        if (status == JS_NOT_CONVERTIBLE) {
            JS_ThrowTypeError("Could not convert array entry to string in call to Array.prototype.sort.");
            return;
        }
    }
    result = ObjectValue(array);
}

void JS_Array_unshift(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    CScriptObject* array = nullptr;
    CScriptObject* store = ThisStore(self, &array);
    if (!store) return;
    const int32_t count = store->variableCount;
    if (argc > 0) {
        // The 64-bit sum is tested against the 2^24 store bound before it is narrowed into the
        // int32 total.
        if (count + static_cast<int64_t>(argc) > kStoreLimit) {
            JS_ThrowRangeError("NoMessage");
            return;
        }
        const int32_t total = count + argc;
        JS_ElementStore_Resize(store, total);
        SValue* cells = store->slots;
        // Cells the resize added are freed if they need it, because the memmove below overwrites
        // them without releasing anything.
        for (int32_t i = count; i < total; ++i)
            if (cells[i].NeedsFree()) cells[i].Free();
        // The elements move up whole, keeping their attributes.
        memmove(static_cast<void*>(cells + argc), static_cast<void*>(cells), sizeof(SValue) * static_cast<size_t>(count));
        GC_PushOwner(store);
        // After the memmove, cells 0..argc-1 are bit copies of cells that now also live higher up,
        // so each is reset to undefined without Free before its argument is copied in. With count
        // 3 and two arguments, [a,b,c,_,_] becomes [a,b,a,b,c] and then [x,y,a,b,c].
        for (int32_t i = 0; i < argc; ++i) {
            cells[i].v64 = 0;
            cells[i].flags = 0;
            cells[i].kind = VALUE_UNDEFINED;
            JS_CopyCell(&cells[i], args[i]);
        }
        GC_PopOwner();
        // The count is raised only after every new cell has been written.
        store->variableCount = total;
    }
    // The returned length is count plus argc, also when argc is 0.
    result.SetReal(static_cast<double>(count) + argc);
}

void JS_Array_indexOf(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    CScriptObject* array = nullptr;
    CScriptObject* store = ThisStore(self, &array);
    if (!store) return;
    result.SetReal(-1);
    const int32_t count = store->variableCount;
    if (count == 0) return;
    const SValue search = argc > 0 ? args[0] : SValue();
    const int32_t start = argc > 1 ? KLGI32(args, 1) : 0;
    if (start < 0) return;
    // The store cells are compared with JS_StrictEquals from start upward, and the first match's
    // index is the result.
    for (int32_t i = start; i < count; ++i)
        if (JS_StrictEquals(store->slots[i], search)) {
            result.SetReal(i);
            return;
        }
}

void JS_Array_lastIndexOf(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    CScriptObject* array = nullptr;
    CScriptObject* store = ThisStore(self, &array);
    if (!store) return;
    result.SetReal(-1);
    const int32_t count = store->variableCount;
    if (count == 0) return;
    const SValue search = argc > 0 ? args[0] : SValue();
    // fromIndex defaults to the last index and is clamped down to it; the search runs toward 0.
    int32_t start = argc > 1 ? KLGI32(args, 1) : count - 1;
    if (start > count - 1) start = count - 1;
    for (int32_t i = start; i >= 0; --i)
        if (JS_StrictEquals(store->slots[i], search)) {
            result.SetReal(i);
            return;
        }
}

// Each of these passes its own method name, which appears in the TypeError messages of
// CheckCallback and CallBack.
void JS_Array_every(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    Walk(EWalk::Every, "every", result, self, argc, args);
}
void JS_Array_some(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    Walk(EWalk::Some, "some", result, self, argc, args);
}
void JS_Array_forEach(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    Walk(EWalk::ForEach, "forEach", result, self, argc, args);
}
void JS_Array_map(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    Walk(EWalk::Map, "map", result, self, argc, args);
}
void JS_Array_filter(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    Walk(EWalk::Filter, "filter", result, self, argc, args);
}
// reduce and reduceRight only select the direction Reduce walks.
void JS_Array_reduce(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    Reduce(false, result, self, argc, args);
}
void JS_Array_reduceRight(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    Reduce(true, result, self, argc, args);
}
