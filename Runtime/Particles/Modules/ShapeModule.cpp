/*
 * Places newly emitted particles on or in an emitter shape, points their velocities, and estimates
 * the box those particles can reach. Awake stores the owner, resolves the mesh and seeds the
 * generator, and Emit then draws from that one generator for each particle in turn. Because the
 * generator's state carries over between calls, changing the number or order of draws in a shape
 * shifts the results for the particles after it. ComputeEmissionBounds draws nothing and works
 * from the same fields, so a change to a shape in Emit usually needs a matching change there.
 */
#include "Runtime/Particles/Modules/ShapeModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticlePlayback.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
const float kTwoPi = 6.28318530718f;
const float kDegToRad = 0.0174532925f;

template <class T> T Clamped(T x, T lo, T hi)
{
    // NaN goes to the lower bound.
    return x >= lo ? (x <= hi ? x : hi) : lo;
}

float AtLeast(float x, float lo)
{
    // Written as a comparison that NaN fails, so NaN becomes lo; std::max(x, lo) would let it
    // through.
    return x >= lo ? x : lo;
}

// A full turn from one draw.
float RandomAngle(Rand& random, float range = kTwoPi)
{
    return range * (1.0f - random.GetFloat());
}

// A uniform direction on the unit sphere.
Vector3f RandomUnitVector(Rand& random)
{
    // Equal slices of z cover equal areas of a sphere, so a uniform z and a uniform angle spread
    // the directions evenly, without crowding at the poles.
    const float z = 1.0f - 2.0f * random.GetFloat();
    const float phi = RandomAngle(random);
    // Rounding can push 1 - z * z slightly below zero, and the square root would then be NaN.
    const float rho = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return Vector3f(rho * std::cos(phi), rho * std::sin(phi), z);
}

// (cos, sin) of a random angle, made unit length (both 0 when degenerate).
void RandomUnitCircle(Rand& random, float& c, float& s)
{
    const float phi = RandomAngle(random);
    c = std::cos(phi);
    s = std::sin(phi);
    const float length = std::sqrt(c * c + s * s);
    if (length > 1e-5f)
    {
        c /= length;
        s /= length;
    }
    else
        c = s = 0.0f;
}

// A direction tilted outwards from z by up to the cone angle.
Vector3f RandomConeDirection(Rand& random, float sinAngle, float cosAngle)
{
    // The result is not unit length: z stays at cosAngle while the sideways part grows with k, and
    // Emit normalizes it later. At 25 degrees a second draw of 0.75 gives k = 0.5, a sideways
    // length of about 0.211 against 0.906, and so a tilt of about 13 degrees.
    const float phi = RandomAngle(random);
    const float k = std::sqrt(1.0f - random.GetFloat());
    return Vector3f(sinAngle * k * std::cos(phi), sinAngle * k * std::sin(phi), cosAngle);
}

// `base` moved `depth` along the direction d (nothing for a degenerate d).
Vector3f AlongDirection(const Vector3f& base, const Vector3f& d, float depth)
{
    // Dividing by the length makes depth a true distance even though the cone directions passed in
    // are not normalized.
    const float length = Magnitude(d);
    return length > 1e-5f ? base + d * (depth / length) : base;
}
} // namespace

// The generator holds seed 0 only until Awake or SetRandomSeed replaces it.
ShapeModule::ShapeModule()
    : ParticleSystemModule(true), type(kCone), radius(1.0f), angle(25.0f), length(5.0f), boxX(1.0f),
      boxY(1.0f), boxZ(1.0f), arc(360.0f), placementMode(0), m_MeshMaterialIndex(0), m_MeshNormalOffset(0.0f),
      m_UseMeshMaterialIndex(false), m_UseMeshColors(true), randomDirection(false), m_System(nullptr),
      m_Random(0)
{
}

void ShapeModule::CheckConsistency()
{
    type = Clamped<int32_t>(type, 0, kMaxType);
    placementMode = Clamped<int32_t>(placementMode, 0, 2);
    angle = Clamped(angle, 0.0f, 90.0f);
    // The minimum also keeps shapes that use the position as direction, such as the sphere shell,
    // clear of the zero-length cutoff in Emit.
    radius = AtLeast(radius, 0.01f);
    length = AtLeast(length, 0.0f);
    boxX = AtLeast(boxX, 0.0f);
    boxY = AtLeast(boxY, 0.0f);
    boxZ = AtLeast(boxZ, 0.0f);
    arc = Clamped(arc, 0.0f, 360.0f);
    // The index can only be checked against a resolved mesh; until then it keeps its value. Three
    // submeshes allow 0 to 2, and the inner max keeps the upper bound at 0 for a mesh without
    // submeshes.
    if (const Mesh* mesh = m_MeshState.mesh)
        m_MeshMaterialIndex =
            Clamped<int32_t>(m_MeshMaterialIndex, 0, std::max(mesh->GetSubMeshCount() - 1, 0));
}

