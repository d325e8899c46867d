/*
 * Wraps a Bullet dynamics world as a scene of actors, shapes and cloths that is stepped in the
 * background. simulate applies kinematic targets and starts a task; that task steps the world,
 * compares the touching shape pairs with those of the step before and queues what changed;
 * fetchResults waits for the done flag and hands the queues to the event callback. One filter
 * decides for a shape pair whether it collides, is solved and is reported. Contact points carry
 * the index of their shape within its actor, so a body whose shape list changes must leave the
 * world and join it again.
 */
#include <algorithm>
#include <cmath>
#include <mutex>
#include <thread>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/PhysicsKit/PhysicsKitInternal.h"

namespace physicskit
{
namespace
{
// A pair whose filter flags hold none of these bits asks for no touch report.
constexpr uint32_t kNotifyBits = kPairNotifyTouchFound | kPairNotifyTouchPersists | kPairNotifyTouchLost;

// CreateActor stores the actor in the body's user pointer, so this holds for bodies made there.
ActorImpl* ActorOf(const btCollisionObject* object)
{
    return static_cast<ActorImpl*>(object->getUserPointer());
}

uint32_t Attributes(const ShapeImpl* shape)
{
    return (shape->flags & kShapeTrigger) != 0 ? kFilterObjectTrigger : 0u;
}

// A trigger counts as simulating: it needs overlap detection although it answers no contact.
bool Simulates(const ShapeImpl& shape)
{
    return (shape.flags & (kShapeSimulation | kShapeTrigger)) != 0;
}
// The trigger bit overrides the simulation bit. A shape with both set gives a masked value that
// differs from kShapeSimulation alone, so it is not solid, yet Simulates still accepts it.
bool IsSolid(const ShapeImpl& shape)
{
    return (shape.flags & (kShapeSimulation | kShapeTrigger)) == kShapeSimulation;
}

// A manifold point names the two shapes it belongs to: the solver's
// identifiers of the point carry this mark and each shape's index in its actor.
constexpr int kShapeIndexMark = -0x5A17;

// Walks from the innermost wrapper outwards and stops at the first geometry with a user pointer,
// which AttachShape sets on the outermost geometry of a shape. The result is null when no level
// names a shape.
const ShapeImpl* ShapeOfWrapper(const btCollisionObjectWrapper* wrapper)
{
    // A triangle of a mesh or a child of a compound sits below its shape.
    for (; wrapper != nullptr; wrapper = wrapper->m_parent)
    {
        if (void* shape = wrapper->getCollisionShape()->getUserPointer())
            return static_cast<const ShapeImpl*>(shape);
    }
    return nullptr;
}

// The shape of an actor that has one, read from the solver's side: such a
// body collides as that shape's own geometry, which names its shape (a
// compound or the empty shape names none). The solver reads that geometry
// for the pair anyway; the actor and its shape list it does not.
ShapeImpl* SoleShape(const btCollisionObject* object)
{
    const btCollisionShape* geometry = object->getCollisionShape();
    return geometry != nullptr ? static_cast<ShapeImpl*>(geometry->getUserPointer()) : nullptr;
}

// Linear search for the shape's place in its actor's list. The answer holds until that list
// changes; -1 stands for a shape that is null, detached or not listed.
int IndexInActor(const ShapeImpl* shape)
{
    if (shape == nullptr || shape->actor == nullptr)
        return -1;
    const auto& shapes = shape->actor->shapes;
    const auto found = std::find(shapes.begin(), shapes.end(), shape);
    return found == shapes.end() ? -1 : static_cast<int>(found - shapes.begin());
}

// Takes the short way for a body that collides as its one shape, where the index is 0 without
// reading the actor. Other bodies go through the wrapper chain and the actor's list.
int ShapeIndexOfWrapper(const btCollisionObjectWrapper* wrapper)
{
    // The body's own geometry of its actor's one shape: that shape is first.
    const btCollisionObject* body = wrapper->getCollisionObject();
    if (wrapper->getCollisionShape() == body->getCollisionShape() && SoleShape(body) != nullptr)
        return 0;
    return IndexInActor(ShapeOfWrapper(wrapper));
}

// Bullet calls this for a contact point it has added or replaced, with the wrappers in the order
// of the manifold's bodies. It overwrites the part and triangle numbers of the point, which are
// not needed here, with the mark and the two shape indices that ManifoldShapes reads back.
bool MarkContactShapes(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int, int,
                       const btCollisionObjectWrapper* wrapper1, int, int)
{
    point.m_partId0 = kShapeIndexMark;
    point.m_partId1 = kShapeIndexMark;
    point.m_index0 = ShapeIndexOfWrapper(wrapper0);
    point.m_index1 = ShapeIndexOfWrapper(wrapper1);
    return false;
}

// Inverse of ShapeIndexOfWrapper, for the same body. A sole shape answers only to index 0, and an
// index of -1 or past the end of the list gives null.
ShapeImpl* ShapeAt(const btCollisionObject* object, int index)
{
    if (ShapeImpl* sole = SoleShape(object))
        return index == 0 ? sole : nullptr;
    const ActorImpl* actor = ActorOf(object);
    return index >= 0 && static_cast<size_t>(index) < actor->shapes.size()
               ? actor->shapes[static_cast<size_t>(index)]
               : nullptr;
}

// The shape pair of a manifold (one per pair of shapes), as body 0, body 1.
bool ManifoldShapes(const btPersistentManifold& manifold, ShapeImpl*& shape0, ShapeImpl*& shape1)
{
    if (manifold.getNumContacts() == 0)
        return false;
    // One manifold covers one pair of shapes, so its first point speaks for the others.
    const btManifoldPoint& point = manifold.getContactPoint(0);
    // Without the mark the index fields hold Bullet's own numbers, which must not be taken for
    // places in a shape list.
    if (point.m_partId0 != kShapeIndexMark || point.m_partId1 != kShapeIndexMark)
        return false;
    shape0 = ShapeAt(manifold.getBody0(), point.m_index0);
    shape1 = ShapeAt(manifold.getBody1(), point.m_index1);
    return shape0 != nullptr && shape1 != nullptr;
}

// The larger mode number wins when the two differ.
float Combine(float value0, CombineMode mode0, float value1, CombineMode mode1)
{
    switch (std::max(mode0, mode1))
    {
    case kCombineMin:
        return std::min(value0, value1);
    case kCombineMultiply:
        return value0 * value1;
    case kCombineMax:
        return std::max(value0, value1);
    // An unknown mode falls back to the average: 0.4 and 0.8 give 0.6.
    case kCombineAverage:
    default:
        return 0.5f * (value0 + value1);
    }
}

// Friction and restitution of the step, from the materials as they are now.
void ApplyMaterials(btPersistentManifold& manifold, const ShapeImpl& shape0, const ShapeImpl& shape1)
{
    // Overwrites what Bullet combined from its own body values. Without a material on both sides
    // those values stay. If either material disables friction the pair has none, whatever the
    // combine modes say.
    const MaterialImpl* material0 = shape0.material;
    const MaterialImpl* material1 = shape1.material;
    if (material0 == nullptr || material1 == nullptr)
        return;
    const bool frictionless = ((material0->flags | material1->flags) & kMaterialDisableFriction) != 0;
    const float friction = frictionless ? 0.0f
                                        : Combine(material0->dynamicFriction, material0->frictionCombine,
                                                  material1->dynamicFriction, material1->frictionCombine);
    const float restitution = Combine(material0->restitution, material0->restitutionCombine,
                                      material1->restitution, material1->restitutionCombine);
    for (int i = 0; i < manifold.getNumContacts(); ++i)
    {
        btManifoldPoint& point = manifold.getContactPoint(i);
        point.m_combinedFriction = friction;
        point.m_combinedRestitution = restitution;
    }
}

// Exact comparison on purpose of the shortcut in RebuildCollisionShape. A rotation written as w =
// -1 is the same rotation but fails here, which merely sends the shape through the compound.
bool IsIdentity(const Transform& pose)
{
    return pose.p.x == 0.0f && pose.p.y == 0.0f && pose.p.z == 0.0f && pose.q.x == 0.0f && pose.q.y == 0.0f &&
           pose.q.z == 0.0f && pose.q.w == 1.0f;
}
} // namespace

// Declared early because the Bullet hooks below hold a reference to the scene that owns them.
struct SceneImpl;

// Runs on the dispatcher's threads: calls the scene's filter shader.
struct KitCollisionDispatcher : btCollisionDispatcher
{
    KitCollisionDispatcher(btCollisionConfiguration* configuration, SceneImpl& owner)
        : btCollisionDispatcher(configuration), scene(owner)
    {
    }
    bool needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) override;
    bool needsResponse(const btCollisionObject* body0, const btCollisionObject* body1) override;
    SceneImpl& scene;
};

