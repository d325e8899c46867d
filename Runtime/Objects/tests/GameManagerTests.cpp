/*
 * Tests the table of game managers and how it is filled from the global managers file. Fake
 * managers report whatever class ID a test gives them, and a fake persistent manager serves them
 * by path and local identifier. ManagersFile joins the two and cleans up, so the preload and load
 * functions can run without real files; they report an empty string on success and a message on
 * failure. A last test covers the module callbacks.
 */
#include <gtest/gtest.h>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/EditorExtension.h"
#include "Runtime/Objects/BaseClasses/GameManager.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Objects/tests/FakePersistentManager.h"

namespace
{
// A global manager that reports the class ID of one of the registered
// manager classes, so that slot checks can be exercised.
class FakeManager : public GlobalGameManager
{
public:
    FakeManager(MemoryLabel label, CreationMode mode) : GlobalGameManager(label, mode) {}
    int GetClassID() const override { return m_ClassID; }
    // Set by MakeManager after construction; loading compares it with the class ID expected for a
    // slot.
    int m_ClassID = GlobalGameManager::kClassID;
};

FakeManager* MakeManager(int classID)
{
    FakeManager* manager =
        static_cast<FakeManager*>(ProduceObjectOfClass<FakeManager>(kMemBaseObject, kCreationModeRegister));
    // Set before the instance ID is allocated, so the object has its final class ID by the time it
    // is registered.
    manager->m_ClassID = classID;
    return static_cast<FakeManager*>(AllocateInstanceID(manager));
}

// The table is global, so a manager left in it would be visible to the next test.
void ClearTable()
{
    for (int slot = 0; slot < kGameManagerSlotCount; ++slot)
        SetGameManagerInSlot(slot, nullptr);
}

// The global-managers file of a well-formed build, one object per preloaded slot.
struct ManagersFile
{
    FakePersistentManager persistentManager;
    std::vector<Object*> objects;

    void Add(int slot, int classID)
    {
        objects.push_back(MakeManager(classID));
        // Local identifiers in this file are the slot number plus one: slot 10 is stored under 11.
        persistentManager.AddFileObject("globalgamemanagers", slot + 1, objects.back());
    }
    // The destructor body runs before the members are destroyed, so the fake persistent manager is
    // still installed while the objects go away. It also frees objects a test added to the list
    // directly.
    ~ManagersFile()
    {
        for (Object* object : objects)
            DestroyAndFreeObject(object);
        ClearTable();
    }
};
} // namespace

