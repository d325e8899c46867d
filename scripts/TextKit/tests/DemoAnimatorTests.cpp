// The demo animators: the spin's rock and swing on the world's fixed frame
// time, and the glow pulse's phase on a material whose shader has the glow
// strength.

#include "Runtime/Foundation/Math/ScriptRandom.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "managed/OrvexEngine/Renderer.h"
#include "managed/OrvexEngine/Time.h"
#include "scripts/TextKit/Demos/TextKitDemoAnimators.h"
#include "scripts/TextKit/TextKitShaderIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace
{
using OrvexEngine::Vector3;
using text_kit::TextKitGlowPulse;
using text_kit::TextKitObjectSpin;
using zembla::Ref;

// Declares the one property the glow test reads back from the material. Its passes are stubs,
// enough for a device that only records.
const char* const kGlowShader = R"(Shader "TextKit Demo Glow" {
    Properties { _GlowPower ("Glow", Float) = 0 }
    SubShader { Pass { Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } } } })";

// Each test runs on its own recording device and world, with the program's device and random state
// saved before and put back after.
class DemoAnimatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GetGfxDevice returns a reference, so it is asked only when there is a device. Null is
        // then what TearDown sets again.
        m_PreviousDevice = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        m_Device = std::make_unique<RecordingGfxDevice>(kGfxRendererUnsupported);
        SetGfxDevice(m_Device.get());
        m_SavedRandom = GetScriptRandomState();
        m_World = std::make_unique<script_world::ScriptWorld>();
    }
    void TearDown() override
    {
        m_World.reset();
        // Backwards, so that what was added last goes first: the renderer's material, the shared
        // one, then the shader both use. The recording device is still the current one while they
        // are destroyed.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (OrvexEngine::Object::op_Implicit(it->Get()))
                OrvexEngine::Object::DestroyImmediate(it->Get());
        m_Made.clear();
        GetScriptRandomState() = m_SavedRandom;
        SetGfxDevice(m_PreviousDevice);
    }

    // The tests measure from this pose: x 1, y 2, z 3 and a yaw of 40 degrees. The motion is set
    // before the first Step, so no frame runs with another one.
    TextKitObjectSpin* NewSpin(int32_t motion)
    {
        OrvexEngine::GameObject* object = m_World->NewObject("Spinner");
        object->get_transform()->set_position(Vector3(1, 2, 3));
        object->get_transform()->set_rotation(OrvexEngine::Quaternion::Euler(0, 40, 0));
        TextKitObjectSpin* spin = m_World->AddScript<TextKitObjectSpin>(object);
        spin->m_motion = motion;
        return spin;
    }

    std::unique_ptr<RecordingGfxDevice> m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    Rand m_SavedRandom;
    std::unique_ptr<script_world::ScriptWorld> m_World;
    std::vector<Ref<OrvexEngine::Object>> m_Made;
};

// The yaw's distance from the initial 40 degrees, in (-180, 180].
float YawOffset(TextKitObjectSpin* spin)
{
    // Euler angles come back within one turn, so a plain difference can be off by 360. A yaw of
    // 350 gives 310, which becomes -50.
    float offset = spin->get_transform()->get_eulerAngles().y - 40.0f;
    while (offset > 180.0f)
        offset -= 360.0f;
    while (offset <= -180.0f)
        offset += 360.0f;
    return offset;
}

TEST_F(DemoAnimatorTest, ModeOneRocksFifteenDegreesEitherSideWithAPeriodOfTwoPiOverFive)
{
    TextKitObjectSpin* spin = NewSpin(1);
    const double dt = m_World->FrameSeconds();
    // 2π / 5 is 1.257 s, or 75.4 frames of 1/60 s, rounded to 75. The phase then ends at 6.25,
    // short of 2π by 0.033, which leaves about half a degree of yaw and explains the tolerance of
    // the last yaw check.
    const int period = static_cast<int>(std::lround(2.0 * std::numbers::pi / 5.0 / dt));
    float low = 0.0f, high = 0.0f;
    double elapsed = 0.0;
    for (int frame = 0; frame < period; ++frame)
    {
        m_World->Step();
        elapsed += OrvexEngine::Time::get_deltaTime();
        low = std::min(low, YawOffset(spin));
        high = std::max(high, YawOffset(spin));
        EXPECT_NEAR(std::sin(spin->m_time) * 15.0f, YawOffset(spin), 1e-3f);
    }
    // Frames are 0.083 of phase apart, so the nearest one misses the peak by at most 0.042, or
    // 0.013 degrees.
    EXPECT_NEAR(15.0f, high, 0.05f);
    EXPECT_NEAR(-15.0f, low, 0.05f);
    // The time field is the phase of the sine, which grows by five per second, and not the seconds
    // themselves.
    EXPECT_NEAR(5.0 * elapsed, spin->m_time, 1e-3);
    EXPECT_NEAR(0.0f, YawOffset(spin), 0.5f) << "back where it began after one period";
    const Vector3 position = spin->get_transform()->get_position();
    EXPECT_FLOAT_EQ(1.0f, position.x) << "rocking leaves the position";
}

