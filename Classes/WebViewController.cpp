/*
 * Creates a web view and a close button once, puts them into the key window on Load and takes them
 * out again on Action. The controller owns both views and the window merely shows them, so Load
 * can follow Action with the same objects. A failed load replaces the page with an error text
 * built through EscapeHTMLText.
 */
#include "Classes/WebViewController.h"

#include "Runtime/Player/Loop/PlayerLoop.h"

namespace
{
const int kSystemButtonType = 1;
const unsigned kNormalState = 0;

// target must be the WebViewController pointer given to AddTarget. The class has two bases, so a
// pointer to one of them, passed as void*, could make this cast yield a wrong address.
void CloseButtonAction(void* target, ios::UIButton& sender)
{
    static_cast<WebViewController*>(target)->Action(sender);
}
} // namespace

// Works in one pass over the input, so the ampersands it writes are not escaped again: R&D becomes
// R&amp;D.
std::string EscapeHTMLText(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text)
    {
        switch (c)
        {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
            break;
        }
    }
    return escaped;
}

void RegisterWebViewControllerClass()
{
    ios::RegisterApplicationClass(std::make_shared<WebViewControllerClass>());
}

WebViewController::WebViewController()
{
    // Fixed layout for a 320 x 480 window: 16 points stay free on top, the page ends at 16 + 432 =
    // 448, and the button fills the last 32.
    m_webView = new ios::UIWebView(ios::CGRect{0, 16, 320, 432});
    m_webView->SetBackgroundColor(ios::UIColor::White());
    m_webView->SetScalesPageToFit(true);
    m_webView->SetDelegate(this);

    m_closeButton = new ios::UIButton(kSystemButtonType, ios::CGRect{0, 448, 320, 32});
    m_closeButton->SetTitle("Close", kNormalState);
    m_closeButton->SetBackgroundColor(ios::UIColor::Clear());
    m_closeButton->AddTarget(this, &CloseButtonAction, ios::UIButton::kControlEventTouchUpInside);
}

WebViewController::~WebViewController()
{
    // Both views leave the window before they are deleted, and the delegate is cleared so that the
    // web view no longer refers to this controller.
    m_webView->RemoveFromSuperview();
    m_closeButton->RemoveFromSuperview();
    m_webView->SetDelegate(nullptr);
    delete m_webView;
    delete m_closeButton;
}

void WebViewController::Load(const std::string& url)
{
    ios::UIWindow& window = ios::GetKeyWindow();
    window.AddSubview(m_webView);
    window.AddSubview(m_closeButton);
    ios::SetStatusBarHidden(false);
    m_webView->LoadRequest(url);
}

void WebViewController::Action(ios::UIButton&)
{
    m_webView->RemoveFromSuperview();
    m_closeButton->RemoveFromSuperview();
    ios::SetStatusBarHidden(true);
    SetPlayerPause(0, true);
}

void WebViewController::WebViewDidStartLoad(ios::UIWebView&) {}

void WebViewController::WebViewDidFinishLoad(ios::UIWebView&) {}

void WebViewController::WebViewDidFailLoadWithError(ios::UIWebView& webView, const ios::NSError& error)
{
    // The description may quote the URL that failed; escaped, it stays text.
    webView.LoadHTMLString("<html><center><font size=+5 color='red'>An error occurred:<br>" +
                               EscapeHTMLText(error.localizedDescription) + "</font></center></html>",
                           "");
}
