/*
 * Connects the engine's keyboard calls to two native editors: a one-line field inside a toolbar
 * and a multi-line text view. FrontEndKeyboard forwards each call to the single KeyboardDelegate,
 * which SetupKeyboard creates on first use. SetKeyboardParams picks and fills the editor, Show
 * adds it to the window and makes it first responder, and the platform's keyboard notifications
 * then place and reveal it. The Done button, the Cancel button and the return key all end in Hide,
 * after which the engine reads the done and canceled flags and the text. The request to hide the
 * input is kept outside the delegate, so it can be made before one exists.
 */
#include "Classes/UI/Keyboard.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Classes/OrvexView.h"
#include "Platform/iOS/Foundation/NotificationCenter.h"
#include "Platform/iOS/UIKit/Application.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/iOS/Device/DeviceServices.h"
#include "Runtime/iOS/Input/TouchInput.h"
#include "Runtime/iOS/Keyboard/KeyboardEntries.h"

namespace
{
// Set by the constructor and cleared by the destructor. s_OwnsInstance is true only when
// Instance() made the object, so Destroy does not delete one created elsewhere.
KeyboardDelegate* s_Instance = nullptr;
bool s_OwnsInstance = false;
// The hide-input request and whether it changed since it was last applied.
bool s_HideInputRequested = false;
bool s_HideInputChanged = false;

constexpr double kToolbarHeight = 48.0;

void AssertMessage(const char* message)
{
    ReportLogMessage(message, 0, __FILE__, __LINE__, kLogModeAssert, 0);
}

// Without a game view the height is 0, so KeyboardDidChangeFrame takes any keyboard frame with a
// top of 0 or more as off the screen.
double GameViewHeight()
{
    OrvexView* view = GetGameView();
    return view != nullptr ? view->BoundsHeight() : 0.0;
}

// An empty rectangle gets no special treatment: its origin still stretches the result.
ios::CGRect RectUnion(const ios::CGRect& a, const ios::CGRect& b)
{
    const double left = std::min(a.x, b.x);
    const double top = std::min(a.y, b.y);
    const double right = std::max(a.x + a.width, b.x + b.width);
    const double bottom = std::max(a.y + a.height, b.y + b.height);
    return ios::CGRect{left, top, right - left, bottom - top};
}

// The keyboard's end frame; the game view fills the window, so window
// coordinates are the game view's.
bool KeyboardEndFrame(const ios::Notification& notification, ios::CGRect& frame)
{
    // The frame travels as text in the notification. False means that the entry is absent or does
    // not parse, and callers then leave the layout alone.
    auto entry = notification.userInfo.find(ios::kKeyboardFrameEndUserInfoKey);
    return entry != notification.userInfo.end() && ios::RectFromString(entry->second, frame);
}

void ApplyTraits(ios::UIResponderView& editor, const KeyboardDelegate::Request& request, int capitalization)
{
    ios::UITextInputTraits& traits = editor.Traits();
    traits.keyboardType = static_cast<int>(request.keyboardType);
    traits.autocorrectionType = static_cast<int>(request.autocorrectionType);
    traits.secureTextEntry = request.secure;
    traits.keyboardAppearance = static_cast<int>(request.keyboardAppearance);
    traits.autocapitalizationType = capitalization;
}

// atoi stops at the first dot, so "7.1.2" gives 7; text without a leading number gives 0.
int SystemMajorVersion()
{
    return std::atoi(ios::GetSystemVersion().c_str());
}
} // namespace

