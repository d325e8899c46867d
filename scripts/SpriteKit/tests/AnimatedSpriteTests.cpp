// The animated-sprite wrapper over its animator, the pixel-perfect helper's
// slope and offset, and the attach points that follow a sprite's entries.

#include "Platform/Zembla/ClassBuilder.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/Camera.h"
#include "scripts/SpriteKit/AnimatedSprite.h"
#include "scripts/SpriteKit/PixelPerfectHelper.h"
#include "scripts/SpriteKit/SpriteAttachPoint.h"
#include "scripts/SpriteKit/tests/SpriteAnimationFixture.h"

#include <cmath>

namespace
{
using OrvexEngine::GameObject;
using OrvexEngine::Transform;
using OrvexEngine::Vector3;
using sprite_kit::zorpAnimatedSprite;
using sprite_kit::zorpAnimatorState;
using sprite_kit::zorpAttachPointEntry;
using sprite_kit::zorpClip;
using sprite_kit::zorpClipWrap;
using sprite_kit::zorpPixelPerfectHelper;
using sprite_kit::zorpSpriteAnimation;
using sprite_kit::zorpSpriteAnimator;
using sprite_kit::zorpSpriteAttachPoint;
using sprite_kit_test::ArrayOf;
using sprite_kit_test::QuadSprite;
using zembla::Ref;
using zembla::String;

// Writes what the animated sprite's handlers receive.
class WrapperProbe final : public zembla::Object
{
    ZEMBLA_CLASS(WrapperProbe, zembla::Object)
public:
    // Leaves one record per completion with the clip's index in the library, for example "done1"
    // for the second clip.
    void OnCompleted(Ref<zorpAnimatedSprite>, int32_t clipIndex)
    {
        sprite_kit_test::AnimationRecord().push_back("done" + std::to_string(clipIndex));
    }
    // Records the frame's position in the clip and the sprite it shows as two numbers, so "e1/1"
    // is frame 1 showing sprite 1. A mix-up of the two would be visible where they differ.
    void OnFrame(Ref<zorpAnimatedSprite>, Ref<zorpClip>, Ref<sprite_kit::zorpClipFrame> frame, int32_t index)
    {
        sprite_kit_test::AnimationRecord().push_back("e" + std::to_string(index) + "/" +
                                                     std::to_string(frame->frameSpriteIndex));
    }
};

// The tests look these methods up with FindMethod by the names given here and by parameter count,
// two for OnCompleted and four for OnFrame. Changing a name or signature means changing the
// lookups too.
void ZemblaDescribe(zembla::ClassBuilder<WrapperProbe>& c)
{
    c.Name("SpriteKitTests", "WrapperProbe").Image("AppScripts");
    c.Method<&WrapperProbe::OnCompleted>("OnCompleted", zembla::kMethodAttrPublic);
    c.Method<&WrapperProbe::OnFrame>("OnFrame", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(WrapperProbe);

class AnimatedSpriteTest : public sprite_kit_test::SpriteAnimationTest
{
protected:
    Ref<zorpAnimatedSprite> NewAnimatedSprite(zorpSpriteAnimation* library)
    {
        return zorpAnimatedSprite::AddAnimatedSprite(m_World->NewObject("Animated"), library, 0);
    }
};

TEST_F(AnimatedSpriteTest, AllPausedIsTheAnimatorsSharedStateWord)
{
    zorpAnimatedSprite::set_AllPaused(true);
    EXPECT_TRUE(zorpAnimatedSprite::get_AllPaused());
    EXPECT_TRUE(zorpSpriteAnimator::get_AllPaused());
    // The value 3 sets two bits at once. If set_AllPaused(false) cleared just one, the other would
    // remain and the comparison with Idle would fail.
    zorpSpriteAnimator::sharedState = static_cast<zorpAnimatorState>(3);
    zorpAnimatedSprite::set_AllPaused(false);
    EXPECT_EQ(zorpSpriteAnimator::sharedState, zorpAnimatorState::Idle) << "false clears every bit";
    EXPECT_EQ(zorpAnimatedSprite::get_DefaultFps(), 0.0f);
}

TEST_F(AnimatedSpriteTest, TheSpriteForwardsToAnAnimatorItAddsWithItsSettings)
{
    zorpSpriteAnimation* library = NewLibrary(
        {NewClip("idle", 2, zorpClipWrap::Repeat), NewClip("walk", 5, zorpClipWrap::Repeat, 12.0f)});
    GameObject* object = m_World->NewObject("Settings");
    auto* sprite = object->AddComponent<zorpAnimatedSprite>();
    EXPECT_NE(sprite->spriteMesh, nullptr) << "woken as a regular sprite";
    sprite->SelectSprite(Atlas(), 0);
    // The animator was made when the sprite was enabled; one found later is
    // used as it is.
    Ref<zorpSpriteAnimator> animator = sprite->get_AnimatorComponent();
    ASSERT_NE(animator, nullptr);
    // A count of one shows that the getter returned the animator already on the object instead of
    // adding a second.
    EXPECT_EQ(object->GetComponents<zorpSpriteAnimator>()->Length(), 1);
    sprite->set_Library(library);
    sprite->set_DefaultClipIndex(1);
    EXPECT_EQ(animator->clipLibrary.Get(), library);
    // Starting at frame 3 puts the position at 3.001, slightly past the frame's start, so cutting
    // off the fraction gives 3. At 12 frames per second the time is 3.001 / 12, about 0.2501
    // seconds.
    sprite->PlayStartingAt(3);
    EXPECT_EQ(sprite->get_CurrentClip()->clipName->ToUtf8(), "walk");
    EXPECT_NEAR(sprite->get_ClipTimeSeconds(), 3.001f / 12.0f, 1e-6f);
    EXPECT_NEAR(animator->clipPosition, 3.001f, 1e-4f);
    EXPECT_EQ(sprite->get_SpriteIndex(), 3);
    EXPECT_TRUE(sprite->get_IsPlaying());
    sprite->set_Paused(true);
    // A full second would advance this clip by twelve frames, so an unchanged position shows that
    // the pause holds.
    sprite->UpdateAnimation(1.0f);
    EXPECT_NEAR(animator->clipPosition, 3.001f, 1e-4f);
    sprite->Resume();
    // One twelfth of a second is one frame: 3.001 becomes 4.001, which shows sprite 4, the last of
    // the five frames.
    sprite->UpdateAnimation(1.0f / 12.0f);
    EXPECT_EQ(sprite->get_SpriteIndex(), 4);
    sprite->StopAndResetFrame();
    EXPECT_EQ(sprite->get_SpriteIndex(), 0);
    EXPECT_FALSE(sprite->get_IsPlaying());

    // A sprite whose object has no animator hands its settings to the one it adds.
    GameObject* fresh = m_World->NewObject("Fresh");
    // The object is made inactive before the component is added, so the sprite is not enabled and
    // adds no animator yet. That leaves time to fill in its settings first.
    fresh->SetActive(false);
    auto* second = fresh->AddComponent<zorpAnimatedSprite>();
    // The settings are written to the fields, not through the setters. Only the hand-over when
    // get_AnimatorComponent adds the animator can therefore bring them across.
    second->clipLibrary = library;
    second->defaultClipIndex = 1;
    second->autoPlay = true;
    Ref<zorpSpriteAnimator> added = second->get_AnimatorComponent();
    EXPECT_EQ(added->clipLibrary.Get(), library);
    EXPECT_EQ(added->startClipIndex, 1);
    EXPECT_TRUE(added->autoPlay);
}

TEST_F(AnimatedSpriteTest, ThePlayFormsAndTheMissingClipError)
{
    zorpSpriteAnimation* library = NewLibrary(
        {NewClip("idle", 2, zorpClipWrap::Repeat, 1.0f), NewClip("walk", 4, zorpClipWrap::Repeat, 1.0f)});
    Ref<zorpAnimatedSprite> sprite = NewAnimatedSprite(library);
    // At one frame per second a start time of 2 seconds is frame 2.
    sprite->Play(String::FromUtf8("walk"), 2.0f);
    EXPECT_EQ(sprite->get_SpriteIndex(), 2);
    sprite->Play();
    EXPECT_EQ(sprite->get_CurrentClip()->clipName->ToUtf8(), "idle") << "the default clip";
    {
        LogCapture log;
        log.Expect("sprint", 1);
        sprite->Play(String::FromUtf8("sprint"), 1.0f);
    }
    // A name that is not in the library logs its error and leaves the current clip in place.
    EXPECT_EQ(sprite->get_CurrentClip()->clipName->ToUtf8(), "idle");
    // The third argument overrides the clip's own rate of 1, which is why get_ClipFps gives 2
    // afterwards.
    sprite->Play(sprite->GetClipByName(String::FromUtf8("walk")), 0.0f, 2.0f);
    EXPECT_EQ(sprite->get_ClipFps(), 2.0f);
    EXPECT_TRUE(sprite->IsPlaying(sprite->GetClipByName(String::FromUtf8("walk"))));
    // The frame number wraps around the clip's length: 5 in a clip of four frames becomes frame 1.
    sprite->SetFrame(5);
    EXPECT_EQ(sprite->get_SpriteIndex(), 1);
    EXPECT_EQ(sprite->GetClipIdByName(String::FromUtf8("walk")), 1);
}

TEST_F(AnimatedSpriteTest, AddAnimatedSpriteShowsTheClipsFirstFrame)
{
    Ref<zorpClip> clip = NewClip("walk", 3, zorpClipWrap::Repeat);
    // The first frame is given sprite 2 so that frame number and sprite number differ. A result of
    // 2 then shows that the frame's sprite was used, not the frame's index.
    clip->FrameAt(0)->frameSpriteIndex = 2;
    zorpSpriteAnimation* library = NewLibrary({NewClip("idle", 2, zorpClipWrap::Repeat), clip});
    Ref<zorpAnimatedSprite> sprite =
        zorpAnimatedSprite::AddAnimatedSprite(m_World->NewObject("Added"), library, 1);
    EXPECT_EQ(sprite->get_SpriteIndex(), 2);
    EXPECT_EQ(sprite->clipLibrary.Get(), library);
    EXPECT_EQ(sprite->get_Library().Get(), library);
}

TEST_F(AnimatedSpriteTest, TheHandlersGetTheClipIndexAndTheFrameWhileEnabled)
{
    Ref<zorpClip> once = NewClip("once", 2, zorpClipWrap::PlayOnce, 1.0f);
    zorpSpriteAnimation* library = NewLibrary({NewClip("idle", 2, zorpClipWrap::Repeat), once});
    Ref<zorpAnimatedSprite> sprite = NewAnimatedSprite(library);
    Ref<WrapperProbe> probe = zembla::New<WrapperProbe>();
    zembla::Class* klass = zembla::ClassOf<WrapperProbe>();
    sprite->completionHandler = zembla::NewDelegate<sprite_kit::zorpAnimatedSpriteCompletedHandler>(
        probe, zembla::FindMethod(klass, "OnCompleted", 2, 1));
    sprite->frameEventHandler = zembla::NewDelegate<sprite_kit::zorpAnimatedSpriteFrameEventHandler>(
        probe, zembla::FindMethod(klass, "OnFrame", 4, 1));
    sprite->Play(once, 0.0f);
    // Two seconds at one frame per second carry the two-frame clip to its end, so both frame
    // events come before the completion. The 1 in "done1" is the clip's place in the library.
    sprite->UpdateAnimation(2.0f);
    EXPECT_EQ(sprite_kit_test::AnimationRecord(), (std::vector<std::string>{"e0/0", "e1/1", "done1"}));

    sprite->set_enabled(false);
    // Disabling the sprite takes its callbacks off the animator, so a disabled sprite gets no
    // events. Enabling it puts them back, as the fourth record below shows.
    EXPECT_EQ(sprite->get_AnimatorComponent()->Completed, nullptr);
    EXPECT_EQ(sprite->get_AnimatorComponent()->FrameEvent, nullptr);
    sprite->set_enabled(true);
    sprite->completionHandler = nullptr;
    // This clip is not part of the library and the sprite has no completion handler now. Its end
    // must pass quietly and add no record; the frame event brings the count from three to four.
    sprite->Play(NewClip("elsewhere", 1, zorpClipWrap::PlayOnce, 1.0f), 0.0f);
    sprite->UpdateAnimation(1.0f);
    EXPECT_EQ(sprite_kit_test::AnimationRecord().size(), 4u) << "only the frame event";
}

TEST_F(AnimatedSpriteTest, ClipLookUpsWithoutALiveLibrary)
{
    zorpSpriteAnimation* library = NewLibrary({NewClip("idle", 2, zorpClipWrap::Repeat)});
    Ref<zorpAnimatedSprite> sprite = NewAnimatedSprite(library);
    EXPECT_EQ(sprite->GetClipIdByName(String::FromUtf8("idle")), 0);
    // The sprite keeps its reference to the destroyed library. The lookups have to treat that as
    // no library and give -1 and null instead of reading its clips.
    OrvexEngine::Object::DestroyImmediate(library);
    EXPECT_EQ(sprite->GetClipIdByName(String::FromUtf8("idle")), -1);
    EXPECT_EQ(sprite->GetClipByName(String::FromUtf8("idle")), nullptr);
}

class PixelPerfectTest : public sprite_kit_test::SpriteKindTest
{
protected:
    void TearDown() override
    {
        // The instance is static and would outlast the test's world. It is cleared before the base
        // class tears down, so the next test does not start with a helper from this one.
        zorpPixelPerfectHelper::instance = nullptr;
        SpriteKindTest::TearDown();
    }
};

TEST_F(PixelPerfectTest, AnOrthographicCameraGivesAConstantScale)
{
    GameObject* object = m_World->NewObject("View");
    OrvexEngine::Camera* camera = object->AddComponent<OrvexEngine::Camera>();
    camera->set_orthographic(true);
    camera->set_orthographicSize(5.0f);
    auto* helper = m_World->AddScript<zorpPixelPerfectHelper>(object);
    EXPECT_EQ(helper->referenceHeight, 640);
    EXPECT_EQ(helper->targetHeight, 640.0f);
    // Changed before the first step, because the helper computes its scale during that step. The
    // expected offset agrees with 5 * 640 / 320 = 10: halving the target height doubles the scale.
    helper->targetHeight = 320.0f;
    m_World->Step(1);
    EXPECT_EQ(zorpPixelPerfectHelper::instance.Get(), helper);
    EXPECT_NEAR(helper->scaleOffset, 10.0f, 1e-5f);
    // With an orthographic camera the size on screen does not depend on depth, so the slope is
    // zero and the offset alone is the scale.
    EXPECT_EQ(helper->scaleSlope, 0.0f);
    EXPECT_TRUE(helper->get_CameraIsOrthographic());
}

TEST_F(PixelPerfectTest, APerspectiveCameraGivesASlopeThroughItsDepth)
{
    GameObject* object = m_World->NewObject("View");
    OrvexEngine::Camera* camera = object->AddComponent<OrvexEngine::Camera>();
    camera->set_orthographic(false);
    camera->set_fieldOfView(60.0f);
    object->get_transform()->set_position(Vector3(0, 0, -4));
    auto* helper = m_World->AddScript<zorpPixelPerfectHelper>(object);
    helper->referenceOrthoSize = 2.0f;
    EXPECT_EQ(zorpPixelPerfectHelper::get_Instance().Get(), helper) << "found in the scene and set up";
    // Half of the 60 degree field of view is 30 degrees, whose tangent is about 0.57735; dividing
    // by the reference size of 2 gives about 0.28868.
    const float slope = std::tan(60.0f * 0.017453292f * 0.5f) / 2.0f;
    EXPECT_NEAR(helper->scaleSlope, slope, 1e-6f);
    // The camera stands at z = -4, so slope * z + offset is zero at the camera and grows with
    // distance. At z = 0 it is 4 * 0.28868, about 1.1547.
    EXPECT_NEAR(helper->scaleOffset, slope * 4.0f, 1e-5f);
    // A depth of -3 is expected to count as a distance of 3, so the scale is tan(30 degrees) * 3,
    // about 1.732. The constant 0.5235988 is 30 degrees in radians.
    EXPECT_NEAR(zorpPixelPerfectHelper::PerspectiveScale(60.0f, -3.0f), std::tan(0.5235988f) * 3.0f, 1e-5f);
    OrvexEngine::Object::DestroyImmediate(object);
    // The static still refers to the destroyed helper. The getter must see that it is gone, search
    // again and, finding none in the scene, return null.
    EXPECT_EQ(zorpPixelPerfectHelper::get_Instance(), nullptr);
}

class AttachPointTest : public sprite_kit_test::SpriteKindTest
{
protected:
    void SetUp() override
    {
        SpriteKindTest::SetUp();
        // pointUsed is static and shared by the attach-point components. Saving the reference here
        // and putting it back in TearDown keeps an array installed by one test from reaching the
        // next.
        m_Marks = zorpSpriteAttachPoint::pointUsed;
    }
    void TearDown() override
    {
        zorpSpriteAttachPoint::pointUsed = m_Marks;
        SpriteKindTest::TearDown();
    }

    static Ref<zorpAttachPointEntry> Point(const char* name, Vector3 offset, float angle)
    {
        Ref<zorpAttachPointEntry> point = zembla::New<zorpAttachPointEntry>();
        point->pointName = String::FromUtf8(name);
        point->offset = offset;
        point->angleDegrees = angle;
        return point;
    }
    // Entry 0 has hand and head, entry 1 hand only, entry 2 three other names.
    sprite_kit::zorpSpriteCollectionData* Atlas()
    {
        // The collection is made once per test, so two followers in the same test share the same
        // entries.
        if (m_Atlas != nullptr)
            return m_Atlas;
        Ref<sprite_kit::zorpSpriteEntry> both = QuadSprite("both");
        both->attachPointEntries = ArrayOf<Ref<zorpAttachPointEntry>>(
            {Point("hand", Vector3(1, 2, 0), 30.0f), Point("head", Vector3(0, 3, 0), -10.0f)});
        Ref<sprite_kit::zorpSpriteEntry> hand = QuadSprite("hand");
        hand->attachPointEntries =
            ArrayOf<Ref<zorpAttachPointEntry>>({Point("hand", Vector3(2, 0, 0), 0.0f)});
        Ref<sprite_kit::zorpSpriteEntry> three = QuadSprite("three");
        three->attachPointEntries = ArrayOf<Ref<zorpAttachPointEntry>>(
            {Point("a", Vector3(), 0.0f), Point("b", Vector3(), 0.0f), Point("c", Vector3(), 0.0f)});
        m_Atlas = NewCollection({both, hand, three});
        return m_Atlas;
    }
    // A sprite with the component, started.
    zorpSpriteAttachPoint* NewFollower(Ref<sprite_kit::zorpSprite>& sprite, bool disableUnused = false)
    {
        GameObject* object = m_World->NewObject("Character");
        sprite = sprite_kit::zorpSprite::AddSprite<sprite_kit::zorpSprite>(object, Atlas(), 0);
        auto* points = m_World->AddScript<zorpSpriteAttachPoint>(object);
        points->disableUnusedPoints = disableUnused;
        m_World->Step(1);
        return points;
    }
    static std::string NameAt(Transform* parent, int32_t index)
    {
        return parent->GetChild(index)->get_gameObject()->get_name()->ToUtf8();
    }
    static void ExpectNear(Vector3 actual, Vector3 expected, const char* what)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
        EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
        EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
    }
    // The z angle in -180 to 180.
    static float TurnOf(Transform* transform)
    {
        float z = transform->get_localEulerAngles().z;
        return z > 180.0f ? z - 360.0f : z;
    }

    sprite_kit::zorpSpriteCollectionData* m_Atlas = nullptr;
    sprite_kit::ArrayRef<bool> m_Marks;
};

TEST_F(AttachPointTest, EachPointNameGetsAChildInEntryOrder)
{
    Ref<sprite_kit::zorpSprite> sprite;
    zorpSpriteAttachPoint* points = NewFollower(sprite);
    Transform* parent = points->get_transform();
    // An assertion rather than an expectation, since the lines below access both children by
    // index.
    ASSERT_EQ(parent->get_childCount(), 2);
    EXPECT_EQ(NameAt(parent, 0), "hand");
    EXPECT_EQ(NameAt(parent, 1), "head");
    EXPECT_EQ(points->pointTransforms->get_Count(), 2);
    EXPECT_EQ(points->targetSprite, sprite);
    ExpectNear(parent->GetChild(0)->get_localPosition(), Vector3(1, 2, 0), "hand");
    EXPECT_NEAR(TurnOf(parent->GetChild(0)), 30.0f, 1e-3f);
    EXPECT_NEAR(TurnOf(parent->GetChild(1)), -10.0f, 1e-3f);
}

TEST_F(AttachPointTest, UnusedPointsAreDeactivatedAndReusedByName)
{
    Ref<sprite_kit::zorpSprite> sprite;
    zorpSpriteAttachPoint* points = NewFollower(sprite, true);
    Transform* parent = points->get_transform();
    // Selecting a sprite updates the points at once; no step of the world is needed before the
    // checks.
    sprite->SelectSprite(1);
    ASSERT_EQ(parent->get_childCount(), 2);
    EXPECT_TRUE(parent->GetChild(0)->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(parent->GetChild(1)->get_gameObject()->get_activeSelf());
    ExpectNear(parent->GetChild(0)->get_localPosition(), Vector3(2, 0, 0), "hand follows the new entry");
    sprite->SelectSprite(0);
    EXPECT_EQ(parent->get_childCount(), 2) << "no new object";
    EXPECT_TRUE(parent->GetChild(1)->get_gameObject()->get_activeSelf());

    // Without the switch, points the sprite lacks stay as they are.
    points->disableUnusedPoints = false;
    sprite->SelectSprite(1);
    // Entry 0 had switched "head" on again, so it is active when entry 1, which lacks it, is
    // selected. With the switch off it is left that way.
    EXPECT_TRUE(parent->GetChild(1)->get_gameObject()->get_activeSelf());
}

TEST_F(AttachPointTest, MirroringScalesPositionsAndTurnsAnglesByTheSignProduct)
{
    Ref<sprite_kit::zorpSprite> sprite;
    zorpSpriteAttachPoint* points = NewFollower(sprite);
    Transform* hand = points->get_transform()->GetChild(0);
    sprite->set_SpriteScale(Vector3(-1, 1, 1));
    ExpectNear(hand->get_localPosition(), Vector3(-1, 2, 0), "mirrored in x");
    ExpectNear(hand->get_localScale(), Vector3(-1, 1, 1), "the sprite's scale");
    // The angle is multiplied by the signs of the x and y scale: -1 * 1 turns 30 into -30.
    // Mirroring both axes below gives -1 * -1 = 1, so the angle is 30 again.
    EXPECT_NEAR(TurnOf(hand), -30.0f, 1e-3f);
    sprite->set_SpriteScale(Vector3(-1, -1, 1));
    ExpectNear(hand->get_localPosition(), Vector3(-1, -2, 0), "mirrored in x and y");
    EXPECT_NEAR(TurnOf(hand), 30.0f, 1e-3f);
}

TEST_F(AttachPointTest, NewNamesAfterAListOfTwoAreMarkedPastTheListsLength)
{
    Ref<sprite_kit::zorpSprite> sprite;
    zorpSpriteAttachPoint* points = NewFollower(sprite, true);
    ASSERT_EQ(points->pointTransforms->get_Count(), 2);
    // Marks only as long as the larger of the entry and list counts would
    // end one short for the third new name.
    zorpSpriteAttachPoint::pointUsed = zembla::Array<bool>::New(3);
    // None of the three names matches "hand" or "head", so they are appended at list positions 2,
    // 3 and 4. The last one needs a fifth mark although the shared array starts with three.
    sprite->SelectSprite(2);
    ASSERT_EQ(points->pointTransforms->get_Count(), 5);
    // Positions 0 and 1 belong to the first entry's points, which the new sprite lacks, so they
    // are inactive; the three appended ones are active.
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(points->pointTransforms->get_Item(i)->get_gameObject()->get_activeSelf(), i >= 2) << i;
    EXPECT_GE(zorpSpriteAttachPoint::pointUsed->Length(), 5);
}

TEST_F(AttachPointTest, TwoListTransformsOfOneNameAreBothPlacedAndDestroyedOnesSkipped)
{
    Ref<sprite_kit::zorpSprite> sprite;
    zorpSpriteAttachPoint* points = NewFollower(sprite);
    GameObject* spare = m_World->NewObject("hand", points->get_gameObject());
    GameObject* doomed = m_World->NewObject("head", points->get_gameObject());
    // Added by hand, the list now reads hand, head, hand, head, which the component would not
    // produce itself because it reuses a point by name.
    points->pointTransforms->Add(spare->get_transform());
    points->pointTransforms->Add(doomed->get_transform());
    // Destroying the object leaves its transform in the list. The update has to step over it
    // without touching it or removing it, so the count is still four at the end.
    OrvexEngine::Object::DestroyImmediate(doomed);
    sprite->SelectSprite(1);
    ExpectNear(spare->get_transform()->get_localPosition(), Vector3(2, 0, 0), "the second hand");
    ExpectNear(points->pointTransforms->get_Item(0)->get_localPosition(), Vector3(2, 0, 0), "the first hand");
    EXPECT_EQ(points->pointTransforms->get_Count(), 4);
}
TEST_F(AttachPointTest, AnUpdateWithoutDeactivationLeavesNoMarksForTheNextComponent)
{
    Ref<sprite_kit::zorpSprite> keeping;
    // Its two points use marks 0 and 1 of the shared array. If they were left set, the next
    // component would take its own list position 0 for used.
    NewFollower(keeping); // places its two points and deactivates nothing
    GameObject* object = m_World->NewObject("Other");
    sprite_kit::zorpSprite::AddSprite<sprite_kit::zorpSprite>(object, Atlas(), 1);
    auto* points = m_World->AddScript<zorpSpriteAttachPoint>(object);
    points->disableUnusedPoints = true;
    GameObject* stray = m_World->NewObject("tail", object);
    // Added before the first step, so the stray takes list position 0 and the sprite's "hand" is
    // appended at position 1. Entry 1 has no point called "tail", which makes the stray unused.
    points->pointTransforms->Add(stray->get_transform());
    m_World->Step(1);
    ASSERT_EQ(points->pointTransforms->get_Count(), 2);
    EXPECT_FALSE(stray->get_activeSelf()) << "list position 0 is unused by this sprite";
    EXPECT_TRUE(points->pointTransforms->get_Item(1)->get_gameObject()->get_activeSelf());
}
} // namespace
