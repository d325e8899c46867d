/*
 * Runs a GUI pass from start to end and keeps what controls need during and between passes.
 * BeginGUI stores the skin mode and instance ID in statics, clears the skin and prepares the
 * layout; EndGUI later reads the stored ID, runs the layout on layout events and tells the native
 * side that the pass is over. When GUI code throws, EndGUIFromException decides whether that was a
 * deliberate exit. Control IDs, the hot control and the clipboard are held natively and reached
 * through binding slots, while state objects live in a managed table that outlasts the pass.
 */
#include "managed/OrvexEngine/GUIUtility.h"
#include "managed/OrvexEngine/Serialization.h"

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/Heap.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/Reflection.h"
#include "managed/OrvexEngine/GUI.h"
#include "managed/OrvexEngine/GUIContent.h"
#include "managed/OrvexEngine/GUILayoutUtility.h"
#include "managed/OrvexEngine/GUISkin.h"

namespace OrvexEngine
{
using zembla::BindingSlot;
using zembla::Ref;
using zembla::String;
using zembla::SystemType;

// Written by BeginGUI and read by GetDefaultSkin; it is 0 until the first pass begins.
int32_t GUIUtility::s_SkinMode = 0;
// Written by BeginGUI so that EndGUI, which receives only a layout type, can select the same
// layout state.
int32_t GUIUtility::s_PassInstanceID = 0;
// Null until get_table first runs. Entries are added or replaced by control ID and not removed, so
// a state object survives from one pass to the next.
Ref<GUIControlStateCache::StateTable> GUIControlStateCache::s_StateCache;

// ---- GUITargetAttribute ----------------------------------------------------

int32_t GUITargetAttribute::GetGUITargetAttrValue(Ref<SystemType> klass, Ref<String> methodName)
{
    // Private methods count as well, so a script may declare its OnGUI without an access modifier.
    // Static methods are not looked for.
    constexpr int32_t kInstancePublicAndNonPublic =
        zembla::kBindingInstance | zembla::kBindingPublic | zembla::kBindingNonPublic;
    // The local string owns the UTF-8 bytes that the lookup reads through c_str, so it has to
    // outlive that call.
    const std::string name = methodName->ToUtf8();
    zembla::Method* method =
        zembla::FindMethodByName(klass->m_Class, name.c_str(), kInstancePublicAndNonPublic);
    // No real combination of a few displays gives -1: display 0 alone is 1, and displays 0 and 2
    // together are 1 | 4 = 5.
    if (method == nullptr)
        return -1;
    Ref<zembla::Array<Ref<zembla::Object>>> attributes = zembla::GetMethodCustomAttributes(method);
    for (int32_t i = 0; i < attributes->Length(); ++i)
    {
        zembla::Object* attribute = attributes->Data()[i].AsObject();
        // Compares the exact class, so an attribute derived from GUITargetAttribute is passed
        // over. The match is also what makes the cast below valid. The first match wins, and masks
        // of several attributes are not combined.
        if (attribute != nullptr && attribute->GetManagedClass() == zembla::ClassOf<GUITargetAttribute>())
            return static_cast<GUITargetAttribute*>(attribute)->displayMask;
    }
    return -1;
}

// ---- GUISettings -----------------------------------------------------------

void GUISettings::Ctor()
{
    m_DoubleClickSelectsWord = true;
    m_TripleClickSelectsLine = true;
    m_CursorColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    // A negative speed means "not set" and makes the getter ask the native side. Zero could not
    // serve for that, because it already means a cursor that does not blink.
    m_CursorFlashSpeed = -1.0f;
    m_SelectionColor = Color(0.5f, 0.5f, 1.0f, 1.0f);
}

float GUISettings::get_cursorFlashSpeed()
{
    // A stored 0 or 0.8 is returned as it is, while the initial -1 leads to the native value.
    return m_CursorFlashSpeed >= 0.0f ? m_CursorFlashSpeed : Internal_GetCursorFlashSpeed();
}

float GUISettings::Internal_GetCursorFlashSpeed()
{
    static constinit BindingSlot<GUIUtility_GetFloat::Function> s_Binding{
        "OrvexEngine.GUISettings::Internal_GetCursorFlashSpeed()"};
    return s_Binding();
}

// ---- GUIControlStateCache --------------------------------------------------

Ref<GUIControlStateCache::StateTable> GUIControlStateCache::get_table()
{
    // The table is made on first use. There is no lock, so this relies on the GUI running on the
    // main thread only.
    if (s_StateCache.IsNull())
        s_StateCache = zembla::New<StateTable>();
    return s_StateCache;
}

// ---- GUIClip ---------------------------------------------------------------

void GUIClip::Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset)
{
    // Both offsets have the same type, so swapping them would compile: scroll comes before render.
    // All three structs are passed as addresses of this call's copies.
    static constinit BindingSlot<GUIClip_Push::Function> s_Binding{
        "OrvexEngine.GUIClip::INTERNAL_CALL_Push(OrvexEngine.Rect&,OrvexEngine.Vector2&,OrvexEngine.Vector2&,System.Boolean)"};
    s_Binding(&screenRect, &scrollOffset, &renderOffset, resetOffset);
}

