// Native side of the curve and gradient bindings of the scripting API: the
// managed AnimationCurve and Gradient own a native curve or gradient through
// their native-handle field.

#include <algorithm>

#include "Runtime/Foundation/Math/Gradient.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "managed/OrvexEngine/Gradient.h"
#include "managed/OrvexEngine/Math/MathBindingSignatures.h"
#include "managed/OrvexEngine/Math/NativeTwins.h"

namespace OrvexEngine
{
namespace
{
// The native curve of a managed curve; "GetRef" when it has none.
::AnimationCurve& CurveOrRaise(AnimationCurve* self)
{
    // The raise has to leave the function, because the next line dereferences the handle.
    if (self == nullptr || self->nativeCurve == nullptr)
        RaiseNullReferenceExceptionFormat("GetRef");
    return *static_cast<::AnimationCurve*>(self->nativeCurve);
}

// Replaces all keys of the curve with those of the managed array, then restores what evaluation
// relies on: valid keys in ascending time order and no stale cache.
void SetCurveKeys(::AnimationCurve& curve, Array<Keyframe>* keys)
{
    const int32_t count = ScriptingArrayLength(keys);
    // An empty array has no element 0 to take the address of. The pointer then stays null, and
    // assigning the range from null to null + 0 simply empties the curve.
    const auto* first =
        count > 0 ? static_cast<const ::Keyframe*>(ScriptingArrayElementAddress(keys, 0, sizeof(Keyframe)))
                  : nullptr;
    // Managed keyframes are read in place as native ones, so both structs must keep the same size
    // and field layout.
    curve.GetKeys().assign(first, first + count);
    // Stays ahead of the sort: std::sort needs a strict weak ordering, which a NaN time would
    // break.
    curve.StripInvalidKeys();
    curve.InvalidateCache();
    dynamic_array<::Keyframe>& stored = curve.GetKeys();
    // Scripts may pass keys in any order; times 2, 0, 1 are stored as 0, 1, 2. The sort is not
    // stable, so keys with equal times may end up in either order.
    std::sort(stored.begin(), stored.end(),
              [](const ::Keyframe& a, const ::Keyframe& b) { return a.time < b.time; });
    // The sort moved keys behind the curve's back, so anything cached by position has to be
    // dropped again.
    curve.InvalidateCache();
}

// Overwrites the handle without looking at it, so it expects a managed curve that owns no native
// one yet. A null key array leaves the new curve empty.
void AnimationCurve_CUSTOM_Init(AnimationCurve* self, Array<Keyframe>* keys)
{
    auto* curve = ORVEX_NEW(::AnimationCurve, kMemAnimation)();
    self->nativeCurve = curve;
    if (keys != nullptr)
        SetCurveKeys(*curve, keys);
}

void AnimationCurve_CUSTOM_Cleanup(AnimationCurve* self)
{
    if (self == nullptr || self->nativeCurve == nullptr)
        return;
    auto* curve = static_cast<::AnimationCurve*>(self->nativeCurve);
    // The handle is cleared before the delete, so a repeated Cleanup returns early instead of
    // freeing twice. The memory label has to be the one used in Init.
    self->nativeCurve = nullptr;
    ORVEX_DELETE(curve, kMemAnimation);
}

float AnimationCurve_CUSTOM_Evaluate(AnimationCurve* self, float time)
{
    return CurveOrRaise(self).Evaluate(time);
}

int32_t AnimationCurve_CUSTOM_get_length(AnimationCurve* self)
{
    return CurveOrRaise(self).GetKeyCount();
}

void AnimationCurve_CUSTOM_GetKey_Internal(AnimationCurve* self, int32_t index, Keyframe* result)
{
    // A negative index is refused before the curve is looked up, so it raises out of range even
    // when there is no native curve. Valid indices run from 0 to the count minus 1: with three
    // keys, index 3 raises.
    if (index < 0)
        RaiseOutOfRangeException("GetKey");
    const ::AnimationCurve& curve = CurveOrRaise(self);
    if (index >= curve.GetKeyCount())
        RaiseOutOfRangeException("GetKey");
    *result = FromNative<Keyframe>(curve.GetKey(index));
}

// Returns a new managed array holding copies, so changing its elements does not alter the curve. A
// curve without keys gives an empty array, not null.
Array<Keyframe>* AnimationCurve_CUSTOM_GetKeys(AnimationCurve* self)
{
    const ::AnimationCurve& curve = CurveOrRaise(self);
    const int32_t count = curve.GetKeyCount();
    ScriptingArrayPtr array =
        ScriptingArrayNew(GetCommonScriptingClasses().keyframe, sizeof(Keyframe), count);
    if (count > 0)
        std::copy_n(curve.GetKeys().begin(), count,
                    static_cast<::Keyframe*>(ScriptingArrayElementAddress(array, 0, sizeof(Keyframe))));
    return static_cast<Array<Keyframe>*>(array);
}

void Gradient_CUSTOM_Init(Gradient* self)
{
    self->m_Ptr = ORVEX_NEW(::Gradient, kMemAnimation)();
}

// Follows the curve's Cleanup: null is accepted, and the cleared handle makes a second call
// harmless.
void Gradient_CUSTOM_Cleanup(Gradient* self)
{
    if (self == nullptr || self->m_Ptr == nullptr)
        return;
    auto* gradient = static_cast<::Gradient*>(self->m_Ptr);
    self->m_Ptr = nullptr;
    ORVEX_DELETE(gradient, kMemAnimation);
}
} // namespace

void RegisterAnimationCurveBindings()
{
    RegisterNativeBinding<AnimationCurve_Init>("OrvexEngine.AnimationCurve::Init",
                                               &AnimationCurve_CUSTOM_Init);
    RegisterNativeBinding<AnimationCurve_Cleanup>("OrvexEngine.AnimationCurve::Cleanup",
                                                  &AnimationCurve_CUSTOM_Cleanup);
    RegisterNativeBinding<AnimationCurve_Evaluate>("OrvexEngine.AnimationCurve::Evaluate",
                                                   &AnimationCurve_CUSTOM_Evaluate);
    RegisterNativeBinding<AnimationCurve_get_length>("OrvexEngine.AnimationCurve::get_length",
                                                     &AnimationCurve_CUSTOM_get_length);
    // Registered under the INTERNAL_CALL_ name because the keyframe is returned through a pointer;
    // the other curve bindings use the plain method name.
    RegisterNativeBinding<AnimationCurve_INTERNAL_CALL_GetKey_Internal>(
        "OrvexEngine.AnimationCurve::INTERNAL_CALL_GetKey_Internal", &AnimationCurve_CUSTOM_GetKey_Internal);
    RegisterNativeBinding<AnimationCurve_GetKeys>("OrvexEngine.AnimationCurve::GetKeys",
                                                  &AnimationCurve_CUSTOM_GetKeys);
    RegisterNativeBinding<Gradient_Init>("OrvexEngine.Gradient::Init", &Gradient_CUSTOM_Init);
    RegisterNativeBinding<Gradient_Cleanup>("OrvexEngine.Gradient::Cleanup", &Gradient_CUSTOM_Cleanup);
}

// The argument is the name of the registering function without its Register prefix, so the two
// have to be renamed together.
ORVEX_NATIVE_BINDING_UNIT(AnimationCurveBindings);
} // namespace OrvexEngine
