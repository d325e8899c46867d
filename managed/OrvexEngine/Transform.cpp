/*
 * Gives scripts access to an object's place in the scene: position, rotation, scale, parent and
 * children. Most methods are thin calls through a binding slot, with vectors, quaternions and
 * matrices passed by address and results written into a local. The rest are built on those calls:
 * Euler angles and axis directions come from the world rotation, and Translate and Rotate read the
 * current state, combine it and write it back. The enumerator walks the children by index, asking
 * the transform for the count and the child at each step.
 */
#include "Platform/Zembla/BindingSlot.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/EngineObjectBindingSignatures.h"

namespace OrvexEngine
{
using zembla::BindingSlot;

// Makes a getter and setter pair. #Type and Name are pasted into the signature, so Vector3 with
// "position" gives "OrvexEngine.Transform::INTERNAL_get_position(OrvexEngine.Vector3&)". Both
// directions share one Binding type because each passes the object and a pointer to the value: the
// getter's local is filled by the call, while the setter points at its own by-value copy.
#define ORVEX_TRANSFORM_PROPERTY(Type, Binding, Getter, Setter, Name)                                        \
    Type Transform::Getter()                                                                                 \
    {                                                                                                        \
        static constinit BindingSlot<Binding::Function> s_Binding{                                           \
            "OrvexEngine.Transform::INTERNAL_get_" Name "(OrvexEngine." #Type "&)"};                         \
        Type value{};                                                                                        \
        s_Binding(this, &value);                                                                             \
        return value;                                                                                        \
    }                                                                                                        \
    void Transform::Setter(Type value)                                                                       \
    {                                                                                                        \
        static constinit BindingSlot<Binding::Function> s_Binding{                                           \
            "OrvexEngine.Transform::INTERNAL_set_" Name "(OrvexEngine." #Type "&)"};                         \
        s_Binding(this, &value);                                                                             \
    }

// Type must be the bare type name, since it also becomes part of the signature text. Local Euler
// angles have bindings of their own, unlike the world ones further down, which go through the
// quaternion.
ORVEX_TRANSFORM_PROPERTY(Vector3, Transform_Vector3Property, get_position, set_position, "position")
ORVEX_TRANSFORM_PROPERTY(Vector3, Transform_Vector3Property, get_localPosition, set_localPosition,
                         "localPosition")
ORVEX_TRANSFORM_PROPERTY(Quaternion, Transform_QuaternionProperty, get_rotation, set_rotation, "rotation")
ORVEX_TRANSFORM_PROPERTY(Quaternion, Transform_QuaternionProperty, get_localRotation, set_localRotation,
                         "localRotation")
ORVEX_TRANSFORM_PROPERTY(Vector3, Transform_Vector3Property, get_localEulerAngles, set_localEulerAngles,
                         "localEulerAngles")
ORVEX_TRANSFORM_PROPERTY(Vector3, Transform_Vector3Property, get_localScale, set_localScale, "localScale")
#undef ORVEX_TRANSFORM_PROPERTY

Vector3 Transform::get_lossyScale()
{
    // Written out by hand because the macro would also make a setter, and this scale is read-only.
    static constinit BindingSlot<Transform_Vector3Property::Function> s_Binding{
        "OrvexEngine.Transform::INTERNAL_get_lossyScale(OrvexEngine.Vector3&)"};
    Vector3 value{};
    s_Binding(this, &value);
    return value;
}

Matrix4x4 Transform::get_worldToLocalMatrix()
{
    // The matrix is returned by value, a snapshot that does not follow later moves of the
    // transform.
    static constinit BindingSlot<Transform_MatrixProperty::Function> s_Binding{
        "OrvexEngine.Transform::INTERNAL_get_worldToLocalMatrix(OrvexEngine.Matrix4x4&)"};
    Matrix4x4 value{};
    s_Binding(this, &value);
    return value;
}

Matrix4x4 Transform::get_localToWorldMatrix()
{
    static constinit BindingSlot<Transform_MatrixProperty::Function> s_Binding{
        "OrvexEngine.Transform::INTERNAL_get_localToWorldMatrix(OrvexEngine.Matrix4x4&)"};
    Matrix4x4 value{};
    s_Binding(this, &value);
    return value;
}

Vector3 Transform::get_eulerAngles()
{
    // The angles are worked out from the quaternion, so they need not be the numbers last set:
    // different angle triples can describe the same rotation.
    return get_rotation().get_eulerAngles();
}

void Transform::set_eulerAngles(Vector3 value)
{
    set_rotation(Quaternion::Euler(value));
}

Vector3 Transform::get_right()
{
    // Turns the unit x axis by the world rotation; with no rotation the result is (1, 0, 0). Each
    // axis getter fetches the rotation anew, so code that needs several axes can read it once and
    // multiply itself.
    return get_rotation() * Vector3(1.0f, 0.0f, 0.0f);
}

Vector3 Transform::get_up()
{
    return get_rotation() * Vector3(0.0f, 1.0f, 0.0f);
}

Vector3 Transform::get_forward()
{
    return get_rotation() * Vector3(0.0f, 0.0f, 1.0f);
}

void Transform::set_forward(Vector3 value)
{
    // A direction alone leaves the roll open; the fixed up vector (0, 1, 0) settles it, so any
    // roll the transform had is replaced.
    set_rotation(Quaternion::LookRotation(value, Vector3(0.0f, 1.0f, 0.0f)));
}

Transform* Transform::get_parentInternal()
{
    static constinit BindingSlot<Transform_get_parentInternal::Function> s_Binding{
        "OrvexEngine.Transform::get_parentInternal()"};
    return s_Binding(this);
}

void Transform::set_parentInternal(Transform* parent)
{
    static constinit BindingSlot<Transform_set_parentInternal::Function> s_Binding{
        "OrvexEngine.Transform::set_parentInternal(OrvexEngine.Transform)"};
    s_Binding(this, parent);
}

Transform* Transform::get_parent()
{
    return get_parentInternal();
}

void Transform::set_parent(Transform* parent)
{
    set_parentInternal(parent);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    static constinit BindingSlot<Transform_SetParent::Function> s_Binding{
        "OrvexEngine.Transform::SetParent(OrvexEngine.Transform,System.Boolean)"};
    // The flag is handed over as 1 or 0, as in set_hasChanged.
    s_Binding(this, parent, worldPositionStays ? 1 : 0);
}

void Transform::Translate(Vector3 translation, Space relativeTo)
{
    // Any space but kSpaceWorld turns the offset by TransformDirection first. In world space,
    // position (1, 0, 0) moved by (0, 0, 2) becomes (1, 0, 2).
    const Vector3 position = get_position();
    if (relativeTo != kSpaceWorld)
        translation = TransformDirection(translation);
    set_position(position + translation);
}

void Transform::Rotate(Vector3 eulerAngles, Space relativeTo)
{
    const Quaternion q = Quaternion::Euler(eulerAngles);
    if (relativeTo == kSpaceSelf)
    {
        // The new turn stands on the right, so it applies first, about the transform's own axes.
        // Swapping the factors would turn about the parent's axes.
        set_localRotation(get_localRotation() * q);
        return;
    }
    const Quaternion r = get_rotation();
    // For a unit r the product reduces to q * r: the new turn applies last, about the world axes.
    // Any space other than kSpaceSelf ends up here.
    set_rotation(r * (Quaternion::Inverse(r) * q * r));
}

void Transform::LookAt(Transform* target, Vector3 worldUp)
{
    // A target that fails the engine's object test leaves the rotation as it is, with no error.
    if (Object::op_Implicit(target))
        LookAt(target->get_position(), worldUp);
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp)
{
    // In the INTERNAL_CALL signatures the transform is listed as the first parameter; the other
    // strings leave it out.
    static constinit BindingSlot<Transform_VectorCall::Function> s_Binding{
        "OrvexEngine.Transform::INTERNAL_CALL_LookAt(OrvexEngine.Transform,OrvexEngine.Vector3&,OrvexEngine.Vector3&)"};
    s_Binding(this, &worldPosition, &worldUp);
}

Vector3 Transform::TransformDirection(Vector3 direction)
{
    static constinit BindingSlot<Transform_VectorCall::Function> s_Binding{
        "OrvexEngine.Transform::INTERNAL_CALL_TransformDirection(OrvexEngine.Transform,OrvexEngine.Vector3&,"
        "OrvexEngine.Vector3&)"};
    // LookAt uses the same Transform_VectorCall type, but here the second pointer is the output,
    // so the argument order matters and the compiler won't catch a swap.
    Vector3 result{};
    s_Binding(this, &direction, &result);
    return result;
}

Vector3 Transform::TransformPoint(Vector3 position)
{
    static constinit BindingSlot<Transform_VectorCall::Function> s_Binding{
        "OrvexEngine.Transform::INTERNAL_CALL_TransformPoint(OrvexEngine.Transform,OrvexEngine.Vector3&,"
        "OrvexEngine.Vector3&)"};
    Vector3 result{};
    s_Binding(this, &position, &result);
    return result;
}

Vector3 Transform::InverseTransformPoint(Vector3 position)
{
    static constinit BindingSlot<Transform_VectorCall::Function> s_Binding{
        "OrvexEngine.Transform::INTERNAL_CALL_InverseTransformPoint(OrvexEngine.Transform,OrvexEngine.Vector3&,"
        "OrvexEngine.Vector3&)"};
    Vector3 result{};
    s_Binding(this, &position, &result);
    return result;
}

int32_t Transform::get_childCount()
{
    static constinit BindingSlot<Transform_get_childCount::Function> s_Binding{
        "OrvexEngine.Transform::get_childCount()"};
    return s_Binding(this);
}

Transform* Transform::GetChild(int32_t index)
{
    static constinit BindingSlot<Transform_GetChild::Function> s_Binding{
        "OrvexEngine.Transform::GetChild(System.Int32)"};
    return s_Binding(this, index);
}

void Transform::SetAsFirstSibling()
{
    static constinit BindingSlot<Transform_SetAsFirstSibling::Function> s_Binding{
        "OrvexEngine.Transform::SetAsFirstSibling()"};
    s_Binding(this);
}

bool Transform::IsChildOf(Transform* parent)
{
    static constinit BindingSlot<Transform_IsChildOf::Function> s_Binding{
        "OrvexEngine.Transform::IsChildOf(OrvexEngine.Transform)"};
    return s_Binding(this, parent);
}

bool Transform::get_hasChanged()
{
    static constinit BindingSlot<Transform_get_hasChanged::Function> s_Binding{
        "OrvexEngine.Transform::get_hasChanged()"};
    return s_Binding(this);
}

void Transform::set_hasChanged(bool value)
{
    static constinit BindingSlot<Transform_set_hasChanged::Function> s_Binding{
        "OrvexEngine.Transform::set_hasChanged(System.Boolean)"};
    s_Binding(this, value ? 1 : 0);
}

TransformEnumerator* Transform::GetEnumerator()
{
    zembla::Ref<TransformEnumerator> enumerator = zembla::New<TransformEnumerator>();
    enumerator->outer = this;
    // One before the first child, because MoveNext advances before it tests.
    enumerator->currentIndex = -1;
    return enumerator.Get();
}

bool TransformEnumerator::MoveNext()
{
    // The count is read again on each step, so children added or removed during the loop move its
    // end. With two children the index goes 0, 1, then 2, which returns false.
    const int32_t count = outer->get_childCount();
    return ++currentIndex < count;
}

Transform* TransformEnumerator::get_Current()
{
    // Valid only after MoveNext has returned true; before the first call the index passed on would
    // be -1.
    return outer->GetChild(currentIndex);
}

void ZemblaDescribe(zembla::ClassBuilder<Transform>& c)
{
    c.Name("OrvexEngine", "Transform").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
void ZemblaDescribe(zembla::ClassBuilder<TransformEnumerator>& c)
{
    c.Name("OrvexEngine", "TransformEnumerator").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, TransformEnumerator, outer, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, TransformEnumerator, currentIndex, zembla::kFieldAttrPrivate);
}
ZEMBLA_REGISTER(Transform);
ZEMBLA_REGISTER(TransformEnumerator);
} // namespace OrvexEngine