void GUIClip::Pop()
{
    static constinit BindingSlot<GUIUtility_Action::Function> s_Binding{"OrvexEngine.GUIClip::Pop()"};
    s_Binding();
}

// ---- GUIUtility ------------------------------------------------------------

void GUIUtility::BeginGUI(int32_t skinMode, int32_t instanceID, int32_t layoutType)
{
    s_SkinMode = skinMode;
    s_PassInstanceID = instanceID;
    // A skin one behaviour set must not carry over into the next one's pass.
    GUI::set_skin(nullptr);
    // Layout type 0 means a pass without automatic layout, so the layout state is left alone.
    // Otherwise the instance's state is selected before BeginLayout starts on it.
    if (layoutType != 0)
    {
        GUILayoutUtility::SelectState(instanceID, false);
        GUILayoutUtility::BeginLayout(instanceID);
    }
    // Clears the flag last, so that a change seen during the pass comes from this pass and not
    // from an earlier one.
    GUI::set_changed(false);
}

// ExitGUI has to run whether or not the layout work throws, so it stands on both paths. The call
// for the normal path is outside the try block; if it threw there, the handler would not run it a
// second time.
void GUIUtility::EndGUI(int32_t layoutType)
{
    try
    {
        // Layout is computed only during the layout event; a repaint with layout type 1 or 2 skips
        // this block. Type 1 takes the clamped run and type 2 the unclamped one, while any other
        // non-zero value runs neither.
        if (layoutType != 0 && Event::get_current()->get_type() == kEventLayout)
        {
            if (layoutType == 1)
                GUILayoutUtility::RunLayout();
            else if (layoutType == 2)
                GUILayoutUtility::RunLayoutUnclamped();
        }
        // Done for every layout type, including 0, and after the layout has run.
        GUILayoutUtility::SelectState(s_PassInstanceID, false);
        GUIContent::ClearTemporaries();
    }
    catch (...)
    {
        // Closes the pass natively before the exception travels on. The bare throw keeps the
        // original exception object.
        ExitGUI();
        throw;
    }
    ExitGUI();
}

// Sorts a deliberate exit from a real error. Only ExitGUI runs here: the layout and clean-up steps
// of EndGUI are left out, as the pass was cut short.
bool GUIUtility::EndGUIFromException(Ref<zembla::Exception> exception)
{
    if (exception.IsNull())
        return false;
    zembla::Class* exitClass = zembla::ClassOf<ExitGUIException>();
    Ref<zembla::Exception> inner = exception->get_InnerException();
    // Looks at the exception and one level below it, which covers a wrapper added by a reflection
    // call; an exit wrapped twice counts as an error. Comparing exact classes is enough because
    // ExitGUIException is described as sealed. The null test has to come before the inner class is
    // read.
    if (exception->GetManagedClass() != exitClass &&
        (inner.IsNull() || inner->GetManagedClass() != exitClass))
        return false;
    ExitGUI();
    return true;
}

