/*
 * Feeds hand-built packets to a native network manager and checks what reaches managed scripts
 * through remote calls and network instantiation. A test writes its arguments into a bit stream,
 * Deliver wraps them in a call packet for the peer's dispatcher, and the script method that is run
 * records what it got in the shared call log and s_Received, which the assertions then read. Those
 * records outlive a test, so SetUp resets them after it has made the manager a client of the
 * sending address. The instantiation tests build on the same fixture, with a prefab registered
 * under an asset identifier and messages whose counts can be made to disagree with their contents.
 */
#include "Platform/NetKit/MessageIdentifiers.h"
#include "Platform/Zembla/Zembla.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkScriptRPC.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/DelayedCallManager.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/Math/Quaternion.h"
#include "managed/OrvexEngine/Math/Vector.h"
#include "managed/OrvexEngine/Network/NetworkTypes.h"
#include "managed/OrvexEngine/tests/ScriptEventTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace OrvexEngine
{
namespace
{
// The order in which script methods ran, across all script classes here. Tests compare the whole
// list, so an extra call fails them just as a missing one does.
std::vector<std::string>& CallLog()
{
    static std::vector<std::string> log;
    return log;
}

// The arguments as a script method last saw them. The rotation starts as four zeros rather than as
// the identity, so a rotation that was not decoded does not look like a valid one.
struct Received
{
    int32_t value = 0;
    NetworkMessageInfo info{};
    bool textWasNull = false;
    std::string text;
    std::vector<int32_t> numbers;
    int32_t after = 0;
    float number = 0;
    Vector3 position{0, 0, 0};
    Quaternion rotation{0, 0, 0, 0};
    NetworkViewID viewID{0, 0, 0};
    NetworkPlayer player{0};
    bool flag = false;
    std::vector<uint8_t> flagBytes;
};
Received s_Received;
// Makes RPCFirstScript::Hit raise after it has logged its call; SetUp turns it off again.
bool s_FirstThrows = false;

// The receiving end for most argument tests. Its methods store their arguments and add an entry to
// the call log, except Timed, which stores without logging.
class RPCFirstScript : public MonoBehaviour
{
    ZEMBLA_CLASS(RPCFirstScript, MonoBehaviour)
public:
    void Hit(int32_t value)
    {
        // Logged before the exception, so a test can see that the script was entered even though
        // it refused.
        CallLog().push_back("first " + std::to_string(value));
        if (s_FirstThrows)
            zembla::RaiseArgumentException("the first script refuses");
    }
    // The info parameter is not among the sent arguments. It is filled in on arrival from the
    // packet's time, its sender and the view that was called.
    void Timed(int32_t value, NetworkMessageInfo info)
    {
        s_Received.value = value;
        s_Received.info = info;
    }
    void Text(zembla::Ref<zembla::String> text)
    {
        // A null text is stored as an empty string, so this flag is what tells null from a text
        // that really is empty.
        s_Received.textWasNull = text.Get() == nullptr;
        s_Received.text = text.Get() != nullptr ? text->ToUtf8() : "";
        CallLog().push_back("text");
    }
    // The integer behind the array shows whether reading resumed at the right bit once the
    // elements were taken.
    void Numbers(zembla::Ref<zembla::Array<int32_t>> values, int32_t after)
    {
        s_Received.numbers.assign(values->begin(), values->end());
        s_Received.after = after;
        CallLog().push_back("numbers");
    }
    // A double is not a parameter type that arriving calls can fill, so this entry in the log
    // would mean that a mismatched call got through.
    void Precise(double) { CallLog().push_back("precise"); }
    // The booleans' bytes as they are held (read as bytes: a bool holds 0 or 1).
    void Flags(zembla::Ref<zembla::Array<bool>> values)
    {
        s_Received.flagBytes.resize(values->Length());
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!s_Received.flagBytes.empty())
            std::memcpy(s_Received.flagBytes.data(), values->Data(), s_Received.flagBytes.size());
        CallLog().push_back("flags");
    }
    // Takes the parameter kinds together in one signature. The info stands between the array and
    // the player on purpose: had it used up any bits, the player and the flag after it would be
    // misread.
    void Everything(int32_t value, float number, zembla::Ref<zembla::String> text, Vector3 position,
                    Quaternion rotation, NetworkViewID viewID, zembla::Ref<zembla::Array<int32_t>> values,
                    NetworkMessageInfo info, NetworkPlayer player, bool flag)
    {
        s_Received.value = value;
        s_Received.number = number;
        s_Received.text = text->ToUtf8();
        s_Received.position = position;
        s_Received.rotation = rotation;
        s_Received.viewID = viewID;
        s_Received.numbers.assign(values->begin(), values->end());
        s_Received.info = info;
        s_Received.player = player;
        s_Received.flag = flag;
        CallLog().push_back("everything");
    }
};

// Has a Hit with the attribute as well, so a test can tell whether the search went on past the
// first script.
class RPCSecondScript : public MonoBehaviour
{
    ZEMBLA_CLASS(RPCSecondScript, MonoBehaviour)
public:
    void Hit(int32_t value) { CallLog().push_back("second " + std::to_string(value)); }
};

// Has the name, not the attribute.
class RPCPlainScript : public MonoBehaviour
{
    ZEMBLA_CLASS(RPCPlainScript, MonoBehaviour)
public:
    void Hit(int32_t value) { CallLog().push_back("plain " + std::to_string(value)); }
};

// The names given here are what a packet carries, and the RPC attribute is what lets a method be
// called by one. The methods are described as private, which does not keep calls from reaching
// them.
void ZemblaDescribe(zembla::ClassBuilder<RPCFirstScript>& c)
{
    c.Name("OrvexEngine.NetworkTests", "RPCFirstScript").Image("OrvexEngine");
    c.Method<&RPCFirstScript::Hit>("Hit", zembla::kMethodAttrPrivate).Attribute<RPC>();
    c.Method<&RPCFirstScript::Timed>("Timed", zembla::kMethodAttrPrivate).Attribute<RPC>();
    c.Method<&RPCFirstScript::Text>("Text", zembla::kMethodAttrPrivate).Attribute<RPC>();
    c.Method<&RPCFirstScript::Numbers>("Numbers", zembla::kMethodAttrPrivate).Attribute<RPC>();
    c.Method<&RPCFirstScript::Precise>("Precise", zembla::kMethodAttrPrivate).Attribute<RPC>();
    c.Method<&RPCFirstScript::Flags>("Flags", zembla::kMethodAttrPrivate).Attribute<RPC>();
    c.Method<&RPCFirstScript::Everything>("Everything", zembla::kMethodAttrPrivate).Attribute<RPC>();
}
ZEMBLA_REGISTER(RPCFirstScript);

void ZemblaDescribe(zembla::ClassBuilder<RPCSecondScript>& c)
{
    c.Name("OrvexEngine.NetworkTests", "RPCSecondScript").Image("OrvexEngine");
    c.Method<&RPCSecondScript::Hit>("Hit", zembla::kMethodAttrPrivate).Attribute<RPC>();
}
ZEMBLA_REGISTER(RPCSecondScript);

void ZemblaDescribe(zembla::ClassBuilder<RPCPlainScript>& c)
{
    c.Name("OrvexEngine.NetworkTests", "RPCPlainScript").Image("OrvexEngine");
    // Leaving out the attribute is the point of this class; with it, the test that expects the
    // search to stop here would fail.
    c.Method<&RPCPlainScript::Hit>("Hit", zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(RPCPlainScript);

// Tells its awakening and its network instantiation apart.
class InstantiatedScript : public MonoBehaviour
{
    ZEMBLA_CLASS(InstantiatedScript, MonoBehaviour)
public:
    void Awake() { CallLog().push_back("awake"); }
    void OnNetworkInstantiate(NetworkMessageInfo info)
    {
        s_Received.info = info;
        CallLog().push_back("instantiated");
    }
};

void ZemblaDescribe(zembla::ClassBuilder<InstantiatedScript>& c)
{
    c.Name("OrvexEngine.NetworkTests", "InstantiatedScript").Image("OrvexEngine");
    c.Method<&InstantiatedScript::Awake>("Awake", zembla::kMethodAttrPrivate);
    c.Method<&InstantiatedScript::OnNetworkInstantiate>("OnNetworkInstantiate", zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(InstantiatedScript);

// MakeView gives this identifier to the view and Header addresses calls to it, so both have to use
// the same one or the lookup finds nothing.
constexpr ::NetworkViewID kViewID{0, 9, 1};

// Gives each test a manager of its own that believes it is connected, and hands it packets
// directly instead of through a socket.
class NetworkScriptRPCTest : public OrvexEngine::testing::ScriptEventTest
{
protected:
    void SetUp() override
    {
        ScriptEventTest::SetUp();
        manager = static_cast<::NetworkManager*>(AllocateInstanceID(
            ProduceObjectOfClass<::NetworkManager>(kMemBaseObject, kCreationModeRegister)));
        SetNetworkManager(manager);
        BecomeClientOf(sender);
        // Cleared after the handshake, so a test starts with nothing but its own calls on record.
        CallLog().clear();
        s_Received = Received();
        s_FirstThrows = false;
    }
    void TearDown() override
    {
        // The base fixture cleans up while the manager is still installed. The global pointer is
        // then cleared before the manager is destroyed, so it is not left pointing at a dead
        // object.
        ScriptEventTest::TearDown();
        SetNetworkManager(nullptr);
        DestroyObjectImmediate(manager, 0);
    }

    void Handle(std::vector<uint8_t> bytes, const netkit::SystemAddress& from)
    {
        netkit::Packet packet;
        packet.systemAddress = from;
        packet.guid.value = 42;
        // The bytes are moved in before their address is taken, because data points into the
        // packet's own vector. Taken earlier, the pointer would refer to the moved-from argument.
        packet.bytes = std::move(bytes);
        packet.data = packet.bytes.data();
        packet.length = static_cast<uint32_t>(packet.bytes.size());
        manager->HandlePacket(packet);
    }

    // The manager becomes a client of the server at the address as far as
    // its packet loop knows (the server is player 0); no peer runs.
    void BecomeClientOf(const netkit::SystemAddress& server)
    {
        {
            LogCapture log;
            // The manager answers this packet with an init of its own, which cannot be sent as no
            // peer runs, so the error is part of the normal setup.
            log.Expect("Failed to send client init to server.");
            Handle({14}, server);
        }
        // The manager reads these fields back by position, so their order and their widths must
        // stay as they are.
        netkit::BitStream init;
        init.Write(uint8_t(129));
        init.Write(uint32_t(1));
        init.Write(int32_t(0));
        init.Write(int32_t(3));
        init.Write(uint32_t(50));
        init.Write(uint32_t(0));
        Handle(init.GetData(), server);
    }

    // A game object with a view and the scripts, in that order.
    ::GameObject& MakeView(std::initializer_list<zembla::Class*> scripts)
    {
        // The name appears in the error text that one of the tests expects.
        zembla::Ref<GameObject> gameObject = NewGameObject("Caller");
        auto* native = static_cast<::GameObject*>(gameObject->GetCachedPtr());
        auto* view = static_cast<::NetworkView*>(AddComponent(*native, ::NetworkView::kClassID, nullptr));
        view->SetViewID(kViewID);
        // The order of the list becomes the order of the components, and that decides which script
        // is searched first for a method.
        for (zembla::Class* script : scripts)
            OrvexEngine::testing::AddScriptComponent(gameObject.Get(), script);
        return *native;
    }

    // The call header of a view call with the audience code, no target.
    static netkit::BitStream Header(uint8_t mode = 0)
    {
        netkit::BitStream stream;
        WriteViewID(kViewID, stream);
        // The audience code takes three bits, not a byte, so the arguments that tests append after
        // it need not start on a byte boundary.
        stream.WriteBits(&mode, 3);
        return stream;
    }

    // Delivers the call as the peer's named-call dispatcher does.
    void Deliver(const char* name, const netkit::BitStream& arguments, uint64_t timestamp = 0)
    {
        DeliverFrom(sender, name, arguments, timestamp);
    }
    // Builds the whole call packet: message type, method name, timestamp in milliseconds, length
    // of the arguments and the arguments themselves. The arguments are copied and stay unchanged,
    // so a test can deliver the same stream twice.
    void DeliverFrom(const netkit::SystemAddress& from, const char* name, const netkit::BitStream& arguments,
                     uint64_t timestamp = 0)
    {
        netkit::BitStream packet;
        packet.Write(static_cast<uint8_t>(netkit::kMessageRemoteProcedureCall));
        packet.WriteString(name);
        packet.Write(true);
        packet.Write(timestamp);
        // The length is counted in bits, since the arguments seldom fill whole bytes after the
        // three-bit audience code.
        packet.Write(static_cast<uint32_t>(arguments.GetNumberOfBitsUsed()));
        packet.Write(arguments);
        const char* error =
            manager->GetPeer()->HandleRPCPacket(packet.GetData().data(), packet.GetNumberOfBytesUsed(), from);
        // Null says that the peer could dispatch the packet, not that a script ran: calls refused
        // later for a missing method or wrong parameters also pass this check.
        EXPECT_EQ(error, nullptr) << error;
    }

    ::NetworkManager* manager = nullptr;
    // SetUp makes this address the server, so calls sent with Deliver come from player 0. The same
    // host with another port counts as a different sender.
    netkit::SystemAddress sender = netkit::SystemAddress("127.0.0.1", 4000);
};
} // namespace

TEST_F(NetworkScriptRPCTest, OnlyTheFirstScriptRunsUnlessItThrows)
{
    MakeView({zembla::ClassOf<RPCFirstScript>(), zembla::ClassOf<RPCSecondScript>()});
    netkit::BitStream call = Header();
    call.Write(int32_t(5));
    Deliver("Hit", call);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"first 5"}));

    CallLog().clear();
    s_FirstThrows = true;
    // The setting is global, so it is saved and put back. It has to be off here for the exception
    // to be logged and the search to go on to the second script.
    const bool fatal = GetScriptExceptionsFatal();
    SetScriptExceptionsFatal(false);
    {
        LogCapture capture;
        capture.Expect("the first script refuses");
        Deliver("Hit", call);
    }
    SetScriptExceptionsFatal(fatal);
    // The first script logged its call and then threw, which passed the call on; without the throw
    // the second entry is absent, as checked above.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"first 5", "second 5"}));
}

TEST_F(NetworkScriptRPCTest, AMethodWithoutTheAttributeStopsTheSearch)
{
    // RPCFirstScript has a Hit that could be called, but the plain script comes first and its
    // method of that name ends the search with an error.
    MakeView({zembla::ClassOf<RPCPlainScript>(), zembla::ClassOf<RPCFirstScript>()});
    netkit::BitStream call = Header();
    call.Write(int32_t(5));
    LogCapture capture;
    capture.Expect(
        "RPC call failed because the function 'Hit' in 'RPCPlainScript' does not have the RPC attribute. "
        "You need to add the RPC attribute in front of the function declaration");
    Deliver("Hit", call);
    EXPECT_TRUE(CallLog().empty());
}

TEST_F(NetworkScriptRPCTest, AFunctionNoScriptHasIsAnError)
{
    MakeView({zembla::ClassOf<RPCSecondScript>()});
    RegisterRPCName("Timed", false); // another script's method of that name
    LogCapture capture;
    capture.Expect(
        "RPC call failed because the function 'Timed' does not exist in any script attached to'Caller'");
    Deliver("Timed", Header());
}

TEST_F(NetworkScriptRPCTest, MessageInformationTakesNoBitsAndCarriesTheSendersTime)
{
    MakeView({zembla::ClassOf<RPCFirstScript>()});
    netkit::BitStream call = Header();
    // Timed takes two parameters, yet one integer is all that is written, and the call still
    // matches.
    call.Write(int32_t(-8));
    Deliver("Timed", call, 12345);
    EXPECT_EQ(s_Received.value, -8);
    // Packet times are in milliseconds and scripts see seconds, so 12345 becomes 12.345.
    EXPECT_DOUBLE_EQ(s_Received.info.m_TimeStamp, 12.345);
    EXPECT_EQ(s_Received.info.m_Sender.index, 0); // the server
    EXPECT_EQ(s_Received.info.m_ViewID.b, 9);
    EXPECT_EQ(s_Received.info.m_ViewID.c, 1);
}

TEST_F(NetworkScriptRPCTest, ATextThatCannotBeDecodedArrivesAsNull)
{
    MakeView({zembla::ClassOf<RPCFirstScript>()});
    netkit::BitStream call = Header();
    // Unlike an integer that is cut short, a text that cannot be read does not cancel the call:
    // the method runs and gets null.
    call.Write(uint16_t(100)); // a length with no characters after it
    Deliver("Text", call);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"text"}));
    EXPECT_TRUE(s_Received.textWasNull);

    // A well-formed text to the same view shows that the failed one left no lasting effect.
    netkit::BitStream good = Header();
    good.WriteString("ok");
    Deliver("Text", good);
    EXPECT_FALSE(s_Received.textWasNull);
    EXPECT_EQ(s_Received.text, "ok");
}