// Replaces Bullet's group and mask test in the pair cache, so pairs are kept or dropped by the
// scene's own filter.
struct KitOverlapFilter : btOverlapFilterCallback
{
    explicit KitOverlapFilter(SceneImpl& owner) : scene(owner) {}
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
    SceneImpl& scene;
};

// Solves the contacts of the shape pairs whose filter asks for it, each pair
// with its own materials.
struct KitConstraintSolver : btSequentialImpulseConstraintSolver
{
    explicit KitConstraintSolver(SceneImpl& owner) : scene(owner) {}
    void convertContacts(btPersistentManifold** manifolds, int count,
                         const btContactSolverInfo& info) override;
    SceneImpl& scene;
};

// Lives inside the scene and is set up again for each step, so a second step may not start before
// the first has been fetched.
struct StepTask : LightCpuTask
{
    explicit StepTask(SceneImpl& owner) : scene(owner) {}
    void run() override;
    // The step counts as finished only once its continuation has been told:
    // setting the flag is the task's last touch of the scene, so a fetch that
    // has seen it may release the scene at once.
    void release() override;
    const char* getName() const override { return "physicskit.stepTask"; }
    SceneImpl& scene;
};

// One event waiting for fetchResults. The events field holds a single found, persists or lost bit,
// and trigger tells which callback the pair goes to.
struct PendingContact
{
    TouchRecord record;
    uint32_t events;
    bool trigger;
};

// Holds both the solver and the bookkeeping around it. While simulating is true the step task owns
// the report lists and the world; the calling thread takes them back by seeing stepDone.
struct SceneImpl : Scene
{
    explicit SceneImpl(const SceneDesc& d)
        : desc(d), taskManager(*d.cpuDispatcher), dispatcher(&configuration, *this), solver(*this),
          world(&dispatcher, &broadphase, &solver, &configuration), overlapFilter(*this), stepTask(*this)
    {
        // Must be installed before the first body joins, since joining can already create
        // overlapping pairs.
        world.getPairCache()->setOverlapFilterCallback(&overlapFilter);
        world.setGravity(ToBullet(d.gravity));
        bounceThreshold = d.bounceThresholdVelocity;
    }

    // Pair flags and filter result of two shapes.
    uint32_t Filter(const ShapeImpl& shape0, const ShapeImpl& shape1, uint32_t& pairFlags) const
    {
        // Cleared first, so a pair that is killed here leaves no flags for the caller to act on.
        // The filter shader is not asked about shapes that neither simulate nor trigger.
        pairFlags = 0;
        if (!Simulates(shape0) || !Simulates(shape1))
            return kFilterKill;
        return desc.filterShader(Attributes(&shape0), shape0.simulationFilter, Attributes(&shape1),
                                 shape1.simulationFilter, pairFlags, desc.filterShaderData,
                                 desc.filterShaderDataSize);
    }
    bool SolvesContact(const ShapeImpl& shape0, const ShapeImpl& shape1) const
    {
        uint32_t flags = 0;
        // The two solid tests come first because they are cheap and spare the shader call for
        // triggers.
        return IsSolid(shape0) && IsSolid(shape1) && Filter(shape0, shape1, flags) == kFilterDefault &&
               (flags & kPairSolveContact) != 0;
    }
    bool Passes(const ShapeImpl& shape0, const ShapeImpl& shape1, bool solving) const
    {
        uint32_t flags = 0;
        return solving ? SolvesContact(shape0, shape1) : Filter(shape0, shape1, flags) == kFilterDefault;
    }
    // Whether any shape pair of the two bodies' actors is kept, or solves its contact.
    bool AnyShapePair(const btCollisionObject* body0, const btCollisionObject* body1, bool solving) const
    {
        // Two bodies that each collide as one shape need a single test and no read of their
        // actors. Otherwise the loops stop at the first pair that passes; an actor without shapes
        // never passes.
        const ShapeImpl* sole0 = SoleShape(body0);
        const ShapeImpl* sole1 = SoleShape(body1);
        if (sole0 != nullptr && sole1 != nullptr)
            return Passes(*sole0, *sole1, solving);
        for (const ShapeImpl* shape0 : ActorOf(body0)->shapes)
        {
            for (const ShapeImpl* shape1 : ActorOf(body1)->shapes)
            {
                if (Passes(*shape0, *shape1, solving))
                    return true;
            }
        }
        return false;
    }

    void CollectReports();
    void ForgetActor(const ActorImpl& actor, bool wakeOthers);
    void ForgetShape(const ShapeImpl& shape, bool wakeOthers);
    void ApplyKinematicTargets();

    SceneDesc desc;
    TaskManager taskManager;
    // Declaration order is construction order: the dispatcher reads the configuration while it is
    // built, and the world takes pointers to the dispatcher, broadphase and solver. Destruction
    // runs backwards, so the world goes before the parts it points to.
    btDefaultCollisionConfiguration configuration;
    KitCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    KitConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    KitOverlapFilter overlapFilter;
    StepTask stepTask;

    // An actor's sceneIndex is its place in this list, and actorIsDynamic must be changed in step
    // with it.
    KitVector<ActorImpl*> actors;
    // Beside each actor of the list: whether it is dynamic (the step's walks
    // over the dynamic actors then read no static one).
    KitVector<uint8_t> actorIsDynamic;
    KitVector<Cloth*> cloths;
    uint32_t staticCount = 0;
    uint32_t dynamicCount = 0;
    // Copied into the solver settings by simulate, so a change counts from the next step on.
    float bounceThreshold = 2.0f;
    SimulationEventCallback* callback = nullptr;

    bool simulating = false;
    // Stored with release order at the very end of the step and read with acquire order, which
    // makes the report lists visible to the fetching thread.
    std::atomic<bool> stepDone{false};
    float pendingTime = 0.0f;

    // Written by the step task, read by fetchResults after it has seen stepDone.
    KitVector<TouchRecord> touches;
    // The touches of the last finished step, kept sorted for the comparison with the next one.
    // Their firstPoint values index previousPoints, so the two lists are swapped together.
    KitVector<TouchRecord> previousTouches;
    KitVector<ContactPairPoint> points;
    KitVector<ContactPairPoint> previousPoints;
    // The manifolds of one pair (one per pair of child shapes) merged into one record.
    KitVector<TouchRecord> mergedTouches;
    KitVector<ContactPairPoint> mergedPoints;
    // Touch-lost reports of trigger pairs whose shape left while they touched,
    // delivered by the next fetch.
    KitVector<TriggerPair> removedTriggers;
    KitVector<PendingContact> pendingContacts;
    // What the filter told the solver's contact conversion, kept for the
    // step's reports at each manifold's place in the dispatcher's list (no
    // manifold comes or goes between the two): the step's count shifted left
    // by one, the low bit set when the pair asks for no report. The reports
    // then pass such a pair without reading its shapes again.
    uint32_t stepCount = 0;
    KitVector<uint32_t> quietConverted;
    KitVector<RigidActor*> woken;
    KitVector<RigidActor*> slept;
    KitVector<ContactPair> contactBatch;
    KitVector<TriggerPair> triggerBatch;
};

namespace
{
SceneImpl* Impl(Scene* scene)
{
    return static_cast<SceneImpl*>(scene);
}
const SceneImpl* Impl(const Scene* scene)
{
    return static_cast<const SceneImpl*>(scene);
}
// Static and dynamic actors are both built as ActorImpl, and its type field tells them apart;
// hence the way through RigidDynamic for either.
ActorImpl* Impl(RigidActor* actor)
{
    return static_cast<ActorImpl*>(static_cast<RigidDynamic*>(actor));
}
const ActorImpl* Impl(const RigidActor* actor)
{
    return static_cast<const ActorImpl*>(static_cast<const RigidDynamic*>(actor));
}
ShapeImpl* Impl(Shape* shape)
{
    return static_cast<ShapeImpl*>(shape);
}
const ShapeImpl* Impl(const Shape* shape)
{
    return static_cast<const ShapeImpl*>(shape);
}
} // namespace

