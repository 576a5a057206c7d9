// The skeleton built-ins: each reads its arguments, calls the skeleton
// area's operation (runner/Animation) and writes its result. Most work on the
// calling instance's skeleton state and keep their preset result without one.
#include <cmath>
#include <cstdio>
#include <vector>

#include "Animation/Animation_Kit.h"
#include "Animation/Animation_SpriteData.h"
#include "Animation/Animation_State.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Function/Function_Graphics.h"
#include "Function/Function_Texture.h"
#include "Object/Object_Instance.h"
#include "Platform/DebugConsole.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsList.h"

// Process-wide flag shared by the two blend-mode built-ins at the end of this file:
// draw_enable_skeleton_blendmodes writes it and draw_get_enable_skeleton_blendmodes reports it as
// 1 or 0.
extern bool g_SkeletonBlendModesEnabled;

namespace {

// Yields null for a null caller as well as for one without skeleton state, so the single null test
// in each built-in covers both cases before self is dereferenced.
CSkeletonAnimation* StateOf(CInstance* self) { return self ? self->GetSkeletonAnimation() : nullptr; }

// Returns the sprite only when it exists, is of kind SPRITE_SKELETON and carries skeleton data, so
// every caller may use m_skeleton directly once the result is non-null.
CSprite* SkeletonSprite(int index) {
    CSprite* s = Sprite_Get(index);
    return s && s->m_kind == SPRITE_SKELETON && s->m_skeleton ? s : nullptr;
}

// A list that names a live list, else the non-fatal bad-index error.
CDsList* ListOrReport(int id) {
    // The error raised for a bad id is non-fatal, so callers just return and keep whatever result
    // they preset.
    CDsList* list = DsList_Get(id);
    if (!list) Ds_ReportBadIndex();
    return list;
}

void Real(SValue& result, double v) { result.SetReal(v); }

// ---- animations and tracks ---------------------------------------------------------------------

void F_AnimationSet(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    // Preset 0 means "no skeleton state"; 1 is written only after the animation is set and
    // playback is rewound.
    Real(result, 0);
    CSkeletonAnimation* s = StateOf(self);
    if (!s) return;
    // Setting the animation alone leaves the old position, so the instance's image index and track
    // 0's frame are both zeroed to start the new animation from its first frame.
    s->SetAnimation(KLGS(args, 0));
    self->imageIndex = 0;
    s->SetTrackFrame(0, 0);
    Real(result, 1);
}

void F_AnimationSetExt(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    // Unlike skeleton_animation_set, the failure value here is -1.
    Real(result, -1);
    CSkeletonAnimation* s = StateOf(self);
    if (!s) return;
    const int track = KLGI32(args, 1);
    s->SetTrackAnimation(KLGS(args, 0), track);
    // Only track 0 drives the instance's image index, so other tracks change their animation
    // without moving the instance's frame.
    if (track == 0) {
        self->imageIndex = 0;
        s->SetTrackFrame(0, 0);
    }
    Real(result, 1);
}

void F_AnimationGet(SValue& result, CInstance* self, CInstance*, int argc, SValue* args) {
    result.SetString("");
    CSkeletonAnimation* s = StateOf(self);
    if (!s) return;
    // With no argument this reads track 0. The same body serves skeleton_animation_get with 0
    // arguments and skeleton_animation_get_ext with 1, where the argument picks the track.
    result.SetString(s->GetAnimationName(argc >= 1 ? KLGI32(args, 0) : 0));
}

void F_AnimationMix(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    Real(result, -1);
    CSkeletonAnimation* s = StateOf(self);
    if (!s) return;
    // Arguments are the two animation names and the mix value; the result becomes 1 once state
    // exists, whatever SetMix does with unknown names.
    s->SetMix(KLGS(args, 0), KLGS(args, 1), KLGF(args, 2));
    Real(result, 1);
}

void F_AnimationGetDuration(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    Real(result, 0);
    if (CSkeletonAnimation* s = StateOf(self)) Real(result, s->GetAnimationDuration(KLGS(args, 0)));
}

void F_AnimationGetFrames(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    Real(result, 0);
    if (CSkeletonAnimation* s = StateOf(self)) Real(result, s->GetAnimationFrames(KLGS(args, 0)));
}

void F_AnimationClear(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    Real(result, 0);
    // The result stays 0 whether or not the track is cleared.
    if (CSkeletonAnimation* s = StateOf(self)) s->ClearTrack(KLGI32(args, 0));
}

void F_AnimationGetFrame(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    Real(result, -1);
    // The -1 preset remains only when the caller has no skeleton state; otherwise the track's
    // frame is returned.
    if (CSkeletonAnimation* s = StateOf(self)) Real(result, s->GetTrackFrame(KLGI32(args, 0)));
}

void F_AnimationSetFrame(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    Real(result, 0);
    // The first argument picks the track and the second gives the frame; the result stays 0 either
    // way.
    if (CSkeletonAnimation* s = StateOf(self)) s->SetTrackFrame(KLGI32(args, 0), KLGF(args, 1));
}

// ---- skins and attachments ---------------------------------------------------------------------

void F_SkinSet(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    Real(result, -1);
    CSkeletonAnimation* s = StateOf(self);
    if (!s) return;
    s->SetSkin(KLGS(args, 0));
    Real(result, 1);
}

void F_SkinGet(SValue& result, CInstance* self, CInstance*, int, SValue*) {
    result.SetString("");
    if (CSkeletonAnimation* s = StateOf(self)) result.SetString(s->GetSkinName());
}

void F_AttachmentSet(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    Real(result, -1);
    CSkeletonAnimation* s = StateOf(self);
    if (!s) return;
    const char* slot = KLGS(args, 0);
    const char* name = nullptr;
    // A string second argument names an existing attachment directly. Any other value is taken as
    // a sprite index, and if no sprite has that index, name stays null when it reaches
    // SetAttachment.
    if (args[1].Kind() == VALUE_STRING) {
        name = KLGS(args, 1);
    } else if (const CSprite* sprite = Sprite_Get(KLGI32(args, 1))) {
        name = sprite->m_pName ? sprite->m_pName : "";
        // The sprite's attachment is made once and found by name afterwards.
        if (!s->FindAttachment(slot, name))
            s->CreateAttachmentFromSprite(name, sprite, 0, 0xFFFFFF, float(sprite->m_xOrigin), float(sprite->m_yOrigin), 1, 1, 0, 1);
    }
    // Applied in every branch, including the sprite branch after its attachment has been created
    // or found.
    s->SetAttachment(slot, name);
    Real(result, 1);
}

void F_AttachmentGet(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    result.SetString("");
    if (CSkeletonAnimation* s = StateOf(self)) result.SetString(s->GetAttachment(KLGS(args, 0)));
}

// Argument layout: 0 attachment name, 1 sprite index, 2 frame, 3 to 7 five floats passed through
// in order. The colour and alpha come from the wrapper: white and 1 for
// skeleton_attachment_create, or arguments 8 and 9 for the colour variant.
void CreateAttachment(SValue& result, CInstance* self, SValue* args, uint32_t colour, float alpha) {
    Real(result, -1);
    CSkeletonAnimation* s = StateOf(self);
    if (!s) return;
    const CSprite* sprite = Sprite_Get(KLGI32(args, 1));
    const int frame = KLGI32(args, 2);
    // A missing sprite or a negative frame fails quietly with -1; only a non-bitmap sprite prints
    // a message.
    if (!sprite || frame < 0) return;
    if (sprite->m_kind != SPRITE_BITMAP) {
        g_pReleaseConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment (must be a bitmap)\n",
                                  sprite->m_pName ? sprite->m_pName : "");
        return;
    }
    s->CreateAttachmentFromSprite(KLGS(args, 0), sprite, frame, colour, KLGF(args, 3), KLGF(args, 4), KLGF(args, 5), KLGF(args, 6),
                                  KLGF(args, 7), alpha);
    Real(result, 1);
}

