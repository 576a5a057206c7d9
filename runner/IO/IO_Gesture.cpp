// Touch trackers, gesture recognisers and the events they raise.
#include "IO/IO_Gesture.h"

#include <cmath>
#include <vector>

#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Devize/Devize_Header.h"
#include "Room/Room_Draw.h"
#include "IO/IO_Main.h"
#include "Graphics/Graphics_AppSurface.h"
#include "Object/Object_Class.h"
#include "Object/Object_Event.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Run/Run_EventWalk.h"
#include "Support/Support_Ds.h"
#include "Support/Support_DsMap.h"

// Tuning read by the recognisers and set by the gesture_ built-ins. Time fields hold microseconds
// (Micros converts from seconds), distance and speed fields are compared with Inches() results,
// and angle fields are degrees.
SGestureSettings g_GestureSettings;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
// A ring slot is kept free so that head == tail means empty, which caps a tracker at 63 samples;
// when full, AddSample moves tail on and drops the oldest.
constexpr int32_t kRing = 64;

// The order matters: TouchCount and UsesTouch treat every kind from GESTURE_PINCH on as a
// two-touch recogniser.
enum EGestureKind { GESTURE_PENDING, GESTURE_TAP, GESTURE_DOUBLE_TAP, GESTURE_DRAG, GESTURE_PINCH, GESTURE_ROTATE };
// These values are the gesture event subtypes; DispatchEvents also raises subtype + 64 on every
// instance that has it, without the position test.
enum EGestureEvent {
    EV_TAP, EV_DOUBLE_TAP, EV_DRAG_START, EV_DRAGGING, EV_DRAG_END, EV_FLICK, EV_PINCH_START,
    EV_PINCH_IN, EV_PINCH_OUT, EV_PINCH_END, EV_ROTATE_START, EV_ROTATING, EV_ROTATE_END,
};

struct STouchSample {
    // Microseconds from IO_Clock, since differences are scaled by 0.000001 to get seconds.
    int64_t time;
    int32_t rawX, rawY;
    float x, y;    // inches
    float vx, vy;  // inches per second
};

// One held device: its first sample and a ring of the latest 63.
struct STouchGesture {
    int32_t device;
    int32_t id;
    STouchSample start;
    STouchSample ring[kRing];
    // head is the next slot to write and tail the oldest sample.
    int32_t head = 0, tail = 0;
    bool ended = false;
    int64_t endTime = 0;

    // Wraps the difference into 0 to 63, for example head 2 and tail 60 give (2 - 60 + 64) % 64 =
    // 6 samples.
    int32_t Count() const { return (head - tail + kRing) % kRing; }
    const STouchSample* Latest() const { return Count() > 0 ? &ring[(head + kRing - 1) % kRing] : nullptr; }
    const STouchSample* BeforeLatest() const { return Count() > 1 ? &ring[(head + kRing - 2) % kRing] : nullptr; }
};

// A recogniser. One-touch kinds (pending, tap, double tap, drag) follow a
// device; pinch and rotate follow two trackers.
struct CGesture {
    int32_t id;
    int32_t kind;
    // Ids of the instances that get this recogniser's events, gathered by CollectInstances under
    // the touch point; dispatch looks each id up again.
    std::vector<int32_t> instances;
    // 0 means the recogniser has not been updated yet; HandleGestures deletes recognisers at -1
    // after dispatching the frame's events.
    int32_t state = 0;  // -1 finished
    int64_t startTime = 0, lastUpdate = 0;
    // one touch
    int32_t device = -1;
    int32_t view = -1;
    // Raw device coordinates; prev and move describe the last frame's step, start is where the
    // touch began.
    int32_t curX = 0, curY = 0, prevX = 0, prevY = 0, startX = 0, startY = 0, moveX = 0, moveY = 0;
    int32_t tapCount = 0;
    // two touches
    int32_t tracker1 = -1, tracker2 = -1;
    // Raw midpoint of the two touches, set only on the first update, so later events report the
    // starting midpoint or pivot.
    float centreX = 0, centreY = 0;
    float startDistance = 0, previousDistance = 0;
    float previousAngle = 0, accumulated = 0;

    int32_t TouchCount() const { return kind >= GESTURE_PINCH ? 2 : 1; }
    bool UsesTouch(int32_t tracker) const { return kind >= GESTURE_PINCH && (tracker == tracker1 || tracker == tracker2); }
    bool UsesDevice(int32_t d) const;
};

struct SGestureEvent {
    int32_t subtype;
    // A ds_map id owned by the queue; FreeEvents destroys it at the start of the next
    // HandleGestures.
    int32_t map;
    std::vector<int32_t> instances;
};

std::vector<STouchGesture*> s_trackers;
std::vector<CGesture*> s_recognisers;
std::vector<SGestureEvent> s_events;
int32_t s_nextTrackerId = 0;
int32_t s_nextRecogniserId = 0;

STouchGesture* FindTracker(int32_t id) {
    for (STouchGesture* t : s_trackers)
        if (t->id == id) return t;
    return nullptr;
}

// A two-touch recogniser counts a device only while one of its trackers still exists, so once a
// tracker is deleted the device is free for StartTouches again.
bool CGesture::UsesDevice(int32_t d) const {
    if (kind < GESTURE_PINCH) return device == d;
    for (int32_t id : {tracker1, tracker2})
        if (const STouchGesture* t = FindTracker(id); t && t->device == d) return true;
    return false;
}

