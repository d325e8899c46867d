// Native side of the scripts' GUIStyle and GUIStyleState: each owns its record
// through the managed object's native-handle field, or (a state) borrows one
// inside a style's record. Every accessor of a missing record raises
// NullReferenceException "GetRef".

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/Style/GUIStyle.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Text/Font/Font.h"
#include "Runtime/IMGUI/Bindings/GUIContentConversion.h"
#include "managed/OrvexEngine/GUIContent.h"
#include "managed/OrvexEngine/GUIStyle.h"
#include "managed/OrvexEngine/TextMesh.h"
#include "managed/OrvexEngine/Texture2D.h"

namespace OrvexEngine
{
namespace
{
// Gives managed scripts access to native style records: property accessors read and write them,
// and the drawing and measuring calls pass them to the native style code. A record is reached in
// two ways, through a managed object's handle field or as a raw pointer the scripts pass, and both
// end in the same null check. Drawing and measuring calls that take a GUIContent first convert it
// into a static native buffer, so a converted content lasts only until the next conversion into
// that buffer. The registration function at the end ties each managed signature to its function
// and has to run before scripts can reach these calls.
constexpr uint32_t kThreadedLoad = 0x800000;

::GUIStyle& StyleRecord(void* record)
{
    // The raise must not return, since the dereference below has no other guard. The check catches
    // only null; a stale non-null pointer passes it, so the caller must keep the record alive for
    // the call.
    if (record == nullptr)
        RaiseNullReferenceExceptionFormat("GetRef");
    return *static_cast<::GUIStyle*>(record);
}

::GUIStyle& Ref(GUIStyle* self)
{
    // A null object and an object whose record was never made or already freed raise the same
    // error, the first here and the second in StyleRecord.
    if (self == nullptr)
        RaiseNullReferenceExceptionFormat("GetRef");
    return StyleRecord(self->nativeStyle);
}

::GUIStyleState& StateRef(GUIStyleState* self)
{
    // Both null cases share one test because the state's handle is cast directly here, with no
    // helper like StyleRecord in between.
    if (self == nullptr || self->nativeState == nullptr)
        RaiseNullReferenceExceptionFormat("GetRef");
    return *static_cast<::GUIStyleState*>(self->nativeState);
}

// 0 for a null handle and for one whose object is gone.
int32_t InstanceIDOf(void* managed)
{
    // The cached pointer is the native side of the managed object. A wrapper can outlive it, so a
    // non-null reference alone does not prove there is something to point at.
    if (managed == nullptr ||
        ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(managed)) == nullptr)
        return 0;
    return ScriptingObjectGetInstanceID(reinterpret_cast<ScriptingObjectPtr>(managed));
}

// Turns a stored reference back into the managed object of type T. The cast is unchecked, so T
// must fit what the matching setter stores: Texture2D for backgrounds, Font for fonts.
template <class T> T* WrapperFor(PPtr<::Object> object, uint32_t transferFlags)
{
    return reinterpret_cast<T*>(ScriptingObjectForInstanceID(object.GetInstanceID(), nullptr, transferFlags));
}

// An index outside 0 .. count - 1 is the scripts' error, not a wild pointer.
void CheckIndex(int32_t index, int32_t count)
{
    // With a count of 4, indices 0 to 3 pass while -1 and 4 raise. Callers run this before forming
    // an element address, so no out-of-range address is ever computed.
    if (index < 0 || index >= count)
        zembla::RaiseIndexOutOfRangeException();
}

// ---- GUIStyleState ---------------------------------------------------------

void GUIStyleState_CUSTOM_Init(GUIStyleState* self)
{
    // An object that already has a record keeps it, so a repeated call neither leaks the first
    // record nor resets its values.
    if (self != nullptr && self->nativeState == nullptr)
        self->nativeState = ORVEX_NEW(::GUIStyleState, kMemDefault)();
}

// A borrowed state is its style's to free.
void GUIStyleState_CUSTOM_Cleanup(GUIStyleState* self)
{
    // A set sourceStyle marks the state as borrowed: its pointer leads into memory that belongs to
    // a style's record, and deleting it here would free something that was never allocated on its
    // own.
    if (self == nullptr || self->nativeState == nullptr || !self->sourceStyle.IsNull())
        return;
    // The handle is cleared before the delete, so the managed object never holds a freed pointer,
    // and a second call returns at the check above.
    auto* state = static_cast<::GUIStyleState*>(self->nativeState);
    self->nativeState = nullptr;
    ORVEX_DELETE(state, kMemDefault);
}

Texture2D* GUIStyleState_CUSTOM_GetBackgroundInternal(GUIStyleState* self)
{
    // The record keeps only an instance ID, so the managed texture is looked up anew on each read.
    return WrapperFor<Texture2D>(StateRef(self).m_Background, 0);
}

Texture2D* GUIStyleState_CUSTOM_GetBackgroundInternalFromDeserialization(GUIStyleState* self)
{
    // Same lookup as GetBackgroundInternal except for the flag, which tells the scripting layer
    // that the request comes from a threaded load.
    return WrapperFor<Texture2D>(StateRef(self).m_Background, kThreadedLoad);
}

void GUIStyleState_CUSTOM_SetBackgroundInternal(GUIStyleState* self, Texture2D* value)
{
    // Assigning null or a destroyed texture stores 0, which clears the background and does not
    // raise.
    StateRef(self).m_Background.SetInstanceID(InstanceIDOf(value));
}

void GUIStyleState_CUSTOM_INTERNAL_get_textColor(GUIStyleState* self, Color* color)
{
    // The colour goes back through a pointer because the managed signature takes it by reference.
    // The two sides use different colour types, hence the copy by component.
    const ColorRGBA& value = StateRef(self).m_TextColor;
    *color = Color(value.r, value.g, value.b, value.a);
}

void GUIStyleState_CUSTOM_INTERNAL_set_textColor(GUIStyleState* self, Color* color)
{
    // Components are stored as given, with no clamping to the 0 to 1 range.
    StateRef(self).m_TextColor = ColorRGBA(color->r, color->g, color->b, color->a);
}

// ---- GUIStyle --------------------------------------------------------------

void GUIStyle_CUSTOM_Init(GUIStyle* self)
{
    // As with states, an existing record is left alone, so calling this twice does not leak.
    if (self != nullptr && self->nativeStyle == nullptr)
        self->nativeStyle = ORVEX_NEW(::GUIStyle, kMemDefault)();
}

void GUIStyle_CUSTOM_InitCopy(GUIStyle* self, GUIStyle* other)
{
    // The source is resolved before anything else, so a missing source raises before any
    // allocation and leaves self unchanged, even when self is null too.
    const ::GUIStyle& source = Ref(other);
    if (self == nullptr)
        return;
    // Without a record, a new one is copy-constructed. With one, the values are assigned in place:
    // the record keeps its address, so pointers handed out by GetRectOffsetPtr still lead to the
    // live record and see the new values.
    if (self->nativeStyle == nullptr)
        self->nativeStyle = ORVEX_NEW(::GUIStyle, kMemDefault)(source);
    else
        *static_cast<::GUIStyle*>(self->nativeStyle) = source;
}

// Frees the record together with the states and offsets inside it. Pointers obtained from
// GetStyleStatePtr or GetRectOffsetPtr end with it and must not be used afterwards.
void GUIStyle_CUSTOM_Cleanup(GUIStyle* self)
{
    if (self == nullptr || self->nativeStyle == nullptr)
        return;
    auto* style = static_cast<::GUIStyle*>(self->nativeStyle);
    // Clearing the handle first makes later accessors raise through Ref and makes a repeated
    // cleanup do nothing.
    self->nativeStyle = nullptr;
    ORVEX_DELETE(style, kMemDefault);
}

zembla::String* GUIStyle_Get_Custom_PropName(GUIStyle* self)
{
    // The scripts get a managed string made from the name, not a view of the record's own buffer,
    // so a later rename does not alter a string already returned.
    return reinterpret_cast<zembla::String*>(ScriptingStringNew(Ref(self).m_Name.c_str()));
}

void GUIStyle_Set_Custom_PropName(GUIStyle* self, zembla::String* value)
{
    // The text is converted to a native string that the record owns, so the record does not depend
    // on the managed string staying alive.
    Ref(self).m_Name = ScriptingStringToCpp(reinterpret_cast<ScriptingStringPtr>(value));
}

// Generates a getter and setter pair for one plain field. The fontSize line, for example, yields
// GUIStyle_Get_Custom_Prop_fontSize, which returns m_FontSize, and
// GUIStyle_Set_Custom_Prop_fontSize, which stores it. Values are stored without a range check. The
// first argument must match the name used with ORVEX_REGISTER below, because that macro pastes
// together the same function names.
#define ORVEX_GUISTYLE_FIELD(Name, Type, Field)                                                              \
    Type GUIStyle_Get_Custom_Prop_##Name(GUIStyle* self)                                                     \
    {                                                                                                        \
        return Ref(self).Field;                                                                              \
    }                                                                                                        \
    void GUIStyle_Set_Custom_Prop_##Name(GUIStyle* self, Type value)                                         \
    {                                                                                                        \
        Ref(self).Field = value;                                                                             \
    }
// Properties that are enumerations in the scripts, such as alignment or clipping, cross as
// int32_t, so a number outside the enumeration is stored as it comes.
ORVEX_GUISTYLE_FIELD(imagePosition, int32_t, m_ImagePosition)
ORVEX_GUISTYLE_FIELD(alignment, int32_t, m_Alignment)
ORVEX_GUISTYLE_FIELD(wordWrap, bool, m_WordWrap)
ORVEX_GUISTYLE_FIELD(clipping, int32_t, m_TextClipping)
ORVEX_GUISTYLE_FIELD(fixedWidth, float, m_FixedWidth)
ORVEX_GUISTYLE_FIELD(fixedHeight, float, m_FixedHeight)
ORVEX_GUISTYLE_FIELD(stretchWidth, bool, m_StretchWidth)
ORVEX_GUISTYLE_FIELD(stretchHeight, bool, m_StretchHeight)
ORVEX_GUISTYLE_FIELD(fontSize, int32_t, m_FontSize)
ORVEX_GUISTYLE_FIELD(fontStyle, int32_t, m_FontStyle)
ORVEX_GUISTYLE_FIELD(richText, bool, m_RichText)
#undef ORVEX_GUISTYLE_FIELD

void GUIStyle_CUSTOM_INTERNAL_get_contentOffset(GUIStyle* self, Vector2* value)
{
    // Binding the reference first means a missing record raises before the caller's vector is
    // written.
    const Vector2f& offset = Ref(self).m_ContentOffset;
    *value = Vector2(offset.x, offset.y);
}

void GUIStyle_CUSTOM_INTERNAL_set_contentOffset(GUIStyle* self, Vector2* value)
{
    // Only the record's copy changes; the caller's vector is read once and not kept.
    Ref(self).m_ContentOffset = Vector2f(value->x, value->y);
}

void GUIStyle_CUSTOM_INTERNAL_get_Internal_clipOffset(GUIStyle* self, Vector2* value)
{
    // The clip offset is a separate field from the content offset, so setting one never moves the
    // other.
    const Vector2f& offset = Ref(self).m_ClipOffset;
    *value = Vector2(offset.x, offset.y);
}

void GUIStyle_CUSTOM_INTERNAL_set_Internal_clipOffset(GUIStyle* self, Vector2* value)
{
    Ref(self).m_ClipOffset = Vector2f(value->x, value->y);
}

Font* GUIStyle_CUSTOM_GetFontInternal(GUIStyle* self)
{
    // Returns the font set on this style itself. The default font is not substituted here, unlike
    // in Internal_GetLineHeight, which asks for the effective font.
    return WrapperFor<Font>(Ref(self).m_Font, 0);
}

Font* GUIStyle_CUSTOM_GetFontInternalDuringLoadingThread(GUIStyle* self)
{
    // The loading-thread twin of GetFontInternal; only the transfer flag differs.
    return WrapperFor<Font>(Ref(self).m_Font, kThreadedLoad);
}

void GUIStyle_CUSTOM_SetFontInternal(GUIStyle* self, Font* value)
{
    // Null or a destroyed font stores 0, leaving the style with no font of its own.
    Ref(self).m_Font.SetInstanceID(InstanceIDOf(value));
}

// Takes no style because the default is held once for the whole GUIStyle class. Passing null or a
// destroyed font sets the default to ID 0.
void GUIStyle_CUSTOM_SetDefaultFont(Font* font)
{
    ::GUIStyle::SetDefaultFont(PPtr<::Object>(InstanceIDOf(font)));
}

// The style's font (or the default font) at the style's size; 0 without a font.
float GUIStyle_CUSTOM_Internal_GetLineHeight(void* target)
{
    // The target is the raw record pointer, not the managed style, so it goes through StyleRecord
    // and not Ref.
    const ::GUIStyle& style = StyleRecord(target);
    ::Object* object = DereferenceInstanceID(style.GetEffectiveFont().GetInstanceID());
    // An ID can resolve to nothing or to an object of another class. The class ID test is what
    // makes the static_cast below valid, so it has to come first.
    if (object == nullptr || object->GetClassID() != TextRendering::Font::kClassID)
        return 0.0f;
    const auto* font = static_cast<const TextRendering::Font*>(object);
    // The style's own size is passed along with the font's line spacing and the font's size, so
    // the height depends on both the style and the font.
    return ::GUIStyle::CalcLineHeight(style.m_FontSize, font->GetLineSpacing(), font->GetFontSize());
}

void* GUIStyle_CUSTOM_GetStyleStatePtr(GUIStyle* self, int32_t index)
{
    ::GUIStyle& style = Ref(self);
    // The bound is the record's own state count, so adding a state widens the accepted range here
    // and in AssignStyleState together.
    CheckIndex(index, ::GUIStyle::kStateCount);
    // This is an address inside the style's record, not a copy: writes through it change the style
    // at once, and the receiver must not free it.
    return &style.m_States[index];
}

::RectOffset& OffsetAt(::GUIStyle& style, int32_t index)
{
    // The index is a contract with the scripts: 0 is border, 1 margin, 2 padding and 3 overflow.
    // The limit of 4 must match the length of the array below, and reordering that array would
    // silently swap the properties.
    CheckIndex(index, 4);
    ::RectOffset* offsets[] = {&style.m_Border, &style.m_Margin, &style.m_Padding, &style.m_Overflow};
    // The array of pointers is local, but the reference returned leads to the member inside the
    // record, so it stays valid after the array is gone.
    return *offsets[index];
}

void* GUIStyle_CUSTOM_GetRectOffsetPtr(GUIStyle* self, int32_t index)
{
    // Like a state pointer, this leads into the record and is valid only while the style keeps
    // that record.
    return &OffsetAt(Ref(self), index);
}

void GUIStyle_CUSTOM_AssignStyleState(GUIStyle* self, int32_t index, void* source)
{
    ::GUIStyle& style = Ref(self);
    // The style and index are checked before the source, so a call that is wrong in several ways
    // reports a missing style first, then the index, then the source.
    CheckIndex(index, ::GUIStyle::kStateCount);
    if (source == nullptr)
        RaiseNullReferenceExceptionFormat("GetRef");
    // Copies the values into the style's slot. The source still belongs to the caller, and later
    // changes to it do not reach this style.
    style.m_States[index] = *static_cast<const ::GUIStyleState*>(source);
}

void GUIStyle_CUSTOM_AssignRectOffset(GUIStyle* self, int32_t index, void* source)
{
    ::RectOffset& target = OffsetAt(Ref(self), index);
    // OffsetAt has already resolved the style and checked the index, so only the source is left to
    // test before the copy.
    if (source == nullptr)
        RaiseNullReferenceExceptionFormat("GetRef");
    target = *static_cast<const ::RectOffset*>(source);
}

// ---- drawing and measuring -------------------------------------------------

Rectf ToRectf(const Rect& rect)
{
    // Position and size carry over field by field; a negative width or height is passed on
    // unchanged.
    return Rectf(rect.x, rect.y, rect.width, rect.height);
}

void GUIStyle_CUSTOM_Internal_Draw(GUIContent* content, Internal_DrawArguments* arguments)
{
    // Resolving the record first means a missing style raises before the shared content is
    // overwritten.
    const ::GUIStyle& style = StyleRecord(arguments->target);
    GUIContentData& data = DrawContent();
    ConvertGUIContent(content, data);
    // The state flags arrive as integers and any non-zero value counts as set. RunningGUIState
    // raises if the GUI is not running, so nothing is drawn in that case.
    style.Draw(RunningGUIState(), ToRectf(arguments->position), data, arguments->isHover != 0,
               arguments->isActive != 0, arguments->isOn != 0, arguments->hasFocus != 0);
}

// Draws with a control ID instead of explicit hover, active and focus flags; the integer and bool
// arguments select the other overload of Draw.
void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_Draw2(void* target, Rect* position, GUIContent* content,
                                                  int32_t controlID, bool on)
{
    const ::GUIStyle& style = StyleRecord(target);
    GUIContentData& data = DrawContent();
    // A null content is logged and converted to an empty one, so the style is still drawn, with no
    // text or image.
    ConvertGUIContent(content, data);
    style.Draw(RunningGUIState(), ToRectf(*position), data, controlID, on);
}

void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_CalcSizeWithConstraints(void* target, GUIContent* content,
                                                                    Vector2* constraints, Vector2* result)
{
    const ::GUIStyle& style = StyleRecord(target);
    GUIContentData& data = DrawContent();
    ConvertGUIContent(content, data);
    // The result is written only after the measurement returns, so a raise from RunningGUIState
    // leaves the caller's vector as it was.
    const Vector2f size =
        style.CalcSizeWithConstraints(RunningGUIState(), data, Vector2f(constraints->x, constraints->y));
    *result = Vector2(size.x, size.y);
}

float GUIStyle_CUSTOM_Internal_CalcHeight(void* target, GUIContent* content, float width)
{
    const ::GUIStyle& style = StyleRecord(target);
    GUIContentData& data = DrawContent();
    ConvertGUIContent(content, data);
    // Measuring needs the running GUI state just as drawing does, so a script that asks for a
    // height while the GUI is not running gets an exception and not 0.
    return style.CalcHeight(RunningGUIState(), data, width);
}

void GUIStyle_CUSTOM_Internal_CalcMinMaxWidth(void* target, GUIContent* content, float* outMin, float* outMax)
{
    const ::GUIStyle& style = StyleRecord(target);
    GUIContentData& data = DrawContent();
    ConvertGUIContent(content, data);
    // The two outputs are handed straight to the native call, which fills them in place; nothing
    // is written here if the GUI state check raises.
    style.CalcMinMaxWidth(RunningGUIState(), data, *outMin, *outMax);
}
// The prefix label's content lives apart from the other draws' shared one:
// created on first use, kept for the run.
GUIContentData& PrefixLabelContent()
{
    // Ordinary draws that convert into DrawContent in between leave the label's text standing.
    // Only another prefix label replaces it.
    static GUIContentData s_Content;
    return s_Content;
}

// Converts and returns the shared buffer in one expression. Two calls give the same object holding
// the later content, so a caller must not keep two results at once.
const GUIContentData& Converted(GUIContent* content)
{
    GUIContentData& data = DrawContent();
    ConvertGUIContent(content, data);
    return data;
}

ColorRGBAf ToColor(const Color& color)
{
    return ColorRGBAf(color.r, color.g, color.b, color.a);
}

void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_DrawPrefixLabel(void* target, Rect* position, GUIContent* content,
                                                            int32_t controlID, bool on)
{
    const ::GUIStyle& style = StyleRecord(target);
    // The one binding here that uses this buffer. Switching it to DrawContent would let the next
    // draw overwrite the label.
    GUIContentData& data = PrefixLabelContent();
    ConvertGUIContent(content, data);
    style.Draw(RunningGUIState(), ToRectf(*position), data, controlID, on);
}

void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_DrawCursor(void* target, Rect* position, GUIContent* content,
                                                       int32_t cursorIndex, Color* cursorColor)
{
    const ::GUIStyle& style = StyleRecord(target);
    // The cursor index is passed on without a check against the text length.
    style.DrawCursor(RunningGUIState(), ToRectf(*position), Converted(content), cursorIndex,
                     ToColor(*cursorColor));
}

void GUIStyle_CUSTOM_Internal_DrawWithTextSelection(GUIContent* content,
                                                    Internal_DrawWithTextSelectionArguments* arguments)
{
    const ::GUIStyle& style = StyleRecord(arguments->target);
    // The integer flags become bools through the comparison with 0. The two text positions are
    // passed in the order given, without being sorted or clamped here.
    style.DrawWithTextSelection(RunningGUIState(), ToRectf(arguments->position), Converted(content),
                                arguments->isHover != 0, arguments->isActive != 0, arguments->on != 0,
                                arguments->hasKeyboardFocus != 0, arguments->drawSelectionAsComposition != 0,
                                arguments->firstPos, arguments->lastPos, ToColor(arguments->cursorColor),
                                ToColor(arguments->selectionColor));
}

// The current display's last press; 0 while the GUI is not running.
float GUIStyle_CUSTOM_Internal_GetCursorFlashOffset()
{
    const GUIManager* manager = GetGUIManagerPtr();
    // Unlike the drawing calls, this answers 0 where they would raise. The state test comes before
    // GetCurrentDisplay, which is reached only once the GUI states exist.
    if (manager == nullptr || !AreGUIStatesInitialized())
        return 0.0f;
    return static_cast<float>(manager->GetLastInputTime(GetCurrentDisplay()));
}

void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorPixelPosition(void* target, Rect* position,
                                                                   GUIContent* content, int32_t cursorIndex,
                                                                   Vector2* result)
{
    const ::GUIStyle& style = StyleRecord(target);
    // Maps a character index to a point, the reverse of GetCursorStringIndex below; both convert
    // the content and take the same rectangle.
    const Vector2f pixel =
        style.GetCursorPixelPosition(RunningGUIState(), ToRectf(*position), Converted(content), cursorIndex);
    *result = Vector2(pixel.x, pixel.y);
}

int32_t GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorStringIndex(void* target, Rect* position,
                                                                    GUIContent* content,
                                                                    Vector2* pixelPosition)
{
    const ::GUIStyle& style = StyleRecord(target);
    // The point is passed through in the caller's coordinates, together with the rectangle it is
    // measured against.
    return style.GetCursorStringIndex(RunningGUIState(), ToRectf(*position), Converted(content),
                                      Vector2f(pixelPosition->x, pixelPosition->y));
}

int32_t GUIStyle_CUSTOM_Internal_GetNumCharactersThatFitWithinWidth(void* target, zembla::String* text,
                                                                    float width)
{
    const ::GUIStyle& style = StyleRecord(target);
    // Only plain text is needed, so it goes into a local string and leaves the shared content
    // untouched. Null text becomes an empty string without an error being logged, unlike a null
    // GUIContent.
    UTF16String units;
    AssignManagedString(units, text);
    return style.GetNumCharactersThatFitWithinWidth(RunningGUIState(), units, width);
}

void GUIStyle_CUSTOM_Internal_CalcSize(void* target, GUIContent* content, Vector2* result)
{
    const ::GUIStyle& style = StyleRecord(target);
    // Takes no width or constraints, in contrast to CalcHeight and CalcSizeWithConstraints.
    const Vector2f size = style.CalcSize(RunningGUIState(), Converted(content));
    *result = Vector2(size.x, size.y);
}
} // namespace

