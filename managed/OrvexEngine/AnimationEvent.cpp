#include "managed/OrvexEngine/AnimationEvent.h"

namespace OrvexEngine
{
void ZemblaDescribe(zembla::ClassBuilder<AnimatorStateInfo>& c)
{
    c.Name("OrvexEngine", "AnimatorStateInfo").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, AnimatorStateInfo, m_Name, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AnimatorStateInfo, m_Path, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AnimatorStateInfo, m_FullPath, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AnimatorStateInfo, m_NormalizedTime, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AnimatorStateInfo, m_Length, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AnimatorStateInfo, m_Speed, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AnimatorStateInfo, m_SpeedMultiplier, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AnimatorStateInfo, m_Tag, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AnimatorStateInfo, m_Loop, zembla::kFieldAttrPrivate);
}

void ZemblaDescribe(zembla::ClassBuilder<AnimatorClipInfo>& c)
{
    c.Name("OrvexEngine", "AnimatorClipInfo").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, AnimatorClipInfo, m_ClipInstanceID, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AnimatorClipInfo, m_Weight, zembla::kFieldAttrPrivate);
}

void ZemblaDescribe(zembla::ClassBuilder<AnimationEvent>& c)
{
    c.Name("OrvexEngine", "AnimationEvent").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    ZEMBLA_FIELD(c, AnimationEvent, m_Time, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AnimationEvent, m_FunctionName, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AnimationEvent, m_StringParameter, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AnimationEvent, m_ObjectReferenceParameter, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AnimationEvent, m_FloatParameter, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AnimationEvent, m_IntParameter, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AnimationEvent, m_MessageOptions, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AnimationEvent, m_Source, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AnimationEvent, m_StateSender, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AnimationEvent, m_AnimatorStateInfo, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AnimationEvent, m_AnimatorClipInfo, zembla::kFieldAttrPrivate);
}

ZEMBLA_REGISTER(AnimatorStateInfo);
ZEMBLA_REGISTER(AnimatorClipInfo);
ZEMBLA_REGISTER(AnimationEvent);
} // namespace OrvexEngine
