// The light's animation binding: the twelve attribute hashes, registration
// through the animation module, and writes through the light's setters.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/Flares.h"
#include "Runtime/Lighting/Light/Light.h"
#include "Runtime/Foundation/Hashing/CRC32.h"
#include "Runtime/Lighting/Light/LightPropertyBinding.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Testing/RecordingAnimationModule.h"

namespace
{
// Fixture with one light and a binding used directly, without the animation module. Set and Get
// take the whole route each time, from path to hash to bound curve to value, so a test can name a
// property by its path alone.
class LightPropertyBindingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Object = &CreateGameObject("Light", "Transform", "Light", nullptr);
        m_Light = static_cast<Light*>(m_Object->FindComponentDerivedFrom(Light::kClassID));
    }
    void TearDown() override
    {
        DestroyObjectImmediate(m_Object, 0);
        GetLightManager().Clear();
        CleanupFlareManager();
    }

    // Binds the path on the test's light; the value type it reports.
    int Bind(const char* path, BoundCurve& bound) const
    {
        // GenerateBinding turns the path into an attribute hash, and BindValue resolves that hash
        // on the light, returning -1 if it refuses. The check is an EXPECT because a fatal ASSERT
        // cannot be used in a function that returns a value.
        GenericBinding generic;
        EXPECT_TRUE(m_Binding.GenerateBinding(path, false, generic)) << path;
        return m_Binding.BindValue(*m_Light, generic, bound);
    }
    void Set(const char* path, float value) const
    {
        BoundCurve bound;
        Bind(path, bound);
        m_Binding.SetFloatValue(bound, value);
    }
    // Returns what the light stored, after any limiting, which need not be the value passed to
    // Set.
    float Get(const char* path) const
    {
        BoundCurve bound;
        Bind(path, bound);
        return m_Binding.GetFloatValue(bound);
    }

    LightPropertyBinding m_Binding;
    GameObject* m_Object = nullptr;
    Light* m_Light = nullptr;
};

TEST_F(LightPropertyBindingTest, HashesAreTheCRC32OfThePaths)
{
    for (int i = 0; i < LightPropertyBinding::kAttributeCount; ++i)
        EXPECT_EQ(CRC32OfConstantText(LightPropertyBinding::kAttributePaths[i]),
                  m_Binding.GetAttributeHash(i))
            << LightPropertyBinding::kAttributePaths[i];
}

TEST_F(LightPropertyBindingTest, OnlyTheTwelvePathsAreRecognised)
{
    GenericBinding generic;
    // A colour is bound one component at a time, as in m_Color.g, so the bare name is refused. The
    // hash is filled in even then, and BindValue has to reject it in its turn.
    EXPECT_FALSE(m_Binding.GenerateBinding("m_Color", false, generic));
    EXPECT_EQ(CRC32OfConstantText("m_Color"), generic.attribute);
    BoundCurve bound;
    EXPECT_EQ(-1, m_Binding.BindValue(*m_Light, generic, bound));

    EXPECT_EQ(kAnimationBoolValueType, Bind("m_DrawHalo", bound));
    EXPECT_EQ(100002, Bind("m_Shadows.m_Bias", bound));
    GenericBinding reference;
    ASSERT_TRUE(m_Binding.GenerateBinding("m_Range", true, reference));
    // m_Range is a known path, so the refusal comes from the curve being marked as an object
    // reference, not from its hash.
    reference.isPPtrCurve = true;
    EXPECT_EQ(-1, m_Binding.BindValue(*m_Light, reference, bound));
}

TEST_F(LightPropertyBindingTest, WritesAreLimitedAsTheLightsSettersLimitThem)
{
    // The limits seen here are at least 0 for range and cookie size, at most 8 for intensity and
    // at most 179 for the spot angle. For the halo flag any non-zero value counts as true, so 0.5
    // reads back as 1.
    const struct
    {
        const char* path;
        float value;
        float stored;
    } cases[] = {
        {"m_Range", -3.0f, 0.0f},        {"m_Range", 4.0f, 4.0f},       {"m_Intensity", 12.0f, 8.0f},
        {"m_SpotAngle", 200.0f, 179.0f}, {"m_CookieSize", -1.0f, 0.0f}, {"m_Color.g", 0.25f, 0.25f},
        {"m_DrawHalo", 0.5f, 1.0f},      {"m_DrawHalo", 0.0f, 0.0f},
    };
    // The cases share one light and their values stay on it. The checks after the loop rely on the
    // spot angle of 179, the intensity of 8 and the green of 0.25 left behind, so changing those
    // rows changes the derived values too.
    for (const auto& c : cases)
    {
        Set(c.path, c.value);
        EXPECT_FLOAT_EQ(c.stored, Get(c.path)) << c.path << " " << c.value;
    }
    // Derived values follow: the spot angle's cotangent, the colour's linear form.
    EXPECT_NEAR(1.0f / std::tan(179.0f * 0.5f * 3.14159265f / 180.0f),
                m_Light->GetSharedLightData()->m_CotanHalfSpotAngle, 1e-4f);
    // Intensity multiplies the colour before the conversion: the input is 8 * 0.25 = 2. Converting
    // 0.25 first and multiplying afterwards would give only about 0.41.
    EXPECT_FLOAT_EQ(GammaToLinearSpace(8.0f * 0.25f), m_Light->GetSharedLightData()->m_ColorLinear.y);
}

