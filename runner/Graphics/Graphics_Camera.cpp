/*
 * Implements cameras and the camera store. Each matrix setter copies its matrix, inverts the copy
 * and recomputes the product, its inverse and the is-2-D flag; the Build functions make a look-at
 * view and a projection from the rectangle and angle through those setters. Apply reads the view
 * area back out of the inverse matrices and hands the matrices to the graphics core, and Update
 * moves the rectangle after a target through FollowAxis, ClampToRoom and LimitSpeed before
 * rebuilding. The store keeps cameras in a reallocated slot array with a last-found cache, and
 * nine fixed slots that are filled at room start and emptied at room end.
 */
#include "Graphics/Graphics_Camera.h"

#include <cmath>

#include "Code/Code_Global.h"
#include "Code/Code_Value.h"
#include "Devize/Devize_Header.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_TexturesM.h"
#include "Graphics/Graphics_View.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_State.h"
#include "Script/Script_Main.h"

CCameraManager g_CameraManager;
int32_t g_DefaultCameraID = -1;

namespace {

// Degrees to radians with the sign flipped: the build functions turn by minus the view angle.
constexpr float kDegToRadNegative = -0.017453292f;

void Copy16(float* out, const float* in) {
    for (int i = 0; i < 16; ++i) out[i] = in[i];
}

// Returns the length of twice the first three elements. In an orthographic inverse
// view-projection, a row spans half the view side (clip -1 to 1), so a 640-wide view gives a row
// of length 320 and a result of 640.
float Length3(const float* v) {
    const float x = 2.0f * v[0], y = 2.0f * v[1], z = 2.0f * v[2];
    const float squared = x * x + y * y + z * z;
    return squared > 0.0f ? std::sqrt(squared) : 0.0f;
}

// The live, active instance the camera follows; null when there is none.
CInstance* FindTarget(int32_t target) {
    // Values above 99999 are instance ids. Smaller non-negative values are object indices, which
    // take the first active instance in the object's list.
    if (target < 0) return nullptr;
    if (target > 99999) {
        CInstance* instance = Instance_IdMap.Find(target);
        return instance && instance->IsActive() ? instance : nullptr;
    }
    const CObject* object = Object_Get(target);
    if (!object) return nullptr;
    for (SObjectInstanceNode* node = object->instances; node; node = node->next)
        if (node->instance && node->instance->IsActive()) return node->instance;
    return nullptr;
}

// Follows one axis: the target position p kept border b inside [v, v + size],
// or centred when the border takes half the view or more.
float FollowAxis(float p, float v, float size, float border) {
    // Example with size 640, border 32 and v 0: p 20 gives -12, and p 630 gives 662 - 640 = 22. A
    // border of 320 or more centres the view on p.
    if (2.0f * border >= size) return p - size * 0.5f;
    if (p - border < v) return p - border;
    if (p + border > v + size) return p + border - size;
    return v;
}

float ClampToRoom(float n, float size, float roomSize) {
    // Checked in this order, a view larger than the room ends up negative: with size 640 and room
    // 500, n becomes -140.
    if (n < 0.0f) n = 0.0f;
    if (n + size > roomSize) n = roomSize - size;
    return n;
}

// A negative speed means no limit, and a speed of 0 holds the view still. Example with v 100, n 90
// and speed 4: the view moves only to 96.
float LimitSpeed(float n, float v, float speed) {
    if (speed < 0.0f) return n;
    if (v - n > speed && n < v) return v - speed;
    if (n - v > speed && n > v) return v + speed;
    return n;
}

}  // namespace

// ---- CCamera -------------------------------------------------------------------------------

void CCamera::RecomputeDerived() {
    // With row vectors, the view comes first. The inverse product is taken from a copy, so
    // m_viewProjMat keeps the forward matrix.
    Matrix_Multiply(m_viewProjMat, m_viewMat, m_projMat);
    Copy16(m_invViewProjMat, m_viewProjMat);
    Matrix_Inverse(m_invViewProjMat);
    const float* p = m_projMat;
    const float* v = m_viewMat;
    // True only when each listed entry is exactly 0: the projection has no axis mixing and no
    // perspective term, and x and y in the view do not feed into depth. A turn about z alone keeps
    // it true.
    m_is2D = p[1] == 0 && p[2] == 0 && p[4] == 0 && p[6] == 0 && p[8] == 0 && p[9] == 0 && p[11] == 0 && v[2] == 0 && v[6] == 0;
}

