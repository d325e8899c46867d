#include "Runtime/UI/tests/PixelScreenGLES.h"

#include "Runtime/Gfx/GLES/tests/ScreenTestSupportGLES.h"

namespace
{
class Screen final : public PixelScreenGLES
{
public:
    explicit Screen(int size) : m_Screen(size, true) {}
    bool Create() { return m_Screen.Create(); }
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
