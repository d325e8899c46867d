/*
 * Keeps one process-wide list of screens, built on first use, and handles the windows' key state,
 * root view size and subview order. Connecting and disconnecting change the list first and post
 * the notification second, so an observer reading GetScreens sees the new state. Windows hold
 * plain pointers to controllers and subviews and own neither.
 */
#include "Platform/iOS/UIKit/Screen.h"

#include <algorithm>

#include "Platform/iOS/Foundation/NotificationCenter.h"
#include "Platform/iOS/UIKit/Touch.h"
#include "Platform/iOS/UIKit/ViewController.h"

namespace ios
{
namespace
{
// The owned list keeps a screen alive after it disconnects; the connected list points into it and
// has the main screen at the front.
struct ScreenList
{
    std::vector<std::unique_ptr<UIScreen>> owned;
    std::vector<UIScreen*> connected;
};

ScreenList& List()
{
    static ScreenList list = []
    {
        ScreenList made;
        made.owned.push_back(std::make_unique<UIScreen>(320.0, 480.0, 2.0));
        made.connected.push_back(made.owned.back().get());
        return made;
    }();
    return list;
}
} // namespace

const std::vector<UIScreen*>& GetScreens()
{
    return List().connected;
}

UIScreen* GetMainScreen()
{
    return List().connected.front();
}

void ResetScreens(double width, double height, double scale)
{
    ScreenList& list = List();
    // Destroys every screen made so far, disconnected ones included, so pointers obtained earlier
    // must not be used after this.
    list.owned.clear();
    list.connected.clear();
    list.owned.push_back(std::make_unique<UIScreen>(width, height, scale));
    list.connected.push_back(list.owned.back().get());
}

UIScreen* ConnectScreen(double width, double height, double scale)
{
    ScreenList& list = List();
    list.owned.push_back(std::make_unique<UIScreen>(width, height, scale));
    UIScreen* screen = list.owned.back().get();
    list.connected.push_back(screen);
    PostNotification(Notification{"UIScreenDidConnectNotification", screen, {}});
    return screen;
}

void DisconnectScreen(UIScreen* screen)
{
    ScreenList& list = List();
    auto found = std::find(list.connected.begin(), list.connected.end(), screen);
    // An unknown or already disconnected screen is ignored, and so is the main screen, which keeps
    // GetMainScreen's front() valid.
    if (found == list.connected.end() || found == list.connected.begin())
        return;
    list.connected.erase(found);
    PostNotification(Notification{"UIScreenDidDisconnectNotification", screen, {}});
}

ScreenWindow::~ScreenWindow()
{
    // The platform keeps a plain pointer to the key window, which would dangle once this window is
    // gone.
    if (GetKeyScreenWindow() == this)
        SetKeyScreenWindow(nullptr);
}

void ScreenWindow::MakeKeyAndVisible()
{
    m_Key = true;
    m_Hidden = false;
    SetKeyScreenWindow(this);
}

void ScreenWindow::SetRootViewController(UIViewController* controller)
{
    m_RootViewController = controller;
    if (controller == nullptr)
        return;
    int orientation = GetStatusBarOrientation();
    const int mask = controller->supportedInterfaceOrientations();
    // Bit n of the mask stands for orientation n. With orientation 1 and mask 24 (bits 3 and 4),
    // candidates 1 and 2 fail and 3 is taken. If none of bits 1 to 4 is set, the orientation stays
    // as it is.
    if ((mask & (1 << orientation)) == 0)
        for (int candidate = 1; candidate <= 4; ++candidate)
            if ((mask & (1 << candidate)) != 0)
            {
                orientation = candidate;
                SetStatusBarOrientation(orientation);
                break;
            }
    ResizeRootView(orientation);
}

void ScreenWindow::ResizeRootView(int orientation)
{
    UIView* view = m_RootViewController != nullptr ? m_RootViewController->view() : nullptr;
    if (view == nullptr)
        return;
    // The window's own size stays the portrait one: a 320 x 480 window gives its root view 480 x
    // 320 in orientation 3 or 4.
    const bool landscape = orientation == 3 || orientation == 4;
    view->SetBounds(landscape ? m_Height : m_Width, landscape ? m_Width : m_Height);
}

void ScreenWindow::AddSubview(UIView* view)
{
    // Removing first keeps each view in the list once and moves one already present to the end,
    // which is the front.
    RemoveSubview(view);
    m_Subviews.push_back(view);
}

void ScreenWindow::RemoveSubview(UIView* view)
{
    m_Subviews.erase(std::remove(m_Subviews.begin(), m_Subviews.end(), view), m_Subviews.end());
}
} // namespace ios
