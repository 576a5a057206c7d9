// The room draw of one frame: the application surface, Pre-Draw, the views
// (each with its camera, Draw Begin, the content and Draw End), Post-Draw, the
// presentation, the GUI events and the cursor; and the legacy content of a
// room without layers.
#include "Room/Room_Draw.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "Background/Background_Class.h"
#include "Debug/Profiler.h"
#include "Background/Background_Main.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_GPUState.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Shader.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_Texture.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_View.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Option/Option_Main.h"
#include "Particle/Particle_Draw.h"
#include "Room/Room_Class.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Function/Function_SpriteDraw.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "Room/Room_Sprite.h"
#include "Run/Run_Passes.h"
#include "Run/Run_Score.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

// Scale from port coordinates to application-surface pixels, set by Room_UpdateViews as the
// surface size over the span of the visible ports. For example, ports spanning 0..1280 with a
// 640-wide surface give 0.5. DrawViews saves these before each view and restores them after it.
// Room_Draw sets them to 1 for Pre-Draw and Post-Draw.
float Room_PortScaleX = 1.0f, Room_PortScaleY = 1.0f;
// Texture of the surface the current view draws into, while that view draws; -1 at all other
// times.
int32_t Room_ViewTargetTexture = -1;
// Microseconds spent in the view clears of Room_DrawView and in the application-surface reset of
// Room_Draw; it only accumulates here.
int64_t Room_DrawTime = 0;

