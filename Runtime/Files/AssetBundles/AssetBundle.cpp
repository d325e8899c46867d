/*
 * Moves a bundle's table of contents through the serializer, resolves asset names against it and
 * loads the objects behind them. Plain reads, writes and type tree builds go through Transfer into
 * TransferFields, while converting reads and remaps choose their own fields. A lookup starts in
 * GetPathRange, which turns a name into a range of m_Container; CollectAssets then walks that
 * range and has PreloadAssetData prepare an entry before its object is used. A start-up callback
 * registers the class.
 */
#include "Runtime/Files/AssetBundles/AssetBundle.h"

#include "Runtime/Files/AssetBundles/AssetBundleManager.h"
#include "Runtime/Foundation/Paths/PathNameUtility.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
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
const int kAssetBundleHideFlags = 61;

// One stored "m_Container" element: the key is padded before its value.
template <class Value> struct ContainerPair
{
    EngineString first;
    Value second;

    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Align();
        transfer.Transfer(second, "second");
    }
};

// A name stored as a padded string element of "m_Dependencies".
struct PaddedName
{
    EngineString text;
    static const char* GetTypeString() { return "string"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        SerializeTraits<EngineString>::Transfer(text, transfer);
        transfer.Align();
    }
};

// Folds just the letters A to Z and turns backslashes into slashes, leaving other bytes alone:
// "Art\Hero.PNG" becomes "art/hero.png".
void ToLowerAscii(EngineString& text)
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            text[i] = static_cast<char>(c - 'A' + 'a');
        else if (c == '\\')
            text[i] = '/';
    }
}
} // namespace

AssetBundle::AssetBundle(MemoryLabel label, CreationMode mode)
    : NamedObject(label, mode), m_RuntimeCompatibility(1), m_PreloadTable(kMemDynamicArray),
      m_Archive(nullptr), m_IsStreamedSceneAssetBundle(false)
{
    SetHideFlags(kAssetBundleHideFlags);
}

AssetBundle::~AssetBundle()
{
    m_Dependencies.clear();
    m_AssetBundleName.assign_empty();
    m_FolderToDelete.clear();
    m_Container.clear();
    m_PreloadTable = dynamic_array<PPtr<Object>>(kMemDynamicArray);
}

void AssetBundle::SetAssetBundleName(const char* name)
{
    m_AssetBundleName.assign_text(name, kMemString);
}

template <class TransferFunction>
void AssetBundle::TransferFields(TransferFunction& transfer, bool readCompatibility)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_PreloadTable, "m_PreloadTable");

    // The multimap travels as a flat list of pairs, so that the padding between key and value can
    // be placed by ContainerPair. Writing follows key order, and entries sharing a key keep their
    // relative order.
    std::vector<ContainerPair<AssetInfo>> entries;
    if constexpr (!TransferFunction::kIsReading)
    {
        for (const auto& entry : m_Container)
            entries.push_back(ContainerPair<AssetInfo>{entry.first, entry.second});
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
            // Emplacing into a multimap never overwrites, so without the clear a second read into
            // the same object would double its entries.
            m_Container.clear();
            for (auto& entry : entries)
                m_Container.emplace(entry.first, entry.second);
        }
    }

    transfer.Transfer(m_MainAsset, "m_MainAsset");
    if (readCompatibility)
        transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");

    // The name passes through a local string seeded with the current value; if a read leaves the
    // local untouched, the same name is assigned back.
    EngineString bundleName(m_AssetBundleName.c_str());
    transfer.Transfer(bundleName, "m_AssetBundleName");
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
        m_AssetBundleName.assign_text(bundleName.c_str(), kMemString);

    std::vector<PaddedName> dependencies;
    if constexpr (!TransferFunction::kIsReading)
    {
        for (const SharedNameString& dependency : m_Dependencies)
            dependencies.push_back(PaddedName{EngineString(dependency.c_str())});
    }
    transfer.TransferWithTypeString(dependencies, "m_Dependencies", "vector");
    if constexpr (TransferFunction::kIsReading)
    {
        bool replace = true;
        if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
            replace = transfer.DidReadLastField();
        if (replace)
        {
            m_Dependencies.resize(dependencies.size());
            for (size_t i = 0; i < dependencies.size(); ++i)
                m_Dependencies[i].assign_text(dependencies[i].text.c_str(), kMemString);
        }
    }

    transfer.Transfer(m_IsStreamedSceneAssetBundle, "m_IsStreamedSceneAssetBundle");
    transfer.Align();
}

template <class TransferFunction> void AssetBundle::Transfer(TransferFunction& transfer)
{
    // The constructor sets the compatibility value to 1, but a read first drops it to 0, so a
    // loaded bundle counts as compatible only if its data says so.
    transfer.SetVersion(3);
    if constexpr (TransferFunction::kIsReading)
        m_RuntimeCompatibility = 0;
    TransferFields(transfer, true);
}

