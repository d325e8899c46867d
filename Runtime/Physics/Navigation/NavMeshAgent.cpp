/*
 * Keeps a game object and its crowd agent in step. AddToManager registers the component and then,
 * in a playing application with the component enabled, asks the crowd for an agent and stores its
 * handle. A handle of -1 means unplaced, and the code that pushes to the crowd tests for it first.
 * Setting changes go through UpdateAgentParameters, which clamps the fields and sends the scaled
 * copy made by BuildAgentParameters. Transform changes arrive as messages and end in
 * OnTransformChanged, which moves the agent or resends its size.
 */
#include "Runtime/Physics/Navigation/NavMeshAgent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Physics/Navigation/NavMeshAreas.h"
#include "Runtime/Physics/Navigation/NavigationManager.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
constexpr float kMinimumSize = 1e-5f;
constexpr float kMaximumSpeed = 1e15f;
// Bits tested in the flags that arrive with the transform-changed message, so they must match what
// the sender of that message sets.
constexpr uint32_t kTransformPositionChanged = 0x1;
constexpr uint32_t kTransformScaleChanged = 0x8;

struct NavMeshAgentClassRegistration
{
    // Runs during static initialization, so the class callbacks are installed before main starts.
    NavMeshAgentClassRegistration()
    {
        InstallPlayerClassCallbacks(NavMeshAgent::kClassID, &NavMeshAgent::RegisterClass,
                                    &NavMeshAgent::InitializeClass, nullptr, nullptr);
    }
} s_NavMeshAgentClassRegistration;

void HandleTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    // The cast is unchecked. It holds because InitializeClass registers this handler under
    // NavMeshAgent's own class ID.
    static_cast<NavMeshAgent*>(receiver)->OnTransformChanged(static_cast<uint32_t>(data.value));
}

float PositiveOrZero(float value)
{
    // Written as a comparison so that NaN, which compares false, becomes 0; std::max(value, 0.0f)
    // would let NaN through.
    return value > 0.0f ? value : 0.0f;
}
float AtLeastMinimumSize(float value)
{
    // NaN also falls to the minimum here, for the same reason as in PositiveOrZero.
    return value > kMinimumSize ? value : kMinimumSize;
}
} // namespace

NavMeshAgent::NavMeshAgent(MemoryLabel label, CreationMode mode)
    : Behaviour(label, mode), m_CrowdHandle(-1), m_ManagerIndex(-1)
{
    // The handle and manager index are set in the initializer list because Reset leaves both
    // alone. That also means a later Reset does not make a placed agent forget its crowd agent.
    NavMeshAgent::Reset();
}

NavMeshAgent::~NavMeshAgent() = default;

void NavMeshAgent::Reset()
{
    // Only the fields change here; a placed agent's crowd copy keeps the old values until
    // UpdateAgentParameters runs.
    Behaviour::Reset();
    m_Radius = 0.5f;
    m_Height = 2.0f;
    m_BaseOffset = 0.0f;
    m_Speed = 3.5f;
    m_AngularSpeed = 120.0f;
    m_Acceleration = 8.0f;
    m_StoppingDistance = 0.0f;
    m_ObstacleAvoidanceType = 4;
    m_WalkableMask = 0xFFFFFFFFu;
    avoidancePriority = 50;
    m_AutoTraverseOffMeshLink = true;
    m_AutoBraking = true;
    m_AutoRepath = true;
    // Transfer does not store these flags, so a loaded agent starts with both bits set whatever
    // they were when it was saved.
    m_UpdateFlags = kUpdatePosition | kUpdateRotation;
}

void NavMeshAgent::AwakeAfterLoad(int awakeMode)
{
    Behaviour::AwakeAfterLoad(awakeMode);
    // Loaded values may be out of range. This call clamps them and, if the agent is already
    // placed, sends them to the crowd.
    UpdateAgentParameters();
}

void NavMeshAgent::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // BuildAgentParameters narrows 99 minus this value to eight bits, so the range 0 to 99 has to
    // hold before it runs.
    avoidancePriority = std::clamp(avoidancePriority, 0, 99);
    m_Speed = m_Speed > 0.0f ? std::min(m_Speed, kMaximumSpeed) : 0.0f;
    m_StoppingDistance = PositiveOrZero(m_StoppingDistance);
    m_Acceleration = PositiveOrZero(m_Acceleration);
    m_AngularSpeed = PositiveOrZero(m_AngularSpeed);
    m_Height = AtLeastMinimumSize(m_Height);
    m_Radius = AtLeastMinimumSize(m_Radius);
}

