/*
 * Calls the network bindings by their registered names and checks what they do to the native
 * stream, manager and views. The stream tests put a writing StatePacker behind a managed handle,
 * then swap in a reading one over the same bits. The manager tests cover both having no manager
 * and having one installed. The script and rigid body tests go a level higher: a view packs the
 * state of the component it observes, and the bits are then received again. The manager and the
 * physics module are global pointers, so a test that sets one has to put it back.
 */
#include "Platform/Zembla/Zembla.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Testing/Network/NetworkFakeServers.h"
#include "managed/OrvexEngine/Network/NetworkBindingSignatures.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "managed/OrvexEngine/tests/ScriptEventTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace OrvexEngine
{
using OrvexEngine::testing::RaisedException;

namespace
{
// The callback registered under a binding's resolution name, as a managed member resolves it.
template <class Binding> typename Binding::Function Resolve(const char* resolutionName)
{
    // The tests pass names both with and without a parameter list, and both must resolve. The cast
    // checks nothing, so Binding has to be the type that belongs to the name, and callers use the
    // result without testing it for null.
    return reinterpret_cast<typename Binding::Function>(
        const_cast<void*>(zembla_resolve_internal_call(resolutionName)));
}

// Shows a null string as text, so a failed comparison prints it instead of crashing, and null
// stays distinct from an empty string.
std::string Text(zembla::String* string)
{
    return string != nullptr ? string->ToUtf8() : "<null>";
}

// A real manager in slot 13 for the test's life.
struct InstalledManager
{
    InstalledManager()
        : manager(static_cast<NetworkManager*>(AllocateInstanceID(
              ProduceObjectOfClass<NetworkManager>(kMemBaseObject, kCreationModeRegister))))
    {
        SetNetworkManager(manager);
    }
    ~InstalledManager()
    {
        // Cleared first, so the global pointer never refers to a destroyed manager. The test that
        // asserts there is no manager also relies on this.
        SetNetworkManager(nullptr);
        DestroyObjectImmediate(manager, 0);
    }
    NetworkManager* manager;
};
} // namespace

TEST(NetworkBindings, SerializebTurnsTheIntegerIntoOneBit)
{
    netkit::BitStream stream;
    StatePacker writer(&stream, false);
    Ref<BitStream> handle = zembla::New<BitStream>();
    handle->m_Ptr = &writer;
    auto serializeb = Resolve<BitStream_Serializeb>("OrvexEngine.BitStream::Serializeb(System.Int32&)");
    // A nonzero value counts as true. It is passed by reference, so writing also changes the
    // caller's 5 to 1.
    int32_t value = 5;
    serializeb(handle.Get(), &value);
    EXPECT_EQ(value, 1);
    ASSERT_EQ(stream.GetNumberOfBitsUsed(), 1u);
    // Bits fill a byte from the top, so one set bit gives 0x80.
    EXPECT_EQ(stream.GetData()[0], 0x80);

    // Reads the same stream without a rewind, because writing has not moved the read position.
    StatePacker reader(&stream, true);
    // The direction belongs to the packer, not to the handle, so replacing m_Ptr is enough to turn
    // the handle from writing to reading.
    handle->m_Ptr = &reader;
    int32_t read = 0;
    serializeb(handle.Get(), &read);
    EXPECT_EQ(read, 1);
    EXPECT_TRUE(Resolve<BitStream_get_isReading>("OrvexEngine.BitStream::get_isReading()")(handle.Get()));
    EXPECT_FALSE(Resolve<BitStream_get_isWriting>("OrvexEngine.BitStream::get_isWriting()")(handle.Get()));
}

TEST(NetworkBindings, ValuesRoundTripThroughTheStream)
{
    netkit::BitStream stream;
    StatePacker writer(&stream, false);
    Ref<BitStream> handle = zembla::New<BitStream>();
    handle->m_Ptr = &writer;
    int16_t shortValue = -2;
    char16_t character = u'\u0141'; // only the low byte travels
    Vector3 vector(1.5f, -2.0f, 3.25f);
    NetworkViewID viewID{3, 700, 1};
    // The é takes two bytes in UTF-8, so a length counted in characters would cut the text short.
    zembla::String* text = zembla::String::FromUtf8("héllo").Get();
    Resolve<BitStream_Serializes>("OrvexEngine.BitStream::Serializes(System.Int16&)")(handle.Get(),
                                                                                      &shortValue);
    Resolve<BitStream_Serializec>("OrvexEngine.BitStream::Serializec(System.Char&)")(handle.Get(),
                                                                                     &character);
    Resolve<BitStream_INTERNAL_CALL_Serializev>(
        "OrvexEngine.BitStream::INTERNAL_CALL_Serializev(OrvexEngine.BitStream,OrvexEngine.Vector3&,System.Single)")(
        handle.Get(), &vector, 1e-5f);
    Resolve<BitStream_INTERNAL_CALL_Serializen>(
        "OrvexEngine.BitStream::INTERNAL_CALL_Serializen(OrvexEngine.BitStream,OrvexEngine.NetworkViewID&)")(
        handle.Get(), &viewID);
    Resolve<BitStream_Serialize>("OrvexEngine.BitStream::Serialize(System.String&)")(handle.Get(), &text);

    // The reads must follow the order of the writes, since each one takes the next bits: short,
    // character, vector, view ID, string.
    StatePacker reader(&stream, true);
    handle->m_Ptr = &reader;
    int16_t shortRead = 0;
    // Starts with a high byte of 1 because reading replaces the low byte alone: 0x0100 with 0x41
    // put in gives U+0141. Starting from 0 would give a plain A.
    char16_t characterRead = u'\u0100';
    Vector3 vectorRead(0, 0, 0);
    NetworkViewID viewIDRead{0, 0, 0};
    zembla::String* textRead = nullptr;
    Resolve<BitStream_Serializes>("OrvexEngine.BitStream::Serializes(System.Int16&)")(handle.Get(),
                                                                                      &shortRead);
    Resolve<BitStream_Serializec>("OrvexEngine.BitStream::Serializec(System.Char&)")(handle.Get(),
                                                                                     &characterRead);
    Resolve<BitStream_INTERNAL_CALL_Serializev>("OrvexEngine.BitStream::INTERNAL_CALL_Serializev")(
        handle.Get(), &vectorRead, 1e-5f);
    Resolve<BitStream_INTERNAL_CALL_Serializen>("OrvexEngine.BitStream::INTERNAL_CALL_Serializen")(
        handle.Get(), &viewIDRead);
    Resolve<BitStream_Serialize>("OrvexEngine.BitStream::Serialize")(handle.Get(), &textRead);
    EXPECT_EQ(shortRead, -2);
    EXPECT_EQ(characterRead, u'\u0141');
    EXPECT_EQ(vectorRead.z, 3.25f);
    EXPECT_EQ(viewIDRead.b, 700);
    EXPECT_EQ(viewIDRead.a, 3);
    EXPECT_EQ(Text(textRead), "héllo");
    EXPECT_TRUE(reader.IsReadOk());
}

TEST(NetworkBindings, AStreamWithoutPackerRaisesCheckPtr)
{
    Ref<BitStream> handle = zembla::New<BitStream>();
    using Raised = std::pair<std::string, std::string>;
    // A handle whose m_Ptr was never set and a null handle must raise the same exception, so name
    // and message are compared as a pair.
    const Raised checkPtr("System.NullReferenceException", "CHECK_PTR");
    int32_t value = 1;
    EXPECT_EQ(
        RaisedException(
            [&]
            { Resolve<BitStream_Serializei>("OrvexEngine.BitStream::Serializei")(handle.Get(), &value); }),
        checkPtr);
    EXPECT_EQ(
        RaisedException(
            [&] { Resolve<BitStream_get_isReading>("OrvexEngine.BitStream::get_isReading")(handle.Get()); }),
        checkPtr);
    EXPECT_EQ(RaisedException(
                  [&]
                  { Resolve<BitStream_Serializeb>("OrvexEngine.BitStream::Serializeb")(nullptr, &value); }),
              checkPtr);
}

TEST(NetworkBindings, WithoutANetworkManagerQueriesAnswerTheUnassignedForms)
{
    // A manager left behind by another test would change the answers below, so the test stops here
    // if there is one.
    ASSERT_EQ(GetNetworkManagerPtr(), nullptr);
    // Without a manager the string queries return real strings; a null would show up as <null>
    // through Text.
    EXPECT_EQ(Text(Resolve<NetworkPlayer_Internal_GetGUID>(
                  "OrvexEngine.NetworkPlayer::Internal_GetGUID(System.Int32)")(4)),
              "0");
    EXPECT_EQ(Resolve<NetworkPlayer_Internal_GetPort>(
                  "OrvexEngine.NetworkPlayer::Internal_GetPort(System.Int32)")(4),
              0);
    EXPECT_EQ(Text(Resolve<NetworkPlayer_Internal_GetIPAddress>(
                  "OrvexEngine.NetworkPlayer::Internal_GetIPAddress")(4)),
              "");
    EXPECT_EQ(Text(Resolve<NetworkPlayer_Internal_GetLocalIP>(
                  "OrvexEngine.NetworkPlayer::Internal_GetLocalIP()")()),
              "0.0.0.0");
    EXPECT_EQ(Resolve<Network_Internal_GetPlayer>("OrvexEngine.Network::Internal_GetPlayer()")(), -1);
    NetworkViewID viewID{0, 5, 0};
    EXPECT_EQ(Resolve<NetworkView_INTERNAL_CALL_Find>(
                  "OrvexEngine.NetworkView::INTERNAL_CALL_Find(OrvexEngine.NetworkViewID&)")(&viewID),
              nullptr);
    EXPECT_FALSE(Resolve<NetworkViewID_INTERNAL_CALL_Internal_IsMine>(
        "OrvexEngine.NetworkViewID::INTERNAL_CALL_Internal_IsMine")(&viewID));
    EXPECT_EQ(
        Resolve<NetworkMessageInfo_NullNetworkView>("OrvexEngine.NetworkMessageInfo::NullNetworkView()")(),
        nullptr);
    // There is no result to check: the call just has to return when there is nothing to
    // disconnect.
    Resolve<Network_Disconnect>("OrvexEngine.Network::Disconnect(System.Int32)")(200);
}

TEST(NetworkBindings, QueriesAndConnectionsGoToTheNetworkManager)
{
    // A fake facilitator on the loopback address keeps the connection attempt on this machine. It
    // is declared before the manager, so it is destroyed after it and outlives the peer that talks
    // to it.
    FakeFacilitator facilitator;
    ASSERT_TRUE(facilitator.Start());
    InstalledManager installed;
    NetworkManager& manager = *installed.manager;
    manager.SetFacilitatorHost("127.0.0.1", facilitator.GetPort());
    // A manager is in place but nothing is connected, so the external address and the player index
    // are still the unassigned forms, and player 4 is unknown.
    EXPECT_EQ(Text(Resolve<NetworkPlayer_Internal_GetExternalIP>(
                  "OrvexEngine.NetworkPlayer::Internal_GetExternalIP")()),
              "UNASSIGNED_SYSTEM_ADDRESS");
    EXPECT_EQ(Resolve<NetworkPlayer_Internal_GetPlayerIndex>(
                  "OrvexEngine.NetworkPlayer::Internal_GetPlayerIndex")(),
              -1);
    EXPECT_EQ(Text(Resolve<NetworkPlayer_Internal_GetGUID>("OrvexEngine.NetworkPlayer::Internal_GetGUID")(4)),
              "0");
    // The local GUID exists before any connection and isn't known in advance, so it is compared
    // with the one the peer reports.
    EXPECT_EQ(Text(Resolve<NetworkPlayer_Internal_GetLocalGUID>(
                  "OrvexEngine.NetworkPlayer::Internal_GetLocalGUID")()),
              manager.GetPeer()->GetMyGUID().ToString());
    NetworkViewID sceneView{0, 5, 1};
    // Starts at 99 so that a binding that writes nothing can't pass for owner 0.
    NetworkPlayer owner{99};
    Resolve<NetworkViewID_INTERNAL_CALL_Internal_GetOwner>(
        "OrvexEngine.NetworkViewID::INTERNAL_CALL_Internal_GetOwner")(&sceneView, &owner);
    EXPECT_EQ(owner.index, 0); // scene views belong to the server

    auto connect = Resolve<Network_Internal_ConnectToGuid>(
        "OrvexEngine.Network::Internal_ConnectToGuid(System.String,System.String)");
    // The GUID is 2^64 - 2, which fits an unsigned 64-bit integer but not a signed one. The
    // returned 0 says that the attempt has started, not that a connection stands; the checks after
    // it look for an active peer with a local port.
    EXPECT_EQ(connect(zembla::String::FromUtf8("18446744073709551614").Get(),
                      zembla::String::FromUtf8("pässword").Get()),
              0);
    EXPECT_TRUE(manager.GetPeer()->IsActive());
    EXPECT_NE(
        Resolve<NetworkPlayer_Internal_GetLocalPort>("OrvexEngine.NetworkPlayer::Internal_GetLocalPort")(),
        0);

    // Disconnecting shuts the peer down, and the local port then reads 0 again.
    Resolve<Network_Disconnect>("OrvexEngine.Network::Disconnect")(150);
    EXPECT_FALSE(manager.GetPeer()->IsActive());
    EXPECT_EQ(
        Resolve<NetworkPlayer_Internal_GetLocalPort>("OrvexEngine.NetworkPlayer::Internal_GetLocalPort")(),
        0);
}

TEST(NetworkBindings, ViewIDTextAndComparison)
{
    auto text = Resolve<NetworkViewID_INTERNAL_CALL_Internal_GetString>(
        "OrvexEngine.NetworkViewID::INTERNAL_CALL_Internal_GetString(OrvexEngine.NetworkViewID&)");
    NetworkViewID scene{2, 17, 1};
    NetworkViewID allocated{0, 300, 0};
    EXPECT_EQ(Text(text(&scene)), "SceneID: 17 Level Prefix: 2");
    EXPECT_EQ(Text(text(&allocated)), "AllocatedID: 300");
    auto compare = Resolve<NetworkViewID_INTERNAL_CALL_Internal_Compare>(
        "OrvexEngine.NetworkViewID::INTERNAL_CALL_Internal_Compare");
    // A separate object with equal values, so a comparison of addresses would fail.
    NetworkViewID same{2, 17, 1};
    EXPECT_TRUE(compare(&scene, &same));
    EXPECT_FALSE(compare(&scene, &allocated));
    // Starts with three nonzero values so that the binding has to clear each one; the OR below is
    // 0 only when all three are.
    NetworkViewID unassigned{1, 1, 1};
    Resolve<NetworkViewID_INTERNAL_get_unassigned>(
        "OrvexEngine.NetworkViewID::INTERNAL_get_unassigned(OrvexEngine.NetworkViewID&)")(&unassigned);
    EXPECT_EQ(unassigned.a | unassigned.b | unassigned.c, 0);
}
} // namespace OrvexEngine

