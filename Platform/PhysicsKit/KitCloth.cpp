// Cloth as the kit is given it: particles, settings and collision spheres.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/PhysicsKit/PhysicsKitInternal.h"

namespace physicskit
{
namespace
{
// Phase arrays have slots 0 to 4. addPair indexes them with the raw phase value, so this must stay
// above the largest phase it is given.
constexpr int kPhaseCount = 5;

// Shared by reference count: the creator holds one reference and each cloth made from the fabric
// holds another, and the last one dropped frees it.
struct ClothFabricImpl : ClothFabric
{
    uint32_t particleCount = 0;
    // Two particle indices and a rest length per constraint, by phase.
    KitVector<uint32_t> pairs[kPhaseCount];
    // Entry n belongs to the pair at 2n and 2n + 1 in the same phase, so both arrays must grow
    // together, as addPair makes them.
    KitVector<float> restLengths[kPhaseCount];
    // The fixed particle each particle is tethered to.
    KitVector<uint32_t> tetherAnchors;
    uint32_t references = 1;
};

// Holds what the kit is told about one cloth. Most setters only store a value for the matching
// getter; the ones that take arrays copy them, so the caller's memory is not needed afterwards.
struct ClothImpl : Cloth
{
    // Null for a cloth made from bare particles; otherwise the cloth owns one reference, given
    // back in release.
    ClothFabricImpl* fabric = nullptr;
    // Written from outside through SceneSlotOf; release reads it to know whether the cloth must
    // leave a scene first.
    Scene* scene = nullptr;
    Transform pose;
    KitVector<ClothParticle> particles;
    ClothStretchConfig stretch[kPhaseCount];
    ClothTetherConfig tether;
    uint32_t actorFlags = 0;
    Vec3 damping;
    Vec3 linearInertia{1.0f, 1.0f, 1.0f};
    Vec3 angularInertia{1.0f, 1.0f, 1.0f};
    float friction = 0.0f;
    float collisionMassScale = 0.0f;
    uint32_t clothFlags = 0;
    // Four entries per virtual particle: three particle indices, then an index into
    // virtualWeights.
    KitVector<uint32_t> virtualIndices;
    KitVector<Vec3> virtualWeights;
    float solverFrequency = 60.0f;
    float sleepLinearVelocity = 0.0f;
    // Where the pose will be once FinishClothStep has run.
    Transform targetPose;
    // Either empty or exactly one entry per particle, as SetConstraints takes its count from the
    // particles; the separation list below follows the same rule.
    KitVector<ClothParticleConstraint> motionConstraints;
    KitVector<ClothParticleConstraint> separationConstraints;
    KitVector<ClothCollisionSphere> spheres;
    // Two sphere indices per capsule.
    KitVector<uint32_t> capsules;
};

ClothImpl* Impl(Cloth* cloth)
{
    return static_cast<ClothImpl*>(cloth);
}
const ClothImpl* Impl(const Cloth* cloth)
{
    return static_cast<const ClothImpl*>(cloth);
}
// Values outside 1 to 4 share slot 0, so a phase of 5 or -1 reads and writes slot 0 instead of
// running off the arrays.
int PhaseIndex(ClothPhase phase)
{
    const int index = static_cast<int>(phase);
    return index > 0 && index < kPhaseCount ? index : 0;
}

ClothFabricImpl* Impl(ClothFabric* fabric)
{
    return static_cast<ClothFabricImpl*>(fabric);
}
const ClothFabricImpl* Impl(const ClothFabric* fabric)
{
    return static_cast<const ClothFabricImpl*>(fabric);
}

// Accepts null, so a cloth without a fabric needs no check of its own. The pointer must not be
// used after the call, since this may have been the last reference.
void DropFabricReference(ClothFabricImpl* fabric)
{
    if (fabric != nullptr && --fabric->references == 0)
        KitDelete(fabric);
}

// A point is four floats: the position and then the inverse weight. The stride counts bytes, so
// with a stride of 32, index 2 starts at byte 64. The caller must have checked the index against
// points.count.
Vec3 ReadPoint(const BoundedData& points, uint32_t index, float& inverseWeight)
{
    const float* p = reinterpret_cast<const float*>(static_cast<const uint8_t*>(points.data) +
                                                    static_cast<size_t>(index) * points.stride);
    inverseWeight = p[3];
    return Vec3{p[0], p[1], p[2]};
}
float Distance(const Vec3& a, const Vec3& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}
} // namespace

// Gives out the field itself by reference, so the scene code can both set and clear it without
// seeing ClothImpl.
Scene*& SceneSlotOf(Cloth& cloth)
{
    return Impl(&cloth)->scene;
}
// Completes the move asked for by setTargetPose. After setGlobalPose it changes nothing, because
// that call writes both poses.
void FinishClothStep(Cloth& cloth)
{
    Impl(&cloth)->pose = Impl(&cloth)->targetPose;
}

// Turns a triangle mesh into constraints in three passes: each distinct edge becomes a vertical or
// horizontal pair, each edge shared by two triangles adds a bending pair across it, and every
// particle is tethered to its nearest fixed one. Returns null on failure; on success the caller
// owns the first reference.
ClothFabric* CreateClothFabric(Physics&, const ClothMeshDesc& desc, const Vec3& gravityDirection)
{
    const BoundedData& points = desc.points;
    const BoundedData& triangles = desc.triangles;
    // 16 bytes is the four floats ReadPoint takes, and three 16-bit indices make a triangle. Such
    // indices reach 65535 at most, hence the limit of 0x10000 points.
    if (points.count == 0 || points.data == nullptr || triangles.count == 0 || triangles.data == nullptr ||
        points.stride < 16 || triangles.stride < 3 * sizeof(uint16_t) || points.count > 0x10000u)
    {
        ReportError(kInvalidParameter, "CreateClothFabric: the mesh description is not valid", __FILE__,
                    __LINE__);
        return nullptr;
    }
    // Copied byte by byte because an arbitrary stride may leave the index unaligned for a direct
    // 16-bit read.
    auto corner = [&](uint32_t triangle, int k)
    {
        uint16_t index;
        std::memcpy(&index,
                    static_cast<const uint8_t*>(triangles.data) +
                        static_cast<size_t>(triangle) * triangles.stride + k * sizeof(uint16_t),
                    sizeof(index));
        return static_cast<uint32_t>(index);
    };
    // All corners are checked before anything is allocated, so a bad mesh leaves nothing to free
    // and the passes below can read points without checking again.
    for (uint32_t t = 0; t < triangles.count; ++t)
        for (int k = 0; k < 3; ++k)
            if (corner(t, k) >= points.count)
            {
                ReportError(kInvalidParameter,
                            "CreateClothFabric: a triangle names a particle that is not there", __FILE__,
                            __LINE__);
                return nullptr;
            }
    if (CreationFails(Creation::kClothFabric))
        return nullptr;
    ClothFabricImpl* fabric = KitNew<ClothFabricImpl>("ClothFabric");
    if (fabric == nullptr)
        return nullptr;
    fabric->particleCount = points.count;

    // The distance from the origin is the vector's length. With no gravity direction it is 0 and
    // every edge ends up horizontal.
    const float gravityLength = Distance(gravityDirection, Vec3{0, 0, 0});
    // Each edge once, keyed by its lower index first, with the corners
    // facing it (for the bending pairs).
    std::map<std::pair<uint32_t, uint32_t>, std::pair<uint32_t, uint32_t>> edges;
    // Corner indices stay below 0x10000, so this can't be mistaken for one.
    constexpr uint32_t kNone = 0xFFFFFFFFu;
    auto addPair = [&](ClothPhase phase, uint32_t a, uint32_t b)
    {
        float unused = 0.0f;
        const int i = static_cast<int>(phase);
        fabric->pairs[i].insert(fabric->pairs[i].end(), {a, b});
        fabric->restLengths[i].push_back(
            Distance(ReadPoint(points, a, unused), ReadPoint(points, b, unused)));
    };
    for (uint32_t t = 0; t < triangles.count; ++t)
        for (int k = 0; k < 3; ++k)
        {
            // Triangle (0, 1, 2) gives edge 0-1 facing 2, edge 1-2 facing 0 and edge 2-0 facing 1.
            const uint32_t a = corner(t, k), b = corner(t, (k + 1) % 3), facing = corner(t, (k + 2) % 3);
            // A triangle that repeats a corner has an edge of no extent, which would tie a
            // particle to itself.
            if (a == b)
                continue;
            // emplace leaves an existing entry alone, so the edge's first triangle keeps its
            // facing corner and makes the only stretch pair.
            auto inserted =
                edges.emplace(std::make_pair(std::min(a, b), std::max(a, b)), std::make_pair(facing, kNone));
            if (!inserted.second)
            {
                // Triangles (0, 1, 2) and (2, 1, 3) share edge 1-2, which then holds 0 and 3 and
                // later bends as pair 0-3. A triangle listed twice brings the same corner again
                // and is ignored, as is a third triangle on the edge.
                if (inserted.first->second.second == kNone && inserted.first->second.first != facing)
                    inserted.first->second.second = facing;
                continue;
            }
            float unused = 0.0f;
            const Vec3 pa = ReadPoint(points, a, unused), pb = ReadPoint(points, b, unused);
            const float length = Distance(pa, pb);
            bool vertical = false;
            // Both lengths are divisors below; an edge between two points in the same place stays
            // horizontal.
            if (gravityLength > 0.0f && length > 0.0f)
            {
                // The cosine of the angle between edge and gravity, where 0.7071 is 45 degrees.
                // With gravity (0, -1, 0), edge (1, 2, 0) gives -0.89 and is vertical, while (2,
                // 1, 0) gives -0.45 and is horizontal. The absolute value makes the edge's
                // direction irrelevant.
                const float along = ((pb.x - pa.x) * gravityDirection.x + (pb.y - pa.y) * gravityDirection.y +
                                     (pb.z - pa.z) * gravityDirection.z) /
                                    (length * gravityLength);
                vertical = std::fabs(along) >= 0.70710677f;
            }
            addPair(vertical ? ClothPhase::kVertical : ClothPhase::kHorizontal, std::min(a, b),
                    std::max(a, b));
        }
    // Edges on the border have only one facing corner and so no bending pair.
    for (const auto& edge : edges)
        if (edge.second.second != kNone)
            addPair(ClothPhase::kBending, edge.second.first, edge.second.second);

    KitVector<uint32_t> fixed;
    for (uint32_t p = 0; p < points.count; ++p)
    {
        float inverseWeight = 1.0f;
        ReadPoint(points, p, inverseWeight);
        // An inverse weight of exactly zero marks a particle that can't be moved.
        if (inverseWeight == 0.0f)
            fixed.push_back(p);
    }
    // Without a fixed particle the anchors stay empty and getNbTethers returns 0; otherwise there
    // is one per particle, fixed ones included.
    if (!fixed.empty())
    {
        fabric->tetherAnchors.resize(points.count);
        for (uint32_t p = 0; p < points.count; ++p)
        {
            float unused = 0.0f;
            const Vec3 position = ReadPoint(points, p, unused);
            uint32_t nearest = fixed[0];
            float best = Distance(position, ReadPoint(points, nearest, unused));
            for (const uint32_t f : fixed)
            {
                const float d = Distance(position, ReadPoint(points, f, unused));
                // Strictly less, so on equal distances the fixed particle with the lowest index
                // wins.
                if (d < best)
                    best = d, nearest = f;
            }
            fabric->tetherAnchors[p] = nearest;
        }
    }
    return fabric;
}

uint32_t ClothFabric::getNbParticles() const
{
    return Impl(this)->particleCount;
}
uint32_t ClothFabric::getNbConstraints(ClothPhase phase) const
{
    return static_cast<uint32_t>(Impl(this)->restLengths[PhaseIndex(phase)].size());
}
// The caller provides the room: for n = getNbConstraints(phase), 2n indices and n lengths. Either
// pointer may be null to skip that half.
void ClothFabric::getConstraints(ClothPhase phase, uint32_t* pairs, float* restLengths) const
{
    const int i = PhaseIndex(phase);
    if (pairs != nullptr)
        std::copy(Impl(this)->pairs[i].begin(), Impl(this)->pairs[i].end(), pairs);
    if (restLengths != nullptr)
        std::copy(Impl(this)->restLengths[i].begin(), Impl(this)->restLengths[i].end(), restLengths);
}
uint32_t ClothFabric::getNbTethers() const
{
    return static_cast<uint32_t>(Impl(this)->tetherAnchors.size());
}
uint32_t ClothFabric::getReferenceCount() const
{
    return Impl(this)->references;
}
// Gives up the creator's reference only; cloths still using the fabric keep it alive.
void ClothFabric::release()
{
    DropFabricReference(Impl(this));
}

// The particle count comes from the fabric, so the array must hold that many. The reference is
// taken only once the cloth exists, which leaves the fabric's count unchanged on failure.
Cloth* CreateCloth(const Transform& pose, ClothFabric& fabric, const ClothParticle* particles)
{
    Cloth* cloth = CreateCloth(pose, particles, fabric.getNbParticles());
    if (cloth != nullptr)
    {
        Impl(cloth)->fabric = Impl(&fabric);
        ++Impl(&fabric)->references;
    }
    return cloth;
}

// Copies the particles and fixes their number for the cloth's life. The new cloth has no fabric
// and is in no scene.
Cloth* CreateCloth(const Transform& pose, const ClothParticle* particles, uint32_t count)
{
    if (particles == nullptr || count == 0)
    {
        ReportError(kInvalidParameter, "CreateCloth: particles are needed", __FILE__, __LINE__);
        return nullptr;
    }
    ClothImpl* cloth = KitNew<ClothImpl>("Cloth");
    if (cloth == nullptr)
        return nullptr;
    cloth->pose = pose;
    cloth->particles.assign(particles, particles + count);
    return cloth;
}

uint32_t Cloth::getNbParticles() const
{
    return static_cast<uint32_t>(Impl(this)->particles.size());
}
ClothFabric* Cloth::getFabric() const
{
    return Impl(this)->fabric;
}
Scene* Cloth::getScene() const
{
    return Impl(this)->scene;
}
void Cloth::setStretchConfig(ClothPhase phase, const ClothStretchConfig& config)
{
    Impl(this)->stretch[PhaseIndex(phase)] = config;
}
ClothStretchConfig Cloth::getStretchConfig(ClothPhase phase) const
{
    return Impl(this)->stretch[PhaseIndex(phase)];
}
void Cloth::setTetherConfig(const ClothTetherConfig& config)
{
    Impl(this)->tether = config;
}
ClothTetherConfig Cloth::getTetherConfig() const
{
    return Impl(this)->tether;
}
void Cloth::setActorFlag(ActorFlag flag, bool value)
{
    uint32_t& flags = Impl(this)->actorFlags;
    // Changes the given bit alone: clearing 2 in flags of 6 leaves 4.
    flags = value ? (flags | flag) : (flags & ~static_cast<uint32_t>(flag));
}
uint32_t Cloth::getActorFlags() const
{
    return Impl(this)->actorFlags;
}
void Cloth::setDampingCoefficient(const Vec3& damping)
{
    Impl(this)->damping = damping;
}
Vec3 Cloth::getDampingCoefficient() const
{
    return Impl(this)->damping;
}
void Cloth::setLinearInertiaScale(const Vec3& scale)
{
    Impl(this)->linearInertia = scale;
}
Vec3 Cloth::getLinearInertiaScale() const
{
    return Impl(this)->linearInertia;
}
void Cloth::setAngularInertiaScale(const Vec3& scale)
{
    Impl(this)->angularInertia = scale;
}
Vec3 Cloth::getAngularInertiaScale() const
{
    return Impl(this)->angularInertia;
}
void Cloth::setFrictionCoefficient(float friction)
{
    Impl(this)->friction = friction;
}
float Cloth::getFrictionCoefficient() const
{
    return Impl(this)->friction;
}
void Cloth::setCollisionMassScale(float scale)
{
    Impl(this)->collisionMassScale = scale;
}
float Cloth::getCollisionMassScale() const
{
    return Impl(this)->collisionMassScale;
}
void Cloth::setClothFlag(ClothFlag flag, bool value)
{
    uint32_t& flags = Impl(this)->clothFlags;
    flags = value ? (flags | flag) : (flags & ~static_cast<uint32_t>(flag));
}
uint32_t Cloth::getClothFlags() const
{
    return Impl(this)->clothFlags;
}

// Everything is checked before anything is stored, so a rejected call leaves the previous virtual
// particles in place. A count of zero clears them.
void Cloth::setVirtualParticles(uint32_t count, const uint32_t* indices, uint32_t weightCount,
                                const Vec3* weights)
{
    ClothImpl* impl = Impl(this);
    const uint32_t particleCount = static_cast<uint32_t>(impl->particles.size());
    if ((count > 0 && indices == nullptr) || (weightCount > 0 && weights == nullptr))
    {
        ReportError(kInvalidParameter, "Cloth::setVirtualParticles: the arrays are missing", __FILE__,
                    __LINE__);
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        // Virtual particle 2 starts at indices[8]; its first three entries name particles and the
        // fourth a weight.
        const uint32_t* entry = indices + 4 * i;
        if (entry[0] >= particleCount || entry[1] >= particleCount || entry[2] >= particleCount ||
            entry[3] >= weightCount)
        {
            ReportError(kInvalidParameter, "Cloth::setVirtualParticles: an index is out of range", __FILE__,
                        __LINE__);
            return;
        }
    }
    impl->virtualIndices.assign(indices, indices + 4 * count);
    impl->virtualWeights.assign(weights, weights + weightCount);
}
uint32_t Cloth::getNbVirtualParticles() const
{
    return static_cast<uint32_t>(Impl(this)->virtualIndices.size() / 4);
}
uint32_t Cloth::getNbVirtualParticleWeights() const
{
    return static_cast<uint32_t>(Impl(this)->virtualWeights.size());
}
void Cloth::setSolverFrequency(float frequency)
{
    Impl(this)->solverFrequency = frequency;
}
float Cloth::getSolverFrequency() const
{
    return Impl(this)->solverFrequency;
}
void Cloth::setSleepLinearVelocity(float velocity)
{
    Impl(this)->sleepLinearVelocity = velocity;
}
float Cloth::getSleepLinearVelocity() const
{
    return Impl(this)->sleepLinearVelocity;
}

// Reads as many particles as the cloth was created with; null leaves them as they are.
void Cloth::setParticles(const ClothParticle* particles)
{
    ClothImpl* impl = Impl(this);
    if (particles != nullptr)
        std::copy(particles, particles + impl->particles.size(), impl->particles.begin());
}
// Without a solver of its own the kit has nothing to hold off while the
// particles are out.
ClothParticle* Cloth::lockParticleData()
{
    // The pointer stays good until the cloth is released, because the vector is sized once in
    // CreateCloth and setParticles copies in place.
    return Impl(this)->particles.data();
}
void Cloth::unlockParticleData() {}
void Cloth::setGlobalPose(const Transform& pose)
{
    // Both poses are written, or the next FinishClothStep would pull the cloth back to an older
    // target.
    Impl(this)->pose = pose;
    Impl(this)->targetPose = pose;
}
Transform Cloth::getGlobalPose() const
{
    return Impl(this)->pose;
}
void Cloth::setTargetPose(const Transform& pose)
{
    // getGlobalPose and getWorldBounds go on using the old pose until FinishClothStep.
    Impl(this)->targetPose = pose;
}
Transform Cloth::getTargetPose() const
{
    return Impl(this)->targetPose;
}

namespace
{
// Null removes the constraints. Otherwise the array must hold count entries, which both callers
// set to the number of particles.
void SetConstraints(KitVector<ClothParticleConstraint>& list, const ClothParticleConstraint* constraints,
                    size_t count)
{
    if (constraints == nullptr)
        list.clear();
    else
        list.assign(constraints, constraints + count);
}
} // namespace

void Cloth::setMotionConstraints(const ClothParticleConstraint* constraints)
{
    SetConstraints(Impl(this)->motionConstraints, constraints, Impl(this)->particles.size());
}
uint32_t Cloth::getNbMotionConstraints() const
{
    return static_cast<uint32_t>(Impl(this)->motionConstraints.size());
}
void Cloth::getMotionConstraints(ClothParticleConstraint* constraints) const
{
    std::copy(Impl(this)->motionConstraints.begin(), Impl(this)->motionConstraints.end(), constraints);
}
void Cloth::setSeparationConstraints(const ClothParticleConstraint* constraints)
{
    SetConstraints(Impl(this)->separationConstraints, constraints, Impl(this)->particles.size());
}
uint32_t Cloth::getNbSeparationConstraints() const
{
    return static_cast<uint32_t>(Impl(this)->separationConstraints.size());
}
void Cloth::getSeparationConstraints(ClothParticleConstraint* constraints) const
{
    std::copy(Impl(this)->separationConstraints.begin(), Impl(this)->separationConstraints.end(),
              constraints);
}

// Takes each particle through the current pose before measuring, which fits closer than turning a
// finished local box would.
Bounds3 Cloth::getWorldBounds() const
{
    const ClothImpl* impl = Impl(this);
    const btTransform pose = ToBullet(impl->pose);
    btVector3 minimum(0, 0, 0), maximum(0, 0, 0);
    for (size_t i = 0; i < impl->particles.size(); ++i)
    {
        // The first particle sets both corners. Starting from the origin would stretch the box:
        // particles at x = 5 and x = 7 must give 5 to 7, not 0 to 7.
        const btVector3 p = pose * ToBullet(impl->particles[i].pos);
        if (i == 0)
            minimum = maximum = p;
        minimum.setMin(p);
        maximum.setMax(p);
    }
    return Bounds3{FromBullet(minimum), FromBullet(maximum)};
}

// Replaces the whole set, and a rejected call changes nothing. Capsules refer to spheres by index,
// so a kept capsule takes on the new spheres at its indices.
void Cloth::setCollisionSpheres(const ClothCollisionSphere* spheres, uint32_t count)
{
    ClothImpl* impl = Impl(this);
    if (count > kMaxClothCollisionSpheres || (count > 0 && spheres == nullptr))
    {
        ReportError(kInvalidParameter, "Cloth::setCollisionSpheres: too many spheres or none given", __FILE__,
                    __LINE__);
        return;
    }
    impl->spheres.assign(spheres, spheres + count);
    // Capsules naming spheres that are gone go with them.
    KitVector<uint32_t> kept;
    // Going from four spheres to two keeps capsule (0, 1) and drops (1, 2), since index 2 no
    // longer exists.
    for (size_t i = 0; i + 1 < impl->capsules.size(); i += 2)
        if (impl->capsules[i] < count && impl->capsules[i + 1] < count)
            kept.insert(kept.end(), {impl->capsules[i], impl->capsules[i + 1]});
    impl->capsules.swap(kept);
}
uint32_t Cloth::getNbCollisionSpheres() const
{
    return static_cast<uint32_t>(Impl(this)->spheres.size());
}
// The spheres must be set first, as both indices are checked against the current set.
bool Cloth::addCollisionCapsule(uint32_t first, uint32_t second)
{
    ClothImpl* impl = Impl(this);
    if (first >= impl->spheres.size() || second >= impl->spheres.size() || first == second)
    {
        ReportError(kInvalidParameter, "Cloth::addCollisionCapsule: the spheres are not usable", __FILE__,
                    __LINE__);
        return false;
    }
    impl->capsules.insert(impl->capsules.end(), {first, second});
    return true;
}
uint32_t Cloth::getNbCollisionCapsules() const
{
    return static_cast<uint32_t>(Impl(this)->capsules.size() / 2);
}
// The arrays need room for getNbCollisionSpheres entries and twice getNbCollisionCapsules indices;
// null skips either one.
void Cloth::getCollisionData(ClothCollisionSphere* spheres, uint32_t* capsules) const
{
    const ClothImpl* impl = Impl(this);
    if (spheres != nullptr)
        std::copy(impl->spheres.begin(), impl->spheres.end(), spheres);
    if (capsules != nullptr)
        std::copy(impl->capsules.begin(), impl->capsules.end(), capsules);
}
void Cloth::release()
{
    ClothImpl* impl = Impl(this);
    // The scene has to let go of the cloth while it still exists.
    if (impl->scene != nullptr)
        impl->scene->removeActor(*this);
    // Read before the cloth is deleted, as its reference is dropped afterwards. That may free the
    // fabric too, if its creator has already released it.
    ClothFabricImpl* fabric = impl->fabric;
    KitDelete(impl);
    DropFabricReference(fabric);
}
} // namespace physicskit