// A fixed colour of 0xFFFFFF and alpha 1, so the eight-argument form needs no colour arguments.
void F_AttachmentCreate(SValue& result, CInstance* self, CInstance*, int, SValue* args) { CreateAttachment(result, self, args, 0xFFFFFF, 1); }
void F_AttachmentCreateColour(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    // The same eight arguments as skeleton_attachment_create, plus the colour at index 8 and the
    // alpha at index 9.
    CreateAttachment(result, self, args, KLGU32(args, 8), KLGF(args, 9));
}

void F_CollisionDrawSet(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    Real(result, -1);
    CSkeletonAnimation* s = StateOf(self);
    if (!s) return;
    // Stored on the instance's skeleton state and left for that state's drawing to read; the
    // built-in reports 1 as soon as the flag is stored.
    s->m_drawCollision = KLGB(args, 0);
    Real(result, 1);
}

// ---- bones and slots -----------------------------------------------------------------------------

template <bool (CSkeletonAnimation::*Operation)(const char*, int)>
void F_BoneMap(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    // One body serves the four bone built-ins: the member operation gets the bone name and the
    // second argument, and its bool result becomes 1 or 0. The -1 preset remains only without
    // skeleton state.
    Real(result, -1);
    CSkeletonAnimation* s = StateOf(self);
    if (!s) return;
    Real(result, (s->*Operation)(KLGS(args, 0), KLGI32(args, 1)) ? 1 : 0);
}

