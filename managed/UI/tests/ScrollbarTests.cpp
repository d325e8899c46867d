/*
 * Checks how a scrollbar turns input into a position, by calling its handlers directly and reading
 * back the value, the handle's anchors and the listener's log. The fixture builds a bar with its
 * sliding area and handle, then hooks a probe to the value-changed event. The probe writes to the
 * shared Calls() log, which tests clear before the part they judge. Paging needs frames, so those
 * tests also step the world between press and release.
 */
#include "managed/UI/Controls/Scrollbar.h"
#include "managed/UI/Events/EventSystemTypes.h"
#include "managed/UI/tests/ControlTestSupport.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
using namespace OrvexEngine;
using namespace ui_test;
using GameObject = OrvexEngine::GameObject;
using zembla::Ref;
using Strings = std::vector<std::string>;

// Three significant digits hide float residue: a page from 0.8 by 0.2 reads "0.6" even if the sum
// is a few bits off. A result meant to be zero gets no such help, because a tiny remainder would
// print as itself.
std::string Number(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", static_cast<double>(v));
    return text;
}

// Notes "value <v>" for every position it hears.
class ScrollbarListenerProbe final : public zembla::Object
{
    ZEMBLA_CLASS(ScrollbarListenerProbe, zembla::Object)
public:
    void Changed(float value) { Calls().push_back("value " + Number(value)); }
};

