// Drawing a room's layers element by element, tilemaps straight into the
// vertex batch, and the per-frame layer step (scrolling and animation).
#include <cmath>

#include "Background/Background_Class.h"
#include "Background/Background_Main.h"
#include "Code/Code_Global.h"
#include "Code/Code_Value.h"
#include "Devize/Devize_Header.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Shader.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_View.h"
#include "Graphics/Graphics_Texture.h"
#include "Object/Object_Instance.h"
#include "Particle/Particle_Draw.h"
#include "Room/Room_Class.h"
#include "Room/Room_Draw.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Room/Room_Sprite.h"
#include "Run/Run_Passes.h"
#include "Run/Run_State.h"
#include "Script/Script_Main.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

// Read by Room_DrawLayers: while set, every visible layer draws at Layer_ForcedDepth, written
// straight into GR_Depth instead of going through GR_SetDepth with the layer's own depth.
bool Layer_ForceDepth = false;
float Layer_ForcedDepth = 0.0f;

namespace {

// A cell's tile index lives in the low 19 bits, and index 0 is an empty cell that every draw path
// skips; bits 28 to 30 carry mirror, flip and rotate for WriteCell and DrawCellPart.
constexpr uint32_t kTileIndexMask = 0x7FFFF;  // bits 0 to 18
constexpr uint32_t kTileMirror = 1u << 28;
constexpr uint32_t kTileFlip = 1u << 29;
constexpr uint32_t kTileRotate = 1u << 30;

// What a tilemap draw needs from one tileset, filled by Tileset_GetTexture. With quads set, ubase
// and vbase are the first tile's top-left texture coordinate, us and vs one tile's extent, and
// ustep and vstep the stride between grid cells including both borders. Without quads, only entry,
// sx and sy are read, by the per-cell path.
struct STilesetTexture {
    const CBackground* tileset = nullptr;
    CTexture* texture = nullptr;
    TPE entry;         // the page entry of the per-cell path
    int textureIndex = -1;
    float ubase = 0, vbase = 0, us = 0, vs = 0, ustep = 0, vstep = 0;
    // Ratio of the page entry's stored size to its original or cropped size; 1 for a plain
    // texture.
    float sx = 1, sy = 1;
    bool quads = false;
};

// Texture coordinates of the tile grid; false when the tileset has no
// texture or no tile size.
bool Tileset_GetTexture(int32_t tilesetIndex, STilesetTexture& out) {
    const CBackground* b = Background_Get(tilesetIndex);
    // A grid needs a positive tile width, height and column count; out.tileset is set only after
    // this check passes.
    if (!b || b->m_tileWidth <= 0 || b->m_tileHeight <= 0 || b->m_tileColumns <= 0) return false;
    out.tileset = b;
    const TextureRef ref = b->GetTexture();
    const float tw = float(b->m_tileWidth), th = float(b->m_tileHeight);
    // Plain texture: dividing by iw multiplies by texelWidth. Example: texelWidth 1/256, 16-pixel
    // tiles and a border of 2 give us 16/256, ubase 2/256 and ustep 20/256, so column 3 starts at
    // 62/256.
    if (!ref.IsEntry()) {
        const STextureEntry* slot = GR_Texture_Get(ref.texture);
        if (!slot || slot->width <= 0 || slot->height <= 0) return false;
        out.textureIndex = ref.texture;
        out.texture = GR_Texture_GetGLObject(ref.texture);
        // The GL storage's size (the image may not fill it).
        const float iw = 1.0f / slot->texelWidth, ih = 1.0f / slot->texelHeight;
        out.us = tw / iw;
        out.vs = th / ih;
        out.ubase = float(b->m_tileBorderX) / iw;
        out.vbase = float(b->m_tileBorderY) / ih;
        out.ustep = out.us + 2 * out.ubase;
        out.vstep = out.vs + 2 * out.vbase;
        out.quads = true;
        return true;
    }
    // Page-entry path: the tileset sits on a texture page, so coordinates add the entry's place on
    // that page.
    const STexturePageEntry* e = TPE_Get(ref.entry);
    const STextureEntry* page = e ? GR_Texture_Get(e->tp) : nullptr;
    if (!e || !page || page->width <= 0 || page->height <= 0 || e->ow <= 0 || e->oh <= 0) return false;
    out.entry = ref.entry;
    out.textureIndex = e->tp;
    out.texture = GR_Texture_GetGLObject(e->tp);
    // A trimmed or offset entry can't be addressed by one uv formula for the grid, so it falls
    // back to per-cell part draws.
    const bool cropped = !(e->xo == 0 && e->yo == 0 && e->cropW == e->ow && e->cropH == e->oh);
    if (cropped) {
        out.sx = float(e->w) / float(e->ow);
        out.sy = float(e->h) / float(e->oh);
        out.quads = false;
        return true;
    }
    // An uncropped entry may still be scaled on the page. Example: cropW 128 stored as w 64 gives
    // sx 0.5, so a 16-pixel tile covers 8 page pixels.
    out.sx = e->cropW > 0 ? float(e->w) / float(e->cropW) : 1.0f;
    out.sy = e->cropH > 0 ? float(e->h) / float(e->cropH) : 1.0f;
    const float texelW = page->texelWidth, texelH = page->texelHeight;
    out.us = texelW * tw * out.sx;
    out.vs = texelH * th * out.sy;
    // The entry's page position (x, y) is added before the scaled first border.
    out.ubase = texelW * (float(e->x) + float(b->m_tileBorderX) * out.sx);
    out.vbase = texelH * (float(e->y) + float(b->m_tileBorderY) * out.sy);
    out.ustep = out.us + 2 * texelW * float(b->m_tileBorderX) * out.sx;
    out.vstep = out.vs + 2 * texelH * float(b->m_tileBorderY) * out.sy;
    out.quads = true;
    return true;
}

// The tile a cell shows this frame; 0 (nothing) outside the tileset's table.
uint32_t ShownTile(const CBackground* b, uint32_t tile, int frame) {
    // The tile table holds fpt entries per tile, so entry fpt * tile + frame is looked up.
    // Example: fpt 4, tile 3, frame 2 gives 14; with 10 tiles, any index of 40 or more yields 0.
    // The 64-bit product keeps a 19-bit tile times fpt from overflowing.
    const int fpt = b->m_framesPerTile > 0 ? b->m_framesPerTile : 1;
    const int64_t i = int64_t(fpt) * int64_t(tile) + frame;
    if (i < 0 || i >= int64_t(b->m_tileCount) * fpt) return 0;
    return b->TileId(int(i));
}

// Two triangles of one cell at (x, y), the tile's texture corners mapped by
// mirror, flip and rotate.
void WriteCell(SVertexPosColourTex* v, const STilesetTexture& t, uint32_t shown, uint32_t data, float x, float y, float z) {
    const CBackground* b = t.tileset;
    // The grid is row-major: shown 13 with 5 columns is column 3, row 2.
    const int column = int(shown % uint32_t(b->m_tileColumns)), row = int(shown / uint32_t(b->m_tileColumns));
    float left = t.ubase + float(column) * t.ustep, right = left + t.us;
    float top = t.vbase + float(row) * t.vstep, bottom = top + t.vs;
    // Mirror and flip swap the edges first; rotation then reads the swapped edges.
    if (data & kTileMirror) std::swap(left, right);
    if (data & kTileFlip) std::swap(top, bottom);
    // Texture corners for the quad's top-left, top-right, bottom-right, bottom-left.
    float cu[4] = {left, right, right, left}, cv[4] = {top, top, bottom, bottom};
    // Rotation gives top-left (left, bottom), top-right (left, top), bottom-right (right, top) and
    // bottom-left (right, bottom), so the texture turns a quarter within the cell.
    if (data & kTileRotate) {
        const float u[4] = {left, left, right, right}, w[4] = {bottom, top, top, bottom};
        for (int i = 0; i < 4; ++i) {
            cu[i] = u[i];
            cv[i] = w[i];
        }
    }
    // The quad always covers one tile-sized cell from (x, y), in opaque white so the texture shows
    // unchanged.
    const float x1 = x + float(b->m_tileWidth), y1 = y + float(b->m_tileHeight);
    const float px[4] = {x, x1, x1, x}, py[4] = {y, y, y1, y1};
    // The triangles 0-1-3 and 1-2-3 share corners 1 and 3, which gives the six vertices per cell
    // that the callers reserve.
    static constexpr int kOrder[6] = {0, 1, 3, 1, 2, 3};
    for (int i = 0; i < 6; ++i) {
        const int c = kOrder[i];
        v[i] = SVertexPosColourTex{px[c], py[c], z, 0xFFFFFFFFu, cu[c], cv[c]};
    }
}

// The per-cell path of cropped pages: the background part draw, turned and
// mirrored about the cell so that the tile fills it.
void DrawCellPart(const STilesetTexture& t, uint32_t shown, uint32_t data, float x, float y) {
    const CBackground* b = t.tileset;
    const int column = int(shown % uint32_t(b->m_tileColumns)), row = int(shown / uint32_t(b->m_tileColumns));
    const float tw = float(b->m_tileWidth), th = float(b->m_tileHeight);
    // Source rectangle in entry pixels: the border plus column times the tile with both borders,
    // scaled by sx. Example: border 1, tile 16, column 2 gives 37 * sx.
    const float left = (float(b->m_tileBorderX) + float(column) * (tw + 2 * float(b->m_tileBorderX))) * t.sx;
    const float top = (float(b->m_tileBorderY) + float(row) * (th + 2 * float(b->m_tileBorderY))) * t.sy;
    // Dividing by sx draws the part at tile size on screen; the sign goes negative when the tile
    // is mirrored or flipped.
    const float xs = (data & kTileMirror) ? -1.0f / t.sx : 1.0f / t.sx;
    const float ys = (data & kTileFlip) ? -1.0f / t.sy : 1.0f / t.sy;
    const bool rotate = (data & kTileRotate) != 0;
    // Where the drawn quad's corners land relative to the draw position.
    const float cx[4] = {0, tw * xs * t.sx, 0, tw * xs * t.sx}, cy[4] = {0, 0, th * ys * t.sy, th * ys * t.sy};
    // Subtracting the smallest corner moves the origin so that the tile's top-left lands at (x, y)
    // whatever the mirror, flip or turn. Example: mirrored only, the corners' x values are 0 and
    // -tw, so the draw starts at x + tw and spans x to x + tw.
    float minX = 1e30f, minY = 1e30f;
    for (int i = 0; i < 4; ++i) {
        // A -90 degree turn on screen (y down): (a, b) -> (-b, a).
        const float rx = rotate ? -cy[i] : cx[i], ry = rotate ? cx[i] : cy[i];
        minX = std::min(minX, rx);
        minY = std::min(minY, ry);
    }
    // All four corner colours are 0xFFFFFF and alpha is 1.
    GR_TPE_DrawGeneral(t.entry, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, left, top, tw * t.sx, th * t.sy, x - minX, y - minY, xs, ys,
                       rotate ? -90.0f : 0.0f, 1.0f);
}

// True when the element's scaled box overlaps the view. Negative scales reverse the ends, so they
// are sorted first, and touching edges count as overlap.
bool ElementRect(float x, float y, int32_t w, int32_t h, float xs, float ys, SCullRect view) {
    float x0 = x, x1 = x + float(w) * xs, y0 = y, y1 = y + float(h) * ys;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    return !(x1 < float(view.left) || x0 > float(view.right) || y1 < float(view.top) || y0 > float(view.bottom));
}

// Whole-target fill of a background element without a sprite.
void FillTarget(uint32_t colour) {
    // Saves the three matrices, then draws a quad from -1 to 1 under identity matrices, so that it
    // covers the whole target. The flush runs before the matrices are restored, so the quad uses
    // the identity matrices; the cull mode change lives in pushed state that is popped afterwards.
    float world[16], view[16], projection[16], identity[16];
    GR_GetMatrix(MATRIX_WORLD, world);
    GR_GetMatrix(MATRIX_VIEW, view);
    GR_GetMatrix(MATRIX_PROJECTION, projection);
    Matrix_Identity(identity);
    GR_SetMatrices(identity, identity, identity);
    g_GPUState.Push();
    g_GPUState.SetRenderState(RS_CULLMODE, 0);
    CTexture* white = GR_WhiteTexture;
    auto* v = static_cast<SVertexPosColourTex*>(GR_Batch_AllocVerts(GR_PRIM_TRIANGLESTRIP, white, 24, 4));
    const float corners[4][4] = {{-1, -1, 0, 0}, {-1, 1, 0, 1}, {1, -1, 1, 0}, {1, 1, 1, 1}};
    for (int i = 0; i < 4; ++i) v[i] = SVertexPosColourTex{corners[i][0], corners[i][1], 1.0f, colour, corners[i][2], corners[i][3]};
    GR_Batch_Flush();
    GR_SetMatrices(world, view, projection);
    g_GPUState.Pop();
}

// speedType 1 advances by speed frames per step; any other type treats speed as per second and
// divides by fps, with no advance at fps 0. Wrapping adds or subtracts one cycle only: 3.5 with 3
// frames becomes 0.5.
float Advance(float index, float speed, int32_t speedType, float fps, int32_t frames) {
    if (speedType == 1) index += speed;
    else if (fps != 0.0f) index += speed / fps;
    if (index >= float(frames)) index -= float(frames);
    else if (index < 0.0f) index += float(frames);
    return index;
}

// 0 for a missing sprite; a skeleton sprite counts as one frame.
int32_t SpriteFrameCount(int32_t sprite) {
    const CSprite* s = Sprite_Exists(sprite) ? Sprite_Get(sprite) : nullptr;
    if (!s) return 0;
    return s->m_kind == SPRITE_SKELETON ? 1 : s->m_numFrames;
}

}  // namespace