void ShapeModule::Awake(ParticleSystem* system, const ParticlePlaybackSettings& settings)
{
    // The node is unlinked from any earlier list first, and the owner is stored before
    // ResolveMesh, which takes no arguments, so that it runs with the new system in place.
    m_MeshState.user.RemoveFromList();
    m_System = system;
    ResolveMesh();
    SetRandomSeed(settings);
}

void ShapeModule::SetRandomSeed(const ParticlePlaybackSettings& settings)
{
    // Calling this again with the same non-zero seed starts the sequence over, while a seed of 0
    // asks for another automatic seed on each call.
    m_Random.SetSeed(settings.randomSeed != 0 ? settings.randomSeed : NextAutoRandomSeed());
}

// Here count is the end index, not a number of particles: first = 10 and count = 12 shape
// particles 10 and 11. Each shape works in shape space and may leave direction at any length,
// since the code after the switch normalizes it.
void ShapeModule::Emit(const Matrix4x4f& matrix, const Vector3f& shapeScale, ParticleArrays& particles,
                       size_t first, size_t count, bool setAxis)
{
    // Without a resolved mesh (or its vertex data, or triangles) the mesh
    // shapes leave the particles where the initial module put them.
    if (IsMeshShape() && !CanSampleMesh())
        return;
    const float a = angle * kDegToRad;
    const float sinAngle = std::sin(a);
    const float cosAngle = std::cos(a);
    const float arcRange = arc / 360.0f * kTwoPi;
    // These two shapes handle randomDirection inside their own case, keeping the direction within
    // the cone, so the general replacement after the switch must pass them by.
    const bool randomInCone = type == kCone || type == kConeShell;
    for (size_t i = first; i < count; ++i)
    {
        Vector3f position(0.0f, 0.0f, 0.0f);
        Vector3f direction(0.0f, 0.0f, 1.0f);
        switch (type)
        {
        case kSphere:
        case kHemiSphere:
        {
            const Vector3f unit = RandomUnitVector(m_Random);
            // Volume grows with the cube of the radius, so the cube root fills the ball evenly: a
            // draw of 0.125 lands at half the radius.
            const float s = std::pow(m_Random.GetFloat(), 0.33333334f);
            position = unit * (radius * s);
            if (type == kHemiSphere)
                position.z = std::fabs(position.z);
            direction = position;
            break;
        }
        case kSphereShell:
        case kHemiSphereShell:
            position = RandomUnitVector(m_Random) * radius;
            if (type == kHemiSphereShell)
                position.z = std::fabs(position.z);
            direction = position;
            break;
        case kCone:
        {
            const float phi = RandomAngle(m_Random);
            // The square root spreads points evenly over the disc's area. Without randomDirection
            // the same k sets the tilt, so a particle at the centre goes straight along z and one
            // at the rim leans by the full angle.
            const float k = std::sqrt(1.0f - m_Random.GetFloat());
            const float c = std::cos(phi);
            const float s = std::sin(phi);
            position = Vector3f(radius * k * c, radius * k * s, 0.0f);
            direction = randomDirection ? RandomConeDirection(m_Random, sinAngle, cosAngle)
                                        : Vector3f(sinAngle * k * c, sinAngle * k * s, cosAngle);
            break;
        }
        case kBox:
        {
            const float hx = boxX * 0.5f;
            const float hy = boxY * 0.5f;
            const float hz = boxZ * 0.5f;
            const float u1 = m_Random.GetFloat();
            const float u2 = m_Random.GetFloat();
            const float u3 = m_Random.GetFloat();
            // Maps each draw from +half to -half of the side: with boxX = 2, a draw of 0.25 gives
            // 0.75 - 0.25 = 0.5.
            position =
                Vector3f(hx * (1.0f - u1) - hx * u1, hy * (1.0f - u2) - hy * u2, hz * (1.0f - u3) - hz * u3);
            direction = Vector3f(0.0f, 0.0f, 1.0f);
            break;
        }
        case kConeShell:
        {
            float c, s;
            RandomUnitCircle(m_Random, c, s);
            position = Vector3f(radius * c, radius * s, 0.0f);
            direction = randomDirection ? RandomConeDirection(m_Random, sinAngle, cosAngle)
                                        : Vector3f(sinAngle * c, sinAngle * s, cosAngle);
            break;
        }
        case kConeVolume:
        {
            const float phi = RandomAngle(m_Random);
            const float k = std::sqrt(1.0f - m_Random.GetFloat());
            const float c = std::cos(phi);
            const float s = std::sin(phi);
            const Vector3f base(radius * k * c, radius * k * s, 0.0f);
            direction = Vector3f(sinAngle * k * c, sinAngle * k * s, cosAngle);
            // The point slides from the base disc along its own direction, so the volume widens
            // with the cone. This happens before randomDirection can replace the direction, which
            // therefore changes the motion but not the place of birth.
            position = AlongDirection(base, direction, length * m_Random.GetFloat());
            break;
        }
        case kConeVolumeShell:
        {
            float c, s;
            RandomUnitCircle(m_Random, c, s);
            const Vector3f base(radius * c, radius * s, 0.0f);
            direction = Vector3f(sinAngle * c, sinAngle * s, cosAngle);
            position = AlongDirection(base, direction, length * m_Random.GetFloat());
            break;
        }
        case kCircle:
        {
            const float phi = RandomAngle(m_Random, arcRange);
            const float u = m_Random.GetFloat();
            // The distance is linear in the draw, so points lie denser towards the centre than
            // with the square root the cones use.
            const float distance = 1e-5f * u + radius * (1.0f - u);
            position = Vector3f(distance * std::cos(phi), distance * std::sin(phi), 0.0f);
            direction = position;
            break;
        }
        case kCircleEdge:
        {
            const float phi = RandomAngle(m_Random, arcRange);
            position = Vector3f(radius * std::cos(phi), radius * std::sin(phi), 0.0f);
            direction = position;
            break;
        }
        case kMesh:
        case kMeshRenderer:
        case kSkinnedMeshRenderer:
            SampleMesh(position, direction, particles.m_Color[i]);
            break;
        default: // kSingleSidedEdge
        {
            const float u = m_Random.GetFloat();
            position = Vector3f(radius * (1.0f - u) - radius * u, 0.0f, 0.0f);
            direction = Vector3f(0.0f, 1.0f, 0.0f);
            break;
        }
        }

        if (randomDirection && !randomInCone)
            direction = RandomUnitVector(m_Random);
        // A direction too short to normalize becomes zero, which leaves the particle without
        // velocity.
        const float directionLength = Magnitude(direction);
        direction = directionLength > 1e-5f ? direction / directionLength : Vector3f(0.0f, 0.0f, 0.0f);

        // shapeScale stretches only the offset; the velocity below goes through the matrix alone.
        const Vector3f carried = matrix.MultiplyVector3(Scale(position, shapeScale));
        particles.m_Position[i] = particles.m_Position[i] + carried;
        particles.m_Velocity[i] = matrix.MultiplyVector3(direction * Magnitude(particles.m_Velocity[i]));
        if (particles.m_UsesAxisOfRotation && setAxis)
        {
            const Vector3f forward(0.0f, 0.0f, 1.0f);
            // For a unit direction the squared length of this cross product is the squared sine of
            // its tilt from z, so 0.01 rejects tilts under about 5.7 degrees. The offset is tried
            // next and then the y axis, so Normalize is not handed a near-zero vector.
            Vector3f axis = Cross(forward, direction);
            if (SqrMagnitude(axis) <= 0.01f)
                axis = Cross(forward, carried);
            if (SqrMagnitude(axis) <= 0.01f)
                axis = Vector3f(0.0f, 1.0f, 0.0f);
            particles.m_AxisOfRotation[i] = Normalize(axis);
        }
    }
}

