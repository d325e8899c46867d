// The physics manager's vehicle support: the kit vehicles with their wheel
// results, the wheel filter refreshes, the wheel-raycast block with its batch
// query and the tire-friction table, and the vehicle stage of a fixed step.
#include <algorithm>
#include <new>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Physics/Colliders/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"

namespace
{
// This is a starting capacity, not a limit: the lists grow past it through push_back, and
// QueueVehicleFilterRefresh widens the bit set.
constexpr uint32_t kReservedVehicles = 256;
// The number of wheel rays the block holds at creation. FitWheelRaycastBlock replaces it once the
// wheels outnumber its entries.
constexpr uint32_t kWheelRaycastBlock = 128;
// Room for a few more wheels when the block grows.
constexpr uint32_t kWheelRaycastSlack = 32;
// Shapes fetched per getShapes call, so a stack array is enough however many shapes an actor has.
constexpr uint32_t kShapeBatch = 8;
// Sits in the lower half of filter word 2, which WithVehicleIndex keeps, so stamping a vehicle
// index does not disturb it.
constexpr uint32_t kCollisionsOff = 1u << 4;

// Process-wide, with the scene.
struct VehicleSupport
{
    // A vehicle's position here is the index its body stores and its filters carry.
    // wheelQueryResults runs parallel to it, so adding, removing and clearing must change both
    // together.
    dynamic_array<physicskit::Vehicle*> vehicles = dynamic_array<physicskit::Vehicle*>(kMemPhysics);
    // One per vehicle, each over a block of one result per wheel.
    dynamic_array<physicskit::VehicleWheelQueryResult> wheelQueryResults =
        dynamic_array<physicskit::VehicleWheelQueryResult>(kMemPhysics);
    // Vehicle indices whose filters need a refresh; a bit per index keeps each queued once.
    dynamic_array<int32_t> refreshQueue = dynamic_array<int32_t>(kMemPhysics);
    // A bit is set while its index waits in refreshQueue. Index 37 is bit 5 of word 1.
    dynamic_array<uint32_t> refreshQueued = dynamic_array<uint32_t>(kMemPhysics);
    // The sum of the wheels of the listed vehicles, compared with the raycast block before each
    // step.
    uint32_t wheelCount = 0;
    // The batch query is created over the raw storage of this array and raycastHits. Resizing
    // either one therefore calls for a new batch query.
    dynamic_array<physicskit::RaycastQueryResult> raycastResults =
        dynamic_array<physicskit::RaycastQueryResult>(kMemPhysics);
    dynamic_array<physicskit::RaycastHit> raycastHits = dynamic_array<physicskit::RaycastHit>(kMemPhysics);
    physicskit::BatchQuery* batchQuery = nullptr;
    // Null outside the span between CreateVehicleSupport and ReleaseVehicleSupport. While it is
    // null, AddVehicle fails and nothing is queued for refresh.
    physicskit::Scene* scene = nullptr;
    physicskit::TireFrictionTable* frictionTable = nullptr;
};
VehicleSupport& Vehicles()
{
    static VehicleSupport s_Vehicles;
    return s_Vehicles;
}

template <class T> void FreeArray(dynamic_array<T>& array)
{
    // The swap hands the storage to an empty temporary, which frees it at the end of the
    // statement.
    dynamic_array<T>(kMemPhysics).swap(array);
}

void ResizeBitSet(dynamic_array<uint32_t>& bits, uint32_t count)
{
    // Rounds up to whole words: 256 bits take 8 words, 257 take 9.
    bits.resize_fill((count + 31) / 32, 0u);
}

// The wheel-raycast block of `count` results and hits, and the batch query over it.
void AllocateWheelRaycastBlock(VehicleSupport& support, uint32_t count)
{
    // Results and hits get the same count, one blocking hit for each ray.
    support.raycastResults.resize_initialized(count);
    support.raycastHits.resize_initialized(count);
}
void CreateBatchQuery(VehicleSupport& support)
{
    // The descriptor takes the current data pointers and sizes, so the block must be allocated
    // before this runs. Without a scene the query stays null, and UpdateVehicles then skips the
    // kit calls.
    physicskit::BatchQueryDesc desc;
    desc.raycastResults = support.raycastResults.data();
    desc.raycastHits = support.raycastHits.data();
    desc.maxRaycasts = static_cast<uint32_t>(support.raycastResults.size());
    desc.maxRaycastHits = static_cast<uint32_t>(support.raycastHits.size());
    desc.preFilterShader = &PhysicsManager::WheelRaycastPreFilter;
    support.batchQuery = support.scene != nullptr ? support.scene->createBatchQuery(desc) : nullptr;
}

physicskit::VehicleWheelQueryResult AllocateWheelResults(uint32_t wheels)
{
    physicskit::VehicleWheelQueryResult results;
    // This is raw memory, so each element is constructed in place before the kit or
    // ClearWheelHitsOn touches it.
    results.wheelQueryResults = static_cast<physicskit::WheelQueryResult*>(
        ORVEX_MALLOC(kMemPhysics, sizeof(physicskit::WheelQueryResult) * wheels));
    for (uint32_t i = 0; i < wheels; ++i)
        new (&results.wheelQueryResults[i]) physicskit::WheelQueryResult();
    results.nbWheelQueryResults = wheels;
    return results;
}
void FreeWheelResults(physicskit::VehicleWheelQueryResult& results)
{
    // No element destructors run here, so a result type that came to own something would leak it.
    ORVEX_FREE(kMemPhysics, results.wheelQueryResults);
    results.wheelQueryResults = nullptr;
    results.nbWheelQueryResults = 0;
}

Rigidbody* BodyOf(const physicskit::Vehicle& vehicle)
{
    physicskit::RigidDynamic* actor = vehicle.getRigidDynamicActor();
    // The actor's userData must hold a Rigidbody pointer, since the cast is unchecked. A null
    // actor or null userData gives a null body, which callers test for.
    return actor != nullptr ? static_cast<Rigidbody*>(actor->userData) : nullptr;
}

// The vehicle index + 1 in the upper 16 bits of word 2, the lower bits kept.
physicskit::FilterData WithVehicleIndex(physicskit::FilterData data, int32_t index)
{
    // Index 4 on a word of 0x00000010 gives 0x00050010. The + 1 keeps index 0 apart from an upper
    // half of zero, which means no vehicle. The field has room for indices up to 65534.
    data.word2 = (data.word2 & 0xFFFFu) | (static_cast<uint32_t>(index + 1) << 16);
    return data;
}
} // namespace

