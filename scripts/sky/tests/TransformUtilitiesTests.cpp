/*
 * Tests small components that write rotation, scale or position to a transform. Most tests place a
 * component in a world, set its fields, step some frames and read the transform back; others call
 * Apply, Start or a helper method directly. Two tests depend on a screen size: one replaces the
 * engine's width and height getters for its own duration, the other installs a whole screen before
 * the world is built.
 */
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Testing/LogCapture.h"
#include "Testing/ScriptWorld/TextKitFixtures.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Math/Quaternion.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/TextKit/TextKitRebuildQueue.h"
#include "scripts/sky/SkyAngleMath.h"
#include "scripts/sky/TransformUtilities.h"
#include "scripts/sky/tests/ClockTestScene.h"

#include <cmath>

using namespace sky_test;

using OrvexEngine::Quaternion;
using OrvexEngine::Vector3;

namespace
{
using TransformUtilitiesTest = ClockWorldTest;

// Together with the height below this gives an aspect of 1136 / 640 = 1.775.
int32_t WideScreenWidth()
{
    return 1136;
}

int32_t WideScreenHeight()
{
    return 640;
}

// Reads the turn about y in degrees. It is the local angle, which equals the world angle for the
// objects passed here because they have no parent.
float Yaw(OrvexEngine::Transform* transform)
{
    return transform->get_localEulerAngles().y;
}
} // namespace

// A day is one full turn: a fraction of 0.25 gives 90 degrees and 0.5 gives 180. followClock
// decides whether the fraction comes from the rotator's own field or from the clock's
// utcDayFraction.
TEST_F(TransformUtilitiesTest, TheDayRotatorTurnsThePivotByTheFixedFractionOrTheClock)
{
    ClockScene clock = BuildClockScene(World());
    OrvexEngine::GameObject* pivot = World().NewObject("DayPivot");
    OrvexEngine::GameObject* follower = World().NewObject("Follower");
    app_scripts::DayRotator* rotator =
        World().AddScript<app_scripts::DayRotator>(World().NewObject("Rotator"));
    rotator->dayPivot = pivot->get_transform();
    rotator->follower = follower;
    // Checks the values a new rotator starts with, so this has to come before the lines that
    // change them.
    EXPECT_TRUE(rotator->followClock);
    EXPECT_EQ(rotator->slerpRate, 0.002f);
    EXPECT_EQ(app_scripts::DayRotator::instance.Get(), rotator);

    rotator->followClock = false;
    rotator->fixedDayFraction = 0.25f;
    World().Step(3);
    EXPECT_NEAR(Yaw(pivot->get_transform()), 90.0f, 1e-3f);
    // The stored angle can be compared exactly, as 0.25 x 360 has no rounding; the yaw above needs
    // a tolerance because it is read back from a rotation.
    EXPECT_EQ(rotator->dayAngle, 90.0f);

    rotator->followClock = true;
    clock.clock->utcDayFraction = 0.5f;
    World().Step(2);
    EXPECT_NEAR(Yaw(pivot->get_transform()), 180.0f, 1e-3f);
    // The follower eases towards the pivot's rotation of the frame before.
    const Quaternion eased = follower->get_transform()->get_rotation();
    // A half turn about y has w = cos(90 degrees) = 0. The check asks only for a w other than zero
    // and leaves the amount of easing open.
    EXPECT_GT(std::fabs(eased.w), 0.0f);
}

