/*
 * Checks the table that maps a class ID and a name to a builtin resource's instance ID, and the
 * runtime cleanup that destroys those resources. A fake persistent manager is installed through
 * the global interface, so IDs are computed by a formula and no resource is read from disk. The
 * fake has to be in place before InitializeResources, which asks it for the IDs. The fixture gives
 * each of its tests its own manager, while the cleanup test works on the shared one and therefore
 * puts back the hooks, the interface and the initialized flag itself.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Files/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Files/BuiltinResources/EngineRuntimeCleanup.h"
#include "Runtime/Files/BuiltinResources/ShaderRuntimeHooks.h"
#include "Runtime/Files/tests/AssetBundleTestSupport.h"
#include "Runtime/Objects/BaseClasses/PersistentManagerInterface.h"
#include "Testing/LogCapture.h"

namespace
{
// Hands out file-backed instance IDs (local ID × 2 + 100000) without files.
class FakeResourceFiles : public IPersistentManager
{
public:
    Object* LoadObject(int32_t) override { return nullptr; }
    Object* LoadObjectThreaded(int32_t) override { return nullptr; }
    Object* FindObjectBeingIntegrated(int32_t) override { return nullptr; }
    bool IsObjectAvailable(int32_t) override { return false; }
    void UnbindObjectFromFile(int32_t, int) override {}
    int32_t FileIDAndPathIDToInstanceID(int32_t, int64_t) override { return 0; }
    void InstanceIDToFileIDAndPathID(int32_t, int32_t& fileID, int64_t& pathID) override
    {
        fileID = 0;
        pathID = 0;
    }
    int32_t InstanceIDFromPathAndLocalID(const char* path, int64_t localID) override
    {
        // Kept so that a test can check which file the table was filled from.
        lastPath = path;
        // Distinct local IDs give distinct instance IDs: 10103 becomes 20206 + 100000 = 120206.
        return static_cast<int32_t>(localID * 2 + 100000);
    }
    void LoadObjectListThreaded(const int32_t*, int) override {}
    int LoadFileCompletely(const char*) override { return 1; }
    void ReserveLowInstanceIDs() override {}

    std::string lastPath;
};

class BuiltinResourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = GetPersistentManagerInterface();
        // The fake is installed before the manager is made and stays until the manager is deleted,
        // so the manager's calls reach it throughout.
        SetPersistentManagerInterface(&m_Files);
        m_Manager = new BuiltinResourceManager();
    }
    void TearDown() override
    {
        // Deletes objects that a test left under the table's IDs. The previous interface comes
        // back last, because m_Files dies with the fixture and must not stay installed.
        m_Manager->DestroyAllResources();
        delete m_Manager;
        SetPersistentManagerInterface(m_Previous);
    }
    FakeResourceFiles m_Files;
    IPersistentManager* m_Previous = nullptr;
    BuiltinResourceManager* m_Manager = nullptr;
};
} // namespace

TEST_F(BuiltinResourceTest, BeforeFillingOnlyEarlyNamesAreLookedUp)
{
    EXPECT_FALSE(m_Manager->IsComplete());
    // Both names give null while the table is unfilled, but a log line is expected only for the
    // second one, the sign of a lookup that was made and missed.
    EXPECT_EQ(nullptr, m_Manager->GetResource(48, "Internal-ErrorShader.shader"));
    LogCapture capture;
    capture.Expect("The resource Internal-Halo.shader could not be loaded from the resource file!");
    EXPECT_EQ(nullptr, m_Manager->GetResource(48, "Internal-Halo.shader"));
}

TEST_F(BuiltinResourceTest, TableIsSortedByNameThenClassAndMatchesExactly)
{
    m_Manager->InitializeResources();
    EXPECT_TRUE(m_Manager->IsComplete());
    EXPECT_EQ("Library/orvex default resources", m_Files.lastPath);
    const std::vector<BuiltinResourceManager::Entry>& entries = m_Manager->GetEntries();
    ASSERT_EQ(73u, entries.size());
    for (size_t i = 1; i < entries.size(); ++i)
    {
        const int order = std::strcmp(entries[i - 1].name, entries[i].name);
        // The order is strict, so no pair of name and class may occur twice. "Arial.ttf" has
        // entries for the classes 21, 28 and 128, which must stand in that order.
        EXPECT_TRUE(order < 0 || (order == 0 && entries[i - 1].classID < entries[i].classID))
            << entries[i].name;
    }
    struct Case
    {
        int classID;
        const char* name;
        // A value of -1 marks a pair that is not in the table and must give instance ID 0. The
        // pair 43 and "pyramid.fbx" has 10213 and must give 20426 + 100000 = 120426.
        int64_t localID;
    } cases[] = {{28, "Arial.ttf", 10103}, {128, "Arial.ttf", 10102}, {21, "Arial.ttf", 10100},
                 {48, "Arial.ttf", -1},    {28, "Soft.psd", 10001},   {27, "Soft.psd", -1},
                 {115, "GUISkin", 12001},  {43, "pyramid.fbx", 10213}};
    for (const Case& c : cases)
        EXPECT_EQ(c.localID < 0 ? 0 : static_cast<int32_t>(c.localID * 2 + 100000),
                  m_Manager->GetResourceInstanceID(c.classID, c.name))
            << c.classID << " " << c.name;
}

TEST_F(BuiltinResourceTest, MissOrWrongClassLogsAndGivesNull)
{
    m_Manager->InitializeResources();
    LogCapture capture;
    // The count of 2 covers both Arial.ttf failures below, the missing class 48 entry and the
    // class 28 entry whose object does not fit.
    capture.Expect("The resource Arial.ttf could not be loaded from the resource file!", 2);
    EXPECT_EQ(nullptr, m_Manager->GetResource(48, "Arial.ttf")); // no such entry
    // The entry exists but its object is of another class.
    AssetBundle* impostor = NewAssetBundle(m_Manager->GetResourceInstanceID(28, "Arial.ttf"));
    // The test does not free this object. Its ID belongs to a table entry, so DestroyAllResources
    // in TearDown deletes it.
    ASSERT_NE(nullptr, impostor);
    EXPECT_EQ(nullptr, m_Manager->GetResource(28, "Arial.ttf"));
    capture.Expect("The resource Soft.psd could not be loaded from the resource file!");
    EXPECT_EQ(nullptr, m_Manager->GetResource(27, "Soft.psd"));
}

TEST_F(BuiltinResourceTest, DestroyAllResourcesDeletesLiveObjectsAndEmptiesTheTable)
{
    m_Manager->InitializeResources();
    // Read while the table is full, since the name can no longer be turned into an ID once the
    // table is emptied.
    const int32_t id = m_Manager->GetResourceInstanceID(48, "Internal-ErrorShader.shader");
    ASSERT_NE(nullptr, NewAssetBundle(id));
    m_Manager->DestroyAllResources();
    EXPECT_EQ(nullptr, InstanceIDToObject(id, 0));
    EXPECT_TRUE(m_Manager->GetEntries().empty());
    // As before the table was filled: a later name is not looked up, quietly.
    EXPECT_FALSE(m_Manager->IsComplete());
    EXPECT_EQ(nullptr, m_Manager->GetResource(48, "Internal-ErrorShader.shader"));
}

TEST(EngineRuntimeCleanup, ASecondCleanupDeletesNothing)
{
    // Static storage lets the lambdas below use the counters without capturing them. The counters
    // keep their values between runs in one process, hence the explicit resets.
    static int s_ErrorShaderReleases = 0;
    static int s_ShaderStateReleases = 0;
    s_ErrorShaderReleases = 0;
    s_ShaderStateReleases = 0;
    // GetShaderRuntimeHooks gives access to the live hooks, so a copy is needed before the fields
    // are replaced.
    const ShaderRuntimeHooks previousHooks = GetShaderRuntimeHooks();
    GetShaderRuntimeHooks().releaseBuiltinErrorShader = [] { ++s_ErrorShaderReleases; };
    GetShaderRuntimeHooks().releaseDefaultShaderState = [] { ++s_ShaderStateReleases; };
    const bool wasInitialized = IsEngineRuntimeInitialized();
    FakeResourceFiles files;
    IPersistentManager* previousFiles = GetPersistentManagerInterface();
    SetPersistentManagerInterface(&files);
    BuiltinResourceManager& manager = GetBuiltinResourceManager();
    // The manager is shared by the whole process, so the test first empties whatever the table may
    // hold.
    manager.DestroyAllResources();

    manager.InitializeResources();
    const int32_t first = manager.GetResourceInstanceID(48, "Internal-ErrorShader.shader");
    ASSERT_NE(nullptr, NewAssetBundle(first));
    SetEngineRuntimeInitialized(true);
    // The flag is set, so this call does the full work: it deletes the object, runs each hook once
    // and clears the flag.
    CleanupEngineRuntime();
    EXPECT_EQ(nullptr, InstanceIDToObject(first, 0));
    EXPECT_FALSE(IsEngineRuntimeInitialized());

    // Resources made after the runtime went down are not the runtime's to delete.
    manager.InitializeResources();
    const int32_t second = manager.GetResourceInstanceID(48, "Internal-ErrorShader.shader");
    ASSERT_NE(nullptr, NewAssetBundle(second));
    CleanupEngineRuntime();
    // The flag was already false on the second call, so the object survives and both counters stay
    // at 1.
    EXPECT_NE(nullptr, InstanceIDToObject(second, 0));
    EXPECT_EQ(s_ErrorShaderReleases, 1);
    EXPECT_EQ(s_ShaderStateReleases, 1);

    // The surviving object is deleted here while the fake is still installed. The fake is a local
    // variable, so the interface must be switched back before the function returns.
    manager.DestroyAllResources();
    SetPersistentManagerInterface(previousFiles);
    SetEngineRuntimeInitialized(wasInitialized);
    GetShaderRuntimeHooks() = previousHooks;
}
