/*
 * Creates the graphics device at start-up and holds the pointers through which the rest of the
 * program reaches it. InitializeGfxDevice turns the requested rendering-thread mode into creation
 * flags, has the client factory build the device and publishes it with SetGfxDevice.
 * CreateRealGfxDevice picks a back end through the hook table. The ownership functions record
 * which thread holds the real device, and GfxDeviceOwnershipScope asks them whether it has to
 * borrow it.
 */
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"

#include <atomic>

#include "Runtime/Gfx/GpuPrograms/GpuProgram.h"
#include "Runtime/Gfx/Threaded/GfxDeviceClient.h"

#include "Platform/iOS/UIKit/RenderingAPI.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Files/Loading/PreloadManager.h"
#include "Runtime/Foundation/CommandLine/CommandLine.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Foundation/Platform/PlatformInfo.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/TextureIdMap.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"

namespace
{
GfxDevice* s_CurrentDevice = nullptr;
GfxDevice* s_RealDevice = nullptr;
// Has a meaning only while s_RealDevice is set; IsRealGfxDeviceThreadOwner does not read it
// otherwise.
std::atomic<Thread::ThreadID> s_RealDeviceOwner{};
int s_GfxThreadingMode = 0;
// 1 forces a threaded device client, 2 forbids the render thread, 0 direct.
int s_RenderingThreadMode = 0;
int s_RequestedRenderingThreadMode = 0;
} // namespace

bool IsGfxDevice()
{
    return s_CurrentDevice != nullptr;
}

GfxDevice& GetGfxDevice()
{
    return *s_CurrentDevice;
}

GfxDevice& GetUncheckedGfxDevice()
{
    return *s_CurrentDevice;
}

namespace
{
// Loading runs the device's asynchronous upload step with the values of a
// quality level made by default (2 ms, 4 MB) until the player installs the
// step of the active quality level.
void UploadWithDefaultQuality()
{
    // The step is installed during static initialization, when there may be no device yet, and
    // GetGfxDevice does not check for null.
    if (IsGfxDevice())
        GetGfxDevice().AsyncResourceUpload(2, 4);
}

struct DefaultUploadStepInstaller
{
    DefaultUploadStepInstaller() { SetLoadingDefaultUploadStep(&UploadWithDefaultQuality); }
} s_DefaultUploadStepInstaller;
} // namespace

void SetGfxDevice(GfxDevice* device)
{
    s_CurrentDevice = device;
}

GfxDevice& GetRealGfxDevice()
{
    // At least one of the two pointers must be set before this is called.
    return s_RealDevice != nullptr ? *s_RealDevice : *s_CurrentDevice;
}

GfxDevice& GetUncheckedRealGfxDevice()
{
    return GetRealGfxDevice();
}

void SetRealGfxDevice(GfxDevice* device)
{
    s_RealDevice = device;
    // Pairs with the acquire load in IsRealGfxDeviceThreadOwner: a thread that reads this ID also
    // sees, in its later reads, the pointer written above.
    s_RealDeviceOwner.store(Thread::GetCurrentThreadID(), std::memory_order_release);
}

void SetRealGfxDeviceThreadOwner()
{
    s_RealDeviceOwner.store(Thread::GetCurrentThreadID(), std::memory_order_release);
}

bool IsRealGfxDeviceThreadOwner()
{
    return s_RealDevice == nullptr || pthread_equal(s_RealDeviceOwner.load(std::memory_order_acquire),
                                                    Thread::GetCurrentThreadID()) != 0;
}

GfxDeviceOwnershipScope::GfxDeviceOwnershipScope()
{
    // IsGfxDevice comes first because the address comparison dereferences the current pointer. An
    // early return leaves m_Device null, which tells the destructor that there is nothing to give
    // back.
    if (!IsGfxDevice() || IsRealGfxDeviceThreadOwner() || &GetRealGfxDevice() == &GetGfxDevice())
        return;
    // Keeping the pointer lets the destructor release the same device even if SetGfxDevice changes
    // the current one meanwhile.
    m_Device = &GetGfxDevice();
    m_Device->AcquireThreadOwnership();
}

GfxDeviceOwnershipScope::~GfxDeviceOwnershipScope()
{
    if (m_Device != nullptr)
        m_Device->ReleaseThreadOwnership();
}

