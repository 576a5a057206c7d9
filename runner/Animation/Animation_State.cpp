// The animation state of one skeleton: image frames to animation seconds,
// tracks, mixes, skins, copies, the animation events and the instance hooks.
#include "Animation/Animation_State.h"

#include <cmath>
#include <cstdlib>

#include "Animation/Animation_Kit.h"
#include "Animation/Animation_SpriteData.h"
#include "Devize/Devize_Header.h"
#include "IO/IO_Main.h"
#include "Object/Object_Event.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Physics.h"
#include "Platform/DebugConsole.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_State.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsMap.h"

// The instance that animation events go to; while it is null, events reported by the animation
// state are dropped.
CInstance* g_CurrentSkeletonInstance = nullptr;

namespace {

// The event type and the two sub-numbers passed to PerformInstanceEvent: 58 runs on each
// UpdateToFrame call given an instance, 59 for each animation event the state reports.
constexpr int kOtherEvent = 7;
constexpr int kAnimationUpdate = 58;
constexpr int kAnimationEvent = 59;

// A frame position wrapped into [0, count); a count of 0 or less leaves it.
float WrapFrames(float position, float count) {
    if (!(count > 0)) return position;
    const float r = position - std::floor(position / count) * count;
    return r >= count ? 0.0f : r;
}

// Falls back to 30 when no room is current.
float RoomRate() { return Room_Current ? float(Room_Current->m_speed) : 30.0f; }

// Hands one event to the current instance as event data: a map of five entries (name, track,
// integer, float, string), whose string is the event's own when it has one and otherwise its
// data's default. IO_EventData names the map only while the event runs; afterwards the map is
// destroyed under the data-structure lock and IO_EventData goes back to -1.
void Skeleton_PostAnimationEvent(int track, int, spEvent* event) {
    if (!event || !event->data || !g_CurrentSkeletonInstance) return;
    const char* text = event->hasString ? event->stringValue.c_str() : event->data->stringValue.c_str();
    const int id = DsMap_CreateFromPairs(5, "name", 0.0, event->data->name.c_str(), "track", double(track), nullptr, "integer",
                                         double(event->intValue), nullptr, "float", double(event->floatValue), nullptr, "string", 0.0, text);
    IO_EventData = id;
    CInstance* instance = g_CurrentSkeletonInstance;
    PerformInstanceEvent(instance, instance, kOtherEvent, kAnimationEvent);
    if (id >= 0) {
        DsMutexLock lock;
        DsMap_Destroy(id);
    }
    IO_EventData = -1;
}

// Only SP_ANIMATION_EVENT notifications that carry an event reach the instance; a missing entry
// reports track 0.
void Skeleton_AnimationStateListener(spAnimationState*, spEventType type, spTrackEntry* entry, spEvent* event) {
    if (type != SP_ANIMATION_EVENT || !event) return;
    Skeleton_PostAnimationEvent(entry ? entry->trackIndex : 0, type, event);
}

}  // namespace

// Older archives time skeletons by the room speed; generation 2 uses the sprite's own speed unless
// its speed type is 1 or there is no sprite, and then the game timer's frames per second.
float Skeleton_RealRate(const CSprite* sprite) {
    if (!g_ArchiveGeneration2) return RoomRate();
    if (sprite && sprite->m_speedType != 1) return sprite->m_speed;
    return float(Run_GameSpeed.timer.GetFPS());
}

// The same choice as Skeleton_RealRate without the per-sprite speed, truncated to int.
int Skeleton_IntegerRate() {
    if (!g_ArchiveGeneration2) return int(RoomRate());
    return int(Run_GameSpeed.timer.GetFPS());
}

// Without skeleton data every pointer stays null, and the methods below return early or do
// nothing.
CSkeletonAnimation::CSkeletonAnimation(const CSkeletonSpriteData* sprite) {
    if (sprite && sprite->GetSkeletonData()) Init(sprite->GetSkeletonData());
}

