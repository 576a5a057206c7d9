// The built-in programs that stand in for the fixed-function pipeline, the
// choice of program per draw, and the light records.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Shaders.h"
#include "Graphics/Graphics_VertexFormat.h"
#include "Platform/MemoryManager.h"

namespace {

// One program handle per default variant, -1 until built. Slots 0-3 are textured programs without
// lighting, 4-7 are the same sources used for the 36-byte layout when lighting is off, 8-11 are
// colour only, and 12-27 are lit. Within a group, variant p has bit 0 for fog and bit 1 for alpha
// test, and in the lit group bits 2-3 pick the light count class.
int s_slots[kDefaultShaderSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// Attribute arrays enabled for the current draw by Bind. The list is cleared at each program
// selection and holds at most 16 entries.
SAttributeBinding s_bindings[16];
int s_bindingCount = 0;

// Light as defined by the script. The colour holds 0..1 floats, and vector holds a direction for
// directional lights or a position for point lights.
struct SLight {
    float colour[4];
    float vector[4];
    float range;
    int kind;  // 0 directional, 1 point
};
float s_ambient[4] = {};
SLight s_lights[8] = {};
// Bit i is set when light i is on.
uint8_t s_enabled = 0;
// The larger of the counts of enabled directional and enabled point lights, 0..8, recomputed only
// in GR_Light_Enable.
int s_countIndex = 0;

// Maps the light count index to a class c, and the lit program for class c holds 1 << c lights of
// each kind. For example, 3 point lights give class 2, a program with 4 slots. Every count fits:
// 0-1 map to 1 slot, 2 to 2, 3-4 to 4 and 5-8 to 8.
constexpr int kLightClass[9] = {0, 0, 1, 2, 2, 3, 3, 3, 3};

const char kVertexPrefix[] = "#define LOWPREC lowp\n";
// GLSL ES fragment shaders need a default float precision, so only the fragment prefix sets one.
const char kFragmentPrefix[] = "precision mediump float;\n#define HIGHPREC highp\n#define LOWPREC lowp\n";

// Shared vertex code. MAX_VS_LIGHTS falls back to 8 unless the lights define placed earlier by
// GR_BuildShaderSource sets it. Because MIRROR_WIN32_LIGHTING_EQUATION is defined, a point light
// lights fully inside its range and not at all outside it. Every slot adds both a directional and
// a point term, so unused slots must carry zero colour. The fog factor is (view z - fog start)
// times the reciprocal range.
const char kVertexCommon[] = R"(#define MATRIX_VIEW 0
#define MATRIX_PROJECTION 1
#define MATRIX_WORLD 2
#define MATRIX_WORLD_VIEW 3
#define MATRIX_WORLD_VIEW_PROJECTION 4
#define MATRICES_MAX 5
uniform mat4 vn_Matrices[MATRICES_MAX];
uniform bool vn_LightingEnabled;
uniform bool vn_VS_FogEnabled;
uniform float vn_FogStart;
uniform float vn_RcpFogRange;
#ifndef MAX_VS_LIGHTS
#define MAX_VS_LIGHTS 8
#endif
#define MIRROR_WIN32_LIGHTING_EQUATION
struct LightEnv {
    vec4 ambientcol;
    vec4 m_dirLights_dir[MAX_VS_LIGHTS];
    vec4 m_dirLights_diffusecol[MAX_VS_LIGHTS];
    vec4 m_pointLights_posrange[MAX_VS_LIGHTS];
    vec4 m_pointLights_diffusecol[MAX_VS_LIGHTS];
};
uniform LightEnv u_LightEnv;
float CalcFogFactor(vec4 pos) {
#ifdef USE_FOG
    vec4 viewpos = vn_Matrices[MATRIX_WORLD_VIEW] * pos;
    return (viewpos.z - vn_FogStart) * vn_RcpFogRange;
#else
    return 0.0;
#endif
}
vec4 DoDirLight(vec3 ws_normal, vec4 dir, vec4 diffusecol) {
    return max(0.0, dot(ws_normal, dir.xyz)) * diffusecol;
}
vec4 DoPointLight(vec3 ws_pos, vec3 ws_normal, vec4 posrange, vec4 diffusecol) {
    vec3 diffvec = ws_pos - posrange.xyz;
    float veclen = length(diffvec);
    diffvec /= veclen;
#ifdef MIRROR_WIN32_LIGHTING_EQUATION
    float atten = veclen < posrange.w ? 1.0 : 0.0;
#else
    float atten = clamp(1.0 - veclen / posrange.w, 0.0, 1.0);
#endif
    return max(0.0, dot(ws_normal, diffvec)) * atten * diffusecol;
}
vec4 DoLighting(vec4 vertexcolour, vec4 objectspacepos, vec3 objectspacenormal) {
    vec3 wsnormal = -normalize((vn_Matrices[MATRIX_WORLD] * vec4(objectspacenormal, 0.0)).xyz);
    vec3 wspos = (vn_Matrices[MATRIX_WORLD] * objectspacepos).xyz;
    vec4 accumcol = vec4(0.0);
    for (int i = 0; i < MAX_VS_LIGHTS; i++) {
        accumcol += DoDirLight(wsnormal, u_LightEnv.m_dirLights_dir[i], u_LightEnv.m_dirLights_diffusecol[i]);
        accumcol += DoPointLight(wspos, wsnormal, u_LightEnv.m_pointLights_posrange[i], u_LightEnv.m_pointLights_diffusecol[i]);
    }
    accumcol *= vertexcolour;
    accumcol += u_LightEnv.ambientcol;
    accumcol = min(vec4(1.0), accumcol);
    accumcol.a = vertexcolour.a;
    return accumcol;
}
)";

// Vertex main for programs without lighting: the vertex colour passes through unchanged.
const char kTexturedMain[] = R"(attribute vec3 in_Position;
attribute vec2 in_TextureCoord;
attribute vec4 in_Colour;
varying vec2 v_vTexcoord;
varying vec4 v_vColour;
varying float v_fFog;
void main() {
    vec4 pos = vec4(in_Position, 1.0);
    gl_Position = vn_Matrices[MATRIX_WORLD_VIEW_PROJECTION] * pos;
    gl_PointSize = 1.0;
    v_vColour = in_Colour;
    v_vTexcoord = in_TextureCoord;
    v_fFog = CalcFogFactor(pos);
}
)";
// Vertex main for lit programs: the vertex colour goes through DoLighting, which needs in_Normal.
const char kLitMain[] = R"(attribute vec3 in_Position;
attribute vec3 in_Normal;
attribute vec2 in_TextureCoord;
attribute vec4 in_Colour;
varying vec2 v_vTexcoord;
varying vec4 v_vColour;
varying float v_fFog;
void main() {
    vec4 pos = vec4(in_Position, 1.0);
    gl_Position = vn_Matrices[MATRIX_WORLD_VIEW_PROJECTION] * pos;
    gl_PointSize = 1.0;
    v_vColour = DoLighting(in_Colour, pos, in_Normal);
    v_vTexcoord = in_TextureCoord;
    v_fFog = CalcFogFactor(pos);
}
)";
// Vertex main for position-and-colour data. It has no texture coordinate, which is why it pairs
// with kColourFragmentMain.
const char kColourMain[] = R"(attribute vec3 in_Position;
attribute vec4 in_Colour;
varying vec4 v_vColour;
varying float v_fFog;
void main() {
    vec4 pos = vec4(in_Position, 1.0);
    gl_Position = vn_Matrices[MATRIX_WORLD_VIEW_PROJECTION] * pos;
    gl_PointSize = 1.0;
    v_vColour = in_Colour;
    v_fFog = CalcFogFactor(pos);
}
)";

