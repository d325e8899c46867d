// The entry list's scrolling on the scene controller: the drag, the follower,
// the coast after a fling and the clamps at the list's ends.

#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/Time.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/sky/EntryListPresenter.h"
#include "scripts/sky/SceneController.h"

#include <limits>

namespace app_scripts
{
namespace
{
constexpr float kDragRowsPerPixel = 0.015f;
constexpr float kIndicatorFadeSeconds = 0.2f;
constexpr float kFollowerLingerSeconds = 1.0f;
constexpr float kCoastSeconds = 1.0f;
// The coast moves by coastVelocity * 0.005 * coastTime each frame, so the step shrinks as the
// remaining time runs down.
constexpr float kCoastRowsPerPixel = 0.005f;
constexpr float kUpperBounceFactor = -0.1f;
constexpr int32_t kListViewMode = 1;

// The rows of the entry list presenter's entries; none while no presenter
// or no list is there.
float ListRowCount()
{
    const zembla::Ref<EntryListPresenter> presenter = EntryListPresenter::instance;
    if (presenter.IsNull() || presenter->entries.IsNull())
        return 0.0f;
    return static_cast<float>(presenter->entries->Length());
}

bool RowsLocked()
{
    const zembla::Ref<EntryListPresenter> presenter = EntryListPresenter::instance;
    return !presenter.IsNull() && presenter->rowsLocked;
}
} // namespace

zembla::Ref<zembla::IEnumerator> SceneController::RunDragScroll()
{
    dragScrollActive = true;
    if (!scrollIndicator.IsNull())
        scrollIndicator->FadeIn(kIndicatorFadeSeconds);
    // Starting the follower again is harmless: RunListFollow returns at once while an earlier one
    // is still running.
    StartCoroutine(RunListFollow());
    while (listActive)
    {
        // While paused, the loop keeps running and only stops adding the swipe. A delta of 100
        // pixels adds 1.5 rows.
        if (!dragScrollPaused)
            listPosition += swipeDelta.y * kDragRowsPerPixel;
        co_yield nullptr;
    }
    dragScrollActive = false;
    if (!scrollIndicator.IsNull())
        scrollIndicator->FadeOut(kIndicatorFadeSeconds);
    co_yield zembla::New<OrvexEngine::WaitForSeconds>(kFollowerLingerSeconds);
    // The follower outlives the drag by one second so that the list can settle. If a new drag
    // began during that wait, the flag is true again and the follower must stay.
    if (!dragScrollActive)
        listFollowActive = false;
}

zembla::Ref<zembla::IEnumerator> SceneController::RunListFollow()
{
    if (listFollowActive)
        co_return;
    listFollowActive = true;
    while (listFollowActive)
    {
        if (!listRoot.IsNull())
        {
            OrvexEngine::Vector3 position = listRoot->get_localPosition();
            // Only the target listPosition is written elsewhere; the visible list eases towards it
            // here. listVelocity carries SmoothDamp's speed from one frame to the next.
            position.y = OrvexEngine::Mathf::SmoothDamp(
                position.y, listPosition, listVelocity, listSmoothTime,
                std::numeric_limits<float>::infinity(), OrvexEngine::Time::get_deltaTime());
            listRoot->set_localPosition(position);
        }
        co_yield nullptr;
    }
}

zembla::Ref<zembla::IEnumerator> SceneController::Coast(float dx, float dy)
{
    (void)dx;
    if (viewMode != kListViewMode)
        co_return;
    coastTime = kCoastSeconds;
    coastVelocity = dy;
    edgeHit = false;
    // A new touch or locked rows end the coast early, so it cannot fight the finger or an opening
    // detail for listPosition.
    while (coastTime > 0.0f && !fingerDown && !RowsLocked())
    {
        coastTime -= OrvexEngine::Time::get_deltaTime();
        listPosition += coastVelocity * kCoastRowsPerPixel * coastTime;
        BounceListPosition();
        co_yield nullptr;
    }
}

// With a margin of 3 and 20 rows, the position is held between 3 and 17. The upper test runs last,
// so it wins when the list is too short for both margins.
void SceneController::ClampListPosition()
{
    if (!listActive)
        return;
    const float rows = ListRowCount();
    if (listPosition < listEdgeMargin)
        listPosition = listEdgeMargin;
    if (listPosition > rows - listEdgeMargin)
        listPosition = rows - listEdgeMargin;
}

// Alters the speed, not the position; ClampListPosition does the hard limiting. edgeHit allows one
// reaction per coast: past the lower end the speed becomes 0, past the upper end 200 becomes -20.
void SceneController::BounceListPosition()
{
    if (!listActive)
        return;
    const float rows = ListRowCount();
    if (listPosition < listEdgeMargin && !edgeHit)
    {
        coastVelocity = 0.0f;
        edgeHit = true;
    }
    if (listPosition > rows - listEdgeMargin && !edgeHit)
    {
        coastVelocity *= kUpperBounceFactor;
        edgeHit = true;
    }
}
} // namespace app_scripts
