#pragma once

// The demo scenes' two animators: TextKitObjectSpin turns (mode 0), rocks
// (mode 1) or swings (mode 2) its object every frame; TextKitGlowPulse drives
// the glow strength of its renderer's material from an animation curve, its
// phase starting at a random point and advancing at a random rate of 0.2 to
// 0.3 per second.
//
// Main thread only.

#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/Math/AnimationCurve.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/Renderer.h"

namespace text_kit
{
class TextKitObjectSpin : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TextKitObjectSpin, OrvexEngine::MonoBehaviour)
public:
    void Ctor();
    // Notes the transform, its Euler angles and position, and the colour of
    // the object's light (black without one).
    void Awake();
    void Update();

    float m_spinSpeed;
    int32_t m_rotationRange;
    zembla::Ref<OrvexEngine::Transform> m_cachedTransform;
    float m_time;
    OrvexEngine::Vector3 m_previousPosition;
    OrvexEngine::Vector3 m_initialRotation;
    OrvexEngine::Vector3 m_initialPosition;
    OrvexEngine::Color32 m_lightColor;
    int32_t m_frames;
    int32_t m_motion;
};

class TextKitGlowPulse : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TextKitGlowPulse, OrvexEngine::MonoBehaviour)
public:
    void Ctor() {}
    // The renderer and its own material instance.
    void Awake();
    void Start();
    zembla::Ref<zembla::IEnumerator> RunPulse();

    zembla::Ref<OrvexEngine::Renderer> m_renderer;
    zembla::Ref<OrvexEngine::Material> m_material;
    zembla::Ref<OrvexEngine::AnimationCurve> m_curve;
    float m_phase;
};
} // namespace text_kit
