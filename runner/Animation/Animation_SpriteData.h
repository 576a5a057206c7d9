// CSkeletonSpriteData: the skeleton of a sprite of kind 2 (setup data and
// texture atlas), loaded from a block of the archive's sprite chunk or from a
// description and atlas file pair; drawing, hit tests and the name lists of
// the skeleton built-ins start here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct spSkeletonJson;
struct spSkeletonData;
struct spAtlas;
struct spSkeletonClipping;
struct spSkeleton;
struct spSkeletonBounds;
struct spSlot;
class CInstance;
class CDsList;
class CSprite;
class CSkeletonAnimation;

// Errors of skeleton loading, read once the game is prepared.
struct SSkeletonErrorState {
    int32_t count = 0;
    std::string lastError;
};
extern SSkeletonErrorState Skeleton_ErrorState;

// Page images of the archive block being parsed, handed out in page order by
// the page-texture hook (later pages reuse the last one).
struct SSkeletonPageImage {
    const uint8_t* data;
    size_t size;
    int width, height;
};
struct SSkeletonPageImages {
    std::vector<SSkeletonPageImage> entries;
    int count = 0;
    int cursor = 0;
};
extern SSkeletonPageImages g_SkeletonPageImages;
// On only while a sprite's own atlas is disposed: page textures are freed then.
extern bool g_SkeletonReleasePageTextures;

class CSkeletonSpriteData {
public:
    CSkeletonSpriteData() = default;
    ~CSkeletonSpriteData();
    CSkeletonSpriteData(const CSkeletonSpriteData&) = delete;
    CSkeletonSpriteData& operator=(const CSkeletonSpriteData&) = delete;

    // Block versions 0 and 1: the texts (scrambled) then one encoded image.
    // data holds jsonLength + atlasLength + imageSize bytes.
    bool LoadFromMemory(const uint8_t* data, uint32_t jsonLength, uint32_t atlasLength, uint32_t imageSize, uint32_t imageWidth,
                        uint32_t imageHeight);
    // Block version 2: the texts then imageCount records {width, height, size,
    // bytes}; available is the number of bytes from data to the block's end.
    bool LoadFromMemoryMultiPage(const uint8_t* data, size_t available, uint32_t jsonLength, uint32_t atlasLength, uint32_t imageCount);
    // A ".json" file: the description and the ".atlas" of the same name in its folder.
    bool LoadFromPath(const char* path);
    bool LoadFromFiles(const char* name, const char* directory);
    bool IsLoaded() const { return m_json && m_skeletonData && m_atlas; }
    // The reader's (or the atlas parser's) error of the last load.
    const char* GetError() const { return m_error.c_str(); }

    int GetPageCount() const;
    int GetPageTexture(int page) const;

    void ListAnimations(CDsList* list) const;
    void ListSkins(CDsList* list) const;
    void ListBones(CDsList* list) const;
    void ListSlots(CDsList* list) const;
    void ListSlotData(CDsList* list) const;

    spSkeletonData* GetSkeletonData() const { return m_skeletonData; }
    spAtlas* GetAtlas() const { return m_atlas; }

    // Drawing (Animation_Draw.cpp). Colours 0xBBGGRR, alpha 0..1, degrees.
    void Draw(uint32_t colour, float frame, float x, float y, float xscale, float yscale, float angle, float alpha);
    void DrawWithAnimation(const char* animation, const char* skin, uint32_t colour, CInstance* instance, float frame, float x, float y,
                           float xscale, float yscale, float angle, float alpha);
    void DrawAtTime(const char* animation, const char* skin, uint32_t colour, float time, float x, float y, float xscale, float yscale,
                    float angle, float alpha);
    void DrawInstanceCopy(CSkeletonAnimation* state, const char* animation, const char* skin, uint32_t colour, float frame, float x, float y,
                          float xscale, float yscale, float angle, float alpha);
    void DrawCollisionForAnimation(const char* animation, CSprite* sprite, float frame, float x, float y, float xscale, float yscale,
                                   float angle);
    void DrawSkeleton(spSkeleton* skeleton, uint32_t colour, float alpha);
    static void DrawCollision(const spSkeletonBounds* bounds);

    // skeleton_find_slot: empties the list, then the names of the slots under the point, topmost first.
    void FindSlotsAt(CInstance* instance, CDsList* list, float frame, float x, float y, float xscale, float yscale, float angle, float px,
                     float py);

private:
    void Clear();
    bool ParseTexts(const uint8_t* json, uint32_t jsonLength, const uint8_t* atlas, uint32_t atlasLength, const char* directory);

    spSkeletonJson* m_json = nullptr;
    spSkeletonData* m_skeletonData = nullptr;
    spAtlas* m_atlas = nullptr;
    spSkeletonClipping* m_clipper = nullptr;
    std::string m_error;
};

// True when the region or mesh attachment of the slot covers the point
// (strictly inside); the bounding-box form takes the opposite winding.
bool Skeleton_PointInMesh(const spSlot* slot, float x, float y);
bool Skeleton_PointInBoundingBox(const spSlot* slot, float x, float y);
