// The effects' drawing utility through the engine's immediate drawing: a
// quad at normalised coordinates colours the texels it names with its
// source, and the one-texel border colours the frame of the target only.
#include "managed/OrvexEngine/Graphics.h"
#include "scripts/ImageEffects/EffectDrawingUtility.h"
#include "scripts/ImageEffects/EffectShaderProperties.h"
#include "scripts/ImageEffects/tests/EnginePathTest.h"

namespace effect_test
{
namespace
{
using namespace image_effects;
// Draws into small render targets and compares the texels read back with the set that should have
// been coloured. The fixture creates the targets and materials and keeps a reference to each, so
// that teardown can destroy them before the base class shuts down. Each test starts the bench
// before it creates any engine object, and is skipped when that fails.
constexpr int kSide = 16;

class EngineDrawingTest : public EnginePathTest
{
protected:
    // A target of kSide texels a side cleared to the colour.
    Ref<OrvexEngine::RenderTexture> Cleared(const OrvexEngine::Color& color)
    {
        Ref<OrvexEngine::RenderTexture> target = zembla::New<OrvexEngine::RenderTexture>(kSide, kSide, 0);
        OrvexEngine::RenderTexture::set_active(target);
        OrvexEngine::GL::Clear(false, true, color);
        OrvexEngine::RenderTexture::set_active(nullptr);
        // Registered here so that TearDown destroys it; a test never destroys its target itself.
        m_Targets.push_back(target);
        return target;
    }
    Ref<OrvexEngine::Material> NewMaterial(const char* shader)
    {
        Ref<OrvexEngine::Material> material = zembla::New<OrvexEngine::Material>(Find(shader).Get());
        m_Materials.push_back(material);
        return material;
    }
    void TearDown() override
    {
        // The engine objects go first, while the base fixture's own teardown has still to run.
        for (Ref<OrvexEngine::RenderTexture>& target : m_Targets)
            OrvexEngine::Object::DestroyImmediate(target.Get());
        for (Ref<OrvexEngine::Material>& material : m_Materials)
            OrvexEngine::Object::DestroyImmediate(material.Get());
        m_Targets.clear();
        m_Materials.clear();
        EnginePathTest::TearDown();
    }

private:
    std::vector<Ref<OrvexEngine::RenderTexture>> m_Targets;
    std::vector<Ref<OrvexEngine::Material>> m_Materials;
};

TEST_F(EngineDrawingTest, AQuadColoursTheTexelsItNamesWithItsSource)
{
    if (!StartBench())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    Ref<OrvexEngine::RenderTexture> red = Cleared(OrvexEngine::Color(1, 0, 0, 1));
    Ref<OrvexEngine::RenderTexture> target = Cleared(OrvexEngine::Color(0, 0, 1, 1));
    // The edges are left, right, bottom and top as fractions of the side: 0.25 * 16 = 4, 0.75 * 16
    // = 12, 0.5 * 16 = 8 and 1.0 * 16 = 16, hence the bounds tested below.
    EffectDrawingUtility::DrawQuad(0.25f, 0.75f, 0.5f, 1.0f, red, target, NewMaterial("Hidden/BlitCopy"));
    OrvexEngine::RenderTexture::set_active(nullptr);
    const std::vector<Rgba8> pixels = Bench().ReadTexture(target.Get());
    // Fatal on a mismatch, because the loops index the vector without a check of their own.
    ASSERT_EQ(static_cast<size_t>(kSide * kSide), pixels.size());
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            const bool inside = x >= 4 && x < 12 && y >= 8;
            const Rgba8& p = pixels[static_cast<size_t>(y) * kSide + x];
            EXPECT_EQ(inside ? 255 : 0, p[0]) << x << ", " << y;
            EXPECT_EQ(inside ? 0 : 255, p[2]) << x << ", " << y;
        }
}

TEST_F(EngineDrawingTest, TheBorderColoursTheOuterTexelsOnly)
{
    if (!StartBench())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    Ref<OrvexEngine::RenderTexture> target = Cleared(OrvexEngine::Color(1, 1, 1, 1));
    EffectDrawingUtility::DrawPixelBorder(target, NewMaterial(kBorderClearShaderName));
    OrvexEngine::RenderTexture::set_active(nullptr);
    const std::vector<Rgba8> pixels = Bench().ReadTexture(target.Get());
    ASSERT_EQ(static_cast<size_t>(kSide * kSide), pixels.size());
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            // On a side of 16 this holds for 4 * 15 = 60 texels; green tells them apart, as the
            // white target starts at 255.
            const bool border = x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1;
            EXPECT_EQ(border ? 0 : 255, pixels[static_cast<size_t>(y) * kSide + x][1]) << x << ", " << y;
        }
}
} // namespace
} // namespace effect_test
