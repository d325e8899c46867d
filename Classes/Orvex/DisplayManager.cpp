/*
 * Keeps a connection for each registered screen and drives rendering on those that have a surface.
 * A connection starts with only its screen; the window, view and surface record come later, from
 * launch code or from EnsureDisplayActive when a size is first asked for. recreateSurface brings
 * the buffers in line with the wanted size and settings, and the manager's frame calls reach the
 * connections through enumerateDisplays. Each surface record carries an API tag that decides
 * whether the Metal or the OpenGL ES functions handle it. The free functions at the end go through
 * the single manager, which Instance makes on demand.
 */
#include "Classes/Orvex/DisplayManager.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Classes/Orvex/OrvexDisplaySurfaceGLES.h"
#include "Classes/Orvex/OrvexDisplaySurfaceMTL.h"
#include "Classes/UI/OrvexRenderingView.h"
#include "Platform/Metal/Metal.h"
#include "Platform/iOS/Foundation/NotificationCenter.h"
#include "Platform/iOS/OpenGLES/EAGLContext.h"
#include "Platform/iOS/UIKit/RenderingAPI.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/iOS/Shell/CoreEntries.h"
#include "Runtime/iOS/Shell/DisplayEntries.h"
#include "Runtime/iOS/Shell/RenderingEntries.h"

namespace
{
DisplayManager* s_Instance = nullptr;
// Only stored and handed back here: nothing in this code creates or releases the device, and
// DisplayManager::Destroy leaves it set.
void* s_MetalDevice = nullptr;

// Needs a non-null surface. The tag it reads is written at the end of initRendering, and the
// static casts to the two record types rely on it.
bool IsMetalSurface(const OrvexDisplaySurfaceBase* surface)
{
    return surface->api == ios::apiMetal;
}
} // namespace

// DisplayConnection

DisplayConnection::DisplayConnection(ios::UIScreen* screen) : _screen(screen)
{
    // The preferred mode is chosen before the size is read, so _screenSize describes that mode.
    // recreateSurface keeps this size for as long as there is no view.
    _screen->SetCurrentModeToPreferred();
    _screen->SetOverscanCompensation(2);
    _screenSize = _screen->currentModeSize();
}

DisplayConnection::~DisplayConnection()
{
    if (_surface != nullptr)
    {
        if (IsMetalSurface(_surface))
        {
            // The typed pointer is fetched once and used throughout: buffers go first, then the
            // objects they were made from, then the record itself.
            OrvexDisplaySurfaceMTL* surface = surfaceMTL();
            DestroySystemRenderingSurfaceMTL(surface);
            DestroyRenderingSurfaceMTL(surface);
            DestroySharedDepthbufferMTL(surface);
            DestroyEngineSurfacesMTL(surface);
            ReleaseSurfaceObjectsMTL(surface);
            delete surface;
        }
        else
        {
            // The display's buffers go where the device's context is current.
            GfxDeviceOwnershipScope owner;
            OrvexDisplaySurfaceGLES* surface = surfaceGLES();
            DestroySystemRenderingSurfaceGLES(surface);
            DestroyRenderingSurfaceGLES(surface);
            DestroySharedDepthbufferGLES(surface);
            DestroyEngineSurfacesGLES(surface);
            // A context must not be deleted while it is current on this thread, so the main
            // context takes its place first.
            if (surface->context != nullptr && ios::EAGLContext::CurrentContext() == surface->context)
                ios::EAGLContext::SetCurrentContext(ios::GetMainEAGLContext());
            delete surface->context;
            delete surface;
        }
        _surface = nullptr;
    }
    // These are plain pointers. An owned view and window are destroyed after this body, the view
    // first, so the surface is gone before the view whose layer it used.
    _view = nullptr;
    _window = nullptr;
}

void DisplayConnection::createWithWindow(ios::ScreenWindow* window, ios::UIView* view)
{
    _window = window;
    _view = view;
    const double scale = view->ContentScaleFactor();
    // Rounds to whole points before scaling: a width of 413.7 at scale 2 becomes 414 and then 828.
    _screenSize.width = double(std::round(float(view->BoundsWidth()))) * scale;
    _screenSize.height = double(std::round(float(view->BoundsHeight()))) * scale;
}

