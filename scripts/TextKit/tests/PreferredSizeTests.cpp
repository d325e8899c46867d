// Preferred sizes on the grid font (advance 6, lines 10 high at size 10):
// measured without vertices, wrapped paragraphs counted unwrapped, the
// positive margins, the warnings and the 'X' fallback, and the cache.

#include "scripts/TextKit/TextKitTextInfo.h"
#include "scripts/TextKit/tests/GridText3D.h"

namespace
{
using OrvexEngine::Vector2;
using OrvexEngine::Vector4;
using zembla::String;

// Adds a measuring step to the grid-font fixture; the tests either go through Measure or call the
// getters and GetPreferredSize on m_Text directly.
class PreferredSizeTest : public GridText3DTest
{
protected:
    // Height is unbounded in each call, and so is the width unless a case passes one, so a default
    // call gives no width to wrap at.
    Vector2 Measure(const char* text, float width = std::numeric_limits<float>::infinity())
    {
        m_Text->set_text(String::FromUtf8(text));
        // The flush runs the rebuild queued for the new text, so the size is asked of a text that
        // is already built.
        text_kit::TextKitRebuildQueue::FlushBeforeRender(nullptr);
        return m_Text->GetPreferredSize(width, std::numeric_limits<float>::infinity());
    }
};

TEST_F(PreferredSizeTest, TextsMeasureByTheirParagraphsAndLines)
{
    struct Case
    {
        const char* text;
        float width;
        Vector2 size;
    } cases[] = {
        {"ab", 1000.0f, Vector2(12.0f, 10.0f)},
        {"abc def", 1000.0f, Vector2(42.0f, 10.0f)},
        // Wrapped before "def": the width is the unwrapped one, a line more.
        {"abc def", 26.0f, Vector2(42.0f, 20.0f)},
        {"abc def ghi", 26.0f, Vector2(66.0f, 30.0f)},
        // A carriage return restarts the width count, not the line.
        {"abcd\ref", 1000.0f, Vector2(30.0f, 10.0f)},
        {"ab\rcdef", 1000.0f, Vector2(24.0f, 10.0f)},
        {"abcd\nef", 1000.0f, Vector2(30.0f, 20.0f)},
    };
    // Wrapping has to be on for the rows 26 wide; the last check turns it off and the same text
    // and width give 10 high instead of 20.
    m_Text->m_wrapWords = true;
    for (const Case& c : cases)
    {
        const Vector2 size = Measure(c.text, c.width);
        EXPECT_FLOAT_EQ(c.size.x, size.x) << c.text << " in " << c.width;
        EXPECT_FLOAT_EQ(c.size.y, size.y) << c.text << " in " << c.width;
    }
    m_Text->m_wrapWords = false;
    EXPECT_FLOAT_EQ(10.0f, Measure("abc def", 26.0f).y) << "no wrapping";
}

TEST_F(PreferredSizeTest, TheEmptyTextIsNothingWithoutAWarning)
{
    const Vector2 size = Measure("");
    EXPECT_EQ(0.0f, size.x);
    EXPECT_EQ(0.0f, size.y);
    EXPECT_EQ(0.0f, m_Text->QueryPreferredWidth());
}

TEST_F(PreferredSizeTest, OnlyPositiveMarginsAreAdded)
{
    // x and z go to the width, y and w to the height. Here 12 + 2 = 14 and 10 + 3 = 13; with the
    // signs swapped below, 12 + 4 = 16 and 10 + 5 = 15.
    m_Text->m_areaMargins = Vector4(2.0f, 3.0f, -4.0f, -5.0f);
    Vector2 size = Measure("ab");
    EXPECT_FLOAT_EQ(14.0f, size.x);
    EXPECT_FLOAT_EQ(13.0f, size.y);
    m_Text->m_areaMargins = Vector4(-2.0f, -3.0f, 4.0f, 5.0f);
    size = Measure("ab");
    EXPECT_FLOAT_EQ(16.0f, size.x);
    EXPECT_FLOAT_EQ(15.0f, size.y);
}

TEST_F(PreferredSizeTest, MeasuringATextLeavesItInTheCodeBufferAndRaisesNothing)
{
    const int32_t laid = m_Text->get_layoutInfo()->characterCount;
    // This overload measures a string that is not the text's own, and its codes replace what the
    // code buffer held.
    const Vector2 size = m_Text->GetPreferredSize(String::FromUtf8("abcd"));
    EXPECT_FLOAT_EQ(24.0f, size.x);
    EXPECT_FLOAT_EQ(10.0f, size.y);
    ASSERT_NE(nullptr, m_Text->m_codeBuffer);
    const char expected[] = "abcd";
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], (*m_Text->m_codeBuffer)[i]);
    // The zero after the four codes ends the measured text, whatever a longer one left behind it.
    EXPECT_EQ(0, (*m_Text->m_codeBuffer)[4]);
    EXPECT_FALSE(m_Text->get_needsRebuild());
    EXPECT_FALSE(m_Text->m_inputDirty);
    EXPECT_EQ(laid, m_Text->get_layoutInfo()->characterCount) << "the last build's records stay";
}

TEST_F(PreferredSizeTest, AnUncomputedCacheMeasuresOnEveryRead)
{
    m_Text->set_text(String::FromUtf8("ab"));
    // While the cached size holds this marker, the getter measures. Reading 12 and then 24 shows
    // that the first result was not kept.
    m_Text->m_cachedPreferredWidth = text_kit::TextKitBase::kSizeNotComputed;
    m_Text->m_cachedPreferredHeight = text_kit::TextKitBase::kSizeNotComputed;
    EXPECT_FLOAT_EQ(12.0f, m_Text->get_preferredWidth());
    m_Text->set_text(String::FromUtf8("abcd"));
    EXPECT_FLOAT_EQ(24.0f, m_Text->get_preferredWidth()) << "the changed input is converted first";
    m_Text->m_wrapWords = true;
    // In 14 units "ab" fits at 12 and the rest goes to a second line, so the height is 2 x 10.
    m_Text->m_areaWidth = 14.0f;
    m_Text->set_text(String::FromUtf8("ab cd"));
    EXPECT_FLOAT_EQ(20.0f, m_Text->get_preferredHeight()) << "within the area's width";
    // Any other cached value is returned as it is: 5, though "ab cd" is 30 wide.
    m_Text->m_cachedPreferredWidth = 5.0f;
    EXPECT_FLOAT_EQ(5.0f, m_Text->get_preferredWidth());
}

TEST_F(PreferredSizeTest, MissingFontsAndGlyphsWarn)
{
    {
        LogCapture log;
        log.Expect("no glyph for character 126", 2); // a pass for each axis
        EXPECT_FLOAT_EQ(18.0f, m_Text->GetPreferredSize(String::FromUtf8("a~b")).x) << "measured as 'X'";
    }
    // With the quiet flag the size is still 3 x 6 = 18, and no warning is expected.
    m_Text->m_quietMissingGlyphs = true;
    EXPECT_FLOAT_EQ(18.0f, m_Text->GetPreferredSize(String::FromUtf8("a~b")).x);
    m_Text->m_quietMissingGlyphs = false;

    m_Text->m_typeface = nullptr;
    LogCapture log;
    log.Expect("cannot measure without a font asset", 2);
    const Vector2 size = m_Text->GetPreferredSize(String::FromUtf8("ab"));
    EXPECT_EQ(0.0f, size.x);
    EXPECT_EQ(0.0f, size.y);
    m_Text->m_typeface = m_Font;
}
} // namespace
