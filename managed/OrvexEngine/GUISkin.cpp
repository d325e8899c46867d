/*
 * Answers style lookups by name through a table that is rebuilt when a slot, the font or the
 * custom styles are set through their setters. Those setters store the value and go through Apply
 * to RebuildStyleTable, which fills empty slots, stamps the fixed names on the slot styles and
 * swaps in a new table. FindStyle and GetEnumerator build the table themselves while it is null,
 * so a lookup needs no earlier call. GetStyle falls back to the error style, which is static and
 * shared between skins, as is the current skin. The class description at the end exposes fields
 * and accessors to the runtime.
 */
#include "managed/OrvexEngine/GUISkin.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Event.h"
#include "managed/OrvexEngine/Serialization.h"
#include "managed/OrvexEngine/TextMesh.h"

#include <string>

namespace OrvexEngine
{
using zembla::Ref;
using zembla::String;

Ref<GUISkin> GUISkin::current;
Ref<GUIStyle> GUISkin::ms_Error;

namespace
{
// The slots in field order: the fixed name each is registered under, and the
// place it takes in the registration order (which is also the order in which
// missing slots are made).
struct SlotInfo
{
    Ref<GUIStyle> GUISkin::*field;
    const char* name;
};
// A style's position here comes from its place in ORVEX_GUISKIN_SLOTS, while the generated setters
// pass the list's index column to SetSlot. The two must agree, or a setter would write another
// slot's field.
constexpr SlotInfo kSlots[GUISkin::kBuiltinStyleCount] = {
#define ORVEX_GUISKIN_SLOT_INFO(index, field, name) {&GUISkin::field, name},
    ORVEX_GUISKIN_SLOTS(ORVEX_GUISKIN_SLOT_INFO)
#undef ORVEX_GUISKIN_SLOT_INFO
};
// Field indices in registration order: the window (field 7) comes fifth.
constexpr int32_t kRegistrationOrder[GUISkin::kBuiltinStyleCount] = {0,  1,  2,  3,  6,  4,  5,  7,  8,  9,
                                                                     10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
} // namespace

// The slots stay null here; the first RebuildStyleTable fills them. The single null custom entry
// is skipped there.
void GUISkin::Ctor()
{
    settings = zembla::New<GUISettings>();
    Internal_CreateScriptableObject(Ref<ScriptableObject>(this));
    m_CustomStyles = StyleArray::New(1);
}

// Returns a reference to the field itself, so callers can assign through it. An index outside 0 to
// 19 raises, whereas SlotName answers it with an empty string.
Ref<GUIStyle>& GUISkin::Slot(int32_t index)
{
    if (index < 0 || index >= kBuiltinStyleCount)
        zembla::RaiseIndexOutOfRangeException();
    return this->*kSlots[index].field;
}

const char* GUISkin::SlotName(int32_t index)
{
    return index >= 0 && index < kBuiltinStyleCount ? kSlots[index].name : "";
}

// Storing null does not leave the slot empty: Apply puts a new style in it. SetSlot(3, null) ends
// with a fresh style named "label".
void GUISkin::SetSlot(int32_t index, Ref<GUIStyle> value)
{
    Slot(index) = value;
    Apply();
}

void GUISkin::set_font(Ref<Font> value)
{
    font = value;
    // Only the current skin's font is the styles' default, so changing another skin's font must
    // not touch it; MakeCurrent passes that font on later.
    if (Object::op_Equality(current.Get(), this))
        GUIStyle::SetDefaultFont(font);
    Apply();
}

void GUISkin::set_customStyles(Ref<StyleArray> value)
{
    m_CustomStyles = value;
    Apply();
}

void GUISkin::Apply()
{
    // Missing custom styles are only logged; the built-in ones are still registered below.
    if (m_CustomStyles.IsNull())
        Debug::Log(Ref<zembla::Object>(String::FromUtf8("The GUISkin has no custom styles.")));
    RebuildStyleTable();
}

void GUISkin::RebuildStyleTable()
{
    // Runs before the table is made, because the registration loop below calls set_name on the
    // slot's style without a null check.
    for (int32_t order : kRegistrationOrder)
    {
        if (Slot(order).IsNull())
            Slot(order) = zembla::New<GUIStyle>();
    }
    Ref<StyleTable> table = zembla::New<StyleTable>();
    table->CtorOrdinalIgnoreCase(kBuiltinStyleCount);
    for (int32_t order : kRegistrationOrder)
    {
        Ref<String> name = String::FromUtf8(kSlots[order].name);
        table->set_Item(name, Slot(order));
        // Renames the style object itself, so a style assigned to a slot loses its former name.
        // One object held by two slots is found under both keys but keeps the name registered
        // last.
        Slot(order)->set_name(name);
    }
    if (!m_CustomStyles.IsNull())
    {
        // Runs after the built-in styles because set_Item replaces an existing key: a custom style
        // named "Button" takes over the "button" entry, while the buttonStyle field keeps its own
        // style.
        for (int32_t i = 0; i < m_CustomStyles->Length(); ++i)
        {
            Ref<GUIStyle> style = m_CustomStyles->Data()[i];
            if (!style.IsNull())
                table->set_Item(style->get_name(), style);
        }
    }
    // Published only once filled, so the earlier table stays in place until this point.
    styleTable = table;
    Ref<GUIStyle> error = get_error();
    // The error style is one static object, so a rebuild of any skin sets its stretch height and
    // red text again.
    error->set_stretchHeight(true);
    error->get_normal()->set_textColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
}

Ref<GUIStyle> GUISkin::FindStyle(Ref<String> styleName)
{
    if (!Object::op_Implicit(this))
    {
        Debug::LogError(
            Ref<zembla::Object>(String::FromUtf8("You are using a GUISkin that has been destroyed.")));
        return nullptr;
    }
    if (styleTable.IsNull())
        RebuildStyleTable();
    if (styleName.IsNull())
        return nullptr;
    Ref<GUIStyle> style;
    // A name that isn't registered leaves the style null, which GetStyle takes as its cue for the
    // error style.
    styleTable->TryGetValue(styleName, &style);
    return style;
}

Ref<GUIStyle> GUISkin::GetStyle(Ref<String> styleName)
{
    Ref<GUIStyle> style = FindStyle(styleName);
    if (!style.IsNull())
        return style;
    Ref<Event> currentEvent = Event::get_current();
    // A null style name and a destroyed skin both appear as empty text, so building the warning
    // reads neither; without a current event the message ends after the skin name.
    const std::string message =
        "Unable to find style '" + (styleName.IsNull() ? std::string() : styleName->ToUtf8()) +
        "' in skin '" + (Object::op_Implicit(this) ? Ref<String>(get_name())->ToUtf8() : std::string()) +
        "' " + (currentEvent.IsNull() ? "" : EventTypeName(currentEvent->get_type()));
    Debug::LogWarning(Ref<zembla::Object>(String::FromUtf8(message.c_str())));
    return get_error();
}

Ref<zembla::IEnumerator> GUISkin::GetEnumerator()
{
    if (styleTable.IsNull())
        RebuildStyleTable();
    // The styles are copied into a list first, so a rebuild during the enumeration doesn't change
    // what the caller walks through.
    Ref<zembla::ArrayList> values = zembla::New<zembla::ArrayList>();
    for (int32_t i = 0; i < styleTable->get_Count(); ++i)
        values->Add(Ref<zembla::Object>(styleTable->ValueAt(i).Get()));
    return values->GetEnumerator();
}

void GUISkin::MakeCurrent()
{
    current = Ref<GUISkin>(this);
    GUIStyle::SetDefaultFont(font);
}

// Creates the style only; its red text and stretch height are set by RebuildStyleTable.
Ref<GUIStyle> GUISkin::get_error()
{
    if (ms_Error.IsNull())
        ms_Error = GUIStyle::NewKeptForProcess();
    return ms_Error;
}

void ZemblaDescribe(zembla::ClassBuilder<GUISkin>& c)
{
    using S = GUISkin;
    c.Name("OrvexEngine", "GUISkin")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed | zembla::kTypeAttrSerializable);
    constexpr auto kPublic = zembla::kMethodAttrPublic;
    constexpr auto kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    ZEMBLA_FIELD(c, GUISkin, font, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
#define ORVEX_GUISKIN_SLOT_DESCRIBE(index, field, name)                                                      \
    ZEMBLA_FIELD(c, GUISkin, field, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ORVEX_GUISKIN_SLOTS(ORVEX_GUISKIN_SLOT_DESCRIBE)
#undef ORVEX_GUISKIN_SLOT_DESCRIBE
    ZEMBLA_FIELD(c, GUISkin, m_CustomStyles, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, GUISkin, settings, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    // Marked as not serialized because it is derived from the slots and custom styles; a loaded
    // skin gets it from OnEnable or the first lookup.
    ZEMBLA_FIELD(c, GUISkin, styleTable, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    c.StaticField("current", &S::current, zembla::kFieldAttrPublic);
    c.StaticField("ms_Error", &S::ms_Error, zembla::kFieldAttrPrivate);
    c.Method<static_cast<void (S::*)()>(&S::Ctor)>(".ctor", kPublic | zembla::kMethodAttrSpecialName |
                                                                zembla::kMethodAttrRTSpecialName);
    c.Method<&S::OnEnable>("OnEnable", zembla::kMethodAttrPrivate);
    c.Method<&S::Apply>("Apply", zembla::kMethodAttrPrivate);
    c.Method<&S::RebuildStyleTable>("RebuildStyleTable", zembla::kMethodAttrPrivate);
    c.Method<&S::FindStyle>("FindStyle", kPublic);
    c.Method<&S::GetStyle>("GetStyle", kPublic);
    c.Method<&S::GetEnumerator>("GetEnumerator", kPublic);
    c.Method<&S::MakeCurrent>("MakeCurrent", zembla::kMethodAttrPublic);
    c.Method<&S::get_font>("get_font", kAccessor);
    c.Method<&S::set_font>("set_font", kAccessor);
#define ORVEX_GUISKIN_SLOT_METHODS(index, field, name)                                                       \
    c.Method<&S::get_##field>("get_" #field, kAccessor);                                                     \
    c.Method<&S::set_##field>("set_" #field, kAccessor);
    ORVEX_GUISKIN_SLOTS(ORVEX_GUISKIN_SLOT_METHODS)
#undef ORVEX_GUISKIN_SLOT_METHODS
    c.Method<&S::get_customStyles>("get_customStyles", kAccessor);
    c.Method<&S::set_customStyles>("set_customStyles", kAccessor);
    c.Method<&S::get_settings>("get_settings", kAccessor);
    c.Method<&S::get_error>("get_error", kAccessor);
}
ZEMBLA_REGISTER(GUISkin);
} // namespace OrvexEngine
