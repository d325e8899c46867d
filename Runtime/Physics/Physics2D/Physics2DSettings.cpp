/*
 * Holds the project's 2D physics settings and pushes them to where they take effect. Loading ends
 * in AwakeAfterLoad, which sends gravity to the Box2D world and copies the solver values,
 * converted to the solver's units, into one static tuning record that GetPhysics2DSolverTuning
 * exposes. Changing a solver field therefore has no effect on that record until ApplySolverTuning
 * runs again. The layer matrix is not pushed anywhere here; it is read and written in place
 * through the ignore accessors. The class callbacks create and destroy the physics world, so its
 * lifetime follows the class and not a settings object.
 */
#include "Runtime/Physics/Physics2D/Physics2DSettings.h"

#include <algorithm>
#include <type_traits>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Physics/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;
// Keeps clamped values strictly above zero.
constexpr float kMinimumTolerance = 0.0001f;
constexpr float kMaximumTolerance = 1000000.0f;
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

// Shared by the whole process: whichever settings object applied its tuning last determines the
// contents. Readers hold a reference, so they see later updates without asking again.
Physics2DSolverTuning s_SolverTuning;

// The static instance installs the callbacks during static initialization, so the class needs no
// explicit call to announce itself.
struct Physics2DSettingsClassRegistration
{
    Physics2DSettingsClassRegistration()
    {
        InstallPlayerClassCallbacks(Physics2DSettings::kClassID, &Physics2DSettings::RegisterClass,
                                    &Physics2DSettings::InitializeClass, nullptr,
                                    &Physics2DSettings::CleanupClass);
    }
} s_Physics2DSettingsClassRegistration;

// With a maximum of 1, an input of 0 gives 0.0001 and an input of 5 gives 1.
float ClampTolerance(float value, float maximum)
{
    return std::min(std::max(value, kMinimumTolerance), maximum);
}
} // namespace

const Physics2DSolverTuning& GetPhysics2DSolverTuning()
{
    return s_SolverTuning;
}

// These defaults are repeated in Reset; change both together. Construction only fills the fields
// and does not touch the shared tuning.
Physics2DSettings::Physics2DSettings(MemoryLabel label, CreationMode mode)
    : GlobalGameManager(label, mode), m_LayerCollisionMatrix(label), m_Gravity(0.0f, -9.81f),
      m_VelocityIterations(8), m_PositionIterations(3), m_VelocityThreshold(1.0f),
      m_MaxLinearCorrection(0.2f), m_MaxAngularCorrection(8.0f), m_MaxTranslationSpeed(100.0f),
      m_MaxRotationSpeed(360.0f), m_MinPenetrationForPenalty(0.01f), m_BaumgarteScale(0.2f),
      m_BaumgarteTimeOfImpactScale(0.75f), m_TimeToSleep(0.5f), m_LinearSleepTolerance(0.01f),
      m_AngularSleepTolerance(2.0f), m_QueriesHitTriggers(1), m_QueriesStartInColliders(1),
      m_ChangeStopsCallbacks(0)
{
    m_LayerCollisionMatrix.resize_fill(kLayerCount, kAllLayers);
}

Physics2DSettings::~Physics2DSettings() = default;

void Physics2DSettings::AwakeAfterLoad(int awakeMode)
{
    GlobalGameManager::AwakeAfterLoad(awakeMode);
    ApplyGravity();
    ApplySolverTuning();
}

// Corrects the fields alone; the shared tuning picks up the corrected values at the next
// ApplySolverTuning.
void Physics2DSettings::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    m_VelocityIterations = std::max(m_VelocityIterations, 1);
    m_PositionIterations = std::max(m_PositionIterations, 1);
    float* tolerances[] = {&m_VelocityThreshold,          &m_MaxLinearCorrection, &m_MaxAngularCorrection,
                           &m_MaxTranslationSpeed,        &m_MaxRotationSpeed,    &m_BaumgarteScale,
                           &m_BaumgarteTimeOfImpactScale, &m_TimeToSleep,         &m_LinearSleepTolerance,
                           &m_AngularSleepTolerance};
    for (float* value : tolerances)
        *value = ClampTolerance(*value, kMaximumTolerance);
    // Penetration has its own, much lower ceiling of 1, so it stays out of the list above.
    m_MinPenetrationForPenalty = ClampTolerance(m_MinPenetrationForPenalty, 1.0f);
    CompleteLayerCollisionMatrix();
}

