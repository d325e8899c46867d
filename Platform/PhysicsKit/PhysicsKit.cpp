/*
 * Keeps the process-wide state of the kit and the objects that rest on it. Kit and solver memory
 * and error reports go through the one foundation, so it is created first and released last; its
 * release is refused while the physics object lives, and that object's release while scenes are
 * counted. The physics object owns the material table, in which an entry stands for one reference
 * on its material. Tasks count references, and the last one dropped submits the task to its
 * dispatcher, which is how a step's work is chained.
 */
#include "Platform/PhysicsKit/PhysicsKit.h"

#include <cstdlib>
#include <cstring>

#include "Platform/PhysicsKit/PhysicsKitInternal.h"

namespace physicskit
{
namespace
{
// Static storage starts at zero, so no creation fails until SetCreationFails asks for it. Relaxed
// order is enough for these flags and counters because no other data is published through them.
std::atomic<bool> s_CreationFails[static_cast<int>(Creation::kCount)];
// Counts requests, including those the allocator answers with null. The foundation's own block is
// taken straight from the allocator and is not counted.
std::atomic<uint64_t> s_AllocationCount{0};
std::atomic<uint64_t> s_CreationCounts[static_cast<int>(Creation::kCount)];

struct FoundationImpl : Foundation
{
    AllocatorCallback* allocator = nullptr;
    ErrorCallback* errors = nullptr;
    // All bits set lets every nonzero error code through. Atomic because errors may be reported
    // from the step's threads while the level is changed.
    std::atomic<uint32_t> errorLevel{0xFFFFFFFFu};
};

struct PhysicsImpl : Physics
{
    TolerancesScale scale;
    KitVector<MaterialImpl*> materials;
    uint32_t sceneCount = 0;
};

struct CookingImpl : Cooking
{
    explicit CookingImpl(const CookingParams& p) : params(p) {}
    CookingParams params;
};

// A plain pointer that the solver's allocation hooks read on the step's threads, so it must not
// change while a step runs.
FoundationImpl* s_Foundation = nullptr;
PhysicsImpl* s_Physics = nullptr;
bool s_Extensions = false;
bool s_VehicleSDK = false;

// The solver allocates through these while a foundation exists. Aligned
// blocks keep the allocator's own pointer just in front of them.
void* SolverAlignedAllocate(size_t size, int alignment)
{
    s_AllocationCount.fetch_add(1, std::memory_order_relaxed);
    // The rounding mask below works only for a power of two. Smaller requests are raised to 16.
    const uintptr_t align = alignment < 16 ? 16u : static_cast<uintptr_t>(alignment);
    // The aligned start lies at most sizeof(void*) + align - 1 bytes past raw, so this much extra
    // always covers the block.
    uint8_t* raw = static_cast<uint8_t*>(
        s_Foundation->allocator->allocate(size + align + sizeof(void*), "Solver", __FILE__, __LINE__));
    if (raw == nullptr)
        return nullptr;
    // Room for the pointer is added before rounding up. With 8-byte pointers, align 16 and raw at
    // 0x1000, the block starts at 0x1010 and raw is kept at 0x1008.
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(raw) + sizeof(void*) + align - 1) & ~(align - 1);
    reinterpret_cast<void**>(aligned)[-1] = raw;
    return reinterpret_cast<void*>(aligned);
}
void SolverAlignedFree(void* pointer)
{
    // The block to give back is the pointer stored in front, not the one passed in, so only blocks
    // from SolverAlignedAllocate may come here.
    if (pointer != nullptr)
        s_Foundation->allocator->deallocate(static_cast<void**>(pointer)[-1]);
}
// These blocks carry no stored pointer, and SolverFree hands them back as they are. The two pairs
// of functions cannot be mixed.
void* SolverAllocate(size_t size)
{
    s_AllocationCount.fetch_add(1, std::memory_order_relaxed);
    return s_Foundation->allocator->allocate(size, "Solver", __FILE__, __LINE__);
}
void SolverFree(void* pointer)
{
    if (pointer != nullptr)
        s_Foundation->allocator->deallocate(pointer);
}

MaterialImpl* Impl(Material* material)
{
    return static_cast<MaterialImpl*>(material);
}
const MaterialImpl* Impl(const Material* material)
{
    return static_cast<const MaterialImpl*>(material);
}
PhysicsImpl* Impl(Physics* physics)
{
    return static_cast<PhysicsImpl*>(physics);
}
const PhysicsImpl* Impl(const Physics* physics)
{
    return static_cast<const PhysicsImpl*>(physics);
}
} // namespace

