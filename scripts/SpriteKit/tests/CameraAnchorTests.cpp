// Camera anchors on a script world: the nine points of a kit camera's
// extents, the offset in native pixels, the engine-camera path and the
// version-0 conversions.

#include "Testing/LogCapture.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "scripts/SpriteKit/tests/KitTestScreen.h"
#include "scripts/SpriteKit/CameraAnchor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
using OrvexEngine::Rect;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using sprite_kit::zorpCamera;
using sprite_kit::zorpCameraAnchor;

constexpr float kTol = 1e-4f;

class CameraAnchorTest : public ::testing::Test
{
protected:
    // The kit camera shares its object with the engine camera, and the anchored object is their
    // child, so its local position is its position relative to the camera, 2 units deep.
    void SetUp() override
    {
        m_World = std::make_unique<script_world::ScriptWorld>();
        OrvexEngine::GameObject* cameraObject = m_World->NewObject("Kit");
        m_Engine = cameraObject->AddComponent<OrvexEngine::Camera>();
        {
            LogCapture upgrade; // added here, the camera wakes as version-0 data
            upgrade.Expect("Kit");
            m_Kit = m_World->AddScript<zorpCamera>(cameraObject);
        }
        m_Kit->settings = zembla::New<sprite_kit::zorpCameraSettings>();
        // Both areas are centred on the camera: the view reaches 5.68 sideways and 3.2 up and
        // down, the native area 4.8 and 3.2. They differ in width alone, so switching between them
        // shows in x.
        m_Kit->viewExtents = Rect(-5.68f, -3.2f, 11.36f, 6.4f);
        m_Kit->nativeExtents = Rect(-4.8f, -3.2f, 9.6f, 6.4f);
        OrvexEngine::GameObject* object = m_World->NewObject("Anchored", cameraObject);
        object->get_transform()->set_localPosition(Vector3(0, 0, 2));
        m_Anchor = m_World->AddScript<zorpCameraAnchor>(object);
        // The anchor is given the engine camera; it finds the kit camera from that, as
        // get_KitCamera shows below.
        m_Anchor->set_AnchorCamera(m_Engine);
    }
    void TearDown() override
    {
        // The world goes first, then the static camera references are cleared, so the next test
        // does not find cameras of a world that is gone.
        m_World.reset();
        zorpCamera::primary = nullptr;
        zorpCamera::allCameras = nullptr;
    }
    Vector3 Local() { return m_Anchor->get_CachedTransform()->get_localPosition(); }

    std::unique_ptr<script_world::ScriptWorld> m_World;
    // These plain pointers are owned by m_World and end with it.
    OrvexEngine::Camera* m_Engine = nullptr;
    zorpCamera* m_Kit = nullptr;
    zorpCameraAnchor* m_Anchor = nullptr;
};

void ExpectNear(Vector3 actual, Vector3 expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, kTol) << what;
    EXPECT_NEAR(actual.y, expected.y, kTol) << what;
    EXPECT_NEAR(actual.z, expected.z, kTol) << what;
}

// Points count from the bottom left, three to a row, so 6 is column 0 of row 2, the top left.
TEST_F(CameraAnchorTest, StartsAtTheTopLeftWithNoLegacyValue)
{
    EXPECT_EQ(m_Anchor->legacyAnchor, -1);
    EXPECT_EQ(m_Anchor->get_AnchorPoint(), 6);
}

TEST_F(CameraAnchorTest, PlacesTheObjectOnTheKitCamerasExtents)
{
    struct Case
    {
        int32_t anchor;
        Vector3 expected;
    };
    // Column is the point modulo 3 and row is the point divided by 3, from the bottom: 5 is column
    // 2, row 1, which is the right edge at mid height, (5.68, 0). The depth is kept for the nine
    // points; 9 is outside them and gives the origin with depth 0.
    const Case cases[] = {{4, Vector3(0, 0, 2)},        {0, Vector3(-5.68f, -3.2f, 2)},
                          {8, Vector3(5.68f, 3.2f, 2)}, {1, Vector3(0, -3.2f, 2)},
                          {5, Vector3(5.68f, 0, 2)},    {9, Vector3(0, 0, 0)}};
    for (const Case& c : cases)
    {
        m_Anchor->set_AnchorPoint(c.anchor);
        m_Anchor->UpdatePosition();
        ExpectNear(Local(), c.expected, ("anchor " + std::to_string(c.anchor)).c_str());
        // Puts the depth back before the next case, since UpdatePosition carries the object's own
        // z over.
        m_Anchor->get_CachedTransform()->set_localPosition(Vector3(0, 0, 2));
    }
}

