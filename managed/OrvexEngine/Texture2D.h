#pragma once

// OrvexEngine.Texture2D in the least form the game-services layer needs until
// textures for scripts arrive: a managed texture of a size and format whose
// pixels (RGBA, rows top first) live in a managed byte array. It has no native
// texture behind it, so it draws nothing. The game-services layer creates and
// fills instances from native code through this layout.

#include "Platform/Zembla/corlib/Array.h"
#include "managed/OrvexEngine/Object.h"

#include <cstddef>
#include <cstdint>

namespace OrvexEngine
{
class Texture2D : public Object
{
    ZEMBLA_CLASS(Texture2D, Object)
public:
    static constexpr int32_t kFormatARGB32 = 5;
    static constexpr int32_t kMaxSize = 16384;

    // A texture of that size, 32-bit ARGB with a mip chain, not linear, pixels unset.
    void Ctor(int32_t width, int32_t height);
    int32_t get_width() { return m_Width; }
    int32_t get_height() { return m_Height; }
    int32_t get_format() { return m_Format; }
    bool get_mipChain() { return m_MipChain != 0; }

    int32_t m_Width;
    int32_t m_Height;
    int32_t m_Format;
    int32_t m_MipChain;
    zembla::Ref<zembla::Array<uint8_t>> m_Pixels;
};
static_assert(offsetof(Texture2D, m_Width) == 32, "the texture's fields follow the engine handle");
static_assert(offsetof(Texture2D, m_Pixels) == 48);
} // namespace OrvexEngine
