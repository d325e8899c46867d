// Every request kind the sky view makes, asked of the services' process on
// loopback and read back with the sky view's own rules, written out here:
// texts split at "|" (lines), ";" (fields), "=" (label and gauge sections),
// "~" and ">" (star and entry path values), with "\r" stripped first; JSON
// children and XML elements by name. Positions are compared with the data
// folder's ephemeris file.
#include "Testing/Sky/SkyServicesProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iomanip>
#include <map>
#include <sstream>

namespace
{
using namespace sky_services_test;

// A single test walks a table of requests against one running process; each row pairs a target
// with its content type and a function that takes the body apart. These functions share the small
// parsers below and compare angles and times with DataFolder, which reads the same folder that the
// services answer from, so no expected position is written into the test. The parsers report bad
// text through EXPECT and still return a value, so that one bad field does not hide the ones after
// it. When the table is done, the process is stopped and its log must match the requests line by
// line.
constexpr double kDegrees = 180.0 / 3.14159265358979323846;
const char* const kZurich = "lat=47.3769&lon=8.5417";

std::vector<std::string> Split(const std::string& text, char separator)
{
    // Starting with one empty piece means that empty pieces are kept: "a;b;" gives "a", "b" and
    // "", and an empty text gives one empty piece. The callers rely on that last piece to see that
    // a list ends with its separator.
    std::vector<std::string> pieces(1);
    for (char c : text)
        if (c == separator)
            pieces.emplace_back();
        else
            pieces.back() += c;
    return pieces;
}

std::string Stripped(std::string text)
{
    std::erase(text, '\r');
    return text;
}

double Number(const std::string& text)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The whole text has to be the number: "12x" stops at the x. Empty text is tested separately,
    // since strtod would leave end on the terminator there too.
    EXPECT_TRUE(!text.empty() && *end == '\0') << "not a number: \"" << text << "\"";
    return value;
}

// "YYYY-MM-DD HH:MM:SS" UTC to Unix seconds.
long long UnixOf(const std::string& text)
{
    std::tm utc{};
    std::istringstream in(text);
    in >> std::get_time(&utc, "%Y-%m-%d %H:%M:%S");
    EXPECT_FALSE(in.fail()) << "not a wall-clock text: \"" << text << "\"";
    // timegm reads the fields as UTC whatever time zone the test machine has; mktime would shift
    // them by the local offset.
    return static_cast<long long>(timegm(&utc));
}

// The text value of a JSON child named key (the first one).
std::string JsonChild(const std::string& json, const std::string& key)
{
    // The marker takes in the quote that opens the value, so only text values written without a
    // space after the colon are found; a bare number counts as missing.
    const std::string marker = "\"" + key + "\":\"";
    const size_t at = json.find(marker);
    if (at == std::string::npos)
        return "<missing " + key + ">";
    // The search below starts behind the opening quote, so the next quote found is the one that
    // closes the value.
    const size_t start = at + marker.size();
    return json.substr(start, json.find('"', start) - start);
}

// The values of the XML elements with the tag, in document order.
std::vector<std::string> XmlElements(const std::string& xml, const std::string& tag)
{
    std::vector<std::string> values;
    // With both angle brackets the name must match in full: "<status>" does not match an element
    // whose name merely begins with "status".
    const std::string open = "<" + tag + ">", close = "</" + tag + ">";
    for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1))
    {
        const size_t start = at + open.size();
        values.push_back(xml.substr(start, xml.find(close, start) - start));
    }
    return values;
}

// The data folder as the checks need it, read independently of the services' own loader.
struct Ephemeris
{
    // Body name, then Unix second, then altitude and azimuth in degrees. The map by second lets a
    // check find the sample that belongs to a time in a reply.
    std::map<std::string, std::map<long long, std::pair<double, double>>> bodies;
    std::map<std::string, std::string> place;
};

