#pragma once

// TextKitBase: the kit's shared base of its text components, as far as the
// application's scripts reach it: the text, which the component lays out
// again on its next update, its colour, and the enumerated layout setting.
// Each setter compares first and marks what changed for the layout. Main
// thread only.

#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Color.h"

namespace text_kit
{
class TextKitBase : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(TextKitBase, OrvexEngine::MonoBehaviour)
public:
    using Color = OrvexEngine::Color;

    void Ctor();

    zembla::Ref<zembla::String> get_text() { return m_text; }
    // A text equal to the current one changes nothing.
    void set_text(zembla::Ref<zembla::String> value);
    Color get_color() const { return m_fontColor; }
    // A colour equal to the stored one changes nothing; another is stored and
    // marks the vertex colours for a rebuild.
    void set_color(Color value);
    // Nothing when the value is unchanged; otherwise stored and the
    // properties marked changed.
    void SetLayoutOption(int32_t value);

    zembla::Ref<zembla::String> m_text;
    Color m_fontColor;
    int32_t m_layoutOption;
    bool m_havePropertiesChanged;
    bool m_isInputParsingRequired;
    bool m_isColorChanged;
};
} // namespace text_kit
