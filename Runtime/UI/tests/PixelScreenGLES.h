#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Testing/GoldenImage.h"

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
    // The renderer and GL version drawing the screen, the renderer of the
    // goldens of its pixels.
    GoldenRenderer Renderer() const;
    // The renderer with the glyph rasteriser's version after the GL version
    // ("... freetype-2.12.1"): the renderer of the goldens of exact glyphs.
    GoldenRenderer GlyphRenderer() const;
};

// Square screen pixels (RGBA, bottom row first) as an image.
GoldenImage ScreenImage(const std::vector<uint8_t>& pixels, int size);
// Square screen pixels as text: a row per line, top first, "rrggbb" per
// pixel, the form of the pixel tests' golden images.
std::string PixelsAsText(const std::vector<uint8_t>& pixels, int size);
// The golden `name` of the renderer in `folder`, in the pixel tests' form,
// compared exactly.
GoldenFile ScreenGolden(const std::string& folder, const std::string& name, const GoldenRenderer& renderer);
