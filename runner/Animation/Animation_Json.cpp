// The skeleton description reader (JSON through json-c).
//
// A description is one object:
//
//   "bones":  [{"name", "parent" (a bone listed earlier; none for a root),
//               "length", "x", "y", "rotation", "scaleX", "scaleY", "shearX", "shearY"}]
//   "slots":  [{"name", "bone", "color": [r, g, b, a], "dark": [r, g, b, a],
//               "attachment" (setup attachment name), "blend": 0 normal, 1 additive,
//               2 multiply, 3 screen}]
//   "skins":  [{"name", "attachments": {slot name: {attachment name: attachment}}}]
//             the skin named "default" is the default skin
//   "events": [{"name", "int", "float", "string"}]
//   "animations": [{"name", "timelines": [timeline]}]
//
// An attachment is {"type": "region" | "mesh" | "boundingbox" | "clipping" |
// "path" | "point", "name" (defaults to its key), ...}:
//   region:  "path" (atlas region, defaults to the name), "x", "y", "rotation",
//            "scaleX", "scaleY", "width", "height" (default: the region's
//            original size), "color"
//   mesh:    "path", "uvs" (u, v per vertex, 0..1 over the region),
//            "triangles" (vertex indices, three per triangle), the vertices, "color"
//   boundingbox, clipping ("end": the slot that ends clipping), path ("closed",
//   "lengths"): the vertices
//   point:   "x", "y", "rotation"
// Vertices are either "vertices" [x0, y0, x1, y1, ...] in the slot bone's space,
// or "weights": one array per vertex of [bone index, x, y, weight] entries.
//
// A timeline is {"type", its target, "keys": [[time, values...], ...]} with key
// times ascending:
//   "rotate" (bone; angle added to the setup rotation), "translate" (bone; x, y
//   added to the setup position), "scale" (bone; x, y multiplying the setup
//   scale), "shear" (bone; x, y added), "color" (slot; r, g, b, a),
//   "attachment" (slot; a name or null), "deform" (slot, "attachment", "skin"
//   defaulting to "default"; an array of vertex offsets: x, y per vertex, or
//   per weight entry of a weighted attachment), "drawOrder" (no target; every
//   slot name in drawing order, or null for the setup order), "event" (no
//   target; the event name, then optional int, float and string overriding
//   the event's own). Numeric keys are interpolated linearly.
#include <json-c/json.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "Animation/Animation_Kit.h"

namespace {

// Every validation failure throws this type, and readSkeletonDataLength catches only it.
struct SReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& text) { throw SReadError(text); }

// Releases the parsed tree on every return path.
struct SJsonHolder {
    json_object* root = nullptr;
    ~SJsonHolder() {
        if (root) json_object_put(root);
    }
};

// Returns null when o is not an object or has no such key.
json_object* Field(json_object* o, const char* key) {
    json_object* v = nullptr;
    if (o && json_object_is_type(o, json_type_object) && json_object_object_get_ex(o, key, &v)) return v;
    return nullptr;
}

// Accepts JSON doubles and integers; the 3.0e38 limit keeps the conversion to float from
// overflowing.
float Number(json_object* v, const char* what) {
    if (!v || !(json_object_is_type(v, json_type_double) || json_object_is_type(v, json_type_int))) Fail(std::string(what) + " is not a number");
    const double d = json_object_get_double(v);
    if (!std::isfinite(d) || std::fabs(d) > 3.0e38) Fail(std::string(what) + " is not a finite number");
    return float(d);
}

// An absent key gives the fallback; a present value that is not a number fails.
float NumberField(json_object* o, const char* key, float fallback) {
    json_object* v = Field(o, key);
    return v ? Number(v, key) : fallback;
}

int IntField(json_object* o, const char* key, int fallback) {
    json_object* v = Field(o, key);
    if (!v) return fallback;
    const float f = Number(v, key);
    // 2147483520 is the largest float below 2^31, so the int conversion cannot overflow; 2.5 or
    // 3e9 fails.
    if (f != std::floor(f) || f < -2147483648.0f || f > 2147483520.0f) Fail(std::string(key) + " is not an integer");
    return int(f);
}

std::string TextField(json_object* o, const char* key, const char* fallback) {
    json_object* v = Field(o, key);
    // An absent or null value gives the fallback, or an empty string when the fallback is null, so
    // required names come back empty and are checked by the caller.
    if (!v || json_object_is_type(v, json_type_null)) return fallback ? fallback : "";
    if (!json_object_is_type(v, json_type_string)) Fail(std::string(key) + " is not a text");
    return json_object_get_string(v);
}

