// Scripts' textures and render textures over their native bindings.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Zembla/Heap.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Files/WWW/WWW.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/Textures/Texture2D/ScreenReadAllowed.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Textures/Texture3D/Texture3D.h"
#include "Testing/LogCapture.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/RenderTexture.h"
#include "managed/OrvexEngine/Texture2D.h"
#include "managed/OrvexEngine/Texture3D.h"
#include "managed/OrvexEngine/WWW.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"

using OrvexEngine::Color;
using OrvexEngine::Color32;
using ManagedFormat = OrvexEngine::TextureFormat;
using zembla::Array;
using zembla::Ref;

namespace
{
// The quotes are empty because the tests give their textures no name.
const char kNotReadable[] =
    "Texture '' is not readable, the texture memory can not be accessed from scripts. You can "
    "make the texture readable in the Texture Import Settings.";
const char kInvalidParameters[] = "Failed to create texture because of invalid parameters.";

// Follows a managed object to the native one behind it. The cast is unchecked, so T has to fit the
// real class. The result is null once the native object has been destroyed.
template <class T> T* Native(zembla::Object* handle)
{
    return static_cast<T*>(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(handle)));
}

// Callers pass the base texture class, so the search has to take in derived classes for the count
// to mean anything.
size_t CountObjectsOfClass(int classID)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfClassID(classID, objects, false);
    return objects.size();
}

// Textures on a recording device; every texture a test makes is destroyed after it.
class TextureBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Remembered for the tear-down; null when no device was set.
        m_PreviousDevice = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        m_Device = std::make_unique<RecordingGfxDevice>(kGfxRendererUnsupported);
        SetGfxDevice(m_Device.get());
        RenderTexture::InitializeSurfaceMap();
        GraphicsCaps& caps = GetGraphicsCaps();
        // The capabilities are global. The defaults go first, so that they do not overwrite the
        // values set after them.
        caps.SetDefaults();
        caps.renderTextures = true;
        caps.maxRenderTextureSize = 2048;
        caps.npotRenderTextureLevel = 2;
        caps.renderTextureFormatSupport[kRTFormatARGB32] = true;
        caps.renderTextureFormatSupport[kRTFormatDepth] = true;
    }

    // Textures are destroyed while the recording device is still current; only then are the
    // previous device and the default capabilities put back.
    void TearDown() override
    {
        // The list holds IDs and not pointers, because a test may have destroyed its texture
        // already. The lookup then finds nothing and the entry is skipped.
        for (int32_t instanceID : m_Created)
            if (::Object* object = GetInstanceIDMap()->Find(instanceID))
                DestroyObjectImmediate(object, 0);
        if (m_MadeBuiltinTextures)
        {
            // Taken away as the shutdown does, so that a later test (or this
            // one again) starts without them and can make them once more.
            dynamic_array<::Object*> textures(kMemTempAlloc);
            // This takes all live textures, not just the built-in ones, which is why it runs only
            // for a test that has set the flag.
            FindObjectsOfClassID(::Texture::kClassID, textures, false);
            for (::Object* texture : textures)
                DestroyObjectImmediate(texture, 0);
            // Without this the built-in texture pointers would still name destroyed objects, and
            // the white texture test would fail its opening null check on a second run.
            ForgetBuiltinTextures();
        }
        // Done before the fixture's members are freed, so that the global device does not outlive
        // its owner.
        SetGfxDevice(m_PreviousDevice);
        GetGraphicsCaps().SetDefaults();
    }

    // Creates a managed texture and notes its ID for the tear-down. The ID is recorded after the
    // constructor has returned, so one that raises leaves no entry. Textures that come from
    // elsewhere have to be added to the list by hand.
    template <class T, class... Args> Ref<T> Make(Args... args)
    {
        Ref<T> handle = zembla::New<T>(args...);
        m_Created.push_back(handle->GetInstanceID());
        return handle;
    }

    // Owns the device; the global setter is given only the raw pointer.
    std::unique_ptr<RecordingGfxDevice> m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    std::vector<int32_t> m_Created;
    bool m_MadeBuiltinTextures = false;
};
} // namespace

