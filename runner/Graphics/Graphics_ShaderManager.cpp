// The program table and the deferred program switch.
#include <cstdio>
#include <cstring>
#include <vector>

#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Shaders.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"

namespace {

// Indices into this table are the program ids handed out by the Add functions. Entries are removed
// only by ShaderManager_FreeAll, so an id stays valid until then.
std::vector<SShaderProgram*> s_programs;
// s_requested is the program asked for and s_applied is the one last bound by
// ShaderManager_ApplyPending. s_pending is set only while the two differ.
int s_requested = -1;
int s_applied = -1;
bool s_pending = false;
// The program GL has bound, as far as this file knows. 0xFFFFFFFF means unknown, so the first
// ShaderManager_UseProgram always reaches GL.
uint32_t s_bound = 0xFFFFFFFFu;

// Looked up in this order into p->attributes and p->uniforms, so the order must match
// EShaderAttribute and EShaderUniformSlot.
const char* const kAttributeNames[SA_COUNT] = {"in_Position", "in_Normal", "in_TextureCoord", "in_Colour"};
const char* const kUniformNames[SU_COUNT] = {
    "vn_Matrices",          "vn_BaseTexture",  "vn_LightingEnabled",  "vn_VS_FogEnabled",
    "vn_FogStart",          "vn_RcpFogRange",  "vn_PS_FogEnabled",    "vn_FogColour",
    "vn_AlphaTestEnabled",  "vn_AlphaRefValue", "u_LightEnv.ambientcol", "u_LightEnv.m_dirLights_dir",
    "u_LightEnv.m_dirLights_diffusecol", "u_LightEnv.m_pointLights_posrange", "u_LightEnv.m_pointLights_diffusecol",
};
// Marks handles dropped by ShaderManager_ReleaseGL, so ShaderManager_RestoreAll can tell them from
// live handles and from 0, which means never created.
constexpr uint32_t kReleased = 0xFFFFFFFFu;

// Allocated with VN_Alloc so VN_Free can release it; text must not be null.
char* CopyText(const char* text) {
    const size_t n = strlen(text) + 1;
    auto* copy = static_cast<char*>(VN_Alloc(n));
    memcpy(copy, text, n);
    return copy;
}

// A null errorText means the caller wants no text and nothing is logged; otherwise the caller owns
// the copy.
void HandBack(char** errorText, const char* text) {
    if (!errorText) return;
    g_pDebugConsole->Output("Copying error %s\n", text);
    *errorText = CopyText(text);
}

// Resets pointers and counts, so it can run again before the tables are rebuilt, as
// EnumerateUniforms does.
void FreeTables(SShaderProgram* p) {
    for (int i = 0; i < p->samplerCount; ++i) VN_Free(p->samplers[i].name);
    delete[] p->samplers;
    p->samplers = nullptr;
    p->samplerCount = 0;
    for (int i = 0; i < p->uniformCount; ++i) VN_Free(p->table[i].name);
    delete[] p->table;
    p->table = nullptr;
    p->uniformCount = 0;
}

void DestroyProgram(SShaderProgram* p) {
    // Skips handles that are 0 (never created) or released.
    if (p->program && p->program != kReleased) GLC_DeleteProgram(p->program);
    if (p->vertexShader && p->vertexShader != kReleased) GLC_DeleteShader(p->vertexShader);
    if (p->fragmentShader && p->fragmentShader != kReleased) GLC_DeleteShader(p->fragmentShader);
    VN_Free(p->vertexSource);
    VN_Free(p->fragmentSource);
    FreeTables(p);
    delete[] p->listLocations;
    delete[] p->listUsages;
    delete[] p->listUsageIndices;
    delete p;
}

// Gives components per column and the column count, so floatsPerElement is their product:
// GL_FLOAT_MAT3 gives 3 x 3 = 9. Any unlisted type, vec4 included, counts as 4 components in 1
// column.
void ShapeOf(uint32_t type, int32_t* components, int32_t* columns) {
    *columns = 1;
    switch (type) {
        case GL_FLOAT: case GL_INT: case GL_BOOL: *components = 1; break;
        case GL_FLOAT_VEC2: case GL_INT_VEC2: case GL_BOOL_VEC2: *components = 2; break;
        case GL_FLOAT_VEC3: case GL_INT_VEC3: case GL_BOOL_VEC3: *components = 3; break;
        case GL_FLOAT_MAT2: *components = *columns = 2; break;
        case GL_FLOAT_MAT3: *components = *columns = 3; break;
        case GL_FLOAT_MAT4: *components = *columns = 4; break;
        default: *components = 4; break;
    }
}

// Two passes over GL's active uniforms. The first counts 2D samplers and other uniforms (cube
// samplers go in neither table). The second fills both tables. The program stays bound throughout
// because GLC_Uniform1i writes to the bound program.
void EnumerateUniforms(SShaderProgram* p) {
    ShaderManager_UseProgram(p->program);
    GLint count = 0;
    GLC_GetProgramiv(p->program, GL_ACTIVE_UNIFORMS, &count);
    struct SActive {
        char name[128];
        GLint size;
        GLenum type;
    };
    // A negative count from GL is treated as none.
    std::vector<SActive> active(size_t(count > 0 ? count : 0));
    bool hasBase = false;
    int samplers = 0, others = 0;
    for (GLint i = 0; i < count; ++i) {
        SActive& a = active[size_t(i)];
        GLC_GetActiveUniform(p->program, GLuint(i), sizeof a.name, &a.size, &a.type, a.name);
        // Keeps a name cut at 127 characters terminated.
        a.name[sizeof a.name - 1] = 0;
        if (a.type == GL_SAMPLER_2D) {
            ++samplers;
            hasBase |= strcmp(a.name, "vn_BaseTexture") == 0;
        } else if (a.type != GL_SAMPLER_CUBE) {
            ++others;
        }
    }
    FreeTables(p);
    p->samplers = samplers ? new SShaderSampler[size_t(samplers)] : nullptr;
    p->samplerCount = samplers;
    // vn_BaseTexture always takes slot 0 and the others follow in GL's order: for [tex_a,
    // vn_BaseTexture, tex_b] this gives tex_a 1, vn_BaseTexture 0 and tex_b 2; without a base
    // texture, tex_a gets 0.
    int next = hasBase ? 1 : 0, filled = 0;
    for (const SActive& a : active) {
        if (a.type != GL_SAMPLER_2D) continue;
        const int slot = strcmp(a.name, "vn_BaseTexture") == 0 ? 0 : next++;
        SShaderSampler& s = p->samplers[slot];
        s.name = CopyText(a.name);
        s.location = GLC_GetUniformLocation(p->program, a.name);
        s.unit = slot;
        // Each sampler reads from the texture unit equal to its slot.
        GLC_Uniform1i(s.location, slot);
        ++filled;
    }
    p->table = others ? new SShaderUniform[size_t(others)] : nullptr;
    p->uniformCount = others;
    int u = 0;
    for (const SActive& a : active) {
        if (a.type == GL_SAMPLER_2D || a.type == GL_SAMPLER_CUBE) continue;
        SShaderUniform& e = p->table[u++];
        e.name = CopyText(a.name);
        e.location = GLC_GetUniformLocation(p->program, a.name);
        e.type = a.type;
        ShapeOf(a.type, &e.components, &e.columns);
        e.floatsPerElement = e.components * e.columns;
        e.arraySize = a.size;
    }
    // Unbinds through GL directly and sets the cache to match; LinkDeferred rebinds what was bound
    // before.
    GLC_UseProgram(0);
    s_bound = 0;
}

// Looks up the locations GL chose for the listed names. Each name gets a kind: 1 for position, 2
// for a name starting with either colour spelling, 3 for normal, 4 otherwise, with a null name
// counting as empty. Its index counts earlier names of the same kind: [in_Position,
// in_TextureCoord, in_Colour, in_TextureCoord1] gives kinds 1, 4, 2, 4 and indices 0, 0, 0, 1.
void BindAttributes(SShaderProgram* p, int count, const char* const* names) {
    p->listLocations = new int32_t[size_t(count)];
    p->listUsages = new int32_t[size_t(count)];
    p->listUsageIndices = new int32_t[size_t(count)];
    p->listCount = count;
    for (int i = 0; i < count; ++i) {
        const char* n = names[i] ? names[i] : "";
        p->listLocations[i] = GLC_GetAttribLocation(p->program, n);
        int kind = 4;
        if (strcmp(n, "in_Position") == 0) kind = 1;
        else if (strncmp(n, "in_Colour", 9) == 0 || strncmp(n, "in_Color", 8) == 0) kind = 2;
        else if (strcmp(n, "in_Normal") == 0) kind = 3;
        p->listUsages[i] = kind;
        int index = 0;
        for (int j = 0; j < i; ++j) index += p->listUsages[j] == kind;
        p->listUsageIndices[i] = index;
    }
}

// fragmentFailed is 1 only when the fragment stage failed to compile, and 0 on any other failure.
// Objects created before a failure stay in p for DestroyProgram to delete.
bool LinkProgram(SShaderProgram* p, char** errorText, int* fragmentFailed, int attributeCount, const char* const* attributeNames) {
    p->vertexShader = ShaderManager_CompileShader(GL_VERTEX_SHADER, p->vertexSource, errorText);
    if (!p->vertexShader) {
        if (fragmentFailed) *fragmentFailed = 0;
        return false;
    }
    p->fragmentShader = ShaderManager_CompileShader(GL_FRAGMENT_SHADER, p->fragmentSource, errorText);
    if (!p->fragmentShader) {
        if (fragmentFailed) *fragmentFailed = 1;
        return false;
    }
    p->program = GLC_CreateProgram();
    if (!p->program) {
        HandBack(errorText, "Could not create GL program object\n");
        if (fragmentFailed) *fragmentFailed = 0;
        return false;
    }
    GLC_AttachShader(p->program, p->vertexShader);
    GLC_AttachShader(p->program, p->fragmentShader);
    GLC_LinkProgram(p->program);
    GLint linked = 0;
    GLC_GetProgramiv(p->program, GL_LINK_STATUS, &linked);
    if (!linked) {
        GLint length = 0;
        GLC_GetProgramiv(p->program, GL_INFO_LOG_LENGTH, &length);
        // When GL reports no usable log length, a 1024-byte buffer is used.
        if (length <= 1) length = 1024;
        std::vector<char> log(size_t(length), 0);
        GLC_GetProgramInfoLog(p->program, length, log.data());
        log.back() = 0;
        g_pDebugConsole->Output("Error linking program:\n%s\n", log.data());
        HandBack(errorText, log.data());
        if (fragmentFailed) *fragmentFailed = 0;
        return false;
    }
    // A slot gets -1 when the program lacks that name.
    for (int i = 0; i < SA_COUNT; ++i) p->attributes[i] = GLC_GetAttribLocation(p->program, kAttributeNames[i]);
    for (int i = 0; i < SU_COUNT; ++i) p->uniforms[i] = GLC_GetUniformLocation(p->program, kUniformNames[i]);
    EnumerateUniforms(p);
    // Only callers that pass an attribute list get the list tables.
    if (attributeCount > 0 && attributeNames) BindAttributes(p, attributeCount, attributeNames);
    return true;
}

}  // namespace

