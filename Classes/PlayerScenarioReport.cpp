// The state reports of scenario steps: what the scripts would read through the
// managed engine API at that moment, one parseable record a line, each
// beginning "scenario report: ".
#include "Classes/PlayerScenarioRunner.h"

#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/DateTime.h"
#include "Platform/iOS/UIKit/LocalNotification.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Mesh.h"
#include "managed/OrvexEngine/Renderer.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Input.h"
#include "managed/OrvexEngine/Object.h"
#include "managed/OrvexEngine/PlayerPrefs.h"
#include "managed/OrvexEngine/TextMesh.h"
#include "managed/UI/Graphics/Text.h"
#include "scripts/SpriteKit/BaseSprite.h"
#include "scripts/SpriteKit/SpriteCollectionData.h"
#include "scripts/SpriteKit/SpriteEntry.h"
#include "scripts/SpriteKit/TextMesh.h"
#include "scripts/TextKit/TextKitBase.h"

#include <algorithm>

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
    const std::vector<std::shared_ptr<ios::UILocalNotification>>& all = ios::GetScheduledLocalNotifications();
    Record("notifications count=" + std::to_string(all.size()));
    constexpr double kReferenceDateUnixSeconds = 978307200.0;
    for (const std::shared_ptr<ios::UILocalNotification>& notification : all)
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

// What the layout report says of one drawn renderer: its kind, the colour it
// is drawn in (its own colour or its vertices', times its material's), its
// text where it has one and its sprite's entry where it is a sprite.
struct DrawnItem
{
    const char* kind = "quad";
    Color colour = Color(1.0f, 1.0f, 1.0f, 1.0f);
    std::string text;
    bool hasText = false;
    std::string entry;
    // Its material's render queue: with its depth, its place in the drawing.
    int32_t queue = 0;
};

// The strongest of the mesh's vertex colours (white when it has none): the
// colour a quad's vertices give it, which a sprite's tint and a text's colour
// reach as well.
Color VertexColour(Mesh& mesh)
{
    zembla::Ref<zembla::Array<Color32>> colours = mesh.get_colors32();
    if (colours == nullptr || colours->Length() == 0)
        return Color(1.0f, 1.0f, 1.0f, 1.0f);
    Color32 best = (*colours)[0];
    for (int32_t i = 1; i < colours->Length(); ++i)
        if ((*colours)[i].a > best.a)
            best = (*colours)[i];
    return Color(best.r / 255.0f, best.g / 255.0f, best.b / 255.0f, best.a / 255.0f);
}

DrawnItem DescribeDrawn(GameObject& object, Mesh* mesh, Renderer& renderer)
{
    DrawnItem item;
    item.colour = mesh != nullptr ? VertexColour(*mesh) : Color(1.0f, 1.0f, 1.0f, 1.0f);
    if (auto* kit = object.GetComponent<text_kit::TextKitBase>())
    {
        item.kind = "text";
        item.hasText = true;
        item.text = kit->get_text() != nullptr ? kit->get_text()->ToUtf8() : std::string();
        item.colour = kit->get_color();
    }
    else if (auto* bitmap = object.GetComponent<sprite_kit::zorpTextMesh>())
    {
        item.kind = "text";
        item.hasText = true;
        item.text = bitmap->get_Text() != nullptr ? bitmap->get_Text()->ToUtf8() : std::string();
        item.colour = bitmap->get_Color();
    }
    else if (auto* engineText = object.GetComponent<TextMesh>())
    {
        item.kind = "text";
        item.hasText = true;
        item.text = engineText->get_text() != nullptr ? engineText->get_text()->ToUtf8() : std::string();
    }
    else if (auto* sprite = object.GetComponent<sprite_kit::zorpBaseSprite>())
    {
        item.kind = "sprite";
        zembla::Ref<sprite_kit::zorpSpriteCollectionData> collection = sprite->get_SpriteCollection();
        const int32_t index = sprite->get_SpriteIndex();
        if (collection != nullptr && collection->entries != nullptr && index >= 0 &&
            index < collection->entries->Length() && (*collection->entries)[index] != nullptr &&
            (*collection->entries)[index]->spriteName != nullptr)
            item.entry = (*collection->entries)[index]->spriteName->ToUtf8();
        item.colour = sprite->get_TintColor();
    }
    // Every fade reaches the material's main colour or the item's own.
    zembla::Ref<Material> material = renderer.get_sharedMaterial();
    zembla::Ref<zembla::String> colourName = zembla::String::FromUtf8("_Color");
    if (material != nullptr)
        item.queue = material->get_renderQueue();
    if (material != nullptr && material->HasProperty(colourName))
    {
        const Color tint = material->GetColor(colourName);
        item.colour = Color(item.colour.r * tint.r, item.colour.g * tint.g, item.colour.b * tint.b,
                            item.colour.a * tint.a);
    }
    return item;
}

