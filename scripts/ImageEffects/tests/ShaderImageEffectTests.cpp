// The single-shader base and the simple effects on the bench: the start
// check, the lazy material and its end on disable, the parameters each
// effect hands over, and the distortion blit on an upside-down source.
#include "Runtime/Textures/Texture/Texture.h"
#include "managed/OrvexEngine/Math/Matrix4x4.h"
#include "managed/OrvexEngine/Math/Quaternion.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "scripts/ImageEffects/Legacy/SimpleEffects.h"
#include "scripts/ImageEffects/tests/EffectTestSupport.h"

#include <cmath>

namespace effect_test
{
namespace
{
using namespace image_effects;
using OrvexEngine::Object;
using OrvexEngine::RenderTexture;

// Serves the effects that share a single shader setting and a lazily made material. NewEffect
// assigns the shader before the step that runs the start check, and Frame then calls the effect's
// image callback directly, without the camera's filter list. Because Frame clears the records
// first, the blits a test reads belong to its latest frame.
class ShaderImageEffectTest : public EffectTest
{
protected:
    template <class T> T* NewEffect(const char* shader, bool broken = false)
    {
        T* effect = AddEffect<T>();
        // A broken shader is present but cannot run on the device, which is a different case from
        // leaving the setting empty.
        effect->effectShader = broken ? Bench().AddBrokenShader(shader) : Bench().AddShader(shader, 1);
        Bench().World().Step();
        return effect;
    }
    template <class T> void Frame(T* effect, Ref<RenderTexture> source = nullptr)
    {
        if (source.IsNull())
            source = Bench().SourceImage(64, 48);
        // The destination takes the source's size, so a test that passes its own source needs no
        // matching target.
        Ref<RenderTexture> destination = Bench().SourceImage(source->get_width(), source->get_height());
        Bench().ClearRecords();
        effect->OnRenderImage(source, destination);
    }
};

TEST_F(ShaderImageEffectTest, StartSwitchesOffSilentlyWithoutDeviceOrRunnableShader)
{
    struct Case
    {
        const char* what;
        bool imageEffects;
        bool shader;
        bool broken;
    };
    const Case cases[] = {{"no image effects", false, true, false},
                          {"no shader", true, false, false},
                          {"a shader the device cannot run", true, true, true}};
    for (const Case& c : cases)
    {
        // Set before the component is added and restored at the end of each round, since the
        // bench's capabilities are shared by the rounds and by the final working effect.
        Bench().Caps().renderTextures = c.imageEffects;
        SepiaTone* effect = AddEffect<SepiaTone>();
        // In the no-shader case the setting stays null, and the start check has to cope with that.
        if (c.shader)
            effect->effectShader = c.broken ? Bench().AddBrokenShader("Hidden/Effects/SepiaBroken")
                                            : Bench().AddShader(kSepiaToneShaderName, 1);
        Bench().ClearRecords();
        Bench().World().Step();
        EXPECT_FALSE(effect->get_enabled()) << c.what;
        EXPECT_TRUE(Bench().Blits().empty()) << c.what << ": it never draws";
        // A reference can be non-null while its engine object is already destroyed, so both states
        // count as having no material. The null test comes first and keeps the second from being
        // asked about an empty reference.
        EXPECT_TRUE(effect->effectMaterial.IsNull() || !Object::op_Implicit(effect->effectMaterial.Get()))
            << c.what;
        Bench().Caps().renderTextures = true;
    }
    // The counterpart to the loop: with device support and a runnable shader the same effect stays
    // on, so the refusals above come from the changed condition and not from the set-up.
    SepiaTone* runs = NewEffect<SepiaTone>(kSepiaToneShaderName);
    EXPECT_TRUE(runs->get_enabled());
}

TEST_F(ShaderImageEffectTest, TheMaterialIsMadeOnceAndDestroyedAtOnceOnDisable)
{
    Grayscale* effect = NewEffect<Grayscale>(kGrayscaleShaderName);
    Frame(effect);
    // This separate reference lets the test ask about the old material after the effect has moved
    // on to another.
    Ref<OrvexEngine::Material> first = effect->effectMaterial;
    ASSERT_TRUE(Object::op_Implicit(first.Get()));
    EXPECT_EQ(61, static_cast<int>(first->get_hideFlags()));
    Frame(effect);
    EXPECT_EQ(first.Get(), effect->effectMaterial.Get()) << "no new material per frame";

    // Counted after two frames, when the material exists, so the drop of one on disable is that
    // material.
    const size_t live = LiveOwnedObjects();
    effect->set_enabled(false);
    // No step runs between the disable and this check, so a destroy deferred to the end of the
    // frame would fail here.
    EXPECT_FALSE(Object::op_Implicit(first.Get())) << "destroyed at once";
    EXPECT_EQ(live - 1, LiveOwnedObjects());
    EXPECT_EQ(first.Get(), effect->effectMaterial.Get()) << "the dead reference stays";

    effect->set_enabled(true);
    // The field still holds the dead reference, so the lazy creation has to test whether the
    // object is alive. A plain null test would keep the destroyed material and fail the next
    // check.
    Frame(effect);
    ASSERT_TRUE(Object::op_Implicit(effect->effectMaterial.Get()));
    EXPECT_NE(first.Get(), effect->effectMaterial.Get());
}

TEST_F(ShaderImageEffectTest, RampEffectsHandTheirRampAndShiftToEveryPass)
{
    Ref<RenderTexture> ramp = Bench().SourceImage(256, 1);
    Grayscale* gray = NewEffect<Grayscale>(kGrayscaleShaderName);
    gray->rampTexture = ramp;
    gray->rampShift = 0.25f;
    Frame(gray);
    ASSERT_EQ(1u, Bench().Blits().size());
    const BlitRecord& blit = Bench().Blits()[0];
    EXPECT_EQ(BlitRecord::kMaterial, blit.kind);
    // Pass -1 stands for all of the shader's passes, drawn as a single recorded blit.
    EXPECT_EQ(-1, blit.pass);
    EXPECT_EQ(Bench().NativeOf(ramp.Get()), blit.textures.at(kPropRampTex));
    EXPECT_FLOAT_EQ(0.25f, blit.floats.at(kPropRampOffset));

    ColorCorrectionRamp* correction = NewEffect<ColorCorrectionRamp>(kColorRampShaderName);
    correction->rampTexture = ramp;
    // The grayscale effect is still on the camera, but this direct call reaches the correction
    // alone, so one blit is expected.
    Frame(correction);
    ASSERT_EQ(1u, Bench().Blits().size());
    EXPECT_EQ(kColorRampShaderName, Bench().Blits()[0].shader);
    EXPECT_EQ(Bench().NativeOf(ramp.Get()), Bench().Blits()[0].textures.at(kPropRampTex));
}

TEST_F(ShaderImageEffectTest, TheAngleGoesInRadiansTheMatrixIsBuiltFromDegrees)
{
    Twirl* twirl = NewEffect<Twirl>(kTwirlShaderName);
    EXPECT_FLOAT_EQ(50.0f, twirl->turnDegrees);
    Frame(twirl);
    ASSERT_EQ(1u, Bench().Blits().size());
    const BlitRecord& blit = Bench().Blits()[0];
    // 50 degrees * 0.017453292 is 0.8727 radians, the value the shader receives, while the matrix
    // is built from the 50 itself.
    EXPECT_NEAR(0.8727f, blit.floats.at(kPropAngle), 1e-4f);
    // The centre and the two radii share one vector: x and y of the pivot first, then the radius
    // in each direction.
    EXPECT_EQ((std::vector<float>{0.5f, 0.5f, 0.3f, 0.3f}), blit.vectors.at(kPropCenterRadius));
    const std::vector<float>& matrix = blit.matrices.at(kPropRotationMatrix);
    const float radians = 50.0f * 0.017453292f;
    EXPECT_NEAR(std::cos(radians), matrix[0], 1e-5f);
    // sin(50 degrees) is about 0.766, whereas 50 taken as radians would give about -0.262. The
    // positive sign also pins the direction of the turn.
    EXPECT_NEAR(std::sin(radians), matrix[1], 1e-5f) << "a turn of 50 degrees, not 50 radians";

    Vortex* vortex = NewEffect<Vortex>(kVortexShaderName);
    Frame(vortex);
    ASSERT_EQ(1u, Bench().Blits().size());
    // The vortex shares this vector layout but starts with a radius of 0.4 where the twirl has
    // 0.3.
    EXPECT_EQ((std::vector<float>{0.5f, 0.5f, 0.4f, 0.4f}), Bench().Blits()[0].vectors.at(kPropCenterRadius));
}

TEST_F(ShaderImageEffectTest, AnUpsideDownSourceTurnsTheOtherWayAboutTheMirroredCentre)
{
    Twirl* twirl = NewEffect<Twirl>(kTwirlShaderName);
    // The pivot is off centre vertically on purpose of the check: 0.5 would mirror onto itself and
    // hide a missing flip, while 0.2 becomes 1 - 0.2 = 0.8.
    twirl->pivot = OrvexEngine::Vector2(0.5f, 0.2f);
    Ref<RenderTexture> source = Bench().SourceImage(64, 48);
    ::Texture* native = static_cast<::Texture*>(const_cast<void*>(Bench().NativeOf(source.Get())));
    // A negative texel height marks the image as upside down. Taking the absolute value first
    // makes the result negative whatever sign it had before.
    native->SetTexelSize(native->GetTexelSizeX(), -std::fabs(native->GetTexelSizeY()));
    // Confirms that the script side sees the native change; otherwise the frame would run as for
    // an upright source.
    ASSERT_LT(source->get_texelSize().y, 0.0f);
    Frame(twirl, source);
    ASSERT_EQ(1u, Bench().Blits().size());
    const BlitRecord& blit = Bench().Blits()[0];
    // The mirroring is vertical, so the horizontal centre stays at 0.5.
    EXPECT_FLOAT_EQ(0.5f, blit.vectors.at(kPropCenterRadius)[0]);
    EXPECT_FLOAT_EQ(0.8f, blit.vectors.at(kPropCenterRadius)[1]);
    EXPECT_NEAR(-0.8727f, blit.floats.at(kPropAngle), 1e-4f);
    // The sine is the entry to check because it changes sign with the angle, to about -0.766. The
    // cosine is the same for 50 and -50 degrees.
    EXPECT_NEAR(std::sin(-50.0f * 0.017453292f), blit.matrices.at(kPropRotationMatrix)[1], 1e-5f);
}

TEST_F(ShaderImageEffectTest, TheCamerasFinalStageReachesTheEffect)
{
    SepiaTone* sepia = NewEffect<SepiaTone>(kSepiaToneShaderName);
    EXPECT_EQ((std::vector<const void*>{Bench().NativeOf(sepia)}), Bench().FinalFilters(EffectCamera()));
    Ref<RenderTexture> source = Bench().SourceImage(32, 32);
    Ref<RenderTexture> destination = Bench().SourceImage(32, 32);
    Bench().ClearRecords();
    // Unlike Frame, this takes the route through the camera, so it covers the effect's joining as
    // well as its drawing.
    Bench().RunFinalFilters(EffectCamera(), source, destination);
    ASSERT_EQ(1u, Bench().Blits().size());
    EXPECT_EQ(kSepiaToneShaderName, Bench().Blits()[0].shader);
    EXPECT_EQ(Bench().NativeOf(destination.Get()), Bench().Blits()[0].destination.texture);
}

TEST_F(ShaderImageEffectTest, TheUtilityForwardersBlit)
{
    Ref<RenderTexture> source = Bench().SourceImage(16, 16);
    Ref<RenderTexture> destination = Bench().SourceImage(16, 16);
    // The shader has two passes, yet the material blit below must leave one record with pass -1,
    // not one record per pass.
    Ref<OrvexEngine::Material> material =
        zembla::New<OrvexEngine::Material>(Bench().AddShader(kSepiaToneShaderName, 2).Get());
    Bench().ClearRecords();
    ImageEffectUtility::Blit(source, destination);
    ImageEffectUtility::BlitWithMaterial(material, source, destination);
    ASSERT_EQ(2u, Bench().Blits().size());
    EXPECT_EQ(BlitRecord::kCopy, Bench().Blits()[0].kind);
    EXPECT_EQ(BlitRecord::kMaterial, Bench().Blits()[1].kind);
    EXPECT_EQ(-1, Bench().Blits()[1].pass) << "every pass";
    // The material was made by the test and belongs to no effect, so no disable would destroy it.
    Object::DestroyImmediate(material.Get());
}
} // namespace
} // namespace effect_test