TEST_F(NetworkScriptRPCTest, AnIntArrayIsItsCountAndTheElementsAsTheyLieInMemory)
{
    MakeView({zembla::ClassOf<RPCFirstScript>()});
    netkit::BitStream call = Header();
    call.Write(int32_t(3));
    const int32_t elements[3] = {1, -2, 300};
    // The three elements go in as one block of 12 bytes, with nothing between them.
    call.WriteBytes(reinterpret_cast<const uint8_t*>(elements), sizeof(elements));
    call.Write(int32_t(77));
    Deliver("Numbers", call);
    EXPECT_EQ(s_Received.numbers, (std::vector<int32_t>{1, -2, 300}));
    EXPECT_EQ(s_Received.after, 77); // read after 32 + 96 bits
}

TEST_F(NetworkScriptRPCTest, ParametersThatDoNotMatchLeaveTheMethodUncalled)
{
    MakeView({zembla::ClassOf<RPCFirstScript>()});
    struct Case
    {
        const char* method;
        int32_t count; // an array count, or -1 for a plain double
    };
    // Precise is refused for its parameter type, the others for counts the stream cannot back. The
    // largest count times 4 bytes is 2^33 - 4, which does not fit in 32 bits, so a size worked out
    // in that width would wrap.
    const Case cases[] = {
        {"Precise", -1},
        {"Numbers", -1},      // a negative count
        {"Numbers", 1 << 28}, // 2^30 bytes: far beyond the stream (and 2^32 for 16-byte elements)
        {"Numbers", 0x7FFFFFFF},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.count));
        netkit::BitStream call = Header();
        call.Write(c.count);
        // Brings the arguments to 64 bits, as many as a double takes, so Precise cannot be failing
        // merely for want of data.
        call.Write(int32_t(0));
        // Made anew for each case, so each one has to log its own error.
        LogCapture capture;
        capture.Expect(
            (std::string("Failed to invoke arriving RPC method because the parameters didn't match the "
                         "function declaration. '") +
             c.method + "' of 'RPCFirstScript'.")
                .c_str());
        Deliver(c.method, call);
    }
    EXPECT_TRUE(CallLog().empty());
}