// Bullet's own test comes first and already refuses a pair of which both bodies are inactive, so
// the shape pairs are walked only for pairs that may need new contacts.
bool KitCollisionDispatcher::needsCollision(const btCollisionObject* body0, const btCollisionObject* body1)
{
    return btCollisionDispatcher::needsCollision(body0, body1) && scene.AnyShapePair(body0, body1, false);
}

// Body-level answer: true as soon as one shape pair wants solving. The pairs of the same two
// bodies that do not are left out later by convertContacts.
bool KitCollisionDispatcher::needsResponse(const btCollisionObject* body0, const btCollisionObject* body1)
{
    return btCollisionDispatcher::needsResponse(body0, body1) && scene.AnyShapePair(body0, body1, true);
}

bool KitOverlapFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const
{
    const btCollisionObject* body0 = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    const btCollisionObject* body1 = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    // Two static bodies can never move into each other, so the filter is not asked. A kinematic
    // body is not static here and still pairs with static ones.
    if (body0->isStaticObject() && body1->isStaticObject())
        return false;
    return scene.AnyShapePair(body0, body1, false);
}

// Bullet passes a batch of manifolds, which need not be all of them nor in the dispatcher's order.
// Each one that passes the filter gets its materials and is then converted into solver
// constraints; a skipped one has no effect on the motion.
void KitConstraintSolver::convertContacts(btPersistentManifold** manifolds, int count,
                                          const btContactSolverInfo& info)
{
    const int manifoldCount = scene.dispatcher.getNumManifolds();
    // Grows and never shrinks. New entries are 0, which matches no step because the count in use
    // starts at 1.
    if (scene.quietConverted.size() < static_cast<size_t>(manifoldCount))
        scene.quietConverted.resize(static_cast<size_t>(manifoldCount), 0u);
    for (int i = 0; i < count; ++i)
    {
        ShapeImpl* shape0 = nullptr;
        ShapeImpl* shape1 = nullptr;
        btPersistentManifold& manifold = *manifolds[i];
        // SolvesContact, keeping the filter's answer for the reports.
        if (!ManifoldShapes(manifold, shape0, shape1) || !IsSolid(*shape0) || !IsSolid(*shape1))
            continue;
        uint32_t flags = 0;
        const uint32_t result = scene.Filter(*shape0, *shape1, flags);
        // The place in the dispatcher's list comes from the manifold itself, since i counts within
        // this batch only. CollectReports looks the note up under the same place.
        if (manifold.m_index1a >= 0 && manifold.m_index1a < manifoldCount)
        {
            const bool quiet = result != kFilterDefault || (flags & kNotifyBits) == 0;
            // In step 5 a quiet pair is stored as 11 and one that wants reports as 10.
            // CollectReports skips on 11 alone.
            scene.quietConverted[static_cast<size_t>(manifold.m_index1a)] =
                scene.stepCount << 1 | (quiet ? 1u : 0u);
        }
        if (result != kFilterDefault || (flags & kPairSolveContact) == 0)
            continue;
        // Before the conversion, which reads friction and restitution from the points.
        ApplyMaterials(manifold, *shape0, *shape1);
        convertContact(&manifold, info);
    }
}

// Body of the step: advance the world, then build the reports from the manifolds it left behind.
// Nothing here calls the event callback; that waits for fetchResults.
void StepTask::run()
{
    // Starts over past 2^31 steps: no entry of an old step may match.
    if (++scene.stepCount == 1u << 31)
    {
        std::fill(scene.quietConverted.begin(), scene.quietConverted.end(), 0u);
        scene.stepCount = 1;
    }
    // With zero substeps Bullet takes exactly one step of the full elapsed time, without splitting
    // it or carrying a rest over.
    scene.world.stepSimulation(scene.pendingTime, 0, scene.pendingTime);
    scene.CollectReports();
}

void StepTask::release()
{
    LightCpuTask::release();
    scene.stepDone.store(true, std::memory_order_release);
}

// Turns the world's manifolds into sorted touch records, merges those of the same shape pair, and
// compares the result with the previous step to queue found, persisting and lost touches. It then
// notes which bodies woke or fell asleep and updates the cached poses.
void SceneImpl::CollectReports()
{
    touches.clear();
    points.clear();
    const int manifoldCount = dispatcher.getNumManifolds();
    for (int i = 0; i < manifoldCount; ++i)
    {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        TouchRecord record;
        // A manifold the solver did not convert in this step has an older note, or none, and takes
        // the full path below. Trigger pairs and sleeping bodies are reported that way.
        if (static_cast<size_t>(i) < quietConverted.size() &&
            quietConverted[static_cast<size_t>(i)] == (stepCount << 1 | 1u))
            continue;
        uint32_t flags = 0;
        if (!ManifoldShapes(*manifold, record.shapes[0], record.shapes[1]) ||
            Filter(*record.shapes[0], *record.shapes[1], flags) != kFilterDefault ||
            (flags & kNotifyBits) == 0)
            continue;
        // Shapes are put in address order so a pair has one key, whichever body Bullet lists
        // first. That keeps the records comparable between steps.
        const bool swap = record.shapes[1] < record.shapes[0];
        if (swap)
            std::swap(record.shapes[0], record.shapes[1]);
        record.firstPoint = static_cast<uint32_t>(points.size());
        const int count = manifold->getNumContacts();
        for (int c = 0; c < count; ++c)
        {
            const btManifoldPoint& contact = manifold->getContactPoint(c);
            ContactPairPoint point;
            point.position = FromBullet(contact.getPositionWorldOnB());
            point.separation = contact.getDistance();
            // Bullet's normal points from the second body towards the first. Turning it round
            // after a swap keeps it pointing from the record's second shape to its first.
            const btVector3 normal = swap ? -contact.m_normalWorldOnB : contact.m_normalWorldOnB;
            point.normal = FromBullet(normal);
            point.impulse = contact.getAppliedImpulse();
            points.push_back(point);
        }
        record.pointCount = static_cast<uint32_t>(count);
        touches.push_back(record);
    }
    // Sorting brings the manifolds of one pair together and is what the two merging walks below
    // depend on.
    std::sort(touches.begin(), touches.end());
    mergedTouches.clear();
    mergedPoints.clear();
    for (size_t i = 0; i < touches.size();)
    {
        TouchRecord merged = touches[i];
        merged.firstPoint = static_cast<uint32_t>(mergedPoints.size());
        merged.pointCount = 0;
        // Runs over the records equal to the first, which always includes that one, so i moves on.
        // Two manifolds of a pair with 2 and 3 points become one record of 5 points lying next to
        // each other in mergedPoints.
        for (; i < touches.size() && !(merged < touches[i]) && !(touches[i] < merged); ++i)
        {
            mergedPoints.insert(mergedPoints.end(), points.begin() + touches[i].firstPoint,
                                points.begin() + touches[i].firstPoint + touches[i].pointCount);
            merged.pointCount += touches[i].pointCount;
        }
        mergedTouches.push_back(merged);
    }
    touches.swap(mergedTouches);
    points.swap(mergedPoints);

    pendingContacts.clear();
    size_t a = 0, b = 0;
    // Parallel walk over two sorted lists. With touches A and C now and A and B before, A
    // persists, B is lost and C is found.
    while (a < touches.size() || b < previousTouches.size())
    {
        PendingContact pending;
        if (b == previousTouches.size() || (a < touches.size() && touches[a] < previousTouches[b]))
        {
            pending.record = touches[a++];
            pending.events = kPairNotifyTouchFound;
        }
        else if (a == touches.size() || previousTouches[b] < touches[a])
        {
            pending.record = previousTouches[b++];
            // The old record's points belong to the previous step's list, which is about to be
            // replaced, so a lost touch carries none.
            pending.record.pointCount = 0;
            pending.events = kPairNotifyTouchLost;
        }
        else
        {
            pending.record = touches[a++];
            ++b;
            pending.events = kPairNotifyTouchPersists;
        }
        pending.trigger =
            ((pending.record.shapes[0]->flags | pending.record.shapes[1]->flags) & kShapeTrigger) != 0;
        // Asked again because the flags of the gathering pass are not kept, and a lost pair had no
        // gathering pass in this step. The event is queued only if the pair asks for that very
        // kind.
        uint32_t flags = 0;
        Filter(*pending.record.shapes[0], *pending.record.shapes[1], flags);
        // Triggers report only beginnings and ends.
        if ((flags & pending.events) != 0 && !(pending.trigger && pending.events == kPairNotifyTouchPersists))
            pendingContacts.push_back(pending);
    }
    // From here on the previous lists hold this step's data. The next step compares against them,
    // and fetchResults reads the contact points from previousPoints.
    touches.swap(previousTouches);
    points.swap(previousPoints);

    woken.clear();
    slept.clear();
    for (size_t i = 0; i < actors.size(); ++i)
    {
        if (actorIsDynamic[i] == 0)
            continue;
        ActorImpl* actor = actors[i];
        // A body that fell asleep during this step may still have moved before that, so its pose
        // is refreshed once more.
        const bool sleeping = actor->isSleeping();
        // A body asleep through the whole step has not moved.
        if (!sleeping || !actor->wasSleeping)
            actor->RefreshPose();
        // Only a change against the last step is reported; a body that woke and slept again within
        // one step gives no event.
        if (sleeping != actor->wasSleeping)
            (sleeping ? slept : woken).push_back(actor);
        actor->wasSleeping = sleeping;
    }
}

