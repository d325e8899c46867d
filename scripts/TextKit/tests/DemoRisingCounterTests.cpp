// The load benchmark's rising counters and their spawner: the count's time,
// rise and fade, the counter kinds, and what the spawner makes.

#include "Runtime/Foundation/Math/ScriptRandom.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Testing/LogCapture.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "Testing/ScriptWorld/TextKitFixtures.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/TextMesh.h"
#include "scripts/TextKit/Demos/TextKitDemoTexts.h"
#include "scripts/TextKit/Demos/TextKitRisingCounters.h"
#include "scripts/TextKit/TextKitRebuildQueue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
using OrvexEngine::GameObject;
using OrvexEngine::Vector3;
using text_kit::TextKitLoadSpawner;
using text_kit::TextKitRisingCounter;
namespace grid = text_kit::testing;

// Measures the rising counters from outside, by position, shown text and colour, in a world of
// fixed 0.02 s frames with a seeded script random. NewCounter sets the kind between adding the
// script and its first frame, because the start reads it. A counter counts on a separate object,
// and a spawner makes objects of its own, so both are noted in lists that TearDown destroys before
// the world goes. The script random is shared state: it is saved before anything draws from it and
// put back last.
constexpr uint16_t kMainCameraTag = 5;
constexpr double kFrameSeconds = 0.02;

// The world, the font and the lists of objects that the tests must destroy themselves. A test that
// makes a counter or spawns an object without NewCounter has to add it to these lists.
class RisingCounterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedRandom = GetScriptRandomState();
        m_Font = grid::MakeGridFont(grid::GridFontOptions(grid::GridAlphanumerics()));
        m_World = std::make_unique<script_world::ScriptWorld>(kFrameSeconds);
        GameObject* cameraObject = m_World->NewObject("Main Camera");
        // The tag is set on the native object behind the managed one, and before the first frame,
        // so that a starting counter finds this camera as the main one.
        static_cast<::GameObject*>(cameraObject->GetCachedPtr())->SetTag(kMainCameraTag);
        cameraObject->AddComponent<OrvexEngine::Camera>();
        cameraObject->get_transform()->set_position(Vector3(0.0f, 10.0f, -50.0f));
    }
    void TearDown() override
    {
        text_kit::TextKitRebuildQueue::FlushBeforeRender(nullptr);
        // The counting objects are reached through their counters, so this runs while the world
        // still holds the scripts. The conversion to bool skips an object that is null or already
        // destroyed.
        for (TextKitRisingCounter* counter : m_Counters)
            if (OrvexEngine::Object::op_Implicit(counter->m_counterObject.Get()))
                OrvexEngine::Object::DestroyImmediate(counter->m_counterObject.Get());
        // The spawner's objects are not the world's to destroy.
        for (GameObject* spawned : m_Spawned)
            OrvexEngine::Object::DestroyImmediate(spawned);
        m_World.reset();
        grid::DestroyGridFont(m_Font);
        m_Font = nullptr;
        GetScriptRandomState() = m_SavedRandom;
    }

    // A counter of the kind on a new object, started by one frame.
    TextKitRisingCounter* NewCounter(int32_t kind)
    {
        GameObject* owner = m_World->NewObject("Owner");
        owner->get_transform()->set_position(Vector3(2.0f, 0.5f, 3.0f));
        TextKitRisingCounter* counter = m_World->AddScript<TextKitRisingCounter>(owner);
        // Set after the script is added but before the Step below, which runs the start that picks
        // the kind of text.
        counter->m_textSource = kind;
        m_Counters.push_back(counter);
        {
            LogCapture log;
            // What the start logs depends on the kind. For an unknown kind nothing is expected,
            // since no text is made.
            if (kind == TextKitRisingCounter::kKitText)
            {
                log.Expect("no font asset");
                log.Expect("left without a font");
            }
            else if (kind == TextKitRisingCounter::kEngineText)
            {
                log.Expect("found no font at");
            }
            m_World->Step();
        }
        // The text is made during the start, so it can get the grid font only now. The other kinds
        // leave this null.
        if (counter->m_text3D != nullptr)
            counter->m_text3D->m_typeface = m_Font;
        return counter;
    }

    std::unique_ptr<script_world::ScriptWorld> m_World;
    zembla::Ref<text_kit::TextKitFontAsset> m_Font;
    std::vector<TextKitRisingCounter*> m_Counters;
    std::vector<GameObject*> m_Spawned;
    Rand m_SavedRandom;
};

