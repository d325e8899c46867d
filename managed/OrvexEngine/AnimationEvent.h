#pragma once

// AnimationEvent, AnimatorStateInfo and AnimatorClipInfo: what an animation
// event hands to the script method it calls.

#include <cstddef>
#include <cstdint>

#include "Platform/Zembla/Object.h"
#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/Object.h"

namespace OrvexEngine
{
struct AnimatorStateInfo
{
    ZEMBLA_VALUE_TYPE(AnimatorStateInfo)

    int32_t m_Name;
    int32_t m_Path;
    int32_t m_FullPath;
    float m_NormalizedTime;
    float m_Length;
    float m_Speed;
    float m_SpeedMultiplier;
    int32_t m_Tag;
    int32_t m_Loop;

    // Whether the name's hash is the full path's, the name's or the path's.
    bool IsName(zembla::Ref<zembla::String> name) const;
    bool IsTag(zembla::Ref<zembla::String> tag) const;
    int32_t get_fullPathHash() const { return m_FullPath; }
    int32_t get_nameHash() const { return m_Path; }
    int32_t get_shortNameHash() const { return m_Name; }
    float get_normalizedTime() const { return m_NormalizedTime; }
    float get_length() const { return m_Length; }
    float get_speed() const { return m_Speed; }
    float get_speedMultiplier() const { return m_SpeedMultiplier; }
    int32_t get_tagHash() const { return m_Tag; }
    bool get_loop() const { return m_Loop != 0; }
};
static_assert(sizeof(AnimatorStateInfo) == 36, "the state information the director copies");

struct AnimatorClipInfo
{
    ZEMBLA_VALUE_TYPE(AnimatorClipInfo)

    int32_t m_ClipInstanceID;
    float m_Weight;

    float get_weight() const { return m_Weight; }
};
static_assert(sizeof(AnimatorClipInfo) == 8, "the clip information the director copies");

class AnimationEvent final : public zembla::Object
{
    ZEMBLA_CLASS(AnimationEvent, zembla::Object)
public:
    // A script's new event: time 0, empty function name and data.
    void Ctor();

    float get_time() const { return m_Time; }
    void set_time(float value) { m_Time = value; }
    zembla::Ref<zembla::String> get_functionName() const { return m_FunctionName; }
    void set_functionName(zembla::Ref<zembla::String> value) { m_FunctionName = value; }
    zembla::Ref<zembla::String> get_stringParameter() const { return m_StringParameter; }
    void set_stringParameter(zembla::Ref<zembla::String> value) { m_StringParameter = value; }
    // The older name of the string parameter.
    zembla::Ref<zembla::String> get_data() const { return m_StringParameter; }
    void set_data(zembla::Ref<zembla::String> value) { m_StringParameter = value; }
    zembla::Ref<OrvexEngine::Object> get_objectReferenceParameter() const
    {
        return m_ObjectReferenceParameter;
    }
    void set_objectReferenceParameter(zembla::Ref<OrvexEngine::Object> value)
    {
        m_ObjectReferenceParameter = value;
    }
    float get_floatParameter() const { return m_FloatParameter; }
    void set_floatParameter(float value) { m_FloatParameter = value; }
    int32_t get_intParameter() const { return m_IntParameter; }
    void set_intParameter(int32_t value) { m_IntParameter = value; }
    int32_t get_messageOptions() const { return m_MessageOptions; }
    void set_messageOptions(int32_t value) { m_MessageOptions = value; }
    bool get_isFiredByAnimator() const { return m_Source == 2; }
    bool get_isFiredByLegacy() const { return m_Source == 1; }
    // The legacy state that fired the event; logs an error first when a
    // legacy animation did not fire it.
    zembla::Ref<zembla::Object> get_animationState() const;
    // The animator's state and clip; each logs an error first when an
    // animator did not fire the event.
    AnimatorStateInfo get_animatorStateInfo() const;
    AnimatorClipInfo get_animatorClipInfo() const;
    // 33 times the function name's hash plus the time's bits; a null
    // function name raises NullReferenceException.
    int32_t GetHashCode() override;

    float m_Time;
    zembla::Ref<zembla::String> m_FunctionName;
    zembla::Ref<zembla::String> m_StringParameter;
    zembla::Ref<OrvexEngine::Object> m_ObjectReferenceParameter;
    float m_FloatParameter;
    int32_t m_IntParameter;
    int32_t m_MessageOptions;
    // 1: a legacy animation state fired it; 2: an animator; 0: neither.
    int32_t m_Source;
    zembla::Ref<zembla::Object> m_StateSender;
    AnimatorStateInfo m_AnimatorStateInfo;
    AnimatorClipInfo m_AnimatorClipInfo;
};
} // namespace OrvexEngine