TEST_F(CameraAnchorTest, TheOffsetCountsNativePixels)
{
    m_Anchor->set_AnchorPoint(8);
    // At 100 pixels to the unit, -10 is -0.1: 5.68 - 0.1 = 5.58 and 3.2 - 0.1 = 3.1. With the
    // native extents x becomes 4.8 - 0.1 = 4.7, while y stays because both areas are equally high.
    m_Anchor->set_OffsetPixels(Vector2(-10, -10));
    m_Anchor->UpdatePosition();
    ExpectNear(Local(), Vector3(5.58f, 3.1f, 2), "0.1 units inside the corner");
    m_Anchor->set_UseNativeExtents(true);
    m_Anchor->UpdatePosition();
    ExpectNear(Local(), Vector3(4.7f, 3.1f, 2), "inside the native area's corner");
}

TEST_F(CameraAnchorTest, LegacyAnchorsCountRowsFromTheTop)
{
    // The column is kept and the row is turned over: 7 is row 2 from the top, column 1, so it
    // becomes row 0 from the bottom, column 1, which is 1. The middle, 4, maps to itself.
    const int32_t cases[][2] = {{0, 6}, {7, 1}, {4, 4}, {2, 8}};
    for (const auto& c : cases)
    {
        m_Anchor->legacyAnchor = c[0];
        m_Anchor->set_AnchorPoint(3); // replaced while the legacy value is pending
        EXPECT_EQ(m_Anchor->get_AnchorPoint(), c[1]) << "legacy " << c[0];
        EXPECT_EQ(m_Anchor->legacyAnchor, -1);
    }
}

TEST_F(CameraAnchorTest, ALegacyKitCameraBecomesItsEngineCamera)
{
    // With the engine camera cleared, the legacy field is the one way left to a camera. Reading
    // AnchorCamera does the conversion and empties the field, so it happens once.
    m_Anchor->set_AnchorCamera(nullptr);
    m_Anchor->legacyKitCamera = m_Kit;
    EXPECT_EQ(m_Anchor->get_AnchorCamera(), m_Engine);
    EXPECT_TRUE(m_Anchor->legacyKitCamera.IsNull());
    EXPECT_EQ(m_Anchor->get_KitCamera(), m_Kit);
}

TEST_F(CameraAnchorTest, AnEngineCameraWithoutPixelsLeavesTheObjectAlone)
{
    // A perspective kit camera sends the anchor down the engine-camera path;
    // the headless world's cameras have no pixels, so there is no screen
    // point, and the object stays rather than going to the kit camera's
    // corner or to a point of infinities.
    m_Kit->settings->projection = sprite_kit::zorpProjectionKind::PerspectiveProjection;
    m_Anchor->set_AnchorPoint(0);
    const Vector3 before = m_Anchor->get_CachedTransform()->get_position();
    m_Anchor->UpdatePosition();
    ExpectNear(m_Anchor->get_CachedTransform()->get_position(), before, "unchanged without pixels");
}

class CameraAnchorOnScreenTest : public CameraAnchorTest
{
protected:
    void SetUp() override
    {
        // The screen is installed before the world is made and removed after the world is gone, so
        // the cameras have pixels for their whole life.
        sprite_kit_test::WideScreen::Install();
        CameraAnchorTest::SetUp();
    }
    void TearDown() override
    {
        CameraAnchorTest::TearDown();
        sprite_kit_test::WideScreen::Remove();
    }
};

TEST_F(CameraAnchorOnScreenTest, AnEngineCameraPlacesTheObjectAtTheScreenPoint)
{
    m_Kit->settings->projection = sprite_kit::zorpProjectionKind::PerspectiveProjection;
    m_Anchor->set_AnchorPoint(0);
    m_Anchor->set_OffsetPixels(Vector2(3, 4));
    m_Anchor->UpdatePosition();
    // The expected point comes from the camera itself, at the object's depth of 2. It must be
    // finite, or the comparison would tell nothing about the anchor.
    const Vector3 expected = m_Engine->ScreenToWorldPoint(Vector3(3, 4, 2));
    ASSERT_TRUE(std::isfinite(expected.x));
    ExpectNear(m_Anchor->get_CachedTransform()->get_position(), expected,
               "screen pixel (0, 0) plus the offset, at depth z");
    m_Anchor->set_AnchorPoint(8);
    m_Anchor->UpdatePosition();
    // The offset (3, 4) is still set: the top right corner (1136, 640) plus the offset is (1139,
    // 644).
    ExpectNear(m_Anchor->get_CachedTransform()->get_position(),
               m_Engine->ScreenToWorldPoint(Vector3(1139, 644, 2)), "top right corner plus the offset");
}

TEST_F(CameraAnchorTest, NoCameraLeavesTheObjectAlone)
{
    // Point 0 would move the object to (-5.68, -3.2) if a camera were still found, so an unchanged
    // position shows that the update stopped.
    m_Anchor->set_AnchorCamera(nullptr);
    m_Anchor->set_AnchorPoint(0);
    m_Anchor->UpdatePosition();
    ExpectNear(Local(), Vector3(0, 0, 2), "unchanged");
}
} // namespace