// Compares the short constructor, which fills in format, mipmaps and colour space, with the long
// one, which names them, and then follows the sampler settings down to the native object.
TEST_F(TextureBindingTest, CreationTakesTheDefaultsAndTheColourSpace)
{
    Ref<OrvexEngine::Texture2D> texture = Make<OrvexEngine::Texture2D>(8, 4);
    ::Texture2D* native = Native<::Texture2D>(texture.Get());
    ASSERT_NE(nullptr, native);
    EXPECT_EQ(native->GetInstanceID(), texture->GetInstanceID());
    EXPECT_EQ(kTexFormatARGB32, native->GetTextureFormat());
    EXPECT_TRUE(native->HasMipMap());
    EXPECT_EQ(1, native->GetStoredColorSpace()) << "not linear: sRGB data";
    EXPECT_EQ(8, texture->get_width());
    EXPECT_EQ(4, texture->get_height());
    // Texel size is one over the dimension: 1/8 is 0.125 and 1/4 is 0.25. The unequal sides would
    // show a swap of the two.
    EXPECT_FLOAT_EQ(0.125f, texture->get_texelSize().x);
    EXPECT_FLOAT_EQ(0.25f, texture->get_texelSize().y);

    // The last argument asks for linear data, which turns the stored colour space from 1 to 0; the
    // one before it switches mipmaps off.
    Ref<OrvexEngine::Texture2D> linear =
        Make<OrvexEngine::Texture2D>(4, 4, ManagedFormat::RGB24, false, true);
    ::Texture2D* linearNative = Native<::Texture2D>(linear.Get());
    EXPECT_EQ(kTexFormatRGB24, linearNative->GetTextureFormat());
    EXPECT_FALSE(linearNative->HasMipMap());
    EXPECT_EQ(0, linearNative->GetStoredColorSpace());

    linear->set_filterMode(OrvexEngine::FilterMode::Point);
    linear->set_wrapMode(OrvexEngine::TextureWrapMode::Clamp);
    linear->set_anisoLevel(3);
    // The script enums must arrive as the core's own numbers, Point as 0 and Clamp as 1.
    EXPECT_EQ(0, linearNative->GetFilterMode());
    EXPECT_EQ(1, linearNative->GetWrapMode());
    EXPECT_EQ(3, linearNative->GetAnisoLevel());

    // The width of this kind of texture can be read but not set: the setter raises and the size
    // stays as it was.
    auto [name, message] = OrvexEngine::testing::RaisedException([&] { texture->set_width(3); });
    EXPECT_EQ("System.Exception", name);
    EXPECT_EQ(8, texture->get_width());
}

