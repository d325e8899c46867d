// The state reports of scenario steps: what the scripts would read through the
// managed engine API at that moment, one parseable record a line, each
// beginning "scenario report: ".
#include "Classes/PlayerScenarioRunner.h"

#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/DateTime.h"
#include "Platform/iOS/UIKit/LocalNotification.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Input.h"
#include "managed/OrvexEngine/Object.h"
#include "managed/OrvexEngine/PlayerPrefs.h"
#include "managed/OrvexEngine/TextMesh.h"
#include "managed/UI/Graphics/Text.h"
#include "scripts/TextKit/TextKitBase.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

namespace
{
using namespace OrvexEngine;

void Record(const std::string& text)
{
    LogString(("scenario report: " + text).c_str());
}

std::string Vector(float x, float y, float z)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%.4f,%.4f,%.4f)", x, y, z);
    return text;
}

std::string Vector(const Vector3& v)
{
    return Vector(v.x, v.y, v.z);
}

// A text between quotes, with backslashes, quotes and line breaks escaped, so
// that a record stays on one line.
std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text)
        out += c == '\\'   ? "\\\\"
               : c == '"'  ? "\\\""
               : c == '\n' ? "\\n"
               : c == '\r' ? "\\r"
                           : std::string(1, c);
    return out + "\"";
}

std::string Quoted(zembla::String* text)
{
    return Quoted(text != nullptr ? text->ToUtf8() : std::string());
}

// The names of the object and its parents, from the root, joined by "/".
std::string ObjectPath(Component* component)
{
    std::string path;
    for (Transform* at = component->get_transform(); at != nullptr; at = at->get_parent())
    {
        zembla::String* name = at->get_name();
        path = (name != nullptr ? name->ToUtf8() : std::string()) + (path.empty() ? "" : "/" + path);
    }
    return path;
}

template <class T> zembla::Array<zembla::Ref<T>>* AllOf()
{
    // The array the search makes holds the type asked for.
    return reinterpret_cast<zembla::Array<zembla::Ref<T>>*>(
        OrvexEngine::Object::FindObjectsOfType(TypeOf<T>()));
}

// The main camera; in a scene that tags none, the camera drawn first (the
// lowest depth of the enabled ones), as that is the view the scene opens with.
zembla::Ref<Camera> ReportedCamera()
{
    zembla::Ref<Camera> camera = Camera::get_main();
    if (camera != nullptr)
        return camera;
    const int32_t count = Camera::get_allCamerasCount();
    if (count == 0)
        return camera;
    zembla::Ref<zembla::Array<zembla::Ref<Camera>>> all = zembla::Array<zembla::Ref<Camera>>::New(count);
    const int32_t written = Camera::GetAllCameras(all.Get());
    for (int32_t i = 0; i < written; ++i)
        if ((*all)[i] != nullptr && (camera == nullptr || (*all)[i]->get_depth() < camera->get_depth()))
            camera = (*all)[i];
    return camera;
}

void ReportCamera()
{
    zembla::Ref<Camera> camera = ReportedCamera();
    if (camera == nullptr)
        return Record("camera none");
    Transform* transform = camera->get_transform();
    char fov[32];
    std::snprintf(fov, sizeof fov, "%.4f", camera->get_fieldOfView());
    Record("camera path=" + ObjectPath(camera.Get()) + " position=" + Vector(transform->get_position()) +
           " forward=" + Vector(transform->get_forward()) + " fov=" + fov);
}

// Every text of a kind whose component is active and enabled.
template <class T, class Active>
void ReportTexts(const char* kind, Active active, int& count, std::string& lines)
{
    zembla::Array<zembla::Ref<T>>* found = AllOf<T>();
    for (int32_t i = 0; found != nullptr && i < found->Length(); ++i)
    {
        T* text = (*found)[i].Get();
        if (text == nullptr || !active(text))
            continue;
        ++count;
        lines += std::string("text kind=") + kind + " path=" + ObjectPath(text) +
                 " text=" + Quoted(text->get_text().Get()) + "\n";
    }
}

void ReportAllTexts()
{
    int count = 0;
    std::string lines;
    zembla::Array<zembla::Ref<TextMesh>>* meshes = AllOf<TextMesh>();
    for (int32_t i = 0; meshes != nullptr && i < meshes->Length(); ++i)
    {
        TextMesh* mesh = (*meshes)[i].Get();
        if (mesh == nullptr || !mesh->get_gameObject()->get_activeInHierarchy())
            continue;
        ++count;
        lines += "text kind=TextMesh path=" + ObjectPath(mesh) + " text=" + Quoted(mesh->get_text()) + "\n";
    }
    auto enabled = [](Behaviour* behaviour) { return behaviour->get_isActiveAndEnabled(); };
    ReportTexts<Text>("Text", enabled, count, lines);
    ReportTexts<text_kit::TextKitBase>("TextKit", enabled, count, lines);
    Record("texts count=" + std::to_string(count));
    for (size_t at = 0, end; (end = lines.find('\n', at)) != std::string::npos; at = end + 1)
        Record(lines.substr(at, end - at));
}