void PhysicsManager::CreateVehicleSupport(physicskit::Scene& scene)
{
    VehicleSupport& support = Vehicles();
    support.vehicles.reserve(kReservedVehicles);
    support.wheelQueryResults.reserve(kReservedVehicles);
    support.refreshQueue.reserve(kReservedVehicles);
    ResizeBitSet(support.refreshQueued, kReservedVehicles);
    support.wheelCount = 0;
    // Must be set before CreateBatchQuery, which creates the query from support.scene.
    support.scene = &scene;
    AllocateWheelRaycastBlock(support, kWheelRaycastBlock);
    CreateBatchQuery(support);
    support.frictionTable = physicskit::CreateTireFrictionTable(1, 1, nullptr, 0);
}

// Tears down what CreateVehicleSupport and AddVehicle built. The three reserved lists are only
// emptied here; FreeVehicleLists gives their storage back.
void PhysicsManager::ReleaseVehicleSupport()
{
    VehicleSupport& support = Vehicles();
    FreeArray(support.raycastResults);
    FreeArray(support.raycastHits);
    if (support.batchQuery != nullptr)
        support.batchQuery->release();
    support.batchQuery = nullptr;
    if (support.frictionTable != nullptr)
        support.frictionTable->release();
    support.frictionTable = nullptr;
    for (physicskit::Vehicle* vehicle : support.vehicles)
    {
        // The body is reached through the vehicle's actor, so its index is reset before the
        // vehicle is released. At -1 the body can be passed to AddVehicle again.
        if (Rigidbody* body = BodyOf(*vehicle))
            body->SetVehicleIndex(-1);
        vehicle->release();
    }
    for (physicskit::VehicleWheelQueryResult& results : support.wheelQueryResults)
        FreeWheelResults(results);
    support.vehicles.clear();
    support.wheelQueryResults.clear();
    support.refreshQueue.clear();
    FreeArray(support.refreshQueued);
    support.wheelCount = 0;
    support.scene = nullptr;
}

