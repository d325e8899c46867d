#pragma once

// Routes a request of the sky view to its reply. Fixed replies are built
// once from the data; a request whose address carries numbers (the scripts'
// float texts) has them parsed, and a number that does not parse or lies
// out of range gets 400. The data describe one place: a request for a
// position farther than kPlaceToleranceDegrees from it gets 404, as does any
// path no service answers. Single-threaded.

#include "Tools/SkyServices/SkyData.h"

#include <string>

namespace sky_services
{
inline constexpr double kPlaceToleranceDegrees = 1.0;
// The place-name service names the nearest gazetteer place within this
// distance; farther, it answers its one status element of "no result".
inline constexpr double kPlaceNameRadiusKm = 50.0;

// A reply's body is made for its request, or is one the router keeps (the
// fixed replies, sent without a copy of their own).
struct HttpReply
{
    int status = 200;
    const char* contentType = "text/plain; charset=utf-8";
    std::string body;
    const std::string* kept = nullptr;

    const std::string& Body() const { return kept ? *kept : body; }
};

class SkyServiceRouter
{
public:
    explicit SkyServiceRouter(const SkyData& data);

    // The key the address service hands out and the network location
    // service takes.
    const std::string& LookupKey() const { return m_LookupKey; }

    // The reply to a request target (the path with its query) of a method;
    // GET and HEAD are answered (HEAD without its body, which the caller
    // leaves out), other methods get 405.
    HttpReply Respond(const std::string& method, const std::string& target) const;

private:
    HttpReply RespondToGet(const std::string& path, const std::string& query) const;
    HttpReply RespondGeo(const std::string& path, const std::string& query) const;
    HttpReply RespondSky(const std::string& path, const std::string& query) const;
    bool NearPlace(double latitude, double longitude) const;

    const SkyData& m_Data;
    std::string m_LookupKey;
    std::string m_NetworkLocation;
    std::string m_Path;
    std::string m_Labels;
    std::string m_InformationLines;
    std::string m_Gauge;
    std::string m_Stars;
    std::string m_WebInformation;
    std::string m_Weather;
    std::string m_IpLocation;
    std::string m_Png;
    std::string m_Jpeg;
};

// Percent-decoding of an address part ("+" stays itself); false on a broken
// escape.
bool DecodeAddressText(const std::string& text, std::string& decoded);
// A decimal number as the scripts write floats: sign, digits, a point,
// digits, an exponent; nothing else (no hexadecimal, infinities or spaces).
bool ParseAddressNumber(const std::string& text, double& value);
} // namespace sky_services
