#pragma once

// The sky view's icons and marks from their vector sources (art/*.svg):
// each rasterised into a square of texels, trimmed to what it draws and
// packed into one atlas with a transparent margin against bleeding, where
// the margin's colours continue the icon's edge so that filtering at the
// edge blends no dark fringe in. Made when the sample Data is written.

#include <cstdint>
#include <string>
#include <vector>

// Straight (not premultiplied) RGBA texels, rows from the top.
struct SkyArtImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// One packed icon: its name (the source's file name without ".svg"), where its
// trimmed texels lie in the atlas (x, y from the top left) and where that
// trimmed part lies inside the whole icon square.
struct SkyArtEntry
{
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
    int trimX = 0, trimY = 0;
};

struct SkyArtAtlas
{
    // The side of every icon's square before trimming, in texels.
    int iconSize = 0;
    SkyArtImage image;
    // In the order of their names.
    std::vector<SkyArtEntry> entries;
};

// The source's picture scaled into a size x size square; false with the
// reason when the file cannot be read or drawn.
bool RasteriseSkyArt(const std::string& svgPath, int size, SkyArtImage& image, std::string& error);

// Every art/*.svg of the folder rasterised at iconSize, trimmed and packed
// (padding texels between and around the parts); false with the reason when
// a source fails, the folder has none or the parts do not fit the widest
// atlas.
bool BuildSkyArtAtlas(const std::string& folder, int iconSize, int padding, SkyArtAtlas& atlas,
                      std::string& error);

// The folder of the sources, as the build knows it.
const char* SkyArtFolder();