TEST_F(NetworkScriptRPCTest, ArgumentsEndingEarlyLeaveTheMethodUncalled)
{
    MakeView({zembla::ClassOf<RPCFirstScript>()});
    netkit::BitStream call = Header();
    // Hit needs 32 bits and gets 16. The call is dropped as a whole instead of running with a
    // partly read value.
    call.Write(int16_t(5));
    LogCapture capture;
    capture.Expect("parameters didn't match the function declaration. 'Hit' of 'RPCFirstScript'.");
    Deliver("Hit", call);
    EXPECT_TRUE(CallLog().empty());
}

TEST_F(NetworkScriptRPCTest, EveryParameterKindDecodes)
{
    MakeView({zembla::ClassOf<RPCFirstScript>()});
    netkit::BitStream call = Header();
    call.Write(int32_t(42));
    const float number = 2.5f;
    // Floats are written as their 32-bit patterns, through the integer overload.
    call.Write(std::bit_cast<uint32_t>(number));
    call.WriteString("hi");
    // The first three values are the position, the other four the rotation in the order x, y, z,
    // w. That puts 0.6 in y and 0.8 in w, a unit quaternion as 0.36 + 0.64 = 1.
    for (float value : {1.0f, 2.0f, 3.0f, 0.0f, 0.6f, 0.0f, 0.8f})
        call.Write(std::bit_cast<uint32_t>(value));
    WriteViewID(::NetworkViewID{0, 700, 0}, call);
    call.Write(int32_t(2));
    const int32_t elements[2] = {7, 8};
    call.WriteBytes(reinterpret_cast<const uint8_t*>(elements), sizeof(elements));
    // Nothing is written for the message information that the signature has just before the
    // player.
    call.Write(int32_t(3)); // the player
    call.Write(true);
    Deliver("Everything", call, 2000);
    // Stops the test here if the method did not run, since the fields below would then hold just
    // their defaults.
    ASSERT_EQ(CallLog(), (std::vector<std::string>{"everything"}));
    EXPECT_EQ(s_Received.value, 42);
    EXPECT_EQ(s_Received.number, 2.5f);
    EXPECT_EQ(s_Received.text, "hi");
    EXPECT_EQ(s_Received.position.z, 3.0f);
    EXPECT_EQ(s_Received.rotation.y, 0.6f);
    EXPECT_EQ(s_Received.rotation.w, 0.8f);
    EXPECT_EQ(s_Received.viewID.b, 700);
    EXPECT_EQ(s_Received.numbers, (std::vector<int32_t>{7, 8}));
    EXPECT_DOUBLE_EQ(s_Received.info.m_TimeStamp, 2.0);
    EXPECT_EQ(s_Received.player.index, 3);
    EXPECT_TRUE(s_Received.flag);
}