void F_SlotColourSet(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    Real(result, -1);
    CSkeletonAnimation* s = StateOf(self);
    // Colour and alpha are separate calls on the same slot; colour goes first, then alpha from the
    // third argument.
    if (!s) return;
    const char* slot = KLGS(args, 0);
    s->SetSlotColour(slot, KLGU32(args, 1));
    s->SetSlotAlpha(slot, KLGF(args, 2));
    Real(result, 1);
}

void F_SlotColourGet(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    Real(result, -1);
    // The colour is widened to double so it can be returned as a number.
    if (CSkeletonAnimation* s = StateOf(self)) Real(result, double(s->GetSlotColour(KLGS(args, 0))));
}

void F_SlotAlphaGet(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    Real(result, -1);
    if (CSkeletonAnimation* s = StateOf(self)) Real(result, s->GetSlotAlpha(KLGS(args, 0)));
}

void F_SlotDataInstance(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    Real(result, -1);
    CSkeletonAnimation* s = StateOf(self);
    if (!s) return;
    // The skeleton state is checked before the list, so a caller without state returns -1 without
    // reporting a bad list id.
    CDsList* list = ListOrReport(KLGI32(args, 0));
    if (!list) return;
    s->ListSlotData(list);
    Real(result, 1);
}

// ---- bounds ------------------------------------------------------------------------------------

void F_GetMinMax(SValue& result, CInstance* self, CInstance*, int, SValue*) {
    // Starts at zero so that a missing state or a false result from GetMinMax still yields a
    // four-number array.
    float v[4] = {0, 0, 0, 0};
    CSkeletonAnimation* s = StateOf(self);
    // Filled in GetMinMax's own output order, and any failure resets all four values so no partial
    // result leaks out.
    if (!s || !s->GetMinMax(&v[0], &v[1], &v[2], &v[3])) v[0] = v[1] = v[2] = v[3] = 0;
    const double numbers[4] = {v[0], v[1], v[2], v[3]};
    Graphics_MakeMixedArray(result, 4, numbers, nullptr);
}

void F_GetNumBounds(SValue& result, CInstance* self, CInstance*, int, SValue*) {
    Real(result, 0);
    if (CSkeletonAnimation* s = StateOf(self)) Real(result, s->GetBoundsCount());
}

void F_GetBounds(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    CSkeletonAnimation* s = StateOf(self);
    const int index = KLGI32(args, 0);
    const char* name = nullptr;
    int count = 0;
    if (s && s->GetBounds(index, &name, &count, nullptr, 0)) {
        // The first GetBounds call only asks for the name and vertex count. This call fills a
        // buffer of count*2 floats, one x and y per vertex.
        std::vector<float> vertices(size_t(count) * 2);
        s->GetBounds(index, &name, &count, vertices.data(), int(vertices.size()));
        // The result array holds [count, name, vertices...]. For count 3 it has 8 entries: slot 0
        // is 3, slot 1 takes the name through the parallel texts array, and slots 2 to 7 take the
        // six coordinates.
        std::vector<double> numbers(size_t(count) * 2 + 2, 0.0);
        std::vector<const char*> texts(numbers.size(), nullptr);
        numbers[0] = count;
        texts[1] = name;
        for (size_t i = 0; i < vertices.size(); ++i) numbers[i + 2] = vertices[i];
        Graphics_MakeMixedArray(result, int(numbers.size()), numbers.data(), texts.data());
        return;
    }
    // An unknown index or a missing state gives the two-entry form [0, ""].
    const double numbers[2] = {0, 0};
    const char* texts[2] = {nullptr, ""};
    Graphics_MakeMixedArray(result, 2, numbers, texts);
}