json_object* ArrayField(json_object* o, const char* key, bool required) {
    json_object* v = Field(o, key);
    if (!v) {
        if (required) Fail(std::string("missing ") + key);
        return nullptr;
    }
    if (!json_object_is_type(v, json_type_array)) Fail(std::string(key) + " is not an array");
    return v;
}

// Replaces out with one float per element; what names the value in failure messages.
void ReadFloats(json_object* array, std::vector<float>& out, const char* what) {
    const size_t n = json_object_array_length(array);
    out.resize(n);
    for (size_t i = 0; i < n; ++i) out[i] = Number(json_object_array_get_idx(array, i), what);
}

spColor ColourField(json_object* o, const char* key, spColor fallback) {
    json_object* v = ArrayField(o, key, false);
    if (!v) return fallback;
    std::vector<float> c;
    ReadFloats(v, c, key);
    if (c.size() != 4 && c.size() != 3) Fail(std::string(key) + " needs 3 or 4 numbers");
    // Three numbers give an alpha of 1, so [1, 0.5, 0] becomes 1, 0.5, 0, 1 before spColor_clamp.
    spColor colour{c[0], c[1], c[2], c.size() == 4 ? c[3] : 1.0f};
    spColor_clamp(&colour);
    return colour;
}

// Fills data from the parsed tree in a fixed order: bones, slots, skins, events, animations; slots
// name bones, skins name slots, and deform and event keys name skins, attachments and events, so
// each part must be read after the parts it looks up.
struct SReader {
    spSkeletonJson* json;
    spSkeletonData* data;

    // Searches the bones read so far by name and fails when none matches.
    int BoneIndex(const std::string& name) {
        for (spBoneData* b : data->bones)
            if (b->name == name) return b->index;
        Fail("unknown bone " + name);
    }
    int SlotIndex(const std::string& name) {
        for (spSlotData* s : data->slots)
            if (s->name == name) return s->index;
        Fail("unknown slot " + name);
    }

    // Each bone is pushed into data before it is validated, so a failure still leaves it for
    // spSkeletonData_dispose.
    void ReadBones(json_object* root) {
        json_object* bones = ArrayField(root, "bones", true);
        const size_t n = json_object_array_length(bones);
        if (n == 0) Fail("a skeleton needs a bone");
        for (size_t i = 0; i < n; ++i) {
            json_object* b = json_object_array_get_idx(bones, i);
            spBoneData* bone = new spBoneData;
            data->bones.push_back(bone);
            bone->index = int(i);
            bone->name = TextField(b, "name", nullptr);
            if (bone->name.empty()) Fail("a bone without name");
            const std::string parent = TextField(b, "parent", "");
            if (!parent.empty()) {
                // A parent must come first: the bones are posed in list order.
                const int p = BoneIndex(parent);
                // The lookup already sees the current bone, so a bone naming itself as parent
                // gives p == i and fails.
                if (p >= int(i)) Fail("bone " + bone->name + " is listed before its parent");
                bone->parent = data->bones[size_t(p)];
            } else if (i != 0) {
                // The first bone alone may lack a parent, so bone 0 is the only root.
                Fail("only the first bone may be a root");
            }
            bone->length = NumberField(b, "length", 0);
            bone->x = NumberField(b, "x", 0);
            bone->y = NumberField(b, "y", 0);
            bone->rotation = NumberField(b, "rotation", 0);
            bone->scaleX = NumberField(b, "scaleX", 1);
            bone->scaleY = NumberField(b, "scaleY", 1);
            bone->shearX = NumberField(b, "shearX", 0);
            bone->shearY = NumberField(b, "shearY", 0);
        }
    }

