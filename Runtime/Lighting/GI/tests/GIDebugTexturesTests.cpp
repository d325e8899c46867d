/*
 * Checks the size, the cache key and the pixels of the textures that show GI data for debugging. A
 * texture takes its size from the system's core for albedo, emission and atlas types, and from the
 * number of samples for input lighting. DebugSystem puts together by hand the few parts of a
 * system these functions read, so no files or loader are involved. A request whose source is
 * missing yields null instead of an empty texture.
 */
#include "Runtime/Lighting/GI/GIDebugTextures.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/GIKit/GIKitObjects.h"
#include "Runtime/Lighting/GI/GISystemTextures.h"
#include "Runtime/Lighting/GI/RadiosityData.h"
#include "Runtime/Textures/Texture2D/SharedTextureData.h"
#include "Runtime/Textures/tests/TextureTestSupport.h"

using namespace gikit;

namespace
{
// A system of 3 x 2 output texels whose core records an atlas rectangle of
// 2 x 2, with albedo texels of its own (the record owns nothing here).
struct DebugSystem
{
    RadSystemCore core;
    RadSystemCoreHeader header{3, 2, 6, 0};
    std::vector<uint8_t> albedo = std::vector<uint8_t>(3 * 2 * 4);
    // Holds raw pointers to the core and albedo of the same object, so a DebugSystem has to stay
    // where it was built: a copy would still point into the original.
    RadiosityData data{};

