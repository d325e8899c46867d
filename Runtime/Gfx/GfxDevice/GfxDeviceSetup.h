#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"

class GfxDevice;
class GpuProgram;
struct CreateGpuProgramOutput;

// The process's graphics device. The current device is the one the engine
// uses (the device client when there is one, otherwise the back end); the
// real device is the back end behind a device client, owned by one thread.
//
// Threading: the pointers are plain values written during start-up and
// shutdown and read everywhere without a lock. The real device's owner moves
// between the main thread and the render thread while both run, so it is
// held atomically.
bool IsGfxDevice();
// Only valid while IsGfxDevice().
GfxDevice& GetGfxDevice();
// The same read for callers that may run while the device is being built.
GfxDevice& GetUncheckedGfxDevice();
void SetGfxDevice(GfxDevice* device);
// The real device when one is set, otherwise the current device.
GfxDevice& GetRealGfxDevice();
GfxDevice& GetUncheckedRealGfxDevice();
// Stores the real device and makes the calling thread its owner.
void SetRealGfxDevice(GfxDevice* device);
void SetRealGfxDeviceThreadOwner();
// True when no real device is set, or the calling thread owns it.
bool IsRealGfxDeviceThreadOwner();
// Destroys and frees (GfxDevice label) the real device, if any, and clears it.
void DestroyRealGfxDevice();
// Records the mode the device-client factory chose (1 threaded client, 2 client
// without render thread, 0 after a failure).
void SetGfxThreadingMode(int mode);
int GetGfxThreadingMode();
// The rendering-thread mode the next InitializeGfxDevice reads (1 a threaded
// device client, 2 a client without render thread); it applies to that one
// creation, after which the mode is 0 (direct) again.
void RequestRenderingThreadMode(int mode);

// Work that needs the real device or its GL context on a thread that does not
// own them (the main thread while a render thread holds the device): for the
// scope's life the calling thread holds the device (the current device's
// AcquireThreadOwnership, after the render thread has run what was queued),
// then hands it back. Nothing happens when the calling thread owns the device
// already or there is no real device behind the current one.
class GfxDeviceOwnershipScope
{
public:
    GfxDeviceOwnershipScope();
    ~GfxDeviceOwnershipScope();
    GfxDeviceOwnershipScope(const GfxDeviceOwnershipScope&) = delete;
    GfxDeviceOwnershipScope& operator=(const GfxDeviceOwnershipScope&) = delete;

private:
    GfxDevice* m_Device = nullptr;
};

// Device-creation flags.
enum GfxDeviceCreationFlags : uint32_t
{
    kGfxCreateThreaded = 1 << 0,
    // Passed on to CreateRealGfxDevice.
    kGfxCreateRealDeviceFlag = 1 << 1,
    // No device client: the back-end device itself.
    kGfxCreateRealDeviceOnly = 1 << 2,
    // Create the device but do not make it the current one.
    kGfxCreateDontSetCurrent = 1 << 5,
};

// The back-end device for a renderer number: 8, 11 and 17 the OpenGL ES
// device, 16 the Metal device; null for every other number and when the back
// end cannot be created.
GfxDevice* CreateRealGfxDevice(int renderer, bool flag);
// The device-client factory. With kGfxCreateRealDeviceOnly it answers the
// back-end device directly.
GfxDevice* CreateGfxDeviceClient(int renderer, uint32_t flags);
// Creates the engine's device at start-up; null on failure.
GfxDevice* InitializeGfxDevice(uint32_t flags);
// The renderer number for a rendering API of the application layer.
int RendererForRenderingAPI(int api);

// Back-end creation. The back ends stand above this library: each fills its
// slot as the program starts when it is part of the program (its device unit
// is linked); an empty slot makes no device. Tests may replace them.
struct GfxDeviceFactoryHooks
{
    GfxDevice* (*createGLES)(int renderer, bool flag) = nullptr;
    GfxDevice* (*createMetal)() = nullptr;
};
GfxDeviceFactoryHooks& GetGfxDeviceFactoryHooks();

// The GPU-program factory for a renderer: null when the renderer has no
// program type of the given kind.
GpuProgram* CreateGpuProgramForRenderer(int renderer, int programType, const uint8_t* code, size_t codeSize,
                                        CreateGpuProgramOutput& output);

// Render-event callbacks of the loaded native plugins, in load order (null
// for a plugin without one); IssuePluginEvent calls them.
typedef void (*PluginRenderEventCallback)(int eventID);
dynamic_array<PluginRenderEventCallback>& GetNativeRenderEventCallbacks();
