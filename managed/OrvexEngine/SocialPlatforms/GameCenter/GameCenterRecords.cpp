/*
 * Turns the raw game-services records into the social data objects scripts work with, and
 * describes the records to the runtime. Each conversion builds a new object, mapping integer flags
 * to bool and Unix seconds to DateTime. The describe functions and registrations at the end give
 * the runtime the name and fields of each record.
 */
#include "managed/OrvexEngine/SocialPlatforms/GameCenter/GameCenterRecords.h"

#include "managed/OrvexEngine/Debug.h"

namespace OrvexEngine::SocialPlatforms::GameCenter
{
// Starts from the Unix epoch and adds the seconds, so 86400 gives 1970-01-02 00:00:00 and a
// negative value gives a date before 1970. With 32 bits the latest result is 2038-01-19 03:14:07.
zembla::DateTime DateFromUnixSeconds(int32_t seconds)
{
    zembla::DateTime base;
    base.Ctor(1970, 1, 1, 0, 0, 0, 0);
    return base.AddSeconds(static_cast<double>(seconds));
}

Ref<UserProfile> GcUserProfileData::ToUserProfile() const
{
    // Only the value 1 counts as a friend, unlike the other flags here, where anything but 0 is
    // true. The record carries no presence, so the state starts as Offline.
    return zembla::New<UserProfile>(userName, userID, isFriend == 1, UserState::Offline, image);
}

void GcUserProfileData::AddToArray(Ref<Array<Ref<UserProfile>>>& array, int32_t index) const
{
    // The negative test matters because Data() is indexed directly below, without a further bounds
    // check.
    if (index < 0 || index >= array->Length())
    {
        Debug::Log(String::FromUtf8("Index for user profile is out of bounds."));
        return;
    }
    // Replaces whatever the slot held, so setting the same index twice keeps the later profile.
    array->Data()[index] = ToUserProfile();
}

Ref<AchievementDescription> GcAchievementDescriptionData::ToAchievementDescription() const
{
    return zembla::New<AchievementDescription>(identifier, title, image, achievedDescription,
                                               unachievedDescription, hidden != 0, points);
}

Ref<Achievement> GcAchievementData::ToAchievement() const
{
    return zembla::New<Achievement>(identifier, percentCompleted, completed != 0, hidden != 0,
                                    DateFromUnixSeconds(lastReportedDate));
}

Ref<Score> GcScoreData::ToScore() const
{
    // Value() joins two 32-bit halves, taking both as unsigned so that the low half's sign cannot
    // spill upward: high 1 and low 0 give 4294967296, and high 0 with low -1 gives 4294967295.
    return zembla::New<Score>(category, Value(), playerID, DateFromUnixSeconds(date), formattedValue, rank);
}

constexpr const char* kNamespace = "OrvexEngine.SocialPlatforms.GameCenter";

// The fields are listed in the order of the struct, whose offsets are fixed by the assertions in
// the header. A field added to the struct needs a line here too.
void ZemblaDescribe(zembla::ClassBuilder<GcUserProfileData>& c)
{
    c.Name(kNamespace, "GcUserProfileData").Image("OrvexEngine");
    ZEMBLA_FIELD(c, GcUserProfileData, userName, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GcUserProfileData, userID, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GcUserProfileData, isFriend, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GcUserProfileData, image, zembla::kFieldAttrPublic);
}
void ZemblaDescribe(zembla::ClassBuilder<GcAchievementDescriptionData>& c)
{
    c.Name(kNamespace, "GcAchievementDescriptionData").Image("OrvexEngine");
    ZEMBLA_FIELD(c, GcAchievementDescriptionData, identifier, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GcAchievementDescriptionData, title, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GcAchievementDescriptionData, image, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GcAchievementDescriptionData, achievedDescription, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GcAchievementDescriptionData, unachievedDescription, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GcAchievementDescriptionData, hidden, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GcAchievementDescriptionData, points, zembla::kFieldAttrPublic);
}
void ZemblaDescribe(zembla::ClassBuilder<GcAchievementData>& c)
{
    c.Name(kNamespace, "GcAchievementData").Image("OrvexEngine");
    ZEMBLA_FIELD(c, GcAchievementData, identifier, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GcAchievementData, percentCompleted, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GcAchievementData, completed, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GcAchievementData, hidden, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GcAchievementData, lastReportedDate, zembla::kFieldAttrPublic);
}
void ZemblaDescribe(zembla::ClassBuilder<GcScoreData>& c)
{
    c.Name(kNamespace, "GcScoreData").Image("OrvexEngine");
    ZEMBLA_FIELD(c, GcScoreData, category, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GcScoreData, valueLow, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GcScoreData, valueHigh, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GcScoreData, date, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GcScoreData, formattedValue, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GcScoreData, playerID, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, GcScoreData, rank, zembla::kFieldAttrPublic);
}
// Registers each of the four records described above.
ZEMBLA_REGISTER(GcUserProfileData);
ZEMBLA_REGISTER(GcAchievementDescriptionData);
ZEMBLA_REGISTER(GcAchievementData);
ZEMBLA_REGISTER(GcScoreData);
} // namespace OrvexEngine::SocialPlatforms::GameCenter
