#pragma once

#include <memory>
#include <vector>

#include "Runtime/iOS/Device/AppDelegateListener.h"

// The shell's records, passed through without being read here.
struct OrvexDisplaySurfaceBase;
struct RenderingSurfaceParams;

// A rendering plug-in's delegate, held by the application controller: it
// keeps the main display's surface, hears the application's life cycle (the
// AppDelegateListener handlers it sets) and the shell's rendering hooks it
// answers (a null hook is one it does not answer).
class RenderPluginDelegate : public AppDelegateListener
{
public:
    typedef void (*SurfaceHook)(RenderPluginDelegate* delegate, OrvexDisplaySurfaceBase* surface);
    typedef void (*ParamsHook)(RenderPluginDelegate* delegate, RenderingSurfaceParams* params);
    typedef void (*Hook)(RenderPluginDelegate* delegate);

    RenderPluginDelegate() = default;
    RenderPluginDelegate(const RenderPluginDelegate&) = delete;
    RenderPluginDelegate& operator=(const RenderPluginDelegate&) = delete;
    // Stops listening to the life cycle.
    virtual ~RenderPluginDelegate();

    // The main display exists: keeps its surface, listens to the life cycle
    // (RegisterAppDelegateListener), then runs the plug-in's hook.
    virtual void mainDisplayInited(OrvexDisplaySurfaceBase* surface);
    // The request for the main surface about to be made; the hook may change it.
    virtual void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params);
    virtual void onAfterMainDisplaySurfaceRecreate();
    // The frame is resolved into the surface that is presented next.
    virtual void onFrameResolved();

    // Whether the delegate answers the hook of that name.
    virtual bool answersBeforeMainDisplaySurfaceRecreate() const
    {
        return beforeSurfaceRecreateHook != nullptr;
    }
    virtual bool answersAfterMainDisplaySurfaceRecreate() const
    {
        return afterSurfaceRecreateHook != nullptr;
    }
    virtual bool answersFrameResolved() const { return frameResolvedHook != nullptr; }

    OrvexDisplaySurfaceBase* mainDisplaySurface() const { return m_MainDisplaySurface; }

    // The plug-in's own parts of the operations above.
    SurfaceHook mainDisplayInitedHook = nullptr;
    ParamsHook beforeSurfaceRecreateHook = nullptr;
    Hook afterSurfaceRecreateHook = nullptr;
    Hook frameResolvedHook = nullptr;

    // mainDisplayInited without listening, for a member of an array (which
    // listens for it): keeps the surface and runs the plug-in's hook.
    void KeepSurface(OrvexDisplaySurfaceBase* surface);

private:
    OrvexDisplaySurfaceBase* m_MainDisplaySurface = nullptr;
    bool m_Listening = false;
};

// Several plug-ins behind one delegate: each operation and each life-cycle
// notification goes to the members that answer it, in array order. The array
// listens to the life cycle for all of them, so a member hears each
// notification once, through the array.
class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    RenderPluginArrayDelegate();

    const std::vector<std::shared_ptr<RenderPluginDelegate>>& delegateArray() const { return m_Delegates; }
    void setDelegateArray(std::vector<std::shared_ptr<RenderPluginDelegate>> delegates);

    void mainDisplayInited(OrvexDisplaySurfaceBase* surface) override;
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override;
    void onAfterMainDisplaySurfaceRecreate() override;
    void onFrameResolved() override;
    bool answersBeforeMainDisplaySurfaceRecreate() const override { return true; }
    bool answersAfterMainDisplaySurfaceRecreate() const override { return true; }
    bool answersFrameResolved() const override { return true; }

private:
    std::vector<std::shared_ptr<RenderPluginDelegate>> m_Delegates;
};
