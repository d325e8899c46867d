#pragma once

#include "Runtime/Foundation/Strings/EngineString.h"

// The shell's on-screen keyboard as the core's keyboard entries drive it. The
// front end installs its keyboard controller; without one there is no
// keyboard: queries answer false or empty and commands do nothing.
class KeyboardController
{
public:
    struct Params
    {
        int keyboardType;
        bool autocorrection;
        bool multiline;
        bool secure;
        bool alert;
        const char* text;
        const char* placeholder;
    };

    virtual ~KeyboardController() = default;
    virtual void SetupKeyboard(const Params& params) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsActive() const = 0;
    virtual bool IsDone() const = 0;
    virtual bool WasCanceled() const = 0;
    virtual void SetInputHidden(bool hidden) = 0;
    virtual EngineString GetText() const = 0;
    virtual void SetText(const char* text) = 0;
};

// Main thread; null removes the controller.
void SetKeyboardController(KeyboardController* controller);

// The record behind a script's keyboard object.
struct KeyboardRecord
{
    int keyboardType = 0;
    EngineString placeholder;
    bool autocorrection = false;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
    // The keyboard's text when the script last read it.
    EngineString lastText;
};

// Fills the record, hands the parameters to the shell's keyboard and queues
// its show for the next repaint.
void CreateKeyboard(KeyboardRecord& record, const char* text, int keyboardType, bool autocorrection,
                    bool multiline, bool secure, bool alert, const char* placeholder);
void DestroyKeyboard(KeyboardRecord& record);
bool IsKeyboardActive();
bool IsKeyboardDone();
bool WasKeyboardCanceled();
void SetKeyboardInputHidden(bool hidden);
EngineString GetKeyboardText();
void SetKeyboardText(const char* text);
// True shows the keyboard, false hides it, at once.
void SetKeyboardActive(bool active);
void HideKeyboard();
void QueueKeyboardShow();
// Before each frame step: shows the keyboard when a show is queued.
void ShowPendingKeyboard();