// ---- layer scripts ---------------------------------------------------------------------------

void Layer_RunScript(int32_t layerID, int32_t script, int32_t type, int32_t subtype) {
    // -1 means the layer has no script here.
    if (script == -1) return;
    // The layer id is posed as the event's object index for the script's duration; only these
    // three fields are restored afterwards.
    const SCurrentEvent saved = Run_CurrentEvent;
    Run_CurrentEvent.objectIndex = layerID;
    Run_CurrentEvent.type = type;
    Run_CurrentEvent.subtype = subtype;
    SValue result;
    // With g_ObjectModel, the global is both self and other. Otherwise one spare instance, made on
    // first use and kept, stands in as self, marked as on this layer only during the call.
    if (g_ObjectModel) {
        Script_Perform(script, g_pGlobal, g_pGlobal, 0, &result, nullptr);
    } else {
        if (!Layer_SpareInstance) Layer_SpareInstance = new CInstance(0.0f, 0.0f, 0, -1, false);
        CInstance* self = Layer_SpareInstance;
        self->flags |= INSTANCE_ON_LAYER;
        self->layerId = layerID;
        Script_Perform(script, self, self, 0, &result, nullptr);
        // Checked again after the call before the marking is cleared, so the spare is not left
        // tied to this layer.
        if (Layer_SpareInstance) {
            Layer_SpareInstance->flags &= ~INSTANCE_ON_LAYER;
            Layer_SpareInstance->layerId = -1;
        }
    }
    // The script's return value is discarded.
    result.Free();
    Run_CurrentEvent.objectIndex = saved.objectIndex;
    Run_CurrentEvent.type = saved.type;
    Run_CurrentEvent.subtype = saved.subtype;
}

