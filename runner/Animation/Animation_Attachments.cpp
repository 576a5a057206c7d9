// Attachments by name, attachments made at run time from bitmap sprites, bone
// values through ds_maps, and slot colours.
#include <cmath>
#include <cstdlib>

#include "Animation/Animation_Kit.h"
#include "Animation/Animation_State.h"
#include "Graphics/Graphics_TPE.h"
#include "Graphics/Graphics_Texture.h"
#include "Platform/DebugConsole.h"
#include "Sprite/Sprite_Class.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsList.h"
#include "Support/Support_DsMap.h"

namespace {

// The attachment of that name for the slot: the current skin, the other skins
// in the data's order, then the attachments made at run time.
spAttachment* LookUp(const CSkeletonAnimation* s, int slotIndex, const char* name) {
    const spSkeleton* sk = s->m_skeleton;
    if (sk->skin) {
        if (spAttachment* a = spSkin_getAttachment(sk->skin, slotIndex, name)) return a;
    }
    for (const spSkin* skin : s->m_skeletonData->skins) {
        // The current skin was already searched above.
        if (skin == sk->skin) continue;
        if (spAttachment* a = spSkin_getAttachment(skin, slotIndex, name)) return a;
    }
    // Attachments made at run time are matched by name only, for any slot.
    return s->FindCreatedAttachment(name);
}

// A missing key gives 0 with found set to false, so callers can leave that field as it was.
double ReadReal(const CDsMap* map, const char* key, bool* found) {
    const SDsMapEntry* e = map->Find(key);
    *found = e != nullptr;
    return e ? e->value.ToReal() : 0.0;
}

}  // namespace

// A linear search, so among created attachments with the same name, the earliest one wins.
spAttachment* CSkeletonAnimation::FindCreatedAttachment(const char* name) const {
    if (!name) return nullptr;
    for (int i = 0; i < m_createdCount; ++i)
        if (m_createdAttachments[i]->name == name) return m_createdAttachments[i];
    return nullptr;
}

// An unknown slot changes nothing, and a null name clears the slot. A name that no lookup finds
// leaves the current attachment in place. The third argument is not used.
void CSkeletonAnimation::SetAttachment(const char* slotName, const char* name, bool) {
    spSlot* slot = spSkeleton_findSlot(m_skeleton, slotName);
    if (!slot) return;
    if (!name) {
        spSlot_setAttachment(slot, nullptr);
        return;
    }
    if (spAttachment* a = LookUp(this, slot->data->index, name)) spSlot_setAttachment(slot, a);
}

// Returns an empty string both for an unknown slot and for a slot with nothing attached.
const char* CSkeletonAnimation::GetAttachment(const char* slotName) const {
    const spSlot* slot = spSkeleton_findSlot(m_skeleton, slotName);
    return slot && slot->attachment ? slot->attachment->name.c_str() : "";
}

// Searches every skin, not only the current one, and returns the caller's own name pointer when
// found.
const char* CSkeletonAnimation::FindAttachment(const char* slotName, const char* name) const {
    const int index = spSkeleton_findSlotIndex(m_skeleton, slotName);
    if (index < 0 || !name) return nullptr;
    for (const spSkin* skin : m_skeletonData->skins)
        if (spSkin_getAttachment(skin, index, name)) return name;
    return FindCreatedAttachment(name) ? name : nullptr;
}

// Wraps an existing texture in a private one-page, one-region atlas, so the ordinary loader can
// build a region attachment from it. The atlas is stored at the same index as the attachment,
// because the attachment's region lives in that atlas.
void CSkeletonAnimation::CreateAttachment(const char* name, const char* pageName, int texture, int width, int height, float u, float v,
                                          float u2, float v2, float x, float y, float xscale, float yscale, float rotation,
                                          const spColor& colour) {
    if (!m_skeletonData || !name) return;
    spAtlas* atlas = new spAtlas;
    spAtlasPage* page = spAtlasPage_create(atlas, pageName);
    page->rendererObject = texture;
    if (const STextureEntry* t = GR_Texture_Get(texture)) page->width = t->width, page->height = t->height;
    spAtlasRegion* region = spAtlasRegion_create();
    region->name = name;
    region->width = region->originalWidth = width;
    region->height = region->originalHeight = height;
    region->u = u, region->v = v, region->u2 = u2, region->v2 = v2;
    region->page = page;
    atlas->pages = page;
    atlas->regions = region;
    spAtlasAttachmentLoader* loader = spAtlasAttachmentLoader_create(atlas);
    // The loader ignores the skin it is given.
    spSkin* skin = m_skeletonData->skins.empty() ? nullptr : m_skeletonData->skins[0];
    spAttachment* a = spAttachmentLoader_createAttachment(loader, skin, SP_ATTACHMENT_REGION, name, name);
    // Only the loader is freed here; the atlas has to outlive the attachment.
    spAttachmentLoader_dispose(loader);
    if (!a) {
        spAtlas_dispose(atlas);
        return;
    }
    // originalWidth equals width, so updateOffset scales by xscale and yscale alone.
    a->width = float(width), a->height = float(height);
    a->x = x, a->y = y, a->scaleX = xscale, a->scaleY = yscale, a->rotation = rotation;
    spColor_setFromColor(&a->color, &colour);
    spRegionAttachment_updateOffset(a);
    // Each array is reassigned as soon as its own realloc succeeds, so a failure of the other
    // leaves no stale pointer. The count grows only when both succeed, which keeps the two arrays
    // index-aligned.
    spAttachment** attachments = static_cast<spAttachment**>(realloc(m_createdAttachments, sizeof(spAttachment*) * size_t(m_createdCount + 1)));
    if (attachments) m_createdAttachments = attachments;
    spAtlas** atlases = static_cast<spAtlas**>(realloc(m_createdAtlases, sizeof(spAtlas*) * size_t(m_createdCount + 1)));
    if (atlases) m_createdAtlases = atlases;
    if (!attachments || !atlases) {
        spAttachment_dispose(a);
        spAtlas_dispose(atlas);
        return;
    }
    m_createdAttachments[m_createdCount] = a;
    m_createdAtlases[m_createdCount] = atlas;
    ++m_createdCount;
}

