/*
 * Scans short shader texts and compares the tokens, one by one, with lists written by hand. Scan
 * passes a text with its length and leaves problems in the caller's ShaderErrors. ExpectTokens
 * builds on it for texts that must scan without an error or warning, while the tests of lines,
 * directives and failures call Scan directly because they inspect line numbers or the error list.
 * Many expectations depend on scanner state: the same word can give another kind of token after a
 * different keyword or brace.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Shaders/Parser/ShaderScanner.h"

using Tintforge::ShaderErrors;

namespace
{
// The defaults let a keyword or punctuation mark be written as its kind alone. They are still
// compared, so {"SHADER"} also demands empty text and a number of 0.
struct Expected
{
    const char* kind;
    const char* text = "";
    float number = 0;
    int value = 0;
};

std::vector<ShaderScanToken> Scan(const std::string& text, ShaderErrors& errors)
{
    return ScanShaderText(text.data(), text.size(), errors);
}

void ExpectTokens(const char* text, const std::vector<Expected>& expected)
{
    SCOPED_TRACE(text);
    ShaderErrors errors;
    std::vector<ShaderScanToken> tokens = Scan(text, errors);
    EXPECT_TRUE(errors.IsEmpty());
    // The loop indexes both lists with one counter, so unequal lengths must stop here. The
    // assertion leaves only this helper; the calling test goes on with its next text.
    ASSERT_EQ(expected.size(), tokens.size());
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        EXPECT_EQ(expected[i].kind, tokens[i].kind) << i;
        EXPECT_EQ(expected[i].text, tokens[i].text) << i;
        EXPECT_FLOAT_EQ(expected[i].number, tokens[i].number) << i;
        // The value is not compared for words, numbers and one-character punctuation. For the
        // other kinds it is, and an omitted value means 0.
        if (tokens[i].kind != "WORD" && tokens[i].kind != "NUMBER" && tokens[i].kind.size() > 1)
        {
            EXPECT_EQ(expected[i].value, tokens[i].value) << i;
        }
    }
}

TEST(ShaderScannerTests, KeywordsIgnoreCaseAndWordsKeepTheirText)
{
    // A keyword must match the whole word: "Shaders" begins with one but stays a WORD and keeps
    // its spelling.
    ExpectTokens("shader SHADER ShAdEr Shaders", {{"SHADER"}, {"SHADER"}, {"SHADER"}, {"WORD", "Shaders"}});
    ExpectTokens("Float Int On True Off False", {{"FLOAT"}, {"FLOAT"}, {"ON"}, {"ON"}, {"OFF"}, {"OFF"}});
    ExpectTokens("_My#Word9 \"Quoted Text\"", {{"WORD", "_My#Word9"}, {"STRING", "Quoted Text"}});
}

TEST(ShaderScannerTests, NumbersHaveNoExponentAndNoLeadingPlus)
{
    // The number stops at the 'e', which then starts a word of its own.
    ExpectTokens("1e3", {{"NUMBER", "", 1}, {"WORD", "e3"}});
    // A second dot ends the number and begins the next one, so this reads as 1.5 and .3.
    ExpectTokens("1.5.3", {{"NUMBER", "", 1.5f}, {"NUMBER", "", 0.3f}});
    // A minus that touches the digits or the dot belongs to the number; with a space between, it
    // is a separate token. A plus stays separate even when it touches the digit.
    ExpectTokens("-1.5 - 1 +2 .5 -.5 1.", {{"NUMBER", "", -1.5f},
                                           {"-"},
                                           {"NUMBER", "", 1},
                                           {"+"},
                                           {"NUMBER", "", 2},
                                           {"NUMBER", "", 0.5f},
                                           {"NUMBER", "", -0.5f},
                                           {"NUMBER", "", 1}});
}

TEST(ShaderScannerTests, BracketedNamesStartWithALetter)
{
    // After the opening letter or underscore, commas, spaces, parentheses and dots are all part of
    // the name.
    ExpectTokens("[_MainTex] [_A, B (c).d]", {{"BRACKETED", "_MainTex"}, {"BRACKETED", "_A, B (c).d"}});
    // The space after '[' rules out a bracketed name, so the brackets come out as single tokens
    // around a plain word.
    ExpectTokens("[ x]", {{"["}, {"WORD", "x"}, {"]"}});
    ExpectTokens("[]", {{"["}, {"]"}});
}

TEST(ShaderScannerTests, TextureStageSourcesNeedExactlyOneSpace)
{
    // With one space the two words form a single source of value 5. With two, "texture" alone is
    // the source, of value 1, and "alpha" is left over as a word.
    ExpectTokens(
        "SetTexture [_T] { combine texture alpha }",
        {{"SETTEXTURE"}, {"BRACKETED", "_T"}, {"{"}, {"COMBINE"}, {"COMBINERSOURCE", "", 0, 5}, {"}"}});
    ExpectTokens("SetTexture [_T] { combine texture  alpha }", {{"SETTEXTURE"},
                                                                {"BRACKETED", "_T"},
                                                                {"{"},
                                                                {"COMBINE"},
                                                                {"COMBINERSOURCE", "", 0, 1},
                                                                {"WORD", "alpha"},
                                                                {"}"}});
}

TEST(ShaderScannerTests, StatesGiveWordsTheirMeaning)
{
    // Letters add up in any order and case. RGBA is 15 and A is 1; "bar" lacks only the g, so its
    // 11 makes g worth 4.
    ExpectTokens("ColorMask bar", {{"COLORMASK"}, {"COLORMASKVALUE", "", 0, 11}});
    ExpectTokens("ColorMask RGBA ColorMask 0 ColorMask A", {{"COLORMASK"},
                                                            {"COLORMASKVALUE", "", 0, 15},
                                                            {"COLORMASK"},
                                                            {"COLORMASKVALUE", "", 0, 0},
                                                            {"COLORMASK"},
                                                            {"COLORMASKVALUE", "", 0, 1}});
    // The state after ColorMask also takes a cull mode name, which keeps its own kind.
    ExpectTokens("ColorMask Back", {{"COLORMASK"}, {"CULLMODE", "", 0, 2}});
    ExpectTokens("ColorMask [_Mask]", {{"COLORMASK"}, {"BRACKETED", "_Mask"}});
    // After "ZTest Off" the comparison state holds until a comparison is read.
    ExpectTokens("ZTest Off Less Less", {{"ZTEST"}, {"OFF"}, {"COMPAREFUNC", "", 0, 2}, {"WORD", "Less"}});
    // One channel ends the binding state: the first Color is a channel, the second the ordinary
    // keyword.
    ExpectTokens("Bind \"color\", Color Color",
                 {{"BIND"}, {"STRING", "color"}, {","}, {"CHANNEL", "", 0, 1}, {"COLOR"}});
    ExpectTokens("Bind \"v\", Attr15 Bind \"t\", texcoord7", {{"BIND"},
                                                              {"STRING", "v"},
                                                              {","},
                                                              {"CHANNEL", "", 0, 27},
                                                              {"BIND"},
                                                              {"STRING", "t"},
                                                              {","},
                                                              {"CHANNEL", "", 0, 11}});
    // Inside the stencil braces Pass is SPASS and Zero a stencil operation. The closing brace ends
    // that state, so the last Pass is the usual keyword.
    ExpectTokens("Stencil { Pass Zero Comp Always } Pass", {{"STENCIL"},
                                                            {"{"},
                                                            {"SPASS"},
                                                            {"STENCILOP", "", 0, 1},
                                                            {"COMP"},
                                                            {"COMPAREFUNC", "", 0, 8},
                                                            {"}"},
                                                            {"PASS"}});
    // Off is a fog mode here, not the OFF token, and after the brace Zero is read as a blend
    // factor.
    ExpectTokens("Fog { Mode Off } Zero",
                 {{"FOG"}, {"{"}, {"MODE"}, {"FOGMODE", "", 0, 0}, {"}"}, {"BLENDFACTOR", "", 0, 0}});
    // Words, line breaks and strings that are no colour material mode are dropped without a token
    // until a mode is found.
    ExpectTokens("ColorMaterial x\n y \"z\" AmbientAndDiffuse Pass",
                 {{"COLORMATERIAL"}, {"COLORMATERIALMODE", "", 0, 2}, {"PASS"}});
    ExpectTokens("BlendOp HSLLuminosity Blend OneMinusConstantAlpha ConstantColor",
                 {{"BLENDOP"},
                  {"BLENDOPVALUE", "", 0, 35},
                  {"BLEND"},
                  {"BLENDFACTOR", "", 0, 0},
                  {"BLENDFACTOR", "", 0, 1}});
}

TEST(ShaderScannerTests, CommentsNestAndLinesAreCounted)
{
    ShaderErrors errors;
    std::vector<ShaderScanToken> tokens =
        Scan("/* a /* b */ c */ */ x // y\n\"two\nlines\" z\r\nw\n\rv", errors);
    ASSERT_EQ(7u, tokens.size());
    EXPECT_EQ("*", tokens[0].kind);
    EXPECT_EQ("/", tokens[1].kind);
    EXPECT_EQ("x", tokens[2].text);
    EXPECT_EQ("two\nlines", tokens[3].text);
    EXPECT_EQ(3, tokens[3].line); // the string's line break counts
    EXPECT_EQ("z", tokens[4].text);
    EXPECT_EQ(4, tokens[5].line);
    EXPECT_EQ(5, tokens[6].line);
    EXPECT_TRUE(errors.IsEmpty());
}

