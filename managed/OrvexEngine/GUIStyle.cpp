/*
 * Forwards property reads and writes on GUI styles and their states to native records through
 * named binding slots, and keeps wrapper objects for the parts of a record. A style hands out a
 * state or an offset by fetching the address of that part and wrapping it once; assigning one
 * passes the source's address to the native side and leaves the cached wrapper in place.
 * Backgrounds and fonts are also held in fields beside the native value, so setters write both.
 * After deserialization the font and all state wrappers are rebuilt through separate loading-time
 * lookups. The two describe functions list the fields and methods the runtime knows by name.
 */
#include "managed/OrvexEngine/GUIStyle.h"

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/EngineApiString.h"
#include "managed/OrvexEngine/GUISkin.h"
#include "managed/OrvexEngine/TextMesh.h"
#include "managed/OrvexEngine/Texture2D.h"

#include <cmath>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace OrvexEngine
{
using zembla::BindingSlot;
using zembla::Ref;

// ---- GUIStyleState ---------------------------------------------------------

void GUIStyleState::Ctor(GUIStyle* style, void* source)
{
    // This reference does two jobs: it keeps the style, and so the record around source, alive,
    // and it tells Finalize that the state is borrowed. The style must not be null, or the wrapper
    // would count as an owner and clean up a record it did not make.
    sourceStyle = Ref<GUIStyle>(style);
    nativeState = source;
}

// Frees the native state only for a wrapper made by the parameterless Ctor. For one from
// GUIStyle::GetState the memory belongs to the style's record, which GUIStyle::Finalize releases
// as a whole.
void GUIStyleState::Finalize()
{
    if (sourceStyle.IsNull())
        Cleanup();
}

Ref<GUIStyleState> GUIStyleState::BorrowState(GUIStyle* style, void* source)
{
    Ref<GUIStyleState> state = zembla::New<GUIStyleState>(style, source);
    // get_background returns the field without asking the native side, so the field has to be
    // filled before the wrapper is handed out; otherwise a state with a background would report
    // none.
    state->background = state->GetBackgroundInternal();
    return state;
}

// Differs from BorrowState only in the background lookup. InternalOnAfterDeserialize needs this
// form, because the ordinary lookup is not the one meant for use during loading.
Ref<GUIStyleState> GUIStyleState::BorrowStateWhileLoading(GUIStyle* style, void* source)
{
    Ref<GUIStyleState> state = zembla::New<GUIStyleState>(style, source);
    state->background = state->GetBackgroundInternalFromDeserialization();
    return state;
}

// Updates the native record, then the field that get_background answers from. Leaving out either
// step would make the native background and the one scripts read disagree.
void GUIStyleState::set_background(Ref<Texture2D> value)
{
    SetBackgroundInternal(value);
    background = value;
}

void GUIStyleState::Init()
{
    // Each wrapper has its own slot, constant-initialised, so no constructor or initialisation
    // guard runs when the function is entered. The text names the method with its parameter types
    // and belongs with the function type in the template argument: change one and the other must
    // follow.
    static constinit BindingSlot<GUIStyleState_Lifetime::Function> s_Binding{
        "OrvexEngine.GUIStyleState::Init()"};
    s_Binding(this);
}

// Must be reached only for an owned state; Finalize makes that check, this wrapper does not.
void GUIStyleState::Cleanup()
{
    static constinit BindingSlot<GUIStyleState_Lifetime::Function> s_Binding{
        "OrvexEngine.GUIStyleState::Cleanup()"};
    s_Binding(this);
}

Ref<Texture2D> GUIStyleState::GetBackgroundInternal()
{
    static constinit BindingSlot<GUIStyleState_GetBackground::Function> s_Binding{
        "OrvexEngine.GUIStyleState::GetBackgroundInternal()"};
    return Ref<Texture2D>(s_Binding(this));
}

Ref<Texture2D> GUIStyleState::GetBackgroundInternalFromDeserialization()
{
    static constinit BindingSlot<GUIStyleState_GetBackground::Function> s_Binding{
        "OrvexEngine.GUIStyleState::GetBackgroundInternalFromDeserialization()"};
    return Ref<Texture2D>(s_Binding(this));
}

void GUIStyleState::SetBackgroundInternal(Ref<Texture2D> value)
{
    static constinit BindingSlot<GUIStyleState_SetBackground::Function> s_Binding{
        "OrvexEngine.GUIStyleState::SetBackgroundInternal(OrvexEngine.Texture2D)"};
    s_Binding(this, value.Get());
}

// The colour comes back through a pointer, which is why the bound name is the INTERNAL_ form with
// a Color& parameter instead of the property's own name.
Color GUIStyleState::get_textColor()
{
    static constinit BindingSlot<GUIStyleState_Color::Function> s_Binding{
        "OrvexEngine.GUIStyleState::INTERNAL_get_textColor(OrvexEngine.Color&)"};
    Color color;
    s_Binding(this, &color);
    return color;
}

void GUIStyleState::set_textColor(Color value)
{
    static constinit BindingSlot<GUIStyleState_Color::Function> s_Binding{
        "OrvexEngine.GUIStyleState::INTERNAL_set_textColor(OrvexEngine.Color&)"};
    // Points at this call's own copy of the colour, so the address is good only until the binding
    // returns.
    s_Binding(this, &value);
}

// Gives the runtime the managed view of the class. The fields are private there although they are
// public in C++, and background is listed so that the reference it holds is described along with
// sourceStyle.
void ZemblaDescribe(zembla::ClassBuilder<GUIStyleState>& c)
{
    using S = GUIStyleState;
    c.Name("OrvexEngine", "GUIStyleState")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, GUIStyleState, nativeState, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, GUIStyleState, sourceStyle, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, GUIStyleState, background, zembla::kFieldAttrPrivate);
    // The special-name flag is how .NET metadata marks property accessors, as opposed to ordinary
    // methods that happen to start with get_ or set_.
    constexpr auto kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&S::get_background>("get_background", kAccessor);
    c.Method<&S::set_background>("set_background", kAccessor);
    c.Method<&S::get_textColor>("get_textColor", kAccessor);
    c.Method<&S::set_textColor>("set_textColor", kAccessor);
}
ZEMBLA_REGISTER(GUIStyleState);

