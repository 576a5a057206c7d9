// The game's shaders and the shader built-ins.
#include "Graphics/Graphics_Shader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Base/Base_Reader.h"
#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Shaders.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"

namespace {

// Table of shader records, owned here; a record's index is its position in this table. Records are
// freed only through DestroyRecord, in Shader_FreeAll and at the start of Shader_LoadChunk.
std::vector<CShader*> s_shaders;
// s_requested is the shader scripts last asked for and s_active is the one Shader_Apply last put
// in place. s_changePending is true while the two differ and no apply has happened yet.
CShader* s_requested = nullptr;
CShader* s_active = nullptr;
bool s_changePending = false;

// Shader_Load stores the lookup for name i in uniforms[i], so the order of this list decides which
// uniform slot each name fills.
const char* const kUniformNames[6] = {"vn_Matrices", "vn_Lights_Direction", "vn_Lights_PosRange", "vn_Lights_Colour", "vn_AmbientColour",
                                      "vn_LightingEnabled"};

// Declared ahead because Shader_Get, which comes before the definition, builds shaders lazily
// through it.
CShader* Built(CShader* s);

// attributeNames is a pointer array made with new[]. errorText is released with VN_Free, which
// matches the VN_Alloc in CopyText.
void DestroyRecord(CShader* s) {
    delete[] s->attributeNames;
    VN_Free(s->errorText);
    delete s;
}

// Copies the terminating null as well, so the copy is a complete C string. text must not be null.
char* CopyText(const char* text) {
    const size_t n = strlen(text) + 1;
    auto* copy = static_cast<char*>(VN_Alloc(n));
    memcpy(copy, text, n);
    return copy;
}

// A pointer into the archive for a data offset (null for 0 or one outside it).
const char* DataAt(const Base_Reader& r, uint32_t offset) {
    // Offset 0 means the field is absent; any other offset must start inside the archive.
    if (offset == 0 || !r.InArchive(offset, 1)) return nullptr;
    return reinterpret_cast<const char*>(r.Archive().data + offset);
}

// The uniform of the active shader's program at index, or null.
const SShaderUniform* ActiveUniform(int index, const SShaderProgram** program) {
    // On success the active program is bound as a side effect, so the uniform call that follows
    // lands in it. A negative index, no active shader, or an index past the program's uniform
    // table gives null.
    if (index < 0 || !s_active) return nullptr;
    const SShaderProgram* p = ShaderManager_GetProgram(s_active->program);
    if (!p || index >= p->uniformCount) return nullptr;
    ShaderManager_UseProgram(p->program);
    if (program) *program = p;
    return &p->table[index];
}

void NonFatal(const char* text) { Code_Error_Report(text, false); }

// A handle is valid only when it is in range and its slot holds a record.
bool ValidIndex(int index) { return index >= 0 && index < int(s_shaders.size()) && s_shaders[size_t(index)]; }

// A texture argument: -1 is none, a texture index or page reference names a
// texture; any other value is no texture (an address is never taken from a number).
CTexture* TextureArgument(int64_t value) {
    const int texture = GR_Texture_ScriptTextureIndex(value);
    return texture >= 0 ? GR_Texture_GetGLObject(texture) : nullptr;
}

// An array counts only when it has the array kind and its pointer is set. FirstRowCount gives the
// length of row 0, or 0 for an array with no rows.
bool IsArray(const SValue& v) { return v.Kind() == VALUE_ARRAY && v.pArray; }
int FirstRowCount(const SValue& v) {
    const SArrayRow* row = v.pArray->rowCount > 0 ? &v.pArray->rows[0] : nullptr;
    return row ? row->length : 0;
}

// Applies only while a request is outstanding, so repeated calls cost nothing once the requested
// shader is active.
void ApplyPendingChange() {
    if (s_changePending) Shader_Apply();
}

}  // namespace

// ---- the table ----------------------------------------------------------------------------

void Shader_FreeAll() {
    // Besides freeing the records, this puts the base texture stage back to 0, so drawing samples
    // unit 0 as it does with no shader set.
    for (CShader* s : s_shaders) DestroyRecord(s);
    s_shaders.clear();
    s_requested = s_active = nullptr;
    s_changePending = false;
    GR_BaseTextureStage = 0;
}

