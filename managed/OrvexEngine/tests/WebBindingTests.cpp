#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "Platform/iOS/Foundation/MainQueue.h"
#include "Platform/Zembla/ClassBuilder.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Files/Loading/AsyncOperation.h"
#include "Runtime/Files/WWW/WWW.h"
#include "Runtime/Files/WWW/WWWBundleStream.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Screenshot/Screenshot.h"
#include "Platform/iOS/UIKit/Device.h"
#include "Testing/LogCapture.h"
#include "Testing/Sky/LoopbackHttpServer.h"
#include "managed/OrvexEngine/Application.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "managed/OrvexEngine/WWW.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"

using OrvexEngine::testing::RaisedException;
using zembla::Array;
using zembla::Ref;
using zembla::String;

namespace
{
// Exception type and message, in the form RaisedException returns them, so one comparison checks
// both.
const std::pair<std::string, std::string> kDisposed{"System.NullReferenceException",
                                                    "WWW class has already been disposed."};

Ref<String> Text(const char* utf8)
{
    return String::FromUtf8(utf8);
}

Ref<Array<Ref<String>>> Strings(std::initializer_list<const char*> texts)
{
    Ref<Array<Ref<String>>> array = Array<Ref<String>>::New(static_cast<int32_t>(texts.size()));
    int32_t i = 0;
    for (const char* text : texts)
        array->Data()[i++] = Text(text);
    return array;
}

Ref<Array<uint8_t>> Bytes(const std::string& bytes)
{
    Ref<Array<uint8_t>> array = Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), array->Data());
    return array;
}

// The length is passed explicitly, so zero bytes in a body are kept and an empty array gives an
// empty string.
std::string ToString(Ref<Array<uint8_t>> bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes->Data()), static_cast<size_t>(bytes->Length()));
}

// Disposes the managed request at the end of a test, cancelling it.
struct Disposing
{
    Ref<OrvexEngine::WWW> request;
    // Runs on an early return from a failed ASSERT too, and before TearDown stops the server,
    // because the test body's locals are gone by then.
    ~Disposing() { request->DestroyWWW(true); }
};

class WebBindingTest : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs against a server that
    // did not start.
    void SetUp() override { ASSERT_TRUE(m_Server.Start()); }
    void TearDown() override { m_Server.Stop(); }

    // Starts a request to a path on the loopback server. Null post data makes it a GET and
    // non-null data a POST; headers are a flat list of name, value, name, value.
    Ref<OrvexEngine::WWW> Open(const std::string& path, Ref<Array<uint8_t>> postData = Ref<Array<uint8_t>>(),
                               Ref<Array<Ref<String>>> headers = Ref<Array<Ref<String>>>())
    {
        Ref<OrvexEngine::WWW> request = zembla::New<OrvexEngine::WWW>();
        request->InitWWW(Text(m_Server.Url(path).c_str()), postData, headers);
        return request;
    }

    // Turns the main loop and polls the bundle streams until the condition holds. The condition is
    // asked before the clock, so one met in the last turn still counts; a timeout returns false,
    // which the caller's ASSERT reports, instead of hanging the test run.
    static bool FramesUntil(const std::function<bool()>& done, double seconds = 20.0)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // Downloads advance on this thread, inside these two calls; sleeping here instead
            // would leave the request where it is.
            ios::RunMainLoopOnce(0.005);
            WWWBundleStream::PollAll();
        }
        return true;
    }

    LoopbackHttpServer m_Server;
};
} // namespace

