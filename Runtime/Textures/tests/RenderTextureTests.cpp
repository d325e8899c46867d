// Render textures: creation checks and the sizes, samples and formats they
// settle on, the description setters, activation with the surface owner map,
// release, memory counting, the vertical UV flip and the serialized form.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Textures/tests/RenderTextureTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/ObjectTransferBytes.h"

namespace
{
// Takes render textures through their life on a recording device: describe, create, activate,
// release, and load from stored bytes. Results are read from the texture's getters, from the
// device's call list and last setup, and from captured log messages. Order matters throughout: the
// description can change only before Create, capabilities must be set before the call that depends
// on them, and ClearCalls or a fresh LogCapture separates the step under test from its
// preparation. Two parameterized suites cover refused creations and sample counts, while the byte
// helpers plant stored values that the setters would refuse.
std::vector<uint8_t> WriteBytes(Object& object)
{
    return WriteObjectTransfer(object);
}

void ReadBytes(Object& object, const std::vector<uint8_t>& bytes)
{
    ReadObjectTransfer(object, bytes);
}

// Byte offsets after the name: width, height, anti-aliasing, depth format,
// colour format, three bools and padding, then the sampler settings.
constexpr size_t kAntiAliasingField = 8;
// Four 4-byte fields come before it: width at 0, height at 4, anti-aliasing at 8 and depth format
// at 12.
constexpr size_t kColorFormatField = 16;

// Skips 4 bytes plus the name's characters rounded up to a multiple of 4: a five-letter name gives
// 4 + 8 = 12, an empty one 4. The cast is unchecked, so the object must be a NamedObject.
size_t DescriptionOffset(const Object& object)
{
    const std::string name = static_cast<const NamedObject&>(object).GetName();
    return 4 + ((name.size() + 3) & ~size_t(3));
}

// Writes the texture, changes one stored 32-bit field and reads it back.
void PatchStoredInt(RenderTexture& texture, size_t field, int32_t value)
{
    // The offset depends on the length of the name, so the bytes and the name must come from the
    // same texture. Going through the bytes avoids the setter's value check.
    std::vector<uint8_t> bytes = WriteBytes(texture);
    std::memcpy(bytes.data() + DescriptionOffset(texture) + field, &value, 4);
    ReadBytes(texture, bytes);
}

// One refused creation. The name becomes part of the test's name, so it must be unique in the list
// and hold only letters, digits or underscores.
struct CreateFailure
{
    const char* name;
    int width;
    int height;
    int dimension;
    // May be empty; the case then runs on the fixture's capabilities as they are.
    std::function<void(GraphicsCaps&)> caps;
    const char* message;
};

class RenderTextureCreateFailure : public RenderTextureTest, public testing::WithParamInterface<CreateFailure>
{
};

TEST_P(RenderTextureCreateFailure, RefusesWithItsMessage)
{
    const CreateFailure& c = GetParam();
    GraphicsCaps& caps = GetGraphicsCaps();
    if (c.caps)
        c.caps(caps);
    RenderTexture& texture = Make(c.width, c.height);
    texture.SetDimension(c.dimension);
    // Capturing starts after the description is set, so only messages from Create are looked at.
    LogCapture log;
    EXPECT_FALSE(texture.Create());
    log.Expect(c.message);
    EXPECT_FALSE(texture.IsCreated());
    // The refusal must come before the device is asked for a color surface, so that a failed
    // Create leaves none behind.
    EXPECT_EQ(0, device.CountCalls("CreateRenderColorSurface"));
}

// Each case is built to reach its own check. The non-square cube turns cube map support on, so
// that the size is what fails, while the unsupported cube has a valid 128 x 128 size. 3000 is
// above the limit of 2048 and not a power of two, so it is refused instead of halved. 100 x 64
// fails only because the fixture's level for such sizes is lowered to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderTextureCreateFailure,
    testing::Values(
        CreateFailure{"ZeroWidth", 0, 64, 2, nullptr,
                      "RenderTexture.Create failed: width & height must be larger than 0"},
        CreateFailure{
            "CubeNotSquare", 128, 64, 4, [](GraphicsCaps& caps) { caps.cubemapRenderTextures = true; },
            "RenderTexture.Create failed: cube maps must be power of two and width must match height"},
        CreateFailure{"CubeUnsupported", 128, 128, 4, nullptr,
                      "RenderTexture.Create failed: cubemap not supported."},
        CreateFailure{"TooLargeNotPowerOfTwo", 3000, 3000, 2, nullptr,
                      "RenderTexture.Create failed: requested size is too large."},
        CreateFailure{"FormatUnsupported", 64, 64, 2,
                      [](GraphicsCaps& caps) { caps.renderTextureFormatSupport[0] = false; },
                      "RenderTexture.Create failed: format unsupported."},
        CreateFailure{"NonPowerOfTwoUnsupported", 100, 64, 2,
                      [](GraphicsCaps& caps) { caps.npotRenderTextureLevel = 0; },
                      "RenderTexture.Create failed: non-power-of-two sizes not supported."},
        CreateFailure{"VolumeUnsupported", 64, 64, 3, nullptr,
                      "RenderTexture.Create failed: volume texture not supported."}),
    [](const testing::TestParamInfo<CreateFailure>& info) { return std::string(info.param.name); });

