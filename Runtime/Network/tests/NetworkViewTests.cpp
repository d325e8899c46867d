/*
 * Tests how network views pack, send, receive and apply the state of an observed transform. Some
 * tests connect real managers over loopback; others hand made-up packets to a manager that has no
 * connection to the sender, where a failed send in the log is the sign that a send was tried.
 * Views register with whichever manager is loaded, and lookups and sends use it as well, so tests
 * load the manager they mean before acting on it, notably after pumping, which leaves the last
 * pumped one loaded.
 */
#include "Runtime/Network/tests/NetworkTestSupport.h"

#include <cmath>

#include "Platform/NetKit/MessageIdentifiers.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuild.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Testing/ObjectModel/ObjectTransferBytes.h"
#include "Testing/LogCapture.h"

namespace
{
const netkit::SystemAddress kServer("127.0.0.1", 7000);
const netkit::SystemAddress kClientA("10.0.0.1", 5000);
// A scene ID small enough for the 16-bit form, which the bit counts in these tests build on.
const NetworkViewID kSceneView{0, 5, 1};

class NetworkViewTest : public NetworkManagerTest
{
protected:
    void TearDown() override
    {
        // The views go before the base class destroys the managers whose lists they are in.
        for (GameObject* gameObject : m_GameObjects)
            DestroyGameObjectHierarchy(*gameObject);
        NetworkManagerTest::TearDown();
    }

    // A game object with a transform and a view of the manager, observing the transform.
    NetworkView& MakeView(NetworkManager& manager, const NetworkViewID& viewID,
                          int32_t synchronization = kNetworkSyncReliableDeltaCompressed)
    {
        // Must come before the object is created, because the new view joins the lists of the
        // manager loaded at that moment.
        SetNetworkManager(&manager);
        GameObject& gameObject = CreateGameObject("viewed", "Transform", "NetworkView", nullptr);
        m_GameObjects.push_back(&gameObject);
        NetworkView& view = *static_cast<NetworkView*>(FindView(gameObject));
        view.SetStateSynchronization(synchronization);
        view.SetViewID(viewID);
        return view;
    }

    // Returns null when the object has no view; MakeView dereferences the result, having just
    // added one.
    static Component* FindView(GameObject& gameObject)
    {
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            if (gameObject.GetComponentClassIDAtIndex(i) == NetworkView::kClassID)
                return &gameObject.GetComponentAtIndex(i);
        }
        return nullptr;
    }

    // Valid while the view observes a Transform. The cast is unchecked, so it must not be used on
    // a view whose observed component was changed.
    static Transform& TransformOf(NetworkView& view) { return *static_cast<Transform*>(view.GetObserved()); }

    // The bits of a state message before the observed state: 27, the clock,
    // the message ID and the compressed view ID.
    static size_t HeaderBits(const NetworkViewID& viewID)
    {
        netkit::BitStream id;
        WriteViewID(viewID, id);
        // For a view ID in the 16-bit form this is 8 + 64 + 8 + 16 = 96 bits, or 12 bytes.
        return 8 + 64 + 8 + id.GetNumberOfBitsUsed();
    }

    // A state message for the view ID in the plain form (as synchronisation 2 packs it).
    static std::vector<uint8_t> PlainTransformState(uint8_t messageID, const NetworkViewID& viewID,
                                                    Vector3f position, Quaternionf rotation, Vector3f scale)
    {
        // The layout is the 12-byte header for a short view ID and then ten floats of four bytes,
        // 52 bytes in all. The message ID sits at byte 9, after the timestamp marker and the
        // eight-byte clock.
        netkit::BitStream stream;
        stream.Write(static_cast<uint8_t>(netkit::kMessageTimestamp));
        stream.Write(uint64_t(5000));
        stream.Write(messageID);
        WriteViewID(viewID, stream);
        // The packer gets no snapshot, so each value is written in full instead of as a
        // difference.
        StatePacker packer(&stream, false);
        packer.Serialize(position, 0.0f);
        packer.Serialize(rotation, 0.0f);
        packer.Serialize(scale, 0.0f);
        return stream.GetData();
    }

