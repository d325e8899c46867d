/*
 * Passes the shell's display events and the application's life cycle to rendering plug-ins. A
 * single delegate stores the surface, registers itself as a listener when the first main display
 * arrives, and runs whichever hooks are set. The array variant does the same for itself first and
 * then repeats the event for its members, which are not registered on its behalf. Life-cycle
 * notifications reach the members through handlers that the array installs in its constructor.
 */
#include "Runtime/iOS/Device/RenderPluginDelegate.h"

RenderPluginDelegate::~RenderPluginDelegate()
{
    // A member that only received KeepSurface was never registered, so there is nothing to remove
    // for it.
    if (m_Listening)
        UnregisterAppDelegateListener(this);
}

void RenderPluginDelegate::KeepSurface(OrvexDisplaySurfaceBase* surface)
{
    m_MainDisplaySurface = surface;
    if (mainDisplayInitedHook != nullptr)
        mainDisplayInitedHook(this, surface);
}

// The surface is stored before the hook runs, so the hook can already read mainDisplaySurface().
// Registration also comes before the hook and skips null handlers, so the life-cycle handlers must
// be set before the first call.
void RenderPluginDelegate::mainDisplayInited(OrvexDisplaySurfaceBase* surface)
{
    m_MainDisplaySurface = surface;
    // Registered once, whatever the number of main displays made.
    if (!m_Listening)
    {
        RegisterAppDelegateListener(this);
        m_Listening = true;
    }
    if (mainDisplayInitedHook != nullptr)
        mainDisplayInitedHook(this, surface);
}

void RenderPluginDelegate::onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params)
{
    if (beforeSurfaceRecreateHook != nullptr)
        beforeSurfaceRecreateHook(this, params);
}

void RenderPluginDelegate::onAfterMainDisplaySurfaceRecreate()
{
    if (afterSurfaceRecreateHook != nullptr)
        afterSurfaceRecreateHook(this);
}

void RenderPluginDelegate::onFrameResolved()
{
    if (frameResolvedHook != nullptr)
        frameResolvedHook(this);
}

namespace
{
// The array's life-cycle handler for one notification: each member's handler
// of the same notification, in array order.
template <AppDelegateListener::Handler AppDelegateListener::*kHandler>
void ForwardToMembers(AppDelegateListener* listener, const ios::Notification& notification)
{
    // Valid because RenderPluginArrayDelegate's constructor installs these functions on the array
    // itself; on another kind of listener the cast would be wrong.
    auto* array = static_cast<RenderPluginArrayDelegate*>(listener);
    // A copy: a member may change the array while it is told.
    const std::vector<std::shared_ptr<RenderPluginDelegate>> members = array->delegateArray();
    // The copied shared pointers also keep a member alive if it is removed during the loop; it is
    // still told this time.
    for (const std::shared_ptr<RenderPluginDelegate>& member : members)
    {
        RenderPluginDelegate* delegate = member.get();
        // Looked up for each notification, so a member may set or clear its handler at any time
        // without registering.
        if (delegate != nullptr && delegate->*kHandler != nullptr)
            (delegate->*kHandler)(delegate, notification);
    }
}
} // namespace

// Set at construction so that they are non-null by the time mainDisplayInited registers the array.
RenderPluginArrayDelegate::RenderPluginArrayDelegate()
{
    didBecomeActive = &ForwardToMembers<&AppDelegateListener::didBecomeActive>;
    willResignActive = &ForwardToMembers<&AppDelegateListener::willResignActive>;
    didEnterBackground = &ForwardToMembers<&AppDelegateListener::didEnterBackground>;
    willEnterForeground = &ForwardToMembers<&AppDelegateListener::willEnterForeground>;
    willTerminate = &ForwardToMembers<&AppDelegateListener::willTerminate>;
}

// Replaces the list and tells nobody. A member put in after mainDisplayInited hears the life cycle
// at once but gets no surface until the next mainDisplayInited.
void RenderPluginArrayDelegate::setDelegateArray(std::vector<std::shared_ptr<RenderPluginDelegate>> delegates)
{
    m_Delegates = std::move(delegates);
}

void RenderPluginArrayDelegate::mainDisplayInited(OrvexDisplaySurfaceBase* surface)
{
    // The array's own hook runs in here, ahead of the copy below, so members it installs still
    // receive this surface.
    RenderPluginDelegate::mainDisplayInited(surface);
    const std::vector<std::shared_ptr<RenderPluginDelegate>> members = m_Delegates;
    for (const std::shared_ptr<RenderPluginDelegate>& member : members)
    {
        // A member hears the life cycle through the array, so it only keeps
        // the surface.
        if (member != nullptr)
            member->KeepSurface(surface);
    }
}

// The same params pointer goes to the array's hook and then to the members in turn, so a later one
// sees the changes made by those before it.
void RenderPluginArrayDelegate::onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params)
{
    RenderPluginDelegate::onBeforeMainDisplaySurfaceRecreate(params);
    const std::vector<std::shared_ptr<RenderPluginDelegate>> members = m_Delegates;
    for (const std::shared_ptr<RenderPluginDelegate>& member : members)
        if (member != nullptr && member->answersBeforeMainDisplaySurfaceRecreate())
            member->onBeforeMainDisplaySurfaceRecreate(params);
}

void RenderPluginArrayDelegate::onAfterMainDisplaySurfaceRecreate()
{
    RenderPluginDelegate::onAfterMainDisplaySurfaceRecreate();
    const std::vector<std::shared_ptr<RenderPluginDelegate>> members = m_Delegates;
    // An array used as a member answers true here and does the filtering among its own members.
    for (const std::shared_ptr<RenderPluginDelegate>& member : members)
        if (member != nullptr && member->answersAfterMainDisplaySurfaceRecreate())
            member->onAfterMainDisplaySurfaceRecreate();
}

void RenderPluginArrayDelegate::onFrameResolved()
{
    RenderPluginDelegate::onFrameResolved();
    const std::vector<std::shared_ptr<RenderPluginDelegate>> members = m_Delegates;
    for (const std::shared_ptr<RenderPluginDelegate>& member : members)
        if (member != nullptr && member->answersFrameResolved())
            member->onFrameResolved();
}
