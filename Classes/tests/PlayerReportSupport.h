#pragma once

// The records a scenario's report steps leave in the player's log, read
// back: the camera reports, the text dumps, and the log's problem lines.
#include "Classes/tests/PlayerShotSupport.h"
#include "Runtime/Foundation/Math/Vector3f.h"

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace player_report
{
constexpr const char* kPrefix = "scenario report: ";

// The report lines beginning with `what` (after the common prefix), in order,
// the prefix taken off.
inline std::vector<std::string> Reports(const std::string& out, const std::string& what)
{
    std::vector<std::string> lines;
    std::istringstream in(out);
    const std::string start = kPrefix + what;
    for (std::string line; std::getline(in, line);)
        if (line.rfind(start, 0) == 0)
            lines.push_back(line.substr(std::string(kPrefix).size()));
    return lines;
}

// The camera's position and forward direction at each camera report.
struct CameraReport
{
    Vector3f position;
    Vector3f forward;
};
inline std::vector<CameraReport> ReportedCameras(const std::string& out)
{
    std::vector<CameraReport> cameras;
    for (const std::string& line : Reports(out, "camera "))
    {
        const size_t position = line.find(" position=(");
        CameraReport c;
        if (position != std::string::npos &&
            std::sscanf(line.c_str() + position, " position=(%f,%f,%f) forward=(%f,%f,%f)", &c.position.x,
                        &c.position.y, &c.position.z, &c.forward.x, &c.forward.y, &c.forward.z) == 6)
            cameras.push_back(c);
    }
    return cameras;
}

// A quoted report value ("..." with \\, \" and \n escaped) from `at` on.
inline std::string Unquoted(const std::string& line, size_t at)
{
    std::string text;
    if (at >= line.size() || line[at] != '"')
        return text;
    for (size_t i = at + 1; i < line.size() && line[i] != '"'; ++i)
    {
        if (line[i] == '\\' && i + 1 < line.size())
        {
            ++i;
            text += line[i] == 'n' ? '\n' : line[i] == 'r' ? '\r' : line[i];
        }
        else
            text += line[i];
    }
    return text;
}

// Each text dump: the text of every reported component by its object path.
inline std::vector<std::map<std::string, std::string>> ReportedTexts(const std::string& out)
{
    std::vector<std::map<std::string, std::string>> dumps;
    std::istringstream in(out);
    const std::string count = std::string(kPrefix) + "texts count=";
    const std::string text = std::string(kPrefix) + "text kind=";
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind(count, 0) == 0)
            dumps.emplace_back();
        else if (line.rfind(text, 0) == 0 && !dumps.empty())
        {
            const size_t path = line.find(" path="), quote = line.find(" text=\"");
            if (path != std::string::npos && quote != std::string::npos && path < quote)
                dumps.back()[line.substr(path + 6, quote - path - 6)] = Unquoted(line, quote + 6);
        }
    }
    return dumps;
}

// Lines of the player's log that report an error, an exception or a warning.
inline std::vector<std::string> ProblemLines(const std::string& out)
{
    std::vector<std::string> lines = player_shot::ErrorLines(out);
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.find("arning") != std::string::npos)
            lines.push_back(line);
    return lines;
}
} // namespace player_report
