// The rebuild queue on canvas texts: each text once per queue, the layout
// stage before the render stage, texts destroyed before the flush, the flush
// hooked to the camera; and the kit's events.

#include "Testing/ScriptWorld/ScriptWorld.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "scripts/TextKit/TextKitRebuildQueue.h"
#include "scripts/TextKit/TextKitStyles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using text_kit::TextKitBase;
using text_kit::TextKitEvents;
using text_kit::TextKitRebuildQueue;
using zembla::Ref;

// One log shared by the texts and the event listener, so that a test can compare the order of all
// calls in one list. It outlives a test, which is why SetUp and TearDown both clear it.
std::vector<std::string>& Rebuilds()
{
    static std::vector<std::string> rebuilds;
    return rebuilds;
}

// A text that notes each rebuild as "<name>:<stage>".
class QueuedText final : public TextKitBase
{
    ZEMBLA_CLASS(QueuedText, TextKitBase)
public:
    void Ctor() { TextKitBase::Ctor(); }
    // With both dirty marks empty, marking this text dirty cannot queue it. What is in the queues
    // comes from the explicit registrations in the tests.
    void MarkGeometryDirty() override {}
    void MarkLayoutDirty() override {}
    void RebuildForStage(OrvexEngine::CanvasUpdateStage stage) override
    {
        // The stage number tells which queue made the call: the layout queue gives 0 and the
        // graphic queue gives 3, so "a:3" is a rebuild for rendering.
        Rebuilds().push_back(get_name()->ToUtf8() + ":" + std::to_string(static_cast<int32_t>(stage)));
        if (queueAnother != nullptr)
        {
            TextKitRebuildQueue::RegisterForLayout(queueAnother);
            // Cleared after one use, so a second rebuild of this text does not queue the other one
            // again.
            queueAnother = nullptr;
        }
    }
    // Queued for layout from inside this text's rebuild.
    Ref<TextKitBase> queueAnother;
};

