#pragma once

// Test helper: an occlusion service that hides every node whose index is
// odd, counts what it is asked and can be told to fail a share.

#include <atomic>
#include <mutex>
#include <vector>

#include "Runtime/Camera/Culling/NodeCulling.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Camera/Culling/OcclusionCullingInterface.h"

class FakeOcclusion : public IOcclusionCulling
{
public:
    void* CreateContext(const SceneCullingParameters&) override
    {
        ++contexts;
        return this;
    }
    void DestroyContext(void*) override { --contexts; }
    void* CreateQuery(void*) override
    {
        ++queries;
        ++createdQueries;
        return new int(0);
    }
    void DestroyQuery(void* query) override
    {
        --queries;
        delete static_cast<int*>(query);
    }
    bool RunQueryShare(void* query, int share, int) override
    {
        *static_cast<int*>(query) = 1 << share;
        shares.fetch_add(1);
        return share != failingShare;
    }
    void MergeQuery(void* into, const void* from) override
    {
        *static_cast<int*>(into) |= *static_cast<const int*>(from);
    }
    void CullNodes(void*, const AABB*, IndexList& list) override
    {
        cullNodesCalls.fetch_add(1);
        int32_t kept = 0;
        for (int32_t i = 0; i < list.size; ++i)
            if (list.indices[i] % 2 == 0)
                list.indices[kept++] = list.indices[i];
        list.size = kept;
    }
    void FilterVisible(const void* query, const SceneNode*, int32_t count, IndexList& out) override
    {
        mergedMask = *static_cast<const int*>(query);
        for (int32_t i = 0; i < count; i += 3)
            out.indices[out.size++] = i;
    }
    // A shadowed light's query remembers its occluders; its culling then
    // keeps the casters of even index, as CullNodes does.
    void SetShadowOccluders(void* query, const MinMaxAABB* occluders, size_t count,
                            const Vector3f& lightDirection) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        *static_cast<int*>(query) = 1;
        feeds.push_back({occluders != nullptr ? occluders[0] : MinMaxAABB(), count, lightDirection});
    }
    void CullShadowCasters(const void* query, const AABB* bounds, IndexList& list) override
    {
        // Only after its occluders came.
        if (*static_cast<const int*>(query) != 1)
            return;
        shadowBlocks.fetch_add(1);
        CullNodes(nullptr, bounds, list);
    }

    // Queries are made and destroyed by the lights' jobs, on any worker.
    std::atomic<int> contexts{0};
    std::atomic<int> queries{0};
    std::atomic<int> createdQueries{0};
    std::atomic<int> shares{0};
    int failingShare = -1;
    int mergedMask = 0;
    struct Feed
    {
        MinMaxAABB first;
        size_t count;
        Vector3f lightDirection;
    };
    std::mutex mutex;
    std::vector<Feed> feeds;
    std::atomic<int> shadowBlocks{0};
    std::atomic<int> cullNodesCalls{0};
};
