// Scripts' image callbacks as camera image filters: an effect joins its
// camera's final stage when enabled, in component order, leaves it when
// disabled or destroyed, and the stage's call reaches its OnRenderImage.
#include "scripts/ImageEffects/tests/EffectTestSupport.h"

namespace effect_test
{
namespace
{
using effect_bench::EffectTestBench;
using image_effects::Bloom;
using image_effects::Tonemapping;

TEST_F(EffectTest, AnEffectJoinsItsCamerasFiltersWhenEnabledAndLeavesWhenDisabled)
{
    Tonemapping* tonemapping = NewTonemapping();
    Bloom* bloom = NewBloom();
    const void* first = EffectTestBench::NativeOf(tonemapping);
    const void* second = EffectTestBench::NativeOf(bloom);
    EXPECT_EQ((std::vector<const void*>{first, second}), Bench().FinalFilters(EffectCamera()))
        << "component order";

    tonemapping->set_enabled(false);
    EXPECT_EQ((std::vector<const void*>{second}), Bench().FinalFilters(EffectCamera()));
    tonemapping->set_enabled(true);
    EXPECT_EQ((std::vector<const void*>{first, second}), Bench().FinalFilters(EffectCamera()))
        << "back in its place";

    EXPECT_TRUE(Bench().FilterTransformsToLDR(EffectCamera(), tonemapping)) << "its image callback's marker";
    EXPECT_FALSE(Bench().FilterTransformsToLDR(EffectCamera(), bloom));

    OrvexEngine::Object::DestroyImmediate(bloom);
    EXPECT_EQ((std::vector<const void*>{first}), Bench().FinalFilters(EffectCamera()));
}

TEST_F(EffectTest, TheStagesCallRunsTheScriptsImageCallback)
{
    Tonemapping* tonemapping = NewTonemapping();
    Ref<OrvexEngine::RenderTexture> source = Bench().SourceImage(32, 32, 2);
    Ref<OrvexEngine::RenderTexture> destination = Bench().SourceImage(32, 32);
    Bench().ClearRecords();
    Bench().RunFinalFilters(EffectCamera(), source, destination);
    ASSERT_EQ(1u, Bench().Blits().size());
    EXPECT_EQ(8, Bench().Blits()[0].pass) << "the default operator's pass";
    EXPECT_EQ(EffectTestBench::NativeOf(source.Get()), Bench().Blits()[0].source.texture);
    EXPECT_EQ(EffectTestBench::NativeOf(destination.Get()), Bench().Blits()[0].destination.texture);
    (void)tonemapping;
}
} // namespace
} // namespace effect_test
