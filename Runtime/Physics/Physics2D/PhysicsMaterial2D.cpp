#include "Runtime/Physics/Physics2D/PhysicsMaterial2D.h"

#include <algorithm>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
constexpr uint32_t kMaterialMetaFlags = kShowInInspectorFlag;
constexpr float kMaximumValue = 100000.0f;

struct PhysicsMaterial2DClassRegistration
{
    PhysicsMaterial2DClassRegistration()
    {
        InstallPlayerClassCallbacks(PhysicsMaterial2D::kClassID, &PhysicsMaterial2D::RegisterClass, nullptr,
                                    nullptr, nullptr);
    }
} s_PhysicsMaterial2DClassRegistration;

float ClampMaterialValue(float value)
{
    // A NaN fails both comparisons and stays; the fixture then gets it as stored.
    return std::min(std::max(value, 0.0f), kMaximumValue);
}
} // namespace

PhysicsMaterial2D::PhysicsMaterial2D(MemoryLabel label, CreationMode mode)
    : NamedObject(label, mode), m_Friction(kDefaultFriction), m_Bounciness(kDefaultBounciness), m_Unused(0)
{
}

PhysicsMaterial2D::~PhysicsMaterial2D() = default;

void PhysicsMaterial2D::CheckConsistency()
{
    NamedObject::CheckConsistency();
    m_Friction = ClampMaterialValue(m_Friction);
    m_Bounciness = ClampMaterialValue(m_Bounciness);
}

void PhysicsMaterial2D::Reset()
{
    NamedObject::Reset();
    m_Friction = kDefaultFriction;
    m_Bounciness = kDefaultBounciness;
}

template <class TransferFunction> void PhysicsMaterial2D::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Friction, "friction", kMaterialMetaFlags);
    transfer.Transfer(m_Bounciness, "bounciness", kMaterialMetaFlags);
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(PhysicsMaterial2D)

void PhysicsMaterial2D::RegisterClass()
{
    RegisterBaseClassIfNeeded(NamedObject::kClassID);
    RegisterObjectClass(kClassID, NamedObject::kClassID, "PhysicsMaterial2D", sizeof(PhysicsMaterial2D),
                        &ProduceObjectOfClass<PhysicsMaterial2D>, false);
}
