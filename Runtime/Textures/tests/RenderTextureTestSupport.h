#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

// A recording device that also keeps the last render-target setup it got.
class SetupRecordingGfxDevice : public RecordingGfxDevice
{
public:
    void SetRenderTargets(const RenderSurfaceSetup& setup) override
    {
        lastSetup = setup;
        ++setupCount;
        RecordingGfxDevice::SetRenderTargets(setup);
    }
    int CountCalls(const char* name) const
    {
        int count = 0;
        for (const Call& call : Calls())
            count += call.name == name ? 1 : 0;
        return count;
    }

    RenderSurfaceSetup lastSetup{};
    int setupCount = 0;
};

// Render textures on a recording device with a 640 x 480 back buffer and
// capabilities that allow them (power-of-two and other sizes up to 2048,
// formats 0 and 1); each test switches further capabilities. Capabilities,
// textures and the surface map are put back afterwards.
class RenderTextureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.SetDefaults();
        caps.renderTextures = true;
        caps.maxRenderTextureSize = 2048;
        caps.npotRenderTextureLevel = 2;
        caps.renderTextureFormatSupport[0] = true;
        caps.renderTextureFormatSupport[1] = true;
        caps.uvStartsAtTop = false;
        RenderTexture::InitializeSurfaceMap();

        std::memset(&m_ScreenColor, 0, sizeof(m_ScreenColor));
        std::memset(&m_ScreenDepth, 0, sizeof(m_ScreenDepth));
        m_ScreenColor.width = m_ScreenDepth.width = 640;
        m_ScreenColor.height = m_ScreenDepth.height = 480;
        m_ScreenColor.samples = m_ScreenDepth.samples = 1;
        m_ScreenColor.colorSurface = 1;
        device.SetBackBufferColorDepthSurface(&m_ScreenColor, &m_ScreenDepth);
        RenderTexture::SetActive(nullptr);
        device.ClearCalls();
    }
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        for (RenderTexture* texture : m_Textures)
            DestroyObjectImmediate(texture, 0);
        m_Textures.clear();
        RenderTexture::CleanupSurfaceMap();
        GetGraphicsCaps().SetDefaults();
        // The device never frees its back-buffer records.
        device.DeallocRenderSurface(BackColor());
        device.DeallocRenderSurface(BackDepth());
    }

    // A texture that ran its after-load step (and so is on the list).
    RenderTexture& Make(int width = 256, int height = 256)
    {
        Object* object = ProduceObject(RenderTexture::kClassID, 0, kMemBaseObject, kCreationModeRegister);
        EXPECT_NE(nullptr, object);
        RenderTexture* texture = static_cast<RenderTexture*>(object);
        texture->Reset();
        texture->AwakeAfterLoad(4);
        texture->SetWidth(width);
        texture->SetHeight(height);
        m_Textures.push_back(texture);
        return *texture;
    }

    RenderSurfaceBase* BackColor() { return device.GetBackBufferColorSurface(); }
    RenderSurfaceBase* BackDepth() { return device.GetBackBufferDepthSurface(); }

    SetupRecordingGfxDevice device;
    ScopedGfxDevice scope{&device};

private:
    RenderSurfaceBase m_ScreenColor;
    RenderSurfaceBase m_ScreenDepth;
    std::vector<RenderTexture*> m_Textures;
};
