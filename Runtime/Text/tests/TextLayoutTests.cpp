/*
 * Follows text from markup to placed vertices: the tag parser alone, then a layout pass, then the
 * generator that fits a layout into a box. LayoutRun owns the buffers of one pass; a test builds
 * it, changes its settings and only then calls Run. Each unit of the text owns four vertices, tag
 * characters included, so unit i starts at vertex 4 * i. Many tests use a static font with round
 * metrics so that positions can be worked out by hand, while those about sizes load a dynamic one.
 */
#include <climits>
#include <memory>

#include "Runtime/Text/Layout/RichTextTags.h"
#include "Runtime/Text/Layout/TextGenerator.h"
#include "Runtime/Text/Layout/TextLayout.h"
#include "Runtime/Text/tests/FontTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// These bytes read the same from either end, so the constant does not show which end holds red and
// which alpha.
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// One layout pass over its own storage.
struct LayoutRun
{
    // The settings point into this text and the buffers into the triangle arrays below, so a run
    // must stay where it was built: a moved one would still point at the old arrays.
    std::vector<uint16_t> text;
    TextLayoutSettings settings;
    dynamic_array<UIVertex> vertices;
    TextLayoutBuffers buffers;
    dynamic_array<uint16_t> triangles[TextLayoutBuffers::kMaxMaterials];
    std::unique_ptr<TextLayoutState> state;
    bool prepared = false;
    bool fits = false;

    LayoutRun(TextRendering::Font& font, const char* utf8)
    {
        text = Units(utf8);
        settings.font = &font;
        for (int m = 0; m < TextLayoutBuffers::kMaxMaterials; ++m)
            buffers.triangles[m] = &triangles[m];
    }
    // The text pointer and length are set here and not in the constructor, because a test may
    // replace the text in between. One extra quad is reserved for the position after the last
    // unit.
    LayoutRun& Run()
    {
        settings.text = text.data();
        settings.length = static_cast<int32_t>(text.size());
        vertices.resize_fill(4 * text.size() + 4, UIVertex());
        state = std::make_unique<TextLayoutState>(settings, vertices.data(),
                                                  static_cast<int32_t>(vertices.size()), buffers);
        // Prepare comes before LayoutAll on the same state. Both results are kept, since a layout
        // counts as good only if it was prepared and also fits.
        prepared = state->Prepare();
        fits = state->LayoutAll();
        return *this;
    }
    // The pen position before unit i, with y growing downward. Passing the length of the text
    // gives the position at its end.
    Vector2f Cursor(int i) const { return buffers.cursorPositions[static_cast<size_t>(i)]; }
    // Corners run from the upper left over the upper right and lower right to the lower left.
    const Vector3f& Corner(int i, int corner) const
    {
        return vertices[4 * static_cast<size_t>(i) + static_cast<size_t>(corner)].position;
    }
};
} // namespace

// A static font of size 20 (line spacing 20, ascent 16): letters are 10 wide
// and 20 high with the uv rect (0.1, 0.2, 0.3, 0.4), the blank advances 5,
// 'f' is stored flipped.
class TextLayoutTest : public FontTest
{
protected:
    Font& MakeGridFont()
    {
        Font& font = MakeFont();
        font.SetFontSize(20);
        font.SetLineSpacing(20.0f);
        font.SetAscent(16.0f);
        // Codes are added in rising order from 0, so a record's position equals its code. Those
        // below the blank keep a default record with no quad.
        for (uint32_t code = 0; code < 128; ++code)
        {
            CharacterInfo info;
            info.index = static_cast<int32_t>(code);
            if (code == ' ')
                info.advance = 5.0f;
            else if (code > ' ')
            {
                info.advance = 10.0f;
                info.vert = Rectf(0.0f, 0.0f, 10.0f, -20.0f);
                info.uv = Rectf(0.1f, 0.2f, 0.3f, 0.4f);
                info.flipped = code == 'f';
            }
            font.GetCharacterRects().push_back(info);
        }
        // The records were pushed straight into the vector, so the cache is built once after the
        // last of them.
        font.CacheRects();
        return font;
    }
};

