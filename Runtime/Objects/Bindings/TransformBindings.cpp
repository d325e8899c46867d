// Native side of the Transform bindings of the scripting API: positions,
// rotations and scale by address in the core's maths types, the hierarchy
// and its changed flag. Every callback unwraps its transform first.

#include "Runtime/Foundation/Math/Matrix3x3f.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingWrappers.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/EngineObjectBindingSignatures.h"
#include "managed/OrvexEngine/Math/NativeTwins.h"

namespace OrvexEngine
{
namespace
{
::Transform& Self(Transform* handle)
{
    // Handles are read only through the bridge; the managed classes stay names here.
    return *ScriptingSelfUnwrap<::Transform>(reinterpret_cast<ScriptingObjectPtr>(handle));
}

::Transform* Argument(Transform* handle)
{
    // Reads the handle without Self's unwrap, so a null result stays null through the cast and
    // reaches the caller as "no transform". That suits an optional argument such as a new parent,
    // and a caller must not dereference the result unchecked.
    return static_cast<::Transform*>(
        ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(handle)));
}

// Turns a native transform into the handle that scripts hold, the reverse of Self; the cast
// changes only the static type of what ScriptingWrapperFor returns.
Transform* Wrapper(::Transform* native)
{
    return reinterpret_cast<Transform*>(ScriptingWrapperFor(native));
}

// The getters and setters from here on share one shape: the managed side passes the address of its
// own struct, a getter fills it and a setter reads it. The address must be valid for the whole
// call, and nothing here keeps it.
void Transform_INTERNAL_get_position(Transform* self, Vector3* value)
{
    *value = FromNative<Vector3>(Self(self).GetPosition());
}
void Transform_INTERNAL_set_position(Transform* self, Vector3* value)
{
    Self(self).SetPosition(ToNative(*value));
}
void Transform_INTERNAL_get_localPosition(Transform* self, Vector3* value)
{
    *value = FromNative<Vector3>(Self(self).GetLocalPosition());
}
void Transform_INTERNAL_set_localPosition(Transform* self, Vector3* value)
{
    Self(self).SetLocalPosition(ToNative(*value));
}
// The angles are read in the same axis order as the setter below writes them. Changing the order
// in one of the two would make a script that reads and writes back its angles turn the transform.
void Transform_INTERNAL_get_localEulerAngles(Transform* self, Vector3* value)
{
    *value = FromNative<Vector3>(Self(self).GetLocalEulerAngles(kOrderZXY));
}
void Transform_INTERNAL_set_localEulerAngles(Transform* self, Vector3* value)
{
    Self(self).SetLocalEulerAngles(ToNative(*value), kOrderZXY);
}
void Transform_INTERNAL_get_rotation(Transform* self, Quaternion* value)
{
    *value = FromNative<Quaternion>(Self(self).GetRotation());
}
// Both rotation setters use the Normalized variants of the native setters, as LookAt does.
void Transform_INTERNAL_set_rotation(Transform* self, Quaternion* value)
{
    Self(self).SetRotationNormalized(ToNative(*value));
}
void Transform_INTERNAL_get_localRotation(Transform* self, Quaternion* value)
{
    *value = FromNative<Quaternion>(Self(self).GetLocalRotation());
}
void Transform_INTERNAL_set_localRotation(Transform* self, Quaternion* value)
{
    Self(self).SetLocalRotationNormalized(ToNative(*value));
}
void Transform_INTERNAL_get_localScale(Transform* self, Vector3* value)
{
    *value = FromNative<Vector3>(Self(self).GetLocalScale());
}
void Transform_INTERNAL_set_localScale(Transform* self, Vector3* value)
{
    Self(self).SetLocalScale(ToNative(*value));
}
void Transform_INTERNAL_get_lossyScale(Transform* self, Vector3* value)
{
    *value = FromNative<Vector3>(Self(self).GetLossyScale());
}
// The matrix is copied out to the caller's struct, so a later move of the transform does not
// change what the script already holds.
void Transform_INTERNAL_get_worldToLocalMatrix(Transform* self, Matrix4x4* value)
{
    *value = FromNative<Matrix4x4>(Self(self).GetWorldToLocalMatrix());
}
void Transform_INTERNAL_get_localToWorldMatrix(Transform* self, Matrix4x4* value)
{
    *value = FromNative<Matrix4x4>(Self(self).GetLocalToWorldMatrix());
}

Transform* Transform_get_parentInternal_Custom(Transform* self)
{
    return Wrapper(Self(self).GetParent());
}

// The parent goes through Argument, so a null handle is handed to SetParent as a null parent,
// while a bad self is still caught by Self.
void Transform_set_parentInternal_Custom(Transform* self, Transform* parent)
{
    Self(self).SetParent(Argument(parent), ::Transform::kWorldPositionStays);
}

// The flag arrives as an integer and any nonzero value counts as true: 1 and -1 both give mode 1,
// and only 0 gives mode 2.
void Transform_SetParent_Custom(Transform* self, Transform* parent, int32_t worldPositionStays)
{
    // Mode 1 keeps the world position, mode 2 the local one.
    Self(self).SetParent(Argument(parent), worldPositionStays != 0 ? 1 : 2);
}

void Transform_INTERNAL_CALL_LookAt(Transform* self, Vector3* worldPosition, Vector3* worldUp)
{
    ::Transform& transform = Self(self);
    // Both points are in world space, as is the rotation set at the end. A transform at (1, 0, 0)
    // looking at (1, 0, 5) gets the direction (0, 0, 5).
    const Vector3f direction = ToNative(*worldPosition) - transform.GetPosition();
    Quaternionf rotation = Quaternionf::identity();
    // When the direction and the up vector together give no rotation, the fallback works from the
    // direction alone and worldUp no longer has a say in the roll. It replaces the whole of
    // rotation, so nothing from the failed attempt is used.
    if (!LookRotationToQuaternion(direction, ToNative(*worldUp), &rotation))
    {
        const float length = Magnitude(direction);
        // A target practically at the transform's own position gives no direction to face, so the
        // rotation is left as it was. The check also keeps the division below away from zero: a
        // direction of (0, 0, 0) returns here, one of (0, 5, 0) goes on.
        if (length <= 1e-5f)
            return;
        Matrix3x3f turn;
        // Turns the forward z axis onto the direction scaled to length one; (0, 5, 0) divided by
        // its length 5 becomes (0, 1, 0), so forward ends up pointing up.
        turn.SetFromToRotation(Vector3f::zAxis, direction / length);
        rotation = MatrixToQuaternion(turn);
    }
    transform.SetRotationNormalized(rotation);
}

void Transform_INTERNAL_CALL_TransformDirection(Transform* self, Vector3* direction, Vector3* result)
{
    *result = FromNative<Vector3>(Self(self).TransformDirection(ToNative(*direction)));
}
// The input is converted and transformed before the result is written, so both addresses may be
// the same.
void Transform_INTERNAL_CALL_TransformPoint(Transform* self, Vector3* point, Vector3* result)
{
    *result = FromNative<Vector3>(Self(self).TransformPoint(ToNative(*point)));
}
void Transform_INTERNAL_CALL_InverseTransformPoint(Transform* self, Vector3* point, Vector3* result)
{
    *result = FromNative<Vector3>(Self(self).InverseTransformPoint(ToNative(*point)));
}

int32_t Transform_get_childCount_Custom(Transform* self)
{
    return Self(self).GetChildrenCount();
}

void Transform_SetAsFirstSibling_Custom(Transform* self)
{
    Self(self).SetSiblingIndex(0);
}

// Unlike the SetParent calls, this needs a live parent: it is unwrapped with Self and passed on as
// a reference, which cannot stand for "none". Self is unwrapped first, so a failure there comes
// before one for the parent.
bool Transform_IsChildOf_Custom(Transform* self, Transform* parent)
{
    ::Transform& transform = Self(self);
    return transform.IsChildOf(Self(parent));
}

bool Transform_get_hasChanged_Custom(Transform* self)
{
    return Self(self).GetHasChanged();
}

// Any nonzero value sets the flag and 0 clears it.
void Transform_set_hasChanged_Custom(Transform* self, int32_t changed)
{
    Self(self).SetHasChanged(changed != 0);
}

Transform* Transform_GetChild_Custom(Transform* self, int32_t index)
{
    ::Transform& transform = Self(self);
    // With three children the indices 0 to 2 pass, while -1 and 3 raise. There is no return after
    // the raise, so GetChild is kept from a bad index only because the raise leaves the function.
    if (index < 0 || index >= transform.GetChildrenCount())
        RaiseOrvexException("Transform child out of bounds");
    return Wrapper(&transform.GetChild(index));
}
} // namespace

