// Scripts' Animator: names to IDs, triggers and state jumps on the core's
// animator, the parameter warnings, the controller's twin and the gone animator.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animation/Controller/AnimatorControllerPlayable.h"
#include "Runtime/Animation/tests/ControllerTestSupport.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/ObjectTransferBytes.h"
#include "managed/OrvexEngine/Animator.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"

namespace
{
zembla::Ref<zembla::String> Text(const char* text)
{
    return zembla::String::FromUtf8(text);
}

// The hash is signed for scripts, while the controller data holds unsigned IDs. The casts below
// keep the same 32 bits, so a negative hash still matches.
int32_t Hash(const char* text)
{
    return OrvexEngine::Animator::StringToHash(Text(text));
}

// One layer: "Idle" leads to "Slide" on the trigger "Go"; "Speed" is a float.
AnimatorController* IdleAndSlide()
{
    kinetra_testing::ControllerBuilder builder;
    builder.parameters = {{uint32_t(Hash("Go")), kinetra::kTriggerType, 0},
                          {uint32_t(Hash("Speed")), kinetra::kFloatType, 1.0f}};
    builder.layers = {kinetra_testing::LayerSpec{}};
    kinetra_testing::MachineSpec machine;
    kinetra_testing::StateSpec idle;
    idle.nameID = uint32_t(Hash("Idle"));
    idle.trees = {{kinetra_testing::Leaf(0)}};
    kinetra_testing::TransitionSpec toSlide;
    // An index into machine.states, where Idle is 0 and Slide is 1. Reordering that list would
    // change the transition's target and the numbers CurrentState is compared with.
    toSlide.destination = 1;
    // No blend time, so a single Advance after the trigger is enough to arrive in Slide.
    toSlide.duration = 0;
    toSlide.conditions = {{kinetra::IfTrue, uint32_t(Hash("Go")), 0}};
    idle.transitions = {toSlide};
    kinetra_testing::StateSpec slide;
    slide.nameID = uint32_t(Hash("Slide"));
    slide.trees = {{kinetra_testing::Leaf(0)}};
    machine.states = {idle, slide};
    builder.machines = {machine};
    // The controller is created empty, filled from serialized bytes and then woken, as a loaded
    // asset would be. The caller has to destroy it.
    auto* controller = static_cast<AnimatorController*>(
        ProduceObject(AnimatorController::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    const std::vector<uint8_t> bytes = animation_testing::StoredController(0, {}, {}, {}, builder);
    // The reader has to consume every byte; a different count means that the writer and the reader
    // disagree about the layout.
    EXPECT_EQ(ReadObjectTransfer(*controller, bytes), bytes.size());
    controller->AwakeAfterLoad(0);
    return controller;
}

// Steps the controller directly, without a player loop. Frame 1 covers 0.1 to 0.2 seconds and
// frame 2 covers 0.2 to 0.3, so consecutive numbers give adjoining intervals and a new updateId
// each time. The animator must already have a controller, as its playable is used unchecked.
void Advance(::Animator& animator, int32_t frame)
{
    FrameData data;
    data.updateId = frame;
    data.lastTime = 0.1 * frame;
    data.time = 0.1 * (frame + 1);
    animator.GetOwnedControllerPlayable()->PrepareFrame(data);
}

uint32_t CurrentState(const ::Animator& animator)
{
    return animator.GetOwnedControllerPlayable()->GetLayerStateMachineMemory(0)->m_CurrentStateIndex;
}

TEST(AnimatorBindingTest, StringToHashIsTheChecksumOfTheName)
{
    // A null string does not raise; it hashes to 0, as the empty one does.
    EXPECT_EQ(OrvexEngine::Animator::StringToHash(zembla::Ref<zembla::String>()), 0);
    EXPECT_EQ(Hash(""), 0);
    EXPECT_EQ(Hash("Jump"), 125937960);
}

TEST(AnimatorBindingTest, ScriptsSetTriggersPlayStatesAndReadTheController)
{
    GameObject& object = CreateGameObject("Animated", "Transform", "Animator", nullptr);
    ::Animator& animator = *static_cast<::Animator*>(object.FindComponentDerivedFrom(::Animator::kClassID));
    auto* managed = reinterpret_cast<OrvexEngine::Animator*>(ScriptingWrapperFor(&animator));
    ASSERT_NE(managed, nullptr);
    EXPECT_TRUE(managed->get_runtimeAnimatorController().IsNull());
    {
        LogCapture capture;
        managed->SetTrigger(Text("Go"));
        EXPECT_TRUE(capture.Messages().empty()) << "no controller playable: code 64 composes no text";
    }

    AnimatorController* controller = IdleAndSlide();
    animator.SetRuntimeAnimatorController(controller);
    // Scripts get the very wrapper the engine keeps for this controller, so comparing references
    // works.
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(managed->get_runtimeAnimatorController().Get()),
              ScriptingWrapperFor(controller));
    {
        LogCapture capture;
        // "Missing" is no parameter at all, whereas "Speed" exists but is a float. The two cases
        // give different warnings, and neither call raises.
        managed->SetTrigger(Text("Missing"));
        managed->ResetTrigger(Text("Speed"));
        capture.Expect("Parameter 'Missing' does not exist.");
        capture.Expect("Parameter type 'Speed' does not match.");
    }
    // Runs one frame before the trigger is set, so that the move to Slide is seen to come from the
    // trigger.
    Advance(animator, 1);
    managed->SetTrigger(Text("Go"));
    Advance(animator, 2);
    EXPECT_EQ(CurrentState(animator), 1u);
    // Slide has no transitions of its own, so Play is what brings the machine back to Idle. The
    // jump is checked after the next Advance.
    managed->Play(Text("Idle"));
    Advance(animator, 3);
    EXPECT_EQ(CurrentState(animator), 0u);
    managed->Play(Hash("Slide"), 0, 0.0f);
    Advance(animator, 4);
    EXPECT_EQ(CurrentState(animator), 1u);

    // The native animator goes with its object, but the managed one stays and is used below to
    // show what scripts get from a destroyed animator.
    DestroyObjectImmediate(&object, 0);
    DestroyAndFreeObject(controller);
    // The unary plus turns each captureless lambda into a plain function pointer. Without it every
    // lambda has a type of its own and the braced list has no common element type.
    for (auto body : {+[](OrvexEngine::Animator* gone) { gone->SetTrigger(Text("Go")); },
                      +[](OrvexEngine::Animator* gone) { gone->ResetTrigger(Text("Go")); },
                      +[](OrvexEngine::Animator* gone) { gone->Play(1); },
                      +[](OrvexEngine::Animator* gone) { gone->get_runtimeAnimatorController(); }})
    {
        const auto raised = OrvexEngine::testing::RaisedException([&] { body(managed); });
        EXPECT_EQ(raised.first, "System.NullReferenceException");
        EXPECT_EQ(raised.second, "");
    }
}
} // namespace
