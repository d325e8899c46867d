/*
 * Lets animation curves read and write a behaviour's enabled state as a float. GenerateBinding
 * accepts the attribute, BindValue stores the target in the BoundCurve, and the float accessors
 * then cast that target back to a MonoBehaviour. One shared instance is created and registered by
 * the initialize function and unregistered and deleted by the cleanup function.
 */
#include "Runtime/Mono/Behaviours/MonoBehaviourPropertyBinding.h"

#include <cstring>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Mono/Behaviours/MonoBehaviour.h"

namespace
{
// The value type of a switch: any value but 0 is on.
constexpr int kBoolValueType = 100001;

MonoBehaviourPropertyBinding* s_Binding = nullptr;

MonoBehaviour& TargetBehaviour(const BoundCurve& bound)
{
    // The cast is unchecked; it relies on the binding being registered for MonoBehaviour's class
    // ID.
    return *static_cast<MonoBehaviour*>(bound.targetObject);
}
} // namespace

float MonoBehaviourPropertyBinding::GetFloatValue(const BoundCurve& bound) const
{
    return TargetBehaviour(bound).GetEnabled() ? 1.0f : 0.0f;
}

void MonoBehaviourPropertyBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    // Values from -0.001 to 0.001 inclusive switch off, so 0.0005 disables and 0.5 enables.
    TargetBehaviour(bound).SetEnabled(value > 0.001f || value < -0.001f);
}

void MonoBehaviourPropertyBinding::SetPPtrValue(const BoundCurve&, int32_t) const {}

int32_t MonoBehaviourPropertyBinding::GetPPtrValue(const BoundCurve&) const
{
    return 0;
}

bool MonoBehaviourPropertyBinding::GenerateBinding(const char* attribute, bool isPPtrCurve,
                                                   GenericBinding&) const
{
    return !isPPtrCurve && attribute != nullptr && std::strcmp(attribute, "m_Enabled") == 0;
}

int MonoBehaviourPropertyBinding::BindValue(Object& target, const GenericBinding&, BoundCurve& out) const
{
    out.targetObject = &target;
    return kBoolValueType;
}

void InitializeMonoBehaviourAnimationBinding()
{
    IAnimation* animation = GetIAnimation();
    // Repeated calls do nothing, and without an animation module nothing is allocated, so a later
    // call can still succeed.
    if (animation == nullptr || s_Binding != nullptr)
        return;
    s_Binding = ORVEX_NEW(MonoBehaviourPropertyBinding, kMemAnimation)();
    animation->RegisterAnimationBinding(MonoBehaviour::kClassID, MonoBehaviourPropertyBinding::kBindingType,
                                        s_Binding);
}

void CleanupMonoBehaviourAnimationBinding()
{
    if (s_Binding == nullptr)
        return;
    // Registration is replaced with null before the delete, so the module isn't left holding a
    // dangling pointer.
    if (IAnimation* animation = GetIAnimation())
        animation->RegisterAnimationBinding(MonoBehaviour::kClassID,
                                            MonoBehaviourPropertyBinding::kBindingType, nullptr);
    ORVEX_DELETE(s_Binding, kMemAnimation);
    s_Binding = nullptr;
}

const MonoBehaviourPropertyBinding* GetMonoBehaviourPropertyBinding()
{
    // Null before initialization and after cleanup.
    return s_Binding;
}
