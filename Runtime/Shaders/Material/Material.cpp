/*
 * Keeps a material's values in two forms: the saved properties, which are serialized, and a built
 * property sheet in a reference-counted block, which drawing reads. BuildProperties derives the
 * sheet from the shader's defaults with the saved values on top. Other holders may share the
 * block, so writers call GetSharedMaterialData, then UnshareMaterialData, and write through
 * m_SharedData only after that. Property setters mark the state hashes stale when the property
 * feeds them, and SetPassWithShader and AcquireSharedMaterialData recompute stale ones before use.
 */
#include "Runtime/Shaders/Material/Material.h"

#include <algorithm>
#include <new>
#include <type_traits>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/GarbageCollection/GenericSlowGarbageCollector.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Shaders/Parser/ShaderTags.h"
#include "Runtime/Shaders/Procedural/ProceduralMaterial.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ShaderPass.h"
#include "Runtime/Shaders/Runtime/SubShader.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/Texture/Texture.h"

// The base is default constructed instead of copied, so the clone starts with its own reference
// count rather than the one of other.
SharedMaterialData::SharedMaterialData(const SharedMaterialData& other)
    : ThreadSharedObject(), shader(other.shader), keywords(other.keywords),
      shadowCasterHash(other.shadowCasterHash), stateKey(other.stateKey), built(other.built),
      staleHashes(other.staleHashes)
{
    properties.CopyFrom(other.properties);
}

Material::Material(MemoryLabel label, CreationMode mode) : NamedObject(label, mode) {}

Material::~Material()
{
    ReleaseSharedData();
}

// CleanupBeforeDestroy and the destructor both come here; the null pointer keeps the second call
// from dropping the same reference again.
void Material::ReleaseSharedData()
{
    ThreadSharedObject::ReleaseWithoutLabel(m_SharedData);
    m_SharedData = nullptr;
}

void Material::CleanupBeforeDestroy()
{
    ReleaseSharedData();
    NamedObject::CleanupBeforeDestroy();
}

// Reset and AwakeAfterLoad run before a shader is set, so the sheet may be built against the error
// shader here. Callers that set a shader must call BuildProperties again.
Material* Material::CreateObject(int hideFlags)
{
    auto* material = static_cast<Material*>(
        AllocateInstanceID(ProduceObjectOfClass<Material>(kMemBaseObject, kCreationModeRegister)));
    material->Reset();
    material->AwakeAfterLoad(4);
    material->SetHideFlags(hideFlags);
    return material;
}

Material* Material::CreateMaterial(Shader& shader, int hideFlags)
{
    Material* material = CreateObject(hideFlags);
    material->SetName(shader.GetName());
    material->m_Shader = &shader;
    material->GetSharedMaterialData().shader = &shader;
    material->BuildProperties();
    return material;
}

Material* Material::CreateMaterialFromShaderText(const char* text, int hideFlags)
{
    auto* shader = static_cast<Shader*>(
        AllocateInstanceID(ProduceObjectOfClass<Shader>(kMemBaseObject, kCreationModeRegister)));
    shader->Reset();
    shader->SetHideFlags(hideFlags);
    shader->SetScript(EngineString(text != nullptr ? text : ""));
    shader->AwakeAfterLoad(4);
    return CreateMaterial(*shader, hideFlags);
}

Material* Material::CreateMaterialCopy(const Material& source, int hideFlags)
{
    Material* material = CreateObject(hideFlags);
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    material->GetSharedMaterialData().shader = source.ResolveShader();
    // The saved values have to be in place before BuildProperties, which lays them over the
    // shader's defaults. Values that exist only in the source's sheet are not taken over.
    material->m_SavedProperties.AddMissingFrom(source.m_SavedProperties);
    material->BuildProperties();
    material->CopySettingsFrom(source);
    return material;
}

// The emission colour of materials, which renderers animate per material
// property; its ID is known from start-up on.
FastPropertyName kEmissionColorProperty;