// A refusal shows in three ways: the core logs the exact reason, the script gets one general
// exception, and the number of textures is the same as before, so nothing half-made stays behind.
TEST_F(TextureBindingTest, RefusedParametersRaiseAndLeaveNoObject)
{
    struct Case
    {
        const char* logged;
        std::function<void()> create;
    };
    // A negative width, a height beyond the limit, an unknown format number, a side of 3 that is
    // no power of two, and a block-compressed format that volume textures do not take.
    const Case cases[] = {
        {"Texture has out of range width / height", [] { zembla::New<OrvexEngine::Texture2D>(-1, 4); }},
        {"Texture has out of range width / height", [] { zembla::New<OrvexEngine::Texture2D>(4, 20000); }},
        {"TextureFormat is invalid!",
         [] { zembla::New<OrvexEngine::Texture2D>(4, 4, static_cast<ManagedFormat>(999), false); }},
        {"Texture3D has non-power of two size",
         [] { zembla::New<OrvexEngine::Texture3D>(3, 4, 4, ManagedFormat::ARGB32, false); }},
        {"Invalid texture format for Texture3D",
         [] { zembla::New<OrvexEngine::Texture3D>(4, 4, 4, ManagedFormat::DXT1, false); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.logged);
        // Counted afresh for each case, so textures that already exist do not matter.
        const size_t textures = CountObjectsOfClass(::Texture::kClassID);
        LogCapture capture;
        capture.Expect(c.logged);
        auto [name, message] = OrvexEngine::testing::RaisedException(c.create);
        EXPECT_EQ("OrvexEngine.OrvexException", name);
        EXPECT_EQ(kInvalidParameters, message);
        EXPECT_EQ(textures, CountObjectsOfClass(::Texture::kClassID));
    }
}

TEST_F(TextureBindingTest, GetPixels32CountsTheLevelWithTheFormatsSmallestSize)
{
    struct Case
    {
        int width, height;
        ManagedFormat format;
        int level;
        int32_t count;
    };
    // Sides halve and round down, but not below 1: 5 x 3 becomes 2 x 1 and then 1 x 1, which gives
    // 15, 2 and 1 pixels. Level 3 of 16 x 16 would be 2 x 2, but DXT1 stores blocks of 4 x 4,
    // hence 16.
    const Case cases[] = {
        {5, 3, ManagedFormat::ARGB32, 0, 15},
        {5, 3, ManagedFormat::ARGB32, 1, 2},
        {5, 3, ManagedFormat::RGBA32, 2, 1},
        {16, 16, ManagedFormat::DXT1, 3, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        Ref<OrvexEngine::Texture2D> texture = Make<OrvexEngine::Texture2D>(c.width, c.height, c.format, true);
        Ref<Array<Color32>> pixels = texture->GetPixels32(c.level);
        ASSERT_FALSE(pixels.IsNull());
        EXPECT_EQ(c.count, pixels->Length());
    }

    // Without mipmaps only level 0 exists, so asking for level 1 is logged and gives null. The
    // upper number in the message is the count of levels, which is itself already out of range.
    Ref<OrvexEngine::Texture2D> texture = Make<OrvexEngine::Texture2D>(4, 4, ManagedFormat::ARGB32, false);
    LogCapture capture;
    capture.Expect("GetPixels32 failed: invalid miplevel, must be between 0 and 1");
    EXPECT_TRUE(texture->GetPixels32(1).IsNull());
}

TEST_F(TextureBindingTest, SetPixels32ReplacesALevelAndRefusesABadLevel)
{
    Ref<OrvexEngine::Texture2D> texture = Make<OrvexEngine::Texture2D>(2, 2, ManagedFormat::ARGB32, true);
    Ref<Array<Color32>> colors = Array<Color32>::New(4);
    // Red runs 0, 10, 20, 30, so element 3 can be told from the others by its 30.
    for (int32_t i = 0; i < 4; ++i)
        colors->Data()[i] = Color32(uint8_t(10 * i), 20, 30, 255);
    texture->SetPixels32(colors);
    Ref<Array<Color32>> read = texture->GetPixels32();
    ASSERT_EQ(4, read->Length());
    EXPECT_EQ(30, read->Data()[3].r);
    EXPECT_EQ(255, read->Data()[3].a);

    Ref<Array<Color32>> other = Array<Color32>::New(4);
    // A 2 x 2 texture has levels 0 and 1, so these lie just outside at either end. Both are
    // refused with a message and no exception. Had the new array been written to level 0, the red
    // of 30 would be gone.
    for (int level : {-1, 2})
    {
        LogCapture capture;
        capture.Expect("SetPixels32 failed: invalid miplevel, must be between 0 and 2");
        texture->SetPixels32(other, level);
    }
    EXPECT_EQ(30, texture->GetPixels32()->Data()[3].r) << "nothing changed";

    texture->SetPixel(0, 0, Color(1.0f, 0.0f, 0.0f, 1.0f));
    // A bilinear sample at the corner may blend in neighbouring pixels, so its red is only checked
    // to be above zero.
    const Color sample = texture->GetPixelBilinear(0.0f, 0.0f);
    EXPECT_GT(sample.r, 0.0f);
}

TEST_F(TextureBindingTest, GetPixelsOfALevelAsksForItsSize)
{
    Ref<OrvexEngine::Texture2D> texture = Make<OrvexEngine::Texture2D>(4, 4);
    EXPECT_EQ(16, texture->GetPixels()->Length());
    // Level 1 is 2 x 2, which makes 4 elements; the caller gives no size, so it has to be derived
    // from the level.
    EXPECT_EQ(4, texture->GetPixels(1)->Length());
    {
        // Level 3 is past the chain of a 4 x 4 texture: the core refuses the 1 x 1 block asked for.
        LogCapture capture;
        capture.Expect("Invalid mip level");
        // Unlike GetPixels32, which gives null for a bad level, this still returns an array of the
        // size asked for.
        EXPECT_EQ(1, texture->GetPixels(3)->Length());
    }
    // The arguments are x, y, block width, block height and level, so 3 times 2 gives 6 elements.
    EXPECT_EQ(6, texture->GetPixels(1, 1, 3, 2, 0)->Length());
}

TEST_F(TextureBindingTest, PixelAccessOfAnUnreadableTextureRaises)
{
    Ref<OrvexEngine::Texture2D> texture = Make<OrvexEngine::Texture2D>(4, 4);
    // Switched off after creation on an otherwise valid texture, so this flag is the only ground
    // for refusal.
    Native<::Texture2D>(texture.Get())->SetIsReadable(false);
    // Reads, writes, resizing, uploading and encoding must all raise the same exception. The array
    // of 16 colours fits the texture, so its length cannot be what is refused.
    const std::vector<std::function<void()>> calls = {
        [&] { texture->GetPixels32(); },
        [&] { texture->GetPixels(); },
        [&] { texture->SetPixels32(Array<Color32>::New(16)); },
        [&] { texture->SetPixel(0, 0, Color(0, 0, 0, 0)); },
        [&] { texture->GetPixelBilinear(0.5f, 0.5f); },
        [&] { texture->Apply(); },
        [&] { texture->Resize(8, 8); },
        [&] { texture->EncodeToPNG(); },
        [&] { texture->ReadPixels(OrvexEngine::Rect(0, 0, 1, 1), 0, 0); },
    };
    for (const auto& call : calls)
    {
        auto [name, message] = OrvexEngine::testing::RaisedException(call);
        EXPECT_EQ("OrvexEngine.OrvexException", name);
        EXPECT_EQ(kNotReadable, message);
    }
}

TEST_F(TextureBindingTest, ReadPixelsIsRefusedWhileTheScreenMayNotBeRead)
{
    Ref<OrvexEngine::Texture2D> texture = Make<OrvexEngine::Texture2D>(4, 4);
    // The permission is global. It is given back straight after the call and before the checks, so
    // a failed check cannot leave it off for later tests.
    SetScreenReadAllowed(false);
    auto [name, message] = OrvexEngine::testing::RaisedException(
        [&] { texture->ReadPixels(OrvexEngine::Rect(0, 0, 2, 2), 0, 0); });
    SetScreenReadAllowed(true);
    EXPECT_EQ("System.Security.SecurityException", name);
    EXPECT_EQ("Reading from the screen is not allowed when you have used a downloaded texture without proper "
              "crossdomain.xml authorization",
              message);
}

TEST_F(TextureBindingTest, LoadImageOfOtherBytesGivesThePlaceholder)
{
    Ref<OrvexEngine::Texture2D> texture = Make<OrvexEngine::Texture2D>(2, 2);
    // Five plain letters are no image. LoadImage still answers true and the texture turns into an
    // 8 x 8 placeholder, so the return value does not tell a caller whether the bytes were
    // decoded.
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(5);
    for (int32_t i = 0; i < 5; ++i)
        bytes->Data()[i] = uint8_t('a' + i);
    EXPECT_TRUE(texture->LoadImage(bytes));
    EXPECT_EQ(8, texture->get_width());
    EXPECT_EQ(8, texture->get_height());
    EXPECT_EQ(64, texture->GetPixels32()->Length());
}

TEST_F(TextureBindingTest, EncodedPNGLoadsBackAndMarkNonReadableDropsTheCopy)
{
    // Unequal sides that are not both powers of two show that the size survives the round trip
    // without being swapped or rounded.
    Ref<OrvexEngine::Texture2D> source = Make<OrvexEngine::Texture2D>(3, 2, ManagedFormat::ARGB32, false);
    Ref<Array<Color32>> colors = Array<Color32>::New(6);
    // Red rises in steps of 40, so the last pixel holds 200. PNG is lossless, so it can be
    // compared exactly after loading.
    for (int32_t i = 0; i < 6; ++i)
        colors->Data()[i] = Color32(uint8_t(40 * i), 7, 9, 255);
    source->SetPixels32(colors);
    Ref<Array<uint8_t>> png = source->EncodeToPNG();
    ASSERT_FALSE(png.IsNull());
    ASSERT_GT(png->Length(), 8);
    // 0x89 is the first byte of the eight-byte PNG signature, which is also why the length must be
    // above 8.
    EXPECT_EQ(0x89, png->Data()[0]);

    // Starts at 1 x 1, so the later size of 3 x 2 can only come from the image.
    Ref<OrvexEngine::Texture2D> copy = Make<OrvexEngine::Texture2D>(1, 1);
    EXPECT_TRUE(copy->LoadImage(png));
    EXPECT_EQ(3, copy->get_width());
    Ref<Array<Color32>> read = copy->GetPixels32();
    ASSERT_EQ(6, read->Length());
    EXPECT_EQ(200, read->Data()[5].r);

    // The second argument gives up the readable copy of the pixels. It comes last because the
    // pixels could not be read after it.
    EXPECT_TRUE(copy->LoadImage(png, true));
    EXPECT_FALSE(Native<::Texture2D>(copy.Get())->IsReadable());
}

TEST_F(TextureBindingTest, ResizeKeepsFormatAndMipmaps)
{
    // RGB24 without mipmaps differs from the constructor's defaults in both respects, so a resize
    // that fell back on those would be noticed.
    Ref<OrvexEngine::Texture2D> texture = Make<OrvexEngine::Texture2D>(4, 4, ManagedFormat::RGB24, false);
    EXPECT_TRUE(texture->Resize(16, 8));
    ::Texture2D* native = Native<::Texture2D>(texture.Get());
    EXPECT_EQ(16, native->GetDataWidth());
    EXPECT_EQ(8, native->GetDataHeight());
    EXPECT_EQ(kTexFormatRGB24, native->GetTextureFormat());
    EXPECT_FALSE(native->HasMipMap());
}

TEST_F(TextureBindingTest, Texture3DTakesItsPixels)
{
    Ref<OrvexEngine::Texture3D> texture = Make<OrvexEngine::Texture3D>(2, 2, 2, ManagedFormat::RGBA32, false);
    ::Texture3D* native = Native<::Texture3D>(texture.Get());
    ASSERT_NE(nullptr, native);
    EXPECT_EQ(2, texture->get_width());
    Ref<Array<Color>> colors = Array<Color>::New(8);
    for (int32_t i = 0; i < 8; ++i)
        colors->Data()[i] = Color(1.0f, 0.0f, 0.0f, 1.0f);
    texture->SetPixels(colors);
    texture->Apply();
    // Looks at the last of the 8 voxels, number 7: at 4 bytes each its red is byte 28 and its
    // green byte 29. The float 1.0 has become 255.
    EXPECT_EQ(255, native->GetPixelBuffer()[4 * 7]);
    EXPECT_EQ(0, native->GetPixelBuffer()[4 * 7 + 1]);
}

TEST_F(TextureBindingTest, RenderTextureDescriptionAndDepthKinds)
{
    Ref<OrvexEngine::RenderTexture> texture = Make<OrvexEngine::RenderTexture>(64, 32, 24);
    ::RenderTexture* native = Native<::RenderTexture>(texture.Get());
    ASSERT_NE(nullptr, native);
    EXPECT_TRUE(native->IsCreatedFromScript());
    EXPECT_EQ(64, texture->get_width());
    EXPECT_EQ(32, texture->get_height());
    EXPECT_EQ(GetGfxDevice().GetDefaultRTFormat(), static_cast<int>(texture->get_format()))
        << "the device's default";
    EXPECT_FALSE(native->GetSRGBReadWrite()) << "no linear colour space without player settings";
    EXPECT_FALSE(native->IsCreated()) << "surfaces are made when first used";

    // In these cases 24 and 32 bits give kind 2, the values from 1 to 16 give kind 1, and zero or
    // a negative number gives no depth at all.
    const std::pair<int32_t, int> depths[] = {{24, 2}, {32, 2}, {16, 1}, {8, 1}, {1, 1}, {0, 0}, {-3, 0}};
    for (auto [bits, format] : depths)
    {
        texture->set_depth(bits);
        EXPECT_EQ(format, native->GetDepthFormat()) << bits;
    }
    // Size and format are changed while no surfaces exist yet, as the check of IsCreated above
    // shows.
    texture->set_width(128);
    texture->set_format(OrvexEngine::RenderTextureFormat::ARGBHalf);
    EXPECT_EQ(128, native->GetWidth());
    EXPECT_EQ(kRTFormatARGBHalf, native->GetColorFormat());
}

TEST_F(TextureBindingTest, ColorBufferOfALiveAndADestroyedRenderTexture)
{
    Ref<OrvexEngine::RenderTexture> texture =
        Make<OrvexEngine::RenderTexture>(16, 16, 16, OrvexEngine::RenderTextureFormat::ARGB32);
    ::RenderTexture* native = Native<::RenderTexture>(texture.Get());
    // Asking for the buffer makes the surfaces, so the native surface pointers below may be
    // compared only after this call.
    const OrvexEngine::RenderBuffer color = texture->get_colorBuffer();
    EXPECT_EQ(native->GetInstanceID(), color.m_RenderTextureInstanceID);
    EXPECT_TRUE(native->IsCreated());
    EXPECT_EQ(static_cast<void*>(native->GetColorSurface()), color.m_BufferPtr);
    EXPECT_EQ(static_cast<void*>(native->GetDepthSurface()), texture->get_depthBuffer().m_BufferPtr);

    OrvexEngine::RenderTexture::set_active(texture.Get());
    EXPECT_EQ(native, ::RenderTexture::GetActive());
    // Deselected before it is destroyed, since destroying the active texture logs a message.
    OrvexEngine::RenderTexture::set_active(nullptr);
    EXPECT_EQ(nullptr, ::RenderTexture::GetActive());

    DestroyObjectImmediate(native, 0);
    // The managed object outlives the native texture. Its buffers are then empty, with ID 0 and a
    // null pointer, and no exception is raised.
    const OrvexEngine::RenderBuffer gone = texture->get_colorBuffer();
    EXPECT_EQ(0, gone.m_RenderTextureInstanceID);
    EXPECT_EQ(nullptr, gone.m_BufferPtr);
    EXPECT_EQ(nullptr, texture->get_depthBuffer().m_BufferPtr);
}

TEST_F(TextureBindingTest, TemporaryTexturesComeFromAndGoBackToThePool)
{
    using OrvexEngine::RenderTextureFormat;
    using OrvexEngine::RenderTextureReadWrite;
    // The pool is made here and cleaned up at the end of the test. It destroys its own textures,
    // so they are not put on the fixture's list.
    InitializeRenderBufferManager();
    RenderBufferManager& pool = GetRenderBufferManager();

    Ref<OrvexEngine::RenderTexture> shortForm = OrvexEngine::RenderTexture::GetTemporary(256, 256);
    ::RenderTexture* native = Native<::RenderTexture>(shortForm.Get());
    ASSERT_NE(nullptr, native);
    EXPECT_EQ(256, native->GetWidth());
    EXPECT_EQ(kDepthFormatNone, native->GetDepthFormat());
    EXPECT_EQ(GetGfxDevice().GetDefaultRTFormat(), native->GetColorFormat());
    EXPECT_FALSE(native->IsCreated()) << "surfaces come when first used";
    EXPECT_EQ(1u, pool.GetInUseCount());

    OrvexEngine::RenderTexture::ReleaseTemporary(shortForm);
    EXPECT_EQ(1u, pool.GetFreeCount());
    // The same request with its arguments written out. Getting the same native texture back shows
    // that the short form fills in just these values; a differing kind would have raised the
    // created count to 2.
    Ref<OrvexEngine::RenderTexture> longForm = OrvexEngine::RenderTexture::GetTemporary(
        256, 256, 0, RenderTextureFormat::Default, RenderTextureReadWrite::Default, 1);
    EXPECT_EQ(native, Native<::RenderTexture>(longForm.Get())) << "the same kind is reused";
    EXPECT_EQ(shortForm.Get(), longForm.Get()) << "one wrapper per texture";
    EXPECT_EQ(1, pool.GetCreatedCount());

    const std::pair<int32_t, int> depths[] = {
        {24, kDepthFormat24}, {32, kDepthFormat24}, {16, kDepthFormat16}, {8, kDepthFormat16}};
    // Each texture is released before the next request, so the loop leaves nothing in use.
    for (auto [bits, format] : depths)
    {
        Ref<OrvexEngine::RenderTexture> deep = OrvexEngine::RenderTexture::GetTemporary(32, 32, bits);
        EXPECT_EQ(format, Native<::RenderTexture>(deep.Get())->GetDepthFormat()) << bits;
        OrvexEngine::RenderTexture::ReleaseTemporary(deep);
    }
    // A 3 as the last argument is refused, where the long form above passed 1.
    EXPECT_TRUE(OrvexEngine::RenderTexture::GetTemporary(32, 32, 0, RenderTextureFormat::ARGB32,
                                                         RenderTextureReadWrite::Default, 3)
                    .IsNull())
        << "a refused request gives null";

    // A texture from a constructor does not belong to the pool: handing it back is logged and
    // otherwise ignored. Null is ignored without a message.
    Ref<OrvexEngine::RenderTexture> own = Make<OrvexEngine::RenderTexture>(16, 16, 0);
    {
        LogCapture capture;
        capture.Expect("Attempting to release RenderTexture that were not gotten as a temp buffer");
        OrvexEngine::RenderTexture::ReleaseTemporary(own);
    }
    OrvexEngine::RenderTexture::ReleaseTemporary(nullptr);
    // The one still in use is longForm, which has not been released.
    EXPECT_EQ(1u, pool.GetInUseCount()) << "neither changed the pool";
    CleanupRenderBufferManager();
    EXPECT_EQ(nullptr, Native<::RenderTexture>(longForm.Get())) << "the pool destroys its textures";
}

// Goes through the three kinds of argument: a live texture selects its own surfaces, while null
// and a texture whose native object is gone both select the back buffer.
TEST_F(TextureBindingTest, SetRenderTargetSelectsTheTexturesBuffersOrTheBackBuffer)
{
    Ref<OrvexEngine::RenderTexture> texture =
        Make<OrvexEngine::RenderTexture>(16, 16, 24, OrvexEngine::RenderTextureFormat::ARGB32);
    ::RenderTexture* native = Native<::RenderTexture>(texture.Get());
    OrvexEngine::Graphics::SetRenderTarget(texture);
    EXPECT_EQ(native, ::RenderTexture::GetActive());
    EXPECT_TRUE(native->IsCreated()) << "reading the buffers made the surfaces";
    EXPECT_EQ(native->GetColorSurface(), GetGfxDevice().GetActiveRenderColorSurface(0));
    EXPECT_EQ(native->GetDepthSurface(), GetGfxDevice().GetActiveRenderDepthSurface());

    OrvexEngine::Graphics::SetRenderTarget(nullptr);
    EXPECT_EQ(nullptr, ::RenderTexture::GetActive());
    EXPECT_EQ(GetGfxDevice().GetBackBufferColorSurface(), GetGfxDevice().GetActiveRenderColorSurface(0));

    // Selected once more so that the native texture is destroyed while active, which logs the
    // message and must not leave a dangling active texture.
    OrvexEngine::Graphics::SetRenderTarget(texture);
    {
        LogCapture capture;
        capture.Expect("Releasing render texture that is set to be RenderTexture.active!");
        DestroyObjectImmediate(native, 0);
    }
    // The managed reference is not null here, only its native object is gone, so a plain null
    // check on the reference would not be enough.
    OrvexEngine::Graphics::SetRenderTarget(texture);
    EXPECT_EQ(nullptr, ::RenderTexture::GetActive()) << "a destroyed texture selects the back buffer";
    EXPECT_EQ(GetGfxDevice().GetBackBufferColorSurface(), GetGfxDevice().GetActiveRenderColorSurface(0));
}

TEST_F(TextureBindingTest, WhiteTextureIsTheCoresBuiltinOne)
{
    // The engine keeps its built-in textures until the texture class's
    // cleanup; the tear-down takes these away again.
    ASSERT_EQ(nullptr, GetBuiltinWhiteTexture()) << "no test leaves the built-in textures behind";
    // Set before the textures are made, so that the tear-down removes them even when an assertion
    // below ends the test early.
    m_MadeBuiltinTextures = true;
    InitBuiltinTextures();
    ::Texture2D* white = GetBuiltinWhiteTexture();
    ASSERT_NE(nullptr, white);
    Ref<OrvexEngine::Texture2D> handle = OrvexEngine::Texture2D::get_whiteTexture();
    ASSERT_FALSE(handle.IsNull());
    EXPECT_EQ(white, Native<::Texture2D>(handle.Get()));
    EXPECT_EQ(4, handle->get_width());
    EXPECT_EQ(handle.Get(), OrvexEngine::Texture2D::get_whiteTexture().Get()) << "one wrapper per texture";
    EXPECT_FLOAT_EQ(1.0f, handle->GetPixelBilinear(0.5f, 0.5f).g);
}

namespace
{
// A finished or running download of fixed bytes, of a kind and security answer a test chooses.
class FixedTextureDownload : public ::WWW
{
public:
    // Takes over the body and keeps the answers fixed: nothing changes after construction, so a
    // running download stays running however often it is asked.
    FixedTextureDownload(int32_t type, int32_t security, std::vector<uint8_t> body, bool done)
        : ::WWW(false, 0, 0, 0), m_Type(type), m_Security(security), m_Body(std::move(body)), m_Done(done)
    {
    }

    const uint8_t* GetData() override { return m_Body.data(); }
    // Gives the whole body even while running, so the done flag and not a lack of bytes marks a
    // download as unfinished.
    const uint8_t* GetPartialData() override { return GetData(); }
    size_t GetSize() override { return m_Body.size(); }
    size_t GetPartialSize() override { return m_Body.size(); }
    double GetETA() override { return 0.0; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override {}
    float GetProgress() override { return m_Done ? 1.0f : 0.5f; }
    float GetUploadProgress() override { return 1.0f; }
    const char* GetUrl() override { return "http://127.0.0.1/image.png"; }
    bool HasDownloadFinished() override { return m_Done; }
    void WaitUntilDone() override {}
    // The tests pass 1 for allowed and 0 or 2 for refused.
    int32_t HasCrossDomainPolicy() override { return m_Security; }
    // The tests pass 1 for a download that can give a texture and 2 for a cached one, which
    // cannot.
    int32_t GetKind() override { return m_Type; }
    bool IsDownloadingDone() override { return m_Done; }

private:
    int32_t m_Type;
    int32_t m_Security;
    std::vector<uint8_t> m_Body;
    bool m_Done;
};
} // namespace

// Follows two permissions through a download: the texture's own, and the global one for reading
// the screen. A refused texture takes both away, since once drawn its pixels could be read back
// from the screen.
TEST_F(TextureBindingTest, DownloadedTexturesWithoutASecurityAnswerMayNotBeReadBack)
{
    Ref<OrvexEngine::Texture2D> source = Make<OrvexEngine::Texture2D>(3, 2, ManagedFormat::RGBA32, false);
    Ref<Array<uint8_t>> png = source->EncodeToPNG();
    ASSERT_FALSE(png.IsNull());
    // Copied out of the managed array, so the bytes no longer depend on it.
    const std::vector<uint8_t> image(png->Data(), png->Data() + png->Length());
    const std::vector<uint8_t> text{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};

    struct Case
    {
        const char* name;
        int32_t security;
        bool done;
        bool isImage;
        bool markNonReadable;
        int width;              // 8: the loader's placeholder
        bool readAllowed;       // the texture's own permission afterwards
        bool screenReadAllowed; // the global one afterwards
    };
    // Once the download has finished, an answer other than 1 takes both permissions away, whether
    // or not the bytes are an image. Making the texture non-readable affects neither. A running
    // download gives the 8-wide placeholder and takes nothing away, even with an answer of 0.
    const Case cases[] = {
        {"allowed image", 1, true, true, false, 3, true, true},
        {"allowed image made non-readable", 1, true, true, true, 3, true, true},
        {"refused image", 0, true, true, false, 3, false, false},
        {"refused other bytes", 2, true, false, false, 8, false, false},
        {"refused while running", 0, false, true, false, 8, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A refused case switches the global permission off, and the next case would otherwise
        // start with it off.
        SetScreenReadAllowed(true);
        Ref<OrvexEngine::WWW> request = zembla::New<OrvexEngine::WWW>();
        // The prepared download is put straight into the request, so no network is involved.
        request->m_Ptr = new FixedTextureDownload(1, c.security, c.isImage ? image : text, c.done);
        Ref<OrvexEngine::Texture2D> texture = request->GetTexture(c.markNonReadable);
        // The request is destroyed before the checks, so they also show that the texture does not
        // depend on it.
        request->DestroyWWW(false);
        ASSERT_FALSE(texture.IsNull());
        // This texture did not come through Make, so it is noted by hand for the tear-down.
        m_Created.push_back(texture->GetInstanceID());
        ::Texture2D* native = Native<::Texture2D>(texture.Get());
        ASSERT_NE(nullptr, native);
        EXPECT_EQ(c.width, texture->get_width());
        EXPECT_EQ(!c.markNonReadable, native->IsReadable());
        EXPECT_EQ(c.readAllowed, native->GetReadAllowed());
        EXPECT_EQ(c.screenReadAllowed, IsScreenReadAllowed());
        // The source texture was not downloaded, yet its ReadPixels is refused: the global
        // permission concerns the screen, whichever texture the pixels would go to.
        if (!c.screenReadAllowed)
        {
            auto [name, message] = OrvexEngine::testing::RaisedException(
                [&] { source->ReadPixels(OrvexEngine::Rect(0, 0, 2, 2), 0, 0); });
            EXPECT_EQ("System.Security.SecurityException", name);
        }
    }
    // The last refused case left its mark on the global state, or would if the cases were
    // reordered, so it is put back here.
    SetScreenReadAllowed(true);

    // The readable property keeps the pixels.
    Ref<OrvexEngine::WWW> request = zembla::New<OrvexEngine::WWW>();
    request->m_Ptr = new FixedTextureDownload(1, 1, image, true);
    Ref<OrvexEngine::Texture2D> readable = request->get_texture();
    m_Created.push_back(readable->GetInstanceID());
    EXPECT_EQ(6, readable->GetPixels32()->Length());

    // A cached download hands no texture; a disposed request raises.
    Ref<OrvexEngine::WWW> cached = zembla::New<OrvexEngine::WWW>();
    // The bytes and the security answer are the same as in the request above; only the kind is
    // different, so that is what is refused.
    cached->m_Ptr = new FixedTextureDownload(2, 1, image, true);
    {
        LogCapture capture;
        capture.Expect("WWWCached data can only be accessed using the assetBundle property!");
        EXPECT_TRUE(cached->GetTexture(false).IsNull());
    }
    cached->DestroyWWW(false);
    request->DestroyWWW(false);
    // The same request gave a texture a moment ago; after DestroyWWW it raises with a message of
    // its own.
    auto [name, message] = OrvexEngine::testing::RaisedException([&] { request->GetTexture(false); });
    EXPECT_EQ("System.NullReferenceException", name);
    EXPECT_EQ("WWW class has already been disposed.", message);
    // Neither the cached nor the disposed request may switch the global permission off.
    EXPECT_TRUE(IsScreenReadAllowed());
}

namespace
{
// Leaves freed pointer-free arrays of these lengths full of ones, for the
// next arrays of the same sizes to reuse.
template <class E> __attribute__((noinline)) void DropFilledArrays(std::initializer_list<int32_t> lengths)
{
    // Many rounds leave many blocks of each size for later allocations to come upon. No reference
    // is kept, and as the function is not inlined, its frame is gone by the time the caller
    // collects.
    for (int i = 0; i < 64; ++i)
        for (int32_t length : lengths)
        {
            Ref<Array<E>> array = Array<E>::NewUninitialized(length);
            // A float with all bits set is NaN, which equals no number, so a leftover element
            // cannot pass for a correct one.
            std::memset(static_cast<void*>(array->Data()), 0xFF, sizeof(E) * static_cast<size_t>(length));
        }
}
} // namespace

// Reading methods may fill arrays that were not cleared first. To show that no old contents get
// through, memory of matching sizes is filled with a pattern, freed and then likely to be reused
// by the reads below.
TEST_F(TextureBindingTest, FullReadsOnReusedMemoryHoldOnlyWhatTheCoreWrote)
{
    Ref<OrvexEngine::Texture2D> texture = Make<OrvexEngine::Texture2D>(4, 4, ManagedFormat::RGBA32, true);
    Ref<Array<Color32>> colors = Array<Color32>::New(16);
    for (int32_t i = 0; i < 16; ++i)
        colors->Data()[i] = Color32(uint8_t(i * 15), uint8_t(255 - i), 0, uint8_t(i));
    texture->SetPixels32(colors);
    // The core's own encoding is the reference. It is made before any memory is filled, and its
    // length decides which size of byte array to leave behind.
    dynamic_array<uint8_t> expectedPNG(kMemTempAlloc);
    ASSERT_TRUE(Native<::Texture2D>(texture.Get())->EncodeToPNG(expectedPNG));
    const int32_t pngLength = static_cast<int32_t>(expectedPNG.size());

    // Of these lengths, 16 matches the whole level, 6 the block and 1 the refused read.
    DropFilledArrays<Color>({1, 4, 6, 16});
    DropFilledArrays<uint8_t>({pngLength});
    // Frees the filled arrays; until then their blocks could not be reused.
    zembla::CollectGarbage();

    Ref<Array<Color>> all = texture->GetPixels();
    ASSERT_EQ(16, all->Length());
    for (int32_t i = 0; i < 16; ++i)
    {
        // Bytes come back divided by 255, so pixel 1 with red 15 gives about 0.059.
        EXPECT_FLOAT_EQ(i * 15 / 255.0f, all->Data()[i].r) << i;
        EXPECT_FLOAT_EQ(0.0f, all->Data()[i].b) << i;
        EXPECT_FLOAT_EQ(i / 255.0f, all->Data()[i].a) << i;
    }
    Ref<Array<Color>> block = texture->GetPixels(1, 1, 3, 2, 0);
    ASSERT_EQ(6, block->Length());
    // The block starts at column 1 of row 1. In rows of 4 its first pixel is 1 * 4 + 1 = 5 and its
    // last, at column 3 of row 2, is 2 * 4 + 3 = 11.
    EXPECT_FLOAT_EQ(5 * 15 / 255.0f, block->Data()[0].r);
    EXPECT_FLOAT_EQ(11 * 15 / 255.0f, block->Data()[5].r);
    {
        // A read the core refuses gives zeroed elements, whatever the memory
        // held (enough reads to come upon the blocks freed above).
        constexpr int kReads = 256;
        LogCapture capture;
        capture.Expect("Invalid mip level", kReads);
        for (int i = 0; i < kReads; ++i)
        {
            Ref<Array<Color>> refused = texture->GetPixels(3);
            ASSERT_EQ(1, refused->Length());
            const Color& c = refused->Data()[0];
            // NaN is not equal to zero, so the pattern left in any of the four channels ends the
            // test here.
            ASSERT_TRUE(c.r == 0.0f && c.g == 0.0f && c.b == 0.0f && c.a == 0.0f) << "read " << i;
        }
    }
    Ref<Array<uint8_t>> png = texture->EncodeToPNG();
    // The length is checked first, because the comparison below reads as many bytes as the
    // reference has.
    ASSERT_EQ(pngLength, png->Length());
    EXPECT_EQ(0, std::memcmp(png->Data(), expectedPNG.data(), expectedPNG.size()));
}
