// What the object model reads from every effect class's attributes: its
// component-menu path, whether it requires a Camera on its game object and
// whether it runs in edit mode, each as the effect's description states it.
#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "scripts/ImageEffects/Antialiasing.h"
#include "scripts/ImageEffects/Bloom.h"
#include "scripts/ImageEffects/BloomAndFlares.h"
#include "scripts/ImageEffects/BlurOptimized.h"
#include "scripts/ImageEffects/CameraMotionBlur.h"
#include "scripts/ImageEffects/ColorCorrectionCurves.h"
#include "scripts/ImageEffects/ColorCorrectionLookup.h"
#include "scripts/ImageEffects/ContrastEnhance.h"
#include "scripts/ImageEffects/CreaseShading.h"
#include "scripts/ImageEffects/EdgeDetection.h"
#include "scripts/ImageEffects/EffectDrawingUtility.h"
#include "scripts/ImageEffects/FilmicNoiseAndGrain.h"
#include "scripts/ImageEffects/Fisheye.h"
#include "scripts/ImageEffects/GlobalFog.h"
#include "scripts/ImageEffects/Legacy/ConeBlur.h"
#include "scripts/ImageEffects/Legacy/ContrastStretch.h"
#include "scripts/ImageEffects/Legacy/MotionBlur.h"
#include "scripts/ImageEffects/Legacy/NoiseAndScratches.h"
#include "scripts/ImageEffects/Legacy/ScreenSpaceAmbientOcclusion.h"
#include "scripts/ImageEffects/Legacy/ShaderImageEffect.h"
#include "scripts/ImageEffects/Legacy/SimpleEffects.h"
#include "scripts/ImageEffects/LegacyDepthOfField.h"
#include "scripts/ImageEffects/OptimizedBloom.h"
#include "scripts/ImageEffects/ScatterDepthOfField.h"
#include "scripts/ImageEffects/ScreenOverlay.h"
#include "scripts/ImageEffects/ScreenSpaceAmbientObscurance.h"
#include "scripts/ImageEffects/SunShafts.h"
#include "scripts/ImageEffects/TiltShift.h"
#include "scripts/ImageEffects/Tonemapping.h"
#include "scripts/ImageEffects/VignetteAndChromaticAberration.h"
#include "scripts/ImageEffects/tests/EffectTestSupport.h"

#include <string>