void SetCreationFails(Creation creation, bool fails)
{
    s_CreationFails[static_cast<int>(creation)].store(fails, std::memory_order_relaxed);
}
bool CreationFails(Creation creation)
{
    return s_CreationFails[static_cast<int>(creation)].load(std::memory_order_relaxed);
}

uint64_t GetCreationCount(Creation creation)
{
    return s_CreationCounts[static_cast<int>(creation)].load(std::memory_order_relaxed);
}
void CountCreation(Creation creation)
{
    s_CreationCounts[static_cast<int>(creation)].fetch_add(1, std::memory_order_relaxed);
}

uint64_t GetAllocationCount()
{
    return s_AllocationCount.load(std::memory_order_relaxed);
}

void* KitAllocate(size_t size, const char* typeName)
{
    if (s_Foundation == nullptr)
        return nullptr;
    s_AllocationCount.fetch_add(1, std::memory_order_relaxed);
    return s_Foundation->allocator->allocate(size, typeName, __FILE__, __LINE__);
}
void KitFree(void* pointer)
{
    // Without a foundation there is no allocator to return the block to and the call does nothing,
    // so kit objects have to be freed before the foundation.
    if (pointer != nullptr && s_Foundation != nullptr)
        s_Foundation->allocator->deallocate(pointer);
}

void ReportError(ErrorCode code, const char* message, const char* file, int line)
{
    if (s_Foundation == nullptr)
        return;
    // Error codes are single bits and the level is a mask of them: a level of 12 passes
    // kInvalidParameter (4) and kInvalidOperation (8) and drops kDebugWarning (2). kNoError has no
    // bit and does not pass.
    if ((static_cast<uint32_t>(code) & s_Foundation->errorLevel.load(std::memory_order_relaxed)) == 0)
        return;
    s_Foundation->errors->reportError(code, message, file, line);
}

void LightCpuTask::setContinuation(TaskManager& taskManager, BaseTask* continuation)
{
    m_TaskManager = &taskManager;
    m_Continuation = continuation;
    // The 1 is the reference of whoever sets the task up; dropping it is what lets the task be
    // submitted. Storing it discards any earlier count, so this comes before other references are
    // added.
    m_RefCount.store(1, std::memory_order_relaxed);
    if (continuation != nullptr)
        continuation->addReference();
}
void LightCpuTask::addReference()
{
    m_RefCount.fetch_add(1, std::memory_order_relaxed);
}
void LightCpuTask::removeReference()
{
    // fetch_sub answers the count before the call, so exactly one thread sees 1 and submits. The
    // acquire-release order makes what the other holders wrote visible to it. The task may already
    // be running elsewhere once submitted and is not touched afterwards.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1 && m_TaskManager != nullptr)
        m_TaskManager->submitTask(*this);
}
void LightCpuTask::release()
{
    // A continuation with its own reference and two tasks leading to it stands at 3, and is
    // submitted only after both tasks are released and its own reference is dropped.
    if (m_Continuation != nullptr)
        m_Continuation->removeReference();
}

// ---------------------------------------------------------------------------

