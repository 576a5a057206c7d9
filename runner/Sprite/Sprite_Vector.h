// The vector payload of a kind-1 sprite once parsed: the shape table (filled
// and outlined shapes already cut into triangles, and bitmaps), the timeline of
// display lists, and the run-length collision masks. Coordinates are kept as
// stored, in twentieths of a pixel; bounds and item offsets are in pixels.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// 2-D affine map: x' = a x + b y + c, y' = d x + e y + f.
struct SVectorMatrix {
    float a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;
    // This map applied after other.
    SVectorMatrix After(const SVectorMatrix& other) const;
    float X(float x, float y) const { return a * x + b * y + c; }
    float Y(float x, float y) const { return d * x + e * y + f; }
};

enum : int { VECTOR_FILL_NONE = 0, VECTOR_FILL_SOLID = 1, VECTOR_FILL_GRADIENT = 2, VECTOR_FILL_BITMAP = 3 };

struct SVectorGradientStop {
    uint8_t ratio;
    uint32_t colour;  // red in the low byte, then green, blue, alpha
};

struct SVectorFillStyle {
    int kind = VECTOR_FILL_NONE;
    uint32_t colour = 0;       // solid
    int gradientKind = 0;      // 0 linear, 1 radial
    int page = -1;             // gradient and bitmap: index into the sprite's page entries, -1 none
    SVectorMatrix matrix;      // gradient and bitmap
    std::vector<SVectorGradientStop> stops;
    int texture = -1;          // gradient texture, -1 none
    int bitmapMode = 0;        // 0 and 2 repeat, 1 and 3 clamp
    int bitmapShape = -1;      // index of the bitmap shape in the shape table, -1 none
};

struct SVectorMesh {
    int fillStyle = -1, lineColour = -1;
    std::vector<float> fillVerts;          // x, y pairs
    std::vector<uint16_t> fillTris;        // triples
    std::vector<float> lineVerts;
    std::vector<uint16_t> lineTris;
    std::vector<uint16_t> fillFringeEdges;  // pairs
    std::vector<float> fillFringeOffsets;   // x, y pairs, one per fill vertex
    std::vector<uint16_t> lineFringeEdges;
    std::vector<float> lineFringeOffsets;
};

struct SVectorSubshape {
    std::vector<SVectorFillStyle> fills;
    std::vector<uint32_t> lineColours;
    std::vector<SVectorMesh> meshes;
};

enum : uint32_t { VECTOR_SHAPE = 1, VECTOR_BITMAP = 2 };

struct SVectorShape {
    uint32_t kind = 0;
    uint32_t id = 0;
    float bounds[4] = {0, 0, 0, 0};
    std::vector<SVectorSubshape> subshapes;
    // Bitmaps.
    int bitmapType = 0;
    int width = 0, height = 0;
    int page = -1;     // index into the sprite's page entries, -1 none
    int texture = -1;  // own texture, -1 none
};

struct SVectorItem {
    int32_t drawn = 0;
    int32_t shape = 0;  // position in the shape table
    int32_t depth = 0;
    int32_t clipDepth = 0;
    int32_t multiply[4] = {256, 256, 256, 256};  // R, G, B, A
    int32_t add[4] = {0, 0, 0, 0};
    float offsets[4] = {0, 0, 0, 0};  // pixels; not used in drawing
    SVectorMatrix matrix;
};

struct SVectorFrame {
    float bounds[4] = {0, 0, 0, 0};  // min x, max x, min y, max y in pixels
    std::vector<SVectorItem> items;
};

struct SVectorTimeline {
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    int maskWidth = 0, maskHeight = 0;
    std::vector<SVectorFrame> frames;
    std::vector<std::vector<uint8_t>> masks;  // run bytes
};

struct SVectorData {
    uint32_t version = 4;
    std::vector<uint8_t> jpegTables;
    std::vector<SVectorShape> shapes;
    SVectorTimeline timeline;
    ~SVectorData();  // frees the textures
};

// Colour of a gradient at a ratio (clamped to 0..255).
uint32_t Vector_GradientColour(const SVectorFillStyle& style, int ratio);
// 256 x 1 (linear) or 64 x 64 (radial) texels; -1 for another kind.
int Vector_CreateGradientTexture(const SVectorFillStyle& style);
// The texture of a bitmap shape from its three data blocks; -1 when it does not decode.
int Vector_CreateBitmapTexture(const SVectorShape& bitmap, const uint8_t* block1, size_t length1, const uint8_t* block2, size_t length2,
                               const uint8_t* block3, size_t length3, const std::vector<uint8_t>& jpegTables);
// Parses vector data; null for data that is truncated or inconsistent.
SVectorData* Vector_Parse(const uint8_t* data, size_t length);

// The vector anti-aliasing switch and fringe level (draw_enable_swf_aa,
// draw_set_swf_aa_level).
extern bool GR_VectorAntialias;
extern float GR_VectorAntialiasLevel;