// The flat list {"A", "1", "B"} has an odd length: A pairs with 1, and B, left without a value, is
// dropped and never reaches the server.
TEST_F(WebBindingTest, FlatHeadersPairUpAndWithoutPostDataTheRequestIsAGet)
{
    LoopbackHttpResponse response;
    response.body = "sky";
    m_Server.Serve("/get", response);
    Ref<OrvexEngine::WWW> request = Open("/get", Ref<Array<uint8_t>>(), Strings({"A", "1", "B"}));
    Disposing disposing{request};
    ASSERT_TRUE(FramesUntil([&] { return request->get_isDone(); }));
    EXPECT_TRUE(request->get_error().IsNull());
    EXPECT_EQ(ToString(request->get_bytes()), "sky");
    EXPECT_FLOAT_EQ(request->get_progress(), 1.0f);
    // The status line is part of the header text, under a "Status" name that the test server was
    // not asked to send.
    EXPECT_NE(request->get_responseHeadersString()->ToUtf8().find("Status: HTTP/1.1 200"), std::string::npos);
    const std::vector<LoopbackHttpRequest> sent = m_Server.Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].Header("A"), "1");
    EXPECT_FALSE(sent[0].HasHeader("B"));
    // This header was not in the list given to Open; it is added to the request on the way out.
    EXPECT_EQ(sent[0].Header("X-Orvex-Version"), "5.3.0p0");
}

// A 404 still counts as done. The outcome shows in get_error, and the body "gone" is held back:
// get_bytes gives an empty array, not null and not the server's text.
TEST_F(WebBindingTest, PostDataIsSentAndAFailedRequestGivesItsErrorAndAnEmptyArray)
{
    LoopbackHttpResponse missing;
    missing.status = 404;
    missing.body = "gone";
    m_Server.Serve("/missing", missing);
    Ref<OrvexEngine::WWW> request = Open("/missing", Bytes("name=sky"));
    Disposing disposing{request};
    ASSERT_TRUE(FramesUntil([&] { return request->get_isDone(); }));
    ASSERT_FALSE(request->get_error().IsNull());
    EXPECT_EQ(request->get_error()->ToUtf8(), "not found");
    Ref<Array<uint8_t>> bytes = request->get_bytes();
    ASSERT_FALSE(bytes.IsNull());
    EXPECT_EQ(bytes->Length(), 0);
    const std::vector<LoopbackHttpRequest> sent = m_Server.Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].body, "name=sky");
}

TEST_F(WebBindingTest, BytesAreEmptyWhileRunningAndEveryGetterRaisesAfterDisposal)
{
    LoopbackHttpResponse stalled;
    stalled.body = "never";
    // The reply stops after its headers, so the request stays unfinished for as long as the test
    // needs to look at it.
    stalled.stallAfterHeaders = true;
    m_Server.Serve("/stall", stalled);
    Ref<OrvexEngine::WWW> request = Open("/stall");
    // Waits until the server has seen the request, so the getters below are asked about a transfer
    // under way and not one still waiting to start.
    ASSERT_TRUE(FramesUntil([&] { return m_Server.RequestCount("/stall") == 1; }));
    Ref<Array<uint8_t>> early = request->get_bytes();
    ASSERT_FALSE(early.IsNull());
    EXPECT_EQ(early->Length(), 0);
    EXPECT_FALSE(request->get_isDone());

    // Disposal clears m_Ptr, and the getters tell a disposed request by that: they raise instead
    // of returning a default value.
    request->DestroyWWW(true);
    EXPECT_EQ(request->m_Ptr, nullptr);
    EXPECT_EQ(RaisedException([&] { request->get_isDone(); }), kDisposed);
    EXPECT_EQ(RaisedException([&] { request->get_progress(); }), kDisposed);
    EXPECT_EQ(RaisedException([&] { request->get_error(); }), kDisposed);
    EXPECT_EQ(RaisedException([&] { request->get_responseHeadersString(); }), kDisposed);
    EXPECT_EQ(RaisedException([&] { request->get_bytes(); }), kDisposed);
    request->DestroyWWW(true); // a second disposal does nothing
}

