// The kit's distance-field shader (Shaders/DistanceField.glsl) on the
// software rasteriser (on an ES 2.0 context, its GLSL ES 1.00 text), over a
// field that falls across the target one atlas pixel per screen pixel: the
// face colour inside, the outline colour straddling the 0.5 edge, nothing
// outside; bold (a negative second coordinate) thickens the face; under a
// mask keyword the glyphs are cut at the clip rectangle, or faded over its
// softness. The shader record the font maker writes has a variant per mask
// keyword on each level.
#include "Runtime/Shaders/GpuProgramBlob/ReadGpuProgramBlob.h"
#include "Runtime/Gfx/Keywords/ShaderKeywords.h"
#include "Runtime/Shaders/Parser/ParserShader.h"
#include "Runtime/Shaders/Parser/ShaderParser.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Testing/Graphics/GLESTestContext.h"
#include "Tools/FontAssetMaker/DistanceFieldShader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
constexpr int kSize = 64;
constexpr float kSpread = 8.0f;
// The outline of the field, in atlas pixels from the left.
constexpr float kEdge = 32.0f;

std::string ShaderSource()
{
    std::ifstream file(ORVEX_TEXT_KIT_SHADER_FILE, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The stage's text: the source's first line, the stage's and the keyword's
// defines, the rest.
// On an ES 2 context the level's GLSL ES 1.00 text, as the font maker
// writes it.
std::string Stage(const std::string& source, const char* stage, const char* keyword)
{
    const std::string text =
        font_asset_maker::DistanceFieldProgramText(source, GetGLESTestContextMajorVersion() < 3, keyword);
    const size_t firstLineEnd = text.find('\n');
    return text.substr(0, firstLineEnd + 1) + "#define " + stage + "\n" + text.substr(firstLineEnd + 1);
}

// A clip rectangle in the quad's units (0 to 1 across the target): centre
// x, y, half width, height.
struct ClipRect
{
    float x, y, halfWidth, halfHeight;
};

class DistanceFieldShaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, GetGLESTestContext());
        m_Program = Link(nullptr);
        ASSERT_NE(0u, m_Program);
        glGenFramebuffers(1, &m_Framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        glGenRenderbuffers(1, &m_Colour);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Colour);
        ASSERT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));

        // 0.5 at the edge, rising inside (left) by 1 / (2 spread) a pixel.
        std::vector<uint8_t> field(kSize * kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                const float value = 0.5f + (kEdge - (static_cast<float>(x) + 0.5f)) / (2.0f * kSpread);
                field[static_cast<size_t>(y) * kSize + static_cast<size_t>(x)] =
                    static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
            }
        glGenTextures(1, &m_Atlas);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_Atlas);
        if (GetGLESTestContextMajorVersion() >= 3)
            glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, kSize, kSize, 0, GL_ALPHA, GL_UNSIGNED_BYTE, field.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    void TearDown() override
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteTextures(1, &m_Atlas);
        glDeleteRenderbuffers(1, &m_Colour);
        glDeleteFramebuffers(1, &m_Framebuffer);
        glDeleteProgram(m_Program);
        glDeleteProgram(m_MaskedProgram);
    }

    // The program with the keyword defined (none: the plain one); 0 when it
    // does not compile or link.
    static GLuint Link(const char* keyword)
    {
        const std::string source = ShaderSource();
        EXPECT_FALSE(source.empty()) << ORVEX_TEXT_KIT_SHADER_FILE;
        GLuint program = glCreateProgram();
        bool compiledAll = true;
        for (auto [kind, stage] :
             {std::pair{GL_VERTEX_SHADER, "VERTEX"}, std::pair{GL_FRAGMENT_SHADER, "FRAGMENT"}})
        {
            GLuint shader = glCreateShader(kind);
            const std::string text = Stage(source, stage, keyword);
            const char* data = text.c_str();
            glShaderSource(shader, 1, &data, nullptr);
            glCompileShader(shader);
            GLint compiled = 0;
            glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
            char log[2048] = {};
            glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
            EXPECT_TRUE(compiled) << stage << (keyword != nullptr ? keyword : "") << ": " << log;
            compiledAll = compiledAll && compiled;
            glAttachShader(program, shader);
            glDeleteShader(shader);
        }
        const char* const attributes[] = {"_glesVertex", "_glesColor", "_glesMultiTexCoord0",
                                          "_glesMultiTexCoord1"};
        for (GLuint i = 0; i < 4; ++i)
            glBindAttribLocation(program, i, attributes[i]);
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!compiledAll || !linked)
        {
            glDeleteProgram(program);
            return 0;
        }
        return program;
    }

    // One row of the target after a full-screen quad with the settings.
    std::vector<uint8_t> Draw(float outlineWidth, bool bold)
    {
        const std::vector<uint8_t> image = DrawImage(m_Program, outlineWidth, bold);
        const auto row = image.begin() + static_cast<std::ptrdiff_t>(kSize / 2) * kSize * 4;
        return std::vector<uint8_t>(row, row + kSize * 4);
    }
    // The whole target (bottom row first) after a full-screen quad without
    // an outline, drawn by the program with the mask keyword defined.
    std::vector<uint8_t> DrawMasked(const char* keyword, ClipRect clip, float softnessX, float softnessY)
    {
        glDeleteProgram(m_MaskedProgram);
        m_MaskedProgram = Link(keyword);
        if (m_MaskedProgram == 0)
            return {};
        glUseProgram(m_MaskedProgram);
        glUniform4f(glGetUniformLocation(m_MaskedProgram, "_ClipRect"), clip.x, clip.y, clip.halfWidth,
                    clip.halfHeight);
        glUniform1f(glGetUniformLocation(m_MaskedProgram, "_MaskSoftnessX"), softnessX);
        glUniform1f(glGetUniformLocation(m_MaskedProgram, "_MaskSoftnessY"), softnessY);
        return DrawImage(m_MaskedProgram, 0.0f, false);
    }
    std::vector<uint8_t> DrawImage(GLuint program, float outlineWidth, bool bold)
    {
        glUseProgram(program);
        const float mvp[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
        glUniformMatrix4fv(glGetUniformLocation(program, "glstate_matrix_mvp"), 1, GL_FALSE, mvp);
        glUniform4f(glGetUniformLocation(program, "_FaceColor"), 1.0f, 1.0f, 1.0f, 1.0f);
        glUniform4f(glGetUniformLocation(program, "_OutlineColor"), 1.0f, 0.0f, 0.0f, 1.0f);
        glUniform1f(glGetUniformLocation(program, "_OutlineWidth"), outlineWidth);
        glUniform1f(glGetUniformLocation(program, "_Spread"), kSpread);
        glUniform1f(glGetUniformLocation(program, "_FaceDilate"), 0.0f);
        glUniform1f(glGetUniformLocation(program, "_WeightRegular"), 0.0f);
        glUniform1f(glGetUniformLocation(program, "_WeightBold"), 0.5f);
        glUniform1i(glGetUniformLocation(program, "_MainTex"), 0);
        // The atlas's size as the engine sets it (read by the ES 2 level).
        glUniform4f(glGetUniformLocation(program, "_MainTex_TexelSize"), 1.0f / kSize, 1.0f / kSize,
                    static_cast<float>(kSize), static_cast<float>(kSize));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_Atlas);
        if (GetGLESTestContextMajorVersion() >= 3)
        {
            glBindVertexArray(0);
            glBindSampler(0, 0);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        const float positions[] = {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1};
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, positions);
        glDisableVertexAttribArray(1);
        glVertexAttrib4f(1, 1.0f, 1.0f, 1.0f, 1.0f);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0, m_UVs.data());
        glDisableVertexAttribArray(3);
        glVertexAttrib4f(3, 0.0f, bold ? -1.0f : 1.0f, 0.0f, 0.0f);
        glViewport(0, 0, kSize, kSize);
        // The context is the process's: what other tests left set is reset.
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_CULL_FACE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        if (GetGLESTestContextMajorVersion() >= 3)
            glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisableVertexAttribArray(0);
        glDisableVertexAttribArray(2);
        std::vector<uint8_t> image(kSize * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
        return image;
    }
    static const uint8_t* Pixel(const std::vector<uint8_t>& row, int x) { return row.data() + x * 4; }
    static int Alpha(const std::vector<uint8_t>& image, int x, int y)
    {
        return image[(static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4 + 3];
    }

    // The quad's corners in the atlas: the whole atlas, one atlas pixel per
    // screen pixel.
    std::array<float, 8> m_UVs{0, 0, 1, 0, 0, 1, 1, 1};
    GLuint m_Program = 0;
    GLuint m_MaskedProgram = 0;
    GLuint m_Framebuffer = 0;
    GLuint m_Colour = 0;
    GLuint m_Atlas = 0;
};

