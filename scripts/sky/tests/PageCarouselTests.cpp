// The page carousel on the script world: its page indices, the strip's
// resting place and damped follow, the turning of drag steps into page
// changes, and the introduction card.
#include "scripts/sky/tests/PageTestScene.h"

#include "Platform/iOS/UIKit/Device.h"
#include "Testing/LogCapture.h"
#include "scripts/sky/SkyConstants.h"

#include <algorithm>

using namespace sky_test;
using app_scripts::PageCarousel;
using Calls = std::vector<std::string>;

namespace
{
using PageCarouselTest = PageWorldTest;

// Local x is relative to the parent, so a movement of the parent does not show in it; the tests
// here compare layout places, not places in the world.
float LocalX(OrvexEngine::GameObject* page)
{
    return page->get_transform()->get_localPosition().x;
}

bool Called(const std::string& call)
{
    // The match is on the whole text, duration included, and takes the call at any place in the
    // log since it was last cleared. It says nothing about order or repeats.
    return std::find(PageCalls().begin(), PageCalls().end(), call) != PageCalls().end();
}
} // namespace

TEST_F(PageCarouselTest, WrapIndexKeepsIndicesInsideTheRowAndWrapsOnePastEitherEnd)
{
    PageScene scene = BuildPageScene(World(), 5);
    // An index past either end goes to the opposite end, however far past it is. This is not a
    // modulo: with five pages 9 gives 0, where 9 % 5 would be 4, and -3 gives 4, where a modulo
    // would give 2.
    const struct
    {
        int32_t in;
        int32_t out;
    } cases[] = {{0, 0}, {4, 4}, {2, 2}, {5, 0}, {9, 0}, {-1, 4}, {-3, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(scene.carousel->WrapIndex(c.in), c.out) << c.in;
}

TEST_F(PageCarouselTest, TheStartLaysTheNeighboursOutAroundTheCurrentPageAndEntersIt)
{
    PageScene scene = BuildPageScene(World(), 5);
    // The neighbour indices, the layout and the entry of the first page all come from this one
    // frame.
    World().Step();
    PageCarousel* carousel = scene.carousel;
    EXPECT_EQ(carousel->previousIndex, 4);
    EXPECT_EQ(carousel->nextIndex, 1);
    EXPECT_FLOAT_EQ(LocalX(scene.pages[0]), 0.0f) << "the current page does not move";
    EXPECT_FLOAT_EQ(LocalX(scene.pages[4]), -10.0f);
    EXPECT_FLOAT_EQ(LocalX(scene.pages[1]), 10.0f);
    // In a row of five the neighbours of page 0 are 4 and 1, so page 2 keeps the place the scene
    // gave it.
    EXPECT_FLOAT_EQ(LocalX(scene.pages[2]), 200.0f) << "pages further off stay";
    EXPECT_FLOAT_EQ(scene.pages[4]->get_transform()->get_localPosition().y, 1.0f);
    // The comparison is with the whole log, so it also shows that the neighbours are placed
    // without being entered.
    EXPECT_EQ(PageCalls(), Calls({"page0 in 0.25"}));
    EXPECT_EQ(carousel->currentPanel.Get(), scene.pages[0]->GetComponent<app_scripts::PagePanel>());
}

TEST_F(PageCarouselTest, WithTwoPagesTheOneNeighbourEndsOnThePlusSide)
{
    PageScene scene = BuildPageScene(World(), 2);
    World().Step();
    // From page 0 of two, one step back wraps to 1 and one step on is 1 as well. The same page is
    // meant for both -10 and +10, and the place on the plus side is the one that lasts.
    EXPECT_EQ(scene.carousel->previousIndex, 1);
    EXPECT_EQ(scene.carousel->nextIndex, 1);
    EXPECT_FLOAT_EQ(LocalX(scene.pages[1]), 10.0f);
}

TEST_F(PageCarouselTest, NextAndPreviousMoveTheStripByAPageWidthWithoutLayingOut)
{
    PageScene scene = BuildPageScene(World(), 5);
    World().Step();
    PageCarousel* carousel = scene.carousel;
    // The start has already logged page 0 coming in; without this the exact comparison below would
    // contain that call too.
    PageCalls().clear();
    carousel->Next();
    EXPECT_EQ(carousel->stripX, -10);
    EXPECT_FLOAT_EQ(carousel->targetX, -10.0f);
    EXPECT_EQ(carousel->pageIndex, 1);
    // The neighbour indices belong to the last layout, so nextIndex still names page 1 although
    // page 1 is now the current index.
    EXPECT_EQ(carousel->nextIndex, 1) << "no layout";
    carousel->Previous();
    EXPECT_EQ(carousel->stripX, 0);
    EXPECT_EQ(carousel->pageIndex, 0);
    // Both moves fade out page 0, the second one too, although the index stood at 1 by then: the
    // panel being left is the one last entered, and no layout has entered another.
    EXPECT_EQ(PageCalls(), Calls({"page0 out 0.3", "page0 out 0.3"}));
    // Going back from 0 wraps the index to 4, but the strip moves by one width to +10 and does not
    // run across the whole row to page 4.
    carousel->Previous();
    EXPECT_EQ(carousel->pageIndex, 4);
    EXPECT_EQ(carousel->stripX, 10);

    // ShowPage places the strip at +p widths and does not wrap.
    carousel->ShowPage(3);
    EXPECT_EQ(carousel->stripX, 30);
    EXPECT_EQ(carousel->pageIndex, 3);
    // Unlike the single steps above, showing a page by number also enters it.
    EXPECT_EQ(PageCalls().back(), "page3 in 0.25");
}

TEST_F(PageCarouselTest, ASwipeSettlesOnTheNeighbourItRoundsToHalvesGoingToEven)
{
    // The offset is -delta / 10, in page widths. A delta of -5.5 gives 0.55, which rounds to 1 and
    // turns to page 1; -5.0 gives exactly 0.5, which goes to the even 0 and turns nothing. 5.5
    // gives -0.55, rounds to -1 and wraps to page 4.
    const struct
    {
        float delta;
        int32_t direction;
        int32_t page;
        int32_t stripX;
    } cases[] = {
        {-5.5f, 1, 1, -10}, {-5.0f, 0, 0, 0}, {5.0f, 0, 0, 0}, {5.5f, -1, 4, 10}, {-2.0f, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        PageScene scene = BuildPageScene(World(), 5);
        World().Step();
        PageCarousel* carousel = scene.carousel;
        carousel->Drag(c.delta);
        // The direction is already settled by the drag step; the page itself changes only at the
        // settle below.
        EXPECT_EQ(carousel->dragDirection, c.direction) << c.delta;
        EXPECT_FLOAT_EQ(carousel->dragOffset, -c.delta / 10.0f);
        carousel->Settle(false);
        EXPECT_EQ(carousel->pageIndex, c.page) << c.delta;
        EXPECT_EQ(carousel->stripX, c.stripX) << c.delta;
        EXPECT_FLOAT_EQ(carousel->targetX, static_cast<float>(c.stripX)) << "snapped back or turned";
        EXPECT_FLOAT_EQ(carousel->dragOffset, 0.0f);
        // The next drag starts from the place where this one came to rest.
        EXPECT_FLOAT_EQ(carousel->dragStartX, carousel->targetX);
        // The instance is static and carries over from one turn of the loop to the next, so it is
        // cleared before another scene is built.
        app_scripts::PageCarousel::instance = nullptr;
    }
}

TEST_F(PageCarouselTest, ASwipePastSixTenthsTurnsAtOnceAndIgnoresTheRestUntilTheFinalSettle)
{
    PageScene scene = BuildPageScene(World(), 5);
    World().Step();
    PageCarousel* carousel = scene.carousel;
    // -7 is an offset of 0.7, already above the limit, yet the turn waits for the next drag step.
    carousel->Drag(-7.0f);
    EXPECT_EQ(carousel->pageIndex, 0) << "the step that passes 0.6 only moves";
    carousel->Drag(-1.0f);
    EXPECT_EQ(carousel->pageIndex, 1);
    EXPECT_TRUE(carousel->swipeLocked);
    // The turn drops what was dragged: the target is the resting place of page 1, not the -8 that
    // the two steps add up to.
    EXPECT_FLOAT_EQ(carousel->targetX, -10.0f);
    // These steps add up to -4 and go both ways, and none of them moves the target while the swipe
    // is locked.
    for (float delta : {-3.0f, 8.0f, -9.0f})
        carousel->Drag(delta);
    EXPECT_FLOAT_EQ(carousel->targetX, -10.0f);
    EXPECT_FLOAT_EQ(carousel->dragOffset, 0.0f);
    // The offset is 0 by now, so the settle turns no second page and only releases the lock.
    carousel->Settle(false);
    EXPECT_EQ(carousel->pageIndex, 1) << "the final settle snaps back";
    EXPECT_FALSE(carousel->swipeLocked);
    carousel->Drag(-2.0f);
    // From the resting place at -10 a delta of -2 gives -12.
    EXPECT_FLOAT_EQ(carousel->targetX, -12.0f) << "the next swipe moves again";
}

TEST_F(PageCarouselTest, TheStripFollowsWithTheAngleFollowTheOtherWayRoundBeyondHalfATurn)
{
    PageScene scene = BuildPageScene(World(), 5);
    World().Step();
    PageCarousel* carousel = scene.carousel;
    carousel->Next();
    // The follow is damped and closes in on its target, hence the tolerance instead of an exact
    // place.
    World().StepSeconds(1.0);
    EXPECT_NEAR(scene.strip->get_transform()->get_position().x, -10.0f, 0.05f);
    EXPECT_NEAR(carousel->currentX, -10.0f, 0.05f);

    // As an angle, 330 lies 20 below -10 going round.
    carousel->targetX = 330.0f;
    World().Step();
    // The plain difference is 340, which is more than a half turn of 180, so a full 360 comes off
    // and leaves -20: currentX falls instead of rising. A single page step of 10 stays well below
    // that limit.
    EXPECT_LT(carousel->currentX, -10.0f);
}

TEST_F(PageCarouselTest, APageWithoutAPanelStopsTheLayoutAfterItsNeighboursArePlaced)
{
    PageScene scene = BuildPageScene(World(), 3, false);
    LogCapture capture;
    // The expectation must stand before the step, because the exception is logged during the first
    // frame.
    capture.Expect("NullReferenceException");
    World().Step();
    // With three pages the neighbours of page 0 are 2 and 1. Both places are written before the
    // panel is looked up, so they hold although the layout ends there.
    EXPECT_FLOAT_EQ(LocalX(scene.pages[2]), -10.0f);
    EXPECT_FLOAT_EQ(LocalX(scene.pages[1]), 10.0f);
}

TEST_F(PageCarouselTest, TheIntroductionStaysOpenUntilClearedAndClosesWithoutTheLink)
{
    PageScene scene = BuildPageScene(World(), 3);
    World().Step();
    PageCarousel* carousel = scene.carousel;
    // The counter is not reset for a test, so only the difference from this value counts.
    const int opened = ios::GetOpenedURLCount();
    PageCalls().clear();
    // The coroutine runs up to its first wait inside this call, so the checks that follow need no
    // frame.
    carousel->StartCoroutine(carousel->Intro());
    EXPECT_TRUE(scene.swipe->suspended);
    EXPECT_TRUE(carousel->introOpen && carousel->introRunning);
    EXPECT_FLOAT_EQ(carousel->introPivot->get_localPosition().y, 0.0f);
    EXPECT_FLOAT_EQ(carousel->introPivot->get_localPosition().x, 1.0f);
    EXPECT_EQ(PageCalls(), Calls({"card in 0.3", "backdrop in 0.3", "card pop 0.5", "list in 0.3"}));

    // No time limit closes the card; it waits for introOpen to be cleared.
    World().StepSeconds(5.0);
    EXPECT_TRUE(carousel->introRunning);
    // A tap pops the card once.
    carousel->introTouched = true;
    World().Step(3);
    // Three frames pass after the tap but only one pop is logged, so the touch is used up by the
    // first frame that sees it.
    EXPECT_EQ(std::count(PageCalls().begin(), PageCalls().end(), "card pop 0.05"), 1);

    PageCalls().clear();
    // A gain other than 1 is set so that the reset at closing can be seen.
    scene.swipe->dragGain = 3.0f;
    carousel->introOpen = false;
    World().Step();
    EXPECT_EQ(PageCalls(), Calls({"card pop 0.35", "card out 0.2", "backdrop out 0.2", "list out 0.2"}));
    EXPECT_EQ(scene.settings->introPagesDone, 1);
    EXPECT_FLOAT_EQ(scene.swipe->dragGain, 1.0f);
    EXPECT_TRUE(scene.swipe->suspended) << "for 0.3 s more";
    // 0.35 s is just over the 0.3 s for which swiping stays held after closing.
    World().StepSeconds(0.35);
    EXPECT_FALSE(scene.swipe->suspended);
    EXPECT_FALSE(carousel->introRunning);
    EXPECT_EQ(ios::GetOpenedURLCount(), opened);
}

TEST_F(PageCarouselTest, TheIntroductionsLinkOpensItsAddressOnceBeforeItCloses)
{
    PageScene scene = BuildPageScene(World(), 3);
    World().Step();
    PageCarousel* carousel = scene.carousel;
    const int opened = ios::GetOpenedURLCount();
    carousel->StartCoroutine(carousel->Intro());
    World().StepSeconds(1.0);
    // The request closes the card by itself; nobody has to clear introOpen as in the test above.
    carousel->RequestLink();
    EXPECT_FALSE(carousel->introOpen);
    World().StepSeconds(2.0);
    EXPECT_TRUE(Called("notice in 0.2"));
    // The 2 s begin with the notice, which comes after the request, so 2.0 s after the request the
    // link is still unopened. By 3.5 s it is open.
    EXPECT_EQ(ios::GetOpenedURLCount(), opened) << "the notice shows for 2 s first";
    World().StepSeconds(1.5);
    EXPECT_EQ(ios::GetOpenedURLCount(), opened + 1);
    EXPECT_EQ(ios::GetLastOpenedURL(), "https://www.orvex3d.com/sky/about");
    EXPECT_FALSE(carousel->introRunning);
    EXPECT_TRUE(carousel->linkRequested) << "the sequence leaves the request set";
}

TEST_F(PageCarouselTest, TheIntroductionWaitsForTheFingersThatOpenedIt)
{
    PageScene scene = BuildPageScene(World(), 3);
    World().Step();
    PageCarousel* carousel = scene.carousel;
    // One finger is still down, as it is when a tap has just opened the card.
    scene.swipe->touchCount = 1;
    carousel->StartCoroutine(carousel->Intro());
    // This stands for the same tap also closing the card. The sequence must not take it as a wish
    // to close, so it does nothing until the count is 0 and then sets introOpen again.
    carousel->introOpen = false;
    World().Step(5);
    EXPECT_FALSE(carousel->introOpen);
    scene.swipe->touchCount = 0;
    World().Step();
    EXPECT_TRUE(carousel->introOpen) << "opened again once the fingers lifted";
    World().StepSeconds(2.0);
    // The early clearing has left no trace: the card is still running long after the fingers
    // lifted.
    EXPECT_TRUE(carousel->introRunning);
}
