#include "Runtime/Foundation/Runtime/Clipboard.h"

#include "Runtime/Foundation/Utilities/InitCleanup.h"

namespace
{
// Created on first use and released by the shutdown table, so the text's
// memory goes back to the memory manager while it is still running.
EngineString* s_ClipboardText = nullptr;

void ReleaseClipboardText(void*)
{
    delete s_ClipboardText;
    s_ClipboardText = nullptr;
}

InitAndCleanupRegistration s_ClipboardRegistration(nullptr, ReleaseClipboardText);
} // namespace

EngineString GetClipboardText()
{
    return s_ClipboardText != nullptr ? *s_ClipboardText : EngineString();
}

void SetClipboardText(std::string_view text)
{
    if (s_ClipboardText == nullptr)
        s_ClipboardText = new EngineString();
    s_ClipboardText->assign(text.data(), text.size());
}
