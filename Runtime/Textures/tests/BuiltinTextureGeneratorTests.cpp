// The per-texel generators and the builders of the builtin textures.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Textures/Builtin/LightAttenuation.h"
#include "Runtime/Textures/Builtin/BuiltinTextureBuilders.h"
#include "Runtime/Textures/Cubemap/Cubemap.h"
#include "Runtime/Textures/Texture3D/Texture3D.h"
#include "Runtime/Textures/tests/TextureTestSupport.h"

TEST(BuiltinTextureGenerators, HaloTexels)
{
    uint8_t texel = 1;
    GenerateHaloTexel(nullptr, &texel, 32, 32, 64, 64);
    EXPECT_EQ(255, texel);
    GenerateHaloTexel(nullptr, &texel, 0, 0, 64, 64);
    EXPECT_EQ(0, texel);
    GenerateHaloTexel(nullptr, &texel, 1, 1, 64, 64);
    EXPECT_EQ(0, texel);
    // Halfway between the centre and the edge of the texture, where the halo must be neither full
    // nor gone.
    GenerateHaloTexel(nullptr, &texel, 32, 16, 64, 64);
    EXPECT_GT(texel, 0);
    EXPECT_LT(texel, 255);
}

TEST(BuiltinTextureGenerators, RandomRotationStartsFromTheZeroSeed)
{
    ResetBuiltinTextureRandom();
    const uint32_t first = NextBuiltinTextureRandom();
    EXPECT_EQ(0x714ACB3Fu ^ (0x714ACB3Fu >> 19), first);
    // The call above used up one number, so the sequence is restarted before the texel is
    // generated.
    ResetBuiltinTextureRandom();
    uint8_t texel[4];
    GenerateRandomRotationTexel(nullptr, texel, 0, 0, 16, 16);
    // The four bytes hold a 2 x 2 rotation matrix: cosine at 0 and 3, sine at 2 and its negative
    // at 1. Values from -1 to 1 are stored as (v + 1) x 127.5, which the lines below undo.
    EXPECT_EQ(texel[0], texel[3]);
    // cos^2 + sin^2 = 1 within the byte rounding.
    const float c = texel[0] / 127.5f - 1.0f;
    const float s = texel[2] / 127.5f - 1.0f;
    EXPECT_NEAR(1.0f, c * c + s * s, 0.03f);
    EXPECT_NEAR(-s, texel[1] / 127.5f - 1.0f, 0.01f);
    // The generator state is shared, so it is put back to its start for whatever runs next.
    ResetBuiltinTextureRandom();
}

TEST(BuiltinTextureGenerators, NHxRoughnessEdgeIsScaledToZero)
{
    uint8_t texel = 9;
    GenerateNHxRoughnessTexel(nullptr, &texel, 255, 0, 256, 64);
    EXPECT_EQ(0, texel);
    uint16_t wide = 9;
    GenerateNHxRoughnessTexel16(nullptr, reinterpret_cast<uint8_t*>(&wide), 255, 0, 256, 64);
    EXPECT_EQ(0, wide);
    EXPECT_EQ(0.0f, ComputeNHxRoughness(0, 10, 256, 64));
    EXPECT_GT(ComputeNHxRoughness(255, 20, 256, 64), 0.0f);
}

TEST(BuiltinTextureGenerators, AttenuationCurve)
{
    EXPECT_FLOAT_EQ(1.0f, LightAttenuationCurve(0.0f));
    // Equal to 1 / (1 + 25 x 0.4). At 1.5 the same expression would give 1 / 38.5, but the curve
    // is expected to be cut to 0 there.
    EXPECT_FLOAT_EQ(1.0f / 11.0f, LightAttenuationCurve(0.4f));
    EXPECT_FLOAT_EQ(0.0f, LightAttenuationCurve(1.5f));
    uint16_t value = 0;
    GenerateAttenuationTexel16(nullptr, reinterpret_cast<uint8_t*>(&value), 1023, 0, 1024, 1);
    // The last texel keeps a small remainder in 16 bits. In 8 bits it is 7 / 65535 x 255, about
    // 0.03, which becomes 0.
    EXPECT_EQ(7, value);
    uint8_t byte = 1;
    GenerateAttenuationTexel(nullptr, &byte, 1023, 0, 1024, 1);
    EXPECT_EQ(0, byte);
    GenerateAttenuationTexel(nullptr, &byte, 0, 0, 1024, 1);
    EXPECT_EQ(255, byte);
}

