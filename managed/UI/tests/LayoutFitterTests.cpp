/*
 * Checks how the layout components turn their settings into rect sizes, canvas scale factors and
 * queued rebuilds. Fixtures build on one another: the base one supplies a canvas and a way to run
 * a frame, and the two derived ones add a scaler on that canvas or a fitter under a 400x300
 * parent. Tests set properties, then either run a frame, call Update directly or read the result
 * at once, depending on when the component applies its change. The queue checks rely on an earlier
 * frame having emptied the rebuild queue. Scaler tests also swap the engine's screen bindings, so
 * results don't depend on the real display.
 */
#include "Platform/Zembla/Zembla.h"
#include "Runtime/iOS/Device/DeviceServices.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/UI/Layout/AspectRatioFitter.h"
#include "managed/UI/Layout/CanvasScaler.h"
#include "managed/UI/Layout/LayoutElement.h"
#include "managed/UI/Layout/LayoutGroup.h"
#include "managed/UI/Layout/LayoutRebuilder.h"
#include "managed/UI/Layout/LayoutUtility.h"
#include "managed/UI/tests/LayoutTestSupport.h"

#include <cmath>

namespace
{
using namespace OrvexEngine;
using GameObject = OrvexEngine::GameObject;
using zembla::Ref;

class LayoutFitterTest : public ui_test::LayoutFixture
{
protected:
    void SetUp() override
    {
        // The base fixture has to be set up before a canvas is created in it; derived fixtures
        // call this SetUp first for the same reason, since they use m_Canvas.
        LayoutFixture::SetUp();
        m_Canvas = NewCanvas("Canvas");
    }
    // Runs the pending layout rebuilds the way a rendered frame would. Tests that count queued
    // rebuilds call it beforehand, so that only their own change is counted.
    static void Frame() { Canvas::SendWillRenderCanvases(); }
    GameObject* m_Canvas = nullptr;
};

TEST_F(LayoutFitterTest, ALayoutElementOverridesTheGroupWhereverItSetsASize)
{
    RectTransform* rect = NewRect("Rect", m_Canvas, 0, 0, 100, 100);
    auto* group = AddScript<HorizontalLayoutGroup>(rect->get_gameObject());
    KeepOffset(group->get_padding());
    group->get_padding()->set_left(30);
    auto* element = AddScript<LayoutElement>(rect->get_gameObject());
    LayoutRebuilder::RebuildImmediately(rect);
    // Every size unset: the group's reports stand.
    EXPECT_FLOAT_EQ(30, LayoutUtility::GetMinWidth(rect));
    // Only the left padding of 30 contributes, as the group has no children: minimum and preferred
    // width are both 30 and nothing is flexible.
    EXPECT_FLOAT_EQ(30, LayoutUtility::GetPreferredWidth(rect));
    EXPECT_FLOAT_EQ(0, LayoutUtility::GetFlexibleWidth(rect));
    EXPECT_EQ(1, element->get_layoutPriority());

    element->set_preferredWidth(120);
    EXPECT_FLOAT_EQ(120, LayoutUtility::GetPreferredWidth(rect));
    // The preferred width is never reported below the minimum: with a minimum of 150 and a
    // preferred width of 120, the answer is 150. No rebuild is needed between the setter and the
    // query.
    element->set_minWidth(150);
    EXPECT_FLOAT_EQ(150, LayoutUtility::GetPreferredWidth(rect));
    // 0 is a set value; -1 is none.
    element->set_minWidth(0);
    EXPECT_FLOAT_EQ(0, LayoutUtility::GetMinWidth(rect));
    element->set_minWidth(-1);
    EXPECT_FLOAT_EQ(30, LayoutUtility::GetMinWidth(rect));
}

TEST_F(LayoutFitterTest, IgnoringLayoutTakesTheChildOutAndTheSameValueQueuesNothing)
{
    RectTransform* groupRect = NewRect("Group", m_Canvas, 0, 0, 300, 100);
    auto* group = AddScript<HorizontalLayoutGroup>(groupRect->get_gameObject());
    KeepOffset(group->get_padding());
    RectTransform* child = NewRect("Child", groupRect->get_gameObject(), 0, 0, 10, 10);
    auto* element = AddScript<LayoutElement>(child->get_gameObject());
    Frame();
    ASSERT_EQ(1, group->get_rectChildren()->get_Count());
    // Both setters write the value the element already holds, so neither may queue a rebuild. The
    // frame run above emptied the queue, which makes 0 meaningful.
    element->set_ignoreLayout(false);
    element->set_preferredWidth(-1);
    EXPECT_EQ(0, Queued());
    element->set_ignoreLayout(true);
    ASSERT_EQ(1, Queued());
    // The rebuild starts at the group, not at the child that changed, because the group has to
    // collect its children again. The list only shrinks once the next frame runs.
    EXPECT_EQ(static_cast<Transform*>(groupRect), QueuedRoot(0));
    Frame();
    EXPECT_EQ(0, group->get_rectChildren()->get_Count());
}

TEST_F(LayoutFitterTest, AFitterSizesItsRectToTheMinimumForItsAnchors)
{
    RectTransform* parent = NewRect("Parent", m_Canvas, 0, 0, 200, 100);
    RectTransform* rect = NewRect("Fitted", parent->get_gameObject(), 0, 0, 10, 10);
    // The anchors stretch across the parent's width but meet at one height, so sizeDelta is
    // relative to the parent in x and is the plain size in y.
    rect->set_anchorMin(Vector2(0, 0.5f));
    rect->set_anchorMax(Vector2(1, 0.5f));
    AddScript<LayoutElement>(rect->get_gameObject())->set_minWidth(50);
    auto* fitter = AddScript<ContentSizeFitter>(rect->get_gameObject());
    fitter->set_horizontalFit(FitMode::MinSize);
    Frame();
    // The wanted width is 50 and the anchors span the parent's full 200, so sizeDelta.x is 50 -
    // 200 = -150. The height keeps its 10 because only the horizontal fit was set.
    EXPECT_FLOAT_EQ(-150, rect->get_sizeDelta().x);
    EXPECT_FLOAT_EQ(10, rect->get_sizeDelta().y);
    EXPECT_FLOAT_EQ(50, rect->get_rect().width);
    fitter->set_horizontalFit(FitMode::MinSize);
    EXPECT_EQ(0, Queued());

    // Disabled, it still has the tree above it laid out again.
    auto* group = AddScript<VerticalLayoutGroup>(parent->get_gameObject());
    KeepOffset(group->get_padding());
    Frame();
    fitter->set_enabled(false);
    ASSERT_EQ(1, Queued());
    EXPECT_EQ(static_cast<Transform*>(parent), QueuedRoot(0));
    Frame();
    // With the group off, the parent no longer places the rect, and the sizes checked below come
    // from the fitter alone.
    group->set_enabled(false);
    fitter->set_enabled(true);
    Frame();

    // Preferred height: the larger of min and preferred.
    auto* element = rect->get_gameObject()->GetComponent<LayoutElement>();
    element->set_preferredHeight(40);
    fitter->set_verticalFit(FitMode::PreferredSize);
    Frame();
    EXPECT_FLOAT_EQ(40, rect->get_sizeDelta().y);
}

// Replaces a binding for the test's time.
class ScopedBinding
{
public:
    // The current binding is looked up in the initializer list, before the body replaces it; the
    // other way round, the destructor would put the replacement back. The name is kept as a
    // pointer, so it must outlive the object, as the string literals used here do.
    ScopedBinding(const char* name, const void* function)
        : m_Name(name), m_Previous(zembla_resolve_internal_call(name))
    {
        zembla_add_internal_call(name, function);
    }
    ~ScopedBinding() { zembla_add_internal_call(m_Name, m_Previous); }
    // A copy would restore the binding a second time, possibly over one installed in between.
    ScopedBinding(const ScopedBinding&) = delete;
    ScopedBinding& operator=(const ScopedBinding&) = delete;

private:
    const char* m_Name;
    const void* m_Previous;
};

// These stand in for the screen's getters through an untyped pointer, so the compiler can't check
// that return type and parameters match the binding.
int32_t WideWidth()
{
    return 1600;
}
int32_t WideHeight()
{
    return 900;
}
bool Windowed()
{
    return false;
}

class CanvasScalerTest : public LayoutFitterTest
{
protected:
    void SetUp() override
    {
        LayoutFitterTest::SetUp();
        m_RootCanvas = m_Canvas->GetComponent<Canvas>();
        m_RootCanvas->set_renderMode(kRenderModeScreenSpaceOverlay);
        m_Scaler = AddScript<CanvasScaler>(m_Canvas);
    }
    void TearDown() override
    {
        // The DPI override isn't part of the fixture object and would carry over into later tests,
        // so it is set back after every scaler test, whether or not the test changed it.
        SetDeviceDPIForTests(-1.0f);
        LayoutFitterTest::TearDown();
    }
    Canvas* m_RootCanvas = nullptr;
    CanvasScaler* m_Scaler = nullptr;
    // As members, the bindings are in place before SetUp adds the scaler and are restored only
    // after TearDown, so the scaler sees a 1600x900 screen throughout.
    ScopedBinding m_Width{"OrvexEngine.Screen::get_width()", reinterpret_cast<const void*>(&WideWidth)};
    ScopedBinding m_Height{"OrvexEngine.Screen::get_height()", reinterpret_cast<const void*>(&WideHeight)};
    ScopedBinding m_FullScreen{"OrvexEngine.Screen::get_fullScreen()",
                               reinterpret_cast<const void*>(&Windowed)};
};

TEST_F(CanvasScalerTest, ScalingWithTheScreenBlendsExpandsOrShrinks)
{
    struct Case
    {
        ScreenFitMode mode;
        float blend;
        float expected;
    };
    // The screen is 2.0 times the reference width and 1.5 times its height. An even blend is the
    // geometric mean, sqrt(2.0 * 1.5) = sqrt(3), about 1.732, not the average 1.75. Expand takes
    // the smaller factor and Shrink the larger, whatever the blend. Shrink must stay last: the
    // check after the loop expects its 2.0 to be still in place.
    const Case cases[] = {
        {ScreenFitMode::BlendWidthHeight, 0.0f, 2.0f},
        {ScreenFitMode::BlendWidthHeight, 1.0f, 1.5f},
        {ScreenFitMode::BlendWidthHeight, 0.5f, std::sqrt(3.0f)},
        {ScreenFitMode::Expand, 0.0f, 1.5f},
        {ScreenFitMode::Shrink, 0.0f, 2.0f},
    };
    m_Scaler->set_scaleMode(CanvasScaleMode::ScaleWithScreen);
    for (const Case& c : cases)
    {
        m_Scaler->set_screenFitMode(c.mode);
        m_Scaler->set_widthHeightBlend(c.blend);
        m_Scaler->Update();
        EXPECT_NEAR(c.expected, m_RootCanvas->get_scaleFactor(), 1e-3)
            << static_cast<int>(c.mode) << " " << c.blend;
    }
    // A fit mode of corrupted data keeps the factor pushed last.
    m_Scaler->set_screenFitMode(static_cast<ScreenFitMode>(7));
    m_Scaler->Update();
    EXPECT_FLOAT_EQ(2.0f, m_RootCanvas->get_scaleFactor());
    EXPECT_FLOAT_EQ(2.0f, m_Scaler->m_PrevScaleFactor);
}

TEST_F(CanvasScalerTest, PhysicalSizeFollowsTheScreenDpiOrTheFallback)
{
    m_Scaler->set_scaleMode(CanvasScaleMode::FixedPhysicalSize);
    SetDeviceDPIForTests(326.0f);
    EXPECT_FLOAT_EQ(326.0f, Screen::get_dpi());
    m_Scaler->Update();
    EXPECT_NEAR(326.0f / 72.0f, m_RootCanvas->get_scaleFactor(), 1e-4);
    EXPECT_FLOAT_EQ(75.0f, m_RootCanvas->get_referencePixelsPerUnit());

    // A DPI of 0 counts as unknown and the fallback of 96 is used: 96 / 72 is about 1.333. The
    // centimetre case below still runs on that fallback, giving 96 / 2.54, about 37.8.
    SetDeviceDPIForTests(0.0f);
    m_Scaler->Update();
    EXPECT_NEAR(96.0f / 72.0f, m_RootCanvas->get_scaleFactor(), 1e-4);

    m_Scaler->set_physicalUnit(PhysicalUnit::Centimeters);
    m_Scaler->Update();
    EXPECT_NEAR(96.0f / 2.54f, m_RootCanvas->get_scaleFactor(), 1e-3);
}

TEST_F(CanvasScalerTest, DisablingRestoresTheCanvasDefaultsAndANestedCanvasIsLeftAlone)
{
    m_Scaler->set_scaleFactor(3.0f);
    m_Scaler->set_referencePixelsPerUnit(50.0f);
    m_Scaler->Update();
    EXPECT_FLOAT_EQ(3.0f, m_RootCanvas->get_scaleFactor());
    EXPECT_FLOAT_EQ(50.0f, m_RootCanvas->get_referencePixelsPerUnit());
    // Disabling takes effect at once, without an Update: the canvas goes back to 1 and 100 instead
    // of keeping 3 and 50.
    m_Scaler->set_enabled(false);
    EXPECT_FLOAT_EQ(1.0f, m_RootCanvas->get_scaleFactor());
    EXPECT_FLOAT_EQ(100.0f, m_RootCanvas->get_referencePixelsPerUnit());

    GameObject* nested = NewCanvas("Nested", m_Canvas);
    auto* scaler = AddScript<CanvasScaler>(nested);
    scaler->set_scaleFactor(3.0f);
    scaler->Update();
    // The nested scaler asks for 3 but pushes nothing, so its remembered factor stays 1. The root
    // keeps the 1 restored when its own scaler was disabled.
    EXPECT_FLOAT_EQ(1.0f, scaler->m_PrevScaleFactor);
    EXPECT_FLOAT_EQ(1.0f, m_RootCanvas->get_scaleFactor());
}

TEST_F(CanvasScalerTest, AWorldSpaceCanvasGetsTheDynamicDensity)
{
    m_RootCanvas->set_renderMode(kRenderModeWorldSpace);
    // In world space the scale mode is ignored. The stubbed screen would give a factor between 1.5
    // and 2.0, so 2.5 can only come from the dynamic density.
    m_Scaler->set_scaleMode(CanvasScaleMode::ScaleWithScreen);
    m_Scaler->set_dynamicPixelsPerUnit(2.5f);
    m_Scaler->set_referencePixelsPerUnit(64.0f);
    m_Scaler->Update();
    EXPECT_FLOAT_EQ(2.5f, m_RootCanvas->get_scaleFactor());
    EXPECT_FLOAT_EQ(64.0f, m_RootCanvas->get_referencePixelsPerUnit());
}

TEST_F(CanvasScalerTest, AReferenceResolutionAxisIsNeverZero)
{
    // An axis closer to zero than 0.00001 is pushed out to that magnitude with its sign kept, and
    // 0 counts as positive. The scaler divides the screen size by these values. Larger ones, such
    // as -0.5, pass unchanged.
    m_Scaler->set_referenceResolution(Vector2(0.0f, -0.000001f));
    EXPECT_FLOAT_EQ(0.00001f, m_Scaler->get_referenceResolution().x);
    EXPECT_FLOAT_EQ(-0.00001f, m_Scaler->get_referenceResolution().y);
    m_Scaler->set_referenceResolution(Vector2(1024.0f, -0.5f));
    EXPECT_FLOAT_EQ(1024.0f, m_Scaler->get_referenceResolution().x);
    EXPECT_FLOAT_EQ(-0.5f, m_Scaler->get_referenceResolution().y);
}

class AspectRatioFitterTest : public LayoutFitterTest
{
protected:
    void SetUp() override
    {
        LayoutFitterTest::SetUp();
        m_Parent = NewRect("Parent", m_Canvas, 0, 0, 400, 300);
        m_Rect = NewRect("Fitted", m_Parent->get_gameObject(), 0, 0, 300, 100);
        m_Fitter = AddScript<AspectRatioFitter>(m_Rect->get_gameObject());
    }
    RectTransform* m_Parent = nullptr;
    RectTransform* m_Rect = nullptr;
    AspectRatioFitter* m_Fitter = nullptr;
};

TEST_F(AspectRatioFitterTest, OneSideFollowsTheOtherAndTheSameRatioDoesNothing)
{
    // The mode stored without applying: only a changed ratio applies it.
    m_Fitter->m_AspectMode = AspectFitMode::WidthDrivesHeight;
    // The ratio is already 1, so nothing is applied and the height stays 100; applying it would
    // have made the height 300. The change to 2 then gives 300 / 2 = 150.
    m_Fitter->set_aspectRatio(1.0f);
    EXPECT_FLOAT_EQ(100, m_Rect->get_rect().height);
    m_Fitter->set_aspectRatio(2.0f);
    EXPECT_FLOAT_EQ(150, m_Rect->get_rect().height);
    // The width changed: the height follows at once.
    m_Rect->set_sizeDelta(Vector2(200, 150));
    EXPECT_FLOAT_EQ(100, m_Rect->get_rect().height);

    m_Fitter->set_fitMode(AspectFitMode::HeightDrivesWidth);
    // The height is 100 by now, so a ratio of 3 gives a width of 300.
    m_Fitter->set_aspectRatio(3.0f);
    EXPECT_FLOAT_EQ(300, m_Rect->get_rect().width);
}

TEST_F(AspectRatioFitterTest, FittingInsideOrCoveringTheParent)
{
    struct Case
    {
        AspectFitMode mode;
        Vector2 sizeDelta;
        float width;
        float height;
    };
    // The parent is 400x300 and the ratio 2. Inside, the full width gives 400x200, so sizeDelta.y
    // is 200 - 300 = -100. Covering, the full height gives 600x300, so sizeDelta.x is 600 - 400 =
    // 200.
    const Case cases[] = {
        {AspectFitMode::FitInsideParent, Vector2(0, -100), 400, 200},
        {AspectFitMode::CoverParent, Vector2(200, 0), 600, 300},
    };
    m_Fitter->set_aspectRatio(2.0f);
    for (const Case& c : cases)
    {
        m_Fitter->set_fitMode(c.mode);
        EXPECT_FLOAT_EQ(c.sizeDelta.x, m_Rect->get_sizeDelta().x) << static_cast<int>(c.mode);
        EXPECT_FLOAT_EQ(c.sizeDelta.y, m_Rect->get_sizeDelta().y) << static_cast<int>(c.mode);
        EXPECT_FLOAT_EQ(c.width, m_Rect->get_rect().width) << static_cast<int>(c.mode);
        EXPECT_FLOAT_EQ(c.height, m_Rect->get_rect().height) << static_cast<int>(c.mode);
        EXPECT_FLOAT_EQ(0, m_Rect->get_anchorMin().x);
        EXPECT_FLOAT_EQ(1, m_Rect->get_anchorMax().y);
    }
}

TEST_F(AspectRatioFitterTest, WithoutAParentRectTheFitterStretchesToNothing)
{
    RectTransform* loose = NewRect("Loose", nullptr, 5, 5, 300, 100);
    auto* fitter = AddScript<AspectRatioFitter>(loose->get_gameObject());
    fitter->set_aspectRatio(2.0f);
    fitter->set_fitMode(AspectFitMode::CoverParent);
    // The rect starts with a nonzero size and position, so the zeros show that the fitter did
    // write them. The anchors are stretched even though there is no parent to measure.
    EXPECT_FLOAT_EQ(0, loose->get_sizeDelta().x);
    EXPECT_FLOAT_EQ(0, loose->get_sizeDelta().y);
    EXPECT_FLOAT_EQ(0, loose->get_anchoredPosition().x);
    EXPECT_FLOAT_EQ(1, loose->get_anchorMax().x);
}

TEST_F(AspectRatioFitterTest, ARatioOfZeroOrBelowLeavesTheRectAsItIs)
{
    for (AspectFitMode mode :
         {AspectFitMode::WidthDrivesHeight, AspectFitMode::FitInsideParent, AspectFitMode::CoverParent})
    {
        for (float ratio : {0.0f, -2.0f})
        {
            // Turning the fitter off first lets the anchors and size be reset without it
            // interfering, so each combination starts from the same rect.
            m_Fitter->set_fitMode(AspectFitMode::None);
            m_Rect->set_anchorMin(Vector2(0.5f, 0.5f));
            m_Rect->set_anchorMax(Vector2(0.5f, 0.5f));
            m_Rect->set_sizeDelta(Vector2(300, 100));
            m_Fitter->set_aspectRatio(ratio);
            m_Fitter->set_fitMode(mode);
            // A size change makes the fitter run again, so this covers that path as well as the
            // mode switch. Applied to a width of 250, a ratio of -2 would give a height of -125
            // and a ratio of 0 would divide by zero.
            m_Rect->set_sizeDelta(Vector2(250, 100));
            const Rect rect = m_Rect->get_rect();
            EXPECT_FLOAT_EQ(250, rect.width) << static_cast<int>(mode) << " " << ratio;
            EXPECT_FLOAT_EQ(100, rect.height) << static_cast<int>(mode) << " " << ratio;
            // The parent modes stretch the anchors to 0 and 1 when they apply, so 0.5 shows that
            // they stopped before touching the rect.
            EXPECT_FLOAT_EQ(0.5f, m_Rect->get_anchorMin().x) << static_cast<int>(mode) << " " << ratio;
        }
    }
}
} // namespace