void ZemblaDescribe(zembla::ClassBuilder<ScrollbarListenerProbe>& c)
{
    c.Name("", "UITestScrollbarListenerProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    // NewScrollbar looks the method up by this name, so the two strings must agree.
    c.Method<&ScrollbarListenerProbe::Changed>("Changed", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(ScrollbarListenerProbe);

// A 20 x 100 scrollbar centred on the origin of the world x-y plane (its
// track from y = -50 to 50), its handle stretched over the anchors the
// scrollbar gives it. Screen points are world points here.
class ScrollbarTest : public ControlTest
{
protected:
    // Builds Bar, Sliding Area and Handle as a chain, the last two filling their parent. The probe
    // is hooked up last and the log then emptied, so tests start with no calls from the set-up.
    // Each call replaces m_Probe.
    Scrollbar* NewScrollbar(ScrollbarDirection direction)
    {
        Scrollbar* bar = NewControl<Scrollbar>("Bar");
        bar->get_gameObject()->GetComponent<RectTransform>()->set_sizeDelta(Vector2(20, 100));
        GameObject* area = Stretched("Sliding Area", bar->get_gameObject());
        GameObject* handle = Stretched("Handle", area);
        bar->set_direction(direction);
        bar->set_handleRect(Ref<RectTransform>(handle->GetComponent<RectTransform>()));
        m_Probe = zembla::New<ScrollbarListenerProbe>();
        bar->get_valueChanged()->AddListener(zembla::NewDelegate<ScriptAction<float>>(
            m_Probe, zembla::FindMethod(zembla::ClassOf<ScrollbarListenerProbe>(), "Changed", 1, 1)));
        Calls().clear();
        return bar;
    }
    Ref<PointerEventData> PointerAt(float x, float y)
    {
        Ref<PointerEventData> data = Pointer();
        data->position = Vector2(x, y);
        return data;
    }
    // Reads y alone, which suits the two vertical directions used here.
    static Vector2 HandleSpan(Scrollbar* bar)
    {
        return Vector2(bar->get_handleRect()->get_anchorMin().y, bar->get_handleRect()->get_anchorMax().y);
    }

private:
    // With anchors at the parent's corners and a zero size, the rect fills its parent.
    GameObject* Stretched(const char* name, GameObject* parent)
    {
        GameObject* object = NewRectObject(name, parent, 0, 0, 0, 0);
        RectTransform* rect = object->GetComponent<RectTransform>();
        rect->set_anchorMin(Vector2(0, 0));
        rect->set_anchorMax(Vector2(1, 1));
        return object;
    }
    Ref<ScrollbarListenerProbe> m_Probe;
};

TEST_F(ScrollbarTest, StepsSnapTheShownPositionAndKeepTheStoredOne)
{
    struct Case
    {
        float input, shown;
    };
    Scrollbar* bar = NewScrollbar(ScrollbarDirection::BottomToTop);
    bar->set_stepCount(5);
    EXPECT_EQ(0.25f, bar->get_keyStep());
    // Five steps lie 1 / (5 - 1) = 0.25 apart. 0.3 is 1.2 steps and snaps to 1; 0.375 is 1.5 steps
    // and goes up to 2, but 0.125 is 0.5 steps and goes down to 0, so halves go to the even step.
    // 1.7 is clamped to 1 before it is stored.
    for (const Case& c : {Case{0.3f, 0.25f}, Case{0.375f, 0.5f}, Case{0.125f, 0}, Case{1.7f, 1}})
    {
        SCOPED_TRACE(c.input);
        bar->set_value(c.input);
        EXPECT_EQ(c.input > 1 ? 1 : c.input, bar->m_StoredValue);
        EXPECT_EQ(c.shown, bar->get_value());
    }
    // Fewer than two steps give no spacing to divide by, so the key step is a fixed 0.1.
    for (int32_t steps : {0, 1})
    {
        bar->set_stepCount(steps);
        EXPECT_FLOAT_EQ(0.1f, bar->get_keyStep());
    }
    bar->set_size(1.5f);
    EXPECT_EQ(1, bar->get_size());
    bar->set_size(-1);
    EXPECT_EQ(0, bar->get_size());

    bar->set_size(0.2f);
    bar->set_stepCount(3);
    bar->set_value(0.5f);
    const Vector2 span = HandleSpan(bar);
    Calls().clear();
    // With three steps 0.6 still snaps to 0.5: the stored value changes while the shown one does
    // not, and listeners hear about the shown one.
    bar->set_value(0.6f);
    EXPECT_EQ(0.6f, bar->m_StoredValue);
    EXPECT_EQ(0.5f, bar->get_value());
    EXPECT_EQ(span, HandleSpan(bar)) << "the handle stays";
    EXPECT_TRUE(Calls().empty()) << "the shown position did not move";
}

TEST_F(ScrollbarTest, APressBesideTheHandlePagesEachFrameUntilTheHandleReachesItAndADragStopsIt)
{
    Scrollbar* bar = NewScrollbar(ScrollbarDirection::BottomToTop);
    bar->set_value(1);
    EXPECT_EQ(Vector2(0.8f, 1), HandleSpan(bar));
    Calls().clear();
    // y = -40 is 0.1 along the track. Pages of 0.2 take the value from 1 through 0.8, 0.6, 0.4 and
    // 0.2 to 0. At 0.2 the handle spans 0.16 to 0.36 and still misses the pointer; at 0 it spans 0
    // to 0.2 and covers it, which makes five calls.
    Ref<PointerEventData> press = PointerAt(0, -40);
    bar->OnPointerDown(press);
    EXPECT_EQ((Strings{"value 0.8"}), Calls()) << "the first page at once";
    World().Step(8);
    ASSERT_EQ(5u, Calls().size()) << "one page a frame, then none with the handle under the pointer";
    EXPECT_EQ("value 0.6", Calls()[1]);
    EXPECT_NEAR(0, bar->get_value(), 1e-6) << Calls()[4];
    bar->OnPointerUp(press);
    World().Step(2);
    EXPECT_EQ(5u, Calls().size()) << "the release ends the paging";

    Calls().clear();
    Ref<PointerEventData> above = PointerAt(0, 40);
    bar->OnPointerDown(above);
    EXPECT_EQ((Strings{"value 0.2"}), Calls());
    bar->OnBeginDrag(above);
    World().Step(3);
    EXPECT_EQ(1u, Calls().size()) << "a drag ends the paging";
    bar->OnPointerUp(above);

    // A handle filling the track neither pages nor drags.
    bar->set_size(1);
    Calls().clear();
    bar->OnPointerDown(PointerAt(0, 80));
    bar->OnBeginDrag(PointerAt(0, 80));
    bar->OnDrag(PointerAt(0, -80));
    World().Step(2);
    EXPECT_TRUE(Calls().empty());
    EXPECT_FLOAT_EQ(0.2f, bar->get_value());
}

TEST_F(ScrollbarTest, TopToBottomIsZeroAtTheTopForLayoutAndDragging)
{
    Scrollbar* bar = NewScrollbar(ScrollbarDirection::TopToBottom);
    EXPECT_EQ(Vector2(0.8f, 1), HandleSpan(bar)) << "0 at the top";
    bar->set_value(1);
    EXPECT_EQ(Vector2(0, 0.2f), HandleSpan(bar));

    Ref<PointerEventData> grab = PointerAt(0, -37); // 3 above the handle's centre
    bar->OnBeginDrag(grab);
    EXPECT_FLOAT_EQ(3, bar->m_GrabOffset.y);
    // The handle is 20 high, so its centre travels 80 units, from y = 40 to -40. The grab offset
    // of 3 is taken off the pointer first: 43 gives centre 40 and value 0, and 3 gives centre 0
    // and 40 / 80 = 0.5.
    bar->OnDrag(PointerAt(0, 43)); // the handle's centre to y = 40: the top
    EXPECT_FLOAT_EQ(0, bar->get_value());
    bar->OnDrag(PointerAt(0, 3)); // centre to 0: the middle
    EXPECT_FLOAT_EQ(0.5f, bar->get_value());
    bar->OnDrag(PointerAt(0, -90));
    EXPECT_EQ(1, bar->get_value()) << "clamped";

    bar->set_direction(ScrollbarDirection::BottomToTop);
    bar->OnDrag(PointerAt(0, 43));
    EXPECT_FLOAT_EQ(1, bar->get_value());
}

TEST_F(ScrollbarTest, MovesAlongAVerticalBarStepItByTheKeyStep)
{
    EventSystem* system = World().AddScript<EventSystem>(World().NewObject("Events"));
    Scrollbar* bar = NewScrollbar(ScrollbarDirection::TopToBottom);
    bar->set_stepCount(5);
    // Zero is at the top, so a move down raises the value: 0, 0.25, 0.5, then back to 0.25.
    for (auto [move, expected] : {std::pair{kMoveDirectionDown, 0.25f}, std::pair{kMoveDirectionDown, 0.5f},
                                  std::pair{kMoveDirectionUp, 0.25f}})
    {
        Ref<AxisEventData> data = zembla::New<AxisEventData>(Ref<EventSystem>(system));
        data->moveDir = move;
        bar->OnMove(data);
        EXPECT_EQ(expected, bar->get_value());
    }
    system->SetSelected(nullptr);
}
} // namespace
