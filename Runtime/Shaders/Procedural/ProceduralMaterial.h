#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Procedural/SubstanceTypes.h"

class ProceduralTexture;
class SubstanceArchive;

// A material whose textures the procedural-texture kit generates from a
// substance package and typed input values. The processing system
// (SubstanceSystem) works on copies of the generation record and hands the
// results back through ApplyProcessedData. Main thread only.
class ProceduralMaterial : public Material
{
public:
    static constexpr int kClassID = 185;
    static const char* GetTypeString() { return "ProceduralMaterial"; }

    ProceduralMaterial(MemoryLabel label, CreationMode mode);
    ~ProceduralMaterial() override;

    int GetClassID() const override { return kClassID; }
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int awakeMode) override;
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    static ProceduralMaterial* CreateProceduralMaterial(int awakeMode);
    // A clone sharing the source's textures until RebuildTextures.
    static ProceduralMaterial* Clone(const ProceduralMaterial& source);
    // Unloads and/or regenerates every procedural material's textures.
    static void ReloadAll(bool unload, bool reload);

    void SetupTextures();
    void ResolveAlphaSourceUIDs();
    void ReleaseSubstanceData();
    void RebuildTextures();
    void CloneTexturesAndQueue();
    void SetInputValue(SubstanceInput& input, const float value[4], int32_t textureInstanceID);
    void SetInputByName(const char* name, const float value[4], int32_t textureInstanceID = 0);
    void UpdateAnimation(float time);
    void ApplyProcessedData(ProceduralMaterialData& record);
    // A new record copied from this material (caller owns, label Substance).
    ProceduralMaterialData* CopyToRecord() const;
    texkit::Handle* GetSubstanceHandle() const;

    ProceduralMaterialData& GetData() { return m_Data; }
    const ProceduralMaterialData& GetData() const { return m_Data; }
    uint32_t GetSubstanceFlags() const { return m_Data.m_Flags; }
    void SetSubstanceFlags(uint32_t flags) { m_Data.m_Flags = flags; }
    int GetLoadingBehavior() const { return m_Data.m_LoadingBehavior; }
    void SetLoadingBehavior(int behavior) { m_Data.m_LoadingBehavior = behavior; }
    bool IsBroken() const { return m_Data.IsBroken(); }
    bool IsLinked() const { return m_Data.linkedData != nullptr; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    bool GetGenerateMipmaps() const { return m_GenerateMipmaps; }
    std::vector<PPtr<ProceduralTexture>>& GetTextures() { return m_Textures; }
    PPtr<SubstanceArchive>& GetSubstancePackage() { return m_SubstancePackage; }
    int GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }
    void SetAnimationUpdateRate(int rate) { m_AnimationUpdateRate = rate; }
    int32_t GetPendingRebuilds() const { return m_PendingRebuilds; }
    void AddPendingRebuilds(int32_t delta) { m_PendingRebuilds += delta; }

    static void RegisterClass();

private:
    int32_t m_PendingRebuilds = 0;
    PPtr<SubstanceArchive> m_SubstancePackage;
    int32_t m_Width = 9;
    int32_t m_Height = 9;
    bool m_GenerateMipmaps = true;
    std::vector<PPtr<ProceduralTexture>> m_Textures;
    ProceduralMaterialData m_Data;
    int32_t m_AnimationUpdateRate = 42;
    float m_LastAnimationTime = 0;
};
