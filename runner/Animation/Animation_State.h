// CSkeletonAnimation: one posable skeleton made from a skeleton sprite's data,
// with its animation state, mixes, bounds and the attachments made at run time.
// An instance whose sprite is a skeleton sprite owns one; draws and hit tests
// make short-lived ones.
#pragma once
#include <cstdint>

struct spAttachment;
struct spAtlas;
struct spSkeleton;
struct spSkeletonBounds;
struct spAnimation;
struct spAnimationState;
struct spAnimationStateData;
struct spSkeletonData;
struct spColor;
class CInstance;
class CSprite;
class CDsList;
class CSkeletonSpriteData;

// The instance whose skeleton is being drawn or tested; set by the sprite
// drawing and collision code around their calls.
extern CInstance* g_CurrentSkeletonInstance;

class CSkeletonAnimation {
public:
    explicit CSkeletonAnimation(const CSkeletonSpriteData* sprite);
    ~CSkeletonAnimation();
    CSkeletonAnimation(const CSkeletonAnimation&) = delete;
    CSkeletonAnimation& operator=(const CSkeletonAnimation&) = delete;

    void Init(spSkeletonData* data);
    void Clone(const CSkeletonAnimation* source);
    // Scripts run inside (events 58 and 59) and may delete the state: it then
    // goes once the update is over and this answers false.
    bool UpdateToFrame(CInstance* instance, const CSprite* sprite, float frame, float x, float y, float xscale, float yscale, float angle);
    bool UpdateToTime(float time, float x, float y, float xscale, float yscale, float angle);

    void SetAnimation(const char* name);
    void SetTrackAnimation(const char* name, int track);
    void ClearTrack(int track);
    const char* GetAnimationName(int track) const;
    float GetTrackFrameCount(const CSprite* sprite, int track) const;
    float GetTrackFrame(int track) const;
    void SetTrackFrame(int track, float frame);
    float GetAnimationDuration(const char* name) const;
    int GetAnimationFrames(const char* name) const;
    void SetMix(const char* from, const char* to, float seconds);
    void SetSkin(const char* name);
    const char* GetSkinName() const;

    // Attachments, bones and slots (Animation_Attachments.cpp).
    void SetAttachment(const char* slot, const char* name, bool createdOnly = false);
    const char* GetAttachment(const char* slot) const;
    const char* FindAttachment(const char* slot, const char* name) const;
    void CreateAttachment(const char* name, const char* pageName, int texture, int width, int height, float u, float v, float u2, float v2,
                          float x, float y, float xscale, float yscale, float rotation, const spColor& colour);
    void CreateAttachmentFromSprite(const char* name, const CSprite* sprite, int frame, uint32_t colour, float x, float y, float xscale,
                                    float yscale, float rotation, float alpha);
    spAttachment* FindCreatedAttachment(const char* name) const;
    bool GetBoneData(const char* bone, int map);
    bool SetBoneData(const char* bone, int map);
    bool GetBoneState(const char* bone, int map);
    bool SetBoneState(const char* bone, int map);
    void SetSlotColour(const char* slot, uint32_t colour);
    void SetSlotAlpha(const char* slot, float alpha);
    uint32_t GetSlotColour(const char* slot) const;
    float GetSlotAlpha(const char* slot) const;
    void ListSlotData(CDsList* list) const;

    // Bounds and precise tests (Animation_Collision.cpp).
    bool GetBoundingBox(int32_t box[4], float frame, float x, float y, float xscale, float yscale, float angle);
    bool GetMinMax(float* minX, float* minY, float* maxX, float* maxY);
    int GetBoundsCount();
    bool GetBounds(int index, const char** name, int* count, float* vertices, int capacity);
    bool CollidePoint(float frame, float x, float y, float xs, float ys, float angle, float px, float py);
    bool CollideLine(float frame, float x, float y, float xs, float ys, float angle, float x1, float y1, float x2, float y2);
    bool CollideRectangle(float frame, float x, float y, float xs, float ys, float angle, float x1, float y1, float x2, float y2);
    bool CollideEllipse(float frame, float x, float y, float xs, float ys, float angle, float x1, float y1, float x2, float y2);
    bool CollideSkeleton(float frame, float x, float y, float xs, float ys, float angle, CSkeletonAnimation* other, float oframe, float ox,
                         float oy, float oxs, float oys, float oangle);
    bool CollideSpriteMask(float frame, float x, float y, float xs, float ys, float angle, CSprite* sprite, const int32_t rect[4], int oframe,
                           float tx, float ty, float txs, float tys, float tangle);

    // Deletes now, or once the running update is over.
    static void Delete(CSkeletonAnimation* state);

    float m_lastFrame = 0;
    int32_t m_stepDirection = 0;
    bool m_drawCollision = false;
    bool m_forceUpdate = false;
    float m_baseScaleX = 1, m_baseScaleY = 1;
    int32_t m_createdCount = 0;
    spAttachment** m_createdAttachments = nullptr;
    spAtlas** m_createdAtlases = nullptr;
    spSkeleton* m_skeleton = nullptr;
    spSkeletonBounds* m_bounds = nullptr;
    spAnimation* m_currentAnimation = nullptr;
    spAnimationState* m_state = nullptr;
    spAnimationStateData* m_stateData = nullptr;
    spSkeletonData* m_skeletonData = nullptr;

private:
    void SetTrack0(spAnimation* animation);
    int m_busy = 0;
    bool m_deletePending = false;
};

// The frames-per-second rates that turn image frames into seconds.
float Skeleton_RealRate(const CSprite* sprite);
int Skeleton_IntegerRate();