KeyboardDelegate::KeyboardDelegate()
    : m_TextView(ios::CGRect{0, 480, 480, 30}), m_ViewToolbar(ios::CGRect{0, 160, 320, 64}),
      m_TextField(ios::CGRect{0, 0, 120, 30}), m_FieldToolbar(ios::CGRect{0, 160, 320, 64})
{
    // A second instance stops here, with no delegates or observers set. It does not set
    // m_Registered either, which is how the destructor knows to leave the first instance's
    // registrations alone.
    if (s_Instance != nullptr)
    {
        AssertMessage("You can have only one instance of KeyboardDelegate");
        return;
    }
    s_Instance = this;
    m_Registered = true;

    m_TextView.SetFontSize(18.0);
    m_TextView.SetHidden(true);
    m_TextView.SetDelegate(this);
    m_TextField.SetBorderStyle(3);
    m_TextField.SetFontSize(20.0);
    m_TextField.SetClearButtonMode(1);
    m_TextField.SetDelegate(this);
    // The text view's toolbar holds just the buttons, as it is attached to the keyboard as an
    // accessory. The other toolbar also hosts the text field itself.
    m_ViewToolbarItems = SetUpToolbar(m_ViewToolbar, nullptr);
    m_FieldToolbarItems = SetUpToolbar(m_FieldToolbar, &m_TextField);

    // The observers receive this object as a plain pointer, so they must be removed before it goes
    // away; the destructor does so.
    ios::AddObserver(this, ios::kKeyboardDidShowNotification,
                     [](void* self, const ios::Notification& notification)
                     { static_cast<KeyboardDelegate*>(self)->KeyboardDidShow(notification); });
    ios::AddObserver(this, ios::kKeyboardWillHideNotification,
                     [](void* self, const ios::Notification&)
                     { static_cast<KeyboardDelegate*>(self)->SystemHideKeyboard(); });
    // The end of editing in the field takes the same path as its Done button.
    ios::AddObserver(this, ios::kTextFieldTextDidEndEditingNotification,
                     [](void* self, const ios::Notification&)
                     { static_cast<KeyboardDelegate*>(self)->TextInputDone(); });
    ios::AddObserver(this, ios::kKeyboardDidChangeFrameNotification,
                     [](void* self, const ios::Notification& notification)
                     { static_cast<KeyboardDelegate*>(self)->KeyboardDidChangeFrame(notification); });
}

KeyboardDelegate::~KeyboardDelegate()
{
    if (!m_Registered)
        return;
    // Observers and delegates are detached before the editor resigns below, so that giving up the
    // keyboard does not call back into an object being destroyed.
    ios::RemoveObserver(this);
    // Counterpart of the SetTouchViewMode calls in SetUpToolbar.
    ForgetTouchView(&m_ViewToolbar);
    ForgetTouchView(&m_FieldToolbar);
    m_TextField.SetDelegate(nullptr);
    m_TextView.SetDelegate(nullptr);
    if (ios::GetFirstResponder() == &m_TextField || ios::GetFirstResponder() == &m_TextView)
        ios::GetFirstResponder()->ResignFirstResponder();
    s_Instance = nullptr;
}

// Creates the delegate ahead of its first use. It must come before anything else that creates one;
// otherwise it asserts and changes nothing.
void KeyboardDelegate::Initialize()
{
    if (s_Instance != nullptr)
    {
        AssertMessage("[KeyboardDelegate Initialize] called after creating keyboard");
        return;
    }
    Instance();
}

KeyboardDelegate& KeyboardDelegate::Instance()
{
    if (s_Instance == nullptr)
    {
        // The result of new is not stored here because the constructor puts the object in
        // s_Instance itself.
        new KeyboardDelegate();
        s_OwnsInstance = true;
    }
    return *s_Instance;
}

KeyboardDelegate* KeyboardDelegate::InstanceIfExists()
{
    return s_Instance;
}

// Also clears the hide-input request, so a keyboard created later starts with its input shown. The
// destructor resets s_Instance, so a later call to Instance() builds a new delegate.
void KeyboardDelegate::Destroy()
{
    if (s_Instance != nullptr && s_OwnsInstance)
        delete s_Instance;
    s_OwnsInstance = false;
    s_HideInputRequested = false;
    s_HideInputChanged = false;
}

void KeyboardDelegate::StartReorientation()
{
    if (s_Instance != nullptr && s_Instance->m_Active)
    {
        s_Instance->HideUI();
        // Remembers that the keyboard was taken down for the rotation, so FinishReorientation
        // brings it back only in that case.
        s_Instance->m_Rotating = true;
    }
}

void KeyboardDelegate::FinishReorientation()
{
    if (s_Instance != nullptr && s_Instance->m_Rotating)
    {
        s_Instance->ShowUI();
        s_Instance->m_Rotating = false;
    }
}

