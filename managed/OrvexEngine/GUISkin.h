#pragma once

// GUISkin: a script-loadable bundle of GUI styles with a default font, twenty
// built-in style slots, custom styles and the text cursor settings. It
// answers style lookups by name (ordinal, ignoring case) through a table it
// builds on demand: a custom style takes a built-in one's place by name. One
// skin is current at a time; its font is the default font of every style.
// Main thread only.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/Collections.h"
#include "Platform/Zembla/corlib/Dictionary.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/GUIStyle.h"
#include "managed/OrvexEngine/GUIUtility.h"

// The built-in slots in field order: index, field, and the fixed name the
// slot's style is registered under.
#define ORVEX_GUISKIN_SLOTS(X)                                                                               \
    X(0, skinStyle01, "box")                                                                                 \
    X(1, buttonStyle, "button")                                                                              \
    X(2, skinStyle03, "toggle")                                                                              \
    X(3, labelStyle, "label")                                                                                \
    X(4, skinStyle05, "textfield")                                                                           \
    X(5, skinStyle06, "textarea")                                                                            \
    X(6, windowStyle, "window")                                                                              \
    X(7, skinStyle08, "horizontalslider")                                                                    \
    X(8, skinStyle09, "horizontalsliderthumb")                                                               \
    X(9, skinStyle10, "verticalslider")                                                                      \
    X(10, skinStyle11, "verticalsliderthumb")                                                                \
    X(11, horizontalScrollbarStyle, "horizontalscrollbar")                                                   \
    X(12, skinStyle13, "horizontalscrollbarthumb")                                                           \
    X(13, skinStyle14, "horizontalscrollbarleftbutton")                                                      \
    X(14, skinStyle15, "horizontalscrollbarrightbutton")                                                     \
    X(15, verticalScrollbarStyle, "verticalscrollbar")                                                       \
    X(16, skinStyle17, "verticalscrollbarthumb")                                                             \
    X(17, skinStyle18, "verticalscrollbarupbutton")                                                          \
    X(18, skinStyle19, "verticalscrollbardownbutton")                                                        \
    X(19, scrollViewStyle, "scrollview")

namespace OrvexEngine
{
class GUISkin : public ScriptableObject
{
    ZEMBLA_CLASS(GUISkin, ScriptableObject)
public:
    using StyleArray = zembla::Array<zembla::Ref<GUIStyle>>;
    using StyleTable = zembla::Dictionary<zembla::Ref<zembla::String>, zembla::Ref<GUIStyle>>;
    static constexpr int32_t kBuiltinStyleCount = 20;

    // Default settings, the native twin, and custom styles of one null entry.
    void Ctor();
    // The engine's enable message: the table is built again.
    void OnEnable() { Apply(); }
    // Rebuilds the style table (saying so when there are no custom styles).
    void Apply();
    // Fills the empty built-in slots, then registers the built-in styles under
    // their fixed names and the custom ones under their own; sets up the
    // error style.
    void RebuildStyleTable();

    // The style of that name, or null; a destroyed skin logs an error and finds nothing.
    zembla::Ref<GUIStyle> FindStyle(zembla::Ref<zembla::String> styleName);
    // FindStyle, or the error style with a warning naming the style, the skin and the event.
    zembla::Ref<GUIStyle> GetStyle(zembla::Ref<zembla::String> styleName);
    // Every registered style once per name.
    zembla::Ref<zembla::IEnumerator> GetEnumerator();
    // This skin becomes current and its font the styles' default font.
    void MakeCurrent();

    zembla::Ref<Font> get_font() { return font; }
    void set_font(zembla::Ref<Font> value);
    zembla::Ref<StyleArray> get_customStyles() { return m_CustomStyles; }
    void set_customStyles(zembla::Ref<StyleArray> value);
    zembla::Ref<GUISettings> get_settings() { return settings; }

    // Built-in slot i (0..19, in field order), its fixed name, and its setter
    // (which rebuilds the table).
    zembla::Ref<GUIStyle>& Slot(int32_t index);
    static const char* SlotName(int32_t index);
    zembla::Ref<GUIStyle> GetSlot(int32_t index) { return Slot(index); }
    void SetSlot(int32_t index, zembla::Ref<GUIStyle> value);
#define ORVEX_GUISKIN_SLOT_ACCESSORS(index, field, name)                                                     \
    zembla::Ref<GUIStyle> get_##field()                                                                      \
    {                                                                                                        \
        return field;                                                                                        \
    }                                                                                                        \
    void set_##field(zembla::Ref<GUIStyle> value)                                                            \
    {                                                                                                        \
        SetSlot(index, value);                                                                               \
    }
    ORVEX_GUISKIN_SLOTS(ORVEX_GUISKIN_SLOT_ACCESSORS)
#undef ORVEX_GUISKIN_SLOT_ACCESSORS

    // The style lookups that fail answer, made on first use.
    static zembla::Ref<GUIStyle> get_error();

    zembla::Ref<Font> font;
#define ORVEX_GUISKIN_SLOT_FIELD(index, field, name) zembla::Ref<GUIStyle> field;
    ORVEX_GUISKIN_SLOTS(ORVEX_GUISKIN_SLOT_FIELD)
#undef ORVEX_GUISKIN_SLOT_FIELD
    zembla::Ref<StyleArray> m_CustomStyles;
    zembla::Ref<GUISettings> settings;
    // Not stored: built on demand.
    zembla::Ref<StyleTable> styleTable;

    static zembla::Ref<GUISkin> current;
    static zembla::Ref<GUIStyle> ms_Error;
};
} // namespace OrvexEngine
