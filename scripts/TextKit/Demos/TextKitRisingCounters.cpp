/*
 * Fills a scene with labelled objects and runs an endless countdown above each. The spawner places
 * an object, labels it in one of two text systems and adds a counter told to use the same system.
 * The counter builds a separate text object and starts a coroutine that counts, rises, fades and
 * turns with the camera once a frame. A run ends by putting the text back and starting a new
 * coroutine, so the text's transform and colour carry over. The text source must be set before the
 * counter's Start, which reads it once.
 */
#include "scripts/TextKit/Demos/TextKitRisingCounters.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "managed/OrvexEngine/Random.h"
#include "managed/OrvexEngine/Renderer.h"
#include "managed/OrvexEngine/Time.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/TextKit/Demos/TextKitDemoLabels.h"
#include "scripts/TextKit/Demos/TextKitDemoTexts.h"
#include "scripts/TextKit/TextKitResources.h"

#include <algorithm>
#include <string>

namespace text_kit
{
using OrvexEngine::Color;
using OrvexEngine::Color32;
using OrvexEngine::GameObject;
using OrvexEngine::Quaternion;
using OrvexEngine::Vector3;
using zembla::Ref;
using zembla::String;

namespace
{
// A run counts for this long whatever number it starts from, so a higher start counts, and rises,
// faster.
constexpr float kCountSeconds = 2.0f;
constexpr float kFadeCount = 3.0f;
const Vector3 kCounterRaise(0.0f, 15.0f, 0.0f);

bool Alive(OrvexEngine::Object* object)
{
    return OrvexEngine::Object::op_Implicit(object);
}

void Warn(const std::string& message, OrvexEngine::Object* context)
{
    OrvexEngine::Debug::LogWarning(Ref<zembla::Object>(String::FromUtf8(message).AsObject()),
                                   Ref<OrvexEngine::Object>(context));
}

// An opaque colour of three random channels, drawn red first.
Color RandomOpaqueColor()
{
    // Separate statements fix the order of the draws; C++ leaves open the order in which the
    // arguments of one call are evaluated.
    const uint8_t r = static_cast<uint8_t>(OrvexEngine::Random::Range(0, 255));
    const uint8_t g = static_cast<uint8_t>(OrvexEngine::Random::Range(0, 255));
    const uint8_t b = static_cast<uint8_t>(OrvexEngine::Random::Range(0, 255));
    return Color32::op_Implicit(Color32(r, g, b, 255));
}
} // namespace

// The font must not be null, since its material is read when the object has a renderer. An object
// without one just gets the font.
void UseEngineFont(GameObject& object, OrvexEngine::TextMesh& text, OrvexEngine::Font* font)
{
    text.set_font(font);
    OrvexEngine::Renderer* renderer = object.GetComponent<OrvexEngine::Renderer>();
    if (renderer != nullptr)
        renderer->set_sharedMaterial(font->get_material());
}

// ---- rising counter ----------------------------------------------------------------

void TextKitRisingCounter::Ctor()
{
    // The countdown hands these to CameraMovedSince and then reads them as the camera's pose, so
    // this is the pose its first call compares with.
    m_seenCameraPosition = Vector3(0.0f, 0.0f, 0.0f);
    m_seenCameraRotation = Quaternion::get_identity();
}

void TextKitRisingCounter::Awake()
{
    m_ownTransform = get_transform();
    const std::string name = get_gameObject()->get_name()->ToUtf8() + kDemoCounterSuffix;
    m_counterObject = GameObject::New(name.c_str());
    // Without a main camera m_viewTransform stays unset, and the countdown runs without turning
    // anything.
    Ref<OrvexEngine::Camera> camera = OrvexEngine::Camera::get_main();
    if (camera != nullptr)
        m_viewTransform = camera->get_transform();
}

void TextKitRisingCounter::Start()
{
    if (m_textSource == kKitText)
    {
        m_text3D = m_counterObject->AddComponent<TextKit3D>();
        m_textContainer = m_counterObject->GetComponent<TextKitContainer>();
        if (m_textContainer == nullptr)
            m_textContainer = m_counterObject->AddComponent<TextKitContainer>();
        m_counterTransform = m_counterObject->get_transform();
        // Position and colour must be in place before the coroutine starts: the run takes its
        // start position and its red, green and blue from them.
        m_counterTransform->set_position(m_ownTransform->get_position() + kCounterRaise);
        m_textContainer->set_fitsContent(false);
        m_text3D->set_alignment(5);
        m_text3D->set_color(RandomOpaqueColor());
        m_text3D->set_textSize(24.0f);
        m_text3D->set_text(String::FromUtf8(""));
        StartCoroutine_Auto(RunKitCountdown());
    }
    else if (m_textSource == kEngineText)
    {
        m_counterTransform = m_counterObject->get_transform();
        m_counterTransform->set_position(m_ownTransform->get_position() + kCounterRaise);
        m_engineTextMesh = m_counterObject->AddComponent<OrvexEngine::TextMesh>();
        // A missing font costs only a warning; the mesh still gets its colour, anchor and size and
        // counts down.
        Ref<OrvexEngine::Font> font = LoadKitResource<OrvexEngine::Font>(kDemoEngineFontResource);
        if (font != nullptr)
            UseEngineFont(*m_counterObject, *m_engineTextMesh, font.Get());
        else
            Warn(std::string("The rising counter found no font at ") + kDemoEngineFontResource + ".",
                 m_counterObject.Get());
        m_engineTextMesh->set_color(RandomOpaqueColor());
        m_engineTextMesh->set_anchor(OrvexEngine::TextAnchor::LowerCenter);
        m_engineTextMesh->set_fontSize(24);
        StartCoroutine_Auto(RunEngineTextCountdown());
    }
}

Ref<zembla::IEnumerator> TextKitRisingCounter::RunKitCountdown()
{
    return RunCountdown(true);
}

Ref<zembla::IEnumerator> TextKitRisingCounter::RunEngineTextCountdown()
{
    return RunCountdown(false);
}

Ref<zembla::IEnumerator> TextKitRisingCounter::RunCountdown(bool kitText)
{
    const float startingCount = OrvexEngine::Random::Range(5.0f, 20.0f);
    float currentCount = startingCount;
    const Vector3 startPosition = m_counterTransform->get_position();
    // Only red, green and blue are reused below. The alpha left by the previous run's fade is
    // ignored, since alpha starts again at 255.
    const Color32 colour =
        Color32::op_Implicit(kitText ? m_text3D->get_color() : m_engineTextMesh->get_color());
    float alpha = 255.0f;
    // The time the count needs from 3 to 0. A start of 10 falls by 5 a second, so the fade takes 2
    // * (3 / 10) = 0.6 seconds; a start of 20 fades in 0.3.
    const float fadeDuration = kCountSeconds * (kFadeCount / startingCount);
    const Ref<String> format = String::FromUtf8(kDemoCountFormat);
    while (currentCount > 0.0f)
    {
        const float deltaTime = OrvexEngine::Time::get_deltaTime();
        currentCount -= deltaTime / kCountSeconds * startingCount;
        // The last frame can overshoot; the clamp keeps alpha in the range that the cast to
        // uint8_t can hold.
        if (currentCount <= kFadeCount)
            alpha = std::clamp(alpha - deltaTime / fadeDuration * 255.0f, 0.0f, 255.0f);
        const Color shownColour =
            Color32::op_Implicit(Color32(colour.r, colour.g, colour.b, static_cast<uint8_t>(alpha)));
        if (kitText && Alive(m_text3D.Get()))
        {
            // The cast to int drops the fraction, so 7.9 shows as 7 and a last step that lands at
            // -0.1 shows 0.
            m_text3D->SetText(format, static_cast<float>(static_cast<int32_t>(currentCount)), 255.0f, 255.0f);
            m_text3D->set_color(shownColour);
        }
        else if (!kitText && Alive(m_engineTextMesh.Get()))
        {
            const int32_t shownCount = static_cast<int32_t>(currentCount);
            m_engineTextMesh->set_text(String::FromUtf8(std::to_string(shownCount)).Get());
            m_engineTextMesh->set_color(shownColour);
        }
        // The counter object is a root object of its own and can go before its owner does. The run
        // then ends without starting another.
        if (!Alive(m_counterTransform.Get()))
            co_return;
        m_counterTransform->set_position(m_counterTransform->get_position() +
                                         Vector3(0.0f, startingCount * deltaTime, 0.0f));
        if (Alive(m_viewTransform.Get()) &&
            CameraMovedSince(*m_viewTransform, m_seenCameraPosition, m_seenCameraRotation))
        {
            // The text copies the camera's full rotation, while the owner turns only about the
            // vertical axis: dropping y keeps it upright however high the camera is.
            m_counterTransform->set_rotation(m_seenCameraRotation);
            const Vector3 direction = m_ownTransform->get_position() - m_seenCameraPosition;
            m_ownTransform->set_forward(Vector3(direction.x, 0.0f, direction.z));
        }
        co_yield zembla::New<OrvexEngine::WaitForEndOfFrame>();
    }
    co_yield zembla::New<OrvexEngine::WaitForSeconds>(OrvexEngine::Random::Range(0.1f, 1.0f));
    if (!Alive(m_counterTransform.Get()))
        co_return;
    // The next run reads its start position from this transform, so without the reset each run
    // would begin where the last one ended.
    m_counterTransform->set_position(startPosition);
    StartCoroutine_Auto(kitText ? RunKitCountdown() : RunEngineTextCountdown());
}

// ---- load spawner ---------------------------------------------------------------------

void TextKitLoadSpawner::Ctor()
{
    m_objectCount = 12;
}

void TextKitLoadSpawner::Start()
{
    const Color yellow = Color32::op_Implicit(Color32(255, 255, 0, 255));
    for (int32_t i = 0; i < m_objectCount; ++i)
    {
        // The cast selects the String overload; a bare null pointer would fit the
        // character-pointer overload as well.
        GameObject* object = GameObject::New(static_cast<String*>(nullptr));
        const float x = OrvexEngine::Random::Range(-95.0f, 95.0f);
        const float z = OrvexEngine::Random::Range(-95.0f, 95.0f);
        object->get_transform()->set_position(Vector3(x, 0.5f, z));
        int32_t type = TextKitRisingCounter::kKitText;
        // A source other than 0 means engine text here, but the counter acts only on 0 and 1, so
        // the value is mapped to one of the counter's constants instead of being passed on.
        if (m_textSource != 0)
        {
            OrvexEngine::TextMesh* text = object->AddComponent<OrvexEngine::TextMesh>();
            if (Alive(m_engineFont.Get()))
                UseEngineFont(*object, *text, m_engineFont.Get());
            else
                Warn("The load spawner has no engine font for its text meshes.", get_gameObject());
            text->set_anchor(OrvexEngine::TextAnchor::LowerCenter);
            text->set_fontSize(96);
            text->set_color(yellow);
            text->set_text(String::FromUtf8(kDemoSpawnLabelText).Get());
            type = TextKitRisingCounter::kEngineText;
        }
        else
        {
            TextKit3D* text = object->AddComponent<TextKit3D>();
            text->set_textSize(96.0f);
            text->set_text(String::FromUtf8(kDemoSpawnLabelText));
            text->set_color(yellow);
        }
        // The source is assigned after AddComponent, which is in time because the counter reads it
        // in Start and not in Awake. After the loop the field holds the last counter made.
        m_lastCounter = object->AddComponent<TextKitRisingCounter>();
        m_lastCounter->m_textSource = type;
    }
}

// ---- descriptions -----------------------------------------------------------------------

namespace
{
// Stored fields are the settings a scene supplies; run-time fields are working state that Awake,
// Start or the countdown fills and that is not serialized.
constexpr uint32_t kStored = zembla::kFieldAttrPublic;
constexpr uint32_t kRunTime = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<TextKitRisingCounter>& c)
{
    using T = TextKitRisingCounter;
    c.Name("", "TextKitRisingCounter").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, T, m_counterObject, kRunTime);
    ZEMBLA_FIELD(c, T, m_text3D, kRunTime);
    ZEMBLA_FIELD(c, T, m_textContainer, kRunTime);
    ZEMBLA_FIELD(c, T, m_engineTextMesh, kRunTime);
    ZEMBLA_FIELD(c, T, m_ownTransform, kRunTime);
    ZEMBLA_FIELD(c, T, m_counterTransform, kRunTime);
    ZEMBLA_FIELD(c, T, m_viewTransform, kRunTime);
    ZEMBLA_FIELD(c, T, m_seenCameraPosition, kRunTime);
    ZEMBLA_FIELD(c, T, m_seenCameraRotation, kRunTime);
    ZEMBLA_FIELD(c, T, m_textSource, kStored);
    c.Method<&T::Ctor>(".ctor", zembla::kMethodAttrPublic);
    c.Method<&T::Awake>("Awake", zembla::kMethodAttrPrivate);
    c.Method<&T::Start>("Start", zembla::kMethodAttrPrivate);
    c.Method<&T::RunKitCountdown>("RunKitCountdown", zembla::kMethodAttrPublic);
    c.Method<&T::RunEngineTextCountdown>("RunEngineTextCountdown", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(TextKitRisingCounter);

void ZemblaDescribe(zembla::ClassBuilder<TextKitLoadSpawner>& c)
{
    using T = TextKitLoadSpawner;
    c.Name("", "TextKitLoadSpawner").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, T, m_textSource, kStored);
    ZEMBLA_FIELD(c, T, m_objectCount, kStored);
    ZEMBLA_FIELD(c, T, m_engineFont, kStored);
    ZEMBLA_FIELD(c, T, m_lastCounter, kRunTime);
    c.Method<&T::Ctor>(".ctor", zembla::kMethodAttrPublic);
    c.Method<&T::Start>("Start", zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(TextKitLoadSpawner);
} // namespace text_kit
