/*
 * Tests transition records against names by hash and describes the animator's value records to the
 * Zembla type system. A script's name goes through Animator::StringToHash, and the resulting
 * integer is compared with the hashes stored in the transition. Each record has a ZemblaDescribe
 * function that gives its managed name, fields and methods, followed by the ZEMBLA_REGISTER line
 * for that type.
 */
#include "managed/OrvexEngine/AnimatorRecords.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Animator.h"

namespace OrvexEngine
{
// Hashes the name once and accepts either stored hash, so a short name and a full path both work.
// With m_Name 7 and m_FullPath 9, a name that hashes to 9 gives true and one that hashes to 8
// gives false.
bool AnimatorTransitionInfo::IsName(zembla::Ref<zembla::String> name) const
{
    const int32_t hash = Animator::StringToHash(name);
    return hash == m_Name || hash == m_FullPath;
}

// StringToHash gives 0 for a null or empty name, so such a name matches a transition whose
// m_UserName is 0.
bool AnimatorTransitionInfo::IsUserName(zembla::Ref<zembla::String> name) const
{
    return Animator::StringToHash(name) == m_UserName;
}

void ZemblaDescribe(zembla::ClassBuilder<AnimatorTransitionInfo>& c)
{
    c.Name("OrvexEngine", "AnimatorTransitionInfo").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, AnimatorTransitionInfo, m_FullPath, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AnimatorTransitionInfo, m_UserName, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AnimatorTransitionInfo, m_Name, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AnimatorTransitionInfo, m_NormalizedTime, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AnimatorTransitionInfo, m_AnyState, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AnimatorTransitionInfo, m_TransitionType, zembla::kFieldAttrPrivate);
    c.Method<&AnimatorTransitionInfo::IsName>("IsName", zembla::kMethodAttrPublic);
    c.Method<&AnimatorTransitionInfo::IsUserName>("IsUserName", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(AnimatorTransitionInfo);

void ZemblaDescribe(zembla::ClassBuilder<HumanLimit>& c)
{
    c.Name("OrvexEngine", "HumanLimit").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, HumanLimit, m_Min, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, HumanLimit, m_Max, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, HumanLimit, m_Center, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, HumanLimit, m_AxisLength, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, HumanLimit, m_UseDefaultValues, zembla::kFieldAttrPrivate);
}
ZEMBLA_REGISTER(HumanLimit);

void ZemblaDescribe(zembla::ClassBuilder<HumanBone>& c)
{
    c.Name("OrvexEngine", "HumanBone").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, HumanBone, m_BoneName, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, HumanBone, m_HumanName, zembla::kFieldAttrPrivate);
    // The limits are a public field held by value, while the two names stay private and are
    // reached through the accessors below.
    ZEMBLA_FIELD(c, HumanBone, limit, zembla::kFieldAttrPublic);
    // SpecialName is the metadata flag that .NET sets on property accessors, next to the get_ and
    // set_ prefixes.
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&HumanBone::get_boneName>("get_boneName", kAccessor);
    c.Method<&HumanBone::set_boneName>("set_boneName", kAccessor);
    c.Method<&HumanBone::get_humanName>("get_humanName", kAccessor);
    c.Method<&HumanBone::set_humanName>("set_humanName", kAccessor);
}
ZEMBLA_REGISTER(HumanBone);

void ZemblaDescribe(zembla::ClassBuilder<SkeletonBone>& c)
{
    c.Name("OrvexEngine", "SkeletonBone").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, SkeletonBone, name, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SkeletonBone, position, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SkeletonBone, rotation, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SkeletonBone, scale, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, SkeletonBone, transformModified, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(SkeletonBone);
} // namespace OrvexEngine