void Physics2DSettings::Reset()
{
    GlobalGameManager::Reset();
    m_Gravity = Vector2f(0.0f, -9.81f);
    m_DefaultMaterial = PPtr<PhysicsMaterial2D>();
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    m_VelocityThreshold = 1.0f;
    m_MaxLinearCorrection = 0.2f;
    m_MaxAngularCorrection = 8.0f;
    m_MaxTranslationSpeed = 100.0f;
    m_MaxRotationSpeed = 360.0f;
    m_MinPenetrationForPenalty = 0.01f;
    m_BaumgarteScale = 0.2f;
    m_BaumgarteTimeOfImpactScale = 0.75f;
    m_TimeToSleep = 0.5f;
    m_LinearSleepTolerance = 0.01f;
    m_AngularSleepTolerance = 2.0f;
    m_QueriesHitTriggers = 1;
    m_QueriesStartInColliders = 1;
    m_ChangeStopsCallbacks = 0;
    ApplySolverTuning();
    // Resizing alone would leave the rows already present with their old bits, so every row is
    // overwritten afterwards.
    m_LayerCollisionMatrix.resize_initialized(kLayerCount);
    std::fill(m_LayerCollisionMatrix.begin(), m_LayerCollisionMatrix.end(), kAllLayers);
}

// Gives a matrix with too few rows the missing ones, with all bits set so that those layers
// collide with everything. A matrix that is already long enough is left alone.
void Physics2DSettings::CompleteLayerCollisionMatrix()
{
    if (m_LayerCollisionMatrix.size() < static_cast<size_t>(kLayerCount))
        m_LayerCollisionMatrix.resize_fill(kLayerCount, kAllLayers);
}

// One body serves both reading and writing, so the order of these calls is the order of the
// serialized data. Renaming or reordering an entry changes the format.
template <class TransferFunction> void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_Gravity, "m_Gravity", kVectorFieldFlag);
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
    transfer.Transfer(m_PositionIterations, "m_PositionIterations");
    transfer.Transfer(m_VelocityThreshold, "m_VelocityThreshold");
    transfer.Transfer(m_MaxLinearCorrection, "m_MaxLinearCorrection");
    transfer.Transfer(m_MaxAngularCorrection, "m_MaxAngularCorrection");
    transfer.Transfer(m_MaxTranslationSpeed, "m_MaxTranslationSpeed");
    transfer.Transfer(m_MaxRotationSpeed, "m_MaxRotationSpeed");
    transfer.Transfer(m_MinPenetrationForPenalty, "m_MinPenetrationForPenalty");
    transfer.Transfer(m_BaumgarteScale, "m_BaumgarteScale");
    transfer.Transfer(m_BaumgarteTimeOfImpactScale, "m_BaumgarteTimeOfImpactScale");
    transfer.Transfer(m_TimeToSleep, "m_TimeToSleep");
    transfer.Transfer(m_LinearSleepTolerance, "m_LinearSleepTolerance");
    transfer.Transfer(m_AngularSleepTolerance, "m_AngularSleepTolerance");
    // The flags are stored as integers but serialized as bools, so they pass through locals that
    // start from the current values.
    bool queriesHitTriggers = m_QueriesHitTriggers != 0;
    bool queriesStartInColliders = m_QueriesStartInColliders != 0;
    bool changeStopsCallbacks = m_ChangeStopsCallbacks != 0;
    // Data of version 1 kept two flags under other names. They are read first into the same
    // locals, and the later transfers under the current names must find nothing in such data for
    // these values to survive.
    if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
    {
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            transfer.Transfer(queriesHitTriggers, "m_RaycastsHitTriggers");
            transfer.Transfer(queriesStartInColliders, "m_RaycastsStartInColliders");
        }
    }
    transfer.Transfer(queriesHitTriggers, "m_QueriesHitTriggers");
    transfer.Transfer(queriesStartInColliders, "m_QueriesStartInColliders");
    transfer.Transfer(changeStopsCallbacks, "m_ChangeStopsCallbacks");
    // Pads after the bools so that the matrix starts on an aligned position.
    transfer.Align();
    m_QueriesHitTriggers = queriesHitTriggers ? 1 : 0;
    m_QueriesStartInColliders = queriesStartInColliders ? 1 : 0;
    m_ChangeStopsCallbacks = changeStopsCallbacks ? 1 : 0;
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
    // Only reading can bring in a short matrix; writing leaves the object unchanged.
    if constexpr (TransferFunction::kIsReading)
        CompleteLayerCollisionMatrix();
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(Physics2DSettings)

