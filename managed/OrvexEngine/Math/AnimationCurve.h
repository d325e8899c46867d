#pragma once

// Keyframe, one key of a float curve (the layout of the core's curve keys),
// and AnimationCurve, the scripts' handle of a curve that lives in the core:
// it keeps only the pointer to its native curve, and every operation on the
// keys or on evaluation is a binding.

#include "managed/OrvexEngine/Math/ValueTypeSupport.h"
#include "Platform/Zembla/FieldOffset.h"

#include <cstddef>

namespace OrvexEngine
{
struct Keyframe
{
    ZEMBLA_VALUE_TYPE(Keyframe)

    float time;
    float value;
    float inSlope;
    float outSlope;

    Keyframe() = default;
    Keyframe(float inTime, float inValue) : time(inTime), value(inValue), inSlope(0.0f), outSlope(0.0f) {}
    Keyframe(float inTime, float inValue, float inInSlope, float inOutSlope)
        : time(inTime), value(inValue), inSlope(inInSlope), outSlope(inOutSlope)
    {
    }

    float get_time() const { return time; }
    void set_time(float newTime) { time = newTime; }
    float get_value() const { return value; }
    void set_value(float newValue) { value = newValue; }
    float get_inSlope() const { return inSlope; }
    void set_inSlope(float newSlope) { inSlope = newSlope; }
    float get_outSlope() const { return outSlope; }
    void set_outSlope(float newSlope) { outSlope = newSlope; }
    // No mode is stored: the getter reads 0 and the setter ignores its value.
    int32_t get_mode() const { return 0; }
    void set_mode(int32_t) {}
};

class AnimationCurve : public zembla::Object
{
    ZEMBLA_CLASS(AnimationCurve, zembla::Object)
public:
    void Ctor(Ref<Array<Keyframe>> keys);
    void Ctor();
    void Finalize();

    float Evaluate(float time);
    Ref<Array<Keyframe>> get_keys() { return GetKeys(); }
    Keyframe get_Item(int32_t index) { return GetKey_Internal(index); }
    int32_t get_length();
    Keyframe GetKey_Internal(int32_t index);

    // Binding wrappers.
    static void INTERNAL_CALL_GetKey_Internal(AnimationCurve* self, int32_t index, Keyframe& result);
    Ref<Array<Keyframe>> GetKeys();
    void Init(Ref<Array<Keyframe>> keys);
    void Cleanup();

    // The native curve, null when there is none.
    void* nativeCurve;
};

static_assert(kIsBindingValue<Keyframe> && sizeof(Keyframe) == 16 && offsetof(Keyframe, outSlope) == 12);
static_assert(ZEMBLA_FIELD_OFFSET(AnimationCurve, nativeCurve) == zembla::kObjectHeaderSize,
              "the native-handle field comes first");
} // namespace OrvexEngine
