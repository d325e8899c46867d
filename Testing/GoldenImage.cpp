/*
 * Compares a drawn image with a text file that holds its expected pixels, one file per image name
 * and renderer. CompareWithGolden reduces the image to cells, writes them as the golden first when
 * asked to, reads the golden back into cells and compares the two. TextOf and the Parse functions
 * are two sides of one format in three forms, so a change to one needs the matching change in the
 * other. Differences are reported as test failures, but a missing golden comes back in the
 * returned outcome.
 */
#include "Testing/GoldenImage.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
// A frame as its golden form keeps it: per pixel 0xRRGGBB, or the symbol.
struct Cells
{
    int width = 0;
    int height = 0;
    // Row by row from the top, width x height entries once complete. ParseCells checks that number
    // for text it reads.
    std::vector<uint32_t> values;
};

constexpr char kUnknownSymbol = '?';

// All four bytes must match, alpha included, and the first matching entry wins. Colours without an
// entry share one symbol, so two different unknown colours compare as equal.
uint32_t SymbolOf(const uint8_t* p, const std::vector<GoldenSymbol>& symbols)
{
    for (const GoldenSymbol& entry : symbols)
        if (std::equal(entry.rgba, entry.rgba + 4, p))
            return uint8_t(entry.symbol);
    return uint8_t(kUnknownSymbol);
}

