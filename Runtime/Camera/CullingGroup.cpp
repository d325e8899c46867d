/*
 * Tests script-owned bounding spheres against a camera's frustum and distance bands, and reports
 * the spheres whose state changed. CullCullingGroups turns the groups into records, cuts their
 * spheres into ranges spread over job blocks, waits for the jobs, then calls SendEvents on the
 * groups that target the camera. The jobs write each group's current state bytes; SendEvents
 * compares them with the previous ones on the calling thread. A scope counter spans both steps,
 * and groups disposed of meanwhile are deleted when the outermost scope ends.
 */
#include "Runtime/Camera/CullingGroup.h"

#include <algorithm>

#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/Culling/NodeCulling.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
constexpr int kSpheresPerBatch = 256;

enum CullingGroupWork
{
    kWorkVisibility = 1,
    kWorkDistanceBands = 2,
};

// Scopes nest, so this is a depth and not a flag; it is a plain int, not meant to be touched from
// the range jobs.
int s_CullScopeDepth = 0;

dynamic_array<CullingGroup*>& PendingDestruction()
{
    static dynamic_array<CullingGroup*> pending(kMemCulling);
    return pending;
}

void DestroyNowOrLater(CullingGroup* group)
{
    if (group == nullptr)
        return;
    if (s_CullScopeDepth > 0)
    {
        dynamic_array<CullingGroup*>& pending = PendingDestruction();
        // A group can be disposed of twice during one cull; queuing it once keeps the scope's end
        // from deleting it twice.
        if (std::find(pending.begin(), pending.end(), group) == pending.end())
            pending.push_back(group);
        return;
    }
    delete group;
}

// One group's share of the cull.
struct GroupRecord
{
    CullingGroup* group;
    int workType;
    Vector3f reference;
    const Vector4f* bands;
    int bandCount;
    bool invisibleBeyondBands;
};

// A run of spheres within one group. `record` indexes CullingGroupJobData::records, so a block can
// hold runs of several small groups.
struct SphereRange
{
    int record;
    int first;
    int count;
};

struct CullingGroupJobData
{
    const SceneCullingParameters* params = nullptr;
    dynamic_array<GroupRecord> records{kMemTempJobAlloc};
    dynamic_array<SphereRange> ranges{kMemTempJobAlloc};
    dynamic_array<JobBlock> blocks{kMemTempJobAlloc};
};

void ComputeBands(const GroupRecord& record, int first, int count)
{
    const Vector4f* spheres = record.group->GetSpheres();
    uint8_t* states = record.group->GetStates();
    for (int i = first; i < first + count; ++i)
    {
        const Vector4f& s = spheres[i];
        const Vector3f d(s.x - record.reference.x, s.y - record.reference.y, s.z - record.reference.z);
        // Squared distance minus squared radius, compared with squared band distances. For a
        // sphere 10 away with radius 6 this is 100 - 36 = 64; against distances 5 and 9 (25 and
        // 81) only the first is exceeded, giving band 1.
        const float v = (d.x * d.x + d.y * d.y + d.z * d.z) - s.w * s.w;
        int band = 0;
        for (int b = 0; b < record.bandCount; ++b)
            band += v > record.bands[b].x ? 1 : 0;
        // Replaces the whole byte, visible bit included, so the frustum test has to come later.
        // The cap at 127 keeps a large band number out of the visible bit.
        states[i] = static_cast<uint8_t>(std::min(band, static_cast<int>(kCullingGroupBandMask)));
    }
}

void CullRange(const CullingGroupJobData& data, const SphereRange& range)
{
    const GroupRecord& record = data.records[static_cast<size_t>(range.record)];
    uint8_t* states = record.group->GetStates();
    const int end = range.first + range.count;
    if (record.workType == 0)
    {
        // Neither visibility nor bands apply: the group targets another camera and has no
        // distances. Only the visible bit is dropped; the band bits stay.
        for (int i = range.first; i < end; ++i)
            states[i] &= static_cast<uint8_t>(~kCullingGroupVisibleBit);
        return;
    }
    if (record.workType & kWorkDistanceBands)
        ComputeBands(record, range.first, range.count);
    if (record.workType & kWorkVisibility)
        CullSpheresByFrustum(*data.params, reinterpret_cast<const float*>(record.group->GetSpheres()),
                             range.first, end, states, kCullingGroupVisibleBit, true);
    // Runs last because it takes back visibility the frustum test may have granted. With two
    // distances the bands are 0, 1 and 2, and band 2, equal to bandCount, lies beyond the last
    // distance.
    if ((record.workType & kWorkDistanceBands) && record.invisibleBeyondBands)
        for (int i = range.first; i < end; ++i)
            if ((states[i] & kCullingGroupBandMask) >= record.bandCount)
                states[i] &= static_cast<uint8_t>(~kCullingGroupVisibleBit);
}

