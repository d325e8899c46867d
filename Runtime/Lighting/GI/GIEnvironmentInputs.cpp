/*
 * Turns the scene's ambient settings into data for the GI environment: scaled colours, a change
 * hash and face texels. The hash follows the same split as the filling, with one branch for a
 * skybox material, one for trilight and one for a flat colour, so a new input to the filling must
 * also enter the hash. Trilight colours and captured sky faces go through ConvertEnvironmentFace,
 * while a flat colour is written directly. Intensity is applied to gamma values before they are
 * linearised throughout. The cache of property name hashes is static and has no lock.
 */
#include "Runtime/Lighting/GI/GIEnvironmentInputs.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Lighting/GI/GILightInputs.h"
#include "Runtime/Lighting/Light/Light.h"
#include "Runtime/Lighting/Light/RenderSettings.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Textures/Formats/TextureFormat.h"
#include "Runtime/Textures/Image/Image.h"

namespace
{
// Folded in last for every environment with a positive intensity. Changing it changes all those
// hashes.
constexpr uint32_t kEnvironmentHashSalt = 0x0C02C18A;

ColorRGBAf Scaled(const ColorRGBAf& colour, float intensity)
{
    return ColorRGBAf(colour.r * intensity, colour.g * intensity, colour.b * intensity, colour.a * intensity);
}

// Scaling comes first because the gamma curve is not linear: 0.5 at intensity 2 becomes 1.0 and
// stays 1.0, whereas linearising first would give about 0.2 and then 0.4. Alpha is scaled but not
// linearised.
ColorRGBAf ScaledLinear(const ColorRGBAf& colour, float intensity)
{
    const ColorRGBAf scaled = Scaled(colour, intensity);
    return ColorRGBAf(GammaToLinearSpace(scaled.r), GammaToLinearSpace(scaled.g),
                      GammaToLinearSpace(scaled.b), scaled.a);
}

// Hashes the raw bytes of the value on top of what the hash already holds, so the order of calls
// matters. T must have no padding or pointers, or equal values could hash differently.
template <class T> void HashValue(Hash128& hash, const T& value)
{
    HashGIItem(hash, &value, sizeof(value));
}

void HashColour(Hash128& hash, const ColorRGBAf& colour)
{
    const float channels[4] = {colour.r, colour.g, colour.b, colour.a};
    HashGIItem(hash, channels, sizeof(channels));
}

// Chains the material, the sun's direction, the colour space and the intensity, in that order. The
// direction goes in as quantised integers, hashed on their own first and then folded in as one
// Hash128.
Hash128 SkyboxHash(const RenderSettings& settings, const Material& skybox, int32_t linearSpace)
{
    Vector3f direction(0.0f, 0.0f, -1.0f);
    if (Light* sun = settings.GetSun())
    {
        if (GameObject* object = sun->GetGameObjectPtr())
            direction = object->GetTransform().TransformDirection(direction);
    }
    const int32_t quantised[3] = {QuantizeGIHashFloat(direction.x), QuantizeGIHashFloat(direction.y),
                                  QuantizeGIHashFloat(direction.z)};
    Hash128 directionHash;
    HashGIItem(directionHash, quantised, sizeof(quantised));
    Hash128 hash = ComputeGIMaterialHash(&skybox);
    HashValue(hash, directionHash);
    HashValue(hash, linearSpace);
    HashValue(hash, settings.m_AmbientIntensity);
    return hash;
}

// Up to 32 property entries of 16 bytes each, 512 bytes in all, are kept on the stack by
// ComputeGIMaterialHash.
constexpr size_t kLocalEntries = 32;

// The hash of a property's name (its characters, from zero seeds), kept per
// name ID: names never change once registered. Main thread.
Hash128 NameHash(const FastPropertyName& name)
{
    struct KnownHash
    {
        // Growing the table also creates entries for IDs not asked for yet, so the flag tells a
        // computed hash from a default one.
        Hash128 hash;
        bool known = false;
    };
    static std::vector<KnownHash> s_Hashes;
    // A negative ID cannot index the table, so its hash is computed on each call and not kept.
    if (name.index < 0)
    {
        Hash128 hash;
        const char* text = name.GetName();
        HashGIItem(hash, text, std::strlen(text));
        return hash;
    }
    const size_t index = size_t(name.index);
    // The table may move when it grows, so the entry reference is taken afterwards and the hash is
    // returned by value.
    if (index >= s_Hashes.size())
        s_Hashes.resize(index + 1);
    KnownHash& entry = s_Hashes[index];
    if (!entry.known)
    {
        const char* text = name.GetName();
        HashGIItem(entry.hash, text, std::strlen(text));
        entry.known = true;
    }
    return entry.hash;
}

// Face `face` of the buffer, one colour in every texel.
void FillFace(float* buffer, int resolution, int face, const float colour[4])
{
    const size_t texels = size_t(resolution) * size_t(resolution);
    // Faces lie one after another, four floats per texel: at resolution 8, face 2 starts at float
    // 2 x 64 x 4 = 512.
    float* at = buffer + size_t(face) * texels * 4;
    for (size_t i = 0; i < texels; ++i)
        std::memcpy(at + i * 4, colour, 4 * sizeof(float));
}
} // namespace