// Needed before an actor leaves, while its shapes still exist and still know their actor.
void SceneImpl::ForgetActor(const ActorImpl& actor, bool wakeOthers)
{
    for (ShapeImpl* shape : actor.shapes)
        ForgetShape(*shape, wakeOthers);
}

// Removes the shape from the remembered touches. Trigger pairs get a lost report for the next
// fetch, other pairs get no lost event. With wakeOthers the dynamic bodies it touched are woken,
// so that something resting on it can fall.
void SceneImpl::ForgetShape(const ShapeImpl& shape, bool wakeOthers)
{
    auto touches = [&](const TouchRecord& record)
    { return record.shapes[0] == &shape || record.shapes[1] == &shape; };
    for (const TouchRecord& record : previousTouches)
    {
        if (!touches(record))
            continue;
        ShapeImpl* other = record.shapes[0] == &shape ? record.shapes[1] : record.shapes[0];
        if (wakeOthers && other->actor != nullptr && other->actor->type == ActorType::kRigidDynamic)
            other->actor->body->activate(true);
        if (((record.shapes[0]->flags | record.shapes[1]->flags) & kShapeTrigger) != 0)
        {
            // If both shapes are triggers, the first in the record is reported as the trigger. The
            // flags tell the receiver which of the two is the one that has gone.
            const bool firstIsTrigger = (record.shapes[0]->flags & kShapeTrigger) != 0;
            ShapeImpl* trigger = firstIsTrigger ? record.shapes[0] : record.shapes[1];
            ShapeImpl* otherShape = firstIsTrigger ? record.shapes[1] : record.shapes[0];
            const uint32_t flags =
                trigger == &shape ? kTriggerPairRemovedShapeTrigger : kTriggerPairRemovedShapeOther;
            removedTriggers.push_back(TriggerPair{trigger, otherShape, kPairNotifyTouchLost, flags});
        }
    }
    // The next step's comparison follows these shape pointers, so no record of a shape that may be
    // destroyed can remain. remove_if keeps the order of the others, and the list stays sorted.
    previousTouches.erase(std::remove_if(previousTouches.begin(), previousTouches.end(), touches),
                          previousTouches.end());
}

// Called by simulate before the step task starts, because it moves bodies in the world.
void SceneImpl::ApplyKinematicTargets()
{
    // The solver takes the kinematic body's velocity for the step from the
    // move between its last pose and this one. Static actors have no target.
    for (size_t i = 0; i < actors.size(); ++i)
    {
        if (actorIsDynamic[i] == 0)
            continue;
        ActorImpl* actor = actors[i];
        if (!actor->hasKinematicTarget)
            continue;
        // A target serves one step. It is dropped even if the actor has stopped being kinematic
        // since it was set, so it cannot come back to life later.
        actor->hasKinematicTarget = false;
        if ((actor->rigidBodyFlags & kRigidBodyKinematic) == 0)
            continue;
        // Only the world transform is set; the interpolation transform keeps the old pose, and
        // Bullet derives the body's velocity from the difference. SetActorPose sets both and so
        // gives no velocity.
        actor->body->setWorldTransform(ToBullet(actor->kinematicTarget) * actor->CMassTransform());
        world.updateSingleAabb(actor->body);
    }
}

// ---------------------------------------------------------------------------
// Scene.

Scene* Physics::createScene(const SceneDesc& desc)
{
    if (!desc.isValid())
    {
        ReportError(kInvalidParameter, "Scene descriptor is not valid", __FILE__, __LINE__);
        return nullptr;
    }
    if (CreationFails(Creation::kScene))
        return nullptr;
    // The solver tells every contact point it adds; the mark it leaves is
    // the same for every scene.
    static std::once_flag marking;
    // The callback is a global of Bullet, hence set once for the process and not per scene.
    std::call_once(marking, [] { gContactAddedCallback = &MarkContactShapes; });
    SceneImpl* scene = KitNew<SceneImpl>("Scene", desc);
    if (scene != nullptr)
        ++SceneCountOf(*this);
    return scene;
}

// Finishes a running step first, since the step task lives in the scene. The actors and cloths
// outlive the scene: they are only cut loose, and may join another one.
void Scene::release()
{
    SceneImpl* impl = Impl(this);
    if (impl->simulating)
    {
        // Waits for the step and still delivers its events through the callback.
        fetchResults(true);
    }
    // A pass of its own, so that constraints between two actors are dealt with while both bodies
    // are still in the world.
    for (ActorImpl* actor : impl->actors)
        ConstraintsBeforeActorLeaves(*actor, false);
    for (ActorImpl* actor : impl->actors)
    {
        impl->world.removeRigidBody(actor->body);
        actor->scene = nullptr;
        actor->sceneIndex = -1;
    }
    impl->actors.clear();
    impl->actorIsDynamic.clear();
    for (Cloth* cloth : impl->cloths)
        SceneSlotOf(*cloth) = nullptr;
    impl->cloths.clear();
    if (Physics* physics = GetPhysics())
        --SceneCountOf(*physics);
    KitDelete(impl);
}

// Adds the actor to the list, its type flag and the Bullet world together. Refused while a step
// runs or when the actor already has a scene, so an actor is in one scene at most.
void Scene::addActor(RigidActor& actor)
{
    SceneImpl* impl = Impl(this);
    ActorImpl* a = Impl(&actor);
    if (impl->simulating)
    {
        ReportError(kInvalidOperation, "Scene::addActor: not allowed while simulating", __FILE__, __LINE__);
        return;
    }
    if (a->scene != nullptr)
    {
        ReportError(kInvalidOperation, "Scene::addActor: actor already belongs to a scene", __FILE__,
                    __LINE__);
        return;
    }
    a->scene = impl;
    a->sceneIndex = static_cast<int32_t>(impl->actors.size());
    impl->actors.push_back(a);
    impl->actorIsDynamic.push_back(a->type == ActorType::kRigidDynamic ? 1 : 0);
    impl->world.addRigidBody(a->body);
    // After the scene pointer is set, because a dynamic body takes its gravity from that scene.
    a->ApplyMassAndFlags();
    if (a->type == ActorType::kRigidDynamic)
    {
        ++impl->dynamicCount;
        // Records the present state as known, so a body that was asleep when it joined causes no
        // sleep event in its first step.
        a->wasSleeping = a->isSleeping();
    }
    else
    {
        ++impl->staticCount;
    }
    ConstraintsAfterActorJoins(*a);
}

