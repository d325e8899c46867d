#include "scripts/sky/tests/PathSceneSupport.h"

#include "scripts/sky/ColourHelper.h"
#include "scripts/sky/SkyAngleMath.h"
#include "scripts/sky/tests/SkyTestScene.h"

namespace sky_test
{
using OrvexEngine::Color;
using OrvexEngine::Vector3;

zembla::Ref<zembla::Array<int32_t>> Ints(std::initializer_list<int32_t> values)
{
    auto array = zembla::Array<int32_t>::New(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (int32_t v : values)
        (*array)[i++] = v;
    return array;
}

zembla::Ref<zembla::Array<Vector3>> Vectors(std::initializer_list<Vector3> values)
{
    auto array = zembla::Array<Vector3>::New(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (Vector3 v : values)
        (*array)[i++] = v;
    return array;
}

Color PaletteEntry(int32_t k)
{
    return Color(static_cast<float>(k) / 32.0f, 0.5f, 0.25f, 1.0f);
}

void PathSceneTest::SetUp()
{
    LineKitTest::SetUp();
    m_Camera = SetUpCameras();
    line_kit::LineObject::SelectCamera3D(m_Camera);
    m_Clock = Disabled<app_scripts::TimeKeeper>("Clock");
    World().AddScript<app_scripts::SkyAngleMath>(World().NewObject("Angles"));
    auto* colours = Disabled<app_scripts::ColourHelper>("Colours");
    app_scripts::ColourHelper::instance = colours;
    colours->palette = zembla::Array<Color>::New(22);
    for (int32_t k = 0; k < 22; ++k)
        (*colours->palette)[k] = PaletteEntry(k);
}

void PathSceneTest::TearDown()
{
    ForgetInstances();
    LineKitTest::TearDown();
    FinalizeCurves();
}
} // namespace sky_test
