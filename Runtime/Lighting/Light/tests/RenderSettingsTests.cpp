// The scene's render settings: fog vectors and keywords, the ambient probe,
// consistency, the serialized form and its upgrades, when they apply.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GpuPrograms/BuiltinShaderParamNames.h"
#include "Runtime/Lighting/Light/ReflectionProbeManager.h"
#include "Runtime/Lighting/Light/RenderSettings.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Runtime/Gfx/Keywords/ShaderKeywords.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Testing/ObjectModel/ObjectTransferBytes.h"
#include "Testing/OldLayoutRead.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"

namespace
{
// A plain global, because the colour-space query is a function pointer and has nowhere else to
// read its answer from. A test changes it between calls to SetupFog.
int s_ColorSpace = kGammaColorSpace;
bool QueryColorSpace(int* out)
{
    *out = s_ColorSpace;
    return true;
}

// Gives each test its own registered settings object and a recording graphics device, so that what
// the settings write can be read back by name. The process-wide state the tests touch (keywords,
// manager slot, colour-space query) is put back in TearDown.
class RenderSettingsTest : public testing::Test
{
protected:
    // m_Scoped is given the address of m_Device, so m_Device has to stay declared before it: it is
    // then constructed first and destroyed last.
    RenderSettingsTest() : m_Scoped(&m_Device) {}
    void SetUp() override
    {
        // SetupFog changes the global keywords, so they are copied here and put back in TearDown.
        // Otherwise a fog keyword would carry over into the next test.
        m_Keywords = GlobalPassContext().keywords;
        m_Settings = static_cast<RenderSettings*>(
            ProduceObject(RenderSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        // The tests set only the fields they care about and rely on the defaults for the rest.
        m_Settings->Reset();
    }
    void TearDown() override
    {
        // Some tests put m_Settings in the slot. It is emptied before the object is destroyed, or
        // the slot would keep a pointer to a dead object.
        SetGameManagerInSlot(kRenderSettingsSlot, nullptr);
        DestroyObjectImmediate(m_Settings, 0);
        GlobalPassContext().keywords = m_Keywords;
        // Without this, later tests would go on reading s_ColorSpace as the last test left it.
        SetPlayerColorSpaceQuery(nullptr);
    }
    Vector4f Builtin(const char* name) const
    {
        // The check does not stop the test: an unknown name is reported as a failure, and the
        // vector at index 0 is returned.
        int index = 0;
        EXPECT_TRUE(GetBuiltinVectorParamIndex(name, &index)) << name;
        return m_Device.GetBuiltinParamValues().vectors[index];
    }
    bool FogKeyword(const char* name) const
    {
        return GlobalPassContext().keywords.IsEnabled(GetShaderKeywordIndex(name));
    }

    RecordingGfxDevice m_Device;
    ScopedGfxDevice m_Scoped;
    ShaderKeywordSet m_Keywords;
    RenderSettings* m_Settings = nullptr;
};

TEST_F(RenderSettingsTest, FogOffWritesTheNeutralVectorsAndNoKeyword)
{
    // Switched on beforehand, so the keyword check below shows that SetupFog clears a keyword left
    // from earlier and does not merely refrain from setting one.
    GlobalPassContext().keywords.Enable(GetShaderKeywordIndex("FOG_EXP"));
    m_Settings->m_Fog = false;
    m_Settings->SetupFog();
    EXPECT_FLOAT_EQ(10000.0f, Builtin("orvex_FogStart").w);
    EXPECT_FLOAT_EQ(20000.0f, Builtin("orvex_FogEnd").x);
    EXPECT_FLOAT_EQ(0.0f, Builtin("orvex_FogDensity").y);
    const Vector4f params = Builtin("orvex_FogParams");
    EXPECT_EQ(0.0f, params.x + params.y + params.z + params.w);
    EXPECT_FALSE(FogKeyword("FOG_LINEAR") || FogKeyword("FOG_EXP") || FogKeyword("FOG_EXP2"));
    EXPECT_EQ(0, RenderSettings::GetFogModeInEffect());
    EXPECT_EQ(0.0f, m_Settings->CalculateFogFactor(100.0f));
}

// The three modes run in turn on one settings object, so each turn also has to undo the keyword of
// the turn before. The checks after the loop depend on kFogExp2 being last.
TEST_F(RenderSettingsTest, FogParametersByMode)
{
    const struct
    {
        int mode;
        const char* keyword;
    } cases[] = {{kFogLinear, "FOG_LINEAR"}, {kFogExp, "FOG_EXP"}, {kFogExp2, "FOG_EXP2"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.keyword);
        m_Settings->m_Fog = true;
        m_Settings->m_FogMode = c.mode;
        m_Settings->m_FogDensity = 0.5f;
        // An equal start and end would leave a range of zero to divide by. CheckConsistency has to
        // pull them apart before SetupFog derives the linear parameters, so the order of the two
        // calls matters.
        m_Settings->m_LinearFogStart = 50.0f;
        m_Settings->m_LinearFogEnd = 50.0f;
        m_Settings->CheckConsistency();
        m_Settings->SetupFog();
        const Vector4f params = Builtin("orvex_FogParams");
        // Both density factors are written in every mode, linear included: a density of 0.5 gives
        // about 0.6006 and 0.7213.
        EXPECT_FLOAT_EQ(0.5f * 1.2011224f, params.x);
        EXPECT_FLOAT_EQ(0.5f * 1.442695f, params.y);
        if (c.mode == kFogLinear)
        {
            // z is -1 / (end - start), so -100 means that the two were separated by about 0.01.
            // The tolerances are needed because floats near 50 lie about 3.8e-6 apart, which is
            // noticeable against so small a gap and is magnified further in w, at about 5000.
            EXPECT_NEAR(-100.0f, params.z, 0.05f);
            EXPECT_NEAR(m_Settings->m_LinearFogEnd * 100.0f, params.w, 5.0f);
        }
        else
        {
            EXPECT_EQ(0.0f, params.z);
            EXPECT_EQ(0.0f, params.w);
        }
        EXPECT_TRUE(FogKeyword(c.keyword));
        EXPECT_EQ(c.mode, RenderSettings::GetFogModeInEffect());
    }
    EXPECT_FALSE(FogKeyword("FOG_LINEAR"));
    // Distance 2 times density 0.5 is 1, and its square is 1 as well, so the expected factor is 1
    // - 1/e, about 0.632. The factor is the share of fog: 0 means none, as in the fog-off test.
    EXPECT_FLOAT_EQ(1.0f - std::exp(-1.0f), m_Settings->CalculateFogFactor(2.0f));
}

TEST_F(RenderSettingsTest, FogColourIsLinearisedOnlyInLinearSpace)
{
    SetPlayerColorSpaceQuery(&QueryColorSpace);
    m_Settings->m_FogColor = ColorRGBA(0.5f, 0.25f, 0.75f, 0.5f);
    for (int space : {kGammaColorSpace, kLinearColorSpace})
    {
        // The space changes while the query stays installed, so SetupFog has to ask again on each
        // call and may not keep the first answer.
        s_ColorSpace = space;
        m_Settings->SetupFog();
        const Vector4f color = Builtin("orvex_FogColor");
        // Red and alpha both start at 0.5. In linear space red drops to about 0.214 while alpha
        // must remain 0.5, which shows that alpha is not converted.
        EXPECT_FLOAT_EQ(space == kLinearColorSpace ? GammaToLinearSpace(0.5f) : 0.5f, color.x) << space;
        EXPECT_FLOAT_EQ(0.5f, color.w);
    }
}

TEST_F(RenderSettingsTest, AmbientProbeByMode)
{
    m_Settings->m_AmbientMode = kAmbientSkybox;
    m_Settings->m_AmbientSkyColor = ColorRGBA(0.5f, 0.25f, 0.125f, 1.0f);
    m_Settings->m_AmbientIntensity = 1.0f;
    m_Settings->SetupAmbientProbe();
    const SphericalHarmonicsL2& probe = m_Settings->GetEffectiveAmbientProbe();
    // In this mode the probe is a constant: each channel's linearised sky colour goes into
    // coefficient 0, and the loop below requires the other coefficients to be exactly zero.
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.5f), probe.GetCoefficient(0, 0));
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.125f), probe.GetCoefficient(2, 0));
    for (int channel = 0; channel < 3; ++channel)
        for (int k = 1; k < SphericalHarmonicsL2::kCoeffCount; ++k)
            EXPECT_EQ(0.0f, probe.GetCoefficient(channel, k)) << channel << " " << k;

    // The custom mode takes the baked probe as it is.
    m_Settings->m_AmbientMode = kAmbientCustom;
    m_Settings->m_AmbientProbe.SetZero();
    // A single odd value in an otherwise zero probe would show up any scaling or colour conversion
    // on the way to the effective probe.
    m_Settings->m_AmbientProbe.sh[5] = 3.0f;
    m_Settings->SetupAmbientProbe();
    EXPECT_EQ(3.0f, m_Settings->GetEffectiveAmbientProbe().sh[5]);

    // Trilight: sky above, ground below the equator colour.
    m_Settings->m_AmbientMode = kAmbientTrilight;
    // Equator and ground are equal, while the sky colour is still the one set at the top of the
    // test (red 0.5). The vertical gradient therefore comes from the sky alone.
    m_Settings->m_AmbientEquatorColor = ColorRGBA(0.2f, 0.2f, 0.2f, 1.0f);
    m_Settings->m_AmbientGroundColor = ColorRGBA(0.2f, 0.2f, 0.2f, 1.0f);
    m_Settings->SetupAmbientProbe();
    const SphericalHarmonicsL2& trilight = m_Settings->GetEffectiveAmbientProbe();
    // The absolute values of the three first-order coefficients are summed, so the check does not
    // depend on which of them holds the vertical axis or on its sign.
    float linear = 0.0f;
    for (int k = 1; k <= 3; ++k)
        linear += std::fabs(trilight.GetCoefficient(0, k));
    EXPECT_GT(linear, 0.0f);
}

