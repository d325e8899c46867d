#include "Runtime/Files/ResourceManager/ResourceManager.h"

#include <algorithm>
#include <type_traits>

#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/SwappedStreamRead.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"

namespace
{
const int kMonoScriptClassID = 115;

// One stored "m_Container" element: the key is padded before its reference.
struct ResourcePair
{
    EngineString first;
    PPtr<Object> second;

    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Align();
        transfer.Transfer(second, "second");
    }
};

bool ObjectLess(const ResourceManager_Dependency& a, const ResourceManager_Dependency& b)
{
    return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
}

// The class of a live object, else the class its file stores for it.
int ClassOfInstanceID(int32_t instanceID)
{
    if (Object* object = GetInstanceIDMap()->Find(instanceID))
        return object->GetClassID();
    if (PersistentManager* persistentManager = GetPersistentManagerPtr())
        return persistentManager->GetSerializedClassID(instanceID);
    return -1;
}
} // namespace

ResourceManager::ResourceManager(MemoryLabel label, CreationMode mode) : GlobalGameManager(label, mode) {}

ResourceManager::~ResourceManager()
{
    m_Container.clear();
    m_DependentAssets.clear();
}

template <class TransferFunction> void ResourceManager::Transfer(TransferFunction& transfer)
{
    std::vector<ResourcePair> entries;
    if constexpr (!TransferFunction::kIsReading)
    {
        for (const auto& entry : m_Container)
            entries.push_back(ResourcePair{entry.first, entry.second});
    }
    transfer.TransferWithTypeString(entries, "m_Container", "map");
    if constexpr (TransferFunction::kIsReading)
    {
        // A converting read that finds no stored container keeps the old one.
        bool replace = true;
        if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
            replace = transfer.DidReadLastField();
        if (replace)
        {
            m_Container.clear();
            for (ResourcePair& entry : entries)
                m_Container.emplace(entry.first, entry.second);
        }
    }
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    if constexpr (TransferFunction::kIsReading)
        SortDependentAssets();
}

void ResourceManager::TransferWrite(StreamWrite& transfer)
{
    Transfer(transfer);
}
void ResourceManager::TransferRead(StreamRead& transfer)
{
    Transfer(transfer);
}
void ResourceManager::TransferTypeTree(TypeTreeBuild& transfer)
{
    Transfer(transfer);
}
void ResourceManager::TransferSwappedRead(SwappedStreamRead& transfer)
{
    Transfer(transfer);
}
void ResourceManager::TransferConvertingRead(ConvertingRead& transfer)
{
    Transfer(transfer);
}

void ResourceManager::TransferRemap(PPtrRemap& transfer)
{
    for (auto& entry : m_Container)
        transfer.Transfer(entry.second, "second");
    for (ResourceManager_Dependency& dependency : m_DependentAssets)
    {
        transfer.Transfer(dependency.m_Object, "m_Object");
        transfer.Transfer(dependency.m_Dependencies, "m_Dependencies");
    }
}

void ResourceManager::SortDependentAssets()
{
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(), ObjectLess);
}

ResourceManager::Range ResourceManager::FindResourcesByPath(const char* path) const
{
    EngineString key(path != nullptr ? path : "");
    for (size_t i = 0; i < key.size(); ++i)
    {
        if (key[i] >= 'A' && key[i] <= 'Z')
            key[i] = static_cast<char>(key[i] - 'A' + 'a');
    }
    return m_Container.equal_range(key);
}

const ResourceManager_Dependency* ResourceManager::FindDependency(int32_t instanceID) const
{
    ResourceManager_Dependency probe;
    probe.m_Object = PPtr<Object>(instanceID);
    DependentAssets::const_iterator found =
        std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), probe, ObjectLess);
    if (found == m_DependentAssets.end() || found->m_Object.GetInstanceID() != instanceID)
        return nullptr;
    return &*found;
}

void ResourceManager::Visit(int32_t instanceID, bool scriptsOnly, std::vector<int32_t>& visited)
{
    if (std::find(visited.begin(), visited.end(), instanceID) != visited.end())
        return;
    const ResourceManager_Dependency* entry = FindDependency(instanceID);
    if (entry == nullptr)
        return;
    visited.push_back(instanceID);
    // The entry's list is copied: loading may run code that reads the manager.
    const std::vector<PPtr<Object>> dependencies = entry->m_Dependencies;
    for (const PPtr<Object>& dependency : dependencies)
    {
        const int32_t id = dependency.GetInstanceID();
        if (!scriptsOnly || ClassOfInstanceID(id) == kMonoScriptClassID)
            DereferenceInstanceID(id);
        Visit(id, scriptsOnly, visited);
    }
}

void ResourceManager::PreloadDependencies(int32_t instanceID)
{
    std::vector<int32_t> visited;
    Visit(instanceID, true, visited);
    visited.clear();
    Visit(instanceID, false, visited);
}

void ResourceManager::RegisterClass()
{
    RegisterBaseClassIfNeeded(GlobalGameManager::kClassID);
    RegisterObjectClass(kClassID, GlobalGameManager::kClassID, "ResourceManager", sizeof(ResourceManager),
                        &ProduceObjectOfClass<ResourceManager>, false);
}

void RegisterNativeClass_ResourceManager()
{
    // The base chain is registered by hand: at this point the class list may
    // not have installed its callbacks yet.
    Object::RegisterClass();
    GameManager::RegisterClass();
    GlobalGameManager::RegisterClass();
    ResourceManager::RegisterClass();
}

ResourceManager* GetResourceManager()
{
    GameManager* manager = GetGameManagerPtrFromSlot(kResourceManagerSlot);
    if (manager == nullptr || manager->GetClassID() != ResourceManager::kClassID)
        return nullptr;
    return static_cast<ResourceManager*>(manager);
}

namespace
{
// Registered before the class list runs, as the other native classes of this
// subsystem, so that the factory replaces the list's data row.
InitAndCleanupRegistration
    s_ResourceManagerClassRegistration([](void*) { RegisterNativeClass_ResourceManager(); }, nullptr, 1);
} // namespace