void AssetBundle::TransferWrite(StreamWrite& transfer)
{
    Transfer(transfer);
}
void AssetBundle::TransferRead(StreamRead& transfer)
{
    Transfer(transfer);
}
void AssetBundle::TransferTypeTree(TypeTreeBuild& transfer)
{
    Transfer(transfer);
}
void AssetBundle::TransferSwappedRead(SwappedStreamRead& transfer)
{
    Transfer(transfer);
}

// Handles three layouts. Version 1 is read by hand below, version 2 goes through TransferFields
// without the compatibility field, and others read every field. Versions 1 and 2 therefore end
// with compatibility 0, which CheckAssetBundleRuntimeCompatibility rejects.
void AssetBundle::TransferConvertingRead(ConvertingRead& transfer)
{
    transfer.SetVersion(3);
    m_RuntimeCompatibility = 0;
    if (!transfer.IsVersion(1))
    {
        // A version-2 bundle predates the compatibility field: it stays 0.
        TransferFields(transfer, !transfer.IsVersion(2));
        return;
    }
    // Version 1 stored plain references where assets now carry preload slices.
    NamedObject::Transfer(transfer);
    std::vector<ContainerPair<PPtr<Object>>> entries;
    transfer.TransferWithTypeString(entries, "m_Container", "map");
    m_Container.clear();
    for (auto& entry : entries)
    {
        // The default slice has index 0 and size 0, so such an asset brings no preload objects of
        // its own. The preload table, bundle name and dependencies are not touched on this path.
        AssetInfo info;
        info.asset = entry.second;
        m_Container.emplace(entry.first, info);
    }
    PPtr<Object> mainAsset;
    transfer.Transfer(mainAsset, "m_MainAsset");
    m_MainAsset = AssetInfo();
    m_MainAsset.asset = mainAsset;
}

// Visits just the object references. They can be changed in place because the container is ordered
// by path, not by object.
void AssetBundle::TransferRemap(PPtrRemap& transfer)
{
    transfer.Transfer(m_PreloadTable, "m_PreloadTable");
    for (auto& entry : m_Container)
        transfer.Transfer(entry.second.asset, "asset");
    transfer.Transfer(m_MainAsset.asset, "asset");
}

// Only the requested name is folded; stored keys are compared as they stand. A null name is
// treated as an empty one, and a name that matches nothing gives an empty range.
AssetBundle::Range AssetBundle::GetPathRange(const char* name) const
{
    EngineString key(name != nullptr ? name : "");
    ToLowerAscii(key);
    // With keys "assets/art/hero.png" and "assets/ui/hero.prefab", the name "Hero" becomes "hero",
    // has no extension, and matches the first key once ".png" is dropped. The range then covers
    // "assets/art/hero.png" alone; "hero.prefab" would reach the second key.
    if (key.find('/') == EngineString::npos)
    {
        const bool hasExtension = !GetPathNameExtension(std::string_view(key.c_str(), key.size())).empty();
        for (const auto& entry : m_Container)
        {
            std::string_view stored(entry.first.c_str(), entry.first.size());
            EngineString candidate = hasExtension ? EngineString(entry.first.c_str(), entry.first.size())
                                                  : DeletePathNameExtension(stored);
            EngineString component =
                GetLastPathNameComponent(std::string_view(candidate.c_str(), candidate.size()));
            if (component == key)
            {
                key = entry.first;
                break;
            }
        }
    }
    return m_Container.equal_range(key);
}

// Preloads in two passes. The scripts-only pass runs before the object is dereferenced, and the
// full pass waits until the class test succeeds, so an entry of another class does not get its
// full pass. References that resolve to null are skipped silently, and output is appended to, not
// cleared.
void AssetBundle::CollectAssets(Iterator first, Iterator last, int classID, std::vector<Object*>& output,
                                bool stopAtFirst)
{
    for (Iterator it = first; it != last; ++it)
    {
        PreloadAssetData(it->second, true);
        Object* object = it->second.asset;
        if (object == nullptr)
            continue;
        if (!IsDerivedFrom(object->GetClassID(), classID))
            continue;
        PreloadAssetData(it->second, false);
        output.push_back(object);
        // Counts accepted objects, not visited entries: a null or wrongly typed first entry still
        // lets a later one with the same key be found.
        if (stopAtFirst)
            return;
    }
}

Object* AssetBundle::FindAsset(const char* name, int classID)
{
    Range range = GetPathRange(name);
    std::vector<Object*> found;
    CollectAssets(range.first, range.second, classID, found, true);
    return found.empty() ? nullptr : found[0];
}

