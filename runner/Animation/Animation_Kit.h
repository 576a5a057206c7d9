// The skeletal layer: texture atlases, skeleton descriptions, posable
// skeletons, animation states with tracks and mixes, bounds and clipping. The
// sprite and instance code of this area (Animation_SpriteData,
// Animation_State) reach it only through the functions below.
//
// Everything here is our own and works on plain structs. Objects are made with
// new and the standard containers (the C library's heap), never through the
// runner's tracked allocator: a skeleton sprite's data outlives no game, but it
// is freed by the sprite store and not by the allocator's teardown.
//
// Coordinates: bone data is y-up; with the y-down switch on (spBone_setYDown)
// world y is flipped, so world coordinates are the runner's room pixels. Angles
// are degrees, counter-clockwise in the bone's own y-up space.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct spColor {
    float r = 1, g = 1, b = 1, a = 1;
};
void spColor_setFromFloats(spColor* colour, float r, float g, float b, float a);  // clamped to 0..1
void spColor_setFromColor(spColor* colour, const spColor* other);
void spColor_clamp(spColor* colour);

// ---- atlas ------------------------------------------------------------------------------
struct spAtlasPage {
    std::string name;
    int width = 0, height = 0;
    intptr_t rendererObject = 0;  // the runner's texture id; 0 none
    spAtlasPage* next = nullptr;
};
struct spAtlasRegion {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;  // on the page; width and height unrotated
    int originalWidth = 0, originalHeight = 0;
    float offsetX = 0, offsetY = 0;  // whitespace trimmed left and bottom
    float u = 0, v = 0, u2 = 0, v2 = 0;
    int index = -1;
    bool rotate = false;
    int degrees = 0;
    spAtlasPage* page = nullptr;
    spAtlasRegion* next = nullptr;
};
struct spAtlas {
    spAtlasPage* pages = nullptr;
    spAtlasRegion* regions = nullptr;
};
// The runner supplies the two page hooks: one gives a parsed page its texture
// (and may set its size), the other releases it when the atlas is disposed.
void _spAtlasPage_createTexture(spAtlasPage* page, const char* path);
void _spAtlasPage_disposeTexture(spAtlasPage* page);

// Parses atlas text (not NUL-terminated); page images are dir + page name.
// Null for malformed text (nothing half-made is kept).
spAtlas* spAtlas_create(const char* text, int length, const char* dir, void* rendererObject);
void spAtlas_dispose(spAtlas* atlas);
spAtlasRegion* spAtlas_findRegion(const spAtlas* atlas, const char* name);
spAtlasPage* spAtlasPage_create(spAtlas* atlas, const char* name);
spAtlasRegion* spAtlasRegion_create();
// The last parse error of spAtlas_create ("" after success).
const char* spAtlas_lastError();

// ---- setup data -------------------------------------------------------------------------
enum spAttachmentType {
    SP_ATTACHMENT_REGION,
    SP_ATTACHMENT_BOUNDING_BOX,
    SP_ATTACHMENT_MESH,
    SP_ATTACHMENT_PATH,
    SP_ATTACHMENT_POINT,
    SP_ATTACHMENT_CLIPPING,
};
enum spBlendMode { SP_BLEND_NORMAL, SP_BLEND_ADDITIVE, SP_BLEND_MULTIPLY, SP_BLEND_SCREEN };

struct spBoneData {
    int index = 0;
    std::string name;
    spBoneData* parent = nullptr;
    float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
};
struct spSlotData {
    int index = 0;
    std::string name;
    spBoneData* boneData = nullptr;
    std::string attachmentName;  // empty: none
    spColor color;
    bool hasDarkColor = false;
    spColor darkColor{0, 0, 0, 0};
    int blendMode = SP_BLEND_NORMAL;
};

struct spSlot;
struct spBone;

