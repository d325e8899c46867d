// Scripts' RectOffset over its native value, and the Gizmos calls the player accepts.

#include <gtest/gtest.h>

#include "managed/OrvexEngine/Gizmos.h"
#include "managed/OrvexEngine/RectOffset.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"

TEST(RectOffsetTest, SumsAndFieldsThroughTheNativeValue)
{
    // The sides pair up as given: 3 + 4 = 7 across and 5 + 6 = 11 down.
    zembla::Ref<OrvexEngine::RectOffset> offset = zembla::New<OrvexEngine::RectOffset>(3, 4, 5, 6);
    EXPECT_EQ(7, offset->get_horizontal());
    EXPECT_EQ(11, offset->get_vertical());
    // A negative side is stored as it is, without clamping, and the left side keeps its 3.
    offset->set_top(-2);
    EXPECT_EQ(-2, offset->get_top());
    EXPECT_EQ(3, offset->get_left());
    zembla::Ref<OrvexEngine::RectOffset> empty = zembla::New<OrvexEngine::RectOffset>();
    EXPECT_EQ(0, empty->get_horizontal());
    // Cleaned up by hand and last, since reading an offset after its Cleanup raises.
    offset->Cleanup();
    empty->Cleanup();
}

TEST(RectOffsetTest, AccessAfterCleanupRaisesGetRef)
{
    zembla::Ref<OrvexEngine::RectOffset> offset = zembla::New<OrvexEngine::RectOffset>();
    offset->Cleanup();
    // Repeated cleanup must be harmless; the accesses below then find no native value.
    offset->Cleanup();
    // The unary plus turns each lambda into a plain function pointer, which gives both the same
    // type so that one list can hold a getter and a setter.
    for (auto access : {+[](OrvexEngine::RectOffset* o) { o->get_horizontal(); },
                        +[](OrvexEngine::RectOffset* o) { o->set_left(1); }})
    {
        auto [name, message] = OrvexEngine::testing::RaisedException([&] { access(offset.Get()); });
        EXPECT_EQ("System.NullReferenceException", name);
        EXPECT_EQ("GetRef", message);
    }
}

TEST(GizmosTest, EveryCallIsAcceptedWithoutEffect)
{
    // These calls return nothing to compare, so the test passes when each of them comes back
    // without raising.
    OrvexEngine::Gizmos::set_color(OrvexEngine::Color(1.0f, 0.0f, 0.0f, 1.0f));
    OrvexEngine::Gizmos::DrawLine(OrvexEngine::Vector3(0.0f, 0.0f, 0.0f),
                                  OrvexEngine::Vector3(1.0f, 2.0f, 3.0f));
    OrvexEngine::Gizmos::DrawCube(OrvexEngine::Vector3(0.0f, 0.0f, 0.0f),
                                  OrvexEngine::Vector3(1.0f, 1.0f, 1.0f));
    OrvexEngine::Gizmos::DrawWireCube(OrvexEngine::Vector3(0.0f, 0.0f, 0.0f),
                                      OrvexEngine::Vector3(1.0f, 1.0f, 1.0f));
    OrvexEngine::Gizmos::set_matrix(OrvexEngine::Matrix4x4::get_identity());
    SUCCEED();
}
