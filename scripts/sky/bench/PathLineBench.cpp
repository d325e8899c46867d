// The path line view's hot paths against their baselines in the same program:
// BuildLines with a window of 2 x 150 samples over a path of 2,000 records
// (seven lookups per sample, both lines rebuilt) against the same 300 sample
// lookups over std::vectors, the parse of a 2,000-record path reply
// against std::from_chars with a fixed-format date parse, and one step of the
// nearest-point tracking over the 300-point window (the distance loop, the
// marker, the label split and the time text) against the same distance loop
// over a std::vector.

#include "Runtime/Camera/MeshFilter/MeshFilter.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "managed/OrvexEngine/Camera.h"
#include "scripts/Lines/LineObject.h"
#include "scripts/sky/CameraRig.h"
#include "scripts/sky/ColourHelper.h"
#include "scripts/sky/PathLineView.h"
#include "scripts/sky/SkyAngleMath.h"
#include "scripts/sky/TimeKeeper.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
using app_scripts::PathLineView;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;

// The records lie one minute apart and cover 2,000 minutes, about 33 hours. The start value is
// 2016-11-02 00:00:00 UTC, the time RecordTime gives for index 0, so the generated text and the
// plain vectors describe the same times.
constexpr int32_t kRecords = 2000;
constexpr int32_t kHalfWindow = 150;
constexpr int32_t kStart = 1478044800;
constexpr int32_t kRecordSeconds = 60;

// The phone screen the widths are quoted for.
class BenchScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 750; }
    int GetHeight() const override { return 1334; }
};

// Filled by RunBenchmarkBody before the benchmarks run. The view and the clock belong to its world
// and must not be used after that block; the reply text is an ordinary string read by both
// parsers.
PathLineView* s_View = nullptr;
app_scripts::TimeKeeper* s_Clock = nullptr;
std::string s_Reply;

// Gives the wall-clock text of a record, with one minute per index. Index 1999 has 1999 / 1440 = 1
// day, 1999 / 60 = 33 hours, which is 9 after the remainder by 24, and 19 minutes: "2016-11-03
// 09:19:00". The month is fixed, so the index must not run past the end of November.
std::string RecordTime(int32_t index)
{
    const int32_t minutes = index;
    char text[32];
    std::snprintf(text, sizeof(text), "2016-11-%02d %02d:%02d:00", 2 + minutes / 1440, minutes / 60 % 24,
                  minutes % 60);
    return text;
}

// Writes each record as elevation, azimuth, flag and time, split by semicolons and closed by a
// bar. The first is "0.200000;-3.000000;true;2016-11-02 00:00:00|". The angles are in radians,
// with the azimuth rising from -3.0 to just under 3.0, and every seventh flag is true.
std::string BuildReply()
{
    std::string reply;
    for (int32_t i = 0; i < kRecords; ++i)
    {
        char fields[64];
        std::snprintf(fields, sizeof(fields), "%.6f;%.6f;%s;", 0.2 + 0.0005 * i, -3.0 + 0.003 * i,
                      i % 7 == 0 ? "true" : "false");
        reply += fields + RecordTime(i) + "|";
    }
    return reply;
}

void BM_BuildLines(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Needs the parsed path and the clock time that RunBenchmarkBody set. Each call makes both
        // lines anew, so the cost of replacing the previous ones is included.
        s_View->BuildLines();
        benchmark::DoNotOptimize(s_View->lineA.Get());
    }
}
BENCHMARK(BM_BuildLines)->Unit(benchmark::kMillisecond);

