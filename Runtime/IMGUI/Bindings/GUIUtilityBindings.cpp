// Native side of the scripts' Event, GUIUtility, GUIClip and GUISettings: the
// event record an Event owns and the GUI state of the record's display (or of
// the current display) that every GUI pass consults.

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Mono/Scripting/ScriptingManager.h"
#include "Runtime/Objects/GUI/GUIEventManager.h"
#include "Runtime/IMGUI/Bindings/IMGUIScriptingClasses.h"
#include "Runtime/Bindings/ModuleClassCache.h"
#include "managed/OrvexEngine/Event.h"
#include "managed/OrvexEngine/GUIUtility.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace
{
void LookUpIMGUIScriptingClasses(IMGUIModuleClassCache& classes)
{
    constexpr const char* kAssembly = "OrvexEngine.dll";
    constexpr const char* kNamespace = "OrvexEngine";
    classes.makeMasterEventCurrent =
        RequireScriptingMethod(kAssembly, kNamespace, "Event", "Internal_MakeMasterEventCurrent");
    classes.callWindowDelegate = RequireScriptingMethod(kAssembly, kNamespace, "GUI", "CallWindowDelegate");
    classes.guiSkin = RequireScriptingClass(kAssembly, kNamespace, "GUISkin");
    classes.guiStyle = RequireScriptingClass(kAssembly, kNamespace, "GUIStyle");
    classes.getGUITargetAttrValue =
        RequireScriptingMethod(kAssembly, kNamespace, "GUITargetAttribute", "GetGUITargetAttrValue");
    classes.endGUIFromException =
        RequireScriptingMethod(kAssembly, kNamespace, "GUIUtility", "EndGUIFromException");
    classes.beginGUI = RequireScriptingMethod(kAssembly, kNamespace, "GUIUtility", "BeginGUI");
    classes.endGUI = RequireScriptingMethod(kAssembly, kNamespace, "GUIUtility", "EndGUI");
    classes.sliderState = RequireScriptingClass(kAssembly, kNamespace, "SliderState");
}
} // namespace

const IMGUIModuleClassCache& GetIMGUIScriptingClasses()
{
    return ModuleClassCache<IMGUIModuleClassCache, &LookUpIMGUIScriptingClasses>::Get();
}