// Alpha test discards fragments at or below the reference. Fog mixes towards the fog colour with
// the factor clamped to 0..1 and keeps the alpha.
const char kFragmentCommon[] = R"(uniform sampler2D vn_BaseTexture;
uniform bool vn_PS_FogEnabled;
uniform vec4 vn_FogColour;
uniform bool vn_AlphaTestEnabled;
uniform float vn_AlphaRefValue;
void DoAlphaTest(vec4 colour) {
#ifdef USE_ALPHATEST
    if (colour.a <= vn_AlphaRefValue) discard;
#endif
}
vec4 DoFog(vec4 colour, float f) {
#ifdef USE_FOG
    return vec4(mix(colour.rgb, vn_FogColour.rgb, clamp(f, 0.0, 1.0)), colour.a);
#else
    return colour;
#endif
}
)";
const char kTexturedFragmentMain[] = R"(varying vec2 v_vTexcoord;
varying vec4 v_vColour;
varying float v_fFog;
void main() {
    vec4 colour = v_vColour * texture2D(vn_BaseTexture, v_vTexcoord);
    DoAlphaTest(colour);
    gl_FragColor = DoFog(colour, v_fFog);
}
)";
const char kColourFragmentMain[] = R"(varying vec4 v_vColour;
varying float v_fFog;
void main() {
    vec4 colour = v_vColour;
    DoAlphaTest(colour);
    gl_FragColor = DoFog(colour, v_fFog);
}
)";