TEST_F(RenderTextureTest, TooLargePowerOfTwoSizeIsHalvedUntilSupported)
{
    // 4096 is one halving above the fixture's limit of 2048. The texture's own width and height
    // change along with the surface, and the texel size follows the new width.
    RenderTexture& texture = Make(4096, 4096);
    ASSERT_TRUE(texture.Create());
    EXPECT_EQ(2048, texture.GetWidth());
    EXPECT_EQ(2048, texture.GetHeight());
    EXPECT_EQ(2048, texture.GetColorSurface()->width);
    EXPECT_FLOAT_EQ(1.0f / 2048.0f, texture.GetTexelSizeX());
}

TEST_F(RenderTextureTest, WithoutRenderTextureSupportCreateFailsQuietly)
{
    GetGraphicsCaps().renderTextures = false;
    RenderTexture& texture = Make();
    EXPECT_FALSE(texture.Create());
    EXPECT_FALSE(texture.IsCreated());
}

// One request and the sample count it should end with. In the mask, bit n allows n samples, so 1u
// << 4 allows four samples and nothing else.
struct SampleCase
{
    const char* name;
    int antiAliasing;
    int dimension;
    uint32_t mask;
    int expectedSamples;
};

class RenderTextureSamples : public RenderTextureTest, public testing::WithParamInterface<SampleCase>
{
};

TEST_P(RenderTextureSamples, SettleOnWhatTheMasksAllow)
{
    const SampleCase& c = GetParam();
    GraphicsCaps& caps = GetGraphicsCaps();
    // Both capabilities are on, so a lower count can come only from the mask, the dimension or the
    // requested number.
    caps.multisampledRenderTextures = true;
    caps.cubemapRenderTextures = true;
    // The mask goes to every format, so the result does not depend on which color format the
    // texture starts with.
    for (int format = 0; format < kRenderTextureFormatCount; ++format)
        caps.sampleCountMasks[SampleCountMaskIndex(format, false)] = c.mask;
    RenderTexture& texture = Make(128, 128);
    texture.SetDimension(c.dimension);
    // The setter takes only 1, 2, 4 and 8; stored data may hold others.
    if (c.antiAliasing == 3)
        PatchStoredInt(texture, kAntiAliasingField, 3);
    else
        texture.SetAntiAliasing(c.antiAliasing);
    // Confirms that the request really arrived in the texture, by setter or by stored bytes;
    // otherwise the sample count below would prove nothing.
    ASSERT_EQ(c.antiAliasing, texture.GetAntiAliasing());
    ASSERT_TRUE(texture.Create());
    EXPECT_EQ(c.expectedSamples, texture.GetColorSurface()->samples);
    EXPECT_EQ(c.expectedSamples, texture.GetDepthSurface()->samples);
}

