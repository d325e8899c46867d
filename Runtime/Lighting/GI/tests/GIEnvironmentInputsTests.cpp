/*
 * Checks what goes into the GI environment: the scaled and linearised ambient colours, the hash
 * that tells whether the environment has changed, and the float buffer filled from read-back faces
 * or from ambient colours. The tests edit one settings object and one skybox material shared
 * through the fixture and compare results before and after. The buffer holds six faces one after
 * the other, with four floats per texel. Nothing is drawn here; read-back images are built by
 * hand.
 */
#include "Runtime/Lighting/GI/GIEnvironmentInputs.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Lighting/Light/Light.h"
#include "Runtime/Lighting/Light/RenderSettings.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Textures/Formats/TextureFormat.h"
#include "Runtime/Textures/Image/Image.h"

namespace
{
FastPropertyName Name(const char* text)
{
    FastPropertyName name;
    name.Init(text);
    return name;
}

class GIEnvironmentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Settings = static_cast<RenderSettings*>(
            ProduceObject(RenderSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        // Gives the fields their default values. Some expectations below rest on these, such as
        // 0.114 for the equator and 0.047 for the ground.
        m_Settings->Reset();
        m_Skybox = static_cast<Material*>(
            ProduceObject(Material::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    }
    void TearDown() override
    {
        DestroyObjectImmediate(m_Skybox, 0);
        DestroyObjectImmediate(m_Settings, 0);
    }
    // Mode and material are set together, as the skybox hash needs both. The material is referred
    // to by its instance ID, so it has to be a registered object.
    void UseSkybox()
    {
        m_Settings->m_AmbientMode = kAmbientSkybox;
        m_Settings->m_SkyboxMaterial = PPtr<Material>(m_Skybox->GetInstanceID());
    }
    // The colour space is passed in and not taken from the active one, so a test can compare both
    // within one run.
    Hash128 Hash(bool linear = false) const { return ComputeGIEnvironmentHash(*m_Settings, linear); }

    RenderSettings* m_Settings = nullptr;
    Material* m_Skybox = nullptr;
};

TEST_F(GIEnvironmentTest, AmbientColoursAreScaledByTheIntensityAndLinearisedAfterwards)
{
    m_Settings->m_AmbientSkyColor = ColorRGBAf(0.5f, 1.0f, 0.0f, 0.5f);
    m_Settings->m_AmbientGroundColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Settings->m_AmbientIntensity = 2.0f;
    const ColorRGBAf sky = GetGIAmbientSkyColor(*m_Settings);
    // Alpha is scaled along with the colour: 0.5 * 2 = 1 for red and for alpha.
    EXPECT_EQ(1.0f, sky.r);
    EXPECT_EQ(1.0f, sky.a);
    const ColorRGBAf linear = GetGIAmbientSkyColorLinear(*m_Settings);
    EXPECT_EQ(1.0f, linear.r);
    // Green is 1 * 2 = 2. Values above 1 are not clamped but follow a plain power of 2.2, which
    // gives about 4.59.
    EXPECT_FLOAT_EQ(std::pow(2.0f, 2.2f), linear.g);
    EXPECT_EQ(1.0f, linear.a);
    m_Settings->m_AmbientIntensity = 1.0f;
    EXPECT_EQ(1.0f, GetGIAmbientGroundColorLinear(*m_Settings).r);
    EXPECT_FLOAT_EQ(0.114f, GetGIAmbientEquatorColor(*m_Settings).r);
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.114f), GetGIAmbientEquatorColorLinear(*m_Settings).r);
}

TEST_F(GIEnvironmentTest, TheHashFollowsWhatTheCaptureDependsOn)
{
    // The all-zero hash stands for "no environment", which is why the cases below also check that
    // an ordinary hash is not zero.
    const Hash128 zero;
    const FastPropertyName exposure = Name("_GIExposure");
    const FastPropertyName tint = Name("_GITint");
    const FastPropertyName texture = Name("_GISkyTex");
    // "before" sets up the mode and any properties, "change" makes a single edit, and "changes"
    // tells whether that edit must show in the hash.
    struct Case
    {
        const char* what;
        std::function<void()> before;
        std::function<void()> change;
        bool changes;
    };
    // An input counts only in a mode that uses it: the ground colour matters for trilight but not
    // for flat, and the ambient sky colour not for a skybox. For a skybox texture the offset
    // counts, but replacing the texture itself does not.
    const Case cases[] = {
        {"trilight ground colour", [&] { m_Settings->m_AmbientMode = kAmbientTrilight; },
         [&] { m_Settings->m_AmbientGroundColor.g = 0.5f; }, true},
        {"trilight sky alpha only", [&] { m_Settings->m_AmbientMode = kAmbientTrilight; },
         [&] { m_Settings->m_AmbientSkyColor.a = 0.25f; }, true},
        {"flat ground colour", [&] { m_Settings->m_AmbientMode = kAmbientFlat; },
         [&] { m_Settings->m_AmbientGroundColor.g = 0.5f; }, false},
        {"skybox texture",
         [&]
         {
             UseSkybox();
             // The entry is created beforehand, so the later edit touches an existing property. If
             // the edit added it, the hash would change because of the new property and prove
             // nothing about the field.
             m_Skybox->GetSavedProperties().m_TexEnvs[texture] = OrvexTexEnv();
         },
         [&] { m_Skybox->GetSavedProperties().m_TexEnvs[texture].m_Texture = PPtr<Texture>(12345); }, false},
        {"skybox texture offset",
         [&]
         {
             UseSkybox();
             m_Skybox->GetSavedProperties().m_TexEnvs[texture] = OrvexTexEnv();
         },
         [&] { m_Skybox->GetSavedProperties().m_TexEnvs[texture].m_Offset.x = 0.5f; }, true},
        {"skybox float",
         [&]
         {
             UseSkybox();
             m_Skybox->GetSavedProperties().m_Floats[exposure] = 1.0f;
         },
         [&] { m_Skybox->GetSavedProperties().m_Floats[exposure] = 1.5f; }, true},
        {"skybox ambient colour (not used)", [&] { UseSkybox(); },
         [&] { m_Settings->m_AmbientSkyColor.r = 0.9f; }, false},
        {"skybox intensity", [&] { UseSkybox(); }, [&] { m_Settings->m_AmbientIntensity = 0.5f; }, true},
    };
    for (const Case& c : cases)
    {
        // Settings, properties and material reference are all cleared for each case, so no edit
        // carries over into the next one.
        m_Settings->Reset();
        m_Skybox->GetSavedProperties().Clear();
        m_Settings->m_SkyboxMaterial = PPtr<Material>();
        c.before();
        const Hash128 before = Hash();
        // Rules out a case that passes only because both hashes are zero.
        EXPECT_NE(zero, before) << c.what;
        c.change();
        EXPECT_EQ(c.changes, before != Hash()) << c.what;
    }

    // Intensity 0 is (0, 0) in every mode.
    for (int mode : {0, 1, 3})
    {
        m_Settings->Reset();
        m_Settings->m_AmbientMode = mode;
        m_Settings->m_AmbientIntensity = 0.0f;
        EXPECT_EQ(zero, Hash()) << mode;
    }
    m_Settings->m_AmbientIntensity = 1.0f;
    UseSkybox();
    // A negative intensity counts as no environment too, even with a skybox material in place.
    m_Settings->m_AmbientIntensity = -1.0f;
    EXPECT_EQ(zero, Hash());

    // The property order does not matter.
    m_Settings->Reset();
    UseSkybox();
    m_Skybox->GetSavedProperties().Clear();
    m_Skybox->GetSavedProperties().m_Floats[exposure] = 1.0f;
    m_Skybox->GetSavedProperties().m_Colors[tint] = ColorRGBAf(1, 0, 0, 1);
    const Hash128 ordered = ComputeGIMaterialHash(m_Skybox);
    // The second pass adds the same two properties in the opposite order, starting from an empty
    // sheet.
    m_Skybox->GetSavedProperties().Clear();
    m_Skybox->GetSavedProperties().m_Colors[tint] = ColorRGBAf(1, 0, 0, 1);
    m_Skybox->GetSavedProperties().m_Floats[exposure] = 1.0f;
    EXPECT_EQ(ordered, ComputeGIMaterialHash(m_Skybox));
    // A missing material is a valid input and hashes to zero.
    EXPECT_EQ(zero, ComputeGIMaterialHash(nullptr));
}

TEST_F(GIEnvironmentTest, FlatBlackHashesItsIntensityAndOnlyItIgnoresTheColourSpace)
{
    const Hash128 zero;
    m_Settings->m_AmbientMode = kAmbientFlat;
    m_Settings->m_AmbientSkyColor = ColorRGBAf(0, 0, 0, 1);
    const Hash128 black = Hash();
    EXPECT_NE(zero, black);
    // Black is 0 in both colour spaces, so linearising it changes nothing that goes into the hash.
    EXPECT_EQ(black, Hash(true));
    // Scaled black is still black, so the colour cannot reveal the new intensity; the hash differs
    // only if the intensity goes in by itself.
    m_Settings->m_AmbientIntensity = 2.0f;
    EXPECT_NE(black, Hash());
    // Every other mode sees the colour space.
    m_Settings->Reset();
    for (int mode : {1, 3})
    {
        m_Settings->m_AmbientMode = mode;
        EXPECT_NE(Hash(false), Hash(true)) << mode;
    }
    UseSkybox();
    EXPECT_NE(Hash(false), Hash(true));
}

TEST_F(GIEnvironmentTest, SunDirectionsRoundedToTheSameThousandthHashAlikeAndFarOnesSaturate)
{
    GameObject& object = CreateGameObject("GI Sun", "Transform", "Light", nullptr);
    Light* sun = static_cast<Light*>(object.FindComponentDerivedFrom(Light::kClassID));
    m_Settings->m_Sun = PPtr<Light>(sun->GetInstanceID());
    UseSkybox();
    const Hash128 straight = Hash();
    // A turn that moves a component by less than half a thousandth.
    object.GetTransform().SetLocalEulerAngles(Vector3f(0.0f, 0.0229f, 0.0f));
    // The sine of 0.0229 degrees is 0.0004, which rounds to 0 in thousandths, and the cosine
    // rounds to 1. No rounded component changes, so tiny turns of the sun do not alter the hash.
    EXPECT_EQ(straight, Hash());
    // At 30 degrees the sine is 0.5, or 500 thousandths, well past the rounding.
    object.GetTransform().SetLocalEulerAngles(Vector3f(0.0f, 30.0f, 0.0f));
    EXPECT_NE(straight, Hash());
    DestroyObjectImmediate(&object, 0);
}

TEST_F(GIEnvironmentTest, FacesConvertFromBothReadBackFormatsAndTrilightFillsByFace)
{
    constexpr int kRes = 2;
    std::vector<float> buffer(size_t(kRes) * kRes * 6 * 4, -1.0f);
    // ARGB bytes, rows padded by 4 bytes.
    uint8_t bytes[2 * 12] = {};
    for (int i = 0; i < 4; ++i)
    {
        // Two pixels take 8 bytes and the padding 4, so a row is 12 bytes long. Pixel 3 is in row
        // 1, column 1, at byte 12 + 4 = 16.
        uint8_t* pixel = bytes + (i / 2) * 12 + (i % 2) * 4;
        // The alpha byte must not reach the output, where alpha is expected to be 1.
        pixel[0] = 9;
        pixel[1] = 255;
        pixel[2] = 51;
        pixel[3] = uint8_t(i);
    }
    ConvertEnvironmentFace(buffer.data(), kRes, 0.5f, ImageReference(2, 2, 12, kTexFormatARGB32, bytes), 4);
    // Face 4 starts at float 4 * 2 * 2 * 4 = 64.
    const float* face4 = buffer.data() + 4 * kRes * kRes * 4;
    // At intensity 0.5 red is 255 / 255 * 0.5 = 0.5 and green 51 / 255 * 0.5 = 0.1, both before
    // linearising. The blue of pixel 3, at offset 14, comes out right only if the row padding is
    // skipped.
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.5f), face4[0]);
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.1f), face4[1]);
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.5f / 255.0f * 3.0f), face4[3 * 4 + 2]);
    EXPECT_EQ(1.0f, face4[3]);
    // Converting face 4 must leave face 0 alone.
    EXPECT_EQ(-1.0f, buffer[0]);

    float floats[4 * 4];
    for (int i = 0; i < 4; ++i)
    {
        // Alpha comes first here as well; a 7 taken for red would stand out clearly.
        floats[i * 4] = 7.0f;
        floats[i * 4 + 1] = 0.25f;
        floats[i * 4 + 2] = 1.0f;
        floats[i * 4 + 3] = 0.0f;
    }
    ConvertEnvironmentFace(buffer.data(), kRes, 2.0f, ImageReference(2, 2, 32, kTexFormatARGBFloat, floats),
                           0);
    // In linear colour space the float image holds linear values. They are first turned back to
    // gamma, so that the intensity is applied in the same space as for bytes, and then linearised.
    // In gamma space 0.25 * 2 = 0.5 is linearised directly.
    const bool linear = GetActiveColorSpace() == 1;
    EXPECT_FLOAT_EQ(GammaToLinearSpace(2.0f * (linear ? LinearToGammaSpace(0.25f) : 0.25f)), buffer[0]);
    EXPECT_FLOAT_EQ(std::pow(2.0f, 2.2f), buffer[1]);
    // Other formats, faces and short images change nothing.
    std::vector<float> copy = buffer;
    ConvertEnvironmentFace(buffer.data(), kRes, 1.0f, ImageReference(2, 2, 12, kTexFormatRGBA32, bytes), 1);
    // Valid faces are 0 to 5. Face 6 would begin at float 96, exactly the size of the buffer, so
    // writing it would run past the end.
    ConvertEnvironmentFace(buffer.data(), kRes, 1.0f, ImageReference(2, 2, 12, kTexFormatARGB32, bytes), 6);
    // The image is one row high where the face needs two; converting it would read beyond the
    // image.
    ConvertEnvironmentFace(buffer.data(), kRes, 1.0f, ImageReference(2, 1, 12, kTexFormatARGB32, bytes), 1);
    EXPECT_EQ(copy, buffer);

    m_Settings->m_AmbientMode = kAmbientTrilight;
    m_Settings->m_AmbientSkyColor = ColorRGBAf(1, 0, 0, 1);
    std::vector<float> environment(size_t(kGIEnvironmentResolution) * kGIEnvironmentResolution * 6 * 4);
    ASSERT_TRUE(FillGIEnvironmentFromAmbient(m_Settings, kGIEnvironmentResolution, environment.data()));
    const size_t faceFloats = size_t(kGIEnvironmentResolution) * kGIEnvironmentResolution * 4;
    for (size_t i = 0; i < faceFloats; i += 4)
    {
        // Face 2 is +Y and takes the sky colour; every texel is checked, not just the first.
        const float* up = environment.data() + 2 * faceFloats + i;
        ASSERT_EQ(1.0f, up[0]);
        ASSERT_EQ(0.0f, up[1]);
        ASSERT_EQ(0.0f, up[2]);
        ASSERT_EQ(1.0f, up[3]);
    }
    const float* down = environment.data() + 3 * faceFloats;
    // The colour passes through a byte on its way: 0.047 * 255 = 11.985 is rounded to 12.
    // Linearising 0.047 directly would give a slightly different value.
    EXPECT_FLOAT_EQ(GammaToLinearSpace(12.0f / 255.0f), down[0]); // 0.047 as a byte
    const float* side = environment.data() + 5 * faceFloats;
    EXPECT_FLOAT_EQ(GammaToLinearSpace(29.0f / 255.0f), side[0]); // 0.114 as a byte
    // Flat: the linear sky colour everywhere; a skybox material is not filled.
    m_Settings->m_AmbientMode = kAmbientFlat;
    ASSERT_TRUE(FillGIEnvironmentFromAmbient(m_Settings, kGIEnvironmentResolution, environment.data()));
    // The green of face 5 held the equator colour from the trilight fill. It is now 0 like that of
    // the red sky colour, so the flat fill has replaced the old content on the side faces too.
    EXPECT_EQ(0.0f, environment[5 * faceFloats + 1]);
    UseSkybox();
    // A false result tells the caller that the ambient colours cannot supply this environment and
    // that the sky has to be captured by drawing.
    EXPECT_FALSE(FillGIEnvironmentFromAmbient(m_Settings, kGIEnvironmentResolution, environment.data()));
    EXPECT_FALSE(FillGIEnvironmentFromAmbient(nullptr, kGIEnvironmentResolution, environment.data()));
}
} // namespace