    DebugSystem()
    {
        InitRadSystemCore(&core);
        const int32_t atlasSize[2] = {2, 2};
        // The atlas rectangle's size is read from two 32-bit integers at offset 16 of the core's
        // head.
        std::memcpy(core.m_Head + 16, atlasSize, sizeof(atlasSize));
        // The block refers to the header member without copying it; the 3 x 2 output size is found
        // through this pointer.
        core.m_Blocks[0] = {&header, sizeof(header), kDataSystemCoreHeader, 0};
        // The 24 bytes run from 10 to 33. All differ and none is zero, so a shifted, swapped or
        // uncopied byte shows up in the comparison.
        for (size_t i = 0; i < albedo.size(); ++i)
            albedo[i] = static_cast<uint8_t>(10 + i);
        data.m_RadSystemCore = &core;
        data.m_AlbedoTextureData = albedo.data();
    }
};

class GIDebugTexturesTest : public TextureTest
{
protected:
    void TearDown() override
    {
        // The textures go first, while what the base fixture has set up is still there.
        for (Texture2D* texture : made)
            DestroyObjectImmediate(texture, 0);
        TextureTest::TearDown();
    }
    // Passes null through, so the caller can wrap the create call and assert on the result. A
    // texture is recorded at once and is therefore freed even if a later ASSERT leaves the test
    // early.
    Texture2D* Keep(Texture2D* texture)
    {
        if (texture != nullptr)
            made.push_back(texture);
        return texture;
    }
    std::vector<Texture2D*> made;
};

TEST(GIDebugTextureSize, EachTypeTakesItsSizeFromItsSource)
{
    DebugSystem system;
    struct Case
    {
        int type;
        int samples;
        bool ok;
        int width, height;
    };
    // The input lighting sizes fit a width of the whole square root of the count and a height of
    // count / width + 1. For 10 samples that is 3 and 10 / 3 + 1 = 4; for one sample it is 1 and 1
    // / 1 + 1 = 2, a spare row even where the samples fit exactly.
    const Case cases[] = {
        {kGIDebugTextureAlbedo, 0, true, 3, 2},
        {kGIDebugTextureEmission, 0, true, 3, 2},
        {kGIDebugTextureAtlas0, 0, true, 2, 2},
        {kGIDebugTextureAtlas1, 0, true, 2, 2},
        {kGIDebugTextureInputLighting, 10, true, 3, 4},
        {kGIDebugTextureInputLighting, 1, true, 1, 2},
        {kGIDebugTextureInputLighting, 0, false, 0, 0},
        {5, 0, false, 0, 0},
        {6, 0, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        int w = 0;
        int h = 0;
        EXPECT_EQ(c.ok, GetGIDebugTextureSize(c.type, &system.data, c.samples, &w, &h)) << c.type;
        if (c.ok)
        {
            EXPECT_EQ(c.width, w) << c.type;
            EXPECT_EQ(c.height, h) << c.type;
        }
    }
    int w = 0;
    int h = 0;
    EXPECT_FALSE(GetGIDebugTextureSize(kGIDebugTextureAlbedo, nullptr, 0, &w, &h));
}

TEST(GIDebugTextureHash, TheKeyFollowsTheCounterOfTheType)
{
    const Hash128 guid{{0x1234, 0x5678}};
    // Albedo and emission follow the first counter and ignore the second, so their textures stay
    // valid while only the other data changes.
    for (int type : {kGIDebugTextureAlbedo, kGIDebugTextureEmission})
    {
        EXPECT_NE(GetGIDebugTextureHash(guid, type, 1, 0), GetGIDebugTextureHash(guid, type, 2, 0)) << type;
        EXPECT_EQ(GetGIDebugTextureHash(guid, type, 1, 0), GetGIDebugTextureHash(guid, type, 1, 9)) << type;
    }
    // For the atlas and input lighting types it is the other way round: the second counter changes
    // the key and the first does not.
    for (int type : {kGIDebugTextureAtlas0, kGIDebugTextureAtlas1, kGIDebugTextureInputLighting})
    {
        EXPECT_NE(GetGIDebugTextureHash(guid, type, 0, 1), GetGIDebugTextureHash(guid, type, 0, 2)) << type;
        EXPECT_EQ(GetGIDebugTextureHash(guid, type, 1, 1), GetGIDebugTextureHash(guid, type, 2, 1)) << type;
    }
    // With equal counters the type and the system's identifier must still separate the keys, or
    // one texture would be handed out for another.
    EXPECT_NE(GetGIDebugTextureHash(guid, 1, 0, 0), GetGIDebugTextureHash(guid, 3, 0, 0));
    EXPECT_NE(GetGIDebugTextureHash(guid, 1, 0, 0), GetGIDebugTextureHash(Hash128{{1, 2}}, 1, 0, 0));
}

TEST_F(GIDebugTexturesTest, InputLightingShowsOnePixelPerSampleOnACleanTexture)
{
    std::vector<ColorRGBAf> samples(10, ColorRGBAf(1.0f, 0.5f, 0.0f, 0.25f));
    Texture2D* texture = Keep(CreateGIDebugTexture(kGIDebugTextureInputLighting, nullptr, nullptr, 0, 0,
                                                   samples.data(), static_cast<int>(samples.size())));
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(3, texture->GetDataWidth());
    EXPECT_EQ(4, texture->GetDataHeight());
    EXPECT_STREQ("Orvex GI textype:7 (3x4)", texture->GetName());
    EXPECT_EQ(0, texture->GetFilterMode());
    EXPECT_EQ(0, texture->GetUsageMode());
    const uint8_t* pixels = texture->GetPixelData()->GetImageData(0, 0);
    // The samples have an alpha of 0.25, but alpha 1 is expected: the texture is opaque so that
    // the colour can be seen.
    const ColorRGBA32 expected = ConvertColorToRGBA32(1.0f, 0.5f, 0.0f, 1.0f);
    // Ten samples on 3 x 4 pixels leave pixels 10 and 11 over. They must be cleared, alpha
    // included, and not show leftover memory.
    for (int i = 0; i < 12; ++i)
    {
        const uint8_t* p = pixels + i * 4;
        if (i < 10)
        {
            EXPECT_EQ(expected.r, p[0]);
            EXPECT_EQ(expected.g, p[1]);
            EXPECT_EQ(255, p[3]);
        }
        else
        {
            EXPECT_EQ(0u, static_cast<unsigned>(p[0] | p[1] | p[2] | p[3])) << i;
        }
    }
    // The count alone is not enough: without sample data no texture is made, whatever the count
    // says.
    EXPECT_EQ(nullptr,
              CreateGIDebugTexture(kGIDebugTextureInputLighting, nullptr, nullptr, 0, 0, nullptr, 10));
}

TEST_F(GIDebugTexturesTest, AlbedoAndAtlasTexturesCopyTheirSources)
{
    DebugSystem system;
    Texture2D* albedo =
        Keep(CreateGIDebugTexture(kGIDebugTextureAlbedo, &system.data, nullptr, 0, 0, nullptr, 0));
    ASSERT_NE(nullptr, albedo);
    EXPECT_STREQ("Orvex GI textype:1 (3x2)", albedo->GetName());
    EXPECT_EQ(0, std::memcmp(system.albedo.data(), albedo->GetPixelData()->GetImageData(0, 0),
                             system.albedo.size()));
    // No emission data: nothing is made for it.
    EXPECT_EQ(nullptr,
              CreateGIDebugTexture(kGIDebugTextureEmission, &system.data, nullptr, 0, 0, nullptr, 0));
    EXPECT_EQ(nullptr, CreateGIDebugTexture(kGIDebugTextureNone, &system.data, nullptr, 0, 0, nullptr, 0));

    Texture2D* atlas = Keep(CreateGISystemTexture(8, 8, kTexFormatRGBA32, 2, "atlas"));
    ASSERT_NE(nullptr, atlas);
    uint8_t* atlasPixels = atlas->GetPixelData()->GetImageData(0, 0);
    // Fills all four bytes of a texel with its index, 0 to 63, so a copied byte tells which atlas
    // texel it came from.
    for (int i = 0; i < 8 * 8 * 4; ++i)
        atlasPixels[i] = static_cast<uint8_t>(i / 4);
    Texture2D* rect =
        Keep(CreateGIDebugTexture(kGIDebugTextureAtlas0, &system.data, atlas, 4, 5, nullptr, 0));
    ASSERT_NE(nullptr, rect);
    EXPECT_STREQ("Orvex GI textype:3 (2x2)", rect->GetName());
    // The same 2 that was passed when the atlas was made; the input lighting texture, which has no
    // atlas behind it, has 0.
    EXPECT_EQ(2, rect->GetUsageMode());
    const uint8_t* copied = rect->GetPixelData()->GetImageData(0, 0);
    // The rectangle starts at column 4, row 5 of the atlas, which is 8 texels wide. For x = 1, y =
    // 1 the source index is 6 * 8 + 5 = 53, and it lands in texel 3 of the copy, at byte 12.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ((5 + y) * 8 + 4 + x, copied[(y * 2 + x) * 4]) << x << "," << y;
    EXPECT_EQ(nullptr, CreateGIDebugTexture(kGIDebugTextureAtlas1, &system.data, nullptr, 0, 0, nullptr, 0));
}
} // namespace
