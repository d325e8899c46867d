#pragma once

#include <cstdint>

#include "Runtime/Objects/BaseClasses/Behaviour.h"
#include "Runtime/Physics/Navigation/CrowdManager.h"

// Puts its game object on the navigation mesh as a crowd agent while it is
// enabled and active: registers with the navigation manager, places a crowd
// agent at the nearest point of the mesh and keeps its parameters and
// position in step with the transform.
//
// Main thread only.
class NavMeshAgent : public Behaviour
{
public:
    static constexpr int kClassID = 195;
    static constexpr uint8_t kUpdatePosition = 0x1;
    static constexpr uint8_t kUpdateRotation = 0x2;

    NavMeshAgent(MemoryLabel label, CreationMode mode);
    ~NavMeshAgent() override;

    void AwakeAfterLoad(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SmartReset() override;
    int GetClassID() const override { return kClassID; }
    // Version 1, after Behaviour's fields.
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    void UpdateAgentParameters();
    void SetBaseOffset(float value);
    // +infinity (and an error) before the agent is placed.
    float GetRemainingDistance();
    CrowdAgentParams BuildAgentParameters() const;
    void OnTransformChanged(uint32_t flags);

    bool IsPlaced() const { return m_CrowdHandle != -1; }
    int GetCrowdHandle() const { return m_CrowdHandle; }
    int GetManagerIndex() const { return m_ManagerIndex; }
    void SetManagerIndex(int index) { m_ManagerIndex = index; }
    uint8_t GetUpdateFlags() const { return m_UpdateFlags; }
    void SetUpdateFlags(uint8_t flags) { m_UpdateFlags = flags; }

    float m_Radius;
    float m_Height;
    float m_BaseOffset;
    float m_Speed;
    float m_AngularSpeed;
    float m_Acceleration;
    float m_StoppingDistance;
    int32_t m_ObstacleAvoidanceType;
    uint32_t m_WalkableMask;
    int32_t avoidancePriority;
    bool m_AutoTraverseOffMeshLink;
    bool m_AutoBraking;
    bool m_AutoRepath;

    static void RegisterClass();
    static void InitializeClass();

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    // The transform's local point (0, -m_BaseOffset, 0) in world space.
    void GetFeetPosition(float* position) const;

    int32_t m_CrowdHandle;
    int32_t m_ManagerIndex;
    uint8_t m_UpdateFlags;
};