// The corners of a box, centre and half size.
void BoxCorners(const Bounds& bounds, std::vector<Vector3>& points)
{
    const Vector3 c = bounds.get_center(), e = bounds.get_extents();
    for (int corner = 0; corner < 8; ++corner)
        points.push_back(Vector3(c.x + (corner & 1 ? e.x : -e.x), c.y + (corner & 2 ? e.y : -e.y),
                                 c.z + (corner & 4 ? e.z : -e.z)));
}

// The world points that bound what the renderer draws: its mesh's vertices
// (or, for a large mesh, its bounds' corners) through its transform, or the
// renderer's world bounds when its mesh is not a filter's (a TextMesh's).
std::vector<Vector3> DrawnPoints(Renderer& renderer, Mesh* mesh)
{
    std::vector<Vector3> local, world;
    if (mesh == nullptr)
    {
        BoxCorners(renderer.get_bounds(), world);
        return world;
    }
    zembla::Ref<zembla::Array<Vector3>> vertices = mesh->get_vertices();
    if (vertices == nullptr || vertices->Length() == 0)
        return world;
    constexpr int32_t kMostVertices = 4096;
    if (vertices->Length() <= kMostVertices)
        for (int32_t i = 0; i < vertices->Length(); ++i)
            local.push_back((*vertices)[i]);
    else
        BoxCorners(mesh->get_bounds(), local);
    Transform* transform = renderer.get_transform();
    for (const Vector3& point : local)
        world.push_back(transform->TransformPoint(point));
    return world;
}

// The screen rectangle (pixels from the top left) of the points in front of
// the camera; false when none is.
bool ScreenRect(Camera& camera, const std::vector<Vector3>& points, float screenHeight, float rect[4])
{
    const float nearest = camera.get_orthographic() ? -1e30f : camera.get_nearClipPlane();
    bool any = false;
    for (const Vector3& point : points)
    {
        const Vector3 screen = camera.WorldToScreenPoint(point);
        if (screen.z < nearest || screen.z > camera.get_farClipPlane())
            continue;
        const float x = screen.x, y = screenHeight - screen.y;
        rect[0] = any ? std::min(rect[0], x) : x;
        rect[1] = any ? std::min(rect[1], y) : y;
        rect[2] = any ? std::max(rect[2], x) : x;
        rect[3] = any ? std::max(rect[3], y) : y;
        any = true;
    }
    return any;
}

// The cameras that draw this frame, in their drawing order (by depth).
std::vector<Camera*> DrawingCameras()
{
    std::vector<Camera*> cameras;
    zembla::Array<zembla::Ref<Camera>>* all = AllOf<Camera>();
    for (int32_t i = 0; all != nullptr && i < all->Length(); ++i)
        if ((*all)[i] != nullptr && (*all)[i]->get_isActiveAndEnabled())
            cameras.push_back((*all)[i].Get());
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](Camera* a, Camera* b) { return a->get_depth() < b->get_depth(); });
    return cameras;
}