// The twelve fields in the table's index order, read from the record itself
// rather than through the binding's own look-up.
std::vector<float> RecordFields(const SharedLightData& d)
{
    return {d.m_Color.x,
            d.m_Color.y,
            d.m_Color.z,
            d.m_Color.w,
            d.m_CookieSize,
            d.m_DrawHalo ? 1.0f : 0.0f,
            d.m_Intensity,
            d.m_Range,
            d.m_Shadows.m_Strength,
            d.m_Shadows.m_Bias,
            d.m_Shadows.m_NormalBias,
            d.m_SpotAngle};
}

TEST_F(LightPropertyBindingTest, EachPathWritesAndReadsItsOwnFieldOnly)
{
    // Values inside every field's limits, none equal to a default.
    const float values[LightPropertyBinding::kAttributeCount] = {0.1f, 0.2f, 0.3f, 0.4f,  3.0f, 1.0f,
                                                                 2.5f, 6.0f, 0.6f, 0.07f, 0.8f, 45.0f};
    for (int i = 0; i < LightPropertyBinding::kAttributeCount; ++i)
    {
        const char* path = LightPropertyBinding::kAttributePaths[i];
        // Taken afresh before each write, so it includes the values written on earlier turns and
        // only entry i may differ.
        std::vector<float> expected = RecordFields(*m_Light->GetSharedLightData());
        expected[i] = values[i];
        Set(path, values[i]);
        // Reading back through the binding alone would miss two paths swapped in both directions;
        // comparing the whole record catches that, and stray writes to other fields too.
        EXPECT_EQ(expected, RecordFields(*m_Light->GetSharedLightData())) << path;
        EXPECT_FLOAT_EQ(values[i], Get(path)) << path;
    }
}

TEST_F(LightPropertyBindingTest, AnUnknownAttributeWritesNothingAndReadsZero)
{
    BoundCurve bound;
    Bind("m_Intensity", bound);
    // The curve was bound properly and keeps its target; only the hash is changed, to one outside
    // the table, so the write and the read have to cope with it themselves.
    bound.attribute = CRC32OfConstantText("m_Color");
    const SharedLightData* record = m_Light->GetSharedLightData();
    const std::vector<float> before = RecordFields(*record);
    m_Binding.SetFloatValue(bound, 5.0f);
    // The same pointer shows that the record was not even replaced by a copy.
    EXPECT_EQ(record, m_Light->GetSharedLightData());
    EXPECT_EQ(before, RecordFields(*record));
    EXPECT_EQ(0.0f, m_Binding.GetFloatValue(bound));
}

TEST_F(LightPropertyBindingTest, ShadowValuesTakeEffectWithoutPrecalcAndCopyOnWrite)
{
    SharedLightData* job = const_cast<SharedLightData*>(m_Light->GetSharedLightData());
    // The extra reference stands for a job still reading the record. It makes the record shared,
    // so the next write has to go to a copy.
    job->AddRef();
    const Vector4f linearBefore = job->m_ColorLinear;
    Set("m_Shadows.m_Strength", 0.3f);
    Set("m_Shadows.m_NormalBias", 1.5f);
    EXPECT_FLOAT_EQ(0.3f, m_Light->GetSharedLightData()->m_Shadows.m_Strength);
    EXPECT_FLOAT_EQ(1.5f, m_Light->GetSharedLightData()->m_Shadows.m_NormalBias);
    // The copy carries over the linear colour worked out earlier, although nothing here calls
    // Precalc.
    EXPECT_FLOAT_EQ(linearBefore.x, m_Light->GetSharedLightData()->m_ColorLinear.x);
    // The job's record is untouched.
    EXPECT_FLOAT_EQ(1.0f, job->m_Shadows.m_Strength);
    // Gives back the reference taken above; job must not be used after this.
    job->Release(kMemVertexData);
}

TEST(LightAnimationBindingRegistrationTest, RegistersOnlyWhenTheAnimationModuleAnswers)
{
    // The program's class start-up may have registered the binding with its
    // own animation module: it is taken out for the test and registered again
    // with that module at the end.
    IAnimation* const published = GetIAnimation();
    const bool held = GetLightPropertyBinding() != nullptr;
    // Runs while the published module is still set, because cleaning up also tells the module to
    // clear its slot.
    CleanupLightAnimationBinding();

    SetIAnimation(nullptr);
    InitializeLightAnimationBinding();
    // Without a module, no binding is created at all.
    EXPECT_EQ(nullptr, GetLightPropertyBinding());

    RecordingAnimationModule animation;
    SetIAnimation(&animation);
    InitializeLightAnimationBinding();
    ASSERT_EQ(1u, animation.registered.size());
    EXPECT_EQ(108, animation.registered[0].classID);
    EXPECT_EQ(25, animation.registered[0].bindingType);
    EXPECT_EQ(GetLightPropertyBinding(), animation.registered[0].binding);
    // A second call finds the binding in place and does not register it again.
    InitializeLightAnimationBinding();
    EXPECT_EQ(1u, animation.registered.size()) << "registered once";
    CleanupLightAnimationBinding();
    EXPECT_EQ(nullptr, GetLightPropertyBinding());
    // Cleaning up registers once more under the same class and type, this time with a null
    // binding.
    ASSERT_EQ(2u, animation.registered.size());
    EXPECT_EQ(108, animation.registered[1].classID);
    EXPECT_EQ(25, animation.registered[1].bindingType);
    EXPECT_EQ(nullptr, animation.registered[1].binding) << "the slot is cleared before the binding is freed";

    // The recording module is a local object, so the published one is put back before it goes out
    // of scope.
    SetIAnimation(published);
    if (held)
        InitializeLightAnimationBinding();
    EXPECT_EQ(held, GetLightPropertyBinding() != nullptr);
}
} // namespace
