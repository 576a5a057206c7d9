// The palette list: one row per palette of the global two-dimensional
// `shaderAr` (column 0 the shader resource, column 1 the name shown), the
// highest palette index, and no palette beyond the default earned yet (the
// unlock count raises it right afterwards). Rebuilt at every initialisation.
#include <iterator>

#include "GameCode.h"
#include "SaveFile.h"

using namespace gc;
using namespace game;

namespace {

struct Palette {
    int32_t shader;
    const char* name;
};

// In palette order; a palette's place here is its number everywhere else.
constexpr Palette kPalettes[] = {
    {shader::shaderTemplate, "VARSK"},
    {shader::shaderS_matcha, "MATCHA"},
    {shader::shaderAqua, "AQUA"},
    {shader::shaderGameboy, "GBOY"},
    {shader::shaderVirtual, "VBOY"},
    {shader::shaderPastel, "PASTEL"},
    {shader::shaderUmekbcha, "UMEKOBCHA"},
    {shader::shaderNuclear, "NUCLEAR"},
    {shader::shaderGrandma, "GRANDMA"},
    {shader::shaderGrayscale, "GRAYSCALE"},
    {shader::shader1bit, "1BIT"},
    {shader::shaderMars, "MARS"},
    {shader::shaderBokuj, "BOKJU"},
    {shader::shaderPurply, "PURPLY"},
    {shader::shaderVivid, "VIVID"},
    {shader::shaderNewsAqua, "OLDNCOLD"},
    {shader::shaderMossy, "MOSSY"},
    {shader::shaderRed, "GLOW"},
    {shader::shaderLavender, "LAVENDER"},
    {shader::shaderForest, "FOREST"},
    {shader::shaderWinter, "WINTER"},
    {shader::shaderAntique, "ANTIQUE"},
    {shader::shaderDirtsnow, "DIRTSNOW"},
    {shader::shaderJungle, "JUNGLE"},
    {shader::shaderSleepy, "SLEEPY"},
    {shader::shaderDen, "MORWENY"},
    {shader::shaderRakukama, "RHENIUM"},
    {shader::shaderSewers, "SEWERS"},
    {shader::shaderMad, "MAD"},
    {shader::shaderMarigold, "SAFFRON"},
    {shader::shaderMolybdenum, "MOLYBDENUM"},
    {shader::shaderSepia, "SEPIA"},
    {shader::shaderWetland, "WETLAND"},
    {shader::shaderRgb2, "RGB"},
    {shader::shaderNostalgie, "NOSTALGIA"},
    {shader::shaderCharcoal, "CHARCOAL"},
    {shader::shaderSkyhawk, "AERIAL"},
    {shader::shaderHell, "HELL"},
};

static_assert(std::size(kPalettes) == size_t(kPaletteCount));

constexpr int32_t kRowStride = 32000;

}  // namespace

GAME_SCRIPT(scrShaderListInit) {
    (void)other, (void)argc, (void)argv, (void)self;
    Trace trace("vnx_Script_scrShaderListInit");
    result.SetReal(0);
    SValue* table = G(var::shaderAr);
    int32_t row = 0;
    for (const Palette& p : kPalettes) {
        SetAt(table, row * kRowStride, R(p.shader));
        SetAt(table, row * kRowStride + 1, SValue::String(p.name));
        ++row;
    }
    G(var::shaderArMax)->SetReal(row - 1);
    G(var::shaderArUnlocked)->SetReal(0);
    return result;
}