namespace {

// Reported when surfaces are still pushed once Post-Draw has run.
constexpr char kUnbalancedStack[] = "Unbalanced surface stack. You MUST use surface_reset_target() for each set.";

// A steady clock, so that an interval measured with it never goes negative when the wall clock is
// changed.
int64_t NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The filter of every draw walk here: visible, neither deleted nor deactivated, and with an
// object.
bool Drawable(const CInstance* i) {
    return (i->flags & INSTANCE_VISIBLE) && !(i->flags & (INSTANCE_DELETED | INSTANCE_DEACTIVATED)) && i->pObject;
}

// An instance without an object has no events.
bool HasEvent(const CInstance* i, int32_t type, int32_t subtype) { return i->pObject && i->pObject->HasEvent(type, subtype); }

// The option's colour made opaque: alpha byte 0xFF over its low 24 bits.
uint32_t WindowColour() { return 0xFF000000u | (g_Options.windowColour & 0xFFFFFF); }

// The clear of Room_PerformDrawEventClear: once, before the first event.
struct SPendingClear {
    bool pending;
    bool ran = false;
    // Clears at most once, and only when a clear is owed, then records that an event ran. If no
    // instance runs the event, no clear happens and ran stays false, which Room_Draw checks after
    // Pre-Draw.
    void BeforeEvent() {
        if (pending) {
            GR_Clear(WindowColour(), 1, 1.0f);
            pending = false;
        }
        ran = true;
    }
};

void SetLayerDepth(const CLayer* layer) {
    // A forced depth is written straight into GR_Depth; otherwise the layer's own depth goes
    // through GR_SetDepth.
    if (Layer_ForceDepth) GR_Depth = Layer_ForcedDepth;
    else GR_SetDepth(float(layer->m_depth));
}

// One layer's instances with the event, from the head to the first element
// that is not an active instance.
void PerformLayerEvent(CLayer* layer, int32_t type, int32_t subtype, SPendingClear& clear) {
    // This walk relies on the layer keeping its active instance elements at the head of its
    // element list. Nothing after the first element of another kind, or after the first
    // deactivated instance, is reached.
    for (SLayerElement* e = layer->m_elements.first; e; e = e->next) {
        if (e->kind != eLayerElement_Instance) break;
        CInstance* instance = static_cast<SLayerInstanceElement*>(e)->instance;
        if (instance && (instance->flags & INSTANCE_DEACTIVATED)) break;
        // A null, hidden or deleted instance, or one without the event, is skipped without ending
        // the walk.
        if (!instance || !Drawable(instance) || !HasEvent(instance, type, subtype)) continue;
        // The owed clear happens right before the first instance that actually performs the event.
        clear.BeforeEvent();
        PerformEvent(instance, instance, instance->objectIndex, type, subtype);
    }
}

// The single-object shortcut: answers false when the general walk must run.
bool PerformShortcut(CRoom* room, int32_t type, int32_t subtype, SPendingClear& clear) {
    // Any spare instance sends drawing to the general layer walk.
    if (Layer_SpareInstance) return false;
    const SEventList& list = Object_EventList(type, subtype);
    // With no object having the event, the answer is false, and the general walk then finds
    // nothing. With two or more objects, the answer is true (nothing to draw) only while none of
    // them has an instance of its own.
    if (list.count != 1) {
        if (list.count < 2) return false;
        for (int32_t n = 0; n < list.count; ++n) {
            const CObject* object = Object_Get(list.objects[n]);
            if (object && object->ownInstances.count > 0) return false;
        }
        return true;  // several objects with the event, none with an instance
    }
    // Exactly one object has the event. If it is missing or has no instances, there is nothing to
    // draw; with more than one instance, the general walk runs.
    const CObject* object = Object_Get(list.objects[0]);
    if (!object) return true;
    if (object->ownInstances.count == 0) return true;
    if (object->ownInstances.count != 1) return false;
    CInstance* instance = object->ownInstances.head->instance;
    // The single instance's layer is found by its layer id; if no layer is found, the general walk
    // runs.
    CLayer* layer = instance ? CLayerManager::GetLayerFromID(room, instance->layerId) : nullptr;
    if (!layer) return false;
    // A hidden layer draws nothing, scripts included, just as in the general walk.
    if (!layer->m_visible) return true;
    // This repeats one step of the layer loop for this layer only: shader, begin script, event,
    // end script, shader reset. The other layers' scripts do not run on this path. The scripts are
    // always given the Draw event, whatever the type.
    if (layer->m_shader != -1) shader_set_native(layer->m_shader);
    Layer_RunScript(layer->m_id, layer->m_beginScript, EVENT_DRAW, DRAW_EVENT_DRAW);
    if (!(instance->flags & INSTANCE_DEACTIVATED) && Drawable(instance) && HasEvent(instance, type, subtype)) {
        SetLayerDepth(layer);
        clear.BeforeEvent();
        PerformEvent(instance, instance, instance->objectIndex, type, subtype);
    }
    Layer_RunScript(layer->m_id, layer->m_endScript, EVENT_DRAW, DRAW_EVENT_DRAW);
    if (layer->m_shader != -1) shader_reset_native();
    return true;
}

void DrawLegacyTile(const SRoomTile& t, SCullRect view) {
    const CBackground* background = Background_Get(t.backgroundIndex);
    if (!background) return;
    // A negative scale gives an end before the start, so both spans are put in order for the cull.
    // For example, x=100, width 32 and xscale -1 give 68..100.
    float x0 = t.x, x1 = t.x + float(t.width) * t.xscale;
    float y0 = t.y, y1 = t.y + float(t.height) * t.yscale;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    if (x1 < float(view.left) || x0 > float(view.right) || y1 < float(view.top) || y0 > float(view.bottom)) return;
    // The tile still draws from its unordered x and y with its signed scales; only the low 24 bits
    // of blend are used as the colour.
    background->DrawPart(uint32_t(t.blend) & 0xFFFFFF, float(t.sourceLeft), float(t.sourceTop), float(t.width), float(t.height), t.x, t.y,
                         t.xscale, t.yscale, t.alpha);
}

// Depth is capped at 11000, short of the 12000 at which Room_DrawView draws the back backgrounds.
void SetDepthClamped(float depth) { GR_SetDepth(depth < 11000.0f ? depth : 11000.0f); }

// The last drawable instance at or before i (walking towards the first).
CInstance* PrevDrawable(CInstance* i) {
    while (i && !Drawable(i)) i = i->pPrev;
    return i;
}

}  // namespace

// ---- instances ----------------------------------------------------------------------------------

