/*
 * Makes managed textures from platform images and fills textures that managed code already holds.
 * An image is encoded as PNG and decoded again by the engine's image loader, so the platform's
 * pixel layout never matters here. Handles are resolved to native textures at each step, and a
 * handle that does not resolve makes the step return false.
 */
#include "Runtime/iOS/GameCenter/GameCenterImages.h"

#include "Runtime/Foundation/Memory/MemoryLabel.h"
#include "Runtime/Textures/ImageLoading/ImageLoading.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

namespace
{
// The native texture behind a user-image handle; null for anything else.
Texture2D* NativeTexture(ScriptingObjectPtr texture)
{
    ::Object* native = texture != nullptr ? ScriptingObjectGetCachedPtr(texture) : nullptr;
    // The class is checked before the cast because a handle may belong to another kind of native
    // object.
    return native != nullptr && native->GetClassID() == Texture2D::kClassID ? static_cast<Texture2D*>(native)
                                                                            : nullptr;
}

// A texture made in code, awake; its managed handle.
ScriptingObjectPtr CreateTextureFromCode()
{
    Texture2D* texture = Texture2D::CreateFromCode(4, kMemBaseObject);
    return texture != nullptr ? ScriptingWrapperFor(texture) : nullptr;
}
} // namespace

bool InitUserTexture(ScriptingObjectPtr texture, int32_t width, int32_t height)
{
    Texture2D* native = NativeTexture(texture);
    if (native == nullptr)
        return false;
    // 32-bit ARGB, no mip chain, one image; the pixels stay unset.
    return native->InitTexture(width, height, kTexFormatARGB32, 0, 1, -1, nullptr);
}

bool LoadImageIntoUserTexture(ScriptingObjectPtr texture, const uint8_t* data, size_t length)
{
    Texture2D* native = NativeTexture(texture);
    if (native == nullptr)
        return false;
    return LoadImageIntoTexture(*native, data, length, false, false);
}

ScriptingObjectPtr CreateBlankUserImage()
{
    ScriptingObjectPtr texture = CreateTextureFromCode();
    // A null handle needs no check: InitUserTexture returns false for it and null is returned.
    InitUserTexture(texture, kBlankUserImageSize, kBlankUserImageSize);
    return texture;
}

ScriptingObjectPtr TextureFromUIImage(const ios::UIImagePtr& image)
{
    ScriptingObjectPtr texture = CreateTextureFromCode();
    const int32_t width = image != nullptr ? static_cast<int32_t>(image->GetWidth()) : 0;
    const int32_t height = image != nullptr ? static_cast<int32_t>(image->GetHeight()) : 0;
    // Pixels are loaded only after the texture was initialized; the handle is returned in either
    // case.
    if (InitUserTexture(texture, width, height))
    {
        const std::vector<uint8_t> png = ios::UIImagePNGRepresentation(image);
        LoadImageIntoUserTexture(texture, png.data(), png.size());
    }
    return texture;
}

ScriptingObjectPtr UserImageFromPhotoResult(const ios::UIImagePtr& photo,
                                            const ios::gamekit::NSErrorPtr& error)
{
    // A photo is used even when an error came with it. The blank image is for an error without a
    // photo.
    if (error == nullptr || photo != nullptr)
        return TextureFromUIImage(photo);
    return CreateBlankUserImage();
}