void CullingGroupJob(void* userData, unsigned blockIndex)
{
    const CullingGroupJobData& data = *static_cast<const CullingGroupJobData*>(userData);
    const JobBlock& block = data.blocks[blockIndex];
    for (int r = block.firstRange; r < block.firstRange + block.rangeCount; ++r)
        CullRange(data, data.ranges[static_cast<size_t>(r)]);
}
} // namespace

CullingGroupScriptingHooks& GetCullingGroupScriptingHooks()
{
    static CullingGroupScriptingHooks hooks;
    return hooks;
}

dynamic_array<CullingGroup*>& GetCullingGroups()
{
    static dynamic_array<CullingGroup*> groups(kMemCulling);
    return groups;
}

// CullingGroup

CullingGroup::CullingGroup()
    : m_States(kMemCulling), m_PreviousStates(kMemCulling), m_BandDistances(kMemCulling)
{
}

CullingGroup::~CullingGroup()
{
    if (m_ListIndex != -1)
        RemoveFromList();
    CullingGroupScriptingHooks& hooks = GetCullingGroupScriptingHooks();
    // The second reference first, then the group's own managed object.
    if (hooks.freeHandle != nullptr)
    {
        if (m_SecondHandle != 0)
            hooks.freeHandle(m_SecondHandle);
        if (m_ManagedHandle != 0)
            hooks.freeHandle(m_ManagedHandle);
    }
}

void CullingGroup::AddToList()
{
    if (m_ListIndex != -1)
        return;
    dynamic_array<CullingGroup*>& list = GetCullingGroups();
    // The index is the size before the push, which is the slot the group is about to occupy.
    m_ListIndex = static_cast<int32_t>(list.size());
    list.push_back(this);
}

void CullingGroup::RemoveFromList()
{
    if (m_ListIndex == -1)
        return;
    dynamic_array<CullingGroup*>& list = GetCullingGroups();
    // Fills the gap with the last entry, so removal takes constant time but does not keep order:
    // removing A from A, B, C leaves C, B. When the group is itself last, it is rewritten in
    // place, which is why its own index is reset only after the pop.
    CullingGroup* last = list.back();
    list[static_cast<size_t>(m_ListIndex)] = last;
    last->m_ListIndex = m_ListIndex;
    list.pop_back();
    m_ListIndex = -1;
}

void CullingGroup::SetSpheres(const Vector4f* spheres, int32_t count)
{
    m_Spheres = spheres;
    // A null array or a negative count leaves the group with no spheres. The array is not copied,
    // only its pointer is kept.
    m_SphereCount = spheres != nullptr ? std::max(count, 0) : 0;
    m_States.resize_fill(static_cast<size_t>(m_SphereCount), 0);
    m_PreviousStates.resize_fill(static_cast<size_t>(m_SphereCount), 0);
}

void CullingGroup::SetBoundingDistances(const float* distances, int32_t count)
{
    // Stored squared: the cull compares squared distances.
    m_BandDistances.clear();
    // A count of zero leaves no distances, which turns the band work off for this group.
    for (int32_t i = 0; i < count; ++i)
    {
        const float squared = distances[i] * distances[i];
        m_BandDistances.push_back(Vector4f(squared, squared, squared, squared));
    }
}

Vector3f CullingGroup::GetReference() const
{
    // A transform that resolves takes precedence; the fixed point is used otherwise.
    if (Transform* transform = m_ReferenceTransform)
        return transform->GetPosition();
    return m_ReferencePoint;
}

void CullingGroup::SendEvents()
{
    CullingGroupScriptingHooks& hooks = GetCullingGroupScriptingHooks();
    dynamic_array<CullingGroupEvent> events(kMemTempAlloc);
    // The first pass sends changes of spheres that are now visible, the second the remaining ones.
    // A change from 0x00 to 0x81 goes out in pass 0, one from 0x81 to 0x01 in pass 1.
    for (int pass = 0; pass < 2; ++pass)
    {
        events.clear();
        for (int32_t i = 0; i < m_SphereCount; ++i)
        {
            const uint8_t state = m_States[static_cast<size_t>(i)];
            const uint8_t previous = m_PreviousStates[static_cast<size_t>(i)];
            if (state == previous || (pass == 0 && (state & kCullingGroupVisibleBit) == 0))
                continue;
            events.push_back(CullingGroupEvent{i, previous, state, {0, 0}});
            // Recording the state here keeps the second pass from sending the same change again.
            // It also happens when no hook is installed, so dropped events are not sent later.
            m_PreviousStates[static_cast<size_t>(i)] = state;
        }
        if (hooks.sendEvents != nullptr)
            hooks.sendEvents(*this, events.data(), events.size());
    }
}

