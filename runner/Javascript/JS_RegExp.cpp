// RegExp objects over PCRE 8 and the String methods that take a pattern:
// match, replace, search and split with a RegExp separator.
//
// Every search runs pcre_exec unanchored, so a "no match" from a start offset
// already covers every later offset: a search ends there instead of trying the
// next byte. An error other than "no match" (the match limits included) writes
// its line to the debug console and ends the search as a failure.
#include "Javascript/JS_RegExp.h"

#include <pcre.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Code/Code_Global.h"
#include "Code/Code_ScriptObject.h"
#include "Javascript/JS_Array.h"
#include "Javascript/JS_Convert.h"
#include "Javascript/JS_Error.h"
#include "Javascript/JS_Function.h"
#include "Javascript/JS_Object.h"
#include "Javascript/JS_String.h"
#include "Platform/DebugConsole.h"
#include "Platform/UTF8.h"

CScriptObject* g_JSRegExpPrototype = nullptr;

namespace {

// Bounds on one pcre_exec call: its backtracking steps, and its recursion depth,
// which PCRE spends on the native stack. Past either the search ends with an
// error instead of running for minutes or overflowing the stack.
constexpr unsigned long kMatchLimit = 1000000;
constexpr unsigned long kRecursionLimit = 4000;
// The most match records a global replacement collects; later matches stay.
constexpr size_t kMaxReplaceMatches = 100;

// The compiled pattern and its study data, released with the RegExp object.
class CRegExpPattern : public IValueOwned {
public:
    CRegExpPattern(pcre* code, pcre_extra* study) : code(code), study(study) {
        if (pcre_fullinfo(code, study, PCRE_INFO_CAPTURECOUNT, &captureCount) != 0 || captureCount < 0) captureCount = 0;
    }
    ~CRegExpPattern() override {
        if (study) pcre_free_study(study);
        pcre_free(code);
    }
    CRegExpPattern(const CRegExpPattern&) = delete;
    CRegExpPattern& operator=(const CRegExpPattern&) = delete;

