#pragma once

// The animator's value records besides the state and clip information:
// the transition information, and the human and skeleton bones of a human
// description. The animator fills them; scripts read them.

#include <cstdint>

#include "Platform/Zembla/Object.h"
#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/Math/Quaternion.h"
#include "managed/OrvexEngine/Math/Vector.h"

namespace OrvexEngine
{
struct AnimatorTransitionInfo
{
    ZEMBLA_VALUE_TYPE(AnimatorTransitionInfo)

    static constexpr int32_t kEntryTransition = 1 << 1;
    static constexpr int32_t kExitTransition = 1 << 2;

    int32_t m_FullPath;
    int32_t m_UserName;
    int32_t m_Name;
    float m_NormalizedTime;
    uint8_t m_AnyState; // an int32 0 or 1 across the native boundary
    int32_t m_TransitionType;

    // Whether the name's hash is the transition's name or its full path.
    bool IsName(zembla::Ref<zembla::String> name) const;
    bool IsUserName(zembla::Ref<zembla::String> name) const;
    int32_t get_fullPathHash() const { return m_FullPath; }
    int32_t get_nameHash() const { return m_Name; }
    int32_t get_userNameHash() const { return m_UserName; }
    float get_normalizedTime() const { return m_NormalizedTime; }
    bool get_anyState() const { return m_AnyState != 0; }
    bool get_entry() const { return (m_TransitionType & kEntryTransition) != 0; }
    bool get_exit() const { return (m_TransitionType & kExitTransition) != 0; }
};

// The limits of a human bone's muscles.
struct HumanLimit
{
    ZEMBLA_VALUE_TYPE(HumanLimit)

    Vector3 m_Min;
    Vector3 m_Max;
    Vector3 m_Center;
    float m_AxisLength;
    int32_t m_UseDefaultValues;
};

struct HumanBone
{
    ZEMBLA_VALUE_TYPE(HumanBone)

    zembla::Ref<zembla::String> m_BoneName;
    zembla::Ref<zembla::String> m_HumanName;
    HumanLimit limit;

    zembla::Ref<zembla::String> get_boneName() const { return m_BoneName; }
    void set_boneName(zembla::Ref<zembla::String> value) { m_BoneName = value; }
    zembla::Ref<zembla::String> get_humanName() const { return m_HumanName; }
    void set_humanName(zembla::Ref<zembla::String> value) { m_HumanName = value; }
};

struct SkeletonBone
{
    ZEMBLA_VALUE_TYPE(SkeletonBone)

    zembla::Ref<zembla::String> name;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
    int32_t transformModified;
};
} // namespace OrvexEngine