// ---- GUIStyle --------------------------------------------------------------

bool GUIStyle::showKeyboardFocus = true;
// Stays null until get_none first needs it.
Ref<GUIStyle> GUIStyle::s_None;

// Unlike a state, a style has no borrowed form, so its record is cleaned up without a check.
void GUIStyle::Finalize()
{
    Cleanup();
}

// The offset wrappers are not touched here: GetOffset still makes them on demand, as they hold no
// asset that has to be looked up while loading.
void GUIStyle::InternalOnAfterDeserialize()
{
    fontObject = GetFontInternalDuringLoadingThread();
    // Goes through StateField, not GetState, because GetState would keep a wrapper that already
    // exists and would use the ordinary background lookup for a new one.
    for (int32_t i = 0; i < kStateCount; ++i)
        StateField(i) = GUIStyleState::BorrowStateWhileLoading(this, GetStyleStatePtr(i));
}

// Returns a reference to the member itself, so that callers can both test the cache and fill it.
// The index is not checked and must be 0 to 7.
Ref<GUIStyleState>& GUIStyle::StateField(int32_t index)
{
    // The order is a contract with the native part numbers and with the fixed indices in the
    // header's accessors. Index 5, for example, gives m_OnHover, the field behind get_onHover;
    // reordering the table would pair a wrapper with another state's record.
    static constexpr Ref<GUIStyleState> GUIStyle::*kFields[kStateCount] = {
        &GUIStyle::m_Normal,   &GUIStyle::m_Hover,   &GUIStyle::m_Active,   &GUIStyle::m_Focused,
        &GUIStyle::m_OnNormal, &GUIStyle::m_OnHover, &GUIStyle::m_OnActive, &GUIStyle::m_OnFocused};
    return this->*kFields[index];
}

// Works as StateField does, for an index from 0 to 3, which is likewise unchecked.
Ref<RectOffset>& GUIStyle::OffsetField(int32_t index)
{
    // Same order as GetOffset's indices: 2 gives m_Padding, which get_padding and so
    // CalcPaddedSize rely on.
    static constexpr Ref<RectOffset> GUIStyle::*kFields[kOffsetCount] = {
        &GUIStyle::m_Border, &GUIStyle::m_Margin, &GUIStyle::m_Padding, &GUIStyle::m_Overflow};
    return this->*kFields[index];
}

