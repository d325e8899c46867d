/*
 * Holds what all textures share: a device texture ID, sampling settings that are sent to the
 * device when a setter changes them, and the map from IDs back to textures. Changes of the global
 * policies walk the live textures; those that reload also call the procedural materials' function
 * and then mark the sprites, in that order. The free functions choose sizes and mip levels and
 * upload 2D data. Static objects install the class callbacks and device hooks during program
 * start, before any of them is called through.
 */
#include "Runtime/Textures/Texture/Texture.h"

#include "Runtime/Textures/Texture/ProceduralMaterialsReload.h"

#include <algorithm>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Textures/Builtin/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap/Cubemap.h"
#include "Runtime/Textures/PixelAccess/PixelAccess.h"
#include "Runtime/Textures/Sprite/Sprite.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Textures/Texture3D/Texture3D.h"

namespace
{
constexpr int kProceduralTextureClassID = 186;
constexpr int kRenderSettingsClassID = 104;
constexpr int kForcedMinAniso = 9;
constexpr int kForcedMaxAniso = 16;

int s_MasterTextureLimit = 0;
ProceduralMaterialsReloadFunction s_ProceduralMaterialsReload = nullptr;
int s_AnisoFilteringMode = 1;
// Exists between InitializeClass and CleanupClass; the TextureObjectMap functions accept null, so
// textures may be made or destroyed outside that span.
TextureIDToTextureMap* s_TextureObjectMap = nullptr;

// Textures are registered by the player's class list; the registration is
// installed before the list runs, from every program that links this unit.
struct TextureClassRegistration
{
    // Texture alone passes initialise and cleanup functions, since it owns the ID map; the derived
    // classes here just register.
    TextureClassRegistration()
    {
        InstallPlayerClassCallbacks(Texture::kClassID, &Texture::RegisterClass, &Texture::InitializeClass,
                                    nullptr, &Texture::CleanupClass);
        InstallPlayerClassCallbacks(Texture2D::kClassID, &Texture2D::RegisterClass, nullptr, nullptr,
                                    nullptr);
        InstallPlayerClassCallbacks(Cubemap::kClassID, &Cubemap::RegisterClass, nullptr, nullptr, nullptr);
        InstallPlayerClassCallbacks(Texture3D::kClassID, &Texture3D::RegisterClass, nullptr, nullptr,
                                    nullptr);
        // The built-in textures are made after the render settings' classes
        // are initialised, once the device exists.
        InstallPlayerClassCallbacks(kRenderSettingsClassID, nullptr, nullptr, &InitBuiltinTexturesAtStartup,
                                    nullptr);
    }
} s_TextureClassRegistration;

// The smallest power that reaches value: 5 gives 3, 8 gives 3, and 1 or less gives 0. The limit of
// 31 keeps the shift within 1 << 30 while searching.
int CeilLog2(int value)
{
    int log = 0;
    while (log < 31 && (1 << log) < value)
        ++log;
    return log;
}

// Rounds up and leaves powers of two alone: 100 gives 128, 128 stays 128, and zero or negative
// sizes give 1.
int NextPowerOfTwo(int value)
{
    if (value <= 1)
        return 1;
    return 1 << CeilLog2(value);
}

// Every live texture, as the policies visit them.
template <class Function> void ForEachTexture(bool sorted, Function function)
{
    // The list is gathered before the first call and holds plain pointers, so function must not
    // destroy textures that are still to be visited.
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfClassID(Texture::kClassID, objects, sorted);
    for (Object* object : objects)
    {
        if (object->GetClassID() == kProceduralTextureClassID)
            continue;
        function(*static_cast<Texture*>(object));
    }
}

// A texture by its instance ID: from the instance-ID map, else loaded on
// demand; null when neither gives an object derived from Texture.
Texture* LookupTextureByInstanceID(int32_t instanceID)
{
    Object* object = InstanceIDToObject(instanceID, 0);
    if (object == nullptr)
        object = LoadObjectByInstanceID(instanceID);
    // The ID may belong to an object of another class, so the class is checked before the cast.
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), Texture::kClassID))
        return nullptr;
    return static_cast<Texture*>(object);
}
} // namespace

// ---------------------------------------------------------------------------
// Texture

Texture::Texture(MemoryLabel label, CreationMode mode)
    : NamedObject(label, mode), m_TexID(CreateTextureIDOnDevice()), m_TexData(nullptr), m_UsageMode(0),
      m_ColorSpace(0), m_TexelSizeX(1.0f), m_TexelSizeY(1.0f), m_MipCount(1)
{
    m_TextureSettings.Reset();
}