    std::vector<GameObject*> m_GameObjects;
};

TEST_F(NetworkViewTest, ATransformMovedOnTheServerAppearsOnTheClientWithinOneSendInterval)
{
    NetworkManager& server = StartedServer();
    NetworkManager& client = ConnectedClient(server);
    NetworkView& source = MakeView(server, kSceneView);
    NetworkView& mirror = MakeView(client, kSceneView);
    EXPECT_EQ(source.GetOwnerAddress(), server.GetOwnAddress());
    // The client's copy of a scene view has no owner host yet.
    EXPECT_EQ(mirror.GetOwnerAddress().binaryAddress, 0u);
    SetNetworkManager(&client);
    EXPECT_EQ(client.ViewIDLookup(kSceneView), &mirror);

    const Vector3f moved(1.5f, -2.0f, 3.25f);
    const Quaternionf turned = Normalize(Quaternionf(0.0f, 0.6f, 0.0f, 0.8f));
    // The first step has to deliver the initial state, and the later ones the changes against it.
    for (int step = 0; step < 3; ++step)
    {
        // The multiples 1.5, 3 and 4.5, and those of the other axes, are exact in binary, so the
        // arrival can be tested with ==.
        TransformOf(source).SetLocalPosition(moved * static_cast<float>(step + 1));
        TransformOf(source).SetLocalRotation(turned);
        // Moves the fake clock just past one send interval, without which the single update below
        // might not be due. At a rate of 20 this would be 0.051 seconds.
        Advance(1.0 / server.GetSendrate() + 0.001);
        SetNetworkManager(&server);
        server.NetworkUpdate();
        // One server pass sent it: only the client runs until it arrives.
        ASSERT_TRUE(PumpUntil(
            {&client},
            [&] { return TransformOf(mirror).GetLocalPosition() == moved * static_cast<float>(step + 1); }))
            << step;
    }
    EXPECT_TRUE(mirror.HasReceivedInitialState());
    EXPECT_NEAR(TransformOf(mirror).GetLocalRotation().y, turned.y, 1e-6f);
    // The scale was never touched and must come through as one, not as zero.
    EXPECT_EQ(TransformOf(mirror).GetLocalScale(), Vector3f(1.0f, 1.0f, 1.0f));
}

TEST_F(NetworkViewTest, AnUnchangedViewSendsNothingWhileAJoiningPlayerGetsItsInitialState)
{
    NetworkManager& server = StartedServer();
    NetworkManager& first = ConnectedClient(server);
    NetworkView& source = MakeView(server, kSceneView);
    TransformOf(source).SetLocalPosition(Vector3f(4.0f, 0.0f, 0.0f));
    NetworkView& firstMirror = MakeView(first, kSceneView);
    SetNetworkManager(&server);
    source.SendToAllButOwner();
    // The first client must hold the state before the next part, or the following send would not
    // be an unchanged one.
    ASSERT_TRUE(PumpUntil({&server, &first}, [&] { return firstMirror.HasReceivedInitialState(); }));

    // Unchanged: no update, and nothing logged for it.
    SetNetworkManager(&server);
    {
        LogCapture log;
        // Raised around the send alone, so that lines logged while the managers are pumped do not
        // count.
        server.SetDebugLevel(2);
        source.SendToAllButOwner();
        server.SetDebugLevel(0);
        EXPECT_EQ(log.Count(""), 0);
    }

    NetworkManager& second = ConnectedClient(server);
    NetworkView& secondMirror = MakeView(second, kSceneView);
    SetNetworkManager(&server);
    server.SetDebugLevel(2);
    {
        LogCapture log;
        log.Expect("Sending generic initial state update, broadcast on");
        // The joining player is served by the broadcast, so no line may report a send to a single
        // index.
        log.Expect("Initial state being sent to index", 0);
        source.SendToAllButOwner();
        // The first client already has this state, and no ordinary update may go out for it.
        EXPECT_EQ(log.Count("Sending generic state update"), 0);
    }
    server.SetDebugLevel(0);
    ASSERT_TRUE(PumpUntil({&server, &second}, [&] { return secondMirror.HasReceivedInitialState(); }));
    // The position was set before this client joined and has not changed since, so the initial
    // state alone can have carried it.
    EXPECT_EQ(TransformOf(secondMirror).GetLocalPosition(), Vector3f(4.0f, 0.0f, 0.0f));
}

