/*
 * Puts a test screen behind the PixelScreenGLES interface and makes its device the engine's, then
 * turns the bytes read from it into images, text and golden descriptions. Clearing and reading are
 * passed on to the wrapped screen. The text and the goldens share the hex form, so both describe
 * pixels in the same way.
 */
#include "Runtime/UI/tests/PixelScreenGLES.h"

#include "Runtime/Gfx/GLES/tests/ScreenTestSupportGLES.h"
#include "Testing/Graphics/GoldenImageGLES.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
class Screen final : public PixelScreenGLES
{
public:
    explicit Screen(int size) : m_Screen(size, true) {}
    bool Create()
    {
        if (!m_Screen.Create())
            return false;
        // Reached only once the screen exists, so a failed creation leaves the engine's device
        // untouched.
        m_Screen.UseEngineDevice();
        return true;
    }
    void Clear() override { m_Screen.Clear(); }
    std::vector<uint8_t> Pixels() override { return m_Screen.Pixels(); }

private:
    ScreenGLES m_Screen;
};
} // namespace

std::unique_ptr<PixelScreenGLES> PixelScreenGLES::Create(int size)
{
    auto screen = std::make_unique<Screen>(size);
    if (!screen->Create())
        return nullptr;
    return screen;
}

GoldenRenderer PixelScreenGLES::Renderer() const
{
    // The context is current where the device is held (a render thread may hold it).
    GfxDeviceOwnershipScope owner;
    return CurrentGoldenRenderer();
}

GoldenRenderer PixelScreenGLES::GlyphRenderer() const
{
    const GoldenRenderer renderer = Renderer();
    // The version comes from the FreeType headers this was compiled with and is not asked of the
    // library at run time.
    return {renderer.renderer, renderer.version + " freetype-" + std::to_string(FREETYPE_MAJOR) + "." +
                                   std::to_string(FREETYPE_MINOR) + "." + std::to_string(FREETYPE_PATCH)};
}

GoldenImage ScreenImage(const std::vector<uint8_t>& pixels, int size)
{
    // Only the pointer is passed on, so the vector must hold size x size x 4 bytes: 1024 for a
    // size of 16.
    return GoldenImage::FromBottomUpRgba(pixels.data(), size, size);
}

std::string PixelsAsText(const std::vector<uint8_t>& pixels, int size)
{
    return GoldenImageText(ScreenImage(pixels, size), GoldenForm::Hex);
}

GoldenFile ScreenGolden(const std::string& folder, const std::string& name, const GoldenRenderer& renderer)
{
    GoldenFile golden;
    golden.folder = folder;
    golden.name = name;
    golden.renderer = renderer;
    golden.form = GoldenForm::Hex;
    return golden;
}
