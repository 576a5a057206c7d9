// The game's shaders: the SHDR chunk's records compiled into programs of the
// program table, the one shader active for drawing, the uniform writers and
// the shader built-ins. A record's program is built the first time anything
// asks for the record's program, its uniforms or whether it compiled: a game
// draws with few of its shaders, and building them all was a large share of
// the start-up.
#pragma once
#include <cstdint>

struct SChunk;

struct CShader {
    int32_t index = 0;
    const char* name = nullptr;  // inside the archive
    int32_t kind = 0;
    const char* sources[8] = {};  // GLSL ES vertex and fragment first; the rest are kept only
    const char* versionedData[4] = {};
    int32_t versionedSizes[4] = {};
    const char* versionedExtra[2] = {};
    char* errorText = nullptr;  // owned; null when the shader compiled
    int fragmentFailed = 0;
    int32_t attributeCount = 0;
    const char** attributeNames = nullptr;  // owned array of texts inside the archive
    int32_t program = -1;
    int32_t baseTextureUnit = -1;
    // Uniform-table indices of vn_Matrices, the three light arrays, the ambient colour and the lighting switch.
    int32_t uniforms[6] = {-1, -1, -1, -1, -1, -1};
    bool buildPending = false;  // program, errorText, fragmentFailed and the rest are not known yet
};
enum { SHADER_U_MATRICES, SHADER_U_LIGHTS_DIRECTION, SHADER_U_LIGHTS_POSRANGE, SHADER_U_LIGHTS_COLOUR, SHADER_U_AMBIENT, SHADER_U_LIGHTING };

bool Shader_LoadChunk(const SChunk& chunk);
void Shader_RegisterFunctions();
void Shader_FreeAll();  // the records (not the programs) and the active-shader state

int Shader_Count();
int Shader_Find(const char* name);
bool Shader_Exists(int index);
CShader* Shader_Get(int index);  // built

void Shader_Request(CShader* shader);  // null: the built-in programs
void Shader_Apply();
CShader* Shader_Requested();
CShader* Shader_Active();

// Both build the shader first when it is not built yet.
int Shader_GetUniform(CShader* shader, const char* name);
int Shader_GetSamplerIndex(CShader* shader, const char* name);
// Writers on the active shader's uniform at index; 0 when nothing was written.
int Shader_SetUniformI(int index, int n, const double* values);
int Shader_SetUniformF(int index, int n, const double* values);
int Shader_SetUniformIArray(int index, int count, const int* values);
int Shader_SetUniformFArray(int index, int count, const float* values);
int Shader_SetUniformMatrix(int index, int count, const float* values);

void shader_set_native(int index);
void shader_reset_native();
// values[0] is the uniform index, then up to four reals.
void shader_set_uniform_f_native(int count, const double* values);