// The first GetState(4) finds m_OnNormal null, asks for the address of part 4 and stores a wrapper
// for it; the second returns that same object. Scripts can therefore change a state through the
// wrapper and see the change in this style.
Ref<GUIStyleState> GUIStyle::GetState(int32_t index)
{
    Ref<GUIStyleState>& field = StateField(index);
    if (field.IsNull())
        field = GUIStyleState::BorrowState(this, GetStyleStatePtr(index));
    return field;
}

// Hands over the address of the value's record and keeps no reference to the value, so later
// changes to it do not reach this style. The value must not be null, as it is dereferenced here.
void GUIStyle::SetState(int32_t index, Ref<GUIStyleState> value)
{
    AssignStyleState(index, value->nativeState);
}

Ref<RectOffset> GUIStyle::GetOffset(int32_t index)
{
    Ref<RectOffset>& field = OffsetField(index);
    // The style is passed as a plain Object because RectOffset takes its source in that general
    // form; it is the owner whose record contains the offset.
    if (field.IsNull())
        field = zembla::New<RectOffset>(static_cast<zembla::Object*>(this), GetRectOffsetPtr(index));
    return field;
}

// As with SetState, the value must not be null, and the wrapper in the offset's field stays the
// same object.
void GUIStyle::SetOffset(int32_t index, Ref<RectOffset> value)
{
    AssignRectOffset(index, value->m_Ptr);
}