void F_FindSlot(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    // Stays undefined whatever happens; the matching slots are delivered through the list given as
    // the third argument.
    result.SetUndefined();
    CSkeletonAnimation* s = StateOf(self);
    if (!s) return;
    CDsList* list = ListOrReport(KLGI32(args, 2));
    if (!list) return;
    CSprite* sprite = SkeletonSprite(self->spriteIndex);
    if (!sprite) return;
    float frame = self->GetImageIndex();
    const float count = s->GetTrackFrameCount(sprite, 0);
    // Wraps the image index into the track's frame range. For frame 7.5 and count 5, floor(1.5)=1
    // gives 2.5; for frame -1 and count 5, floor(-0.2)=-1 gives 4. A non-finite frame or a count
    // of 0 or less passes through unchanged.
    if (count > 0 && std::isfinite(frame)) frame -= std::floor(frame / count) * count;
    // The search point comes from the first two arguments, while the instance's position, scale
    // and angle place the skeleton.
    sprite->m_skeleton->FindSlotsAt(self, list, frame, self->x, self->y, self->imageXScale, self->imageYScale, self->imageAngle, KLGF(args, 0),
                                    KLGF(args, 1));
}

// ---- sprite functions ----------------------------------------------------------------------------

const char* OptionalText(const SValue& v) { return v.Kind() == VALUE_STRING ? KLGS(&v, 0) : nullptr; }

void F_DrawSkeleton(SValue& result, CInstance* self, CInstance*, int, SValue* args) {
    Real(result, -1);
    const int index = KLGI32(args, 0);
    CSprite* sprite = SkeletonSprite(index);
    if (!sprite) return;
    // The caller's own state keeps the animation and skin only when it shows this sprite.
    CInstance* owner = self && self->spriteIndex == index ? self : nullptr;
    // Argument layout: 0 sprite, 1 animation and 2 skin (each null unless it is a string), 3 frame
    // (read as an integer then passed as float), 4 to 8 five floats, 9 colour, 10 a final float.
    // The result stays -1 even after drawing.
    sprite->m_skeleton->DrawWithAnimation(OptionalText(args[1]), OptionalText(args[2]), KLGU32(args, 9), owner, float(KLGI32(args, 3)),
                                          KLGF(args, 4), KLGF(args, 5), KLGF(args, 6), KLGF(args, 7), KLGF(args, 8), KLGF(args, 10));
}

void F_DrawSkeletonTime(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    Real(result, -1);
    CSprite* sprite = SkeletonSprite(KLGI32(args, 0));
    if (!sprite) return;
    // The same argument layout as draw_skeleton, except that argument 3 is passed as a float, and
    // no instance state is involved.
    sprite->m_skeleton->DrawAtTime(OptionalText(args[1]), OptionalText(args[2]), KLGU32(args, 9), KLGF(args, 3), KLGF(args, 4), KLGF(args, 5),
                                   KLGF(args, 6), KLGF(args, 7), KLGF(args, 8), KLGF(args, 10));
}

void F_DrawSkeletonInstance(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    Real(result, -1);
    const int id = KLGI32(args, 0);
    // A negative id is never looked up, so it reaches the "could not find" message directly.
    CInstance* instance = id >= 0 ? Instance_IdMap.Find(id) : nullptr;
    if (!instance) {
        g_pDebugConsole->Output("skeleton_draw_instance: could not find specified instance %d\n", id);
        return;
    }
    CSkeletonAnimation* s = instance->GetSkeletonAnimation();
    if (!s) {
        g_pDebugConsole->Output("skeleton_draw_instance: specified instance %d does not have skeleton data\n", id);
        return;
    }
    // The state belongs to the instance, but the skeleton data comes from the instance's current
    // sprite, so a non-skeleton sprite ends the call without a message.
    CSprite* sprite = SkeletonSprite(instance->spriteIndex);
    if (!sprite) return;
    sprite->m_skeleton->DrawInstanceCopy(s, OptionalText(args[1]), OptionalText(args[2]), KLGU32(args, 9), KLGF(args, 3), KLGF(args, 4),
                                         KLGF(args, 5), KLGF(args, 6), KLGF(args, 7), KLGF(args, 8), KLGF(args, 10));
}

