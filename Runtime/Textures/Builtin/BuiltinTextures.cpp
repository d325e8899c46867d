/*
 * Makes the engine's code-generated textures once and publishes them to the graphics device and
 * the default-texture tables. InitBuiltinTextures runs the builders and keeps the instance ID of
 * each result in s_IDs; later uses go from the ID back to the object through FindTexture, so a
 * missing texture is ID 0 and reads as null or texture ID 0. Order matters there: the default 2D,
 * 3D and cube textures are stored before the default entries go to the writer, and the device's
 * table is filled last, when the IDs are complete. ForgetBuiltinTextures clears the IDs and the
 * created flag, so creation can run again.
 */
#include "Runtime/Textures/Builtin/BuiltinTextures.h"

#include <cstring>

#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GpuPrograms/GpuProgramParamTable.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Textures/Builtin/BuiltinTextureBuilders.h"
#include "Runtime/Textures/Cubemap/Cubemap.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/Textures/Texture3D/Texture3D.h"

namespace
{
constexpr int kBuiltinHideFlags = 61;
constexpr int kAwakeFromCode = 4;
constexpr int kWrapClamp = 1;
constexpr int kFilterPoint = 0;
constexpr int kDitherLayerCount = 16;

bool s_BuiltinTexturesCreated = false;
DefaultTextureEntriesWriter s_DefaultEntriesWriter = nullptr;

// Instance IDs of the builtin textures (0 before creation or when missing).
struct BuiltinTextureIDs
{
    int32_t normalMap, white, black, randomRotation, red, grey, grayscaleRamp, halo, attenuation, blackCube,
        default2D, default3D, defaultCube, ditherMask2D, ditherMask3D, nhxRoughness;
} s_IDs = {};

// Turns a null builder result into 0, which FindTexture takes as "no texture".
int32_t InstanceIDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// Callers that cast the result down to Texture2D or Cubemap rely on each field of s_IDs being
// filled by the builder of that class.
Texture* FindTexture(int32_t instanceID)
{
    return instanceID != 0 ? static_cast<Texture*>(PPtr<Texture>(instanceID)) : nullptr;
}

TextureID TextureIDOf(int32_t instanceID)
{
    const Texture* texture = FindTexture(instanceID);
    return texture != nullptr ? texture->GetTextureID() : 0;
}

// With clamping, a lookup beyond the end of a table returns its edge texel; with wrapping it would
// start again at the other end. A missing texture is skipped.
void MakeClamped(int32_t instanceID)
{
    if (Texture* texture = FindTexture(instanceID))
    {
        texture->GetSettings().m_WrapMode = kWrapClamp;
        texture->ApplySettings();
    }
}

// Layer k of the 16 dither layers of 4 x 4 texels: opaque where the texel's
// rank is below k, and layer 15 - k its complement.
void FillDitherMask(uint8_t* bytes)
{
    // Ranks 0 to 7 occur once each, and 9 marks texels that no k below 8 reaches, so layer k has
    // exactly k opaque texels. For k = 3 these are texels 0, 8 and 10 (ranks 0, 2 and 1), and
    // layer 12 has the other 13. No layer has eight: layer 7 has seven and layer 8 has nine.
    static const int kRank[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    for (int k = 0; k < 8; ++k)
    {
        for (int j = 0; j < 16; ++j)
        {
            bytes[k * 16 + j] = kRank[j] < k ? 255 : 0;
            bytes[(15 - k) * 16 + j] = kRank[j] >= k ? 255 : 0;
        }
    }
}

// Both masks hold the same 256 bytes. In the 2D one the layers follow each other by rows, so layer
// k takes rows 4k to 4k + 3 of a 4 x 64 texture (layer 3 is rows 12 to 15); in the 3D one layer k
// is slice k.
void CreateDitherMaskTextures()
{
    uint8_t bytes[kDitherLayerCount * 16];
    FillDitherMask(bytes);

    Texture2D* mask2D = Texture2D::CreateFromCode(kAwakeFromCode, kMemBaseObject);
    // Leaving here, or when InitTexture fails below, also skips the 3D mask, and both dither IDs
    // stay 0.
    if (mask2D == nullptr)
        return;
    mask2D->SetHideFlags(kBuiltinHideFlags);
    if (!mask2D->InitTexture(4, 4 * kDitherLayerCount, kTexFormatAlpha8, 0, 1, -1, nullptr))
        return;
    mask2D->SetName("OrvexDitherMask2D");
    // Point filtering returns the stored 0 or 255. Blending would give values in between and, in
    // the 2D mask, mix rows of adjacent layers.
    mask2D->GetSettings().m_FilterMode = kFilterPoint;
    mask2D->GetSettings().m_Aniso = 0;
    mask2D->ApplySettings();
    mask2D->UnshareTextureData();
    std::memcpy(mask2D->GetPixelData()->GetData(), bytes, sizeof(bytes));
    s_IDs.ditherMask2D = InstanceIDOf(mask2D);

    // Without 3D textures ditherMask3D stays 0, and SetBuiltinTexturesOnDevice writes an empty
    // entry for it.
    if (GetGraphicsCaps().textures3D)
    {
        Texture3D* mask3D = Texture3D::CreateFromCode(kAwakeFromCode, kMemBaseObject);
        if (mask3D != nullptr)
        {
            mask3D->SetHideFlags(kBuiltinHideFlags);
            if (mask3D->InitTexture(4, 4, kDitherLayerCount, kTexFormatAlpha8, false))
            {
                mask3D->SetName("OrvexDitherMask3D");
                mask3D->GetSettings().m_FilterMode = kFilterPoint;
                mask3D->GetSettings().m_Aniso = 0;
                mask3D->ApplySettings();
                std::memcpy(mask3D->GetPixelBuffer(), bytes, sizeof(bytes));
                mask3D->Apply(false);
                s_IDs.ditherMask3D = InstanceIDOf(mask3D);
            }
        }
    }
    mask2D->UpdateImageData();
}

// A missing texture sets both fields to 0, so an entry does not keep what an earlier fill put
// there.
void SetEntry(BuiltinTextureRecord* records, int index, int32_t instanceID)
{
    const Texture* texture = FindTexture(instanceID);
    records[index].textureID = texture != nullptr ? texture->GetTextureID() : 0;
    records[index].dimension = texture != nullptr ? texture->GetDimension() : 0;
}
} // namespace

void InitBuiltinTextures()
{
    if (s_BuiltinTexturesCreated)
        return;
    // Set before any texture is made: a call that arrives during creation returns at once, and a
    // texture that could not be made is not tried again until ForgetBuiltinTextures has run.
    s_BuiltinTexturesCreated = true;

    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool alpha16 = caps.textureFormatSupport[kTexFormatAlpha16];
    const bool volumes = caps.textures3D;

    s_IDs.normalMap = InstanceIDOf(
        CreateBuiltinTexture2D("OrvexNormalMap", 4, 4, kTexFormatRGBA32, GenerateNormalMapTexel, 0, false));
    s_IDs.white = InstanceIDOf(
        CreateBuiltinTexture2D("OrvexWhite", 4, 4, kTexFormatRGBA32, GenerateWhiteTexel, 1, false));
    s_IDs.black = InstanceIDOf(
        CreateBuiltinTexture2D("OrvexBlack", 4, 4, kTexFormatRGBA32, GenerateBlackTexel, 1, false));
    s_IDs.randomRotation = InstanceIDOf(CreateBuiltinTexture2D(
        "OrvexRandomRotation", 16, 16, kTexFormatRGBA32, GenerateRandomRotationTexel, 0, false));
    s_IDs.red =
        InstanceIDOf(CreateBuiltinTexture2D("OrvexRed", 4, 4, kTexFormatRGBA32, GenerateRedTexel, 1, true));
    s_IDs.grey = InstanceIDOf(
        CreateBuiltinTexture2D("OrvexGrey", 4, 4, kTexFormatRGBA32, GenerateGreyTexel, 1, false));
    s_IDs.grayscaleRamp = InstanceIDOf(CreateBuiltinTexture2D("OrvexGrayscaleRamp", 256, 2, kTexFormatRGBA32,
                                                              GenerateGrayscaleRampTexel, 0, false));
    s_IDs.halo = InstanceIDOf(
        CreateBuiltinTexture2D("OrvexHalo", 64, 64, kTexFormatAlpha8, GenerateHaloTexel, 0, false));
    // Format, builder and generator have to change together, because an Alpha16 texel takes two
    // bytes and an Alpha8 texel one. The NHxRoughness table below makes the same choice.
    s_IDs.attenuation =
        InstanceIDOf(alpha16 ? CreateBuiltinTexture2D16("OrvexAttenuation", 1024, 1, kTexFormatAlpha16,
                                                        GenerateAttenuationTexel16, 0, false)
                             : CreateBuiltinTexture2D("OrvexAttenuation", 1024, 1, kTexFormatAlpha8,
                                                      GenerateAttenuationTexel, 0, false));
    s_IDs.blackCube =
        InstanceIDOf(CreateBuiltinCubemap("OrvexBlackCube", 1, kTexFormatRGBA32, GenerateBlackCubeTexel, 1));
    // GenerateDefaultTexel is overloaded; the generator type each builder takes picks the 2D, 3D
    // or cube version.
    s_IDs.default2D = InstanceIDOf(
        CreateBuiltinTexture2D("OrvexDefault2D", 16, 16, kTexFormatRGBA32, GenerateDefaultTexel, 1, false));
    SetDefaultTextureIDForDimension(kTexDim2D, TextureIDOf(s_IDs.default2D));
    if (volumes)
        s_IDs.default3D = InstanceIDOf(
            CreateBuiltinTexture3D("OrvexDefault3D", 1, 1, 1, kTexFormatRGBA32, GenerateDefaultTexel, 1));
    // Without volume textures default3D is still 0, so the 3D default is stored as 0, meaning
    // none.
    SetDefaultTextureIDForDimension(kTexDim3D, TextureIDOf(s_IDs.default3D));
    s_IDs.defaultCube =
        InstanceIDOf(CreateBuiltinCubemap("OrvexDefaultCube", 1, kTexFormatRGBA32, GenerateDefaultTexel, 1));
    SetDefaultTextureIDForDimension(kTexDimCUBE, TextureIDOf(s_IDs.defaultCube));

    // The default entries take the table as it stands: dimension 5 is not
    // set yet, so its entry carries no texture.
    int32_t defaultIDs[kTexDimAny + 1];
    for (int dimension = 0; dimension <= kTexDimAny; ++dimension)
        defaultIDs[dimension] = GetDefaultTextureIDForDimension(dimension);
    if (s_DefaultEntriesWriter != nullptr)
        s_DefaultEntriesWriter(defaultIDs);

    CreateDitherMaskTextures();
    s_IDs.nhxRoughness =
        InstanceIDOf(alpha16 ? CreateBuiltinTexture2D16("OrvexNHxRoughness", 256, 64, kTexFormatAlpha16,
                                                        GenerateNHxRoughnessTexel16, 0, false)
                             : CreateBuiltinTexture2D("OrvexNHxRoughness", 256, 64, kTexFormatAlpha8,
                                                      GenerateNHxRoughnessTexel, 0, false));
    // Has to follow the creation of the NHxRoughness table, the last of the four to be made.
    for (int32_t lookup : {s_IDs.grayscaleRamp, s_IDs.halo, s_IDs.attenuation, s_IDs.nhxRoughness})
        MakeClamped(lookup);
    SetDefaultTextureIDForDimension(kTexDimAny, TextureIDOf(s_IDs.default2D));
    SetBuiltinTexturesOnDevice();
}

// The texture objects are not touched. With s_IDs zeroed, the getters return null until
// InitBuiltinTextures runs again.
void ForgetBuiltinTextures()
{
    s_IDs = {};
    for (int dimension = 0; dimension <= kTexDimAny; ++dimension)
        SetDefaultTextureIDForDimension(dimension, 0);
    if (s_DefaultEntriesWriter != nullptr)
        s_DefaultEntriesWriter(nullptr);
    s_BuiltinTexturesCreated = false;
}

// Only stores the pointer. A writer set after InitBuiltinTextures has run receives nothing until
// the textures are forgotten and made again, so it has to be set first.
void SetDefaultTextureEntriesWriter(DefaultTextureEntriesWriter writer)
{
    s_DefaultEntriesWriter = writer;
}

void InitBuiltinTexturesAtStartup()
{
    if (IsGfxDevice())
        InitBuiltinTextures();
}

void SetBuiltinTexturesOnDevice()
{
    if (!IsGfxDevice())
        return;
    // Each call writes all twenty entries, 0 to 19. Some textures serve several of them: black
    // fills entry 1 and entries 9 to 14.
    BuiltinTextureRecord* records = GetGfxDevice().GetBuiltinParamValues().textures;
    SetEntry(records, 0, s_IDs.white);
    SetEntry(records, 1, s_IDs.black);
    for (int index = 9; index <= 14; ++index)
        SetEntry(records, index, s_IDs.black);
    SetEntry(records, 2, s_IDs.red);
    SetEntry(records, 3, s_IDs.grey);
    SetEntry(records, 4, s_IDs.grey);
    SetEntry(records, 5, s_IDs.grayscaleRamp);
    SetEntry(records, 6, s_IDs.grayscaleRamp);
    SetEntry(records, 7, s_IDs.normalMap);
    SetEntry(records, 8, s_IDs.blackCube);
    SetEntry(records, 19, s_IDs.blackCube);
    SetEntry(records, 15, s_IDs.ditherMask3D);
    SetEntry(records, 16, s_IDs.ditherMask2D);
    SetEntry(records, 17, s_IDs.randomRotation);
    SetEntry(records, 18, s_IDs.nhxRoughness);
}

Texture2D* GetBuiltinWhiteTexture()
{
    return static_cast<Texture2D*>(FindTexture(s_IDs.white));
}

Texture2D* GetBuiltinBlackTexture()
{
    return static_cast<Texture2D*>(FindTexture(s_IDs.black));
}

Texture2D* GetBuiltinAttenuationTexture()
{
    return static_cast<Texture2D*>(FindTexture(s_IDs.attenuation));
}

Texture2D* GetBuiltinHaloTexture()
{
    return static_cast<Texture2D*>(FindTexture(s_IDs.halo));
}

Cubemap* GetBuiltinBlackCubeTexture()
{
    return static_cast<Cubemap*>(FindTexture(s_IDs.blackCube));
}

TextureID GetBuiltinBlackTextureID()
{
    return TextureIDOf(s_IDs.black);
}

TextureID GetBuiltinBlackCubeTextureID()
{
    return TextureIDOf(s_IDs.blackCube);
}