// One record for every attachment kind; the fields of other kinds stay empty.
struct spAttachment {
    std::string name;
    std::string path;
    spAttachmentType type = SP_ATTACHMENT_REGION;
    spColor color;
    // Region: placement, size, the region it shows and its four local corners.
    float x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, width = 0, height = 0;
    float offset[8] = {};
    float uvs[8] = {};  // region: the four corners' uvs
    spAtlasRegion* region = nullptr;
    // Vertex kinds (mesh, bounding box, clipping, path). Unweighted: bones is
    // empty and vertices holds x, y per vertex in the slot bone's space.
    // Weighted: per vertex, bones holds a count then that many bone indices,
    // vertices holds x, y, weight per bone.
    std::vector<int> bones;
    std::vector<float> vertices;
    int worldVerticesLength = 0;  // 2 x vertex count
    // Mesh.
    std::vector<float> regionUVs, meshUVs;
    std::vector<uint16_t> triangles;
    // Clipping.
    spSlotData* endSlot = nullptr;
    // Path.
    bool closed = false;
    std::vector<float> lengths;
};
using spRegionAttachment = spAttachment;
using spVertexAttachment = spAttachment;
using spMeshAttachment = spAttachment;
using spBoundingBoxAttachment = spAttachment;
using spClippingAttachment = spAttachment;

void spAttachment_dispose(spAttachment* attachment);
// Recomputes a region's local corners from its placement and region.
void spRegionAttachment_updateOffset(spRegionAttachment* attachment);
// Region uvs from the region's page rectangle (rotation counted).
void spRegionAttachment_setUVs(spRegionAttachment* attachment, float u, float v, float u2, float v2, bool rotate);
// Four corners (bottom-left, top-left, top-right, bottom-right of the image) in world space.
void spRegionAttachment_computeWorldVertices(const spRegionAttachment* attachment, const spBone* bone, float* out, int offset, int stride);
void spVertexAttachment_computeWorldVertices(const spVertexAttachment* attachment, const spSlot* slot, int start, int count, float* out,
                                             int offset, int stride);
void spMeshAttachment_updateUVs(spMeshAttachment* mesh);

struct spSkinEntry {
    int slotIndex;
    std::string name;
    spAttachment* attachment;
};
struct spSkin {
    std::string name;
    std::vector<spSkinEntry> entries;  // owned attachments
};
spSkin* spSkin_create(const char* name);
void spSkin_dispose(spSkin* skin);
void spSkin_setAttachment(spSkin* skin, int slotIndex, const char* name, spAttachment* attachment);
spAttachment* spSkin_getAttachment(const spSkin* skin, int slotIndex, const char* name);

struct spEventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};
struct spEvent {
    spEventData* data = nullptr;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    bool hasString = false;  // the key gave its own string
};

enum spTimelineType { SP_TIMELINE_ROTATE, SP_TIMELINE_TRANSLATE, SP_TIMELINE_SCALE, SP_TIMELINE_SHEAR, SP_TIMELINE_COLOR,
                      SP_TIMELINE_ATTACHMENT, SP_TIMELINE_DEFORM, SP_TIMELINE_DRAWORDER, SP_TIMELINE_EVENT };
// Keys of one timeline: frames holds the key times, values `width` numbers per
// key (interpolated linearly); names, orders and events hold the discrete keys.
struct spTimeline {
    spTimelineType type = SP_TIMELINE_ROTATE;
    int target = 0;  // bone or slot index
    int width = 0;
    std::vector<float> frames;
    std::vector<float> values;
    std::vector<std::string> names;        // attachment keys
    std::vector<bool> hasName;
    std::vector<std::vector<int>> orders;  // draw-order keys: slot indices in drawing order; empty = setup order
    std::vector<spEvent> events;
    spAttachment* attachment = nullptr;    // deform target
};
struct spAnimation {
    std::string name;
    float duration = 0;
    std::vector<spTimeline> timelines;
};

struct spSkeletonData {
    std::vector<spBoneData*> bones;
    std::vector<spSlotData*> slots;
    std::vector<spSkin*> skins;
    spSkin* defaultSkin = nullptr;
    std::vector<spEventData*> events;
    std::vector<spAnimation*> animations;
};
void spSkeletonData_dispose(spSkeletonData* data);
spBoneData* spSkeletonData_findBone(const spSkeletonData* data, const char* name);
spSlotData* spSkeletonData_findSlot(const spSkeletonData* data, const char* name);
spSkin* spSkeletonData_findSkin(const spSkeletonData* data, const char* name);
spAnimation* spSkeletonData_findAnimation(const spSkeletonData* data, const char* name);
spEventData* spSkeletonData_findEvent(const spSkeletonData* data, const char* name);

