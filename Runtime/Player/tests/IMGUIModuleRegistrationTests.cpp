/*
 * Runs the clip hook that the IMGUI module installs on a recording device and reads the result
 * back from the global pass properties: a first clip puts a nonzero texture ID there, and a second
 * leaves it alone. The hooks and properties are process-wide, so the test notes whether the module
 * was already running and leaves it in that state.
 */
#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIClip/GUIClipState.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/IIMGUI.h"
#include "Runtime/Player/Modules/IMGUIModuleRegistration.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
TEST(IMGUIModuleForPlayer, TheFirstClipOnADevicePublishesTheClipTextureOnce)
{
    RecordingGfxDevice device;
    ScopedGfxDevice scope(&device);
    // The test program starts the module; it is started again afterwards.
    const bool wasRunning = GetIIMGUI() != nullptr;
    if (!wasRunning)
        InitializeIMGUIModuleForPlayer();
    ASSERT_NE(nullptr, GetGUIClipDeviceHooks().SetupDeviceForClip);

    const int32_t name = FastPropertyName::LookupOrRegister("_GUIClipTexture");
    Matrix4x4f identity;
    identity.SetIdentity();
    GetGUIClipDeviceHooks().SetupDeviceForClip(GUIClipState::MakeRootClip(), identity, 1.0f);
    const int32_t published = GlobalPassContext().properties.GetOrAddTextureEntry(name).textureID;
    EXPECT_NE(0, published);
    GetGUIClipDeviceHooks().SetupDeviceForClip(GUIClipState::MakeRootClip(), identity, 1.0f);
    EXPECT_EQ(published, GlobalPassContext().properties.GetOrAddTextureEntry(name).textureID);

    // Cleanup runs while the scoped device is still current. Afterwards the hook pointer is null
    // and the property entry reads 0, not the old ID.
    CleanupIMGUIModuleForPlayer();
    EXPECT_EQ(nullptr, GetGUIClipDeviceHooks().SetupDeviceForClip);
    EXPECT_EQ(0, GlobalPassContext().properties.GetOrAddTextureEntry(name).textureID);
    if (wasRunning)
        InitializeIMGUIModuleForPlayer();
}
} // namespace
