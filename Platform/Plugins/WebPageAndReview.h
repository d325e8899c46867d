#pragma once

// The web-page and review plugin: shows a web page over the application's
// key window, with or without its controls (a "Close" button below the page
// that takes it away again), and asks the store for a review of the
// application. The store is not reached from this machine: every review
// request is recorded in order, and so is every page shown. Main thread only.

#include "Platform/iOS/UIKit/WebView.h"

#include <memory>
#include <string>
#include <vector>

namespace plugins
{
struct ShownWebPage
{
    std::string url;
    bool showControls;
    std::unique_ptr<ios::UIWebView> view;
    // Only when the controls are shown.
    std::unique_ptr<ios::UIButton> closeButton;
};

struct ReviewRequest
{
    std::string title;
    std::string message;
    std::string storeAppId;
};

// A null URL shows the empty page ("").
void ShowWebPage(const char* url, bool showControls);
// Null texts are recorded as empty ones.
void AskForReview(const char* title, const char* message, const char* storeAppId);

const std::vector<ShownWebPage>& ShownWebPages();
const std::vector<ReviewRequest>& ReviewRequests();
// Takes every page off the key window and forgets the pages and the review
// requests (tests put the plugin back this way).
void ResetWebPagesAndReviews();
} // namespace plugins
