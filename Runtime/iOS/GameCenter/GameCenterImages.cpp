#include "Runtime/iOS/GameCenter/GameCenterImages.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "managed/OrvexEngine/Texture2D.h"

#include <cstring>
#include <limits>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace
{
OrvexEngine::Texture2D* AsTexture(ScriptingObjectPtr object)
{
    return reinterpret_cast<OrvexEngine::Texture2D*>(ToManagedObject(object));
}

ScriptingClassPtr TextureClass()
{
    static ScriptingClassPtr s_Class = FindScriptingClass("OrvexEngine.dll", "OrvexEngine", "Texture2D");
    return s_Class;
}

// A texture as made in code: no size, 32-bit ARGB, no mip chain, no pixels.
ScriptingObjectPtr CreateTextureFromCode()
{
    ScriptingObjectPtr texture = ScriptingObjectNew(TextureClass());
    if (texture == nullptr)
        return nullptr;
    AsTexture(texture)->m_Format = OrvexEngine::Texture2D::kFormatARGB32;
    AsTexture(texture)->m_MipChain = 0;
    return texture;
}

void StorePixels(ScriptingObjectPtr texture, int32_t width, int32_t height, const uint8_t* rgba)
{
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    ScriptingArrayPtr pixels = ScriptingArrayNew(zembla::ClassOf<uint8_t>(), 1, static_cast<int32_t>(size));
    if (pixels == nullptr)
        return;
    std::memcpy(ScriptingArrayElementAddress(pixels, 0, 1), rgba, size);
    OrvexEngine::Texture2D* typed = AsTexture(texture);
    typed->m_Width = width;
    typed->m_Height = height;
    typed->m_Pixels = zembla::Ref<zembla::Array<uint8_t>>::FromObjectUnchecked(reinterpret_cast<zembla::Object*>(pixels));
}
} // namespace

bool InitUserTexture(ScriptingObjectPtr texture, int32_t width, int32_t height)
{
    if (texture == nullptr)
        return false;
    if (width < 0 || height < 0 || width > OrvexEngine::Texture2D::kMaxSize || height > OrvexEngine::Texture2D::kMaxSize)
    {
        ErrorString("Texture has out of range width / height");
        return false;
    }
    AsTexture(texture)->m_Width = width;
    AsTexture(texture)->m_Height = height;
    return true;
}

bool LoadImageIntoUserTexture(ScriptingObjectPtr texture, const uint8_t* data, size_t length)
{
    if (texture == nullptr)
        return false;
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* decoded = nullptr;
    if (data != nullptr && length > 0 && length <= static_cast<size_t>(std::numeric_limits<int>::max()) &&
        (data[0] == 0x89 || data[0] == 0xFF))
        decoded = stbi_load_from_memory(data, static_cast<int>(length), &width, &height, &channels, 4);
    if (decoded != nullptr && width <= OrvexEngine::Texture2D::kMaxSize && height <= OrvexEngine::Texture2D::kMaxSize)
    {
        StorePixels(texture, width, height, decoded);
        stbi_image_free(decoded);
        return true;
    }
    if (decoded != nullptr)
        stbi_image_free(decoded);
    // The placeholder: a magenta and white checkerboard of 2 x 2 cells.
    uint8_t placeholder[kPlaceholderImageSize * kPlaceholderImageSize * 4];
    for (int y = 0; y < kPlaceholderImageSize; ++y)
        for (int x = 0; x < kPlaceholderImageSize; ++x)
        {
            uint8_t* pixel = placeholder + (y * kPlaceholderImageSize + x) * 4;
            const bool magenta = ((x / 2) + (y / 2)) % 2 == 0;
            pixel[0] = 255;
            pixel[1] = magenta ? 0 : 255;
            pixel[2] = 255;
            pixel[3] = 255;
        }
    StorePixels(texture, kPlaceholderImageSize, kPlaceholderImageSize, placeholder);
    return true;
}

ScriptingObjectPtr CreateBlankUserImage()
{
    ScriptingObjectPtr texture = CreateTextureFromCode();
    InitUserTexture(texture, kBlankUserImageSize, kBlankUserImageSize);
    return texture;
}

ScriptingObjectPtr TextureFromUIImage(const ios::UIImagePtr& image)
{
    ScriptingObjectPtr texture = CreateTextureFromCode();
    const int32_t width = image != nullptr ? static_cast<int32_t>(image->GetWidth()) : 0;
    const int32_t height = image != nullptr ? static_cast<int32_t>(image->GetHeight()) : 0;
    if (InitUserTexture(texture, width, height))
    {
        const std::vector<uint8_t> png = ios::UIImagePNGRepresentation(image);
        LoadImageIntoUserTexture(texture, png.data(), png.size());
    }
    return texture;
}

ScriptingObjectPtr UserImageFromPhotoResult(const ios::UIImagePtr& photo, const ios::NSErrorPtr& error)
{
    if (error == nullptr || photo != nullptr)
        return TextureFromUIImage(photo);
    return CreateBlankUserImage();
}
