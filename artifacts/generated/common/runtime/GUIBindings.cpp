// Native side of the scripts' GUI class: the content colour and changed flag
// of the current GUI state, and the platform's answers on page scrolling and
// repaint requests.

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows/GUIWindows.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "managed/OrvexEngine/GUI.h"
#include "managed/OrvexEngine/GUILayoutUtility.h"

namespace OrvexEngine
{
namespace
{
// Script access to the current GUI state passes through CurrentState, which raises a managed
// exception when the GUI states are not initialised, before the state is fetched. The colour,
// changed flag and window calls all depend on it, while the scrollbar and repaint calls touch no
// state and can be answered at any time.
GUIState& CurrentState()
{
    if (!AreGUIStatesInitialized())
        RaiseNullReferenceExceptionFormat("The immediate-mode GUI is not running.");
    return GetCurrentGUIState();
}

void GUI_CUSTOM_INTERNAL_set_contentColor(Color* value)
{
    // The colour is copied component by component, so the state keeps no reference to the caller's
    // value.
    CurrentState().m_ContentColor = ColorRGBAf(value->r, value->g, value->b, value->a);
}

void GUI_Set_Custom_PropChanged(bool value) { CurrentState().m_Changed = value; }

// A pressed scrollbar trough pages on this platform.
bool GUI_Get_Custom_PropUsePageScrollbars() { return true; }

// Every frame repaints on this platform; nothing is asked for.
void GUI_CUSTOM_InternalRepaintEditorWindow() {}
void GUILayoutUtility_CUSTOM_INTERNAL_CALL_Internal_GetWindowRect(int32_t windowID, Rect* result)
{
    // The rectangle is fetched completely before the result address is written; when CurrentState
    // raises, the caller's rectangle is left as it was.
    const Rectf rect = GUIWindows::GetWindowRect(CurrentState(), windowID);
    *result = Rect(rect.x, rect.y, rect.width, rect.height);
}

void GUILayoutUtility_CUSTOM_INTERNAL_CALL_Internal_MoveWindow(int32_t windowID, Rect* rect)
{
    // The rectangle is input only: nothing is written back through its address.
    GUIWindows::MoveWindow(CurrentState(), windowID, Rectf(rect->x, rect->y, rect->width, rect->height));
}
} // namespace

void RegisterGUIBindings()
{
    // These names carry the managed parameter list, unlike those of the canvas bindings. A
    // by-reference parameter such as OrvexEngine.Color& matches a pointer in the native function,
    // here Color*.
    RegisterNativeBinding<GUI_SetColor>("OrvexEngine.GUI::INTERNAL_set_contentColor(OrvexEngine.Color&)",
                                        &GUI_CUSTOM_INTERNAL_set_contentColor);
    RegisterNativeBinding<GUI_SetBool>("OrvexEngine.GUI::set_changed(System.Boolean)", &GUI_Set_Custom_PropChanged);
    RegisterNativeBinding<GUI_GetBool>("OrvexEngine.GUI::get_usePageScrollbars()", &GUI_Get_Custom_PropUsePageScrollbars);
    RegisterNativeBinding<GUI_Action>("OrvexEngine.GUI::InternalRepaintEditorWindow()",
                                      &GUI_CUSTOM_InternalRepaintEditorWindow);
    RegisterNativeBinding<GUILayoutUtility_GetWindowRect>(
        "OrvexEngine.GUILayoutUtility::INTERNAL_CALL_Internal_GetWindowRect(System.Int32,OrvexEngine.Rect&)",
        &GUILayoutUtility_CUSTOM_INTERNAL_CALL_Internal_GetWindowRect);
    RegisterNativeBinding<GUILayoutUtility_MoveWindow>(
        "OrvexEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow(System.Int32,OrvexEngine.Rect&)",
        &GUILayoutUtility_CUSTOM_INTERNAL_CALL_Internal_MoveWindow);
}

ORVEX_NATIVE_BINDING_UNIT(GUIBindings);
} // namespace OrvexEngine
