#include "scripts/ImageEffects/tests/EffectTestSupport.h"

namespace effect_test
{
using namespace image_effects;

void EffectTest::SetUp()
{
    m_Bench = std::make_unique<effect_bench::EffectTestBench>(std::vector<std::string>{
        kPropColorBuffer, kPropIntensity, kPropThreshold, kPropOffsets, kPropTintColor, kPropSaturation,
        kPropStretchWidth, kPropColorA, kPropExposure, kPropCurve, kPropRangeScale, kPropAdaptionSpeed,
        kPropHdrParams, kPropSmallTex},
        std::vector<std::string>{kPropColorBuffer, kPropCurve, kPropSmallTex});
    m_Camera = m_Bench->NewCamera();
}

void EffectTest::TearDown()
{
    m_Bench.reset();
}

Bloom* EffectTest::NewBloom()
{
    Bloom* bloom = AddEffect<Bloom>();
    bloom->blendShader = Bench().AddShader(kBloomBlendShaderName, 11);
    bloom->flareShader = Bench().AddShader(kBloomLensFlareShaderName, 1);
    bloom->blurFlareShader = Bench().AddShader(kBloomBlurFlareShaderName, 5);
    bloom->brightPassShader = Bench().AddShader(kBloomBrightPassShaderName, 2);
    Bench().World().Step();
    return bloom;
}

Tonemapping* EffectTest::NewTonemapping()
{
    Tonemapping* tonemapping = AddEffect<Tonemapping>();
    tonemapping->toneShader = Bench().AddShader(kTonemapperShaderName, 11);
    Bench().World().Step();
    return tonemapping;
}

std::vector<BlitRecord> EffectTest::BlitsWith(const char* shader) const
{
    std::vector<BlitRecord> blits;
    for (const BlitRecord& blit : m_Bench->Blits())
        if (blit.shader == shader)
            blits.push_back(blit);
    return blits;
}
} // namespace effect_test
