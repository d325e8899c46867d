/*
 * Compares animator states with names by hash, guards the event accessors that depend on who fired
 * the event, and describes the three types to the Zembla runtime. State names and tags are hashed
 * through Animator::StringToHash, so no state text is kept here. The event's m_Source decides
 * whether an accessor logs an error, but the stored value is returned either way. The describe
 * functions list fields and methods by name, so a member renamed or added in the header has to be
 * followed up there.
 */
#include "managed/OrvexEngine/AnimationEvent.h"

#include <cstring>

#include "managed/OrvexEngine/Animator.h"
#include "managed/OrvexEngine/Debug.h"

namespace OrvexEngine
{
namespace
{
// Turns the text into a managed string for Debug::LogError and then returns, so the calling
// accessor carries on.
void LogEventError(const char* text)
{
    Debug::LogError(zembla::String::FromUtf8(text));
}
} // namespace

bool AnimatorStateInfo::IsName(zembla::Ref<zembla::String> name) const
{
    // Hashed once and compared with three stored hashes, so callers may pass any of the three
    // forms. Only hashes are compared: two different texts with the same hash both match.
    const int32_t hash = Animator::StringToHash(name);
    return hash == m_FullPath || hash == m_Name || hash == m_Path;
}

bool AnimatorStateInfo::IsTag(zembla::Ref<zembla::String> tag) const
{
    return Animator::StringToHash(tag) == m_Tag;
}

void AnimationEvent::Ctor()
{
    // Both strings get an object, so GetHashCode on a new event does not raise for a null name.
    // The other fields are not set here; time 0 and source 0 rely on the object starting out
    // zeroed.
    m_FunctionName = zembla::String::FromUtf8("");
    m_StringParameter = zembla::String::FromUtf8("");
}

zembla::Ref<zembla::Object> AnimationEvent::get_animationState() const
{
    // The error does not stop the read: the caller still gets whatever m_StateSender holds. Ask
    // get_isFiredByLegacy first to avoid the log.
    if (m_Source != 1)
        LogEventError("AnimationEvent was not fired by Animation component, you shouldn't use "
                      "AnimationEvent.animationState");
    return m_StateSender;
}

AnimatorStateInfo AnimationEvent::get_animatorStateInfo() const
{
    // Source 2 is the animator. For another source the struct is still returned, by value, so
    // changing the result does not alter the event.
    if (m_Source != 2)
        LogEventError("AnimationEvent was not fired by Animator component, you shouldn't use "
                      "AnimationEvent.animatorStateInfo");
    return m_AnimatorStateInfo;
}

AnimatorClipInfo AnimationEvent::get_animatorClipInfo() const
{
    // Same rule as the state information: log, then return a copy of the stored clip information.
    if (m_Source != 2)
        LogEventError("AnimationEvent was not fired by Animator component, you shouldn't use "
                      "AnimationEvent.animatorClipInfo");
    return m_AnimatorClipInfo;
}

int32_t AnimationEvent::GetHashCode()
{
    if (m_FunctionName.IsNull())
        zembla::RaiseNullReferenceException();
    uint32_t timeBits = 0;
    // Copies the float's bits instead of converting its value, so 0.25 and 0.5 hash differently.
    // So do 0.0 and -0.0, although they compare equal.
    std::memcpy(&timeBits, &m_Time, sizeof(timeBits));
    const uint32_t nameHash = static_cast<uint32_t>(m_FunctionName->GetHashCode());
    // Done in unsigned arithmetic, where overflow wraps; in signed arithmetic it would be
    // undefined. With a name hash of 2 and time 1.0 (bits 0x3F800000) the result is 66 +
    // 1065353216 = 1065353282.
    return static_cast<int32_t>(33u * nameHash + timeBits);
}

// The ZemblaDescribe overloads are told apart by the builder's type argument. The nine fields
// appear in the header's declaration order, four bytes each, which makes the 36 bytes asserted
// there.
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
    c.Method<&AnimatorStateInfo::IsName>("IsName", zembla::kMethodAttrPublic);
    c.Method<&AnimatorStateInfo::IsTag>("IsTag", zembla::kMethodAttrPublic);
}

// Describes fields only: an id and a weight, the 8 bytes the header asserts.
void ZemblaDescribe(zembla::ClassBuilder<AnimatorClipInfo>& c)
{
    c.Name("OrvexEngine", "AnimatorClipInfo").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, AnimatorClipInfo, m_ClipInstanceID, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AnimatorClipInfo, m_Weight, zembla::kFieldAttrPrivate);
}

void ZemblaDescribe(zembla::ClassBuilder<AnimationEvent>& c)
{
    c.Name("OrvexEngine", "AnimationEvent")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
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
    // ".ctor" with the two special-name flags is how CLI metadata marks an instance constructor;
    // the C++ side calls it Ctor.
    c.Method<&AnimationEvent::Ctor>(".ctor", zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName |
                                                 zembla::kMethodAttrRTSpecialName);
    // The special-name flag marks property accessors in CLI metadata. Only the function name pair
    // and the two fired-by getters are described with it.
    constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&AnimationEvent::get_functionName>("get_functionName", kAccessor);
    c.Method<&AnimationEvent::set_functionName>("set_functionName", kAccessor);
    c.Method<&AnimationEvent::get_isFiredByLegacy>("get_isFiredByLegacy", kAccessor);
    c.Method<&AnimationEvent::get_isFiredByAnimator>("get_isFiredByAnimator", kAccessor);
}

ZEMBLA_REGISTER(AnimatorStateInfo);
ZEMBLA_REGISTER(AnimatorClipInfo);
ZEMBLA_REGISTER(AnimationEvent);
} // namespace OrvexEngine