// ---- element kinds ---------------------------------------------------------------------------

void Layer_DrawBackground(SCullRect view, CLayer* layer, SLayerElement* element) {
    const SLayerBackgroundData* d = static_cast<SLayerBackgroundElement*>(element)->data;
    if (!d || !d->visible) return;
    // Without an existing sprite, the background fills the whole target with its blend colour;
    // alpha 0.5 becomes 127 in the top byte, clamped to 0 to 255.
    if (!Sprite_Exists(d->spriteIndex)) {
        float a = d->alpha * 255.0f;
        a = a < 0.0f ? 0.0f : (a > 255.0f ? 255.0f : a);
        FillTarget(uint32_t(a) << 24 | (uint32_t(d->blend) & 0xFFFFFF));
        return;
    }
    float xs = d->xscale, ys = d->yscale;
    const CSprite* s = Sprite_Get(d->spriteIndex);
    // Stretch sizes the sprite to the room: a 1024-wide room and a 256-wide sprite give xscale 4.
    // It needs a current room and a positive sprite size.
    if (d->stretch && Room_Current && s->m_width > 0 && s->m_height > 0) {
        xs = float(Room_Current->m_width) / float(s->m_width);
        ys = float(Room_Current->m_height) / float(s->m_height);
    }
    // The frame is truncated to a whole number; tiling fills the view rectangle, shifted by the
    // layer's scroll offset.
    Room_DrawSpriteTiled(d->spriteIndex, std::trunc(d->imageIndex), d->htiled, d->vtiled, layer->m_xoffset, layer->m_yoffset, xs, ys,
                         float(view.left), float(view.top), float(view.right - view.left), float(view.bottom - view.top),
                         uint32_t(d->blend) & 0xFFFFFF, d->alpha);
}