int32_t GUIUtility::GetControlID(int32_t hint, FocusType focus)
{
    static constinit BindingSlot<GUIUtility_GetControlID::Function> s_Binding{
        "OrvexEngine.GUIUtility::GetControlID(System.Int32,OrvexEngine.FocusType)"};
    return s_Binding(hint, static_cast<int32_t>(focus));
}

int32_t GUIUtility::GetControlID(int32_t hint, FocusType focus, Rect position)
{
    // The parameter is a copy, so anything the native side writes through the reference stays here
    // and does not reach the caller's rectangle.
    return Internal_GetNextControlID2(hint, focus, position);
}

// The reference is handed on as a pointer, so a direct caller's own rectangle is open to native
// writes.
int32_t GUIUtility::Internal_GetNextControlID2(int32_t hint, FocusType focus, Rect& position)
{
    static constinit BindingSlot<GUIUtility_GetControlID2::Function> s_Binding{
        "OrvexEngine.GUIUtility::INTERNAL_CALL_Internal_GetNextControlID2(System.Int32,OrvexEngine.FocusType,OrvexEngine.Rect&)"};
    return s_Binding(hint, static_cast<int32_t>(focus), &position);
}

// DrawWithTextSelection compares its control ID with this value to decide whether the control is
// drawn as active.
int32_t GUIUtility::get_hotControl()
{
    static constinit BindingSlot<GUIUtility_GetInt::Function> s_Binding{
        "OrvexEngine.GUIUtility::Internal_GetHotControl()"};
    return s_Binding();
}

void GUIUtility::set_hotControl(int32_t value)
{
    static constinit BindingSlot<GUIUtility_SetInt::Function> s_Binding{
        "OrvexEngine.GUIUtility::Internal_SetHotControl(System.Int32)"};
    s_Binding(value);
}

int32_t GUIUtility::get_keyboardControl()
{
    static constinit BindingSlot<GUIUtility_GetInt::Function> s_Binding{
        "OrvexEngine.GUIUtility::get_keyboardControl()"};
    return s_Binding();
}

void GUIUtility::set_mouseUsed(bool value)
{
    static constinit BindingSlot<GUIUtility_SetBool::Function> s_Binding{
        "OrvexEngine.GUIUtility::set_mouseUsed(System.Boolean)"};
    s_Binding(value);
}

int32_t GUIUtility::get_guiDepth()
{
    static constinit BindingSlot<GUIUtility_GetInt::Function> s_Binding{
        "OrvexEngine.GUIUtility::Internal_GetGUIDepth()"};
    return s_Binding();
}

void GUIUtility::CheckOnGUI()
{
    // The depth comes from the native side, so a depth of 1, or 2 in a nested pass, gets through,
    // while 0 raises.
    if (get_guiDepth() <= 0)
        zembla::RaiseArgumentException("GUI functions can only be called while an OnGUI pass runs.");
}

float GUIUtility::get_pixelsPerPoint()
{
    static constinit BindingSlot<GUIUtility_GetFloat::Function> s_Binding{
        "OrvexEngine.GUIUtility::Internal_GetPixelsPerPoint()"};
    return s_Binding();
}

Ref<String> GUIUtility::get_systemCopyBuffer()
{
    static constinit BindingSlot<GUIUtility_GetString::Function> s_Binding{
        "OrvexEngine.GUIUtility::get_systemCopyBuffer()"};
    return Ref<String>(s_Binding());
}

