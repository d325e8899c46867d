/*
 * Polls the touches once a frame and turns a sideways drag in the low part of the screen into
 * movement of the page carousel. Start waits, makes the slot arrays and only then starts
 * TouchLoop, which passes each touch to LookAtTouch. From there a swipe goes through BeginTouch,
 * TrackDrag and EndTouch, which lets the carousel settle. One touch at a time is followed: its
 * index stands in slot 0 of activeTouch, while touchClaimed marks touches that have already
 * started a swipe and locked makes the tracker ignore movement.
 */
#include "scripts/sky/SwipeTracker.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/Time.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/sky/CameraRig.h"
#include "scripts/sky/PageCarousel.h"
#include "scripts/sky/SceneController.h"

namespace app_scripts
{
using OrvexEngine::Touch;
using OrvexEngine::TouchPhase;
using OrvexEngine::Vector2;
using zembla::IEnumerator;
using zembla::Ref;

namespace
{
constexpr float kStartDelaySeconds = 2.0f;
// Touches below this fraction of the screen height may start a swipe; above
// it they lock the tracker.
constexpr float kSwipeZone = 0.25f;
// The page whose list view a swipe closes.
constexpr int32_t kListPage = 2;

// A cancelled touch counts as finished too; otherwise a touch taken away by the system would leave
// its swipe open.
bool Finished(TouchPhase phase)
{
    return phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
}
} // namespace

Ref<SwipeTracker> SwipeTracker::instance;

void SwipeTracker::Ctor()
{
    // Multiplied together in DragVector: 50 units of touch movement become a drag of 1.
    dragScale = 0.02f;
    dragGain = 1.0f;
    running = true;
}

void SwipeTracker::Awake()
{
    // The last tracker to wake takes the place of any earlier one.
    instance = this;
}

Ref<IEnumerator> SwipeTracker::Start()
{
    co_yield zembla::New<OrvexEngine::WaitForSeconds>(kStartDelaySeconds);
    // Both arrays must exist before TouchLoop starts, as its first pass may already index them.
    activeTouch = zembla::Array<int32_t>::New(kTouchSlots);
    touchClaimed = zembla::Array<int32_t>::New(kTouchSlots);
    StartCoroutine(TouchLoop());
}

Ref<IEnumerator> SwipeTracker::TouchLoop()
{
    touchCamera->set_enabled(true);
    running = true;
    while (running)
    {
        touchCount = OrvexEngine::Input::get_touchCount();
        // Suspending counts as having no touches, so a swipe under way is ended and settled by the
        // reset below.
        if (touchCount == 0 || suspended)
        {
            // The reset is made once per quiet stretch; resetDone is cleared when a touch is next
            // looked at.
            if (!resetDone)
            {
                resetDone = true;
                for (int32_t i = touchClaimed->Length() - 1; i >= 0; --i)
                    (*touchClaimed)[i] = 0;
                for (int32_t i = activeTouch->Length() - 1; i >= 0; --i)
                    (*activeTouch)[i] = kNoTouch;
                // A lock belongs to a touch that is down: with none seen (or
                // the end of the locking touch unseen while suspended) it
                // goes too, and a high touch still down locks again once it
                // is looked at.
                Unlock();
                EndTouch();
            }
        }
        else
        {
            resetDone = false;
            // Touches past the slots are skipped, as the touch dispatch
            // skips finger ids past its table.
            const int32_t looked = touchCount < kTouchSlots ? touchCount : kTouchSlots;
            for (int32_t d = 0; d < looked; ++d)
                LookAtTouch(d, OrvexEngine::Input::GetTouch(d));
        }
        // Gives up control until the next frame; running is then tested again, so clearing it ends
        // the loop.
        co_yield nullptr;
    }
}

void SwipeTracker::LookAtTouch(int32_t d, const Touch& touch)
{
    const TouchPhase phase = touch.get_phase();
    // While locked, no touch can start or move a swipe, but the end of any touch looked at lifts
    // the lock.
    if (locked)
    {
        if (Finished(phase))
            Unlock();
        return;
    }
    const Vector2 position = touch.get_position();
    // The cast keeps the fraction from being cut to a whole number. With a height of 1200, y 240
    // gives 0.2 and may start a swipe; y 300 gives exactly 0.25 and neither starts nor locks.
    touchHeightFraction = position.y / static_cast<float>(OrvexEngine::Screen::get_height());
    // The claim allows a touch one start until it is released, and the empty slot 0 keeps a second
    // finger from taking over a running swipe.
    if (touchHeightFraction < kSwipeZone && (*touchClaimed)[d] == 0 && (*activeTouch)[0] == kNoTouch)
    {
        (*touchClaimed)[d] = 1;
        (*activeTouch)[0] = d;
        BeginTouch(position);
    }
    if (touchHeightFraction > kSwipeZone)
    {
        Lock();
        // A swipe that climbs out of the zone ends here and gives up its slot, so the Moved test
        // below no longer tracks it in this frame.
        if ((*activeTouch)[0] == d)
        {
            EndTouch();
            (*activeTouch)[0] = kNoTouch;
        }
    }
    if (phase == TouchPhase::Moved && (*activeTouch)[0] == d)
        TrackDrag(touch, position, touch.get_deltaPosition());
    if (Finished(phase))
    {
        // Needed for a touch that locked above and finished in the same frame: the locked branch
        // at the top never saw its end.
        Unlock();
        if ((*activeTouch)[0] == d)
        {
            EndTouch();
            (*activeTouch)[0] = kNoTouch;
        }
        (*touchClaimed)[d] = 0;
    }
}

void SwipeTracker::BeginTouch(Vector2 position)
{
    // The first position is kept for the whole swipe, because TrackDrag measures its threshold
    // from it.
    if (touchBegun)
        return;
    touchBegun = true;
    startPosition = position;
}

void SwipeTracker::Lock()
{
    locked = true;
}

void SwipeTracker::Unlock()
{
    locked = false;
}

void SwipeTracker::EndTouch()
{
    // Settle is called once per begun touch, however many paths end it, and also for a touch that
    // never passed the threshold.
    if (!touchBegun)
        return;
    touchBegun = false;
    dragging = false;
    PageCarousel::instance->Settle(false);
}

void SwipeTracker::TrackDrag(Touch touch, Vector2 position, Vector2 movement)
{
    // Measures the whole distance from the start, not this frame's movement. With a threshold of
    // 10 and a start at 100, x 110 is still ignored and 111 drags; coming back within 10 pauses
    // the drag.
    if (OrvexEngine::Mathf::Abs(position.x - startPosition.x) <= dragThreshold)
        return;
    dragging = true;
    const Ref<PageCarousel> carousel = PageCarousel::instance;
    carousel->introOpen = false;
    // An open list is sent back, and the page drag goes on in the same frame.
    if (carousel->pageIndex == kListPage && SceneController::instance->listActive)
        StartCoroutine(SceneController::instance->GoBack(false, 0.0f));
    CameraRig::instance->ForgetSavedTargets();
    carousel->Drag(DragVector(touch).x);
    lastDeltaX = movement.x;
}

Vector2 SwipeTracker::DragVector(Touch touch)
{
    // A touch that did not change for a whole stopped frame gives nothing.
    const float frameTime = OrvexEngine::Time::get_deltaTime();
    const float touchTime = touch.get_deltaTime();
    // The factor is only ever 1 or 0. A frame time of 0 against a touch time of 0.016 gives a
    // ratio of 0 and no movement; a touch time of 0 skips the division and keeps the movement.
    float factor = 1.0f;
    if (touchTime != 0.0f && frameTime / touchTime == 0.0f)
        factor = 0.0f;
    const Vector2 moved = touch.get_deltaPosition() * factor;
    return moved * (dragScale * dragGain);
}

// Both macros take the described name from the member's own, so renaming a member renames it for
// scene data and callers by name. They expect the builder to be called c.
#define SWIPE_FIELD(name) ZEMBLA_FIELD(c, SwipeTracker, name, zembla::kFieldAttrPublic)
#define SWIPE_METHOD(name)                                                                                   \
    c.Method<&SwipeTracker::name>(#name, zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual)

void ZemblaDescribe(zembla::ClassBuilder<SwipeTracker>& c)
{
    c.Name("", "SwipeTracker").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    // Described by address, since the instance belongs to the class and not to one object.
    c.StaticField("instance", &SwipeTracker::instance, zembla::kFieldAttrPublic);
    SWIPE_FIELD(touchHeightFraction);
    SWIPE_FIELD(activeTouch);
    SWIPE_FIELD(touchClaimed);
    SWIPE_FIELD(dragScale);
    SWIPE_FIELD(dragGain);
    SWIPE_FIELD(touchCount);
    SWIPE_FIELD(resetDone);
    SWIPE_FIELD(running);
    SWIPE_FIELD(touchCamera);
    SWIPE_FIELD(locked);
    SWIPE_FIELD(suspended);
    SWIPE_FIELD(touchBegun);
    SWIPE_FIELD(dragging);
    SWIPE_FIELD(startPosition);
    SWIPE_FIELD(dragThreshold);
    SWIPE_FIELD(lastDeltaX);
    SWIPE_METHOD(Awake);
    SWIPE_METHOD(Start);
    SWIPE_METHOD(TouchLoop);
    SWIPE_METHOD(BeginTouch);
    SWIPE_METHOD(Lock);
    SWIPE_METHOD(Unlock);
    SWIPE_METHOD(EndTouch);
    SWIPE_METHOD(TrackDrag);
    SWIPE_METHOD(DragVector);
}
ZEMBLA_REGISTER(SwipeTracker);
} // namespace app_scripts
