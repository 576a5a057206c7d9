// GLSL ES programs: the program table shared by the game's shaders and the 28
// built-in programs that stand in for the fixed-function pipeline, the
// deferred program switch applied at batch flushes, and the choice of program
// for each draw with its matrices, fog, alpha-test and light uniforms.
#pragma once
#include <cstdint>

struct SShaderUniform {
    char* name = nullptr;
    int32_t location = -1;
    uint32_t type = 0x8B52;  // FLOAT_VEC4
    int32_t components = 4, columns = 1, floatsPerElement = 4, arraySize = 1;
};
struct SShaderSampler {
    char* name = nullptr;
    int32_t location = -1;
    int32_t unit = 0;
};

enum EShaderUniformSlot {
    SU_MATRICES, SU_BASETEXTURE, SU_LIGHTINGENABLED, SU_VS_FOGENABLED, SU_FOGSTART, SU_RCPFOGRANGE, SU_PS_FOGENABLED,
    SU_FOGCOLOUR, SU_ALPHATESTENABLED, SU_ALPHAREFVALUE, SU_AMBIENT, SU_DIRLIGHTS_DIR, SU_DIRLIGHTS_COLOUR,
    SU_POINTLIGHTS_POSRANGE, SU_POINTLIGHTS_COLOUR, SU_COUNT
};
enum EShaderAttribute { SA_POSITION, SA_NORMAL, SA_TEXCOORD, SA_COLOUR, SA_COUNT };

struct SShaderProgram {
    uint32_t vertexShader = 0, fragmentShader = 0, program = 0;
    char* vertexSource = nullptr;
    char* fragmentSource = nullptr;
    SShaderSampler* samplers = nullptr;
    int32_t samplerCount = 0;
    int32_t attributes[SA_COUNT] = {-1, -1, -1, -1};
    // The game shader's listed attributes: locations, usage kinds, usage indices.
    int32_t* listLocations = nullptr;
    int32_t* listUsages = nullptr;
    int32_t* listUsageIndices = nullptr;
    int32_t listCount = 0;
    int32_t uniforms[SU_COUNT];
    SShaderUniform* table = nullptr;
    int32_t uniformCount = 0;
    // The matrix change count at the last upload (-1: none since the program
    // was linked), and the matrices that upload sent.
    int32_t matrixStamp = -1;
    float matrices[5 * 16] = {};
    // Registered without GL work: compiled and linked the first time the
    // table hands it out; a link that failed then leaves it out for good.
    bool linkPending = false;
    bool linkFailed = false;
};

// ---- the program table -----------------------------------------------------------------
int ShaderManager_AddProgram(const char* vertexSource, const char* fragmentSource, char** errorText, int* fragmentFailed, int attributeCount,
                             const char* const* attributeNames);
// A program of sources known to build (the built-in ones), compiled and linked
// when it is first handed out rather than now.
int ShaderManager_AddProgramDeferred(const char* vertexSource, const char* fragmentSource);
// Null for an index out of range or a deferred program that failed to link.
SShaderProgram* ShaderManager_GetProgram(int index);
int ShaderManager_ProgramCount();
uint32_t ShaderManager_CompileShader(uint32_t stage, const char* source, char** errorText);
void ShaderManager_UseProgram(uint32_t program);
void ShaderManager_RequestProgram(int index);
void ShaderManager_ApplyPending();
bool ShaderManager_ChangePending();
int ShaderManager_AppliedProgram();
int ShaderManager_RequestedProgram();
void ShaderManager_UniformFloatV(int location, int components, int count, const float* values);
void ShaderManager_UniformIntV(int location, int components, int count, const int* values);
void ShaderManager_UniformMatrixV(int location, int columns, int count, const float* values);
void ShaderManager_ReleaseGL();
void ShaderManager_FreeAll();
void ShaderManager_RestoreAll();
// The GL program bound through the cache (0xFFFFFFFF before the first bind).
uint32_t ShaderManager_BoundProgram();

// ---- built-in programs ------------------------------------------------------------------
constexpr int kDefaultShaderSlots = 28;
void GR_CreateDefaultShaders();
void GR_ResetDefaultShaders();
int GR_DefaultShaderSlot(int slot);  // program index, -1 while not built
char* GR_BuildShaderSource(int p, const char* prefix, const char* common, const char* main, bool lit);

// One attribute array fed by the current draw.
struct SAttributeBinding {
    int32_t location;
    int32_t components;
    uint32_t type;
    bool normalised;
    int32_t offset;
};
// Picks and binds the program for the layout, uploads what it needs and
// enables the attribute arrays; null when no program serves the layout.
const SShaderProgram* GR_SelectShaderForVertices(int layout);
const SAttributeBinding* GR_ShaderBindings(int* count);
void GR_ClearShaderBindings();
void GR_SetFogUniforms(const SShaderProgram* program);
void GR_SetLightUniforms(const SShaderProgram* program, int slots);

// Light records of the d3d_light_* built-ins.
void GR_Light_SetAmbient(uint32_t colour);
void GR_Light_DefineDirection(int index, uint32_t colour, float dx, float dy, float dz);
void GR_Light_DefinePoint(int index, uint32_t colour, float x, float y, float z, float range);
void GR_Light_Enable(int index, bool on);
int GR_Light_CountIndex();