// State data is disposed together with the state, and bounds together with the skeleton. Created
// atlases and attachments pair up by index, m_createdCount of each; both arrays are released with
// free.
CSkeletonAnimation::~CSkeletonAnimation() {
    if (m_state) {
        spAnimationState_dispose(m_state);
        spAnimationStateData_dispose(m_stateData);
    }
    if (m_skeleton) {
        spSkeletonBounds_dispose(m_bounds);
        spSkeleton_dispose(m_skeleton);
    }
    // Created atlases share the sprites' textures: the release switch stays off.
    for (int i = 0; i < m_createdCount; ++i) {
        spAtlas_dispose(m_createdAtlases[i]);
        spAttachment_dispose(m_createdAttachments[i]);
    }
    free(m_createdAttachments);
    free(m_createdAtlases);
}

// While an UpdateToFrame is running (m_busy > 0), only marks the state; that update deletes it
// once its count drops to 0.
void CSkeletonAnimation::Delete(CSkeletonAnimation* state) {
    if (!state) return;
    if (state->m_busy > 0) {
        state->m_deletePending = true;
        return;
    }
    delete state;
}

// Resetting m_lastFrame makes the next UpdateToFrame step from frame 0 of the new animation;
// m_currentAnimation holds the duration that scales frame steps into seconds. Track 0 is always
// set to loop.
void CSkeletonAnimation::SetTrack0(spAnimation* animation) {
    m_lastFrame = 0;
    m_currentAnimation = animation;
    spAnimationState_setAnimation(m_state, 0, animation, 1);
}

// Each early return leaves the later members null. The root bone's setup scale becomes the base
// that instance scales multiply. The first animation goes on track 0, then the default skin, and
// slots are reset so the skin's attachments show.
void CSkeletonAnimation::Init(spSkeletonData* data) {
    m_skeletonData = data;
    m_skeleton = spSkeleton_create(data);
    if (!m_skeleton) return;
    m_baseScaleX = m_skeleton->root()->scaleX;
    m_baseScaleY = m_skeleton->root()->scaleY;
    m_stateData = spAnimationStateData_create(data);
    if (!m_stateData) return;
    m_state = spAnimationState_create(m_stateData);
    if (!m_state) return;
    m_state->rendererObject = this;
    m_state->listener = Skeleton_AnimationStateListener;
    if (!data->animations.empty()) SetTrack0(data->animations[0]);
    if (data->defaultSkin) spSkeleton_setSkinByName(m_skeleton, data->defaultSkin->name.c_str());
    spSkeleton_setSlotsToSetupPose(m_skeleton);
    m_bounds = spSkeletonBounds_create();
}

