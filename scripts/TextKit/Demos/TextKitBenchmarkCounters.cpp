/*
 * Loads a scene with text, either the kit's own or the engine's, so the two can be compared. Two
 * components count upwards in a single label, two spawn many labels at once, and one lays out a
 * ladder of text sizes. Work begins in each Start: the counters hand over to a coroutine that adds
 * its text component to its own object and changes it once per resume, while the others build
 * everything in one call. A type field in each class decides what is made. A missing font or
 * material brings a warning and the run goes on. The descriptions at the end register the classes
 * with the zembla runtime.
 */
#include "scripts/TextKit/Demos/TextKitBenchmarkCounters.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Graphics.h"
#include "managed/OrvexEngine/Random.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "scripts/TextKit/Demos/TextKitDemoTexts.h"
#include "scripts/TextKit/TextKitFontAsset.h"
#include "scripts/TextKit/TextKitResources.h"

#include <string>

namespace text_kit
{
using OrvexEngine::Color;
using OrvexEngine::Color32;
using OrvexEngine::GameObject;
using OrvexEngine::Vector3;
using zembla::Ref;
using zembla::String;

namespace
{
// Asks the engine's own conversion to bool instead of comparing the pointer, so the engine decides
// whether the object still counts as present. A null pointer is a normal argument: EngineFontOr
// passes one on when no font was given.
bool Alive(OrvexEngine::Object* object)
{
    return OrvexEngine::Object::op_Implicit(object);
}

// The message is turned into a managed string and passed as a plain object, the form LogWarning
// takes; the context object goes along with it.
void Warn(const std::string& message, OrvexEngine::Object* context)
{
    OrvexEngine::Debug::LogWarning(Ref<zembla::Object>(String::FromUtf8(message).AsObject()),
                                   Ref<OrvexEngine::Object>(context));
}

// Built from bytes and converted to the engine's Color: red, green and alpha at 255, blue at 0.
Color Yellow()
{
    return Color32::op_Implicit(Color32(255, 255, 0, 255));
}

// The font given, else the built-in one (a warning when neither is there).
Ref<OrvexEngine::Font> EngineFontOr(Ref<OrvexEngine::Font> font, OrvexEngine::Object* context)
{
    if (Alive(font.Get()))
        return font;
    // Reached with a null font too, which is how the field spawner asks for the built-in one
    // directly.
    Ref<OrvexEngine::Font> builtin = LoadKitResource<OrvexEngine::Font>(kDemoBuiltinFontName);
    if (builtin == nullptr)
        Warn(std::string("The demo found no engine font named ") + kDemoBuiltinFontName + ".", context);
    // Still null after the warning, so callers check the result before they use it.
    return builtin;
}

// A yellow engine text of size 96 at the anchor, in the font when there is one.
void AddEngineLabel(GameObject& object, OrvexEngine::Font* font, OrvexEngine::TextAnchor anchor,
                    const char* text)
{
    OrvexEngine::TextMesh* mesh = object.AddComponent<OrvexEngine::TextMesh>();
    // Without a font the mesh keeps whatever font it has, and the size, colour and text are still
    // set.
    if (font != nullptr)
        UseEngineFont(object, *mesh, font);
    mesh->set_anchor(anchor);
    mesh->set_fontSize(96);
    mesh->set_color(Yellow());
    mesh->set_text(String::FromUtf8(text).Get());
}

// At count 999 the text swaps between the font's material and the other one.
void SwapMaterialAt999(int32_t n, TextKitBase& text, OrvexEngine::Material* fontMaterial,
                       OrvexEngine::Material* altMaterial)
{
    // Callers pass the count modulo 1000, so this lets one step through in each thousand.
    if (n != 999)
        return;
    // Compared by identity: any material other than the font's own, not just the alternative,
    // leads back to the font's own. That makes successive swaps alternate.
    const bool onFontMaterial = text.get_commonMaterial().Get() == fontMaterial;
    text.set_commonMaterial(onFontMaterial ? altMaterial : fontMaterial);
}

// The font's own material, and the other one from the resources (a warning
// when it is not there).
void LoadCounterMaterials(TextKitBase& text, Ref<OrvexEngine::Material>& fontMaterial,
                          Ref<OrvexEngine::Material>& altMaterial, OrvexEngine::Object* context)
{
    // Reads the font the text has now, so callers must set their typeface first; otherwise the
    // material would belong to the font that was replaced. A text with no font gives a null font
    // material.
    Ref<TextKitFontAsset> font = text.get_font();
    fontMaterial = font != nullptr ? font->m_material : nullptr;
    altMaterial = LoadKitResource<OrvexEngine::Material>(kDemoAltMaterialResource);
    if (altMaterial == nullptr)
        Warn(std::string("The counter benchmark found no material at ") + kDemoAltMaterialResource + ".",
             context);
}

// A random spot on a square reaching 95 units from the origin along x and z, with y fixed at the
// height. x is drawn before z, so swapping the two lines would change the layout a given random
// sequence produces.
Vector3 FieldPoint(float height)
{
    const float x = OrvexEngine::Random::Range(-95.0f, 95.0f);
    const float z = OrvexEngine::Random::Range(-95.0f, 95.0f);
    return Vector3(x, height, z);
}
} // namespace

// ---- 3D counter benchmark --------------------------------------------------------------

void TextKitCounterBenchmark3D::Start()
{
    StartCoroutine_Auto(RunCounter());
}

// Everything before the loop is set up once, ahead of the first yield. A type other than 0 or 1
// adds no component, and the loop then runs through its yields without changing any text.
Ref<zembla::IEnumerator> TextKitCounterBenchmark3D::RunCounter()
{
    GameObject* self = get_gameObject();
    if (m_benchmarkType == 1)
    {
        m_engineText = self->AddComponent<OrvexEngine::TextMesh>();
        Ref<OrvexEngine::Font> font = EngineFontOr(m_engineFont, self);
        if (font != nullptr)
            UseEngineFont(*self, *m_engineText, font.Get());
        m_engineText->set_fontSize(48);
        m_engineText->set_anchor(OrvexEngine::TextAnchor::MiddleCenter);
    }
    else if (m_benchmarkType == 0)
    {
        m_kitText = self->AddComponent<TextKit3D>();
        m_container = self->GetComponent<TextKitContainer>();
        // The container is looked up, not added, so its absence is allowed and only skips the
        // fitting.
        if (m_container != nullptr)
            m_container->set_fitsContent(true);
        if (m_typeface != nullptr)
            m_kitText->set_font(m_typeface);
        m_kitText->set_textSize(48.0f);
        m_kitText->set_alignment(5);
        m_kitText->set_addExtraPadding(true);
        m_kitText->set_wrapWords(false);
        // Comes after set_font so that the material remembered for swapping is that of the
        // typeface in use.
        LoadCounterMaterials(*m_kitText, m_fontMaterial, m_altMaterial, self);
    }
    // Made once outside the loop: the kit text gets the same format each time with a new number,
    // whereas the engine branch builds a fresh string for every count.
    const Ref<String> format = String::FromUtf8(kDemoBenchmarkFormat);
    for (int32_t i = 0; i <= kLastCount; ++i)
    {
        // The shown number wraps while i keeps climbing. With i at 999 the label shows 999 and the
        // material swaps; at 1000 it shows 0, and the next swap comes at 1999, if kLastCount
        // reaches that far.
        const int32_t n = i % 1000;
        // Checked on every pass because the coroutine is suspended between counts, and the
        // component may be destroyed in the meantime. Counting then goes on without touching it.
        if (m_benchmarkType == 0 && Alive(m_kitText.Get()))
        {
            m_kitText->SetText(format, static_cast<float>(n));
            SwapMaterialAt999(n, *m_kitText, m_fontMaterial.Get(), m_altMaterial.Get());
        }
        else if (m_benchmarkType == 1 && Alive(m_engineText.Get()))
        {
            m_engineText->set_text(String::FromUtf8(kDemoEngineCountPrefix + std::to_string(n)).Get());
        }
        co_yield nullptr;
    }
    co_yield nullptr;
}

// ---- UI counter benchmark ----------------------------------------------------------------

void TextKitCounterBenchmarkUI::Start()
{
    StartCoroutine_Auto(RunCounter());
}

// Follows the same course as the 3D counter, with UI text components and no container. Here the
// kit text also gets a newly built string for each count, through set_text, not a format with a
// number.
Ref<zembla::IEnumerator> TextKitCounterBenchmarkUI::RunCounter()
{
    GameObject* self = get_gameObject();
    if (m_benchmarkType == 1)
    {
        m_engineText = self->AddComponent<OrvexEngine::Text>();
        Ref<OrvexEngine::Font> font = EngineFontOr(m_engineFont, self);
        if (font != nullptr)
            m_engineText->set_font(font);
        m_engineText->set_fontSize(48);
        m_engineText->set_alignment(static_cast<int32_t>(OrvexEngine::TextAnchor::MiddleCenter));
    }
    else if (m_benchmarkType == 0)
    {
        m_kitText = self->AddComponent<TextKitUI>();
        if (m_typeface != nullptr)
            m_kitText->set_font(m_typeface);
        m_kitText->set_textSize(48.0f);
        m_kitText->set_alignment(5);
        m_kitText->set_addExtraPadding(true);
        LoadCounterMaterials(*m_kitText, m_fontMaterial, m_altMaterial, self);
    }
    for (int32_t i = 0; i <= kLastCount; ++i)
    {
        const int32_t n = i % 1000;
        if (m_benchmarkType == 0 && Alive(m_kitText.Get()))
        {
            m_kitText->set_text(String::FromUtf8(kDemoUICountPrefix + std::to_string(n)));
            SwapMaterialAt999(n, *m_kitText, m_fontMaterial.Get(), m_altMaterial.Get());
        }
        else if (m_benchmarkType == 1 && Alive(m_engineText.Get()))
        {
            m_engineText->set_text(String::FromUtf8(kDemoEngineCountPrefix + std::to_string(n)));
        }
        co_yield nullptr;
    }
    co_yield nullptr;
}

// ---- field spawner -----------------------------------------------------------------------

void TextKitFieldSpawner::Ctor()
{
    m_count = 12;
}

void TextKitFieldSpawner::Start()
{
    // Kept across the loop so that a built-in font, once found, serves all later labels.
    Ref<OrvexEngine::Font> engineFont;
    for (int32_t i = 0; i < m_count; ++i)
    {
        GameObject* object = nullptr;
        // The kit is the default source; only the engine branch changes it, so both kit branches
        // share this value.
        int32_t kind = TextKitRisingCounter::kKitText;
        if (m_spawnType == 0)
        {
            // The cast selects the managed string parameter, since New is also called with a C
            // string in the size ladder.
            object = GameObject::New(static_cast<String*>(nullptr));
            object->get_transform()->set_position(FieldPoint(0.25f));
            TextKit3D* text = object->AddComponent<TextKit3D>();
            TextKitContainer* container = object->GetComponent<TextKitContainer>();
            if (container != nullptr)
                container->set_fitsContent(false);
            text->set_alignment(9);
            text->set_textSize(96.0f);
            text->set_color(Yellow());
            text->set_text(String::FromUtf8(kDemoFieldLabelText));
        }
        else if (m_spawnType == 1)
        {
            if (engineFont == nullptr)
                engineFont = EngineFontOr(nullptr, get_gameObject());
            object = GameObject::New(static_cast<String*>(nullptr));
            object->get_transform()->set_position(FieldPoint(0.25f));
            AddEngineLabel(*object, engineFont.Get(), OrvexEngine::TextAnchor::LowerCenter,
                           kDemoFieldLabelText);
            kind = TextKitRisingCounter::kEngineText;
        }
        else if (m_spawnType == 2)
        {
            object = GameObject::New(static_cast<String*>(nullptr));
            object->AddComponent<OrvexEngine::RectTransform>();
            OrvexEngine::Canvas* canvas = object->AddComponent<OrvexEngine::Canvas>();
            canvas->set_worldCamera(OrvexEngine::Camera::get_main());
            // The canvas object is both holder and spawned object: it is scaled to a tenth and
            // placed in the field, and the label hangs below it as a child. The rising counter
            // therefore lands on the canvas object, not on the label.
            Ref<OrvexEngine::Transform> holder = object->get_transform();
            holder->set_localScale(Vector3(0.1f, 0.1f, 0.1f));
            holder->set_position(FieldPoint(5.0f));
            GameObject* labelObject = GameObject::New(static_cast<String*>(nullptr));
            TextKitUI* text = labelObject->AddComponent<TextKitUI>();
            text->get_rectTransform()->SetParent(holder.Get(), false);
            text->set_color(Yellow());
            text->set_alignment(9);
            text->set_textSize(96.0f);
            text->set_text(String::FromUtf8(kDemoFieldLabelText));
        }
        else
        {
            // An unknown type spawns nothing, and skipping here keeps the null object away from
            // the AddComponent call below.
            continue;
        }
        // Overwritten on each pass, so after Start it refers to the counter of the last object
        // spawned.
        m_lastCounter = object->AddComponent<TextKitRisingCounter>();
        m_lastCounter->m_textSource = kind;
    }
}

// ---- stack spawner -------------------------------------------------------------------------

void TextKitStackSpawner::Ctor()
{
    m_count = 12;
}

// All objects are placed at the origin, so the labels lie on top of one another. Type 0 makes kit
// text and every other value makes engine text.
void TextKitStackSpawner::Start()
{
    for (int32_t i = 0; i < m_count; ++i)
    {
        GameObject* object = GameObject::New(static_cast<String*>(nullptr));
        object->get_transform()->set_position(Vector3(0.0f, 0.0f, 0.0f));
        if (m_spawnType == 0)
        {
            TextKit3D* text = object->AddComponent<TextKit3D>();
            text->set_alignment(5);
            text->set_textSize(96.0f);
            text->set_text(String::FromUtf8(kDemoStackLabelText));
            text->set_color(Yellow());
        }
        else
        {
            // The check on i limits this to one warning per run, however many labels follow.
            if (!Alive(m_engineFont.Get()) && i == 0)
                Warn("The stack spawner has no engine font for its text meshes.", get_gameObject());
            AddEngineLabel(*object, Alive(m_engineFont.Get()) ? m_engineFont.Get() : nullptr,
                           OrvexEngine::TextAnchor::MiddleCenter, kDemoStackLabelText);
        }
    }
}

// ---- size ladder -----------------------------------------------------------------------------

void TextKitSizeLadder::Ctor()
{
    m_minSize = 12;
    m_maxSize = 64;
    m_sizeStep = 4;
}

void TextKitSizeLadder::Start()
{
    m_ownTransform = get_transform();
    const int32_t height = OrvexEngine::Screen::get_height();
    // Whole-number division: a height of 1081 gives 540.
    const int32_t half = height / 2;
    Ref<OrvexEngine::Camera> camera = OrvexEngine::Camera::get_main();
    // An orthographic size is half the visible height, so this makes one world unit match one
    // screen pixel, and the ladder can be laid out in pixels.
    if (camera != nullptr)
        camera->set_orthographicSize(static_cast<float>(half));
    // A height of 0 gives an aspect of 0 instead of a division by zero.
    const float aspect =
        height != 0 ? static_cast<float>(OrvexEngine::Screen::get_width()) / static_cast<float>(height)
                    : 0.0f;
    // A step of 0 or less would never carry the size past m_maxSize. The camera has already been
    // resized by this point.
    if (m_sizeStep <= 0)
    {
        Warn("The size ladder needs a size step above 0.", get_gameObject());
        return;
    }
    float y = 0.0f;
    // The constructor's values give sizes 12, 16, 20 and so on up to 64, 14 labels in all. A spawn
    // type other than 0 makes none, though the camera is still changed.
    for (int32_t size = m_minSize; size <= m_maxSize && m_spawnType == 0; size += m_sizeStep)
    {
        // y is the sum of the sizes placed so far, and twice half is the view's height. At a
        // height of 400 the sizes 12 to 56 add up to 408, so the ladder ends before 60.
        if (y > 2.0f * static_cast<float>(half))
            break;
        const std::string number = std::to_string(size);
        GameObject* object = GameObject::New((kDemoLadderNamePrefix + number).c_str());
        TextKit3D* text = object->AddComponent<TextKit3D>();
        // Starts near the upper left corner, 2.5 percent of the half extents inside it, relative
        // to this object. For 1920 by 1080 the offset is about -936 across and 526.5 up, less y.
        object->get_transform()->set_position(m_ownTransform->get_position() +
                                              Vector3(static_cast<float>(half) * aspect * -0.975f,
                                                      static_cast<float>(half) * 0.975f - y, 0.0f));
        // Unlike the 3D counter, the ladder needs a container for its left anchor, so one is added
        // when the text has none.
        TextKitContainer* container = object->GetComponent<TextKitContainer>();
        if (container == nullptr)
            container = object->AddComponent<TextKitContainer>();
        container->set_anchorPosition(TextKitContainerAnchor::Left);
        text->set_addExtraPadding(true);
        text->set_orthographicScale(true);
        text->set_textSize(static_cast<float>(size));
        text->set_text(String::FromUtf8(number + kDemoLadderSizeSuffix));
        text->set_color(Color32::op_Implicit(Color32(255, 255, 255, 255)));
        y += static_cast<float>(size);
    }
}

// ---- descriptions ------------------------------------------------------------------------------

namespace
{
// Marks the fields that are saved with the component, such as types, counts and fonts.
constexpr uint32_t kStored = zembla::kFieldAttrPublic;
// Marks what Start or the coroutine fills in while running; these values are left out of
// serialization.
constexpr uint32_t kRunTime = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
} // namespace

// Each class has its own overload, told apart by the builder's type argument. A new field or
// method has to be listed in it to become part of the description.
void ZemblaDescribe(zembla::ClassBuilder<TextKitCounterBenchmark3D>& c)
{
    using T = TextKitCounterBenchmark3D;
    c.Name("", "TextKitCounterBenchmark3D").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, T, m_benchmarkType, kStored);
    ZEMBLA_FIELD(c, T, m_typeface, kStored);
    ZEMBLA_FIELD(c, T, m_engineFont, kStored);
    ZEMBLA_FIELD(c, T, m_kitText, kRunTime);
    ZEMBLA_FIELD(c, T, m_container, kRunTime);
    ZEMBLA_FIELD(c, T, m_engineText, kRunTime);
    ZEMBLA_FIELD(c, T, m_fontMaterial, kRunTime);
    ZEMBLA_FIELD(c, T, m_altMaterial, kRunTime);
    // The runtime's name for a constructor, tied here to the ordinary method Ctor. The name
    // strings are separate from the C++ names, so renaming a method does not change them.
    c.Method<&T::Ctor>(".ctor", zembla::kMethodAttrPublic);
    c.Method<&T::Start>("Start", zembla::kMethodAttrPrivate);
    c.Method<&T::RunCounter>("RunCounter", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(TextKitCounterBenchmark3D);

void ZemblaDescribe(zembla::ClassBuilder<TextKitCounterBenchmarkUI>& c)
{
    using T = TextKitCounterBenchmarkUI;
    c.Name("", "TextKitCounterBenchmarkUI").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, T, m_benchmarkType, kStored);
    ZEMBLA_FIELD(c, T, m_typeface, kStored);
    ZEMBLA_FIELD(c, T, m_engineFont, kStored);
    ZEMBLA_FIELD(c, T, m_kitText, kRunTime);
    ZEMBLA_FIELD(c, T, m_engineText, kRunTime);
    ZEMBLA_FIELD(c, T, m_fontMaterial, kRunTime);
    ZEMBLA_FIELD(c, T, m_altMaterial, kRunTime);
    c.Method<&T::Ctor>(".ctor", zembla::kMethodAttrPublic);
    c.Method<&T::Start>("Start", zembla::kMethodAttrPrivate);
    c.Method<&T::RunCounter>("RunCounter", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(TextKitCounterBenchmarkUI);

void ZemblaDescribe(zembla::ClassBuilder<TextKitFieldSpawner>& c)
{
    using T = TextKitFieldSpawner;
    c.Name("", "TextKitFieldSpawner").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, T, m_spawnType, kStored);
    ZEMBLA_FIELD(c, T, m_count, kStored);
    ZEMBLA_FIELD(c, T, m_lastCounter, kRunTime);
    c.Method<&T::Ctor>(".ctor", zembla::kMethodAttrPublic);
    c.Method<&T::Start>("Start", zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(TextKitFieldSpawner);

void ZemblaDescribe(zembla::ClassBuilder<TextKitStackSpawner>& c)
{
    using T = TextKitStackSpawner;
    c.Name("", "TextKitStackSpawner").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, T, m_spawnType, kStored);
    ZEMBLA_FIELD(c, T, m_count, kStored);
    ZEMBLA_FIELD(c, T, m_engineFont, kStored);
    c.Method<&T::Ctor>(".ctor", zembla::kMethodAttrPublic);
    c.Method<&T::Start>("Start", zembla::kMethodAttrPrivate);
    c.Method<&T::DoNothing>("DoNothing", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(TextKitStackSpawner);

void ZemblaDescribe(zembla::ClassBuilder<TextKitSizeLadder>& c)
{
    using T = TextKitSizeLadder;
    c.Name("", "TextKitSizeLadder").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, T, m_spawnType, kStored);
    ZEMBLA_FIELD(c, T, m_minSize, kStored);
    ZEMBLA_FIELD(c, T, m_maxSize, kStored);
    // Being stored, the step may differ from the 4 set in Ctor, which is why Start checks it
    // before looping.
    ZEMBLA_FIELD(c, T, m_sizeStep, kStored);
    ZEMBLA_FIELD(c, T, m_ownTransform, kRunTime);
    c.Method<&T::Ctor>(".ctor", zembla::kMethodAttrPublic);
    c.Method<&T::Start>("Start", zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(TextKitSizeLadder);
} // namespace text_kit
