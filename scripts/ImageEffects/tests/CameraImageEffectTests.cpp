// The effect base on the bench: materials from shaders, the support checks
// and their reports, switching off and on, the common fallback, and the
// depth-texture request.
#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/Zembla.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "scripts/ImageEffects/tests/EffectTestSupport.h"

namespace effect_test
{
namespace
{
using image_effects::CameraImageEffect;
using image_effects::DepthTextureRequester;
using image_effects::Tonemapping;

// No shader is assigned here, so the first step prepares the effect, reports the gap and switches
// it off. The capture's count keeps growing, which is why the direct call to PrepareResources
// brings it to 2.
TEST_F(EffectTest, AnEmptyShaderFieldReportsOncePerPrepareAndSwitchesTheEffectOffAtStart)
{
    LogCapture capture;
    Tonemapping* effect = AddEffect<Tonemapping>();
    Bench().World().Step();
    EXPECT_EQ(1, capture.Count("Missing shader in "));
    EXPECT_FALSE(effect->get_enabled());
    effect->PrepareResources();
    EXPECT_EQ(2, capture.Count("Missing shader in "));
    EXPECT_TRUE(effect->effectSupported) << "a missing shader is not a platform limit";
}

TEST_F(EffectTest, RequireMaterialKeepsTheMaterialOfASupportedShader)
{
    Tonemapping* effect = NewTonemapping();
    Ref<OrvexEngine::Shader> shader = effect->toneShader;
    ASSERT_TRUE(shader->get_isSupported());
    // Passing no material makes a new one. Handing that one back with the same shader returns the
    // same object, so preparing again doesn't pile up materials.
    Ref<OrvexEngine::Material> first = effect->RequireMaterial(shader, nullptr);
    ASSERT_FALSE(first.IsNull());
    EXPECT_EQ(first.Get(), effect->RequireMaterial(shader, first).Get());
    EXPECT_EQ(52, static_cast<int>(first->get_hideFlags()));
    EXPECT_EQ(effect->toneMaterial.Get(), effect->RequireMaterial(shader, effect->toneMaterial).Get());
    // The test asked for this material itself and so destroys it here; toneMaterial stays with the
    // effect.
    OrvexEngine::Object::DestroyImmediate(first.Get());
}

TEST_F(EffectTest, AnUnsupportedShaderMarksTheEffectUnsupportedOnlyWhenRequired)
{
    Tonemapping* effect = NewTonemapping();
    LogCapture capture;
    Ref<OrvexEngine::Shader> broken = Bench().AddBrokenShader("Hidden/Effects/Broken");
    ASSERT_FALSE(broken.IsNull());
    ASSERT_FALSE(broken->get_isSupported());
    // Messages are counted from this point, so whatever the broken shader logged while being added
    // doesn't matter.
    const int before = capture.Count("is not supported on this platform.");
    // The optional request has to come first. RequireMaterial clears effectSupported and switches
    // the effect off, after which the silent path could no longer be told apart.
    EXPECT_TRUE(effect->OptionalMaterial(broken, nullptr).IsNull());
    EXPECT_TRUE(effect->effectSupported) << "an optional material is given up silently";
    EXPECT_EQ(before, capture.Count("is not supported on this platform."));
    EXPECT_TRUE(effect->RequireMaterial(broken, nullptr).IsNull());
    EXPECT_FALSE(effect->effectSupported);
    EXPECT_FALSE(effect->get_enabled());
    EXPECT_EQ(before + 1, capture.Count("is not supported on this platform."));
}

TEST_F(EffectTest, SwitchingOffAndOnGivesTheEffectAFreshChance)
{
    Tonemapping* effect = NewTonemapping();
    // MarkUnsupported clears both flags. Enabling the effect then restores effectSupported at
    // once, without a step or a frame in between.
    effect->MarkUnsupported();
    EXPECT_FALSE(effect->effectSupported);
    EXPECT_FALSE(effect->get_enabled());
    effect->set_enabled(true);
    EXPECT_TRUE(effect->effectSupported);
}

TEST_F(EffectTest, OnlyShaderLevelFiftyWithComputeShadersIsDx11Capable)
{
    struct Case
    {
        int level;
        bool compute;
        bool capable;
    };
    // Both conditions are needed: level 49 with compute shaders fails, and so does level 50
    // without them.
    const Case cases[] = {{50, false, false}, {49, true, false}, {50, true, true}, {30, false, false}};
    Tonemapping* effect = NewTonemapping();
    for (const Case& c : cases)
    {
        Bench().Caps().shaderLevel = c.level;
        Bench().Caps().computeShaders = c.compute;
        // The capabilities are changed before this check, and the capability is asked for after
        // it. The check succeeds in every row, because lacking DX11 features doesn't make the
        // effect unsupported.
        EXPECT_TRUE(effect->CheckPlatformSupport(false));
        EXPECT_EQ(c.capable, effect->IsDx11Capable()) << c.level << " " << c.compute;
    }
}

TEST_F(EffectTest, NeedingDepthAddsTheDepthBitToTheCameraMode)
{
    Tonemapping* effect = NewTonemapping();
    // The camera starts with the depth-normals bit, 2. Adding the depth bit, 1, must give 3, so
    // the mode is extended and not replaced.
    EffectCamera()->set_depthTextureMode(OrvexEngine::kDepthTextureDepthNormals);
    EXPECT_TRUE(effect->CheckPlatformSupport(true));
    EXPECT_EQ(3, static_cast<int>(EffectCamera()->get_depthTextureMode()));
}

TEST_F(EffectTest, MissingHalfFloatTargetsFailAnHdrCheck)
{
    Tonemapping* effect = NewTonemapping();
    Bench().Caps().renderTextureFormatSupport[2] = false;
    // The same missing format is harmless while HDR isn't asked for. This check must run before
    // the failing one, which switches the effect off.
    EXPECT_TRUE(effect->CheckPlatformSupport(false, false));
    EXPECT_FALSE(effect->CheckPlatformSupport(false, true));
    EXPECT_FALSE(effect->effectSupported);
    EXPECT_FALSE(effect->get_enabled());
}

TEST_F(EffectTest, VerifyShaderReportsAndRefusesEvenASupportedShader)
{
    Tonemapping* effect = NewTonemapping();
    LogCapture capture;
    // The refusal is only a return value and a log message: unlike RequireMaterial with an
    // unsupported shader, it leaves the effect enabled and supported.
    EXPECT_FALSE(effect->VerifyShader(effect->toneShader));
    EXPECT_EQ(1, capture.Count("VerifyShader never accepts a shader"));
    EXPECT_TRUE(effect->get_enabled());
    EXPECT_TRUE(effect->effectSupported);
}

TEST_F(EffectTest, VerifyShaderOfNullRaisesNullReferenceAtTheScriptingBoundary)
{
    Tonemapping* effect = NewTonemapping();
    try
    {
        effect->VerifyShader(nullptr);
        ADD_FAILURE() << "no exception";
    }
    catch (const zembla::ManagedThrow& thrown)
    {
        // zembla_object_isinst gives null unless the exception is of that class, so a different
        // managed exception fails here. Other C++ exceptions aren't caught and reach the test
        // framework.
        EXPECT_NE(nullptr, zembla_object_isinst(thrown.GetException(),
                                                zembla::ClassOf<zembla::NullReferenceException>()));
    }
    EXPECT_TRUE(effect->get_enabled());
}

TEST_F(EffectTest, AnUnsupportedPlatformWarnsAndCopiesTheFrameThrough)
{
    Tonemapping* effect = NewTonemapping();
    Ref<OrvexEngine::RenderTexture> source = Bench().SourceImage(64, 48, 2);
    Ref<OrvexEngine::RenderTexture> destination = Bench().SourceImage(64, 48, 2);
    effect->set_enabled(true);
    // Render textures are taken away only after the effect has started and both images exist, so
    // the failure is met inside OnRenderImage and not at start.
    Bench().Caps().renderTextures = false;
    // Clearing the record here leaves just the blits of the call under test, which should be one
    // plain copy.
    Bench().ClearRecords();
    LogCapture capture;
    capture.Expect("has been switched off: the current platform does not support it.");
    effect->OnRenderImage(source, destination);
    EXPECT_FALSE(effect->get_enabled());
    ASSERT_EQ(1u, Bench().Blits().size());
    const BlitRecord& copy = Bench().Blits()[0];
    EXPECT_EQ(BlitRecord::kCopy, copy.kind);
    EXPECT_EQ(64, copy.source.width);
    EXPECT_EQ(64, copy.destination.width);
}

TEST_F(EffectTest, TheBaseStartReachesTheEffectsOwnPrepare)
{
    LogCapture capture;
    AddEffect<CameraImageEffect>();
    // The bare base has no preparation of its own, so its start is expected to log this. The
    // expectation is set before the step that triggers it.
    capture.Expect("its PrepareResources is the base's.");
    Bench().World().Step();
    Tonemapping* effect = NewTonemapping();
    // NewTonemapping never calls PrepareResources in this test's sight, so a material shows that
    // the base's start reached the override.
    EXPECT_FALSE(effect->toneMaterial.IsNull()) << "the derived PrepareResources made the material at start";
}

TEST_F(EffectTest, DepthRequesterAsksForDepthOnlyWhenTheCameraAsksForNothing)
{
    AddEffect<DepthTextureRequester>();
    Bench().World().Step();
    EXPECT_EQ(1, static_cast<int>(EffectCamera()->get_depthTextureMode()));

    OrvexEngine::Camera* other = Bench().NewCamera("Normals Camera");
    // The mode is set before the requester is added, so the requester finds a camera that already
    // asks for something.
    other->set_depthTextureMode(OrvexEngine::kDepthTextureDepthNormals);
    Bench().World().AddScript<DepthTextureRequester>(other->get_gameObject());
    Bench().World().Step();
    // It stays at 2 and doesn't become 3. The requester leaves an existing request alone, whereas
    // CheckPlatformSupport(true) adds its bit to it.
    EXPECT_EQ(2, static_cast<int>(other->get_depthTextureMode()));
}
} // namespace
} // namespace effect_test
