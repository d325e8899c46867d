/*
 * Turns day fractions, source transforms, screen sizes and text bounds into rotations, positions
 * and scales. The components do not call each other; they read public fields and two shared
 * instances, the clock for DayRotator and the angle math for MarkerFollower, which must exist by
 * then. Some work each frame through Update, others apply a value from Start. The ZemblaDescribe
 * functions at the end register the names under which the runtime sees the classes, fields and
 * methods.
 */
#include "scripts/sky/TransformUtilities.h"

#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/Math/Quaternion.h"
#include "managed/OrvexEngine/Time.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/sky/CameraRig.h"
#include "scripts/sky/ClockTexts.h"
#include "scripts/sky/SkyAngleMath.h"
#include "scripts/sky/TimeKeeper.h"

#include <cmath>

namespace app_scripts
{
using OrvexEngine::Quaternion;
using OrvexEngine::Transform;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using zembla::IEnumerator;
using zembla::Ref;

namespace
{
constexpr float kDegreesPerDay = 360.0f;
constexpr float kSecondsPerDay = 86400.0f;
// Minus 180 / pi, so conversion and sign change are one multiplication: 0.5 rad becomes about
// -28.65 degrees.
constexpr float kRadiansToNegatedDegrees = -57.295776f;
// Makes scaleFactor count in ten-thousandths: 10000 scales by the plain aspect ratio, 5000 by half
// of it.
constexpr float kAspectUnit = 0.0001f;
constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
constexpr uint32_t kField = zembla::kFieldAttrPublic;
} // namespace

Ref<DayRotator> DayRotator::instance;

void DayRotator::Ctor()
{
    // The slerp weight in Update grows by this much per second: 0.2 after 100 s, 1 after 500 s.
    slerpRate = 0.002f;
}

void DayRotator::Awake()
{
    instance = this;
    // Overwrites any earlier value, so fixedDayFraction takes effect only once the flag is cleared
    // after Awake.
    followClock = true;
}

Ref<IEnumerator> DayRotator::Start()
{
    // Update gives dayAngle its value, so this resumes frame by frame until a fraction other than
    // zero has come in. A dayAngle that is already non-zero skips the wait.
    while (dayAngle == 0.0f)
        co_yield nullptr;
    dayAngle = TimeKeeper::instance->utcDayFraction * kDegreesPerDay;
    // The pivot turns first because the follower copies its rotation next; swapped, the follower
    // would take the old one.
    SetLocalEulerComponent(dayPivot, &Vector3::y, dayAngle);
    follower->get_transform()->set_rotation(dayPivot->get_rotation());
}

void DayRotator::Update()
{
    const float fraction = followClock ? TimeKeeper::instance->utcDayFraction : fixedDayFraction;
    dayAngle = fraction * kDegreesPerDay;
    const Ref<Transform> follows = follower->get_transform();
    // Runs before the pivot is turned below, so the follower heads for the rotation the pivot had
    // until now. The weight is the running time times slerpRate, not a frame's step.
    follows->set_rotation(Quaternion::Slerp(follows->get_rotation(), dayPivot->get_rotation(),
                                            OrvexEngine::Time::get_time() * slerpRate));
    SetLocalEulerComponent(dayPivot, &Vector3::y, dayAngle);
}

void RotationCopier::Start()
{
    // Kept because Update needs it every frame; Update relies on Start having filled it.
    ownTransform = get_transform();
}

void RotationCopier::Update()
{
    ownTransform->set_rotation(source->get_rotation());
}

void RotationFollower::Start()
{
    StartCoroutine(Follow());
}

// Works as a toggle on the following flag. A call made while it is set only clears it and ends;
// the loop already running finds it cleared when it next resumes, and ends too.
Ref<IEnumerator> RotationFollower::Follow()
{
    if (following)
    {
        following = false;
        co_return;
    }
    following = true;
    while (following)
    {
        target->set_rotation(source->get_rotation());
        co_yield nullptr;
    }
}

// A dayFraction of 0.25 gives second 21600 and turns the dial to 90 degrees.
void DayDial::Update()
{
    secondOfDay = OrvexEngine::Mathf::Lerp(0.0f, kSecondsPerDay, dayFraction);
    SetLocalEulerComponent(dial, &Vector3::y, dayFraction * kDegreesPerDay);
}

void MarkerFollower::Start()
{
    print(zembla::String::FromUtf16(kMarkerFollowerLog));
}

void MarkerFollower::Update()
{
    FollowMarker();
}

void MarkerFollower::FollowMarker()
{
    // The world position is copied first and then read back as a local one, so the angles are
    // measured in the parent's frame. Reading before copying would give the angles of the previous
    // position.
    const Ref<Transform> own = get_transform();
    own->set_position(followed->get_position());
    const Vector2 angles = SkyAngleMath::instance->DirectionToAngles(own->get_localPosition());
    elevation = angles.x * kRadiansToNegatedDegrees;
    azimuth = angles.y * kRadiansToNegatedDegrees;
}

void ScaleSetter::Start()
{
    Apply();
}

void ScaleSetter::Apply()
{
    get_transform()->set_localScale(scale);
}

void TextWidthScaler::Ctor()
{
    widthFactor = 1.0f;
}

void TextWidthScaler::Start()
{
    Apply();
}

void TextWidthScaler::Apply()
{
    const zembla::Ref<OrvexEngine::Transform> own = get_transform();
    // Starts from the current scale so that y and z keep their values; an extent of 3 with a
    // widthFactor of 1.5 makes x 4.5.
    Vector3 scale = own->get_localScale();
    scale.x = text->get_bounds().get_extents().x * widthFactor;
    own->set_localScale(scale);
}

void AspectScaler::Start()
{
    Apply();
}

void AspectScaler::Apply()
{
    // Both sizes become floats before the division; as integers 1080 / 1920 would give 0.
    const float aspect = static_cast<float>(OrvexEngine::Screen::get_width()) /
                         static_cast<float>(OrvexEngine::Screen::get_height());
    const float s = aspect * (scaleFactor * kAspectUnit);
    get_transform()->set_localScale(Vector3(s, s, 1.0f));
}

void ScreenEdgePlacer::Ctor()
{
    depth = 1.0f;
}

void ScreenEdgePlacer::Start()
{
    Apply();
}

void ScreenEdgePlacer::Apply()
{
    // screenX and screenY are shares of the camera's pixel size, so one setting works at different
    // resolutions: 0.5 of a width of 1080 is pixel 540.
    const Vector3 p = viewCamera->ScreenToWorldPoint(
        Vector3(static_cast<float>(viewCamera->get_pixelWidth()) * screenX,
                static_cast<float>(viewCamera->get_pixelHeight()) * screenY, depth));
    const Ref<Transform> own = get_transform();
    // Pairs each switch with the coordinate it controls. A coordinate whose switch is off keeps
    // its value.
    for (const auto& [flag, axis] :
         {std::pair{placeX, &Vector3::x}, std::pair{placeY, &Vector3::y}, std::pair{placeZ, &Vector3::z}})
    {
        if (!flag)
            continue;
        // Read again on each pass, so that it includes what an earlier pass wrote.
        Vector3 position = own->get_position();
        position.*axis = p.*axis;
        own->set_position(position);
    }
}

// Takes degrees. Subtracting a quarter turn from the elevation makes cos(a) its sine, so y is the
// height: elevation 30, azimuth 0 and distance 10 give about (-8.66, 5, 0). Elevation 90 points
// along positive y.
Vector3 DirectionHelper::AnglesToDirection(float elevation, float azimuth, float distance)
{
    // This single-precision constant sits a little below the float nearest
    // to pi / 2 (1.5707964).
    const float a = elevation * 3.1415927f / 180.0f - 1.5707958f;
    const float b = azimuth * 3.1415927f / 180.0f;
    return Vector3(distance * std::sin(a) * std::cos(b), distance * std::cos(a),
                   distance * std::sin(a) * std::sin(b));
}

void ZemblaDescribe(zembla::ClassBuilder<DayRotator>& c)
{
    c.Name("", "DayRotator").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &DayRotator::instance, kField);
    ZEMBLA_FIELD(c, DayRotator, dayPivot, kField);
    ZEMBLA_FIELD(c, DayRotator, lookTarget, kField);
    ZEMBLA_FIELD(c, DayRotator, fixedDayFraction, kField);
    ZEMBLA_FIELD(c, DayRotator, dayAngle, kField);
    ZEMBLA_FIELD(c, DayRotator, followClock, kField);
    ZEMBLA_FIELD(c, DayRotator, follower, kField);
    ZEMBLA_FIELD(c, DayRotator, slerpRate, kField);
    // The engine finds these by the registered text, which must stay even if the C++ method is
    // renamed.
    c.Method<&DayRotator::Awake>("Awake", kVirtual);
    c.Method<&DayRotator::Start>("Start", kVirtual);
    c.Method<&DayRotator::Update>("Update", kVirtual);
}
ZEMBLA_REGISTER(DayRotator);