// A request for 8 drops to the allowed 4. A request for 3 is not raised to 4 but ends at 1, even
// though bit 1 is not set in that mask. A cube map gets 1 although every bit is set, and an
// allowed 2 stays 2.
INSTANTIATE_TEST_SUITE_P(Cases, RenderTextureSamples,
                         testing::Values(SampleCase{"EightUnderMaskOfFour", 8, 2, 1u << 4, 4},
                                         SampleCase{"ThreeEndsAtOne", 3, 2, 1u << 4, 1},
                                         SampleCase{"CubeMapGetsOne", 4, 4, 0xFFFFFFFFu, 1},
                                         SampleCase{"AllowedCountKept", 2, 2, 0xFFFFFFFFu, 2}),
                         [](const testing::TestParamInfo<SampleCase>& info)
                         { return std::string(info.param.name); });

TEST_F(RenderTextureTest, MultisampledTextureGetsAResolveSurfaceThatIsResolvedWhenSwitchedAway)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.multisampledRenderTextures = true;
    RenderTexture& texture = Make(128, 128);
    texture.SetAntiAliasing(4);
    ASSERT_TRUE(texture.Create());
    ASSERT_NE(nullptr, texture.GetResolveSurface());
    EXPECT_EQ(1, texture.GetResolveSurface()->samples);
    // The texture ID belongs to the single-sample resolve surface, which is what gets sampled; the
    // four-sample color surface therefore carries ID 0.
    EXPECT_EQ(texture.GetTextureID(), texture.GetResolveSurface()->textureID);
    EXPECT_EQ(0, texture.GetColorSurface()->textureID);
    // The resolve surface is not an owner-map entry.
    EXPECT_EQ(nullptr, RenderTexture::FindBySurface(texture.GetResolveSurface()));

    // Activation alone must not resolve. The samples are merged when another target is bound,
    // because only then is drawing into this one finished.
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    EXPECT_EQ(0, device.CountCalls("ResolveColorSurface"));
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    EXPECT_EQ(1, device.CountCalls("ResolveColorSurface"));
}

TEST_F(RenderTextureTest, NativeDepthWithoutDepthBufferGetsSixteenBits)
{
    GetGraphicsCaps().nativeDepthTextures = true;
    RenderTexture& texture = Make(64, 64);
    texture.SetColorFormat(kRTFormatDepth);
    texture.SetDepthFormat(kDepthFormatNone);
    LogCapture log;
    ASSERT_TRUE(texture.Create());
    log.Expect(
        "RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. Changing to "
        "a 16 bit depth buffer.");
    // The repair changes the texture's own description and not just the surface. At 16 bits, depth
    // takes 2 bytes a texel, which gives the 64 * 64 * 2 = 8192 bytes checked below.
    EXPECT_EQ(kDepthFormat16, texture.GetDepthFormat());
    // With native depth the depth surface is the one that can be sampled, so it holds the texture
    // ID and the color surface has 0.
    EXPECT_EQ(texture.GetTextureID(), texture.GetDepthSurface()->textureID);
    EXPECT_EQ(0, texture.GetColorSurface()->textureID);
    // Native depth textures count no colour bytes.
    EXPECT_EQ(64 * 64 * 2, texture.GetRuntimeMemorySize());
}

TEST_F(RenderTextureTest, MipCountNeedsPowerOfTwoSizesAndOneSample)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.mipmappedRenderTextures = true;
    caps.multisampledRenderTextures = true;
    // A size of 128 has eight levels: 128, 64, 32, 16, 8, 4, 2 and 1. A size of 100 is not a power
    // of two, and two samples rule mips out, so both stay at one level.
    const struct
    {
        int size;
        int antiAliasing;
        int mipCount;
    } cases[] = {{100, 1, 1}, {128, 1, 8}, {128, 2, 1}};
    for (const auto& c : cases)
    {
        // A new texture for each row, since the setters refuse once Create has run.
        RenderTexture& texture = Make(c.size, c.size);
        texture.SetMipMap(true);
        texture.SetAntiAliasing(c.antiAliasing);
        ASSERT_TRUE(texture.Create());
        EXPECT_EQ(c.mipCount, texture.CountMipmaps()) << c.size << " x " << c.antiAliasing;
    }
}