void Room_DrawInstance(CInstance* instance) {
    // An object's Draw event replaces the default drawing. Graphics_InstanceBeingDrawn names the
    // instance only while the event runs.
    if (HasEvent(instance, EVENT_DRAW, DRAW_EVENT_DRAW)) {
        Graphics_InstanceBeingDrawn = instance;
        PerformEvent(instance, instance, instance->objectIndex, EVENT_DRAW, DRAW_EVENT_DRAW);
        Graphics_InstanceBeingDrawn = nullptr;
        return;
    }
    // A plain-draw instance shows its sprite at unit scale, with no rotation, in white and at full
    // alpha, whatever its own transform. Without either path, and with no sprite, nothing is
    // drawn.
    if (instance->flags & INSTANCE_PLAIN_DRAW)
        Room_DrawSprite(instance->spriteIndex, instance->imageIndex, instance->x, instance->y, 1.0f, 1.0f, 0.0f, 0xFFFFFF, 1.0f);
    else if (Sprite_Exists(instance->spriteIndex))
        Sprite_Get(instance->spriteIndex)->DrawInstance(instance);
}

bool Room_PerformDrawEventClear(SCullRect view, int32_t type, int32_t subtype, bool clear) {
    // The cull rectangle is set and the view bounds are marked dirty before any event, so the
    // events cull against this view.
    GR_CullRect = view;
    GR_MarkViewBoundsDirty();
    SPendingClear pending{clear};
    CRoom* room = Room_Current;
    if (!room || !room->m_pFirstLayer) {
        // Without layers, the active list is walked from its last instance back to its first, the
        // same order as Room_DrawInstances.
        if (room)
            for (CInstance* i = room->active.last; i; i = i->pPrev) {
                if (!Drawable(i) || !HasEvent(i, type, subtype)) continue;
                pending.BeforeEvent();
                PerformEvent(i, i, i->objectIndex, type, subtype);
            }
        // The answer tells whether any instance performed the event; with no room it is false.
        return pending.ran;
    }
    if (PerformShortcut(room, type, subtype, pending)) return pending.ran;
    // Layers ascend by depth, so walking from the last layer draws the deepest layer first.
    for (CLayer* layer = room->m_pLastLayer; layer; layer = layer->m_pPrev) {
        if (!layer->m_visible) continue;
        if (layer->m_shader != -1) shader_set_native(layer->m_shader);
        Layer_RunScript(layer->m_id, layer->m_beginScript, EVENT_DRAW, DRAW_EVENT_DRAW);
        SetLayerDepth(layer);
        PerformLayerEvent(layer, type, subtype, pending);
        Layer_RunScript(layer->m_id, layer->m_endScript, EVENT_DRAW, DRAW_EVENT_DRAW);
        if (layer->m_shader != -1) shader_reset_native();
    }
    return pending.ran;
}

// The same event walk with no clear owed.
void Room_PerformDrawEvent(SCullRect view, int32_t type, int32_t subtype) { Room_PerformDrawEventClear(view, type, subtype, false); }

// ---- legacy content ----------------------------------------------------------------------------

void Room_DrawBackgrounds(CRoom* room, SCullRect view, bool foreground) {
    // Each of the eight slots is checked. An empty slot, a hidden one, one of the other plane, or
    // one whose background is missing is skipped. DrawTiled is given the whole view rectangle to
    // cover.
    for (const SRoomBackground* b : room->m_pBackgrounds) {
        if (!b || !b->visible || b->foreground != foreground) continue;
        const CBackground* background = Background_Get(b->index);
        if (!background) continue;
        background->DrawTiled(b->htiled, b->vtiled, uint32_t(b->blend) & 0xFFFFFF, b->x, b->y, b->xscale, b->yscale, float(view.left),
                              float(view.top), float(view.right - view.left), float(view.bottom - view.top), b->alpha);
    }
}

