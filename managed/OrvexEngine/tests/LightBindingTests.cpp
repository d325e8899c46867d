// Scripts' Light: the colour read through the core's light.

#include <gtest/gtest.h>

#include "Runtime/Lighting/Light/Light.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "managed/OrvexEngine/Light.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"

namespace
{
// The colour is set on the native component and read through its managed wrapper. The four
// components differ, so mixed-up channels would fail.
TEST(LightBindingTest, ColorIsTheLightsGammaColour)
{
    GameObject& object = CreateGameObject("Light", "Transform", "Light", nullptr);
    ::Light& light = *static_cast<::Light*>(object.FindComponentDerivedFrom(::Light::kClassID));
    light.SetColor(ColorRGBA(0.25f, 0.5f, 0.75f, 1.0f));
    auto* managed = reinterpret_cast<OrvexEngine::Light*>(ScriptingWrapperFor(&light));
    ASSERT_NE(nullptr, managed);
    const OrvexEngine::Color color = managed->get_color();
    EXPECT_FLOAT_EQ(0.25f, color.r);
    EXPECT_FLOAT_EQ(0.5f, color.g);
    EXPECT_FLOAT_EQ(0.75f, color.b);
    EXPECT_FLOAT_EQ(1.0f, color.a);

    // Destroying the game object destroys its light too, but the managed wrapper is still held
    // here. A call through it must raise a managed exception instead of reading the destroyed
    // light.
    DestroyObjectImmediate(&object, 0);
    const auto raised = OrvexEngine::testing::RaisedException([&] { managed->get_color(); });
    EXPECT_EQ("System.NullReferenceException", raised.first);
}
} // namespace
