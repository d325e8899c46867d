#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A square OpenGL ES screen on the test context, with a stencil buffer, made the engine's device
// while it lives. Kept apart from the canvas headers: the device's texture-ID
// map brings an allocator of its own name that the object headers also define.
class PixelScreenGLES
{
public:
    // Null when the test context has no OpenGL ES device.
    static std::unique_ptr<PixelScreenGLES> Create(int size);
    virtual ~PixelScreenGLES() = default;

    // Clears colour to opaque black, depth and stencil.
    virtual void Clear() = 0;
    // The screen's RGBA bytes, bottom row first.
    virtual std::vector<uint8_t> Pixels() = 0;
    // The device's renderer name up to its first blank or parenthesis
    // ("llvmpipe" on the software rasteriser): the key of goldens that hold
    // for one renderer only.
    std::string RendererKey() const;
};

// Square screen pixels (RGBA, bottom row first) as text: a row per line, top
// first, "rrggbb" per pixel, the form of the pixel tests' golden images.
std::string PixelsAsText(const std::vector<uint8_t>& pixels, int size);
// Expects the image to equal the golden file at path; with ORVEX_WRITE_GOLDEN
// set in the environment the file is written from the image first.
void ExpectMatchesGolden(const std::string& path, const std::string& image);
