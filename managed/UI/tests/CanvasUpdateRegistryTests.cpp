/*
 * Checks how layout and graphic rebuilds are queued and run: what is accepted, in which order
 * elements go, and what happens when one raises, is destroyed or registers more work during a
 * pass. Tests queue elements, raise the will-render event through RenderFrame and compare the log
 * that the probes write. Layout runs stages 0 to 2 and then the layout done call; graphic runs
 * stages 3 and 4 and then its own done call. The registry is one shared instance, so the fixture
 * creates it before each test and empties both queues afterwards.
 */
#include "managed/UI/Graphics/CanvasUpdateRegistry.h"

#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "managed/UI/tests/ManagedUITestSupport.h"

#include <algorithm>

#include <gc/gc.h>

namespace
{
using namespace OrvexEngine;
using GameObject = OrvexEngine::GameObject;
using Object = OrvexEngine::Object;
using MonoBehaviour = OrvexEngine::MonoBehaviour;
using ui_test::Calls;
using ui_test::ElementProbe;
using zembla::Ref;
using Strings = std::vector<std::string>;

class CanvasUpdateRegistryTest : public ui_test::ManagedUITest
{
protected:
    void SetUp() override
    {
        ManagedUITest::SetUp();
        // Made here, so that the frames below run the passes.
        CanvasUpdateRegistry::get_instance();
    }
    void TearDown() override
    {
        // Nothing of a test stays queued for the next one.
        Ref<CanvasUpdateRegistry> registry = CanvasUpdateRegistry::get_instance();
        // Some tests end with elements still queued, such as the one that registers "Next" and
        // "Graphic" without a further frame. Clearing comes before the base class tears the rest
        // down.
        registry->layoutQueue->Clear();
        registry->graphicQueue->Clear();
        ManagedUITest::TearDown();
    }
    ElementProbe* NewElement(const char* name, GameObject* parent = nullptr)
    {
        // The object's name starts each log line of the element, so the names in a test should
        // differ.
        return AddScript<ElementProbe>(NewObject(name, parent));
    }
    // The frame's will-render event, as the engine raises it.
    static void RenderFrame() { Canvas::SendWillRenderCanvases(); }
};

TEST_F(CanvasUpdateRegistryTest, AnElementRegisteredThreeTimesIsRebuiltOncePerStage)
{
    ElementProbe* element = NewElement("E");
    EXPECT_TRUE(CanvasUpdateRegistry::TryRegisterForLayoutRebuild(element));
    // False means that the element was queued already; the queue still holds it once, as the count
    // below shows.
    EXPECT_FALSE(CanvasUpdateRegistry::TryRegisterForLayoutRebuild(element));
    CanvasUpdateRegistry::RegisterForLayoutRebuild(element);
    EXPECT_TRUE(CanvasUpdateRegistry::RegisterForGraphicRebuild(element));
    EXPECT_FALSE(CanvasUpdateRegistry::RegisterForGraphicRebuild(element));
    EXPECT_EQ(1, CanvasUpdateRegistry::get_instance()->layoutQueue->get_Count());

    RenderFrame();
    EXPECT_EQ((Strings{"E stage 0", "E stage 1", "E stage 2", "E layout done", "E stage 3", "E stage 4",
                       "E graphic done"}),
              Calls());
    Calls().clear();
    // A second frame without new registrations logs nothing, so the first one emptied both queues.
    RenderFrame();
    EXPECT_TRUE(Calls().empty());
}

TEST_F(CanvasUpdateRegistryTest, ParentsAreRebuiltBeforeTheirChildrenAtEveryLayoutStage)
{
    GameObject* root = NewObject("Root");
    GameObject* middle = NewObject("Middle", root);
    ElementProbe* grandchild = NewElement("Grandchild", middle);
    ElementProbe* child = AddScript<ElementProbe>(middle);
    ElementProbe* top = AddScript<ElementProbe>(root);
    // Registered deepest first, the reverse of the expected order, so the result can only come
    // from sorting. Each stage also covers all three elements before the next stage begins.
    CanvasUpdateRegistry::RegisterForLayoutRebuild(grandchild);
    CanvasUpdateRegistry::RegisterForLayoutRebuild(child);
    CanvasUpdateRegistry::RegisterForLayoutRebuild(top);

    RenderFrame();
    EXPECT_EQ(
        (Strings{"Root stage 0", "Middle stage 0", "Grandchild stage 0", "Root stage 1", "Middle stage 1",
                 "Grandchild stage 1", "Root stage 2", "Middle stage 2", "Grandchild stage 2",
                 "Root layout done", "Middle layout done", "Grandchild layout done"}),
        Calls());
}

// Many elements at a few depths, queued out of order: the layout stages run
// them in the order that sorting the queue with the comparison gives (ties
// included, the sort not being stable).
TEST_F(CanvasUpdateRegistryTest, ALargeQueueRunsInTheOrderOfTheComparisonSort)
{
    // Only the first entry is made here; the loop hangs each further object under the one before,
    // so that chain[d] has d ancestors.
    GameObject* chain[4] = {NewObject("Depth0")};
    for (int depth = 1; depth < 4; ++depth)
        chain[depth] = NewObject(("Depth" + std::to_string(depth)).c_str(), chain[depth - 1]);
    std::vector<Ref<ICanvasElement>> queued;
    for (int i = 0; i < 40; ++i)
    {
        // Depths in a scrambled order, so that the queue is far from sorted.
        const int depth = (i * 7 + i / 3) % 4;
        // The first five depths come out as 0, 3, 2, 2, 1. Forty elements on four depths also give
        // many ties.
        ElementProbe* element = NewElement(("E" + std::to_string(i)).c_str(), chain[depth]);
        CanvasUpdateRegistry::RegisterForLayoutRebuild(element);
        queued.push_back(Ref<ICanvasElement>(element));
    }
    // The copy must start in registration order. The sort is not stable, so the order of ties
    // depends on the input order and on the algorithm; changing either one in the registry can
    // fail this test.
    std::vector<Ref<ICanvasElement>> expected = queued;
    std::sort(expected.begin(), expected.end(),
              [](const Ref<ICanvasElement>& a, const Ref<ICanvasElement>& b)
              { return CanvasUpdateRegistry::CompareByAncestorCount(a, b) < 0; });
    Strings expectedCalls;
    for (const Ref<ICanvasElement>& element : expected)
        expectedCalls.push_back(static_cast<ElementProbe*>(element.AsObject())->get_name()->ToUtf8() +
                                " stage 0");

    RenderFrame();
    Strings stageZero;
    // The suffix is 8 characters long. The size check comes first so that the offset cannot go
    // below zero: for "E7 stage 0", 10 characters, the comparison starts at 2.
    for (const std::string& call : Calls())
        if (call.size() > 8 && call.compare(call.size() - 8, 8, " stage 0") == 0)
            stageZero.push_back(call);
    EXPECT_EQ(expectedCalls, stageZero);
}

TEST_F(CanvasUpdateRegistryTest, AnErrorAtLayoutIsLoggedAndTheElementStillGetsItsLaterStagesAndDoneCall)
{
    ElementProbe* failing = NewElement("Failing");
    failing->raiseAtLayout = true;
    ElementProbe* other = NewElement("Other");
    CanvasUpdateRegistry::RegisterForLayoutRebuild(failing);
    CanvasUpdateRegistry::RegisterForLayoutRebuild(other);
    {
        // The capture covers just the frame that fails. The message is expected once, since only
        // stage 0 of one element raises.
        LogCapture capture;
        capture.Expect("layout stage failed on purpose", 1);
        RenderFrame();
    }
    const Strings expected{"Failing stage 0", "Other stage 0", "Failing stage 1",     "Other stage 1",
                           "Failing stage 2", "Other stage 2", "Failing layout done", "Other layout done"};
    Strings calls = Calls();
    // Same depth: no order between the two is promised.
    std::sort(calls.begin(), calls.end());
    Strings sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    // With both lists sorted this checks that each call happened once, not the order of the
    // stages.
    EXPECT_EQ(sorted, calls);
    // The flag is clear again although a stage raised during the pass.
    EXPECT_FALSE(CanvasUpdateRegistry::IsInLayoutPass());
}

TEST_F(CanvasUpdateRegistryTest, AGraphicRegisteredFromTheLayoutPassIsRebuiltInTheSameFrame)
{
    ElementProbe* layout = NewElement("Layout");
    ElementProbe* graphic = NewElement("Graphic");
    // Graphic is not queued before the frame; Layout registers it while the layout pass runs. The
    // graphic pass comes later in the same frame and so still picks it up.
    layout->graphicFromLayout = graphic;
    CanvasUpdateRegistry::RegisterForLayoutRebuild(layout);

    RenderFrame();
    EXPECT_EQ((Strings{"Layout stage 0", "Layout stage 1", "Layout stage 2", "Layout layout done",
                       "Graphic stage 3", "Graphic stage 4", "Graphic graphic done"}),
              Calls());
}

TEST_F(CanvasUpdateRegistryTest, ALayoutRegisteredFromTheGraphicPassWaitsForTheNextFrame)
{
    ElementProbe* graphic = NewElement("Graphic");
    ElementProbe* layout = NewElement("Layout");
    // The opposite direction: by the time Graphic registers Layout, this frame's layout pass is
    // over, so the entry stays queued until the next one.
    graphic->layoutFromGraphic = layout;
    CanvasUpdateRegistry::RegisterForGraphicRebuild(graphic);

    RenderFrame();
    EXPECT_EQ((Strings{"Graphic stage 3", "Graphic stage 4", "Graphic graphic done"}), Calls());
    Calls().clear();
    RenderFrame();
    EXPECT_EQ((Strings{"Layout stage 0", "Layout stage 1", "Layout stage 2", "Layout layout done"}), Calls());
}

TEST_F(CanvasUpdateRegistryTest, LayoutRegistrationDuringTheLayoutPassIsRefusedWithAnErrorUnlessAlreadyQueued)
{
    ElementProbe* first = NewElement("First");
    ElementProbe* late = NewElement("Late");
    // First makes its attempt between its stages 1 and 2, where the log shows the refusal. Late is
    // not queued at that moment, which is the case that logs an error.
    first->layoutFromLayout = late;
    // Without effect in the first frame, because Late is refused and never rebuilt; it serves the
    // second half.
    late->layoutFromLayout = first;
    CanvasUpdateRegistry::RegisterForLayoutRebuild(first);
    {
        LogCapture capture;
        capture.Expect("Refused a layout rebuild of", 1);
        RenderFrame();
    }
    EXPECT_EQ((Strings{"First stage 0", "First stage 1", "First refused Late", "First stage 2",
                       "First layout done"}),
              Calls());

    // For an element already queued the answer is false without a message.
    Calls().clear();
    // Leaves Late as the only one that registers during the pass.
    first->layoutFromLayout = nullptr;
    // Both are queued up front, so Late's attempt meets an element that is already there.
    CanvasUpdateRegistry::RegisterForLayoutRebuild(late);
    CanvasUpdateRegistry::RegisterForLayoutRebuild(first);
    RenderFrame();
    // Searches for the one line instead of comparing the whole list, since the order of two
    // elements at the same depth is not promised.
    EXPECT_NE(Calls().end(), std::find(Calls().begin(), Calls().end(), "Late refused First"));
}

TEST_F(CanvasUpdateRegistryTest, RemovalTellsBothDoneNotificationsEvenWhenNotQueued)
{
    ElementProbe* queued = NewElement("Queued");
    ElementProbe* loose = NewElement("Loose");
    CanvasUpdateRegistry::RegisterForLayoutRebuild(queued);
    // Queued was registered for layout alone, yet it hears the graphic done call too.
    CanvasUpdateRegistry::UnregisterFromRebuild(queued);
    CanvasUpdateRegistry::UnregisterFromRebuild(loose);
    EXPECT_EQ(
        (Strings{"Queued layout done", "Queued graphic done", "Loose layout done", "Loose graphic done"}),
        Calls());
    Calls().clear();
    // Shows that Queued really left the queue: a leftover entry would log its stages here.
    RenderFrame();
    EXPECT_TRUE(Calls().empty());
}

TEST_F(CanvasUpdateRegistryTest, ADestroyedElementStillQueuedIsDroppedAndToldOnce)
{
    Ref<ElementProbe> destroyed = NewElement("Destroyed");
    ElementProbe* kept = NewElement("Kept");
    CanvasUpdateRegistry::RegisterForGraphicRebuild(destroyed);
    CanvasUpdateRegistry::RegisterForGraphicRebuild(kept);
    // The registry is not told, so the entry stays in the graphic queue. The Ref keeps the managed
    // object reachable after the engine object is gone.
    Object::DestroyImmediate(destroyed.Get());
    // Calls logged by the destruction itself are dropped, so that the list holds only what the
    // frame does.
    Calls().clear();

    RenderFrame();
    // The destroyed element gets its done call and no stage, ahead of the first stage of the one
    // that is kept.
    EXPECT_EQ((Strings{"<destroyed> graphic done", "Kept stage 3", "Kept stage 4", "Kept graphic done"}),
              Calls());
}

// The done notifications are not guarded; an error from one leaves the pass
// flags clear, so the next frame's registrations are taken.
TEST_F(CanvasUpdateRegistryTest, AnErrorFromADoneNotificationLeavesThePassFlagsClear)
{
    ElementProbe* failing = NewElement("Failing");
    failing->raiseOnLayoutDone = true;
    CanvasUpdateRegistry::RegisterForLayoutRebuild(failing);
    // Unlike an error from a stage, which is logged, this one leaves RenderFrame and has to be
    // caught here.
    const auto raised = OrvexEngine::testing::RaisedException([] { RenderFrame(); });
    EXPECT_EQ("System.InvalidOperationException", raised.first);
    EXPECT_FALSE(CanvasUpdateRegistry::IsInLayoutPass());
    EXPECT_FALSE(CanvasUpdateRegistry::IsInGraphicPass());
    // True means that the element was really queued; a pass flag left set would have this
    // registration refused.
    EXPECT_TRUE(CanvasUpdateRegistry::TryRegisterForLayoutRebuild(NewElement("Next")));
    EXPECT_TRUE(CanvasUpdateRegistry::RegisterForGraphicRebuild(NewElement("Graphic")));
}

TEST_F(CanvasUpdateRegistryTest, TheRegistryIsSubscribedOnceAndNullElementsAreRefused)
{
    Ref<CanvasUpdateRegistry> first = CanvasUpdateRegistry::get_instance();
    EXPECT_TRUE(first == CanvasUpdateRegistry::get_instance());
    // Asking for the instance twice has added no second handler to the event.
    EXPECT_EQ(1, Canvas::willRenderCanvases->GetInvocationList()->Length());
    EXPECT_EQ("System.ArgumentNullException",
              OrvexEngine::testing::RaisedException(
                  [] { CanvasUpdateRegistry::RegisterForGraphicRebuild(nullptr); })
                  .first);
}
} // namespace