TEST_F(RenderSettingsTest, CheckConsistencyClamps)
{
    const struct
    {
        int bounces;
        int stored;
    } cases[] = {{0, 1}, {9, 5}, {3, 3}};
    // CheckConsistency overwrites the fields in place, so the out-of-range values are set again on
    // each turn. Bounces are held to 1 to 5: 0 becomes 1, 9 becomes 5 and 3 stays.
    for (const auto& c : cases)
    {
        m_Settings->m_ReflectionBounces = c.bounces;
        m_Settings->m_FogDensity = 2.0f;
        m_Settings->m_HaloStrength = -1.0f;
        m_Settings->m_DefaultReflectionResolution = 0;
        m_Settings->CheckConsistency();
        EXPECT_EQ(c.stored, m_Settings->m_ReflectionBounces);
        EXPECT_EQ(1.0f, m_Settings->m_FogDensity);
        EXPECT_EQ(0.0f, m_Settings->m_HaloStrength);
        EXPECT_EQ(2, m_Settings->m_DefaultReflectionResolution);
    }
}

TEST_F(RenderSettingsTest, WithoutTheBuiltinSpotCookieTheDefaultIsNull)
{
    // Emptied first, so an id other than 0 afterwards could only come from ApplyRenderSettings
    // filling in a default.
    m_Settings->m_SpotCookie = PPtr<Texture2D>();
    m_Settings->ApplyRenderSettings();
    EXPECT_EQ(0, m_Settings->m_SpotCookie.GetInstanceID());
    EXPECT_EQ(nullptr, m_Settings->GetDefaultSpotCookie());
}

