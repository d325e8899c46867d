#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"

class Transform;
struct SceneCullingParameters;

// Bits of a sphere's state byte.
constexpr uint8_t kCullingGroupVisibleBit = 0x80;
constexpr uint8_t kCullingGroupBandMask = 0x7F;

// One state change of a sphere, as the managed group receives it.
struct CullingGroupEvent
{
    int32_t index;
    uint8_t prevState;
    uint8_t thisState;
    uint8_t padding[2];
};
static_assert(sizeof(CullingGroupEvent) == 8, "culling group events are 8 bytes");

class CullingGroup;

// How the scripting side meets the native groups: handing a group's events
// to its managed object, and freeing the group's GC handles. Installed by the
// scripting bindings; without them events are dropped.
struct CullingGroupScriptingHooks
{
    void (*sendEvents)(CullingGroup& group, const CullingGroupEvent* events, size_t count) = nullptr;
    void (*freeHandle)(uint32_t handle) = nullptr;
};
CullingGroupScriptingHooks& GetCullingGroupScriptingHooks();

// A script-owned set of bounding spheres riding on a target camera's culls:
// per sphere whether the camera sees it and which distance band it lies in;
// after each cull of the target camera the changes go to the managed object.
// Main thread; the cull's range jobs write only the state bytes of their
// ranges.
class CullingGroup
{
public:
    CullingGroup();
    ~CullingGroup();
    CullingGroup(const CullingGroup&) = delete;
    CullingGroup& operator=(const CullingGroup&) = delete;

    // Joins the process-wide list.
    void AddToList();
    void RemoveFromList();
    int32_t GetListIndex() const { return m_ListIndex; }

    // The spheres (x, y, z, radius) are the caller's and must outlive their use.
    void SetSpheres(const Vector4f* spheres, int32_t count);
    void SetBoundingDistances(const float* distances, int32_t count);
    void SetTargetCamera(int32_t cameraInstanceID) { m_TargetCamera = cameraInstanceID; }
    int32_t GetTargetCamera() const { return m_TargetCamera; }
    void SetReferencePoint(const Vector3f& point) { m_ReferencePoint = point; }
    void SetReferenceTransform(PPtr<Transform> transform) { m_ReferenceTransform = transform; }
    Vector3f GetReference() const;
    void SetKeepVisibleBeyondBands(bool keep) { m_KeepVisibleBeyondBands = keep; }
    void SetManagedHandles(uint32_t managed, uint32_t second)
    {
        m_ManagedHandle = managed;
        m_SecondHandle = second;
    }
    uint32_t GetManagedHandle() const { return m_ManagedHandle; }

    const Vector4f* GetSpheres() const { return m_Spheres; }
    int32_t GetSphereCount() const { return m_SphereCount; }
    uint8_t* GetStates() { return m_States.data(); }
    const dynamic_array<uint8_t>& GetPreviousStates() const { return m_PreviousStates; }
    const dynamic_array<Vector4f>& GetBandDistances() const { return m_BandDistances; }
    bool GetKeepVisibleBeyondBands() const { return m_KeepVisibleBeyondBands; }

    // Collects and sends the changes after a cull of the target camera.
    void SendEvents();

    // The dispose binding: destroys the group now (or, while a cull is in
    // flight, as soon as it ends).
    static void Dispose(CullingGroup* group);
    // The finalizer binding: logs that the group was not disposed, then
    // disposes of it the same way.
    static void FinalizerFailure(CullingGroup* group);

private:
    uint32_t m_ManagedHandle = 0;
    int32_t m_ListIndex = -1;
    int32_t m_TargetCamera = 0;
    const Vector4f* m_Spheres = nullptr;
    int32_t m_SphereCount = 0;
    dynamic_array<uint8_t> m_States;
    dynamic_array<uint8_t> m_PreviousStates;
    Vector3f m_ReferencePoint{0.0f, 0.0f, 0.0f};
    PPtr<Transform> m_ReferenceTransform;
    dynamic_array<Vector4f> m_BandDistances;
    bool m_KeepVisibleBeyondBands = true;
    uint32_t m_SecondHandle = 0;
};

// The process-wide list of groups.
dynamic_array<CullingGroup*>& GetCullingGroups();

// One camera's culling-group step: schedules the range jobs after
// `dependency`, waits for them, then sends the target groups' events.
void CullCullingGroups(dynamic_array<CullingGroup*>& list, const SceneCullingParameters& params,
                       int32_t cameraInstanceID, const void* occlusionData, JobWaitHandle dependency);

// A camera cull in flight: group destruction requested meanwhile (a
// finalizer, a dispose from a script message) waits until the last scope
// ends, so no job of the cull can read a freed group.
class CullingGroupCullScope
{
public:
    CullingGroupCullScope();
    ~CullingGroupCullScope();
    CullingGroupCullScope(const CullingGroupCullScope&) = delete;
    CullingGroupCullScope& operator=(const CullingGroupCullScope&) = delete;
};
bool IsCullingGroupCullInFlight();