namespace OrvexEngine
{
namespace
{
// A script whose network state is one integer; it keeps the last stream and
// message information it was given.
class NetworkStateScript final : public MonoBehaviour
{
    ZEMBLA_CLASS(NetworkStateScript, MonoBehaviour)
public:
    // Serves both directions: Serializei writes count or fills it in, depending on the packer
    // behind the stream. The arguments go into statics so that the test can inspect them after the
    // callback has returned.
    void OnSerializeNetworkView(Ref<BitStream> stream, NetworkMessageInfo info)
    {
        s_Kept = stream;
        s_Info = info;
        Resolve<BitStream_Serializei>("OrvexEngine.BitStream::Serializei")(stream.Get(), &count);
    }
    int32_t count;

    // Shared by all instances, so the mirror's callback replaces what the source's left. The
    // reference keeps the managed handle alive, but not the packer behind it.
    static inline Ref<BitStream> s_Kept;
    static inline NetworkMessageInfo s_Info;
};

// Describes the class, its field and its callback to the runtime by name. The callback is marked
// private, and the view still calls it.
void ZemblaDescribe(zembla::ClassBuilder<NetworkStateScript>& c)
{
    c.Name("OrvexEngine.NetworkTests", "NetworkStateScript").Image("OrvexEngine");
    ZEMBLA_FIELD(c, NetworkStateScript, count, zembla::kFieldAttrPublic);
    c.Method<&NetworkStateScript::OnSerializeNetworkView>("OnSerializeNetworkView",
                                                          zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(NetworkStateScript);

class NetworkViewScriptTest : public OrvexEngine::testing::ScriptEventTest
{
protected:
    void TearDown() override
    {
        // Dropped before the base class tears down, as the static would otherwise carry the handle
        // over into later tests.
        NetworkStateScript::s_Kept = nullptr;
        ScriptEventTest::TearDown();
    }

    // A game object with the script and a view observing it.
    std::pair<NetworkStateScript*, ::NetworkView*> MakeScriptedView(const char* name)
    {
        Ref<GameObject> gameObject = NewGameObject(name);
        auto* script = static_cast<NetworkStateScript*>(OrvexEngine::testing::AddScriptComponent(
            gameObject.Get(), zembla::ClassOf<NetworkStateScript>()));
        auto* native = static_cast<::GameObject*>(gameObject->GetCachedPtr());
        auto* view = static_cast<::NetworkView*>(AddComponent(*native, ::NetworkView::kClassID, nullptr));
        // The view observes a native component, so it is given the one behind the script rather
        // than the managed object.
        view->SetObserved(static_cast<::Component*>(script->GetCachedPtr()));
        // Each view made here gets the same ID, which lets source and mirror act as the two ends
        // of one networked view.
        view->SetViewID({0, 9, 1});
        return {script, view};
    }
};
} // namespace

TEST_F(NetworkViewScriptTest, AScriptSerializesItsStateThroughAStreamItMayNotKeep)
{
    InstalledManager installed;
    auto [source, sourceView] = MakeScriptedView("source");
    source->count = 41;
    netkit::BitStream stream;
    std::vector<uint8_t> snapshot;
    // With no earlier snapshot to compare against, the state is written in full. The snapshot
    // receives the script's packed data: one 32-bit integer, hence the 4 bytes checked below.
    EXPECT_TRUE(sourceView->PackState(stream, &snapshot, nullptr, 0, ::NetworkView::kInitialState));
    // While sending there is no incoming message, so time and sender are -1 and only the view ID
    // carries a real value.
    EXPECT_EQ(NetworkStateScript::s_Info.m_TimeStamp, -1.0);
    EXPECT_EQ(NetworkStateScript::s_Info.m_Sender.index, -1);
    EXPECT_EQ(NetworkStateScript::s_Info.m_ViewID.b, 9);
    EXPECT_EQ(snapshot.size(), 4u);
    // Unchanged against its own snapshot: one bit, nothing different.
    netkit::BitStream unchanged;
    std::vector<uint8_t> next;
    EXPECT_FALSE(sourceView->PackState(unchanged, &next, snapshot.data(), 4, ::NetworkView::kStateUpdate));

    // The handle kept after the callback has no packer any more.
    int32_t value = 0;
    EXPECT_EQ(OrvexEngine::testing::RaisedException(
                  [&]
                  {
                      Resolve<BitStream_Serializei>("OrvexEngine.BitStream::Serializei")(
                          NetworkStateScript::s_Kept.Get(), &value);
                  }),
              (std::pair<std::string, std::string>("System.NullReferenceException", "CHECK_PTR")));

    auto [mirror, mirrorView] = MakeScriptedView("mirror");
    // Different from the source's 41, so the check at the end can pass only if the value came
    // through the stream.
    mirror->count = 0;
    stream.ResetReadPointer();
    // Skips the 80 header bits in front of the view ID. ReceiveState expects the read position
    // just after that ID, so ReadViewID has to consume it first.
    ASSERT_TRUE(stream.IgnoreBits(8 + 64 + 8));
    ::NetworkViewID viewID;
    ASSERT_TRUE(ReadViewID(viewID, stream));
    ::NetworkMessageInfo info;
    // These values must reach the script's callback as they are, replacing the -1 that sending
    // left in the static copy.
    info.timestamp = 12.5;
    info.sender = 3;
    info.viewID = viewID;
    mirrorView->ReceiveState(stream, info, ::NetworkView::kInitialState);
    EXPECT_EQ(mirror->count, 41);
    EXPECT_EQ(NetworkStateScript::s_Info.m_Sender.index, 3);
    EXPECT_EQ(NetworkStateScript::s_Info.m_TimeStamp, 12.5);
}
} // namespace OrvexEngine

namespace
{
// Records the bodies' states the views read and set.
class RecordingPhysics : public IPhysics
{
public:
    // One state serves for every body: packing reads it and receiving overwrites it. A test
    // therefore has to clear it in between to see what was received.
    void GetRigidbodyState(::Object&, RigidbodyState& state) override { state = current; }
    void SetRigidbodyState(::Object&, const RigidbodyState& state) override
    {
        current = state;
        ++sets;
    }
    RigidbodyState current{};
    // Lets a test tell a single write from none or several.
    int sets = 0;
};

TEST(NetworkViewRigidbody, ARigidBodyTravelsThroughThePhysicsModule)
{
    OrvexEngine::InstalledManager installed;
    ::GameObject& gameObject = CreateGameObject("body", "Transform", "NetworkView", nullptr);
    // The body is added by class ID alone, so the test needs no rigid body type and handles it as
    // a plain component.
    constexpr int kRigidbodyClassID = 54;
    EngineString error;
    ::Component* body = AddComponent(gameObject, kRigidbodyClassID, &error);
    ASSERT_NE(body, nullptr) << error.c_str();
    ::NetworkView* view = nullptr;
    // CreateGameObject returns just the object, so the view it added is looked up among the
    // components by class ID.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) == ::NetworkView::kClassID)
            view = static_cast<::NetworkView*>(&gameObject.GetComponentAtIndex(i));
    }
    ASSERT_NE(view, nullptr);
    view->SetObserved(body);
    // Both snapshot arguments to PackState are null below, so the state goes out whole rather than
    // against an earlier one.
    view->SetStateSynchronization(kNetworkSyncUnreliable);
    view->SetViewID({0, 5, 1});