// The fraction is scaled to the 86400 seconds of a day and to 360 degrees: 0.25 gives second 21600
// and a yaw of 90.
TEST_F(TransformUtilitiesTest, TheDayDialTurnsBySecondOfDay)
{
    OrvexEngine::GameObject* dialObject = World().NewObject("Dial");
    app_scripts::DayDial* dial = World().AddScript<app_scripts::DayDial>(World().NewObject("DayDial"));
    dial->dial = dialObject->get_transform();
    // All the tuples must have the same type for the list to be deduced, so every number carries
    // the f suffix.
    for (const auto& [fraction, second, yaw] :
         {std::tuple{0.5f, 43200.0f, 180.0f}, std::tuple{0.25f, 21600.0f, 90.0f},
          std::tuple{0.0f, 0.0f, 0.0f}})
    {
        dial->dayFraction = fraction;
        World().Step();
        // Exact comparison works because 0.5, 0.25 and 0 are exact in binary, and so are their
        // products with 86400.
        EXPECT_EQ(dial->secondOfDay, second);
        EXPECT_NEAR(Yaw(dialObject->get_transform()), yaw, 1e-3f);
    }
}

TEST_F(TransformUtilitiesTest, TheAspectScalerScalesByTheScreensAspect)
{
    // Both replacements are in place before the frame is stepped and last until the test ends.
    ScopedBinding width("OrvexEngine.Screen::get_width()", reinterpret_cast<const void*>(&WideScreenWidth));
    ScopedBinding height("OrvexEngine.Screen::get_height()",
                         reinterpret_cast<const void*>(&WideScreenHeight));
    OrvexEngine::GameObject* scaled = World().NewObject("Scaled");
    app_scripts::AspectScaler* scaler = World().AddScript<app_scripts::AspectScaler>(scaled);
    // With this factor the scale equals the aspect itself, 1.775, in x and y, while z is 1.
    scaler->scaleFactor = 10000.0f;
    World().Step();
    const Vector3 scale = scaled->get_transform()->get_localScale();
    EXPECT_NEAR(scale.x, 1.775f, 1e-5f);
    EXPECT_NEAR(scale.y, 1.775f, 1e-5f);
    EXPECT_EQ(scale.z, 1.0f);

    app_scripts::ScaleSetter* setter = World().AddScript<app_scripts::ScaleSetter>(scaled);
    setter->scale = Vector3(2.0f, 3.0f, 4.0f);
    // Applied directly, with no frame in between, so the z of 4 read back is the setter's own and
    // not the 1 left by the scaler on the same object.
    setter->Apply();
    EXPECT_EQ(scaled->get_transform()->get_localScale().z, 4.0f);
}

TEST_F(TransformUtilitiesTest, TheTextWidthScalerTakesTheTextsWidthTimesItsFactorForX)
{
    namespace grid = text_kit::testing;
    text_kit::TextKit3D* text = nullptr;
    {
        // Creating a text with no font logs these two messages. The capture expects them and ends
        // with the block, so it does not cover the rest of the test.
        LogCapture log;
        log.Expect("no font asset");
        log.Expect("left without a font");
        text = World().AddScript<text_kit::TextKit3D>(World().NewObject("Text"));
    }
    OrvexEngine::GameObject* scaled = World().NewObject("Scaled");
    // Three different values, so it is plain that x is replaced while y and z are kept.
    scaled->get_transform()->set_localScale(Vector3(5.0f, 2.0f, 3.0f));
    app_scripts::TextWidthScaler* scaler = World().AddScript<app_scripts::TextWidthScaler>(scaled);
    EXPECT_EQ(scaler->widthFactor, 1.0f);
    scaler->text = text;
    // No mesh yet: zero bounds, so a zero width; y and z stay.
    scaler->Apply();
    EXPECT_EQ(scaled->get_transform()->get_localScale().x, 0.0f);
    EXPECT_EQ(scaled->get_transform()->get_localScale().y, 2.0f);
    EXPECT_EQ(scaled->get_transform()->get_localScale().z, 3.0f);

    zembla::Ref<text_kit::TextKitFontAsset> font =
        grid::MakeGridFont(grid::GridFontOptions(grid::GridAlphanumerics()));
    text->m_typeface = font;
    text->m_textSize = 10.0f;
    // The large area keeps ten letters of size 10 on one line, so the width grows with their
    // number.
    text->m_areaWidth = 1000.0f;
    text->m_areaHeight = 1000.0f;
    scaler->widthFactor = 2.0f;
    float widths[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        text->set_text(zembla::String::FromUtf8(i == 0 ? "abcde" : "abcdefghij"));
        // Rebuilds the text at once. Without it the scaler would still measure the bounds from
        // before the new string was set.
        text_kit::TextKitRebuildQueue::FlushBeforeRender(nullptr);
        scaler->Apply();
        const Vector3 scale = scaled->get_transform()->get_localScale();
        EXPECT_FLOAT_EQ(scale.x, text->get_bounds().get_extents().x * 2.0f);
        EXPECT_EQ(scale.y, 2.0f);
        EXPECT_EQ(scale.z, 3.0f);
        widths[i] = scale.x;
    }
    // Twice the letters, about twice the width.
    EXPECT_GT(widths[0], 0.0f);
    // Spacing at the ends need not double with the letters, so the ratio may lie between 1.75 and
    // 2.25.
    EXPECT_NEAR(widths[1] / widths[0], 2.0f, 0.25f);
    // The text goes first because it still refers to the font through m_typeface.
    OrvexEngine::Object::DestroyImmediate(text->get_gameObject());
    grid::DestroyGridFont(font);
}

