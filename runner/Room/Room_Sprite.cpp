/*
 * Draws sprite frames for the room draw through CSprite's own draw methods. Each entry first
 * passes the index through FramedSprite, so a missing sprite or one with no frames draws nothing.
 * The whole draw passes its subimage on unchanged, the part draw always uses frame 0, and the
 * tiled draw picks its frame with FrameOf.
 */
#include "Room/Room_Sprite.h"

#include <cmath>

#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

namespace {

// Null both for an index Sprite_Exists refuses and for a sprite with zero frames.
const CSprite* FramedSprite(int32_t sprite) {
    const CSprite* s = Sprite_Exists(sprite) ? Sprite_Get(sprite) : nullptr;
    return s && s->m_numFrames > 0 ? s : nullptr;
}

// Floors before wrapping: 2.9 gives 2, and -0.5 gives -1 for Sprite_WrapIndex to bring into range.
int FrameOf(const CSprite* s, float subimage) { return Sprite_WrapIndex(int(std::floor(subimage)), s->m_numFrames); }

}  // namespace

bool Room_SpriteExists(int32_t sprite) { return Sprite_Exists(sprite); }

void Room_DrawSprite(int32_t sprite, float subimage, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                     float alpha) {
    if (const CSprite* s = FramedSprite(sprite)) s->Draw(colour, subimage, x, y, xscale, yscale, angle, alpha);
}

void Room_DrawSpritePart(int32_t sprite, float left, float top, float width, float height, float x, float y, float xscale, float yscale,
                         uint32_t colour, float alpha) {
    if (const CSprite* s = FramedSprite(sprite)) s->DrawPart(0, colour, left, top, width, height, x, y, xscale, yscale, alpha);
}

void Room_DrawSpriteTiled(int32_t sprite, float subimage, bool htiled, bool vtiled, float x, float y, float xscale, float yscale,
                          float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour, float alpha) {
    if (const CSprite* s = FramedSprite(sprite))
        s->DrawTiled(FrameOf(s, subimage), htiled, vtiled, colour, x, y, xscale, yscale, areaLeft, areaTop, areaWidth, areaHeight, alpha);
}
