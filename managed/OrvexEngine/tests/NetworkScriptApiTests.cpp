// The managed networking members over their bindings: players, view
// identifiers, the stream's bool crossing, connecting and disconnecting.
#include "Platform/Zembla/Zembla.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/StatePacker.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/Network/Network.h"
#include "managed/OrvexEngine/Network/NetworkBindingSignatures.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "managed/OrvexEngine/tests/ReplacedBinding.h"

#include <gtest/gtest.h>

namespace OrvexEngine
{
namespace
{
// Boxes a copy of the value as an object of its own managed class, so Equals can be tried with a
// player and with a bare int.
template <class V> zembla::Ref<zembla::Object> Boxed(const V& value)
{
    return zembla::Ref<zembla::Object>(zembla::BoxValue(zembla::ClassOf<V>(), &value));
}

// The replacement bindings below are lambdas that capture nothing, so the value they saw has to
// leave through a variable at namespace scope.
int32_t g_Timeout = 0;
int32_t g_Written = 0;
} // namespace

TEST(NetworkScriptApi, TheUnassignedPlayerIsIndexMinusOne)
{
    EXPECT_TRUE(NetworkPlayer::op_Inequality(NetworkPlayer::get_unassigned(), NetworkPlayer{0}));
    EXPECT_TRUE(NetworkPlayer::op_Equality(NetworkPlayer::get_unassigned(), NetworkPlayer{-1}));
    EXPECT_TRUE(NetworkPlayer{3}.Equals(Boxed(NetworkPlayer{3})));
    EXPECT_FALSE(NetworkPlayer{3}.Equals(Boxed(int32_t(3)))) << "only a player equals a player";
    EXPECT_EQ("-1", NetworkPlayer::get_unassigned().ToString()->ToUtf8());
    {
        LogCapture capture;
        // The refused creation still returns a player, and its index is 0 rather than the
        // unassigned -1.
        capture.Expect("Players cannot be made from an address and port");
        EXPECT_EQ(0, NetworkPlayer::Create(zembla::String::FromUtf8("10.0.0.1"), 25000).index);
    }
    EXPECT_EQ(-1, Network::get_player().index) << "no network manager: the unassigned player";
}

TEST(NetworkScriptApi, ViewIdentifiersCompareThroughTheCore)
{
    const NetworkViewID unassigned = NetworkViewID::get_unassigned();
    // The bitwise OR is zero when all three fields are zero, so one check covers them together.
    EXPECT_EQ(0, unassigned.a | unassigned.b | unassigned.c);
    const NetworkViewID scene{2, 17, 1};
    EXPECT_TRUE(NetworkViewID::op_Equality(scene, NetworkViewID{2, 17, 1}));
    EXPECT_TRUE(NetworkViewID::op_Inequality(scene, unassigned));
    EXPECT_EQ("SceneID: 17 Level Prefix: 2", scene.ToString()->ToUtf8());
    // The hash is the XOR of the three fields: 2 ^ 17 is 19, and 19 ^ 1 is 18.
    EXPECT_EQ(2 ^ 17 ^ 1, scene.GetHashCode());

    NetworkMessageInfo info{1.5, NetworkPlayer{4}, unassigned};
    {
        LogCapture capture;
        capture.Expect("No NetworkView is assigned to this NetworkMessageInfo object.");
        EXPECT_TRUE(info.get_networkView().IsNull());
    }
    info.m_ViewID = NetworkViewID{0, 5, 0};
    EXPECT_TRUE(info.get_networkView().IsNull()) << "no such view, and nothing logged";
}

TEST(NetworkScriptApi, ABoolCrossesAsOneAndAnyNonZeroReadsTrue)
{
    netkit::BitStream stream;
    // The false makes this packer a writer, which get_isWriting confirms further down.
    StatePacker writer(&stream, false);
    zembla::Ref<BitStream> handle = zembla::New<BitStream>();
    handle->m_Ptr = &writer;
    bool value = true;
    {
        // Inside this block the recorder takes the place of the real binding. It notes the integer
        // that crossed and writes back 7, which is neither 0 nor 1, to show that the way back
        // tests for non-zero.
        testing::ReplacedBinding<BitStream_Serializeb> recorder("OrvexEngine.BitStream::Serializeb",
                                                                [](BitStream*, int32_t* crossing)
                                                                {
                                                                    g_Written = *crossing;
                                                                    *crossing = 7;
                                                                });
        handle->Serialize(value);
        EXPECT_EQ(1, g_Written);
        // The first call has also read 7 back, so the value is reset here. That makes 0 cross
        // next, and the true found afterwards can come from nowhere but the 7.
        value = false;
        handle->Serialize(value);
        EXPECT_EQ(0, g_Written);
        EXPECT_TRUE(value) << "7 read back";
    }
    // The real binding is back. The total of one bit shows that a bool takes a single bit and that
    // the two recorded calls wrote nothing.
    handle->Serialize(value);
    EXPECT_TRUE(handle->get_isWriting());
    EXPECT_EQ(1u, stream.GetNumberOfBitsUsed());
    // Without a native packer the call must raise the managed exception instead of following the
    // null pointer.
    handle->m_Ptr = nullptr;
    EXPECT_EQ("System.NullReferenceException",
              testing::RaisedException([&] { handle->Serialize(value); }).first);
}

TEST(NetworkScriptApi, DisconnectWithoutATimeoutPasses200)
{
    // Both overloads end in this one binding, so replacing it shows the timeout each of them
    // passes.
    testing::ReplacedBinding<Network_Disconnect> recorder("OrvexEngine.Network::Disconnect",
                                                          [](int32_t timeout) { g_Timeout = timeout; });
    Network::Disconnect();
    EXPECT_EQ(200, g_Timeout);
    Network::Disconnect(15);
    EXPECT_EQ(15, g_Timeout);
}

TEST(NetworkScriptApi, HostDataFlagsAreStoredAsZeroOrOne)
{
    zembla::Ref<HostData> host = zembla::New<HostData>();
    host->set_useNat(true);
    host->set_passwordProtected(true);
    EXPECT_EQ(1, host->m_Nat);
    EXPECT_EQ(1, host->m_PasswordProtected);
    // Written past the setter, which stores 0 or 1, to show that the getter takes another non-zero
    // value as true.
    host->m_Nat = 5;
    EXPECT_TRUE(host->get_useNat());
    host->set_passwordProtected(false);
    EXPECT_EQ(0, host->m_PasswordProtected);
    EXPECT_TRUE(host->get_gameName().IsNull());
}
} // namespace OrvexEngine
