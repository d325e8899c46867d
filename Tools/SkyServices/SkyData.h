#pragma once

// The sky services' data folder as generate_sky_data.py writes it: the
// place and the UTC window, the ephemeris samples of each body, the passes
// of the bodies over the place, the stars above the horizon at the start and
// the gazetteer. Angles are degrees, azimuths clockwise from north, times
// Unix seconds. Read once at start-up; read-only afterwards.

#include <string>
#include <vector>

namespace sky_services
{
struct SkySample
{
    long long unixSeconds;
    double altitude;
    double azimuth;
};

struct SkyPass
{
    std::string body;
    long long rise;
    long long highest;
    long long set;
    double highestAltitude;
    double riseAzimuth;
    double setAzimuth;
    double magnitude;
    std::string constellation;
    bool visible;
};

struct SkyStar
{
    std::string name;
    double altitude;
    double azimuth;
    double magnitude;
};

struct GazetteerPlace
{
    std::string name;
    std::string region;
    std::string country;
    double latitude;
    double longitude;
};

struct SkyData
{
    GazetteerPlace place; // the generator's place, named after its nearest gazetteer entry
    long long start = 0;
    long long end = 0;
    std::string pathBody;
    std::string pathConstellation;
    long long sunset = 0;  // the Sun's last setting before the start
    long long sunrise = 0; // its next rising after the start
    double moonLitPercent = 0.0;
    std::vector<std::string> bodies;             // in the order of the ephemeris file
    std::vector<std::vector<SkySample>> samples; // per body, by time
    std::vector<SkyPass> passes;                 // by rise time
    std::vector<SkyStar> stars;
    std::vector<GazetteerPlace> gazetteer;

    // The samples of a body by name; empty for an unknown one.
    const std::vector<SkySample>& SamplesOf(const std::string& body) const;
};

// Reads the folder; false with a message naming the file and line otherwise.
bool LoadSkyData(const std::string& folder, SkyData& data, std::string& error);

// The gazetteer entry nearest to a position, and its distance in kilometres.
const GazetteerPlace& NearestPlace(const SkyData& data, double latitude, double longitude,
                                   double& kilometres);
} // namespace sky_services
