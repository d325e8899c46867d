#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Objects/BaseClasses/NamedObject.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Objects/BaseClasses/SharedNameString.h"

class ArchiveStorageReader;

// An asset of a bundle and its slice of the bundle's preload table.
struct AssetInfo
{
    int32_t preloadIndex = 0;
    int32_t preloadSize = 0;
    PPtr<Object> asset;

    static const char* GetTypeString() { return "AssetInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(preloadIndex, "preloadIndex");
        transfer.Transfer(preloadSize, "preloadSize");
        transfer.Transfer(asset, "asset");
    }
};

// Keys compare byte for byte; std::string's ordering is exactly that (the
// shorter of two strings sharing a prefix first), and a multimap insert
// places a repeated key after the entries already there.
typedef std::multimap<EngineString, AssetInfo> AssetBundleContainer;

// The table of contents of an asset bundle: asset paths to objects, the
// objects each asset needs loaded with it, the bundles it depends on, and
// whether it carries scenes. It owns the bundle's open archive once the load
// operation hands it over; UnloadAssetBundle closes the archive and deletes
// the folder, the destructor does neither.
//
// Threading: main thread only.
class AssetBundle : public NamedObject
{
public:
    static constexpr int kClassID = 142;
    typedef AssetBundleContainer::const_iterator Iterator;
    typedef std::pair<Iterator, Iterator> Range;

    AssetBundle(MemoryLabel label, CreationMode mode);
    ~AssetBundle() override;

    int GetClassID() const override { return kClassID; }
    bool HasSpecialClassProperty() const override { return true; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    void TransferWrite(StreamWrite& transfer) override;
    void TransferRead(StreamRead& transfer) override;
    void TransferRemap(PPtrRemap& transfer) override;
    void TransferTypeTree(TypeTreeBuild& transfer) override;
    void TransferSwappedRead(SwappedStreamRead& transfer) override;
    void TransferConvertingRead(ConvertingRead& transfer) override;

    // Entries whose key equals the resolved name: lower-cased, backslashes
    // turned into "/", and a short name (no "/") replaced by the first key
    // whose last component matches it (with the key's extension dropped when
    // the name has none).
    Range GetPathRange(const char* name) const;
    // The first loadable object of the name whose class derives from
    // classID; null when none.
    Object* FindAsset(const char* name, int classID);
    // Every such object; an empty name means every entry.
    void FindAllAssets(const char* name, int classID, std::vector<Object*>& output);
    void CollectAssets(Iterator first, Iterator last, int classID, std::vector<Object*>& output,
                       bool stopAtFirst);
    // Loads the preload slice of one entry, ordered by the bundle manager.
    void PreloadAssetData(const AssetInfo& info, bool scriptsOnly);
    // Appends the preload slice of every entry whose asset is instanceID, in
    // key order; true when one matched.
    bool AppendPreloadData(int32_t instanceID, dynamic_array<int32_t>& output) const;
    // One name per entry (key's last component without extension) when the
    // bundle carries scenes.
    void GetStreamedSceneNames(std::vector<EngineString>& output) const;

    uint32_t GetRuntimeCompatibility() const { return m_RuntimeCompatibility; }
    void SetRuntimeCompatibility(uint32_t value) { m_RuntimeCompatibility = value; }
    AssetBundleContainer& GetContainer() { return m_Container; }
    const AssetBundleContainer& GetContainer() const { return m_Container; }
    dynamic_array<PPtr<Object>>& GetPreloadTable() { return m_PreloadTable; }
    AssetInfo& GetMainAsset() { return m_MainAsset; }
    const SharedNameString& GetAssetBundleName() const { return m_AssetBundleName; }
    void SetAssetBundleName(const char* name);
    std::vector<SharedNameString>& GetDependencies() { return m_Dependencies; }
    const std::vector<SharedNameString>& GetDependencies() const { return m_Dependencies; }
    bool IsStreamedSceneAssetBundle() const { return m_IsStreamedSceneAssetBundle; }
    void SetIsStreamedSceneAssetBundle(bool value) { m_IsStreamedSceneAssetBundle = value; }

    ArchiveStorageReader* GetArchive() const { return m_Archive; }
    void SetArchive(ArchiveStorageReader* archive) { m_Archive = archive; }
    const std::string& GetFolderToDelete() const { return m_FolderToDelete; }
    void SetFolderToDelete(const std::string& folder) { m_FolderToDelete = folder; }

    static void RegisterClass();

private:
    template <class TransferFunction> void TransferFields(TransferFunction& transfer, bool readCompatibility);

    uint32_t m_RuntimeCompatibility;
    AssetInfo m_MainAsset;
    dynamic_array<PPtr<Object>> m_PreloadTable;
    AssetBundleContainer m_Container;
    ArchiveStorageReader* m_Archive;
    std::string m_FolderToDelete;
    SharedNameString m_AssetBundleName;
    std::vector<SharedNameString> m_Dependencies;
    bool m_IsStreamedSceneAssetBundle;
};

// Registers class 142 with its factory, its bases first. Runs from the
// start-up callbacks; a later run changes nothing.
void RegisterNativeClass_AssetBundle();

// Succeeds when the bundle was built for this runtime; otherwise errorText
// gets the "newer version" message. errorText is cleared first.
bool CheckAssetBundleRuntimeCompatibility(const AssetBundle& bundle, const char* bundleName,
                                          std::string& errorText);

// True when the path has no extension or the extension "assets" or
// "sharedAssets".
bool IsSerializedFileName(const std::string& path);
