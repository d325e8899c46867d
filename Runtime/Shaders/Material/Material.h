#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Foundation/Utilities/ThreadSharedObject.h"
#include "Runtime/Objects/BaseClasses/NamedObject.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Gfx/Keywords/ShaderKeywords.h"
#include "Runtime/Shaders/Material/OrvexPropertySheet.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"

class GenericSlowGarbageCollector;
class Shader;
class Texture;
struct ShaderPassContext;
struct VertexChannelBindings;
namespace Tintforge
{
class Pass;
}

// "_EmissionColor", registered by a static initialiser.
extern FastPropertyName kEmissionColorProperty;

// What drawing needs of a material, held apart so that render nodes can keep
// a reference while the main thread changes the material: it copies the
// record first when anyone else holds it (Material::UnshareMaterialData).
// Only the main thread changes a record, and only while it is the sole holder.
class SharedMaterialData : public ThreadSharedObject
{
public:
    SharedMaterialData() = default;
    SharedMaterialData(const SharedMaterialData& other);
    SharedMaterialData& operator=(const SharedMaterialData&) = delete;

    Shader* shader = nullptr;
    ShaderPropertySheet properties{kMemShader};
    ShaderKeywordSet keywords;
    uint32_t shadowCasterHash = 0;
    uint32_t stateKey = 0;
    bool built = false;
    bool staleHashes = false;
};

// A shader with property values, keywords, an optional queue override and
// tag overrides. Main thread only.
class Material : public NamedObject
{
public:
    static constexpr int kClassID = 21;
    static const char* GetTypeString() { return "Material"; }

    Material(MemoryLabel label, CreationMode mode);
    ~Material() override;

    int GetClassID() const override { return kClassID; }
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int awakeMode) override;
    void Reset() override;
    int64_t GetRuntimeMemorySize() const override;
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    static Material* CreateMaterial(Shader& shader, int hideFlags);
    static Material* CreateMaterialFromShaderText(const char* text, int hideFlags);
    static Material* CreateMaterialCopy(const Material& source, int hideFlags);
    // The renderer's own copy of `material` (the default material for null),
    // made unless the renderer already owns it.
    static Material* InstantiateForRenderer(Material* material, int32_t rendererInstanceID,
                                            bool allowInEditMode);
    static Material* GetDefaultMaterial();
    static Material* GetEmptyMaterial();
    // Forgets the cached default and empty materials (class clean-up).
    static void CleanupClass();

    // The pass context's keywords are the material's for the duration of the
    // call only.
    const VertexChannelBindings* SetPass(int passIndex, ShaderPassContext& context, int subShaderIndex);
    const VertexChannelBindings* SetPassWithShader(Tintforge::Pass& pass, ShaderPassContext& context,
                                                   Shader& shader, int subShaderIndex);

    Shader* GetShader() const;
    int32_t GetShaderInstanceID() const { return m_Shader.GetInstanceID(); }
    void SetShader(Shader* shader);
    int GetPassCount() const;
    int GetActualRenderQueue() const;
    int GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int queue) { m_CustomRenderQueue = queue; }
    int32_t GetTag(int32_t tagNameID) const;
    void SetTag(int32_t tagNameID, int32_t tagValueID) { m_StringTagMap[tagNameID] = tagValueID; }
    int32_t GetOwnerRenderer() const { return m_OwnerRenderer; }

    void SetFloat(int32_t nameID, float value);
    float GetFloat(int32_t nameID);
    void SetColor(int32_t nameID, const ColorRGBA& color);
    ColorRGBA GetColor(int32_t nameID);
    void SetMatrix(int32_t nameID, const float values[16]);
    void SetTexture(int32_t nameID, Texture* texture);
    Texture* GetTexture(int32_t nameID);
    void SetTextureScaleAndOffset(int32_t nameID, const float scale[2], const float offset[2]);
    void SetBuffer(int32_t nameID, int32_t handle);
    bool HasProperty(int32_t nameID);

    void EnableKeyword(const char* name);
    void DisableKeyword(const char* name);
    void GetShaderKeywords(KeywordNames& names) const;
    void SetShaderKeywords(const KeywordNames& names);
    void SetShaderKeywordSet(const ShaderKeywordSet& set);
    const EngineString& GetShaderKeywordsString() const { return m_ShaderKeywords; }
    // The saved "m_LightmapFlags".
    uint32_t GetLightmapFlags() const { return m_LightmapFlags; }
    const ShaderKeywordSet& GetShaderKeywordSet() const;
    void CopySettingsFrom(const Material& source);
    // Marks the shader, then every saved texture, reachable for the
    // unused-asset collection.
    void MarkReferencedObjects(GenericSlowGarbageCollector& collector) const;

    SharedMaterialData& GetSharedMaterialData();
    void UnshareMaterialData();
    void BuildProperties();
    void ClearProperties();
    void UpdateStateHashes();
    void NotifyPropertyChanged(int32_t nameID);
    void InvalidateStateHashes();
    SharedMaterialData* AcquireSharedMaterialData();
    const ShaderPropertySheet& GetProperties();

    OrvexPropertySheet& GetSavedProperties() { return m_SavedProperties; }
    const OrvexPropertySheet& GetSavedProperties() const { return m_SavedProperties; }

    static void RegisterClass();

private:
    static Material* CreateObject(int hideFlags);
    Shader* ResolveShader() const;
    void ReleaseSharedData();
    void BuildIfNeeded()
    {
        if (m_SharedData == nullptr || !m_SharedData->built)
            BuildProperties();
    }

    PPtr<Shader> m_Shader;
    OrvexPropertySheet m_SavedProperties;
    EngineString m_ShaderKeywords;
    uint32_t m_LightmapFlags = 5;
    int32_t m_CustomRenderQueue = -1;
    int32_t m_OwnerRenderer = 0;
    std::map<int32_t, int32_t> m_StringTagMap;
    SharedMaterialData* m_SharedData = nullptr;
};
