// Batch queries, the tire-friction table and vehicles: the suspension rays
// of a vehicle's wheels and the suspension forces they give.
#include "Platform/PhysicsKit/PhysicsKitInternal.h"

namespace physicskit
{
namespace
{
// The queue's indices are the indices of the caller's result block. The scene is held by reference
// and the descriptor's blocks by pointer, so the scene and both blocks have to outlive the batch's
// last execute.
struct BatchQueryImpl : BatchQuery
{
    BatchQueryImpl(const Scene& owner, const BatchQueryDesc& d) : scene(owner), desc(d) {}
    // A queued ray is a copy of the call's arguments, so the caller may change or drop them as
    // soon as raycast returns. Only userData stays a bare pointer, handed back in the ray's
    // result.
    struct QueuedRay
    {
        Vec3 origin;
        Vec3 direction;
        float distance;
        FilterData filterData;
        void* userData;
    };
    const Scene& scene;
    BatchQueryDesc desc;
    KitVector<QueuedRay> queue;
};

// The scene's pre-filter step, answered by the batch's shader.
struct ShaderFilter : QueryFilterCallback
{
    explicit ShaderFilter(BatchQueryPreFilterShader s) : shader(s) {}
    // Execute's buffer has no room for touches, so a shader's kTouch is turned into kBlock here:
    // any answer but kNone makes the shape a candidate for the closest block.
    QueryHitType preFilter(const FilterData& filterData, const Shape* shape, const RigidActor*,
                           uint32_t&) override
    {
        return shader(filterData, shape->getQueryFilterData()) == QueryHitType::kNone ? QueryHitType::kNone
                                                                                      : QueryHitType::kBlock;
    }
    // The base declares this pure, so it needs a body. Execute does not set kQueryPostfilter; the
    // answer given keeps a hit blocking.
    QueryHitType postFilter(const FilterData&, const QueryHit&) override { return QueryHitType::kBlock; }
    BatchQueryPreFilterShader shader;
};

// Both counts are fixed at creation, and the friction block is sized from them once. Code that
// changes a count afterwards would make every row after the first start at the wrong place.
struct TireFrictionTableImpl : TireFrictionTable
{
    uint32_t tireTypes = 0;
    uint32_t surfaceTypes = 0;
    // Surface-major: surface s, tire t at s x tireTypes + t.
    KitVector<float> friction;
    // An entry's index is its surface type. The list may be shorter than surfaceTypes; the types
    // past its end can be set and read but no material leads to them. The pointers are only
    // compared, and no reference is taken on the materials.
    KitVector<const Material*> materials;

