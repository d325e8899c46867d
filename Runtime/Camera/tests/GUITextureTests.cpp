/*
 * Checks the vertices, indices, passes and texture properties that GUI texture drawing produces,
 * using a device that keeps the chunks and draws it receives. A test draws and then reads the last
 * chunk through GUIVertex, which has to match the layout the drawing code writes. The fixture
 * resets the graphics capabilities before and after each test, because they are shared and one
 * test changes them. The last test sends the splash screen through the same drawing function by
 * way of replaced image hooks.
 */
#include "Runtime/Camera/GUITexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/Camera/tests/ChunkCaptureDevice.h"
#include "Runtime/Files/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Splash/SplashScreen.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/Formats/TextureFormat.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Testing/LogCapture.h"

namespace
{
// Chunk memory is read as this type, so field order and size matter: 12 bytes of position, 4 of
// colour and 8 of texture coordinates make the stride of 24 checked below.
struct GUIVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};

// A material whose shader has `passes` passes that every device takes.
Material* MakeMaterial(const char* name, int passes = 1)
{
    std::string text = std::string("Shader \"") + name + "\" { SubShader {";
    for (int i = 0; i < passes; ++i)
        text += " Pass { Program \"vp\" { SubProgram { \"v\" } } Program \"fp\" { SubProgram { \"f\" } } }";
    text += " } }";
    // The shader made here is not freed with the material. A caller has to fetch it from the
    // material first and then destroy both.
    return Material::CreateMaterialFromShaderText(text.c_str(), 0);
}

class GUITextureTest : public ::testing::Test
{
protected:
    GUITextureTest() : m_Scoped(&m_Device) { GetGraphicsCaps().SetDefaults(); }
    void SetUp() override
    {
        m_Material = MakeMaterial("Test/GUITexture");
        m_Texture = Texture2D::CreateFromCode(0, kMemBaseObject);
        ASSERT_TRUE(m_Texture->InitTexture(64, 32, kTexFormatRGBA32, 0, 1, 1, nullptr));
    }
    void TearDown() override
    {
        DestroyAndFreeObject(m_Texture);
        // Fetched now, because the material cannot be asked for it once it is destroyed.
        Shader* shader = m_Material->GetShader();
        DestroyAndFreeObject(m_Material);
        DestroyAndFreeObject(shader);
        GetGraphicsCaps().SetDefaults();
    }
    // Needs at least one chunk, since back() on an empty vector is undefined.
    const ChunkCaptureDevice::Chunk& LastChunk() const { return m_Device.chunks.back(); }
    const GUIVertex* Vertices() const
    {
        return m_Device.VerticesOf<GUIVertex>(static_cast<int>(m_Device.chunks.size() - 1));
    }

    ChunkCaptureDevice m_Device;
    ScopedGfxDevice m_Scoped;
    Material* m_Material = nullptr;
    Texture2D* m_Texture = nullptr;
};
} // namespace

TEST_F(GUITextureTest, EdgesRoundToWholePixels)
{
    struct Case
    {
        float x;
        float width;
        float left;
        float right;
    };
    // Edges go to the nearest whole number and halves go up: 10.5 and 30.5 give 11 and 31, -0.6
    // and 9.4 give -1 and 9, 2.49 and 5.49 give 2 and 5. Truncation would fail the first two
    // cases, with 10 and 0 as left edges.
    for (Case c :
         {Case{10.5f, 20.0f, 11.0f, 31.0f}, Case{-0.6f, 10.0f, -1.0f, 9.0f}, Case{2.49f, 3.0f, 2.0f, 5.0f}})
    {
        DrawGUITexture(Rectf(c.x, 4.0f, c.width, 8.0f), m_Texture, ColorRGBA32(255, 128, 0, 255), m_Material);
        // An assertion, not an expectation, because the lines below read four vertices.
        ASSERT_EQ(4u, LastChunk().vertexCount) << c.x;
        const GUIVertex* v = Vertices();
        EXPECT_EQ(c.left, v[0].position.x) << c.x;
        EXPECT_EQ(c.right, v[1].position.x) << c.x;
        EXPECT_EQ(c.left, v[2].position.x) << c.x;
        EXPECT_EQ(c.right, v[3].position.x) << c.x;
    }
}

