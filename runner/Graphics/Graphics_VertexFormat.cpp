/*
 * Builds vertex layouts from script calls. vertex_format_begin opens one format in s_building.
 * Each adder then appends an element with the next single-bit flag (1, 2, 4, ...).
 * vertex_format_end gives the format an id, stores it in s_formats, builds its GL attribute list
 * and returns the id. Only one format can be open at a time. VertexFormat_Get looks up closed
 * formats through a one-entry cache, which delete and VertexFormat_FreeAll clear.
 */
#include "Graphics/Graphics_VertexFormat.h"

#include <cstdio>
#include <unordered_map>

#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Graphics/GL_Calls.h"
#include "Graphics/Graphics_Batch.h"

namespace {

// Closed formats by id; this file owns them and deletes them.
std::unordered_map<int32_t, CVertexFormat*> s_formats;
// Last lookup made by VertexFormat_Get; a null value means there is nothing cached.
const CVertexFormat* s_cache = nullptr;
int32_t s_cacheId = 0;
int32_t s_nextSerial = 0;
CVertexFormat* s_building = nullptr;
// Bit for the next element; it is 0 while no format is open.
uint32_t s_nextBit = 0;

// Byte sizes: types 1 to 4 are that many 4-byte components, and types 5 and 6 take 4 bytes. Any
// other type gives 0.
int TypeSize(int type) {
    static const int sizes[] = {0, 4, 8, 12, 16, 4, 4};
    return type >= 1 && type <= 6 ? sizes[type] : 0;
}

void Error(const char* text) { Code_Error_Report(text, false); }

// The named adders share their checks; the texts carry the adder's name.
void AddNamed(const char* name, int type, int usage) {
    char text[128];
    if (!s_building) {
        snprintf(text, sizeof text, "%s(): haven't started a new format.", name);
        Error(text);
        return;
    }
    // After 32 elements the shift moves the only set bit out, so this check rejects a 33rd named
    // element.
    if (s_nextBit == 0) {
        snprintf(text, sizeof text, "%s(): Too many elements", name);
        Error(text);
        return;
    }
    s_building->AddElement(type, usage, int32_t(s_nextBit));
    s_nextBit <<= 1;
}

// The result stays -1 whether begin succeeds or fails; only vertex_format_end returns an id.
void F_vertex_format_begin(SValue& result, CInstance*, CInstance*, int argc, SValue*) {
    result.SetReal(-1);
    if (argc != 0) {
        Error("vertex_format_begin(): Illegal argument count");
        return;
    }
    if (s_building) {
        Error("vertex_format_begin(): Can't start a new format, still creating another one.");
        return;
    }
    s_building = new CVertexFormat;
    s_nextBit = 1;
}

void F_vertex_format_add_position(SValue&, CInstance*, CInstance*, int, SValue*) { AddNamed("vertex_format_add_position", 2, 1); }
void F_vertex_format_add_position_3d(SValue&, CInstance*, CInstance*, int, SValue*) { AddNamed("vertex_format_add_position_3d", 3, 1); }
void F_vertex_format_add_normal(SValue&, CInstance*, CInstance*, int, SValue*) { AddNamed("vertex_format_add_normal", 3, 3); }
void F_vertex_format_add_colour(SValue&, CInstance*, CInstance*, int, SValue*) { AddNamed("vertex_format_add_colour", 5, 2); }
void F_vertex_format_add_textcoord(SValue&, CInstance*, CInstance*, int, SValue*) { AddNamed("vertex_format_add_textcoord", 2, 4); }

void F_vertex_format_add_custom(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const int type = KLGI32(args, 0);
    int usage = KLGI32(args, 1);
    if (type < 1 || type > 6) {
        Error("vertex_format_add_custom(): illegal types");
        return;
    }
    if (usage < 1 || usage > 14) {
        Error("vertex_format_add_custom(): illegal usage");
        return;
    }
    // Without an open format there is nothing to add to.
    if (!s_building) return;
    // Usages 5 and 6 are stored as 4, the usage the texture-coordinate adder uses, so all three
    // share one run of usage indices.
    if (usage == 5 || usage == 6) usage = 4;
    s_building->AddElement(type, usage, int32_t(s_nextBit));
    s_nextBit <<= 1;
}

void F_vertex_format_end(SValue& result, CInstance*, CInstance*, int, SValue*) {
    if (!s_building) {
        Error("vertex_format_end(): Can't end format, you haven't started one yet.");
        return;
    }
    CVertexFormat* f = s_building;
    // The serial only grows, so ids are never reused, even after a delete; the third format closed
    // gets VERTEX_FORMAT_ID_BIT | 2.
    f->id = VERTEX_FORMAT_ID_BIT | s_nextSerial++;
    s_formats[f->id] = f;
    // Attributes are built only here, so adding elements never has to keep them in step.
    f->BuildAttributes();
    result.SetReal(f->id);
    s_building = nullptr;
    s_nextBit = 0;
}

void F_vertex_format_delete(SValue&, CInstance*, CInstance*, int, SValue* args) {
    const int32_t id = int32_t(KLGU32(args, 0));
    // Pending batched drawing is flushed before the format can be freed.
    GR_Batch_Flush();
    auto it = s_formats.find(id);
    if (it == s_formats.end()) return;
    // Dropping the cache stops VertexFormat_Get from returning the freed pointer.
    if (s_cache == it->second) s_cache = nullptr;
    delete it->second;
    s_formats.erase(it);
}

}  // namespace

