#pragma once

#include "Runtime/Objects/BaseClasses/NamedObject.h"

// The surface response of 2D colliders: friction and bounciness, each kept
// within 0 to 100000. Colliders copy both into their fixtures when they
// build them; changing a material does not reach fixtures built before.
class PhysicsMaterial2D : public NamedObject
{
public:
    static constexpr int kClassID = 62;
    static const char* GetTypeString() { return "PhysicsMaterial2D"; }

    PhysicsMaterial2D(MemoryLabel label, CreationMode mode);
    ~PhysicsMaterial2D() override;

    void CheckConsistency() override;
    // Friction 0.4, bounciness 0: what a collider without a material uses.
    void Reset() override;
    int GetClassID() const override { return kClassID; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    float GetFriction() const { return m_Friction; }
    float GetBounciness() const { return m_Bounciness; }
    void SetFriction(float friction) { m_Friction = friction; }
    void SetBounciness(float bounciness) { m_Bounciness = bounciness; }

    static void RegisterClass();

    static constexpr float kDefaultFriction = 0.4f;
    static constexpr float kDefaultBounciness = 0.0f;

private:
    float m_Friction;
    float m_Bounciness;
    int32_t m_Unused;
};