// An actor of another scene, or of none, is ignored without an error. The touches are forgotten
// before the body leaves, as that step needs the shapes and their neighbours intact.
void Scene::removeActor(RigidActor& actor, bool wakeOnLostTouch)
{
    SceneImpl* impl = Impl(this);
    ActorImpl* a = Impl(&actor);
    if (a->scene != impl)
        return;
    if (impl->simulating)
    {
        ReportError(kInvalidOperation, "Scene::removeActor: not allowed while simulating", __FILE__,
                    __LINE__);
        return;
    }
    impl->ForgetActor(*a, wakeOnLostTouch);
    ConstraintsBeforeActorLeaves(*a, false);
    impl->world.removeRigidBody(a->body);
    // The last actor fills the gap, which avoids shifting the list but changes its order. Removing
    // place 1 of four moves the actor from place 3 to place 1. If the actor is itself the last one
    // it is assigned to its own place, so its index may be reset only afterwards.
    ActorImpl* last = impl->actors.back();
    impl->actors[static_cast<size_t>(a->sceneIndex)] = last;
    impl->actorIsDynamic[static_cast<size_t>(a->sceneIndex)] = impl->actorIsDynamic.back();
    last->sceneIndex = a->sceneIndex;
    impl->actors.pop_back();
    impl->actorIsDynamic.pop_back();
    a->scene = nullptr;
    a->sceneIndex = -1;
    if (a->type == ActorType::kRigidDynamic)
        --impl->dynamicCount;
    else
        --impl->staticCount;
}

// A cloth does not enter the Bullet world. The scene lists it and finishes its step in
// fetchResults.
void Scene::addActor(Cloth& cloth)
{
    SceneImpl* impl = Impl(this);
    if (impl->simulating)
    {
        ReportError(kInvalidOperation, "Scene::addActor: not allowed while simulating", __FILE__, __LINE__);
        return;
    }
    if (SceneSlotOf(cloth) != nullptr)
    {
        ReportError(kInvalidOperation, "Scene::addActor: cloth already belongs to a scene", __FILE__,
                    __LINE__);
        return;
    }
    SceneSlotOf(cloth) = this;
    impl->cloths.push_back(&cloth);
}

void Scene::removeActor(Cloth& cloth)
{
    SceneImpl* impl = Impl(this);
    if (SceneSlotOf(cloth) != this)
        return;
    if (impl->simulating)
    {
        ReportError(kInvalidOperation, "Scene::removeActor: not allowed while simulating", __FILE__,
                    __LINE__);
        return;
    }
    // The search cannot fail: a cloth whose slot names this scene was put in the list by addActor.
    // Unlike actors, the cloths keep their order.
    impl->cloths.erase(std::find(impl->cloths.begin(), impl->cloths.end(), &cloth));
    SceneSlotOf(cloth) = nullptr;
}

// Adds up the kinds whose bit is set: static and cloth together, with 5 static actors and 2
// cloths, give 7.
uint32_t Scene::getNbActors(uint32_t selection) const
{
    const SceneImpl* impl = Impl(this);
    return ((selection & kSelectRigidStatic) != 0 ? impl->staticCount : 0u) +
           ((selection & kSelectRigidDynamic) != 0 ? impl->dynamicCount : 0u) +
           ((selection & kSelectCloth) != 0 ? static_cast<uint32_t>(impl->cloths.size()) : 0u);
}

// Fills the buffer from startIndex on and returns how many were written, so a long list can be
// read in pieces. A start past the end gives 0.
uint32_t Scene::getClothActors(Cloth** buffer, uint32_t bufferSize, uint32_t startIndex) const
{
    const SceneImpl* impl = Impl(this);
    uint32_t written = 0;
    for (size_t i = startIndex; i < impl->cloths.size() && written < bufferSize; ++i)
        buffer[written++] = impl->cloths[i];
    return written;
}

void Scene::setGravity(const Vec3& gravity)
{
    Impl(this)->world.setGravity(ToBullet(gravity));
}
Vec3 Scene::getGravity() const
{
    return FromBullet(Impl(this)->world.getGravity());
}
void Scene::setBounceThresholdVelocity(float velocity)
{
    Impl(this)->bounceThreshold = velocity;
}
float Scene::getBounceThresholdVelocity() const
{
    return Impl(this)->bounceThreshold;
}
uint32_t Scene::getFlags() const
{
    return Impl(this)->desc.flags;
}
FilterShader Scene::getFilterShader() const
{
    return Impl(this)->desc.filterShader;
}
TaskManager* Scene::getTaskManager() const
{
    return &const_cast<SceneImpl*>(Impl(this))->taskManager;
}
CpuDispatcher* Scene::getCpuDispatcher() const
{
    return Impl(this)->desc.cpuDispatcher;
}
void Scene::setSimulationEventCallback(SimulationEventCallback* callback)
{
    Impl(this)->callback = callback;
}
SimulationEventCallback* Scene::getSimulationEventCallback() const
{
    return Impl(this)->callback;
}
bool Scene::isSimulating() const
{
    return Impl(this)->simulating;
}

// Starts a step and returns without waiting for it. A result of false means that nothing was
// started and the completion task was not taken. The unnamed parameters have no effect.
bool Scene::simulate(float elapsedTime, BaseTask* completionTask, void*, uint32_t, bool)
{
    SceneImpl* impl = Impl(this);
    if (impl->simulating)
    {
        ReportError(kInvalidOperation, "Scene::simulate: simulate called while a step is pending", __FILE__,
                    __LINE__);
        return false;
    }
    // Written as a negated comparison so that NaN is refused along with zero and negative times.
    if (!(elapsedTime > 0.0f) || !std::isfinite(elapsedTime))
    {
        ReportError(kInvalidParameter, "Scene::simulate: the elapsed time must be positive", __FILE__,
                    __LINE__);
        return false;
    }
    impl->ApplyKinematicTargets();
    impl->world.getSolverInfo().m_restitutionVelocityThreshold = impl->bounceThreshold;
    impl->simulating = true;
    impl->pendingTime = elapsedTime;
    impl->stepDone.store(false, std::memory_order_relaxed);
    impl->stepTask.setContinuation(impl->taskManager, completionTask);
    // Has to come last: the task may start at once on another thread, and it reads the fields
    // written above.
    impl->stepTask.removeReference();
    return true;
}

// True also when no step is pending. With block set it yields until the step is done; otherwise it
// only looks at the flag.
bool Scene::checkResults(bool block)
{
    SceneImpl* impl = Impl(this);
    if (!impl->simulating)
        return true;
    if (block)
    {
        // The last piece of the step runs right after the host has seen the
        // completion task run, so this wait is short.
        while (!impl->stepDone.load(std::memory_order_acquire))
            std::this_thread::yield();
    }
    return impl->stepDone.load(std::memory_order_acquire);
}

// Ends the step and delivers its events in a fixed order: woken, slept, contacts pair by pair,
// then triggers in one batch. It returns false when no step is pending, where checkResults would
// say true.
bool Scene::fetchResults(bool block)
{
    SceneImpl* impl = Impl(this);
    if (!impl->simulating || !checkResults(block))
        return false;
    // Cleared before the callbacks, which therefore see a scene that is no longer simulating.
    impl->simulating = false;
    for (Cloth* cloth : impl->cloths)
        FinishClothStep(*cloth);
    SimulationEventCallback* callback = impl->callback;
    // Without a receiver the removed triggers are dropped; kept, they would pile up and reach a
    // later callback out of their time.
    if (callback == nullptr)
    {
        impl->removedTriggers.clear();
        return true;
    }
    if (!impl->woken.empty())
        callback->onWake(impl->woken.data(), static_cast<uint32_t>(impl->woken.size()));
    if (!impl->slept.empty())
        callback->onSleep(impl->slept.data(), static_cast<uint32_t>(impl->slept.size()));
    impl->triggerBatch.clear();
    // The reports of shapes removed since the last fetch open the batch, and the step's own
    // trigger events follow.
    impl->triggerBatch.swap(impl->removedTriggers);
    impl->removedTriggers.clear();
    for (const PendingContact& pending : impl->pendingContacts)
    {
        ShapeImpl* shape0 = pending.record.shapes[0];
        ShapeImpl* shape1 = pending.record.shapes[1];
        if (pending.trigger)
        {
            const bool firstIsTrigger = (shape0->flags & kShapeTrigger) != 0;
            impl->triggerBatch.push_back(TriggerPair{firstIsTrigger ? shape0 : shape1,
                                                     firstIsTrigger ? shape1 : shape0, pending.events});
            continue;
        }
        ContactPairHeader header{{shape0->actor, shape1->actor}};
        // The offset is good only for previousPoints, where the step left its points. A lost touch
        // has no points and gets a null pointer.
        const ContactPairPoint* points = pending.record.pointCount != 0
                                             ? impl->previousPoints.data() + pending.record.firstPoint
                                             : nullptr;
        ContactPair pair{
            {shape0, shape1}, pending.events, points, pending.record.pointCount, kContactPairHasImpulses};
        callback->onContact(header, &pair, 1);
    }
    if (!impl->triggerBatch.empty())
        callback->onTrigger(impl->triggerBatch.data(), static_cast<uint32_t>(impl->triggerBatch.size()));
    return true;
}

