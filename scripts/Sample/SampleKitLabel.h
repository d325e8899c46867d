#pragma once

// The sample scene's sprite-kit label, shared by the scene writer, the
// sample script that changes it and the screenshot test that probes it. The
// scene holds a bitmap font (the kit's font data: the built-in font file's
// coverage at kSampleBitmapFontPixels pixels, a glyph table of codes 0 to
// 255, degree sign included) and a text mesh in it, anchored at its lower
// left; each second the script shows the whole seconds passed.

#include <cstdint>

constexpr const char* kSampleBitmapFontName = "SampleBitmapFont";
constexpr const char* kSampleKitLabelName = "SampleKitLabel";
constexpr int kSampleBitmapFontPixels = 16;
constexpr int32_t kSampleBitmapFontCodes = 256;
constexpr float kSampleKitLabelPosition[3] = {-1.65f, 0.75f, 3.0f};
// Units per font pixel.
constexpr float kSampleKitLabelScale = 0.018f;
// Lower left (row = anchor / 3 from the top, column = anchor % 3).
constexpr int32_t kSampleKitLabelAnchor = 6;
// The text: the prefix, then the whole seconds since the scene started.
constexpr const char* kSampleKitLabelPrefix = "Seconds: ";

// The scene's distance-field kit label (a 3D kit text in the sample Data's kit
// font), centred on its position below the path line; the script shows the
// same seconds on it.
constexpr const char* kSampleKitText3DName = "SampleKitText3D";
constexpr float kSampleKitText3DPosition[3] = {0.0f, -1.45f, 3.0f};
constexpr float kSampleKitText3DSize = 3.0f;
// Middle centre (vertical row 1, horizontal column 1).
constexpr int32_t kSampleKitText3DAlignment = 5;
