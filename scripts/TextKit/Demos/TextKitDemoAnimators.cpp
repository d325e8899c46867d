/*
 * Runs two per-frame animations: the spin works in Update from the pose Awake recorded, while the
 * glow runs as a coroutine that Start launches once Awake has fetched the material. Both scale
 * their steps by the frame's delta time, so their speed does not depend on the frame rate. The
 * describe functions list each class's fields and methods for the runtime.
 */
#include "scripts/TextKit/Demos/TextKitDemoAnimators.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Light.h"
#include "managed/OrvexEngine/Math/Quaternion.h"
#include "managed/OrvexEngine/Random.h"
#include "managed/OrvexEngine/Time.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/TextKit/TextKitShaderIds.h"

#include <cmath>

namespace text_kit
{
using OrvexEngine::Vector3;
using zembla::Ref;

void TextKitObjectSpin::Ctor()
{
    // The unit depends on the mode: degrees per second when turning, but radians of phase per
    // second when rocking, where 5 gives a full rock in about 1.26 seconds.
    m_spinSpeed = 5.0f;
    m_rotationRange = 15;
}

void TextKitObjectSpin::Awake()
{
    m_cachedTransform = get_transform();
    m_initialRotation = m_cachedTransform->get_rotation().get_eulerAngles();
    m_initialPosition = m_cachedTransform->get_position();
    OrvexEngine::Light* light = GetComponent<OrvexEngine::Light>();
    m_lightColor = light != nullptr ? OrvexEngine::Color32::op_Implicit(light->get_color())
                                    : OrvexEngine::Color32(0, 0, 0, 255);
}

void TextKitObjectSpin::Update()
{
    const float step = OrvexEngine::Time::get_deltaTime();
    if (m_motion == 0)
    {
        m_cachedTransform->Rotate(0.0f, m_spinSpeed * step, 0.0f);
        return;
    }
    m_time += m_spinSpeed * step;
    if (m_motion == 1)
    {
        // Built from the starting angles, not the current ones, so rounding never adds up. With a
        // range of 15 and a sine of 1, y is its starting angle plus 15.
        m_cachedTransform->set_rotation(OrvexEngine::Quaternion::Euler(
            m_initialRotation.x, m_initialRotation.y + std::sin(m_time) * static_cast<float>(m_rotationRange),
            m_initialRotation.z));
        return;
    }
    // Modes other than 0 and 1 land here. x swings 15 either side of the start while z stays
    // offset by 10.
    m_cachedTransform->set_position(m_initialPosition +
                                    Vector3(15.0f * std::cos(0.95f * m_time), 0.0f, 10.0f));
    m_previousPosition = m_cachedTransform->get_position();
    ++m_frames;
}

void TextKitGlowPulse::Awake()
{
    m_renderer = GetComponent<OrvexEngine::Renderer>();
    m_material = m_renderer->get_material();
}

void TextKitGlowPulse::Start()
{
    StartCoroutine(RunPulse());
}

Ref<zembla::IEnumerator> TextKitGlowPulse::RunPulse()
{
    TextKitShaderIds::RegisterPropertyIds();
    m_phase = OrvexEngine::Random::Range(0.0f, 1.0f);
    while (true)
    {
        m_material->SetFloat(TextKitShaderIds::GlowPowerId, m_curve->Evaluate(m_phase));
        // The rate is drawn anew each frame, so it averages near 0.25 and the phase gains 1 in
        // roughly four seconds. The phase is not wrapped here; past the last key the curve's own
        // extension applies.
        m_phase += OrvexEngine::Time::get_deltaTime() * OrvexEngine::Random::Range(0.2f, 0.3f);
        co_yield zembla::New<OrvexEngine::WaitForEndOfFrame>();
    }
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitObjectSpin>& c)
{
    using T = TextKitObjectSpin;
    c.Name("", "TextKitObjectSpin").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    constexpr uint32_t kStored = zembla::kFieldAttrPublic;
    // Working state, kept out of saved data. m_motion is stored instead, so the mode can be set
    // per object.
    constexpr uint32_t kRunTime = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
    ZEMBLA_FIELD(c, T, m_spinSpeed, kStored);
    ZEMBLA_FIELD(c, T, m_rotationRange, kStored);
    ZEMBLA_FIELD(c, T, m_cachedTransform, kRunTime);
    ZEMBLA_FIELD(c, T, m_time, kRunTime);
    ZEMBLA_FIELD(c, T, m_previousPosition, kRunTime);
    ZEMBLA_FIELD(c, T, m_initialRotation, kRunTime);
    ZEMBLA_FIELD(c, T, m_initialPosition, kRunTime);
    ZEMBLA_FIELD(c, T, m_lightColor, kRunTime);
    ZEMBLA_FIELD(c, T, m_frames, kRunTime);
    ZEMBLA_FIELD(c, T, m_motion, kStored);
    c.Method<&T::Ctor>(".ctor", zembla::kMethodAttrPublic);
    c.Method<&T::Awake>("Awake", zembla::kMethodAttrPrivate);
    c.Method<&T::Update>("Update", zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(TextKitObjectSpin);

void ZemblaDescribe(zembla::ClassBuilder<TextKitGlowPulse>& c)
{
    using T = TextKitGlowPulse;
    c.Name("", "TextKitGlowPulse").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    constexpr uint32_t kRunTime = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
    ZEMBLA_FIELD(c, T, m_renderer, kRunTime);
    ZEMBLA_FIELD(c, T, m_material, kRunTime);
    ZEMBLA_FIELD(c, T, m_curve, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, T, m_phase, kRunTime);
    c.Method<&T::Ctor>(".ctor", zembla::kMethodAttrPublic);
    c.Method<&T::Awake>("Awake", zembla::kMethodAttrPrivate);
    c.Method<&T::Start>("Start", zembla::kMethodAttrPrivate);
    c.Method<&T::RunPulse>("RunPulse", zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(TextKitGlowPulse);
} // namespace text_kit