TEST_F(RenderTextureTest, MemorySizeIsCountedWhileCreated)
{
    RenderTexture& texture = Make(256, 256);
    // 256 * 256 texels at 8 bytes each, color and depth together, make 524288. The size can be
    // asked for before creation, but it is not yet counted in the device's statistics.
    EXPECT_EQ(524288, texture.GetRuntimeMemorySize());
    // The statistics are compared with this starting value, so the test does not depend on what
    // the device counted earlier.
    const int64_t before = device.GetFrameStats().m_RenderTextureBytes;
    ASSERT_TRUE(texture.Create());
    EXPECT_EQ(524288, texture.GetCountedMemorySize());
    EXPECT_EQ(before + 524288, device.GetFrameStats().m_RenderTextureBytes);
    texture.Release();
    EXPECT_EQ(before, device.GetFrameStats().m_RenderTextureBytes);
    // The texture remembers the amount it added and clears it on release, which keeps a later
    // release from subtracting it again.
    EXPECT_EQ(0, texture.GetCountedMemorySize());
}

TEST_F(RenderTextureTest, SettersCheckTheirValuesAndRefuseOnceCreated)
{
    RenderTexture& texture = Make();
    {
        // Each capture has its own scope, so a message is matched with the one setter call that
        // should cause it.
        LogCapture log;
        texture.SetAntiAliasing(3);
        log.Expect("Invalid antiAliasing value (must be 1, 2, 4 or 8)");
    }
    EXPECT_EQ(1, texture.GetAntiAliasing());
    // The default is a request and not a format of its own: the texture stores the format that the
    // device names as its default.
    texture.SetColorFormat(kRTFormatDefault);
    EXPECT_EQ(device.GetDefaultRTFormat(), texture.GetColorFormat());
    {
        LogCapture log;
        texture.SetColorFormat(22);
        log.Expect("Invalid RenderTextureFormat!");
    }
    {
        LogCapture log;
        texture.SetDepthFormat(3);
        log.Expect("Invalid DepthBufferFormat!");
    }
    // The refused value 3 must leave the depth format untouched at 24 bits.
    EXPECT_EQ(kDepthFormat24, texture.GetDepthFormat());

    ASSERT_TRUE(texture.Create());
    // The new values, such as 4 samples or a width of 32, would be accepted before creation. The
    // refusals therefore come from the created state and not from the value checks above.
    const struct
    {
        std::function<void()> set;
        const char* message;
    } refusals[] = {
        {[&] { texture.SetAntiAliasing(4); },
         "Setting anti-aliasing of already created render texture is not supported!"},
        {[&] { texture.SetWidth(32); }, "Setting width of already created render texture is not supported!"},
        {[&] { texture.SetHeight(32); },
         "Setting height of already created render texture is not supported!"},
        {[&] { texture.SetDepthFormat(0); },
         "Setting depth format of already created render texture is not supported!"},
        {[&] { texture.SetColorFormat(1); },
         "Setting color format of already created render texture is not supported!"},
        {[&] { texture.SetDimension(4); },
         "Setting dimension of already created render texture is not supported!"},
        {[&] { texture.SetMipMap(true); },
         "Setting mipmap mode of already created render texture is not supported!"},
        {[&] { texture.SetGenerateMips(false); },
         "Setting mipmap generation of already created render texture is not supported!"},
        {[&] { texture.SetSRGBReadWrite(true); },
         "Setting sRGB mode of already created render texture is not supported!"},
    };
    for (const auto& refusal : refusals)
    {
        LogCapture log;
        refusal.set();
        log.Expect(refusal.message);
    }
    // Read once after all the refusals, to show that a refused setter logs its message without
    // changing the description.
    EXPECT_EQ(1, texture.GetAntiAliasing());
    EXPECT_EQ(256, texture.GetWidth());
    EXPECT_EQ(kDepthFormat24, texture.GetDepthFormat());
    EXPECT_EQ(kTexDim2D, texture.GetDimension());
}

TEST_F(RenderTextureTest, ManualMipGenerationWithDepthIsTurnedBackOn)
{
    GetGraphicsCaps().mipmappedRenderTextures = true;
    RenderTexture& texture = Make();
    // Mipmapping is on and the texture from Make has a 24-bit depth buffer, which is the
    // combination that manual generation cannot have. The setter logs this and puts generation
    // back to true.
    texture.SetMipMap(true);
    LogCapture log;
    texture.SetGenerateMips(false);
    log.Expect("Mipmapped RenderTextures with manual mip generation can't have depth buffer");
    EXPECT_TRUE(texture.GetGenerateMips());
}

