#include "Platform/iOS/UIKit/ViewController.h"

#include <cmath>
#include <numbers>

#include "Platform/iOS/UIKit/Application.h"

namespace ios
{
namespace
{
int s_StatusBarOrientation = 1;
int s_DeviceOrientation = 1;
bool s_AnimationsEnabled = true;
int s_OpenTransactions = 0;
ScreenWindow* s_KeyWindow = nullptr;

double OrientationAngle(int orientation)
{
    switch (orientation)
    {
    case 2: return std::numbers::pi;
    case 3: return std::numbers::pi / 2.0;
    case 4: return -std::numbers::pi / 2.0;
    default: return 0.0;
    }
}

bool IsLandscape(int orientation) { return orientation == 3 || orientation == 4; }

bool SystemVersionAtLeast8()
{
    return std::atof(GetSystemVersion().c_str()) >= 8.0;
}

void TurnInterface(int to)
{
    UIViewController* root = s_KeyWindow != nullptr ? s_KeyWindow->rootViewController() : nullptr;
    const int from = s_StatusBarOrientation;
    if (root == nullptr || to == from || !root->shouldAutorotate() ||
        (root->supportedInterfaceOrientations() & (1 << to)) == 0)
        return;
    if (SystemVersionAtLeast8())
    {
        const double angle = OrientationAngle(to) - OrientationAngle(from);
        CGAffineTransform transform;
        transform.a = std::cos(angle);
        transform.b = std::sin(angle);
        transform.c = -transform.b;
        transform.d = transform.a;
        UIViewControllerTransitionCoordinator coordinator(transform);
        CGSize size = s_KeyWindow->bounds();
        if (IsLandscape(from) != IsLandscape(to))
            size = CGSize{size.height, size.width};
        root->viewWillTransitionToSize(size, &coordinator);
        s_StatusBarOrientation = to;
        s_KeyWindow->ResizeRootView(to);
        coordinator.Finish();
        return;
    }
    root->willRotateToInterfaceOrientation(to, 0.3);
    s_StatusBarOrientation = to;
    s_KeyWindow->ResizeRootView(to);
    root->didRotateFromInterfaceOrientation(from);
}
} // namespace

void UIViewControllerTransitionCoordinator::animateAlongsideTransition(std::function<void()> alongside,
                                                                       std::function<void()> completion)
{
    if (alongside)
        m_Alongside.push_back(std::move(alongside));
    if (completion)
        m_Completions.push_back(std::move(completion));
}

void UIViewControllerTransitionCoordinator::Finish()
{
    for (auto& step : m_Alongside)
        step();
    for (auto& step : m_Completions)
        step();
    m_Alongside.clear();
    m_Completions.clear();
}

int UIViewController::interfaceOrientation() const { return s_StatusBarOrientation; }

int GetStatusBarOrientation() { return s_StatusBarOrientation; }
void SetStatusBarOrientation(int orientation) { s_StatusBarOrientation = orientation; }
int GetDeviceOrientation() { return s_DeviceOrientation; }
bool AreViewAnimationsEnabled() { return s_AnimationsEnabled; }
void SetViewAnimationsEnabled(bool enabled) { s_AnimationsEnabled = enabled; }
void BeginAnimationTransaction() { ++s_OpenTransactions; }
void CommitAnimationTransaction() { --s_OpenTransactions; }
int GetOpenAnimationTransactions() { return s_OpenTransactions; }
ScreenWindow* GetKeyScreenWindow() { return s_KeyWindow; }
void SetKeyScreenWindow(ScreenWindow* window) { s_KeyWindow = window; }

void RotateDevice(int orientation)
{
    if (orientation < 1 || orientation > 4)
        return;
    s_DeviceOrientation = orientation;
    TurnInterface(orientation);
}

void AttemptRotationToDeviceOrientation() { TurnInterface(s_DeviceOrientation); }

void ResetInterfaceState()
{
    s_StatusBarOrientation = s_DeviceOrientation = 1;
    s_AnimationsEnabled = true;
    s_OpenTransactions = 0;
    s_KeyWindow = nullptr;
}
} // namespace ios
