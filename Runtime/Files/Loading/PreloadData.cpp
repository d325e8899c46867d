#include "Runtime/Files/Loading/PreloadData.h"

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"

PreloadData::PreloadData(MemoryLabel label, CreationMode mode)
    : NamedObject(label, mode), m_Assets(kMemDynamicArray)
{
}

PreloadData::~PreloadData()
{
    m_Dependencies.clear();
    m_Assets = dynamic_array<PPtr<Object>>(kMemDynamicArray);
}

template <class TransferFunction> void PreloadData::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");

    // The names travel as plain strings.
    std::vector<EngineString> dependencies;
    if constexpr (!TransferFunction::kIsReading)
    {
        for (const SharedNameString& dependency : m_Dependencies)
            dependencies.emplace_back(dependency.c_str());
    }
    transfer.Transfer(dependencies, "m_Dependencies");
    if constexpr (TransferFunction::kIsReading)
    {
        m_Dependencies.resize(dependencies.size());
        for (size_t i = 0; i < dependencies.size(); ++i)
            m_Dependencies[i].assign_text(dependencies[i].c_str(), GetMemoryLabel());
    }
}

void PreloadData::TransferWrite(StreamWrite& transfer)
{
    Transfer(transfer);
}
void PreloadData::TransferRead(StreamRead& transfer)
{
    Transfer(transfer);
}
void PreloadData::TransferTypeTree(TypeTreeBuild& transfer)
{
    Transfer(transfer);
}
void PreloadData::TransferSwappedRead(SwappedStreamRead& transfer)
{
    Transfer(transfer);
}
void PreloadData::TransferConvertingRead(ConvertingRead& transfer)
{
    Transfer(transfer);
}

void PreloadData::TransferRemap(PPtrRemap& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
}

void CopyPreloadDataAssets(PreloadData& preloadData, dynamic_array<int32_t>& instanceIDs)
{
    dynamic_array<PPtr<Object>>& assets = preloadData.GetAssets();
    instanceIDs.resize_uninitialized(assets.size());
    for (size_t i = 0; i < assets.size(); ++i)
        instanceIDs[i] = assets[i].GetInstanceID();
}

namespace
{
void CopyAssetListForGameManagers(Object& preloadData, dynamic_array<int32_t>& instanceIDs)
{
    CopyPreloadDataAssets(static_cast<PreloadData&>(preloadData), instanceIDs);
}
} // namespace

void PreloadData::RegisterClass()
{
    RegisterBaseClassIfNeeded(NamedObject::kClassID);
    RegisterObjectClass(kClassID, NamedObject::kClassID, "PreloadData", sizeof(PreloadData),
                        &ProduceObjectOfClass<PreloadData>, false);
}

void RegisterNativeClass_PreloadData()
{
    PreloadData::RegisterClass();
    SetPreloadDataAssetListAccessor(&CopyAssetListForGameManagers);
}
