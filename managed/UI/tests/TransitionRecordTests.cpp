/*
 * Checks the records that hold a control's look per state: colours, sprites and animation trigger
 * names. ColorBlock and SpriteState behave as values, so a copy is independent and equality
 * compares contents, while AnimationTriggers is an object that its holders share by reference. The
 * last test creates no records: it walks class metadata and compares the earlier key names
 * attached to fields of these records and of the controls that use them.
 */
#include "managed/UI/Controls/TransitionRecords.h"
#include "managed/UI/Controls/Button.h"
#include "managed/UI/Controls/Toggle.h"

#include "managed/OrvexEngine/Attributes.h"
#include "managed/UI/PropertyChangeHelpers.h"
#include "managed/UI/tests/ManagedUITestSupport.h"

#include "Platform/Zembla/Class.h"

#include <string>
#include <vector>

namespace
{
using namespace OrvexEngine;
using Sprite = OrvexEngine::Sprite;
using zembla::Ref;

using TransitionRecordTest = ui_test::ManagedUITest;

TEST_F(TransitionRecordTest, ColorBlockDefaultsAndEquality)
{
    const ColorBlock defaults = ColorBlock::Defaults();
    const Color colors[4] = {defaults.m_NormalColor, defaults.m_HighlightedColor, defaults.m_PressedColor,
                             defaults.m_DisabledColor};
    EXPECT_EQ(1.0f, colors[0].r);
    // The tinted defaults are 8-bit levels divided by 255, so 245 gives about 0.961 and 200 about
    // 0.784. The float comparison tolerates the rounding of that division, whereas 1.0 is exact
    // and can be compared directly.
    EXPECT_FLOAT_EQ(245.0f / 255.0f, colors[1].g);
    EXPECT_FLOAT_EQ(200.0f / 255.0f, colors[2].b);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(1.0f, colors[i].a) << i;
    EXPECT_FLOAT_EQ(128.0f / 255.0f, colors[3].a) << "only the disabled colour is translucent";
    EXPECT_EQ(1.0f, defaults.m_TintMultiplier);
    EXPECT_EQ(0.1f, defaults.m_FadeDuration);

    // Value initialization gives all zeros, not the defaults: the normal colour has alpha 0 and
    // the multiplier is 0. Code that wants the usual look has to call Defaults().
    const ColorBlock zero{};
    EXPECT_EQ(0.0f, zero.m_NormalColor.a);
    EXPECT_EQ(0.0f, zero.m_TintMultiplier);

    // A copy is its own: changing it leaves the original, and the change
    // counts for the owner's change test.
    ColorBlock stored = ColorBlock::Defaults();
    ColorBlock copy = stored;
    copy.set_tintMultiplier(2.0f);
    EXPECT_EQ(1.0f, stored.get_tintMultiplier());
    EXPECT_TRUE(ColorBlock::op_Inequality(stored, copy));
    // The first call finds a difference, stores the copy and returns true. The second sees equal
    // values and returns false, which is what lets an owner skip needless updates.
    EXPECT_TRUE(SetValueIfChanged(stored, copy));
    EXPECT_FALSE(SetValueIfChanged(stored, copy)) << "equal field by field";
    copy.set_fadeDuration(0.25f);
    EXPECT_FALSE(ColorBlock::op_Equality(stored, copy));
}

TEST_F(TransitionRecordTest, SpriteStatesCompareTheirThreeSpritesAsEngineObjects)
{
    SpriteState a{};
    SpriteState b{};
    EXPECT_TRUE(SpriteState::op_Equality(a, b)) << "all empty";
    Ref<Sprite> pressed = ui_test::NewTestSprite(nullptr, Rect(0, 0, 4, 4), Vector4(0, 0, 0, 0), 100.0f);
    a.m_PressedSprite = pressed;
    EXPECT_TRUE(SpriteState::op_Inequality(a, b));
    EXPECT_EQ(pressed.Get(), a.get_pressedSprite().Get());
    b.m_PressedSprite = pressed;
    EXPECT_TRUE(SpriteState::op_Equality(a, b));
    // Here b holds no sprite while a still holds its reference to the destroyed one. Comparing the
    // bare references would call the states different; the engine's object equality treats both as
    // none.
    b.m_PressedSprite = Ref<Sprite>();
    ui_test::DestroyTestSprite(pressed.Get());
    EXPECT_TRUE(SpriteState::op_Equality(a, b)) << "a destroyed sprite equals none";
}

TEST_F(TransitionRecordTest, AnimationTriggersAreSharedAndNamedPerState)
{
    Ref<AnimationTriggers> triggers = zembla::New<AnimationTriggers>();
    EXPECT_EQ("Normal", triggers->get_normalTrigger()->ToUtf8());
    EXPECT_EQ("Highlighted", triggers->get_highlightedTrigger()->ToUtf8());
    EXPECT_EQ("Pressed", triggers->get_pressedTrigger()->ToUtf8());
    EXPECT_EQ("Disabled", triggers->get_disabledTrigger()->ToUtf8());
    // Copying the reference does not copy the triggers, unlike the ColorBlock copy above, so a
    // name set through one holder is seen by the other.
    Ref<AnimationTriggers> shared = triggers;
    shared->set_pressedTrigger(zembla::String::FromUtf8("Push"));
    EXPECT_EQ("Push", triggers->get_pressedTrigger()->ToUtf8()) << "one object for both holders";
}

TEST_F(TransitionRecordTest, FieldsAcceptTheirEarlierKeys)
{
    struct Case
    {
        zembla::Class* record;
        const char* field;
        // The order counts, because the whole vectors are compared. An empty list, as for
        // m_Interactable, demands that the field exists and carries no earlier key.
        std::vector<std::string> earlier;
    };
    const Case cases[] = {
        {zembla::ClassOf<ColorBlock>(), "m_HighlightedColor", {"m_SelectedColor", "highlightedColor"}},
        {zembla::ClassOf<ColorBlock>(), "m_FadeDuration", {"fadeDuration"}},
        {zembla::ClassOf<SpriteState>(), "m_HighlightedSprite", {"m_SelectedSprite", "highlightedSprite"}},
        {zembla::ClassOf<AnimationTriggers>(),
         "m_HighlightedTrigger",
         {"highlightedTrigger", "m_SelectedTrigger"}},
        {zembla::ClassOf<AnimationTriggers>(), "m_DisabledTrigger", {"disabledTrigger"}},
        {zembla::ClassOf<Navigation>(), "m_Mode", {"mode"}},
        {zembla::ClassOf<Navigation>(), "m_SelectOnRight", {"selectOnRight"}},
        {zembla::ClassOf<Selectable>(), "m_Colors", {"colors"}},
        {zembla::ClassOf<Selectable>(), "m_HighlightGraphic", {"highlightGraphic", "m_HighlightGraphic"}},
        {zembla::ClassOf<Selectable>(), "m_Interactable", {}},
        {zembla::ClassOf<Button>(), "m_OnClick", {"onClick"}},
        {zembla::ClassOf<Toggle>(), "m_IsOn", {"m_IsActive"}},
    };
    for (const Case& c : cases)
    {
        const zembla::Field* field = zembla::FindField(c.record, c.field);
        // The loop below dereferences the field, so a missing one has to end the test here.
        ASSERT_NE(nullptr, field) << c.field;
        std::vector<std::string> earlier;
        // A field can carry attributes of other kinds or without a class getter; those are passed
        // over. Only the text of the matching ones, the old key, is collected, in declaration
        // order.
        for (const zembla::CustomAttribute& attribute : field->attributes)
            if (attribute.getClass != nullptr &&
                zembla::ClassIsSubclassOf(attribute.getClass(),
                                          zembla::ClassOf<FormerlySerializedAsAttribute>(), false))
                earlier.push_back(attribute.text);
        EXPECT_EQ(c.earlier, earlier) << c.field;
    }
}
} // namespace
