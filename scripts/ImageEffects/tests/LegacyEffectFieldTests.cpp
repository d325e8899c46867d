// The serialized form of the older effects: the fields a scene stores for
// each, in declaration order, and the values a new component starts with.
#include "scripts/ImageEffects/Legacy/ConeBlur.h"
#include "scripts/ImageEffects/Legacy/ContrastStretch.h"
#include "scripts/ImageEffects/Legacy/MotionBlur.h"
#include "scripts/ImageEffects/Legacy/NoiseAndScratches.h"
#include "scripts/ImageEffects/Legacy/ScreenSpaceAmbientOcclusion.h"
#include "scripts/ImageEffects/Legacy/SimpleEffects.h"
#include "scripts/ImageEffects/tests/EffectTestSupport.h"

#include <string>
#include <vector>

namespace effect_test
{
namespace
{
using namespace image_effects;

// The bits of a field's flags that give its access.
constexpr uint32_t kFieldAccessBits = 0x7;

// The public, serialized fields the class itself declares, in order.
std::vector<std::string> SerializedFields(zembla::Class* klass)
{
    // Public is one value of the three access bits, not a flag of its own, so the bits are masked
    // and compared as a whole. Static and not-serialized are single flags, and either one drops
    // the field. The names keep the order of klass->fields, which is the order the test compares.
    std::vector<std::string> names;
    for (const zembla::Field* field : klass->fields)
        if ((field->flags & kFieldAccessBits) == zembla::kFieldAttrPublic &&
            (field->flags & (zembla::kFieldAttrStatic | zembla::kFieldAttrNotSerialized)) == 0)
            names.push_back(field->name);
    return names;
}

// Compares whole lists of names, so a field that is renamed, added, dropped or moved fails the
// case for its class. A change to an effect's public fields needs the same change in this table.
TEST(LegacyEffectFields, EachEffectStoresItsSettingsInOrder)
{
    struct Case
    {
        zembla::Class* klass;
        std::vector<std::string> fields;
    };
    // An empty list is a check too: SepiaTone must declare no stored field of its own.
    const Case cases[] = {
        {zembla::ClassOf<ShaderImageEffect>(), {"effectShader"}},
        {zembla::ClassOf<ColorCorrectionRamp>(), {"rampTexture"}},
        {zembla::ClassOf<Grayscale>(), {"rampTexture", "rampShift"}},
        {zembla::ClassOf<SepiaTone>(), {}},
        {zembla::ClassOf<Twirl>(), {"extent", "turnDegrees", "pivot"}},
        {zembla::ClassOf<Vortex>(), {"extent", "turnDegrees", "pivot"}},
        {zembla::ClassOf<Blur>(), {"coneIterations", "spreadStep", "coneShader"}},
        {zembla::ClassOf<Glow>(),
         {"glowStrength", "coneIterations", "spreadStep", "glowColor", "addShader", "coneShader",
          "reduceShader"}},
        {zembla::ClassOf<ContrastStretch>(),
         {"adaptRate", "stretchFloor", "stretchCeiling", "luminanceShader", "reduceShader", "adaptShader",
          "applyShader"}},
        {zembla::ClassOf<MotionBlur>(), {"historyWeight", "blurHistory"}},
        {zembla::ClassOf<NoiseAndScratches>(),
         {"monochromeNoise", "grainStrengthMin", "grainStrengthMax", "grainPixelSize", "scratchStrengthMin",
          "scratchStrengthMax", "scratchRate", "scratchWobble", "grainPattern", "scratchPattern", "rgbShader",
          "yuvShader"}},
        {zembla::ClassOf<ScreenSpaceAmbientOcclusion>(),
         {"occlusionRadius", "sampleLevel", "occlusionStrength", "blurWidth", "downsampleFactor",
          "depthFalloff", "minDepthDelta", "occlusionShader", "noiseTexture"}},
    };
    // EXPECT lets the loop go on after a mismatch, so one run names each class that differs.
    for (const Case& c : cases)
        EXPECT_EQ(c.fields, SerializedFields(c.klass)) << c.klass->name;
}

// The values are read as AddEffect leaves them, with no frame run in between. Floats are compared
// exactly, so a default has to be the very float the literal here gives, not one close to it.
TEST_F(EffectTest, NewEffectsStartWithTheirDefaults)
{
    Glow* glow = AddEffect<Glow>();
    EXPECT_EQ(1.5f, glow->glowStrength);
    EXPECT_EQ(3, glow->coneIterations);
    EXPECT_EQ(0.7f, glow->spreadStep);
    // Of the glow colour only the alpha is pinned; the other channels may change without failing
    // here.
    EXPECT_EQ(0.0f, glow->glowColor.a);
    Blur* blur = AddEffect<Blur>();
    EXPECT_EQ(3, blur->coneIterations);
    // Blur and Glow share the names of these two settings but not the spread: 0.6 here, 0.7 for
    // Glow.
    EXPECT_EQ(0.6f, blur->spreadStep);
    ContrastStretch* stretch = AddEffect<ContrastStretch>();
    // Several settings are compared as one vector, so a failure prints them together. The two
    // lists pair up by position and have to be edited together.
    EXPECT_EQ((std::vector<float>{0.02f, 0.2f, 0.6f}),
              (std::vector<float>{stretch->adaptRate, stretch->stretchFloor, stretch->stretchCeiling}));
    MotionBlur* motion = AddEffect<MotionBlur>();
    EXPECT_EQ(0.8f, motion->historyWeight);
    EXPECT_FALSE(motion->blurHistory);
    NoiseAndScratches* noise = AddEffect<NoiseAndScratches>();
    EXPECT_TRUE(noise->monochromeNoise);
    // Paired with the list below, the grain runs from 0.1 to 0.2 at a size of 2, and the scratches
    // from 0.05 to 0.25 at a rate of 10 with a wobble of 0.01.
    EXPECT_EQ((std::vector<float>{0.1f, 0.2f, 2.0f, 0.05f, 0.25f, 10.0f, 0.01f}),
              (std::vector<float>{noise->grainStrengthMin, noise->grainStrengthMax, noise->grainPixelSize,
                                  noise->scratchStrengthMin, noise->scratchStrengthMax, noise->scratchRate,
                                  noise->scratchWobble}));
    ScreenSpaceAmbientOcclusion* occlusion = AddEffect<ScreenSpaceAmbientOcclusion>();
    EXPECT_EQ((std::vector<float>{0.4f, 1.5f, 1.0f, 0.01f}),
              (std::vector<float>{occlusion->occlusionRadius, occlusion->occlusionStrength,
                                  occlusion->depthFalloff, occlusion->minDepthDelta}));
    // The whole-number settings take a vector of their own, so they are compared as integers and
    // not turned into floats.
    EXPECT_EQ((std::vector<int>{1, 2, 2}),
              (std::vector<int>{occlusion->sampleLevel, occlusion->blurWidth, occlusion->downsampleFactor}));
    Vortex* vortex = AddEffect<Vortex>();
    EXPECT_EQ(0.4f, vortex->extent.x);
    EXPECT_EQ(50.0f, vortex->turnDegrees);
    EXPECT_EQ(0.5f, vortex->pivot.y);
}
} // namespace
} // namespace effect_test