float DpiX() { return IO_DisplayDpiX(); }
float DpiY() { return IO_DisplayDpiY(); }
// A device counts as touching while its mouse button 1 is down.
bool Held(int32_t device) { return IO_MouseButtonIsDown(1, device); }
int32_t RawX(int32_t device) { return g_InputState.deviceX[device]; }
int32_t RawY(int32_t device) { return g_InputState.deviceY[device]; }
// Each axis is divided by its own DPI before the length is taken; 96 pixels across at 96 DPI gives
// 1 inch.
float Inches(float dx, float dy) { return std::sqrt((dx / DpiX()) * (dx / DpiX()) + (dy / DpiY()) * (dy / DpiY())); }

// ---- trackers ---------------------------------------------------------------------------

void AddSample(STouchGesture& t, int64_t time, int32_t x, int32_t y) {
    // The new sample's velocity comes from the previous sample, in inches per second; it stays 0
    // for the first sample or when both have the same timestamp.
    const int32_t index = t.head;
    STouchSample& s = t.ring[index];
    s = STouchSample{time, x, y, float(x) / DpiX(), float(y) / DpiY(), 0, 0};
    t.head = (t.head + 1) % kRing;
    if (t.head == t.tail) t.tail = (t.tail + 1) % kRing;
    if (t.Count() > 1) {
        const STouchSample& p = t.ring[(index + kRing - 1) % kRing];
        const double dt = double(time - p.time) * 0.000001;
        if (dt != 0) {
            s.vx = float((s.x - p.x) / dt);
            s.vy = float((s.y - p.y) / dt);
        }
    }
}

// Order matters: trackers marked ended in the last frame are deleted first, so pinch and rotate
// recognisers see the ended flag for one update and can send their end event with the last
// positions. Then held trackers get a sample and released ones are marked ended, and last, each
// held device without a tracker gets a new one.
void UpdateTouches(int64_t now) {
    // A tracker stays ended for one frame before it goes.
    std::erase_if(s_trackers, [](STouchGesture* t) {
        if (!t->ended) return false;
        delete t;
        return true;
    });
    for (STouchGesture* t : s_trackers) {
        if (Held(t->device)) {
            AddSample(*t, now, RawX(t->device), RawY(t->device));
        } else {
            t->ended = true;
            t->endTime = now;
        }
    }
    for (int32_t d = 0; d < IO_DEVICES; ++d) {
        if (!Held(d)) continue;
        bool tracked = false;
        for (const STouchGesture* t : s_trackers) tracked |= t->device == d;
        if (tracked) continue;
        auto* t = new STouchGesture;
        t->device = d;
        t->id = s_nextTrackerId++;
        AddSample(*t, now, RawX(d), RawY(d));
        // The first sample is kept apart from the ring so DetectPinch can measure travel from the
        // touch's start after the ring wraps.
        t->start = *t->Latest();
        s_trackers.push_back(t);
    }
}

// ---- events -----------------------------------------------------------------------------

void ToRoom(int32_t view, int32_t x, int32_t y, int32_t* rx, int32_t* ry) {
    // A view of -1 means no view was found, so the plain room mapping is used.
    if (view >= 0) IO_DeviceToRoomInView(view, x, y, rx, ry);
    else IO_DeviceToRoom(x, y, rx, ry);
}

// With fresh false, instances are added to the existing list; only ids that were already present
// are checked for duplicates, so the walk is relied on to yield each instance once. The point is
// mapped with IO_DeviceToRoom, without the recogniser's view.
void CollectInstances(CGesture& g, int32_t subtype, bool fresh, int32_t rawX, int32_t rawY) {
    if (fresh) g.instances.clear();
    const size_t before = g.instances.size();
    int32_t x = 0, y = 0;
    IO_DeviceToRoom(rawX, rawY, &x, &y);
    const int64_t pass = Run_BeginPass();
    Run_ForEachEventInstance(EVENT_GESTURE, subtype, pass, [&](CInstance* i) {
        if (!CInstance::CollisionPoint(i, true, float(x), float(y))) return;
        for (size_t k = 0; k < before; ++k)
            if (g.instances[k] == i->id) return;
        g.instances.push_back(i->id);
    });
}

// The instance list is copied, so instances collected later by the same recogniser do not receive
// this event.
void Emit(const CGesture& g, int32_t subtype, int32_t map) { s_events.push_back(SGestureEvent{subtype, map, g.instances}); }

// (x1, y1) is the current point and (x2, y2) the previous one; each diff is current minus previous
// in room, raw and GUI space. The leading 20 is the number of entries that follow.
int32_t MakeEventMap(const CGesture& g, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    int32_t rx1, ry1, rx2, ry2, rsx, rsy;
    ToRoom(g.view, x1, y1, &rx1, &ry1);
    ToRoom(g.view, x2, y2, &rx2, &ry2);
    ToRoom(g.view, g.startX, g.startY, &rsx, &rsy);
    float gx1, gy1, gx2, gy2, gsx, gsy;
    Window_DeviceToGUI(float(x1), float(y1), &gx1, &gy1);
    Window_DeviceToGUI(float(x2), float(y2), &gx2, &gy2);
    Window_DeviceToGUI(float(g.startX), float(g.startY), &gsx, &gsy);
    const char* none = nullptr;
    return DsMap_CreateFromPairs(20, "gesture", double(g.id), none, "touch", double(g.device), none,
                                 "posX", double(rx1), none, "posY", double(ry1), none,
                                 "rawposX", double(x1), none, "rawposY", double(y1), none,
                                 "guiposX", double(gx1), none, "guiposY", double(gy1), none,
                                 "diffX", double(rx1 - rx2), none, "diffY", double(ry1 - ry2), none,
                                 "rawdiffX", double(x1 - x2), none, "rawdiffY", double(y1 - y2), none,
                                 "guidiffX", double(gx1 - gx2), none, "guidiffY", double(gy1 - gy2), none,
                                 "rawstartposX", double(g.startX), none, "rawstartposY", double(g.startY), none,
                                 "guistartposX", double(gsx), none, "guistartposY", double(gsy), none,
                                 "viewstartposX", double(rsx), none, "viewstartposY", double(rsy), none);
}