TEST_F(GUITextureTest, PlainQuadHasFourVerticesAndSixIndices)
{
    const ColorRGBA32 color(10, 20, 30, 40);
    // The four zeros are the borders, and with none the result is a plain quad. The height is
    // negative, so the edge at y + height is 10 - 4 = 6.
    DrawGUITexture(Rectf(0.0f, 10.0f, 8.0f, -4.0f), m_Texture, Rectf(0.25f, 0.5f, 0.5f, 0.25f), 0, 0, 0, 0,
                   color, m_Material);
    const ChunkCaptureDevice::Chunk& chunk = LastChunk();
    EXPECT_EQ(24u, chunk.stride);
    EXPECT_EQ(kPrimitiveTriangles, chunk.topology);
    ASSERT_EQ(4u, chunk.vertexCount);
    ASSERT_EQ(6u, chunk.indexCount);
    // The triangles share the edge between vertices 1 and 2. Vertices 0 and 1 are the left and
    // right ends of one horizontal edge, 2 and 3 those of the other.
    EXPECT_EQ((std::vector<uint16_t>{0, 2, 1, 1, 2, 3}), chunk.indices);
    const GUIVertex* v = Vertices();
    // The y + height edge (6) takes the bottom of the source rectangle.
    EXPECT_EQ(6.0f, v[0].position.y);
    EXPECT_EQ(10.0f, v[2].position.y);
    EXPECT_EQ(0.25f, v[0].uv.x);
    EXPECT_EQ(0.5f, v[0].uv.y);
    // The source rectangle is given as origin and size, so the far corner is 0.25 + 0.5 = 0.75
    // across and 0.5 + 0.25 = 0.75 up.
    EXPECT_EQ(0.75f, v[3].uv.x);
    EXPECT_EQ(0.75f, v[3].uv.y);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(0.0f, v[i].position.z);
        EXPECT_EQ(color, v[i].color);
    }
    ASSERT_EQ(1u, m_Device.draws.size());
    EXPECT_EQ(13u, m_Device.draws[0].channelMask);
}

TEST_F(GUITextureTest, BordersMakeANineSliceGrid)
{
    // A single border is enough for the grid.
    DrawGUITexture(Rectf(0.0f, 0.0f, 100.0f, 50.0f), m_Texture, 16, 0, 0, 0, ColorRGBA32(255, 255, 255, 255),
                   m_Material);
    // Four columns by four rows give 16 vertices, and nine cells of six indices give 54. Borders
    // of 0 keep their cells, which then have no area.
    ASSERT_EQ(16u, LastChunk().vertexCount);
    ASSERT_EQ(54u, LastChunk().indexCount);

    DrawGUITexture(Rectf(0.0f, 0.0f, 100.0f, 50.0f), m_Texture, 16, 8, 4, 2, ColorRGBA32(255, 255, 255, 255),
                   m_Material);
    const GUIVertex* v = Vertices();
    // The borders come in the order left, right, top, bottom. Left 16 and right 8 put the inner
    // columns at 16 and 100 - 8 = 92.
    const float xs[4] = {0.0f, 16.0f, 92.0f, 100.0f};
    // A border counts as pixels on the screen and as texels in the 64 by 32 image: the right
    // border of 8 sits at u = 1 - 8 / 64 = 0.875.
    const float us[4] = {0.0f, 16.0f / 64.0f, 1.0f - 8.0f / 64.0f, 1.0f};
    // Rows run from the y + height edge back to y, while v rises from 0. The bottom border of 2
    // gives 50 - 2 = 48 with v 2 / 32, and the top border of 4 gives y 4 with v 0.875.
    const float ys[4] = {50.0f, 48.0f, 4.0f, 0.0f};
    const float vs[4] = {0.0f, 2.0f / 32.0f, 1.0f - 4.0f / 32.0f, 1.0f};
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            const GUIVertex& vertex = v[row * 4 + column];
            EXPECT_EQ(xs[column], vertex.position.x) << row << column;
            EXPECT_EQ(ys[row], vertex.position.y) << row << column;
            EXPECT_FLOAT_EQ(us[column], vertex.uv.x) << row << column;
            EXPECT_FLOAT_EQ(vs[row], vertex.uv.y) << row << column;
        }
    }
    // Cells are stored row by row with six indices each, so the centre cell, number 4, begins at
    // index 24. Its corners are vertices 5 and 6 and, one row of four further on, 9 and 10, in the
    // same pattern as the plain quad.
    const std::vector<uint16_t>& indices = LastChunk().indices;
    // The centre cell starts at vertex 5.
    EXPECT_EQ((std::vector<uint16_t>{5, 9, 6, 6, 9, 10}),
              std::vector<uint16_t>(indices.begin() + 24, indices.begin() + 30));
    EXPECT_EQ(15, *std::max_element(indices.begin(), indices.end()));
}

