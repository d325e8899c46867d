/*
 * Drives native MonoBehaviours with test scripts through awake, enable, start, update, disable and
 * destroy, and checks the order of the callbacks. The scripts write to one shared call log that
 * the tests compare as a joined string, so a test interested in later calls clears it first.
 * RunUpdate plays a frame's update, while RunDelayedCalls runs queued work without one. Further
 * tests cover calls with one argument, the animation binding of the enabled flag, adding and
 * finding components by script, and the user authorization dialog.
 */
#include <gtest/gtest.h>

#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Behaviours/MonoBehaviourPropertyBinding.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Mono/Scripting/ScriptingComponentSearch.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/DelayedCallManager.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingAnimationModule.h"

using namespace mono_test;
using zembla::ClassOf;

using MonoBehaviourLifeCycle = ScriptComponentTest;

TEST_F(MonoBehaviourLifeCycle, EnabledBehaviourAwakesEnablesAndStartsBeforeItsFirstUpdate)
{
    GameObject& gameObject = NewGameObject("Player");
    AddScript(gameObject, ClassOf<Recorder>());
    EXPECT_EQ(JoinedCallLog(), "Awake OnEnable");
    // Adding the script doesn't call Start. It comes with the first update, just ahead of Update,
    // and the second update doesn't repeat it.
    RunUpdate();
    RunUpdate();
    EXPECT_EQ(JoinedCallLog(), "Awake OnEnable Start Update Update");
}

TEST_F(MonoBehaviourLifeCycle, DisabledBehaviourOnActiveObjectOnlyAwakesUntilEnabled)
{
    GameObject& gameObject = NewGameObject("Player");
    ::MonoBehaviour& behaviour = AddScript(gameObject, ClassOf<Recorder>(), false);
    // Awake depends on the game object being active, not on the behaviour being enabled, so it's
    // already in the log although this update passes the behaviour by.
    RunUpdate();
    EXPECT_EQ(JoinedCallLog(), "Awake");
    behaviour.SetEnabled(true);
    RunUpdate();
    EXPECT_EQ(JoinedCallLog(), "Awake OnEnable Start Update");
}

TEST_F(MonoBehaviourLifeCycle, InactiveObjectsBehaviourGetsNothingUntilActivation)
{
    GameObject& gameObject = NewGameObject("Player", false);
    AddScript(gameObject, ClassOf<Recorder>());
    RunUpdate();
    EXPECT_EQ(JoinedCallLog(), "");
    gameObject.SetActive(true);
    EXPECT_EQ(JoinedCallLog(), "Awake OnEnable");
    // Start doesn't need an update: activation leaves it to the delayed calls of the frame start,
    // which run it here with no Update after it.
    RunDelayedCalls(kDelayedCallFrameStart);
    EXPECT_EQ(JoinedCallLog(), "Awake OnEnable Start");
}

TEST_F(MonoBehaviourLifeCycle, ThrowingAwakeLeavesTheBehaviourDisabled)
{
    GameObject& gameObject = NewGameObject("Player");
    LogCapture capture;
    capture.Expect("awake failed");
    ::MonoBehaviour& behaviour = AddScript(gameObject, ClassOf<ThrowingAwake>());
    RunUpdate();
    // The failed Awake switches the behaviour off, so the update before this had nothing to run
    // and the log ends at Awake.
    EXPECT_FALSE(behaviour.GetEnabled());
    EXPECT_EQ(JoinedCallLog(), "Awake");
}

TEST_F(MonoBehaviourLifeCycle, ReenablingGivesOnEnableEachTimeAndStartOnce)
{
    GameObject& gameObject = NewGameObject("Player");
    ::MonoBehaviour& behaviour = AddScript(gameObject, ClassOf<Recorder>());
    RunUpdate();
    behaviour.SetEnabled(false);
    behaviour.SetEnabled(true);
    RunUpdate();
    // The second OnEnable is followed by Update with no Start between them: that Start has run is
    // remembered across a disable.
    EXPECT_EQ(JoinedCallLog(), "Awake OnEnable Start Update OnDisable OnEnable Update");
}

TEST_F(MonoBehaviourLifeCycle, DestroyingCallsOnDestroyOnlyAfterAwake)
{
    GameObject& awoken = NewGameObject("Awoken");
    AddScript(awoken, ClassOf<Recorder>());
    GameObject& sleeping = NewGameObject("Sleeping", false);
    AddScript(sleeping, ClassOf<Recorder>());
    // The sleeping object never awoke, so destroying it adds nothing to the log, not even
    // OnDisable. The awoken one below gets OnDisable first and then OnDestroy.
    DestroyObjectImmediate(&sleeping, 0);
    EXPECT_EQ(JoinedCallLog(), "Awake OnEnable");
    DestroyObjectImmediate(&awoken, 0);
    EXPECT_EQ(JoinedCallLog(), "Awake OnEnable OnDisable OnDestroy");
}

