#pragma once

// The compass mode that follows the device: ten times a second it turns a
// frame transform to the true compass heading and makes that heading,
// relative to the frame's parent, the camera rig's spin target. Main thread
// only.

#include "managed/OrvexEngine/Component.h"

namespace app_scripts
{
class OrientationCameraControl : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(OrientationCameraControl, OrvexEngine::MonoBehaviour)
public:
    virtual void Awake();
    virtual void Start();
    virtual void CompassOn();
    virtual void CompassOff();
    virtual void CompassTick();
    virtual void CompassTilt();

    static zembla::Ref<OrientationCameraControl> instance;

    bool compassOn;
    zembla::Ref<OrvexEngine::Behaviour> compassIndicator;
    zembla::Ref<OrvexEngine::Component> compassFrame;

private:
    void EnableSensors();
};
} // namespace app_scripts
