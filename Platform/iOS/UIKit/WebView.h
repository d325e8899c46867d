#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ios
{
// A small view hierarchy for plug-in views shown over the application: the
// key window with its subviews, the status bar, a web view and a button.
// Pages are never fetched: a web view records what it was asked to load and
// finishes (or fails, as a test scripted) on a later turn of the main run
// loop, so a view can be closed while its page is still loading.
//
// Main thread only.

struct CGRect
{
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    bool operator==(const CGRect&) const = default;
};

struct UIColor
{
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 0.0;

    static UIColor White() { return {1.0, 1.0, 1.0, 1.0}; }
    static UIColor Clear() { return {0.0, 0.0, 0.0, 0.0}; }
    bool operator==(const UIColor&) const = default;
};

class UIWindow;

// A view that can be placed in a window.
class UIHostedView
{
public:
    explicit UIHostedView(const CGRect& frame) : m_Frame(frame) {}
    virtual ~UIHostedView();
    UIHostedView(const UIHostedView&) = delete;
    UIHostedView& operator=(const UIHostedView&) = delete;

    const CGRect& Frame() const { return m_Frame; }
    void SetFrame(const CGRect& frame) { m_Frame = frame; }
    UIWindow* Superview() const { return m_Superview; }
    void RemoveFromSuperview();
    const UIColor& BackgroundColor() const { return m_BackgroundColor; }
    void SetBackgroundColor(const UIColor& color) { m_BackgroundColor = color; }

private:
    friend class UIWindow;
    CGRect m_Frame;
    UIWindow* m_Superview = nullptr;
    UIColor m_BackgroundColor = UIColor::Clear();
};

class UIWindow
{
public:
    UIWindow() = default;
    ~UIWindow();
    UIWindow(const UIWindow&) = delete;
    UIWindow& operator=(const UIWindow&) = delete;

    // Adds the view on top (moving it from another window first).
    void AddSubview(UIHostedView* view);
    const std::vector<UIHostedView*>& Subviews() const { return m_Subviews; }

private:
    friend class UIHostedView;
    std::vector<UIHostedView*> m_Subviews;
};

// The application's key window.
UIWindow& GetKeyWindow();
void SetStatusBarHidden(bool hidden);
bool IsStatusBarHidden();

class UIWebView;
struct NSError
{
    NSError() = default;
    NSError(int errorCode, std::string description, std::string failureReason = {})
        : code(errorCode), localizedDescription(std::move(description)),
          localizedFailureReason(std::move(failureReason))
    {
    }

    int code = 0;
    std::string localizedDescription;
    std::string localizedFailureReason;
};

class UIWebViewDelegate
{
public:
    virtual ~UIWebViewDelegate() = default;
    virtual void WebViewDidStartLoad(UIWebView& webView) = 0;
    virtual void WebViewDidFinishLoad(UIWebView& webView) = 0;
    virtual void WebViewDidFailLoadWithError(UIWebView& webView, const NSError& error) = 0;
};

class UIWebView : public UIHostedView
{
public:
    // What the view was asked to show, in order.
    struct Load
    {
        bool isHTML = false;
        std::string text; // the URL, or the HTML text
        std::string baseURL;
    };

    explicit UIWebView(const CGRect& frame);
    ~UIWebView() override;

    void SetDelegate(UIWebViewDelegate* delegate) { m_Delegate = delegate; }
    UIWebViewDelegate* Delegate() const { return m_Delegate; }
    bool ScalesPageToFit() const { return m_ScalesPageToFit; }
    void SetScalesPageToFit(bool scales) { m_ScalesPageToFit = scales; }

    // Starts loading the URL; the delegate hears of the start at once and of
    // the end on a later turn of the main run loop.
    void LoadRequest(const std::string& url);
    // Shows the HTML text (not loaded from anywhere, so it always finishes).
    void LoadHTMLString(const std::string& html, const std::string& baseURL);
    bool IsLoading() const { return m_PendingLoads > 0; }
    const std::vector<Load>& Loads() const { return m_Loads; }

private:
    void Finish(const std::string& url);

    UIWebViewDelegate* m_Delegate = nullptr;
    bool m_ScalesPageToFit = false;
    int m_PendingLoads = 0;
    std::vector<Load> m_Loads;
    // Lets a queued completion find out that its view is gone.
    std::shared_ptr<UIWebView*> m_Self;
};

// Loads of this URL fail with the error (tests); an empty description clears it.
void ScriptWebViewFailure(const std::string& url, const NSError& error);
void ClearWebViewFailures();

// A button: its type, title and one action per control-event mask.
class UIButton : public UIHostedView
{
public:
    typedef void (*Action)(void* target, UIButton& sender);
    static const unsigned kControlEventTouchUpInside = 64;

    UIButton(int buttonType, const CGRect& frame) : UIHostedView(frame), m_ButtonType(buttonType) {}

    int ButtonType() const { return m_ButtonType; }
    void SetTitle(const std::string& title, unsigned state);
    // The title of the normal state (0).
    const std::string& Title() const { return m_Title; }
    void AddTarget(void* target, Action action, unsigned controlEvents);
    // What a tap does: runs every action registered for any of the events.
    void SendActionsForControlEvents(unsigned controlEvents);

private:
    struct Target
    {
        void* target;
        Action action;
        unsigned events;
    };
    int m_ButtonType;
    std::string m_Title;
    std::vector<Target> m_Targets;
};
} // namespace ios
