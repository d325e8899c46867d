/*
 * Checks a single bundle object without the manager: how a query is matched to container keys, how
 * results are filtered by class, and how slices of the preload table are gathered for an asset.
 * The fixture creates an empty bundle for each test, and the tests fill its container and table
 * directly. The last tests cover the compatibility check and the free functions that judge
 * serialized file names and derive folder names from archive nodes.
 */
#include <gtest/gtest.h>

#include "Runtime/Files/AssetBundles/AssetBundle.h"
#include "Runtime/Files/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/Files/tests/AssetBundleTestSupport.h"

namespace
{
class AssetBundleObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Bundle = NewAssetBundle();
        ASSERT_NE(nullptr, m_Bundle);
    }
    void TearDown() override
    {
        for (Object* object : m_Assets)
            DestroyAndFreeObject(object);
        DestroyAndFreeObject(m_Bundle);
    }
    // Another bundle object stands in for an asset: it is a loadable object
    // of a known class.
    int32_t AddAsset(const char* key)
    {
        AssetBundle* asset = NewAssetBundle();
        m_Assets.push_back(asset);
        m_Bundle->GetContainer().emplace(EngineString(key), MakeAssetInfo(0, 0, asset->GetInstanceID()));
        return asset->GetInstanceID();
    }

    AssetBundle* m_Bundle = nullptr;
    std::vector<Object*> m_Assets;
};
} // namespace

TEST_F(AssetBundleObjectTest, ConstructionGivesCompatibleEmptyBundleWithHideFlags61)
{
    EXPECT_EQ(1u, m_Bundle->GetRuntimeCompatibility());
    EXPECT_EQ(61, m_Bundle->GetHideFlags());
    EXPECT_TRUE(m_Bundle->GetContainer().empty());
    EXPECT_EQ(nullptr, m_Bundle->GetArchive());
}

// Queries are lower-cased and backslashes become slashes, but the stored keys stay as they are. A
// query matches a full key or its last component, with or without the extension.
TEST_F(AssetBundleObjectTest, NameResolutionFollowsShortNamesAndLowerCasesTheQuery)
{
    const int32_t foo = AddAsset("assets/sub/foo.prefab");
    AddAsset("assets/Sub/capital.prefab");
    AddAsset("assets/sub/Upper.prefab");
    AddAsset("assets/other/bar.mat");
    struct Case
    {
        const char* query;
        int32_t expected;
    } cases[] = {
        {"Foo", foo},
        {"foo.prefab", foo},
        {"assets/sub/foo.prefab", foo},
        {"ASSETS\\SUB\\FOO.PREFAB", foo},
        {"sub/foo", 0},
        {"foo.mat", 0},
        {"missing", 0},
    };
    for (const Case& c : cases)
    {
        AssetBundle::Range range = m_Bundle->GetPathRange(c.query);
        // Equal iterators mean no match, and then first must not be dereferenced. The 0 used in
        // that case is what the table expects for a miss.
        const int32_t found = range.first == range.second ? 0 : range.first->second.asset.GetInstanceID();
        EXPECT_EQ(c.expected, found) << c.query;
    }
    // Capitals in folders are reached through the short name only.
    AssetBundle::Range shortName = m_Bundle->GetPathRange("capital");
    EXPECT_NE(shortName.first, shortName.second);
    // The query becomes assets/sub/capital.prefab, which no longer equals the stored key with its
    // capital S.
    AssetBundle::Range fullPath = m_Bundle->GetPathRange("assets/Sub/capital.prefab");
    EXPECT_EQ(fullPath.first, fullPath.second);
    // Capitals in the last component are never found.
    AssetBundle::Range upper = m_Bundle->GetPathRange("Upper");
    EXPECT_EQ(upper.first, upper.second);
}

// Entries under one key come back in the order they were added, while different keys come back in
// key order.
TEST_F(AssetBundleObjectTest, LookupsFilterByClassAndKeepReadOrderForOneKey)
{
    const int32_t first = AddAsset("assets/image.png");
    const int32_t second = AddAsset("assets/image.png");
    const int32_t other = AddAsset("assets/a.asset");

    // The class filter accepts derived classes, so asking for Object finds a bundle. With two
    // matches, the one added first is returned.
    Object* found = m_Bundle->FindAsset("image", Object::kClassID);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(first, found->GetInstanceID());
    EXPECT_EQ(nullptr, m_Bundle->FindAsset("image", 1 /* GameObject */));

    std::vector<Object*> all;
    m_Bundle->FindAllAssets("image.png", AssetBundle::kClassID, all);
    ASSERT_EQ(2u, all.size());
    EXPECT_EQ(first, all[0]->GetInstanceID());
    EXPECT_EQ(second, all[1]->GetInstanceID());

    std::vector<Object*> everything;
    // NamedObject is a base class of all three assets, so the filter lets each of them through.
    m_Bundle->FindAllAssets("", NamedObject::kClassID, everything);
    ASSERT_EQ(3u, everything.size());
    EXPECT_EQ(other, everything[0]->GetInstanceID()); // key order: "assets/a.asset" first
}