// Returns the shader handle, or 0 after logging the compile log and the source, handing back the
// log and deleting the shader.
uint32_t ShaderManager_CompileShader(uint32_t stage, const char* source, char** errorText) {
    const GLuint shader = GLC_CreateShader(stage);
    if (!shader) {
        HandBack(errorText, "Could not create GL shader object\n");
        return 0;
    }
    GLC_ShaderSource(shader, source);
    GLC_CompileShader(shader);
    GLint compiled = 0;
    GLC_GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled) return shader;
    GLint length = 0;
    GLC_GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1) length = 1024;
    std::vector<char> log(size_t(length), 0);
    GLC_GetShaderInfoLog(shader, length, log.data());
    log.back() = 0;
    g_pDebugConsole->Output("Error compiling shader:\n%s\n", log.data());
    g_pDebugConsole->Output("\n%s\n", source);
    HandBack(errorText, log.data());
    GLC_DeleteShader(shader);
    return 0;
}

int ShaderManager_AddProgram(const char* vertexSource, const char* fragmentSource, char** errorText, int* fragmentFailed, int attributeCount,
                             const char* const* attributeNames) {
    // A null or empty source gives -1 without error text.
    if (!vertexSource || !*vertexSource || !fragmentSource || !*fragmentSource) return -1;
    auto* p = new SShaderProgram;
    // SShaderProgram gives uniforms no initial values.
    for (int32_t& u : p->uniforms) u = -1;
    p->vertexSource = CopyText(vertexSource);
    p->fragmentSource = CopyText(fragmentSource);
    // A failed build is destroyed and never enters the table, so it takes no id.
    if (!LinkProgram(p, errorText, fragmentFailed, attributeCount, attributeNames)) {
        DestroyProgram(p);
        return -1;
    }
    s_programs.push_back(p);
    return int(s_programs.size() - 1);
}

