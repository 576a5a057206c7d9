// User vertex formats: layouts scripts build element by element; closing one
// gives an id 0x1000000 | serial, used wherever a vertex layout is expected.
#pragma once
#include <cstdint>
#include <vector>

struct SVertexElement {
    int32_t offset, type, usage, bit;
};
struct SVertexAttribute {
    uint32_t glType;
    int32_t components;
    bool normalised;
    int32_t usageIndex;  // earlier elements of the same usage
};

struct CVertexFormat {
    int32_t id = 0;
    std::vector<SVertexElement> elements;
    std::vector<SVertexAttribute> attributes;  // built when the format is closed
    int32_t elementMask = 0;
    int32_t byteSize = 0;
    int32_t usageMask = 0;

    void AddElement(int type, int usage, int bit);
    void BuildAttributes();
};

// The format of that id, or null; remembers the last lookup.
const CVertexFormat* VertexFormat_Get(int32_t id);
void VertexFormat_FreeAll();
void VertexFormat_RegisterFunctions();
