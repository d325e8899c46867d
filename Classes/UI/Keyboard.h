#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/iOS/Foundation/NotificationCenter.h"
#include "Platform/iOS/UIKit/TextInput.h"

// The on-screen keyboard: one controller holding a single-line text field on
// a toolbar, or a multi-line text view with an accessory toolbar, placed over
// the game view above the system keyboard. The core polls its text and its
// active, done and canceled flags through the keyboard entries. Main thread only.
class KeyboardDelegate : public ios::UITextFieldDelegate, public ios::UITextViewDelegate
{
public:
    struct Request
    {
        const char* text;
        const char* placeholder;
        int64_t keyboardType;
        int64_t autocorrectionType;
        int64_t keyboardAppearance;
        bool multiline;
        bool secure;
    };

    // A second instance is refused: it asserts and stays detached.
    KeyboardDelegate();
    ~KeyboardDelegate() override;
    KeyboardDelegate(const KeyboardDelegate&) = delete;
    KeyboardDelegate& operator=(const KeyboardDelegate&) = delete;

    // Makes the instance at launch; asserts when it exists already.
    static void Initialize();
    static KeyboardDelegate& Instance();
    static KeyboardDelegate* InstanceIfExists();
    // Drops the instance (the process ends, or a test starts afresh).
    static void Destroy();
    static void StartReorientation();
    static void FinishReorientation();

    void SetKeyboardParams(const Request& request);
    void Show();
    void Hide();
    void TextInputDone();
    void TextInputCancel();
    void ShouldHideInput(bool hide);
    void UpdateInputHidden();

    bool Active() const { return m_Active; }
    bool Done() const { return m_Done; }
    bool Canceled() const { return m_Canceled; }
    std::string GetText() const;
    void SetText(const std::string& text);
    ios::CGRect QueryArea() const;

    ios::UITextView& TextView() { return m_TextView; }
    ios::UITextField& TextField() { return m_TextField; }
    ios::UIToolbar& FieldToolbar() { return m_FieldToolbar; }
    ios::UIToolbar& ViewToolbar() { return m_ViewToolbar; }
    // The items each toolbar was given, in their order.
    const std::vector<ios::UIBarButtonItem>& ViewToolbarItems() const { return m_ViewToolbarItems; }
    const std::vector<ios::UIBarButtonItem>& FieldToolbarItems() const { return m_FieldToolbarItems; }
    ios::UIHostedView* EditView() const { return m_EditView; }
    ios::UIResponderView* InputView() const { return m_InputView; }
    bool InputHidden() const { return _inputHidden; }
    bool EditViewHidden() const;

    bool TextFieldShouldReturn(ios::UITextField& field) override;
    bool TextViewShouldBeginEditing(ios::UITextView& view) override;

private:
    // Registers the toolbar with the touch processing, shows it and gives it
    // its items (the view when there is one, Done, Cancel); answers the items.
    std::vector<ios::UIBarButtonItem> SetUpToolbar(ios::UIToolbar& toolbar, ios::UIHostedView* view);
    void ShowUI();
    void HideUI();
    void SetEditViewHidden(bool hidden);
    void SystemHideKeyboard();
    void PositionInput(const ios::CGRect& keyboard, double x, double y);
    void KeyboardDidShow(const ios::Notification& notification);
    void KeyboardDidChangeFrame(const ios::Notification& notification);

    ios::UITextView m_TextView;
    ios::UIToolbar m_ViewToolbar;
    std::vector<ios::UIBarButtonItem> m_ViewToolbarItems;
    ios::UITextField m_TextField;
    ios::UIToolbar m_FieldToolbar;
    std::vector<ios::UIBarButtonItem> m_FieldToolbarItems;
    ios::UIResponderView* m_InputView = nullptr;
    ios::UIHostedView* m_EditView = nullptr;
    ios::CGRect m_Area;
    std::string m_InitialText;
    int64_t m_KeyboardType = 0;
    bool m_Multiline = false;
    bool _inputHidden = false;
    bool m_Active = false;
    bool m_Done = false;
    bool m_Canceled = false;
    bool m_Rotating = false;
    bool m_Registered = false;
};

// Installs the front end's keyboard behind the core's keyboard entries (null
// controller when `install` is false).
void InstallKeyboardController(bool install);
