/*
 * Stores and resets the project's rendering choices and keeps cached materials in step with the
 * shaders chosen for the built-in render paths. One Transfer field list serves every stream kind,
 * so the stored layout is defined in a single place. Shader work goes through the table behind
 * s_Services, shared state that SetBuiltinShaderServices can swap and that GetMaterial and
 * WarmUpPreloadedShaders read on each call. A static registration hands RegisterClass to the
 * player's class callbacks, and the two accessors at the end look the instance up in its manager
 * slot.
 */
#include "Runtime/Player/Settings/GraphicsSettings.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ShaderVariantCollection.h"
#include "Runtime/Shaders/Runtime/SubShader.h"
#include "Runtime/Shaders/Shader/Shader.h"

namespace
{
// Hidden, not saved and not unloaded with the scene.
constexpr int kMaterialHideFlags = 61;

// What shaders, materials and shader variant collections answer themselves.
int GetShaderActivePassCount(Object& object)
{
    auto* shader = dynamic_cast<Shader*>(&object);
    const Tintforge::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    const int active = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    // A null shader, a shader without runtime data and an index outside the subshader list all
    // count as 0 passes, so GetMaterial rejects them for any requirement of 1 or more.
    if (runtime == nullptr || active < 0 || active >= static_cast<int>(runtime->subShaders.size()))
        return 0;
    return runtime->subShaders[active]->GetPassCount();
}
Object* CreateShaderMaterial(Object& object, int hideFlags)
{
    auto* shader = dynamic_cast<Shader*>(&object);
    return shader != nullptr ? Material::CreateMaterial(*shader, hideFlags) : nullptr;
}
// The shader the material names (not the error shader standing in for a
// missing one), so a slot whose shader went away is re-targeted.
Object* GetMaterialShader(Object& object)
{
    auto* material = dynamic_cast<Material*>(&object);
    if (material == nullptr)
        return nullptr;
    // The dynamic_cast gives null when the ID no longer leads to a shader. Null differs from the
    // shader GetMaterial resolved, and that difference is what triggers the re-targeting.
    return dynamic_cast<Shader*>(
        static_cast<Object*>(DereferenceInstanceID(material->GetShaderInstanceID())));
}
void SetMaterialShader(Object& object, Object& shader)
{
    if (auto* material = dynamic_cast<Material*>(&object))
        material->SetShader(dynamic_cast<Shader*>(&shader));
}
void WarmUpShaderVariantCollection(Object& object)
{
    if (auto* collection = dynamic_cast<ShaderVariantCollection*>(&object))
        collection->WarmUp();
}
// The entries are matched to the members of BuiltinShaderServices by position, so their order must
// follow the struct.
const BuiltinShaderServices kEngineServices = {&GetShaderActivePassCount, &CreateShaderMaterial,
                                               &GetMaterialShader, &SetMaterialShader,
                                               &WarmUpShaderVariantCollection};
// Starts at the engine table and is never set to null by the setter below, so a service is
// available without any earlier call.
const BuiltinShaderServices* s_Services = &kEngineServices;

void InstallGraphicsSettings(void*)
{
    InstallPlayerClassCallbacks(GraphicsSettings::kClassID, &GraphicsSettings::RegisterClass, nullptr,
                                nullptr, nullptr);
}

InitAndCleanupRegistration s_GraphicsSettingsRegistration(&InstallGraphicsSettings, nullptr, 0);
} // namespace

void SetBuiltinShaderServices(const BuiltinShaderServices* services)
{
    // Keeps the pointer and does not copy the table, so the caller's table must stay alive until
    // another one is set.
    s_Services = services != nullptr ? services : &kEngineServices;
}

template <class TransferFunction> void BuiltinShaderSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(mode, "m_Mode");
    transfer.Transfer(shader, "m_Shader");
}

// Checks run before the slot is touched: an unresolved shader or one with too few passes leaves
// the cached material exactly as it was, possibly still on an earlier shader. The mode field is
// not consulted here, so callers decide on it themselves. The slot must be null or point to a live
// material.
void BuiltinShaderSettings::GetMaterial(Object*& materialSlot, int requiredPassCount) const
{
    Object* resolved = static_cast<Object*>(shader);
    if (resolved == nullptr || s_Services == nullptr)
        return;
    // With 3 passes required, a shader whose active subshader has 2 is reported and refused, while
    // one with 3 or more goes on.
    if (s_Services->getActiveSubShaderPassCount(*resolved) < requiredPassCount)
    {
        ErrorStringObject(FormatString("This custom render path shader needs to have at least %i passes.",
                                       requiredPassCount)
                              .c_str(),
                          resolved->GetInstanceID());
        return;
    }
    // The new material goes straight into the caller's slot, so later calls take the other branch
    // and reuse it. Nothing here destroys it.
    if (materialSlot == nullptr)
        materialSlot = s_Services->createMaterial(*resolved, kMaterialHideFlags);
    else if (s_Services->getMaterialShader(*materialSlot) != resolved)
        s_Services->setMaterialShader(*materialSlot, *resolved);
}

// The remaining members take their in-class defaults: mode 1 for the three shader entries and both
// shadow switches off.
GraphicsSettings::GraphicsSettings(MemoryLabel label, CreationMode mode)
    : GlobalGameManager(label, mode), m_AlwaysIncludedShaders(label), m_PreloadedShaders(label)
{
}