// The same window over plain vectors: per sample the bracketing record by a
// scan from the front, the three interpolated points, the angles, the flag
// and the clamped time.
void BM_WindowLookupsOverVectors(benchmark::State& state)
{
    std::vector<int32_t> times(kRecords);
    std::vector<Vector3> points(kRecords), near(kRecords), horizon(kRecords);
    std::vector<Vector2> angles(kRecords);
    std::vector<bool> flags(kRecords);
    for (int32_t i = 0; i < kRecords; ++i)
    {
        times[i] = kStart + kRecordSeconds * i;
        points[i] = Vector3(std::sin(0.001f * i), 0.5f, std::cos(0.001f * i));
        near[i] = points[i] * 0.95f;
        horizon[i] = Vector3(points[i].x, 0.0f, points[i].z);
        angles[i] = Vector2(10.0f + 0.01f * i, 0.1f * i);
        flags[i] = i % 7 == 0;
    }
    // The time of record 1000, the same moment the view's clock is set to, so the window lies in
    // the middle of the path.
    const int32_t now = kStart + kRecordSeconds * kRecords / 2;
    std::vector<Vector3> outPoints(2 * kHalfWindow), outNear(2 * kHalfWindow), outHorizon(2 * kHalfWindow);
    std::vector<Vector2> outAngles(2 * kHalfWindow);
    std::vector<int32_t> outTimes(2 * kHalfWindow);
    // Holds char, not bool, because a vector of bool is packed into bits and has no data() to hand
    // to DoNotOptimize.
    std::vector<char> outFlags(2 * kHalfWindow);
    for (auto _ : state)
    {
        for (int32_t i = 0; i < 2 * kHalfWindow; ++i)
        {
            // Samples lie 15 seconds apart, from 2,250 seconds before now to 2,235 after it.
            const int32_t t = now + 15 * (i - kHalfWindow);
            // Finds the last record not later than t. The first sample is 57,750 seconds after the
            // start, which gives record 962 and k = 30 / 60 = 0.5. The last gives record 1037 and
            // k = 0.25, so reading g + 1 stays well inside the 2,000 records.
            size_t g = 0;
            while (g + 1 < times.size() && times[g + 1] <= t)
                ++g;
            const float k = static_cast<float>(t - times[g]) / static_cast<float>(kRecordSeconds);
            outPoints[i] = Vector3::Lerp(points[g], points[g + 1], k);
            outNear[i] = Vector3::Lerp(near[g], near[g + 1], k);
            outHorizon[i] = Vector3::Lerp(horizon[g], horizon[g + 1], k);
            outAngles[i] = Vector2::Lerp(angles[g], angles[g + 1], k);
            // A flag can't be blended, so the sample takes that of the record before it.
            outFlags[i] = flags[g];
            // The window never leaves the path here, so the limits don't change a value; the
            // comparisons are kept as part of the work being measured.
            outTimes[i] = t < times.front() ? times.front() : (t > times.back() ? times.back() : t);
        }
        benchmark::DoNotOptimize(outPoints.data());
        benchmark::DoNotOptimize(outAngles.data());
        benchmark::DoNotOptimize(outFlags.data());
        benchmark::DoNotOptimize(outTimes.data());
    }
}
BENCHMARK(BM_WindowLookupsOverVectors)->Unit(benchmark::kMillisecond);

void BM_ParsePathData(benchmark::State& state)
{
    const zembla::Ref<zembla::String> reply = zembla::String::FromUtf8(s_Reply);
    // Split once beforehand, so the timed part begins with the pieces already separated.
    const auto pieces = reply->Split(u'|');
    for (auto _ : state)
    {
        // Set again on each pass, so that every parse starts from the same pieces whatever the one
        // before left in the field.
        s_View->pathLines = pieces;
        zembla::Ref<zembla::IEnumerator> parse = s_View->ParsePathData();
        // A single step is enough: the setup in RunBenchmarkBody also reads pathTimes straight
        // after one MoveNext. The enumerator is made inside the loop because a used one would
        // carry on from where it stopped.
        parse->MoveNext();
        benchmark::DoNotOptimize(s_View->pathTimes.Get());
    }
}
BENCHMARK(BM_ParsePathData)->Unit(benchmark::kMillisecond);