    void ReadSlots(json_object* root) {
        json_object* slots = ArrayField(root, "slots", false);
        if (!slots) return;
        const size_t n = json_object_array_length(slots);
        for (size_t i = 0; i < n; ++i) {
            json_object* s = json_object_array_get_idx(slots, i);
            spSlotData* slot = new spSlotData;
            data->slots.push_back(slot);
            slot->index = int(i);
            slot->name = TextField(s, "name", nullptr);
            if (slot->name.empty()) Fail("a slot without name");
            // A missing bone name gives an empty string, which BoneIndex rejects.
            slot->boneData = data->bones[size_t(BoneIndex(TextField(s, "bone", "")))];
            slot->attachmentName = TextField(s, "attachment", "");
            slot->color = ColourField(s, "color", spColor{});
            // hasDarkColor is set only when the slot has a dark entry.
            if (Field(s, "dark")) {
                slot->hasDarkColor = true;
                slot->darkColor = ColourField(s, "dark", spColor{0, 0, 0, 0});
            }
            slot->blendMode = IntField(s, "blend", 0);
            if (slot->blendMode < 0 || slot->blendMode > 3) Fail("blend mode of slot " + slot->name + " is not 0 to 3");
        }
    }

    // Reads either weighted or plain vertices into a; vertexCount -1 skips the vertex count check.
    void ReadVertices(json_object* o, spAttachment* a, int vertexCount) {
        json_object* weights = ArrayField(o, "weights", false);
        if (weights) {
            const size_t n = json_object_array_length(weights);
            if (vertexCount >= 0 && int(n) != vertexCount) Fail("attachment " + a->name + " has weights for another vertex count");
            for (size_t i = 0; i < n; ++i) {
                json_object* entries = json_object_array_get_idx(weights, i);
                if (!entries || !json_object_is_type(entries, json_type_array) || json_object_array_length(entries) == 0)
                    Fail("attachment " + a->name + " has a vertex without weights");
                const size_t m = json_object_array_length(entries);
                // bones holds, per vertex, its weight count followed by that many bone indices,
                // and vertices holds x, y, weight per entry: one vertex with two weights adds [2,
                // b0, b1] and six floats.
                a->bones.push_back(int(m));
                for (size_t k = 0; k < m; ++k) {
                    std::vector<float> e;
                    json_object* entry = json_object_array_get_idx(entries, k);
                    if (!entry || !json_object_is_type(entry, json_type_array)) Fail("a weight is not an array");
                    ReadFloats(entry, e, "weight");
                    if (e.size() != 4) Fail("a weight needs bone, x, y, weight");
                    if (e[0] != std::floor(e[0]) || e[0] < 0 || e[0] >= float(data->bones.size()))
                        Fail("attachment " + a->name + " weights a missing bone");
                    a->bones.push_back(int(e[0]));
                    a->vertices.push_back(e[1]);
                    a->vertices.push_back(e[2]);
                    a->vertices.push_back(e[3]);
                }
            }
            // Weighted attachments still give two world floats per vertex, whatever their weight
            // count.
            a->worldVerticesLength = int(n) * 2;
            return;
        }
        json_object* vertices = ArrayField(o, "vertices", true);
        ReadFloats(vertices, a->vertices, "vertex");
        // Plain vertices are x, y pairs, so their count must be even and equal twice the uv vertex
        // count when one is given.
        if (a->vertices.size() % 2) Fail("attachment " + a->name + " has an odd vertex array");
        if (vertexCount >= 0 && int(a->vertices.size()) != vertexCount * 2)
            Fail("attachment " + a->name + " has a vertex count its uvs disagree with");
        a->worldVerticesLength = int(a->vertices.size());
    }

