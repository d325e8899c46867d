// Native side of the scripts' GUI class: the content colour and changed flag
// of the current GUI state, and the platform's answers on page scrolling and
// repaint requests.

#include "Runtime/Files/BuiltinResources/BuiltinResourceManager.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/Zembla.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows/GUIWindows.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "managed/OrvexEngine/GUI.h"
#include "Runtime/IMGUI/Bindings/GUIContentConversion.h"
#include "managed/OrvexEngine/GUILayoutUtility.h"
#include "managed/OrvexEngine/GUISkin.h"
#include "managed/OrvexEngine/GUIStyle.h"
#include "managed/OrvexEngine/GUIUtility.h"

namespace OrvexEngine
{
namespace
{
using zembla::Ref;

// The bindings below reach the GUI state through here, so a script that calls them outside a
// running GUI gets a managed exception and not an uninitialised state.
GUIState& CurrentState()
{
    if (!AreGUIStatesInitialized())
        RaiseNullReferenceExceptionFormat("The immediate-mode GUI is not running.");
    return GetCurrentGUIState();
}

void GUI_CUSTOM_INTERNAL_set_contentColor(Color* value)
{
    CurrentState().m_ContentColor = ColorRGBAf(value->r, value->g, value->b, value->a);
}

void GUI_Set_Custom_PropChanged(bool value)
{
    CurrentState().m_Changed = value;
}

// A pressed scrollbar trough pages on this platform.
bool GUI_Get_Custom_PropUsePageScrollbars()
{
    return true;
}

// Every frame repaints on this platform; nothing is asked for.
void GUI_CUSTOM_InternalRepaintEditorWindow() {}
void GUILayoutUtility_CUSTOM_INTERNAL_CALL_Internal_GetWindowRect(int32_t windowID, Rect* result)
{
    // The script's Rect and the native Rectf are separate types, so the fields are carried over
    // one by one, here and in the calls below.
    const Rectf rect = GUIWindows::GetWindowRect(CurrentState(), windowID);
    *result = Rect(rect.x, rect.y, rect.width, rect.height);
}

void GUILayoutUtility_CUSTOM_INTERNAL_CALL_Internal_MoveWindow(int32_t windowID, Rect* rect)
{
    GUIWindows::MoveWindow(CurrentState(), windowID, Rectf(rect->x, rect->y, rect->width, rect->height));
}

// Scripts pass the native style as a bare pointer. Null raises an exception in the script;
// otherwise the reference is borrowed and lasts only as long as the style behind the pointer.
const ::GUIStyle& StyleOf(void* record)
{
    if (record == nullptr)
        RaiseNullReferenceExceptionFormat("GetRef");
    return *static_cast<const ::GUIStyle*>(record);
}

void GUI_CUSTOM_INTERNAL_CALL_DoLabel(Rect* position, GUIContent* content, void* style)
{
    // The script's content is converted into the native record that DrawContent() hands out, and
    // the control then draws from that record.
    GUIContentData& data = DrawContent();
    ConvertGUIContent(content, data);
    ::GUI::DoLabel(CurrentState(), Rectf(position->x, position->y, position->width, position->height), data,
                   StyleOf(style));
}

bool GUI_CUSTOM_INTERNAL_CALL_DoButton(Rect* position, GUIContent* content, void* style)
{
    GUIContentData& data = DrawContent();
    ConvertGUIContent(content, data);
    // The result goes straight back to the script as the button's return value.
    return ::GUI::DoButton(CurrentState(), Rectf(position->x, position->y, position->width, position->height),
                           data, StyleOf(style));
}

constexpr const char* kDefaultSkinName = "GameSkin/GameSkin.guiskin";

// The built-in skin, looked up once and kept by instance ID; every skin mode
// gets the same one. Null when the built-in resources lack it (also before
// their table is filled), with one error for the loss: every GUI pass asks
// for it. A player's resources do not change, so that is one error in the
// process; a skin found again is reported again when it goes.
GUISkin* GUIUtility_CUSTOM_Internal_GetDefaultSkin(int32_t)
{
    // Zero means no skin is known. Keeping the ID and not the pointer means a skin that has been
    // destroyed is simply not found on the next call.
    static int32_t s_SkinID = 0;
    static bool s_ReportedMissing = false;
    ScriptingObjectPtr skin = s_SkinID != 0 ? ScriptingObjectForInstanceID(s_SkinID, nullptr, 0) : nullptr;
    if (skin == nullptr)
    {
        // Not looked up yet, or the kept one is gone with an emptied table.
        ::Object* resource = GetBuiltinResourceManager().FindResource(114, kDefaultSkinName);
        // A failed lookup puts the ID back to 0, so later calls search again and pick the skin up
        // once the resources are there.
        s_SkinID = resource != nullptr ? resource->GetInstanceID() : 0;
        skin = s_SkinID != 0 ? ScriptingObjectForInstanceID(s_SkinID, nullptr, 0) : nullptr;
    }
    // Finding the skin arms the error again. Missing for three calls logs once; found and then
    // lost logs a second time.
    if (skin != nullptr)
        s_ReportedMissing = false;
    else if (!s_ReportedMissing)
    {
        s_ReportedMissing = true;
        ErrorString(
            FormatString("The default GUI skin %s is missing from the built-in resources.", kDefaultSkinName)
                .c_str());
    }
    return reinterpret_cast<GUISkin*>(skin);
}

// ---- windows ---------------------------------------------------------------

// A window keeps its function, skin and style as strong handles (the handle
// value stored in the pointer field) from its declaration to the end of the event.
void* HoldHandle(zembla::Object* object)
{
    // A window may lack a function, skin or style; null stands for that and takes no handle.
    if (object == nullptr)
        return nullptr;
    // The 32-bit handle is widened to pointer size and stored as a number, so the result must
    // never be dereferenced. HandleTarget turns it back into an object, and ReleaseWindowHandles
    // has to free it.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(zembla_gchandle_new(object, false)));
}

// Undoes HoldHandle. The cast is not checked, so T must be the type that was stored in that field.
template <class T> T* HandleTarget(void* handle)
{
    if (handle == nullptr)
        return nullptr;
    return static_cast<T*>(
        zembla_gchandle_get_target(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle))));
}

