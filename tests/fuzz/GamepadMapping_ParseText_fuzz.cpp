// Fuzz target: controller mapping texts. Any bytes parse into records or log
// and are skipped; every record written back parses again to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"
#include "IO/Gamepad_Mapping.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using vnfuzz::FromText;
    if (vnfuzz::WriteSeedsIfAsked({FromText("0300,Pad,a:b1,leftx:-a2~,platform:Linux\n"),
                                   FromText("# comment\n030000005e040000,Two,a:b0,b:b1,dpup:h0.1,righttrigger:+a5,platform:Linux\n"
                                            "0300,Other,x:b2,lefty:a1~,platform:Windows\n")}))
        exit(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GamepadMapping_ParseText(reinterpret_cast<const char*>(data), size);
    for (const SGamepadMapping* m = GamepadMapping_List(); m; m = m->next) {
        char* text = GamepadMapping_ToString(m);
        SGamepadMapping* again = GamepadMapping_Parse(text);
        if (!again) abort();
        char* twice = GamepadMapping_ToString(again);
        if (strcmp(text, twice) != 0) abort();
        delete[] twice;
        GamepadMapping_Free(again);
        delete[] text;
    }
    GamepadMapping_FreeList();
    return 0;
}