TEST_F(AssetBundleObjectTest, PreloadSlicesAndStreamedSceneNames)
{
    for (int32_t id : {11, 12, 13, 14})
        m_Bundle->GetPreloadTable().push_back(PPtr<Object>(id));
    // Two entries point at asset 100, so their slices are joined in key order, not in the order
    // added: a/x gives index 0, which is 11, then b/x gives indices 2 and 3, which are 13 and 14.
    m_Bundle->GetContainer().emplace(EngineString("b/x.prefab"), MakeAssetInfo(2, 2, 100));
    m_Bundle->GetContainer().emplace(EngineString("a/x.prefab"), MakeAssetInfo(0, 1, 100));
    // A slice that runs past the table is cut at its end.
    m_Bundle->GetContainer().emplace(EngineString("c/y.prefab"), MakeAssetInfo(3, 5, 200));

    dynamic_array<int32_t> slice(kMemTempAlloc);
    EXPECT_TRUE(m_Bundle->AppendPreloadData(100, slice));
    ASSERT_EQ(3u, slice.size());
    EXPECT_EQ(11, slice[0]);
    EXPECT_EQ(13, slice[1]);
    EXPECT_EQ(14, slice[2]);
    // AppendPreloadData adds to what is already there, so the list is cleared before the next
    // count.
    slice.clear();
    EXPECT_TRUE(m_Bundle->AppendPreloadData(200, slice));
    // The slice asks for 5 entries from index 3, but the table has 4, so only 14 is left.
    EXPECT_EQ(1u, slice.size());
    // False means that no container entry refers to the asset.
    EXPECT_FALSE(m_Bundle->AppendPreloadData(300, slice));

    std::vector<EngineString> scenes;
    m_Bundle->GetStreamedSceneNames(scenes);
    EXPECT_TRUE(scenes.empty());
    // The same container gives no scene names until this flag is set.
    m_Bundle->SetIsStreamedSceneAssetBundle(true);
    m_Bundle->GetStreamedSceneNames(scenes);
    // Names are the keys without folder and extension, in key order, and repeats are kept: x, x,
    // y.
    ASSERT_EQ(3u, scenes.size());
    EXPECT_EQ(EngineString("x"), scenes[0]);
    EXPECT_EQ(EngineString("y"), scenes[2]);
}

TEST_F(AssetBundleObjectTest, IncompatibleBundleIsRefusedWithTheNewerVersionMessage)
{
    // Starts with old text to show that a successful check clears the message instead of leaving
    // it.
    std::string error = "stale";
    EXPECT_TRUE(CheckAssetBundleRuntimeCompatibility(*m_Bundle, "b1", error));
    EXPECT_TRUE(error.empty());
    m_Bundle->SetRuntimeCompatibility(0);
    EXPECT_FALSE(CheckAssetBundleRuntimeCompatibility(*m_Bundle, "b1", error));
    EXPECT_EQ(
        "The AssetBundle 'b1' could not be loaded because it is not compatible with this newer version of the "
        "Orvex runtime. Rebuild the AssetBundle to fix this error.",
        error);
}

// Suffixes are compared with case, so x.sharedAssets passes and x.sharedassets does not. CAB-01
// has no suffix and passes by its prefix.
TEST(AssetBundleNaming, SerializedFileNamesAndNodeFolders)
{
    struct NameCase
    {
        const char* path;
        bool serialized;
    } names[] = {{"CAB-01", true},
                 {"a/level.assets", true},
                 {"x.sharedAssets", true},
                 {"x.resS", false},
                 {"x.sharedassets", false}};
    for (const NameCase& c : names)
        EXPECT_EQ(c.serialized, IsSerializedFileName(c.path)) << c.path;

    struct FolderCase
    {
        const char* node;
        const char* folder;
    } folders[] = {{"BuildPlayer-Level1.sharedAssets", "BuildPlayer-Level1/"},
                   {"CAB-0123", "CAB-0123/"},
                   {"CustomAssetBundle-9", "CustomAssetBundle-9/"},
                   {"other", ""}};
    for (const FolderCase& c : folders)
        EXPECT_EQ(c.folder, GetArchiveNodeFolderName(c.node)) << c.node;
    EXPECT_EQ("archive:/CAB-0123/", GetArchiveNodeMountPath("CAB-0123"));
}
