/*
 * Defines the draw orders of the render loops as comparators that test keys from most to least
 * significant and stop at the first difference. All of them start with the sorting key and the
 * render queue; after that the opaque orders favour grouping by shared state, while the
 * transparent order puts exact distance first. The deferred and pre-pass sorts move indices and
 * the forward sorts move pass entries, so the queue itself stays in place and must not change
 * during a sort.
 */
#include "Runtime/Camera/RenderLoops/RenderObjectSorting.h"

#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"

namespace
{
// -1, 0 or 1 for a before b, equal, a after b.
template <class V>
int Order(V a, V b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int32_t InstanceID(const Object* object)
{
    // Null maps to 0, so entries without a shader or material still have a defined place.
    return object != nullptr ? object->GetInstanceID() : 0;
}

// Keys shared by the deferred and pre-pass orders up to the batching key.
int CompareQueueKeys(const RenderObjectData& a, const RenderObjectData& b, bool opaqueSort)
{
    if (int o = Order(a.sortingKey, b.sortingKey))
        return o;
    if (int o = Order(a.queueIndex, b.queueIndex))
        return o;
    // Distances are negated, so a nearer object has the smaller bucket: -25 falls in 0xC1 and -100
    // in 0xC2. Bucket 0xC1 covers magnitudes from 8 up to 32, coarse enough for the batching keys
    // below to still matter.
    if (opaqueSort)
        if (int o = Order(SortDistanceBucket(a.distance), SortDistanceBucket(b.distance)))
            return o;
    if (int o = Order(a.lightmapIndex, b.lightmapIndex))
        return o;
    // Swapped arguments put larger keys first, compared as signed values: 7 comes before 0, and
    // 0xFFFFFFFF counts as -1 and comes after both.
    return Order(static_cast<int32_t>(b.staticBatchKey), static_cast<int32_t>(a.staticBatchKey));
}
} // namespace

bool CompareDeferredObjects::operator()(int32_t ia, int32_t ib) const
{
    const RenderObjectData& a = queue[ia];
    const RenderObjectData& b = queue[ib];
    if (int o = CompareQueueKeys(a, b, opaqueSort))
        return o < 0;
    // Within one material the larger, meaning nearer, distance goes first. Equal distances return
    // false both ways, as a strict ordering requires.
    if (a.material == b.material)
        return b.distance < a.distance;
    return InstanceID(a.material) < InstanceID(b.material);
}

bool ComparePrePassObjects::operator()(int32_t ia, int32_t ib) const
{
    const RenderObjectData& a = queue[ia];
    const RenderObjectData& b = queue[ib];
    if (int o = CompareQueueKeys(a, b, opaqueSort))
        return o < 0;
    if (a.material != b.material)
        if (int o = Order(InstanceID(a.material), InstanceID(b.material)))
            return o < 0;
    // Nearest first again, now by exact distance: -25 before -100.
    if (int o = Order(b.distance, a.distance))
        return o < 0;
    return b.extraSortKey < a.extraSortKey;
}

void SortRenderObjectsParallel(const RenderObjectData* queue, int32_t* indices, size_t count, bool opaqueSort,
                               int maxJobs)
{
    // The caller fills the index array beforehand; only these indices are rearranged.
    ParallelIntroSort(indices, indices + count, ComparePrePassObjects{queue, opaqueSort}, maxJobs);
}

bool CompareForwardOpaquePasses::operator()(const ForwardPassEntry& pa, const ForwardPassEntry& pb) const
{
    const RenderObjectData& a = queue[pa.objectIndex];
    const RenderObjectData& b = queue[pb.objectIndex];
    if (int o = Order(a.sortingKey, b.sortingKey))
        return o < 0;
    if (int o = Order(a.queueIndex, b.queueIndex))
        return o < 0;
    // The swapped arguments put entries with the first-pass bit ahead, so within a queue index the
    // first pass of each object precedes all additional passes.
    if (int o = Order(pb.key & kForwardPassFirst, pa.key & kForwardPassFirst))
        return o < 0;
    if (opaqueSort)
        if (int o = Order(SortDistanceBucket(a.distance), SortDistanceBucket(b.distance)))
            return o < 0;
    if (int o = Order(a.lightmapIndex, b.lightmapIndex))
        return o < 0;
    if (int o = Order(static_cast<int32_t>(b.staticBatchKey), static_cast<int32_t>(a.staticBatchKey)))
        return o < 0;
    // Shader before material keeps entries with the same shader together even when their materials
    // differ.
    if (a.shader != b.shader)
        return InstanceID(a.shader) < InstanceID(b.shader);
    if (a.material != b.material)
        return InstanceID(a.material) < InstanceID(b.material);
    if (int o = Order(ForwardPassIndex(pa), ForwardPassIndex(pb)))
        return o < 0;
    if (int o = Order(b.distance, a.distance))
        return o < 0;
    if (int o = Order(b.extraSortKey, a.extraSortKey))
        return o < 0;
    // The last tie-break makes the result independent of how the sort happens to move equal
    // entries.
    return pa.objectIndex < pb.objectIndex;
}

bool CompareForwardTransparentPasses::operator()(const ForwardPassEntry& pa, const ForwardPassEntry& pb) const
{
    const RenderObjectData& a = queue[pa.objectIndex];
    const RenderObjectData& b = queue[pb.objectIndex];
    if (int o = Order(a.sortingKey, b.sortingKey))
        return o < 0;
    if (int o = Order(a.queueIndex, b.queueIndex))
        return o < 0;
    // Ascending order draws the farthest first, -100 before -25, as blending needs. It stands
    // above the state keys because correct layering matters more here than batching.
    if (int o = Order(a.distance, b.distance))
        return o < 0;
    // Lower extra keys go first here, the reverse of the opaque order.
    if (int o = Order(a.extraSortKey, b.extraSortKey))
        return o < 0;
    // Keeps the materials of one renderer in their slot order, since they share the same distance.
    if (int o = Order(a.materialIndex, b.materialIndex))
        return o < 0;
    if (int o = Order(pb.key & kForwardPassFirst, pa.key & kForwardPassFirst))
        return o < 0;
    if (opaqueSort)
        if (int o = Order(SortDistanceBucket(a.distance), SortDistanceBucket(b.distance)))
            return o < 0;
    if (int o = Order(a.lightmapIndex, b.lightmapIndex))
        return o < 0;
    if (int o = Order(static_cast<int32_t>(b.staticBatchKey), static_cast<int32_t>(a.staticBatchKey)))
        return o < 0;
    if (int o = Order(InstanceID(a.shader), InstanceID(b.shader)))
        return o < 0;
    if (int o = Order(InstanceID(a.material), InstanceID(b.material)))
        return o < 0;
    if (int o = Order(ForwardPassIndex(pa), ForwardPassIndex(pb)))
        return o < 0;
    return pa.objectIndex < pb.objectIndex;
}
