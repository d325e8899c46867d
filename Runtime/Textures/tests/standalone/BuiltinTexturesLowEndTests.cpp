// The builtin textures on a device without 3D textures and 16-bit alpha.
#include <gtest/gtest.h>

#include "Runtime/Gfx/GpuPrograms/GpuProgramParamTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Textures/Texture3D/Texture3D.h"
#include "Runtime/Textures/tests/BuiltinTexturesTestSupport.h"

TEST(BuiltinTexturesLowEnd, OptionalTexturesAreMissing)
{
    dynamic_array<Object*> volumes(kMemTempAlloc);
    // Searching by class shows that no volume object was made at all, which the zero ID from the
    // default table alone would not prove.
    FindObjectsOfClassID(Texture3D::kClassID, volumes, false);
    EXPECT_EQ(0u, volumes.size());
    EXPECT_EQ(0, GetDefaultTextureIDForDimension(3));
    // Entry 15 is the volume form of the dither mask and entry 16 the 2D form. Without 3D textures
    // the first stays zeroed while the second must still be filled.
    const BuiltinTextureRecord& dither3D = BuiltinTestDevice().GetBuiltinParamValues().textures[15];
    EXPECT_EQ(0, dither3D.textureID);
    EXPECT_EQ(0, dither3D.dimension);
    EXPECT_NE(0, BuiltinTestDevice().GetBuiltinParamValues().textures[16].textureID);
    EXPECT_EQ(0, BuiltinTestDevice().Count("UploadTexture3D"));
}

TEST(BuiltinTexturesLowEnd, LookupTablesFallBackToAlpha8)
{
    Texture2D* attenuation = GetBuiltinAttenuationTexture();
    ASSERT_NE(nullptr, attenuation);
    EXPECT_EQ(kTexFormatAlpha8, attenuation->GetTextureFormat());
    const uint8_t* bytes = attenuation->GetPixelData()->GetData();
    EXPECT_EQ(255, bytes[0]);
    // With one byte per texel, byte 1023 is texel 1023. The 16-bit table holds 7 of 65535 there,
    // about 0.03 of 255, so 8 bits round it to 0.
    EXPECT_EQ(0, bytes[1023]);
    Texture2D* specular = BuiltinEntryTexture(18);
    ASSERT_NE(nullptr, specular);
    EXPECT_EQ(kTexFormatAlpha8, specular->GetTextureFormat());
    EXPECT_EQ(0, specular->GetPixelData()->GetData()[255]);
}

int main(int argc, char** argv)
{
    return RunBuiltinTextureTests(argc, argv, false, false);
}