const Ephemeris& DataFolder()
{
    // Built on the first call and kept until the program ends, so the files are read once and the
    // references that the checks take into it stay valid.
    static const Ephemeris ephemeris = []
    {
        Ephemeris e;
        std::istringstream rows(ReadFile(std::string(ORVEX_SKY_SERVICES_DATA_DIR) + "/ephemeris.tsv"));
        std::string line;
        // The first row holds no sample and is dropped.
        std::getline(rows, line);
        while (std::getline(rows, line))
        {
            const std::vector<std::string> f = Split(line, '\t');
            // Columns are body, second, altitude and azimuth. The outer brackets create a body's
            // map at its first row.
            e.bodies[f[0]][std::atoll(f[1].c_str())] = {std::atof(f[2].c_str()), std::atof(f[3].c_str())};
        }
        std::istringstream place(ReadFile(std::string(ORVEX_SKY_SERVICES_DATA_DIR) + "/place.tsv"));
        while (std::getline(place, line))
        {
            const std::vector<std::string> f = Split(line, '\t');
            // A line without a tab is kept as a key with an empty value.
            e.place[f[0]] = f.size() > 1 ? f[1] : "";
        }
        return e;
    }();
    return ephemeris;
}

// The records of a line list: the pieces before the last separator.
std::vector<std::string> Records(const std::string& reply)
{
    // "a|b|" splits into "a", "b" and "", and dropping the last leaves two records; an empty reply
    // gives none. Without the closing "|" the last real record would be dropped, which the
    // expectation below reports.
    std::vector<std::string> lines = Split(Stripped(reply), '|');
    EXPECT_EQ(lines.back(), "") << "a list ends with its separator";
    lines.pop_back();
    return lines;
}

void CheckPath(const std::string& body)
{
    const Ephemeris& data = DataFolder();
    // at() throws for a name the folder lacks, and that fails the test, where operator[] on a
    // non-const map would add an empty entry.
    const auto& samples = data.bodies.at(data.place.at("path_body"));
    const std::vector<std::string> records = Records(body);
    // Compared first, so that the tests for the first and last record in the loop speak of the two
    // ends of the window.
    ASSERT_EQ(records.size(), samples.size());
    const long long start = std::atoll(data.place.at("start").c_str());
    const long long end = std::atoll(data.place.at("end").c_str());
    EXPECT_EQ(end - start, 24 * 3600);
    for (size_t i = 0; i < records.size(); ++i)
    {
        const std::vector<std::string> f = Split(records[i], ';');
        // Four fields are read here, and more may follow without harm.
        ASSERT_GE(f.size(), 4u) << records[i];
        const long long t = UnixOf(f[3]);
        // Looked up before at(t), so a time outside the samples fails with the record's text and
        // not with an exception.
        ASSERT_TRUE(samples.count(t)) << records[i];
        const auto [altitude, azimuth] = samples.at(t);
        // The reply is in radians and the folder in degrees. The tolerance asks for enough digits:
        // an angle rounded to three decimals may be off by 0.0005 radians, about 0.029 degrees,
        // while four decimals stay within 0.003.
        EXPECT_NEAR(Number(f[0]) * kDegrees, altitude, 0.01) << records[i];
        EXPECT_NEAR(Number(f[1]) * kDegrees, azimuth, 0.01) << records[i];
        // The flag has to follow the folder's altitude: strictly above the horizon is "true", and
        // exactly 0 is "false".
        EXPECT_EQ(f[2], altitude > 0.0 ? "true" : "false") << records[i];
        if (i == 0)
        {
            EXPECT_EQ(t, start);
            EXPECT_GT(altitude, 0.0) << "the path body is up at the start";
        }
        if (i + 1 == records.size())
        {
            EXPECT_EQ(t, end);
        }
    }
}

void CheckLabels(const std::string& body)
{
    const std::vector<std::string> labels = Records(Stripped(body));
    // 145 labels: six an hour for 24 hours, and one more for the closing end.
    ASSERT_EQ(labels.size(), 24u * 6 + 1);
    for (const std::string& label : labels)
    {
        const std::vector<std::string> f = Split(label, '=');
        ASSERT_EQ(f.size(), 2u) << label;
        // Called for the check inside it; the time itself is not needed.
        UnixOf(f[0]);
        // The text after "=" must hold exactly two fields, the first being the name of the path
        // body.
        EXPECT_EQ(Split(f[1], ';').size(), 2u) << label;
        EXPECT_EQ(Split(f[1], ';')[0], DataFolder().place.at("path_body"));
    }
}

