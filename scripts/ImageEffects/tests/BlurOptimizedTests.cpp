// The optimized blur's frame on the bench: the work size for every shift
// count, the tap spacing of the reduction and of each iteration, the passes of
// each kind, the filter mode it leaves and its fallback.
#include "Runtime/Textures/Texture/Texture.h"
#include "scripts/ImageEffects/BlurOptimized.h"
#include "scripts/ImageEffects/tests/EffectTestSupport.h"

namespace effect_test
{
namespace
{
using image_effects::BlurOptimized;
using namespace image_effects;

// Each test gets its blur from NewBlur, runs frames on it and then reads the bench's record of
// blits, so it checks which passes were asked for, not the pixels.
class BlurOptimizedTest : public EffectTest
{
protected:
    BlurOptimized* NewBlur(bool brokenShader = false)
    {
        BlurOptimized* blur = AddEffect<BlurOptimized>();
        blur->blurShader = brokenShader ? Bench().AddBrokenShader("Hidden/Effects/BlurBroken")
                                        : Bench().AddShader(kBlurOptimizedShaderName, 5);
        // The shader has to be set before this step, because the effect prepares itself when it
        // starts and would be switched off without a usable shader.
        Bench().World().Step();
        return blur;
    }
    // Meant for the shader passes, which carry the parameter; the closing copy is never asked for
    // it.
    static std::vector<float> Parameter(const BlitRecord& blit) { return blit.vectors.at(kPropParameter); }
};

TEST_F(BlurOptimizedTest, DefaultsReduceToHalfSizeAndWidenEachIteration)
{
    BlurOptimized* blur = NewBlur();
    RunFrame(blur, 1024, 768);
    const std::vector<BlitRecord>& blits = Bench().Blits();
    ASSERT_EQ(6u, blits.size()) << "reduction, two iterations of two passes, upscaling copy";
    EXPECT_EQ(0, blits[0].pass);
    EXPECT_EQ((std::vector<float>{1.5f, -1.5f, 0.0f, 0.0f}), Parameter(blits[0]));
    const int passes[] = {1, 2, 1, 2};
    // The blur size of 3 is halved along with the image, giving 1.5, and each iteration adds 1.
    // Both passes of an iteration share one spacing.
    const float spacing[] = {1.5f, 1.5f, 2.5f, 2.5f};
    for (size_t i = 1; i < 5; ++i)
    {
        EXPECT_EQ(kBlurOptimizedShaderName, blits[i].shader);
        EXPECT_EQ(passes[i - 1], blits[i].pass) << i;
        EXPECT_EQ((std::vector<float>{spacing[i - 1], -spacing[i - 1], 0.0f, 0.0f}), Parameter(blits[i]))
            << i;
    }
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(512, blits[i].destination.width) << i;
        EXPECT_EQ(384, blits[i].destination.height) << i;
    }
    // The last blit only enlarges the 512 x 384 result to the frame's size, without a pass of the
    // blur shader.
    EXPECT_EQ(BlitRecord::kCopy, blits[5].kind);
    EXPECT_EQ(512, blits[5].source.width);
    EXPECT_EQ(1024, blits[5].destination.width);
    EXPECT_EQ(768, blits[5].destination.height);
}

TEST_F(BlurOptimizedTest, ShiftCountsAreTakenModuloThirtyTwoAndTheWorkSizeIsAtLeastOne)
{
    struct Case
    {
        int shift;
        int width;
        int height;
        float spacing;
    };
    // 1 / 2^31 times the blur size of 3.
    const float tiny = 3.0f / 2147483648.0f;
    // Shifting 1001 x 601 by 1 drops the remainders and gives 500 x 300. A shift of 31 leaves 0,
    // which is raised to 1. The low five bits decide, so 32 acts as 0 and -1 as 31, for the
    // spacing too.
    const Case cases[] = {
        {0, 1001, 601, 3.0f}, {1, 500, 300, 1.5f}, {31, 1, 1, tiny}, {32, 1001, 601, 3.0f}, {-1, 1, 1, tiny}};
    BlurOptimized* blur = NewBlur();
    for (const Case& c : cases)
    {
        blur->downsampleShift = c.shift;
        RunFrame(blur, 1001, 601);
        const BlitRecord& reduction = Bench().Blits().at(0);
        EXPECT_EQ(c.width, reduction.destination.width) << c.shift;
        EXPECT_EQ(c.height, reduction.destination.height) << c.shift;
        // The comparison is relative, so the spacing of about 1.4e-9 for a shift of 31 is still
        // told apart from zero.
        EXPECT_FLOAT_EQ(c.spacing, Parameter(reduction)[0]) << c.shift;
        EXPECT_EQ(c.shift, blur->downsampleShift) << "the field is left as it was set";
    }
    EXPECT_EQ(1, ShiftedWorkSize(1, 1));
    // 35 modulo 32 is 3, and the largest int shows that the shift doesn't overflow.
    EXPECT_EQ(0x7fffffff >> 3, ShiftedWorkSize(0x7fffffff, 35));
}

TEST_F(BlurOptimizedTest, IterationCountAndKindChooseThePasses)
{
    struct Case
    {
        int iterations;
        int kind;
        std::vector<int> passes;
    };
    // The -1 at the end of each list marks the closing copy. No iterations, or a negative count,
    // leave just the reduction and the copy, and a kind of 7 picks the same passes as 1.
    const Case cases[] = {{0, 0, {0, -1}},
                          {1, 1, {0, 3, 4, -1}},
                          {3, 0, {0, 1, 2, 1, 2, 1, 2, -1}},
                          {-2, 0, {0, -1}},
                          {2, 7, {0, 3, 4, 3, 4, -1}}};
    BlurOptimized* blur = NewBlur();
    for (const Case& c : cases)
    {
        blur->blurIterations = c.iterations;
        blur->blurKind = c.kind;
        RunFrame(blur, 64, 48);
        // The whole list is compared, so the test relies on RunFrame leaving only its own frame's
        // blits in the record.
        std::vector<int> passes;
        for (const BlitRecord& blit : Bench().Blits())
            passes.push_back(blit.kind == BlitRecord::kCopy ? -1 : blit.pass);
        EXPECT_EQ(c.passes, passes) << c.iterations << " " << c.kind;
    }
}

TEST_F(BlurOptimizedTest, TheSourceIsLeftBilinearAndTheTemporariesKeepItsFormat)
{
    BlurOptimized* blur = NewBlur();
    Ref<OrvexEngine::RenderTexture> source = Bench().SourceImage(64, 48, 2);
    // Starting from point filtering makes the later check meaningful: the filter mode can only
    // read 1 if the effect changed it.
    source->set_filterMode(OrvexEngine::FilterMode::Point);
    Ref<OrvexEngine::RenderTexture> destination = Bench().SourceImage(64, 48, 2);
    Bench().ClearRecords();
    // Counted before and after the call, so a temporary that the effect fails to release shows up
    // as a difference.
    const size_t inUse = Bench().TemporariesInUse();
    blur->OnRenderImage(source, destination);
    EXPECT_EQ(inUse, Bench().TemporariesInUse());
    const auto* native = static_cast<const ::Texture*>(Bench().NativeOf(source.Get()));
    ASSERT_NE(nullptr, native);
    EXPECT_EQ(1, native->GetFilterMode());
    // The last blit goes to the destination, not to a temporary, and is left out. Writing i + 1 <
    // size also keeps an empty record from wrapping around.
    for (size_t i = 0; i + 1 < Bench().Blits().size(); ++i)
        EXPECT_EQ(2, Bench().Blits()[i].destination.format) << i;
}

TEST_F(BlurOptimizedTest, AnUnsupportedShaderCopiesTheFrameWithTheWarning)
{
    // The capture must exist before NewBlur, since the first of the two warnings comes from the
    // step inside it.
    LogCapture capture;
    // Once when it starts, once in the frame after it was switched on again.
    capture.Expect("has been switched off: the current platform does not support it.", 2);
    BlurOptimized* blur = NewBlur(true);
    EXPECT_FALSE(blur->get_enabled());
    // Switching on gives the effect another try. The frame that follows finds the shader still
    // unsupported, copies the image and switches the effect off again.
    blur->set_enabled(true);
    RunFrame(blur, 64, 48);
    ASSERT_EQ(1u, Bench().Blits().size());
    EXPECT_EQ(BlitRecord::kCopy, Bench().Blits()[0].kind);
    EXPECT_FALSE(blur->get_enabled());
}

TEST_F(BlurOptimizedTest, DisablingDestroysTheMaterialAndTheNextFrameMakesANewOne)
{
    BlurOptimized* blur = NewBlur();
    RunFrame(blur, 64, 48);
    ASSERT_TRUE(OrvexEngine::Object::op_Implicit(blur->blurMaterial.Get()));
    // Taken after a frame, when the material exists, so disabling must lower the count by exactly
    // one.
    const size_t live = LiveOwnedObjects();
    blur->set_enabled(false);
    EXPECT_FALSE(OrvexEngine::Object::op_Implicit(blur->blurMaterial.Get()));
    EXPECT_EQ(live - 1, LiveOwnedObjects());
    blur->set_enabled(true);
    RunFrame(blur, 64, 48);
    EXPECT_TRUE(OrvexEngine::Object::op_Implicit(blur->blurMaterial.Get()));
    // Six blits mean the full blur ran with the new material; the fallback would have made a
    // single copy.
    EXPECT_EQ(6u, Bench().Blits().size());
}
} // namespace
} // namespace effect_test
