#pragma once

#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Vector3f.h"

class Collider;

// Support for character controllers. A controller component is a collider
// whose kit controller carries the component as its user data. The
// component kind itself is not part of this build; these pieces bind when
// one is provided.

// What a controller's move touched: the collider hit (another controller's
// component for a controller hit), the point, the surface normal, the move's
// direction and length.
struct ControllerHitRecord
{
    Collider* collider;
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength;
};
static_assert(sizeof(ControllerHitRecord) == 48, "the hit record is 48 bytes");

// Two controllers block each other when the layer matrix lets their layers
// meet, unless the layer bytes or the ignore sets named by their actors'
// first shapes' query filter words say otherwise.
class ControllerFilterCallback : public physicskit::ControllerFilterCallback
{
public:
    bool filter(const physicskit::Controller& a, const physicskit::Controller& b) override;
};

// Keeps a record of each shape and controller hit of a move whose
// controller's game object handles "OnControllerColliderHit"; obstacle hits
// are not recorded.
class ControllerHitReport : public physicskit::UserControllerHitReport
{
public:
    ControllerHitReport();
    void onShapeHit(const physicskit::ControllerShapeHit& hit) override;
    void onControllerHit(const physicskit::ControllersHit& hit) override;
    void onObstacleHit(const physicskit::ControllerObstacleHit& hit) override;

    const dynamic_array<ControllerHitRecord>& GetHits() const { return m_Hits; }
    // Forgets the records and frees their memory.
    void ClearHits();

private:
    void Record(const physicskit::ControllerHit& hit, Collider* collider);
    dynamic_array<ControllerHitRecord> m_Hits;
};

// The process-wide callback and report, made on first use.
ControllerFilterCallback& GetControllerFilterCallback();
ControllerHitReport& GetControllerHitReport();

// The controller manager of the physics scene: made by the physics start-up,
// made again for a rebuilt scene and released at clean-up (with the hit
// records). Null while there is none.
void CreateControllerManager(physicskit::Scene& scene);
void ReleaseControllerManager();
// Releases the manager and makes one for the scene, only when one exists.
void RecreateControllerManager(physicskit::Scene* scene);
physicskit::CharacterControllerManager* GetControllerManager();
