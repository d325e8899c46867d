#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Objects/BaseClasses/GameManager.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"

class PhysicsMaterial2D;

// The solver tuning the settings ask for. The packaged library compiles its
// tolerances in, so these values are kept here for the glue: the linear slop
// is the skin radius of every polygon and chain shape the colliders build;
// the others reach nothing inside the library.
struct Physics2DSolverTuning
{
    float linearSlop = 0.01f;
    float velocityThreshold = 1.0f;
    float maxLinearCorrection = 0.2f;
    float maxAngularCorrection = 8.0f * 0.017453292f;
    float maxTranslation = 100.0f;
    float maxTranslationSquared = 10000.0f;
    float maxRotation = 360.0f * 0.017453292f;
    float maxRotationSquared = (360.0f * 0.017453292f) * (360.0f * 0.017453292f);
    float baumgarte = 0.2f;
    float toiBaumgarte = 0.75f;
    float timeToSleep = 0.5f;
    float linearSleepTolerance = 0.01f;
    float angularSleepTolerance = 2.0f * 0.017453292f;
};
const Physics2DSolverTuning& GetPhysics2DSolverTuning();

// The project-wide 2D physics settings (game-manager slot 16): gravity, the
// default material, solver iterations and tolerances, the query and callback
// switches and the 32 x 32 layer collision matrix. Its class initialise and
// clean-up create and destroy the 2D world.
//
// Main thread only.
class Physics2DSettings : public GlobalGameManager
{
public:
    static constexpr int kClassID = 19;
    static constexpr int kLayerCount = 32;

    Physics2DSettings(MemoryLabel label, CreationMode mode);
    ~Physics2DSettings() override;

    void AwakeAfterLoad(int awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    int GetClassID() const override { return kClassID; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    // The world's gravity becomes m_Gravity; a non-zero gravity wakes the
    // sleeping dynamic bodies that gravity moves.
    void ApplyGravity();
    void ApplySolverTuning();

    // True when layers a and b do not collide. Layers outside 0..31 are
    // reported and treated as colliding.
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;

    const Vector2f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector2f& gravity) { m_Gravity = gravity; }
    PPtr<PhysicsMaterial2D> GetDefaultMaterial() const { return m_DefaultMaterial; }
    void SetDefaultMaterial(PPtr<PhysicsMaterial2D> material) { m_DefaultMaterial = material; }
    int GetVelocityIterations() const { return m_VelocityIterations; }
    int GetPositionIterations() const { return m_PositionIterations; }
    void SetVelocityIterations(int iterations) { m_VelocityIterations = iterations; }
    void SetPositionIterations(int iterations) { m_PositionIterations = iterations; }
    float GetMinPenetrationForPenalty() const { return m_MinPenetrationForPenalty; }
    void SetMinPenetrationForPenalty(float value) { m_MinPenetrationForPenalty = value; }
    float GetTimeToSleep() const { return m_TimeToSleep; }
    bool GetQueriesHitTriggers() const { return m_QueriesHitTriggers != 0; }
    bool GetQueriesStartInColliders() const { return m_QueriesStartInColliders != 0; }
    bool GetChangeStopsCallbacks() const { return m_ChangeStopsCallbacks != 0; }
    void SetQueriesHitTriggers(bool hit) { m_QueriesHitTriggers = hit ? 1 : 0; }
    void SetQueriesStartInColliders(bool start) { m_QueriesStartInColliders = start ? 1 : 0; }
    void SetChangeStopsCallbacks(bool stops) { m_ChangeStopsCallbacks = stops ? 1 : 0; }
    // Both directions of the matrix; layers outside 0..31 are reported.
    void SetIgnoreLayerCollision(int layerA, int layerB, bool ignore);
    const dynamic_array<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }

    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();

private:
    // A stored matrix shorter than 32 words collides everything it lacks.
    void CompleteLayerCollisionMatrix();

    dynamic_array<uint32_t> m_LayerCollisionMatrix;
    PPtr<PhysicsMaterial2D> m_DefaultMaterial;
    Vector2f m_Gravity;
    int32_t m_VelocityIterations;
    int32_t m_PositionIterations;
    float m_VelocityThreshold;
    float m_MaxLinearCorrection;
    float m_MaxAngularCorrection;
    float m_MaxTranslationSpeed;
    float m_MaxRotationSpeed;
    float m_MinPenetrationForPenalty;
    float m_BaumgarteScale;
    float m_BaumgarteTimeOfImpactScale;
    float m_TimeToSleep;
    float m_LinearSleepTolerance;
    float m_AngularSleepTolerance;
    uint8_t m_QueriesHitTriggers;
    uint8_t m_QueriesStartInColliders;
    uint8_t m_ChangeStopsCallbacks;
};

// The manager in slot 16, or null before the project settings are loaded.
Physics2DSettings* GetPhysics2DSettings();