void ZemblaDescribe(zembla::ClassBuilder<QueuedText>& c)
{
    c.Name("", "TextKitTestQueuedText").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&QueuedText::Ctor>(".ctor", zembla::kMethodAttrPublic);
    ZEMBLA_FIELD(c, QueuedText, queueAnother, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(QueuedText);

class EventListener final : public zembla::Object
{
    ZEMBLA_CLASS(EventListener, zembla::Object)
public:
    // The sign keeps the flag's value in the log, so the two raises in the event test can be told
    // apart.
    void Styles(bool flag) { Rebuilds().push_back(flag ? "styles+" : "styles-"); }
};

void ZemblaDescribe(zembla::ClassBuilder<EventListener>& c)
{
    c.Name("", "TextKitTestEventListener").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    // The event test finds the method by this name when it makes its delegate, so the two strings
    // have to match.
    c.Method<&EventListener::Styles>("Styles", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(EventListener);

class RebuildQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The queue and the camera callback are statics that outlast a test. They are saved before
        // anything here can change them and put back in TearDown.
        m_SavedQueue = TextKitRebuildQueue::s_sharedInstance;
        m_SavedPreRender = OrvexEngine::Camera::onPreRender;
        // Without a shared instance the next use of the queue makes a new one, so a test never
        // starts with entries left by another.
        TextKitRebuildQueue::s_sharedInstance = nullptr;
        m_World = std::make_unique<script_world::ScriptWorld>();
        m_Canvas = m_World->NewObject("Canvas");
        m_Canvas->AddComponent<OrvexEngine::RectTransform>();
        m_Canvas->AddComponent<OrvexEngine::Canvas>();
        Rebuilds().clear();
    }
    void TearDown() override
    {
        // The saved statics go back before the world is destroyed, so the test's own queue is no
        // longer the shared one by then.
        TextKitRebuildQueue::s_sharedInstance = m_SavedQueue;
        OrvexEngine::Camera::onPreRender = m_SavedPreRender;
        m_World.reset();
        Rebuilds().clear();
    }

    // The label becomes the object's name, which the text writes to the log: a text made with "a"
    // logs "a:0". The object is a child of the canvas and gets its RectTransform before the
    // script.
    Ref<TextKitBase> NewText(const char* label)
    {
        OrvexEngine::GameObject* object = m_World->NewObject(label, m_Canvas);
        object->AddComponent<OrvexEngine::RectTransform>();
        return Ref<TextKitBase>(m_World->AddScript<QueuedText>(object));
    }

    static void Flush() { TextKitRebuildQueue::FlushBeforeRender(nullptr); }
    // Checks the list and the lookup of both queues, since an entry left in one of the four would
    // show that a flush or an unregister did only part of its work.
    static bool QueuesEmpty()
    {
        Ref<TextKitRebuildQueue> queue = TextKitRebuildQueue::get_sharedInstance();
        return queue->layoutQueue->get_Count() == 0 && queue->layoutLookup->get_Count() == 0 &&
               queue->graphicQueue->get_Count() == 0 && queue->graphicLookup->get_Count() == 0;
    }

    Ref<TextKitRebuildQueue> m_SavedQueue;
    Ref<OrvexEngine::CameraCallback> m_SavedPreRender;
    std::unique_ptr<script_world::ScriptWorld> m_World;
    // A plain pointer to an object made by m_World, so it must not be used once TearDown has reset
    // the world.
    OrvexEngine::GameObject* m_Canvas = nullptr;
};

TEST_F(RebuildQueueTest, ATextQueuedTwiceIsRebuiltOnce)
{
    Ref<TextKitBase> a = NewText("a");
    EXPECT_TRUE(TextKitRebuildQueue::RegisterForLayout(a));
    // False says that the text was already queued; the single "a:0" after the flush shows that no
    // second entry was made.
    EXPECT_FALSE(TextKitRebuildQueue::RegisterForLayout(a));
    Flush();
    EXPECT_EQ(std::vector<std::string>{"a:0"}, Rebuilds());
    EXPECT_TRUE(QueuesEmpty());
    // Emptied: the next registration is new again.
    EXPECT_TRUE(TextKitRebuildQueue::RegisterForLayout(a));
}

TEST_F(RebuildQueueTest, TheLayoutStageRunsBeforeTheRenderStage)
{
    Ref<TextKitBase> a = NewText("a");
    Ref<TextKitBase> b = NewText("b");
    // The render registration comes first on purpose. If the flush followed the order of
    // registration, "a:3" would lead the log.
    EXPECT_TRUE(TextKitRebuildQueue::RegisterForGraphic(a));
    EXPECT_TRUE(TextKitRebuildQueue::RegisterForLayout(a));
    EXPECT_TRUE(TextKitRebuildQueue::RegisterForLayout(b));
    Flush();
    // Within the layout stage the texts keep the order they were registered in, and both are done
    // before the render stage starts.
    EXPECT_EQ((std::vector<std::string>{"a:0", "b:0", "a:3"}), Rebuilds());
    EXPECT_TRUE(QueuesEmpty());
    Rebuilds().clear();
    Flush();
    EXPECT_TRUE(Rebuilds().empty()) << "an empty flush calls nothing";
}

TEST_F(RebuildQueueTest, ATextQueuedDuringTheLayoutFlushIsRebuiltInIt)
{
    Ref<TextKitBase> a = NewText("a");
    Ref<TextKitBase> b = NewText("b");
    // Rebuilding a registers b while the layout queue is being walked. The walk has to see the
    // longer list: with a count taken at the start, b would be missed.
    static_cast<QueuedText*>(a.Get())->queueAnother = b;
    TextKitRebuildQueue::RegisterForLayout(a);
    Flush();
    EXPECT_EQ((std::vector<std::string>{"a:0", "b:0"}), Rebuilds());
    EXPECT_TRUE(QueuesEmpty());
}

TEST_F(RebuildQueueTest, UnregisterTakesATextOffBothQueues)
{
    Ref<TextKitBase> a = NewText("a");
    Ref<TextKitBase> b = NewText("b");
    // Unregistering is allowed at any time, also for a text that was never queued.
    TextKitRebuildQueue::Unregister(a);
    EXPECT_TRUE(QueuesEmpty()) << "a text in neither queue changes nothing";
    TextKitRebuildQueue::RegisterForLayout(a);
    TextKitRebuildQueue::RegisterForGraphic(a);
    // b stays registered to show that taking a off leaves other entries of the same queue in
    // place.
    TextKitRebuildQueue::RegisterForGraphic(b);
    TextKitRebuildQueue::Unregister(a);
    Flush();
    EXPECT_EQ(std::vector<std::string>{"b:3"}, Rebuilds());
}

TEST_F(RebuildQueueTest, ATextDestroyedBeforeTheFlushIsSkipped)
{
    Ref<TextKitBase> a = NewText("a");
    Ref<TextKitBase> b = NewText("b");
    TextKitRebuildQueue::RegisterForGraphic(a);
    TextKitRebuildQueue::RegisterForGraphic(b);
    // a is destroyed between its registration and the flush. The flush must not rebuild it, and
    // must still go on to b.
    OrvexEngine::Object::DestroyImmediate(a.Get());
    Flush();
    EXPECT_EQ(std::vector<std::string>{"b:3"}, Rebuilds());
    EXPECT_TRUE(QueuesEmpty());
}

TEST_F(RebuildQueueTest, TheQueueHooksItsFlushToTheCameraOnce)
{
    // Emptied first, so a callback found afterwards was put there by the new queue.
    OrvexEngine::Camera::onPreRender = nullptr;
    Ref<TextKitRebuildQueue> queue = TextKitRebuildQueue::get_sharedInstance();
    EXPECT_EQ(queue.Get(), TextKitRebuildQueue::get_sharedInstance().Get());
    ASSERT_NE(nullptr, OrvexEngine::Camera::onPreRender);
    // Kept to compare by identity at the end: the same object means that registering and flushing
    // did not hook the camera again.
    Ref<zembla::Object> hooked(OrvexEngine::Camera::onPreRender.AsObject());
    Ref<TextKitBase> a = NewText("a");
    TextKitRebuildQueue::RegisterForLayout(a);
    // Goes through the camera callback instead of calling the flush, which proves that the hook
    // leads to it.
    OrvexEngine::Camera::FireOnPreRender(nullptr);
    EXPECT_EQ(std::vector<std::string>{"a:0"}, Rebuilds());
    EXPECT_EQ(hooked.Get(), OrvexEngine::Camera::onPreRender.AsObject());
}

TEST_F(RebuildQueueTest, EventsCallTheirListenersAndNothingWithoutThem)
{
    // The event lists must exist before a listener is added or an event raised.
    TextKitEvents::EnsureLists();
    // No listeners: nothing happens.
    TextKitEvents::RaiseBeforeRender();
    TextKitEvents::RaiseTextChanged(nullptr);
    TextKitEvents::RaiseProgress(nullptr, zembla::New<text_kit::TextKitProgressArgs>(1, 0.5f));
    EXPECT_TRUE(Rebuilds().empty());

    Ref<EventListener> listener = zembla::New<EventListener>();
    auto callback = zembla::NewDelegate<OrvexEngine::ScriptAction<bool>>(
        Ref<zembla::Object>(listener.AsObject()),
        zembla::FindMethod(zembla::ClassOf<EventListener>(), "Styles", 1, 1));
    TextKitEvents::OnStylesChanged->Add(callback);
    // A style's codes rebuilt announce the change.
    Ref<text_kit::TextKitTextStyle> style = zembla::New<text_kit::TextKitTextStyle>();
    // Rebuilding the codes raises the event with true, which logs "styles+". The direct raise
    // after it passes false and logs "styles-".
    style->RebuildCodes();
    TextKitEvents::RaiseStylesChanged(false);
    // The list is static, so a listener left in it would still be called by later tests.
    TextKitEvents::OnStylesChanged->Remove(callback);
    EXPECT_EQ((std::vector<std::string>{"styles+", "styles-"}), Rebuilds());
}
} // namespace
