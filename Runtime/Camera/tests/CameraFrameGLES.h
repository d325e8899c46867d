#pragma once

// What the camera pixel tests on a GLES context share: the process-wide
// pieces a camera needs to draw, put in place and taken back, and the target
// it draws into.
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Player/Settings/GraphicsSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

// The device, a fixed screen of the frame's size, the surface map, the render
// buffers, default graphics and quality settings and a script mapper of the
// test's own. Restore takes back all but the render buffers, which the test
// releases with its objects first.
struct CameraFrameManagers
{
    void Install(GfxDevice* device, int frameSize)
    {
        SetGfxDevice(device);
        SetScreenManager(new FixedScreen(frameSize, frameSize));
        RenderTexture::InitializeSurfaceMap();
        InitializeRenderBufferManager();
        graphics = static_cast<GraphicsSettings*>(
            ProduceObject(GraphicsSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        SetGameManagerInSlot(kGraphicsSettingsSlot, graphics);
        quality = static_cast<QualitySettings*>(
            ProduceObject(QualitySettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        quality->Reset();
        SetGameManagerInSlot(kQualitySettingsSlot, quality);
        savedMapper = GetScriptMapperPtr();
        mapper = static_cast<ScriptMapper*>(
            AllocateInstanceID(ProduceObjectOfClass<ScriptMapper>(kMemBaseObject, kCreationModeRegister)));
        SetGameManagerInSlot(kScriptMapperSlot, mapper);
    }
    void Restore()
    {
        SetGameManagerInSlot(kScriptMapperSlot, savedMapper);
        DestroyAndFreeObject(mapper);
        SetGameManagerInSlot(kQualitySettingsSlot, nullptr);
        DestroyObjectImmediate(quality, 0);
        SetGameManagerInSlot(kGraphicsSettingsSlot, nullptr);
        DestroyObjectImmediate(graphics, 0);
        ProcessPendingShaderChanges();
        CleanupShaderGlobals();
        RenderTexture::CleanupSurfaceMap();
        SetScreenManager(nullptr);
        SetGfxDevice(nullptr);
    }

    GraphicsSettings* graphics = nullptr;
    QualitySettings* quality = nullptr;
    ScriptMapper* mapper = nullptr;
    ScriptMapper* savedMapper = nullptr;
};

// A colour target of size × size with a 24-bit depth buffer, not created yet
// (the test asserts its Create); the test destroys it.
inline RenderTexture* MakeFrameTarget(int size)
{
    RenderTexture* target = static_cast<RenderTexture*>(
        ProduceObject(RenderTexture::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    target->Reset();
    target->AwakeAfterLoad(4);
    target->SetWidth(size);
    target->SetHeight(size);
    target->SetDepthFormat(kDepthFormat24);
    return target;
}
