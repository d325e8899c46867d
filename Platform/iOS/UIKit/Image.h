#pragma once

// A platform image: its size in points (one pixel per point here) and its
// PNG form, which is what UIImagePNGRepresentation answers.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ios
{
class UIImage
{
public:
    // An image of RGBA pixels, rows top first; null for an empty size or too few pixels.
    static std::shared_ptr<const UIImage> FromPixels(int32_t width, int32_t height,
                                                     const std::vector<uint8_t>& rgba);
    // An image whose encoded form is the given bytes, decodable or not.
    static std::shared_ptr<const UIImage> FromEncoded(int32_t width, int32_t height,
                                                      std::vector<uint8_t> bytes);
    // The image of a PNG file, its size from the file's header; null when the
    // file cannot be read or holds no PNG.
    static std::shared_ptr<const UIImage> WithContentsOfFile(const std::string& path);

    double GetWidth() const { return m_Width; }
    double GetHeight() const { return m_Height; }
    const std::vector<uint8_t>& GetEncoded() const { return m_Encoded; }

private:
    double m_Width = 0;
    double m_Height = 0;
    std::vector<uint8_t> m_Encoded;
};
using UIImagePtr = std::shared_ptr<const UIImage>;

// The PNG bytes of the image; empty for null.
std::vector<uint8_t> UIImagePNGRepresentation(const UIImagePtr& image);
} // namespace ios
