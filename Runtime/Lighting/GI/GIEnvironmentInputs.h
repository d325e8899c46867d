#pragma once

#include <cstdint>

#include "Runtime/Foundation/Hashing/Hash128.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"

class ImageReference;
class Material;
class RenderSettings;

// The scene's ambient light as the GI kit's environment takes it: the ambient
// colours, the hash that tells when the environment must be captured again,
// and the conversion of captured faces into the environment buffer of
// 6 faces x resolution x resolution texels of 4 linear floats (+X, -X, +Y,
// -Y, +Z, -Z, rows in order). Main thread.

constexpr int kGIEnvironmentResolution = 8;

// The stored colour times the ambient intensity (all four channels).
ColorRGBAf GetGIAmbientSkyColor(const RenderSettings& settings);
ColorRGBAf GetGIAmbientEquatorColor(const RenderSettings& settings);
ColorRGBAf GetGIAmbientGroundColor(const RenderSettings& settings);
// The same with r, g and b linearised after the scaling.
ColorRGBAf GetGIAmbientSkyColorLinear(const RenderSettings& settings);
ColorRGBAf GetGIAmbientEquatorColorLinear(const RenderSettings& settings);
ColorRGBAf GetGIAmbientGroundColorLinear(const RenderSettings& settings);

// Zero when nothing lights the environment (an ambient intensity of 0 or
// less); else a hash of everything the capture depends on, the colour space
// included (a flat black sky hashes its intensity only).
Hash128 ComputeGIEnvironmentHash(const RenderSettings& settings);
// The same in the colour space given rather than the active one.
Hash128 ComputeGIEnvironmentHash(const RenderSettings& settings, bool linearColorSpace);
// The saved properties of the material (texture scale and offset, not the
// texture), in any order, its lightmap flags and keywords; zero for null.
Hash128 ComputeGIMaterialHash(const Material* material);

// Texel (x, y) of an ARGB32 or ARGBFloat image goes to texel (x, y) of face
// `face` of the buffer, alpha 1, linearised with the intensity; other
// formats, a face outside 0..5 or an image smaller than the face leave the
// buffer as it was.
void ConvertEnvironmentFace(float* buffer, int resolution, float intensity, const ImageReference& image,
                            int face);

// Fills the buffer from the ambient light of the settings: trilight faces of
// the sky, ground and equator colours, one flat colour otherwise. False
// without a buffer or settings, and for a skybox material, which is captured
// through the device.
bool FillGIEnvironmentFromAmbient(const RenderSettings* settings, int resolution, float* buffer);
