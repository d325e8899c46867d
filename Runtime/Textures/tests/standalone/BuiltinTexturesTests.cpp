// The builtin textures on a device with 3D textures and 16-bit alpha.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Gfx/GpuPrograms/GpuProgramParamTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Shaders/PropertyLookup/ShaderPropertyLookup.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Textures/Cubemap/Cubemap.h"
#include "Runtime/Textures/Texture3D/Texture3D.h"
#include "Runtime/Textures/tests/BuiltinTexturesTestSupport.h"

namespace
{
// Reads one 16-bit texel of the first image. The offset counts texels by row and doubles them for
// bytes, so (1023, 0) starts at byte 2046. The copy through memcpy avoids reading a uint16_t
// through a byte pointer, which would break the aliasing and alignment rules.
uint16_t Texel16(const Texture2D& texture, int x, int y)
{
    uint16_t value = 0;
    std::memcpy(&value,
                texture.GetPixelData()->GetData() + (static_cast<size_t>(y) * texture.GetDataWidth() + x) * 2,
                2);
    return value;
}

const BuiltinTextureRecord& Entry(int index)
{
    return BuiltinTestDevice().GetBuiltinParamValues().textures[index];
}
} // namespace

TEST(BuiltinTextures, ASecondCallCreatesNothing)
{
    dynamic_array<Object*> before(kMemTempAlloc);
    FindObjectsOfClassID(Texture::kClassID, before, false);
    // The number of recorded device calls is compared as well as the objects, so a second call
    // that merely uploaded the same textures again would also be noticed.
    const size_t calls = BuiltinTestDevice().Calls().size();
    InitBuiltinTextures();
    dynamic_array<Object*> after(kMemTempAlloc);
    FindObjectsOfClassID(Texture::kClassID, after, false);
    EXPECT_EQ(before.size(), after.size());
    // Pins the size of the whole set on this device, cube and volume textures included. Adding or
    // removing a builtin texture means changing this number.
    EXPECT_EQ(16u, before.size());
    EXPECT_EQ(calls, BuiltinTestDevice().Calls().size());
}

TEST(BuiltinTextures, EveryTextureIsHiddenAndNamed)
{
    dynamic_array<Object*> textures(kMemTempAlloc);
    FindObjectsOfClassID(Texture::kClassID, textures, false);
    for (Object* object : textures)
    {
        EXPECT_EQ(61, object->GetHideFlags());
        // Compares the first five characters, so the prefix is checked and the rest of the name is
        // free. The name is streamed to identify the texture that failed.
        EXPECT_EQ(0, std::strncmp("Orvex", object->GetName(), 5)) << object->GetName();
    }
    ASSERT_NE(nullptr, GetBuiltinWhiteTexture());
    EXPECT_STREQ("OrvexWhite", GetBuiltinWhiteTexture()->GetName());
    EXPECT_STREQ("OrvexBlack", GetBuiltinBlackTexture()->GetName());
    EXPECT_STREQ("OrvexBlackCube", GetBuiltinBlackCubeTexture()->GetName());
    EXPECT_EQ(GetBuiltinBlackTexture()->GetTextureID(), GetBuiltinBlackTextureID());
    EXPECT_EQ(GetBuiltinBlackCubeTexture()->GetTextureID(), GetBuiltinBlackCubeTextureID());
    EXPECT_EQ(1, GetBuiltinBlackCubeTexture()->GetWrapMode());
    EXPECT_EQ(0, GetBuiltinWhiteTexture()->GetAnisoLevel());
}

