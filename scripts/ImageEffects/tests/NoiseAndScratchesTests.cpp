// NoiseAndScratches on the bench: the settings kept within range, the
// scratch timer, the grain and scratch scales from the screen size, the
// strengths drawn unchanged, and the choice between the two materials.
#include "Runtime/Foundation/Math/ScriptRandom.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/iOS/Screen/ScreenManagerIPhone.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Random.h"
#include "managed/OrvexEngine/Time.h"
#include "managed/OrvexEngine/Texture2D.h"
#include "scripts/ImageEffects/Legacy/NoiseAndScratches.h"
#include "scripts/ImageEffects/tests/EffectTestSupport.h"

namespace effect_test
{
namespace
{
using namespace image_effects;
using OrvexEngine::Object;
using OrvexEngine::RenderTexture;

// NewNoise builds an effect with both shaders and both patterns in place, and Frame draws it once;
// the tests then read the recorded blit and the effect's own fields.
class NoiseAndScratchesTest : public EffectTest
{
protected:
    // With yuvRuns false the second shader is present but cannot run. That differs from a shader
    // left unset: the first falls back to the RGB material, the second switches the effect off.
    NoiseAndScratches* NewNoise(bool yuvRuns = true)
    {
        NoiseAndScratches* effect = AddEffect<NoiseAndScratches>();
        effect->rgbShader = Bench().AddShader(kNoiseRgbShaderName, 1);
        effect->yuvShader = yuvRuns ? Bench().AddShader(kNoiseYuvShaderName, 1)
                                    : Bench().AddBrokenShader("Hidden/Effects/BrokenNoise");
        // The two patterns differ in size on both axes, so a scale computed from the wrong texture
        // shows: on a 640 x 480 screen the grain ratios are 10 and 7.5, the scratch ratios 5 and
        // 15.
        effect->grainPattern = Bench().SourceImage(64, 64);
        effect->scratchPattern = Bench().SourceImage(128, 32);
        Bench().World().Step();
        return effect;
    }
    void Frame(NoiseAndScratches* effect)
    {
        Ref<RenderTexture> source = Bench().SourceImage(64, 48);
        Ref<RenderTexture> destination = Bench().SourceImage(64, 48);
        // Cleared after the images are made, so that index 0 is the first blit of this frame.
        Bench().ClearRecords();
        effect->OnRenderImage(source, destination);
    }
};

// The platform's surface at a fixed size while it lives; the world's size
// comes back after.
class FixedScreen
{
public:
    // The members read the current size before the body replaces it; read any later, they would
    // save the new size and the destructor would restore nothing.
    FixedScreen(int width, int height, int orientation)
        : m_Width(GetScreenManager().GetWidth()), m_Height(GetScreenManager().GetHeight()),
          m_Orientation(GetScreenManager().GetScreenOrientation())
    {
        OnUpdateSurfaceSize(width, height, orientation);
    }
    // Runs at the end of the scope even when an ASSERT leaves the test early.
    ~FixedScreen() { OnUpdateSurfaceSize(m_Width, m_Height, m_Orientation); }

private:
    int m_Width;
    int m_Height;
    int m_Orientation;
};

TEST_F(NoiseAndScratchesTest, SettingsAreKeptWithinTheirRanges)
{
    NoiseAndScratches* effect = NewNoise();
    // Each of the four values lies outside its range: 0 rises to 0.1, 100 falls to 30, -1 rises to
    // 0 and 7 falls to 5.
    effect->grainPixelSize = 0.0f;
    effect->scratchRate = 100.0f;
    effect->scratchWobble = -1.0f;
    effect->grainStrengthMax = 7.0f;
    {
        FixedScreen screen(640, 480, kLandscapeLeft);
        Frame(effect);
    }
    EXPECT_FLOAT_EQ(0.1f, effect->grainPixelSize);
    EXPECT_FLOAT_EQ(30.0f, effect->scratchRate);
    EXPECT_FLOAT_EQ(0.0f, effect->scratchWobble);
    EXPECT_FLOAT_EQ(5.0f, effect->grainStrengthMax);
    // 640 / 64 = 10, divided by the limited grain size 0.1, gives 100. The limit therefore has to
    // be applied before the scale is computed; the 0 set above would leave a division by zero.
    EXPECT_FLOAT_EQ(100.0f, Bench().Blits().at(0).vectors.at(kPropGrainOffsetScale)[2])
        << "ten times the ratio of screen to grain texture";
}

TEST_F(NoiseAndScratchesTest, EachFrameDrawsItsRandomNumbersInOrder)
{
    NoiseAndScratches* effect = NewNoise();
    // The minimum lies above the maximum on purpose, to see that the effect does not reorder them.
    effect->grainStrengthMin = 0.4f;
    effect->grainStrengthMax = 0.1f;
    // The script random state is shared by the whole process, so it is copied here and put back
    // once the expected numbers are drawn.
    const Rand saved = GetScriptRandomState();
    GetScriptRandomState().SetSeed(7);
    {
        FixedScreen screen(640, 480, kLandscapeLeft);
        Frame(effect);
    }
    // The same seed replays the sequence the frame has consumed. The nine draws below must stay in
    // the effect's order, as swapping two of them gives each the other's number.
    GetScriptRandomState().SetSeed(7);
    // The timer has run out on a new effect, so the frame draws a new one first. A draw of 0.5 at
    // a rate of 10 would give 0.5 x 2 / 10 = 0.1 seconds.
    const float timer = OrvexEngine::Random::get_value() * 2.0f / effect->scratchRate;
    const float scratchX = OrvexEngine::Random::get_value();
    const float scratchY = OrvexEngine::Random::get_value();
    const float grainX = OrvexEngine::Random::get_value();
    const float grainY = OrvexEngine::Random::get_value();
    const float wobbleX = OrvexEngine::Random::get_value();
    const float wobbleY = OrvexEngine::Random::get_value();
    const float grainStrength = OrvexEngine::Random::Range(0.4f, 0.1f);
    // The test leaves the scratch strengths alone, so these bounds have to match the values the
    // effect starts with.
    const float scratchStrength = OrvexEngine::Random::Range(0.05f, 0.25f);
    GetScriptRandomState() = saved;

    // The frame's own time is taken off in the same frame that sets the timer, hence the
    // subtraction.
    EXPECT_FLOAT_EQ(timer - OrvexEngine::Time::get_deltaTime(), effect->scratchTimer);
    const BlitRecord& blit = Bench().Blits().at(0);
    const float screenWidth = 640.0f;
    const float screenHeight = 480.0f;
    // The scales come to 640 / 64 x 0.5 = 5 and 480 / 64 x 0.5 = 3.75; the 0.5 is one over a grain
    // size of 2. The vectors are compared exactly, so the arithmetic keeps the effect's order of
    // operations.
    EXPECT_EQ((std::vector<float>{grainX, grainY, screenWidth / 64.0f * 0.5f, screenHeight / 64.0f * 0.5f}),
              blit.vectors.at(kPropGrainOffsetScale));
    // The wobble moves the scratch by at most a hundredth of the texture. The scales are 640 / 128
    // = 5 and 480 / 32 = 15, with no grain size in them.
    EXPECT_EQ((std::vector<float>{scratchX + wobbleX * 0.01f, scratchY + wobbleY * 0.01f,
                                  screenWidth / 128.0f, screenHeight / 32.0f}),
              blit.vectors.at(kPropScratchOffsetScale));
    EXPECT_EQ((std::vector<float>{grainStrength, scratchStrength, 0.0f, 0.0f}),
              blit.vectors.at(kPropNoiseStrength))
        << "a reversed range goes to the draw unchanged";
    EXPECT_EQ(Bench().NativeOf(effect->grainPattern.Get()), blit.textures.at(kPropGrainTex));
    EXPECT_EQ(Bench().NativeOf(effect->scratchPattern.Get()), blit.textures.at(kPropScratchTex));
}

TEST_F(NoiseAndScratchesTest, TheGrainScaleFollowsTheScreenAndTheGrainTexelSize)
{
    NoiseAndScratches* effect = NewNoise();
    {
        FixedScreen screen(1024, 768, kLandscapeLeft);
        // Makes sure the new size has reached the script side before the frame is drawn from it.
        ASSERT_EQ(1024, OrvexEngine::Screen::get_width());
        Frame(effect);
    }
    const std::vector<float>& grain = Bench().Blits().at(0).vectors.at(kPropGrainOffsetScale);
    // 1024 / 64 x 0.5 = 8 across and 768 / 64 x 0.5 = 6 up.
    EXPECT_FLOAT_EQ(8.0f, grain[2]);
    EXPECT_FLOAT_EQ(6.0f, grain[3]);
    const std::vector<float>& scratch = Bench().Blits().at(0).vectors.at(kPropScratchOffsetScale);
    EXPECT_FLOAT_EQ(1024.0f / 128.0f, scratch[2]) << "the screen, not the 64 x 48 source";
    EXPECT_FLOAT_EQ(768.0f / 32.0f, scratch[3]);
}

TEST_F(NoiseAndScratchesTest, TheMaterialFollowsTheMonochromeSwitchAndTheDevice)
{
    NoiseAndScratches* effect = NewNoise();
    Frame(effect);
    EXPECT_EQ(kNoiseRgbShaderName, Bench().Blits().at(0).shader);
    // The switch is read in each frame, so the same effect changes its material without being
    // enabled again.
    effect->monochromeNoise = false;
    Frame(effect);
    EXPECT_EQ(kNoiseYuvShaderName, Bench().Blits().at(0).shader);

    NoiseAndScratches* fallback = NewNoise(false);
    // A second shader that cannot run does not switch the effect off; it is only remembered in
    // yuvUnsupported, and the RGB material serves both settings.
    EXPECT_TRUE(fallback->get_enabled());
    EXPECT_TRUE(fallback->yuvUnsupported);
    fallback->monochromeNoise = false;
    Frame(fallback);
    EXPECT_EQ(kNoiseRgbShaderName, Bench().Blits().at(0).shader);
    EXPECT_TRUE(fallback->yuvMaterial.IsNull());

    const size_t live = LiveOwnedObjects();
    effect->set_enabled(false);
    // The first effect has drawn with both materials by now, so disabling it destroys two objects.
    // The fallback stays enabled and counts the same on both sides.
    EXPECT_EQ(live - 2, LiveOwnedObjects());
}

TEST_F(NoiseAndScratchesTest, AMissingShaderIsLoggedAndSwitchesItOff)
{
    // Built by hand because NewNoise would fill in yuvShader, which has to stay unset here.
    NoiseAndScratches* effect = AddEffect<NoiseAndScratches>();
    effect->rgbShader = Bench().AddShader(kNoiseRgbShaderName, 1);
    // The capture stands before the step, since the message is logged during it.
    LogCapture capture;
    capture.Expect("a shader is missing");
    Bench().World().Step();
    EXPECT_FALSE(effect->get_enabled());
}
TEST_F(NoiseAndScratchesTest, AMissingPatternRaisesInTheFrameAndDrawsNothing)
{
    NoiseAndScratches* effect = NewNoise();
    effect->grainPattern = nullptr;
    Ref<RenderTexture> source = Bench().SourceImage(32, 32);
    Ref<RenderTexture> destination = Bench().SourceImage(32, 32);
    Bench().ClearRecords();
    LogCapture capture;
    capture.Expect("NullReferenceException");
    // The frame goes through the filter chain rather than a direct call, so the exception ends up
    // as the log line the capture waits for.
    Bench().RunFinalFilters(EffectCamera(), source, destination);
    EXPECT_TRUE(Bench().Blits().empty());
    // An exception in a frame leaves the effect enabled; only the shader checks switch it off.
    EXPECT_TRUE(effect->get_enabled());
}
} // namespace
} // namespace effect_test
