/*
 * Drives the per-frame behaviour managers with a recording component and compares the journal of
 * calls with the expected order. Attaching, enabling, disabling or destroying a component changes
 * its membership in the managers' lists, and running a manager makes its members write "label
 * what" entries into the journal owned by the fixture. A per-behaviour hook lets a test change the
 * lists in the middle of a pass. The tests cover ordering, activation, such changes during a pass,
 * unlinking when a manager dies, and memory held during the calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/BaseClasses/BehaviourManager.h"
#include "Runtime/Objects/tests/SceneTestUtilities.h"

namespace
{
// A behaviour that joins the update, fixed-update and late-update managers
// under its execution order and writes each call into a shared journal.
class RecordingBehaviour : public Behaviour
{
public:
    // One list node per manager, each bound to this behaviour, lets it be a member of all three
    // managers at the same time.
    RecordingBehaviour(MemoryLabel label, CreationMode mode)
        : Behaviour(label, mode), m_UpdateNode(this), m_FixedNode(this), m_LateNode(this)
    {
    }

    void Update() override { Record("update"); }
    void FixedUpdate() override { Record("fixed"); }
    void LateUpdate() override { Record("late"); }

    std::string label;
    int executionOrder = 0;
    std::vector<std::string>* journal = nullptr;
    // Runs after the journal entry is written, so a hook that changes the lists cannot suppress
    // the entry of the behaviour that triggered it.
    std::function<void(RecordingBehaviour&)> onCall;

    // The journal is kept by address and has to outlive the behaviour's calls. Label, journal and
    // order are set before attaching because attaching to an active game object already registers
    // the behaviour, and AddToManager reads executionOrder at that moment. Changing the order
    // later has no effect until the behaviour is added again.
    static RecordingBehaviour& AddTo(GameObject& gameObject, const char* label,
                                     std::vector<std::string>& journal, int executionOrder = 0)
    {
        RecordingBehaviour* behaviour = static_cast<RecordingBehaviour*>(AllocateInstanceID(
            ProduceObjectOfClass<RecordingBehaviour>(kMemBaseObject, kCreationModeRegister)));
        behaviour->label = label;
        behaviour->journal = &journal;
        behaviour->executionOrder = executionOrder;
        gameObject.AttachComponent(*behaviour);
        return *behaviour;
    }

protected:
    void AddToManager() override
    {
        GetBehaviourManager().AddBehaviour(m_UpdateNode, executionOrder);
        GetFixedBehaviourManager().AddBehaviour(m_FixedNode, executionOrder);
        GetLateBehaviourManager().AddBehaviour(m_LateNode, executionOrder);
    }
    // All three nodes are unlinked together, mirroring AddToManager, so no manager can still reach
    // a behaviour that has been disabled or destroyed.
    void RemoveFromManager() override
    {
        m_UpdateNode.RemoveFromList();
        m_FixedNode.RemoveFromList();
        m_LateNode.RemoveFromList();
    }

private:
    void Record(const char* what)
    {
        journal->push_back(label + " " + what);
        if (onCall)
            onCall(*this);
    }

    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedNode;
    BehaviourListNode m_LateNode;
};

class BehaviourManagerTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // Destroys whatever is still listed. A test that destroys one of these game objects itself
        // must also erase it from the vector, or it would be destroyed twice.
        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectImmediate(gameObject, 0);
    }

    GameObject& NewGameObject(bool active = true)
    {
        m_GameObjects.push_back(MakeGameObject("behaviours", nullptr, active));
        return *m_GameObjects.back();
    }

    // Clears the journal first, so the returned copy holds the calls of this one pass. The vector
    // itself is reused because the behaviours hold its address.
    std::vector<std::string> Pass(BaseBehaviourManager& manager)
    {
        m_Journal.clear();
        manager.Update();
        return m_Journal;
    }

    std::vector<std::string> m_Journal;
    std::vector<GameObject*> m_GameObjects;
};
} // namespace

TEST_F(BehaviourManagerTest, QueuesRunInExecutionOrderAndEachQueueInRegistrationOrder)
{
    GameObject& gameObject = NewGameObject();
    RecordingBehaviour::AddTo(gameObject, "b50", m_Journal, 50);
    RecordingBehaviour::AddTo(gameObject, "a0", m_Journal, 0);
    RecordingBehaviour::AddTo(gameObject, "c-100", m_Journal, -100);
    RecordingBehaviour::AddTo(gameObject, "d0", m_Journal, 0);

    // Registered as 50, 0, -100, 0, the queues run as -100, 0, 50. Inside queue 0, a0 comes before
    // d0 because it was added first.
    const std::vector<std::string> expected = {"c-100 update", "a0 update", "d0 update", "b50 update"};
    EXPECT_EQ(expected, Pass(GetBehaviourManager()));
    EXPECT_EQ(expected, Pass(GetBehaviourManager())) << "the order holds from pass to pass";
    EXPECT_EQ((std::vector<std::string>{"c-100 late", "a0 late", "d0 late", "b50 late"}),
              Pass(GetLateBehaviourManager()));
    EXPECT_EQ((std::vector<std::string>{"c-100 fixed", "a0 fixed", "d0 fixed", "b50 fixed"}),
              Pass(GetFixedBehaviourManager()));
    // The behaviours never join this manager, so its pass leaves the journal empty.
    EXPECT_TRUE(Pass(GetUpdateManager()).empty());
}

TEST_F(BehaviourManagerTest, EnablingFollowsTheGameObjectsActivation)
{
    GameObject& gameObject = NewGameObject(false);
    RecordingBehaviour& behaviour = RecordingBehaviour::AddTo(gameObject, "b", m_Journal);
    EXPECT_FALSE(behaviour.IsAddedToManager());

    // Toggling the flag on an inactive game object ends with the behaviour enabled but
    // unregistered. Registration needs both the enabled flag and an active game object.
    behaviour.SetEnabled(false);
    behaviour.SetEnabled(true);
    EXPECT_TRUE(behaviour.GetEnabled());
    EXPECT_FALSE(behaviour.IsAddedToManager()) << "an inactive game object keeps it out";
    EXPECT_TRUE(Pass(GetBehaviourManager()).empty());

    gameObject.Activate();
    EXPECT_TRUE(behaviour.IsAddedToManager());
    EXPECT_EQ(std::vector<std::string>{"b update"}, Pass(GetBehaviourManager()));

    behaviour.SetEnabled(false);
    EXPECT_FALSE(behaviour.IsAddedToManager());
    EXPECT_TRUE(Pass(GetBehaviourManager()).empty());

    behaviour.SetEnabled(true);
    // The enabled flag stays set here, so it is the deactivation alone that takes the behaviour
    // out of the manager.
    gameObject.SetActive(false);
    EXPECT_FALSE(behaviour.IsAddedToManager());
    EXPECT_TRUE(Pass(GetBehaviourManager()).empty());
}

TEST_F(BehaviourManagerTest, ABehaviourDisabledBeforeItsTurnIsNotCalled)
{
    GameObject& gameObject = NewGameObject();
    RecordingBehaviour& first = RecordingBehaviour::AddTo(gameObject, "first", m_Journal);
    RecordingBehaviour& second = RecordingBehaviour::AddTo(gameObject, "second", m_Journal, 10);
    RecordingBehaviour::AddTo(gameObject, "third", m_Journal, 10);
    first.onCall = [&](RecordingBehaviour&) { second.SetEnabled(false); };

    // By the time queue 10 is reached, second has already left it, so third is the only one called
    // there.
    EXPECT_EQ((std::vector<std::string>{"first update", "third update"}), Pass(GetBehaviourManager()));
    first.onCall = nullptr;
    second.SetEnabled(true);
    EXPECT_EQ((std::vector<std::string>{"first update", "third update", "second update"}),
              Pass(GetBehaviourManager()))
        << "re-added behaviours go to the end of their queue";
}

TEST_F(BehaviourManagerTest, BehavioursAddedDuringAPassWaitForTheNextPass)
{
    GameObject& gameObject = NewGameObject();
    RecordingBehaviour& adder = RecordingBehaviour::AddTo(gameObject, "adder", m_Journal, 0);
    RecordingBehaviour& later = RecordingBehaviour::AddTo(gameObject, "later", m_Journal, 100);
    RecordingBehaviour* added = nullptr;
    adder.onCall = [&](RecordingBehaviour&)
    {
        // The hook fires in each pass, and this guard limits the changes to the first one.
        // Otherwise the second pass would add another behaviour and push later out again.
        if (added != nullptr)
            return;
        // A new queue with a higher number than the running one, and a
        // behaviour removed and added again in the same pass.
        added = &RecordingBehaviour::AddTo(gameObject, "new", m_Journal, 50);
        // Disabling and enabling moves this behaviour from the list being run to the ones waiting,
        // so it misses the current pass although its order of 100 had not come up yet.
        later.SetEnabled(false);
        later.SetEnabled(true);
    };

    EXPECT_EQ(std::vector<std::string>{"adder update"}, Pass(GetBehaviourManager()));
    // By the second pass both waiting behaviours have been merged by order: adder at 0, new at 50,
    // later at 100.
    EXPECT_EQ((std::vector<std::string>{"adder update", "new update", "later update"}),
              Pass(GetBehaviourManager()));
    ASSERT_NE(nullptr, added);
}

TEST_F(BehaviourManagerTest, ABehaviourDestroyedDuringAPassLeavesTheListsIntact)
{
    GameObject& gameObject = NewGameObject();
    GameObject& doomed = NewGameObject();
    RecordingBehaviour& killer = RecordingBehaviour::AddTo(gameObject, "killer", m_Journal);
    // All three share order 0, so doomed sits directly after killer in the running queue. Its
    // removal hits the very node the pass would visit next.
    RecordingBehaviour::AddTo(doomed, "doomed", m_Journal);
    RecordingBehaviour::AddTo(gameObject, "survivor", m_Journal);
    bool killed = false;
    killer.onCall = [&](RecordingBehaviour&)
    {
        if (killed)
            return;
        // Later passes return before touching doomed, whose reference is dangling once the game
        // object has been destroyed.
        killed = true;
        DestroyObjectImmediate(&doomed, 0);
        // Only the address is compared here, which keeps TearDown from destroying the object a
        // second time.
        m_GameObjects.erase(std::find(m_GameObjects.begin(), m_GameObjects.end(), &doomed));
    };

    EXPECT_EQ((std::vector<std::string>{"killer update", "survivor update"}), Pass(GetBehaviourManager()));
    EXPECT_EQ((std::vector<std::string>{"killer update", "survivor update"}), Pass(GetBehaviourManager()));
}

TEST(BehaviourManager, DeletingAManagerUnlinksTheNodesItStillHolds)
{
    // Declared outside the inner scope so that the node outlives the manager whose list it joins.
    BehaviourListNode node;
    {
        BehaviourManager manager;
        manager.AddBehaviour(node, 3);
        EXPECT_TRUE(node.IsInList());
    }
    EXPECT_FALSE(node.IsInList());
    node.RemoveFromList(); // the owner's later unlink touches no freed head
}

TEST_F(BehaviourManagerTest, APassHoldsNoMemoryWhileItCallsTheBehaviours)
{
    // Sums the live allocation counts over all allocators, so a block held by any one of them
    // during a pass shows up.
    auto liveAllocations = []
    {
        long count = 0;
        MemoryManager& memory = GetMemoryManager();
        for (int i = 0; i < memory.GetAllocatorCount(); ++i)
            count += memory.GetAllocator(i)->GetAllocationCount();
        return count;
    };
    GameObject& gameObject = NewGameObject();
    std::vector<long> during;
    // Three different orders give three queues, so one sample is taken from within each.
    for (int order : {-1, 0, 1})
    {
        RecordingBehaviour& behaviour = RecordingBehaviour::AddTo(gameObject, "b", m_Journal, order);
        behaviour.onCall = [&](RecordingBehaviour&) { during.push_back(liveAllocations()); };
    }
    // Reserving up front keeps the samples' own storage from growing during the measured pass, and
    // clear() below retains that capacity.
    during.reserve(16);
    GetBehaviourManager().Update(); // integrates the pending lists
    during.clear();
    // Taken after the warm-up pass, so memory the managers keep between passes is part of the
    // baseline and only memory held during the calls would differ.
    const long before = liveAllocations();
    GetBehaviourManager().Update();
    EXPECT_EQ((std::vector<long>{before, before, before}), during);
}
