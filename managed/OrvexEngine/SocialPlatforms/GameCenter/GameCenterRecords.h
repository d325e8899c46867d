#pragma once

// The records the game-services layer writes straight into managed memory,
// as single values or as the elements of managed arrays, and hands to the
// callbacks of GameCenterPlatform. Their layouts are shared with the native
// side and fixed here; each converts itself into a social data object.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/SocialPlatforms/GameCenter/SocialData.h"
#include "managed/OrvexEngine/Texture2D.h"

#include <cstddef>
#include <cstdint>

namespace OrvexEngine::SocialPlatforms::GameCenter
{
using zembla::Array;
using zembla::Ref;
using zembla::String;

// 1970-01-01 00:00:00 plus whole seconds.
zembla::DateTime DateFromUnixSeconds(int32_t seconds);

struct GcUserProfileData
{
    ZEMBLA_VALUE_TYPE(GcUserProfileData)

    Ref<UserProfile> ToUserProfile() const;
    // Stores the profile at the index; an index outside the array is logged and changes nothing.
    void AddToArray(Ref<Array<Ref<UserProfile>>>& array, int32_t index) const;

    Ref<String> userName;
    Ref<String> userID;
    int32_t isFriend;
    Ref<Texture2D> image;
};

struct GcAchievementDescriptionData
{
    ZEMBLA_VALUE_TYPE(GcAchievementDescriptionData)

    Ref<AchievementDescription> ToAchievementDescription() const;

    Ref<String> identifier;
    Ref<String> title;
    Ref<Texture2D> image;
    Ref<String> achievedDescription;
    Ref<String> unachievedDescription;
    int32_t hidden;
    int32_t points;
};

struct GcAchievementData
{
    ZEMBLA_VALUE_TYPE(GcAchievementData)

    Ref<Achievement> ToAchievement() const;

    Ref<String> identifier;
    double percentCompleted;
    int32_t completed;
    int32_t hidden;
    int32_t lastReportedDate;
};

struct GcScoreData
{
    ZEMBLA_VALUE_TYPE(GcScoreData)

    Ref<Score> ToScore() const;
    int64_t Value() const
    {
        return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(valueHigh)) << 32) |
                                    static_cast<uint32_t>(valueLow));
    }

    Ref<String> category;
    int32_t valueLow;
    int32_t valueHigh;
    int32_t date;
    Ref<String> formattedValue;
    Ref<String> playerID;
    int32_t rank;
};

static_assert(sizeof(GcUserProfileData) == 32 && offsetof(GcUserProfileData, isFriend) == 16 &&
              offsetof(GcUserProfileData, image) == 24);
static_assert(sizeof(GcAchievementDescriptionData) == 48 &&
              offsetof(GcAchievementDescriptionData, image) == 16 &&
              offsetof(GcAchievementDescriptionData, hidden) == 40 &&
              offsetof(GcAchievementDescriptionData, points) == 44);
static_assert(sizeof(GcAchievementData) == 32 && offsetof(GcAchievementData, percentCompleted) == 8 &&
              offsetof(GcAchievementData, completed) == 16 &&
              offsetof(GcAchievementData, lastReportedDate) == 24);
static_assert(sizeof(GcScoreData) == 48 && offsetof(GcScoreData, valueLow) == 8 &&
              offsetof(GcScoreData, date) == 16 && offsetof(GcScoreData, formattedValue) == 24 &&
              offsetof(GcScoreData, playerID) == 32 && offsetof(GcScoreData, rank) == 40);
} // namespace OrvexEngine::SocialPlatforms::GameCenter