void ZemblaDescribe(zembla::ClassBuilder<RotationCopier>& c)
{
    c.Name("", "RotationCopier").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, RotationCopier, source, kField);
    ZEMBLA_FIELD(c, RotationCopier, ownTransform, kField);
    c.Method<&RotationCopier::Start>("Start", kVirtual);
    c.Method<&RotationCopier::Update>("Update", kVirtual);
}
ZEMBLA_REGISTER(RotationCopier);

void ZemblaDescribe(zembla::ClassBuilder<RotationFollower>& c)
{
    c.Name("", "RotationFollower").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, RotationFollower, source, kField);
    ZEMBLA_FIELD(c, RotationFollower, target, kField);
    ZEMBLA_FIELD(c, RotationFollower, following, kField);
    c.Method<&RotationFollower::Start>("Start", kVirtual);
    c.Method<&RotationFollower::Follow>("Follow", kVirtual);
}
ZEMBLA_REGISTER(RotationFollower);

void ZemblaDescribe(zembla::ClassBuilder<DayDial>& c)
{
    c.Name("", "DayDial").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, DayDial, dayFraction, kField);
    ZEMBLA_FIELD(c, DayDial, secondOfDay, kField);
    ZEMBLA_FIELD(c, DayDial, dial, kField);
    c.Method<&DayDial::Update>("Update", kVirtual);
}
ZEMBLA_REGISTER(DayDial);

