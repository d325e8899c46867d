// The sky view's icons from their vector sources: every source rasterised,
// trimmed and packed once into the atlas, each part's texels the source's
// own, a transparent margin around every part, and a source that cannot be
// read or draws nothing named in the error.
#include <gtest/gtest.h>

#include "Tools/SampleData/SkyArt.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

constexpr int kIcon = 64;
constexpr int kPadding = 2;

const SkyArtAtlas& SampleAtlas()
{
    static const SkyArtAtlas atlas = []
    {
        SkyArtAtlas made;
        std::string error;
        EXPECT_TRUE(BuildSkyArtAtlas(SkyArtFolder(), kIcon, kPadding, made, error)) << error;
        return made;
    }();
    return atlas;
}

uint8_t Alpha(const SkyArtImage& image, int x, int y)
{
    return image.rgba[(static_cast<size_t>(y) * image.width + x) * 4 + 3];
}

TEST(SkyArt, EverySourceIsOneNamedEntryOfTheAtlas)
{
    std::set<std::string> sources;
    for (const auto& file : fs::directory_iterator(SkyArtFolder()))
        if (file.path().extension() == ".svg")
            sources.insert(file.path().stem().string());
    const SkyArtAtlas& atlas = SampleAtlas();
    std::set<std::string> names;
    for (const SkyArtEntry& entry : atlas.entries)
        names.insert(entry.name);
    EXPECT_EQ(names, sources);
    EXPECT_EQ(atlas.entries.size(), sources.size()) << "a name twice";
    // The atlas a power of two each way, as the device's filtering wants.
    EXPECT_EQ(atlas.image.width & (atlas.image.width - 1), 0);
    EXPECT_EQ(atlas.image.height & (atlas.image.height - 1), 0);
}

TEST(SkyArt, EachPartHoldsItsSourcesTrimmedTexelsInsideATransparentMargin)
{
    const SkyArtAtlas& atlas = SampleAtlas();
    for (const SkyArtEntry& entry : atlas.entries)
    {
        SCOPED_TRACE(entry.name);
        SkyArtImage source;
        std::string error;
        ASSERT_TRUE(
            RasteriseSkyArt(std::string(SkyArtFolder()) + "/" + entry.name + ".svg", kIcon, source, error))
            << error;
        ASSERT_GE(entry.x, kPadding);
        ASSERT_GE(entry.y, kPadding);
        ASSERT_LE(entry.x + entry.width + kPadding, atlas.image.width);
        ASSERT_LE(entry.y + entry.height + kPadding, atlas.image.height);
        // Nothing of the source lies outside the trimmed box.
        int outside = 0;
        std::set<uint8_t> alphas;
        for (int y = 0; y < kIcon; ++y)
            for (int x = 0; x < kIcon; ++x)
            {
                const bool inside = x >= entry.trimX && x < entry.trimX + entry.width && y >= entry.trimY &&
                                    y < entry.trimY + entry.height;
                outside += !inside && Alpha(source, x, y) != 0;
                if (inside)
                    alphas.insert(Alpha(source, x, y));
            }
        EXPECT_EQ(outside, 0);
        EXPECT_GT(alphas.size(), 2u) << "a shape, not a flat square";
        // Drawn texels as the source has them; transparent ones stay so (their
        // colour continues the edge's, see below).
        int differing = 0;
        for (int y = 0; y < entry.height; ++y)
            for (int x = 0; x < entry.width; ++x)
            {
                const uint8_t* want =
                    &source.rgba[(static_cast<size_t>(entry.trimY + y) * kIcon + entry.trimX + x) * 4];
                const uint8_t* got =
                    &atlas.image
                         .rgba[(static_cast<size_t>(entry.y + y) * atlas.image.width + entry.x + x) * 4];
                differing += want[3] != 0 ? !std::equal(want, want + 4, got) : got[3] != 0;
            }
        EXPECT_EQ(differing, 0);
        // The margin around the part is transparent.
        int opaqueMargin = 0;
        for (int y = entry.y - kPadding; y < entry.y + entry.height + kPadding; ++y)
            for (int x = entry.x - kPadding; x < entry.x + entry.width + kPadding; ++x)
                if (x < entry.x || y < entry.y || x >= entry.x + entry.width || y >= entry.y + entry.height)
                    opaqueMargin += Alpha(atlas.image, x, y) != 0;
        EXPECT_EQ(opaqueMargin, 0);
    }
}

TEST(SkyArt, TheMarginContinuesTheEdgesColour)
{
    // A transparent texel next to a white edge is white, so that filtering
    // across the edge blends no dark fringe in.
    const SkyArtAtlas& atlas = SampleAtlas();
    const SkyArtEntry& entry = atlas.entries.front();
    int dark = 0, checked = 0;
    for (int y = entry.y; y < entry.y + entry.height; ++y)
    {
        const uint8_t* edge = &atlas.image.rgba[(static_cast<size_t>(y) * atlas.image.width + entry.x) * 4];
        const uint8_t* margin = edge - 4;
        if (edge[3] == 0 || edge[0] < 200)
            continue;
        ++checked;
        dark += margin[0] < 200;
    }
    EXPECT_GT(checked, 0);
    EXPECT_EQ(dark, 0);
}

TEST(SkyArt, ASourceThatCannotBeDrawnIsNamedInTheError)
{
    const fs::path folder = fs::temp_directory_path() / ("orvex-sky-art-" + std::to_string(getpid()));
    fs::create_directories(folder);
    struct Case
    {
        const char* file;
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"broken.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"><rect",
         "broken.svg: "},
        {"empty.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"></svg>",
         "empty.svg: draws nothing"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream(folder / c.file) << c.text;
        SkyArtAtlas atlas;
        std::string error;
        EXPECT_FALSE(BuildSkyArtAtlas(folder.string(), 16, 2, atlas, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    fs::remove_all(folder);
    fs::create_directories(folder);
    SkyArtAtlas atlas;
    std::string error;
    EXPECT_FALSE(BuildSkyArtAtlas(folder.string(), 16, 2, atlas, error));
    EXPECT_NE(error.find("no icon sources"), std::string::npos) << error;
    fs::remove_all(folder);
}
} // namespace
