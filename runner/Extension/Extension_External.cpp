// The external function table and the direct call of its routines.
#include "Extension/Extension_External.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Code/Code_Array.h"

namespace {

// One registered routine. Its position in s_entries is the native index that DefineNative returns
// and CallFunction takes.
struct SExternalEntry {
    std::string library;
    const void* handle;  // a call needs it non-null
    std::string name;
    ExternalRoutine routine;
    int32_t convention;  // 1: the first dispatcher pair; both pairs call alike here
    int32_t argumentCount;
    int32_t argumentKinds[EXTERNAL_MAX_ARGUMENTS];
    int32_t resultKind;
};

// Indices stay valid until Extension_FreeNatives clears the table.
std::vector<std::unique_ptr<SExternalEntry>> s_entries;
// While set, CallFunction converts the arguments but calls nothing, leaving the result at real 0.
bool s_skipNativeCalls = false;

// 0 to 4 arguments, each a double or a text: the parameter list is built one
// argument at a time, so every one of the 31 argument lists per result kind has
// its own call.
template <typename R, typename... A>
R CallMixed(ExternalRoutine routine, int argc, const int32_t* kinds, const double* reals, const char* const* texts,
            A... a) {
    // Each level appends argument n as reals[n] or texts[n], chosen by kinds[n], and makes the
    // call once n reaches argc. With argc 2 and kinds {real, text}, the levels add a double and
    // then a text, and the call is R(double, const char*). Level 4 calls unconditionally because
    // Dispatch only sends argc up to 4 here.
    constexpr int n = int(sizeof...(A));
    if constexpr (n == 4) {
        return reinterpret_cast<R (*)(A...)>(routine)(a...);
    } else {
        if (argc == n) return reinterpret_cast<R (*)(A...)>(routine)(a...);
        if (kinds[n] == EXTERNAL_KIND_REAL) return CallMixed<R>(routine, argc, kinds, reals, texts, a..., reals[n]);
        return CallMixed<R>(routine, argc, kinds, reals, texts, a..., texts[n]);
    }
}

// The alias turns an index pack of length N into N double parameters.
template <size_t>
using RealParameter = double;

template <typename R, size_t... I>
R CallReals(ExternalRoutine routine, const double* reals, std::index_sequence<I...>) {
    return reinterpret_cast<R (*)(RealParameter<I>...)>(routine)(reals[I]...);
}

// 5 to 16 arguments, every one a double.
template <typename R>
R CallAllReals(ExternalRoutine routine, int argc, const double* reals) {
    // The default case covers 16 arguments. Counts outside 5 to 16 only reach here if
    // EXTERNAL_MAX_ARGUMENTS is larger.
    switch (argc) {
        case 5: return CallReals<R>(routine, reals, std::make_index_sequence<5>{});
        case 6: return CallReals<R>(routine, reals, std::make_index_sequence<6>{});
        case 7: return CallReals<R>(routine, reals, std::make_index_sequence<7>{});
        case 8: return CallReals<R>(routine, reals, std::make_index_sequence<8>{});
        case 9: return CallReals<R>(routine, reals, std::make_index_sequence<9>{});
        case 10: return CallReals<R>(routine, reals, std::make_index_sequence<10>{});
        case 11: return CallReals<R>(routine, reals, std::make_index_sequence<11>{});
        case 12: return CallReals<R>(routine, reals, std::make_index_sequence<12>{});
        case 13: return CallReals<R>(routine, reals, std::make_index_sequence<13>{});
        case 14: return CallReals<R>(routine, reals, std::make_index_sequence<14>{});
        case 15: return CallReals<R>(routine, reals, std::make_index_sequence<15>{});
        default: return CallReals<R>(routine, reals, std::make_index_sequence<16>{});
    }
}

template <typename R>
R Dispatch(const SExternalEntry& entry, int argc, const double* reals, const char* const* texts) {
    // With 5 or more arguments the kinds are ignored and every argument is passed as a double from
    // reals, so a text argument arrives as 0.0.
    if (argc <= 4) return CallMixed<R>(entry.routine, argc, entry.argumentKinds, reals, texts);
    return CallAllReals<R>(entry.routine, argc, reals);
}

}  // namespace