TEST_F(MonoBehaviourLifeCycle, DestroyingItselfAgainFromOnDestroyIsReported)
{
    GameObject& gameObject = NewGameObject("Player");
    ::MonoBehaviour& behaviour = AddScript(gameObject, ClassOf<DestroysItselfAgain>());
    LogCapture capture;
    // The script's OnDestroy asks for its own destruction while that is already under way; the
    // nested request is answered with this error.
    capture.Expect(
        "DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour");
    DestroyObjectImmediate(&behaviour, 0);
}

TEST_F(MonoBehaviourLifeCycle, EnabledOnlyMessagesSkipDisabledBehaviours)
{
    GameObject& gameObject = NewGameObject("Player");
    ::MonoBehaviour& behaviour = AddScript(gameObject, ClassOf<Recorder>());
    behaviour.SetEnabled(false);
    CallLog().clear();
    // Both messages are sent to the disabled script but just OnBecameVisible arrives:
    // OnWillRenderObject is held back until the behaviour is enabled, as the second half shows.
    gameObject.DispatchMessage(kOnWillRenderObject);
    gameObject.DispatchMessage(kOnBecameVisible);
    EXPECT_EQ(JoinedCallLog(), "OnBecameVisible");
    behaviour.SetEnabled(true);
    CallLog().clear();
    gameObject.DispatchMessage(kOnWillRenderObject);
    EXPECT_EQ(JoinedCallLog(), "OnWillRenderObject");
}

TEST_F(MonoBehaviourLifeCycle, CallsWithOneArgumentConvertOrRefuse)
{
    GameObject& gameObject = NewGameObject("Player");
    ::MonoBehaviour& behaviour = AddScript(gameObject, ClassOf<Recorder>());
    CallLog().clear();
    ScriptingMethodPtr takesInt = behaviour.FindMethod("TakesInt");
    ASSERT_NE(takesInt, nullptr);
    const ScriptingCoreClasses& core = GetMonoManager().GetCoreClasses();
    // The conversion to int cuts toward zero: 2.9 gives 2 and -2.9 gives -2, where rounding down
    // would give -3.
    for (float value : {2.9f, -2.9f})
        behaviour.InvokeMethodOrCoroutine(takesInt, ScriptingBox(core.single, &value));
    const double doubleValue = 7.5;
    behaviour.InvokeMethodOrCoroutine(takesInt, ScriptingBox(core.doubleClass, &doubleValue));
    EXPECT_EQ(JoinedCallLog(), "TakesInt 2 TakesInt -2 TakesInt 7");

    LogCapture capture;
    capture.Expect("Calling function TakesInt with no parameters but the function requires 1.");
    // A null argument counts as no argument, so a method that needs one is refused, with an error
    // that also names the script's class.
    behaviour.InvokeMethodOrCoroutine(takesInt, nullptr);
    EXPECT_EQ(capture.Count("Failed to call function TakesInt of class Recorder"), 1);
}

TEST_F(MonoBehaviourLifeCycle, PropertyBindingDrivesEnabled)
{
    GameObject& gameObject = NewGameObject("Player");
    ::MonoBehaviour& behaviour = AddScript(gameObject, ClassOf<Recorder>());
    const MonoBehaviourPropertyBinding binding;
    GenericBinding generic;
    // A float curve on m_Enabled can be bound; an object-reference curve, another property name
    // and a null name are turned down.
    EXPECT_TRUE(binding.GenerateBinding("m_Enabled", false, generic));
    EXPECT_FALSE(binding.GenerateBinding("m_Enabled", true, generic)) << "no object-reference curve";
    EXPECT_FALSE(binding.GenerateBinding("m_Speed", false, generic));
    EXPECT_FALSE(binding.GenerateBinding(nullptr, false, generic));

    BoundCurve bound;
    EXPECT_EQ(binding.BindValue(behaviour, generic, bound), 100001);
    // The curve holds the behaviour's address, so it may be used no longer than the behaviour
    // lives.
    EXPECT_EQ(bound.targetObject, &behaviour);
    EXPECT_EQ(binding.GetFloatValue(bound), 1.0f);
    // Values near zero mean off, whatever their sign: 0.0005 and -0.0005 disable, while 0.002 and
    // -0.5 enable. The behaviour starts enabled and the rows alternate, so each write has to flip
    // the flag and a write that did nothing would be noticed.
    const struct
    {
        float value;
        bool enabled;
    } cases[] = {{0.0005f, false}, {-0.5f, true}, {-0.0005f, false}, {0.002f, true}, {0.0f, false}};
    for (const auto& c : cases)
    {
        binding.SetFloatValue(bound, c.value);
        EXPECT_EQ(behaviour.GetEnabled(), c.enabled) << c.value;
        // Reading gives the flag back as 1 or 0, not the number written: after -0.5 it reads 1.
        EXPECT_EQ(binding.GetFloatValue(bound), c.enabled ? 1.0f : 0.0f) << c.value;
    }
    // Object-reference access does nothing in this binding: the write of 42 leaves the behaviour
    // disabled, as the last row put it, and the read gives 0.
    binding.SetPPtrValue(bound, 42);
    EXPECT_EQ(binding.GetPPtrValue(bound), 0);
    EXPECT_FALSE(behaviour.GetEnabled());
}

