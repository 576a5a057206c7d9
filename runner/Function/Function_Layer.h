// The layer group of built-ins: layers, background, sprite, tilemap and tile
// elements, tile data words, and the legacy tile table of the current room.
#pragma once

// Registers the layer group (layers, elements, tilemaps, tile words).
void Layer_RegisterFunctions();
// Registers the tile_* and tile_layer_* built-ins of the legacy tile table;
// part of the graphics group.
void Tile_RegisterFunctions();