// Accepts any description and returns -1 for every call, the same value DefineNative returns when
// it rejects an entry.
int Extension_CallStub(const char* /*fileName*/, const char* /*functionName*/, int /*convention*/, int /*argc*/,
                       const int32_t* /*isString*/, int /*resultIsString*/) {
    return -1;
}

int Extension_DefineNative(const char* library, const char* name, ExternalRoutine routine, int convention, int argc,
                           const int32_t* argumentKinds, int32_t resultKind) {
    // Rejects a null routine, a count outside 0 to EXTERNAL_MAX_ARGUMENTS, or missing kinds when
    // arguments exist. A null library or name is stored as empty text instead.
    if (!routine || argc < 0 || argc > EXTERNAL_MAX_ARGUMENTS || (argc > 0 && !argumentKinds)) return -1;
    auto entry = std::make_unique<SExternalEntry>();
    entry->library = library ? library : "";
    // The handle is the routine itself, so an accepted entry always has a non-null handle.
    entry->handle = reinterpret_cast<const void*>(routine);
    entry->name = name ? name : "";
    entry->routine = routine;
    entry->convention = convention;
    entry->argumentCount = argc;
    // Kind slots past argc are zeroed, so stale values never steer CallMixed.
    for (int i = 0; i < EXTERNAL_MAX_ARGUMENTS; ++i) entry->argumentKinds[i] = i < argc ? argumentKinds[i] : 0;
    entry->resultKind = resultKind;
    s_entries.push_back(std::move(entry));
    return int(s_entries.size() - 1);
}

void Extension_CallFunction(int32_t nativeIndex, int argc, SValue* args, SValue& result) {
    // Setting real 0 first makes every early return below yield 0.
    result.SetReal(0.0);
    if (nativeIndex < 0 || size_t(nativeIndex) >= s_entries.size()) return;
    const SExternalEntry& entry = *s_entries[size_t(nativeIndex)];
    // A call with a different argument count from the registered one is dropped.
    if (entry.argumentCount != argc || !entry.handle) return;

    // Zero-initialised, so an argument of an unlisted kind passes as 0.0 or as a null text.
    double reals[EXTERNAL_MAX_ARGUMENTS + 1] = {};
    const char* texts[EXTERNAL_MAX_ARGUMENTS + 1] = {};
    for (int i = 0; i < argc; ++i) {
        const SValue& v = args[i];
        switch (v.Kind()) {
            case VALUE_REAL:
            case VALUE_INT32:
            case VALUE_INT64:
            case VALUE_BOOL:
                // All numeric kinds, booleans included, are read through KLGR into the real slot.
                reals[i] = KLGR(args, i);
                break;
            case VALUE_STRING:
                texts[i] = v.pString ? v.pString->text : nullptr;
                break;
            // A pointer value is passed on as a text pointer.
            case VALUE_PTR:
                texts[i] = static_cast<const char*>(v.ptr);
                break;
            default:
                break;
        }
    }
    if (s_skipNativeCalls) return;

    if (entry.resultKind == EXTERNAL_KIND_REAL) {
        result.SetReal(Dispatch<double>(entry, argc, reals, texts));
    } else {
        const char* text = Dispatch<const char*>(entry, argc, reals, texts);
        // A null text result becomes the empty string.
        result.SetString(text ? text : "");
    }
}

void Extension_SetSkipNativeCalls(bool skip) { s_skipNativeCalls = skip; }

bool Extension_GetSkipNativeCalls() { return s_skipNativeCalls; }

int32_t Extension_NativeCount() { return int32_t(s_entries.size()); }

// Once cleared, the native count reads 0 and every old index falls out of range, so CallFunction
// returns 0 for them.
void Extension_FreeNatives() {
    s_entries.clear();
    s_entries.shrink_to_fit();
}
