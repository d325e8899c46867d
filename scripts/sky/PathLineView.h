#pragma once

// The path line view: the track of a moving object across the user's sky. It
// downloads the path data (timed elevations and azimuths in radians with a
// flag per record) and the label data (timed texts), keeps the records as
// points on three spheres around the camera, answers for any time where the
// object is and which label applies, and draws from a window of times around
// now two lines of the line kit: the path line on the path sphere and the
// near line just inside it. The data refreshes when it is more than 30
// minutes old.
//
// The presentation: the path view that opens (a sweep along the lines, the
// fade tint) and closes, the marker that follows the clock along the path
// (MoveMarker, which also sets the segment width the lookups use), the
// two-line label of the marked or the pointed-at part of the path, and a
// second marker that jumps to the window point nearest the camera's aim once
// the camera is dragged. Showing the marker plays kShowAnimatorState on
// showAnimator.
//
// Main thread only: the downloads are coroutines that wait for their request,
// and the parse that follows a stored reply runs before any other script.

#include "Platform/Zembla/Iterator.h"
#include "Platform/Zembla/corlib/DateTime.h"
#include "managed/OrvexEngine/Animator.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/Math/AnimationCurve.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "scripts/Lines/LineObject.h"
#include "scripts/TextKit/TextKitBase.h"
#include "scripts/sky/FadeTweenEffect.h"

namespace app_scripts
{
// Debug options of the scene: a small sphere at every parsed path point.
class PathMarkerSettings : public zembla::Object
{
    ZEMBLA_CLASS(PathMarkerSettings, zembla::Object)
public:
    bool showDebugMarkers;
    zembla::Ref<OrvexEngine::Material> debugMarkerMaterial;
};

// The first g with g * width <= position < width + g * width and g < count,
// for g = 0 .. count - 1; -1 when there is none (a width of 0 finds none).
// Starts at the segment the position falls in, so a long path costs no scan.
int32_t FindPathSegment(float position, float width, int32_t count);

class PathLineView : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(PathLineView, OrvexEngine::MonoBehaviour)
public:
    using Vector2 = OrvexEngine::Vector2;
    using Vector3 = OrvexEngine::Vector3;
    using Color = OrvexEngine::Color;
    template <class E> using ArrayRef = zembla::Ref<zembla::Array<E>>;
    using StringArray = ArrayRef<zembla::Ref<zembla::String>>;

    void Ctor();

    // In the order of their slots.
    virtual void Awake();
    virtual void ResetLabels();
    virtual void ClearLabelTexts();
    // CheckRefresh by name at once and then every 6 s.
    virtual void StartAutoRefresh();
    // Refreshes the first time and then when the last refresh is more than
    // 30.0 minutes old.
    virtual void CheckRefresh();
    virtual void Refresh();
    virtual void LogRefresh();
    virtual zembla::Ref<zembla::IEnumerator> DownloadPathData();
    virtual zembla::Ref<zembla::IEnumerator> ParsePathData();
    virtual zembla::Ref<zembla::IEnumerator> DownloadLabelData();
    virtual zembla::Ref<zembla::IEnumerator> ParseLabelData();
    // The window of 2n samples stepSeconds apart around now, and both lines
    // through it; nothing while the path data is not ready.
    virtual void BuildLines();
    virtual zembla::Ref<zembla::IEnumerator> OpenPathView();
    virtual void ClosePathView();
    virtual zembla::Ref<zembla::IEnumerator> SweepLines();
    virtual zembla::Ref<zembla::IEnumerator> FadeOutTint();
    virtual void RebuildLines();
    virtual void DestroyLines();
    virtual void UpdateLabel();
    virtual void PulseLabel();
    virtual zembla::Ref<zembla::IEnumerator> MoveMarker();
    // The time lookups: t in the time keeper's whole seconds, interpolated
    // between the two records that bracket it. While the data is not ready
    // they give their empty results; where no segment holds t, (0, 1, 0) for
    // the points, (0, 0) for the angles, false, and the empty text.
    virtual Vector3 PathPointAt(int32_t time);
    // t clamped to the path's first and last time; 0 while not ready.
    virtual int32_t ClampTime(int32_t time);
    virtual Vector2 AnglesAt(int32_t time);
    virtual Vector3 NearPointAt(int32_t time);
    virtual Vector3 HorizonPointAt(int32_t time);
    virtual bool FlagAt(int32_t time);
    virtual zembla::Ref<zembla::String> LabelAt(int32_t time);
    virtual zembla::Ref<zembla::String> LabelTimeTextAt(int32_t time);
    virtual zembla::Ref<zembla::String> CleanLabel(zembla::Ref<zembla::String> text);
    virtual void ShowLabelTexts();
    virtual void TrackNearestPoint();
    virtual void PulseNearestLabel();
    virtual void FadeOutNearestLabel(float duration);
    virtual void ShowPathMarker(bool ignored, bool turnCamera);
    virtual zembla::Ref<zembla::IEnumerator> WatchCameraDrag();
    virtual void HidePathMarker();

