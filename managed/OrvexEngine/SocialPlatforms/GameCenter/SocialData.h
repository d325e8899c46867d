#pragma once

// The social data classes that scripts receive from the game services: user
// profiles and the local user, achievements and their descriptions, scores
// and leaderboards, with the range and scope values of a leaderboard query.
// Plain managed objects without native parts.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/DateTime.h"
#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/Texture2D.h"

#include <cstddef>
#include <cstdint>

namespace OrvexEngine::SocialPlatforms
{
using zembla::Ref;
using zembla::String;

enum class UserScope : int32_t
{
    Global = 0,
    FriendsOnly = 1,
};
ZEMBLA_ENUM(UserScope);

enum class TimeScope : int32_t
{
    Today = 0,
    Week = 1,
    AllTime = 2,
};
ZEMBLA_ENUM(TimeScope);

enum class UserState : int32_t
{
    Online = 0,
    OnlineAndAway = 1,
    OnlineAndBusy = 2,
    Offline = 3,
    Playing = 4,
};
ZEMBLA_ENUM(UserState);

struct Range
{
    ZEMBLA_VALUE_TYPE(Range)
    void Ctor(int32_t fromValue, int32_t valueCount)
    {
        from = fromValue;
        count = valueCount;
    }
    int32_t from;
    int32_t count;
};

// The texts a profile, achievement or leaderboard has before the service fills it.
inline constexpr const char* kDefaultUserName = "Uninitialized";
inline constexpr const char* kDefaultUserID = "0";
inline constexpr const char* kDefaultAchievementID = "unknown";
inline constexpr const char* kDefaultLeaderboardID = "Invalid";
inline constexpr const char* kSeparator = " - ";

class UserProfile : public zembla::Object
{
    ZEMBLA_CLASS(UserProfile, zembla::Object)
public:
    void Ctor();
    void Ctor(Ref<String> name, Ref<String> userID, bool friendFlag, UserState userState,
              Ref<Texture2D> picture);
    void SetUserName(Ref<String> name) { userName = name; }
    void SetUserID(Ref<String> userID) { id = userID; }
    void SetImage(Ref<Texture2D> picture) { image = picture; }
    Ref<String> get_userName() { return userName; }
    Ref<String> get_id() { return id; }
    bool get_isFriend() { return isFriend; }
    UserState get_state() { return state; }
    Ref<Texture2D> get_image() { return image; }
    Ref<String> ToString() override;

    Ref<String> userName;
    Ref<String> id;
    bool isFriend;
    UserState state;
    Ref<Texture2D> image;
};

class LocalUser : public UserProfile
{
    ZEMBLA_CLASS(LocalUser, UserProfile)
public:
    void Ctor();
    void SetFriends(Ref<zembla::Array<Ref<UserProfile>>> list) { friends = list; }
    void SetAuthenticated(bool value) { authenticated = value; }
    void SetUnderage(bool value) { underage = value; }
    bool get_authenticated() { return authenticated; }
    bool get_underage() { return underage; }
    Ref<zembla::Array<Ref<UserProfile>>> get_friends() { return friends; }

    Ref<zembla::Array<Ref<UserProfile>>> friends;
    bool authenticated;
    bool underage;
};

class Achievement : public zembla::Object
{
    ZEMBLA_CLASS(Achievement, zembla::Object)
public:
    void Ctor();
    void Ctor(Ref<String> achievementID, double percent);
    void Ctor(Ref<String> achievementID, double percent, bool completedFlag, bool hiddenFlag,
              zembla::DateTime lastReported);
    Ref<String> get_id() { return id; }
    void set_id(Ref<String> value) { id = value; }
    double get_percentCompleted() { return percentCompleted; }
    void set_percentCompleted(double value) { percentCompleted = value; }
    bool get_completed() { return completed; }
    bool get_hidden() { return hidden; }
    zembla::DateTime get_lastReportedDate() { return lastReportedDate; }
    Ref<String> ToString() override;