namespace
{
// The constructor sets the name during static initialization. Objects of one source file are
// initialized in order of definition, so kEmissionColorProperty must stay defined above
// s_EmissionColorName.
struct EmissionColorName
{
    EmissionColorName() { kEmissionColorProperty.Init("_EmissionColor"); }
} s_EmissionColorName;

// Held as references by ID, so a destroyed material resolves to null and the next request creates
// a new one instead of returning a dangling pointer.
PPtr<Material> s_DefaultMaterial;
PPtr<Material> s_EmptyMaterial;

Material* ResolveMaterial(const PPtr<Material>& material)
{
    return dynamic_cast<Material*>(DereferenceInstanceID(material.GetInstanceID()));
}
} // namespace

// Tries the "Standard" shader, then the error shader. When neither is there it returns null and
// stores nothing, so a later call tries again.
Material* Material::GetDefaultMaterial()
{
    if (Material* material = ResolveMaterial(s_DefaultMaterial))
        return material;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Standard") : nullptr;
    if (shader == nullptr)
        shader = Shader::GetErrorShader();
    if (shader == nullptr)
        return nullptr;
    Material* material = CreateMaterial(*shader, 61);
    s_DefaultMaterial = material;
    return material;
}

Material* Material::GetEmptyMaterial()
{
    if (Material* material = ResolveMaterial(s_EmptyMaterial))
        return material;
    Material* material = CreateObject(61);
    s_EmptyMaterial = material;
    return material;
}

void Material::CleanupClass()
{
    s_DefaultMaterial = PPtr<Material>();
    s_EmptyMaterial = PPtr<Material>();
}

// Gives a renderer its own copy of a material. The copy is stamped with the renderer's ID, so
// asking again with it returns it unchanged, while another renderer gets a further copy: "Rock"
// becomes "Rock (Instance)" and then "Rock (Instance) (Instance)".
Material* Material::InstantiateForRenderer(Material* material, int32_t rendererInstanceID,
                                           bool allowInEditMode)
{
    if (material == nullptr)
        material = GetDefaultMaterial();
    if (material == nullptr)
        return nullptr;
    if (material->m_OwnerRenderer == rendererInstanceID)
        return material;
    if (!allowInEditMode && !IsApplicationPlaying())
        ErrorStringObject(
            "Instantiating material due to calling renderer.material during edit mode. This will leak "
            "materials into the scene. You most likely want to use renderer.sharedMaterial instead.",
            rendererInstanceID);
    // Building first lets the clone below take over a finished sheet when the shader is there.
    material->BuildIfNeeded();
    // Procedural materials clone through their own class (sharing their
    // generated textures until they are rebuilt).
    Material* instance = material->GetClassID() == ProceduralMaterial::kClassID
                             ? ProceduralMaterial::Clone(*static_cast<ProceduralMaterial*>(material))
                             : CreateObject(0);
    EngineString name(material->GetName());
    name += " (Instance)";
    instance->SetName(name.c_str());
    instance->m_Shader = material->m_Shader;
    instance->m_OwnerRenderer = rendererInstanceID;
    // A separate copy of the block, so later changes to either material do not reach the other.
    // The block the new instance already has must be released before the pointer is replaced, or
    // its reference would be lost.
    SharedMaterialData* copy = new SharedMaterialData(material->GetSharedMaterialData());
    instance->ReleaseSharedData();
    instance->m_SharedData = copy;
    instance->CopySettingsFrom(*material);
    // Assigned whole rather than merged, which also removes entries that the creation above may
    // have added from the error shader's defaults.
    instance->m_SavedProperties.m_TexEnvs = material->m_SavedProperties.m_TexEnvs;
    instance->m_SavedProperties.m_Floats = material->m_SavedProperties.m_Floats;
    instance->m_SavedProperties.m_Colors = material->m_SavedProperties.m_Colors;
    return instance;
}

