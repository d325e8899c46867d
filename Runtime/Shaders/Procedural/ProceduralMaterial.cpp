#include "Runtime/Shaders/Procedural/ProceduralMaterial.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Shaders/Procedural/ProceduralTexture.h"
#include "Runtime/Shaders/Procedural/SubstanceArchive.h"
#include "Runtime/Shaders/Procedural/SubstanceSystem.h"
#include "Runtime/Textures/Texture/ProceduralMaterialsReload.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"

namespace
{
bool IsConstantInputName(const EngineString& name)
{
    return std::strcmp(name.c_str(), "$outputsize") == 0 || std::strcmp(name.c_str(), "$randomseed") == 0;
}

bool IsBaked(int behavior)
{
    return behavior == 3;
}

bool LinksOnDemand(int behavior)
{
    return behavior == 0 || behavior == 5;
}
} // namespace

ProceduralMaterial::ProceduralMaterial(MemoryLabel label, CreationMode mode) : Material(label, mode) {}

ProceduralMaterial::~ProceduralMaterial() = default;

void ProceduralMaterial::RegisterClass()
{
    RegisterObjectClass(kClassID, Material::kClassID, "ProceduralMaterial", sizeof(ProceduralMaterial),
                        &ProduceObjectOfClass<ProceduralMaterial>, false);
    SetProceduralMaterialsReload(&ProceduralMaterial::ReloadAll);
}

ProceduralMaterial* ProceduralMaterial::CreateProceduralMaterial(int awakeMode)
{
    auto* material = static_cast<ProceduralMaterial*>(
        AllocateInstanceID(ProduceObjectOfClass<ProceduralMaterial>(kMemBaseObject, kCreationModeRegister)));
    material->Reset();
    material->AwakeAfterLoad(awakeMode);
    return material;
}

void ProceduralMaterial::CleanupBeforeDestroy()
{
    Material::CleanupBeforeDestroy();
    ReleaseSubstanceData();
}

void ProceduralMaterial::AwakeAfterLoad(int awakeMode)
{
    Material::AwakeAfterLoad(awakeMode);
    m_Data.materialID = GetInstanceID();
    SetupTextures();
    ResolveAlphaSourceUIDs();
    SubstanceSystem* system = GetSubstanceSystem();
    if (!LinksOnDemand(m_Data.m_LoadingBehavior) && !IsBroken())
    {
        if (!(IsApplicationPlaying() && IsBaked(m_Data.m_LoadingBehavior)))
            m_PendingRebuilds = 1;
        if (system != nullptr)
            system->QueueGeneration(*this, false);
    }
    if (system != nullptr)
        system->RegisterAnimated(*this);
}

void ProceduralMaterial::SetupTextures()
{
    if (m_Textures.empty())
    {
        m_Data.m_Flags |= kSubstanceBroken;
        return;
    }
    SubstanceArchive* archive = m_SubstancePackage;
    if (archive == nullptr)
    {
        m_SubstancePackage = PPtr<SubstanceArchive>();
        if (!IsBaked(m_Data.m_LoadingBehavior))
        {
            m_Data.m_Flags |= kSubstanceBroken;
            return;
        }
    }
    else
        m_Data.SetPackageData(archive->GetPackageData());

    size_t imageIndex = 0;
    for (SubstanceInput& input : m_Data.m_Inputs)
    {
        if (input.internalType != 5)
            continue;
        if (DereferenceInstanceID(input.value.texture.GetInstanceID()) == nullptr)
            input.value.texture = PPtr<Texture2D>();
        if (imageIndex >= m_Data.imageInputs.size())
            m_Data.imageInputs.emplace_back();
        m_Data.imageInputs[imageIndex++].textureInstanceID = input.value.texture.GetInstanceID();
    }

    m_Data.outputs.resize(m_Textures.size());
    for (size_t i = 0; i < m_Textures.size(); ++i)
    {
        ProceduralTexture* texture = m_Textures[i];
        if (texture == nullptr)
        {
            m_Textures[i] = PPtr<ProceduralTexture>();
            m_Data.outputs[i] = ProceduralTextureOutput();
            m_Data.m_Flags |= kSubstanceBroken;
            break;
        }
        ProceduralTextureOutput& output = m_Data.outputs[i];
        output = texture->GetOutput();
        output.hasGeneratedData = texture->HasGeneratedData();
        output.usageMode = texture->GetUsageMode();
        if (texture->GetOwner() == nullptr)
            texture->SetOwner(this);
    }
}