bool CSkeletonAnimation::UpdateToFrame(CInstance* instance, const CSprite* sprite, float f, float x, float y, float xscale, float yscale,
                                       float angle) {
    if (!m_skeleton) return true;
    // m_busy holds off deletion while scripts run inside this call.
    ++m_busy;
    // The flip goes into the sign of the skeleton's scale and the size into the root bone's scale;
    // the angle is stored negated. Example: base 1 and xscale -2 give skeleton scaleX -1 and root
    // scaleX 2.
    const float sx = m_baseScaleX * xscale, sy = m_baseScaleY * yscale;
    const float signX = sx < 0 ? -1.0f : 1.0f, signY = sy < 0 ? -1.0f : 1.0f;
    spBone* root = m_skeleton->root();
    const bool same = !m_forceUpdate && f == m_lastFrame && m_skeleton->x == x && m_skeleton->y == y && root->scaleX == std::fabs(sx) &&
                      root->scaleY == std::fabs(sy) && m_skeleton->scaleX == signX && m_skeleton->scaleY == signY && root->rotation == -angle;
    // Nothing changed and nothing forced: the animation is not advanced, but with an instance
    // event 58 still runs and the world transform and bounds are rebuilt so its bone changes take
    // effect. Without an instance nothing happens.
    if (same) {
        if (instance) {
            PerformInstanceEvent(instance, instance, kOtherEvent, kAnimationUpdate);
            spSkeleton_updateWorldTransform(m_skeleton);
            spSkeletonBounds_update(m_bounds, m_skeleton, 1);
        }
    } else {
        if (instance && !sprite) sprite = Sprite_Get(instance->spriteIndex);
        spTrackEntry* entry = spAnimationState_getCurrent(m_state, 0);
        if (entry && m_currentAnimation) {
            const float r = Skeleton_RealRate(sprite);
            const float frames = entry->animation->duration * r;
            if (frames > 0) {
                // Steps from the last frame to f within a loop of duration × rate frames; a jump
                // of half a loop or more counts as direction 0. After a forward step, a lower
                // target is reached forward through the loop end. Example: 2 s at 30 gives 60
                // frames; 10 → 12 advances 2/60 × 2 ≈ 0.067 s, while with direction 1, 12 → 10
                // gives a = 70, so 58 frames, about 1.93 s.
                const float tw = WrapFrames(f, frames), ww = WrapFrames(m_lastFrame, frames);
                const int direction = std::fabs(tw - ww) >= frames * 0.5f ? 0 : (tw > ww ? 1 : (tw < ww ? -1 : 0));
                float a = (m_stepDirection > 0 && tw < ww) ? tw + frames : tw;
                // A step back of nearly a whole loop is also taken forward: with 30 frames,
                // direction 0, last 29.5 and target 0, a becomes 30 and the step is 0.5 frames.
                if (ww - a >= frames - 1) a += frames;
                m_stepDirection = direction;
                spAnimationState_update(m_state, (a - ww) / frames * m_currentAnimation->duration);
            }
        }
        spAnimationState_apply(m_state, m_skeleton);
        // Applying can fire animation events whose scripts may have deleted this state, so members
        // are left alone and the outermost update frees it.
        if (m_deletePending) {
            --m_busy;
            if (m_busy == 0) delete this;
            return false;
        }
        m_lastFrame = f;
        m_skeleton->x = x;
        m_skeleton->y = y;
        m_skeleton->scaleX = signX;
        m_skeleton->scaleY = signY;
        root->rotation = -angle;
        root->scaleX = std::fabs(sx);
        root->scaleY = std::fabs(sy);
        m_forceUpdate = false;
        // Event 58 runs after the pose and transform are stored but before the world transform, so
        // bone changes it makes reach the bounds; if it deleted the state the transform is
        // skipped.
        if (instance) PerformInstanceEvent(instance, instance, kOtherEvent, kAnimationUpdate);
        if (!m_deletePending) {
            spSkeleton_updateWorldTransform(m_skeleton);
            spSkeletonBounds_update(m_bounds, m_skeleton, 1);
        }
    }
    --m_busy;
    // Callers must not touch the state after a false answer.
    if (m_deletePending) {
        if (m_busy == 0) delete this;
        return false;
    }
    return true;
}

bool CSkeletonAnimation::UpdateToTime(float time, float x, float y, float xscale, float yscale, float angle) {
    // Seconds become a frame at the timer rate (generation 2) or room rate, rounded by trunc(x +
    // 0.5): 0.5 s into a 2 s animation at 30 gives 15 + 0.5, so frame 15. Results of magnitude 2e9
    // or more become 0, and no event 58 runs since no instance is passed.
    const float r = g_ArchiveGeneration2 ? float(Run_GameSpeed.timer.GetFPS()) : RoomRate();
    spTrackEntry* entry = spAnimationState_getCurrent(m_state, 0);
    const float frames = entry ? entry->animation->duration * r : 0;
    // Without an animation of some length there is nothing to time: frame 0.
    float frame = 0;
    if (m_currentAnimation && m_currentAnimation->duration > 0 && std::isfinite(time)) {
        const double f = std::trunc(double(time) / m_currentAnimation->duration * frames + 0.5);
        frame = std::fabs(f) < 2.0e9 ? float(f) : 0.0f;
    }
    return UpdateToFrame(nullptr, nullptr, frame, x, y, xscale, yscale, angle);
}

// A null name picks the first animation; an unknown name leaves track 0 as it is.
void CSkeletonAnimation::SetAnimation(const char* name) {
    if (!m_skeletonData || !m_state) return;
    spAnimation* a = name ? spSkeletonData_findAnimation(m_skeletonData, name)
                          : (m_skeletonData->animations.empty() ? nullptr : m_skeletonData->animations[0]);
    if (a) SetTrack0(a);
}

// A null name selects the first animation only on track 0; on other tracks nothing changes. Only
// track 0 resets m_lastFrame.
void CSkeletonAnimation::SetTrackAnimation(const char* name, int track) {
    if (!m_skeletonData || !m_state) return;
    spAnimation* a = nullptr;
    if (name) a = spSkeletonData_findAnimation(m_skeletonData, name);
    else if (track == 0 && !m_skeletonData->animations.empty()) a = m_skeletonData->animations[0];
    if (!a) return;
    if (track == 0) SetTrack0(a);
    else spAnimationState_setAnimation(m_state, track, a, 1);
}

