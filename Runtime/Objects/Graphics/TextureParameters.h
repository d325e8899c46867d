#pragma once

#include <cstdint>

// Size, mip count and format of a texture as stored with data baked for it:
// "width", "height", "mipLevels", "textureFormat", 16 bytes.
struct TextureParameters
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipLevels = 0;
    int32_t textureFormat = 0;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
        transfer.Transfer(mipLevels, "mipLevels");
        transfer.Transfer(textureFormat, "textureFormat");
    }
};
