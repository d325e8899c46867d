#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <map>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"

// The sort scheme of the replacement and depth passes: the entries are split
// on the calling thread into up to clamp(bit length - 5, 0, 4) ranges in
// order (ranges of 31 entries or fewer are not split), and each range is
// sorted by a job of its own. The fence stands for all of them.
template <class Entry, bool (*Less)(const Entry&, const Entry&)> class PassSortJobs
{
public:
    static constexpr int kMaxRanges = 4;

    void Schedule(JobWaitHandle& fence, dynamic_array<Entry>& entries)
    {
        m_Entries = entries.data();
        const size_t count = entries.size();
        int ranges = static_cast<int>(std::bit_width(count)) - 5;
        ranges = std::clamp(ranges, 1, kMaxRanges);
        if (count <= 31)
            ranges = 1;
        m_Bounds[0] = 0;
        for (int i = 1; i < ranges; ++i)
        {
            m_Bounds[i] = count * static_cast<size_t>(i) / static_cast<size_t>(ranges);
            // Everything before the bound sorts before everything after it.
            std::nth_element(m_Entries + m_Bounds[i - 1], m_Entries + m_Bounds[i], m_Entries + count, Less);
        }
        m_Bounds[ranges] = count;
        ScheduleJobForEach(fence, &SortRange, this, static_cast<uint32_t>(ranges), nullptr);
    }

private:
    static void SortRange(void* userData, uint32_t index)
    {
        PassSortJobs& self = *static_cast<PassSortJobs*>(userData);
        std::sort(self.m_Entries + self.m_Bounds[index], self.m_Entries + self.m_Bounds[index + 1], Less);
    }

    Entry* m_Entries = nullptr;
    size_t m_Bounds[kMaxRanges + 1] = {};
};

class BaseRenderer;
class AABB;
struct RenderNodeQueue;
struct VisibleNode;

// Fade values draw alike when of one sign (or both zero) and, negative,
// within 1e-6 of each other or, positive, in the same sixteenth.
bool LODFadesDrawAlike(float a, float b);
// The world-to-camera matrix of the camera being rendered (identity without
// one).
Matrix4x4f GetPassWorldToCamera();
// Row 2 of the matrix applied to the bounds centre: the view-space z.
float GetPassViewZ(const Matrix4x4f& worldToCamera, const AABB& bounds);
// The pass's node index of the visible node's renderer, adding its node on
// first sight (with the node's own world matrix and transform type); -1 when
// the renderer adds none.
// Hands a prepared pass to the device: an asynchronous command that runs
// execute(pass) once the sort fence is done; the pass's reference goes with
// the command. Without a device the pass is released unrun.
void SubmitPassToDevice(GfxDeviceAsyncCommand::Arg& pass, void (*execute)(void*), JobWaitHandle& sortFence);
int32_t AddPassRenderNode(RenderNodeQueue& queue, const VisibleNode& node, int32_t tagID,
                          std::map<BaseRenderer*, int32_t>& nodeMap);
