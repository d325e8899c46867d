/*
 * Keeps the links between windows and their views consistent, and plays out web loads and button
 * actions. A web request is recorded and announced at once, then ended by a closure on the main
 * queue that looks up the URL among the scripted failures and tells the delegate the outcome.
 * Windows and views hold plain pointers to each other, so each side's destructor undoes the link.
 */
#include "Platform/iOS/UIKit/WebView.h"

#include <algorithm>
#include <map>

#include "Platform/iOS/Foundation/MainQueue.h"

namespace ios
{
namespace
{
bool s_StatusBarHidden = true;
std::map<std::string, NSError>& Failures()
{
    static std::map<std::string, NSError> s_Failures;
    return s_Failures;
}
} // namespace

UIHostedView::~UIHostedView()
{
    RemoveFromSuperview();
}

void UIHostedView::RemoveFromSuperview()
{
    if (m_Superview == nullptr)
        return;
    std::vector<UIHostedView*>& siblings = m_Superview->m_Subviews;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_Superview = nullptr;
}

UIWindow::~UIWindow()
{
    // Clears the back pointers directly; RemoveFromSuperview would erase from the list this loop
    // is walking.
    for (UIHostedView* view : m_Subviews)
        view->m_Superview = nullptr;
}

void UIWindow::AddSubview(UIHostedView* view)
{
    if (view == nullptr)
        return;
    // Taking the view out first keeps it in one list, once. Adding it again to the same window
    // therefore moves it to the top.
    view->RemoveFromSuperview();
    m_Subviews.push_back(view);
    view->m_Superview = this;
}

UIWindow& GetKeyWindow()
{
    static UIWindow s_KeyWindow;
    return s_KeyWindow;
}

void SetStatusBarHidden(bool hidden)
{
    s_StatusBarHidden = hidden;
}
bool IsStatusBarHidden()
{
    return s_StatusBarHidden;
}

UIWebView::UIWebView(const CGRect& frame) : UIHostedView(frame), m_Self(std::make_shared<UIWebView*>(this)) {}

UIWebView::~UIWebView()
{
    *m_Self = nullptr;
}

void UIWebView::LoadRequest(const std::string& url)
{
    m_Loads.push_back(Load{false, url, ""});
    // Counted before the delegate is told, so IsLoading is already true inside
    // WebViewDidStartLoad.
    ++m_PendingLoads;
    if (m_Delegate != nullptr)
        m_Delegate->WebViewDidStartLoad(*this);
    // The closure holds a weak reference and its own copy of the URL, so it neither keeps the
    // view's cell alive nor depends on the caller's string.
    std::weak_ptr<UIWebView*> self = m_Self;
    DispatchAsyncMain(
        [self, url]
        {
            if (std::shared_ptr<UIWebView*> view = self.lock(); view && *view != nullptr)
                (*view)->Finish(url);
        });
}

void UIWebView::LoadHTMLString(const std::string& html, const std::string& baseURL)
{
    // Recorded only: the pending count does not change and the delegate hears nothing.
    m_Loads.push_back(Load{true, html, baseURL});
}

void UIWebView::Finish(const std::string& url)
{
    // Lowered even without a delegate. With two requests open, the first end takes the count from
    // 2 to 1 and IsLoading stays true.
    --m_PendingLoads;
    if (m_Delegate == nullptr)
        return;
    // Looked up when the load ends, so a failure scripted after LoadRequest but before this turn
    // still applies.
    const auto failure = Failures().find(url);
    if (failure != Failures().end())
        m_Delegate->WebViewDidFailLoadWithError(*this, failure->second);
    else
        m_Delegate->WebViewDidFinishLoad(*this);
}

void ScriptWebViewFailure(const std::string& url, const NSError& error)
{
    if (error.localizedDescription.empty())
        Failures().erase(url);
    else
        Failures()[url] = error;
}

void ClearWebViewFailures()
{
    Failures().clear();
}

void UIButton::SetTitle(const std::string& title, unsigned state)
{
    if (state == 0)
        m_Title = title;
}

void UIButton::AddTarget(void* target, Action action, unsigned controlEvents)
{
    // Repeated registrations are kept, and each one runs.
    m_Targets.push_back(Target{target, action, controlEvents});
}

void UIButton::SendActionsForControlEvents(unsigned controlEvents)
{
    // An action may remove or destroy the button's owner; work on a copy.
    const std::vector<Target> targets = m_Targets;
    for (const Target& target : targets)
        if ((target.events & controlEvents) != 0)
            target.action(target.target, *this);
}
} // namespace ios