TEST_F(DistanceFieldShaderTest, TheFaceIsInsideTheOutlineStraddlesTheEdgeAndNothingIsOutside)
{
    const std::vector<uint8_t> plain = Draw(0.0f, false);
    EXPECT_EQ(255, Pixel(plain, 8)[0]);
    EXPECT_EQ(255, Pixel(plain, 8)[1]) << "white face";
    EXPECT_EQ(255, Pixel(plain, 8)[3]);
    EXPECT_EQ(255, Pixel(plain, 30)[3]) << "two pixels inside the edge";
    EXPECT_EQ(0, Pixel(plain, 34)[3]) << "two pixels outside the edge";
    EXPECT_EQ(0, Pixel(plain, 56)[3]);

    // Half the spread wide: two atlas pixels each side of the edge in red.
    const std::vector<uint8_t> outlined = Draw(0.5f, false);
    EXPECT_EQ(255, Pixel(outlined, 8)[1]) << "the face stays white inside";
    for (int x : {31, 32})
    {
        EXPECT_EQ(255, Pixel(outlined, x)[0]) << x;
        EXPECT_EQ(0, Pixel(outlined, x)[1]) << "outline at " << x;
        EXPECT_EQ(255, Pixel(outlined, x)[3]) << x;
    }
    EXPECT_EQ(0, Pixel(outlined, 36)[3]) << "past the outline";
}