    pcre* code;
    pcre_extra* study;
    int captureCount = 0;
};

const char* const kPatternProperty = "[[Pattern]]";

const CRegExpPattern* PatternOf(CScriptObject* object) {
    if (!JS_IsRegExp(object)) return nullptr;
    const SValue* cell = object->FindPropertyByName(kPatternProperty);
    if (!cell || cell->Kind() != VALUE_PTR || !cell->ptr) return nullptr;
    return static_cast<const CRegExpPattern*>(static_cast<IValueOwned*>(cell->ptr));
}

// One match: the substrings the match reported (rc) and their byte offsets
// (-1 for a group that took no part).
struct SMatch {
    int count = 0;
    std::vector<int> offsets;  // start, end per substring
    int Start(int i = 0) const { return offsets[2 * i]; }
    int End(int i = 0) const { return offsets[2 * i + 1]; }
    std::string Text(const char* subject, int i) const {
        if (i >= count || Start(i) < 0 || End(i) < Start(i)) return std::string();
        return std::string(subject + Start(i), static_cast<size_t>(End(i) - Start(i)));
    }
};

enum class EErrorWording { Exec, Search };

void LogExecError(int rc, EErrorWording wording) {
    switch (rc) {
        case PCRE_ERROR_NULL: g_pDebugConsole->Output("PCRE_ERROR_NULL error\n"); break;
        case PCRE_ERROR_BADOPTION: g_pDebugConsole->Output("PCRE_ERROR_BADOPTION error\n"); break;
        case PCRE_ERROR_BADMAGIC: g_pDebugConsole->Output("PCRE_ERROR_BADMAGIC error\n"); break;
        case PCRE_ERROR_UNKNOWN_NODE: g_pDebugConsole->Output("PCRE_ERROR_UNKNOWN_NODE error\n"); break;
        case PCRE_ERROR_NOMEMORY: g_pDebugConsole->Output("PCRE_ERROR_NOMEMORY error\n"); break;
        default: g_pDebugConsole->Output(wording == EErrorWording::Search ? "unknown error\n" : "unkown error\n"); break;
    }
}

// Searches from start. True with the match filled; false for no match, a
// start outside the subject or an error (logged). The offset vector is sized
// from the pattern's capture count, so every group fits.
bool Exec(const CRegExpPattern& pattern, const char* subject, size_t length, int start, SMatch* match,
          EErrorWording wording = EErrorWording::Exec) {
    if (length > static_cast<size_t>(INT_MAX) || start < 0 || static_cast<size_t>(start) > length) return false;
    pcre_extra extra{};
    if (pattern.study) extra = *pattern.study;
    extra.flags |= PCRE_EXTRA_MATCH_LIMIT | PCRE_EXTRA_MATCH_LIMIT_RECURSION;
    extra.match_limit = kMatchLimit;
    extra.match_limit_recursion = kRecursionLimit;
    const int groups = pattern.captureCount + 1;
    std::vector<int> vector(static_cast<size_t>(groups) * 3, -1);
    const int rc = pcre_exec(pattern.code, &extra, subject, static_cast<int>(length), start, 0, vector.data(),
                             static_cast<int>(vector.size()));
    if (rc == PCRE_ERROR_NOMATCH) return false;
    if (rc < 0) {
        LogExecError(rc, wording);
        return false;
    }
    match->count = rc == 0 ? groups : rc;  // 0: the vector was too small (it never is)
    // \K inside a lookaround can report a start before the search's start or
    // after the match's end: keep the match within [start, end] so the pieces
    // between matches never run backwards.
    if (vector[0] < start) vector[0] = start;
    if (vector[0] > vector[1]) vector[0] = vector[1];
    match->offsets.assign(vector.begin(), vector.begin() + 2 * groups);
    return true;
}

void SetNull(SValue& result) {
    result.SetUndefined();
    result.kind = VALUE_NULL;
}

void SetObject(SValue& result, CScriptObject* object) {
    result.SetUndefined();
    result.pObj = object;
    result.kind = VALUE_OBJECT;
}

bool BoolProperty(CScriptObject* object, const char* name) {
    SValue value = SValue::Unset();
    JS_GetValue(object, &value, name);
    return value.Kind() != VALUE_UNSET && JS_ToBoolean(value);
}

// "lastIndex" read as a 32-bit integer; false when a conversion threw.
bool LastIndex(CScriptObject* object, int32_t* out) {
    SValue value = SValue::Unset();
    JS_GetValue(object, &value, "lastIndex");
    SValue number = SValue::Real(0);
    if (value.Kind() != VALUE_UNSET && F_JS_ToInt32(&number, value) == JS_EXCEPTION) return false;
    *out = number.Kind() == VALUE_REAL ? static_cast<int32_t>(number.real) : 0;
    return true;
}

void SetLastIndex(CScriptObject* object, double value, bool throwFlag) {
    JS_Put(object, SValue::Real(value), "lastIndex", throwFlag);
}

CScriptObject* RegExpThis(CInstance* self) {
    CScriptObject* object = JS_Self(self);
    if (PatternOf(object)) return object;
    JS_ThrowTypeError("NoMessage");
    return nullptr;
}

// The flags text of a RegExp object: g, i and m for the flags set, in that order.
std::string FlagsOf(CScriptObject* object) {
    std::string flags;
    if (BoolProperty(object, "global")) flags += 'g';
    if (BoolProperty(object, "ignoreCase")) flags += 'i';
    if (BoolProperty(object, "multiline")) flags += 'm';
    return flags;
}

// exec, test and the match loop: ToString of the subject, the start from
// lastIndex when global. False when the routine must return.
bool SubjectArgument(int argc, SValue* args, SValue* subject) {
    const int status = F_JS_ToString(subject, argc > 0 ? args[0] : SValue());
    if (status == JS_NOT_CONVERTIBLE) JS_ThrowTypeError("Could not convert pattern argument to a string in new RegExp");
    return status == JS_DONE;
}

// The RegExp of search and match: the argument itself, or a new one made from
// it. Null when the construction gave no object.
CScriptObject* RegExpArgument(int argc, SValue* args, SValue* holder) {
    if (argc > 0 && args[0].Kind() == VALUE_OBJECT && JS_IsRegExp(args[0].pObj)) return args[0].pObj;
    JS_RegExp_Construct(*holder, nullptr, nullptr, argc > 0 ? 1 : 0, args);
    return holder->Kind() == VALUE_OBJECT ? holder->pObj : nullptr;
}

// The search step of replace: from start, lastIndex set to the match end, or
// to 0 when nothing is found. False when nothing was found or [[Put]] threw.
bool ExecAt(CScriptObject* regexp, const CRegExpPattern& pattern, const char* subject, size_t length, int64_t start,
            SMatch* match) {
    if (start >= 0 && start <= static_cast<int64_t>(length) &&
        Exec(pattern, subject, length, static_cast<int>(start), match)) {
        SetLastIndex(regexp, match->End(), true);
        return !g_JSException.pending;
    }
    SetLastIndex(regexp, 0, false);
    return false;
}

// Appends the replacement text with its dollar patterns expanded. Digits
// select substrings only in the RegExp form (groups); the plain form keeps them.
void ExpandReplacement(std::string& out, const char* replacement, const char* subject, const SMatch& match,
                       bool groups) {
    const size_t subjectLength = strlen(subject);
    for (const char* r = replacement; *r;) {
        if (r[0] != '$' || r[1] == '\0') {
            out += *r++;
            continue;
        }
        const char c = r[1];
        if (c == '$') {
            out += '$';
        } else if (c == '&') {
            out += match.Text(subject, 0);
        } else if (c == '\'') {
            const size_t end = static_cast<size_t>(match.End());
            if (end < subjectLength) out.append(subject + end, subjectLength - end);
        } else if (c == '`') {
            out.append(subject, static_cast<size_t>(match.Start()));
        } else if (groups && c >= '0' && c <= '9') {
            int d = c - '0';
            if (match.count > 9 && r[2] >= '0' && r[2] <= '9') {
                d = d * 10 + (r[2] - '0');
                ++r;
            }
            if (d < match.count) out += match.Text(subject, d);
        } else {
            out += '$';
            out += c;
        }
        r += 2;
    }
}

// The replacement of one match by a function: its result appended as text.
// False when the call threw.
bool CallReplacer(STextBuffer& out, CScriptFunction* function, const char* subject, const SMatch& match) {
    std::vector<SValue> arguments;
    arguments.push_back(JS_MakeString(match.Text(subject, 0).c_str()));
    for (int i = 1; i < match.count; ++i) arguments.push_back(JS_MakeString(match.Text(subject, i).c_str()));
    arguments.push_back(SValue::Real(match.Start()));
    arguments.push_back(JS_MakeString(subject));
    SValue value;
    CScriptObject* global = reinterpret_cast<CScriptObject*>(g_pGlobal);
    if (JS_CallFunction(global, &value, function, static_cast<int>(arguments.size()), arguments.data()) == JS_EXCEPTION)
        return false;
    out.AppendValue(value);
    return true;
}

// The replacement value: a function object, or its text (converted now).
// False when the routine must return.
bool ReplaceValue(int argc, SValue* args, CScriptFunction** function, SValue* text) {
    const SValue value = argc > 1 ? args[1] : SValue();
    if (JS_IsCallable(value)) {
        *function = static_cast<CScriptFunction*>(value.pObj);
        return true;
    }
    const int status = F_JS_ToString(text, value);
    if (status == JS_NOT_CONVERTIBLE) JS_ThrowTypeError("NoMessage");
    return status == JS_DONE;
}

void ReplaceWithRegExp(SValue& result, const SValue& subjectValue, CScriptObject* regexp, int argc, SValue* args) {
    const CRegExpPattern* pattern = PatternOf(regexp);
    const char* subject = JS_TextOf(subjectValue);
    const size_t length = strlen(subject);
    const bool global = BoolProperty(regexp, "global");
    CScriptFunction* function = nullptr;
    SValue replacement = SValue::Unset();
    if (!ReplaceValue(argc, args, &function, &replacement)) return;

    std::vector<SMatch> matches;
    SMatch match;
    if (global) {
        SetLastIndex(regexp, 0, false);
        int64_t start = 0;
        while (matches.size() < kMaxReplaceMatches && ExecAt(regexp, *pattern, subject, length, start, &match)) {
            matches.push_back(match);
            // An empty match moves the next search one byte on.
            start = match.End() == start ? start + 1 : match.End();
        }
    } else if (ExecAt(regexp, *pattern, subject, length, 0, &match)) {
        matches.push_back(match);
    }
    if (g_JSException.pending) return;
    if (matches.empty()) {
        result = subjectValue;
        return;
    }
    STextBuffer out;
    std::string piece(subject, static_cast<size_t>(matches[0].Start()));
    out.Append(piece.c_str());
    for (size_t i = 0; i < matches.size(); ++i) {
        const SMatch& m = matches[i];
        if (function) {
            if (!CallReplacer(out, function, subject, m)) return;
        } else {
            piece.clear();
            ExpandReplacement(piece, JS_TextOf(replacement), subject, m, true);
            out.Append(piece.c_str());
        }
        const size_t from = static_cast<size_t>(m.End());
        const size_t to = i + 1 < matches.size() ? static_cast<size_t>(matches[i + 1].Start()) : length;
        piece.assign(subject + from, to > from ? to - from : 0);
        out.Append(piece.c_str());
    }
    result.SetString(out.Text());
}

}  // namespace