// A boolean array's elements arrive as the bytes they were sent as; any byte
// but 0 is true, held as a bool holds true.
TEST_F(NetworkScriptRPCTest, ABooleanArraysNonZeroBytesArriveAsTrue)
{
    MakeView({zembla::ClassOf<RPCFirstScript>()});
    netkit::BitStream call = Header();
    call.Write(int32_t(4));
    const uint8_t elements[4] = {0, 1, 86, 255};
    call.WriteBytes(elements, sizeof(elements));
    Deliver("Flags", call);
    ASSERT_EQ(CallLog(), (std::vector<std::string>{"flags"}));
    // The bytes 86 and 255 must have become 1 by now, because reading a bool that holds anything
    // but 0 or 1 is undefined in C++.
    EXPECT_EQ(s_Received.flagBytes, (std::vector<uint8_t>{0, 1, 1, 1}));
}

TEST_F(NetworkScriptRPCTest, ACallToAViewThatDoesNotExistIsAnError)
{
    MakeView({zembla::ClassOf<RPCFirstScript>()});
    netkit::BitStream call;
    // Written by hand instead of with Header, because the identifier has to differ from the one
    // MakeView assigns: 10 here, 9 there.
    WriteViewID(::NetworkViewID{0, 10, 1}, call);
    const uint8_t mode = 0;
    call.WriteBits(&mode, 3);
    call.Write(int32_t(5));
    LogCapture capture;
    // Two errors are expected for one call: the failed lookup reports first, then the call that
    // needed the view.
    capture.Expect("not found during lookup");
    capture.Expect("Could't invoke RPC function 'Hit' because the networkView 'SceneID: 10 Level Prefix: 0' "
                   "doesn't exist");
    Deliver("Hit", call);
    EXPECT_TRUE(CallLog().empty());
}