// The same records with std::from_chars and a fixed "yyyy-MM-dd HH:mm:ss"
// date, into plain vectors.
void BM_ParseWithFromChars(benchmark::State& state)
{
    std::vector<float> elevations(kRecords), azimuths(kRecords);
    std::vector<char> flags(kRecords);
    std::vector<int64_t> seconds(kRecords);
    // Returns the text up to the next semicolon or bar and moves p past that separator. At the end
    // of the reply it returns an empty text and leaves p there, so it can't run beyond the buffer.
    const auto field = [](const char*& p, const char* end)
    {
        const char* start = p;
        while (p < end && *p != ';' && *p != '|')
            ++p;
        const std::string_view text(start, static_cast<size_t>(p - start));
        if (p < end)
            ++p;
        return text;
    };
    // Gives 0 when the text doesn't start with a number, because from_chars then leaves the value
    // untouched.
    const auto number = [](std::string_view text)
    {
        int value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    };
    for (auto _ : state)
    {
        const char* p = s_Reply.data();
        const char* end = p + s_Reply.size();
        for (int32_t i = 0; i < kRecords && p < end; ++i)
        {
            const std::string_view e = field(p, end);
            std::from_chars(e.data(), e.data() + e.size(), elevations[i]);
            // Radians to degrees: the first record's 0.2 becomes about 11.46.
            elevations[i] *= 57.2957795f;
            const std::string_view a = field(p, end);
            std::from_chars(a.data(), a.data() + a.size(), azimuths[i]);
            azimuths[i] *= 57.2957795f;
            flags[i] = field(p, end) == "true";
            const std::string_view d = field(p, end);
            // The parts are cut at fixed places, so the date must have its zero-padded form: in
            // "2016-11-02 16:40:00" the month starts at 5, the day at 8 and the hour at 11.
            const int year = number(d.substr(0, 4)), month = number(d.substr(5, 2)),
                      day = number(d.substr(8, 2));
            const int days =
                (year - 1970) * 365 + (year - 1969) / 4 + (month > 1 ? 31 : 0) * (month - 1) + day;
            seconds[i] = days * 86400LL + number(d.substr(11, 2)) * 3600 + number(d.substr(14, 2)) * 60 +
                         number(d.substr(17, 2));
        }
        benchmark::DoNotOptimize(seconds.data());
        benchmark::DoNotOptimize(elevations.data());
    }
}
BENCHMARK(BM_ParseWithFromChars)->Unit(benchmark::kMillisecond);
void BM_TrackNearestPoint(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Works on the window left by the latest BuildLines call and on the camera, marker and
        // labels set up in RunBenchmarkBody.
        s_View->TrackNearestPoint();
        benchmark::DoNotOptimize(s_View->nearestIndex);
    }
}
BENCHMARK(BM_TrackNearestPoint)->Unit(benchmark::kMicrosecond);

void BM_NearestDistanceLoopOverVector(benchmark::State& state)
{
    // Copied before the timing starts, so that the loop below runs over the same 300 points as the
    // view's tracking but from a plain vector.
    const std::vector<Vector3> points(s_View->windowHorizonPoints->begin(),
                                      s_View->windowHorizonPoints->end());
    // The aim of the tracked step: the rig camera's position.
    const Vector3 aim(0.3f, 0.5f, 0.9f);
    for (auto _ : state)
    {
        // Points 1,000 or more away are never picked, and the index would stay 0. The strict
        // comparison below keeps the first of several equally near points.
        float nearest = 1000.0f;
        int32_t index = 0;
        for (size_t i = 0; i < points.size(); ++i)
        {
            const float d = Vector3::Distance(points[i], aim);
            if (d < nearest)
            {
                nearest = d;
                index = static_cast<int32_t>(i);
            }
        }
        benchmark::DoNotOptimize(index);
        benchmark::DoNotOptimize(nearest);
    }
}
BENCHMARK(BM_NearestDistanceLoopOverVector)->Unit(benchmark::kMicrosecond);
} // namespace

// The classes a line is made of register themselves from their own units;
// naming them here links those units in.
void (*const kLinkedClasses[])() = {&Mesh::RegisterClass, &MeshFilter::RegisterClass,
                                    &MeshRenderer::RegisterClass};

