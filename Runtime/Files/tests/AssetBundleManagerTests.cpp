/*
 * Registers bundles with the global bundle manager and checks how it finds them by name, tracks
 * their scenes and expands a list of object IDs into everything that must be preloaded. The
 * fixture owns the bundles and unregisters them before freeing them. Sort data comes from a map
 * that the tests fill and a fake provider reads, so the preload order can be checked without real
 * files. The last test runs the expansion on a second thread while the main thread keeps changing
 * the registrations.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "Runtime/Files/AssetBundles/AssetBundleManager.h"
#include "Runtime/Files/tests/AssetBundleTestSupport.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Testing/LogCapture.h"

namespace
{
std::map<int32_t, PreloadSortInfo>& SortInfos()
{
    static std::map<int32_t, PreloadSortInfo> s_Infos;
    return s_Infos;
}

// IDs without an entry share one default. Using find instead of operator[] keeps a lookup from
// inserting into the map, so it stays a pure read even when called from the loader thread.
PreloadSortInfo FakeSortInfo(int32_t instanceID)
{
    auto it = SortInfos().find(instanceID);
    return it != SortInfos().end() ? it->second : PreloadSortInfo{0, -1, 0};
}

class AssetBundleManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, GetAssetBundleManager());
        SortInfos().clear();
        SetPreloadSortInfoProvider(&FakeSortInfo);
    }
    void TearDown() override
    {
        // Unregisters each bundle before freeing it, or the manager would keep a pointer to a dead
        // object. This also runs for bundles that a test has already removed, so RemoveAssetBundle
        // has to accept those.
        for (AssetBundle* bundle : m_Bundles)
        {
            GetAssetBundleManager()->RemoveAssetBundle(*bundle);
            DestroyAndFreeObject(bundle);
        }
        SetPreloadSortInfoProvider(nullptr);
        SortInfos().clear();
    }
    // Container keys are the scene paths, and a bundle with at least one scene is flagged as
    // streamed. The bundle is not registered here: tests finish filling it first and then call
    // AddAssetBundle.
    AssetBundle* MakeBundle(const char* name, std::initializer_list<const char*> scenes = {})
    {
        AssetBundle* bundle = NewAssetBundle();
        bundle->SetAssetBundleName(name);
        for (const char* scene : scenes)
            bundle->GetContainer().emplace(EngineString(scene), AssetInfo());
        bundle->SetIsStreamedSceneAssetBundle(scenes.size() != 0);
        m_Bundles.push_back(bundle);
        return bundle;
    }
    AssetBundleManager& Manager() { return *GetAssetBundleManager(); }

    std::vector<AssetBundle*> m_Bundles;
};

// Copies the IDs into the type of the expected lists, so that EXPECT_EQ can compare them directly.
std::vector<int32_t> ToVector(const dynamic_array<int32_t>& ids)
{
    return std::vector<int32_t>(ids.begin(), ids.end());
}
} // namespace

TEST_F(AssetBundleManagerTest, DuplicateSceneWarnsAndKeepsTheFirstRegistration)
{
    AssetBundle* first = MakeBundle("", {"assets/Level2.scene"});
    // The folders differ, but a scene is registered by its file name without extension, so both
    // paths come down to Level2 and collide.
    AssetBundle* second = MakeBundle("", {"other/Level2.scene"});
    Manager().AddAssetBundle(*first);
    {
        LogCapture capture;
        capture.Expect("Level 'Level2' is already registered with another AssetBundle");
        Manager().AddAssetBundle(*second);
    }
    // No archive: the scene is known but has no path to open.
    EXPECT_EQ("", Manager().GetBuildPlayerScenePath("Level2"));
    // Removing the second leaves the first bundle's entry: re-adding the
    // second still warns. Removing the first frees the name.
    Manager().RemoveAssetBundle(*second);
    {
        LogCapture capture;
        capture.Expect("Level 'Level2' is already registered with another AssetBundle");
        Manager().AddAssetBundle(*second);
    }
    Manager().RemoveAssetBundle(*second);
    Manager().RemoveAssetBundle(*first);
    Manager().AddAssetBundle(*second);
    // A bundle without a name is never found by name.
    EXPECT_EQ(nullptr, Manager().FindAssetBundleByName(""));
}

TEST_F(AssetBundleManagerTest, SameNameKeepsTheLastBundleAndRemovingEitherRemovesTheEntry)
{
    AssetBundle* a = MakeBundle("shared");
    AssetBundle* b = MakeBundle("shared");
    AssetBundle* c = MakeBundle("alpha");
    Manager().AddAssetBundle(*a);
    Manager().AddAssetBundle(*c);
    Manager().AddAssetBundle(*b);
    EXPECT_EQ(b, Manager().FindAssetBundleByName("shared"));
    EXPECT_EQ(c, Manager().FindAssetBundleByName("alpha"));
    // Bundle a no longer holds the name, since b replaced it, yet removing a still drops the
    // shared entry. From then on b is registered but can't be found by name.
    Manager().RemoveAssetBundle(*a);
    EXPECT_EQ(nullptr, Manager().FindAssetBundleByName("shared"));
    EXPECT_EQ(c, Manager().FindAssetBundleByName("alpha"));
}

TEST_F(AssetBundleManagerTest, PreloadOrderIsScriptThenEachFilesObjectsInFileOrder)
{
    const int32_t texture = 20, script = 30, material = 40;
    SortInfos()[texture] = PreloadSortInfo{28, 3, 9};
    // The script's second number, 5, is higher than the 3 of the other two, yet it must come
    // first. Material and texture share that 3 and follow in the order of their third numbers, 2
    // before 9.
    SortInfos()[script] = PreloadSortInfo{115, 5, 1};
    SortInfos()[material] = PreloadSortInfo{21, 3, 2};
    struct Case
    {
        bool scriptsOnly;
        std::vector<int32_t> input;
        std::vector<int32_t> expected;
    } cases[] = {
        {false, {texture, script, material}, {script, material, texture}},
        {true, {texture, script, material}, {script}},
        {true, {texture, material}, {}},
    };
    std::vector<SharedNameString> noDependencies;
    for (const Case& c : cases)
    {
        dynamic_array<int32_t> ids(kMemTempAlloc);
        for (int32_t id : c.input)
            ids.push_back(id);
        // Works in place: ids holds the request before the call and the sorted result after it.
        // With scriptsOnly set, the other IDs are dropped, which can leave the list empty.
        Manager().ResolvePreloadData(noDependencies, ids, c.scriptsOnly);
        EXPECT_EQ(c.expected, ToVector(ids));
    }
}

TEST_F(AssetBundleManagerTest, DependencyCycleEndsWithEveryIDOnce)
{
    AssetBundle* a = MakeBundle("a");
    AssetBundle* b = MakeBundle("b");
    // Dependencies are stored as names, so both bundles must be registered before the manager can
    // follow them.
    a->GetDependencies().resize(1);
    a->GetDependencies()[0].assign_text("b", kMemString);
    b->GetDependencies().resize(1);
    b->GetDependencies()[0].assign_text("a", kMemString);
    // Asset 100 of A lives in B's container and needs 101; 101 lives in A's
    // container and needs 100.
    b->GetPreloadTable().push_back(PPtr<Object>(101));
    b->GetContainer().emplace(EngineString("x"), MakeAssetInfo(0, 1, 100));
    a->GetPreloadTable().push_back(PPtr<Object>(100));
    a->GetContainer().emplace(EngineString("y"), MakeAssetInfo(0, 1, 101));
    Manager().AddAssetBundle(*a);
    Manager().AddAssetBundle(*b);

    dynamic_array<int32_t> ids(kMemTempAlloc);
    ids.push_back(100);
    // Starts from 100: the dependency b lists it and its slice adds 101. That one leads back to
    // 100, which is already in the list, so the expansion has to stop there.
    Manager().ResolvePreloadData(a->GetDependencies(), ids, false);
    EXPECT_EQ((std::vector<int32_t>{100, 101}), ToVector(ids));
}

TEST_F(AssetBundleManagerTest, LoadingThreadResolvesWhileMainThreadAddsAndRemoves)
{
    // The bundle is filled before the thread starts and not changed afterwards; only its
    // registration varies during the run.
    AssetBundle* a = MakeBundle("a");
    a->GetPreloadTable().push_back(PPtr<Object>(7));
    a->GetContainer().emplace(EngineString("x"), MakeAssetInfo(0, 1, 5));
    std::vector<SharedNameString> dependencies(1);
    dependencies[0].assign_text("a", kMemString);

    std::atomic<bool> stop(false);
    std::atomic<int> wrongResults(0);
    std::thread loader(
        [&]
        {
            // Has to run before the thread's first allocation. The cleanup comes after the loop,
            // when the last ids array is already gone.
            MemoryManagerThreadInitialize();
            while (!stop.load())
            {
                dynamic_array<int32_t> ids(kMemTempAlloc);
                ids.push_back(5);
                GetAssetBundleManager()->ResolvePreloadData(dependencies, ids, false);
                // Both sizes are right: 1 when the bundle is not registered and only 5 remains, 2
                // when it is and its slice adds 7. Anything else means that the loader saw a
                // half-made change.
                if (ids.size() != 1 && ids.size() != 2)
                    wrongResults.fetch_add(1);
            }
            MemoryManagerThreadCleanup();
        });
    for (int i = 0; i < 2000; ++i)
    {
        Manager().AddAssetBundle(*a);
        Manager().RemoveAssetBundle(*a);
    }
    stop.store(true);
    // The thread uses stop, wrongResults and dependencies by reference, so it must end before they
    // go out of scope and before the count is read.
    loader.join();
    EXPECT_EQ(0, wrongResults.load());
}