TEST_F(DistanceFieldShaderTest, BoldThickensTheFace)
{
    // The bold weight (0.5) moves the edge out by an eighth of the spread.
    const std::vector<uint8_t> regular = Draw(0.0f, false);
    const std::vector<uint8_t> bold = Draw(0.0f, true);
    // Pixel 31's centre lies half a pixel inside the edge, 32's half a pixel
    // outside: one pixel further out, bold covers it.
    EXPECT_GT(Pixel(regular, 31)[3], 240);
    EXPECT_LT(Pixel(regular, 32)[3], 16);
    EXPECT_GT(Pixel(bold, 32)[3], 240) << "the bold face one pixel further out";
    EXPECT_LT(Pixel(bold, 33)[3], 16);
    EXPECT_EQ(0, Pixel(bold, 35)[3]);
}

// The face covers the target left of x = 32. A rectangle over pixels 8..23
// across and 16..47 up: the hard and the spare masks keep the face on the
// rectangle's pixels only; no keyword ignores the rectangle.
TEST_F(DistanceFieldShaderTest, AHardOrSpareMaskCutsTheFaceAtTheClipRectangle)
{
    const ClipRect clip{16.0f / kSize, 32.0f / kSize, 8.0f / kSize, 16.0f / kSize};
    for (const char* keyword : {"TEXTKIT_MASK_HARD", "TEXTKIT_MASK_SPARE"})
    {
        const std::vector<uint8_t> image = DrawMasked(keyword, clip, 4.0f / kSize, 4.0f / kSize);
        ASSERT_FALSE(image.empty()) << keyword;
        for (auto [x, y] :
             {std::pair{8, 16}, std::pair{23, 16}, std::pair{8, 47}, std::pair{23, 47}, std::pair{16, 32}})
            EXPECT_EQ(255, Alpha(image, x, y)) << keyword << " inside at " << x << ", " << y;
        for (auto [x, y] :
             {std::pair{7, 32}, std::pair{24, 32}, std::pair{16, 15}, std::pair{16, 48}, std::pair{4, 4}})
            EXPECT_EQ(0, Alpha(image, x, y)) << keyword << " outside at " << x << ", " << y;
        EXPECT_EQ(255, image[(32 * kSize + 16) * 4 + 1]) << "the face's colour";
    }
    const std::vector<uint8_t> unmasked = DrawImage(m_Program, 0.0f, false);
    EXPECT_EQ(255, Alpha(unmasked, 4, 4));
    EXPECT_EQ(255, Alpha(unmasked, 28, 60));
}

