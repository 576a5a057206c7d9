// Script functions run in the bytecode interpreter: their script record's code
// unit with a fresh locals object, self and other both the call's this.
#include <algorithm>

#include "Code/Code_Load.h"
#include "Code/Code_Main.h"
#include "Code/Code_VM.h"
#include "Javascript/JS_Function.h"
#include "Script/Script_Main.h"

namespace {

CCode* CodeOf(void* script) { return script ? static_cast<CScript*>(script)->GetCode() : nullptr; }

void Run(void* script, CScriptObject* self, SValue* result, CScriptObject* locals, int argc, SValue* args,
         CScriptObject* argumentsObject) {
    CCode* code = CodeOf(script);
    if (!code || !code->m_pBuffer) return;
    VM_ExecuteCode(code, JS_AsSelf(self), JS_AsSelf(self), result, locals, argc, args, 0, argumentsObject);
}

int32_t LocalsSize(void* script) {
    CCode* code = CodeOf(script);
    return std::max(Code_LocalVariableCount(), code && code->m_pBuffer ? code->m_pBuffer->m_localCount : 0);
}

// Bit 0: the code uses its arguments object; bit 1: an inner function captures its locals.
uint32_t CodeFlags(void* script) {
    CCode* code = CodeOf(script);
    return code ? static_cast<uint32_t>(code->m_argumentFlags) & 3u : 0u;
}

int32_t ArgumentCount(void* script) {
    CCode* code = CodeOf(script);
    return code ? code->m_argumentCount : 0;
}

const char* Name(void* script) {
    const char* name = script ? static_cast<CScript*>(script)->m_pName : nullptr;
    return name ? name : "";
}

// The locals of the running unit outlive it once a function refers to them.
CScriptObject* CaptureLocals() {
    SVMFrame* frame = g_pCurrentVMFrame;
    if (!frame || !frame->locals) return nullptr;
    frame->localsShared = 1;
    return frame->locals;
}

void* ScriptOf(int32_t index) { return Script_Data(index); }

}  // namespace

extern const SJSScriptRunner g_JSInterpreterRunner = {Run, LocalsSize, CodeFlags, ArgumentCount, Name, CaptureLocals,
                                                       ScriptOf};