void Physics2DSettings::ApplyGravity()
{
    b2World* world = Physics2DWorld::GetWorld();
    if (world == nullptr)
        return;
    world->SetGravity(b2Vec2(m_Gravity.x, m_Gravity.y));
    // Without gravity nothing would start to fall, so sleeping bodies can stay asleep.
    if (m_Gravity.x == 0.0f && m_Gravity.y == 0.0f)
        return;
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        // Box2D does not integrate sleeping bodies, so one at rest would ignore the new gravity
        // until something touched it. Static and kinematic bodies and those with zero gravity
        // scale do not respond to gravity. Bodies already awake are skipped because SetAwake would
        // restart their sleep timer.
        if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0.0f && !body->IsAwake())
            body->SetAwake(true);
    }
}

void Physics2DSettings::ApplySolverTuning()
{
    Physics2DSolverTuning& tuning = s_SolverTuning;
    tuning.linearSlop = m_MinPenetrationForPenalty;
    tuning.velocityThreshold = m_VelocityThreshold;
    tuning.maxLinearCorrection = m_MaxLinearCorrection;
    // Angles are set in degrees but the solver works in radians: the default 8 becomes about 0.14.
    tuning.maxAngularCorrection = m_MaxAngularCorrection * kDegreesToRadians;
    tuning.maxTranslation = m_MaxTranslationSpeed;
    tuning.maxTranslationSquared = m_MaxTranslationSpeed * m_MaxTranslationSpeed;
    tuning.maxRotation = m_MaxRotationSpeed * kDegreesToRadians;
    // Squared after the conversion, so it is in radians too: 360 degrees gives about 6.283, and
    // 39.48 squared.
    tuning.maxRotationSquared = tuning.maxRotation * tuning.maxRotation;
    tuning.baumgarte = m_BaumgarteScale;
    tuning.toiBaumgarte = m_BaumgarteTimeOfImpactScale;
    tuning.timeToSleep = m_TimeToSleep;
    tuning.linearSleepTolerance = m_LinearSleepTolerance;
    tuning.angularSleepTolerance = m_AngularSleepTolerance * kDegreesToRadians;
}

bool Physics2DSettings::GetIgnoreLayerCollision(int layerA, int layerB) const
{
    // The check protects the shift below as well as the array index.
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount)
    {
        ErrorString(FormatString("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and %d",
                                 kLayerCount - 1)
                        .c_str());
        return false;
    }
    // A set bit means the layers collide, so the answer is the inverse. Reading one row is enough
    // for pairs set through SetIgnoreLayerCollision, which writes both.
    return (m_LayerCollisionMatrix[static_cast<size_t>(layerA)] & (1u << layerB)) == 0;
}

void Physics2DSettings::SetIgnoreLayerCollision(int layerA, int layerB, bool ignore)
{
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount)
    {
        ErrorString(FormatString("Failed SetIgnoreLayerCollision : layer numbers must be between 0 and %d",
                                 kLayerCount - 1)
                        .c_str());
        return;
    }
    uint32_t& rowA = m_LayerCollisionMatrix[static_cast<size_t>(layerA)];
    uint32_t& rowB = m_LayerCollisionMatrix[static_cast<size_t>(layerB)];
    // Both rows change to keep the matrix symmetric. Ignoring layers 3 and 5 clears bit 5 in row 3
    // and bit 3 in row 5. For a layer paired with itself both lines make the same change to the
    // same row.
    rowA = ignore ? rowA & ~(1u << layerB) : rowA | (1u << layerB);
    rowB = ignore ? rowB & ~(1u << layerA) : rowB | (1u << layerA);
}

void Physics2DSettings::RegisterClass()
{
    // The base class must be registered before a class that names it as its parent.
    RegisterBaseClassIfNeeded(GlobalGameManager::kClassID);
    RegisterObjectClass(kClassID, GlobalGameManager::kClassID, "Physics2DSettings", sizeof(Physics2DSettings),
                        &ProduceObjectOfClass<Physics2DSettings>, false);
}

void Physics2DSettings::InitializeClass()
{
    CreatePhysics2DWorld();
}

void Physics2DSettings::CleanupClass()
{
    DestroyPhysics2DWorld();
}

Physics2DSettings* GetPhysics2DSettings()
{
    // The cast is unchecked, so the slot must hold nothing but a Physics2DSettings; a null pointer
    // stays null.
    return static_cast<Physics2DSettings*>(GetGameManagerPtrFromSlot(kPhysics2DSettingsSlot));
}
