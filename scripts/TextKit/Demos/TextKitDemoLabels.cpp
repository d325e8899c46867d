/*
 * Drives text labels that refresh while a demo scene runs. Each class finds or creates its text
 * component in Awake or Start, keeps a reference to it, and then rewrites the text every frame,
 * from a coroutine for the agent label and from Update for the other two. The refresh code checks
 * that the kept objects still exist before using them, so losing a text or an agent only stops
 * that update. Missing resources or a missing camera are logged as warnings and setup carries on.
 */
#include "scripts/TextKit/Demos/TextKitDemoLabels.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/Random.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/OrvexEngine/Renderer.h"
#include "managed/OrvexEngine/Time.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/TextKit/Demos/TextKitDemoTexts.h"
#include "scripts/TextKit/TextKitResources.h"
#include "scripts/TextKit/TextKitUI.h"
#include "scripts/TextKit/TextKitValues.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace text_kit
{
using OrvexEngine::Color;
using OrvexEngine::Color32;
using OrvexEngine::GameObject;
using OrvexEngine::Quaternion;
using OrvexEngine::Transform;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using zembla::Ref;
using zembla::String;

namespace
{
constexpr int32_t kCameraAccuracy = 1000;
constexpr float kLabelWrap = 1000.0f;

void Warn(const std::string& message, OrvexEngine::Object* context)
{
    OrvexEngine::Debug::LogWarning(Ref<zembla::Object>(String::FromUtf8(message).AsObject()),
                                   Ref<OrvexEngine::Object>(context));
}

// Asks the engine's own object conversion instead of comparing the reference with null. The
// per-frame code calls this before it touches anything kept from Awake or Start.
bool Alive(OrvexEngine::Object* object)
{
    return OrvexEngine::Object::op_Implicit(object);
}

uint8_t RandomChannel()
{
    return static_cast<uint8_t>(OrvexEngine::Random::Range(0, 255));
}
} // namespace

// The two loads are independent: if one is missing, the text keeps what it had for that part and
// still gets the other. The material is applied after the font, so the demo material has the last
// word.
void ApplyDemoFontAndMaterial(TextKitBase& text, OrvexEngine::Object* context)
{
    Ref<TextKitFontAsset> font = LoadKitResource<TextKitFontAsset>(kDemoFontResource);
    if (font != nullptr)
        text.set_font(font);
    else
        Warn(std::string("The demo text found no font asset at ") + kDemoFontResource + ".", context);
    Ref<OrvexEngine::Material> material = LoadKitResource<OrvexEngine::Material>(kDemoMaterialResource);
    if (material != nullptr)
        text.set_commonMaterial(material);
    else
        Warn(std::string("The demo text found no material at ") + kDemoMaterialResource + ".", context);
}

bool CameraMovedSince(Transform& camera, Vector3& seenPosition, Quaternion& seenRotation)
{
    const Vector3 position = camera.get_position();
    const Quaternion rotation = camera.get_rotation();
    // The stored pose is left alone when nothing counts as moved, so a slow drift adds up against
    // it and is noticed in the end. Refreshing the pose on every call would let such a drift go
    // unseen for good.
    if (TextKitValues::SameVector3(position, seenPosition, kCameraAccuracy) &&
        TextKitValues::SameRotation(rotation, seenRotation, kCameraAccuracy))
        return false;
    seenPosition = position;
    seenRotation = rotation;
    return true;
}

// ---- agent distance label ------------------------------------------------------

void TextKitAgentDistanceLabel::Ctor()
{
    // The pose the first comparison runs against. A camera standing anywhere else, or turned at
    // all, counts as moved on the first pass, so the label faces it at once.
    m_lastCameraPosition = Vector3(0.0f, 0.0f, 0.0f);
    m_lastCameraRotation = Quaternion::get_identity();
}

void TextKitAgentDistanceLabel::Awake()
{
    m_cachedTransform = get_transform();
    m_agent = GetComponent<OrvexEngine::NavMeshAgent>();
    GameObject* self = get_gameObject();
    const std::string name = self->get_name()->ToUtf8() + kDemoAgentLabelSuffix;
    m_label = GameObject::New(name.c_str());
    m_labelTransform = m_label->get_transform();
    m_labelTransform->SetParent(m_cachedTransform.Get());
    // Set after parenting, so that the one unit up is measured from the agent and not from the
    // scene's origin.
    m_labelTransform->set_localPosition(Vector3(0.0f, 1.0f, 0.0f));
    // The main camera is looked up just this once, so a later switch to another camera is not
    // followed. Without one, m_cameraTransform stays unset and FaceCamera returns early, while the
    // distance still updates.
    Ref<OrvexEngine::Camera> camera = OrvexEngine::Camera::get_main();
    if (camera != nullptr)
        m_cameraTransform = camera->get_transform();
    else
        Warn("The agent label found no main camera to face.", self);
}

void TextKitAgentDistanceLabel::Start()
{
    // Three separate statements fix the order of the random draws; C++ leaves the evaluation order
    // of call arguments open.
    const uint8_t r = RandomChannel();
    const uint8_t g = RandomChannel();
    const uint8_t b = RandomChannel();
    const Color color = Color32::op_Implicit(Color32(r, g, b, 255));
    if (m_useEngineText)
    {
        m_engineText = m_label->AddComponent<OrvexEngine::TextMesh>();
        Ref<OrvexEngine::Font> font = LoadKitResource<OrvexEngine::Font>(kDemoBuiltinFontName);
        if (font != nullptr)
        {
            // The renderer is given the font's own material along with the font, because the
            // glyphs are drawn from the texture that material holds. If the font is missing, the
            // colour, anchor, size and update routine below are still set up.
            m_engineText->set_font(font.Get());
            OrvexEngine::Renderer* renderer = m_label->GetComponent<OrvexEngine::Renderer>();
            if (renderer != nullptr)
                renderer->set_sharedMaterial(font->get_material());
        }
        else
        {
            Warn(std::string("The agent label found no font named ") + kDemoBuiltinFontName + ".",
                 m_label.Get());
        }
        m_engineText->set_color(color);
        m_engineText->set_anchor(OrvexEngine::TextAnchor::LowerCenter);
        m_engineText->set_fontSize(16);
        StartCoroutine(RunEngineLabel());
    }
    else
    {
        m_kitText = m_label->AddComponent<TextKit3D>();
        // The kit text brings a rectangle transform in place of the plain
        // one cached at awake.
        m_labelTransform = m_label->get_transform();
        m_kitText->set_color(color);
        m_kitText->set_textSize(16.0f);
        m_kitText->set_text(String::FromUtf8(""));
        StartCoroutine(RunKitLabel());
    }
}

void TextKitAgentDistanceLabel::FaceCamera()
{
    if (!Alive(m_cameraTransform.Get()) || !Alive(m_labelTransform.Get()))
        return;
    // CameraMovedSince has just written the new pose into the two fields, so m_lastCameraRotation
    // is already the current rotation. Copying it keeps the label parallel to the view, instead of
    // aiming it at the camera's position.
    if (CameraMovedSince(*m_cameraTransform, m_lastCameraPosition, m_lastCameraRotation))
        m_labelTransform->set_rotation(m_lastCameraRotation);
}

Ref<zembla::IEnumerator> TextKitAgentDistanceLabel::RunKitLabel()
{
    // Made once and held by the coroutine across its yields, so the loop does not build a new
    // string every frame. A distance of 3.5 shows as 3.50.
    const Ref<String> format = String::FromUtf8(kDemoDistanceFormat);
    while (true)
    {
        if (Alive(m_agent.Get()) && Alive(m_kitText.Get()))
            m_kitText->SetText(format, m_agent->get_remainingDistance());
        FaceCamera();
        co_yield zembla::New<OrvexEngine::WaitForEndOfFrame>();
    }
}

Ref<zembla::IEnumerator> TextKitAgentDistanceLabel::RunEngineLabel()
{
    while (true)
    {
        if (Alive(m_agent.Get()) && Alive(m_engineText.Get()))
        {
            // Large enough for any float: the biggest has 39 digits before the point, which with a
            // sign, the point, two decimals and the terminator makes 44 characters. An infinite
            // distance prints as a short word.
            char buffer[48];
            std::snprintf(buffer, sizeof buffer, kDemoEngineDistanceFormat,
                          static_cast<double>(m_agent->get_remainingDistance()));
            m_engineText->set_text(String::FromUtf8(buffer).Get());
        }
        FaceCamera();
        co_yield zembla::New<OrvexEngine::WaitForEndOfFrame>();
    }
}

// ---- timer label ---------------------------------------------------------------

void TextKitTimerLabel::Awake()
{
    m_sourceText = get_gameObject()->AddComponent<TextKit3D>();
    m_sourceText->set_textSize(48.0f);
    m_sourceText->set_alignment(5);
    m_sourceText->set_wrapWords(false);
}

void TextKitTimerLabel::Update()
{
    // Only the shown value wraps, not m_elapsed: 1003.25 seconds reads as 3.25. The step is added
    // afterwards, so the label shows the time before this frame's delta.
    if (Alive(m_sourceText.Get()))
        m_sourceText->SetText(String::FromUtf8(kDemoTimerFormat), std::fmod(m_elapsed, kLabelWrap));
    m_elapsed += OrvexEngine::Time::get_deltaTime();
}

// ---- self-sizing label -----------------------------------------------------------

void TextKitSelfSizingLabel::Awake()
{
    GameObject* self = get_gameObject();
    if (m_textKind == 0)
    {
        // A text component already on the object is reused, along with any settings not
        // overwritten below; one is added only if none is found.
        m_sourceText = GetComponent<TextKit3D>();
        if (m_sourceText == nullptr)
            m_sourceText = self->AddComponent<TextKit3D>();
    }
    else
    {
        m_sourceText = GetComponent<TextKitUI>();
        if (m_sourceText == nullptr)
            m_sourceText = self->AddComponent<TextKitUI>();
    }
    ApplyDemoFontAndMaterial(*m_sourceText, self);
    m_sourceText->set_textSize(120.0f);
    m_sourceText->set_text(String::FromUtf8(kDemoSelfSizingText));
    // Font, material, size and text must all be in place by now, since the measurement depends on
    // them. The infinite limits leave width and height unbounded, so the sample text is not
    // wrapped to fit.
    const Vector2 size = m_sourceText->GetPreferredSize(INFINITY, INFINITY);
    Ref<OrvexEngine::RectTransform> rect = m_sourceText->get_rectTransform();
    // The rectangle is sized once, for the sample text. Update then replaces that text with the
    // count and never measures again.
    if (rect != nullptr)
        rect->set_sizeDelta(size);
    else
        Warn("The self-sizing label has no rectangle to size.", self);
}

void TextKitSelfSizingLabel::Update()
{
    if (m_paused || !Alive(m_sourceText.Get()))
        return;
    // The remainder is taken before the conversion, so the float stays below 1000 and is exact
    // however high the counter gets; frame 2345 shows 345. While paused, the count and the text
    // both stand still.
    m_sourceText->SetText(String::FromUtf8(kDemoFrameCountFormat), static_cast<float>(m_frame % 1000));
    m_frame += 1;
}

// ---- descriptions ----------------------------------------------------------------

namespace
{
constexpr uint32_t kRunTime = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
}

// FaceCamera is left out because it is a plain C++ helper, called directly by the two routines.
// m_useEngineText is the one field described as public; Start reads it once, so changing it later
// does not swap the text component.
void ZemblaDescribe(zembla::ClassBuilder<TextKitAgentDistanceLabel>& c)
{
    using T = TextKitAgentDistanceLabel;
    c.Name("", "TextKitAgentDistanceLabel").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, T, m_label, kRunTime);
    ZEMBLA_FIELD(c, T, m_kitText, kRunTime);
    ZEMBLA_FIELD(c, T, m_engineText, kRunTime);
    ZEMBLA_FIELD(c, T, m_agent, kRunTime);
    ZEMBLA_FIELD(c, T, m_cachedTransform, kRunTime);
    ZEMBLA_FIELD(c, T, m_labelTransform, kRunTime);
    ZEMBLA_FIELD(c, T, m_cameraTransform, kRunTime);
    ZEMBLA_FIELD(c, T, m_lastCameraPosition, kRunTime);
    ZEMBLA_FIELD(c, T, m_lastCameraRotation, kRunTime);
    ZEMBLA_FIELD(c, T, m_useEngineText, zembla::kFieldAttrPublic);
    c.Method<&T::Ctor>(".ctor", zembla::kMethodAttrPublic);
    c.Method<&T::Awake>("Awake", zembla::kMethodAttrPrivate);
    c.Method<&T::Start>("Start", zembla::kMethodAttrPrivate);
    c.Method<&T::RunKitLabel>("RunKitLabel", zembla::kMethodAttrPublic);
    c.Method<&T::RunEngineLabel>("RunEngineLabel", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(TextKitAgentDistanceLabel);

void ZemblaDescribe(zembla::ClassBuilder<TextKitTimerLabel>& c)
{
    using T = TextKitTimerLabel;
    c.Name("", "TextKitTimerLabel").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, T, m_sourceText, kRunTime);
    ZEMBLA_FIELD(c, T, m_elapsed, kRunTime);
    c.Method<&T::Ctor>(".ctor", zembla::kMethodAttrPublic);
    c.Method<&T::Awake>("Awake", zembla::kMethodAttrPrivate);
    c.Method<&T::Update>("Update", zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(TextKitTimerLabel);

// m_textKind is read only in Awake and must be set before then, whereas m_paused is read on every
// Update and can be switched at run time.
void ZemblaDescribe(zembla::ClassBuilder<TextKitSelfSizingLabel>& c)
{
    using T = TextKitSelfSizingLabel;
    c.Name("", "TextKitSelfSizingLabel").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, T, m_textKind, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, T, m_paused, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, T, m_sourceText, kRunTime);
    ZEMBLA_FIELD(c, T, m_frame, kRunTime);
    c.Method<&T::Ctor>(".ctor", zembla::kMethodAttrPublic);
    c.Method<&T::Awake>("Awake", zembla::kMethodAttrPrivate);
    c.Method<&T::Update>("Update", zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(TextKitSelfSizingLabel);
} // namespace text_kit
