#pragma once

// Test helper: the sky services' replies (their builders in
// Tools/SkyServices/SkyServiceReplies.h) as fixtures for the loopback HTTP
// server: made-up paths, labels, stars, gauge tables and weather of a fixed
// shape, and the server responses that carry them.

#include "Testing/Sky/LoopbackHttpServer.h"
#include "Tools/SkyServices/SkyServiceReplies.h"

#include <string>
#include <vector>

namespace sky_replies
{
// Whether a request target is one that the sky scene's components make for
// themselves at start, beside the loading steps and in any order: the
// gauge's table, the settings' two pictures and the weather lookup's
// address, weather and picture.
inline bool IsComponentRequest(const std::string& target)
{
    return target == kGaugeTablePath || target == kTonightImagePath || target == kWeatherPath ||
           target.rfind(kIpLocationPathPrefix, 0) == 0 || target.rfind(kImagePathPrefix, 0) == 0;
}

// The star list of i.5~-i~1,00i lines (the last with a thousands separator).
std::string StarListReply(int stars);

// The gauge table of the records, each dated 2016-11-02 10:00:00, then the
// header "north;east;south;west" (left out when asked).
std::string GaugeTableReply(const std::vector<GaugeRecord>& records, bool withHeader = true);

// The weather of Zurich, clear, with sunrise 06:12 and sunset 17:40, at the
// temperature text (kelvin), its condition code left out when asked.
std::string WeatherReply(const std::string& temperature, bool withConditionCode = true);

// A path of records a step apart from the Unix time on (the elevation rising
// from 0.3 by 0.002 and the azimuth from 2.5 by 0.004 a record; every tenth
// record flagged).
std::string PathDataReply(long long startUnixSeconds, int records, int stepSeconds);
// A label "Sun;<step> min" every tenth step of such a path.
std::string LabelDataReply(long long startUnixSeconds, int records, int stepSeconds);

LoopbackHttpResponse Ok(const std::string& body);
// A reply of the given size sent in pieces, with a pause before each: its
// first piece sets the download's progress for a while.
LoopbackHttpResponse Trickling(size_t size, size_t pieceSize, double pauseSeconds);
LoopbackHttpResponse Failing(int status = 500);
} // namespace sky_replies
