/*
 * Switches the camera rig into and out of a compass mode. CompassOn aims the rig at the location
 * service's focus marker and starts a repeating tick, which keeps writing spin and tilt targets
 * into the rig until CompassOff cancels it and zeroes them. The rig and the location service are
 * reached through their static instances, so both must exist before CompassOn runs.
 */
#include "scripts/sky/OrientationCameraControl.h"

#include "managed/OrvexEngine/Input.h"
#include "scripts/sky/CameraRig.h"
#include "scripts/sky/OnlineLocationService.h"
#include "scripts/sky/SkyConstants.h"

namespace app_scripts
{
using OrvexEngine::Input;
using zembla::Ref;
using zembla::String;

namespace
{
constexpr float kCompassTickInterval = 0.1f;
constexpr float kCompassTiltDegrees = 35.0f;
constexpr float kCompassZoom = 3.0f;
constexpr float kOverviewZoom = 15.0f;
} // namespace

Ref<OrientationCameraControl> OrientationCameraControl::instance;

void OrientationCameraControl::Awake()
{
    instance = this;
}

void OrientationCameraControl::Start()
{
    print(String::Concat(String::FromUtf16(kOrientationStartLog), get_gameObject()->ToString()));
    EnableSensors();
    compassIndicator->set_enabled(false);
}

void OrientationCameraControl::EnableSensors()
{
    Input::get_compass()->set_enabled(true);
    Input::get_gyroscope()->set_enabled(true);
}

// The aim and the anchor come before the compassOn test: a second call while the mode is on aims
// the rig again but starts no second repeating tick.
void OrientationCameraControl::CompassOn()
{
    CameraRig::instance->LookAtTransform(OnlineLocationService::instance->focusMarker);
    CameraRig::instance->anchored = true;
    if (compassOn)
        return;
    EnableSensors();
    compassOn = true;
    InvokeRepeating(String::FromUtf16(kCompassTickMethod), 0.0f, kCompassTickInterval);
    compassIndicator->set_enabled(true);
    CameraRig::instance->SetZoomTarget(kCompassZoom);
}

// Does not test compassOn, so a call while the mode is off still releases the anchor and sets the
// overview zoom. The sensors stay enabled.
void OrientationCameraControl::CompassOff()
{
    CameraRig::instance->anchored = false;
    // Without the cancel, the next tick would write heading and tilt over the zeros set below.
    CancelInvoke(String::FromUtf16(kCompassTickMethod));
    compassOn = false;
    CameraRig::instance->spinTarget = 0.0f;
    CameraRig::instance->tiltTarget = 0.0f;
    compassIndicator->set_enabled(false);
    CameraRig::instance->SetZoomTarget(kOverviewZoom);
}

void OrientationCameraControl::CompassTick()
{
    const float heading = Input::get_compass()->get_trueHeading();
    Ref<OrvexEngine::Transform> frame = compassFrame->get_transform();
    // With an unrotated parent, heading 90 turns the frame to -90, which reads back as 270; the
    // spin target is then -270, the same direction as 90.
    frame->set_rotation(OrvexEngine::Quaternion::Euler(0.0f, -heading, 0.0f));
    // Relative to the frame's parent and normalised to 0 to 360 by the
    // engine: the spin target lies in (-360, 0].
    CameraRig::instance->spinTarget = -frame->get_localEulerAngles().y;
    CompassTilt();
}

// Runs on every tick, so a tilt target set elsewhere is soon replaced while the mode is on.
void OrientationCameraControl::CompassTilt()
{
    CameraRig::instance->tiltTarget = kCompassTiltDegrees;
}

void ZemblaDescribe(zembla::ClassBuilder<OrientationCameraControl>& c)
{
    constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "OrientationCameraControl").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &OrientationCameraControl::instance, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, OrientationCameraControl, compassOn, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, OrientationCameraControl, compassIndicator, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, OrientationCameraControl, compassFrame, zembla::kFieldAttrPublic);
    c.Method<&OrientationCameraControl::Awake>("Awake", kVirtual);
    c.Method<&OrientationCameraControl::Start>("Start", kVirtual);
    c.Method<&OrientationCameraControl::CompassOn>("CompassOn", kVirtual);
    c.Method<&OrientationCameraControl::CompassOff>("CompassOff", kVirtual);
    c.Method<&OrientationCameraControl::CompassTick>("CompassTick", kVirtual);
    c.Method<&OrientationCameraControl::CompassTilt>("CompassTilt", kVirtual);
}
ZEMBLA_REGISTER(OrientationCameraControl);
} // namespace app_scripts