GraphicsSettings::~GraphicsSettings() = default;

void GraphicsSettings::SmartReset()
{
    m_Deferred.mode = BuiltinShaderSettings::kBuiltinShader;
    m_DeferredReflections.mode = BuiltinShaderSettings::kBuiltinShader;
    m_LegacyDeferred.mode = BuiltinShaderSettings::kBuiltinShader;
    m_ShaderSettings.useScreenSpaceShadows = false;
    // This switch is absent from Transfer, so loading leaves it alone; only construction, this
    // reset and its setter change it.
    m_UseCascadedShadowMaps = false;
}

template <class TransferFunction> void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    // The version goes ahead of the fields. Reordering, adding or renaming a field below changes
    // the stored layout for reading, writing and the type tree alike.
    transfer.SetVersion(5);
    transfer.Transfer(m_Deferred, "m_Deferred");
    transfer.Transfer(m_DeferredReflections, "m_DeferredReflections");
    transfer.Transfer(m_LegacyDeferred, "m_LegacyDeferred");
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
    transfer.Transfer(m_PreloadedShaders, "m_PreloadedShaders");
    // The nested record aligns the stream after its single bool, so a field added after it would
    // start on an aligned position.
    transfer.Transfer(m_ShaderSettings, "m_ShaderSettings");
}

void GraphicsSettings::TransferWrite(StreamWrite& transfer)
{
    Transfer(transfer);
}
void GraphicsSettings::TransferRead(StreamRead& transfer)
{
    Transfer(transfer);
}
// The shader entries and both lists hold object references, so a remap has to walk the fields; an
// empty body would leave those references unmapped.
void GraphicsSettings::TransferRemap(PPtrRemap& transfer)
{
    Transfer(transfer);
}
void GraphicsSettings::TransferTypeTree(TypeTreeBuild& transfer)
{
    Transfer(transfer);
}
void GraphicsSettings::TransferSwappedRead(SwappedStreamRead& transfer)
{
    Transfer(transfer);
}
void GraphicsSettings::TransferConvertingRead(ConvertingRead& transfer)
{
    Transfer(transfer);
}

// Every transfer kind, for callers that transfer the record directly.
template void GraphicsSettings::Transfer<StreamWrite>(StreamWrite&);
template void GraphicsSettings::Transfer<StreamRead>(StreamRead&);
template void GraphicsSettings::Transfer<PPtrRemap>(PPtrRemap&);
template void GraphicsSettings::Transfer<TypeTreeBuild>(TypeTreeBuild&);
template void GraphicsSettings::Transfer<SwappedStreamRead>(SwappedStreamRead&);
template void GraphicsSettings::Transfer<ConvertingRead>(ConvertingRead&);
// The template bodies live in this source file, so another source file can link only against the
// stream types instantiated here. A new transfer kind needs a line in both groups.
template void BuiltinShaderSettings::Transfer<StreamWrite>(StreamWrite&);
template void BuiltinShaderSettings::Transfer<StreamRead>(StreamRead&);
template void BuiltinShaderSettings::Transfer<PPtrRemap>(PPtrRemap&);
template void BuiltinShaderSettings::Transfer<TypeTreeBuild>(TypeTreeBuild&);
template void BuiltinShaderSettings::Transfer<SwappedStreamRead>(SwappedStreamRead&);
template void BuiltinShaderSettings::Transfer<ConvertingRead>(ConvertingRead&);

BuiltinShaderSettings& GraphicsSettings::GetBuiltinShaderSettings(int kind)
{
    switch (kind)
    {
    case kDeferredReflections:
        return m_DeferredReflections;
    case kLegacyDeferredLighting:
        return m_LegacyDeferred;
    // kDeferredShading has no case of its own: 0 arrives here together with values such as 3 or
    // -1.
    default:
        return m_Deferred;
    }
}

void GraphicsSettings::WarmUpPreloadedShaders()
{
    if (s_Services == nullptr)
        return;
    for (const ShaderVariantCollectionReference& reference : m_PreloadedShaders)
    {
        // An unresolved reference is skipped and the loop goes on. An object of another class is
        // still passed on, and the engine's own service ignores it.
        if (Object* collection = static_cast<Object*>(reference))
            s_Services->warmUpShaderVariantCollection(*collection);
    }
}

void GraphicsSettings::RegisterClass()
{
    // The base comes first because the registration below names it as the parent class.
    RegisterBaseClassIfNeeded(GlobalGameManager::kClassID);
    RegisterObjectClass(kClassID, GlobalGameManager::kClassID, "GraphicsSettings", sizeof(GraphicsSettings),
                        &ProduceObjectOfClass<GraphicsSettings>, false);
}

GraphicsSettings& GetGraphicsSettings()
{
    // The cast is unchecked, so call this only when slot 6 is known to hold graphics settings;
    // otherwise use the pointer form.
    return static_cast<GraphicsSettings&>(GetGameManagerFromSlot(kGraphicsSettingsSlot));
}

GraphicsSettings* GetGraphicsSettingsPtr()
{
    // The dynamic_cast also turns an object of another class in the slot into null.
    return dynamic_cast<GraphicsSettings*>(GetGameManagerPtrFromSlot(kGraphicsSettingsSlot));
}