    RecordingPhysics physics;
    IPhysics* previous = GetIPhysics();
    SetIPhysics(&physics);
    // The rotation is a unit quaternion, 0.6 * 0.6 + 0.8 * 0.8 = 1, so normalizing it wouldn't
    // call for other values. The three vectors differ, so swapped fields would show.
    physics.current = {Vector3f(1, 2, 3), Quaternionf(0, 0.6f, 0, 0.8f), Vector3f(0, 4, 0),
                       Vector3f(0, 0, 5)};
    netkit::BitStream stream;
    EXPECT_TRUE(view->PackState(stream, nullptr, nullptr, 0, ::NetworkView::kInitialState));
    // The header (27, the clock, the ID, a 16-bit view ID), then thirteen floats.
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 8u + 64 + 8 + 16 + 13 * 32);
    // Copied and then cleared, so the comparisons below can pass only with values that came back
    // through the stream.
    const RigidbodyState sent = physics.current;
    physics.current = {};
    stream.ResetReadPointer();
    // Skips the view ID as well, since nothing here needs it; ReceiveState begins at the state
    // itself.
    ASSERT_TRUE(stream.IgnoreBits(8 + 64 + 8 + 16));
    view->ReceiveState(stream, ::NetworkMessageInfo(), ::NetworkView::kInitialState);
    EXPECT_EQ(physics.sets, 1);
    EXPECT_EQ(physics.current.position, sent.position);
    EXPECT_EQ(physics.current.rotation.y, sent.rotation.y);
    EXPECT_EQ(physics.current.velocity, sent.velocity);
    EXPECT_EQ(physics.current.angularVelocity, sent.angularVelocity);
    // The module is a local, so the global pointer must go back to the previous one before this
    // function returns, or it would dangle.
    SetIPhysics(previous);
    DestroyGameObjectHierarchy(gameObject);
}
} // namespace
