#pragma once

// The texts of the clock, the settings and the reminders: unit words, day
// words, date formats, colour tags, preference keys, notification texts and
// log lines. Each text
// lives here once, under the one name every script uses for it.

#include "scripts/sky/SkyConstants.h"

#include <string_view>

namespace app_scripts
{
// The clock's repeating invocation.
inline constexpr std::u16string_view kClockTickMethod = u"Tick";

// Units of countdowns, minute counts, the zone offset and the pause log.
inline constexpr std::u16string_view kUnitDay = u" day";
inline constexpr std::u16string_view kUnitDays = u" days";
inline constexpr std::u16string_view kUnitHour = u" hour";
inline constexpr std::u16string_view kUnitHours = u" hours";
inline constexpr std::u16string_view kUnitMinute = u" minute";
inline constexpr std::u16string_view kUnitMinutes = u" minutes";
inline constexpr std::u16string_view kUnitSecond = u" second";
inline constexpr std::u16string_view kUnitSeconds = u" seconds";

// Countdowns: the text of the last second, the colour tags of the text kit's
// rich text around a six-digit colour, and the number format (two characters
// for 1 to 9, of which the second is the digit).
inline constexpr std::u16string_view kCountdownNowText = u"Now!";
inline constexpr std::u16string_view kColourTagStart = u"<color=#";
inline constexpr std::u16string_view kColourTagEnd = u">";
inline constexpr std::u16string_view kCountdownNumberFormat = u"00";
inline constexpr std::u16string_view kCountdownNumberEnd = u"</color>";
inline constexpr std::u16string_view kPaletteIndexTagName = u"PaletteIndexTag";

// Day words and date formats.
inline constexpr std::u16string_view kDayWordLater = u"Tonight";
inline constexpr std::u16string_view kDayWordToday = u"Today";
inline constexpr std::u16string_view kDayWordTomorrow = u"Tomorrow";
inline constexpr std::u16string_view kDateFormat = u"ddd MMM d";
inline constexpr std::u16string_view kUnixTextFormat2 = u"yyyy";
inline constexpr std::u16string_view kUnixTextFormat3 = u"HH:mm:ss";

// Clock texts.
inline constexpr std::u16string_view kHourFormat12 = u"hh";
inline constexpr std::u16string_view kHourFormat24 = u"HH";
inline constexpr std::u16string_view kHourPadChar = u"0";
inline constexpr std::u16string_view kClockSeparator = u":";
inline constexpr std::u16string_view kMinuteFormat = u"mm";
inline constexpr std::u16string_view kMeridiemFormat = u"tt";
inline constexpr std::u16string_view kMeridiemPrefix = u" (";
inline constexpr std::u16string_view kMeridiemSuffix = u")";

// Time-until and minutes-until texts.
inline constexpr std::u16string_view kTimeUntilFormatMS = u"{0} min {1} s";
inline constexpr std::u16string_view kTimeUntilFormatHMS = u"{0} h {1} min {2} s";
inline constexpr std::u16string_view kMinutesNowText = u"now";
inline constexpr std::u16string_view kMinutesAheadPrefix = u"in ";
inline constexpr std::u16string_view kTimeComparisonJoiner = u" against ";
inline constexpr std::u16string_view kTimeComparisonResult = u"compared";

// Preference keys of the settings record and the reminder-key list.
inline constexpr std::u16string_view kSettingsPrefKey = u"SkySettings";
inline constexpr std::u16string_view kReminderKeysPrefKey = u"SkyReminderKeys";

// Reminder notifications.
inline constexpr std::u16string_view kReminderActionText = u"View";
inline constexpr std::u16string_view kReminderSoundName = u"reminder.caf";

// Log lines.
inline constexpr std::u16string_view kPauseLogPrefix = u"Resumed after a pause of ";
inline constexpr std::u16string_view kMarkerFollowerLog = u"Marker follower started";
inline constexpr std::u16string_view kLogFirstLaunch = u"First launch";
inline constexpr std::u16string_view kLogNoSettings = u"No saved settings";
inline constexpr std::u16string_view kLogDefaultsSaved = u"Default settings saved";
inline constexpr std::u16string_view kLogFieldsMissingA = u" settings fields missing: the record has ";
inline constexpr std::u16string_view kLogFieldsMissingB = u" fields";
} // namespace app_scripts
