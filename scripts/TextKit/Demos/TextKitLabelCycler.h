#pragma once

// TextKitLabelCycler: makes sure a canvas text shows on its object (adding
// the text, and a screen-overlay canvas above the object when it has none),
// reveals its first label a character every 0.05 second, then shows the
// second label for a second and the first again, and starts over. The
// reveal's length is the first label's character count, read once: a longer
// second label is cut to it.
//
// Main thread only.

#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/Component.h"
#include "scripts/TextKit/TextKitUI.h"

namespace text_kit
{
class TextKitLabelCycler : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TextKitLabelCycler, OrvexEngine::MonoBehaviour)
public:
    // The two default labels.
    void Ctor();
    // The text (added when missing) with the first label, wrapped, aligned
    // 1; without a canvas above, one made for it, sized 500 x 300 at text
    // size 48.
    void Awake();
    // The endless reveal and swap.
    zembla::Ref<zembla::IEnumerator> Start();

    zembla::Ref<zembla::String> m_firstLabel;
    zembla::Ref<zembla::String> m_secondLabel;
    zembla::Ref<TextKitUI> m_textUI;
};
} // namespace text_kit
