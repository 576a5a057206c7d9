// Writes the vector payload of a vector sprite (the bytes after the data
// version word of a kind-1 SPRT entry, or a whole ".kls" file): JPEG tables,
// shapes with their fill styles and triangulated meshes, bitmaps, the timeline
// of display lists and the run-length masks. Coordinates are in twentieths of
// a pixel, as the runner reads them.
#pragma once
#include <cstdint>
#include <vector>

namespace vntools {

struct VectorFill {
    uint32_t kind = 1;  // 1 solid, 2 gradient, 3 bitmap, anything else no style
    uint32_t colour = 0xFF0000FFu;  // solid: red in the low byte, alpha in the top
    uint32_t gradientKind = 0;      // 0 linear, 1 radial
    int32_t page = -1;              // gradient, version 8 and above
    float matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::vector<std::pair<uint32_t, uint32_t>> stops;  // ratio, colour
    uint32_t bitmapMode = 0;
    uint32_t bitmapId = 0;
};

struct VectorMesh {
    int32_t fillStyle = 0, lineColour = -1;
    std::vector<float> fillVerts;       // x, y pairs
    std::vector<uint32_t> edges;        // pairs
    std::vector<uint32_t> fillTris;     // triples
    std::vector<float> lineVerts;
    std::vector<uint32_t> lineTris;
    std::vector<uint32_t> fillFringeEdges;
    std::vector<float> fillFringeOffsets;
    std::vector<uint32_t> lineFringeEdges;
    std::vector<float> lineFringeOffsets;
};

struct VectorSubshape {
    std::vector<VectorFill> fills;
    std::vector<uint32_t> lineColours;
    std::vector<VectorMesh> meshes;
};

struct VectorShape {
    uint32_t kind = 1;  // 1 shape, 2 bitmap
    uint32_t id = 0;
    float bounds[4] = {0, 0, 0, 0};
    std::vector<VectorSubshape> subshapes;
    // Bitmaps.
    uint32_t bitmapType = 6, width = 0, height = 0;
    int32_t page = -1;                          // version 8 and above
    std::vector<uint8_t> blocks[3];             // versions up to 7
};

struct VectorItem {
    int32_t drawn = 1, shape = 0, depth = 1, clipDepth = 0;
    int32_t multiply[4] = {256, 256, 256, 256};
    int32_t add[4] = {0, 0, 0, 0};
    float offsets[4] = {0, 0, 0, 0};
    float matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

struct VectorFrame {
    float bounds[4] = {0, 0, 0, 0};  // min x, max x, min y, max y (twips)
    std::vector<VectorItem> items;
};

struct VectorDef {
    uint32_t version = 8;
    std::vector<uint8_t> jpegTables;
    std::vector<VectorShape> shapes;
    float bounds[4] = {0, 0, 0, 0};  // min x, max x, min y, max y (twips)
    std::vector<VectorFrame> frames;
    int32_t maskWidth = 0, maskHeight = 0;
    std::vector<std::vector<uint8_t>> masks;  // run bytes each
};

// The payload. A version of 4 writes a plain header word (the JPEG-table
// length); any other version writes the flagged header and the version word.
std::vector<uint8_t> WriteVectorData(const VectorDef& def);

// A square of side twips at (x, y), one solid fill of the colour, two triangles.
VectorShape VectorSquare(uint32_t id, float x, float y, float side, uint32_t colour);

}  // namespace vntools