Foundation* CreateFoundation(uint32_t version, AllocatorCallback& allocator, ErrorCallback& errors)
{
    if (version != kVersion)
    {
        // Goes straight to the callback passed in, as ReportError needs a foundation and there may
        // be none yet.
        errors.reportError(kInvalidParameter, "Wrong version: the kit and its headers differ", __FILE__,
                           __LINE__);
        return nullptr;
    }
    if (s_Foundation != nullptr)
    {
        errors.reportError(kInvalidOperation,
                           "Foundation object exists already. Only one instance per process.", __FILE__,
                           __LINE__);
        return nullptr;
    }
    if (CreationFails(Creation::kFoundation))
        return nullptr;
    // KitAllocate answers null until s_Foundation is set, so the foundation is placed by hand in
    // memory from the caller's allocator.
    void* memory = allocator.allocate(sizeof(FoundationImpl), "Foundation", __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    s_Foundation = new (memory) FoundationImpl();
    s_Foundation->allocator = &allocator;
    s_Foundation->errors = &errors;
    // The hooks read the foundation's allocator, so they are installed only after it is set.
    btAlignedAllocSetCustom(&SolverAllocate, &SolverFree);
    btAlignedAllocSetCustomAligned(&SolverAlignedAllocate, &SolverAlignedFree);
    return s_Foundation;
}

Foundation* GetFoundation()
{
    return s_Foundation;
}

void Foundation::setErrorLevel(uint32_t mask)
{
    static_cast<FoundationImpl*>(this)->errorLevel.store(mask, std::memory_order_relaxed);
}
uint32_t Foundation::getErrorLevel() const
{
    return static_cast<const FoundationImpl*>(this)->errorLevel.load(std::memory_order_relaxed);
}

void Foundation::release()
{
    if (s_Physics != nullptr)
    {
        ReportError(kInvalidOperation, "Foundation released while the physics object is alive", __FILE__,
                    __LINE__);
        return;
    }
    FoundationImpl* impl = static_cast<FoundationImpl*>(this);
    // Read out first, because the object that holds it is destroyed before its memory is given
    // back.
    AllocatorCallback* allocator = impl->allocator;
    // Null puts Bullet's default functions back. Solver blocks must be freed before this, or they
    // would go to a different allocator than the one they came from.
    btAlignedAllocSetCustom(nullptr, nullptr);
    btAlignedAllocSetCustomAligned(nullptr, nullptr);
    impl->~FoundationImpl();
    s_Foundation = nullptr;
    allocator->deallocate(impl);
}

// ---------------------------------------------------------------------------

SceneDesc::SceneDesc(const TolerancesScale& scale)
    : gravity(), bounceThresholdVelocity(0.2f * scale.speed), frictionOffsetThreshold(0.04f * scale.length),
      contactCorrelationDistance(0.025f * scale.length), meshContactMargin(0.01f * scale.length)
{
}

bool SceneDesc::isValid() const
{
    // A freshly made description is not valid: the filter shader and the dispatcher start null. A
    // NaN threshold fails the comparison as well.
    return filterShader != nullptr && cpuDispatcher != nullptr && bounceThresholdVelocity > 0.0f &&
           maxNbContactDataBlocks >= nbContactDataBlocks && ccdMaxPasses >= 1;
}

// The area tolerance grows with the square of the length: a length of 100 gives a skin width of
// 2.5 and an area epsilon of 600.
CookingParams::CookingParams(const TolerancesScale& scale)
    : skinWidth(0.025f * scale.length), areaTestEpsilon(0.06f * scale.length * scale.length)
{
}

Physics* CreatePhysics(uint32_t version, Foundation& foundation, const TolerancesScale& scale,
                       bool trackOutstandingAllocations)
{
    (void)foundation;
    (void)trackOutstandingAllocations;
    if (version != kVersion)
    {
        ReportError(kInvalidParameter, "Wrong version: the kit and its headers differ", __FILE__, __LINE__);
        return nullptr;
    }
    if (s_Physics != nullptr)
    {
        ReportError(kInvalidOperation, "Physics object exists already. Only one instance per process.",
                    __FILE__, __LINE__);
        return nullptr;
    }
    // Scene and cooking defaults are multiples of this scale; a speed of 0, for one, would give a
    // bounce threshold of 0, which SceneDesc::isValid refuses.
    if (scale.length <= 0.0f || scale.mass <= 0.0f || scale.speed <= 0.0f)
    {
        ReportError(kInvalidParameter, "Invalid tolerances scale", __FILE__, __LINE__);
        return nullptr;
    }
    if (CreationFails(Creation::kPhysics))
        return nullptr;
    s_Physics = KitNew<PhysicsImpl>("Physics");
    if (s_Physics != nullptr)
        s_Physics->scale = scale;
    return s_Physics;
}

Physics* GetPhysics()
{
    return s_Physics;
}

// The solver has these features built in; registration only has to exist.
void RegisterArticulations(Physics&) {}
void RegisterHeightFields(Physics&) {}
void RegisterCloth(Physics&) {}
void RegisterParticles(Physics&) {}

const TolerancesScale& Physics::getTolerancesScale() const
{
    return Impl(this)->scale;
}

// Gives the counter itself and not a copy, so that scene code can change it. Physics::release
// trusts this count, so each scene made has to be taken off again when it goes.
uint32_t& SceneCountOf(Physics& physics)
{
    return Impl(&physics)->sceneCount;
}

uint32_t Physics::getNbScenes() const
{
    return Impl(this)->sceneCount;
}

void Physics::release()
{
    PhysicsImpl* impl = Impl(this);
    if (impl->sceneCount != 0)
    {
        ReportError(kInvalidOperation, "Physics object released while scenes are alive", __FILE__, __LINE__);
        return;
    }
    // Drops the table's reference only. A material that is still held elsewhere lives until its
    // last ReleaseMaterialReference; Material::release does nothing once s_Physics is null.
    for (MaterialImpl* material : impl->materials)
        ReleaseMaterialReference(material);
    impl->materials.clear();
    s_Physics = nullptr;
    KitDelete(impl);
}

Material* Physics::createMaterial(float staticFriction, float dynamicFriction, float restitution)
{
    PhysicsImpl* impl = Impl(this);
    if (impl->materials.size() >= kMaxMaterials)
    {
        ReportError(kInvalidOperation, "Material table is full", __FILE__, __LINE__);
        return nullptr;
    }
    if (CreationFails(Creation::kMaterial))
        return nullptr;
    MaterialImpl* material = KitNew<MaterialImpl>("Material");
    if (material == nullptr)
        return nullptr;
    material->staticFriction = staticFriction;
    material->dynamicFriction = dynamicFriction;
    material->restitution = restitution;
    impl->materials.push_back(material);
    // Counted after the material is in the table, so failed creations do not show.
    CountCreation(Creation::kMaterial);
    return material;
}

uint32_t Physics::getNbMaterials() const
{
    return static_cast<uint32_t>(Impl(this)->materials.size());
}

uint32_t Physics::getMaterials(Material** buffer, uint32_t bufferSize, uint32_t startIndex) const
{
    const PhysicsImpl* impl = Impl(this);
    uint32_t written = 0;
    // With 5 materials, a start of 4 and room for 2, one pointer is written. A start past the end
    // writes none.
    for (size_t i = startIndex; i < impl->materials.size() && written < bufferSize; ++i)
        buffer[written++] = impl->materials[i];
    return written;
}

void Material::setStaticFriction(float value)
{
    Impl(this)->staticFriction = value;
}
void Material::setDynamicFriction(float value)
{
    Impl(this)->dynamicFriction = value;
}
void Material::setRestitution(float value)
{
    Impl(this)->restitution = value;
}
float Material::getStaticFriction() const
{
    return Impl(this)->staticFriction;
}
float Material::getDynamicFriction() const
{
    return Impl(this)->dynamicFriction;
}
float Material::getRestitution() const
{
    return Impl(this)->restitution;
}
void Material::setFlags(uint32_t flags)
{
    Impl(this)->flags = flags;
}
uint32_t Material::getFlags() const
{
    return Impl(this)->flags;
}
void Material::setFrictionCombineMode(CombineMode mode)
{
    Impl(this)->frictionCombine = mode;
}
void Material::setRestitutionCombineMode(CombineMode mode)
{
    Impl(this)->restitutionCombine = mode;
}

CombineMode Material::getFrictionCombineMode() const
{
    return Impl(this)->frictionCombine;
}
CombineMode Material::getRestitutionCombineMode() const
{
    return Impl(this)->restitutionCombine;
}

void RetainMaterial(MaterialImpl* material)
{
    if (material != nullptr)
        ++material->references;
}

void ReleaseMaterialReference(MaterialImpl* material)
{
    // Deletes with the last reference. The pointer must not be used after this call unless the
    // caller holds another one.
    if (material != nullptr && --material->references == 0)
        KitDelete(material);
}

void Material::release()
{
    if (s_Physics == nullptr)
        return;
    // From the back: the newest materials are the ones released most often.
    KitVector<MaterialImpl*>& materials = s_Physics->materials;
    // The index is unsigned, so it is tested before being lowered: the loop runs from size - 1
    // down to 0, and not at all for an empty table.
    for (size_t i = materials.size(); i-- > 0;)
    {
        // A material no longer in the table is not found and loses no reference, so releasing it
        // again while shapes hold it does not take theirs.
        if (materials[i] == this)
        {
            // Taken out before the reference is dropped, since that may free the material and the
            // table would hold a dead pointer.
            materials.erase(materials.begin() + static_cast<std::ptrdiff_t>(i));
            ReleaseMaterialReference(Impl(this));
            return;
        }
    }
}

// ---------------------------------------------------------------------------

bool InitExtensions(Physics&)
{
    if (CreationFails(Creation::kExtensions))
        return false;
    s_Extensions = true;
    return true;
}
void CloseExtensions()
{
    s_Extensions = false;
}

bool InitVehicleSDK(Physics&)
{
    if (CreationFails(Creation::kVehicleSDK))
        return false;
    s_VehicleSDK = true;
    return true;
}
// Only stops CreateVehicle from making new vehicles; those already made are not touched.
void CloseVehicleSDK()
{
    s_VehicleSDK = false;
}
bool VehicleSDKInitialised()
{
    return s_VehicleSDK;
}

Cooking* CreateCooking(uint32_t version, Foundation&, const CookingParams& params)
{
    // Both cases answer null without a report, unlike a wrong version in CreatePhysics.
    if (version != kVersion || CreationFails(Creation::kCooking))
        return nullptr;
    return KitNew<CookingImpl>("Cooking", params);
}
const CookingParams& Cooking::getParams() const
{
    return static_cast<const CookingImpl*>(this)->params;
}
void Cooking::setParams(const CookingParams& params)
{
    static_cast<CookingImpl*>(this)->params = params;
}
void Cooking::release()
{
    KitDelete(static_cast<CookingImpl*>(this));
}

uint32_t DefaultSimulationFilterShader(uint32_t attributes0, const FilterData&, uint32_t attributes1,
                                       const FilterData&, uint32_t& pairFlags, const void*, uint32_t)
{
    // One trigger of the two is enough. Such a pair gets no kPairSolveContact, so it reports
    // touches but does not push the shapes apart. An ordinary pair is solved and asks for no touch
    // reports.
    if (((attributes0 | attributes1) & kFilterObjectTrigger) != 0)
    {
        pairFlags = kPairNotifyTouchFound | kPairNotifyTouchLost;
        return kFilterDefault;
    }
    pairFlags = kPairSolveContact | kPairDetectDiscreteContact;
    return kFilterDefault;
}
} // namespace physicskit