void CVertexFormat::AddElement(int type, int usage, int bit) {
    // Each offset is the sum of the earlier elements' sizes. For example, a position (type 2)
    // followed by a colour (type 5) puts the colour at 8 and makes byteSize 12.
    int offset = 0;
    for (const SVertexElement& e : elements) offset += TypeSize(e.type);
    elements.push_back(SVertexElement{offset, type, usage, bit});
    elementMask |= bit;
    byteSize = offset + TypeSize(type);
    usageMask |= 1 << usage;
}

// Types 1 to 4 become floats with that many components, type 5 becomes four normalised unsigned
// bytes, and type 6 four unnormalised ones. usageIndex counts earlier elements with the same
// usage, so two texture coordinates get 0 and 1.
void CVertexFormat::BuildAttributes() {
    attributes.clear();
    for (size_t i = 0; i < elements.size(); ++i) {
        const int type = elements[i].type;
        SVertexAttribute a{GL_FLOAT, 4, false, 0};
        if (type >= 1 && type <= 4) a.components = type;
        if (type == 5 || type == 6) a = SVertexAttribute{GL_UNSIGNED_BYTE, 4, type == 5, 0};
        for (size_t j = 0; j < i; ++j) a.usageIndex += elements[j].usage == elements[i].usage;
        attributes.push_back(a);
    }
}

const CVertexFormat* VertexFormat_Get(int32_t id) {
    // A miss leaves the cache null, so repeated lookups of an unknown id search the map each time.
    if (s_cache && s_cacheId == id) return s_cache;
    auto it = s_formats.find(id);
    s_cache = it == s_formats.end() ? nullptr : it->second;
    s_cacheId = id;
    return s_cache;
}

void VertexFormat_FreeAll() {
    GR_Batch_Flush();
    for (auto& [id, f] : s_formats) delete f;
    s_formats.clear();
    s_cache = nullptr;
    // A format that was begun but never ended is freed here too.
    delete s_building;
    s_building = nullptr;
    s_nextBit = 0;
}

void VertexFormat_RegisterFunctions() {
    Code_RegisterBuiltin("vertex_format_begin", F_vertex_format_begin, 0);
    Code_RegisterBuiltin("vertex_format_add_position", F_vertex_format_add_position, 0);
    Code_RegisterBuiltin("vertex_format_add_position_3d", F_vertex_format_add_position_3d, 0);
    Code_RegisterBuiltin("vertex_format_add_normal", F_vertex_format_add_normal, 0);
    Code_RegisterBuiltin("vertex_format_add_colour", F_vertex_format_add_colour, 0);
    // Both spellings are bound to the same handler, as are the two texture-coordinate names below.
    Code_RegisterBuiltin("vertex_format_add_color", F_vertex_format_add_colour, 0);
    Code_RegisterBuiltin("vertex_format_add_textcoord", F_vertex_format_add_textcoord, 0);
    Code_RegisterBuiltin("vertex_format_add_texcoord", F_vertex_format_add_textcoord, 0);
    Code_RegisterBuiltin("vertex_format_add_custom", F_vertex_format_add_custom, 2);
    Code_RegisterBuiltin("vertex_format_end", F_vertex_format_end, 0);
    Code_RegisterBuiltin("vertex_format_delete", F_vertex_format_delete, 1);
}