// No instance lets the walk continue. A deactivated one returns true and ends this layer's element
// walk, and only visible, undeleted instances with an object draw.
bool Layer_DrawInstance(SCullRect, CLayer*, SLayerElement* element) {
    CInstance* instance = static_cast<SLayerInstanceElement*>(element)->instance;
    if (!instance) return false;
    if (instance->flags & INSTANCE_DEACTIVATED) return true;
    if ((instance->flags & INSTANCE_VISIBLE) && !(instance->flags & INSTANCE_DELETED) && instance->pObject) Room_DrawInstance(instance);
    return false;
}

void Layer_DrawOldTiles(SCullRect view, CLayer* layer, SLayerElement* element) {
    auto* e = static_cast<SLayerOldTilemapElement*>(element);
    for (SLayerTileBlock* block = e->blocks.first; block; block = block->next)
        for (int32_t i = 0; i < block->count && i < LAYER_TILE_BLOCK_SIZE; ++i) {
            const SLayerBlockTile& t = block->tiles[i];
            if (!t.visible || !Sprite_Exists(t.backgroundIndex)) continue;
            // The cull test uses the tile's own position, while the draw adds the layer offset.
            if (!ElementRect(t.x, t.y, t.width, t.height, t.xscale, t.yscale, view)) continue;
            Room_DrawSpritePart(t.backgroundIndex, float(t.sourceX), float(t.sourceY), float(t.width), float(t.height),
                                layer->m_xoffset + t.x, layer->m_yoffset + t.y, t.xscale, t.yscale, uint32_t(t.blend) & 0xFFFFFF, t.alpha);
        }
}