int Shader_Count() { return int(s_shaders.size()); }
bool Shader_Exists(int index) { return ValidIndex(index); }
// Hands out the record only after building its program, so callers always see a built or failed
// shader, never a pending one.
CShader* Shader_Get(int index) { return ValidIndex(index) ? Built(s_shaders[size_t(index)]) : nullptr; }

// Linear search that returns the first exact name match. The result is the record's own index,
// which equals its table position.
int Shader_Find(const char* name) {
    if (!name) return -1;
    for (const CShader* s : s_shaders)
        if (s && s->name && strcmp(s->name, name) == 0) return s->index;
    return -1;
}

namespace {

// The first two sources go to the program manager, and a program of -1 means the build failed.
// baseTextureUnit stays -1 unless a sampler is named vn_BaseTexture. Shader_GetUniform calls Built
// again, which returns at once because buildPending is already cleared.
bool Shader_Load(CShader* s) {
    s->program = ShaderManager_AddProgram(s->sources[0], s->sources[1], &s->errorText, &s->fragmentFailed, s->attributeCount, s->attributeNames);
    if (s->program == -1) return false;
    s->baseTextureUnit = -1;
    if (const SShaderProgram* p = ShaderManager_GetProgram(s->program))
        for (int i = 0; i < p->samplerCount; ++i)
            if (p->samplers[i].name && strcmp(p->samplers[i].name, "vn_BaseTexture") == 0) s->baseTextureUnit = p->samplers[i].unit;
    for (int i = 0; i < 6; ++i) s->uniforms[i] = Shader_GetUniform(s, kUniformNames[i]);
    return true;
}

// Setting errorText is what makes shader_is_compiled report 0 for this shader.
void MarkInvalid(CShader* s) {
    g_pDebugConsole->Output("Invalid shader (is it marked as incompatible type for this target?) \"%s\":\n", s->name ? s->name : "");
    s->errorText = CopyText("Invalid shader");
}

// Builds a shader's program when it is not built yet. Linking binds the new
// program and then none; the program GL had bound is bound again, so a build
// in the middle of drawing leaves GL as it found it.
CShader* Built(CShader* s) {
    // buildPending is cleared before the build starts. A failed build is therefore never retried,
    // and the nested call from Shader_Load cannot recurse.
    if (!s || !s->buildPending) return s;
    s->buildPending = false;
    const uint32_t bound = ShaderManager_BoundProgram();
    // A failure that produced no error text of its own still gets one, so every failed shader
    // carries errorText.
    if (!Shader_Load(s) && !s->errorText) MarkInvalid(s);
    // A bound value of 0xFFFFFFFF is treated as nothing to restore.
    if (ShaderManager_BoundProgram() != bound && bound != 0xFFFFFFFFu) ShaderManager_UseProgram(bound);
    return s;
}

}  // namespace