void ShapeModule::ComputeEmissionBounds(Vector3f& boxMin, Vector3f& boxMax, const Vector3f& scale,
                                        float travel[2]) const
{
    const float sinAngle = std::sin(angle * kDegToRad);
    const float cosAngle = std::cos(angle * kDegToRad);
    switch (type)
    {
    case kSphere:
    case kSphereShell:
        boxMin = Vector3f(-radius, -radius, -radius);
        boxMax = Vector3f(radius, radius, radius);
        break;
    case kHemiSphere:
    case kHemiSphereShell:
        boxMin = Vector3f(-radius, -radius, 0.0f);
        boxMax = Vector3f(radius, radius, radius);
        break;
    case kCone:
    case kConeShell:
        boxMin = Vector3f(-radius, -radius, 0.0f);
        boxMax = Vector3f(radius, radius, 0.0f);
        break;
    case kBox:
        boxMax = Vector3f(boxX * 0.5f, boxY * 0.5f, boxZ * 0.5f);
        boxMin = boxMax * -1.0f;
        break;
    case kConeVolume:
    case kConeVolumeShell:
    {
        // The rim moves outwards by length * sinAngle: radius 1, length 5 and 25 degrees give
        // about 3.11 sideways and 4.53 in height.
        const float m = radius + length * sinAngle;
        boxMin = Vector3f(-m, -m, 0.0f);
        boxMax = Vector3f(m, m, length * cosAngle);
        break;
    }
    case kCircle:
    case kCircleEdge:
        boxMin = Vector3f(-radius, -radius, -0.1f);
        boxMax = Vector3f(radius, radius, 0.1f);
        break;
    case kSingleSidedEdge:
        boxMin = Vector3f(-radius, -0.1f, -0.1f);
        boxMax = Vector3f(radius, 0.1f, 0.1f);
        break;
    default:
        // The mesh shapes: the resolved mesh's box; no mesh, no extent.
        if (const Mesh* mesh = m_MeshState.mesh)
        {
            boxMin = mesh->GetBounds().GetMin();
            boxMax = mesh->GetBounds().GetMax();
        }
        else
        {
            boxMin = Vector3f(0.0f, 0.0f, 0.0f);
            boxMax = Vector3f(0.0f, 0.0f, 0.0f);
        }
        break;
    }
    boxMin = Scale(boxMin, scale);
    boxMax = Scale(boxMax, scale);

    // lower and upper bound the unit start direction on each axis. Shapes not narrowed below, such
    // as spheres, circles and meshes, keep the full range from -1 to 1.
    Vector3f lower(-1.0f, -1.0f, -1.0f);
    Vector3f upper(1.0f, 1.0f, 1.0f);
    const bool cones = type == kCone || type == kConeShell || type == kConeVolume || type == kConeVolumeShell;
    if (randomDirection)
    {
        if (type == kCone || type == kConeShell)
        {
            lower = Vector3f(-sinAngle, -sinAngle, 0.0f);
            upper = Vector3f(sinAngle, sinAngle, 1.0f);
        }
        else
        {
            // With a range symmetric about zero the sign of a travel length makes no difference to
            // the reach, so only its size is kept.
            travel[0] = std::fabs(travel[0]);
            travel[1] = std::fabs(travel[1]);
        }
    }
    else if (type == kHemiSphere || type == kHemiSphereShell)
        lower.z = 0.0f;
    else if (cones)
    {
        lower = Vector3f(-sinAngle, -sinAngle, 0.0f);
        upper = Vector3f(sinAngle, sinAngle, 1.0f);
    }
    else if (type == kBox)
    {
        lower = Vector3f(0.0f, 0.0f, 0.0f);
        upper = Vector3f(0.0f, 0.0f, 1.0f);
    }
    else if (type == kSingleSidedEdge)
    {
        lower = Vector3f(0.0f, 0.0f, 0.0f);
        upper = Vector3f(0.0f, 1.0f, 0.0f);
    }

    const float vmin = travel[0];
    const float vmax = travel[1];
    // Travel is added after scaling, so scale does not affect it. A box with boxZ = 1, unit scale
    // and vmax = 5 reaches from -0.5 to 5.5 in z. Comparing with the old box keeps a negative vmax
    // from shrinking it.
    boxMin = min(boxMin + lower * vmax, boxMin);
    boxMax = max(boxMax + upper * vmax, boxMax);
    // A negative vmin swaps which of the two products is smaller, so both are compared on each
    // side.
    boxMin = min(min(lower * vmin, upper * vmin), boxMin);
    boxMax = max(max(lower * vmin, upper * vmin), boxMax);
}

ORVEX_INSTANTIATE_TRANSFER(ShapeModule);
