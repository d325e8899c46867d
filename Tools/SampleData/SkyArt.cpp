/*
 * Turns a folder of SVG files into one texture atlas plus a table that says where each icon
 * landed. Each source is drawn by librsvg into a cairo surface, converted to straight RGBA and
 * cropped to its drawn texels; only when all have succeeded are the crops placed on shelves and
 * copied into the atlas. Spreading the edge colours comes last, because it reads the finished
 * atlas and fills the gaps between the parts. Errors travel up as false with a message that names
 * the source or folder.
 */
#include "Tools/SampleData/SkyArt.h"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace
{
// Lets a unique_ptr release a GError through GLib's own function, on every way out of the caller.
struct GErrorFree
{
    void operator()(GError* e) const { g_error_free(e); }
};

// The smallest box of texels whose alpha is not 0; an empty box (width 0)
// for an icon that draws nothing.
void TrimmedBox(const SkyArtImage& image, int& x0, int& y0, int& x1, int& y1)
{
    // The box starts inside out, so the first drawn texel sets all four bounds. They are
    // inclusive, and x1 still being -1 afterwards is how the caller recognises an empty picture.
    x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.rgba[(y * image.width + x) * 4 + 3] != 0)
            {
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
}

// Gives every transparent texel next to a drawn one that texel's colour
// (still transparent), `passes` texels deep, so that filtering across an
// icon's edge blends towards its own colour.
void ExtendEdgeColours(SkyArtImage& image, int passes)
{
    const int w = image.width, h = image.height;
    std::vector<uint8_t> filled(static_cast<size_t>(w) * h);
    for (int i = 0; i < w * h; ++i)
        filled[i] = image.rgba[i * 4 + 3] != 0;
    for (int pass = 0; pass < passes; ++pass)
    {
        // New marks go into a copy, so a pass sees only texels filled before it began and the
        // colour grows by one texel per pass. Marking in place would let a colour run along a
        // whole row in a single pass.
        std::vector<uint8_t> next = filled;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                if (filled[y * w + x])
                    continue;
                for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
                {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h || !filled[ny * w + nx])
                        continue;
                    // Copies three bytes, leaving alpha at 0. The first filled neighbour in the
                    // order left, right, up, down supplies the colour.
                    std::copy_n(&image.rgba[(ny * w + nx) * 4], 3, &image.rgba[(y * w + x) * 4]);
                    next[y * w + x] = 1;
                    break;
                }
            }
        filled.swap(next);
    }
}
} // namespace

bool RasteriseSkyArt(const std::string& svgPath, int size, SkyArtImage& image, std::string& error)
{
    GError* raw = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(svgPath.c_str(), &raw);
    std::unique_ptr<GError, GErrorFree> failure(raw);
    if (handle == nullptr)
    {
        error = svgPath + ": " + (failure ? failure->message : "cannot be read");
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cairo = cairo_create(surface);
    const RsvgRectangle viewport{0.0, 0.0, static_cast<double>(size), static_cast<double>(size)};
    // GLib expects an error pointer to be null before a call that may set it, so it is cleared
    // before being used again.
    raw = nullptr;
    const bool drawn = rsvg_handle_render_document(handle, cairo, &viewport, &raw) != FALSE;
    failure.reset(raw);
    // The context and the handle are finished with whether or not drawing worked. The surface has
    // to stay, as it holds the texels read below.
    cairo_destroy(cairo);
    g_object_unref(handle);
    if (!drawn)
    {
        cairo_surface_destroy(surface);
        error = svgPath + ": " + (failure ? failure->message : "cannot be drawn");
        return false;
    }
    // Cairo requires a flush before its pixel memory is read directly.
    cairo_surface_flush(surface);
    image.width = size;
    image.height = size;
    image.rgba.assign(static_cast<size_t>(size) * size * 4, 0);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows may be longer than size * 4 bytes, so each one is found through the stride.
    const int stride = cairo_image_surface_get_stride(surface);
    // Cairo's texels are premultiplied, one 32-bit word each (alpha in the
    // top byte); the atlas holds straight colours.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            uint32_t word;
            // Copying the bytes into a word keeps the host's byte order, which is how cairo stores
            // the texel, so the shifts below pick the right channels on any machine.
            std::copy_n(data + y * stride + x * 4, 4, reinterpret_cast<unsigned char*>(&word));
            const uint32_t a = word >> 24;
            uint8_t* out = &image.rgba[(y * size + x) * 4];
            for (int c = 0; c < 3; ++c)
            {
                // The shifts are 16, 8 and 0 for c = 0, 1 and 2, which gives red, green and blue.
                const uint32_t premultiplied = (word >> (16 - 8 * c)) & 0xff;
                // Divides the alpha back out, rounding to nearest: a stored 64 at alpha 128
                // becomes (16320 + 64) / 128 = 128. Alpha 0 is handled apart to avoid dividing by
                // zero.
                out[c] =
                    a == 0 ? 0
                           : static_cast<uint8_t>(std::min<uint32_t>(255, (premultiplied * 255 + a / 2) / a));
            }
            out[3] = static_cast<uint8_t>(a);
        }
    cairo_surface_destroy(surface);
    return true;
}