// Builds count variants into slots first..first+count-1. If the first slot of a group is already
// set, the whole group is skipped, so repeated calls cost nothing until GR_ResetDefaultShaders
// sets the slots back to -1. Variant p is passed on so its bits choose the fog, alpha-test and
// light defines.
void BuildGroup(int first, int count, const char* vertexMain, const char* fragmentMain, bool lit) {
    if (s_slots[first] != -1) return;
    for (int p = 0; p < count; ++p) {
        char* vs = GR_BuildShaderSource(p, kVertexPrefix, kVertexCommon, vertexMain, lit);
        char* fs = GR_BuildShaderSource(p, kFragmentPrefix, kFragmentCommon, fragmentMain, false);
        // Built when first drawn with: a frame draws with few of them, and
        // building all of them was a large share of the start-up.
        s_slots[first + p] = ShaderManager_AddProgramDeferred(vs, fs);
        VN_Free(vs);
        VN_Free(fs);
    }
}

// Location -1 means the program has no such input. For example, textured programs have no
// in_Normal, so a 36-byte layout drawn with slots 4-7 skips the normal.
void Bind(int location, int components, uint32_t type, bool normalised, int offset) {
    if (location < 0 || s_bindingCount >= 16) return;
    s_bindings[s_bindingCount++] = SAttributeBinding{location, components, type, normalised, offset};
    GLC_EnableVertexAttribArray(GLuint(location));
}

// The arrays a layout feeds into the program's attributes.
void EnableAttributes(const SShaderProgram* p, int layout) {
    // Built-in layouts are told apart by stride: 16 is position and colour, 24 adds a texture
    // coordinate at 16, and any other value is taken as 36, with the normal at 12, colour at 24
    // and texture coordinate at 28.
    if (!(layout & VERTEX_FORMAT_ID_BIT)) {
        const int size = layout == 16 ? 16 : layout == 24 ? 24 : 36;
        Bind(p->attributes[SA_POSITION], 3, GL_FLOAT, false, 0);
        if (size == 36) Bind(p->attributes[SA_NORMAL], 3, GL_FLOAT, false, 12);
        Bind(p->attributes[SA_COLOUR], 4, GL_UNSIGNED_BYTE, true, size == 36 ? 24 : 12);
        if (size != 16) Bind(p->attributes[SA_TEXCOORD], 2, GL_FLOAT, false, size == 36 ? 28 : 16);
        return;
    }
    // Vertex format path. A program without an attribute list gets each element by usage, a list
    // with usages matches usage and usage index (the first matching element wins), and a plain
    // list pairs locations with elements by position.
    const CVertexFormat* f = VertexFormat_Get(layout);
    if (!f) return;
    const int n = int(f->elements.size());
    auto bindElement = [&](int location, int e) {
        const SVertexAttribute& a = f->attributes[size_t(e)];
        Bind(location, a.components, a.glType, a.normalised, f->elements[size_t(e)].offset);
    };
    if (p->listCount == 0) {
        // Usage 1..4 maps to the position, colour, normal and texture coordinate attributes; usage
        // 0 is left unbound.
        static const int kByUsage[5] = {-1, SA_POSITION, SA_COLOUR, SA_NORMAL, SA_TEXCOORD};
        for (int e = 0; e < n; ++e) {
            const int usage = f->elements[size_t(e)].usage;
            if (usage >= 1 && usage <= 4) bindElement(p->attributes[kByUsage[usage]], e);
        }
        return;
    }
    if (p->listUsages) {
        for (int i = 0; i < p->listCount; ++i)
            for (int e = 0; e < n; ++e)
                if (f->elements[size_t(e)].usage == p->listUsages[i] && f->attributes[size_t(e)].usageIndex == p->listUsageIndices[i]) {
                    bindElement(p->listLocations[i], e);
                    break;
                }
        return;
    }
    for (int i = 0; i < p->listCount && i < n; ++i) bindElement(p->listLocations[i], i);
}

}  // namespace