namespace
{
// Adds a registered prefab, messages to instantiate it and a way to read the identifiers its clone
// was given. MakePrefab has to come before a message that names kAsset, or the asset is not found.
class NetworkInstantiateTest : public NetworkScriptRPCTest
{
protected:
    static constexpr GUID kAsset{{1, 2, 3, 4}};

    // A prefab known by kAsset: a root with a view and the script, a child
    // with two views and a grandchild with one (four views depth first).
    ::GameObject& MakePrefab()
    {
        // Clones find their script through its asset.
        m_Script = CreateMonoScriptForClass(zembla::ClassOf<InstantiatedScript>());
        zembla::Ref<GameObject> root = NewGameObject("Prefab");
        zembla::Ref<GameObject> child = NewGameObject("Child");
        zembla::Ref<GameObject> grandchild = NewGameObject("Grandchild");
        auto* nativeRoot = static_cast<::GameObject*>(root->GetCachedPtr());
        auto* nativeChild = static_cast<::GameObject*>(child->GetCachedPtr());
        auto* nativeGrandchild = static_cast<::GameObject*>(grandchild->GetCachedPtr());
        AddComponent(*nativeRoot, ::NetworkView::kClassID, nullptr);
        OrvexEngine::testing::AddScriptComponent(root.Get(), zembla::ClassOf<InstantiatedScript>());
        AddComponent(*nativeChild, ::NetworkView::kClassID, nullptr);
        AddComponent(*nativeChild, ::NetworkView::kClassID, nullptr);
        AddComponent(*nativeGrandchild, ::NetworkView::kClassID, nullptr);
        // Parenting is what makes the depth-first order root, child, grandchild, with 1, 2 and 1
        // views.
        nativeGrandchild->GetTransform().SetParent(nativeChild->GetTransformPtr());
        nativeChild->GetTransform().SetParent(nativeRoot->GetTransformPtr());
        // A message carries the asset identifier alone, and this table is where the manager finds
        // the prefab for it.
        manager->GetAssetToPrefab()[kAsset] = PPtr<::GameObject>(nativeRoot);
        // Drops whatever building the prefab has logged, so the entries seen later belong to
        // clones.
        CallLog().clear();
        return *nativeRoot;
    }

