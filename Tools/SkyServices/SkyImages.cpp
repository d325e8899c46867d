/*
 * Draws the sky at the start of the window as a round chart and encodes it in memory as PNG or
 * JPEG. Both encoders begin with the same DrawChart call, which paints the background disc, then
 * the stars, then the bodies, later ones covering earlier ones. Pixels are three bytes each in
 * rows without padding, top row first, and both encoders compute their row pointers from that
 * layout.
 */
#include "Tools/SkyServices/SkyImages.h"

#include <cmath>
#include <cstdint>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace sky_services
{
namespace
{
constexpr double kRadians = 3.14159265358979323846 / 180.0;

struct Chart
{
    std::vector<uint8_t> rgb = std::vector<uint8_t>(kSkyChartSize * kSkyChartSize * 3, 0);

    void Dot(double altitude, double azimuth, int radius, uint8_t r, uint8_t g, uint8_t b)
    {
        const double half = kSkyChartSize * 0.5;
        // The zenith is the centre and the horizon the rim: altitude 90 gives distance 0, altitude
        // 45 half of the disc's radius. Azimuth 0 points up and 90 to the left, because east lies
        // left of north when one looks up at the sky.
        const double distance = (1.0 - altitude / 90.0) * (half - 2.0);
        const int cx = static_cast<int>(std::lround(half - distance * std::sin(azimuth * kRadians)));
        const int cy = static_cast<int>(std::lround(half - distance * std::cos(azimuth * kRadians)));
        // Radius 0 paints one pixel, 1 a cross of five. The bounds test clips dots at the edge,
        // which would otherwise write outside rgb.
        for (int y = cy - radius; y <= cy + radius; ++y)
            for (int x = cx - radius; x <= cx + radius; ++x)
                if (x >= 0 && y >= 0 && x < kSkyChartSize && y < kSkyChartSize &&
                    (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
                {
                    uint8_t* p = &rgb[(static_cast<size_t>(y) * kSkyChartSize + static_cast<size_t>(x)) * 3];
                    p[0] = r;
                    p[1] = g;
                    p[2] = b;
                }
    }
};

Chart DrawChart(const SkyData& data)
{
    Chart chart;
    const double half = kSkyChartSize * 0.5;
    for (int y = 0; y < kSkyChartSize; ++y)
        for (int x = 0; x < kSkyChartSize; ++x)
        {
            // Measured from the pixel's middle: 0 at the zenith, 1 at the rim. Pixels beyond the
            // rim stay black; inside, red goes from 8 to 32 and blue from 40 to 120.
            const double d = std::hypot(x + 0.5 - half, y + 0.5 - half) / (half - 2.0);
            if (d > 1.0)
                continue;
            // Darker towards the zenith, as the evening sky.
            uint8_t* p = &chart.rgb[(static_cast<size_t>(y) * kSkyChartSize + static_cast<size_t>(x)) * 3];
            p[0] = static_cast<uint8_t>(8 + 24 * d);
            p[1] = static_cast<uint8_t>(12 + 36 * d);
            p[2] = static_cast<uint8_t>(40 + 80 * d);
        }
    // Smaller magnitudes are brighter, so stars below 1.0 get the larger dot.
    for (const SkyStar& star : data.stars)
        chart.Dot(star.altitude, star.azimuth, star.magnitude < 1.0 ? 1 : 0, 230, 230, 240);
    for (size_t i = 0; i < data.bodies.size(); ++i)
    {
        // A body is drawn from its first sample only, so one whose samples begin after the start
        // is left out.
        if (data.bodies[i] == "Sun" || data.samples[i].empty() ||
            data.samples[i].front().unixSeconds > data.start)
            continue;
        const SkySample& s = data.samples[i].front();
        if (s.altitude > 0.0)
            chart.Dot(s.altitude, s.azimuth, 2, 255, 210, 90);
    }
    return chart;
}

void AppendPngBytes(png_structp png, png_bytep bytes, png_size_t count)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(bytes), count);
}

// Without a flush function libpng would fall back to one that treats the string as a FILE.
void FlushNothing(png_structp) {}
} // namespace

std::string SkyChartPng(const SkyData& data)
{
    // The objects with destructors are made before setjmp, so a long jump back skips none of their
    // destructors.
    Chart chart = DrawChart(data);
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info)
    {
        png_destroy_write_struct(&png, nullptr);
        return std::string();
    }
    std::vector<png_bytep> rows(kSkyChartSize);
    for (int y = 0; y < kSkyChartSize; ++y)
        rows[static_cast<size_t>(y)] = &chart.rgb[static_cast<size_t>(y) * kSkyChartSize * 3];
    // libpng reports its errors by a long jump back here.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return std::string();
    }
    png_set_write_fn(png, &out, &AppendPngBytes, &FlushNothing);
    png_set_IHDR(png, info, kSkyChartSize, kSkyChartSize, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string SkyChartJpeg(const SkyData& data)
{
    Chart chart = DrawChart(data);
    jpeg_compress_struct jpeg{};
    jpeg_error_mgr errors{};
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    // Starting from null and 0, libjpeg allocates the buffer itself and enlarges it as needed;
    // both variables are final only after jpeg_finish_compress.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&jpeg, &buffer, &size);
    jpeg.image_width = kSkyChartSize;
    jpeg.image_height = kSkyChartSize;
    jpeg.input_components = 3;
    jpeg.in_color_space = JCS_RGB;
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, 90, TRUE);
    jpeg_start_compress(&jpeg, TRUE);
    while (jpeg.next_scanline < jpeg.image_height)
    {
        JSAMPROW row = &chart.rgb[static_cast<size_t>(jpeg.next_scanline) * kSkyChartSize * 3];
        jpeg_write_scanlines(&jpeg, &row, 1);
    }
    jpeg_finish_compress(&jpeg);
    // jpeg_destroy_compress does not release the output buffer, so it is copied here and freed
    // separately.
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&jpeg);
    std::free(buffer);
    return out;
}
} // namespace sky_services
