/*
 * Stores the project's navigation areas and answers cost lookups from them. The table has a fixed
 * size in memory but is saved as a list, so Transfer copies it through a temporary list and takes
 * back as many entries as fit. GetNavMeshAreas fetches the shared instance, whose costs agents
 * read when they are placed.
 */
#include "Runtime/Physics/Navigation/NavMeshAreas.h"

#include <algorithm>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Serialize/TransferInstantiation.h"

// A name (at least its length) and the cost.
template <> struct SerializedSizeLowerBound<NavMeshAreaData>
{
    static constexpr uint64_t value = 8;
};

namespace
{
constexpr int kNavMeshAreasVersion = 2;
constexpr uint32_t kAreaListMetaFlags = kShowInInspectorFlag;

struct NavMeshAreasClassRegistration
{
    NavMeshAreasClassRegistration()
    {
        InstallPlayerClassCallbacks(NavMeshAreas::kClassID, &NavMeshAreas::RegisterClass, nullptr, nullptr,
                                    nullptr);
    }
} s_NavMeshAreasClassRegistration;
} // namespace

template <class TransferFunction> void NavMeshAreaData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    // The name varies in length, so the stream is padded to put the cost at an aligned position.
    transfer.Align();
    transfer.Transfer(cost, "cost");
}

ORVEX_INSTANTIATE_TRANSFER(NavMeshAreaData);

NavMeshAreas::NavMeshAreas(MemoryLabel label, CreationMode mode) : GlobalGameManager(label, mode) {}

NavMeshAreas::~NavMeshAreas() = default;

void NavMeshAreas::Reset()
{
    GlobalGameManager::Reset();
    for (NavMeshAreaData& area : m_Areas)
        area.cost = 1.0f;
    m_Areas[0].name = "Walkable";
    m_Areas[1].name = "Not Walkable";
    m_Areas[2].name = "Jump";
    // Has to follow the loop, which would otherwise set this cost back to 1.
    m_Areas[2].cost = 2.0f;
}

template <class TransferFunction> void NavMeshAreas::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kNavMeshAreasVersion);
    // Filled with the current records even before a read; on a write this list is what gets
    // stored.
    dynamic_array<NavMeshAreaData> areas(kMemTempAlloc);
    areas.reserve(kAreaCount);
    for (const NavMeshAreaData& area : m_Areas)
        areas.push_back(area);
    transfer.Transfer(areas, "areas", kAreaListMetaFlags);
    if constexpr (TransferFunction::kIsReading)
    {
        // Tolerates lists of another length: of 40 stored areas the first 32 are kept, and with 3
        // stored the records from index 3 on keep their present values.
        const size_t count = std::min(areas.size(), static_cast<size_t>(kAreaCount));
        for (size_t i = 0; i < count; ++i)
            m_Areas[i] = areas[i];
    }
    // Data that carries the name "Default" for the first area is renamed once loaded.
    if (m_Areas[0].name == "Default")
        m_Areas[0].name = "Walkable";
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(NavMeshAreas)

float NavMeshAreas::GetAreaCost(unsigned index) const
{
    // The unsigned index lets one test cover negatives too: -1 arrives as 4294967295 and is
    // refused.
    if (index >= static_cast<unsigned>(kAreaCount))
    {
        ErrorString("Index out of bounds");
        return 0.0f;
    }
    return m_Areas[index].cost;
}

void NavMeshAreas::SetArea(int index, const char* name, float cost)
{
    // There is no range check here, unlike in GetAreaCost; the caller must pass an index from 0 to
    // 31.
    m_Areas[index].name = name;
    m_Areas[index].cost = cost;
}

void NavMeshAreas::RegisterClass()
{
    RegisterBaseClassIfNeeded(GlobalGameManager::kClassID);
    RegisterObjectClass(kClassID, GlobalGameManager::kClassID, "NavMeshAreas", sizeof(NavMeshAreas),
                        &ProduceObjectOfClass<NavMeshAreas>, false);
}

NavMeshAreas* GetNavMeshAreas()
{
    return static_cast<NavMeshAreas*>(GetGameManagerPtrFromSlot(kNavMeshAreasSlot));
}