// Concatenates prefix, fog define, alpha define, lights define, common code and main. The lights
// define comes before the common code so that its #ifndef keeps the value. For example, p = 13
// gives fog on, alpha test off and (13 >> 2) & 3 = 3, so MAX_VS_LIGHTS is 8. The result is
// VN_Alloc'd and the caller frees it with VN_Free.
char* GR_BuildShaderSource(int p, const char* prefix, const char* common, const char* main, bool lit) {
    char lights[64] = "";
    if (lit) snprintf(lights, sizeof lights, "%s%d\n", "#define MAX_VS_LIGHTS ", 1 << ((p >> 2) & 3));
    const char* fog = (p & 1) ? "#define USE_FOG\n" : "";
    const char* alpha = (p & 2) ? "#define USE_ALPHATEST\n" : "";
    const size_t n = strlen(prefix) + strlen(fog) + strlen(alpha) + strlen(lights) + strlen(common) + strlen(main) + 1;
    auto* text = static_cast<char*>(VN_Alloc(n));
    snprintf(text, n, "%s%s%s%s%s%s", prefix, fog, alpha, lights, common, main);
    return text;
}

// Groups 0 and 4 use the same sources but get separate program handles; the lit group fills 16
// slots, one for each fog, alpha and light class combination.
void GR_CreateDefaultShaders() {
    BuildGroup(0, 4, kTexturedMain, kTexturedFragmentMain, false);
    BuildGroup(4, 4, kTexturedMain, kTexturedFragmentMain, false);
    BuildGroup(12, 16, kLitMain, kTexturedFragmentMain, true);
    BuildGroup(8, 4, kColourMain, kColourFragmentMain, false);
}

// Only forgets the handles, so the next GR_CreateDefaultShaders builds every group again.
void GR_ResetDefaultShaders() {
    for (int& s : s_slots) s = -1;
}

// An out-of-range slot answers -1, the same as an unbuilt one.
int GR_DefaultShaderSlot(int slot) { return slot >= 0 && slot < kDefaultShaderSlots ? s_slots[slot] : -1; }