// Frees the lists but not what their entries point to. Call ReleaseVehicleSupport first, or the
// vehicles and the wheel result blocks leak.
void PhysicsManager::FreeVehicleLists()
{
    VehicleSupport& support = Vehicles();
    FreeArray(support.vehicles);
    FreeArray(support.wheelQueryResults);
    FreeArray(support.refreshQueue);
}

// Returns the new vehicle's index, or -1 with the lists and the body unchanged. The index is not
// permanent, because RemoveVehicle can move the last vehicle into a freed slot.
int PhysicsManager::AddVehicle(Rigidbody& body, const physicskit::VehicleWheelDesc* wheels, uint32_t count)
{
    VehicleSupport& support = Vehicles();
    physicskit::RigidDynamic* actor = body.GetActor();
    if (GetPhysicsObject() == nullptr || support.scene == nullptr || actor == nullptr ||
        body.GetVehicleIndex() >= 0)
    {
        ErrorStringObject("A vehicle needs a body with an actor that is not a vehicle yet",
                          body.GetInstanceID());
        return -1;
    }
    physicskit::Vehicle* vehicle = physicskit::CreateVehicle(*actor, wheels, count);
    if (vehicle == nullptr)
        return -1;
    // Taken before the push, so it is the slot the new vehicle lands in: with three vehicles
    // listed, the new one gets 3.
    const int index = static_cast<int>(support.vehicles.size());
    support.vehicles.push_back(vehicle);
    support.wheelQueryResults.push_back(AllocateWheelResults(count));
    support.wheelCount += count;
    body.SetVehicleIndex(index);
    // The filters do not carry the index yet. The next UpdateVehicles writes it before casting the
    // wheel rays.
    QueueVehicleFilterRefresh(index);
    return index;
}

// Removes by moving the last vehicle into the gap, so at most one other vehicle changes index.
// With A, B, C, D and B removed, D goes from 3 to 1 and C stays at 2. A body that is not a vehicle
// is left at -1 and nothing else happens.
void PhysicsManager::RemoveVehicle(Rigidbody& body)
{
    VehicleSupport& support = Vehicles();
    const int index = body.GetVehicleIndex();
    body.SetVehicleIndex(-1);
    if (index < 0 || static_cast<size_t>(index) >= support.vehicles.size())
        return;
    physicskit::Vehicle* vehicle = support.vehicles[static_cast<size_t>(index)];
    // The wheel count is read from the vehicle, so this has to come before its release.
    support.wheelCount -= vehicle->getNbWheels();
    vehicle->release();
    FreeWheelResults(support.wheelQueryResults[static_cast<size_t>(index)]);
    support.vehicles.erase_swap_back(support.vehicles.begin() + index);
    support.wheelQueryResults.erase_swap_back(support.wheelQueryResults.begin() + index);
    // False when the removed vehicle was the last one, as nothing moved then.
    if (static_cast<size_t>(index) < support.vehicles.size())
    {
        if (Rigidbody* moved = BodyOf(*support.vehicles[static_cast<size_t>(index)]))
            moved->SetVehicleIndex(index);
        // The moved vehicle's filters still hold its old index + 1. In the example above D carries
        // 4 and needs 2, or its wheel rays could hit its own shapes once a refresh changed only
        // part of them.
        QueueVehicleFilterRefresh(index);
    }
}

void PhysicsManager::QueueVehicleFilterRefresh(int vehicleIndex)
{
    VehicleSupport& support = Vehicles();
    if (vehicleIndex < 0 || support.scene == nullptr)
        return;
    const uint32_t index = static_cast<uint32_t>(vehicleIndex);
    // Index 256 falls in word 8 of an 8-word set, so the set grows to 257 bits, which is 9 words.
    if (index / 32 >= support.refreshQueued.size())
        ResizeBitSet(support.refreshQueued, index + 1);
    // Taken after the possible resize, which can move the storage and leave an earlier reference
    // dangling.
    uint32_t& word = support.refreshQueued[index / 32];
    const uint32_t bit = 1u << (index % 32);
    if ((word & bit) != 0)
        return;
    word |= bit;
    support.refreshQueue.push_back(vehicleIndex);
}