namespace
{
int RunBenchmarkBody()
{
    // The table is const and local to this unit; using it keeps it, and with it the references
    // that link the three classes in, from being dropped as unused.
    benchmark::DoNotOptimize(kLinkedClasses);
    // Set before the runtime starts, and tzset makes the C library take it up. In this zone the
    // records' wall-clock times are the same as their UTC times, which is what kStart assumes.
    setenv("TZ", "UTC", 1);
    tzset();
    if (!StartEngineScriptingRuntime("path-line-bench"))
        return 1;
    SetScreenManager(new BenchScreen);
    {
        auto world = std::make_unique<script_world::ScriptWorld>();
        OrvexEngine::Camera* camera = world->NewObject("Camera")->AddComponent<OrvexEngine::Camera>();
        line_kit::LineObject::SetUpLineCamera(camera, OrvexEngine::kCameraClearDepth, false);
        line_kit::LineObject::SelectCamera3D(camera);
        s_Clock = world->AddScript<app_scripts::TimeKeeper>(world->NewObject("Clock"));
        // Left disabled because the time is fixed by hand below, in textUnixSeconds, and the
        // window should stay at that record.
        s_Clock->set_enabled(false);
        world->AddScript<app_scripts::SkyAngleMath>(world->NewObject("Angles"));
        auto* colours = world->AddScript<app_scripts::ColourHelper>(world->NewObject("Colours"));
        colours->palette = zembla::Array<OrvexEngine::Color>::New(22);
        s_View = world->AddScript<PathLineView>(world->NewObject("PathView"));
        s_View->markerSettings = zembla::New<app_scripts::PathMarkerSettings>();
        // Both keys have the value 1 and flat slopes, so the width factor is 1 along the whole
        // line.
        zembla::Ref<zembla::Array<OrvexEngine::Keyframe>> keys = zembla::Array<OrvexEngine::Keyframe>::New(2);
        (*keys)[0] = OrvexEngine::Keyframe(0.0f, 1.0f, 0.0f, 0.0f);
        (*keys)[1] = OrvexEngine::Keyframe(1.0f, 1.0f, 0.0f, 0.0f);
        s_View->widthCurve = zembla::New<OrvexEngine::AnimationCurve>(keys);
        s_View->futurePaletteIndexFlagged = 1;
        s_View->halfWindowCount = kHalfWindow;
        s_Reply = BuildReply();
        s_View->pathLines = zembla::String::FromUtf8(s_Reply)->Split(u'|');
        // The parse must come before the lines below that read pathTimes and before BuildLines,
        // which works on the parsed path.
        s_View->ParsePathData()->MoveNext();
        s_View->pathDataReady = true;
        // The share of the whole path that lies between two records: 2,000 records have 1,999
        // gaps.
        s_View->segmentWidth = 1.0f / static_cast<float>(kRecords - 1);
        s_Clock->textUnixSeconds = (*s_View->pathTimes)[kRecords / 2];
        world->Step();
        // One untimed build both supplies the window points for the tracking benchmarks and shows
        // that the setup works. On an error or a missing line the program ends with 1 before any
        // figure is printed.
        s_View->BuildLines();
        if (line_kit::LineObject::errorRaised || s_View->lineA.IsNull())
            return 1;
        // The tracking: the rig's camera as the aim.
        auto* rig = world->AddScript<app_scripts::CameraRig>(world->NewObject("Rig"));
        rig->set_enabled(false);
        rig->viewCamera = camera;
        // The same point as the aim in BM_NearestDistanceLoopOverVector.
        camera->get_transform()->set_position(Vector3(0.3f, 0.5f, 0.9f));
        s_View->nearestMarker = world->NewObject("NearestMarker")->get_transform();
        // One label per path record, at the records' times.
        s_View->labelTimes = s_View->pathTimes;
        // Both text arrays need one entry per label time, because the three arrays are matched by
        // index.
        s_View->labelTexts = zembla::Array<zembla::Ref<zembla::String>>::New(kRecords);
        s_View->labelTimeTexts = zembla::Array<zembla::Ref<zembla::String>>::New(kRecords);
        for (int32_t i = 0; i < kRecords; ++i)
        {
            (*s_View->labelTexts)[i] = zembla::String::FromUtf8("High (south);Setting [west]");
            (*s_View->labelTimeTexts)[i] = zembla::String::FromUtf8(RecordTime(i));
        }
        // A trial step: if it leaves no label or time text, the timed steps would skip part of the
        // work, so the program gives up instead of reporting them.
        s_View->TrackNearestPoint();
        if (s_View->nearestLabelTop.IsNull() || s_View->nearestTimeText.IsNull())
            return 1;

        benchmark::RunSpecifiedBenchmarks();
        // The lines are removed while the world and its camera still exist; the closing brace then
        // destroys the world.
        s_View->DestroyLines();
    }
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