ColorRGBAf GetGIAmbientSkyColor(const RenderSettings& settings)
{
    return Scaled(settings.m_AmbientSkyColor, settings.m_AmbientIntensity);
}

ColorRGBAf GetGIAmbientEquatorColor(const RenderSettings& settings)
{
    return Scaled(settings.m_AmbientEquatorColor, settings.m_AmbientIntensity);
}

ColorRGBAf GetGIAmbientGroundColor(const RenderSettings& settings)
{
    return Scaled(settings.m_AmbientGroundColor, settings.m_AmbientIntensity);
}

ColorRGBAf GetGIAmbientSkyColorLinear(const RenderSettings& settings)
{
    return ScaledLinear(settings.m_AmbientSkyColor, settings.m_AmbientIntensity);
}

ColorRGBAf GetGIAmbientEquatorColorLinear(const RenderSettings& settings)
{
    return ScaledLinear(settings.m_AmbientEquatorColor, settings.m_AmbientIntensity);
}

ColorRGBAf GetGIAmbientGroundColorLinear(const RenderSettings& settings)
{
    return ScaledLinear(settings.m_AmbientGroundColor, settings.m_AmbientIntensity);
}

Hash128 ComputeGIEnvironmentHash(const RenderSettings& settings)
{
    // Colour space 1 is the linear one.
    return ComputeGIEnvironmentHash(settings, GetActiveColorSpace() == 1);
}

Hash128 ComputeGIEnvironmentHash(const RenderSettings& settings, bool linearColorSpace)
{
    const int32_t linearSpace = linearColorSpace ? 1 : 0;
    // Written as a negated comparison so that a NaN intensity also gives the zero hash.
    if (!(settings.m_AmbientIntensity > 0.0f))
        return Hash128();
    Hash128 hash;
    // Skybox mode without a material leaves this null and is hashed as a flat sky colour, matching
    // what FillGIEnvironmentFromAmbient does then.
    Material* skybox = settings.m_AmbientMode == kAmbientSkybox ? settings.GetSkyboxMaterial() : nullptr;
    if (skybox != nullptr)
        hash = SkyboxHash(settings, *skybox, linearSpace);
    else
    {
        if (settings.m_AmbientMode == kAmbientTrilight)
        {
            HashColour(hash, GetGIAmbientSkyColorLinear(settings));
            HashColour(hash, GetGIAmbientEquatorColorLinear(settings));
            HashColour(hash, GetGIAmbientGroundColorLinear(settings));
            HashValue(hash, linearSpace);
        }
        else
        {
            const ColorRGBAf sky = GetGIAmbientSkyColorLinear(settings);
            // Black is black in both colour spaces, so neither the colour nor the space is hashed
            // and switching the space does not change the result.
            if (sky.r != 0.0f || sky.g != 0.0f || sky.b != 0.0f)
            {
                HashColour(hash, sky);
                HashValue(hash, linearSpace);
            }
        }
        // The colours above already contain the intensity, yet it counts by itself as well: colour
        // 1.0 at 0.5 and colour 0.5 at 1.0 give different hashes.
        HashValue(hash, settings.m_AmbientIntensity);
    }
    HashValue(hash, kEnvironmentHashSalt);
    return hash;
}

// Each property gets its own hash, the name's hash continued with the value, and the sorted list
// of these is hashed as one block. Sorting removes the dependence on the order in the property
// sheet, and starting from the name keeps two properties that swap values from looking unchanged.
Hash128 ComputeGIMaterialHash(const Material* material)
{
    if (material == nullptr)
        return Hash128();
    const OrvexPropertySheet& saved = material->GetSavedProperties();
    // Must equal the number of entries the three loops write, since it sizes the storage, the sort
    // and the hashed block.
    const size_t count = saved.m_TexEnvs.size() + saved.m_Floats.size() + saved.m_Colors.size();
    // Most materials have few properties: their entries stay on the stack,
    // in storage that is not cleared first (every entry is assigned below).
    alignas(Hash128) unsigned char local[kLocalEntries * sizeof(Hash128)];
    std::vector<Hash128> heap;
    Hash128* entries = reinterpret_cast<Hash128*>(local);
    if (count > kLocalEntries)
    {
        heap.resize(count);
        entries = heap.data();
    }
    size_t at = 0;
    for (const auto& [name, texture] : saved.m_TexEnvs)
    {
        Hash128& entry = entries[at++];
        entry = NameHash(name);
        HashValue(entry, texture.m_Scale);
        HashValue(entry, texture.m_Offset);
    }
    for (const auto& [name, value] : saved.m_Floats)
    {
        Hash128& entry = entries[at++];
        entry = NameHash(name);
        HashValue(entry, value);
    }
    for (const auto& [name, colour] : saved.m_Colors)
    {
        Hash128& entry = entries[at++];
        entry = NameHash(name);
        HashColour(entry, colour);
    }
    // Compares both 64-bit words, so entries that tie are identical and their relative order
    // cannot affect the block's bytes.
    std::sort(entries, entries + count,
              [](const Hash128& a, const Hash128& b)
              { return a.u64[0] != b.u64[0] ? a.u64[0] < b.u64[0] : a.u64[1] < b.u64[1]; });
    Hash128 hash;
    HashGIItem(hash, entries, count * sizeof(Hash128));
    HashValue(hash, material->GetLightmapFlags());
    const EngineString& keywords = material->GetShaderKeywordsString();
    HashGIItem(hash, keywords.c_str(), keywords.size());
    return hash;
}