TEST_F(RenderTextureTest, SetActiveBindsTheSurfacesAndGetActiveFindsTheOwner)
{
    RenderTexture& texture = Make(128, 64);
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    // Create was never called here; activation makes the surfaces on demand.
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    EXPECT_TRUE(texture.IsCreated());
    EXPECT_EQ(&texture, RenderTexture::GetActive());
    EXPECT_EQ(texture.GetColorSurface(), device.lastSetup.color[0]);
    EXPECT_EQ(texture.GetDepthSurface(), device.lastSetup.depth);
    EXPECT_EQ(1, device.lastSetup.colorCount);
    // Activation sets the viewport to the full target and turns projection inversion on. Both must
    // change back with the back buffer, or later drawing to the screen would be upside down and
    // cut to 128 x 64.
    EXPECT_EQ((RectInt{0, 0, 128, 64}), device.GetViewport());
    EXPECT_TRUE(device.GetInvertProjectionMatrix());

    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    EXPECT_EQ(BackColor(), device.lastSetup.color[0]);
    EXPECT_EQ((RectInt{0, 0, 640, 480}), device.GetViewport());
    EXPECT_FALSE(device.GetInvertProjectionMatrix());
}

TEST_F(RenderTextureTest, KeepViewportFlagLeavesTheViewport)
{
    RenderTexture& texture = Make(128, 64);
    // A rectangle that matches neither the texture nor the back buffer, so any reset of the
    // viewport would show.
    device.SetViewport(RectInt{1, 2, 3, 4});
    ASSERT_TRUE(RenderTexture::SetActive(&texture, 0, -1, kRTActivateKeepViewport));
    EXPECT_EQ((RectInt{1, 2, 3, 4}), device.GetViewport());
}

TEST_F(RenderTextureTest, PendingActionsReachTheSetupAndAreReset)
{
    RenderTexture& texture = Make(64, 64);
    ASSERT_TRUE(texture.Create());
    texture.GetColorSurface()->loadAction = 1;
    texture.GetColorSurface()->storeAction = 1;
    texture.GetDepthSurface()->loadAction = 1;
    texture.GetDepthSurface()->storeAction = 2;
    // The flag replaces the depth surface's pending load action 1 with 2, while its store action 2
    // and both color actions pass through unchanged.
    ASSERT_TRUE(RenderTexture::SetActive(&texture, 0, -1, kRTActivateDontLoadDepth));
    EXPECT_EQ(1, device.lastSetup.colorLoadAction[0]);
    EXPECT_EQ(1, device.lastSetup.colorStoreAction[0]);
    EXPECT_EQ(2, device.lastSetup.depthLoadAction);
    EXPECT_EQ(2, device.lastSetup.depthStoreAction);
    EXPECT_EQ(uint32_t(kRTSetupForceDepthLoad), device.lastSetup.flags);
    // All four actions are used up by this binding, including the depth load that the flag
    // overrode.
    EXPECT_EQ(0, texture.GetColorSurface()->loadAction);
    EXPECT_EQ(0, texture.GetColorSurface()->storeAction);
    EXPECT_EQ(0, texture.GetDepthSurface()->loadAction);
    EXPECT_EQ(0, texture.GetDepthSurface()->storeAction);
}

TEST_F(RenderTextureTest, ReleasingTheActiveTextureBindsTheBackBuffer)
{
    RenderTexture& texture = Make();
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    LogCapture log;
    // The surfaces go away while they are bound, so the back buffer has to take their place;
    // otherwise the device would keep pointing at destroyed surfaces.
    texture.Release();
    log.Expect("Releasing render texture that is set to be RenderTexture.active!");
    EXPECT_FALSE(texture.IsCreated());
    EXPECT_EQ(BackColor(), device.lastSetup.color[0]);
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
}