namespace
{
// A download whose kind, security answer, body, headers and state a test chooses.
class FixedDownload : public ::WWW
{
public:
    // The defaults describe a finished download with a small body; the kind and the security
    // answer have none, so a test has to choose them.
    FixedDownload(int32_t type, int32_t security, std::string body = "data", std::string headers = "",
                  bool done = true)
        : ::WWW(false, 0, 0, 0), m_Type(type), m_Security(security), m_Body(std::move(body)), m_Done(done)
    {
        // This field belongs to the base class, so it can't be set in the initialiser list.
        m_ResponseHeaders = std::move(headers);
    }

    // Points into m_Body, which is not changed after construction, so the pointer holds for as
    // long as this object lives.
    const uint8_t* GetData() override { return reinterpret_cast<const uint8_t*>(m_Body.data()); }
    const uint8_t* GetPartialData() override { return GetData(); }
    size_t GetSize() override { return m_Body.size(); }
    size_t GetPartialSize() override { return m_Body.size(); }
    double GetETA() override { return 0.0; }
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    void Cancel() override {}
    // One flag decides the progress and both "finished" answers, so they can't contradict each
    // other.
    float GetProgress() override { return m_Done ? 1.0f : 0.5f; }
    float GetUploadProgress() override { return 1.0f; }
    const char* GetUrl() override { return "http://127.0.0.1/"; }
    bool HasDownloadFinished() override { return m_Done; }
    void WaitUntilDone() override {}
    // In these tests 0 makes get_bytes raise a SecurityException, while 1 lets the bytes through.
    int32_t HasCrossDomainPolicy() override { return m_Security; }
    int32_t GetKind() override { return m_Type; }
    bool IsDownloadingDone() override { return m_Done; }

private:
    int32_t m_Type;
    int32_t m_Security;
    std::string m_Body;
    bool m_Done;
};
} // namespace

// The two refusals differ in form: a download of kind 2 logs an error and returns null, while a
// security answer of 0 raises an exception.
TEST_F(WebBindingTest, CachedDownloadsAndRefusedPoliciesHandNoBytes)
{
    Ref<OrvexEngine::WWW> cached = zembla::New<OrvexEngine::WWW>();
    cached->m_Ptr = new FixedDownload(2, 1);
    Disposing disposeCached{cached};
    {
        // The inner scope ends the capture right after the one call that is expected to log.
        LogCapture capture;
        capture.Expect("WWWCached data can only be accessed using the assetBundle property!");
        EXPECT_TRUE(cached->get_bytes().IsNull());
    }

    Ref<OrvexEngine::WWW> refused = zembla::New<OrvexEngine::WWW>();
    refused->m_Ptr = new FixedDownload(1, 0);
    Disposing disposeRefused{refused};
    EXPECT_EQ(RaisedException([&] { refused->get_bytes(); }),
              (std::pair<std::string, std::string>{"System.Security.SecurityException",
                                                   "No valid crossdomain policy available to allow access"}));
}

namespace
{
// A native operation that keeps what is set on it and reports its own destruction through a
// caller's flag. The flag must outlive the object, because the destructor writes to it.
class RecordingOperation : public ::AsyncOperation
{
public:
    explicit RecordingOperation(bool* destroyed) : m_Destroyed(destroyed) {}
    ~RecordingOperation() override { *m_Destroyed = true; }
    bool IsDone() override { return true; }
    float GetProgress() override { return 0.5f; }
    int GetPriority() override { return m_Priority; }
    void SetPriority(int priority) override { m_Priority = priority; }
    bool GetAllowSceneActivation() override { return m_Allow; }
    void SetAllowSceneActivation(bool allow) override { m_Allow = allow; }

private:
    bool* m_Destroyed;
    // Starts away from 0, so a priority of 0 read back later must have been written by the
    // binding.
    int m_Priority = 7;
    bool m_Allow = true;
};
} // namespace