// Builds the layout's usage mask with bit u set for usage u: 0x6 is position and colour, 0x16 adds
// a texture coordinate, and 0x1E adds a normal as well. A program the script has applied takes
// precedence. In that case no default is chosen and no lights are uploaded, but the fog and alpha
// uniforms are still set on it.
const SShaderProgram* GR_SelectShaderForVertices(int layout) {
    s_bindingCount = 0;
    int usages = 0;  // bit u for usage u
    if (!(layout & VERTEX_FORMAT_ID_BIT)) {
        usages = layout == 16 ? 0x6 : layout == 24 ? 0x16 : 0x1E;
    } else if (const CVertexFormat* f = VertexFormat_Get(layout)) {
        // Usages beyond 1..4 are masked off, so only these four decide the match below.
        usages = f->usageMask & 0x1E;
    }
    const SGPUAppliedRecords& r = g_GPUApplied;
    const SShaderProgram* program = ShaderManager_AppliedProgram() != -1 ? ShaderManager_GetProgram(ShaderManager_AppliedProgram()) : nullptr;
    int lightSlots = 0;
    if (!program) {
        // The variant index within a group. For example, with lighting, fog, no alpha test and 3
        // enabled lights, c = kLightClass[3] = 2, giving slot 12 + 1 + 8 = 21 and 4 light slots.
        const int p = int(r.fog) + 2 * int(r.alphaTest);
        int slot = -1;
        if (usages == 0x1E) {
            if (r.lighting) {
                const int c = kLightClass[s_countIndex];
                slot = 12 + p + 4 * c;
                lightSlots = 1 << c;
            } else {
                slot = 4 + p;
            }
        } else if (usages == 0x16) {
            slot = p;
        } else if (usages == 0x6) {
            slot = 8 + p;
        } else {
            // Any other mix of usages has no default program, and the caller gets null.
            return nullptr;
        }
        SShaderProgram* built = ShaderManager_GetProgram(s_slots[slot]);
        if (!built) return nullptr;
        ShaderManager_UseProgram(built->program);
        // matrixStamp -1 means the program has never received matrices. The five matrices from
        // GR_MatrixStore are uploaded and also copied into the program's cache, so the comparison
        // above can skip an upload when the values are unchanged.
        if (built->matrixStamp != int32_t(GR_MatrixChangeCounter)) {
            // Matrices changed and changed back (a surface target set and reset
            // around each small stamp) are what the program holds already: the
            // upload would only make the driver take its constants afresh.
            if (built->matrixStamp == -1 || memcmp(built->matrices, GR_MatrixStore[0], sizeof built->matrices) != 0) {
                if (built->uniforms[SU_MATRICES] != -1) GLC_UniformMatrixV(built->uniforms[SU_MATRICES], 4, 5, GR_MatrixStore[0]);
                memcpy(built->matrices, GR_MatrixStore[0], sizeof built->matrices);
            }
            built->matrixStamp = int32_t(GR_MatrixChangeCounter);
        }
        program = built;
    }
    if (r.fog) GR_SetFogUniforms(program);
    if (r.alphaTest) {
        if (program->uniforms[SU_ALPHATESTENABLED] != -1) GLC_Uniform1i(program->uniforms[SU_ALPHATESTENABLED], 1);
        // The reference is stored as 0..255 and the shader compares 0..1, so 128 becomes about
        // 0.502.
        if (program->uniforms[SU_ALPHAREFVALUE] != -1) GLC_Uniform1f(program->uniforms[SU_ALPHAREFVALUE], float(r.alphaRef) / 255.0f);
    }
    if (lightSlots) GR_SetLightUniforms(program, lightSlots);
    // Runs after UseProgram, so the attribute locations read from the program match the program in
    // use.
    EnableAttributes(program, layout);
    return program;
}

// The returned array stays valid until the next selection or GR_ClearShaderBindings.
const SAttributeBinding* GR_ShaderBindings(int* count) {
    *count = s_bindingCount;
    return s_bindings;
}
void GR_ClearShaderBindings() { s_bindingCount = 0; }

void GR_SetFogUniforms(const SShaderProgram* p) {
    const SGPUAppliedRecords& r = g_GPUApplied;
    if (p->uniforms[SU_VS_FOGENABLED] != -1) GLC_Uniform1i(p->uniforms[SU_VS_FOGENABLED], r.fog);
    if (p->uniforms[SU_PS_FOGENABLED] != -1) GLC_Uniform1i(p->uniforms[SU_PS_FOGENABLED], r.fog);
    if (p->uniforms[SU_FOGSTART] != -1) GLC_Uniform1f(p->uniforms[SU_FOGSTART], r.fogStart);
    const float range = r.fogEnd - r.fogStart;
    // An empty or reversed fog range sends 1 instead of dividing by zero. For example, a start of
    // 100 and an end of 300 send 0.005.
    if (p->uniforms[SU_RCPFOGRANGE] != -1) GLC_Uniform1f(p->uniforms[SU_RCPFOGRANGE], range > 0.0f ? 1.0f / range : 1.0f);
    if (p->uniforms[SU_FOGCOLOUR] != -1) GLC_UniformFloatV(p->uniforms[SU_FOGCOLOUR], 4, 1, r.fogColour);
}