// Returns null when there is no runtime shader or the sub-shader index is out of range. passIndex
// is passed on unchecked and the pass is dereferenced, so it must name an existing pass.
const VertexChannelBindings* Material::SetPass(int passIndex, ShaderPassContext& context, int subShaderIndex)
{
    Shader* shader = GetShader();
    Tintforge::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || subShaderIndex < 0 ||
        subShaderIndex >= static_cast<int>(runtime->subShaders.size()))
        return nullptr;
    Tintforge::Pass* pass = runtime->subShaders[static_cast<size_t>(subShaderIndex)]->GetPass(passIndex);
    return SetPassWithShader(*pass, context, *shader, subShaderIndex);
}

const VertexChannelBindings* Material::SetPassWithShader(Tintforge::Pass& pass, ShaderPassContext& context,
                                                         Shader& shader, int subShaderIndex)
{
    // The destructor puts the keywords back on every way out, after ApplyPass has run. With
    // keyword 3 in the context and 40 in the material, the pass sees both and the context ends
    // with 3 alone.
    struct RestoreKeywords
    {
        ShaderPassContext& context;
        ShaderKeywordSet saved;
        ~RestoreKeywords() { context.keywords = saved; }
    } restore{context, context.keywords};
    BuildIfNeeded();
    SharedMaterialData& data = GetSharedMaterialData();
    if (data.staleHashes)
        UpdateStateHashes();
    // Read through m_SharedData, not data: UpdateStateHashes may have replaced the block and
    // released the one data refers to.
    context.keywords.bits[0] |= m_SharedData->keywords.bits[0];
    context.keywords.bits[1] |= m_SharedData->keywords.bits[1];
    if (IsGfxDevice())
        GetGfxDevice().AddSetPassCallStat();
    return pass.ApplyPass(m_SharedData->stateKey, &m_SharedData->properties, context, &shader,
                          subShaderIndex);
}

void Material::CopySettingsFrom(const Material& source)
{
    m_ShaderKeywords = source.m_ShaderKeywords;
    m_CustomRenderQueue = source.m_CustomRenderQueue;
    if (&source != this)
        m_StringTagMap = source.m_StringTagMap;
    m_LightmapFlags = source.m_LightmapFlags;
    // Copied by value because the set lives in the source's block; when source is this material,
    // UnshareMaterialData may release that block before the set is stored.
    const ShaderKeywordSet keywords = source.GetShaderKeywordSet();
    GetSharedMaterialData();
    UnshareMaterialData();
    m_SharedData->keywords = keywords;
}

void Material::MarkReferencedObjects(GenericSlowGarbageCollector& collector) const
{
    GenericSlowGarbageCollector::MarkReachable(m_Shader.GetInstanceID(), collector);
    for (const auto& entry : m_SavedProperties.m_TexEnvs)
        GenericSlowGarbageCollector::MarkReachable(entry.second.m_Texture.GetInstanceID(), collector);
}

Shader* Material::ResolveShader() const
{
    return dynamic_cast<Shader*>(static_cast<Object*>(DereferenceInstanceID(m_Shader.GetInstanceID())));
}

Shader* Material::GetShader() const
{
    if (Shader* shader = ResolveShader())
        return shader;
    return Shader::GetErrorShader();
}

void Material::SetShader(Shader* shader)
{
    if (shader == nullptr)
    {
        m_Shader = PPtr<Shader>();
        GetSharedMaterialData();
        UnshareMaterialData();
        m_SharedData->shader = nullptr;
        return;
    }
    m_Shader = shader;
    GetSharedMaterialData();
    UnshareMaterialData();
    m_SharedData->shader = shader;
    // A new shader always brings its own properties and its own queue.
    m_SharedData->built = false;
    // If the build returns early, for example because the shader has no runtime form, the cleared
    // flag keeps the old sheet from counting as current.
    BuildProperties();
    const Tintforge::RuntimeShader* runtime = shader->GetRuntimeShader();
    m_CustomRenderQueue = runtime != nullptr ? runtime->renderQueue : -1;
}

