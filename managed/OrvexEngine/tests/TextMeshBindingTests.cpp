// Scripts' TextMesh: text, font, size, anchor and colour reach the core's
// component; a destroyed component raises.

#include <gtest/gtest.h>

#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Text/Font/Font.h"
#include "Runtime/Text/TextMesh/TextMesh.h"
#include "managed/OrvexEngine/TextMesh.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// Values go in through the managed object and are read on the native component before the managed
// getters are tried, so a setter and getter that agree on a wrong place are still caught.
TEST(TextMeshBindingTest, PropertiesReachTheComponent)
{
    // The null ends the list of component names.
    GameObject& object = CreateGameObject("Label", "Transform", "TextMesh", nullptr);
    auto& native = *static_cast<TextRenderingPrivate::TextMesh*>(
        object.FindComponentByExactClassID(TextRenderingPrivate::TextMesh::kClassID));
    auto* managed = reinterpret_cast<OrvexEngine::TextMesh*>(ScriptingWrapperFor(&native));
    ASSERT_NE(nullptr, managed);
    Object* fontObject =
        ProduceObject(TextRendering::Font::kClassID, 0, kMemBaseObject, kCreationModeRegister);
    ASSERT_NE(nullptr, fontObject);
    auto* font = reinterpret_cast<OrvexEngine::Font*>(ScriptingWrapperFor(fontObject));

    managed->set_text(reinterpret_cast<zembla::String*>(ScriptingStringNew("Vega")));
    managed->set_font(font);
    {
        // The bare font is not dynamic: each rebuild after the size is set
        // says so and draws at the font's own size.
        LogCapture log;
        // The size has to be set first: with it in place, the anchor and colour changes that
        // follow log the message too, which makes three.
        managed->set_fontSize(18);
        managed->set_anchor(OrvexEngine::TextAnchor::LowerRight);
        managed->set_color(OrvexEngine::Color(1.0f, 0.5f, 0.0f, 1.0f));
        log.Expect("Font size and style overrides are only supported for dynamic fonts.", 3);
    }
    EXPECT_STREQ("Vega", native.GetText().c_str());
    EXPECT_EQ(fontObject, native.GetFont());
    EXPECT_EQ(18, native.GetFontSize());
    EXPECT_EQ(8, native.GetAnchor());
    EXPECT_EQ(ColorRGBA32(255, 128, 0, 255).GetUInt32(), native.GetColor().GetUInt32());

    EXPECT_EQ("Vega", ScriptingStringToCpp(reinterpret_cast<ScriptingStringPtr>(managed->get_text())));
    EXPECT_EQ(font, managed->get_font());
    EXPECT_EQ(18, managed->get_fontSize());
    EXPECT_EQ(OrvexEngine::TextAnchor::LowerRight, managed->get_anchor());
    // The colour is stored in bytes, so the getter returns the rounded value: green went in as
    // 0.5, is 127.5 of 255, is kept as 128 and comes back as about 0.502.
    EXPECT_NEAR(128.0f / 255.0f, managed->get_color().g, 1e-6f);

    // The anchor is kept in 16 bits; red 0.5 rounds to the byte 128.
    {
        LogCapture log;
        // 65537 is 65536 + 1, so the low 16 bits leave an anchor of 1.
        managed->set_anchor(static_cast<OrvexEngine::TextAnchor>(65537));
        managed->set_color(OrvexEngine::Color(0.5f, 0.0f, 0.0f, 1.0f));
        log.Expect("Font size and style overrides are only supported for dynamic fonts.", 2);
    }
    EXPECT_EQ(1, native.GetAnchor());
    EXPECT_EQ(128.0f / 255.0f, managed->get_color().r);

    DestroyObjectImmediate(fontObject, 0);
    DestroyObjectImmediate(&object, 0);
    // Destroying the game object takes its component along, but the managed object lives on. Its
    // getter has to notice that nothing is behind it and raise.
    const auto raised = OrvexEngine::testing::RaisedException([&] { managed->get_fontSize(); });
    EXPECT_EQ("System.NullReferenceException", raised.first);
}
} // namespace
