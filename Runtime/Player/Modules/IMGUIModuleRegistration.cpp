/*
 * Connects the immediate-mode GUI to the player through function pointers. Registration stores two
 * callbacks: the start-up one creates the module and fills the player loop's input and repaint
 * slots and the clip code's device hooks, and the shut-down one empties them again. In between,
 * the clip code reaches the graphics device through those hooks, which set the viewport, the
 * matrices and the clip texture. That texture is made on first use and tracked by a shared
 * instance ID.
 */
#include "Runtime/Player/Modules/IMGUIModuleRegistration.h"

#include "Runtime/Gfx/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/IMGUI/GUIClip/GUIClipState.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Textures/Builtin/BuiltinTextureBuilders.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

namespace
{
// The manager is looked up on every call, so the step does nothing while no manager exists.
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

// The clip texture: transparent on its outer ring of texels, opaque inside,
// so the clip texture matrix's 1/16 .. 15/16 range is the visible part.
void GenerateGUIClipTexel(Texture2D*, uint8_t* texel, int x, int y, int width, int height)
{
    *texel = (x == 0 || y == 0 || x == width - 1 || y == height - 1) ? 0 : 255;
}

constexpr int kFilterPoint = 0;
constexpr int kWrapClamp = 1;

// By instance ID: a texture destroyed behind the module's back is made again.
int32_t s_ClipTextureID = 0;

int32_t ClipTextureName()
{
    return FastPropertyName::LookupOrRegister("_GUIClipTexture");
}

// Made at the first GUI repaint with a device and published as the global
// "_GUIClipTexture" once; kept until the module shuts down.
void EnsureGUIClipTexture()
{
    // A non-zero ID is not enough: the object must still resolve, or the code below makes and
    // publishes a new texture.
    if (s_ClipTextureID != 0 && DereferenceInstanceID(s_ClipTextureID) != nullptr)
        return;
    Texture2D* texture =
        CreateBuiltinTexture2D("OrvexGUIClip", 16, 16, kTexFormatAlpha8, GenerateGUIClipTexel, 0, false);
    if (texture == nullptr)
        return;
    s_ClipTextureID = texture->GetInstanceID();
    texture->SetFilterMode(kFilterPoint);
    texture->SetWrapMode(kWrapClamp);
    const float scale[2] = {1.0f, 1.0f};
    const float offset[2] = {0.0f, 0.0f};
    GlobalPassContext().properties.SetTextureWithScaleAndOffset(ClipTextureName(), texture, scale, offset);
}

void DestroyGUIClipTexture()
{
    // CleanupEngine runs CleanupAllObjects before the module callbacks, so at shut-down the ID may
    // no longer resolve and nothing is left to destroy here.
    Object* texture = s_ClipTextureID != 0 ? DereferenceInstanceID(s_ClipTextureID) : nullptr;
    s_ClipTextureID = 0;
    if (texture == nullptr)
        return;
    // The global entry lets go of the texture before the destroy, so the property sheet does not
    // keep naming a dead object.
    TexEnv& entry = GlobalPassContext().properties.GetOrAddTextureEntry(ClipTextureName());
    entry.textureID = 0;
    entry.dimension = 0;
    DestroyObjectImmediate(texture, 0);
}

// Viewport over the whole target (the active render texture, else the
// screen), the clip's projection, identity view.
void SetupDeviceForClip(const GUIClip& top, const Matrix4x4f& guiMatrix, float pixelsPerPoint)
{
    if (!IsGfxDevice())
        return;
    EnsureGUIClipTexture();
    int width = 0, height = 0;
    // The size has to match the surface being drawn to: with a 256 by 128 render texture active,
    // both the viewport and the projection use 256 by 128, whatever the screen's size.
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

// Must be called before InitEngineCoreSystems runs the module callbacks; a later registration
// would miss that start-up.
void RegisterIMGUIModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Register(&InitializeIMGUIModuleForPlayer);
    callbacks.cleanup.Register(&CleanupIMGUIModuleForPlayer);
}

void InitializeIMGUIModuleForPlayer()
{
    // This has to come first and leave a manager behind, since the next line dereferences the
    // pointer.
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
    // A slot is emptied if it still holds this module's function; one that other code has filled
    // since is left alone.
    if (hooks.IMGUIProcessEvents == &ProcessGUIInputEvents)
        hooks.IMGUIProcessEvents = nullptr;
    if (hooks.IMGUIRender == &RepaintGUI)
        hooks.IMGUIRender = nullptr;
    // The device hooks go before the texture: SetupDeviceForClip calls EnsureGUIClipTexture, so a
    // clip set up after the destroy would make the texture again.
    GetGUIClipDeviceHooks() = GUIClipDeviceHooks();
    DestroyGUIClipTexture();
    CleanupIMGUIModule();
}