    // Builds one attachment through the loader; the name defaults to the key, the type to region
    // and the path to the name.
    spAttachment* ReadAttachment(spSkin* skin, json_object* o, const std::string& key, std::vector<std::pair<spAttachment*, std::string>>& ends) {
        if (!o || !json_object_is_type(o, json_type_object)) Fail("attachment " + key + " is not an object");
        const std::string name = TextField(o, "name", key.c_str());
        const std::string typeName = TextField(o, "type", "region");
        const std::string path = TextField(o, "path", name.c_str());
        spAttachmentType type;
        if (typeName == "region") type = SP_ATTACHMENT_REGION;
        else if (typeName == "mesh") type = SP_ATTACHMENT_MESH;
        else if (typeName == "boundingbox") type = SP_ATTACHMENT_BOUNDING_BOX;
        else if (typeName == "clipping") type = SP_ATTACHMENT_CLIPPING;
        else if (typeName == "path") type = SP_ATTACHMENT_PATH;
        else if (typeName == "point") type = SP_ATTACHMENT_POINT;
        else Fail("unknown attachment type " + typeName);
        spAttachment* a = spAttachmentLoader_createAttachment(json->loader, skin, type, name.c_str(), path.c_str());
        if (!a) Fail(json->loader->error);
        // Until the skin holds it, the attachment belongs to this function, so any failure
        // disposes it before rethrowing.
        try {
            switch (type) {
            case SP_ATTACHMENT_REGION:
                a->x = NumberField(o, "x", 0);
                a->y = NumberField(o, "y", 0);
                a->rotation = NumberField(o, "rotation", 0);
                a->scaleX = NumberField(o, "scaleX", 1);
                a->scaleY = NumberField(o, "scaleY", 1);
                // Width and height keep the values the loader gave when the description has none.
                a->width = NumberField(o, "width", a->width);
                a->height = NumberField(o, "height", a->height);
                a->color = ColourField(o, "color", spColor{});
                spRegionAttachment_updateOffset(a);
                break;
            case SP_ATTACHMENT_MESH: {
                // The uvs come first because their count fixes the vertex count the vertices and
                // triangles are checked against.
                ReadFloats(ArrayField(o, "uvs", true), a->regionUVs, "uv");
                if (a->regionUVs.size() % 2) Fail("mesh " + name + " has an odd uv array");
                const size_t n = a->regionUVs.size() / 2;
                // Triangle indices are stored as uint16_t, so more than 65535 vertices cannot be
                // named.
                if (n > 65535) Fail("mesh " + name + " has too many vertices");
                ReadVertices(o, a, int(n));
                std::vector<float> t;
                ReadFloats(ArrayField(o, "triangles", true), t, "triangle index");
                if (t.size() % 3) Fail("mesh " + name + " has a triangle list that is not a multiple of 3");
                for (float f : t) {
                    if (f != std::floor(f) || f < 0 || f >= float(n)) Fail("mesh " + name + " names a vertex it does not have");
                    a->triangles.push_back(uint16_t(f));
                }
                a->color = ColourField(o, "color", spColor{});
                spMeshAttachment_updateUVs(a);
                break;
            }
            case SP_ATTACHMENT_BOUNDING_BOX:
                ReadVertices(o, a, -1);
                break;
            case SP_ATTACHMENT_CLIPPING:
                ReadVertices(o, a, -1);
                // The end slot name is kept aside and resolved only after every skin is read.
                ends.push_back({a, TextField(o, "end", "")});
                break;
            case SP_ATTACHMENT_PATH: {
                ReadVertices(o, a, -1);
                a->closed = Field(o, "closed") && json_object_get_boolean(Field(o, "closed"));
                json_object* lengths = ArrayField(o, "lengths", false);
                if (lengths) ReadFloats(lengths, a->lengths, "length");
                break;
            }
            case SP_ATTACHMENT_POINT:
                a->x = NumberField(o, "x", 0);
                a->y = NumberField(o, "y", 0);
                a->rotation = NumberField(o, "rotation", 0);
                break;
            }
        } catch (...) {
            spAttachment_dispose(a);
            throw;
        }
        return a;
    }

    // The first skin named "default" becomes the default skin; clipping end slots are resolved
    // once all skins are in.
    void ReadSkins(json_object* root) {
        json_object* skins = ArrayField(root, "skins", false);
        if (!skins) return;
        std::vector<std::pair<spAttachment*, std::string>> ends;
        const size_t n = json_object_array_length(skins);
        for (size_t i = 0; i < n; ++i) {
            json_object* s = json_object_array_get_idx(skins, i);
            spSkin* skin = spSkin_create(TextField(s, "name", nullptr).c_str());
            data->skins.push_back(skin);
            if (skin->name == "default" && !data->defaultSkin) data->defaultSkin = skin;
            json_object* slots = Field(s, "attachments");
            if (!slots) continue;
            if (!json_object_is_type(slots, json_type_object)) Fail("attachments of skin " + skin->name + " is not an object");
            json_object_object_foreach(slots, slotName, entries) {
                const int slotIndex = SlotIndex(slotName);
                if (!entries || !json_object_is_type(entries, json_type_object)) Fail("attachments of a slot is not an object");
                json_object_object_foreach(entries, attachmentKey, attachmentObject) {
                    spAttachment* a = ReadAttachment(skin, attachmentObject, attachmentKey, ends);
                    spSkin_setAttachment(skin, slotIndex, attachmentKey, a);
                }
            }
        }
        // An empty end name leaves the clipping open to the last slot; an unknown name fails.
        for (auto& e : ends) e.first->endSlot = e.second.empty() ? nullptr : data->slots[size_t(SlotIndex(e.second))];
    }