void DisplayConnection::createView(bool useForRendering, bool showRightAway)
{
    // The main screen's window and view come from outside through createWithWindow, so a second
    // pair is refused here.
    if (_screen == ios::GetMainScreen())
    {
        ErrorString("DisplayConnection for mainScreen should be created with createWithWindow:andView:");
        return;
    }
    // With a view already present nothing new is made, and the call can only show what exists.
    if (_view == nullptr)
    {
        const ios::CGSize bounds = _screen->bounds();
        m_OwnedWindow = std::make_unique<ios::ScreenWindow>(bounds.width, bounds.height);
        m_OwnedWindow->SetScreen(_screen);
        // Only an OrvexRenderingView can give initRendering a layer; with a plain view the surface
        // record gets a null one.
        if (useForRendering)
            m_OwnedView = std::make_unique<OrvexRenderingView>(bounds.width, bounds.height);
        else
            m_OwnedView = std::make_unique<ios::UIView>(bounds.width, bounds.height);
        // The scale must be set before createWithWindow, which reads it back from the view to work
        // out the size in pixels.
        m_OwnedView->SetContentScaleFactor(GetScreenScale(_screen));
        createWithWindow(m_OwnedWindow.get(), m_OwnedView.get());
    }
    if (showRightAway)
    {
        _window->AddSubview(_view);
        _window->MakeKeyAndVisible();
    }
}

void DisplayConnection::shouldShowWindow(bool show)
{
    if (_window == nullptr)
        return;
    // Hiding also takes the window off its screen, and showing puts it back on the screen this
    // connection was made for.
    _window->SetHidden(!show);
    _window->SetScreen(show ? _screen : nullptr);
}

void DisplayConnection::initRendering()
{
    // An existing record is kept, so both recreateSurface and InitMainDisplayRendering can call
    // this without checking first.
    if (_surface != nullptr)
        return;
    const int api = ios::OrvexSelectedRenderingAPI();
    // Null when there is no view or only a plain one; the record is still made, with no layer.
    OrvexRenderingView* renderingView = dynamic_cast<OrvexRenderingView*>(_view);
    if (api == ios::apiMetal)
    {
        OrvexDisplaySurfaceMTL* surface = new OrvexDisplaySurfaceMTL{};
        InitSurfaceObjectsMTL(surface, renderingView != nullptr ? renderingView->metalLayer() : nullptr);
        _surface = surface;
    }
    else
    {
        OrvexDisplaySurfaceGLES* surface = new OrvexDisplaySurfaceGLES{};
        surface->layer = renderingView != nullptr ? renderingView->eaglLayer() : nullptr;
        // The new context shares objects with the main one, which is why the order of teardown
        // between displays matters.
        surface->context = CreateSharedEAGLContext(ios::GetMainEAGLContext(), api);
        _surface = surface;
    }
    // Both branches meet here to set the tag. Until this line runs, surfaceGLES and surfaceMTL
    // can't tell which type the record has.
    _surface->api = api;
}

// Gives null quietly when there is no surface, but reports an error when the surface belongs to
// the other API, so callers test the API first.
OrvexDisplaySurfaceGLES* DisplayConnection::surfaceGLES() const
{
    if (_surface == nullptr)
        return nullptr;
    if (IsMetalSurface(_surface))
    {
        ErrorString("_surface->api != apiMetal");
        return nullptr;
    }
    return static_cast<OrvexDisplaySurfaceGLES*>(_surface);
}

OrvexDisplaySurfaceMTL* DisplayConnection::surfaceMTL() const
{
    if (_surface == nullptr)
        return nullptr;
    if (!IsMetalSurface(_surface))
    {
        ErrorString("_surface->api == apiMetal");
        return nullptr;
    }
    return static_cast<OrvexDisplaySurfaceMTL*>(_surface);
}

bool DisplayConnection::hasScreenBuffer() const
{
    if (_surface == nullptr)
        return false;
    if (IsMetalSurface(_surface))
        return HasSystemSurfaceMTL(static_cast<const OrvexDisplaySurfaceMTL*>(_surface));
    return static_cast<const OrvexDisplaySurfaceGLES*>(_surface)->systemFB != 0;
}

