/*
 * Sets a dynamic actor's mass, centre of mass and principal inertia from the shapes attached to
 * it, as if they were all of one density. Two passes run over the same filtered shapes: the first
 * sums volumes and the volume-weighted centroid, the second turns each volume share into a mass,
 * rotates that shape's inertia into actor space and shifts it to the chosen centre. The summed
 * tensor is then diagonalised, which gives a rotated mass frame and three moments, and these are
 * stored before ApplyMassAndFlags runs.
 */
#include <algorithm>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/PhysicsKit/PhysicsKitInternal.h"

// A dynamic actor's mass and inertia spread over its shapes by volume.
namespace physicskit
{
namespace
{
// Volume, and the inertia about its centre per unit mass along its axes.
bool ShapeMassProperties(const GeometryHolder& geometry, double& volume, btVector3& unitInertia)
{
    if (geometry.type == GeometryType::kBox)
    {
        const Vec3& h = geometry.box.halfExtents;
        volume = 8.0 * h.x * h.y * h.z;
        // Each axis uses the two extents across it. Half extents 1, 2, 3 give volume 48 and unit
        // inertia 13/3, 10/3, 5/3.
        unitInertia = btVector3(h.y * h.y + h.z * h.z, h.x * h.x + h.z * h.z, h.x * h.x + h.y * h.y) / 3.0f;
        return volume > 0.0;
    }
    if (geometry.type == GeometryType::kSphere)
    {
        const float r = geometry.sphere.radius;
        volume = 4.0 / 3.0 * SIMD_PI * r * r * r;
        const float i = 0.4f * r * r;
        unitInertia = btVector3(i, i, i);
        return volume > 0.0;
    }
    if (geometry.type == GeometryType::kCapsule)
    {
        // A cylinder along x with a half sphere on each end.
        const double r = geometry.capsule.radius;
        const double h = geometry.capsule.halfHeight;
        const double cylinder = SIMD_PI * r * r * 2.0 * h;
        const double sphere = 4.0 / 3.0 * SIMD_PI * r * r * r;
        volume = cylinder + sphere;
        const double along = (cylinder * r * r / 2.0 + sphere * 0.4 * r * r) / volume;
        // The ends are half spheres moved out by h. Each has its centroid 3r/8 beyond its flat
        // face, so the shift adds h^2 + 2h(3r/8) = h^2 + 0.75hr to the sphere's 0.4r^2. With r = h
        // = 1, across is 1.21 and along is 0.46.
        const double across =
            (cylinder * (3.0 * r * r + 4.0 * h * h) / 12.0 + sphere * (0.4 * r * r + h * h + 0.75 * h * r)) /
            volume;
        unitInertia =
            btVector3(static_cast<float>(along), static_cast<float>(across), static_cast<float>(across));
        // A zero radius makes the volume 0 and the divisions above NaN; the false result keeps
        // unitInertia from being used.
        return volume > 0.0;
    }
    if (geometry.type == GeometryType::kConvexMesh && geometry.convexMesh.convexMesh != nullptr)
    {
        // A hull weighs as its bounding box.
        Vec3 centre, h;
        MeshGeometryBox(geometry, centre, h);
        volume = 8.0 * h.x * h.y * h.z;
        unitInertia = btVector3(h.y * h.y + h.z * h.z, h.x * h.x + h.z * h.z, h.x * h.x + h.y * h.y) / 3.0f;
        return volume > 0.0;
    }
    // Triangle meshes, and a convex geometry without its mesh, end here and bring neither mass nor
    // a pull on the centroid.
    return false;
}

bool CountsForMass(const ShapeImpl& shape, bool includeNonSimulationShapes)
{
    // A trigger stays out even when non-simulation shapes are asked for.
    if ((shape.flags & kShapeTrigger) != 0)
        return false;
    return includeNonSimulationShapes || (shape.flags & kShapeSimulation) != 0;
}
// Each shape that counts for the mass and has a volume, with its volume and
// its inertia per unit of mass.
template <class Visit>
void ForEachMassShape(const ActorImpl& impl, bool includeNonSimulationShapes, Visit visit)
{
    for (const ShapeImpl* shape : impl.shapes)
    {
        double volume = 0.0;
        btVector3 unit;
        // Both passes must go through this same test. If they saw different shapes, the mass
        // shares would no longer add up to the whole mass.
        if (CountsForMass(*shape, includeNonSimulationShapes) &&
            ShapeMassProperties(shape->geometryRecord, volume, unit))
            visit(*shape, volume, unit);
    }
}
} // namespace

bool RigidBodyExt::setMassAndUpdateInertia(RigidDynamic& body, float mass, const Vec3* massLocalPose,
                                           bool includeNonSimulationShapes)
{
    ActorImpl* impl = static_cast<ActorImpl*>(&body);
    double totalVolume = 0.0;
    btVector3 centroid(0, 0, 0);
    ForEachMassShape(*impl, includeNonSimulationShapes,
                     [&](const ShapeImpl& shape, double volume, const btVector3&)
                     {
                         totalVolume += volume;
                         centroid += ToBullet(shape.localPose.p) * static_cast<btScalar>(volume);
                     });
    // The negated tests refuse NaN as well as zero and negative values. The actor has not been
    // changed at this point.
    if (!(totalVolume > 0.0) || !(mass > 0.0f))
        return false;
    // A given point replaces the centroid, and the inertia is then taken about that point.
    // Otherwise volumes 1 and 3 at x = 0 and x = 4 put the centre at x = 3.
    const btVector3 centre =
        massLocalPose != nullptr ? ToBullet(*massLocalPose) : centroid / static_cast<btScalar>(totalVolume);
    btMatrix3x3 inertia(0, 0, 0, 0, 0, 0, 0, 0, 0);
    ForEachMassShape(*impl, includeNonSimulationShapes,
                     [&](const ShapeImpl& shape, double volume, const btVector3& unit)
                     {
                         // The share goes by volume: a mass of 10 over volumes 1 and 3 gives 2.5
                         // and 7.5.
                         const btScalar shapeMass = static_cast<btScalar>(mass * volume / totalVolume);
                         const btMatrix3x3 rotation(ToBullet(shape.localPose.q));
                         // R diag(I) R^T: scaled() multiplies the columns of the rotation, and the
                         // transpose completes the change from the shape's axes to the actor's.
                         btMatrix3x3 local = rotation.scaled(unit * shapeMass) * rotation.transpose();
                         // Parallel axes: m (|d|^2 E - d d^T).
                         const btVector3 d = ToBullet(shape.localPose.p) - centre;
                         const btScalar dd = d.length2();
                         for (int row = 0; row < 3; ++row)
                             for (int column = 0; column < 3; ++column)
                                 local[row][column] +=
                                     shapeMass * ((row == column ? dd : 0.0f) - d[row] * d[column]);
                         inertia = inertia + local;
                     });
    btMatrix3x3 axes;
    axes.setIdentity();
    // Jacobi rotations leave the principal moments on the diagonal of inertia and gather the turn
    // from the principal axes to the actor's in axes.
    inertia.diagonalize(axes, btScalar(1e-9), 32);
    btQuaternion frame;
    axes.getRotation(frame);
    // Rounding can leave a tiny negative moment, so each is held at zero or above.
    const Vec3 principal{std::max(inertia[0][0], 0.0f), std::max(inertia[1][1], 0.0f),
                         std::max(inertia[2][2], 0.0f)};
    body.setCMassLocalPose(Transform{FromBullet(frame), FromBullet(centre)});
    impl->mass = mass;
    impl->inertia = principal;
    impl->ApplyMassAndFlags();
    return true;
}
} // namespace physicskit
