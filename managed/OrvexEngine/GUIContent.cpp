/*
 * Holds what a control shows and keeps four shared instances so that common cases need no new
 * object. The static entry points all call EnsureStatics first, then fill, clear or return one of
 * those instances. Because the Temp overloads hand out the shared object itself, a second call
 * with the same kind of argument changes what the first caller sees. The end of the file describes
 * the class to the runtime.
 */
#include "managed/OrvexEngine/GUIContent.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Texture.h"

namespace OrvexEngine
{
using zembla::Ref;
using zembla::String;

Ref<GUIContent> GUIContent::s_Text;
Ref<GUIContent> GUIContent::s_Image;
Ref<GUIContent> GUIContent::s_TextImage;
Ref<GUIContent> GUIContent::s_None;

void GUIContent::Ctor()
{
    m_Text = String::Empty();
    m_Tooltip = String::Empty();
}

void GUIContent::Ctor(Ref<String> text)
{
    m_Text = text;
    m_Tooltip = String::Empty();
}

// Copies the three references, not the string or texture objects behind them. Calling a setter on
// one content afterwards leaves the other unchanged. other is dereferenced at once, so it must not
// be null.
void GUIContent::Ctor(GUIContent* other)
{
    m_Text = other->m_Text;
    m_Image = other->m_Image;
    m_Tooltip = other->m_Tooltip;
}

void GUIContent::EnsureStatics()
{
    if (!s_None.IsNull())
        return;
    s_Text = zembla::New<GUIContent>();
    s_Image = zembla::New<GUIContent>();
    s_TextImage = zembla::New<GUIContent>();
    // Made last because the test above looks at s_None alone: once it is set, the other three
    // exist too.
    s_None = zembla::New<GUIContent>(String::Empty());
}

Ref<GUIContent> GUIContent::Temp(Ref<String> text)
{
    EnsureStatics();
    s_Text->m_Text = text;
    s_Text->m_Tooltip = String::Empty();
    return s_Text;
}

Ref<GUIContent> GUIContent::Temp(Ref<Texture> image)
{
    EnsureStatics();
    s_Image->m_Image = image;
    s_Image->m_Tooltip = String::Empty();
    return s_Image;
}

void GUIContent::ClearTemporaries()
{
    EnsureStatics();
    // Without this, the shared objects would keep the last text and texture referenced until the
    // next Temp call.
    s_Text->m_Text = nullptr;
    s_Text->m_Tooltip = String::Empty();
    s_Image->m_Image = nullptr;
    s_Image->m_Tooltip = String::Empty();
    s_TextImage->m_Text = nullptr;
    s_TextImage->m_Image = nullptr;
}

Ref<GUIContent> GUIContent::get_none()
{
    EnsureStatics();
    return s_None;
}

void ZemblaDescribe(zembla::ClassBuilder<GUIContent>& c)
{
    using G = GUIContent;
    c.Name("OrvexEngine", "GUIContent")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, GUIContent, m_Text, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, GUIContent, m_Image, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, GUIContent, m_Tooltip, zembla::kFieldAttrPrivate);
    c.StaticField("s_Text", &G::s_Text, zembla::kFieldAttrPrivate);
    c.StaticField("s_Image", &G::s_Image, zembla::kFieldAttrPrivate);
    c.StaticField("s_TextImage", &G::s_TextImage, zembla::kFieldAttrPrivate);
    // Registered as none, unlike the other statics, which keep their C++ names.
    c.StaticField("none", &G::s_None, zembla::kFieldAttrPublic);
    constexpr auto kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&G::get_text>("get_text", kAccessor);
    c.Method<&G::set_text>("set_text", kAccessor);
    c.Method<&G::get_image>("get_image", kAccessor);
    c.Method<&G::set_image>("set_image", kAccessor);
    c.Method<&G::get_tooltip>("get_tooltip", kAccessor);
    c.Method<&G::set_tooltip>("set_tooltip", kAccessor);
}
ZEMBLA_REGISTER(GUIContent);
} // namespace OrvexEngine