void ProceduralMaterial::ResolveAlphaSourceUIDs()
{
    for (ProceduralTextureOutput& output : m_Data.outputs)
    {
        if (output.AlphaSource == 0 || output.AlphaPackageUID() != 0)
            continue;
        for (const ProceduralTextureOutput& source : m_Data.outputs)
            if (source.Type == output.AlphaSource)
            {
                output.m_AlphaSourceUID =
                    (static_cast<uint64_t>(source.PackageUID()) << 32) | output.AlphaLinkedUID();
                break;
            }
    }
}

void ProceduralMaterial::ReleaseSubstanceData()
{
    if (m_Data.linkedData != nullptr)
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->UnregisterMaterial(m_Data.linkedData->handle, GetInstanceID());
    m_Data.SetLinkedData(nullptr);
    m_Data.SetPackageData(nullptr);
    for (SubstanceInput& input : m_Data.m_Inputs)
        input.flags |= kSubstanceInputDirty;
}

void ProceduralMaterial::RebuildTextures()
{
    const bool playingBaked = IsApplicationPlaying() && IsBaked(m_Data.m_LoadingBehavior);
    if (!playingBaked)
        ++m_PendingRebuilds;
    if ((m_Data.m_Flags & kSubstanceCloneTexturesPending) != 0)
    {
        CloneTexturesAndQueue();
        return;
    }
    if (playingBaked)
        return;
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueGeneration(*this, false);
}

void ProceduralMaterial::CloneTexturesAndQueue()
{
    m_Data.m_Flags &= ~kSubstanceCloneTexturesPending;
    if (IsApplicationPlaying() && IsBaked(m_Data.m_LoadingBehavior))
        return;
    for (PPtr<ProceduralTexture>& entry : m_Textures)
    {
        ProceduralTexture* source = entry;
        if (source != nullptr)
            entry = ProceduralTexture::Clone(*source, *this);
    }
    for (SubstanceInput& input : m_Data.m_Inputs)
        input.flags |= kSubstanceInputDirty;
    SetupTextures();
    if (LinksOnDemand(m_Data.m_LoadingBehavior))
        m_Data.m_Flags |= kSubstanceGenerateAfterLink;
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueLink(*this);
}

void ProceduralMaterial::SetInputValue(SubstanceInput& input, const float value[4], int32_t textureInstanceID)
{
    if (IsBroken())
        return;
    float values[4] = {value[0], value[1], value[2], value[3]};
    const int count = GetSubstanceComponentCount(input.internalType);
    const bool integer = IsSubstanceIntegerType(input.internalType);
    if (input.type != kSubstanceInputTypeEnum || input.enumValues.empty())
    {
        for (int c = 0; c < count; ++c)
        {
            if (integer)
                values[c] = std::trunc(values[c] + 0.5f);
            if ((input.flags & kSubstanceInputClamp) == 0)
                continue;
            const float low = integer ? std::trunc(input.minimum) : input.minimum;
            const float high = integer ? std::trunc(input.maximum) : input.maximum;
            values[c] = values[c] < low ? low : (values[c] > high ? high : values[c]);
        }
    }
    else
    {
        bool found = false;
        for (const SubstanceEnumItem& item : input.enumValues)
            found = found || static_cast<float>(item.value) == values[0];
        if (!found)
            values[0] = static_cast<float>(input.enumValues.front().value);
    }

    const auto markChanged = [&]
    {
        input.flags |= kSubstanceInputChanged;
        if (m_Data.m_LoadingBehavior == 4 || m_Data.m_LoadingBehavior == 5)
            m_Data.m_Flags |= kSubstanceInputChangedSinceCache;
    };
    if (input.type == kSubstanceInputTypeTexture)
    {
        input.value.texture = PPtr<Texture2D>(textureInstanceID);
        markChanged();
    }
    else if (count > 0 && std::memcmp(input.value.scalar, values, sizeof(float) * count) != 0)
    {
        std::memcpy(input.value.scalar, values, sizeof(float) * count);
        markChanged();
    }

    if ((m_Data.m_Flags & kSubstanceConstantSizeAndSeed) != 0 && IsConstantInputName(input.name))
    {
        m_Data.m_Flags &= ~kSubstanceConstantSizeAndSeed;
        ReleaseSubstanceData();
        if (SubstanceArchive* archive = m_SubstancePackage)
            m_Data.SetPackageData(archive->GetPackageData());
        if (!LinksOnDemand(m_Data.m_LoadingBehavior))
            if (SubstanceSystem* system = GetSubstanceSystem())
                system->QueueLink(*this);
    }
}

