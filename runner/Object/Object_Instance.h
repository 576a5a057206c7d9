// The live instance record: identity, object, sprite and image state, position
// and motion, bounding box, alarms, flag word and the links of the lists the
// room, the collision index and with-statements keep. Its variables live in the
// slots of its script object.
//
// Included by every compiled routine: keep it free of heavy includes.
#pragma once
#include <cstdint>

#include "Code/Code_ScriptObject.h"

class CPhysicsObject;
class CObject;
class CInstance;
class CCode;
class CSkeletonAnimation;
class CSprite;
struct SRunRoom;
struct SInstanceLinkList;
struct SCollisionTreeNode;
struct SRoomInstanceList;

// Bits of CInstance::flags.
constexpr uint32_t INSTANCE_DELETED = 0x1;           // destroyed; freed at the end of the frame
constexpr uint32_t INSTANCE_DEACTIVATED = 0x2;       // in the room's deactivated list
constexpr uint32_t INSTANCE_CREATED = 0x4;           // the Create event has run
constexpr uint32_t INSTANCE_BBOX_DIRTY = 0x8;        // the box is recomputed before it is next used
constexpr uint32_t INSTANCE_VISIBLE = 0x10;
constexpr uint32_t INSTANCE_SOLID = 0x20;
constexpr uint32_t INSTANCE_PERSISTENT = 0x40;       // survives room changes
constexpr uint32_t INSTANCE_DESTROYING = 0x80;       // the destroy sequence has begun
constexpr uint32_t INSTANCE_CARRIED_OVER = 0x100;    // persistent, brought into the new room
constexpr uint32_t INSTANCE_PRECISE = 0x200;         // per-pixel or skeleton collision shape
constexpr uint32_t INSTANCE_ON_LAYER = 0x400;
constexpr uint32_t INSTANCE_TIMELINE_RUNNING = 0x800;
constexpr uint32_t INSTANCE_TIMELINE_LOOP = 0x1000;
constexpr uint32_t INSTANCE_OUTSIDE = 0x2000;        // Outside Room fired for this excursion
constexpr uint32_t INSTANCE_PLAIN_DRAW = 0x4000;     // scales 1, angle 0, blend 0xFFFFFF, alpha 1
constexpr uint32_t INSTANCE_IN_TREE = 0x8000;        // has an entry in the collision tree

constexpr int INSTANCE_ALARM_COUNT = 12;

// CScriptObject::classKind of an instance.
constexpr int32_t OBJECT_KIND_INSTANCE = 1;

// Mouse-over state: low two bits 1 over, 2 not over; the next two the change
// seen at the last test.
constexpr uint16_t INSTANCE_MOUSE_NOT_OVER = 2;

// Link of an instance in a with-statement collection list.
struct SWithLink {
    CInstance* next;
    CInstance* previous;
    const void* list;  // the list holding the instance, null when in none
};

// Link of an instance in one of the collision index's intrusive lists (moved
// list, collision-event list). The lists are circular with the head's own link
// as sentinel, so the neighbours are links, not instances.
struct SInstanceLink {
    SInstanceLink* next;
    SInstanceLink* previous;
    SInstanceLinkList* list;  // the list holding the instance, null when in none
};

// Inclusive integer rectangle in room pixels.
struct SBoundingBox {
    int32_t left, top, right, bottom;
};

// Path and timeline state of an instance, made on first use.
struct SPathAndTimeline {
    int32_t pathIndex = -1;
    float pathPosition = 0.0f;          // 0 ... 1 along the path
    float pathPositionPrevious = 0.0f;
    float pathSpeed = 0.0f;             // pixels per step; negative runs backwards
    float pathScale = 0.0f;
    float pathOrientation = 0.0f;       // degrees
    int32_t pathEndAction = 0;          // 0 stop, 1 restart, 2 continue, 3 reverse
    float pathStartX = 0.0f, pathStartY = 0.0f;
    int32_t timelineIndex = -1;
    float timelinePrevious = 0.0f;
    float timelinePosition = 0.0f;
    float timelineSpeed = 1.0f;
};

