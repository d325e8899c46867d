/*
 * Drives Animator components through whole frames and checks what reaches the scene, the scripts
 * and the state machines. The fixtures build controllers, clips and avatars in memory, attach an
 * Animator to a new object, and step it either with Advance, which only prepares the playables, or
 * with Frame, which also runs the director's update and write stages. A stage runs for all
 * registered animators and not just for the one a test steps. Scripts report through the static
 * MoveLog, which has to be cleared between cases. Animators are destroyed before the controllers
 * and clips they play.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "Runtime/Foundation/Hashing/CRC32.h"
#include <vector>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/AvatarRoot.h"
#include "Runtime/Animation/Kinetra/Avatar/AvatarMemory.h"
#include "Runtime/Animation/Avatar/Avatar.h"
#include "Runtime/Animation/Bindings/AnimationBinding.h"
#include "Runtime/Animation/Bindings/AnimatorBindings.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animation/Controller/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Director/DirectorGraph.h"
#include "Runtime/Animation/Playables/AnimationClipPlayable.h"
#include "Runtime/Animation/tests/AnimationSetTestSupport.h"
#include "Runtime/Animation/tests/AvatarTestSupport.h"
#include "Runtime/Animation/tests/BindingTestSupport.h"
#include "Runtime/Animation/tests/ControllerTestSupport.h"
#include "Runtime/Animation/tests/DirectorTestSupport.h"
#include "Runtime/Animation/tests/ScriptTestSupport.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Objects/BaseClasses/DelayedCallManager.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/StateMachineBehaviour.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/tests/SceneTestUtilities.h"
#include "Runtime/Animation/Kinetra/tests/KinetraAvatarBuilder.h"
#include "Runtime/Animation/Kinetra/tests/KinetraSkeletonBuilder.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/CacheCursorWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/Transfer/ConvertingRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/ObjectTransferBytes.h"

using namespace animation_testing;

namespace animator_move_scripts
{
// One log shared by the scripts below. It outlives a test, so the script fixture clears it in
// SetUp, and tests that loop over cases clear it at the end of each case.
std::vector<std::string>& MoveLog()
{
    static std::vector<std::string> log;
    return log;
}

// Moves its object itself: the animator's move step calls it instead of its own.
class MoveScript : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(MoveScript, OrvexEngine::MonoBehaviour)
public:
    void OnAnimatorMove()
    {
        // The script leaves the transform alone on purpose: an object that stays where it was
        // shows that the animator's own move step was skipped. The suffix records whether
        // immediate destruction was forbidden during the call.
        MoveLog().push_back(IsImmediateDestroyForbidden() ? "move:forbidden" : "move:allowed");
    }
    // A clip event's method.
    void Hit() { MoveLog().push_back("hit"); }
};

// Null means that ReleasingBehaviour only logs. A test that sets it has to null it again before
// its animator dies, because the static would go on pointing there.
Animator*& ReleasingAnimator()
{
    static Animator* animator = nullptr;
    return animator;
}

// Set by the test just before its frame. ReleasingBehaviour compares the calling thread with it to
// tell a main-thread call from one made on a worker.
std::thread::id& MainThread()
{
    static std::thread::id id;
    return id;
}

// A state behaviour that takes the controller away from its animator.
class ReleasingBehaviour : public OrvexEngine::StateMachineBehaviour
{
    ZEMBLA_CLASS(ReleasingBehaviour, OrvexEngine::StateMachineBehaviour)
public:
    // The long form: the controller playable is the Animator's own, which has no twin.
    void OnStateEnter(zembla::Ref<OrvexEngine::Animator> animator, OrvexEngine::AnimatorStateInfo,
                      int32_t layer, Controller controller) override
    {
        // Packs the circumstances of the call into one entry, so a single string comparison covers
        // the layer, both arguments, the thread and the destroy setting. Layer 0 with an animator
        // and no twin, on the main thread with destruction forbidden, gives
        // "enter:0:animator:no-twin:main:forbidden".
        MoveLog().push_back(std::string("enter:") + std::to_string(layer) +
                            (animator.IsNull() ? ":null" : ":animator") +
                            (controller.IsNull() ? ":no-twin" : ":twin") +
                            (std::this_thread::get_id() == MainThread() ? ":main" : ":worker") +
                            (IsImmediateDestroyForbidden() ? ":forbidden" : ":allowed"));
        // The controller goes away while the animator is still delivering its state messages. This
        // is the re-entrant case: the behaviour instance that is running right now belongs to the
        // controller playable being released.
        if (ReleasingAnimator() != nullptr)
            ReleasingAnimator()->SetRuntimeAnimatorController(nullptr);
    }
};

void ZemblaDescribe(zembla::ClassBuilder<ReleasingBehaviour>& c)
{
    c.Name("AppScripts", "ReleasingBehaviour").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&ReleasingBehaviour::OnStateEnter>("OnStateEnter",
                                                zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(ReleasingBehaviour);

// Hears the animator's IK passes.
class IKScript : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(IKScript, OrvexEngine::MonoBehaviour)
public:
    void OnAnimatorIK(int32_t layer)
    {
        const char* destroy = IsImmediateDestroyForbidden() ? ":forbidden" : ":allowed";
        MoveLog().push_back("ik:" + std::to_string(layer) + destroy);
    }
};

void ZemblaDescribe(zembla::ClassBuilder<IKScript>& c)
{
    c.Name("AppScripts", "AnimatorIKScript").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    // The message method is registered as private and still gets called, as the "ik:" entries in
    // the log show. The name given here is what matters, not the access.
    c.Method<&IKScript::OnAnimatorIK>("OnAnimatorIK", zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(IKScript);

void ZemblaDescribe(zembla::ClassBuilder<MoveScript>& c)
{
    c.Name("AppScripts", "AnimatorMoveScript").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&MoveScript::OnAnimatorMove>("OnAnimatorMove", zembla::kMethodAttrPrivate);
    c.Method<&MoveScript::Hit>("Hit", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(MoveScript);
} // namespace animator_move_scripts

namespace
{
int32_t Hash(const char* text)
{
    // The length is chosen before the call because strlen must not be given a null pointer. The
    // result is signed, so callers that fill unsigned ID fields cast it back to uint32_t.
    return Animator::StringToHash(text, text != nullptr ? std::strlen(text) : 0);
}

// "Idle" leads to "Slide" on the trigger "Go"; "Speed" is a float.
kinetra_testing::ControllerBuilder IdleAndSlide()
{
    kinetra_testing::ControllerBuilder builder;
    builder.parameters = {{uint32_t(Hash("Go")), kinetra::kTriggerType, 0},
                          {uint32_t(Hash("Speed")), kinetra::kFloatType, 1.0f}};
    builder.layers = {kinetra_testing::LayerSpec{}};
    kinetra_testing::MachineSpec machine;
    kinetra_testing::StateSpec idle;
    idle.nameID = uint32_t(Hash("Idle"));
    // Both states play leaf 0 here, which is enough for tests of the state machine alone.
    // ControllerOf points "Slide" at leaf 1 once there are two clips to tell apart.
    idle.trees = {{kinetra_testing::Leaf(0)}};
    kinetra_testing::TransitionSpec toSlide;
    // The destination is an index into machine.states, so "Idle" has to stay at 0 and "Slide" at
    // 1. CurrentState reports the same indices. With a duration of 0 the switch is complete in the
    // update that takes the trigger, so no test has to reckon with a half-finished blend.
    toSlide.destination = 1;
    toSlide.duration = 0;
    toSlide.conditions = {{kinetra::IfTrue, uint32_t(Hash("Go")), 0}};
    idle.transitions = {toSlide};
    kinetra_testing::StateSpec slide;
    slide.nameID = uint32_t(Hash("Slide"));
    slide.trees = {{kinetra_testing::Leaf(0)}};
    machine.states = {idle, slide};
    builder.machines = {machine};
    return builder;
}

class AnimatorTest : public DirectorTest
{
protected:
    void TearDown() override
    {
        // Game objects go first, so that their animators let go of controllers, clips and avatars
        // while those still exist. A test that destroys an object itself must take it out of
        // m_Objects beforehand.
        for (GameObject* object : m_Objects)
            DestroyObjectImmediate(object, 0);
        m_Objects.clear();
        // Front to back: an asset that refers to others is therefore inserted at the beginning of
        // the list, as ControllerOf does with its controller.
        for (Object* object : m_Assets)
            DestroyAndFreeObject(object);
        DirectorTest::TearDown();
    }
    Animator& MakeAnimator(const char* name = "Animated")
    {
        GameObject& object = CreateGameObjectWithHideFlags(name, true, 0, "Transform", nullptr);
        // The game object is what the fixture owns. The returned reference is to its component and
        // dies with it in TearDown.
        m_Objects.push_back(&object);
        return *static_cast<Animator*>(AddComponentByName(object, "Animator", nullptr));
    }
    AnimatorController* Controller()
    {
        auto* controller = static_cast<AnimatorController*>(
            ProduceObject(AnimatorController::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Assets.push_back(controller);
        // No clips are added, so this controller suits tests of parameters, states and playables.
        // For values written into the scene use ControllerOf or one of the functions built on it.
        const std::vector<uint8_t> bytes = StoredController(0, {}, {}, {}, IdleAndSlide());
        EXPECT_EQ(ReadObjectTransfer(*controller, bytes), bytes.size());
        controller->AwakeAfterLoad(0);
        return controller;
    }
    // One frame of the animator's graph: every node of it prepared, as the director's walk does.
    void Advance(Animator& animator, double dt)
    {
        // Sets the frame's clock by hand and then walks the graph from the bound playable. The
        // walk prepares each node while it hashes the topology, and that moves the state machines.
        // The update and write stages do not run, so nothing reaches the scene. The counters are
        // the fixture's and not the animator's: after three steps of 0.1 on one animator, the
        // first step of another runs from 0.3 to 0.4 with update ID 4.
        FrameData& frame = animator.GetGraph()->GetFrameData();
        frame.updateId = ++m_Update;
        frame.lastTime = m_Time;
        m_Time += dt;
        frame.time = m_Time;
        animator.GetGraph()->ComputeTopologyHash(animator.GetBoundPlayable());
    }
    static uint32_t CurrentState(const Animator& animator)
    {
        // Looks at layer 0 only and needs a controller of the animator's own; without one the
        // playable is null. 0 is "Idle" and 1 is "Slide" in the machines built here.
        return animator.GetOwnedControllerPlayable()->GetLayerStateMachineMemory(0)->m_CurrentStateIndex;
    }

    // "Idle" holds the quad at x = 5; "Slide" moves it from 0 to 2 over 1 s.
    // The quad is the child at `path`; "" is the animator's own transform.
    AnimatorController* SlidingController(const char* path = "Quad")
    {
        auto clip = [&](float from, float to)
        {
            const uint32_t quad = CRC32End(CRC32Update(CRC32Begin(), path, std::strlen(path)));
            kinetra_testing::ClipBuilder builder;
            // Samples lie frame by frame: x, y, z of the first frame, then x, y, z of the last.
            // The deltas lie curve by curve, each holding its first and last value, so the two
            // lists must be changed together. For clip(0, 2) the samples are 0, 0, 0, 2, 0, 0 and
            // the first delta is {0, 2}.
            builder.Dense(3, 2, 1, 0, {from, 0, 0, to, 0, 0})
                .Deltas({{from, to}, {0, 0}, {0, 0}})
                .Times(0, 1);
            AnimationClip* made =
                BuildAnimationClip(builder, {TransformChannel(quad, kBindTransformPosition)});
            m_Assets.push_back(made);
            return made;
        };
        // C++ does not fix which argument is built first. That only affects the order of the two
        // clips in m_Assets, while the roles of idle and slide are fixed by the parameters.
        return ControllerOf(clip(5, 5), clip(0, 2));
    }
    // "Idle" plays the first clip, "Slide" the second (the clips are the test's).
    AnimatorController* ControllerOf(AnimationClip* idle, AnimationClip* slide,
                                     kinetra_testing::ControllerBuilder builder = IdleAndSlide())
    {
        // Leaf numbers index m_AnimationClips, so this 1 and the order of the two push_back calls
        // below belong together: idle is clip 0 and slide is clip 1. Swapping one without the
        // other would exchange the states' motions.
        builder.machines[0].states[1].trees = {{kinetra_testing::Leaf(1)}};
        auto* controller = static_cast<AnimatorController*>(
            ProduceObject(AnimatorController::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        const std::vector<uint8_t> bytes = StoredController(0, {}, {}, {}, builder);
        EXPECT_EQ(ReadObjectTransfer(*controller, bytes), bytes.size());
        controller->m_AnimationClips.push_back(PPtr<AnimationClip>(idle));
        controller->m_AnimationClips.push_back(PPtr<AnimationClip>(slide));
        // The animation set is built from the clip list during this call, so the clips have to be
        // in the list by now.
        controller->AwakeAfterLoad(0);
        // The clips are already in m_Assets. Putting the controller at the front has TearDown
        // destroy it before the clips it links to.
        m_Assets.insert(m_Assets.begin(), controller);
        return controller;
    }
    // Both clips hold the probes on the animator's object and on its child
    // "Probe" at speed 7 and offset (1, 2, 3).
    AnimatorController* ProbeController()
    {
        const uint32_t child = CRC32End(CRC32Update(CRC32Begin(), "Probe", 5));
        auto clip = [&]
        {
            std::vector<GenericBinding> bindings;
            std::vector<float> frames;
            // Bindings and values are filled in the same nested order, path first and attribute
            // second, since binding i is driven by curve i. Two paths with four attributes make 8
            // curves, with speed at 0 and 4 and the offsets after each.
            for (uint32_t path : {0u, child})
            {
                for (const char* attribute : {"m_Speed", "m_Offset.x", "m_Offset.y", "m_Offset.z"})
                    bindings.push_back(
                        FloatProperty(AnimatedProbe::kClassID, ComputeAttributeHash(attribute), path));
                for (float value : {7.0f, 1.0f, 2.0f, 3.0f})
                    frames.push_back(value);
            }
            // The same 8 values are used for both frames, so the clip is constant and holds 16
            // samples. Whatever time is sampled, the probes get exactly 7 and (1, 2, 3).
            std::vector<float> dense = frames;
            dense.insert(dense.end(), frames.begin(), frames.end());
            std::vector<kinetra::ValueDelta> deltas;
            for (float value : frames)
                deltas.push_back({value, value});
            kinetra_testing::ClipBuilder builder;
            builder.Dense(uint32_t(bindings.size()), 2, 1, 0, dense).Deltas(deltas).Times(0, 1);
            AnimationClip* made = BuildAnimationClip(builder, bindings);
            m_Assets.push_back(made);
            return made;
        };
        AnimationClip* idle = clip();
        return ControllerOf(idle, clip());
    }

    // One frame through the director: the animator's graph advances, then
    // the stages of its prepare walk, update pass and write pass run.
    void Frame(Animator& animator, float dt)
    {
        // Only this animator's clock moves, but the stages run for all animators that are
        // registered for them. Stages 3 and 4 belong to update modes 0 and 2; an animator in mode
        // 1 is registered for stages 0 and 1 and would not be updated here.
        animator.GetGraph()->AdvanceTime(dt);
        GetDirectorManager().ExecuteStage(3);
        GetDirectorManager().ExecuteStage(4);
    }

    // "Idle" stands still; "Slide" has motion curves carrying the root 2
    // units along its local x over 1 s.
    AnimatorController* MovingController(kinetra_testing::ControllerBuilder builder = IdleAndSlide())
    {
        auto clip = [&](float to)
        {
            // This builder is local to the lambda and hides the controller builder of the same
            // name. The outer one is not touched until it is moved into ControllerOf at the end.
            kinetra_testing::ClipBuilder builder;
            // Motion position x, y, z and rotation x, y, z, w.
            builder.Dense(7, 2, 1, 0, {0, 0, 0, 0, 0, 0, 1, to, 0, 0, 0, 0, 0, 1})
                .Deltas({{0, to}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 1}})
                .Times(0, 1);
            std::vector<GenericBinding> motion;
            for (uint32_t row = 0; row < 7; ++row)
            {
                // Ties motion row r to curve r. The samples above follow the same order, so the w
                // of the rotation is row 6, the one that holds 1 in both frames.
                builder.Index(row, static_cast<int32_t>(row));
                motion.push_back(FloatProperty(Animator::kClassID, 1000 + row, 0, 8));
            }
            AnimationClip* made = BuildAnimationClip(builder, motion);
            m_Assets.push_back(made);
            return made;
        };
        // Leaf 0 is the still clip and leaf 1 the moving one. A test that adds a layer playing
        // leaf 0 therefore adds a layer without motion.
        AnimationClip* still = clip(0);
        return ControllerOf(still, clip(2), std::move(builder));
    }

    // A humanoid avatar whose bones are descendants of `root`: avatar node n
    // is "b<n>" (in `bones`, node 0 the root), the node IDs their path hashes;
    // `named`: the nodes' name IDs are the hashes of their names.
    Avatar* HumanoidAvatar(Transform& root, std::vector<Transform*>& bones, float scale = 1.0f,
                           bool named = false)
    {
        // The avatar is built in this memory, changed in place, written out as bytes and read back
        // into a real Avatar object. The allocator has to live until StoredBytes has run, because
        // the constant and the arrays added below are inside it.
        kinetra::memory::ChainedAllocator blob;
        kinetra::AvatarConstant* constant = kinetra_testing::BuildHumanoidAvatar(blob);
        constant->m_Human->m_Scale = scale;
        kinetra::Skeleton& skeleton = *constant->m_AvatarSkeleton;
        kinetra::Skeleton& humanSkeleton = *constant->m_Human->m_Skeleton;
        bones.assign(skeleton.m_Count, &root);
        // Holds the running checksum of each node's path before the final complement, so that a
        // child can carry on from its parent's value. The root contributes no text and keeps the
        // starting value. Storing the finished IDs here instead would make the paths below them
        // wrong.
        std::vector<uint32_t> running(skeleton.m_Count, 0xFFFFFFFFu);
        for (uint32_t n = 1; n < skeleton.m_Count; ++n)
        {
            // Parents have to come before their children in the node array. bones and running are
            // prefilled with the root's values, so a parent that came later would not crash but
            // would quietly hang the child under the root with the wrong ID.
            const int32_t parent = skeleton.m_Node[n].m_ParentId;
            const std::string name = "b" + std::to_string(n);
            bones[n] = MakeTransform(name.c_str(), bones[parent]);
            // A place that the pose is not expected to produce. A bone still at (9, 9, 9) after a
            // frame has not been written, and the tests rely on that in both directions.
            bones[n]->SetLocalPosition(Vector3f(9, 9, 9));
            running[n] = AppendPathHash(running[parent], name.c_str());
            skeleton.m_ID[n] = ~running[n];
            // The human skeleton has no node for the avatar's root, so its indices are one lower:
            // avatar node 4 is human node 3. Both have to carry the same ID for the two to be
            // matched.
            humanSkeleton.m_ID[n - 1] = skeleton.m_ID[n];
        }
        if (named)
        {
            uint32_t* names = kinetra::memory::AllocateArray<uint32_t>(blob, skeleton.m_Count);
            names[0] = 0;
            // Each name ID starts from the initial checksum value and not from the parent's, so it
            // covers the bare name "b7" wherever the node stands. The IDs filled in above cover
            // the whole path.
            for (uint32_t n = 1; n < skeleton.m_Count; ++n)
                names[n] = ~AppendPathHash(0xFFFFFFFFu, ("b" + std::to_string(n)).c_str());
            constant->m_SkeletonNameIDArray.Set(names);
            constant->m_SkeletonNameIDCount = skeleton.m_Count;
        }
        StoredAvatar stored;
        stored.constant = constant;
        auto* avatar =
            static_cast<Avatar*>(ProduceObject(Avatar::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Assets.push_back(avatar);
        const std::vector<uint8_t> bytes = StoredBytes(stored, blob);
        EXPECT_EQ(ReadObjectTransfer(*avatar, bytes), bytes.size());
        return avatar;
    }

    std::vector<Object*> m_Assets;
    // m_Update and m_Time are the clock of Advance only. Frame leaves them alone and uses the
    // graph's own time.
    int32_t m_Update = 0;
    double m_Time = 0;
};

// An animator as version 2 stored it: the update mode beside the physics flag.
struct OlderAnimator
{
    // The stored mode is 2, and none of the expected results is 2. A reader that kept the stored
    // mode instead of deriving it from the flag would therefore be caught in each of the cases.
    int32_t updateMode = 2;
    bool writeAnimatePhysics = false;
    bool animatePhysics = false;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(updateMode, "m_UpdateMode");
        // Runs once to build the type tree and once to write the bytes. The flag must not change
        // between the two, or the tree would describe a field that is not in the data, or miss one
        // that is.
        if (writeAnimatePhysics)
            transfer.Transfer(animatePhysics, "m_AnimatePhysics");
        transfer.Align();
    }
};

// Feeds old data to an animator the way a converting load does. The older layout is described in a
// type tree, the same struct is written to memory, and a ConvertingRead then matches the stored
// tree against what the animator asks for.
void ConvertingReadInto(OlderAnimator& older, Animator& animator)
{
    TypeTree stored;
    {
        TypeTreeBuild build(stored, 0);
        build.BeginTransfer("Base", "Animator", nullptr, 0);
        older.Transfer(build);
        build.EndTransfer();
    }
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    StreamWrite write(0);
    write.GetCachedWriter().InitWrite(memory);
    older.Transfer(write);
    write.GetCachedWriter().CompleteWriting();
    // The length is taken after CompleteWriting, once the writer has handed over its last partial
    // block. The reader works on the blocks owned by memory, so memory has to stay alive until
    // EndRead.
    const size_t size = static_cast<size_t>(memory.GetFileLength());
    MemoryCacherReadBlocks reader(memory.GetCacheBlocks(), static_cast<int32_t>(size), 256);
    ConvertingRead transfer(stored.Root(), 0, size, 0, kMemBaseObject);
    transfer.GetCachedReader().InitRead(reader, 0, size);
    // An ASSERT in a helper leaves only the helper, and gtest allows it only where the return type
    // is void. The calling test goes on to its own expectations after a failure here.
    ASSERT_NE(0, transfer.BeginTransfer("Base", "Animator", nullptr, true));
    animator.TransferConvertingRead(transfer);
    transfer.EndTransfer();
    transfer.GetCachedReader().EndRead();
}
} // namespace

TEST_F(AnimatorTest, OlderDataTakesTheUpdateModeFromThePhysicsFlag)
{
    const struct
    {
        bool written;
        bool value;
        // Three cases: the flag stored and set gives mode 1, stored and clear gives 0, and not
        // stored at all gives 0 as well, the same as a clear flag.
        int32_t mode;
    } kCases[] = {{true, true, 1}, {true, false, 0}, {false, false, 0}};
    for (const auto& entry : kCases)
    {
        Animator& animator = MakeAnimator();
        OlderAnimator older;
        older.writeAnimatePhysics = entry.written;
        older.animatePhysics = entry.value;
        ConvertingReadInto(older, animator);
        EXPECT_EQ(animator.GetUpdateMode(), entry.mode) << entry.written << " " << entry.value;
    }
}

TEST_F(AnimatorTest, FieldsSurviveARoundTripAndResetRestoresTheDefaults)
{
    Animator& source = MakeAnimator();
    // The three values differ from what Reset restores further down (0, 0 and true), so a field
    // lost in the round trip would be seen, and so would one that Reset forgets.
    source.SetCullingMode(2);
    source.SetUpdateMode(1);
    source.SetHasTransformHierarchy(false);
    const std::vector<uint8_t> bytes = WriteObjectTransfer(source);
    Animator& copy = MakeAnimator();
    EXPECT_EQ(ReadObjectTransfer(copy, bytes), bytes.size());
    EXPECT_EQ(copy.GetCullingMode(), 2);
    EXPECT_EQ(copy.GetUpdateMode(), 1);
    EXPECT_FALSE(copy.GetHasTransformHierarchy());
    EXPECT_TRUE(copy.GetAllowConstantClipSamplingOptimization());
    copy.Reset();
    EXPECT_EQ(copy.GetCullingMode(), 0);
    EXPECT_EQ(copy.GetUpdateMode(), 0);
    EXPECT_TRUE(copy.GetHasTransformHierarchy());
}

TEST_F(AnimatorTest, TheUpdateModeChoosesTheStagesAndTheClock)
{
    const struct
    {
        // Mode 1 moves update, write and prepare to the earlier stages 0, 1 and 0. Mode 2 keeps
        // the stages of mode 0 and differs from it in the clock alone. In each row the update
        // stage comes before the write stage.
        int32_t mode;
        int32_t update;
        int32_t write;
        DirectorTimeMode time;
        uint32_t prepare;
    } kCases[] = {{0, 3, 4, kDirectorTimeModeGameTime, 3},
                  {1, 0, 1, kDirectorTimeModeGameTime, 0},
                  {2, 3, 4, kDirectorTimeModeUnscaled, 3}};
    for (const auto& entry : kCases)
    {
        Animator& animator = MakeAnimator();
        animator.SetUpdateMode(entry.mode);
        dynamic_array<DirectorFrameCallbackRequest> callbacks(kMemTempAlloc);
        animator.GetFrameCallbacks(callbacks);
        ASSERT_EQ(callbacks.size(), 2u);
        // The order of the requests is part of what is checked: the update pass is first and the
        // write pass, which puts out the results of the update, is second.
        EXPECT_EQ(callbacks[0].callback, &Animator::UpdatePass);
        EXPECT_EQ(callbacks[0].stage, entry.update) << entry.mode;
        EXPECT_EQ(callbacks[1].callback, &Animator::WritePass);
        EXPECT_EQ(callbacks[1].stage, entry.write) << entry.mode;
        EXPECT_EQ(animator.GetTimeMode(), entry.time);
        animator.SetRuntimeAnimatorController(Controller());
        ASSERT_NE(animator.GetGraph(), nullptr) << "an enabled animator plays its controller";
        EXPECT_EQ(animator.GetGraph()->GetPrepareStage(), entry.prepare) << entry.mode;
    }
}

TEST_F(AnimatorTest, StringToHashIsTheChecksumOfTheBytes)
{
    EXPECT_EQ(Hash(""), 0);
    EXPECT_EQ(Hash(nullptr), 0);
    EXPECT_EQ(Hash("Jump"), 125937960);
    // The unsigned checksum is 3006185830, above the largest int32_t, so it comes back as
    // 3006185830 - 4294967296 = -1288781466. Comparisons with unsigned IDs need the cast used in
    // IdleAndSlide.
    EXPECT_EQ(Hash("Slide"), -1288781466) << "taken as a signed value";
}

TEST_F(AnimatorTest, WithoutABoundControllerTriggersAnswer64AndPlayDoesNothing)
{
    Animator& animator = MakeAnimator();
    // The answer is a value of its own, so a caller can tell "no controller is playing" from "the
    // parameter is missing" or "the parameter has another type". Neither call creates a graph or a
    // playable as a side effect.
    EXPECT_EQ(animator.SetTrigger(Hash("Go")), Animator::kNoControllerPlayable);
    EXPECT_EQ(animator.ResetTrigger(Hash("Go")), Animator::kNoControllerPlayable);
    animator.Play(0, Hash("Slide"), 0);
    EXPECT_EQ(animator.GetOwnedControllerPlayable(), nullptr);
    EXPECT_EQ(animator.GetGraph(), nullptr);
}

TEST_F(AnimatorTest, ATriggerLeadsToItsStateAndPlayJumpsThere)
{
    Animator& animator = MakeAnimator();
    animator.SetRuntimeAnimatorController(Controller());
    ASSERT_NE(animator.GetOwnedControllerPlayable(), nullptr);
    EXPECT_EQ(animator.GetBoundPlayable(), animator.GetOwnedControllerPlayable());
    ASSERT_NE(animator.GetGraph(), nullptr);
    EXPECT_TRUE(animator.GetGraph()->HasRoot(animator.GetOwnedControllerPlayable()));

    // "Speed" exists but is a float, and "Missing" is not in the controller, so the two refusals
    // get different answers. Neither may disturb the state machine, which the next step confirms
    // by staying in "Idle".
    EXPECT_EQ(animator.SetTrigger(Hash("Speed")), kParameterOtherType);
    EXPECT_EQ(animator.SetTrigger(Hash("Missing")), kParameterMissing);
    Advance(animator, 0.1);
    EXPECT_EQ(CurrentState(animator), 0u);
    EXPECT_EQ(animator.SetTrigger(Hash("Go")), kParameterDone);
    // Set and reset both happen before a step. A trigger is looked at only when the graph is
    // prepared, so this one is gone before the transition could see it.
    EXPECT_EQ(animator.ResetTrigger(Hash("Go")), kParameterDone);
    Advance(animator, 0.1);
    EXPECT_EQ(CurrentState(animator), 0u) << "a reset trigger leads nowhere";
    EXPECT_EQ(animator.SetTrigger(Hash("Go")), kParameterDone);
    Advance(animator, 0.1);
    EXPECT_EQ(CurrentState(animator), 1u);

    // A fresh animator is needed for Play, because the first one is already in "Slide" and a jump
    // there would prove nothing.
    Animator& other = MakeAnimator("Other");
    other.SetRuntimeAnimatorController(Controller());
    Advance(other, 0.1);
    other.Play(0, Hash("Slide"), 0.0f);
    Advance(other, 0.1);
    EXPECT_EQ(CurrentState(other), 1u);
    // An unknown state name leaves the machine where it is. The step afterwards makes sure that no
    // pending jump was left behind.
    other.Play(0, Hash("NoSuchState"), 0.0f);
    Advance(other, 0.1);
    EXPECT_EQ(CurrentState(other), 1u);
}

TEST_F(AnimatorTest, PlayReachesEveryControllerPlayableOfTheGraphAndTriggersOnlyTheFirst)
{
    Animator& animator = MakeAnimator();
    animator.SetRuntimeAnimatorController(Controller());
    AnimatorControllerPlayable* owned = animator.GetOwnedControllerPlayable();
    ASSERT_NE(owned, nullptr);
    // A second controller playable under the animator's own one.
    kinetra::memory::KinetraAllocator heap(kMemAnimation);
    auto* second = NewAnimationPlayable<AnimatorControllerPlayable>(heap);
    second->SetAnimatorController(Controller());
    ASSERT_TRUE(ConnectAnimationPlayables(second, owned, -1, -1));

    animator.Play(0, Hash("Slide"), 0.0f);
    // No step has run since Play, so the jump is still pending. Looking at the flag, and not at
    // the current state, shows that the request itself reached both playables.
    for (AnimatorControllerPlayable* playable : {owned, second})
        EXPECT_TRUE(playable->GetLayerStateMachineMemory(0)->m_ActiveGotoState) << "Play reaches both";

    // The second playable's trigger is set directly. The animator's set and reset should touch the
    // owned playable only, which leaves "Go" false there and true in the second. The second half
    // turns this round: the second is reset by hand, the animator sets its trigger, and the second
    // has to stay false.
    EXPECT_EQ(second->SetTrigger(Hash("Go")), kParameterDone);
    EXPECT_EQ(animator.SetTrigger(Hash("Go")), kParameterDone);
    EXPECT_EQ(animator.ResetTrigger(Hash("Go")), kParameterDone);
    bool ownedGo = true;
    bool secondGo = false;
    owned->GetBool(Hash("Go"), ownedGo);
    second->GetBool(Hash("Go"), secondGo);
    EXPECT_FALSE(ownedGo) << "the first controller playable's trigger was set and reset";
    EXPECT_TRUE(secondGo) << "the reset did not reach the second";
    second->ResetTrigger(Hash("Go"));
    EXPECT_EQ(animator.SetTrigger(Hash("Go")), kParameterDone);
    second->GetBool(Hash("Go"), secondGo);
    EXPECT_FALSE(secondGo) << "nor did the set";

    // The second playable was connected last and is therefore the highest input. It is cut off
    // before it is destroyed so that the owned playable keeps no link to it, and its controller is
    // released before its memory goes.
    Playable::DisconnectInput(owned, owned->GetInputCount() - 1);
    second->SetAnimatorController(nullptr);
    second->DestroyTree(heap);
}

TEST_F(AnimatorTest, AnotherGraphsRootDropsTheOwnedControllerAndClearsTheReference)
{
    Animator& animator = MakeAnimator();
    animator.SetRuntimeAnimatorController(Controller());
    ASSERT_NE(animator.GetOwnedControllerPlayable(), nullptr);
    RecordingPlayable* other = Node("Other");
    // Stands for another graph taking over the animator. The owned controller playable and the
    // controller reference have to go together, since a reference left behind would claim a
    // controller that is no longer played.
    animator.SyncBoundPlayable(other);
    EXPECT_EQ(animator.GetRuntimeAnimatorController(), nullptr);
    EXPECT_EQ(animator.GetOwnedControllerPlayable(), nullptr);
    EXPECT_EQ(animator.GetBoundPlayable(), other);
    EXPECT_EQ(animator.SetTrigger(Hash("Go")), Animator::kNoControllerPlayable)
        << "a root that is no animation playable holds no controller";
    animator.Play(0, Hash("Slide"), 0);
    EXPECT_EQ(animator.GetOwnedControllerPlayable(), nullptr)
        << "play without a controller of its own does nothing";
}

TEST_F(AnimatorTest, AssetChangesReleaseThePlayableStateUntilTheNextBuild)
{
    Animator& animator = MakeAnimator();
    AnimatorController* controller = Controller();
    animator.SetRuntimeAnimatorController(controller);
    ASSERT_TRUE(animator.GetOwnedControllerPlayable()->IsValid());
    // The controller object still exists and only reports a change. The playable stays in place
    // but drops its state and its controller, so that it keeps no pointers into data that may have
    // been replaced.
    controller->SendMessageToDependents(kOnDidModifyAnimatorController);
    EXPECT_FALSE(animator.GetOwnedControllerPlayable()->IsValid());
    EXPECT_EQ(animator.GetOwnedControllerPlayable()->GetAnimatorController(), nullptr);
    // The rebuild finds the controller again through the animator, not through the playable, whose
    // own reference was cleared above. Parameters can be set again right after it.
    animator.BuildBindings();
    EXPECT_TRUE(animator.GetOwnedControllerPlayable()->IsValid());
    EXPECT_EQ(animator.SetTrigger(Hash("Go")), kParameterDone);
}

TEST_F(AnimatorTest, ParameterErrorsAreLoggedAsWarningsWithTheName)
{
    Animator& animator = MakeAnimator();
    LogCapture capture;
    animator.ReportParameterError(kParameterOtherType, "Speed");
    animator.ReportParameterError(kParameterMissing, "Jump");
    animator.ReportParameterError(kParameterCurveDriven, "Blend");
    // These two results are no parameter errors. They are reported under a name that is used for
    // nothing else, so one count of "Quiet" shows that neither left a line in the log.
    animator.ReportParameterError(kParameterDone, "Quiet");
    animator.ReportParameterError(Animator::kNoControllerPlayable, "Quiet");
    capture.Expect("Parameter type 'Speed' does not match.");
    capture.Expect("Parameter 'Jump' does not exist.");
    capture.Expect("Parameter 'Blend' is controlled by a curve.");
    EXPECT_EQ(capture.Count("Quiet"), 0);
}

TEST_F(AnimatorTest, TheAvatarRootIsTheTransformTheSkeletonMatchesBest)
{
    auto path = [](const char* text) { return CRC32End(CRC32Update(CRC32Begin(), text, std::strlen(text))); };
    GameObject* root = MakeGameObject("Root");
    Transform* rig = MakeTransform("Rig", root->GetTransformPtr());
    MakeTransform("Other", rig);
    Transform* hips = MakeTransform("Hips", rig);
    MakeTransform("Spine", hips);
    MakeTransform("Leg", hips);
    // A decoy with the same name as the skeleton's first node, directly below the root. Starting
    // from "Root" only "Hips" is found, one match; starting from "Rig" the paths "Hips",
    // "Hips/Spine" and "Hips/Leg" are all found, three matches. A search that stopped at the first
    // match would answer "Root".
    MakeTransform("Hips", root->GetTransformPtr());

    kinetra::memory::KinetraAllocator allocator(kMemAnimation);
    // The rig's nodes by their paths below the rig.
    kinetra::Skeleton* skeleton = kinetra_testing::BuildSkeleton(
        {-1, 0, 1, 1}, allocator, {0, path("Hips"), path("Hips/Spine"), path("Hips/Leg")});
    EXPECT_EQ(FindAvatarRoot(*skeleton, nullptr, 0, *root->GetTransformPtr(), true), rig)
        << "three matches below the rig, one below the root";

    // With the last argument false the search goes by the listed names and not by the skeleton's
    // paths. "Spine" and "Leg" are both children of "Hips", so that is the best parent. When no
    // name is found the answer is null and not the starting transform.
    const uint32_t names[2] = {path("Spine"), path("Leg")};
    EXPECT_EQ(FindAvatarRoot(*skeleton, names, 2, *root->GetTransformPtr(), false), hips)
        << "two children of the hips carry listed names";
    const uint32_t unknown[1] = {path("Nothing")};
    EXPECT_EQ(FindAvatarRoot(*skeleton, unknown, 1, *root->GetTransformPtr(), false), nullptr);

    // The skeleton has to go back to the allocator that made it, while that allocator is still in
    // scope.
    kinetra::DestroySkeleton(skeleton, allocator);
    DestroyGameObjectHierarchy(*root);
}

TEST_F(AnimatorTest, TheAvatarMemoryFollowsTheTransformsChanges)
{
    Animator& animator = MakeAnimator();
    const AnimatorAvatarSet& set = animator.GetAvatarSet();
    ASSERT_TRUE(set.m_Ready) << "a default generic avatar stands in without an avatar";
    ASSERT_NE(set.m_OwnedConstant, nullptr);
    Transform& transform = animator.GetGameObject().GetTransform();
    transform.SetPosition(Vector3f(1, 2, 3));
    EXPECT_EQ(set.m_Memory->m_AvatarX.t.y, 2.0f) << "the transform's change message reaches the animator";
    // Wipes the stored position without touching the transform. From here on a nonzero value can
    // only come from the animator copying the transform again. Change flag 2 is a rotation and
    // must leave the zeros; flag 1 is a position and brings back (1, 2, 3).
    set.m_Memory->m_AvatarX.t = kinetra::float4{0, 0, 0, 0};
    animator.OnTransformChanged(2);
    EXPECT_EQ(set.m_Memory->m_AvatarX.t.x, 0.0f) << "a rotation change leaves the position";
    animator.OnTransformChanged(1);
    EXPECT_EQ(set.m_Memory->m_AvatarX.t.z, 3.0f);
    animator.ReleaseBindings();
    // PeekAvatarSet only looks, while GetAvatarSet builds the set when it is not ready. The check
    // with Peek has to come first, or the set would already be rebuilt by the time it is read.
    EXPECT_FALSE(animator.PeekAvatarSet().m_Ready);
    EXPECT_TRUE(animator.GetAvatarSet().m_Ready) << "rebuilt on demand";
}

TEST_F(AnimatorTest, ThePlayedStateWritesItsClipIntoTheScene)
{
    Animator& animator = MakeAnimator();
    Transform* quad = MakeTransform("Quad", animator.GetGameObject().GetTransformPtr());
    animator.SetRuntimeAnimatorController(SlidingController());
    ASSERT_TRUE(animator.EnsureReady());
    ASSERT_NE(animator.GetBindings(), nullptr);
    Frame(animator, 0.25f);
    EXPECT_NEAR(quad->GetLocalPosition().x, 5.0f, 1e-4f) << "the entry state";

    animator.Play(0, Hash("Slide"), 0.0f);
    Frame(animator, 0.25f);
    EXPECT_EQ(CurrentState(animator), 1u);
    // Taken after the frame that carries out the jump, so the next comparison measures one
    // ordinary frame of playing and does not depend on where the jump landed: 0.25 s at 2 units a
    // second is 0.5.
    const float afterJump = quad->GetLocalPosition().x;
    Frame(animator, 0.25f);
    EXPECT_NEAR(quad->GetLocalPosition().x - afterJump, 0.5f, 1e-4f)
        << "a quarter second at 2 units a second";
    EXPECT_EQ(quad->GetPendingChangeFlags(), 0) << "the hierarchy has heard of the writes";

    animator.SetCullingMode(Animator::kCullingUpdateTransforms);
    const float culled = quad->GetLocalPosition().x;
    // The slide would have moved the quad by another 0.5 here. An exact comparison is right
    // because the transform must not be written at all.
    Frame(animator, 0.25f);
    EXPECT_EQ(quad->GetLocalPosition().x, culled) << "no renderer: never visible, never written";
}

TEST_F(AnimatorTest, WriteValuesNowPutsTheLastEvaluationIntoTheSceneAtOnce)
{
    Animator& animator = MakeAnimator();
    Transform* quad = MakeTransform("Quad", animator.GetGameObject().GetTransformPtr());
    // Set before EnsureReady, so -3 is the value the scene holds when the bindings are made.
    // Writing at once must put back that same -3 and not zeros from an output that has not been
    // evaluated.
    quad->SetLocalPosition(Vector3f(-3, 0, 0));
    animator.SetRuntimeAnimatorController(SlidingController());
    ASSERT_TRUE(animator.EnsureReady());
    animator.WriteValuesNow();
    EXPECT_EQ(quad->GetLocalPosition().x, -3.0f)
        << "before an evaluation the output holds the scene's values";
    Frame(animator, 0.25f);
    ASSERT_NEAR(quad->GetLocalPosition().x, 5.0f, 1e-4f);
    // Overwrites the animated value by hand. No further frame runs, so a 5 afterwards can only be
    // the result kept from the last evaluation.
    quad->SetLocalPosition(Vector3f(-3, 0, 0));
    animator.WriteValuesNow();
    EXPECT_NEAR(quad->GetLocalPosition().x, 5.0f, 1e-4f);
    EXPECT_EQ(quad->GetPendingChangeFlags(), 0) << "the hierarchy has heard of the write";
    EXPECT_FALSE(IsImmediateDestroyForbidden());
}

TEST_F(AnimatorTest, CulledAnimatorsWriteOnlyWhileARendererIsSeen)
{
    Animator& animator = MakeAnimator();
    Transform* quad = MakeTransform("Quad", animator.GetGameObject().GetTransformPtr());
    animator.SetRuntimeAnimatorController(SlidingController());
    // Set after the controller but before the bindings are made ready. With no renderer below the
    // animator there is nothing that could ever become visible, so the count is 0 and the animator
    // stays unseen.
    animator.SetCullingMode(Animator::kCullingCompletely);
    EXPECT_EQ(animator.GetCulledRendererCount(), 0u);
    ASSERT_TRUE(animator.EnsureReady());
    EXPECT_TRUE(animator.PeekAvatarSet().m_Memory->m_FirstEval);
    // The first frame is evaluated even while unseen, which clears m_FirstEval, but its result is
    // not written. Both halves are checked, because evaluating and writing are decided separately.
    Frame(animator, 0.25f);
    EXPECT_EQ(quad->GetLocalPosition().x, 0.0f) << "no renderer: never visible, never written";
    EXPECT_FALSE(animator.PeekAvatarSet().m_Memory->m_FirstEval) << "unseen, it evaluated once";

    Component* renderer = AddComponentByName(animator.GetGameObject(), "CulledProbe", nullptr);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(animator.GetCulledRendererCount(), 1u) << "adding a renderer sets the culling up again";
    Frame(animator, 0.25f);
    EXPECT_EQ(quad->GetLocalPosition().x, 0.0f) << "the renderer has not been seen";
    // The probe component stands in for a renderer. Visibility reaches the animator as an event on
    // that component, so the test raises the event itself instead of rendering anything.
    renderer->InvokeEventCallbacks(kObjectEventBecameVisible);
    EXPECT_TRUE(animator.IsVisible());
    Frame(animator, 0.25f);
    EXPECT_NEAR(quad->GetLocalPosition().x, 5.0f, 1e-4f);
    renderer->InvokeEventCallbacks(kObjectEventBecameInvisible);
    EXPECT_FALSE(animator.IsVisible());
    // Destroying the component has to take it out of the animator's list at once. Otherwise the
    // list would keep a pointer to a freed object.
    DestroyObjectImmediate(renderer, 0);
    EXPECT_EQ(animator.GetCulledRendererCount(), 0u) << "a destroyed renderer leaves the list";
}

// The scripting runtime with a delayed-call manager of the test's own, and
// the move script on animated objects.
class AnimatorScriptTest : public AnimatorTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first. The delayed-call manager is then put in its global slot,
        // and the previous one is remembered so that this fixture leaves the slot as it found it.
        AnimatorTest::SetUp();
        StartScriptingOnce();
        animator_move_scripts::MoveLog().clear();
        m_Calls = static_cast<DelayedCallManager*>(AllocateInstanceID(
            ProduceObjectOfClass<DelayedCallManager>(kMemBaseObject, kCreationModeRegister)));
        m_PreviousCalls = GetGameManagerPtrFromSlot(kDelayedCallManagerSlot);
        SetGameManagerInSlot(kDelayedCallManagerSlot, m_Calls);
    }
    void TearDown() override
    {
        // Animators and scripts are destroyed while the test's manager is still in the slot, since
        // scripts may use it on their way out. The slot is then given back, and only after that is
        // the manager freed, so the slot never points to freed memory.
        AnimatorTest::TearDown();
        SetGameManagerInSlot(kDelayedCallManagerSlot, m_PreviousCalls);
        DestroyAndFreeObject(m_Calls);
    }
    static void AddMoveScript(GameObject& gameObject)
    {
        auto* script = static_cast<MonoBehaviour*>(
            ProduceObject(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        script->Reset();
        // The script is attached to the object before its class is set, and awakened last, when it
        // has both an owner and a class. IK scripts are put together in the same order further
        // down.
        gameObject.AttachComponent(*script);
        script->SetScriptFromClass(zembla::ClassOf<animator_move_scripts::MoveScript>(), nullptr);
        script->AwakeAfterLoad(4);
    }

    DelayedCallManager* m_Calls = nullptr;
    GameManager* m_PreviousCalls = nullptr;
};

TEST_F(AnimatorScriptTest, AnOnAnimatorMoveReceiverTakesOverTheMoveOfItsObject)
{
    using animator_move_scripts::MoveLog;
    // Both play "Idle", whose curve holds the animator's own transform at x = 5.
    Animator& plain = MakeAnimator("Plain");
    plain.SetRuntimeAnimatorController(SlidingController(""));
    Animator& moved = MakeAnimator("Moved");
    moved.SetRuntimeAnimatorController(SlidingController(""));
    AddMoveScript(moved.GetGameObject());
    ASSERT_TRUE(plain.EnsureReady());
    ASSERT_TRUE(moved.EnsureReady());

    // Only the clock of moved advances, yet both animators are updated because the stages run for
    // each registered one. The plain animator holds a constant x of 5, so its missing time step
    // makes no difference.
    Frame(moved, 0.25f);
    EXPECT_NEAR(plain.GetGameObject().GetTransform().GetLocalPosition().x, 5.0f, 1e-4f)
        << "without a receiver the curves of the root write it";
    EXPECT_EQ(moved.GetGameObject().GetTransform().GetLocalPosition().x, 0.0f)
        << "the receiver moves it, or not";
    EXPECT_EQ(MoveLog(), std::vector<std::string>{"move:forbidden"}) << "once a pass, destruction deferred";
    EXPECT_FALSE(IsImmediateDestroyForbidden()) << "the setting is restored after the pass";
}

TEST_F(AnimatorScriptTest, RootMotionMovesTheObjectUnlessAReceiverTakesTheMove)
{
    using animator_move_scripts::MoveLog;
    struct Case
    {
        const char* name;
        bool apply;
        bool receiver;
        float turn;     // about y, in degrees
        // Expected movement of the transform, which is not the same as the delta that the animator
        // reports. The delta is there in each case, while the transform moves only with apply set
        // and no receiver. A turn of 90 degrees about y takes local x to -z, so 0.5 along x
        // becomes -0.5 along z.
        Vector3f moved; // after the second slide frame
    };
    const Case cases[] = {
        {"applied", true, false, 0, Vector3f(0.5f, 0, 0)},
        {"applied in a turned frame", true, false, 90, Vector3f(0, 0, -0.5f)},
        {"not applied", false, false, 0, Vector3f(0, 0, 0)},
        {"taken by the receiver", true, true, 0, Vector3f(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Animator& animator = MakeAnimator();
        Transform& transform = animator.GetGameObject().GetTransform();
        // Starting away from the origin makes the checks compare movement and not absolute
        // position, and shows whether the avatar's root really follows the transform.
        transform.SetLocalPosition(Vector3f(1, 0, 0));
        transform.SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), c.turn * 3.14159265f / 180.0f));
        animator.SetApplyRootMotion(c.apply);
        animator.SetRuntimeAnimatorController(MovingController());
        if (c.receiver)
            AddMoveScript(animator.GetGameObject());
        ASSERT_TRUE(animator.EnsureReady());
        ASSERT_NE(animator.GetEvaluationOutput()->m_RootMotion, nullptr)
            << "motion curves ask for the record";
        Frame(animator, 0.25f);
        EXPECT_NEAR(animator.GetDeltaPosition().x, 0.0f, 1e-5f) << "standing still";
        animator.Play(0, Hash("Slide"), 0.0f);
        // This frame carries out the jump to the start of the slide. The next one is the first to
        // play a full quarter second of it, so the start position is taken between the two.
        Frame(animator, 0.25f);
        const Vector3f start = transform.GetPosition();
        Frame(animator, 0.25f);
        // A quarter second at 2 units a second, turned by the object's rotation.
        const Vector3f delta = animator.GetDeltaPosition();
        // Depends on the turn alone and not on apply or the receiver: GetDeltaPosition reports the
        // motion of the frame even when nobody applies it.
        const Vector3f expected = c.turn == 0 ? Vector3f(0.5f, 0, 0) : Vector3f(0, 0, -0.5f);
        EXPECT_NEAR(delta.x, expected.x, 1e-4f);
        EXPECT_NEAR(delta.z, expected.z, 1e-4f);
        EXPECT_NEAR(animator.GetDeltaRotation().w, 1.0f, 1e-5f) << "no turn in the curves";
        const Vector3f moved = transform.GetPosition() - start;
        EXPECT_NEAR(moved.x, c.moved.x, 1e-4f);
        EXPECT_NEAR(moved.z, c.moved.z, 1e-4f);
        const kinetra::xform& root = animator.PeekAvatarSet().m_Memory->m_AvatarX;
        EXPECT_NEAR(root.t.x, transform.GetPosition().x, 1e-5f) << "the avatar's root follows the transform";
        EXPECT_NEAR(root.t.z, transform.GetPosition().z, 1e-5f);
        // Three frames were run, and the receiver is called once in each. Without a receiver there
        // must be no entry. The log is then cleared so that the next case counts from zero.
        EXPECT_EQ(std::count(MoveLog().begin(), MoveLog().end(), "move:forbidden"), c.receiver ? 3 : 0);
        MoveLog().clear();
    }
}

TEST_F(AnimatorScriptTest, AClipEventCallsItsScriptMethodOncePerSweep)
{
    using animator_move_scripts::MoveLog;
    Animator& animator = MakeAnimator();
    MakeTransform("Quad", animator.GetGameObject().GetTransformPtr());
    AnimatorController* controller = SlidingController();
    AnimationClip* slide = controller->m_AnimationClips[1];
    AnimationEvent hit;
    hit.functionName = "Hit";
    hit.time = 0.6f;
    // The event is added to the slide clip before the animator gets the controller, so it is there
    // when the clip is first played.
    slide->m_Events.push_back(hit);
    animator.SetRuntimeAnimatorController(controller);
    AddMoveScript(animator.GetGameObject());
    ASSERT_TRUE(animator.EnsureReady());
    animator.Play(0, Hash("Slide"), 0.0f);
    int hits = 0;
    for (int frame = 0; frame < 6; ++frame)
    {
        Frame(animator, 0.25f);
        hits = static_cast<int>(std::count(MoveLog().begin(), MoveLog().end(), "hit"));
        // The jump frame only lands at 0 s, so frame n sweeps up to 0.25 * n seconds. The event at
        // 0.6 lies between 0.5 (frame 2) and 0.75 (frame 3). It fires in frame 3, and the later
        // frames must not repeat it.
        EXPECT_EQ(hits, frame >= 3 ? 1 : 0)
            << "frame " << frame << ": the sweep up to " << 0.25f * float(frame);
    }
}

TEST_F(AnimatorTest, ARendererSeenAgainRunsOneForcedStepOfTheControllerWithTheFramesDelta)
{
    auto* time = static_cast<TimeManager*>(
        ProduceObject(TimeManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    // The forced step takes its delta from the time manager and not from a graph that the test
    // advances, so a manager with a positive delta has to be in the slot before the renderer is
    // seen.
    time->Reset();
    time->ResetTime();
    GameManager* previousTime = GetGameManagerPtrFromSlot(kTimeManagerSlot);
    SetGameManagerInSlot(kTimeManagerSlot, time);
    const float delta = time->GetDeltaTime();
    ASSERT_GT(delta, 0.0f);

    Animator& animator = MakeAnimator();
    Transform* quad = MakeTransform("Quad", animator.GetGameObject().GetTransformPtr());
    animator.SetRuntimeAnimatorController(SlidingController());
    animator.SetCullingMode(Animator::kCullingCompletely);
    Component* renderer = AddComponentByName(animator.GetGameObject(), "CulledProbe", nullptr);
    ASSERT_NE(renderer, nullptr);
    ASSERT_TRUE(animator.EnsureReady());
    Frame(animator, 0.25f);
    // The time given to Play is a fraction of the state's length: 0.5 is halfway, which is x = 1
    // on a slide from 0 to 2. The jump is only noted at this point and stays pending while the
    // animator is unseen.
    animator.Play(0, Hash("Slide"), 0.5f);
    EXPECT_EQ(CurrentState(animator), 0u) << "unseen: the jump waits for the next update";

    // Seen again: the state machines advance at once, outside the director's walk.
    renderer->InvokeEventCallbacks(kObjectEventBecameVisible);
    EXPECT_EQ(CurrentState(animator), 1u);
    EXPECT_EQ(animator.GetOwnedControllerPlayable()->GetMemory().m_ControllerMemory->m_FirstEval, 2)
        << "past the first evaluation once a frame is applied";
    // The forced step may already have played up to one frame delta past the jump, so x can lie up
    // to 2 * delta above 1. That is why the tolerance grows with the delta.
    EXPECT_NEAR(quad->GetLocalPosition().x, 1.0f, 2.0f * delta + 1e-4f)
        << "halfway through the slide, written";

    // The animator must hear that the renderer is gone before the slot gets its old manager back,
    // since visibility events can trigger a step that reads the time. The manager is destroyed
    // last, when nothing points to it any more.
    renderer->InvokeEventCallbacks(kObjectEventBecameInvisible);
    DestroyObjectImmediate(renderer, 0);
    SetGameManagerInSlot(kTimeManagerSlot, previousTime);
    DestroyObjectImmediate(time, 0);
}

// Stands in for the renderer's material-property binding: records the
// values written and the targets it is asked to take them back from.
class MaterialRecorder : public IAnimationBinding
{
public:
    int BindValue(Object&, const GenericBinding&, BoundCurve&) const override { return 100002; }
    void SetFloatValue(const BoundCurve&, float value) const override { written.push_back(value); }
    void ClearAnimatedValues(Object& target) const override { cleared.push_back(target.GetInstanceID()); }
    // The interface's methods are const, so the two records have to be mutable to be filled from
    // them.
    mutable std::vector<float> written;
    mutable std::vector<int32_t> cleared;
};

TEST_F(AnimatorTest, DeactivationTakesBackTheMaterialPropertiesItsCurvesWrote)
{
    constexpr int kMaterialBinding = 22;
    MaterialRecorder recorder;
    // A reference to the pointer in the global binding cache. Assigning to it replaces the binding
    // for the whole process, so the previous one has to be put back before the recorder, a local
    // object, goes out of scope.
    IAnimationBinding*& slot = GetAnimationBindingCache()->customBindings[kMaterialBinding];
    IAnimationBinding* previous = slot;
    slot = &recorder;

    Animator& animator = MakeAnimator();
    Component* renderer = AddComponentByName(animator.GetGameObject(), "CulledProbe", nullptr);
    ASSERT_NE(renderer, nullptr);
    auto glossClip = [&](float from, float to)
    {
        kinetra_testing::ClipBuilder builder;
        // Two curves with the same values at both ends, so idle writes 0.5 twice per frame. The
        // exact list further down shows that both properties were written, in order and once each.
        builder.Dense(2, 2, 1, 0, {from, from, to, to}).Deltas({{from, to}, {from, to}}).Times(0, 1);
        // Two properties of the one renderer: one target.
        AnimationClip* made =
            BuildAnimationClip(builder, {FloatProperty(25, 0x80000001u, 0, kMaterialBinding),
                                         FloatProperty(25, 0x80000002u, 0, kMaterialBinding)});
        m_Assets.push_back(made);
        return made;
    };
    animator.SetRuntimeAnimatorController(ControllerOf(glossClip(0.5f, 0.5f), glossClip(0, 1)));
    ASSERT_TRUE(animator.EnsureReady());
    ASSERT_EQ(animator.GetMaterialTargets().size(), 1u);
    EXPECT_EQ(animator.GetMaterialTargets()[0], renderer->GetInstanceID());
    Frame(animator, 0.25f);
    EXPECT_EQ(recorder.written, std::vector<float>({0.5f, 0.5f}));
    EXPECT_TRUE(recorder.cleared.empty());

    // Switching the object off is what has to trigger the clearing. Both curves drive the same
    // renderer, so it is named once, not once per curve, and the target list is empty afterwards.
    animator.GetGameObject().SetActive(false);
    EXPECT_EQ(recorder.cleared, std::vector<int32_t>{renderer->GetInstanceID()}) << "once per target";
    EXPECT_TRUE(animator.GetMaterialTargets().empty());
    GameObject* object = &animator.GetGameObject();
    // The object has to die while the recorder is still in the slot, because the animator may call
    // the binding during its teardown. Erasing it from m_Objects first keeps TearDown from
    // destroying it again.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), object));
    DestroyObjectImmediate(object, 0);
    slot = previous;
}

TEST_F(AnimatorTest, AReceiverSwitchingItsAnimatorOffInTheWriteLeavesTheOtherAnimatorsWrite)
{
    enum Switched
    {
        kAnimatorsObject,
        kItsParent,
    };
    for (Switched switched : {kAnimatorsObject, kItsParent})
    {
        SCOPED_TRACE(switched);
        GameObject& rig = CreateGameObjectWithHideFlags("Rig", true, 0, "Transform", nullptr);
        m_Objects.push_back(&rig);
        GameObject& firstObject = *MakeGameObject("First", rig.GetTransformPtr());
        // The first animator is put together by hand because it has to sit below the rig. Only the
        // rig is listed in m_Objects; destroying it takes the objects below it along.
        Animator& first = *static_cast<Animator*>(AddComponentByName(firstObject, "Animator", nullptr));
        GameObject& firstChild = *MakeGameObject("Probe", firstObject.GetTransformPtr());
        // What the probe switches off when its value changes: the animator's own object, or the
        // parent above it. In both cases the animator is deactivated in the middle of writing its
        // own values.
        GameObject* off = switched == kAnimatorsObject ? &firstObject : &rig;
        // Both the animator's object and its child carry such a probe, so the deactivation comes
        // from whichever is written first, while there are still values left to write.
        for (GameObject* object : {&firstObject, &firstChild})
            static_cast<AnimatedProbe*>(AddComponentByName(*object, "AnimatedProbe", nullptr))
                ->deactivateOnChange = off;
        first.SetRuntimeAnimatorController(ProbeController());

        Animator& second = MakeAnimator("Second");
        GameObject& secondChild = *MakeGameObject("Probe", second.GetGameObject().GetTransformPtr());
        std::vector<AnimatedProbe*> secondProbes;
        for (GameObject* object : {&second.GetGameObject(), &secondChild})
            secondProbes.push_back(
                static_cast<AnimatedProbe*>(AddComponentByName(*object, "AnimatedProbe", nullptr)));
        second.SetRuntimeAnimatorController(ProbeController());
        ASSERT_TRUE(first.EnsureReady());
        ASSERT_TRUE(second.EnsureReady());

        // Both graphs are advanced by hand and the stages run once, which puts the two animators
        // into one write pass. Frame would advance only one of them.
        first.GetGraph()->AdvanceTime(0.25f);
        second.GetGraph()->AdvanceTime(0.25f);
        GetDirectorManager().ExecuteStage(3);
        GetDirectorManager().ExecuteStage(4);
        EXPECT_FALSE(firstObject.IsActiveInHierarchy());
        EXPECT_EQ(nullptr, first.GetBindings()) << "released by the end of the pass";
        for (AnimatedProbe* probe : secondProbes)
        {
            // The second animator has to get all of its values on both probes, although the first
            // one was switched off during the same pass. The last check shows that the destroy
            // setting was restored on this path as well.
            EXPECT_EQ(7.0f, probe->speed);
            EXPECT_EQ(Vector3f(1, 2, 3), probe->offset);
        }
        EXPECT_FALSE(IsImmediateDestroyForbidden());
    }
}

TEST_F(AnimatorTest, GenericRootMotionReachesTheAnimatorThroughEveryLayerThatCarriesIt)
{
    struct Case
    {
        const char* name;
        bool secondLayer;
        float weight;
        bool skeletonMask;
        // Only the masked layer and the layer at weight 0 let the motion of the first layer
        // through unchanged. An unmasked layer at full weight that plays the still clip overrides
        // it, so the root does not move although the first layer slides.
        float moved; // along x in the second slide frame
    };
    const Case cases[] = {
        {"one layer", false, 0, false, 0.5f},
        {"a second layer at weight 0", true, 0, false, 0.5f},
        {"a masked second layer at weight 1", true, 1, true, 0.5f},
        {"a still second layer at weight 1 overrides", true, 1, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        kinetra_testing::ControllerBuilder builder = IdleAndSlide();
        if (c.secondLayer)
        {
            kinetra_testing::LayerSpec layer;
            layer.machine = 1;
            layer.weight = c.weight;
            if (c.skeletonMask)
                layer.mask = {
                    kinetra::SkeletonMaskElement{CRC32End(CRC32Update(CRC32Begin(), "Quad", 4)), 1.0f}};
            builder.layers.push_back(layer);
            kinetra_testing::StateSpec state;
            state.nameID = uint32_t(Hash("Still"));
            state.trees = {{kinetra_testing::Leaf(0)}};
            kinetra_testing::MachineSpec machine;
            // The second machine has a single state on leaf 0, the still clip. Play is called for
            // layer 0 only, so this layer never leaves that state.
            machine.states = {state};
            builder.machines.push_back(machine);
        }
        Animator& animator = MakeAnimator();
        animator.SetApplyRootMotion(true);
        animator.SetRuntimeAnimatorController(MovingController(builder));
        ASSERT_TRUE(animator.EnsureReady());
        Frame(animator, 0.25f);
        animator.Play(0, Hash("Slide"), 0.0f);
        Frame(animator, 0.25f);
        const Vector3f start = animator.GetGameObject().GetTransform().GetPosition();
        Frame(animator, 0.25f);
        const Vector3f moved = animator.GetGameObject().GetTransform().GetPosition() - start;
        EXPECT_NEAR(moved.x, c.moved, 1e-4f);
        EXPECT_NEAR(animator.GetDeltaPosition().x, c.moved, 1e-4f);
    }
}

TEST_F(AnimatorTest, AnimatorsEvaluateAndWriteOnWorkersWithTheSameResults)
{
    // Enough transform curves in all that the write pass hands them to the
    // workers too: 30 animators of 46 children, each child's position,
    // rotation and scale animated ("Slide" moves every child from x = 0 to 2).
    constexpr int kAnimators = 30;
    constexpr uint32_t kChildren = 46;
    std::vector<std::string> names;
    std::vector<GenericBinding> bindings;
    std::vector<kinetra::ValueDelta> deltas;
    std::vector<float> frames[2];
    // Three bindings for each child: position, rotation and scale. That gives 30 * 46 * 3 = 4140
    // transform curves in all, which is the amount of work the test depends on.
    for (uint32_t c = 0; c < kChildren; ++c)
    {
        names.push_back("Child" + std::to_string(c));
        const uint32_t path = CRC32End(CRC32Update(CRC32Begin(), names.back().data(), names.back().size()));
        bindings.push_back(TransformChannel(path, kBindTransformPosition));
        bindings.push_back(TransformChannel(path, kBindTransformRotation));
        bindings.push_back(TransformChannel(path, kBindTransformScale));
    }
    auto clip = [&](float to)
    {
        std::vector<float> samples;
        for (float x : {0.0f, to})
            for (uint32_t c = 0; c < kChildren; ++c)
                samples.insert(samples.end(), {x, 0, 0, 0, 0, 0, 1, 1, 1, 1});
        std::vector<kinetra::ValueDelta> ranges;
        for (uint32_t c = 0; c < kChildren; ++c)
            ranges.insert(ranges.end(),
                          {{0, to}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 1}, {1, 1}, {1, 1}, {1, 1}});
        kinetra_testing::ClipBuilder builder;
        builder.Dense(10 * kChildren, 2, 1, 0, samples).Deltas(ranges).Times(0, 1);
        AnimationClip* made = BuildAnimationClip(builder, bindings);
        m_Assets.push_back(made);
        return made;
    };
    AnimatorController* controller = ControllerOf(clip(0), clip(2));
    std::vector<Animator*> animators;
    for (int i = 0; i < kAnimators; ++i)
    {
        Animator& animator = MakeAnimator();
        for (const std::string& name : names)
            MakeTransform(name.c_str(), animator.GetGameObject().GetTransformPtr());
        animator.SetRuntimeAnimatorController(controller);
        ASSERT_TRUE(animator.EnsureReady());
        // Checks that all 138 curves were bound. A name that did not match would quietly lower the
        // amount of work and could keep the writing off the workers.
        ASSERT_EQ(animator.GetBindings()->m_TransformCurveCount, 3 * kChildren);
        animators.push_back(&animator);
    }
    ASSERT_EQ(GetDirectorManager().GetParallelPrepareList(3).size(), size_t(kAnimators))
        << "the state machines advance on the workers";
    // The queue is global, so the test refuses to start if one exists. It is created only after
    // setup and destroyed before the results are read, so no worker is still running while the
    // transforms are checked.
    ASSERT_FALSE(JobQueueExists());
    CreateJobQueue("Animator Test Jobs", "Animator Worker", 3);
    auto frame = [&](float dt)
    {
        for (Animator* animator : animators)
            animator->GetGraph()->AdvanceTime(dt);
        GetDirectorManager().ExecuteStage(3);
        GetDirectorManager().ExecuteStage(4);
    };
    frame(0.25f);
    // Even animators start the slide at x = 0 and odd ones halfway at x = 1. Neighbours with
    // different results make a value written to the wrong animator visible.
    for (int i = 0; i < kAnimators; ++i)
        animators[i]->Play(0, Hash("Slide"), i % 2 == 0 ? 0.0f : 0.5f);
    // The first of these frames carries out the jumps and the second plays 0.25 s, which adds 0.5:
    // even animators end at 0.5 and odd ones at 1.5.
    frame(0.25f);
    frame(0.25f);
    DestroyJobQueue();
    for (int i = 0; i < kAnimators; ++i)
    {
        Transform& root = animators[i]->GetGameObject().GetTransform();
        // A quarter second past the jump at 2 units a second.
        const float expected = i % 2 == 0 ? 0.5f : 1.5f;
        // A sample of the children: 0, 15, 30 and 45. The last index is the last child, so the end
        // of the curve range is covered too.
        for (uint32_t c = 0; c < kChildren; c += 15)
        {
            EXPECT_NEAR(root.GetChild(c).GetLocalPosition().x, expected, 1e-4f)
                << "animator " << i << " child " << c;
            EXPECT_EQ(root.GetChild(c).GetPendingChangeFlags(), 0);
        }
    }
}

TEST_F(AnimatorTest, WithoutAControllerTheBoundGraphsClipsMakeTheAnimationSet)
{
    Animator& animator = MakeAnimator();
    Transform* quad = MakeTransform("Quad", animator.GetGameObject().GetTransformPtr());
    const uint32_t path = CRC32End(CRC32Update(CRC32Begin(), "Quad", 4));
    kinetra_testing::ClipBuilder builder;
    builder.Dense(3, 2, 1, 0, {0, 0, 0, 2, 0, 0}).Deltas({{0, 2}, {0, 0}, {0, 0}}).Times(0, 1);
    AnimationClip* clip = BuildAnimationClip(builder, {TransformChannel(path, kBindTransformPosition)});
    m_Assets.push_back(clip);
    kinetra::memory::KinetraAllocator allocator(kMemAnimation);
    auto* playable = NewAnimationPlayable<AnimationClipPlayable>(allocator);
    playable->SetClip(clip);
    // The call names DirectorPlayer because Animator has a Play of its own, for states, which
    // would hide the one that takes a playable.
    animator.DirectorPlayer::Play(playable, nullptr);

    Frame(animator, 0.25f);
    ASSERT_TRUE(animator.EnsureReady()) << "the graph's clip made the set";
    EXPECT_EQ(animator.GetBoundPlayable(), playable);
    EXPECT_EQ(animator.GetOwnedControllerPlayable(), nullptr);
    // The difference between two frames is compared, so the test does not depend on the time at
    // which the graph's first frame is sampled.
    const float first = quad->GetLocalPosition().x;
    Frame(animator, 0.25f);
    EXPECT_NEAR(quad->GetLocalPosition().x - first, 0.5f, 1e-4f) << "a quarter second at 2 units a second";

    // The clip changing lets the set go until the next build.
    clip->GetUsers().SendMessageToAll(kOnDidModifyMotion);
    EXPECT_EQ(animator.GetBindings(), nullptr);
    EXPECT_TRUE(animator.EnsureReady());

    GameObject* object = &animator.GetGameObject();
    // The animator is destroyed here so that it lets go of the playable before the playable is
    // freed. The playable belongs to the test: its animation data is released first, then the tree
    // goes back to the allocator that made it.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), object));
    DestroyObjectImmediate(object, 0);
    ReleaseAnimationPlayableTree(playable);
    playable->DestroyTree(allocator);
}

TEST_F(AnimatorTest, APlayedStateWritesARectTransformFloatAndTellsItsHierarchy)
{
    Animator& animator = MakeAnimator();
    GameObject& panel =
        *MakeGameObject("Panel", animator.GetGameObject().GetTransformPtr(), true, RectTransform::kClassID);
    const uint32_t path = CRC32End(CRC32Update(CRC32Begin(), "Panel", 5));
    auto pivotClip = [&](float from, float to)
    {
        kinetra_testing::ClipBuilder builder;
        builder.Dense(1, 2, 1, 0, {from, to}).Deltas({{from, to}}).Times(0, 1);
        AnimationClip* made = BuildAnimationClip(
            builder, {FloatProperty(RectTransform::kClassID, ComputeAttributeHash("m_Pivot.x"), path)});
        m_Assets.push_back(made);
        return made;
    };
    animator.SetRuntimeAnimatorController(ControllerOf(pivotClip(0.5f, 0.5f), pivotClip(0.0f, 1.0f)));
    ASSERT_TRUE(animator.EnsureReady());
    animator.Play(0, Hash("Slide"), 0.25f);
    // Cleared after the bindings are ready, so a set flag afterwards can only come from the write
    // in this frame.
    panel.GetTransform().SetHasChanged(false);
    Frame(animator, 0.25f);
    EXPECT_EQ(CurrentState(animator), 1u);
    // The frame that carries out a jump shows the requested time itself and does not add its own
    // delta: 0.25 on a pivot running from 0 to 1 gives 0.25, not 0.5.
    EXPECT_NEAR(static_cast<RectTransform&>(panel.GetTransform()).GetPivot().x, 0.25f, 1e-4f);
    EXPECT_TRUE(panel.GetTransform().GetHasChanged()) << "the write marks the panel's position changed";
    EXPECT_EQ(panel.GetTransform().GetPendingChangeFlags(), 0) << "and the hierarchy hears of it in the pass";
}

TEST_F(AnimatorScriptTest, HumanoidsSolveTheirPoseAndRunAnIKPassPerLayerThatAsksForIt)
{
    using animator_move_scripts::MoveLog;
    struct Case
    {
        const char* name;
        bool human;
        bool firstLayerIK;
        bool ikOnFeet; // of the states
        // The entries the script should log in one frame. The second layer keeps the default
        // settings of LayerSpec and asks for an IK pass, so it is heard for each human; the first
        // layer is heard only where the case turns its pass on.
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"generic: no IK pass", false, false, true, {}},
        {"second layer", true, false, true, {"ik:1:forbidden"}},
        {"both layers, feet free", true, true, false, {"ik:0:forbidden", "ik:1:forbidden"}},
    };
    // The human job waves run on workers.
    ASSERT_FALSE(JobQueueExists());
    struct Workers
    {
        // Ties the queue to the scope. An ASSERT returns from the test in the middle, and the
        // destructor still takes the global queue down, so the next test that needs one finds
        // none.
        Workers() { CreateJobQueue("Animator Test Jobs", "Animator Worker", 3); }
        ~Workers() { DestroyJobQueue(); }
    } workers;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Animator& animator = MakeAnimator();
        Transform& root = animator.GetGameObject().GetTransform();
        std::vector<Transform*> bones;
        // Bones and avatar are made in the generic case too, but the avatar is not assigned there.
        // The same bones can then show that a generic animator leaves them at (9, 9, 9).
        Avatar* avatar = HumanoidAvatar(root, bones);
        // Human node 3 is avatar node 4, because the human skeleton has no entry for the root.
        // This is the reference pose of the bone read below as bones[4].
        const kinetra::xform lowerLeg = avatar->GetAsset()->m_Human->m_SkeletonPose->m_X[3];
        if (c.human)
            animator.SetAvatar(avatar);
        kinetra_testing::ControllerBuilder builder = IdleAndSlide();
        kinetra_testing::LayerSpec first;
        first.ikPass = c.firstLayerIK;
        builder.layers = {first, kinetra_testing::LayerSpec{}};
        for (kinetra_testing::StateSpec& state : builder.machines[0].states)
            state.ikOnFeet = c.ikOnFeet;
        Transform* quad = MakeTransform("Quad", &root);
        const uint32_t quadPath = CRC32End(CRC32Update(CRC32Begin(), "Quad", 4));
        kinetra_testing::ClipBuilder clip;
        clip.Dense(3, 2, 1, 0, {5, 0, 0, 5, 0, 0}).Deltas({{5, 5}, {0, 0}, {0, 0}}).Times(0, 1);
        // One constant clip serves both states. It drives a plain transform that is no bone, to
        // show that generic curves are still written when the human pose is solved.
        AnimationClip* hold = BuildAnimationClip(clip, {TransformChannel(quadPath, kBindTransformPosition)});
        m_Assets.push_back(hold);
        animator.SetRuntimeAnimatorController(ControllerOf(hold, hold, builder));
        auto* script = static_cast<MonoBehaviour*>(
            ProduceObject(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        script->Reset();
        animator.GetGameObject().AttachComponent(*script);
        script->SetScriptFromClass(zembla::ClassOf<animator_move_scripts::IKScript>(), nullptr);
        script->AwakeAfterLoad(4);
        ASSERT_TRUE(animator.EnsureReady());
        EXPECT_EQ(animator.IsHumanAvatar(), c.human);

        Frame(animator, 0.25f);
        EXPECT_EQ(MoveLog(), c.heard);
        EXPECT_NEAR(quad->GetLocalPosition().x, 5.0f, 1e-4f) << "generic curves write on a humanoid too";
        EXPECT_FALSE(animator.IsInIK());
        EXPECT_EQ(animator.PeekAvatarSet().m_EvalInput->m_StabilizeFeet, c.ikOnFeet)
            << "the states ask for the feet to be stabilised";
        EXPECT_TRUE(animator.PeekAvatarSet().m_Memory->m_SkeletonPoseOutputReady);
        const Vector3f leg = bones[4]->GetLocalPosition();
        if (c.human)
        {
            // Muscles only turn bones: the lower leg keeps its reference offset.
            EXPECT_NEAR(leg.x, lowerLeg.t.x, 1e-4f);
            EXPECT_NEAR(leg.y, lowerLeg.t.y, 1e-4f);
            EXPECT_NEAR(leg.z, lowerLeg.t.z, 1e-4f);
            EXPECT_EQ(bones[4]->GetPendingChangeFlags(), 0) << "the hierarchy has heard of the writes";
        }
        else
            EXPECT_EQ(leg, Vector3f(9, 9, 9)) << "a generic avatar writes no human bones";
        // The next case's frames are its own.
        animator.SetEnabled(false);
        // The animator is disabled by now, since the stages would otherwise keep updating it
        // during the next case and its IK calls would mix with the new ones in this shared log.
        MoveLog().clear();
    }
}

TEST_F(AnimatorTest,
       AHumanoidWithoutTransformHierarchyPlacesItsExposedTransformsWhereTheHierarchyPutsTheBones)
{
    ASSERT_FALSE(JobQueueExists());
    struct Workers
    {
        Workers() { CreateJobQueue("Animator Test Jobs", "Animator Worker", 3); }
        ~Workers() { DestroyJobQueue(); }
    } workers;
    // Avatar node numbers, used three times: as the names of the exposed transforms, as indices
    // into bones, and as the expected count of exposed bindings.
    const uint32_t kExposed[] = {4, 7, 12};
    // The same humanoid twice at (3, 0, 0): once with its bone hierarchy, once
    // without it, with only the nodes above as children of the animator.
    Animator* animators[2] = {};
    std::vector<Transform*> bones;
    std::vector<Transform*> exposed;
    Transform* elsewhere = nullptr;
    // Counts down so that the full hierarchy is built first. The counter is also the index into
    // animators: 1 has the hierarchy and 0 does not.
    for (int withHierarchy = 1; withHierarchy >= 0; --withHierarchy)
    {
        Animator& animator = MakeAnimator(withHierarchy ? "WithHierarchy" : "WithoutHierarchy");
        Transform& root = animator.GetGameObject().GetTransform();
        root.SetPosition(Vector3f(3, 0, 0));
        std::vector<Transform*> made;
        // The optimised object has no bones: those the avatar is made from stand elsewhere.
        if (!withHierarchy)
        {
            elsewhere = MakeTransform("Elsewhere", nullptr);
            m_Objects.push_back(elsewhere->GetGameObjectPtr());
        }
        Transform& boneRoot = withHierarchy ? root : *elsewhere;
        // The name IDs are asked for because the exposed transforms stand directly below the
        // animator. Their paths, such as "b7", are not the paths of the bones deeper in the
        // hierarchy, while the bare names agree.
        Avatar* avatar = HumanoidAvatar(boneRoot, made, 1.0f, true);
        if (withHierarchy)
            bones = made;
        else
        {
            for (uint32_t node : kExposed)
                exposed.push_back(MakeTransform(("b" + std::to_string(node)).c_str(), &root));
            // Turned off before the avatar is assigned and the bindings are made ready, so that
            // they are built for the exposed transforms and not for a hierarchy that is not there.
            animator.SetHasTransformHierarchy(false);
        }
        animator.SetAvatar(avatar);
        MakeTransform("Quad", &root);
        const uint32_t quadPath = CRC32End(CRC32Update(CRC32Begin(), "Quad", 4));
        kinetra_testing::ClipBuilder clip;
        clip.Dense(3, 2, 1, 0, {5, 0, 0, 5, 0, 0}).Deltas({{5, 5}, {0, 0}, {0, 0}}).Times(0, 1);
        AnimationClip* hold = BuildAnimationClip(clip, {TransformChannel(quadPath, kBindTransformPosition)});
        m_Assets.push_back(hold);
        animator.SetRuntimeAnimatorController(ControllerOf(hold, hold));
        ASSERT_TRUE(animator.EnsureReady());
        ASSERT_TRUE(animator.IsHumanAvatar());
        animators[withHierarchy] = &animator;
    }
    // All three exposed transforms must have been matched to skeleton nodes. Without this check an
    // unmatched one would only show later, as a wrong position.
    ASSERT_EQ(animators[0]->PeekAvatarSet().m_SkeletonBindings->m_ExposedCount, std::size(kExposed));
    for (Animator* animator : animators)
        animator->GetGraph()->AdvanceTime(0.25f);
    GetDirectorManager().ExecuteStage(3);
    GetDirectorManager().ExecuteStage(4);
    for (size_t i = 0; i < std::size(kExposed); ++i)
    {
        SCOPED_TRACE(kExposed[i]);
        const Vector3f placed = exposed[i]->GetPosition();
        const Vector3f bone = bones[kExposed[i]]->GetPosition();
        // The hierarchy's bones start at (9, 9, 9) under their parents.
        const Vector3f local = bones[kExposed[i]]->GetLocalPosition();
        // Guards against an empty success: if neither animator wrote anything, the comparisons of
        // placed and bone below would say little. The written bone must have left its starting
        // offset by more than 1.
        EXPECT_GT(Magnitude(local - Vector3f(9, 9, 9)), 1.0f) << "the bone was written";
        EXPECT_NEAR(placed.x, bone.x, 1e-4f);
        EXPECT_NEAR(placed.y, bone.y, 1e-4f);
        EXPECT_NEAR(placed.z, bone.z, 1e-4f);
        const Quaternionf a = exposed[i]->GetRotation();
        const Quaternionf b = bones[kExposed[i]]->GetRotation();
        // A quaternion and its negative describe the same rotation, so the dot product is compared
        // by its absolute value: 1 means equal, whichever sign was produced.
        EXPECT_NEAR(std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w), 1.0f, 1e-4f)
            << "the same rotation";
    }
}

TEST_F(AnimatorScriptTest, AHumanoidsRootMotionIsScaledByItsHuman)
{
    // The same motion curves on a generic avatar and on a human of scale 2.
    Vector3f delta[2];
    Vector3f moved[2];
    for (int human = 0; human < 2; ++human)
    {
        Animator& animator = MakeAnimator();
        std::vector<Transform*> bones;
        // The avatar is built in both runs, which keeps the objects alike; only the second run
        // assigns it. The difference between the results then comes from the human scale of 2.
        Avatar* avatar = HumanoidAvatar(animator.GetGameObject().GetTransform(), bones, 2.0f);
        if (human == 1)
            animator.SetAvatar(avatar);
        animator.SetApplyRootMotion(true);
        animator.SetRuntimeAnimatorController(MovingController());
        ASSERT_TRUE(animator.EnsureReady());
        ASSERT_EQ(animator.IsHumanAvatar(), human == 1);
        Frame(animator, 0.25f);
        animator.Play(0, Hash("Slide"), 0.0f);
        Frame(animator, 0.25f);
        Transform& transform = animator.GetGameObject().GetTransform();
        const Vector3f start = transform.GetPosition();
        Frame(animator, 0.25f);
        delta[human] = animator.GetDeltaPosition();
        moved[human] = transform.GetPosition() - start;
        const kinetra::xform& root = animator.PeekAvatarSet().m_Memory->m_AvatarX;
        EXPECT_NEAR(root.t.x, transform.GetPosition().x, 1e-5f) << "the avatar's root follows the transform";
        // Disabled so that the frames of the second run do not update this animator as well.
        animator.SetEnabled(false);
    }
    EXPECT_NEAR(delta[0].x, 0.5f, 1e-4f) << "a quarter second at 2 units a second";
    // The curve moves 2 units a second, so a quarter second gives 0.5, and the scale of 2 makes it
    // 1.0. The transform moves by the same amount because the delta is applied as it is reported.
    EXPECT_NEAR(delta[1].x, 1.0f, 1e-4f) << "twice that for the human";
    EXPECT_NEAR(moved[1].x, 1.0f, 1e-4f);
    EXPECT_NEAR(delta[1].z, 0.0f, 1e-5f);
}

TEST_F(AnimatorScriptTest, ABehaviourReleasingTheControllerInOnStateEnterEndsTheAnimatorsMessages)
{
    using animator_move_scripts::MoveLog;
    MonoScript* script =
        CreateMonoScriptForClass(zembla::ClassOf<animator_move_scripts::ReleasingBehaviour>());
    m_Assets.push_back(script);
    auto* listed = static_cast<MonoBehaviour*>(
        ProduceObject(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    listed->SetScriptFromClass(zembla::ClassOf<animator_move_scripts::ReleasingBehaviour>(), nullptr);
    ResetAndAwakeObject(*listed, true);
    // Put in front of the script asset, so TearDown destroys the behaviour before the script it
    // was made from.
    m_Assets.insert(m_Assets.begin(), listed);

    // Two behaviours on the idle state: the second never hears of it.
    AnimatorController* controller = SlidingController();
    StateMachineBehaviourVectorDescription& description =
        controller->m_StateMachineBehaviourVectorDescription;
    // The range starts at index 0 and covers 2 entries, and the index list {0, 1} points to two
    // list places that hold the same behaviour. The tables are changed before the animator gets
    // the controller, because the playable makes its instances from them.
    description.m_StateMachineBehaviourRanges[StateKey{uint32_t(Hash("Idle")) + 2, 0}] = StateRange{0, 2};
    description.m_StateMachineBehaviourIndices = {0, 1};
    controller->m_StateMachineBehaviours.push_back(PPtr<MonoBehaviour>(listed));
    controller->m_StateMachineBehaviours.push_back(PPtr<MonoBehaviour>(listed));

    Animator& animator = MakeAnimator();
    animator.SetRuntimeAnimatorController(controller);
    ASSERT_TRUE(animator.EnsureReady());
    AnimatorControllerPlayable* playable = animator.GetOwnedControllerPlayable();
    ASSERT_EQ(playable->GetBehaviourInstances().size(), 2u);
    // The instance ID is kept, not the object. After the frame the clone should be gone, and an ID
    // can still be looked up then, while a pointer would be dangling.
    const int32_t first = playable->GetBehaviourInstances()[0];
    animator_move_scripts::MainThread() = std::this_thread::get_id();
    // Set only once the animator is ready, so the controller is released during the frame and not
    // while the bindings are built.
    animator_move_scripts::ReleasingAnimator() = &animator;

    Frame(animator, 0.1f);
    // Cleared right after the frame. The static would otherwise outlive the animator, and the
    // following frame should show that messages have ended, not that they release something again.
    animator_move_scripts::ReleasingAnimator() = nullptr;
    // A single entry although two behaviours are listed: the first one releases the controller,
    // and the second must not be called on data that is gone.
    EXPECT_EQ(MoveLog(), std::vector<std::string>{"enter:0:animator:no-twin:main:forbidden"})
        << "on the main thread after the workers' preparation, once";
    EXPECT_EQ(animator.GetRuntimeAnimatorController(), nullptr);
    EXPECT_FALSE(playable->IsValid());
    EXPECT_EQ(InstanceIDToObject(first, 0), nullptr) << "the clones went once the call returned";
    // One more frame without a controller. The log must not grow, so no message was left queued
    // for the released instances.
    Frame(animator, 0.1f);
    EXPECT_EQ(MoveLog().size(), 1u);
}

namespace
{
// The clock and the step counter are globals because the time source is set as a plain function
// and the hook captures nothing, so neither can reach the fixture's members.
double s_FrameNow = 0.0;
double FrameNow()
{
    return s_FrameNow;
}
int s_FixedSteps = 0;

// Animators in running player-loop frames on a hand-moved clock at time scale 0.5.
class AnimatorRunningFrameTest : public AnimatorTest
{
protected:
    void SetUp() override
    {
        AnimatorTest::SetUp();
        // A copy of the whole hook table, taken before one entry is replaced, so that TearDown can
        // put everything back in one assignment.
        m_SavedHooks = GetPlayerLoopHooks();
        GetPlayerLoopHooks().PhysicsFixedUpdate = [] { ++s_FixedSteps; };
        // The time source is installed before ResetTime, so the manager starts counting from 10.0
        // on the test's clock. The other way round, the first delta would mix real time with the
        // time set by hand.
        s_FrameNow = 10.0;
        TimeManager::SetRealtimeSource(&FrameNow);
        m_Clock = static_cast<TimeManager*>(
            ProduceObject(TimeManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Clock->Reset();
        m_Clock->ResetTime();
        m_Clock->SetFixedDeltaTime(0.02f);
        m_Clock->SetTimeScale(0.5f);
        SetGameManagerInSlot(kTimeManagerSlot, m_Clock);
    }
    void TearDown() override
    {
        // Animators go while the clock is still in its slot. The slot is emptied before the clock
        // is destroyed, and the time source and the hooks, which are global, are put back at the
        // end.
        AnimatorTest::TearDown();
        SetGameManagerInSlot(kTimeManagerSlot, nullptr);
        DestroyObjectImmediate(m_Clock, 0);
        TimeManager::SetRealtimeSource(nullptr);
        GetPlayerLoopHooks() = m_SavedHooks;
    }
    PlayerLoopHooks m_SavedHooks = {};
    TimeManager* m_Clock = nullptr;
};
} // namespace

TEST_F(AnimatorRunningFrameTest, UpdateModesAdvanceByTheScaledTheUnscaledAndTheFixedClock)
{
    // The quads slide at 2 units a second of their animator's clock.
    Transform* quads[3] = {};
    for (int32_t mode = 0; mode < 3; ++mode)
    {
        Animator& animator = MakeAnimator(("Mode" + std::to_string(mode)).c_str());
        animator.SetUpdateMode(mode);
        quads[mode] = MakeTransform("Quad", animator.GetGameObject().GetTransformPtr());
        animator.SetRuntimeAnimatorController(SlidingController());
        ASSERT_TRUE(animator.EnsureReady());
        animator.Play(0, Hash("Slide"), 0.0f);
    }
    // Two frames to settle before measuring. The second moves the clock by 0.04 s, which is 0.02 s
    // at time scale 0.5 and so one fixed step's worth, giving the animator in mode 1 a chance to
    // take its jump as well.
    PlayerLoop();
    s_FrameNow += 0.04;
    PlayerLoop();
    struct Case
    {
        double realDelta;
        const char* fixedSteps;
    };
    // With the time scale of 0.5 these are 0.005, 0.02 and 0.1 scaled seconds against a fixed step
    // of 0.02: too little for a step, enough for one, and enough for several. In all, the slides
    // stay well below their length of 1 s, so no quad reaches the end and the movement stays
    // linear.
    const Case cases[] = {{0.01, "none"}, {0.04, "one"}, {0.2, "several"}};
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.fixedSteps);
        float before[3];
        for (int mode = 0; mode < 3; ++mode)
            before[mode] = quads[mode]->GetLocalPosition().x;
        // Set to zero for each row, so the count covers exactly the one player loop that follows.
        s_FixedSteps = 0;
        s_FrameNow += row.realDelta;
        PlayerLoop();
        if (std::string(row.fixedSteps) == "none")
            ASSERT_EQ(0, s_FixedSteps);
        else if (std::string(row.fixedSteps) == "one")
            ASSERT_EQ(1, s_FixedSteps);
        else
            ASSERT_GT(s_FixedSteps, 1);
        // The deltas are read back from the clock instead of being taken from the table, so the
        // check still holds if the manager limits a long frame.
        const float scaled = m_Clock->GetDeltaTime();
        const float unscaled = static_cast<float>(m_Clock->GetUnscaledDeltaTime());
        ASSERT_NEAR(scaled, 0.5f * unscaled, 1e-6f);
        EXPECT_NEAR(quads[0]->GetLocalPosition().x - before[0], 2.0f * scaled, 1e-4f)
            << "mode 0: the scaled delta";
        EXPECT_NEAR(quads[2]->GetLocalPosition().x - before[2], 2.0f * unscaled, 1e-4f)
            << "mode 2: the unscaled delta";
        // The animator in mode 1 moves with the steps that ran and not with the frame's delta:
        // none leaves the quad where it was, one moves it by 2 * 0.02 = 0.04, and several add up.
        EXPECT_NEAR(quads[1]->GetLocalPosition().x - before[1],
                    2.0f * 0.02f * static_cast<float>(s_FixedSteps), 1e-4f)
            << "mode 1: one fixed step each";
    }
}