// Merges three streams by falling depth: particle depths, the visible tiles (sorted by falling
// depth in Room_Draw) and drawable instances walked from the last. At equal depths an instance
// comes before particles and tiles, and particles come before tiles. For example, with particles,
// a tile and an instance all at depth 100, the instance draws, then the particles, then the tile.
void Room_DrawLegacy(SCullRect view) {
    CRoom* room = Room_Current;
    if (!room) return;
    CInstance* instance = PrevDrawable(room->active.last);
    int32_t tile = 0;
    // Moves forward past hidden tiles; it answers m_tileCount when none are left.
    auto nextTile = [room](int32_t t) {
        while (t < room->m_tileCount && !room->m_pTiles[t].visible) ++t;
        return t;
    };
    tile = nextTile(tile);
    float pd = ParticleSystem_MaxDepth();
    for (;;) {
        // A particle depth of -1e8 or below means no particle depth is left.
        const bool particles = pd > -1e8f;
        const bool tiles = tile < room->m_tileCount;
        if (!particles && !tiles && !instance) break;
        const float di = instance ? instance->depth : 0.0f;
        const float dt = tiles ? room->m_pTiles[tile].depth : 0.0f;
        if (particles && (!instance || pd > di) && (!tiles || pd >= dt)) {
            SetDepthClamped(pd);
            ParticleSystem_DrawAtDepth(pd);
            pd = ParticleSystem_NextDepthBelow(pd);
        } else if (tiles && (!instance || dt > di)) {
            SetDepthClamped(dt);
            DrawLegacyTile(room->m_pTiles[tile], view);
            tile = nextTile(tile + 1);
        } else {
            SetDepthClamped(di);
            Room_DrawInstance(instance);
            instance = PrevDrawable(instance->pPrev);
        }
    }
    // Batched drawing is flushed once all three streams are done.
    GR_Batch_Flush();
}

// The same merge without tiles; depth is set only in 3D mode, and at equal depths the instance
// comes first.
void Room_DrawInstancesAndParticles(SCullRect) {
    CRoom* room = Room_Current;
    if (!room) return;
    CInstance* instance = PrevDrawable(room->active.last);
    float pd = ParticleSystem_MaxDepth();
    while (instance || pd > -1e8f) {
        if (pd > -1e8f && (!instance || pd > instance->depth)) {
            if (D3D_Mode) GR_SetDepth(pd);
            ParticleSystem_DrawAtDepth(pd);
            pd = ParticleSystem_NextDepthBelow(pd);
        } else {
            if (D3D_Mode) GR_SetDepth(instance->depth);
            Room_DrawInstance(instance);
            instance = PrevDrawable(instance->pPrev);
        }
    }
}

// Instances only, from the last to the first, with depth set only in 3D mode.
void Room_DrawInstances(SCullRect) {
    CRoom* room = Room_Current;
    if (!room) return;
    for (CInstance* i = room->active.last; i; i = i->pPrev) {
        if (!Drawable(i)) continue;
        if (D3D_Mode) GR_SetDepth(i->depth);
        Room_DrawInstance(i);
    }
}

// ---- one view ---------------------------------------------------------------------------------

void Room_DrawView(SCullRect view) {
    const SProfileSection section(PROFILE_RUNNER, ePS_DrawTheRoom);
    CRoom* room = Room_Current;
    GR_CullRect = view;
    const int64_t start = NowMicros();
    // A room colour clears with flags 7. Otherwise a clear with colour 0 and flags 6 happens only
    // under the layer model or in 3D mode. Only this clear counts towards Room_DrawTime.
    if (room && room->m_showColour) GR_Clear(0xFF000000u | (uint32_t(room->m_colour) & 0xFFFFFF), 7, 1.0f);
    else if (g_LayerModel || D3D_Mode) GR_Clear(0, 6, 1.0f);
    Room_DrawTime += NowMicros() - start;
    // Each view runs its own Draw Begin before its content and its own Draw End after it.
    Room_PerformDrawEvent(view, EVENT_DRAW, DRAW_EVENT_BEGIN);
    if (room) {
        if (room->m_pFirstLayer) {
            Room_DrawLayers(view);
        } else {
            // Back backgrounds draw at 12000 and foregrounds at -12000; depth is then left at
            // -13000 for Draw End.
            GR_SetDepth(12000.0f);
            Room_DrawBackgrounds(room, view, false);
            // Tiles need the three-way merge. Instances with particles use the two-way merge, and
            // instances alone use the plain walk. Otherwise the merge draws whatever particles
            // there are.
            if (room->m_tileCount > 0) Room_DrawLegacy(view);
            else if (room->active.first && ParticleSystem_MaxDepth() > -1e9f) Room_DrawInstancesAndParticles(view);
            else if (room->active.first) Room_DrawInstances(view);
            else Room_DrawLegacy(view);
            GR_SetDepth(-12000.0f);
            Room_DrawBackgrounds(room, view, true);
            GR_SetDepth(-13000.0f);
        }
    }
    Room_PerformDrawEvent(view, EVENT_DRAW, DRAW_EVENT_END);
}

