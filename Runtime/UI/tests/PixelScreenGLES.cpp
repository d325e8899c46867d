#include "Runtime/UI/tests/PixelScreenGLES.h"

#include "Runtime/Gfx/GLES/tests/ScreenTestSupportGLES.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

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

std::string PixelScreenGLES::RendererKey() const
{
    // The context is current where the device is held (a render thread may hold it).
    GfxDeviceOwnershipScope owner;
    const GLubyte* name = glGetString(GL_RENDERER);
    std::string key = name != nullptr ? reinterpret_cast<const char*>(name) : "unknown";
    key = key.substr(0, key.find_first_of(" ("));
    return key.empty() ? "unknown" : key;
}

std::string PixelsAsText(const std::vector<uint8_t>& pixels, int size)
{
    std::string image;
    char hex[8];
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const uint8_t* p = &pixels[(static_cast<size_t>(size - 1 - y) * size + x) * 4];
            std::snprintf(hex, sizeof(hex), "%02x%02x%02x", p[0], p[1], p[2]);
            image += hex;
            image += x + 1 < size ? " " : "\n";
        }
    }
    return image;
}

void ExpectMatchesGolden(const std::string& path, const std::string& image)
{
    if (std::getenv("ORVEX_WRITE_GOLDEN") != nullptr)
        std::ofstream(path) << image;
    std::ifstream file(path);
    ASSERT_TRUE(file.good()) << "no golden image " << path;
    std::stringstream golden;
    golden << file.rdbuf();
    EXPECT_EQ(golden.str(), image);
}