// The sign is reversed: a marker straight overhead, at elevation 90, is reported as -90. The
// follower also takes over the marker's position.
TEST_F(TransformUtilitiesTest, TheMarkerFollowerReportsNegatedSkyAngles)
{
    World().AddScript<app_scripts::SkyAngleMath>(World().NewObject("Angles"));
    OrvexEngine::GameObject* marker = World().NewObject("Marker");
    OrvexEngine::GameObject* parent = World().NewObject("Parent");
    OrvexEngine::GameObject* followerObject = World().NewObject("Follower", parent);
    app_scripts::MarkerFollower* follower = World().AddScript<app_scripts::MarkerFollower>(followerObject);
    follower->followed = marker->get_transform();
    marker->get_transform()->set_position(Vector3(0.0f, 4.0f, 0.0f));
    World().Step();
    EXPECT_NEAR(follower->elevation, -90.0f, 1e-3f);
    EXPECT_EQ(followerObject->get_transform()->get_position().y, 4.0f);

    // On the horizon ahead: elevation 0.
    marker->get_transform()->set_position(Vector3(0.0f, 0.0f, 4.0f));
    World().Step();
    EXPECT_NEAR(follower->elevation, 0.0f, 1e-3f);
}

// The copier writes to the object it sits on, while the follower sits on a separate object and
// writes to its target. Both track the source until the follower's Start is called again.
TEST_F(TransformUtilitiesTest, RotationsAreCopiedAndFollowedUntilASecondStart)
{
    OrvexEngine::GameObject* source = World().NewObject("Source");
    OrvexEngine::GameObject* copied = World().NewObject("Copied");
    OrvexEngine::GameObject* followed = World().NewObject("Followed");
    app_scripts::RotationCopier* copier = World().AddScript<app_scripts::RotationCopier>(copied);
    copier->source = source->get_transform();
    app_scripts::RotationFollower* follower =
        World().AddScript<app_scripts::RotationFollower>(World().NewObject("F"));
    follower->source = source->get_transform();
    follower->target = followed->get_transform();
    source->get_transform()->set_rotation(Quaternion::Euler(0.0f, 30.0f, 0.0f));
    World().Step(2);
    EXPECT_NEAR(Yaw(copied->get_transform()), 30.0f, 1e-3f);
    EXPECT_NEAR(Yaw(followed->get_transform()), 30.0f, 1e-3f);
    EXPECT_TRUE(follower->following);

    // The first Start ran during the frames above and left following true. Calling it once more
    // turns following off, so Start must not be treated as repeatable.
    follower->Start();
    EXPECT_FALSE(follower->following);
    source->get_transform()->set_rotation(Quaternion::Euler(0.0f, 60.0f, 0.0f));
    World().Step(2);
    // The copier goes on to 60 degrees, while the follower's target stays at the 30 it had when
    // following stopped.
    EXPECT_NEAR(Yaw(copied->get_transform()), 60.0f, 1e-3f);
    EXPECT_NEAR(Yaw(followed->get_transform()), 30.0f, 1e-3f);
}

