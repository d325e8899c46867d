/*
 * Picks up to two cube reflection probes for a renderer's world bounds and writes them, with a
 * blend weight, into a RendererReflectionProbes record. GetRendererReflectionProbes first lets
 * FindAnchorProbe turn an anchor into either one forced probe or shifted bounds.
 * SelectReflectionProbes then scans the manager's bounds and data arrays, ranking the overlaps
 * with CompareProbeCandidates, and ComputeProbeBlendWeight turns the two overlaps into the first
 * probe's share. The two arrays are read with the same index, so they must stay parallel.
 */
#include "Runtime/Lighting/Light/ReflectionProbeSelection.h"

#include <algorithm>

#include "Runtime/Lighting/Light/ReflectionProbeManager.h"
#include "Runtime/Objects/BaseClasses/Component.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
float BoxVolume(const AABB& box)
{
    // GetExtent gives half sizes, so the 8 restores the full edges: extents (1, 2, 3) make a 2 x 4
    // x 6 box of volume 48.
    const Vector3f& e = box.GetExtent();
    return 8.0f * e.x * e.y * e.z;
}

// Every face of inner lies within or on the faces of outer.
bool BoxInsideBox(const AABB& inner, const AABB& outer)
{
    const Vector3f innerMin = inner.GetMin(), innerMax = inner.GetMax();
    const Vector3f outerMin = outer.GetMin(), outerMax = outer.GetMax();
    for (int axis = 0; axis < 3; ++axis)
        if (innerMin[axis] < outerMin[axis] || innerMax[axis] > outerMax[axis])
            return false;
    return true;
}

ReflectionProbeSample SampleOf(const AABB& bounds, const CubeProbeData& data)
{
    ReflectionProbeSample sample;
    sample.boxCenter = bounds.GetCenter();
    sample.boxExtents = bounds.GetExtent();
    sample.textureID = data.textureID;
    sample.hdrDecode = data.hdrDecode;
    sample.position = data.position;
    sample.boxProjection = data.boxProjection;
    return sample;
}

// The sample's box grown to the smallest box that also holds the bounds.
void EncloseBounds(ReflectionProbeSample& sample, const AABB& bounds)
{
    // Growing needs the min and max form. On one axis a probe box from -5 to 5 and a renderer from
    // 4 to 7 give -5 to 7, hence centre 1 and extent 6.
    MinMaxAABB box(sample.boxCenter - sample.boxExtents, sample.boxCenter + sample.boxExtents);
    box.Encapsulate(bounds.GetMin());
    box.Encapsulate(bounds.GetMax());
    const AABB grown(box);
    sample.boxCenter = grown.GetCenter();
    sample.boxExtents = grown.GetExtent();
}
} // namespace

float ProbeIntersectionVolume(const AABB& a, const AABB& b)
{
    const Vector3f aMin = a.GetMin(), aMax = a.GetMax();
    const Vector3f bMin = b.GetMin(), bMax = b.GetMax();
    float volume = 1.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float size = std::min(aMax[axis], bMax[axis]) - std::max(aMin[axis], bMin[axis]);
        // Boxes that only touch (size 0) do not overlap, and the negated test also rejects NaN.
        // Spans 0 to 2 and 1 to 4 share a size of 1.
        if (!(size > 0.0f))
            return -1.0f;
        volume *= size;
    }
    // The floor keeps a tiny overlap above zero, because ComputeProbeBlendWeight takes a second
    // weight of 0 to mean that there is no second probe.
    return std::max(volume, 1e-5f);
}

float ComputeProbeBlendWeight(int32_t importance1, const AABB& box1, int32_t importance2, const AABB& box2,
                              const AABB& rendererBounds, int32_t usage, float weight1, float weight2)
{
    const float volume = std::max(1e-5f, BoxVolume(rendererBounds));
    if (weight2 > 0.0f)
    {
        // The more important probe gets the part of the renderer it covers: an overlap of 6 in a
        // renderer of volume 8 gives it 0.75, whatever the other overlap is.
        if (importance1 > importance2)
            return weight1 / volume;
        if (importance2 > importance1)
            return 1.0f - weight2 / volume;
        // At equal importance a nested box wins over the box around it, again by the part of the
        // renderer it covers. Identical boxes pass this first test, so probe 1 then counts as the
        // inner one.
        if (BoxInsideBox(box1, box2))
            return weight1 / volume;
        if (BoxInsideBox(box2, box1))
            return 1.0f - weight2 / volume;
        // Boxes that merely cross share by overlap: weights 3 and 1 give the first probe 0.75.
        return weight1 / (weight1 + weight2);
    }
    // With a single probe, the part of the renderer outside its box is left to the second sample,
    // which SelectReflectionProbes fills from the default data.
    if (usage == kReflectionProbesBlendProbesAndSkybox)
        return std::clamp(weight1 / volume, 0.0f, 1.0f);
    return 1.0f;
}

bool CompareProbeCandidates(const Vector3f& rendererCenter, const AABB* cubeBounds, const ProbeCandidate& a,
                            const ProbeCandidate& b)
{
    if (a.importance != b.importance)
        return a.importance > b.importance;
    const float difference = a.weight - b.weight;
    // Weights closer than about 0.0032 count as equal: 1.000 and 1.002 differ by 0.002, whose
    // square 0.000004 is below the limit, so the distance decides.
    if (difference * difference > 1e-5f)
        return a.weight > b.weight;
    return SqrMagnitude(cubeBounds[a.index].GetCenter() - rendererCenter) <
           SqrMagnitude(cubeBounds[b.index].GetCenter() - rendererCenter);
}

