#include "Platform/iOS/UIKit/Image.h"

#include <limits>

#define STBIW_STATIC
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace ios
{
namespace
{
void AppendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
} // namespace

std::shared_ptr<const UIImage> UIImage::FromPixels(int32_t width, int32_t height,
                                                   const std::vector<uint8_t>& rgba)
{
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return nullptr;
    // The encoder counts bytes in int: the filtered rows (each with its filter
    // byte) must fit, or the row size wraps and it would fill a buffer too small.
    const int64_t rowBytes = static_cast<int64_t>(width) * 4;
    if (rowBytes + 1 > std::numeric_limits<int>::max() / height)
        return nullptr;
    const int stride = static_cast<int>(rowBytes);
    std::vector<uint8_t> png;
    if (stbi_write_png_to_func(&AppendBytes, &png, width, height, 4, rgba.data(), stride) == 0)
        return nullptr;
    return FromEncoded(width, height, std::move(png));
}

std::shared_ptr<const UIImage> UIImage::FromEncoded(int32_t width, int32_t height, std::vector<uint8_t> bytes)
{
    auto image = std::make_shared<UIImage>();
    image->m_Width = width;
    image->m_Height = height;
    image->m_Encoded = std::move(bytes);
    return image;
}

std::vector<uint8_t> UIImagePNGRepresentation(const UIImagePtr& image)
{
    return image == nullptr ? std::vector<uint8_t>() : image->GetEncoded();
}
} // namespace ios