void CSkeletonAnimation::CreateAttachmentFromSprite(const char* name, const CSprite* sprite, int frame, uint32_t colour, float x, float y,
                                                    float xscale, float yscale, float rotation, float alpha) {
    if (!sprite) return;
    const char* spriteName = sprite->m_pName ? sprite->m_pName : "";
    if (sprite->m_kind != SPRITE_BITMAP || sprite->m_frames.empty()) {
        g_pReleaseConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment\n", spriteName);
        return;
    }
    // The frame index is passed through Sprite_WrapIndex with the sprite's frame count before it
    // is used.
    const int index = Sprite_WrapIndex(frame, int(sprite->m_frames.size()));
    const STexturePageEntry* e = TPE_Get(sprite->m_frames[size_t(index)]);
    const STextureEntry* t = e ? GR_Texture_Get(e->tp) : nullptr;
    if (!e || !t) {
        g_pReleaseConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment\n", spriteName);
        return;
    }
    // These are the inverse texture sizes, used to turn pixels into uvs; a size of 0 falls back to
    // 1.
    const float tw = t->width > 0 ? 1.0f / float(t->width) : 1.0f, th = t->height > 0 ? 1.0f / float(t->height) : 1.0f;
    // A cropped frame is only warned about; the attachment is still made.
    if (e->w != e->ow || e->h != e->oh)
        g_pDebugConsole->Output("WARNING: Sprite '%s' is cropped, sprites used by Spine must be uncropped\n", spriteName);
    spColor c;
    // The low byte is red, then green, then blue: 0x0000FF gives red 1. Alpha comes from its own
    // argument.
    spColor_setFromFloats(&c, float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f, float((colour >> 16) & 0xFF) / 255.0f,
                          alpha);
    // The position is shifted by the frame's origin: x=0 with xo=16 places the attachment at -16.
    CreateAttachment(name, spriteName, e->tp, e->w, e->h, float(e->x) * tw, float(e->y) * th, float(e->x + e->w) * tw,
                     float(e->y + e->h) * th, x - float(e->xo), y - float(e->yo), xscale, yscale, rotation, c);
}

// ---- bones ----------------------------------------------------------------------------------------

bool CSkeletonAnimation::GetBoneData(const char* boneName, int mapId) {
    // Reports the bone's setup values, not its current pose. The map is cleared and filled while
    // the ds lock is held, and a root bone gets an empty parent.
    spBone* bone = spSkeleton_findBone(m_skeleton, boneName);
    if (!bone) return false;
    DsMutexLock lock;
    CDsMap* map = DsMap_Get(mapId);
    if (!map) return false;
    const spBoneData* d = bone->data;
    map->Clear();
    map->AddNamed("length", nullptr, d->length);
    map->AddNamed("x", nullptr, d->x);
    map->AddNamed("y", nullptr, d->y);
    map->AddNamed("angle", nullptr, d->rotation);
    map->AddNamed("xscale", nullptr, d->scaleX);
    map->AddNamed("yscale", nullptr, d->scaleY);
    map->AddNamed("parent", d->parent ? d->parent->name.c_str() : "", 0);
    return true;
}

bool CSkeletonAnimation::SetBoneData(const char* boneName, int mapId) {
    spBone* bone = spSkeleton_findBone(m_skeleton, boneName);
    if (!bone) return false;
    DsMutexLock lock;
    const CDsMap* map = DsMap_Get(mapId);
    if (!map) return false;
    // The setup data belongs to the sprite: every skeleton made from it sees this.
    spBoneData* d = bone->data;
    float* fields[] = {&d->length, &d->x, &d->y, &d->rotation, &d->scaleX, &d->scaleY};
    const char* keys[] = {"length", "x", "y", "angle", "xscale", "yscale"};
    for (int i = 0; i < 6; ++i) {
        bool found;
        const double v = ReadReal(map, keys[i], &found);
        if (found) *fields[i] = float(v);
    }
    return true;
}