TEST_F(RenderTextureTest, ReleaseAllLeavesNothingCreatedAndSetActiveCreatesAgain)
{
    RenderTexture& first = Make();
    RenderTexture& second = Make(64, 64);
    // Make ran the after-load step, which puts the texture on this list.
    EXPECT_TRUE(RenderTextureList::Contains(&first));
    ASSERT_TRUE(first.Create());
    ASSERT_TRUE(RenderTexture::SetActive(&second));
    // The surfaces are released but the texture objects stay, so the same object can be activated
    // again below and gets new surfaces.
    RenderTexture::ReleaseAll();
    EXPECT_FALSE(first.IsCreated());
    EXPECT_FALSE(second.IsCreated());
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    ASSERT_TRUE(RenderTexture::SetActive(&second));
    EXPECT_TRUE(second.IsCreated());
    EXPECT_EQ(&second, RenderTexture::GetActive());
}

TEST_F(RenderTextureTest, VolumeTargetIsRefusedOnce)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // Both 3D capabilities are on, so the refusal comes from the activation rule and not from
    // missing support.
    caps.textures3D = true;
    caps.renderTextures3D = true;
    RenderTexture& texture = Make(32, 32);
    texture.SetDimension(kTexDim3D);
    texture.SetVolumeDepth(4);
    LogCapture log;
    EXPECT_FALSE(RenderTexture::SetActive(&texture));
    // The second call must fail like the first but stay silent: the count of 1 covers both calls.
    EXPECT_FALSE(RenderTexture::SetActive(&texture));
    log.Expect("3D RenderTexture cannot be set as active render target", 1);
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
}

TEST_F(RenderTextureTest, WithoutRenderTextureSupportSetActiveBindsTheBackBuffer)
{
    RenderTexture& texture = Make();
    GetGraphicsCaps().renderTextures = false;
    // Activation reports success although the texture has no surfaces, because the back buffer is
    // bound in its place.
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    EXPECT_FALSE(texture.IsCreated());
    EXPECT_EQ(BackColor(), device.lastSetup.color[0]);
}

TEST_F(RenderTextureTest, UVVerticalFlipChangesTheTexelHeightSign)
{
    RenderTexture& texture = Make(256, 256);
    EXPECT_FLOAT_EQ(1.0f / 256.0f, texture.GetTexelSizeY());
    Texture::SetUVVerticalFlip(&texture, false);
    // The sign depends on the argument and the capability together: false gives -1 / 256 while
    // uvStartsAtTop is off, and +1 / 256 once it is on.
    EXPECT_FLOAT_EQ(-1.0f / 256.0f, texture.GetTexelSizeY());
    Texture::SetUVVerticalFlip(&texture, true);
    EXPECT_FLOAT_EQ(1.0f / 256.0f, texture.GetTexelSizeY());

    // The capability is changed after the earlier checks; the next flip call has to read it again
    // for the sign to come out positive.
    GetGraphicsCaps().uvStartsAtTop = true;
    Texture::SetUVVerticalFlip(&texture, false);
    EXPECT_FLOAT_EQ(1.0f / 256.0f, texture.GetTexelSizeY());
}

TEST_F(RenderTextureTest, GrabPixelsClampsTheRectangle)
{
    RenderTexture& texture = Make(64, 32);
    // The request spans -10 to 190 across and -4 to 96 down, which covers the whole 64 x 32
    // texture. The clamped rectangle is therefore 0, 0, 64, 32. The texture is also created on
    // demand, as no Create came before.
    texture.GrabPixels(-10, -4, 200, 100);
    ASSERT_TRUE(texture.IsCreated());
    const RecordingGfxDevice::Call* grab = nullptr;
    for (const RecordingGfxDevice::Call& call : device.Calls())
    {
        if (call.name == "GrabIntoRenderTexture")
            grab = &call;
    }
    ASSERT_NE(nullptr, grab);
    EXPECT_EQ(0, grab->a);
    EXPECT_EQ(0, grab->b);
    EXPECT_EQ(64, grab->c);
    EXPECT_EQ(32, grab->d);
}

TEST_F(RenderTextureTest, DestroyingTheTextureReleasesItsSurfacesAndEntries)
{
    RenderTexture& texture = Make();
    ASSERT_TRUE(texture.Create());
    // Kept for the lookup after Release, when the texture no longer has this surface to give.
    RenderSurfaceBase* color = texture.GetColorSurface();
    EXPECT_EQ(&texture, RenderTexture::FindBySurface(color));
    EXPECT_EQ(&texture, TextureObjectMap::Find(texture.GetTextureID()));
    texture.Release();
    EXPECT_EQ(nullptr, RenderTexture::FindBySurface(color));
    // One call for the color surface and one for the depth surface.
    EXPECT_EQ(2, device.CountCalls("DestroyRenderSurface"));
}