TEST_F(GUITextureTest, NullTextureIsAnErrorAndDrawsNothing)
{
    LogCapture capture;
    capture.Expect("DrawGUITexture: texture is null");
    DrawGUITexture(Rectf(0.0f, 0.0f, 10.0f, 10.0f), nullptr, ColorRGBA32(255, 255, 255, 255), m_Material);
    EXPECT_TRUE(m_Device.chunks.empty());
    EXPECT_TRUE(m_Device.draws.empty());
}

TEST_F(GUITextureTest, ABuiltinShaderTheResourceFileLacksDrawsNothingWithoutAnError)
{
    // The filled table names the shader, but no file holds it (as in a player
    // whose built-in resources leave it out): nothing is drawn, and a missing
    // built-in shader is no error here.
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    // The manager is shared by the process, so the table filled here is emptied again at the end
    // of the test.
    resources.InitializeResources();
    {
        LogCapture capture;
        // No material is passed, so the function has to look for a built-in shader itself.
        DrawGUITexture(Rectf(0.0f, 0.0f, 10.0f, 10.0f), m_Texture, ColorRGBA32(255, 255, 255, 255));
        EXPECT_TRUE(capture.Messages().empty());
    }
    EXPECT_TRUE(m_Device.draws.empty());
    resources.DestroyAllResources();
}

TEST_F(GUITextureTest, NoChunkDrawsNothing)
{
    // The device now refuses to give out a chunk, and the function has to return without a draw
    // instead of writing vertices.
    m_Device.chunksAvailable = false;
    DrawGUITexture(Rectf(0.0f, 0.0f, 10.0f, 10.0f), m_Texture, ColorRGBA32(255, 255, 255, 255), m_Material);
    EXPECT_TRUE(m_Device.draws.empty());
}

TEST_F(GUITextureTest, EveryPassOfTheMaterialDrawsTheChunk)
{
    Material* twoPasses = MakeMaterial("Test/TwoPasses", 2);
    DrawGUITexture(Rectf(0.0f, 0.0f, 10.0f, 10.0f), m_Texture, ColorRGBA32(255, 255, 255, 255), twoPasses);
    ASSERT_EQ(2u, m_Device.draws.size());
    // The geometry is written once, and both passes draw that same chunk.
    EXPECT_EQ(m_Device.draws[0].chunk, m_Device.draws[1].chunk);
    // An offset below 0 would mean that the texture was never set on the material.
    EXPECT_GE(twoPasses->GetProperties().FindTextureOffset(FastPropertyName::LookupOrRegister("_MainTex")),
              0);
    Shader* shader = twoPasses->GetShader();
    DestroyAndFreeObject(twoPasses);
    DestroyAndFreeObject(shader);
}

TEST_F(GUITextureTest, PaddedTexturesGetTheScaleOfTheirImage)
{
    const int32_t mainTexST = FastPropertyName::LookupOrRegister("_MainTex_ST");
    // Reads the four floats stored under the scale and offset name: scale x, scale y, offset x,
    // offset y.
    auto scaleOffset = [&](ShaderPropertySheet& sheet)
    {
        const int offset = sheet.FindOffset(kShaderPropVector, mainTexST);
        EXPECT_GE(offset, 0);
        const float* values = reinterpret_cast<const float*>(sheet.GetValue(offset));
        return std::vector<float>(values, values + 4);
    };

    // Without non-power-of-two support 100 x 60 is kept as 128 x 64.
    GetGraphicsCaps().npotTextureLevel = 0;
    Texture2D* padded = Texture2D::CreateFromCode(0, kMemBaseObject);
    ASSERT_TRUE(padded->InitTexture(100, 60, kTexFormatRGBA32, 0, 1, 1, nullptr));
    ASSERT_EQ(128, padded->GetGLWidth());
    ASSERT_EQ(64, padded->GetGLHeight());
    ShaderPropertySheet sheet(kMemShader);
    SetGUITextureProperties(sheet, padded);
    // The scale is image size over stored size: 100 / 128 = 0.78125 and 60 / 64 = 0.9375. Both are
    // exact in binary, so comparing with equality works.
    EXPECT_EQ((std::vector<float>{0.78125f, 0.9375f, 0.0f, 0.0f}), scaleOffset(sheet));

    // A power-of-two texture keeps scale 1.
    ShaderPropertySheet plain(kMemShader);
    SetGUITextureProperties(plain, m_Texture);
    EXPECT_EQ((std::vector<float>{1.0f, 1.0f, 0.0f, 0.0f}), scaleOffset(plain));
    DestroyAndFreeObject(padded);
}