// ---------------------------------------------------------------------------
// Actors.

void ActorImpl::RebuildCollisionShape()
{
    btCollisionShape* collision = &emptyShape;
    // The body's origin is the centre of mass, so a child sits at the inverse of that pose times
    // its local pose. With the centre at height 1 and the shape at height 3 the child is placed at
    // height 2.
    const btTransform toCMass = CMassTransform().inverse();
    if (shapes.size() == 1 && IsIdentity(shapes[0]->localPose) && IsIdentity(cmass))
    {
        collision = shapes[0]->geometry;
    }
    else if (!shapes.empty())
    {
        if (compound == nullptr)
            compound = new btCompoundShape(false, static_cast<int>(shapes.size()));
        // The compound is kept and refilled. It does not own its children, so taking them out
        // deletes no geometry.
        while (compound->getNumChildShapes() > 0)
            compound->removeChildShapeByIndex(compound->getNumChildShapes() - 1);
        for (ShapeImpl* shape : shapes)
            compound->addChildShape(toCMass * ToBullet(shape->localPose), shape->geometry);
        collision = compound;
    }
    // Leaving the world drops the body's pairs and manifolds, whose points hold indices into the
    // old shape list. Remembered touches are keyed by shape, so a contact found again in the next
    // step counts as persisting.
    const bool inWorld = scene != nullptr;
    if (inWorld)
        scene->world.removeRigidBody(body);
    body->setCollisionShape(collision);
    // Contacts of each shape pair are answered or not by the solver; an
    // actor without a solid shape never answers one.
    const bool solid =
        std::any_of(shapes.begin(), shapes.end(), [](const ShapeImpl* shape) { return IsSolid(*shape); });
    // Bullet calls MarkContactShapes only when a body of the pair has this flag; unmarked points
    // would be neither solved nor reported.
    int flags = body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (solid)
        flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    else
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body->setCollisionFlags(flags);
    if (inWorld)
    {
        scene->world.addRigidBody(body);
        ApplyMassAndFlags();
    }
}

// Carries the actor's mass, inertia, flags and sleep threshold over to the Bullet body. Setters
// change the stored value and then call this, so it must give the same result when repeated.
// Static actors need none of it.
void ActorImpl::ApplyMassAndFlags()
{
    if (type != ActorType::kRigidDynamic)
        return;
    const bool kinematic = (rigidBodyFlags & kRigidBodyKinematic) != 0;
    // Read before setMassProps, which marks a body of zero mass as static. Writing these flags
    // back afterwards removes that mark, so a kinematic body stays apart from the static ones.
    int flags = body->getCollisionFlags();
    if (kinematic)
    {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body->setMassProps(0.0f, btVector3(0, 0, 0));
        body->setActivationState(DISABLE_DEACTIVATION);
    }
    else
    {
        flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
        body->setMassProps(mass, ToBullet(inertia));
        // setActivationState does not leave DISABLE_DEACTIVATION, so the way back from kinematic
        // has to be forced. Otherwise the body could never sleep again.
        if (body->getActivationState() == DISABLE_DEACTIVATION)
            body->forceActivationState(ACTIVE_TAG);
    }
    body->setCollisionFlags(flags);
    const bool noGravity = (actorFlags & kActorDisableGravity) != 0 || kinematic;
    // The flag keeps the world from handing out its gravity, and the zero below removes what the
    // body was given earlier. Without a scene the gravity is set when the actor joins one.
    body->setFlags(noGravity ? (body->getFlags() | BT_DISABLE_WORLD_GRAVITY)
                             : (body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY));
    if (noGravity)
        body->setGravity(btVector3(0, 0, 0));
    else if (scene != nullptr)
        body->setGravity(scene->world.getGravity());
    // The threshold is an energy per unit of mass, v * v / 2, while Bullet wants a speed: 0.005
    // gives sqrt(0.01) = 0.1. The same number serves as angular limit.
    const float speed = std::sqrt(2.0f * std::max(sleepThreshold, 0.0f));
    body->setSleepingThresholds(speed, speed);
    body->updateInertiaTensor();
}

namespace
{
// Builds the actor and its Bullet body with the empty shape and outside of any scene. A mass of 0
// is what makes a Bullet body static; a dynamic one starts with mass 1.
ActorImpl* CreateActor(ActorType type, const Transform& pose)
{
    if (CreationFails(Creation::kActor))
        return nullptr;
    ActorImpl* actor = KitNew<ActorImpl>("RigidActor");
    if (actor == nullptr)
        return nullptr;
    actor->type = type;
    const float mass = type == ActorType::kRigidDynamic ? 1.0f : 0.0f;
    // No motion state is given, so poses are read from and written to the body directly.
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &actor->emptyShape,
                                                  mass > 0.0f ? btVector3(1, 1, 1) : btVector3(0, 0, 0));
    info.m_startWorldTransform = ToBullet(pose);
    actor->body = new btRigidBody(info);
    actor->body->setUserPointer(actor);
    actor->body->setCollisionFlags(actor->body->getCollisionFlags() |
                                   btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    actor->pose = pose;
    if (type == ActorType::kRigidDynamic)
        actor->ApplyMassAndFlags();
    CountCreation(Creation::kActor);
    return actor;
}
} // namespace

RigidStatic* Physics::createRigidStatic(const Transform& pose)
{
    ActorImpl* actor = CreateActor(ActorType::kRigidStatic, pose);
    return static_cast<RigidStatic*>(static_cast<RigidActor*>(actor));
}

RigidDynamic* Physics::createRigidDynamic(const Transform& pose)
{
    return CreateActor(ActorType::kRigidDynamic, pose);
}

ActorType RigidActor::getType() const
{
    return Impl(this)->type;
}

btTransform ActorImpl::CMassTransform() const
{
    return ToBullet(cmass);
}

// Places the body so that the actor's origin lands on the given pose, then reads the pose back
// into the cache.
void ActorImpl::SetActorPose(const btTransform& actorPose)
{
    const btTransform transform = actorPose * CMassTransform();
    body->setWorldTransform(transform);
    // Moving the interpolation transform too makes this a jump: a kinematic body gains no velocity
    // from it.
    body->setInterpolationWorldTransform(transform);
    if (scene != nullptr)
        scene->world.updateSingleAabb(body);
    RefreshPose();
}

// Inverse of SetActorPose: takes the centre of mass offset off the body's transform.
void ActorImpl::RefreshPose()
{
    pose = FromBullet(body->getWorldTransform() * CMassTransform().inverse());
}

// Returns the cached pose, which is brought up to date at the end of a step and by SetActorPose.
Transform RigidActor::getGlobalPose() const
{
    return Impl(this)->pose;
}

void RigidActor::setGlobalPose(const Transform& pose, bool autowake)
{
    ActorImpl* impl = Impl(this);
    impl->SetActorPose(ToBullet(pose));
    if (autowake && impl->type == ActorType::kRigidDynamic)
        impl->body->activate(true);
}

// Frees a shape together with its references to meshes and material. The caller must first have
// taken the geometry off a body that stays in use. The solver geometry goes before the meshes,
// which it may still refer to.
void DestroyShape(ShapeImpl* shape)
{
    delete shape->geometry;
    ReleaseGeometryMeshes(shape->geometryRecord);
    ReleaseMaterialReference(shape->material);
    KitDelete(shape);
}

namespace
{
// Takes ownership of the geometry: each refusal deletes it, and success passes it to the shape.
// The caller fills in the geometry record afterwards.
Shape* AttachShape(ActorImpl* actor, btCollisionShape* geometry, Material& material, uint32_t flags)
{
    if (CreationFails(Creation::kShape))
    {
        delete geometry;
        return nullptr;
    }
    if (actor->scene != nullptr && actor->scene->simulating)
    {
        ReportError(kInvalidOperation, "RigidActor::createShape: not allowed while simulating", __FILE__,
                    __LINE__);
        delete geometry;
        return nullptr;
    }
    ShapeImpl* shape = KitNew<ShapeImpl>("Shape");
    if (shape == nullptr)
    {
        delete geometry;
        return nullptr;
    }
    shape->geometry = geometry;
    if (geometry != nullptr)
        geometry->setUserPointer(shape);
    shape->actor = actor;
    shape->material = static_cast<MaterialImpl*>(&material);
    RetainMaterial(shape->material);
    // Set before the rebuild, which decides from the flags whether the body answers contacts.
    shape->flags = flags;
    actor->shapes.push_back(shape);
    actor->RebuildCollisionShape();
    CountCreation(Creation::kShape);
    return shape;
}
} // namespace