// The transfer writes the description; a damaged file is brought back into
// range when the texture wakes.
TEST_F(RenderTextureTest, StoredFormatAndAntiAliasingOutOfRangeAreRepaired)
{
    RenderTexture& texture = Make(64, 64);
    std::vector<uint8_t> bytes = WriteBytes(texture);
    const size_t base = DescriptionOffset(texture);
    // Five 4-byte fields, 4 bytes for the three bools with their padding, and 16 bytes of sampler
    // settings. A change of the stored layout fails here first, before the fixed offsets could
    // overwrite the wrong field.
    ASSERT_EQ(base + 20 + 4 + 16, bytes.size());
    const int32_t antiAliasing = 1000;
    const int32_t colorFormat = 99;
    std::memcpy(bytes.data() + base + kAntiAliasingField, &antiAliasing, 4);
    std::memcpy(bytes.data() + base + kColorFormatField, &colorFormat, 4);

    RenderTexture& loaded = Make();
    ReadBytes(loaded, bytes);
    // This texture started at 256 x 256, so 64 shows that the stored description was read.
    EXPECT_EQ(64, loaded.GetWidth());
    {
        LogCapture log;
        // The repair belongs to the after-load step and not to reading, so the message is expected
        // from this call.
        loaded.AwakeAfterLoad(0);
        log.Expect("invalid color format 99");
    }
    // 1000 is brought down to 8, the highest count the setter takes. The unknown format 99 cannot
    // be clamped to anything meaningful and becomes ARGB32.
    EXPECT_EQ(8, loaded.GetAntiAliasing());
    EXPECT_EQ(kRTFormatARGB32, loaded.GetColorFormat());
    EXPECT_TRUE(loaded.Create());
}
namespace
{
// A screen of fixed size, so that a camera's viewport in pixels can be worked out by hand. The
// test gives it the 640 x 480 of the fixture's back buffer.
class FixedScreen : public ScreenManager
{
public:
    FixedScreen(int width, int height) : m_Width(width), m_Height(height) {}
    int GetWidth() const override { return m_Width; }
    int GetHeight() const override { return m_Height; }

private:
    int m_Width;
    int m_Height;
};
} // namespace

TEST_F(RenderTextureTest, CamerasHearOfReleasedSurfacesAndGiveTheBackBufferViewport)
{
    SetScreenManager(new FixedScreen(640, 480));
    GameObject& object = CreateGameObject("Camera", "Transform", "Camera", nullptr);
    // Index 1 because the components follow the order of the names above: Transform is 0 and
    // Camera is 1. The cast is unchecked, so changing that list means changing this index.
    Camera& camera = *static_cast<Camera*>(&object.GetComponentAtIndex(1));
    CameraRenderRegistry& registry = GetCameraRenderRegistry();

    RenderTexture& texture = Make(64, 64);
    ASSERT_TRUE(texture.Create());
    camera.SetTargetTexture(&texture);
    EXPECT_EQ(texture.GetColorSurface(), camera.GetColorSurface());
    {
        LogCapture log;
        // The camera still refers to the texture, so the release has to detach it; the camera then
        // falls back to the back buffer's color surface.
        texture.Release();
        log.Expect("Releasing render texture that is set as Camera.targetTexture!");
    }
    EXPECT_EQ(nullptr, camera.GetTargetTexture());
    EXPECT_EQ(BackColor(), camera.GetColorSurface());

    registry.SetCurrentCamera(&camera);
    // Half of 640 x 480, starting at the middle, gives the pixel rectangle 320, 240, 320, 240.
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 0.5f, 0.5f));
    camera.SetIsRendering(true);
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    EXPECT_EQ((RectInt{320, 240, 320, 240}), device.GetViewport());
    // The camera is still the current one, but its rectangle counts only while it is rendering;
    // after this the back buffer gets its full viewport.
    camera.SetIsRendering(false);
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    EXPECT_EQ((RectInt{0, 0, 640, 480}), device.GetViewport());

    // Destroying the object must also clear the registry's current camera, which would otherwise
    // point at a destroyed component. The screen manager is taken away only after that.
    DestroyObjectImmediate(&object, 0);
    EXPECT_EQ(nullptr, registry.GetCurrentCamera());
    SetScreenManager(nullptr);
}

