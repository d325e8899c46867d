/*
 * Checks the managed AssetBundle and AssetBundleCreateRequest bindings against native objects
 * built in memory, with no bundle file read. The fixture makes one bundle for each test, and
 * AddAsset enters further objects into its container by key and instance ID. Handle gives the
 * managed side of that bundle, so calls go through the binding and their results are compared by
 * instance ID. The request test instead puts a hand-made load operation behind a managed request
 * and changes the load's result between calls.
 */
#include <gtest/gtest.h>

#include "Platform/Zembla/ManagedThrow.h"
#include "Runtime/Files/tests/AssetBundleTestSupport.h"
#include "Runtime/Mono/tests/MonoTestSupport.h"
#include "Runtime/Files/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/Files/Loading/AsyncOperation.h"
#include "managed/OrvexEngine/AssetBundle.h"
#include "managed/OrvexEngine/YieldInstructions.h"

namespace
{
class AssetBundleBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mono_test::StartMonoTestRuntime();
        m_Bundle = NewAssetBundle();
        // A fatal failure in SetUp keeps the test body from running, so the tests use m_Bundle
        // without checking it.
        ASSERT_NE(m_Bundle, nullptr);
    }
    void TearDown() override
    {
        // The container holds instance IDs, so the fixture frees the assets itself, and the bundle
        // after them.
        for (::Object* object : m_Assets)
            DestroyAndFreeObject(object);
        DestroyAndFreeObject(m_Bundle);
    }
    // Other bundles stand in for assets: loadable objects of a known class.
    int32_t AddAsset(const char* key)
    {
        ::AssetBundle* asset = NewAssetBundle();
        // Recorded at once, so TearDown frees the asset even if the test stops early.
        m_Assets.push_back(asset);
        m_Bundle->GetContainer().emplace(EngineString(key), MakeAssetInfo(0, 0, asset->GetInstanceID()));
        return asset->GetInstanceID();
    }
    OrvexEngine::AssetBundle& Handle()
    {
        return *reinterpret_cast<OrvexEngine::AssetBundle*>(ToManagedObject(ScriptingWrapperFor(m_Bundle)));
    }
    // The bindings take a managed type object, not the runtime's class pointer, so the class is
    // converted here.
    static zembla::Ref<zembla::Object> TypeOf(zembla::Class* klass)
    {
        return zembla::Ref<zembla::Object>(ToManagedObject(ScriptingClassGetSystemType(klass)));
    }

    ::AssetBundle* m_Bundle = nullptr;
    std::vector<::Object*> m_Assets;
};
} // namespace

TEST_F(AssetBundleBindingTest, EmptyNameLoadsEveryMatchingAssetInOrder)
{
    // The keys are added in alphabetical order, so the expected order is the same by insertion and
    // by key.
    const int32_t first = AddAsset("assets/a.asset");
    const int32_t second = AddAsset("assets/b.asset");
    auto all = Handle().LoadAssetWithSubAssets_Internal(zembla::String::FromUtf8(""),
                                                        TypeOf(zembla::ClassOf<OrvexEngine::Object>()));
    ASSERT_NE(all.Get(), nullptr);
    ASSERT_EQ(all->Length(), 2);
    EXPECT_EQ((*all.Get())[0]->m_InstanceID, first);
    EXPECT_EQ((*all.Get())[1]->m_InstanceID, second);
}

TEST_F(AssetBundleBindingTest, LoadAssetFindsByNameAndGivesNullWhenAbsent)
{
    // The lookup below uses "foo": the key without its folders and extension.
    const int32_t asset = AddAsset("assets/sub/foo.prefab");
    auto type = TypeOf(zembla::ClassOf<OrvexEngine::AssetBundle>());
    zembla::Ref<OrvexEngine::Object> found =
        Handle().LoadAsset_Internal(zembla::String::FromUtf8("foo"), type);
    ASSERT_NE(found.Get(), nullptr);
    EXPECT_EQ(found->m_InstanceID, asset);
    EXPECT_EQ(Handle().LoadAsset_Internal(zembla::String::FromUtf8("bar"), type).Get(), nullptr);
}

namespace
{
// A bundle load whose result the test sets.
class FinishedBundleLoad : public AsyncOperation, public AssetBundleLoadFromAsyncOperation
{
public:
    FinishedBundleLoad() : AssetBundleLoadFromAsyncOperation("test.bundle") {}
    bool IsDone() override { return true; }
    float GetProgress() override { return 1.0f; }
    // Takes an instance ID, not a pointer; the request turns it back into an object when asked.
    void SetBundle(int32_t instanceID) { m_Bundle.store(instanceID); }
};
} // namespace

TEST_F(AssetBundleBindingTest, CreateRequestGivesItsBundleAndTurnsOffChecks)
{
    FinishedBundleLoad* load = new FinishedBundleLoad;
    zembla::Ref<OrvexEngine::AssetBundleCreateRequest> request =
        zembla::New<OrvexEngine::AssetBundleCreateRequest>();
    // The load has two base classes, so the address stored must be that of its AsyncOperation
    // part.
    request->m_Ptr = static_cast<AsyncOperation*>(load);
    // The load already says it is done, but no bundle has been set, so the result is null.
    EXPECT_EQ(request->get_assetBundle().Get(), nullptr);
    load->SetBundle(m_Bundle->GetInstanceID());
    ASSERT_NE(request->get_assetBundle().Get(), nullptr);
    EXPECT_EQ(request->get_assetBundle()->m_InstanceID, m_Bundle->GetInstanceID());
    EXPECT_TRUE(load->GetCompatibilityChecks());
    request->DisableCompatibilityChecks();
    EXPECT_FALSE(load->GetCompatibilityChecks());

    // With no operation behind it, a request gives null and ignores the switch without throwing.
    zembla::Ref<OrvexEngine::AssetBundleCreateRequest> empty =
        zembla::New<OrvexEngine::AssetBundleCreateRequest>();
    EXPECT_EQ(empty->get_assetBundle().Get(), nullptr);
    empty->DisableCompatibilityChecks();
    // The test never deletes the load; it is let go through the request that holds it.
    request->InternalDestroy();
}