TEST_F(RisingCounterTest, EveryStartCountsDownInTwoSecondsRisingByItsCountAndFadingOverTheLastThree)
{
    // Three seeds, so that the time and the rise are checked for more than one random start count.
    for (uint32_t seed : {3u, 11u, 40u})
    {
        SCOPED_TRACE(seed);
        GetScriptRandomState().SetSeed(seed);
        TextKitRisingCounter* counter = NewCounter(TextKitRisingCounter::kKitText);
        ASSERT_NE(nullptr, counter->m_text3D);
        // Fifteen above the owner's height of 0.5.
        const float startY = 15.5f;
        // The first frame runs the countdown twice: at the start and at the
        // frame's end.
        float lastY = counter->m_counterTransform->get_position().y;
        m_World->Step();
        const float step = counter->m_counterTransform->get_position().y - lastY;
        lastY += step;
        // The rise in one frame divided by the frame's seconds is the speed, which equals the
        // start count. A step of 0.2 gives 0.2 / 0.02 = 10, inside the range 5 to 20.
        const float startingCount = step / static_cast<float>(kFrameSeconds);
        EXPECT_GE(startingCount, 5.0f);
        EXPECT_LE(startingCount, 20.0f);
        bool fadedEarly = false;
        // 200 frames are 4 s, twice the countdown, so the loop normally ends at the break, when
        // the object stops rising. lastY then holds the highest point.
        for (int frame = 0; frame < 200; ++frame)
        {
            m_World->Step();
            const float y = counter->m_counterTransform->get_position().y;
            if (y <= lastY)
                break;
            EXPECT_NEAR(step, y - lastY, 1e-3f) << "the start count a second";
            lastY = y;
            const std::string shown(1, static_cast<char>((*counter->m_text3D->m_formattedChars)[0]));
            const float alpha = counter->m_text3D->get_color().a;
            // More than one character, as in "12", or a single digit above 3 means the fade must
            // not have begun. A shown 3 or less is not judged here.
            if (counter->m_text3D->m_formattedLength > 1 || shown[0] > '3')
                fadedEarly = fadedEarly || alpha < 1.0f;
        }
        // 2.0 / 0.02 is 100 frames. A start count of 10 climbs 20 in steps of 0.2, again 100. The
        // tolerance of two steps takes in the extra run in the first frame.
        EXPECT_NEAR(2.0 / kFrameSeconds, (lastY - startY) / step, 2.0) << "two seconds whatever the start";
        EXPECT_FALSE(fadedEarly) << "the fade starts at 3";
        // At most one level of 255 is left in the alpha.
        EXPECT_LT(counter->m_text3D->get_color().a, 1.5f / 255.0f) << "gone as the count ends";
        // The pause (0.1 to 1 s) ends with the object back at its start.
        m_World->StepSeconds(1.1);
        // 1.1 s outlasts the longest pause, so the next round may already be climbing. The bound
        // is the fastest rise, 20 a second, over that time: 22 above the start.
        EXPECT_LT(counter->m_counterTransform->get_position().y, startY + 20.0f * 1.1f);
    }
}

TEST_F(RisingCounterTest, OnlyACameraMoveTheThousandthsSeeTurnsTheCounterAndItsOwner)
{
    using OrvexEngine::Quaternion;
    // A quaternion and its negative are the same rotation, so the size of the dot product is
    // compared, not its sign.
    const auto same = [](Quaternion a, Quaternion b) { return std::abs(Quaternion::Dot(a, b)) > 0.99999f; };
    GetScriptRandomState().SetSeed(7);
    TextKitRisingCounter* counter = NewCounter(TextKitRisingCounter::kKitText);
    OrvexEngine::Transform* camera = counter->m_viewTransform.Get();
    ASSERT_NE(nullptr, camera);
    // A camera move, a turn about the vertical in degrees, and whether the counter should follow.
    struct Case
    {
        Vector3 move;
        float turn;
        bool turns;
    };
    // 0.0004 is less than a thousandth. A turn of 0.01 degrees changes the quaternion by
    // sin(0.005°), about 0.00009, also less. The move of 0.01 is ten thousandths, and 5 degrees
    // change the quaternion by about 0.044, so these are seen.
    for (const Case& c :
         {Case{Vector3(0.0004f, 0.0f, 0.0f), 0.0f, false}, Case{Vector3(0.0f, 0.0f, 0.0f), 0.01f, false},
          Case{Vector3(0.0f, 0.01f, 0.0f), 0.0f, true}, Case{Vector3(4.0f, 0.0f, 0.0f), 0.0f, true},
          Case{Vector3(0.0f, 0.0f, 0.0f), 5.0f, true}})
    {
        SCOPED_TRACE(c.turns);
        // Each move starts at whole thousandths, so that a small step stays
        // inside one.
        camera->set_position(Vector3(0.0f, 10.0f, -50.0f));
        camera->set_rotation(Quaternion::get_identity());
        // This frame lets the counter take in the starting pose, so that the next frame compares
        // against it and not against the previous case.
        m_World->Step();
        // Both objects are turned a quarter away by hand. If the counter reacts they come back to
        // face the view; if it does not they stay turned, and both comparisons below give false.
        counter->m_counterTransform->set_rotation(Quaternion::Euler(0.0f, 90.0f, 0.0f));
        counter->m_ownTransform->set_rotation(Quaternion::Euler(0.0f, 90.0f, 0.0f));
        camera->set_position(Vector3(0.0f, 10.0f, -50.0f) + c.move);
        camera->set_rotation(Quaternion::Euler(0.0f, c.turn, 0.0f));
        m_World->Step();
        EXPECT_EQ(c.turns, same(camera->get_rotation(), counter->m_counterTransform->get_rotation()));
        // The owner looks along the level direction away from the camera.
        Vector3 away = counter->m_ownTransform->get_position() - camera->get_position();
        // Without the height difference the direction stays level. For the unmoved camera it is
        // (2, 0, 53), about (0.04, 0, 1.0) once normalized, far from the (1, 0, 0) that the
        // quarter turn leaves.
        away.y = 0.0f;
        away = away.get_normalized();
        const Vector3 forward = counter->m_ownTransform->get_forward();
        EXPECT_EQ(c.turns, std::abs(forward.x - away.x) < 1e-4f && std::abs(forward.z - away.z) < 1e-4f)
            << forward.x << " " << forward.z;
    }
}

