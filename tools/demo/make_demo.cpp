// Writes the demo archive: one portrait room with a coloured background, a
// tiled layer that scrolls and animated sprites, and no code, so the runner
// always has something to show before the game itself is built.
// Usage: make_demo OUTPUT
#include <cstdio>
#include <fstream>
#include <vector>

#include "ArchiveWriter.h"

using namespace vntools;

namespace {

constexpr int kPage = 256;

uint32_t Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

// The texture page: a 64 x 64 checker tile at (0, 0) and four 32 x 32 frames of
// a pulsing disc from (64, 0).
std::vector<uint32_t> DrawPage() {
    std::vector<uint32_t> pixels(size_t(kPage) * kPage, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Squares are 16 pixels each, so (20, 5) gives 1 + 0 = 1, odd, and is dark; both
            // shades are part transparent.
            const bool light = ((x / 16) + (y / 16)) % 2 == 0;
            pixels[size_t(y * kPage + x)] = light ? Rgba(70, 110, 190, 160) : Rgba(40, 70, 140, 90);
        }
    for (int frame = 0; frame < 4; ++frame) {
        // The radius grows 8, 10, 12, 14 from frame to frame, so even the largest disc keeps two
        // clear pixels to the edges of its 32-pixel cell around the centre (16, 16).
        const int radius = 8 + frame * 2;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const int dx = x - 16, dy = y - 16;
                // Pixels outside the disc keep the page's cleared value 0.
                if (dx * dx + dy * dy > radius * radius) continue;
                // Frame f starts at x = 64 + 32f, so frame 3 spans 160 to 191; its colour runs
                // from (240, 120, 40) at frame 0 to (150, 210, 40) at frame 3.
                pixels[size_t(y * kPage + 64 + frame * 32 + x)] = Rgba(uint8_t(240 - frame * 30), uint8_t(120 + frame * 30), 40);
            }
    }
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    // A wrong argument count exits with 2; a failed write exits with 1.
    if (argc != 2) {
        fprintf(stderr, "usage: make_demo OUTPUT\n");
        return 2;
    }
    ArchiveWriter w;
    HeaderDef header;
    header.fileName = header.projectName = header.displayName = "demo";
    header.windowWidth = 320;
    header.windowHeight = 568;
    header.roomOrder = {0};
    w.AddHeader(header);
    w.AddOptions(OptionsDef{});

    TextureDef texture;
    texture.image = EncodePNG(kPage, kPage, DrawPage());
    w.AddTexture(texture);
    SpriteDef tile;
    tile.name = "sprTile";
    tile.width = tile.height = 64;
    tile.bboxRight = tile.bboxBottom = 63;
    tile.collisionKind = 0;
    // This entry's position and size match the 64 x 64 checker that DrawPage puts at (0, 0).
    tile.frames = {w.AddTexturePage(STexturePageEntry{0, 0, 64, 64, 0, 0, 64, 64, 64, 64, 0})};
    const int tileSprite = w.AddSprite(tile);
    SpriteDef disc;
    disc.name = "sprDisc";
    disc.width = disc.height = 32;
    disc.bboxRight = disc.bboxBottom = 31;
    disc.xOrigin = disc.yOrigin = 16;
    disc.collisionKind = 0;
    disc.speed = 8.0f;  // frames per second
    disc.speedType = 0;
    // The four frame entries follow DrawPage's layout: frame 2 starts at x = 128.
    for (int frame = 0; frame < 4; ++frame)
        disc.frames.push_back(w.AddTexturePage(
            STexturePageEntry{int16_t(64 + frame * 32), 0, 32, 32, 0, 0, 32, 32, 32, 32, 0}));
    const int discSprite = w.AddSprite(disc);

    RoomDef room;
    room.name = "rmDemo";
    room.width = 320;
    room.height = 568;
    room.speed = 60;
    room.colour = 0x402010;
    RoomLayerDef colour;
    colour.name = "Colour";
    colour.id = 1;
    colour.type = 1;
    colour.depth = 1000;
    colour.bgColour = 0xFF603018;  // a deep blue
    room.layers.push_back(colour);
    RoomLayerDef scrolling;
    scrolling.name = "Scrolling";
    scrolling.id = 2;
    scrolling.type = 1;
    scrolling.depth = 500;
    scrolling.bgSprite = tileSprite;
    scrolling.bgHtiled = scrolling.bgVtiled = true;
    scrolling.hspeed = 1.0f;
    scrolling.vspeed = 0.5f;
    room.layers.push_back(scrolling);
    RoomLayerDef sprites;
    sprites.name = "Sprites";
    sprites.id = 3;
    sprites.type = 3;
    sprites.depth = 0;
    sprites.writeTiles = false;
    // Six discs stand in a 3 x 2 grid at x 60, 160, 260 and y 150, 410: i = 4 lands at (160, 410).
    // Scaled 1.5, each is 48 pixels across.
    for (int i = 0; i < 6; ++i) {
        RoomSpriteAssetDef asset;
        asset.name = "disc" + std::to_string(i);
        asset.sprite = discSprite;
        asset.x = 60 + (i % 3) * 100;
        asset.y = 150 + (i / 3) * 260;
        // Starting frames are staggered by i % 4, so discs 4 and 5 start on frames 0 and 1 again.
        asset.imageIndex = float(i % 4);
        asset.xscale = asset.yscale = 1.5f;
        sprites.sprites.push_back(asset);
    }
    room.layers.push_back(sprites);
    w.AddRoom(room);

    // Finish runs only after every asset and the room have been added.
    const std::vector<uint8_t> bytes = w.Finish();
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // This checks the stream after the write, so it also catches a file that never opened.
    if (!out) {
        fprintf(stderr, "make_demo: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
