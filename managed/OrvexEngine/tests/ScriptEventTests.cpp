/*
 * Builds script events, invokes them and checks what their listeners recorded. Stored calls are
 * put into a holder's events and mostly sent through RoundTrip, so the loaded copy is the one
 * invoked; runtime listeners are delegates added straight to an event. The targets write to one
 * shared call log and one list of floats, so a test with several passes either clears these or
 * expects the accumulated entries, and the tests count on both being empty at their start. Two
 * local probe classes cover listeners that change or re-enter their own event and events of two to
 * four arguments.
 */
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "managed/OrvexEngine/tests/ScriptEventTestSupport.h"

#include "Platform/Zembla/Zembla.h"
#include "Testing/LogCapture.h"

namespace OrvexEngine::testing
{
using zembla::Ref;

namespace
{
// The lookup goes by name and parameter types, which is what separates the two Overloaded methods.
// A null parameter leaves the type list empty and so asks for a method without arguments. Static
// methods are outside the binding flags.
zembla::Method* TargetMethod(const char* name, zembla::Class* parameter = nullptr)
{
    std::vector<zembla::Class*> types;
    if (parameter != nullptr)
        types.push_back(parameter);
    zembla::Method* method = zembla::FindMethodByParameterTypes(
        zembla::ClassOf<EventTarget>(), name,
        zembla::kBindingInstance | zembla::kBindingPublic | zembla::kBindingNonPublic, types);
    // An ASSERT macro can't be used in a function that returns a value, so a miss marks the test
    // as failed and null still reaches the caller.
    EXPECT_NE(method, nullptr) << name;
    return method;
}

// Every call makes a new delegate. Tests that add one and remove another therefore rely on
// listeners being matched by target and method, not by delegate identity.
Ref<ScriptAction<float>> FloatAction(Ref<EventTarget> target)
{
    return zembla::NewDelegate<ScriptAction<float>>(target,
                                                    TargetMethod("TakesFloat", zembla::ClassOf<float>()));
}

// The method is searched on the target's runtime class, so one helper serves both EventTarget and
// EventProbe and also reaches inherited methods. The target must not be null, because its class is
// read first.
Ref<ScriptAction<>> Action(Ref<zembla::Object> target, const char* name)
{
    zembla::Method* method = zembla::FindMethod(target->GetManagedClass(), name, 0, 1);
    return zembla::NewDelegate<ScriptAction<>>(target, method);
}

// Listeners that act on the event they listen to.
class EventProbe final : public zembla::Object
{
    ZEMBLA_CLASS(EventProbe, zembla::Object)
public:
    // Meant to run as a listener of event itself. Each call adds one more Late listener, so the
    // list grows by one with every pass.
    void AddLateListener()
    {
        EventCallLog().push_back("AddLateListener");
        event->AddListener(Action(this, "Late"));
    }
    void Late() { EventCallLog().push_back("Late"); }
    // Only 0.5 starts a nested pass, and that pass carries 0.25, so the recursion ends after one
    // level. Both values are exact in binary, which makes the comparison with == reliable.
    void Reenter(float value)
    {
        EventCallLog().push_back("Reenter " + std::to_string(value));
        if (value == 0.5f)
            floatEvent->Invoke(0.25f);
    }