// Reports the current local pose and the world values. Unlike GetBoneData, parent is added only
// when the bone has one.
bool CSkeletonAnimation::GetBoneState(const char* boneName, int mapId) {
    spBone* bone = spSkeleton_findBone(m_skeleton, boneName);
    if (!bone) return false;
    DsMutexLock lock;
    CDsMap* map = DsMap_Get(mapId);
    if (!map) return false;
    map->Clear();
    map->AddNamed("x", nullptr, bone->x);
    map->AddNamed("y", nullptr, bone->y);
    map->AddNamed("angle", nullptr, bone->rotation);
    map->AddNamed("xscale", nullptr, bone->scaleX);
    map->AddNamed("yscale", nullptr, bone->scaleY);
    map->AddNamed("worldX", nullptr, bone->worldX);
    map->AddNamed("worldY", nullptr, bone->worldY);
    map->AddNamed("worldAngleX", nullptr, spBone_getWorldRotationX(bone));
    map->AddNamed("worldAngleY", nullptr, spBone_getWorldRotationY(bone));
    map->AddNamed("worldScaleX", nullptr, spBone_getWorldScaleX(bone));
    map->AddNamed("worldScaleY", nullptr, spBone_getWorldScaleY(bone));
    map->AddNamed("appliedAngle", nullptr, bone->appliedRotation);
    if (bone->parent) map->AddNamed("parent", bone->parent->data->name.c_str(), 0);
    return true;
}

// Sets the local pose only; keys missing from the map leave their fields as they were, and nothing
// here recomputes the world values.
bool CSkeletonAnimation::SetBoneState(const char* boneName, int mapId) {
    spBone* bone = spSkeleton_findBone(m_skeleton, boneName);
    if (!bone) return false;
    DsMutexLock lock;
    const CDsMap* map = DsMap_Get(mapId);
    if (!map) return false;
    float* fields[] = {&bone->x, &bone->y, &bone->rotation, &bone->scaleX, &bone->scaleY};
    const char* keys[] = {"x", "y", "angle", "xscale", "yscale"};
    for (int i = 0; i < 5; ++i) {
        bool found;
        const double v = ReadReal(map, keys[i], &found);
        if (found) *fields[i] = float(v);
    }
    return true;
}

// ---- slots ----------------------------------------------------------------------------------------

void CSkeletonAnimation::SetSlotColour(const char* slotName, uint32_t colour) {
    // Keeps the slot's alpha. The channels are read from the colour bytes as in
    // CreateAttachmentFromSprite.
    spSlot* slot = spSkeleton_findSlot(m_skeleton, slotName);
    if (!slot) return;
    spColor_setFromFloats(&slot->color, float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                          float((colour >> 16) & 0xFF) / 255.0f, slot->color.a);
}

void CSkeletonAnimation::SetSlotAlpha(const char* slotName, float alpha) {
    spSlot* slot = spSkeleton_findSlot(m_skeleton, slotName);
    if (!slot) return;
    spColor_setFromFloats(&slot->color, slot->color.r, slot->color.g, slot->color.b, alpha);
}

// An unknown slot gives 0xFFFFFFFF, and the alpha byte is always 0xFF. Clamping a copy keeps
// out-of-range channels from wrapping; 0.5 gives 127, since the product is truncated.
uint32_t CSkeletonAnimation::GetSlotColour(const char* slotName) const {
    const spSlot* slot = spSkeleton_findSlot(m_skeleton, slotName);
    if (!slot) return 0xFFFFFFFFu;
    spColor c = slot->color;
    spColor_clamp(&c);
    return uint32_t(c.r * 255) | uint32_t(c.g * 255) << 8 | uint32_t(c.b * 255) << 16 | 0xFF000000u;
}

// An unknown slot reports 1.
float CSkeletonAnimation::GetSlotAlpha(const char* slotName) const {
    const spSlot* slot = spSkeleton_findSlot(m_skeleton, slotName);
    return slot ? slot->color.a : 1.0f;
}

// Adds one ds_map id per slot, in the skeleton's slot order; a slot with no attachment is listed
// as "(none)".
void CSkeletonAnimation::ListSlotData(CDsList* list) const {
    if (!list || !m_skeleton) return;
    for (const spSlot* s : m_skeleton->slots) {
        const char* attachment = s->attachment ? s->attachment->name.c_str() : "(none)";
        const int id = DsMap_CreateFromPairs(3, "name", 0.0, s->data->name.c_str(), "bone", 0.0, s->bone->data->name.c_str(), "attachment", 0.0,
                                             attachment);
        list->Add(SValue::Real(id));
    }
}