void ConvertEnvironmentFace(float* buffer, int resolution, float intensity, const ImageReference& image,
                            int face)
{
    // The checks below run before any write, so a rejected image leaves the face untouched.
    const TextureFormat format = image.GetFormat();
    if (buffer == nullptr || face < 0 || face > 5 || resolution <= 0 || !image.IsValid() ||
        image.GetWidth() < resolution || image.GetHeight() < resolution ||
        (format != kTexFormatARGB32 && format != kTexFormatARGBFloat))
        return;
    const bool linearSpace = GetActiveColorSpace() == 1;
    for (int y = 0; y < resolution; ++y)
    {
        const uint8_t* row = image.GetRowPtr(y);
        for (int x = 0; x < resolution; ++x)
        {
            // Face, row and column give the texel, times four floats: at resolution 8, face 1, y =
            // 2, x = 3 is (64 + 16 + 3) x 4 = 332.
            float* out = buffer + (size_t(face) * size_t(resolution) * size_t(resolution) +
                                   size_t(y) * size_t(resolution) + size_t(x)) *
                                      4;
            for (int c = 0; c < 3; ++c)
            {
                // Byte 0 of an ARGB32 texel is alpha, so red, green and blue are bytes 1 to 3. The
                // byte is taken as a gamma value, scaled to 0..1 with the intensity, then
                // linearised.
                if (format == kTexFormatARGB32)
                    out[c] = GammaToLinearSpace(intensity / 255.0f * float(row[x * 4 + 1 + c]));
                else
                {
                    float value;
                    // A float texel is 16 bytes with alpha first. The copy avoids reading a float
                    // through a byte pointer.
                    std::memcpy(&value, row + size_t(x) * 16 + size_t(1 + c) * 4, sizeof(value));
                    // In linear space the sampled value is brought to gamma first, so that the
                    // intensity acts on gamma values as it does for the 8-bit format. In gamma
                    // space the value is already there.
                    out[c] =
                        GammaToLinearSpace(intensity * (linearSpace ? LinearToGammaSpace(value) : value));
                }
            }
            out[3] = 1.0f;
        }
    }
}

bool FillGIEnvironmentFromAmbient(const RenderSettings* settings, int resolution, float* buffer)
{
    if (settings == nullptr || buffer == nullptr || resolution <= 0)
        return false;
    // Nothing has been written yet: the caller has to capture the sky instead.
    if (settings->m_AmbientMode == kAmbientSkybox && settings->GetSkyboxMaterial() != nullptr)
        return false;
    if (settings->m_AmbientMode != kAmbientTrilight)
    {
        // Already scaled and linear, so it goes straight into the buffer without
        // ConvertEnvironmentFace.
        const ColorRGBAf sky = GetGIAmbientSkyColorLinear(*settings);
        const float colour[4] = {sky.r, sky.g, sky.b, sky.a};
        for (int face = 0; face < 6; ++face)
            FillFace(buffer, resolution, face, colour);
        return true;
    }
    // Each face an 8-bit image of its colour, converted at intensity 1.
    const ColorRGBAf faces[6] = {GetGIAmbientEquatorColor(*settings), GetGIAmbientEquatorColor(*settings),
                                 GetGIAmbientSkyColor(*settings),     GetGIAmbientGroundColor(*settings),
                                 GetGIAmbientEquatorColor(*settings), GetGIAmbientEquatorColor(*settings)};
    // One image serves all six faces, as each face overwrites every pixel of it.
    std::vector<uint8_t> pixels(size_t(resolution) * size_t(resolution) * 4);
    for (int face = 0; face < 6; ++face)
    {
        const ColorRGBA32 bytes(faces[face]);
        for (size_t i = 0; i < pixels.size(); i += 4)
        {
            // Alpha goes first, the channel order ConvertEnvironmentFace reads for ARGB32.
            pixels[i] = bytes.a;
            pixels[i + 1] = bytes.r;
            pixels[i + 2] = bytes.g;
            pixels[i + 3] = bytes.b;
        }
        const ImageReference image(resolution, resolution, resolution * 4, kTexFormatARGB32, pixels.data());
        // The face colours already include the ambient intensity; passing it here again would
        // apply it twice.
        ConvertEnvironmentFace(buffer, resolution, 1.0f, image, face);
    }
    return true;
}
