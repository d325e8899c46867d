#pragma once

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Objects/BaseClasses/GameManager.h"

// One navigation area as stored: its display name and traversal cost.
struct NavMeshAreaData
{
    EngineString name;
    float cost = 1.0f;

    static const char* GetTypeString() { return "NavMeshAreaData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The project's table of the 32 navigation areas (game-manager slot 15).
// Agents copy its costs into their query filters when they are placed.
//
// Main thread only.
class NavMeshAreas : public GlobalGameManager
{
public:
    static constexpr int kClassID = 126;
    static constexpr int kAreaCount = 32;

    NavMeshAreas(MemoryLabel label, CreationMode mode);
    ~NavMeshAreas() override;

    void Reset() override;
    int GetClassID() const override { return kClassID; }
    // Version 2: "areas", a list of up to 32 NavMeshAreaData read back into
    // the records in order.
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    // Logs "Index out of bounds" and answers 0 for an index of 32 or more.
    float GetAreaCost(unsigned index) const;
    const NavMeshAreaData& GetArea(int index) const { return m_Areas[index]; }
    void SetArea(int index, const char* name, float cost);

    static void RegisterClass();

private:
    NavMeshAreaData m_Areas[kAreaCount];
};

// The manager in slot 15, or null before the project settings are loaded.
NavMeshAreas* GetNavMeshAreas();