void ProceduralMaterial::SetInputByName(const char* name, const float value[4], int32_t textureInstanceID)
{
    if (IsBroken() || name == nullptr)
        return;
    const size_t length = std::strlen(name);
    for (SubstanceInput& input : m_Data.m_Inputs)
        if (input.name.size() == length && std::memcmp(input.name.c_str(), name, length) == 0)
        {
            SetInputValue(input, value, textureInstanceID);
            return;
        }
}

void ProceduralMaterial::UpdateAnimation(float time)
{
    if (m_AnimationUpdateRate <= 0)
        return;
    if (!(time < m_LastAnimationTime || time > m_LastAnimationTime + m_AnimationUpdateRate / 1000.0f))
        return;
    m_LastAnimationTime = time;
    const float value[4] = {time, 0, 0, 0};
    SetInputByName("$time", value);
    RebuildTextures();
}

ProceduralMaterial* ProceduralMaterial::Clone(const ProceduralMaterial& source)
{
    auto* material = static_cast<ProceduralMaterial*>(
        AllocateInstanceID(ProduceObjectOfClass<ProceduralMaterial>(kMemBaseObject, kCreationModeRegister)));
    material->Reset();
    material->SetName(source.GetName());
    material->m_SubstancePackage = source.m_SubstancePackage;
    material->m_Data.m_PrototypeName = source.m_Data.m_PrototypeName;
    material->m_Width = source.m_Width;
    material->m_Height = source.m_Height;
    material->m_GenerateMipmaps = source.m_GenerateMipmaps;
    material->m_Textures = source.m_Textures;
    material->m_AnimationUpdateRate = source.m_AnimationUpdateRate;
    material->m_Data.m_Inputs = source.m_Data.m_Inputs;
    material->m_Data.SetPackageData(source.m_Data.packageData);
    material->m_Data.m_LoadingBehavior = source.m_Data.m_LoadingBehavior;
    material->m_Data.m_Flags = (source.m_Data.m_Flags & ~(kSubstanceCloneTexturesPending |
                                                          kSubstanceConstantSizeAndSeed | kSubstanceClone)) |
                               kSubstanceCloneTexturesPending | kSubstanceClone;
    material->m_Data.materialID = material->GetInstanceID();
    material->CopySettingsFrom(source);
    material->SetupTextures();
    return material;
}

void ProceduralMaterial::ApplyProcessedData(ProceduralMaterialData& record)
{
    std::vector<SubstanceValue> kept;
    kept.reserve(m_Data.m_Inputs.size());
    for (const SubstanceInput& input : m_Data.m_Inputs)
        kept.push_back(input.value);
    m_Data = record;
    for (size_t i = 0; i < kept.size() && i < m_Data.m_Inputs.size(); ++i)
        m_Data.m_Inputs[i].value = kept[i];
    for (ProceduralTextureOutput& output : m_Data.outputs)
    {
        Object* object = InstanceIDToObject(output.textureInstanceID, 0);
        if (object == nullptr && output.textureInstanceID != 0)
            object = LoadObjectByInstanceID(output.textureInstanceID);
        if (object == nullptr || object->GetClassID() != ProceduralTexture::kClassID)
            continue;
        auto* texture = static_cast<ProceduralTexture*>(object);
        ProceduralTextureOutput& target = texture->GetOutput();
        const int32_t uploadState = target.uploadState;
        const uint32_t stateFlags = target.stateFlags;
        target = output;
        target.uploadState = uploadState;
        target.stateFlags = stateFlags;
        target.hasGeneratedData = output.hasGeneratedData = texture->HasGeneratedData();
    }
}

