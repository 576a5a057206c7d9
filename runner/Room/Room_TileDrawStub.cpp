// Do-nothing bodies of the tile draws; the room drawing's own definitions
// replace them.
#include "Room/Room_TileDrawStub.h"

void Layer_DrawTilemap(const SCullRect*, CLayer*, SLayerTilemapElement*) {}
void Tileset_DrawTile(int32_t, uint32_t, int32_t, float, float, float) {}
