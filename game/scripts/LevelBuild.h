// What the level builder's scripts share: the scripts they call one another
// through, instance creation through the game's own instance_create, the
// shared generator's draws, the one character of a cell, and the filling of
// a chunk array from the generated chunk texts.
#pragma once
#include <cstring>

#include "Code/Code_Array.h"
#include "GameCode.h"

GAME_SCRIPT(scrSetBuildx);
GAME_SCRIPT(scrBuilderCreation);
GAME_SCRIPT(scrBuilder);
GAME_SCRIPT(builderCavern);
GAME_SCRIPT(builderCatacomb);
GAME_SCRIPT(builderAquifer);
GAME_SCRIPT(builderLimbo);
GAME_SCRIPT(builderBoss);
GAME_SCRIPT(scrLevelPat1);
GAME_SCRIPT(scrLevelPat2);
GAME_SCRIPT(scrLevelPat3);
GAME_SCRIPT(scrLevelPat4);
GAME_SCRIPT(scrLevelPat6);
GAME_SCRIPT(scrLevelPatLimboHard);
GAME_SCRIPT(soundPlay);
GAME_SCRIPT(drawOnSurface);

namespace gc {

// The element of a chunk array that holds the index of its last chunk.
constexpr int32_t kLastChunkSlot = 100;

// instance_create(x, y, object): the new instance, or nullptr when none was made.
inline CInstance* LevelCreate(CInstance* self, double x, double y, int32_t object) { return InstanceOf(Create(self, x, y, object)); }

// choose(...) of the shared generator: one draw whatever the count.
inline double Choose(CInstance* self, std::initializer_list<SValue> values) {
    return Real(Call(self, self, game::func::choose, values));
}
inline double Irandom(CInstance* self, double n) { return Real(Call(self, self, game::func::irandom, {R(n)})); }
inline double Random(CInstance* self, double n) { return Real(Call(self, self, game::func::random, {R(n)})); }

// The first byte of a one-character string (0 for anything else).
inline char CharOf(const SValue& v) {
    if (v.Kind() != VALUE_STRING || !v.pString || !v.pString->text) return 0;
    return v.pString->text[0];
}

// string_char_at(levelStr, i) of the builder, as its byte.
inline char CellChar(CInstance* self) {
    const SValue c = Call(self, self, game::func::string_char_at, {*I(self, game::var::levelStr), *I(self, game::var::i)});
    return CharOf(c);
}

// Stores a set's texts at elements 0 up, the last index at element 100; the
// write index i is left at 0.
inline void FillChunks(CInstance* self, int32_t array, const game::chunk::Set& set) {
    SValue* cells = I(self, array);
    SValue* index = I(self, game::var::i);
    index->SetReal(0);
    for (int32_t n = 0; n < set.count; ++n) {
        if (n > 0) index->SetReal(Real(*index) + 1);
        SetAt(cells, index->ToInt32(), SValue::String(set.texts[n]));
    }
    SetAt(cells, kLastChunkSlot, *index);
    index->SetReal(0);
}

// FillChunks, with the write index left at the last index written (as the
// sub-loaders of a level's set leave it).
inline void FillChunksKeepingIndex(CInstance* self, int32_t array, const game::chunk::Set& set) {
    FillChunks(self, array, set);
    I(self, game::var::i)->SetReal(set.count > 0 ? set.count - 1 : 0);
}

// Four of an object scattered round a cell: up to 32 pixels to either side
// and 16 up or down, each x drawn before its y.
inline void ScatterAround(CInstance* self, double x, double y, int32_t object) {
    for (int n = 0; n < 4; ++n) {
        const double bx = x + Real(Call(self, self, game::func::random_range, {R(-32), R(32)}));
        const double by = y + Real(Call(self, self, game::func::random_range, {R(-16), R(16)}));
        LevelCreate(self, bx, by, object);
    }
}

// The limbo legend of one cell; its two unused variants leave out the bubbles
// of the grave accent, and one of them the gas enemy of "d" too.
void LimboLegend(CInstance* self, bool bubbles, bool gas);

}  // namespace gc