void CCamera::SetProjMat(const float* matrix) {
    // The inverse is made before RecomputeDerived, which uses the new projection.
    Copy16(m_projMat, matrix);
    Copy16(m_invProjMat, matrix);
    Matrix_Inverse(m_invProjMat);
    RecomputeDerived();
}

void CCamera::SetViewMat(const float* matrix) {
    Copy16(m_viewMat, matrix);
    Copy16(m_invViewMat, matrix);
    Matrix_Inverse(m_invViewMat);
    RecomputeDerived();
}

void CCamera::GetViewProjMat(float* out) const { Copy16(out, m_viewProjMat); }
void CCamera::GetInvViewProjMat(float* out) const { Copy16(out, m_invViewProjMat); }

void CCamera::SetViewRect(float x, float y, float width, float height, float angleDegrees) {
    m_viewX = x;
    m_viewY = y;
    m_viewWidth = width;
    m_viewHeight = height;
    m_viewAngle = angleDegrees;
}

void CCamera::BuildOrthoView(float centreX, float centreY) {
    const float a = m_viewAngle * kDegToRadNegative;
    // The eye sits 16000 in front of the target, so the 0 to 32000 depth range covers world z from
    // -16000 to 16000.
    const float eye[3] = {centreX, centreY, -16000.0f};
    const float target[3] = {centreX, centreY, 0.0f};
    const float up[3] = {std::sin(a), std::cos(a), 0.0f};
    float m[16];
    Matrix_BuildLookAt(m, eye, target, up);
    SetViewMat(m);
    Matrix_BuildOrtho(m, m_viewWidth, m_viewHeight, 0.0f, 32000.0f);
    SetProjMat(m);
    // Clearing the flag marks the matrices as matching the rectangle, so Apply and Update do not
    // rebuild them again.
    m_autoBuild = false;
}

void CCamera::BuildPerspectiveView(float centreX, float centreY) {
    const float a = m_viewAngle * kDegToRadNegative;
    // The eye's distance from the plane is the view width.
    const float eye[3] = {centreX, centreY, -m_viewWidth};
    const float target[3] = {centreX, centreY, 0.0f};
    const float up[3] = {std::sin(a), std::cos(a), 0.0f};
    float m[16];
    Matrix_BuildLookAt(m, eye, target, up);
    SetViewMat(m);
    // Without a width the projection's height would divide by zero: the old
    // projection stays.
    if (m_viewWidth != 0.0f) {
        Matrix_BuildPerspective(m, 1.0f, -m_viewHeight / m_viewWidth, 1.0f, 32000.0f);
        SetProjMat(m);
    }
    m_autoBuild = false;
}

void CCamera::UpdateViewFromPosition() {
    // Example: x 0 and width 640 give a centre x of 320. A non-zero element 11 is the perspective
    // term of a row-vector projection.
    const float cx = m_viewX + m_viewWidth * 0.5f, cy = m_viewY + m_viewHeight * 0.5f;
    if (m_projMat[11] != 0.0f) BuildPerspectiveView(cx, cy);
    else BuildOrthoView(cx, cy);
}