// Setting -3 logs an error and still goes through as 0, replacing the initial 7. Without a native
// object, both the getter and the setter raise.
TEST(AsyncOperationBindings, ForwardToTheOperationAndANegativePriorityBecomesZero)
{
    bool destroyed = false;
    Ref<OrvexEngine::AsyncOperation> operation = zembla::New<OrvexEngine::AsyncOperation>();
    operation->m_Ptr = new RecordingOperation(&destroyed);
    EXPECT_TRUE(operation->get_isDone());
    EXPECT_FLOAT_EQ(operation->get_progress(), 0.5f);
    operation->set_allowSceneActivation(false);
    EXPECT_FALSE(operation->get_allowSceneActivation());
    {
        LogCapture capture;
        capture.Expect("Priority can't be set to negative value");
        operation->set_priority(-3);
    }
    EXPECT_EQ(operation->get_priority(), 0);
    operation->InternalDestroy();
    EXPECT_TRUE(destroyed);
    // The native object is gone after InternalDestroy, so the test nulls the pointer itself before
    // it uses the managed object again; the calls below then meet null and not freed memory.
    operation->m_Ptr = nullptr;

    const std::pair<std::string, std::string> getRef{"System.NullReferenceException", "GetRef"};
    EXPECT_EQ(RaisedException([&] { operation->get_isDone(); }), getRef);
    EXPECT_EQ(RaisedException([&] { operation->set_priority(1); }), getRef);
}

TEST(ApplicationBindings, PlayerFactsAndTheFrameRateTarget)
{
    EXPECT_FALSE(OrvexEngine::Application::get_isEditor());
    EXPECT_EQ(OrvexEngine::Application::get_platform(), 8);
    const std::string dataPath = OrvexEngine::Application::get_dataPath()->ToUtf8();
    EXPECT_EQ(std::filesystem::path(dataPath).filename(), "Data") << dataPath;

    // The target is shared by the whole process. The check below is an EXPECT, which does not
    // return, so the old value is put back even when it fails.
    const int32_t before = GetTargetFrameRate();
    OrvexEngine::Application::set_targetFrameRate(45);
    EXPECT_EQ(GetTargetFrameRate(), 45);
    SetTargetFrameRate(before);
}

TEST(ApplicationBindings, LinksAreRecordedNeverRunAndScreenshotsOnlyRequested)
{
    // mkdtemp overwrites the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/orvex-app-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const char* previous = std::getenv("XDG_DATA_HOME");
    // Copied before setenv, which may invalidate the text that getenv returned. The pointer is
    // afterwards only compared with null, to tell an unset variable from an empty one.
    const std::string saved = previous != nullptr ? previous : "";
    setenv("XDG_DATA_HOME", pattern, 1);

    // The count runs on across the process, so the test checks its growth by one and not an
    // absolute value.
    const int opened = ios::GetOpenedURLCount();
    // The space and the shell syntax must come back character for character: the link is recorded
    // as text, neither escaped nor run.
    OrvexEngine::Application::OpenURL(Text("https://example.org/a b;$(touch x)"));
    ASSERT_EQ(ios::GetOpenedURLCount(), opened + 1);
    EXPECT_EQ(ios::GetLastOpenedURL(), "https://example.org/a b;$(touch x)");

    // The persistent path is derived from XDG_DATA_HOME, and relative screenshot names are placed
    // under it.
    const std::string documents = std::string(pattern) + "/orvex3d/Documents";
    EXPECT_EQ(OrvexEngine::Application::get_persistentDataPath()->ToUtf8(), documents);

    // The size factor is clamped to the range 0 to 16: 40 becomes 16 here, and -2 becomes 0 below.
    // Each new request replaces the path and factor of the one before.
    OrvexEngine::Application::CaptureScreenshot(Text("shot.png"), 40);
    EXPECT_TRUE(IsScreenshotRequested());
    EXPECT_EQ(GetRequestedScreenshotPath(), (documents + "/shot.png").c_str());
    EXPECT_EQ(GetRequestedScreenshotSizeFactor(), 16);
    OrvexEngine::Application::CaptureScreenshot(Text("second.png"), -2);
    EXPECT_EQ(GetRequestedScreenshotPath(), (documents + "/second.png").c_str());
    EXPECT_EQ(GetRequestedScreenshotSizeFactor(), 0);
    // Leaves a factor of 3 behind, so the 0 checked after the short form can't be a remnant of the
    // earlier -2 request.
    OrvexEngine::Application::CaptureScreenshot(Text("plain.png"), 3);
    OrvexEngine::Application::CaptureScreenshot(Text("third.png"));
    EXPECT_EQ(GetRequestedScreenshotPath(), (documents + "/third.png").c_str());
    EXPECT_EQ(GetRequestedScreenshotSizeFactor(), 0) << "the short form asks for no size factor";
    ClearScreenshotRequest();
    EXPECT_FALSE(IsScreenshotRequested());

    // Setting the variable to an empty string is not the same as unsetting it, so the two cases
    // are restored differently.
    if (previous != nullptr)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(pattern);
}