bool Shader_LoadChunk(const SChunk& chunk) {
    // Records of an earlier archive go; their programs stay in the program table.
    for (CShader* s : s_shaders) DestroyRecord(s);
    s_shaders.clear();
    s_requested = s_active = nullptr;
    s_changePending = false;

    // The chunk holds a count followed by a table of 4-byte record offsets. Entry i sits at
    // chunk.offset + 4 + 4*i, so for example i = 2 is read at offset + 12.
    Base_Reader r(chunk, "SHDR");
    uint32_t count = 0;
    r.ListCount(count);
    std::vector<CShader*> read;
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        r.Seek(chunk.offset + 4 + 4 * uint64_t(i));
        const uint32_t ref = r.U32();
        // A zero offset, or a record that does not fit its 44 bytes, is skipped without a slot.
        // Every later shader therefore gets an index one lower than its position in the offset
        // table.
        if (ref == 0 || !r.Entry(ref, 44)) continue;
        auto* s = new CShader;
        read.push_back(s);
        s->name = r.String(r.U32());
        const uint32_t type = r.U32();
        // The top bit of the type word flags a versioned data block that follows the attributes;
        // the other 31 bits are the kind.
        s->kind = int32_t(type & 0x7FFFFFFFu);
        for (const char*& source : s->sources) source = r.String(r.U32());
        const int32_t attributes = r.I32();
        // Each attribute name is a 4-byte offset, so the count must fit in the bytes left. For
        // example, 3 attributes need 12 bytes. A bad count fails the whole chunk.
        if (attributes < 0 || uint64_t(attributes) * 4 > r.Remaining()) {
            r.Fail("shader %u: attribute count %d", i, attributes);
            break;
        }
        s->attributeCount = attributes;
        // One extra zero-initialised slot leaves the name list null-terminated after the last
        // attribute.
        s->attributeNames = new const char*[size_t(attributes) + 1]();
        for (int32_t a = 0; a < attributes; ++a) s->attributeNames[a] = r.String(r.U32());
        if (type & 0x80000000u) {
            const uint64_t block = r.Tell();
            const int32_t version = r.I32();
            // For version 1 or higher, four offset/size pairs follow the 4-byte version.
            if (version >= 1)
                for (int p = 0; p < 4; ++p) {
                    s->versionedData[p] = DataAt(r, r.U32());
                    s->versionedSizes[p] = r.I32();
                }
            // The extra offsets start 36 bytes into the block: the 4-byte version plus four 8-byte
            // pairs. For version 0 the reader seeks there even though no pairs were read.
            if (version != 1) {
                r.Seek(block + 9 * 4);
                s->versionedExtra[0] = DataAt(r, r.U32());
                r.Skip(4);
                s->versionedExtra[1] = DataAt(r, r.U32());
            }
        }
    }
    // On failure every record read so far is freed. The previous records were destroyed at the
    // start, so the table is left empty.
    if (r.Failed()) {
        r.Report();
        for (CShader* s : read) DestroyRecord(s);
        return false;
    }
    // Records become visible only after the whole chunk has read cleanly, and each index is its
    // position in the table.
    for (CShader* s : read) {
        s->index = int32_t(s_shaders.size());
        s_shaders.push_back(s);
        // Without both sources there is nothing to build: that is known now.
        if (!s->sources[0] || !*s->sources[0] || !s->sources[1] || !*s->sources[1]) MarkInvalid(s);
        else s->buildPending = true;
    }
    return true;
}

// ---- the active shader ---------------------------------------------------------------------

CShader* Shader_Requested() { return s_requested; }
CShader* Shader_Active() { return s_active; }

// Requesting the shader already requested does nothing. Requesting the active one cancels a
// pending change: with A active, requesting B sets pending, and requesting A again clears it.
void Shader_Request(CShader* shader) {
    if (shader == s_requested) return;
    s_changePending = shader != s_active;
    s_requested = shader;
}

