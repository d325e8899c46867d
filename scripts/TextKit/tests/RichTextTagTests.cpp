// The rich-text tag parser on a canvas text: what each tag does to the
// working state, which tags show as text, the attribute scanner's limits,
// the number reader, the tag hashes, and styles expanded through the style
// sheet (nesting and self-opening styles).

#include "Testing/ScopedResourceTable.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "Testing/ScriptWorld/TextKitFixtures.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "scripts/TextKit/TextKitBase.h"
#include "scripts/TextKit/TextKitResourceNames.h"
#include "scripts/TextKit/TextKitStyles.h"
#include "scripts/TextKit/TextKitTextInfo.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using OrvexEngine::Color32;
using text_kit::TagNameHash;
using text_kit::TagValueHash;
using text_kit::TextKitBase;
using text_kit::TextKitFontAsset;
using text_kit::TextKitStyleSheet;
using text_kit::TextKitTagAttribute;
using text_kit::TextKitTextStyle;
using zembla::Array;
using zembla::Ref;
using zembla::String;

// Gives the tests direct access to the tag parser, without a layout pass. Parse tries one tag,
// Shown walks a whole text, and ResetWorkingState supplies the values that a layout would have set
// up before the first character.
class RichTextProbe final : public TextKitBase
{
    ZEMBLA_CLASS(RichTextProbe, TextKitBase)
public:
    void Ctor() { TextKitBase::Ctor(); }
    // Marking the text dirty does nothing, so no rebuild gets in between a tag and the check of
    // its effect.
    void MarkGeometryDirty() override {}
    void MarkLayoutDirty() override {}

    // The working state a layout pass starts from.
    void ResetWorkingState()
    {
        // The active values start as copies of the text's own. Tags change the copies, and some
        // closing tags go back to the originals, as </align> does.
        m_activeStyleFlags = m_styleFlags;
        m_activeTextSize = m_textSize;
        // Setting a default leaves one entry in the history, so its index is 1 before any tag and
        // 2 after one push. The index checks in the tests count from there.
        m_textSizeStack.SetDefault(m_textSize);
        m_tagColor = Color32(255, 255, 255, 255);
        m_colorHistory.SetDefault(m_tagColor);
        m_styleHistory.SetDefault(0);
        m_indentHistory.SetDefault(0.0f);
        m_lineAlignment = m_alignment;
        m_inNoParse = false;
        // The base for percentages: <pos=50%> moves the pen to 100 and <indent=10%> indents by 20.
        m_areaWidth = 200.0f;
        // Negative means that no width tag is in force; a refused <width> has to leave it so.
        m_tagWidthLimit = -1.0f;
        m_penX = 0.0f;
    }

    static Ref<Array<int32_t>> CodesOf(const std::u16string& text)
    {
        // One element more than the text, left at zero, ends the codes. Shown stops at that zero,
        // and a tag without '>' such as "<b" runs into it.
        Ref<Array<int32_t>> codes = Array<int32_t>::New(static_cast<int32_t>(text.size()) + 1);
        for (size_t i = 0; i < text.size(); ++i)
            (*codes)[static_cast<int32_t>(i)] = text[i];
        return codes;
    }

    // The tag that starts the text (its '<' at 0); end is its '>' when accepted.
    bool Parse(const std::u16string& text, int32_t* end = nullptr)
    {
        // Takes the end position when the caller does not ask for it.
        int32_t ignored = 0;
        // The parser starts at index 1, just after the '<', while the end it reports is an index
        // into the whole array.
        return ParseRichTextTag(CodesOf(text), 1, end != nullptr ? end : &ignored);
    }

    // What a layout would show of the text: accepted tags skipped, the rest
    // as characters.
    std::u16string Shown(const std::u16string& text)
    {
        // These are the codes of the given text alone. What a style's definition contains is
        // handled inside the parser, so a tag refused there does not appear in the result.
        Ref<Array<int32_t>> codes = CodesOf(text);
        std::u16string shown;
        // An accepted tag moves i to its '>' and the loop steps past it. A refused one gives up
        // just its '<', and the scan goes on with the next character, so "<b<i>" shows "<b" and
        // still applies the <i>.
        for (int32_t i = 0; (*codes)[i] != 0; ++i)
        {
            int32_t end = i;
            if ((*codes)[i] == u'<' && ParseRichTextTag(codes, i + 1, &end))
                i = end;
            else
                shown += static_cast<char16_t>((*codes)[i]);
        }
        return shown;
    }
};