TEST(MonoBehaviourAnimationBindingTest, RegistersAsType24OfClass114OnlyWhenTheAnimationModuleAnswers)
{
    // The program's class start-up may have registered the binding with its
    // own animation module: it is taken out for the test and put back after.
    IAnimation* const published = GetIAnimation();
    // Has to be noted before the cleanup, which clears the binding.
    const bool held = GetMonoBehaviourPropertyBinding() != nullptr;
    CleanupMonoBehaviourAnimationBinding();

    SetIAnimation(nullptr);
    // With no animation module there is nothing to register with, so the call leaves the binding
    // unset and doesn't fail.
    InitializeMonoBehaviourAnimationBinding();
    EXPECT_EQ(GetMonoBehaviourPropertyBinding(), nullptr);

    RecordingAnimationModule animation;
    SetIAnimation(&animation);
    InitializeMonoBehaviourAnimationBinding();
    // The repeated call finds the binding in place and registers nothing more, which the size of 1
    // below confirms.
    InitializeMonoBehaviourAnimationBinding();
    ASSERT_EQ(animation.registered.size(), 1u) << "registered once";
    EXPECT_EQ(animation.registered[0].classID, 114);
    EXPECT_EQ(animation.registered[0].bindingType, 24);
    EXPECT_EQ(animation.registered[0].binding, GetMonoBehaviourPropertyBinding());
    CleanupMonoBehaviourAnimationBinding();
    EXPECT_EQ(GetMonoBehaviourPropertyBinding(), nullptr);
    // Cleanup makes a second registration, with a null binding, so the module doesn't keep a
    // pointer to the one just removed.
    ASSERT_EQ(animation.registered.size(), 2u);
    EXPECT_EQ(animation.registered[1].binding, nullptr) << "the slot is cleared";

    // The recording module is a local and ends with this test, so the published module has to be
    // back in place first. The binding is then registered with that one, if it was held at the
    // start.
    SetIAnimation(published);
    if (held)
        InitializeMonoBehaviourAnimationBinding();
    EXPECT_EQ(GetMonoBehaviourPropertyBinding() != nullptr, held);
}

