// The plug-in message queue delivering to the scripts of a scene: its own
// process, with the managed runtime and a script assembly.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/MetadataManifest.h"
#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/DelayedCallManager.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/iOS/Messages/SendMessageQueue.h"
#include "Testing/ConsoleCapture.h"
#include "Testing/LogCapture.h"
#include "Testing/Scripting/ScriptingRuntimeStart.h"
#include "Testing/TestSupport.h"
#include "managed/OrvexEngine/Component.h"

namespace
{
using zembla::Ref;

// The receivers' log, shared by the whole process. Listener methods append to it on the draining
// thread. It outlives each fixture, so SetUp clears it and tests clear it between two drains.
std::vector<std::string>& Received()
{
    static std::vector<std::string> s_Received;
    return s_Received;
}

// Started by QueueElsewhere and joined by the test after the drain. It must be joined before it is
// assigned again or the process exits, since std::thread terminates the program otherwise.
std::thread s_Producer;

// How a delivered value reads: its text, "null", or "[" and the depth of
// nested one-element arrays before a null.
std::string Describe(Ref<zembla::Object> value)
{
    if (value.IsNull())
        return "null";
    if (value->GetManagedClass() == zembla::ClassOf<zembla::String>())
        return "'" + static_cast<zembla::String*>(value.AsObject())->ToUtf8() + "'";
    if (value->GetManagedClass() == zembla::ClassOf<int32_t>())
        return "int " +
               std::to_string(*static_cast<int32_t*>(ScriptingUnbox(FromManagedObject(value.AsObject()))));
    if (value->GetManagedClass() == zembla::ClassOf<float>())
        return "float " +
               std::to_string(*static_cast<float*>(ScriptingUnbox(FromManagedObject(value.AsObject()))));
    // What is left is taken to be an array of references without a check, so a receiver must not
    // be sent any other type.
    auto* array = static_cast<zembla::Array<Ref<zembla::Object>>*>(value.AsObject());
    int depth = 0;
    // Walks down element 0 until it meets null. An array holding an array holding null gives
    // "nested 2"; a length other than one ends the walk with that length.
    while (array != nullptr)
    {
        ++depth;
        if (array->Length() != 1)
            return "array of " + std::to_string(array->Length());
        array = static_cast<zembla::Array<Ref<zembla::Object>>*>(array->Data()[0].AsObject());
    }
    return "nested " + std::to_string(depth);
}

// The script behaviour that messages reach. Each method logs its entry before it does anything
// else, so the log shows the call order even when the method queues more messages or throws.
class Listener : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(Listener, OrvexEngine::MonoBehaviour)
public:
    void Receive(Ref<zembla::Object> value) { Received().push_back("Receive " + Describe(value)); }
    void Other(Ref<zembla::Object> value) { Received().push_back("Other " + Describe(value)); }
    void Ping() { Received().push_back("Ping"); }
    void Fail(Ref<zembla::Object>)
    {
        Received().push_back("Fail");
        zembla::RaiseInvalidOperationException("the receiver failed");
    }
    // Queues a message from this thread while the drain runs.
    void QueueHere(Ref<zembla::Object>)
    {
        Received().push_back("QueueHere");
        // Called on the thread that is draining, so the queueing call has to return without
        // waiting for the drain to end.
        OrvexSendMessage("Target", "Receive", "from the drain");
    }
    // Queues a message from another thread while the drain runs.
    void QueueElsewhere(Ref<zembla::Object>)
    {
        Received().push_back("QueueElsewhere");
        // Joining here would never return, because the producer waits for a lock that this thread
        // holds until the drain is over. The test joins it later.
        s_Producer = std::thread([] { OrvexSendMessage("Target", "Receive", "from a thread"); });
        // Gives the producer time to reach the lock the drain holds.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
};

// Messages find their methods by the names given here. A name left out, such as "Missing" in the
// failure test, has no receiver although the object is found.
void ZemblaDescribe(zembla::ClassBuilder<Listener>& c)
{
    c.Name("AppScripts", "Listener").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&Listener::Receive>("Receive", zembla::kMethodAttrPublic);
    c.Method<&Listener::Other>("Other", zembla::kMethodAttrPublic);
    c.Method<&Listener::Ping>("Ping", zembla::kMethodAttrPublic);
    c.Method<&Listener::Fail>("Fail", zembla::kMethodAttrPublic);
    c.Method<&Listener::QueueHere>("QueueHere", zembla::kMethodAttrPublic);
    c.Method<&Listener::QueueElsewhere>("QueueElsewhere", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(Listener);

std::string Joined()
{
    std::string joined;
    for (const std::string& entry : Received())
        joined += (joined.empty() ? "" : " | ") + entry;
    return joined;
}

class SendMessageQueueTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Received().clear();
        m_Calls = static_cast<DelayedCallManager*>(AllocateInstanceID(
            ProduceObjectOfClass<DelayedCallManager>(kMemBaseObject, kCreationModeRegister)));
        SetGameManagerInSlot(kDelayedCallManagerSlot, m_Calls);
    }
    void TearDown() override
    {
        // IDs are kept instead of pointers because an object may be gone by now, such as a child
        // destroyed along with its parent. Such an ID yields null and is skipped.
        for (int32_t instanceID : m_Created)
            if (::Object* object = DereferenceInstanceID(instanceID))
                DestroyObjectImmediate(object, kDestroyObjectForced);
        // Emptied before the manager is freed, so the slot never points at freed memory.
        SetGameManagerInSlot(kDelayedCallManagerSlot, nullptr);
        DestroyAndFreeObject(m_Calls);
        // Every test has to drain what it queued, as the queue is shared by the process and a
        // leftover message would reach the next test.
        EXPECT_TRUE(GetSendMessageQueue().GetMessages().empty());
    }

    // Attaches a native behaviour and gives it the Listener class before awakening it. The
    // returned reference stays good until TearDown destroys the object through its recorded ID.
    GameObject& NewListener(const char* name)
    {
        GameObject& gameObject = CreateGameObjectWithName(name);
        m_Created.push_back(gameObject.GetInstanceID());
        auto* behaviour = static_cast<::MonoBehaviour*>(
            ProduceObject(::MonoBehaviour::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        behaviour->Reset();
        gameObject.AttachComponent(*behaviour);
        behaviour->SetScriptFromClass(zembla::ClassOf<Listener>(), nullptr);
        behaviour->AwakeAfterLoad(4);
        return gameObject;
    }

    // One frame's drain, with the console it printed.
    std::string Drain()
    {
        // Must exist before the dispatch to catch its output. An empty result means that delivery
        // printed no failure.
        ConsoleCapture console;
        DispatchQueuedMessages();
        return console.text();
    }

    DelayedCallManager* m_Calls = nullptr;
    std::vector<int32_t> m_Created;
};

TEST_F(SendMessageQueueTest, APathReachesTheChild)
{
    GameObject& parent = NewListener("Parent");
    GameObject& child = NewListener("Child");
    // The drain resolves the path, so the child has to be under its parent before Drain is called.
    child.GetTransform().SetParent(&parent.GetTransform(), 1);
    OrvexSendMessage("Parent/Child", "Other", "to the child");
    EXPECT_EQ(Drain(), "");
    EXPECT_EQ(Joined(), "Other 'to the child'");
}

TEST_F(SendMessageQueueTest, MessagesOfOneFrameArriveInQueueOrder)
{
    NewListener("Target");
    OrvexSendMessage("Target", "Receive", "first");
    OrvexSendMessage("Target", "Other", "second");
    // A null argument arrives as an empty string, not as null, hence "Receive ''" below.
    OrvexSendMessage("Target", "Receive", nullptr);
    EXPECT_EQ(Drain(), "");
    EXPECT_EQ(Joined(), "Receive 'first' | Other 'second' | Receive ''");
    Received().clear();
    EXPECT_EQ(Drain(), "") << "the queue is empty after the drain";
    EXPECT_EQ(Joined(), "");
}

TEST_F(SendMessageQueueTest, DeliveryFailuresArePrintedAndDropped)
{
    GameObject& parent = NewListener("Holder");
    GameObject& sleeper = NewListener("Sleeper");
    sleeper.GetTransform().SetParent(&parent.GetTransform(), 1);
    sleeper.SetActive(false);
    OrvexSendMessage("Holder/Sleeper", "Receive", "x");
    OrvexSendMessage("Nobody", "Receive", "x");
    OrvexSendMessage("Holder", "Missing", "x");
    // Null names act as empty ones, which leaves two spaces in the last expected line.
    OrvexSendMessage(nullptr, nullptr, "x");
    // The hierarchy search sees active objects only: an inactive one is not found.
    EXPECT_EQ(Drain(), "SendMessage: object Holder/Sleeper not found!\n"
                       "SendMessage: object Nobody not found!\n"
                       "SendMessage: object Holder does not have receiver for function Missing!\n"
                       "SendMessage: object  not found!\n");
    EXPECT_EQ(Joined(), "");
}

TEST_F(SendMessageQueueTest, AMessageQueuedOnTheMainThreadDuringTheDrainArrivesInTheSameFrame)
{
    NewListener("Target");
    // QueueHere is delivered first and adds a second message, which the same drain goes on to
    // deliver before it returns.
    OrvexSendMessage("Target", "QueueHere", "");
    EXPECT_EQ(Drain(), "");
    EXPECT_EQ(Joined(), "QueueHere | Receive 'from the drain'");
}

TEST_F(SendMessageQueueTest, AMessageQueuedOnAnotherThreadDuringTheDrainArrivesInTheNextFrame)
{
    NewListener("Target");
    OrvexSendMessage("Target", "QueueElsewhere", "");
    EXPECT_EQ(Drain(), "");
    // After the join the message is surely queued, so the next Drain finds it. The log still lacks
    // it at this point.
    s_Producer.join();
    EXPECT_EQ(Joined(), "QueueElsewhere");
    Received().clear();
    EXPECT_EQ(Drain(), "");
    EXPECT_EQ(Joined(), "Receive 'from a thread'");
}

TEST_F(SendMessageQueueTest, AThrowingReceiverLeavesTheRestOfTheFrameAndTheQueueUsable)
{
    NewListener("Target");
    OrvexSendMessage("Target", "Fail", "");
    OrvexSendMessage("Target", "Receive", "after");
    {
        LogCapture capture;
        // The exception text is expected in the log; main calls SetScriptExceptionsFatal(false) so
        // that a throwing script does not end the run.
        capture.Expect("the receiver failed");
        EXPECT_EQ(Drain().find("SendMessage:"), std::string::npos) << "the failing receiver had the method";
    }
    EXPECT_EQ(Joined(), "Fail | Receive 'after'");
    // The drain let go of the queue: another thread can queue at once.
    std::thread producer([] { OrvexSendMessage("Target", "Receive", "next"); });
    // If the drain still held the lock, this join would hang instead of failing an expectation.
    producer.join();
    Received().clear();
    EXPECT_EQ(Drain(), "");
    EXPECT_EQ(Joined(), "Receive 'next'");
}

TEST_F(SendMessageQueueTest, ArgumentsConvertByTypeAndArraysEndInNullBelowTenLevels)
{
    NewListener("Target");
    QueuedMessage messages[4];
    for (QueuedMessage& message : messages)
    {
        message.objectName = MessageString("Target", 6);
        message.methodName = MessageString("Receive", 7);
    }
    messages[0].argument.type = kMessageArgumentInt;
    messages[0].argument.intValue = 42;
    messages[1].argument.type = kMessageArgumentFloat;
    messages[1].argument.floatValue = 0.5f;
    // Eleven levels of one-element arrays.
    MessageArgument* level = &messages[2].argument;
    // Each pass turns the current argument into a one-element array and steps into that element,
    // so after eleven passes level is the innermost slot.
    for (int i = 0; i < 11; ++i)
    {
        level->type = kMessageArgumentArray;
        level->SetArray(1);
        level = &level->arrayValue[0];
    }
    level->type = kMessageArgumentString;
    // Never arrives: conversion puts null where the eleventh array would stand, so Describe counts
    // ten arrays and returns "nested 10".
    level->stringValue = MessageString("deep", 4);
    // messages[3] keeps the default, no value, for a method without parameters.
    messages[3].methodName = MessageString("Ping", 4);
    GetSendMessageQueue().Push(4, messages);
    EXPECT_EQ(messages[2].argument.arrayValue[0].type, kMessageArgumentArray) << "the queue took deep copies";
    EXPECT_EQ(Drain(), "");
    EXPECT_EQ(Joined(), "Receive int 42 | Receive float 0.500000 | Receive nested 10 | Ping");
}

TEST(MessageArgument, CopiesAreDeep)
{
    MessageArgument argument;
    argument.type = kMessageArgumentArray;
    argument.SetArray(2);
    argument.arrayValue[1].type = kMessageArgumentString;
    argument.arrayValue[1].stringValue = MessageString("text", 4);
    MessageArgument copy = argument;
    // Changes the source after the copy; a copy that shared the array would now read "else".
    argument.arrayValue[1].stringValue = MessageString("else", 4);
    ASSERT_EQ(copy.arrayCount, 2);
    EXPECT_NE(copy.arrayValue, argument.arrayValue);
    EXPECT_STREQ(copy.arrayValue[1].stringValue.CStr(), "text");
    EXPECT_EQ(copy.arrayValue[0].type, kMessageArgumentNone);
    EXPECT_EQ(MessageString("", 0).data, nullptr);
}
} // namespace

// Native classes, manager IDs and message tables are set up before the managed runtime starts, and
// a failed start returns 1 with no test run.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    OrvexTestRuntimeInitialize();
    InitNativeClassRegistrations();
    InitializeClassRegistry();
    CreateMessageHandler();
    InitializeGameManagerClassIDs();
    RunClassInitCallbacks();
    RunClassPostInitCallbacks();
    BuildMessageHandlerTables();

    if (!StartTestScriptingRuntime("send-message", {"mscorlib.dll", "OrvexEngine.dll", "AppScripts.dll"}))
        return 1;
    SetScriptExceptionsFatal(false);
    auto* scripts = static_cast<MonoManager*>(
        ProduceObject(MonoManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    scripts->GetAssemblyNames() = {EngineString("OrvexEngine.dll"), EngineString("AppScripts.dll")};
    // For the awakening alone, the log listener is taken out and a callback swallows console text.
    // Both are put back before the tests run.
    RemoveTestLogListener();
    SetConsoleCallback([](int, const char*, va_list) { return 0; });
    scripts->AwakeAfterLoad(0);
    SetConsoleCallback(nullptr);
    InstallTestLogListener();

    // Held back so that the shutdown below runs on failure too.
    const int result = RUN_ALL_TESTS();

    // The script manager goes while the managed runtime is still up.
    DestroyObjectImmediate(scripts, 0);
    ShutdownScriptingRuntime();
    RunClassCleanupCallbacks();
    DestroyMessageHandler();
    OrvexTestRuntimeCleanup();
    return result;
}