// A missing tracker reports device -1 and position 0. The keys say midpoint and scale for a pinch,
// and pivot and angle for a rotation; value1 is the relative value and value2 the absolute one.
int32_t MakeTwoTouchMap(const CGesture& g, bool pinch, double value1, double value2) {
    const STouchGesture* t[2] = {FindTracker(g.tracker1), FindTracker(g.tracker2)};
    double pos[2][6];
    for (int k = 0; k < 2; ++k) {
        const STouchSample* s = t[k] ? t[k]->Latest() : nullptr;
        const int32_t x = s ? s->rawX : 0, y = s ? s->rawY : 0;
        int32_t rx, ry;
        float gx, gy;
        ToRoom(g.view, x, y, &rx, &ry);
        Window_DeviceToGUI(float(x), float(y), &gx, &gy);
        const double v[6] = {double(rx), double(ry), double(x), double(y), double(gx), double(gy)};
        for (int n = 0; n < 6; ++n) pos[k][n] = v[n];
    }
    int32_t crx, cry;
    float cgx, cgy;
    ToRoom(g.view, int32_t(g.centreX), int32_t(g.centreY), &crx, &cry);
    Window_DeviceToGUI(g.centreX, g.centreY, &cgx, &cgy);
    const char* none = nullptr;
    return DsMap_CreateFromPairs(
        23, "gesture", double(g.id), none, "touch1", double(t[0] ? t[0]->device : -1), none,
        "touch2", double(t[1] ? t[1]->device : -1), none,
        "posX1", pos[0][0], none, "posY1", pos[0][1], none, "rawposX1", pos[0][2], none, "rawposY1", pos[0][3], none,
        "guiposX1", pos[0][4], none, "guiposY1", pos[0][5], none,
        "posX2", pos[1][0], none, "posY2", pos[1][1], none, "rawposX2", pos[1][2], none, "rawposY2", pos[1][3], none,
        "guiposX2", pos[1][4], none, "guiposY2", pos[1][5], none,
        pinch ? "midpointX" : "pivotX", double(crx), none, pinch ? "midpointY" : "pivotY", double(cry), none,
        pinch ? "rawmidpointX" : "rawpivotX", double(g.centreX), none,
        pinch ? "rawmidpointY" : "rawpivotY", double(g.centreY), none,
        pinch ? "guimidpointX" : "guipivotX", double(cgx), none, pinch ? "guimidpointY" : "guipivotY", double(cgy), none,
        pinch ? "relativescale" : "relativeangle", value1, none, pinch ? "absolutescale" : "absoluteangle", value2, none);
}

void EmitTap(CGesture& g, int32_t x, int32_t y, int32_t count) {
    // A tap is sent to the instances under the tap point, not to those gathered earlier, and the
    // tap count is added to the map.
    CollectInstances(g, EV_TAP, true, x, y);
    const int32_t map = MakeEventMap(g, x, y, g.prevX, g.prevY);
    DsMap_TryAddReal(map, "tapcount", double(count));
    Emit(g, EV_TAP, map);
}

// ---- recognisers ------------------------------------------------------------------------

CGesture* NewRecogniser(int32_t kind, int64_t now) {
    auto* g = new CGesture;
    g->id = s_nextRecogniserId++;
    g->kind = kind;
    g->startTime = g->lastUpdate = now;
    // Appending while HandleGestures walks the list by index means a recogniser spawned during an
    // update is updated in the same frame.
    s_recognisers.push_back(g);
    return g;
}

// A one-touch recogniser made by another, at a position (current, start).
CGesture* Spawn(const CGesture& from, int32_t kind, int64_t now, int32_t x, int32_t y, int32_t sx, int32_t sy) {
    // Only the device and positions are inherited; view starts at -1 and is looked up on the new
    // recogniser's first held update.
    CGesture* g = NewRecogniser(kind, now);
    g->device = from.device;
    g->curX = x;
    g->curY = y;
    g->startX = sx;
    g->startY = sy;
    return g;
}

void UpdateTouch(CGesture& g) {
    // After release nothing is updated, so cur keeps the last held position and prev and move the
    // last step.
    if (!Held(g.device)) return;
    g.prevX = g.curX;
    g.prevY = g.curY;
    g.curX = RawX(g.device);
    g.curY = RawY(g.device);
    g.moveX = g.curX - g.prevX;
    g.moveY = g.curY - g.prevY;
    if (g.view == -1) g.view = IO_FindViewAt(g.curX, g.curY);
}

