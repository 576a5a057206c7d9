#include "Graphics/Graphics_Camera.h"

#include "Platform/MemoryManager.h"

CCameraManager g_CameraManager;

CCameraManager::CCameraManager() = default;

// Nothing is freed at exit: the store lives as long as the program.
CCameraManager::~CCameraManager() = default;

CCamera* CCameraManager::CreateCamera() {
    if (!m_pCameras) {
        m_capacity = 1;
        m_pCameras = static_cast<CCamera**>(VN_AllocClear(sizeof(CCamera*)));
    }
    int32_t slot = -1;
    for (int32_t i = m_firstRuntimeSlot > 0 ? m_firstRuntimeSlot : 0; i < m_capacity; ++i)
        if (!m_pCameras[i]) {
            slot = i;
            break;
        }
    if (slot < 0) {
        slot = m_capacity;
        m_capacity *= 2;
        m_pCameras = static_cast<CCamera**>(VN_ReAlloc(m_pCameras, sizeof(CCamera*) * size_t(m_capacity)));
        for (int32_t i = slot; i < m_capacity; ++i) m_pCameras[i] = nullptr;
    }
    CCamera* camera = new CCamera;
    camera->m_id = slot;
    m_pCameras[slot] = camera;
    m_lastFound = slot;
    return camera;
}

CCamera* CCameraManager::GetCamera(int32_t id) {
    if (id < 0 || !m_pCameras) return nullptr;
    if (m_lastFound >= 0 && m_lastFound < m_capacity && m_pCameras[m_lastFound] && m_pCameras[m_lastFound]->m_id == id)
        return m_pCameras[m_lastFound];
    for (int32_t i = 0; i < m_capacity; ++i)
        if (m_pCameras[i] && m_pCameras[i]->m_id == id) {
            m_lastFound = i;
            return m_pCameras[i];
        }
    return nullptr;
}

CCamera* CCameraManager::CreateCameraFromView(float x, float y, float width, float height, int32_t borderX, int32_t borderY,
                                              int32_t speedX, int32_t speedY, int32_t target) {
    CCamera* c = CreateCamera();
    c->m_viewX = x;
    c->m_viewY = y;
    c->m_viewWidth = width;
    c->m_viewHeight = height;
    c->m_borderX = float(borderX);
    c->m_borderY = float(borderY);
    c->m_speedX = float(speedX);
    c->m_speedY = float(speedY);
    c->m_viewAngle = 0.0f;
    c->m_targetInstance = target;
    return c;
}

CCamera* CCameraManager::CloneCamera(int32_t id) {
    const CCamera* source = GetCamera(id);
    if (!source) return nullptr;
    const CCamera copy = *source;
    CCamera* c = CreateCamera();
    const int32_t newID = c->m_id;
    *c = copy;
    c->m_id = newID;
    c->m_autoBuild = false;
    c->m_clone = true;
    return c;
}

void CCameraManager::DestroyCamera(int32_t id) {
    CCamera* camera = GetCamera(id);
    if (!camera) return;
    if (m_pActiveCamera == camera) m_pActiveCamera = nullptr;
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
        int32_t capacity = m_capacity * 2;
        if (capacity <= slot) capacity = slot + 16;
        m_pCameras = static_cast<CCamera**>(VN_ReAlloc(m_pCameras, sizeof(CCamera*) * size_t(capacity)));
        for (int32_t i = m_capacity; i < capacity; ++i) m_pCameras[i] = nullptr;
        m_capacity = capacity;
    }
    if (CCamera* old = m_pCameras[slot]; old && old != camera) {
        if (m_pActiveCamera == old) m_pActiveCamera = nullptr;
        delete old;
    }
    camera->m_id = slot;
    m_pCameras[slot] = camera;
    m_lastFound = slot;
}

void CCameraManager::EndRoom() {
    for (int32_t i = m_firstRuntimeSlot > 0 ? m_firstRuntimeSlot : 0; i < m_capacity; ++i) {
        CCamera* c = m_pCameras[i];
        if (!c || !c->m_clone || c->m_id == -1) continue;
        if (m_pActiveCamera == c) m_pActiveCamera = nullptr;
        m_pCameras[i] = nullptr;
        if (m_lastFound == i) m_lastFound = -1;
        delete c;
    }
}

void CCameraManager::Reset() {
    for (int32_t i = 0; i < m_capacity; ++i) delete m_pCameras[i];
    VN_Free(m_pCameras);
    m_pCameras = nullptr;
    m_capacity = 0;
    m_pActiveCamera = nullptr;
    m_firstRuntimeSlot = 0;
    m_lastFound = -1;
}

int32_t CCameraManager::CameraCount() const {
    int32_t n = 0;
    for (int32_t i = 0; i < m_capacity; ++i) n += m_pCameras[i] ? 1 : 0;
    return n;
}

// ---- matrices (stand-in: the matrices are kept, nothing is derived or applied) ----------
void CCamera::SetProjMat(const float* matrix) {
    for (int i = 0; i < 16; ++i) m_projMat[i] = matrix[i];
}
void CCamera::SetViewMat(const float* matrix) {
    for (int i = 0; i < 16; ++i) m_viewMat[i] = matrix[i];
}
void CCamera::GetViewProjMat(float* out) const {
    for (int i = 0; i < 16; ++i) out[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}
void CCamera::GetInvViewProjMat(float* out) const { GetViewProjMat(out); }
void CCamera::SetViewRect(float x, float y, float width, float height, float angleDegrees) {
    m_viewX = x;
    m_viewY = y;
    m_viewWidth = width;
    m_viewHeight = height;
    m_viewAngle = angleDegrees;
}
void CCamera::UpdateViewFromPosition() {}
void CCamera::Apply() {}
