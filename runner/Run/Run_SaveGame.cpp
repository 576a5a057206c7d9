// Saved games. The byte layout is fixed (older saves must keep loading): every
// item little-endian with no padding, counts before their records.
//
// A load reads the whole saved game into the staging records below first, with
// every count checked against the bytes that are left; only a saved game that
// parsed completely is applied. A damaged save therefore changes nothing.
#include "Run/Run_SaveGame.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Base/LoadSave_File.h"
#include "IO/iPad/LoadSave.h"
#include "IO/IO_VirtualKey.h"
#include "Buffer/Buffer_Manager.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Devize/Devize_Header.h"
#include "Function/Function_Game.h"
#include "Graphics/Graphics_Camera.h"
#include "Room/Room_Draw.h"
#include "Object/Object_Collision.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Run/Run_Passes.h"
#include "Run/Run_Score.h"
#include "Run/Run_State.h"
#include "Run/Run_Switch.h"
#include "Variable/Variable_Main.h"
#include "Variable/Variable_Names.h"

namespace {

// The first item of every save, and also the marker that opens the optional virtual-key block (see
// ReadVirtualKeys).
constexpr int32_t kSaveMagic = 852;
constexpr int32_t kMatrixCount = 6;  // camera: projection, view, view-projection and their inverses
// Two 16-bit values and ten 32-bit ones, which are the 44 bytes that ReadVirtualKeys skips per
// key.
constexpr int32_t kVirtualKeyRecordBytes = 2 + 2 + 10 * 4;
// Smallest encoded sizes, to bound counts before anything is allocated.
constexpr int32_t kMinValueBytes = 4;
// Each minimum counts the items of a record at 4 bytes each. For example, a tile record writes 14
// items, and a layer writes 12 items plus its 4 element counts.
constexpr int32_t kMinTileBytes = 14 * 4;
constexpr int32_t kMinLayerBytes = 16 * 4;
// At 200 bytes per instance, a count of 10 needs at least 2000 bytes left, or the save is judged
// damaged.
constexpr int32_t kMinInstanceBytes = 50 * 4;
constexpr int32_t kMinCameraBytes = 4;

// The absent-text marker of the buffer's text writes.
constexpr const char* kAbsentText = "\x04";

// ---- queue ----------------------------------------------------------------------------------
// The queued buffer is held by id, not by pointer: a script may free it before
// the next step, and the load must then find nothing rather than freed memory.
int32_t s_queuedBuffer = -1;
// While set, a file load owns this buffer: every further load request is refused until
// FreeFileBuffer releases it.
int32_t s_fileBuffer = -1;  // the buffer game_load made for its file

// ---- writing --------------------------------------------------------------------------------

struct SWriter {
    // Writes items in the exact order that the Read functions expect; any new field must be added
    // at the same point on both sides.
    IBuffer* b;
    void S16(int32_t v) { b->Write(eBuffer_S16, SValue::Int32(v)); }
    void S32(int32_t v) { b->Write(eBuffer_S32, SValue::Int32(v)); }
    // Goes through a 64-bit value so flags and colours above the signed 32-bit range keep their
    // value.
    void U32(uint32_t v) { b->Write(eBuffer_U32, SValue::Int64(int64_t(v))); }
    void F32(float v) { b->Write(eBuffer_F32, SValue::Real(v)); }
    void F64(double v) { b->Write(eBuffer_F64, SValue::Real(v)); }
    // Booleans take a full 32-bit item; the reader treats any value above 0 as true.
    void Bool(bool v) { S32(v ? 1 : 0); }
    void Text(const char* text) { b->WriteString(text); }
    void Value(const SValue& v) { v.WriteToBuffer(b); }
};

// A missing caption, or a caption with no text, is saved as an empty text.
const char* CaptionText(const SRefString* caption) { return caption && caption->text ? caption->text : ""; }

// Same order as the fields ParseSavedGame reads. The frame counter sits in the slot that the
// reader calls cursorImage.
void WriteHeader(SWriter& w) {
    w.S32(kSaveMagic);
    w.S32(int32_t(g_GameHeader.gameId));
    w.S32(Room_CurrentIndex);
    w.S32(Run_PendingRoom);
    w.S32(Run_TransitionKind);
    w.S32(Run_Score);
    w.Bool(Run_ShowScore);
    w.Bool(Run_ShowScoreSet);
    w.Text(CaptionText(Run_CaptionScore));
    w.S32(Run_Lives);
    w.Bool(Run_ShowLives);
    w.Text(CaptionText(Run_CaptionLives));
    w.F64(Run_Health);
    w.Bool(Run_ShowHealth);
    w.Text(CaptionText(Run_CaptionHealth));
    w.S32(Room_CursorSprite);
    w.S32(Run_FrameCounter);
    w.Bool(Run_DrawingEnabled);
}

// The six matrices of a camera in saved order.
std::array<const float*, kMatrixCount> CameraMatrices(const CCamera& c) {
    return {c.m_projMat, c.m_viewMat, c.m_viewProjMat, c.m_invProjMat, c.m_invViewMat, c.m_invViewProjMat};
}
// The writable twin, which ReadCameras fills in the same order as the writer.
std::array<float*, kMatrixCount> CameraMatrices(CCamera& c) {
    return {c.m_projMat, c.m_viewMat, c.m_viewProjMat, c.m_invProjMat, c.m_invViewMat, c.m_invViewProjMat};
}

// Writes the slot count, then one presence flag per slot, so empty slots take only 4 bytes.
void WriteCameras(SWriter& w) {
    const int32_t slots = g_CameraManager.Capacity();
    w.S32(slots);
    for (int32_t i = 0; i < slots; ++i) {
        const CCamera* c = g_CameraManager.GetCamera(i);
        w.Bool(c != nullptr);
        if (!c) continue;
        w.S32(c->m_id);
        // Six matrices of 16 floats each, in CameraMatrices order.
        for (const float* m : CameraMatrices(*c))
            for (int32_t e = 0; e < 16; ++e) w.F32(m[e]);
        w.F32(c->m_viewX);
        w.F32(c->m_viewY);
        w.F32(c->m_viewWidth);
        w.F32(c->m_viewHeight);
        w.F32(c->m_speedX);
        w.F32(c->m_speedY);
        w.F32(c->m_borderX);
        w.F32(c->m_borderY);
        w.F32(c->m_viewAngle);
        w.S32(c->m_targetInstance);
        w.S32(c->m_beginScript);
        w.S32(c->m_endScript);
        w.S32(c->m_updateScript);
        w.Bool(c->m_is2D);
        w.Bool(c->m_autoBuild);
    }
}

// Elements are saved grouped by kind (backgrounds, tilemaps, sprites, tiles), each group preceded
// by its count. Their order across kinds is therefore not kept, and kinds outside these four are
// not saved.
void WriteLayer(SWriter& w, const CLayer* layer) {
    w.S32(layer->m_id);
    w.Text(layer->m_pName);
    w.S32(layer->m_depth);
    w.F32(layer->m_xoffset);
    w.F32(layer->m_yoffset);
    w.F32(layer->m_hspeed);
    w.F32(layer->m_vspeed);
    w.Bool(layer->m_visible);
    w.Bool(layer->m_dynamic);
    w.S32(layer->m_beginScript);
    w.S32(layer->m_endScript);
    w.S32(layer->m_shader);
    auto count = [&](int32_t kind) {
        int32_t n = 0;
        for (const SLayerElement* e = layer->m_elements.first; e; e = e->next) n += e->kind == kind ? 1 : 0;
        return n;
    };
    auto each = [&](int32_t kind, auto write) {
        w.S32(count(kind));
        for (const SLayerElement* e = layer->m_elements.first; e; e = e->next)
            if (e->kind == kind) write(e);
    };
    each(eLayerElement_Background, [&](const SLayerElement* e) {
        // An element with no data still writes a full record of default values, so its group count
        // stays true.
        static const SLayerBackgroundData kNone{};
        const SLayerBackgroundData* d = static_cast<const SLayerBackgroundElement*>(e)->data;
        if (!d) d = &kNone;
        w.Bool(d->visible);
        w.Bool(d->foreground);
        w.S32(d->spriteIndex);
        w.Bool(d->htiled);
        w.Bool(d->vtiled);
        w.F32(d->xscale);
        w.F32(d->yscale);
        w.Bool(d->stretch);
        w.S32(d->blend);
        w.F32(d->alpha);
        w.F32(d->imageIndex);
        w.F32(d->imageSpeed);
        w.S32(d->speedType);
    });
    each(eLayerElement_Tilemap, [&](const SLayerElement* e) {
        const auto* t = static_cast<const SLayerTilemapElement*>(e);
        w.S32(t->tileset);
        w.Text(t->name ? t->name : "");
        w.F32(t->x);
        w.F32(t->y);
        // A tilemap without cells is saved as 0 x 0, and the cell loop then reads nothing through
        // the null pointer.
        const int32_t width = t->cells ? t->width : 0, height = t->cells ? t->height : 0;
        w.S32(width);
        w.S32(height);
        w.F32(t->animationFrame);
        // The count is multiplied in 64 bits so that a large width times height cannot overflow.
        for (int64_t i = 0; i < int64_t(width) * height; ++i) w.U32(t->cells[i]);
        w.U32(t->mask);
    });
    each(eLayerElement_Sprite, [&](const SLayerElement* e) {
        const auto* s = static_cast<const SLayerSpriteElement*>(e);
        w.S32(s->spriteIndex);
        w.F32(s->imageSpeed);
        w.S32(s->speedType);
        w.F32(s->xscale);
        w.F32(s->yscale);
        w.F32(s->angle);
        w.U32(s->blend);
        w.F32(s->alpha);
        w.F32(s->x);
        w.F32(s->y);
    });
    each(eLayerElement_Tile, [&](const SLayerElement* e) {
        const auto* t = static_cast<const SLayerTileElement*>(e);
        w.Bool(t->visible);
        w.S32(t->backgroundIndex);
        w.F32(t->x);
        w.F32(t->y);
        w.S32(t->width);
        w.S32(t->height);
        w.F32(t->xscale);
        w.F32(t->yscale);
        w.F32(t->spare);
        w.U32(t->blend);
        w.F32(t->alpha);
        w.S32(t->sourceX);
        w.S32(t->sourceY);
    });
}

// Same order as ReadInstance. The variable section follows only when the program has instance
// variables, and ReadInstance applies the same test.
void WriteInstance(SWriter& w, CInstance* i) {
    const SBoundingBox& box = i->GetBoundingBox();
    w.S32(i->id);
    w.U32(i->flags);
    w.S32(i->objectIndex);
    w.S32(i->spriteIndex);
    w.F32(i->imageIndex);
    w.F32(i->imageSpeed);
    w.F32(i->imageXScale);
    w.F32(i->imageYScale);
    w.F32(i->imageAngle);
    w.F32(i->imageAlpha);
    w.U32(i->imageBlend);
    w.S32(i->maskIndex);
    w.F32(i->depth);
    w.F32(i->x);
    w.F32(i->y);
    w.F32(i->xstart);
    w.F32(i->ystart);
    w.F32(i->xprevious);
    w.F32(i->yprevious);
    w.F32(i->direction);
    w.F32(i->speed);
    w.F32(i->friction);
    w.F32(i->gravityDirection);
    w.F32(i->gravity);
    w.F32(i->hspeed);
    w.F32(i->vspeed);
    w.S32(box.left);
    w.S32(box.right);
    w.S32(box.top);
    w.S32(box.bottom);
    w.Bool(i->IsPersistent());
    for (int32_t a : i->alarm) w.S32(a);
    const SPathAndTimeline* p = i->pPathAndTimeline;
    w.Bool(p != nullptr);
    if (p) {
        w.S32(p->pathIndex);
        w.F32(p->pathPosition);
        w.F32(p->pathPositionPrevious);
        w.F32(p->pathSpeed);
        w.F32(p->pathScale);
        w.F32(p->pathOrientation);
        w.S32(p->pathEndAction);
        w.F32(p->pathStartX);
        w.F32(p->pathStartY);
        w.S32(p->timelineIndex);
        w.F32(p->timelinePrevious);
        w.F32(p->timelinePosition);
        w.F32(p->timelineSpeed);
    }
    w.S32(i->layerId);
    const int32_t variables = Code_Variable_InstanceCount();
    if (variables > 0) {
        w.S32(variables);
        for (int32_t n = 0; n < variables; ++n) {
            // With a slot array, indices past its capacity are saved as unset. Without one,
            // FindSlot looks the variable up, and a missing one is also saved as unset, so the
            // count always matches.
            const SValue* cell = i->slots ? (n < i->slotCapacity ? &i->slots[n] : nullptr) : i->FindSlot(n);
            w.Value(cell ? *cell : SValue::Unset());
        }
    }
}

void WriteRoom(SWriter& w, CRoom* room) {
    w.Text(room->m_pCaption);
    w.S32(room->m_width);
    w.S32(room->m_height);
    w.S32(room->m_speed);
    w.Bool(room->persistent);
    w.U32(uint32_t(room->m_colour));
    w.Bool(room->m_showColour);
    w.Text(room->m_pCode);
    // The reader expects exactly ROOM_BACKGROUND_COUNT background records and ROOM_VIEW_COUNT view
    // records.
    for (const SRoomBackground* b : room->m_pBackgrounds) {
        w.Bool(b->visible);
        w.Bool(b->foreground);
        w.S32(b->index);
        w.F32(b->x);
        w.F32(b->y);
        w.Bool(b->htiled);
        w.Bool(b->vtiled);
        w.F32(b->hspeed);
        w.F32(b->vspeed);
        w.F32(b->xscale);
        w.F32(b->yscale);
        w.S32(b->blend);
        w.F32(b->alpha);
    }
    w.Bool(room->m_enableViews);
    for (const SRoomView* v : room->m_pViews) {
        w.Bool(v->visible);
        // View rectangles are saved as truncated integers and read back as floats.
        w.S32(int32_t(v->xview));
        w.S32(int32_t(v->yview));
        w.S32(int32_t(v->wview));
        w.S32(int32_t(v->hview));
        w.S32(v->xport);
        w.S32(v->yport);
        w.S32(v->wport);
        w.S32(v->hport);
        w.F32(v->angle);
        w.S32(v->hborder);
        w.S32(v->vborder);
        w.S32(v->hspeed);
        w.S32(v->vspeed);
        w.S32(v->followObject);
        w.S32(v->surfaceID);
        w.S32(v->cameraID);
    }
    // A room without a tile array writes a count of 0, which matches the guarded loop below.
    w.S32(room->m_pTiles ? room->m_tileCount : 0);
    for (int32_t n = 0; room->m_pTiles && n < room->m_tileCount; ++n) {
        const SRoomTile& t = room->m_pTiles[n];
        w.F32(t.x);
        w.F32(t.y);
        w.S32(t.backgroundIndex);
        w.S32(t.sourceLeft);
        w.S32(t.sourceTop);
        w.S32(t.width);
        w.S32(t.height);
        w.F32(t.depth);
        w.S32(t.id);
        w.F32(t.xscale);
        w.F32(t.yscale);
        w.S32(t.blend);
        w.F32(t.alpha);
        w.Bool(t.visible);
    }
    int32_t layers = 0;
    for (const CLayer* l = room->m_pFirstLayer; l; l = l->m_pNext) ++layers;
    w.S32(layers);
    for (const CLayer* l = room->m_pFirstLayer; l; l = l->m_pNext) WriteLayer(w, l);
    // The active list, then the deactivated list, each counted first; ReadRoom reads them back
    // into the two lists in the same order.
    for (SRoomInstanceList* list : {&room->active, &room->deactivated}) {
        int32_t n = 0;
        for (CInstance* i = list->first; i; i = i->pNext) ++n;
        w.S32(n);
        for (CInstance* i = list->first; i; i = i->pNext) WriteInstance(w, i);
    }
}

// ---- reading --------------------------------------------------------------------------------

// Bounds-checked typed reads; the first failure sticks and later reads give 0.
struct SReader {
    IBuffer* b;
    int32_t end = 0;
    bool ok = true;