TEST_F(RenderSettingsTest, ApplyingHandsTheDefaultReflectionToTheProbeManager)
{
    ReflectionProbeManager* probes = GetReflectionProbeManager();
    ASSERT_NE(nullptr, probes);
    // The ids 41 and 43 are arbitrary. The test creates no cubemaps, because only the id that
    // reaches the probe manager is compared.
    m_Settings->m_GeneratedSkyboxReflection = PPtr<Cubemap>(41);
    m_Settings->m_CustomReflection = PPtr<Cubemap>(43);
    m_Settings->m_ReflectionIntensity = 0.25f;
    m_Settings->ApplyRenderSettings();
    EXPECT_EQ(41, probes->GetDefaultReflectionInstanceID());
    EXPECT_EQ(0.25f, probes->GetDefaultReflectionIntensity());
    // Mode 1 selects the custom reflection. The first half ran with the mode that Reset left,
    // which selects the generated one.
    m_Settings->m_DefaultReflectionMode = 1;
    m_Settings->ApplyRenderSettings();
    EXPECT_EQ(43, probes->GetDefaultReflectionInstanceID());
    // The probe manager is shared and outlives the test, so the made-up id must not stay in it.
    probes->SetDefaultReflection(0, 1.0f);
}

TEST_F(RenderSettingsTest, SettingsApplyOnAwakeOnlyInTheirSlotWithModeZero)
{
    const int start = 0;
    int index = 0;
    ASSERT_TRUE(GetBuiltinVectorParamIndex("orvex_FogStart", &index));
    // Both conditions have to hold, so each of the failing rows breaks just one of them.
    const struct
    {
        bool inSlot;
        int mode;
        bool applied;
    } cases[] = {{true, 0, true}, {true, 1, false}, {false, 0, false}};
    for (const auto& c : cases)
    {
        // Zeroed before each case, since the 10000 written by the first case would otherwise look
        // like an application in the later ones.
        m_Device.GetBuiltinParamValues().vectors[index] = Vector4f(start, start, start, start);
        SetGameManagerInSlot(kRenderSettingsSlot, c.inSlot ? m_Settings : nullptr);
        m_Settings->AwakeAfterLoad(c.mode);
        EXPECT_EQ(c.applied ? 10000.0f : 0.0f, Builtin("orvex_FogStart").x) << c.inSlot << " " << c.mode;
    }
}

