/*
 * Computes what a sprite camera shows: it picks a resolution rule for the current pixel size,
 * turns it into a scale and a pixel offset, and writes the viewport rectangle and projection to
 * the engine camera on the same object. A camera may borrow its configuration from another through
 * configSource; get_ConfigRoot follows that chain and caches its end. RefreshProjection drives the
 * work when the camera is enabled and before it culls, after UpgradeCamera has brought stored data
 * up to date. Cameras share a static list, searched by layer, and a static primary camera. The
 * last part describes the types and fields to the runtime.
 */
#include "scripts/SpriteKit/KitCamera.h"
#include "scripts/SpriteKit/KitObjects.h"
#include "scripts/SpriteKit/PixelPerfectHelper.h"
#include "scripts/SpriteKit/TextMesh.h"

#include "managed/OrvexEngine/Application.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Math/Mathf.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace sprite_kit
{
using OrvexEngine::Camera;
using OrvexEngine::Mathf;
using OrvexEngine::Rect;
using OrvexEngine::Vector2;
using zembla::Array;
using zembla::Ref;
using zembla::String;

int32_t zorpCamera::currentVersion = 1;
Ref<zorpCamera> zorpCamera::primary;
// Created on first use by Registry(), so code here reaches the list through that method and not
// through the field.
Ref<zembla::List<Ref<zorpCamera>>> zorpCamera::allCameras;

namespace
{
constexpr const char* kDefaultOverrideLabel = "Fit to screen";
constexpr const char* kMissingCameraError = "zorpCamera needs a Camera component on its game object: ";
constexpr const char* kCycleErrorStart = "zorpCamera ";
constexpr const char* kCycleErrorEnd =
    ": its chain of configuration sources runs in a circle; it uses its own";
constexpr const char* kUpgradeLeadIn = "Upgraded camera ";
constexpr int32_t kHideInHierarchyAndInspector = 3;
constexpr int32_t kRotatingPlatform = 21;
constexpr int32_t kLandscapeLeft = 3;
constexpr int32_t kLandscapeRight = 4;

// Exact comparison without a tolerance. It skips rectangle writes that would change nothing, and
// it tells whether a source camera covers the full screen.
bool SameRect(const Rect& a, const Rect& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
} // namespace

// ---- settings and overrides ----

void zorpCameraSettings::Ctor()
{
    projection = zorpProjectionKind::OrthographicProjection;
    orthoSize = 10.0f;
    pixelsPerMeter = 100.0f;
    origin = zorpOrthoOrigin::OriginCenter;
    sizing = zorpOrthoSizing::SizeByPixelsPerMeter;
    sortMode = 0;
    fieldOfView = 60.0f;
    viewportRect = Rect(0, 0, 1, 1);
}

void zorpResolutionOverride::Ctor()
{
    match = zorpOverrideMatch::MatchResolution;
    aspectX = 4.0f;
    aspectY = 3.0f;
    scale = 1.0f;
    autoScale = zorpAutoScale::ScaleFixed;
    offsetMode = zorpOverrideOffset::OffsetFixed;
}

// Accepts every pixel size, scales the native area to fit inside the window and centres it. Since
// it matches anything, rules placed after it in an array are never reached.
Ref<zorpResolutionOverride> zorpResolutionOverride::CreateDefaultOverride()
{
    Ref<zorpResolutionOverride> rule = zembla::New<zorpResolutionOverride>();
    rule->label = String::FromUtf8(kDefaultOverrideLabel);
    rule->match = zorpOverrideMatch::MatchAny;
    rule->autoScale = zorpAutoScale::ScaleToFit;
    rule->offsetMode = zorpOverrideOffset::OffsetCentered;
    return rule;
}

bool zorpResolutionOverride::Accepts(int32_t pixelWidth, int32_t pixelHeight)
{
    switch (match)
    {
    case zorpOverrideMatch::MatchAny:
        return true;
    case zorpOverrideMatch::MatchAspectRatio:
        // Multiplies before dividing, then compares heights: 1024 x 768 at 4:3 gives 1024 * 3 / 4
        // = 768 and matches, while 1366 x 768 at 16:9 gives 768.375 and does not.
        return Mathf::Approximately(static_cast<float>(pixelWidth) * aspectY / aspectX,
                                    static_cast<float>(pixelHeight));
    case zorpOverrideMatch::MatchResolution:
        return pixelWidth == width && pixelHeight == height;
    }
    return false;
}

// Derives the match kind from the stored size alone: 0 x 0 and -1 x -1 mean any resolution, every
// other pair an exact one. A mixed pair such as 0 x -1 counts as exact.
void zorpResolutionOverride::UpgradeLegacyMatch()
{
    const bool any = (width == 0 && height == 0) || (width == -1 && height == -1);
    match = any ? zorpOverrideMatch::MatchAny : zorpOverrideMatch::MatchResolution;
}

// ---- the camera ----

void zorpCamera::Ctor()
{
    settings = zembla::New<zorpCameraSettings>();
    // A new camera starts with one catch-all rule, so get_ActiveOverride finds a rule until the
    // array is edited.
    overrides = Array<Ref<zorpResolutionOverride>>::New(1);
    (*overrides)[0] = zorpResolutionOverride::CreateDefaultOverride();
    nativeWidth = 960;
    nativeHeight = 640;
    clipRegion = OrvexEngine::Vector4(0, 0, 100, 100);
    zoom = 1.0f;
    previewResolution = Vector2(960, 640);
    // Serves as the value to compare a source camera's rectangle with in get_PixelSourceCamera; it
    // is not written to an engine camera.
    fullRect = Rect(0, 0, 1, 1);
}

zembla::List<Ref<zorpCamera>>& zorpCamera::Registry()
{
    if (allCameras == nullptr)
        allCameras = zembla::New<zembla::List<Ref<zorpCamera>>>();
    return *allCameras;
}

// Adds this camera at most once. Awake and OnEnable both call it, so the search for an existing
// entry is what prevents duplicates.
void zorpCamera::Register()
{
    zembla::List<Ref<zorpCamera>>& cameras = Registry();
    for (int32_t i = 0; i < cameras.get_Count(); ++i)
        if (cameras.get_Item(i).Get() == this)
            return;
    cameras.Add(Ref<zorpCamera>(this));
}

void zorpCamera::set_ConfigSource(Ref<zorpCamera> value)
{
    if (value == configSource)
        return;
    configSource = value;
    // The cached root belongs to the old chain; clearing it makes the next get_ConfigRoot walk the
    // new one.
    configRootCache = nullptr;
}

// The lower limit keeps the zoom positive, because the projection divides by it.
void zorpCamera::set_Zoom(float value)
{
    zoom = std::max(0.01f, value);
}

float zorpCamera::get_ZoomScale() const
{
    return 1.0f / std::max(0.001f, zoom);
}

// The reciprocal view of the zoom. A scale of 0.5 stores zoom 2; a scale of 500 gives 0.002, which
// set_Zoom raises to 0.01, so get_ZoomScale then reads 100.
void zorpCamera::set_ZoomScale(float value)
{
    set_Zoom(1.0f / std::max(0.001f, value));
}

// Looks the component up again whenever the cached one is no longer live. A failed lookup logs an
// error on each call, and the result must still be tested with IsLive before use.
Camera* zorpCamera::get_EngineCamera()
{
    if (IsLive(engineCameraCache.Get()))
        return engineCameraCache.Get();
    engineCameraCache = GetComponent<Camera>();
    if (!IsLive(engineCameraCache.Get()))
        OrvexEngine::Debug::LogError(String::FromUtf8(kMissingCameraError + NameOf(this)),
                                     Ref<OrvexEngine::Object>(this));
    return engineCameraCache.Get();
}

// Returns the camera at the end of the configSource chain, which is this camera when it has no
// source or names itself. The result stays cached while that root is live, so the walk and a
// possible cycle error are not repeated on every call.
Ref<zorpCamera> zorpCamera::get_ConfigRoot()
{
    if (IsLive(configRootCache.Get()))
        return configRootCache;
    // Follow the sources to the camera without one; scene data may close the
    // chain into a circle, which would never end.
    std::vector<zorpCamera*> visited{this};
    zorpCamera* root = this;
    while (root->configSource != nullptr && root->configSource.Get() != root)
    {
        zorpCamera* next = root->configSource.Get();
        if (std::find(visited.begin(), visited.end(), next) != visited.end())
        {
            OrvexEngine::Debug::LogError(String::FromUtf8(kCycleErrorStart + NameOf(this) + kCycleErrorEnd),
                                         Ref<OrvexEngine::Object>(this));
            // For a chain A, B, A the walk from A settles on A and the walk from B on B: each
            // camera in the circle falls back to its own settings.
            root = this;
            break;
        }
        visited.push_back(next);
        root = next;
    }
    configRootCache = root;
    return configRootCache;
}

// Chooses the camera whose pixel size stands for the whole screen. A clipped camera's own
// rectangle covers just its region, so its source is measured instead, provided that source fills
// the full rectangle.
Camera* zorpCamera::get_PixelSourceCamera()
{
    if (clipViewport && configSource != nullptr)
    {
        Camera* source = configSource->get_EngineCamera();
        if (IsLive(source) && SameRect(source->get_rect(), fullRect))
            return source;
    }
    return get_EngineCamera();
}

// Returns (0, 0) when there is no live camera; RefreshProjection takes that as a reason to leave
// the orthographic projection alone.
Vector2 zorpCamera::PixelSize()
{
    Camera* camera = get_PixelSourceCamera();
    if (!IsLive(camera))
        return Vector2(0, 0);
    return Vector2(static_cast<float>(camera->get_pixelWidth()),
                   static_cast<float>(camera->get_pixelHeight()));
}

// Takes the rules from the root but measures this camera's pixels. The first accepting rule in
// array order wins, so specific rules must stand before general ones. Null entries are skipped,
// and a null result means scale 1 and offset 0 to the projection code.
Ref<zorpResolutionOverride> zorpCamera::get_ActiveOverride()
{
    Ref<zorpCamera> root = get_ConfigRoot();
    const Vector2 size = PixelSize();
    if (root->overrides == nullptr)
        return nullptr;
    for (Ref<zorpResolutionOverride>& rule : *root->overrides)
        if (rule != nullptr && rule->Accepts(static_cast<int32_t>(size.x), static_cast<int32_t>(size.y)))
            return rule;
    return nullptr;
}

Vector2 zorpCamera::get_NativeResolution() const
{
    return Vector2(static_cast<float>(nativeWidth), static_cast<float>(nativeHeight));
}

// How far the visible area's lower left corner lies from the native area's. It is negative where
// the view reaches beyond the native area, as with borders around a fitted image.
Vector2 zorpCamera::get_ExtentsOffset() const
{
    return Vector2(viewExtents.x - nativeExtents.x, viewExtents.y - nativeExtents.y);
}

Vector2 zorpCamera::get_ViewExtentsMax() const
{
    return Vector2(viewExtents.x + viewExtents.width, viewExtents.y + viewExtents.height);
}

Vector2 zorpCamera::get_ViewExtentsSize() const
{
    return Vector2(viewExtents.width, viewExtents.height);
}

// Returns the first live camera, in order of registration, whose culling mask includes the layer,
// or null.
Ref<zorpCamera> zorpCamera::FindCameraForLayer(int32_t layer)
{
    // Wraps any layer into 0..31 so that the shift below is defined: 33 becomes 1 and -1 becomes
    // 31.
    const int32_t bit = ((layer % 32) + 32) % 32;
    zembla::List<Ref<zorpCamera>>& cameras = Registry();
    for (int32_t i = 0; i < cameras.get_Count(); ++i)
    {
        Ref<zorpCamera> camera = cameras.get_Item(i);
        if (!IsLive(camera.Get()))
            continue;
        Camera* engine = camera->engineCameraCache.Get();
        // Looks the component up directly rather than through get_EngineCamera, so a search over
        // many cameras logs no error for one that lacks it.
        if (!IsLive(engine))
            engine = camera->GetComponent<Camera>();
        if (IsLive(engine) && (static_cast<uint32_t>(engine->get_cullingMask()) & (1u << bit)) != 0)
            return camera;
    }
    return nullptr;
}

// World units covered by one native pixel. Only the perspective case uses distance: a field of
// view of 60 at distance 10 with native height 640 gives tan(30 degrees) * 10 * 2 / 640, about
// 0.018.
float zorpCamera::UnitsPerPixelAt(float distance)
{
    Ref<zorpCamera> root = get_ConfigRoot();
    zorpCameraSettings& rs = *root->settings;
    switch (rs.projection)
    {
    case zorpProjectionKind::PerspectiveProjection:
        return std::tan(settings->fieldOfView * 0.017453292f * 0.5f) * distance * 2.0f /
               static_cast<float>(root->nativeHeight);
    case zorpProjectionKind::OrthographicProjection:
        if (rs.sizing == zorpOrthoSizing::SizeByPixelsPerMeter)
            return 1.0f / rs.pixelsPerMeter;
        // Half the view height is given, hence the doubling: size 10 over 640 native pixels gives
        // 20 / 640 = 0.03125 units per pixel.
        return rs.orthoSize * 2.0f / static_cast<float>(root->nativeHeight);
    }
    return 1.0f;
}

// Window pixels per native pixel on each axis, for a window of w x h. Native sizes must not be
// zero, as they are divisors here.
Vector2 zorpCamera::OverrideScale(Ref<zorpCamera> root, Ref<zorpResolutionOverride> rule, float w, float h)
{
    if (rule == nullptr)
        return Vector2(1, 1);
    const float nw = static_cast<float>(root->nativeWidth);
    const float nh = static_cast<float>(root->nativeHeight);
    // The smaller of the two ratios, so that the whole native area stays visible. For native 960 x
    // 640 in 1024 x 768, 1.5 > 1.333 selects 1024 / 960 = 1.067 rather than 768 / 640 = 1.2;
    // ScaleToCover would take the 1.2.
    const float fit = nw / nh > w / h ? w / nw : h / nh;
    switch (rule->autoScale)
    {
    case zorpAutoScale::ScaleToWidth:
        return Vector2(w / nw, w / nw);
    case zorpAutoScale::ScaleToHeight:
        return Vector2(h / nh, h / nh);
    case zorpAutoScale::ScaleToFit:
        return Vector2(fit, fit);
    case zorpAutoScale::ScaleStretch:
        return Vector2(w / nw, h / nh);
    case zorpAutoScale::ScaleStepped:
    {
        // Rounds down to a whole factor above 1 and to a power of two otherwise: 2.7 becomes 2,
        // while 0.4 becomes 2^-2 = 0.25. A fit of exactly 1 stays 1.
        const float stepped = fit > 1.0f ? std::floor(fit) : std::pow(2.0f, std::floor(std::log2(fit)));
        return Vector2(stepped, stepped);
    }
    case zorpAutoScale::ScaleUnit:
        return Vector2(1, 1);
    case zorpAutoScale::ScaleToCover:
    {
        const float cover = std::max(w / nw, h / nh);
        return Vector2(cover, cover);
    }
    case zorpAutoScale::ScaleFixed:
        break;
    }
    // Reached by ScaleFixed and by any stored value outside the enum.
    return Vector2(rule->scale, rule->scale);
}

// Pixel position of the window's lower left corner relative to the scaled native area.
Vector2 zorpCamera::OverrideOffset(Ref<zorpCamera> root, Ref<zorpResolutionOverride> rule, float sx, float sy,
                                   float w, float h)
{
    if (rule == nullptr)
        return Vector2(0, 0);
    // The sign turns because the window moves and not the picture: offsetPixels.x = 10 starts the
    // window at -10, which shows the content 10 pixels further right.
    if (rule->offsetMode != zorpOverrideOffset::OffsetCentered)
        return Vector2(-rule->offsetPixels.x, -rule->offsetPixels.y);
    // With a centred origin, BuildOverrideProjection moves the window by half its size itself; a
    // second centring here would shift the picture.
    if (root->settings->origin != zorpOrthoOrigin::OriginBottomLeft)
        return Vector2(0, 0);
    // Halves go to the even neighbour (the default rounding mode).
    const float ox = std::nearbyint((sx * static_cast<float>(root->nativeWidth) - w) * 0.5f);
    // Whole pixels keep the picture on the pixel grid. Native height 640 at scale 1.067 in a 768
    // pixel window gives (682.67 - 768) / 2 = -42.67, rounded to -43.
    const float oy = std::nearbyint((sy * static_cast<float>(root->nativeHeight) - h) * 0.5f);
    return Vector2(ox, oy);
}

// An off-centre orthographic matrix whose scale terms, but not its translations, are multiplied by
// sx and sy. The left edge of the view thus lies at left / sx: with 0..1024 and sx = 1.0667, x = 0
// maps to -1 and x = 960 to +1. The ranges right - left, top - bottom and farPlane - nearPlane
// must not be zero.
OrvexEngine::Matrix4x4 zorpCamera::ScaledOrthoMatrix(float sx, float sy, float left, float right,
                                                     float bottom, float top, float nearPlane, float farPlane)
{
    Matrix4x4 m{};
    m.e00 = sx * 2.0f / (right - left);
    m.e03 = -(right + left) / (right - left);
    m.e11 = sy * 2.0f / (top - bottom);
    m.e13 = -(top + bottom) / (top - bottom);
    m.e22 = -2.0f / (farPlane - nearPlane);
    m.e23 = -(farPlane + nearPlane) / (farPlane - nearPlane);
    m.e33 = 1.0f;
    return m;
}

// Sets the engine camera's rectangle and returns its projection for a window of w x h pixels, with
// the visible and native areas in world units as extra results. The window edges are kept in
// pixels until the end. The caller must have checked that the engine camera is live and that w and
// h are positive.
OrvexEngine::Matrix4x4 zorpCamera::BuildOverrideProjection(Ref<zorpCamera> root,
                                                           Ref<zorpResolutionOverride> rule,
                                                           int32_t pixelAdjust, Rect& outViewExtents,
                                                           Rect& outNativeExtents, float w, float h)
{
    Vector2 scale = OverrideScale(root, rule, w, h);
    float sx = scale.x;
    float sy = scale.y;
    const Vector2 offset = OverrideOffset(root, rule, sx, sy, w, h);
    const float ox = offset.x;
    const float oy = offset.y;
    Vector2 originOffset(0, 0);
    float left = ox;
    float right = ox + w;
    float bottom = oy;
    float top = oy + h;
    const bool centred = root->settings->origin == zorpOrthoOrigin::OriginCenter;
    const float nw = static_cast<float>(root->nativeWidth);
    const float nh = static_cast<float>(root->nativeHeight);
    Camera* camera = get_EngineCamera();
    const bool clipped = clipViewport && configSource != nullptr;
    if (clipped)
    {
        // The clip region is x, y, width, height in native pixels, with fractions cut off so that
        // its edges start from whole native pixels.
        const float regX = std::trunc(clipRegion.x);
        const float regY = std::trunc(clipRegion.y);
        const float regW = std::trunc(clipRegion.z);
        const float regH = std::trunc(clipRegion.w);
        // Region position as a fraction of the window: w / sx is the window's width in native
        // pixels, and the window offset is taken out as a fraction of w.
        float rx = regX / (w / sx) - ox / w;
        float ry = regY / (h / sy) - oy / h;
        if (centred)
        {
            // For a centred origin the native area sits in the middle of the window, so half of
            // the space left over is added.
            rx += (w - sx * nw) / w * 0.5f;
            ry += (h - sy * nh) / h * 0.5f;
        }
        const Rect viewport(rx, ry, regW / (w / sx), regH / (h / sy));
        if (!SameRect(camera->get_rect(), viewport))
            camera->set_rect(viewport);
        // The same corner in window pixels, relative to the origin of the projection; a centred
        // origin lies half a scaled native area further in.
        float px = sx * regX - ox;
        float py = sy * regY - oy;
        if (centred)
        {
            px -= sx * nw * 0.5f;
            py -= sy * nh * 0.5f;
        }
        float widthFraction = 0.0f;
        float heightFraction = 0.0f;
        // Only the part on screen is projected, or the content would be squeezed into it. With w =
        // 960, scale 1, no offset, a bottom left origin and a region at x = -50 of width 100,
        // viewport.x is -0.052: px moves from -50 to 0, and the fraction 0.052 leaves 50 pixels,
        // the right half of the region.
        if (viewport.x < 0.0f)
        {
            px -= viewport.x * w;
            widthFraction = viewport.x + viewport.width;
        }
        else
        {
            // Cuts off what would reach past the right edge of the window.
            widthFraction = std::min(1.0f - viewport.x, viewport.width);
        }
        if (viewport.y < 0.0f)
        {
            py -= viewport.y * h;
            heightFraction = viewport.y + viewport.height;
        }
        else
        {
            heightFraction = std::min(1.0f - viewport.y, viewport.height);
        }
        left = ox + px;
        right = left + widthFraction * w;
        bottom = oy + py;
        top = bottom + heightFraction * h;
    }
    else
    {
        if (!SameRect(camera->get_rect(), settings->viewportRect))
            camera->set_rect(settings->viewportRect);
        if (centred)
        {
            originOffset =
                Vector2(-static_cast<float>(nativeWidth) * 0.5f, -static_cast<float>(nativeHeight) * 0.5f);
            // Moves the window so that the origin lies at its middle: 0..1024 becomes -512..512. A
            // fixed offset survives, since both edges move by the same amount.
            const float halfWidth = (right - left) * 0.5f;
            const float halfHeight = (top - bottom) * 0.5f;
            left -= halfWidth;
            right -= halfWidth;
            bottom -= halfHeight;
            top -= halfHeight;
        }
    }
    const int32_t platform = OrvexEngine::Application::get_platform();
    // Moves all four edges by half a pixel, right in x and down in y, without changing the
    // window's size. The reported extents leave this shift out.
    const float half = pixelAdjust == 1 && (platform == 2 || platform == 5 || platform == 7) ? 0.5f : 0.0f;
    const zorpCameraSettings& rs = *root->settings;
    float unitsPerPixel = rs.orthoSize;
    if (rs.sizing == zorpOrthoSizing::SizeByPixelsPerMeter)
        unitsPerPixel = 1.0f / rs.pixelsPerMeter;
    else if (rs.sizing == zorpOrthoSizing::SizeByOrthoSize)
        unitsPerPixel = rs.orthoSize * 2.0f / nh;
    // w and h already are the pixels of this camera's viewport, so a scale derived from them
    // shrinks with it. Dividing by the visible share undoes that: on a 1024 pixel screen a
    // half-width viewport gives 512 / 960 = 0.533, and / 0.5 restores 1.067. An empty share skips
    // the division.
    if (!clipped)
    {
        const Rect viewport = camera->get_rect();
        const float vw = std::min(viewport.width, 1.0f - viewport.x);
        const float vh = std::min(viewport.height, 1.0f - viewport.y);
        if (vw > 0.0f && vh > 0.0f)
        {
            sx /= vw;
            sy /= vh;
        }
    }
    const float z = 1.0f / zoom;
    const float e = z * unitsPerPixel;
    // Dividing by the scale matches ScaledOrthoMatrix, whose view edges lie at left / sx and so
    // on; the rectangle therefore describes what the matrix shows, apart from the half-pixel
    // shift.
    outViewExtents = Rect(left * e / sx, bottom * e / sy, (right - left) * e / sx, (top - bottom) * e / sy);
    // For a centred 960 x 640 at 100 pixels per meter and zoom 1 this is (-4.8, -3.2, 9.6, 6.4);
    // zoom 2 halves each number.
    outNativeExtents = Rect(e * originOffset.x, e * originOffset.y, e * static_cast<float>(nativeWidth),
                            e * static_cast<float>(nativeHeight));
    return ScaledOrthoMatrix(sx, sy, z * (left + half) * unitsPerPixel, z * (right + half) * unitsPerPixel,
                             z * (bottom - half) * unitsPerPixel, z * (top - half) * unitsPerPixel,
                             camera->get_nearClipPlane(), camera->get_farClipPlane());
}

// Brings the engine camera in line with the settings. It may run every frame: most engine
// properties are compared first and written only when they differ.
void zorpCamera::RefreshProjection()
{
    UpgradeCamera();
    // The most recently refreshed or enabled camera without clipping becomes primary, even when it
    // has no engine camera.
    if (!clipViewport)
        primary = Ref<zorpCamera>(this);
    Camera* camera = get_EngineCamera();
    if (!IsLive(camera))
        return;
    Ref<zorpCamera> root = get_ConfigRoot();
    const zorpCameraSettings& rs = *root->settings;
    // Must come before PixelSize: a clipped camera still carries its clip rectangle from the last
    // refresh, and measuring its own pixels with that would feed the region's size back into the
    // scale.
    if (!SameRect(camera->get_rect(), settings->viewportRect))
        camera->set_rect(settings->viewportRect);
    lastPixelSize = PixelSize();
    if (rs.projection == zorpProjectionKind::PerspectiveProjection)
    {
        if (camera->get_orthographic())
            camera->set_orthographic(false);
        // Zoom narrows the angle: 60 at zoom 2 gives 30. The upper limit keeps the angle below 180
        // degrees, where a perspective projection breaks down.
        const float fov = std::min(179.9f, rs.fieldOfView / std::max(0.001f, zoom));
        if (camera->get_fieldOfView() != fov)
            camera->set_fieldOfView(fov);
        const float aspect = camera->get_aspect();
        // In perspective the extents are relative, with a height of 2 and a width of twice the
        // aspect ratio, not world units as in the orthographic case.
        viewExtents = Rect(-aspect, -1.0f, 2.0f * aspect, 2.0f);
        nativeExtents = viewExtents;
        // Drops a matrix set by an earlier orthographic refresh, which would otherwise override
        // the field of view.
        camera->ResetProjectionMatrix();
        return;
    }
    if (!camera->get_orthographic())
        camera->set_orthographic(true);
    // Without pixels (no screen or target yet) there is no area to map; the
    // projection keeps its last value rather than one of infinities.
    if (!(lastPixelSize.x > 0.0f && lastPixelSize.y > 0.0f))
        return;
    // The rule is chosen by the root's own pixel size, while the scale is worked out from this
    // camera's.
    Matrix4x4 m = BuildOverrideProjection(root, root->get_ActiveOverride(), 1, viewExtents, nativeExtents,
                                          lastPixelSize.x, lastPixelSize.y);
    // The platform that renders landscape screens unrotated turns the view
    // itself: a quarter turn about z, against the device's turn.
    if (OrvexEngine::Application::get_platform() == kRotatingPlatform)
    {
        const int32_t orientation = OrvexEngine::Screen::get_orientation();
        if (orientation == kLandscapeLeft || orientation == kLandscapeRight)
        {
            const float degrees = orientation == kLandscapeLeft ? -90.0f : 90.0f;
            // Multiplied from the left, so the turn acts on the already projected coordinates and
            // not on the scene.
            m = Matrix4x4::TRS(OrvexEngine::Vector3::get_zero(),
                               OrvexEngine::Quaternion::Euler(0, 0, degrees), OrvexEngine::Vector3(1, 1, 1)) *
                m;
        }
    }
    if (!Matrix4x4::op_Equality(camera->get_projectionMatrix(), m))
        camera->set_projectionMatrix(m);
}

// Runs once per change of version: it returns at once when the stored version is current and
// stamps it at the end. It has to precede any reading of the settings, because data of version 0
// gets several of them replaced. Other old versions are only logged and stamped.
void zorpCamera::UpgradeCamera()
{
    if (dataVersion == currentVersion)
        return;
    if (dataVersion == 0)
    {
        settings->pixelsPerMeter = 1.0f;
        settings->origin = zorpOrthoOrigin::OriginBottomLeft;
        settings->sizing = zorpOrthoSizing::SizeByPixelsPerMeter;
        settings->projection = zorpProjectionKind::OrthographicProjection;
        if (overrides != nullptr)
            for (Ref<zorpResolutionOverride>& rule : *overrides)
                if (rule != nullptr)
                    rule->UpgradeLegacyMatch();
        Camera* camera = GetComponent<Camera>();
        if (IsLive(camera))
        {
            // Takes over the engine camera's rectangle before RefreshProjection can write
            // viewportRect over it.
            settings->viewportRect = camera->get_rect();
            if (!camera->get_orthographic())
            {
                settings->projection = zorpProjectionKind::PerspectiveProjection;
                // Multiplied by the zoom because RefreshProjection divides by it: an angle of 60
                // at zoom 2 is stored as 120 and comes out as 60 again.
                settings->fieldOfView = camera->get_fieldOfView() * zoom;
            }
            camera->set_hideFlags(static_cast<OrvexEngine::HideFlags>(kHideInHierarchyAndInspector));
        }
    }
    OrvexEngine::Debug::Log(
        String::FromUtf8(kUpgradeLeadIn + NameOf(this) + kUpgradeJoiner + std::to_string(dataVersion)));
    dataVersion = currentVersion;
}

// Upgrades first, since the upgrade may change the projection kind tested below. The sort mode is
// applied here and not in RefreshProjection, so a later change of the setting has no effect
// through this class until another Awake.
void zorpCamera::Awake()
{
    UpgradeCamera();
    Register();
    Ref<zorpCamera> root = get_ConfigRoot();
    if (root->settings->projection == zorpProjectionKind::PerspectiveProjection)
    {
        Camera* camera = get_EngineCamera();
        if (IsLive(camera))
            camera->set_transparencySortMode(
                static_cast<OrvexEngine::TransparencySortMode>(root->settings->sortMode));
    }
}

void zorpCamera::OnEnable()
{
    if (IsLive(get_EngineCamera()))
        RefreshProjection();
    // Also covers the case without an engine camera, where RefreshProjection was skipped.
    if (!clipViewport)
        primary = Ref<zorpCamera>(this);
    Register();
}

void zorpCamera::OnDestroy()
{
    // Walks backwards so that RemoveAt does not move an unvisited entry past the index. Clearing
    // primary afterwards keeps the static field from naming a destroyed camera.
    zembla::List<Ref<zorpCamera>>& cameras = Registry();
    for (int32_t i = cameras.get_Count() - 1; i >= 0; --i)
        if (cameras.get_Item(i).Get() == this)
            cameras.RemoveAt(i);
    if (primary.Get() == this)
        primary = nullptr;
}

// The factor that makes an object match the pixels of the camera that draws it; source reports
// which camera was used. A kit camera that sees the object's layer comes first, then the engine's
// main camera, and with neither the result is 1.
float zorpCamera::PixelFitScale(OrvexEngine::Component& object, float inverseOrthoSize,
                                float halfReferenceHeight, FitSource& source)
{
    const float z = object.get_transform()->get_position().z;
    if (Ref<zorpCamera> kit = FindCameraForLayer(object.get_gameObject()->get_layer()); kit != nullptr)
    {
        source = FitSource::KitCamera;
        // Distance is the difference in z alone, so a camera's rotation and sideways position play
        // no part.
        const float distance = z - kit->get_transform()->get_position().z;
        // With 0.01 units per pixel, a reference size of 3.2 (inverse 0.3125) and half a reference
        // height of 320, the result is 0.01 * 0.3125 * 320 = 1: no rescaling.
        return kit->UnitsPerPixelAt(distance) * inverseOrthoSize * halfReferenceHeight;
    }
    Ref<OrvexEngine::Camera> main = OrvexEngine::Camera::get_main();
    if (!IsLive(main.Get()))
    {
        source = FitSource::NoCamera;
        return 1.0f;
    }
    source = FitSource::MainCamera;
    float scale = 0.0f;
    if (main->get_orthographic())
        scale = main->get_orthographicSize();
    else
    {
        const float distance = z - main->get_transform()->get_position().z;
        scale = zorpPixelPerfectHelper::PerspectiveScale(main->get_fieldOfView(), distance);
    }
    return scale * inverseOrthoSize;
}

// Gives every axis the size of scale and keeps only the signs of the old vector, so mirrored
// objects stay mirrored. Zero counts as positive: scale 2 with (-3, 0, 5) gives (-2, 2, 2).
OrvexEngine::Vector3 zorpCamera::SignedScale(float scale, OrvexEngine::Vector3 signs)
{
    auto sign = [](float v) { return v >= 0.0f ? 1.0f : -1.0f; };
    return OrvexEngine::Vector3(scale * sign(signs.x), scale * sign(signs.y), scale * sign(signs.z));
}

// Both steps finish before the engine culls for this camera, so the new projection already applies
// to the frame about to be drawn.
void zorpCamera::OnPreCull()
{
    FlushTextQueue();
    RefreshProjection();
}

void zorpCamera::FlushTextQueue()
{
    zorpTextUpdateQueue::Flush();
}

// ---- metadata ----

namespace
{
constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
constexpr uint32_t kSerializable = zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable;
} // namespace

ZEMBLA_ENUM(zorpProjectionKind)
{
    c.Name("", "zorpProjectionKind").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}

ZEMBLA_ENUM(zorpOrthoOrigin)
{
    c.Name("", "zorpOrthoOrigin").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}

ZEMBLA_ENUM(zorpOrthoSizing)
{
    c.Name("", "zorpOrthoSizing").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}

ZEMBLA_ENUM(zorpOverrideMatch)
{
    c.Name("", "zorpOverrideMatch").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}

ZEMBLA_ENUM(zorpAutoScale)
{
    c.Name("", "zorpAutoScale").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}

ZEMBLA_ENUM(zorpOverrideOffset)
{
    c.Name("", "zorpOverrideOffset").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpCameraSettings>& c)
{
    using S = zorpCameraSettings;
    c.Name("", "zorpCameraSettings").Image("AppScripts").Flags(kSerializable);
    ZEMBLA_FIELD(c, S, projection, kPublic);
    ZEMBLA_FIELD(c, S, orthoSize, kPublic);
    ZEMBLA_FIELD(c, S, pixelsPerMeter, kPublic);
    ZEMBLA_FIELD(c, S, origin, kPublic);
    ZEMBLA_FIELD(c, S, sizing, kPublic);
    ZEMBLA_FIELD(c, S, sortMode, kPublic);
    ZEMBLA_FIELD(c, S, fieldOfView, kPublic);
    ZEMBLA_FIELD(c, S, viewportRect, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpResolutionOverride>& c)
{
    using R = zorpResolutionOverride;
    c.Name("", "zorpResolutionOverride").Image("AppScripts").Flags(kSerializable);
    ZEMBLA_FIELD(c, R, label, kPublic);
    ZEMBLA_FIELD(c, R, match, kPublic);
    ZEMBLA_FIELD(c, R, width, kPublic);
    ZEMBLA_FIELD(c, R, height, kPublic);
    ZEMBLA_FIELD(c, R, aspectX, kPublic);
    ZEMBLA_FIELD(c, R, aspectY, kPublic);
    ZEMBLA_FIELD(c, R, scale, kPublic);
    ZEMBLA_FIELD(c, R, offsetPixels, kPublic);
    ZEMBLA_FIELD(c, R, autoScale, kPublic);
    ZEMBLA_FIELD(c, R, offsetMode, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpCamera>& c)
{
    using K = zorpCamera;
    // Flags shared by the four methods registered below under the names of the engine's messages.
    constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "zorpCamera").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("currentVersion", &K::currentVersion, kPublic);
    ZEMBLA_FIELD(c, K, dataVersion, kPublic);
    ZEMBLA_FIELD(c, K, settings, kPublic);
    ZEMBLA_FIELD(c, K, overrides, kPublic);
    ZEMBLA_FIELD(c, K, configSource, kPublic);
    ZEMBLA_FIELD(c, K, nativeWidth, kPublic);
    ZEMBLA_FIELD(c, K, nativeHeight, kPublic);
    // Both caches, this one and configRootCache, are private and kept out of the stored data; they
    // are found again on first use after loading.
    ZEMBLA_FIELD(c, K, engineCameraCache, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    c.StaticField("primary", &K::primary, kPublic);
    c.StaticField("allCameras", &K::allCameras, kPublic);
    ZEMBLA_FIELD(c, K, clipViewport, kPublic);
    ZEMBLA_FIELD(c, K, clipRegion, kPublic);
    ZEMBLA_FIELD(c, K, lastPixelSize, kPublic);
    ZEMBLA_FIELD(c, K, zoom, kPublic);
    ZEMBLA_FIELD(c, K, previewFlag, kPublic);
    ZEMBLA_FIELD(c, K, previewResolution, kPublic);
    ZEMBLA_FIELD(c, K, viewExtents, kPublic);
    ZEMBLA_FIELD(c, K, nativeExtents, kPublic);
    ZEMBLA_FIELD(c, K, fullRect, kPublic);
    ZEMBLA_FIELD(c, K, configRootCache, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    c.Method<&K::Awake>("Awake", kMessage);
    c.Method<&K::OnEnable>("OnEnable", kMessage);
    c.Method<&K::OnDestroy>("OnDestroy", kMessage);
    c.Method<&K::OnPreCull>("OnPreCull", kMessage);
}

ZEMBLA_REGISTER(zorpCameraSettings);
ZEMBLA_REGISTER(zorpResolutionOverride);
ZEMBLA_REGISTER(zorpCamera);
} // namespace sprite_kit