class CInstance : public CScriptObject {
public:
    int64_t creationSerial;            // pass counter when made; passes skip newer instances
    CObject* pObject;                  // the object definition, null when none has the index
    CPhysicsObject* pPhysicsObject;    // owned; its body lives in the world it was bound in, null without physics
    CSkeletonAnimation* pSkeletonAnimation;
    uint32_t flags;                    // INSTANCE_*
    int32_t id;
    int32_t objectIndex;               // -1 is stored as 0
    int32_t spriteIndex;
    float imageIndex;
    float imageSpeed;                  // frames per step
    float imageXScale, imageYScale;
    float imageAngle;                  // degrees
    float imageAlpha;                  // 0 ... 1
    uint32_t imageBlend;               // 0xBBGGRR
    float x, y;
    float xstart, ystart;
    float xprevious, yprevious;
    float direction;                   // degrees
    float speed;
    float friction;
    float gravityDirection;            // degrees
    float gravity;
    float hspeed, vspeed;
    SBoundingBox bbox;                 // valid while INSTANCE_BBOX_DIRTY is clear
    int32_t alarm[INSTANCE_ALARM_COUNT];  // -1 off
    SPathAndTimeline* pPathAndTimeline;   // null until first use
    CCode* pCreationCode;              // of a placed instance, owned by the room
    CCode* pPreCreationCode;
    CObject* pPreviousObject;          // the object changed from, until the change is filed
    int32_t layerId;                   // -1 when on no layer
    int32_t maskIndex;                 // -1: the sprite serves as mask
    uint16_t mouseOverState;
    CInstance* pNext;                  // neighbours in the current room's list (ascending depth)
    CInstance* pPrev;
    // The room list that holds the instance (null: none), so that leaving a
    // list never has to search it.
    const SRoomInstanceList* pRoomList = nullptr;
    // The object whose instance lists hold the instance (null: none). Joining
    // an object's lists leaves the previous one's first, so an instance is
    // filed at most once whatever the order of object changes and activation.
    CObject* pListedObject = nullptr;
    SInstanceLink collisionEventLink;  // collision index's collision-event list
    SInstanceLink movedLink;           // collision index's moved list
    SWithLink withLink;
    float depth;
    float sortedDepth;                 // the depth it was last placed under in the room list
    float lastFrameCount;              // skeleton frame count last seen by GetImageIndex
    int32_t collisionPassMark;         // last collision pass that searched the index for it
    // Which collision tree holds the instance's entry (0: none). The in-tree
    // flag mirrors it for scripts; the tree trusts only this, so a copied or
    // cleared flag can never leave an entry behind for a freed instance.
    uint32_t collisionTreeStamp = 0;
    // The leaf of that tree that holds the entry, kept by the tree as entries
    // move between leaves; meaningless while the stamp is not the tree's.
    SCollisionTreeNode* collisionTreeLeaf = nullptr;

    // An instance of the object at (x, y) with the object's defaults; joins the
    // object's instance lists when addToLists is set. Not entered in the room,
    // the id map or the collision index: the room does that.
    CInstance(float x, float y, int32_t id, int32_t objectIndex, bool addToLists);
    ~CInstance() override;

    // ---- flags ---------------------------------------------------------------------
    // Neither destroyed nor deactivated: seen by targets -3 and object indexes.
    bool IsActive() const { return (flags & (INSTANCE_DELETED | INSTANCE_DEACTIVATED)) == 0; }
    bool IsDeleted() const { return (flags & INSTANCE_DELETED) != 0; }
    bool IsPersistent() const { return (flags & INSTANCE_PERSISTENT) != 0; }
    void MarkMoved();  // bbox dirty and the collision index told

    // ---- object --------------------------------------------------------------------
    // Ties the instance to an object: lists, mask, depth, solid, visible,
    // persistent and sprite from the object.
    void SetObjectIndex(int32_t objectIndex, bool addToLists);
    // Copies another instance's state (id included; see the .cpp for the order).
    void CopyFrom(const CInstance* source, bool addToLists);
    // First half of changing into another object; the frame's flush files the
    // move between object lists with FinishObjectChange.
    void ChangeObject(int32_t objectIndex);
    void FinishObjectChange();
    // Leaves the instance lists of the object it is filed under.
    void LeaveObjectLists();
    void SetDeactivated(bool deactivated);
    void RebuildPhysicsBody(SRunRoom* room);

    // ---- motion --------------------------------------------------------------------
    void SetPosition(float x, float y);
    void SetDirection(float direction);
    void SetSpeed(float speed);
    void SetHSpeed(float hspeed);
    void SetVSpeed(float vspeed);
    void AddMotion(float direction, float speed);
    void UpdateSpeedDirection();
    void ApplyFrictionAndGravity();

