// Cameras: the camera record a view looks through and the camera store that
// owns every camera and hands out camera ids (the camera's slot; slots are
// reused). A camera holds a view rectangle with an angle, the view and
// projection matrices built from it (or set by scripts), their product and the
// three inverses, and a follow rule: an update script, or a target the view
// keeps within its borders at limited speeds.
//
// Matrices are 16 floats row by row, used with row vectors (p' = p x M), the
// translation in elements 12 to 14, as the matrix store keeps them.
#pragma once
#include <cstdint>

class CInstance;

class CCamera {
public:
    float m_projMat[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m_viewMat[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m_viewProjMat[16] = {};
    float m_invProjMat[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m_invViewMat[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // 12, 13: the camera position
    float m_invViewProjMat[16] = {};
    float m_viewX = 0.0f, m_viewY = 0.0f;
    float m_viewWidth = 0.0f, m_viewHeight = 0.0f;
    float m_speedX = 0.0f, m_speedY = 0.0f;    // negative: no limit
    float m_borderX = 0.0f, m_borderY = 0.0f;
    float m_viewAngle = 0.0f;                  // degrees
    int32_t m_targetInstance = -1;             // object index or instance id; negative none
    int32_t m_id = -1;                         // the slot in the store
    int32_t m_beginScript = -1, m_endScript = -1, m_updateScript = -1;
    bool m_is2D = true;
    bool m_autoBuild = false;                  // rectangle or angle changed since the last build
    bool m_clone = false;                      // a room copy's camera, destroyed at room end

    int32_t GetID() const { return m_id; }
    bool Is2D() const { return m_is2D; }
    bool GetAutoBuild() const { return m_autoBuild; }
    float GetViewX() const { return m_viewX; }
    float GetViewY() const { return m_viewY; }
    float GetViewWidth() const { return m_viewWidth; }
    float GetViewHeight() const { return m_viewHeight; }
    float GetViewAngle() const { return m_viewAngle; }
    const float* GetProjMat() const { return m_projMat; }
    const float* GetViewMat() const { return m_viewMat; }
    // Each setter recomputes the inverse, the product, its inverse and is-2-D.
    void SetProjMat(const float* matrix);
    void SetViewMat(const float* matrix);
    void GetViewProjMat(float* out) const;
    void GetInvViewProjMat(float* out) const;
    // Stores the rectangle and angle; the matrices follow at the next rebuild.
    void SetViewRect(float x, float y, float width, float height, float angleDegrees);
    // Orthographic: eye at z -16000, projection over the view size from 0 to 32000.
    void BuildOrthoView(float centreX, float centreY);
    // Perspective: eye at z -view width; a view width of 0 keeps the projection.
    void BuildPerspectiveView(float centreX, float centreY);
    // Rebuilds from the rectangle, perspective when the projection is one.
    void UpdateViewFromPosition();
    // Hands the matrices to the graphics core and sets its view rectangle and
    // culling rectangle; the camera does not become the active camera.
    void Apply();
    // The per-frame update: the update script, or following the target.
    void Update();
    void RunBeginScript();
    void RunEndScript();
    // Copies the six matrices, the rectangle and the angle.
    void CopyView(const CCamera& source);

private:
    void RecomputeDerived();
    void RunScript(int32_t script);
};

class CCameraManager {
public:
    CCameraManager();
    ~CCameraManager();
    CCameraManager(const CCameraManager&) = delete;
    CCameraManager& operator=(const CCameraManager&) = delete;

    // A new default camera in the first free slot from the first run-time slot
    // (doubling the slot array when none is free); its id is the slot.
    CCamera* CreateCamera();
    // Null for -1 or an id without camera. Asks the last found slot, then the
    // fixed slots, then the slot array.
    CCamera* GetCamera(int32_t id);
    CCamera* GetActiveCamera() const { return m_pActiveCamera; }
    void SetActiveCamera(int32_t id) { m_pActiveCamera = GetCamera(id); }
    // A camera for a view of a room definition: rectangle, borders, speeds and
    // followed object of the view, angle 0, matrices built.
    CCamera* CreateCameraFromView(float x, float y, float width, float height, int32_t borderX, int32_t borderY, int32_t speedX,
                                  int32_t speedY, int32_t target);
    // A room clone of the camera with that id; null when there is none.
    CCamera* CloneCamera(int32_t id);
    // No longer active, out of its slot and the fixed slots, freed.
    void DestroyCamera(int32_t id);
    // Puts the camera into the slot (growing the slot array to twice its
    // capacity, or to slot + 16 when that is not enough) and makes the slot
    // its id. A camera already there is freed. The store owns the camera.
    void AddCameraAt(CCamera* camera, int32_t slot);
    // The cameras made so far are the archive's: later ones are searched for
    // from the last of them.
    void MarkArchiveCameras() { m_firstRuntimeSlot = m_lastFound; }
    // Room start: the script instance, then the fixed slots.
    void BeginRoom();
    // Fixed slot 0 the default camera, 1 to 8 the cameras of the running
    // room's views 0 to 7.
    void UpdateViewSlots();
    // Room end: the script instance goes, every room clone from the first
    // run-time slot on is destroyed and the fixed slots are emptied.
    void EndRoom();
    // Frees every camera.
    void Reset();

    int32_t Capacity() const { return m_capacity; }
    int32_t CameraCount() const;
    CCamera* FixedSlot(int32_t i) const { return (i >= 0 && i < kFixedSlots) ? m_fixed[i] : nullptr; }
    // Self and other of camera scripts while the object model is off.
    CInstance* ScriptInstance() const { return m_pScriptInstance; }

    static constexpr int32_t kFixedSlots = 9;

private:
    CCamera* FindInArray(int32_t id);
    void Forget(CCamera* camera);

    CCamera* m_pActiveCamera = nullptr;
    CInstance* m_pScriptInstance = nullptr;
    CCamera** m_pCameras = nullptr;
    CCamera* m_fixed[kFixedSlots] = {};
    int32_t m_capacity = 0;
    int32_t m_firstRuntimeSlot = 0;
    int32_t m_lastFound = -1;
};

extern CCameraManager g_CameraManager;
// The runner's default camera (-1 before the archive made one); camera_set_default changes it.
extern int32_t g_DefaultCameraID;
