/*
 * Maps tag and layer names to numbers and back, and keeps the ordered list of sorting layers.
 * Reading first resets the tables to the engine's names and then registers the names from the data
 * on top; writing collects the tables back into lists. Registration never replaces an existing
 * name or number, so what is registered first wins and a repeated non-empty name is only logged.
 * Among sorting layers the one with unique ID 0 is the default, and the values of the others are
 * positions relative to it.
 */
#include "Runtime/Objects/BaseClasses/TagManager.h"

#include <cstdio>
#include <type_traits>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Serialize/TransferInstantiation.h"

// A name (at least its length) and the unique ID.
template <> struct SerializedSizeLowerBound<SortingLayerEntry>
{
    static constexpr uint64_t value = 8;
};

namespace
{
struct DefaultName
{
    int32_t number;
    const char* name;
};

// In registration order.
const DefaultName kDefaultTags[] = {{0, "Untagged"},   {1, "Respawn"},    {2, "Finish"},
                                    {3, "EditorOnly"}, {5, "MainCamera"}, {7, "GameController"},
                                    {6, "Player"}};
const DefaultName kDefaultLayers[] = {
    {0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"}};

constexpr const char* kDefaultSortingLayerName = "Default";
constexpr int kTagManagerVersion = 2;
constexpr uint32_t kNameListMetaFlags = kShowInInspectorFlag;
// Version 1 data names its layer fields "Builtin Layer N" below this number and "User Layer N"
// from it on.
constexpr int kFirstUserLayerVersion1 = 8;

// True when the field asked for last was there (always for the stream reads).
template <class TransferFunction> bool ReadLastField(TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
        return transfer.DidReadLastField();
    else
        return true;
}
} // namespace

template <class TransferFunction> void SortingLayerEntry::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Align();
    transfer.Transfer(uniqueID, "uniqueID");
    transfer.Align();
}

ORVEX_INSTANTIATE_TRANSFER(SortingLayerEntry);

TagManager::TagManager(MemoryLabel label, CreationMode mode)
    : GlobalGameManager(label, mode), m_SortingLayers(kMemResource), m_DefaultSortingLayerIndex(0)
{
}

TagManager::~TagManager()
{
    ReleaseTables();
}

template <class TransferFunction> void TagManager::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kTagManagerVersion);
    if constexpr (std::is_same_v<TransferFunction, PPtrRemap>)
        return; // no field holds a reference
    else if constexpr (TransferFunction::kIsReading)
    {
        Reset();
        dynamic_array<EngineString> tags(kMemTempAlloc);
        transfer.Transfer(tags, "tags", kNameListMetaFlags);
        if (ReadLastField(transfer))
            ApplyReadTags(tags);

        dynamic_array<EngineString> layers(kMemTempAlloc);
        GetLayerNames(layers);
        bool layersByField = false;
        if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
            layersByField = transfer.IsVersion(1);
        if (layersByField)
        {
            // Repeated at compile time so that the block is compiled for ConvertingRead alone;
            // layersByField by itself is a run-time value.
            if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
            {
                for (int layer = 0; layer < kLayerCount; ++layer)
                {
                    char name[64];
                    const char* format =
                        layer < kFirstUserLayerVersion1 ? "Builtin Layer %d" : "User Layer %d";
                    std::snprintf(name, sizeof(name), format, layer);
                    transfer.Transfer(layers[static_cast<size_t>(layer)], name);
                    // Fields below kFirstUserLayer are read but not registered, so those slots
                    // keep the engine's names.
                    if (layer >= kFirstUserLayer && transfer.DidReadLastField())
                        RegisterDefaultLayer(static_cast<uint32_t>(layer),
                                             layers[static_cast<size_t>(layer)].c_str());
                }
            }
        }
        else
        {
            transfer.Transfer(layers, "layers", kNameListMetaFlags);
            if (ReadLastField(transfer))
                ApplyReadLayers(layers);
        }

        // Starts as a copy of the list Reset left, the default layer alone.
        dynamic_array<SortingLayerEntry> sortingLayers(m_SortingLayers);
        transfer.Transfer(sortingLayers, "m_SortingLayers");
        ApplyReadSortingLayers(sortingLayers);
    }
    else
    {
        // Only user tags are written; the engine's own come back through Reset.
        // m_DefaultSortingLayerIndex is not written either, as reading finds it again.
        dynamic_array<EngineString> tags(kMemTempAlloc);
        GetUserTagNames(tags);
        transfer.Transfer(tags, "tags", kNameListMetaFlags);
        dynamic_array<EngineString> layers(kMemTempAlloc);
        GetLayerNames(layers);
        transfer.Transfer(layers, "layers", kNameListMetaFlags);
        transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    }
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(TagManager)

