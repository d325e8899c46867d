/*
 * Gives scripts access to the data of a collision: the contacts through an enumerator, and the
 * other side's object, transform or component. A Collision hands its contact array to a new
 * enumerator, which shares the array and keeps its own position, so several walks can run side by
 * side. Collision answers from the body or the collider through the shared side helpers, whereas
 * ControllerColliderHit goes through its collider alone and raises on null. The rest describes the
 * types, with their fields and methods, to the runtime.
 */
#include "managed/OrvexEngine/Physics/Collision.h"

#include "Platform/Zembla/Heap.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "managed/OrvexEngine/Physics/Colliders.h"
#include "managed/OrvexEngine/Physics/ContactSides.h"

namespace OrvexEngine
{
bool ContactPointEnumerator::MoveNext()
{
    // Advances only while the index is below the length, so repeated calls after the end leave it
    // at Length() and it can't overflow. With two contacts the index goes -1, 0, 1, 2 and the
    // calls return true, true, false; a fourth call stays at 2 and returns false. With no contacts
    // the first call moves to 0 and returns false.
    if (m_Index < m_Contacts->Length())
        ++m_Index;
    return m_Index < m_Contacts->Length();
}

zembla::Ref<zembla::Object> ContactPointEnumerator::get_Current()
{
    // Rejects both positions outside the array: -1 before the first MoveNext or after Reset, and
    // Length() once the walk has ended. Without the test the line below would index outside the
    // array data.
    if (m_Index < 0 || m_Index >= m_Contacts->Length())
        zembla::RaiseInvalidOperationException("Enumeration has either not started or has already finished.");
    // The contact is a value type, so it is boxed to be returned as an object. Each call makes a
    // new box, and changes to a box do not reach the array.
    return zembla::Ref<zembla::Object>(
        zembla::BoxValue(zembla::ClassOf<ContactPoint>(), &m_Contacts->Data()[m_Index]));
}

zembla::Ref<zembla::IEnumerator> Collision::GetEnumerator() const
{
    // Raises here, when the walk is requested. The enumerator's own methods use the array without
    // a null test, so this check is what they rely on.
    if (m_Contacts.IsNull())
        zembla::RaiseNullReferenceException();
    zembla::Ref<ContactPointEnumerator> enumerator = zembla::New<ContactPointEnumerator>();
    enumerator->m_Contacts = m_Contacts;
    // The walk starts one before the first element, because MoveNext increments before it tests. A
    // start at 0 would skip the first contact.
    enumerator->m_Index = -1;
    // Goes through the raw pointer so that the class pointer converts to its IEnumerator base.
    return zembla::Ref<zembla::IEnumerator>(enumerator.Get());
}

zembla::Ref<Transform> Collision::get_transform() const
{
    // Passes body and collider together; the helper makes the choice between them, so this method,
    // get_gameObject and get_other hold no selection logic of their own.
    return TransformOfSide(m_Rigidbody.Get(), m_Collider.Get());
}

zembla::Ref<GameObject> Collision::get_gameObject() const
{
    return GameObjectOfSide(m_Rigidbody.Get(), m_Collider.Get());
}

zembla::Ref<Component> Collision::get_other() const
{
    return zembla::Ref<Component>(AliveBodyOrCollider(m_Rigidbody.Get(), m_Collider.Get()));
}

namespace
{
// Common gate for the three getters below: turns a null collider into a managed exception before
// it is dereferenced. The field is typed as Component, and the static_cast trusts that it holds a
// Collider; nothing verifies that at run time.
Collider& HitCollider(const zembla::Ref<Component>& collider)
{
    if (collider.IsNull())
        zembla::RaiseNullReferenceException();
    return *static_cast<Collider*>(collider.Get());
}
} // namespace

zembla::Ref<Component> ControllerColliderHit::get_rigidbody() const
{
    // Asks the collider for its body on each call. Only a null collider raises; a collider without
    // a body yields a null reference. The raw pointer is used to go from Rigidbody to its
    // Component base.
    return zembla::Ref<Component>(HitCollider(m_Collider).get_attachedRigidbody().Get());
}

zembla::Ref<GameObject> ControllerColliderHit::get_gameObject() const
{
    return zembla::Ref<GameObject>(HitCollider(m_Collider).get_gameObject());
}

zembla::Ref<Transform> ControllerColliderHit::get_transform() const
{
    return zembla::Ref<Transform>(HitCollider(m_Collider).get_transform());
}

void ZemblaDescribe(zembla::ClassBuilder<ContactPoint>& c)
{
    c.Name("OrvexEngine", "ContactPoint").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    // The fields are public members in C++ but are described as private, so the metadata shows
    // them as hidden state.
    ZEMBLA_FIELD(c, ContactPoint, m_Point, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, ContactPoint, m_Normal, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, ContactPoint, m_ThisColliderInstanceID, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, ContactPoint, m_OtherColliderInstanceID, zembla::kFieldAttrPrivate);
}
ZEMBLA_REGISTER(ContactPoint);

void ZemblaDescribe(zembla::ClassBuilder<ContactPointEnumerator>& c)
{
    // Marked NotPublic because scripts receive it as an IEnumerator and have no need to name the
    // class.
    c.Name("OrvexEngine", "ContactPointEnumerator").Image("OrvexEngine").Flags(zembla::kTypeAttrNotPublic);
    // Declares the interface in the metadata; the C++ base class alone is not part of this
    // description.
    c.Implements<zembla::IEnumerator>();
    ZEMBLA_FIELD(c, ContactPointEnumerator, m_Contacts, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, ContactPointEnumerator, m_Index, zembla::kFieldAttrPrivate);
    // The methods are flagged virtual because they are the interface's methods and are called
    // through it.
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Method<&ContactPointEnumerator::MoveNext>("MoveNext", kVirtual);
    c.Method<&ContactPointEnumerator::get_Current>("get_Current", kVirtual | zembla::kMethodAttrSpecialName);
    c.Method<&ContactPointEnumerator::Reset>("Reset", kVirtual);
}
ZEMBLA_REGISTER(ContactPointEnumerator);

void ZemblaDescribe(zembla::ClassBuilder<Collision>& c)
{
    c.Name("OrvexEngine", "Collision").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, Collision, m_Impulse, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Collision, m_RelativeVelocity, zembla::kFieldAttrPrivate);
    // Body and collider are described as two separate references, since either can be the one that
    // answers for the other side.
    ZEMBLA_FIELD(c, Collision, m_Rigidbody, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Collision, m_Collider, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Collision, m_Contacts, zembla::kFieldAttrPrivate);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&Collision::get_impulse>("get_impulse", kAccessor);
    c.Method<&Collision::get_relativeVelocity>("get_relativeVelocity", kAccessor);
    c.Method<&Collision::get_rigidbody>("get_rigidbody", kAccessor);
    c.Method<&Collision::get_collider>("get_collider", kAccessor);
    c.Method<&Collision::get_contacts>("get_contacts", kAccessor);
    c.Method<&Collision::get_transform>("get_transform", kAccessor);
    c.Method<&Collision::get_gameObject>("get_gameObject", kAccessor);
    c.Method<&Collision::GetEnumerator>("GetEnumerator",
                                        zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
    // The obsolete forms remain registered beside the current ones, so lookups by name still find
    // them.
    c.Method<&Collision::get_impactForceSum>("get_impactForceSum", kAccessor);
    c.Method<&Collision::get_frictionForceSum>("get_frictionForceSum", kAccessor);
    c.Method<&Collision::get_other>("get_other", kAccessor);
}
ZEMBLA_REGISTER(Collision);

void ZemblaDescribe(zembla::ClassBuilder<ControllerColliderHit>& c)
{
    c.Name("OrvexEngine", "ControllerColliderHit").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, ControllerColliderHit, m_Controller, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, ControllerColliderHit, m_Collider, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, ControllerColliderHit, m_Point, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, ControllerColliderHit, m_Normal, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, ControllerColliderHit, m_MoveDirection, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, ControllerColliderHit, m_MoveLength, zembla::kFieldAttrPrivate);
    // The push flag is described with its int32_t field. The accessors registered below convert
    // it: set_push stores 0 or 1, and get_push treats any nonzero value as true.
    ZEMBLA_FIELD(c, ControllerColliderHit, m_Push, zembla::kFieldAttrPrivate);
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&ControllerColliderHit::get_rigidbody>("get_rigidbody", kAccessor);
    c.Method<&ControllerColliderHit::get_gameObject>("get_gameObject", kAccessor);
    c.Method<&ControllerColliderHit::get_transform>("get_transform", kAccessor);
    c.Method<&ControllerColliderHit::get_collider>("get_collider", kAccessor);
    c.Method<&ControllerColliderHit::get_push>("get_push", kAccessor);
    c.Method<&ControllerColliderHit::set_push>("set_push", kAccessor);
}
ZEMBLA_REGISTER(ControllerColliderHit);
} // namespace OrvexEngine