    // With the list {A, B}, B gives 1, while null and an unlisted C give 0, the same type as A.
    // For a material listed twice the first index wins.
    uint32_t SurfaceTypeOf(const Material* material) const
    {
        for (uint32_t i = 0; i < materials.size(); ++i)
            if (material != nullptr && materials[i] == material)
                return i;
        return 0;
    }
};

// Until the first VehicleSuspensionRaycasts rayResults is null, which VehicleUpdates reads as all
// wheels in the air. After that it points into the batch's result block, which must stay alive and
// unchanged until the update has read it.
struct VehicleImpl : Vehicle
{
    RigidDynamic* actor = nullptr;
    KitVector<VehicleWheelDesc> wheels;
    // The wheels' ray results in the batch's block, from the last raycasts.
    const RaycastQueryResult* rayResults = nullptr;
};

// These casts are unchecked. They hold because the create functions below make each public object
// as its Impl type; a pointer from elsewhere would be misread.
BatchQueryImpl* Impl(BatchQuery* query)
{
    return static_cast<BatchQueryImpl*>(query);
}
const BatchQueryImpl* Impl(const BatchQuery* query)
{
    return static_cast<const BatchQueryImpl*>(query);
}
TireFrictionTableImpl* Impl(TireFrictionTable* table)
{
    return static_cast<TireFrictionTableImpl*>(table);
}
const TireFrictionTableImpl* Impl(const TireFrictionTable* table)
{
    return static_cast<const TireFrictionTableImpl*>(table);
}
VehicleImpl* Impl(Vehicle* vehicle)
{
    return static_cast<VehicleImpl*>(vehicle);
}
const VehicleImpl* Impl(const Vehicle* vehicle)
{
    return static_cast<const VehicleImpl*>(vehicle);
}

// The direction need not be of unit length, only nonzero, so that WheelRay can normalise it. A NaN
// in the direction, length or strength fails its comparison and refuses the wheel. A strength of 0
// is allowed: such a wheel reports contact but does not push.
bool UsableWheel(const VehicleWheelDesc& wheel)
{
    const float length2 = wheel.suspensionDirection.x * wheel.suspensionDirection.x +
                          wheel.suspensionDirection.y * wheel.suspensionDirection.y +
                          wheel.suspensionDirection.z * wheel.suspensionDirection.z;
    return length2 > 0.0f && wheel.suspensionLength > 0.0f && wheel.springStrength >= 0.0f;
}

// The wheel's ray in the world.
void WheelRay(const VehicleImpl& vehicle, const VehicleWheelDesc& wheel, btVector3& origin,
              btVector3& direction)
{
    const btTransform pose = ToBullet(vehicle.actor->getGlobalPose());
    // The origin takes the actor's rotation and translation, the direction its rotation alone. An
    // unrotated actor at (0, 2, 0) with a wheel origin (1, 0, 0) gives a ray from (1, 2, 0).
    origin = pose * ToBullet(wheel.suspensionOrigin);
    // Normalising puts the hit distance in the same unit as suspensionLength even for a direction
    // such as (0, -2, 0); the jounce is the difference of the two.
    direction = quatRotate(pose.getRotation(), ToBullet(wheel.suspensionDirection)).normalized();
}
} // namespace

// ---------------------------------------------------------------------------
// Batch queries.

BatchQuery* Scene::createBatchQuery(const BatchQueryDesc& desc)
{
    // A null hit block is accepted when maxRaycastHits is 0. The rays of such a batch still run,
    // but each result's block is null.
    if (desc.raycastResults == nullptr || desc.maxRaycasts == 0 || desc.preFilterShader == nullptr ||
        (desc.raycastHits == nullptr && desc.maxRaycastHits != 0))
    {
        ReportError(kInvalidParameter, "Scene::createBatchQuery: unusable descriptor", __FILE__, __LINE__);
        return nullptr;
    }
    return KitNew<BatchQueryImpl>("BatchQuery", *this, desc);
}

void BatchQuery::raycast(const Vec3& origin, const Vec3& unitDirection, float distance,
                         const FilterData& filterData, void* userData)
{
    BatchQueryImpl* impl = Impl(this);
    // Execute writes result i for ray i without a check of its own, so this limit is what keeps it
    // inside the result block. A refused ray is dropped and the ones queued before it stay.
    if (impl->queue.size() >= impl->desc.maxRaycasts)
    {
        ReportError(kInvalidOperation, "BatchQuery::raycast: the batch's result block is full", __FILE__,
                    __LINE__);
        return;
    }
    impl->queue.push_back(BatchQueryImpl::QueuedRay{origin, unitDirection, distance, filterData, userData});
}

uint32_t BatchQuery::getNbQueuedRaycasts() const
{
    return static_cast<uint32_t>(Impl(this)->queue.size());
}

void BatchQuery::execute()
{
    BatchQueryImpl* impl = Impl(this);
    ShaderFilter filter(impl->desc.preFilterShader);
    const QueryFilterData queryFilter(FilterData(), kQueryStatic | kQueryDynamic | kQueryPrefilter);
    // Results go by ray, hits are packed. If rays 0 and 2 hit and ray 1 misses, results 0 and 2
    // point at hits 0 and 1, and result 1 is null. The count starts at 0 on each call, so hits of
    // the previous execute are overwritten.
    uint32_t usedHits = 0;
    for (size_t i = 0; i < impl->queue.size(); ++i)
    {
        const BatchQueryImpl::QueuedRay& ray = impl->queue[i];
        RaycastQueryResult& result = impl->desc.raycastResults[i];
        // The result block is reused between executes; without this a miss would keep the pointer
        // of an earlier hit.
        result.block = nullptr;
        result.userData = ray.userData;
        // A new buffer for each ray, because a hasBlock left from the previous ray would count as
        // this ray's hit.
        RaycastBuffer buffer;
        QueryFilterData rayFilter = queryFilter;
        rayFilter.data = ray.filterData;
        impl->scene.raycast(ray.origin, ray.direction, ray.distance, buffer,
                            kHitPosition | kHitNormal | kHitDistance, rayFilter, &filter);
        // Once the hit block is full, a ray that hits is recorded like a miss, with a null block.
        if (buffer.hasBlock && usedHits < impl->desc.maxRaycastHits)
        {
            impl->desc.raycastHits[usedHits] = buffer.block;
            result.block = &impl->desc.raycastHits[usedHits++];
        }
    }
    impl->queue.clear();
}

const BatchQueryDesc& BatchQuery::getDesc() const
{
    return Impl(this)->desc;
}

void BatchQuery::release()
{
    KitDelete(Impl(this));
}

// ---------------------------------------------------------------------------
// The tire-friction table.

TireFrictionTable* CreateTireFrictionTable(uint32_t nbTireTypes, uint32_t nbSurfaceTypes,
                                           const Material* const* materials, uint32_t nbMaterials)
{
    // Type 0 is the fallback for unknown materials and tires, so both counts must be at least 1. A
    // listed material's index is used as a row without a further check, hence no more materials
    // than surface types.
    if (nbTireTypes == 0 || nbSurfaceTypes == 0 || nbMaterials > nbSurfaceTypes ||
        (materials == nullptr && nbMaterials != 0))
    {
        ReportError(kInvalidParameter, "CreateTireFrictionTable: unusable types or materials", __FILE__,
                    __LINE__);
        return nullptr;
    }
    TireFrictionTableImpl* table = KitNew<TireFrictionTableImpl>("TireFrictionTable");
    if (table == nullptr)
        return nullptr;
    table->tireTypes = nbTireTypes;
    table->surfaceTypes = nbSurfaceTypes;
    // The cast comes before the product so that it is formed in size_t and not in 32 bits.
    table->friction.assign(static_cast<size_t>(nbTireTypes) * nbSurfaceTypes, 1.0f);
    table->materials.assign(materials, materials + nbMaterials);
    return table;
}

uint32_t TireFrictionTable::getNbTireTypes() const
{
    return Impl(this)->tireTypes;
}
uint32_t TireFrictionTable::getNbSurfaceTypes() const
{
    return Impl(this)->surfaceTypes;
}
void TireFrictionTable::setTypePairFriction(uint32_t surfaceType, uint32_t tireType, float friction)
{
    TireFrictionTableImpl* impl = Impl(this);
    // Both indices are tested separately because a tire type past its count could still land
    // inside the block: with 3 tire types, surface 0 and tire 3 would give index 3, which is
    // surface 1, tire 0.
    if (surfaceType >= impl->surfaceTypes || tireType >= impl->tireTypes)
    {
        ReportError(kInvalidParameter, "TireFrictionTable::setTypePairFriction: no such type", __FILE__,
                    __LINE__);
        return;
    }
    impl->friction[surfaceType * impl->tireTypes + tireType] = friction;
}
float TireFrictionTable::getTypePairFriction(uint32_t surfaceType, uint32_t tireType) const
{
    const TireFrictionTableImpl* impl = Impl(this);
    if (surfaceType >= impl->surfaceTypes || tireType >= impl->tireTypes)
    {
        ReportError(kInvalidParameter, "TireFrictionTable::getTypePairFriction: no such type", __FILE__,
                    __LINE__);
        return 0.0f;
    }
    return impl->friction[surfaceType * impl->tireTypes + tireType];
}
void TireFrictionTable::release()
{
    KitDelete(Impl(this));
}

// ---------------------------------------------------------------------------
// Vehicles.

Vehicle* CreateVehicle(RigidDynamic& actor, const VehicleWheelDesc* wheels, uint32_t count)
{
    if (!VehicleSDKInitialised())
    {
        ReportError(kInvalidOperation, "CreateVehicle: the vehicle library is not initialised", __FILE__,
                    __LINE__);
        return nullptr;
    }
    // Having usable in the loop condition keeps a null list from being read and stops at the first
    // bad wheel.
    bool usable = wheels != nullptr && count != 0;
    for (uint32_t i = 0; usable && i < count; ++i)
        usable = UsableWheel(wheels[i]);
    if (!usable)
    {
        ReportError(kInvalidParameter, "CreateVehicle: no wheels or an unusable wheel", __FILE__, __LINE__);
        return nullptr;
    }
    VehicleImpl* vehicle = KitNew<VehicleImpl>("Vehicle");
    if (vehicle == nullptr)
        return nullptr;
    vehicle->actor = &actor;
    // The vehicle works on its own copy, so the caller's array may go, and later filter changes
    // touch only the copy.
    vehicle->wheels.assign(wheels, wheels + count);
    return vehicle;
}

RigidDynamic* Vehicle::getRigidDynamicActor() const
{
    return Impl(this)->actor;
}
uint32_t Vehicle::getNbWheels() const
{
    return static_cast<uint32_t>(Impl(this)->wheels.size());
}
FilterData Vehicle::getSceneQueryFilterData(uint32_t wheel) const
{
    const VehicleImpl* impl = Impl(this);
    // An index past the wheels quietly gives default filter data; the setter reports the same case
    // as an error.
    return wheel < impl->wheels.size() ? impl->wheels[wheel].sceneQueryFilterData : FilterData();
}
void Vehicle::setSceneQueryFilterData(uint32_t wheel, const FilterData& data)
{
    VehicleImpl* impl = Impl(this);
    if (wheel >= impl->wheels.size())
    {
        ReportError(kInvalidParameter, "Vehicle::setSceneQueryFilterData: no such wheel", __FILE__, __LINE__);
        return;
    }
    impl->wheels[wheel].sceneQueryFilterData = data;
}
void Vehicle::release()
{
    KitDelete(Impl(this));
}

void VehicleSuspensionRaycasts(BatchQuery& batchQuery, uint32_t nbVehicles, Vehicle* const* vehicles)
{
    BatchQueryImpl* batch = Impl(&batchQuery);
    // The check covers all vehicles before a ray is queued, so the call casts everything or
    // nothing. With room for 8 rays, 2 already queued and two four-wheeled vehicles, the sum is 10
    // and the call is refused; the 2 rays stay queued and the vehicles keep their former results.
    size_t wheels = batch->queue.size();
    for (uint32_t v = 0; v < nbVehicles; ++v)
        wheels += Impl(vehicles[v])->wheels.size();
    if (wheels > batch->desc.maxRaycasts)
    {
        ReportError(kInvalidParameter, "VehicleSuspensionRaycasts: more wheels than the batch holds rays",
                    __FILE__, __LINE__);
        return;
    }
    for (uint32_t v = 0; v < nbVehicles; ++v)
    {
        VehicleImpl* vehicle = Impl(vehicles[v]);
        // Must be taken before the vehicle's own rays are queued, as the queue's size is the index
        // its first wheel will get. With 2 rays queued earlier, a first four-wheeled vehicle
        // starts at result 2 and the next at result 6.
        vehicle->rayResults = batch->desc.raycastResults + batch->queue.size();
        for (const VehicleWheelDesc& wheel : vehicle->wheels)
        {
            btVector3 origin, direction;
            WheelRay(*vehicle, wheel, origin, direction);
            batchQuery.raycast(FromBullet(origin), FromBullet(direction), wheel.suspensionLength,
                               wheel.sceneQueryFilterData, vehicle);
        }
    }
    // This also runs rays the caller had queued before the call, and leaves the queue empty.
    batchQuery.execute();
}

void VehicleUpdates(float dt, const Vec3&, const TireFrictionTable& frictionTable, uint32_t nbVehicles,
                    Vehicle* const* vehicles, VehicleWheelQueryResult* results)
{
    const TireFrictionTableImpl* table = Impl(&frictionTable);
    for (uint32_t v = 0; v < nbVehicles; ++v)
    {
        VehicleImpl* vehicle = Impl(vehicles[v]);
        ActorImpl* actor = static_cast<ActorImpl*>(vehicle->actor);
        // A kinematic body is not pushed, but its wheels' results are still filled in.
        const bool pushed = (actor->rigidBodyFlags & kRigidBodyKinematic) == 0;
        for (size_t w = 0; w < vehicle->wheels.size(); ++w)
        {
            const VehicleWheelDesc& wheel = vehicle->wheels[w];
            const RaycastHit* hit = vehicle->rayResults != nullptr ? vehicle->rayResults[w].block : nullptr;
            WheelQueryResult found;
            if (hit != nullptr)
            {
                btVector3 origin, direction;
                // The ray is rebuilt from the actor's present pose, while the hit comes from the
                // last raycasts. The two agree only if the actor has not moved in between.
                WheelRay(*vehicle, wheel, origin, direction);
                found.isInAir = false;
                found.tireContactShape = hit->shape;
                found.tireContactActor = hit->actor;
                found.tireContactPoint = hit->position;
                found.tireContactNormal = hit->normal;
                // Reads through the hit's shape, so a shape hit by the last raycasts must still
                // exist when the update runs.
                const uint32_t surface = table->SurfaceTypeOf(hit->shape->getMaterial());
                // CreateVehicle does not know the table and so does not check tire types; one past
                // the table's count uses type 0 here and keeps the index below inside its row.
                const uint32_t tire = wheel.tireType < table->tireTypes ? wheel.tireType : 0;
                found.tireFriction = table->friction[surface * table->tireTypes + tire];
                // With a length of 0.5 and a hit at 0.3 the jounce is 0.2; a strength of 20000
                // then gives a force of 4000, and a dt of 0.02 an impulse of 80.
                found.suspJounce = wheel.suspensionLength - hit->distance;
                found.suspSpringForce = wheel.springStrength * found.suspJounce;
                if (pushed && found.suspSpringForce > 0.0f)
                {
                    // Bullet takes the point relative to the centre of mass, in world axes, so a
                    // push away from the centre also turns the body. The minus sign pushes back
                    // along the ray, away from the ground.
                    actor->body->applyImpulse(-direction * (found.suspSpringForce * dt),
                                              origin - actor->body->getCenterOfMassPosition());
                    // An impulse alone does not wake a sleeping body in Bullet.
                    actor->body->activate(true);
                }
            }
            // Wheels past the caller's count are pushed all the same, only not reported. Wheels in
            // the air are written too, which clears what an earlier update left there.
            if (results != nullptr && w < results[v].nbWheelQueryResults)
                results[v].wheelQueryResults[w] = found;
        }
    }
}
} // namespace physicskit
