// Fuzz target: JSON.parse of the object runtime. The text is parsed; what it
// makes is written back with JSON.stringify, and an Array is sorted and joined.
// A malformed text is a SyntaxError, never a crash or a read past the text.
#include <string>
#include <unordered_set>
#include <vector>

#include "FuzzSupport.h"
#include "Code/Code_Error.h"
#include "Code/Code_GC.h"
#include "Code/Code_Global.h"
#include "Code/Code_ScriptObject.h"
#include "Javascript/JS_ArrayMethods.h"
#include "Javascript/JS_Convert.h"
#include "Javascript/JS_Environment.h"
#include "Javascript/JS_Error.h"
#include "Javascript/JS_Function.h"
#include "Javascript/JS_Json.h"
#include "Javascript/JS_Object.h"
#include "Platform/MemoryManager.h"
#include "Variable/Variable_Main.h"
#include "Variable/Variable_Names.h"

using namespace vnfuzz;

namespace {

// The objects of the environment, which outlive every input.
std::unordered_set<CScriptObject*> g_environment;

SValue Parse(const char* text) {
    SValue argument = JS_MakeString(text);
    SValue result;
    JS_JSON_parse(result, nullptr, nullptr, 1, &argument);
    return result;
}

std::string Stringify(const SValue& value) {
    SValue argument = value;
    SValue result;
    JS_JSON_stringify(result, nullptr, nullptr, 1, &argument);
    return JS_TextOf(result);
}

// Every object made since the environment was built goes.
void FreeInputObjects() {
    JS_Exception_Reset();
    std::vector<CScriptObject*> made;
    for (int32_t i = 0; i < GC_ObjectTableCapacity(); ++i)
        if (CScriptObject* o = GC_ObjectTableEntry(i); o && !g_environment.count(o)) made.push_back(o);
    for (CScriptObject* o : made) delete o;
    CScriptObject::FreeRecycled();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MemoryManager::Init();
    Code_Variable_Init(4, 4);
    g_ObjectModel = true;
    Variable_CreateGlobalInstance(4, 4);
    JS_InitEnvironment();
    g_VMErrorsSuppressed = true;
    for (int32_t i = 0; i < GC_ObjectTableCapacity(); ++i)
        if (CScriptObject* o = GC_ObjectTableEntry(i)) g_environment.insert(o);

    // Seeds written by the runtime itself: a stringified object and array.
    const SValue made = Parse("{\"name\":\"Tess\",\"list\":[3,1,\"two\",null,true,{\"x\":-0.5e3}],\"empty\":{}}");
    const std::string written = Stringify(made);
    FreeInputObjects();
    if (WriteSeedsIfAsked({FromText(written), FromText("[\"b\",\"a\",10,9,[1,[2]]]"), FromText("\"\\u00e9\\n\""),
                           FromText("1 2"), FromText("{\"a\":{\"a\":{\"a\":[]}}}")}))
        exit(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const SValue value = Parse(text.c_str());
    if (value.Kind() == VALUE_OBJECT) {
        Stringify(value);
        if (value.pObj->className && std::string(value.pObj->className) == "Array") {
            SValue sorted, joined;
            JS_Array_sort(sorted, JS_AsSelf(value.pObj), nullptr, 0, nullptr);
            JS_Array_join(joined, JS_AsSelf(value.pObj), nullptr, 0, nullptr);
        }
    }
    FreeInputObjects();
    return 0;
}