TEST(RichTextTags, ParsesValuesAndRejectsUnbalancedMarkup)
{
    struct Case
    {
        // Each balanced pair gives two records, an opening and a closing one. A single mismatch,
        // unknown tag or missing end drops them all and leaves the markup as plain text. Colour
        // values may be quoted or in capitals, and a missing or unknown value gives white.
        const char* text;
        size_t records;
        uint32_t color;
    };
    const Case cases[] = {
        {"<b>x</i>", 0, kWhite},
        {"<x>a", 0, kWhite},
        {"<b>unclosed", 0, kWhite},
        {"<color=#f00>r</color>", 2, kRed},
        {"<color='red'>r</color>", 2, kRed},
        {"<COLOR=RED>r</Color>", 2, kRed},
        {"<color=\"#FF0000FF\">r</color>", 2, kRed},
        {"<color>w</color>", 2, kWhite},
        {"<color=nonsense>w</color>", 2, kWhite},
        {"<b><i>x</i></b>", 4, kWhite},
        {"a < b > c", 0, kWhite},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const std::vector<uint16_t> text = Units(c.text);
        dynamic_array<TextFormatTag> tags;
        ParseRichTextTags(text.data(), static_cast<int32_t>(text.size()), tags);
        ASSERT_EQ(c.records, tags.size());
        // The cases with two records are exactly the single colour pairs, so the colour checks
        // apply to those alone.
        if (c.records == 2)
        {
            EXPECT_EQ(TextFormatTag::kColor, tags[0].flags);
            EXPECT_EQ(c.color, tags[0].color);
            EXPECT_EQ(TextFormatTag::kColor | TextFormatTag::kClosing, tags[1].flags);
            EXPECT_EQ(0, tags[0].start);
        }
    }
}

TEST(RichTextTags, AQuadClosesItselfAndReadsItsAttributes)
{
    const std::vector<uint16_t> text = Units("a<quad material=2 size=20 x=0.5 width=0.5 height=1>b");
    dynamic_array<TextFormatTag> tags;
    ParseRichTextTags(text.data(), static_cast<int32_t>(text.size()), tags);
    ASSERT_EQ(2u, tags.size());
    EXPECT_EQ(1, tags[0].start);
    // The tag covers everything but the 'a' before it and the 'b' after it.
    EXPECT_EQ(static_cast<int32_t>(text.size()) - 2, tags[0].length);
    // Only the material and the size set flags of their own; the position and extent of the quad
    // are plain values.
    EXPECT_EQ(TextFormatTag::kQuad | TextFormatTag::kMaterial | TextFormatTag::kSize, tags[0].flags);
    EXPECT_EQ(20, tags[0].size);
    EXPECT_EQ(2, tags[0].material);
    EXPECT_FLOAT_EQ(0.5f, tags[0].quadX);
    EXPECT_FLOAT_EQ(0.5f, tags[0].quadWidth);
    EXPECT_FLOAT_EQ(1.0f, tags[0].quadHeight);
    // The closing record is made up by the parser and covers no text, hence the length of 0.
    EXPECT_EQ(0, tags[1].length);
    EXPECT_EQ(tags[0].flags | TextFormatTag::kClosing, tags[1].flags);
}

TEST(RichTextTags, OversizedNumbersSaturate)
{
    const std::vector<uint16_t> text = Units("<size=99999999999>a</size><size=-99999999999>b</size>");
    dynamic_array<TextFormatTag> tags;
    ParseRichTextTags(text.data(), static_cast<int32_t>(text.size()), tags);
    ASSERT_EQ(4u, tags.size());
    // The number is far above 2147483647 and stops there instead of wrapping around. Record 2 is
    // the second opening tag, as record 1 closes the first.
    EXPECT_EQ(INT_MAX, tags[0].size);
    EXPECT_EQ(INT_MIN, tags[2].size);
}

TEST_F(TextLayoutTest, UnbalancedTagsStayVisibleAsText)
{
    Font& font = MakeGridFont();
    LayoutRun run(font, "<b>x</i>");
    run.settings.richText = true;
    run.Run();
    EXPECT_TRUE(run.fits);
    // Every unit is a glyph 10 wide.
    EXPECT_FLOAT_EQ(70.0f, run.Cursor(7).x);
    // All eight units are drawn, each as two triangles with six indices.
    EXPECT_EQ(8u * 6u, run.triangles[0].size());
}

