#pragma once

#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"

// The settings part of a cloth: the values a cloth component keeps and how
// they reach its kit cloth. The cloth component kind is not part of this
// build; a provided one keeps a Cloth and its kit cloth here.
struct ClothSettings
{
    float bendingStiffness = 1.0f;
    float stretchingStiffness = 1.0f;
    bool useTethers = true;
    bool useGravity = true;
    float damping = 0.0f;
    float inertiaScale = 1.0f;
    float friction = 0.5f;
    float collisionMassScale = 0.0f;
    bool useContinuousCollision = false;
    bool useVirtualParticles = false;
    float solverFrequency = 120.0f;
    float sleepThreshold = 0.1f;
};

class Cloth
{
public:
    // The kit cloth the settings go to (not owned); null while there is none.
    void SetKitCloth(physicskit::Cloth* cloth) { m_KitCloth = cloth; }
    physicskit::Cloth* GetKitCloth() const { return m_KitCloth; }
    // The cooked triangles (three 16-bit indices each) virtual particles are made of.
    void SetTriangles(const dynamic_array<uint16_t>& triangles) { m_Triangles = triangles; }
    void SetHasFixedParticles(bool fixed) { m_HasFixedParticles = fixed; }
    bool HasFixedParticles() const { return m_HasFixedParticles; }

    ClothSettings& GetSettings() { return m_Settings; }
    const ClothSettings& GetSettings() const { return m_Settings; }

    // Every setting to the kit cloth, in a fixed order; a value outside its
    // range logs an error and the nearest allowed value is used.
    void ApplySettings();

private:
    physicskit::Cloth* m_KitCloth = nullptr;
    dynamic_array<uint16_t> m_Triangles = dynamic_array<uint16_t>(kMemPhysics);
    bool m_HasFixedParticles = false;
    ClothSettings m_Settings;
};