void DestroyRealGfxDevice()
{
    if (s_RealDevice == nullptr)
        return;
    OrvexDelete(s_RealDevice, kMemGfxDevice);
    // Once cleared, a second call returns early and IsRealGfxDeviceThreadOwner is true for every
    // thread. s_CurrentDevice is not touched.
    s_RealDevice = nullptr;
}

void SetGfxThreadingMode(int mode)
{
    s_GfxThreadingMode = mode;
}

void RequestRenderingThreadMode(int mode)
{
    s_RequestedRenderingThreadMode = mode;
}

int GetGfxThreadingMode()
{
    return s_GfxThreadingMode;
}

GfxDeviceFactoryHooks& GetGfxDeviceFactoryHooks()
{
    // Built on the first call, so a back end can fill its slot from a static initializer whatever
    // order the units are initialized in.
    static GfxDeviceFactoryHooks hooks;
    return hooks;
}

GfxDevice* CreateRealGfxDevice(int renderer, bool flag)
{
    GfxDeviceFactoryHooks& hooks = GetGfxDeviceFactoryHooks();
    switch (renderer)
    {
    case kGfxRendererOpenGLES20:
    case kGfxRendererOpenGLES3x:
    case kGfxRendererOpenGLCore:
        return hooks.createGLES != nullptr ? hooks.createGLES(renderer, flag) : nullptr;
    case kGfxRendererMetal:
        return hooks.createMetal != nullptr ? hooks.createMetal() : nullptr;
    default:
        return nullptr;
    }
}

GfxDevice* CreateGfxDeviceClient(int renderer, uint32_t flags)
{
    return CreateGfxDeviceClientWithRing(renderer, flags, GfxDeviceClient::kDefaultRingSize);
}

int RendererForRenderingAPI(int api)
{
    switch (api)
    {
    case ios::apiOpenGLES2:
        return kGfxRendererOpenGLES20;
    case ios::apiOpenGLES3:
        return kGfxRendererOpenGLES3x;
    case ios::apiMetal:
        return kGfxRendererMetal;
    default:
        return kGfxRendererUnsupported;
    }
}

GfxDevice* InitializeGfxDevice(uint32_t flags)
{
    const GlobalCallbacks::CallbackList& before = GetGlobalCallbacks().beforeGfxDeviceCreation;
    // These run before the request is read below, so a callback can still call
    // RequestRenderingThreadMode for this creation.
    for (size_t i = 0; i < before.size(); ++i)
        before[i]();

    // The player renders directly unless it asked for a rendering thread for
    // this creation: the mode is reset to the request before it is read.
    s_RenderingThreadMode = s_RequestedRenderingThreadMode;
    s_RequestedRenderingThreadMode = 0;
    const int mode = s_RenderingThreadMode;
    // On an interactive multi-core machine mode 0 gives threaded plus real-device-only (1 | 4 =
    // 5), mode 1 gives 1 and mode 2 gives 0. Mode 1 sets the threaded bit even on a single core.
    const bool threadingAllowed = GetProcessorCount() > 1 && IsInteractiveSession() && mode != 2;
    uint32_t threadFlags = 0;
    if (threadingAllowed || mode == 1)
        threadFlags |= kGfxCreateThreaded;
    if (mode == 0)
        threadFlags |= kGfxCreateRealDeviceOnly;

    const int renderer = RendererForRenderingAPI(ios::OrvexSelectedRenderingAPI());
    GfxDevice* device = CreateGfxDeviceClient(renderer, threadFlags | flags);
    // The current device stays as it was, but the mode request is already used up, so a retry has
    // to request it again.
    if (device == nullptr)
        return nullptr;
    if ((flags & kGfxCreateDontSetCurrent) == 0)
        SetGfxDevice(device);

    GetActiveColorSpace();
    GetGraphicsCaps().InitDeferredSupport();
    TextureIdMap::Initialize();
    if (GetGfxDeviceTextureHooks().deviceInitialized != nullptr)
        GetGfxDeviceTextureHooks().deviceInitialized();
    return device;
}

GpuProgram* CreateGpuProgramForRenderer(int renderer, int programType, const uint8_t* code, size_t codeSize,
                                        CreateGpuProgramOutput& output)
{
    return CreateGpuProgram(renderer, programType, code, codeSize, output);
}

dynamic_array<PluginRenderEventCallback>& GetNativeRenderEventCallbacks()
{
    static dynamic_array<PluginRenderEventCallback> callbacks(kMemDefault);
    return callbacks;
}