void NavMeshAgent::SmartReset()
{
    Behaviour::SmartReset();
    // Without a renderer these stay in use, and they equal the defaults set by Reset.
    float radius = 0.5f, height = 2.0f, baseOffset = 0.0f;
    GameObject* gameObject = GetGameObjectPtr();
    Component* renderer = gameObject ? gameObject->FindComponentDerivedFrom(Renderer::kClassID) : nullptr;
    if (renderer != nullptr)
    {
        const AABB& bounds = static_cast<Renderer*>(renderer)->GetWorldAABB();
        const Vector3f c = bounds.GetCenter();
        const Vector3f e = bounds.GetExtent();
        radius = std::max(c.x + e.x, c.z + e.z);
        height = 2.0f * (c.y + e.y);
        baseOffset = c.y + e.y;
    }
    m_Radius = radius;
    UpdateAgentParameters();
    m_Height = height;
    UpdateAgentParameters();
    // Uses the setter instead of a plain assignment so that a placed agent's transform is shifted
    // to suit the new offset.
    SetBaseOffset(baseOffset);
}

template <class TransferFunction> void NavMeshAgent::Transfer(TransferFunction& transfer)
{
    // The order of the calls below is the stored layout, so moving or inserting one changes how
    // existing data is read. Runtime state such as the crowd handle and manager index is left out.
    Behaviour::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_Acceleration, "m_Acceleration");
    transfer.Transfer(avoidancePriority, "avoidancePriority");
    transfer.Transfer(m_AngularSpeed, "m_AngularSpeed");
    transfer.Transfer(m_StoppingDistance, "m_StoppingDistance");
    transfer.Transfer(m_AutoTraverseOffMeshLink, "m_AutoTraverseOffMeshLink");
    transfer.Transfer(m_AutoBraking, "m_AutoBraking");
    transfer.Transfer(m_AutoRepath, "m_AutoRepath");
    // Pads after the run of bools so that m_Height starts at an aligned position; reading and
    // writing both pass through here and stay matched.
    transfer.Align();
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_BaseOffset, "m_BaseOffset");
    transfer.Transfer(m_WalkableMask, "m_WalkableMask");
    transfer.Transfer(m_ObstacleAvoidanceType, "m_ObstacleAvoidanceType");
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(NavMeshAgent)

CrowdAgentParams NavMeshAgent::BuildAgentParameters() const
{
    Vector3f scale(1.0f, 1.0f, 1.0f);
    if (GameObject* gameObject = GetGameObjectPtr())
        scale = gameObject->GetTransform().GetLossyScale();
    // The agent has one radius, so the larger horizontal scale wins and the sign of a mirrored
    // axis is dropped. With m_Radius 0.5 and scale (2, 1, -3) the radius is 0.5 * 3 = 1.5.
    const float horizontal = std::max(std::fabs(scale.x), std::fabs(scale.z));
    const float vertical = std::fabs(scale.y);
    CrowdAgentParams params;
    // A zero scale would collapse the agent even though CheckConsistency clamped the unscaled
    // field, so the minimum is applied again after scaling.
    params.radius = std::max(m_Radius * horizontal, kMinimumSize);
    params.height = std::max(m_Height * vertical, kMinimumSize);
    params.maxAcceleration = m_Acceleration;
    params.maxSpeed = m_Speed;
    params.stoppingDistance = m_StoppingDistance;
    params.includeFlags = m_WalkableMask;
    // The crowd's scale runs the other way: avoidancePriority 0 becomes 99, and the default 50
    // becomes 49.
    params.priority = static_cast<uint8_t>(99 - avoidancePriority);
    params.updateFlags = static_cast<uint8_t>((m_ObstacleAvoidanceType != 0 ? 0x1 : 0) |
                                              (m_AutoTraverseOffMeshLink ? 0x2 : 0) |
                                              (m_AutoBraking ? 0x4 : 0) | (m_AutoRepath ? 0x8 : 0));
    params.obstacleAvoidanceType = static_cast<uint8_t>(m_ObstacleAvoidanceType);
    return params;
}

void NavMeshAgent::UpdateAgentParameters()
{
    // Clamping comes first because BuildAgentParameters copies most fields as they are. Code that
    // writes the public fields directly should call this method afterwards; for an unplaced agent
    // it only clamps, and AddToManager sends the full set later.
    CheckConsistency();
    NavigationManager* manager = GetNavigationManager();
    if (IsPlaced() && manager != nullptr)
        manager->GetCrowd().UpdateAgentParameters(m_CrowdHandle, BuildAgentParameters());
}

void NavMeshAgent::GetFeetPosition(float* position) const
{
    // The offset is applied in local space, so it follows the object's scale and rotation.
    // Unrotated at y = 10 with y scale 2, an offset of 1 puts the feet at y = 8.
    const Vector3f feet = GetGameObject().GetTransform().TransformPoint(Vector3f(0.0f, -m_BaseOffset, 0.0f));
    position[0] = feet.x;
    position[1] = feet.y;
    position[2] = feet.z;
}

