#pragma once

#include <memory>
#include <vector>

namespace ios
{
// Screens and windows. The built-in screen exists from the start; external
// screens connect and disconnect when a test or scenario says so, each time
// posting "UIScreenDidConnectNotification" or "UIScreenDidDisconnectNotification"
// with the screen as the notification's object. Sizes are in points; a
// screen's mode size is in pixels.
//
// Main thread only.
struct CGSize
{
    double width = 0.0;
    double height = 0.0;
};

class UIViewController;
class UIView;

class UIScreen
{
public:
    UIScreen(double width, double height, double scale) : m_Width(width), m_Height(height), m_Scale(scale) {}
    UIScreen(const UIScreen&) = delete;
    UIScreen& operator=(const UIScreen&) = delete;

    CGSize bounds() const { return {m_Width, m_Height}; }
    double scale() const { return m_Scale; }
    // Only screens of newer systems answer the native scale.
    bool answersNativeScale() const { return m_AnswersNativeScale; }
    double nativeScale() const { return m_NativeScale; }
    void SetNativeScale(double scale)
    {
        m_AnswersNativeScale = true;
        m_NativeScale = scale;
    }
    void SetBounds(double width, double height) { m_Width = width, m_Height = height; }
    // The preferred mode is the screen's full pixel size; the current mode
    // starts as a smaller one until the application picks the preferred one.
    CGSize preferredModeSize() const { return {m_Width * m_Scale, m_Height * m_Scale}; }
    CGSize currentModeSize() const
    {
        return m_CurrentModeSet ? preferredModeSize() : CGSize{m_Width, m_Height};
    }
    void SetCurrentModeToPreferred() { m_CurrentModeSet = true; }
    // 0 scale, 1 insets, 2 none, 3 insets and scale.
    int overscanCompensation() const { return m_OverscanCompensation; }
    void SetOverscanCompensation(int value) { m_OverscanCompensation = value; }

private:
    double m_Width;
    double m_Height;
    double m_Scale;
    double m_NativeScale = 0.0;
    bool m_AnswersNativeScale = false;
    bool m_CurrentModeSet = false;
    int m_OverscanCompensation = 0;
};

// The screen list in connection order; the main screen first. The main screen
// is 320 x 480 points at scale 2 unless ResetScreens said otherwise.
const std::vector<UIScreen*>& GetScreens();
UIScreen* GetMainScreen();
// Drops every external screen (without notifications) and makes a new main screen.
void ResetScreens(double width, double height, double scale);
// Adds a screen and posts the connection notification.
UIScreen* ConnectScreen(double width, double height, double scale);
// Removes a connected screen and posts the disconnection notification; the
// screen object stays valid until the next ResetScreens.
void DisconnectScreen(UIScreen* screen);

class ScreenWindow
{
public:
    ScreenWindow(double width, double height) : m_Width(width), m_Height(height) {}
    ~ScreenWindow();
    ScreenWindow(const ScreenWindow&) = delete;
    ScreenWindow& operator=(const ScreenWindow&) = delete;

    CGSize bounds() const { return {m_Width, m_Height}; }
    UIScreen* screen() const { return m_Screen; }
    void SetScreen(UIScreen* screen) { m_Screen = screen; }
    bool hidden() const { return m_Hidden; }
    void SetHidden(bool hidden) { m_Hidden = hidden; }
    bool isKey() const { return m_Key; }
    // Also makes it the platform's key window.
    void MakeKeyAndVisible();
    UIViewController* rootViewController() const { return m_RootViewController; }
    // The interface turns to an orientation the controller supports when the
    // current one is not, and the controller's view takes the window's size
    // in the interface orientation.
    void SetRootViewController(UIViewController* controller);
    // The root view's bounds: the window's, turned for landscape orientations.
    void ResizeRootView(int orientation);
    // Subviews back to front; adding one already there brings it to the front.
    const std::vector<UIView*>& subviews() const { return m_Subviews; }
    void AddSubview(UIView* view);
    void BringSubviewToFront(UIView* view) { AddSubview(view); }
    void RemoveSubview(UIView* view);

private:
    double m_Width;
    double m_Height;
    UIScreen* m_Screen = nullptr;
    UIViewController* m_RootViewController = nullptr;
    std::vector<UIView*> m_Subviews;
    bool m_Hidden = true;
    bool m_Key = false;
};
} // namespace ios