TEST_F(NetworkViewTest, PackStateAnswersWhetherAnythingChanged)
{
    NetworkManager& server = StartedServer();
    NetworkView& view = MakeView(server, kSceneView);
    SetNetworkManager(&server);
    netkit::BitStream stream;
    std::vector<uint8_t> first;
    // With no earlier snapshot this packs everything and leaves the packed values in first, the
    // base for the next call.
    EXPECT_TRUE(view.PackState(stream, &first, nullptr, 0, NetworkView::kInitialState));
    std::vector<uint8_t> second;
    EXPECT_FALSE(view.PackState(stream, &second, first.data(), static_cast<int32_t>(first.size()),
                                NetworkView::kStateUpdate));
    // An unchanged state yields an identical snapshot, so it can serve as the base of the
    // following update.
    EXPECT_EQ(second, first);
    // Both calls used the same stream, yet it holds the second message alone: 96 header bits and
    // one "unchanged" bit for each of the ten floats, 106 in all.
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), HeaderBits(kSceneView) + 10);
}

TEST_F(NetworkViewTest, TheInitialStateOfATransformAtTheOriginCostsOneBitPerZero)
{
    NetworkManager& server = StartedServer();
    SetNetworkManager(&server);
    struct Case
    {
        int32_t synchronization;
        size_t stateBits;
    };
    // Under 1: six zeros at one bit, w and the scale at 33; under 2: ten floats.
    const Case cases[] = {{kNetworkSyncReliableDeltaCompressed, 6 + 4 * 33},
                          {kNetworkSyncUnreliable, 10 * 32}};
    for (const Case& c : cases)
    {
        NetworkView& view = MakeView(server, kSceneView, c.synchronization);
        netkit::BitStream stream;
        std::vector<uint8_t> snapshot;
        const bool delta = c.synchronization == kNetworkSyncReliableDeltaCompressed;
        EXPECT_TRUE(
            view.PackState(stream, delta ? &snapshot : nullptr, nullptr, 0, NetworkView::kInitialState));
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), HeaderBits(kSceneView) + c.stateBits) << c.synchronization;
        EXPECT_EQ(stream.GetData()[0], netkit::kMessageTimestamp);
        // Byte 9 follows the one-byte timestamp marker and the eight bytes of the clock.
        EXPECT_EQ(stream.GetData()[9], NetworkView::kInitialState);
    }
}

TEST_F(NetworkViewTest, UpdatesBeforeAnyInitialStateAreRefusedOnlyUnderReliableSynchronisation)
{
    NetworkManager& client = FakeClient(kServer);
    NetworkView& reliable = MakeView(client, kSceneView);
    // It differs from the first view in its ID and its synchronisation, so the same kind of
    // message can be sent to both.
    NetworkView& unreliable = MakeView(client, {0, 6, 1}, kNetworkSyncUnreliable);
    SetNetworkManager(&client);
    {
        LogCapture log;
        // A reliable update is a difference from an earlier state, so without an initial state
        // there is nothing to apply it to.
        log.Expect(
            "Received state update for view ID SceneID: 5 Level Prefix: 0 but no initial state has ever been "
            "sent. Ignoring message.\n");
        Handle(client,
               PlainTransformState(127, kSceneView, Vector3f(1, 2, 3), Quaternionf(), Vector3f(1, 1, 1)),
               kServer);
    }
    EXPECT_EQ(TransformOf(reliable).GetLocalPosition(), Vector3f(0, 0, 0));
    // Under 2 the plain update is applied; a rotation shorter than 0.00001 is the identity.
    Handle(client,
           PlainTransformState(127, {0, 6, 1}, Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 0.000005f),
                               Vector3f(2, 2, 2)),
           kServer);
    EXPECT_EQ(TransformOf(unreliable).GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(TransformOf(unreliable).GetLocalScale(), Vector3f(2, 2, 2));
    const Quaternionf rotation = TransformOf(unreliable).GetLocalRotation();
    EXPECT_EQ(rotation.w, 1.0f);
    EXPECT_EQ(rotation.x, 0.0f);
}

