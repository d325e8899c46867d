/*
 * Drives DispatchAnimationEvent and AnimationClip::FireAnimationEvents against script classes
 * defined and registered here, checking which script methods run, in what order and with which
 * argument. The script methods append text to one shared log, and a test compares that log after
 * the dispatch. The fixture clears the log, installs its own delayed call manager and destroys the
 * created game objects afterwards. Tests build an object with Make, attach scripts with AddScript,
 * then dispatch on the component at index 0. Two tests without the fixture cover the event's type
 * tree and its stream form, including a read of data that lacks a field.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/Zembla/Iterator.h"
#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/AnimationEvent.h"
#include "Runtime/Animation/tests/ScriptTestSupport.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ScriptingWrappers.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/DelayedCallManager.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/AnimationEvent.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Component.h"

namespace animation_event_scripts
{
using zembla::Ref;

// One log for the whole process, built on first use. It outlives a single test, so SetUp clears
// it, and tests that dispatch several times and compare the whole log clear it in between.
std::vector<std::string>& EventLog()
{
    static std::vector<std::string> log;
    return log;
}

// Has a method for each parameter kind under test. Each entry starts with a tag, so one comparison
// of the log proves both which method ran and what it received.
class EventScript : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(EventScript, OrvexEngine::MonoBehaviour)
public:
    // Records the destroy setting as it stands during the call, which is how a test can see that
    // the dispatch forbids immediate destruction while scripts run.
    void Fire()
    {
        EventLog().push_back(std::string("fire:") +
                             (IsImmediateDestroyForbidden() ? "forbidden" : "allowed"));
    }
    // std::to_string prints a float with six decimals, so 1.5 is logged as "float:1.500000".
    void TakesFloat(float value) { EventLog().push_back("float:" + std::to_string(value)); }
    void TakesInt(int32_t value) { EventLog().push_back("int:" + std::to_string(value)); }
    void TakesString(Ref<zembla::String> value) { EventLog().push_back("string:" + value->ToUtf8()); }
    void TakesEnum(OrvexEngine::CameraClearFlags value)
    {
        EventLog().push_back("enum:" + std::to_string(value));
    }
    // Flattens the managed event into one colon-separated entry. The last two values come from the
    // clip info and state info handed to the dispatch, not from the event's own stored fields, so
    // the entry also proves that those were passed on.
    void TakesEvent(Ref<OrvexEngine::AnimationEvent> value)
    {
        EventLog().push_back(
            "event:" + value->get_functionName()->ToUtf8() + ":" + value->get_stringParameter()->ToUtf8() +
            ":" + std::to_string(value->get_intParameter()) + ":" +
            std::to_string(value->get_messageOptions()) + ":" + std::to_string(value->m_Source) + ":" +
            std::to_string(value->get_animatorClipInfo().m_Weight) + ":" +
            std::to_string(value->get_animatorStateInfo().m_Loop));
    }
    // Logs only whether a reference arrived, not which object it was.
    void TakesGameObject(Ref<OrvexEngine::GameObject> value)
    {
        EventLog().push_back(value.IsNull() ? "go:null" : "go:set");
    }
    void TakesTransform(Ref<OrvexEngine::Transform> value)
    {
        EventLog().push_back(value.IsNull() ? "tr:null" : "tr:set");
    }
    void TwoParams(int32_t, int32_t) { EventLog().push_back("two"); }
    // Destroy and DestroyImmediate of the object the test names.
    static inline int32_t s_Victim = 0;
    // Queues the destruction with no delay. The victim stays alive until the delayed call manager
    // is updated. The victim is named by a static ID because the method takes no parameter.
    void DestroyVictim() { DestroyObjectDelayedChecked(s_Victim, 0.0f); }
    // Inside a dispatch this call is refused with a logged message and the victim survives. It is
    // not turned into a delayed destruction.
    void DestroyVictimImmediately() { DestroyObjectImmediate(DereferenceInstanceID(s_Victim), 0); }
    void TakesDouble(double) { EventLog().push_back("double"); }
    // Logs "routine:start" on the first step and stops at the yield. "routine:resumed" needs a
    // further step, so its absence shows that the dispatch ran the routine only up to the yield.
    Ref<zembla::IEnumerator> Routine()
    {
        EventLog().push_back("routine:start");
        co_yield nullptr;
        EventLog().push_back("routine:resumed");
    }
};

// Shares the method name Fire with EventScript but logs different text, so one event on an object
// with both scripts shows that both were called and in which order.
class SecondEventScript : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(SecondEventScript, OrvexEngine::MonoBehaviour)
public:
    void Fire() { EventLog().push_back("second"); }
};

// Gives the methods the names that events use, so a new test method needs a line here too.
// TwoParams and TakesDouble are registered as well, so that their refusal comes from the signature
// and not from an unknown name.
void ZemblaDescribe(zembla::ClassBuilder<EventScript>& c)
{
    constexpr uint32_t kPublic = zembla::kMethodAttrPublic;
    c.Name("AppScripts", "EventScript").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&EventScript::Fire>("Fire", kPublic);
    c.Method<&EventScript::TakesFloat>("TakesFloat", kPublic);
    c.Method<&EventScript::TakesInt>("TakesInt", kPublic);
    c.Method<&EventScript::TakesString>("TakesString", kPublic);
    c.Method<&EventScript::TakesEnum>("TakesEnum", kPublic);
    c.Method<&EventScript::TakesEvent>("TakesEvent", kPublic);
    c.Method<&EventScript::TakesGameObject>("TakesGameObject", kPublic);
    c.Method<&EventScript::TakesTransform>("TakesTransform", kPublic);
    c.Method<&EventScript::TwoParams>("TwoParams", kPublic);
    c.Method<&EventScript::DestroyVictim>("DestroyVictim", kPublic);
    c.Method<&EventScript::DestroyVictimImmediately>("DestroyVictimImmediately", kPublic);
    c.Method<&EventScript::TakesDouble>("TakesDouble", kPublic);
    c.Method<&EventScript::Routine>("Routine", kPublic);
}
void ZemblaDescribe(zembla::ClassBuilder<SecondEventScript>& c)
{
    c.Name("AppScripts", "SecondEventScript").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&SecondEventScript::Fire>("Fire", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(EventScript);
ZEMBLA_REGISTER(SecondEventScript);

// A printf format whose single %s takes the method name. The class name is fixed, so the text fits
// refusals from EventScript only.
const char kRefused[] =
    "Failed to call AnimationEvent %s of class EventScript.\nThe function must have either 0 or 1 "
    "parameters and the parameter can only be: string, float, int, enum, Object and AnimationEvent.";

class AnimationEventTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartScriptingOnce();
        EventLog().clear();
        m_Calls = static_cast<DelayedCallManager*>(AllocateInstanceID(
            ProduceObjectOfClass<DelayedCallManager>(kMemBaseObject, kCreationModeRegister)));
        // Read before the slot is overwritten, so that TearDown can put the earlier manager back.
        m_PreviousCalls = GetGameManagerPtrFromSlot(kDelayedCallManagerSlot);
        SetGameManagerInSlot(kDelayedCallManagerSlot, m_Calls);
    }
    void TearDown() override
    {
        // The objects go first, while the fixture's manager is still installed. The slot is then
        // restored before that manager is freed, so it never points at freed memory.
        for (GameObject* object : m_Objects)
            DestroyObjectImmediate(object, 0);
        SetGameManagerInSlot(kDelayedCallManagerSlot, m_PreviousCalls);
        DestroyAndFreeObject(m_Calls);
    }

    // Creates an active object with a Transform and lists it for destruction in TearDown. A test
    // that makes an object disappear by itself must take it out of m_Objects.
    GameObject& Make(const char* name)
    {
        GameObject& object = CreateGameObjectWithHideFlags(name, true, 0, "Transform", nullptr);
        m_Objects.push_back(&object);
        return object;
    }
    // Builds the native behaviour, attaches it, binds it to the script class and then awakens it,
    // so the class is already set when AwakeAfterLoad runs. The order of calls to AddScript gives
    // the component order that the first test checks.
    MonoBehaviour& AddScript(GameObject& gameObject, zembla::Class* klass)
    {
        auto* behaviour = static_cast<MonoBehaviour*>(
            ProduceObject(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        behaviour->Reset();
        gameObject.AttachComponent(*behaviour);
        behaviour->SetScriptFromClass(klass, nullptr);
        behaviour->AwakeAfterLoad(4);
        return *behaviour;
    }
    static AnimationEvent Event(const char* function)
    {
        AnimationEvent event;
        event.functionName = function;
        return event;
    }

    // Owned by the fixture: made in SetUp and freed in TearDown. Tests call its Update to run
    // queued destructions at a moment they choose.
    DelayedCallManager* m_Calls = nullptr;
    // Borrowed only, and never freed here.
    GameManager* m_PreviousCalls = nullptr;
    std::vector<GameObject*> m_Objects;
};
} // namespace animation_event_scripts

using namespace animation_event_scripts;

TEST_F(AnimationEventTest, EveryScriptWithTheMethodIsCalledInComponentOrder)
{
    GameObject& object = Make("Animated");
    MonoBehaviour& first = AddScript(object, zembla::ClassOf<EventScript>());
    AddScript(object, zembla::ClassOf<SecondEventScript>());
    // A disabled script still receives the event: the expected log begins with its entry.
    first.SetEnabled(false);
    AnimationEvent event = Event("Fire");
    DispatchAnimationEvent(event, object.GetComponentAtIndex(0), nullptr, nullptr, nullptr);
    EXPECT_EQ((std::vector<std::string>{"fire:forbidden", "second"}), EventLog());
    EXPECT_FALSE(IsImmediateDestroyForbidden()) << "the setting is restored";

    EventLog().clear();
    // A name that none of the scripts has leads to no call at all.
    AnimationEvent missing = Event("NoSuchMethod");
    DispatchAnimationEvent(missing, object.GetComponentAtIndex(0), nullptr, nullptr, nullptr);
    EXPECT_TRUE(EventLog().empty());
}

TEST_F(AnimationEventTest, ADestructionInsideAnEventIsDeferredToTheEndOfTheFrame)
{
    struct Case
    {
        const char* function;
        // Null means that no message is expected.
        const char* refusal; // logged when the destruction is refused
        bool goneAtEndOfFrame;
    };
    const Case cases[] = {
        {"DestroyVictim", nullptr, true},
        {"DestroyVictimImmediately",
         "Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event "
         "callbacks or OnValidate. You must use Destroy instead.",
         false},
    };
    // Play mode is application-wide state, so it is saved here and put back after the loop.
    const bool playing = IsApplicationPlaying();
    SetApplicationPlaying(true);
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.function);
        GameObject& object = Make("Animated");
        AddScript(object, zembla::ClassOf<EventScript>());
        GameObject& victim = Make("Victim");
        // Taken while the victim exists. Later checks look the object up by ID, since the pointer
        // may be stale once the update has run.
        const int32_t victimID = victim.GetInstanceID();
        EventScript::s_Victim = victimID;
        AnimationEvent event = Event(row.function);
        {
            // The inner block limits the capture to the dispatch, so the refusal has to be logged
            // there and not during the later update.
            LogCapture capture;
            if (row.refusal != nullptr)
                capture.Expect(row.refusal);
            DispatchAnimationEvent(event, object.GetComponentAtIndex(0), nullptr, nullptr, nullptr);
        }
        EXPECT_EQ(&victim, DereferenceInstanceID(victimID)) << "alive when the dispatch returns";
        // Runs the queued calls by hand in place of the end of a frame. The Destroy row loses its
        // victim here, while the refused row keeps it because nothing was queued.
        m_Calls->Update(kDelayedCallFrameClock);
        EXPECT_EQ(row.goneAtEndOfFrame, DereferenceInstanceID(victimID) == nullptr);
        // The victim has already been destroyed, so leaving it in the list would make TearDown
        // destroy it a second time. A surviving victim stays listed and is cleaned up there.
        if (row.goneAtEndOfFrame)
            m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), &victim));
    }
    SetApplicationPlaying(playing);
}

// Contrast with the disabled script in the first test: deactivating the game object does stop the
// call.
TEST_F(AnimationEventTest, InactiveGameObjectCallsNothing)
{
    GameObject& object = Make("Inactive");
    AddScript(object, zembla::ClassOf<EventScript>());
    object.SetActive(false);
    AnimationEvent event = Event("Fire");
    DispatchAnimationEvent(event, object.GetComponentAtIndex(0), nullptr, nullptr, nullptr);
    EXPECT_TRUE(EventLog().empty());
}

TEST_F(AnimationEventTest, ParameterKindsChooseTheArgumentOrAreRefused)
{
    GameObject& object = Make("Animated");
    AddScript(object, zembla::ClassOf<EventScript>());
    GameObject& referenced = Make("Referenced");
    // The first member only has to be some instance ID, as TakesEvent logs just the weight, 0.5.
    const AnimatorClipInfo clip = {object.GetInstanceID(), 0.5f};
    AnimatorStateInfo state = {};
    // Comes back as the final 7 of the TakesEvent entry, read there through m_Loop.
    state.word = 7;

    const struct
    {
        const char* function;
        // Matters to the reference rows. An ID that resolves to no object still calls the method,
        // with null, whereas a live GameObject offered to a Transform parameter is refused.
        int32_t objectID;
        const char* expected; // null: refused
    } cases[] = {
        {"Fire", 0, "fire:forbidden"},
        {"TakesFloat", 0, "float:1.500000"},
        {"TakesInt", 0, "int:3"},
        {"TakesString", 0, "string:text"},
        {"TakesEnum", 0, "enum:3"},
        {"TakesEvent", 0, "event:TakesEvent:text:3:9:2:0.500000:7"},
        {"TakesGameObject", referenced.GetInstanceID(), "go:set"},
        {"TakesTransform", 987654321, "tr:null"},
        {"TakesTransform", referenced.GetInstanceID(), nullptr},
        {"TwoParams", 0, nullptr},
        {"TakesDouble", 0, nullptr},
    };
    for (const auto& c : cases)
    {
        EventLog().clear();
        AnimationEvent event = Event(c.function);
        // Each row carries the same full set of values, so the parameter type alone decides which
        // one arrives: TakesFloat gets 1.5, TakesInt and TakesEnum get 3, TakesString gets "text".
        event.floatParameter = 1.5f;
        event.intParameter = 3;
        event.data = "text";
        event.messageOptions = 9;
        event.objectReferenceParameter.SetInstanceID(c.objectID);
        LogCapture capture;
        if (c.expected == nullptr)
        {
            // The refusal names the method, so the expected text is built per row and announced
            // before the dispatch logs it.
            char message[512];
            std::snprintf(message, sizeof(message), kRefused, c.function);
            capture.Expect(message);
        }
        DispatchAnimationEvent(event, object.GetComponentAtIndex(0), nullptr, &state, &clip);
        if (c.expected != nullptr)
            EXPECT_EQ(std::vector<std::string>{c.expected}, EventLog()) << c.function;
        else
            EXPECT_TRUE(EventLog().empty()) << c.function;
        // The dispatch received pointers to this test's locals. The event must not keep them
        // afterwards, or it could refer to state that has gone out of scope.
        EXPECT_EQ(nullptr, event.stateInfo);
        EXPECT_EQ(nullptr, event.clipInfo);
    }
}

TEST_F(AnimationEventTest, EnumeratorResultStartsACoroutine)
{
    GameObject& object = Make("Animated");
    MonoBehaviour& behaviour = AddScript(object, zembla::ClassOf<EventScript>());
    AnimationEvent event = Event("Routine");
    DispatchAnimationEvent(event, object.GetComponentAtIndex(0), nullptr, nullptr, nullptr);
    EXPECT_EQ(std::vector<std::string>{"routine:start"}, EventLog());
    // The routine is still suspended at its yield, so the behaviour must be holding it as active.
    EXPECT_FALSE(behaviour.GetActiveCoroutines().IsEmpty()) << "the enumerator runs on as a coroutine";
}

namespace
{
// The event as an older writer stored it: without "messageOptions".
struct EventWithoutOptions
{
    float time = 0.0f;
    EngineString functionName;
    EngineString data;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    int32_t intParameter = 0;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Uses the names and order that the tree test expects of AnimationEvent, minus the last
        // field, so the remaining fields match up on reading.
        transfer.Transfer(time, "time");
        transfer.Transfer(functionName, "functionName");
        // Pads after the characters so that the next field starts on a four-byte boundary.
        transfer.Align();
        transfer.Transfer(data, "data");
        transfer.Align();
        transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
        transfer.Transfer(floatParameter, "floatParameter");
        transfer.Transfer(intParameter, "intParameter");
    }
};

// Runs the value's own Transfer against a tree builder, so the tree describes the same fields the
// value writes. The root is called AnimationEvent for either type, because the reader opens it
// under that name.
template <class T> void BuildTree(T& value, TypeTree& tree)
{
    TypeTreeBuild build(tree, 0);
    build.BeginTransfer("Base", "AnimationEvent", nullptr, 0);
    value.Transfer(build);
    build.EndTransfer();
}

// Writes the value, then reads the bytes into `read` against the value's own tree.
template <class T> size_t WriteThenConvertingRead(T& value, AnimationEvent& read)
{
    TypeTree stored;
    BuildTree(value, stored);
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    StreamWrite write(0);
    write.GetCachedWriter().InitWrite(memory);
    value.Transfer(write);
    // Writing is completed before the length is taken, as the length then sizes the reader.
    write.GetCachedWriter().CompleteWriting();
    const size_t size = static_cast<size_t>(memory.GetFileLength());
    MemoryCacherReadBlocks reader(memory.GetCacheBlocks(), static_cast<int32_t>(size), 256);
    ConvertingRead transfer(stored.Root(), 0, size, 0, kMemTempAlloc);
    transfer.GetCachedReader().InitRead(reader, 0, size);
    // A non-zero result means the stored root was accepted. EXPECT is used because the ASSERT
    // macros cannot appear in a function that returns a value.
    EXPECT_NE(0, transfer.BeginTransfer("Base", "AnimationEvent", nullptr, true));
    read.Transfer(transfer);
    transfer.EndTransfer();
    transfer.GetCachedReader().EndRead();
    return size;
}
} // namespace

TEST(AnimationEventTransferTest, TypeTreeListsTheSevenFieldsInOrder)
{
    AnimationEvent event;
    TypeTree tree;
    BuildTree(event, tree);
    const struct
    {
        const char* name;
        const char* type;
    } expected[] = {{"time", "float"},           {"functionName", "string"},
                    {"data", "string"},          {"objectReferenceParameter", "PPtr<Object>"},
                    {"floatParameter", "float"}, {"intParameter", "int"},
                    {"messageOptions", "int"}};
    // Must stop the test on a mismatch, since the loop below steps through the siblings once per
    // expected field and would run past the last child.
    ASSERT_EQ(std::size(expected), tree.Root().ChildCount());
    TypeTreeCursor child = tree.Root().FirstChild();
    for (const auto& field : expected)
    {
        EXPECT_STREQ(field.name, child.Name());
        EXPECT_STREQ(field.type, child.Type());
        child = child.NextSibling();
    }
}

TEST(AnimationEventTransferTest, StreamFormRoundTripsAndAnOlderFormKeepsMessageOptions)
{
    AnimationEvent event;
    event.time = 0.5f;
    // Strings are stored as a four-byte length and then the characters. "Step" fills four bytes
    // and needs no padding, while "ab" needs two, so both cases are covered and the whole event
    // comes to 44 bytes.
    event.functionName = "Step";
    event.data = "ab";
    event.floatParameter = 2.0f;
    event.intParameter = -4;
    event.messageOptions = 1;
    AnimationEvent read;
    // time, "Step", "ab" padded to 4, the reference's file and path IDs, three words.
    EXPECT_EQ(4u + 8u + 8u + 12u + 12u, WriteThenConvertingRead(event, read));
    EXPECT_EQ(0.5f, read.time);
    EXPECT_STREQ("Step", read.functionName.c_str());
    EXPECT_STREQ("ab", read.data.c_str());
    EXPECT_EQ(2.0f, read.floatParameter);
    EXPECT_EQ(-4, read.intParameter);
    EXPECT_EQ(1, read.messageOptions);

    EventWithoutOptions old;
    old.intParameter = 6;
    AnimationEvent upgraded;
    // Set before the read so that "left alone" can be told from "reset to zero". The stored tree
    // has no messageOptions, so the value must survive.
    upgraded.messageOptions = 77;
    WriteThenConvertingRead(old, upgraded);
    EXPECT_EQ(6, upgraded.intParameter);
    EXPECT_EQ(77, upgraded.messageOptions);
}

TEST_F(AnimationEventTest, AClipFiresTheEventsOfAWrappedSweepOnTheAnimatedObject)
{
    GameObject& object = Make("Animated");
    AddScript(object, zembla::ClassOf<EventScript>());
    AnimationClip* clip = static_cast<AnimationClip*>(
        ProduceObject(AnimationClip::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    for (int i = 0; i < 3; ++i)
    {
        AnimationEvent event = Event("TakesInt");
        // The events sit at 0, 0.5 and 1.0 and carry 0, 1 and 2 as their int.
        event.time = 0.5f * static_cast<float>(i);
        event.intParameter = i;
        clip->m_Events.push_back(event);
    }
    const AnimatorClipInfo clipInfo = {clip->GetInstanceID(), 1.0f};
    // Sweeps from 0.8 back round to 0.2. The part up to the end meets the event at 1.0, then the
    // part from the start meets the one at 0, giving "int:2" before "int:0". The event at 0.5 lies
    // in neither part.
    clip->FireAnimationEvents(object.GetComponentAtIndex(0), nullptr, &clipInfo, false, 0.8f, 0.2f);
    EXPECT_EQ((std::vector<std::string>{"int:2", "int:0"}), EventLog());
    // The clip is not in m_Objects, which holds game objects only, so the test frees it itself.
    DestroyAndFreeObject(clip);
}