// Builds the items in the order hosted view, Done, Cancel. The button actions capture this object,
// so the toolbars must not be used after it is gone; the view is only pointed to.
std::vector<ios::UIBarButtonItem> KeyboardDelegate::SetUpToolbar(ios::UIToolbar& toolbar,
                                                                 ios::UIHostedView* view)
{
    SetTouchViewMode(&toolbar, 0);
    toolbar.SetHidden(false);
    std::vector<ios::UIBarButtonItem> items;
    if (view != nullptr)
        items.push_back(ios::UIBarButtonItem{ios::UIBarButtonItem::kCustomView, view, {}});
    items.push_back(
        ios::UIBarButtonItem{ios::UIBarButtonItem::kSystemDone, nullptr, [this] { TextInputDone(); }});
    items.push_back(
        ios::UIBarButtonItem{ios::UIBarButtonItem::kSystemCancel, nullptr, [this] { TextInputCancel(); }});
    toolbar.SetItems(items);
    return items;
}

void KeyboardDelegate::SetKeyboardParams(const Request& request)
{
    // The old editor must be hidden before the pointers below change, since HideUI works on
    // whatever m_EditView and m_InputView point to. The done flag that Hide sets is cleared again
    // further down.
    if (m_Active)
        Hide();

    // Kept apart from the editor's own text, because GetText returns it after a cancel. A null
    // text becomes an empty one.
    m_InitialText = request.text != nullptr ? request.text : "";
    m_KeyboardType = request.keyboardType;
    const int capitalization = (m_KeyboardType == 3 || m_KeyboardType == 7) ? 0 : 2;
    m_Multiline = request.multiline;
    if (m_Multiline)
    {
        m_TextView.SetText(m_InitialText);
        ApplyTraits(m_TextView, request, capitalization);
    }
    else
    {
        m_TextField.SetText(m_InitialText);
        ApplyTraits(m_TextField, request, capitalization);
        m_TextField.SetPlaceholder(request.placeholder != nullptr ? request.placeholder : "");
    }
    // m_InputView takes the typing, and m_EditView is what gets added to the window and moved. For
    // multi-line input both are the text view; for one line the field sits inside its toolbar, so
    // the toolbar is the part to place.
    m_InputView = m_Multiline ? static_cast<ios::UIResponderView*>(&m_TextView) : &m_TextField;
    m_EditView = m_Multiline ? static_cast<ios::UIHostedView*>(&m_TextView)
                             : static_cast<ios::UIHostedView*>(&m_FieldToolbar);
    // Must follow the assignment of m_KeyboardType, which decides whether the request is honoured.
    ShouldHideInput(s_HideInputRequested);
    m_Done = false;
    m_Canceled = false;
    // The keyboard counts as active from here on, before Show is called or any notification
    // arrives.
    m_Active = true;
}

// Only works out the flag; UpdateInputHidden puts it on the views. A request to hide with keyboard
// type 4, for example, leaves the input visible.
void KeyboardDelegate::ShouldHideInput(bool hide)
{
    // Number, phone and name-phone pads always show what is typed.
    const bool hideable = m_KeyboardType == 0 || m_KeyboardType == 1 || m_KeyboardType == 2 ||
                          m_KeyboardType == 3 || m_KeyboardType == 7;
    _inputHidden = hide && hideable;
}

void KeyboardDelegate::UpdateInputHidden()
{
    // A request made since the last update is worked out once here and then marked as applied.
    if (s_HideInputChanged)
    {
        ShouldHideInput(s_HideInputRequested);
        s_HideInputChanged = false;
    }
    m_TextField.Traits().returnKeyType = _inputHidden ? 9 : 0;
    SetEditViewHidden(_inputHidden);
    if (m_InputView != nullptr)
        m_InputView->SetHidden(_inputHidden);
}

// m_EditView is a base pointer, so its address tells which editor is in use. With no editor chosen
// the answer is hidden, and QueryArea then reports the keyboard alone.
bool KeyboardDelegate::EditViewHidden() const
{
    if (m_EditView == &m_FieldToolbar)
        return m_FieldToolbar.IsHidden();
    if (m_EditView == &m_TextView)
        return m_TextView.IsHidden();
    return true;
}

void KeyboardDelegate::SetEditViewHidden(bool hidden)
{
    if (m_EditView == &m_FieldToolbar)
        m_FieldToolbar.SetHidden(hidden);
    else if (m_EditView == &m_TextView)
        m_TextView.SetHidden(hidden);
}

