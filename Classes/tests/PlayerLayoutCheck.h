#pragma once

// The layout check of the sky view's screens, one way for every scenario:
// the records of a `report layout` step (what each camera draws, where on
// the screen and how opaque) read back, and the rules a person reading the
// screen relies on checked against them and the step's screenshot:
//   "covered"      no drawn text or icon is cut by an opaque quad drawn
//                  over it (one the quad hides whole is not seen, and the
//                  other rules leave it out);
//   "overlap"      no two drawn texts overlap, unless one is the other's
//                  declared shadow;
//   "crossed"      no drawn icon is drawn over a drawn text (a text drawn
//                  over an icon, as on its badge, is left alone);
//   "offscreen"    every drawn text and icon lies inside the screen;
//   "contrast"     every drawn text stands out from the pixels behind it
//                  by a luminance ratio of 4.5:1 (3:1 for large text);
//   "icon"         every drawn icon's rectangle shows its rasterised
//                  source's shape, not one flat colour;
//   "sky-share"    in the revealed sky view at least half of the screen
//                  shows the sky layer (what the first camera draws);
//   "compass-turn" a quarter compass turn changes at least a tenth of the
//                  sky layer's pixels;
//   "north-mark"   the N mark stands within 3 pixels of where the camera
//                  projects the north point of the horizon.
// Each failure names the step, the rule, the objects and the numbers.
#include "Classes/tests/PlayerReportSupport.h"
#include "Classes/tests/PlayerShotSupport.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Tools/SampleData/SkyArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace player_layout
{
using player_shot::Image;

struct LayoutCamera
{
    std::string path;
    bool orthographic = false;
    Vector3f position, forward, up;
    float fov = 60.0f;
};

struct LayoutItem
{
    std::string kind; // "text", "sprite" or "quad"
    std::string path;
    std::string camera;
    float rect[4] = {}; // left, top, right, bottom in pixels from the top left
    float alpha = 0.0f;
    std::string entry;
    std::string shadowOf;
    bool hasText = false;
    std::string text;
    int queue = 0;
    float depth = 0.0f;

    float Width() const { return rect[2] - rect[0]; }
    float Height() const { return rect[3] - rect[1]; }
    bool Drawn() const { return alpha > 0.1f; }
};

struct Layout
{
    int width = 0;
    int height = 0;
    std::vector<LayoutCamera> cameras; // in drawing order
    std::vector<LayoutItem> items;
};

// A value "key=..." of a record: a quoted text unquoted, else the word.
inline bool Field(const std::string& line, const std::string& key, std::string& value)
{
    const std::string start = " " + key + "=";
    const size_t at = line.find(start);
    if (at == std::string::npos)
        return false;
    const size_t from = at + start.size();
    if (from < line.size() && line[from] == '"')
        value = player_report::Unquoted(line, from);
    else
        value = line.substr(from, line.find(' ', from) - from);
    return true;
}

// The paths hold blanks: a path runs to the next " key=".
inline std::string PathField(const std::string& line, const std::string& key, const std::string& next)
{
    const size_t at = line.find(" " + key + "=");
    const size_t end = line.find(" " + next + "=", at);
    if (at == std::string::npos || end == std::string::npos)
        return std::string();
    const size_t from = at + key.size() + 2;
    return line.substr(from, end - from);
}

inline Vector3f VectorField(const std::string& line, const std::string& key)
{
    Vector3f v(0, 0, 0);
    std::string text;
    if (Field(line, key, text))
        std::sscanf(text.c_str(), "(%f,%f,%f)", &v.x, &v.y, &v.z);
    return v;
}

// Each layout report of the run's log, in order.
inline std::vector<Layout> ReportedLayouts(const std::string& out)
{
    std::vector<Layout> layouts;
    for (const std::string& line : player_report::Reports(out, "layout "))
    {
        if (line.rfind("layout screen=", 0) == 0)
        {
            layouts.emplace_back();
            std::sscanf(line.c_str(), "layout screen=%dx%d", &layouts.back().width, &layouts.back().height);
            continue;
        }
        if (layouts.empty())
            continue;
        const std::string record = line.substr(std::string("layout").size());
        if (line.rfind("layout camera ", 0) == 0)
        {
            LayoutCamera camera;
            camera.path = PathField(record, "path", "depth");
            std::string value;
            camera.orthographic = Field(record, "orthographic", value) && value == "1";
            camera.position = VectorField(record, "position");
            camera.forward = VectorField(record, "forward");
            camera.up = VectorField(record, "up");
            if (Field(record, "fov", value))
                camera.fov = std::stof(value);
            layouts.back().cameras.push_back(camera);
        }
        else if (line.rfind("layout item ", 0) == 0)
        {
            LayoutItem item;
            std::string value;
            Field(record, "kind", item.kind);
            item.path = PathField(record, "path", "camera");
            item.camera = PathField(record, "camera", "rect");
            if (Field(record, "rect", value))
                std::sscanf(value.c_str(), "(%f,%f,%f,%f)", &item.rect[0], &item.rect[1], &item.rect[2],
                            &item.rect[3]);
            if (Field(record, "alpha", value))
                item.alpha = std::stof(value);
            if (Field(record, "queue", value))
                item.queue = std::stoi(value);
            if (Field(record, "depth", value))
                item.depth = std::stof(value);
            Field(record, "entry", item.entry);
            Field(record, "shadowOf", item.shadowOf);
            item.hasText = Field(record, "text", item.text);
            layouts.back().items.push_back(item);
        }
    }
    return layouts;
}

struct Failure
{
    std::string step;
    std::string rule;
    std::string detail;
};

inline std::string Describe(const LayoutItem& item)
{
    char rect[96];
    std::snprintf(rect, sizeof rect, " at (%.1f,%.1f)-(%.1f,%.1f) alpha %.2f", item.rect[0], item.rect[1],
                  item.rect[2], item.rect[3], item.alpha);
    std::string text = item.path + (item.hasText ? " \"" + item.text + "\"" : std::string());
    if (!item.entry.empty())
        text += " [" + item.entry + "]";
    return text + rect;
}

inline std::string Format(const char* format, double a, double b = 0.0, double c = 0.0)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// The relative luminance of an sRGB colour (0 to 1), as the web's
// accessibility guidelines define it.
inline double RelativeLuminance(const uint8_t* rgb)
{
    double sum = 0.0;
    const double weights[3] = {0.2126, 0.7152, 0.0722};
    for (int c = 0; c < 3; ++c)
    {
        const double s = rgb[c] / 255.0;
        sum += weights[c] * (s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4));
    }
    return sum;
}