void DisplayConnection::recreateSurface(const RenderingSurfaceParams& params)
{
    // 1.
    initRendering();
    // 2. No rounding here: the layer's size times the screen's scale.
    const double scale = GetScreenScale(_screen);
    _screenSize = ios::CGSize{_view != nullptr ? _view->BoundsWidth() * scale : _screenSize.width,
                              _view != nullptr ? _view->BoundsHeight() * scale : _screenSize.height};
    // 3.-5.
    const bool msaaSupported = GetDisplayCapabilities().msaaSupported;
    // The decision has to come before ApplySurfaceParams, because it compares the wanted values
    // with those still in the record. Once the record is overwritten, the old sizes are lost and a
    // change would go unseen.
    const SurfaceRebuild rebuild =
        DecideSurfaceRebuild(*_surface, params, _screenSize.width, _screenSize.height, msaaSupported);
    // 6.
    ApplySurfaceParams(*_surface, params, _screenSize.width, _screenSize.height, msaaSupported);
    // 7.-10.
    const bool systemRecreated = rebuild.systemSizeChanged || !hasScreenBuffer();
    // A missing screen buffer counts as a reason to build one even when the size matches. The
    // order is the same for both APIs: screen buffer, render target, depth buffer, and the
    // engine's surfaces last, since they refer to buffers made before them.
    if (IsMetalSurface(_surface))
    {
        OrvexDisplaySurfaceMTL* surface = surfaceMTL();
        if (systemRecreated)
            CreateSystemRenderingSurfaceMTL(surface);
        if (rebuild.recreateTarget)
            CreateRenderingSurfaceMTL(surface);
        if (rebuild.recreateDepth)
            CreateSharedDepthbufferMTL(surface);
        if (rebuild.recreateTarget || systemRecreated)
            UpdateEngineSurfacesMTL(surface);
        return;
    }
    // The buffers are made, and wrapped by the real device, where the
    // device's context is current.
    GfxDeviceOwnershipScope owner;
    OrvexDisplaySurfaceGLES* surface = surfaceGLES();
    if (systemRecreated)
        CreateSystemRenderingSurfaceGLES(surface);
    if (rebuild.recreateTarget)
        CreateRenderingSurfaceGLES(surface);
    if (rebuild.recreateDepth)
        CreateSharedDepthbufferGLES(surface);
    if (rebuild.recreateTarget || systemRecreated)
        UpdateEngineSurfacesGLES(surface);
}

void DisplayConnection::present()
{
    if (_surface == nullptr)
        return;
    if (IsMetalSurface(_surface))
    {
        PreparePresentMTL(surfaceMTL());
        PresentMTL(surfaceMTL());
    }
    else
    {
        PreparePresentGLES(surfaceGLES());
        PresentGLES(surfaceGLES());
    }
    // A requested size is applied only after presenting, so the finished frame is shown from the
    // buffers it was drawn into.
    if (_needRecreateSurface)
    {
        RenderingSurfaceParams params{};
        // Settings other than the size are taken from the current surface, so a change of
        // resolution keeps them.
        params.msaaSampleCount = _surface->msaaSamples;
        params.renderW = static_cast<int32_t>(_requestedRenderingSize.width);
        params.renderH = static_cast<int32_t>(_requestedRenderingSize.height);
        params.srgb = _surface->srgb;
        params.disableDepthAndStencil = _surface->disableDepthAndStencil;
        params.useCVTextureCache = _surface->cvTextureCache != nullptr;
        recreateSurface(params);
        _needRecreateSurface = false;
        // Stores the size really in use. After a request of -1 by -1 on a 1920x1080 screen, the
        // target follows the screen and this reads 1920x1080.
        _requestedRenderingSize = ios::CGSize{double(_surface->targetW), double(_surface->targetH)};
    }
}

void DisplayConnection::requestRenderingResolution(double width, double height)
{
    // Nothing is rebuilt here. Of several requests before the next present() the last one counts,
    // and a display without a surface keeps the request until it has one.
    _requestedRenderingSize = ios::CGSize{width, height};
    _needRecreateSurface = true;
}

// DisplayManager

void DisplayManager::Initialize()
{
    // Instance() also creates the manager, so calling Initialize after any use of Instance() ends
    // up here too.
    if (s_Instance != nullptr)
    {
        ErrorString("[DisplayManager Initialize] called after creating handler");
        return;
    }
    // The pointer is set only once the constructor has returned. Code run by the constructor must
    // therefore not call Instance(), which would start building another manager.
    s_Instance = new DisplayManager();
}

DisplayManager& DisplayManager::Instance()
{
    if (s_Instance == nullptr)
        s_Instance = new DisplayManager();
    return *s_Instance;
}

void DisplayManager::Destroy()
{
    delete s_Instance;
    // Cleared so that a later Instance() makes a new manager; a second Destroy() deletes null and
    // changes nothing.
    s_Instance = nullptr;
}

