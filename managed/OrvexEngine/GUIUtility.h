#pragma once

// The per-pass core of the immediate-mode GUI for scripts: GUIUtility opens
// and closes a GUI pass and hands out control IDs, hot and keyboard control
// and per-control state objects; GUIClip pushes and pops clip rectangles;
// GUISettings holds a skin's cursor and selection settings; GUITargetAttribute
// gives the displays an OnGUI method draws on; ExitGUIException abandons the
// rest of a pass. Main thread only; passes may nest (a window inside the pass
// that drew it).

#include "Platform/Zembla/corlib/CoreClasses.h"
#include "Platform/Zembla/corlib/Dictionary.h"
#include "Platform/Zembla/corlib/Exception.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Event.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/Math/Geometry.h"

namespace OrvexEngine
{
class GUISkin;

ORVEX_NATIVE_BINDING(GUIUtility_GetSkin, GUISkin* (*)(int32_t));
ORVEX_NATIVE_BINDING(GUIUtility_GetInt, int32_t (*)());
ORVEX_NATIVE_BINDING(GUIUtility_SetInt, void (*)(int32_t));
ORVEX_NATIVE_BINDING(GUIUtility_SetBool, void (*)(bool));
ORVEX_NATIVE_BINDING(GUIUtility_GetFloat, float (*)());
ORVEX_NATIVE_BINDING(GUIUtility_GetControlID, int32_t (*)(int32_t, int32_t));
ORVEX_NATIVE_BINDING(GUIUtility_GetControlID2, int32_t (*)(int32_t, int32_t, Rect*));
ORVEX_NATIVE_BINDING(GUIUtility_GetString, zembla::String* (*)());
ORVEX_NATIVE_BINDING(GUIUtility_SetString, void (*)(zembla::String*));
ORVEX_NATIVE_BINDING(GUIUtility_Action, void (*)());
ORVEX_NATIVE_BINDING(GUIClip_Push, void (*)(Rect*, Vector2*, Vector2*, bool));

// The display mask of an OnGUI method: bit i stands for display i.
class GUITargetAttribute : public zembla::Attribute
{
    ZEMBLA_CLASS(GUITargetAttribute, zembla::Attribute)
public:
    // Display 0 only.
    void Ctor() { displayMask = 1; }
    void Ctor(int32_t displayIndex) { displayMask = 1 << displayIndex; }
    void Ctor(int32_t displayIndex, int32_t displayIndex1)
    {
        displayMask = (1 << displayIndex) | (1 << displayIndex1);
    }

    // The first GUITargetAttribute's mask on the named instance method of the
    // class (inherited attributes included); -1 without the method or the
    // attribute. Called by the native GUI module with "OnGUI".
    static int32_t GetGUITargetAttrValue(zembla::Ref<zembla::SystemType> klass,
                                         zembla::Ref<zembla::String> methodName);

    int32_t displayMask;
};

// Thrown by GUI code to abandon the rest of a pass; the pass then ends quietly.
class ExitGUIException : public zembla::Exception
{
    ZEMBLA_CLASS(ExitGUIException, zembla::Exception)
};

// A skin's text cursor and selection settings.
class GUISettings : public zembla::Object
{
    ZEMBLA_CLASS(GUISettings, zembla::Object)
public:
    void Ctor();

    Color get_cursorColor() { return m_CursorColor; }
    Color get_selectionColor() { return m_SelectionColor; }
    // The stored speed when it is 0 or more, else the platform's.
    float get_cursorFlashSpeed();

    static float Internal_GetCursorFlashSpeed();

    bool m_DoubleClickSelectsWord;
    bool m_TripleClickSelectsLine;
    Color m_CursorColor;
    float m_CursorFlashSpeed;
    Color m_SelectionColor;
};

// State objects of controls by control ID, never emptied.
class GUIControlStateCache : public zembla::Object
{
    ZEMBLA_CLASS(GUIControlStateCache, zembla::Object)
public:
    using StateTable = zembla::Dictionary<int32_t, zembla::Ref<zembla::Object>>;
    static zembla::Ref<StateTable> get_table();

    static zembla::Ref<StateTable> s_StateCache;
};

class GUIClip : public zembla::Object
{
    ZEMBLA_CLASS(GUIClip, zembla::Object)
public:
    static void Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset);
    static void Pop();
};

class GUIUtility : public zembla::Object
{
    ZEMBLA_CLASS(GUIUtility, zembla::Object)
public:
    // The native dispatcher's calls around OnGUI.
    static void BeginGUI(int32_t skinMode, int32_t instanceID, int32_t layoutType);
    static void EndGUI(int32_t layoutType);
    // True (after ExitGUI) when the exception is, or directly wraps, an
    // ExitGUIException; false otherwise, and nothing is called.
    static bool EndGUIFromException(zembla::Ref<zembla::Exception> exception);

    static int32_t GetControlID(int32_t hint, FocusType focus);
    // Through Internal_GetNextControlID2, which also records the rectangle
    // of a keyboard-focusable control.
    static int32_t GetControlID(int32_t hint, FocusType focus, Rect position);
    static int32_t Internal_GetNextControlID2(int32_t hint, FocusType focus, Rect& position);
    static int32_t get_hotControl();
    static void set_hotControl(int32_t value);
    static int32_t get_keyboardControl();
    static void set_mouseUsed(bool value);
    static int32_t get_guiDepth();
    // Raises ArgumentException outside a GUI pass.
    static void CheckOnGUI();
    static float get_pixelsPerPoint();
    static zembla::Ref<zembla::String> get_systemCopyBuffer();
    static void set_systemCopyBuffer(zembla::Ref<zembla::String> value);
    // The built-in default skin; the skin mode makes no difference here.
    static zembla::Ref<GUISkin> GetDefaultSkin();
    static zembla::Ref<GUISkin> Internal_GetDefaultSkin(int32_t skinMode);
    // Tells the native side that the pass ends.
    static void ExitGUI();
    // The object kept for the control, when it is of exactly that class;
    // otherwise a new one made with its constructor without arguments
    // replaces it.
    static zembla::Ref<zembla::Object> GetStateObject(zembla::Ref<zembla::SystemType> klass,
                                                      int32_t controlID);

    static int32_t s_SkinMode;
    static int32_t s_PassInstanceID;
};
} // namespace OrvexEngine
