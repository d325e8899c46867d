#pragma once

// A small springy rotation of one transform that follows the device's
// turning: the gyroscope's rotation rate pushes three offset angles, which
// decay towards zero every frame and which the transform's local Euler
// angles follow through the damped angle follow. Main thread only.

#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Input.h"

namespace app_scripts
{
class GyroParallax : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(GyroParallax, OrvexEngine::MonoBehaviour)
public:
    void Ctor();

    virtual void Begin();
    virtual zembla::Ref<zembla::IEnumerator> End();
    virtual void Update();

    zembla::Ref<OrvexEngine::Gyroscope> gyro;
    bool active;
    OrvexEngine::Vector3 offset;
    float gain;
    OrvexEngine::Vector3 axisScale;
    OrvexEngine::Vector3 limit;
    float decay;
    float smoothTime;
    OrvexEngine::Vector3 velocity;
    OrvexEngine::Vector3 angles;
    zembla::Ref<OrvexEngine::Component> target;
};
} // namespace app_scripts
