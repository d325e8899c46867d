#pragma once

// The sky camera as the player's reports give it (its place, its forward
// direction, its field of view, and the turns of the rig's pivots above its
// look pivot, which leave it the up direction of a level view within their
// frame), and where it shows a point of the scene.
#include "Classes/tests/PlayerReportSupport.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace sky_camera
{
constexpr double kDegrees = 3.14159265358979323846 / 180.0;

struct Vec
{
    double x = 0, y = 0, z = 0;
};
inline Vec operator-(Vec a, Vec b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec operator*(double s, Vec a)
{
    return {s * a.x, s * a.y, s * a.z};
}
inline double Dot(Vec a, Vec b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec Cross(Vec a, Vec b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec Normal(Vec a)
{
    return (1.0 / std::sqrt(Dot(a, a))) * a;
}

// The engine's turns about one axis by degrees (a left-handed frame: a
// quarter turn about y takes +z to +x, about x takes +z to -y, about z takes
// +x to +y), and its Euler angles (z, then x, then y).
inline Vec TurnX(Vec v, double degrees)
{
    const double c = std::cos(degrees * kDegrees), s = std::sin(degrees * kDegrees);
    return {v.x, v.y * c - v.z * s, v.y * s + v.z * c};
}
inline Vec TurnY(Vec v, double degrees)
{
    const double c = std::cos(degrees * kDegrees), s = std::sin(degrees * kDegrees);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}
inline Vec TurnZ(Vec v, double degrees)
{
    const double c = std::cos(degrees * kDegrees), s = std::sin(degrees * kDegrees);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

// The camera as a report gives it, with the frame its pivots above the look
// pivot turn it by: the yaw's (about y) and the tilt's (about x) local
// Euler angles, and the spin's (about z).
struct Camera
{
    Vec position, forward;
    double fov = 0;
    double yaw = 0, tilt = 0, spin = 0;
};

// Turned by the pivots above the look pivot, and back.
inline Vec Frame(const Camera& c, Vec v)
{
    return TurnY(TurnX(TurnZ(v, c.spin), c.tilt), c.yaw);
}
inline Vec Unframe(const Camera& c, Vec v)
{
    return TurnZ(TurnX(TurnY(v, -c.yaw), -c.tilt), -c.spin);
}

// The camera's up: the look pivot's aim and the frame's pitch leave it no
// roll of its own, so within the pivots' frame it is the up of a level view.
inline Vec CameraUp(const Camera& c)
{
    const Vec forward = Unframe(c, c.forward);
    const Vec right = Normal(Cross({0, 1, 0}, forward));
    return Frame(c, Cross(forward, right));
}

struct Pixel
{
    double x = 0, y = 0;
};

// Where a point of the scene stands on the screen (pixels from the top left),
// or nothing behind the camera.
inline std::optional<Pixel> Project(const Camera& c, Vec point, int width, int height)
{
    const Vec up = CameraUp(c);
    const Vec right = Cross(up, c.forward);
    const Vec d = point - c.position;
    const double depth = Dot(d, c.forward);
    if (depth <= 0.0)
        return std::nullopt;
    const double scale = (height * 0.5) / std::tan(c.fov * 0.5 * kDegrees);
    return Pixel{width * 0.5 + Dot(d, right) / depth * scale, height * 0.5 - Dot(d, up) / depth * scale};
}

// The n-th report of an object's local Euler angles.
inline bool LocalEuler(const std::string& out, const std::string& path, size_t n, Vec& euler)
{
    const std::vector<std::string> lines = player_report::Reports(out, "transform path=" + path + " ");
    if (n >= lines.size())
        return false;
    const size_t at = lines[n].find(" localEuler=(");
    return at != std::string::npos &&
           std::sscanf(lines[n].c_str() + at, " localEuler=(%lf,%lf,%lf)", &euler.x, &euler.y, &euler.z) == 3;
}

inline bool ReportedCamera(const std::string& out, size_t n, Camera& c)
{
    const std::vector<std::string> lines = player_report::Reports(out, "camera ");
    Vec yaw, tilt, spin;
    if (n >= lines.size() || !LocalEuler(out, "Camera Rig/Yaw", n, yaw) ||
        !LocalEuler(out, "Camera Rig/Yaw/Tilt", n, tilt) ||
        !LocalEuler(out, "Camera Rig/Yaw/Tilt/Spin", n, spin))
        return false;
    const size_t at = lines[n].find(" position=(");
    if (at == std::string::npos ||
        std::sscanf(lines[n].c_str() + at, " position=(%lf,%lf,%lf) forward=(%lf,%lf,%lf) fov=%lf",
                    &c.position.x, &c.position.y, &c.position.z, &c.forward.x, &c.forward.y, &c.forward.z,
                    &c.fov) != 7)
        return false;
    c.yaw = yaw.y;
    c.tilt = tilt.x;
    c.spin = spin.z;
    return true;
}
} // namespace sky_camera