    // ---- image ---------------------------------------------------------------------
    void SetImageXScale(float scale);
    void SetImageYScale(float scale);
    void SetImageAngle(float angle);
    void SetImageBlend(uint32_t blend);
    void SetImageAlpha(float alpha);
    void SetSpriteIndex(int32_t sprite);
    void SetMaskIndex(int32_t mask);
    CSkeletonAnimation* GetSkeletonAnimation();
    float GetImageNumber();
    float GetImageIndex();

    // ---- alarms --------------------------------------------------------------------
    int32_t GetAlarm(int32_t n) const {
        return static_cast<uint32_t>(n) < static_cast<uint32_t>(INSTANCE_ALARM_COUNT) ? alarm[n] : -1;
    }
    void SetAlarm(int32_t n, int32_t value) {
        if (static_cast<uint32_t>(n) < static_cast<uint32_t>(INSTANCE_ALARM_COUNT)) alarm[n] = value;
    }

    // ---- paths ---------------------------------------------------------------------
    SPathAndTimeline* PathAndTimeline();  // made on first use
    void SetPathPosition(float position);
    void SetPathPositionPrevious(float position);
    void SetPath(int32_t path, bool relative, int32_t endAction, float speed, float scale, float orientation);
    // One step along the path; true when its end was reached with a non-zero speed.
    bool AdvancePath();
    void BuildPhysicsFixture(SRunRoom* room);

    // ---- shape ---------------------------------------------------------------------
    // The sprite the instance collides with: its mask when one is named (no
    // fall-back when that names nothing), else its sprite; null when none exists.
    CSprite* CollisionSprite() const;
    // True when either the sprite or the mask names an existing sprite: the
    // instance has a box to test, rather than only a position.
    bool HasSpriteOrMask() const;
    // Recomputes the box from sprite or mask, scale, angle and origin; with
    // updateIndex the collision index learns the old box.
    void ComputeBoundingBox(bool updateIndex);
    // The box, recomputed first when dirty.
    const SBoundingBox& GetBoundingBox() {
        if (flags & INSTANCE_BBOX_DIRTY) ComputeBoundingBox(true);
        return bbox;
    }
    // The rotated collision rectangle's corners, (x, y) pairs in order around it.
    void GetRotatedCorners(double corners[8]) const;

    // ---- collision tests (1 hit, 0 none) -------------------------------------------
    // Box first, then the rotated rectangle for sprites of that kind, then with
    // precise set the sprite's masks. Deleted instances never collide.
    static int CollisionPoint(CInstance* instance, bool precise, float x, float y);
    static int CollisionRectangle(CInstance* instance, bool precise, float x1, float y1, float x2, float y2);
    static int CollisionEllipse(CInstance* instance, bool precise, float x1, float y1, float x2, float y2);
    static int CollisionLine(CInstance* instance, bool precise, float x1, float y1, float x2, float y2);
    // a has a skeleton state and no mask.
    static int CollisionSkeleton(CInstance* a, CInstance* b, bool precise);

private:
    void UpdatePlainDraw();
};

// The counter new instance ids are taken from (next id = counter + 1).
extern int32_t Instance_IdCounter;

// Instance id -> instance: 512 buckets by id & 511, nodes appended at the tail.
class CInstanceIdMap {
public:
    CInstance* Find(int32_t id) const;
    void Insert(int32_t id, CInstance* instance);
    void Remove(int32_t id);  // the first node of the id
    // Removes the node of the id only when it holds this instance.
    void RemoveInstance(int32_t id, const CInstance* instance);
    void Clear();             // frees the nodes; the instances are the caller's
    int32_t Count() const;
};
extern CInstanceIdMap Instance_IdMap;

// Every instance of the current room (active list, then deactivated list)
// whose sprite is the index gets its box marked dirty and is marked moved. The
// sprite store calls it through its refresh hook after a sprite changes.
void Instance_RefreshSpriteUsers(int32_t spriteIndex);

// Destroys every instance found in the id map and empties it (runner shutdown).
void Instance_DestroyAll();
void Instance_FreeAll();

// Recomputes the instance's bounding box (see CInstance::ComputeBoundingBox).
void Compute_BoundingBox(CInstance* instance, bool updateIndex);