TEST(BuiltinTextures, LookupTablesHoldTheirCurves)
{
    Texture2D* halo = GetBuiltinHaloTexture();
    ASSERT_NE(nullptr, halo);
    const uint8_t* haloBytes = halo->GetPixelData()->GetData();
    // A 64 by 64 image has no single middle texel, so the four around the centre are checked:
    // bytes 2015, 2016, 2079 and 2080.
    for (int y : {31, 32})
        for (int x : {31, 32})
            EXPECT_EQ(255, haloBytes[y * 64 + x]);
    EXPECT_EQ(0, haloBytes[0]);
    EXPECT_EQ(1, halo->GetWrapMode());

    Texture2D* attenuation = GetBuiltinAttenuationTexture();
    ASSERT_NE(nullptr, attenuation);
    EXPECT_EQ(kTexFormatAlpha16, attenuation->GetTextureFormat());
    EXPECT_EQ(65535, Texel16(*attenuation, 0, 0));
    // The far end is close to zero without reaching it. A value of 7 out of 65535 can be told from
    // zero only because the table has 16 bits.
    EXPECT_EQ(7, Texel16(*attenuation, 1023, 0));

    Texture2D* specular = BuiltinEntryTexture(18);
    ASSERT_NE(nullptr, specular);
    EXPECT_STREQ("OrvexNHxRoughness", specular->GetName());
    EXPECT_EQ(kTexFormatAlpha16, specular->GetTextureFormat());
    // The two reads share a column and differ in row: row 0 has fallen to zero there and row 10
    // has not, so the curve must depend on the row.
    EXPECT_EQ(0, Texel16(*specular, 255, 0));
    EXPECT_GT(Texel16(*specular, 255, 10), 0);
}

TEST(BuiltinTextures, RampRedAndRandomRotation)
{
    Texture2D* ramp = BuiltinEntryTexture(5);
    ASSERT_NE(nullptr, ramp);
    // The ramp has 256 texels of four bytes in a row, and column 128 holds 128 in all four
    // channels. Row 1 has that texel at bytes 1536 to 1539, equal to row 0.
    for (int row = 0; row < 2; ++row)
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_EQ(128, ramp->GetPixelData()->GetData()[(row * 256 + 128) * 4 + channel]);

    Texture2D* red = BuiltinEntryTexture(2);
    ASSERT_NE(nullptr, red);
    EXPECT_EQ(3, red->CountMipmaps());
    const SharedTextureData& data = *red->GetPixelData();
    // Each level is read on its own, since a correct top level says nothing about whether the
    // smaller ones were filled.
    for (int level = 0; level < 3; ++level)
    {
        const uint8_t* texel = data.GetImageData(0, level);
        EXPECT_EQ(255, texel[0]);
        EXPECT_EQ(0, texel[1]);
        EXPECT_EQ(0, texel[3]);
    }

    // The first number of xorshift128 seeded with 0: of the seeded state
    // (x, y, z, w) = (0, 1, 0x6C078966, 0x714ACB3F) it takes x and w alone.
    const uint32_t x = 0, w = 0x714ACB3Fu;
    // As x is 0, t is 0 too, and the result is w ^ (w >> 19) = 0x714ACB3F ^ 0xE29 = 0x714AC516.
    const uint32_t t = x ^ (x << 11);
    const uint32_t first = w ^ (w >> 19) ^ t ^ (t >> 8);
    // The low 23 bits divided by 2^23 give a fraction in [0, 1), scaled to a full turn. Here
    // 0x4AC516 / 8388608 is about 0.584, an angle of about 3.67 radians.
    const float angle = static_cast<float>(first & 0x7FFFFFu) / 8388608.0f * 6.28318530717958647692f;
    Texture2D* rotation = BuiltinEntryTexture(17);
    ASSERT_NE(nullptr, rotation);
    const uint8_t* texel = rotation->GetPixelData()->GetData();
    // The cosine goes from [-1, 1] to [0, 255], and adding 0.5 before the cast rounds to nearest.
    // About -0.863 becomes 17. A 2D rotation matrix has the cosine in both diagonal places, hence
    // the equal first and last bytes.
    EXPECT_EQ(static_cast<int>((std::cos(angle) * 0.5f + 0.5f) * 255.0f + 0.5f), texel[0]);
    EXPECT_EQ(texel[0], texel[3]);
}

