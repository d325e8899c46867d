#pragma once

// zorpCamera: a script next to an engine Camera that keeps 2D content pixel
// exact across screen sizes. The scene is authored for a native resolution;
// before the camera culls, the first resolution override matching the pixel
// size gives a scale and a pixel offset, and an off-centre orthographic
// projection makes one native pixel cover the chosen world units. It can
// drive a perspective camera instead, take its whole configuration from
// another kit camera, and show a clipped region of another camera's screen.
// The visible area in world units is published for the camera anchors.
// Main thread only.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/List.h"
#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Geometry.h"
#include "managed/OrvexEngine/Math/Matrix4x4.h"
#include "managed/OrvexEngine/Math/Vector.h"

namespace sprite_kit
{
enum class zorpProjectionKind : int32_t
{
    OrthographicProjection = 0,
    PerspectiveProjection = 1,
};
ZEMBLA_ENUM(zorpProjectionKind);

enum class zorpOrthoOrigin : int32_t
{
    OriginBottomLeft = 0,
    OriginCenter = 1,
};
ZEMBLA_ENUM(zorpOrthoOrigin);

enum class zorpOrthoSizing : int32_t
{
    SizeByPixelsPerMeter = 0,
    SizeByOrthoSize = 1,
};
ZEMBLA_ENUM(zorpOrthoSizing);

enum class zorpOverrideMatch : int32_t
{
    MatchResolution = 0,
    MatchAspectRatio = 1,
    MatchAny = 2,
};
ZEMBLA_ENUM(zorpOverrideMatch);

enum class zorpAutoScale : int32_t
{
    ScaleFixed = 0,
    ScaleToWidth = 1,
    ScaleToHeight = 2,
    ScaleToFit = 3,
    ScaleStretch = 4,
    ScaleStepped = 5,
    ScaleUnit = 6,
    ScaleToCover = 7,
};
ZEMBLA_ENUM(zorpAutoScale);

enum class zorpOverrideOffset : int32_t
{
    OffsetFixed = 0,
    OffsetCentered = 1,
};
ZEMBLA_ENUM(zorpOverrideOffset);

class zorpCameraSettings : public zembla::Object
{
    ZEMBLA_CLASS(zorpCameraSettings, zembla::Object)
public:
    void Ctor();

    zorpProjectionKind projection;
    float orthoSize;      // half the view height with SizeByOrthoSize
    float pixelsPerMeter; // native pixels per world unit with SizeByPixelsPerMeter
    zorpOrthoOrigin origin;
    zorpOrthoSizing sizing;
    int32_t sortMode;  // transparency sort mode of a perspective camera
    float fieldOfView; // vertical, in degrees
    OrvexEngine::Rect viewportRect;
};

class zorpResolutionOverride : public zembla::Object
{
    ZEMBLA_CLASS(zorpResolutionOverride, zembla::Object)
public:
    void Ctor();
    // Matches any screen, scales to fit and centres.
    static zembla::Ref<zorpResolutionOverride> CreateDefaultOverride();

    bool Accepts(int32_t pixelWidth, int32_t pixelHeight);
    // Version-0 data: a size of 0 x 0 or -1 x -1 meant any screen.
    void UpgradeLegacyMatch();

    zembla::Ref<zembla::String> label;
    zorpOverrideMatch match;
    int32_t width;
    int32_t height;
    float aspectX;
    float aspectY;
    float scale;
    OrvexEngine::Vector2 offsetPixels; // applied negated with OffsetFixed
    zorpAutoScale autoScale;
    zorpOverrideOffset offsetMode;
};

class zorpCamera : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(zorpCamera, OrvexEngine::MonoBehaviour)
public:
    using Camera = OrvexEngine::Camera;
    using Matrix4x4 = OrvexEngine::Matrix4x4;
    using Rect = OrvexEngine::Rect;
    using Vector2 = OrvexEngine::Vector2;

    void Ctor();

