/*
 * Recolours a laid-out canvas text according to what lies under the mouse. The pointer events just
 * flip a flag; while it is set, LateUpdate runs the character, word and link steps in turn on one
 * mouse position. Awake must have found the text and the picking camera before that. The character
 * and word steps write into the colour array of the first mesh and publish it through
 * UploadColors. Three remembered indices, with -1 for none, make the steps act on changes instead
 * of repeating their work each frame.
 */
#include "scripts/TextKit/Demos/TextKitHoverInspector.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Input.h"
#include "managed/OrvexEngine/Random.h"
#include "scripts/TextKit/Demos/TextKitDemoTexts.h"
#include "scripts/TextKit/TextKitTextInfo.h"
#include "scripts/TextKit/TextKitUtilities.h"
#include "scripts/TextKit/TextKitValues.h"

namespace text_kit
{
using OrvexEngine::Color32;
using OrvexEngine::Input;
using OrvexEngine::Vector3;
using zembla::Ref;

namespace
{
constexpr int32_t kRightShift = 303;
constexpr int32_t kLeftShift = 304;

// Asks the engine's own conversion rather than comparing with null, so that a destroyed object
// counts as missing too.
bool Alive(OrvexEngine::Object* object)
{
    return OrvexEngine::Object::op_Implicit(object);
}

// A character's four vertices lie next to each other: firstVertex 8 paints 8 to 11.
void PaintQuad(zembla::Array<Color32>& colors, int32_t firstVertex, Color32 color)
{
    for (int32_t v = firstVertex; v < firstVertex + 4; ++v)
        colors[v] = color;
}
} // namespace

void TextKitHoverInspector::Ctor()
{
    // 0 is a valid index. Starting from it, the first word would pass for already darkened and the
    // first link for already open.
    m_highlightedWord = -1;
    m_openLink = -1;
    m_lastPaintedCharacter = -1;
}

void TextKitHoverInspector::Awake()
{
    m_textUI = GetComponent<TextKitUI>();
    m_parentCanvas = GetComponentInParent<OrvexEngine::Canvas>();
    // Stays null for a screen-space overlay canvas or when there is no canvas, and the pick calls
    // are then given that null.
    m_pickCamera = nullptr;
    if (Alive(m_parentCanvas.Get()) &&
        m_parentCanvas->get_renderMode() != OrvexEngine::kRenderModeScreenSpaceOverlay)
        m_pickCamera = m_parentCanvas->get_worldCamera();
    // Without a template there is no pop-up, but the text and camera are already set, so the
    // colour steps still work.
    if (!Alive(m_popupTemplate.Get()))
        return;
    m_popup = OrvexEngine::Object::Instantiate<OrvexEngine::RectTransform>(m_popupTemplate.Get());
    if (Alive(m_parentCanvas.Get()))
        m_popup->SetParent(m_parentCanvas->get_transform(), false);
    m_popupLabel = m_popup->GetComponent<TextKitUI>();
    // The clone stays hidden until TrackLink meets a link with a known id.
    m_popup->get_gameObject()->SetActive(false);
}

void TextKitHoverInspector::OnPointerEnter(Ref<OrvexEngine::PointerEventData>)
{
    m_pointerInside = true;
}

void TextKitHoverInspector::OnPointerExit(Ref<OrvexEngine::PointerEventData>)
{
    m_pointerInside = false;
}

void TextKitHoverInspector::LateUpdate()
{
    if (!m_pointerInside || !Alive(m_textUI.Get()))
        return;
    const Vector3 position = Input::get_mousePosition();
    const bool shift = Input::GetKeyInt(kLeftShift) || Input::GetKeyInt(kRightShift);
    PaintCharacter(position, shift);
    TrackWord(position, shift);
    TrackLink(position);
}

void TextKitHoverInspector::PaintCharacter(Vector3 position, bool shift)
{
    const int32_t c = TextKitUtilities::CharacterAt(m_textUI, position, m_pickCamera, true);
    // Remembering the last painted character keeps its colour steady while the pointer rests on
    // it. It gets a new colour only after another character has been painted.
    if (c == -1 || c == m_lastPaintedCharacter || !shift)
        return;
    m_lastPaintedCharacter = c;
    const auto r = static_cast<uint8_t>(OrvexEngine::Random::RandomRangeInt(0, 255));
    const auto g = static_cast<uint8_t>(OrvexEngine::Random::RandomRangeInt(0, 255));
    const auto b = static_cast<uint8_t>(OrvexEngine::Random::RandomRangeInt(0, 255));
    const TextKitTextInfo& info = *m_textUI->get_layoutInfo();
    const TextKitCharacterRecord& character = (*info.characters)[c];
    PaintQuad(*(*info.meshes)[0].colors, character.firstVertex, Color32(r, g, b, 255));
    // A sprite's quad is changed in the buffer but not shown until the next upload.
    if (character.kind == TextKitElementKind::Character)
        UploadColors();
}

// Restoring comes before darkening because it needs the old index and then clears it. Going from
// word 3 to word 5 without shift restores 3 and darkens 5 in the same frame; with shift held, 3 is
// restored and 5 is left alone.
void TextKitHoverInspector::TrackWord(Vector3 position, bool shift)
{
    const int32_t w = TextKitUtilities::WordAt(m_textUI, position, m_pickCamera);
    // Without the pop-up a darkened word stays dark.
    if (Alive(m_popup.Get()) && m_highlightedWord != -1 && (w == -1 || w != m_highlightedWord))
    {
        ScaleWord(m_highlightedWord, kRestore);
        m_highlightedWord = -1;
    }
    if (w != -1 && w != m_highlightedWord && !shift)
    {
        m_highlightedWord = w;
        ScaleWord(w, kDarken);
    }
}

// Scales the colours now in the buffer, as no original is kept. A channel of 200 darkens to 150,
// and restoring gives 199.9995 before it becomes a byte again. Each darkening must therefore be
// matched by one restore, which m_highlightedWord keeps track of.
void TextKitHoverInspector::ScaleWord(int32_t word, float factor)
{
    const TextKitTextInfo& info = *m_textUI->get_layoutInfo();
    const TextKitWordRecord& record = (*info.words)[word];
    zembla::Array<Color32>& colors = *(*info.meshes)[0].colors;
    for (int32_t i = 0; i < record.characterCount; ++i)
    {
        const int32_t firstVertex = (*info.characters)[record.firstCharacter + i].firstVertex;
        PaintQuad(colors, firstVertex, TextKitValues::ScaleColor32(colors[firstVertex], factor));
    }
    // One upload after the loop serves the whole word.
    UploadColors();
}

void TextKitHoverInspector::UploadColors()
{
    const TextKitMeshBuffers& buffers = (*m_textUI->get_layoutInfo()->meshes)[0];
    // The mesh must hold the new colours before it is handed to the canvas renderer.
    buffers.mesh->set_colors32(buffers.colors);
    m_textUI->get_uiRenderer()->SetMesh(buffers.mesh);
}

void TextKitHoverInspector::TrackLink(Vector3 position)
{
    const int32_t l = TextKitUtilities::LinkAt(m_textUI, position, m_pickCamera);
    // Going straight from one link to another hides the pop-up here and then opens the new link
    // below in the same frame.
    if (l != m_openLink)
    {
        if (Alive(m_popup.Get()))
            m_popup->get_gameObject()->SetActive(false);
        m_openLink = -1;
    }
    if (l == -1 || l == m_openLink)
        return;
    // Recorded before the id is looked up, so a link with an unknown id is not looked up again
    // each frame while the pointer stays on it.
    m_openLink = l;
    Vector3 point(0.0f, 0.0f, 0.0f);
    OrvexEngine::RectTransformUtility::ScreenPointToWorldPointInRectangle(
        m_textUI->m_cachedRectTransform, OrvexEngine::Vector2(position.x, position.y), m_pickCamera, point);
    const int32_t message = LinkMessageIndex((*m_textUI->get_layoutInfo()->links)[l].LinkId());
    if (message == -1 || !Alive(m_popup.Get()))
        return;
    // Placed once, when the link opens: the pop-up does not follow the pointer along the link.
    m_popup->set_position(point);
    m_popup->get_gameObject()->SetActive(true);
    if (Alive(m_popupLabel.Get()))
        m_popupLabel->set_text(zembla::String::FromUtf8(kDemoLinkMessages[message]));
}

// The index pairs the two tables: id i belongs to message i. The whole id must match exactly,
// including case, and a null id gives -1.
int32_t TextKitHoverInspector::LinkMessageIndex(Ref<zembla::String> linkId)
{
    if (linkId == nullptr)
        return -1;
    for (int32_t i = 0; i < 2; ++i)
        if (linkId->View() == std::u16string_view(kDemoLinkIds[i]))
            return i;
    return -1;
}

// The template is the one stored field; the rest is run-time state.
void ZemblaDescribe(zembla::ClassBuilder<TextKitHoverInspector>& c)
{
    using T = TextKitHoverInspector;
    c.Name("", "TextKitHoverInspector").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Implements<OrvexEngine::IPointerEnterHandler>();
    c.Implements<OrvexEngine::IPointerExitHandler>();
    constexpr uint32_t kStored = zembla::kFieldAttrPublic;
    constexpr uint32_t kRunTime = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
    ZEMBLA_FIELD(c, T, m_popupTemplate, kStored);
    ZEMBLA_FIELD(c, T, m_popup, kRunTime);
    ZEMBLA_FIELD(c, T, m_popupLabel, kRunTime);
    ZEMBLA_FIELD(c, T, m_textUI, kRunTime);
    ZEMBLA_FIELD(c, T, m_parentCanvas, kRunTime);
    ZEMBLA_FIELD(c, T, m_pickCamera, kRunTime);
    ZEMBLA_FIELD(c, T, m_pointerInside, kRunTime);
    ZEMBLA_FIELD(c, T, m_highlightedWord, kRunTime);
    ZEMBLA_FIELD(c, T, m_openLink, kRunTime);
    ZEMBLA_FIELD(c, T, m_lastPaintedCharacter, kRunTime);
    c.Method<&T::Ctor>(".ctor", zembla::kMethodAttrPublic);
    c.Method<&T::Awake>("Awake", zembla::kMethodAttrPrivate);
    c.Method<&T::LateUpdate>("LateUpdate", zembla::kMethodAttrPrivate);
    c.Method<&T::OnPointerEnter>("OnPointerEnter", zembla::kMethodAttrPublic);
    c.Method<&T::OnPointerExit>("OnPointerExit", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(TextKitHoverInspector);
} // namespace text_kit
