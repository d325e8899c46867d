#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Objects/BaseClasses/GameManager.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/Transfer/SerializeTypeName.h"

class ConvertingRead;
class PPtrRemap;
class StreamRead;
class StreamWrite;
class SwappedStreamRead;
class TypeTreeBuild;

// What the render-path shaders need of shaders, materials and shader variant
// collections. The shader subsystem sits below the player but its objects are
// reached here only through these operations, which it installs at start-up.
struct BuiltinShaderServices
{
    // Passes of the shader's active subshader.
    int (*getActiveSubShaderPassCount)(Object& shader);
    // A new material for the shader with the given hide flags.
    Object* (*createMaterial)(Object& shader, int hideFlags);
    Object* (*getMaterialShader)(Object& material);
    void (*setMaterialShader)(Object& material, Object& shader);
    void (*warmUpShaderVariantCollection)(Object& collection);
};
// Null brings back the engine's own services (installed at start-up).
void SetBuiltinShaderServices(const BuiltinShaderServices* services);

// References to objects of the shader subsystem, named after their class in
// type trees.
struct ShaderReference : PPtr<Object>
{
    using PPtr<Object>::PPtr;
};
struct ShaderVariantCollectionReference : PPtr<Object>
{
    using PPtr<Object>::PPtr;
};

ORVEX_SERIALIZE_TYPE_NAME(ShaderReference, "PPtr<Shader>");
ORVEX_SERIALIZE_TYPE_NAME(ShaderVariantCollectionReference, "PPtr<ShaderVariantCollection>");

template <> struct SerializeTraits<ShaderReference> : SerializeTraits<PPtr<Object>>
{
};
template <> struct SerializeTraits<ShaderVariantCollectionReference> : SerializeTraits<PPtr<Object>>
{
};

// The shader a built-in render path uses and how the render loop picks it.
struct BuiltinShaderSettings
{
    enum Mode
    {
        kBuiltinShader = 1,
    };

    int32_t mode = kBuiltinShader;
    ShaderReference shader;

    // Keeps the caller's cached material on the resolved shader: creates it
    // when the slot is empty, re-targets it when it uses another shader. A
    // shader with fewer passes than required is reported and left alone.
    void GetMaterial(Object*& materialSlot, int requiredPassCount) const;

    static const char* GetTypeString() { return "BuiltinShaderSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Rendering choices made in the project (game-manager slot 6): the shaders of
// the deferred paths, the shaders always in the build, the shader variant
// collections warmed up at start, and screen-space shadow collection.
//
// Main thread only.
class GraphicsSettings : public GlobalGameManager
{
public:
    static constexpr int kClassID = 30;

    enum BuiltinShaderKind
    {
        kDeferredShading = 0,
        kDeferredReflections = 1,
        kLegacyDeferredLighting = 2,
    };

    GraphicsSettings(MemoryLabel label, CreationMode mode);
    ~GraphicsSettings() override;

    int GetClassID() const override { return kClassID; }
    void AwakeAfterLoad(int) override {}
    // Every built-in shader back to mode 1, screen-space shadows off; the
    // references and lists stay.
    void SmartReset() override;

    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    void TransferWrite(StreamWrite& transfer) override;
    void TransferRead(StreamRead& transfer) override;
    void TransferRemap(PPtrRemap& transfer) override;
    void TransferTypeTree(TypeTreeBuild& transfer) override;
    void TransferSwappedRead(SwappedStreamRead& transfer) override;
    void TransferConvertingRead(ConvertingRead& transfer) override;

    // Kinds other than 0, 1 and 2 give the deferred entry.
    BuiltinShaderSettings& GetBuiltinShaderSettings(int kind);
    // Warms up every preloaded collection that resolves, in list order.
    void WarmUpPreloadedShaders();

    dynamic_array<ShaderReference>& GetAlwaysIncludedShaders() { return m_AlwaysIncludedShaders; }
    dynamic_array<ShaderVariantCollectionReference>& GetPreloadedShaders() { return m_PreloadedShaders; }
    bool GetUseScreenSpaceShadows() const { return m_ShaderSettings.useScreenSpaceShadows; }
    void SetUseScreenSpaceShadows(bool use) { m_ShaderSettings.useScreenSpaceShadows = use; }
    // Whether directional lights may split their shadow map into cascades: a
    // run-time switch, not stored; off after construction and reset.
    bool GetUseCascadedShadowMaps() const { return m_UseCascadedShadowMaps; }
    void SetUseCascadedShadowMaps(bool use) { m_UseCascadedShadowMaps = use; }

    static void RegisterClass();

private:
    struct PlatformShaderSettings
    {
        bool useScreenSpaceShadows = false;

        static const char* GetTypeString() { return "PlatformShaderSettings"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(useScreenSpaceShadows, "useScreenSpaceShadows");
            transfer.Align();
        }
    };

    BuiltinShaderSettings m_Deferred;
    BuiltinShaderSettings m_DeferredReflections;
    BuiltinShaderSettings m_LegacyDeferred;
    dynamic_array<ShaderReference> m_AlwaysIncludedShaders;
    dynamic_array<ShaderVariantCollectionReference> m_PreloadedShaders;
    PlatformShaderSettings m_ShaderSettings;
    bool m_UseCascadedShadowMaps = false;
};

// The settings of slot 6; the Ptr form is null while they are not loaded.
GraphicsSettings& GetGraphicsSettings();
GraphicsSettings* GetGraphicsSettingsPtr();
