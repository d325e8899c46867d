/*
 * One walk over the candidates sorts them into the main light, the pixel lights, the vertex lights
 * or the SH, and the two fades are then worked out from neighbouring scores. The candidates must
 * come in descending score, because slots are filled first come, first served and the fades
 * compare the scores on both sides. The light pointers of the result point into the set, which
 * must outlive it.
 */
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Lighting/Light/ForwardLights.h"

// The forward light-block choice rules read directly, one candidate after
// another: the reference the object light blocks are compared with, and the
// baseline of their benchmark.
struct DirectBlock
{
    const CulledLight* mainLight = nullptr;
    std::vector<const CulledLight*> pixel, vertex;
    float lastPixelFade = 1.0f;
    float lastVertexFade = 1.0f;
    SphericalHarmonicsL2 sh;
    bool objectSH = false;
};

// Returns -1 for no fade: a neighbour is missing, or the scores around the light lie 1000 or more
// apart. Scores 0.9, 0.5, 0.45 give 0.05 / 0.451, about 0.111. The 0.001 keeps equal scores from
// dividing by zero.
inline float DirectFade(const std::vector<LightImportance>& c, int i)
{
    const int count = static_cast<int>(c.size());
    if (i < 1 || i >= count - 1 || !(c[i - 1].importance - c[i + 1].importance < 1000.0f))
        return -1.0f;
    const float w =
        (c[i].importance - c[i + 1].importance) / (c[i - 1].importance - c[i + 1].importance + 0.001f);
    return w < 0.0f ? 0.0f : (w > 1.0f ? 1.0f : w);
}

inline DirectBlock BuildDirectBlock(std::vector<LightImportance> c, const CulledLightSet& set,
                                    const VisibleNode& node, const ForwardLightSettings& settings)
{
    DirectBlock out;
    std::memcpy(out.sh.sh, settings.ambientSH.sh, sizeof(out.sh.sh));
    if (node.litByOffscreenLight != 0)
        c.erase(std::remove_if(c.begin(), c.end(),
                               [&](const LightImportance& l)
                               { return !set.lights[static_cast<size_t>(l.index)].onScreen; }),
                c.end());
    const CulledLight* first = set.lights.empty() ? nullptr : &set.lights[0];
    if (set.hasMainLight && first != nullptr && !first->hasCookie &&
        (first->cullingMask == 0xFFFFFFFFu || (first->cullingMask & 1u) != 0))
        out.mainLight = first;
    const bool lightmapped = (settings.flags & kForwardLightsLightmapped) != 0;
    // With -1 even important lights are refused; with a count of 0 they still become pixel lights.
    const int allowed = (settings.flags & kForwardLightsNoPixelLights) != 0 ? -1 : settings.pixelLightCount;
    int g = -1;
    for (size_t j = 0; j < c.size(); ++j)
    {
        const CulledLight* light = &set.lights[static_cast<size_t>(c[j].index)];
        const bool realtimeOnLightmap = lightmapped && light->lightmapState == kLightmapStateRealtime;
        const bool directional = light->type == kLightDirectional;
        if (out.mainLight != nullptr)
        {
            if (light == first && !realtimeOnLightmap)
                continue;
        }
        else if (light->renderMode != 2 && directional && !light->hasCookie && !realtimeOnLightmap)
        {
            out.mainLight = light;
            continue;
        }
        const int pixelCount = static_cast<int>(out.pixel.size());
        if ((light->renderMode == 1 && allowed >= 0) || (light->renderMode == 0 && pixelCount < allowed))
        {
            out.pixel.push_back(light);
            // Only an auto light that takes the last slot can fade. The index refers to the
            // filtered list.
            if (light->renderMode != 1 && pixelCount + 1 == allowed)
                g = static_cast<int>(j);
        }
        else if (lightmapped)
            continue;
        else if (!directional && out.vertex.size() < 4)
            out.vertex.push_back(light);
        else if (light->lightData != nullptr)
        {
            AddLightToObjectSH(node, *light->lightData, out.sh, 1.0f);
            // A directional light adds the same SH wherever the object stands, so it leaves the
            // flag alone.
            out.objectSH = out.objectSH || !directional;
        }
    }
    // Counted before a pixel light is copied into the vertex list, or that light would count
    // twice.
    int k = static_cast<int>(out.pixel.size() + out.vertex.size()) - 1;
    const float w = DirectFade(c, g);
    if (w >= 0.0f)
    {
        out.lastPixelFade = w;
        const CulledLight* faded = &set.lights[static_cast<size_t>(c[static_cast<size_t>(g)].index)];
        // Directional lights take no vertex slot, so the remaining share 1 - w goes into the SH.
        if (!lightmapped && faded->type == kLightDirectional)
        {
            if (faded->lightData != nullptr)
                AddLightToObjectSH(node, *faded->lightData, out.sh, 1.0f - w);
        }
        else if (!lightmapped)
        {
            out.vertex.insert(out.vertex.begin(), out.pixel.back());
            if (out.vertex.size() > 4)
            {
                // With 2 pixel and 4 vertex lights k was 5; dropping the fifth vertex light moves
                // it to 4.
                out.vertex.resize(4);
                --k;
            }
        }
    }
    if (!out.vertex.empty())
    {
        const float v = DirectFade(c, k);
        out.lastVertexFade = v >= 0.0f ? v : 1.0f;
    }
    return out;
}