void GUIUtility::set_systemCopyBuffer(Ref<String> value)
{
    static constinit BindingSlot<GUIUtility_SetString::Function> s_Binding{
        "OrvexEngine.GUIUtility::set_systemCopyBuffer(System.String)"};
    s_Binding(value.Get());
}

Ref<GUISkin> GUIUtility::GetDefaultSkin()
{
    // Uses the mode of the pass that began last.
    return Internal_GetDefaultSkin(s_SkinMode);
}

Ref<GUISkin> GUIUtility::Internal_GetDefaultSkin(int32_t skinMode)
{
    static constinit BindingSlot<GUIUtility_GetSkin::Function> s_Binding{
        "OrvexEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)"};
    return Ref<GUISkin>(s_Binding(skinMode));
}

// Only reports the end to the native side; it does not throw ExitGUIException, so code after the
// call still runs.
void GUIUtility::ExitGUI()
{
    static constinit BindingSlot<GUIUtility_Action::Function> s_Binding{
        "OrvexEngine.GUIUtility::Internal_ExitGUI()"};
    s_Binding();
}

Ref<zembla::Object> GUIUtility::GetStateObject(Ref<SystemType> klass, int32_t controlID)
{
    zembla::Class* stateClass = klass->m_Class;
    Ref<GUIControlStateCache::StateTable> table = GUIControlStateCache::get_table();
    Ref<zembla::Object> state;
    // An entry is reused only if its class is exactly the one asked for. If control 42 holds a
    // scroll state and a text state is requested, the lookup succeeds but the class differs, so a
    // new object takes the entry and the scroll state is dropped from the table.
    if (table->TryGetValue(controlID, &state) && !state.IsNull() && state->GetManagedClass() == stateClass)
        return state;
    // A class that declares no constructor has the implicit one, which leaves
    // the new object as the heap zeroed it.
    zembla::Method* constructor = zembla::FindConstructor(stateClass, {});
    // A null constructor can mean two things, and this scan tells them apart. A class with no
    // ".ctor" at all may be used as zeroed memory; a class whose constructors all take arguments
    // cannot be built here and raises. The check comes before the allocation, so a refused class
    // creates nothing.
    bool declaresConstructors = false;
    for (const zembla::Method* method : stateClass->methods)
        declaresConstructors |= method->name == ".ctor";
    if (constructor == nullptr && declaresConstructors)
        zembla::RaiseMissingMethodException(
            ("No parameterless constructor defined for " + zembla::ClassFullName(stateClass) + ".").c_str());
    zembla::Object* created = zembla::AllocateObject(stateClass);
    if (created == nullptr)
        zembla::RaiseOutOfMemoryException();
    state = Ref<zembla::Object>::FromObjectUnchecked(created);
    // Runs before the table is touched, so if the constructor throws, the control keeps its
    // earlier entry, if it had one.
    if (constructor != nullptr)
        zembla::InvokeWithBoxedArguments(constructor, created, nullptr, 0);
    // Adds the entry or overwrites the one of another class, so the next request for this ID and
    // class returns the same object.
    table->set_Item(controlID, state);
    return state;
}

// ---- metadata --------------------------------------------------------------

void ZemblaDescribe(zembla::ClassBuilder<GUITargetAttribute>& c)
{
    using G = GUITargetAttribute;
    c.Name("OrvexEngine", "GUITargetAttribute").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    // Private to managed code, although the C++ member is public and GetGUITargetAttrValue reads
    // it directly.
    ZEMBLA_FIELD(c, GUITargetAttribute, displayMask, zembla::kFieldAttrPrivate);
    c.Method<&G::GetGUITargetAttrValue>("GetGUITargetAttrValue",
                                        zembla::kMethodAttrPrivate | zembla::kMethodAttrStatic);
}
ZEMBLA_REGISTER(GUITargetAttribute);