bool DragTest(const CGesture& g, int64_t now) {
    // The movement test uses this frame's step (moveX, moveY), not the distance from the start
    // point.
    return now - g.startTime > g_GestureSettings.dragTime ||
           Inches(float(g.moveX), float(g.moveY)) > g_GestureSettings.dragDistance;
}

bool NearStart(const CGesture& g) {
    return Inches(float(g.curX - g.startX), float(g.curY - g.startY)) < g_GestureSettings.doubleTapDistance;
}

void UpdatePending(CGesture& g, int64_t now) {
    // A pending touch turns into a tap on release, or into a drag at its start point once the drag
    // test passes while held; either way it finishes.
    UpdateTouch(g);
    if (!Held(g.device)) {
        Spawn(g, GESTURE_TAP, now, g.curX, g.curY, g.startX, g.startY);
        g.state = -1;
    } else if (DragTest(g, now)) {
        Spawn(g, GESTURE_DRAG, now, g.startX, g.startY, g.startX, g.startY);
        g.state = -1;
    }
}

void UpdateTap(CGesture& g, int64_t now) {
    UpdateTouch(g);
    const bool held = Held(g.device);
    const bool inTime = now - g.startTime <= g_GestureSettings.doubleTapTime;
    // Without tap counting, the recogniser waits while released within doubleTapTime. A new press
    // in time near the start becomes a double tap recogniser; running out of time, or a press far
    // away, sends one tap.
    if (!g_GestureSettings.tapCount) {
        if (inTime && !held) return;
        if (inTime && NearStart(g)) Spawn(g, GESTURE_DOUBLE_TAP, now, g.curX, g.curY, g.curX, g.curY);
        else EmitTap(g, g.curX, g.curY, 1);
        g.state = -1;
        return;
    }
    // With tap counting, state 0 sends the first tap at once, state 1 waits in time for a new
    // press near the original start, and state 2 waits for release (one more tap) or a drag. Three
    // quick taps give counts 1, 2 and 3, and a double tap recogniser is spawned only on the second
    // press.
    switch (g.state) {
        case 0:
            g.tapCount = 1;
            EmitTap(g, g.curX, g.curY, g.tapCount);
            g.startTime = now;
            g.state = 1;
            break;
        case 1:
            if (!inTime) {
                g.state = -1;
            } else if (held) {
                if (NearStart(g)) {
                    // The clock restarts at each press, so in state 2 the drag test times the
                    // current press.
                    g.startTime = now;
                    g.state = 2;
                    if (g.tapCount == 1) Spawn(g, GESTURE_DOUBLE_TAP, now, g.curX, g.curY, g.curX, g.curY);
                } else {
                    g.state = -1;
                }
            }
            break;
        case 2:
            if (held) {
                if (DragTest(g, now)) {
                    Spawn(g, GESTURE_DRAG, now, g.startX, g.startY, g.startX, g.startY);
                    g.state = -1;
                }
            } else {
                ++g.tapCount;
                EmitTap(g, g.curX, g.curY, g.tapCount);
                g.startTime = now;
                g.state = 1;
            }
            break;
        default:
            break;
    }
}

void UpdateDoubleTap(CGesture& g, int64_t now) {
    UpdateTouch(g);
    if (!Held(g.device)) {
        CollectInstances(g, EV_DOUBLE_TAP, true, g.curX, g.curY);
        Emit(g, EV_DOUBLE_TAP, MakeEventMap(g, g.curX, g.curY, g.prevX, g.prevY));
        g.state = -1;
    } else if (DragTest(g, now)) {
        // With tap counting on, the tap recogniser spawns any drag itself; here the double tap
        // just ends. Without tap counting, a drag after the second press also counts as one tap at
        // that press's point.
        if (!g_GestureSettings.tapCount) {
            Spawn(g, GESTURE_DRAG, now, g.startX, g.startY, g.startX, g.startY);
            EmitTap(g, g.startX, g.startY, 1);
        }
        g.state = -1;
    }
}

void UpdateDrag(CGesture& g, int64_t now) {
    UpdateTouch(g);
    if (g.state == 0) {
        // Instances under the start point are gathered once for every drag event, so they keep
        // getting dragging, end and flick events wherever the touch goes.
        CollectInstances(g, EV_DRAG_START, true, g.startX, g.startY);
        for (int32_t s : {EV_DRAGGING, EV_DRAG_END, EV_FLICK}) CollectInstances(g, s, false, g.startX, g.startY);
        Emit(g, EV_DRAG_START, MakeEventMap(g, g.startX, g.startY, g.startX, g.startY));
        g.state = 1;
        return;
    }
    if (Held(g.device)) {
        if (g.curX != g.prevX || g.curY != g.prevY)
            Emit(g, EV_DRAGGING, MakeEventMap(g, g.curX, g.curY, g.prevX, g.prevY));
        return;
    }
    // lastUpdate is set after each update, so dt here is the time since the previous frame. The
    // last step is turned into pixels per second, then into inches: 30 pixels over 0.016 s is 1875
    // px/s, about 19.5 in/s at 96 DPI, compared with flickSpeed.
    const double dt = double(now - g.lastUpdate) * 0.000001;
    const double vx = dt != 0 ? std::trunc(double(g.curX - g.prevX) / dt) : 0;
    const double vy = dt != 0 ? std::trunc(double(g.curY - g.prevY) / dt) : 0;
    const bool flick = Inches(float(vx), float(vy)) > g_GestureSettings.flickSpeed;
    const int32_t map = MakeEventMap(g, g.curX, g.curY, g.prevX, g.prevY);
    DsMap_TryAddReal(map, "isflick", flick ? 1.0 : 0.0);
    Emit(g, EV_DRAG_END, map);
    if (flick) {
        // A flick is also sent to instances under the release point, added to those gathered at
        // the start.
        CollectInstances(g, EV_FLICK, false, g.curX, g.curY);
        Emit(g, EV_FLICK, MakeEventMap(g, g.curX, g.curY, g.prevX, g.prevY));
    }
    g.state = -1;
}

