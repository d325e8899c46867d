#include "Platform/Plugins/WebPageAndReview.h"

namespace plugins
{
namespace
{
constexpr int kSystemButtonType = 1;
constexpr unsigned kNormalState = 0;
// The page fills the window below the status bar; with the controls the
// close button takes the bottom strip.
constexpr ios::CGRect kPageFrame{0, 16, 320, 464};
constexpr ios::CGRect kPageFrameWithControls{0, 16, 320, 432};
constexpr ios::CGRect kCloseButtonFrame{0, 448, 320, 32};

std::vector<ShownWebPage>& Pages()
{
    static std::vector<ShownWebPage> pages;
    return pages;
}

std::vector<ReviewRequest>& Reviews()
{
    static std::vector<ReviewRequest> reviews;
    return reviews;
}

std::string Text(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}

// The close button's action: the page it belongs to leaves the window.
void ClosePage(void* target, ios::UIButton& sender)
{
    static_cast<ios::UIWebView*>(target)->RemoveFromSuperview();
    sender.RemoveFromSuperview();
}
} // namespace

void ShowWebPage(const char* url, bool showControls)
{
    ShownWebPage page{Text(url), showControls, nullptr, nullptr};
    page.view = std::make_unique<ios::UIWebView>(showControls ? kPageFrameWithControls : kPageFrame);
    page.view->SetBackgroundColor(ios::UIColor::White());
    page.view->SetScalesPageToFit(true);
    ios::UIWindow& window = ios::GetKeyWindow();
    window.AddSubview(page.view.get());
    if (showControls)
    {
        page.closeButton = std::make_unique<ios::UIButton>(kSystemButtonType, kCloseButtonFrame);
        page.closeButton->SetTitle("Close", kNormalState);
        page.closeButton->AddTarget(page.view.get(), &ClosePage, ios::UIButton::kControlEventTouchUpInside);
        window.AddSubview(page.closeButton.get());
    }
    page.view->LoadRequest(page.url);
    Pages().push_back(std::move(page));
}

void AskForReview(const char* title, const char* message, const char* storeAppId)
{
    Reviews().push_back(ReviewRequest{Text(title), Text(message), Text(storeAppId)});
}

const std::vector<ShownWebPage>& ShownWebPages()
{
    return Pages();
}

const std::vector<ReviewRequest>& ReviewRequests()
{
    return Reviews();
}

void ResetWebPagesAndReviews()
{
    // The views leave their window when they are destroyed.
    Pages().clear();
    Reviews().clear();
}
} // namespace plugins
