// Character controllers and the vehicle library's sprung masses.
#include <algorithm>
#include <cmath>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/PhysicsKit/PhysicsKitInternal.h"

namespace physicskit
{
namespace
{
struct ControllerManagerImpl;

// Pairs a kinematic actor, which gives the character its place in the scene, with the capsule that
// move sweeps. The pose is kept only in the actor; getPosition and move read it from there.
struct ControllerImpl : Controller
{
    // The way to the scene for move and to the list of controllers, so the manager must outlive
    // its controllers.
    ControllerManagerImpl* manager = nullptr;
    RigidDynamic* actor = nullptr;
    CapsuleGeometry capsule;
    float contactOffset = 0.01f;
    UserControllerHitReport* report = nullptr;
    void* userData = nullptr;
};

// Owns its controllers: releasing the manager destroys those still listed.
struct ControllerManagerImpl : CharacterControllerManager
{
    Scene* scene = nullptr;
    KitVector<ControllerImpl*> controllers;
};

ControllerImpl* Impl(Controller* controller)
{
    return static_cast<ControllerImpl*>(controller);
}
const ControllerImpl* Impl(const Controller* controller)
{
    return static_cast<const ControllerImpl*>(controller);
}
ControllerManagerImpl* Impl(CharacterControllerManager* manager)
{
    return static_cast<ControllerManagerImpl*>(manager);
}
const ControllerManagerImpl* Impl(const CharacterControllerManager* manager)
{
    return static_cast<const ControllerManagerImpl*>(manager);
}

// The capsule's x axis turned onto y.
constexpr float kHalfSqrt2 = 0.70710677f;

// Leaves the manager's list alone. The caller must take the controller off it, or drop the whole
// list as the manager's release does.
void DestroyController(ControllerImpl* controller)
{
    if (controller->actor != nullptr)
    {
        // The actor leaves its scene before its release; one that is in no scene skips this.
        if (controller->actor->getScene() != nullptr)
            controller->actor->getScene()->removeActor(*controller->actor, false);
        controller->actor->release();
    }
    KitDelete(controller);
}
} // namespace

CharacterControllerManager* CreateControllerManager(Scene& scene)
{
    if (CreationFails(Creation::kControllerManager))
        return nullptr;
    ControllerManagerImpl* manager = KitNew<ControllerManagerImpl>("ControllerManager");
    // The scene is kept by address and not owned.
    if (manager != nullptr)
        manager->scene = &scene;
    return manager;
}

Scene& CharacterControllerManager::getScene() const
{
    return *Impl(this)->scene;
}

// Builds the actor and its shape first, then the controller, and joins the scene and the list
// last, so a failure on the way has only the actor to release.
Controller* CharacterControllerManager::createController(const CapsuleControllerDesc& desc)
{
    ControllerManagerImpl* manager = Impl(this);
    Physics* physics = GetPhysics();
    Material* material = desc.material;
    // A description without a material takes the first one the physics object lists; if there is
    // none, the check below rejects it.
    if (material == nullptr && physics != nullptr && physics->getNbMaterials() > 0)
        physics->getMaterials(&material, 1);
    // The comparisons are negated so that NaN fails them too. Adding the coordinates tests all
    // three at once, since one infinite or NaN value makes the sum non-finite. A height of zero is
    // allowed.
    if (physics == nullptr || material == nullptr || !(desc.radius > 0.0f) || !(desc.height >= 0.0f) ||
        !(desc.contactOffset > 0.0f) || !std::isfinite(desc.position.x + desc.position.y + desc.position.z))
    {
        ReportError(kInvalidParameter, "ControllerManager::createController: the description is not usable",
                    __FILE__, __LINE__);
        return nullptr;
    }
    const Transform pose{Quat{},
                         Vec3{static_cast<float>(desc.position.x), static_cast<float>(desc.position.y),
                              static_cast<float>(desc.position.z)}};
    RigidDynamic* actor = physics->createRigidDynamic(pose);
    if (actor == nullptr)
        return nullptr;
    // Kinematic, so the solver's forces don't push it; move places it with setGlobalPose.
    actor->setRigidBodyFlag(kRigidBodyKinematic, true);
    CapsuleGeometry capsule;
    capsule.radius = desc.radius;
    capsule.halfHeight = desc.height * 0.5f;
    Shape* shape = actor->createShape(capsule, *material, kShapeSimulation | kShapeSceneQuery);
    ControllerImpl* controller = shape != nullptr ? KitNew<ControllerImpl>("Controller") : nullptr;
    if (controller == nullptr)
    {
        actor->release();
        return nullptr;
    }
    // A quarter turn about z: 0.7071 is the sine and cosine of the half angle, 45 degrees. move
    // sweeps with the same turn, and the two must stay alike or the sweep would test a capsule
    // lying on its side.
    shape->setLocalPose(Transform{Quat{0.0f, 0.0f, kHalfSqrt2, kHalfSqrt2}, Vec3{}});
    manager->scene->addActor(*actor);
    controller->manager = manager;
    controller->actor = actor;
    controller->capsule = capsule;
    controller->contactOffset = desc.contactOffset;
    controller->report = desc.reportCallback;
    controller->userData = desc.userData;
    manager->controllers.push_back(controller);
    return controller;
}

uint32_t CharacterControllerManager::getNbControllers() const
{
    return static_cast<uint32_t>(Impl(this)->controllers.size());
}

// Indices follow the order of creation and shift down when an earlier controller is released; one
// past the end gives null.
Controller* CharacterControllerManager::getController(uint32_t index) const
{
    const ControllerManagerImpl* manager = Impl(this);
    return index < manager->controllers.size() ? manager->controllers[index] : nullptr;
}

void CharacterControllerManager::release()
{
    ControllerManagerImpl* manager = Impl(this);
    // Calls DestroyController and not Controller::release, which would erase from the list this
    // loop is walking.
    for (ControllerImpl* controller : manager->controllers)
        DestroyController(controller);
    manager->controllers.clear();
    KitDelete(manager);
}

RigidDynamic* Controller::getActor() const
{
    return Impl(this)->actor;
}

ExtendedVec3 Controller::getPosition() const
{
    const Vec3 p = Impl(this)->actor->getGlobalPose().p;
    return ExtendedVec3{p.x, p.y, p.z};
}

void* Controller::getUserData() const
{
    return Impl(this)->userData;
}

namespace
{
// The moving controller's own actor never blocks it; another controller's
// blocks unless the filter says the two pass through each other.
struct MoveFilter : SweepShapeFilter
{
    bool accept(const ShapeImpl&, const ActorImpl& actor) const override
    {
        // The sweep starts inside the controller's own capsule, so without this it could hit
        // itself at once.
        if (&actor == static_cast<const ActorImpl*>(self->actor))
            return false;
        const ControllerImpl* other = ControllerOf(actor);
        return other == nullptr || filter == nullptr || filter->filter(*self, *other);
    }
    // A linear search by actor among this manager's controllers; null means an ordinary actor.
    // move uses it as well, to choose which report to send.
    const ControllerImpl* ControllerOf(const ActorImpl& actor) const
    {
        for (const ControllerImpl* controller : self->manager->controllers)
            if (static_cast<const ActorImpl*>(controller->actor) == &actor)
                return controller;
        return nullptr;
    }
    const ControllerImpl* self = nullptr;
    ControllerFilterCallback* filter = nullptr;
};

float Length(const Vec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
Vec3 Scaled(const Vec3& v, float s)
{
    return Vec3{v.x * s, v.y * s, v.z * s};
}
Vec3 Plus(const Vec3& a, const Vec3& b)
{
    return Vec3{a.x + b.x, a.y + b.y, a.z + b.z};
}
float DotOf(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Bounds the slides in one move, for instance in a corner where each surface turns the motion
// towards the other. Motion left after the last pass is dropped.
constexpr int kMovePasses = 5;
} // namespace

// Sweeps the capsule along the displacement, stops short of what it hits, slides the rest along
// the surface and tries again. The actor is moved once, at the end. The result combines the
// collision flags of all passes and is 0 if nothing was hit.
uint32_t Controller::move(const Vec3& displacement, float minDistance, ControllerFilterCallback* filter)
{
    ControllerImpl* controller = Impl(this);
    Scene& scene = controller->manager->getScene();
    const Transform start = controller->actor->getGlobalPose();
    Vec3 position = start.p;
    Vec3 remaining = displacement;
    MoveFilter accept;
    accept.self = controller;
    accept.filter = filter;
    // The floor keeps the division by length below away from zero even if minDistance is 0.
    const float limit = std::max(minDistance, 1e-6f);
    const float skin = controller->contactOffset;
    uint32_t flags = 0;
    for (int pass = 0; pass < kMovePasses; ++pass)
    {
        const float length = Length(remaining);
        // A NaN or infinite displacement ends here on the first pass and leaves the controller
        // where it was.
        if (!std::isfinite(length) || length <= limit)
            break;
        const Vec3 direction = Scaled(remaining, 1.0f / length);
        const Transform capsulePose{Quat{0.0f, 0.0f, kHalfSqrt2, kHalfSqrt2}, position};
        CapsuleSweepHit hit;
        // Sweeping further by the contact offset also finds a surface just beyond the end of the
        // motion, so the gap to it can be kept.
        if (!SweepCapsule(scene, controller->capsule, capsulePose, direction, length + skin, accept, hit))
        {
            position = Plus(position, remaining);
            break;
        }
        // The contact offset is kept along the surface normal.
        const float approach = -DotOf(direction, hit.normal);
        // Head on, a hit at 0.5 with an offset of 0.01 gives a travel of 0.49. At 45 degrees
        // approach is 0.707 and the pull-back grows to about 0.014, which keeps the same gap along
        // the normal. The clamp prevents moving backwards or beyond the request.
        const float travel = std::min(std::max(hit.distance - skin / approach, 0.0f), length);
        position = Plus(position, Scaled(direction, travel));
        // A normal within 45 degrees of straight up counts as ground, within 45 degrees of
        // straight down as a ceiling, and the rest as sides. Flags add up over the passes, so a
        // step along a wall on the ground can return both.
        flags |= hit.normal.y > kHalfSqrt2
                     ? kControllerCollisionDown
                     : (hit.normal.y < -kHalfSqrt2 ? kControllerCollisionUp : kControllerCollisionSides);
        // Called in the middle of the move: the actor still has its starting pose, so getPosition
        // inside the callback returns the old place.
        if (controller->report != nullptr)
        {
            const ControllerImpl* other = accept.ControllerOf(*hit.actor);
            ControllerHit base;
            base.controller = controller;
            base.worldPos = ExtendedVec3{hit.point.x, hit.point.y, hit.point.z};
            base.worldNormal = hit.normal;
            base.dir = direction;
            base.length = length;
            if (other != nullptr)
            {
                ControllersHit report;
                static_cast<ControllerHit&>(report) = base;
                report.other = const_cast<ControllerImpl*>(other);
                controller->report->onControllerHit(report);
            }
            else
            {
                ControllerShapeHit report;
                static_cast<ControllerHit&>(report) = base;
                report.shape = hit.shape;
                report.actor = hit.actor;
                report.triangleIndex = hit.triangleIndex;
                controller->report->onShapeHit(report);
            }
        }
        // What is left of the pass, with its part into the surface taken off.
        remaining = Scaled(direction, length - travel);
        // On a floor with normal (0, 1, 0), a remainder of (1, -1, 0) becomes (1, 0, 0): the fall
        // is gone and the walk goes on.
        remaining = Plus(remaining, Scaled(hit.normal, -DotOf(remaining, hit.normal)));
    }
    // The position is the sum of all passes; the rotation is the one the actor had at the start.
    controller->actor->setGlobalPose(Transform{start.q, position});
    return flags;
}

// Off the list before it is destroyed, so that ControllerOf in a later move can't come across a
// freed controller.
void Controller::release()
{
    ControllerImpl* controller = Impl(this);
    KitVector<ControllerImpl*>& list = controller->manager->controllers;
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (list[i] == controller)
        {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    DestroyController(controller);
}

// ---------------------------------------------------------------------------
// Sprung masses.

namespace
{
// Solves the n x n system (n at most 3) in place by elimination with partial
// pivoting; false when it is singular.
bool Solve(double matrix[3][3], double vector[3], int n)
{
    for (int column = 0; column < n; ++column)
    {
        int pivot = column;
        // Taking the largest entry as divisor keeps the factors at most 1 below the pivot and so
        // limits rounding errors.
        for (int row = column + 1; row < n; ++row)
            if (std::fabs(matrix[row][column]) > std::fabs(matrix[pivot][column]))
                pivot = row;
        // The matrix and vector may already be changed when this returns false, so the caller has
        // to build them afresh for another try.
        if (std::fabs(matrix[pivot][column]) < 1e-9)
            return false;
        for (int k = 0; k < n; ++k)
            std::swap(matrix[column][k], matrix[pivot][k]);
        std::swap(vector[column], vector[pivot]);
        // Clears the column above the pivot as well as below, which leaves a diagonal matrix; one
        // division per row then finishes the job.
        for (int row = 0; row < n; ++row)
        {
            if (row == column)
                continue;
            const double factor = matrix[row][column] / matrix[column][column];
            for (int k = column; k < n; ++k)
                matrix[row][k] -= factor * matrix[column][k];
            vector[row] -= factor * vector[column];
        }
    }
    for (int row = 0; row < n; ++row)
        vector[row] /= matrix[row][row];
    return true;
}

float Along(const Vec3& v, uint32_t axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}
} // namespace

// Shares totalMass among the wheels so that it balances at centreOfMass. Wheels at -1 and 1 along
// one axis, with the centre at 0.5 and a mass of 100, get 25 and 75. On null arrays or a count of
// zero nothing is written.
void VehicleComputeSprungMasses(uint32_t count, const Vec3* offsets, const Vec3& centreOfMass,
                                float totalMass, uint32_t gravityAxis, float* sprungMasses)
{
    if (count == 0 || offsets == nullptr || sprungMasses == nullptr)
        return;
    // The two axes across gravity: with gravity along 1 (y) they are 2 (z) and 0 (x).
    const uint32_t axisA = (gravityAxis + 1) % 3;
    const uint32_t axisB = (gravityAxis + 2) % 3;
    // The masses m solve A m = b with the rows of A: 1, the first and the
    // second coordinate across gravity; the smallest solution is m = A^T y
    // with (A A^T) y = b. Wheels on one line keep the rows 1 and the
    // coordinate along the line; a single spot, the first row.
    double meanA = 0.0, meanB = 0.0;
    for (uint32_t i = 0; i < count; ++i)
    {
        meanA += Along(offsets[i], axisA);
        meanB += Along(offsets[i], axisB);
    }
    meanA /= count;
    meanB /= count;
    double spreadAA = 0.0, spreadAB = 0.0, spreadBB = 0.0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const double a = Along(offsets[i], axisA) - meanA;
        const double b = Along(offsets[i], axisB) - meanB;
        spreadAA += a * a;
        spreadAB += a * b;
        spreadBB += b * b;
    }
    // The line's direction: the larger spread's axis of the 2 x 2 spread.
    const double trace = spreadAA + spreadBB;
    // Together with the trace this gives the larger eigenvalue of the spread matrix, the spread
    // along the line that fits the wheels best; trace - largest is what remains across it.
    const double root = std::sqrt((spreadAA - spreadBB) * (spreadAA - spreadBB) + 4.0 * spreadAB * spreadAB);
    const double largest = 0.5 * (trace + root);
    double lineA = spreadAB, lineB = largest - spreadAA;
    // Both parts vanish when the spread already lies along the first axis or is equal in all
    // directions, so the direction is picked by hand before it is divided by its length.
    if (std::fabs(lineA) + std::fabs(lineB) < 1e-12)
    {
        lineA = spreadAA >= spreadBB ? 1.0 : 0.0;
        lineB = 1.0 - lineA;
    }
    const double lineLength = std::sqrt(lineA * lineA + lineB * lineB);
    lineA /= lineLength;
    lineB /= lineLength;

    // Measured from the wheels' mean, as the rows are, so both sides of the equations share one
    // origin.
    const double centreA = Along(centreOfMass, axisA) - meanA;
    const double centreB = Along(centreOfMass, axisB) - meanB;
    // Tries the full balance first, then balance along the line only, then no balance: with one
    // row every wheel gets totalMass / count.
    for (int rows = 3; rows >= 1; --rows)
    {
        auto row = [&](int r, uint32_t i) -> double
        {
            const double a = Along(offsets[i], axisA) - meanA;
            const double b = Along(offsets[i], axisB) - meanB;
            if (r == 0)
                return 1.0;
            if (rows == 3)
                return r == 1 ? a : b;
            return a * lineA + b * lineB;
        };
        // Declared inside the loop because each attempt has its own size and Solve overwrites both
        // gram and target.
        double gram[3][3] = {};
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < rows; ++c)
                for (uint32_t i = 0; i < count; ++i)
                    gram[r][c] += row(r, i) * row(c, i);
        // The first equation fixes the sum of the masses, the others their moments about the
        // wheels' mean.
        double target[3] = {totalMass, 0.0, 0.0};
        if (rows == 3)
        {
            target[1] = totalMass * centreA;
            target[2] = totalMass * centreB;
        }
        else if (rows == 2)
            target[1] = totalMass * (centreA * lineA + centreB * lineB);
        // A spread too small against the wheel spacing counts as none.
        if (rows >= 2 && largest < 1e-9 * count)
            continue;
        // Wheels almost in line: for a spread of 2 along the line, anything below 0.000002 across
        // it falls back to two rows.
        if (rows == 3 && (trace - largest) < 1e-6 * largest)
            continue;
        if (!Solve(gram, target, rows))
            continue;
        // target now holds y, so each wheel's mass is its column of A times y. In the two-wheel
        // example y is (50, 25), giving 50 - 25 and 50 + 25.
        for (uint32_t i = 0; i < count; ++i)
        {
            double mass = 0.0;
            for (int r = 0; r < rows; ++r)
                mass += row(r, i) * target[r];
            sprungMasses[i] = static_cast<float>(mass);
        }
        return;
    }
}
} // namespace physicskit
