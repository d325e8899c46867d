// Scripts' GUIStyle, GUIStyleState and GUIContent over the immediate-mode
// GUI's native style records: properties, cached state and offset wrappers,
// copies that do not follow their source, padded sizes, line heights and the
// shared temporary contents.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Platform/Zembla/Heap.h"
#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/IMGUI/Style/GUIStyle.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Text/Font/Font.h"
#include "managed/OrvexEngine/GUIContent.h"
#include "managed/OrvexEngine/GUIStyle.h"
#include "managed/OrvexEngine/TextMesh.h"
#include "managed/OrvexEngine/Texture2D.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"

namespace
{
using OrvexEngine::Color;
using OrvexEngine::GUIContent;
using OrvexEngine::GUIStyle;
using OrvexEngine::GUIStyleState;
using OrvexEngine::RectOffset;
using OrvexEngine::Vector2;
using zembla::Ref;
using zembla::String;

::GUIStyle& Record(const Ref<GUIStyle>& style)
{
    // The cast is unchecked, so the style must still have its record. After Cleanup there is
    // nothing valid to refer to.
    return *static_cast<::GUIStyle*>(style->nativeStyle);
}

Ref<String> Text(const char* utf8)
{
    return String::FromUtf8(utf8);
}

std::string Utf8(const Ref<String>& text)
{
    // Gives null its own spelling, so a comparison with "" fails for a null string instead of
    // passing.
    return text.IsNull() ? std::string("<null>") : text->ToUtf8();
}

// Compares exactly, without tolerance, because colours are expected to be stored unchanged.
void ExpectColor(const Color& expected, const Color& actual)
{
    EXPECT_EQ(expected.r, actual.r);
    EXPECT_EQ(expected.g, actual.g);
    EXPECT_EQ(expected.b, actual.b);
    EXPECT_EQ(expected.a, actual.a);
}

TEST(GUIStyleTest, PropertiesReadAndWriteTheNativeRecord)
{
    Ref<GUIStyle> style = zembla::New<GUIStyle>();
    // The native defaults.
    EXPECT_EQ("", Utf8(style->get_name()));
    EXPECT_TRUE(style->get_stretchWidth());
    EXPECT_FALSE(style->get_stretchHeight());
    EXPECT_TRUE(style->get_richText());

    style->set_name(Text("box"));
    style->set_alignment(4);
    style->set_wordWrap(true);
    style->set_clipping(1);
    style->set_imagePosition(3);
    style->set_fixedWidth(40.0f);
    style->set_fixedHeight(12.0f);
    style->set_stretchWidth(false);
    style->set_fontSize(14);
    style->set_fontStyle(2);
    style->set_richText(false);
    style->set_contentOffset(Vector2(1.5f, -2.0f));
    style->set_Internal_clipOffset(Vector2(3.0f, 4.0f));

    // Reads the record directly instead of through the getters. A setter and getter that were
    // wrong in the same way would otherwise agree with each other.
    const ::GUIStyle& native = Record(style);
    EXPECT_STREQ("box", native.m_Name.c_str());
    EXPECT_EQ(4, native.m_Alignment);
    EXPECT_TRUE(native.m_WordWrap);
    EXPECT_EQ(1, native.m_TextClipping);
    EXPECT_EQ(3, native.m_ImagePosition);
    EXPECT_EQ(40.0f, native.m_FixedWidth);
    EXPECT_EQ(12.0f, native.m_FixedHeight);
    EXPECT_FALSE(native.m_StretchWidth);
    EXPECT_EQ(14, native.m_FontSize);
    EXPECT_EQ(2, native.m_FontStyle);
    EXPECT_FALSE(native.m_RichText);
    // One half of each vector is checked here and the other half through the getters below, so
    // swapped or dropped components show up.
    EXPECT_EQ(-2.0f, native.m_ContentOffset.y);
    EXPECT_EQ(3.0f, native.m_ClipOffset.x);

    EXPECT_EQ("box", Utf8(style->get_name()));
    EXPECT_EQ(4, style->get_alignment());
    EXPECT_EQ(1.5f, style->get_contentOffset().x);
    EXPECT_EQ(4.0f, style->get_Internal_clipOffset().y);
    EXPECT_EQ("GUIStyle 'box'", Utf8(style->ToString()));

    // A copy starts from the other's record and goes its own way.
    Ref<GUIStyle> copy = zembla::New<GUIStyle>(style.Get());
    EXPECT_EQ("box", Utf8(copy->get_name()));
    // Were the record shared, the source would now report 9 instead of 14.
    copy->set_fontSize(9);
    EXPECT_EQ(14, style->get_fontSize());
    style->Cleanup();
    copy->Cleanup();
}

TEST(GUIStyleTest, HeightDependsOnWidthOnlyForWrappedTextWithoutFixedHeight)
{
    struct Case
    {
        float fixedHeight;
        bool wordWrap;
        int32_t imagePosition;
        bool expected;
    };
    // The first row is the base case and the second shows that image position 3 keeps the result.
    // Each later row changes one input from the base: image position 2, no wrapping, or a fixed
    // height of 10. Any one of these is enough to make the height independent of the width.
    const Case cases[] = {{0.0f, true, 0, true},
                          {0.0f, true, 3, true},
                          {0.0f, true, 2, false},
                          {0.0f, false, 0, false},
                          {10.0f, true, 0, false}};
    Ref<GUIStyle> style = zembla::New<GUIStyle>();
    for (const Case& c : cases)
    {
        // All three inputs are written for every case, because the one style is reused and would
        // otherwise carry values over from the row before.
        style->set_fixedHeight(c.fixedHeight);
        style->set_wordWrap(c.wordWrap);
        style->set_imagePosition(c.imagePosition);
        EXPECT_EQ(c.expected, style->get_heightDependsOnWidth())
            << c.fixedHeight << " " << c.wordWrap << " " << c.imagePosition;
    }
    style->Cleanup();
}

TEST(GUIStyleTest, PaddedSizeKeepsFixedSidesAndRoundsUpTheRest)
{
    Ref<GUIStyle> style = zembla::New<GUIStyle>();
    Ref<RectOffset> padding = style->get_padding();
    padding->set_left(3);
    padding->set_right(4);
    padding->set_top(1);
    padding->set_bottom(2);
    // The width is 10.2 + 3 + 4 = 17.2, rounded up to 18. The height is 5 + 1 + 2 = 8, already
    // whole, so it stays.
    Vector2 size = style->CalcPaddedSize(Vector2(10.2f, 5.0f));
    EXPECT_EQ(18.0f, size.x);
    EXPECT_EQ(8.0f, size.y);
    style->set_fixedWidth(40.0f);
    // The fixed width replaces both the content's 500 and its padding. The height is still
    // computed: 5.5 + 3 = 8.5, rounded up to 9.
    size = style->CalcPaddedSize(Vector2(500.0f, 5.5f));
    EXPECT_EQ(40.0f, size.x);
    EXPECT_EQ(9.0f, size.y);
    style->Cleanup();
}

TEST(GUIStyleTest, LineHeightRoundsTiesToEven)
{
    ::Object* fontObject =
        ProduceObject(TextRendering::Font::kClassID, 0, kMemBaseObject, kCreationModeRegister);
    ASSERT_NE(nullptr, fontObject);
    auto& font = *static_cast<TextRenderingPrivate::Font*>(fontObject);
    font.SetFontSize(0);
    Ref<GUIStyle> style = zembla::New<GUIStyle>();
    // Without a font of its own or a default font there is no line.
    EXPECT_EQ(0.0f, style->get_lineHeight());
    // The setter takes the script wrapper, while the record keeps the native object's instance ID.
    style->set_font(reinterpret_cast<OrvexEngine::Font*>(ScriptingWrapperFor(fontObject)));
    EXPECT_EQ(fontObject->GetInstanceID(), Record(style).m_Font.GetInstanceID());
    // The font handed back is the very object kept in the style's fontObject field.
    EXPECT_EQ(style->get_font().Get(), style->fontObject.Get());
    // 12.5 and 13.5 are ties and go to the even neighbours 12 and 14, where rounding halves up
    // would give 13 for the first. 12.6 becomes 13, which rules out plain truncation.
    for (auto [spacing, expected] : {std::pair{12.5f, 12.0f}, {13.5f, 14.0f}, {12.6f, 13.0f}})
    {
        font.SetLineSpacing(spacing);
        EXPECT_EQ(expected, style->get_lineHeight()) << spacing;
    }
    // The default font serves a style without its own.
    style->set_font(nullptr);
    // Clearing the style's own font makes the default one count: 13.5 gives 14 again, now by way
    // of SetDefaultFont.
    font.SetLineSpacing(13.5f);
    GUIStyle::SetDefaultFont(reinterpret_cast<OrvexEngine::Font*>(ScriptingWrapperFor(fontObject)));
    EXPECT_EQ(14.0f, style->get_lineHeight());
    // The default font is shared by all styles, so it is cleared before the font object is
    // destroyed. Later tests would otherwise resolve a font that is gone.
    GUIStyle::SetDefaultFont(nullptr);
    EXPECT_EQ(0, ::GUIStyle::GetDefaultFont().GetInstanceID());
    style->Cleanup();
    DestroyObjectImmediate(fontObject, 0);
}

TEST(GUIStyleTest, StateAndOffsetWrappersAreCachedAndBorrow)
{
    Ref<GUIStyle> style = zembla::New<GUIStyle>();
    // The same wrapper comes back on every request. It points back to its style and writes
    // straight into the style's record, so setting the top to 7 shows up in m_Margin without
    // assigning the margin back.
    Ref<RectOffset> margin = style->get_margin();
    EXPECT_EQ(margin.Get(), style->get_margin().Get());
    EXPECT_EQ(style.Get(), static_cast<void*>(margin->m_SourceStyle.Get()));
    margin->set_top(7);
    EXPECT_EQ(7, Record(style).m_Margin.m_Top);

    Ref<GUIStyleState> hover = style->get_hover();
    EXPECT_EQ(hover.Get(), style->get_hover().Get());
    // State wrappers address an entry inside the style's own array: hover is index 1, and normal,
    // used in the next test, is index 0.
    EXPECT_EQ(&Record(style).m_States[1], hover->nativeState);
    hover->set_textColor(Color(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(0.5f, Record(style).m_States[1].m_TextColor.g);

    // Assigning an offset copies its four integers.
    Ref<RectOffset> own = zembla::New<RectOffset>(1, 2, 3, 4);
    // The values go in as left 1, right 2, top 3 and bottom 4. Changing the source to 100
    // afterwards leaves the style's border at 1, so no link to the source remains.
    style->set_border(own);
    own->set_left(100);
    EXPECT_EQ(1, style->get_border()->get_left());
    EXPECT_EQ(4, Record(style).m_Border.m_Bottom);
    own->Cleanup();
    style->Cleanup();
}

TEST(GUIStyleTest, AssigningAStateCopiesItAndDoesNotFollowTheSource)
{
    Ref<OrvexEngine::Texture2D> texture = zembla::New<OrvexEngine::Texture2D>(2, 2);
    Ref<GUIStyle> first = zembla::New<GUIStyle>();
    Ref<GUIStyle> second = zembla::New<GUIStyle>();
    first->get_normal()->set_background(texture);
    first->get_normal()->set_textColor(Color(1.0f, 0.0f, 0.0f, 1.0f));

    // Taken before the assignment to show that set_normal writes into the existing state. A
    // wrapper a script already holds stays valid and sees the new colour and texture.
    Ref<GUIStyleState> cached = second->get_normal();
    second->set_normal(first->get_normal());
    EXPECT_EQ(cached.Get(), second->get_normal().Get());
    ExpectColor(Color(1.0f, 0.0f, 0.0f, 1.0f), cached->get_textColor());
    EXPECT_EQ(texture->GetInstanceID(), Record(second).m_States[0].m_Background.GetInstanceID());
    EXPECT_EQ(texture.Get(), cached->GetBackgroundInternal().Get());

    // The source is changed after the copy. The second style must stay red and keep its texture.
    first->get_normal()->set_textColor(Color(0.0f, 1.0f, 0.0f, 1.0f));
    first->get_normal()->set_background(nullptr);
    ExpectColor(Color(1.0f, 0.0f, 0.0f, 1.0f), second->get_normal()->get_textColor());
    EXPECT_EQ(texture->GetInstanceID(), Record(second).m_States[0].m_Background.GetInstanceID());
    // A null background is stored as instance ID 0.
    EXPECT_EQ(0, Record(first).m_States[0].m_Background.GetInstanceID());

    // After a reload every state wrapper is new and borrows the same record.
    second->InternalOnAfterDeserialize();
    // The old wrapper still exists beside the new one, and both point at the same native state.
    // The record survives the reload and the background can be found again through the new
    // wrapper.
    EXPECT_NE(cached.Get(), second->get_normal().Get());
    EXPECT_EQ(cached->nativeState, second->get_normal()->nativeState);
    EXPECT_EQ(texture.Get(), second->get_normal()->GetBackgroundInternal().Get());
    first->Cleanup();
    second->Cleanup();
    // Cleaning up the styles frees their records but not a texture they refer to, so the texture
    // is destroyed separately.
    DestroyObjectImmediate(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(texture.Get())),
                           0);
}

TEST(GUIStyleStateTest, AStateOfItsOwnStartsBlackAndOpaque)
{
    Ref<GUIStyleState> state = zembla::New<GUIStyleState>();
    ExpectColor(Color(0.0f, 0.0f, 0.0f, 1.0f), state->get_textColor());
    EXPECT_TRUE(state->get_background().IsNull());
    EXPECT_TRUE(state->GetBackgroundInternal().IsNull());
    // A state made on its own has no source style, which marks it as the owner of its record,
    // unlike the borrowed ones from a style.
    EXPECT_TRUE(state->sourceStyle.IsNull());

    // A destroyed texture is stored as no background.
    Ref<OrvexEngine::Texture2D> texture = zembla::New<OrvexEngine::Texture2D>(2, 2);
    // The script reference is still non-null after this. The setter has to notice that the native
    // texture is gone instead of storing its old ID.
    OrvexEngine::Object::DestroyImmediate(texture.Get());
    state->SetBackgroundInternal(texture);
    EXPECT_EQ(0, static_cast<::GUIStyleState*>(state->nativeState)->m_Background.GetInstanceID());
    EXPECT_TRUE(state->GetBackgroundInternal().IsNull());
    state->Cleanup();
    // The second call must find nothing left to free, since Cleanup may be followed by another
    // one.
    state->Cleanup();
}

TEST(GUIStyleTest, AccessWithoutARecordRaisesGetRef)
{
    Ref<GUIStyle> style = zembla::New<GUIStyle>();
    Ref<GUIStyleState> state = zembla::New<GUIStyleState>();
    // From here both wrappers exist without a native record, which is the condition each access
    // below has to detect.
    style->Cleanup();
    state->Cleanup();
    // The list covers getters, a setter, a wrapper request, a static call given null, and a copy
    // made from an emptied style. Every one must raise the same exception with the same message
    // instead of reading through a null record.
    const std::function<void()> accesses[] = {
        [&] { style->get_fontSize(); },  [&] { style->set_name(Text("x")); },
        [&] { style->get_margin(); },    [&] { GUIStyle::Internal_GetLineHeight(nullptr); },
        [&] { state->get_textColor(); }, [&] { zembla::New<GUIStyle>(style.Get()); },
    };
    for (const auto& access : accesses)
    {
        auto [name, message] = OrvexEngine::testing::RaisedException(access);
        EXPECT_EQ("System.NullReferenceException", name);
        EXPECT_EQ("GetRef", message);
    }
    // A state index outside the eight is refused, not followed.
    Ref<GUIStyle> live = zembla::New<GUIStyle>();
    // Valid state indices run from 0 to 7, so 8 is the first one past the end. The offset lookup
    // is tried on the other side, with -1.
    EXPECT_EQ("System.IndexOutOfRangeException",
              OrvexEngine::testing::RaisedException([&] { live->GetStyleStatePtr(8); }).first);
    EXPECT_EQ("System.IndexOutOfRangeException",
              OrvexEngine::testing::RaisedException([&] { live->GetRectOffsetPtr(-1); }).first);
    live->Cleanup();
}

// Styles with every wrapper asked for, dropped at once.
__attribute__((noinline)) void MakeGarbageStyles(int count)
{
    for (int i = 0; i < count; ++i)
    {
        Ref<GUIStyle> style = zembla::New<GUIStyle>();
        // These wrappers borrow from the style and become garbage along with it, so they may be
        // finalized before or after their owner. Either order must work.
        for (int32_t state = 0; state < GUIStyle::kStateCount; ++state)
            style->GetState(state);
        for (int32_t offset = 0; offset < GUIStyle::kOffsetCount; ++offset)
            style->GetOffset(offset);
        // This state and the style copy below own their records. With the style itself, each round
        // leaves three owners and many borrowers.
        zembla::New<GUIStyleState>();
        zembla::New<GUIStyle>(style.Get());
    }
}

// Makes nothing but borrowers of a style that stays alive. Not inlining it keeps the temporary
// references in a frame that is gone when the caller collects.
__attribute__((noinline)) void DropBorrowersOf(GUIStyle* style)
{
    for (int32_t state = 0; state < GUIStyle::kStateCount; ++state)
        GUIStyleState::BorrowState(style, style->GetStyleStatePtr(state));
}

// Native style records come from the default label's allocator.
int LiveDefaultBlocks()
{
    // Counts every live block of the default allocator, not just style records. Other allocations
    // between two readings would shift the result.
    return GetMemoryManager().GetAllocatorForLabel(kMemDefault)->GetAllocationCount();
}

TEST(GUIStyleTest, FinalizersFreeOwnedRecordsOnceAndBorrowersNothing)
{
    // Clears garbage left by earlier tests. If it were finalized after the first count, the final
    // number would drop below it and look like a double free.
    for (int pass = 0; pass < 2; ++pass)
    {
        zembla::CollectGarbage();
        zembla::RunPendingFinalizers();
    }
    // A style kept alive while wrappers borrowing its record become garbage.
    Ref<GUIStyle> kept = zembla::New<GUIStyle>();
    kept->set_fontSize(17);
    DropBorrowersOf(kept.Get());
    // Taken after the kept style exists, so its record is part of the baseline and should still be
    // counted at the end.
    const int before = LiveDefaultBlocks();
    MakeGarbageStyles(32);
    // Confirms that the count reacts to these records at all. Without this, the final equality
    // could hold simply because nothing was measured.
    EXPECT_GT(LiveDefaultBlocks(), before);
    int32_t finalized = 0;
    // Several rounds are run because one collection need not catch everything, for example objects
    // that other finalizable objects still refer to.
    for (int pass = 0; pass < 4; ++pass)
    {
        zembla::CollectGarbage();
        finalized += zembla::RunPendingFinalizers();
    }
    EXPECT_GT(finalized, 0);
    // Every owned record went back exactly once: a leak leaves blocks over,
    // a borrower freeing its owner's record takes one too many (and is a
    // double free under the address sanitizer).
    EXPECT_EQ(before, LiveDefaultBlocks());
    // The borrowers left the kept style's record alone.
    EXPECT_EQ(17, kept->get_fontSize());
    // Checks the native field as well as the getter, since a borrower that freed the record could
    // have left it overwritten.
    EXPECT_EQ(17, Record(kept).m_FontSize);
    kept->Cleanup();
}

TEST(GUIContentTest, ConstructorsAndTheSharedTemporaries)
{
    Ref<GUIContent> empty = zembla::New<GUIContent>();
    EXPECT_EQ("", Utf8(empty->get_text()));
    EXPECT_EQ("", Utf8(empty->get_tooltip()));
    EXPECT_TRUE(empty->get_image().IsNull());
    Ref<GUIContent> named = zembla::New<GUIContent>(Text("Play"));
    named->set_tooltip(Text("Starts"));
    // Copying takes the tooltip along with the text.
    Ref<GUIContent> copy = zembla::New<GUIContent>(named.Get());
    EXPECT_EQ("Play", Utf8(copy->get_text()));
    EXPECT_EQ("Starts", Utf8(copy->get_tooltip()));
    EXPECT_EQ("", Utf8(GUIContent::get_none()->get_text()));

    Ref<GUIContent> first = GUIContent::Temp(Text("one"));
    first->set_tooltip(Text("tip"));
    // Temp hands out one shared object for text, so this call overwrites the first result and
    // resets its tooltip. A caller has to use the content before asking for the next one.
    Ref<GUIContent> second = GUIContent::Temp(Text("two"));
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ("two", Utf8(first->get_text()));
    EXPECT_EQ("", Utf8(first->get_tooltip()));

    Ref<OrvexEngine::Texture2D> texture = zembla::New<OrvexEngine::Texture2D>(2, 2);
    // Images have a shared object of their own, so a temporary image does not disturb a temporary
    // text.
    Ref<GUIContent> image = GUIContent::Temp(Ref<OrvexEngine::Texture>(texture));
    EXPECT_NE(image.Get(), first.Get());
    EXPECT_EQ(static_cast<void*>(texture.Get()), static_cast<void*>(image->get_image().Get()));
    // The combined content is filled directly, so that clearing has something to remove from it
    // too.
    GUIContent::s_TextImage->set_text(Text("both"));
    GUIContent::s_TextImage->set_image(Ref<OrvexEngine::Texture>(texture));

    GUIContent::ClearTemporaries();
    // Clearing leaves the text null but the tooltip an empty string, so readers of a cleared
    // content have to cope with both.
    EXPECT_TRUE(first->get_text().IsNull());
    EXPECT_EQ("", Utf8(first->get_tooltip()));
    EXPECT_TRUE(image->get_image().IsNull());
    EXPECT_EQ("", Utf8(image->get_tooltip()));
    EXPECT_TRUE(GUIContent::s_TextImage->get_text().IsNull());
    EXPECT_TRUE(GUIContent::s_TextImage->get_image().IsNull());
    DestroyObjectImmediate(ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(texture.Get())),
                           0);
}
} // namespace