void RegisterGUIStyleBindings()
{
    RegisterNativeBinding<GUIStyleState_Lifetime>("OrvexEngine.GUIStyleState::Init()",
                                                  &GUIStyleState_CUSTOM_Init);
    RegisterNativeBinding<GUIStyleState_Lifetime>("OrvexEngine.GUIStyleState::Cleanup()",
                                                  &GUIStyleState_CUSTOM_Cleanup);
    RegisterNativeBinding<GUIStyleState_GetBackground>("OrvexEngine.GUIStyleState::GetBackgroundInternal()",
                                                       &GUIStyleState_CUSTOM_GetBackgroundInternal);
    RegisterNativeBinding<GUIStyleState_GetBackground>(
        "OrvexEngine.GUIStyleState::GetBackgroundInternalFromDeserialization()",
        &GUIStyleState_CUSTOM_GetBackgroundInternalFromDeserialization);
    RegisterNativeBinding<GUIStyleState_SetBackground>(
        "OrvexEngine.GUIStyleState::SetBackgroundInternal(OrvexEngine.Texture2D)",
        &GUIStyleState_CUSTOM_SetBackgroundInternal);
    RegisterNativeBinding<GUIStyleState_Color>(
        "OrvexEngine.GUIStyleState::INTERNAL_get_textColor(OrvexEngine.Color&)",
        &GUIStyleState_CUSTOM_INTERNAL_get_textColor);
    RegisterNativeBinding<GUIStyleState_Color>(
        "OrvexEngine.GUIStyleState::INTERNAL_set_textColor(OrvexEngine.Color&)",
        &GUIStyleState_CUSTOM_INTERNAL_set_textColor);

    RegisterNativeBinding<GUIStyle_Lifetime>("OrvexEngine.GUIStyle::Init()", &GUIStyle_CUSTOM_Init);
    RegisterNativeBinding<GUIStyle_InitCopy>("OrvexEngine.GUIStyle::InitCopy(OrvexEngine.GUIStyle)",
                                             &GUIStyle_CUSTOM_InitCopy);
    RegisterNativeBinding<GUIStyle_Lifetime>("OrvexEngine.GUIStyle::Cleanup()", &GUIStyle_CUSTOM_Cleanup);
    RegisterNativeBinding<GUIStyle_GetString>("OrvexEngine.GUIStyle::get_name()",
                                              &GUIStyle_Get_Custom_PropName);
    RegisterNativeBinding<GUIStyle_SetString>("OrvexEngine.GUIStyle::set_name(System.String)",
                                              &GUIStyle_Set_Custom_PropName);
// Registers a getter and a setter from one name. ORVEX_REGISTER(fontSize, Int, "System.Int32")
// produces the keys OrvexEngine.GUIStyle::get_fontSize() and
// OrvexEngine.GUIStyle::set_fontSize(System.Int32). Kind must agree with the C++ type given to
// ORVEX_GUISTYLE_FIELD.
#define ORVEX_REGISTER(Name, Kind, Signature)                                                                \
    RegisterNativeBinding<GUIStyle_Get##Kind>("OrvexEngine.GUIStyle::get_" #Name "()",                       \
                                              &GUIStyle_Get_Custom_Prop_##Name);                             \
    RegisterNativeBinding<GUIStyle_Set##Kind>("OrvexEngine.GUIStyle::set_" #Name "(" Signature ")",          \
                                              &GUIStyle_Set_Custom_Prop_##Name)
    // The signature names the managed enumeration although the kind is Int, because the key
    // follows the script's declaration while the value crosses as an integer.
    ORVEX_REGISTER(imagePosition, Int, "OrvexEngine.ImagePosition");
    ORVEX_REGISTER(alignment, Int, "OrvexEngine.TextAnchor");
    ORVEX_REGISTER(wordWrap, Bool, "System.Boolean");
    ORVEX_REGISTER(clipping, Int, "OrvexEngine.TextClipping");
    ORVEX_REGISTER(fixedWidth, Float, "System.Single");
    ORVEX_REGISTER(fixedHeight, Float, "System.Single");
    ORVEX_REGISTER(stretchWidth, Bool, "System.Boolean");
    ORVEX_REGISTER(stretchHeight, Bool, "System.Boolean");
    ORVEX_REGISTER(fontSize, Int, "System.Int32");
    ORVEX_REGISTER(fontStyle, Int, "OrvexEngine.FontStyle");
    ORVEX_REGISTER(richText, Bool, "System.Boolean");
#undef ORVEX_REGISTER
    RegisterNativeBinding<GUIStyle_Vector2>(
        "OrvexEngine.GUIStyle::INTERNAL_get_contentOffset(OrvexEngine.Vector2&)",
        &GUIStyle_CUSTOM_INTERNAL_get_contentOffset);
    RegisterNativeBinding<GUIStyle_Vector2>(
        "OrvexEngine.GUIStyle::INTERNAL_set_contentOffset(OrvexEngine.Vector2&)",
        &GUIStyle_CUSTOM_INTERNAL_set_contentOffset);
    RegisterNativeBinding<GUIStyle_Vector2>(
        "OrvexEngine.GUIStyle::INTERNAL_get_Internal_clipOffset(OrvexEngine.Vector2&)",
        &GUIStyle_CUSTOM_INTERNAL_get_Internal_clipOffset);
    RegisterNativeBinding<GUIStyle_Vector2>(
        "OrvexEngine.GUIStyle::INTERNAL_set_Internal_clipOffset(OrvexEngine.Vector2&)",
        &GUIStyle_CUSTOM_INTERNAL_set_Internal_clipOffset);
    RegisterNativeBinding<GUIStyle_Draw>(
        "OrvexEngine.GUIStyle::Internal_Draw(OrvexEngine.GUIContent,OrvexEngine.Internal_DrawArguments&)",
        &GUIStyle_CUSTOM_Internal_Draw);
    // Adjacent literals join into one key with nothing between them, so a space or comma added at
    // a break would change the key.
    RegisterNativeBinding<GUIStyle_Draw2>(
        "OrvexEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2(System.IntPtr,"
        "OrvexEngine.Rect&,OrvexEngine.GUIContent,System.Int32,System.Boolean)",
        &GUIStyle_CUSTOM_INTERNAL_CALL_Internal_Draw2);
    RegisterNativeBinding<GUIStyle_CalcSizeWithConstraints>(
        "OrvexEngine.GUIStyle::INTERNAL_CALL_Internal_CalcSizeWithConstraints(System.IntPtr,OrvexEngine.GUIContent,"
        "OrvexEngine.Vector2&,OrvexEngine.Vector2&)",
        &GUIStyle_CUSTOM_INTERNAL_CALL_Internal_CalcSizeWithConstraints);
    RegisterNativeBinding<GUIStyle_CalcHeight>(
        "OrvexEngine.GUIStyle::Internal_CalcHeight(System.IntPtr,OrvexEngine.GUIContent,System.Single)",
        &GUIStyle_CUSTOM_Internal_CalcHeight);
    RegisterNativeBinding<GUIStyle_CalcMinMaxWidth>(
        "OrvexEngine.GUIStyle::Internal_CalcMinMaxWidth(System.IntPtr,OrvexEngine.GUIContent,System.Single&,"
        "System.Single&)",
        &GUIStyle_CUSTOM_Internal_CalcMinMaxWidth);
    RegisterNativeBinding<GUIStyle_GetFont>("OrvexEngine.GUIStyle::GetFontInternal()",
                                            &GUIStyle_CUSTOM_GetFontInternal);
    RegisterNativeBinding<GUIStyle_GetFont>("OrvexEngine.GUIStyle::GetFontInternalDuringLoadingThread()",
                                            &GUIStyle_CUSTOM_GetFontInternalDuringLoadingThread);
    RegisterNativeBinding<GUIStyle_SetFont>("OrvexEngine.GUIStyle::SetFontInternal(OrvexEngine.Font)",
                                            &GUIStyle_CUSTOM_SetFontInternal);
    RegisterNativeBinding<GUIStyle_SetDefaultFont>("OrvexEngine.GUIStyle::SetDefaultFont(OrvexEngine.Font)",
                                                   &GUIStyle_CUSTOM_SetDefaultFont);
    RegisterNativeBinding<GUIStyle_GetLineHeight>(
        "OrvexEngine.GUIStyle::Internal_GetLineHeight(System.IntPtr)",
        &GUIStyle_CUSTOM_Internal_GetLineHeight);
    RegisterNativeBinding<GUIStyle_GetPart>("OrvexEngine.GUIStyle::GetStyleStatePtr(System.Int32)",
                                            &GUIStyle_CUSTOM_GetStyleStatePtr);
    RegisterNativeBinding<GUIStyle_GetPart>("OrvexEngine.GUIStyle::GetRectOffsetPtr(System.Int32)",
                                            &GUIStyle_CUSTOM_GetRectOffsetPtr);
    RegisterNativeBinding<GUIStyle_AssignPart>(
        "OrvexEngine.GUIStyle::AssignStyleState(System.Int32,System.IntPtr)",
        &GUIStyle_CUSTOM_AssignStyleState);
    // Shares the GUIStyle_Draw2 type because its parameters are the same as Draw2's; the two
    // differ only in the content buffer they use.
    RegisterNativeBinding<GUIStyle_Draw2>(
        "OrvexEngine.GUIStyle::INTERNAL_CALL_Internal_DrawPrefixLabel(System.IntPtr,"
        "OrvexEngine.Rect&,OrvexEngine.GUIContent,System.Int32,System.Boolean)",
        &GUIStyle_CUSTOM_INTERNAL_CALL_Internal_DrawPrefixLabel);
    RegisterNativeBinding<GUIStyle_DrawCursor>(
        "OrvexEngine.GUIStyle::INTERNAL_CALL_Internal_DrawCursor(System.IntPtr,"
        "OrvexEngine.Rect&,OrvexEngine.GUIContent,System.Int32,OrvexEngine.Color&)",
        &GUIStyle_CUSTOM_INTERNAL_CALL_Internal_DrawCursor);
    RegisterNativeBinding<GUIStyle_DrawWithTextSelection>(
        "OrvexEngine.GUIStyle::Internal_DrawWithTextSelection(OrvexEngine.GUIContent,"
        "OrvexEngine.Internal_DrawWithTextSelectionArguments&)",
        &GUIStyle_CUSTOM_Internal_DrawWithTextSelection);
    RegisterNativeBinding<GUIStyle_CursorFlashOffset>("OrvexEngine.GUIStyle::Internal_GetCursorFlashOffset()",
                                                      &GUIStyle_CUSTOM_Internal_GetCursorFlashOffset);
    RegisterNativeBinding<GUIStyle_CursorPixelPosition>(
        "OrvexEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition(System.IntPtr,OrvexEngine.Rect&,"
        "OrvexEngine.GUIContent,System.Int32,OrvexEngine.Vector2&)",
        &GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorPixelPosition);
    RegisterNativeBinding<GUIStyle_CursorStringIndex>(
        "OrvexEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorStringIndex(System.IntPtr,OrvexEngine.Rect&,"
        "OrvexEngine.GUIContent,OrvexEngine.Vector2&)",
        &GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorStringIndex);
    RegisterNativeBinding<GUIStyle_CharactersWithinWidth>(
        "OrvexEngine.GUIStyle::Internal_GetNumCharactersThatFitWithinWidth(System.IntPtr,System.String,System.Single)",
        &GUIStyle_CUSTOM_Internal_GetNumCharactersThatFitWithinWidth);
    RegisterNativeBinding<GUIStyle_CalcSize>(
        "OrvexEngine.GUIStyle::Internal_CalcSize(System.IntPtr,OrvexEngine.GUIContent,OrvexEngine.Vector2&)",
        &GUIStyle_CUSTOM_Internal_CalcSize);
    RegisterNativeBinding<GUIStyle_AssignPart>(
        "OrvexEngine.GUIStyle::AssignRectOffset(System.Int32,System.IntPtr)",
        &GUIStyle_CUSTOM_AssignRectOffset);
}

ORVEX_NATIVE_BINDING_UNIT(GUIStyleBindings);
} // namespace OrvexEngine
