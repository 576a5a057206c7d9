// Fuzz target: random and mutated bytecode run by the interpreter, as an event
// unit calling itself as a script, with a budget of branches so loops end.
// Inputs whose size has bit 2 set run with the object model on (its operator
// modes, property access, calls of values, exceptions); the objects they make
// stay in the object table (the standard objects could not survive bytecode
// that cuts them off from the global object and a collection after it).
// Every bad program must end in a runtime error: no crash, no access outside
// the stack or the tables, no leak.
#include <cstring>
#include <memory>

#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_GC.h"
#include "Code/Code_Main.h"
#include "Code/Code_VM.h"
#include "FuzzSupport.h"
#include "InstanceWorld.h"
#include "Javascript/JS_Environment.h"
#include "Javascript/JS_Error.h"
#include "Javascript/JS_Helpers.h"
#include "Platform/MemoryManager.h"
#include "Script/Script_Main.h"
#include "VMAssembler.h"

using namespace vnfuzz;

namespace {

CInstanceWorld* g_world = nullptr;
CInstance* g_self = nullptr;

void Echo(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    if (argc > 0) result = args[0];
}

Bytes Seed(const VMProgram& p) { return p.Bytes(); }

std::vector<Bytes> Seeds() {
    VMProgram arithmetic;
    arithmetic.PushReal(7).PushInt(3).Op(VM_OP_ADD, VM_INT32, VM_REAL).Conv(VM_REAL, VM_STRING).PushInt(2)
        .Op(VM_OP_MUL, VM_STRING, VM_INT32).Ret();
    VMProgram loop;
    loop.PushReal(0).Conv(VM_REAL, VM_VARIABLE).Pop(-7, 100000);
    const int32_t top = loop.Here();
    loop.PushLocal(100000).PushReal(10).Cmp(1, VM_REAL, VM_VARIABLE);
    const int32_t exit = loop.Branch(VM_OP_BF);
    loop.PushLocal(100000).PushReal(1).Op(VM_OP_ADD, VM_REAL, VM_VARIABLE).Pop(-1, 100001);
    loop.PushVar(-1, 100001).Pop(-7, 100000);
    loop.Branch(VM_OP_B, top);
    loop.Land(exit);
    VMProgram calls;
    calls.PushReal(1).Conv(VM_REAL, VM_VARIABLE).Call(0, 1).PushI(-3);
    const int32_t push = calls.Branch(VM_OP_PUSHENV);
    calls.PushI(-1).Conv(VM_INT32, VM_VARIABLE).Call(100000, 1).PopNull(VM_VARIABLE);
    calls.LandAt(push, calls.Branch(VM_OP_POPENV, push + 1));
    calls.Dup(VM_VARIABLE, 0).Op(VM_OP_SUB, VM_VARIABLE, VM_VARIABLE).Ret();
    return {Seed(arithmetic), Seed(loop), Seed(calls)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MemoryManager::Init();
    if (WriteSeedsIfAsked(Seeds())) exit(0);
    g_world = new CInstanceWorld(8, 8);
    const int32_t object = g_world->AddObject("objFuzz");
    g_self = g_world->Create(object);
    g_world->Create(object);
    g_world->Create(object);
    Code_RegisterBuiltin("fuzz_echo", Echo, -1);
    JS_RegisterHelpers();
    g_ObjectModel = true;
    JS_InitEnvironment();
    g_ObjectModel = false;
    g_ErrorHeadless = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Code_Error_Reset();
    g_VMErrorsSuppressed = true;
    g_VMBranchBudget = 2000;
    // Script 0 runs the same bytes, so calls and recursion reach it too.
    Script_Resize(1);
    Script_Set(0, "scrFuzz", -1);
    CScript* script = Script_Data(0);
    script->m_pCode = new CCode(-1, false);
    script->m_pCode->m_pBuffer = new VMBuffer(data, int32_t(size & ~size_t(3)), 4, 0);
    g_ObjectModel = (size & 4) != 0;
    {
        SValue result;
        VM_ExecuteCode(script->m_pCode, g_self, g_self, &result, nullptr, 0, nullptr, 0, nullptr);
    }
    Script_FreeAll();
    JS_Exception_Reset();
    g_ObjectModel = false;
    g_VMErrorsSuppressed = false;
    return 0;
}
