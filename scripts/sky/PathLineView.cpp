/*
 * Downloads a path and its labels as text, parses them into parallel arrays, and draws the stretch
 * around the current time as two lines with a moving marker. BuildLines samples a window of times
 * from those arrays, while the repeating UpdateLabel and TrackNearestPoint keep the texts current.
 * A time is looked up through ProgressOver, which turns it into a share of the path, and
 * FindPathSegment, which turns the share into a record index. The lookups depend on segmentWidth,
 * set by MoveMarker, and on pathDataReady, which is false while a path download is under way.
 */
#include "scripts/sky/PathLineView.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/Renderer.h"
#include "managed/OrvexEngine/Time.h"
#include "managed/OrvexEngine/WWW.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/sky/CameraRig.h"
#include "scripts/sky/ColourHelper.h"
#include "scripts/sky/LoadingController.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SkyAngleMath.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/SkyServices.h"
#include "scripts/sky/SkyTextParsing.h"
#include "scripts/sky/TimeKeeper.h"

#include <cmath>

namespace app_scripts
{
using OrvexEngine::Color;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using zembla::Ref;
using zembla::String;

// Set in Awake; PagePanel reaches the view through it, so it must not be used before then.
Ref<PathLineView> PathLineView::instance;

namespace
{
// A little less than the default path radius of 4.2, so the second line and the horizon points lie
// inside the path.
constexpr float kNearRadius = 4.01f;
constexpr float kRefreshIntervalSeconds = 6.0f;
// The age is tested on each 6 second tick, so a refresh starts within about 6 seconds of the data
// passing this age.
constexpr double kRefreshAgeMinutes = 30.0;
constexpr float kLineWidth = 4.0f;
constexpr float kScreenWidthShare = 0.003f;
constexpr float kDebugMarkerScale = 0.05f;

Ref<String> Text(std::u16string_view text)
{
    return String::FromUtf16(text);
}

// The difference of two int32 values as the runtime's unchecked arithmetic
// takes it (wrapping).
int32_t WrappingDifference(int32_t a, int32_t b)
{
    // Unsigned subtraction wraps by definition, where a signed overflow would be undefined in C++.
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Stands for a time off the path; it differs from the zero vector that PointAt gives while there
// is no data.
const Vector3 kNoPoint(0.0f, 1.0f, 0.0f);
} // namespace

// Finds the g with g * width <= position < (g + 1) * width, or -1. With 101 records the width is
// 0.01: position 0.505 gives the quotient 50.5, the scan starts at 48 and stops at 50. Position 1
// falls in the last record's own segment, and so does a position less than one width beyond it.
// Further out, or below 0, there is no segment.
int32_t FindPathSegment(float position, float width, int32_t count)
{
    const auto holds = [position, width](int32_t g)
    {
        const float start = static_cast<float>(g) * width;
        return start <= position && position < width + start;
    };
    // Negative, infinite or NaN input skips the shortcut and scans from the first record. A path
    // of one record has an infinite width and finds no segment.
    int32_t first = 0;
    // g * width grows with g, so no segment more than two before the quotient
    // can reach the position; the scan starts there.
    if (width > 0.0f && std::isfinite(width) && position >= 0.0f && std::isfinite(position))
    {
        const float quotient = position / width;
        // Compared as a float before the cast, because converting a quotient too large for an
        // int32 is undefined in C++.
        first = quotient >= static_cast<float>(count) ? count : static_cast<int32_t>(quotient);
        first = first > 2 ? first - 2 : 0;
    }
    for (int32_t g = first; g <= count - 1; ++g)
    {
        if (holds(g))
            return g;
        // The starts grow with g, so once one lies past the position no later segment can hold it.
        if (static_cast<float>(g) * width > position)
            return -1;
    }
    return -1;
}

// tintIdle must start true: FadeOutTint waits for it, and it is otherwise raised at the end of a
// fade. stepSeconds is the spacing of the samples that BuildLines takes.
void PathLineView::Ctor()
{
    pathRadius = 4.2f;
    stepSeconds = 15;
    tintIdle = true;
}

void PathLineView::Awake()
{
    instance = this;
}

void PathLineView::ResetLabels()
{
    ClearLabelTexts();
}

void PathLineView::ClearLabelTexts()
{
    labelTextA->set_text(String::Empty());
    labelTextB->set_text(String::Empty());
}

// The method is passed as text, so a new name for CheckRefresh has to be carried into
// kMethodCheckRefresh and into the registration at the end.
void PathLineView::StartAutoRefresh()
{
    InvokeRepeating(Text(kMethodCheckRefresh), 0.0f, kRefreshIntervalSeconds);
}

// The first tick refreshes without looking at lastRefresh, which has not been stamped yet.
void PathLineView::CheckRefresh()
{
    if (!refreshedOnce)
    {
        Refresh();
        return;
    }
    if ((TimeKeeper::instance->zoneNow - lastRefresh).get_TotalMinutes() > kRefreshAgeMinutes)
        Refresh();
}

void PathLineView::Refresh()
{
    // The two downloads run side by side and neither waits for the other, so labels may arrive
    // before the path or after it.
    StartCoroutine(DownloadPathData());
    StartCoroutine(DownloadLabelData());
    // Stamped when the downloads start, not when they end, so a failed download is tried again
    // after the usual 30 minutes.
    lastRefresh = TimeKeeper::instance->zoneNow;
    refreshedOnce = true;
    LogRefresh();
}

void PathLineView::LogRefresh()
{
    if (OrvexEngine::Object::op_Implicit(logTarget.Get()))
        print(Text(kRefreshLogText));
}

Ref<zembla::IEnumerator> PathLineView::DownloadPathData()
{
    // From here the lookups give their defaults. A failed request leaves the flag false, so that
    // lasts until a later download succeeds.
    pathDataReady = false;
    Ref<OrvexEngine::WWW> request = zembla::New<OrvexEngine::WWW>(SkyServiceAddress(kPathDataUrl));
    co_yield request;
    if (!request->get_error().IsNull())
    {
        print(String::Concat(Text(kDownloadErrorLogPrefix), request->get_error()));
        co_return;
    }
    const StringArray pieces =
        SplitAtFirstChar(RemoveText(request->get_text(), kStrippedText), kFieldSeparator);
    pathLines = zembla::Array<Ref<String>>::New(pieces->Length());
    for (int32_t i = 0; i < pieces->Length(); ++i)
        (*pathLines)[i] = (*pieces)[i];
    // Raised before the parsing. ParsePathData fills its arrays before its first yield, so no
    // other coroutine finds them half filled once it has begun.
    pathDataReady = true;
    co_yield StartCoroutine(ParsePathData());
}

Ref<zembla::IEnumerator> PathLineView::ParsePathData()
{
    // The last piece is not read as a record: 41 pieces give 40 records. The seven arrays below
    // share this length and one index, and the lookups rely on that.
    const int32_t records = pathLines->Length() - 1;
    pathTimes = zembla::Array<int32_t>::New(records);
    pathTimeTexts = zembla::Array<Ref<String>>::New(records);
    pathPoints = zembla::Array<Vector3>::New(records);
    nearPoints = zembla::Array<Vector3>::New(records);
    horizonPoints = zembla::Array<Vector3>::New(records);
    pathFlags = zembla::Array<bool>::New(records);
    pathAngles = zembla::Array<Vector2>::New(records);
    const bool markers = markerSettings->showDebugMarkers;
    if (markers)
    {
        // The spheres are parented to the root, so each parse replaces the root to clear those of
        // the parse before.
        if (OrvexEngine::Object::op_Implicit(debugMarkerRoot.Get()))
            OrvexEngine::Object::Destroy(debugMarkerRoot.Get());
        debugMarkerRoot = zembla::New<OrvexEngine::GameObject>(Text(kDebugMarkerRootName).Get());
    }
    if (records < 1)
    {
        co_yield nullptr;
        co_return;
    }
    const Ref<SkyAngleMath> angles = SkyAngleMath::instance;
    const Ref<TimeKeeper> clock = TimeKeeper::instance;
    for (int32_t i = 0; i < records; ++i)
    {
        // The fields go by position: elevation and azimuth in radians, the flag, then the time as
        // date text. The two angles give three points: one at the path radius, one at the near
        // radius, and one at the near radius with elevation 0.
        const StringArray fields = SplitAtFirstChar((*pathLines)[i], kPathFieldSeparator);
        (*pathFlags)[i] = ParseBooleanText((*fields)[2]);
        // Each conversion of the same text gives the same degrees: read once.
        const float elevation = angles->RadiansToDegrees((*fields)[0]);
        const float azimuth = angles->RadiansToDegrees((*fields)[1]);
        (*pathAngles)[i] = Vector2(elevation, azimuth);
        (*pathPoints)[i] = angles->AnglesToDirection(elevation, azimuth, pathRadius);
        (*nearPoints)[i] = angles->AnglesToDirection(elevation, azimuth, kNearRadius);
        (*horizonPoints)[i] = angles->AnglesToDirection(0.0f, azimuth, kNearRadius);
        const zembla::DateTime when = zembla::DateTime::Parse((*fields)[3]);
        (*pathTimes)[i] = clock->UnixSecondsOf(when);
        (*pathTimeTexts)[i] = when.ToString();
        if (markers)
        {
            Ref<OrvexEngine::GameObject> sphere =
                OrvexEngine::GameObject::CreatePrimitive(OrvexEngine::kPrimitiveSphere);
            sphere->GetComponent<OrvexEngine::Renderer>()->set_material(markerSettings->debugMarkerMaterial);
            sphere->get_transform()->set_parent(debugMarkerRoot->get_transform());
            sphere->get_transform()->set_localScale(
                Vector3(kDebugMarkerScale, kDebugMarkerScale, kDebugMarkerScale));
            sphere->get_transform()->set_position((*pathPoints)[i]);
        }
    }
    co_yield nullptr;
}

Ref<zembla::IEnumerator> PathLineView::DownloadLabelData()
{
    // Works like DownloadPathData, but removes a second text before splitting and reports through
    // its own flag.
    labelDataReady = false;
    Ref<OrvexEngine::WWW> request = zembla::New<OrvexEngine::WWW>(SkyServiceAddress(kLabelDataUrl));
    co_yield request;
    if (!request->get_error().IsNull())
    {
        print(String::Concat(Text(kDownloadErrorLogPrefix), request->get_error()));
        co_return;
    }
    const Ref<String> text = RemoveText(RemoveText(request->get_text(), kStrippedText), kLabelStrippedText);
    const StringArray pieces = SplitAtFirstChar(text, kFieldSeparator);
    labelLines = zembla::Array<Ref<String>>::New(pieces->Length());
    for (int32_t i = 0; i < pieces->Length(); ++i)
        (*labelLines)[i] = (*pieces)[i];
    labelDataReady = true;
    co_yield StartCoroutine(ParseLabelData());
}

Ref<zembla::IEnumerator> PathLineView::ParseLabelData()
{
    const int32_t records = labelLines->Length() - 1;
    labelTexts = zembla::Array<Ref<String>>::New(records);
    labelTimes = zembla::Array<int32_t>::New(records);
    labelTimeTexts = zembla::Array<Ref<String>>::New(records);
    const Ref<TimeKeeper> clock = TimeKeeper::instance;
    for (int32_t i = 0; i < records; ++i)
    {
        // Here the time comes first and the text second, unlike in the path records. The time text
        // kept is the parsed date written out again, which TrackNearestPoint later parses back.
        const StringArray fields = SplitAtFirstChar((*labelLines)[i], kLabelFieldSeparator);
        (*labelTexts)[i] = (*fields)[1];
        const zembla::DateTime when = zembla::DateTime::Parse((*fields)[0]);
        (*labelTimes)[i] = clock->UnixSecondsOf(when);
        (*labelTimeTexts)[i] = when.ToString();
    }
    co_yield nullptr;
}

// Samples 2n times, stepSeconds apart, beginning n steps before now. With n = 4 and a step of 15
// seconds the times run from now - 60 to now + 45. Without path data the lines already drawn are
// left as they are.
void PathLineView::BuildLines()
{
    if (!pathDataReady)
        return;
    // An empty path raises the index error here, as the first lookup would.
    (void)(*pathTimes)[0];
    // Must be at least 1; with 0 the segment count below would be -1.
    const int32_t n = halfWindowCount;
    const int32_t samples = 2 * n;
    // One fewer than the samples, because a width or colour belongs to the stretch between two
    // neighbouring points.
    const int32_t segments = samples - 1;
    windowPoints = zembla::Array<Vector3>::New(samples);
    windowNearPoints = zembla::Array<Vector3>::New(samples);
    windowHorizonPoints = zembla::Array<Vector3>::New(samples);
    windowFlags = zembla::Array<bool>::New(samples);
    windowTimes = zembla::Array<int32_t>::New(samples);
    windowDates = zembla::Array<zembla::DateTime>::New(samples);
    windowAngles = zembla::Array<Vector2>::New(samples);
    sweepWidths = zembla::Array<float>::New(segments);
    sweepColours = zembla::Array<Color>::New(segments);
    lineAColours = zembla::Array<Color>::New(segments);
    lineBColours = zembla::Array<Color>::New(segments);
    baseWidths = zembla::Array<float>::New(segments);
    const Ref<TimeKeeper> clock = TimeKeeper::instance;
    for (int32_t i = 0; i < samples; ++i)
    {
        const int32_t now = clock->textUnixSeconds;
        const int32_t t = now + stepSeconds * (i - n);
        (*windowPoints)[i] = PathPointAt(t);
        (*windowNearPoints)[i] = NearPointAt(t);
        (*windowHorizonPoints)[i] = HorizonPointAt(t);
        (*windowFlags)[i] = FlagAt(t);
        (*windowTimes)[i] = ClampTime(t);
        (*windowDates)[i] = clock->UtcFromUnix((*windowTimes)[i]);
        (*windowAngles)[i] = AnglesAt(t);
        // The last sample starts no segment, so colours and widths end one earlier. The width
        // follows widthCurve along the line and grows with the screen: at 1000 pixels a curve
        // value of 1 gives 3.
        if (i < segments)
        {
            const bool flagged = FlagAt(t);
            // The clamped time is compared, so a sample beyond the path's end counts with the last
            // record's time. The sample at now itself takes the past colours.
            if ((*windowTimes)[i] > now)
                (*lineAColours)[i] = (*ColourHelper::instance->palette)[flagged ? futurePaletteIndexFlagged
                                                                                : futurePaletteIndexPlain];
            else
                (*lineAColours)[i] = flagged ? pastColourFlagged : pastColourPlain;
            (*lineBColours)[i] = flagged ? nearColourFlagged : nearColourPlain;
            (*baseWidths)[i] = widthCurve->Evaluate(static_cast<float>(i) / static_cast<float>(segments)) *
                               (static_cast<float>(OrvexEngine::Screen::get_width()) * kScreenWidthShare);
        }
    }
    // The old lines must go before the members are overwritten, since lineA and lineB are the
    // handles they are destroyed through.
    DestroyLines();
    const int32_t lastDrawn = pathLines->Length() - 3;
    lineA = zembla::New<line_kit::LineObject>(Text(kLineAName), windowPoints, lineAMaterial, kLineWidth,
                                              line_kit::LineKind::Strip);
    lineA->ApplyColors(lineAColours);
    lineA->ApplyWidths(baseWidths);
    lineA->SetVisibleFrom(1);
    lineA->SetVisibleTo(lastDrawn);
    lineA->DrawEveryFrame();
    // Follows the near points with its own colours and material, but shares the widths of line A.
    lineB = zembla::New<line_kit::LineObject>(Text(kLineBName), windowNearPoints, lineBMaterial, kLineWidth,
                                              line_kit::LineKind::Strip);
    lineB->ApplyColors(lineBColours);
    lineB->ApplyWidths(baseWidths);
    lineB->SetVisibleFrom(1);
    lineB->SetVisibleTo(lastDrawn);
    lineB->DrawEveryFrame();
    linesBuilt = true;
}

namespace
{
constexpr float kOpenZoom = 16.0f;
constexpr float kClosedZoom = 5.0f;
constexpr float kOpenPitchStep = 20.0f;
constexpr float kLabelRepeatSeconds = 0.5f;
constexpr float kTrackRepeatSeconds = 0.01f;
constexpr float kDragWatchThreshold = 0.5f;
constexpr float kNearTimeDrop = 0.2f;
constexpr float kNoNearestDistance = 1000.0f;
constexpr int32_t kLabelPulseCurve = 25;
constexpr int32_t kNearestPulseCurve = 14;

// A reference that was never set raises an error, while a line whose game object is gone gives
// false. OpenPathView therefore needs BuildLines to have run; ClosePathView gets here only after
// OpenPathView has passed the same test.
bool LineAlive(const Ref<line_kit::LineObject>& line)
{
    if (line.IsNull())
        zembla::RaiseNullReferenceException();
    const Ref<OrvexEngine::GameObject> object = line->GetLineGameObject();
    return !object.IsNull() && OrvexEngine::Object::op_Implicit(object.Get());
}

Ref<zembla::Array<Ref<OrvexEngine::AnimationCurve>>> ControllerCurves()
{
    return SceneController::instance->curves;
}

// Part `part` of a label split at the path field separator; a part the
// label does not have reads as the empty text.
Ref<String> LabelPart(const Ref<zembla::Array<Ref<String>>>& parts, int32_t part)
{
    return part < parts->Length() ? (*parts)[part] : String::Empty();
}

// The text before the first occurrence of the character; the whole text
// when it does not occur.
Ref<String> CutAt(const Ref<String>& text, char16_t cut)
{
    const int32_t length = text->get_Length();
    for (int32_t i = 0; i < length; ++i)
    {
        if (text->get_Chars(i) == cut)
            return text->Substring(0, i);
    }
    return text;
}
} // namespace

// Does nothing unless line A still exists. The tint turns white after 0.05 seconds, the fader
// comes in at 0.15 and begins its 2 second fade-out at 1.15.
Ref<zembla::IEnumerator> PathLineView::OpenPathView()
{
    if (!LineAlive(lineA))
        co_return;
    CameraRig* rig = CameraRig::instance.Get();
    if (rig == nullptr)
        zembla::RaiseNullReferenceException();
    rig->SetZoomTarget(kOpenZoom);
    rig->tracking = false;
    // Moves the pitch 20 towards the other sign: 30 becomes 10, 10 becomes -10 and -5 becomes 15.
    rig->pitchTarget =
        rig->pitchTarget >= 0.0f ? rig->pitchTarget - kOpenPitchStep : rig->pitchTarget + kOpenPitchStep;
    rig->anchored = false;
    // Set before the first wait, so ClosePathView takes effect even while this routine is still
    // running.
    pathViewOpen = true;
    StartCoroutine(WatchCameraDrag());
    StartCoroutine(SweepLines());
    co_yield zembla::New<OrvexEngine::WaitForSeconds>(0.05f);
    OrvexEngine::Shader::SetGlobalColor(Text(kFadeTintProperty), Color(1.0f, 1.0f, 1.0f, 1.0f));
    co_yield zembla::New<OrvexEngine::WaitForSeconds>(0.1f);
    SceneController::instance->pathRefs->fader->FadeIn(0.2f);
    co_yield zembla::New<OrvexEngine::WaitForSeconds>(1.0f);
    SceneController::instance->pathRefs->fader->FadeOut(2.0f);
}

// Returns at once when the view is not open, so PagePanel::Leave can call it without asking. Texts
// and tint are reset in any case; the camera is put back only when the line still exists.
void PathLineView::ClosePathView()
{
    if (!pathViewOpen)
        return;
    pathViewOpen = false;
    labelShown = false;
    CancelInvoke(Text(kMethodRebuildLines));
    StartCoroutine(FadeOutTint());
    nearTimeText->set_text(String::Empty());
    FadeOutNearestLabel(0.0f);
    if (!LineAlive(lineA))
        return;
    CameraRig* rig = CameraRig::instance.Get();
    if (rig == nullptr)
        zembla::RaiseNullReferenceException();
    rig->SetZoomTarget(kClosedZoom);
    rig->anchored = true;
    SceneController::instance->pathRefs->fader->FadeOut(0.2f);
    // The drag watcher may still be waiting, or may already have started the repeating tracker.
    // Clearing the flag ends the first, cancelling the invoke ends the second.
    watchDrag = false;
    CancelInvoke(Text(kMethodTrackNearest));
    FadeOutNearestLabel(0.75f);
}

// Runs a highlight along line A for about one second, while both lines take the changing widths.
// shift climbs from -1 to 1 and f falls from 1 at the first segment to 1/m at the last, so the
// first segment enters the curves' 0 to 1 range earliest. With four segments, halfway through, the
// curves are read at 1, 0.75, 0.5 and 0.25.
Ref<zembla::IEnumerator> PathLineView::SweepLines()
{
    float elapsed = 0.0f;
    for (float& width : *sweepWidths)
        width = 0.0f;
    lineA->ApplyWidths(sweepWidths);
    while (elapsed < 1.0f)
    {
        elapsed += OrvexEngine::Time::get_deltaTime();
        const float shift = OrvexEngine::Mathf::Lerp(-1.0f, 1.0f, elapsed);
        // Read again at each step, because BuildLines may replace the arrays and the lines between
        // two steps.
        const int32_t m = sweepWidths->Length();
        const Ref<ColourHelper> colours = ColourHelper::instance;
        const Color highlight = (*colours->palette)[colours->lineColourIndex];
        for (int32_t c = 0; c < m; ++c)
        {
            // The factor 2 in the width makes a curve value of 0.5 give the base width and a value
            // of 1 double it.
            const float f = static_cast<float>(m - c) / static_cast<float>(m);
            (*sweepWidths)[c] = sweepWidthCurve->Evaluate(f + shift) * 2.0f * (*baseWidths)[c];
            (*sweepColours)[c] =
                Color::Lerp((*lineAColours)[c], highlight, sweepColourCurve->Evaluate(f + shift));
        }
        lineA->ApplyColors(sweepColours);
        lineA->ApplyWidths(sweepWidths);
        lineB->ApplyWidths(sweepWidths);
        co_yield nullptr;
    }
}

// Lets one fade at a time write the tint. A new call raises tintStopRequest, waits until the
// running fade has seen it and gone idle, and then takes over.
Ref<zembla::IEnumerator> PathLineView::FadeOutTint()
{
    tintStopRequest = true;
    while (!tintIdle)
        co_yield nullptr;
    tintIdle = false;
    // Cleared before the loop, or this fade would obey its own request and stop at once.
    tintStopRequest = false;
    float alpha = 1.0f;
    while (true)
    {
        if (tintStopRequest)
        {
            tintIdle = true;
            co_return;
        }
        OrvexEngine::Shader::SetGlobalColor(Text(kFadeTintProperty), Color(1.0f, 1.0f, 1.0f, alpha));
        // Falls by 2 per second, so the whole fade takes about half a second.
        alpha -= 2.0f * OrvexEngine::Time::get_deltaTime();
        co_yield nullptr;
        if (alpha <= 0.0f)
        {
            tintIdle = true;
            co_return;
        }
    }
}

// Gives the rebuild a method of its own, whose invokes ClosePathView cancels by name.
void PathLineView::RebuildLines()
{
    BuildLines();
}

void PathLineView::DestroyLines()
{
    // Both lines are null at the first build, when there is nothing to destroy yet.
    if (!lineA.IsNull())
        line_kit::LineObject::DestroyLine(lineA);
    if (!lineB.IsNull())
        line_kit::LineObject::DestroyLine(lineB);
}

// Repeats every half second from ShowPathMarker until HidePathMarker. The marker step is started
// first because it sets segmentWidth, which the label lookup reads. The labels belong to the
// current time until the camera is dragged in the open path view; after that they show what
// TrackNearestPoint found.
void PathLineView::UpdateLabel()
{
    StartCoroutine(MoveMarker());
    markerTransform->LookAt(LoadingController::instance->lookTarget.Get());
    // Raised once for each opening of the path view; ClosePathView lowers it again, which returns
    // the labels to the current time.
    if (!labelShown && CameraRig::instance->dragging && pathViewOpen)
    {
        labelEffect->FadeIn(0.25f);
        labelShown = true;
    }
    const Ref<String> label = LabelAt(TimeKeeper::instance->textUnixSeconds);
    if (label.IsNull())
        zembla::RaiseNullReferenceException();
    const Ref<zembla::Array<Ref<String>>> parts = label->Split(kPathFieldSeparator[0]);
    // A label needs exactly one separator to have a top and a bottom. With none or several both
    // texts go blank, whichever point is being followed.
    if (parts->Length() != 2)
    {
        labelTop = String::Empty();
        labelBottom = String::Empty();
    }
    else if (labelShown)
    {
        // The pulse plays when either text has changed, not on every half-second pass.
        if (!String::op_Equality(labelTop, nearestLabelTop) ||
            !String::op_Equality(labelBottom, nearestLabelBottom))
            PulseLabel();
        labelTop = nearestLabelTop;
        labelBottom = nearestLabelBottom;
        nearTimeText->set_text(nearestTimeText);
    }
    else
    {
        labelTop = CleanLabel((*parts)[0]);
        labelBottom = CleanLabel((*parts)[1]);
    }
    ShowLabelTexts();
}

void PathLineView::PulseLabel()
{
    StartCoroutine(
        labelPulseEffect->SettleScaleTween((*ControllerCurves())[kLabelPulseCurve], 0.0f, 0.3f, 1.0f));
    labelTextA->set_text(labelTop);
    labelTextB->set_text(labelBottom);
}

Ref<zembla::IEnumerator> PathLineView::MoveMarker()
{
    if (!pathDataReady)
        co_return;
    const int32_t now = TimeKeeper::instance->textUnixSeconds;
    const int32_t records = pathPoints->Length();
    progress = ProgressOver(pathTimes, now);
    // The share of the path that one step between records covers: 0.25 for 5 records. The other
    // lookups use this stored value, so this routine has to run before them whenever the number of
    // records changes.
    segmentWidth = 1.0f / static_cast<float>(records - 1);
    const int32_t g = FindPathSegment(progress, segmentWidth, records);
    // Outside the path's times the marker stays where it was.
    if (g >= 0)
    {
        const Vector3 point = PathPointAt(now);
        const bool lastIndex = g == records - 1;
        const Vector2 startAngles = (*pathAngles)[g];
        const Vector2 endAngles = lastIndex ? (*pathAngles)[pathAngles->Length() - 1] : (*pathAngles)[g + 1];
        // With 5 records and progress 0.6 the time lies 2.4 steps along: segment 2, blended by
        // 0.4.
        currentAngles = Vector2::Lerp(startAngles, endAngles,
                                      progress * static_cast<float>(records - 1) - static_cast<float>(g));
        markerTransform->set_position(point);
        markerElevation = currentAngles.x;
        markerAzimuth = currentAngles.y;
    }
    co_yield nullptr;
}

// Gives 0 at the first time and 1 at the last, without clamping: for times from 1000 to 1600, 1300
// gives 0.5 and 1900 gives 1.5. The times in between are not read, so the records are taken as
// evenly spaced. It needs at least one time; when first and last are equal, the result is infinite
// or NaN.
float PathLineView::ProgressOver(const ArrayRef<int32_t>& times, int32_t time)
{
    const int32_t first = (*times)[0];
    const int32_t last = (*times)[times->Length() - 1];
    return static_cast<float>(WrappingDifference(time, first)) /
           static_cast<float>(WrappingDifference(last, first));
}

// Serves the path, near and horizon lookups. Besides returning the point it overwrites progress,
// the segment members and lastPoint, so these hold the values of the latest call, whichever array
// that read.
Vector3 PathLineView::PointAt(const ArrayRef<Vector3>& points, int32_t time)
{
    progress = ProgressOver(pathTimes, time);
    if (!pathDataReady)
        return Vector3::get_zero();
    const int32_t count = points->Length();
    const int32_t g = FindPathSegment(progress, segmentWidth, count);
    if (g < 0)
        return kNoPoint;
    // The last record has no successor, so it is blended with itself and the result stays on the
    // last point.
    const bool lastIndex = g == count - 1;
    const Vector3 start = (*points)[g];
    const Vector3 end = lastIndex ? (*points)[count - 1] : (*points)[g + 1];
    segmentStart = start;
    segmentEnd = end;
    const Vector2 startAngles = (*pathAngles)[g];
    const Vector2 endAngles = lastIndex ? (*pathAngles)[pathAngles->Length() - 1] : (*pathAngles)[g + 1];
    segmentStartAngles = Vector3(startAngles.x, startAngles.y, 0.0f);
    segmentEndAngles = Vector3(endAngles.x, endAngles.y, 0.0f);
    lastPoint = Vector3::Lerp(start, end, progress * static_cast<float>(count - 1) - static_cast<float>(g));
    return lastPoint;
}

Vector3 PathLineView::PathPointAt(int32_t time)
{
    return PointAt(pathPoints, time);
}

int32_t PathLineView::ClampTime(int32_t time)
{
    progress = ProgressOver(pathTimes, time);
    if (!pathDataReady)
        return 0;
    // Clamped in whole seconds: an interpolation in single precision would
    // move clock times of this era by up to a minute.
    const int32_t first = (*pathTimes)[0];
    const int32_t last = (*pathTimes)[pathTimes->Length() - 1];
    // Written as a negation so that NaN, which a path of one record gives at its own time, also
    // ends at the first time. For a path from 1000 to 1600, 900 gives 1000, 1300 stays and 1700
    // gives 1600.
    if (!(progress > 0.0f))
        return first;
    if (progress >= 1.0f)
        return last;
    return time;
}

// Gives zero angles both without data and off the path, so a caller cannot tell the two apart,
// unlike with PointAt.
Vector2 PathLineView::AnglesAt(int32_t time)
{
    progress = ProgressOver(pathTimes, time);
    if (!pathDataReady)
        return Vector2::get_zero();
    const int32_t count = pathAngles->Length();
    const int32_t g = FindPathSegment(progress, segmentWidth, count);
    if (g < 0)
        return Vector2::get_zero();
    const bool lastIndex = g == count - 1;
    const Vector2 start = lastIndex ? (*pathAngles)[count - 1] : (*pathAngles)[g];
    const Vector2 end = lastIndex ? (*pathAngles)[count - 1] : (*pathAngles)[g + 1];
    return Vector2::Lerp(start, end,
                         progress * static_cast<float>(pathTimes->Length() - 1) - static_cast<float>(g));
}

Vector3 PathLineView::NearPointAt(int32_t time)
{
    return PointAt(nearPoints, time);
}

Vector3 PathLineView::HorizonPointAt(int32_t time)
{
    return PointAt(horizonPoints, time);
}

// Flags are not blended: a time takes the flag of the record that begins its segment. Off the path
// or without data the answer is false.
bool PathLineView::FlagAt(int32_t time)
{
    progress = ProgressOver(pathTimes, time);
    if (!pathDataReady)
        return false;
    const int32_t g = FindPathSegment(progress, segmentWidth, pathPoints->Length());
    return g >= 0 && (*pathFlags)[g];
}

// Null means that the path data is not ready, the empty text that no segment covers the time. The
// difference matters to callers: UpdateLabel raises an error on null but merely blanks its labels
// on the empty text.
Ref<String> PathLineView::LabelLookup(const StringArray& texts, int32_t time)
{
    progress = ProgressOver(labelTimes, time);
    if (!pathDataReady)
        return nullptr;
    const int32_t g = FindPathSegment(progress, segmentWidth, texts->Length());
    if (g < 0)
        return String::Empty();
    return (*texts)[g];
}

Ref<String> PathLineView::LabelAt(int32_t time)
{
    if (labelTimes.IsNull())
        return nullptr;
    // Caught before the lookup, because ProgressOver reads the first and the last time and an
    // empty array has neither.
    if (labelTimes->Length() == 0)
        return String::Empty();
    return LabelLookup(labelTexts, time);
}

Ref<String> PathLineView::LabelTimeTextAt(int32_t time)
{
    return LabelLookup(labelTimeTexts, time);
}

Ref<String> PathLineView::CleanLabel(Ref<String> text)
{
    if (text.IsNull())
        zembla::RaiseNullReferenceException();
    if (String::op_Equality(text, Text(kNoLabelText)))
        return String::Empty();
    // Cutting at one character and then at the other ends the text before whichever comes first.
    // With the two at positions 8 and 5, five characters remain.
    return CutAt(CutAt(text, kLabelCutA[0]), kLabelCutB[0]);
}

// Puts the time text level with the bottom label, or 0.2 lower when that label has text: for a
// label at height 1.0 it goes to 0.8. The height is taken from the label on each call, so the drop
// does not add up.
void PathLineView::ShowLabelTexts()
{
    labelTextA->set_text(labelTop);
    labelTextB->set_text(labelBottom);
    const Ref<OrvexEngine::Transform> near = nearTimeText->get_transform();
    Vector3 position = near->get_position();
    position.y = labelTextB->get_transform()->get_position().y;
    const Ref<String> shown = labelTextB->get_text();
    if (!shown.IsNull() && shown->get_Length() > 0)
        position.y -= kNearTimeDrop;
    near->set_position(position);
}

// Picks the window sample whose horizon point is nearest to the camera's position, which leaves
// the path's elevation out of the choice. The marker then goes to the real path point of that
// sample, and the texts are stored for UpdateLabel to show. It needs BuildLines to have made the
// window.
void PathLineView::TrackNearestPoint()
{
    if (windowAngles.IsNull() || !pathDataReady || trackingBusy)
        return;
    trackingBusy = true;
    // Cleared on every way out, so that one bad step does not stop the
    // tracking for good.
    struct BusyGuard
    {
        bool& busy;
        ~BusyGuard() { busy = false; }
    } guard{trackingBusy};
    const Vector3 aim = CameraRig::instance->viewCamera->get_transform()->get_position();
    // A sample has to be nearer than this to be chosen; if none is, nearestIndex keeps its earlier
    // value. Of two equally near samples the earlier one wins.
    nearestDistance = kNoNearestDistance;
    const Vector3* points = windowHorizonPoints->Data();
    const int32_t count = windowHorizonPoints->Length();
    for (int32_t i = 0; i < count; ++i)
    {
        const float d = Vector3::Distance(points[i], aim);
        lastDistance = d;
        if (d < nearestDistance)
        {
            nearestDistance = d;
            nearestIndex = i;
        }
    }
    nearestPoint = (*windowPoints)[nearestIndex];
    nearestMarker->set_position(nearestPoint);
    const int32_t time = (*windowTimes)[nearestIndex];
    const Ref<String> label = LabelAt(time);
    if (label.IsNull())
        zembla::RaiseNullReferenceException();
    const Ref<zembla::Array<Ref<String>>> parts = label->Split(kPathFieldSeparator[0]);
    // A missing part reads as empty here, while UpdateLabel blanks both texts unless the current
    // label has exactly two parts.
    nearestLabelTop = CleanLabel(LabelPart(parts, 0));
    nearestLabelBottom = CleanLabel(LabelPart(parts, 1));
    // A time that no label record covers has no time text: the nearest time
    // shows none rather than failing the step at every tracking tick.
    const Ref<String> timeText = LabelTimeTextAt(time);
    nearestTimeText = timeText.IsNull() || timeText->get_Length() == 0
                          ? String::Empty()
                          : TimeKeeper::instance->MinutesUntilText(zembla::DateTime::Parse(timeText));
}

void PathLineView::PulseNearestLabel()
{
    nearestLabelEffect->FadeIn(0.2f);
    StartCoroutine(
        nearestLabelEffect->SettleScaleTween((*ControllerCurves())[kNearestPulseCurve], 0.0f, 0.45f, 1.0f));
}

void PathLineView::FadeOutNearestLabel(float duration)
{
    nearestLabelEffect->FadeOut(duration);
}

// The label repeat starts even without path data, but then the camera, the marker effect and the
// animation are left alone.
void PathLineView::ShowPathMarker(bool, bool turnCamera)
{
    InvokeRepeating(Text(kMethodUpdateLabel), 0.0f, kLabelRepeatSeconds);
    if (!pathDataReady)
        return;
    if (turnCamera)
        StartCoroutine(CameraRig::instance->Track());
    showEffect->FadeIn(0.0f);
    OrvexEngine::Shader::SetGlobalColor(Text(kShowTintProperty), Color(1.0f, 1.0f, 1.0f, 1.0f));
    showAnimator->Play(Text(kShowAnimatorState));
}

// Waits for one drag step longer than 0.5, starts the repeating tracker and ends; smaller
// movements are ignored. ClosePathView can end the wait early by clearing watchDrag.
Ref<zembla::IEnumerator> PathLineView::WatchCameraDrag()
{
    watchDrag = true;
    while (watchDrag)
    {
        if (CameraRig::instance->dragDelta.get_magnitude() > kDragWatchThreshold)
        {
            InvokeRepeating(Text(kMethodTrackNearest), 0.0f, kTrackRepeatSeconds);
            PulseNearestLabel();
            watchDrag = false;
        }
        co_yield nullptr;
    }
}

// Ends the repeat that ShowPathMarker started; without that, UpdateLabel would go on moving the
// marker after the page is left.
void PathLineView::HidePathMarker()
{
    showEffect->FadeOut(0.0f);
    labelEffect->FadeOut(0.25f);
    CancelInvoke(Text(kMethodUpdateLabel));
}

// Registered as a type of its own because PathLineView holds it in markerSettings; it is flagged
// serializable as well as public.
void ZemblaDescribe(zembla::ClassBuilder<PathMarkerSettings>& c)
{
    c.Name("", "PathMarkerSettings")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, PathMarkerSettings, showDebugMarkers, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, PathMarkerSettings, debugMarkerMaterial, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(PathMarkerSettings);

// Field names follow the C++ members, while method names are written out as text. The repeating
// calls above pass methods by such text, so these strings and the kMethod constants have to agree.
void ZemblaDescribe(zembla::ClassBuilder<PathLineView>& c)
{
    using T = PathLineView;
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    constexpr uint32_t kField = zembla::kFieldAttrPublic;
    c.Name("", "PathLineView").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &T::instance, kField);
    ZEMBLA_FIELD(c, T, logTarget, kField);
    ZEMBLA_FIELD(c, T, markerSettings, kField);
    ZEMBLA_FIELD(c, T, labelTextA, kField);
    ZEMBLA_FIELD(c, T, labelTextB, kField);
    ZEMBLA_FIELD(c, T, nearTimeText, kField);
    ZEMBLA_FIELD(c, T, labelEffect, kField);
    ZEMBLA_FIELD(c, T, widthCurve, kField);
    ZEMBLA_FIELD(c, T, lineAMaterial, kField);
    ZEMBLA_FIELD(c, T, lineBMaterial, kField);
    ZEMBLA_FIELD(c, T, futurePaletteIndexPlain, kField);
    ZEMBLA_FIELD(c, T, futurePaletteIndexFlagged, kField);
    ZEMBLA_FIELD(c, T, pastColourPlain, kField);
    ZEMBLA_FIELD(c, T, pastColourFlagged, kField);
    ZEMBLA_FIELD(c, T, nearColourPlain, kField);
    ZEMBLA_FIELD(c, T, nearColourFlagged, kField);
    ZEMBLA_FIELD(c, T, markerTransform, kField);
    ZEMBLA_FIELD(c, T, showEffect, kField);
    ZEMBLA_FIELD(c, T, labelPulseEffect, kField);
    ZEMBLA_FIELD(c, T, nearestLabelEffect, kField);
    ZEMBLA_FIELD(c, T, showAnimator, kField);
    ZEMBLA_FIELD(c, T, sweepWidthCurve, kField);
    ZEMBLA_FIELD(c, T, sweepColourCurve, kField);
    ZEMBLA_FIELD(c, T, nearestMarker, kField);
    ZEMBLA_FIELD(c, T, halfWindowCount, kField);
    ZEMBLA_FIELD(c, T, pathRadius, kField);
    ZEMBLA_FIELD(c, T, stepSeconds, kField);
    ZEMBLA_FIELD(c, T, tintIdle, kField);
    ZEMBLA_FIELD(c, T, pathLines, kField);
    ZEMBLA_FIELD(c, T, pathTimes, kField);
    ZEMBLA_FIELD(c, T, pathTimeTexts, kField);
    ZEMBLA_FIELD(c, T, pathAngles, kField);
    ZEMBLA_FIELD(c, T, pathPoints, kField);
    ZEMBLA_FIELD(c, T, nearPoints, kField);
    ZEMBLA_FIELD(c, T, horizonPoints, kField);
    ZEMBLA_FIELD(c, T, pathFlags, kField);
    ZEMBLA_FIELD(c, T, pathDataReady, kField);
    ZEMBLA_FIELD(c, T, labelLines, kField);
    ZEMBLA_FIELD(c, T, labelTexts, kField);
    ZEMBLA_FIELD(c, T, labelTimes, kField);
    ZEMBLA_FIELD(c, T, labelTimeTexts, kField);
    ZEMBLA_FIELD(c, T, labelDataReady, kField);
    ZEMBLA_FIELD(c, T, windowPoints, kField);
    ZEMBLA_FIELD(c, T, windowNearPoints, kField);
    ZEMBLA_FIELD(c, T, windowHorizonPoints, kField);
    ZEMBLA_FIELD(c, T, windowFlags, kField);
    ZEMBLA_FIELD(c, T, windowTimes, kField);
    ZEMBLA_FIELD(c, T, windowDates, kField);
    ZEMBLA_FIELD(c, T, windowAngles, kField);
    ZEMBLA_FIELD(c, T, lineAColours, kField);
    ZEMBLA_FIELD(c, T, lineBColours, kField);
    ZEMBLA_FIELD(c, T, baseWidths, kField);
    ZEMBLA_FIELD(c, T, sweepColours, kField);
    ZEMBLA_FIELD(c, T, sweepWidths, kField);
    ZEMBLA_FIELD(c, T, lineA, kField);
    ZEMBLA_FIELD(c, T, lineB, kField);
    ZEMBLA_FIELD(c, T, linesBuilt, kField);
    ZEMBLA_FIELD(c, T, progress, kField);
    ZEMBLA_FIELD(c, T, segmentWidth, kField);
    ZEMBLA_FIELD(c, T, segmentStart, kField);
    ZEMBLA_FIELD(c, T, segmentEnd, kField);
    ZEMBLA_FIELD(c, T, segmentStartAngles, kField);
    ZEMBLA_FIELD(c, T, segmentEndAngles, kField);
    ZEMBLA_FIELD(c, T, lastPoint, kField);
    ZEMBLA_FIELD(c, T, currentAngles, kField);
    ZEMBLA_FIELD(c, T, refreshedOnce, kField);
    ZEMBLA_FIELD(c, T, lastRefresh, kField);
    ZEMBLA_FIELD(c, T, debugMarkerRoot, kField);
    ZEMBLA_FIELD(c, T, pathViewOpen, kField);
    ZEMBLA_FIELD(c, T, labelShown, kField);
    ZEMBLA_FIELD(c, T, tintStopRequest, kField);
    ZEMBLA_FIELD(c, T, watchDrag, kField);
    ZEMBLA_FIELD(c, T, trackingBusy, kField);
    ZEMBLA_FIELD(c, T, labelTop, kField);
    ZEMBLA_FIELD(c, T, labelBottom, kField);
    ZEMBLA_FIELD(c, T, nearestLabelTop, kField);
    ZEMBLA_FIELD(c, T, nearestLabelBottom, kField);
    ZEMBLA_FIELD(c, T, nearestTimeText, kField);
    ZEMBLA_FIELD(c, T, nearestPoint, kField);
    ZEMBLA_FIELD(c, T, nearestIndex, kField);
    ZEMBLA_FIELD(c, T, nearestDistance, kField);
    ZEMBLA_FIELD(c, T, lastDistance, kField);
    ZEMBLA_FIELD(c, T, markerElevation, kField);
    ZEMBLA_FIELD(c, T, markerAzimuth, kField);
    c.Method<&T::Awake>("Awake", kVirtual);
    c.Method<&T::ResetLabels>("ResetLabels", kVirtual);
    c.Method<&T::ClearLabelTexts>("ClearLabelTexts", kVirtual);
    c.Method<&T::StartAutoRefresh>("StartAutoRefresh", kVirtual);
    c.Method<&T::CheckRefresh>("CheckRefresh", kVirtual);
    c.Method<&T::Refresh>("Refresh", kVirtual);
    c.Method<&T::LogRefresh>("LogRefresh", kVirtual);
    c.Method<&T::DownloadPathData>("DownloadPathData", kVirtual);
    c.Method<&T::ParsePathData>("ParsePathData", kVirtual);
    c.Method<&T::DownloadLabelData>("DownloadLabelData", kVirtual);
    c.Method<&T::ParseLabelData>("ParseLabelData", kVirtual);
    c.Method<&T::BuildLines>("BuildLines", kVirtual);
    c.Method<&T::OpenPathView>("OpenPathView", kVirtual);
    c.Method<&T::ClosePathView>("ClosePathView", kVirtual);
    c.Method<&T::SweepLines>("SweepLines", kVirtual);
    c.Method<&T::FadeOutTint>("FadeOutTint", kVirtual);
    c.Method<&T::RebuildLines>("RebuildLines", kVirtual);
    c.Method<&T::DestroyLines>("DestroyLines", kVirtual);
    c.Method<&T::UpdateLabel>("UpdateLabel", kVirtual);
    c.Method<&T::PulseLabel>("PulseLabel", kVirtual);
    c.Method<&T::MoveMarker>("MoveMarker", kVirtual);
    c.Method<&T::PathPointAt>("PathPointAt", kVirtual);
    c.Method<&T::ClampTime>("ClampTime", kVirtual);
    c.Method<&T::AnglesAt>("AnglesAt", kVirtual);
    c.Method<&T::NearPointAt>("NearPointAt", kVirtual);
    c.Method<&T::HorizonPointAt>("HorizonPointAt", kVirtual);
    c.Method<&T::FlagAt>("FlagAt", kVirtual);
    c.Method<&T::LabelAt>("LabelAt", kVirtual);
    c.Method<&T::LabelTimeTextAt>("LabelTimeTextAt", kVirtual);
    c.Method<&T::CleanLabel>("CleanLabel", kVirtual);
    c.Method<&T::ShowLabelTexts>("ShowLabelTexts", kVirtual);
    c.Method<&T::TrackNearestPoint>("TrackNearestPoint", kVirtual);
    c.Method<&T::PulseNearestLabel>("PulseNearestLabel", kVirtual);
    c.Method<&T::FadeOutNearestLabel>("FadeOutNearestLabel", kVirtual);
    c.Method<&T::ShowPathMarker>("ShowPathMarker", kVirtual);
    c.Method<&T::WatchCameraDrag>("WatchCameraDrag", kVirtual);
    c.Method<&T::HidePathMarker>("HidePathMarker", kVirtual);
}
ZEMBLA_REGISTER(PathLineView);
} // namespace app_scripts