TEST_F(NetworkViewTest, AServerTakesAViewsStateOnlyFromThePlayerThatOwnsIt)
{
    // The port is the same as the first client's, so the two differ by host alone.
    const netkit::SystemAddress clientB("10.0.0.2", 5000);
    NetworkManager& server = MakeManager();
    ASSERT_TRUE(server.StartServer(0, 8));
    {
        LogCapture log;
        // Neither address has a connection behind it, so the reply to each join fails. The players
        // are added all the same.
        log.Expect("Failed to send initialization message to new client", 2);
        Handle(server, {131, 0, 0, 0, 1}, kClientA); // player 1: view IDs 0 to 99
        Handle(server, {131, 0, 0, 0, 1}, clientB);  // player 2: view IDs 100 to 199
    }
    const NetworkViewID ofPlayer1{0, 7, 0};
    // Without reliable synchronisation an update needs no initial state first, so ownership is the
    // one reason left to refuse these.
    NetworkView& scene = MakeView(server, kSceneView, kNetworkSyncUnreliable);
    NetworkView& owned = MakeView(server, ofPlayer1, kNetworkSyncUnreliable);
    SetNetworkManager(&server);
    struct Case
    {
        const char* name;
        NetworkView* view;
        NetworkViewID viewID;
        netkit::SystemAddress sender;
        int32_t player;
    };
    // Covers a sender that is a known player but not the owner, once for a view the server owns
    // and once for another player's.
    const Case refused[] = {
        {"the server's scene view, from player 1", &scene, kSceneView, kClientA, 1},
        {"player 1's view, from player 2", &owned, ofPlayer1, clientB, 2},
    };
    for (const Case& c : refused)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const std::string refusal = "State update for view '" + c.viewID.ToString() + "' from player " +
                                    std::to_string(c.player) + ", which does not own it. Packet was ignored.";
        log.Expect(refusal.c_str());
        Handle(server,
               PlainTransformState(127, c.viewID, Vector3f(4, 5, 6), Quaternionf(), Vector3f(1, 1, 1)),
               c.sender);
        EXPECT_EQ(TransformOf(*c.view).GetLocalPosition(), Vector3f(0, 0, 0));
    }
    // The owner's own update is applied.
    Handle(server, PlainTransformState(127, ofPlayer1, Vector3f(4, 5, 6), Quaternionf(), Vector3f(1, 1, 1)),
           kClientA);
    EXPECT_EQ(TransformOf(owned).GetLocalPosition(), Vector3f(4, 5, 6));
}