void CSkeletonAnimation::ClearTrack(int track) {
    // Tracks outside 0 to tracksCount - 1 are ignored.
    if (m_state && track >= 0 && track < m_state->tracksCount()) spAnimationState_clearTrack(m_state, track);
}

const char* CSkeletonAnimation::GetAnimationName(int track) const {
    const spTrackEntry* e = spAnimationState_getCurrent(m_state, track);
    // An empty string, not null, when the track holds nothing.
    return e && e->animation ? e->animation->name.c_str() : "";
}

float CSkeletonAnimation::GetTrackFrameCount(const CSprite* sprite, int track) const {
    const spTrackEntry* e = spAnimationState_getCurrent(m_state, track);
    if (!e || !e->animation) return 0;
    // Not rounded, and uses the per-sprite rate, unlike GetTrackFrame.
    return e->animation->duration * Skeleton_RealRate(sprite);
}

float CSkeletonAnimation::GetTrackFrame(int track) const {
    // Track seconds times the integer rate, wrapped into one loop: 2.5 s of a 2 s animation at 30
    // gives 75 wrapped into 60, so frame 15. A rate below 1 gives 0.
    const spTrackEntry* e = spAnimationState_getCurrent(m_state, track);
    const int rate = Skeleton_IntegerRate();
    if (!e || !e->animation || rate < 1) return 0;
    const float count = e->animation->duration * float(rate);
    return WrapFrames(e->trackTime * float(rate), count);
}

void CSkeletonAnimation::SetTrackFrame(int track, float frame) {
    // The inverse of GetTrackFrame: frame 75 of that animation becomes 0.5 s. m_forceUpdate makes
    // the next UpdateToFrame apply it even when frame and transform are unchanged.
    spTrackEntry* e = spAnimationState_getCurrent(m_state, track);
    const int rate = Skeleton_IntegerRate();
    if (!e || !e->animation || rate < 1 || !std::isfinite(frame)) return;
    const float count = e->animation->duration * float(rate);
    e->trackTime = WrapFrames(frame, count) / float(rate);
    e->trackLast = e->trackTime;
    m_forceUpdate = true;
}

// In seconds; an unknown name writes a warning and gives 0.
float CSkeletonAnimation::GetAnimationDuration(const char* name) const {
    const spAnimation* a = spSkeletonData_findAnimation(m_skeletonData, name);
    if (!a) {
        g_pDebugConsole->Output("WARNING: Could not find animation \"%s\"\n", name ? name : "");
        return 0;
    }
    return a->duration;
}

int CSkeletonAnimation::GetAnimationFrames(const char* name) const {
    const spAnimation* a = spSkeletonData_findAnimation(m_skeletonData, name);
    if (!a) {
        g_pDebugConsole->Output("WARNING: Could not find animation \"%s\"\n", name ? name : "");
        return 0;
    }
    // Rounded half up and capped at the int maximum: 1.25 s at 30 gives 37.5, so 38.
    const double f = std::trunc(double(a->duration) * Skeleton_IntegerRate() + 0.5);
    return f < 2147483647.0 ? int(f) : 2147483647;
}

void CSkeletonAnimation::SetMix(const char* from, const char* to, float seconds) {
    // Ignored when there is no state data.
    if (m_stateData) spAnimationStateData_setMixByName(m_stateData, from, to, seconds);
}

// A null name picks the default skin when there is one; the slot reset runs either way so slots
// show the current skin's attachments.
void CSkeletonAnimation::SetSkin(const char* name) {
    if (!m_skeleton) return;
    if (name) spSkeleton_setSkinByName(m_skeleton, name);
    else if (m_skeletonData->defaultSkin) spSkeleton_setSkinByName(m_skeleton, m_skeletonData->defaultSkin->name.c_str());
    spSkeleton_setSlotsToSetupPose(m_skeleton);
}

const char* CSkeletonAnimation::GetSkinName() const { return m_skeleton && m_skeleton->skin ? m_skeleton->skin->name.c_str() : ""; }

