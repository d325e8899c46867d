#include "Runtime/Player/Modules/IMGUIModuleRegistration.h"

#include "Runtime/Gfx/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/IMGUI/GUIClip/GUIClipState.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace
{
void ProcessGUIInputEvents()
{
    if (GUIManager* manager = GetGUIManagerPtr())
        manager->ProcessInputEvents();
}

void RepaintGUI(int displayIndex)
{
    if (GUIManager* manager = GetGUIManagerPtr())
        manager->Repaint(displayIndex);
}

// Viewport over the whole target (the active render texture, else the
// screen), the clip's projection, identity view.
void SetupDeviceForClip(const GUIClip& top, const Matrix4x4f& guiMatrix, float pixelsPerPoint)
{
    if (!IsGfxDevice())
        return;
    int width = 0, height = 0;
    if (RenderTexture* target = RenderTexture::GetActive())
    {
        width = target->GetWidth();
        height = target->GetHeight();
    }
    else if (ScreenManager* screen = GetScreenManagerPtr())
    {
        width = screen->GetWidth();
        height = screen->GetHeight();
    }
    GfxDevice& device = GetGfxDevice();
    RectInt viewport;
    viewport.width = width;
    viewport.height = height;
    device.SetViewport(viewport);
    device.SetProjectionMatrix(CalculateGUIClipProjection(
        top, guiMatrix, pixelsPerPoint, static_cast<float>(width), static_cast<float>(height)));
    Matrix4x4f identity;
    device.SetViewMatrix(identity);
}

void SetClipTextureMatrix(const Matrix4x4f& matrix)
{
    if (IsGfxDevice())
        GetGfxDevice().GetBuiltinParamValues().GetMatrix(kShaderMatGUIClipTexture) = matrix;
}

int32_t GetCursorLockState()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetCursorLockState() : 0;
}
} // namespace

void RegisterIMGUIModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Register(&InitializeIMGUIModuleForPlayer);
    callbacks.cleanup.Register(&CleanupIMGUIModuleForPlayer);
}

void InitializeIMGUIModuleForPlayer()
{
    InitializeIMGUIModule();
    GUIManager& manager = *GetGUIManagerPtr();
    InstallMonoBehaviourGUICalls(manager);
    manager.m_Callbacks.GetCursorLockState = &GetCursorLockState;
    GetPlayerLoopHooks().IMGUIProcessEvents = &ProcessGUIInputEvents;
    GetPlayerLoopHooks().IMGUIRender = &RepaintGUI;
    GetGUIClipDeviceHooks().SetupDeviceForClip = &SetupDeviceForClip;
    GetGUIClipDeviceHooks().SetClipTextureMatrix = &SetClipTextureMatrix;
}

void CleanupIMGUIModuleForPlayer()
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    if (hooks.IMGUIProcessEvents == &ProcessGUIInputEvents)
        hooks.IMGUIProcessEvents = nullptr;
    if (hooks.IMGUIRender == &RepaintGUI)
        hooks.IMGUIRender = nullptr;
    GetGUIClipDeviceHooks() = GUIClipDeviceHooks();
    CleanupIMGUIModule();
}
