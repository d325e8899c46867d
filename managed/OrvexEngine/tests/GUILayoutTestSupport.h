#pragma once

// What GUI layout tests bring into being and must take away again: the
// process-wide layout states, and the shared empty and gap styles with their
// native records (finalizers run on demand only, so the records would outlive
// the test program's leak check).

#include "managed/OrvexEngine/GUILayoutItems.h"
#include "managed/OrvexEngine/GUILayoutUtility.h"
#include "managed/OrvexEngine/GUISkin.h"
#include "managed/OrvexEngine/GUIStyle.h"

namespace OrvexEngine::testing
{
// Forgets every layout state, as before the first pass.
inline void ReleaseLayoutStates()
{
    GUILayoutUtility::s_BehaviourStates = nullptr;
    GUILayoutUtility::s_WindowStates = nullptr;
    GUILayoutUtility::s_Current = nullptr;
}

// The built-in styles a skin made for its table go with it, and its table.
inline void ReleaseSkinStyles(GUISkin& skin)
{
    for (int32_t i = 0; i < GUISkin::kBuiltinStyleCount; ++i)
    {
        zembla::Ref<GUIStyle>& slot = skin.Slot(i);
        if (!slot.IsNull())
            slot->Cleanup();
        slot = nullptr;
    }
    skin.styleTable = nullptr;
}

// The empty and gap styles a test makes go again when it ends.
class SharedStylesGuard
{
public:
    SharedStylesGuard()
        : m_HadNone(!GUIStyle::s_None.IsNull()), m_HadGap(!GUILayoutUtility::s_GapStyle.IsNull())
    {
    }
    ~SharedStylesGuard()
    {
        Drop(GUIStyle::s_None, m_HadNone);
        Drop(GUILayoutUtility::s_GapStyle, m_HadGap);
    }
    SharedStylesGuard(const SharedStylesGuard&) = delete;
    SharedStylesGuard& operator=(const SharedStylesGuard&) = delete;

private:
    static void Drop(zembla::Ref<GUIStyle>& style, bool hadIt)
    {
        if (hadIt || style.IsNull())
            return;
        style->Cleanup();
        style = nullptr;
    }
    bool m_HadNone;
    bool m_HadGap;
};
} // namespace OrvexEngine::testing