bool BuildSkyArtAtlas(const std::string& folder, int iconSize, int padding, SkyArtAtlas& atlas,
                      std::string& error)
{
    std::vector<std::filesystem::path> sources;
    std::error_code failed;
    for (const auto& file : std::filesystem::directory_iterator(folder, failed))
        if (file.path().extension() == ".svg")
            sources.push_back(file.path());
    if (failed || sources.empty())
    {
        error = folder + ": no icon sources (*.svg)";
        return false;
    }
    // Directory order is unspecified; sorting makes the atlas repeatable and puts its entries in
    // name order.
    std::sort(sources.begin(), sources.end());
    struct Part
    {
        SkyArtEntry entry;
        SkyArtImage image;
    };
    std::vector<Part> parts;
    for (const std::filesystem::path& source : sources)
    {
        SkyArtImage whole;
        if (!RasteriseSkyArt(source.string(), iconSize, whole, error))
            return false;
        int x0, y0, x1, y1;
        TrimmedBox(whole, x0, y0, x1, y1);
        if (x1 < 0)
        {
            error = source.string() + ": draws nothing";
            return false;
        }
        Part part;
        part.entry.name = source.stem().string();
        part.entry.trimX = x0;
        part.entry.trimY = y0;
        part.entry.width = x1 - x0 + 1;
        part.entry.height = y1 - y0 + 1;
        part.image.width = part.entry.width;
        part.image.height = part.entry.height;
        for (int y = y0; y <= y1; ++y)
            part.image.rgba.insert(part.image.rgba.end(), &whole.rgba[(y * iconSize + x0) * 4],
                                   &whole.rgba[(y * iconSize + x1 + 1) * 4]);
        parts.push_back(std::move(part));
    }
    // Shelves, tallest parts first, in an atlas of a power of two texels
    // across, room for eight whole icons.
    int width = 1;
    // With icons of 96 texels the target is 768, so the width becomes 1024.
    while (width < 8 * iconSize)
        width *= 2;
    // Sorts indices instead of the parts, which keep their name order for the entry table. The
    // sort is stable, so parts of equal height are placed by name.
    std::vector<size_t> order(parts.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return parts[a].entry.height > parts[b].entry.height; });
    int x = padding, y = padding, shelf = 0;
    for (size_t i : order)
    {
        SkyArtEntry& entry = parts[i].entry;
        // The test includes the margin on the right. At width 1024 and padding 2, a part 80 wide
        // at x = 950 would need 1032, so it moves to x = 2 on a new shelf below the tallest part
        // of the old one.
        if (x + entry.width + padding > width)
        {
            x = padding;
            y += shelf + padding;
            shelf = 0;
        }
        entry.x = x;
        entry.y = y;
        x += entry.width + padding;
        shelf = std::max(shelf, entry.height);
    }
    int height = 1;
    while (height < y + shelf + padding)
        height *= 2;
    // Each failure has returned before this point, so the caller's atlas is left untouched when
    // the result is false.
    atlas.iconSize = iconSize;
    atlas.image.width = width;
    atlas.image.height = height;
    atlas.image.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    atlas.entries.clear();
    for (const Part& part : parts)
    {
        for (int row = 0; row < part.entry.height; ++row)
            std::copy_n(&part.image.rgba[row * part.entry.width * 4], part.entry.width * 4,
                        &atlas.image.rgba[((part.entry.y + row) * width + part.entry.x) * 4]);
        atlas.entries.push_back(part.entry);
    }
    // As many passes as the padding is wide, enough for a part's edge colour to reach across its
    // margin.
    ExtendEdgeColours(atlas.image, padding);
    return true;
}

const char* SkyArtFolder()
{
    return ORVEX_SKY_ART_DIR;
}