// The soft mask over the same pixels across with 4 pixels of softness (the
// rectangle's half width includes it): the alpha rises by a quarter a pixel
// from the edge and is whole 4 pixels in. No vertical softness cuts at the
// rectangle's top and bottom.
TEST_F(DistanceFieldShaderTest, ASoftMaskFadesTheFaceOverTheSoftnessInsideTheRectangle)
{
    const ClipRect clip{16.0f / kSize, 32.0f / kSize, 8.0f / kSize, 16.0f / kSize};
    const std::vector<uint8_t> image = DrawMasked("TEXTKIT_MASK_SOFT", clip, 4.0f / kSize, 0.0f);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(0, Alpha(image, 7, 32));
    EXPECT_EQ(0, Alpha(image, 24, 32));
    // A pixel's centre d pixels inside the edge has alpha d / 4.
    struct Fade
    {
        int x;
        float inside;
    };
    for (const Fade fade :
         {Fade{8, 0.5f}, Fade{9, 1.5f}, Fade{10, 2.5f}, Fade{11, 3.5f}, Fade{23, 0.5f}, Fade{21, 2.5f}})
        EXPECT_NEAR(fade.inside / 4.0f * 255.0f, Alpha(image, fade.x, 32), 2.0f) << fade.x;
    for (int x = 12; x < 20; ++x)
        EXPECT_EQ(255, Alpha(image, x, 32)) << x;
    EXPECT_EQ(255, Alpha(image, 16, 16));
    EXPECT_EQ(255, Alpha(image, 16, 47));
    EXPECT_EQ(0, Alpha(image, 16, 15));
    EXPECT_EQ(0, Alpha(image, 16, 48));
}

// Whether the context has derivatives: an ES 3 context has them in its
// core; on ES 2 they are there unless the extension is masked off the
// rasteriser, as the "ES2NoDerivatives." pass does. (A probe program compiled
// in the masked context did not answer as the kit's own text compiled there.)
bool HasDerivatives()
{
    if (GetGLESTestContextMajorVersion() >= 3)
        return true;
    const char* masked = std::getenv("MESA_EXTENSION_OVERRIDE");
    return masked == nullptr || std::strstr(masked, "-GL_OES_standard_derivatives") == nullptr;
}

// Two screen pixels to an atlas pixel (the quad shows the atlas's middle
// half, so the edge falls between screen pixels 31 and 32): with
// derivatives the edge is antialiased over one screen pixel. A GLSL ES 1.00
// context without the derivatives extension compiles the variant that
// antialiases over one atlas pixel, two screen pixels.
TEST_F(DistanceFieldShaderTest, MagnifiedTheEdgeIsAntialiasedOverAScreenPixelWithDerivativesElseAnAtlasPixel)
{
    const bool derivatives = HasDerivatives();
    SCOPED_TRACE(derivatives ? "with derivatives" : "without derivatives");
    // One atlas pixel per screen pixel, both variants antialias over the one
    // pixel: pixel 31's centre half a pixel inside the edge, 32's outside.
    const std::vector<uint8_t> unmagnified = Draw(0.0f, false);
    EXPECT_NEAR(255, Pixel(unmagnified, 31)[3], 20);
    EXPECT_NEAR(0, Pixel(unmagnified, 32)[3], 20);
    m_UVs = {0.25f, 0.25f, 0.75f, 0.25f, 0.25f, 0.75f, 0.75f, 0.75f};
    const std::vector<uint8_t> row = Draw(0.0f, false);
    // Pixel x's centre lies 16 - (x + 0.5) / 2 atlas pixels inside the edge;
    // the alpha is that distance over the atlas pixels a screen pixel spans,
    // plus a half.
    const float span = derivatives ? 0.5f : 1.0f;
    for (int x = 29; x <= 34; ++x)
    {
        const float inside = 16.0f - (static_cast<float>(x) + 0.5f) / 2.0f;
        const float alpha = std::clamp(inside / span + 0.5f, 0.0f, 1.0f);
        EXPECT_NEAR(alpha * 255.0f, Pixel(row, x)[3], 20.0f) << x;
    }
}