bool JS_IsRegExp(const CScriptObject* object) {
    return object && object->className && strcmp(object->className, "RegExp") == 0;
}

// ---- construction ------------------------------------------------------------------------------

void JS_RegExp_Construct(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    const SValue pattern = argc > 0 && args[0].Kind() != VALUE_UNSET ? args[0] : SValue();
    const SValue flags = argc > 1 && args[1].Kind() != VALUE_UNSET ? args[1] : SValue();
    std::string source, flagText;
    bool flagsGiven = flags.Kind() != VALUE_UNDEFINED;
    if (pattern.Kind() == VALUE_OBJECT && JS_IsRegExp(pattern.pObj)) {
        if (flagsGiven) {
            JS_ThrowTypeError("flags is not undefined at RegExp construction");
            return;
        }
        SValue text = SValue::Unset(), value = SValue::Unset();
        JS_GetValue(pattern.pObj, &value, "source");
        if (value.Kind() != VALUE_UNSET && F_JS_ToString(&text, value) == JS_EXCEPTION) return;
        source = JS_TextOf(text);
        flagText = FlagsOf(pattern.pObj);
    } else if (pattern.Kind() != VALUE_UNDEFINED) {
        SValue text = SValue::Unset();
        const int status = F_JS_ToString(&text, pattern);
        if (status == JS_NOT_CONVERTIBLE) JS_ThrowTypeError("Could not convert pattern argument to a string in new RegExp");
        if (status != JS_DONE) return;
        source = JS_TextOf(text);
    }
    if (flagsGiven) {
        SValue text = SValue::Unset();
        const int status = F_JS_ToString(&text, flags);
        if (status == JS_NOT_CONVERTIBLE) JS_ThrowTypeError("Could not convert flags argument to a string in new RegExp");
        if (status != JS_DONE) return;
        flagText = JS_TextOf(text);
    }
    bool global = false, ignoreCase = false, multiline = false;
    for (char c : flagText) {
        bool* flag = c == 'g' ? &global : c == 'i' ? &ignoreCase : c == 'm' ? &multiline : nullptr;
        if (!flag || *flag) {
            JS_ThrowSyntaxError("malformed flags in RegExp");
            return;
        }
        *flag = true;
    }
    int options = PCRE_JAVASCRIPT_COMPAT;
    if (ignoreCase) options |= PCRE_CASELESS;
    if (multiline) options |= PCRE_MULTILINE;
    const char* error = nullptr;
    int errorOffset = 0;
    pcre* code = pcre_compile(source.c_str(), options, &error, &errorOffset, nullptr);
    if (!code) {
        JS_ThrowSyntaxError(error ? error : "");
        return;
    }
    const char* studyError = nullptr;
    pcre_extra* study = pcre_study(code, 0, &studyError);
    auto* compiled = new CRegExpPattern(code, study);

    CScriptObject* object = JS_NewPlainObjectWith(g_JSRegExpPrototype, "RegExp");
    SValue owned;
    owned.SetPointer(compiled, true);
    object->AddValueProperty(kPatternProperty, owned, VALUE_FLAG_OWNED);
    owned.kind = VALUE_UNDEFINED;  // the cell owns it now
    object->pattern = code;
    object->patternStudy = study;
    object->AddStringProperty("source", source.c_str(), 0);
    object->AddBoolProperty("global", global, 0);
    object->AddBoolProperty("ignoreCase", ignoreCase, 0);
    object->AddBoolProperty("multiline", multiline, 0);
    object->AddRealProperty("lastIndex", 0, PROPERTY_WRITABLE);
    SetObject(result, object);
}

