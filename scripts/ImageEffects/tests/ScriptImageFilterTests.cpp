// Scripts' image callbacks as camera image filters: an effect joins its
// camera's final stage when enabled, in component order, leaves it when
// disabled or destroyed, and the stage's call reaches its OnRenderImage; a
// script enabled before its game object had a camera joins the camera when
// it comes.
#include "Platform/Zembla/ClassBuilder.h"
#include "scripts/ImageEffects/tests/EffectTestSupport.h"

namespace effect_test
{
// A script with an image callback and no camera requirement.
class ImageCallbackProbe : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(ImageCallbackProbe, OrvexEngine::MonoBehaviour)
public:
    // Counts the call and draws nothing, so a test can tell how often a stage reached this script
    // without looking at blits.
    void OnRenderImage(Ref<OrvexEngine::RenderTexture>, Ref<OrvexEngine::RenderTexture>) { ++calls; }
    int calls = 0;
};

// Describes the probe to the script runtime. The callback is listed under a name string next to
// the C++ member pointer, so renaming the method means changing both.
void ZemblaDescribe(zembla::ClassBuilder<ImageCallbackProbe>& c)
{
    c.Name("ImageEffectsTests", "ImageCallbackProbe").Image("AppScripts");
    c.Method<&ImageCallbackProbe::OnRenderImage>("OnRenderImage", zembla::kMethodAttrPublic);
}

ZEMBLA_REGISTER(ImageCallbackProbe);

namespace
{
using effect_bench::EffectTestBench;
using image_effects::Bloom;
using image_effects::Tonemapping;

TEST_F(EffectTest, AnEffectJoinsItsCamerasFiltersWhenEnabledAndLeavesWhenDisabled)
{
    Tonemapping* tonemapping = NewTonemapping();
    Bloom* bloom = NewBloom();
    // Filters are compared by the native component's address, which stays the same while the
    // component is switched off and on.
    const void* first = EffectTestBench::NativeOf(tonemapping);
    const void* second = EffectTestBench::NativeOf(bloom);
    EXPECT_EQ((std::vector<const void*>{first, second}), Bench().FinalFilters(EffectCamera()))
        << "component order";

    tonemapping->set_enabled(false);
    EXPECT_EQ((std::vector<const void*>{second}), Bench().FinalFilters(EffectCamera()));
    // Bloom is already in the list at this point. Appending on enable would give second, first;
    // the expected order shows that the place follows the component's position on the object.
    tonemapping->set_enabled(true);
    EXPECT_EQ((std::vector<const void*>{first, second}), Bench().FinalFilters(EffectCamera()))
        << "back in its place";

    EXPECT_TRUE(Bench().FilterTransformsToLDR(EffectCamera(), tonemapping)) << "its image callback's marker";
    EXPECT_FALSE(Bench().FilterTransformsToLDR(EffectCamera(), bloom));

    // Destroying an effect that is still enabled must also take it out of the camera's list,
    // without a separate disable first.
    OrvexEngine::Object::DestroyImmediate(bloom);
    EXPECT_EQ((std::vector<const void*>{first}), Bench().FinalFilters(EffectCamera()));
}

TEST_F(EffectTest, TheStagesCallRunsTheScriptsImageCallback)
{
    Tonemapping* tonemapping = NewTonemapping();
    Ref<OrvexEngine::RenderTexture> source = Bench().SourceImage(32, 32, 2);
    Ref<OrvexEngine::RenderTexture> destination = Bench().SourceImage(32, 32);
    // Drops whatever the set-up recorded, so the count of one below belongs to the stage's call
    // alone.
    Bench().ClearRecords();
    // Goes through the camera's filter list and not straight to OnRenderImage. With a single
    // filter, the given source and destination reach the callback directly, with no buffer in
    // between.
    Bench().RunFinalFilters(EffectCamera(), source, destination);
    ASSERT_EQ(1u, Bench().Blits().size());
    EXPECT_EQ(8, Bench().Blits()[0].pass) << "the default operator's pass";
    EXPECT_EQ(EffectTestBench::NativeOf(source.Get()), Bench().Blits()[0].source.texture);
    EXPECT_EQ(EffectTestBench::NativeOf(destination.Get()), Bench().Blits()[0].destination.texture);
    (void)tonemapping;
}

TEST_F(EffectTest, AScriptEnabledBeforeItsCameraJoinsTheCameraWhenItComes)
{
    OrvexEngine::GameObject* object = Bench().World().NewObject("Late Camera");
    ImageCallbackProbe* probe = Bench().World().AddScript<ImageCallbackProbe>(object);
    ImageCallbackProbe* disabled = Bench().World().AddScript<ImageCallbackProbe>(object);
    disabled->set_enabled(false);
    // The step passes while the object has no camera, so the enabled probe finds nothing to join
    // yet.
    Bench().World().Step();
    // No step follows, so the camera's arrival itself must collect the scripts already waiting on
    // the object.
    OrvexEngine::Camera* camera = object->AddComponent<OrvexEngine::Camera>();
    ASSERT_NE(nullptr, camera);
    EXPECT_EQ((std::vector<const void*>{EffectTestBench::NativeOf(probe)}), Bench().FinalFilters(camera))
        << "the enabled script only";
    // Enabling the camera again goes over the same scripts, and a probe that has already joined
    // must not be added twice.
    camera->set_enabled(false);
    camera->set_enabled(true);
    EXPECT_EQ(1u, Bench().FinalFilters(camera).size()) << "joined once however often the camera is enabled";
    // Here the camera exists first, so this covers the usual route of a script joining as it is
    // enabled. It lands after the first probe, in component order.
    disabled->set_enabled(true);
    EXPECT_EQ(
        (std::vector<const void*>{EffectTestBench::NativeOf(probe), EffectTestBench::NativeOf(disabled)}),
        Bench().FinalFilters(camera));

    // Two filters now run in one stage, and each callback must be reached exactly once.
    Bench().RunFinalFilters(camera, Bench().SourceImage(8, 8), Bench().SourceImage(8, 8));
    EXPECT_EQ(1, probe->calls);
    EXPECT_EQ(1, disabled->calls);
}
} // namespace
} // namespace effect_test
