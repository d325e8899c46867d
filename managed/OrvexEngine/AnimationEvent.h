#pragma once

// AnimationEvent, AnimatorStateInfo and AnimatorClipInfo: what an animation
// event hands to the script method it calls. Only the layout the dispatch
// fills and the members scripts read are here so far.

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
    float get_time() const { return m_Time; }
    zembla::Ref<zembla::String> get_functionName() const { return m_FunctionName; }
    zembla::Ref<zembla::String> get_stringParameter() const { return m_StringParameter; }
    zembla::Ref<OrvexEngine::Object> get_objectReferenceParameter() const { return m_ObjectReferenceParameter; }
    float get_floatParameter() const { return m_FloatParameter; }
    int32_t get_intParameter() const { return m_IntParameter; }
    int32_t get_messageOptions() const { return m_MessageOptions; }
    bool get_isFiredByAnimator() const { return m_Source == 2; }
    bool get_isFiredByLegacy() const { return m_Source == 1; }
    AnimatorStateInfo get_animatorStateInfo() const { return m_AnimatorStateInfo; }
    AnimatorClipInfo get_animatorClipInfo() const { return m_AnimatorClipInfo; }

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