// The first angle raises the direction, the second turns it about the vertical, and the last
// argument is the length: 90 degrees up with length 2 gives y = 2.
TEST_F(TransformUtilitiesTest, TheDirectionHelperUsesItsOwnQuarterTurn)
{
    app_scripts::DirectionHelper* helper =
        World().AddScript<app_scripts::DirectionHelper>(World().NewObject("Direction"));
    const Vector3 up = helper->AnglesToDirection(90.0f, 0.0f, 2.0f);
    EXPECT_NEAR(up.y, 2.0f, 1e-6f);
    const Vector3 level = helper->AnglesToDirection(0.0f, 90.0f, 1.0f);
    // This falls short of half pi by about 5e-7, so its cosine is a tiny number and not zero. The
    // exact comparison of y holds only if the helper uses this same constant; a more precise one
    // would fail it.
    const float a = -1.5707958f;
    EXPECT_EQ(level.y, std::cos(a));
    EXPECT_NEAR(level.z, -1.0f, 1e-6f);
    EXPECT_NEAR(level.x, 0.0f, 1e-6f);
}

namespace
{
// A 640 x 480 screen, installed before the world so its cameras have pixels.
class LandscapeScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 640; }
    int GetHeight() const override { return 480; }
};

class ScreenEdgePlacerTest : public ClockWorldTest
{
protected:
    void SetUp() override
    {
        // Stops the set-up if a screen is already installed, since replacing it here and clearing
        // it in TearDown would take it away from its user.
        ASSERT_EQ(GetScreenManagerPtr(), nullptr) << "the program keeps no screen between worlds";
        SetScreenManager(new LandscapeScreen);
        ClockWorldTest::SetUp();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the world and its cameras go while the screen they were created
        // with is still installed.
        ClockWorldTest::TearDown();
        SetScreenManager(nullptr);
    }
};
} // namespace

// The right edge's middle at depth 2 of a 60-degree camera at the origin:
// x = 2 tan(30 degrees) x 4/3; only the chosen axes move.
TEST_F(ScreenEdgePlacerTest, TheChosenAxesGoToTheScreenPointAtTheDepth)
{
    OrvexEngine::GameObject* eye = World().NewObject("Eye");
    zembla::Ref<OrvexEngine::Camera> camera = eye->AddComponent<OrvexEngine::Camera>();
    // Confirms that the camera took its size from the installed screen; the expected x below
    // relies on the 640 to 480 aspect.
    ASSERT_EQ(camera->get_pixelWidth(), 640);
    OrvexEngine::GameObject* placed = World().NewObject("Placed");
    // None of these values equals an expected result for a chosen axis, so a moved x and z and an
    // untouched y of 6 are easy to tell apart.
    placed->get_transform()->set_position(Vector3(5.0f, 6.0f, 7.0f));
    app_scripts::ScreenEdgePlacer* placer = World().AddScript<app_scripts::ScreenEdgePlacer>(placed);
    EXPECT_EQ(placer->depth, 1.0f);
    placer->viewCamera = camera;
    placer->placeX = true;
    placer->placeZ = true;
    // Screen positions are fractions of the screen, so 1 is the right edge and 0.5 is half its
    // height.
    placer->screenX = 1.0f;
    placer->screenY = 0.5f;
    placer->depth = 2.0f;
    World().Step();
    const Vector3 p = placed->get_transform()->get_position();
    // Worked out, 2 x 0.57735 x 1.33333 is about 1.5396. The depth appears again as z, because the
    // camera at the origin looks along that axis.
    EXPECT_NEAR(p.x, 2.0f * std::tan(3.14159265f / 6.0f) * 640.0f / 480.0f, 1e-3f);
    EXPECT_EQ(p.y, 6.0f);
    EXPECT_NEAR(p.z, 2.0f, 1e-4f);
}
