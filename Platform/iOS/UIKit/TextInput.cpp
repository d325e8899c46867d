/*
 * Tracks which view has the keyboard's focus and simulates the keyboard around it. One file-wide
 * pointer names the first responder; taking focus makes the previous holder resign first, and
 * typing and the return key go to whichever view the pointer names. Posting a keyboard frame only
 * sends a notification with the frame as text and changes neither focus nor text.
 */
#include "Platform/iOS/UIKit/TextInput.h"

#include <cstdio>

#include "Platform/iOS/Foundation/NotificationCenter.h"

namespace ios
{
const char* const kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
const char* const kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
const char* const kKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";
const char* const kTextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";
const char* const kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";

namespace
{
UIResponderView* s_FirstResponder = nullptr;

void PostKeyboardNotification(const char* name, const CGRect& endFrame)
{
    Notification notification{name, nullptr, {}};
    notification.userInfo[kKeyboardFrameEndUserInfoKey] = StringFromRect(endFrame);
    PostNotification(notification);
}
} // namespace

std::string StringFromRect(const CGRect& rect)
{
    char text[160];
    // %g keeps six significant digits, so a larger or finer value is rounded: 1234.567 is written
    // as 1234.57.
    std::snprintf(text, sizeof(text), "{{%g, %g}, {%g, %g}}", rect.x, rect.y, rect.width, rect.height);
    return text;
}

bool RectFromString(const std::string& text, CGRect& rect)
{
    CGRect parsed;
    char tail = 0;
    // The fifth conversion reads the outer closing brace, so a count of 5 shows that all four
    // numbers and both braces were there. Parsing into a local leaves the caller's rect untouched
    // on failure.
    if (std::sscanf(text.c_str(), "{{%lf, %lf}, {%lf, %lf}%c", &parsed.x, &parsed.y, &parsed.width,
                    &parsed.height, &tail) != 5 ||
        tail != '}')
        return false;
    rect = parsed;
    return true;
}

double StatusBarHeight()
{
    return IsStatusBarHidden() ? 0.0 : 20.0;
}

UIResponderView::~UIResponderView()
{
    // Clears the pointer directly instead of resigning, so a text field destroyed while in focus
    // posts no end-of-editing notification.
    if (s_FirstResponder == this)
        s_FirstResponder = nullptr;
}

bool UIResponderView::IsFirstResponder() const
{
    return s_FirstResponder == this;
}

bool UIResponderView::BecomeFirstResponder()
{
    if (s_FirstResponder == this)
        return true;
    // The call is virtual, so a text field losing focus posts its notification here, while there
    // is no first responder yet. An override that refuses keeps the focus where it was.
    if (s_FirstResponder != nullptr && !s_FirstResponder->ResignFirstResponder())
        return false;
    s_FirstResponder = this;
    // Gaining focus drops an earlier selection, so SelectAll has to come after this call to take
    // effect. A view already in focus returns above and keeps its selection.
    m_AllSelected = false;
    return true;
}

bool UIResponderView::ResignFirstResponder()
{
    if (s_FirstResponder == this)
        s_FirstResponder = nullptr;
    return true;
}

void UIResponderView::InsertText(const std::string& text)
{
    // With "abc" selected, inserting "x" leaves "x"; the selection is then gone, so inserting "y"
    // gives "xy".
    if (m_AllSelected)
        m_Text.clear();
    m_AllSelected = false;
    m_Text += text;
}

bool UITextField::ResignFirstResponder()
{
    // Without this check, resigning a field that is not in focus would post an end of editing that
    // never took place.
    if (!IsFirstResponder())
        return true;
    UIResponderView::ResignFirstResponder();
    PostNotification(Notification{kTextFieldTextDidEndEditingNotification, this, {}});
    return true;
}

bool UITextView::BecomeFirstResponder()
{
    if (IsFirstResponder())
        return true;
    // The delegate is asked before the current holder resigns, so a refusal leaves the focus
    // undisturbed.
    if (m_Delegate != nullptr && !m_Delegate->TextViewShouldBeginEditing(*this))
        return false;
    return UIResponderView::BecomeFirstResponder();
}

bool UIToolbar::TapItem(UIBarButtonItem::Kind kind)
{
    for (const UIBarButtonItem& item : m_Items)
    {
        // An item of the right kind but without an action is passed over, and a later one of that
        // kind can still run.
        if (item.kind == kind && item.action)
        {
            // The action may replace the item list: run a copy.
            std::function<void()> action = item.action;
            action();
            return true;
        }
    }
    return false;
}

UIResponderView* GetFirstResponder()
{
    return s_FirstResponder;
}

void PostKeyboardDidShow(const CGRect& endFrame)
{
    PostKeyboardNotification(kKeyboardDidShowNotification, endFrame);
}

void PostKeyboardDidChangeFrame(const CGRect& endFrame)
{
    PostKeyboardNotification(kKeyboardDidChangeFrameNotification, endFrame);
}

void PostKeyboardWillHide(const CGRect& endFrame)
{
    PostKeyboardNotification(kKeyboardWillHideNotification, endFrame);
}

bool TypeOnKeyboard(const std::string& text)
{
    if (s_FirstResponder == nullptr)
        return false;
    s_FirstResponder->InsertText(text);
    return true;
}

bool TapKeyboardReturn()
{
    // The cast gives null both when nothing is in focus and when the holder is another kind of
    // view, such as a text view.
    UITextField* field = dynamic_cast<UITextField*>(s_FirstResponder);
    if (field == nullptr)
        return false;
    // The delegate's answer is not used, and the field keeps its focus unless the delegate makes
    // it resign.
    if (field->Delegate() != nullptr)
        field->Delegate()->TextFieldShouldReturn(*field);
    return true;
}
} // namespace ios