void ZemblaDescribe(zembla::ClassBuilder<ExitGUIException>& c)
{
    // EndGUIFromException compares exact classes and so relies on the sealed flag.
    c.Name("OrvexEngine", "ExitGUIException")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
}
ZEMBLA_REGISTER(ExitGUIException);

void ZemblaDescribe(zembla::ClassBuilder<GUISettings>& c)
{
    using S = GUISettings;
    c.Name("OrvexEngine", "GUISettings")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable | zembla::kTypeAttrSealed);
    // The settings are private in managed code, so each carries SerializeField to be stored with
    // the skin all the same.
    ZEMBLA_FIELD(c, GUISettings, m_DoubleClickSelectsWord, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>();
    ZEMBLA_FIELD(c, GUISettings, m_TripleClickSelectsLine, zembla::kFieldAttrPrivate)
        .Attribute<SerializeField>();
    ZEMBLA_FIELD(c, GUISettings, m_CursorColor, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, GUISettings, m_CursorFlashSpeed, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    ZEMBLA_FIELD(c, GUISettings, m_SelectionColor, zembla::kFieldAttrPrivate).Attribute<SerializeField>();
    // The special-name flag marks these methods as property accessors, so managed code sees
    // properties instead of plain methods.
    constexpr auto kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&S::get_cursorColor>("get_cursorColor", kAccessor);
    c.Method<&S::get_selectionColor>("get_selectionColor", kAccessor);
    c.Method<&S::get_cursorFlashSpeed>("get_cursorFlashSpeed", kAccessor);
}
ZEMBLA_REGISTER(GUISettings);

void ZemblaDescribe(zembla::ClassBuilder<GUIControlStateCache>& c)
{
    using G = GUIControlStateCache;
    // Sealed together with abstract is how .NET metadata expresses a static class: it can be
    // neither instantiated nor derived from.
    c.Name("OrvexEngine", "GUIControlStateCache")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrSealed | zembla::kTypeAttrAbstract);
    c.StaticField("s_StateCache", &G::s_StateCache, zembla::kFieldAttrPrivate);
}
ZEMBLA_REGISTER(GUIControlStateCache);

void ZemblaDescribe(zembla::ClassBuilder<GUIClip>& c)
{
    c.Name("OrvexEngine", "GUIClip").Image("OrvexEngine").Flags(zembla::kTypeAttrSealed);
    c.Method<&GUIClip::Pop>("Pop", zembla::kMethodAttrPublic | zembla::kMethodAttrStatic);
}
ZEMBLA_REGISTER(GUIClip);

void ZemblaDescribe(zembla::ClassBuilder<GUIUtility>& c)
{
    using G = GUIUtility;
    c.Name("OrvexEngine", "GUIUtility").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    // Registered by address, so the managed field and the C++ static are one variable.
    c.StaticField("s_SkinMode", &G::s_SkinMode, zembla::kFieldAttrPrivate);
    c.StaticField("s_PassInstanceID", &G::s_PassInstanceID, zembla::kFieldAttrPrivate);
    constexpr auto kStatic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
    c.Method<&G::BeginGUI>("BeginGUI", kStatic);
    c.Method<&G::EndGUI>("EndGUI", kStatic);
    c.Method<&G::EndGUIFromException>("EndGUIFromException", kStatic);
    c.Method<&G::CheckOnGUI>("CheckOnGUI", kStatic);
    c.Method<&G::ExitGUI>("ExitGUI", kStatic);
    c.Method<&G::GetStateObject>("GetStateObject", kStatic);
    // These are static property accessors, hence the extra special-name flag that the plain
    // methods above do without.
    c.Method<&G::get_hotControl>("get_hotControl", kStatic | zembla::kMethodAttrSpecialName);
    c.Method<&G::set_hotControl>("set_hotControl", kStatic | zembla::kMethodAttrSpecialName);
    c.Method<&G::get_keyboardControl>("get_keyboardControl", kStatic | zembla::kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(GUIUtility);
} // namespace OrvexEngine