void ZemblaDescribe(zembla::ClassBuilder<MarkerFollower>& c)
{
    c.Name("", "MarkerFollower").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, MarkerFollower, elevation, kField);
    ZEMBLA_FIELD(c, MarkerFollower, azimuth, kField);
    ZEMBLA_FIELD(c, MarkerFollower, followed, kField);
    c.Method<&MarkerFollower::Start>("Start", kVirtual);
    c.Method<&MarkerFollower::Update>("Update", kVirtual);
    c.Method<&MarkerFollower::FollowMarker>("FollowMarker", kVirtual);
}
ZEMBLA_REGISTER(MarkerFollower);

void ZemblaDescribe(zembla::ClassBuilder<ScaleSetter>& c)
{
    c.Name("", "ScaleSetter").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, ScaleSetter, scale, kField);
    c.Method<&ScaleSetter::Start>("Start", kVirtual);
    c.Method<&ScaleSetter::Apply>("Apply", kVirtual);
}
ZEMBLA_REGISTER(ScaleSetter);

void ZemblaDescribe(zembla::ClassBuilder<TextWidthScaler>& c)
{
    c.Name("", "TextWidthScaler").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, TextWidthScaler, text, kField);
    ZEMBLA_FIELD(c, TextWidthScaler, widthFactor, kField);
    c.Method<&TextWidthScaler::Start>("Start", kVirtual);
    c.Method<&TextWidthScaler::Apply>("Apply", kVirtual);
    // Every frame too: the text it follows may change while it lives.
    c.Method<&TextWidthScaler::Apply>("Update", kVirtual);
}
ZEMBLA_REGISTER(TextWidthScaler);

void ZemblaDescribe(zembla::ClassBuilder<AspectScaler>& c)
{
    c.Name("", "AspectScaler").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, AspectScaler, scaleFactor, kField);
    c.Method<&AspectScaler::Start>("Start", kVirtual);
    c.Method<&AspectScaler::Apply>("Apply", kVirtual);
}
ZEMBLA_REGISTER(AspectScaler);

void ZemblaDescribe(zembla::ClassBuilder<ScreenEdgePlacer>& c)
{
    c.Name("", "ScreenEdgePlacer").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, ScreenEdgePlacer, placeX, kField);
    ZEMBLA_FIELD(c, ScreenEdgePlacer, placeY, kField);
    ZEMBLA_FIELD(c, ScreenEdgePlacer, placeZ, kField);
    ZEMBLA_FIELD(c, ScreenEdgePlacer, viewCamera, kField);
    ZEMBLA_FIELD(c, ScreenEdgePlacer, screenX, kField);
    ZEMBLA_FIELD(c, ScreenEdgePlacer, screenY, kField);
    ZEMBLA_FIELD(c, ScreenEdgePlacer, depth, kField);
    // Apply is not registered as Update here, unlike TextWidthScaler's, so the object is placed by
    // Start and does not track later camera changes.
    c.Method<&ScreenEdgePlacer::Start>("Start", kVirtual);
    c.Method<&ScreenEdgePlacer::Apply>("Apply", kVirtual);
}
ZEMBLA_REGISTER(ScreenEdgePlacer);

void ZemblaDescribe(zembla::ClassBuilder<DirectionHelper>& c)
{
    c.Name("", "DirectionHelper").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&DirectionHelper::AnglesToDirection>("AnglesToDirection", kVirtual);
}
ZEMBLA_REGISTER(DirectionHelper);
} // namespace app_scripts