void CCamera::Apply() {
    // A pending rebuild happens before anything is read from the matrices.
    if (m_autoBuild) UpdateViewFromPosition();
    float x, y, w, h, angle;
    if (m_projMat[11] == 0.0f) {
        // The width and height come from the inverse's x and y rows. The position is the camera
        // position in m_invViewMat minus half of each; a camera at (320, 240) with a 640 x 480
        // view gives (0, 0).
        w = Length3(&m_invViewProjMat[0]);
        h = Length3(&m_invViewProjMat[4]);
        x = m_invViewMat[12] - w * 0.5f;
        y = m_invViewMat[13] - h * 0.5f;
        // A flat view (height 0) has no direction to measure: angle 0.
        angle = 0.0f;
        if (h > 0.0f) {
            const float r = 1.0f / h;
            // The cosine of the angle is the y row's y element divided by half the height. It is
            // clamped because rounding can push it just past plus or minus 1, where acos has no
            // value.
            float c = r * 2.0f * m_invViewProjMat[5];
            c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
            float t = std::acos(c);
            // The view's up vector is (sin(-a), cos(-a)): with this runner's
            // look-at, a positive angle turns the clip y axis towards +x.
            if (r * 2.0f * m_invViewProjMat[4] > 0.0f) t = 6.2831855f - t;
            // acos only covers 0 to 180 degrees; the x element's sign above picks the other half
            // of the circle.
            angle = t * 57.295776f;
        }
    } else {
        x = 0.0f;
        y = 0.0f;
        // A perspective view is culled against the whole room, or 1 x 1 without one.
        w = Room_Current ? float(Room_Current->m_width) : 1.0f;
        h = Room_Current ? float(Room_Current->m_height) : 1.0f;
        angle = 0.0f;
    }
    GR_ViewArea = SViewArea{x, y, w, h, angle};
    GR_SetCullRect(x, y, w, h, angle);
    float projection[16];
    Copy16(projection, m_projMat);
    // Rendering to a target with a positive sign negates column 1 (elements 1, 5, 9 and 13) of a
    // copy. This flips y for that target while the camera's own projection stays unchanged.
    if (TexturesM_RenderTargetSign() > 0)
        for (int row = 0; row < 4; ++row) projection[row * 4 + 1] = -projection[row * 4 + 1];
    GR_SetMatrices(nullptr, m_viewMat, projection);
}

void CCamera::Update() {
    // An update script replaces following completely.
    if (m_updateScript != -1) {
        RunScript(m_updateScript);
    } else if (CInstance* instance = FindTarget(m_targetInstance)) {
        if (instance->flags & INSTANCE_BBOX_DIRTY) Compute_BoundingBox(instance, true);
        // Floored positions keep the view on whole pixels.
        const float ix = std::floor(instance->x), iy = std::floor(instance->y);
        float nx = FollowAxis(ix, m_viewX, m_viewWidth, m_borderX);
        float ny = FollowAxis(iy, m_viewY, m_viewHeight, m_borderY);
        const float roomW = Room_Current ? float(Room_Current->m_width) : 0.0f;
        const float roomH = Room_Current ? float(Room_Current->m_height) : 0.0f;
        // Clamping comes before the speed limit, so the step taken each frame never exceeds the
        // speed, even after clamping.
        nx = LimitSpeed(ClampToRoom(nx, m_viewWidth, roomW), m_viewX, m_speedX);
        ny = LimitSpeed(ClampToRoom(ny, m_viewHeight, roomH), m_viewY, m_speedY);
        m_viewX = nx;
        m_viewY = ny;
        UpdateViewFromPosition();
    }
    // After following, the flag is already clear. It rebuilds here only for the script path, or
    // when there is no target and the rectangle changed.
    if (m_autoBuild) UpdateViewFromPosition();
}

void CCamera::RunScript(int32_t script) {
    if (script == -1) return;
    // With the object model on, the script runs as the global instance; otherwise it runs as the
    // store's script instance, and nothing runs before BeginRoom has made one.
    CInstance* self = g_ObjectModel ? g_pGlobal : g_CameraManager.ScriptInstance();
    if (!self) return;
    const int32_t savedObject = Run_CurrentEvent.objectIndex;
    // While the script runs, the current event's object index holds the camera id. The old index
    // comes back afterwards, and the script's result is freed.
    Run_CurrentEvent.objectIndex = m_id;
    SValue result;
    Script_Perform(script, self, self, 0, &result, nullptr);
    result.Free();
    Run_CurrentEvent.objectIndex = savedObject;
}

void CCamera::RunBeginScript() { RunScript(m_beginScript); }
void CCamera::RunEndScript() { RunScript(m_endScript); }

void CCamera::CopyView(const CCamera& source) {
    // The derived matrices are copied as they are rather than through the setters, so nothing is
    // inverted again. m_autoBuild and the follow settings are not copied.
    Copy16(m_projMat, source.m_projMat);
    Copy16(m_viewMat, source.m_viewMat);
    Copy16(m_viewProjMat, source.m_viewProjMat);
    Copy16(m_invProjMat, source.m_invProjMat);
    Copy16(m_invViewMat, source.m_invViewMat);
    Copy16(m_invViewProjMat, source.m_invViewProjMat);
    m_is2D = source.m_is2D;
    SetViewRect(source.m_viewX, source.m_viewY, source.m_viewWidth, source.m_viewHeight, source.m_viewAngle);
}