void KeyboardDelegate::Show()
{
    ShowUI();
}

void KeyboardDelegate::ShowUI()
{
    // Before the first SetKeyboardParams there is no editor, and showing does nothing.
    if (m_EditView == nullptr || m_InputView == nullptr)
        return;
    // The editor enters the window hidden, as its frame may be out of date. It appears once a
    // keyboard notification reaches PositionInput, which sets the frame and then calls
    // UpdateInputHidden.
    SetEditViewHidden(true);
    // The game view fills the key window: the editor goes on top of it.
    ios::GetKeyWindow().AddSubview(m_EditView);
    m_InputView->BecomeFirstResponder();
}

void KeyboardDelegate::Hide()
{
    HideUI();
    m_Done = true;
}

// Takes the editor off the screen without touching m_Done or m_Canceled; Hide adds the done flag.
// The pointers stay set, so ShowUI can bring the same editor back after a rotation.
void KeyboardDelegate::HideUI()
{
    if (m_InputView != nullptr)
        m_InputView->ResignFirstResponder();
    if (m_EditView != nullptr)
        m_EditView->RemoveFromSuperview();
    SetEditViewHidden(true);
}

void KeyboardDelegate::TextInputDone()
{
    Hide();
}

void KeyboardDelegate::TextInputCancel()
{
    // After this GetText returns the text given at setup and ignores what was typed. The input
    // still ends as done, so a caller has to check the canceled flag to tell the two apart.
    m_Canceled = true;
    Hide();
}

bool KeyboardDelegate::TextFieldShouldReturn(ios::UITextField&)
{
    Hide();
    return true;
}

bool KeyboardDelegate::TextViewShouldBeginEditing(ios::UITextView& view)
{
    // The text view has no toolbar around it, so its Done and Cancel buttons ride on top of the
    // keyboard.
    view.SetInputAccessoryView(&m_ViewToolbar);
    return true;
}

void KeyboardDelegate::KeyboardDidShow(const ios::Notification& notification)
{
    ios::CGRect keyboard;
    // A notification that comes before an editor was chosen, or that has no readable frame, is
    // ignored.
    if (notification.userInfo.empty() || m_InputView == nullptr || !KeyboardEndFrame(notification, keyboard))
        return;
    PositionInput(keyboard, keyboard.x, keyboard.y);
    m_Active = true;
}

void KeyboardDelegate::KeyboardDidChangeFrame(const ios::Notification& notification)
{
    ios::CGRect keyboard;
    if (!KeyboardEndFrame(notification, keyboard))
        return;
    m_Active = true;
    // A top edge at or below the bottom of the view means the keyboard has left the screen. In a
    // view 568 high, a top of 568 hides the editor and a top of 352 places it.
    if (keyboard.y >= GameViewHeight())
        SystemHideKeyboard();
    else
        PositionInput(keyboard, keyboard.x, keyboard.y);
}

void KeyboardDelegate::SystemHideKeyboard()
{
    // Stays active only while the text view is the chosen editor and still first responder; with
    // the one-line field this always becomes false. m_Done is not changed here.
    m_Active = m_EditView == &m_TextView && m_TextView.IsFirstResponder();
    SetEditViewHidden(true);
    m_Area = ios::CGRect{};
}

void KeyboardDelegate::PositionInput(const ios::CGRect& keyboard, double x, double y)
{
    if (m_Multiline)
    {
        const double height = GetDeviceDPI() > 300.0 ? 75.0 : 100.0;
        m_TextView.SetFrame(ios::CGRect{0, y - kToolbarHeight, keyboard.width, height});
    }
    else
    {
        // The cast drops any fraction of the status bar's height. With the keyboard's top at 300
        // and a bar of 20, the toolbar starts at 232.
        const double statusBar = static_cast<double>(static_cast<int>(ios::StatusBarHeight()));
        m_FieldToolbar.SetFrame(
            ios::CGRect{0, y - kToolbarHeight - statusBar, keyboard.width, kToolbarHeight});
        ios::CGRect field = m_TextField.Frame();
        // Leaves 154 of the keyboard's width free beside the field: a keyboard 320 wide gives a
        // field of 166.
        field.width = keyboard.width - 54.0 - 100.0;
        m_TextField.SetFrame(field);
    }
    // Holds the keyboard alone; QueryArea adds the editor when asked.
    m_Area = ios::CGRect{x, y, keyboard.width, keyboard.height};
    // Comes last, so that the editor is revealed at its new frame.
    UpdateInputHidden();
}

