/*
 * Serialises a VectorDef into the runner's vector payload as little-endian words and floats, with
 * byte blocks zero-padded to four bytes. WriteVectorData writes the header and JPEG tables, then
 * each shape (its fills and meshes through Fill and Mesh), the frame timeline and the masks. The
 * version stored in the definition decides which optional fields each helper emits. VectorSquare
 * builds a simple shape for that writer.
 */
#include "VectorWriter.h"

#include <cstring>

namespace vntools {

namespace {

// Byte sink. U32 writes the low byte first, so 0x80000008 becomes 08 00 00 80.
struct Out {
    std::vector<uint8_t> bytes;
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    }
    void F32(float f) {
        uint32_t u;
        // Copies the float's bit pattern rather than converting its value.
        memcpy(&u, &f, 4);
        U32(u);
    }
    void Words(const std::vector<uint32_t>& w) {
        for (uint32_t v : w) U32(v);
    }
    void Floats(const std::vector<float>& f) {
        for (float v : f) F32(v);
    }
    void Block(const std::vector<uint8_t>& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
    // Zero-pads to the next multiple of four bytes, so a 10-byte block gets two zeros.
    void Pad() {
        while (bytes.size() % 4) bytes.push_back(0);
    }
};

// A kind other than 1, 2 or 3 writes only its kind word.
void Fill(Out& o, uint32_t version, const VectorFill& f) {
    o.U32(f.kind);
    if (f.kind == 1) {
        o.U32(f.colour);
    } else if (f.kind == 2) {
        o.U32(f.gradientKind);
        // Gradients carry a page word only from version 8.
        if (version >= 8) o.U32(uint32_t(f.page));
        for (float m : f.matrix) o.F32(m);
        o.U32(uint32_t(f.stops.size()));
        for (auto [ratio, colour] : f.stops) {
            o.U32(ratio);
            o.U32(colour);
        }
    } else if (f.kind == 3) {
        o.U32(f.bitmapMode);
        o.U32(f.bitmapId);
        for (float m : f.matrix) o.F32(m);
    }
}

void Mesh(Out& o, uint32_t version, const VectorMesh& m) {
    // The header's first word is always 0 and the rest are element counts. Pair lists are halved
    // and triangle lists divided by three, so eight fill floats count as 4 vertices.
    const uint32_t words[12] = {0,
                                uint32_t(m.fillStyle),
                                uint32_t(m.lineColour),
                                uint32_t(m.fillVerts.size() / 2),
                                uint32_t(m.edges.size() / 2),
                                uint32_t(m.fillTris.size() / 3),
                                uint32_t(m.lineVerts.size() / 2),
                                uint32_t(m.lineTris.size() / 3),
                                uint32_t(m.fillFringeEdges.size() / 2),
                                uint32_t(m.fillFringeOffsets.size() / 2),
                                uint32_t(m.lineFringeEdges.size() / 2),
                                uint32_t(m.lineFringeOffsets.size() / 2)};
    // Versions below 5 stop after the line-triangle count, version 5 adds the fill fringe counts,
    // and 6 and above add the line fringe ones. The data written below follows the same cut.
    const int count = version < 5 ? 8 : version == 5 ? 10 : 12;
    for (int i = 0; i < count; ++i) o.U32(words[i]);
    o.Floats(m.fillVerts);
    o.Words(m.edges);
    o.Words(m.fillTris);
    o.Floats(m.lineVerts);
    o.Words(m.lineTris);
    if (version >= 5) {
        o.Words(m.fillFringeEdges);
        o.Floats(m.fillFringeOffsets);
    }
    if (version >= 6) {
        o.Words(m.lineFringeEdges);
        o.Floats(m.lineFringeOffsets);
    }
}

}  // namespace

std::vector<uint8_t> WriteVectorData(const VectorDef& def) {
    Out o;
    const uint32_t tables = uint32_t(def.jpegTables.size());
    if (def.version == 4) {
        o.U32(tables);
    } else {
        // The top bit marks the flagged header that carries a version word, so 10 bytes of tables
        // at version 8 give 0x8000000A, then 8.
        o.U32(tables | 0x80000000u);
        o.U32(def.version);
    }
    o.Block(def.jpegTables);
    o.Pad();
    o.U32(uint32_t(def.shapes.size()));
    for (const VectorShape& s : def.shapes) {
        o.U32(s.kind);
        o.U32(s.id);
        // Shape kinds other than 1 and 2 write only their kind and id.
        if (s.kind == 1) {
            for (float b : s.bounds) o.F32(b);
            o.U32(uint32_t(s.subshapes.size()));
            for (const VectorSubshape& sub : s.subshapes) {
                o.U32(uint32_t(sub.fills.size()));
                o.U32(uint32_t(sub.lineColours.size()));
                o.U32(uint32_t(sub.meshes.size()));
                for (const VectorFill& f : sub.fills) Fill(o, def.version, f);
                o.Words(sub.lineColours);
                for (const VectorMesh& m : sub.meshes) Mesh(o, def.version, m);
            }
        } else if (s.kind == 2) {
            o.U32(s.bitmapType);
            o.U32(s.width);
            o.U32(s.height);
            if (def.version >= 8) {
                o.U32(uint32_t(s.page));
            } else {
                // All three block sizes come before any block bytes, with one pad after the last
                // block.
                for (const auto& b : s.blocks) o.U32(uint32_t(b.size()));
                for (const auto& b : s.blocks) o.Block(b);
                o.Pad();
            }
        }
    }
    o.U32(0);
    o.U32(uint32_t(def.frames.size()));
    for (float b : def.bounds) o.F32(b);
    o.U32(uint32_t(def.masks.size()));
    o.U32(uint32_t(def.maskWidth));
    o.U32(uint32_t(def.maskHeight));
    for (const VectorFrame& f : def.frames) {
        o.U32(uint32_t(f.items.size()));
        for (float b : f.bounds) o.F32(b);
        // Each item takes 25 words: four integers, then multiply, add, offsets and the 3x3 matrix.
        for (const VectorItem& it : f.items) {
            o.U32(uint32_t(it.drawn));
            o.U32(uint32_t(it.shape));
            o.U32(uint32_t(it.depth));
            o.U32(uint32_t(it.clipDepth));
            for (int32_t v : it.multiply) o.U32(uint32_t(v));
            for (int32_t v : it.add) o.U32(uint32_t(v));
            for (float v : it.offsets) o.F32(v);
            for (float v : it.matrix) o.F32(v);
        }
    }
    for (const auto& m : def.masks) {
        o.U32(uint32_t(m.size()));
        o.Block(m);
        o.Pad();
    }
    return o.bytes;
}

VectorShape VectorSquare(uint32_t id, float x, float y, float side, uint32_t colour) {
    VectorShape s;
    s.kind = 1;
    s.id = id;
    s.bounds[0] = x;
    s.bounds[1] = x + side;
    s.bounds[2] = y;
    s.bounds[3] = y + side;
    VectorSubshape sub;
    VectorFill fill;
    fill.colour = colour;
    sub.fills.push_back(fill);
    VectorMesh mesh;
    // The corners run (x,y), (x+side,y), (x+side,y+side), (x,y+side), and the two triangles split
    // the square along the diagonal from corner 0 to corner 2.
    mesh.fillVerts = {x, y, x + side, y, x + side, y + side, x, y + side};
    mesh.fillTris = {0, 1, 2, 0, 2, 3};
    sub.meshes.push_back(mesh);
    s.subshapes.push_back(sub);
    return s;
}

}  // namespace vntools