ProceduralMaterialData* ProceduralMaterial::CopyToRecord() const
{
    auto* record = ORVEX_NEW(ProceduralMaterialData, kMemSubstance)();
    *record = m_Data;
    for (ProceduralTextureOutput& output : record->outputs)
    {
        output.hasGeneratedData = false;
        for (const PPtr<ProceduralTexture>& texture : m_Textures)
            if (texture.GetInstanceID() == output.textureInstanceID &&
                static_cast<ProceduralTexture*>(texture) != nullptr)
                output.hasGeneratedData = true;
    }
    return record;
}

texkit::Handle* ProceduralMaterial::GetSubstanceHandle() const
{
    return m_Data.linkedData != nullptr ? m_Data.linkedData->handle : nullptr;
}

void ProceduralMaterial::ReloadAll(bool unload, bool reload)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    FindObjectIDsOfClassID(kClassID, ids, true);
    SubstanceSystem* system = GetSubstanceSystem();
    if (system != nullptr)
        system->WaitForAll();
    for (int32_t id : ids)
    {
        auto* material = static_cast<ProceduralMaterial*>(InstanceIDToObject(id, 0));
        if (material == nullptr)
            continue;
        bool cancel = false;
        if (unload)
            for (PPtr<ProceduralTexture>& entry : material->m_Textures)
            {
                ProceduralTexture* texture = entry;
                if (texture == nullptr)
                    continue;
                const int state = texture->GetOutput().uploadState;
                if (state != 3 && state != 4)
                {
                    cancel = true;
                    break;
                }
                texture->ForgetUploadedSize();
                texture->UnloadFromGfxDevice(false);
            }
        material->m_Data.m_Flags |= kSubstanceReloaded;
        if (!reload || cancel)
            continue;
        if (IsBaked(material->m_Data.m_LoadingBehavior))
        {
            for (PPtr<ProceduralTexture>& entry : material->m_Textures)
                if (ProceduralTexture* texture = entry)
                    texture->UploadToGfxDevice();
        }
        else
        {
            for (SubstanceInput& input : material->m_Data.m_Inputs)
                input.flags |= kSubstanceInputDirty;
            material->RebuildTextures();
        }
    }
    if (system != nullptr)
        system->WaitForAll();
}

template <class TransferFunction> void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    Material::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
    {
        if (transfer.IsVersionSmallerOrEqual(2))
        {
            int32_t maximumSize = m_Width;
            transfer.Transfer(maximumSize, "m_MaximumSize");
            m_Width = m_Height = maximumSize;
        }
        else
        {
            transfer.Transfer(m_Width, "m_Width");
            transfer.Transfer(m_Height, "m_Height");
        }
        m_GenerateMipmaps = true;
    }
    else
    {
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
    }
    transfer.Transfer(m_GenerateMipmaps, "m_GenerateMipmaps");
    transfer.Align();
    transfer.Transfer(m_Textures, "m_Textures");
    transfer.Transfer(m_Data.m_Flags, "m_Flags");
    if constexpr (TransferFunction::kIsReading)
    {
        m_Data.m_LoadingBehavior = static_cast<int32_t>(m_Data.m_Flags & kSubstanceObsoleteLoadingFlag);
        m_Data.m_Flags &= ~(kSubstanceObsoleteLoadingFlag | kSubstanceInputChangedSinceCache);
    }
    transfer.Transfer(m_Data.m_LoadingBehavior, "m_LoadingBehavior");
    transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
    transfer.Transfer(m_Data.m_Inputs, "m_Inputs");
    transfer.Transfer(m_Data.m_PrototypeName, "m_PrototypeName");
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
        if (m_Data.m_PrototypeName.empty())
            m_Data.m_PrototypeName = GetName();
    transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
    transfer.Transfer(m_Data.m_Hash, "m_Hash");
    if constexpr (!TransferFunction::kIsReading)
        m_Data.m_Flags &= ~kSubstanceInputChangedSinceCache;
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(ProceduralMaterial)