void RegisterTransformBindings()
{
// Adjacent string literals are joined, so Member must be a literal: "SetParent" becomes
// "OrvexEngine.Transform::SetParent". The full string is the key for the callback and must match
// the managed member's name exactly.
#define ORVEX_REGISTER(Binding, Member, Callback)                                                            \
    RegisterNativeBinding<Binding>("OrvexEngine.Transform::" Member, &Callback)
    // Getters and setters share a binding type because both take a transform and one address. The
    // type therefore cannot reveal a getter registered under a setter's name; each name has to be
    // checked against its callback.
    ORVEX_REGISTER(Transform_Vector3Property, "INTERNAL_get_position", Transform_INTERNAL_get_position);
    ORVEX_REGISTER(Transform_Vector3Property, "INTERNAL_set_position", Transform_INTERNAL_set_position);
    ORVEX_REGISTER(Transform_Vector3Property, "INTERNAL_get_localPosition",
                   Transform_INTERNAL_get_localPosition);
    ORVEX_REGISTER(Transform_Vector3Property, "INTERNAL_set_localPosition",
                   Transform_INTERNAL_set_localPosition);
    ORVEX_REGISTER(Transform_Vector3Property, "INTERNAL_get_localEulerAngles",
                   Transform_INTERNAL_get_localEulerAngles);
    ORVEX_REGISTER(Transform_Vector3Property, "INTERNAL_set_localEulerAngles",
                   Transform_INTERNAL_set_localEulerAngles);
    ORVEX_REGISTER(Transform_QuaternionProperty, "INTERNAL_get_rotation", Transform_INTERNAL_get_rotation);
    ORVEX_REGISTER(Transform_QuaternionProperty, "INTERNAL_set_rotation", Transform_INTERNAL_set_rotation);
    ORVEX_REGISTER(Transform_QuaternionProperty, "INTERNAL_get_localRotation",
                   Transform_INTERNAL_get_localRotation);
    ORVEX_REGISTER(Transform_QuaternionProperty, "INTERNAL_set_localRotation",
                   Transform_INTERNAL_set_localRotation);
    ORVEX_REGISTER(Transform_Vector3Property, "INTERNAL_get_localScale", Transform_INTERNAL_get_localScale);
    ORVEX_REGISTER(Transform_Vector3Property, "INTERNAL_set_localScale", Transform_INTERNAL_set_localScale);
    ORVEX_REGISTER(Transform_Vector3Property, "INTERNAL_get_lossyScale", Transform_INTERNAL_get_lossyScale);
    ORVEX_REGISTER(Transform_MatrixProperty, "INTERNAL_get_worldToLocalMatrix",
                   Transform_INTERNAL_get_worldToLocalMatrix);
    ORVEX_REGISTER(Transform_MatrixProperty, "INTERNAL_get_localToWorldMatrix",
                   Transform_INTERNAL_get_localToWorldMatrix);
    ORVEX_REGISTER(Transform_get_parentInternal, "get_parentInternal", Transform_get_parentInternal_Custom);
    ORVEX_REGISTER(Transform_set_parentInternal, "set_parentInternal", Transform_set_parentInternal_Custom);
    ORVEX_REGISTER(Transform_SetParent, "SetParent", Transform_SetParent_Custom);
    // Four callbacks share this three-pointer signature, but the last pointer differs in role:
    // LookAt reads its up vector from it, while the other three write their result there.
    ORVEX_REGISTER(Transform_VectorCall, "INTERNAL_CALL_LookAt", Transform_INTERNAL_CALL_LookAt);
    ORVEX_REGISTER(Transform_VectorCall, "INTERNAL_CALL_TransformDirection",
                   Transform_INTERNAL_CALL_TransformDirection);
    ORVEX_REGISTER(Transform_VectorCall, "INTERNAL_CALL_TransformPoint",
                   Transform_INTERNAL_CALL_TransformPoint);
    ORVEX_REGISTER(Transform_VectorCall, "INTERNAL_CALL_InverseTransformPoint",
                   Transform_INTERNAL_CALL_InverseTransformPoint);
    ORVEX_REGISTER(Transform_get_childCount, "get_childCount", Transform_get_childCount_Custom);
    ORVEX_REGISTER(Transform_SetAsFirstSibling, "SetAsFirstSibling", Transform_SetAsFirstSibling_Custom);
    ORVEX_REGISTER(Transform_IsChildOf, "IsChildOf", Transform_IsChildOf_Custom);
    ORVEX_REGISTER(Transform_get_hasChanged, "get_hasChanged", Transform_get_hasChanged_Custom);
    ORVEX_REGISTER(Transform_set_hasChanged, "set_hasChanged", Transform_set_hasChanged_Custom);
    ORVEX_REGISTER(Transform_GetChild, "GetChild", Transform_GetChild_Custom);
#undef ORVEX_REGISTER
}

ORVEX_NATIVE_BINDING_UNIT(TransformBindings);
} // namespace OrvexEngine
