// The gpu_* built-ins over the GPU state block, the state exchange through a
// ds_map, the state stack and the two flush built-ins.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Devize/Devize_Header.h"
#include "Debug/Debug_Link.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_Texture.h"
#include "Platform/DebugConsole.h"
#include "Run/Run_Lists.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsMap.h"

namespace {

// Every refusal below reports through this, after the built-in has already set its result to the
// preset value.
void NonFatal(const char* text) { Code_Error_Report(text, false); }

// Float states live in the int32 state words as raw bit patterns, and memcpy moves the bits
// without numeric conversion: 1.0f is stored as 0x3F800000 and read back as 1.0f.
float AsFloat(int32_t bits) {
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}
int32_t FloatBits(float f) {
    int32_t bits;
    memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Chooses how ReadArg turns an argument into a 32-bit state word.
enum EArg { ARG_INT, ARG_BOOL, ARG_FLOAT };

// Booleans become 0 or 1, floats become their bit pattern, and everything else goes through
// KLGI32.
int32_t ReadArg(const SValue* args, int index, EArg kind) {
    switch (kind) {
        case ARG_BOOL: return KLGB(args, index) ? 1 : 0;
        case ARG_FLOAT: return FloatBits(KLGF(args, index));
        default: return KLGI32(args, index);
    }
}

// ---- render-state setters and getters of one value --------------------------------------

struct SRenderSetter {
    const char* name;
    int state;
    EArg arg;
    const char* message;
};
constexpr SRenderSetter kRenderSetters[] = {
    {"gpu_set_blendenable", RS_BLENDENABLE, ARG_INT, "gpu_set_blendenable() - wrong number of parameters (takes a single true\false parameter)"},
    {"gpu_set_ztestenable", RS_ZTESTENABLE, ARG_INT, "gpu_set_ztestenable() - wrong number of parameters (takes a single true\false parameter)"},
    {"gpu_set_zfunc", RS_ZFUNC, ARG_INT, "gpu_set_zfunc() - should be passed a single parameter"},
    {"gpu_set_zwriteenable", RS_ZWRITEENABLE, ARG_BOOL, "gpu_set_zwriteenable() - wrong number of parameters (takes a single true\false parameter)"},
    {"gpu_set_cullmode", RS_CULLMODE, ARG_INT, "gpu_set_cullmode() - should be passed a single parameter"},
    {"gpu_set_alphatestenable", RS_ALPHATESTENABLE, ARG_BOOL,
     "gpu_set_alphatestenable() - wrong number of parameters (takes a single true\false parameter)"},
    {"gpu_set_alphatestref", RS_ALPHAREF, ARG_INT, "gpu_set_alphatestref() - wrong number of parameters (takes a single alpha value (0-255) parameter)"},
    {"gpu_set_alphatestfunc", RS_ALPHAFUNC, ARG_INT, "gpu_set_alphatestfunc() - should be passed a single parameter"},
};

// Each table row gets its own instantiation. The result is -1 whether the call succeeds or is
// refused, and exactly one argument is required.
template <size_t I>
void F_SetRender(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    const SRenderSetter& e = kRenderSetters[I];
    result.SetReal(-1);
    if (argc != 1) {
        NonFatal(e.message);
        return;
    }
    // The value goes into g_GPUState without a range check.
    g_GPUState.SetRenderState(e.state, ReadArg(args, 0, e.arg));
}

struct SRenderGetter {
    const char* name;
    int state;
    bool boolean;
    const char* message;
};
// Rows marked boolean report 1 for any nonzero stored word and 0 otherwise.
constexpr SRenderGetter kRenderGetters[] = {
    {"gpu_get_blendenable", RS_BLENDENABLE, true, "gpu_get_blendenable() - shouldn't take any arguments"},
    {"gpu_get_ztestenable", RS_ZTESTENABLE, true, "gpu_get_ztestenable() - shouldn't take any arguments"},
    {"gpu_get_zfunc", RS_ZFUNC, false, "gpu_get_zfunc() - shouldn't take any arguments"},
    {"gpu_get_zwriteenable", RS_ZWRITEENABLE, true, "gpu_get_zwriteenable() - shouldn't take any arguments"},
    {"gpu_get_cullmode", RS_CULLMODE, false, "gpu_get_cullmode() - shouldn't take any arguments"},
    {"gpu_get_blendmode_src", RS_SRCBLEND, false, "gpu_get_blendmode_src() - shouldn't take any arguments"},
    {"gpu_get_blendmode_dest", RS_DESTBLEND, false, "gpu_get_blendmode_dest() - shouldn't take any arguments"},
    {"gpu_get_blendmode_srcalpha", RS_SRCBLENDALPHA, false, "gpu_get_blendmode_srcalpha() - shouldn't take any arguments"},
    {"gpu_get_blendmode_destalpha", RS_DESTBLENDALPHA, false, "gpu_get_blendmode_destalpha() - shouldn't take any arguments"},
    {"gpu_get_alphatestenable", RS_ALPHATESTENABLE, true, "gpu_get_alphatestenable() - shouldn't take any arguments"},
    {"gpu_get_alphatestref", RS_ALPHAREF, false, "gpu_get_alphatestref() - shouldn't take any arguments"},
    {"gpu_get_alphatestfunc", RS_ALPHAFUNC, false, "gpu_get_alphatestfunc() - shouldn't take any arguments"},
};

template <size_t I>
void F_GetRender(SValue& result, CInstance*, CInstance*, int argc, SValue*) {
    const SRenderGetter& e = kRenderGetters[I];
    // A refused call returns 0.
    result.SetReal(0);
    if (argc != 0) {
        NonFatal(e.message);
        return;
    }
    const int32_t v = g_GPUState.GetRenderState(e.state);
    // Non-boolean words are read as unsigned, so a stored -1 reads back as 4294967295.
    result.SetReal(e.boolean ? (v != 0 ? 1 : 0) : double(uint32_t(v)));
}

// ---- sampler setters and getters, for all samplers or one stage --------------------------

enum ESamplerKind { SAMPLER_FILTER, SAMPLER_REPEAT, SAMPLER_INT, SAMPLER_FLOAT, SAMPLER_ANISO };

// Each row serves an all-stages form (name, optional alias) and a one-stage _ext form. state is
// used only by the float and plain-int kinds, because the filter and repeat kinds each write two
// fixed states.
struct SSamplerSetter {
    const char* name;
    const char* alias;  // null when none
    const char* message;
    const char* extName;
    const char* extAlias;
    const char* extMessage;
    ESamplerKind kind;
    int state;
};
constexpr SSamplerSetter kSamplerSetters[] = {
    {"gpu_set_texfilter", "gpu_set_tex_filter", "gpu_set_texfilter() - should be passed a single parameter", "gpu_set_texfilter_ext",
     "gpu_set_tex_filter_ext", "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)", SAMPLER_FILTER, SS_MAGFILTER},
    {"gpu_set_texrepeat", "gpu_set_tex_repeat", "gpu_set_texrepeat() - should be passed a single parameter", "gpu_set_texrepeat_ext",
     "gpu_set_tex_repeat_ext", "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)", SAMPLER_REPEAT, SS_ADDRESSU},
    {"gpu_set_tex_mip_filter", nullptr, "gpu_set_texmipfilter() - should be passed a single parameter", "gpu_set_tex_mip_filter_ext", nullptr,
     "gpu_set_texmipfilter_ext() - incorrect number of parameters, should be (stage,filter)", SAMPLER_INT, SS_MIPFILTER},
    {"gpu_set_tex_mip_bias", nullptr, "gpu_set_texmipbias() - should be passed a single parameter", "gpu_set_tex_mip_bias_ext", nullptr,
     "gpu_set_texmipbias_ext() - incorrect number of parameters, should be (stage,bias)", SAMPLER_FLOAT, SS_MIPBIAS},
    {"gpu_set_tex_min_mip", nullptr, "gpu_set_texminmip() - should be passed a single parameter", "gpu_set_tex_min_mip_ext", nullptr,
     "gpu_set_texminmip_ext() - incorrect number of parameters, should be (stage,minmip)", SAMPLER_FLOAT, SS_MINMIP},
    {"gpu_set_tex_max_mip", nullptr, "gpu_set_texmaxmip() - should be passed a single parameter", "gpu_set_tex_max_mip_ext", nullptr,
     "gpu_set_texmaxmip_ext() - incorrect number of parameters, should be (stage,maxmip)", SAMPLER_FLOAT, SS_MAXMIP},
    {"gpu_set_tex_max_aniso", nullptr, "gpu_set_texmaxaniso() - should be passed a single parameter", "gpu_set_tex_max_aniso_ext", nullptr,
     "gpu_set_texmaxaniso_ext() - incorrect number of parameters, should be (stage,maxaniso)", SAMPLER_ANISO, SS_MAXANISO},
    {"gpu_set_tex_mip_enable", nullptr, "gpu_set_texmipenable() - should be passed a single parameter", "gpu_set_tex_mip_enable_ext", nullptr,
     "gpu_set_texmipenable_ext() - incorrect number of parameters, should be (stage,mipenable)", SAMPLER_INT, SS_MIPENABLE},
};

// Writes the argument at index to one stage; false when the value is refused.
bool WriteSampler(const SSamplerSetter& e, int stage, const SValue* args, int index) {
    switch (e.kind) {
        case SAMPLER_FILTER: {
            // Linear sets both the mag and min filter words to 1, otherwise both to 0.
            const int32_t linear = KLGB(args, index) ? 1 : 0;
            g_GPUState.SetSamplerState(stage, SS_MAGFILTER, linear);
            g_GPUState.SetSamplerState(stage, SS_MINFILTER, linear);
            break;
        }
        case SAMPLER_REPEAT: {
            // Repeat on is stored as 0 and off as 1, in both U and V. ReadSampler turns 0 back
            // into 1.
            const int32_t address = KLGB(args, index) ? 0 : 1;
            g_GPUState.SetSamplerState(stage, SS_ADDRESSU, address);
            g_GPUState.SetSamplerState(stage, SS_ADDRESSV, address);
            break;
        }
        // Float sampler values are stored as bit patterns.
        case SAMPLER_FLOAT: g_GPUState.SetSamplerState(stage, e.state, FloatBits(KLGF(args, index))); break;
        default: g_GPUState.SetSamplerState(stage, e.state, KLGI32(args, index)); break;
    }
    return true;
}

// Accepts 1 to 16 inclusive, so 0 and 17 are refused. The message goes to the debug console, not
// the error report, and the caller then returns with result -1 and no stage changed.
bool AnisoInRange(const SValue* args, int index) {
    const int32_t v = KLGI32(args, index);
    if (v >= 1 && v <= 16) return true;
    g_pDebugConsole->Output("gpu_set_tex_max_aniso() - value must be between 1 and 16\n");
    return false;
}

// One argument, written to every stage from 0 to GPU_STAGES - 1.
template <size_t I>
void F_SetSampler(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    const SSamplerSetter& e = kSamplerSetters[I];
    result.SetReal(-1);
    if (argc != 1) {
        NonFatal(e.message);
        return;
    }
    // The anisotropy check comes before any stage is written, so a refused value leaves every
    // stage unchanged.
    if (e.kind == SAMPLER_ANISO && !AnisoInRange(args, 0)) return;
    for (int stage = 0; stage < GPU_STAGES; ++stage) WriteSampler(e, stage, args, 0);
}

template <size_t I>
void F_SetSamplerExt(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    const SSamplerSetter& e = kSamplerSetters[I];
    result.SetReal(-1);
    // The _ext form takes (stage, value), so the value sits at argument index 1.
    if (argc != 2) {
        NonFatal(e.extMessage);
        return;
    }
    // The value is range-checked before the stage.
    if (e.kind == SAMPLER_ANISO && !AnisoInRange(args, 1)) return;
    const int stage = KLGI32(args, 0);
    // An out-of-range stage is ignored with no message, and the result stays -1.
    if (stage < 0 || stage >= GPU_STAGES) return;
    WriteSampler(e, stage, args, 1);
}

struct SSamplerGetter {
    const char* name;
    const char* alias;
    const char* message;
    const char* extName;
    const char* extAlias;
    const char* extMessage;
    ESamplerKind kind;
    int state;
    // preset is the result left on a refused call: 0 for the filter and repeat getters, -1 for the
    // rest.
    double preset;
};
constexpr SSamplerGetter kSamplerGetters[] = {
    {"gpu_get_texfilter", "gpu_get_tex_filter", "gpu_get_texfilter() - shouldn't take any arguments", "gpu_get_texfilter_ext", "gpu_get_tex_filter_ext",
     "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index", SAMPLER_FILTER, SS_MAGFILTER, 0},
    {"gpu_get_texrepeat", "gpu_get_tex_repeat", "gpu_get_texrepeat() - shouldn't take any arguments", "gpu_get_texrepeat_ext", "gpu_get_tex_repeat_ext",
     "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index", SAMPLER_REPEAT, SS_ADDRESSU, 0},
    {"gpu_get_tex_mip_filter", nullptr, "gpu_get_texmipfilter() - shouldn't take any arguments", "gpu_get_tex_mip_filter_ext", nullptr,
     "gpu_get_texmipfilter_ext() - incorrect number of parameters, should take stage index", SAMPLER_INT, SS_MIPFILTER, -1},
    {"gpu_get_tex_mip_bias", nullptr, "gpu_get_texmipbias() - shouldn't take any parameters", "gpu_get_tex_mip_bias_ext", nullptr,
     "gpu_get_texmipbias_ext() - incorrect number of parameters, should take stage index", SAMPLER_FLOAT, SS_MIPBIAS, -1},
    {"gpu_get_tex_min_mip", nullptr, "gpu_get_texminmip() - shouldn't take any parameters", "gpu_get_tex_min_mip_ext", nullptr,
     "gpu_get_texminmip_ext() - incorrect number of parameters, should take stage index", SAMPLER_FLOAT, SS_MINMIP, -1},
    {"gpu_get_tex_max_mip", nullptr, "gpu_get_texmaxmip() - shouldn't take any parameters", "gpu_get_tex_max_mip_ext", nullptr,
     "gpu_get_texmaxmip_ext() - should take stage index", SAMPLER_FLOAT, SS_MAXMIP, -1},
    {"gpu_get_tex_max_aniso", nullptr, "gpu_get_texmaxaniso() - shouldn't take any parameters", "gpu_get_tex_max_aniso_ext", nullptr,
     "gpu_get_texmaxaniso_ext() - should take stage index", SAMPLER_INT, SS_MAXANISO, -1},
    {"gpu_get_tex_mip_enable", nullptr, "gpu_get_texmipenable() - shouldn't take any parameters", "gpu_get_tex_mip_enable_ext", nullptr,
     "gpu_get_texmipenable_ext() - should take stage index", SAMPLER_INT, SS_MIPENABLE, -1},
};

// Only the mag filter and the U address words are read. A min filter or V address set apart from
// them through gpu_set_state does not show here.
double ReadSampler(const SSamplerGetter& e, int stage) {
    const int32_t v = g_GPUState.GetSamplerState(stage, e.state);
    switch (e.kind) {
        // Reports 1 only when the word is exactly 1.
        case SAMPLER_FILTER: return v == 1 ? 1 : 0;
        case SAMPLER_REPEAT: return v == 0 ? 1 : 0;
        // Float words are turned back from their bit patterns.
        case SAMPLER_FLOAT: return AsFloat(v);
        default: return double(uint32_t(v));
    }
}

template <size_t I>
void F_GetSampler(SValue& result, CInstance*, CInstance*, int argc, SValue*) {
    const SSamplerGetter& e = kSamplerGetters[I];
    result.SetReal(e.preset);
    if (argc != 0) {
        NonFatal(e.message);
        return;
    }
    // The no-argument getter reports stage 0 only.
    result.SetReal(ReadSampler(e, 0));
}

template <size_t I>
void F_GetSamplerExt(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    const SSamplerGetter& e = kSamplerGetters[I];
    result.SetReal(e.preset);
    if (argc != 1) {
        NonFatal(e.extMessage);
        return;
    }
    const int stage = KLGI32(args, 0);
    // A stage outside 0 to GPU_STAGES - 1 returns the preset without a message.
    if (stage < 0 || stage >= GPU_STAGES) return;
    result.SetReal(ReadSampler(e, stage));
}

// ---- the forms with several values -------------------------------------------------------

bool IsArray(const SValue& v) { return v.Kind() == VALUE_ARRAY && v.pArray; }
// Gives 0 for an array with no rows, so the one-array form then fails the length test.
int FirstRowCount(const SValue& v) { return v.pArray->rowCount > 0 ? v.pArray->rows[0].length : 0; }

// The values of the four-argument form or of its one-array form; null after a refusal.
const SValue* ValuesOf(int argc, SValue* args, int want, bool atLeast, const char* countMessage, const char* arrayMessage) {
    if (argc == want) return args;
    if (argc != 1) {
        NonFatal(countMessage);
        return nullptr;
    }
    if (!IsArray(args[0]) || (atLeast ? FirstRowCount(args[0]) < want : FirstRowCount(args[0]) != want)) {
        NonFatal(arrayMessage);
        return nullptr;
    }
    return args[0].pArray->rows[0].items;
}

void F_gpu_set_fog(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    result.SetReal(-1);
    const SValue* v = ValuesOf(argc, args, 4, false, "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))",
                               "gpu_set_fog() - invalid array (must be 4 values)");
    if (!v) return;
    const int32_t enable = KLGI32(v, 0);
    g_GPUState.SetRenderState(RS_FOGENABLE, enable);
    // Only the enable flag is written when fog is off, so the earlier colour, start and end are
    // kept.
    if (!enable) return;
    // Keeps the low 24 bits and forces the top byte to 0xFF: 0x123456 is stored as 0xFF123456.
    g_GPUState.SetRenderState(RS_FOGCOLOR, int32_t((uint32_t(KLGI32(v, 1)) & 0xFFFFFFu) | 0xFF000000u));
    g_GPUState.SetRenderState(RS_FOGSTART, FloatBits(KLGF(v, 2)));
    g_GPUState.SetRenderState(RS_FOGEND, FloatBits(KLGF(v, 3)));
}

void SetBlend(int32_t src, int32_t dest, int32_t srcAlpha, int32_t destAlpha, int32_t separate) {
    g_GPUState.SetRenderState(RS_SRCBLEND, src);
    g_GPUState.SetRenderState(RS_DESTBLEND, dest);
    g_GPUState.SetRenderState(RS_SRCBLENDALPHA, srcAlpha);
    g_GPUState.SetRenderState(RS_DESTBLENDALPHA, destAlpha);
    g_GPUState.SetRenderState(RS_SEPALPHAENABLE, separate);
}

void F_gpu_set_blendmode(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    result.SetReal(-1);
    if (argc != 1) {
        NonFatal("gpu_set_blendmode() - should be passed a single parameter");
        return;
    }
    // Mode 0 and any unrecognised mode keep the pair 5, 6. Modes 1 to 3 change dest, or both
    // factors for mode 3.
    int32_t src = 5, dest = 6;
    switch (KLGI32(args, 0)) {
        case 1: dest = 2; break;
        case 2: dest = 4; break;
        case 3: src = 1, dest = 4; break;
        default: break;
    }
    // The alpha factors copy the colour factors, and separate alpha is turned off.
    SetBlend(src, dest, src, dest, 0);
}

void F_gpu_set_blendmode_ext(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    result.SetReal(-1);
    const SValue* v = ValuesOf(argc, args, 2, true, "gpu_set_blendmode_ext() - should be passed two parameters",
                               "gpu_set_blendmode_ext() - invalid array (must be 2 values)");
    if (!v) return;
    const int32_t src = KLGI32(v, 0), dest = KLGI32(v, 1);
    // Any items past the second in an accepted array are ignored.
    SetBlend(src, dest, src, dest, 0);
}

void F_gpu_set_blendmode_ext_sepalpha(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    result.SetReal(-1);
    const SValue* v = ValuesOf(argc, args, 4, false, "gpu_set_blendmode_ext_sepalpha() - should be passed four parameters",
                               "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)");
    if (!v) return;
    // The only setter here that turns separate alpha on.
    SetBlend(KLGI32(v, 0), KLGI32(v, 1), KLGI32(v, 2), KLGI32(v, 3), 1);
}

void F_gpu_set_colourwriteenable(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    result.SetReal(-1);
    const SValue* v = ValuesOf(argc, args, 4, false, "gpu_set_colourwriteenable() - should be passed four parameters",
                               "gpu_set_colourwriteenable() - invalid array (must be 4 values)");
    if (!v) return;
    int32_t mask = 0;
    // Bit i is set when value i is nonzero: (1, 0, 1, 1) gives 0b1101 = 13.
    for (int i = 0; i < 4; ++i) mask |= (KLGI32(v, i) != 0 ? 1 : 0) << i;
    g_GPUState.SetRenderState(RS_COLORWRITEENABLE, mask);
}

void F_gpu_get_fog(SValue& result, CInstance*, CInstance*, int, SValue*) {
    // The argument count is not checked. The colour comes back with the forced top byte:
    // 0xFF123456 reads as 4279383126.
    const double values[4] = {g_GPUState.GetRenderState(RS_FOGENABLE) != 0 ? 1.0 : 0.0, double(uint32_t(g_GPUState.GetRenderState(RS_FOGCOLOR))),
                              AsFloat(g_GPUState.GetRenderState(RS_FOGSTART)), AsFloat(g_GPUState.GetRenderState(RS_FOGEND))};
    Graphics_MakeRealArray(result, values, 4);
}

void F_gpu_get_blendmode(SValue& result, CInstance*, CInstance*, int argc, SValue*) {
    result.SetReal(-1);
    if (argc != 0) {
        NonFatal("gpu_get_blendmode() - shouldn't take any arguments");
        return;
    }
    const int32_t src = g_GPUState.GetRenderState(RS_SRCBLEND), dest = g_GPUState.GetRenderState(RS_DESTBLEND);
    // A mode is reported only when the alpha pair equals the colour pair and that pair is one of
    // the four gpu_set_blendmode writes. Any other combination leaves -1.
    if (src != g_GPUState.GetRenderState(RS_SRCBLENDALPHA) || dest != g_GPUState.GetRenderState(RS_DESTBLENDALPHA)) return;
    if (src == 5 && dest == 6) result.SetReal(0);
    else if (src == 5 && dest == 2) result.SetReal(1);
    else if (src == 5 && dest == 4) result.SetReal(2);
    else if (src == 1 && dest == 4) result.SetReal(3);
}

// values holds four entries, so n must not exceed 4.
void StatesArray(SValue& result, const int* states, int n) {
    double values[4];
    for (int i = 0; i < n; ++i) values[i] = double(uint32_t(g_GPUState.GetRenderState(states[i])));
    Graphics_MakeRealArray(result, values, n);
}

void F_gpu_get_blendmode_ext(SValue& result, CInstance*, CInstance*, int argc, SValue*) {
    result.SetReal(-1);
    if (argc != 0) {
        NonFatal("gpu_get_blendmode_ext() - shouldn't take any arguments");
        return;
    }
    const int states[] = {RS_SRCBLEND, RS_DESTBLEND};
    StatesArray(result, states, 2);
}

void F_gpu_get_blendmode_ext_sepalpha(SValue& result, CInstance*, CInstance*, int argc, SValue*) {
    result.SetReal(-1);
    if (argc != 0) {
        NonFatal("gpu_get_blendmode_ext_sepalpha() - shouldn't take any arguments");
        return;
    }
    const int states[] = {RS_SRCBLEND, RS_DESTBLEND, RS_SRCBLENDALPHA, RS_DESTBLENDALPHA};
    StatesArray(result, states, 4);
}

void F_gpu_get_colourwriteenable(SValue& result, CInstance*, CInstance*, int argc, SValue*) {
    result.SetReal(0);
    if (argc != 0) {
        NonFatal("gpu_get_colorwriteenable_r() - shouldn't take any arguments");
        return;
    }
    const int32_t mask = g_GPUState.GetRenderState(RS_COLORWRITEENABLE);
    // Splits the mask back into four 0/1 values, bit 0 first, mirroring the setter.
    const double values[4] = {double(mask & 1), double((mask >> 1) & 1), double((mask >> 2) & 1), double((mask >> 3) & 1)};
    Graphics_MakeRealArray(result, values, 4);
}

// Push and pop ignore their arguments and never set a result.
void F_gpu_push_state(SValue&, CInstance*, CInstance*, int, SValue*) { g_GPUState.Push(); }
void F_gpu_pop_state(SValue&, CInstance*, CInstance*, int, SValue*) { g_GPUState.Pop(); }

// ---- the whole state through a ds_map ----------------------------------------------------

struct SStateKey {
    const char* key;
    int index;
    bool isFloat;
};
// Maps each ds_map key to a render-state index. isFloat marks words stored as float bit patterns.
constexpr SStateKey kRenderKeys[] = {
    {"blendenable", RS_BLENDENABLE, false},     {"ztestenable", RS_ZTESTENABLE, false},   {"zfunc", RS_ZFUNC, false},
    {"zwriteenable", RS_ZWRITEENABLE, false},   {"fogenable", RS_FOGENABLE, false},       {"fogcolor", RS_FOGCOLOR, false},
    {"fogstart", RS_FOGSTART, true},            {"fogend", RS_FOGEND, true},              {"cullmode", RS_CULLMODE, false},
    {"srcblend", RS_SRCBLEND, false},           {"destblend", RS_DESTBLEND, false},       {"srcblendalpha", RS_SRCBLENDALPHA, false},
    {"destblendalpha", RS_DESTBLENDALPHA, false}, {"sepalphaenable", RS_SEPALPHAENABLE, false}, {"colorwriteenable", RS_COLORWRITEENABLE, false},
    {"alphatestenable", RS_ALPHATESTENABLE, false}, {"alphatestref", RS_ALPHAREF, false}, {"alphatestfunc", RS_ALPHAFUNC, false},
};
// The sampler keys are used with a stage number appended. The names here are the exact text
// matched by gpu_set_state and written by gpu_get_state.
constexpr SStateKey kSamplerKeys[] = {
    {"magfilter", SS_MAGFILTER, false}, {"minfilter", SS_MINFILTER, false}, {"mipfilter", SS_MIPFILTER, false}, {"addressu", SS_ADDRESSU, false},
    {"addressv", SS_ADDRESSV, false},   {"mipmip", SS_MINMIP, true},        {"maxmip", SS_MAXMIP, true},        {"mipbias", SS_MIPBIAS, true},
    {"maxaniso", SS_MAXANISO, false},   {"mipenable", SS_MIPENABLE, false},
};

// Converts between a state word and the real stored in the map. Float words go through their bit
// pattern, and other words are read or written as 32-bit integers.
double StateValue(int32_t v, bool isFloat) { return isFloat ? double(AsFloat(v)) : double(uint32_t(v)); }
int32_t StateWord(const SValue& v, bool isFloat) { return isFloat ? FloatBits(float(v.ToReal())) : KLGI32(&v, 0); }

// One key per render state plus one per sampler key per stage.
constexpr int kStateEntries = int(std::size(kRenderKeys) + std::size(kSamplerKeys) * GPU_STAGES);

// The keys of the whole state in map order, made once and shared by every map
// gpu_get_state fills: the render keys, then each sampler key followed by the
// sampler number (as in maxaniso3).
const SValue* StateKeys() {
    // The static local builds the array on the first call only. The array is never freed.
    static const SValue* keys = [] {
        auto* k = new SValue[kStateEntries];  // kept for the run
        int n = 0;
        for (const SStateKey& e : kRenderKeys) k[n++].SetString(e.key);
        for (const SStateKey& e : kSamplerKeys)
            for (int stage = 0; stage < GPU_STAGES; ++stage) {
                char key[32];
                // For example "maxaniso3". The 32-byte buffer leaves room for the longest sampler
                // key plus the stage digits.
                snprintf(key, sizeof key, "%s%d", e.key, stage);
                k[n++].SetString(key);
            }
        return k;
    }();
    return keys;
}

// Each call makes a new map and returns its id. Values are added in the same order the keys were
// built, so keys[n] lines up with each state.
void F_gpu_get_state(SValue& result, CInstance*, CInstance*, int, SValue*) {
    const SValue* keys = StateKeys();
    DsMutexLock lock;
    const int32_t id = DsMap_Create();
    CDsMap* map = DsMap_Get(id);
    SValue value;
    int n = 0;
    for (const SStateKey& e : kRenderKeys) {
        value.SetReal(StateValue(g_GPUState.GetRenderState(e.index), e.isFloat));
        map->Add(keys[n++], value);
    }
    for (const SStateKey& e : kSamplerKeys)
        for (int stage = 0; stage < GPU_STAGES; ++stage) {
            value.SetReal(StateValue(g_GPUState.GetSamplerState(stage, e.index), e.isFloat));
            map->Add(keys[n++], value);
        }
    result.SetReal(id);
}

void F_gpu_set_state(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    result.SetReal(-1);
    if (argc != 1) {
        NonFatal("gpu_set_state() - wrong number of arguments - should take ds_map");
        return;
    }
    DsMutexLock lock;
    const CDsMap* map = DsMap_Get(KLGI32(args, 0));
    if (!map) {
        NonFatal("gpu_set_state() - ds_map index is invalid");
        return;
    }
    // Entries whose key is not a non-null string are skipped, and keys that match nothing are
    // ignored.
    for (const SDsMapEntry* entry : map->Entries()) {
        if (entry->key.Kind() != VALUE_STRING || !entry->key.pString || !entry->key.pString->text) continue;
        const char* key = entry->key.pString->text;
        bool done = false;
        // Render keys must match exactly.
        for (const SStateKey& e : kRenderKeys)
            if (strcmp(key, e.key) == 0) {
                g_GPUState.SetRenderState(e.index, StateWord(entry->value, e.isFloat));
                done = true;
                break;
            }
        if (done) continue;
        for (const SStateKey& e : kSamplerKeys) {
            const size_t n = strlen(e.key);
            // Sampler keys match by prefix, and the first matching row ends the search.
            // "magfilter2" sets stage 2, while a key with no digits after the name, such as
            // "magfilter", parses as stage 0.
            if (strncmp(key, e.key, n) != 0) continue;
            const long stage = strtol(key + n, nullptr, 10);
            // A stage outside 0 to GPU_STAGES - 1 is dropped with no message.
            if (stage >= 0 && stage < GPU_STAGES) g_GPUState.SetSamplerState(int(stage), e.index, StateWord(entry->value, e.isFloat));
            break;
        }
    }
}

void F_draw_flush(SValue& result, CInstance*, CInstance*, int, SValue*) {
    GR_Batch_Flush();
    result.SetReal(0);
}

void F_draw_texture_flush(SValue& result, CInstance*, CInstance*, int, SValue*) {
    // The pending batch is drawn first, before the texture objects it may use are released.
    GR_Batch_Flush();
    // The GL copies go; each texture is uploaded again at its next use.
    GR_Texture_ReleaseGLObjects(false);
    if (Debug_MessagesOn()) Debug_QueueMessage(4, "Flushed all textures");
    result.SetReal(0);
}

// The fold expression registers each render setter as its own F_SetRender<I> with arity 1.
template <size_t... I>
void RegisterTables(std::index_sequence<I...>) {
    (Code_RegisterBuiltin(kRenderSetters[I].name, F_SetRender<I>, 1), ...);
}
template <size_t... I>
void RegisterSamplerSetters(std::index_sequence<I...>) {
    // A row registers up to four names: the all-stages form and its alias with arity 1, and the
    // _ext form and its alias with arity 2. An alias shares its form's routine.
    auto one = [](const SSamplerSetter& e, BuiltinRoutine all, BuiltinRoutine ext) {
        Code_RegisterBuiltin(e.name, all, 1);
        if (e.alias) Code_RegisterBuiltin(e.alias, all, 1);
        Code_RegisterBuiltin(e.extName, ext, 2);
        if (e.extAlias) Code_RegisterBuiltin(e.extAlias, ext, 2);
    };
    (one(kSamplerSetters[I], F_SetSampler<I>, F_SetSamplerExt<I>), ...);
}
template <size_t... I>
void RegisterRenderGetters(std::index_sequence<I...>) {
    (Code_RegisterBuiltin(kRenderGetters[I].name, F_GetRender<I>, 0), ...);
}
template <size_t... I>
void RegisterSamplerGetters(std::index_sequence<I...>) {
    // The getters mirror the setters with one argument fewer: arity 0 for all stages, 1 for _ext.
    auto one = [](const SSamplerGetter& e, BuiltinRoutine all, BuiltinRoutine ext) {
        Code_RegisterBuiltin(e.name, all, 0);
        if (e.alias) Code_RegisterBuiltin(e.alias, all, 0);
        Code_RegisterBuiltin(e.extName, ext, 1);
        if (e.extAlias) Code_RegisterBuiltin(e.extAlias, ext, 1);
    };
    (one(kSamplerGetters[I], F_GetSampler<I>, F_GetSamplerExt<I>), ...);
}

// The index sequence takes its size from the table, so a new table row is registered without
// further edits.
template <typename T, size_t N>
constexpr auto IndicesOf(const T (&)[N]) {
    return std::make_index_sequence<N>();
}

}  // namespace

// Both the colour and color spellings point at the same routines. -1 is passed for the setters
// that take either the full argument list or a single array.
void GPU_RegisterFunctions() {
    RegisterTables(IndicesOf(kRenderSetters));
    Code_RegisterBuiltin("gpu_set_fog", F_gpu_set_fog, -1);
    Code_RegisterBuiltin("gpu_set_blendmode", F_gpu_set_blendmode, 1);
    Code_RegisterBuiltin("gpu_set_blendmode_ext", F_gpu_set_blendmode_ext, -1);
    Code_RegisterBuiltin("gpu_set_blendmode_ext_sepalpha", F_gpu_set_blendmode_ext_sepalpha, -1);
    Code_RegisterBuiltin("gpu_set_colorwriteenable", F_gpu_set_colourwriteenable, -1);
    Code_RegisterBuiltin("gpu_set_colourwriteenable", F_gpu_set_colourwriteenable, -1);
    RegisterSamplerSetters(IndicesOf(kSamplerSetters));
    RegisterRenderGetters(IndicesOf(kRenderGetters));
    Code_RegisterBuiltin("gpu_get_fog", F_gpu_get_fog, 0);
    Code_RegisterBuiltin("gpu_get_blendmode", F_gpu_get_blendmode, 0);
    Code_RegisterBuiltin("gpu_get_blendmode_ext", F_gpu_get_blendmode_ext, 0);
    Code_RegisterBuiltin("gpu_get_blendmode_ext_sepalpha", F_gpu_get_blendmode_ext_sepalpha, 0);
    Code_RegisterBuiltin("gpu_get_colorwriteenable", F_gpu_get_colourwriteenable, 0);
    Code_RegisterBuiltin("gpu_get_colourwriteenable", F_gpu_get_colourwriteenable, 0);
    RegisterSamplerGetters(IndicesOf(kSamplerGetters));
    Code_RegisterBuiltin("gpu_push_state", F_gpu_push_state, 0);
    Code_RegisterBuiltin("gpu_pop_state", F_gpu_pop_state, 0);
    Code_RegisterBuiltin("gpu_get_state", F_gpu_get_state, 0);
    Code_RegisterBuiltin("gpu_set_state", F_gpu_set_state, 1);
}

// The two flush built-ins are registered apart from the gpu_* set.
void GPU_RegisterFlushFunctions() {
    Code_RegisterBuiltin("draw_texture_flush", F_draw_texture_flush, 0);
    Code_RegisterBuiltin("draw_flush", F_draw_flush, 0);
}