// ---- attachment loader and description reader --------------------------------------------
struct spAttachmentLoader {
    spAtlas* atlas = nullptr;
    std::string error;
};
using spAtlasAttachmentLoader = spAttachmentLoader;
spAtlasAttachmentLoader* spAtlasAttachmentLoader_create(spAtlas* atlas);
void spAttachmentLoader_dispose(spAttachmentLoader* loader);
// A new attachment of the kind; a region or mesh takes the atlas region named
// by path. Null (with the loader's error) when the region is missing.
spAttachment* spAttachmentLoader_createAttachment(spAttachmentLoader* loader, spSkin* skin, spAttachmentType type, const char* name,
                                                  const char* path);

struct spSkeletonJson {
    spAttachmentLoader* loader = nullptr;
    std::string error;
};
spSkeletonJson* spSkeletonJson_create(spAtlas* atlas);
void spSkeletonJson_dispose(spSkeletonJson* json);
// Text is read up to its NUL; null (with json->error) when it is malformed or inconsistent.
spSkeletonData* spSkeletonJson_readSkeletonData(spSkeletonJson* json, const char* text);
// The same for a text of a known length (no NUL needed).
spSkeletonData* spSkeletonJson_readSkeletonDataLength(spSkeletonJson* json, const char* text, size_t length);

// ---- skeletons ---------------------------------------------------------------------------
struct spSkeleton;
struct spBone {
    spBoneData* data = nullptr;
    spSkeleton* skeleton = nullptr;
    spBone* parent = nullptr;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    float appliedRotation = 0;
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
};
void spBone_setYDown(int yDown);
int spBone_isYDown();
float spBone_getWorldRotationX(const spBone* bone);
float spBone_getWorldRotationY(const spBone* bone);
float spBone_getWorldScaleX(const spBone* bone);
float spBone_getWorldScaleY(const spBone* bone);

struct spSlot {
    spSlotData* data = nullptr;
    spBone* bone = nullptr;
    spColor color;
    bool hasDarkColor = false;
    spColor darkColor{0, 0, 0, 0};
    spAttachment* attachment = nullptr;
    std::vector<float> deform;  // offsets for the current attachment; empty: none
};
void spSlot_setAttachment(spSlot* slot, spAttachment* attachment);

struct spSkeleton {
    spSkeletonData* data = nullptr;
    std::vector<spBone*> bones;
    std::vector<spSlot*> slots;
    std::vector<spSlot*> drawOrder;
    spSkin* skin = nullptr;
    spColor color;
    float x = 0, y = 0, scaleX = 1, scaleY = 1;
    spBone* root() const { return bones.empty() ? nullptr : bones[0]; }
};
spSkeleton* spSkeleton_create(spSkeletonData* data);
void spSkeleton_dispose(spSkeleton* skeleton);
void spSkeleton_updateWorldTransform(spSkeleton* skeleton);
void spSkeleton_setToSetupPose(spSkeleton* skeleton);
void spSkeleton_setBonesToSetupPose(spSkeleton* skeleton);
void spSkeleton_setSlotsToSetupPose(spSkeleton* skeleton);
spBone* spSkeleton_findBone(const spSkeleton* skeleton, const char* name);
spSlot* spSkeleton_findSlot(const spSkeleton* skeleton, const char* name);
int spSkeleton_findSlotIndex(const spSkeleton* skeleton, const char* name);
// 1 when the skin was found and set; 0 leaves the skin unchanged.
int spSkeleton_setSkinByName(spSkeleton* skeleton, const char* name);
void spSkeleton_setSkin(spSkeleton* skeleton, spSkin* skin);
// The current skin's attachment, else the default skin's.
spAttachment* spSkeleton_getAttachmentForSlotIndex(const spSkeleton* skeleton, int slotIndex, const char* name);

// ---- animation state ---------------------------------------------------------------------
struct spAnimationStateData {
    spSkeletonData* skeletonData = nullptr;
    float defaultMix = 0;
    struct Mix {
        const spAnimation* from;
        const spAnimation* to;
        float duration;
    };
    std::vector<Mix> mixes;
};
spAnimationStateData* spAnimationStateData_create(spSkeletonData* data);
void spAnimationStateData_dispose(spAnimationStateData* data);
void spAnimationStateData_setMixByName(spAnimationStateData* data, const char* from, const char* to, float duration);
void spAnimationStateData_setMix(spAnimationStateData* data, const spAnimation* from, const spAnimation* to, float duration);
float spAnimationStateData_getMix(const spAnimationStateData* data, const spAnimation* from, const spAnimation* to);