TEST_F(RenderTextureTest, DiscardContentsReachesTheChosenSurfaces)
{
    RenderTexture& texture = Make(64, 64);
    // Before creation there are no surfaces, so nothing reaches the device.
    texture.DiscardContents(true, true);
    EXPECT_EQ(0, device.CountCalls("DiscardContents"));
    ASSERT_TRUE(texture.Create());
    texture.DiscardContents(true, false);
    // The counts add up because the list is never cleared here: 1 for color alone, 3 after color
    // and depth, and 5 after both back buffer surfaces.
    EXPECT_EQ(1, device.CountCalls("DiscardContents"));
    texture.DiscardContents(true, true);
    EXPECT_EQ(3, device.CountCalls("DiscardContents"));
    EXPECT_NE(nullptr, texture.GetColorSurface());
    RenderTexture::DiscardBackBufferContents(true, true);
    EXPECT_EQ(5, device.CountCalls("DiscardContents"));
}

TEST_F(RenderTextureTest, OpenGLESPointFiltersFormatsItCannotFilter)
{
    // Without this, Create would refuse the half-float format before any filter mode could be
    // checked.
    GetGraphicsCaps().renderTextureFormatSupport[kRTFormatARGBHalf] = true;
    // The requested mode 1 falls to 0 only on OpenGL ES without half-float filtering. Metal keeps
    // 1 with the same flag off, since the flag concerns OpenGL ES alone.
    const struct
    {
        int renderer;
        bool halfFilter;
        int filterMode;
    } cases[] = {
        {kGfxRendererOpenGLES3x, false, 0}, {kGfxRendererOpenGLES3x, true, 1}, {kGfxRendererMetal, false, 1}};
    for (const auto& c : cases)
    {
        // Renderer and filtering flag are set before the texture is made, so the whole path up to
        // Create sees the values of this row.
        device.SetRenderer(c.renderer);
        GetGraphicsCaps().gles.halfRenderTargetFiltering = c.halfFilter;
        RenderTexture& texture = Make(64, 64);
        texture.SetColorFormat(kRTFormatARGBHalf);
        texture.SetFilterMode(1);
        ASSERT_TRUE(texture.Create());
        EXPECT_EQ(c.filterMode, texture.GetFilterMode()) << c.renderer << " " << c.halfFilter;
    }
}

// Settings applied again unchanged reach the device once; a changed value,
// surfaces made again and a texture without surfaces reach it every time.
TEST_F(RenderTextureTest, UnchangedSettingsAreHandedToTheDeviceOnce)
{
    RenderTexture& texture = Make(64, 64);
    texture.ApplySettings();
    texture.ApplySettings();
    // Without surfaces nothing is remembered as applied, so both calls go through.
    EXPECT_EQ(2, device.CountCalls("SetTextureParams"));

    ASSERT_TRUE(texture.Create());
    // Create hands the settings over itself. That call is cleared away here, and the two calls
    // after it find nothing changed.
    device.ClearCalls();
    texture.ApplySettings();
    texture.ApplySettings();
    EXPECT_EQ(0, device.CountCalls("SetTextureParams"));

    // The settings are changed in place with no setter involved, so ApplySettings has to notice
    // the difference by comparing with what it last handed over.
    texture.GetSettings().m_MipBias = 0.5f;
    texture.ApplySettings();
    texture.ApplySettings();
    EXPECT_EQ(1, device.CountCalls("SetTextureParams"));

    texture.Release();
    ASSERT_TRUE(texture.Create());
    // The count goes from 1 to 2 although the settings are the same: the new surfaces have not
    // received them, so Release or Create must drop what was remembered.
    EXPECT_EQ(2, device.CountCalls("SetTextureParams"));
    texture.ApplySettings();
    EXPECT_EQ(2, device.CountCalls("SetTextureParams"));
}
} // namespace
