// Four effects on one camera through the engine (fog, an overlay multiplying
// by grey, the fast bloom and the vignette, in component order) against the
// same effects run one at a time, each on the previous one's output: the
// fog alone through the camera, then the overlay, the bloom and the vignette
// each run on their own into a texture of their own.
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/GlobalFog.h"
#include "scripts/ImageEffects/OptimizedBloom.h"
#include "scripts/ImageEffects/ScreenOverlay.h"
#include "scripts/ImageEffects/VignetteAndChromaticAberration.h"
#include "scripts/ImageEffects/tests/EnginePathTest.h"

#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Texture2D.h"

namespace effect_test
{
namespace
{
using namespace image_effects;
using OrvexEngine::RenderTexture;

class EngineStackTest : public EnginePathTest
{
protected:
    void TearDown() override
    {
        for (Ref<RenderTexture>& texture : m_Temporaries)
            RenderTexture::ReleaseTemporary(texture);
        if (OrvexEngine::Object::op_Implicit(m_Grey.Get()))
            OrvexEngine::Object::DestroyImmediate(m_Grey.Get());
        EnginePathTest::TearDown();
    }
    Ref<RenderTexture> Temporary()
    {
        m_Temporaries.push_back(RenderTexture::GetTemporary(
            EngineEffectBench::kSize, EngineEffectBench::kSize, 0, OrvexEngine::RenderTextureFormat::ARGB32));
        return m_Temporaries.back();
    }
    Ref<OrvexEngine::Texture2D> Grey()
    {
        m_Grey = zembla::New<OrvexEngine::Texture2D>(4, 4, static_cast<OrvexEngine::TextureFormat>(5), false,
                                                     true);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                m_Grey->SetPixel(x, y, OrvexEngine::Color(0.625f, 0.625f, 0.625f, 1.0f));
        m_Grey->Apply();
        return m_Grey;
    }

    std::vector<Ref<RenderTexture>> m_Temporaries;
    Ref<OrvexEngine::Texture2D> m_Grey;
};

TEST_F(EngineStackTest, TheStackOfFourEqualsItsSingleRunsChained)
{
    if (!StartBench())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    GreyRamp();
    GlobalFog* fog = AddEffect<GlobalFog>();
    fog->fogPassShader = Find(kGlobalFogShaderName);
    fog->fogStart = 0.0f;
    fog->density = 0.03f;
    const Frame fogged = Render();
    // The fog's output, kept for the single runs.
    Ref<RenderTexture> chained = Temporary();
    OrvexEngine::Graphics::Blit(static_cast<OrvexEngine::Texture*>(Bench().Camera()->get_targetTexture()),
                                chained);

    ScreenOverlay* overlay = AddEffect<ScreenOverlay>();
    overlay->overlayPassShader = Find(kScreenOverlayShaderName);
    overlay->overlayImage = Grey();
    OptimizedBloom* bloom = AddEffect<OptimizedBloom>();
    bloom->bloomShader = Find(kOptimizedBloomShaderName);
    bloom->brightThreshold = 0.5f;
    VignetteAndChromaticAberration* vignette = AddEffect<VignetteAndChromaticAberration>();
    vignette->darkenShader = Find(kVignetteDarkenShaderName);
    vignette->blurShader = Find(kSeparableBlurShaderName);
    vignette->aberrationShader = Find(kChromaticAberrationShaderName);
    vignette->darkening = 0.375f;
    const Frame stack = Render();

    overlay->OnRenderImage(chained, Temporary());
    chained = m_Temporaries.back();
    bloom->OnRenderImage(chained, Temporary());
    chained = m_Temporaries.back();
    vignette->OnRenderImage(chained, Temporary());
    EXPECT_TRUE(Bench().Failures().empty()) << Bench().FailureText();
    const Frame single = Bench().ReadTexture(m_Temporaries.back().Get());

    EXPECT_LE(Worst(stack, single), 2) << "within 2/255";
    EXPECT_GT(Worst(fogged, stack), 10) << "the later three change the image";
    // Each stage did its work: darker corners, the overlay's darkening of
    // the brightest band.
    EXPECT_LT(Luma(At(stack, 62, 63)) + 4, Luma(At(stack, 62, 32))) << "the vignette's corner";
    EXPECT_LT(Luma(At(stack, 62, 32)), Luma(At(fogged, 62, 32)) - 20) << "the overlay's grey";
}
} // namespace
} // namespace effect_test