void CheckEntries(const std::string& body)
{
    const std::vector<std::string> entries = Records(body);
    ASSERT_GE(entries.size(), 3u);
    // Zero lies before any real start, so the first entry passes; after that, equal starts are
    // allowed but no step back.
    long long previousStart = 0;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const std::vector<std::string> f = Split(entries[i], ';');
        ASSERT_GE(f.size(), 10u) << entries[i];
        // Field 0 is the time of the highest point, fields 8 and 9 are where the pass starts and
        // ends, so the first must lie between the other two.
        const long long key = UnixOf(f[0]), start = UnixOf(f[8]), end = UnixOf(f[9]);
        EXPECT_TRUE(start <= key && key <= end) << entries[i];
        EXPECT_GE(start, previousStart) << "entries by start";
        previousStart = start;
        EXPECT_TRUE(f[1] == "0" || f[1] == "1") << entries[i];
        const double value = Number(f[3]);
        // The value is the top altitude as a percentage of 90 degrees, so 0 would be a pass that
        // never rises and is refused.
        EXPECT_TRUE(value > 0.0 && value <= 100.0) << entries[i];
        Number(f[4]);
        // Both fields are held to a half-open range: 0 is accepted, while 360 has to be written as
        // 0.
        for (int d : {5, 6})
            EXPECT_TRUE(Number(f[d]) >= 0.0 && Number(f[d]) < 360.0) << entries[i];
        const auto& samples = DataFolder().bodies.at(f[2]);
        // Each point closes with "~", so the split leaves an empty last piece, which is checked
        // and then removed before the points are counted.
        std::vector<std::string> points = Split(f[7], '~');
        EXPECT_EQ(points.back(), "");
        points.pop_back();
        ASSERT_GE(points.size(), 2u) << entries[i];
        // The first point is the pass's rise sample, the highest its top.
        const std::vector<std::string> first = Split(points.front(), '>');
        ASSERT_EQ(first.size(), 2u);
        // Path points are altitude and azimuth in radians. The start must be the exact second of a
        // sample, since at() throws for any other time.
        EXPECT_NEAR(Number(first[0]) * kDegrees, samples.at(start).first, 0.01) << entries[i];
        EXPECT_NEAR(Number(first[1]) * kDegrees, samples.at(start).second, 0.01) << entries[i];
        // An altitude of 30 degrees is 33.333 percent; written as 33.3 it is 0.033 off. The
        // tolerance of 0.06 leaves room for rounding to one decimal, at most 0.05.
        EXPECT_NEAR(value, samples.at(key).first / 90.0 * 100.0, 0.06) << entries[i];
        // The first entry is already above the horizon at its start, unlike a pass that begins
        // with its rise.
        if (i == 0)
        {
            EXPECT_EQ(f[2], DataFolder().place.at("path_body")) << "the first entry is the path body's pass";
            EXPECT_GT(samples.at(start).first, 0.0);
        }
    }
}

void CheckStars(const std::string& body)
{
    const std::vector<std::string> lines = Split(body, '\n');
    // The last piece is the empty one after the final line feed, so more than ten pieces means at
    // least ten stars.
    ASSERT_GT(lines.size(), 10u);
    EXPECT_EQ(lines.back(), "");
    for (size_t i = 0; i + 1 < lines.size(); ++i)
    {
        // Lines are split at the line feed first, and a carriage return left at the end of a piece
        // is removed here; otherwise Number would refuse the third value.
        const std::vector<std::string> v = Split(Stripped(lines[i]), '~');
        ASSERT_EQ(v.size(), 3u) << lines[i];
        const double x = Number(v[0]), y = Number(v[1]), z = Number(v[2]);
        // Stars lie on a sphere of radius 4.2 with y pointing up. For example (2.52, 3.36, 0)
        // gives the root of 6.3504 + 11.2896 = 17.64, which is 4.2.
        EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), 4.2, 0.001) << lines[i];
        EXPECT_GT(y, 0.0) << "above the horizon: " << lines[i];
    }
}

void CheckGauge(const std::string& body)
{
    // Exactly one "=" may occur: the table stands before it and a single closing record after it.
    const std::vector<std::string> sections = Split(Stripped(body), '=');
    ASSERT_EQ(sections.size(), 2u);
    const std::vector<std::string> rows = Records(sections[0]);
    ASSERT_EQ(rows.size(), 25u);
    for (const std::string& row : rows)
    {
        const std::vector<std::string> f = Split(row, ';');
        ASSERT_EQ(f.size(), 5u) << row;
        UnixOf(f[0]);
        EXPECT_TRUE(Number(f[1]) >= 0.0 && Number(f[1]) <= 100.0) << row;
        // Only these two codes are accepted; a "1" fails.
        EXPECT_TRUE(f[2] == "0" || f[2] == "2") << row;
        EXPECT_LE(std::fabs(Number(f[3])), 1.0);
        EXPECT_LE(std::fabs(Number(f[4])), 1.0);
    }
    // This section has no closing separator. A trailing ";" would add an empty fifth piece and
    // fail.
    EXPECT_EQ(Split(sections[1], ';').size(), 4u);
}