TEST_F(DemoAnimatorTest, ModeTwoKeepsTenUnitsAheadSwingingFifteenEitherSide)
{
    TextKitObjectSpin* spin = NewSpin(2);
    // Starting values outside the swing, so that the first frame replaces both.
    float low = 100.0f, high = -100.0f;
    const int frames = 160; // 2.67 s: a phase of 13.3, past one swing of 2π / 0.95
    for (int frame = 0; frame < frames; ++frame)
    {
        m_World->Step();
        const Vector3 position = spin->get_transform()->get_position();
        // The start's z of 3 plus ten. The swing runs along the world's x whatever the object's
        // yaw of 40 degrees.
        EXPECT_NEAR(13.0f, position.z, 1e-4f);
        EXPECT_FLOAT_EQ(2.0f, position.y);
        low = std::min(low, position.x - 1.0f);
        high = std::max(high, position.x - 1.0f);
        EXPECT_EQ(position.x, spin->m_previousPosition.x);
    }
    EXPECT_NEAR(15.0f, high, 0.05f);
    EXPECT_NEAR(-15.0f, low, 0.05f);
    EXPECT_EQ(frames, spin->m_frames);
}

TEST_F(DemoAnimatorTest, ModeZeroTurnsAtTheSpinSpeedAndTheLightColourIsBlackWithoutALight)
{
    TextKitObjectSpin* spin = NewSpin(0);
    double elapsed = 0.0;
    for (int frame = 0; frame < 60; ++frame)
    {
        m_World->Step();
        elapsed += OrvexEngine::Time::get_deltaTime();
    }
    // The default speed comes to five degrees per second, so a second of frames turns the object
    // by about five.
    EXPECT_NEAR(5.0 * elapsed, YawOffset(spin), 1e-3);
    EXPECT_EQ(0, spin->m_lightColor.r);
    EXPECT_EQ(255, spin->m_lightColor.a);
}

TEST_F(DemoAnimatorTest, TheGlowPhaseStartsInTheUnitRangeAndAdvancesTwoToThreeTenthsPerSecond)
{
    // A fixed seed makes the starting phase and the steps the same in every run.
    GetScriptRandomState().SetSeed(165);
    Ref<OrvexEngine::Material> shared =
        zembla::New<OrvexEngine::Material>(zembla::String::FromUtf8(kGlowShader).Get());
    OrvexEngine::GameObject* object = m_World->NewObject("Glowing");
    OrvexEngine::MeshRenderer* renderer = object->AddComponent<OrvexEngine::MeshRenderer>();
    renderer->set_sharedMaterial(shared);
    // The identity curve: the glow strength is the phase it was set from.
    Ref<zembla::Array<OrvexEngine::Keyframe>> keys = zembla::Array<OrvexEngine::Keyframe>::New(2);
    (*keys)[0] = OrvexEngine::Keyframe(0.0f, 0.0f, 1.0f, 1.0f);
    (*keys)[1] = OrvexEngine::Keyframe(10.0f, 10.0f, 1.0f, 1.0f);
    // The keys reach to 10, well past the phase: at most 1 at the start, plus 0.3 per second over
    // about half a second.
    Ref<OrvexEngine::AnimationCurve> curve = zembla::New<OrvexEngine::AnimationCurve>(keys);
    m_Made.push_back(shared->get_shader());
    m_Made.push_back(shared);

    TextKitGlowPulse* pulse = m_World->AddScript<TextKitGlowPulse>(object);
    pulse->m_curve = curve;
    ASSERT_NE(nullptr, pulse->m_material);
    m_Made.push_back(pulse->m_material);
    EXPECT_NE(shared.Get(), pulse->m_material.Get()) << "the renderer's own instance";

    m_World->Step();
    float glow = pulse->m_material->GetFloat(text_kit::TextKitShaderIds::GlowPowerId);
    EXPECT_GE(glow, 0.0f);
    EXPECT_LE(glow, 1.0f);
    for (int frame = 0; frame < 30; ++frame)
    {
        const float dt = OrvexEngine::Time::get_deltaTime();
        // The frame sets the glow from the phase and then advances the phase, so the difference is
        // that one frame's advance. At 1/60 s it lies between 0.0033 and 0.005; the factors leave
        // room for float rounding.
        const float step = pulse->m_phase - glow;
        EXPECT_GE(step, 0.2f * dt * 0.999f);
        EXPECT_LE(step, 0.3f * dt * 1.001f);
        // Kept before the Step, which moves the phase on once more.
        const float phase = pulse->m_phase;
        m_World->Step();
        glow = pulse->m_material->GetFloat(text_kit::TextKitShaderIds::GlowPowerId);
        EXPECT_NEAR(phase, glow, 1e-5f) << "each frame shows the phase the last one reached";
    }
}
} // namespace