void F_DrawSkeletonCollision(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    Real(result, -1);
    CSprite* sprite = SkeletonSprite(KLGI32(args, 0));
    if (!sprite) return;
    KLGU32(args, 8);  // the colour is read; the lines take the draw colour
    // The collision shapes come from the named animation, and the sprite is passed along with six
    // float arguments.
    sprite->m_skeleton->DrawCollisionForAnimation(OptionalText(args[1]), sprite, KLGF(args, 2), KLGF(args, 3), KLGF(args, 4), KLGF(args, 5),
                                                  KLGF(args, 6), KLGF(args, 7));
}

// One body serves the sprite-level list built-ins: argument 0 must be a skeleton sprite and
// argument 1 a live list. On success the result becomes the caller's done value.
template <void (CSkeletonSpriteData::*List)(CDsList*) const>
void NameList(SValue& result, SValue* args, const char* error, double done) {
    Real(result, -1);
    CSprite* sprite = SkeletonSprite(KLGI32(args, 0));
    if (!sprite) {
        // A non-skeleton sprite reports through the script error path with the false flag, while a
        // bad list id goes through ListOrReport's non-fatal error.
        Code_Error_Report(error, false);
        return;
    }
    CDsList* list = ListOrReport(KLGI32(args, 1));
    if (!list) return;
    (sprite->m_skeleton->*List)(list);
    Real(result, done);
}

void F_AnimationList(SValue& r, CInstance*, CInstance*, int, SValue* a) {
    // Passes -1 as the done value, as do the skin, bone and slot lists, so their result is -1
    // whether or not the list was filled.
    NameList<&CSkeletonSpriteData::ListAnimations>(r, a, "skeleton_animation_list: Sprite is not a Skeleton", -1);
}
void F_SkinList(SValue& r, CInstance*, CInstance*, int, SValue* a) {
    NameList<&CSkeletonSpriteData::ListSkins>(r, a, "skeleton_skin_list: Sprite is not a Skeleton", -1);
}
void F_BoneList(SValue& r, CInstance*, CInstance*, int, SValue* a) {
    NameList<&CSkeletonSpriteData::ListBones>(r, a, "skeleton_bone_list: Sprite is not a Skeleton", -1);
}
void F_SlotList(SValue& r, CInstance*, CInstance*, int, SValue* a) {
    NameList<&CSkeletonSpriteData::ListSlots>(r, a, "skeleton_slot_list: Sprite is not a Skeleton", -1);
}
void F_SlotData(SValue& r, CInstance*, CInstance*, int, SValue* a) {
    // The only list built-in whose done value, 1, differs from its failure value.
    NameList<&CSkeletonSpriteData::ListSlotData>(r, a, "skeleton_slot_map: Sprite is not a Skeleton", 1);
}

void F_EnableBlendModes(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    Real(result, -1);
    // Takes effect for every skeleton drawn after this call, since the flag is not tied to any
    // instance; the result stays -1.
    g_SkeletonBlendModesEnabled = KLGB(args, 0);
}

void F_GetEnableBlendModes(SValue& result, CInstance*, CInstance*, int, SValue*) { Real(result, g_SkeletonBlendModesEnabled ? 1 : 0); }

}  // namespace

