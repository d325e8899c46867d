/*
 * Checks what a raw image draws, what its setters mark for rebuilding, and how it sizes itself to
 * its texture. Meshes are produced by calling OnPopulateMesh directly on the shared vertex helper,
 * while Frame runs a canvas pass that clears the dirty marks. The shared helper, work mesh and
 * white texture are statics, so the tests and TearDown put them back.
 */
#include "managed/UI/Graphics/RawImage.h"

#include "managed/OrvexEngine/Texture2D.h"
#include "managed/UI/tests/ManagedUITestSupport.h"

namespace
{
using namespace OrvexEngine;
using GameObject = OrvexEngine::GameObject;
using Object = OrvexEngine::Object;
using zembla::Ref;

class RawImageTest : public ui_test::ManagedUITest
{
protected:
    // The textures are kept in a list because the tests make them directly, outside any game
    // object; they are destroyed before the base fixture is torn down.
    void TearDown() override
    {
        for (const Ref<Texture2D>& texture : m_Textures)
            Object::DestroyImmediate(texture.Get());
        m_Textures.clear();
        ManagedUITest::TearDown();
        if (Object::op_Implicit(Graphic::s_SharedWorkMesh.Get()))
            Object::DestroyImmediate(Graphic::s_SharedWorkMesh.Get());
        Graphic::s_SharedWorkMesh = Ref<Mesh>();
    }
    RawImage* NewRawImage(float width = 100, float height = 50)
    {
        // Each call makes a canvas of its own, so several images in one test share no parent.
        GameObject* object = NewRect("Raw", NewCanvas("Canvas"), 0, 0, width, height)->get_gameObject();
        object->AddComponent<CanvasRenderer>();
        return AddScript<RawImage>(object);
    }
    Ref<Texture2D> NewTexture(int32_t width, int32_t height)
    {
        Ref<Texture2D> texture = zembla::New<Texture2D>(width, height);
        m_Textures.push_back(texture);
        return texture;
    }
    static void Frame() { Canvas::SendWillRenderCanvases(); }

    std::vector<Ref<Texture2D>> m_Textures;
};

TEST_F(RawImageTest, WithoutATextureTheWhiteTextureIsDrawnTinted)
{
    // The test runtime has no built-in white texture: one of the test's stands in.
    const Ref<Texture2D> engineWhite = Graphic::s_SharedWhiteTexture;
    if (!Object::op_Implicit(engineWhite.Get()))
        Graphic::s_SharedWhiteTexture = NewTexture(1, 1);
    RawImage* image = NewRawImage();
    image->set_color(Color(1.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_FALSE(Graphic::get_sharedWhiteTexture().IsNull());
    EXPECT_EQ(Graphic::get_sharedWhiteTexture().Get(), image->get_drawTexture().Get());
    Ref<VertexHelper> vh = Graphic::get_sharedVertexHelper();
    image->OnPopulateMesh(vh);
    ASSERT_EQ(4, vh->get_vertexCount());
    UIVertex v{};
    // Vertex 2 is the top right corner. A rect 100 wide centred on its pivot ends at x = 50, where
    // the full UV area reaches 1.
    vh->ReadVertex(v, 2);
    EXPECT_EQ(255, v.color.r);
    EXPECT_EQ(0, v.color.g);
    EXPECT_EQ(50.0f, v.position.x);
    EXPECT_EQ(1.0f, v.uv0.x);
    vh->Clear();
    Graphic::s_SharedWhiteTexture = engineWhite;
}

TEST_F(RawImageTest, TheSameTextureAgainMarksNothingAndTheUVAreaMapsOntoTheRect)
{
    RawImage* image = NewRawImage();
    Ref<Texture2D> texture = NewTexture(8, 8);
    image->set_texture(Ref<Texture>(texture.Get()));
    // Clears the marks left by creation and by the first texture, so the checks below see the
    // later setters alone.
    Frame();
    ASSERT_FALSE(image->IsGeometryDirty() || image->IsMaterialDirty());
    image->set_texture(Ref<Texture>(texture.Get()));
    EXPECT_FALSE(image->IsGeometryDirty() || image->IsMaterialDirty()) << "the same texture";
    image->set_uvArea(Rect(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_FALSE(image->IsGeometryDirty()) << "the same area";

    image->set_uvArea(Rect(0.25f, 0.5f, 0.5f, 0.25f));
    EXPECT_TRUE(image->IsGeometryDirty());
    EXPECT_FALSE(image->IsMaterialDirty());
    Ref<VertexHelper> vh = Graphic::get_sharedVertexHelper();
    image->OnPopulateMesh(vh);
    ASSERT_EQ(4, vh->get_vertexCount());
    // The area runs from 0.25 to 0.25 + 0.5 across and from 0.5 to 0.5 + 0.25 up. Corners go
    // bottom left, top left, top right, bottom right.
    const float expected[4][2] = {{0.25f, 0.5f}, {0.25f, 0.75f}, {0.75f, 0.75f}, {0.75f, 0.5f}};
    for (int32_t i = 0; i < 4; ++i)
    {
        UIVertex v{};
        vh->ReadVertex(v, i);
        EXPECT_EQ(expected[i][0], v.uv0.x) << i;
        EXPECT_EQ(expected[i][1], v.uv0.y) << i;
    }
    vh->Clear();
}

TEST_F(RawImageTest, NativeSizeIsTheShownPartRoundedHalfToEven)
{
    struct Case
    {
        int32_t width, height;
        Rect area;
        float nativeWidth, nativeHeight;
    };
    // The sizes before rounding are 128, 1.5, 2.5 and 3.5 across. Ties go to the even neighbour,
    // giving 128, 2, 2 and 4; the third height, 4 x 0.125 = 0.5, becomes 0.
    for (const Case& c :
         {Case{256, 128, Rect(0, 0, 0.5f, 1), 128, 128}, Case{3, 4, Rect(0, 0, 0.5f, 1), 2, 4},
          Case{5, 4, Rect(0, 0, 0.5f, 0.125f), 2, 0}, Case{7, 4, Rect(0, 0, 0.5f, 1), 4, 4}})
    {
        RawImage* image = NewRawImage();
        image->set_texture(Ref<Texture>(NewTexture(c.width, c.height).Get()));
        image->set_uvArea(c.area);
        image->ResizeToNative();
        const Vector2 size = image->get_rectTransform()->get_sizeDelta();
        EXPECT_EQ(c.nativeWidth, size.x) << c.width;
        EXPECT_EQ(c.nativeHeight, size.y) << c.height;
    }
}
} // namespace