inline double ContrastRatio(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The item's rectangle clipped to the image, in whole pixels; false when
// nothing of it is left.
inline bool PixelBox(const LayoutItem& item, const Image& shot, int box[4])
{
    box[0] = std::max(0, static_cast<int>(std::floor(item.rect[0])));
    box[1] = std::max(0, static_cast<int>(std::floor(item.rect[1])));
    box[2] = std::min(shot.width, static_cast<int>(std::ceil(item.rect[2])));
    box[3] = std::min(shot.height, static_cast<int>(std::ceil(item.rect[3])));
    return box[2] > box[0] && box[3] > box[1];
}

// The contrast of a text's glyphs with what is behind them, read from the
// screenshot over the text's rectangle: the background is the luminance most
// of the rectangle shows (its median), the glyphs the pixels that stand
// farthest from it (the 98th percentile of the distance, so that a stray
// pixel decides nothing).
inline double TextContrast(const LayoutItem& item, const Image& shot)
{
    int box[4];
    if (!PixelBox(item, shot, box))
        return 0.0;
    std::vector<double> luminances;
    for (int y = box[1]; y < box[3]; ++y)
        for (int x = box[0]; x < box[2]; ++x)
            luminances.push_back(RelativeLuminance(&shot.rgb[(static_cast<size_t>(y) * shot.width + x) * 3]));
    std::vector<double> sorted = luminances;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double background = sorted[sorted.size() / 2];
    std::vector<std::pair<double, double>> distance;
    for (double l : luminances)
        distance.emplace_back(std::fabs(ContrastRatio(l, background)), l);
    std::sort(distance.begin(), distance.end());
    const double glyphs = distance[std::min(distance.size() - 1, distance.size() * 98 / 100)].second;
    return ContrastRatio(glyphs, background);
}

// How closely the screenshot's pixels over an icon follow its source's
// shape: the correlation (-1 to 1) between the source's ink (coverage times
// brightness), scaled to the rectangle, and each pixel's luminance distance from the rectangle's
// uncovered pixels; 0 for a flat rectangle.
inline double IconLikeness(const LayoutItem& item, const Image& shot, const SkyArtImage& source)
{
    int box[4];
    if (!PixelBox(item, shot, box))
        return 0.0;
    // The source trimmed as the atlas trims it: the sprite's quad covers that.
    int x0 = source.width, y0 = source.height, x1 = -1, y1 = -1;
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
            if (source.rgba[(y * source.width + x) * 4 + 3] != 0)
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    if (x1 < 0)
        return 0.0;
    std::vector<double> coverage, luminance;
    double uncovered = 0.0;
    int uncoveredCount = 0;
    for (int y = box[1]; y < box[3]; ++y)
        for (int x = box[0]; x < box[2]; ++x)
        {
            const double u = (x + 0.5 - item.rect[0]) / std::max(1.0f, item.Width());
            const double v = (y + 0.5 - item.rect[1]) / std::max(1.0f, item.Height());
            const int sx = std::clamp(x0 + static_cast<int>(u * (x1 - x0 + 1)), x0, x1);
            const int sy = std::clamp(y0 + static_cast<int>(v * (y1 - y0 + 1)), y0, y1);
            // The source's own ink: its coverage times its brightness (a dark
            // inner part of an icon shows as little as its surround).
            const uint8_t* texel = &source.rgba[(sy * source.width + sx) * 4];
            const double a =
                texel[3] / 255.0 * (0.2126 * texel[0] + 0.7152 * texel[1] + 0.0722 * texel[2]) / 255.0;
            // Brightness as the source's is measured: its encoded values weighted.
            const uint8_t* pixel = &shot.rgb[(static_cast<size_t>(y) * shot.width + x) * 3];
            const double l = (0.2126 * pixel[0] + 0.7152 * pixel[1] + 0.0722 * pixel[2]) / 255.0;
            coverage.push_back(a);
            luminance.push_back(l);
            if (a < 0.05)
                uncovered += l, ++uncoveredCount;
        }
    const double background = uncoveredCount > 0 ? uncovered / uncoveredCount : 0.0;
    double meanA = 0.0, meanD = 0.0;
    std::vector<double> ink;
    for (size_t i = 0; i < coverage.size(); ++i)
    {
        ink.push_back(std::fabs(luminance[i] - background));
        meanA += coverage[i];
        meanD += ink.back();
    }
    meanA /= coverage.size();
    meanD /= coverage.size();
    double covariance = 0.0, varianceA = 0.0, varianceD = 0.0;
    for (size_t i = 0; i < coverage.size(); ++i)
    {
        covariance += (coverage[i] - meanA) * (ink[i] - meanD);
        varianceA += (coverage[i] - meanA) * (coverage[i] - meanA);
        varianceD += (ink[i] - meanD) * (ink[i] - meanD);
    }
    if (varianceA <= 0.0 || varianceD <= 1e-9)
        return 0.0;
    return covariance / std::sqrt(varianceA * varianceD);
}

// One step to check: its layout report and its screenshot (the frame the
// report describes), the screen's scale (pixels a point) and whether the
// step shows the revealed sky view.
struct Step
{
    std::string name;
    const Layout* layout = nullptr;
    const Image* shot = nullptr;
    double scale = 1.0;
    bool revealedSky = false;
};

// The icon sources by entry name, rasterised at `size` texels (a test's
// sources, or the sample art).
using IconSource = std::function<const SkyArtImage*(const std::string& entry)>;

inline IconSource SampleArt()
{
    return [](const std::string& entry) -> const SkyArtImage*
    {
        static std::map<std::string, SkyArtImage> cache;
        auto found = cache.find(entry);
        if (found == cache.end())
        {
            SkyArtImage image;
            std::string error;
            if (!RasteriseSkyArt(std::string(SkyArtFolder()) + "/" + entry + ".svg", 64, image, error))
                image = SkyArtImage{};
            found = cache.emplace(entry, image).first;
        }
        return found->second.width > 0 ? &found->second : nullptr;
    };
}

inline bool Overlap(const LayoutItem& a, const LayoutItem& b, float& w, float& h)
{
    w = std::min(a.rect[2], b.rect[2]) - std::max(a.rect[0], b.rect[0]);
    h = std::min(a.rect[3], b.rect[3]) - std::max(a.rect[1], b.rect[1]);
    return w > 0.5f && h > 0.5f;
}

// Whether `front` is drawn over `back`: by a later camera, or by the same
// camera in a later queue, or in the same queue nearer (the farther first).
inline bool DrawnOver(const Layout& layout, const LayoutItem& front, const LayoutItem& back)
{
    if (front.camera != back.camera)
    {
        for (const LayoutCamera& camera : layout.cameras)
            if (camera.path == front.camera || camera.path == back.camera)
                return camera.path == back.camera;
        return false;
    }
    if (front.queue != back.queue)
        return front.queue > back.queue;
    return front.depth < back.depth - 1e-3f;
}

// A quad as good as opaque hides what it is drawn over.
inline bool Opaque(const LayoutItem& item)
{
    return item.kind == "quad" && item.alpha >= 0.95f;
}

// The drawn texts and icons an opaque quad in front hides whole (they are
// not seen, and no other rule reads them); one it hides in part is cut, a
// failure of the rule "covered".
inline std::vector<bool> HiddenItems(const std::string& stepName, const Layout& layout,
                                     std::vector<Failure>& failures)
{
    std::vector<bool> hidden(layout.items.size(), false);
    for (size_t i = 0; i < layout.items.size(); ++i)
    {
        const LayoutItem& item = layout.items[i];
        if (!item.Drawn() || (item.kind != "text" && item.kind != "sprite") ||
            (item.kind == "text" && item.text.empty()))
            continue;
        const LayoutItem* cut = nullptr;
        float cutW = 0.0f, cutH = 0.0f;
        for (const LayoutItem& front : layout.items)
        {
            float w, h;
            if (&front == &item || !Opaque(front) || !Overlap(front, item, w, h) ||
                !DrawnOver(layout, front, item))
                continue;
            if (front.rect[0] <= item.rect[0] + 0.5f && front.rect[1] <= item.rect[1] + 0.5f &&
                front.rect[2] >= item.rect[2] - 0.5f && front.rect[3] >= item.rect[3] - 0.5f)
            {
                hidden[i] = true;
                break;
            }
            cut = &front, cutW = w, cutH = h;
        }
        if (!hidden[i] && cut != nullptr)
            failures.push_back({stepName, "covered",
                                Describe(item) + " is cut by " + Describe(*cut) +
                                    Format(" drawn over it, by %.1f x %.1f pixels", cutW, cutH)});
    }
    return hidden;
}

// Text of at least 18 points is large: its line height (its rectangle's
// height over its lines) in the screen's points.
inline bool LargeText(const LayoutItem& text, double scale)
{
    const int lines = 1 + static_cast<int>(std::count(text.text.begin(), text.text.end(), '\n'));
    return text.Height() / lines / scale >= 18.0;
}

// The rules of one step's screen: texts, icons and, in the revealed sky
// view, the sky layer's share.
inline void CheckStep(const Step& step, const IconSource& icons, std::vector<Failure>& failures)
{
    const Layout& layout = *step.layout;
    auto fail = [&](const char* rule, const std::string& detail) {
        failures.push_back({step.name, rule, detail});
    };
    const std::vector<bool> hidden = HiddenItems(step.name, layout, failures);
    std::vector<const LayoutItem*> texts, sprites;
    for (size_t i = 0; i < layout.items.size(); ++i)
    {
        const LayoutItem& item = layout.items[i];
        if (hidden[i])
            continue;
        if (item.Drawn() && item.kind == "text" && !item.text.empty())
            texts.push_back(&item);
        else if (item.Drawn() && item.kind == "sprite")
            sprites.push_back(&item);
    }
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j)
        {
            float w, h;
            if (Overlap(*texts[i], *texts[j], w, h) && texts[i]->shadowOf != texts[j]->path &&
                texts[j]->shadowOf != texts[i]->path)
                fail("overlap", Describe(*texts[i]) + " and " + Describe(*texts[j]) +
                                    Format(" overlap by %.1f x %.1f pixels", w, h));
        }
    for (const LayoutItem* sprite : sprites)
        for (const LayoutItem* text : texts)
        {
            float w, h;
            if (Overlap(*sprite, *text, w, h) && DrawnOver(layout, *sprite, *text))
                fail("crossed", Describe(*sprite) + " is drawn over " + Describe(*text) +
                                    Format(" by %.1f x %.1f pixels", w, h));
        }
    for (const std::vector<const LayoutItem*>* kind : {&texts, &sprites})
        for (const LayoutItem* item : *kind)
            if (item->rect[0] < -0.5f || item->rect[1] < -0.5f || item->rect[2] > layout.width + 0.5f ||
                item->rect[3] > layout.height + 0.5f)
                fail("offscreen",
                     Describe(*item) + Format(" leaves the %.0f x %.0f screen", layout.width, layout.height));
    for (const LayoutItem* text : texts)
    {
        const double needed = LargeText(*text, step.scale) ? 3.0 : 4.5;
        const double contrast = TextContrast(*text, *step.shot);
        if (contrast < needed)
            fail("contrast", Describe(*text) + Format(" reads at %.2f:1, below %.1f:1", contrast, needed));
    }
    for (const LayoutItem* sprite : sprites)
    {
        const SkyArtImage* source = sprite->entry.empty() ? nullptr : icons(sprite->entry);
        if (source == nullptr)
        {
            fail("icon", Describe(*sprite) + " names no icon of the art");
            continue;
        }
        const double likeness = IconLikeness(*sprite, *step.shot, *source);
        if (likeness < 0.5)
            fail("icon",
                 Describe(*sprite) + Format(" follows its source's shape by %.2f, below 0.50", likeness));
    }
    if (step.revealedSky)
    {
        const double share = 1.0 - [&]
        {
            std::vector<uint8_t> covered(static_cast<size_t>(layout.width) * layout.height);
            const std::string sky = layout.cameras.empty() ? std::string() : layout.cameras[0].path;
            for (const LayoutItem& item : layout.items)
            {
                if (!item.Drawn() || item.camera == sky)
                    continue;
                const int x0 = std::max(0, static_cast<int>(item.rect[0]));
                const int x1 = std::min(layout.width, static_cast<int>(std::ceil(item.rect[2])));
                for (int y = std::max(0, static_cast<int>(item.rect[1]));
                     y < std::min(layout.height, static_cast<int>(std::ceil(item.rect[3]))); ++y)
                    for (int x = x0; x < x1; ++x)
                        covered[static_cast<size_t>(y) * layout.width + x] = 1;
            }
            return static_cast<double>(std::count(covered.begin(), covered.end(), 1)) /
                   std::max<size_t>(1, covered.size());
        }();
        if (share < 0.5)
            fail("sky-share",
                 Format("the sky layer shows on %.1f %% of the screen, below 50 %%", share * 100.0));
    }
}