TEST_F(NetworkViewTest, TruncatedAndForgedStatesNeverReadPastTheStream)
{
    NetworkManager& client = FakeClient(kServer);
    NetworkView& reliable = MakeView(client, kSceneView);
    NetworkView& unreliable = MakeView(client, {0, 6, 1}, kNetworkSyncUnreliable);
    SetNetworkManager(&client);
    // An initial state cut after the header, then every shorter prefix of a full one.
    std::vector<uint8_t> full =
        PlainTransformState(128, {0, 6, 1}, Vector3f(1, 2, 3), Quaternionf(), Vector3f(1, 1, 1));
    // The header ends at byte 12 and the full message has 52, so the lengths run from 12 to 51:
    // from no state at all to all but the last byte.
    for (size_t length = 12; length < full.size(); ++length)
        Handle(client, std::vector<uint8_t>(full.begin(), full.begin() + static_cast<long>(length)), kServer);
    netkit::BitStream header;
    // This message starts directly with its ID, without the marker and clock that the messages
    // above carry.
    header.Write(uint8_t(128));
    WriteViewID(kSceneView, header);
    Handle(client, header.GetData(), kServer);
    // The initial state counts as received although no values followed the header.
    EXPECT_TRUE(reliable.HasReceivedInitialState());
    // Nothing but zeros after the header under delta compression: every value is the snapshot's.
    EXPECT_EQ(TransformOf(reliable).GetLocalPosition(), Vector3f(0, 0, 0));
    // The loop stops short of the full message, so a cut one was enough to mark the initial state
    // as received.
    EXPECT_TRUE(unreliable.HasReceivedInitialState());
}

TEST_F(NetworkViewTest, ScopeAndInitialStateBitsFollowTheInitIndexes)
{
    NetworkManager& server = StartedServer();
    // At this level scope changes and initial sends are logged, which is what the captures below
    // check.
    server.SetDebugLevel(1);
    NetworkView& view = MakeView(server, kSceneView);
    SetNetworkManager(&server);
    {
        LogCapture log;
        log.Expect("Failed to send initialization message to new client");
        log.Expect("New scope index 0 is now in scope for SceneID: 5 Level Prefix: 0");
        // Adds a player at an address with no connection. It gets init index 0, which the view
        // takes into scope at once.
        Handle(server, {131, 0, 0, 0, 1}, kClientA);
    }
    {
        LogCapture log;
        log.Expect("New scope index 3 is now in scope for SceneID: 5 Level Prefix: 0");
        // Asking about an index not seen before has a side effect: it enters the index as in scope
        // and logs that.
        EXPECT_TRUE(view.IsInScope(3));
        log.Expect("Scope index 0 is now out of scope for SceneID: 5 Level Prefix: 0");
        view.SetScope(0, false);
    }
    // Out of scope: no initial state goes to player 1.
    {
        LogCapture log;
        view.SendToAllButOwner();
    }
    // Skipping a player for scope must not mark it as served, or it would miss its initial state
    // on coming back.
    EXPECT_FALSE(view.HasInitialStateSent(0));
    {
        LogCapture log;
        log.Expect("Scope index 0 is now in scope");
        log.Expect("Initial state being sent to index 0", 0);
        // There is no connection to carry the message, so the failure in the log shows that the
        // send was tried.
        log.Expect("Failed to send initial update");
        view.SetScope(0, true);
        view.SendToAllButOwner();
    }
    // The player is marked as served even though the send failed.
    EXPECT_TRUE(view.HasInitialStateSent(0));

    // A reused init index: no initial state yet, and in scope.
    {
        LogCapture log;
        Handle(server, {19}, kClientA);
        // Leaves the old index out of scope and marked as served, so the next player to get it
        // shows whether both were reset.
        view.SetScope(0, false);
        log.Expect("", log.Count(""));
    }
    {
        LogCapture log;
        log.Expect("Failed to send initialization message to new client");
        log.Expect("Initial state being sent to index 0");
        log.Expect("Scope index 0 is now in scope");
        Handle(server, {131, 0, 0, 0, 1}, kClientA);
    }
    EXPECT_FALSE(view.HasInitialStateSent(0));
    EXPECT_TRUE(view.IsInScope(0));

    // The connection's end forgets who has the state, and the owner's host; the port stays.
    server.SetDebugLevel(0);
    // Set by hand, so that the disconnect below has a mark to clear.
    view.SetInitialStateSent(0, true);
    // Read before the disconnect, which changes the owner address.
    const uint16_t port = view.GetOwnerAddress().port;
    ASSERT_NE(view.GetOwnerAddress().binaryAddress, 0u);
    {
        LogCapture log;
        server.Disconnect(0, false);
        log.Expect("", log.Count(""));
    }
    EXPECT_FALSE(view.HasInitialStateSent(0));
    EXPECT_EQ(view.GetOwnerAddress().binaryAddress, 0u);
    EXPECT_EQ(view.GetOwnerAddress().port, port);
}

