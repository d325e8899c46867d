#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "Classes/Orvex/DisplaySurface.h"
#include "Platform/iOS/Foundation/MapTable.h"
#include "Platform/iOS/UIKit/Screen.h"

namespace mtl
{
class Bundle;
} // namespace mtl
namespace ios
{
class EAGLContext;
struct Notification;
} // namespace ios
struct OrvexDisplaySurfaceGLES;
struct OrvexDisplaySurfaceMTL;

// One screen the engine can render into: its screen, window and view, and
// the surface record through which the engine renders there. The main
// screen's connection gets the application's window and game view at launch;
// an external screen's makes its own when the core first asks for its size.
// Main thread only.
class DisplayConnection
{
public:
    explicit DisplayConnection(ios::UIScreen* screen);
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // Window and view made elsewhere (the main screen's); not owned.
    void createWithWindow(ios::ScreenWindow* window, ios::UIView* view);
    // External screens only: a window on the screen and a rendering view (or a
    // plain one), shown at once when `show`.
    void createView(bool useForRendering, bool showRightAway = true);
    void shouldShowWindow(bool show);
    // Makes the surface record for the selected API when there is none.
    void initRendering();
    void recreateSurface(const RenderingSurfaceParams& params);
    // Prepares and presents the surface; applies a requested rendering size.
    void present();
    void requestRenderingResolution(double width, double height);

    ios::UIScreen* screen() const { return _screen; }
    ios::ScreenWindow* window() const { return _window; }
    ios::UIView* view() const { return _view; }
    ios::CGSize screenSize() const { return _screenSize; }
    OrvexDisplaySurfaceBase* surface() const { return _surface; }
    OrvexDisplaySurfaceGLES* surfaceGLES() const;
    OrvexDisplaySurfaceMTL* surfaceMTL() const;
    bool needRecreateSurface() const { return _needRecreateSurface; }
    ios::CGSize requestedRenderingSize() const { return _requestedRenderingSize; }
    // Whether the screen buffer exists (OpenGL ES: its framebuffer; Metal: its layer set up).
    bool hasScreenBuffer() const;

private:
    bool _needRecreateSurface = false;
    ios::CGSize _requestedRenderingSize{-1.0, -1.0};
    ios::UIScreen* _screen;
    ios::ScreenWindow* _window = nullptr;
    ios::UIView* _view = nullptr;
    std::unique_ptr<ios::ScreenWindow> m_OwnedWindow;
    std::unique_ptr<ios::UIView> m_OwnedView;
    ios::CGSize _screenSize;
    OrvexDisplaySurfaceBase* _surface = nullptr;
};

// One connection per screen, following screens as they connect and
// disconnect, fanning the per-frame steps out to every display with a
// surface. One instance. Main thread only.
class DisplayManager
{
public:
    // Makes the instance; a second call is an error and keeps the first.
    static void Initialize();
    static DisplayManager& Instance();
    // Tears the instance down (its connections with it); tests and shutdown.
    static void Destroy();
    ~DisplayManager();

    void registerScreen(ios::UIScreen* screen);
    // Null for a screen without a connection.
    DisplayConnection* display(ios::UIScreen* screen) const;
    bool displayAvailable(ios::UIScreen* screen) const { return display(screen) != nullptr; }
    DisplayConnection* mainDisplay() const { return _mainDisplay; }
    uint64_t displayCount() const { return _displayConnection.count(); }
    void updateDisplayListInOrvex();
    // Every connection with a surface, in connection order.
    void enumerateDisplays(const std::function<void(DisplayConnection&)>& block) const;
    void startFrameRendering();
    void endFrameRendering();
    void present();
    void screenDidConnect(ios::UIScreen* screen);
    void screenDidDisconnect(ios::UIScreen* screen);

private:
    DisplayManager();
    static void OnNotification(void* observer, const ios::Notification& notification);
    ios::NSMapTable<ios::UIScreen, DisplayConnection> _displayConnection;
    DisplayConnection* _mainDisplay = nullptr;
};

// Entries for the core.
uint64_t GetDisplayCount();
bool IsDisplayAvailable(ios::UIScreen* screen);
void GetDisplaySystemSize(ios::UIScreen* screen, int32_t* width, int32_t* height);
void GetDisplayRenderingSize(ios::UIScreen* screen, int32_t* width, int32_t* height);
// Makes a display's view and surface when the core first addresses it.
void EnsureDisplayActive(DisplayConnection* connection);
ios::EAGLContext* GetMainDisplayEAGLContext();
void StartDisplayFrameRendering();
float GetScreenScale(ios::UIScreen* screen);
// initRendering on the main display; the graphics back ends call it at set-up.
void InitMainDisplayRendering();
RenderSurfaceBase* GetMainDisplayColorBuffer();
RenderSurfaceBase* GetMainDisplayDepthBuffer();
// The Metal device chosen at launch; null when Metal was not chosen.
void* GetMetalDevice();
// The Metal framework bundle, through which classes are found by name.
const mtl::Bundle* GetMetalBundle();
void SetMetalDevice(void* device);
