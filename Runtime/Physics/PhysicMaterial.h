#pragma once

#include "Runtime/Objects/BaseClasses/NamedObject.h"

namespace physicskit
{
class Material;
}

// The asset (class 134) that gives 3D colliders their friction and
// bounciness. It owns one kit material, made when the asset wakes up and
// released when it is destroyed or the world is rebuilt; colliders hand that
// material to their shapes. The project's default material also copies its
// values into the kit's default material, which shapes without a material of
// their own use. Bounciness is kept as stored and clamped to 0..1 for the kit.
//
// Main thread only, never while the kit simulates.
class PhysicMaterial : public NamedObject
{
public:
    static constexpr int kClassID = 134;
    static const char* GetTypeString() { return "PhysicMaterial"; }

    PhysicMaterial(MemoryLabel label, CreationMode mode);
    ~PhysicMaterial() override;
    int GetClassID() const override { return kClassID; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int awakeMode) override;
    // Friction 0.6 and 0.6, bounciness 0, both combine modes average; the kit
    // material follows at the next AwakeAfterLoad.
    void Reset() override;
    static void RegisterClass();

    // Writes the values into the kit material, the own one when none is given
    // (nothing when there is none).
    void ApplyTo(physicskit::Material* target = nullptr) const;
    // Writes the values into the kit's default material.
    void ApplyToDefaultMaterial() const;
    void ReleaseKitMaterial();
    // Null until created, and after a refusal of the kit.
    physicskit::Material* GetKitMaterial() const { return m_KitMaterial; }

    float GetDynamicFriction() const { return m_DynamicFriction; }
    float GetStaticFriction() const { return m_StaticFriction; }
    float GetBounciness() const { return m_Bounciness; }
    // 0 average, 1 minimum, 2 multiply, 3 maximum (the kit's numbering).
    int GetFrictionCombine() const { return m_FrictionCombine; }
    int GetBounceCombine() const { return m_BounceCombine; }
    void SetDynamicFriction(float value) { m_DynamicFriction = value; }
    void SetStaticFriction(float value) { m_StaticFriction = value; }
    void SetBounciness(float value) { m_Bounciness = value; }
    void SetFrictionCombine(int mode) { m_FrictionCombine = mode; }
    void SetBounceCombine(int mode) { m_BounceCombine = mode; }

private:
    int32_t m_FrictionCombine;
    int32_t m_BounceCombine;
    float m_DynamicFriction;
    float m_StaticFriction;
    float m_Bounciness;
    physicskit::Material* m_KitMaterial;
};

// The kit's default material (the physics object's first); null while the kit is down.
physicskit::Material* GetDefaultKitMaterial();
// The kit material a collider's material reference gives its shape: the
// material's own, else the kit's default.
physicskit::Material* ResolveKitMaterial(int32_t physicMaterialInstanceID);