namespace
{
// The splash hooks are plain functions without a context argument, so the test hands them its
// images and material through these globals.
Texture* s_SplashImages[2] = {};
Material* s_SplashMaterial = nullptr;

Object* FindSplashImage(const char* name)
{
    // Any name other than the logo's gets the second image.
    return std::string(name) == kSplashLogoImageName ? s_SplashImages[0] : s_SplashImages[1];
}

void DrawSplashImage(Object* image, const SplashRect& rect, const ColorRGBA32& tint)
{
    // The cast relies on FindSplashImage returning only entries of s_SplashImages, which are
    // textures.
    DrawGUITexture(Rectf(rect.x, rect.y, rect.width, rect.height), static_cast<Texture*>(image), tint,
                   s_SplashMaterial);
}
} // namespace

TEST_F(GUITextureTest, SplashDrawsItsTwoImagesAsGUITextures)
{
    PlayerSettings* settings = static_cast<PlayerSettings*>(
        AllocateInstanceID(ProduceObjectOfClass<PlayerSettings>(kMemBaseObject, kCreationModeRegister)));
    settings->m_ShowOrvexSplashScreen = true;
    // The settings go into their slot before the splash is drawn, with the flag that turns it on
    // already set.
    SetGameManagerInSlot(kPlayerSettingsSlot, settings);
    SetScreenManager(new FixedScreen(640, 1136));
    Texture2D* lettering = Texture2D::CreateFromCode(0, kMemBaseObject);
    ASSERT_TRUE(lettering->InitTexture(32, 8, kTexFormatRGBA32, 0, 1, 1, nullptr));
    s_SplashImages[0] = m_Texture;
    s_SplashImages[1] = lettering;
    s_SplashMaterial = m_Material;
    SetSplashScreenImageFunctions(&FindSplashImage, &DrawSplashImage);

    DrawSplashScreenAt(1.0);
    ASSERT_EQ(2u, m_Device.chunks.size());
    // u = 256 on this screen: the logo spans x 192..448, y 468..724, upside down.
    const GUIVertex* logo = m_Device.VerticesOf<GUIVertex>(0);
    // The logo is centred across the screen: (640 - 256) / 2 = 192, and 192 + 256 = 448.
    EXPECT_EQ(192.0f, logo[0].position.x);
    EXPECT_EQ(448.0f, logo[1].position.x);
    // Vertex 0 takes y + height and vertex 2 takes y, so these values mean that the rectangle came
    // with y 724 and height -256. That is what turns the image over.
    EXPECT_EQ(468.0f, logo[0].position.y);
    EXPECT_EQ(724.0f, logo[2].position.y);
    EXPECT_EQ(0.0f, logo[0].uv.y);
    EXPECT_EQ(ColorRGBA32(128, 128, 128, 255), logo[0].color);
    const GUIVertex* text = m_Device.VerticesOf<GUIVertex>(1);
    // The second image keeps full white, while the logo is drawn with a tint of 128.
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), text[0].color);
    EXPECT_EQ(2u, m_Device.draws.size());

    // Past the splash nothing more is drawn.
    DrawSplashScreenAt(4.5);
    // Still the two chunks of the first call, since the second call at 4.5 adds none.
    EXPECT_EQ(2u, m_Device.chunks.size());

    // The hooks, the screen manager and the settings slot are cleared before the objects are
    // destroyed, so no shared state is left pointing at them.
    ResetSplashScreenImageFunctions();
    SetScreenManager(nullptr);
    SetGameManagerInSlot(kPlayerSettingsSlot, nullptr);
    DestroyAndFreeObject(settings);
    DestroyAndFreeObject(lettering);
}
