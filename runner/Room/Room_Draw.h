// Drawing a room: the frame's draw of the current room per view (or once for
// the whole room), the legacy content (backgrounds, instances, tiles and
// particle systems merged by depth), the layers and their elements, the layer
// step, the window size a room asks for, the presentation of the application
// surface, the GUI transform and the view cameras of views without a camera.
#pragma once
#include <cstdint>

#include "Graphics/Graphics_View.h"  // SCullRect

class CCamera;
class CInstance;
class CLayer;
class CRoom;
struct SLayerElement;

// Draw event subtypes.
constexpr int32_t DRAW_EVENT_DRAW = 0;
constexpr int32_t DRAW_EVENT_GUI = 64;
constexpr int32_t DRAW_EVENT_BEGIN = 72;
constexpr int32_t DRAW_EVENT_END = 73;
constexpr int32_t DRAW_EVENT_GUI_BEGIN = 74;
constexpr int32_t DRAW_EVENT_GUI_END = 75;
constexpr int32_t DRAW_EVENT_PRE = 76;
constexpr int32_t DRAW_EVENT_POST = 77;

// ---- the room draw ----------------------------------------------------------------------
void Room_DrawView(SCullRect view);
void Room_UpdateViews();
void Room_PerformDrawEvent(SCullRect view, int32_t type, int32_t subtype);
// The same; when clear is set and some instance has the event, the target is
// cleared with the window colour once before the first event. True when an
// event ran.
bool Room_PerformDrawEventClear(SCullRect view, int32_t type, int32_t subtype, bool clear);
void Room_DrawLegacy(SCullRect view);
void Room_DrawInstancesAndParticles(SCullRect view);
void Room_DrawInstances(SCullRect view);
// An instance's Draw event, else its sprite.
void Room_DrawInstance(CInstance* instance);
// Legacy backgrounds: the non-foreground ones (foreground false) or the foregrounds.
void Room_DrawBackgrounds(CRoom* room, SCullRect view, bool foreground);

// Port scales that Room_UpdateViews derives from the application surface size.
extern float Room_PortScaleX, Room_PortScaleY;
// The texture of the surface a view draws into, -1 otherwise.
extern int32_t Room_ViewTargetTexture;
// Microseconds spent clearing views and popping the application surface.
extern int64_t Room_DrawTime;

// ---- layers -----------------------------------------------------------------------------
void Room_DrawLayers(SCullRect view);
void Layer_RunScript(int32_t layerID, int32_t script, int32_t type, int32_t subtype);
void Layer_DrawBackground(SCullRect view, CLayer* layer, SLayerElement* element);
// True when the element's instance is deactivated (the walk stops there).
bool Layer_DrawInstance(SCullRect view, CLayer* layer, SLayerElement* element);
void Layer_DrawOldTiles(SCullRect view, CLayer* layer, SLayerElement* element);
// Layer null: the element's own position (draw_tilemap).
void Layer_DrawTilemap(SCullRect view, CLayer* layer, SLayerElement* element);
void Layer_DrawTile(SCullRect view, CLayer* layer, SLayerElement* element);
void Tileset_DrawTile(int32_t tileset, uint32_t tileData, float frame, float x, float y, float z);
// The forced drawing depth of layer_force_draw_depth.
extern bool Layer_ForceDepth;
extern float Layer_ForcedDepth;
// The frame rate the layer step animates by.
float Layer_FrameRate();

// ---- window, presentation, GUI and view cameras -------------------------------------------
void Room_UpdateWindowSize();
void Room_DrawApplicationSurface(int32_t surface, float x, float y, float width, float height, bool keepAspect, bool restoreStates);
// The integer rectangle (left, top, right, bottom) the application surface is
// presented in within a window of the given size.
void Room_PresentRect(int32_t surfaceW, int32_t surfaceH, int32_t windowW, int32_t windowH, bool keepAspect, int32_t* rect);
// Where the player sizes the window (the desktop): the window is the whole
// drawable, and the surface keeps its aspect whatever the option, scaled by
// whole numbers where it fits, centred.
void Room_SetWholeNumberScaling(bool on);
// A handheld's screen: the window is the whole display, and the surface keeps
// its aspect whatever the option, at any scale, centred.
void Room_SetFillDisplay(bool on);
// The GUI layer's settings (display_set_gui_size, display_set_gui_maximise)
// and the transform from display pixels to GUI coordinates.
struct SGUISettings {
    int32_t width = -1, height = -1;  // -1: the display's
    float xscale = 1.0f, yscale = 1.0f;
    float xoffset = 2147483648.0f, yoffset = 2147483648.0f;  // 2^31: no offset given
    bool maximise = false;
    bool ready = true;  // the transform may be recomputed now
    float transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
extern SGUISettings g_GUI;
void GUI_ComputeTransform(float* view, float* inverse, float* xscale, float* yscale, float* xoffset, float* yoffset);
// Recomputes the transform, the GUI view matrix and the culling rectangle from
// the settings and the window.
void GUI_UpdateTransform();
// A display point through the GUI transform, unrounded, in the single-precision
// order of device_mouse_x_to_gui (m0 * x, fused with m4 * y, + m12).
void Window_DeviceToGUI(float x, float y, float* guiX, float* guiY);
void GUI_Begin();
void Room_CreateDefaultCamera();
void Room_ApplyDefaultCamera(float x, float y, float width, float height, float angle);
void Camera_SetView(CCamera* camera, float x, float y, float width, float height, float angle);
CCamera* Camera_CacheFind(float x, float y, float width, float height, float angle);
void Camera_CacheStore(const CCamera* camera);
// Frees the cached cameras and restarts the cache (tests).
void Camera_CacheReset();
int32_t Camera_CacheBuilds();  // cameras built because the cache missed, since the last reset