TEST_F(NetworkViewTest, OnAClientEveryPlayerIsACandidateButScopeApplies)
{
    NetworkManager& client = FakeClient(kServer);
    NetworkView& view = MakeView(client, kSceneView);
    SetNetworkManager(&client);
    // The first half keeps index 0 out of scope, so the send must leave no mark; the second half
    // repeats the same call in scope.
    view.SetScope(0, false);
    {
        LogCapture log;
        view.SendState(kClientA, false);
    }
    EXPECT_FALSE(view.HasInitialStateSent(0));
    view.SetScope(0, true);
    {
        // Neither the target nor the broadcast flag names the server, yet it is served.
        LogCapture log;
        // No peer runs here, so this line is the evidence that a send to the server was tried.
        log.Expect("Failed to send initial update");
        view.SendState(kClientA, false);
    }
    EXPECT_TRUE(view.HasInitialStateSent(0));
}

TEST_F(NetworkViewTest, UnsupportedObservedClassesAreReportedBothWays)
{
    NetworkManager& client = FakeClient(kServer);
    NetworkView& view = MakeView(client, kSceneView, kNetworkSyncUnreliable);
    // A view observing itself: a behaviour of no supported kind.
    view.SetObserved(&view);
    SetNetworkManager(&client);
    {
        LogCapture log;
        log.Expect(
            "Network View synchronization of  viewed (NetworkView) is not supported. Pack the state manually "
            "from a script.");
        netkit::BitStream stream;
        // An unsupported class packs nothing and reports false, just as an unchanged state does;
        // the log line tells them apart.
        EXPECT_FALSE(view.PackState(stream, nullptr, nullptr, 0, NetworkView::kStateUpdate));
    }
    LogCapture log;
    log.Expect(
        "Network View synchronization error. Received packet but the observed class is not supported as a "
        "synchronization type");
    Handle(client, PlainTransformState(128, kSceneView, Vector3f(1, 2, 3), Quaternionf(), Vector3f(1, 1, 1)),
           kServer);
}