// ---- views --------------------------------------------------------------------------------------

namespace {

// The view of a room without a layer model follows its target.
void FollowLegacy(CRoom* room, SRoomView* v) {
    CInstance* target = nullptr;
    // Values above 99999 are instance ids, used only if that instance is active. Others are object
    // indices, and the first active instance in the object's list is followed. With no target the
    // view stays where it is.
    if (v->followObject > 99999) {
        target = Instance_IdMap.Find(v->followObject);
        if (target && !target->IsActive()) target = nullptr;
    } else if (const CObject* object = Object_Get(v->followObject)) {
        for (SObjectInstanceNode* n = object->instances; n && !target; n = n->next)
            if (n->instance && n->instance->IsActive()) target = n->instance;
    }
    if (!target) return;
    // The target's bounding box is brought up to date before the view follows it.
    if (target->flags & INSTANCE_BBOX_DIRTY) Compute_BoundingBox(target, true);
    // When the view is wider than its two borders, it moves only enough to keep the target a
    // border's distance from each edge; otherwise it centres on the target. It is then kept inside
    // the room, and a speed of zero or more limits the step. For example, p=500, v=0, size=320,
    // border=64 give 244 and then 10 at speed 10.
    auto axis = [](float p, float v, float size, float border, float speed, float roomSize) {
        float n;
        if (size > 2.0f * border) {
            n = v;
            if (p + border > v + size) n = p + border - size;
            if (p - border < v) n = p - border;
        } else {
            n = p - size / 2;
        }
        if (n < 0) n = 0;
        if (n + size > roomSize) n = roomSize - size;
        if (speed >= 0 && std::fabs(n - v) > speed) n = n < v ? v - speed : v + speed;
        return n;
    };
    // The target's position is floored first, so the view follows whole pixels.
    const float nx = axis(std::floor(target->x), v->xview, v->wview, float(v->hborder), float(v->hspeed), float(room->m_width));
    const float ny = axis(std::floor(target->y), v->yview, v->hview, float(v->vborder), float(v->vspeed), float(room->m_height));
    v->xview = nx;
    v->yview = ny;
}

}  // namespace

void Room_UpdateViews() {
    CRoom* room = Room_Current;
    if (!room) return;
    // With views off, every port is cleared and the port scales keep their values.
    if (!room->m_enableViews) {
        for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i) IO_ClearViewPort(i);
        return;
    }
    for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i) {
        SRoomView* v = room->m_pViews[i];
        if (!v || !v->visible) continue;
        if (g_LayerModel) {
            // The view's index is current while its camera updates, and view 0 is current after
            // it.
            Room_CurrentView = i;
            if (CCamera* camera = g_CameraManager.GetCamera(v->cameraID)) camera->Update();
            Room_CurrentView = 0;
        } else {
            FollowLegacy(room, v);
        }
    }
    // Edges in 64 bits: a script may have set any port.
    int64_t left = 999999, top = 999999, right = -999999, bottom = -999999;
    for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i) {
        // Every port is cleared first, so a hidden view leaves no port behind.
        IO_ClearViewPort(i);
        const SRoomView* v = room->m_pViews[i];
        if (!v || !v->visible) continue;
        IO_SetViewPort(i, v->surfaceID, v->cameraID, v->xport, v->yport, v->wport, v->hport, v->xview, v->yview, v->wview, v->hview,
                         v->angle);
        left = std::min<int64_t>(left, v->xport);
        top = std::min<int64_t>(top, v->yport);
        right = std::max(right, int64_t(v->xport) + v->wport);
        bottom = std::max(bottom, int64_t(v->yport) + v->hport);
    }
    // Without a visible port the scales stay as they were.
    if (right > left) Room_PortScaleX = float(GR_AppSurfaceWidth) / float(right - left);
    if (bottom > top) Room_PortScaleY = float(GR_AppSurfaceHeight) / float(bottom - top);
}