TEST(GameManagerTable, ExpectedClassIDsComeFromTheSlotNames)
{
    const GameManagerTable& table = GetGameManagerTable();
    struct Case
    {
        int slot;
        int classID;
    };
    // A slot with -1 has no class to expect, and loading asks for no object for it.
    const Case cases[] = {
        {kPlayerSettingsSlot, 129},  {kTagManagerSlot, 78},      {kRuntimeInitializeOnLoadManagerSlot, 300},
        {kOrvexAdsSettingsSlot, -1}, {kRenderSettingsSlot, 104}, {kLightmapSettingsSlot, 157},
        {kNavMeshSettingsSlot, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(table.expectedClassIDs[c.slot], c.classID) << GetGameManagerSlotClassName(c.slot);
    EXPECT_FALSE(IsGameManagerInSlot(kNavMeshSettingsSlot));
    EXPECT_EQ(GetGameManagerPtrFromSlot(kNavMeshSettingsSlot), nullptr);
}

TEST(GameManager, DestroyingAManagerEmptiesEverySlotHoldingIt)
{
    FakeManager* manager = MakeManager(78);
    FakeManager* other = MakeManager(5);
    SetGameManagerInSlot(kTagManagerSlot, manager);
    // The same manager sits in two slots, so destroying it must search the whole table and not
    // stop at the first match.
    SetGameManagerInSlot(kAudioManagerSlot, manager);
    SetGameManagerInSlot(kTimeManagerSlot, other);
    EXPECT_STREQ(manager->GetName(), "TagManager");

    DestroyAndFreeObject(manager);
    EXPECT_FALSE(IsGameManagerInSlot(kTagManagerSlot));
    EXPECT_FALSE(IsGameManagerInSlot(kAudioManagerSlot));
    EXPECT_EQ(FindGameManagerInSlot(kTimeManagerSlot), other);

    // Was never placed in a slot; destroying it must not disturb the others.
    FakeManager* unplaced = MakeManager(98);
    DestroyAndFreeObject(unplaced);
    EXPECT_EQ(FindGameManagerInSlot(kTimeManagerSlot), other);
    DestroyAndFreeObject(other);
    EXPECT_FALSE(IsGameManagerInSlot(kTimeManagerSlot));
}

TEST(GameManagerTable, PreloadLoadsSixManagersInOrder)
{
    ManagersFile file;
    // Pairs of slot and class ID, added in the order in which preloading visits the slots. The
    // index into file.objects is therefore also the preload position: slot 10 is objects[2] and
    // slot 19 is objects[5].
    for (auto [slot, classID] : {std::pair{0, 129}, {1, 13}, {10, 141}, {6, 30}, {11, 47}, {19, 300}})
        file.Add(slot, classID);

    EXPECT_EQ(PreloadGlobalGameManagers("globalgamemanagers"), "");
    std::vector<int64_t> order;
    for (const auto& request : file.persistentManager.requestedLocalIDs)
        order.push_back(request.second);
    // AddFileObject asked first, once per object; preload asks again in its own order.
    const std::vector<int64_t> preloadOrder(order.begin() + 6, order.end());
    // Slots 0, 1, 10, 6, 11 and 19, each plus one.
    EXPECT_EQ(preloadOrder, (std::vector<int64_t>{1, 2, 11, 7, 12, 20}));
    EXPECT_EQ(GetGameManagerPtrFromSlot(kBuildSettingsSlot), file.objects[2]);
    EXPECT_EQ(GetGameManagerPtrFromSlot(kRuntimeInitializeOnLoadManagerSlot), file.objects[5]);
}

TEST(GameManagerTable, PreloadFailsOnAMissingOrMistypedManager)
{
    struct Case
    {
        int buildSettingsClassID; // 0: missing
        const char* message;
    };
    // Slot 10 expects class 141. An object of class 78 there fails exactly like an absent one. In
    // the message #10 is the slot and i=2 its position in the preload order, after slots 0 and 1.
    const Case cases[] = {{78, "Could..... not preload global game manager #10   i=2"},
                          {0, "Could..... not preload global game manager #10   i=2"}};
    for (const Case& c : cases)
    {
        ManagersFile file;
        file.Add(0, 129);
        file.Add(1, 13);
        if (c.buildSettingsClassID != 0)
            file.Add(10, c.buildSettingsClassID);
        EXPECT_EQ(PreloadGlobalGameManagers("globalgamemanagers"), c.message);
    }
    // Declared after the loop, when the last file of the loop is gone; an overlapping one would
    // reset the interface on its way out.
    ManagersFile empty;
    EXPECT_EQ(PreloadGlobalGameManagers("globalgamemanagers"),
              "Could..... not preload global game manager #0   i=0");
}

TEST(GameManagerTable, LoadSkipsAbsentClassesAndPerSceneSlots)
{
    ManagersFile file;
    file.Add(2, 78);
    // Drops the request made by Add, so that the loop below sees just what loading asked for.
    file.persistentManager.requestedLocalIDs.clear();

    // The slots are filled before PreloadData is looked for, so the tag manager is in place
    // although the load as a whole fails.
    EXPECT_EQ(LoadGlobalGameManagers("globalgamemanagers", "globalgamemanagers.assets", 0xFFFFFFFFu),
              "PreloadData is missing. It should always be there.");
    EXPECT_EQ(GetGameManagerPtrFromSlot(kTagManagerSlot), file.objects[0]);
    for (const auto& request : file.persistentManager.requestedLocalIDs)
    {
        // In the other file a local identifier is not a slot number plus one, so those requests
        // are passed over.
        if (request.first != "globalgamemanagers")
            continue;
        const int slot = static_cast<int>(request.second) - 1;
        EXPECT_NE(GetGameManagerTable().expectedClassIDs[slot], -1) << slot;
        EXPECT_LT(slot, kGlobalGameManagerSlotCount);
    }
    // Loading stopped at the missing PreloadData, before it would have read the assets file.
    EXPECT_TRUE(file.persistentManager.completeLoads.empty());
}

namespace
{
// Reports the class ID under which loading accepts an object as PreloadData.
class FakePreloadData : public EditorExtension
{
public:
    FakePreloadData(MemoryLabel label, CreationMode mode) : EditorExtension(label, mode) {}
    int GetClassID() const override { return 150; }
};
} // namespace

TEST(GameManagerTable, LoadNeedsPreloadDataAndTheAssetsFile)
{
    struct Case
    {
        bool preloadData;
        int loadFileResult;
        const char* message;
    };
    // The first case puts an object of another class where PreloadData belongs, which gives the
    // same message as no object at all. The second passes that check and fails because reading the
    // assets file returns a nonzero result.
    const Case cases[] = {{false, 0, "PreloadData is missing. It should always be there."},
                          {true, 3, "PlayerInitEngineGraphics: Loading game manager assets failed"},
                          {true, 0, ""}};
    for (const Case& c : cases)
    {
        ManagersFile file;
        file.objects.push_back(c.preloadData ? AllocateInstanceID(ProduceObjectOfClass<FakePreloadData>(
                                                   kMemBaseObject, kCreationModeRegister))
                                             : ProduceObject(EditorExtension::kClassID, 0, kMemBaseObject,
                                                             kCreationModeRegister));
        file.persistentManager.AddFileObject("globalgamemanagers.assets", 1, file.objects.back());
        file.persistentManager.loadFileResult = c.loadFileResult;
        EXPECT_EQ(LoadGlobalGameManagers("globalgamemanagers", "globalgamemanagers.assets", 0), c.message);
        if (*c.message == '\0')
        {
            // After a successful load the low IDs are reserved on both sides: the runtime counter
            // is at -10000 or below, and the next file ID has moved from its low start to at least
            // 10000.
            EXPECT_LE(GetRuntimeInstanceIDCounter(), -10000);
            EXPECT_GE(file.persistentManager.nextFileInstanceID, 10000);
            EXPECT_EQ(file.persistentManager.completeLoads,
                      std::vector<std::string>{"globalgamemanagers.assets"});
        }
    }
}

TEST(ModuleCallbacks, InitializeRunsTheOnceStepOnlyOnce)
{
    // Static so that the lambdas can use them without a capture. They keep their values between
    // runs of the test, hence the reset.
    static int initializeCalls, onceCalls;
    initializeCalls = onceCalls = 0;
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    // The once step has already been done before this test, so the count expected for it below is
    // 0, while the initialize callback runs in both rounds.
    ASSERT_TRUE(callbacks.done);
    ModuleCallback initialize = [] { ++initializeCalls; };
    ModuleOnceCallback once = [](ModuleCallbacks&) { ++onceCalls; };
    callbacks.initialize.Register(initialize);
    callbacks.once.Register(once);
    RunModuleInitializeCallbacks(callbacks);
    RunModuleInitializeCallbacks(callbacks);
    // Taken out again so that later runs of the callbacks do not call into this test.
    callbacks.initialize.Unregister(initialize);
    callbacks.once.Unregister(once);
    EXPECT_EQ(initializeCalls, 2);
    EXPECT_EQ(onceCalls, 0);
}