int ShaderManager_AddProgramDeferred(const char* vertexSource, const char* fragmentSource) {
    if (!vertexSource || !*vertexSource || !fragmentSource || !*fragmentSource) return -1;
    auto* p = new SShaderProgram;
    for (int32_t& u : p->uniforms) u = -1;
    p->vertexSource = CopyText(vertexSource);
    p->fragmentSource = CopyText(fragmentSource);
    // No GL work now; ShaderManager_GetProgram builds it on first request.
    p->linkPending = true;
    s_programs.push_back(p);
    return int(s_programs.size() - 1);
}

namespace {

// Builds a deferred program. Linking binds it and then none; the program GL
// had bound before is bound again, so a build in the middle of drawing leaves
// GL as it found it.
__attribute__((noinline)) SShaderProgram* LinkDeferred(SShaderProgram* p) {
    // Cleared first so a failed link is never tried again; linkFailed then keeps it out for good.
    p->linkPending = false;
    const uint32_t bound = s_bound;
    if (!LinkProgram(p, nullptr, nullptr, 0, nullptr)) p->linkFailed = true;
    // When nothing had been bound through the cache, the unbound state EnumerateUniforms left is
    // kept.
    if (s_bound != bound && bound != kReleased) {
        GLC_UseProgram(bound);
        s_bound = bound;
    }
    return p->linkFailed ? nullptr : p;
}

}  // namespace