    void ReadEvents(json_object* root) {
        json_object* events = ArrayField(root, "events", false);
        if (!events) return;
        const size_t n = json_object_array_length(events);
        for (size_t i = 0; i < n; ++i) {
            json_object* e = json_object_array_get_idx(events, i);
            spEventData* ev = new spEventData;
            data->events.push_back(ev);
            ev->name = TextField(e, "name", nullptr);
            ev->intValue = IntField(e, "int", 0);
            ev->floatValue = NumberField(e, "float", 0);
            ev->stringValue = TextField(e, "string", "");
        }
    }

    // Reads one timeline into anim: the kind fixes the target and key width, each key's time is
    // checked to ascend, and the values go into the matching arrays of the timeline.
    void ReadTimeline(spAnimation* anim, json_object* t) {
        spTimeline tl;
        const std::string type = TextField(t, "type", "");
        struct SKind {
            const char* name;
            spTimelineType type;
            int width;  // numbers per key; -1 for the discrete kinds
            bool bone, slot;
        };
        static const SKind kKinds[] = {
            {"rotate", SP_TIMELINE_ROTATE, 1, true, false},     {"translate", SP_TIMELINE_TRANSLATE, 2, true, false},
            {"scale", SP_TIMELINE_SCALE, 2, true, false},       {"shear", SP_TIMELINE_SHEAR, 2, true, false},
            {"color", SP_TIMELINE_COLOR, 4, false, true},       {"attachment", SP_TIMELINE_ATTACHMENT, -1, false, true},
            {"deform", SP_TIMELINE_DEFORM, -1, false, true},    {"drawOrder", SP_TIMELINE_DRAWORDER, -1, false, false},
            {"event", SP_TIMELINE_EVENT, -1, false, false},
        };
        const SKind* kind = nullptr;
        for (const SKind& k : kKinds)
            if (type == k.name) kind = &k;
        if (!kind) Fail("unknown timeline type " + type);
        tl.type = kind->type;
        // Discrete kinds start at width 0; deform sets its width from its attachment below.
        tl.width = kind->width < 0 ? 0 : kind->width;
        if (kind->bone) tl.target = BoneIndex(TextField(t, "bone", ""));
        if (kind->slot) tl.target = SlotIndex(TextField(t, "slot", ""));
        if (tl.type == SP_TIMELINE_DEFORM) {
            spSkin* skin = spSkeletonData_findSkin(data, TextField(t, "skin", "default").c_str());
            if (!skin) Fail("deform names an unknown skin");
            tl.attachment = spSkin_getAttachment(skin, tl.target, TextField(t, "attachment", "").c_str());
            if (!tl.attachment || tl.attachment->vertices.empty()) Fail("deform names an attachment without vertices");
        }
        json_object* keys = ArrayField(t, "keys", true);
        const size_t n = json_object_array_length(keys);
        float last = 0;
        for (size_t i = 0; i < n; ++i) {
            json_object* key = json_object_array_get_idx(keys, i);
            if (!key || !json_object_is_type(key, json_type_array) || json_object_array_length(key) < 1) Fail("a key is not an array");
            const size_t m = json_object_array_length(key);
            const float time = Number(json_object_array_get_idx(key, 0), "key time");
            // Equal times are allowed, so keys at 0, 0.5, 0.5 pass while 0.5 then 0.2 fails.
            if (time < 0 || time < last) Fail("key times must ascend from 0");
            last = time;
            tl.frames.push_back(time);
            switch (tl.type) {
            case SP_TIMELINE_ATTACHMENT: {
                json_object* v = m > 1 ? json_object_array_get_idx(key, 1) : nullptr;
                if (v && !json_object_is_type(v, json_type_string) && !json_object_is_type(v, json_type_null)) Fail("an attachment key is not a name");
                // A missing or null name records hasName false with an empty name.
                const bool has = v && json_object_is_type(v, json_type_string);
                tl.hasName.push_back(has);
                tl.names.push_back(has ? json_object_get_string(v) : "");
                break;
            }
            case SP_TIMELINE_DEFORM: {
                json_object* v = m > 1 ? json_object_array_get_idx(key, 1) : nullptr;
                if (!v || !json_object_is_type(v, json_type_array)) Fail("a deform key needs an offset array");
                std::vector<float> offsets;
                ReadFloats(v, offsets, "offset");
                // Plain attachments need one x, y per vertex; weighted ones store three floats per
                // weight entry and need one x, y per entry, so 4 entries (12 floats) need 8
                // offsets.
                const size_t need = tl.attachment->bones.empty() ? tl.attachment->vertices.size() : tl.attachment->vertices.size() / 3 * 2;
                if (offsets.size() != need) Fail("a deform key's offsets do not match its attachment");
                tl.values.insert(tl.values.end(), offsets.begin(), offsets.end());
                tl.width = int(need);
                break;
            }
            case SP_TIMELINE_DRAWORDER: {
                json_object* v = m > 1 ? json_object_array_get_idx(key, 1) : nullptr;
                std::vector<int> order;
                // A missing or null order stores an empty list.
                if (v && !json_object_is_type(v, json_type_null)) {
                    if (!json_object_is_type(v, json_type_array)) Fail("a draw-order key is not an array");
                    const size_t k = json_object_array_length(v);
                    // With the seen flags, the length check makes the list a permutation of all
                    // slots.
                    if (k != data->slots.size()) Fail("a draw-order key must list every slot once");
                    std::vector<bool> seen(k, false);
                    for (size_t j = 0; j < k; ++j) {
                        json_object* s = json_object_array_get_idx(v, j);
                        if (!s || !json_object_is_type(s, json_type_string)) Fail("a draw-order entry is not a slot name");
                        const int index = SlotIndex(json_object_get_string(s));
                        if (seen[size_t(index)]) Fail("a draw-order key must list every slot once");
                        seen[size_t(index)] = true;
                        order.push_back(index);
                    }
                }
                tl.orders.push_back(std::move(order));
                break;
            }
            case SP_TIMELINE_EVENT: {
                json_object* v = m > 1 ? json_object_array_get_idx(key, 1) : nullptr;
                if (!v || !json_object_is_type(v, json_type_string)) Fail("an event key needs an event name");
                spEvent ev;
                ev.data = spSkeletonData_findEvent(data, json_object_get_string(v));
                if (!ev.data) Fail(std::string("unknown event ") + json_object_get_string(v));
                ev.time = time;
                // The event's own values are defaults; extra key entries override them in the
                // order int, float, string.
                ev.intValue = ev.data->intValue;
                ev.floatValue = ev.data->floatValue;
                if (m > 2) {
                    const float f = Number(json_object_array_get_idx(key, 2), "event int");
                    if (f != std::floor(f) || std::fabs(f) > 2147483520.0f) Fail("event int is not an integer");
                    ev.intValue = int(f);
                }
                if (m > 3) ev.floatValue = Number(json_object_array_get_idx(key, 3), "event float");
                if (m > 4) {
                    json_object* s = json_object_array_get_idx(key, 4);
                    if (!s || !json_object_is_type(s, json_type_string)) Fail("event string is not a text");
                    ev.stringValue = json_object_get_string(s);
                    ev.hasString = true;
                }
                tl.events.push_back(std::move(ev));
                break;
            }
            default:
                // Numeric keys need exactly width values after the time: a translate key is [time,
                // x, y].
                if (m != size_t(tl.width) + 1) Fail("a " + type + " key needs " + std::to_string(tl.width) + " values");
                for (size_t j = 1; j < m; ++j) tl.values.push_back(Number(json_object_array_get_idx(key, j), "key value"));
                break;
            }
        }
        // The duration only grows to the last key time, so a declared duration larger than every
        // key is kept.
        if (last > anim->duration) anim->duration = last;
        anim->timelines.push_back(std::move(tl));
    }