// The batch is flushed before the switch so vertices queued under the old shader are drawn with
// it. Only then is the requested shader built and bound, or no program when nothing is requested.
void Shader_Apply() {
    GR_Batch_Flush();
    s_changePending = false;
    s_active = Built(s_requested);
    ShaderManager_RequestProgram(s_active ? s_active->program : -1);
    ShaderManager_ApplyPending();
    if (!s_active) {
        GR_BaseTextureStage = 0;
        return;
    }
    const CShader& s = *s_active;
    // Sends five 4x4 matrices starting at GR_MatrixStore[0]. Shader_SetUniformMatrix accepts the
    // uniform only when it is a mat4.
    if (s.uniforms[SHADER_U_MATRICES] != -1) Shader_SetUniformMatrix(s.uniforms[SHADER_U_MATRICES], 5, GR_MatrixStore[0]);
    // A shader that failed draws through the built-in programs, which sample unit 0.
    GR_BaseTextureStage = s.program == -1 ? 0 : s.baseTextureUnit;

    if (s.uniforms[SHADER_U_AMBIENT] != -1) {
        // The ambient word is unpacked low byte first into four components in 0..1. For example,
        // 0xFF0000FF gives {1, 0, 0, 1}.
        const float ambient[4] = {float(g_D3DAmbient & 0xFF) / 255.0f, float((g_D3DAmbient >> 8) & 0xFF) / 255.0f,
                                  float((g_D3DAmbient >> 16) & 0xFF) / 255.0f, float(g_D3DAmbient >> 24) / 255.0f};
        Shader_SetUniformFArray(s.uniforms[SHADER_U_AMBIENT], 4, ambient);
    }
    // Eight lights of four floats each fill 32 floats per array. Each colour is scaled by the
    // light's enabled value, so an enabled value of 0 zeroes that light's colour.
    float direction[32], colour[32], posRange[32];
    for (int i = 0; i < 8; ++i) {
        const SD3DLight& l = g_D3DLights[i];
        for (int c = 0; c < 4; ++c) {
            direction[i * 4 + c] = l.direction[c];
            colour[i * 4 + c] = l.colour[c] * l.enabled;
            posRange[i * 4 + c] = l.posRange[c];
        }
    }
    // A light array declared smaller than the eight lights gets what it holds.
    const SShaderProgram* p = ShaderManager_GetProgram(s.program);
    // The count is capped at the uniform's declared float total, so an array of three vec4 gets 12
    // floats. That keeps Shader_SetUniformFArray below its too-large error.
    auto writeLights = [&](int slot, const float* values) {
        const int index = s.uniforms[slot];
        if (index == -1 || !p || index >= p->uniformCount) return;
        const SShaderUniform& u = p->table[index];
        Shader_SetUniformFArray(index, std::min(32, u.components * u.columns * u.arraySize), values);
    };
    writeLights(SHADER_U_LIGHTS_DIRECTION, direction);
    writeLights(SHADER_U_LIGHTS_COLOUR, colour);
    writeLights(SHADER_U_LIGHTS_POSRANGE, posRange);
    if (s.uniforms[SHADER_U_LIGHTING] != -1) {
        // The flag is passed as a double because Shader_SetUniformI takes doubles and truncates
        // them to ints.
        const double on = g_D3DLightingEnabled ? 1.0 : 0.0;
        Shader_SetUniformI(s.uniforms[SHADER_U_LIGHTING], 1, &on);
    }
}

// ---- uniforms ------------------------------------------------------------------------------

int Shader_GetUniform(CShader* shader, const char* name) {
    // Returns an index into the program's uniform table, not the GL location. Every setter here
    // takes that index: it asks GL for the location by name, then finds the table entry with that
    // location.
    const SShaderProgram* p = shader ? ShaderManager_GetProgram(Built(shader)->program) : nullptr;
    if (!p || !p->table || p->uniformCount == 0 || !name) return -1;
    const int location = GLC_GetUniformLocation(p->program, name);
    if (location == -1) return -1;
    for (int i = 0; i < p->uniformCount; ++i)
        if (p->table[i].location == location) return i;
    return -1;
}

// Returns the texture unit of the sampler with this exact name, or -1 when there is none.
int Shader_GetSamplerIndex(CShader* shader, const char* name) {
    const SShaderProgram* p = shader ? ShaderManager_GetProgram(Built(shader)->program) : nullptr;
    if (!p || !name) return -1;
    for (int i = 0; i < p->samplerCount; ++i)
        if (p->samplers[i].name && strcmp(p->samplers[i].name, name) == 0) return p->samplers[i].unit;
    return -1;
}

// The value count is clipped to the uniform's components, so a vec2 given four values receives
// two. Each value is truncated to a 32-bit int. Returns 1 only when something was sent.
int Shader_SetUniformI(int index, int n, const double* values) {
    const SShaderUniform* u = ActiveUniform(index, nullptr);
    if (!u) return 0;
    n = std::min(n, u->components);
    if (n <= 0) return 0;
    int v[4] = {0, 0, 0, 0};
    for (int i = 0; i < n; ++i) v[i] = Real_TruncToInt32(values[i]);
    ShaderManager_UniformIntV(u->location, n, 1, v);
    return 1;
}