TEST_F(MonoBehaviourLifeCycle, ScriptableObjectsAwakeAndEnableOnCreation)
{
    ::MonoBehaviour* settings = static_cast<::MonoBehaviour*>(
        ProduceObject(::MonoBehaviour::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    // No fixture helper made this object, so its ID is put on the fixture's list of created
    // objects by hand.
    m_Created.push_back(settings->GetInstanceID());
    // The script is set before the object is awoken, because Awake and OnEnable need a script
    // instance to run on.
    settings->SetScriptFromClass(ClassOf<Settings>(), nullptr);
    ResetAndAwakeObject(*settings, true);
    EXPECT_EQ(settings->GetScriptType(), kScriptTypeScriptableObjectDerived);
    EXPECT_EQ(JoinedCallLog(), "Settings.Awake Settings.OnEnable");
}

TEST_F(MonoBehaviourLifeCycle, ScriptsAddedByNameAreCheckedAndBound)
{
    // Adding by name leads to these script objects: the behaviour added below carries the ID of
    // the Recorder one.
    MonoScript* recorder = CreateMonoScriptForClass(ClassOf<Recorder>());
    MonoScript* abstractScript = CreateMonoScriptForClass(ClassOf<AbstractScript>());
    MonoScript* settings = CreateMonoScriptForClass(ClassOf<Settings>());
    GameObject& gameObject = NewGameObject("Player");

    EngineString error;
    EXPECT_EQ(AddComponentByName(gameObject, "AbstractScript", &error), nullptr);
    EXPECT_STREQ(error.c_str(),
                 "Can't add script behaviour AbstractScript. The script class can't be abstract!");
    EXPECT_EQ(AddComponentByName(gameObject, "Settings", &error), nullptr);
    EXPECT_STREQ(error.c_str(),
                 "Can't add script behaviour Settings. The script needs to derive from MonoBehaviour!");
    EXPECT_EQ(JoinedCallLog(), "");
    // The refused scripts leave no half-made component behind: the one counted here is the
    // transform the game object came with.
    EXPECT_EQ(gameObject.GetComponentCount(), 1);

    // Emptied by hand, so the check below shows that a successful add writes no message.
    error = "";
    auto* added = static_cast<::MonoBehaviour*>(AddComponentByName(gameObject, "Recorder", &error));
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(added->GetScriptInstanceID(), recorder->GetInstanceID());
    EXPECT_EQ(JoinedCallLog(), "Awake OnEnable");
    EXPECT_EQ(gameObject.GetComponentCount(), 2);

    // These scripts aren't on the fixture's list, so the test destroys them itself.
    for (MonoScript* script : {recorder, abstractScript, settings})
        DestroyObjectImmediate(script, 0);
}

TEST_F(MonoBehaviourLifeCycle, ComponentsAreFoundByEngineClassOrByScript)
{
    MonoScript* recorderScript = CreateMonoScriptForClass(ClassOf<Recorder>());
    MonoScript* settingsScript = CreateMonoScriptForClass(ClassOf<Settings>());
    GameObject& gameObject = NewGameObject("Player");
    ::Component& transform = gameObject.GetComponentAtIndex(0);
    ::MonoBehaviour& recorder = AddScript(gameObject, ClassOf<Recorder>());

    struct Case
    {
        int classID;
        const MonoScript* script;
        ::Component* expected;
    };
    // For MonoBehaviour the class ID alone isn't enough, since behaviours of different scripts
    // share it: with no script, or with one that no component here uses, the result is null.
    // Another class ID is matched by class, which is why the second row gives the transform
    // despite its script.
    const Case cases[] = {
        {gameObject.GetComponentClassIDAtIndex(0), nullptr, &transform},
        // An engine class finds the first component derived from it; the script is not looked at.
        {::Component::kClassID, recorderScript, &transform},
        {::MonoBehaviour::kClassID, nullptr, nullptr},
        {::MonoBehaviour::kClassID, settingsScript, nullptr},
        {::MonoBehaviour::kClassID, recorderScript, &recorder},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindComponentByClassOrScript(gameObject, c.classID, c.script), c.expected) << c.classID;

    EXPECT_EQ(DynamicCastToMonoBehaviour(&recorder), &recorder);
    EXPECT_EQ(DynamicCastToMonoBehaviour(&transform), nullptr);
    // The cast takes objects that aren't components, and null, and gives null for them too.
    EXPECT_EQ(DynamicCastToMonoBehaviour(&gameObject), nullptr);
    EXPECT_EQ(DynamicCastToMonoBehaviour(nullptr), nullptr);

    for (MonoScript* script : {recorderScript, settingsScript})
        DestroyObjectImmediate(script, 0);
}

TEST_F(MonoBehaviourLifeCycle, UserAuthorizationDialogIsMadeWhileAskedForAndDestroyedAfter)
{
    MonoScript* script = CreateMonoScriptForClass(ClassOf<UserAuthorizationDialog>());
    UserAuthorizationDialogState state;

    // Nothing is asked for and nothing was made, so the state keeps its ID of 0.
    EXPECT_EQ(UpdateUserAuthorizationDialog(state), nullptr);
    EXPECT_EQ(state.instanceID, 0);

    // The flag alone drives the dialog: while it's set, the update makes a game object holding a
    // transform and the script, and stores that object's ID in the state.
    state.requested = true;
    ::Component* behaviour = UpdateUserAuthorizationDialog(state);
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(behaviour->GetClassID(), ::MonoBehaviour::kClassID);
    EXPECT_EQ(static_cast<::MonoBehaviour*>(behaviour)->GetScriptInstanceID(), script->GetInstanceID());
    GameObject& dialog = behaviour->GetGameObject();
    EXPECT_EQ(state.instanceID, dialog.GetInstanceID());
    EXPECT_STREQ(dialog.GetName(), "");
    EXPECT_EQ(dialog.GetHideFlags(), 1);
    EXPECT_EQ(dialog.GetComponentCount(), 2);
    // Asked for again, the same object serves.
    EXPECT_EQ(UpdateUserAuthorizationDialog(state), behaviour);

    // Copied before the next update, because the lookup below needs the old ID even if the state
    // gives it up.
    const int32_t dialogID = state.instanceID;
    state.requested = false;
    EXPECT_EQ(UpdateUserAuthorizationDialog(state), nullptr);
    EXPECT_EQ(GetInstanceIDMap()->Find(dialogID), nullptr);

    DestroyObjectImmediate(script, 0);
}
