// A glyph on the OpenGL ES device of the software rasteriser: the texels the
// device holds after a request are FreeType's bitmap, byte for byte.
#include <fontconfig/fontconfig.h>

#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"
#include "Runtime/Text/tests/FontTestSupport.h"

namespace
{
// The base class brings up the real device; this fixture makes it current, gives the font code its
// own fontconfig set and owns the objects a test makes.
class FontGlyphReadbackTest : public GfxDeviceGLESTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLESTest::SetUp();
        ASSERT_NE(m_Device, nullptr);
        m_Scope = std::make_unique<ScopedGfxDevice>(m_Device);
        m_Config = FcConfigCreate();
        ASSERT_TRUE(FcConfigParseAndLoad(
            m_Config, reinterpret_cast<const FcChar8*>(TestFontPath("fonts.conf").c_str()), FcTrue));
        ios::SetFontConfiguration(m_Config);
    }
    void TearDown() override
    {
        // The objects go in reverse order of creation, while the device is still current and the
        // font configuration still set.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectImmediate(*it, 0);
        OSFontIndex::Destroy();
        ios::SetFontConfiguration(nullptr);
        // TearDown also runs after a failed assertion in SetUp, and then the configuration may
        // never have been created.
        if (m_Config != nullptr)
            FcConfigDestroy(m_Config);
        // The scope refers to the device, so it has to end before the base class takes the device
        // down.
        m_Scope.reset();
        GfxDeviceGLESTest::TearDown();
    }
    Object& Make(int classID)
    {
        m_Objects.push_back(ProduceObject(classID, 0, kMemBaseObject, kCreationModeRegister));
        return *m_Objects.back();
    }

    std::unique_ptr<ScopedGfxDevice> m_Scope;
    FcConfig* m_Config = nullptr;
    std::vector<Object*> m_Objects;
};
} // namespace

TEST_F(FontGlyphReadbackTest, TheTexelsOfAGlyphAreFreeTypesBitmap)
{
    using Font = TextRenderingPrivate::Font;
    Font& font = static_cast<Font&>(Make(Font::kClassID));
    Texture2D& texture = static_cast<Texture2D&>(Make(Texture2D::kClassID));
    font.SetConvertCase(Font::kDynamicConvertCase);
    font.SetFontSize(16);
    const std::vector<char> bytes = ReadFontFile(TestFontPath("OrvexTestSans.ttf"));
    font.GetFontData().assign(bytes.begin(), bytes.end());
    font.GetFontNames().emplace_back("Orvex Test Sans");
    font.SetTexture(PPtr<Texture>(&texture));
    // Waking comes last, because the font takes up its data, names, size and texture at this
    // point.
    font.AwakeAfterLoad(0);

    // A first glyph moves "A" off the texture's corner.
    const uint16_t text[] = {'B', 'A'};
    ASSERT_TRUE(font.RequestCharactersInTexture(text, 2, 0, 0, nullptr, 1.0f));
    RasterizedGlyph glyph;
    ASSERT_TRUE(font.RenderGlyph('A', 0, 1.0f, 0, glyph));
    Rectf vert, uv;
    // It starts as true, so the assertion below shows that the query wrote it. The plain
    // comparison of rows and columns holds only for an upright glyph.
    bool flipped = true;
    font.GetCharacterRenderInfo('A', 0, 0, vert, uv, flipped);
    ASSERT_FALSE(flipped);
    const int u = static_cast<int>(uv.x * 256.0f + 0.5f);
    // uv.y is the far edge of the cell, so the rows are taken off to reach its first one. Adding
    // 0.5 rounds to the nearest texel instead of cutting a value like 11.999 down to 11.
    const int v = static_cast<int>(uv.y * 256.0f + 0.5f) - glyph.rows;
    // At (0, 0) a mistake in the offset could go unnoticed.
    EXPECT_GT(u + v, 0);
    const uint32_t name = uint32_t(uintptr_t(m_Device->GetNativeTexture(texture.GetTextureID())));
    ASSERT_NE(name, 0u);
    for (int j = 0; j < glyph.rows; ++j)
        for (int i = 0; i < glyph.width; ++i)
        {
            // The single channel reads back as red.
            const uint8_t value = static_cast<uint8_t>(ReadTexel(name, u + i, v + j) & 0xFF);
            ASSERT_EQ(glyph.pixels[static_cast<size_t>(j) * glyph.pitch + i], value) << i << ", " << j;
        }
}