TEST(BuiltinTextureGenerators, CubeFaceDirectionsFromTexelCorners)
{
    const struct
    {
        int face;
        float x, y, z;
    } cases[] = {
        {0, 1, 1, 1}, {1, -1, 1, -1}, {2, -1, 1, -1}, {3, -1, -1, 1}, {4, -1, 1, 1}, {5, 1, 1, -1},
    };
    for (const auto& c : cases)
    {
        float direction[3];
        // With a face size of 1, texel (0, 0) is sampled at its corner, so each component is 1 or
        // -1. Sampling the centre would leave two components at 0.
        GetCubeFaceDirection(c.face, 0, 0, 1, direction);
        EXPECT_EQ(c.x, direction[0]) << c.face;
        EXPECT_EQ(c.y, direction[1]) << c.face;
        EXPECT_EQ(c.z, direction[2]) << c.face;
    }
}

namespace
{
float s_SeenDirections[6][3];
int s_SeenCount = 0;
void RecordDirection(uint8_t* texel, const float* direction)
{
    // The modulo keeps the write inside the six entries even if there are more calls, while the
    // counter goes on and reveals them.
    std::memcpy(s_SeenDirections[s_SeenCount++ % 6], direction, sizeof(float) * 3);
    std::memset(texel, 7, 4);
}
} // namespace

TEST_F(TextureTest, BuildersFillUploadAndHideTheirTextures)
{
    Texture2D* texture =
        CreateBuiltinTexture2D("Ramp", 256, 2, kTexFormatRGBA32, GenerateGrayscaleRampTexel, 1, false);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(61, texture->GetHideFlags());
    EXPECT_STREQ("Ramp", texture->GetName());
    EXPECT_EQ(1, texture->GetStoredColorSpace());
    ASSERT_EQ(1u, Uploads().size());
    // Row 1, column 200, third byte: the ramp value equals the column, also in the second row.
    EXPECT_EQ(200, Uploads()[0].bytes[(256 + 200) * 4 + 2]);

    s_SeenCount = 0;
    // One texel per face, so the callback runs six times and entry 0 belongs to the first face.
    Cubemap* cube = CreateBuiltinCubemap("Cube", 1, kTexFormatRGBA32, RecordDirection, 0);
    ASSERT_NE(nullptr, cube);
    EXPECT_EQ(6, s_SeenCount);
    EXPECT_EQ(1.0f, s_SeenDirections[0][0]);
    EXPECT_EQ(7, cube->GetPixelData()->GetImageData(5, 0)[3]);
    EXPECT_EQ(1, cube->GetWrapMode());
    EXPECT_EQ(1, device.Count("UploadTextureCube"));

    GetGraphicsCaps().textures3D = true;
    Texture3D* volume = CreateBuiltinTexture3D("Volume", 2, 2, 2, kTexFormatRGBA32, GenerateDefaultTexel, 1);
    // Switched off before the assertion, which would otherwise leave the test with the capability
    // still set.
    GetGraphicsCaps().textures3D = false;
    ASSERT_NE(nullptr, volume);
    // The last byte of 2 x 2 x 2 texels of 4 bytes, so the whole volume was filled.
    EXPECT_EQ(128, volume->GetPixelBuffer()[31]);
    EXPECT_EQ(1, device.Count("UploadTexture3D"));

    for (Object* object :
         {static_cast<Object*>(texture), static_cast<Object*>(cube), static_cast<Object*>(volume)})
        DestroyObjectImmediate(object, 0);
}