TEST_F(TextLayoutTest, ColourTagsColourTheirText)
{
    Font& font = MakeGridFont();
    LayoutRun run(font, "a<color=#f00>r</color>b");
    run.settings.richText = true;
    run.Run();
    EXPECT_EQ(kWhite, run.vertices[0].color);
    // The opening tag fills units 1 to 12, so 'r' is unit 13. The closing tag fills 14 to 21,
    // which makes 'b' unit 22.
    EXPECT_EQ(kRed, run.vertices[4 * 13].color);
    EXPECT_EQ(kWhite, run.vertices[4 * 22].color);
    // The tag's units take no room.
    EXPECT_FLOAT_EQ(10.0f, run.Cursor(13).x);
    EXPECT_FLOAT_EQ(20.0f, run.Cursor(22).x);
}

TEST_F(TextLayoutTest, AQuadIsSizedByItsSizeAndAspect)
{
    Font& font = MakeGridFont();
    LayoutRun run(font, "<quad size=20 width=0.5 height=1>a");
    run.settings.richText = true;
    run.Run();
    const Vector3f& topLeft = run.Corner(0, 0);
    const Vector3f& bottomRight = run.Corner(0, 2);
    // The size gives the height, and the width follows from the aspect: 20 * 0.5 / 1 = 10.
    EXPECT_FLOAT_EQ(10.0f, bottomRight.x - topLeft.x);
    EXPECT_FLOAT_EQ(20.0f, bottomRight.y - topLeft.y);
    EXPECT_FLOAT_EQ(1.0f, run.vertices[0].uv0.y);
    EXPECT_FLOAT_EQ(0.5f, run.vertices[1].uv0.x);
    // The quad closes itself: the glyph after it advances from 10.
    const int32_t glyph = static_cast<int32_t>(run.text.size()) - 1;
    EXPECT_FLOAT_EQ(10.0f, run.Cursor(glyph).x);
    EXPECT_EQ(12u, run.triangles[0].size());
}

TEST_F(TextLayoutTest, AQuadOfNoHeightHasNoWidth)
{
    Font& font = MakeGridFont();
    LayoutRun run(font, "<quad size=20 width=1 height=0>a");
    run.settings.richText = true;
    run.Run();
    // NaN is the one value that differs from itself, so comparing a coordinate with itself finds
    // it. A height of 0 would otherwise be a divisor in the aspect.
    for (int corner = 0; corner < 4; ++corner)
        EXPECT_EQ(run.Corner(0, corner).x, run.Corner(0, corner).x) << "no NaN";
    EXPECT_FLOAT_EQ(0.0f, run.Corner(0, 1).x - run.Corner(0, 0).x);
}

TEST_F(TextLayoutTest, AMaterialOfEightOrMoreIsMaterialZero)
{
    Font& font = MakeGridFont();
    LayoutRun run(font, "<material=8>a</material><material=2>b</material>");
    run.settings.richText = true;
    {
        LogCapture capture;
        capture.Expect("Only 8 materials are allowed per TextMesh.");
        run.Run();
    }
    // The count is the highest material used plus one: 'b' uses material 2, which gives 3, while
    // 'a' falls back to material 0.
    EXPECT_EQ(3, run.state->GetMaterialCount());
    EXPECT_EQ(6u, run.triangles[0].size());
    EXPECT_EQ(6u, run.triangles[2].size());
}

TEST_F(TextLayoutTest, HugeSizeTagsSaturateInsteadOfOverflowing)
{
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
    LayoutRun run(font, "<size=99999999999>a</size>b");
    run.settings.richText = true;
    // The tag's number is already at the integer limit after parsing, so multiplying it by 4 as an
    // integer would overflow.
    run.settings.scale = 4.0f;
    run.Run();
    EXPECT_TRUE(run.fits);
    // Sizes above 500 are laid out at 500.
    ASSERT_EQ(1u, run.buffers.lines.size());
    EXPECT_EQ(static_cast<int32_t>(run.state->LineHeightOfSize(500)), run.buffers.lines[0].height);
}