int Material::GetPassCount() const
{
    Shader* shader = GetShader();
    const Tintforge::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    const Tintforge::SubShader* subShader = runtime != nullptr ? runtime->GetActiveSubShader() : nullptr;
    return subShader != nullptr ? subShader->GetPassCount() : 0;
}

int Material::GetActualRenderQueue() const
{
    // A custom queue of 0 or more wins, -1 defers to the shader, and 2000 is the answer when no
    // runtime shader can be had.
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    Shader* shader = GetShader();
    const Tintforge::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    return runtime != nullptr ? runtime->renderQueue : 2000;
}

int32_t Material::GetTag(int32_t tagNameID) const
{
    auto found = m_StringTagMap.find(tagNameID);
    return found != m_StringTagMap.end() ? found->second : -1;
}

// Shared data and building

SharedMaterialData& Material::GetSharedMaterialData()
{
    // Created on first use. The block may be shared, so the reference is for reading until
    // UnshareMaterialData has run, and that call can make it dangle.
    if (m_SharedData == nullptr)
        m_SharedData = new SharedMaterialData();
    return *m_SharedData;
}

// Without a block it answers a static empty set, so a const reader need not create one. Otherwise
// the reference points into the block and ends with it.
const ShaderKeywordSet& Material::GetShaderKeywordSet() const
{
    static const ShaderKeywordSet kNone;
    return m_SharedData != nullptr ? m_SharedData->keywords : kNone;
}

// Copy on write. When somebody else holds the block, with a count of 2 say, the material moves to
// a private clone and the other holder keeps the old values. The clone is made before the release
// because that may free the original.
void Material::UnshareMaterialData()
{
    if (m_SharedData == nullptr || m_SharedData->GetRefCount() == 1)
        return;
    auto* copy = new SharedMaterialData(*m_SharedData);
    ThreadSharedObject::ReleaseWithoutLabel(m_SharedData);
    m_SharedData = copy;
}

void Material::BuildProperties()
{
    // A shader that is referenced but not there yet (a record of the file
    // being loaded after this material) leaves the sheet unbuilt: built now
    // it would hold the error shader's properties and drop the saved
    // textures; the first use builds it against the real shader.
    if (m_Shader.GetInstanceID() != 0 && ResolveShader() == nullptr)
        return;
    Shader* shader = GetShader();
    Tintforge::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return;
    GetSharedMaterialData();
    UnshareMaterialData();
    // Order decides who wins: with a default of 0.5 and a saved 0.8 the sheet first gets 0.5 and
    // then 0.8. A property missing from the saved ones is added there with its default, so both
    // forms list it.
    if (runtime->defaultProperties != nullptr)
    {
        m_SharedData->properties.CopyFrom(*runtime->defaultProperties);
        m_SavedProperties.AddMissingFromSheet(*runtime->defaultProperties);
    }
    else
        m_SharedData->properties.Clear(false);
    m_SavedProperties.ApplyToSheet(m_SharedData->properties);
    m_SharedData->shader = shader;
    m_SharedData->built = true;
    // Has to follow built = true, since UpdateStateHashes leaves zeros for an unbuilt sheet.
    UpdateStateHashes();
}

void Material::ClearProperties()
{
    GetSharedMaterialData();
    UnshareMaterialData();
    m_SharedData->properties.Clear(false);
    m_SharedData->built = false;
}

void Material::UpdateStateHashes()
{
    GetSharedMaterialData();
    UnshareMaterialData();
    SharedMaterialData& data = *m_SharedData;
    // The reset comes before the early returns: a material without its own shader or without a
    // built sheet ends with both values 0 and is not stale.
    data.staleHashes = false;
    data.shadowCasterHash = 0;
    data.stateKey = 0;
    Shader* shader = ResolveShader();
    if (shader == nullptr || !data.built)
        return;
    Tintforge::RuntimeShader* runtime = shader->GetRuntimeShader();
    if (runtime == nullptr)
        return;
    const ShaderPropertySheet* global = &GlobalPassContext().properties;
    int passIndex = 0;
    if (Tintforge::Pass* caster = FindShaderWideShadowCasterPass(runtime, passIndex))
        data.shadowCasterHash = caster->ValuesHash(data.keywords, &data.properties, global, shader);
    data.stateKey = Tintforge::ComputeShaderStateKey(runtime->stateProperties, &data.properties, global);
    runtime->EnsureRenderStates(data.stateKey, &data.properties, global);
}