// Registers each built-in under its script name with its argument count. The colour and color
// spellings share one function, and skeleton_animation_get and skeleton_animation_get_ext share
// F_AnimationGet, which tells them apart by argc.
void Skeleton_RegisterFunctions() {
    Code_RegisterBuiltin("skeleton_animation_set", F_AnimationSet, 1);
    Code_RegisterBuiltin("skeleton_animation_set_ext", F_AnimationSetExt, 2);
    Code_RegisterBuiltin("skeleton_animation_get", F_AnimationGet, 0);
    Code_RegisterBuiltin("skeleton_animation_get_ext", F_AnimationGet, 1);
    Code_RegisterBuiltin("skeleton_animation_mix", F_AnimationMix, 3);
    Code_RegisterBuiltin("skeleton_animation_get_duration", F_AnimationGetDuration, 1);
    Code_RegisterBuiltin("skeleton_animation_get_frames", F_AnimationGetFrames, 1);
    Code_RegisterBuiltin("skeleton_animation_clear", F_AnimationClear, 1);
    Code_RegisterBuiltin("skeleton_animation_get_frame", F_AnimationGetFrame, 1);
    Code_RegisterBuiltin("skeleton_animation_set_frame", F_AnimationSetFrame, 2);
    Code_RegisterBuiltin("skeleton_skin_set", F_SkinSet, 2);
    Code_RegisterBuiltin("skeleton_skin_get", F_SkinGet, 2);
    Code_RegisterBuiltin("skeleton_attachment_set", F_AttachmentSet, 2);
    Code_RegisterBuiltin("skeleton_attachment_get", F_AttachmentGet, 2);
    Code_RegisterBuiltin("skeleton_attachment_create", F_AttachmentCreate, 8);
    Code_RegisterBuiltin("skeleton_attachment_create_colour", F_AttachmentCreateColour, 10);
    Code_RegisterBuiltin("skeleton_attachment_create_color", F_AttachmentCreateColour, 10);
    Code_RegisterBuiltin("skeleton_collision_draw_set", F_CollisionDrawSet, 1);
    // The four bone entries differ only in the CSkeletonAnimation member each F_BoneMap instance
    // calls.
    Code_RegisterBuiltin("skeleton_bone_data_get", F_BoneMap<&CSkeletonAnimation::GetBoneData>, 2);
    Code_RegisterBuiltin("skeleton_bone_data_set", F_BoneMap<&CSkeletonAnimation::SetBoneData>, 2);
    Code_RegisterBuiltin("skeleton_bone_state_get", F_BoneMap<&CSkeletonAnimation::GetBoneState>, 2);
    Code_RegisterBuiltin("skeleton_bone_state_set", F_BoneMap<&CSkeletonAnimation::SetBoneState>, 2);
    Code_RegisterBuiltin("skeleton_slot_colour_set", F_SlotColourSet, 3);
    Code_RegisterBuiltin("skeleton_slot_color_set", F_SlotColourSet, 3);
    Code_RegisterBuiltin("skeleton_slot_colour_get", F_SlotColourGet, 1);
    Code_RegisterBuiltin("skeleton_slot_color_get", F_SlotColourGet, 1);
    Code_RegisterBuiltin("skeleton_slot_alpha_get", F_SlotAlphaGet, 1);
    Code_RegisterBuiltin("skeleton_slot_data_instance", F_SlotDataInstance, 1);
    Code_RegisterBuiltin("skeleton_get_minmax", F_GetMinMax, 0);
    Code_RegisterBuiltin("skeleton_get_num_bounds", F_GetNumBounds, 0);
    Code_RegisterBuiltin("skeleton_get_bounds", F_GetBounds, 1);
    Code_RegisterBuiltin("skeleton_find_slot", F_FindSlot, 3);
    // The four draw entries take 11 arguments each except the collision form, which takes 9.
    Code_RegisterBuiltin("draw_skeleton", F_DrawSkeleton, 11);
    Code_RegisterBuiltin("draw_skeleton_time", F_DrawSkeletonTime, 11);
    Code_RegisterBuiltin("draw_skeleton_instance", F_DrawSkeletonInstance, 11);
    Code_RegisterBuiltin("draw_skeleton_collision", F_DrawSkeletonCollision, 9);
    Code_RegisterBuiltin("skeleton_animation_list", F_AnimationList, 2);
    Code_RegisterBuiltin("skeleton_skin_list", F_SkinList, 2);
    Code_RegisterBuiltin("skeleton_bone_list", F_BoneList, 2);
    Code_RegisterBuiltin("skeleton_slot_list", F_SlotList, 2);
    // Listed with the name lists because it shares NameList; it differs only in reporting 1 on
    // success.
    Code_RegisterBuiltin("skeleton_slot_data", F_SlotData, 2);
    Code_RegisterBuiltin("draw_enable_skeleton_blendmodes", F_EnableBlendModes, 1);
    Code_RegisterBuiltin("draw_get_enable_skeleton_blendmodes", F_GetEnableBlendModes, 0);
}