DisplayManager::DisplayManager()
{
    ios::AddObserver(this, "UIScreenDidConnectNotification", &OnNotification);
    ios::AddObserver(this, "UIScreenDidDisconnectNotification", &OnNotification);
    for (ios::UIScreen* screen : ios::GetScreens())
        registerScreen(screen);
    // Has to follow the loop, since display() finds only registered screens.
    _mainDisplay = display(ios::GetMainScreen());
    // Lets the core ask for a size through an untyped screen pointer. The query goes through
    // Instance() and may create the display's view and surface on the way.
    SetDisplaySurfaceSizeQuery([](void* screen, int32_t* width, int32_t* height)
                               { GetDisplaySystemSize(static_cast<ios::UIScreen*>(screen), width, height); });
}

DisplayManager::~DisplayManager()
{
    // Notifications and the size query are cut off first: a notification would reach a dying
    // object, and a query after Destroy() would bring up a new manager.
    ios::RemoveObserver(this);
    SetDisplaySurfaceSizeQuery(nullptr);
    // The main display last: the others' contexts share its objects.
    _displayConnection.removeAllObjects();
}

void DisplayManager::OnNotification(void* observer, const ios::Notification& notification)
{
    DisplayManager* manager = static_cast<DisplayManager*>(observer);
    ios::UIScreen* screen = static_cast<ios::UIScreen*>(const_cast<void*>(notification.object));
    // Only two notifications are registered with this handler, so any name other than the connect
    // one means a disconnect.
    if (notification.name == "UIScreenDidConnectNotification")
        manager->screenDidConnect(screen);
    else
        manager->screenDidDisconnect(screen);
}

void DisplayManager::registerScreen(ios::UIScreen* screen)
{
    if (screen == nullptr)
    {
        ErrorString("DisplayManager allows only UIScreen as subscript");
        return;
    }
    // The table owns the connection. It has no view or surface yet, so enumerateDisplays passes
    // over it until EnsureDisplayActive or initRendering has run.
    _displayConnection.setObject(std::make_unique<DisplayConnection>(screen), screen);
}

DisplayConnection* DisplayManager::display(ios::UIScreen* screen) const
{
    return _displayConnection.objectForKey(screen);
}

void DisplayManager::updateDisplayListInOrvex()
{
    UpdateDisplayList();
    std::vector<void*> screens;
    // Lists the screens in system order and leaves out those without a connection, so the script
    // side gets only screens that display() can resolve.
    for (ios::UIScreen* screen : ios::GetScreens())
        if (display(screen) != nullptr)
            screens.push_back(screen);
    RecreateScriptDisplayList(screens.data(), static_cast<int>(screens.size()));
}

void DisplayManager::enumerateDisplays(const std::function<void(DisplayConnection&)>& block) const
{
    _displayConnection.enumerateKeysAndObjects(
        [&block](const ios::UIScreen*, DisplayConnection& connection)
        {
            // This check lets the callbacks below read the surface without testing for null.
            if (connection.surface() != nullptr)
                block(connection);
        });
}

void DisplayManager::startFrameRendering()
{
    enumerateDisplays(
        [](DisplayConnection& connection)
        {
            // Frame start and end are Metal steps; OpenGL ES displays are passed over here and do
            // their work in present().
            if (IsMetalSurface(connection.surface()))
                StartFrameRenderingMTL(connection.surfaceMTL());
        });
}

void DisplayManager::endFrameRendering()
{
    enumerateDisplays(
        [](DisplayConnection& connection)
        {
            if (IsMetalSurface(connection.surface()))
                EndFrameRenderingMTL(connection.surfaceMTL());
        });
}

void DisplayManager::present()
{
    enumerateDisplays([](DisplayConnection& connection) { connection.present(); });
}

void DisplayManager::screenDidConnect(ios::UIScreen* screen)
{
    // Registered first, because the list update leaves out screens without a connection.
    registerScreen(screen);
    updateDisplayListInOrvex();
}

void DisplayManager::screenDidDisconnect(ios::UIScreen* screen)
{
    if (DisplayConnection* connection = _displayConnection.objectForKey(screen))
    {
        // Cameras still drawing into this display are detached while its buffers exist. Removing
        // the entry destroys the connection, so _mainDisplay is cleared before that as well.
        if (OrvexDisplaySurfaceBase* surface = connection->surface())
            DetachCamerasFromSurface(surface->engineColorBuffer, surface->engineDepthBuffer);
        if (_mainDisplay == connection)
            _mainDisplay = nullptr;
        _displayConnection.removeObjectForKey(screen);
    }
    // Runs even for a screen that had no connection, since the system's own list of screens may
    // have changed.
    updateDisplayListInOrvex();
}