namespace OrvexEngine
{
namespace
{
// The blink period of a text cursor on this platform, in seconds.
constexpr float kPlatformCursorFlashSpeed = 2.0f;

// The process-wide copy buffer of this platform.
EngineString& CopyBuffer()
{
    static EngineString s_Buffer;
    return s_Buffer;
}

GUIEvent& Record(Event* self)
{
    if (self == nullptr || self->m_NativeEvent == nullptr)
        RaiseNullReferenceExceptionFormat("GetRef");
    return *static_cast<GUIEvent*>(self->m_NativeEvent);
}

// The GUI state of a record's display; null when the GUI is not running or
// the display lies outside 0..7.
GUIState* StateOf(const GUIEvent& record)
{
    if (!AreGUIStatesInitialized() || record.m_DisplayIndex < 0 || record.m_DisplayIndex >= kGUIDisplayCount)
        return nullptr;
    return &GetGUIState(record.m_DisplayIndex);
}

GUIState& CurrentState()
{
    if (!AreGUIStatesInitialized())
        RaiseNullReferenceExceptionFormat("The immediate-mode GUI is not running.");
    return GetCurrentGUIState();
}

Rectf ToRectf(const Rect& rect)
{
    return Rectf(rect.x, rect.y, rect.width, rect.height);
}

// ---- Event -----------------------------------------------------------------

void Event_CUSTOM_Init(Event* self, int32_t displayIndex)
{
    if (self != nullptr && self->m_NativeEvent == nullptr)
        self->m_NativeEvent = ORVEX_NEW(GUIEvent, kMemDefault)(displayIndex);
}

void Event_CUSTOM_Cleanup(Event* self)
{
    if (self == nullptr || self->m_NativeEvent == nullptr)
        return;
    auto* record = static_cast<GUIEvent*>(self->m_NativeEvent);
    self->m_NativeEvent = nullptr;
    ORVEX_DELETE(record, kMemDefault);
}

int32_t Event_Get_Custom_PropType(Event* self)
{
    const GUIEvent& record = Record(self);
    const GUIState* state = StateOf(record);
    return state != nullptr ? state->GetEffectiveEventType(record) : record.m_Type;
}

int32_t Event_Get_Custom_PropRawType(Event* self)
{
    return Record(self).m_Type;
}
int32_t Event_Get_Custom_PropModifiers(Event* self)
{
    return Record(self).m_Modifiers;
}
int32_t Event_Get_Custom_PropCharacter(Event* self)
{
    return Record(self).m_Character;
}
int32_t Event_Get_Custom_PropKeyCode(Event* self)
{
    return Record(self).m_KeyCode;
}

zembla::String* Event_Get_Custom_PropCommandName(Event* self)
{
    const GUIEvent& record = Record(self);
    return reinterpret_cast<zembla::String*>(
        ScriptingStringNew(record.m_CommandName != nullptr ? record.m_CommandName : ""));
}

void Event_Set_Custom_PropDisplayIndex(Event* self, int32_t value)
{
    Record(self).m_DisplayIndex = value;
}

void Event_CUSTOM_Internal_GetMousePosition(Event* self, Vector2* value)
{
    const GUIEvent& record = Record(self);
    *value = Vector2(record.m_MousePosition.x, record.m_MousePosition.y);
}

void Event_CUSTOM_Internal_GetMouseDelta(Event* self, Vector2* value)
{
    const GUIEvent& record = Record(self);
    *value = Vector2(record.m_Delta.x, record.m_Delta.y);
}

int32_t Event_CUSTOM_GetTypeForControl(Event* self, int32_t controlID)
{
    const GUIEvent& record = Record(self);
    const GUIState* state = StateOf(record);
    return state != nullptr ? state->GetTypeForControl(record, controlID) : record.m_Type;
}

void Event_CUSTOM_Use(Event* self)
{
    Record(self).m_Type = kEventUsed;
}

// The record a display takes is the master event's, which the managed side
// keeps for the life of the process: the leak checker is told so (only the
// collector's heap, which it does not scan, still points at it).
void Event_CUSTOM_Internal_SetNativeEvent(void* pointer)
{
    auto* record = static_cast<GUIEvent*>(pointer);
    if (record == nullptr)
        RaiseNullReferenceExceptionFormat("GetRef");
#if defined(__SANITIZE_ADDRESS__)
    __lsan_ignore_object(record);
#endif
    if (GUIState* state = StateOf(*record))
        state->SetNativeEvent(record);
}

bool Event_CUSTOM_PopEvent(Event* outEvent)
{
    return GetGUIEventManager().PopEvent(Record(outEvent));
}

// ---- GUIUtility, GUIClip, GUISettings ---------------------------------------

int32_t GUIUtility_CUSTOM_GetControlID(int32_t hint, int32_t focus)
{
    return CurrentState().GetControlID(hint, static_cast<::FocusType>(focus));
}

int32_t GUIUtility_CUSTOM_INTERNAL_CALL_Internal_GetNextControlID2(int32_t hint, int32_t focus,
                                                                   Rect* position)
{
    return CurrentState().GetControlID(hint, static_cast<::FocusType>(focus), ToRectf(*position));
}

int32_t GUIUtility_CUSTOM_Internal_GetHotControl()
{
    return CurrentState().GetHotControl();
}
void GUIUtility_CUSTOM_Internal_SetHotControl(int32_t value)
{
    CurrentState().SetHotControl(value);
}
int32_t GUIUtility_Get_Custom_PropKeyboardControl()
{
    return CurrentState().m_KeyboardControl;
}
void GUIUtility_Set_Custom_PropMouseUsed(bool value)
{
    CurrentState().m_MouseUsed = value;
}

// No pass runs while the GUI is not running.
int32_t GUIUtility_CUSTOM_Internal_GetGUIDepth()
{
    return AreGUIStatesInitialized() ? GetCurrentGUIState().m_OnGUIDepth : 0;
}

float GUIUtility_CUSTOM_Internal_GetPixelsPerPoint()
{
    return CurrentState().m_PixelsPerPoint;
}

zembla::String* GUIUtility_Get_Custom_PropSystemCopyBuffer()
{
    return reinterpret_cast<zembla::String*>(ScriptingStringNew(CopyBuffer().c_str()));
}

void GUIUtility_Set_Custom_PropSystemCopyBuffer(zembla::String* value)
{
    CopyBuffer() = ScriptingStringToCpp(reinterpret_cast<ScriptingStringPtr>(value));
}

// Nothing is left to finish on this platform when a pass ends.
void GUIUtility_CUSTOM_Internal_ExitGUI() {}

void GUIClip_CUSTOM_INTERNAL_CALL_Push(Rect* screenRect, Vector2* scrollOffset, Vector2* renderOffset,
                                       bool resetOffset)
{
    GUIState& state = CurrentState();
    state.m_ClipState.Push(state.GetEvent(), ToRectf(*screenRect), Vector2f(scrollOffset->x, scrollOffset->y),
                           Vector2f(renderOffset->x, renderOffset->y), resetOffset);
}

void GUIClip_CUSTOM_Pop()
{
    GUIState& state = CurrentState();
    state.m_ClipState.Pop(state.GetEvent());
}

float GUISettings_CUSTOM_Internal_GetCursorFlashSpeed()
{
    return kPlatformCursorFlashSpeed;
}
} // namespace

void RegisterGUIUtilityBindings()
{
    // The module reads the bridge's cache from now on.
    SetIMGUIClassCacheProvider(&GetIMGUIScriptingClasses);
    RegisterNativeBinding<Event_Init>("OrvexEngine.Event::Init(System.Int32)", &Event_CUSTOM_Init);
    RegisterNativeBinding<Event_Cleanup>("OrvexEngine.Event::Cleanup()", &Event_CUSTOM_Cleanup);
    RegisterNativeBinding<Event_GetInt>("OrvexEngine.Event::get_type()", &Event_Get_Custom_PropType);
    RegisterNativeBinding<Event_GetInt>("OrvexEngine.Event::get_rawType()", &Event_Get_Custom_PropRawType);
    RegisterNativeBinding<Event_GetInt>("OrvexEngine.Event::get_modifiers()",
                                        &Event_Get_Custom_PropModifiers);
    RegisterNativeBinding<Event_GetInt>("OrvexEngine.Event::get_character()",
                                        &Event_Get_Custom_PropCharacter);
    RegisterNativeBinding<Event_GetInt>("OrvexEngine.Event::get_keyCode()", &Event_Get_Custom_PropKeyCode);
    RegisterNativeBinding<Event_GetString>("OrvexEngine.Event::get_commandName()",
                                           &Event_Get_Custom_PropCommandName);
    RegisterNativeBinding<Event_SetInt>("OrvexEngine.Event::set_displayIndex(System.Int32)",
                                        &Event_Set_Custom_PropDisplayIndex);
    RegisterNativeBinding<Event_GetVector2>(
        "OrvexEngine.Event::Internal_GetMousePosition(OrvexEngine.Vector2&)",
        &Event_CUSTOM_Internal_GetMousePosition);
    RegisterNativeBinding<Event_GetVector2>("OrvexEngine.Event::Internal_GetMouseDelta(OrvexEngine.Vector2&)",
                                            &Event_CUSTOM_Internal_GetMouseDelta);
    RegisterNativeBinding<Event_GetTypeForControl>("OrvexEngine.Event::GetTypeForControl(System.Int32)",
                                                   &Event_CUSTOM_GetTypeForControl);
    RegisterNativeBinding<Event_Use>("OrvexEngine.Event::Use()", &Event_CUSTOM_Use);
    RegisterNativeBinding<Event_SetNativeEvent>("OrvexEngine.Event::Internal_SetNativeEvent(System.IntPtr)",
                                                &Event_CUSTOM_Internal_SetNativeEvent);
    RegisterNativeBinding<Event_PopEvent>("OrvexEngine.Event::PopEvent(OrvexEngine.Event)",
                                          &Event_CUSTOM_PopEvent);

    RegisterNativeBinding<GUIUtility_GetControlID>(
        "OrvexEngine.GUIUtility::GetControlID(System.Int32,OrvexEngine.FocusType)",
        &GUIUtility_CUSTOM_GetControlID);
    RegisterNativeBinding<GUIUtility_GetControlID2>(
        "OrvexEngine.GUIUtility::INTERNAL_CALL_Internal_GetNextControlID2(System.Int32,OrvexEngine.FocusType,OrvexEngine.Rect&)",
        &GUIUtility_CUSTOM_INTERNAL_CALL_Internal_GetNextControlID2);
    RegisterNativeBinding<GUIUtility_GetInt>("OrvexEngine.GUIUtility::Internal_GetHotControl()",
                                             &GUIUtility_CUSTOM_Internal_GetHotControl);
    RegisterNativeBinding<GUIUtility_SetInt>("OrvexEngine.GUIUtility::Internal_SetHotControl(System.Int32)",
                                             &GUIUtility_CUSTOM_Internal_SetHotControl);
    RegisterNativeBinding<GUIUtility_GetInt>("OrvexEngine.GUIUtility::get_keyboardControl()",
                                             &GUIUtility_Get_Custom_PropKeyboardControl);
    RegisterNativeBinding<GUIUtility_SetBool>("OrvexEngine.GUIUtility::set_mouseUsed(System.Boolean)",
                                              &GUIUtility_Set_Custom_PropMouseUsed);
    RegisterNativeBinding<GUIUtility_GetInt>("OrvexEngine.GUIUtility::Internal_GetGUIDepth()",
                                             &GUIUtility_CUSTOM_Internal_GetGUIDepth);
    RegisterNativeBinding<GUIUtility_GetFloat>("OrvexEngine.GUIUtility::Internal_GetPixelsPerPoint()",
                                               &GUIUtility_CUSTOM_Internal_GetPixelsPerPoint);
    RegisterNativeBinding<GUIUtility_GetString>("OrvexEngine.GUIUtility::get_systemCopyBuffer()",
                                                &GUIUtility_Get_Custom_PropSystemCopyBuffer);
    RegisterNativeBinding<GUIUtility_SetString>("OrvexEngine.GUIUtility::set_systemCopyBuffer(System.String)",
                                                &GUIUtility_Set_Custom_PropSystemCopyBuffer);
    RegisterNativeBinding<GUIUtility_Action>("OrvexEngine.GUIUtility::Internal_ExitGUI()",
                                             &GUIUtility_CUSTOM_Internal_ExitGUI);
    RegisterNativeBinding<GUIClip_Push>(
        "OrvexEngine.GUIClip::INTERNAL_CALL_Push(OrvexEngine.Rect&,OrvexEngine.Vector2&,OrvexEngine.Vector2&,System.Boolean)",
        &GUIClip_CUSTOM_INTERNAL_CALL_Push);
    RegisterNativeBinding<GUIUtility_Action>("OrvexEngine.GUIClip::Pop()", &GUIClip_CUSTOM_Pop);
    RegisterNativeBinding<GUIUtility_GetFloat>("OrvexEngine.GUISettings::Internal_GetCursorFlashSpeed()",
                                               &GUISettings_CUSTOM_Internal_GetCursorFlashSpeed);
}

ORVEX_NATIVE_BINDING_UNIT(GUIUtilityBindings);
} // namespace OrvexEngine
