#pragma once

// The one conversion between directions in the sky (elevation and azimuth in
// degrees) and points of the scene: +y up, azimuth 0 along +z, growing
// azimuth towards -x. All arithmetic is single precision in a fixed order,
// so that every marker lands on the same float wherever it is computed.
// Main thread only.

#include "managed/OrvexEngine/Component.h"

namespace app_scripts
{
class SkyAngleMath : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(SkyAngleMath, OrvexEngine::MonoBehaviour)
public:
    virtual void Awake();
    virtual OrvexEngine::Vector3 AnglesToDirection(float elevation, float azimuth, float distance);
    // FormatException for a null text, a text that is no number and a
    // number beyond the single-precision range.
    virtual float RadiansToDegrees(zembla::Ref<zembla::String> text);
    // (elevation, azimuth) in radians; the azimuth runs the other way from
    // the one AnglesToDirection takes.
    virtual OrvexEngine::Vector2 DirectionToAngles(OrvexEngine::Vector3 direction);

    static zembla::Ref<SkyAngleMath> instance;
};

// The arithmetic of the three operations, shared by the component and the
// checks that compare it with other implementations.
OrvexEngine::Vector3 SkyAnglesToDirection(float elevation, float azimuth, float distance);
OrvexEngine::Vector2 SkyDirectionToAngles(OrvexEngine::Vector3 direction);
} // namespace app_scripts