TEST(ShaderScannerTests, LineDirectivesSetTheCounter)
{
    ShaderErrors errors;
    // The directive's number applies to the text right after its line ending. In "\r\n" the '\r'
    // ends the directive and the '\n' still counts, giving 41; a lone '\n' is used up by the
    // directive, giving 7.
    std::vector<ShaderScanToken> tokens = Scan("#line 40\r\nx #LINE 7\ny", errors);
    ASSERT_EQ(2u, tokens.size());
    EXPECT_EQ(41, tokens[0].line);
    EXPECT_EQ(7, tokens[1].line);
    tokens = Scan("#line 40\nx", errors);
    ASSERT_EQ(1u, tokens.size());
    EXPECT_EQ(40, tokens[0].line);
    EXPECT_TRUE(errors.IsEmpty());
}

TEST(ShaderScannerTests, DirectiveAndCommentErrorsEndTheInput)
{
    struct Case
    {
        const char* text;
        const char* message;
        size_t tokens;
    };
    const Case cases[] = {
        {"a #warning\nb", "Parse error: #warning not terminated", 1},
        {"a #error   ", "Parse error: #error not terminated", 1},
        {"a #warning no end", "Parse error: #warning not terminated", 1},
        {"a /* open /* */ b", "Parse error: Block comment not closed (EOF in comment)", 1},
        {"#line 12", "Parse error: EOF in #LINE directive", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ShaderErrors errors;
        std::vector<ShaderScanToken> tokens = Scan(c.text, errors);
        EXPECT_EQ(c.tokens, tokens.size());
        ASSERT_EQ(1u, errors.GetErrors().size());
        EXPECT_STREQ(c.message, errors.GetErrors()[0].message.c_str());
        EXPECT_FALSE(errors.GetErrors()[0].warning);
    }
}

TEST(ShaderScannerTests, WarningAndErrorLinesGoToTheList)
{
    ShaderErrors errors;
    std::vector<ShaderScanToken> tokens = Scan("a\n#warning  look out\r\nb #error bad\nc", errors);
    ASSERT_EQ(3u, tokens.size());
    ASSERT_EQ(2u, errors.GetErrors().size());
    // Errors come before warnings in the list.
    EXPECT_STREQ("look out", errors.GetErrors()[1].message.c_str());
    EXPECT_TRUE(errors.GetErrors()[1].warning);
    EXPECT_EQ(2, errors.GetErrors()[1].line);
    EXPECT_STREQ("bad", errors.GetErrors()[0].message.c_str());
    EXPECT_FALSE(errors.GetErrors()[0].warning);
    // The '\r' ending the warning is consumed uncounted; the '\n' after it counts.
    EXPECT_EQ(3, tokens[1].line);
    EXPECT_EQ(3, tokens[2].line);
}

TEST(ShaderScannerTests, AZeroByteEndsTheText)
{
    ShaderErrors errors;
    // The length given to the scanner is 8, yet the zero at index 4 ends the text. The string
    // therefore never closes, and its quote becomes a token of its own before the word b.
    std::string text("a \"b", 4);
    text.push_back('\0');
    text += "\" c";
    std::vector<ShaderScanToken> tokens = Scan(text, errors);
    ASSERT_EQ(3u, tokens.size());
    EXPECT_EQ("a", tokens[0].text);
    EXPECT_EQ("\"", tokens[1].kind);
    EXPECT_EQ("b", tokens[2].text);
}
} // namespace