namespace
{
// An element with empty rebuilds and no transform.
class PlainElement final : public zembla::Object, public ICanvasElement
{
    ZEMBLA_CLASS(PlainElement, zembla::Object)
public:
    void RebuildForStage(CanvasUpdateStage) override { ++rebuilds; }
    // Gives the layout ordering an element without a place in the hierarchy, which it has to
    // accept.
    Ref<Transform> get_elementTransform() override { return nullptr; }
    void OnLayoutPassDone() override {}
    void OnGraphicPassDone() override {}
    bool IsElementDestroyed() override { return false; }
    // Goes up by 3 for a layout pass and by 2 for a graphic pass. It has no initializer: the exact
    // counts below rely on New handing out zeroed fields.
    int32_t rebuilds;
};

void ZemblaDescribe(zembla::ClassBuilder<PlainElement>& c)
{
    c.Name("", "UITestPlainElement").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    // Declares the interface to the type system as well; the C++ base class alone does not
    // describe it there.
    c.Implements<ICanvasElement>();
    ZEMBLA_FIELD(c, PlainElement, rebuilds, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(PlainElement);

// Where the collector sees them.
Ref<zembla::Array<Ref<PlainElement>>> s_PlainElements;

TEST_F(CanvasUpdateRegistryTest, FramesOfQueuedElementsAllocateNothingOnceWarm)
{
    constexpr int32_t kElements = 500;
    s_PlainElements = zembla::Array<Ref<PlainElement>>::New(kElements);
    for (int32_t i = 0; i < kElements; ++i)
        (*s_PlainElements)[i] = zembla::New<PlainElement>();
    auto frame = []
    {
        for (int32_t i = 0; i < kElements; ++i)
        {
            CanvasUpdateRegistry::RegisterForLayoutRebuild((*s_PlainElements)[i]);
            CanvasUpdateRegistry::RegisterForGraphicRebuild((*s_PlainElements)[i]);
        }
        RenderFrame();
    };
    // Two frames to warm up, so that queues grown to 500 entries and other first-time allocations
    // are not counted.
    frame();
    frame();
    // The collector's running total of bytes allocated, which does not fall when memory is
    // reclaimed. An equal value afterwards therefore means no collector allocation at all, not
    // merely none left alive.
    const size_t before = GC_get_total_bytes();
    for (int32_t i = 0; i < 100; ++i)
        frame();
    EXPECT_EQ(before, GC_get_total_bytes());
    // 2 warm-up frames and 100 measured ones, with 3 layout and 2 graphic stages each: 510. This
    // also proves that the measured frames did real work.
    EXPECT_EQ(102 * 5, (*s_PlainElements)[kElements - 1]->rebuilds);
    // The static would otherwise keep all 500 elements reachable after the test.
    s_PlainElements = nullptr;
}
} // namespace

namespace
{
// Elements of different classes in one queue each reach their own operations.
TEST_F(CanvasUpdateRegistryTest, AQueueOfSeveralElementClassesRebuildsEach)
{
    Ref<PlainElement> first = zembla::New<PlainElement>();
    ElementProbe* probe = NewElement("Probe");
    Ref<PlainElement> second = zembla::New<PlainElement>();
    // The probe stands between two plain elements, so the pass has to change class from one entry
    // to the next. First is queued for graphic only and gets 2 rebuilds; second is in both queues
    // and gets 3 + 2 = 5.
    CanvasUpdateRegistry::RegisterForGraphicRebuild(first);
    CanvasUpdateRegistry::RegisterForGraphicRebuild(probe);
    CanvasUpdateRegistry::RegisterForGraphicRebuild(second);
    CanvasUpdateRegistry::RegisterForLayoutRebuild(second);
    CanvasUpdateRegistry::RegisterForLayoutRebuild(probe);
    RenderFrame();
    EXPECT_EQ(2, first->rebuilds);
    EXPECT_EQ(5, second->rebuilds);
    EXPECT_EQ((Strings{"Probe stage 0", "Probe stage 1", "Probe stage 2", "Probe layout done",
                       "Probe stage 3", "Probe stage 4", "Probe graphic done"}),
              Calls());
}
} // namespace