// Only marks the hashes; recomputing happens once, at the next SetPassWithShader or
// AcquireSharedMaterialData, however many properties change before. An unbuilt sheet needs no mark
// because building computes the hashes.
void Material::NotifyPropertyChanged(int32_t nameID)
{
    Shader* shader = ResolveShader();
    if (shader == nullptr || m_SharedData == nullptr || !m_SharedData->built)
        return;
    UnshareMaterialData();
    m_SharedData->shader = shader;
    const Tintforge::RuntimeShader* runtime = shader->GetRuntimeShader();
    if (runtime == nullptr)
        return;
    int passIndex = 0;
    bool feedsHashes = false;
    // binary_search needs propertyIDs in ascending order; the state properties are scanned one by
    // one and need no order.
    if (const Tintforge::Pass* caster = FindShaderWideShadowCasterPass(runtime, passIndex))
        feedsHashes = std::binary_search(caster->propertyIDs.begin(), caster->propertyIDs.end(), nameID);
    for (int32_t id : runtime->stateProperties)
        feedsHashes |= id == nameID;
    if (feedsHashes)
        m_SharedData->staleHashes = true;
}

void Material::InvalidateStateHashes()
{
    if (m_SharedData == nullptr)
        return;
    UnshareMaterialData();
    m_SharedData->staleHashes = true;
}

// Hands out the block with a reference the caller must release. While it is held,
// UnshareMaterialData sees a count above 1, so setters work on a clone and the holder's values
// stay put.
SharedMaterialData* Material::AcquireSharedMaterialData()
{
    BuildIfNeeded();
    SharedMaterialData& data = GetSharedMaterialData();
    if (data.staleHashes)
        UpdateStateHashes();
    // Again through m_SharedData, since the update above may have swapped the block; the new
    // reference must go to the current one.
    m_SharedData->AddRef();
    if (m_SharedData->shader == nullptr)
        m_SharedData->shader = ResolveShader();
    return m_SharedData;
}

const ShaderPropertySheet& Material::GetProperties()
{
    BuildIfNeeded();
    return GetSharedMaterialData().properties;
}

// Life cycle

void Material::Reset()
{
    NamedObject::Reset();
    m_CustomRenderQueue = -1;
    ClearProperties();
    // Saved values are dropped too, so the build below starts from the shader's defaults alone.
    m_SavedProperties.Clear();
    Shader* shader = ResolveShader();
    m_SharedData->shader = shader;
    if (shader == nullptr && Shader::GetErrorShader() == nullptr)
        return;
    // The keywords go in before the build, because the shadow caster hash computed there depends
    // on them.
    m_SharedData->keywords = ShaderKeywordSetFromString(m_ShaderKeywords);
    BuildProperties();
}

// Unlike Reset this keeps the saved properties, which may just have been loaded, and derives the
// keyword set and the sheet from the serialized fields.
void Material::AwakeAfterLoad(int awakeMode)
{
    NamedObject::AwakeAfterLoad(awakeMode);
    GetSharedMaterialData();
    UnshareMaterialData();
    m_SharedData->keywords = ShaderKeywordSetFromString(m_ShaderKeywords);
    ClearProperties();
    BuildProperties();
}

int64_t Material::GetRuntimeMemorySize() const
{
    int64_t size = NamedObject::GetRuntimeMemorySize();
    if (m_SharedData != nullptr && m_SharedData->built)
        size += static_cast<int64_t>(m_SharedData->properties.GetMemoryUsage() + sizeof(ShaderPropertySheet));
    return size;
}

// Properties

