#pragma once

// Small components that each keep one transform in a relation to something
// else: the sky dome turned by the time of day, rotations copied or
// followed, a dial turned by a day fraction, a follower that reports a
// marker's sky angles, and scale and position setters that adapt objects to
// the screen or to a text's width. The setters' Apply runs once at start (the engine calls it by
// its name Start); none of them is called by another script, except that the
// scene's view modes read and write DayRotator's fields. Main thread only.

#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Component.h"

namespace text_kit
{
class TextKit3D;
}

namespace app_scripts
{
class DayRotator : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(DayRotator, OrvexEngine::MonoBehaviour)
public:
    void Ctor();
    virtual void Awake();
    // Waits until the day angle is first set, then places the pivot and the
    // follower at once.
    virtual zembla::Ref<zembla::IEnumerator> Start();
    virtual void Update();

    static zembla::Ref<DayRotator> instance;

    zembla::Ref<OrvexEngine::Transform> dayPivot;
    zembla::Ref<OrvexEngine::Transform> lookTarget;
    float fixedDayFraction;
    float dayAngle;
    bool followClock;
    zembla::Ref<OrvexEngine::GameObject> follower;
    float slerpRate;
};

class RotationCopier : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(RotationCopier, OrvexEngine::MonoBehaviour)
public:
    virtual void Start();
    virtual void Update();

    zembla::Ref<OrvexEngine::Transform> source;
    zembla::Ref<OrvexEngine::Transform> ownTransform;
};

class RotationFollower : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(RotationFollower, OrvexEngine::MonoBehaviour)
public:
    virtual void Start();
    // A second start while following stops the first.
    virtual zembla::Ref<zembla::IEnumerator> Follow();

    zembla::Ref<OrvexEngine::Transform> source;
    zembla::Ref<OrvexEngine::Transform> target;
    bool following;
};

class DayDial : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(DayDial, OrvexEngine::MonoBehaviour)
public:
    virtual void Update();

    float dayFraction;
    float secondOfDay;
    zembla::Ref<OrvexEngine::Transform> dial;
};

class MarkerFollower : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(MarkerFollower, OrvexEngine::MonoBehaviour)
public:
    virtual void Start();
    virtual void Update();
    // Both angles in degrees, negated.
    virtual void FollowMarker();

    float elevation;
    float azimuth;
    zembla::Ref<OrvexEngine::Transform> followed;
};

class ScaleSetter : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(ScaleSetter, OrvexEngine::MonoBehaviour)
public:
    virtual void Start();
    virtual void Apply();

    OrvexEngine::Vector3 scale;
};

// The local scale's x follows the width of a text's mesh: the x of its
// bounds' extents (zero while the text has no mesh) times widthFactor, at
// start and every frame (the text may change).
class TextWidthScaler : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TextWidthScaler, OrvexEngine::MonoBehaviour)
public:
    // A factor of 1.
    void Ctor();
    virtual void Start();
    virtual void Apply();

    zembla::Ref<text_kit::TextKit3D> text;
    float widthFactor;
};

class AspectScaler : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(AspectScaler, OrvexEngine::MonoBehaviour)
public:
    virtual void Start();
    virtual void Apply();

    float scaleFactor;
};

class ScreenEdgePlacer : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(ScreenEdgePlacer, OrvexEngine::MonoBehaviour)
public:
    void Ctor();
    virtual void Start();
    virtual void Apply();

    bool placeX;
    bool placeY;
    bool placeZ;
    zembla::Ref<OrvexEngine::Camera> viewCamera;
    float screenX;
    float screenY;
    float depth;
};

class DirectionHelper : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(DirectionHelper, OrvexEngine::MonoBehaviour)
public:
    virtual OrvexEngine::Vector3 AnglesToDirection(float elevation, float azimuth, float distance);
};
} // namespace app_scripts