    void ReadAnimations(json_object* root) {
        json_object* animations = ArrayField(root, "animations", false);
        if (!animations) return;
        const size_t n = json_object_array_length(animations);
        for (size_t i = 0; i < n; ++i) {
            json_object* a = json_object_array_get_idx(animations, i);
            spAnimation* anim = new spAnimation;
            data->animations.push_back(anim);
            anim->name = TextField(a, "name", nullptr);
            // Each animation is pushed before its timelines are read, so a failure still disposes
            // it.
            anim->duration = NumberField(a, "duration", 0);
            if (anim->duration < 0) Fail("a negative duration");
            json_object* timelines = ArrayField(a, "timelines", false);
            if (!timelines) continue;
            const size_t m = json_object_array_length(timelines);
            for (size_t k = 0; k < m; ++k) ReadTimeline(anim, json_object_array_get_idx(timelines, k));
        }
    }
};

}  // namespace

// The loader creates attachments from regions of atlas.
spSkeletonJson* spSkeletonJson_create(spAtlas* atlas) {
    spSkeletonJson* json = new spSkeletonJson;
    json->loader = spAtlasAttachmentLoader_create(atlas);
    return json;
}

void spSkeletonJson_dispose(spSkeletonJson* json) {
    if (!json) return;
    spAttachmentLoader_dispose(json->loader);
    delete json;
}