ios::CGRect KeyboardDelegate::QueryArea() const
{
    if (m_EditView == nullptr || EditViewHidden())
        return m_Area;
    // A keyboard at y 300 and 216 high, with a toolbar at y 232 and 48 high, gives an area that
    // starts at 232 and is 284 high.
    return RectUnion(m_Area, m_EditView->Frame());
}

std::string KeyboardDelegate::GetText() const
{
    if (m_Canceled)
        return m_InitialText;
    const ios::UIResponderView& editor =
        m_Multiline ? static_cast<const ios::UIResponderView&>(m_TextView) : m_TextField;
    return editor.Text();
}

// Changes only the editor. The text kept for a cancel stays the one from setup, so after a cancel
// GetText does not return what was set here.
void KeyboardDelegate::SetText(const std::string& text)
{
    ios::UIResponderView& editor = m_Multiline ? static_cast<ios::UIResponderView&>(m_TextView) : m_TextField;
    // On major version 7 the text is first inserted over the whole selection; SetText then runs on
    // every version.
    if (SystemMajorVersion() == 7)
    {
        editor.SelectAll();
        editor.InsertText(text);
    }
    editor.SetText(text);
}

namespace
{
// The core's keyboard entries land here.
class FrontEndKeyboard : public KeyboardController
{
public:
    // The only call here that creates the delegate. The others look for an existing one and,
    // without it, do nothing or answer false or an empty string.
    void SetupKeyboard(const Params& params) override
    {
        int64_t type = params.keyboardType;
        // A type outside the range, such as 9, is logged and replaced by 0, so the keyboard still
        // opens.
        if (type < 0 || type > 7)
        {
            char message[96];
            std::snprintf(message, sizeof(message),
                          "Keyboard type %d is not between 0 and 7: using the default keyboard",
                          params.keyboardType);
            WarningString(message);
            type = 0;
        }
        // The values are matched to the fields of Request by position, so their order must follow
        // its declaration. Autocorrection is turned round: on becomes 0 and off becomes 1.
        KeyboardDelegate::Request request{
            params.text,          params.placeholder, type,         params.autocorrection ? 0 : 1,
            params.alert ? 1 : 0, params.multiline,   params.secure};
        KeyboardDelegate::Instance().SetKeyboardParams(request);
    }
    void Show() override
    {
        if (KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfExists())
            keyboard->Show();
    }
    void Hide() override
    {
        if (KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfExists())
            keyboard->Hide();
    }
    bool IsActive() const override
    {
        KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfExists();
        return keyboard != nullptr && keyboard->Active();
    }
    bool IsDone() const override
    {
        KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfExists();
        return keyboard != nullptr && keyboard->Done();
    }
    bool WasCanceled() const override
    {
        KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfExists();
        return keyboard != nullptr && keyboard->Canceled();
    }
    void SetInputHidden(bool hidden) override
    {
        // The request is recorded even when no keyboard exists, and SetKeyboardParams reads it at
        // the next setup. An active keyboard is updated at once.
        s_HideInputRequested = hidden;
        s_HideInputChanged = true;
        KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfExists();
        if (keyboard != nullptr && keyboard->Active())
            keyboard->UpdateInputHidden();
    }
    EngineString GetText() const override
    {
        KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfExists();
        return keyboard != nullptr ? EngineString(keyboard->GetText().c_str()) : EngineString();
    }
    void SetText(const char* text) override
    {
        if (KeyboardDelegate* keyboard = KeyboardDelegate::InstanceIfExists())
            keyboard->SetText(text != nullptr ? text : "");
    }
};

// Has no data members of its own; what it reports comes from the delegate and the statics above.
FrontEndKeyboard s_FrontEndKeyboard;
} // namespace

// Passing false only detaches the controller from the engine. An existing delegate lives on until
// KeyboardDelegate::Destroy.
void InstallKeyboardController(bool install)
{
    SetKeyboardController(install ? &s_FrontEndKeyboard : nullptr);
}
