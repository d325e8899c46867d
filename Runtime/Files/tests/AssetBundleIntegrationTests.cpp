/*
 * Takes bundles through the whole load path and out again. Helpers build a serialized file in
 * memory from a bundle object and a test asset, wrap it in an archive, stream that into a load
 * operation and integrate it on the calling thread. The tests then find the bundle by instance ID,
 * look up its asset and unload it. Instance IDs, open files, the mounted file system and the
 * bundle manager are shared state, so tests unload what they loaded, and some compare the object
 * count before and after.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Runtime/Files/AssetBundles/AssetBundleFileSystem.h"
#include "Runtime/Files/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Files/AssetBundles/AssetBundleLoading.h"
#include "Runtime/Files/AssetBundles/AssetBundleManager.h"
#include "Runtime/Files/DownloadCache/CachingManager.h"
#include "Runtime/Files/tests/AssetBundleTestSupport.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Testing/ArchiveFixtureWriter.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/PersistentFixtures.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"

namespace
{
const char* const kNode = "CAB-77";
// The mount prefix, then the archive's node prefix, then the node itself; it must change together
// with kNode.
const char* const kFilePath = "archive:/CAB-77/CAB-77";

// The stored layout of the first bundle version: plain references where
// assets now carry preload slices, and nothing after the main asset.
struct FirstVersionPair
{
    EngineString first;
    PPtr<Object> second;
    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        // A string can end off a 4-byte boundary, so the reference after it needs the alignment.
        // AppendString pads its bytes to match.
        transfer.Align();
        transfer.Transfer(second, "second");
    }
};

struct FirstVersionBundle
{
    EngineString m_Name;
    std::vector<FirstVersionPair> m_Container;
    PPtr<Object> m_MainAsset;
    // The type tree gets the real class name, so the file looks like one that holds a bundle
    // object.
    static const char* GetTypeString() { return "AssetBundle"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Marks the tree as version 1, which is what sets this layout apart from the current one
        // when the file is loaded.
        transfer.SetVersion(1);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Align();
        // Stored as a vector but described as a map, with the pair struct above as its element.
        transfer.TransferWithTypeString(m_Container, "m_Container", "map");
        transfer.Transfer(m_MainAsset, "m_MainAsset");
    }
};

// Writes a 32-bit length, the characters and zeros up to a multiple of 4. "props" takes 4 + 5 = 9
// bytes and is padded to 12. The padding counts from the start of out, so out must begin at an
// aligned place in the object.
void AppendString(std::vector<uint8_t>& out, const std::string& text)
{
    AppendValue(out, static_cast<int32_t>(text.size()), false);
    out.insert(out.end(), text.begin(), text.end());
    while (out.size() % 4 != 0)
        out.push_back(0);
}

// Writes a 32-bit zero and the 64-bit path ID, 12 bytes in all, so the 4-byte alignment is kept.
// Path ID 0 gives a null reference.
void AppendPPtr(std::vector<uint8_t>& out, int64_t pathID)
{
    AppendValue(out, int32_t(0), false);
    AppendValue(out, pathID, false);
}

// A current-layout bundle object: one asset "assets/props/cube.asset" at path
// ID 2, named "props", with the given compatibility value.
std::vector<uint8_t> CurrentBundleBytes(uint32_t compatibility)
{
    std::vector<uint8_t> out;
    AppendString(out, "props");
    AppendValue(out, int32_t(1), false); // preload table
    AppendPPtr(out, 2);
    AppendValue(out, int32_t(1), false); // container
    AppendString(out, "assets/props/cube.asset");
    // The asset's preload slice: start 0 and length 1 select the one entry of the preload table
    // above.
    AppendValue(out, int32_t(0), false);
    AppendValue(out, int32_t(1), false);
    AppendPPtr(out, 2);
    // The main asset has an empty slice, 0 and 0, but still points at path ID 2.
    AppendValue(out, int32_t(0), false); // main asset
    AppendValue(out, int32_t(0), false);
    AppendPPtr(out, 2);
    AppendValue(out, compatibility, false);
    AppendString(out, "props");
    AppendValue(out, int32_t(0), false); // dependencies
    out.insert(out.end(), {0, 0, 0, 0});
    return out;
}

// The same bundle in the order that FirstVersionBundle transfers it: name, one container pair,
// main asset. The two must be changed together, because the type tree comes from the struct and
// the bytes from here.
std::vector<uint8_t> FirstVersionBundleBytes()
{
    std::vector<uint8_t> out;
    AppendString(out, "props");
    AppendValue(out, int32_t(1), false);
    AppendString(out, "assets/props/cube.asset");
    AppendPPtr(out, 2);
    AppendPPtr(out, 2);
    return out;
}

// Version 1 has its own layout and bytes. Version 2 uses the current layout under an older version
// number. The last kind leaves the bundle object out and keeps the asset.
enum BundleKind
{
    kCurrentBundle,
    kVersion1Bundle,
    kVersion2Bundle,
    kNoBundleObject,
};

// The type hashes of a bundle file stored without type trees: the test
// asset's, the bundle object's and, when set, those of a script type (ID -1)
// that no object uses.
struct StoredTypeHashes
{
    uint32_t asset;
    uint32_t bundle;
    bool withScript;
    // Read only when withScript is set.
    uint32_t script;
};
// Four 32-bit words, 16 bytes in all, the same size as the Hash128 that FakeScriptHash compares
// them with.
const uint32_t kScriptID[4] = {9, 8, 7, 6};

// One serialized file, with type trees unless hashes are given: the bundle
// object at path ID 1 (unless none) and a test asset of value 77 at path ID 2.
std::vector<uint8_t> MakeBundleFile(BundleKind kind, const StoredTypeHashes* hashes = nullptr)
{
    // Both trees are locals that the description points to, so the file has to be written before
    // this function returns.
    TypeTree bundleTree;
    if (kind == kVersion1Bundle)
    {
        FirstVersionBundle prototype;
        TypeTreeBuild builder(bundleTree, 0);
        builder.Transfer(prototype, "Base");
    }
    else
    {
        // The current layout is taken from a live object, which is destroyed as soon as its tree
        // exists. That keeps the object counts in the tests unaffected.
        AssetBundle* prototype = NewAssetBundle();
        GenerateTypeTree(*prototype, bundleTree, 0);
        DestroyAndFreeObject(prototype);
        if (kind == kVersion2Bundle)
            bundleTree.GetNode(0).m_Version = 2;
    }
    TypeTree assetTree;
    Object* asset = ProduceObject(kTestAssetClassID, 0, kMemBaseObject, kCreationModeRegister);
    GenerateTypeTree(*asset, assetTree, 0);
    DestroyAndFreeObject(asset);

    SerializedFileDescription description;
    // The tree pointers are set below in either case; this flag decides whether the file is
    // written with type trees.
    description.withTypeTrees = hashes == nullptr;
    if (hashes != nullptr && hashes->withScript)
    {
        SerializedFileDescription::Type scriptType;
        scriptType.typeID = -1;
        std::copy(kScriptID, kScriptID + 4, scriptType.scriptID);
        scriptType.hash[0] = hashes->script;
        // No object has this type, so a mismatch in it can be noticed only by checking the file's
        // type list.
        description.types.push_back(scriptType);
    }
    SerializedFileDescription::Type assetType;
    assetType.typeID = kTestAssetClassID;
    assetType.tree = &assetTree;
    // A file with type trees carries a hash of 0 here.
    assetType.hash[0] = hashes != nullptr ? hashes->asset : 0;
    description.types.push_back(assetType);
    if (kind != kNoBundleObject)
    {
        SerializedFileDescription::Type bundleType;
        bundleType.typeID = AssetBundle::kClassID;
        bundleType.tree = &bundleTree;
        bundleType.hash[0] = hashes != nullptr ? hashes->bundle : 0;
        description.types.push_back(bundleType);
        SerializedFileDescription::Object bundle;
        bundle.pathID = 1;
        bundle.typeID = bundle.classID = AssetBundle::kClassID;
        // Version 2 stores compatibility 5 where the current kind stores 1. The tests expect 0
        // from a loaded version 2 bundle, so the stored 5 must not come through.
        bundle.bytes = kind == kVersion1Bundle ? FirstVersionBundleBytes()
                                               : CurrentBundleBytes(kind == kCurrentBundle ? 1 : 5);
        description.objects.push_back(bundle);
    }
    SerializedFileDescription::Object record;
    record.pathID = 2;
    record.typeID = record.classID = kTestAssetClassID;
    // The asset's fields: the value 77, then a null reference.
    AppendValue(record.bytes, int32_t(77), false);
    AppendPPtr(record.bytes, 0);
    description.objects.push_back(record);
    return WriteSerializedFile(description);
}

// Wraps the serialized file in an archive with one block and one node named kNode, so kFilePath
// leads to it after the mount.
std::string MakeBundleArchive(BundleKind kind, const StoredTypeHashes* hashes = nullptr)
{
    std::vector<uint8_t> file = MakeBundleFile(kind, hashes);
    std::string data(file.begin(), file.end());
    return WriteArchiveFixtureFS({{0, false, data}}, {{kNode, 0, int64_t(data.size()), 4}});
}

// Calls Release twice, so a test that holds an OperationPtr must not release the operation itself.
struct OperationRelease
{
    void operator()(AssetBundleLoadFromStreamAsyncOperation* operation) const
    {
        operation->Release();
        operation->Release();
    }
};
typedef std::unique_ptr<AssetBundleLoadFromStreamAsyncOperation, OperationRelease> OperationPtr;

class AssetBundleIntegrationTest : public PersistentManagerTest
{
protected:
    void SetUp() override
    {
        PersistentManagerTest::SetUp();
        EnsureAssetBundleClassRegistered();
        // Points the data folder into the test's own folder before the caching manager is reset,
        // so that what is set up from here on can use the new value.
        setenv("XDG_DATA_HOME", m_Folder.c_str(), 1);
        ResetCachingManager();
        // The load operation and the preload sorting reach the code under test through these
        // hooks, so they are set before a bundle is loaded.
        SetAssetBundleIntegrator(&IntegrateAssetBundle);
        SetPreloadSortInfoProvider(&GetPersistentPreloadSortInfo);
    }
    void TearDown() override
    {
        // Done before the base class tears down the fixture that the cache folder belongs to.
        ResetCachingManager();
        PersistentManagerTest::TearDown();
    }

    // Streams the archive through a load operation and runs its main-thread step.
    static OperationPtr Load(const std::string& archive, bool checks = true)
    {
        // Feeds the whole archive in one call, converted on this thread so that no worker is
        // involved. Both settings must come before the first feed.
        OperationPtr operation(new AssetBundleLoadFromStreamAsyncOperation("bundle-a"));
        operation->SetConvertOnThread(false);
        operation->SetCompatibilityChecks(checks);
        EXPECT_TRUE(operation->FeedStream(archive.data(), archive.size()));
        EXPECT_TRUE(operation->FinishStream());
        // Feeding and finishing are expected to succeed for refused bundles too. A refusal is read
        // from GetResult after this step, which also makes the bundle object available.
        operation->IntegrateMainThread();
        return operation;
    }
    // Gives null when the load was refused or the bundle has been unloaded, which the tests rely
    // on. The lookup goes by instance ID, so it has to come before the unload.
    static AssetBundle* BundleOf(const AssetBundleLoadFromAsyncOperation& operation)
    {
        return static_cast<AssetBundle*>(GetInstanceIDMap()->Find(operation.GetBundleInstanceID()));
    }
};
} // namespace

TEST_F(AssetBundleIntegrationTest, LoadedBundleIsRegisteredAndFindsItsAssets)
{
    OperationPtr operation = Load(MakeBundleArchive(kCurrentBundle));
    ASSERT_EQ(kAssetBundleLoadNone, operation->GetResult()) << operation->GetErrorMessage();
    AssetBundle* bundle = BundleOf(*operation);
    ASSERT_NE(nullptr, bundle);
    // Integration hands the archive over: the operation no longer has it and the bundle does.
    EXPECT_EQ(nullptr, operation->GetArchive());
    EXPECT_NE(nullptr, bundle->GetArchive());
    EXPECT_EQ(bundle, GetAssetBundleManager()->FindAssetBundleByName("props"));
    EXPECT_TRUE(GetPersistentManager().IsSerializedFileOpen(kFilePath));

    // The stored name is "assets/props/cube.asset"; the bare file name is enough, and case does
    // not matter.
    auto* asset = static_cast<TestAsset*>(bundle->FindAsset("Cube", kTestAssetClassID));
    ASSERT_NE(nullptr, asset);
    EXPECT_EQ(77, asset->m_Value);
    // The asset's instance ID is the one the persistent manager gives to path ID 2 of this file.
    EXPECT_EQ(GetPersistentManager().InstanceIDFromPathAndLocalID(kFilePath, 2), asset->GetInstanceID());

    // Passing true takes the loaded objects along with the bundle.
    UnloadAssetBundle(*bundle, true);
}

TEST_F(AssetBundleIntegrationTest, SameBundleTwiceIsRefusedAndOpensNothing)
{
    const std::string archive = MakeBundleArchive(kCurrentBundle);
    OperationPtr first = Load(archive);
    ASSERT_NE(nullptr, BundleOf(*first));
    {
        LogCapture capture;
        capture.Expect("another AssetBundle with the same files is already loaded");
        OperationPtr second = Load(archive);
        EXPECT_EQ(kAssetBundleLoadAlreadyLoaded, second->GetResult());
        // A refused load reports instance ID 0, so there is no second bundle to unload.
        EXPECT_EQ(0, second->GetBundleInstanceID());
    }
    // The first bundle's files are still served.
    EXPECT_NE(nullptr, BundleOf(*first)->FindAsset("cube", kTestAssetClassID));
    UnloadAssetBundle(*BundleOf(*first), true);
}

TEST_F(AssetBundleIntegrationTest, OldOrMissingBundleObjectsFollowTheCompatibilityCheck)
{
    // Each kind appears twice: refused with the checks on, loaded with them off.
    struct Case
    {
        BundleKind kind;
        bool checks;
        bool loads;
    } cases[] = {
        {kVersion1Bundle, true, false}, {kVersion2Bundle, true, false}, {kNoBundleObject, true, false},
        {kVersion1Bundle, false, true}, {kVersion2Bundle, false, true}, {kNoBundleObject, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " checks " << c.checks);
        // Taken before the load, so the comparison at the end of the loop catches any object left
        // behind, from a refused load as well.
        const size_t objectsBefore = GetInstanceIDMap()->size();
        LogCapture capture;
        if (!c.loads)
            capture.Expect(
                "'bundle-a' could not be loaded because it is not compatible with this newer version");
        OperationPtr operation = Load(MakeBundleArchive(c.kind), c.checks);
        AssetBundle* bundle = BundleOf(*operation);
        if (c.loads)
        {
            ASSERT_NE(nullptr, bundle);
            // All three kinds report 0: version 1 stores no value, version 2 stores 5, and the
            // last kind has no bundle object in its file.
            EXPECT_EQ(0u, bundle->GetRuntimeCompatibility());
            // An old stored layout still gives its table of contents.
            if (c.kind != kNoBundleObject)
            {
                EXPECT_NE(nullptr, bundle->FindAsset("cube", kTestAssetClassID));
            }
            UnloadAssetBundle(*bundle, true);
        }
        else
        {
            EXPECT_EQ(kAssetBundleLoadIncompatible, operation->GetResult());
            EXPECT_EQ(nullptr, bundle);
        }
        // Refused or unloaded, nothing stays behind: no object, no open file, no mount.
        EXPECT_EQ(objectsBefore, GetInstanceIDMap()->size());
        EXPECT_FALSE(GetPersistentManager().IsSerializedFileOpen(kFilePath));
        EXPECT_FALSE(GetAssetBundleFileSystem()->IsMountedInRoot());
        EXPECT_EQ(nullptr, GetAssetBundleManager()->FindAssetBundleByName("props"));
    }
}

// The build's hashes: 0x10 for the test asset, 0x8E for the bundle class,
// 0x5C for the script of kScriptID; zero for everything else.
Hash128 FakeRuntimeClassHash(int32_t classID)
{
    Hash128 hash;
    // Compared with the hash[0] value in the file: 0x10 for the asset matches, 0x11 does not.
    hash.u64[0] = classID == kTestAssetClassID ? 0x10 : classID == AssetBundle::kClassID ? 0x8E : 0;
    return hash;
}

Hash128 FakeScriptHash(const Hash128& scriptID)
{
    Hash128 script;
    // Copies the raw bytes of the four words, so the comparison covers the whole 128-bit ID and
    // not just its first word.
    std::memcpy(script.u64, kScriptID, sizeof(script.u64));
    Hash128 hash;
    hash.u64[0] = scriptID == script ? 0x5C : 0;
    return hash;
}

TEST_F(AssetBundleIntegrationTest, FilesWithoutTypeTreesMustMatchTheBuildsTypeHashes)
{
    // Kept in full because the error message is compared as a whole, while the log capture gets
    // the same text.
    const char* const kClassMessage =
        "The AssetBundle 'bundle-a' could not be loaded because it contains run-time "
        "classes of incompatible version. Rebuild the AssetBundle to fix this error.";
    const char* const kScriptMessage =
        "The AssetBundle 'bundle-a' could not be loaded because it references scripts "
        "that are not compatible with the currently loaded ones. Rebuild the "
        "AssetBundle to fix this error.";
    struct Case
    {
        // Shown in the failure trace, since the loop runs all cases inside one test.
        const char* name;
        bool withTrees;
        // Without effect when withTrees is true: a null pointer is passed on instead. The first
        // case uses 1 and 2, which would not match the build's 0x10 and 0x8E.
        StoredTypeHashes hashes;
        bool checks;
        const char* refusal; // null when the bundle loads
    } cases[] = {
        {"type trees skip the hashes", true, {1, 2, false, 0}, true, nullptr},
        {"all hashes match", false, {0x10, 0x8E, true, 0x5C}, true, nullptr},
        {"class hash differs", false, {0x11, 0x8E, true, 0x5C}, true, kClassMessage},
        {"script hash differs", false, {0x10, 0x8E, true, 0x5D}, true, kScriptMessage},
        {"checks off", false, {0x11, 0x8E, true, 0x5D}, false, nullptr},
    };
    // The source is shared state, so it is set once for all cases and cleared after the loop.
    SetBuildTypeHashSource(BuildTypeHashSource{&FakeRuntimeClassHash, &FakeScriptHash});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const size_t objectsBefore = GetInstanceIDMap()->size();
        LogCapture capture;
        if (c.refusal != nullptr)
            capture.Expect(c.refusal);
        OperationPtr operation =
            Load(MakeBundleArchive(kCurrentBundle, c.withTrees ? nullptr : &c.hashes), c.checks);
        AssetBundle* bundle = BundleOf(*operation);
        if (c.refusal == nullptr)
        {
            ASSERT_NE(nullptr, bundle) << operation->GetErrorMessage();
            auto* asset = static_cast<TestAsset*>(bundle->FindAsset("cube", kTestAssetClassID));
            ASSERT_NE(nullptr, asset);
            // The value is read through the stored layout, or through the build's own layout when
            // the file has no type trees.
            EXPECT_EQ(77, asset->m_Value);
            UnloadAssetBundle(*bundle, true);
        }
        else
        {
            EXPECT_EQ(kAssetBundleLoadIncompatible, operation->GetResult());
            // Tells the two refusals apart: both give the same result code, and only the text says
            // whether a class or a script did not match.
            EXPECT_EQ(c.refusal, operation->GetErrorMessage());
            EXPECT_EQ(nullptr, bundle);
        }
        EXPECT_EQ(objectsBefore, GetInstanceIDMap()->size());
        EXPECT_FALSE(GetPersistentManager().IsSerializedFileOpen(kFilePath));
        EXPECT_FALSE(GetAssetBundleFileSystem()->IsMountedInRoot());
    }
    SetBuildTypeHashSource(BuildTypeHashSource{nullptr, nullptr});
}

TEST_F(AssetBundleIntegrationTest, UnloadWithoutObjectsLeavesThemAliveButDetached)
{
    const std::string archive = MakeBundleArchive(kCurrentBundle);
    OperationPtr operation = Load(archive);
    AssetBundle* bundle = BundleOf(*operation);
    ASSERT_NE(nullptr, bundle);
    Object* asset = bundle->FindAsset("cube", kTestAssetClassID);
    ASSERT_NE(nullptr, asset);
    // Kept apart from the object, because the ID is used for lookups after the bundle is gone.
    const int32_t assetID = asset->GetInstanceID();

    // With false the asset stays registered under its ID but loses its link to the file, as the
    // failed identifier lookup below shows.
    UnloadAssetBundle(*bundle, false);
    EXPECT_EQ(asset, GetInstanceIDMap()->Find(assetID));
    FileObjectIdentifier identifier;
    EXPECT_FALSE(GetPersistentManager().InstanceIDToIdentifier(assetID, identifier));
    EXPECT_FALSE(GetAssetBundleFileSystem()->IsMountedInRoot());

    // The same files load again once the bundle is gone.
    OperationPtr again = Load(archive);
    ASSERT_NE(nullptr, BundleOf(*again));
    // The old asset still holds its ID, so the second load must create a new object under another
    // one.
    EXPECT_NE(assetID, BundleOf(*again)->FindAsset("cube", kTestAssetClassID)->GetInstanceID());
    UnloadAssetBundle(*BundleOf(*again), true);
    // Unloading the second bundle with its objects must not touch the asset left over from the
    // first.
    EXPECT_EQ(asset, GetInstanceIDMap()->Find(assetID));
}

TEST_F(AssetBundleIntegrationTest, BundleWithoutArchiveIsOnlyDeregistered)
{
    // Built by hand and given no archive, so there is no file behind it to unload.
    AssetBundle* bundle = NewAssetBundle();
    bundle->SetAssetBundleName("loose");
    GetAssetBundleManager()->AddAssetBundle(*bundle);
    {
        LogCapture capture;
        capture.Expect("Resource file has already been unloaded.");
        // Even with true, the call takes the bundle out of the manager but does not destroy it.
        UnloadAssetBundle(*bundle, true);
    }
    EXPECT_EQ(nullptr, GetAssetBundleManager()->FindAssetBundleByName("loose"));
    EXPECT_EQ(bundle, GetInstanceIDMap()->Find(bundle->GetInstanceID()));
    // The bundle object survived the unload, so the test has to destroy it.
    DestroyAndFreeObject(bundle);
}

TEST_F(AssetBundleIntegrationTest, PreloadOrderComesFromThePersistentManager)
{
    OperationPtr operation = Load(MakeBundleArchive(kCurrentBundle));
    AssetBundle* bundle = BundleOf(*operation);
    ASSERT_NE(nullptr, bundle);
    PersistentManager& persistentManager = GetPersistentManager();
    // Path ID 2 is the test asset, so the expected sort info can be worked out from the file built
    // above.
    const int32_t asset = persistentManager.InstanceIDFromPathAndLocalID(kFilePath, 2);
    const PreloadSortInfo info = GetPersistentPreloadSortInfo(asset);
    EXPECT_EQ(kTestAssetClassID, info.storedClassID);
    // The file is already known, so inserting its path gives the index it has, which the sort info
    // must repeat.
    EXPECT_EQ(persistentManager.InsertPathName(kFilePath, false), info.fileIndex);
    EXPECT_EQ(2, info.localID);
    // An ID that belongs to no stored object gives file index -1 instead of an error.
    const PreloadSortInfo none = GetPersistentPreloadSortInfo(-12345);
    EXPECT_EQ(-1, none.fileIndex);
    UnloadAssetBundle(*bundle, true);
}