// ---- the frame's draw --------------------------------------------------------------------------

namespace {

// While the application surface is enabled, a remembered size is used again on the first frame
// after it was off. A missing size falls back to the window size, and the surface is created if
// absent (a failed create leaves none). A pending resize wins last. While it is disabled, the
// surface follows the window and is freed.
void PrepareApplicationSurface() {
    if (GR_AppSurfaceEnabled) {
        if (!GR_AppSurfaceApplied) {
            if (GR_AppSurfaceRememberedWidth > 0 && GR_AppSurfaceRememberedHeight > 0) {
                GR_AppSurfaceWidth = GR_AppSurfaceRememberedWidth;
                GR_AppSurfaceHeight = GR_AppSurfaceRememberedHeight;
            }
        }
        if (GR_AppSurfaceWidth <= 0 || GR_AppSurfaceHeight <= 0) GR_GetWindowSize(&GR_AppSurfaceWidth, &GR_AppSurfaceHeight);
        if (GR_ApplicationSurface == kNoApplicationSurface || !GR_Surface_Exists(GR_ApplicationSurface)) {
            const int32_t id = GR_Surface_Create(GR_AppSurfaceWidth, GR_AppSurfaceHeight, -1);
            GR_ApplicationSurface = id >= 0 ? id : kNoApplicationSurface;
        }
        if (GR_AppSurfaceResizePending) {
            if (GR_ApplicationSurface != kNoApplicationSurface)
                GR_Surface_Resize(GR_ApplicationSurface, GR_AppSurfaceResizeWidth, GR_AppSurfaceResizeHeight);
            GR_AppSurfaceWidth = GR_AppSurfaceResizeWidth;
            GR_AppSurfaceHeight = GR_AppSurfaceResizeHeight;
            GR_AppSurfaceResizePending = false;
        }
    } else {
        GR_GetWindowSize(&GR_AppSurfaceWidth, &GR_AppSurfaceHeight);
        if (GR_ApplicationSurface != kNoApplicationSurface && GR_Surface_Exists(GR_ApplicationSurface)) GR_Surface_Free(GR_ApplicationSurface, true);
        GR_ApplicationSurface = kNoApplicationSurface;
    }
    // Recorded so that the next frame can tell when the surface has just been turned on.
    GR_AppSurfaceApplied = GR_AppSurfaceEnabled;
}

void SetWholeWindowView(int w, int h) {
    // The whole window, 1:1, which Pre-Draw uses.
    GR_SetViewPort(0, 0, w, h);
    if (g_LayerModel) Room_ApplyDefaultCamera(0, 0, float(w), float(h), 0);
    else GR_SetViewTransform(0, 0, float(w), float(h), 0);
}

void DrawViews(CRoom* room) {
    // One clear with the window colour before any view, not one per view.
    if (room->m_clearScreen) GR_Clear(WindowColour(), 1, 1.0f);
    for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i) {
        Room_CurrentView = i;
        SRoomView* v = room->m_pViews[i];
        if (!v || !v->visible) continue;
        // The port scales are restored after the view, so nothing changed while drawing it carries
        // to the next view.
        const float keepX = Room_PortScaleX, keepY = Room_PortScaleY;
        Room_ViewTargetTexture = -1;
        bool pushed = false;
        if (v->surfaceID != -1 && GR_Surface_Exists(v->surfaceID)) {
            // Batched drawing is flushed before the target switches, so earlier drawing does not
            // land on the view's surface.
            GR_Batch_Flush();
            if (g_LayerModel) g_CameraManager.SetActiveCamera(v->cameraID);
            // The texture is published only when the push succeeded, but the viewport takes the
            // surface's size either way.
            pushed = GR_Surface_SetTarget(0, v->surfaceID);
            if (pushed) Room_ViewTargetTexture = GR_Surface_GetTexture(v->surfaceID);
            GR_SetViewPort(0, 0, GR_Surface_GetWidth(v->surfaceID), GR_Surface_GetHeight(v->surfaceID));
        } else {
            // A view whose surface is gone draws into its port.
            GR_SetViewPort(Real_TruncToInt32(double(v->xport) * Room_PortScaleX), Real_TruncToInt32(double(v->yport) * Room_PortScaleY),
                           Real_TruncToInt32(double(v->wport) * Room_PortScaleX), Real_TruncToInt32(double(v->hport) * Room_PortScaleY));
        }
        if (g_LayerModel) {
            // Under the layer model, the view's camera is made active and runs its begin script
            // before it is applied.
            g_CameraManager.SetActiveCamera(v->cameraID);
            if (CCamera* camera = g_CameraManager.GetActiveCamera()) {
                camera->RunBeginScript();
                camera->Apply();
            }
        } else {
            GR_SetViewTransform(v->xview, v->yview, v->wview, v->hview, v->angle);
        }
        Room_DrawView(GR_CullRect);
        // Only a push made here is popped here.
        if (pushed) {
            Room_ViewTargetTexture = -1;
            surface_reset_target_native();
        }
        Room_PortScaleX = keepX;
        Room_PortScaleY = keepY;
        if (g_LayerModel) {
            if (CCamera* camera = g_CameraManager.GetActiveCamera()) camera->RunEndScript();
            // After the end script, no camera is left active between views.
            g_CameraManager.SetActiveCamera(-1);
        }
    }
    GR_Batch_Flush();
}

