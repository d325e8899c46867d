/*
 * Checks how rect masks find their canvas, combine with the masks above them and pass the result
 * to their clip targets. A target is added to a mask, a clipping pass runs through the
 * ClipperRegistry, and a probe notes each message as text, so both the order and the rect can be
 * compared. The registry is a single shared instance that outlasts a test and is emptied in
 * TearDown. The note list is shared too, so tests clear it before the step they measure.
 */
#include "managed/UI/Masking/RectMask2D.h"

#include "managed/OrvexEngine/Canvas.h"
#include "managed/UI/Graphics/ClipperRegistry.h"
#include "managed/UI/Masking/MaskHierarchy.h"
#include "managed/UI/tests/ManagedUITestSupport.h"

#include <sstream>

namespace
{
using namespace OrvexEngine;
using GameObject = OrvexEngine::GameObject;
using ui_test::Calls;
using zembla::Ref;
using Strings = std::vector<std::string>;

// Writes a rect and its validity as one string, such as "(-40 -25 100 50 valid)". Whole numbers
// print without decimals, so the expected strings must be written that way too.
std::string Text(Rect r, bool valid)
{
    std::ostringstream out;
    out << "(" << r.x << " " << r.y << " " << r.width << " " << r.height << (valid ? " valid)" : " invalid)");
    return out.str();
}

// A clippable noting what its rect mask sends it.
class ClippableProbe : public UIBehaviour, public IClippable
{
    ZEMBLA_CLASS(ClippableProbe, UIBehaviour)
public:
    void RefreshClipping() override { Calls().push_back(ui_test::NameOf(this) + " refresh"); }
    Ref<RectTransform> get_rectTransform() override
    {
        return Ref<RectTransform>(GetComponent<RectTransform>());
    }
    void UpdateCulling(Rect clipRect, bool valid) override
    {
        Calls().push_back(ui_test::NameOf(this) + " cull " + Text(clipRect, valid));
    }
    void ApplyClipRect(Rect clipRect, bool valid) override
    {
        Calls().push_back(ui_test::NameOf(this) + " clip " + Text(clipRect, valid));
    }
};

void ZemblaDescribe(zembla::ClassBuilder<ClippableProbe>& c)
{
    c.Name("", "UITestClippableProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    // The interface is declared to the script type system as well as to C++, since the mask code
    // handles targets as IClippable references.
    c.Implements<IClippable>();
}
ZEMBLA_REGISTER(ClippableProbe);

class RectMaskTest : public ui_test::ManagedUITest
{
protected:
    void TearDown() override
    {
        ManagedUITest::TearDown();
        // Done after the world is gone, so that no mask of this test is left for the next test's
        // pass.
        ClipperRegistry::get_instance()->clippers->Clear();
    }
    RectMask2D* NewMask(const char* name, GameObject* parent, float x, float y, float width, float height)
    {
        return AddScript<RectMask2D>(NewRect(name, parent, x, y, width, height)->get_gameObject());
    }
    ClippableProbe* NewTarget(const char* name, GameObject* parent)
    {
        return AddScript<ClippableProbe>(NewRect(name, parent, 0, 0, 10, 10)->get_gameObject());
    }
    static Ref<IClippable> AsClippable(ClippableProbe* probe) { return Ref<IClippable>::FromObject(probe); }
    // Empties the notes first, so that afterwards they hold this pass alone.
    static void Clip()
    {
        Calls().clear();
        ClipperRegistry::get_instance()->RunClipping();
    }
};

TEST_F(RectMaskTest, IntersectionsOfRects)
{
    struct Case
    {
        Rect a, b, expected;
    };
    // Overlapping rects give the shared part: 0 to 10 and 5 to 15 leave 5 to 10. Rects that merely
    // touch keep their place with a width of 0, while a gap, as between 10 and 11, gives the
    // all-zero rect. A contained rect comes back as it is.
    for (const Case& c : {Case{{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
                          Case{{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},
                          Case{{0, 0, 10, 10}, {11, 0, 5, 5}, {0, 0, 0, 0}},
                          Case{{0, 0, 10, 10}, {2, 2, 3, 3}, {2, 2, 3, 3}}})
        EXPECT_EQ(Text(c.expected, true), Text(ClipRectMath::IntersectRects(c.a, c.b), true));
}

TEST_F(RectMaskTest, ARectMaskSendsItsCanvasRectOnceAndTheCullEveryPass)
{
    GameObject* canvas = NewCanvas("Canvas");
    RectMask2D* mask = NewMask("Mask", canvas, 10, 0, 100, 50);
    ClippableProbe* target = NewTarget("Target", mask->get_gameObject());
    Calls().clear();
    mask->AddClipTarget(AsClippable(target));
    // Before the first pass: no clip rect yet, so the target is culled.
    EXPECT_EQ((Strings{"Target clip (0 0 0 0 invalid)", "Target cull (0 0 0 0 invalid)"}), Calls());

    Clip();
    // The mask is 100 wide and centred at x = 10, so its left edge in canvas space is 10 - 50 =
    // -40; its bottom is 0 - 25.
    EXPECT_EQ((Strings{"Target clip (-40 -25 100 50 valid)", "Target cull (-40 -25 100 50 valid)"}), Calls());
    Clip();
    // The rect has not changed since the last pass, so it is not sent again. The cull is, because
    // a target may have moved under a mask that stands still.
    EXPECT_EQ((Strings{"Target cull (-40 -25 100 50 valid)"}), Calls());

    // Added twice: one entry, but the rect and cull are sent again.
    Calls().clear();
    mask->AddClipTarget(AsClippable(target));
    EXPECT_EQ(1, mask->clipTargets->get_Count());
    EXPECT_EQ(2u, Calls().size());

    Calls().clear();
    mask->RemoveClipTarget(AsClippable(target));
    // Removal sends an invalid rect, so the target is not left clipped by a mask it no longer
    // belongs to.
    EXPECT_EQ((Strings{"Target clip (0 0 0 0 invalid)"}), Calls());
    EXPECT_EQ(0, mask->clipTargets->get_Count());
}

TEST_F(RectMaskTest, NestedMasksClipToTheIntersectionAndEmptyOnesToNothing)
{
    struct Case
    {
        float innerX, innerWidth;
        std::string sent;
    };
    // The outer mask spans -50 to 50. An inner one at 40 and 60 wide spans 10 to 70, leaving 10 to
    // 50, a width of 40. At 200 it spans 170 to 230 and shares nothing, and with no width it has
    // no area; both are sent as an invalid zero rect.
    for (const Case& c : {Case{40, 60, "(10 -25 40 50 valid)"}, Case{200, 60, "(0 0 0 0 invalid)"},
                          Case{0, 0, "(0 0 0 0 invalid)"}})
    {
        GameObject* canvas = NewCanvas("Canvas");
        RectMask2D* outer = NewMask("Outer", canvas, 0, 0, 100, 50);
        RectMask2D* inner = NewMask("Inner", outer->get_gameObject(), c.innerX, 0, c.innerWidth, 50);
        ClippableProbe* target = NewTarget("Target", inner->get_gameObject());
        inner->AddClipTarget(AsClippable(target));
        // The outer one first, as registered; only the inner one has a target.
        Clip();
        const std::string expectedClip = "Target clip " + c.sent;
        ASSERT_FALSE(Calls().empty()) << c.innerX;
        EXPECT_EQ("Target cull " + c.sent, Calls().back()) << c.innerX;
        // The clip message is checked for the valid case alone: adding the target already sent it
        // an invalid rect, so a pass that also ends invalid may have nothing new to tell.
        if (c.sent != "(0 0 0 0 invalid)")
        {
            EXPECT_EQ(expectedClip, Calls().front());
        }
        // Takes this case's masks out of the scene before the next case builds its own pair.
        OrvexEngine::Object::DestroyImmediate(canvas);
    }
}

TEST_F(RectMaskTest, RectMaskSearchesStopAtTheFirstCanvas)
{
    GameObject* canvas = NewCanvas("Canvas");
    RectMask2D* mask = NewMask("Mask", canvas, 0, 0, 100, 50);
    ClippableProbe* direct = NewTarget("Direct", mask->get_gameObject());
    GameObject* nested = NewCanvas("Nested", mask->get_gameObject());
    ClippableProbe* below = NewTarget("Below", nested);
    EXPECT_EQ(mask, MaskHierarchy::FindParentRectMask(AsClippable(direct)).Get());
    // The search from Below meets the nested canvas before the mask and gives up there.
    EXPECT_TRUE(MaskHierarchy::FindParentRectMask(AsClippable(below)).IsNull());

    // A disabled mask is passed over.
    mask->set_enabled(false);
    EXPECT_TRUE(MaskHierarchy::FindParentRectMask(AsClippable(direct)).IsNull());
    mask->set_enabled(true);

    // The chain of a mask under the nested canvas ends there.
    RectMask2D* innerMask = NewMask("InnerMask", nested, 0, 0, 10, 10);
    Ref<ManagedList<RectMask2D>> chain = zembla::New<ManagedList<RectMask2D>>();
    MaskHierarchy::CollectRectMasks(innerMask, chain);
    ASSERT_EQ(1, chain->get_Count());
    EXPECT_EQ(innerMask, chain->get_Item(0).Get());
    MaskHierarchy::CollectRectMasks(mask, chain);
    // The same list is passed again and still holds one mask, so it is refilled, not appended to.
    EXPECT_EQ(1, chain->get_Count());

    // Enabling a mask asks the clippables below it, not its own object's.
    Calls().clear();
    MaskHierarchy::BroadcastRectMaskChange(Ref<Component>(mask));
    // Unlike the upward search, the broadcast does not stop at the nested canvas: Below is asked
    // as well.
    EXPECT_EQ((Strings{"Direct refresh", "Below refresh"}), Calls());
}

TEST_F(RectMaskTest, AClipperRegisteredTwiceIsClippedOnce)
{
    GameObject* canvas = NewCanvas("Canvas");
    RectMask2D* mask = NewMask("Mask", canvas, 0, 0, 100, 50);
    ClippableProbe* target = NewTarget("Target", mask->get_gameObject());
    mask->AddClipTarget(AsClippable(target));
    ClipperRegistry::Register(Ref<IClipper>::FromObject(mask));
    ClipperRegistry::Register(Ref<IClipper>::FromObject(mask));
    ClipperRegistry::Register(Ref<IClipper>());
    // The repeated registration adds nothing and the null one is ignored.
    EXPECT_EQ(1, ClipperRegistry::get_instance()->clippers->get_Count());
    Clip();
    // One clip and one cull. A second entry for the mask would have added another cull.
    EXPECT_EQ(2u, Calls().size());
    mask->set_enabled(false);
    EXPECT_EQ(0, ClipperRegistry::get_instance()->clippers->get_Count());
}

TEST_F(RectMaskTest, ARectMaskWithoutACanvasClipsAndCullsNothingUntilOneAppears)
{
    RectTransform* root = NewRect("Root", nullptr, 0, 0, 200, 200);
    RectMask2D* mask = NewMask("Mask", root->get_gameObject(), 0, 0, 100, 50);
    ClippableProbe* target = NewTarget("Target", mask->get_gameObject());
    Calls().clear();
    mask->AddClipTarget(AsClippable(target));
    Clip();
    // Without a canvas there is no space to express the rect in, so neither adding the target nor
    // the pass sends a message, not even an invalid rect.
    EXPECT_TRUE(Calls().empty());

    root->get_gameObject()->AddComponent<Canvas>();
    Clip();
    // The target stayed in the mask's list all along, so the first pass after the canvas appears
    // reaches it without its being added again.
    EXPECT_EQ((Strings{"Target clip (-50 -25 100 50 valid)", "Target cull (-50 -25 100 50 valid)"}), Calls());
}
} // namespace