void Material::SetFloat(int32_t nameID, float value)
{
    // The saved properties are updated only for a name they already list. For a name they do not
    // list at this point the value is set in the sheet alone, which is not serialized.
    FastPropertyName name;
    name.index = nameID;
    auto saved = m_SavedProperties.m_Floats.find(name);
    if (saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    BuildIfNeeded();
    GetSharedMaterialData();
    UnshareMaterialData();
    m_SharedData->properties.SetFloat(nameID, false, value);
    NotifyPropertyChanged(nameID);
}

float Material::GetFloat(int32_t nameID)
{
    const ShaderPropertySheet& sheet = GetProperties();
    const int index = sheet.FindIndex(kShaderPropFloat, nameID);
    return index >= 0 ? sheet.GetFloatAt(index) : 0.0f;
}

void Material::SetColor(int32_t nameID, const ColorRGBA& color)
{
    FastPropertyName name;
    name.index = nameID;
    auto saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second = color;
    BuildIfNeeded();
    GetSharedMaterialData();
    UnshareMaterialData();
    // Colours share the vector type in the sheet, r to a as x to w, which is why GetColor searches
    // the vectors.
    m_SharedData->properties.SetVector(nameID, color.r, color.g, color.b, color.a, false);
    NotifyPropertyChanged(nameID);
}

ColorRGBA Material::GetColor(int32_t nameID)
{
    const ShaderPropertySheet& sheet = GetProperties();
    const int index = sheet.FindIndex(kShaderPropVector, nameID);
    if (index < 0)
        return ColorRGBA();
    const ShaderVector4 v = sheet.GetVectorAt(index);
    return ColorRGBA(v.x, v.y, v.z, v.w);
}

void Material::SetMatrix(int32_t nameID, const float values[16])
{
    BuildIfNeeded();
    GetSharedMaterialData();
    UnshareMaterialData();
    m_SharedData->properties.SetMatrix(nameID, values);
    NotifyPropertyChanged(nameID);
}

void Material::SetTexture(int32_t nameID, Texture* texture)
{
    FastPropertyName name;
    name.index = nameID;
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture = PPtr<Texture>(texture);
    Shader* shader = ResolveShader();
    // Without a runtime shader only the saved reference changes; a later build carries it into the
    // sheet.
    if (shader != nullptr && shader->GetRuntimeShader() != nullptr)
    {
        BuildIfNeeded();
        GetSharedMaterialData();
        UnshareMaterialData();
        m_SharedData->properties.SetTextureNoScaleOffset(nameID, texture);
    }
    NotifyPropertyChanged(nameID);
}

Texture* Material::GetTexture(int32_t nameID)
{
    BuildIfNeeded();
    FastPropertyName name;
    name.index = nameID;
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved == m_SavedProperties.m_TexEnvs.end())
        return nullptr;
    return dynamic_cast<Texture*>(
        static_cast<Object*>(DereferenceInstanceID(saved->second.m_Texture.GetInstanceID())));
}

void Material::SetTextureScaleAndOffset(int32_t nameID, const float scale[2], const float offset[2])
{
    FastPropertyName name;
    name.index = nameID;
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        saved->second.m_Scale = Vector2f(scale[0], scale[1]);
        saved->second.m_Offset = Vector2f(offset[0], offset[1]);
    }
    BuildIfNeeded();
    GetSharedMaterialData();
    UnshareMaterialData();
    m_SharedData->properties.SetTextureScaleAndOffset(nameID, scale, offset);
    NotifyPropertyChanged(nameID);
}

void Material::SetBuffer(int32_t nameID, int32_t handle)
{
    BuildIfNeeded();
    GetSharedMaterialData();
    UnshareMaterialData();
    m_SharedData->properties.SetComputeBuffer(nameID, handle);
}

bool Material::HasProperty(int32_t nameID)
{
    return GetProperties().HasProperty(nameID);
}

// Keywords

