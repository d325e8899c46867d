/*
 * Drives a slider through its setters and event handlers, then compares its stored value, the
 * anchors of its fill and handle, and what its listeners heard. Listeners append text to the log
 * behind Calls(), which tests clear just before the act they measure, so leftovers from the setup
 * do not count. The base fixture builds the slider and its parts; one derived fixture adds an
 * event system for moves between controls, the other a clip, a controller and a director that
 * write the stored value from outside the setters. Both derived fixtures run the base SetUp first,
 * since they build on what it prepares.
 */
#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Bindings/AnimationBinding.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animation/Director/DirectorManager.h"
#include "Runtime/Animation/tests/AnimationSetTestSupport.h"
#include "Runtime/Animation/tests/ControllerTestSupport.h"
#include "Runtime/Foundation/Hashing/CRC32.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Testing/ObjectModel/ObjectTransferBytes.h"
#include "managed/OrvexEngine/Animator.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/UI/Controls/Slider.h"
#include "managed/UI/Events/EventSystemTypes.h"
#include "managed/UI/tests/ControlTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace OrvexEngine;
using namespace ui_test;
using GameObject = OrvexEngine::GameObject;
using Component = OrvexEngine::Component;
using zembla::Ref;
using Strings = std::vector<std::string>;

// "%g" drops trailing zeros, so 5.0f gives "5" and 0.75f gives "0.75"; the expected strings such
// as "value 5" rely on this. It keeps six significant digits, so values closer than that look
// alike in the log.
std::string Number(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

// Notes "value <v>" for every value it hears.
class SliderListenerProbe final : public zembla::Object
{
    ZEMBLA_CLASS(SliderListenerProbe, zembla::Object)
public:
    void Changed(float value) { Calls().push_back("value " + Number(value)); }
};

void ZemblaDescribe(zembla::ClassBuilder<SliderListenerProbe>& c)
{
    // The name "Changed" registered below is what NewSlider passes to FindMethod, so the two
    // strings must stay equal.
    c.Name("", "UITestSliderListenerProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&SliderListenerProbe::Changed>("Changed", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(SliderListenerProbe);

// Switches its target off on every value it hears, as a user's listener may.
class SliderSwitchOffProbe final : public zembla::Object
{
    ZEMBLA_CLASS(SliderSwitchOffProbe, zembla::Object)
public:
    void Changed(float value)
    {
        // The entry is logged before the target goes off, so the log shows the call whatever the
        // switch-off sets in motion.
        Calls().push_back("off " + Number(value));
        target->SetActive(false);
    }
    // Must be set before the first value arrives, because Changed uses it without a null check.
    Ref<GameObject> target;
};

void ZemblaDescribe(zembla::ClassBuilder<SliderSwitchOffProbe>& c)
{
    c.Name("", "UITestSliderSwitchOffProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, SliderSwitchOffProbe, target, zembla::kFieldAttrPublic);
    c.Method<&SliderSwitchOffProbe::Changed>("Changed", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(SliderSwitchOffProbe);

// A 100 x 20 slider centred on the origin of the world x-y plane (x from -50
// to 50), with a fill area and a handle area filling it; the fill and the
// 10-wide handle are their children. Screen points are world points here.
class SliderTest : public ControlTest
{
protected:
    // Builds the parts first and adds the listener last, then clears the log, so a test starts
    // with nothing heard. The slider has its default range and direction here; tests change those
    // themselves.
    Slider* NewSlider(const char* name = "S", float x = 0, GameObject* parent = nullptr)
    {
        Slider* slider = NewControl<Slider>(name, parent, x, 0);
        RectTransform* rect = Rect(slider);
        rect->set_sizeDelta(Vector2(100, 20));
        GameObject* fillArea = Stretched("Fill Area", slider->get_gameObject());
        GameObject* handleArea = Stretched("Handle Area", slider->get_gameObject());
        GameObject* fill = Stretched("Fill", fillArea);
        // The size is relative to the anchors. Along the slider's axis the handle's two anchors
        // coincide, so 10 is its whole width; across the axis they span the area, so 0 means as
        // tall as the area.
        GameObject* handle = NewRectObject("Handle", handleArea, 0, 0, 10, 0);
        slider->set_fillRect(Ref<RectTransform>(fill->GetComponent<RectTransform>()));
        slider->set_handleRect(Ref<RectTransform>(handle->GetComponent<RectTransform>()));
        // Each call replaces the probe held by the fixture, but all probes write to the same log,
        // so entries do not tell which slider sent them.
        m_Probe = zembla::New<SliderListenerProbe>();
        slider->get_valueChanged()->AddListener(zembla::NewDelegate<ScriptAction<float>>(
            m_Probe, zembla::FindMethod(zembla::ClassOf<SliderListenerProbe>(), "Changed", 1, 1)));
        Calls().clear();
        return slider;
    }
    static RectTransform* Rect(Component* component)
    {
        return component->get_gameObject()->GetComponent<RectTransform>();
    }
    Ref<PointerEventData> PointerAt(float x, float y)
    {
        Ref<PointerEventData> data = Pointer();
        data->position = Vector2(x, y);
        return data;
    }

private:
    GameObject* Stretched(const char* name, GameObject* parent)
    {
        // A zero size with anchors at (0, 0) and (1, 1) makes the rectangle match its parent's
        // exactly, and it follows when the parent is resized.
        GameObject* object = NewRectObject(name, parent, 0, 0, 0, 0);
        RectTransform* rect = object->GetComponent<RectTransform>();
        rect->set_anchorMin(Vector2(0, 0));
        rect->set_anchorMax(Vector2(1, 1));
        return object;
    }
    Ref<SliderListenerProbe> m_Probe;
};

TEST_F(SliderTest, ValuesAreClampedRoundedHalfToEvenAndHeardOnlyOnAChange)
{
    struct Case
    {
        const char* what;
        float min, max;
        bool integersOnly;
        float input;
        float stored;
        // Whether the listener runs. It compares the constrained result with the value before, not
        // the raw input: -3 clamps to 0, which is already stored, so nothing is heard.
        bool heard;
    };
    // The half cases separate rounding to even from rounding away from zero: 2.5 gives 2 and -2.5
    // gives -2, where rounding away would give 3 and -3. 3.5 gives 4 either way and rules out
    // plain truncation.
    const Case cases[] = {
        {"a value inside the range", 0, 1, false, 0.25f, 0.25f, true},
        {"below the minimum", 0, 1, false, -3, 0, false}, // already 0
        {"above the maximum", 0, 1, false, 7, 1, true},
        {"2.5 in whole numbers", 0, 10, true, 2.5f, 2, true},
        {"3.5 in whole numbers", 0, 10, true, 3.5f, 4, true},
        {"-2.5 in whole numbers", -10, 10, true, -2.5f, -2, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Slider* slider = NewSlider();
        slider->set_maxValue(c.max);
        slider->set_minValue(c.min);
        slider->set_integersOnly(c.integersOnly);
        // Starts each case from 0 without notifying, after the range and the rounding are set, so
        // that "heard" is measured against a known value.
        slider->SetValue(0, false);
        Calls().clear();
        slider->set_value(c.input);
        EXPECT_EQ(c.stored, slider->m_StoredValue);
        EXPECT_EQ(c.stored, slider->get_value());
        EXPECT_EQ(c.heard ? Strings{"value " + Number(c.stored)} : Strings{}, Calls());
        Calls().clear();
        slider->SetValue(c.stored, true);
        EXPECT_TRUE(Calls().empty()) << "the stored value again calls nothing";
        // Each case builds its own slider in the same place, so the finished one is switched off
        // before the next is made.
        slider->get_gameObject()->SetActive(false);
    }
}

TEST_F(SliderTest, ABoundMovedPastTheValueMovesItAndNotifies)
{
    Slider* slider = NewSlider();
    slider->set_maxValue(10);
    slider->set_value(3);
    Calls().clear();
    // The value 3 lies below the new minimum, so it moves up to 5. The fraction is then (5 - 5) /
    // (10 - 5) = 0.
    slider->set_minValue(5);
    EXPECT_EQ(5, slider->get_value());
    EXPECT_EQ((Strings{"value 5"}), Calls());
    EXPECT_EQ(0, slider->get_fraction());
    Calls().clear();
    slider->set_maxValue(4); // below the minimum: not rejected
    EXPECT_EQ(4, slider->get_value()) << "an input not below the minimum clamps to the maximum";
    EXPECT_EQ((Strings{"value 4"}), Calls());
    // The range is now inverted, from 5 down to 4. The lower bound is tested first: 1 is below 5
    // and becomes 5, even though that is above the maximum. Swapping the two tests in the clamp
    // would change this result.
    slider->set_value(1);
    EXPECT_EQ(5, slider->get_value()) << "an input below the minimum clamps to the minimum";

    slider->set_minValue(2);
    slider->set_maxValue(2);
    // With both bounds at 2 the fraction would divide zero by zero; it is defined as 0 instead. In
    // the other direction any fraction maps to 2, the one value in the range.
    EXPECT_EQ(0, slider->get_fraction()) << "a degenerate range";
    slider->set_fraction(0.5f);
    EXPECT_EQ(2, slider->get_value());
}

TEST_F(SliderTest, TheFillAndHandleAnchorsFollowTheValueInEachDirection)
{
    struct Case
    {
        SliderDirection direction;
        Vector2 fillMin, fillMax, handleMin, handleMax;
    };
    // All rows show the value 0.25. The reversed directions measure from the far end, so the fill
    // runs from 1 - 0.25 = 0.75 to 1 and the handle sits at 0.75. Across the axis the anchors stay
    // at 0 and 1.
    const Case cases[] = {
        {SliderDirection::LeftToRight, {0, 0}, {0.25f, 1}, {0.25f, 0}, {0.25f, 1}},
        {SliderDirection::RightToLeft, {0.75f, 0}, {1, 1}, {0.75f, 0}, {0.75f, 1}},
        {SliderDirection::BottomToTop, {0, 0}, {1, 0.25f}, {0, 0.25f}, {1, 0.25f}},
        {SliderDirection::TopToBottom, {0, 0.75f}, {1, 1}, {0, 0.75f}, {1, 0.75f}},
    };
    Slider* slider = NewSlider();
    slider->set_value(0.25f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.direction));
        slider->set_direction(c.direction);
        EXPECT_EQ(c.fillMin, slider->get_fillRect()->get_anchorMin());
        EXPECT_EQ(c.fillMax, slider->get_fillRect()->get_anchorMax());
        EXPECT_EQ(c.handleMin, slider->get_handleRect()->get_anchorMin());
        EXPECT_EQ(c.handleMax, slider->get_handleRect()->get_anchorMax());
        EXPECT_EQ(Vector2(10, 0), slider->get_handleRect()->get_sizeDelta()) << "the handle keeps its size";
    }

    // A filled image shows the value by its fill fraction; the anchors stay whole.
    slider->set_direction(SliderDirection::LeftToRight);
    // The image is added after the slider was given its fill, so the fill is cleared and set again
    // for the slider to find the image on it.
    Image* image = World().AddScript<Image>(slider->get_fillRect()->get_gameObject());
    image->set_type(Image::Filled);
    slider->set_fillRect(Ref<RectTransform>());
    slider->set_fillRect(Ref<RectTransform>(image->get_gameObject()->GetComponent<RectTransform>()));
    slider->set_value(0.5f);
    EXPECT_EQ(0.5f, image->get_fillFraction());
    EXPECT_EQ(Vector2(1, 1), slider->get_fillRect()->get_anchorMax());
}

TEST_F(SliderTest, APressOnTheHandleKeepsTheValueAndAPressBesideItJumpsThere)
{
    Slider* slider = NewSlider();
    slider->set_value(0.5f); // handle from x = -5 to 5
    Calls().clear();
    // The press at 3 falls within the handle, so the slider keeps the distance from the handle's
    // centre (3 - 0 = 3) as the grab offset and leaves the value alone. Without that offset the
    // handle would jump under the pointer as the drag begins.
    slider->OnPointerDown(PointerAt(3, 0));
    EXPECT_EQ(0.5f, slider->get_value());
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(3, slider->m_GrabOffset.x);
    // The offset is taken off before the position is turned into a value: 28 - 3 = 25, and (25 +
    // 50) / 100 = 0.75.
    slider->OnDrag(PointerAt(28, 0)); // the grab point 3 right of the handle's centre
    EXPECT_EQ(0.75f, slider->get_value());
    slider->OnPointerUp(PointerAt(28, 0));

    Calls().clear();
    // The handle now spans 20 to 30, so -40 misses it. The old offset must be reset to 0, or the
    // jump would land 3 units off; the value becomes (-40 + 50) / 100 = 0.1.
    slider->OnPointerDown(PointerAt(-40, 0));
    EXPECT_EQ(0, slider->m_GrabOffset.x);
    EXPECT_FLOAT_EQ(0.1f, slider->get_value());
    EXPECT_EQ(1u, Calls().size());
    // The raw result is (-90 + 50) / 100 = -0.4, which is held at 0.
    slider->OnDrag(PointerAt(-90, 0));
    EXPECT_EQ(0, slider->get_value()) << "clamped to the track";
    slider->OnPointerUp(PointerAt(-90, 0));

    slider->set_direction(SliderDirection::RightToLeft);
    // The point is a quarter of the way from the left, (-25 + 50) / 100 = 0.25, which reads as 1 -
    // 0.25 = 0.75 in this direction.
    slider->OnPointerDown(PointerAt(-25, 0));
    EXPECT_EQ(0.75f, slider->get_value()) << "reversed: the left end is the maximum";
    slider->OnPointerUp(PointerAt(-25, 0));

    Calls().clear();
    // The right-button press comes while the slider is still interactable, so the button alone has
    // to reject it. The drag after it uses a plain pointer, so there the interactable flag has to.
    slider->OnPointerDown(Pointer(kPointerButtonRight));
    slider->set_interactable(false);
    slider->OnDrag(PointerAt(40, 0));
    EXPECT_TRUE(Calls().empty()) << "only an interactable slider and the left button drag";

    Ref<PointerEventData> potential = PointerAt(0, 0);
    potential->useDragThreshold = true;
    // Clearing the flag lets a drag begin with the first movement, without the distance the event
    // system otherwise waits for.
    slider->OnPotentialDrag(potential);
    EXPECT_FALSE(potential->useDragThreshold);
}

// Adds an event system, so that a test can tell a move that steps the value from one that hands
// the selection to another control.
class SliderNavigationTest : public SliderTest
{
protected:
    void SetUp() override
    {
        SliderTest::SetUp();
        m_System = World().AddScript<EventSystem>(World().NewObject("Events"));
    }
    void TearDown() override
    {
        // The selection is cleared before the base fixture is torn down, while the event system
        // can still be used.
        m_System->SetSelected(nullptr);
        SliderTest::TearDown();
    }
    // Selects the slider again before each move, so a move that left it does not affect the next
    // one. The result is the object selected afterwards: the slider itself if it stepped or
    // stayed, otherwise the neighbour it moved to.
    GameObject* Move(Slider* slider, MoveDirection direction)
    {
        m_System->SetSelected(slider->get_gameObject());
        Ref<AxisEventData> data = zembla::New<AxisEventData>(Ref<EventSystem>(m_System));
        data->moveDir = direction;
        slider->OnMove(data);
        return m_System->get_currentSelected().Get();
    }
    EventSystem* m_System;
};

TEST_F(SliderNavigationTest, MovesAlongTheAxisStepTheValueAndMovesAcrossItSelectNeighbours)
{
    Slider* slider = NewSlider();
    Selectable* above = NewControl<Selectable>("Above", nullptr, 0, 60);
    Selectable* below = NewControl<Selectable>("Below", nullptr, 0, -60);
    // Placed along the slider's axis on purpose: the horizontal slider has to step instead of
    // selecting it, while the vertical slider further down has to leave sideways.
    NewControl<Selectable>("Right", nullptr, 120, 0);
    slider->set_value(0.5f);
    // A step is a tenth of the range, here (1 - 0) / 10. Repeated steps of 0.1 gather rounding
    // error, hence the comparisons with a tolerance: 0.5 + 0.1 = 0.6, then two steps back give
    // 0.4.
    EXPECT_FLOAT_EQ(0.1f, slider->get_keyStep());

    EXPECT_EQ(slider->get_gameObject(), Move(slider, kMoveDirectionRight)) << "no neighbour along the axis";
    EXPECT_FLOAT_EQ(0.6f, slider->get_value());
    Move(slider, kMoveDirectionLeft);
    Move(slider, kMoveDirectionLeft);
    EXPECT_FLOAT_EQ(0.4f, slider->get_value());
    EXPECT_EQ(above->get_gameObject(), Move(slider, kMoveDirectionUp));
    EXPECT_EQ(below->get_gameObject(), Move(slider, kMoveDirectionDown));
    EXPECT_FLOAT_EQ(0.4f, slider->get_value());

    slider->set_direction(SliderDirection::RightToLeft);
    Move(slider, kMoveDirectionRight);
    EXPECT_FLOAT_EQ(0.3f, slider->get_value()) << "moving right decreases a right-to-left slider";

    // Whole numbers step by 1. The slider still runs right to left, so a move to the left adds: 5
    // + 1 = 6.
    slider->set_maxValue(10);
    slider->set_integersOnly(true);
    slider->set_value(5);
    EXPECT_EQ(1, slider->get_keyStep());
    Move(slider, kMoveDirectionLeft);
    EXPECT_EQ(6, slider->get_value());

    // A vertical slider steps up and down and leaves sideways.
    slider->set_direction(SliderDirection::BottomToTop);
    Move(slider, kMoveDirectionUp);
    EXPECT_EQ(7, slider->get_value());
    // The neighbour's identity is not checked, just that the selection left the slider; the value
    // staying at 7 shows that the move did not step as well.
    EXPECT_NE(slider->get_gameObject(), Move(slider, kMoveDirectionRight));
    EXPECT_EQ(7, slider->get_value());

    // Explicit navigation without neighbours: every move steps along the axis.
    Navigation explicitNone = Navigation::Defaults();
    explicitNone.set_mode(kNavigationModeExplicit);
    slider->set_navigation(explicitNone);
    // Down runs against the bottom-to-top direction, so it subtracts: 7 - 1 = 6.
    Move(slider, kMoveDirectionDown);
    EXPECT_EQ(6, slider->get_value());
}

TEST_F(SliderTest, ChangingDirectionWithFlipLayoutSwapsTheAxesOnceThenFlipsVertically)
{
    Slider* slider = NewSlider();
    RectTransform* rect = Rect(slider);
    // The two components differ, and neither is 0.5, so a missing swap or a missing mirror would
    // each show up in the result.
    rect->set_pivot(Vector2(0.2f, 0.6f));
    rect->set_anchoredPosition(Vector2(7, 3));
    // The handle area is used rather than the handle, because the slider drives the handle's own
    // anchors and would overwrite values set there.
    RectTransform* child = Rect(slider->get_handleRect().Get())->get_parent()->GetComponent<RectTransform>();
    child->set_anchorMin(Vector2(0, 0));
    child->set_anchorMax(Vector2(0.25f, 1));
    child->set_anchoredPosition(Vector2(5, 2));
    child->set_sizeDelta(Vector2(4, 6));

    // Going from a horizontal to a vertical direction swaps x and y, and ending in a reversed one
    // mirrors y. The pivot goes (0.2, 0.6) to (0.6, 0.2) to (0.6, 0.8).
    slider->ChangeDirection(SliderDirection::TopToBottom, true);
    EXPECT_EQ(SliderDirection::TopToBottom, slider->get_direction());
    // The slider keeps its position; its pivot and size swap, then the pivot mirrors on y.
    EXPECT_FLOAT_EQ(0.6f, rect->get_pivot().x);
    EXPECT_FLOAT_EQ(0.8f, rect->get_pivot().y);
    EXPECT_EQ(Vector2(20, 100), rect->get_sizeDelta());
    EXPECT_EQ(Vector2(7, 3), rect->get_anchoredPosition());
    // A child swaps everything, then mirrors its anchors and position on y.
    EXPECT_EQ(Vector2(0, 0.75f), child->get_anchorMin()) << "swapped to (0, 0)-(1, 0.25), then mirrored";
    EXPECT_EQ(Vector2(1, 1), child->get_anchorMax());
    EXPECT_EQ(Vector2(2, -5), child->get_anchoredPosition());
    EXPECT_EQ(Vector2(6, 4), child->get_sizeDelta());

    // Both directions are vertical and opposite, so a flip would have mirrored the pivot to 1 -
    // 0.8 = 0.2.
    slider->ChangeDirection(SliderDirection::BottomToTop, false);
    EXPECT_FLOAT_EQ(0.8f, rect->get_pivot().y) << "without flipLayout only the direction changes";
}

TEST_F(SliderTest, AnAnimatedValueIsConstrainedAndHeardWhenTheLayoutMoves)
{
    Slider* slider = NewSlider();
    // Written straight to the field, as an animation does, so neither the clamp nor the listeners
    // of the setter have run yet.
    slider->m_StoredValue = 1.5f;
    slider->OnDidApplyAnimationProperties();
    EXPECT_EQ(1, slider->m_StoredValue);
    EXPECT_EQ(Vector2(1, 1), slider->get_fillRect()->get_anchorMax());
    EXPECT_EQ((Strings{"value 1"}), Calls());
    Calls().clear();
    // By the time of this callback the old value is already overwritten, so a change is recognised
    // by whether the fill and handle still show something else. Here they already stand at 1, so
    // the listener is not called again.
    slider->OnDidApplyAnimationProperties();
    EXPECT_TRUE(Calls().empty()) << "the parts already show the value";
}

// Sliders whose values an animator drives: the animator's own slider and the
// sliders of its children "Knob" and "Thumb". The sliders' script asset names
// the behaviour the clip's curves bind, and the player loop's director stages
// evaluate and write them. Each changed object is told when the write pass's
// walk reaches the next one, so the first is told with curves still to write.
class SliderAnimationTest : public SliderTest
{
protected:
    // Exactly representable as a float, which allows the plain equality checks on values and
    // anchors.
    static constexpr float kAnimated = 0.75f;

    // Serves both as the names of the child objects and as the source of the path hashes in the
    // clip. Using one list for both keeps the curves bound to the sliders.
    static constexpr const char* kChildren[] = {"Knob", "Thumb"};
    // The animator's own slider first.
    using AnimatedSliders = std::vector<Slider*>;

    void SetUp() override
    {
        SliderTest::SetUp();
        // Remembers whether the director was already there, so that TearDown destroys it only if
        // this fixture created it.
        m_OwnsDirector = GetDirectorManagerPtr() == nullptr;
        if (m_OwnsDirector)
            CreateDirectorManager();
        // The sliders' script asset; its image is not among the ones the
        // test runtime's manager loads, so the asset is handed its class.
        m_Script = CreateMonoScriptForClass(zembla::ClassOf<Slider>());
        m_Script->RebuildCache(zembla::ClassOf<Slider>());
        // Comes after the script asset, because the clip's bindings store the script's instance
        // ID.
        m_Controller = SliderController();
    }
    void TearDown() override
    {
        // The base fixture is torn down before the assets its animators play. The assets then go
        // from user to used: the controller, its clip, and the script the clip's bindings refer
        // to. The director goes last.
        SliderTest::TearDown();
        for (::Object* asset : {static_cast<::Object*>(m_Controller), static_cast<::Object*>(m_Clip),
                                static_cast<::Object*>(m_Script)})
            DestroyAndFreeObject(asset);
        if (m_OwnsDirector)
            DestroyDirectorManager();
    }
    // The sliders (listened to, as every test's) held at 0.75 by the
    // animator on the first one's object.
    AnimatedSliders Animated(const char* name, GameObject* parent, float x)
    {
        // The children are attached before the animator gets its controller, so the paths in the
        // clip have objects to match.
        AnimatedSliders sliders{NewSlider(name, x, parent)};
        for (const char* child : kChildren)
            sliders.push_back(NewSlider(child, 0, sliders[0]->get_gameObject()));
        EXPECT_NE(nullptr, sliders[0]->get_gameObject()->AddComponent<OrvexEngine::Animator>());
        NativeAnimator(sliders[0]).SetRuntimeAnimatorController(m_Controller);
        return sliders;
    }
    static ::Animator& NativeAnimator(Slider* slider)
    {
        // Goes through the managed component to its native object without a null check, so the
        // slider passed in must be the one that carries the animator.
        return *static_cast<::Animator*>(
            slider->get_gameObject()->GetComponent<OrvexEngine::Animator>()->GetCachedPtr());
    }
    // Listens to the slider and switches the target off on what it hears.
    void SwitchOffOnChange(Slider* slider, GameObject* target)
    {
        Ref<SliderSwitchOffProbe> probe = zembla::New<SliderSwitchOffProbe>();
        probe->target = Ref<GameObject>(target);
        slider->get_valueChanged()->AddListener(zembla::NewDelegate<ScriptAction<float>>(
            probe, zembla::FindMethod(zembla::ClassOf<SliderSwitchOffProbe>(), "Changed", 1, 1)));
        // Kept for the life of the fixture, next to the delegate that calls it.
        m_SwitchOffProbes.push_back(probe);
    }

private:
    // One state playing a clip that holds the sliders' stored values.
    AnimatorController* SliderController()
    {
        // Path 0 stands for the animator's own object. The children sit directly below it, so
        // their path is simply their name, and its CRC32 is the key.
        std::vector<uint32_t> paths{0u};
        for (const char* child : kChildren)
            paths.push_back(CRC32End(CRC32Update(CRC32Begin(), child, std::strlen(child))));
        std::vector<GenericBinding> bindings;
        for (uint32_t path : paths)
        {
            // One curve per slider. The script tells the slider apart from other behaviours on the
            // object, and the attribute is the hash of the field's name, so renaming m_StoredValue
            // in the slider means changing the string here too.
            GenericBinding value;
            value.path = path;
            value.classID = ::MonoBehaviour::kClassID;
            value.script = PPtr<::Object>(m_Script->GetInstanceID());
            value.attribute = ComputeAttributeHash("m_StoredValue");
            bindings.push_back(value);
        }
        const uint32_t count = static_cast<uint32_t>(bindings.size());
        kinetra_testing::ClipBuilder clip;
        // Both frames of each curve hold 0.75, so the result does not depend on how far a frame
        // advances the clip.
        clip.Dense(count, 2, 1, 0, std::vector<float>(2 * count, kAnimated))
            .Deltas(std::vector<kinetra::ValueDelta>(count, {kAnimated, kAnimated}))
            .Times(0, 1);
        m_Clip = animation_testing::BuildAnimationClip(clip, bindings);
        auto* controller = static_cast<AnimatorController*>(
            ProduceObject(AnimatorController::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        const std::vector<uint8_t> bytes = animation_testing::StoredController(0, {}, {}, {});
        // Reading exactly as many bytes as were built shows that the data and the controller's
        // layout agree.
        EXPECT_EQ(ReadObjectTransfer(*controller, bytes), bytes.size());
        // Added after the transfer, which fills the controller from the bytes, and before
        // AwakeAfterLoad, so the controller wakes with its clip in place.
        controller->m_AnimationClips.push_back(PPtr<AnimationClip>(m_Clip));
        controller->AwakeAfterLoad(0);
        return controller;
    }

    bool m_OwnsDirector = false;
    MonoScript* m_Script = nullptr;
    AnimationClip* m_Clip = nullptr;
    AnimatorController* m_Controller = nullptr;
    std::vector<Ref<SliderSwitchOffProbe>> m_SwitchOffProbes;
};

TEST_F(SliderAnimationTest, AValueListenerSwitchingItsAnimatorOffInTheWriteLeavesTheOtherAnimatorsSliders)
{
    enum Switched
    {
        kAnimatorsObject,
        kItsParent,
    };
    struct Case
    {
        Switched switched;
        // The switched-off animator is made before the other one (else after).
        bool madeFirst;
    };
    // Covers both ways an animator can go inactive, directly or through a parent, in both creation
    // orders, so that the other animator is tried on either side of the interrupted one.
    const Case cases[] = {
        {kAnimatorsObject, true}, {kAnimatorsObject, false}, {kItsParent, true}, {kItsParent, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "switched " << c.switched << (c.madeFirst ? ", made first" : ", made last"));
        GameObject* rig = World().NewObject("Rig");
        AnimatedSliders other;
        if (!c.madeFirst)
            other = Animated("Other", nullptr, 200);
        const AnimatedSliders switching = Animated("Switching", rig, 0);
        if (c.madeFirst)
            other = Animated("Other", nullptr, 200);
        // Whichever of its sliders the pass tells first switches it off.
        GameObject* off = c.switched == kAnimatorsObject ? switching[0]->get_gameObject() : rig;
        // The listener goes on all three sliders, so the test does not depend on the order in
        // which the pass reaches them.
        for (Slider* slider : switching)
            SwitchOffOnChange(slider, off);
        Calls().clear();

        // One frame evaluates both animators and writes their values; the switch-off happens
        // inside that write, from within a listener.
        World().Step();
        EXPECT_FALSE(switching[0]->get_gameObject()->get_activeInHierarchy());
        // Searches the log instead of comparing it whole, because the ordinary probes of both
        // groups write to it too and their order is not part of this test.
        EXPECT_NE(Calls().end(), std::find(Calls().begin(), Calls().end(), "off 0.75"));
        EXPECT_EQ(kAnimated, switching[0]->m_StoredValue) << "written before its listeners ran";
        EXPECT_EQ(nullptr, NativeAnimator(switching[0]).GetBindings()) << "released by the end of the pass";
        // The interruption must not cost the other animator its writes or its callbacks: the value
        // shows the write, and the fill anchor shows that the slider was told about it.
        for (Slider* slider : other)
        {
            EXPECT_EQ(kAnimated, slider->get_value());
            EXPECT_EQ(Vector2(kAnimated, 1), slider->get_fillRect()->get_anchorMax());
        }

        // Later frames write nothing to the switched-off sliders.
        for (Slider* slider : switching)
            slider->m_StoredValue = 0.25f;
        // 0.25 differs from the clip's 0.75, so a late write through leftover bindings would be
        // visible in the fields.
        World().Step();
        for (Slider* slider : switching)
            EXPECT_EQ(0.25f, slider->m_StoredValue);
        EXPECT_EQ(nullptr, NativeAnimator(switching[0]).GetBindings());
        // Both groups are switched off before the next case, so its frames do not animate sliders
        // from this one.
        for (GameObject* object : {rig, other[0]->get_gameObject()})
            object->SetActive(false);
    }
}
} // namespace
