/*
 * Keeps a physics kit material in step with an asset's stored friction and bounciness. The
 * setters, Reset and loading change only the stored fields; AwakeAfterLoad then creates the kit
 * material if there is none yet and pushes the values into it through ApplyTo. ReleaseKitMaterial
 * lets go of it on cleanup and destruction, after which another awake can make a new one. The free
 * functions at the end choose the kit material a shape uses.
 */
#include "Runtime/Physics/PhysicMaterial.h"

#include <algorithm>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
constexpr uint32_t kValueMetaFlags = kShowInInspectorFlag;

// The static instance below installs the class callbacks during static initialization, with no
// explicit call.
struct PhysicMaterialClassRegistration
{
    PhysicMaterialClassRegistration()
    {
        InstallPlayerClassCallbacks(PhysicMaterial::kClassID, &PhysicMaterial::RegisterClass, nullptr,
                                    nullptr, nullptr);
    }
} s_PhysicMaterialClassRegistration;

// A NaN stays NaN; the kit gets it as stored.
float KitRestitution(float bounciness)
{
    // The argument order carries the NaN through: std::max and std::min return their first
    // argument when the comparison is false. With the constant first, a NaN would become 0. A
    // bounciness of 1.5 becomes 1.
    return std::min(std::max(bounciness, 0.0f), 1.0f);
}
} // namespace

PhysicMaterial::PhysicMaterial(MemoryLabel label, CreationMode mode)
    : NamedObject(label, mode), m_FrictionCombine(0), m_BounceCombine(0), m_DynamicFriction(0.6f),
      m_StaticFriction(0.6f), m_Bounciness(0.0f), m_KitMaterial(nullptr)
{
}

PhysicMaterial::~PhysicMaterial()
{
    // After CleanupBeforeDestroy the pointer is already null and this does nothing.
    ReleaseKitMaterial();
}

void PhysicMaterial::RegisterClass()
{
    RegisterBaseClassIfNeeded(NamedObject::kClassID);
    RegisterObjectClass(kClassID, NamedObject::kClassID, "PhysicMaterial", sizeof(PhysicMaterial),
                        &ProduceObjectOfClass<PhysicMaterial>, false);
}

template <class TransferFunction> void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    // The order of these calls is the order of the fields in the stream; it differs from the order
    // of the members.
    transfer.Transfer(m_DynamicFriction, "dynamicFriction", kValueMetaFlags);
    transfer.Transfer(m_StaticFriction, "staticFriction", kValueMetaFlags);
    transfer.Transfer(m_Bounciness, "bounciness", kValueMetaFlags);
    transfer.Transfer(m_FrictionCombine, "frictionCombine");
    transfer.Transfer(m_BounceCombine, "bounceCombine");
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(PhysicMaterial)

void PhysicMaterial::CleanupBeforeDestroy()
{
    ReleaseKitMaterial();
    NamedObject::CleanupBeforeDestroy();
}

void PhysicMaterial::AwakeAfterLoad(int awakeMode)
{
    NamedObject::AwakeAfterLoad(awakeMode);
    // Without a physics object the loaded values just stay in the fields, and a later awake
    // creates the material.
    physicskit::Physics* physics = GetPhysicsObject();
    if (physics == nullptr)
        return;
    if (m_KitMaterial == nullptr)
    {
        // The kit takes static friction before dynamic, the reverse of the order in the stream.
        m_KitMaterial =
            physics->createMaterial(m_StaticFriction, m_DynamicFriction, KitRestitution(m_Bounciness));
        if (m_KitMaterial == nullptr)
            ErrorStringObject(
                "Could not create Material. Maybe you have too many materials in your scene. Only "
                "65535 are allowed.",
                GetInstanceID());
    }
    // Needed for a new material too, because creation does not take the combine modes. After a
    // refused creation the pointer is null and ApplyTo returns without effect.
    ApplyTo();
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // Shapes that fall back to the kit's default material see a change only through this second
    // copy.
    if (manager != nullptr && manager->GetCachedDefaultMaterial() == this)
        ApplyToDefaultMaterial();
}

void PhysicMaterial::Reset()
{
    NamedObject::Reset();
    m_FrictionCombine = 0;
    m_BounceCombine = 0;
    m_DynamicFriction = 0.6f;
    m_StaticFriction = 0.6f;
    m_Bounciness = 0.0f;
}

void PhysicMaterial::ApplyTo(physicskit::Material* target) const
{
    if (target == nullptr)
        target = m_KitMaterial;
    if (target == nullptr)
        return;
    target->setDynamicFriction(m_DynamicFriction);
    target->setStaticFriction(m_StaticFriction);
    target->setRestitution(KitRestitution(m_Bounciness));
    target->setFrictionCombineMode(static_cast<physicskit::CombineMode>(m_FrictionCombine));
    target->setRestitutionCombineMode(static_cast<physicskit::CombineMode>(m_BounceCombine));
}

void PhysicMaterial::ApplyToDefaultMaterial() const
{
    if (physicskit::Material* material = GetDefaultKitMaterial())
        ApplyTo(material);
}

void PhysicMaterial::ReleaseKitMaterial()
{
    // Once the physics object is gone, the pointer is dropped without a call through it.
    if (m_KitMaterial != nullptr && GetPhysicsObject() != nullptr)
        m_KitMaterial->release();
    m_KitMaterial = nullptr;
}

physicskit::Material* GetDefaultKitMaterial()
{
    physicskit::Physics* physics = GetPhysicsObject();
    physicskit::Material* material = nullptr;
    // Asks for one material at most; a count of 0 means that nothing was written to the pointer.
    if (physics == nullptr || physics->getMaterials(&material, 1) == 0)
        return nullptr;
    return material;
}

physicskit::Material* ResolveKitMaterial(int32_t physicMaterialInstanceID)
{
    // ID 0 means no reference and skips the lookup.
    const Object* object =
        physicMaterialInstanceID != 0 ? DereferenceInstanceID(physicMaterialInstanceID) : nullptr;
    // The exact class check is what makes the cast below valid. A material that has no kit
    // material yet falls through to the default, as does an object of another class.
    if (object != nullptr && object->GetClassID() == PhysicMaterial::kClassID)
    {
        if (physicskit::Material* material = static_cast<const PhysicMaterial*>(object)->GetKitMaterial())
            return material;
    }
    return GetDefaultKitMaterial();
}
