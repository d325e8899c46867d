/*
 * Checks how an AnimatorController loads, stores, links and lets go of its data. The tests lay out
 * a controller as bytes with StoredController, read it through the fixture, then look at the
 * constant, the texts, the behaviour tables and the animation set. Messages that travel along the
 * user links end up in the shared MotionUserLog, whose exact order is compared. An animation set
 * exists only after AwakeAfterLoad has followed a read. The fixture destroys what was put in
 * m_Objects after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/Bindings/MergedClipBindings.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animation/tests/AnimationGraphTestSupport.h"
#include "Runtime/Animation/tests/ClipTestSupport.h"
#include "Runtime/Animation/tests/ControllerTestSupport.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Animation/Kinetra/tests/KinetraBuilders.h"
#include "Runtime/Animation/Kinetra/tests/KinetraControllerBuilder.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/ObjectTransferBytes.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"

namespace
{
using namespace animation_testing;

class AnimatorControllerTest : public testing::Test
{
protected:
    void SetUp() override { MotionUserLog().clear(); }
    void TearDown() override
    {
        // Newest first, so users and clips made after a controller go before it. A null entry
        // stands for an object that a test has already destroyed.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (*it != nullptr)
                DestroyAndFreeObject(*it);
        // Destroying linked objects can send messages as well, so the log is emptied after the
        // loop and not before it.
        MotionUserLog().clear();
    }
    AnimatorController* NewController()
    {
        auto* controller = static_cast<AnimatorController*>(
            ProduceObject(AnimatorController::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Objects.push_back(controller);
        return controller;
    }
    AnimatorController* Read(const std::vector<uint8_t>& bytes)
    {
        AnimatorController* controller = NewController();
        // The returned count must equal the input's length, so a field read too short or too long
        // fails here instead of showing up later as a strange value.
        EXPECT_EQ(ReadObjectTransfer(*controller, bytes), bytes.size());
        return controller;
    }
    RecordingMotionUser* NewUser(const char* name)
    {
        auto* user = static_cast<RecordingMotionUser*>(
            ProduceObject(RecordingMotionUser::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        user->SetName(name);
        m_Objects.push_back(user);
        return user;
    }
    // Forgets an object the test destroyed itself.
    void Forget(Object* object)
    {
        // The entry is nulled rather than erased: TearDown skips it and the others keep their
        // order.
        for (Object*& entry : m_Objects)
            if (entry == object)
                entry = nullptr;
    }
    std::vector<Object*> m_Objects;
};
} // namespace

TEST_F(AnimatorControllerTest, ReadsItsBlobTextsAndBehaviourTablesAndWritesThemBack)
{
    // Key 5 is stored twice on purpose. The first text wins on reading, so the bytes expected from
    // the write below hold one entry for 5 and differ from these.
    const std::vector<uint8_t> bytes = StoredController(0, {{5, "Base Layer"}, {5, "second"}, {9, "Walk"}},
                                                        {{10, 0, 0, 2}, {12, 0, 2, 1}}, {1, 0, 2});
    AnimatorController* controller = Read(bytes);
    const kinetra::ControllerConstant* constant = controller->GetControllerConstant();
    ASSERT_NE(constant, nullptr) << "a size of 0 reserves nothing and still reads the whole blob";
    EXPECT_EQ(constant->m_LayerCount, 1u);
    ASSERT_EQ(constant->m_StateMachineCount, 1u);
    EXPECT_EQ(constant->m_StateMachineArray[0]->m_StateCount, 1u);
    EXPECT_STREQ(controller->GetName(), "walker");
    EXPECT_EQ(std::string(controller->StringFromID(5).c_str()), "Base Layer")
        << "the first text of a key stays";
    EXPECT_EQ(std::string(controller->StringFromID(9).c_str()), "Walk");
    EXPECT_TRUE(controller->StringFromID(4).empty());
    const auto& description = controller->GetStateMachineBehaviourVectorDescription();
    EXPECT_EQ(description.m_StateMachineBehaviourRanges.size(), 2u);
    EXPECT_EQ(description.m_StateMachineBehaviourIndices.size(), 3u);
    EXPECT_EQ(controller->GetAnimationSet(), nullptr) << "built after load";
    EXPECT_EQ(controller->GetClipOverrides(), nullptr);

    const std::vector<uint8_t> again =
        StoredController(0, {{5, "Base Layer"}, {9, "Walk"}}, {{10, 0, 0, 2}, {12, 0, 2, 1}}, {1, 0, 2});
    EXPECT_EQ(WriteObjectTransfer(*controller), again);
}

TEST_F(AnimatorControllerTest, ASizeBeyondTheStreamReservesNothing)
{
    // The size field is only a hint for reserving memory. A claim of 1 << 30 bytes, far more than
    // the stream holds, must neither allocate that much nor stop the blob from being read.
    AnimatorController* controller = Read(StoredController(1u << 30, {}, {}, {}));
    ASSERT_NE(controller->GetControllerConstant(), nullptr);
    EXPECT_EQ(controller->GetControllerConstant()->m_LayerCount, 1u);
}

TEST_F(AnimatorControllerTest, BehaviourRangesPastTheIndicesAreCutAtLoad)
{
    LogCapture log;
    log.Expect("state machine behaviour ranges past its 3 behaviour indices");
    // There are 3 indices. The range from 2 with 5 entries keeps the 1 entry that exists; the
    // range from 9 is moved to start 3, the end of the array, with count 0; the range from 0 with
    // 3 entries fits exactly and is left alone.
    AnimatorController* controller =
        Read(StoredController(0, {}, {{10, 0, 2, 5}, {11, 0, 9, 1}, {12, 1, 0, 3}}, {0, 1, 2}));
    const auto& ranges =
        controller->GetStateMachineBehaviourVectorDescription().m_StateMachineBehaviourRanges;
    ASSERT_EQ(ranges.size(), 3u);
    auto at = [&](uint32_t id, int32_t layer) { return ranges.at(StateKey{id, layer}); };
    EXPECT_EQ(at(10, 0).m_StartIndex, 2u);
    EXPECT_EQ(at(10, 0).m_Count, 1u);
    EXPECT_EQ(at(11, 0).m_StartIndex, 3u);
    EXPECT_EQ(at(11, 0).m_Count, 0u);
    EXPECT_EQ(at(12, 1).m_Count, 3u) << "a range inside the array stays";
}

TEST_F(AnimatorControllerTest, TheAnimationSetIsBuiltOnceAndClipChangesReachTheDependents)
{
    AnimatorController* controller = Read(StoredController(0, {}, {}, {}));
    AnimationClip* clip = animation_testing::FloatClip({1}, {0.5f});
    m_Objects.push_back(clip);
    controller->m_AnimationClips.push_back(PPtr<AnimationClip>(clip));
    controller->AwakeAfterLoad(0);
    const MergedClipBindings* set = controller->GetAnimationSet();
    ASSERT_NE(set, nullptr);
    // A second awake must return the same set and must not link the clip twice, hence the pointer
    // comparison and the link count of 1.
    controller->AwakeAfterLoad(0);
    EXPECT_EQ(controller->GetAnimationSet(), set);
    EXPECT_EQ(controller->GetClipLinks().GetSize(), 1u);

    RecordingMotionUser* first = NewUser("first");
    RecordingMotionUser* second = NewUser("second");
    controller->AddObjectUser(first->links);
    controller->AddObjectUser(second->links);
    // A modified clip and a deleted clip both reach the controller's users as the same message, so
    // two sends to two users give four entries. The user added last hears each one first.
    clip->GetUsers().SendMessageToAll(kOnDidModifyMotion);
    clip->GetUsers().SendMessageToAll(kOnDidDeleteMotion);
    EXPECT_EQ(MotionUserLog(), (std::vector<std::string>{"OnDidModifyAnimatorController second",
                                                         "OnDidModifyAnimatorController first",
                                                         "OnDidModifyAnimatorController second",
                                                         "OnDidModifyAnimatorController first"}));
}

TEST_F(AnimatorControllerTest, DestroyingAControllerTellsItsDependentsAndCutsTheLinks)
{
    AnimatorController* controller = Read(StoredController(0, {}, {}, {}));
    AnimationClip* clip = animation_testing::FloatClip({1}, {0.5f});
    m_Objects.push_back(clip);
    controller->m_AnimationClips.push_back(PPtr<AnimationClip>(clip));
    controller->AwakeAfterLoad(0);
    RecordingMotionUser* user = NewUser("user");
    controller->AddObjectUser(user->links);
    ASSERT_EQ(clip->GetUsers().GetSize(), 1u);

    // The fixture has to forget the controller before it is destroyed here, or TearDown would
    // destroy it a second time.
    Forget(controller);
    DestroyAndFreeObject(controller);
    EXPECT_EQ(MotionUserLog(), (std::vector<std::string>{"OnDidModifyAnimatorController user"}));
    EXPECT_EQ(user->links.GetSize(), 0u);
    EXPECT_EQ(clip->GetUsers().GetSize(), 0u);
}

TEST_F(AnimatorControllerTest, ReleasingTheConstantDropsEverything)
{
    AnimatorController* controller = Read(StoredController(0, {{5, "Base Layer"}}, {{10, 0, 0, 1}}, {0}));
    controller->AwakeAfterLoad(0);
    controller->ReleaseConstant();
    EXPECT_EQ(controller->GetControllerConstant(), nullptr);
    EXPECT_EQ(controller->GetAnimationSet(), nullptr);
    EXPECT_TRUE(controller->StringFromID(5).empty());
    EXPECT_TRUE(
        controller->GetStateMachineBehaviourVectorDescription().m_StateMachineBehaviourRanges.empty());
    // Capacity is compared, not size: releasing has to give the memory back, while a plain clear
    // would leave the buffer allocated.
    EXPECT_EQ(
        controller->GetStateMachineBehaviourVectorDescription().m_StateMachineBehaviourIndices.capacity(),
        0u);
    controller->AwakeAfterLoad(0);
    EXPECT_EQ(controller->GetAnimationSet(), nullptr) << "no blob, no set";
}

TEST_F(AnimatorControllerTest, TheOtherByteOrderReadsTheSameController)
{
    const std::vector<uint8_t> native = StoredController(0, {{5, "Base Layer"}}, {{10, 0, 0, 1}}, {0});
    // This first controller is read only so that a type tree can be generated from it. The tree
    // tells SwapObjectBytes where each field lies and how wide it is, which the raw bytes alone do
    // not.
    AnimatorController* described = Read(native);
    TypeTree tree;
    GenerateTypeTree(*described, tree, 0);
    std::vector<uint8_t> swapped = native;
    ASSERT_TRUE(SwapObjectBytes(tree, swapped));
    AnimatorController* controller = NewController();
    EXPECT_EQ(ReadObjectTransferSwapped(*controller, swapped), swapped.size());
    ASSERT_NE(controller->GetControllerConstant(), nullptr);
    EXPECT_EQ(controller->GetControllerConstant()->m_StateMachineArray[0]->m_StateConstantArray[0]->m_NameID,
              10u);
    EXPECT_EQ(std::string(controller->StringFromID(5).c_str()), "Base Layer");
    const auto& ranges =
        controller->GetStateMachineBehaviourVectorDescription().m_StateMachineBehaviourRanges;
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges.begin()->first.m_StateID, 10u);
    EXPECT_EQ(ranges.begin()->second.m_Count, 1u);
    // Writing goes out in native order again, so a swapped read followed by a write must give back
    // the bytes from before the swap.
    EXPECT_EQ(WriteObjectTransfer(*controller), native);
}