struct SPair {
    const STouchGesture* t[2];
    const STouchSample* s[2];
    bool ended;
};

SPair FindPair(const CGesture& g) {
    SPair p{{FindTracker(g.tracker1), FindTracker(g.tracker2)}, {nullptr, nullptr}, false};
    for (int k = 0; k < 2; ++k) {
        if (p.t[k]) p.s[k] = p.t[k]->Latest();
        // The pair counts as ended when either tracker is gone or marked ended.
        if (!p.t[k] || p.t[k]->ended) p.ended = true;
    }
    return p;
}

// A tracker without a sample counts as position 0.
void PairCentre(CGesture& g, const SPair& p) {
    const float x1 = p.s[0] ? float(p.s[0]->rawX) : 0, y1 = p.s[0] ? float(p.s[0]->rawY) : 0;
    const float x2 = p.s[1] ? float(p.s[1]->rawX) : 0, y2 = p.s[1] ? float(p.s[1]->rawY) : 0;
    g.centreX = (x1 + x2) * 0.5f;
    g.centreY = (y1 + y2) * 0.5f;
}

float PairDistance(const SPair& p) {
    const float dx = float((p.s[1] ? p.s[1]->rawX : 0) - (p.s[0] ? p.s[0]->rawX : 0));
    const float dy = float((p.s[1] ? p.s[1]->rawY : 0) - (p.s[0] ? p.s[0]->rawY : 0));
    return Inches(dx, dy);
}

// Angle in 0 ... 2 pi of the vector from a to b (inches); false when they coincide.
bool Angle(const STouchSample& a, const STouchSample& b, float* angle) {
    // The angle is measured from the +y axis: b straight along +y gives 0, along +x gives pi/2,
    // along -x gives 3 pi/2. The clamp keeps rounding from pushing acos out of its domain.
    const float vx = b.x - a.x, vy = b.y - a.y;
    const float length = std::sqrt(vx * vx + vy * vy);
    if (!(length > 0)) return false;
    const float c = std::acos(std::fmax(-1.0f, std::fmin(1.0f, vy / length)));
    *angle = vx / length >= 0 ? c : 2 * kPi - c;
    return true;
}

float Wrap(float delta) {
    if (delta > kPi) delta -= 2 * kPi;
    else if (delta < -kPi) delta += 2 * kPi;
    return delta;
}

bool Moved(const STouchGesture* t) {
    const STouchSample* before = t ? t->BeforeLatest() : nullptr;
    const STouchSample* latest = t ? t->Latest() : nullptr;
    // False with fewer than two samples, so a new or missing tracker never counts as moved.
    return before && (before->rawX != latest->rawX || before->rawY != latest->rawY);
}

void UpdatePinch(CGesture& g, int64_t) {
    const SPair p = FindPair(g);
    // The first update gathers the instances under the midpoint for all four pinch events, fixes
    // the start distance and view, and sends a start with both scales 1.
    if (g.state == 0) {
        PairCentre(g, p);
        CollectInstances(g, EV_PINCH_IN, true, int32_t(g.centreX), int32_t(g.centreY));
        for (int32_t s : {EV_PINCH_OUT, EV_PINCH_START, EV_PINCH_END})
            CollectInstances(g, s, false, int32_t(g.centreX), int32_t(g.centreY));
        g.startDistance = g.previousDistance = PairDistance(p);
        g.view = IO_FindViewAt(int32_t(g.centreX), int32_t(g.centreY));
        Emit(g, EV_PINCH_START, MakeTwoTouchMap(g, true, 1, 1));
        g.state = 1;
    } else if (p.ended) {
        Emit(g, EV_PINCH_END, MakeTwoTouchMap(g, true, 1, 1));
        g.state = -1;
    } else if (Moved(p.t[0]) || Moved(p.t[1])) {
        const float d = PairDistance(p);
        // With a previous distance of zero, nothing is sent.
        if (!(g.previousDistance > 0)) return;
        // For example, a previous distance of 2.0 in and 2.5 in now gives relative 1.25, which is
        // a pinch out; absolute compares with the start distance.
        const float relative = d / g.previousDistance;
        g.previousDistance = d;
        if (relative == 1.0f) return;
        const float absolute = g.startDistance > 0 ? d / g.startDistance : 1.0f;
        Emit(g, relative > 1 ? EV_PINCH_OUT : EV_PINCH_IN, MakeTwoTouchMap(g, true, relative, absolute));
    }
}