// The screen pixels (x, y) that show the sky layer in both layouts: no item
// of a later camera drawn over them.
inline std::vector<uint8_t> SkyMask(const Layout& a, const Layout& b)
{
    std::vector<uint8_t> sky(static_cast<size_t>(a.width) * a.height, 1);
    for (const Layout* layout : {&a, &b})
    {
        const std::string first = layout->cameras.empty() ? std::string() : layout->cameras[0].path;
        for (const LayoutItem& item : layout->items)
        {
            if (!item.Drawn() || item.camera == first)
                continue;
            for (int y = std::max(0, static_cast<int>(item.rect[1]));
                 y < std::min(a.height, static_cast<int>(std::ceil(item.rect[3]))); ++y)
                for (int x = std::max(0, static_cast<int>(item.rect[0]));
                     x < std::min(a.width, static_cast<int>(std::ceil(item.rect[2]))); ++x)
                    sky[static_cast<size_t>(y) * a.width + x] = 0;
        }
    }
    return sky;
}

// Where a perspective camera puts a world point on the screen (pixels from
// the top left); false behind it.
inline bool Project(const LayoutCamera& camera, int width, int height, const Vector3f& point, float& x,
                    float& y)
{
    const Vector3f forward = Normalize(camera.forward);
    const Vector3f right = Normalize(Cross(camera.up, forward));
    const Vector3f up = Cross(forward, right);
    const Vector3f d = point - camera.position;
    const float depth = Dot(d, forward);
    if (depth <= 0.0f)
        return false;
    const float focal = 0.5f * height / std::tan(camera.fov * 0.5f * 3.14159265f / 180.0f);
    x = 0.5f * width + focal * Dot(d, right) / depth;
    y = 0.5f * height - focal * Dot(d, up) / depth;
    return true;
}

