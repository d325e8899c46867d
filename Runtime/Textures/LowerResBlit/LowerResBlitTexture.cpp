/*
 * Creates and sizes the texture object through which a device surface is drawn. On destruction it
 * gives up just the entry of its texture ID, through the device while one exists and otherwise
 * directly in TextureIdMap.
 */
#include "Runtime/Textures/LowerResBlit/LowerResBlitTexture.h"

#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GfxDevice/TextureIdMap.h"

namespace
{
constexpr int kAwakeFromCode = 4;
constexpr uint32_t kLowerResBlitHideFlags = 61;
} // namespace

LowerResBlitTexture::LowerResBlitTexture(MemoryLabel label, CreationMode mode) : Texture(label, mode) {}

LowerResBlitTexture::~LowerResBlitTexture() = default;

void LowerResBlitTexture::CleanupBeforeDestroy()
{
    // The device frees its own record of the ID (a back end's record is more
    // than the surface's handle); the surface's texture is not touched.
    if (IsGfxDevice())
        GetRealGfxDevice().UnregisterNativeTexture(m_TexID);
    else
        TextureIdMap::RemoveTexture(m_TexID);
    // Runs last, so m_TexID is still the object's own when the entry is removed above.
    Texture::CleanupBeforeDestroy();
}

void LowerResBlitTexture::SetSize(int width, int height, bool flipTexelHeight)
{
    m_Width = width;
    m_Height = height;
    // A size of zero or less gives a texel size of 0 instead of a division by zero; a width of 4
    // gives 0.25.
    const float texelWidth = width > 0 ? 1.0f / static_cast<float>(width) : 0.0f;
    float texelHeight = height > 0 ? 1.0f / static_cast<float>(height) : 0.0f;
    if (flipTexelHeight)
        texelHeight = -texelHeight;
    SetTexelSize(texelWidth, texelHeight);
}

LowerResBlitTexture* LowerResBlitTexture::Create()
{
    LowerResBlitTexture* texture =
        ORVEX_NEW(LowerResBlitTexture, kMemTexture)(kMemTexture, kCreationModeRegister);
    AllocateInstanceID(texture);
    texture->Reset();
    texture->AwakeAfterLoad(kAwakeFromCode);
    texture->SetHideFlags(kLowerResBlitHideFlags);
    return texture;
}