    // An instantiation message with the view IDs 100, 101, ...
    static netkit::BitStream Message(GUID asset, uint8_t componentIndex, int32_t count,
                                     int32_t idsWritten = -1)
    {
        // The fields follow the order in which the manager reads them. By default as many
        // identifiers are written as count announces; idsWritten overrides that, so a count of 4
        // with 3 written sends 100, 101 and 102 and ends short.
        netkit::BitStream stream;
        StatePacker packer(&stream, false);
        int32_t group = 0;
        packer.Serialize(group);
        for (uint32_t word : asset.data)
        {
            int32_t value = static_cast<int32_t>(word);
            packer.Serialize(value);
        }
        // The tests pass 255 to clone the prefab as a game object; a smaller value picks one of
        // the root's components by its index.
        char index = static_cast<char>(componentIndex);
        packer.Serialize(index);
        Vector3f position(5, 6, 7);
        Quaternionf rotation(0, 0, 0, 1);
        packer.Serialize(position, -1.0f);
        packer.Serialize(rotation, -1.0f);
        packer.Serialize(count);
        for (int32_t i = 0; i < (idsWritten < 0 ? count : idsWritten); ++i)
        {
            ::NetworkViewID viewID{0, static_cast<uint32_t>(100 + i), 0};
            packer.Serialize(viewID);
        }
        return stream;
    }

