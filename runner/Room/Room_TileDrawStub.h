// Stand-ins for the two tile draws of the room drawing that draw_tilemap and
// draw_tile call, under their owner's names, until the room drawing is built.
#pragma once
#include <cstdint>

class CLayer;
struct SCullRect;
struct SLayerTilemapElement;

// Every cell of the tilemap at its position plus the layer's offsets (no
// layer: the position alone), at the current drawing depth; a null view
// draws every cell.
void Layer_DrawTilemap(const SCullRect* view, CLayer* layer, SLayerTilemapElement* element);
// One tile of a tileset (a background index) at (x, y) and depth z.
void Tileset_DrawTile(int32_t tileset, uint32_t tileData, int32_t frame, float x, float y, float z);
