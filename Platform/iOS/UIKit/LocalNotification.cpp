/*
 * Looks up time zones and calendars, tells the current date and records scheduled notifications. A
 * zone name must pass a check of its form and then of its file before a TimeZone is made, while a
 * calendar identifier is matched against a fixed list. The chosen calendar, the availability flag,
 * the clock source and the scheduled list are file-wide variables without locks, so a value set by
 * one caller holds for all later ones until it is set again.
 */
#include "Platform/iOS/UIKit/LocalNotification.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace ios
{
namespace
{
constexpr const char* kZoneInfoFolder = "/usr/share/zoneinfo/";

// Zone names are relative paths of letters, digits and "_+-"; nothing that
// could leave the database folder.
bool IsPlainZoneName(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.back() == '/' || name.size() > 255)
        return false;
    size_t partStart = 0;
    // Runs one step past the last character so that the final part is checked like those before a
    // slash: "Europe/Paris" gives the parts "Europe" and "Paris".
    for (size_t i = 0; i <= name.size(); ++i)
    {
        if (i == name.size() || name[i] == '/')
        {
            const std::string_view part = name.substr(partStart, i - partStart);
            // An empty part means a double slash. Refusing a leading dot rules out "." and ".." as
            // parts, so a dot can be allowed inside a part below.
            if (part.empty() || part.front() == '.')
                return false;
            partStart = i + 1;
            continue;
        }
        const char c = name[i];
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                             c == '_' || c == '+' || c == '-' || c == '.';
        if (!allowed)
            return false;
    }
    return true;
}

bool ZoneFileExists(const std::string& name)
{
    const std::string path = std::string(kZoneInfoFolder) + name;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    // The database folder also holds subfolders and text tables whose names pass the form check;
    // only a file starting with the four bytes "TZif" counts as a zone.
    char magic[4] = {};
    const bool isZone =
        std::fread(magic, 1, sizeof(magic), file) == sizeof(magic) && std::memcmp(magic, "TZif", 4) == 0;
    std::fclose(file);
    return isZone;
}

std::string s_CurrentCalendar = "gregorian";
bool s_ClassAvailable = true;
std::vector<std::shared_ptr<UILocalNotification>> s_Scheduled;
} // namespace

std::shared_ptr<TimeZone> TimeZone::WithName(const char* name)
{
    // The order matters: null must be caught before the name becomes a string_view, and the form
    // must be checked before the name is joined to a path and opened.
    if (name == nullptr || !IsPlainZoneName(name) || !ZoneFileExists(name))
        return nullptr;
    return std::make_shared<TimeZone>(name);
}

const char* const NSGregorianCalendar = "gregorian";
const char* const NSBuddhistCalendar = "buddhist";
const char* const NSChineseCalendar = "chinese";
const char* const NSHebrewCalendar = "hebrew";
const char* const NSIslamicCalendar = "islamic";
const char* const NSIslamicCivilCalendar = "islamic-civil";
const char* const NSJapaneseCalendar = "japanese";
const char* const NSRepublicOfChinaCalendar = "roc";
const char* const NSPersianCalendar = "persian";
const char* const NSIndianCalendar = "indian";
const char* const NSISO8601Calendar = "iso8601";

std::shared_ptr<Calendar> Calendar::WithIdentifier(const char* identifier)
{
    if (identifier == nullptr)
        return nullptr;
    for (const char* known :
         {NSGregorianCalendar, NSBuddhistCalendar, NSChineseCalendar, NSHebrewCalendar, NSIslamicCalendar,
          NSIslamicCivilCalendar, NSJapaneseCalendar, NSRepublicOfChinaCalendar, NSPersianCalendar,
          NSIndianCalendar, NSISO8601Calendar})
    {
        // The comparison is exact and case-sensitive, so "Gregorian" gives null. Each match makes
        // a new object, so calendars are compared by identifier, not by pointer.
        if (std::strcmp(known, identifier) == 0)
            return std::make_shared<Calendar>(known);
    }
    return nullptr;
}

std::shared_ptr<Calendar> Calendar::Current()
{
    return std::make_shared<Calendar>(s_CurrentCalendar);
}

void SetCurrentCalendarIdentifier(const char* identifier)
{
    s_CurrentCalendar = identifier != nullptr ? identifier : NSGregorianCalendar;
}

const char* const kLocalNotificationDefaultSoundName = "UILocalNotificationDefaultSoundName";

std::shared_ptr<UILocalNotification> UILocalNotification::Copy() const
{
    auto copy = std::make_shared<UILocalNotification>(*this);
    // The member-wise copy shares the dictionary pointer, and a later change to the original's
    // user info would show in the copy. The time zone and calendar stay shared, as they have no
    // setters. The cast is unchecked and relies on the dictionary's Copy giving an
    // NSMutableDictionary.
    if (userInfo != nullptr)
        copy->userInfo = std::static_pointer_cast<NSMutableDictionary>(userInfo->Copy());
    return copy;
}

bool LocalNotificationClassAvailable()
{
    return s_ClassAvailable;
}
void SetLocalNotificationClassAvailable(bool available)
{
    s_ClassAvailable = available;
}

std::shared_ptr<UILocalNotification> NewLocalNotification()
{
    return s_ClassAvailable ? std::make_shared<UILocalNotification>() : nullptr;
}

namespace
{
// Seconds from 1970-01-01 to 2001-01-01, the platform's reference date.
constexpr double kReferenceDateUnixSeconds = 978307200.0;
double (*s_CurrentDateSource)() = nullptr;
} // namespace

double CurrentDateSinceReferenceDate()
{
    // A host's clock counts from 1970, so it is shifted like the system's: a source answering
    // 978307260 gives 60.
    if (s_CurrentDateSource != nullptr)
        return s_CurrentDateSource() - kReferenceDateUnixSeconds;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count() - kReferenceDateUnixSeconds;
}

void SetCurrentDateSource(double (*unixSecondsNow)())
{
    s_CurrentDateSource = unixSecondsNow;
}

void ScheduleLocalNotification(const UILocalNotification& notification)
{
    // Storing a copy lets the caller go on changing or reusing its notification without altering
    // the scheduled one.
    s_Scheduled.push_back(notification.Copy());
}
const std::vector<std::shared_ptr<UILocalNotification>>& GetScheduledLocalNotifications()
{
    // This is the live list, not a snapshot: scheduling or cancelling while a caller iterates over
    // it invalidates the iterators.
    return s_Scheduled;
}
void CancelAllLocalNotifications()
{
    s_Scheduled.clear();
}
} // namespace ios