TEST(ApplicationBindings, ReachabilityFollowsThePlatform)
{
    struct Case
    {
        ios::Reachability reachability;
        OrvexEngine::NetworkReachability expected;
    };
    using OrvexEngine::NetworkReachability;
    // An unknown state is reported as unreachable, the same as no network at all.
    const Case cases[] = {
        {ios::Reachability::kNone, NetworkReachability::Unreachable},
        {ios::Reachability::kCellular, NetworkReachability::CarrierDataNetwork},
        {ios::Reachability::kWiFi, NetworkReachability::LocalAreaNetwork},
        {ios::Reachability::kUnknown, NetworkReachability::Unreachable},
    };
    for (const Case& c : cases)
    {
        ios::SetReachability(c.reachability);
        EXPECT_EQ(OrvexEngine::Application::get_internetReachability(), c.expected)
            << static_cast<int>(c.reachability);
    }
    // The simulated state is global, so the loop must not leave its last case, kUnknown, behind
    // for later tests.
    ios::SetReachability(ios::Reachability::kWiFi);
}

namespace
{
// Does nothing; it only takes up places in the callback list.
void OtherListener(const char*, const char*, int, bool) {}
} // namespace

// Defining the forwarder twice takes one place in the list and undefining it once frees that
// place. With the list full, the registration is refused with a logged error and the size stays at
// kMaxCallback.
TEST(ApplicationBindings, TheLogForwarderIsAddedOnceRemovedAndRefusedByAFullList)
{
    GlobalCallbacks::LogMessageList& callbacks = GetGlobalCallbacks().logMessage;
    const size_t before = callbacks.size();
    OrvexEngine::Application::SetLogCallbackDefined(true);
    OrvexEngine::Application::SetLogCallbackDefined(true);
    EXPECT_EQ(callbacks.size(), before + 1);
    OrvexEngine::Application::SetLogCallbackDefined(false);
    EXPECT_EQ(callbacks.size(), before);

    size_t added = 0;
    // Registering the same function again takes a further place each time, which is how one
    // listener can fill the list. The count is kept so that exactly as many are removed at the
    // end.
    while (callbacks.size() < GlobalCallbacks::LogMessageList::kMaxCallback)
    {
        callbacks.Register(&OtherListener);
        ++added;
    }
    {
        LogCapture capture;
        capture.Expect("Callback registration failed. Increase kMaxCallback.");
        OrvexEngine::Application::SetLogCallbackDefined(true);
    }
    EXPECT_EQ(callbacks.size(), GlobalCallbacks::LogMessageList::kMaxCallback);
    for (size_t i = 0; i < added; ++i)
        callbacks.Unregister(&OtherListener);
    EXPECT_EQ(callbacks.size(), before);
}

