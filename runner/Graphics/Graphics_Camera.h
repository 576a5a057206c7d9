// Cameras: the camera record a view looks through and the camera store that
// owns every camera and hands out camera ids (the camera's slot; slots are
// reused). This holds the view rectangle and follow rule of a camera and the
// store's bookkeeping; the matrices and applying a camera come with drawing.
#pragma once
#include <cstdint>

class CCamera {
public:
    float m_viewX = 0.0f, m_viewY = 0.0f;
    float m_viewWidth = 0.0f, m_viewHeight = 0.0f;
    float m_speedX = 0.0f, m_speedY = 0.0f;    // negative: no limit
    float m_borderX = 0.0f, m_borderY = 0.0f;
    float m_viewAngle = 0.0f;                  // degrees
    int32_t m_targetInstance = -1;             // object index or instance id; negative none
    int32_t m_id = -1;                         // the slot in the store
    int32_t m_beginScript = -1, m_endScript = -1, m_updateScript = -1;
    bool m_is2D = true;
    bool m_autoBuild = false;
    bool m_clone = false;                      // a room copy's camera, destroyed at room end

    // Matrices, column-major as the GPU takes them; identity until built.
    float m_viewMat[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m_projMat[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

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
    void SetProjMat(const float* matrix);
    void SetViewMat(const float* matrix);
    void GetViewProjMat(float* out) const;
    void GetInvViewProjMat(float* out) const;
    void SetViewRect(float x, float y, float width, float height, float angleDegrees);
    void UpdateViewFromPosition();
    void Apply();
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
    // Null for -1 or an id without camera.
    CCamera* GetCamera(int32_t id);
    CCamera* GetActiveCamera() const { return m_pActiveCamera; }
    void SetActiveCamera(int32_t id) { m_pActiveCamera = GetCamera(id); }
    // A camera for a view of a room definition: rectangle, borders, speeds and
    // followed object of the view, angle 0.
    CCamera* CreateCameraFromView(float x, float y, float width, float height, int32_t borderX, int32_t borderY, int32_t speedX,
                                  int32_t speedY, int32_t target);
    // A room clone of the camera with that id; null when there is none.
    CCamera* CloneCamera(int32_t id);
    void DestroyCamera(int32_t id);
    // Puts the camera into the slot (growing the slot array to twice its
    // capacity, or to slot + 16 when that is not enough) and makes the slot
    // its id. A camera already there is freed. The store owns the camera.
    void AddCameraAt(CCamera* camera, int32_t slot);
    // The cameras made so far are the archive's: later ones are searched for
    // from the last of them.
    void MarkArchiveCameras() { m_firstRuntimeSlot = m_lastFound; }
    // Room end: destroys every room clone from the first run-time slot on.
    void EndRoom();
    // Frees every camera.
    void Reset();

    int32_t Capacity() const { return m_capacity; }
    int32_t CameraCount() const;

private:
    CCamera* m_pActiveCamera = nullptr;
    CCamera** m_pCameras = nullptr;
    int32_t m_capacity = 0;
    int32_t m_firstRuntimeSlot = 0;
    int32_t m_lastFound = -1;
};

extern CCameraManager g_CameraManager;