uint32_t PhysicsManager::GetQueuedVehicleFilterRefreshCount()
{
    return static_cast<uint32_t>(Vehicles().refreshQueue.size());
}

// Matches the shape by address and drops it from the kept results. A wheel that touched it goes
// back to a default result, while a raycast result only loses its blocking hit.
void PhysicsManager::ClearWheelHitsOn(const physicskit::Shape& shape)
{
    VehicleSupport& support = Vehicles();
    for (physicskit::VehicleWheelQueryResult& results : support.wheelQueryResults)
        for (uint32_t i = 0; i < results.nbWheelQueryResults; ++i)
            if (results.wheelQueryResults[i].tireContactShape == &shape)
                results.wheelQueryResults[i] = physicskit::WheelQueryResult();
    for (physicskit::RaycastQueryResult& result : support.raycastResults)
        if (result.block != nullptr && result.block->shape == &shape)
            result.block = nullptr;
}

uint32_t PhysicsManager::GetVehicleCount()
{
    return static_cast<uint32_t>(Vehicles().vehicles.size());
}
// Out-of-range indices give null, so the -1 of a body that is no vehicle can be passed directly.
physicskit::Vehicle* PhysicsManager::GetVehicle(int vehicleIndex)
{
    const VehicleSupport& support = Vehicles();
    if (vehicleIndex < 0 || static_cast<size_t>(vehicleIndex) >= support.vehicles.size())
        return nullptr;
    return support.vehicles[static_cast<size_t>(vehicleIndex)];
}
uint32_t PhysicsManager::GetWheelCount()
{
    return Vehicles().wheelCount;
}
uint32_t PhysicsManager::GetWheelRaycastCapacity()
{
    return static_cast<uint32_t>(Vehicles().raycastResults.size());
}
// The pointer leads into the list itself. AddVehicle can reallocate that list, and RemoveVehicle
// can put another vehicle's results in the slot, so do not keep the pointer across either.
const physicskit::VehicleWheelQueryResult* PhysicsManager::GetWheelQueryResults(int vehicleIndex)
{
    const VehicleSupport& support = Vehicles();
    if (vehicleIndex < 0 || static_cast<size_t>(vehicleIndex) >= support.wheelQueryResults.size())
        return nullptr;
    return &support.wheelQueryResults[static_cast<size_t>(vehicleIndex)];
}

// Decides for each candidate shape whether a wheel ray stops at it; CreateBatchQuery installs it
// in the query. The query words belong to the wheel and the object words to the shape.
physicskit::QueryHitType PhysicsManager::WheelRaycastPreFilter(const physicskit::FilterData& queryFilterData,
                                                               const physicskit::FilterData& objectFilterData)
{
    // The vehicle's own shapes.
    const uint32_t vehicle = queryFilterData.word2 >> 16;
    // Index 4 is stored as 5 on both sides, so the wheel passes through its own chassis. Zero is
    // excluded, as two filters without a vehicle would otherwise count as the same one.
    if (vehicle != 0 && vehicle == (objectFilterData.word2 >> 16))
        return physicskit::QueryHitType::kNone;
    // A ray of no collider.
    if (queryFilterData.word1 == 0 && queryFilterData.word3 == 0)
        return physicskit::QueryHitType::kNone;
    const Collider* hit = Collider::FromFilterWords(objectFilterData.word1, objectFilterData.word3);
    // Trigger colliders do not hold up a wheel.
    if (hit != nullptr && hit->GetIsTrigger())
        return physicskit::QueryHitType::kNone;
    // Without a manager the layer and pair checks are skipped, and the remaining tests decide.
    if (const PhysicsManager* manager = GetPhysicsManagerPtr())
    {
        // The low byte of word 0 is passed as the layer; the pair check gets the full filter data.
        if (manager->GetIgnoreLayerCollision(static_cast<int>(queryFilterData.word0 & 0xFF),
                                             static_cast<int>(objectFilterData.word0 & 0xFF)) ||
            manager->GetIgnoreCollision(queryFilterData, objectFilterData))
            return physicskit::QueryHitType::kNone;
    }
    // OR-ing the words means the bit on either side is enough to reject the hit.
    if (((queryFilterData.word2 | objectFilterData.word2) & kCollisionsOff) != 0)
        return physicskit::QueryHitType::kNone;
    return physicskit::QueryHitType::kBlock;
}