void CullingGroup::Dispose(CullingGroup* group)
{
    DestroyNowOrLater(group);
}

void CullingGroup::FinalizerFailure(CullingGroup* group)
{
    ErrorString(
        "Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will "
        "likely result in a crash.");
    DestroyNowOrLater(group);
}

// The cull

CullingGroupCullScope::CullingGroupCullScope()
{
    ++s_CullScopeDepth;
}

CullingGroupCullScope::~CullingGroupCullScope()
{
    if (--s_CullScopeDepth > 0)
        return;
    // Swapping first leaves the shared list empty and lets the loop walk an array that nothing
    // else can reach.
    dynamic_array<CullingGroup*> pending(kMemCulling);
    pending.swap(PendingDestruction());
    for (CullingGroup* group : pending)
        delete group;
}

bool IsCullingGroupCullInFlight()
{
    return s_CullScopeDepth > 0;
}

void CullCullingGroups(dynamic_array<CullingGroup*>& list, const SceneCullingParameters& params,
                       int32_t cameraInstanceID, const void* /*occlusionData*/, JobWaitHandle dependency)
{
    if (list.empty())
        return;
    // Declared before the jobs are scheduled and alive until the function returns, so it covers
    // both the jobs and the event callbacks.
    CullingGroupCullScope scope;
    CullingGroupJobData* data = new CullingGroupJobData();
    data->params = &params;
    int sum = 0;
    for (CullingGroup* group : list)
    {
        GroupRecord record{};
        record.group = group;
        record.workType = kWorkVisibility;
        if (!group->GetBandDistances().empty())
        {
            record.workType |= kWorkDistanceBands;
            record.reference = group->GetReference();
            // Borrowed from the group, not copied: the distances must not change before the fence
            // is synced.
            record.bands = group->GetBandDistances().data();
            record.bandCount = static_cast<int>(group->GetBandDistances().size());
            record.invisibleBeyondBands = !group->GetKeepVisibleBeyondBands();
        }
        // Visibility is judged only by the target camera. Groups of other cameras still get their
        // bands computed here, but send no events.
        if (group->GetTargetCamera() != cameraInstanceID)
            record.workType &= ~kWorkVisibility;
        data->records.push_back(record);
        sum += group->GetSphereCount();
    }
    if (sum > 0)
    {
        const int jobCount = std::max(CalculateJobCount(sum, kSpheresPerBatch), 1);
        // Spheres per block, rounded up: 1001 spheres over 4 jobs give 251, so that the blocks
        // have room for the remainder.
        JobBlockState state((sum + jobCount - 1) / jobCount);
        dynamic_array<BlockRange> blockRanges(kMemTempJobAlloc);
        dynamic_array<int> owners(kMemTempJobAlloc);
        for (size_t g = 0; g < data->records.size(); ++g)
        {
            const JobRangeSpan span =
                AddRangesToJobBlocks(state, data->records[g].group->GetSphereCount(), blockRanges, owners);
            // Ranges are appended in the order of blockRanges, because the job uses a block's
            // firstRange as an index into data->ranges.
            for (int r = span.firstRange; r < span.firstRange + span.rangeCount; ++r)
                data->ranges.push_back(SphereRange{
                    static_cast<int>(g), static_cast<int>(blockRanges[static_cast<size_t>(r)].startIndex),
                    static_cast<int>(blockRanges[static_cast<size_t>(r)].rangeSize)});
        }
        data->blocks.assign(state.blocks.begin(), state.blocks.end());
        JobWaitHandle fence;
        ScheduleJobForEachDepends(fence, &CullingGroupJob, data, static_cast<uint32_t>(data->blocks.size()),
                                  dependency, nullptr);
        // The jobs read `data` and write the groups' state bytes, so they must finish before the
        // delete below and before events are collected.
        SyncFence(fence);
    }
    delete data;
    if (sum == 0)
        return;
    // Sending may run scripts that add or dispose of groups: walk a copy;
    // disposals wait for the end of this scope.
    dynamic_array<CullingGroup*> targets(kMemTempAlloc);
    for (CullingGroup* group : list)
        if (group->GetTargetCamera() == cameraInstanceID)
            targets.push_back(group);
    for (CullingGroup* group : targets)
        group->SendEvents();
}
