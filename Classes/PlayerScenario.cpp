/*
 * Parses a scenario text into launch settings and a list of timed steps, stopping at the first
 * fault. ReadLines drops blank and "#" lines, then ParsePlayerScenario sends lines starting with
 * "frame" or "at" to ParseStep and the others to ParseSetting. A LineReader per line moves forward
 * through its words as the parse functions ask for them; its Fail writes the message and returns
 * false, so checks chain with && and the fault travels up unchanged. Step order and finger state
 * depend on earlier lines and are checked in ParsePlayerScenario. Touch positions are checked
 * separately, once the screen's pixel size is known.
 */
#include "Classes/PlayerScenario.h"

#include "Platform/iOS/UIKit/LocalNotification.h"
#include "Platform/iOS/UIKit/Touch.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace
{
// A tick is 100 nanoseconds.
constexpr int64_t kTicksPerSecond = 10000000;
// Class-library ticks of 1970-01-01 00:00:00.
constexpr int64_t kUnixEpochTicks = 621355968000000000;
// The platform's location error codes by name.
const std::pair<const char*, int> kLocationErrors[] = {{"unknown", 0}, {"denied", 1}, {"network", 2}};
// The cultures the class library has.
const char* const kCultures[] = {"en-US"};

struct Line
{
    // Counted from 1 over the whole file, skipped lines included, so that messages name the line
    // an editor shows.
    int number = 0;
    // Blank-separated words, and what follows the first word or two as written.
    std::vector<std::string> words;
    // The line without its carriage return. RestFrom finds the words in it again to recover the
    // blanks between them.
    std::string text;
};

// One line's reader: where the fault is, and the words still to read.
class LineReader
{
public:
    // `first` is the index of the first word to read; 1 steps over the key. The file name, line
    // and error string are held by reference and must outlive the reader.
    LineReader(const std::string& file, const Line& line, size_t first, std::string& error)
        : m_File(file), m_Line(line), m_Next(first), m_Error(error)
    {
    }
    void SetKey(const std::string& key) { m_Key = key; }
    const std::string& Key() const { return m_Key; }

    bool Fail(const std::string& reason)
    {
        m_Error = m_File + ":" + std::to_string(m_Line.number) + ": " + m_Key + ": " + reason;
        return false;
    }
    bool HasMore() const { return m_Next < m_Line.words.size(); }
    size_t Position() const { return m_Next; }
    // Hands out the next word and moves past it. `what` completes the message "needs ..." when the
    // line has run out, and `word` is then left as it was.
    bool Word(const char* what, std::string& word)
    {
        if (!HasMore())
            return Fail(std::string("needs ") + what);
        word = m_Line.words[m_Next++];
        return true;
    }
    // Both bounds are allowed values. `value` may be overwritten even when the call fails, so
    // callers must go by the result.
    bool Number(const char* what, double low, double high, double& value)
    {
        std::string word;
        if (!Word(what, word))
            return false;
        char* end = nullptr;
        errno = 0;
        value = std::strtod(word.c_str(), &end);
        // The word must be used up to its end, which refuses "12px"; errno catches "1e999". strtod
        // also accepts "inf" and "nan", and a NaN would slip through both range comparisons below,
        // hence isfinite.
        if (word.empty() || *end != '\0' || errno != 0 || !std::isfinite(value))
            return Fail(std::string(what) + " must be a number, not '" + word + "'");
        if (value < low || value > high)
            return Fail(std::string(what) + " must be from " + Text(low) + " to " + Text(high) + ", not '" +
                        word + "'");
        return true;
    }
    bool Integer(const char* what, int64_t low, int64_t high, int64_t& value)
    {
        std::string word;
        if (!Word(what, word))
            return false;
        char* end = nullptr;
        errno = 0;
        const long long parsed = std::strtoll(word.c_str(), &end, 10);
        // strtoll stops at the first character it can't use, so "1.5" fails on the point. A number
        // too long for 64 bits comes back clamped with errno set. `value` is written on success
        // alone.
        if (word.empty() || *end != '\0' || errno != 0 || parsed < low || parsed > high)
            return Fail(std::string(what) + " must be a whole number from " + std::to_string(low) + " to " +
                        std::to_string(high) + ", not '" + word + "'");
        value = parsed;
        return true;
    }
    // One of `names`; its index.
    bool Choice(const char* what, const std::vector<const char*>& names, int& index)
    {
        std::string word;
        if (!Word(what, word))
            return false;
        std::string list;
        for (size_t i = 0; i < names.size(); ++i)
        {
            if (word == names[i])
            {
                index = static_cast<int>(i);
                return true;
            }
            // Builds the list for the message while searching: three names come out as "wifi,
            // cellular or none", two as "on or off".
            list += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + std::string(names[i]);
        }
        return Fail(std::string(what) + " must be " + list + ", not '" + word + "'");
    }
    // The rest of the line as written (blanks inside kept).
    bool Rest(const char* what, std::string& text)
    {
        if (!HasMore())
            return Fail(std::string("needs ") + what);
        text = RestFrom(m_Next);
        // Marks the words as used up, so End would succeed after this.
        m_Next = m_Line.words.size();
        return true;
    }
    // Parsers finish with this so that a surplus word is reported and not silently dropped.
    bool End()
    {
        if (HasMore())
            return Fail("unexpected '" + m_Line.words[m_Next] + "'");
        return true;
    }

private:
    static std::string Text(double value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }
    // The line's text from word `index` on.
    std::string RestFrom(size_t index) const
    {
        size_t at = 0;
        for (size_t i = 0; i < index; ++i)
        {
            // Each search starts behind the word before it, so repeated words find their own
            // places: in "preference a a b", index 2 skips "preference" and the first "a" and
            // yields "a b".
            at = m_Line.text.find(m_Line.words[i], at) + m_Line.words[i].size();
        }
        // Blanks around the text are trimmed; those inside it stay.
        at = m_Line.text.find_first_not_of(" \t", at);
        const size_t end = m_Line.text.find_last_not_of(" \t\r");
        return at == std::string::npos ? std::string() : m_Line.text.substr(at, end + 1 - at);
    }

    const std::string& m_File;
    const Line& m_Line;
    size_t m_Next;
    std::string m_Key;
    std::string& m_Error;
};

// The days of a month of the proleptic Gregorian calendar.
int DaysInMonth(int year, int month)
{
    // Indexed by month - 1, so the month must already be known to lie in 1 to 12; ParseStartTime
    // checks the ranges first.
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 is a leap year by the 400 rule, 1900 is not, 2024 is by the 4 rule.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

bool ParseStartTime(LineReader& reader, int64_t& ticks)
{
    std::string word;
    if (!reader.Word("a UTC time (YYYY-MM-DDThh:mm:ssZ)", word))
        return false;
    // A '0' stands for a place whose digit is checked later; the other characters must match
    // exactly. The length is compared first, which keeps the loop inside both strings.
    static const char kLayout[] = "0000-00-00T00:00:00Z";
    bool laidOut = word.size() == std::strlen(kLayout);
    for (size_t i = 0; laidOut && i < word.size(); ++i)
        laidOut = kLayout[i] == '0' || word[i] == kLayout[i];
    if (!laidOut)
        return reader.Fail("a UTC time must read YYYY-MM-DDThh:mm:ssZ, not '" + word + "'");
    // Each field at its place, all digits and in its range.
    struct Field
    {
        const char* name;
        size_t at, size;
        int low, high;
    };
    // Name, offset, length and allowed range of each field. The order matters, because values[] is
    // read by index further down.
    static const Field kFields[] = {{"the year", 0, 4, 1, 9999},  {"the month", 5, 2, 1, 12},
                                    {"the day", 8, 2, 1, 31},     {"the hour", 11, 2, 0, 23},
                                    {"the minute", 14, 2, 0, 59}, {"the second", 17, 2, 0, 59}};
    int values[std::size(kFields)] = {};
    for (size_t f = 0; f < std::size(kFields); ++f)
    {
        const Field& field = kFields[f];
        const std::string text = word.substr(field.at, field.size);
        bool digits = true;
        for (char c : text)
            digits = digits && c >= '0' && c <= '9';
        // -1 marks a field with something other than digits. Four digits at most reach atoi, so it
        // can't overflow.
        values[f] = digits ? std::atoi(text.c_str()) : -1;
        if (!digits || values[f] < field.low || values[f] > field.high)
        {
            char range[32];
            // The bounds are padded to the field's width: "from 01 to 12" for the month, "from
            // 0001 to 9999" for the year.
            std::snprintf(range, sizeof range, "from %0*d to %0*d", static_cast<int>(field.size), field.low,
                          static_cast<int>(field.size), field.high);
            return reader.Fail(std::string(field.name) + " must be " + range + ", not '" + text + "' in '" +
                               word + "'");
        }
    }
    const int year = values[0], month = values[1], day = values[2];
    // "2023-02-29" passes the 1 to 31 range and is stopped here; timegm would quietly turn it into
    // 1 March.
    if (day > DaysInMonth(year, month))
        return reader.Fail("no such day: '" + word + "'");
    std::tm parts{};
    // std::tm counts years from 1900 and months from 0.
    parts.tm_year = year - 1900, parts.tm_mon = month - 1, parts.tm_mday = day;
    parts.tm_hour = values[3], parts.tm_min = values[4], parts.tm_sec = values[5];
    // timegm takes the fields as UTC; mktime would apply the machine's own time zone.
    const time_t seconds = timegm(&parts);
    // Seconds before 1970 are negative and lower the count. 1970-01-01T00:00:01Z gives
    // 621355968010000000.
    ticks = kUnixEpochTicks + static_cast<int64_t>(seconds) * kTicksPerSecond;
    return true;
}

bool ParseScreen(LineReader& reader, PlayerScenario& scenario)
{
    std::string size;
    if (!reader.Word("<width>x<height> in pixels", size))
        return false;
    char extra = 0;
    // The trailing %c catches leftovers: "1920x1080p" converts three items instead of two and
    // fails. The test of the first character refuses a sign, which %d would accept.
    if (std::sscanf(size.c_str(), "%dx%d%c", &scenario.screenWidth, &scenario.screenHeight, &extra) != 2 ||
        scenario.screenWidth < 1 || scenario.screenHeight < 1 || scenario.screenWidth > 16384 ||
        scenario.screenHeight > 16384 || size[0] < '0' || size[0] > '9')
        return reader.Fail("the size must be <width>x<height> from 1 to 16384 pixels, not '" + size + "'");
    // The scale and DPI are required, as in "screen 1170x2532 3 460".
    return reader.Number("the scale", 1.0, 4.0, scenario.screenScale) &&
           reader.Number("the DPI", 1.0, 2000.0, scenario.screenDpi);
}

// A launch setting of two words, the first turning it on; `given` records
// that the scenario set it.
bool ParseSwitch(LineReader& reader, const char* what, const std::vector<const char*>& words, bool& given,
                 bool& on)
{
    given = true;
    int index = 0;
    if (!reader.Choice(what, words, index))
        return false;
    on = index == 0;
    return reader.End();
}

bool ParseReachability(LineReader& reader, ios::Reachability& reachability)
{
    int index = 0;
    if (!reader.Choice("the network", {"wifi", "cellular", "none"}, index))
        return false;
    // The index follows the word list above; a change in that order has to be made here too.
    reachability = index == 0   ? ios::Reachability::kWiFi
                   : index == 1 ? ios::Reachability::kCellular
                                : ios::Reachability::kNone;
    return true;
}

bool ParseSensors(LineReader& reader, PlayerScenario& scenario)
{
    // The line gives the full set, so sensors it doesn't name are off whatever their defaults.
    // "none" adds nothing, and "compass gyroscope" leaves the accelerometer off.
    scenario.compass = scenario.gyroscope = scenario.accelerometer = false;
    std::string word;
    if (!reader.Word("the sensors the device has (compass, gyroscope, accelerometer or none)", word))
        return false;
    for (;;)
    {
        if (word == "compass")
            scenario.compass = true;
        else if (word == "gyroscope")
            scenario.gyroscope = true;
        else if (word == "accelerometer")
            scenario.accelerometer = true;
        else if (word != "none")
            return reader.Fail("a sensor must be compass, gyroscope, accelerometer or none, not '" + word +
                               "'");
        if (!reader.HasMore())
            return true;
        // Can't fail, since HasMore was just true; that is why the description is empty and the
        // result unused.
        reader.Word("", word);
    }
}

// A launch setting; `seen` holds the settings read before.
bool ParseSetting(LineReader& reader, const std::string& key, std::set<std::string>& seen,
                  PlayerScenario& scenario, bool& known)
{
    // An unknown key is not reported here: `known` turns false, the result stays true, and the
    // caller writes the message.
    known = true;
    // Preferences may repeat because each names its own key. For other settings, insert reports
    // false the second time.
    if (key != "preference" && !seen.insert(key).second)
        return reader.Fail("set twice");
    if (key == "start")
    {
        scenario.hasStartTime = true;
        return ParseStartTime(reader, scenario.startTicks) && reader.End();
    }
    if (key == "zone")
    {
        if (!reader.Word("an IANA zone name", scenario.zone))
            return false;
        // Looked up while parsing, so a misspelled zone fails with its line number instead of
        // later at launch.
        if (ios::TimeZone::WithName(scenario.zone.c_str()) == nullptr)
            return reader.Fail("no time zone '" + scenario.zone + "' in the zone database");
        return reader.End();
    }
    if (key == "culture")
    {
        // The class library's culture is fixed: the setting only states it.
        std::string culture;
        if (!reader.Word("a culture name", culture))
            return false;
        for (const char* known : kCultures)
            if (culture == known)
                return reader.End();
        return reader.Fail("the class library has no culture '" + culture + "' (it has en-US)");
    }
    if (key == "device")
        return reader.Word("a device model", scenario.deviceModel) && reader.End();
    if (key == "screen")
        return ParseScreen(reader, scenario) && reader.End();
    if (key == "network")
    {
        // Records that the file chose a network, which the value alone couldn't show.
        scenario.hasReachability = true;
        return ParseReachability(reader, scenario.reachability) && reader.End();
    }
    if (key == "location-services")
        return ParseSwitch(reader, "the location services", {"on", "off"}, scenario.hasLocationServices,
                           scenario.locationServicesOn);
    if (key == "authorization")
        return ParseSwitch(reader, "the authorization", {"request", "none"}, scenario.hasAuthorization,
                           scenario.asksWhenInUseAuthorization);
    if (key == "sensors")
    {
        scenario.hasSensors = true;
        // No End call is needed: ParseSensors reads on until the words run out.
        return ParseSensors(reader, scenario);
    }
    if (key == "preference")
    {
        std::string name, text;
        if (!reader.Word("a key", name) || !reader.Rest("a text", text))
            return false;
        // Kept in file order, repeated names included. Rest has taken the whole line, so nothing
        // is left for End to check.
        scenario.preferences.emplace_back(name, text);
        return true;
    }
    known = false;
    return true;
}

bool ParseTouch(LineReader& reader, PlayerScenarioStep& step)
{
    int64_t finger = 0;
    // The || chain stops at the first fault and fixes the word order, as in "touch 0 began 100
    // 200".
    if (!reader.Integer("the finger", 0, 9, finger) ||
        !reader.Choice("the phase", {"began", "moved", "stationary", "ended", "cancelled"}, step.phase) ||
        !reader.Number("x", 0.0, 16384.0, step.values[0]) ||
        !reader.Number("y", 0.0, 16384.0, step.values[1]))
        return false;
    step.finger = static_cast<int>(finger);
    // Choice's index is stored directly as the phase number, so the names must stand in the
    // platform's order. The assertion holds the last name, index 4, to its constant.
    static_assert(ios::UITouchPhaseCancelled == 4, "phases in the order of their names");
    // The tap count is optional; without it the step keeps its default.
    if (reader.HasMore())
    {
        int64_t taps = 0;
        if (!reader.Integer("the tap count", 1, 100, taps))
            return false;
        step.tapCount = static_cast<int>(taps);
    }
    return reader.End();
}

// Reads three components into values[0] to values[2], each from -limit to limit.
bool ParseVector(LineReader& reader, double limit, PlayerScenarioStep& step)
{
    return reader.Number("x", -limit, limit, step.values[0]) &&
           reader.Number("y", -limit, limit, step.values[1]) &&
           reader.Number("z", -limit, limit, step.values[2]) && reader.End();
}

bool ParseReport(LineReader& reader, PlayerScenarioStep& step)
{
    int index = 0;
    if (!reader.Choice(
            "what to report",
            {"camera", "texts", "input", "clock", "preference", "notifications", "transform", "layout"},
            index))
        return false;
    // The cast needs the names above to stand in the order of the enumerators; a new report must
    // be added at the same place in both.
    step.report = static_cast<ScenarioReport>(index);
    // Other reports than a preference or a transform take no argument and go on to End, which
    // refuses one.
    if (step.report == ScenarioReport::kPreference && !reader.Word("a preference key", step.text))
        return false;
    // An object's path: its names from the root joined by "/", blanks kept.
    if (step.report == ScenarioReport::kTransform)
        return reader.Rest("an object path", step.text);
    return reader.End();
}

// "menu.png" passes; "a/b.png", ".menu.png" and a bare ".png" fail. The length is tested before
// the comparison, whose start at size - 4 would wrap round for a shorter name.
bool ParseScreenshotName(LineReader& reader, std::string& name)
{
    if (!reader.Word("a file name", name))
        return false;
    // The name lands in the documents folder and nowhere else.
    if (name.find('/') != std::string::npos || name[0] == '.' || name.size() < 5 ||
        name.compare(name.size() - 4, 4, ".png") != 0)
        return reader.Fail("the name must be a plain file name ending in .png, not '" + name + "'");
    return reader.End();
}

// What happens in a step, after its "frame N" or "at S".
bool ParseAction(LineReader& reader, const std::string& key, PlayerScenarioStep& step, bool& known)
{
    known = true;
    // Actions without arguments, so a match goes straight to End.
    const std::pair<const char*, ScenarioAction> kPlain[] = {
        {"resign-active", ScenarioAction::kResignActive},
        {"enter-background", ScenarioAction::kEnterBackground},
        {"enter-foreground", ScenarioAction::kEnterForeground},
        {"become-active", ScenarioAction::kBecomeActive},
        {"keyboard-return", ScenarioAction::kKeyboardReturn},
        {"quit", ScenarioAction::kQuit},
    };
    for (const auto& [name, action] : kPlain)
        if (key == name)
        {
            step.action = action;
            return reader.End();
        }
    // The comma sets the action first and then returns the parser's result; the branches below use
    // the same form.
    if (key == "touch")
        return step.action = ScenarioAction::kTouch, ParseTouch(reader, step);
    if (key == "compass")
    {
        step.action = ScenarioAction::kCompass;
        return reader.Number("the magnetic heading", 0.0, 360.0, step.values[0]) &&
               reader.Number("the true heading", 0.0, 360.0, step.values[1]) && reader.End();
    }
    if (key == "gyroscope")
        return step.action = ScenarioAction::kGyroscope, ParseVector(reader, 100.0, step);
    if (key == "acceleration")
        return step.action = ScenarioAction::kAcceleration, ParseVector(reader, 100.0, step);
    if (key == "location")
    {
        // values[] holds latitude, longitude, altitude, horizontal and vertical accuracy in this
        // order; code that carries out the step must index it the same way.
        step.action = ScenarioAction::kLocation;
        return reader.Number("the latitude", -90.0, 90.0, step.values[0]) &&
               reader.Number("the longitude", -180.0, 180.0, step.values[1]) &&
               reader.Number("the altitude", -20000.0, 100000.0, step.values[2]) &&
               reader.Number("the horizontal accuracy", 0.0, 1e7, step.values[3]) &&
               reader.Number("the vertical accuracy", 0.0, 1e7, step.values[4]) && reader.End();
    }
    if (key == "location-error")
    {
        step.action = ScenarioAction::kLocationError;
        int index = 0;
        // The rows are listed by hand, so a new row in kLocationErrors has to be added here before
        // a scenario can name it. The index then picks the code from the same row.
        if (!reader.Choice("the error",
                           {kLocationErrors[0].first, kLocationErrors[1].first, kLocationErrors[2].first},
                           index))
            return false;
        step.errorCode = kLocationErrors[index].second;
        return reader.End();
    }
    if (key == "network")
        return step.action = ScenarioAction::kReachability,
               ParseReachability(reader, step.reachability) && reader.End();
    if (key == "keyboard")
        return step.action = ScenarioAction::kKeyboardText, reader.Rest("a text", step.text);
    if (key == "screenshot")
        return step.action = ScenarioAction::kScreenshot, ParseScreenshotName(reader, step.text);
    if (key == "report")
        return step.action = ScenarioAction::kReport, ParseReport(reader, step);
    // As in ParseSetting, true with `known` false leaves the message to the caller.
    known = false;
    return true;
}

// A fault of a touch against the fingers down before it; empty when none.
std::string TouchFault(const PlayerScenarioStep& step, std::map<int, bool>& down)
{
    // The map adds a finger as "up" on first mention. Being a reference, isDown updates the map
    // for the touches that follow.
    bool& isDown = down[step.finger];
    const std::string finger = "finger " + std::to_string(step.finger);
    if (step.phase == ios::UITouchPhaseBegan)
    {
        if (isDown)
            return finger + " is down already";
        isDown = true;
        return {};
    }
    // Moved, stationary, ended and cancelled need a finger that is down. After began and ended, a
    // moved for the same finger fails until it begins again.
    if (!isDown)
        return finger + " is not down";
    if (step.phase == ios::UITouchPhaseEnded || step.phase == ios::UITouchPhaseCancelled)
        isDown = false;
    return {};
}

bool ParseStep(LineReader& reader, const std::string& when, PlayerScenarioStep& step, bool& known)
{
    step.atFrame = when == "frame";
    // Faults in the number are reported under "frame" or "at", later ones under the action's name,
    // set once that word is read.
    reader.SetKey(when);
    if (step.atFrame)
    {
        if (!reader.Integer("a frame number", 0, 1000000000, step.frame))
            return false;
    }
    else if (!reader.Number("seconds since launch", 0.0, 1e9, step.seconds))
        return false;
    std::string key;
    if (!reader.Word("what happens", key))
        return false;
    reader.SetKey(key);
    return ParseAction(reader, key, step, known);
}

bool ReadLines(const std::string& path, std::vector<Line>& lines, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        // A failed open need not leave errno set; "no such file" stands in when it is 0.
        error = path + ": cannot read the scenario: " + std::strerror(errno != 0 ? errno : ENOENT);
        return false;
    }
    std::string text;
    for (int number = 1; std::getline(file, text); ++number)
    {
        Line line;
        line.number = number;
        // The file is opened as binary and getline removes just the newline, so files with CRLF
        // endings still carry the carriage return here.
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        std::istringstream words(text);
        for (std::string word; words >> word;)
            line.words.push_back(word);
        // The '#' counts only at the start of a line's first word; further along it is ordinary
        // text, so a preference may contain one. The empty test comes first because words[0] must
        // exist.
        if (line.words.empty() || line.words[0][0] == '#')
            continue;
        line.text = text;
        lines.push_back(std::move(line));
    }
    // Reaching the end of the file sets eof and fail but not bad, so this tells a read error from
    // a normal finish.
    if (file.bad())
    {
        error = path + ": cannot read the scenario";
        return false;
    }
    return true;
}
} // namespace

