// Fuzz target: the RegExp constructor and the pattern methods of the object
// runtime. The input is four texts split at line feeds: pattern, flags,
// subject and replacement. Every pattern, flags text and replacement either
// works or gives the runtime's error; nothing reads or writes outside its
// buffers, and replacing every match by itself ("$&") gives the subject back.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Code/Code_Error.h"
#include "Code/Code_GC.h"
#include "Code/Code_Global.h"
#include "Code/Code_ScriptObject.h"
#include "FuzzSupport.h"
#include "Javascript/JS_Array.h"
#include "Javascript/JS_Convert.h"
#include "Javascript/JS_Environment.h"
#include "Javascript/JS_Error.h"
#include "Javascript/JS_Function.h"
#include "Javascript/JS_Object.h"
#include "Javascript/JS_RegExp.h"
#include "Javascript/JS_String.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Variable/Variable_Main.h"
#include "Variable/Variable_Names.h"

using namespace vnfuzz;

namespace {

// The object world of one input, built and taken down whole.
void OpenWorld() {
    Code_Variable_Init(4, 4);
    g_ObjectModel = true;
    Variable_CreateGlobalInstance(4, 4);
    JS_InitEnvironment();
    g_VMErrorsSuppressed = true;
}

void CloseWorld() {
    JS_Exception_Reset();
    JS_FreeEnvironment();
    Variable_FreeGlobalInstance();
    std::vector<CScriptObject*> live;
    for (int32_t i = 0; i < GC_ObjectTableCapacity(); ++i)
        if (CScriptObject* o = GC_ObjectTableEntry(i)) live.push_back(o);
    for (CScriptObject* o : live) delete o;
    CScriptObject::FreeRecycled();
    GC_Reset();
    g_ObjectModel = false;
    Code_Variable_Free();
}

// The text of a value as the runtime converts it ("" when it does not).
std::string RuntimeText(const SValue& v) {
    SValue s = SValue::Unset();
    if (F_JS_ToString(&s, v) != JS_DONE) return std::string();
    return JS_TextOf(s);
}

// A replacement function answering the number of arguments it was given.
void CountArguments(SValue& result, CInstance*, CInstance*, int argc, SValue*) { result.SetReal(argc); }

// The methods' this: an object whose toString gives the subject (a String
// object would define a property per character of a long subject).
std::string g_subject;
void SubjectText(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetString(g_subject.c_str()); }

SValue Call(TScriptRoutine routine, CScriptObject* self, std::vector<SValue> args) {
    SValue result;
    routine(result, JS_AsSelf(self), JS_AsSelf(self), static_cast<int>(args.size()), args.data());
    JS_Exception_Reset();
    return result;
}

SValue ObjectValue(CScriptObject* object) {
    SValue v;
    v.pObj = object;
    v.kind = VALUE_OBJECT;
    return v;
}

void Check(bool ok, const char* what, const std::string& subject, const std::string& got) {
    if (ok) return;
    fprintf(stderr, "%s: subject [%s] gave [%s]\n", what, subject.c_str(), got.c_str());
    abort();
}

void Run(const std::string& pattern, const std::string& flags, const std::string& subject,
         const std::string& replacement) {
    g_subject = subject;
    const SValue subjectValue = JS_MakeString(subject.c_str());
    CScriptObject* self = JS_NewPlainObjectWith(g_JSObjectPrototype, "Object");
    self->AddObjectProperty("toString", JS_NewFunction(SubjectText, 0), 6);
    const SValue replaceText = JS_MakeString(replacement.c_str());
    const SValue patternText = JS_MakeString(pattern.c_str());

    // The plain-string form never needs the pattern to compile.
    Call(JS_String_replace, self, {patternText, replaceText});
    const std::string same = RuntimeText(Call(JS_String_replace, self, {patternText, JS_MakeString("$&")}));
    Check(same == subject, "plain replace by $&", subject, same);
    Call(JS_String_split, self, {patternText, SValue::Real(static_cast<double>(replacement.size() % 5))});

    std::vector<SValue> constructArgs{patternText};
    if (!flags.empty()) constructArgs.push_back(JS_MakeString(flags.c_str()));
    SValue regexp;
    JS_RegExp_Construct(regexp, nullptr, nullptr, static_cast<int>(constructArgs.size()), constructArgs.data());
    JS_Exception_Reset();
    if (regexp.Kind() != VALUE_OBJECT) return;
    CScriptObject* r = regexp.pObj;

    Call(JS_RegExp_exec, r, {subjectValue});
    Call(JS_RegExp_test, r, {subjectValue});
    Call(JS_RegExp_toString, r, {});
    Call(JS_String_replace, self, {regexp, replaceText});
    const std::string itself = RuntimeText(Call(JS_String_replace, self, {regexp, JS_MakeString("$&")}));
    Check(itself == subject, "pattern replace by $&", subject, itself);
    Call(JS_String_replace, self, {regexp, ObjectValue(JS_NewFunction(CountArguments, 0))});
    Call(JS_String_match, self, {regexp});
    Call(JS_String_search, self, {regexp});
    Call(JS_String_split, self, {regexp});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MemoryManager::Init();
    const std::vector<Bytes> seeds = {
        FromText("(a)(b)\ng\nxabab\n[$1|$2|$&|$`|$'|$$|$9|$x]"),
        FromText("x*\ng\naaa\n-"),
        FromText("(\\d)\n\na1b2c\n$01"),
        FromText("(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)\ni\nABCDEFGHIJK\n$11$10$1"),
        FromText("^b.$\nm\na\nbc\nbd\n<$&>"),
        FromText("(a+)+$\ng\naaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!\nx"),
        FromText(".\n\n\xC3\xB1\xF0\x9F\x98\x80z\n$'$`"),
        FromText("(\ngg\nsubject\n$"),
    };
    if (WriteSeedsIfAsked(seeds)) exit(0);
    // Unmatched patterns and bad flags write nothing worth reading.
    g_pDebugConsole = g_pSilentConsole;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Four texts at line feeds; each ends at a zero byte, as runtime strings do.
    std::string fields[4];
    size_t field = 0;
    bool ended = false;
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n' && field < 3) {
            ++field;
            ended = false;
        } else if (c == '\0') {
            ended = true;
        } else if (!ended) {
            fields[field] += c;
        }
    }
    OpenWorld();
    Run(fields[0], fields[1], fields[2], fields[3]);
    CloseWorld();
    return 0;
}
