#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Objects/BaseClasses/GameManager.h"
#include "Runtime/Foundation/Memory/LabelledAllocator.h"

// One sorting layer; uniqueID 0 is reserved for "Default".
struct SortingLayerEntry
{
    EngineString name;
    uint32_t uniqueID = 1;
    bool locked = false; // copied with the entry, never serialized

    static const char* GetTypeString() { return "SortingLayerEntry"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The project's names for game-object tags, the 32 layers and the sorting
// layers. Game objects store numbers only; this manager translates between
// numbers and names. Loaded with the global managers; the first registration
// of a name or a number wins, duplicates are logged as plain messages.
//
// Main thread only; no locks.
class TagManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = 78;
    static constexpr int32_t FirstUserTag = 20000;
    static constexpr int32_t kLastUserTag = 30000;
    static constexpr int kLayerCount = 32;
    static constexpr int kFirstUserLayer = 8;

    TagManager(MemoryLabel label, CreationMode mode);
    ~TagManager() override;

    // Empties every table, then registers the default tags, layers and the
    // "Default" sorting layer.
    void Reset() override;
    int GetClassID() const override { return kClassID; }
    bool HasSpecialClassProperty() const override { return true; }
    // Version 2: "tags" (the user tags), "layers" (32 names), "m_SortingLayers".
    // Every read starts from Reset; version-1 data stores the layers as 32
    // fields "Builtin Layer %d" and "User Layer %d" (converting read only).
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    // -1 for a name not registered.
    int32_t StringToTag(const char* name) const;
    // Empty for an ID not registered.
    EngineString TagIDToName(int32_t tag) const;
    // Empty for an unnamed layer; a layer of 32 or more is an error.
    EngineString LayerToName(uint32_t layer) const;

    void RegisterDefaultTag(int32_t tag, const char* name);
    void RegisterDefaultLayer(uint32_t layer, const char* name);

    uint32_t GetSortingLayerUniqueIDFromName(const char* name) const;
    // The layer's index relative to "Default" (negative before it); 0 when unknown.
    int32_t GetSortingLayerValueFromUniqueID(uint32_t uniqueID) const;
    bool IsSortingLayerUniqueIDValid(uint32_t uniqueID) const;
    void EnsureDefaultSortingLayer();
    const dynamic_array<SortingLayerEntry>& GetSortingLayers() const { return m_SortingLayers; }
    int32_t GetDefaultSortingLayerIndex() const { return m_DefaultSortingLayerIndex; }

    // The halves of the serialized form that the transfers call, after Reset.
    // Tags: every non-empty name gets the next user tag ID from 20000.
    void ApplyReadTags(const dynamic_array<EngineString>& tags);
    // Layers: the names read over the current ones; only layers 8 to 31 are taken.
    void ApplyReadLayers(const dynamic_array<EngineString>& layers);
    void ApplyReadSortingLayers(const dynamic_array<SortingLayerEntry>& sortingLayers);
    // The current layer names, the starting point of a layer read.
    void GetLayerNames(dynamic_array<EngineString>& layers) const;
    // Names of the user tags (IDs 20000 to 30000) in ascending ID order.
    void GetUserTagNames(dynamic_array<EngineString>& tags) const;

    static void RegisterClass();

private:
    template <class Key, class Value>
    using ResourceMap =
        std::map<Key, Value, std::less<>, LabelledAllocator<std::pair<const Key, Value>, kMemResource>>;

    void ReleaseTables();

    ResourceMap<EngineString, int32_t> m_StringToTag;
    ResourceMap<int32_t, EngineString> m_TagToString;
    ResourceMap<EngineString, uint32_t> m_StringToLayer;
    EngineString m_LayerNames[kLayerCount];
    dynamic_array<SortingLayerEntry> m_SortingLayers;
    int32_t m_DefaultSortingLayerIndex;
};

// The manager of game-manager slot 2; the Ptr form is null before it is loaded.
TagManager& GetTagManager();
TagManager* GetTagManagerPtr();