// Settings woken with another mode wait for their scene to become the active
// one: the scene manager then runs the active-scene list once.
TEST_F(RenderSettingsTest, SettingsApplyWhenTheirSceneBecomesActive)
{
    int index = 0;
    ASSERT_TRUE(GetBuiltinVectorParamIndex("orvex_FogStart", &index));
    m_Device.GetBuiltinParamValues().vectors[index] = Vector4f(0, 0, 0, 0);
    SetGameManagerInSlot(kRenderSettingsSlot, m_Settings);
    // The settings are in their slot, but mode 1 does not apply them, so the vector has to keep
    // its zero until the callbacks run.
    m_Settings->AwakeAfterLoad(1);
    EXPECT_EQ(0.0f, Builtin("orvex_FogStart").x);

    const GlobalCallbacks::ActiveSceneChangedList& list = GetGlobalCallbacks().activeSceneChanged;
    // With an empty list the loop would call nothing, and the failure below would then point at
    // the settings instead of the missing registration.
    ASSERT_GT(list.size(), 0u);
    for (size_t i = 0; i < list.size(); ++i)
        list[i](1, 2);
    EXPECT_EQ(10000.0f, Builtin("orvex_FogStart").x);

    // With no settings in the slot the change does nothing.
    SetGameManagerInSlot(kRenderSettingsSlot, nullptr);
    // Clears the 10000 from the first half, so a value other than zero can only come from the
    // callbacks run next.
    m_Device.GetBuiltinParamValues().vectors[index] = Vector4f(0, 0, 0, 0);
    for (size_t i = 0; i < list.size(); ++i)
        list[i](2, 1);
    EXPECT_EQ(0.0f, Builtin("orvex_FogStart").x);
}