SShaderProgram* ShaderManager_GetProgram(int index) {
    if (index < 0 || size_t(index) >= s_programs.size()) return nullptr;
    SShaderProgram* p = s_programs[size_t(index)];
    // The first request for a deferred program does the GL work.
    if (p->linkPending) [[unlikely]]
        return LinkDeferred(p);
    return p->linkFailed ? nullptr : p;
}
int ShaderManager_ProgramCount() { return int(s_programs.size()); }

void ShaderManager_UseProgram(uint32_t program) {
    if (program == s_bound) return;
    s_bound = program;
    GLC_UseProgram(program);
}
uint32_t ShaderManager_BoundProgram() { return s_bound; }

// Asking for the program already requested does nothing. Pending tracks only the difference from
// the applied program: with 3 applied, requesting 5 and then 3 leaves nothing pending.
void ShaderManager_RequestProgram(int index) {
    if (index == s_requested) return;
    s_requested = index;
    s_pending = index != s_applied;
}

void ShaderManager_ApplyPending() {
    if (!s_pending) return;
    // An id that yields no program (out of range, -1 or a failed link) sets s_applied to -1 and
    // leaves GL's binding alone.
    if (SShaderProgram* p = ShaderManager_GetProgram(s_requested)) {
        s_applied = s_requested;
        ShaderManager_UseProgram(p->program);
    } else {
        s_applied = -1;
    }
    s_pending = false;
}

bool ShaderManager_ChangePending() { return s_pending; }
int ShaderManager_AppliedProgram() { return s_applied; }
int ShaderManager_RequestedProgram() { return s_requested; }

// Unlike the int and matrix writers, this one does not flush the batch first. A location of -1 or
// a component count outside 1..4 writes nothing.
void ShaderManager_UniformFloatV(int location, int components, int count, const float* values) {
    if (location == -1 || !values || components < 1 || components > 4) return;
    GLC_UniformFloatV(location, components, count, values);
}
void ShaderManager_UniformIntV(int location, int components, int count, const int* values) {
    if (location == -1 || !values || components < 1 || components > 4) return;
    GR_Batch_Flush();
    GLC_UniformIntV(location, components, count, values);
}
void ShaderManager_UniformMatrixV(int location, int columns, int count, const float* values) {
    // Matrices need 2 to 4 columns.
    if (location == -1 || !values || columns < 2 || columns > 4) return;
    GR_Batch_Flush();
    GLC_UniformMatrixV(location, columns, count, values);
}

// Unbinds first, then deletes live handles and marks them released for ShaderManager_RestoreAll.
// Programs never built or failed have no handles to delete.
void ShaderManager_ReleaseGL() {
    if (s_bound != 0 && s_bound != 0xFFFFFFFFu) {
        GLC_UseProgram(0);
        s_bound = 0;
    }
    for (SShaderProgram* p : s_programs) {
        // One not built yet holds nothing of GL's.
        if (p->linkPending || p->linkFailed) continue;
        if (p->program != kReleased) GLC_DeleteProgram(p->program);
        if (p->vertexShader != kReleased) GLC_DeleteShader(p->vertexShader);
        if (p->fragmentShader != kReleased) GLC_DeleteShader(p->fragmentShader);
        p->program = p->vertexShader = p->fragmentShader = kReleased;
        // A program linked again holds no matrices.
        p->matrixStamp = -1;
    }
}

// After this every program id is invalid.
void ShaderManager_FreeAll() {
    for (SShaderProgram* p : s_programs) DestroyProgram(p);
    s_programs.clear();
    s_programs.shrink_to_fit();
}

// Each released program is linked again from its kept sources. Its handles are zeroed first so a
// failure never passes the release marker to GL. The link result is not checked. The applied
// program is then rebound.
void ShaderManager_RestoreAll() {
    for (SShaderProgram* p : s_programs)
        if (p->program == kReleased) {
            p->program = p->vertexShader = p->fragmentShader = 0;
            LinkProgram(p, nullptr, nullptr, 0, nullptr);
        }
    if (s_applied != -1) {
        if (SShaderProgram* p = ShaderManager_GetProgram(s_applied)) ShaderManager_UseProgram(p->program);
        else s_applied = -1;
    }
    // Drops any request made while released, so nothing is pending after restore.
    s_requested = s_applied;
    s_pending = false;
}