void UpdateRotate(CGesture& g, int64_t) {
    const SPair p = FindPair(g);
    float angle = 0;
    const bool hasAngle = p.s[0] && p.s[1] && Angle(*p.s[0], *p.s[1], &angle);
    if (g.state == 0) {
        PairCentre(g, p);
        CollectInstances(g, EV_ROTATING, true, int32_t(g.centreX), int32_t(g.centreY));
        for (int32_t s : {EV_ROTATE_START, EV_ROTATE_END})
            CollectInstances(g, s, false, int32_t(g.centreX), int32_t(g.centreY));
        // If the touches coincide at the start, previousAngle keeps its earlier value.
        if (hasAngle) g.previousAngle = angle;
        g.accumulated = 0;
        g.view = IO_FindViewAt(int32_t(g.centreX), int32_t(g.centreY));
        Emit(g, EV_ROTATE_START, MakeTwoTouchMap(g, false, 0, 0));
        g.state = 1;
    } else if (p.ended) {
        Emit(g, EV_ROTATE_END, MakeTwoTouchMap(g, false, 0, double(g.accumulated * kRadToDeg)));
        g.state = -1;
    } else if (hasAngle && angle != g.previousAngle) {
        // Wrapping keeps the step across the 0 / 2 pi seam small: 10 degrees after 350 gives -340
        // degrees, which wraps to +20.
        const float delta = Wrap(angle - g.previousAngle);
        g.accumulated += delta;
        Emit(g, EV_ROTATING, MakeTwoTouchMap(g, false, double(delta * kRadToDeg), double(g.accumulated * kRadToDeg)));
        g.previousAngle = angle;
    }
}

void Update(CGesture& g, int64_t now) {
    switch (g.kind) {
        case GESTURE_PENDING: UpdatePending(g, now); break;
        case GESTURE_TAP: UpdateTap(g, now); break;
        case GESTURE_DOUBLE_TAP: UpdateDoubleTap(g, now); break;
        case GESTURE_DRAG: UpdateDrag(g, now); break;
        case GESTURE_PINCH: UpdatePinch(g, now); break;
        case GESTURE_ROTATE: UpdateRotate(g, now); break;
        default: break;
    }
}

// ---- detection --------------------------------------------------------------------------

void StartTouches(int64_t now) {
    // Each held device that no recogniser uses gets a pending recogniser. Because finished
    // recognisers were removed just before this, a touch still held after its recogniser ended,
    // such as a tap broken by a far press, starts over.
    for (int32_t d = 0; d < IO_DEVICES; ++d) {
        if (!Held(d)) continue;
        bool used = false;
        for (const CGesture* g : s_recognisers) used |= g->UsesDevice(d);
        if (used) continue;
        CGesture* g = NewRecogniser(GESTURE_PENDING, now);
        g->device = d;
        g->curX = g->startX = RawX(d);
        g->curY = g->startY = RawY(d);
    }
}

// Whether the pair is already followed by a recogniser of the kind, or one of
// them by another two-touch recogniser.
bool PairTaken(const STouchGesture& a, const STouchGesture& b, int32_t kind) {
    for (const CGesture* g : s_recognisers) {
        // ua != ub means a two-touch recogniser holds exactly one of the two trackers. A pair held
        // by a recogniser of the other two-touch kind is not blocked, so one pair can pinch and
        // rotate at once.
        const bool ua = g->UsesTouch(a.id), ub = g->UsesTouch(b.id);
        if (g->kind == kind && ua && ub) return true;
        if (g->TouchCount() > 1 && ua != ub) return true;
    }
    return false;
}

template <class Visit>
void ForEachLivePair(Visit&& visit) {
    // Each unordered pair of trackers that have not ended is visited once, in list order.
    for (size_t i = 0; i < s_trackers.size(); ++i) {
        if (s_trackers[i]->ended) continue;
        for (size_t j = i + 1; j < s_trackers.size(); ++j)
            if (!s_trackers[j]->ended) visit(*s_trackers[i], *s_trackers[j]);
    }
}

void NewPair(int32_t kind, int64_t now, const STouchGesture& a, const STouchGesture& b) {
    CGesture* g = NewRecogniser(kind, now);
    g->tracker1 = a.id;
    g->tracker2 = b.id;
}

void DetectPinch(int64_t now) {
    // reach is the squared pinchDistance; at least one tracker must have travelled farther than
    // that from its start.
    const float ct = std::cos(g_GestureSettings.pinchAngleTowards * kDegToRad);
    const float ca = std::cos(g_GestureSettings.pinchAngleAway * kDegToRad);
    const float co = std::cos(g_GestureSettings.pinchOppositeAngle * kDegToRad);
    const float reach = g_GestureSettings.pinchDistance * g_GestureSettings.pinchDistance;
    ForEachLivePair([&](const STouchGesture& a, const STouchGesture& b) {
        if (PairTaken(a, b, GESTURE_PINCH)) return;
        const STouchSample* la = a.Latest();
        const STouchSample* lb = b.Latest();
        const float dax = la ? la->x - a.start.x : 0, day = la ? la->y - a.start.y : 0;
        const float dbx = lb ? lb->x - b.start.x : 0, dby = lb ? lb->y - b.start.y : 0;
        const float la2 = dax * dax + day * day, lb2 = dbx * dbx + dby * dby;
        if (la2 <= reach && lb2 <= reach) return;
        float nx = 0, ny = 0;
        if (la && lb) {
            const float vx = lb->x - la->x, vy = lb->y - la->y;
            const float n = std::sqrt(vx * vx + vy * vy);
            // n is the unit vector from a's latest position toward b's. pa is the cosine between
            // a's travel and n, and pb the cosine between b's travel and the way back to a, so 1
            // means moving straight at the other touch.
            if (n > 0) nx = vx / n, ny = vy / n;
        }
        const float ma = std::sqrt(la2), mb = std::sqrt(lb2);
        const float pa = ma > 0 ? (dax / ma) * nx + (day / ma) * ny : 0;
        const float pb = mb > 0 ? -((dbx / mb) * nx + (dby / mb) * ny) : 0;
        // True when the travel lies between the away and toward limits, that is, roughly sideways
        // to the line between the touches; such travel does not count as pinching.
        const auto inCone = [&](float v) { return v >= -ca && v <= ct; };
        if (ma >= 0.001f && mb >= 0.001f) {
            const float dot = (dax / ma) * (dbx / mb) + (day / ma) * (dby / mb);
            // Both moved: their directions must be more than 180 minus pinchOppositeAngle degrees
            // apart (dot < -co), and at least one must move along the line. With only one moved,
            // that one must move along the line.
            if (!(dot < -co)) return;
            if (inCone(pa) && inCone(pb)) return;
        } else if (ma >= 0.001f || mb >= 0.001f) {
            if (inCone(mb >= 0.001f ? pb : pa)) return;
        } else {
            return;
        }
        NewPair(GESTURE_PINCH, now, a, b);
    });
}