// Fills the fields that ExpectCustomised checks, so the two have to be changed together. Density,
// halo strength, resolution and bounces lie within the limits of CheckConsistency, so clamping
// after a read would not alter them. sh[26] is the last of the 27 coefficients, which also shows
// that the whole array was carried.
void Customise(RenderSettings& s)
{
    s.m_Fog = true;
    s.m_FogColor = ColorRGBA(0.1f, 0.2f, 0.3f, 0.4f);
    s.m_FogMode = kFogLinear;
    s.m_FogDensity = 0.25f;
    s.m_LinearFogStart = 5.0f;
    s.m_LinearFogEnd = 50.0f;
    s.m_AmbientGroundColor = ColorRGBA(0.6f, 0.7f, 0.8f, 0.9f);
    s.m_AmbientIntensity = 1.5f;
    s.m_AmbientMode = kAmbientFlat;
    s.m_HaloStrength = 0.75f;
    s.m_FlareFadeSpeed = 5.0f;
    s.m_DefaultReflectionResolution = 64;
    s.m_ReflectionBounces = 3;
    s.m_ReflectionIntensity = 0.5f;
    s.m_AmbientProbe.sh[26] = 7.0f;
}

void ExpectCustomised(const RenderSettings& s)
{
    EXPECT_TRUE(s.m_Fog);
    EXPECT_FLOAT_EQ(0.3f, s.m_FogColor.b);
    EXPECT_EQ(kFogLinear, s.m_FogMode);
    EXPECT_FLOAT_EQ(0.25f, s.m_FogDensity);
    EXPECT_FLOAT_EQ(5.0f, s.m_LinearFogStart);
    EXPECT_FLOAT_EQ(50.0f, s.m_LinearFogEnd);
    EXPECT_FLOAT_EQ(0.9f, s.m_AmbientGroundColor.a);
    EXPECT_FLOAT_EQ(1.5f, s.m_AmbientIntensity);
    EXPECT_EQ(kAmbientFlat, s.m_AmbientMode);
    EXPECT_FLOAT_EQ(0.75f, s.m_HaloStrength);
    EXPECT_FLOAT_EQ(5.0f, s.m_FlareFadeSpeed);
    EXPECT_EQ(64, s.m_DefaultReflectionResolution);
    EXPECT_EQ(3, s.m_ReflectionBounces);
    EXPECT_FLOAT_EQ(0.5f, s.m_ReflectionIntensity);
    EXPECT_FLOAT_EQ(7.0f, s.m_AmbientProbe.sh[26]);
}

