// A label whose text is set but not yet committed, drawn through a kit
// camera on the software rasteriser: the camera's pre-cull flush commits it,
// so the frame's pixels show the new text.

#include "scripts/SpriteKit/tests/KitPixelFixture.h"
#include "scripts/SpriteKit/KitCamera.h"
#include "scripts/SpriteKit/TextMesh.h"
#include "scripts/SpriteKit/tests/TestFonts.h"

#include <vector>

namespace
{
using OrvexEngine::Color;
using OrvexEngine::Vector3;
using sprite_kit::zorpTextMesh;
using sprite_kit::zorpTextUpdateQueue;
using zembla::Ref;
using zembla::String;

class TextMeshPixelTest : public sprite_kit_test::KitPixelTest
{
protected:
    void TearDown() override
    {
        if (OrvexEngine::Object::op_Implicit(zorpTextUpdateQueue::instance.Get()))
            OrvexEngine::Object::DestroyImmediate(zorpTextUpdateQueue::instance->get_gameObject());
        zorpTextUpdateQueue::instance = nullptr;
        KitPixelTest::TearDown();
    }
};

TEST_F(TextMeshPixelTest, ALabelSetBeforeTheKitCameraCullsShowsItsNewTextInThatFrame)
{
    if (m_Owner.Device() == nullptr || !m_Owner.ES3())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    OrvexEngine::GameObject* cameraObject = m_World->NewObject("Kit camera");
    OrvexEngine::Camera* engineCamera = cameraObject->AddComponent<OrvexEngine::Camera>();
    engineCamera->set_backgroundColor(Color(0, 0, 0.5f, 1));
    engineCamera->set_clearFlags(OrvexEngine::kCameraClearSolidColor);
    cameraObject->get_transform()->set_position(Vector3(0.0f, 0.0f, -10.0f));
    m_World->AddScript<sprite_kit::zorpCamera>(cameraObject);
    RenderTexture& target = Target();
    ::Camera& camera = *static_cast<::Camera*>(engineCamera->GetCachedPtr());
    camera.SetTargetTexture(&target);

    sprite_kit::zorpFontData* font = sprite_kit_test::NewTestFont(*m_World);
    font->sourceMaterial = Ref<OrvexEngine::Material>(VertexColorMaterial());
    zorpTextMesh* label = m_World->NewObject("Label")->AddComponent<zorpTextMesh>();
    label->set_Font(font);
    label->set_Anchor(4);
    // One glyph far larger than the view, around its middle: the middle anchor
    // puts the glyph's box at (-40, -40) to (0, 0).
    label->set_Scale(Vector3(40.0f, 40.0f, 1.0f));
    label->get_transform()->set_position(Vector3(20.0f, 20.0f, 0.0f));
    label->set_Color(Color(1.0f, 0.0f, 0.0f, 1.0f));
    label->set_Text(String::Empty());
    zorpTextMesh::CommitAll();

    Render(camera, target);
    EXPECT_EQ(Middle(target), (std::vector<uint8_t>{0, 0, 128})) << "no text yet";

    label->set_Text(String::FromUtf8("a"));
    ASSERT_NE(label->dirtyFlags, sprite_kit::zorpTextUpdateFlags::DirtyNone) << "set, not yet committed";
    EXPECT_EQ(Render(camera, target), 1u);
    EXPECT_EQ(label->dirtyFlags, sprite_kit::zorpTextUpdateFlags::DirtyNone);
    EXPECT_EQ(Middle(target), (std::vector<uint8_t>{255, 0, 0})) << "the glyph, drawn in the same frame";
}
} // namespace