void ReportInput()
{
    zembla::Ref<Compass> compass = Input::get_compass();
    zembla::Ref<Gyroscope> gyroscope = Input::get_gyroscope();
    char headings[64];
    std::snprintf(headings, sizeof headings, "(%.4f,%.4f)", compass->get_magneticHeading(),
                  compass->get_trueHeading());
    std::string line = std::string("input compass=") + headings +
                       " acceleration=" + Vector(Input::get_acceleration()) +
                       " rotationRate=" + Vector(gyroscope->get_rotationRateUnbiased());
    zembla::Ref<LocationService> location = Input::get_locationService();
    // The last fix only while the service runs (asking otherwise logs a line of its own).
    if (location->get_status() == LocationServiceStatus::Running)
    {
        const LocationInfo fix = location->get_lastData();
        char text[128];
        std::snprintf(text, sizeof text, " location=(%.5f,%.5f,%.2f,%.2f,%.2f)", fix.m_Latitude,
                      fix.m_Longitude, fix.m_Altitude, fix.m_HorizontalAccuracy, fix.m_VerticalAccuracy);
        line += text;
    }
    const int32_t touches = Input::get_touchCount();
    Record(line + " touches=" + std::to_string(touches));
    for (int32_t i = 0; i < touches; ++i)
    {
        const Touch touch = Input::GetTouch(i);
        char text[128];
        std::snprintf(text, sizeof text, "touch finger=%d phase=%d position=(%.2f,%.2f) taps=%d",
                      touch.m_FingerId, touch.m_Phase, touch.m_Position.x, touch.m_Position.y,
                      touch.m_TapCount);
        Record(text);
    }
}

// A date-time's ticks as "YYYY-MM-DDThh:mm:ss.fff".
std::string TicksText(int64_t ticks)
{
    const int64_t unixTicks = ticks - zembla::DateTime::kUnixEpochTicks;
    const time_t seconds = static_cast<time_t>(unixTicks / zembla::DateTime::kTicksPerSecond);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  static_cast<int>(unixTicks % zembla::DateTime::kTicksPerSecond / 10000));
    return text;
}

void ReportClock()
{
    const zembla::DateTime utc = zembla::DateTime::get_UtcNow();
    const zembla::DateTime local = utc.ToLocalTime();
    const char* zone = std::getenv("TZ");
    Record("clock utc=" + TicksText(utc.get_Ticks()) + "Z local=" + TicksText(local.get_Ticks()) +
           " zone=" + (zone != nullptr ? zone : ""));
}

// The notifications the platform holds scheduled, in the order they came,
// each with its fire date in UTC (none when it has no date).
void ReportNotifications()
{
    const std::vector<std::shared_ptr<ios::LocalNotification>>& all = ios::GetScheduledLocalNotifications();
    Record("notifications count=" + std::to_string(all.size()));
    constexpr double kReferenceDateUnixSeconds = 978307200.0;
    for (const std::shared_ptr<ios::LocalNotification>& notification : all)
    {
        std::string fire = "none";
        if (notification->fireDate)
        {
            const double unixSeconds = *notification->fireDate + kReferenceDateUnixSeconds;
            fire = TicksText(zembla::DateTime::kUnixEpochTicks +
                             static_cast<int64_t>(std::llround(unixSeconds * 1000.0)) *
                                 (zembla::DateTime::kTicksPerSecond / 1000)) +
                   "Z";
        }
        Record("notification fire=" + fire + " text=" + Quoted(notification->alertBody.value_or("")) +
               " action=" + Quoted(notification->alertAction.value_or("")) +
               " sound=" + Quoted(notification->soundName.value_or("")) +
               " badge=" + std::to_string(notification->applicationIconBadgeNumber));
    }
}

// The object at the path (its names from the root joined by "/"): whether it
// is active, its local position and Euler angles, its world position and
// forward direction; the first match of several.
void ReportTransform(const std::string& path)
{
    zembla::Array<zembla::Ref<Transform>>* all = AllOf<Transform>();
    for (int32_t i = 0; all != nullptr && i < all->Length(); ++i)
    {
        Transform* transform = (*all)[i].Get();
        if (transform == nullptr || ObjectPath(transform) != path)
            continue;
        return Record("transform path=" + path +
                      " active=" + (transform->get_gameObject()->get_activeInHierarchy() ? "1" : "0") +
                      " localPosition=" + Vector(transform->get_localPosition()) +
                      " localEuler=" + Vector(transform->get_localEulerAngles()) + " position=" +
                      Vector(transform->get_position()) + " forward=" + Vector(transform->get_forward()));
    }
    Record("transform path=" + path + " none");
}

void ReportPreference(const std::string& key)
{
    zembla::Ref<zembla::String> name = zembla::String::FromUtf8(key);
    if (!PlayerPrefs::HasKey(name))
        return Record("preference " + key + " none");
    Record("preference " + key + " text=" + Quoted(PlayerPrefs::GetString(name).Get()));
}
} // namespace

void LogScenarioReport(const PlayerScenarioStep& step)
{
    try
    {
        switch (step.report)
        {
        case ScenarioReport::kCamera:
            ReportCamera();
            break;
        case ScenarioReport::kTexts:
            ReportAllTexts();
            break;
        case ScenarioReport::kInput:
            ReportInput();
            break;
        case ScenarioReport::kClock:
            ReportClock();
            break;
        case ScenarioReport::kPreference:
            ReportPreference(step.text);
            break;
        case ScenarioReport::kNotifications:
            ReportNotifications();
            break;
        case ScenarioReport::kTransform:
            ReportTransform(step.text);
            break;
        }
    }
    catch (const zembla::ManagedThrow&)
    {
        ErrorString(
            ("scenario line " + std::to_string(step.line) + ": report: the engine raised an exception")
                .c_str());
    }
}