enum spEventType { SP_ANIMATION_START, SP_ANIMATION_INTERRUPT, SP_ANIMATION_END, SP_ANIMATION_COMPLETE, SP_ANIMATION_DISPOSE,
                   SP_ANIMATION_EVENT };
static_assert(SP_ANIMATION_EVENT == 5, "user events are type 5");

struct spTrackEntry {
    int trackIndex = 0;
    spAnimation* animation = nullptr;
    bool loop = true;
    float trackTime = 0;
    float trackLast = -1;  // time of the previous apply; -1 before the first
    float mixTime = 0, mixDuration = 0;
    spTrackEntry* mixingFrom = nullptr;  // owned
};
struct spAnimationState;
using spAnimationStateListener = void (*)(spAnimationState* state, spEventType type, spTrackEntry* entry, spEvent* event);
struct spAnimationState {
    spAnimationStateData* data = nullptr;
    std::vector<spTrackEntry*> tracks;  // owned; null: empty track
    void* rendererObject = nullptr;
    spAnimationStateListener listener = nullptr;
    int tracksCount() const { return int(tracks.size()); }
};
spAnimationState* spAnimationState_create(spAnimationStateData* data);
void spAnimationState_dispose(spAnimationState* state);
spTrackEntry* spAnimationState_setAnimation(spAnimationState* state, int track, spAnimation* animation, int loop);
void spAnimationState_clearTrack(spAnimationState* state, int track);
spTrackEntry* spAnimationState_getCurrent(const spAnimationState* state, int track);
void spAnimationState_update(spAnimationState* state, float delta);
// Poses the skeleton from every track; user events keyed between the previous
// and the current track time reach the listener here.
void spAnimationState_apply(spAnimationState* state, spSkeleton* skeleton);

// ---- bounds and clipping -----------------------------------------------------------------
struct spPolygon {
    std::vector<float> vertices;
    int count = 0;  // floats in use
};
struct spSkeletonBounds {
    int count = 0;
    std::vector<spBoundingBoxAttachment*> boundingBoxes;
    std::vector<spPolygon> polygons;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
};
spSkeletonBounds* spSkeletonBounds_create();
void spSkeletonBounds_dispose(spSkeletonBounds* bounds);
void spSkeletonBounds_update(spSkeletonBounds* bounds, spSkeleton* skeleton, int updateAabb);
// The first polygon containing the point (even-odd rule), else null.
spBoundingBoxAttachment* spSkeletonBounds_containsPoint(spSkeletonBounds* bounds, float x, float y);
// The first polygon an edge of which the segment crosses, else null.
spBoundingBoxAttachment* spSkeletonBounds_intersectsSegment(spSkeletonBounds* bounds, float x1, float y1, float x2, float y2);
bool spPolygon_containsPoint(const spPolygon* polygon, float x, float y);
bool spPolygon_intersectsSegment(const spPolygon* polygon, float x1, float y1, float x2, float y2);

struct spSkeletonClipping {
    spClippingAttachment* clipAttachment = nullptr;
    std::vector<std::vector<float>> convexPolygons;  // the clip shape cut into counter-clockwise triangles
    std::vector<float> clippedVertices, clippedUVs;
    std::vector<uint16_t> clippedTriangles;
    std::vector<float> scratch, clipOutput, clipWork;
};
spSkeletonClipping* spSkeletonClipping_create();
void spSkeletonClipping_dispose(spSkeletonClipping* clipping);
int spSkeletonClipping_clipStart(spSkeletonClipping* clipping, spSlot* slot, spClippingAttachment* clip);
void spSkeletonClipping_clipEnd(spSkeletonClipping* clipping, spSlot* slot);
void spSkeletonClipping_clipEnd2(spSkeletonClipping* clipping);
int spSkeletonClipping_isClipping(const spSkeletonClipping* clipping);
void spSkeletonClipping_clipTriangles(spSkeletonClipping* clipping, const float* vertices, int verticesLength, const uint16_t* triangles,
                                      int trianglesLength, const float* uvs, int stride);
