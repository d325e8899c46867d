#include "Runtime/Lighting/GI/GISystemTextures.h"

#include <gtest/gtest.h>

#include "Runtime/Textures/Cubemap/Cubemap.h"
#include "Runtime/Textures/Texture2D/SharedTextureData.h"
#include "Runtime/Textures/tests/TextureTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
bool AllZero(const Texture2D& texture)
{
    const SharedTextureData* data = texture.GetPixelData();
    if (data == nullptr || data->GetBufferSize() == 0)
        return false;
    for (size_t i = 0; i < data->GetBufferSize(); ++i)
    {
        if (data->GetData()[i] != 0)
            return false;
    }
    return true;
}

class GISystemTexturesTest : public TextureTest
{
protected:
    void TearDown() override
    {
        for (Texture2D* texture : made)
            DestroyObjectImmediate(texture, 0);
        TextureTest::TearDown();
    }
    std::vector<Texture2D*> made;
};

TEST_F(GISystemTexturesTest, SystemTexturesAreHiddenZeroedSingleImagesUploadedOnce)
{
    Texture2D* texture = CreateGISystemTexture(8, 4, kTexFormatRGBA32, 2, "Orvex GI SystemTex RGBM");
    ASSERT_NE(nullptr, texture);
    made.push_back(texture);
    EXPECT_EQ(8, texture->GetDataWidth());
    EXPECT_EQ(4, texture->GetDataHeight());
    EXPECT_EQ(kTexFormatRGBA32, texture->GetTextureFormat());
    EXPECT_EQ(61, texture->GetHideFlags());
    EXPECT_STREQ("Orvex GI SystemTex RGBM", texture->GetName());
    EXPECT_EQ(2, texture->GetUsageMode());
    EXPECT_EQ(1, texture->CountDataMipmaps());
    EXPECT_EQ(1, texture->GetImageCount());
    EXPECT_TRUE(AllZero(*texture));
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_TRUE(texture->IsReadable());
}

TEST_F(GISystemTexturesTest, CubemapsHaveSixZeroedFacesAndTheirOwnName)
{
    Cubemap* cubemap = CreateGICubemap(8, kTexFormatRGBA32, 2, 1);
    ASSERT_NE(nullptr, cubemap);
    made.push_back(cubemap);
    EXPECT_EQ(6, cubemap->GetImageCount());
    EXPECT_GT(cubemap->CountDataMipmaps(), 1);
    EXPECT_EQ(2, cubemap->GetFilterMode());
    EXPECT_EQ(61, cubemap->GetHideFlags());
    EXPECT_STREQ("Orvex GI cubemap", cubemap->GetName());
    EXPECT_EQ(2, cubemap->GetUsageMode());
    EXPECT_TRUE(AllZero(*cubemap));

    Cubemap* plain = CreateGICubemap(4, kTexFormatRGBA32, 0, 0);
    ASSERT_NE(nullptr, plain);
    made.push_back(plain);
    EXPECT_EQ(1, plain->CountDataMipmaps());
}

TEST_F(GISystemTexturesTest, TheAllocatorNeverHandsOutATextureAndReportsARefusedCubemap)
{
    OrvexGPUTextureAllocator allocator;
    EXPECT_EQ(nullptr, allocator.Create2DTexture(4, 4, 6));
    EXPECT_EQ(nullptr, allocator.Create3DTexture(4, 4, 4, 6));
    EXPECT_EQ(nullptr, allocator.CreateCubeMapArray(4, 2));
    {
        LogCapture log;
        log.Expect("Texture has non-power of two size");
        log.Expect("Error allocating texture for dynamic cubemap.");
        EXPECT_EQ(nullptr, allocator.CreateDynamicCubeMap(6));
    }
    {
        LogCapture log;
        EXPECT_EQ(nullptr, allocator.CreateDynamicCubeMap(4));
        EXPECT_EQ(0, log.Count("Error allocating"));
    }
}
} // namespace
