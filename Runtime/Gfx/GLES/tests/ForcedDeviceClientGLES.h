#pragma once

// The test switch that puts the threaded device client in front of an OpenGL
// ES device: with "ORVEX_TEST_DEVICE_CLIENT" set to anything but "0" in the
// environment, a fixture that draws through a real device starts a client
// with its render thread in front of it, and the engine draws through that
// client, as the player does with threaded rendering. The fixture's own
// reads and direct back-end calls run where it holds the device
// (GfxDeviceOwnershipScope), the render thread having run what was queued.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "Runtime/Gfx/GLES/GfxDeviceGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/Threaded/GfxDeviceClient.h"
#include "Testing/Graphics/GLESTestContext.h"

inline bool IsDeviceClientForced()
{
    const char* value = std::getenv("ORVEX_TEST_DEVICE_CLIENT");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

class ForcedDeviceClientGLES
{
public:
    ForcedDeviceClientGLES() = default;
    ForcedDeviceClientGLES(const ForcedDeviceClientGLES&) = delete;
    ForcedDeviceClientGLES& operator=(const ForcedDeviceClientGLES&) = delete;
    ~ForcedDeviceClientGLES() { DestroyWithDevice(); }

    // Without the switch: the device itself. With it: a threaded client in
    // front of the device, which it owns from then on (the render thread
    // makes the test context current whenever the client hands it the
    // device).
    GfxDevice* Start(GfxDevice* device)
    {
        if (!IsDeviceClientForced() || device == nullptr)
            return device;
        m_PreviousHook = GetDisplayHooksGLES().makeMainContextCurrent;
        m_PreviousClearHook = GetDisplayHooksGLES().clearContext;
        GetDisplayHooksGLES().clearContext = &ClearCurrentGLESContext;
        GetDisplayHooksGLES().makeMainContextCurrent = &MakeTestContextCurrent;
        m_Client = new GfxDeviceClient(kGfxCreateThreaded);
        // Given its device, the client starts: the worker only takes it over.
        EXPECT_TRUE(m_Client->Start(device->GetRenderer(), device));
        EXPECT_TRUE(m_Client->IsThreaded());
        return m_Client;
    }

    bool IsActive() const { return m_Client != nullptr; }
    GfxDeviceClient* Client() const { return m_Client; }

    // The calling thread takes the device back for good, after the render
    // thread has run all that was queued; the context is current here.
    void TakeBack()
    {
        if (m_Client == nullptr || m_TakenBack)
            return;
        m_Client->AcquireThreadOwnership();
        m_TakenBack = true;
    }

    // Ends the client and the device it owns, on the calling thread. False
    // when there is no client: the caller destroys its device itself.
    bool DestroyWithDevice()
    {
        if (m_Client == nullptr)
            return false;
        TakeBack();
        delete m_Client;
        m_Client = nullptr;
        m_TakenBack = false;
        GetDisplayHooksGLES().makeMainContextCurrent = m_PreviousHook;
        GetDisplayHooksGLES().clearContext = m_PreviousClearHook;
        MakeTestContextCurrent();
        return true;
    }

private:
    static void MakeTestContextCurrent() { GetGLESTestContext(); }

    GfxDeviceClient* m_Client = nullptr;
    bool m_TakenBack = false;
    void (*m_PreviousHook)() = nullptr;
    void (*m_PreviousClearHook)() = nullptr;
};