void Layer_DrawTile(SCullRect view, CLayer* layer, SLayerElement* element) {
    const auto* t = static_cast<SLayerTileElement*>(element);
    if (!t->visible || !Sprite_Exists(t->backgroundIndex)) return;
    if (!ElementRect(t->x, t->y, t->width, t->height, t->xscale, t->yscale, view)) return;
    Room_DrawSpritePart(t->backgroundIndex, float(t->sourceX), float(t->sourceY), float(t->width), float(t->height), layer->m_xoffset + t->x,
                        layer->m_yoffset + t->y, t->xscale, t->yscale, t->blend & 0xFFFFFF, t->alpha);
}

// Needs cells, a positive size and a tileset with a usable texture; otherwise nothing is drawn.
void Layer_DrawTilemap(SCullRect view, CLayer* layer, SLayerElement* element) {
    const auto* m = static_cast<SLayerTilemapElement*>(element);
    STilesetTexture t;
    if (!m->cells || m->width <= 0 || m->height <= 0 || !Tileset_GetTexture(m->tileset, t)) return;
    const CBackground* b = t.tileset;
    const float ox = m->x + (layer ? layer->m_xoffset : 0.0f), oy = m->y + (layer ? layer->m_yoffset : 0.0f);
    // Every cell shares the depth Room_DrawLayers set for the layer.
    const float z = GR_Depth;
    // Cells are masked by both the element's mask and g_LayerTileMask, so a cleared bit removes
    // index or flag bits before drawing.
    const uint32_t mask = m->mask & g_LayerTileMask;
    const int frame = int(m->animationFrame);
    const int tw = b->m_tileWidth, th = b->m_tileHeight;
    // The per-cell path draws every cell of the map with no view culling.
    if (!t.quads) {
        for (int32_t r = 0; r < m->height; ++r)
            for (int32_t c = 0; c < m->width; ++c) {
                const uint32_t data = m->cells[size_t(r) * size_t(m->width) + size_t(c)] & mask;
                const uint32_t tile = data & kTileIndexMask;
                if (tile == 0) continue;
                const uint32_t shown = ShownTile(b, tile, frame);
                if (shown == 0) continue;
                DrawCellPart(t, shown, data, ox + float(tw * c), oy + float(th * r));
            }
        return;
    }
    const int32_t ix = int32_t(ox), iy = int32_t(oy);
    // Column range [c0, c1) that meets the view. Example: ix 0, tw 16, view 40 to 100 gives c0 2
    // and c1 7, columns 2 to 6 covering pixels 32 to 111; both are clamped to the map.
    const int32_t c0 = std::max(0, (view.left - ix) / tw), c1 = std::min(m->width, (tw - ix + view.right) / tw);
    const int32_t r0 = std::max(0, (view.top - iy) / th), r1 = std::min(m->height, (th - iy + view.bottom) / th);
    if (c1 <= c0 || r1 <= r0) return;
    // Vertices are reserved in chunks of at most a batch's worth of cells, never more than the
    // cells left in range, counted down by every visited cell including empty ones.
    const int32_t chunk = std::max(1, GR_GetMaxBatchVerts() / 6);
    int64_t remaining = int64_t(c1 - c0) * int64_t(r1 - r0);
    SVertexPosColourTex* v = nullptr;
    int32_t reserved = 0, used = 0;
    for (int32_t r = r0; r < r1; ++r) {
        const uint32_t* row = m->cells + size_t(r) * size_t(m->width);
        for (int32_t c = c0; c < c1; ++c, --remaining) {
            const uint32_t data = row[c] & mask;
            const uint32_t tile = data & kTileIndexMask;
            if (tile == 0) continue;
            const uint32_t shown = ShownTile(b, tile, frame);
            if (shown == 0) continue;
            // A new reservation starts only when the current one is full; skipped cells use no
            // vertices.
            if (used == reserved) {
                reserved = int32_t(std::min<int64_t>(remaining, chunk));
                v = static_cast<SVertexPosColourTex*>(GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, t.texture, 24, reserved * 6));
                used = 0;
            }
            WriteCell(v + size_t(used) * 6, t, shown, data, ox + float(tw * c), oy + float(th * r), z);
            ++used;
        }
    }
    // Reserved but unwritten cells, left over from empty cells, are handed back to the batch.
    if (reserved > used) GR_Batch_UnreserveVerts((reserved - used) * 6);
}