Cells CellsOf(const GoldenImage& image, GoldenForm form, const std::vector<GoldenSymbol>& symbols)
{
    Cells cells{image.width, image.height, {}};
    cells.values.reserve(size_t(image.width) * image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const uint8_t* p = image.At(x, y);
            // Alpha is dropped in the hex and run forms: 255, 128, 0 becomes 0xFF8000 whatever the
            // fourth byte is.
            cells.values.push_back(form == GoldenForm::Symbols
                                       ? SymbolOf(p, symbols)
                                       : uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    return cells;
}

std::string TextOf(const Cells& cells, GoldenForm form)
{
    std::string text;
    char entry[24];
    if (form == GoldenForm::Runs)
        text = std::to_string(cells.width) + " " + std::to_string(cells.height) + "\n";
    for (int y = 0; y < cells.height; ++y)
    {
        const uint32_t* row = cells.values.data() + size_t(y) * cells.width;
        for (int x = 0; x < cells.width;)
        {
            // Stays 1 except in the run form, so the other forms move on one pixel at a time. Runs
            // end with their row: three red pixels and a black one give "3:ff0000 1:000000".
            int count = 1;
            if (form == GoldenForm::Runs)
                while (x + count < cells.width && row[x + count] == row[x])
                    ++count;
            if (form == GoldenForm::Symbols)
                text += char(row[x]);
            else if (form == GoldenForm::Hex)
                std::snprintf(entry, sizeof entry, "%s%06x", x == 0 ? "" : " ", unsigned(row[x]));
            else
                std::snprintf(entry, sizeof entry, "%s%d:%06x", x == 0 ? "" : " ", count, unsigned(row[x]));
            if (form != GoldenForm::Symbols)
                text += entry;
            x += count;
        }
        text += '\n';
    }
    return text;
}

bool ParseHexValue(const std::string& token, uint32_t& value)
{
    // Checked before the conversion, because strtoul alone would also take signs, spaces, a "0x"
    // prefix or a number with other text behind it.
    if (token.size() != 6 || token.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    value = uint32_t(std::strtoul(token.c_str(), nullptr, 16));
    return true;
}

bool ParseRuns(std::istringstream& in, Cells& cells)
{
    if (!(in >> cells.width >> cells.height) || cells.width <= 0 || cells.height <= 0)
        return false;
    std::string run;
    // Line breaks count as plain space here, so the runs simply fill the image in order. Too few
    // of them still return true; ParseCells finds the shortage by the number of cells.
    while (in >> run)
    {
        const size_t colon = run.find(':');
        uint32_t value = 0;
        if (colon == std::string::npos || colon == 0 || !ParseHexValue(run.substr(colon + 1), value))
            return false;
        // Text without a number in front of the colon converts to 0 and is refused together with a
        // real zero count.
        const unsigned long count = std::strtoul(run.substr(0, colon).c_str(), nullptr, 10);
        if (count == 0 || cells.values.size() + count > size_t(cells.width) * cells.height)
            return false;
        cells.values.insert(cells.values.end(), count, value);
    }
    return true;
}

// Hex and Symbols: a row per line, every row as wide as the first.
bool ParseRows(std::istringstream& in, GoldenForm form, Cells& cells)
{
    for (std::string line; std::getline(in, line);)
    {
        size_t width = 0;
        if (form == GoldenForm::Symbols)
        {
            // Each character is a cell, spaces included, so a carriage return left by an editor
            // would make the row one cell wider.
            for (const char symbol : line)
                cells.values.push_back(uint8_t(symbol));
            width = line.size();
        }
        else
        {
            std::istringstream row(line);
            uint32_t value = 0;
            for (std::string token; row >> token; ++width)
            {
                if (!ParseHexValue(token, value))
                    return false;
                cells.values.push_back(value);
            }
        }
        // The first line sets the width. An empty line further down then fails the comparison, and
        // an empty first line leaves the width at 0, which fails at the end.
        if (cells.height == 0)
            cells.width = int(width);
        else if (width != size_t(cells.width))
            return false;
        ++cells.height;
    }
    return cells.width > 0;
}

bool ParseCells(const std::string& text, GoldenForm form, Cells& cells)
{
    std::istringstream in(text);
    const bool parsed = form == GoldenForm::Runs ? ParseRuns(in, cells) : ParseRows(in, form, cells);
    return parsed && cells.values.size() == size_t(cells.width) * cells.height;
}

std::string CellText(uint32_t value, GoldenForm form)
{
    char text[16];
    if (form == GoldenForm::Symbols)
        std::snprintf(text, sizeof text, "'%c'", char(value));
    else
        std::snprintf(text, sizeof text, "%06x", unsigned(value));
    return text;
}

// A symbol either matches or not, and 256 is more than two channels can differ by, so a tolerance
// up to 255 does not hide a wrong symbol. For colours the worst channel counts: 0x102030 against
// 0x122010 gives 32.
int Difference(uint32_t a, uint32_t b, GoldenForm form)
{
    if (form == GoldenForm::Symbols)
        return a == b ? 0 : 256;
    int largest = 0;
    for (int shift = 0; shift < 24; shift += 8)
        largest = std::max(largest, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
    return largest;
}

// Empty when the cells agree within the tolerance; else what differs.
std::string Differences(const Cells& actual, const Cells& expected, GoldenForm form, int tolerance)
{
    // The sizes must agree before the loop, because it uses the actual image's index for both sets
    // of cells.
    if (actual.width != expected.width || actual.height != expected.height)
        return "the image is " + std::to_string(actual.width) + " x " + std::to_string(actual.height) +
               ", its golden " + std::to_string(expected.width) + " x " + std::to_string(expected.height);
    size_t differing = 0;
    size_t first = 0;
    int largest = 0;
    for (size_t i = 0; i < actual.values.size(); ++i)
    {
        const int difference = Difference(actual.values[i], expected.values[i], form);
        if (difference <= tolerance)
            continue;
        // Remembers the first pixel over the tolerance, while the loop goes on to count the others
        // and find the largest difference.
        if (differing++ == 0)
            first = i;
        largest = std::max(largest, difference);
    }
    if (differing == 0)
        return "";
    std::ostringstream text;
    text << differing << " pixel(s) differ by more than " << tolerance;
    if (form != GoldenForm::Symbols)
        text << " (largest difference " << largest << ")";
    // Turns the index back into column and row: index 13 in an image 5 wide is column 3, row 2.
    // The width cannot be 0 here, since an image without pixels has no differences.
    text << "; the first at " << first % actual.width << ", " << first / actual.width
         << " (top row 0): " << CellText(actual.values[first], form) << ", golden "
         << CellText(expected.values[first], form);
    return text.str();
}

// The flag tells a missing file from an empty one. An empty file gives empty text, which then
// fails to parse.
std::string ReadFile(const std::string& path, bool& found)
{
    std::ifstream file(path, std::ios::binary);
    found = file.good();
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool WriteFile(const std::string& path, const std::string& text)
{
    std::error_code error;
    // The error is ignored here; if the folder is really missing, the file cannot be opened and
    // the result is false.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::ofstream file(path, std::ios::binary);
    file << text;
    return file.good();
}
} // namespace

GoldenImage GoldenImage::FromBottomUpRgba(const uint8_t* rgba, int width, int height)
{
    GoldenImage image{width, height, {}};
    image.rgba.reserve(size_t(width) * height * 4);
    // Copies the rows from last to first so that row 0 becomes the top one. The source rows must
    // follow each other without padding.
    for (int y = height - 1; y >= 0; --y)
        image.rgba.insert(image.rgba.end(), rgba + size_t(y) * width * 4, rgba + size_t(y + 1) * width * 4);
    return image;
}

// Keeps the row order of the source, so its first row must already be the top one, and makes each
// pixel opaque.
GoldenImage GoldenImage::FromRgb(const uint8_t* rgb, int width, int height)
{
    GoldenImage image{width, height, {}};
    image.rgba.reserve(size_t(width) * height * 4);
    for (size_t i = 0; i < size_t(width) * height; ++i)
        image.rgba.insert(image.rgba.end(), {rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], uint8_t(255)});
    return image;
}

// The region must lie fully inside the image, as nothing is clipped.
GoldenImage GoldenImage::Region(int x, int y, int regionWidth, int regionHeight) const
{
    GoldenImage region{regionWidth, regionHeight, {}};
    region.rgba.reserve(size_t(regionWidth) * regionHeight * 4);
    for (int row = y; row < y + regionHeight; ++row)
        region.rgba.insert(region.rgba.end(), At(x, row), At(x, row) + size_t(regionWidth) * 4);
    return region;
}

GoldenRenderer GoldenRendererOf(const std::string& rendererName, const std::string& glVersion)
{
    return GoldenRenderer{rendererName, glVersion};
}

namespace
{
// The text as a part of a file name: each run of characters other than
// letters, digits, '.' and '_' one '-', none at the ends.
std::string KeyPart(const std::string& text)
{
    std::string part;
    for (char c : text)
    {
        // The cast is needed because isalnum is not defined for negative characters. "GL 4.5
        // (Core)" becomes "GL-4.5-Core": the space and bracket together give one dash, and the
        // last one is removed below.
        const bool kept = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_';
        if (kept)
            part += c;
        else if (!part.empty() && part.back() != '-')
            part += '-';
    }
    if (!part.empty() && part.back() == '-')
        part.pop_back();
    return part;
}
} // namespace

// Names that differ just in replaced characters, such as "a b" and "a-b", get the same key and so
// share a golden.
std::string GoldenKey(const GoldenFile& golden)
{
    return KeyPart(golden.name) + "_" + KeyPart(golden.renderer.renderer) + "_" +
           KeyPart(golden.renderer.version);
}

std::string GoldenPath(const GoldenFile& golden)
{
    return golden.folder + "/" + GoldenKey(golden) + ".txt";
}

// The file has the golden's name and format in another folder, so it can be copied over the golden
// when the new image is right.
std::string GoldenActualPath(const GoldenFile& golden)
{
    return std::string(ORVEX_GOLDEN_ACTUAL_DIR) + "/" + GoldenKey(golden) + ".txt";
}

std::string GoldenImageText(const GoldenImage& image, GoldenForm form,
                            const std::vector<GoldenSymbol>& symbols)
{
    return TextOf(CellsOf(image, form, symbols), form);
}

GoldenOutcome CompareWithGolden(const GoldenImage& image, const GoldenFile& golden)
{
    const std::string path = GoldenPath(golden);
    const Cells actual = CellsOf(image, golden.form, golden.symbols);
    const std::string actualText = TextOf(actual, golden.form);
    // Any value of the variable counts, even an empty one. The golden is written before it is
    // read, so the new file still goes through the parser and the comparison.
    if (std::getenv("ORVEX_WRITE_GOLDEN") != nullptr && !WriteFile(path, actualText))
        ADD_FAILURE() << "cannot write the golden image " << path;
    bool found = false;
    const std::string goldenText = ReadFile(path, found);
    // Not a test failure: the caller gets true and a message and decides what to do about it.
    if (!found)
        return {true, "no golden image for the renderer \"" + golden.renderer.renderer + "\" (" +
                          golden.renderer.version + "): " + path + "; ORVEX_WRITE_GOLDEN=1 writes it"};
    Cells expected;
    // The drawn side is compared from its cells, not its text, so the tolerance works on channel
    // values.
    std::string differences = ParseCells(goldenText, golden.form, expected)
                                  ? Differences(actual, expected, golden.form, golden.tolerance)
                                  : "the golden image cannot be read";
    if (differences.empty())
        return {};
    const std::string actualPath = GoldenActualPath(golden);
    if (WriteFile(actualPath, actualText))
        differences += "; the image drawn is in " + actualPath;
    // The mismatch is known to gtest alone; the outcome returned is the same empty one as for a
    // match.
    ADD_FAILURE() << "the image differs from its golden " << path << ": " << differences;
    return {};
}