// Entries for the core.

uint64_t GetDisplayCount()
{
    return DisplayManager::Instance().displayCount();
}

bool IsDisplayAvailable(ios::UIScreen* screen)
{
    return DisplayManager::Instance().displayAvailable(screen);
}

void GetDisplaySystemSize(ios::UIScreen* screen, int32_t* width, int32_t* height)
{
    DisplayConnection* connection = DisplayManager::Instance().display(screen);
    // Without a connection or a surface the outputs are left untouched, so callers should set them
    // beforehand. Either pointer may be null.
    if (connection == nullptr)
        return;
    EnsureDisplayActive(connection);
    if (connection->surface() == nullptr)
        return;
    if (width != nullptr)
        *width = int32_t(connection->surface()->systemW);
    if (height != nullptr)
        *height = int32_t(connection->surface()->systemH);
}

// Reports the render target, not the screen: with a 1920x1080 screen and a requested resolution of
// 1280x720 it gives 1280x720. Like the system size, asking for it activates the display.
void GetDisplayRenderingSize(ios::UIScreen* screen, int32_t* width, int32_t* height)
{
    DisplayConnection* connection = DisplayManager::Instance().display(screen);
    if (connection == nullptr)
        return;
    EnsureDisplayActive(connection);
    if (connection->surface() == nullptr)
        return;
    if (width != nullptr)
        *width = int32_t(connection->surface()->targetW);
    if (height != nullptr)
        *height = int32_t(connection->surface()->targetH);
}

void EnsureDisplayActive(DisplayConnection* connection)
{
    if (connection == nullptr)
        return;
    // Makes a window and view for an external screen. The main screen is refused by createView and
    // needs createWithWindow first.
    if (connection->view() == nullptr)
        connection->createView(true);
    // An active display leaves here, so repeated size queries don't rebuild anything.
    if (connection->surface() != nullptr && connection->hasScreenBuffer())
        return;
    RenderingSurfaceParams params{};
    params.msaaSampleCount = 0;
    // Negative sizes make the render target follow the screen's size.
    params.renderW = -1;
    params.renderH = -1;
    params.disableDepthAndStencil = GetDisableDepthAndStencil();
    // The main display's context is made current below for the thread that
    // holds the device.
    GfxDeviceOwnershipScope owner;
    connection->recreateSurface(params);
    // Once the other display is built, the main one is set up again for rendering: by starting its
    // frame under Metal, or by making its context current under OpenGL ES.
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    if (main == nullptr || main->surface() == nullptr)
        return;
    if (IsMetalSurface(main->surface()))
        StartFrameRenderingMTL(main->surfaceMTL());
    else
        MakeEAGLContextCurrent(GetMainDisplayEAGLContext());
}

ios::EAGLContext* GetMainDisplayEAGLContext()
{
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    // Tests the API itself, so that under Metal the result is a plain null without the error
    // surfaceGLES would report.
    if (main == nullptr || main->surface() == nullptr || IsMetalSurface(main->surface()))
        return nullptr;
    return main->surfaceGLES()->context;
}

void StartDisplayFrameRendering()
{
    DisplayManager::Instance().startFrameRendering();
}

float GetScreenScale(ios::UIScreen* screen)
{
    if (screen == nullptr)
        return 1.0f;
    // The native scale gives physical pixels and need not be a whole number. NaN becomes 1, as it
    // would otherwise spread into each size computed from it.
    if (screen->answersNativeScale())
    {
        const float scale = float(screen->nativeScale());
        return std::isnan(scale) ? 1.0f : scale;
    }
    return float(screen->scale());
}

void InitMainDisplayRendering()
{
    if (DisplayConnection* main = DisplayManager::Instance().mainDisplay())
        main->initRendering();
}

RenderSurfaceBase* GetMainDisplayColorBuffer()
{
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    // Null until the main display has a surface record and that record has been given its engine
    // buffer.
    return main != nullptr && main->surface() != nullptr ? main->surface()->engineColorBuffer : nullptr;
}

RenderSurfaceBase* GetMainDisplayDepthBuffer()
{
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    return main != nullptr && main->surface() != nullptr ? main->surface()->engineDepthBuffer : nullptr;
}

void* GetMetalDevice()
{
    return s_MetalDevice;
}

const mtl::Bundle* GetMetalBundle()
{
    return mtl::MetalFrameworkBundle();
}

void SetMetalDevice(void* device)
{
    s_MetalDevice = device;
}
