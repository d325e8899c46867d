/*
 * Passes the keyboard entries on to one installed controller and delays the first show of a new
 * keyboard. CreateKeyboard sets the controller up at once but only raises a flag;
 * ShowPendingKeyboard later turns that flag into a single Show. The controller pointer and the
 * flag are plain shared state without a lock, so these calls belong on one thread.
 */
#include "Runtime/iOS/Keyboard/KeyboardEntries.h"

#include <cstdint>

#include "Runtime/Player/Loop/PlayerLoopHooks.h"

namespace
{
// Borrowed, never deleted here: its owner has to install null before destroying it.
KeyboardController* s_Controller = nullptr;
// 1 while a show is queued for the next repaint.
uint8_t s_KeyboardShowPending = 0;
} // namespace

void SetKeyboardController(KeyboardController* controller)
{
    s_Controller = controller;
}

void CreateKeyboard(KeyboardRecord& record, const char* text, int keyboardType, bool autocorrection,
                    bool multiline, bool secure, bool alert, const char* placeholder)
{
    record.keyboardType = keyboardType;
    record.placeholder = placeholder != nullptr ? placeholder : "";
    record.autocorrection = autocorrection;
    record.multiline = multiline;
    record.secure = secure;
    record.alert = alert;
    if (s_Controller != nullptr)
    {
        // The placeholder pointer refers to the record's own string, which DestroyKeyboard
        // replaces, so it is good only while the record keeps that value.
        s_Controller->SetupKeyboard(KeyboardController::Params{keyboardType, autocorrection, multiline,
                                                               secure, alert, text != nullptr ? text : "",
                                                               record.placeholder.c_str()});
    }
    QueueKeyboardShow();
}

void DestroyKeyboard(KeyboardRecord& record)
{
    record.placeholder = EngineString();
}

bool IsKeyboardActive()
{
    return s_Controller != nullptr && s_Controller->IsActive();
}

bool IsKeyboardDone()
{
    return s_Controller != nullptr && s_Controller->IsDone();
}

bool WasKeyboardCanceled()
{
    return s_Controller != nullptr && s_Controller->WasCanceled();
}

void SetKeyboardInputHidden(bool hidden)
{
    if (s_Controller != nullptr)
        s_Controller->SetInputHidden(hidden);
}

EngineString GetKeyboardText()
{
    return s_Controller != nullptr ? s_Controller->GetText() : EngineString();
}

void SetKeyboardText(const char* text)
{
    if (s_Controller != nullptr)
        s_Controller->SetText(text != nullptr ? text : "");
}

void SetKeyboardActive(bool active)
{
    if (s_Controller == nullptr)
        return;
    if (active)
        s_Controller->Show();
    else
        s_Controller->Hide();
}

void HideKeyboard()
{
    if (s_Controller != nullptr)
        s_Controller->Hide();
}

namespace
{
// A scene load closes the keyboard.
struct HideOnSceneLoadInstaller
{
    // Runs during static initialisation, so no start-up code has to register the hook.
    HideOnSceneLoadInstaller() { GetPlayerServiceHooks().hideKeyboard = &HideKeyboard; }
} s_HideOnSceneLoadInstaller;
} // namespace

void QueueKeyboardShow()
{
    // A flag, not a count: several requests before the next repaint end in one Show.
    s_KeyboardShowPending = 1;
}

void ShowPendingKeyboard()
{
    if (s_KeyboardShowPending != 1)
        return;
    // Cleared even without a controller, so one installed later does not act on an old request.
    s_KeyboardShowPending = 0;
    if (s_Controller != nullptr)
        s_Controller->Show();
}
