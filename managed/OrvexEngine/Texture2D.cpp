#include "managed/OrvexEngine/Texture2D.h"

#include "Platform/Zembla/ManagedThrow.h"

namespace OrvexEngine
{
void Texture2D::Ctor(int32_t width, int32_t height)
{
    if (width < 0 || height < 0 || width > kMaxSize || height > kMaxSize)
        zembla::RaiseArgumentException("Failed to create texture because of invalid parameters.");
    m_Width = width;
    m_Height = height;
    m_Format = kFormatARGB32;
    m_MipChain = 1;
}

void ZemblaDescribe(zembla::ClassBuilder<Texture2D>& c)
{
    c.Name("OrvexEngine", "Texture2D").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, Texture2D, m_Width, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Texture2D, m_Height, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Texture2D, m_Format, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Texture2D, m_MipChain, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Texture2D, m_Pixels, zembla::kFieldAttrPrivate);
    c.Method<static_cast<void (Texture2D::*)(int32_t, int32_t)>(&Texture2D::Ctor)>(
        ".ctor", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName | zembla::kMethodAttrRTSpecialName);
    c.Method<&Texture2D::get_width>("get_width", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
    c.Method<&Texture2D::get_height>("get_height", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(Texture2D);
} // namespace OrvexEngine
