#pragma once

#include <memory>
#include <string>

#include "Platform/iOS/Foundation/ObjectRuntime.h"
#include "Platform/iOS/UIKit/ViewController.h"
#include "Platform/iOS/UIKit/WebView.h"

// Shows a web page over the whole application window with a "Close" button
// below it; closing removes both and resumes the player. Plug-ins create it,
// finding its class by the name "WebViewController" in the object runtime;
// the engine itself never does.
//
// Main thread only.
class WebViewController : public ios::UIViewController, public ios::UIWebViewDelegate
{
public:
    WebViewController();
    ~WebViewController() override;
    WebViewController(const WebViewController&) = delete;
    WebViewController& operator=(const WebViewController&) = delete;

    // Puts the web view and the button into the key window, shows the status
    // bar and starts loading the URL.
    void Load(const std::string& url);
    // The button's action: removes both views, hides the status bar and sets
    // the player running.
    void Action(ios::UIButton& sender);

    void WebViewDidStartLoad(ios::UIWebView& webView) override;
    void WebViewDidFinishLoad(ios::UIWebView& webView) override;
    // Shows the error page, with the description escaped, in the same view.
    void WebViewDidFailLoadWithError(ios::UIWebView& webView, const ios::NSError& error) override;

    ios::UIWebView* WebView() const { return m_webView; }
    ios::UIButton* CloseButton() const { return m_closeButton; }

private:
    ios::UIWebView* m_webView;
    ios::UIButton* m_closeButton;
};

// The controller's class in the object runtime, under "WebViewController".
class WebViewControllerClass : public ios::ObjectClass
{
public:
    const char* GetName() const override { return "WebViewController"; }
    std::unique_ptr<WebViewController> New() const { return std::make_unique<WebViewController>(); }
};
// Makes the class visible to plug-ins; the application does it at launch.
void RegisterWebViewControllerClass();

// The text with "&", "<", ">", '"' and "'" written as character references.
std::string EscapeHTMLText(const std::string& text);