void DetectRotate(int64_t now) {
    const float needed = g_GestureSettings.rotateAngle * kDegToRad;
    const int64_t limit = now - g_GestureSettings.rotateTime;
    ForEachLivePair([&](const STouchGesture& a, const STouchGesture& b) {
        if (PairTaken(a, b, GESTURE_ROTATE)) return;
        if (a.Count() == 0 || b.Count() == 0) return;
        // Both rings are walked backward from the newest samples, stepping whichever sample is
        // newer, or both on a tie. The angle change between steps is summed.
        int32_t ia = (a.head + kRing - 1) % kRing, ib = (b.head + kRing - 1) % kRing;
        float total = 0, previous = 0;
        bool havePrevious = false;
        for (;;) {
            const STouchSample& sa = a.ring[ia];
            const STouchSample& sb = b.ring[ib];
            // The walk stops when both samples are older than rotateTime, when the running total
            // would change sign, or when a ring's oldest sample is reached.
            if (sa.time < limit && sb.time < limit) break;
            float angle;
            if (Angle(sa, sb, &angle)) {
                if (havePrevious) {
                    // previous is the newer angle, so previous - angle is the forward change in
                    // time.
                    const float next = total + Wrap(previous - angle);
                    if ((total > 0 && next < 0) || (total < 0 && next > 0)) break;
                    total = next;
                }
                previous = angle;
                havePrevious = true;
            }
            const bool stepA = sa.time >= sb.time, stepB = sb.time >= sa.time;
            if ((stepA && ia == a.tail) || (stepB && ib == b.tail)) break;
            if (stepA) ia = (ia + kRing - 1) % kRing;
            if (stepB) ib = (ib + kRing - 1) % kRing;
        }
        const int64_t t = std::min(a.ring[ia].time, b.ring[ib].time);
        // A rotation starts only if the samples reached cover the whole rotateTime window and the
        // total exceeds rotateAngle in radians.
        if (t <= limit && std::fabs(total) > needed) NewPair(GESTURE_ROTATE, now, a, b);
    });
}

// ---- dispatch ---------------------------------------------------------------------------

void DispatchEvents() {
    // Each queued event runs in a new pass, with IO_EventData pointing at its map only while it
    // runs.
    for (const SGestureEvent& e : s_events) {
        const int32_t s = e.subtype;
        const int64_t pass = Run_BeginPass();
        IO_EventData = e.map;
        for (int32_t id : e.instances) {
            if (id < 0) continue;
            CInstance* i = Instance_IdMap.Find(id);
            // Instances destroyed or deactivated since collection, or with a creationSerial past
            // the pass, are skipped, as are those whose object lacks the event.
            if (!i || !i->IsActive() || i->creationSerial > pass) continue;
            const CObject* object = Object_Map.Find(i->objectIndex);
            if (object && object->HasEvent(EVENT_GESTURE, s)) PerformInstanceEvent(i, i, EVENT_GESTURE, s);
        }
        // The global form, subtype + 64, goes to every instance with that event, whether or not it
        // was collected.
        Run_ForEachEventInstance(EVENT_GESTURE, s + 64, pass,
                                 [&](CInstance* i) { PerformInstanceEvent(i, i, EVENT_GESTURE, s + 64); });
        IO_EventData = -1;
    }
}

void FreeEvents() {
    // The maps are freed under the ds lock and kept until the next frame, so they stay valid after
    // dispatch returns.
    if (s_events.empty()) return;
    DsMutexLock lock;
    for (const SGestureEvent& e : s_events)
        if (e.map != -1) DsMap_Destroy(e.map);
    s_events.clear();
}

// ---- built-ins --------------------------------------------------------------------------

int64_t Micros(double seconds) {
    // Seconds become microseconds, for example 0.2 gives 200000; non-finite values or values
    // outside int64 give 0.
    const double us = seconds * 1000000.0;
    return std::isfinite(us) && std::fabs(us) < 9.2e18 ? int64_t(us) : 0;
}

