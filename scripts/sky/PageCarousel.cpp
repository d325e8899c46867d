/*
 * Moves a strip of pages sideways under drags and runs an intro card as a coroutine. Drags shift
 * targetX, Update eases the strip towards it, and Settle turns the page or snaps back to stripX,
 * the resting position of the current page. After a turn, Layout moves the two neighbours to
 * either side of the new page, so the strip can go round without an end. The intro suspends the
 * swipe tracker while it runs and is steered by flags that other calls set between frames.
 */
#include "scripts/sky/PageCarousel.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Application.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/sky/PagePanel.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SettingsScreen.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/SwipeTracker.h"

namespace app_scripts
{
using OrvexEngine::Mathf;
using OrvexEngine::Transform;
using OrvexEngine::Vector3;
using zembla::IEnumerator;
using zembla::Ref;

namespace
{
// Curves of the scene controller's library: the close, the tap pop and the
// opening of the card.
constexpr int32_t kCloseCurve = 15;
constexpr int32_t kPopCurve = 16;
constexpr int32_t kOpenCurve = 17;
// Beyond this many pages a drag turns the page at once.
constexpr float kEarlyTurnOffset = 0.6f;

// Looks the curve up at each call, so the scene controller must exist and its library must hold at
// least 18 entries.
Ref<OrvexEngine::AnimationCurve> SharedCurve(int32_t index)
{
    return (*SceneController::instance->curves)[index];
}
} // namespace

Ref<PageCarousel> PageCarousel::instance;

void PageCarousel::Awake()
{
    instance = this;
}

void PageCarousel::Start()
{
    Layout();
}

// Takes the current targetX as the new origin, so it must run after targetX has its final value.
void PageCarousel::ResetDrag()
{
    dragStartX = targetX;
    dragOffset = 0.0f;
    dragDirection = 0;
}

// The old panel is left before the index changes. The strip position is cut to a whole number
// towards zero: from 0, a step of -10.5 gives -10.
void PageCarousel::Turn(float step, int32_t page)
{
    LeavePanel();
    stripX = OrvexEngine::TruncateToInt32(static_cast<double>(static_cast<float>(stripX) + step));
    targetX = static_cast<float>(stripX);
    pageIndex = WrapIndex(page);
    SettingsScreen::instance->ShowBanner();
}

void PageCarousel::Next()
{
    Turn(-pageWidth, pageIndex + 1);
}

void PageCarousel::Previous()
{
    Turn(pageWidth, pageIndex - 1);
}

// Unlike Turn, this does not wrap: page must be a valid index, since Layout reads the page list
// with it.
void PageCarousel::ShowPage(int32_t page)
{
    LeavePanel();
    stripX = OrvexEngine::TruncateToInt32(static_cast<double>(static_cast<float>(page) * pageWidth));
    targetX = static_cast<float>(stripX);
    pageIndex = page;
    Layout();
    ResetDrag();
}

// Drag changes targetX but not stripX, so stripX still holds the place to return to.
void PageCarousel::SnapBack()
{
    targetX = static_cast<float>(stripX);
}

void PageCarousel::LeavePanel()
{
    currentPanel->Leave();
}

// Places the neighbours relative to the current page, which stays put. With three pages and index
// 0, page 2 goes to the left and page 1 to the right.
void PageCarousel::Layout()
{
    previousIndex = WrapIndex(pageIndex - 1);
    nextIndex = WrapIndex(pageIndex + 1);
    const float x = (*pages)[pageIndex]->get_localPosition().x;
    // The previous neighbour first: with two pages it is the next one too,
    // and ends on the + side.
    const Ref<Transform> previous = (*pages)[previousIndex];
    Vector3 position = previous->get_localPosition();
    position.x = x - pageWidth;
    previous->set_localPosition(position);
    const Ref<Transform> next = (*pages)[nextIndex];
    position = next->get_localPosition();
    position.x = x + pageWidth;
    next->set_localPosition(position);

    const Ref<Transform> current = (*pages)[pageIndex];
    // Each page needs a PagePanel component, because its Enter coroutine is started on every
    // layout.
    Ref<PagePanel> panel = Ref<PagePanel>::FromObject(
        current->GetComponent(zembla::String::FromUtf16(kPagePanelClassName).Get()));
    StartCoroutine(panel->Enter());
}

void PageCarousel::Drag(float delta)
{
    // Tests the offset left by the previous call, so this call's delta is dropped when the page
    // turns. With a page width of 10, moving from 0 to -7 gives offset 0.7 and direction 1; the
    // next call goes to the next page and locks further dragging until Settle(false).
    if (Mathf::Abs(dragOffset) > kEarlyTurnOffset)
    {
        Settle(true);
        swipeLocked = true;
        return;
    }
    if (swipeLocked)
        return;
    targetX += delta * dragFactor;
    dragOffset = -(targetX - dragStartX) / pageWidth;
    dragDirection = Mathf::RoundToInt(dragOffset);
}

// Meant for one step past either end: with three pages, 3 gives 0 and -1 gives 2, but 5 also gives
// 0.
int32_t PageCarousel::WrapIndex(int32_t i)
{
    const int32_t count = pages->Length();
    if (i >= count)
        return 0;
    if (i < 0)
        return count - 1;
    return i;
}

// currentX and velocity carry over between frames; changing targetX is enough to start a move.
void PageCarousel::Update()
{
    // An angle follow on a position: a target more than 180 away is reached
    // the other way round, as the scene data expects.
    currentX = Mathf::SmoothDampAngle(currentX, targetX, velocity, smoothTime);
    const Ref<Transform> moved = strip->get_transform();
    Vector3 position = moved->get_position();
    position.x = currentX;
    moved->set_position(position);
}

void PageCarousel::Settle(bool keepLocked)
{
    switch (dragDirection)
    {
    case 1:
        Next();
        Layout();
        break;
    case -1:
        Previous();
        Layout();
        break;
    case 0:
        SnapBack();
        break;
    default:
        Layout();
        break;
    }
    // Clears the offset as well; otherwise it would stay above the early-turn limit and the next
    // Drag would settle again.
    ResetDrag();
    if (!keepLocked)
        swipeLocked = false;
}

// Must run to its end, because the swipe tracker is released in the last lines.
Ref<IEnumerator> PageCarousel::Intro()
{
    SwipeTracker::instance->suspended = true;
    bool pulseArmed = true;
    introTouched = false;
    introRunning = true;

    introCard->get_transform()->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
    introCard->FadeIn(0.3f);
    introBackdrop->FadeIn(0.3f);
    Vector3 pivot = introPivot->get_localPosition();
    pivot.y = 0.0f;
    introPivot->set_localPosition(pivot);
    StartCoroutine(introCard->SettleScaleTween(SharedCurve(kOpenCurve), 0.0f, 0.5f, 1.0f));
    SceneController::instance->listPanel->FadeIn(0.3f);
    introOpen = true;

    // The fingers that opened it lift first.
    bool waited = false;
    while (SwipeTracker::instance->touchCount >= 1)
    {
        waited = true;
        co_yield nullptr;
    }
    // Undoes a close that arrived while the opening fingers were still down.
    if (waited)
        introOpen = true;
    co_yield zembla::New<OrvexEngine::WaitForSeconds>(0.5f);

    // Holds the card open until introOpen is cleared. pulseArmed limits the tap pop to one per
    // run.
    while (introOpen)
    {
        if (introTouched && pulseArmed)
        {
            pulseArmed = false;
            StartCoroutine(introCard->SettleScaleTween(SharedCurve(kPopCurve), 0.0f, 0.05f, 1.0f));
        }
        co_yield nullptr;
    }

    // Clearing introOpen alone skips this branch; RequestLink sets both flags. The notice shows
    // for about two seconds and fades before the link opens.
    if (linkRequested)
    {
        introCard->FadeOut(0.2f);
        co_yield zembla::New<OrvexEngine::WaitForSeconds>(0.25f);
        linkNotice->FadeIn(0.2f);
        StartCoroutine(introCard->SettleScaleTween(SharedCurve(kPopCurve), 0.0f, 0.05f, 1.0f));
        co_yield zembla::New<OrvexEngine::WaitForSeconds>(2.0f);
        linkNotice->FadeOut(0.2f);
        co_yield zembla::New<OrvexEngine::WaitForSeconds>(0.2f);
        OrvexEngine::Application::OpenURL(zembla::String::FromUtf16(kIntroLinkUrl));
        linkNotice->FadeOut(0.2f);
    }

    StartCoroutine(introCard->SettleScaleTween(SharedCurve(kCloseCurve), 0.0f, 0.35f, 1.0f));
    introCard->FadeOut(0.2f);
    introBackdrop->FadeOut(0.2f);
    SceneController::instance->listPanel->FadeOut(0.2f);
    introCard->SetCollidersEnabled(false);
    SwipeTracker::instance->dragGain = 1.0f;
    const Ref<SettingsScreen> settings = SettingsScreen::instance;
    // Saved before the last wait, so the intro counts as done even if the closing fade is cut
    // short.
    settings->introPagesDone = 1;
    settings->SaveSettings();
    // Outlasts the 0.2 second fades, so swiping resumes after they end.
    co_yield zembla::New<OrvexEngine::WaitForSeconds>(0.3f);

    SwipeTracker::instance->suspended = false;
    introRunning = false;
}

void PageCarousel::RequestLink()
{
    linkRequested = true;
    introOpen = false;
}

#define CAROUSEL_FIELD(name) ZEMBLA_FIELD(c, PageCarousel, name, zembla::kFieldAttrPublic)
// The registered name is the member's own identifier, so renaming a method here also changes the
// name it is registered under.
#define CAROUSEL_METHOD(name)                                                                                \
    c.Method<&PageCarousel::name>(#name, zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual)

void ZemblaDescribe(zembla::ClassBuilder<PageCarousel>& c)
{
    c.Name("", "PageCarousel").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &PageCarousel::instance, zembla::kFieldAttrPublic);
    CAROUSEL_FIELD(swipeLocked);
    CAROUSEL_FIELD(strip);
    CAROUSEL_FIELD(pageWidth);
    CAROUSEL_FIELD(pageTag);
    CAROUSEL_FIELD(currentPanel);
    CAROUSEL_FIELD(previousIndex);
    CAROUSEL_FIELD(pageIndex);
    CAROUSEL_FIELD(nextIndex);
    CAROUSEL_FIELD(dragFactor);
    CAROUSEL_FIELD(stripX);
    CAROUSEL_FIELD(dragStartX);
    CAROUSEL_FIELD(dragOffset);
    CAROUSEL_FIELD(dragDirection);
    CAROUSEL_FIELD(pages);
    CAROUSEL_FIELD(pageEffects);
    CAROUSEL_FIELD(introOpen);
    CAROUSEL_FIELD(introTouched);
    CAROUSEL_FIELD(targetX);
    CAROUSEL_FIELD(currentX);
    CAROUSEL_FIELD(smoothTime);
    CAROUSEL_FIELD(velocity);
    CAROUSEL_FIELD(introPivot);
    CAROUSEL_FIELD(introBackdrop);
    CAROUSEL_FIELD(introCard);
    CAROUSEL_FIELD(linkNotice);
    CAROUSEL_FIELD(introRunning);
    CAROUSEL_FIELD(linkRequested);
    CAROUSEL_METHOD(Awake);
    CAROUSEL_METHOD(Start);
    CAROUSEL_METHOD(ResetDrag);
    CAROUSEL_METHOD(Next);
    CAROUSEL_METHOD(Previous);
    CAROUSEL_METHOD(ShowPage);
    CAROUSEL_METHOD(SnapBack);
    CAROUSEL_METHOD(LeavePanel);
    CAROUSEL_METHOD(Layout);
    CAROUSEL_METHOD(Drag);
    CAROUSEL_METHOD(WrapIndex);
    CAROUSEL_METHOD(Update);
    CAROUSEL_METHOD(Settle);
    CAROUSEL_METHOD(Intro);
    CAROUSEL_METHOD(RequestLink);
}
ZEMBLA_REGISTER(PageCarousel);
} // namespace app_scripts
