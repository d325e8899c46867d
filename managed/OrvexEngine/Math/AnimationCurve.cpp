/*
 * Connects the managed curve object to a curve held by the native core. Both constructors end in
 * Init and the finalizer in Cleanup; in between, evaluation and key reads go through bindings of
 * their own. This code describes nativeCurve to the runtime but does not assign it. Keys cross as
 * plain values: an array goes in through Init, and whole arrays or single keys come back.
 */
#include "managed/OrvexEngine/Math/AnimationCurve.h"

#include "managed/OrvexEngine/Math/MathBindingSignatures.h"

namespace OrvexEngine
{
// The fields are declared in memory order, four floats at offsets 0, 4, 8 and 12. The header
// asserts the total of 16 bytes, so an added field breaks the build there.
void ZemblaDescribe(zembla::ClassBuilder<Keyframe>& c)
{
    c.Name("OrvexEngine", "Keyframe").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, Keyframe, time, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Keyframe, value, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Keyframe, inSlope, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Keyframe, outSlope, zembla::kFieldAttrPrivate);
}
ZEMBLA_REGISTER(Keyframe);

void AnimationCurve::Ctor(Ref<Array<Keyframe>> keys)
{
    Init(keys);
}

void AnimationCurve::Ctor()
{
    // A curve without keys is announced by a null array, not by an empty one.
    Init(nullptr);
}

// Finalizers run when the collector gets to the object, so a script has no control over the moment
// of the cleanup.
void AnimationCurve::Finalize()
{
    Cleanup();
}

float AnimationCurve::Evaluate(float time)
{
    static constinit zembla::BindingSlot<AnimationCurve_Evaluate::Function> s_Binding{
        "OrvexEngine.AnimationCurve::Evaluate(System.Single)"};
    return s_Binding(this, time);
}

int32_t AnimationCurve::get_length()
{
    static constinit zembla::BindingSlot<AnimationCurve_get_length::Function> s_Binding{
        "OrvexEngine.AnimationCurve::get_length()"};
    return s_Binding(this);
}

Keyframe AnimationCurve::GetKey_Internal(int32_t index)
{
    // Starts as a zero key, which is what the caller gets if the binding writes nothing. The index
    // is passed on without a range check on this side.
    Keyframe result{0.0f, 0.0f, 0.0f, 0.0f};
    INTERNAL_CALL_GetKey_Internal(this, index, result);
    return result;
}

void AnimationCurve::INTERNAL_CALL_GetKey_Internal(AnimationCurve* self, int32_t index, Keyframe& result)
{
    static constinit zembla::BindingSlot<AnimationCurve_INTERNAL_CALL_GetKey_Internal::Function> s_Binding{
        "OrvexEngine.AnimationCurve::INTERNAL_CALL_GetKey_Internal(OrvexEngine.AnimationCurve,System.Int32,OrvexEngine.Keyframe&)"};
    s_Binding(self, index, &result);
}

Ref<Array<Keyframe>> AnimationCurve::GetKeys()
{
    static constinit zembla::BindingSlot<AnimationCurve_GetKeys::Function> s_Binding{
        "OrvexEngine.AnimationCurve::GetKeys()"};
    // Each read of the keys calls the binding again, so a loop does better to fetch the array
    // once.
    return s_Binding(this);
}

void AnimationCurve::Init(Ref<Array<Keyframe>> keys)
{
    static constinit zembla::BindingSlot<AnimationCurve_Init::Function> s_Binding{
        "OrvexEngine.AnimationCurve::Init(OrvexEngine.Keyframe[])"};
    s_Binding(this, keys.Get());
}

void AnimationCurve::Cleanup()
{
    static constinit zembla::BindingSlot<AnimationCurve_Cleanup::Function> s_Binding{
        "OrvexEngine.AnimationCurve::Cleanup()"};
    s_Binding(this);
}

void ZemblaDescribe(zembla::ClassBuilder<AnimationCurve>& c)
{
    c.Name("OrvexEngine", "AnimationCurve")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, AnimationCurve, nativeCurve, zembla::kFieldAttrPrivate);
    // Both constructors carry the name .ctor and are told apart by their parameters; the casts
    // select the matching Ctor overload for each.
    c.Method<static_cast<void (AnimationCurve::*)(Ref<Array<Keyframe>>)>(&AnimationCurve::Ctor)>(
        ".ctor",
        zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName | zembla::kMethodAttrRTSpecialName);
    c.Method<static_cast<void (AnimationCurve::*)()>(&AnimationCurve::Ctor)>(
        ".ctor",
        zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName | zembla::kMethodAttrRTSpecialName);
    c.Method<&AnimationCurve::Evaluate>("Evaluate", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(AnimationCurve);
} // namespace OrvexEngine
