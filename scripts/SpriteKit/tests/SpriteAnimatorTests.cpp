// The clip data and the sprite animator on a script world: look-ups, deep
// copies, the wrap modes' frames and events, the play forms, pausing, and the
// runtime's errors for clips without frames.

#include "Platform/Zembla/ClassBuilder.h"
#include "Runtime/Foundation/Math/ScriptRandom.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "scripts/SpriteKit/tests/SpriteAnimationFixture.h"
#include "scripts/SpriteKit/tests/StoredFields.h"

namespace sprite_kit_test
{
// Every probe writes into this one list, so a test with two animators gets their entries
// interleaved in the order they fire. The fixture's SetUp empties it, and tests clear it
// themselves between stages to look at one stage alone.
std::vector<std::string>& AnimationRecord()
{
    static std::vector<std::string> record;
    return record;
}

// The animator and clip arguments are dropped, so an entry tells which frame fired but not whose
// it was.
void AnimationProbe::OnFrame(zembla::Ref<sprite_kit::zorpSpriteAnimator>, zembla::Ref<sprite_kit::zorpClip>,
                             int32_t frame)
{
    AnimationRecord().push_back("e" + std::to_string(frame));
}

// Asks the animator for its state from inside the handler, so the record shows which came first.
// "done" followed by "stopped" means the animator had already stopped when it reported completion;
// "done" alone means it was still playing at that moment.
void AnimationProbe::OnCompleted(zembla::Ref<sprite_kit::zorpSpriteAnimator> animator,
                                 zembla::Ref<sprite_kit::zorpClip>)
{
    AnimationRecord().push_back("done");
    if (!animator->get_Playing())
        AnimationRecord().push_back("stopped");
}

// One new probe serves both delegates, and the local reference to it ends with this function. Both
// handlers of the animator are assigned, so an earlier probe would be replaced rather than joined.
void AnimationProbe::Attach(sprite_kit::zorpSpriteAnimator& animator)
{
    zembla::Ref<AnimationProbe> probe = zembla::New<AnimationProbe>();
    zembla::Class* klass = zembla::ClassOf<AnimationProbe>();
    // Methods are looked up by name and parameter count, here the three parameters of OnFrame.
    // Name and count have to agree with what ZemblaDescribe registers below.
    animator.FrameEvent = zembla::NewDelegate<sprite_kit::zorpAnimatorFrameEventHandler>(
        probe, zembla::FindMethod(klass, "OnFrame", 3, 1));
    animator.Completed = zembla::NewDelegate<sprite_kit::zorpAnimatorCompletedHandler>(
        probe, zembla::FindMethod(klass, "OnCompleted", 2, 1));
}

// Gives the runtime the two method names that Attach looks up. Renaming a handler means changing
// the string both here and there.
void ZemblaDescribe(zembla::ClassBuilder<AnimationProbe>& c)
{
    c.Name("SpriteKitTests", "AnimationProbe").Image("AppScripts");
    c.Method<&AnimationProbe::OnFrame>("OnFrame", zembla::kMethodAttrPublic);
    c.Method<&AnimationProbe::OnCompleted>("OnCompleted", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(AnimationProbe);
} // namespace sprite_kit_test

namespace
{
using OrvexEngine::testing::RaisedException;
using sprite_kit::zorpClip;
using sprite_kit::zorpClipFrame;
using sprite_kit::zorpClipWrap;
using sprite_kit::zorpSpriteAnimation;
using sprite_kit::zorpSpriteAnimator;
using sprite_kit_test::AnimationRecord;
using sprite_kit_test::QuadSprite;
using zembla::Ref;
using zembla::String;
using Record = std::vector<std::string>;

// Adds nothing to the fixture; it gives the tests of clip data and library look-ups a suite name
// of their own, apart from the animator tests.
class ClipTest : public sprite_kit_test::SpriteAnimationTest
{
};

TEST_F(ClipTest, ANamedClipWithoutFramesIsEmptyAndNotHandedOut)
{
    Ref<zorpClip> noFrames = NewClip("idle", 0, zorpClipWrap::Repeat);
    Ref<zorpClip> noName = NewClip("", 2, zorpClipWrap::Repeat);
    Ref<zorpClip> noArray = NewClip("walk", 1, zorpClipWrap::Repeat);
    // NewClip creates a frame array even for zero frames, so the case of no array at all has to be
    // set by hand.
    noArray->clipFrames = nullptr;
    Ref<zorpClip> playable = NewClip("run", 2, zorpClipWrap::Repeat);
    EXPECT_TRUE(noFrames->IsEmpty());
    EXPECT_TRUE(noName->IsEmpty());
    EXPECT_TRUE(noArray->IsEmpty());
    EXPECT_FALSE(playable->IsEmpty());
    // The clip without frames sits at index 0, a position that is in range. ClipAt gives null
    // there just as it does for -1 and 2, so a caller cannot tell an empty clip from a bad index.
    zorpSpriteAnimation* library = NewLibrary({noFrames, playable});
    EXPECT_EQ(library->ClipAt(0), nullptr) << "a valid index of an empty clip";
    EXPECT_EQ(library->ClipAt(1), playable);
    EXPECT_EQ(library->ClipAt(-1), nullptr);
    EXPECT_EQ(library->ClipAt(2), nullptr);
    EXPECT_EQ(library->FindClip(String::FromUtf8("idle")), noFrames) << "found by name even when empty";
    // Unlike ClipAt on the library, FrameAt does not turn a bad index into null: with two frames,
    // index 2 is one past the end and raises.
    EXPECT_EQ(RaisedException([&] { playable->FrameAt(2); }).first, "System.IndexOutOfRangeException");
}

// Two clips share the name "jump" at indices 1 and 2. The name look-up stops at 1, while the
// look-up by clip compares object identity and so can still reach 2.
TEST_F(ClipTest, LookUpsByNameTakeTheFirstAndByClipTheIdenticalOne)
{
    Ref<zorpClip> first = NewClip("jump", 1, zorpClipWrap::Repeat);
    Ref<zorpClip> second = NewClip("jump", 2, zorpClipWrap::Repeat);
    // Has the same name and the same number of frames as the second clip but is a separate object,
    // which is what tells identity from equality below.
    Ref<zorpClip> twin(zembla::New<zorpClip>(second));
    zorpSpriteAnimation* library = NewLibrary({NewClip("idle", 1, zorpClipWrap::Repeat), first, second});
    EXPECT_EQ(library->IndexOfClip(String::FromUtf8("jump")), 1);
    EXPECT_EQ(library->FindClip(String::FromUtf8("jump")), first);
    EXPECT_EQ(library->IndexOfClip(String::FromUtf8("Jump")), -1) << "ordinal comparison";
    EXPECT_EQ(library->IndexOfClip(second), 2);
    EXPECT_EQ(library->IndexOfClip(twin), -1) << "an equal copy is another clip";
}

// Each of the three clips ahead of the playable one has a single defect: no frames, a destroyed
// collection, or sprite index -1. A search that missed one of these checks would return an earlier
// clip and fail the test.
TEST_F(ClipTest, TheFirstPlayableClipSkipsADestroyedCollectionAndSpriteIndexMinusOne)
{
    sprite_kit::zorpSpriteCollectionData* gone = NewCollection({QuadSprite("x")});
    Ref<zorpClip> destroyed = NewClip("destroyed", 1, zorpClipWrap::Repeat);
    destroyed->FrameAt(0)->frameCollection = gone;
    Ref<zorpClip> unset = NewClip("unset", 1, zorpClipWrap::Repeat);
    unset->FrameAt(0)->frameSpriteIndex = -1;
    Ref<zorpClip> playable = NewClip("playable", 1, zorpClipWrap::Repeat);
    zorpSpriteAnimation* library =
        NewLibrary({NewClip("empty", 0, zorpClipWrap::Repeat), destroyed, unset, playable});
    // Destroyed only after the clip refers to it, so the frame holds a reference to a dead object
    // rather than a plain null.
    OrvexEngine::Object::DestroyImmediate(gone);
    EXPECT_EQ(library->FirstPlayableClip(), playable);
    library->clips = zembla::Array<Ref<zorpClip>>::New(0);
    EXPECT_EQ(library->FirstPlayableClip(), nullptr);
}

// The source differs from a fresh clip in name, rate, wrap and loop frame, and has one missing
// frame, so a field left out of the copy or a null frame followed blindly shows up.
TEST_F(ClipTest, ACopiedClipSharesNoFrameObjects)
{
    Ref<zorpClip> source = NewClip("walk", 3, zorpClipWrap::PlayOnce, 12.0f);
    source->loopFromFrame = 1;
    source->FrameAt(1)->eventText = String::FromUtf8("step");
    (*source->clipFrames)[2] = nullptr;
    Ref<zorpClip> copy(zembla::New<zorpClip>(source));
    ASSERT_EQ(copy->FrameCount(), 3);
    EXPECT_NE(copy->FrameAt(0), source->FrameAt(0));
    EXPECT_EQ(copy->FrameAt(2), nullptr) << "a missing frame stays missing";
    EXPECT_EQ(copy->FrameAt(1)->eventText->ToUtf8(), "step");
    EXPECT_EQ(copy->framesPerSecond, 12.0f);
    EXPECT_EQ(copy->loopFromFrame, 1);
    EXPECT_EQ(copy->wrap, zorpClipWrap::PlayOnce);
    // Clearing the event on the copy is the real proof of a deep copy: with shared frame objects
    // the source would lose its "step" text and its firing flag too.
    copy->FrameAt(1)->ClearEvent();
    EXPECT_TRUE(source->FrameAt(1)->firesEvent);
    EXPECT_EQ(source->FrameAt(1)->eventText->ToUtf8(), "step");
    EXPECT_FALSE(copy->FrameAt(1)->firesEvent);
    EXPECT_EQ(copy->FrameAt(1)->eventText->ToUtf8(), "");

    // The copy still holds three frames at this point, so CopyFrom has to drop the old array and
    // not merely skip the copying.
    source->clipFrames = nullptr;
    copy->CopyFrom(source);
    EXPECT_EQ(copy->clipFrames, nullptr) << "no array at all when the source has none";
}

// NewClip makes the source frame fire its event, so the false passed to CopyFrom is what keeps the
// flag and the number 7 away from the target. CopyEventFrom then brings over just that remaining
// part.
TEST_F(ClipTest, FrameCopiesTakeTheEventOnlyWhenAsked)
{
    Ref<zorpClip> clip = NewClip("c", 2, zorpClipWrap::Repeat);
    Ref<zorpClipFrame> source = clip->FrameAt(1);
    source->eventNumber = 7;
    source->eventValue = 0.5f;
    Ref<zorpClipFrame> target = zembla::New<zorpClipFrame>();
    target->CopyFrom(source, false);
    EXPECT_EQ(target->frameSpriteIndex, 1);
    EXPECT_FALSE(target->firesEvent);
    EXPECT_EQ(target->eventNumber, 0);
    target->CopyEventFrom(source);
    EXPECT_TRUE(target->firesEvent);
    EXPECT_EQ(target->eventNumber, 7);
    EXPECT_EQ(target->eventValue, 0.5f);
}

// A copy of a clip with this wrap mode is cut to its first frame: three frames in, one frame out,
// with the source left at three. The cut is logged under the clip's name.
TEST_F(ClipTest, CopyingAFirstFrameOnlyClipKeepsOneFrameAndNamesTheClip)
{
    Ref<zorpClip> source = NewClip("portrait", 3, zorpClipWrap::FirstFrameOnly);
    // Opened before the copy is made, because the message is written while the copy constructor
    // runs.
    LogCapture log;
    log.Expect("portrait", 1);
    Ref<zorpClip> copy(zembla::New<zorpClip>(source));
    EXPECT_EQ(copy->FrameCount(), 1);
    EXPECT_EQ(copy->FrameAt(0)->frameSpriteIndex, 0);
    EXPECT_EQ(source->FrameCount(), 3);
}

// Copies the stored fields of one script onto another and compares. Clips and settings have to
// arrive, while what an animator tracks during play must stay as it is on a fresh one.
TEST_F(ClipTest, StoredLibrariesAndAnimatorsKeepTheirClipsAndSettingsOnly)
{
    Ref<zorpClip> clip = NewClip("walk", 2, zorpClipWrap::RepeatTail, 12.0f);
    clip->loopFromFrame = 1;
    clip->FrameAt(1)->eventText = String::FromUtf8("step");
    clip->FrameAt(1)->eventNumber = 4;
    zorpSpriteAnimation* library = NewLibrary({clip});
    zorpSpriteAnimation* libraryCopy = NewLibrary({});
    sprite_kit_test::CopyStoredFields(library, libraryCopy, zembla::ClassOf<zorpSpriteAnimation>());
    ASSERT_EQ(libraryCopy->clips->Length(), 1);
    Ref<zorpClip> stored = (*libraryCopy->clips)[0];
    EXPECT_EQ(stored->clipName->ToUtf8(), "walk");
    EXPECT_EQ(stored->framesPerSecond, 12.0f);
    EXPECT_EQ(stored->loopFromFrame, 1);
    EXPECT_EQ(stored->wrap, zorpClipWrap::RepeatTail);
    ASSERT_EQ(stored->FrameCount(), 2);
    EXPECT_EQ(stored->FrameAt(1)->frameSpriteIndex, 1);
    // Compares the pointer: the frame refers to the very same collection in the world, not to a
    // copy of it.
    EXPECT_EQ(stored->FrameAt(1)->frameCollection.Get(), Atlas());
    EXPECT_EQ(stored->FrameAt(1)->eventText->ToUtf8(), "step");
    EXPECT_EQ(stored->FrameAt(1)->eventNumber, 4);
    EXPECT_TRUE(stored->FrameAt(1)->firesEvent);

    LogCapture noSprite;
    // Two animators are added below to objects that have no sprite, and each logs the message
    // once, hence the count of 2.
    noSprite.Expect("needs a sprite", 2);
    auto* animator = m_World->AddScript<zorpSpriteAnimator>(m_World->NewObject("Stored"));
    animator->clipLibrary = library;
    // The library holds a single clip, so 3 is out of range. Nothing here plays the start clip,
    // and the number is carried over as it stands.
    animator->startClipIndex = 3;
    animator->autoPlay = true;
    // Set to a value other than the 0 of a fresh animator, so that a play position copied by
    // mistake would be noticed.
    animator->clipPosition = 5.0f;
    auto* animatorCopy = m_World->AddScript<zorpSpriteAnimator>(m_World->NewObject("Copy"));
    sprite_kit_test::CopyStoredFields(animator, animatorCopy, zembla::ClassOf<zorpSpriteAnimator>());
    EXPECT_EQ(animatorCopy->clipLibrary.Get(), library);
    EXPECT_EQ(animatorCopy->startClipIndex, 3);
    EXPECT_TRUE(animatorCopy->autoPlay);
    EXPECT_EQ(animatorCopy->clipPosition, 0.0f) << "play state is not stored";
    EXPECT_EQ(animatorCopy->playRate, -1.0f);
}

class AnimatorTest : public sprite_kit_test::SpriteAnimationTest
{
};

// The sprite entries shown after each step of one frame per second.
std::vector<int32_t> FramesAtPositions(zorpSpriteAnimator& animator, sprite_kit::zorpSprite& sprite,
                                       int32_t last)
{
    // The first entry is what the sprite shows before any advance, so the result has one entry
    // more than there are steps.
    std::vector<int32_t> shown{sprite.get_SpriteIndex()};
    for (int32_t position = 1; position <= last; ++position)
    {
        // One second moves exactly one position only for clips of one frame per second; the
        // callers build their clips with that rate.
        animator.Advance(1.0f);
        shown.push_back(sprite.get_SpriteIndex());
    }
    return shown;
}

// Drives the animator through world steps instead of direct Advance calls. The position keeps
// growing past the clip's length and is not folded back; only the frame taken from it wraps.
TEST_F(AnimatorTest, RepeatAdvancesOncePerFrameAndFiresThePassedEventsInOrder)
{
    // A world whose frames are 0.05 s apart.
    m_World.reset();
    // The atlas is cached on first use, so the world is exchanged before NewAnimator asks for it.
    // Done later, the fixture would hold on to an atlas from the world that is gone.
    m_World = std::make_unique<script_world::ScriptWorld>(0.05);
    zorpSpriteAnimator* animator = NewAnimator();
    m_World->Step(3);
    animator->Play(NewClip("spin", 4, zorpClipWrap::Repeat, 10.0f));
    EXPECT_EQ(AnimationRecord(), Record{"e0"}) << "the frame Play shows fires at once";
    AnimationRecord().clear();
    // Five steps of 0.05 s at 10 frames per second move 5 * 0.05 * 10 = 2.5 positions. That
    // crosses positions 1 and 2, so their two events fire and entry 2 shows.
    m_World->Step(5);
    EXPECT_NEAR(animator->clipPosition, 2.5f, 1e-4f);
    EXPECT_EQ(m_Sprite->get_SpriteIndex(), 2);
    EXPECT_EQ(AnimationRecord(), (Record{"e1", "e2"}));
    AnimationRecord().clear();
    // Four more steps add 2 positions, giving 4.5. In a clip of four frames position 4 is frame 0
    // again, so the events are e3 and then e0.
    m_World->Step(4);
    EXPECT_NEAR(animator->clipPosition, 4.5f, 1e-4f);
    EXPECT_EQ(m_Sprite->get_SpriteIndex(), 0);
    EXPECT_EQ(AnimationRecord(), (Record{"e3", "e0"}));
    EXPECT_EQ(animator->get_CurrentFrame(), 0);
}

TEST_F(AnimatorTest, WrapModesMapPositionsToFrames)
{
    // One wrap mode with the sprite entries expected at positions 0, 1, 2 and so on. The loop
    // frame matters to the repeat tail row; the other rows leave it at 0.
    struct Case
    {
        const char* what;
        zorpClipWrap wrap;
        int32_t frames;
        int32_t loopFrom;
        std::vector<int32_t> shown;
    };
    // Back and forth over 4 frames has a period of 6, as the end frames are not doubled: position
    // 4 shows frame 2 and position 6 shows frame 0. Repeat tail over 5 frames from 2 cycles
    // through three frames: position 5 gives 2 + (5 - 2) % 3 = 2, position 7 gives 4. Play once
    // holds its last frame.
    const Case cases[] = {
        {"back and forth", zorpClipWrap::BackAndForth, 4, 0, {0, 1, 2, 3, 2, 1, 0}},
        {"repeat tail", zorpClipWrap::RepeatTail, 5, 2, {0, 1, 2, 3, 4, 2, 3, 4}},
        {"repeat", zorpClipWrap::Repeat, 3, 0, {0, 1, 2, 0, 1}},
        {"play once", zorpClipWrap::PlayOnce, 3, 0, {0, 1, 2, 2, 2}},
    };
    zorpSpriteAnimator* animator = NewAnimator();
    // All rows share one animator. Each row plays a newly made clip, so Play starts it from
    // position 0 instead of treating it as the clip already playing.
    for (const Case& c : cases)
    {
        Ref<zorpClip> clip = NewClip(c.what, c.frames, c.wrap, 1.0f);
        clip->loopFromFrame = c.loopFrom;
        animator->Play(clip);
        // The expected list includes the entry shown before the first advance, so the number of
        // steps is its size less one.
        EXPECT_EQ(FramesAtPositions(*animator, *m_Sprite, static_cast<int32_t>(c.shown.size()) - 1), c.shown)
            << c.what;
        EXPECT_EQ(animator->get_CurrentFrame(), c.shown.back()) << c.what;
    }
}

// Three frames back and forth give 0, 1, 2, 1, 0. The turning frame 2 must appear once, and the
// way back must fire in falling order.
TEST_F(AnimatorTest, BackAndForthAndRepeatTailFireEachPassedFrameOnce)
{
    zorpSpriteAnimator* animator = NewAnimator();
    animator->Play(NewClip("bounce", 3, zorpClipWrap::BackAndForth, 1.0f));
    // A single advance over two positions has to report both frames it passes, e1 and e2, not just
    // the one it lands on.
    animator->Advance(2.0f);
    animator->Advance(1.0f);
    animator->Advance(1.0f);
    EXPECT_EQ(AnimationRecord(), (Record{"e0", "e1", "e2", "e1", "e0"}));
    AnimationRecord().clear();
    Ref<zorpClip> tail = NewClip("tail", 4, zorpClipWrap::RepeatTail, 1.0f);
    tail->loopFromFrame = 1;
    animator->Play(tail);
    for (int i = 0; i < 5; ++i) // 1, 2, 3, then from the loop frame: 1, 2
        animator->Advance(1.0f);
    EXPECT_EQ(m_Sprite->get_SpriteIndex(), 2);
    EXPECT_EQ(AnimationRecord(), (Record{"e0", "e1", "e2", "e3", "e1", "e2"}));
}

// The second advance goes from position 1 to 3, past the last frame. The event of frame 2 is still
// owed and comes first, then the completion, by which time the animator no longer plays.
TEST_F(AnimatorTest, PlayOnceStopsOnTheLastFrameThenReportsTheOutstandingEventsAndCompletion)
{
    zorpSpriteAnimator* animator = NewAnimator();
    animator->Play(NewClip("once", 3, zorpClipWrap::PlayOnce, 1.0f));
    animator->Advance(1.0f);
    animator->Advance(2.0f);
    EXPECT_EQ(m_Sprite->get_SpriteIndex(), 2);
    EXPECT_FALSE(animator->get_Playing());
    EXPECT_EQ(AnimationRecord(), (Record{"e0", "e1", "e2", "done", "stopped"}));
    EXPECT_EQ(animator->get_CurrentFrame(), 2);
    // After the clip has ended no frame counts as shown, yet get_CurrentFrame still answers 2. The
    // two are not interchangeable once the animator has stopped.
    EXPECT_EQ(animator->shownFrame, -1);
    animator->Advance(1.0f);
    EXPECT_EQ(AnimationRecord().size(), 5u) << "a stopped animator does not advance";

    // Started past its end: the last frame, stopped, no completion.
    AnimationRecord().clear();
    // Five seconds at one frame per second is position 5, beyond the three frames. Play shows
    // frame 2 and fires its event but never reports completion, so a caller waiting for that
    // handler would wait in vain.
    animator->Play(NewClip("late", 3, zorpClipWrap::PlayOnce, 1.0f), 5.0f);
    EXPECT_FALSE(animator->get_Playing());
    EXPECT_EQ(AnimationRecord(), Record{"e2"});
}

// Calling Play again each frame with the same clip must not hold it at its start. Only a start
// time other than zero, or another clip, begins anew.
TEST_F(AnimatorTest, PlayingThePlayingClipFromZeroChangesOnlyTheRate)
{
    zorpSpriteAnimator* animator = NewAnimator();
    Ref<zorpClip> clip = NewClip("run", 4, zorpClipWrap::Repeat, 10.0f);
    animator->Play(clip);
    // 0.15 s at 10 frames per second is position 1.5, which the next Play has to leave alone while
    // it takes the new rate of 20.
    animator->Advance(0.15f);
    animator->Play(clip, 0.0f, 20.0f);
    EXPECT_NEAR(animator->clipPosition, 1.5f, 1e-5f);
    EXPECT_EQ(animator->get_PlayRate(), 20.0f);
    EXPECT_EQ(m_Sprite->get_SpriteIndex(), 1);
    animator->set_PlayRate(-1.0f);
    EXPECT_EQ(animator->get_PlayRate(), 10.0f) << "no positive rate: the clip's";
    // The start time is in seconds and turns into 0.2 * 10 = 2 positions. Reading the time back
    // divides by the same rate.
    animator->Play(clip, 0.2f);
    EXPECT_NEAR(animator->clipPosition, 2.0f, 1e-5f) << "a start time restarts";
    EXPECT_NEAR(animator->get_ClipTimeSeconds(), 0.2f, 1e-6f);
}

TEST_F(AnimatorTest, PlayStartingAtStartsJustInsideTheFrame)
{
    zorpSpriteAnimator* animator = NewAnimator();
    Ref<zorpClip> clip = NewClip("walk", 5, zorpClipWrap::Repeat, 8.0f);
    // The small addition to the frame number matters because the position is cut down to a whole
    // frame: a rounding error that left it just below 3 would show frame 2.
    animator->PlayStartingAt(clip, 3);
    EXPECT_NEAR(animator->clipPosition, 3.001f, 1e-4f);
    EXPECT_EQ(animator->shownFrame, 3);
    EXPECT_EQ(m_Sprite->get_SpriteIndex(), 3);
    EXPECT_TRUE(animator->IsPlaying(clip));
    EXPECT_TRUE(animator->IsPlaying(String::FromUtf8("walk")));
    EXPECT_FALSE(animator->IsPlaying(String::FromUtf8("run")));
}

// The pause of all animators and the pause of one are separate. The first animator has only the
// shared pause and the second has both, so lifting the shared one frees the first and leaves the
// second at position 0.
TEST_F(AnimatorTest, AllPausedStopsEveryAdvanceAndKeepsEachOwnPause)
{
    zorpSpriteAnimator* first = NewAnimator("First");
    zorpSpriteAnimator* second = NewAnimator("Second");
    first->Play(NewClip("a", 4, zorpClipWrap::Repeat, 1.0f));
    second->Play(NewClip("b", 4, zorpClipWrap::Repeat, 1.0f));
    second->Pause();
    zorpSpriteAnimator::set_AllPaused(true);
    // Time passed in while paused is dropped, not saved up: after the pause is lifted, one second
    // brings the first animator to position 1, not 2.
    first->Advance(1.0f);
    second->Advance(1.0f);
    EXPECT_EQ(first->clipPosition, 0.0f);
    EXPECT_EQ(second->clipPosition, 0.0f);
    EXPECT_FALSE(first->get_Paused());
    EXPECT_TRUE(second->get_Paused());
    EXPECT_TRUE(first->get_Playing()) << "paused animators keep their Playing bit";
    zorpSpriteAnimator::set_AllPaused(false);
    first->Advance(1.0f);
    second->Advance(1.0f);
    EXPECT_EQ(first->clipPosition, 1.0f);
    EXPECT_EQ(second->clipPosition, 0.0f);
    second->Resume();
    second->Advance(1.0f);
    EXPECT_EQ(second->clipPosition, 1.0f) << "resumed from the same position";
}

// Play records the clip and sets the playing state before it reads a frame, so the exception
// leaves the empty clip active and Playing set. The earlier pause survives as well, since Play
// does not lift it.
TEST_F(AnimatorTest, AClipWithoutFramesRaisesTheIndexErrorAndKeepsTheFlags)
{
    zorpSpriteAnimator* animator = NewAnimator();
    animator->Pause();
    Ref<zorpClip> empty = NewClip("empty", 0, zorpClipWrap::Repeat);
    EXPECT_EQ(RaisedException([&] { animator->Play(empty); }).first, "System.IndexOutOfRangeException");
    EXPECT_TRUE(animator->get_Playing());
    EXPECT_TRUE(animator->get_Paused());
    EXPECT_EQ(animator->get_ActiveClip(), empty);
    Ref<zorpClip> noArray = NewClip("none", 0, zorpClipWrap::Repeat);
    noArray->clipFrames = nullptr;
    // An empty array fails on the index, a missing array on the null reference, so the two kinds
    // of bad clip raise different errors.
    EXPECT_EQ(RaisedException([&] { animator->Play(noArray); }).first, "System.NullReferenceException");
    EXPECT_EQ(m_Sprite->get_SpriteIndex(), 0);
}

TEST_F(AnimatorTest, SetFrameShowsTheFrameAndFiresItsEventAlone)
{
    zorpSpriteAnimator* animator = NewAnimator();
    animator->startClipIndex = 1;
    animator->clipLibrary =
        NewLibrary({NewClip("idle", 2, zorpClipWrap::Repeat), NewClip("walk", 4, zorpClipWrap::Repeat)});
    // The frame number wraps by the clip's length: 6 % 4 = 2. Only e2 fires, not the frames
    // leading up to it, and the play position is left at 0.
    animator->SetFrame(6);
    EXPECT_EQ(animator->get_ActiveClip()->clipName->ToUtf8(), "walk") << "the start clip when none is active";
    EXPECT_EQ(m_Sprite->get_SpriteIndex(), 2);
    EXPECT_EQ(AnimationRecord(), Record{"e2"});
    EXPECT_EQ(animator->clipPosition, 0.0f);
    // The frame already shown is not shown again.
    m_Sprite->SelectSprite(4);
    // The sprite was switched to entry 4 without the animator knowing. As its shown frame is
    // already 2, SetFrame does not touch the sprite, and entry 4 staying visible proves it.
    animator->SetFrame(2, false);
    EXPECT_EQ(m_Sprite->get_SpriteIndex(), 4);
    EXPECT_EQ(AnimationRecord().size(), 1u);
    animator->StopAndShowFirstFrame();
    EXPECT_EQ(m_Sprite->get_SpriteIndex(), 0);
    EXPECT_EQ(animator->shownFrame, 2) << "the first frame is shown without becoming the shown frame";
}

// SetFrame changes the shown frame but not the play position, so the next advance finds the two in
// disagreement even though it crosses no whole position.
TEST_F(AnimatorTest, AnAdvanceWithinTheSameWholePositionShowsItsFrameAgainAfterSetFrame)
{
    zorpSpriteAnimator* animator = NewAnimator();
    animator->Play(NewClip("run", 4, zorpClipWrap::Repeat, 1.0f));
    animator->Advance(0.25f);
    // The position is now 0.5, still frame 0, so the event of that frame is not fired a second
    // time.
    animator->Advance(0.25f);
    EXPECT_EQ(AnimationRecord(), Record{"e0"});
    animator->SetFrame(2, false);
    EXPECT_EQ(m_Sprite->get_SpriteIndex(), 2);
    // The position becomes 0.75, which is frame 0, while frame 2 is the one shown. The events run
    // forward from the shown frame to the new one, through 3 and around to 0, hence e3 and e0.
    animator->Advance(0.25f);
    EXPECT_EQ(m_Sprite->get_SpriteIndex(), 0) << "position 0.75 maps to frame 0";
    EXPECT_EQ(AnimationRecord(), (Record{"e0", "e3", "e0"}));
    animator->Advance(0.5f);
    EXPECT_EQ(m_Sprite->get_SpriteIndex(), 1);
}

TEST_F(AnimatorTest, MissingLibrariesAndClipsAreLoggedAndFinishThePreviousClip)
{
    zorpSpriteAnimator* animator = NewAnimator();
    Ref<zorpClip> clip = NewClip("run", 2, zorpClipWrap::Repeat);
    animator->Play(clip);
    AnimationRecord().clear();
    {
        LogCapture log;
        log.Expect("no clip library", 1);
        log.Expect("asked to play no clip", 1);
        // With no library the name resolves to no clip, and playing no clip logs a second message.
        // It also ends the clip in progress, whose completion arrives while Playing is still set,
        // so the record has "done" without "stopped".
        animator->Play(String::FromUtf8("jump"));
    }
    EXPECT_EQ(AnimationRecord(), Record{"done"}) << "completed before it stops";
    EXPECT_FALSE(animator->get_Playing());
    animator->clipLibrary = NewLibrary({clip});
    {
        LogCapture log;
        log.Expect("jump", 1);
        // The library exists now but has no such clip. This form logs the name and returns without
        // playing; the animator was stopped before, so no further completion appears.
        animator->Play(String::FromUtf8("jump"), 0.5f);
    }
    EXPECT_FALSE(animator->get_Playing()) << "by name and time: nothing is played";
    EXPECT_EQ(AnimationRecord().size(), 1u);
    // 0.15 s at the clip's 10 frames per second is position 1.5, so frame 1 shows.
    animator->Play(String::FromUtf8("run"), 0.15f);
    EXPECT_EQ(m_Sprite->get_SpriteIndex(), 1);
    EXPECT_EQ(animator->IndexOfClip(String::FromUtf8("run")), 0);
}

// Uses a fixed seed so that the drawn frame can be compared between runs, without relying on which
// frame it is. Events are off because the record plays no part here.
TEST_F(AnimatorTest, RandomWrapsStartAtADrawnFrame)
{
    zorpSpriteAnimator* animator = NewAnimator();
    // The scripts' one random state, put back afterwards.
    const Rand saved = GetScriptRandomState();
    // The same seed is set again further down. The clip played in between draws a number too, so
    // without that second seeding the last draw would come from a later place in the sequence.
    GetScriptRandomState().SetSeed(7);
    animator->Play(NewClip("still", 5, zorpClipWrap::RandomStill, 1.0f, false));
    const int32_t still = m_Sprite->get_SpriteIndex();
    EXPECT_FALSE(animator->get_Playing());
    EXPECT_EQ(animator->shownFrame, -1);
    EXPECT_EQ(animator->clipPosition, static_cast<float>(still));
    animator->Play(NewClip("start", 5, zorpClipWrap::RandomStartRepeat, 1.0f, false));
    const int32_t start = m_Sprite->get_SpriteIndex();
    EXPECT_TRUE(animator->get_Playing());
    animator->Advance(1.0f);
    // The remainder covers a draw of the last frame: from 4 one step leads to 0.
    EXPECT_EQ(m_Sprite->get_SpriteIndex(), (start + 1) % 5);
    GetScriptRandomState().SetSeed(7);
    animator->Play(NewClip("again", 5, zorpClipWrap::RandomStill, 1.0f, false));
    EXPECT_EQ(m_Sprite->get_SpriteIndex(), still) << "the managed random state decides";
    // EXPECT failures do not leave the test, so the saved state is put back even when a check
    // above has failed.
    GetScriptRandomState() = saved;
}

TEST_F(AnimatorTest, AnAnimatorWithoutASpriteDisablesItselfAndAutoPlayStartsTheStartClip)
{
    OrvexEngine::GameObject* bare = m_World->NewObject("Bare");
    zorpSpriteAnimator* lonely = nullptr;
    {
        LogCapture log;
        log.Expect("needs a sprite", 1);
        // The message and the disabling happen while the script is being added, so the capture
        // must already be open.
        lonely = m_World->AddScript<zorpSpriteAnimator>(bare);
    }
    EXPECT_FALSE(lonely->get_enabled());

    OrvexEngine::GameObject* object = m_World->NewObject("Auto");
    // Starts on entry 4, so that the change to 0 below can only come from adding the animator.
    Ref<sprite_kit::zorpSprite> sprite =
        sprite_kit::zorpSprite::AddSprite<sprite_kit::zorpSprite>(object, Atlas(), 4);
    zorpSpriteAnimation* library = NewLibrary({NewClip("idle", 3, zorpClipWrap::Repeat, 1.0f)});
    Ref<zorpSpriteAnimator> added = zorpSpriteAnimator::AddAnimator(object, library, 0);
    EXPECT_EQ(sprite->get_SpriteIndex(), 0) << "frame 0 shown when added";
    // Set after adding and before the first world step, which is where the start clip then begins
    // to play.
    added->autoPlay = true;
    m_World->Step(1);
    EXPECT_TRUE(added->get_Playing());
}
} // namespace
