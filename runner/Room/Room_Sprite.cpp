#include "Room/Room_Sprite.h"

#include <cmath>

#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_View.h"
#include "Graphics/Graphics_Texture.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

namespace {

const CSprite* FramedSprite(int32_t sprite) {
    const CSprite* s = Sprite_Exists(sprite) ? Sprite_Get(sprite) : nullptr;
    return s && s->m_numFrames > 0 ? s : nullptr;
}

TextureRef Frame(const CSprite* s, float subimage) {
    return s->GetTexture(Sprite_WrapIndex(int(std::floor(subimage)), s->m_numFrames));
}

}  // namespace

bool Room_SpriteExists(int32_t sprite) { return Sprite_Exists(sprite); }

void Room_DrawSprite(int32_t sprite, float subimage, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                     float alpha) {
    const CSprite* s = FramedSprite(sprite);
    if (!s) return;
    const TextureRef t = Frame(s, subimage);
    const float xo = float(s->m_xOrigin), yo = float(s->m_yOrigin);
    if (t.IsEntry()) GR_TPE_Draw(t.entry, colour, xo, yo, x, y, xscale, yscale, angle, alpha);
    else if (t.texture >= 0) GR_Texture_Draw(t.texture, colour, xo, yo, x, y, xscale, yscale, angle, alpha);
}

void Room_DrawSpritePart(int32_t sprite, float left, float top, float width, float height, float x, float y, float xscale, float yscale,
                         uint32_t colour, float alpha) {
    const CSprite* s = FramedSprite(sprite);
    if (!s) return;
    const TextureRef t = s->GetTexture(0);
    if (t.IsEntry()) GR_TPE_DrawPart(t.entry, colour, left, top, width, height, x, y, xscale, yscale, 0.0f, alpha);
    else if (t.texture >= 0) GR_Texture_DrawPart(t.texture, colour, left, top, width, height, x, y, xscale, yscale, 0.0f, alpha);
}

void Room_DrawSpriteTiled(int32_t sprite, float subimage, bool htiled, bool vtiled, float x, float y, float xscale, float yscale,
                          float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour, float alpha) {
    const CSprite* s = FramedSprite(sprite);
    if (!s) return;
    const TextureRef t = Frame(s, subimage);
    if (t.IsEntry())
        GR_TPE_DrawTiled(t.entry, htiled, vtiled, colour, 0.0f, 0.0f, x, y, xscale, yscale, areaLeft, areaTop, areaWidth, areaHeight, alpha);
    else if (t.texture >= 0)
        GR_Texture_DrawTiled(t.texture, htiled, vtiled, colour, 0.0f, 0.0f, x, y, xscale, yscale, areaLeft, areaTop, areaWidth, areaHeight,
                             alpha);
}
