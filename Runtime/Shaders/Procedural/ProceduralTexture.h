#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Shaders/Procedural/SubstanceTypes.h"
#include "Runtime/Textures/Texture/Texture.h"

class ProceduralMaterial;

// The format of a texture's baked pixels.
struct TextureParameters
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipLevels = 0;
    int32_t textureFormat = 62;

    static const char* GetTypeString() { return "TextureParameters"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
        transfer.Transfer(mipLevels, "mipLevels");
        transfer.Transfer(textureFormat, "textureFormat");
    }
};

// One generated output of a procedural material: a device texture holding
// generated pixels, stored baked pixels or a one-texel placeholder, and a
// readable RGBA copy of RAW outputs of readable materials. Main thread only.
class ProceduralTexture : public Texture
{
public:
    static constexpr int kClassID = 186;
    static const char* GetTypeString() { return "ProceduralTexture"; }

    ProceduralTexture(MemoryLabel label, CreationMode mode);
    ~ProceduralTexture() override;

    int GetClassID() const override { return kClassID; }
    bool HasSpecialClassProperty() const override { return false; }
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int awakeMode) override;
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    int GetDimension() const override { return kTexDim2D; }
    int GetCompareMode() const override { return 2; }
    int GetDataWidth() const override { return m_CurrentWidth; }
    int GetDataHeight() const override { return m_CurrentHeight; }
    bool HasMipMap() const override { return m_CurrentMipCount != 1; }
    int CountMipmaps() const override { return m_CurrentMipCount; }
    void UnloadFromGfxDevice(bool) override { ReleaseDeviceTexture(); }
    void UploadToGfxDevice() override;
    bool ExtractImage(ImageReference& image, ImageBlitMode blitMode, bool pickMip,
                      int imageIndex) const override;

    static ProceduralTexture* CreateProceduralTexture(int awakeMode);
    // A copy of source owned by material (see Clone in the material).
    static ProceduralTexture* Clone(const ProceduralTexture& source, ProceduralMaterial& material);

    void FixFormat();
    void ReleaseDeviceTexture();
    void UploadPlaceholder();
    void UploadBakedData();
    // Uploads generated pixels; the caller keeps and frees them. A mip
    // count of 0 becomes the full chain and is stored back.
    void UploadGeneratedOutput(SubstanceOutputData& output);
    void RepointMaterialTextures();
    bool ReadPixels32(ImageReference& destination) const;
    bool ReadImage(ImageReference& destination, ImageBlitMode mode) const;
    // Forgets the uploaded size so that the next upload is a new one.
    void ForgetUploadedSize();

    ProceduralTextureOutput& GetOutput() { return m_Output; }
    const ProceduralTextureOutput& GetOutput() const { return m_Output; }
    bool HasGeneratedData() const { return m_Output.uploadState == 4; }
    ProceduralMaterial* GetOwner() const { return m_Owner; }
    void SetOwner(ProceduralMaterial* owner) { m_Owner = owner; }
    PPtr<ProceduralMaterial>& GetSubstanceMaterial() { return m_SubstanceMaterial; }
    std::vector<uint8_t>& GetBakedData() { return m_BakedData; }
    TextureParameters& GetBakedParameters() { return m_BakedParameters; }
    int GetCurrentFormat() const { return m_CurrentFormat; }

    static void RegisterClass();

private:
    void ApplyTextureSettings(bool mipmaps);

    PPtr<ProceduralMaterial> m_SubstanceMaterial;
    ProceduralMaterial* m_Owner = nullptr;
    int32_t m_CurrentWidth = 0;
    int32_t m_CurrentHeight = 0;
    int32_t m_CurrentMipCount = 0;
    int32_t m_CurrentFormat = 62;
    std::vector<uint8_t> m_BakedData;
    TextureParameters m_BakedParameters;
    int32_t m_RepointSourceID = 0;
    ProceduralTextureOutput m_Output;
};

// The engine texture format of a stored `Format` value (0..3).
int ProceduralFormatToTextureFormat(int format);