void SelectReflectionProbes(const ReflectionProbeManager& manager, const AABB& bounds, int64_t forcedIndex,
                            int32_t forcedImportance, int32_t usage, RendererReflectionProbes& out)
{
    const dynamic_array<AABB>& cubeBounds = manager.GetCubeBounds();
    const dynamic_array<CubeProbeData>& cubeData = manager.GetCubeData();
    const int64_t cubeCount = static_cast<int64_t>(cubeBounds.size());
    // 1. No cube probes.
    if (cubeCount == 0)
    {
        out = manager.GetDefaultProbeData();
        return;
    }

    // 2. The candidates. Only the first two of the order are used, so the
    // two best are kept as the probes are visited.
    ProbeCandidate best[2] = {};
    int count = 0;
    const Vector3f center = bounds.GetCenter();
    // A forced probe is taken even when its box misses the bounds; an index past the end falls
    // back to the search.
    if (forcedIndex >= 0 && forcedIndex < cubeCount)
    {
        best[0] = ProbeCandidate{forcedIndex, 1.0f, forcedImportance};
        count = 1;
        usage = kReflectionProbesSimple;
    }
    else
    {
        for (int64_t i = 0; i < cubeCount; ++i)
        {
            const float weight = ProbeIntersectionVolume(cubeBounds[i], bounds);
            if (weight < 0.0f)
                continue;
            const ProbeCandidate candidate{i, weight, cubeData[i].importance};
            if (count == 0 || CompareProbeCandidates(center, cubeBounds.data(), candidate, best[0]))
            {
                // The former best must move down before it is overwritten. On a full tie the
                // comparison is false, so the probe with the lower index stays ahead.
                best[1] = best[0];
                best[0] = candidate;
                count = std::min(count + 1, 2);
            }
            else if (count == 1 || CompareProbeCandidates(center, cubeBounds.data(), candidate, best[1]))
            {
                best[1] = candidate;
                count = 2;
            }
        }
        if (count == 0)
        {
            out = manager.GetDefaultProbeData();
            return;
        }
    }

    // 3. The samples.
    const RendererReflectionProbes& fallback = manager.GetDefaultProbeData();
    // With one candidate the second slot takes the default record's second sample, and best[1] is
    // not read.
    for (int i = 0; i < 2; ++i)
        out.samples[i] =
            i < count ? SampleOf(cubeBounds[best[i].index], cubeData[best[i].index]) : fallback.samples[i];

    // 4. The blend weight.
    if (usage == kReflectionProbesSimple)
    {
        out.blendWeight = 1.0f;
    }
    else
    {
        const AABB& box1 = cubeBounds[best[0].index];
        // Only gives box2 something to refer to: a second weight of 0 keeps
        // ComputeProbeBlendWeight from looking at it.
        const AABB noBox(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        const AABB& box2 = count > 1 ? cubeBounds[best[1].index] : noBox;
        out.blendWeight =
            ComputeProbeBlendWeight(best[0].importance, box1, count > 1 ? best[1].importance : -1, box2,
                                    bounds, usage, best[0].weight, count > 1 ? best[1].weight : 0.0f);
    }

    // 5. Box projection sees the whole renderer.
    for (int i = 0; i < count; ++i)
        if (out.samples[i].boxProjection != 0.0f)
            EncloseBounds(out.samples[i], bounds);
}

const ReflectionProbeComponent* FindAnchorProbe(const ReflectionProbeManager& manager,
                                                const Transform* anchor, AABB& bounds)
{
    if (anchor == nullptr)
        return nullptr;
    // A probe found here leaves the bounds as they are, and the first match in the manager's list
    // wins. An index of -1 marks a probe without a place in the cube arrays, which could not be
    // forced.
    const GameObject* gameObject = anchor->GetGameObjectPtr();
    if (gameObject != nullptr)
        for (const ReflectionProbeComponent* probe : manager.GetProbes())
            if (probe->type == ReflectionProbeComponent::kTypeCube && probe->index != -1 &&
                probe->transform != nullptr && probe->transform->GetGameObjectPtr() == gameObject)
                return probe;
    // No terrain module is registered in this engine: the anchor's position
    // rule applies.
    bounds = AABB(anchor->GetPosition(), bounds.GetExtent());
    return nullptr;
}

void GetRendererReflectionProbes(const ReflectionProbeManager& manager, const AABB& rendererBounds,
                                 const Transform* anchor, int32_t usage, RendererReflectionProbes& out)
{
    // A copy, since FindAnchorProbe may move it to the anchor. It must run before the selection,
    // which measures overlap, distance and box projection against the moved box.
    AABB bounds = rendererBounds;
    const ReflectionProbeComponent* probe = FindAnchorProbe(manager, anchor, bounds);
    if (probe != nullptr)
        SelectReflectionProbes(manager, bounds, probe->index, probe->importance, usage, out);
    else
        SelectReflectionProbes(manager, bounds, -1, 1, usage, out);
}