namespace effect_test
{
namespace
{
using namespace image_effects;

// Where a description says nothing about an attribute, the class may carry
// it or not.
enum class Stated
{
    // The attribute must be present, and the test fails for the class when it is not.
    kYes,
    // Nothing is checked in either direction, so adding or dropping the attribute on such a class
    // leaves the test passing.
    kUnstated,
};

// The class's own menu path; null without a menu attribute.
const char* MenuPath(zembla::Class* klass)
{
    // Class descriptors are compared by address below, so this has to be the same descriptor that
    // an attribute's getClass returns.
    zembla::Class* menu = zembla::ClassOf<OrvexEngine::ComponentMenuAttribute>();
    // Only this class's own list is walked and no base class is consulted, so a path found here
    // was put on the class itself. The first menu attribute ends the search. An entry without a
    // getClass function is passed over before the call that would otherwise go through a null
    // pointer.
    for (const zembla::CustomAttribute& attribute : klass->attributes)
        if (attribute.getClass != nullptr && attribute.getClass() == menu)
            return attribute.text != nullptr ? attribute.text : "";
    // Null is kept for "no menu attribute", while an attribute with null text comes back as an
    // empty string. The table relies on the difference: ShaderImageEffect expects "" and
    // EffectDrawingUtility expects null.
    return nullptr;
}

// Unlike MenuPath, this asks the engine's helper which components the class requires instead of
// reading the attribute list, so it tests the answer that the helper gives to its callers.
bool RequiresCamera(zembla::Class* klass)
{
    // The helper works on system types, so the class is converted first. The Ref holds the
    // returned array for as long as the loop reads it.
    Ref<zembla::Array<Ref<zembla::SystemType>>> required =
        OrvexEngine::AttributeHelperEngine::GetRequiredComponents(zembla::GetSystemType(klass));
    // A null array is taken as "requires nothing" and has to be handled before Length is called on
    // it.
    if (required.IsNull())
        return false;
    // The match below is by object address, which works because one class yields one system type
    // object.
    zembla::SystemType* camera = zembla::GetSystemType(zembla::ClassOf<OrvexEngine::Camera>());
    for (int32_t i = 0; i < required->Length(); ++i)
        if ((*required)[i].Get() == camera)
            return true;
    // The class has requirements, but Camera is not among them.
    return false;
}

// One row of the table: a class and what its description states about it. The menu path is always
// compared, while the other two are compared only where they are kYes.
struct Case
{
    // Must not be null, since the loop reads the class's name and attributes through it.
    zembla::Class* klass;
    // Null: no menu entry.
    const char* menuPath;
    // kYes demands that Camera is among the required components. Requiring some other component
    // does not satisfy it.
    Stated camera;
    // kYes demands that the engine's helper reports the class as one that runs in edit mode.
    Stated editMode;
};

// Adds nothing to EffectTest but a suite name of its own. The inherited SetUp still builds the
// bench before the classes are looked up.
class EffectAttributeTest : public EffectTest
{
};

// Table driven: a new effect needs one more row and no new code. A mismatch in one row is reported
// with the class's name and the loop goes on, so a single run lists all mismatches.
TEST_F(EffectAttributeTest, EveryEffectCarriesItsMenuPathCameraRequirementAndEditMode)
{
    using zembla::ClassOf;
    // Short local names keep a table row readable. They hold the same values as the enumerators.
    constexpr Stated kYes = Stated::kYes;
    constexpr Stated kUnstated = Stated::kUnstated;
    // The path is compared character for character, including case and the bracketed suffixes, so
    // a renamed menu entry has to be changed here too. In the path column "" means a menu
    // attribute with empty text and nullptr means no menu attribute at all. The last two columns
    // are the Camera requirement and edit mode, in that order; both have the same type, so the
    // compiler does not notice if they are swapped.
    const Case cases[] = {
        {ClassOf<ShaderImageEffect>(), "", kUnstated, kUnstated},
        {ClassOf<ColorCorrectionRamp>(), "Image Effects/Color Adjustments/Color Correction (Ramp)", kUnstated,
         kUnstated},
        {ClassOf<Grayscale>(), "Image Effects/Color Adjustments/Grayscale", kUnstated, kUnstated},
        {ClassOf<SepiaTone>(), "Image Effects/Color Adjustments/Sepia Tone", kUnstated, kUnstated},
        {ClassOf<Twirl>(), "Image Effects/Displacement/Twirl", kUnstated, kUnstated},
        {ClassOf<Vortex>(), "Image Effects/Displacement/Vortex", kUnstated, kUnstated},
        {ClassOf<Blur>(), "Image Effects/Blur/Blur", kUnstated, kUnstated},
        {ClassOf<Glow>(), "Image Effects/Bloom and Glow/Glow (Deprecated)", kYes, kUnstated},
        {ClassOf<ContrastStretch>(), "Image Effects/Color Adjustments/Contrast Stretch", kUnstated,
         kUnstated},
        {ClassOf<MotionBlur>(), "Image Effects/Blur/Motion Blur (Color Accumulation)", kYes, kUnstated},
        {ClassOf<NoiseAndScratches>(), "Image Effects/Noise/Noise and Scratches", kYes, kUnstated},
        {ClassOf<ScreenSpaceAmbientOcclusion>(), "Image Effects/Rendering/Screen Space Ambient Occlusion",
         kYes, kUnstated},
        {ClassOf<ScreenSpaceAmbientObscurance>(), "Image Effects/Rendering/Screen Space Ambient Obscurance",
         kYes, kUnstated},
        {ClassOf<Antialiasing>(), "Image Effects/Other/Antialiasing", kYes, kUnstated},
        {ClassOf<Bloom>(), "Image Effects/Bloom and Glow/Bloom", kYes, kUnstated},
        {ClassOf<BloomAndFlares>(), "Image Effects/Bloom and Glow/BloomAndFlares (3.5, Deprecated)", kYes,
         kUnstated},
        {ClassOf<BlurOptimized>(), "Image Effects/Blur/Blur (Optimized)", kYes, kUnstated},
        {ClassOf<CameraMotionBlur>(), "Image Effects/Camera/Camera Motion Blur", kYes, kUnstated},
        {ClassOf<ColorCorrectionCurves>(),
         "Image Effects/Color Adjustments/Color Correction (Curves, Saturation)", kUnstated, kUnstated},
        {ClassOf<ColorCorrectionLookup>(),
         "Image Effects/Color Adjustments/Color Correction (3D Lookup Texture)", kUnstated, kUnstated},
        {ClassOf<ContrastEnhance>(), "Image Effects/Color Adjustments/Contrast Enhance (Unsharp Mask)",
         kUnstated, kUnstated},
        {ClassOf<CreaseShading>(), "Image Effects/Edge Detection/Crease Shading", kYes, kYes},
        {ClassOf<LegacyDepthOfField>(), "Image Effects/Camera/Depth of Field (deprecated)", kYes, kYes},
        {ClassOf<ScatterDepthOfField>(), "Image Effects/Camera/Depth of Field (Lens Blur, Scatter, DX11)",
         kYes, kYes},
        {ClassOf<EdgeDetection>(), "Image Effects/Edge Detection/Edge Detection", kYes, kYes},
        {ClassOf<OptimizedBloom>(), "Image Effects/Bloom and Glow/Bloom (Optimized)", kYes, kYes},
        {ClassOf<Fisheye>(), "Image Effects/Displacement/Fisheye", kYes, kYes},
        {ClassOf<GlobalFog>(), "Image Effects/Rendering/Global Fog", kYes, kYes},
        {ClassOf<FilmicNoiseAndGrain>(), "Image Effects/Noise/Noise And Grain (Filmic)", kYes, kYes},
        {ClassOf<EffectDrawingUtility>(), nullptr, kYes, kYes},
        {ClassOf<ScreenOverlay>(), "Image Effects/Other/Screen Overlay", kYes, kYes},
        {ClassOf<SunShafts>(), "Image Effects/Rendering/Sun Shafts", kYes, kYes},
        {ClassOf<TiltShift>(), "Image Effects/Camera/Tilt Shift (Lens Blur)", kYes, kYes},
        {ClassOf<Tonemapping>(), "Image Effects/Color Adjustments/Tonemapping", kYes, kYes},
        {ClassOf<VignetteAndChromaticAberration>(), "Image Effects/Camera/Vignette and Chromatic Aberration",
         kYes, kYes},
    };
    // Each row is independent of the others, so their order does not affect the result.
    for (const Case& c : cases)
    {
        // An ASSERT and not an EXPECT, because the next lines read through the pointer. A null
        // class therefore ends the whole test and leaves the later rows unchecked.
        ASSERT_NE(nullptr, c.klass);
        // Added to the failure messages below, which otherwise could not tell which row of the
        // loop failed.
        const std::string name = c.klass->name;
        // May be null, and both branches below have to allow for that.
        const char* menu = MenuPath(c.klass);
        if (c.menuPath == nullptr)
        {
            // Compares the pointer itself, so a menu attribute with empty text fails here: its
            // path is "" and not null.
            EXPECT_EQ(nullptr, menu) << name;
        }
        else
        {
            // Both sides become strings so that the text is compared and not the addresses. A
            // std::string must not be built from null, so a missing attribute is turned into
            // "(none)", which matches no path in the table and reads clearly in the failure
            // message.
            EXPECT_EQ(std::string(c.menuPath), menu != nullptr ? std::string(menu) : "(none)") << name;
        }
        // kUnstated skips the check and does not assert that the requirement is absent. Glow is
        // checked here, for example, and Grayscale is not.
        if (c.camera == Stated::kYes)
        {
            EXPECT_TRUE(RequiresCamera(c.klass)) << name << " requires a Camera";
        }
        if (c.editMode == Stated::kYes)
        {
            // Goes through the engine's helper, as the Camera check does, so the class is judged
            // by the answer the helper gives and not by its raw attribute list.
            EXPECT_TRUE(
                OrvexEngine::AttributeHelperEngine::CheckIsEditorScript(zembla::GetSystemType(c.klass)))
                << name << " runs in edit mode";
        }
    }
}
} // namespace
} // namespace effect_test
