// The built-in textures are made by the render settings' post-initialise
// hook, once a graphics device exists, and only once until they are forgotten
// (as the texture class's cleanup does).
#include <gtest/gtest.h>

#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgramParamTable.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Testing/ObjectModel/ObjectModelTestEnvironment.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "Testing/TestSupport.h"

namespace
{
size_t TextureCount()
{
    dynamic_array<Object*> textures(kMemTempAlloc);
    FindObjectsOfClassID(Texture::kClassID, textures, false);
    return textures.size();
}
} // namespace

TEST(BuiltinTexturesStartup, PostInitialiseMakesThemOnlyWithADevice)
{
    // The environment ran the post-initialise hooks without a device.
    EXPECT_EQ(0u, TextureCount());
    EXPECT_EQ(nullptr, GetBuiltinWhiteTexture());

    RecordingGfxDevice device;
    SetGfxDevice(&device);
    RunClassPostInitCallbacks();
    ASSERT_NE(nullptr, GetBuiltinWhiteTexture());
    const size_t made = TextureCount();
    EXPECT_GT(made, 10u);
    EXPECT_EQ(GetBuiltinBlackTexture()->GetTextureID(), device.GetBuiltinParamValues().textures[1].textureID);

    // Once only.
    RunClassPostInitCallbacks();
    EXPECT_EQ(made, TextureCount());

    dynamic_array<Object*> textures(kMemTempAlloc);
    FindObjectsOfClassID(Texture::kClassID, textures, false);
    for (Object* texture : textures)
        DestroyObjectImmediate(texture, 0);
    // Forgotten, the default-texture table names none and the next
    // post-initialise makes them again (the test passes on a repeat).
    ForgetBuiltinTextures();
    EXPECT_EQ(nullptr, GetBuiltinWhiteTexture());
    EXPECT_EQ(0, GetDefaultTextureIDForDimension(kTexDim2D));
    SetGfxDevice(nullptr);
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    OrvexTestRuntimeInitialize();
    testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);
    const int result = RUN_ALL_TESTS();
    OrvexTestRuntimeCleanup();
    return result;
}