    // The view IDs of the clone's views, depth first.
    static std::vector<uint32_t> ViewIDsOf(::GameObject& root)
    {
        // Walks the tree with a list of objects still to visit, taking from the front. Views on
        // one object are listed in component order before any child is looked at.
        std::vector<uint32_t> ids;
        std::vector<::GameObject*> pending{&root};
        while (!pending.empty())
        {
            ::GameObject* gameObject = pending.front();
            pending.erase(pending.begin());
            for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            {
                if (gameObject->GetComponentClassIDAtIndex(i) == ::NetworkView::kClassID)
                    ids.push_back(
                        static_cast<::NetworkView&>(gameObject->GetComponentAtIndex(i)).GetViewID().m_ID);
            }
            ::Transform& transform = gameObject->GetTransform();
            // Children are put at the front from last to first, so the first child is visited
            // next, and its own children before its siblings.
            for (int i = transform.GetChildrenCount() - 1; i >= 0; --i)
                pending.insert(pending.begin(), &transform.GetChild(i).GetGameObject());
        }
        return ids;
    }

    void TearDown() override
    {
        // The objects are cleaned up before the script asset they use. The asset exists only if
        // the test called MakePrefab, hence the null check.
        NetworkScriptRPCTest::TearDown();
        if (m_Script != nullptr)
            DestroyObjectImmediate(m_Script, 0);
    }

    MonoScript* m_Script = nullptr;

    ::GameObject* Instantiate(const netkit::BitStream& message)
    {
        // Reading advances a stream, so the manager gets a copy and the caller's message stays as
        // it was.
        netkit::BitStream stream = message;
        ::Object* clone = manager->NetworkInstantiate(stream, sender, 4500);
        // A refused message gives null. Otherwise the result may be the clone itself or one of its
        // components, and both are brought back to the game object.
        if (clone == nullptr)
            return nullptr;
        ::GameObject& gameObject = clone->GetClassID() == ::GameObject::kClassID
                                       ? static_cast<::GameObject&>(*clone)
                                       : static_cast<::Component*>(clone)->GetGameObject();
        m_Created.push_back(gameObject.GetInstanceID());
        return &gameObject;
    }
};
} // namespace

TEST_F(NetworkInstantiateTest, TheViewsTakeTheIDsDepthFirstAndTheScriptsHearItAfterAwake)
{
    MakePrefab();
    ::GameObject* clone = Instantiate(Message(kAsset, 255, 4));
    ASSERT_NE(clone, nullptr);
    // The child's two views take 101 and 102 before the grandchild's view gets 103.
    EXPECT_EQ(ViewIDsOf(*clone), (std::vector<uint32_t>{100, 101, 102, 103}));
    EXPECT_EQ(clone->GetTransform().GetPosition(), Vector3f(5, 6, 7));
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"awake", "instantiated"}));
    // The time is passed in milliseconds here too: 4500 becomes 4.5 seconds.
    EXPECT_DOUBLE_EQ(s_Received.info.m_TimeStamp, 4.5);
    EXPECT_EQ(s_Received.info.m_Sender.index, 0);
}

TEST_F(NetworkInstantiateTest, FewerIDsThanViewsAssignWhatTheyCanAndLogTheMismatch)
{
    MakePrefab();
    LogCapture capture;
    capture.Expect("Network.Instantiate received non-matching number of view id's as contained in prefab");
    ::GameObject* clone = Instantiate(Message(kAsset, 255, 2));
    ASSERT_NE(clone, nullptr);
    // The message is consistent in itself, with two announced and two written, so the clone is
    // made and its scripts are told. The two views left over keep the identifier 0.
    EXPECT_EQ(ViewIDsOf(*clone), (std::vector<uint32_t>{100, 101, 0, 0}));
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"awake", "instantiated"}));
}

TEST_F(NetworkInstantiateTest, AComponentIndexClonesTheComponentsGameObject)
{
    ::GameObject& prefab = MakePrefab();
    ::GameObject* clone = Instantiate(Message(kAsset, 1, 4));
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, &prefab);
    EXPECT_EQ(ViewIDsOf(*clone), (std::vector<uint32_t>{100, 101, 102, 103}));

    LogCapture capture;
    capture.Expect("Network.Instantiate component index is out of bounds.");
    // The component count is the first index past the end, so this tests the boundary itself.
    EXPECT_EQ(Instantiate(Message(kAsset, static_cast<uint8_t>(prefab.GetComponentCount()), 4)), nullptr);
}

