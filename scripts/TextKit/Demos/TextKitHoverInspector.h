#pragma once

// TextKitHoverInspector: restyles parts of a canvas text under the pointer
// without a new layout, by editing the vertex colours of its mesh directly.
// While the pointer is over the text, every frame it picks the character,
// word and link under the mouse: with a shift key held it paints the
// character in a random colour; without shift it darkens the word, and
// restores it when the pointer leaves the word; over a link with a known id
// it shows a pop-up (a clone of a template) with that id's message.
//
// Main thread only.

#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/UI/Events/EventHandlers.h"
#include "scripts/TextKit/TextKitUI.h"

namespace text_kit
{
class TextKitHoverInspector : public OrvexEngine::MonoBehaviour,
                              public OrvexEngine::IPointerEnterHandler,
                              public OrvexEngine::IPointerExitHandler
{
    ZEMBLA_CLASS(TextKitHoverInspector, OrvexEngine::MonoBehaviour)
public:
    // What a word's colours are scaled by to darken it, and to restore it.
    static constexpr float kDarken = 0.75f;
    static constexpr float kRestore = 1.33333f;

    void Ctor();
    // The text, its canvas and picking camera, and the hidden pop-up clone.
    void Awake();
    // The per-frame step, while the pointer is over the text.
    void LateUpdate();
    void OnPointerEnter(zembla::Ref<OrvexEngine::PointerEventData> eventData) override;
    void OnPointerExit(zembla::Ref<OrvexEngine::PointerEventData> eventData) override;

    // The pop-up's message index of a link id: 0 or 1 for the two known
    // ids, -1 for any other.
    static int32_t LinkMessageIndex(zembla::Ref<zembla::String> linkId);

    zembla::Ref<OrvexEngine::RectTransform> m_popupTemplate;
    zembla::Ref<OrvexEngine::RectTransform> m_popup;
    zembla::Ref<TextKitUI> m_popupLabel;
    zembla::Ref<TextKitUI> m_textUI;
    zembla::Ref<OrvexEngine::Canvas> m_parentCanvas;
    zembla::Ref<OrvexEngine::Camera> m_pickCamera;
    bool m_pointerInside;
    int32_t m_highlightedWord;
    int32_t m_openLink;
    int32_t m_lastPaintedCharacter;

private:
    // The screen position's character, painted when shift is held.
    void PaintCharacter(OrvexEngine::Vector3 position, bool shift);
    // The highlighted word restored when the pointer left it; the word
    // under the pointer darkened when shift is not held.
    void TrackWord(OrvexEngine::Vector3 position, bool shift);
    // The pop-up hidden when the pointer left its link, shown for a new one.
    void TrackLink(OrvexEngine::Vector3 position);
    // Each character of the word: the colour of its first vertex, scaled,
    // on all four of its vertices; then the colours uploaded.
    void ScaleWord(int32_t word, float factor);
    // The first mesh buffers' colours to their mesh, the mesh to the text's
    // canvas renderer.
    void UploadColors();
};
} // namespace text_kit
