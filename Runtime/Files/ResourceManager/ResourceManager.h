#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Objects/BaseClasses/GameManager.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"

// A loadable asset and the objects that must be loaded with it.
struct ResourceManager_Dependency
{
    PPtr<Object> m_Object;
    std::vector<PPtr<Object>> m_Dependencies;

    static const char* GetTypeString() { return "ResourceManager_Dependency"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Object, "m_Object");
        transfer.Transfer(m_Dependencies, "m_Dependencies");
    }
};

// Lower-case load paths to objects; std::string ordering is byte-wise with
// the shorter of two equal prefixes first, and a repeated key goes after the
// entries already there.
typedef std::multimap<EngineString, PPtr<Object>> ResourceContainer;

// The project's table of assets that scripts load by path, read from the
// global managers file, with each asset's dependencies kept sorted by
// instance ID for a binary search.
//
// Threading: main thread; its tables change only when it is read.
class ResourceManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = 147;
    typedef ResourceContainer::const_iterator Iterator;
    typedef std::pair<Iterator, Iterator> Range;
    typedef std::vector<ResourceManager_Dependency> DependentAssets;

    ResourceManager(MemoryLabel label, CreationMode mode);
    ~ResourceManager() override;

    int GetClassID() const override { return kClassID; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    void TransferWrite(StreamWrite& transfer) override;
    void TransferRead(StreamRead& transfer) override;
    void TransferRemap(PPtrRemap& transfer) override;
    void TransferTypeTree(TypeTreeBuild& transfer) override;
    void TransferSwappedRead(SwappedStreamRead& transfer) override;
    void TransferConvertingRead(ConvertingRead& transfer) override;

    // The entries whose key equals the path with ASCII capitals lowered.
    Range FindResourcesByPath(const char* path) const;
    // Loads the scripts of the asset's whole dependency closure first, then
    // every dependency, depth first in list order; an asset without an entry
    // does nothing.
    void PreloadDependencies(int32_t instanceID);

    ResourceContainer& GetContainer() { return m_Container; }
    DependentAssets& GetDependentAssets() { return m_DependentAssets; }
    // Restores the order the look-ups rely on after the list was changed.
    void SortDependentAssets();

    static void RegisterClass();

private:
    const ResourceManager_Dependency* FindDependency(int32_t instanceID) const;
    void Visit(int32_t instanceID, bool scriptsOnly, std::vector<int32_t>& visited);

    DependentAssets m_DependentAssets;
    ResourceContainer m_Container;
};

// Registers class 147 with its factory, its bases first.
void RegisterNativeClass_ResourceManager();

// The manager of the resource-manager slot; null when the slot is empty or
// holds another class.
ResourceManager* GetResourceManager();