spSkeletonData* spSkeletonJson_readSkeletonData(spSkeletonJson* json, const char* text) {
    // A null text reads as length 0 and is reported as empty.
    return spSkeletonJson_readSkeletonDataLength(json, text, text ? strlen(text) : 0);
}

spSkeletonData* spSkeletonJson_readSkeletonDataLength(spSkeletonJson* json, const char* text, size_t length) {
    if (!json) return nullptr;
    json->error.clear();
    // The parser takes an int length, hence the limit.
    if (!text || length == 0 || length > 0x7FFFFFFF) {
        json->error = "Invalid skeleton JSON: empty";
        return nullptr;
    }
    SJsonHolder holder;
    json_tokener* tok = json_tokener_new();
    holder.root = json_tokener_parse_ex(tok, text, int(length));
    const json_tokener_error status = json_tokener_get_error(tok);
    const size_t used = json_tokener_get_parse_end(tok);
    json_tokener_free(tok);
    if (!holder.root || status != json_tokener_success) {
        json->error = std::string("Invalid skeleton JSON: ") + json_tokener_error_desc(status);
        return nullptr;
    }
    // Only whitespace and NUL bytes may follow the parsed value, so "{} x" fails.
    for (size_t i = used; i < length; ++i)
        if (text[i] != ' ' && text[i] != '\n' && text[i] != '\r' && text[i] != '\t' && text[i] != 0) {
            json->error = "Invalid skeleton JSON: text after the description";
            return nullptr;
        }
    if (!json_object_is_type(holder.root, json_type_object)) {
        json->error = "Invalid skeleton JSON: not an object";
        return nullptr;
    }
    SReader reader{json, new spSkeletonData};
    try {
        reader.ReadBones(holder.root);
        reader.ReadSlots(holder.root);
        reader.ReadSkins(holder.root);
        reader.ReadEvents(holder.root);
        reader.ReadAnimations(holder.root);
    } catch (const SReadError& e) {
        json->error = e.what();
        spSkeletonData_dispose(reader.data);
        return nullptr;
    }
    return reader.data;
}

// Frees every bone, slot, skin, event and animation the data holds, then the data itself.
void spSkeletonData_dispose(spSkeletonData* data) {
    if (!data) return;
    for (spBoneData* b : data->bones) delete b;
    for (spSlotData* s : data->slots) delete s;
    for (spSkin* s : data->skins) spSkin_dispose(s);
    for (spEventData* e : data->events) delete e;
    for (spAnimation* a : data->animations) delete a;
    delete data;
}

// These lookups return the first match by name, or null when either argument is null or nothing
// matches.
spBoneData* spSkeletonData_findBone(const spSkeletonData* data, const char* name) {
    if (!data || !name) return nullptr;
    for (spBoneData* b : data->bones)
        if (b->name == name) return b;
    return nullptr;
}
spSlotData* spSkeletonData_findSlot(const spSkeletonData* data, const char* name) {
    if (!data || !name) return nullptr;
    for (spSlotData* s : data->slots)
        if (s->name == name) return s;
    return nullptr;
}
spSkin* spSkeletonData_findSkin(const spSkeletonData* data, const char* name) {
    if (!data || !name) return nullptr;
    for (spSkin* s : data->skins)
        if (s->name == name) return s;
    return nullptr;
}
spAnimation* spSkeletonData_findAnimation(const spSkeletonData* data, const char* name) {
    if (!data || !name) return nullptr;
    for (spAnimation* a : data->animations)
        if (a->name == name) return a;
    return nullptr;
}
spEventData* spSkeletonData_findEvent(const spSkeletonData* data, const char* name) {
    if (!data || !name) return nullptr;
    for (spEventData* e : data->events)
        if (e->name == name) return e;
    return nullptr;
}