// Defines a getter and setter pair over one binding each. The getter's name always ends in empty
// parentheses, while the setter's needs the managed parameter type, given as Signature. Both slots
// are local to their function, so the shared name s_Binding does not clash.
#define ORVEX_GUISTYLE_PROPERTY(Type, Name, Get, Set, Signature)                                             \
    Type GUIStyle::get_##Name()                                                                              \
    {                                                                                                        \
        static constinit BindingSlot<Get::Function> s_Binding{"OrvexEngine.GUIStyle::get_" #Name "()"};      \
        return s_Binding(this);                                                                              \
    }                                                                                                        \
    void GUIStyle::set_##Name(Type value)                                                                    \
    {                                                                                                        \
        static constinit BindingSlot<Set::Function> s_Binding{"OrvexEngine.GUIStyle::set_" #Name             \
                                                              "(" Signature ")"};                            \
        s_Binding(this, value);                                                                              \
    }
// Enum properties cross the boundary as int32_t, yet their signature must name the managed enum,
// so the C++ type and the signature differ on these rows.
ORVEX_GUISTYLE_PROPERTY(int32_t, imagePosition, GUIStyle_GetInt, GUIStyle_SetInt, "OrvexEngine.ImagePosition")
ORVEX_GUISTYLE_PROPERTY(int32_t, alignment, GUIStyle_GetInt, GUIStyle_SetInt, "OrvexEngine.TextAnchor")
ORVEX_GUISTYLE_PROPERTY(bool, wordWrap, GUIStyle_GetBool, GUIStyle_SetBool, "System.Boolean")
ORVEX_GUISTYLE_PROPERTY(int32_t, clipping, GUIStyle_GetInt, GUIStyle_SetInt, "OrvexEngine.TextClipping")
ORVEX_GUISTYLE_PROPERTY(float, fixedWidth, GUIStyle_GetFloat, GUIStyle_SetFloat, "System.Single")
ORVEX_GUISTYLE_PROPERTY(float, fixedHeight, GUIStyle_GetFloat, GUIStyle_SetFloat, "System.Single")
ORVEX_GUISTYLE_PROPERTY(bool, stretchWidth, GUIStyle_GetBool, GUIStyle_SetBool, "System.Boolean")
ORVEX_GUISTYLE_PROPERTY(bool, stretchHeight, GUIStyle_GetBool, GUIStyle_SetBool, "System.Boolean")
ORVEX_GUISTYLE_PROPERTY(int32_t, fontSize, GUIStyle_GetInt, GUIStyle_SetInt, "System.Int32")
ORVEX_GUISTYLE_PROPERTY(int32_t, fontStyle, GUIStyle_GetInt, GUIStyle_SetInt, "OrvexEngine.FontStyle")
ORVEX_GUISTYLE_PROPERTY(bool, richText, GUIStyle_GetBool, GUIStyle_SetBool, "System.Boolean")
#undef ORVEX_GUISTYLE_PROPERTY

#define ORVEX_GUISTYLE_VECTOR(Name)                                                                          \
    Vector2 GUIStyle::get_##Name()                                                                           \
    {                                                                                                        \
        static constinit BindingSlot<GUIStyle_Vector2::Function> s_Binding{                                  \
            "OrvexEngine.GUIStyle::INTERNAL_get_" #Name "(OrvexEngine.Vector2&)"};                           \
        Vector2 value;                                                                                       \
        s_Binding(this, &value);                                                                             \
        return value;                                                                                        \
    }                                                                                                        \
    void GUIStyle::set_##Name(Vector2 value)                                                                 \
    {                                                                                                        \
        static constinit BindingSlot<GUIStyle_Vector2::Function> s_Binding{                                  \
            "OrvexEngine.GUIStyle::INTERNAL_set_" #Name "(OrvexEngine.Vector2&)"};                           \
        s_Binding(this, &value);                                                                             \
    }
ORVEX_GUISTYLE_VECTOR(contentOffset)
ORVEX_GUISTYLE_VECTOR(Internal_clipOffset)
#undef ORVEX_GUISTYLE_VECTOR

Ref<zembla::String> GUIStyle::get_name()
{
    static constinit BindingSlot<GUIStyle_GetString::Function> s_Binding{"OrvexEngine.GUIStyle::get_name()"};
    return Ref<zembla::String>(s_Binding(this));
}

void GUIStyle::set_name(Ref<zembla::String> value)
{
    static constinit BindingSlot<GUIStyle_SetString::Function> s_Binding{
        "OrvexEngine.GUIStyle::set_name(System.String)"};
    s_Binding(this, value.Get());
}

// Asks the native side each time instead of returning fontObject, so the answer follows the
// record.
Ref<Font> GUIStyle::get_font()
{
    return GetFontInternal();
}

void GUIStyle::set_font(Ref<Font> value)
{
    SetFontInternal(value);
    // Holds the managed font in a described field next to the native assignment, matching what
    // InternalOnAfterDeserialize restores after loading.
    fontObject = value;
}

float GUIStyle::get_lineHeight()
{
    // With the default rounding mode 12.5 becomes 12 and 13.5 becomes 14. The binding is static
    // and takes the record's address, so nativeStyle is passed instead of the wrapper.
    return std::nearbyint(Internal_GetLineHeight(nativeStyle));
}

bool GUIStyle::get_heightDependsOnWidth()
{
    // The tests stop at the first that fails, so a style with a fixed height makes one native
    // call. Zero means no fixed height, and 2 is the image-only position, where there is no text
    // to wrap.
    return get_fixedHeight() == 0.0f && get_wordWrap() && get_imagePosition() != 2;
}

// Each side is decided on its own. With fixedWidth 0, content 50.2 wide and padding 4 left and 4
// right, the width is 58.2 rounded up to 59; with fixedWidth 40 it is 40, whatever the content and
// padding. A fixed side is not rounded.
Vector2 GUIStyle::CalcPaddedSize(Vector2 contentSize)
{
    Ref<RectOffset> padding = get_padding();
    const float fixedWidth = get_fixedWidth();
    const float fixedHeight = get_fixedHeight();
    const float width = fixedWidth != 0.0f
                            ? fixedWidth
                            : std::ceil(contentSize.x + static_cast<float>(padding->get_left()) +
                                        static_cast<float>(padding->get_right()));
    const float height = fixedHeight != 0.0f
                             ? fixedHeight
                             : std::ceil(contentSize.y + static_cast<float>(padding->get_top()) +
                                         static_cast<float>(padding->get_bottom()));
    return Vector2(width, height);
}

void GUIStyle::SetDefaultFont(Ref<Font> font)
{
    static constinit BindingSlot<GUIStyle_SetDefaultFont::Function> s_Binding{
        "OrvexEngine.GUIStyle::SetDefaultFont(OrvexEngine.Font)"};
    s_Binding(font.Get());
}

// All callers share one object, so a setter called on it changes the empty style for everyone.
Ref<GUIStyle> GUIStyle::get_none()
{
    if (s_None.IsNull())
        s_None = NewKeptForProcess();
    return s_None;
}

// Only the collector's heap, which the leak checker does not scan, points at
// the record of a style a static keeps: the checker is told so.
Ref<GUIStyle> GUIStyle::NewKeptForProcess()
{
    Ref<GUIStyle> style = zembla::New<GUIStyle>();
#if defined(__SANITIZE_ADDRESS__)
    // A null record has nothing to exclude from the leak check. The whole step exists only in
    // address-sanitizer builds, where the interface header is included.
    if (style->nativeStyle != nullptr)
        __lsan_ignore_object(style->nativeStyle);
#endif
    return style;
}

Ref<GUIStyle> GUIStyle::op_Implicit(Ref<zembla::String> str)
{
    // Uses the engine's own object test instead of IsNull, because the skin has to be living, not
    // merely a non-null reference.
    if (!OrvexEngine::Object::op_Implicit(GUISkin::current.Get()))
    {
        Debug::LogError(Ref<zembla::Object>(
            zembla::String::FromUtf8("There is no current GUISkin to find a GUIStyle by name in.")));
        // Answering with the error style lets a caller that converts a name go on with a usable
        // style after the log entry.
        return GUISkin::get_error();
    }
    return GUISkin::current->GetStyle(str);
}

Ref<zembla::String> GUIStyle::ToString()
{
    // Format takes its arguments as an object array, so the single name is boxed into an array of
    // one; a style named box gives GUIStyle 'box'.
    Ref<zembla::Array<Ref<zembla::Object>>> values = zembla::Array<Ref<zembla::Object>>::New(1);
    values->Data()[0] = Ref<zembla::Object>(get_name());
    return EngineApiString::Format("GUIStyle '{0}'", values);
}

// Receives the wrapper, not a record address, since the record does not exist yet; nativeStyle
// holds it afterwards.
void GUIStyle::Init()
{
    static constinit BindingSlot<GUIStyle_Lifetime::Function> s_Binding{"OrvexEngine.GUIStyle::Init()"};
    s_Binding(this);
}

// Copies at the level of the native record. The new object's wrapper fields are not taken from the
// other style, so GetState and GetOffset build wrappers that point into the copy, not into the
// original.
void GUIStyle::InitCopy(GUIStyle* other)
{
    static constinit BindingSlot<GUIStyle_InitCopy::Function> s_Binding{
        "OrvexEngine.GUIStyle::InitCopy(OrvexEngine.GUIStyle)"};
    s_Binding(this, other);
}

void GUIStyle::Cleanup()
{
    static constinit BindingSlot<GUIStyle_Lifetime::Function> s_Binding{"OrvexEngine.GUIStyle::Cleanup()"};
    s_Binding(this);
}

float GUIStyle::Internal_GetLineHeight(void* target)
{
    static constinit BindingSlot<GUIStyle_GetLineHeight::Function> s_Binding{
        "OrvexEngine.GUIStyle::Internal_GetLineHeight(System.IntPtr)"};
    return s_Binding(target);
}

Ref<Font> GUIStyle::GetFontInternal()
{
    static constinit BindingSlot<GUIStyle_GetFont::Function> s_Binding{
        "OrvexEngine.GUIStyle::GetFontInternal()"};
    return Ref<Font>(s_Binding(this));
}

// Kept apart from GetFontInternal because it is the lookup for the loading thread; only
// InternalOnAfterDeserialize uses it here.
Ref<Font> GUIStyle::GetFontInternalDuringLoadingThread()
{
    static constinit BindingSlot<GUIStyle_GetFont::Function> s_Binding{
        "OrvexEngine.GUIStyle::GetFontInternalDuringLoadingThread()"};
    return Ref<Font>(s_Binding(this));
}

void GUIStyle::SetFontInternal(Ref<Font> value)
{
    static constinit BindingSlot<GUIStyle_SetFont::Function> s_Binding{
        "OrvexEngine.GUIStyle::SetFontInternal(OrvexEngine.Font)"};
    s_Binding(this, value.Get());
}

// The address lies inside this style's record and dies with it. Whoever keeps it must also hold
// the style, as the wrapper made by BorrowState does.
void* GUIStyle::GetStyleStatePtr(int32_t index)
{
    static constinit BindingSlot<GUIStyle_GetPart::Function> s_Binding{
        "OrvexEngine.GUIStyle::GetStyleStatePtr(System.Int32)"};
    return s_Binding(this, index);
}

// The same lifetime rule applies as for GetStyleStatePtr; the two share a function type and differ
// only in the bound name.
void* GUIStyle::GetRectOffsetPtr(int32_t index)
{
    static constinit BindingSlot<GUIStyle_GetPart::Function> s_Binding{
        "OrvexEngine.GUIStyle::GetRectOffsetPtr(System.Int32)"};
    return s_Binding(this, index);
}

// Here source is the address of another state record to read from, not a wrapper, and index
// chooses the part of this style to write.
void GUIStyle::AssignStyleState(int32_t index, void* source)
{
    static constinit BindingSlot<GUIStyle_AssignPart::Function> s_Binding{
        "OrvexEngine.GUIStyle::AssignStyleState(System.Int32,System.IntPtr)"};
    s_Binding(this, index, source);
}

void GUIStyle::AssignRectOffset(int32_t index, void* source)
{
    static constinit BindingSlot<GUIStyle_AssignPart::Function> s_Binding{
        "OrvexEngine.GUIStyle::AssignRectOffset(System.Int32,System.IntPtr)"};
    s_Binding(this, index, source);
}

// Besides the native handle, the fields described are the cached wrappers and the font, so the
// references a style holds are all listed. A new reference field in the class needs its own entry
// here.
void ZemblaDescribe(zembla::ClassBuilder<GUIStyle>& c)
{
    using G = GUIStyle;
    c.Name("OrvexEngine", "GUIStyle")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, GUIStyle, nativeStyle, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, GUIStyle, m_Normal, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, GUIStyle, m_Hover, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, GUIStyle, m_Active, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, GUIStyle, m_Focused, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, GUIStyle, m_OnNormal, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, GUIStyle, m_OnHover, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, GUIStyle, m_OnActive, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, GUIStyle, m_OnFocused, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, GUIStyle, m_Border, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, GUIStyle, m_Margin, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, GUIStyle, m_Padding, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, GUIStyle, m_Overflow, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, GUIStyle, fontObject, zembla::kFieldAttrPrivate);
    // Static members are given by address, so the runtime and the C++ code work on the same
    // variable.
    c.StaticField("showKeyboardFocus", &G::showKeyboardFocus, zembla::kFieldAttrPublic);
    c.StaticField("s_None", &G::s_None, zembla::kFieldAttrPrivate);
    // Private in the metadata although public in C++, since the serializer runs it, not a script.
    c.Method<&G::InternalOnAfterDeserialize>("InternalOnAfterDeserialize", zembla::kMethodAttrPrivate);
    constexpr auto kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    // Describes a chosen part of the accessors: get_normal has an entry, for instance, while
    // get_hover is reached from C++ only as far as this list goes.
    c.Method<&G::get_name>("get_name", kAccessor);
    c.Method<&G::set_name>("set_name", kAccessor);
    c.Method<&G::get_fixedWidth>("get_fixedWidth", kAccessor);
    c.Method<&G::get_fixedHeight>("get_fixedHeight", kAccessor);
    c.Method<&G::get_lineHeight>("get_lineHeight", kAccessor);
    c.Method<&G::get_normal>("get_normal", kAccessor);
    c.Method<&G::get_margin>("get_margin", kAccessor);
    c.Method<&G::get_padding>("get_padding", kAccessor);
    // Not a property accessor, but .NET marks conversion operators with the same special-name
    // flag, so the shared constant fits.
    c.Method<&G::op_Implicit>("op_Implicit", kAccessor);
}
ZEMBLA_REGISTER(GUIStyle);
} // namespace OrvexEngine