TEST_F(RisingCounterTest, AnUnknownKindMakesTheCountingObjectButNoText)
{
    // Kind 2 is neither of the two kinds that make a text.
    TextKitRisingCounter* counter = NewCounter(2);
    ASSERT_NE(nullptr, counter->m_counterObject);
    EXPECT_EQ(std::string("Owner") + text_kit::kDemoCounterSuffix,
              counter->m_counterObject->get_name()->ToUtf8());
    // The countdown must also run for a few frames with both text pointers null.
    m_World->Step(3);
    EXPECT_EQ(nullptr, counter->m_counterObject->GetComponent<text_kit::TextKit3D>());
    EXPECT_EQ(nullptr, counter->m_counterObject->GetComponent<OrvexEngine::TextMesh>());
    EXPECT_EQ(nullptr, counter->m_text3D);
    EXPECT_EQ(nullptr, counter->m_engineTextMesh);
}

TEST_F(RisingCounterTest, TheEngineCounterShowsWholeCountsInItsTextMesh)
{
    GetScriptRandomState().SetSeed(5);
    TextKitRisingCounter* counter = NewCounter(TextKitRisingCounter::kEngineText);
    ASSERT_NE(nullptr, counter->m_engineTextMesh);
    EXPECT_EQ(24, counter->m_engineTextMesh->get_fontSize());
    EXPECT_EQ(OrvexEngine::TextAnchor::LowerCenter, counter->m_engineTextMesh->get_anchor());
    const std::string first = counter->m_engineTextMesh->get_text()->ToUtf8();
    const int shown = std::stoi(first);
    // One run of the countdown takes a hundredth of the start count. So 5 is already 4.95 and
    // shows 4, and 20 is 19.8 and shows 19.
    EXPECT_GE(shown, 4);
    EXPECT_LE(shown, 19);
}

TEST_F(RisingCounterTest, TheSpawnerScattersItsObjectsWithCountersOfItsKind)
{
    GetScriptRandomState().SetSeed(9);
    struct Case
    {
        // The spawner's own numbering, which is not the counter's: its source 2 gives counters of
        // the kind kEngineText, while a counter of kind 2 has no text.
        int32_t source;
        int32_t count;
    };
    // One object, so that the test can reach it to destroy it.
    for (const Case& c : {Case{2, 1}, Case{0, 0}})
    {
        SCOPED_TRACE(c.source);
        GameObject* holder = m_World->NewObject("Spawner");
        TextKitLoadSpawner* spawner = m_World->AddScript<TextKitLoadSpawner>(holder);
        // Both fields are set before the first frame, in which the spawner makes its objects.
        spawner->m_textSource = c.source;
        spawner->m_objectCount = c.count;
        {
            LogCapture log;
            if (c.count > 0)
            {
                // Both messages come once for each spawned object.
                log.Expect("no engine font", c.count);
                log.Expect("found no font at", c.count);
            }
            m_World->Step(2);
        }
        if (c.count == 0)
        {
            // With nothing to spawn, the pointer to the last counter stays null.
            EXPECT_EQ(nullptr, spawner->m_lastCounter);
            continue;
        }
        ASSERT_NE(nullptr, spawner->m_lastCounter);
        // The spawned object and the counter's separate counting object are both noted, so that
        // TearDown destroys them.
        m_Counters.push_back(spawner->m_lastCounter.Get());
        m_Spawned.push_back(spawner->m_lastCounter->get_gameObject());
        EXPECT_EQ(TextKitRisingCounter::kEngineText, spawner->m_lastCounter->m_textSource);
        GameObject* spawned = spawner->m_lastCounter->get_gameObject();
        OrvexEngine::TextMesh* label = spawned->GetComponent<OrvexEngine::TextMesh>();
        ASSERT_NE(nullptr, label);
        EXPECT_EQ(96, label->get_fontSize());
        EXPECT_EQ(text_kit::kDemoSpawnLabelText, label->get_text()->ToUtf8());
        const Vector3 at = spawned->get_transform()->get_position();
        EXPECT_EQ(0.5f, at.y);
        // The objects are scattered over a square reaching 95 to each side of the origin, at the
        // fixed height 0.5.
        EXPECT_LE(std::abs(at.x), 95.0f);
        EXPECT_LE(std::abs(at.z), 95.0f);
        EXPECT_NE(nullptr, spawner->m_lastCounter->m_engineTextMesh);
    }
}
} // namespace