    static zembla::Ref<PathLineView> instance;

    // Scene data.
    zembla::Ref<OrvexEngine::Object> logTarget;
    zembla::Ref<PathMarkerSettings> markerSettings;
    zembla::Ref<text_kit::TextKitBase> labelTextA;
    zembla::Ref<text_kit::TextKitBase> labelTextB;
    zembla::Ref<text_kit::TextKitBase> nearTimeText;
    zembla::Ref<FadeTweenEffect> labelEffect;
    zembla::Ref<OrvexEngine::AnimationCurve> widthCurve;
    zembla::Ref<OrvexEngine::Material> lineAMaterial;
    zembla::Ref<OrvexEngine::Material> lineBMaterial;
    int32_t futurePaletteIndexPlain;
    int32_t futurePaletteIndexFlagged;
    Color pastColourPlain;
    Color pastColourFlagged;
    Color nearColourPlain;
    Color nearColourFlagged;
    zembla::Ref<OrvexEngine::Transform> markerTransform;
    zembla::Ref<FadeTweenEffect> showEffect;
    zembla::Ref<FadeTweenEffect> labelPulseEffect;
    zembla::Ref<FadeTweenEffect> nearestLabelEffect;
    zembla::Ref<OrvexEngine::Animator> showAnimator;
    zembla::Ref<OrvexEngine::AnimationCurve> sweepWidthCurve;
    zembla::Ref<OrvexEngine::AnimationCurve> sweepColourCurve;
    zembla::Ref<OrvexEngine::Transform> nearestMarker;
    int32_t halfWindowCount;

    // From construction.
    float pathRadius;
    int32_t stepSeconds;
    bool tintIdle;

    // The path data; each parse replaces the arrays.
    StringArray pathLines;
    ArrayRef<int32_t> pathTimes;
    StringArray pathTimeTexts;
    ArrayRef<Vector2> pathAngles;
    ArrayRef<Vector3> pathPoints;
    ArrayRef<Vector3> nearPoints;
    ArrayRef<Vector3> horizonPoints;
    ArrayRef<bool> pathFlags;
    bool pathDataReady;

    // The label data.
    StringArray labelLines;
    StringArray labelTexts;
    ArrayRef<int32_t> labelTimes;
    StringArray labelTimeTexts;
    bool labelDataReady;

    // The window of the last BuildLines.
    ArrayRef<Vector3> windowPoints;
    ArrayRef<Vector3> windowNearPoints;
    ArrayRef<Vector3> windowHorizonPoints;
    ArrayRef<bool> windowFlags;
    ArrayRef<int32_t> windowTimes;
    ArrayRef<zembla::DateTime> windowDates;
    ArrayRef<Vector2> windowAngles;
    ArrayRef<Color> lineAColours;
    ArrayRef<Color> lineBColours;
    ArrayRef<float> baseWidths;
    ArrayRef<Color> sweepColours;
    ArrayRef<float> sweepWidths;
    zembla::Ref<line_kit::LineObject> lineA;
    zembla::Ref<line_kit::LineObject> lineB;
    bool linesBuilt;

    // What the lookups write.
    float progress;
    float segmentWidth;
    Vector3 segmentStart;
    Vector3 segmentEnd;
    Vector3 segmentStartAngles;
    Vector3 segmentEndAngles;
    Vector3 lastPoint;
    Vector2 currentAngles;

    bool refreshedOnce;
    zembla::DateTime lastRefresh;
    zembla::Ref<OrvexEngine::GameObject> debugMarkerRoot;

    // The presentation's state.
    bool pathViewOpen;
    bool labelShown;
    bool tintStopRequest;
    bool watchDrag;
    bool trackingBusy;
    zembla::Ref<zembla::String> labelTop;
    zembla::Ref<zembla::String> labelBottom;
    zembla::Ref<zembla::String> nearestLabelTop;
    zembla::Ref<zembla::String> nearestLabelBottom;
    zembla::Ref<zembla::String> nearestTimeText;
    Vector3 nearestPoint;
    int32_t nearestIndex;
    float nearestDistance;
    float lastDistance;
    float markerElevation;
    float markerAzimuth;

private:
    // progress of t over the time array (differences in int32).
    float ProgressOver(const ArrayRef<int32_t>& times, int32_t time);
    // The point lookup over one of the three point arrays.
    Vector3 PointAt(const ArrayRef<Vector3>& points, int32_t time);
    zembla::Ref<zembla::String> LabelLookup(const StringArray& texts, int32_t time);
};
} // namespace app_scripts