TEST_F(TextLayoutTest, ATabMovesToTheNextStop)
{
    Font& font = MakeGridFont();
    struct Case
    {
        const char* text;
        int index;
        float x;
    };
    // A stop lies every 4 * 5 = 20 units, the tab size times the advance of a blank. A pen already
    // on a stop moves to the next one: "aa" ends at 20, so its tab leads to 40.
    const Case cases[] = {{"\ta", 1, 20.0f}, {"a\ta", 2, 20.0f}, {"aa\ta", 3, 40.0f}, {"\t\ta", 2, 40.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        LayoutRun run(font, c.text);
        run.settings.tabSize = 4.0f;
        run.Run();
        EXPECT_FLOAT_EQ(c.x, run.Cursor(c.index).x);
    }
}

TEST_F(TextLayoutTest, AWordLongerThanTheWrapWidthBreaksInsideItself)
{
    Font& font = MakeGridFont();
    LayoutRun run(font, "aaaaa");
    run.settings.wrapWidth = 25.0f;
    run.Run();
    // Two letters take 20 of the 25 and a third would need 30, so lines start at units 0, 2 and 4.
    // All the text is laid out, yet breaking inside a word still clears the flag; best fit relies
    // on this to refuse such a size.
    EXPECT_FALSE(run.fits);
    ASSERT_EQ(3u, run.buffers.lines.size());
    EXPECT_EQ(2, run.buffers.lines[1].startCharIdx);
    EXPECT_FLOAT_EQ(0.0f, run.Cursor(2).x);
    EXPECT_FLOAT_EQ(20.0f, run.Cursor(2).y);
    EXPECT_FLOAT_EQ(40.0f, run.Cursor(4).y);

    // Words that fit wrap at the blank and keep the fits flag.
    LayoutRun words(font, "aa aa");
    words.settings.wrapWidth = 25.0f;
    words.Run();
    EXPECT_TRUE(words.fits);
    EXPECT_EQ(2u, words.buffers.lines.size());
}

TEST_F(TextLayoutTest, TrailingBlanksCountOnlyBeforeALineBreak)
{
    Font& font = MakeGridFont();
    struct Case
    {
        const char* text;
        int32_t alignment;
        float firstX;
    };
    // Lines are aligned around x = 0, so a right aligned line starts at minus its width and a
    // centred one at minus half. With both blanks counted, "aa" is 20 + 2 * 5 = 30 wide, giving
    // -30 and -15; without them it is 20, giving -20 and -10.
    const Case cases[] = {
        {"aa  aa", 2, -20.0f},   // wrapped after the blanks: "aa" ends at 20
        {"aa  \naa", 2, -30.0f}, // the blanks before the break count
        {"aa  aa", 1, -10.0f},   {"aa  \naa", 1, -15.0f}, {"aa  aa", 0, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.text << " alignment " << c.alignment);
        LayoutRun run(font, c.text);
        // The letters and blanks take 30, so the next letter would reach 40 and the second word
        // wraps without a break in the text.
        run.settings.wrapWidth = 35.0f;
        run.settings.alignment = c.alignment;
        run.settings.pixelCorrect = true;
        run.Run();
        ASSERT_EQ(2u, run.buffers.lines.size());
        EXPECT_FLOAT_EQ(c.firstX, run.Cursor(0).x);
    }
}

TEST_F(TextLayoutTest, AVeryLongTextIsCutOff)
{
    Font& font = MakeGridFont();
    LayoutRun run(font, "");
    // Replacing the text after construction works because Run takes the pointer and the length
    // anew.
    run.text.assign(20000, 'a');
    {
        LogCapture capture;
        capture.Expect("String too long for TextMeshGenerator. Cutting off characters.");
        run.Run();
    }
    EXPECT_EQ(TextLayoutState::kMaxCharacters, run.state->GetCharacterLimit());
    // The limit applies to the characters; the quad for the end position comes on top of it.
    EXPECT_EQ(4 * TextLayoutState::kMaxCharacters + 4, run.state->GetVertexCount());
}

TEST_F(TextLayoutTest, KerningIsScaledByTheIntegerQuotientOfTheSizes)
{
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
    LayoutRun plain(font, "AB");
    plain.settings.fontSize = 40; // 40 / 16 = 2
    // This run must finish before the pair is added, since both runs share the font.
    plain.Run();
    font.GetKerningValues().push_back(Font::KerningValue({'A', 'B'}, 3.0f));
    LayoutRun kerned(font, "AB");
    kerned.settings.fontSize = 40;
    kerned.Run();
    // The pair value of 3 is multiplied by 2 and not by 2.5, so the shift is 6 and not 7.5. It
    // moves the second glyph and the pen after it alike.
    EXPECT_FLOAT_EQ(plain.Corner(1, 0).x + 6.0f, kerned.Corner(1, 0).x);
    EXPECT_FLOAT_EQ(plain.Cursor(2).x + 6.0f, kerned.Cursor(2).x);
}

TEST_F(TextLayoutTest, AFlippedGlyphSwapsItsCornerUvs)
{
    Font& font = MakeGridFont();
    LayoutRun run(font, "ef");
    run.Run();
    // The uv rect reaches from 0.1 to 0.4 across and from 0.2 to 0.6 up. The flipped glyph
    // exchanges corners 0 and 2 and keeps 1 and 3.
    const float uvs[2][4][2] = {{{0.1f, 0.6f}, {0.4f, 0.6f}, {0.4f, 0.2f}, {0.1f, 0.2f}},
                                {{0.4f, 0.2f}, {0.4f, 0.6f}, {0.1f, 0.6f}, {0.1f, 0.2f}}};
    for (int glyph = 0; glyph < 2; ++glyph)
        for (int corner = 0; corner < 4; ++corner)
        {
            const size_t vertex = 4 * static_cast<size_t>(glyph) + static_cast<size_t>(corner);
            const Vector2f& uv = run.vertices[vertex].uv0;
            EXPECT_FLOAT_EQ(uvs[glyph][corner][0], uv.x) << glyph << " " << corner;
            EXPECT_FLOAT_EQ(uvs[glyph][corner][1], uv.y) << glyph << " " << corner;
        }
}

TEST_F(TextLayoutTest, LinesThatDoNotFitAreRemovedUnlessOutOfBoundsGenerationIsOn)
{
    Font& font = MakeGridFont();
    for (bool outOfBounds : {false, true})
    {
        SCOPED_TRACE(outOfBounds);
        LayoutRun run(font, "ab\ncd\nef");
        // Two lines of 20 fit into 45, a third would need 60.
        run.settings.maxHeight = 45.0f;
        run.settings.generateOutOfBounds = outOfBounds;
        run.Run();
        EXPECT_TRUE(run.prepared);
        EXPECT_FALSE(run.fits);
        // The text has 8 units, and the end position makes 9. Without the third line, the 6 units
        // before it remain, line breaks included. The fits flag is false either way.
        EXPECT_EQ(outOfBounds ? 9 : 6, run.state->GetCharacterCount());
        EXPECT_EQ(outOfBounds ? 3u : 2u, run.buffers.lines.size());
    }
}

class TextGeneratorTest : public TextLayoutTest
{
protected:
    // A box of 100 by 100 with its pivot in the upper left corner, so x runs from 0 to 100 and y
    // from 0 down to -100. The size equals that of the static font, so its metrics apply unscaled.
    TextGenerationSettings Settings(TextRendering::Font& font)
    {
        TextGenerationSettings settings;
        settings.font = &font;
        settings.fontSize = 20;
        settings.extentsWidth = 100.0f;
        settings.extentsHeight = 100.0f;
        settings.pivotX = 0.0f;
        settings.pivotY = 1.0f;
        return settings;
    }
};

TEST_F(TextGeneratorTest, ANullFontFailsAndWritesNothing)
{
    TextGenerator generator;
    // Default settings carry no font, which is the case under test.
    TextGenerationSettings settings;
    EXPECT_FALSE(generator.Populate("abc", settings));
    EXPECT_FALSE(generator.Succeeded());
    EXPECT_EQ(0, generator.GetVertexCount());
}

TEST_F(TextGeneratorTest, PlacesTheTextInTheCanvasSpaceByAnchorAndPivot)
{
    Font& font = MakeGridFont();
    TextGenerator generator;
    TextGenerationSettings settings = Settings(font);
    ASSERT_TRUE(generator.Populate("ab", settings));
    // Two letters and the end position, four vertices each.
    EXPECT_EQ(12, generator.GetVertexCount());
    ASSERT_EQ(3u, generator.GetCharacters().size());
    // Upper left with the pivot at the upper left: y up from the top edge.
    EXPECT_FLOAT_EQ(0.0f, generator.GetVertices()[0].position.x);
    EXPECT_FLOAT_EQ(0.0f, generator.GetVertices()[0].position.y);
    EXPECT_FLOAT_EQ(-20.0f, generator.GetVertices()[3].position.y);
    EXPECT_FLOAT_EQ(10.0f, generator.GetCharacters()[1].cursorPos.x);
    EXPECT_NEAR(100.0f, generator.GetRectWidth(), 1e-3f);

    // Lower right: the text ends at the right edge and sits on the bottom.
    settings.anchor = 8;
    ASSERT_TRUE(generator.Populate("ab", settings));
    EXPECT_FLOAT_EQ(100.0f, generator.GetVertices()[5].position.x);
    EXPECT_FLOAT_EQ(-100.0f, generator.GetVertices()[7].position.y);
}

TEST_F(TextGeneratorTest, LowerAnchorsMoveUpWhenTheTextOverflows)
{
    Font& font = MakeGridFont();
    for (int anchor = 3; anchor < 9; ++anchor)
    {
        SCOPED_TRACE(anchor);
        TextGenerationSettings settings = Settings(font);
        // The box is half as high as one line. Generation out of bounds is switched on so that the
        // line is kept and can be compared.
        settings.extentsHeight = 10.0f;
        settings.generateOutOfBounds = true;
        settings.anchor = anchor;
        TextGenerator moved;
        ASSERT_TRUE(moved.Populate("ab", settings));
        // The same column in the top row, for example 7 becomes 1. Text too high for its box has
        // to start at the top edge whatever row was asked for.
        settings.anchor = anchor % 3;
        TextGenerator upper;
        ASSERT_TRUE(upper.Populate("ab", settings));
        EXPECT_FLOAT_EQ(upper.GetVertices()[0].position.y, moved.GetVertices()[0].position.y);
        EXPECT_FLOAT_EQ(upper.GetVertices()[0].position.x, moved.GetVertices()[0].position.x);
    }
}

TEST_F(TextGeneratorTest, BestFitFindsTheLargestSizeThatFits)
{
    Font& font = MakeDynamicFont("OrvexTestSans.ttf", 16);
    const char* text = "ab ba abba baba ab iba bab aab ba";
    TextGenerationSettings settings = Settings(font);
    settings.extentsWidth = 120.0f;
    settings.extentsHeight = 70.0f;
    settings.resizeForBestFit = true;
    settings.resizeMinSize = 4;
    settings.resizeMaxSize = 80;
    settings.fontSize = 30;
    TextGenerator generator;
    ASSERT_TRUE(generator.Populate(text, settings));

    // Brute force: every size with the layout the generator runs.
    int32_t largest = settings.resizeMinSize;
    for (int32_t size = settings.resizeMinSize; size <= settings.resizeMaxSize; ++size)
    {
        LayoutRun run(font, text);
        run.settings.fontSize = 30;
        // The font size stays at 30 and only the ratio changes, so size 15 is laid out with a
        // ratio of 0.5. The small additions to width and height match the generator and keep
        // rounding from rejecting text that fits exactly.
        run.settings.sizeRatio = static_cast<float>(size) / 30.0f;
        run.settings.wrapWidth = settings.extentsWidth + 1e-4f;
        run.settings.maxHeight = settings.extentsHeight + 1e-4f;
        run.settings.pixelCorrect = true;
        run.Run();
        // The loop does not stop at the first size that fails, so the result is the largest
        // fitting size even if a smaller one did not fit.
        if (run.prepared && run.fits)
            largest = size;
    }
    // The answer must lie strictly inside the range; at either end the search could have been
    // right just by stopping at its limit.
    EXPECT_GT(largest, settings.resizeMinSize);
    EXPECT_LT(largest, settings.resizeMaxSize);
    EXPECT_EQ(largest, generator.GetFontSizeUsedForBestFit());

    // A word wider than the box never fits at that size.
    TextGenerator single;
    // The height is made ample so that the width alone limits the size. One size above the chosen
    // one must then break the word.
    settings.extentsHeight = 1000.0f;
    ASSERT_TRUE(single.Populate("aaaaaaaaaaaa", settings));
    LayoutRun word(font, "aaaaaaaaaaaa");
    word.settings.fontSize = 30;
    word.settings.sizeRatio = static_cast<float>(single.GetFontSizeUsedForBestFit() + 1) / 30.0f;
    word.settings.wrapWidth = settings.extentsWidth + 1e-4f;
    word.settings.pixelCorrect = true;
    word.Run();
    EXPECT_FALSE(word.fits) << single.GetFontSizeUsedForBestFit();
}

TEST_F(TextGeneratorTest, ASecondPopulateOfTheSameTextReusesItsStorage)
{
    Font& font = MakeGridFont();
    TextGenerator generator;
    const TextGenerationSettings settings = Settings(font);
    ASSERT_TRUE(generator.Populate("hello world", settings));
    // The pointers are only compared, never followed, so the test stays valid even if the second
    // call were to allocate new storage.
    const UIVertex* vertices = generator.GetVertices().data();
    const UICharInfo* characters = generator.GetCharacters().data();
    ASSERT_TRUE(generator.Populate("hello world", settings));
    EXPECT_EQ(vertices, generator.GetVertices().data());
    EXPECT_EQ(characters, generator.GetCharacters().data());
}
