#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Text/Layout/TextMeshGenerator.h"
#include "Runtime/Text/TextRenderingModule.h"
#include "Runtime/Text/tests/FontTestSupport.h"

namespace
{
// Drops what a list gained after it held `count` callbacks.
template <class List>
void TrimTo(List& list, size_t count)
{
    while (list.size() > count)
        list.Unregister(list[list.size() - 1]);
}

// Starts the module in the test and stops it after; the hooks it sets and
// the callbacks it registers are put back.
class TextRenderingModuleTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        m_SavedSweep = GetPlayerLoopHooks().TextGeneratorCleanup;
        m_SavedModule = GetITextRendering();
        SetITextRendering(nullptr);
        m_SceneCount = GetGlobalCallbacks().afterLoadedSceneIntegration.size();
        m_TextureCount = GetGfxDeviceTextureRebuildCallbacks().size();
        m_MeshCount = GetGfxDeviceMeshCacheCallbacks().size();
    }
    void TearDown() override
    {
        CleanupTextRenderingModule();
        TrimTo(GetGlobalCallbacks().afterLoadedSceneIntegration, m_SceneCount);
        TrimTo(GetGfxDeviceTextureRebuildCallbacks(), m_TextureCount);
        TrimTo(GetGfxDeviceMeshCacheCallbacks(), m_MeshCount);
        GetPlayerLoopHooks().TextGeneratorCleanup = m_SavedSweep;
        SetITextRendering(m_SavedModule);
        FontTest::TearDown();
    }

    PlayerLoopHooks::Hook m_SavedSweep = nullptr;
    TextRendering::ITextRendering* m_SavedModule = nullptr;
    size_t m_SceneCount = 0, m_TextureCount = 0, m_MeshCount = 0;
};
} // namespace

TEST_F(TextRenderingModuleTest, TheInterfaceIsPublishedOnlyBetweenStartAndCleanup)
{
    EXPECT_EQ(nullptr, GetITextRendering());
    InitializeTextRenderingModule();
    ASSERT_NE(nullptr, GetITextRendering());
    EXPECT_EQ(&SweepTextMeshGenerators, GetPlayerLoopHooks().TextGeneratorCleanup);
    CleanupTextRenderingModule();
    EXPECT_EQ(nullptr, GetITextRendering());
}

TEST_F(TextRenderingModuleTest, ASceneLoadEmptiesTheCache)
{
    InitializeTextRenderingModule();
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
    ASSERT_NE(nullptr, GetITextRendering()->GetTextMeshGenerator(font, "ab", 0, 0));
    EXPECT_EQ(1u, GetTextMeshGeneratorCount());
    const GlobalCallbacks::SceneIntegrationList& list = GetGlobalCallbacks().afterLoadedSceneIntegration;
    for (size_t i = 0; i < list.size(); ++i)
        list[i](0, nullptr, 0);
    EXPECT_EQ(0u, GetTextMeshGeneratorCount());
}

TEST_F(TextRenderingModuleTest, TheDeviceReloadClearsFontTexturesAndRebuildsTextMeshes)
{
    InitializeTextRenderingModule();
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
    const uint16_t text[] = {'a', 'b'};
    ASSERT_TRUE(font.RequestCharactersInTexture(text, 2, 0, 0, nullptr, 1.0f));
    ASSERT_TRUE(font.HasCharacterInTexture('a', 0, 0));
    void* generator = GetITextRendering()->GetTextMeshGenerator(font, "ab", 0, 0);
    ASSERT_NE(nullptr, generator);
    float position[2] = {-1.0f, -1.0f};
    GetITextRendering()->GetCursorPosition(generator, 1, position);
    EXPECT_GT(position[0], 0.0f);

    const size_t meshClears = GetGfxDeviceMeshCacheCallbacks().size();
    ASSERT_GE(meshClears, 1u);
    ReloadDeviceResources(4);
    EXPECT_EQ(0u, GetTextMeshGeneratorCount());
    EXPECT_FALSE(font.HasCharacterInTexture('a', 0, 0));
    // Starting again registers nothing twice.
    InitializeTextRenderingModule();
    EXPECT_EQ(meshClears, GetGfxDeviceMeshCacheCallbacks().size());
}
