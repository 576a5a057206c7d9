// Calling a script through the call entry of compiled code.
#include <gtest/gtest.h>

#include <string>

#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Main.h"
#include "ErrorCapture.h"
#include "Script/Script_Main.h"

namespace {

// argument0 + "!" as a new string.
SValue& vnx_Script_exclaim(CInstance*, CInstance*, SValue& result, int argc, SValue** args) {
    std::string text = argc > 0 && args[0]->Kind() == VALUE_STRING ? args[0]->pString->text : "<not a string>";
    result.SetString((text + "!").c_str());
    return result;
}

TEST(ScriptCall, TheResultMayBeTheScriptsArgument) {
    ResetErrorRoad();
    static const SScriptTableEntry table[] = {{"vnx_Script_exclaim", reinterpret_cast<CodeRoutine>(&vnx_Script_exclaim)}};
    Code_SetScriptTable(table, 1);
    ASSERT_TRUE(Script_Resize(1));
    Script_Set(0, "exclaim", 0);
    ASSERT_TRUE(Script_Prepare());
    int index = -1;
    ASSERT_TRUE(Function_Find("exclaim", &index));

    // s = exclaim(s): the script must see the value s held before the call.
    SValue s = SValue::String("hey");
    SValue* args[1] = {&s};
    VM_CallBuiltin(nullptr, nullptr, s, 1, index, args);
    ASSERT_EQ(s.Kind(), VALUE_STRING);
    EXPECT_STREQ(s.pString->text, "hey!");
    EXPECT_EQ(s.pString->refCount, 1);
    Script_FreeAll();
    Code_SetScriptTable(nullptr, 0);
}

}  // namespace