void TagManager::ReleaseTables()
{
    m_StringToTag.clear();
    m_TagToString.clear();
    m_StringToLayer.clear();
    for (EngineString& name : m_LayerNames)
        name.clear();
}

// Clears before registering: with old entries left in the tables, the default names would clash
// with their own earlier registration and be logged.
void TagManager::Reset()
{
    GlobalGameManager::Reset();
    ReleaseTables();
    m_SortingLayers.clear();
    SortingLayerEntry defaultLayer;
    defaultLayer.name = kDefaultSortingLayerName;
    defaultLayer.uniqueID = 0;
    m_SortingLayers.push_back(defaultLayer);
    m_DefaultSortingLayerIndex = 0;

    for (const DefaultName& tag : kDefaultTags)
        RegisterDefaultTag(tag.number, tag.name);
    for (const DefaultName& layer : kDefaultLayers)
        RegisterDefaultLayer(static_cast<uint32_t>(layer.number), layer.name);
}

// -1 stands for an unknown name; 0 is a real tag, "Untagged".
int32_t TagManager::StringToTag(const char* name) const
{
    auto found = m_StringToTag.find(name);
    return found != m_StringToTag.end() ? found->second : -1;
}

EngineString TagManager::TagIDToName(int32_t tag) const
{
    auto found = m_TagToString.find(tag);
    return found != m_TagToString.end() ? found->second : EngineString();
}

EngineString TagManager::LayerToName(uint32_t layer) const
{
    if (layer >= static_cast<uint32_t>(kLayerCount))
    {
        ErrorStringObject("Layer index out of bounds", GetInstanceID());
        return EngineString();
    }
    return m_LayerNames[layer];
}

// Fills the two directions independently, and emplace keeps an existing entry in either. A user
// tag called "Player" is logged, StringToTag still gives 6 for the name, and TagIDToName gives
// "Player" for the new number as well.
void TagManager::RegisterDefaultTag(int32_t tag, const char* name)
{
    const bool nameAdded = m_StringToTag.emplace(EngineString(name), tag).second;
    if (!nameAdded && name[0] != '\0')
    {
        EngineString message("Default GameObject Tag: ");
        message += name;
        message += " already registered";
        LogStringObject(message.c_str(), GetInstanceID());
    }
    if (!m_TagToString.emplace(tag, EngineString(name)).second)
    {
        EngineString message("Default GameObject Tag for name: ");
        message += name;
        message += " already registered";
        LogStringObject(message.c_str(), GetInstanceID());
    }
}

// Unused slots arrive with an empty name. The first of them adds an entry for the empty text, and
// later ones find it taken and pass without a log line. A slot that has a name keeps it, though
// the new name may already have entered m_StringToLayer.
void TagManager::RegisterDefaultLayer(uint32_t layer, const char* name)
{
    const bool nameAdded = m_StringToLayer.emplace(EngineString(name), layer).second;
    if (!nameAdded && name[0] != '\0')
    {
        EngineString message("Default GameObject BitMask: ");
        message += name;
        message += " already registered";
        LogStringObject(message.c_str(), GetInstanceID());
    }
    // Callers pass 0 to 31; anything else has no name slot.
    if (layer >= static_cast<uint32_t>(kLayerCount))
        return;
    if (!m_LayerNames[layer].empty())
    {
        EngineString message("Default GameObject BitMask for name: ");
        message += name;
        message += " already registered";
        LogStringObject(message.c_str(), GetInstanceID());
        return;
    }
    m_LayerNames[layer] = name;
}

