#include "managed/OrvexEngine/tests/TestBindings.h"

#include "Platform/Zembla/Zembla.h"
#include "artifacts/generated/common/runtime/MathBindings.h"

namespace OrvexEngine::testing
{
namespace
{
float s_DeltaTime = 0.02f;
float TestDeltaTime() { return s_DeltaTime; }
} // namespace

void SetTestDeltaTime(float seconds)
{
    s_DeltaTime = seconds;
}

void RegisterMathBindings()
{
    zembla_add_internal_call("OrvexEngine.Vector3::INTERNAL_CALL_Slerp", reinterpret_cast<const void*>(&Vector3_INTERNAL_CALL_Slerp));
    zembla_add_internal_call("OrvexEngine.Quaternion::INTERNAL_CALL_LookRotation", reinterpret_cast<const void*>(&Quaternion_INTERNAL_CALL_LookRotation));
    zembla_add_internal_call("OrvexEngine.Quaternion::INTERNAL_CALL_Slerp", reinterpret_cast<const void*>(&Quaternion_INTERNAL_CALL_Slerp));
    zembla_add_internal_call("OrvexEngine.Quaternion::INTERNAL_CALL_Lerp", reinterpret_cast<const void*>(&Quaternion_INTERNAL_CALL_Lerp));
    zembla_add_internal_call("OrvexEngine.Quaternion::INTERNAL_CALL_Inverse", reinterpret_cast<const void*>(&Quaternion_INTERNAL_CALL_Inverse));
    zembla_add_internal_call("OrvexEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad", reinterpret_cast<const void*>(&Quaternion_INTERNAL_CALL_Internal_ToEulerRad));
    zembla_add_internal_call("OrvexEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad", reinterpret_cast<const void*>(&Quaternion_INTERNAL_CALL_Internal_FromEulerRad));
    zembla_add_internal_call("OrvexEngine.Matrix4x4::INTERNAL_CALL_Inverse", reinterpret_cast<const void*>(&Matrix4x4_INTERNAL_CALL_Inverse));
    zembla_add_internal_call("OrvexEngine.Matrix4x4::INTERNAL_CALL_TRS", reinterpret_cast<const void*>(&Matrix4x4_INTERNAL_CALL_TRS));
    zembla_add_internal_call("OrvexEngine.Mathf::NextPowerOfTwo", reinterpret_cast<const void*>(&Mathf_NextPowerOfTwo));
    zembla_add_internal_call("OrvexEngine.Time::get_deltaTime", reinterpret_cast<const void*>(&TestDeltaTime));
}
} // namespace OrvexEngine::testing
