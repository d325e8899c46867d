#pragma once

// TextKitRevealDemo: reveals the kit text on its object one character per
// frame, in an endless loop: the text is laid out once in full and then shown
// by raising its visible-character limit, which needs no new layout. Once
// complete it stays for a second, vanishes and starts again. The same reveal
// by words, a step every 0.1 second, is there for scenes to start.
//
// Main thread only.

#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/Component.h"
#include "scripts/TextKit/TextKitBase.h"

namespace text_kit
{
class TextKitRevealDemo : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TextKitRevealDemo, OrvexEngine::MonoBehaviour)
public:
    // Which text this object has: 0 none, 1 a 3D text, 2 a canvas text.
    static constexpr int32_t kNoText = 0;
    static constexpr int32_t k3DText = 1;
    static constexpr int32_t kUIText = 2;

    void Ctor() {}
    // The 3D text on the object (else its canvas text), and its kind.
    void Awake();
    // Starts the character reveal on the text found (nothing without one).
    void Start();
    // The limit from none to all characters, one a frame, a second's pause
    // when complete. The character count is read once, at the start.
    zembla::Ref<zembla::IEnumerator> ShowCharactersStepwise(zembla::Ref<TextKitBase> text);
    // The limit from none to the end of the first word, the second, ... and
    // then every character, a step each 0.1 second, a second's pause when
    // complete.
    zembla::Ref<zembla::IEnumerator> ShowWordsStepwise(zembla::Ref<TextKitBase> text);

    int32_t m_textKind;
    zembla::Ref<TextKitBase> m_targetText;
};
} // namespace text_kit