// ---- RegExp.prototype ----------------------------------------------------------------------------

void JS_RegExp_toString(SValue& result, CInstance* self, CInstance*, int, SValue*) {
    CScriptObject* regexp = RegExpThis(self);
    if (!regexp) return;
    SValue source = SValue::Unset(), text = SValue::Unset();
    JS_GetValue(regexp, &source, "source");
    if (source.Kind() != VALUE_UNSET && F_JS_ToString(&text, source) == JS_EXCEPTION) return;
    const std::string out = "/" + std::string(JS_TextOf(text)) + "/" + FlagsOf(regexp);
    result.SetString(out.c_str());
}

namespace {

// Steps shared by exec and test: the subject and the start, then the search.
// 1 matched, 0 not, -1 the routine must return.
int ExecSteps(CScriptObject* regexp, int argc, SValue* args, SValue* subject, SMatch* match) {
    if (!SubjectArgument(argc, args, subject)) return -1;
    int32_t lastIndex = 0;
    if (!LastIndex(regexp, &lastIndex)) return -1;
    const int32_t start = BoolProperty(regexp, "global") ? lastIndex : 0;
    const char* text = JS_TextOf(*subject);
    return Exec(*PatternOf(regexp), text, strlen(text), start, match) ? 1 : 0;
}

}  // namespace

