#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Platform/iOS/UIKit/Touch.h"
#include "Platform/iOS/UIKit/WebView.h"

namespace ios
{
// Text editors, toolbars and a simulated system keyboard. The keyboard never
// appears by itself: a test or scenario posts its frame notifications, types
// into the first responder and taps the return key or toolbar items.
// Main thread only.

// Notification names the simulated keyboard posts.
extern const char* const kKeyboardDidShowNotification;
extern const char* const kKeyboardWillHideNotification;
extern const char* const kKeyboardDidChangeFrameNotification;
extern const char* const kTextFieldTextDidEndEditingNotification;
// The user-info key holding the keyboard's end frame in window coordinates,
// as "{{x, y}, {width, height}}".
extern const char* const kKeyboardFrameEndUserInfoKey;

std::string StringFromRect(const CGRect& rect);
// False when the text is not a rectangle.
bool RectFromString(const std::string& text, CGRect& rect);

// Height of the status bar in points: 20 when shown, 0 when hidden.
double StatusBarHeight();

struct UITextInputTraits
{
    int keyboardType = 0;
    int autocorrectionType = 0;
    bool secureTextEntry = false;
    int keyboardAppearance = 0;
    int autocapitalizationType = 2;
    int returnKeyType = 0;
};

// A view that can take the keyboard's focus. Only one holds it at a time.
class UIResponderView : public UIHostedView
{
public:
    explicit UIResponderView(const CGRect& frame) : UIHostedView(frame) {}
    ~UIResponderView() override;

    bool IsHidden() const { return m_Hidden; }
    void SetHidden(bool hidden) { m_Hidden = hidden; }
    bool IsFirstResponder() const;
    virtual bool BecomeFirstResponder();
    // Text fields post the end-of-editing notification when they let go.
    virtual bool ResignFirstResponder();

    const std::string& Text() const { return m_Text; }
    void SetText(const std::string& text) { m_Text = text; }
    // Selects the whole content; InsertText replaces the selection (or appends).
    void SelectAll() { m_AllSelected = true; }
    void InsertText(const std::string& text);
    UITextInputTraits& Traits() { return m_Traits; }
    const UITextInputTraits& Traits() const { return m_Traits; }
    double FontSize() const { return m_FontSize; }
    void SetFontSize(double size) { m_FontSize = size; }

private:
    bool m_Hidden = false;
    bool m_AllSelected = false;
    std::string m_Text;
    UITextInputTraits m_Traits;
    double m_FontSize = 17.0;
};

class UITextField;
class UITextFieldDelegate
{
public:
    virtual ~UITextFieldDelegate() = default;
    virtual bool TextFieldShouldReturn(UITextField& field) = 0;
};

class UITextField : public UIResponderView
{
public:
    explicit UITextField(const CGRect& frame) : UIResponderView(frame) {}
    bool ResignFirstResponder() override;

    UITextFieldDelegate* Delegate() const { return m_Delegate; }
    void SetDelegate(UITextFieldDelegate* delegate) { m_Delegate = delegate; }
    const std::string& Placeholder() const { return m_Placeholder; }
    void SetPlaceholder(const std::string& placeholder) { m_Placeholder = placeholder; }
    int BorderStyle() const { return m_BorderStyle; }
    void SetBorderStyle(int style) { m_BorderStyle = style; }
    int ClearButtonMode() const { return m_ClearButtonMode; }
    void SetClearButtonMode(int mode) { m_ClearButtonMode = mode; }

private:
    UITextFieldDelegate* m_Delegate = nullptr;
    std::string m_Placeholder;
    int m_BorderStyle = 0;
    int m_ClearButtonMode = 0;
};

class UITextView;
class UITextViewDelegate
{
public:
    virtual ~UITextViewDelegate() = default;
    virtual bool TextViewShouldBeginEditing(UITextView& view) = 0;
};

class UIToolbar;
class UITextView : public UIResponderView
{
public:
    explicit UITextView(const CGRect& frame) : UIResponderView(frame) {}
    bool BecomeFirstResponder() override;

    UITextViewDelegate* Delegate() const { return m_Delegate; }
    void SetDelegate(UITextViewDelegate* delegate) { m_Delegate = delegate; }
    UIToolbar* InputAccessoryView() const { return m_Accessory; }
    void SetInputAccessoryView(UIToolbar* toolbar) { m_Accessory = toolbar; }

private:
    UITextViewDelegate* m_Delegate = nullptr;
    UIToolbar* m_Accessory = nullptr;
};

struct UIBarButtonItem
{
    enum Kind
    {
        kCustomView,
        kSystemDone,
        kSystemCancel,
    };
    Kind kind = kCustomView;
    UIHostedView* customView = nullptr;
    std::function<void()> action;
};

// A toolbar is a view of the touch system too, so touch processing can be
// set for it.
class UIToolbar : public UIHostedView, public UIView
{
public:
    explicit UIToolbar(const CGRect& frame) : UIHostedView(frame), UIView(frame.width, frame.height) {}
    // It is placed in a window, not in another view.
    using UIHostedView::RemoveFromSuperview;
    using UIHostedView::Superview;

    bool IsHidden() const { return m_Hidden; }
    void SetHidden(bool hidden) { m_Hidden = hidden; }
    const std::vector<UIBarButtonItem>& Items() const { return m_Items; }
    void SetItems(std::vector<UIBarButtonItem> items) { m_Items = std::move(items); }
    // Runs the item's action; false when there is no such item or action.
    bool TapItem(UIBarButtonItem::Kind kind);

private:
    bool m_Hidden = false;
    std::vector<UIBarButtonItem> m_Items;
};

// The view holding the keyboard's focus, or null.
UIResponderView* GetFirstResponder();

// The simulated system keyboard.
void PostKeyboardDidShow(const CGRect& endFrame);
void PostKeyboardDidChangeFrame(const CGRect& endFrame);
void PostKeyboardWillHide(const CGRect& endFrame);
// Types into the first responder; false when there is none.
bool TypeOnKeyboard(const std::string& text);
// The return key: asks a text field's delegate; false without a text field in focus.
bool TapKeyboardReturn();
} // namespace ios
