#include "scripts/TextKit/TextKitBase.h"

#include "Platform/Zembla/ClassBuilder.h"

namespace text_kit
{
void TextKitBase::Ctor()
{
    m_text = zembla::String::Empty();
    m_fontColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
}

void TextKitBase::set_text(zembla::Ref<zembla::String> value)
{
    if (zembla::String::op_Equality(m_text, value))
        return;
    m_text = value;
    m_havePropertiesChanged = true;
    m_isInputParsingRequired = true;
}

void TextKitBase::set_color(Color value)
{
    if (value == m_fontColor)
        return;
    m_fontColor = value;
    m_isColorChanged = true;
    m_havePropertiesChanged = true;
}

void TextKitBase::SetLayoutOption(int32_t value)
{
    if (value == m_layoutOption)
        return;
    m_layoutOption = value;
    m_havePropertiesChanged = true;
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitBase>& c)
{
    constexpr uint32_t kField = zembla::kFieldAttrPublic;
    c.Name("", "TextKitBase").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, TextKitBase, m_text, kField);
    ZEMBLA_FIELD(c, TextKitBase, m_fontColor, kField);
    ZEMBLA_FIELD(c, TextKitBase, m_layoutOption, kField);
    ZEMBLA_FIELD(c, TextKitBase, m_havePropertiesChanged, kField);
    ZEMBLA_FIELD(c, TextKitBase, m_isInputParsingRequired, kField);
    ZEMBLA_FIELD(c, TextKitBase, m_isColorChanged, kField);
    c.Method<&TextKitBase::get_text>("get_text", zembla::kMethodAttrPublic);
    c.Method<&TextKitBase::set_text>("set_text", zembla::kMethodAttrPublic);
    c.Method<&TextKitBase::get_color>("get_color", zembla::kMethodAttrPublic);
    c.Method<&TextKitBase::set_color>("set_color", zembla::kMethodAttrPublic);
    c.Method<&TextKitBase::SetLayoutOption>("SetLayoutOption", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(TextKitBase);
} // namespace text_kit