Shape* RigidActor::createShape(const BoxGeometry& geometry, Material& material, uint32_t flags)
{
    const Vec3& h = geometry.halfExtents;
    // The negated test refuses NaN as well as zero and negative sizes. One finite check on the sum
    // covers the three: a single infinite extent makes the sum infinite.
    if (!(h.x > 0.0f && h.y > 0.0f && h.z > 0.0f) || !std::isfinite(h.x + h.y + h.z))
    {
        ReportError(kInvalidParameter, "RigidActor::createShape: box half extents must be positive", __FILE__,
                    __LINE__);
        return nullptr;
    }
    Shape* shape = AttachShape(Impl(this), new btBoxShape(ToBullet(h)), material, flags);
    if (shape != nullptr)
    {
        Impl(shape)->geometryRecord.type = GeometryType::kBox;
        Impl(shape)->geometryRecord.box = geometry;
    }
    return shape;
}

Shape* RigidActor::createShape(const SphereGeometry& geometry, Material& material, uint32_t flags)
{
    if (!(geometry.radius > 0.0f) || !std::isfinite(geometry.radius))
    {
        ReportError(kInvalidParameter, "RigidActor::createShape: sphere radius must be positive", __FILE__,
                    __LINE__);
        return nullptr;
    }
    Shape* shape = AttachShape(Impl(this), new btSphereShape(geometry.radius), material, flags);
    if (shape != nullptr)
    {
        Impl(shape)->geometryRecord.type = GeometryType::kSphere;
        Impl(shape)->geometryRecord.sphere = geometry;
    }
    return shape;
}

Shape* RigidActor::createShape(const CapsuleGeometry& geometry, Material& material, uint32_t flags)
{
    // A half height of 0 is accepted, the radius alone must be above zero.
    if (!(geometry.radius > 0.0f) || !(geometry.halfHeight >= 0.0f) ||
        !std::isfinite(geometry.radius + geometry.halfHeight))
    {
        ReportError(kInvalidParameter, "RigidActor::createShape: a capsule needs a positive radius", __FILE__,
                    __LINE__);
        return nullptr;
    }
    GeometryHolder holder;
    holder.type = GeometryType::kCapsule;
    holder.capsule = geometry;
    Shape* shape = AttachShape(Impl(this), CreateSolverGeometry(holder), material, flags);
    if (shape != nullptr)
        Impl(shape)->geometryRecord = holder;
    return shape;
}

// The geometry comes from the same holder that is then recorded on the shape.
Shape* RigidActor::createShape(const ConvexMeshGeometry& geometry, Material& material, uint32_t flags)
{
    if (geometry.convexMesh == nullptr || !UsableMeshScale(geometry.scale))
    {
        ReportError(kInvalidParameter,
                    "RigidActor::createShape: a convex mesh and a non-zero scale are needed", __FILE__,
                    __LINE__);
        return nullptr;
    }
    GeometryHolder holder;
    holder.type = GeometryType::kConvexMesh;
    holder.convexMesh = geometry;
    Shape* shape = AttachShape(Impl(this), CreateSolverGeometry(holder), material, flags);
    if (shape != nullptr)
    {
        // Taken only once the shape exists, so a failed creation leaves the mesh's count
        // unchanged. DestroyShape gives it back.
        RetainGeometryMeshes(holder);
        Impl(shape)->geometryRecord = holder;
    }
    return shape;
}

Shape* RigidActor::createShape(const TriangleMeshGeometry& geometry, Material& material, uint32_t flags)
{
    const ActorImpl* actor = Impl(this);
    const char* refusal = nullptr;
    // A dynamic, non-kinematic actor may still carry a triangle mesh as long as the shape lacks
    // the simulation flag, for example as a trigger.
    if (geometry.triangleMesh == nullptr || !UsableMeshScale(geometry.scale))
        refusal = "RigidActor::createShape: a triangle mesh and a non-zero scale are needed";
    else if (actor->type == ActorType::kRigidDynamic && (actor->rigidBodyFlags & kRigidBodyKinematic) == 0 &&
             (flags & kShapeSimulation) != 0)
        refusal =
            "RigidActor::createShape: a triangle mesh simulates only on a static actor or a kinematic body";
    if (refusal != nullptr)
    {
        ReportError(kInvalidParameter, refusal, __FILE__, __LINE__);
        return nullptr;
    }
    GeometryHolder holder;
    holder.type = GeometryType::kTriangleMesh;
    holder.triangleMesh = geometry;
    Shape* shape = AttachShape(Impl(this), CreateSolverGeometry(holder), material, flags);
    if (shape != nullptr)
    {
        RetainGeometryMeshes(holder);
        Impl(shape)->geometryRecord = holder;
    }
    return shape;
}

// Removes and destroys the shape; the reference is dead afterwards. A shape of another actor is
// ignored. Bodies that touched it are woken.
void RigidActor::detachShape(Shape& shape)
{
    ActorImpl* impl = Impl(this);
    ShapeImpl* s = Impl(&shape);
    auto found = std::find(impl->shapes.begin(), impl->shapes.end(), s);
    if (found == impl->shapes.end())
        return;
    if (impl->scene != nullptr)
        impl->scene->ForgetShape(*s, true);
    impl->shapes.erase(found);
    // The body must let go of the geometry before DestroyShape deletes it.
    impl->RebuildCollisionShape();
    s->actor = nullptr;
    DestroyShape(s);
}

uint32_t RigidActor::getNbShapes() const
{
    return static_cast<uint32_t>(Impl(this)->shapes.size());
}

uint32_t RigidActor::getShapes(Shape** buffer, uint32_t bufferSize, uint32_t startIndex) const
{
    const ActorImpl* impl = Impl(this);
    uint32_t written = 0;
    for (size_t i = startIndex; i < impl->shapes.size() && written < bufferSize; ++i)
        buffer[written++] = impl->shapes[i];
    return written;
}

Scene* RigidActor::getScene() const
{
    return Impl(this)->scene;
}

void RigidActor::setActorFlag(ActorFlag flag, bool value)
{
    ActorImpl* impl = Impl(this);
    impl->actorFlags = value ? (impl->actorFlags | flag) : (impl->actorFlags & ~static_cast<uint32_t>(flag));
    impl->ApplyMassAndFlags();
}
uint32_t RigidActor::getActorFlags() const
{
    return Impl(this)->actorFlags;
}

// Frees the actor with its shapes, body and compound. It leaves its scene first, so that the world
// holds no pointer to the body when that is deleted.
void RigidActor::release()
{
    ActorImpl* impl = Impl(this);
    if (impl->scene != nullptr)
        impl->scene->removeActor(*this);
    // Called with true here, since the actor itself is going away and not just leaving a scene.
    ConstraintsBeforeActorLeaves(*impl, true);
    for (ShapeImpl* shape : impl->shapes)
        DestroyShape(shape);
    impl->shapes.clear();
    delete impl->body;
    delete impl->compound;
    KitDelete(impl);
}

