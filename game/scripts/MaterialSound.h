// The material tables of the landing, footstep and bullet-hit sounds: one row
// per material, [row, 0] the count and [row, 1..count] the sounds.
#pragma once
#include <cstring>
#include <initializer_list>

#include "Code/Code_Array.h"
#include "SoundCode.h"

namespace gc {

// The table row of a solid's material; any other name (or none) is row 0.
// Compared as the runtime compares two texts, without making text values of
// the names (every bullet that strikes a wall asks).
inline int MaterialRow(CInstance* solid) {
    static const char* const kMaterials[] = {"breakable", "thin", "foliage", "rock", "metal"};
    const SValue& material = *I(solid, game::var::material);
    const char* text = material.Kind() == VALUE_STRING && material.pString ? material.pString->text : nullptr;
    if (!text) return 0;
    for (int row = 1; row < 5; ++row)
        if (std::strcmp(text, kMaterials[row]) == 0) return row;
    return 0;
}

// Fills one table; the row counter is the caller's i, left at the last row.
inline void FillMaterialTable(CInstance* self, int32_t tableSlot, std::initializer_list<std::initializer_list<int32_t>> rows) {
    SValue* table = G(tableSlot);
    SValue* i = I(self, game::var::i);
    int row = 0;
    for (const auto& sounds : rows) {
        i->SetReal(row);
        SetAt(table, row * 32000, R(double(sounds.size())));
        int column = 1;
        for (int32_t sound : sounds) SetAt(table, row * 32000 + column++, R(sound));
        ++row;
    }
}

// One sound of the row, drawn uniformly.
inline SValue PickMaterialSound(CInstance* self, int32_t tableSlot, int row) {
    SValue* table = G(tableSlot);
    const SValue count = At(table, row * 32000);
    const int32_t pick = Call(self, nullptr, game::func::irandom_range, {R(1), count}).ToInt32();
    return At(table, row * 32000 + pick);
}

// landOn := the solid 2 pixels below the caller, else noone.
inline CInstance* FindGround(CInstance* self) {
    using namespace game;
    SValue* landOn = I(self, var::landOn);
    landOn->SetReal(0);
    *landOn = Call(self, nullptr, func::instance_place,
                   {BuiltinGet(self, builtin::x), R(Real(BuiltinGet(self, builtin::y)) + 2), R(object::sParentSolid)});
    return Inst(*landOn);
}

}  // namespace gc