void ZemblaDescribe(zembla::ClassBuilder<RichTextProbe>& c)
{
    c.Name("", "TextKitTestRichTextProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&RichTextProbe::Ctor>(".ctor", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(RichTextProbe);

// Alpha is compared too, since several cases differ from another colour in nothing else.
bool SameColor(Color32 a, Color32 b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

class RichTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_World = std::make_unique<script_world::ScriptWorld>();
        m_Canvas = m_World->NewObject("Canvas");
        m_Canvas->AddComponent<OrvexEngine::RectTransform>();
        m_Canvas->AddComponent<OrvexEngine::Canvas>();
        // The style sheet, its lookup flag and the settings are statics. They are saved but not
        // cleared, so a test that depends on them sets them itself.
        m_SavedSheet = TextKitStyleSheet::s_instance;
        m_SavedLookupBuilt = TextKitStyleSheet::s_lookupBuilt;
        m_SavedSettings = text_kit::TextKitSettings::s_instance;
    }
    void TearDown() override
    {
        // The statics go back before the assets are destroyed, so none of them is left pointing at
        // a sheet or settings object of this test.
        TextKitStyleSheet::s_instance = m_SavedSheet;
        TextKitStyleSheet::s_lookupBuilt = m_SavedLookupBuilt;
        text_kit::TextKitSettings::s_instance = m_SavedSettings;
        // An asset whose native object is already gone has no cached pointer and is passed over.
        for (Ref<zembla::Object>& asset : m_Assets)
            if (::Object* native = ScriptingObjectGetCachedPtr(FromManagedObject(asset.Get())))
                DestroyObjectImmediate(native, 0);
        m_Assets.clear();
        for (Ref<TextKitFontAsset>& font : m_Fonts)
            text_kit::testing::DestroyGridFont(font);
        m_Fonts.clear();
        m_World.reset();
    }

    // Each call makes a new object under the canvas with its working state reset. The pointer is
    // good until the world is reset in TearDown.
    RichTextProbe* NewText()
    {
        OrvexEngine::GameObject* object = m_World->NewObject("Text", m_Canvas);
        object->AddComponent<OrvexEngine::RectTransform>();
        RichTextProbe* text = m_World->AddScript<RichTextProbe>(object);
        text->ResetWorkingState();
        return text;
    }

    // A font with a glyph for 'A' alone; the tests use it for its face measures and as an object
    // to find in the caches. It is remembered so that TearDown can destroy it.
    Ref<TextKitFontAsset> GridFont()
    {
        Ref<TextKitFontAsset> font =
            text_kit::testing::MakeGridFont(text_kit::testing::GridFontOptions({'A'}));
        m_Fonts.push_back(font);
        return font;
    }

    // A new asset of class T, destroyed after the test.
    template <class T> Ref<T> MadeAsset()
    {
        // The type object is passed as a plain managed object, which is how the factory takes the
        // class to create.
        Ref<OrvexEngine::ScriptableObject> created = OrvexEngine::ScriptableObject::CreateInstanceFromType(
            Ref<zembla::Object>(reinterpret_cast<zembla::Object*>(OrvexEngine::TypeOf<T>())));
        Ref<T> asset = Ref<T>::FromObject(created.AsObject());
        // Listed here at once, so TearDown destroys the asset even when the test stops at a failed
        // assertion.
        m_Assets.push_back(Ref<zembla::Object>(asset.AsObject()));
        return asset;
    }

    // A sheet of (name, opening, closing) styles, its lookup not built.
    Ref<TextKitStyleSheet> MadeSheet(const std::vector<std::array<const char*, 3>>& styles)
    {
        Ref<TextKitStyleSheet> sheet = MadeAsset<TextKitStyleSheet>();
        for (const auto& entry : styles)
        {
            Ref<TextKitTextStyle> style = zembla::New<TextKitTextStyle>();
            style->set_name(String::FromUtf8(entry[0]));
            // The markup is set as a pair: the first text is run by <style>, the second by
            // </style>.
            style->SetMarkup(String::FromUtf8(entry[1]), String::FromUtf8(entry[2]));
            sheet->get_styles()->Add(style);
        }
        return sheet;
    }

    // Such a sheet in use, with its lookup built.
    Ref<TextKitStyleSheet> UseSheet(const std::vector<std::array<const char*, 3>>& styles)
    {
        Ref<TextKitStyleSheet> sheet = MadeSheet(styles);
        // FindStyle goes through the lookup, so it has to be built after the last style was added
        // and before a tag is parsed.
        sheet->BuildStyleLookup();
        // With the instance set, a style tag finds this sheet without going through the settings
        // or the resources.
        TextKitStyleSheet::s_instance = sheet;
        return sheet;
    }

    std::unique_ptr<script_world::ScriptWorld> m_World;
    OrvexEngine::GameObject* m_Canvas = nullptr;
    Ref<TextKitStyleSheet> m_SavedSheet;
    bool m_SavedLookupBuilt = false;
    Ref<text_kit::TextKitSettings> m_SavedSettings;
    std::vector<Ref<zembla::Object>> m_Assets;
    std::vector<Ref<TextKitFontAsset>> m_Fonts;
};

// One row of the tag table: the tag, a change to the state made before it, whether it is accepted,
// and a check of the state after it. The check also runs for refused tags, where it shows that
// nothing was changed.
struct TagCase
{
    // A borrowed pointer. A tag built at run time has to stay in a variable for as long as the
    // table is used.
    const char16_t* tag;
    std::function<void(RichTextProbe&)> before;
    bool accepted;
    std::function<void(RichTextProbe&)> check;
};

// Stands for "no preparation" and for "no check", so no row needs an empty function.
void Nothing(RichTextProbe&) {}

TEST_F(RichTextTest, EachTagChangesTheWorkingStateOrShowsAsText)
{
    const Color32 white(255, 255, 255, 255);
    // The limit counts what is between '<' and '>'. Here that is link=" with 6 characters, 56 of
    // the value and the closing quote, 63 in all, which is accepted; one more makes 64 and the tag
    // is refused.
    const std::u16string link63 = u"<link=\"" + std::u16string(56, u'x') + u"\">";
    const std::u16string link64 = u"<link=\"" + std::u16string(57, u'x') + u"\">";
    // 63 characters and the two brackets. It guards the sum above, because a wrong length would
    // test some other limit.
    ASSERT_EQ(65u, link63.size());
    // Size rows start from the text's own 36: +10 gives 46, -10 gives 26 and 2em gives 72. A
    // signed value is added to that size, and one that comes to zero is refused. Named colours are
    // matched with their case, so "Red" is not "red", and a hex colour of three digits is refused.
    const std::vector<TagCase> cases = {
        {u"<b>", Nothing, true, [](RichTextProbe& t) { EXPECT_EQ(1, t.m_activeStyleFlags); }},
        {u"</b>", [](RichTextProbe& t) { t.m_styleFlags = t.m_activeStyleFlags = 1; }, true,
         [](RichTextProbe& t) { EXPECT_EQ(1, t.m_activeStyleFlags); }},
        {u"</i>", [](RichTextProbe& t) { t.m_styleFlags = t.m_activeStyleFlags = 2; }, true,
         [](RichTextProbe& t) { EXPECT_EQ(0, t.m_activeStyleFlags); }},
        {u"<smallcaps>", Nothing, true, [](RichTextProbe& t) { EXPECT_EQ(32, t.m_activeStyleFlags); }},
        {u"<size=+10>", Nothing, true, [](RichTextProbe& t) { EXPECT_FLOAT_EQ(46.0f, t.m_activeTextSize); }},
        {u"<size=-10>", Nothing, true, [](RichTextProbe& t) { EXPECT_FLOAT_EQ(26.0f, t.m_activeTextSize); }},
        {u"<size=150%>", Nothing, true,
         [](RichTextProbe& t)
         {
             // 150% of the text's own size, 36 x 1.5.
             EXPECT_FLOAT_EQ(54.0f, t.m_activeTextSize);
             // The default and the new size, so that </size> has something to go back to.
             EXPECT_EQ(2, t.m_textSizeStack.index);
         }},
        {u"<size=2em>", Nothing, true, [](RichTextProbe& t) { EXPECT_FLOAT_EQ(72.0f, t.m_activeTextSize); }},
        {u"<size=0>", Nothing, false, [](RichTextProbe& t) { EXPECT_FLOAT_EQ(36.0f, t.m_activeTextSize); }},
        {u"<color=#FF000080>", Nothing, true,
         [](RichTextProbe& t)
         {
             // Eight hex digits carry the alpha in the last two: 80 is 128. With six digits, as in
             // the next row, alpha is 255.
             EXPECT_TRUE(SameColor(Color32(255, 0, 0, 128), t.m_tagColor));
             EXPECT_EQ(2, t.m_colorHistory.index);
         }},
        {u"<#00ff00>", Nothing, true,
         [](RichTextProbe& t) { EXPECT_TRUE(SameColor(Color32(0, 255, 0, 255), t.m_tagColor)); }},
        // Every character that is not a hex digit reads as 15.
        {u"<#zzzzzz>", [](RichTextProbe& t) { t.m_tagColor = Color32(1, 2, 3, 4); }, true,
         [white](RichTextProbe& t) { EXPECT_TRUE(SameColor(white, t.m_tagColor)); }},
        {u"<color=#F00>", Nothing, false, [](RichTextProbe& t) { EXPECT_EQ(1, t.m_colorHistory.index); }},
        {u"<color=Red>", Nothing, false, [](RichTextProbe& t) { EXPECT_EQ(1, t.m_colorHistory.index); }},
        {u"<color=purple>", Nothing, true,
         [](RichTextProbe& t) { EXPECT_TRUE(SameColor(Color32(160, 32, 240, 255), t.m_tagColor)); }},
        {u"<alpha=#80>", [](RichTextProbe& t) { t.m_tagColor = Color32(10, 20, 30, 255); }, true,
         [](RichTextProbe& t)
         {
             // Red, green and blue stay as they were; the tag replaces nothing but the alpha.
             EXPECT_TRUE(SameColor(Color32(10, 20, 30, 128), t.m_tagColor));
             // Still 1: an alpha tag adds nothing to the colour history, so it does not count as
             // an opening for </color>.
             EXPECT_EQ(1, t.m_colorHistory.index);
         }},
        {u"<align=left>", Nothing, true, [](RichTextProbe& t) { EXPECT_EQ(4, t.m_lineAlignment); }},
        {u"<align=middle>", Nothing, false, [](RichTextProbe& t) { EXPECT_EQ(0, t.m_lineAlignment); }},
        {u"</align>",
         [](RichTextProbe& t)
         {
             // The line's alignment differs from the text's own, so going back to 2 cannot be
             // mistaken for no change.
             t.m_alignment = 2;
             t.m_lineAlignment = 6;
         },
         true, [](RichTextProbe& t) { EXPECT_EQ(2, t.m_lineAlignment); }},
        {link63.c_str(), Nothing, true, Nothing},
        {link64.c_str(), Nothing, false, Nothing},
        {u"<pos=50%>", Nothing, true, [](RichTextProbe& t) { EXPECT_FLOAT_EQ(100.0f, t.m_penX); }},
        {u"<space=10%>", Nothing, false, [](RichTextProbe& t) { EXPECT_FLOAT_EQ(0.0f, t.m_penX); }},
        {u"<space=12.5>", [](RichTextProbe& t) { t.m_penX = 10.0f; }, true,
         [](RichTextProbe& t) { EXPECT_FLOAT_EQ(22.5f, t.m_penX); }},
        {u"<width=2em>", Nothing, false, [](RichTextProbe& t) { EXPECT_FLOAT_EQ(-1.0f, t.m_tagWidthLimit); }},
        {u"<margin=-5>", Nothing, true, [](RichTextProbe& t) { EXPECT_FLOAT_EQ(0.0f, t.m_tagMarginLeft); }},
        {u"<margin-right=7px>", Nothing, true,
         [](RichTextProbe& t)
         {
             // The left margin stays at zero, unlike with <margin>, which sets both sides.
             EXPECT_FLOAT_EQ(0.0f, t.m_tagMarginLeft);
             EXPECT_FLOAT_EQ(7.0f, t.m_tagMarginRight);
         }},
        {u"<indent=10%>", Nothing, true,
         [](RichTextProbe& t)
         {
             // 10% of the area's 200. The pen moves with the indent, so the tag works on the
             // current line too.
             EXPECT_FLOAT_EQ(20.0f, t.m_indentFromTag);
             EXPECT_FLOAT_EQ(20.0f, t.m_penX);
         }},
        {u"<voffset=3>", Nothing, true, [](RichTextProbe& t) { EXPECT_FLOAT_EQ(3.0f, t.m_baselineShift); }},
        {u"<nobr>", Nothing, true, [](RichTextProbe& t) { EXPECT_TRUE(t.m_inNoBreak); }},
        {u"<a name=\"x\">", Nothing, true, Nothing},
        {u"<a href=\"x\">", Nothing, false, Nothing},
        {u"<page>", Nothing, true, [](RichTextProbe& t) { EXPECT_FALSE(t.m_pageBreakPending); }},
        {u"<page>", [](RichTextProbe& t) { t.m_overflow = 5; }, true,
         [](RichTextProbe& t)
         {
             // The row before has the same tag without this overflow mode: it is accepted there as
             // well, but asks for no break.
             EXPECT_TRUE(t.m_pageBreakPending);
             // The page number does not move yet; the parser just notes that a break is due.
             EXPECT_EQ(1, t.m_currentPage);
         }},
        {u"<b", Nothing, false, Nothing},
        {u"<b<i>", Nothing, false, [](RichTextProbe& t) { EXPECT_EQ(0, t.m_activeStyleFlags); }},
        {u"<unknown>", Nothing, false, Nothing},
    };
    for (const TagCase& c : cases)
    {
        const std::u16string tag = c.tag;
        SCOPED_TRACE(std::string(tag.begin(), tag.end()));
        // A new text for each row, so no flag, history or margin carries over from the row before.
        RichTextProbe* text = NewText();
        c.before(*text);
        // Not a possible end position, so a tag accepted without setting the end would fail.
        int32_t end = -1;
        EXPECT_EQ(c.accepted, text->Parse(tag, &end));
        if (c.accepted)
        {
            // The end is the index of the '>', the last character of the tag.
            EXPECT_EQ(static_cast<int32_t>(tag.size()) - 1, end);
        }
        c.check(*text);
    }
}

TEST_F(RichTextTest, NoParseShowsTheTagsInsideItAndThenEnds)
{
    RichTextProbe* text = NewText();
    // The first tag turns parsing off, so <b> is passed through as text. </noparse> is the tag
    // still recognised then, and it is not shown.
    EXPECT_EQ(u"<b>", text->Shown(u"<noparse><b></noparse>"));
    EXPECT_FALSE(text->m_inNoParse);
    EXPECT_EQ(0, text->m_activeStyleFlags);
    // Parsing is on again, so the same <b> now takes effect and disappears from the text.
    EXPECT_EQ(u"x", text->Shown(u"<b>x"));
    EXPECT_EQ(1, text->m_activeStyleFlags);
}

TEST_F(RichTextTest, APercentMarginIsOfTheWidthLeftBesideAWidthTag)
{
    RichTextProbe* text = NewText();
    // The margin is 10% of the 100 set by the width tag, which gives 10. Taken from the area's 200
    // it would be 20.
    EXPECT_EQ(u"", text->Shown(u"<width=100><margin=10%>"));
    EXPECT_FLOAT_EQ(100.0f, text->m_tagWidthLimit);
    EXPECT_FLOAT_EQ(10.0f, text->m_tagMarginLeft);
    EXPECT_FLOAT_EQ(10.0f, text->m_tagMarginRight);
}

TEST_F(RichTextTest, ClosingSizeAndColorGoBackToTheValuesBefore)
{
    RichTextProbe* text = NewText();
    // The sizes go 36, 20, 30. One </size> takes off the 30 and leaves 20, not the text's own 36.
    EXPECT_EQ(u"ab", text->Shown(u"<size=20><size=30>a</size>b"));
    EXPECT_FLOAT_EQ(20.0f, text->m_activeTextSize);
    EXPECT_EQ(u"", text->Shown(u"<color=red><color=blue></color>"));
    // The closing tag drops blue and leaves red, the colour opened before it.
    EXPECT_TRUE(SameColor(Color32(255, 0, 0, 255), text->m_tagColor));
}

TEST_F(RichTextTest, EmUnitsAndSizeScaleFollowTheFonts)
{
    RichTextProbe* text = NewText();
    Ref<TextKitFontAsset> font = GridFont();
    text->m_typeface = text->m_activeTypeface = font;
    // A scale other than 1, so an em that ignored the scale would give a different position.
    text->m_sizeScale = 2.0f;
    // One em is the width of a tab divided by the spaces it stands for, times the current scale.
    const float em = 2.0f * font->m_faceInfo->tabWidth / static_cast<float>(font->tabSpaceCount);
    // Has to come before the size tag, which computes the scale anew and would change the em
    // expected here.
    ASSERT_TRUE(text->Parse(u"<pos=1.5em>"));
    EXPECT_FLOAT_EQ(1.5f * em, text->m_penX);
    ASSERT_TRUE(text->Parse(u"<size=20>"));
    // Perspective texts scale by a tenth: 0.1 x 20 / point size x scale.
    EXPECT_FLOAT_EQ(0.1f * 20.0f / font->m_faceInfo->pointSize * font->m_faceInfo->scale, text->m_sizeScale);
}

TEST_F(RichTextTest, AFontTagIsKeyedByTheValueHashSpacesIncluded)
{
    RichTextProbe* text = NewText();
    // Nothing under the font folder: shown as text, the hash still read.
    EXPECT_FALSE(text->Parse(u"<font=Some Font>"));
    // The hash is taken over the whole value with its space, although the tag has no quotes. The
    // attribute record stays readable after the tag was refused.
    EXPECT_EQ(TagValueHash(u"Some Font"), (*text->m_tagAttributes)[0].valueHash);
    EXPECT_EQ(9, (*text->m_tagAttributes)[0].valueLength);

    Ref<TextKitFontAsset> font = GridFont();
    // A font in the cache under this hash is found without loading a resource, so the same tag is
    // now accepted.
    text->m_typefaceCache->Add(TagValueHash(u"Some Font"), font);
    EXPECT_TRUE(text->Parse(u"<font=Some Font>"));
    EXPECT_EQ(font.Get(), text->m_activeTypeface.Get());
    // Changing the font also enters its material in the material cache, under the font's own
    // material hash.
    EXPECT_TRUE(text->m_materialCache->ContainsKey(font->materialNameHash));
    // A material that cannot be loaded rejects the tag; the font stays.
    text->m_activeTypeface = nullptr;
    // The quotes are not part of the hash, so this still finds the cached font. The font is
    // switched before the material is looked up, which is why the refused tag leaves it changed.
    EXPECT_FALSE(text->Parse(u"<font=\"Some Font\" material=\"Missing\">"));
    EXPECT_EQ(font.Get(), text->m_activeTypeface.Get());
}

TEST_F(RichTextTest, ALinkIsRecordedOnlyWhileScanningText)
{
    RichTextProbe* text = NewText();
    // Link records are kept in the layout info, so it must exist before a link is parsed while
    // scanning.
    text->m_layoutInfo = zembla::New<text_kit::TextKitTextInfo>(Ref<TextKitBase>(text));
    EXPECT_EQ(u"ab", text->Shown(u"<link=\"id\">a</link>b"));
    // The tags are accepted and hidden either way; outside a scan they leave no record.
    EXPECT_EQ(0, text->m_layoutInfo->linkCount);

    text->m_scanningText = true;
    // Stands for the characters laid out so far. The opening tag notes 3 as the start, and the
    // closing tag at 7 makes the length 7 - 3 = 4.
    text->m_laidCharacterCount = 3;
    ASSERT_TRUE(text->Parse(u"<link=\"id\">"));
    text->m_laidCharacterCount = 7;
    ASSERT_TRUE(text->Parse(u"</link>"));
    ASSERT_EQ(1, text->m_layoutInfo->linkCount);
    const text_kit::TextKitLinkRecord& link = (*text->m_layoutInfo->links)[0];
    EXPECT_EQ(TagValueHash(u"id"), link.idHash);
    // An index into the text's codes: the tag's content starts at 1, and the id comes 6 characters
    // into it, after link and the two characters that follow.
    EXPECT_EQ(1 + 6, link.idStart);
    EXPECT_EQ(2, link.idLength);
    EXPECT_EQ(3, link.textStart);
    EXPECT_EQ(4, link.textLength);
}

TEST_F(RichTextTest, EightAttributesParseAndANinthRejectsTheTag)
{
    RichTextProbe* text = NewText();
    // The tag's name with its value takes the first record, so a to g fill records 1 to 7 and g is
    // the eighth attribute.
    EXPECT_TRUE(text->Parse(u"<link=\"x\" a=1 b=2 c=3 d=4 e=5 f=6 g=7>"));
    EXPECT_EQ(TagNameHash(u"g"), (*text->m_tagAttributes)[7].nameHash);
    EXPECT_FALSE(text->Parse(u"<link=\"x\" a=1 b=2 c=3 d=4 e=5 f=6 g=7 h=8>"));
    // Even <b>, which has no use for attributes, is refused when there are too many, and the whole
    // tag shows as text.
    EXPECT_EQ(u"<b a=1 b=2 c=3 d=4 e=5 f=6 g=7 h=8>", text->Shown(u"<b a=1 b=2 c=3 d=4 e=5 f=6 g=7 h=8>"));
    EXPECT_EQ(0, text->m_activeStyleFlags);
}

TEST_F(RichTextTest, EachAttributeRecordsWhereItsValueIs)
{
    RichTextProbe* text = NewText();
    // A number ends at its unit or a space, a text at its quote, a colour at
    // a space; an unknown tag still leaves its records.
    EXPECT_FALSE(text->Parse(u"<q=1.5em b=\"ab c\" c=#12 d=-3 e>"));
    // Positions count from the character after '<': q is 0, '=' is 1 and the number starts at 2
    // with its point at 3. The length 3 covers "1.5" without the unit. For b the start 11 is past
    // the quote and the 4 includes the inner space. Of these values just the quoted text gets a
    // hash, and e, without a value, has zeros.
    const TextKitTagAttribute expected[] = {
        {TagNameHash(u"q"), 2, 3, 3, 0},  {TagNameHash(u"b"), 11, 0, 4, TagValueHash(u"ab c")},
        {TagNameHash(u"c"), 19, 0, 3, 0}, {TagNameHash(u"d"), 25, 0, 2, 0},
        {TagNameHash(u"e"), 0, 0, 0, 0},
    };
    for (int32_t k = 0; k < 5; ++k)
    {
        const TextKitTagAttribute& record = (*text->m_tagAttributes)[k];
        EXPECT_EQ(expected[k].nameHash, record.nameHash) << k;
        EXPECT_EQ(expected[k].valueStart, record.valueStart) << k;
        EXPECT_EQ(expected[k].decimalPoint, record.decimalPoint) << k;
        EXPECT_EQ(expected[k].valueLength, record.valueLength) << k;
        EXPECT_EQ(expected[k].valueHash, record.valueHash) << k;
    }

    // A tag cut short by a '<' keeps what it read; the next clears the rest.
    EXPECT_FALSE(text->Parse(u"<q=12<b>"));
    // The number ended at the second '<', with its two digits already counted in the record.
    const TextKitTagAttribute& cut = (*text->m_tagAttributes)[0];
    EXPECT_EQ(TagNameHash(u"q"), cut.nameHash);
    EXPECT_EQ(2, cut.valueStart);
    EXPECT_EQ(2, cut.valueLength);
    EXPECT_EQ(u"q=12", std::u16string(text->m_tagChars->Data(), 4));
    // The '<' that cut the tag short is not stored, so the characters end after the four that were
    // read.
    EXPECT_EQ(u'\0', (*text->m_tagChars)[4]);
    EXPECT_TRUE(text->Parse(u"<b>"));
    // The places where '=' and '2' stood are zero now, so nothing of the longer tag can be read as
    // part of this one.
    EXPECT_EQ(u'\0', (*text->m_tagChars)[1]);
    EXPECT_EQ(u'\0', (*text->m_tagChars)[3]);
}

TEST_F(RichTextTest, ParseTagNumberReadsFourIntegerAndThreeDecimalDigits)
{
    struct NumberCase
    {
        const char16_t* text;
        float value;
    };
    // Of more than four integer digits the last four count, so 12345 gives 2345, and decimals past
    // the third are dropped without rounding. -9999 is the answer for text that is not a number.
    const NumberCase cases[] = {
        {u"12345", 2345.0f}, {u"1.2345", 1.234f}, {u"-2.5", -2.5f},
        {u"1a", -9999.0f},   {u"+7", 7.0f},       {u"0.05", 0.05f},
    };
    for (const NumberCase& c : cases)
    {
        const std::u16string digits = c.text;
        // Position 0 is the tag name's; a value never starts there.
        const std::u16string tag = u"=" + digits;
        Ref<Array<char16_t>> chars = Array<char16_t>::New(static_cast<int32_t>(tag.size()));
        // Zero means that there is no decimal point, which works because position 0 can never hold
        // one.
        int32_t point = 0;
        for (size_t i = 0; i < tag.size(); ++i)
        {
            (*chars)[static_cast<int32_t>(i)] = tag[i];
            // The point is given as a position in the whole array, not within the number:
            // "=1.2345" has it at 2.
            if (tag[i] == u'.')
                point = static_cast<int32_t>(i);
        }
        EXPECT_FLOAT_EQ(c.value,
                        TextKitBase::ParseTagNumber(chars, 1, static_cast<int32_t>(digits.size()), point))
            << std::string(digits.begin(), digits.end());
    }
    // A value start of 0 means that the attribute has no value, and gives 0 without reading the
    // characters.
    EXPECT_EQ(0.0f, TextKitBase::ParseTagNumber(Array<char16_t>::New(4), 0, 3, 0));
}

TEST_F(RichTextTest, TheTagHashesAreTheNameHashesOfTheTagTexts)
{
    struct HashCase
    {
        const char16_t* name;
        // Unsigned, because many hashes are above the int32 range, for example 0x9C8F61CA. They
        // are cast before the comparison and are negative there.
        uint32_t hash;
    };
    // Each step multiplies the name hash by 7 and adds the character: "/b" is 47 x 7 + 98 = 427.
    // The parser compares tags by these numbers, so a change to the hash would turn known tags
    // into plain text.
    const HashCase names[] = {
        {u"b", 98},
        {u"i", 105},
        {u"u", 117},
        {u"s", 115},
        {u"/b", 427},
        {u"/i", 434},
        {u"/u", 446},
        {u"/s", 444},
        {u"lowercase", 730022849},
        {u"/lowercase", 0x9C8F61CA},
        {u"uppercase", 781906058},
        {u"allcaps", 13526026},
        {u"/uppercase", 0x9FA70E93},
        {u"/allcaps", 52232547},
        {u"smallcaps", 766244328},
        {u"/smallcaps", 0x9EB813F1},
        {u"sup", 6566},
        {u"sub", 6552},
        {u"/sup", 22687},
        {u"/sub", 22673},
        {u"size", 45545},
        {u"/size", 158392},
        {u"pos", 6380},
        {u"space", 320078},
        {u"width", 327550},
        {u"/width", 1117479},
        {u"cspace", 1983971},
        {u"/cspace", 7513474},
        {u"mspace", 2152041},
        {u"/mspace", 7681544},
        {u"indent", 2068980},
        {u"/indent", 7598483},
        {u"line-indent", 1109386397},
        {u"/line-indent", 0xE571A456},
        {u"margin", 2109854},
        {u"margin-left", 1100728678},
        {u"margin-right", 0xCB42BFBD},
        {u"/margin", 7639357},
        {u"line-height", 1109349752},
        {u"/line-height", 0xE5711531},
        {u"voffset", 16034505},
        {u"/voffset", 54741026},
        {u"align", 275917},
        {u"/align", 1065846},
        {u"color", 281955},
        {u"/color", 1071884},
        {u"alpha", 276254},
        {u"font", 41311},
        {u"link", 43066},
        {u"/link", 155913},
        {u"/pos", 22501},
        {u"/a", 426},
        {u"a name", 1750458},
        {u"action", 1913798},
        {u"/action", 7443301},
        {u"nobr", 43969},
        {u"/nobr", 156816},
        {u"page", 43991},
        {u"noparse", 15115642},
        {u"style", 322689},
        {u"/style", 1112618},
        {u"sprite", 2246877},
        {u"tint", 45819},
    };
    for (const HashCase& c : names)
        EXPECT_EQ(static_cast<int32_t>(c.hash), TagNameHash(c.name));
    // Values use another hash: times 33, then exclusive or with the character. "red" goes 114,
    // then 3762 ^ 101 = 3799, then 125367 ^ 100 = 125395.
    const HashCase values[] = {
        {u"left", 3774683},    {u"center", 0xE4B044CB}, {u"right", 136703040},  {u"justified", 0xE0C751FF},
        {u"red", 125395},      {u"blue", 3573310},      {u"orange", 26556144},  {u"black", 117905991},
        {u"green", 121463835}, {u"white", 140357351},   {u"yellow", 554054276}, {u"purple", 0xFDCD3C4E},
    };
    for (const HashCase& c : values)
        EXPECT_EQ(static_cast<int32_t>(c.hash), TagValueHash(c.name));
}

TEST_F(RichTextTest, NestedStylesCloseTheInnerFirst)
{
    // The closing definitions set colours instead of undoing the opening ones, so the colour
    // history records which style was closed first.
    UseSheet({{"A", "<b>", "<color=red>"}, {"B", "<i>", "<color=blue>"}});
    RichTextProbe* text = NewText();
    EXPECT_EQ(u"x", text->Shown(u"<style=\"A\"><style=\"B\">x</style></style>"));
    // Bold from A and italic from B, 1 + 2; neither closing definition takes them off.
    EXPECT_EQ(3, text->m_activeStyleFlags);
    // B's closing colour went on the history first, then A's.
    ASSERT_EQ(3, text->m_colorHistory.index);
    EXPECT_TRUE(SameColor(Color32(0, 0, 255, 255), (*text->m_colorHistory.items)[1]));
    EXPECT_TRUE(SameColor(Color32(255, 0, 0, 255), (*text->m_colorHistory.items)[2]));
    // Both styles were taken off again, leaving the default. A </style> without a name closes the
    // one opened last.
    EXPECT_EQ(1, text->m_styleHistory.index);
    // A name that the sheet does not have leaves the tag in the text.
    EXPECT_EQ(u"<style=\"C\">", text->Shown(u"<style=\"C\">"));
}

TEST_F(RichTextTest, AStyleThatOpensItselfIsShownAsTextInsideItsExpansion)
{
    // One style opening itself, and two opening each other.
    UseSheet({{"Self", "<style=\"Self\"><b>", "</style=\"Self\">"},
              {"P", "<i><style=\"Q\">", ""},
              {"Q", "<style=\"P\"><u>", ""}});
    RichTextProbe* text = NewText();
    EXPECT_EQ(u"x", text->Shown(u"<style=\"Self\">x"));
    // The inner tag is refused, but the rest of the definition still runs and sets bold.
    EXPECT_EQ(1, text->m_activeStyleFlags);
    // The default and one entry for Self: the refused inner tag added none.
    EXPECT_EQ(2, text->m_styleHistory.index);
    // Its closing definition closes the style again while it is being
    // closed: that inner tag shows as text; a named close pops nothing.
    EXPECT_EQ(u"", text->Shown(u"</style=\"Self\">"));
    EXPECT_EQ(2, text->m_styleHistory.index);

    RichTextProbe* pair = NewText();
    EXPECT_EQ(u"y", pair->Shown(u"<style=\"P\">y"));
    // P sets italic and opens Q. Q's attempt to open P is refused, then its underline is set,
    // giving 2 and 4.
    EXPECT_EQ(2 | 4, pair->m_activeStyleFlags);
    // The default, P and Q. The check has to look at every open style, since P is not the
    // innermost one when Q names it.
    EXPECT_EQ(3, pair->m_styleHistory.index);
}

TEST_F(RichTextTest, StyleNestingStopsAtTheHistorySlots)
{
    // The styles hold pointers into names and opens, so both lists are completed first and kept
    // until the sheet is made. Adding to them later could move the strings and leave the pointers
    // invalid.
    std::vector<std::string> names;
    std::vector<std::array<const char*, 3>> styles;
    std::vector<std::string> opens;
    for (int32_t i = 0; i < 20; ++i)
        names.push_back("S" + std::to_string(i));
    // S0 opens S1, S1 opens S2 and so on to S19, which sets bold. No style opens itself, so just
    // the depth can stop the chain.
    for (int32_t i = 0; i < 20; ++i)
        opens.push_back(i + 1 < 20 ? "<style=\"" + names[static_cast<size_t>(i) + 1] + "\">" : "<b>");
    for (int32_t i = 0; i < 20; ++i)
        styles.push_back({names[static_cast<size_t>(i)].c_str(), opens[static_cast<size_t>(i)].c_str(), ""});
    UseSheet(styles);
    RichTextProbe* text = NewText();
    EXPECT_EQ(u"z", text->Shown(u"<style=\"S0\">z"));
    // Sixteen expansions at once; the innermost <b> is never reached.
    EXPECT_EQ(0, text->m_activeStyleFlags);
    // Twenty styles are chained, but the index stops at the size of the history and does not run
    // past its end.
    EXPECT_EQ(16, text->m_styleHistory.index);
}

TEST_F(RichTextTest, StyleSheetLookup)
{
    // "aa" and "bB" hash alike: the first in the list is found.
    Ref<TextKitStyleSheet> sheet = UseSheet({{"aa", "<b>", ""}, {"bB", "<i>", ""}, {"", "", ""}});
    // Both come to 3296: 97 x 33 = 3201, ^ 97, and 98 x 33 = 3234, ^ 66. If the hash changed so
    // that they differed, the check for duplicates would prove nothing.
    ASSERT_EQ(TagValueHash(u"aa"), TagValueHash(u"bB"));
    Ref<TextKitTextStyle> found = sheet->FindStyle(TagValueHash(u"aa"));
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(sheet->get_styles()->get_Item(0).Get(), found.Get());
    EXPECT_EQ(0, sheet->get_styles()->get_Item(2)->get_hashCode());
    // Exactly the characters of "<b>", with no zero added at the end.
    ASSERT_EQ(3, found->get_openCodes()->Length());
    EXPECT_EQ(u'<', (*found->get_openCodes())[0]);

    // No style has the old hash, so nothing is moved and the new one is not made up.
    sheet->RekeyStyles(12345, 678);
    EXPECT_EQ(nullptr, sheet->FindStyle(678));
    EXPECT_EQ(found.Get(), sheet->FindStyle(TagValueHash(u"aa")).Get());
    // The style is moved to the new hash. The old one then finds nothing: "bB", which has the same
    // hash, does not take its place.
    sheet->RekeyStyles(TagValueHash(u"aa"), 678);
    EXPECT_EQ(found.Get(), sheet->FindStyle(678).Get());
    EXPECT_EQ(nullptr, sheet->FindStyle(TagValueHash(u"aa")));
}

TEST_F(RichTextTest, WithoutASettingsResourceEveryQueryIsNull)
{
    // Both cached instances are cleared, so each query has to look for the resource and cope with
    // not finding it.
    text_kit::TextKitSettings::s_instance = nullptr;
    TextKitStyleSheet::s_instance = nullptr;
    EXPECT_EQ(nullptr, text_kit::TextKitSettings::LoadSettingsAsset());
    EXPECT_EQ(nullptr, text_kit::TextKitSettings::CurrentSettings());
    EXPECT_EQ(nullptr, text_kit::TextKitSettings::DefaultTypeface());
    EXPECT_EQ(nullptr, text_kit::TextKitSettings::DefaultSpriteSet());
    EXPECT_EQ(nullptr, text_kit::TextKitSettings::DefaultStyles());
    EXPECT_EQ(nullptr, TextKitStyleSheet::LoadStylesAsset());
    // Without a sheet a style tag shows as text.
    RichTextProbe* text = NewText();
    EXPECT_FALSE(text->Parse(u"<style=\"A\">"));
}
TEST_F(RichTextTest, TheStyleSheetIsTheSettingsSheetElseTheStyleSheetResource)
{
    // The resources listed here can be loaded by name for as long as this table exists.
    ScopedResourceTable resources;
    Ref<TextKitStyleSheet> listed = MadeSheet({{"Listed", "<b>", ""}});
    Ref<TextKitStyleSheet> named = MadeSheet({{"Named", "<i>", ""}});
    Ref<text_kit::TextKitSettings> settings = MadeAsset<text_kit::TextKitSettings>();
    const auto nativeOf = [](zembla::Object* object)
    { return ScriptingObjectGetCachedPtr(FromManagedObject(object)); };
    // The sheet called Listed is the one under the resource name. Named is not listed, so it can
    // be reached through the settings alone.
    resources.List(text_kit::kTextKitStyleSheetResource, nativeOf(listed.AsObject()));
    resources.List(text_kit::kTextKitSettingsResource, nativeOf(settings.AsObject()));

    struct Case
    {
        // Null in the first row makes the search go on to the resource; in the second row the
        // settings' sheet wins although the resource is there too.
        Ref<TextKitStyleSheet> settingsSheet;
        Ref<TextKitStyleSheet> expected;
        const char16_t* tag;
        const char16_t* name;
    };
    const Case cases[] = {{nullptr, listed, u"<style=\"Listed\">", u"Listed"},
                          {named, named, u"<style=\"Named\">", u"Named"}};
    for (const Case& c : cases)
    {
        settings->m_defaultStyles = c.settingsSheet;
        // All three statics are cleared in each round, or the second would be answered from what
        // the first had loaded.
        text_kit::TextKitSettings::s_instance = nullptr;
        TextKitStyleSheet::s_instance = nullptr;
        TextKitStyleSheet::s_lookupBuilt = false;
        // The instance alone leaves the lookup as it is.
        EXPECT_EQ(c.expected.Get(), TextKitStyleSheet::get_instance().Get());
        EXPECT_FALSE(TextKitStyleSheet::s_lookupBuilt);
        // Cleared again so that the load has to find the sheet itself; unlike get_instance, it
        // also builds the lookup.
        TextKitStyleSheet::s_instance = nullptr;
        EXPECT_EQ(c.expected.Get(), TextKitStyleSheet::LoadStylesAsset().Get());
        EXPECT_TRUE(TextKitStyleSheet::s_lookupBuilt);
        EXPECT_NE(nullptr, c.expected->FindStyle(TagValueHash(c.name)));
        // The tag is accepted only with the right sheet in use and its lookup built, since each
        // sheet has just its own style name.
        EXPECT_TRUE(NewText()->Parse(c.tag));
    }
}
} // namespace