void AssetBundle::FindAllAssets(const char* name, int classID, std::vector<Object*>& output)
{
    // GetPathRange would search for an empty name as if it were a real one, so the request for
    // everything has to branch off first. FindAsset has no such case.
    if (name == nullptr || name[0] == '\0')
    {
        CollectAssets(m_Container.begin(), m_Container.end(), classID, output, false);
        return;
    }
    Range range = GetPathRange(name);
    CollectAssets(range.first, range.second, classID, output, false);
}

// The manager receives the bundle's dependencies and the ids before any id is dereferenced, even
// when the slice is empty. Without a manager, the ids are loaded in table order.
void AssetBundle::PreloadAssetData(const AssetInfo& info, bool scriptsOnly)
{
    dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
    for (int32_t i = 0; i < info.preloadSize; ++i)
    {
        // Both parts are widened before the addition, so two large int32_t values cannot overflow.
        // The slice is clipped at the table's end: with 10 table entries, index 8 and size 5 yield
        // entries 8 and 9, then the loop stops.
        const size_t index = static_cast<size_t>(info.preloadIndex) + static_cast<size_t>(i);
        if (info.preloadIndex < 0 || index >= m_PreloadTable.size())
            break;
        instanceIDs.push_back(m_PreloadTable[index].GetInstanceID());
    }
    if (AssetBundleManager* manager = GetAssetBundleManager())
        manager->ResolvePreloadData(m_Dependencies, instanceIDs, scriptsOnly);
    for (size_t i = 0; i < instanceIDs.size(); ++i)
        DereferenceInstanceID(instanceIDs[i]);
}

// Compares and copies instance ids without loading anything. If several keys name the same asset,
// their slices are appended one after another and repeated ids are kept.
bool AssetBundle::AppendPreloadData(int32_t instanceID, dynamic_array<int32_t>& output) const
{
    bool found = false;
    for (const auto& entry : m_Container)
    {
        if (entry.second.asset.GetInstanceID() != instanceID)
            continue;
        // Set before the slice is copied, so an asset with an empty slice still reports true
        // although output gains nothing.
        found = true;
        for (int32_t i = 0; i < entry.second.preloadSize; ++i)
        {
            const size_t index = static_cast<size_t>(entry.second.preloadIndex) + static_cast<size_t>(i);
            // A slice reaching past the table is cut where the table ends.
            if (entry.second.preloadIndex < 0 || index >= m_PreloadTable.size())
                break;
            output.push_back(m_PreloadTable[index].GetInstanceID());
        }
    }
    return found;
}

void AssetBundle::GetStreamedSceneNames(std::vector<EngineString>& output) const
{
    if (!m_IsStreamedSceneAssetBundle)
        return;
    for (const auto& entry : m_Container)
    {
        // Directories go first, then the extension: "assets/scenes/level1.scene" gives
        // "level1.scene", then "level1".
        EngineString last =
            GetLastPathNameComponent(std::string_view(entry.first.c_str(), entry.first.size()));
        output.push_back(DeletePathNameExtension(std::string_view(last.c_str(), last.size())));
    }
}

void AssetBundle::RegisterClass()
{
    // The registration below names NamedObject as the base by its id, so that class has to be
    // known first.
    RegisterBaseClassIfNeeded(NamedObject::kClassID);
    RegisterObjectClass(kClassID, NamedObject::kClassID, "AssetBundle", sizeof(AssetBundle),
                        &ProduceObjectOfClass<AssetBundle>, false);
}

void RegisterNativeClass_AssetBundle()
{
    // The base chain is registered by hand: at this point the class list may
    // not have installed its callbacks yet.
    Object::RegisterClass();
    EditorExtension::RegisterClass();
    NamedObject::RegisterClass();
    AssetBundle::RegisterClass();
}

namespace
{
// After the object model's own start-up (order 0) made the registry, before
// the class list runs, so that the factory replaces the list's data row.
InitAndCleanupRegistration s_AssetBundleClassRegistration([](void*) { RegisterNativeClass_AssetBundle(); },
                                                          nullptr, 1);
} // namespace

// Tests for zero only, so values 1 and 7 pass alike. Zero is what reading a version 1 or 2 bundle
// leaves behind.
bool CheckAssetBundleRuntimeCompatibility(const AssetBundle& bundle, const char* bundleName,
                                          std::string& errorText)
{
    errorText.clear();
    if (bundle.GetRuntimeCompatibility() != 0)
        return true;
    errorText =
        FormatString("The AssetBundle '%s' could not be loaded because it is not compatible with this newer "
                     "version of the Orvex runtime. Rebuild the AssetBundle to fix this error.",
                     bundleName != nullptr ? bundleName : "")
            .c_str();
    return false;
}

bool IsSerializedFileName(const std::string& path)
{
    // Compared without the dot: "level0" and "level0.sharedAssets" qualify, "level0.txt" does not.
    EngineString extension = GetPathNameExtension(path);
    return extension.empty() || extension == EngineString("assets") ||
           extension == EngineString("sharedAssets");
}
