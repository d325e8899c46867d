/*
 * Tests the comparison of rendered images with stored golden texts: the text forms, the key that
 * ties a golden to a driver, and the outcomes match, mismatch, unreadable, missing and rewritten.
 * GoldenImageTest gives each test a private folder, where Record stores a golden. Results then
 * runs the comparison with its test results intercepted, so that an expected failure or skip can
 * be examined without failing the test. The switch that rewrites goldens is cleared during these
 * tests and restored after them.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "Testing/GoldenImage.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// Red, green / blue, black.
GoldenImage TwoByTwo()
{
    // Four bytes per pixel in RGBA order, top row first. Index 4 + 1, which later tests change, is
    // therefore the green byte of the pixel at 1, 0.
    return GoldenImage{2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 255}};
}

// Green and blue are left out on purpose of the table, so a text in symbols shows both as a
// question mark.
const std::vector<GoldenSymbol> kSymbols = {{'r', {255, 0, 0, 255}}, {'.', {0, 0, 0, 255}}};

std::string ReadWhole(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class GoldenImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's folder.
        m_Folder = fs::temp_directory_path() / ("orvex-golden-" + std::to_string(::getpid()));
        fs::create_directories(m_Folder);
        // The cases compare with goldens of their own: a run that rewrites
        // the goldens must not rewrite these.
        if (const char* write = std::getenv("ORVEX_WRITE_GOLDEN"))
            m_WriteGolden = write;
        ::unsetenv("ORVEX_WRITE_GOLDEN");
    }
    void TearDown() override
    {
        // Empty text means there was nothing to restore.
        if (!m_WriteGolden.empty())
            ::setenv("ORVEX_WRITE_GOLDEN", m_WriteGolden.c_str(), 1);
        fs::remove_all(m_Folder);
        // The actual images are written outside m_Folder, so removing the folder does not take
        // them along. Many were never written, which fs::remove accepts.
        for (const GoldenFile& golden : m_Used)
            fs::remove(GoldenActualPath(golden));
    }

    GoldenFile File(const char* name, GoldenForm form, int tolerance = 0)
    {
        GoldenFile golden{m_Folder.string(), name, {"llvmpipe", "ES_3.2"}, form, tolerance, kSymbols};
        // Remembers the golden, so that TearDown can find the actual image belonging to it.
        m_Used.push_back(golden);
        return golden;
    }
    static void Record(const GoldenFile& golden, const GoldenImage& image)
    {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before a comparison reads it.
        std::ofstream(GoldenPath(golden), std::ios::binary)
            << GoldenImageText(image, golden.form, golden.symbols);
    }
    // Every result the comparison reports, the skip of a missing golden among them.
    static std::vector<::testing::TestPartResult> Results(const GoldenImage& image, const GoldenFile& golden)
    {
        ::testing::TestPartResultArray results;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            // A skip or a fatal failure returns from the function it occurs in. Inside the lambda
            // that ends only the lambda, and Results can still collect what was reported.
            [&] { EXPECT_MATCHES_GOLDEN(image, golden); }();
        }
        // The reporter has gone out of scope by now, so later checks reach the real one again. The
        // results are copied because the array itself cannot be returned by copy.
        std::vector<::testing::TestPartResult> parts;
        for (int i = 0; i < results.size(); ++i)
            parts.push_back(results.GetTestPartResult(i));
        return parts;
    }

    fs::path m_Folder;
    std::vector<GoldenFile> m_Used;
    std::string m_WriteGolden;
};

TEST(GoldenImageText, EachFormWritesTheTextTheGoldenFilesHold)
{
    // The header gives width and height; each entry is then a run length and a colour, without
    // alpha.
    EXPECT_EQ("2 2\n1:ff0000 1:00ff00\n1:0000ff 1:000000\n", GoldenImageText(TwoByTwo(), GoldenForm::Runs));
    EXPECT_EQ("ff0000 00ff00\n0000ff 000000\n", GoldenImageText(TwoByTwo(), GoldenForm::Hex));
    EXPECT_EQ("r?\n?.\n", GoldenImageText(TwoByTwo(), GoldenForm::Symbols, kSymbols));
    // Equal neighbours make one run; a device's rows come bottom row first.
    const uint8_t bottomUp[] = {9, 9, 9, 255, 9, 9, 9, 255, 1, 2, 3, 255, 4, 5, 6, 255};
    // The row of nines comes first in memory and so ends up last in the text, as one run of 2.
    EXPECT_EQ("2 2\n1:010203 1:040506\n2:090909\n",
              GoldenImageText(GoldenImage::FromBottomUpRgba(bottomUp, 2, 2), GoldenForm::Runs));
}

TEST(GoldenImageKey, TheRendererAndVersionAreTheDriversWholeTexts)
{
    struct Case
    {
        const char* renderer;
        const char* version;
        const char* key;
    };
    // Another build of the same driver (the second case) has a key of its
    // own: its frames skip instead of failing against this build's goldens.
    for (const Case& c : {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", "OpenGL ES 3.2 Mesa 22.3.6",
                               "Frame_llvmpipe-LLVM-15.0.6-256-bits_OpenGL-ES-3.2-Mesa-22.3.6"},
                          Case{"llvmpipe (LLVM 15.0.6, 256 bits)", "OpenGL ES 3.2 Mesa 23.2.1",
                               "Frame_llvmpipe-LLVM-15.0.6-256-bits_OpenGL-ES-3.2-Mesa-23.2.1"},
                          Case{"llvmpipe (LLVM 15.0.6, 256 bits)", "OpenGL ES 2.0 Mesa 22.3.6",
                               "Frame_llvmpipe-LLVM-15.0.6-256-bits_OpenGL-ES-2.0-Mesa-22.3.6"},
                          Case{"Some GPU/2", "3.3 (Core Profile)", "Frame_Some-GPU-2_3.3-Core-Profile"}})
    {
        GoldenFile golden;
        golden.folder = "folder";
        golden.name = "Frame";
        // Characters that do not suit a file name collapse into one hyphen, and none is left at
        // the end: "(LLVM 15.0.6, 256 bits)" becomes LLVM-15.0.6-256-bits. Dots stay. The slash in
        // GPU/2 is replaced too, as it would otherwise start a subfolder.
        golden.renderer = GoldenRendererOf(c.renderer, c.version);
        EXPECT_EQ(c.key, GoldenKey(golden)) << c.renderer << " / " << c.version;
        EXPECT_EQ(std::string("folder/") + c.key + ".txt", GoldenPath(golden));
    }
    GoldenFile glyphs;
    glyphs.name = "Hg";
    // Filled in directly, without GoldenRendererOf: a caller may add a further version, here that
    // of the font library, and it becomes part of the key.
    glyphs.renderer = {"llvmpipe (LLVM 15.0.6, 256 bits)", "OpenGL ES 3.2 Mesa 22.3.6 freetype-2.12.1"};
    EXPECT_EQ("Hg_llvmpipe-LLVM-15.0.6-256-bits_OpenGL-ES-3.2-Mesa-22.3.6-freetype-2.12.1",
              GoldenKey(glyphs));
}

TEST_F(GoldenImageTest, AnImageWithinTheToleranceMatches)
{
    // The Symbols case changes a pixel that has no symbol of its own.
    struct Case
    {
        GoldenForm form;
        int tolerance;
        int change;
    };
    for (const Case& c : {Case{GoldenForm::Runs, 0, 0}, Case{GoldenForm::Runs, 2, 2},
                          Case{GoldenForm::Hex, 3, 3}, Case{GoldenForm::Symbols, 0, 5}})
    {
        const GoldenFile golden = File("Within", c.form, c.tolerance);
        Record(golden, TwoByTwo());
        GoldenImage image = TwoByTwo();
        // Green drops from 255 by the change. With 2 against a tolerance of 2 the image still
        // matches, so the limit itself is allowed. In the Symbols case 250 has no symbol either,
        // so both texts show a question mark.
        image.rgba[4 + 1] = uint8_t(image.rgba[4 + 1] - c.change);
        EXPECT_TRUE(Results(image, golden).empty()) << int(c.form) << " tolerance " << c.tolerance;
        // A match must leave no actual image behind.
        EXPECT_FALSE(fs::exists(GoldenActualPath(golden)));
    }
}

TEST_F(GoldenImageTest, AMismatchFailsAndWritesTheActualImageBesideTheBuild)
{
    struct Case
    {
        const char* name;
        GoldenForm form;
        int tolerance;
        GoldenImage image;
        const char* message;
    };
    GoldenImage greener = TwoByTwo();
    // 255 becomes 252, a difference of 3 and one more than the tolerance of its case.
    greener.rgba[4 + 1] -= 3;
    GoldenImage blackCorner = TwoByTwo();
    // Without its red the corner equals black, which has a symbol, so '.' stands where the golden
    // has 'r'.
    blackCorner.rgba[0] = 0;
    const Case cases[] = {
        {"Channel", GoldenForm::Runs, 2, greener,
         "1 pixel(s) differ by more than 2 (largest difference 3); the first at 1, 0"},
        {"Size", GoldenForm::Hex, 0, TwoByTwo().Region(0, 0, 2, 1), "the image is 2 x 1, its golden 2 x 2"},
        {"Symbol", GoldenForm::Symbols, 0, blackCorner, "the first at 0, 0 (top row 0): '.', golden 'r'"},
    };
    for (const Case& c : cases)
    {
        const GoldenFile golden = File(c.name, c.form, c.tolerance);
        Record(golden, TwoByTwo());
        const std::vector<::testing::TestPartResult> results = Results(c.image, golden);
        ASSERT_EQ(1u, results.size()) << c.name;
        // The failure has to be nonfatal, so that a test comparing several images goes on after
        // the first mismatch.
        EXPECT_TRUE(results[0].nonfatally_failed()) << c.name;
        EXPECT_NE(std::string(results[0].message()).find(c.message), std::string::npos)
            << results[0].message();
        EXPECT_NE(std::string(results[0].message()).find(GoldenActualPath(golden)), std::string::npos)
            << c.name;
        // The actual image is written in the golden's own form, so the two files can be compared
        // as text. The golden itself must stay as recorded.
        EXPECT_EQ(GoldenImageText(c.image, c.form, kSymbols), ReadWhole(GoldenActualPath(golden))) << c.name;
        EXPECT_EQ(GoldenImageText(TwoByTwo(), c.form, kSymbols), ReadWhole(GoldenPath(golden))) << "kept";
    }
}

TEST_F(GoldenImageTest, AnUnreadableGoldenFails)
{
    const GoldenFile golden = File("Unreadable", GoldenForm::Runs);
    // The header promises 2 x 2 pixels, but the runs cover only one.
    std::ofstream(GoldenPath(golden)) << "2 2\n1:ff0000\n";
    const std::vector<::testing::TestPartResult> results = Results(TwoByTwo(), golden);
    // A damaged golden must count as a failure and not as a skip, which is kept for a missing one.
    ASSERT_EQ(1u, results.size());
    EXPECT_TRUE(results[0].nonfatally_failed());
    EXPECT_NE(std::string(results[0].message()).find("cannot be read"), std::string::npos)
        << results[0].message();
}

TEST_F(GoldenImageTest, AMissingGoldenSkipsNamingTheRenderer)
{
    const GoldenFile golden = File("Missing", GoldenForm::Runs);
    const std::vector<::testing::TestPartResult> results = Results(TwoByTwo(), golden);
    ASSERT_EQ(1u, results.size());
    // A driver without goldens skips, and the message gives the path where one is looked for.
    // Neither that file nor an actual image is created.
    EXPECT_TRUE(results[0].skipped());
    const std::string message = results[0].message();
    EXPECT_NE(message.find("no golden image for the renderer \"llvmpipe\" (ES_3.2)"), std::string::npos)
        << message;
    EXPECT_NE(message.find(GoldenPath(golden)), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(GoldenPath(golden)));
    EXPECT_FALSE(fs::exists(GoldenActualPath(golden)));
}

TEST_F(GoldenImageTest, TheWriteSwitchRecordsTheGoldenFromTheImage)
{
    const GoldenFile golden = File("Written", GoldenForm::Hex);
    ::setenv("ORVEX_WRITE_GOLDEN", "1", 1);
    // The switch is on only for this call. It is cleared before the checks, since a failed ASSERT
    // would leave the function with it still set.
    const std::vector<::testing::TestPartResult> results = Results(TwoByTwo(), golden);
    ::unsetenv("ORVEX_WRITE_GOLDEN");
    ASSERT_FALSE(fs::exists(GoldenActualPath(golden)));
    EXPECT_TRUE(results.empty());
    // Recording reports no result and stores the image in the golden's form.
    EXPECT_EQ(GoldenImageText(TwoByTwo(), GoldenForm::Hex), ReadWhole(GoldenPath(golden)));
}
} // namespace