void JS_RegExp_exec(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    CScriptObject* regexp = RegExpThis(self);
    if (!regexp) return;
    SValue subject = SValue::Unset();
    SMatch match;
    const int found = ExecSteps(regexp, argc, args, &subject, &match);
    if (found < 0) return;
    if (found == 0) {
        SetLastIndex(regexp, 0, false);
        SetNull(result);
        return;
    }
    // lastIndex moves to the match end whether or not the object is global.
    SetLastIndex(regexp, match.End(), true);
    if (g_JSException.pending) return;
    const char* text = JS_TextOf(subject);
    const int groups = PatternOf(regexp)->captureCount + 1;
    SValue made;
    JS_Array_Create(&made, groups);
    CScriptObject* array = made.pObj;
    SValue index = SValue::Real(match.Start());
    index.flags = PROPERTY_ALL;
    JS_DefineOwnProperty(array, "index", &index, false);
    SValue input = subject;
    input.flags = PROPERTY_ALL;
    JS_DefineOwnProperty(array, "input", &input, false);
    JS_Put(array, SValue::Real(groups), "length", false);
    CScriptObject* store = JS_ElementStore(array);
    // Groups past the last one the match reported read undefined.
    for (int j = 0; j < groups && store; ++j)
        JS_Array_SetElement(store, j, j < match.count ? JS_MakeString(match.Text(text, j).c_str()) : SValue());
    result = made;
}

void JS_RegExp_test(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    CScriptObject* regexp = RegExpThis(self);
    if (!regexp) return;
    SValue subject = SValue::Unset();
    SMatch match;
    const int found = ExecSteps(regexp, argc, args, &subject, &match);
    if (found >= 0) result.SetBool(found == 1);
}

// ---- String methods with patterns ----------------------------------------------------------------

void JS_String_search(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    SValue subject = SValue::Unset();
    if (JS_String_ThisText(self, &subject) != JS_DONE) return;
    SValue holder;
    CScriptObject* regexp = RegExpArgument(argc, args, &holder);
    const CRegExpPattern* pattern = PatternOf(regexp);
    SMatch match;
    const char* text = JS_TextOf(subject);
    const bool found = pattern && Exec(*pattern, text, strlen(text), 0, &match, EErrorWording::Search);
    result.SetReal(found ? match.Start() : -1);
}