// Uses the constructor that takes a URL instead of InitWWW. There is no Disposing guard, because
// Dispose itself is under test; Finalize is called by hand, without waiting for the collector.
TEST_F(WebBindingTest, TheUrlConstructorFetchesAndDisposalCancelsOnce)
{
    LoopbackHttpResponse response;
    response.body = "plain";
    m_Server.Serve("/plain", response);
    Ref<OrvexEngine::WWW> request = zembla::New<OrvexEngine::WWW>(Text(m_Server.Url("/plain").c_str()));
    ASSERT_TRUE(FramesUntil([&] { return request->get_isDone(); }));
    EXPECT_EQ(ToString(request->get_bytes()), "plain");
    request->Dispose();
    EXPECT_EQ(RaisedException([&] { request->get_isDone(); }), kDisposed);
    request->Finalize(); // the finaliser after disposal finds nothing to drop
    EXPECT_EQ(request->m_Ptr, nullptr);
}

// Lines end at \r\n, \n or a lone \r, and one without a separator is skipped. Keys are
// upper-cased, so x-a and X-A share an entry and the later value 2 wins: five lines give three
// entries. Trailing spaces in a value are kept.
TEST(ManagedWWW, ResponseHeaderLinesBecomeUpperCaseKeys)
{
    Ref<OrvexEngine::StringDictionary> headers = OrvexEngine::WWW::ParseResponseHeaders(Text(
        "Status: HTTP/1.1 200 no error\r\nno separator here\nContent-Type: text/plain  \rx-a: 1\r\nX-A: 2"));
    EXPECT_EQ(headers->get_Count(), 3);
    Ref<String> value;
    ASSERT_TRUE(headers->TryGetValue(Text("STATUS"), &value));
    EXPECT_EQ(value->ToUtf8(), "HTTP/1.1 200 no error");
    ASSERT_TRUE(headers->TryGetValue(Text("CONTENT-TYPE"), &value));
    EXPECT_EQ(value->ToUtf8(), "text/plain  ");
    ASSERT_TRUE(headers->TryGetValue(Text("X-A"), &value));
    EXPECT_EQ(value->ToUtf8(), "2");

    // A bare HTTP status line has no name of its own, so the whole line is stored under STATUS.
    Ref<OrvexEngine::StringDictionary> statusLine =
        OrvexEngine::WWW::ParseResponseHeaders(Text("HTTP/1.1 404 Not Found\r\nA: b"));
    ASSERT_TRUE(statusLine->TryGetValue(Text("STATUS"), &value));
    EXPECT_EQ(value->ToUtf8(), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(RaisedException([] { OrvexEngine::WWW::ParseResponseHeaders(nullptr); }).first,
              "System.ArgumentException");
}

// The word charset is matched in any case, with spaces allowed around the equals sign. The value
// ends at the next semicolon and loses its single or double quotes and the spaces inside them, so
// ' utf-8 ' gives utf-8. Without an equals sign the result is null.
TEST(ManagedWWW, TheCharsetComesFromTheContentType)
{
    struct Case
    {
        const char* contentType;
        const char* charset; // nullptr: none
    };
    const Case cases[] = {
        {"text/plain; charset=us-ascii", "us-ascii"},
        {"text/plain; CHARSET = \"iso-8859-1\"; format=flowed", "iso-8859-1"},
        {"text/plain; charset=' utf-8 '", "utf-8"},
        {"text/plain", nullptr},
        {"text/plain; charset", nullptr},
    };
    for (const Case& c : cases)
    {
        Ref<String> charset = OrvexEngine::WWW::CharsetOfContentType(Text(c.contentType));
        if (c.charset == nullptr)
            EXPECT_TRUE(charset.IsNull()) << c.contentType;
        else
            EXPECT_EQ(charset->ToUtf8(), c.charset) << c.contentType;
    }
}

TEST(ManagedWWW, TextDecodesWithTheResponseCharsetElseUtf8)
{
    struct Case
    {
        const char* headers;
        const char* expected;
    };
    // The body is five bytes, the last two forming one UTF-8 character. Read as us-ascii, each of
    // those two becomes a question mark; with no charset, or no headers at all, UTF-8 joins them.
    const Case cases[] = {
        {"Content-Type: text/plain; charset=\"us-ascii\"; x=1\r\n", "caf??"},
        {"Content-Type: text/plain\r\n", "caf\xC3\xA9"},
        {"", "caf\xC3\xA9"},
    };
    for (const Case& c : cases)
    {
        Ref<OrvexEngine::WWW> request = zembla::New<OrvexEngine::WWW>();
        request->m_Ptr = new FixedDownload(1, 1, "caf\xC3\xA9", c.headers);
        Disposing disposing{request};
        EXPECT_EQ(request->get_text()->ToUtf8(), c.expected) << c.headers;
    }

    Ref<OrvexEngine::WWW> unknown = zembla::New<OrvexEngine::WWW>();
    // A charset name that no encoding answers to does not raise; the text is still decoded.
    unknown->m_Ptr = new FixedDownload(1, 1, "ok", "Content-Type: text/plain; charset=klingon-8\r\n");
    Disposing disposeUnknown{unknown};
    EXPECT_EQ(unknown->get_text()->ToUtf8(), "ok");

    Ref<OrvexEngine::WWW> running = zembla::New<OrvexEngine::WWW>();
    // While the download runs, get_text and get_responseHeaders raise, unlike get_bytes, which
    // gives an empty array for a running request.
    running->m_Ptr = new FixedDownload(1, 1, "", "", false);
    Disposing disposeRunning{running};
    EXPECT_EQ(RaisedException([&] { running->get_text(); }).first, "OrvexEngine.OrvexException");
    EXPECT_EQ(RaisedException([&] { running->get_responseHeaders(); }).first, "OrvexEngine.OrvexException");
}

TEST_F(WebBindingTest, DictionaryHeadersAreSentInOrderAndTheReplyReadsAsText)
{
    LoopbackHttpResponse response;
    response.body = "caf\xC3\xA9";
    response.headers = {{"content-type", "text/plain; charset=utf-8"}};
    m_Server.Serve("/text", response);
    Ref<OrvexEngine::StringDictionary> headers = zembla::New<OrvexEngine::StringDictionary>();
    headers->set_Item(Text("X-One"), Text("1"));
    headers->set_Item(Text("X-Two"), Text("2"));
    // Setting a key again replaces its value but keeps its place, so the flat list reads X-One,
    // one, X-Two, 2.
    headers->set_Item(Text("X-One"), Text("one"));
    Ref<Array<Ref<String>>> flat = OrvexEngine::WWW::FlattenHeaders(headers);
    ASSERT_EQ(flat->Length(), 4);
    EXPECT_EQ(flat->Data()[0]->ToUtf8(), "X-One");
    EXPECT_EQ(flat->Data()[1]->ToUtf8(), "one");
    // No dictionary gives a null array, not an empty one.
    EXPECT_TRUE(OrvexEngine::WWW::FlattenHeaders(nullptr).IsNull());

    Ref<OrvexEngine::WWW> request =
        zembla::New<OrvexEngine::WWW>(Text(m_Server.Url("/text").c_str()), Ref<Array<uint8_t>>(), headers);
    Disposing disposing{request};
    ASSERT_TRUE(FramesUntil([&] { return request->get_isDone(); }));
    EXPECT_EQ(request->get_text()->ToUtf8(), "caf\xC3\xA9");
    Ref<String> contentType;
    // The server sent the name in lower case; the lookup needs the upper-case form that parsing
    // gives to keys.
    EXPECT_TRUE(request->get_responseHeaders()->TryGetValue(Text("CONTENT-TYPE"), &contentType));
    const std::vector<LoopbackHttpRequest> sent = m_Server.Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Header("X-One"), "one");
    EXPECT_EQ(sent[0].Header("X-Two"), "2");
}