// ---- CCameraManager ------------------------------------------------------------------------

CCameraManager::CCameraManager() = default;

// Nothing is freed at exit: the store lives as long as the program.
CCameraManager::~CCameraManager() = default;

CCamera* CCameraManager::CreateCamera() {
    // The first call makes a one-slot array.
    if (!m_pCameras) {
        m_capacity = 1;
        m_pCameras = static_cast<CCamera**>(VN_AllocClear(sizeof(CCamera*)));
    }
    int32_t slot = -1;
    // Slots below the first run-time slot are never handed out here.
    for (int32_t i = m_firstRuntimeSlot > 0 ? m_firstRuntimeSlot : 0; i < m_capacity; ++i)
        if (!m_pCameras[i]) {
            slot = i;
            break;
        }
    if (slot < 0) {
        // Example: a full array of 4 gives slot 4, grows to 8, and slots 4 to 7 are cleared.
        slot = m_capacity;
        m_capacity *= 2;
        m_pCameras = static_cast<CCamera**>(VN_ReAlloc(m_pCameras, sizeof(CCamera*) * size_t(m_capacity)));
        for (int32_t i = slot; i < m_capacity; ++i) m_pCameras[i] = nullptr;
    }
    CCamera* camera = new CCamera;
    camera->m_id = slot;
    m_pCameras[slot] = camera;
    // Recording the new slot here is what MarkArchiveCameras later reads as the last archive slot.
    m_lastFound = slot;
    return camera;
}

CCamera* CCameraManager::FindInArray(int32_t id) {
    // Matches on the camera's m_id rather than the slot index, trying the cached slot before a
    // full scan.
    if (id == -1 || !m_pCameras) return nullptr;
    if (m_lastFound >= 0 && m_lastFound < m_capacity && m_pCameras[m_lastFound] && m_pCameras[m_lastFound]->m_id == id)
        return m_pCameras[m_lastFound];
    for (int32_t i = 0; i < m_capacity; ++i)
        if (m_pCameras[i] && m_pCameras[i]->m_id == id) {
            m_lastFound = i;
            return m_pCameras[i];
        }
    return nullptr;
}

CCamera* CCameraManager::GetCamera(int32_t id) {
    if (m_pCameras && m_lastFound >= 0 && m_lastFound < m_capacity && m_pCameras[m_lastFound] && m_pCameras[m_lastFound]->m_id == id)
        return m_pCameras[m_lastFound];
    for (CCamera* c : m_fixed)
        if (c && c->m_id == id) return c;
    if (id < 0) return nullptr;
    return FindInArray(id);
}

CCamera* CCameraManager::CreateCameraFromView(float x, float y, float width, float height, int32_t borderX, int32_t borderY,
                                              int32_t speedX, int32_t speedY, int32_t target) {
    CCamera* c = CreateCamera();
    c->SetViewRect(x, y, width, height, 0.0f);
    c->m_borderX = float(borderX);
    c->m_borderY = float(borderY);
    c->m_speedX = float(speedX);
    c->m_speedY = float(speedY);
    c->m_targetInstance = target;
    c->BuildOrthoView(x + width * 0.5f, y + height * 0.5f);
    return c;
}

CCamera* CCameraManager::CloneCamera(int32_t id) {
    const CCamera* found = GetCamera(id);
    if (!found) return nullptr;
    // The copy also keeps the source's values if the source slot is the one reused.
    const CCamera source = *found;  // the slot array may move below
    CCamera* c = CreateCamera();
    c->SetViewRect(source.m_viewX, source.m_viewY, source.m_viewWidth, source.m_viewHeight, source.m_viewAngle);
    c->m_speedX = source.m_speedX;
    c->m_speedY = source.m_speedY;
    c->m_borderX = source.m_borderX;
    c->m_borderY = source.m_borderY;
    c->m_targetInstance = source.m_targetInstance;
    c->m_beginScript = source.m_beginScript;
    c->m_endScript = source.m_endScript;
    c->m_updateScript = source.m_updateScript;
    // The setters recompute the clone's inverses and product from the two copied matrices.
    c->SetViewMat(source.m_viewMat);
    c->SetProjMat(source.m_projMat);
    // Marked as a clone so that EndRoom destroys it.
    c->m_clone = true;
    return c;
}