// GLSL ES 1.00 makes high precision optional in fragment programs: the ES 2
// level's fragment stage asks for it only where the context defines
// GL_FRAGMENT_PRECISION_HIGH. Its text through the C preprocessor, with and
// without that macro (the extension line, which it does not know, left
// out).
TEST(DistanceFieldShaderText, TheES2FragmentStageAsksForHighPrecisionOnlyWhereTheContextHasIt)
{
    const std::string text = font_asset_maker::DistanceFieldProgramText(ShaderSource(), true, nullptr);
    ASSERT_NE(std::string::npos, text.find("#define TEXTKIT_GLSL_ES1"));
    std::string kept;
    for (size_t start = 0; start < text.size();)
    {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        if (line.rfind("#extension", 0) != 0)
            kept += line + "\n";
        start = end + 1;
    }
    const std::string path = ::testing::TempDir() + "distance_field_es2_fragment.glsl";
    {
        std::ofstream file(path, std::ios::binary);
        file << kept;
    }
    const auto preprocessed = [&path](bool high)
    {
        const std::string command = std::string("cpp -P -undef -nostdinc -DFRAGMENT ") +
                                    (high ? "-DGL_FRAGMENT_PRECISION_HIGH=1 " : "") + path;
        std::string output;
        if (FILE* pipe = popen(command.c_str(), "r"))
        {
            char buffer[4096];
            size_t read = 0;
            while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
                output.append(buffer, read);
            EXPECT_EQ(0, pclose(pipe)) << command;
        }
        return output;
    };
    const std::string high = preprocessed(true);
    const std::string medium = preprocessed(false);
    ASSERT_NE(std::string::npos, high.find("void main()"));
    ASSERT_NE(std::string::npos, medium.find("void main()"));
    EXPECT_NE(std::string::npos, high.find("precision highp float;"));
    EXPECT_NE(std::string::npos, high.find("highp vec2 xlv_TEXCOORD0"));
    EXPECT_EQ(std::string::npos, medium.find("highp")) << medium;
    EXPECT_NE(std::string::npos, medium.find("precision mediump float;"));
    std::remove(path.c_str());
}

