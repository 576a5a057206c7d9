// Fuzz target: a skeleton sprite's block (the description and atlas texts and
// the page image records) as the sprite reader hands it over, words first:
// description length, atlas length, image count. Whatever loads is posed over
// its animations, its bounds are taken and its clipping polygons clip its meshes.
#include <cstdint>
#include <cstring>
#include <string>

#include "Animation/Animation_Kit.h"
#include "Animation/Animation_SpriteData.h"
#include "Animation/Animation_State.h"
#include "FuzzSupport.h"
#include "Platform/MemoryManager.h"
#include "Scrambler.h"

using namespace vnfuzz;

namespace {

// The skeleton has two bones, one sheared, and three slots. A clipping polygon ends at the skin
// slot, the mesh is weighted over both bones, and a bounding box is present. One animation carries
// rotate, deform, draw order, an attachment cleared to null, and an event.
const char* kJson = R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 4, "shearX": 10}],
 "slots": [{"name": "clip", "bone": "root", "attachment": "clip"}, {"name": "skin", "bone": "arm", "attachment": "skin", "blend": 2},
           {"name": "box", "bone": "root", "attachment": "box"}],
 "skins": [{"name": "default", "attachments": {
   "clip": {"clip": {"type": "clipping", "end": "skin", "vertices": [0, 0, 8, 0, 4, 8, 6, 3]}},
   "skin": {"skin": {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2],
                     "weights": [[[0, 0, 0, 1]], [[1, 4, 0, 0.5], [0, 4, 0, 0.5]], [[1, 4, 4, 1]]]}},
   "box": {"box": {"type": "boundingbox", "vertices": [-3, -3, 3, -3, 3, 3]}}}}],
 "events": [{"name": "hit", "string": "x"}],
 "animations": [{"name": "a", "timelines": [
   {"type": "rotate", "bone": "arm", "keys": [[0, 0], [1, 180]]},
   {"type": "deform", "slot": "skin", "attachment": "skin", "keys": [[0, [0, 0, 1, 1, 2, 2, 0, 0]]]},
   {"type": "drawOrder", "keys": [[0.5, ["box", "skin", "clip"]]]},
   {"type": "attachment", "slot": "box", "keys": [[0.75, null]]},
   {"type": "event", "keys": [[0.2, "hit", 1]]}]}]})";
// One 8 by 8 page holding the region the mesh named skin uses.
const char* kAtlas = "page p.png 8 8\nregion skin 0 0 8 8 8 8 0 0 90 0\n";

// Each page image is 8 by 8 with 16 bytes of 0x89. Dropping the payload's first four bytes leaves
// the three header words first, so a seed with one image begins with the JSON length, the atlas
// length and then 1.
std::vector<uint8_t> Seed(const char* json, const char* atlas, uint32_t images) {
    std::vector<SkeletonPageImage> list(images, SkeletonPageImage{8, 8, std::vector<uint8_t>(16, 0x89)});
    std::vector<uint8_t> block = SkeletonPayload(2, json, atlas, list);
    return std::vector<uint8_t>(block.begin() + 4, block.end());  // the version word is the reader's
}

// memcpy reads the word in host byte order with no alignment needed at p.
uint32_t Word(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MemoryManager::Init();
    if (WriteSeedsIfAsked({Seed(kJson, kAtlas, 1), Seed(kJson, kAtlas, 0), Seed("{\"bones\": [{\"name\": \"r\"}]}", "", 2)})) exit(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Fewer than 12 bytes cannot hold the three header words.
    if (size < 12) return 0;
    // The image count is folded into 0 to 7, so 9 loads as 1 page.
    const uint32_t json = Word(data), atlas = Word(data + 4), images = Word(data + 8) % 8;
    // The sum is taken in 64 bits so that two large words cannot wrap. For example, 0xFFFFFFFF
    // plus 1 would be 0 in 32 bits and pass the check.
    if (uint64_t(json) + atlas > size - 12) return 0;
    CSkeletonSpriteData sprite;
    if (!sprite.LoadFromMemoryMultiPage(data + 12, size - 12, json, atlas, images)) return 0;
    // Y-down is set before any pose is computed.
    spBone_setYDown(1);
    CSkeletonAnimation state(&sprite);
    spSkeletonData* d = sprite.GetSkeletonData();
    spSkeletonClipping* clipper = spSkeletonClipping_create();
    std::vector<float> world;
    for (const spAnimation* a : d->animations) {
        state.SetAnimation(a->name.c_str());
        // Frames 0, 7, 14, 21, 28 and 35 are posed, six per animation.
        for (int frame = 0; frame < 40; frame += 7) {
            // The seventh argument alternates with the frame's parity, -1 on odd frames and 2 on
            // even ones, and the last is frame times 13, for example 91 at frame 7.
            state.UpdateToFrame(nullptr, nullptr, float(frame), 10, 20, frame % 2 ? -1.0f : 2.0f, 1, float(frame * 13));
            state.GetBoundsCount();
            state.CollidePoint(float(frame), 10, 20, 1, 1, 0, 11, 21);
            // Slots are walked in draw order, as the draw order timeline may have rearranged them.
            // clipEnd after each slot stops the clip at its end slot, and clipEnd2 after the frame
            // closes any clip still open.
            for (spSlot* slot : state.m_skeleton->drawOrder) {
                spAttachment* at = slot->attachment;
                if (!at) continue;
                if (at->type == SP_ATTACHMENT_CLIPPING) spSkeletonClipping_clipStart(clipper, slot, at);
                if (at->type == SP_ATTACHMENT_MESH && at->worldVerticesLength > 0) {
                    // The scratch array is resized to each mesh's own vertex length; the stride of
                    // 2 packs x and y.
                    world.assign(size_t(at->worldVerticesLength), 0);
                    spVertexAttachment_computeWorldVertices(at, slot, 0, at->worldVerticesLength, world.data(), 0, 2);
                    // Triangles are clipped only while a clipping attachment earlier in draw order
                    // is still active.
                    if (spSkeletonClipping_isClipping(clipper))
                        spSkeletonClipping_clipTriangles(clipper, world.data(), int(world.size()), at->triangles.data(), int(at->triangles.size()),
                                                         at->meshUVs.data(), 2);
                    Skeleton_PointInMesh(slot, 12, 22);
                }
                if (at->type == SP_ATTACHMENT_BOUNDING_BOX) Skeleton_PointInBoundingBox(slot, 12, 22);
                spSkeletonClipping_clipEnd(clipper, slot);
            }
            spSkeletonClipping_clipEnd2(clipper);
        }
    }
    // One clipper serves all animations and frames and is disposed once at the end.
    spSkeletonClipping_dispose(clipper);
    return 0;
}
