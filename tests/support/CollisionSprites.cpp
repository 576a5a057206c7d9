/*
 * Builds a fixture archive with one 16 x 16 texture page and four sprites that share it, then
 * loads the archive's SPRT chunk into the sprite table. The fixture owns the archive for its whole
 * life and frees the sprite table when it is destroyed.
 */
#include "CollisionSprites.h"

#include <vector>

#include "ArchiveFixture.h"
#include "ArchiveWriter.h"
#include "Code/Code_String.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Sprite/Sprite_Main.h"

using namespace vntools;

CCollisionSprites::CCollisionSprites() {
    ArchiveWriter w;
    const int page = w.AddTexturePage(STexturePageEntry{0, 0, 16, 16, 0, 0, 16, 16, 16, 16, 0});
    SpriteDef s;
    s.xOrigin = s.yOrigin = 8;
    s.name = "sprBox";
    s.collisionKind = 0;
    s.frames = {page};
    w.AddSprite(s);
    s.name = "sprHalf";
    s.collisionKind = 1;
    // The mask is row-major with 16 bytes per row, so the loop marks columns 0-7 of every row; for
    // example, row 1 sets bytes 16-23.
    std::vector<uint8_t> half(256, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) half[size_t(y * 16 + x)] = 1;
    s.masks = {half};
    w.AddSprite(s);
    s.name = "sprRotated";
    s.collisionKind = 2;
    // The same definition is reused for each sprite, so the mask is cleared to keep sprRotated
    // from inheriting sprHalf's.
    s.masks.clear();
    w.AddSprite(s);
    s.name = "sprAnimated";
    s.collisionKind = 1;
    s.frames = {page, page};
    s.masks = {std::vector<uint8_t>(256, 1), std::vector<uint8_t>(256, 1)};
    w.AddSprite(s);
    m_archive = std::make_unique<FixtureArchive>(w);
    Sprite_Init();
    Sprite_Load(m_archive->Chunk("SPRT"));
}

CCollisionSprites::~CCollisionSprites() { Sprite_Free(); }

int32_t CollisionObject(int32_t sprite) {
    const int32_t index = Object_Add();
    Object_Get(index)->spriteIndex = sprite;
    return index;
}
