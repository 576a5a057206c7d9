// Fuzz target: the vector payload of vector sprites. Any input is refused or
// parsed into a sprite whose frames and masks hold what the sprite says;
// nothing is read past the input.
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Vector.h"
#include "VectorWriter.h"

using namespace vnfuzz;

namespace {

vntools::VectorDef Seed(uint32_t version) {
    vntools::VectorDef d;
    d.version = version;
    d.shapes.push_back(vntools::VectorSquare(1, 0, 0, 400, 0xFF0000FFu));
    vntools::VectorFill gradient;
    gradient.kind = 2;
    gradient.stops = {{0, 0xFF000000u}, {255, 0xFFFFFFFFu}};
    d.shapes[0].subshapes[0].fills.push_back(gradient);
    vntools::VectorShape bitmap;
    bitmap.kind = 2;
    bitmap.id = 5;
    bitmap.width = bitmap.height = 2;
    bitmap.blocks[0] = std::vector<uint8_t>(16, 0x7F);
    d.shapes.push_back(bitmap);
    d.bounds[1] = d.bounds[3] = 400;
    vntools::VectorFrame f;
    vntools::VectorItem clip, item;
    clip.clipDepth = 2;
    item.depth = 2;
    f.items = {clip, item};
    d.frames.push_back(f);
    d.maskWidth = d.maskHeight = 3;
    d.masks = {{0x83, 0x04}};
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MemoryManager::Init();
    // Colour transforms of the extreme words an item can hold.
    vntools::VectorDef extremes = Seed(8);
    const int32_t words[3] = {INT32_MIN, INT32_MAX, 0};
    for (int i = 0; i < 4; ++i) {
        extremes.frames[0].items[1].multiply[i] = words[i % 3];
        extremes.frames[0].items[1].add[i] = words[(i + 1) % 3];
    }
    if (WriteSeedsIfAsked({vntools::WriteVectorData(Seed(8)), vntools::WriteVectorData(Seed(6)), vntools::WriteVectorData(Seed(4)),
                           vntools::WriteVectorData(extremes)}))
        exit(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input, so that a read past it is a read past a block.
    std::vector<uint8_t> copy(data, data + size);
    CSprite sprite;
    if (!sprite.LoadVectorData(copy.data(), copy.size(), 1, 2)) return 0;
    sprite.m_kind = SPRITE_VECTOR;
    for (const SSpriteMask& m : sprite.m_masks)
        if (m.bytes.size() != size_t(sprite.m_width) * size_t(sprite.m_height)) abort();
    (void)sprite.ShapeContainsPoint(1, 0, 0, 30, 1, 1, 5, 5);
    (void)sprite.GetFrameBounds(0);
    return 0;
}