// A quarter compass turn from `before` to `after`: a tenth of the sky
// layer's pixels change, and after it the N mark stands at the projection of
// the horizon's north point (azimuth 0 along +z at 4.01).
inline void CheckCompassTurn(const Step& before, const Step& after, std::vector<Failure>& failures)
{
    auto fail = [&](const char* rule, const std::string& detail) {
        failures.push_back({after.name, rule, detail});
    };
    const Image& a = *before.shot;
    const Image& b = *after.shot;
    if (a.width != b.width || a.height != b.height || a.width != after.layout->width ||
        a.height != after.layout->height)
        return fail("compass-turn",
                    "the screenshots of " + before.name + " and " + after.name + " differ in size");
    const std::vector<uint8_t> sky = SkyMask(*before.layout, *after.layout);
    long long skyPixels = 0, changed = 0;
    for (size_t i = 0; i < sky.size(); ++i)
    {
        if (!sky[i])
            continue;
        ++skyPixels;
        int most = 0;
        for (int c = 0; c < 3; ++c)
            most = std::max(
                most, std::abs(static_cast<int>(a.rgb[i * 3 + c]) - static_cast<int>(b.rgb[i * 3 + c])));
        changed += most > 8;
    }
    const double share = skyPixels > 0 ? static_cast<double>(changed) / skyPixels : 0.0;
    if (share < 0.10)
        fail("compass-turn", Format("the turn from ", 0) + before.name + " changes " +
                                 Format("%.2f %% of the sky layer's %.0f pixels, below 10 %%", share * 100.0,
                                        static_cast<double>(skyPixels)));
    const Layout& layout = *after.layout;
    if (layout.cameras.empty())
        return fail("north-mark", "no camera reported");
    const LayoutCamera& camera = layout.cameras[0];
    float nx = 0.0f, ny = 0.0f;
    const bool inFront = Project(camera, layout.width, layout.height, Vector3f(0.0f, 0.0f, 4.01f), nx, ny);
    const LayoutItem* mark = nullptr;
    for (const LayoutItem& item : layout.items)
        if (item.Drawn() && item.kind == "text" && item.camera == camera.path && item.text == "N")
            mark = &item;
    if (mark == nullptr)
    {
        if (inFront && nx >= 0 && ny >= 0 && nx <= layout.width && ny <= layout.height)
            fail("north-mark", Format("no N mark drawn where north projects, (%.1f,%.1f)", nx, ny));
        return;
    }
    const float cx = 0.5f * (mark->rect[0] + mark->rect[2]), cy = 0.5f * (mark->rect[1] + mark->rect[3]);
    const float off = inFront ? std::hypot(cx - nx, cy - ny) : 1e9f;
    if (off > 3.0f)
        fail("north-mark", Describe(*mark) + Format(" stands %.1f pixels from north's projection (%.1f,%.1f)",
                                                    off, nx, ny));
}

// The failures as lines, for a test's message.
inline std::string Lines(const std::vector<Failure>& failures)
{
    std::string text;
    for (const Failure& f : failures)
        text += "  " + f.step + " [" + f.rule + "] " + f.detail + "\n";
    return text;
}
} // namespace player_layout