    bool completed;
    bool hidden;
    zembla::DateTime lastReportedDate;
    Ref<String> id;
    double percentCompleted;
};

class AchievementDescription : public zembla::Object
{
    ZEMBLA_CLASS(AchievementDescription, zembla::Object)
public:
    void Ctor(Ref<String> achievementID, Ref<String> titleText, Ref<Texture2D> picture, Ref<String> achieved,
              Ref<String> unachieved, bool hiddenFlag, int32_t pointValue);
    void SetImage(Ref<Texture2D> picture) { image = picture; }
    Ref<String> get_id() { return id; }
    void set_id(Ref<String> value) { id = value; }
    Ref<String> get_title() { return title; }
    Ref<Texture2D> get_image() { return image; }
    Ref<String> get_achievedDescription() { return achievedDescription; }
    Ref<String> get_unachievedDescription() { return unachievedDescription; }
    bool get_hidden() { return hidden; }
    int32_t get_points() { return points; }
    Ref<String> ToString() override;

    Ref<String> title;
    Ref<Texture2D> image;
    Ref<String> achievedDescription;
    Ref<String> unachievedDescription;
    bool hidden;
    int32_t points;
    Ref<String> id;
};

class Score : public zembla::Object
{
    ZEMBLA_CLASS(Score, zembla::Object)
public:
    void Ctor(Ref<String> leaderboard, int64_t scoreValue);
    void Ctor(Ref<String> leaderboard, int64_t scoreValue, Ref<String> user, zembla::DateTime when,
              Ref<String> formatted, int32_t position);
    Ref<String> get_leaderboardID() { return leaderboardID; }
    void set_leaderboardID(Ref<String> value) { leaderboardID = value; }
    int64_t get_value() { return value; }
    void set_value(int64_t scoreValue) { value = scoreValue; }
    Ref<String> get_userID() { return userID; }
    zembla::DateTime get_date() { return date; }
    Ref<String> get_formattedValue() { return formattedValue; }
    int32_t get_rank() { return rank; }
    Ref<String> ToString() override;

    zembla::DateTime date;
    Ref<String> formattedValue;
    Ref<String> userID;
    int32_t rank;
    Ref<String> leaderboardID;
    int64_t value;
};

class Leaderboard : public zembla::Object
{
    ZEMBLA_CLASS(Leaderboard, zembla::Object)
public:
    void Ctor();
    void SetLocalUserScore(Ref<Score> score) { localUserScore = score; }
    void SetMaxRange(uint32_t value) { maxRange = value; }
    void SetScores(Ref<zembla::Array<Ref<Score>>> list) { scores = list; }
    void SetTitle(Ref<String> text) { title = text; }
    void SetUserFilter(Ref<zembla::Array<Ref<String>>> ids) { userFilter = ids; }
    Ref<zembla::Array<Ref<String>>> GetUserFilter() { return userFilter; }
    Ref<String> get_id() { return id; }
    void set_id(Ref<String> value) { id = value; }
    UserScope get_userScope() { return userScope; }
    void set_userScope(UserScope value) { userScope = value; }
    Range get_range() { return range; }
    void set_range(Range value) { range = value; }
    TimeScope get_timeScope() { return timeScope; }
    void set_timeScope(TimeScope value) { timeScope = value; }
    bool get_loading() { return loading; }
    Ref<Score> get_localUserScore() { return localUserScore; }
    uint32_t get_maxRange() { return maxRange; }
    Ref<zembla::Array<Ref<Score>>> get_scores() { return scores; }
    Ref<String> get_title() { return title; }
    Ref<String> ToString() override;

    bool loading;
    Ref<Score> localUserScore;
    uint32_t maxRange;
    Ref<zembla::Array<Ref<Score>>> scores;
    Ref<String> title;
    Ref<zembla::Array<Ref<String>>> userFilter;
    Ref<String> id;
    UserScope userScope;
    Range range;
    TimeScope timeScope;
};
} // namespace OrvexEngine::SocialPlatforms