// Frees the handles but leaves the fields as they are, so it must run once per window, and
// HandleTarget must not be used on them afterwards.
void ReleaseWindowHandles(GUIWindow& window)
{
    for (void* handle : {window.m_Function, window.m_Skin, window.m_Style})
        if (handle != nullptr)
            zembla_gchandle_free(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle)));
}

// Runs the script's window function and returns true only if it finished. A managed exception is
// caught here and turned into false, so it does not unwind through the native window code.
bool CallWindowDelegate(GUIState&, GUIWindow& window)
{
    try
    {
        GUI::CallWindowDelegate(Ref<GUIWindowFunction>(HandleTarget<GUIWindowFunction>(window.m_Function)),
                                window.m_ID, Ref<GUISkin>(HandleTarget<GUISkin>(window.m_Skin)),
                                window.m_ForceRect ? 1 : 0, window.m_Position.width, window.m_Position.height,
                                Ref<GUIStyle>(HandleTarget<GUIStyle>(window.m_Style)));
        return true;
    }
    catch (const zembla::ManagedThrow& thrown)
    {
        zembla::Exception* exception = thrown.GetException();
        bool claimed = false;
        try
        {
            // The script side may claim the exception as its own way of ending the GUI pass, and
            // then nothing is logged. The result is false all the same, since the window function
            // did not finish.
            claimed = GUIUtility::EndGUIFromException(Ref<zembla::Exception>(exception));
        }
        catch (const zembla::ManagedThrow&)
        {
            // If that check throws too, the first exception counts as unclaimed and is the one
            // reported.
            claimed = false;
        }
        if (!claimed)
        {
            Ref<zembla::String> message = exception->get_Message();
            // An exception without a message logs just the fixed text; one with the message "boom"
            // ends in ": boom".
            const std::string text = "Exception in a GUI window function" +
                                     (message.IsNull() ? std::string() : ": " + message->ToUtf8());
            ReportLogMessage(text.c_str(), 0, "", 0, kLogModeScriptException, 0);
        }
        return false;
    }
}

// The frame: the window's style with its title on repaint.
void DrawWindowFrame(GUIState& state, GUIWindow& window, bool hover, bool on)
{
    GUIStyle* style = HandleTarget<GUIStyle>(window.m_Style);
    // A window without a style, or whose style has no native part, gets no frame.
    if (style == nullptr || style->nativeStyle == nullptr)
        return;
    // Text, tooltip and image are all set, so none of the three is left over from a control drawn
    // earlier.
    GUIContentData& data = DrawContent();
    data.m_Text = window.m_Title;
    data.m_Tooltip = window.m_Tooltip;
    data.m_Image = window.m_Image;
    static_cast<const ::GUIStyle*>(style->nativeStyle)
        ->Draw(state, window.m_Position, data, hover, false, on, false);
}