// The device ID is given back in CleanupBeforeDestroy, not here.
Texture::~Texture() = default;

template <class TransferFunction> void Texture::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(Texture)

void Texture::CleanupBeforeDestroy()
{
    // The map entry goes first, so Find cannot return this texture for an ID that has been given
    // back. Zeroing the member then keeps the old ID from being used again.
    TextureObjectMap::Remove(m_TexID);
    FreeTextureIDOnDevice(m_TexID);
    m_TexID = 0;
    NamedObject::CleanupBeforeDestroy();
}

void Texture::CheckConsistency()
{
    m_TextureSettings.CheckConsistency();
}

// Sets the fields directly and sends nothing to the device; the sampling settings and the texture
// ID are left alone.
void Texture::Reset()
{
    NamedObject::Reset();
    m_UsageMode = 0;
    m_ColorSpace = 0;
}

// The stored colour space counts only under linear rendering; otherwise a texture stored as 1 is
// treated as 0.
int Texture::GetActiveTextureColorSpace() const
{
    return GetActiveColorSpace() == kLinearColorSpace ? m_ColorSpace : 0;
}

// Takes the ID as a parameter, so settings can go to an ID other than m_TexID. Without a device
// the values just stay in the members.
void Texture::ApplySettingsToID(TextureID textureID, bool hasMipMap) const
{
    if (!IsGfxDevice())
        return;
    m_TextureSettings.Apply(GetGfxDevice(), textureID, GetDimension(), hasMipMap,
                            GetActiveTextureColorSpace(), GetCompareMode());
}

void Texture::ApplySettings()
{
    ApplySettingsToID(m_TexID, HasMipMap());
}