    // ---- properties ----
    zembla::Ref<zorpCameraSettings> get_CameraSettings() { return settings; }
    zembla::Ref<zorpCamera> get_ConfigSource() { return configSource; }
    void set_ConfigSource(zembla::Ref<zorpCamera> value);
    float get_Zoom() const { return zoom; }
    void set_Zoom(float value);
    float get_ZoomScale() const;
    void set_ZoomScale(float value);
    Camera* get_EngineCamera();
    // The camera whose configuration this one uses: itself, or the end of
    // its chain of sources. A chain that runs in a circle is an error; the
    // camera then is its own root.
    zembla::Ref<zorpCamera> get_ConfigRoot();
    Camera* get_PixelSourceCamera();
    Vector2 PixelSize();
    // The root's first override accepting this camera's pixel size, or null.
    zembla::Ref<zorpResolutionOverride> get_ActiveOverride();
    Rect get_ViewExtents() const { return viewExtents; }
    Rect get_NativeExtents() const { return nativeExtents; }
    Vector2 get_LastPixelSize() const { return lastPixelSize; }
    Vector2 get_NativeResolution() const;
    Vector2 get_ExtentsOffset() const;
    Vector2 get_ViewExtentsMax() const;
    Vector2 get_ViewExtentsSize() const;
    static zembla::Ref<zorpCamera> get_Primary() { return primary; }
    // The first registered camera whose engine camera draws the layer (mod 32).
    static zembla::Ref<zorpCamera> FindCameraForLayer(int32_t layer);
    // World units covered by one native pixel at a distance from the camera.
    float UnitsPerPixelAt(float distance);

    // Where a pixel-fitting scale came from.
    enum class FitSource
    {
        KitCamera,
        MainCamera,
        NoCamera,
    };
    // The scale at which one texel of data of these factors covers one screen
    // pixel at the object's depth: through the kit camera of its layer, else
    // the main camera's size or view height, else 1.
    static float PixelFitScale(OrvexEngine::Component& object, float inverseOrthoSize,
                               float halfReferenceHeight, FitSource& source);
    // The scale with the signs of the old one (zero counts as positive).
    static OrvexEngine::Vector3 SignedScale(float scale, OrvexEngine::Vector3 signs);

    // ---- the projection ----
    void RefreshProjection();
    static Vector2 OverrideScale(zembla::Ref<zorpCamera> root, zembla::Ref<zorpResolutionOverride> rule,
                                 float w, float h);
    static Vector2 OverrideOffset(zembla::Ref<zorpCamera> root, zembla::Ref<zorpResolutionOverride> rule,
                                  float sx, float sy, float w, float h);
    static Matrix4x4 ScaledOrthoMatrix(float sx, float sy, float left, float right, float bottom, float top,
                                       float nearPlane, float farPlane);
    Matrix4x4 BuildOverrideProjection(zembla::Ref<zorpCamera> root, zembla::Ref<zorpResolutionOverride> rule,
                                      int32_t pixelAdjust, Rect& outViewExtents, Rect& outNativeExtents,
                                      float w, float h);
    // Brings older data up to the current version in place.
    void UpgradeCamera();

    // ---- engine entry points ----
    void Awake();
    void OnEnable();
    void OnDestroy();
    void OnPreCull();

    static int32_t currentVersion;
    int32_t dataVersion;
    zembla::Ref<zorpCameraSettings> settings;
    zembla::Ref<zembla::Array<zembla::Ref<zorpResolutionOverride>>> overrides;
    zembla::Ref<zorpCamera> configSource;
    int32_t nativeWidth;
    int32_t nativeHeight;
    zembla::Ref<Camera> engineCameraCache;
    static zembla::Ref<zorpCamera> primary;
    static zembla::Ref<zembla::List<zembla::Ref<zorpCamera>>> allCameras;
    bool clipViewport;
    OrvexEngine::Vector4 clipRegion; // x, y, width, height in the source's native pixels
    Vector2 lastPixelSize;
    float zoom;
    bool previewFlag;
    Vector2 previewResolution;
    Rect viewExtents;
    Rect nativeExtents;
    Rect fullRect;
    zembla::Ref<zorpCamera> configRootCache;

private:
    static zembla::List<zembla::Ref<zorpCamera>>& Registry();
    void Register();
    // Commits every pending text mesh before the camera culls; the text
    // meshes' update queue plugs in here.
    static void FlushTextQueue();
};
} // namespace sprite_kit