    // Finds the end by seeking there, then returns to the starting position, so reading begins
    // where the caller left the buffer.
    explicit SReader(IBuffer* buffer) : b(buffer) {
        const int position = b->GetPosition();
        end = b->Seek(eBuffer_SeekEnd, 0);
        b->Seek(eBuffer_SeekStart, position);
    }
    // 0 once the position is at or past the end, so any nonzero count then fails.
    int32_t Remaining() const { return end > b->GetPosition() ? end - b->GetPosition() : 0; }
    bool Number(int type, SValue& v) {
        // After the first failure, no further bytes are read.
        if (ok && b->Read(type, v) == 0) return true;
        ok = false;
        return false;
    }
    int64_t Whole(int type) {
        SValue v;
        if (!Number(type, v)) return 0;
        if (v.Kind() == VALUE_INT64) return v.v64;
        if (v.Kind() == VALUE_INT32) return v.v32;
        // A real value outside about ±9.2e18 gives 0, because converting it to int64 would be
        // undefined behaviour.
        return v.real >= -9.2e18 && v.real <= 9.2e18 ? int64_t(v.real) : 0;
    }
    int32_t S16() { return int32_t(Whole(eBuffer_S16)); }
    int32_t S32() { return int32_t(Whole(eBuffer_S32)); }
    uint32_t U32() { return uint32_t(Whole(eBuffer_U32)); }
    // Any value of 1 or more is true; 0 and negative values are false.
    bool Bool() { return S32() > 0; }
    double F64() {
        SValue v;
        return Number(eBuffer_F64, v) ? v.ToReal() : 0.0;
    }
    float F32() {
        SValue v;
        return Number(eBuffer_F32, v) ? float(v.ToReal()) : 0.0f;
    }
    // A position, scale, angle or motion: no running game holds an infinite or
    // NaN one, and it would reach the integer casts of bounding boxes and
    // tile culling; such a save is damaged.
    float Finite() {
        const float v = F32();
        if (!std::isfinite(v)) ok = false;
        // Once the reader has failed, it gives 0 even for a finite value.
        return ok ? v : 0.0f;
    }
    // A text; absent (the marker) gives false in *present.
    std::string Text(bool* present = nullptr) {
        SValue v;
        // A value that is not a string counts as damage, just as a failed read does.
        if (!ok || b->Read(eBuffer_String, v) != 0 || v.Kind() != VALUE_STRING) {
            ok = false;
            if (present) *present = false;
            return {};
        }
        std::string text = v.pString && v.pString->text ? v.pString->text : "";
        // Only the exact marker counts as absent; an empty text is present.
        if (present) *present = text != kAbsentText;
        return text;
    }
    void Value(SValue& out) {
        if (ok && !out.ReadFromBuffer(b)) ok = false;
    }
    // A count that the remaining bytes can hold at minBytes per record.
    int32_t Count(int32_t minBytes) {
        const int32_t n = S32();
        // For example, n 3 with minBytes 56 needs 168 bytes; with 100 left, the read fails and the
        // count is 0. The product is taken in 64 bits.
        if (ok && (n < 0 || int64_t(n) * minBytes > Remaining())) ok = false;
        return ok ? n : 0;
    }
};

// The staging copy of one instance record. MakeInstance turns it into a CInstance only after the
// whole save has parsed.
struct SSavedInstance {
    int32_t id;
    uint32_t flags;
    int32_t objectIndex, spriteIndex;
    float imageIndex, imageSpeed, imageXScale, imageYScale, imageAngle, imageAlpha;
    uint32_t imageBlend;
    int32_t maskIndex;
    float depth, x, y, xstart, ystart, xprevious, yprevious, direction, speed, friction, gravityDirection, gravity, hspeed,
        vspeed;
    SBoundingBox bbox;
    bool persistent;
    int32_t alarm[INSTANCE_ALARM_COUNT];
    bool hasPath;
    SPathAndTimeline path;
    int32_t layerId;
    int32_t variableCount = -1;  // -1: the record holds no variables
    std::unique_ptr<SValue[]> variables;  // fixed addresses: arrays record their owner value
};

// hasCaption and hasCode tell an absent text (null in the room) from an empty one.
struct SSavedRoom {
    std::string caption, code;
    bool hasCaption, hasCode;
    int32_t width, height, speed;
    bool persistent;
    uint32_t colour;
    bool showColour;
    SRoomBackground backgrounds[ROOM_BACKGROUND_COUNT];
    bool enableViews;
    SRoomView views[ROOM_VIEW_COUNT];
    std::vector<SRoomTile> tiles;
    std::vector<SSavedLayer> layers;
    std::vector<SSavedInstance> active, deactivated;
};

struct SSavedGame {
    int32_t gameId, currentRoom, pendingRoom, transitionKind, score;
    bool showScore, showScoreSet;
    std::string captionScore;
    int32_t lives;
    bool showLives;
    std::string captionLives;
    double health;
    bool showHealth;
    std::string captionHealth;
    // cursorImage carries the value written from Run_FrameCounter, and Apply puts it back there.
    int32_t cursorSprite, cursorImage;
    bool drawingEnabled;
    int globalsPosition = 0;  // where the global-variable section starts
    int virtualKeysPosition = -1;  // where the virtual-key block starts, -1 when the save has none
    std::vector<std::unique_ptr<CCamera>> cameras;  // by slot, null for an empty slot
    int32_t lastInstanceId = 0, lastTileId = 0;
    std::vector<std::unique_ptr<SSavedRoom>> rooms;  // by slot, null for an empty slot
};

// Parsing only advances the position past the section. Variable_LoadGlobals reads it again from
// globalsPosition.
void ReadGlobals(SReader& r) {
    // Only parsed here; the section is applied from the buffer once the whole
    // saved game proved sound.
    const int32_t count = r.Count(kMinValueBytes);
    for (int32_t i = 0; i < count && r.ok; ++i) {
        SValue v;
        r.Value(v);
    }
    // A count of 4-byte items, each read and discarded.
    const int32_t flags = r.Count(4);
    for (int32_t i = 0; i < flags && r.ok; ++i) r.S32();
}

void ReadCameras(SReader& r, SSavedGame& g) {
    const int32_t slots = r.Count(4);
    // Count(4) bounds the slot count, since each slot takes at least its 4-byte presence flag.
    g.cameras.resize(size_t(slots));
    for (int32_t i = 0; i < slots && r.ok; ++i) {
        if (!r.Bool()) continue;
        // The camera is owned by the unique_ptr, so one abandoned on failure is freed with the
        // staging game.
        auto c = std::make_unique<CCamera>();
        c->m_id = r.S32();
        // The id may not exceed the records the remaining bytes could hold plus the slot count.
        // For example, 8 slots with 400 bytes left allow ids 0 to 108.
        if (r.ok && (c->m_id < 0 || c->m_id > r.Remaining() / kMinCameraBytes + slots)) r.ok = false;
        for (float* m : CameraMatrices(*c))
            for (int32_t e = 0; e < 16; ++e) m[e] = r.Finite();
        c->m_viewX = r.Finite();
        c->m_viewY = r.Finite();
        c->m_viewWidth = r.Finite();
        c->m_viewHeight = r.Finite();
        c->m_speedX = r.Finite();
        c->m_speedY = r.Finite();
        c->m_borderX = r.Finite();
        c->m_borderY = r.Finite();
        c->m_viewAngle = r.Finite();
        c->m_targetInstance = r.S32();
        c->m_beginScript = r.S32();
        c->m_endScript = r.S32();
        c->m_updateScript = r.S32();
        c->m_is2D = r.Bool();
        c->m_autoBuild = r.Bool();
        g.cameras[size_t(i)] = std::move(c);
    }
}

void ReadLayer(SReader& r, SSavedLayer& l) {
    l.id = r.S32();
    l.name = r.Text(&l.hasName);
    l.depth = r.S32();
    l.xoffset = r.Finite();
    l.yoffset = r.Finite();
    l.hspeed = r.Finite();
    l.vspeed = r.Finite();
    l.visible = r.Bool();
    l.dynamic = r.Bool();
    l.beginScript = r.S32();
    l.endScript = r.S32();
    l.shader = r.S32();
    // A background record is 13 items, so each one needs at least 52 bytes.
    l.backgrounds.resize(size_t(r.Count(13 * 4)));
    for (SLayerBackgroundData& d : l.backgrounds) {
        d.visible = r.Bool();
        d.foreground = r.Bool();
        d.spriteIndex = r.S32();
        d.htiled = r.Bool();
        d.vtiled = r.Bool();
        d.xscale = r.Finite();
        d.yscale = r.Finite();
        d.stretch = r.Bool();
        d.blend = r.S32();
        d.alpha = r.F32();
        d.imageIndex = r.F32();
        d.imageSpeed = r.F32();
        d.speedType = r.S32();
    }
    l.tilemaps.resize(size_t(r.Count(8 * 4)));
    for (SSavedLayer::STilemap& t : l.tilemaps) {
        t.tileset = r.S32();
        t.name = r.Text();
        t.x = r.Finite();
        t.y = r.Finite();
        t.width = r.S32();
        t.height = r.S32();
        t.animationFrame = r.F32();
        const int64_t cells = int64_t(t.width) * t.height;
        // Negative sizes fail, and so does a cell count the bytes left cannot hold at 4 bytes
        // each. For example, 100 x 100 cells needs 40000 bytes. The layer is abandoned with ok
        // cleared.
        if (!r.ok || t.width < 0 || t.height < 0 || cells > r.Remaining() / 4) {
            r.ok = false;
            return;
        }
        t.cells.resize(size_t(cells));
        for (uint32_t& c : t.cells) c = r.U32();
        t.mask = r.U32();
    }
    l.sprites.resize(size_t(r.Count(10 * 4)));
    for (SLayerSpriteElement& s : l.sprites) {
        // Each record starts from defaults, so members the save does not hold are not left over
        // from an earlier value.
        s = SLayerSpriteElement{};
        s.spriteIndex = r.S32();
        s.imageSpeed = r.F32();
        s.speedType = r.S32();
        s.xscale = r.Finite();
        s.yscale = r.Finite();
        s.angle = r.Finite();
        s.blend = r.U32();
        s.alpha = r.F32();
        s.x = r.Finite();
        s.y = r.Finite();
    }
    l.tiles.resize(size_t(r.Count(13 * 4)));
    for (SLayerTileElement& t : l.tiles) {
        t = SLayerTileElement{};
        t.visible = r.Bool();
        t.backgroundIndex = r.S32();
        t.x = r.Finite();
        t.y = r.Finite();
        t.width = r.S32();
        t.height = r.S32();
        t.xscale = r.Finite();
        t.yscale = r.Finite();
        t.spare = r.F32();
        t.blend = r.U32();
        t.alpha = r.F32();
        t.sourceX = r.S32();
        t.sourceY = r.S32();
    }
}

// Same order as WriteInstance. Path and timeline fields follow only when the presence flag is set.
void ReadInstance(SReader& r, SSavedInstance& i) {
    i.id = r.S32();
    i.flags = r.U32();
    i.objectIndex = r.S32();
    i.spriteIndex = r.S32();
    i.imageIndex = r.F32();
    i.imageSpeed = r.F32();
    i.imageXScale = r.Finite();
    i.imageYScale = r.Finite();
    i.imageAngle = r.Finite();
    i.imageAlpha = r.F32();
    i.imageBlend = r.U32();
    i.maskIndex = r.S32();
    i.depth = r.Finite();
    i.x = r.Finite();
    i.y = r.Finite();
    i.xstart = r.Finite();
    i.ystart = r.Finite();
    i.xprevious = r.Finite();
    i.yprevious = r.Finite();
    i.direction = r.Finite();
    i.speed = r.Finite();
    i.friction = r.Finite();
    i.gravityDirection = r.Finite();
    i.gravity = r.Finite();
    i.hspeed = r.Finite();
    i.vspeed = r.Finite();
    i.bbox.left = r.S32();
    i.bbox.right = r.S32();
    i.bbox.top = r.S32();
    i.bbox.bottom = r.S32();
    i.persistent = r.Bool();
    for (int32_t& a : i.alarm) a = r.S32();
    i.hasPath = r.Bool();
    if (i.hasPath) {
        SPathAndTimeline& p = i.path;
        p.pathIndex = r.S32();
        p.pathPosition = r.Finite();
        p.pathPositionPrevious = r.Finite();
        p.pathSpeed = r.Finite();
        p.pathScale = r.Finite();
        p.pathOrientation = r.Finite();
        p.pathEndAction = r.S32();
        p.pathStartX = r.Finite();
        p.pathStartY = r.Finite();
        p.timelineIndex = r.S32();
        p.timelinePrevious = r.F32();
        p.timelinePosition = r.F32();
        p.timelineSpeed = r.F32();
    }
    i.layerId = r.S32();
    // The section is expected only when the program has instance variables now. MakeInstance warns
    // when the saved count differs from the current one.
    if (Code_Variable_InstanceCount() > 0) {
        i.variableCount = r.Count(kMinValueBytes);
        // A failed count gives 0, so the array is empty and no values are read.
        i.variables = std::make_unique<SValue[]>(size_t(i.variableCount));
        for (int32_t n = 0; n < i.variableCount && r.ok; ++n) r.Value(i.variables[size_t(n)]);
    }
}

void ReadRoom(SReader& r, SSavedRoom& room) {
    room.caption = r.Text(&room.hasCaption);
    room.width = r.S32();
    room.height = r.S32();
    room.speed = r.S32();
    room.persistent = r.Bool();
    room.colour = r.U32();
    room.showColour = r.Bool();
    room.code = r.Text(&room.hasCode);
    for (SRoomBackground& b : room.backgrounds) {
        b.visible = r.Bool();
        b.foreground = r.Bool();
        b.index = r.S32();
        b.x = r.Finite();
        b.y = r.Finite();
        b.htiled = r.Bool();
        b.vtiled = r.Bool();
        b.hspeed = r.Finite();
        b.vspeed = r.Finite();
        b.xscale = r.Finite();
        b.yscale = r.Finite();
        b.blend = r.S32();
        b.alpha = r.F32();
    }
    room.enableViews = r.Bool();
    for (SRoomView& v : room.views) {
        v.visible = r.Bool();
        // Views are widened from saved integers; ports go through Room_PortValue.
        v.xview = float(r.S32());
        v.yview = float(r.S32());
        v.wview = float(r.S32());
        v.hview = float(r.S32());
        v.xport = Room_PortValue(r.S32());
        v.yport = Room_PortValue(r.S32());
        v.wport = Room_PortValue(r.S32());
        v.hport = Room_PortValue(r.S32());
        v.angle = r.Finite();
        v.hborder = r.S32();
        v.vborder = r.S32();
        v.hspeed = r.S32();
        v.vspeed = r.S32();
        v.followObject = r.S32();
        v.surfaceID = r.S32();
        v.cameraID = r.S32();
    }
    room.tiles.resize(size_t(r.Count(kMinTileBytes)));
    for (SRoomTile& t : room.tiles) {
        t.x = r.Finite();
        t.y = r.Finite();
        t.backgroundIndex = r.S32();
        t.sourceLeft = r.S32();
        t.sourceTop = r.S32();
        t.width = r.S32();
        t.height = r.S32();
        t.depth = r.Finite();
        t.id = r.S32();
        t.xscale = r.Finite();
        t.yscale = r.Finite();
        t.blend = r.S32();
        t.alpha = r.F32();
        t.visible = r.Bool();
    }
    room.layers.resize(size_t(r.Count(kMinLayerBytes)));
    // Layers and instances stop at the first failure instead of reading the rest as zeros.
    for (size_t n = 0; n < room.layers.size() && r.ok; ++n) ReadLayer(r, room.layers[n]);
    for (std::vector<SSavedInstance>* list : {&room.active, &room.deactivated}) {
        list->resize(size_t(r.Count(kMinInstanceBytes)));
        for (size_t n = 0; n < list->size() && r.ok; ++n) ReadInstance(r, (*list)[n]);
    }
}

// The virtual-key block is checked and skipped here; the keys take it when the
// save is applied.
void ReadVirtualKeys(SReader& r, SSavedGame& g) {
    // Fewer than 4 bytes left means the save has no key block, and the parse still succeeds.
    if (r.Remaining() < 4) return;  // older saves may end before it
    const int position = r.b->GetPosition();
    g.virtualKeysPosition = position;
    // Anything other than the marker is not a key block: the position is restored and those bytes
    // are left unread.
    if (r.S32() != kSaveMagic) {
        g.virtualKeysPosition = -1;
        r.b->Seek(eBuffer_SeekStart, position);
        return;
    }
    const int32_t keys = r.Count(kVirtualKeyRecordBytes);
    for (int32_t k = 0; k < keys && r.ok; ++k) {
        r.S16();
        r.S16();
        for (int32_t n = 0; n < 10; ++n) r.S32();
    }
}

bool PendingRoomIsSound(const SSavedGame& g) {
    switch (g.pendingRoom) {
        case ROOM_NONE:
        case ROOM_ENDGAME:
        case ROOM_RESTARTGAME:
        case ROOM_LOADGAME:
        case ROOM_ABORTGAME:
            return true;
        default:
            if (Room_Exists(g.pendingRoom)) return true;
            // A plain room index must name a room that exists or a room present in this save.
            return g.pendingRoom >= 0 && size_t(g.pendingRoom) < g.rooms.size() && g.rooms[size_t(g.pendingRoom)];
    }
}

// The whole saved game at the buffer's position; false when it is damaged.
// A wrong magic answers false with *wrongMagic set.
bool ParseSavedGame(IBuffer* buffer, SSavedGame& g, bool* wrongMagic) {
    SReader r(buffer);
    *wrongMagic = false;
    // wrongMagic is set only when the read itself worked, so a buffer too short to hold the magic
    // is reported as damaged.
    if (r.S32() != kSaveMagic) {
        *wrongMagic = r.ok;
        return false;
    }
    g.gameId = r.S32();
    g.currentRoom = r.S32();
    g.pendingRoom = r.S32();
    g.transitionKind = r.S32();
    g.score = r.S32();
    g.showScore = r.Bool();
    g.showScoreSet = r.Bool();
    g.captionScore = r.Text();
    g.lives = r.S32();
    g.showLives = r.Bool();
    g.captionLives = r.Text();
    g.health = r.F64();
    g.showHealth = r.Bool();
    g.captionHealth = r.Text();
    g.cursorSprite = r.S32();
    g.cursorImage = r.S32();
    g.drawingEnabled = r.Bool();
    // Recorded before ReadGlobals so that Apply can come back to the globals section.
    g.globalsPosition = buffer->GetPosition();
    ReadGlobals(r);
    ReadCameras(r, g);
    // The room count comes before the two id counters, as the writer put them.
    const int32_t rooms = r.Count(4);
    g.lastInstanceId = r.S32();
    g.lastTileId = r.S32();
    g.rooms.resize(size_t(rooms));
    for (int32_t i = 0; i < rooms && r.ok; ++i) {
        if (!r.Bool()) continue;
        g.rooms[size_t(i)] = std::make_unique<SSavedRoom>();
        ReadRoom(r, *g.rooms[size_t(i)]);
    }
    if (r.ok) ReadVirtualKeys(r, g);
    // A saved game is played in its current room: one without it is unusable.
    if (r.ok && (g.currentRoom < 0 || g.currentRoom >= rooms || !g.rooms[size_t(g.currentRoom)])) r.ok = false;
    // The next frame acts on the pending room: it must be a request the frame
    // knows or a room that exists, never an index it would grow the room
    // table to.
    if (r.ok && !PendingRoomIsSound(g)) r.ok = false;
    // On false, the staging records are dropped with the SSavedGame, and the running game is left
    // untouched.
    return r.ok;
}

// ---- applying -------------------------------------------------------------------------------

void SetCaption(SRefString*& caption, const std::string& text) {
    // The new record goes to Run_SetCaption, and then this function's own reference is released.
    SRefString* record = new SRefString(text.c_str());
    Run_SetCaption(caption, record);
    record->Release();
}

// Absent gives null. A present text, even an empty one, gets an owned VN_Alloc copy including its
// terminator.
char* OwnedText(const std::string& text, bool present) {
    if (!present) return nullptr;
    char* copy = static_cast<char*>(VN_Alloc(text.size() + 1));
    memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

CInstance* MakeInstance(SSavedInstance& s, bool current) {
    auto* i = new CInstance(0.0f, 0.0f, 0, 0, false);
    i->id = s.id;
    // Keeps the new instance's INSTANCE_ON_LAYER bit and takes every other bit from the save,
    // because layer membership is set when the room places the instance.
    i->flags = (i->flags & INSTANCE_ON_LAYER) | (s.flags & ~INSTANCE_ON_LAYER);
    // The object gives mask, depth, solid, visible and sprite; what follows
    // overwrites all but the visible and solid bits with the saved state.
    i->SetObjectIndex(s.objectIndex, current && !(s.flags & INSTANCE_DEACTIVATED));
    i->lastFrameCount = -1.0f;
    i->spriteIndex = s.spriteIndex;
    i->imageIndex = s.imageIndex;
    i->imageSpeed = s.imageSpeed;
    i->imageXScale = s.imageXScale;
    i->imageYScale = s.imageYScale;
    i->imageAngle = s.imageAngle;
    i->imageAlpha = s.imageAlpha;
    i->imageBlend = s.imageBlend;
    i->maskIndex = s.maskIndex;
    i->depth = s.depth;
    i->x = s.x;
    i->y = s.y;
    i->xstart = s.xstart;
    i->ystart = s.ystart;
    i->xprevious = s.xprevious;
    i->yprevious = s.yprevious;
    i->direction = s.direction;
    i->speed = s.speed;
    i->friction = s.friction;
    i->gravityDirection = s.gravityDirection;
    i->gravity = s.gravity;
    i->hspeed = s.hspeed;
    i->vspeed = s.vspeed;
    i->bbox = s.bbox;
    if (s.persistent)
        i->flags |= INSTANCE_PERSISTENT;
    else
        i->flags &= ~INSTANCE_PERSISTENT;
    for (int32_t a = 0; a < INSTANCE_ALARM_COUNT; ++a) i->alarm[a] = s.alarm[a];
    if (s.hasPath) {
        SPathAndTimeline* p = i->PathAndTimeline();
        *p = s.path;
        // Path positions are clamped to 0..1, so a saved 1.3 becomes 1.
        p->pathPosition = p->pathPosition < 0.0f ? 0.0f : (p->pathPosition > 1.0f ? 1.0f : p->pathPosition);
        p->pathPositionPrevious =
            p->pathPositionPrevious < 0.0f ? 0.0f : (p->pathPositionPrevious > 1.0f ? 1.0f : p->pathPositionPrevious);
    }
    i->layerId = s.layerId;
    // Moves each staged value into its cell: the cell's old content is freed first, and an array
    // that names the staging value as owner is pointed at the cell.
    if (s.variableCount >= 0) {
        if (s.variableCount != Code_Variable_InstanceCount())
            g_pDebugConsole->Output("WARNING! game_load variable mismatch - unpredictable results!");
        for (int32_t n = 0; n < s.variableCount; ++n) {
            SValue* cell = i->SlotCell(n);
            if (!cell) continue;  // beyond a fixed slot array
            SValue& loaded = s.variables[size_t(n)];
            if (cell->NeedsFree()) cell->Free();
            cell->v64 = loaded.v64;
            cell->flags = loaded.flags;
            cell->kind = loaded.kind;
            if (cell->Kind() == VALUE_ARRAY && cell->pArray && cell->pArray->owner == &loaded) cell->pArray->owner = cell;
            // The staging value is emptied so that it no longer refers to what the cell now holds.
            loaded.v64 = 0;
            loaded.kind = VALUE_UNDEFINED;
        }
    }
    if (!current) CollisionTree_RemoveInstance(i);  // parked rooms keep nothing in the index
    return i;
}

// Builds one room from its staging record. Only the room marked current is made current before its
// layers and instances are placed.
CRoom* MakeRoom(SSavedRoom& s, bool current) {
    auto* room = new CRoom;
    if (current) Room_SetCurrent(room);  // layers and instances are placed in the running room
    room->m_pCaption = OwnedText(s.caption, s.hasCaption);
    room->m_width = s.width;
    room->m_height = s.height;
    room->m_speed = s.speed;
    room->persistent = s.persistent;
    room->m_colour = int32_t(s.colour);
    room->m_showColour = s.showColour;
    room->m_pCode = OwnedText(s.code, s.hasCode);
    for (int32_t n = 0; n < ROOM_BACKGROUND_COUNT; ++n) *room->m_pBackgrounds[n] = s.backgrounds[n];
    room->m_enableViews = s.enableViews;
    for (int32_t n = 0; n < ROOM_VIEW_COUNT; ++n) *room->m_pViews[n] = s.views[n];
    if (!s.tiles.empty()) {
        // The tile array is allocated at its exact size, with capacity equal to count.
        room->m_pTiles = static_cast<SRoomTile*>(VN_Alloc(sizeof(SRoomTile) * s.tiles.size()));
        memcpy(room->m_pTiles, s.tiles.data(), sizeof(SRoomTile) * s.tiles.size());
        room->m_tileCount = room->m_tileCapacity = int32_t(s.tiles.size());
    }
    for (const SSavedLayer& l : s.layers) CLayerManager::RestoreLayer(room, l);
    // The list an instance was saved in decides whether it is deactivated, and
    // one destroyed in the frame of the save (its free still pending) stays
    // gone: a flag that disagreed with its list would let it outlive a room.
    for (SSavedInstance& si : s.active) {
        if (si.flags & INSTANCE_DELETED) continue;
        si.flags &= ~INSTANCE_DEACTIVATED;
        CInstance* i = MakeInstance(si, current);
        if (current) {
            // The running room places an instance through PlaceInstance. A parked room only keeps
            // it in its active list by depth, with no id map entry and no layer.
            room->PlaceInstance(i);
        } else {
            room->active.InsertByDepth(i);
        }
    }
    for (SSavedInstance& si : s.deactivated) {
        if (si.flags & INSTANCE_DELETED) continue;
        si.flags |= INSTANCE_DEACTIVATED;
        CInstance* i = MakeInstance(si, current);
        // Deactivated instances keep their saved order. In the running room they also enter the id
        // map and a layer, but not the active list.
        room->deactivated.Append(i);
        if (current) {
            Instance_IdMap.Insert(i->id, i);
            CLayerManager::AddInstance(room, i);
        }
    }
    return room;
}

// Runs only after ParseSavedGame succeeded. The steps are ordered: values, globals and keys,
// cameras, clearing every live instance, counters, rooms, then the current room and the collision
// tree.
void Apply(SSavedGame& g, IBuffer* buffer) {
    // 1. Game values.
    g_GameHeader.gameId = uint32_t(g.gameId);
    Run_PendingRoom = g.pendingRoom;
    Run_TransitionKind = g.transitionKind;
    Run_Score = g.score;
    Run_ShowScore = g.showScore;
    Run_ShowScoreSet = g.showScoreSet;
    SetCaption(Run_CaptionScore, g.captionScore);
    Run_Lives = g.lives;
    Run_ShowLives = g.showLives;
    SetCaption(Run_CaptionLives, g.captionLives);
    Run_Health = g.health;
    Run_ShowHealth = g.showHealth;
    SetCaption(Run_CaptionHealth, g.captionHealth);
    Room_CursorSprite = g.cursorSprite;
    Run_FrameCounter = g.cursorImage;
    Run_DrawingEnabled = g.drawingEnabled;

    // 2. Globals, from the section already checked.
    const int after = buffer->GetPosition();
    buffer->Seek(eBuffer_SeekStart, g.globalsPosition);
    Variable_LoadGlobals(buffer);
    if (g.virtualKeysPosition >= 0) {
        buffer->Seek(eBuffer_SeekStart, g.virtualKeysPosition);
        VirtualKey_LoadState(buffer);
    }
    buffer->Seek(eBuffer_SeekStart, after);

    // 3. Cameras: the saved store replaces the running one.
    for (int32_t slot = 0; slot < g_CameraManager.Capacity(); ++slot) g_CameraManager.DestroyCamera(slot);
    for (std::unique_ptr<CCamera>& c : g.cameras)
        if (c) {
            const int32_t id = c->m_id;
            // Ownership passes to the manager, so the staging vector no longer frees the camera.
            g_CameraManager.AddCameraAt(c.release(), id);
        }

    // 4. Every live instance goes without an event; parked rooms keep theirs
    // out of the id map, so each instance is destroyed exactly once.
    if (CRoom* room = Room_Current) {
        room->ClearInstances();
        room->ClearDeactivatedInstances();
    }
    Object_ClearAllInstanceLists();
    Instance_DestroyAll();
    CollisionTree_Reset();

    // 5, 6. Counters and rooms.
    Instance_IdCounter = g.lastInstanceId;
    Room_LastTileID = g.lastTileId;
    if (g_LayerModel)
        for (int32_t i = 0; i < Room_Number(); ++i)
            if (CRoom* room = Room_GetRunRoom(i))
                for (SRoomView* v : room->m_pViews) v->cameraID = -1;  // the cameras were replaced above
    Room_SetCurrent(nullptr);
    Room_InitRunRooms();
    for (size_t i = 0; i < g.rooms.size(); ++i)
        if (g.rooms[i]) {
            const bool current = int32_t(i) == g.currentRoom;
            Room_SetRunRoom(int32_t(i), MakeRoom(*g.rooms[i], current));
        }

    // 7 - 9. The saved room runs.
    CRoom* room = Room_GetRunRoom(g.currentRoom);
    Room_SetCurrent(room);
    Room_CurrentIndex = g.currentRoom;
    Room_UpdateWindowSize();
    // Only the active list enters the collision tree, then the tree is rebuilt.
    for (CInstance* i = room->active.first; i; i = i->pNext) CollisionTree_AddInstance(i);
    CollisionTree_Rebuild(false);
}

// Releases only the buffer that a file load made. A script's own buffer is never freed here.
void FreeFileBuffer() {
    if (s_fileBuffer != -1) Buffer_Free(s_fileBuffer);
    s_fileBuffer = -1;
}

}  // namespace

// ---- built-ins ------------------------------------------------------------------------------

void F_game_save(SValue&, CInstance*, CInstance*, int, SValue* args) { SaveGame_SaveToFile(KLGS(args, 0)); }

void F_game_load(SValue&, CInstance*, CInstance*, int, SValue* args) {
    // Acted on at the end of the frame, like a room change; a second request
    // before then is ignored, so the first one asked for is the one loaded.
    if (Run_PendingRoom == ROOM_LOADGAME || s_fileBuffer != -1) {
        g_pDebugConsole->Output("WARNING: Load game being ignored due to load game already queued\n");
        return;
    }
    Command_GameLoad(KLGS(args, 0));
}

void F_game_save_buffer(SValue&, CInstance*, CInstance*, int, SValue* args) { SaveGame_WriteToBuffer(KLGI32(args, 0)); }

void F_game_load_buffer(SValue&, CInstance*, CInstance*, int, SValue* args) { SaveGame_QueueBuffer(KLGI32(args, 0)); }

// ---- entry points -------------------------------------------------------------------------------

int32_t SaveGame_WriteToBuffer(int32_t bufferId) {
    // Writes at the buffer's current position in the order ParseSavedGame reads. It gives 0 only
    // when there is no such buffer.
    IBuffer* buffer = Buffer_Get(bufferId);
    if (!buffer) return 0;
    SWriter w{buffer};
    WriteHeader(w);
    Variable_SaveGlobals(buffer);
    WriteCameras(w);
    const int32_t rooms = Room_Number();
    w.S32(rooms);
    w.S32(Instance_IdCounter);
    w.S32(Room_LastTileID);
    for (int32_t i = 0; i < rooms; ++i) {
        CRoom* room = Room_GetRunRoom(i);
        w.Bool(room != nullptr);
        if (!room) continue;
        // The error is shown for a room with a physics world; the code then still writes the room.
        if (room->m_physicsWorld) Code_Error_Show("ERROR: game_save unavailable for rooms using physics", true);
        WriteRoom(w, room);
    }
    VirtualKey_SaveState(buffer);
    return 1;
}

void SaveGame_SaveToFile(const char* name) {
    // A growable buffer is made for the write. Only the bytes up to its write position go to the
    // file, and the buffer is freed either way.
    const int32_t id = Buffer_Create(131072, BUFFER_KIND_GROW, 1);
    SaveGame_WriteToBuffer(id);
    if (IBuffer* buffer = Buffer_Get(id)) {
        const std::string path = LoadSave_SavePath(name ? name : "");
        if (path.empty() || !LoadSave_WriteFile(path.c_str(), buffer->Data(), size_t(buffer->GetPosition())))
            g_pDebugConsole->Output("WARNING: Game save failed, %s could not be written\n", path.empty() ? (name ? name : "") : path.c_str());
    }
    Buffer_Free(id);
}

void SaveGame_LoadFromFile(const char* name) {
    if (!name) {
        g_pDebugConsole->Output("WARNING: Game load failed, null filename passed\n");
        return;
    }
    std::string path;
    // The save area is searched before the bundled files. With neither holding the name, the path
    // stays empty and the load reports not found.
    if (LoadSave_SaveFileExists(name))
        path = LoadSave_SavePath(name);
    else if (LoadSave_BundleFileExists(name))
        path = LoadSave_BundlePath(name);
    size_t size = 0;
    uint8_t* bytes = path.empty() ? nullptr : LoadSave_ReadFile(path.c_str(), &size);
    if (!bytes) {
        g_pDebugConsole->Output("WARNING: Game load failed, %s not found\n", path.c_str());
        return;
    }
    if (s_fileBuffer != -1) {
        g_pDebugConsole->Output("WARNING: Load game being ignored due to load game already queued\n");
        VN_Free(bytes);
        return;
    }
    // An empty file still gets a buffer of 1 byte, and the parse then fails.
    const int32_t id = Buffer_Create(int(size > 0 ? size : 1), BUFFER_KIND_GROW, 1);
    IBuffer* buffer = Buffer_Get(id);
    buffer->WriteBytes(bytes, size);
    buffer->Seek(eBuffer_SeekStart, 0);
    VN_Free(bytes);
    s_queuedBuffer = id;
    // The buffer is both queued and marked as owned by the file load, which blocks further
    // requests until the queued load runs.
    s_fileBuffer = id;
}

int32_t SaveGame_QueueBuffer(int32_t bufferId) {
    // Only a pending file load blocks the request. An earlier buffer request is simply replaced by
    // this one.
    if (s_fileBuffer != -1) {
        g_pDebugConsole->Output("WARNING: Load game being ignored due to load game already queued\n");
        return 0;
    }
    if (!Buffer_Get(bufferId)) {
        g_pDebugConsole->Output("WARNING: No buffer available for %d\n", bufferId);
        return 0;
    }
    s_queuedBuffer = bufferId;
    return 1;
}

bool SaveGame_LoadQueued() { return s_queuedBuffer != -1; }

// Drops the request and frees a file-load buffer, if there is one.
void SaveGame_ClearQueue() {
    s_queuedBuffer = -1;
    FreeFileBuffer();
}

bool SaveGame_PerformQueuedLoad() {
    if (s_queuedBuffer == -1) return false;
    const int32_t id = s_queuedBuffer;
    // The request is cleared before parsing, so a damaged save is tried only once.
    s_queuedBuffer = -1;
    IBuffer* buffer = Buffer_Get(id);
    bool loaded = false;
    if (!buffer) {
        g_pDebugConsole->Output("WARNING: No buffer available for %d\n", id);
    } else {
        const int start = buffer->GetPosition();
        SSavedGame game;
        bool wrongMagic = false;
        if (ParseSavedGame(buffer, game, &wrongMagic)) {
            Apply(game, buffer);
            loaded = true;
        } else {
            // A failed load rewinds the buffer to where it started. A wrong magic is reported by
            // no warning at all.
            buffer->Seek(eBuffer_SeekStart, start);
            if (!wrongMagic) g_pDebugConsole->Output("WARNING: Game load failed, the saved game is damaged\n");
        }
    }
    FreeFileBuffer();
    return loaded;
}

void Run_LoadSavedGame(const char* fileName) { SaveGame_LoadFromFile(fileName); }

void Run_LoadPendingBufferGame() { SaveGame_PerformQueuedLoad(); }