void CCameraManager::Forget(CCamera* camera) {
    // Clears the active pointer and the fixed slots before a camera is freed, so that neither is
    // left pointing at it.
    if (m_pActiveCamera == camera) m_pActiveCamera = nullptr;
    for (CCamera*& f : m_fixed)
        if (f == camera) f = nullptr;
}

void CCameraManager::DestroyCamera(int32_t id) {
    CCamera* camera = GetCamera(id);
    if (!camera) return;
    Forget(camera);
    // Scans every slot, so a camera stored twice is removed from both.
    for (int32_t i = 0; i < m_capacity; ++i)
        if (m_pCameras[i] == camera) {
            m_pCameras[i] = nullptr;
            if (m_lastFound == i) m_lastFound = -1;
        }
    delete camera;
}

void CCameraManager::AddCameraAt(CCamera* camera, int32_t slot) {
    if (!camera || slot < 0) return;
    if (slot >= m_capacity) {
        // Example: capacity 4 and slot 10 give 8, which is too small, so 26.
        int32_t capacity = m_capacity * 2;
        if (capacity <= slot) capacity = slot + 16;
        m_pCameras = static_cast<CCamera**>(VN_ReAlloc(m_pCameras, sizeof(CCamera*) * size_t(capacity)));
        for (int32_t i = m_capacity; i < capacity; ++i) m_pCameras[i] = nullptr;
        m_capacity = capacity;
    }
    // A camera put into its own slot again is kept rather than freed.
    if (CCamera* old = m_pCameras[slot]; old && old != camera) {
        Forget(old);
        delete old;
    }
    camera->m_id = slot;
    m_pCameras[slot] = camera;
    m_lastFound = slot;
}

void CCameraManager::BeginRoom() {
    // The script instance is made once and lives until EndRoom.
    if (!m_pScriptInstance) m_pScriptInstance = new CInstance(0.0f, 0.0f, 0, -1, false);
    UpdateViewSlots();
}

void CCameraManager::UpdateViewSlots() {
    // Slot 0 is the default camera. Views the room does not have leave their fixed slot empty.
    m_fixed[0] = FindInArray(g_DefaultCameraID);
    for (int32_t i = 0; i < 8; ++i) {
        const SRoomView* v = Room_Current ? Room_Current->m_pViews[i] : nullptr;
        m_fixed[i + 1] = v ? FindInArray(v->cameraID) : nullptr;
    }
}

void CCameraManager::EndRoom() {
    delete m_pScriptInstance;
    m_pScriptInstance = nullptr;
    // Only clones from the first run-time slot on are destroyed; every other camera stays for the
    // next room.
    for (int32_t i = m_firstRuntimeSlot > 0 ? m_firstRuntimeSlot : 0; i < m_capacity; ++i) {
        CCamera* c = m_pCameras[i];
        if (!c || !c->m_clone || c->m_id == -1) continue;
        if (m_pActiveCamera == c) m_pActiveCamera = nullptr;
        m_pCameras[i] = nullptr;
        if (m_lastFound == i) m_lastFound = -1;
        delete c;
    }
    for (CCamera*& f : m_fixed) f = nullptr;
}

void CCameraManager::Reset() {
    // Every slot is freed, archive cameras included, and the default camera id goes back to -1.
    for (int32_t i = 0; i < m_capacity; ++i) delete m_pCameras[i];
    VN_Free(m_pCameras);
    m_pCameras = nullptr;
    m_capacity = 0;
    m_pActiveCamera = nullptr;
    for (CCamera*& f : m_fixed) f = nullptr;
    m_firstRuntimeSlot = 0;
    m_lastFound = -1;
    g_DefaultCameraID = -1;
}

int32_t CCameraManager::CameraCount() const {
    int32_t n = 0;
    // Counts filled slots, so freed slots in the middle are not counted.
    for (int32_t i = 0; i < m_capacity; ++i) n += m_pCameras[i] ? 1 : 0;
    return n;
}