Vec3 RigidDynamic::getLinearVelocity() const
{
    return FromBullet(Impl(this)->body->getLinearVelocity());
}
void RigidDynamic::setLinearVelocity(const Vec3& velocity, bool autowake)
{
    Impl(this)->body->setLinearVelocity(ToBullet(velocity));
    if (autowake)
        wakeUp();
}
Vec3 RigidDynamic::getAngularVelocity() const
{
    return FromBullet(Impl(this)->body->getAngularVelocity());
}
void RigidDynamic::setAngularVelocity(const Vec3& velocity, bool autowake)
{
    Impl(this)->body->setAngularVelocity(ToBullet(velocity));
    if (autowake)
        wakeUp();
}
// A body that merely qualifies for sleep still counts as awake, because Bullet puts whole islands
// to sleep together.
bool RigidDynamic::isSleeping() const
{
    return Impl(this)->body->getActivationState() == ISLAND_SLEEPING;
}
// A kinematic body is left alone; ApplyMassAndFlags already keeps it from deactivating.
void RigidDynamic::wakeUp()
{
    if ((Impl(this)->rigidBodyFlags & kRigidBodyKinematic) == 0)
        Impl(this)->body->activate(true);
}
void RigidDynamic::putToSleep()
{
    btRigidBody* body = Impl(this)->body;
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    // Has no effect on a kinematic body, whose DISABLE_DEACTIVATION state setActivationState does
    // not replace.
    body->setActivationState(ISLAND_SLEEPING);
}
// The value is stored even while the actor is kinematic and takes effect when that flag is
// cleared.
void RigidDynamic::setMass(float mass)
{
    Impl(this)->mass = mass;
    Impl(this)->ApplyMassAndFlags();
}
float RigidDynamic::getMass() const
{
    return Impl(this)->mass;
}
void RigidDynamic::setMassSpaceInertiaTensor(const Vec3& tensor)
{
    Impl(this)->inertia = tensor;
    Impl(this)->ApplyMassAndFlags();
}
Vec3 RigidDynamic::getMassSpaceInertiaTensor() const
{
    return Impl(this)->inertia;
}
void RigidDynamic::setLinearDamping(float damping)
{
    btRigidBody* body = Impl(this)->body;
    // Bullet sets both dampings in one call, so the other is passed back unchanged.
    body->setDamping(damping, body->getAngularDamping());
}
void RigidDynamic::setAngularDamping(float damping)
{
    btRigidBody* body = Impl(this)->body;
    body->setDamping(body->getLinearDamping(), damping);
}
void RigidDynamic::setSleepThreshold(float threshold)
{
    Impl(this)->sleepThreshold = threshold;
    Impl(this)->ApplyMassAndFlags();
}
float RigidDynamic::getSleepThreshold() const
{
    return Impl(this)->sleepThreshold;
}
float RigidDynamic::getLinearDamping() const
{
    return Impl(this)->body->getLinearDamping();
}
float RigidDynamic::getAngularDamping() const
{
    return Impl(this)->body->getAngularDamping();
}
void RigidDynamic::getSolverIterationCounts(uint32_t& position, uint32_t& velocity) const
{
    position = Impl(this)->positionIterations;
    velocity = Impl(this)->velocityIterations;
}
// The solver's iteration count is per scene; a body's request is kept as the scene's minimum.
void RigidDynamic::setSolverIterationCounts(uint32_t position, uint32_t velocity)
{
    ActorImpl* impl = Impl(this);
    impl->positionIterations = position;
    impl->velocityIterations = velocity;
    // The scene's count only rises: after a request for 16, another body asking for 4 leaves it at
    // 16.
    if (impl->scene != nullptr &&
        position > static_cast<uint32_t>(impl->scene->world.getSolverInfo().m_numIterations))
        impl->scene->world.getSolverInfo().m_numIterations = static_cast<int>(position);
}
void RigidDynamic::setRigidBodyFlag(RigidBodyFlag flag, bool value)
{
    ActorImpl* impl = Impl(this);
    impl->rigidBodyFlags =
        value ? (impl->rigidBodyFlags | flag) : (impl->rigidBodyFlags & ~static_cast<uint32_t>(flag));
    if (flag == kRigidBodyCcd)
    {
        // A motion threshold of 0 turns Bullet's continuous detection off. Otherwise a move of
        // more than 0.01 in one step is swept with a sphere of radius 0.05.
        impl->body->setCcdMotionThreshold(value ? 0.01f : 0.0f);
        impl->body->setCcdSweptSphereRadius(value ? 0.05f : 0.0f);
    }
    impl->ApplyMassAndFlags();
}
uint32_t RigidDynamic::getRigidBodyFlags() const
{
    return Impl(this)->rigidBodyFlags;
}

// Only stores the target. The body moves in the next simulate, and of several targets set before
// it the last one counts.
void RigidDynamic::setKinematicTarget(const Transform& target)
{
    ActorImpl* impl = Impl(this);
    if ((impl->rigidBodyFlags & kRigidBodyKinematic) == 0)
    {
        ReportError(kInvalidOperation, "RigidDynamic::setKinematicTarget: the actor is not kinematic",
                    __FILE__, __LINE__);
        return;
    }
    impl->kinematicTarget = target;
    impl->hasKinematicTarget = true;
}

// False once simulate has used the target up, so it tells whether a move is still waiting.
bool RigidDynamic::getKinematicTarget(Transform& target) const
{
    const ActorImpl* impl = Impl(this);
    if (!impl->hasKinematicTarget || (impl->rigidBodyFlags & kRigidBodyKinematic) == 0)
        return false;
    target = impl->kinematicTarget;
    return true;
}

// Moves the centre of mass within the actor while the actor stays in place. An actor at height 5
// with a new centre at height 1 gets its body placed at height 6.
void RigidDynamic::setCMassLocalPose(const Transform& pose)
{
    ActorImpl* impl = Impl(this);
    const btTransform actorPose = ToBullet(getGlobalPose());
    Transform normalised = pose;
    const btQuaternion q = ToBullet(pose.q).normalized();
    normalised.q = FromBullet(q);
    impl->cmass = normalised;
    // The children are placed relative to the centre of mass, so they are laid out again before
    // the body is moved to match.
    impl->RebuildCollisionShape();
    impl->SetActorPose(actorPose);
}

Transform RigidDynamic::getCMassLocalPose() const
{
    return Impl(this)->cmass;
}

void RigidDynamic::addForce(const Vec3& force, ForceMode mode, bool autowake)
{
    ActorImpl* impl = Impl(this);
    if ((impl->rigidBodyFlags & kRigidBodyKinematic) != 0)
    {
        ReportError(kInvalidOperation, "RigidDynamic::addForce: not allowed on a kinematic actor", __FILE__,
                    __LINE__);
        return;
    }
    // An impulse changes the velocity at once. Every other mode is treated as a force, which
    // Bullet adds up and applies over the next step.
    if (mode == kImpulse)
        impl->body->applyCentralImpulse(ToBullet(force));
    else
        impl->body->applyCentralForce(ToBullet(force));
    if (autowake)
        impl->body->activate(true);
}

// ---------------------------------------------------------------------------
// Shapes.

void Shape::setFlags(uint32_t flags)
{
    ShapeImpl* impl = Impl(this);
    impl->flags = flags;
    // The flags decide whether the body answers contacts, and the rejoin makes the pairs be
    // filtered anew.
    if (impl->actor != nullptr)
        impl->actor->RebuildCollisionShape();
}
uint32_t Shape::getFlags() const
{
    return Impl(this)->flags;
}
void Shape::setSimulationFilterData(const FilterData& data)
{
    Impl(this)->simulationFilter = data;
}
FilterData Shape::getSimulationFilterData() const
{
    return Impl(this)->simulationFilter;
}
void Shape::setQueryFilterData(const FilterData& data)
{
    Impl(this)->queryFilter = data;
}
FilterData Shape::getQueryFilterData() const
{
    return Impl(this)->queryFilter;
}
void Shape::setLocalPose(const Transform& pose)
{
    ShapeImpl* impl = Impl(this);
    impl->localPose = pose;
    // A pose other than identity moves a sole shape from its own geometry into the compound, and
    // back again.
    if (impl->actor != nullptr)
        impl->actor->RebuildCollisionShape();
}
Transform Shape::getLocalPose() const
{
    return Impl(this)->localPose;
}
void Shape::setContactOffset(float offset)
{
    Impl(this)->contactOffset = offset;
}
float Shape::getContactOffset() const
{
    return Impl(this)->contactOffset;
}
// The value is ignored.
void Shape::setRestOffset(float) {}
RigidActor* Shape::getActor() const
{
    return Impl(this)->actor;
}
Material* Shape::getMaterial() const
{
    return Impl(this)->material;
}
// An attached shape belongs to its actor and is left alone; detachShape or the release of the
// actor destroys it.
void Shape::release()
{
    if (Impl(this)->actor != nullptr)
        return;
    DestroyShape(Impl(this));
}

// These two accessors hand out parts of SceneImpl to code that knows the type by name only. The
// references live as long as the scene.
const btDbvtBroadphase& BroadphaseOf(const Scene& scene)
{
    return Impl(&scene)->broadphase;
}
btDiscreteDynamicsWorld& WorldOf(SceneImpl& scene)
{
    return scene.world;
}
} // namespace physicskit