// An unchanged mode returns early and spares the device call. The value is stored as given; no
// range is checked here.
void Texture::SetFilterMode(int mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

void Texture::SetAnisoLevel(int level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetUsageMode(int mode)
{
    if (m_UsageMode == mode)
        return;
    m_UsageMode = mode;
    ApplySettings();
}

// Applied again because the active colour space is among the values ApplySettingsToID sends.
void Texture::SetStoredColorSpace(int colorSpace)
{
    if (m_ColorSpace == colorSpace)
        return;
    m_ColorSpace = colorSpace;
    ApplySettings();
}

// ---------------------------------------------------------------------------
// Global policies

int Texture::GetMasterTextureLimit()
{
    return s_MasterTextureLimit;
}

// Without reloadTextures the new limit is merely stored, and textures already on the device are
// not touched by this call.
void Texture::SetMasterTextureLimit(int limit, bool reloadTextures)
{
    if (limit == s_MasterTextureLimit)
        return;
    // Stored before the loop, so an upload that asks GetMasterTextureLimit gets the new value.
    s_MasterTextureLimit = limit;
    if (!reloadTextures)
        return;
    ForEachTexture(false,
                   [](Texture& texture)
                   {
                       texture.UnloadFromGfxDevice(false);
                       texture.UploadToGfxDevice();
                   });
    if (s_ProceduralMaterialsReload != nullptr)
        s_ProceduralMaterialsReload(true, true);
    // Comes last, after the textures have been uploaded with the new limit, because the sprite UVs
    // are rebuilt from them.
    MarkAllSpritesForRebuild();
}

void SetProceduralMaterialsReload(ProceduralMaterialsReloadFunction reload)
{
    s_ProceduralMaterialsReload = reload;
}

// Unload and upload are chosen separately, and forceUnload is passed through to the unload. The
// procedural function and the sprite marking run whatever the flags are.
void Texture::ReloadAll(bool unload, bool upload, bool forceUnload)
{
    dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
    FindObjectIDsOfClassID(kClassID, instanceIDs, true);
    for (int32_t instanceID : instanceIDs)
    {
        // Working from IDs rather than pointers means a texture that disappears during the loop is
        // looked up afresh, and skipped if it cannot be found or loaded.
        Texture* found = LookupTextureByInstanceID(instanceID);
        if (found == nullptr || found->GetClassID() == kProceduralTextureClassID)
            continue;
        Texture& texture = *found;
        if (unload)
            texture.UnloadFromGfxDevice(forceUnload);
        if (upload)
            texture.UploadToGfxDevice();
    }
    // Procedural textures are skipped above: their materials rebuild them.
    if (s_ProceduralMaterialsReload != nullptr)
        s_ProceduralMaterialsReload(unload, upload);
    // Sprite UVs depend on the sizes the textures got on the device.
    MarkAllSpritesForRebuild();
}

int Texture::GetAnisotropicFilteringMode()
{
    return s_AnisoFilteringMode;
}

// Mode 2 forces the range 9 to 16, mode 0 pins it to 1, and other values allow 1 to 16. With force
// the limits and settings are sent again even for the current mode.
void Texture::SetAnisotropicFilteringMode(int mode, bool force)
{
    if (mode == s_AnisoFilteringMode && !force)
        return;
    s_AnisoFilteringMode = mode;
    if (mode == 2)
        SetAnisoLimits(kForcedMinAniso, kForcedMaxAniso);
    else if (mode == 0)
        SetAnisoLimits(1, 1);
    else
        SetAnisoLimits(1, 16);
    // The limits must be set before this loop, as they take effect when settings are applied.
    // Procedural textures are included here, unlike in the reloads, since nothing is uploaded.
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfClassID(kClassID, objects, false);
    for (Object* object : objects)
        static_cast<Texture*>(object)->ApplySettings();
}

void Texture::SetAnisoLimits(int minimum, int maximum)
{
    GLTextureSettings::SetAnisoLimits(minimum, maximum);
}

void Texture::GetAnisoLimits(int& minimum, int& maximum)
{
    GLTextureSettings::GetAnisoLimits(minimum, maximum);
}

void Texture::RegisterClass()
{
    // The parent class has to be registered before it is named as the base.
    RegisterBaseClassIfNeeded(NamedObject::kClassID);
    RegisterObjectClass(kClassID, NamedObject::kClassID, "Texture", sizeof(Texture), nullptr, true);
}

void Texture::InitializeClass()
{
    // A second call keeps the existing map and its entries.
    if (s_TextureObjectMap == nullptr)
        s_TextureObjectMap = ORVEX_NEW(TextureIDToTextureMap, kMemTexture)();
}

void Texture::CleanupClass()
{
    ForgetBuiltinTextures();
    ORVEX_DELETE(s_TextureObjectMap, kMemTexture);
    // Cleared so that a texture removed later finds no map, and a later InitializeClass makes a
    // new one.
    s_TextureObjectMap = nullptr;
}

// ---------------------------------------------------------------------------
// TextureObjectMap

void TextureObjectMap::Insert(TextureID textureID, Texture* texture)
{
    if (s_TextureObjectMap != nullptr)
        s_TextureObjectMap->emplace(textureID, texture);
}

void TextureObjectMap::Remove(TextureID textureID)
{
    if (s_TextureObjectMap != nullptr)
        s_TextureObjectMap->erase(textureID);
}

Texture* TextureObjectMap::Find(TextureID textureID)
{
    if (s_TextureObjectMap == nullptr)
        return nullptr;
    auto found = s_TextureObjectMap->find(textureID);
    return found != s_TextureObjectMap->end() ? found->second : nullptr;
}

size_t TextureObjectMap::Count()
{
    return s_TextureObjectMap != nullptr ? s_TextureObjectMap->size() : 0;
}

// ---------------------------------------------------------------------------
// Shared functions

TextureID CreateTextureIDOnDevice()
{
    if (IsGfxDevice())
        return GetRealGfxDevice().CreateTextureID();
    return GfxDevice::CreateTextureIDWithoutDevice();
}

void FreeTextureIDOnDevice(TextureID textureID)
{
    if (IsGfxDevice())
        GetRealGfxDevice().FreeTextureID(textureID);
}

// Uploads the mip chain from the first level that the texture limit and the device allow. Returns
// true on both paths, also when the placeholder is used.
bool UploadTexture2DToGfxDevice(TextureID textureID, const uint8_t* data, size_t dataSize, int width,
                                int height, int mipCount, TextureFormat format, uint32_t uploadFlags,
                                int usageMode, int colorSpace, int masterTextureLimit, GfxDevice& device)
{
    // At least one level is left, and levels are given back until both sides are 8 or more. A
    // 64x16 texture with 7 mips and limit 2 would reach 16x4, so it skips one level and starts at
    // 32x8.
    int skip = std::max(0, std::min(masterTextureLimit, mipCount - 1));
    while (skip > 0 && ((width >> skip) < 8 || (height >> skip) < 8))
        --skip;

    size_t offset = 0;
    int level = 0;
    auto stepOver = [&]()
    {
        // The offset must grow by the size of the current level before the sides are halved. The
        // sides stop at 1, as in 4x1 to 2x1 to 1x1.
        offset += static_cast<size_t>(CalculateImageSize(width, height, format));
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        ++level;
    };
    for (int i = 0; i < skip; ++i)
        stepOver();
    const int maxSize = GetGraphicsCaps().maxTextureSize;
    // Further levels are dropped while a side exceeds the device's maximum: with 4096 allowed,
    // 8192x2048 starts at 4096x1024. The last level is never passed.
    while (level < mipCount - 1 && (width > maxSize || height > maxSize))
        stepOver();

    // Either even the last level is too large or the data ends before the chosen level, so a
    // single texel is uploaded instead of reading past the data.
    if (width > maxSize || height > maxSize || offset > dataSize)
    {
        static const uint8_t kPlaceholder[4] = {255, 128, 128, 255};
        device.UploadTexture2D(textureID, kTexDim2D, kPlaceholder, sizeof(kPlaceholder), 1, 1,
                               kTexFormatARGB32, 1, uploadFlags, usageMode, colorSpace);
        return true;
    }
    // Sizes, data and mip count must all describe the chosen level: the skipped bytes and levels
    // are taken off together.
    device.UploadTexture2D(textureID, kTexDim2D, data + offset, dataSize - offset, width, height, format,
                           mipCount - level, uploadFlags, usageMode, colorSpace);
    return true;
}

// The size one side gets on the device. It is first rounded up to whole blocks: 5 with blocks of 4
// gives 8.
int GetGLTextureSize(int size, bool hasMipMap, TextureFormat format)
{
    const int block = std::max(1, GetTextureFormatBlockSize(format));
    size = (size + block - 1) / block * block;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (IsCompressedTextureFormat(format) && caps.npotTextureLevel <= 1 && caps.compressedNeedsPowerOfTwo)
        size = NextPowerOfTwo(size);
    // Mipmapped textures need level 2 to keep other sizes, unmipped ones any level above 0. At
    // level 1 an uncompressed side of 100 becomes 128 with mipmaps and stays 100 without.
    const bool acceptsNPOT = hasMipMap ? caps.npotTextureLevel == 2 : caps.npotTextureLevel > 0;
    if (!acceptsNPOT)
        size = NextPowerOfTwo(size);
    return size;
}

// Takes the larger step of the two sides: from 1024x512 to 256x256 the steps are 2 and 1, giving
// level 2. A source no larger than the target gives 0.
int GetMipLevelForTargetSize(int srcWidth, int srcHeight, int dstWidth, int dstHeight)
{
    return std::max({0, CeilLog2(srcWidth) - CeilLog2(dstWidth), CeilLog2(srcHeight) - CeilLog2(dstHeight)});
}

// One pixel's worth of bytes for uncompressed formats, none for compressed ones.
int GetTextureAllocationSlack(TextureFormat format)
{
    return IsCompressedTextureFormat(format) ? 0 : GetBytesFromTextureFormat(format);
}

namespace
{
// A device reload of its textures unloads and uploads every texture again.
struct TextureDeviceReloadHook
{
    TextureDeviceReloadHook()
    {
        GetGfxDeviceTextureHooks().reloadAllTextures = [] { Texture::ReloadAll(true, true, false); };
    }
} s_TextureDeviceReloadHook;

// What the property sheets' texture setters store of a texture.
void ReadTextureForPropertySheet(const Texture& texture, bool deviceSize, bool renderingLinear,
                                 ShaderSheetTextureValues& values)
{
    // The flag must pick the ID and the size together, so that both describe the same texture; the
    // texel size is the same either way.
    values.textureID = deviceSize ? texture.GetUnderlyingTextureID() : texture.GetTextureID();
    values.dimension = texture.GetDimension();
    const int width = deviceSize ? texture.GetGLWidth() : texture.GetDataWidth();
    const int height = deviceSize ? texture.GetGLHeight() : texture.GetDataHeight();
    // Packed as texel width, texel height, width, height.
    values.texelSize[0] = texture.GetTexelSizeX();
    values.texelSize[1] = texture.GetTexelSizeY();
    values.texelSize[2] = static_cast<float>(width);
    values.texelSize[3] = static_cast<float>(height);
    // Linear decoding needs both linear rendering and a stored colour space of 1.
    GetTextureDecodeValues(texture.GetUsageMode(), renderingLinear && texture.GetStoredColorSpace() == 1,
                           values.decode);
}

struct PropertySheetTextureReaderHook
{
    PropertySheetTextureReaderHook()
    {
        GetShaderPropertySheetTextureHooks().readTexture = &ReadTextureForPropertySheet;
    }
} s_PropertySheetTextureReaderHook;
} // namespace