void JS_String_match(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    SValue subject = SValue::Unset();
    if (JS_String_ThisText(self, &subject) != JS_DONE) return;
    SValue holder;
    CScriptObject* regexp = RegExpArgument(argc, args, &holder);
    if (!regexp) return;
    if (!BoolProperty(regexp, "global")) {
        JS_RegExp_exec(result, JS_AsSelf(regexp), nullptr, 1, &subject);
        return;
    }
    SetLastIndex(regexp, 0, false);
    SValue made;
    JS_Array_Create(&made, 0);
    CScriptObject* store = JS_ElementStore(made.pObj);
    int32_t previous = 0;
    int32_t n = 0;
    for (;;) {
        SValue found;
        JS_RegExp_exec(found, JS_AsSelf(regexp), nullptr, 1, &subject);
        if (g_JSException.pending) return;
        if (found.Kind() != VALUE_OBJECT) break;
        int32_t lastIndex = 0;
        if (!LastIndex(regexp, &lastIndex)) return;
        if (lastIndex == previous) {
            // An empty match: the next search starts one byte on.
            SetLastIndex(regexp, static_cast<double>(lastIndex) + 1, false);
            previous = lastIndex + 1;
        } else {
            previous = lastIndex;
        }
        SValue whole = SValue::Unset();
        JS_Array_GetElement(found, SValue::Real(0), &whole);
        if (store) JS_Array_SetElement(store, n++, whole);
    }
    if (n == 0) {
        SetNull(result);
        return;
    }
    result = made;
}

void JS_String_replace(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    SValue subject = SValue::Unset();
    if (JS_String_ThisText(self, &subject) != JS_DONE) return;
    if (argc > 0 && args[0].Kind() == VALUE_OBJECT && PatternOf(args[0].pObj)) {
        ReplaceWithRegExp(result, subject, args[0].pObj, argc, args);
        return;
    }
    SValue search = SValue::Unset();
    const int status = F_JS_ToString(&search, argc > 0 ? args[0] : SValue());
    if (status == JS_NOT_CONVERTIBLE) JS_ThrowTypeError("NoMessage");
    if (status != JS_DONE) return;
    const char* text = JS_TextOf(subject);
    const char* found = UTF8_FindString(text, JS_TextOf(search));
    if (!found) {
        result = subject;
        return;
    }
    // The occurrence spans as many code points as the search text has.
    const char* end = found;
    for (int n = UTF8_Length(JS_TextOf(search)); n > 0 && *end; --n) UTF8_GetChar(&end);
    SMatch match;
    match.count = 1;
    match.offsets = {static_cast<int>(found - text), static_cast<int>(end - text)};

    CScriptFunction* function = nullptr;
    SValue replacement = SValue::Unset();
    if (!ReplaceValue(argc, args, &function, &replacement)) return;
    std::string before(text, static_cast<size_t>(found - text));
    if (function) {
        STextBuffer out;
        out.Append(before.c_str());
        if (!CallReplacer(out, function, text, match)) return;
        out.Append(end);
        result.SetString(out.Text());
        return;
    }
    // Grows with the text: no expansion is cut or written past an end.
    ExpandReplacement(before, JS_TextOf(replacement), text, match, false);
    before += end;
    result.SetString(before.c_str());
}

void JS_RegExp_Split(SValue* result, const char* subject, CScriptObject* regexp, uint32_t limit) {
    SValue made;
    JS_Array_Create(&made, 0);
    CScriptObject* array = made.pObj;
    const CRegExpPattern* pattern = PatternOf(regexp);
    const size_t length = strlen(subject);
    SMatch match;
    if (limit == 0 || !pattern) {
        *result = made;
        return;
    }
    if (length == 0) {
        if (!Exec(*pattern, subject, 0, 0, &match)) JS_String_PushElement(array, subject, 0);
        *result = made;
        return;
    }
    size_t p = 0, q = 0;
    uint64_t count = 0;
    while (q < length && Exec(*pattern, subject, length, static_cast<int>(q), &match)) {
        const size_t end = static_cast<size_t>(match.End());
        if (end == p) {
            ++q;  // an empty match at the piece's start
            continue;
        }
        JS_String_PushElement(array, subject + p, static_cast<size_t>(match.Start()) - p);
        if (++count >= limit) {
            *result = made;
            return;
        }
        for (int i = 1; i < match.count; ++i) {
            const std::string group = match.Text(subject, i);
            JS_String_PushElement(array, group.data(), group.size());
            if (++count >= limit) {
                *result = made;
                return;
            }
        }
        p = q = end;
    }
    JS_String_PushElement(array, subject + p, length - p);
    *result = made;
}