void Tileset_DrawTile(int32_t tileset, uint32_t tileData, float frame, float x, float y, float z) {
    STilesetTexture t;
    if (!Tileset_GetTexture(tileset, t)) return;
    const CBackground* b = t.tileset;
    const uint32_t tile = tileData & kTileIndexMask;
    if (tile == 0) return;
    const int fpt = b->m_framesPerTile > 0 ? b->m_framesPerTile : 1;
    // The frame wraps into 0 to fpt - 1: frame -1 with 4 frames per tile gives 3.
    int f = int(frame) % fpt;
    if (f < 0) f += fpt;
    const uint32_t shown = ShownTile(b, tile, f);
    if (shown == 0) return;
    // A single cell is drawn with no culling, through whichever path the tileset needs.
    if (!t.quads) {
        DrawCellPart(t, shown, tileData, x, y);
        return;
    }
    auto* v = static_cast<SVertexPosColourTex*>(GR_Batch_AllocVerts(GR_PRIM_TRIANGLELIST, t.texture, 24, 6));
    WriteCell(v, t, shown, tileData, x, y, z);
}

// ---- the layers of a room ---------------------------------------------------------------------

void Room_DrawLayers(SCullRect view) {
    CRoom* room = Room_Current;
    if (!room) return;
    // Layers are walked from the last in the list back to the first.
    for (CLayer* layer = room->m_pLastLayer; layer; layer = layer->m_pPrev) {
        if (!layer->m_visible) continue;
        if (Layer_ForceDepth) GR_Depth = Layer_ForcedDepth;
        else GR_SetDepth(float(layer->m_depth));
        // The shader is set before the begin script and reset after the end script, so both
        // scripts and all elements share it.
        const bool shader = layer->m_shader != -1;
        if (shader) shader_set_native(layer->m_shader);
        Layer_RunScript(layer->m_id, layer->m_beginScript, 8, 0);
        for (SLayerElement* e = layer->m_elements.first; e; e = e->next) {
            bool stop = false;
            switch (e->kind) {
                case eLayerElement_Background: Layer_DrawBackground(view, layer, e); break;
                case eLayerElement_Instance: stop = Layer_DrawInstance(view, layer, e); break;
                case eLayerElement_OldTilemap: Layer_DrawOldTiles(view, layer, e); break;
                case eLayerElement_Sprite: {
                    const auto* s = static_cast<SLayerSpriteElement*>(e);
                    Room_DrawSprite(s->spriteIndex, s->imageIndex, layer->m_xoffset + s->x, layer->m_yoffset + s->y, s->xscale, s->yscale,
                                    s->angle, s->blend & 0xFFFFFF, s->alpha);
                    break;
                }
                case eLayerElement_Tilemap: Layer_DrawTilemap(view, layer, e); break;
                case eLayerElement_ParticleSystem: ParticleSystem_DrawElement(static_cast<SLayerParticleElement*>(e)->systemID); break;
                case eLayerElement_Tile: Layer_DrawTile(view, layer, e); break;
                default: break;
            }
            // A deactivated instance skips the layer's remaining elements, but the end script
            // still runs.
            if (stop) break;
        }
        Layer_RunScript(layer->m_id, layer->m_endScript, 8, 0);
        if (shader) shader_reset_native();
    }
    // Flushes so the batched tile vertices are drawn before whatever follows the layers.
    GR_Batch_Flush();
}

