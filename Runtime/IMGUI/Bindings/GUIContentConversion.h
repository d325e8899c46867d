#pragma once

// Managed GUIContent to the native content the drawing code reads.

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/Style/GUIStyleDrawing.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "managed/OrvexEngine/GUIContent.h"
#include "managed/OrvexEngine/Texture.h"

namespace OrvexEngine
{
inline void AssignManagedString(UTF16String& out, zembla::String* text)
{
    if (text == nullptr)
        out.Assign(nullptr, 0);
    else
        out.Assign(reinterpret_cast<const uint16_t*>(text->Chars()), text->Length());
}

// Text and tooltip copied, the image as its instance ID while it is alive
// (else 0). A null content is reported and converts to an empty one.
inline void ConvertGUIContent(GUIContent* content, GUIContentData& out)
{
    if (content == nullptr)
    {
        ErrorString("GUIContent is null. Use GUIContent.none.");
        out.m_Text.Assign(nullptr, 0);
        out.m_Tooltip.Assign(nullptr, 0);
        out.m_Image = 0;
        return;
    }
    AssignManagedString(out.m_Text, content->m_Text.Get());
    AssignManagedString(out.m_Tooltip, content->m_Tooltip.Get());
    out.m_Image = 0;
    if (content->m_Image.Get() != nullptr)
    {
        const int32_t id =
            ScriptingObjectGetInstanceID(reinterpret_cast<ScriptingObjectPtr>(content->m_Image.Get()));
        if (id != 0 && DereferenceInstanceID(id) != nullptr)
            out.m_Image = id;
    }
}

// The one content every drawing binding converts into (main thread only).
inline GUIContentData& DrawContent()
{
    static GUIContentData s_Content;
    return s_Content;
}

inline GUIState& RunningGUIState()
{
    if (!AreGUIStatesInitialized())
        RaiseNullReferenceExceptionFormat("The immediate-mode GUI is not running.");
    return GetCurrentGUIState();
}
} // namespace OrvexEngine
