/*
 * Implements the data objects behind the social API: users, achievements, scores and leaderboards.
 * Constructors fill in defaults or copy in values converted from native records, and the ToString
 * methods build readable text through one shared helper, Join, which picks a Text overload for
 * each part. The second half describes the types to the runtime, listing the fields, accessors and
 * constructors it can find by name, and then registers them.
 */
#include "managed/OrvexEngine/SocialPlatforms/GameCenter/SocialData.h"

#include <string>

namespace OrvexEngine::SocialPlatforms
{
using zembla::Array;
using zembla::DateTime;

namespace
{
// A null string becomes empty text, so ToString works on objects whose strings were never set.
std::string Text(const Ref<String>& value)
{
    return value.IsNull() ? std::string() : value->ToUtf8();
}
// Needed for the literals passed to Join. Without this overload a character pointer would convert
// to bool, the built-in conversion winning over any class conversion, and each label would print
// as True.
std::string Text(const char* value)
{
    return value;
}
// Capitalised as .NET prints booleans, not as C++ does.
std::string Text(bool value)
{
    return value ? "True" : "False";
}
// Uses the runtime's own number formatting. std::to_string would print six decimals, turning 50
// into 50.000000.
std::string Text(double value)
{
    return zembla::BoxedNumberText(value, false)->ToUtf8();
}
// The only integer overload. An int32_t would convert equally well to bool, double or int64_t and
// make the call ambiguous, which is why callers cast to int64_t first.
std::string Text(int64_t value)
{
    return std::to_string(value);
}
std::string Text(DateTime value)
{
    return value.ToString()->ToUtf8();
}
std::string Text(UserState state)
{
    // Indexed by the enum's numeric value, so the order of the names has to follow UserState.
    static constexpr const char* kNames[] = {"Online", "OnlineAndAway", "OnlineAndBusy", "Offline",
                                             "Playing"};
    const int32_t index = static_cast<int32_t>(state);
    // Values outside the table print as numbers, so 7 gives "7" and -1 gives "-1". The lower bound
    // is tested first because the index is signed. A new state needs both a name and a higher
    // limit here.
    return index >= 0 && index < 5 ? kNames[index] : std::to_string(index);
}
// A scope other than the two named ones prints as its number.
std::string Text(UserScope scope)
{
    return scope == UserScope::Global        ? "Global"
           : scope == UserScope::FriendsOnly ? "FriendsOnly"
                                             : std::to_string(int32_t(scope));
}
std::string Text(TimeScope scope)
{
    switch (scope)
    {
    case TimeScope::Today:
        return "Today";
    case TimeScope::Week:
        return "Week";
    case TimeScope::AllTime:
        return "AllTime";
    }
    // Reached only by a value that matches none of the cases, which an enum converted from an
    // integer can hold. The switch has no default, so compilers can still warn about an enumerator
    // without a case.
    return std::to_string(static_cast<int32_t>(scope));
}

// The parts in order, then one new string.
template <class... Parts> Ref<String> Join(const Parts&... parts)
{
    // Collects UTF-8 in a native string, so only the finished text becomes a managed one. The
    // comma fold evaluates strictly left to right, which keeps the parts in order.
    std::string text;
    ((text += Text(parts)), ...);
    return String::FromUtf8(text);
}
// Gives the constructors below a managed string from a C string constant.
Ref<String> Literal(const char* text)
{
    return String::FromUtf8(text);
}
} // namespace

// ---- UserProfile ----
void UserProfile::Ctor()
{
    userName = Literal(kDefaultUserName);
    id = Literal(kDefaultUserID);
    isFriend = false;
    state = UserState::Offline;
    // Creates a 32 by 32 texture for every default profile. Profiles built from native records use
    // the other constructor, which takes the picture it is given.
    image = zembla::New<Texture2D>(32, 32);
}

// Stores what it receives without checks; a null name or ID is tolerated later by ToString, which
// prints it as empty.
void UserProfile::Ctor(Ref<String> name, Ref<String> userID, bool friendFlag, UserState userState,
                       Ref<Texture2D> picture)
{
    userName = name;
    id = userID;
    isFriend = friendFlag;
    state = userState;
    image = picture;
}

// Prints ID, name, friend flag and state in that order, for example False and Offline as the last
// two for a default profile. The picture is left out.
Ref<String> UserProfile::ToString()
{
    return Join(id, kSeparator, userName, kSeparator, isFriend, kSeparator, state);
}

void LocalUser::Ctor()
{
    // The base constructor is called explicitly to set the inherited fields, among them the
    // default name, ID and picture.
    UserProfile::Ctor();
    // An empty array rather than null, so code may read the length before any friends have loaded.
    friends = Array<Ref<UserProfile>>::New(0);
    authenticated = false;
    underage = false;
}

// ---- Achievement ----
void Achievement::Ctor()
{
    // Forwards to the next constructor, so a default achievement also starts at 0 percent, neither
    // completed nor hidden.
    Ctor(Literal(kDefaultAchievementID), 0.0);
}

void Achievement::Ctor(Ref<String> achievementID, double percent)
{
    id = achievementID;
    percentCompleted = percent;
    // Not derived from the percentage: an achievement created with 100.0 still starts as not
    // completed.
    completed = false;
    hidden = false;
    // The smallest DateTime, 0001-01-01, serves as the value before any report. It lies well
    // before every date that 32-bit Unix seconds can produce, so the two cannot be confused.
    lastReportedDate = DateTime::get_MinValue();
}

// Takes every value from the caller and is the one GcAchievementData::ToAchievement uses. The
// completed flag and the percentage are stored independently, so neither corrects the other.
void Achievement::Ctor(Ref<String> achievementID, double percent, bool completedFlag, bool hiddenFlag,
                       DateTime lastReported)
{
    set_id(achievementID);
    set_percentCompleted(percent);
    completed = completedFlag;
    hidden = hiddenFlag;
    lastReportedDate = lastReported;
}

Ref<String> Achievement::ToString()
{
    // The percentage prints in the runtime's number format and the flags as True or False; the
    // date comes last.
    return Join(id, kSeparator, percentCompleted, kSeparator, completed, kSeparator, hidden, kSeparator,
                lastReportedDate);
}

// ---- AchievementDescription ----
void AchievementDescription::Ctor(Ref<String> achievementID, Ref<String> titleText, Ref<Texture2D> picture,
                                  Ref<String> achieved, Ref<String> unachieved, bool hiddenFlag,
                                  int32_t pointValue)
{
    // ID goes through its setter, while the remaining values are written straight to their fields.
    set_id(achievementID);
    title = titleText;
    image = picture;
    achievedDescription = achieved;
    unachievedDescription = unachieved;
    hidden = hiddenFlag;
    points = pointValue;
}

Ref<String> AchievementDescription::ToString()
{
    // points is widened to int64_t to select the integer overload of Text. The image has no text
    // form and is skipped.
    return Join(id, kSeparator, title, kSeparator, achievedDescription, kSeparator, unachievedDescription,
                kSeparator, int64_t(points), kSeparator, hidden);
}

// ---- Score ----
void Score::Ctor(Ref<String> leaderboard, int64_t scoreValue)
{
    // Used for a score that has no native record behind it: it gets the default user ID, the
    // current time, an empty formatted value and rank -1, which no ranked entry starting at 1
    // would have.
    Ctor(leaderboard, scoreValue, Literal(kDefaultUserID), DateTime::get_Now(), String::Empty(), -1);
}

// Both ways of building a score end here. GcScoreData::ToScore passes its category as the
// leaderboard ID.
void Score::Ctor(Ref<String> leaderboard, int64_t scoreValue, Ref<String> user, DateTime when,
                 Ref<String> formatted, int32_t position)
{
    set_leaderboardID(leaderboard);
    set_value(scoreValue);
    userID = user;
    date = when;
    formattedValue = formatted;
    rank = position;
}

Ref<String> Score::ToString()
{
    // A score of 500 at rank 1 starts with "Rank: '1' Value: '500'". The value is already int64_t
    // and needs no cast, unlike rank; formattedValue is not printed.
    return Join("Rank: '", int64_t(rank), "' Value: '", value, "' Category: '", leaderboardID,
                "' PlayerID: '", userID, "' Date: '", date);
}

// ---- Leaderboard ----
void Leaderboard::Ctor()
{
    id = Literal(kDefaultLeaderboardID);
    // The arguments are from and count, so the default asks for ten entries beginning at 1, not
    // for a start and an end.
    range.Ctor(1, 10);
    userScope = UserScope::Global;
    timeScope = TimeScope::AllTime;
    loading = false;
    // A placeholder, so the local score is not null before a load. The two-argument Score
    // constructor gives it value 0, rank -1 and the time of creation.
    localUserScore = zembla::New<Score>(Literal(kDefaultLeaderboardID), int64_t(0));
    maxRange = 0;
    // Scores and the user filter both start as empty arrays, so a new board reports a length of 0
    // for each.
    scores = Array<Ref<Score>>::New(0);
    title = Literal(kDefaultLeaderboardID);
    userFilter = Array<Ref<String>>::New(0);
}

// Prints the number of scores and filter entries rather than their contents, and counts a null
// array as 0. A new board shows "Range: [1,10] MaxRange: '0' Scores: '0'".
Ref<String> Leaderboard::ToString()
{
    return Join("ID: '", id, "' Title: '", title, "' Loading: '", loading, "' Range: [", int64_t(range.from),
                ",", int64_t(range.count), "] MaxRange: '", int64_t(maxRange), "' Scores: '",
                int64_t(scores.IsNull() ? 0 : scores->Length()), "' UserScope: '", userScope,
                "' TimeScope: '", timeScope, "' UserFilter: '",
                int64_t(userFilter.IsNull() ? 0 : userFilter->Length()), "'");
}

// ---- descriptions ----
constexpr const char* kNamespace = "OrvexEngine.SocialPlatforms";
// The data classes are published under this namespace, while the enums and Range stay in the outer
// one. Both are single C++ namespace members here, so only these strings tell them apart to the
// runtime.
constexpr const char* kImplNamespace = "OrvexEngine.SocialPlatforms.Impl";
constexpr uint32_t kPublic = zembla::kMethodAttrPublic;
// SpecialName marks a method whose name has a meaning to tools, such as get_ and set_ property
// accessors.
constexpr uint32_t kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
// Constructors also carry RTSpecialName, because the runtime itself gives the name .ctor a
// meaning.
constexpr uint32_t kConstructor =
    zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName | zembla::kMethodAttrRTSpecialName;

// The three enum descriptions give only name, image and visibility; no enumerators are listed.
void ZemblaDescribe(zembla::ClassBuilder<UserScope>& c)
{
    c.Name(kNamespace, "UserScope").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
void ZemblaDescribe(zembla::ClassBuilder<TimeScope>& c)
{
    c.Name(kNamespace, "TimeScope").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
void ZemblaDescribe(zembla::ClassBuilder<UserState>& c)
{
    c.Name(kNamespace, "UserState").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
void ZemblaDescribe(zembla::ClassBuilder<Range>& c)
{
    c.Name(kNamespace, "Range").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, Range, from, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, Range, count, zembla::kFieldAttrPublic);
    // Range is a value embedded in Leaderboard, and its constructor fills it in place.
    c.Method<&Range::Ctor>(".ctor", kConstructor);
}

// The fields are described as family, the metadata term for protected, since LocalUser builds on
// this class. The other classes below describe theirs as private.
void ZemblaDescribe(zembla::ClassBuilder<UserProfile>& c)
{
    c.Name(kImplNamespace, "UserProfile").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, UserProfile, userName, zembla::kFieldAttrFamily);
    ZEMBLA_FIELD(c, UserProfile, id, zembla::kFieldAttrFamily);
    ZEMBLA_FIELD(c, UserProfile, isFriend, zembla::kFieldAttrFamily);
    ZEMBLA_FIELD(c, UserProfile, state, zembla::kFieldAttrFamily);
    ZEMBLA_FIELD(c, UserProfile, image, zembla::kFieldAttrFamily);
    // Ctor is overloaded, so the cast names the parameterless version. The version with five
    // arguments is not described and is reached from C++ only.
    c.Method<static_cast<void (UserProfile::*)()>(&UserProfile::Ctor)>(".ctor", kConstructor);
    c.Method<&UserProfile::SetUserName>("SetUserName", kPublic);
    c.Method<&UserProfile::SetUserID>("SetUserID", kPublic);
    c.Method<&UserProfile::SetImage>("SetImage", kPublic);
    c.Method<&UserProfile::get_userName>("get_userName", kAccessor);
    c.Method<&UserProfile::get_id>("get_id", kAccessor);
    c.Method<&UserProfile::get_isFriend>("get_isFriend", kAccessor);
    c.Method<&UserProfile::get_state>("get_state", kAccessor);
}
void ZemblaDescribe(zembla::ClassBuilder<LocalUser>& c)
{
    c.Name(kImplNamespace, "LocalUser").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    // Lists only the fields LocalUser adds; the inherited ones belong to the description of
    // UserProfile.
    ZEMBLA_FIELD(c, LocalUser, friends, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, LocalUser, authenticated, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, LocalUser, underage, zembla::kFieldAttrPrivate);
    c.Method<static_cast<void (LocalUser::*)()>(&LocalUser::Ctor)>(".ctor", kConstructor);
    c.Method<&LocalUser::SetFriends>("SetFriends", kPublic);
    c.Method<&LocalUser::SetAuthenticated>("SetAuthenticated", kPublic);
    c.Method<&LocalUser::SetUnderage>("SetUnderage", kPublic);
    c.Method<&LocalUser::get_authenticated>("get_authenticated", kAccessor);
}
void ZemblaDescribe(zembla::ClassBuilder<Achievement>& c)
{
    c.Name(kImplNamespace, "Achievement").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, Achievement, completed, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Achievement, hidden, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Achievement, lastReportedDate, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Achievement, id, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Achievement, percentCompleted, zembla::kFieldAttrPrivate);
    // Of the three Ctor overloads only the parameterless one is described, again picked by the
    // cast.
    c.Method<static_cast<void (Achievement::*)()>(&Achievement::Ctor)>(".ctor", kConstructor);
    c.Method<&Achievement::get_id>("get_id", kAccessor);
    c.Method<&Achievement::set_id>("set_id", kAccessor);
    c.Method<&Achievement::get_percentCompleted>("get_percentCompleted", kAccessor);
    c.Method<&Achievement::set_percentCompleted>("set_percentCompleted", kAccessor);
    c.Method<&Achievement::get_completed>("get_completed", kAccessor);
    c.Method<&Achievement::get_hidden>("get_hidden", kAccessor);
    c.Method<&Achievement::get_lastReportedDate>("get_lastReportedDate", kAccessor);
}
// No constructor is described here, so the instances come from C++ code such as
// GcAchievementDescriptionData::ToAchievementDescription.
void ZemblaDescribe(zembla::ClassBuilder<AchievementDescription>& c)
{
    c.Name(kImplNamespace, "AchievementDescription").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, AchievementDescription, title, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AchievementDescription, image, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AchievementDescription, achievedDescription, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AchievementDescription, unachievedDescription, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AchievementDescription, hidden, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AchievementDescription, points, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, AchievementDescription, id, zembla::kFieldAttrPrivate);
    c.Method<&AchievementDescription::SetImage>("SetImage", kPublic);
    c.Method<&AchievementDescription::get_id>("get_id", kAccessor);
    c.Method<&AchievementDescription::set_id>("set_id", kAccessor);
    c.Method<&AchievementDescription::get_title>("get_title", kAccessor);
    c.Method<&AchievementDescription::get_hidden>("get_hidden", kAccessor);
    c.Method<&AchievementDescription::get_points>("get_points", kAccessor);
}
// As with AchievementDescription, no constructor is listed; both Score constructors are called
// from C++.
void ZemblaDescribe(zembla::ClassBuilder<Score>& c)
{
    c.Name(kImplNamespace, "Score").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, Score, date, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Score, formattedValue, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Score, userID, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Score, rank, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Score, leaderboardID, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Score, value, zembla::kFieldAttrPrivate);
    c.Method<&Score::get_leaderboardID>("get_leaderboardID", kAccessor);
    c.Method<&Score::set_leaderboardID>("set_leaderboardID", kAccessor);
    c.Method<&Score::get_value>("get_value", kAccessor);
    c.Method<&Score::set_value>("set_value", kAccessor);
}
void ZemblaDescribe(zembla::ClassBuilder<Leaderboard>& c)
{
    c.Name(kImplNamespace, "Leaderboard").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, Leaderboard, loading, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Leaderboard, localUserScore, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Leaderboard, maxRange, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Leaderboard, scores, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Leaderboard, title, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Leaderboard, userFilter, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Leaderboard, id, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Leaderboard, userScope, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Leaderboard, range, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Leaderboard, timeScope, zembla::kFieldAttrPrivate);
    // No cast is needed, because Leaderboard has a single Ctor and its address is unambiguous.
    c.Method<&Leaderboard::Ctor>(".ctor", kConstructor);
    // These setters let a finished load fill the board, whose fields are private in the metadata.
    c.Method<&Leaderboard::SetLocalUserScore>("SetLocalUserScore", kPublic);
    c.Method<&Leaderboard::SetMaxRange>("SetMaxRange", kPublic);
    c.Method<&Leaderboard::SetScores>("SetScores", kPublic);
    c.Method<&Leaderboard::SetTitle>("SetTitle", kPublic);
    c.Method<&Leaderboard::GetUserFilter>("GetUserFilter", kPublic);
    c.Method<&Leaderboard::get_id>("get_id", kAccessor);
    c.Method<&Leaderboard::set_id>("set_id", kAccessor);
    c.Method<&Leaderboard::get_range>("get_range", kAccessor);
    c.Method<&Leaderboard::set_range>("set_range", kAccessor);
}
// Each type described above has one registration here; a new type needs both a description and a
// line in this list.
ZEMBLA_REGISTER(UserScope);
ZEMBLA_REGISTER(TimeScope);
ZEMBLA_REGISTER(UserState);
ZEMBLA_REGISTER(Range);
ZEMBLA_REGISTER(UserProfile);
ZEMBLA_REGISTER(LocalUser);
ZEMBLA_REGISTER(Achievement);
ZEMBLA_REGISTER(AchievementDescription);
ZEMBLA_REGISTER(Score);
ZEMBLA_REGISTER(Leaderboard);
} // namespace OrvexEngine::SocialPlatforms