TEST_F(NetworkViewTest, AViewIDBeyondTheCompressedRangesIsRefusedBeforeItIsWritten)
{
    NetworkManager& server = StartedServer();
    // 2^30 is beyond the 29 bits that the widest sendable allocated ID has.
    NetworkView& view = MakeView(server, {0, 1u << 30, 0});
    SetNetworkManager(&server);
    LogCapture log;
    log.Expect("cannot be sent");
    netkit::BitStream stream;
    EXPECT_FALSE(view.PackState(stream, nullptr, nullptr, 0, NetworkView::kInitialState));
    // Not even the timestamp and message ID are left in the stream, so no headless or half-written
    // message can go out.
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 0u);
}
TEST_F(NetworkViewTest, TheSerializedFormKeepsSynchronisationObservedAndViewID)
{
    NetworkManager& server = StartedServer();
    NetworkView& source = MakeView(server, {0, 17, 1}, kNetworkSyncUnreliable);
    TypeTree tree;
    GenerateTypeTree(source, tree, 0);
    struct Field
    {
        std::string name;
        std::string type;
        uint32_t flags;
    };
    std::vector<Field> fields;
    TypeTreeCursor root = tree.Root();
    EXPECT_EQ(std::string(root.Type()), "NetworkView");
    for (TypeTreeCursor child = root.FirstChild(); child.IsValid(); child = child.NextSibling())
        fields.push_back({child.Name(), child.Type(), child.GetNode().m_MetaFlag});
    // Two fields from the base classes come before the view's own three, which is why the loop
    // below starts at index 2.
    ASSERT_EQ(fields.size(), 5u);
    const Field expected[] = {{"m_StateSynchronization", "int", 0},
                              {"m_Observed", "PPtr<Component>", 0},
                              {"m_ViewID", "NetworkViewID", 16}};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(fields[i + 2].name, expected[i].name);
        EXPECT_EQ(fields[i + 2].type, expected[i].type);
        // Tests bit 16 alone, so other flags on these fields may change without failing here.
        EXPECT_EQ(fields[i + 2].flags & 16u, expected[i].flags) << expected[i].name;
    }
    TypeTreeCursor viewID = root.FirstChild();
    while (viewID.IsValid() && std::string(viewID.Name()) != "m_ViewID")
        viewID = viewID.NextSibling();
    ASSERT_TRUE(viewID.IsValid());
    EXPECT_EQ(std::string(viewID.FirstChild().Name()), "m_ID");
    EXPECT_EQ(std::string(viewID.FirstChild().Type()), "unsigned int");
    EXPECT_EQ(std::string(viewID.FirstChild().NextSibling().Name()), "m_Type");

    const std::vector<uint8_t> bytes = WriteObjectTransfer(source);
    // Starts with another ID, another synchronisation and its own transform as observed, so the
    // values checked below must come from the bytes.
    NetworkView& copy = MakeView(server, NetworkViewID());
    // Reading must use up the bytes exactly; a rest would mean that writing and reading disagree
    // on the layout.
    EXPECT_EQ(ReadObjectTransfer(copy, bytes), bytes.size());
    EXPECT_EQ(copy.GetStateSynchronization(), kNetworkSyncUnreliable);
    EXPECT_EQ(copy.GetObserved(), source.GetObserved());
    EXPECT_EQ(copy.GetViewID().m_ID, 17u);
    EXPECT_EQ(copy.GetViewID().m_Type, 1u);
}
TEST_F(NetworkViewTest, ViewsJoinTheListsAndLoadedSceneIDsTakeTheLevelPrefix)
{
    NetworkManager& server = StartedServer();
    NetworkView& synced = MakeView(server, {7, 20, 1});
    // Switching synchronisation off does not take a view out of the lookup.
    NetworkView& unsynced = MakeView(server, {7, 21, 1}, kNetworkSyncOff);
    SetNetworkManager(&server);
    EXPECT_EQ(server.ViewIDLookup({7, 20, 1}), &synced);
    EXPECT_EQ(server.ViewIDLookup({7, 21, 1}), &unsynced);
    EXPECT_EQ(server.GetAllViews().size_slow(), 2u);
    // Disabled: out of the lookup lists, still among all views.
    synced.SetEnabled(false);
    {
        LogCapture log;
        log.Expect(
            "View ID SceneID: 20 Level Prefix: 7 not found during lookup. Strange behaviour may occur");
        EXPECT_EQ(server.ViewIDLookup({7, 20, 1}), nullptr);
    }
    EXPECT_EQ(server.GetAllViews().size_slow(), 2u);
    synced.SetEnabled(true);
    // Loaded with its scene, a scene ID takes the manager's prefix (0 here: only a disconnect sets it).
    synced.AwakeAfterLoad(1);
    EXPECT_EQ(synced.GetViewID().m_LevelPrefix, 0u);
    unsynced.AwakeAfterLoad(0);
    EXPECT_EQ(unsynced.GetViewID().m_LevelPrefix, 7u);
    DestroyGameObjectHierarchy(unsynced.GetGameObject());
    // This view was made last, so its object is the last entry. Left in the list, it would be
    // destroyed a second time in TearDown.
    m_GameObjects.pop_back();
    // Destroying the object takes its view out of the manager's list, which disabling the other
    // view did not do.
    EXPECT_EQ(server.GetAllViews().size_slow(), 1u);
}
} // namespace
