#include "Classes/WebViewController.h"

#include <gtest/gtest.h>

#include "Runtime/Player/ClassList/PlayerClassList.h"
#include "Platform/iOS/Foundation/MainQueue.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Testing/ObjectModel/ObjectModelTestEnvironment.h"

namespace
{
testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);

class WebViewControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LinkPlayerClasses();
        // The player changes its pause state only once it has build settings.
        m_BuildSettings = ProduceObject(BuildSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister);
        ASSERT_NE(m_BuildSettings, nullptr);
        SetGameManagerInSlot(kBuildSettingsSlot, static_cast<BuildSettings*>(m_BuildSettings));
        SetPlayerPauseState(1);
        ios::SetStatusBarHidden(true);
    }
    void TearDown() override
    {
        ios::ClearWebViewFailures();
        SetPlayerPauseState(0);
        SetGameManagerInSlot(kBuildSettingsSlot, nullptr);
        DestroyObjectImmediate(m_BuildSettings, 0);
    }
    static void Settle()
    {
        while (ios::RunMainLoopOnce(0.0))
        {
        }
    }

    Object* m_BuildSettings = nullptr;
};
} // namespace

TEST_F(WebViewControllerTest, ViewsHaveTheirFramesAndTheButtonItsTitle)
{
    WebViewController controller;
    EXPECT_EQ(controller.WebView()->Frame(), (ios::CGRect{0, 16, 320, 432}));
    EXPECT_EQ(controller.WebView()->BackgroundColor(), ios::UIColor::White());
    EXPECT_TRUE(controller.WebView()->ScalesPageToFit());
    EXPECT_EQ(controller.WebView()->Delegate(), &controller);
    EXPECT_EQ(controller.CloseButton()->Frame(), (ios::CGRect{0, 448, 320, 32}));
    EXPECT_EQ(controller.CloseButton()->ButtonType(), 1);
    EXPECT_EQ(controller.CloseButton()->Title(), "Close");
    EXPECT_EQ(controller.CloseButton()->BackgroundColor(), ios::UIColor::Clear());
    EXPECT_EQ(controller.WebView()->Superview(), nullptr);
}

TEST_F(WebViewControllerTest, LoadShowsBothViewsOverTheWindowAndTheStatusBar)
{
    WebViewController controller;
    controller.Load("https://example.org/help");
    const std::vector<ios::UIHostedView*> expected = {controller.WebView(), controller.CloseButton()};
    EXPECT_EQ(ios::GetKeyWindow().Subviews(), expected);
    EXPECT_FALSE(ios::IsStatusBarHidden());
    ASSERT_EQ(controller.WebView()->Loads().size(), 1u);
    EXPECT_EQ(controller.WebView()->Loads()[0].text, "https://example.org/help");
    Settle();
    EXPECT_FALSE(controller.WebView()->IsLoading());
    EXPECT_EQ(controller.WebView()->Loads().size(), 1u) << "a page that loads shows no error";
}

TEST_F(WebViewControllerTest, FailingURLShowsTheEscapedErrorPageInTheSameView)
{
    const std::string url = "https://example.org/x?a=<script>alert('1')</script>&b=\"2\"";
    ios::ScriptWebViewFailure(
        url, ios::NSError{-1003, "A server with the specified hostname could not be found: " + url});
    WebViewController controller;
    controller.Load(url);
    Settle();

    ASSERT_EQ(controller.WebView()->Loads().size(), 2u);
    const ios::UIWebView::Load& page = controller.WebView()->Loads()[1];
    EXPECT_TRUE(page.isHTML);
    EXPECT_EQ(page.baseURL, "");
    EXPECT_EQ(page.text,
              "<html><center><font size=+5 color='red'>An error occurred:<br>"
              "A server with the specified hostname could not be found: "
              "https://example.org/x?a=&lt;script&gt;alert(&#39;1&#39;)&lt;/script&gt;&amp;b=&quot;2&quot;"
              "</font></center></html>");
    EXPECT_EQ(page.text.find("<script>"), std::string::npos);

    controller.CloseButton()->SendActionsForControlEvents(ios::UIButton::kControlEventTouchUpInside);
    EXPECT_TRUE(ios::GetKeyWindow().Subviews().empty());
    EXPECT_EQ(GetPlayerPause(), 0);
}

TEST_F(WebViewControllerTest, CloseWhileLoadingRemovesBothViewsAndResumesThePlayer)
{
    {
        WebViewController controller;
        controller.Load("https://example.org/slow");
        EXPECT_TRUE(controller.WebView()->IsLoading());
        controller.CloseButton()->SendActionsForControlEvents(ios::UIButton::kControlEventTouchUpInside);
        EXPECT_EQ(controller.WebView()->Superview(), nullptr);
        EXPECT_EQ(controller.CloseButton()->Superview(), nullptr);
        EXPECT_TRUE(ios::GetKeyWindow().Subviews().empty());
        EXPECT_TRUE(ios::IsStatusBarHidden());
        EXPECT_EQ(GetPlayerPause(), 0);
    }
    // The page's completion finds its view gone and does nothing.
    Settle();
}

TEST_F(WebViewControllerTest, DestroyingTheControllerTakesItsViewsOffTheWindow)
{
    {
        WebViewController controller;
        controller.Load("https://example.org/a");
    }
    EXPECT_TRUE(ios::GetKeyWindow().Subviews().empty());
    Settle();
}

TEST_F(WebViewControllerTest, PlugInsFindTheControllerClassByName)
{
    RegisterWebViewControllerClass();
    const auto* klass =
        dynamic_cast<const WebViewControllerClass*>(ios::ClassFromString("WebViewController"));
    ASSERT_NE(klass, nullptr);
    std::unique_ptr<WebViewController> controller = klass->New();
    ios::UIViewController* asViewController = controller.get();
    EXPECT_NE(asViewController, nullptr);
    controller->Load("https://example.org/from-plugin");
    EXPECT_EQ(ios::GetKeyWindow().Subviews().size(), 2u);
    controller.reset();
    EXPECT_TRUE(ios::GetKeyWindow().Subviews().empty());
    Settle();
}