// Each macro makes a setter and a getter for one field; time getters convert microseconds back to
// seconds.
#define VN_GESTURE_TIME(name, field)                                                     \
    void F_gesture_##name(SValue&, CInstance*, CInstance*, int, SValue* args) {          \
        g_GestureSettings.field = Micros(KLGR(args, 0));                                 \
    }                                                                                    \
    void F_gesture_get_##name(SValue& r, CInstance*, CInstance*, int, SValue*) {         \
        r.SetReal(double(g_GestureSettings.field) * 0.000001);                           \
    }
#define VN_GESTURE_FLOAT(name, field)                                                    \
    void F_gesture_##name(SValue&, CInstance*, CInstance*, int, SValue* args) {          \
        g_GestureSettings.field = KLGF(args, 0);                                         \
    }                                                                                    \
    void F_gesture_get_##name(SValue& r, CInstance*, CInstance*, int, SValue*) {         \
        r.SetReal(double(g_GestureSettings.field));                                      \
    }
VN_GESTURE_TIME(drag_time, dragTime)
VN_GESTURE_FLOAT(drag_distance, dragDistance)
VN_GESTURE_FLOAT(flick_speed, flickSpeed)
VN_GESTURE_TIME(double_tap_time, doubleTapTime)
VN_GESTURE_FLOAT(double_tap_distance, doubleTapDistance)
VN_GESTURE_FLOAT(pinch_distance, pinchDistance)
VN_GESTURE_FLOAT(pinch_angle_towards, pinchAngleTowards)
VN_GESTURE_FLOAT(pinch_angle_away, pinchAngleAway)
VN_GESTURE_TIME(rotate_time, rotateTime)
VN_GESTURE_FLOAT(rotate_angle, rotateAngle)
#undef VN_GESTURE_TIME
#undef VN_GESTURE_FLOAT

void F_gesture_tap_count(SValue&, CInstance*, CInstance*, int, SValue* args) { g_GestureSettings.tapCount = KLGB(args, 0); }
void F_gesture_get_tap_count(SValue& r, CInstance*, CInstance*, int, SValue*) {
    r.SetReal(g_GestureSettings.tapCount ? 1.0 : 0.0);
}

}  // namespace

void HandleGestures() {
    // Gestures run only when g_ArchiveGeneration2 is set.
    if (!g_ArchiveGeneration2) return;
    // Order: free the last frame's maps, sample trackers, update recognisers, dispatch, remove
    // finished ones, then start new ones. Recognisers started here are first updated in the next
    // frame.
    FreeEvents();
    const int64_t now = IO_Clock();
    UpdateTouches(now);
    // Recognisers made during the walk get their first update in this frame.
    for (size_t k = 0; k < s_recognisers.size(); ++k) {
        CGesture* g = s_recognisers[k];
        Update(*g, now);
        g->lastUpdate = now;
    }
    DispatchEvents();
    std::erase_if(s_recognisers, [](CGesture* g) {
        if (g->state != -1) return false;
        delete g;
        return true;
    });
    StartTouches(now);
    DetectPinch(now);
    DetectRotate(now);
}

// Only recognisers and queued events are dropped; trackers survive, and Gesture_FreeAll frees
// those too.
void Gesture_Reset() {
    for (CGesture* g : s_recognisers) delete g;
    s_recognisers.clear();
    FreeEvents();
}

void Gesture_FreeAll() {
    Gesture_Reset();
    for (STouchGesture* t : s_trackers) delete t;
    s_trackers.clear();
}

void Gesture_RegisterFunctions() {
    struct SEntry {
        const char* name;
        BuiltinRoutine routine;
        int args;
    };
    static const SEntry kEntries[] = {
        {"gesture_drag_time", F_gesture_drag_time, 1},
        {"gesture_drag_distance", F_gesture_drag_distance, 1},
        {"gesture_flick_speed", F_gesture_flick_speed, 1},
        {"gesture_double_tap_time", F_gesture_double_tap_time, 1},
        {"gesture_double_tap_distance", F_gesture_double_tap_distance, 1},
        {"gesture_pinch_distance", F_gesture_pinch_distance, 1},
        {"gesture_pinch_angle_towards", F_gesture_pinch_angle_towards, 1},
        {"gesture_pinch_angle_away", F_gesture_pinch_angle_away, 1},
        {"gesture_rotate_time", F_gesture_rotate_time, 1},
        {"gesture_rotate_angle", F_gesture_rotate_angle, 1},
        {"gesture_tap_count", F_gesture_tap_count, 1},
        {"gesture_get_drag_time", F_gesture_get_drag_time, 0},
        {"gesture_get_drag_distance", F_gesture_get_drag_distance, 0},
        {"gesture_get_flick_speed", F_gesture_get_flick_speed, 0},
        {"gesture_get_double_tap_time", F_gesture_get_double_tap_time, 0},
        {"gesture_get_double_tap_distance", F_gesture_get_double_tap_distance, 0},
        {"gesture_get_pinch_distance", F_gesture_get_pinch_distance, 0},
        {"gesture_get_pinch_angle_towards", F_gesture_get_pinch_angle_towards, 0},
        {"gesture_get_pinch_angle_away", F_gesture_get_pinch_angle_away, 0},
        {"gesture_get_rotate_time", F_gesture_get_rotate_time, 0},
        {"gesture_get_rotate_angle", F_gesture_get_rotate_angle, 0},
        {"gesture_get_tap_count", F_gesture_get_tap_count, 0},
    };
    // Setters take one argument and getters none.
    for (const SEntry& e : kEntries) Code_RegisterBuiltin(e.name, e.routine, e.args);
}
