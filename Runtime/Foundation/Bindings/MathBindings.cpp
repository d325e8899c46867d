// Native side of the maths bindings of the scripting API: Vector3,
// Quaternion, Matrix4x4 and Mathf. Values cross by address and are read as
// the core's maths types.

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Matrix3x3f.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "managed/OrvexEngine/Math/MathBindingSignatures.h"
#include "managed/OrvexEngine/Math/NativeTwins.h"

namespace OrvexEngine
{
namespace
{
// Values outside the range go to the nearer end: -0.2 gives 0 and 1.5 gives 1. NaN fails both
// comparisons and is returned unchanged.
float Clamp01(float t)
{
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

// The clamp keeps the result between the two inputs; a t beyond 1 does not extrapolate.
void Vector3_CUSTOM_Slerp(Vector3* a, Vector3* b, float t, Vector3* result)
{
    *result = FromNative<Vector3>(SlerpVector3(ToNative(*a), ToNative(*b), Clamp01(t)));
}

void Quaternion_CUSTOM_LookRotation(Vector3* forward, Vector3* upwards, Quaternion* result)
{
    // Starts as identity so that there is a defined rotation to hand back when no branch below
    // sets one.
    Quaternionf rotation = Quaternionf::identity();
    const Vector3f view = ToNative(*forward);
    // When no rotation can be built from the two vectors, upwards is dropped and the z axis is
    // turned onto forward alone. A forward too short to give a direction only leaves a log
    // message; no exception is raised.
    if (!LookRotationToQuaternion(view, ToNative(*upwards), &rotation))
    {
        const float length = Magnitude(view);
        if (length > 1e-5f)
        {
            Matrix3x3f turn;
            // SetFromToRotation is given unit vectors: a forward of (0, 0, 2) has length 2 and is
            // divided down to (0, 0, 1). The length check above also keeps this division away from
            // zero.
            turn.SetFromToRotation(Vector3f::zAxis, view / length);
            rotation = MatrixToQuaternion(turn);
        }
        else
            ReportLogMessage("Look rotation viewing vector is zero", 0, "", 82, kLogModeLog, 0);
    }
    *result = FromNative<Quaternion>(rotation);
}

void Quaternion_CUSTOM_Slerp(Quaternion* a, Quaternion* b, float t, Quaternion* result)
{
    *result = FromNative<Quaternion>(Slerp(ToNative(*a), ToNative(*b), Clamp01(t)));
}

void Quaternion_CUSTOM_Lerp(Quaternion* a, Quaternion* b, float t, Quaternion* result)
{
    *result = FromNative<Quaternion>(Lerp(ToNative(*a), ToNative(*b), Clamp01(t)));
}

void Quaternion_CUSTOM_Inverse(Quaternion* rotation, Quaternion* result)
{
    // The conjugate: a rotation's inverse only while the quaternion has unit length.
    *result = FromNative<Quaternion>(Conjugate(ToNative(*rotation)));
}

void Quaternion_CUSTOM_Internal_ToEulerRad(Quaternion* rotation, Vector3* result)
{
    Quaternionf q = ToNative(*rotation);
    const float length = Magnitude(q);
    // Scripts may pass a quaternion of any length, so it is normalised first: (0, 0, 0, 2) becomes
    // (0, 0, 0, 1). One shorter than 1e-5 is treated as no rotation rather than divided by almost
    // zero.
    q = length < 1e-5f ? Quaternionf::identity() : q / length;
    *result = FromNative<Vector3>(QuaternionToEuler(q, kOrderZXY));
}

// Uses the same axis order as Internal_ToEulerRad. Changing the order in one of them alone would
// break the round trip between angles and quaternions.
void Quaternion_CUSTOM_Internal_FromEulerRad(Vector3* euler, Quaternion* result)
{
    *result = FromNative<Quaternion>(EulerToQuaternion(ToNative(*euler), kOrderZXY));
}

void Matrix4x4_CUSTOM_Inverse(Matrix4x4* m, Matrix4x4* result)
{
    // A singular matrix comes out as the zero matrix.
    const Matrix4x4f copy = ToNative(*m);
    Matrix4x4f inverse;
    // Nothing is raised or logged for a singular matrix, so the caller can tell it only by the
    // zero result.
    InvertMatrix4x4General(copy, inverse);
    *result = FromNative<Matrix4x4>(inverse);
}

// The quaternion is passed on as it is, without the normalising that Internal_ToEulerRad does.
void Matrix4x4_CUSTOM_TRS(Vector3* pos, Quaternion* q, Vector3* s, Matrix4x4* result)
{
    Matrix4x4f trs;
    trs.SetTRS(ToNative(*pos), ToNative(*q), ToNative(*s));
    *result = FromNative<Matrix4x4>(trs);
}

// Rounds up to a power of two by copying the highest set bit into all lower ones and adding one.
// For 5: 4 is 100b, the shifts by 2 and 1 fill it to 111b, and 7 + 1 gives 8.
int32_t Mathf_CUSTOM_NextPowerOfTwo(int32_t value)
{
    // Subtracting one first lets exact powers map to themselves: 8 becomes 7 and returns to 8.
    // Unsigned arithmetic makes 0 wrap to all ones, so the final addition wraps back and the
    // result is 0.
    uint32_t v = static_cast<uint32_t>(value) - 1u;
    v |= v >> 16;
    v |= v >> 8;
    v |= v >> 4;
    v |= v >> 2;
    v |= v >> 1;
    // Above 2^30 the next power is 2^31, which does not fit in int32_t and comes out as the most
    // negative value.
    return static_cast<int32_t>(v + 1u);
}
} // namespace

// Bindings whose vectors, quaternions or matrices cross by address carry the INTERNAL_CALL_ prefix
// in their managed name; NextPowerOfTwo passes plain integers and goes without it.
void RegisterMathBindings()
{
    RegisterNativeBinding<Vector3_INTERNAL_CALL_Slerp>("OrvexEngine.Vector3::INTERNAL_CALL_Slerp",
                                                       &Vector3_CUSTOM_Slerp);
    RegisterNativeBinding<Quaternion_INTERNAL_CALL_LookRotation>(
        "OrvexEngine.Quaternion::INTERNAL_CALL_LookRotation", &Quaternion_CUSTOM_LookRotation);
    RegisterNativeBinding<Quaternion_INTERNAL_CALL_Slerp>("OrvexEngine.Quaternion::INTERNAL_CALL_Slerp",
                                                          &Quaternion_CUSTOM_Slerp);
    RegisterNativeBinding<Quaternion_INTERNAL_CALL_Lerp>("OrvexEngine.Quaternion::INTERNAL_CALL_Lerp",
                                                         &Quaternion_CUSTOM_Lerp);
    RegisterNativeBinding<Quaternion_INTERNAL_CALL_Inverse>("OrvexEngine.Quaternion::INTERNAL_CALL_Inverse",
                                                            &Quaternion_CUSTOM_Inverse);
    RegisterNativeBinding<Quaternion_INTERNAL_CALL_Internal_ToEulerRad>(
        "OrvexEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad", &Quaternion_CUSTOM_Internal_ToEulerRad);
    RegisterNativeBinding<Quaternion_INTERNAL_CALL_Internal_FromEulerRad>(
        "OrvexEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad",
        &Quaternion_CUSTOM_Internal_FromEulerRad);
    RegisterNativeBinding<Matrix4x4_INTERNAL_CALL_Inverse>("OrvexEngine.Matrix4x4::INTERNAL_CALL_Inverse",
                                                           &Matrix4x4_CUSTOM_Inverse);
    RegisterNativeBinding<Matrix4x4_INTERNAL_CALL_TRS>("OrvexEngine.Matrix4x4::INTERNAL_CALL_TRS",
                                                       &Matrix4x4_CUSTOM_TRS);
    RegisterNativeBinding<Mathf_NextPowerOfTwo>("OrvexEngine.Mathf::NextPowerOfTwo",
                                                &Mathf_CUSTOM_NextPowerOfTwo);
}

ORVEX_NATIVE_BINDING_UNIT(MathBindings);
} // namespace OrvexEngine