void DrawCursor(int w, int h) {
    if (!Room_SpriteExists(Room_CursorSprite)) return;
    float view[16];
    Matrix_Identity(view);
    // The view matrix moves by half the window, with z 16000, for the cursor sprite. Culling is
    // bypassed, so the cursor is never culled away.
    view[12] = -float(w) / 2;
    view[13] = -float(h) / 2;
    view[14] = 16000.0f;
    GR_SetMatrix(MATRIX_VIEW, view);
    GR_SpriteCullBypass = true;
    // The frame counter is the image index: an animated cursor moves one frame
    // per frame drawn.
    Room_DrawSprite(Room_CursorSprite, float(Run_FrameCounter), float(IO_DeviceMouseX(0)), float(IO_DeviceMouseY(0)), 1.0f, 1.0f, 0.0f,
                    0xFFFFFF, 1.0f);
    GR_SpriteCullBypass = false;
}

}  // namespace

void Room_Draw(CRoom* room) {
    if (!room) return;
    const SProfileSection section(PROFILE_RUNNER, ePS_DrawRoom);
    // The application surface must be settled before `used` is read and before any target is
    // pushed.
    PrepareApplicationSurface();
    const bool used = GR_AppSurfaceApplied;
    int w, h;
    GR_GetWindowSize(&w, &h);

    const bool saved3D = D3D_Mode;
    // Under the layer model, Pre-Draw runs with 3D mode off; the mode is restored right after.
    if (g_LayerModel) D3D_Mode = false;
    SetWholeWindowView(w, h);
    Room_PortScaleX = Room_PortScaleY = 1.0f;
    // A display-buffer clear is owed to Pre-Draw only when the application surface is in use. The
    // clear happens only if some Pre-Draw event runs; otherwise it happens before Post-Draw.
    const bool clearBeforePre = room->m_clearDisplayBuffer && used;
    const bool preRan = Room_PerformDrawEventClear(SCullRect{0, 0, w, h}, EVENT_DRAW, DRAW_EVENT_PRE, clearBeforePre);
    D3D_Mode = saved3D;

    // Drawing goes to the application surface only when it is in use, exists and its push
    // succeeds; otherwise it goes to the current target.
    const bool appPushed = used && GR_ApplicationSurface != kNoApplicationSurface && GR_Surface_SetTarget(0, GR_ApplicationSurface);
    Room_UpdateViews();
    // A room without layers re-sorts its tiles every frame before the merge reads them.
    if (!room->m_pFirstLayer) room->SortTiles();
    Room_ViewTargetTexture = -1;

    if (room->m_enableViews) {
        DrawViews(room);
    } else {
        // With views off, the whole room maps onto the whole application surface, as view 0.
        Room_CurrentView = 0;
        GR_Batch_Flush();
        GR_SetViewPort(0, 0, GR_AppSurfaceWidth, GR_AppSurfaceHeight);
        if (g_LayerModel) Room_ApplyDefaultCamera(0, 0, float(room->m_width), float(room->m_height), 0);
        else GR_SetViewTransform(0, 0, float(room->m_width), float(room->m_height), 0);
        Room_DrawView(GR_CullRect);
    }
    if (appPushed) {
        const int64_t start = NowMicros();
        surface_reset_target_native();
        Room_DrawTime += NowMicros() - start;
    }

    // Post-Draw runs in 2D over the whole window, 1:1, with unit port scales.
    const bool mode3D = D3D_Mode;
    D3D_Mode = false;
    GR_SetViewPort(0, 0, w, h);
    GR_SetViewTransform(0, 0, float(w), float(h), 0);
    const float keepX = Room_PortScaleX, keepY = Room_PortScaleY;
    Room_PortScaleX = Room_PortScaleY = 1.0f;
    const SCullRect window{0, 0, w, h};
    if (clearBeforePre && !preRan) GR_Clear(WindowColour(), 1, 1.0f);
    Room_PerformDrawEvent(window, EVENT_DRAW, DRAW_EVENT_POST);
    // A surface left pushed is reported. The frame then ends here, before the application surface
    // is drawn, before the GUI events and before the cursor, with the 3D mode and view 0 restored.
    if (GR_Surface_StackDepth() != 0) {
        Code_Error_Report(kUnbalancedStack, false);
        D3D_Mode = mode3D;
        Room_CurrentView = 0;
        return;
    }
    Room_PortScaleX = keepX;
    Room_PortScaleY = keepY;
    if (g_LayerModel) GR_SetDepth(0.0f);
    if (GR_AppSurfaceDrawEnabled && used)
        Room_DrawApplicationSurface(GR_ApplicationSurface, 0, 0, float(w), float(h), GR_KeepAspectOption, true);

    D3D_Mode = mode3D;
    // The perspective setting is saved before D3D_Start(0) and restored after the GUI and the
    // cursor have drawn.
    const bool perspective = g_GPUSetters.perspective;
    D3D_Start(0);
    if (!g_LayerModel) GR_SetDepth(0.0f);

    // drawingGUI holds for all three GUI events, which share the cull rectangle set up by
    // GUI_Begin.
    Room_DrawState.drawingGUI = true;
    GUI_Begin();
    const SCullRect gui = GR_CullRect;
    Room_PerformDrawEvent(gui, EVENT_DRAW, DRAW_EVENT_GUI_BEGIN);
    Room_PerformDrawEvent(gui, EVENT_DRAW, DRAW_EVENT_GUI);
    Room_PerformDrawEvent(gui, EVENT_DRAW, DRAW_EVENT_GUI_END);
    Room_DrawState.drawingGUI = false;

    DrawCursor(w, h);
    // The frame's 3D mode is restarted for the next frame.
    D3D_Start(mode3D ? 1 : 0);
    g_GPUSetters.perspective = perspective;
    Room_CurrentView = 0;
}

// ---- legacy background scrolling ------------------------------------------------------------

void CRoom::ScrollBackgrounds() {
    // Backgrounds move by their speeds every frame, hidden ones too.
    for (SRoomBackground* b : m_pBackgrounds) {
        if (!b) continue;
        b->x += b->hspeed;
        b->y += b->vspeed;
    }
}

void Room_ScrollBackgrounds(CRoom* room) {
    // Does nothing when there is no room.
    if (room) room->ScrollBackgrounds();
}