void NavMeshAgent::SetBaseOffset(float value)
{
    m_BaseOffset = value;
    NavigationManager* manager = GetNavigationManager();
    // The new offset is stored in any case; the transform is touched only when a placed agent
    // drives its position.
    if (!IsPlaced() || manager == nullptr || !(m_UpdateFlags & kUpdatePosition))
        return;
    const CrowdAgent* agent = manager->GetCrowd().GetAgent(m_CrowdHandle);
    if (agent == nullptr)
        return;
    Transform& transform = GetGameObject().GetTransform();
    // The agent stays where it is on the mesh and the object moves instead. With the agent at y =
    // 0, the transform at y = 1, unit scale and a new offset of 2, the feet compute to -1 and the
    // transform goes to 1 + 0 - (-1) = 2.
    const Vector3f feet = transform.TransformPoint(Vector3f(0.0f, -m_BaseOffset, 0.0f));
    const Vector3f target(agent->npos[0], agent->npos[1], agent->npos[2]);
    transform.SetPosition(transform.GetPosition() + target - feet);
}

float NavMeshAgent::GetRemainingDistance()
{
    NavigationManager* manager = GetNavigationManager();
    if (!IsPlaced() || manager == nullptr)
    {
        ErrorString("\"GetRemainingDistance\" can only be called on an active agent that has been placed on "
                    "a NavMesh.");
        // Infinity keeps a caller's "remaining distance below a threshold" test from taking an
        // unplaced agent as arrived.
        return std::numeric_limits<float>::infinity();
    }
    return manager->GetCrowd().GetRemainingDistance(m_CrowdHandle);
}

void NavMeshAgent::OnTransformChanged(uint32_t flags)
{
    NavigationManager* manager = GetNavigationManager();
    if (!IsPlaced() || manager == nullptr)
        return;
    // With kUpdatePosition cleared, moving the transform does not drag the agent along.
    if ((flags & kTransformPositionChanged) && (m_UpdateFlags & kUpdatePosition))
    {
        float feet[3];
        GetFeetPosition(feet);
        manager->GetCrowd().MoveAgent(m_CrowdHandle, feet);
    }
    // Radius and height are sent already scaled, so a scale change needs a fresh copy whether or
    // not positions are linked.
    if (flags & kTransformScaleChanged)
        UpdateAgentParameters();
}

void NavMeshAgent::AddToManager()
{
    NavigationManager* manager = GetNavigationManager();
    if (manager == nullptr)
        return;
    // Registration comes before the early returns below, so a component can be registered without
    // having a crowd agent. RemoveFromManager therefore tests IsPlaced separately.
    manager->RegisterAgent(*this, m_ManagerIndex);
    if (!IsApplicationPlaying() || !GetEnabled())
        return;
    if (manager->GetNavMesh() == nullptr)
    {
        WarningString("Failed to create agent because there is no valid NavMesh");
        return;
    }
    float feet[3];
    GetFeetPosition(feet);
    CrowdManager& crowd = manager->GetCrowd();
    // The fields are not clamped on this path; it relies on an earlier CheckConsistency, such as
    // the one reached from AwakeAfterLoad.
    const int handle = crowd.AddAgent(feet, BuildAgentParameters());
    if (handle == -1)
    {
        WarningStringObject("Failed to create agent because it is not close enough to the NavMesh",
                            GetInstanceID());
        return;
    }
    // Stored only after success, so IsPlaced stays false when the mesh is too far away. The cost
    // call below already needs it.
    m_CrowdHandle = handle;
    // Costs are copied into the agent once, at placement. Without an area table the agent keeps
    // whatever costs AddAgent gave it.
    if (const NavMeshAreas* areas = GetNavMeshAreas())
    {
        float costs[NavMeshAreas::kAreaCount];
        for (int i = 0; i < NavMeshAreas::kAreaCount; ++i)
            costs[i] = areas->GetAreaCost(static_cast<unsigned>(i));
        crowd.SetAgentAreaCosts(m_CrowdHandle, costs, NavMeshAreas::kAreaCount);
    }
}

void NavMeshAgent::RemoveFromManager()
{
    NavigationManager* manager = GetNavigationManager();
    if (manager == nullptr)
        return;
    // The crowd agent goes first, while the handle is still at hand; unregistering follows even
    // for a component that was never placed.
    if (IsPlaced())
        manager->GetCrowd().RemoveAgent(m_CrowdHandle);
    manager->UnregisterAgent(m_ManagerIndex);
}

void NavMeshAgent::RegisterClass()
{
    // The base class has to be known before a class that names it as parent is registered.
    RegisterBaseClassIfNeeded(Behaviour::kClassID);
    RegisterObjectClass(kClassID, Behaviour::kClassID, "NavMeshAgent", sizeof(NavMeshAgent),
                        &ProduceObjectOfClass<NavMeshAgent>, false);
}

void NavMeshAgent::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleTransformChanged, kMessageParameterInt);
}
