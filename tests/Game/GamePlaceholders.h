// Placeholders for the built-ins the game calls that the runner does not
// register yet, so the game loads in tests and benchmarks; the game program
// itself stays strict. Install with Code_SetCompiledGame(gamefixture::FillGame).
#pragma once
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "Code/Code_Function.h"
#include "Code/Code_Load.h"
#include "Code/Code_Value.h"
#include "Devize/Devize_Archive.h"
#include "GameRuntime.h"
#include "Platform/DebugConsole.h"
#include "game_ids.h"

// Function-list names that matched no registered built-in at the last start.
inline std::vector<std::string> g_placeholderNames;

namespace gamefixture {

inline void (*s_prepareGlobals)() = nullptr;

// One placeholder per function-list position: the position names the function.
template <int N>
void Placeholder(SValue& result, CInstance*, CInstance*, int, SValue*) {
    g_pDebugConsole->Output("placeholder %s\n", Game_FunctionList()[N]->name);
    result.SetReal(0);
}
template <int... N>
constexpr std::array<BuiltinRoutine, sizeof...(N)> Placeholders(std::integer_sequence<int, N...>) {
    return {&Placeholder<N>...};
}

// Runs when the built-in groups are registered and before the chunks are read.
inline void PrepareGlobalsWithPlaceholders() {
    static constexpr auto kPlaceholders = Placeholders(std::make_integer_sequence<int, game::func::kCount>{});
    g_placeholderNames.clear();
    SCompiledFunctionRef* const* list = Game_FunctionList();
    for (int i = 0; list[i]; ++i) {
        int index = -1;
        if (Function_Find(list[i]->name, &index)) continue;
        g_placeholderNames.push_back(list[i]->name);
        Code_RegisterBuiltin(list[i]->name, kPlaceholders[size_t(i)], -1);
    }
    if (s_prepareGlobals) s_prepareGlobals();
}

inline void FillGame(SCompiledGameDesc& desc) {
    CompiledGame_FillDesc(desc);
    if (g_ArchiveServices.PrepareGlobals != PrepareGlobalsWithPlaceholders) {
        s_prepareGlobals = g_ArchiveServices.PrepareGlobals;
        g_ArchiveServices.PrepareGlobals = PrepareGlobalsWithPlaceholders;
    }
}

}  // namespace gamefixture
