#include "managed/OrvexEngine/GUISkin.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Event.h"
#include "managed/OrvexEngine/TextMesh.h"

#include <cctype>
#include <string>

namespace OrvexEngine
{
using zembla::Ref;
using zembla::String;

Ref<GUISkin> GUISkin::current;
Ref<GUIStyle> GUISkin::ms_Error;

namespace
{
bool SameNameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        if (x != y && !(x < 128 && y < 128 && std::tolower(x) == std::tolower(y)))
            return false;
    }
    return true;
}
} // namespace

void GUISkin::Ctor()
{
    settings = zembla::New<GUISettings>();
    Internal_CreateScriptableObject(Ref<ScriptableObject>(this));
    m_CustomStyles = StyleArray::New(1);
}

Ref<GUIStyle> GUISkin::FindStyle(Ref<String> styleName)
{
    if (!Object::op_Implicit(this))
    {
        Debug::LogError(Ref<zembla::Object>(String::FromUtf8("You are using a GUISkin that has been destroyed.")));
        return nullptr;
    }
    if (m_CustomStyles.IsNull() || styleName.IsNull())
        return nullptr;
    const std::string wanted = styleName->ToUtf8();
    for (int32_t i = 0; i < m_CustomStyles->Length(); ++i)
    {
        GUIStyle* style = m_CustomStyles->Data()[i].Get();
        if (style != nullptr && SameNameIgnoringCase(style->get_name()->ToUtf8(), wanted))
            return Ref<GUIStyle>(style);
    }
    return nullptr;
}

Ref<GUIStyle> GUISkin::GetStyle(Ref<String> styleName)
{
    Ref<GUIStyle> style = FindStyle(styleName);
    if (!style.IsNull())
        return style;
    Ref<Event> currentEvent = Event::get_current();
    const std::string message = "Unable to find style '" + (styleName.IsNull() ? std::string() : styleName->ToUtf8()) +
                                "' in skin '" + (Object::op_Implicit(this) ? Ref<String>(get_name())->ToUtf8() : std::string()) +
                                "' " + (currentEvent.IsNull() ? "" : EventTypeName(currentEvent->get_type()));
    Debug::LogWarning(Ref<zembla::Object>(String::FromUtf8(message.c_str())));
    return get_error();
}

void GUISkin::MakeCurrent()
{
    current = Ref<GUISkin>(this);
    GUIStyle::SetDefaultFont(font);
}

Ref<GUIStyle> GUISkin::get_error()
{
    if (ms_Error.IsNull())
        ms_Error = GUIStyle::NewKeptForProcess();
    return ms_Error;
}

void ZemblaDescribe(zembla::ClassBuilder<GUISkin>& c)
{
    using S = GUISkin;
    c.Name("OrvexEngine", "GUISkin").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, GUISkin, font, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, GUISkin, m_CustomStyles, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, GUISkin, settings, zembla::kFieldAttrPrivate);
    c.StaticField("current", &S::current, zembla::kFieldAttrPublic);
    c.StaticField("ms_Error", &S::ms_Error, zembla::kFieldAttrPrivate);
    constexpr auto kPublic = zembla::kMethodAttrPublic;
    c.Method<static_cast<void (S::*)()>(&S::Ctor)>(".ctor", kPublic | zembla::kMethodAttrSpecialName | zembla::kMethodAttrRTSpecialName);
    c.Method<&S::FindStyle>("FindStyle", kPublic);
    c.Method<&S::GetStyle>("GetStyle", kPublic);
    c.Method<&S::MakeCurrent>("MakeCurrent", zembla::kMethodAttrPublic);
    c.Method<&S::get_customStyles>("get_customStyles", kPublic | zembla::kMethodAttrSpecialName);
    c.Method<&S::set_customStyles>("set_customStyles", kPublic | zembla::kMethodAttrSpecialName);
    c.Method<&S::get_settings>("get_settings", kPublic | zembla::kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(GUISkin);
} // namespace OrvexEngine
