#pragma once

// GUISkin: a script-loadable bundle of GUI styles with a default font and the
// text cursor settings, answering style lookups by name (ordinal, ignoring
// case). One skin is current at a time; its font is the default font of every
// style. Main thread only.

#include "Platform/Zembla/corlib/Array.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/GUIStyle.h"
#include "managed/OrvexEngine/GUIUtility.h"

namespace OrvexEngine
{
class GUISkin : public ScriptableObject
{
    ZEMBLA_CLASS(GUISkin, ScriptableObject)
public:
    using StyleArray = zembla::Array<zembla::Ref<GUIStyle>>;

    // Default settings, the native twin, and custom styles of one null entry.
    void Ctor();

    // The style of that name, or null; a destroyed skin logs an error and finds nothing.
    zembla::Ref<GUIStyle> FindStyle(zembla::Ref<zembla::String> styleName);
    // FindStyle, or the error style with a warning naming the style, the skin and the event.
    zembla::Ref<GUIStyle> GetStyle(zembla::Ref<zembla::String> styleName);
    // This skin becomes current and its font the styles' default font.
    void MakeCurrent();

    zembla::Ref<StyleArray> get_customStyles() { return m_CustomStyles; }
    void set_customStyles(zembla::Ref<StyleArray> value) { m_CustomStyles = value; }
    zembla::Ref<GUISettings> get_settings() { return settings; }

    // The style lookups that fail answer, made on first use.
    static zembla::Ref<GUIStyle> get_error();

    zembla::Ref<Font> font;
    zembla::Ref<StyleArray> m_CustomStyles;
    zembla::Ref<GUISettings> settings;

    static zembla::Ref<GUISkin> current;
    static zembla::Ref<GUIStyle> ms_Error;
};
} // namespace OrvexEngine
