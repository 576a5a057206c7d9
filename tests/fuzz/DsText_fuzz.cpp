// Fuzz target: the text forms of ds_grid, ds_list and ds_map as ds_*_read takes
// them. The first byte picks the structure (and the legacy flag), the rest is
// the text. A read gives a bounded structure that writes back and walks to its
// end; nothing crashes or hangs.
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "Function/Function_Data_Structures.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Ds.h"

using namespace vnfuzz;

namespace {

std::string WrittenGrid() {
    const SValue g = Call("ds_grid_create", {SValue::Real(3), SValue::Real(2)});
    Call("ds_grid_set", {g, SValue::Real(0), SValue::Real(0), SValue::Real(1.5)});
    Call("ds_grid_set", {g, SValue::Real(2), SValue::Real(1), SValue::String("cell")});
    Call("ds_grid_set", {g, SValue::Real(1), SValue::Real(0), SValue::Real(-7)});
    SValue text = Call("ds_grid_write", {g});
    Call("ds_grid_destroy", {g});
    return Text(text);
}

std::string WrittenList() {
    const SValue l = Call("ds_list_create", {});
    Call("ds_list_add", {l, SValue::Real(3), SValue::String("two"), SValue::Real(1e300)});
    SValue text = Call("ds_list_write", {l});
    Call("ds_list_destroy", {l});
    return Text(text);
}

std::string WrittenMap() {
    const SValue m = Call("ds_map_create", {});
    Call("ds_map_add", {m, SValue::String("name"), SValue::String("value")});
    Call("ds_map_add", {m, SValue::Real(0), SValue::Real(1)});
    Call("ds_map_add", {m, SValue::Real(2.5), SValue::String("")});
    SValue text = Call("ds_map_write", {m});
    Call("ds_map_destroy", {m});
    return Text(text);
}

// The older list form (version word 301) with a null element, which the
// current form must carry through a write and a read.
std::string OlderListWithNull() {
    CDsTextWriter older;
    older.WriteInt32(301);
    older.WriteInt32(2);
    older.WriteInt32(VALUE_NULL);
    older.WriteInt32(VALUE_REAL);
    older.WriteDouble(4);
    return older.ToHex();
}

Bytes Seed(uint8_t pick, const std::string& text) {
    Bytes b{pick};
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MemoryManager::Init();
    InitDSFunctions();
    const std::string grid = WrittenGrid(), list = WrittenList(), map = WrittenMap();
    if (WriteSeedsIfAsked({Seed(0, grid), Seed(1, list), Seed(2, map), Seed(3, grid), Seed(4, list),
                           Seed(2, "name:value\nkey:1\n"), Seed(1, OlderListWithNull())}))
        exit(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const SValue legacy = SValue::Real(data[0] >= 3);
    switch (data[0] % 3) {
        case 0: {
            const SValue g = Call("ds_grid_create", {SValue::Real(1), SValue::Real(1)});
            Call("ds_grid_read", {g, SValue::String(text.c_str()), legacy});
            Call("ds_grid_write", {g});
            Call("ds_grid_destroy", {g});
            break;
        }
        case 1: {
            const SValue l = Call("ds_list_create", {});
            Call("ds_list_read", {l, SValue::String(text.c_str()), legacy});
            Call("ds_list_write", {l});
            Call("ds_list_destroy", {l});
            break;
        }
        default: {
            const SValue m = Call("ds_map_create", {});
            Call("ds_map_read", {m, SValue::String(text.c_str())});
            Call("ds_map_write", {m});
            // A walk visits each key once: more steps than keys is a walk that never ends.
            const double size = Number(Call("ds_map_size", {m}));
            SValue key = Call("ds_map_find_first", {m});
            for (double steps = 0; key.Kind() != VALUE_UNDEFINED; ++steps) {
                if (steps > size) abort();
                key = Call("ds_map_find_next", {m, key});
            }
            Call("ds_map_destroy", {m});
            break;
        }
    }
    return 0;
}