bool ParsePlayerScenario(const std::string& path, PlayerScenario& scenario, std::string& error)
{
    // Starts from the defaults, so nothing of an earlier parse remains. After a failure the
    // scenario holds what was read up to the faulty line.
    scenario = PlayerScenario();
    scenario.file = path;
    std::vector<Line> lines;
    if (!ReadLines(path, lines, error))
        return false;
    std::set<std::string> seen;
    std::map<int, bool> fingersDown;
    // The last step of each kind (frames, times), for the order.
    int lastAtFrame = -1, lastAtTime = -1;
    for (const Line& line : lines)
    {
        const std::string& key = line.words[0];
        bool known = false;
        if (key == "frame" || key == "at")
        {
            LineReader reader(path, line, 1, error);
            PlayerScenarioStep step;
            step.line = line.number;
            if (!ParseStep(reader, key, step, known))
                return false;
            // ParseStep has succeeded by now, so words 1 and 2, the time and the action, exist.
            if (!known)
                return reader.SetKey(line.words[2]), reader.Fail("unknown step");
            // Frame steps and timed steps are ordered separately: "frame 10", "at 2.5", "frame 12"
            // is fine, but a following "frame 11" is refused against frame 12. Equal values are
            // allowed and stay in file order.
            int& last = step.atFrame ? lastAtFrame : lastAtTime;
            // The last steps are remembered by index because push_back may move the vector's
            // elements; this pointer is used only before the push.
            const PlayerScenarioStep* before = last >= 0 ? &scenario.steps[last] : nullptr;
            if (before != nullptr &&
                (step.atFrame ? step.frame < before->frame : step.seconds < before->seconds))
                return reader.Fail("out of order: after the step of line " + std::to_string(before->line));
            // Fingers are followed in file order across both kinds of step. One still down at the
            // end of the file is no fault.
            if (step.action == ScenarioAction::kTouch)
                if (const std::string fault = TouchFault(step, fingersDown); !fault.empty())
                    return reader.Fail(fault);
            scenario.steps.push_back(std::move(step));
            last = static_cast<int>(scenario.steps.size()) - 1;
            continue;
        }
        LineReader reader(path, line, 1, error);
        reader.SetKey(key);
        if (!ParseSetting(reader, key, seen, scenario, known))
            return false;
        if (!known)
            return reader.Fail("unknown key");
    }
    return true;
}

// Parsing bounds touch positions by a fixed 16384; this narrows them to the actual screen. It
// stops at the first touch outside.
bool CheckScenarioTouchesOnScreen(const PlayerScenario& scenario, int widthPixels, int heightPixels,
                                  std::string& error)
{
    for (const PlayerScenarioStep& step : scenario.steps)
    {
        if (step.action != ScenarioAction::kTouch)
            continue;
        // The limits are exclusive: on a screen 1170 pixels wide, x = 1169.5 passes and 1170
        // fails. Negative positions need no test, since ParseTouch starts its range at 0.
        if (step.values[0] < widthPixels && step.values[1] < heightPixels)
            continue;
        char position[64];
        std::snprintf(position, sizeof position, "(%g, %g)", step.values[0], step.values[1]);
        error = scenario.file + ":" + std::to_string(step.line) + ": touch: " + position +
                " is outside the screen of " + std::to_string(widthPixels) + "x" +
                std::to_string(heightPixels) + " pixels";
        return false;
    }
    return true;
}
