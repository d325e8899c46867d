// The serialized form of RenderTexture: the description after the texture
// part, the depth format before the colour format, then the sampler settings.
// Surfaces, dimension, volume depth and flags are runtime state.
#include <type_traits>

#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

template <class TransferFunction> void RenderTexture::Transfer(TransferFunction& transfer)
{
    Texture::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, PPtrRemap>)
        return;
    else
    {
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
        transfer.Transfer(m_DepthFormat, "m_DepthFormat");
        transfer.Transfer(m_ColorFormat, "m_ColorFormat");
        transfer.Transfer(m_MipMap, "m_MipMap");
        transfer.Transfer(m_GenerateMips, "m_GenerateMips");
        transfer.Transfer(m_SRGB, "m_SRGB");
        transfer.Align();
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    }
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(RenderTexture)