void GUI_CUSTOM_INTERNAL_CALL_DoWindow(int32_t id, Rect* clientRect, GUIWindowFunction* function,
                                       GUIContent* title, GUIStyle* style, GUISkin* skin, bool forceRect,
                                       Rect* result)
{
    // Fetched first, so that a call outside a running GUI raises before the title is converted or
    // a handle is taken.
    GUIState& state = CurrentState();
    GUIContentData& data = DrawContent();
    ConvertGUIContent(title, data);
    // Handles are taken only for a declaration that is kept.
    if (state.m_WindowState != nullptr && state.m_WindowState->m_CurrentWindow != nullptr)
    {
        // A window function is running, so this is a window declared inside another. The call
        // passes an empty rectangle and null in place of the handles, which leaves nothing to
        // release, and the script still gets a result.
        const Rectf none = GUIWindows::DoWindow(state, id, Rectf(), nullptr, data.m_Text, data.m_Tooltip,
                                                data.m_Image, nullptr, nullptr, forceRect);
        *result = Rect(none.x, none.y, none.width, none.height);
        return;
    }
    // Three handles are created in this call and passed on with the window. They come back through
    // the ReleaseHandles callback, so nothing here frees them.
    const Rectf rect = GUIWindows::DoWindow(
        state, id, Rectf(clientRect->x, clientRect->y, clientRect->width, clientRect->height),
        HoldHandle(function), data.m_Text, data.m_Tooltip, data.m_Image, HoldHandle(style), HoldHandle(skin),
        forceRect);
    *result = Rect(rect.x, rect.y, rect.width, rect.height);
}
} // namespace

void RegisterGUIBindings()
{
    // The window code knows nothing of managed objects. It calls scripts, draws frames and gives
    // handles back through these three callbacks, so they must be set before a window is declared.
    GUIWindowCallbacks& callbacks = GetGUIWindowCallbacks();
    callbacks.CallWindowDelegate = &CallWindowDelegate;
    callbacks.DrawWindowFrame = &DrawWindowFrame;
    callbacks.ReleaseHandles = &ReleaseWindowHandles;
    // The string spells out the managed method with its parameter types, where & marks a
    // by-reference argument, and must match the script class exactly. The template argument is the
    // function type, so a native function with other parameters does not compile.
    RegisterNativeBinding<GUI_SetColor>("OrvexEngine.GUI::INTERNAL_set_contentColor(OrvexEngine.Color&)",
                                        &GUI_CUSTOM_INTERNAL_set_contentColor);
    RegisterNativeBinding<GUI_SetBool>("OrvexEngine.GUI::set_changed(System.Boolean)",
                                       &GUI_Set_Custom_PropChanged);
    RegisterNativeBinding<GUI_GetBool>("OrvexEngine.GUI::get_usePageScrollbars()",
                                       &GUI_Get_Custom_PropUsePageScrollbars);
    RegisterNativeBinding<GUI_Action>("OrvexEngine.GUI::InternalRepaintEditorWindow()",
                                      &GUI_CUSTOM_InternalRepaintEditorWindow);
    RegisterNativeBinding<GUI_DoLabel>(
        "OrvexEngine.GUI::INTERNAL_CALL_DoLabel(OrvexEngine.Rect&,OrvexEngine.GUIContent,"
        "System.IntPtr)",
        &GUI_CUSTOM_INTERNAL_CALL_DoLabel);
    RegisterNativeBinding<GUI_DoButton>(
        "OrvexEngine.GUI::INTERNAL_CALL_DoButton(OrvexEngine.Rect&,OrvexEngine.GUIContent,"
        "System.IntPtr)",
        &GUI_CUSTOM_INTERNAL_CALL_DoButton);
    RegisterNativeBinding<GUIUtility_GetSkin>("OrvexEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)",
                                              &GUIUtility_CUSTOM_Internal_GetDefaultSkin);
    // The slash in GUI/WindowFunction marks a type nested in the GUI class. The last by-reference
    // Rect is the output that the native function fills through its result pointer.
    RegisterNativeBinding<GUI_DoWindow>(
        "OrvexEngine.GUI::INTERNAL_CALL_DoWindow(System.Int32,OrvexEngine.Rect&,OrvexEngine.GUI/WindowFunction,"
        "OrvexEngine.GUIContent,OrvexEngine.GUIStyle,OrvexEngine.GUISkin,System.Boolean,OrvexEngine.Rect&)",
        &GUI_CUSTOM_INTERNAL_CALL_DoWindow);
    RegisterNativeBinding<GUILayoutUtility_GetWindowRect>(
        "OrvexEngine.GUILayoutUtility::INTERNAL_CALL_Internal_GetWindowRect(System.Int32,OrvexEngine.Rect&)",
        &GUILayoutUtility_CUSTOM_INTERNAL_CALL_Internal_GetWindowRect);
    RegisterNativeBinding<GUILayoutUtility_MoveWindow>(
        "OrvexEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow(System.Int32,OrvexEngine.Rect&)",
        &GUILayoutUtility_CUSTOM_INTERNAL_CALL_Internal_MoveWindow);
}

ORVEX_NATIVE_BINDING_UNIT(GUIBindings);
} // namespace OrvexEngine