TEST_F(NetworkInstantiateTest, RefusedMessagesCloneNothing)
{
    MakePrefab();
    struct Case
    {
        const char* error;
        GUID asset;
        int32_t count;
        int32_t idsWritten;
    };
    // An unknown asset, a negative count, a count far beyond the data, and a count of 4 with 3
    // identifiers behind it. The last differs from the mismatch above: there the stream held all
    // it announced, here it does not, and no clone is made.
    const Case cases[] = {
        {"Network.Instantiate on the receiving client failed because the asset couldn't be found in the "
         "project",
         GUID{{9, 9, 9, 9}}, 4, -1},
        {"Network.Instantiate received non-matching number of view id's as contained in prefab", kAsset, -1,
         0},
        {"Network.Instantiate received non-matching number of view id's as contained in prefab", kAsset,
         1 << 30, 4},
        {"Network.Instantiate received non-matching number of view id's as contained in prefab", kAsset, 4,
         3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        LogCapture capture;
        capture.Expect(c.error);
        EXPECT_EQ(Instantiate(Message(c.asset, 255, c.count, c.idsWritten)), nullptr);
    }
    // No Awake was logged, so the refusal came before a clone's script could wake up.
    EXPECT_TRUE(CallLog().empty());
}

TEST_F(NetworkInstantiateTest, TheBuiltInCallsInstantiateAndDestroy)
{
    // Destroying over the network needs a delayed-call manager, so the test installs its own and
    // keeps the previous one to restore.
    auto* calls = static_cast<DelayedCallManager*>(
        AllocateInstanceID(ProduceObjectOfClass<DelayedCallManager>(kMemBaseObject, kCreationModeRegister)));
    GameManager* previousCalls = GetGameManagerPtrFromSlot(kDelayedCallManagerSlot);
    SetGameManagerInSlot(kDelayedCallManagerSlot, calls);

    MakePrefab();
    netkit::BitStream message = Message(kAsset, 255, 4);
    // The message goes in without a call header, since the built-in calls are not addressed to a
    // view.
    Deliver("__RPCNetworkInstantiate", message, 1000);
    ::NetworkView* view = manager->ViewIDLookup(::NetworkViewID{0, 100, 0});
    ASSERT_NE(view, nullptr);
    // Kept as an instance ID because a pointer could not be checked once the clone is gone, while
    // looking up the ID then gives null.
    const int32_t cloneID = view->GetGameObject().GetInstanceID();
    m_Created.push_back(cloneID);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"awake", "instantiated"}));

    netkit::BitStream destroy;
    // 100 is the identifier of the view on the clone's root, so the whole clone goes with it.
    WriteViewID(::NetworkViewID{0, 100, 0}, destroy);
    Deliver("__RPCNetworkDestroy", destroy);
    // The destruction is carried out by the delayed calls, so they have to run before the result
    // is checked.
    calls->UpdateAfterScripts();
    EXPECT_EQ(DereferenceInstanceID(cloneID), nullptr);

    // The slot is restored before the test's manager is freed, so it does not refer to a freed
    // object.
    SetGameManagerInSlot(kDelayedCallManagerSlot, previousCalls);
    DestroyAndFreeObject(calls);
}
} // namespace OrvexEngine

namespace OrvexEngine
{
TEST_F(NetworkScriptRPCTest, ABatchFromAnyoneButTheServerIsRefused)
{
    netkit::BitStream batch;
    batch.Write(int32_t(5));
    Deliver("__RPCReceiveViewIDBatch", batch);
    EXPECT_EQ(manager->GetViewIDAllocator().GetOwnBatches(), (std::vector<uint32_t>{5}));
    {
        LogCapture capture;
        // Expected twice: once for a sender that is not the server, once for the server sending an
        // empty batch message.
        capture.Expect("Failed receiving RPC batch index", 2);
        DeliverFrom(netkit::SystemAddress("127.0.0.1", 4001), "__RPCReceiveViewIDBatch", batch);
        Deliver("__RPCReceiveViewIDBatch", netkit::BitStream());
    }
    // The refused messages added nothing, not even a second 5.
    EXPECT_EQ(manager->GetViewIDAllocator().GetOwnBatches(), (std::vector<uint32_t>{5}));
    // With 50 identifiers to a batch, batch 5 runs from 250 to 299, so 260 belongs to player 3,
    // the index this client was given in its init.
    EXPECT_EQ(manager->GetViewIDAllocator().FindOwner(::NetworkViewID{0, 260, 0}), 3);
}
} // namespace OrvexEngine