TEST_F(RenderSettingsTest, EveryReadKindInEitherByteOrderKeepsEveryField)
{
    Customise(*m_Settings);
    // The one reference stream: each read kind below starts from these bytes or from their swapped
    // copy, and has to consume exactly this many.
    const std::vector<uint8_t> bytes = WriteObjectTransfer(*m_Settings);
    TypeTree tree;
    // The tree describes the layout of the same object. Swapping needs it to know how wide each
    // value is, and the converting reads use it as the layout of the source.
    GenerateTypeTree(*m_Settings, tree, 0);
    EXPECT_EQ(6, tree.Root().Version());
    std::vector<uint8_t> swapped = bytes;
    ASSERT_TRUE(SwapObjectBytes(tree, swapped));
    const struct
    {
        const char* kind;
        std::function<size_t(RenderSettings&)> read;
    } cases[] = {
        {"stream", [&](RenderSettings& s) { return ReadObjectTransfer(s, bytes); }},
        {"swapped stream", [&](RenderSettings& s) { return ReadObjectTransferSwapped(s, swapped); }},
        {"converting",
         [&](RenderSettings& s) { return ReadObjectTransferConverting(s, tree, bytes, false); }},
        {"converting, other byte order",
         [&](RenderSettings& s) { return ReadObjectTransferConverting(s, tree, swapped, true); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // A new object for each kind, so that values from an earlier read cannot hide a field that
        // this one misses.
        RenderSettings* other = static_cast<RenderSettings*>(
            ProduceObject(RenderSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        EXPECT_EQ(bytes.size(), c.read(*other));
        ExpectCustomised(*other);
        DestroyObjectImmediate(other, 0);
    }
    // The probe's coefficients are named with the index two wide.
    TypeTreeCursor probe = tree.Root().FirstChild();
    // Stops at the probe's node, or with an invalid cursor after the last field. The assertion
    // after the loop tells the two apart.
    while (probe.IsValid() && std::string(probe.Name()) != "m_AmbientProbe")
        probe = probe.NextSibling();
    ASSERT_TRUE(probe.IsValid());
    EXPECT_STREQ("SphericalHarmonicsL2", probe.Type());
    // Three colour channels with nine coefficients each.
    ASSERT_EQ(27u, probe.ChildCount());
    std::vector<std::string> names;
    for (TypeTreeCursor c = probe.FirstChild(); c.IsValid(); c = c.NextSibling())
    {
        EXPECT_STREQ("float", c.Type());
        names.push_back(c.Name());
    }
    // Indices below 10 are padded with a space, not a zero. The names belong to the serialized
    // layout, so a different padding would change the type tree.
    EXPECT_EQ("sh[ 0]", names[0]);
    EXPECT_EQ("sh[ 7]", names[7]);
    EXPECT_EQ("sh[12]", names[12]);
    EXPECT_EQ("sh[26]", names[26]);
}

// A version-1 file: one ambient colour under its old name.
struct OldSettings
{
    // Also chooses the name under which the colour is written, so the same struct serves for
    // version 6 at the end of the upgrade test.
    int version = 1;
    ColorRGBA ambient{0.2f, 0.2f, 0.2f, 1.0f};
    float reflectionIntensity = 0.5f;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(ambient, version == 1 ? "m_AmbientLight" : "m_AmbientSkyColor");
        transfer.Transfer(reflectionIntensity, "m_ReflectionIntensity");
    }
};

// Carries the colour under a still older name and has no other field, so the reader has to cope
// with everything else being absent.
struct OldestSettings
{
    ColorRGBA ambient{0.3f, 0.3f, 0.3f, 1.0f};
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(ambient, "m_Ambient");
    }
};

TEST_F(RenderSettingsTest, OlderVersionsAreUpgradedAfterReading)
{
    OldSettings old;
    ASSERT_TRUE(ReadOldLayout(old, "RenderSettings", *m_Settings));
    // The old layout had one flat colour and no mode. The upgrade selects the flat mode and copies
    // the colour into sky, equator and ground; a different channel is checked in each.
    EXPECT_EQ(kAmbientFlat, m_Settings->m_AmbientMode);
    EXPECT_FLOAT_EQ(0.2f, m_Settings->m_AmbientSkyColor.r);
    EXPECT_FLOAT_EQ(0.2f, m_Settings->m_AmbientEquatorColor.g);
    EXPECT_FLOAT_EQ(0.2f, m_Settings->m_AmbientGroundColor.b);
    // The old value is taken as linear and converted once: 0.5 becomes about 0.735.
    EXPECT_FLOAT_EQ(LinearToGammaSpace(0.5f), m_Settings->m_ReflectionIntensity);

    // The oldest name of the same colour.
    RenderSettings* renamed = static_cast<RenderSettings*>(
        ProduceObject(RenderSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    OldestSettings oldest;
    ASSERT_TRUE(ReadOldLayout(oldest, "RenderSettings", *renamed));
    // The equator colour is checked because the file has no such field: 0.3 can get there only if
    // the old name was recognised and the upgrade then copied the colour.
    EXPECT_FLOAT_EQ(0.3f, renamed->m_AmbientEquatorColor.r);
    DestroyObjectImmediate(renamed, 0);

    // Version 6 keeps the reflection intensity.
    old.version = 6;
    ASSERT_TRUE(ReadOldLayout(old, "RenderSettings", *m_Settings));
    // The same object held about 0.735 from the first read, so exactly 0.5 shows both that the
    // field was read again and that no conversion followed.
    EXPECT_FLOAT_EQ(0.5f, m_Settings->m_ReflectionIntensity);
}
} // namespace