// Stamps the current index into the query filters of each queued vehicle's shapes and wheels. Both
// sides must agree, because WheelRaycastPreFilter compares them to recognise a vehicle's own
// shapes.
void PhysicsManager::RefreshQueuedVehicleFilters()
{
    VehicleSupport& support = Vehicles();
    for (const int32_t index : support.refreshQueue)
    {
        const uint32_t bit = 1u << (static_cast<uint32_t>(index) % 32);
        uint32_t& word = support.refreshQueued[static_cast<uint32_t>(index) / 32];
        // An index can outlive its vehicle: queue 3, remove the last of four vehicles, and 3 is
        // past the end of the list.
        if ((word & bit) == 0 || static_cast<size_t>(index) >= support.vehicles.size())
            continue;
        word &= ~bit;
        physicskit::Vehicle& vehicle = *support.vehicles[static_cast<size_t>(index)];
        physicskit::RigidDynamic& actor = *vehicle.getRigidDynamicActor();
        physicskit::Shape* shapes[kShapeBatch];
        const uint32_t shapeCount = actor.getNbShapes();
        // An actor with 19 shapes is read from 0, 8 and 16, giving 8, 8 and 3 shapes.
        for (uint32_t start = 0; start < shapeCount; start += kShapeBatch)
        {
            const uint32_t got = actor.getShapes(shapes, kShapeBatch, start);
            for (uint32_t i = 0; i < got; ++i)
                shapes[i]->setQueryFilterData(WithVehicleIndex(shapes[i]->getQueryFilterData(), index));
        }
        for (uint32_t wheel = 0; wheel < vehicle.getNbWheels(); ++wheel)
            vehicle.setSceneQueryFilterData(wheel,
                                            WithVehicleIndex(vehicle.getSceneQueryFilterData(wheel), index));
    }
    support.refreshQueue.clear();
    // Skipped entries leave their bits set. Without this fill, a later vehicle at such an index
    // could not be queued again.
    std::fill(support.refreshQueued.begin(), support.refreshQueued.end(), 0u);
}

void PhysicsManager::FitWheelRaycastBlock()
{
    VehicleSupport& support = Vehicles();
    // The block grows but does not shrink. With 128 entries, 128 wheels still fit, while 129 lead
    // to a block of 161.
    if (support.wheelCount <= support.raycastResults.size())
        return;
    FreeArray(support.raycastResults);
    FreeArray(support.raycastHits);
    if (support.batchQuery != nullptr)
        support.batchQuery->release();
    support.batchQuery = nullptr;
    AllocateWheelRaycastBlock(support, support.wheelCount + kWheelRaycastSlack);
    // The old query was built on the freed storage and the old size, so a new one has to follow
    // the new block.
    CreateBatchQuery(support);
}

// The order matters: filters are refreshed first, so the rays are tested against current indices,
// and the block is fitted before rays are cast into it.
void PhysicsManager::UpdateVehicles(float dt)
{
    VehicleSupport& support = Vehicles();
    RefreshQueuedVehicleFilters();
    FitWheelRaycastBlock();
    if (support.vehicles.empty() || support.batchQuery == nullptr || support.frictionTable == nullptr)
        return;
    const uint32_t count = static_cast<uint32_t>(support.vehicles.size());
    physicskit::VehicleSuspensionRaycasts(*support.batchQuery, count, support.vehicles.data());
    // Uses the suspension raycasts made just above. Vehicles and wheel results are passed as
    // parallel arrays under one count, so slot i of both must belong to the same vehicle.
    physicskit::VehicleUpdates(dt, support.scene->getGravity(), *support.frictionTable, count,
                               support.vehicles.data(), support.wheelQueryResults.data());
}
