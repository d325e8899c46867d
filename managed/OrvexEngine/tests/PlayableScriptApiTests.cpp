// The managed playable: unique IDs, the equality of live and released
// playables, the port checks of Connect and the list forms of the bindings.
#include <gtest/gtest.h>

#include "Platform/Zembla/Zembla.h"
#include "Runtime/Animation/Director/DirectorManager.h"
#include "managed/OrvexEngine/Director/Playable.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"

namespace
{
using OrvexEngine::Experimental::Director::Playable;
using OrvexEngine::testing::RaisedException;
using PlayableList = zembla::List<zembla::Ref<Playable>>;
using Raised = std::pair<std::string, std::string>;

// Creates the director manager when none exists and destroys it only in that case, so a manager
// set up before the test is left standing.
class PlayableScriptApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_OwnsManager = GetDirectorManagerPtr() == nullptr;
        if (m_OwnsManager)
            CreateDirectorManager();
    }
    void TearDown() override
    {
        // The flush comes first because it needs the manager, which the next step may destroy.
        GetDirectorManager().FlushPlayableQueues();
        if (m_OwnsManager)
            DestroyDirectorManager();
    }
    bool m_OwnsManager = false;
};

TEST_F(PlayableScriptApiTest, IdsAreConsecutiveAndDeadPlayablesEqualNull)
{
    // IDs come from one running counter: this draw gives first, the next first + 1, and the
    // constructor below takes first + 2. A playable made in between would shift the numbers.
    const int32_t first = Playable::GenerateUniqueId();
    EXPECT_EQ(first + 1, Playable::GenerateUniqueId());

    // Built with false, the playable has no native pointer, so it equals null, converts to false
    // and raises on property access, although the managed object exists.
    zembla::Ref<Playable> empty = zembla::New<Playable>(false);
    EXPECT_EQ(nullptr, empty->m_Ptr);
    EXPECT_EQ(first + 2, empty->GetHashCode()) << "the constructor draws the next ID";
    EXPECT_TRUE(Playable::op_Equality(empty, nullptr));
    EXPECT_FALSE(Playable::op_Implicit(empty));
    const Raised getRef{"System.NullReferenceException", "GetRef"};
    EXPECT_EQ(getRef, RaisedException([&] { empty->get_time(); }));

    zembla::Ref<Playable> a = zembla::New<Playable>();
    zembla::Ref<Playable> b = zembla::New<Playable>();
    EXPECT_TRUE(Playable::op_Implicit(a));
    EXPECT_TRUE(Playable::op_Equality(a, a));
    EXPECT_FALSE(Playable::op_Equality(a, b));
    EXPECT_FALSE(a->Equals(zembla::String::FromUtf8("a").AsObject()));
    EXPECT_TRUE(a->Equals(zembla::Ref<zembla::Object>(a.Get())));
    a->Release();
    EXPECT_FALSE(Playable::op_Equality(a, b)) << "a released and a live playable";
    b->Dispose();
    // A second Dispose must be harmless, as the native playable is already given up.
    b->Dispose();
    // Two different objects, unequal while both were live, are equal once both are released.
    EXPECT_TRUE(Playable::op_Equality(a, b)) << "two released playables";
    EXPECT_EQ(getRef, RaisedException([&] { b->get_time(); }));
}

TEST_F(PlayableScriptApiTest, ConnectChecksPortsBeforeConnecting)
{
    zembla::Ref<Playable> mixer = zembla::New<Playable>();
    zembla::Ref<Playable> clip = zembla::New<Playable>();
    zembla::Ref<Playable> second = zembla::New<Playable>();
    zembla::Ref<Playable> released = zembla::New<Playable>(false);
    ASSERT_TRUE(Playable::Connect(clip, mixer));
    // An input port of -1 gives the mixer one more input and leaves clip on input 0, hence the
    // count of 2.
    ASSERT_TRUE(Playable::Connect(second, mixer, -1, -1));
    EXPECT_EQ(2, mixer->get_inputCount());

    // Connect takes -1 but nothing below it, and port 5 lies beyond the two inputs the mixer has.
    EXPECT_EQ("System.IndexOutOfRangeException",
              RaisedException([&] { Playable::Connect(second, mixer, -1, -2); }).first);
    EXPECT_EQ("System.IndexOutOfRangeException",
              RaisedException([&] { Playable::Connect(second, mixer, -1, 5); }).first);
    EXPECT_EQ("System.NullReferenceException",
              RaisedException([&] { Playable::Connect(released, mixer); }).first);
    EXPECT_EQ("System.NullReferenceException",
              RaisedException([&] { Playable::Connect(second, nullptr); }).first);
    EXPECT_EQ(2, mixer->get_inputCount()) << "nothing connected by a refused call";
    // The two readers differ below the range: GetInput(-1) gives null, while GetInputWeight(-1)
    // raises.
    EXPECT_EQ(nullptr, mixer->GetInput(-1).Get());

    mixer->SetInputWeight(1, 0.25f);
    EXPECT_EQ(0.25f, mixer->GetInputWeight(1));
    EXPECT_EQ("System.IndexOutOfRangeException", RaisedException([&] { mixer->GetInputWeight(-1); }).first);

    // Five entries in room for eight: the two inputs must replace the old entries, not follow
    // them, and they fit without a new array.
    zembla::Ref<PlayableList> list = zembla::New<PlayableList>(8);
    for (int i = 0; i < 5; ++i)
        list->Add(released);
    zembla::Ref<zembla::Array<zembla::Ref<Playable>>> items = list->_items;
    const int32_t version = list->_version;
    mixer->GetInputsInternal(list);
    EXPECT_EQ(items.Get(), list->_items.Get()) << "a long enough item array is kept";
    EXPECT_EQ(2, list->get_Count());
    // The whole refill counts as one change of the list, though five entries go and two come.
    EXPECT_EQ(version + 1, list->_version);
    EXPECT_EQ(clip.Get(), list->get_Item(0).Get());
    EXPECT_EQ((Raised{"System.ArgumentException", "The results list cannot be null"}),
              RaisedException([&] { mixer->GetInputsInternal(nullptr); }));
    EXPECT_EQ("System.NullReferenceException", RaisedException([&] { mixer->GetInputs(nullptr); }).first);

    Playable::Disconnect(mixer, 0);
    EXPECT_EQ(nullptr, mixer->GetInput(0).Get());
    EXPECT_EQ("System.IndexOutOfRangeException",
              RaisedException([&] { Playable::Disconnect(mixer, -1); }).first);
    mixer->Dispose();
    clip->Dispose();
    second->Dispose();
}
} // namespace