    // A test sets the field its listener uses before it invokes: AddLateListener needs event,
    // Reenter needs floatEvent. The other may stay null.
    Ref<ScriptEvent<>> event;
    Ref<FloatEvent> floatEvent;
};

// The tests find these methods by the strings given here, so a renamed method has to change in
// both places.
void ZemblaDescribe(zembla::ClassBuilder<EventProbe>& c)
{
    c.Name("OrvexEngine.EventTests", "EventProbe").Image("OrvexEngine");
    ZEMBLA_FIELD(c, EventProbe, event, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, EventProbe, floatEvent, zembla::kFieldAttrPublic);
    c.Method<&EventProbe::AddLateListener>("AddLateListener", zembla::kMethodAttrPublic);
    c.Method<&EventProbe::Late>("Late", zembla::kMethodAttrPublic);
    c.Method<&EventProbe::Reenter>("Reenter", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(EventProbe);

// Targets of the events with two to four arguments.
class ArityProbe final : public zembla::Object
{
    ZEMBLA_CLASS(ArityProbe, zembla::Object)
public:
    // std::to_string writes a float with six decimals, so 0.5 is logged as "0.500000" and the
    // expected lines must spell it that way.
    void Two(int32_t a, float b)
    {
        EventCallLog().push_back("Two " + std::to_string(a) + " " + std::to_string(b));
    }
    void Three(int32_t a, float b, bool c)
    {
        EventCallLog().push_back("Three " + std::to_string(a) + " " + std::to_string(b) +
                                 (c ? " true" : " false"));
    }
    // A null string is logged as the word null instead of being dereferenced, so a test can see
    // that a null reference arrived.
    void Four(int32_t a, float b, bool c, Ref<zembla::String> d)
    {
        EventCallLog().push_back("Four " + std::to_string(a) + " " + std::to_string(b) +
                                 (c ? " true " : " false ") +
                                 (d.IsNull() ? std::string("null") : d->ToUtf8()));
    }
};

void ZemblaDescribe(zembla::ClassBuilder<ArityProbe>& c)
{
    c.Name("OrvexEngine.EventTests", "ArityProbe").Image("OrvexEngine");
    c.Method<&ArityProbe::Two>("Two", zembla::kMethodAttrPublic);
    c.Method<&ArityProbe::Three>("Three", zembla::kMethodAttrPublic);
    c.Method<&ArityProbe::Four>("Four", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(ArityProbe);

// Gives the expected lines the same type as the call log, so one comparison covers the text, the
// number and the order of the calls.
std::vector<std::string> Log(std::initializer_list<const char*> lines)
{
    return std::vector<std::string>(lines.begin(), lines.end());
}
} // namespace

TEST_F(ScriptEventTest, EventWithoutListenersOrStoredCallsDoesNothing)
{
    Ref<EventHolder> holder = RoundTrip(NewHolder());
    // Stops the test here if loading gave no event, since the next line dereferences it.
    ASSERT_TRUE(holder->onClick);
    holder->onClick->Invoke();
    holder->onValue->Invoke(1.0f);
    EXPECT_TRUE(EventCallLog().empty());
}

// The holder's onValue is a float event, yet the target takes an int: in this mode the method is
// matched against the stored argument's type. Passing 0.5 and -3 gives 7 both times.
TEST_F(ScriptEventTest, IntArgumentCallPassesTheStoredIntWhateverTheEventPasses)
{
    Ref<EventTarget> target = NewTarget();
    Ref<EventHolder> holder = NewHolder();
    Ref<StoredCall> call = NewStoredCall(target, "TakesInt", StoredCallMode::IntArgument);
    call->m_Arguments->m_IntArgument = 7;
    // Stored calls are serialized data, so the call and its arguments have to be complete before
    // the round trip; the loaded event builds its listeners from them.
    holder->onValue->GetStoredCalls()->m_Calls->Add(call);

    Ref<EventHolder> loaded = RoundTrip(holder);
    loaded->onValue->Invoke(0.5f);
    loaded->onValue->Invoke(-3.0f);
    EXPECT_EQ(EventCallLog(), Log({"TakesInt 7", "TakesInt 7"}));
}

// The stored type name decides which parameter type is looked up. A name that can't be found, such
// as No.Such.Type, falls back to Object, so TakesObject still resolves. An argument that is not of
// the named type doesn't cancel the call: the method runs and receives null.
TEST_F(ScriptEventTest, ObjectArgumentFallsBackToTheEngineObjectClassAndPassesNullForARefusedObject)
{
    Ref<EventTarget> target = NewTarget();
    Ref<GameObject> argumentObject = NewGameObject("Argument");
    Transform* transform = argumentObject->get_transform();
    struct Case
    {
        const char* method;
        const char* typeName;
        Ref<Object> argument;
        std::string expected;
    };
    // The last case names GameObject but stores a Transform. The transform belongs to the same
    // game object, so the null shows that the argument is checked by its own type.
    const Case cases[] = {
        {"TakesObject", "", argumentObject, "TakesObject " + std::to_string(argumentObject->GetInstanceID())},
        {"TakesObject", "No.Such.Type", argumentObject,
         "TakesObject " + std::to_string(argumentObject->GetInstanceID())},
        {"TakesGameObject", "OrvexEngine.GameObject", argumentObject,
         "TakesGameObject " + std::to_string(argumentObject->GetInstanceID())},
        {"TakesGameObject",
         "OrvexEngine.GameObject, OrvexEngine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null",
         transform, "TakesGameObject null"},
    };
    for (const Case& testCase : cases)
    {
        // Each case expects exactly one line, so the lines of the case before must go first.
        EventCallLog().clear();
        Ref<EventHolder> holder = NewHolder();
        Ref<StoredCall> call = NewStoredCall(target, testCase.method, StoredCallMode::ObjectArgument);
        call->m_Arguments->m_ObjectArgument = testCase.argument;
        call->m_Arguments->m_ObjectArgumentAssemblyTypeName = zembla::String::FromUtf8(testCase.typeName);
        holder->onClick->GetStoredCalls()->m_Calls->Add(call);
        RoundTrip(holder)->onClick->Invoke();
        // Cases share method names, so the type name is printed to tell which one failed.
        EXPECT_EQ(EventCallLog(), std::vector<std::string>{testCase.expected}) << testCase.typeName;
    }
}

// The call has no target because it is never invoked; only the text that comes out of
// serialization matters.
TEST_F(ScriptEventTest, TypeNameIsTidiedToTheAssemblyNameWhenSerialized)
{
    Ref<EventHolder> holder = NewHolder();
    Ref<StoredCall> call = NewStoredCall(nullptr, "TakesGameObject", StoredCallMode::ObjectArgument);
    call->m_Arguments->m_ObjectArgumentAssemblyTypeName = zembla::String::FromUtf8(
        "OrvexEngine.GameObject, OrvexEngine, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null");
    holder->onClick->GetStoredCalls()->m_Calls->Add(call);
    Ref<EventHolder> loaded = RoundTrip(holder);
    Ref<StoredCall> loadedCall = loaded->onClick->GetStoredCalls()->m_Calls->get_Item(0);
    // The version, culture and key token parts are cut, and the type name and the assembly name
    // stay.
    EXPECT_EQ(loadedCall->m_Arguments->m_ObjectArgumentAssemblyTypeName->ToUtf8(),
              "OrvexEngine.GameObject, OrvexEngine");
    // The shortened name must still lead to the same class, or object arguments would lose their
    // type after a save.
    EXPECT_EQ(loadedCall->m_Arguments->FindObjectArgumentType(), zembla::ClassOf<GameObject>());
}

// Each case breaks one condition of the lookup. StaticOnly takes an int but is static, TakesInt
// does not fit a float or an empty argument list, and GetType belongs to the root class. The case
// with mode 9 names a method that NoArguments mode would find, so there the mode alone prevents a
// listener.
TEST_F(ScriptEventTest, StaticOnlyDifferentlyTypedOrRootClassMethodsYieldNoListener)
{
    Ref<EventTarget> target = NewTarget();
    struct Case
    {
        const char* method;
        StoredCallMode mode;
    };
    const Case cases[] = {
        {"StaticOnly", StoredCallMode::IntArgument}, {"TakesInt", StoredCallMode::FloatArgument},
        {"TakesInt", StoredCallMode::NoArguments},   {"TakesString", StoredCallMode::BoolArgument},
        {"GetType", StoredCallMode::NoArguments},    {"NoArguments", static_cast<StoredCallMode>(9)},
        {"", StoredCallMode::NoArguments},
    };
    for (const Case& testCase : cases)
    {
        Ref<EventHolder> holder = NewHolder();
        holder->onValue->GetStoredCalls()->m_Calls->Add(
            NewStoredCall(target, testCase.method, testCase.mode));
        Ref<EventHolder> loaded = RoundTrip(holder);
        loaded->onValue->Invoke(1.0f);
        // A call that can't be resolved leaves no entry at all, not an entry that does nothing.
        // Counting after Invoke holds whether listeners are built while loading or at the
        // invocation.
        EXPECT_EQ(loaded->onValue->m_Calls->m_StoredListeners->get_Count(), 0) << testCase.method;
    }
    // The log is not cleared between the cases, so this one check covers all of them.
    EXPECT_TRUE(EventCallLog().empty());
}

// Inherited is declared on EventTargetBase while the stored target is an EventTarget, so the
// lookup has to climb to the base class. Overloaded exists for int and float, and IntArgument mode
// must pick the int one; the other would log "Overloaded float".
TEST_F(ScriptEventTest, MethodOfABaseClassIsFoundAndOverloadsAreTellApartByType)
{
    Ref<EventTarget> target = NewTarget();
    Ref<EventHolder> holder = NewHolder();
    holder->onClick->GetStoredCalls()->m_Calls->Add(
        NewStoredCall(target, "Inherited", StoredCallMode::NoArguments));
    Ref<StoredCall> overloaded = NewStoredCall(target, "Overloaded", StoredCallMode::IntArgument);
    overloaded->m_Arguments->m_IntArgument = 3;
    holder->onClick->GetStoredCalls()->m_Calls->Add(overloaded);
    RoundTrip(holder)->onClick->Invoke();
    EXPECT_EQ(EventCallLog(), Log({"Inherited", "Overloaded int 3"}));
}

// Stored and runtime listeners are kept apart, and the stored ones go first in every pass,
// whatever happens to the event in between.
TEST_F(ScriptEventTest, StoredListenersRunBeforeRuntimeOnesEvenWhenTheRuntimeOneCameFirst)
{
    Ref<EventTarget> target = NewTarget();
    Ref<EventHolder> holder = NewHolder();
    Ref<StoredCall> call = NewStoredCall(target, "TakesString", StoredCallMode::StringArgument);
    call->m_Arguments->m_StringArgument = zembla::String::FromUtf8("stored");
    holder->onClick->GetStoredCalls()->m_Calls->Add(call);
    Ref<EventHolder> loaded = RoundTrip(holder);
    // Added before the loaded event's first invocation, so a list ordered by time of arrival could
    // put this one in front of the stored one.
    loaded->onClick->AddListener(Action(target, "NoArguments"));
    loaded->onClick->Invoke();
    // Loading again rebuilds the stored listeners once; the runtime one keeps its place after them.
    loaded->onClick->OnAfterDeserialize();
    loaded->onClick->Invoke();
    // Two lines for each of the two passes. Stored listeners added again without dropping the old
    // ones would show as a fifth line.
    EXPECT_EQ(EventCallLog(),
              Log({"TakesString stored", "NoArguments", "TakesString stored", "NoArguments"}));
}

// The probe is both the listener and the one who changes the list, so the addition happens while
// the event is walking its listeners.
TEST_F(ScriptEventTest, ListenerAddedDuringAnInvocationRunsFromTheNextOne)
{
    Ref<EventProbe> probe = zembla::New<EventProbe>();
    probe->event = zembla::New<ScriptEvent<>>();
    probe->event->AddListener(Action(probe, "AddLateListener"));
    probe->event->Invoke();
    EXPECT_EQ(EventCallLog(), Log({"AddLateListener"}));
    EventCallLog().clear();
    probe->event->Invoke();
    // This pass adds a second Late, which waits in its turn, so only the Late added by the first
    // pass is logged. A third pass would log two.
    EXPECT_EQ(EventCallLog(), Log({"AddLateListener", "Late"}));
}

// The stored call and the two runtime listeners share the same target and the same method, so only
// the kind of listener can explain why one survives the removal.
TEST_F(ScriptEventTest, RemoveListenerOfAPairAddedTwiceRemovesBothButNotTheStoredOne)
{
    Ref<EventTarget> target = NewTarget();
    Ref<EventHolder> holder = NewHolder();
    holder->onValue->GetStoredCalls()->m_Calls->Add(
        NewStoredCall(target, "TakesFloat", StoredCallMode::UseEventArguments));
    Ref<EventHolder> loaded = RoundTrip(holder);
    loaded->onValue->AddListener(FloatAction(target));
    loaded->onValue->AddListener(FloatAction(target));
    loaded->onValue->Invoke(1.0f);
    // One stored listener and two runtime ones each received the value.
    EXPECT_EQ(ReceivedFloats().size(), 3u);
    loaded->onValue->RemoveListener(FloatAction(target));
    loaded->onValue->Invoke(1.0f);
    // The list is not cleared, so 4 is the 3 from before plus one from the stored listener; both
    // runtime listeners went with a single removal.
    EXPECT_EQ(ReceivedFloats().size(), 4u);
    // Removing a null action raises; it is not treated as an action that matches nothing.
    const auto raised = RaisedException([&] { loaded->onValue->RemoveListener(Ref<ScriptAction<float>>()); });
    EXPECT_EQ(raised.first, "System.NullReferenceException");
}

TEST_F(ScriptEventTest, ListenersOfADestroyedTargetAreSkippedSilently)
{
    Ref<EventTarget> doomed = NewTarget("Doomed");
    Ref<EventTarget> survivor = NewTarget("Survivor");
    Ref<ScriptEvent<>> event = zembla::New<ScriptEvent<>>();
    event->AddListener(Action(doomed, "NoArguments"));
    event->AddListener(Action(survivor, "Inherited"));
    // The engine object is gone, but doomed still refers to the managed one. The listener
    // therefore keeps a target that is not a null reference, and the event has to notice the
    // destruction itself.
    Object::DestroyImmediate(doomed.Get());
    LogCapture capture;
    event->Invoke();
    EXPECT_EQ(EventCallLog(), Log({"Inherited"}));
    // Skipping does not remove: the dead listener keeps its place in the list, and later passes
    // skip it again.
    EXPECT_EQ(event->m_Calls->m_RuntimeListeners->get_Count(), 2);
}

// AddListener accepts the null action, and the error appears only when its turn comes. The list is
// not changed by the failure, so the second pass raises in the same way and the listener behind it
// never runs.
TEST_F(ScriptEventTest, NullActionRaisesAtEveryInvocationAndStopsTheRest)
{
    Ref<EventTarget> target = NewTarget();
    Ref<ScriptEvent<>> event = zembla::New<ScriptEvent<>>();
    event->AddListener(Ref<ScriptAction<>>());
    event->AddListener(Action(target, "NoArguments"));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(RaisedException([&] { event->Invoke(); }).first, "System.NullReferenceException");
    EXPECT_TRUE(EventCallLog().empty());
}

// The floats are compared as values, not as text, so a loss of precision on the way through boxing
// would show.
TEST_F(ScriptEventTest, FloatEventPassesItsValueExactlyAndAFloatArgumentCallItsOwn)
{
    Ref<EventTarget> target = NewTarget();
    Ref<EventHolder> holder = NewHolder();
    holder->onValue->GetStoredCalls()->m_Calls->Add(
        NewStoredCall(target, "TakesFloat", StoredCallMode::UseEventArguments));
    Ref<StoredCall> preset = NewStoredCall(target, "TakesFloat", StoredCallMode::FloatArgument);
    preset->m_Arguments->m_FloatArgument = 2.0f;
    holder->onValue->GetStoredCalls()->m_Calls->Add(preset);
    Ref<EventHolder> loaded = RoundTrip(holder);
    loaded->onValue->AddListener(FloatAction(target));
    loaded->onValue->Invoke(0.5f);
    // Stored calls come first in the order they were added: the event's 0.5, then the preset 2.
    // The runtime listener follows with the event's 0.5.
    EXPECT_EQ(ReceivedFloats(), (std::vector<float>{0.5f, 2.0f, 0.5f}));
}

// The argument array is a field reflection can replace: a shorter one raises
// at the invocation instead of being written past its end, and the next
// invocation through a right-sized array passes its value.
TEST_F(ScriptEventTest, ArgumentArrayReplacedByAShorterOneRaisesInsteadOfBeingOverrun)
{
    Ref<EventTarget> target = NewTarget();
    Ref<EventHolder> holder = NewHolder();
    holder->onValue->AddListener(FloatAction(target));
    // The array needs one slot for each argument of the event, so a float event needs length 1,
    // and length 0 has no room for the value.
    holder->onValue->m_InvokeArray = ObjectArray::New(0);
    EXPECT_EQ(RaisedException([&] { holder->onValue->Invoke(0.5f); }).first,
              "System.IndexOutOfRangeException");
    // The failure comes before any listener is reached, so no float was received.
    EXPECT_TRUE(ReceivedFloats().empty());
    holder->onValue->m_InvokeArray = ObjectArray::New(1);
    holder->onValue->Invoke(0.25f);
    EXPECT_EQ(ReceivedFloats(), (std::vector<float>{0.25f}));
}

// One event with listeners of several kinds: each gets what its kind takes,
// in order, and a listener of a foreign argument type still refuses the
// event's arguments (after the ones before it ran).
TEST_F(ScriptEventTest, ListenersOfSeveralKindsOnOneFloatEventEachGetWhatTheirKindTakes)
{
    Ref<EventTarget> target = NewTarget();
    Ref<EventHolder> holder = NewHolder();
    holder->onValue->GetStoredCalls()->m_Calls->Add(
        NewStoredCall(target, "NoArguments", StoredCallMode::NoArguments));
    holder->onValue->GetStoredCalls()->m_Calls->Add(
        NewStoredCall(target, "TakesFloat", StoredCallMode::UseEventArguments));
    Ref<StoredCall> preset = NewStoredCall(target, "TakesFloat", StoredCallMode::FloatArgument);
    preset->m_Arguments->m_FloatArgument = 2.0f;
    holder->onValue->GetStoredCalls()->m_Calls->Add(preset);
    Ref<EventHolder> loaded = RoundTrip(holder);
    loaded->onValue->AddListener(FloatAction(target));
    // The second value differs from the first, which shows that the event's argument is renewed on
    // each pass while the preset 2 stays.
    for (int i = 0; i < 2; ++i)
        loaded->onValue->Invoke(i == 0 ? 0.5f : -3.0f);
    EXPECT_EQ(ReceivedFloats(), (std::vector<float>{0.5f, 2.0f, 0.5f, -3.0f, 2.0f, -3.0f}));
    EXPECT_EQ(EventCallLog().front(), "NoArguments");

    // AddCall takes a listener object directly, so an int listener can join a float event here.
    // AddListener would not allow that, because it takes a delegate of the event's own type.
    loaded->onValue->AddCall(zembla::New<Listener<int32_t>>(
        Ref<zembla::Object>(target),
        zembla::GetMethodInfo(TargetMethod("TakesInt", zembla::ClassOf<int32_t>()))));
    // Placed behind the int listener to show where the pass ends.
    loaded->onValue->AddListener(FloatAction(target));
    ReceivedFloats().clear();
    const auto refused = RaisedException([&] { loaded->onValue->Invoke(1.0f); });
    EXPECT_EQ(refused.first, "System.ArgumentException");
    // The message names the type that was passed, which for a float is System.Single.
    EXPECT_NE(refused.second.find("System.Single"), std::string::npos) << refused.second;
    // The three listeners in front of the int one received 1, 2 and 1. The float listener behind
    // it got nothing, otherwise a fourth value would follow.
    EXPECT_EQ(ReceivedFloats(), (std::vector<float>{1.0f, 2.0f, 1.0f}));
}

// A reference-argument event passes null and strings alike to its own
// listeners and to a stored call of the object kind.
TEST_F(ScriptEventTest, StringEventPassesNullAndTextToEveryListener)
{
    Ref<EventTarget> target = NewTarget();
    Ref<ScriptEvent<Ref<zembla::String>>> event = zembla::New<ScriptEvent<Ref<zembla::String>>>();
    zembla::Method* takesString = TargetMethod("TakesString", zembla::ClassOf<zembla::String>());
    event->AddListener(zembla::NewDelegate<ScriptAction<Ref<zembla::String>>>(target, takesString));
    // This listener is typed for the root object class although the method takes a string, as a
    // stored call with an object argument would be.
    event->AddCall(zembla::New<Listener<Ref<zembla::Object>>>(Ref<zembla::Object>(target),
                                                              zembla::GetMethodInfo(takesString)));
    // A null argument is still an argument: both listeners must be called with it.
    event->Invoke(Ref<zembla::String>());
    event->Invoke(zembla::String::FromUtf8("hi"));
    EXPECT_EQ(EventCallLog(),
              Log({"TakesString null", "TakesString null", "TakesString hi", "TakesString hi"}));
}

// The event keeps one argument array and uses it again in nested passes. Invoke(0.5) reaches
// Reenter, whose Invoke(0.25) overwrites the slot, and the outer pass then reads 0.25 for the
// listeners still to come.
TEST_F(ScriptEventTest, ReentrantInvocationChangesTheValueTheOuterListenersSee)
{
    Ref<EventTarget> target = NewTarget();
    Ref<EventProbe> probe = zembla::New<EventProbe>();
    probe->floatEvent = zembla::New<FloatEvent>();
    zembla::Method* reenter = zembla::FindMethod(zembla::ClassOf<EventProbe>(), "Reenter", 1, 1);
    probe->floatEvent->AddListener(zembla::NewDelegate<ScriptAction<float>>(probe, reenter));
    // Must come after the probe. In front of it, the target would receive 0.5 before the nested
    // pass begins, and the list would be 0.5, 0.25.
    probe->floatEvent->AddListener(FloatAction(target));
    probe->floatEvent->Invoke(0.5f);
    // The nested pass sees 0.25 at both listeners; the outer pass goes on with 0.25.
    EXPECT_EQ(ReceivedFloats(), (std::vector<float>{0.25f, 0.25f}));
}

// In this mode the event's own argument type chooses the method. A bool is not converted to int or
// float, so the calls to TakesInt and TakesFloat find no method and are dropped without an error.
TEST_F(ScriptEventTest, BoolEventResolvesOnlyAMethodTakingABool)
{
    Ref<EventTarget> target = NewTarget();
    Ref<EventHolder> holder = NewHolder();
    holder->onToggle->GetStoredCalls()->m_Calls->Add(
        NewStoredCall(target, "TakesBool", StoredCallMode::UseEventArguments));
    holder->onToggle->GetStoredCalls()->m_Calls->Add(
        NewStoredCall(target, "TakesInt", StoredCallMode::UseEventArguments));
    holder->onToggle->GetStoredCalls()->m_Calls->Add(
        NewStoredCall(target, "TakesFloat", StoredCallMode::UseEventArguments));
    Ref<EventHolder> loaded = RoundTrip(holder);
    loaded->onToggle->Invoke(true);
    EXPECT_EQ(EventCallLog(), Log({"TakesBool true"}));
}

// The listener is called with hand-made arrays and no event around it, because an event would fill
// in an array that fits its own type.
TEST_F(ScriptEventTest, IntListenerChecksItsArguments)
{
    Ref<EventTarget> target = NewTarget();
    Ref<ListenerBase> listener = zembla::New<Listener<int32_t>>(
        Ref<zembla::Object>(target),
        zembla::GetMethodInfo(TargetMethod("TakesInt", zembla::ClassOf<int32_t>())));
    const int32_t seven = 7;
    const float half = 0.5f;
    Ref<ObjectArray> two = ObjectArray::New(2);
    // The single element is left null on purpose: null can't be unboxed to an int, which raises a
    // different exception than a wrong type does.
    Ref<ObjectArray> withNull = ObjectArray::New(1);
    Ref<ObjectArray> withFloat = ObjectArray::New(1);
    // BoxValue reads the value through a pointer, hence the named constants.
    withFloat->Data()[0] = zembla::BoxValue(zembla::ClassOf<float>(), &half);
    Ref<ObjectArray> withInt = ObjectArray::New(1);
    withInt->Data()[0] = zembla::BoxValue(zembla::ClassOf<int32_t>(), &seven);
    EXPECT_EQ(RaisedException([&] { listener->Invoke(two); }).first, "System.ArgumentException");
    EXPECT_EQ(RaisedException([&] { listener->Invoke(withNull); }).first, "System.NullReferenceException");
    const auto wrongType = RaisedException([&] { listener->Invoke(withFloat); });
    EXPECT_EQ(wrongType.first, "System.ArgumentException");
    // The message has to name both sides, the type that came and the type that was expected.
    EXPECT_NE(wrongType.second.find("System.Single"), std::string::npos) << wrongType.second;
    EXPECT_NE(wrongType.second.find("System.Int32"), std::string::npos) << wrongType.second;
    EXPECT_EQ(RaisedException([&] { listener->Invoke(nullptr); }).first, "System.NullReferenceException");
    listener->Invoke(withInt);
    // One line only: none of the four refused calls got as far as the target.
    EXPECT_EQ(EventCallLog(), Log({"TakesInt 7"}));
}

// With both arguments null the error names "target", so the target is checked first. The second
// construction has a valid target, which leaves the null method as the only cause.
TEST_F(ScriptEventTest, ListenerConstructorRefusesANullTargetThenANullMethod)
{
    Ref<EventTarget> target = NewTarget();
    EXPECT_EQ(
        RaisedException([&] { zembla::New<Listener<>>(Ref<zembla::Object>(), Ref<zembla::MethodInfo>()); })
            .second,
        "target");
    EXPECT_EQ(RaisedException(
                  [&] { zembla::New<Listener<>>(Ref<zembla::Object>(target), Ref<zembla::MethodInfo>()); })
                  .first,
              "System.ArgumentNullException");
}
TEST_F(ScriptEventTest, EventsOfTwoToFourArgumentsPassEveryValueToTheirListenersAndResolveOnlyTheirOwnShape)
{
    Ref<ArityProbe> probe = zembla::New<ArityProbe>();
    // The parameter count is part of the lookup, so each name is found only with its own number of
    // arguments.
    auto method = [](const char* name, int32_t count)
    {
        zembla::Method* found = zembla::FindMethod(zembla::ClassOf<ArityProbe>(), name, count, 1);
        EXPECT_NE(found, nullptr) << name;
        return found;
    };
    using StringRef = Ref<zembla::String>;
    Ref<ScriptEvent<int32_t, float>> two = zembla::New<ScriptEvent<int32_t, float>>();
    Ref<ScriptEvent<int32_t, float, bool>> three = zembla::New<ScriptEvent<int32_t, float, bool>>();
    Ref<ScriptEvent<int32_t, float, bool, StringRef>> four =
        zembla::New<ScriptEvent<int32_t, float, bool, StringRef>>();
    two->AddListener(zembla::NewDelegate<ScriptAction<int32_t, float>>(probe, method("Two", 2)));
    three->AddListener(zembla::NewDelegate<ScriptAction<int32_t, float, bool>>(probe, method("Three", 3)));
    four->AddListener(
        zembla::NewDelegate<ScriptAction<int32_t, float, bool, StringRef>>(probe, method("Four", 4)));

    two->Invoke(2, 0.5f);
    two->Invoke(-3, 1.5f);
    three->Invoke(3, 0.25f, true);
    four->Invoke(4, 2.0f, false, zembla::String::FromUtf8("text"));
    // The last argument is a null reference and must reach the method together with the three
    // values before it.
    four->Invoke(5, 0.0f, true, StringRef());
    EXPECT_EQ(EventCallLog(), Log({"Two 2 0.500000", "Two -3 1.500000", "Three 3 0.250000 true",
                                   "Four 4 2.000000 false text", "Four 5 0.000000 true null"}));

    // A listener found by name must take exactly the event's arguments.
    const struct
    {
        ScriptEventBase* event;
        const char* name;
        bool found;
    } resolutions[] = {
        {two.Get(), "Two", true},     {two.Get(), "Three", false}, {three.Get(), "Three", true},
        {three.Get(), "Four", false}, {four.Get(), "Four", true},  {four.Get(), "Two", false},
    };
    // The argument lists must match in full, not just at the start. Two and Three both begin with
    // int and float, yet the two-argument event refuses Three, which wants one more, and the
    // four-argument event refuses Two, which wants fewer.
    for (const auto& resolution : resolutions)
        EXPECT_EQ(!resolution.event->ResolveMethodForEvent(zembla::String::FromUtf8(resolution.name), probe)
                       .IsNull(),
                  resolution.found)
            << resolution.name;
}
} // namespace OrvexEngine::testing