void Material::SetShaderKeywordSet(const ShaderKeywordSet& set)
{
    // Equal sets return early, which spares the block a clone and the hashes a recompute.
    if (GetShaderKeywordSet() == set)
        return;
    GetSharedMaterialData();
    UnshareMaterialData();
    m_SharedData->keywords = set;
    // The string is what gets serialized and what Reset and AwakeAfterLoad parse, so it has to
    // follow the set.
    ShaderKeywordSetToString(set, m_ShaderKeywords);
    InvalidateStateHashes();
}

void Material::EnableKeyword(const char* name)
{
    const int32_t index = GetShaderKeywordIndex(name);
    if (index < 0 || GetShaderKeywordSet().IsEnabled(index))
        return;
    // A copy is changed, not the set in the block, so that SetShaderKeywordSet can still see a
    // difference and act.
    ShaderKeywordSet set = GetShaderKeywordSet();
    set.Enable(index);
    SetShaderKeywordSet(set);
}

void Material::DisableKeyword(const char* name)
{
    const int32_t index = GetShaderKeywordIndex(name);
    if (index < 0 || !GetShaderKeywordSet().IsEnabled(index))
        return;
    ShaderKeywordSet set = GetShaderKeywordSet();
    // Index 70 clears bit 6 of word 1.
    set.bits[index / 64] &= ~(uint64_t(1) << (index % 64));
    SetShaderKeywordSet(set);
}

void Material::GetShaderKeywords(KeywordNames& names) const
{
    ShaderKeywordSetToNames(GetShaderKeywordSet(), names);
}

void Material::SetShaderKeywords(const KeywordNames& names)
{
    EngineString joined;
    SortAndJoinKeywordNames(names, joined);
    SetShaderKeywordSet(ShaderKeywordSetFromString(joined));
}

// Serialized form

template <class TransferFunction> void Material::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::kIsWriting)
    {
        // A stored material lists every property of its shader, also when its
        // sheet was never built.
        if (m_SharedData == nullptr || !m_SharedData->built)
        {
            Shader* shader = ResolveShader();
            const Tintforge::RuntimeShader* runtime =
                shader != nullptr ? shader->GetRuntimeShader() : nullptr;
            if (runtime != nullptr && runtime->defaultProperties != nullptr)
                m_SavedProperties.AddMissingFromSheet(*runtime->defaultProperties);
        }
    }
    transfer.SetVersion(6);
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Shader, "m_Shader");
    // Remapping references needs only the shader and the saved properties, which hold the
    // textures.
    if constexpr (std::is_same_v<TransferFunction, PPtrRemap>)
    {
        transfer.Transfer(m_SavedProperties, "m_SavedProperties");
        return;
    }
    else
    {
        transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
        transfer.Align();
        transfer.Transfer(m_LightmapFlags, "m_LightmapFlags");
        transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");

        // Tag IDs are turned into text for storage and looked up again on reading, so the stored
        // form does not depend on the numbers.
        std::map<MaterialTagText, MaterialTagText> tags;
        if constexpr (TransferFunction::kIsWriting)
            for (const auto& [nameID, valueID] : m_StringTagMap)
                tags.emplace(MaterialTagText{EngineString(GetShaderTagName(nameID))},
                             MaterialTagText{EngineString(GetShaderTagName(valueID))});
        transfer.Transfer(tags, "stringTagMap");
        if constexpr (TransferFunction::kIsReading)
        {
            m_StringTagMap.clear();
            for (const auto& [name, value] : tags)
                m_StringTagMap[GetShaderTagID(name.text.c_str())] = GetShaderTagID(value.text.c_str());
        }
        transfer.Transfer(m_SavedProperties, "m_SavedProperties");
    }
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(Material)

void Material::RegisterClass()
{
    // The base class goes first because the entry below names it as its parent.
    RegisterBaseClassIfNeeded(NamedObject::kClassID);
    RegisterObjectClass(kClassID, NamedObject::kClassID, "Material", sizeof(Material),
                        &ProduceObjectOfClass<Material>, false);
}
