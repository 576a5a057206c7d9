// Sprite frames as the room draw uses them, through the textured-quad entry
// points: a frame about the sprite's origin, a part of frame 0, and a frame
// tiled over an area. A sprite index without a sprite or frames draws nothing.
#pragma once
#include <cstdint>

bool Room_SpriteExists(int32_t sprite);
// The frame is floor(subimage) modulo the frame count, negative values wrapping.
void Room_DrawSprite(int32_t sprite, float subimage, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                     float alpha);
void Room_DrawSpritePart(int32_t sprite, float left, float top, float width, float height, float x, float y, float xscale, float yscale,
                         uint32_t colour, float alpha);
// Drawn with origin (0, 0).
void Room_DrawSpriteTiled(int32_t sprite, float subimage, bool htiled, bool vtiled, float x, float y, float xscale, float yscale,
                          float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour, float alpha);