int Shader_SetUniformF(int index, int n, const double* values) {
    const SShaderUniform* u = ActiveUniform(index, nullptr);
    if (!u) return 0;
    n = std::min(n, u->components);
    if (n <= 0) return 0;
    float v[4] = {0, 0, 0, 0};
    for (int i = 0; i < n; ++i) v[i] = float(values[i]);
    ShaderManager_UniformFloatV(u->location, n, 1, v);
    return 1;
}

// For matrix uniforms, whole matrices are sent and a remainder is dropped: 40 floats for a
// 16-float mat4 send 2 matrices. Other uniforms are checked against components times arraySize,
// and going over is reported as a fatal error.
int Shader_SetUniformFArray(int index, int count, const float* values) {
    const SShaderUniform* u = ActiveUniform(index, nullptr);
    if (!u || count <= 0) return 0;
    if (u->columns >= 2) {
        const int matrices = count / u->floatsPerElement;
        if (matrices == 0) return 0;
        ShaderManager_UniformMatrixV(u->location, u->columns, matrices, values);
        return 1;
    }
    const int capacity = u->components * u->arraySize;
    if (count > capacity) {
        Code_Error_Report("shader_set_uniform_f_array: Array too large for shader", true);
        return 0;
    }
    // Below capacity a partial element is sent whole: callers pad their data with zeros.
    const int elements = count / u->components + (count < capacity && count % u->components ? 1 : 0);
    ShaderManager_UniformFloatV(u->location, u->components, elements, values);
    return 1;
}

// Unlike the float form, there is no capacity check here, and a partial trailing element is
// dropped. Matrix data is converted to floats first.
int Shader_SetUniformIArray(int index, int count, const int* values) {
    const SShaderUniform* u = ActiveUniform(index, nullptr);
    if (!u || count <= 0) return 0;
    if (u->columns >= 2) {
        const int matrices = count / u->floatsPerElement;
        if (matrices == 0) return 0;
        std::vector<float> f(size_t(matrices) * size_t(u->floatsPerElement));
        for (size_t i = 0; i < f.size(); ++i) f[i] = float(values[i]);
        ShaderManager_UniformMatrixV(u->location, u->columns, matrices, f.data());
        return 1;
    }
    const int elements = count / u->components;
    if (elements == 0) return 0;
    ShaderManager_UniformIntV(u->location, u->components, elements, values);
    return 1;
}

// Accepts mat4 uniforms only; count is the number of 16-float matrices read from values.
int Shader_SetUniformMatrix(int index, int count, const float* values) {
    const SShaderUniform* u = ActiveUniform(index, nullptr);
    if (!u || u->components != 4 || u->columns != 4 || count <= 0) return 0;
    ShaderManager_UniformMatrixV(u->location, 4, count, values);
    return 1;
}

// ---- the built-ins -------------------------------------------------------------------------

void shader_set_native(int index) {
    // -1 clears the shader. Any other handle must be valid, and the change is applied at once
    // rather than on the next draw.
    if (index != -1 && !ValidIndex(index)) {
        NonFatal("Illegal shader handle");
        return;
    }
    Shader_Request(index == -1 ? nullptr : s_shaders[size_t(index)]);
    ApplyPendingChange();
}

void shader_reset_native() {
    GR_Batch_Flush();
    Shader_Request(nullptr);
    ApplyPendingChange();
}

// values[0] names the uniform, and at most four of the values after it are used.
void shader_set_uniform_f_native(int count, const double* values) {
    if (count < 1) return;
    GR_Batch_Flush();
    ApplyPendingChange();
    Shader_SetUniformF(Real_TruncToInt32(values[0]), std::min(count - 1, 4), values + 1);
}

