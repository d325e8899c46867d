/*
 * Tests the life of engine objects: how they get instance IDs, enter the global ID map, are found
 * by pointer or class, notify listeners and are destroyed. Most tests produce EditorExtension
 * objects, act on them and destroy them again, because the map is shared by the whole process and
 * leftovers would show up in later tests. Fakes take the place of the scripting bridge and the
 * persistent manager and record the calls made to them. The remaining tests stress the map with
 * threads and with callbacks that change it during a walk, and check color conversion.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/EditorExtension.h"
#include "Runtime/Objects/BaseClasses/GameManager.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Objects/tests/FakePersistentManager.h"
#include "Testing/LogCapture.h"

namespace
{
// CleanupBeforeDestroy takes no argument that could carry a journal, so it is reached through this
// pointer. It is null unless a test is recording, and the test must reset it before its own vector
// goes away.
std::vector<std::string>* s_Journal = nullptr;

// Reports its ID from the cleanup hook, which also shows that the ID is still readable at that
// stage of destruction.
class JournalObject : public EditorExtension
{
public:
    JournalObject(MemoryLabel label, CreationMode mode) : EditorExtension(label, mode) {}
    void CleanupBeforeDestroy() override
    {
        if (s_Journal != nullptr)
            s_Journal->push_back("cleanup id=" + std::to_string(GetInstanceID()));
    }
};

JournalObject* MakeJournalObject()
{
    // An object produced by type still needs AllocateInstanceID to get its ID. The downcast is
    // valid because the object was created as a JournalObject just here.
    return static_cast<JournalObject*>(
        AllocateInstanceID(ProduceObjectOfClass<JournalObject>(kMemBaseObject, kCreationModeRegister)));
}

// Plays the scripting-side object: the bridge casts a ScriptingObjectPtr back to this type and
// writes the two fields.
struct FakeTwin
{
    int32_t instanceID = 0;
    Object* cachedPtr = nullptr;
};

// Installs itself on construction and uninstalls on destruction, so the bridge is in place just
// for the scope that declares it. An object with a twin has to be destroyed within that scope.
class FakeScriptingBridge : public IScriptingObjectBridge
{
public:
    FakeScriptingBridge() { SetScriptingObjectBridge(this); }
    ~FakeScriptingBridge() override { SetScriptingObjectBridge(nullptr); }
    // Counts before returning, so the first handle is 1 and 0 is not given out.
    uint32_t GCHandleNewPinned(ScriptingObjectPtr) override { return ++handles; }
    void GCHandleFree(uint32_t handle) override { freed.push_back(handle); }
    void SetInstanceID(ScriptingObjectPtr object, int32_t id) override { Twin(object)->instanceID = id; }
    void SetCachedPtr(ScriptingObjectPtr object, Object* native) override
    {
        Twin(object)->cachedPtr = native;
    }
    static FakeTwin* Twin(ScriptingObjectPtr object) { return reinterpret_cast<FakeTwin*>(object); }
    uint32_t handles = 0;
    std::vector<uint32_t> freed;
};
} // namespace

TEST(Object, RuntimeInstanceIDsCountDownByTwo)
{
    Object* first = ProduceObject(EditorExtension::kClassID, 0, kMemBaseObject, kCreationModeRegister);
    Object* second = ProduceObject(EditorExtension::kClassID, 0, kMemBaseObject, kCreationModeRegister);
    ASSERT_NE(first, nullptr);
    // Runtime IDs are negative, even and handed out downwards: if the first object gets -100, the
    // second gets -102. The counter holds the last ID given, not the next one.
    EXPECT_LT(first->GetInstanceID(), -10);
    EXPECT_EQ(first->GetInstanceID() % 2, 0);
    EXPECT_EQ(second->GetInstanceID(), first->GetInstanceID() - 2);
    EXPECT_EQ(GetRuntimeInstanceIDCounter(), second->GetInstanceID());
    EXPECT_EQ(GetInstanceIDMap()->Find(second->GetInstanceID()), second);
    DestroyAndFreeObject(first);
    DestroyAndFreeObject(second);
}

TEST(Object, ProducedObjectCarriesLabelAndClassBits)
{
    Object* object = ProduceObject(EditorExtension::kClassID, 0, kMemBaseObject, kCreationModeRegister);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetMemoryLabel(), kMemBaseObject);
    EXPECT_EQ(object->GetCachedClassID(), EditorExtension::kClassID);
    // The bits from 21 upwards hold the class number, 18 for this class, and the flags sit below
    // them.
    EXPECT_EQ(object->GetFlagsWord() >> 21, 18u);
    EXPECT_STREQ(GetObjectClassName(object), "EditorExtension");
    EXPECT_FALSE(object->IsPersistent());
    DestroyAndFreeObject(object);
}

TEST(Object, SetHideFlagsKeepsOnlySixBitsAndLeavesOtherBits)
{
    Object* object = ProduceObject(EditorExtension::kClassID, 0, kMemBaseObject, kCreationModeRegister);
    const uint32_t before = object->GetFlagsWord();
    // 0x7f has seven bits set; the seventh, 0x40, must be dropped and not spill into the
    // neighbouring flags, which leaves 0x3f.
    object->SetHideFlags(0x7f);
    EXPECT_EQ(object->GetHideFlags(), 0x3f);
    EXPECT_EQ(object->GetFlagsWord() & ~kObjectHideFlagsMask, before & ~kObjectHideFlagsMask);
    object->SetHideFlags(0);
    // The whole word can be compared because a newly produced object has no hide flags set.
    EXPECT_EQ(object->GetFlagsWord(), before);
    DestroyAndFreeObject(object);
}

TEST(Object, DeletionSendsDestroyEventBeforeCleanupAndDetachesTwin)
{
    std::vector<std::string> journal;
    s_Journal = &journal;
    FakeScriptingBridge bridge;
    FakeTwin twin;
    JournalObject* object = MakeJournalObject();
    const int32_t id = object->GetInstanceID();
    // Both fields are filled in as for a live pair, so the checks at the end can tell a field that
    // was cleared from one that was never set.
    twin.instanceID = id;
    twin.cachedPtr = object;
    object->SetCachedScriptingObject(reinterpret_cast<ScriptingObjectPtr>(&twin));
    auto record = [](void* userData, Object* sender, int kind)
    {
        static_cast<std::vector<std::string>*>(userData)->push_back(
            "event " + std::to_string(kind) + " id=" + std::to_string(sender->GetInstanceID()));
    };
    // The callback and the cleanup hook write to the same vector, which makes their order visible.
    object->AddEventCallback(record, &journal);

    DestroyAndFreeObject(object);
    s_Journal = nullptr;

    const std::vector<std::string> expected = {"event 2 id=" + std::to_string(id),
                                               "cleanup id=" + std::to_string(id)};
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(twin.instanceID, id); // a dead handle keeps naming its object
    EXPECT_EQ(twin.cachedPtr, nullptr);
    // Handle 1 is the first the bridge gave out, so the object's one handle was freed exactly
    // once.
    EXPECT_EQ(bridge.freed, std::vector<uint32_t>{1});
    EXPECT_EQ(GetInstanceIDMap()->Find(id), nullptr);
}

TEST(Object, CallbackRemovingItsOwnEntryDoesNotStopTheWalk)
{
    Object* object = ProduceObject(EditorExtension::kClassID, 0, kMemBaseObject, kCreationModeRegister);
    static int calls;
    calls = 0;
    // A lambda without captures cannot name itself, so it receives the address of a variable
    // holding its own function pointer as user data. Removal needs both function and user data to
    // match the entry.
    auto removeSelf = [](void* userData, Object* sender, int)
    {
        ++calls;
        sender->RemoveEventCallback(*static_cast<ObjectEventCallback**>(userData), userData);
    };
    auto count = [](void*, Object*, int) { ++calls; };
    static ObjectEventCallback* removeSelfFn;
    removeSelfFn = removeSelf;
    // Entries go to the front, so removeSelf, added last, is called first. The total of 2 shows
    // that the walk still reached count after the running entry was removed.
    object->AddEventCallback(count, nullptr);
    object->AddEventCallback(removeSelf, &removeSelfFn);
    object->InvokeEventCallbacks(kObjectEventBecameVisible);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(object->HasEventCallback(removeSelf, &removeSelfFn));
    EXPECT_TRUE(object->HasEventCallback(count, nullptr));
    DestroyAndFreeObject(object);
}

TEST(PPtr, DereferenceAsksThePersistentManagerOnlyForFileIDs)
{
    FakePersistentManager persistentManager;
    Object* fileObject = ProduceObject(EditorExtension::kClassID, 0, kMemBaseObject, kCreationModeRegister);
    // The object's own ID is a negative runtime one, so 5000 is not in the map and can be resolved
    // through the manager alone.
    persistentManager.objects[5000] = fileObject;

    // Neither zero nor an unknown runtime ID may cause a load: no file could supply them.
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>(0)), nullptr);
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>(-424242)), nullptr);
    EXPECT_TRUE(persistentManager.loadRequests.empty());
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>(5000)), fileObject);
    EXPECT_EQ(persistentManager.loadRequests, std::vector<int32_t>{5000});
    // This pointer carries the object's runtime ID, which the map resolves, so the number of load
    // requests stays at 1.
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>(fileObject)), fileObject);
    EXPECT_EQ(persistentManager.loadRequests.size(), 1u);
    DestroyAndFreeObject(fileObject);
}

TEST(Object, PersistentObjectIsUnboundFromItsFileWhenDestroyed)
{
    FakePersistentManager persistentManager;
    Object* object = ProduceObject(EditorExtension::kClassID, 0, kMemBaseObject, kCreationModeRegister);
    const int32_t id = object->GetInstanceID();
    object->SetIsPersistent(true);
    DestroyAndFreeObject(object);
    // The second value separates the two ways out: 1 when the object is destroyed, 0 when it is
    // merely unloaded.
    EXPECT_EQ(persistentManager.unbinds, (std::vector<std::pair<int32_t, int>>{{id, 1}}));

    Object* unloaded = ProduceObject(EditorExtension::kClassID, 0, kMemBaseObject, kCreationModeRegister);
    // Read beforehand, since the unload frees the object. This one was never marked persistent,
    // yet the unload still unbinds it.
    const int32_t unloadedID = unloaded->GetInstanceID();
    UnloadObjectByInstanceID(unloadedID);
    EXPECT_EQ(persistentManager.unbinds.back(), std::make_pair(unloadedID, 0));
    EXPECT_EQ(GetInstanceIDMap()->Find(unloadedID), nullptr);
}

TEST(Object, FindObjectIDsOfClassIDSortsRuntimeIDsBeforeFileIDs)
{
    Object* fileObject = ProduceObject(EditorExtension::kClassID, 777, kMemBaseObject, kCreationModeRegister);
    Object* runtimeA = ProduceObject(EditorExtension::kClassID, 0, kMemBaseObject, kCreationModeRegister);
    Object* runtimeB = ProduceObject(EditorExtension::kClassID, 0, kMemBaseObject, kCreationModeRegister);
    ASSERT_EQ(fileObject->GetInstanceID(), 777);

    dynamic_array<int32_t> ids(kMemTempAlloc);
    FindObjectIDsOfClassID(EditorExtension::kClassID, ids, true);
    const std::vector<int32_t> found(ids.begin(), ids.end());
    // Ascending order puts the negative IDs first, and the newer runtime object before the older
    // one because IDs count down: for example -102, -100, 777. The exact comparison also requires
    // that no other object of this class is alive.
    const std::vector<int32_t> expected = {runtimeB->GetInstanceID(), runtimeA->GetInstanceID(), 777};
    EXPECT_EQ(found, expected);

    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfClassID(GameManager::kClassID, objects, false);
    EXPECT_TRUE(objects.empty());

    for (Object* object : {fileObject, runtimeA, runtimeB})
        DestroyAndFreeObject(object);
}

TEST(Object, ProduceObjectWithGivenIDHonoursTheCreationMode)
{
    // In this mode the object gets its ID and class but no map entry, so lookups miss it until
    // RegisterObjectLocked is called.
    Object* produced =
        ProduceObject(EditorExtension::kClassID, 9001, kMemBaseObject, kCreationModeProduceOnly);
    ASSERT_NE(produced, nullptr);
    EXPECT_EQ(produced->GetInstanceID(), 9001);
    EXPECT_EQ(produced->GetCachedClassID(), EditorExtension::kClassID);
    EXPECT_EQ(GetInstanceIDMap()->Find(9001), nullptr);
    RegisterObjectLocked(produced);
    EXPECT_EQ(GetInstanceIDMap()->Find(9001), produced);

    // A second registration of the same ID keeps the first object.
    Object* duplicate = ProduceObject(EditorExtension::kClassID, 9001, kMemBaseObject, kCreationModeRegister);
    EXPECT_EQ(GetInstanceIDMap()->Find(9001), produced);
    // The map entry for 9001 belongs to the first object, so the duplicate is just destructed and
    // freed, while the registered one goes through the full destroy.
    DestructAndFreeObject(duplicate);
    DestroyAndFreeObject(produced);
}

// What a caller keeps a resolved pointer against: every change moves the
// count, a lookup does not, and a map made later starts past an older one.
TEST(InstanceIDMap, ChangeCountMovesWithEveryChangeAndAcrossMaps)
{
    // Supplies a distinct non-null address; the map stores the pointer and nothing here reads
    // through it.
    int stand;
    Object* object = reinterpret_cast<Object*>(&stand);
    uint64_t reached = 0;
    {
        InstanceIDMap map;
        LockInstanceIDMap();
        struct Step
        {
            const char* name;
            std::function<void()> run;
            bool changes;
        };
        const int32_t id = 4242;
        // The steps build on each other: find needs the insert, and erase must still move the
        // count after ClearEntries was called for the same ID.
        const Step steps[] = {
            {"insert", [&] { map.Insert(id, object); }, true},
            {"find", [&] { EXPECT_EQ(map.Find(id), object); }, false},
            {"clear entries", [&] { map.ClearEntries(&id, 1); }, true},
            {"erase", [&] { map.Erase(id); }, true},
        };
        for (const Step& step : steps)
        {
            const uint64_t before = map.GetChangeCount();
            step.run();
            // Tests both directions: a change that leaves the count alone fails, and so does a
            // lookup that moves it.
            EXPECT_EQ(step.changes, map.GetChangeCount() != before) << step.name;
        }
        UnlockInstanceIDMap();
        // Kept past the end of the first map, so the new map can be compared with it. Without the
        // higher start, a pointer remembered from the old map could look current in the new one.
        reached = map.GetChangeCount();
    }
    InstanceIDMap next;
    EXPECT_GT(next.GetChangeCount(), reached);
}

TEST(Object, ConvertColorToRGBA32ClampsAndRounds)
{
    struct Case
    {
        float in;
        uint8_t out;
    };
    // 0.5 scales to 127.5 and rounds up to 128, and 0.2 gives 51. Values outside 0 to 1 are
    // clamped first. NaN fails every ordered comparison, so whether it ends at 0 depends on how
    // the clamp is written.
    const Case cases[] = {{0.0f, 0}, {1.0f, 255}, {-3.0f, 0}, {7.0f, 255}, {0.5f, 128}, {0.2f, 51}, {NAN, 0}};
    for (const Case& c : cases)
    {
        ColorRGBA32 color = ConvertColorToRGBA32(c.in, c.in, c.in, c.in);
        EXPECT_EQ(color.r, c.out) << c.in;
        EXPECT_EQ(color.a, c.out) << c.in;
    }
}

// Readers on other threads dereference while the main thread creates and
// deletes enough objects to make the map grow and shrink under them.
TEST(InstanceIDMap, ConcurrentReadersSurviveRehashes)
{
    Object* anchor = ProduceObject(EditorExtension::kClassID, 0, kMemBaseObject, kCreationModeRegister);
    const int32_t anchorID = anchor->GetInstanceID();
    std::atomic<bool> stop{false};
    // Readers only count their failures; the total is checked once on the main thread after they
    // have been joined.
    std::atomic<int> misses{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 8; ++t)
    {
        readers.emplace_back(
            [&]
            {
                while (!stop.load())
                {
                    if (static_cast<Object*>(PPtr<Object>(anchorID)) != anchor)
                        misses.fetch_add(1);
                }
            });
    }
    const size_t bucketsBefore = GetInstanceIDMap()->bucket_count();
    size_t largestBuckets = bucketsBefore;
    std::vector<Object*> churn;
    for (int round = 0; round < 2; ++round)
    {
        // 70000 live objects push the map past its current bucket count, and deleting them lets it
        // shrink. The second round repeats both while the readers keep going.
        for (int i = 0; i < 70000; ++i)
            churn.push_back(
                ProduceObject(EditorExtension::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        // Sampled at the peak, before the deletions. Without the growth check the test could pass
        // with no rehash at all.
        largestBuckets = std::max(largestBuckets, GetInstanceIDMap()->bucket_count());
        for (Object* object : churn)
            DestroyAndFreeObject(object);
        churn.clear();
    }
    // The readers loop until they see this flag, so it has to be set before the joins. The anchor
    // is destroyed after them, as they dereference it up to the end.
    stop.store(true);
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_GT(largestBuckets, bucketsBefore);
    EXPECT_EQ(misses.load(), 0);
    DestroyAndFreeObject(anchor);
}

// A callback may remove any entry of the list, not just its own: the walk
// neither touches a removed entry nor skips one that is still listed.
TEST(Object, CallbackRemovingOtherEntriesLeavesTheWalkSafe)
{
    struct Recorder
    {
        Object* object = nullptr;
        std::vector<int>* calls = nullptr;
        int tag = 0;
        // The entry this one removes when it is called, or null to remove nothing.
        Recorder* removes = nullptr;
    };
    // A static can be used inside a lambda without capturing it, so the callback can name its own
    // function pointer when it removes an entry.
    static ObjectEventCallback* record;
    record = [](void* userData, Object* sender, int)
    {
        Recorder* self = static_cast<Recorder*>(userData);
        self->calls->push_back(self->tag);
        if (self->removes != nullptr)
            sender->RemoveEventCallback(record, self->removes);
    };
    // The list runs front to back: entries are put at the front, so the last added is called first.
    const struct
    {
        const char* name;
        int removerTag;
        int removedTag;
        // Tags in the order they are called. Undisturbed that is 3, 2, 1; when 3 removes 2, the
        // walk must give {3, 1}. Removing an entry that has already been called, or the one
        // running, changes nothing in this walk.
        std::vector<int> expected;
    } cases[] = {
        {"the next entry", 3, 2, {3, 1}},
        {"an entry further on", 3, 1, {3, 2}},
        {"an entry already called", 1, 3, {3, 2, 1}},
        {"its own entry", 2, 2, {3, 2, 1}},
    };
    for (const auto& c : cases)
    {
        Object* object = ProduceObject(EditorExtension::kClassID, 0, kMemBaseObject, kCreationModeRegister);
        std::vector<int> calls;
        Recorder recorders[3];
        for (int i = 0; i < 3; ++i)
            recorders[i] = Recorder{object, &calls, i + 1, nullptr};
        // Tags start at 1 and the array at 0, hence the subtraction.
        recorders[c.removerTag - 1].removes = &recorders[c.removedTag - 1];
        // All entries share one function and differ by user data alone, so the address of the
        // recorder is what identifies an entry. Adding tags 1, 2, 3 makes 3 the first to be
        // called.
        for (Recorder& recorder : recorders)
            object->AddEventCallback(record, &recorder);
        object->InvokeEventCallbacks(kObjectEventBecameVisible);
        EXPECT_EQ(calls, c.expected) << c.name;
        EXPECT_FALSE(object->HasEventCallback(record, &recorders[c.removedTag - 1])) << c.name;
        DestroyAndFreeObject(object);
    }
}

// A walk over the map may call back into code that takes the map mutex while
// another thread waits to change the map, or that changes the map itself.
TEST(InstanceIDMap, ForEachCallbackMayLockTheMapWhileAWriterWaits)
{
    // Makes sure the map has at least one entry, otherwise the callback would not run and nothing
    // would be tested.
    Object* first = ProduceObject(EditorExtension::kClassID, 0, kMemBaseObject, kCreationModeRegister);
    std::atomic<bool> writerHoldsMutex{false};
    std::atomic<bool> writerDone{false};
    std::atomic<bool> walkDone{false};
    std::thread walker(
        [&]
        {
            bool once = false;
            GetInstanceIDMap()->ForEach(
                [&](int32_t, Object*)
                {
                    // One writer is enough; the remaining entries of the walk pass straight
                    // through.
                    if (once)
                        return;
                    once = true;
                    std::thread writer(
                        [&]
                        {
                            LockInstanceIDMap();
                            writerHoldsMutex.store(true);
                            Object* added = ProduceObject(EditorExtension::kClassID, 0, kMemBaseObject,
                                                          kCreationModeRegister);
                            UnlockInstanceIDMap();
                            DestroyAndFreeObject(added);
                            writerDone.store(true);
                        });
                    // Waits until the writer really holds the mutex, so that the lock below has to
                    // contend with it.
                    while (!writerHoldsMutex.load())
                        std::this_thread::yield();
                    // Gives the writer time to reach its change to the map. If the walk kept the
                    // map closed to changes, the writer would be stuck there with the mutex held
                    // and the lock below would never succeed.
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    LockInstanceIDMap();
                    UnlockInstanceIDMap();
                    writer.join();
                });
            walkDone.store(true);
        });
    // The main thread polls with a time limit, as joining a deadlocked walker would hang the whole
    // test run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!walkDone.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!walkDone.load())
    {
        // The walker and the writer wait on each other for ever: nothing to join.
        ADD_FAILURE() << "walk over the map deadlocked against a waiting writer";
        // _Exit does not flush the streams, so the failure text has to be written out first. A
        // normal return would not work either: destroying a std::thread that is still joinable
        // terminates the program.
        fflush(stdout);
        std::_Exit(1);
    }
    walker.join();
    // The writer is joined inside the callback, so it must have finished by the time the walk has.
    EXPECT_TRUE(writerDone.load());
    DestroyAndFreeObject(first);
}

TEST(InstanceIDMap, ForEachCallbackMayChangeTheMapOnItsOwnThread)
{
    std::vector<Object*> objects;
    for (int i = 0; i < 64; ++i)
        objects.push_back(ProduceObject(EditorExtension::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    std::vector<Object*> added;
    std::vector<int32_t> deleted;
    std::vector<int32_t> seenAfterChange;
    bool changed = false;
    GetInstanceIDMap()->ForEach(
        [&](int32_t id, Object* object)
        {
            // Only the first call changes the map; later calls just record what the walk still
            // hands out.
            if (changed)
            {
                seenAfterChange.push_back(id);
                // Reads the object itself, so a stale pointer from before the growth would show up
                // here as well as in the ID list.
                EXPECT_EQ(object->GetInstanceID(), id);
                return;
            }
            changed = true;
            // Deletes every object of this test but the one at hand, and adds
            // enough new ones to make the map grow.
            for (Object*& other : objects)
            {
                // The object at hand is spared because the walk is currently on it. If that entry
                // is not one of this test's objects, all 64 are deleted.
                if (other != object)
                {
                    // Noted before the destroy, after which the object can no longer be asked.
                    deleted.push_back(other->GetInstanceID());
                    DestroyAndFreeObject(other);
                    other = nullptr;
                }
            }
            // Whether the walk goes on to visit these new objects is left open; nothing below
            // depends on it.
            for (int i = 0; i < 70000; ++i)
                added.push_back(
                    ProduceObject(EditorExtension::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        });
    // Guards against a walk that never called back, which would leave both lists empty and let the
    // loop below pass without checking anything.
    EXPECT_TRUE(changed);
    // Objects deleted during the walk are not handed to the callback afterwards.
    for (int32_t id : deleted)
        EXPECT_EQ(std::count(seenAfterChange.begin(), seenAfterChange.end(), id), 0) << id;
    for (Object* object : objects)
        DestroyAndFreeObject(object);
    for (Object* object : added)
        DestroyAndFreeObject(object);
}
