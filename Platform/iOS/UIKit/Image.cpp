/*
 * Builds images from encoded bytes and a size, without decoding pixels. FromPixels encodes RGBA to
 * PNG through the stb writer, while WithContentsOfFile reads a file and takes the size from its
 * PNG header. Both end in FromEncoded, which checks nothing, so size and bytes must agree before
 * it is called. Input that fails a check gives null.
 */
#include "Platform/iOS/UIKit/Image.h"

#include <cstring>
#include <fstream>
#include <iterator>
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
// Appends, so the encoder may deliver its output in several pieces; context is the output vector.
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
    // Dividing the limit avoids an overflowing product. At width 1000 a filtered row is 4001
    // bytes, so height 536736 passes and 536737 is refused.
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

std::shared_ptr<const UIImage> UIImage::WithContentsOfFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return nullptr;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The signature, then the header chunk: its length, "IHDR", width and height (big-endian).
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 24 bytes cover the signature (8), chunk length (4), type (4), width (4) and height (4). The
    // size test comes first so that the later reads stay in bounds. Nothing past the header is
    // checked.
    if (bytes.size() < 24 || std::memcmp(bytes.data(), kSignature, 8) != 0 ||
        std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        return nullptr;
    auto bigEndian = [&bytes](size_t at)
    {
        // Widened before shifting, since a byte of 0x80 or more shifted by 24 would overflow int.
        // Bytes 00 00 01 40 give 320.
        return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
               static_cast<uint32_t>(bytes[at + 2]) << 8 | static_cast<uint32_t>(bytes[at + 3]);
    };
    const uint32_t width = bigEndian(16);
    const uint32_t height = bigEndian(20);
    // Larger values would turn negative in the int32_t casts below.
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        return nullptr;
    return FromEncoded(static_cast<int32_t>(width), static_cast<int32_t>(height), std::move(bytes));
}

// A null image gives an empty vector.
std::vector<uint8_t> UIImagePNGRepresentation(const UIImagePtr& image)
{
    return image == nullptr ? std::vector<uint8_t>() : image->GetEncoded();
}
} // namespace ios