// Packs the enabled lights by kind into the front of each array, then fills slots up to m with
// zero colour so they add nothing. The directional vector keeps w = range (1e6), and the point
// vector holds the position with w = range. Since kLightClass makes m at least s_countIndex, no
// enabled light is dropped.
void GR_SetLightUniforms(const SShaderProgram* p, int m) {
    float dirVec[8][4], dirCol[8][4], ptVec[8][4], ptCol[8][4];
    int nd = 0, np = 0;
    for (int i = 0; i < 8; ++i) {
        if (!(s_enabled & (1 << i))) continue;
        const SLight& l = s_lights[i];
        float (*vec)[4] = l.kind == 0 ? &dirVec[nd] : &ptVec[np];
        float (*col)[4] = l.kind == 0 ? &dirCol[nd] : &ptCol[np];
        (l.kind == 0 ? nd : np)++;
        (*vec)[0] = l.vector[0];
        (*vec)[1] = l.vector[1];
        (*vec)[2] = l.vector[2];
        (*vec)[3] = l.range;
        memcpy(*col, l.colour, sizeof l.colour);
    }
    // A zero colour makes a filler slot contribute nothing to either shader term.
    const float emptyVec[4] = {0.0f, 1.0f, 0.0f, 1.0f}, emptyCol[4] = {0, 0, 0, 0};
    for (int i = nd; i < m && i < 8; ++i) {
        memcpy(dirVec[i], emptyVec, sizeof emptyVec);
        memcpy(dirCol[i], emptyCol, sizeof emptyCol);
    }
    for (int i = np; i < m && i < 8; ++i) {
        memcpy(ptVec[i], emptyVec, sizeof emptyVec);
        memcpy(ptCol[i], emptyCol, sizeof emptyCol);
    }
    if (p->uniforms[SU_AMBIENT] != -1) GLC_UniformFloatV(p->uniforms[SU_AMBIENT], 4, 1, s_ambient);
    if (p->uniforms[SU_DIRLIGHTS_DIR] != -1) GLC_UniformFloatV(p->uniforms[SU_DIRLIGHTS_DIR], 4, m, dirVec[0]);
    if (p->uniforms[SU_DIRLIGHTS_COLOUR] != -1) GLC_UniformFloatV(p->uniforms[SU_DIRLIGHTS_COLOUR], 4, m, dirCol[0]);
    if (p->uniforms[SU_POINTLIGHTS_POSRANGE] != -1) GLC_UniformFloatV(p->uniforms[SU_POINTLIGHTS_POSRANGE], 4, m, ptVec[0]);
    if (p->uniforms[SU_POINTLIGHTS_COLOUR] != -1) GLC_UniformFloatV(p->uniforms[SU_POINTLIGHTS_COLOUR], 4, m, ptCol[0]);
}

namespace {
// Red is the low byte, then green, then blue. The top byte is ignored and alpha is always 1.
void SetColour(float* out, uint32_t colour) {
    out[0] = float(colour & 0xFF) / 255.0f;
    out[1] = float((colour >> 8) & 0xFF) / 255.0f;
    out[2] = float((colour >> 16) & 0xFF) / 255.0f;
    out[3] = 1.0f;
}
}  // namespace

void GR_Light_SetAmbient(uint32_t colour) { SetColour(s_ambient, colour); }

void GR_Light_DefineDirection(int index, uint32_t colour, float dx, float dy, float dz) {
    // The index wraps with & 7, so index 9 redefines light 1.
    SLight& l = s_lights[index & 7];
    SetColour(l.colour, colour);
    l.vector[0] = dx;
    l.vector[1] = dy;
    l.vector[2] = dz;
    l.vector[3] = 0.0f;
    l.range = 1000000.0f;
    l.kind = 0;
}

void GR_Light_DefinePoint(int index, uint32_t colour, float x, float y, float z, float range) {
    SLight& l = s_lights[index & 7];
    SetColour(l.colour, colour);
    l.vector[0] = x;
    l.vector[1] = y;
    l.vector[2] = z;
    l.vector[3] = 1.0f;
    // A range of zero or below becomes 0.001, so with the hard cutoff the light reaches almost
    // nothing.
    l.range = range > 0.0f ? range : 0.001f;
    l.kind = 1;
}

// Recounts each kind among the enabled lights. For example, 2 directional and 3 point lights give
// a count index of 3. A light redefined to the other kind while enabled is only counted again at
// the next call here.
void GR_Light_Enable(int index, bool on) {
    const uint8_t bit = uint8_t(1 << (index & 7));
    s_enabled = on ? uint8_t(s_enabled | bit) : uint8_t(s_enabled & ~bit);
    int kinds[2] = {0, 0};
    for (int i = 0; i < 8; ++i)
        if (s_enabled & (1 << i)) ++kinds[s_lights[i].kind & 1];
    s_countIndex = kinds[0] > kinds[1] ? kinds[0] : kinds[1];
}

int GR_Light_CountIndex() { return s_countIndex; }