std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// A declared shadow: an object named "<name> Shadow" beside its text "<name>".
std::string ShadowOf(GameObject& object)
{
    const std::string kSuffix = " Shadow";
    zembla::String* name = object.get_name();
    const std::string own = name != nullptr ? name->ToUtf8() : std::string();
    Transform* parent = object.get_transform()->get_parent();
    if (parent == nullptr || own.size() <= kSuffix.size() ||
        own.compare(own.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
        return std::string();
    const std::string casting = own.substr(0, own.size() - kSuffix.size());
    for (int32_t i = 0; i < parent->get_childCount(); ++i)
    {
        Transform* sibling = parent->GetChild(i);
        zembla::String* siblingName = sibling != nullptr ? sibling->get_name() : nullptr;
        if (siblingName != nullptr && siblingName->ToUtf8() == casting)
            return ObjectPath(sibling);
    }
    return std::string();
}

void ReportLayout()
{
    const float width = static_cast<float>(Screen::get_width());
    const float height = static_cast<float>(Screen::get_height());
    const std::vector<Camera*> cameras = DrawingCameras();
    std::vector<std::string> lines;
    for (Camera* camera : cameras)
    {
        Transform* at = camera->get_transform();
        // An orthographic camera's size is the half height it shows, which
        // a projection a script gave it (the sprite kit's camera fitting its
        // box into the screen) sets rather than its own size.
        const float e11 = camera->get_projectionMatrix().e11;
        const float size =
            camera->get_orthographic() && e11 != 0.0f ? 1.0f / e11 : camera->get_orthographicSize();
        lines.push_back("layout camera path=" + ObjectPath(camera) + " depth=" + Number(camera->get_depth()) +
                        " orthographic=" + (camera->get_orthographic() ? "1" : "0") +
                        " position=" + Vector(at->get_position()) + " forward=" + Vector(at->get_forward()) +
                        " up=" + Vector(at->get_up()) + " fov=" + Number(camera->get_fieldOfView()) +
                        " size=" + Number(size));
    }
    zembla::Array<zembla::Ref<MeshRenderer>>* renderers = AllOf<MeshRenderer>();
    for (int32_t i = 0; renderers != nullptr && i < renderers->Length(); ++i)
    {
        MeshRenderer* renderer = (*renderers)[i].Get();
        if (renderer == nullptr || !ScenarioRendererEnabled(renderer->GetCachedPtr()) ||
            !renderer->get_gameObject()->get_activeInHierarchy())
            continue;
        GameObject& object = *renderer->get_gameObject();
        auto* filter = object.GetComponent<MeshFilter>();
        zembla::Ref<Mesh> mesh = filter != nullptr ? filter->get_sharedMesh() : zembla::Ref<Mesh>();
        if (mesh == nullptr && object.GetComponent<TextMesh>() == nullptr)
            continue;
        const std::vector<Vector3> points = DrawnPoints(*renderer, mesh.Get());
        const DrawnItem item = DescribeDrawn(object, mesh.Get(), *renderer);
        const std::string shadow = ShadowOf(object);
        const Vector3 centre = renderer->get_bounds().get_center();
        for (Camera* camera : cameras)
        {
            float rect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            if ((camera->get_cullingMask() & (1 << object.get_layer())) == 0 ||
                !ScreenRect(*camera, points, height, rect) || rect[2] < 0.0f || rect[3] < 0.0f ||
                rect[0] > width || rect[1] > height || rect[2] <= rect[0] || rect[3] <= rect[1])
                continue;
            std::string line = std::string("layout item kind=") + item.kind +
                               " path=" + ObjectPath(renderer) + " camera=" + ObjectPath(camera) + " rect=(" +
                               Number(rect[0]) + "," + Number(rect[1]) + "," + Number(rect[2]) + "," +
                               Number(rect[3]) + ") alpha=" + Number(item.colour.a) + " colour=(" +
                               Number(item.colour.r) + "," + Number(item.colour.g) + "," +
                               Number(item.colour.b) + ")" + " queue=" + std::to_string(item.queue) +
                               " depth=" + Number(camera->WorldToScreenPoint(centre).z);
            if (!item.entry.empty())
                line += " entry=" + Quoted(item.entry);
            if (!shadow.empty())
                line += " shadowOf=" + Quoted(shadow);
            if (item.hasText)
                line += " text=" + Quoted(item.text);
            lines.push_back(line);
        }
    }
    Record("layout screen=" + std::to_string(static_cast<int>(width)) + "x" +
           std::to_string(static_cast<int>(height)) + " cameras=" + std::to_string(cameras.size()) +
           " records=" + std::to_string(lines.size() - cameras.size()));
    for (const std::string& line : lines)
        Record(line);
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
        case ScenarioReport::kLayout:
            ReportLayout();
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