TEST(BuiltinTextures, DitherMaskLayers)
{
    Texture2D* mask = BuiltinEntryTexture(16);
    ASSERT_NE(nullptr, mask);
    EXPECT_EQ(0, mask->GetFilterMode());
    const uint8_t* bytes = mask->GetPixelData()->GetData();
    // Counts the fully opaque texels of one layer. Layers are 16 bytes each and lie one after
    // another, so layer 7 covers bytes 112 to 127.
    auto opaque = [&](int layer)
    {
        int count = 0;
        for (int j = 0; j < 16; ++j)
            count += bytes[layer * 16 + j] == 255 ? 1 : 0;
        return count;
    };
    EXPECT_EQ(0, opaque(0));
    EXPECT_EQ(16, opaque(15));
    EXPECT_EQ(7, opaque(7));
    EXPECT_EQ(9, opaque(8));
    // Layers at equal distances from the two ends are complements: an XOR of 255 means that a
    // texel opaque in one is 0 in the other. This agrees with the counts above, 7 in layer 7 and
    // 16 - 7 = 9 in layer 8.
    for (int layer = 0; layer < 8; ++layer)
        for (int j = 0; j < 16; ++j)
            EXPECT_EQ(255, bytes[layer * 16 + j] ^ bytes[(15 - layer) * 16 + j]);

    // The device entry holds just an ID, so the object is found through the texture map. The
    // dynamic_cast gives null if that ID belongs to another kind of texture.
    const Texture3D* volume = dynamic_cast<Texture3D*>(TextureObjectMap::Find(Entry(15).textureID));
    ASSERT_NE(nullptr, volume);
    EXPECT_EQ(3, Entry(15).dimension);
    // Sixteen layers of 16 bytes make 256, and the volume must hold the same bytes in the same
    // order as the 2D mask.
    EXPECT_EQ(0, std::memcmp(bytes, volume->GetPixelBuffer(), 256));
}

TEST(BuiltinTextures, DefaultTablesAndDeviceEntries)
{
    const int32_t default2D = GetDefaultTextureIDForDimension(2);
    EXPECT_NE(0, default2D);
    EXPECT_NE(0, GetDefaultTextureIDForDimension(3));
    EXPECT_NE(0, GetDefaultTextureIDForDimension(4));
    EXPECT_EQ(0, GetDefaultTextureIDForDimension(0));
    // Dimension 5 differs between the two tables: asked for an ID it answers with the 2D default,
    // but its texture environment names no texture.
    EXPECT_EQ(default2D, GetDefaultTextureIDForDimension(5));
    EXPECT_EQ(0, GetDefaultTexEnvForDimension(5).textureID);
    EXPECT_EQ(5, GetDefaultTexEnvForDimension(5).dimension);
    EXPECT_EQ(default2D, GetDefaultTexEnvForDimension(2).textureID);
    EXPECT_EQ(5, GetDefaultTexEnvForDimension(2).requiredDimension);
    EXPECT_EQ(GetDefaultTextureIDForDimension(4), GetDefaultTexEnvForDimension(4).textureID);

    const TextureID black = GetBuiltinBlackTextureID();
    // These entries share the one black texture, so the IDs are compared, not the pixels. The
    // recorded dimension must be the 2D one as well.
    for (int index : {1, 9, 10, 11, 12, 13, 14})
    {
        EXPECT_EQ(black, Entry(index).textureID) << index;
        EXPECT_EQ(2, Entry(index).dimension) << index;
    }
    EXPECT_EQ(GetBuiltinWhiteTexture()->GetTextureID(), Entry(0).textureID);
    for (int index : {8, 19})
    {
        EXPECT_EQ(GetBuiltinBlackCubeTextureID(), Entry(index).textureID);
        EXPECT_EQ(4, Entry(index).dimension);
    }
    EXPECT_EQ(0, Entry(20).textureID);
    EXPECT_STREQ("OrvexNormalMap", BuiltinEntryTexture(7)->GetName());
    EXPECT_STREQ("OrvexGrey", BuiltinEntryTexture(4)->GetName());
    // The counts cover what the shared test device has recorded so far in the process, so a test
    // in this program that uploaded a cube or volume texture would upset them.
    EXPECT_EQ(2, BuiltinTestDevice().Count("UploadTextureCube"));
    EXPECT_EQ(2, BuiltinTestDevice().Count("UploadTexture3D"));
}

int main(int argc, char** argv)
{
    return RunBuiltinTextureTests(argc, argv, true, true);
}