// The engine takes a variant's keywords from its compiled program, not from
// the shader text: each entry of the record names its keyword, and its source
// defines it after the level's first line. The text names the same keyword
// for the entry's index, in both stages, under the entry's level (the ES 3
// level's entries first, then the ES 2 level's, which are GLSL ES 1.00); the
// unmasked variant comes first.
TEST(DistanceFieldShaderRecord, EachMaskKeywordHasItsOwnVariantInBothStagesOnBothLevels)
{
    ShaderFixture shader;
    std::string error;
    ASSERT_TRUE(font_asset_maker::MakeDistanceFieldShader(ORVEX_TEXT_KIT_SHADER_FILE,
                                                          "TextKit Test/Distance Field", 1, shader, error))
        << error;
    const std::string source = ShaderSource();
    const char* const keywords[] = {nullptr, "TEXTKIT_MASK_SOFT", "TEXTKIT_MASK_HARD", "TEXTKIT_MASK_SPARE"};
    ASSERT_EQ(4 * std::size(keywords), shader.entries.size());
    const size_t firstLineEnd = source.find('\n') + 1;
    ASSERT_EQ("#version 300 es\n", source.substr(0, firstLineEnd));
    const std::string es1Head = "#define TEXTKIT_GLSL_ES1\n";
    const std::string es1 =
        es1Head + "#extension GL_OES_standard_derivatives : enable\n" + source.substr(firstLineEnd);
    for (int level = 0; level < 2; ++level)
        for (size_t variant = 0; variant < std::size(keywords); ++variant)
        {
            const char* keyword = keywords[variant];
            SCOPED_TRACE(std::string(level == 0 ? "gles3 " : "gles ") +
                         (keyword != nullptr ? keyword : "unmasked"));
            ShaderKeywordSet expected;
            if (keyword != nullptr)
                expected.Enable(GetShaderKeywordIndex(keyword));
            const std::string& text = level == 0 ? source : es1;
            const size_t headEnd = level == 0 ? firstLineEnd : es1Head.size();
            const std::string defined = keyword != nullptr ? text.substr(0, headEnd) + "#define " + keyword +
                                                                 "\n" + text.substr(headEnd)
                                                           : text;
            for (size_t stage = 0; stage < 2; ++stage)
            {
                const size_t index = 2 * std::size(keywords) * level + 2 * variant + stage;
                const std::vector<uint8_t>& entry = shader.entries[index];
                EXPECT_EQ(level == 0 ? 4 : 5,
                          PeekGpuProgramBlobType(entry.data(), entry.data() + entry.size()));
                const auto read = ReadGpuProgramBlob(entry.data(), entry.data() + entry.size());
                ASSERT_NE(nullptr, read);
                EXPECT_TRUE(read->keywords == expected);
                EXPECT_EQ(defined, std::string(read->code.begin(), read->code.end()));
                const std::string named =
                    std::string(level == 0 ? "SubProgram \"gles3 \" { " : "SubProgram \"gles \" { ") +
                    (keyword != nullptr ? std::string("Keywords { \"") + keyword + "\" } " : "") +
                    "GpuProgramIndex " + std::to_string(index) + " }";
                EXPECT_NE(std::string::npos, shader.script.find(named)) << named;
            }
        }
    for (const char* property : {"_ClipRect", "_MaskSoftnessX", "_MaskSoftnessY"})
        EXPECT_NE(std::string::npos, shader.script.find(std::string(" ") + property + " (")) << property;
}

// Under a canvas mask the text's stencil variant sets the reference and the
// comparison: the pass's stencil state reads both from the material.
TEST(DistanceFieldShaderRecord, ThePassReadsItsStencilReferenceAndComparisonFromTheMaterial)
{
    ShaderFixture shader;
    std::string error;
    ASSERT_TRUE(font_asset_maker::MakeDistanceFieldShader(ORVEX_TEXT_KIT_SHADER_FILE,
                                                          "TextKit Test/Distance Field", 1, shader, error))
        << error;
    for (const char* property : {"_StencilRef", "_StencilComp"})
        EXPECT_NE(std::string::npos, shader.script.find(std::string(" ") + property + " (")) << property;
    Tintforge::ShaderErrors errors;
    Tintforge::ParserShaderPtr parsed =
        ParseShaderText(shader.script.data(), shader.script.size(), 4, errors);
    ASSERT_NE(nullptr, parsed);
    const auto& pass = static_cast<const Tintforge::ParserPass&>(*parsed->subShaders.at(0)->passes.at(0));
    const auto id = [](const char* name)
    {
        FastPropertyName property;
        property.Init(name);
        return property.index;
    };
    EXPECT_EQ(Tintforge::ValueRef::Property(id("_StencilRef")), pass.state.state.stencilRef);
    EXPECT_EQ(Tintforge::ValueRef::Property(id("_StencilComp")),
              pass.state.state.stencilOp[Tintforge::kStencilOpComp]);
}
} // namespace
