#pragma once

// Golden images of the drawing tests: a frame compared with the text file
// recorded for the renderer that drew it.
//
// A golden's file is "<name>_<renderer>_<version>.txt" in the folder the test
// gives: the renderer is the driver's whole renderer string ("llvmpipe (LLVM
// 15.0.6, 256 bits)"), the version what else the pixels depend on (the whole
// GL version, "OpenGL ES 3.2 Mesa 22.3.6", with the glyph rasteriser's for a
// text's exact glyphs), so that another driver build, whose pixels may
// differ, has no golden and skips. With ORVEX_WRITE_GOLDEN set the
// file is written from the frame first. A frame that differs from its golden
// by more than the test's tolerance fails, and the frame is written beside
// the build (ORVEX_GOLDEN_ACTUAL_DIR) in the golden's own form, to be looked
// at or copied over the golden. A renderer without a golden skips the test,
// visibly, naming the renderer: the checks before the comparison still ran.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// RGBA pixels, rows top first.
struct GoldenImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    // From RGBA rows as a device reads them back, bottom row first.
    static GoldenImage FromBottomUpRgba(const uint8_t* rgba, int width, int height);
    // From RGB rows, top row first (alpha 255).
    static GoldenImage FromRgb(const uint8_t* rgb, int width, int height);
    // The rectangle of `width` x `height` pixels whose top-left pixel is at x, y.
    GoldenImage Region(int x, int y, int width, int height) const;
    const uint8_t* At(int x, int y) const { return rgba.data() + (size_t(y) * width + x) * 4; }
};

// The text forms of golden files.
enum class GoldenForm
{
    // "width height", then per row the runs "count:rrggbb" separated by blanks.
    Runs,
    // Per row the pixels "rrggbb" separated by blanks.
    Hex,
    // Per row one symbol per pixel: the symbol of the pixel's exact RGBA
    // value, '?' for a value without one.
    Symbols,
};

struct GoldenSymbol
{
    char symbol;
    uint8_t rgba[4];
};

// Who drew a frame, as it appears in a golden's name.
struct GoldenRenderer
{
    std::string renderer;
    std::string version;
};

// The renderer from a renderer's name ("llvmpipe (LLVM 15.0.6, 256 bits)")
// and its GL version ("OpenGL ES 3.2 Mesa 22.3.6"), both whole. Either is
// empty when its text is.
GoldenRenderer GoldenRendererOf(const std::string& rendererName, const std::string& glVersion);

struct GoldenFile
{
    // The folder of the golden files.
    std::string folder;
    std::string name;
    GoldenRenderer renderer;
    GoldenForm form = GoldenForm::Runs;
    // The largest difference of a colour channel still counted as equal
    // (symbols are compared exactly).
    int tolerance = 0;
    // The Symbols form's symbols.
    std::vector<GoldenSymbol> symbols;
};

// "<name>_<renderer>_<version>", each run of characters other than letters,
// digits, '.' and '_' in the three made one '-', none at their ends
// ("Frame_llvmpipe-LLVM-15.0.6-256-bits_OpenGL-ES-3.2-Mesa-22.3.6").
std::string GoldenKey(const GoldenFile& golden);
std::string GoldenPath(const GoldenFile& golden);
// Where a frame that differs from its golden is written.
std::string GoldenActualPath(const GoldenFile& golden);

// The image in the given text form.
std::string GoldenImageText(const GoldenImage& image, GoldenForm form,
                            const std::vector<GoldenSymbol>& symbols = {});

struct GoldenOutcome
{
    // No golden for this renderer: the test skips with `message`.
    bool missing = false;
    std::string message;
};

// Compares the image with its golden, adding a failure (and writing the
// actual image) when they differ; a missing golden only sets `missing`.
GoldenOutcome CompareWithGolden(const GoldenImage& image, const GoldenFile& golden);

// Compares the image with its golden and skips the calling test when the
// renderer has none.
#define EXPECT_MATCHES_GOLDEN(image, golden)                                                                 \
    do                                                                                                       \
    {                                                                                                        \
        const GoldenOutcome goldenOutcome_ = ::CompareWithGolden(image, golden);                             \
        if (goldenOutcome_.missing)                                                                          \
            GTEST_SKIP() << goldenOutcome_.message;                                                          \
    } while (false)