namespace {

void F_shader_set(SValue&, CInstance*, CInstance*, int, SValue* args) { shader_set_native(KLGI32(args, 0)); }

void F_shader_get_name(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    const int index = KLGI32(args, 0);
    if (!ValidIndex(index)) {
        VM_Error("Illegal shader index %d", index);
        return;
    }
    result.SetString(s_shaders[size_t(index)]->name ? s_shaders[size_t(index)]->name : "");
}

void F_shader_reset(SValue&, CInstance*, CInstance*, int, SValue*) { shader_reset_native(); }

// Reports the requested shader. Because shader_set and shader_reset apply at once, this is
// normally also the active one.
void F_shader_current(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(s_requested ? s_requested->index : -1); }

void F_shader_get_uniform(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // -1 is set first so every failure path returns -1.
    result.SetReal(-1);
    const int index = KLGI32(args, 0);
    if (!ValidIndex(index)) {
        NonFatal("Illegal shader handle");
        return;
    }
    result.SetReal(Shader_GetUniform(s_shaders[size_t(index)], KLGS(args, 1)));
}

void F_shader_get_sampler_index(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetReal(-1);
    const int index = KLGI32(args, 0);
    if (!ValidIndex(index)) {
        NonFatal("Illegal shader handle");
        return;
    }
    result.SetReal(Shader_GetSamplerIndex(s_shaders[size_t(index)], KLGS(args, 1)));
}

// Arguments 1 to 4 go to out[0..3]; any further arguments are ignored.
void ReadReals(int argc, SValue* args, double* out) {
    for (int i = 1; i < argc && i <= 4; ++i) out[i - 1] = KLGR(args, i);
}

void F_shader_set_uniform_i(SValue&, CInstance*, CInstance*, int argc, SValue* args) {
    if (argc < 1) return;  // no uniform named: nothing to read
    // Flushing and applying first makes the uniform land in the shader scripts selected, after the
    // draws already queued.
    GR_Batch_Flush();
    ApplyPendingChange();
    double v[4] = {0, 0, 0, 0};
    ReadReals(argc, args, v);
    Shader_SetUniformI(KLGI32(args, 0), std::min(argc - 1, 4), v);
}

void F_shader_set_uniform_f(SValue&, CInstance*, CInstance*, int argc, SValue* args) {
    if (argc < 1) return;  // no uniform named: nothing to read
    GR_Batch_Flush();
    ApplyPendingChange();
    double v[4] = {0, 0, 0, 0};
    ReadReals(argc, args, v);
    Shader_SetUniformF(KLGI32(args, 0), std::min(argc - 1, 4), v);
}

// The array argument's first row, after the checks every array form shares; 0 when it failed.
int ArrayCount(SValue* args, int minimum) {
    if (!IsArray(args[1])) {
        NonFatal("Illegal argument type");
        return 0;
    }
    GR_Batch_Flush();
    ApplyPendingChange();
    const int count = FirstRowCount(args[1]);
    if (count < minimum) {
        NonFatal("Illegal array count");
        return 0;
    }
    return count;
}

void F_shader_set_uniform_i_array(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const int count = ArrayCount(args, 1);
    if (!count) return;
    // Four spare zeros follow the data so a partial element read whole by the setter stays inside
    // the buffer.
    std::vector<int> v(size_t(count) + 4, 0);
    SValue* items = args[1].pArray->rows[0].items;
    for (int i = 0; i < count; ++i) v[size_t(i)] = KLGI32(items, i);
    Shader_SetUniformIArray(KLGI32(args, 0), count, v.data());
}

void F_shader_set_uniform_f_array(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const int count = ArrayCount(args, 1);
    if (!count) return;
    std::vector<float> v(size_t(count) + 4, 0.0f);
    SValue* items = args[1].pArray->rows[0].items;
    for (int i = 0; i < count; ++i) v[size_t(i)] = KLGF(items, i);
    Shader_SetUniformFArray(KLGI32(args, 0), count, v.data());
}

// The value sent is the current world matrix, as one mat4.
void F_shader_set_uniform_matrix(SValue&, CInstance*, CInstance*, int, SValue* args) {
    GR_Batch_Flush();
    ApplyPendingChange();
    float world[16];
    GR_GetMatrix(MATRIX_WORLD, world);
    Shader_SetUniformMatrix(KLGI32(args, 0), 1, world);
}

void F_shader_set_uniform_matrix_array(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const int count = ArrayCount(args, 16);
    if (!count) return;
    // Only whole matrices are copied: a count of 40 gives 32 floats and 2 matrices.
    const int used = count / 16 * 16;
    std::vector<float> v(static_cast<size_t>(used));
    SValue* items = args[1].pArray->rows[0].items;
    for (int i = 0; i < used; ++i) v[size_t(i)] = KLGF(items, i);
    Shader_SetUniformMatrix(KLGI32(args, 0), count / 16, v.data());
}

void F_shader_is_compiled(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetReal(0);
    const int index = KLGI32(args, 0);
    if (!ValidIndex(index)) {
        NonFatal("Illegal shader handle");
        return;
    }
    // Building the shader here means the answer reflects a real compile. A shader counts as
    // compiled when it carries no error text.
    result.SetReal(Built(s_shaders[size_t(index)])->errorText ? 0 : 1);
}

void F_shaders_are_supported(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(GR_ShadersSupported() ? 1 : 0); }

void F_texture_set_stage(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const int64_t value = KLGPtrOrInt(args, 1);
    int index = -1;
    TPE entry;
    // A value past the texture table is a page reference: when its page is
    // gone nothing is bound; a smaller value naming no texture binds the default.
    if (GR_Texture_ResolveScriptValue(value, &index, &entry) == SCRIPT_TEXTURE_INVALID && value >= GR_Texture_Count()) return;
    CTexture* texture = index >= 0 ? GR_Texture_GetGLObject(index) : nullptr;
    // The flush comes before rebinding so queued draws keep the texture they were made with.
    // Argument 0 is the stage.
    GR_Batch_Flush();
    TexturesM_SetTexture(KLGI32(args, 0), texture);
}

void TexelSize(SValue& result, SValue* args, bool width) {
    // The result is 1 divided by the dimension, so a 256-wide texture gives 0.00390625. It stays 1
    // when there is no texture or the size is 0.
    double size = 1.0;
    if (CTexture* t = TextureArgument(KLGPtrOrInt(args, 0))) {
        const int n = width ? t->width : t->height;
        if (n > 0) size = 1.0 / n;
    }
    result.SetReal(size);
}
void F_texture_get_texel_width(SValue& result, CInstance*, CInstance*, int, SValue* args) { TexelSize(result, args, true); }
void F_texture_get_texel_height(SValue& result, CInstance*, CInstance*, int, SValue* args) { TexelSize(result, args, false); }

}  // namespace