// Rebuilds from the source's skeleton data: track 0 animation by name, skin (an empty name falls
// back to the default), created region attachments, each slot's attachment by name, mixes and the
// collision flag, then a pose at the source's last frame and transform.
void CSkeletonAnimation::Clone(const CSkeletonAnimation* source) {
    Init(source->m_skeletonData);
    if (!m_skeleton || !m_state) return;
    const spTrackEntry* e = spAnimationState_getCurrent(source->m_state, 0);
    if (e && e->animation) {
        spAnimation* a = spSkeletonData_findAnimation(m_skeletonData, e->animation->name.c_str());
        if (a) SetTrack0(a);
    }
    if (source->m_skeleton && source->m_skeleton->skin) {
        if (!source->m_skeleton->skin->name.empty()) spSkeleton_setSkinByName(m_skeleton, source->m_skeleton->skin->name.c_str());
        else if (m_skeletonData->defaultSkin) spSkeleton_setSkinByName(m_skeleton, m_skeletonData->defaultSkin->name.c_str());
    }
    spSkeleton_setSlotsToSetupPose(m_skeleton);
    // Only region attachments with a page are recreated, reusing the texture kept in the page's
    // rendererObject; this precedes the slot loop, since a source slot may show a created
    // attachment.
    for (int i = 0; i < source->m_createdCount; ++i) {
        const spAttachment* a = source->m_createdAttachments[i];
        if (a->type != SP_ATTACHMENT_REGION || !a->region || !a->region->page) continue;
        const spAtlasRegion* r = a->region;
        CreateAttachment(a->name.c_str(), r->page->name.c_str(), int(r->page->rendererObject), r->width, r->height, r->u, r->v, r->u2, r->v2,
                         a->x, a->y, a->scaleX, a->scaleY, a->rotation, a->color);
    }
    if (source->m_skeleton)
        for (const spSlotData* sd : m_skeletonData->slots) {
            const spSlot* s = source->m_skeleton->slots[size_t(sd->index)];
            if (s->attachment) SetAttachment(sd->name.c_str(), s->attachment->name.c_str());
        }
    for (const auto& m : source->m_stateData->mixes) spAnimationStateData_setMix(m_stateData, m.from, m.to, m.duration);
    m_drawCollision = source->m_drawCollision;
    if (source->m_skeleton) {
        const spBone* root = source->m_skeleton->root();
        // Forced so the pose is applied even if frame and transform match the defaults; the angle
        // is negated back because UpdateToFrame stores it negated.
        m_forceUpdate = true;
        UpdateToFrame(nullptr, nullptr, source->m_lastFrame, source->m_skeleton->x, source->m_skeleton->y, root->scaleX, root->scaleY,
                      -root->rotation);
    }
    // The copy starts with no step direction and no pending forced update.
    m_stepDirection = 0;
    m_forceUpdate = false;
}

// ---- the instance model's hooks -----------------------------------------------------------------

CSkeletonAnimation* Skeleton_Create(const CSprite* sprite) {
    // Null for a sprite without a skeleton; the caller owns the result and releases it through
    // Skeleton_Delete.
    if (!sprite || !sprite->m_skeleton) return nullptr;
    return new CSkeletonAnimation(sprite->m_skeleton);
}

CSkeletonAnimation* Skeleton_Copy(const CSkeletonAnimation* source) {
    if (!source) return nullptr;
    // A new state is returned even when the source has no skeleton data, and then it stays empty.
    CSkeletonAnimation* copy = new CSkeletonAnimation(nullptr);
    if (source->m_skeletonData) copy->Clone(source);
    return copy;
}

void Skeleton_Delete(CSkeletonAnimation* state) { CSkeletonAnimation::Delete(state); }

int32_t Skeleton_GetTrackFrameCount(CSkeletonAnimation* state, const CSprite* sprite) {
    if (!state) return 0;
    const float n = state->GetTrackFrameCount(sprite, 0);
    // Truncated toward zero and capped at the int maximum.
    return n < 2147483647.0f ? int32_t(n) : 2147483647;
}

float Skeleton_GetFrame(const CSkeletonAnimation* state) { return state ? state->m_lastFrame : 0.0f; }
// Moves only the base the next UpdateToFrame steps from, so the animation does not advance across
// the gap.
void Skeleton_SetFrame(CSkeletonAnimation* state, float frame) {
    if (state) state->m_lastFrame = frame;
}