// 0 is both the default layer's ID and the answer for a null, empty or unknown name, so callers
// cannot tell these apart by the result.
uint32_t TagManager::GetSortingLayerUniqueIDFromName(const char* name) const
{
    if (name == nullptr || name[0] == '\0')
        return 0;
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (entry.name == name)
            return entry.uniqueID;
    }
    return 0;
}

// The value is the distance from the default layer in the list. With IDs 7, 0, 9 the default index
// is 1, so 7 gives 0 - 1 = -1 and 9 gives 2 - 1 = 1. An unknown ID sorts with the default at 0.
int32_t TagManager::GetSortingLayerValueFromUniqueID(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].uniqueID == uniqueID)
            return static_cast<int32_t>(i) - m_DefaultSortingLayerIndex;
    }
    return 0;
}

bool TagManager::IsSortingLayerUniqueIDValid(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return true;
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (entry.uniqueID == uniqueID)
            return true;
    }
    return false;
}

void TagManager::EnsureDefaultSortingLayer()
{
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (entry.uniqueID == 0)
            return;
    }
    SortingLayerEntry defaultLayer;
    defaultLayer.name = kDefaultSortingLayerName;
    defaultLayer.uniqueID = 0;
    // Goes in front, so the layers already listed all get positive values.
    m_SortingLayers.insert(m_SortingLayers.begin(), defaultLayer);
}

// Empty names are skipped without using up a number: "Enemy", "", "Boss" become FirstUserTag and
// FirstUserTag + 1.
void TagManager::ApplyReadTags(const dynamic_array<EngineString>& tags)
{
    int32_t next = FirstUserTag;
    for (const EngineString& name : tags)
    {
        if (name.empty())
            continue;
        RegisterDefaultTag(next++, name.c_str());
    }
}

void TagManager::ApplyReadLayers(const dynamic_array<EngineString>& layers)
{
    // Surplus entries beyond kLayerCount are ignored, and a shorter list leaves the remaining
    // slots as they were.
    const size_t end = layers.size() < static_cast<size_t>(kLayerCount) ? layers.size() : kLayerCount;
    for (size_t layer = kFirstUserLayer; layer < end; ++layer)
        RegisterDefaultLayer(static_cast<uint32_t>(layer), layers[layer].c_str());
}

void TagManager::ApplyReadSortingLayers(const dynamic_array<SortingLayerEntry>& sortingLayers)
{
    m_SortingLayers.assign(sortingLayers.begin(), sortingLayers.end());
    // Must come before the search: it guarantees an entry with ID 0, without which the old index
    // would stay in place. With several such entries the first is taken.
    EnsureDefaultSortingLayer();
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].uniqueID == 0)
        {
            m_DefaultSortingLayerIndex = static_cast<int32_t>(i);
            break;
        }
    }
}

void TagManager::GetLayerNames(dynamic_array<EngineString>& layers) const
{
    layers.assign(m_LayerNames, m_LayerNames + kLayerCount);
}

// Relies on the map's order by number. The numbers themselves are not kept in the list, so reading
// hands them out again from FirstUserTag without gaps.
void TagManager::GetUserTagNames(dynamic_array<EngineString>& tags) const
{
    tags.clear();
    for (auto at = m_TagToString.lower_bound(FirstUserTag);
         at != m_TagToString.end() && at->first <= kLastUserTag; ++at)
        tags.push_back(at->second);
}

void TagManager::RegisterClass()
{
    // The base class goes first, as the registration below refers to it by class ID.
    RegisterBaseClassIfNeeded(GlobalGameManager::kClassID);
    RegisterObjectClass(kClassID, GlobalGameManager::kClassID, "TagManager", sizeof(TagManager),
                        &ProduceObjectOfClass<TagManager>, false);
}

TagManager& GetTagManager()
{
    // The cast is unchecked and relies on the slot holding a TagManager.
    return static_cast<TagManager&>(GetGameManagerFromSlot(kTagManagerSlot));
}

TagManager* GetTagManagerPtr()
{
    return static_cast<TagManager*>(GetGameManagerPtrFromSlot(kTagManagerSlot));
}