// The last argument is each built-in's argument count, with -1 taking a variable count, as
// shader_set_uniform_i and shader_set_uniform_f read.
void Shader_RegisterFunctions() {
    Code_RegisterBuiltin("shader_set", F_shader_set, 1);
    Code_RegisterBuiltin("shader_get_name", F_shader_get_name, 1);
    Code_RegisterBuiltin("shader_reset", F_shader_reset, 1);
    Code_RegisterBuiltin("shader_current", F_shader_current, 0);
    Code_RegisterBuiltin("shader_get_uniform", F_shader_get_uniform, 2);
    Code_RegisterBuiltin("shader_get_sampler_index", F_shader_get_sampler_index, 2);
    Code_RegisterBuiltin("shader_set_uniform_i", F_shader_set_uniform_i, -1);
    Code_RegisterBuiltin("shader_set_uniform_i_array", F_shader_set_uniform_i_array, 2);
    Code_RegisterBuiltin("shader_set_uniform_f", F_shader_set_uniform_f, -1);
    Code_RegisterBuiltin("shader_set_uniform_f_array", F_shader_set_uniform_f_array, 2);
    Code_RegisterBuiltin("shader_set_uniform_matrix", F_shader_set_uniform_matrix, 1);
    Code_RegisterBuiltin("shader_set_uniform_matrix_array", F_shader_set_uniform_matrix_array, 2);
    Code_RegisterBuiltin("shader_is_compiled", F_shader_is_compiled, 1);
    Code_RegisterBuiltin("shaders_are_supported", F_shaders_are_supported, 0);
    Code_RegisterBuiltin("texture_set_stage", F_texture_set_stage, 2);
    Code_RegisterBuiltin("texture_get_texel_width", F_texture_get_texel_width, 1);
    Code_RegisterBuiltin("texture_get_texel_height", F_texture_get_texel_height, 1);
}