void CheckPlace(const std::string& body)
{
    EXPECT_EQ(body.substr(0, 1), "<");
    EXPECT_EQ(XmlElements(body, "status").size(), 2u) << "one status alone would mean no result";
    // Comparing with a whole list also demands that the element occurs exactly once; a second
    // locality would fail even if it were Zurich too.
    EXPECT_EQ(XmlElements(body, "locality"), std::vector<std::string>{"Zurich"});
    EXPECT_EQ(XmlElements(body, "state"), std::vector<std::string>{"Zurich"});
    EXPECT_EQ(XmlElements(body, "country"), std::vector<std::string>{"Switzerland"});
}

struct ReplyCase
{
    const char* kind;
    std::string target;
    const char* contentType;
    // std::function lets the table hold the named checks beside lambdas, including one that
    // captures a local of the test.
    std::function<void(const std::string&)> check;
};

TEST(SkyServicesReplies, EveryRequestKindIsAnsweredInItsFormat)
{
    // Captured by reference in the lambda for the fallback place, which is sound because the
    // lambdas run only inside this test.
    const double lucerneDistance = 40.0;
    const std::vector<ReplyCase> cases = {
        {"address key", "/geo/key", "text/plain", [](const std::string& b) { EXPECT_EQ(b, "=sky-zurich"); }},
        {"network location", "/geo/locate?key=sky-zurich&format=json", "application/json",
         [](const std::string& b)
         {
             EXPECT_EQ(JsonChild(b, "placeName"), "Zurich");
             EXPECT_EQ(JsonChild(b, "region"), "Zurich");
             EXPECT_NEAR(Number(JsonChild(b, "latitude")), 47.3769, 1e-4);
             EXPECT_NEAR(Number(JsonChild(b, "longitude")), 8.5417, 1e-4);
         }},
        {"place names", "/geo/place/47.3769/8.5417/names.xml", "application/xml", CheckPlace},
        {"viewed place", "/geo/place/47.38/8.54/names.xml?zoom=6", "application/xml", CheckPlace},
        {"place far from any name", "/geo/place/0/-30.5/names.xml", "application/xml",
         [](const std::string& b)
         {
             // The counterpart of CheckPlace: a single status element and no locality is how a
             // position without a name is answered.
             EXPECT_EQ(XmlElements(b, "status").size(), 1u);
             EXPECT_TRUE(XmlElements(b, "locality").empty());
         }},
        {"fallback place", "/geo/nearby?lat=47.05&lng=8.31&style=full", "application/xml",
         [&](const std::string& b)
         {
             EXPECT_EQ(XmlElements(b, "status").size(), 2u);
             EXPECT_EQ(XmlElements(b, "placeName"), std::vector<std::string>{"Lucerne"});
             EXPECT_EQ(XmlElements(b, "adminName1"), std::vector<std::string>{"Lucerne"});
             EXPECT_LT(Number(XmlElements(b, "distance").at(0)), lucerneDistance);
         }},
        {"star list", "/sky/stars.txt", "text/plain", CheckStars},
        {"path data", "/sky/path.txt", "text/plain", CheckPath},
        {"label data", "/sky/labels.txt", "text/plain", CheckLabels},
        {"entry list", std::string("/sky/events?") + kZurich + "&days=1", "text/plain", CheckEntries},
        {"entry list, fixed source", "/sky/events/fixed?id=2.5", "text/plain", CheckEntries},
        {"web information", std::string("/sky/info?") + kZurich + "&format=json", "application/json",
         [](const std::string& b)
         {
             // The window's start must fall in the night: after the set and before the next rise,
             // the two less than a day apart. A set at 17:00 and a rise at 07:00 the next morning
             // are 50400 seconds apart.
             const long long start = std::atoll(DataFolder().place.at("start").c_str());
             const long long rise = std::atoll(JsonChild(b, "rise").c_str());
             const long long set = std::atoll(JsonChild(b, "set").c_str());
             EXPECT_TRUE(set <= start && start < rise && rise - set < 86400) << b;
             EXPECT_NE(b.find("\"items\":[[\"7\",\"Jupiter in Gemini\","), std::string::npos) << b;
         }},
        {"information lines", "/sky/panel.txt", "text/plain",
         [](const std::string& b)
         {
             const std::vector<std::string> lines = Split(Stripped(b), '|');
             // A title and five more lines are needed; the count is asserted first because the
             // loop below indexes up to 5.
             ASSERT_GE(lines.size(), 6u);
             EXPECT_EQ(lines[0], "Sky over Zurich");
             for (size_t i = 1; i < 6; ++i)
                 EXPECT_FALSE(lines[i].empty());
         }},
        {"gauge table", "/sky/gauge.txt", "text/plain", CheckGauge},
        {"IP location", "/geo/ip/127.0.0.1", "application/json",
         [](const std::string& b)
         {
             EXPECT_EQ(JsonChild(b, "city"), "Zurich");
             EXPECT_EQ(JsonChild(b, "country"), "Switzerland");
         }},
        {"IP location of an address not learnt yet", "/geo/ip/UNASSIGNED_SYSTEM_ADDRESS", "application/json",
         [](const std::string& b) { EXPECT_EQ(JsonChild(b, "city"), "Zurich"); }},
        {"weather", "/sky/weather.json", "application/json",
         [](const std::string& b)
         {
             EXPECT_NEAR(Number(JsonChild(b, "temp")), 281.15, 1e-9);
             EXPECT_EQ(JsonChild(b, "id"), "800");
             EXPECT_EQ(JsonChild(b, "locality"), "Zurich");
             EXPECT_EQ(JsonChild(b, "adminName1"), "Zurich");
         }},
        {"image, PNG", "/sky/images/tonight.png", "image/png",
         [](const std::string& b) { EXPECT_EQ(b.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)); }},
        {"image, JPEG", "/sky/tonight.jpg", "image/jpeg",
         [](const std::string& b)
         {
             // The size is asserted first because the last two bytes are cut out below, and substr
             // would throw on a shorter body. Checking the end marker as well as the start catches
             // an image that was cut off.
             ASSERT_GT(b.size(), 4u);
             EXPECT_EQ(b.substr(0, 3), "\xff\xd8\xff");
             EXPECT_EQ(b.substr(b.size() - 2), "\xff\xd9");
         }},
        {"XML check", "/sky/check.xml", "application/xml",
         [](const std::string& b)
         {
             EXPECT_EQ(b.substr(0, 1), "<");
             EXPECT_EQ(XmlElements(b, "check").size(), 1u);
         }},
        {"point report", "/sky/point?x=1.5&y=-2&z=3.25E-02", "text/plain",
         [](const std::string& b) { EXPECT_EQ(b, "OK\n"); }},
        {"location probe", "/geo/probe", "text/plain", [](const std::string& b) { EXPECT_FALSE(b.empty()); }},
        {"web probe", "/sky/probe", "text/plain", [](const std::string& b) { EXPECT_FALSE(b.empty()); }},
    };
    ServicesProcess services({});
    ASSERT_NE(services.Port(), 0);
    // Filled as the requests are made, from each target and the size of the body that really
    // arrived, so no sizes are written into the table.
    std::string expectedLog;
    for (const ReplyCase& c : cases)
    {
        SCOPED_TRACE(c.kind);
        const HttpExchange reply = Get(services.Port(), c.target);
        ASSERT_EQ(reply.status, 200) << c.target << "\n" << reply.body;
        // The leading line break ties the match to the start of a header line. Nothing is required
        // after the type, so a parameter such as a character set may follow.
        EXPECT_NE(reply.headers.find(std::string("\r\nContent-Type: ") + c.contentType), std::string::npos)
            << reply.headers;
        // Here the line break on both sides matters: without the closing one, a length of 12 would
        // also match 123.
        EXPECT_NE(reply.headers.find("\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\n"),
                  std::string::npos)
            << reply.headers;
        // An ASSERT that fails inside a check returns from that check only, so the remaining rows
        // are still asked and logged.
        c.check(reply.body);
        expectedLog += "GET " + c.target + " 200 " + std::to_string(reply.body.size()) + "\n";
    }
    EXPECT_EQ(services.Stop(SIGTERM), 0);
    // Read once the process has ended, so no line can still be on its way. Equality of the whole
    // text means one line for each request, in order, and nothing besides.
    EXPECT_EQ(services.Log(), expectedLog);
}
} // namespace