// ---- the layer step ---------------------------------------------------------------------------

float Layer_FrameRate() { return float(Run_GameSpeed.timer.GetFPS()); }

void CRoom::UpdateLayers() {
    // Does nothing outside the layer model. Each layer scrolls by its speeds, then its elements
    // animate; as in the draw, the walk stops at the first deactivated instance.
    if (!g_LayerModel) return;
    const float fps = Layer_FrameRate();
    for (CLayer* layer = m_pFirstLayer; layer; layer = layer->m_pNext) {
        layer->m_xoffset += layer->m_hspeed;
        layer->m_yoffset += layer->m_vspeed;
        for (SLayerElement* e = layer->m_elements.first; e; e = e->next) {
            if (e->kind == eLayerElement_Instance) {
                const CInstance* i = static_cast<SLayerInstanceElement*>(e)->instance;
                if (i && (i->flags & INSTANCE_DEACTIVATED)) break;
            } else if (e->kind == eLayerElement_Background) {
                SLayerBackgroundData* d = static_cast<SLayerBackgroundElement*>(e)->data;
                if (d) d->imageIndex = Advance(d->imageIndex, d->imageSpeed, d->speedType, fps, SpriteFrameCount(d->spriteIndex));
            } else if (e->kind == eLayerElement_Sprite) {
                auto* s = static_cast<SLayerSpriteElement*>(e);
                s->imageIndex = Advance(s->imageIndex, s->imageSpeed, s->speedType, fps, SpriteFrameCount(s->spriteIndex));
            } else if (e->kind == eLayerElement_Tilemap) {
                auto* m = static_cast<SLayerTilemapElement*>(e);
                const CBackground* b = Background_Get(m->tileset);
                if (!b) continue;
                // No rate, no frame time or a single frame: nothing to animate,
                // and no division by zero.
                if (fps <= 0.0f || b->m_frameTime <= 0 || b->m_framesPerTile <= 1) {
                    m->animationFrame = 0.0f;
                    continue;
                }
                // The frame count per step. Example: fps 60 and m_frameTime 100000 give about
                // 0.1667, one tile frame every 6 steps; fmod wraps into the tile's frame range,
                // and a non-finite result becomes 0.
                const double step = 1000000.0 / (double(fps) * double(b->m_frameTime));
                const double frame = std::fmod(step + double(m->animationFrame), double(b->m_framesPerTile));
                m->animationFrame = std::isfinite(frame) ? float(frame) : 0.0f;
            }
        }
    }
}

void Room_UpdateLayers(CRoom* room) {
    // A null room is ignored.
    if (room) room->UpdateLayers();
}
